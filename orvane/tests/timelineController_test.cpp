// The timeline controller: steps with wraps, stops and carries as the
// listener and the end callback see them, clip tables of an animation image
// (also broken ones), and the listener's lifetime.
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "clipTableImage.h"
#include "logCapture.h"
#include "orvane/collada/CTimelineController.h"

namespace orvane::test {
namespace {

using collada::CTimelineController;
using collada::CTimelineControllerPtr;
using collada::ITimelineController;
using Segment = std::pair<f32, f32>;

// Keeps the segments and the ranges of the steps in two lists of equal length, so entry i of one
// belongs to entry i of the other. Times that are set are only counted and add no segment.
class CRecordingListener : public collada::ITimelineListener {
 public:
  // The flag is optional: only the lifetime test passes one, and it must outlive the listener.
  explicit CRecordingListener(bool* destroyed = nullptr) : mDestroyed(destroyed) {}
  void onAdvance(f32 from, f32 to, f32 start, f32 end) override {
    Segments.emplace_back(from, to);
    Ranges.emplace_back(start, end);
  }
  void onTimeSet() override { ++TimeSets; }

  std::vector<Segment> Segments;
  std::vector<Segment> Ranges;
  int TimeSets = 0;

 protected:
  ~CRecordingListener() override {
    if (mDestroyed) *mDestroyed = true;
  }

 private:
  bool* mDestroyed;
};

// A controller on the range 0 to 10 with a recording listener and an end
// callback that counts its calls.
struct STimeline {
  // The range is set before the listener is attached, so a test's TimeSets count starts at 0. The
  // value 77 is arbitrary and only has to come back unchanged in onEnd.
  STimeline() : Controller(new CTimelineController), Listener(new CRecordingListener) {
    Controller->setRange(0.0f, 10.0f, false);
    Controller->setListener(Listener);
    Controller->setEndCallback(&STimeline::onEnd, 77);
  }
  // The callback is a plain function without access to the STimeline, so its counts live in a
  // static map under the controller's address.
  static void onEnd(ITimelineController* controller, u32 data) {
    EXPECT_EQ(data, 77u);
    auto* self = static_cast<CTimelineController*>(controller);
    ++sCallbacks[self];
    // A negative value switches this off, so the hook can only set times from 0 upwards.
    if (sSetTimeInCallback >= 0.0f) self->setTime(sSetTimeInCallback);
  }
  // The subscript adds a 0 for a controller that has not reported yet. The map is static, which is
  // why a const method may do this.
  int callbacks() const { return sCallbacks[Controller.get()]; }
  // A later controller may be allocated at the same address and would inherit the old count, so
  // the entry is erased. This body runs before the members are destroyed, so the pointer is still
  // valid here. The hook is switched off for the next timeline.
  ~STimeline() {
    sCallbacks.erase(Controller.get());
    sSetTimeInCallback = -1.0f;
  }

  CTimelineControllerPtr Controller;
  boost::intrusive_ptr<CRecordingListener> Listener;
  static inline std::map<const CTimelineController*, int> sCallbacks;
  static inline f32 sSetTimeInCallback = -1.0f;
};

// A looping step past the end reaches the listener as three segments: up to the end, an empty one
// at the start, then the rest. From 9 by 3 that is 9 to 10, 0 to 0, 0 to 2. Without looping there
// are two: up to the end, and an empty one there.
TEST(TimelineController, StepsWrapsStopsAndCarriesAsTheListenerSees) {
  const f32 nan = std::numeric_limits<f32>::quiet_NaN();
  const f32 inf = std::numeric_limits<f32>::infinity();
  struct Case {
    const char* what;
    bool looping;
    f32 speed;
    f32 time;
    f32 delta;
    std::vector<Segment> segments;
    int callbacks;
    // The time after the step. The flag below is also true when a backward step leaves by the
    // start.
    f32 endTime;
    bool passedEnd;
  };
  // Reaching the end exactly, 9 + 1 = 10, is not passing it and calls nothing back. Backward, 1 -
  // 3 = -2 lies 2 before the start, so the loop goes on from 10 down to 8. Speed 0 still reports
  // an empty segment, while a delta that is not finite reports none and leaves the time alone.
  const std::vector<Case> cases = {
      {"forward loop", true, 1.0f, 9.0f, 3.0f, {{9, 10}, {0, 0}, {0, 2}}, 1, 2.0f, true},
      {"forward stop", false, 1.0f, 9.0f, 3.0f, {{9, 10}, {10, 10}}, 1, 10.0f, true},
      {"inside the range", true, 1.0f, 2.0f, 3.0f, {{2, 5}}, 0, 5.0f, false},
      {"exactly to the end", false, 1.0f, 9.0f, 1.0f, {{9, 10}}, 0, 10.0f, false},
      // The speed scales the step and the left-over: 6 of which 5 are past the end.
      {"double speed loop", true, 2.0f, 9.0f, 3.0f, {{9, 10}, {0, 0}, {0, 5}}, 1, 5.0f, true},
      // Backward wraps name the start they crossed, then jump to the end.
      {"backward loop", true, -1.0f, 1.0f, 3.0f, {{1, 0}, {10, 10}, {10, 8}}, 1, 8.0f, true},
      {"backward stop", false, -1.0f, 1.0f, 3.0f, {{1, 0}, {0, 0}}, 1, 0.0f, true},
      {"speed 0", true, 0.0f, 5.0f, 3.0f, {{5, 5}}, 0, 5.0f, false},
      {"NaN delta", true, 1.0f, 5.0f, nan, {}, 0, 5.0f, false},
      {"infinite delta", true, 1.0f, 5.0f, inf, {}, 0, 5.0f, false},
      {"negative infinite delta", false, 1.0f, 5.0f, -inf, {}, 0, 5.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new timeline for each case, so segments, callbacks and the passed-end state do not carry
    // over.
    STimeline timeline;
    timeline.Controller->setLooping(c.looping);
    timeline.Controller->setSpeed(c.speed);
    timeline.Controller->setTime(c.time);
    timeline.Controller->update(c.delta);
    EXPECT_EQ(timeline.Listener->Segments, c.segments);
    // Each segment comes with the full range, also the pieces of a step that was split by a wrap.
    for (const Segment& range : timeline.Listener->Ranges) EXPECT_EQ(range, Segment(0, 10));
    EXPECT_EQ(timeline.callbacks(), c.callbacks);
    EXPECT_EQ(timeline.Controller->getCurrentTime(), c.endTime);
    EXPECT_EQ(timeline.Controller->hasPassedEnd(), c.passedEnd);
  }
}

TEST(TimelineController, AStoppedTimelineStaysAtItsEndWithoutFurtherCallbacks) {
  STimeline timeline;
  timeline.Controller->setLooping(false);
  timeline.Controller->setTime(9.0f);
  timeline.Controller->update(3.0f);
  // Dropped so that the next check sees the second update alone.
  timeline.Listener->Segments.clear();
  timeline.Controller->update(1.0f);
  // The listener still hears of each step at the end, as an empty segment. The end callback is not
  // repeated, so its count stays at 1.
  EXPECT_EQ(timeline.Listener->Segments, (std::vector<Segment>{{10, 10}}));
  EXPECT_EQ(timeline.callbacks(), 1);
  EXPECT_EQ(timeline.Controller->getCurrentTime(), 10.0f);
  // Setting the time lets the end be reported again.
  timeline.Controller->setTime(9.5f);
  // 9.5 + 1 = 10.5 passes the end a second time.
  timeline.Controller->update(1.0f);
  EXPECT_EQ(timeline.callbacks(), 2);
}

// Without the callback the step would end at 2 when looping and at 10 when stopping. The callback
// sets 4, and the update must not write its own result over that afterwards.
TEST(TimelineController, TimeSetInTheEndCallbackWinsOverTheStep) {
  for (bool looping : {true, false}) {
    SCOPED_TRACE(looping);
    STimeline timeline;
    timeline.Controller->setLooping(looping);
    timeline.Controller->setTime(9.0f);
    // The timeline's destructor switches the hook off again, so it is set anew in each round.
    STimeline::sSetTimeInCallback = 4.0f;
    timeline.Controller->update(3.0f);
    EXPECT_EQ(timeline.callbacks(), 1);
    EXPECT_EQ(timeline.Controller->getCurrentTime(), 4.0f);
  }
}

// A refused speed leaves the last good one in force: 1 + 1 x 2 = 3. Had a NaN been stored, it
// would have spread into the time with the next step.
TEST(TimelineController, ASpeedThatIsNoNumberIsRefused) {
  STimeline timeline;
  timeline.Controller->setSpeed(2.0f);
  timeline.Controller->setSpeed(std::numeric_limits<f32>::quiet_NaN());
  timeline.Controller->setSpeed(-std::numeric_limits<f32>::infinity());
  EXPECT_EQ(timeline.Controller->getSpeed(), 2.0f);
  timeline.Controller->setTime(1.0f);
  timeline.Controller->update(1.0f);
  EXPECT_EQ(timeline.Controller->getCurrentTime(), 3.0f);
}

// The sign of speed times delta gives the direction, so -1 x -6 moves forward to 11 and leaves.
// Landing on a bound, 5 + 5 = 10 or 5 - 5 = 0, still counts as inside.
TEST(TimelineController, TellsWhetherAStepWouldLeaveTheRange) {
  struct Case {
    f32 speed;
    f32 delta;
    bool leaves;
  };
  const Case cases[] = {{1, 5, false}, {1, 5.5f, true}, {1, -5, false}, {1, -6, true},
                        {-1, 5, false}, {-1, 6, true},  {-1, -5, false}, {-1, -6, true}, {0, 100, false}};
  for (const Case& c : cases) {
    STimeline timeline;
    timeline.Controller->setTime(5.0f);
    timeline.Controller->setSpeed(c.speed);
    EXPECT_EQ(timeline.Controller->wouldLeaveRange(c.delta), c.leaves) << c.speed << " x " << c.delta;
    // Asking must not move the time.
    EXPECT_EQ(timeline.Controller->getCurrentTime(), 5.0f);
  }
}

// The clips differ in range and value, so each check tells which one is selected. The gap from 10
// to 20 keeps the ranges from touching.
const std::vector<CClipImage::SClip> kWalkAndRun = {{"Walk", 0, 10, 0.5f}, {"Run", 20, 30, 1.5f}};

// The steps build on each other: the table selects clip 0, setClip moves to clip 1, the name
// lookup returns to clip 0, and the refused selections at the end must leave that state untouched.
TEST(TimelineController, SelectsClipsOfATableByIndexAndByName) {
  CClipImage image(kWalkAndRun);
  STimeline timeline;
  timeline.Controller->setTime(7.0f);
  ASSERT_TRUE(timeline.Controller->setClipTable(image.table(), image.view()));
  EXPECT_EQ(timeline.Controller->getClipCount(), 2);
  EXPECT_EQ(timeline.Controller->getClip(), 0);
  EXPECT_EQ(timeline.Controller->getStart(), 0.0f);
  EXPECT_EQ(timeline.Controller->getEnd(), 10.0f);
  EXPECT_EQ(timeline.Controller->getCurrentTime(), 0.0f);
  // One for the setTime above and one for the table, which restarts at its first clip.
  EXPECT_EQ(timeline.Listener->TimeSets, 2);

  EXPECT_EQ(timeline.Controller->setClip(1), 1);
  EXPECT_EQ(timeline.Controller->getStart(), 20.0f);
  EXPECT_EQ(timeline.Controller->getEnd(), 30.0f);
  EXPECT_EQ(timeline.Controller->getDuration(), 10.0f);
  EXPECT_EQ(timeline.Controller->getCurrentTime(), 20.0f);
  EXPECT_EQ(timeline.Controller->getClipValue(), 1.5f);
  EXPECT_EQ(timeline.Listener->TimeSets, 3);
  // A table's clips keep their range; setRange only restarts.
  timeline.Controller->setRange(3.0f, 4.0f, true);
  EXPECT_EQ(timeline.Controller->getStart(), 20.0f);
  EXPECT_EQ(timeline.Controller->getEnd(), 30.0f);

  EXPECT_STREQ(timeline.Controller->getClipName(1), "Run");
  // Index 2 is one past the last clip and gives an empty string, not null.
  EXPECT_STREQ(timeline.Controller->getClipName(2), "");
  EXPECT_EQ(timeline.Controller->getClipStart(1), 20.0f);
  EXPECT_EQ(timeline.Controller->getClipEnd(0), 10.0f);
  EXPECT_EQ(timeline.Controller->getClipDuration(0), 10.0f);

  // Capturing starts only here, so the check for an empty log covers just the name lookups, which
  // ignore case.
  LogCapture log;
  EXPECT_EQ(timeline.Controller->getClipIndex("rUN"), 1);
  EXPECT_EQ(timeline.Controller->setClipByName("WALK"), 0);
  EXPECT_EQ(timeline.Controller->getStart(), 0.0f);
  EXPECT_EQ(timeline.Controller->getClipValue(), 0.5f);
  EXPECT_TRUE(log.lines().empty());

  // An unknown name is logged once and selects nothing.
  timeline.Controller->setTime(6.0f);
  EXPECT_EQ(timeline.Controller->setClipByName("Jump"), -1);
  EXPECT_EQ(log.count("Unknown animation clip: Jump", ELL_ERROR), 1);
  // Together with the count above, this means no other line was logged beside the expected one.
  EXPECT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(timeline.Controller->getClip(), 0);
  EXPECT_EQ(timeline.Controller->getCurrentTime(), 6.0f);
  EXPECT_EQ(timeline.Controller->getEnd(), 10.0f);

  // An index outside the table is refused.
  log.clear();
  // Earlier selections have already raised the count, so it is compared with its value from before
  // the loop.
  const int timeSets = timeline.Listener->TimeSets;
  for (s32 index : {2, -1, 1000}) {
    EXPECT_EQ(timeline.Controller->setClip(index), -1);
    EXPECT_EQ(timeline.Controller->getClip(), 0);
    EXPECT_EQ(timeline.Controller->getCurrentTime(), 6.0f);
    EXPECT_EQ(timeline.Controller->getEnd(), 10.0f);
  }
  EXPECT_EQ(timeline.Listener->TimeSets, timeSets);
  // One line for each of the three refused indices.
  EXPECT_EQ(log.lines().size(), 3u);
}

// With no table, clip 0 stands for the controller's own range. A name lookup therefore answers 0
// and selecting clip 0 succeeds, although the clip count is 0.
TEST(TimelineController, WithoutAClipTableTheRangeIsItsOwn) {
  LogCapture log;
  STimeline timeline;
  EXPECT_EQ(timeline.Controller->getClipIndex("anything"), 0);
  EXPECT_EQ(timeline.Controller->getClipCount(), 0);
  EXPECT_EQ(timeline.Controller->getClipValue(), 0.0f);
  EXPECT_STREQ(timeline.Controller->getClipName(0), "");
  EXPECT_EQ(timeline.Controller->getClipStart(0), 0.0f);
  EXPECT_EQ(timeline.Controller->getClipEnd(0), 10.0f);
  EXPECT_TRUE(log.lines().empty());

  timeline.Controller->setTime(4.0f);
  EXPECT_EQ(timeline.Controller->setClip(0), 0);
  EXPECT_EQ(timeline.Controller->getCurrentTime(), 0.0f);
  EXPECT_EQ(timeline.Controller->getEnd(), 10.0f);
  // One for setTime and one for setClip(0), which restarts the range at 0.
  EXPECT_EQ(timeline.Listener->TimeSets, 2);

  timeline.Controller->setRange(2.0f, 8.0f, true);
  EXPECT_EQ(timeline.Controller->getCurrentTime(), 2.0f);
  EXPECT_EQ(timeline.Listener->TimeSets, 3);
  // Without a restart only the bounds change. The time stays at 2, even though that is now below
  // the new start of 3.
  timeline.Controller->setRange(3.0f, 9.0f, false);
  EXPECT_EQ(timeline.Controller->getCurrentTime(), 2.0f);
  EXPECT_EQ(timeline.Controller->getStart(), 3.0f);
}

// A filled table is set first, so that the test sees its clips and range being replaced. The time
// is kept at 5 although the new range ends at 1.
TEST(TimelineController, ANullOrEmptyClipTableGivesTheRangeZeroToOne) {
  CClipImage empty({});
  CClipImage clips(kWalkAndRun);
  for (bool null : {true, false}) {
    SCOPED_TRACE(null);
    STimeline timeline;
    ASSERT_TRUE(timeline.Controller->setClipTable(clips.table(), clips.view()));
    timeline.Controller->setTime(5.0f);
    ASSERT_TRUE(null ? timeline.Controller->setClipTable(nullptr, res::view())
                     : timeline.Controller->setClipTable(empty.table(), empty.view()));
    EXPECT_EQ(timeline.Controller->getStart(), 0.0f);
    EXPECT_EQ(timeline.Controller->getEnd(), 1.0f);
    EXPECT_EQ(timeline.Controller->getCurrentTime(), 5.0f);
    EXPECT_EQ(timeline.Controller->getClipCount(), 0);
  }
}

// A table is accepted whole or not at all. After a refusal the count, range and time are as
// before, and one line has been logged.
TEST(TimelineController, RefusesClipTablesThatDoNotFitTheirImage) {
  struct Case {
    const char* what;
    void (*spoil)(CClipImage& image);
  };
  // Each entry damages a valid image in one place, so the refusal can only come from that change.
  // The two counts cover one clip too many, 3 where the image holds 2, and the largest 32-bit
  // value.
  const Case cases[] = {
      {"more clips than the image holds", [](CClipImage& image) { res::write32(image.table(), 3); }},
      {"an absurd clip count", [](CClipImage& image) { res::write32(image.table(), 0xFFFFFFFFu); }},
      {"records before the image", [](CClipImage& image) { res::write32(image.table() + 4, static_cast<u32>(-64)); }},
      {"records past the image", [](CClipImage& image) { res::write32(image.table() + 4, 0x7FFFFFF0u); }},
      {"a name outside the arena",
       [](CClipImage& image) { res::write32(image.record_(1) + collada::STimelineClip::kName, 0xFFFFFFF0u); }},
      {"no name", [](CClipImage& image) { res::write32(image.record_(0) + collada::STimelineClip::kName, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CClipImage image(kWalkAndRun);
    c.spoil(image);
    LogCapture log;
    STimeline timeline;
    timeline.Controller->setTime(5.0f);
    EXPECT_FALSE(timeline.Controller->setClipTable(image.table(), image.view()));
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(timeline.Controller->getClipCount(), 0);
    EXPECT_EQ(timeline.Controller->getEnd(), 10.0f);
    EXPECT_EQ(timeline.Controller->getCurrentTime(), 5.0f);
  }
  // A table outside the image it is said to lie in.
  CClipImage image(kWalkAndRun);
  // Both images are intact on their own. The refusal comes only from pairing the table of one with
  // the view of the other.
  CClipImage other(kWalkAndRun);
  LogCapture log;
  STimeline timeline;
  EXPECT_FALSE(timeline.Controller->setClipTable(image.table(), other.view()));
  EXPECT_EQ(log.lines().size(), 1u);
}

// The listeners are handed over as temporaries, so the controller is left as their only holder.
// Replacing the first must destroy it at once, and the second must go with the controller.
TEST(TimelineController, ReleasesItsListenerOnReplacementAndDestruction) {
  bool firstGone = false;
  bool secondGone = false;
  CTimelineControllerPtr controller(new CTimelineController);
  controller->setListener(new CRecordingListener(&firstGone));
  EXPECT_FALSE(firstGone);
  controller->setListener(new CRecordingListener(&secondGone));
  EXPECT_TRUE(firstGone);
  EXPECT_FALSE(secondGone);
  controller = nullptr;
  EXPECT_TRUE(secondGone);
}

}  // namespace
}  // namespace orvane::test
