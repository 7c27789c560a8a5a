// Clip playback of a scene node: looping, reverse play, visibility and the
// events reported through the clips' events manager.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LevelManager/Animation/AnimEvent.h"
#include "LevelManager/Animation/IAnimatedObject.h"
#include "clipTableImage.h"
#include "orvane/scene/CEmptySceneNode.h"

namespace {

using orvane::test::CClipImage;

// Steps a clip player by hand and compares its elapsed time, the animator's time and the reported
// events with worked values. Make builds the node and its two-clip animator, wraps the node in a
// CEndCounter and, when event times are given, connects their track to Record. Record appends each
// event to the list passed as its user pointer, which is the fixture's own. A test of the
// fixture's player calls Make first, since node and animated are null until then.
struct SReported {
  float delay;
  std::string name;
};

void Record(const orvane::scene::SEvent* event, void* user) {
  static_cast<std::vector<SReported>*>(user)->push_back({event->delay, event->name});
}

class CEndCounter : public IAnimatedObject {
 public:
  // From the heap: the base class's pool holds blocks of its own size only.
  static void* operator new(size_t size) { return ::operator new(size); }
  static void operator delete(void* block) { ::operator delete(block); }
  using IAnimatedObject::IAnimatedObject;
  // Replaces the base class's handler without calling it, so a test sees just the number of times
  // a clip end was reached.
  void OnAnimationEnded() override { ++ended; }
  int ended = 0;
};

// One node animated by clips "walk" (2000..3000) and "-- NONE --", with events
// at the given times of the clip time line (event i has the text "i").
class AnimatedObject : public testing::Test {
 protected:
  void Make(const std::vector<int>& eventTimes) {
    node = new orvane::scene::CEmptySceneNode(5);
    // The animator has to be on the node before the player is constructed, because the player
    // takes it over from there.
    node->addAnimator(orvane::test::NamedClipsAnimator(clips));
    animated = std::make_unique<CEndCounter>(node.get(), nullptr);
    for (int time : eventTimes) {
      auto* event = new CEffectEvent;
      event->SetRange(time, time);
      set.AddTrackEvent(event);
    }
    if (!eventTimes.empty()) animated->SetEventsTrack(&Record, set.BuildTrack(), &reported);
  }

  // Clip names and ranges of the node's timeline controller.
  CClipImage clips{{{"walk", 2000.0f, 3000.0f, 0.0f}, {"-- NONE --", 0.0f, 10.0f, 0.0f}}};
  // The animator's time.
  float Time() const { return animated->GetAnimator()->getTimelineController()->getCurrentTime(); }
  orvane::scene::ISceneNodePtr node;
  CAnimEventSet set;
  // Declared after node and set, so it is destroyed before them and the node it was built on
  // outlives it.
  std::unique_ptr<CEndCounter> animated;
  std::vector<SReported> reported;
};

TEST_F(AnimatedObject, TakesOverTheNodesAnimatorAndLoopsTheFirstClip) {
  Make({});
  EXPECT_TRUE(node->getAnimators().empty());
  ASSERT_NE(animated->GetAnimator(), nullptr);
  EXPECT_EQ(animated->GetCurrentClip(), 0);
  EXPECT_TRUE(animated->IsLooping());
  EXPECT_EQ(animated->GetStart(), 2000);
  EXPECT_EQ(animated->GetEnd(), 3000);
  EXPECT_EQ(animated->GetLength(), 1000);
  EXPECT_EQ(animated->GetAnimationCount(), 2);
  EXPECT_EQ(animated->GetClipLength(0), 1000);
  // Indexes on either side of the valid range give -1.
  EXPECT_EQ(animated->GetClipLength(-1), -1);
  EXPECT_EQ(animated->GetClipLength(2), -1);
  EXPECT_EQ(animated->GetClipStart(0), 2000);
}

TEST_F(AnimatedObject, NonLoopingClipStopsAtItsLastTimeWithoutEventsInTheEndingStep) {
  Make({2300, 2800});
  animated->SetAnimation(0, false);
  animated->Advance(600);
  EXPECT_EQ(animated->GetElapsed(), 600);
  EXPECT_FALSE(animated->IsFinished());
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0].name, "0");
  // The delay is the time from the event to the end of the step: 2600 - 2300 = 300.
  EXPECT_FLOAT_EQ(reported[0].delay, 300.0f);

  animated->Advance(600);
  // 600 + 600 passes the length of 1000, so the clip rests on its last millisecond, 999, which is
  // 2999 on the time line.
  EXPECT_EQ(animated->GetElapsed(), 999);
  EXPECT_TRUE(animated->IsFinished());
  EXPECT_EQ(animated->ended, 1);
  // The event at 2800 lies within the ending step and is still not reported.
  EXPECT_EQ(reported.size(), 1u);
  EXPECT_FLOAT_EQ(Time(), 2999.0f);
}

TEST_F(AnimatedObject, LoopingClipWrapsAndReportsAcrossTheWrap) {
  Make({2100, 2950});
  animated->Advance(900);
  // The first step has already reported the event at 2100; dropping it leaves only what the
  // wrapping step reports.
  reported.clear();
  animated->Advance(300);
  // 900 + 300 - 1000 = 200.
  EXPECT_EQ(animated->GetElapsed(), 200);
  EXPECT_TRUE(animated->IsFinished());
  EXPECT_EQ(animated->ended, 1);
  // From start + 900 to the clip end, then from the clip start to start + 200.
  ASSERT_EQ(reported.size(), 2u);
  EXPECT_EQ(reported[0].name, "1");
  // Measured as if the clip ran on past its end: 3200 - 2950 = 250. After the wrap it is 2200 -
  // 2100 = 100.
  EXPECT_FLOAT_EQ(reported[0].delay, 250.0f);
  EXPECT_EQ(reported[1].name, "0");
  EXPECT_FLOAT_EQ(reported[1].delay, 100.0f);
}

TEST_F(AnimatedObject, NegativeSpeedPlaysBackwardsFromTheClipEnd) {
  Make({});
  animated->PlayAnimation(0, -2.0f, false);
  EXPECT_TRUE(animated->IsReverse());
  EXPECT_FLOAT_EQ(animated->GetSpeed(), 2.0f);
  animated->Advance(100);
  // Elapsed time counts upwards in reverse play too: 100 at speed 2 is 200, taken back from the
  // clip end, 3000 - 200 = 2800.
  EXPECT_EQ(animated->GetElapsed(), 200);
  EXPECT_FLOAT_EQ(Time(), 2800.0f);
}

TEST_F(AnimatedObject, InvisibleNodeDoesNotAdvance) {
  Make({2100});
  node->setVisible(false);
  animated->Advance(300);
  EXPECT_EQ(animated->GetElapsed(), 0);
  EXPECT_TRUE(reported.empty());
}

TEST_F(AnimatedObject, NoneIsNoAnimationEvenWhenAClipHasThatName) {
  Make({});
  // Clip 1 does carry this name, yet the lookup gives -1 as for an unknown clip.
  EXPECT_EQ(animated->GetAnimationIndex("-- NONE --"), -1);
  EXPECT_EQ(animated->GetAnimationIndex("walk"), 0);
  // Unlike the set names of the event manager, clip names match whatever their case.
  EXPECT_EQ(animated->GetAnimationIndex("WALK"), 0);
  EXPECT_EQ(animated->GetAnimationIndex("run"), -1);
  wxString name;
  animated->GetAnimationName(0, name);
  EXPECT_EQ(name, wxT("walk"));
}

TEST_F(AnimatedObject, NodeWithoutAnimatorNeitherAdvancesNorFails) {
  orvane::scene::ISceneNodePtr bare(new orvane::scene::CEmptySceneNode(1));
  IAnimatedObject plain(bare.get(), nullptr);
  EXPECT_EQ(plain.GetCurrentClip(), -1);
  EXPECT_EQ(plain.GetAnimationCount(), -1);
  EXPECT_EQ(plain.GetAnimationIndex("walk"), -1);
  plain.Advance(100);
  EXPECT_EQ(plain.GetElapsed(), 0);
}

}  // namespace
