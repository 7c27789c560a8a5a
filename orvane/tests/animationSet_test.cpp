// Animation sets: tracks gathered and merged over the clips of several
// documents, their order, bindings per clip (animated, constant, empty or
// removed), value sizes and offsets, clip ranges, the track filter, the
// compatibility of track kinds, and libraries added by url.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "animationPlaybackSupport.h"
#include "orvane/collada/CAnimationSet.h"
#include "orvane/collada/CTrackHandler.h"
#include "orvane/collada/trackKindCompatibility.h"

namespace {

using namespace orvane;
using namespace orvane::test;
using collada::CAnimationSet;
using collada::CAnimationSetPtr;
using collada::SAnimationBinding;
using Channel = bdae::DocumentWriter::ChannelRecord;
namespace format = bdae::format;

// One clip's document: the nodes of its scene, its channels and its range.
struct SClipDoc {
  // Nodes of the scene give a missing track its default: a target listed here can be bound as a
  // constant in a clip that has no channel for it.
  std::vector<std::string> nodes{};
  std::vector<Channel> channels{};
  int32_t start = 0;
  int32_t end = 1000;
};

// Three floats a key, hence a stride of 12 bytes; the stride has to follow componentsPerKey in
// each of these helpers.
Channel Position(const std::string& target) {
  return {.id = target + "-pos", .target = target, .kind = 1, .componentsPerKey = 3, .stride = 12};
}
Channel Rotation(const std::string& target) {
  return {.id = target + "-rot", .target = target, .kind = 5, .componentsPerKey = 4, .stride = 16};
}
Channel Fov(const std::string& target) {
  return {.id = target + "-fov", .target = target, .kind = 16, .componentsPerKey = 1, .stride = 4};
}
// Kind, sub-index and parameter all enter the id, so channels differing in one of them get
// distinct ids, such as "mat-118-0a" and "mat-118-0b".
Channel Of(const std::string& target, int32_t kind, uint8_t subId, const std::string& parameter = "") {
  return {.id = target + "-" + std::to_string(kind) + "-" + std::to_string(subId) + parameter,
          .target = target,
          .kind = kind,
          .subId = subId,
          .parameter = parameter,
          .componentsPerKey = 1,
          .stride = 4};
}

std::string Document(const SClipDoc& d) {
  SPlayedDocument played{d.nodes, {}, {.start = d.start, .end = d.end}};
  // The channels carry no key times or values: these tests look at tracks and bindings, which come
  // from the channel records and the scene.
  for (const Channel& c : d.channels) played.channels.push_back({c, {}, {}});
  return PlayedDocument(played);
}

class AnimationSet : public ColladaTest {
 protected:
  collada::CColladaDatabase Open(const SClipDoc& d) {
    // Each document needs a file of its own, because a set answers the existing clip when the same
    // document is added again.
    const std::string path = Write("clip" + std::to_string(mFiles++) + ".bdae", Document(d));
    collada::CColladaDatabase db(path.c_str(), 0, nullptr);
    EXPECT_TRUE(db.getResFile()) << path;
    return db;
  }
  // A compiled set over the documents, clip i from document i.
  CAnimationSetPtr Compile(const std::vector<SClipDoc>& docs, s32 keepMissing = 0,
                           std::unique_ptr<collada::ITrackFilter> filter = nullptr) {
    CAnimationSetPtr set = new CAnimationSet;
    set->setKeepMissingTracks(keepMissing);
    set->setFilter(std::move(filter));
    for (const SClipDoc& d : docs) {
      // The documents are distinct files, so each add opens a new last clip; the check keeps clip
      // i equal to document i.
      const s32 clip = set->addAnimationLibrary(Open(d));
      EXPECT_EQ(clip, set->getClipCount() - 1);
    }
    set->compile();
    return set;
  }
  // "name/type/sub" of every track, in track order.
  static std::vector<std::string> Tracks(const CAnimationSet& set) {
    std::vector<std::string> out;
    for (const collada::STrackTarget& t : set.TrackTargets) {
      // Type 118 is shown by its parameter name, the others by sub-index. The "?" stands in for a
      // null parameter, from which a std::string may not be built.
      std::string sub =
          t.type == 118 ? std::string(t.parameter ? t.parameter : "?") : std::to_string(t.subIndex);
      out.push_back(std::string(t.name) + "/" + std::to_string(t.type) + "/" + sub);
    }
    return out;
  }
  // The binding kinds of track t, clip by clip ("A" animated, "C"
  // constant, "-" none).
  static std::string Kinds(const CAnimationSet& set, s32 t) {
    std::string out;
    for (s32 c = 0; c < set.getClipCount(); ++c) {
      const u32 kind = set.getBinding(c, t).Kind;
      out += kind == SAnimationBinding::EK_ANIMATED   ? 'A'
             : kind == SAnimationBinding::EK_CONSTANT ? 'C'
                                                      : '-';
    }
    return out;
  }

  int mFiles = 0;
};

struct SSetCase {
  const char* name;
  std::vector<SClipDoc> docs;
  s32 keepMissing;
  std::vector<std::string> tracks;
  // One string per track with one letter per clip: "AC" means animated in clip 0 and constant in
  // clip 1.
  std::vector<std::string> kinds;  // per track
};

TEST_F(AnimationSet, GathersMergesAndBindsTracksAcrossClips) {
  // The second to fourth cases differ only in whether clip 1's scene has node "m" and in
  // keepMissing. With the node, "m" is constant there. Without it, 1 keeps the track with an empty
  // binding and 0 drops it from the whole set, so even clip 0's animation of it is lost.
  const std::vector<SSetCase> cases = {
      {"the same target in two clips is one track",
       {{{"n"}, {Position("n")}}, {{"n"}, {Position("n")}}},
       0,
       {"n/1/0"},
       {"AA"}},
      {"a target the other clip lacks is constant there when it has a default",
       {{{"m", "n"}, {Position("n"), Position("m")}}, {{"m", "n"}, {Position("n")}}},
       0,
       {"m/1/0", "n/1/0"},
       {"AC", "AA"}},
      {"without a default it stays empty when missing tracks are kept",
       {{{"m", "n"}, {Position("n"), Position("m")}}, {{"n"}, {Position("n")}}},
       1,
       {"m/1/0", "n/1/0"},
       {"A-", "AA"}},
      {"without a default it is removed otherwise",
       {{{"m", "n"}, {Position("n"), Position("m")}}, {{"n"}, {Position("n")}}},
       0,
       {"n/1/0"},
       {"AA"}},
      {"a single clip keeps every track, animated",
       {{{}, {Position("ghost"), Rotation("ghost")}}},
       0,
       {"ghost/1/0", "ghost/5/0"},
       {"A", "A"}},
      {"compatible kinds of one target are one track",
       {{{"n"}, {Position("n"), Of("n", 4, 0)}}},
       0,
       {"n/1/0"},
       {"A"}},
      {"type 124 splits by sub-index, smaller first",
       {{{"n"}, {Of("n", 124, 1), Of("n", 124, 0)}}},
       0,
       {"n/124/0", "n/124/1"},
       {"A", "A"}},
      {"type 18 splits by sub-index",
       {{{}, {Of("morph", 18, 2), Of("morph", 18, 0)}}},
       0,
       {"morph/18/0", "morph/18/2"},
       {"A", "A"}},
      {"type 118 splits by parameter name",
       {{{}, {Of("mat", 118, 0, "b"), Of("mat", 118, 0, "a"), Of("mat", 118, 0, "b")}}},
       0,
       {"mat/118/a", "mat/118/b"},
       {"A", "A"}},
      {"order: type, then name as bytes",
       {{{}, {Fov("cam"), Rotation("b"), Position("z"), Position("B"), Position("a")}}},
       0,
       {"B/1/0", "a/1/0", "z/1/0", "b/5/0", "cam/16/0"},
       {"A", "A", "A", "A", "A"}},
  };
  for (const SSetCase& c : cases) {
    SCOPED_TRACE(c.name);
    const CAnimationSetPtr set = Compile(c.docs, c.keepMissing);
    EXPECT_EQ(Tracks(*set), c.tracks);
    ASSERT_EQ(set->TrackCount, static_cast<s32>(c.tracks.size()));
    // Bindings is one flat table of clips times tracks, so two documents with two tracks give
    // four; empty bindings take a place too.
    ASSERT_EQ(set->Bindings.size(), c.docs.size() * c.tracks.size());
    std::vector<std::string> kinds;
    for (s32 t = 0; t < set->TrackCount; ++t) kinds.push_back(Kinds(*set, t));
    EXPECT_EQ(kinds, c.kinds);
    for (s32 t = 0; t < set->TrackCount; ++t) EXPECT_NE(set->getTrackHandler(t), nullptr);
  }
}

TEST_F(AnimationSet, ValueSizesOffsetsAndClipRanges) {
  // The channels come in as fov, rotation, position, but tracks sort by type. Sizes are thus 12,
  // 16 and 4, and offsets their running sum: 0, 12, 12 + 16 = 28. The second clip lacks "f" and
  // "r" and has no nodes for them, so keepMissing 1 is what keeps these tracks.
  const CAnimationSetPtr set = Compile(
      {{{"p"}, {Fov("f"), Rotation("r"), Position("p")}, 100, 1100}, {{"p"}, {Position("p")}, 0, 250}}, 1);
  EXPECT_EQ(set->ValueSizes, (std::vector<u8>{12, 16, 4}));
  EXPECT_EQ(set->ValueOffsets, (std::vector<u32>{0, 12, 28}));
  EXPECT_EQ(set->StartTimes, (std::vector<f32>{100, 0}));
  EXPECT_EQ(set->EndTimes, (std::vector<f32>{1100, 250}));
  EXPECT_EQ(set->Durations, (std::vector<f32>{1000, 250}));
  // The constant of a clip that lacks an animated node track is the node's
  // own value in that clip's document.
  const CAnimationSetPtr two = Compile({{{"p"}, {Position("p"), Rotation("p")}}, {{"p"}, {Position("p")}}});
  // Rotation is track 1, as type 5 sorts after type 1. The assertion comes before the cast because
  // an empty binding would give no four floats to read.
  ASSERT_EQ(Kinds(*two, 1), "AC");
  const auto* rotation = static_cast<const f32*>(two->getBinding(1, 1).Data);
  EXPECT_EQ(rotation[3], 1.0f);  // the written node's rotation w
}

TEST_F(AnimationSet, OffsetsOfLargeSetsDoNotWrap) {
  // 5,000 tracks of 16 bytes: 80,000 bytes of values, past 16 bits.
  std::vector<Channel> channels;
  char name[16];
  // Names are zero-padded so that byte order is number order, "n0009" before "n0010"; each is a
  // target of its own, so no two merge.
  for (int i = 0; i < 5000; ++i) {
    std::snprintf(name, sizeof name, "n%04d", i);
    channels.push_back(Rotation(name));
  }
  const CAnimationSetPtr set = Compile({{{}, channels}});
  ASSERT_EQ(set->TrackCount, 5000);
  EXPECT_EQ(set->ValueOffsets[4999], 4999u * 16u);
  // 4096 * 16 = 65536 is the first offset that sixteen bits would turn into 0; the last one,
  // 79984, would come out as 14448.
  EXPECT_EQ(set->ValueOffsets[4096], 4096u * 16u);
}

TEST_F(AnimationSet, AddTrackAnswersTheTracksOwnIndex) {
  collada::CColladaDatabase db = Open(
      {{}, {Position("c"), Position("a"), Position("b"), Of("x", 25, 0), Position("c"), Of("p", 125, 0)}});
  const u8* root = reinterpret_cast<const u8*>(db.getCollada());
  // Each channel record is 40 bytes, the step that the at calls below must use too. Records are
  // taken in the order they were written: c, a, b, x, c, p.
  const res::array channels = db.getView().arrayOf(root + collada::SLibraryAnimations::kChannels, 40);
  ASSERT_EQ(channels.count, 6u);
  CAnimationSetPtr set = new CAnimationSet;
  EXPECT_EQ(set->addTrack(channels.at(0, 40)), -1) << "a channel of no library of the set";
  set->addAnimationLibrary(db);
  // An answered index holds only until the next insertion: c starts at 0, moves to 1 when a goes
  // in and to 2 when b does, which is why adding it again answers 2.
  EXPECT_EQ(set->addTrack(channels.at(0, 40)), 0);  // c
  EXPECT_EQ(set->addTrack(channels.at(1, 40)), 0);  // a goes before c
  EXPECT_EQ(set->addTrack(channels.at(2, 40)), 1);  // b between them
  EXPECT_EQ(set->addTrack(channels.at(3, 40)), -1) << "kind 25 has no track handler";
  EXPECT_EQ(set->addTrack(channels.at(4, 40)), 2) << "c again is the existing track";
  EXPECT_EQ(set->addTrack(channels.at(5, 40)), -1) << "kind 125 matches nothing and has no handler";
  EXPECT_EQ(Tracks(*set), (std::vector<std::string>{"a/1/0", "b/1/0", "c/1/0"}));
  EXPECT_EQ(set->addAnimationLibrary(db), 0) << "the same document twice is one clip";
}

TEST_F(AnimationSet, UrlLibraries) {
  const std::string path = Write("byurl.bdae", Document({{"n"}, {Position("n")}}));
  CAnimationSetPtr set = new CAnimationSet;
  EXPECT_EQ(set->addAnimationLibrary(path.c_str()), 0);
  EXPECT_EQ(set->addAnimationLibrary(path.c_str()), 0);
  const std::string missing = Path("missing.bdae");
  mLog.clear();
  EXPECT_EQ(set->addAnimationLibrary(missing.c_str()), -1);
  EXPECT_EQ(mLog.count("CAnimationSet::addAnimationLibrary: Unable to add url: " + missing + "\n", ELL_ERROR),
            1);
  EXPECT_EQ(set->getClipCount(), 1);
}

// Records the calls a set makes of its filter.
class CRecordingFilter : public collada::ITrackFilter {
 public:
  // The list belongs to the test, since the filter itself is moved into the set; it has to outlive
  // that set.
  explicit CRecordingFilter(std::vector<std::string>* calls) : Calls(calls) {}
  void begin() override { Calls->push_back("begin"); }
  bool accept(const collada::STrackTarget& target) override {
    Calls->push_back(std::string("accept ") + target.name);
    return std::strcmp(target.name, "skip") != 0;
  }
  // Hands out the address of a member, so the value is still there after the call returns; three
  // floats suit the kind 1 tracks it is asked for.
  bool resolve(const collada::STrackTarget& target, const void** value) override {
    Calls->push_back(std::string("resolve ") + target.name);
    *value = &Value;
    return true;
  }
  void end(std::vector<collada::STrackTarget>& targets,
           std::vector<collada::CTrackHandler*>& handlers) override {
    Calls->push_back("end " + std::to_string(targets.size()) + " " + std::to_string(handlers.size()));
  }

  std::vector<std::string>* Calls;
  f32 Value[3] = {7, 8, 9};
};

TEST_F(AnimationSet, FilterChoosesTracksAndResolvesMissingOnes) {
  std::vector<std::string> calls;
  const CAnimationSetPtr set = Compile({{{}, {Position("a"), Position("skip")}}, {{}, {Position("b")}}}, 0,
                                       std::make_unique<CRecordingFilter>(&calls));
  // Filtering happens while channels are gathered, one accept per channel in clip order, and
  // "skip" is gone by the time end is called. Only then are gaps resolved in track order: "a" is
  // missing in clip 1 and "b" in clip 0. Neither has a node, so without resolve and with
  // keepMissing 0 both would be removed.
  EXPECT_EQ(calls, (std::vector<std::string>{"begin", "accept a", "accept skip", "accept b", "end 2 2",
                                             "resolve a", "resolve b"}));
  EXPECT_EQ(Tracks(*set), (std::vector<std::string>{"a/1/0", "b/1/0"}));
  EXPECT_EQ(Kinds(*set, 0), "AC");
  EXPECT_EQ(Kinds(*set, 1), "CA");
  EXPECT_EQ(static_cast<const f32*>(set->getBinding(1, 0).Data)[2], 9.0f);
}

TEST(TrackKinds, CompatibilityTable) {
  struct SCase {
    s32 a, b;
    bool compatible;
  };
  // Pairs such as 1 and 4 or 119 and 123 are compatible, while neighbours such as 4 and 5 or 13
  // and 14 are not. Being equal is not enough: 125 with itself and -1 with itself are both
  // refused.
  const SCase cases[] = {{1, 4, true},      {4, 1, true},      {4, 5, false},    {5, 9, true},
                         {10, 13, true},    {29, 33, true},    {103, 107, true}, {108, 112, true},
                         {113, 117, true},  {118, 119, false}, {119, 123, true}, {0, 0, true},
                         {124, 124, true},  {14, 15, false},   {13, 14, false},  {124, 125, false},
                         {125, 125, false}, {-1, -1, false},   {0, 1, false}};
  for (const SCase& c : cases)
    EXPECT_EQ(collada::areTrackKindsCompatible(c.a, c.b), c.compatible) << c.a << " " << c.b;
  // Built again, the same table.
  const collada::CTrackKindRow* again = collada::buildTrackKindCompatibility();
  // The rebuilt table must agree with areTrackKindsCompatible for each pair below kTrackKindCount;
  // ASSERT stops at the first mismatch instead of reporting each one.
  for (s32 a = 0; a < collada::kTrackKindCount; ++a)
    for (s32 b = 0; b < collada::kTrackKindCount; ++b)
      ASSERT_EQ(again[a].test(static_cast<size_t>(b)), collada::areTrackKindsCompatible(a, b))
          << a << " " << b;
}

class CNamedFilterObject : public collada::ITrackFilterObject {
 public:
  // Keeps the pointer, not a copy, so the text must outlive the object; the tests pass string
  // literals.
  explicit CNamedFilterObject(const char* name) : Name(name) {}
  const char* getName() const override { return Name; }
  const char* Name;
};

TEST(TrackKinds, FilterEntriesMakeOneRecordUntilReset) {
  const CNamedFilterObject hip("hip"), knee("knee");
  std::vector<collada::STrackFilterEntry> entries(3);
  entries[0].object = &hip;
  entries[0].value = 7;
  entries[0].counter = 4;
  entries[1].object = &knee;
  entries[1].value = 9;
  collada::completeFilterEntries(entries);
  ASSERT_TRUE(entries[0].record && entries[1].record && entries[2].record);
  EXPECT_EQ(entries[0].record->name, "hip");
  EXPECT_EQ(entries[0].record->value, 7u);
  EXPECT_EQ(entries[1].record->name, "knee");
  EXPECT_EQ(entries[2].record->name, "") << "no object, no name";
  // Kept for comparing addresses: a second completion must leave a record that is already made
  // alone.
  const collada::STrackFilterRecord* first = entries[0].record.get();
  collada::completeFilterEntries(entries);
  EXPECT_EQ(entries[0].record.get(), first) << "no second record";
  EXPECT_EQ(entries[0].counter, 4u);
  collada::resetFilterEntries(entries);
  for (const auto& entry : entries) {
    EXPECT_EQ(entry.counter, 0u);
    EXPECT_FALSE(entry.record);
    EXPECT_FALSE(entry.recordMade);
  }
  // After a reset the next completion makes a new record.
  entries[0].value = 8;
  // The value is read when the record is made, so it is 8 now and not the 7 of the first record.
  collada::completeFilterEntries(entries);
  ASSERT_TRUE(entries[0].record);
  EXPECT_TRUE(entries[0].recordMade);
  EXPECT_EQ(entries[0].record->value, 8u);
}

// Compiling a set starts its filter's entries afresh and completes them:
// each entry counts the set's tracks of its object and gets a new record.
TEST_F(AnimationSet, CompileCountsAndCompletesTheFilterEntries) {
  std::vector<std::string> calls;
  auto owned = std::make_unique<CRecordingFilter>(&calls);
  // Taken before the move, because the set owns the filter from then on; it stays valid as long as
  // the set below lives.
  CRecordingFilter* filter = owned.get();
  const CNamedFilterObject a("a"), b("b"), skip("skip"), none("none");
  filter->Entries.resize(5);
  filter->Entries[0].object = &a;
  filter->Entries[0].value = 3;
  filter->Entries[1].object = &b;
  filter->Entries[1].value = 5;
  filter->Entries[2].object = &skip;
  filter->Entries[3].object = &none;
  // An entry left over from an earlier use: its count and record go.
  filter->Entries[3].counter = 9;
  filter->Entries[3].value = 1;
  filter->Entries[3].record =
      std::make_unique<collada::STrackFilterRecord>(collada::STrackFilterRecord{"old", 0});
  // Marked as made, this entry would keep its "old" record through a plain completion, so compile
  // has to reset it first.
  filter->Entries[3].recordMade = true;
  const CAnimationSetPtr set =
      Compile({{{}, {Position("a"), Fov("a"), Position("skip")}}, {{}, {Position("a"), Position("b")}}}, 1,
              std::move(owned));
  EXPECT_EQ(Tracks(*set), (std::vector<std::string>{"a/1/0", "b/1/0", "a/16/0"}));
  struct SExpected {
    u32 counter;
    const char* name;
    u32 value;
  };
  // "a" has three channels but counts 2, as its positions in both clips are one track and its fov
  // another. "skip" was refused by the filter and "none" matches no track, so the latter's 9 falls
  // to 0 while its value 1 stays.
  const SExpected expected[] = {{2, "a", 3}, {1, "b", 5}, {0, "skip", 0}, {0, "none", 1}, {0, "", 0}};
  for (size_t i = 0; i < std::size(expected); ++i) {
    const collada::STrackFilterEntry& entry = filter->Entries[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(entry.counter, expected[i].counter);
    ASSERT_TRUE(entry.record);
    EXPECT_TRUE(entry.recordMade);
    EXPECT_EQ(entry.record->name, expected[i].name);
    EXPECT_EQ(entry.record->value, expected[i].value);
  }
}

}  // namespace
