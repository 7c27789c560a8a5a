// The synchronized blender: its master timeline's length from the weighted
// clip lengths, children sampled in phase and blended, the relative motion
// of the children over a frame (with the loop boundary), child 0's events;
// the caching animator that evaluates once per frame for many consumers;
// the timeline controller references; the factory's animator kinds 1, 3, 5
// and 6.
#include <cstring>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

#include "animationPlaybackSupport.h"
#include "assertCapture.h"
#include "logCapture.h"
#include "orvane/CLanFactory.h"
#include "orvane/collada/CColladaFactory.h"
#include "orvane/collada/CEventsManager.h"
#include "orvane/collada/CSceneNodeAnimatorCache.h"
#include "orvane/collada/CSceneNodeAnimatorSet.h"
#include "orvane/collada/CSceneNodeAnimatorSynchronizedBlender.h"
#include "orvane/collada/CTimelineController.h"
#include "orvane/collada/CTimelineControllerRef.h"
#include "orvane/scene/CEmptySceneNode.h"

namespace {

using namespace orvane;
using namespace orvane::collada;

// Compared with the logged text, so its spelling has to stay the same as in the blender's message.
const char* const kAllNull = "[ORVANE] - Animation Blender - All blending weigths are null";

// Clip c of the test set lasts kLengths[c] ms; float track i goes from 0 at
// the clip's start to 100 (c + 1) + i at its end.
constexpr f32 kLengths[3] = {1000, 2000, 4000};
constexpr int kFloatTracks = 20;
constexpr int kVisibilityTracks = 10;

// Track numbers stay below 100, so each pair of clip and track has its own end value: clip 1,
// track 7 ends at 207. A blend that picks the wrong clip or track therefore gives a wrong number.
f32 EndValue(int clip, int track) { return 100.0f * static_cast<f32>(clip + 1) + static_cast<f32>(track); }

// One request to a spy child: who was asked, at which time, for which buffer slot, and the
// binding's state at that moment, which tells motion samples from value samples.
struct SSampled {
  std::string child;
  f32 time;
  u32 slot;
  s32 state;
};

// A child with its own range that writes `time + Offset` into every track
// of the binding's current list it is asked for, and records each request.
class CSyncSpyChild : public IColladaSceneNodeAnimator {
 public:
  CSyncSpyChild(std::string label, const CAnimationSetPtr& set, f32 start, f32 end,
                std::vector<SSampled>& log)
      : Label(std::move(label)), Set(set), Log(log) {
    // The child has its own timeline, so the blender can read a clip length and start from it as
    // it would from a real animator; a range of 500 to 1500 counts as a clip of 1000 ms.
    Controller = CLanFactory::getInstance()->createTimelineController();
    Controller->setRange(start, end, true);
  }
  const CAnimationSetPtr& getAnimationSet() const override { return Set; }
  void applyAnimation(f32, const CAnimationTargetPtr&) override {}
  // Counts an evaluation and then samples through computeAnimationValuesAt. That call answers
  // false here, so the result is Stops alone. Direct calls of computeAnimationValuesAt are logged
  // but leave Evaluations as it is.
  bool computeAnimationValues(f32 time, const CAnimationTargetPtr& binding,
                              const SAnimationSlot& slot) override {
    ++Evaluations;
    // Runs before any value is written, so a callback that asks the cache again does so in the
    // middle of the evaluation.
    if (During) During();
    return computeAnimationValuesAt(time, binding, slot) || Stops;
  }
  bool computeAnimationValuesAt(f32 time, const CAnimationTargetPtr& binding,
                                const SAnimationSlot& slot) override {
    Log.push_back({Label, time, slot.index, binding->State});
    // Kept as a bare pointer without a reference; it is good for a test against null, not for
    // reading the mask later.
    MaskSeen = binding->getMask().get();
    for (const u16 t : binding->getCurrentList()) {
      // A track is skipped when the buffer has no storage for it or the binding has no target for
      // it.
      u8* out = slot.buffer->value(slot.index, t);
      const f32 value = time + Offset;
      if (out && binding->getTarget(t)) std::memcpy(out, &value, 4);
    }
    return false;
  }
  void applyAnimationValues(f32, const CAnimationTargetPtr&) override {}
  void getTrackValue(s32, f32, void*) override {}

  std::string Label;
  CAnimationSetPtr Set;
  std::vector<SSampled>& Log;
  f32 Offset = 0;
  int Evaluations = 0;
  // Makes computeAnimationValues answer true, the sign that the evaluation stops.
  bool Stops = false;
  std::function<void()> During;
  const CTrackMask* MaskSeen = nullptr;
};

// Motion tracks: a float whose motion over (reached, left) is reached -
// left and, with four samples (boundary, left, reached, loop entry), the
// sum of both parts; every call is recorded.
class CSyncMotionHandler : public CTrackHandler {
 public:
  struct SCall {
    int count;
    u8 flag;
    std::vector<f32> values;
  };
  CSyncMotionHandler() : CTrackHandler(6, 1, SKeyLayout{4, 0, 0, 4}) {}
  void getNeutralValue(void* out) const override { std::memset(out, 0, 4); }
  // A plain weighted sum without normalisation: weights of 0.5 and 0.5 over 200 and 400 give 300.
  // Weights that should add up to 1 must arrive that way, so a mistake in the blender's weights
  // reaches the result.
  void blend(const void* values, const f32* weights, int count, void* out) const override {
    f32 sum = 0;
    for (int i = 0; i < count; ++i) sum += weights[i] * at(values, i);
    std::memcpy(out, &sum, 4);
  }
  void blendAdditive(const void* values, const f32* weights, int count, void* out) const override {
    blend(values, weights, count, out);
  }
  // Writes the sum straight into the bound float, which is where the tests read the motion back.
  int blendAndApply(const void* values, const f32* weights, int count, void* target,
                    const STrackTargetBinding*) const override {
    blend(values, weights, count, target);
    return 0;
  }
  int blendAdditiveAndApply(const void* values, const f32* weights, int count, void* target,
                            const STrackTargetBinding*) const override {
    blend(values, weights, count, target);
    return 0;
  }
  // The call is recorded before the result is computed. Two samples of 700 and 500 give 200; four
  // samples of 1500, 1300, 700 and 500 give 200 + 200 = 400, the way travelled on both sides of
  // the loop boundary.
  void subtractMasked(const void* values, int count, u8 modes, void* out) const override {
    SCall call{count, modes, {}};
    for (int i = 0; i < count; ++i) call.values.push_back(at(values, i));
    Calls.push_back(call);
    const f32 motion = count == 2 ? at(values, 0) - at(values, 1)
                                  : (at(values, 0) - at(values, 1)) + (at(values, 2) - at(values, 3));
    std::memcpy(out, &motion, 4);
  }
  int applyValue(const void* value, void* target, const STrackTargetBinding*) const override {
    std::memcpy(target, value, 4);
    return 0;
  }
  // The key functions are empty because the children of the motion tests are spies that write
  // their samples themselves; no key is read through this handler.
  void getKeyValue(const STrack&, int, void*) const override {}
  void interpolateKeys(const STrack&, int, int, f32, void*) const override {}
  void sampleWithHint(const STrack&, f32, void*, int*, bool) const override {}

  // Mutable because subtractMasked is const in the handler interface and still has to record.
  mutable std::vector<SCall> Calls;

 private:
  // Copies the bytes out instead of casting the pointer, so the value buffer need not be aligned
  // for floats.
  static f32 at(const void* values, int i) {
    f32 v;
    std::memcpy(&v, static_cast<const u8*>(values) + 4 * i, 4);
    return v;
  }
};

// Records what it is told; fires nothing.
class CSyncEventsRecorder : public CEventsManager {
 public:
  CSyncEventsRecorder() : CEventsManager(nullptr) {}
  void dispatchLooped(f32 from, f32 to, f32 loopStart, f32 loopEnd) override {
    Heard.push_back({from, to, loopStart, loopEnd});
  }
  // One entry for each dispatch, in the order from, to, loop start, loop end.
  std::vector<std::vector<f32>> Heard;
};

// Counts what a timeline tells its listener.
class CSyncTimeListener : public ITimelineListener {
 public:
  void onAdvance(f32, f32, f32, f32) override { ++Advances; }
  void onTimeSet() override { ++TimeSets; }
  int Advances = 0;
  int TimeSets = 0;
};

class SynchronizedBlender : public orvane::test::ColladaTest {
 public:
  // Writes three documents with the same channel names, compiles them into one animation set and
  // binds each track to a float or a scene node. The tests rely on animation c being clip c, with
  // the length kLengths[c].
  void SetUp() override {
    orvane::test::ColladaTest::SetUp();
    Set = new CAnimationSet;
    for (int c = 0; c < 3; ++c) {
      orvane::test::SPlayedDocument d;
      const auto length = static_cast<int32_t>(kLengths[c]);
      d.header = {.start = 0, .end = length};
      for (int i = 0; i < kFloatTracks; ++i)
        d.channels.push_back(
            orvane::test::Keyed("f" + std::to_string(i), 36, 1, {0, length}, {0, EndValue(c, i)}));
      // The key value is 1 at both ends, so these tracks take part in every evaluation without
      // changing over time.
      for (int i = 0; i < kVisibilityTracks; ++i)
        d.channels.push_back(orvane::test::Keyed("v" + std::to_string(i), 28, 1, {0, length}, {1, 1}));
      const std::string path = Write("clip" + std::to_string(c) + ".bdae", orvane::test::PlayedDocument(d));
      Databases.emplace_back(path.c_str(), 0, nullptr);
      Set->addAnimationLibrary(Databases.back());
    }
    Set->compile();
    // The three documents hold 90 channels in all; 30 tracks after compiling means that channels
    // of the same name were joined across the clips.
    ASSERT_EQ(Set->TrackCount, kFloatTracks + kVisibilityTracks);
    ASSERT_EQ(Set->getClipCount(), 3);
    Target = new CAnimationTarget(Set);
    // No clip yields a negative value, so -1 marks a float that nothing has written. The target
    // keeps the addresses of these elements: later code may assign new values of the same count
    // but must not make the vector grow.
    Floats.assign(static_cast<size_t>(Set->TrackCount), -1.0f);
    for (s32 t = 0; t < Set->TrackCount; ++t) {
      const STrackTarget& target = Set->getTrackTarget(t);
      if (target.type == 36) {
        // Compiling decides the track order, so the number is taken from the name: "f7" without
        // its first letter gives 7, and the tests find that track through FloatTrack[7].
        FloatTrack[std::stoi(target.name + 1)] = t;
        Target->setTarget(t, &Floats[static_cast<size_t>(t)]);
      } else {
        // The target is handed a bare pointer, so Nodes holds the reference that keeps the node
        // there.
        Nodes.push_back(new scene::CEmptySceneNode);
        Target->setTarget(t, Nodes.back().get());
      }
    }
  }
  // The target and the set are released before the base class tears down, and also before Motion
  // is destroyed, whose address may still stand in the set's handler table.
  void TearDown() override {
    Target = nullptr;
    Set = nullptr;
    orvane::test::ColladaTest::TearDown();
  }

  // The new children start at weight 0, so a test has to give at least one of them a weight before
  // the blender writes anything.
  CSceneNodeAnimatorSynchronizedBlenderPtr Blender(s32 children) {
    CSceneNodeAnimatorSynchronizedBlenderPtr blender =
        new CSceneNodeAnimatorSynchronizedBlender(Databases[0], Set);
    blender->setAnimatorCount(children);
    blender->setBinding(Target);
    blender->onAttach(nullptr, Target);
    return blender;
  }
  f32 Value(int track) const { return Floats[static_cast<size_t>(FloatTrack[track])]; }
  // Child c's own value of float track i at its time.
  f32 ChildValue(CSceneNodeAnimatorSynchronizedBlender& blender, s32 child, int track, f32 time) {
    // Stays -1 if the child writes nothing, which then shows as a wrong expectation.
    f32 v = -1;
    // Asks the child directly, so the expected value does not pass through the blender's own
    // weighting.
    blender.getAnimator(child)->getTrackValue(FloatTrack[track], time, &v);
    return v;
  }
  f32 MasterTime(const CSceneNodeAnimatorSynchronizedBlender& blender) const {
    return blender.getTimelineController()->getCurrentTime();
  }
  // All spies append to the same list, which keeps the order of requests between children as well
  // as within one.
  boost::intrusive_ptr<CSyncSpyChild> Spy(const char* label, f32 start, f32 end) {
    return new CSyncSpyChild(label, Set, start, end, Sampled);
  }
  // A blender of spy children over the test set.
  CSceneNodeAnimatorSynchronizedBlenderPtr SpyBlender(
      const std::vector<boost::intrusive_ptr<CSyncSpyChild>>& children, const std::vector<f32>& weights) {
    // Starts without children; addAnimator appends them, so child i gets weights[i]. The weights
    // must be at least as many as the children.
    CSceneNodeAnimatorSynchronizedBlenderPtr blender =
        new CSceneNodeAnimatorSynchronizedBlender(Databases[0], Set);
    for (size_t i = 0; i < children.size(); ++i) {
      blender->addAnimator(children[i]);
      blender->setWeight(static_cast<s32>(i), weights[i]);
    }
    blender->setBinding(Target);
    blender->onAttach(nullptr, Target);
    return blender;
  }
  // Float tracks 0 and 1 move the object: their motion goes through the
  // recording handler.
  void MotionOnFirstTwo(u8 flag = CAnimationMotionState::kAllChanges) {
    CTrackMaskPtr mask = new CTrackMask(static_cast<u32>(Set->TrackCount));
    // Every bit is cleared first, so the two set below are the whole mask whatever a new mask
    // starts with.
    for (s32 t = 0; t < Set->TrackCount; ++t) mask->clear(t);
    mask->set(FloatTrack[0]);
    mask->set(FloatTrack[1]);
    CAnimationMotionStatePtr state = new CAnimationMotionState(mask);
    std::vector<u8> flags(static_cast<size_t>(Set->TrackCount), CAnimationMotionState::kAllChanges);
    // Only float track 0 gets the caller's flag. Track 1 keeps all changes, so a test can see that
    // the flags are passed on track by track.
    flags[static_cast<size_t>(FloatTrack[0])] = flag;
    state->setFlags(flags);
    ASSERT_TRUE(Target->setMotionState(state));
    // The table takes the address of a fixture member. Each test compiles a set of its own in
    // SetUp, so the replaced handlers do not reach the next test.
    Set->TrackHandlers[static_cast<size_t>(FloatTrack[0])] = &Motion;
    Set->TrackHandlers[static_cast<size_t>(FloatTrack[1])] = &Motion;
  }
  // The times child `label` was sampled at, in request order.
  std::vector<f32> TimesOf(const std::string& label) const {
    std::vector<f32> times;
    for (const SSampled& s : Sampled)
      if (s.child == label) times.push_back(s.time);
    return times;
  }

  std::vector<CColladaDatabase> Databases;
  CAnimationSetPtr Set;
  CAnimationTargetPtr Target;
  std::vector<f32> Floats;
  std::vector<scene::ISceneNodePtr> Nodes;
  // From the number in a float track's name to its index in the compiled set.
  s32 FloatTrack[kFloatTracks] = {};
  std::vector<SSampled> Sampled;
  CSyncMotionHandler Motion;
};

// The total is the sum of weight times clip length, without dividing by the sum of the weights.
// Each case changes children or weights in one way, and the common end checks that the blender's
// total and the master timeline's end agree.
TEST_F(SynchronizedBlender, TotalDurationFollowsTheWeightedClipLengthsAndKeepsThePhase) {
  struct SCase {
    const char* name;
    std::function<void(SynchronizedBlender&, CSceneNodeAnimatorSynchronizedBlender&)> run;
    f32 total;
  };
  const std::vector<SCase> cases = {
      {"one child at weight 1 plays its clip at its own speed",
       [](SynchronizedBlender& f, CSceneNodeAnimatorSynchronizedBlender& b) {
         b.setAnimatorCount(1);
         b.setChildAnimation(0, 0, 0);
         b.setWeight(0, 1.0f);
         b.applyAnimationValues(250, f.Target);
         EXPECT_FLOAT_EQ(f.MasterTime(b), 250.0f);
         // A quarter of the 1 s clip: a quarter of its end value.
         EXPECT_FLOAT_EQ(f.Value(3), 0.25f * EndValue(0, 3));
       },
       1000},
      {"two children of 1 s and 2 s at 0.5 sample at 0.5 s and 1 s at master 0.75 s",
       [](SynchronizedBlender& f, CSceneNodeAnimatorSynchronizedBlender& b) {
         b.setAnimatorCount(2);
         b.setChildAnimation(0, 0, 0);
         b.setChildAnimation(1, 1, 0);
         b.setWeight(0, 0.5f);
         b.setWeight(1, 0.5f);
         // The total is 0.5 * 1000 + 0.5 * 2000 = 1500, so 750 ms is phase 0.5, which puts the
         // children at 500 ms and 1000 ms of their own clips.
         b.applyAnimationValues(750, f.Target);
         EXPECT_FLOAT_EQ(f.MasterTime(b), 750.0f);
         for (int i : {0, 7, 19})
           EXPECT_FLOAT_EQ(f.Value(i), 0.5f * (0.5f * EndValue(0, i)) + 0.5f * (0.5f * EndValue(1, i))) << i;
       },
       1500},
      {"the same weight set twice leaves the total",
       [](SynchronizedBlender&, CSceneNodeAnimatorSynchronizedBlender& b) {
         b.setAnimatorCount(2);
         b.setChildAnimation(1, 1, 0);
         b.setWeight(0, 0.5f);
         b.setWeight(1, 0.5f);
         // The weight has to replace the old one: counting its 0.5 * 2000 once more would give
         // 2500 instead of 1500. Child 0 was given no animation here and still adds 500, so a new
         // child starts on the 1000 ms clip.
         b.setWeight(1, 0.5f);
       },
       1500},
      {"growing the total from 2 s to 4 s at 50 % puts the time at 2 s",
       [](SynchronizedBlender& f, CSceneNodeAnimatorSynchronizedBlender& b) {
         b.setAnimatorCount(1);
         b.setChildAnimation(0, 1, 0);
         b.setWeight(0, 1.0f);
         b.applyAnimationValues(1000, f.Target);
         EXPECT_FLOAT_EQ(f.MasterTime(b), 1000.0f);
         // The phase is kept and not the time: 1000 of 2000 is one half, and one half of the new
         // 4000 is 2000.
         b.setChildAnimation(0, 2, 0);
         EXPECT_FLOAT_EQ(f.MasterTime(b), 2000.0f);
         EXPECT_FLOAT_EQ(b.getTimelineController()->getEnd(), 4000.0f);
       },
       4000},
      {"a weight of 1e-7 is inactive yet counts in the total",
       [](SynchronizedBlender&, CSceneNodeAnimatorSynchronizedBlender& b) {
         b.setAnimatorCount(2);
         b.setChildAnimation(1, 2, 0);
         b.setWeight(0, 1.0f);
         // The tiny weight adds 0.0004 ms. Floats just below 1000 lie about 0.00006 apart, so this
         // is more than the four steps EXPECT_FLOAT_EQ forgives, and a total that ignored the
         // weight would fail.
         b.setWeight(1, 1e-7f);
         EXPECT_EQ(b.getActiveCount(), 1);
       },
       1000.0f + 1e-7f * 4000.0f},
      {"shrinking the child count zeroes the dropped weights first",
       [](SynchronizedBlender&, CSceneNodeAnimatorSynchronizedBlender& b) {
         b.setAnimatorCount(3);
         for (s32 i = 0; i < 3; ++i) {
           b.setChildAnimation(i, i, 0);
           b.setWeight(i, 1.0f);
         }
         // Three weights of 1 add 1000 + 2000 + 4000. Dropping children 1 and 2 must take their
         // 6000 out again, or the total would keep the length of clips that no longer play.
         EXPECT_FLOAT_EQ(b.getTotalDuration(), 7000.0f);
         b.setAnimatorCount(1);
         EXPECT_EQ(b.getAnimatorCount(), 1);
       },
       1000},
      {"new slots hold animator sets over the blender's animations at weight 0",
       [](SynchronizedBlender& f, CSceneNodeAnimatorSynchronizedBlender& b) {
         b.setAnimatorCount(1);
         b.setWeight(0, 1.0f);
         // Growing from one to three keeps child 0 with its weight, so the total stays at 1000
         // although two children were added.
         b.setAnimatorCount(3);
         for (s32 i = 0; i < 3; ++i) {
           auto* child = dynamic_cast<CSceneNodeAnimatorSet*>(b.getAnimator(i));
           ASSERT_NE(child, nullptr) << i;
           EXPECT_EQ(child->getAnimationSet(), f.Set) << i;
         }
         EXPECT_FLOAT_EQ(b.getWeight(1), 0.0f);
         EXPECT_FLOAT_EQ(b.getWeight(2), 0.0f);
       },
       1000},
      {"all weights 0 after many changes leave a total of exactly 0",
       [](SynchronizedBlender&, CSceneNodeAnimatorSynchronizedBlender& b) {
         b.setAnimatorCount(3);
         for (s32 i = 0; i < 3; ++i) b.setChildAnimation(i, i, 0);
         // A thousand rounds of weights that floats cannot hold exactly. A total that is only
         // adjusted by differences would gather rounding errors, and the expected 0 leaves
         // practically no room for a remainder.
         for (int step = 0; step < 1000; ++step)
           for (s32 i = 0; i < 3; ++i) b.setWeight(i, 0.1f * static_cast<f32>((step + i) % 7) + 0.013f);
         for (s32 i = 0; i < 3; ++i) b.setWeight(i, 0.0f);
         EXPECT_GE(b.getTimelineController()->getEnd(), 0.0f);
       },
       0},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Assigning the same count reuses the storage, so the addresses bound in SetUp stay good.
    Floats.assign(Floats.size(), -1.0f);
    // Each case gets a new blender without children, while the target is shared between the cases.
    CSceneNodeAnimatorSynchronizedBlenderPtr blender =
        new CSceneNodeAnimatorSynchronizedBlender(Databases[0], Set);
    blender->setBinding(Target);
    blender->onAttach(nullptr, Target);
    c.run(*this, *blender);
    EXPECT_FLOAT_EQ(blender->getTotalDuration(), c.total);
    EXPECT_FLOAT_EQ(blender->getTimelineController()->getEnd(), c.total);
  }
}

TEST_F(SynchronizedBlender, TargetGetsTheNormalisedBlendOfTheActiveChildren) {
  struct SCase {
    const char* name;
    std::vector<f32> weights;
    bool additive;
    std::vector<f32> applied;  // per child, the weight its values get
  };
  const std::vector<SCase> cases = {
      {"normalised", {1, 1, 2}, false, {0.25f, 0.25f, 0.5f}},
      {"an inactive child is left out", {3, 0, 1}, false, {0.75f, 0, 0.25f}},
      {"normalisation off: the raw weights", {1, 1, 2}, true, {1, 1, 2}},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    CSceneNodeAnimatorSynchronizedBlenderPtr b = Blender(3);
    for (s32 i = 0; i < 3; ++i) {
      b->setChildAnimation(i, i, 0);
      b->setWeight(i, c.weights[static_cast<size_t>(i)]);
    }
    // Switches the normalisation off: the weights 1, 1, 2 are then used as they are instead of
    // being divided by 4.
    b->setAdditive(c.additive);
    // An advance of 0.3 of the total puts every child at 0.3 of its own clip, at 300, 600 and 1200
    // ms, whatever the weights are.
    const f32 delta = 0.3f * b->getTotalDuration();
    CAnimationValuesBuffer out(Target);
    out.resize(2);
    // The buffer has two samples and the result is asked for in slot 1, so a blender that wrote to
    // the first slot regardless would be noticed.
    EXPECT_FALSE(b->computeAnimationValues(delta, Target, {&out, 1}));
    const f32 phase = MasterTime(*b) / b->getTotalDuration();
    EXPECT_NEAR(phase, 0.3f, 1e-6f);
    for (int i = 0; i < kFloatTracks; ++i) {
      f32 expected = 0;
      // For the normalised case and track 5, the children stand at 31.5, 61.5 and 91.5, which
      // gives 0.25 * 31.5 + 0.25 * 61.5 + 0.5 * 91.5 = 69.
      for (s32 k = 0; k < 3; ++k)
        expected += c.applied[static_cast<size_t>(k)] * ChildValue(*b, k, i, phase * kLengths[k]);
      f32 blended = 0;
      std::memcpy(&blended, out.value(1, FloatTrack[i]), 4);
      EXPECT_NEAR(blended, expected, 1e-3f) << i;
    }
  }
}

TEST_F(SynchronizedBlender, AllWeightsNullLeaveTargetAndTimeAndAnswerTrue) {
  CSceneNodeAnimatorSynchronizedBlenderPtr b = Blender(2);
  b->setChildAnimation(1, 1, 0);
  b->setWeight(0, 1.0f);
  // Moves the master away from 0 first, so a time that stands still can be told from one that was
  // reset.
  b->applyAnimationValues(100, Target);
  b->setWeight(0, 1e-7f);
  // This is the float epsilon itself, so a weight exactly on the limit has to count as null too.
  b->setWeight(1, 1.1920929e-7f);
  // Read after the weights have changed, because a new total moves the master's time to keep its
  // phase.
  const f32 time = MasterTime(*b);
  Floats.assign(Floats.size(), -1.0f);
  mLog.clear();
  b->applyAnimationValues(100, Target);
  CAnimationValuesBuffer out(Target);
  out.resize(1);
  std::vector<u8> before(out.value(0, FloatTrack[0]), out.value(0, FloatTrack[0]) + 4);
  EXPECT_TRUE(b->computeAnimationValues(100, Target, {&out, 0}));
  // One line from applyAnimationValues and one from computeAnimationValues.
  EXPECT_EQ(mLog->count(kAllNull, ELL_ERROR), 2);
  EXPECT_FLOAT_EQ(MasterTime(*b), time);
  for (const f32 v : Floats) EXPECT_FLOAT_EQ(v, -1.0f);
  EXPECT_EQ(0, std::memcmp(before.data(), out.value(0, FloatTrack[0]), 4));
}

// The children last 1000 and 2000 ms, so equal weights make a master of 1500 ms. An advance of 300
// is a phase of 0.2, which takes A from 500 to 700 and B from 0 to 400. Across the loop, 1200 +
// 600 = 1800 comes round to 300, again phase 0.2.
TEST_F(SynchronizedBlender, MotionTracksGetEachChildsMotionOverTheFrame) {
  struct SCase {
    const char* name;
    bool looping;
    f32 speed;
    f32 startTime;  // of the 1500 ms master
    f32 delta;
    std::vector<f32> a, b;  // the times children A (500-1500) and B (0-2000) are sampled at
    f32 motion;             // the blended motion of the motion tracks
  };
  const std::vector<SCase> cases = {
      // Phase 0 to 0.2: (reached, left) for each child, then the values at
      // the phase reached.
      {"no wrap", false, 1, 0, 300, {700, 500, 700}, {400, 0, 400}, 0.5f * 200 + 0.5f * 400},
      // Phase 0.8 past the end to 0.2: boundary and left first, then
      // reached and the loop entry; the third sample is the clip end, the
      // second the clip start.
      {"forward across the end",
       true,
       1,
       1200,
       600,
       {1500, 1300, 700, 500, 700},
       {2000, 1600, 400, 0, 400},
       0.5f * ((1500 - 1300) + (700 - 500)) + 0.5f * ((2000 - 1600) + (400 - 0))},
      // Backwards from phase 0.2 past the start to 0.8: the start is the
      // boundary, the end the loop entry.
      {"backward across the start",
       true,
       -1,
       300,
       600,
       {500, 700, 1300, 1500, 1300},
       {0, 400, 1600, 2000, 1600},
       0.5f * ((500 - 700) + (1300 - 1500)) + 0.5f * ((0 - 400) + (1600 - 2000))},
  };
  MotionOnFirstTwo(0x01);
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    Sampled.clear();
    Motion.Calls.clear();
    CSceneNodeAnimatorSynchronizedBlenderPtr b =
        SpyBlender({Spy("A", 500, 1500), Spy("B", 0, 2000)}, {0.5f, 0.5f});
    ASSERT_FLOAT_EQ(b->getTotalDuration(), 1500.0f);
    ITimelineController& master = *b->getTimelineController();
    master.setLooping(c.looping);
    master.setSpeed(c.speed);
    // Sets the phase the frame leaves from. It comes before the advance, so the jump itself is not
    // part of the measured motion.
    master.setTime(c.startTime);
    // This mask is left as created; it is there so that the end of the case can check that the
    // very same object is back on the target.
    CTrackMaskPtr restriction = new CTrackMask(static_cast<u32>(Set->TrackCount));
    ASSERT_TRUE(Target->setMask(restriction));
    Target->State = CAnimationTarget::ES_IDLE;
    b->applyAnimationValues(c.delta, Target);

    EXPECT_EQ(TimesOf("A"), c.a);
    EXPECT_EQ(TimesOf("B"), c.b);
    // Motion samples in the motion list, the values at the new time in the
    // list of the remaining tracks.
    for (size_t i = 0; i < Sampled.size(); ++i) {
      // All motion samples of both children come first, then one value sample for each child, so
      // the last two entries are the value pass. Adding 2 to i avoids an unsigned subtraction.
      const bool last = i + 2 >= Sampled.size();
      EXPECT_EQ(Sampled[i].state, last ? CAnimationTarget::ES_PASS : CAnimationTarget::ES_DELTA) << i;
    }
    // The looping cases are the ones that cross the boundary, so looping stands for four samples
    // here and for two otherwise.
    const u32 stride = c.looping ? 4 : 2;
    ASSERT_EQ(Motion.Calls.size(), 4u);  // two tracks, two children
    for (const CSyncMotionHandler::SCall& call : Motion.Calls)
      EXPECT_EQ(call.count, static_cast<int>(stride));
    // Calls come track by track: 0 and 1 are the two children on float track 0, 2 and 3 the same
    // children on track 1. That is why index 2 already has the other track's flags.
    EXPECT_EQ(Motion.Calls[0].flag, 0x01);
    EXPECT_EQ(Motion.Calls[2].flag, CAnimationMotionState::kAllChanges);
    EXPECT_FLOAT_EQ(Value(0), c.motion);
    EXPECT_FLOAT_EQ(Value(1), c.motion);
    // The other tracks: the children's values at the phase reached.
    EXPECT_FLOAT_EQ(Value(5), 0.5f * c.a.back() + 0.5f * c.b.back());
    // The evaluation switches state and mask while it works and must put both back, or the
    // target's next user would walk the wrong track list.
    EXPECT_EQ(Target->State, CAnimationTarget::ES_IDLE);
    EXPECT_EQ(Target->getMask(), restriction);
  }
}

TEST_F(SynchronizedBlender, EmptyMotionUnderTheRestrictionOnlyAdvancesTheMaster) {
  MotionOnFirstTwo();
  CSceneNodeAnimatorSynchronizedBlenderPtr b = SpyBlender({Spy("A", 0, 1000)}, {1.0f});
  CTrackMaskPtr restriction = new CTrackMask(static_cast<u32>(Set->TrackCount));
  // Both motion tracks are taken out by the restriction, which leaves the motion list empty
  // although a motion state is set.
  restriction->clear(FloatTrack[0]);
  restriction->clear(FloatTrack[1]);
  ASSERT_TRUE(Target->setMask(restriction));
  b->applyAnimationValues(400, Target);
  EXPECT_FLOAT_EQ(MasterTime(*b), 400.0f);
  EXPECT_TRUE(Motion.Calls.empty());
  // The single request is the value sample at 400 ms; with nothing to move, the child is not asked
  // for the times before and after.
  ASSERT_EQ(Sampled.size(), 1u);
  EXPECT_EQ(Sampled[0].state, CAnimationTarget::ES_PASS);
  EXPECT_FLOAT_EQ(Sampled[0].time, 400.0f);
  EXPECT_EQ(Target->getMask(), restriction);
}

TEST_F(SynchronizedBlender, OnlyChildZerosEventsManagerHearsTheSpanOfItsClip) {
  MotionOnFirstTwo();
  boost::intrusive_ptr<CSyncSpyChild> a = Spy("A", 500, 1500);
  boost::intrusive_ptr<CSyncSpyChild> c = Spy("B", 0, 2000);
  boost::intrusive_ptr<CSyncEventsRecorder> heardByA = new CSyncEventsRecorder;
  boost::intrusive_ptr<CSyncEventsRecorder> heardByB = new CSyncEventsRecorder;
  a->setEventsManager(heardByA);
  c->setEventsManager(heardByB);
  // The total is 1500, so each advance of 300 is a fifth of A's 1000 ms clip. The second span
  // starts at 700, where the first one ended, so no event between them is lost or heard twice.
  CSceneNodeAnimatorSynchronizedBlenderPtr b = SpyBlender({a, c}, {0.5f, 0.5f});
  b->applyAnimationValues(300, Target);
  b->applyAnimationValues(300, Target);
  // Phases 0 to 0.2, then 0.2 to 0.4, on A's clip of 500-1500 ms.
  EXPECT_EQ(heardByA->Heard, (std::vector<std::vector<f32>>{{500, 700, 500, 1500}, {700, 900, 500, 1500}}));
  EXPECT_TRUE(heardByB->Heard.empty());
}

TEST_F(SynchronizedBlender, PerTrackOperationAssertsAndChangesNothing) {
  CSceneNodeAnimatorSynchronizedBlenderPtr b = Blender(1);
  b->setWeight(0, 1.0f);
  f32 out = -5.0f;
  // Records the assertion so that the test can count it.
  orvane::test::AssertCapture asserts;
  b->getTrackValue(FloatTrack[0], 100, &out);
  EXPECT_EQ(asserts.count("Not implemented"), 1);
  // The value put in before the call is still there, so the refused operation wrote nothing.
  EXPECT_FLOAT_EQ(out, -5.0f);
  EXPECT_FLOAT_EQ(MasterTime(*b), 0.0f);
}

TEST_F(SynchronizedBlender, BadChildIndicesAreRefusedAndTheChildKeepsItsClip) {
  struct SCase {
    s32 index, animation, clip;
  };
  // The blender has children 0 and 1 and the set has animations 0 to 2 with one clip each, so
  // every row has exactly one index just outside its range, above or below.
  const SCase cases[] = {{2, 0, 0}, {-1, 0, 0}, {0, 3, 0}, {0, -1, 0}, {0, 0, 1}, {0, 2, -1}};
  CSceneNodeAnimatorSynchronizedBlenderPtr b = Blender(2);
  // The middle animation is chosen because the refused requests for child 0 with a valid animation
  // name 0 or 2; if one took effect, the total would turn from 2000 into 1000 or 4000.
  b->setChildAnimation(0, 1, 0);
  b->setWeight(0, 1.0f);
  for (const SCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.index << " " << c.animation << " " << c.clip);
    mLog.clear();
    EXPECT_FALSE(b->setChildAnimation(c.index, c.animation, c.clip));
    int errors = 0;
    for (const auto& line : mLog.lines()) errors += line.level == ELL_ERROR;
    EXPECT_EQ(errors, 1);
    // The child's clip number runs over the whole set, so clip 0 of animation 1 is clip 1 here.
    EXPECT_EQ(dynamic_cast<CSceneNodeAnimatorSet*>(b->getAnimator(0))->getCurrentClip(), 1);
    EXPECT_FLOAT_EQ(b->getTotalDuration(), 2000.0f);
  }
  EXPECT_FALSE(b->setWeight(5, 1.0f));
  EXPECT_FALSE(b->setAnimatorCount(-1));
  // Neither refused call may leave a trace: weight index 5 must not add children and a count of -1
  // must not remove them.
  EXPECT_EQ(b->getAnimatorCount(), 2);
}

// ---------------------------------------------------------------------------
// The caching animator.

TEST_F(SynchronizedBlender, CacheEvaluatesOncePerFrameForEveryConsumer) {
  CSceneNodeAnimatorCachePtr cache = new CSceneNodeAnimatorCache(Set);
  boost::intrusive_ptr<CSyncSpyChild> inner = Spy("inner", 0, 1000);
  cache->setAnimator(inner);
  cache->setBinding(Target);
  cache->onAttach(nullptr, Target);
  ASSERT_NE(cache->getCache(), nullptr);
  // One sample is enough because the cache holds a single result that it copies into whichever
  // slot a consumer names.
  EXPECT_EQ(cache->getCache()->getSampleCount(), 1u);

  CTrackMaskPtr restriction = new CTrackMask(static_cast<u32>(Set->TrackCount));
  restriction->clear(FloatTrack[4]);
  ASSERT_TRUE(Target->setMask(restriction));
  // During the inner evaluation a consumer asks again: it gets the cache's
  // values without a second evaluation.
  CAnimationValuesBuffer reentered(Target);
  reentered.resize(1);
  // The frame has to count as evaluated before the inner animator runs. Otherwise this request
  // would start the inner animator again, which would call back here without end.
  inner->During = [&] { EXPECT_FALSE(cache->computeAnimationValues(0, Target, {&reentered, 0})); };

  // The cache tells frames apart by this count: while it stays the same the stored values are
  // handed out, and a new count brings a new evaluation.
  Target->AnimateCount = 7;
  CAnimationValuesBuffer consumers[3] = {CAnimationValuesBuffer(Target), CAnimationValuesBuffer(Target),
                                         CAnimationValuesBuffer(Target)};
  for (u32 i = 0; i < 3; ++i) {
    consumers[i].resize(3);
    // Evaluating again for the second consumer would give 260 instead of 250, so the values give a
    // repeat away as well as the counter does.
    inner->Offset = 10.0f * static_cast<f32>(i);  // a second evaluation would show
    EXPECT_FALSE(cache->computeAnimationValues(250, Target, {&consumers[i], i}));
  }
  EXPECT_EQ(inner->Evaluations, 1);
  // The restriction is lifted for the inner call and put back after it, so the stored values do
  // not depend on the mask of whoever asked first.
  EXPECT_EQ(inner->MaskSeen, nullptr) << "the inner animator evaluates every track";
  EXPECT_EQ(Target->getMask(), restriction);
  for (u32 i = 0; i < 3; ++i)
    for (const u16 t : Target->getCurrentList())
      EXPECT_EQ(0, std::memcmp(consumers[i].value(i, t), cache->getCache()->value(0, t), Set->ValueSizes[t]))
          << i << " " << t;
  f32 first = 0;
  std::memcpy(&first, consumers[2].value(2, FloatTrack[0]), 4);
  // 250 is the time asked for plus the offset of 0 that held when the first consumer asked.
  EXPECT_FLOAT_EQ(first, 250.0f);
  // A consumer of one sample gets the same bytes; the track the restriction
  // leaves out keeps what it held.
  CAnimationValuesBuffer single(Target);
  single.resize(1);
  const f32 held = -3.0f;
  // A marker in the track that the restriction leaves out; the copy must walk the restricted list
  // and so pass over it.
  std::memcpy(single.value(0, FloatTrack[4]), &held, 4);
  EXPECT_FALSE(cache->computeAnimationValues(250, Target, {&single, 0}));
  EXPECT_EQ(inner->Evaluations, 1);
  for (const u16 t : Target->getCurrentList())
    EXPECT_EQ(0, std::memcmp(single.value(0, t), cache->getCache()->value(0, t), Set->ValueSizes[t])) << t;
  f32 left = 0;
  std::memcpy(&left, single.value(0, FloatTrack[4]), 4);
  EXPECT_FLOAT_EQ(left, held);

  ++Target->AnimateCount;
  // The callback would otherwise ask for values once more during the evaluation of the next frame.
  inner->During = nullptr;
  EXPECT_FALSE(cache->computeAnimationValues(500, Target, {&consumers[0], 0}));
  EXPECT_EQ(inner->Evaluations, 2);
  std::memcpy(&first, consumers[0].value(0, FloatTrack[0]), 4);
  // 520 is the new time 500 plus the offset 20 left over from the last pass of the loop, which
  // proves a new evaluation.
  EXPECT_FLOAT_EQ(first, 520.0f);

  // The inner animator stops the evaluation: the consumer is told.
  ++Target->AnimateCount;
  inner->Stops = true;
  // A stop by the inner animator is passed on to the consumer and not hidden behind the stored
  // values.
  EXPECT_TRUE(cache->computeAnimationValues(750, Target, {&consumers[0], 0}));
}

TEST_F(SynchronizedBlender, CacheAppliesItsValuesThroughTheHandlers) {
  CSceneNodeAnimatorCachePtr cache = new CSceneNodeAnimatorCache(Set);
  boost::intrusive_ptr<CSyncSpyChild> inner = Spy("inner", 0, 1000);
  cache->setAnimator(inner);
  cache->setBinding(Target);
  cache->onAttach(nullptr, Target);
  // Starts from a state other than idle, so the check at the end shows that the earlier state is
  // restored and not simply reset.
  Target->State = CAnimationTarget::ES_DELTA;
  Target->AnimateCount = 1;
  cache->applyAnimationValues(125, Target);
  EXPECT_EQ(inner->Evaluations, 1);
  for (int i = 0; i < kFloatTracks; ++i) EXPECT_FLOAT_EQ(Value(i), 125.0f) << i;
  EXPECT_EQ(Target->State, CAnimationTarget::ES_DELTA);
}

TEST_F(SynchronizedBlender, CacheRefusesAForeignTargetAndResizesOnlyOnChange) {
  CSceneNodeAnimatorCachePtr cache = new CSceneNodeAnimatorCache(Set);
  boost::intrusive_ptr<CSyncSpyChild> inner = Spy("inner", 0, 1000);
  cache->setAnimator(inner);
  CAnimationValuesBuffer out(Target);
  out.resize(1);
  mLog.clear();
  // The cache's storage is made on attachment, so a request before that is refused with true and
  // an error line.
  EXPECT_TRUE(cache->computeAnimationValues(0, Target, {&out, 0})) << "no cache before attachment";
  cache->setBinding(Target);
  cache->onAttach(nullptr, Target);
  // Made over the same set, so it is refused for being another target and not for having other
  // tracks.
  const CAnimationTargetPtr foreign = new CAnimationTarget(Set);
  EXPECT_TRUE(cache->computeAnimationValues(0, foreign, {&out, 0}));
  cache->applyAnimationValues(0, foreign);
  EXPECT_EQ(inner->Evaluations, 0);
  int errors = 0;
  for (const auto& line : mLog.lines()) errors += line.level == ELL_ERROR;
  // One line each for the request before attachment, the foreign request and the foreign apply.
  EXPECT_EQ(errors, 3);

  // Comparing the address shows whether the array was made anew; consumers may resize every frame
  // without paying for it as long as the count stays.
  const u8* storage = cache->getCache()->value(0, 0);
  cache->getCache()->resize(1);
  EXPECT_EQ(cache->getCache()->value(0, 0), storage) << "the same count keeps the array";
  cache->getCache()->resize(0);
  EXPECT_EQ(cache->getCache()->value(0, 0), nullptr) << "a product of 0 leaves no array";
}

// ---------------------------------------------------------------------------
// Timeline controller references.

TEST_F(SynchronizedBlender, ReferencesForwardEveryOperationAndHoldTheController) {
  const ITimelineControllerPtr controller = new CTimelineController;
  controller->setRange(100, 2100, true);
  controller->setSpeed(2);
  controller->setLooping(true);
  // The count before the reference exists, compared again after the block to show that the
  // reference gives back what it took.
  const int32_t held = controller->getReferenceCount();
  {
    CTimelineControllerRef ref(controller.get());
    EXPECT_EQ(controller->getReferenceCount(), held + 1);
    EXPECT_EQ(ref.get(), controller.get());
    // The getters are compared with the controller's own answers, so these lines check the
    // forwarding and not what the right value would be.
    EXPECT_EQ(ref.getStart(), controller->getStart());
    EXPECT_EQ(ref.getEndTime(), controller->getEnd());
    EXPECT_EQ(ref.getDuration(), controller->getDuration());
    EXPECT_EQ(ref.getSpeed(), controller->getSpeed());
    EXPECT_EQ(ref.isLooping(), controller->isLooping());
    EXPECT_EQ(ref.getClip(), controller->getClip());
    EXPECT_EQ(ref.getClipCount(), controller->getClipCount());
    EXPECT_EQ(ref.getClipStart(0), controller->getClipStart(0));
    EXPECT_EQ(ref.getClipEnd(0), controller->getClipEnd(0));
    EXPECT_EQ(ref.getClipDuration(0), controller->getClipDuration(0));
    EXPECT_EQ(ref.getClipValue(), controller->getClipValue());
    EXPECT_STREQ(ref.getClipName(0), controller->getClipName(0));
    EXPECT_EQ(ref.getClipIndex("walk"), controller->getClipIndex("walk"));
    EXPECT_EQ(ref.wouldLeaveRange(1500), controller->wouldLeaveRange(1500));
    EXPECT_EQ(ref.wouldLeaveRange(10), controller->wouldLeaveRange(10));
    EXPECT_EQ(ref.setClip(0), 0);
    ref.update(50);
    // From the start at 100, an update of 50 at speed 2 moves the time by 100 to 200.
    EXPECT_FLOAT_EQ(controller->getCurrentTime(), 200.0f);
    EXPECT_EQ(ref.getTime(), controller->getCurrentTime());
    ref.setRange(0, 500, true);
    EXPECT_FLOAT_EQ(controller->getEnd(), 500.0f);
    // The old time of 200 would still fit into 0 to 500, so a time of 0 shows that the last
    // argument was forwarded too and put the time back to the start.
    EXPECT_FLOAT_EQ(ref.getCurrentTime(), 0.0f);
    ref.setTime(20);
    ref.setSpeed(1);
    ref.setLooping(false);
    EXPECT_FLOAT_EQ(controller->getCurrentTime(), 20.0f);
    EXPECT_FLOAT_EQ(controller->getSpeed(), 1.0f);
    EXPECT_FALSE(controller->isLooping());
  }
  EXPECT_EQ(controller->getReferenceCount(), held);
}

TEST_F(SynchronizedBlender, DurationReferenceKeepsThePhaseWithoutTellingTheListener) {
  struct SCase {
    f32 end, time, duration, expected;
  };
  // The new time is time / end * duration: 0.5 / 2 * 4 = 1 and 1500 / 2000 * 1000 = 750. The
  // middle row has an empty range, where that division has no answer and the time must stay 0.
  const SCase cases[] = {{2, 0.5f, 4, 1.0f}, {0, 0, 4, 0}, {2000, 1500, 1000, 750}};
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.end);
    const ITimelineControllerPtr controller = new CTimelineController;
    controller->setRange(0, c.end, false);
    controller->setTime(c.time);
    const boost::intrusive_ptr<CSyncTimeListener> listener = new CSyncTimeListener;
    controller->setListener(listener);
    // A temporary is enough: the change is made in the controller and outlasts the reference.
    CTimelineDurationRef(controller.get()).setDuration(c.duration);
    EXPECT_FLOAT_EQ(controller->getCurrentTime(), c.expected);
    EXPECT_FLOAT_EQ(controller->getEnd(), c.duration);
    // Rescaling keeps the phase, so to the listener no one has set a new time.
    EXPECT_EQ(listener->TimeSets, 0);
  }
}

TEST_F(SynchronizedBlender, NullReferenceAnswersNeutralValuesWithAnErrorLine) {
  CTimelineDurationRef ref(nullptr);
  // Cleared after the construction, so the count below covers the calls alone.
  mLog.clear();
  ref.update(1);
  EXPECT_FALSE(ref.wouldLeaveRange(1));
  EXPECT_FLOAT_EQ(ref.getCurrentTime(), 0.0f);
  ref.setCurrentTime(3);
  EXPECT_EQ(ref.setClip(1), 0);
  EXPECT_FALSE(ref.isLooping());
  EXPECT_STREQ(ref.getClipName(0), "");
  ref.setRange(0, 1, true);
  ref.setDuration(2);
  EXPECT_EQ(ref.get(), nullptr);
  int errors = 0;
  for (const auto& line : mLog.lines()) errors += line.level == ELL_ERROR;
  // Nine forwarding calls with one line each; get() just hands out the null pointer and logs
  // nothing.
  EXPECT_EQ(errors, 9);
}

// ---------------------------------------------------------------------------
// The factory.

TEST_F(SynchronizedBlender, FactoryBuildsTheCacheAndTheSynchronizedBlenderWithTheDatabase) {
  struct SCase {
    s32 kind;
    bool cache;
  };
  // Kind 1 gives the cache; 3, 5 and 6 must all give the same blender class.
  const SCase cases[] = {{1, true}, {3, false}, {5, false}, {6, false}};
  const std::type_info* blenderType = nullptr;
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.kind);
    u8 record[16] = {};
    // The factory finds the kind 8 bytes into the record; the rest stays zero.
    std::memcpy(record + 8, &c.kind, 4);
    mLog.clear();
    // Built from the second database and not the first, so an animator that fell back to another
    // one would be caught by the file comparisons.
    const scene::ISceneNodeAnimatorPtr animator =
        CColladaFactory::getDefault()->createAnimatorOfKind(Databases[1], nullptr, record);
    ASSERT_TRUE(animator);
    EXPECT_TRUE(mLog.lines().empty());
    if (c.cache) {
      auto* cache = dynamic_cast<CSceneNodeAnimatorCache*>(animator.get());
      ASSERT_NE(cache, nullptr);
      EXPECT_EQ(cache->getAnimationSet()->Libraries.at(0).getResFile(), Databases[1].getResFile());
      continue;
    }
    auto* blender = dynamic_cast<CSceneNodeAnimatorSynchronizedBlender*>(animator.get());
    ASSERT_NE(blender, nullptr);
    // The answer is 3 even when the record asked for 5 or 6.
    EXPECT_EQ(blender->getKind(), 3);
    EXPECT_EQ(blender->getDatabase().getResFile(), Databases[1].getResFile());
    // A plain reference keeps the smart pointer's operator out of the typeid operand, which is
    // evaluated for polymorphic types.
    const auto& made = *animator;
    const std::type_info& type = typeid(made);
    if (blenderType) {
      EXPECT_EQ(type, *blenderType);
    }
    // Type information lives as long as the program, so this pointer stays good after the animator
    // of this pass is gone.
    blenderType = &type;
    // Its children play the database's clips.
    blender->setAnimatorCount(1);
    // Children made by the blender take their animations from the database it was built with.
    EXPECT_EQ(blender->getAnimator(0)->getAnimationSet()->Libraries.at(0).getResFile(),
              Databases[1].getResFile());
  }
}

}  // namespace
