// The events manager of animation event tracks: the span of keys it fires,
// loop wraps, the boundary key shared by two spans, frame keys and event
// times, on tracks laid out in the resource arena.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "orvane/collada/CEventsManager.h"
#include "resAccess.h"

namespace orvane::test {
namespace {

// Lays out small event tracks byte by byte in the resource arena and plays spans of time over them
// through CEventsManager. CTrackBlock builds the track, the manager reads it through data(), and
// Record copies each fired event into the vector passed as the user pointer. A delay is the time
// from the key to the end of the span, so a key at the very end has delay 0. The track is declared
// before its manager in each test, so it is released only after the manager has let go.
struct SFired {
  float delay;
  std::string name;
};

void Record(const scene::SEvent* event, void* user) {
  static_cast<std::vector<SFired>*>(user)->push_back({event->delay, event->name});
}

// A track of the encoding with one event per key, named "k<index>".
class CTrackBlock {
 public:
  // The block holds a 24-byte header, the keys, one 8-byte list per key, one 8-byte entry per key
  // and one 8-byte text slot per key. Three keys of encoding 1 give keysAt 24, listsAt 28 (27
  // rounded up to a multiple of 4), entriesAt 52, textsAt 76 and size 100.
  CTrackBlock(u32 encoding, const std::vector<s32>& keys) {
    const u32 n = static_cast<u32>(keys.size());
    const u32 keyBytes = encoding == 1 ? 1 : encoding == 3 ? 2 : 4;
    const u32 keysAt = 24, listsAt = (keysAt + n * keyBytes + 3) & ~3u, entriesAt = listsAt + 8 * n,
              textsAt = entriesAt + 8 * n, size = textsAt + 8 * n;
    mBlock = res::arena::instance().allocate(size);
    // The fields not written below, such as the word at offset 4 and the second half of each
    // entry, stay zero.
    std::memset(mBlock, 0, size);
    res::write32(mBlock, encoding);
    res::write32(mBlock + 8, n);
    // Offsets in the header and the lists count from the field that holds them, hence the
    // subtraction of 12 here and of 20 below.
    res::write32(mBlock + 12, keysAt - 12);
    res::write32(mBlock + 16, n);
    res::write32(mBlock + 20, listsAt - 20);
    for (u32 i = 0; i < n; ++i) {
      u8* key = mBlock + keysAt + i * keyBytes;
      // Only the low byte is kept, so keys of encoding 1 must lie in 0 to 255.
      if (keyBytes == 1) *key = static_cast<u8>(keys[i]);
      else if (keyBytes == 2) std::memcpy(key, &keys[i], 2);
      else res::write32(key, static_cast<u32>(keys[i]));
      u8* list = mBlock + listsAt + 8 * i;
      res::write32(list, 1);
      res::write32(list + 4, entriesAt + 8 * i - (listsAt + 8 * i + 4));
      char* text = reinterpret_cast<char*>(mBlock + textsAt + 8 * i);
      // The remainder keeps the name to four characters and a terminator, which fits the 8-byte
      // slot; from index 1000 on, names repeat.
      const std::string name = "k" + std::to_string(i % 1000);
      std::memcpy(text, name.c_str(), name.size() + 1);
      // Unlike the offsets above, the text is given by its offset in the arena.
      res::write32(mBlock + entriesAt + 8 * i, res::arena::instance().offsetOf(text));
    }
  }
  ~CTrackBlock() { res::arena::instance().release(mBlock); }
  const u8* data() const { return mBlock; }

 private:
  u8* mBlock;
};

// loopStart and loopEnd are used only when looped is set; names and delays run in parallel, in
// firing order.
struct SDispatchCase {
  const char* name;
  float from, to, loopStart, loopEnd;
  bool looped;
  std::vector<std::string> names;
  std::vector<float> delays;
};

TEST(EventsManager, FiresTheKeysOfThePlayedSpan) {
  const CTrackBlock track(4, {0, 100, 200, 500, 950});
  // In the wrap case k4 at 950 fires 50 before the loop end and 100 more pass after it, so its
  // delay is 150; k0 and k1 follow with 100 and 0. A plain dispatch includes the keys at both its
  // ends.
  const SDispatchCase cases[] = {
      {"inside", 50, 150, 0, 0, false, {"k1"}, {50}},
      {"both ends", 100, 200, 0, 0, false, {"k1", "k2"}, {100, 0}},
      {"nothing between", 210, 490, 0, 0, false, {}, {}},
      {"wrap", 900, 100, 0, 1000, true, {"k4", "k0", "k1"}, {150, 100, 0}},
      {"same time", 100, 100, 0, 1000, true, {}, {}},
      {"a span past the 32-bit range holds every key", -1e12f, 1e12f, 0, 0, false, {"k0", "k1", "k2", "k3", "k4"},
       {1e12f, 1e12f - 100, 1e12f - 200, 1e12f - 500, 1e12f - 950}},
      {"a span ending at NaN holds none", 0, std::nanf(""), 0, 0, false, {}, {}},
  };
  for (const SDispatchCase& c : cases) {
    boost::intrusive_ptr<collada::CEventsManager> manager(new collada::CEventsManager(track.data()));
    std::vector<SFired> fired;
    manager->setEventsCallback(&Record, &fired);
    if (c.looped)
      manager->dispatchLooped(c.from, c.to, c.loopStart, c.loopEnd);
    else
      manager->dispatch(c.from, c.to);
    // Stops the test on a mismatch, since the loop below indexes the expected vectors by the fired
    // count.
    ASSERT_EQ(fired.size(), c.names.size()) << c.name;
    for (size_t i = 0; i < fired.size(); ++i) {
      EXPECT_EQ(fired[i].name, c.names[i]) << c.name;
      EXPECT_FLOAT_EQ(fired[i].delay, c.delays[i]) << c.name;
    }
  }
}

TEST(EventsManager, BoundaryKeyOfTwoLoopedSpansFiresOnce) {
  const CTrackBlock track(4, {0, 100, 200});
  boost::intrusive_ptr<collada::CEventsManager> manager(new collada::CEventsManager(track.data()));
  std::vector<SFired> fired;
  manager->setEventsCallback(&Record, &fired);
  manager->dispatchLooped(50, 100, 0, 1000);
  // The first span already fired k1 at its end, 100, so this one must not fire it again at its
  // start.
  manager->dispatchLooped(100, 150, 0, 1000);
  ASSERT_EQ(fired.size(), 1u);
  EXPECT_EQ(fired[0].name, "k1");
  // After a reset the manager no longer holds the boundary key back, so the same span fires k1 and
  // the total becomes 2.
  manager->reset();
  manager->dispatchLooped(100, 150, 0, 1000);
  EXPECT_EQ(fired.size(), 2u);
}

TEST(EventsManager, FrameKeysFireAtAThirtiethOfASecondEach) {
  struct SFrameCase {
    const char* name;
    u32 encoding;
    std::vector<s32> keys;
    float from, to;
    std::vector<std::string> names;
    std::vector<float> delays;
  };
  const float frame = 33.333332f;
  // Frame 3 falls at 100 ms and frame 6 at 200, so the span from 140 to 190 holds no key. Frame
  // 600 falls at 20000 ms, giving a delay of 10, and would not survive in a single byte.
  const SFrameCase cases[] = {
      {"8-bit frames, a span over two keys", 1, {1, 3, 6}, 40, 120, {"k0", "k1"}, {120 - frame, 120 - 3 * frame}},
      {"8-bit frames, a span over all", 1, {1, 3, 6}, 0, 250, {"k0", "k1", "k2"},
       {250 - frame, 250 - 3 * frame, 250 - 6 * frame}},
      {"8-bit frames, a span from frame 4 to 5", 1, {1, 3, 6}, 140, 190, {}, {}},
      {"16-bit frames, a key past 255", 3, {1, 3, 600}, 19990, 20010, {"k2"}, {20010 - 600 * frame}},
  };
  for (const SFrameCase& c : cases) {
    const CTrackBlock track(c.encoding, c.keys);
    boost::intrusive_ptr<collada::CEventsManager> manager(new collada::CEventsManager(track.data()));
    std::vector<SFired> fired;
    manager->setEventsCallback(&Record, &fired);
    manager->dispatch(c.from, c.to);
    ASSERT_EQ(fired.size(), c.names.size()) << c.name;
    for (size_t i = 0; i < fired.size(); ++i) {
      EXPECT_EQ(fired[i].name, c.names[i]) << c.name;
      // Near 20000 neighbouring floats lie about 0.002 apart, too coarse for EXPECT_FLOAT_EQ on a
      // delay of 10.
      EXPECT_NEAR(fired[i].delay, c.delays[i], 0.01f) << c.name;
    }
  }
}

// A callback may let go of the manager that calls it: the manager lives
// until its dispatch is over and fires the rest of the span.
TEST(EventsManager, CallbackDroppingItsManagerStillGetsTheWholeSpan) {
  struct SDropping {
    boost::intrusive_ptr<collada::CEventsManager> manager;
    std::vector<std::string> names;
  };
  const CTrackBlock track(4, {0, 100, 200, 900});
  for (const bool looped : {false, true}) {
    SDropping dropping;
    dropping.manager = new collada::CEventsManager(track.data());
    dropping.manager->setEventsCallback(
        [](const scene::SEvent* event, void* user) {
          auto* self = static_cast<SDropping*>(user);
          self->names.push_back(event->name);
          // Drops the test's only reference during the first event; on later events the pointer is
          // already null and this does nothing.
          self->manager = nullptr;
        },
        &dropping);
    // The raw pointer takes no reference, so it does not keep the manager alive itself, and it
    // must not be used once the dispatch returns.
    collada::CEventsManager* manager = dropping.manager.get();
    if (looped)
      manager->dispatchLooped(850, 150, 0, 1000);
    else
      manager->dispatch(50, 250);
    EXPECT_EQ(dropping.manager, nullptr);
    EXPECT_EQ(dropping.names, looped ? std::vector<std::string>({"k3", "k0", "k1"})
                                     : std::vector<std::string>({"k1", "k2"}));
  }
}

TEST(EventsManager, EventTimesOfFrameAndMillisecondKeys) {
  const CTrackBlock frames(3, {1, 3});
  const boost::intrusive_ptr<collada::CEventsManager> byFrame(new collada::CEventsManager(frames.data()));
  // Frame 3 lies at 100 ms, but the whole number returned is 99; an unknown name gives -1.
  EXPECT_EQ(byFrame->getEventTime("k1"), 99);
  EXPECT_EQ(byFrame->getEventTime("k9"), -1);
  // Encoding 7 is one the manager does not handle: the time of k0 comes back as 0, though its key
  // is 1, and no event fires.
  const CTrackBlock other(7, {1});
  const boost::intrusive_ptr<collada::CEventsManager> unusable(new collada::CEventsManager(other.data()));
  EXPECT_EQ(unusable->getEventTime("k0"), 0);
  std::vector<SFired> fired;
  unusable->setEventsCallback(&Record, &fired);
  unusable->dispatch(0, 1000);
  EXPECT_TRUE(fired.empty());
}

TEST(EventsManager, KeepsTheTrackOwnerAliveWhileItLives) {
  struct CHolder : IReferenceCounted {
    explicit CHolder(bool* gone) : Gone(gone) {}
    ~CHolder() override { *Gone = true; }
    bool* Gone;
  };
  bool gone = false;
  const CTrackBlock track(4, {0});
  boost::intrusive_ptr<CHolder> holder(new CHolder(&gone));
  boost::intrusive_ptr<collada::CEventsManager> manager(new collada::CEventsManager(track.data(), holder.get()));
  // From here on only the manager's reference keeps the holder alive, so gone must stay false
  // until the manager goes too.
  holder = nullptr;
  EXPECT_FALSE(gone);
  manager = nullptr;
  EXPECT_TRUE(gone);
}

}  // namespace
}  // namespace orvane::test
