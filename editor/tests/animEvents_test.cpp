// Event sets and the events track they build, the shared sets of the
// animation-event manager, and the slow-motion controller.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LevelManager/Animation/AnimEvent.h"
#include "LevelManager/Animation/AnimEventManager.h"
#include "orvane/collada/CEventsManager.h"
#include "resAccess.h"

namespace {

// An effect event that tells when it is deleted.
class CWatchedEvent : public CEffectEvent {
 public:
  CWatchedEvent(int start, bool* deleted) : m_deleted(deleted) { SetRange(start, start); }
  ~CWatchedEvent() override {
    if (m_deleted) *m_deleted = true;
  }

 private:
  // Borrowed and may be null; the flag must outlive the event.
  bool* m_deleted;
};

// Ids follow the order of adding, so the first start gets id 0 and fires as "0". All events of the
// set share the one flag. The set comes back as a raw pointer, which the tests hand to a manager's
// Register.
CAnimEventSet* SetWithStarts(const std::vector<int>& starts, bool* deleted = nullptr) {
  auto* set = new CAnimEventSet;
  for (int start : starts) set->AddTrackEvent(new CWatchedEvent(start, deleted));
  return set;
}

// Shared by the tests of this file because RecordName ignores its user pointer; clear it before
// each dispatch that is checked.
std::vector<std::string> Fired;
void RecordName(const orvane::scene::SEvent* event, void*) { Fired.push_back(event->name); }

TEST(AnimEventSet, TrackHoldsAscendingTimesWithSharedEntriesInTheGoldenLayout) {
  // Ids 0..3 start at 300, 100, 200 and 100: three times, four texts "0".."3".
  CAnimEventSet set;
  for (int start : {300, 100, 200, 100}) {
    auto* event = new CEffectEvent;
    event->SetRange(start, start);
    set.AddTrackEvent(event);
  }
  // Four one-digit texts, each with its terminator: 4 * 2 = 8.
  EXPECT_EQ(set.GetTextSize(), 8);
  const CAnimEventTrack* track = set.BuildTrack();
  ASSERT_NE(track, nullptr);
  ASSERT_NE(track->GetData(), nullptr);
  // T + 8a + 12n + 24 with T = 8, a = 4, n = 3.
  ASSERT_EQ(track->GetSize(), 100u);

  // The references to the texts are stored as arena offsets, so the expected values depend on
  // where the track was placed. The texts begin at byte 92, after 23 words of 4 bytes.
  const uint32_t base = res::arena::instance().offsetOf(track->GetData());
  // The array offsets count from the field that holds them: 36 at byte 12 leads to byte 48, where
  // the times start, and 32 at byte 28 leads to byte 60, the first reference. Each reference takes
  // two words, so the entry for time 100, with two ids, covers 16 bytes and the next one starts at
  // byte 76.
  const uint32_t golden[23] = {
      4, 3, 3, 36, 3, 4,                          // kind, n, n, time array offset, n, entry array offset
      2, 32, 1, 40, 1, 40,                        // entries: ids at 100, 200, 300 and their reference offsets
      100, 200, 300,                              // times
      base + 92, 0, base + 94, 0, base + 96, 0,  // references of ids 1, 3 (time 100) and 2 (time 200)
      base + 98, 0,                               // id 0 (time 300)
  };
  std::vector<uint8_t> expected(100);
  for (size_t i = 0; i < 23; ++i) res::write32(expected.data() + 4 * i, golden[i]);
  // The texts lie in the order of their references, not of their ids. The literal is split because
  // "\03" would be read as one octal escape; the eighth byte is the terminator the compiler adds
  // after "0".
  std::memcpy(expected.data() + 92, "1\0" "3\0" "2\0" "0", 8);
  EXPECT_EQ(std::vector<uint8_t>(track->GetData(), track->GetData() + 100), expected);

  // The engine's events manager reads it as it is.
  boost::intrusive_ptr<orvane::collada::CEventsManager> manager(
      new orvane::collada::CEventsManager(track->GetData(), const_cast<CAnimEventTrack*>(track)));
  manager->setEventsCallback(&RecordName, nullptr);
  Fired.clear();
  // The span takes in the times 100 and 200 but not 300. Ids 1 and 3 share time 100 and fire in id
  // order, ahead of id 2.
  manager->dispatch(50.0f, 250.0f);
  EXPECT_EQ(Fired, (std::vector<std::string>{"1", "3", "2"}));
  EXPECT_EQ(manager->getEventTime("0"), 300);
  EXPECT_EQ(manager->getEventTime("7"), -1);
}

TEST(AnimEventSet, KindListsAreSortedByStartAndSetsWithoutTimesBuildNoTrack) {
  CAnimEventSet set;
  EXPECT_EQ(set.BuildTrack(), nullptr);
  for (int start : {500, 100, 500}) {
    auto* event = new CSlowMotionEvent;
    event->SetRange(start, start + 10);
    set.AddEvent(event);
  }
  const CAnimEventSet::EventList* list = set.GetKindList(IAnimEvent::KIND_SLOW_MOTION);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->size(), 3u);
  // Starts 500, 100, 500 put id 1 first; ids 0 and 2 tie and keep the order in which they were
  // added.
  EXPECT_EQ((*list)[0]->GetId(), 1);
  EXPECT_EQ((*list)[1]->GetId(), 0);
  EXPECT_EQ((*list)[2]->GetId(), 2);
  // A known kind without events gives an empty list, while a kind number that has no list gives
  // null.
  EXPECT_TRUE(set.GetKindList(IAnimEvent::KIND_EFFECT)->empty());
  EXPECT_EQ(set.GetKindList(2), nullptr);
  EXPECT_EQ(set.GetEvent(-1), nullptr);
  EXPECT_EQ(set.GetEvent(3), nullptr);
}

TEST(AnimEventManager, RegisterKeepsTheSameSetAndDeletesAReplacedOne) {
  CAnimEventManager manager;
  bool firstDeleted = false;
  CAnimEventSet* first = SetWithStarts({100}, &firstDeleted);
  EXPECT_EQ(manager.Register(wxT("Guard"), first), first);
  // Registering the set already held must not count as a replacement, or the manager would delete
  // the very set it returns.
  EXPECT_EQ(manager.Register(wxT("Guard"), first), first);
  EXPECT_FALSE(firstDeleted);
  EXPECT_EQ(manager.Find(wxT("Guard")), first);

  CAnimEventSet* second = SetWithStarts({200});
  EXPECT_EQ(manager.Register(wxT("Guard"), second), second);
  EXPECT_TRUE(firstDeleted);
  EXPECT_EQ(manager.Find(wxT("Guard")), second);

  // An empty name is refused with null, but a null set under a real name yields a new, empty set.
  EXPECT_EQ(manager.Register(wxEmptyString, nullptr), nullptr);
  CAnimEventSet* empty = manager.Register(wxT("Other"), nullptr);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->GetEventCount(), 0);
  // Names are matched by case.
  EXPECT_EQ(manager.Find(wxT("guard")), nullptr);
}

TEST(AnimEventManager, ReplacedSetLeavesItsTrackToTheManagersStillReadingIt) {
  CAnimEventManager manager;
  CAnimEventSet* first = SetWithStarts({100, 200});
  CAnimEventTrack* track = first->BuildTrack();
  ASSERT_NE(track, nullptr);
  // The reader gets the track object along with its bytes, so it can keep the data alive once the
  // set that built it is gone.
  boost::intrusive_ptr<orvane::collada::CEventsManager> reader(
      new orvane::collada::CEventsManager(track->GetData(), track));
  reader->setEventsCallback(&RecordName, nullptr);
  manager.Register(wxT("Guard"), first);
  manager.Register(wxT("Guard"), SetWithStarts({300}));  // deletes the first set

  Fired.clear();
  // Reads the track after its set was deleted; both events must still arrive from the old data.
  reader->dispatch(0.0f, 1000.0f);
  EXPECT_EQ(Fired, (std::vector<std::string>{"0", "1"}));
  // A rebuilt track leaves the earlier one to its readers as well.
  CAnimEventSet* current = manager.Find(wxT("Guard"));
  CAnimEventTrack* before = current->BuildTrack();
  boost::intrusive_ptr<orvane::collada::CEventsManager> early(
      new orvane::collada::CEventsManager(before->GetData(), before));
  early->setEventsCallback(&RecordName, nullptr);
  // The result is not needed: the call only makes the set replace its track while early still
  // reads the previous one.
  current->BuildTrack();
  Fired.clear();
  early->dispatch(0.0f, 1000.0f);
  EXPECT_EQ(Fired, (std::vector<std::string>{"0"}));
}

struct SControllerCase {
  const char* name;
  int kind;
  float advance;
  float factor;
};

TEST(SlowMotionController, EnterPhaseFollowsItsInterpolationKind) {
  // From 1 to 0.5 over an enter time of 100, held forever.
  const SControllerCase cases[] = {
      {"linear", CSlowMotionController::LINEAR, 50.0f, 0.75f},
      // (0.5 - 1) / e * exp(0.5) + 1
      {"exponential", CSlowMotionController::EXPONENTIAL, 50.0f, 1.0f - 0.5f * 1.6487213f / 2.7182818f},
      // ln(51) * (0.5 - 1) / ln(101) + 1
      {"logarithmic", CSlowMotionController::LOGARITHMIC, 50.0f, 1.0f - 0.5f * 3.9318256f / 4.6151205f},
      {"step before half", CSlowMotionController::STEP, 49.0f, 1.0f},
      {"step at half", CSlowMotionController::STEP, 50.0f, 0.5f},
      {"unknown kind keeps the factor", 7, 50.0f, 1.0f},
  };
  for (const SControllerCase& c : cases) {
    CSlowMotionController controller;
    // The arguments begin with the factor to reach, then the enter, hold and exit times and the
    // interpolation kind; a hold of -1 never ends. A new controller starts at 1, so the linear
    // case at 50 of 100 gives 1 + (0.5 - 1) * 0.5 = 0.75.
    controller.Start(0.5f, 100.0f, -1.0f, 0.0f, c.kind, 0);
    controller.Advance(c.advance);
    EXPECT_NEAR(controller.GetFactor(), c.factor, 1e-5f) << c.name;
  }
}

TEST(SlowMotionController, HoldsThenReturnsToOneAndNeverGoesNegative) {
  CSlowMotionController controller;
  EXPECT_FALSE(controller.IsEnabled());
  EXPECT_FLOAT_EQ(controller.GetFactor(), 1.0f);
  // With an enter time of 0 the factor applies at once. The hold ends at 100 and the exit at 200,
  // so the steps below reach 50, 150 and 250.
  controller.Start(0.5f, 0.0f, 100.0f, 100.0f, 0, 0);
  controller.Advance(50.0f);
  EXPECT_FLOAT_EQ(controller.GetFactor(), 0.5f);
  controller.Advance(100.0f);  // halfway through the exit
  EXPECT_FLOAT_EQ(controller.GetFactor(), 0.75f);
  controller.Advance(100.0f);
  EXPECT_FLOAT_EQ(controller.GetFactor(), 1.0f);
  // A negative elapsed time marks a controller whose run is over.
  EXPECT_LT(controller.GetElapsed(), 0.0f);

  // Negative factors stop at 0, whether set at once or reached by a ramp.
  controller.Start(-2.0f, 0.0f, -1.0f, 0.0f, 0, 0);
  EXPECT_FLOAT_EQ(controller.GetFactor(), 0.0f);
  // Puts the factor back to 1 at once, because the next Start ramps from the current factor.
  controller.Start(1.0f, 0.0f, -1.0f, 0.0f, 0, 0);
  controller.Start(-1.0f, 100.0f, -1.0f, 0.0f, 0, 0);  // ramps to 0, not to -1
  controller.Advance(75.0f);
  // The target is cut to 0 before the ramp: 1 - 0.75 = 0.25. A ramp towards -1 would already be at
  // -0.5 here and show as 0.
  EXPECT_FLOAT_EQ(controller.GetFactor(), 0.25f);
  controller.Advance(25.0f);
  EXPECT_FLOAT_EQ(controller.GetFactor(), 0.0f);

  controller.Reset(0.0f, 0);
  EXPECT_FLOAT_EQ(controller.GetFactor(), 1.0f);
}

}  // namespace
