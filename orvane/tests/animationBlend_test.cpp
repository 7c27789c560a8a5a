// Blending animators: the animation blender's forwarding of a lone input,
// its working weights and per-track hand-over (custom appliers, additive
// blends); the animator blender running its active children into the
// samples of a values buffer; the track blender's per-track weights and
// masks; the factory's animator kinds 2 and 4.
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "animationPlaybackSupport.h"
#include "assertCapture.h"
#include "logCapture.h"
#include "orvane/collada/CAnimationBlender.h"
#include "orvane/collada/CColladaFactory.h"
#include "orvane/collada/CRootSceneNode.h"
#include "orvane/collada/CSceneNodeAnimatorBlender.h"
#include "orvane/collada/CSceneNodeAnimatorSet.h"
#include "orvane/collada/CSceneNodeAnimatorTrackBlender.h"
#include "orvane/collada/CTrackApplierTable.h"
#include "orvane/core/processBuffer.h"
#include "orvane/scene/ISceneNode.h"

namespace {

using namespace orvane;
using namespace orvane::test;
using namespace orvane::collada;

using Calls = std::vector<std::string>;

// %g prints six significant digits, so a float such as 0.9f reads "0.9" and the expected calls can
// be compared as exact text.
std::string BlendNum(f32 v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
  return text;
}

// Values of three floats; the first one is what the calls record.
class CBlendSpyHandler : public CTrackHandler {
 public:
  explicit CBlendSpyHandler(Calls& calls) : CTrackHandler(6, 3), Log(calls) {}
  // Writes -7, which appears in none of the expected calls, so a neutral value slipping into a
  // blend would show in the log.
  void getNeutralValue(void* out) const override { write(out, -7); }
  // Records the inputs, then writes their weighted sum, so the tests can check the sample as well
  // as the call: 1x0.25 and 3x0.75 give 2.5.
  void blend(const void* values, const f32* weights, int count, void* out) const override {
    Log.push_back("blend" + list(values, weights, count));
    write(out, sum(values, weights, count));
  }
  // The arithmetic is the same as in blend, and the weights are used as they come. The log word is
  // what shows which of the two the blender chose.
  void blendAdditive(const void* values, const f32* weights, int count, void* out) const override {
    Log.push_back("additive" + list(values, weights, count));
    write(out, sum(values, weights, count));
  }
  // The forms that apply directly write neither a sample nor the target; the log line is their
  // whole effect.
  int blendAndApply(const void* values, const f32* weights, int count, void*,
                    const STrackTargetBinding*) const override {
    Log.push_back("blend and apply" + list(values, weights, count));
    return 1;
  }
  int blendAdditiveAndApply(const void* values, const f32* weights, int count, void*,
                            const STrackTargetBinding*) const override {
    Log.push_back("additive and apply" + list(values, weights, count));
    return 1;
  }
  int applyValue(const void* value, void*, const STrackTargetBinding*) const override {
    Log.push_back("apply " + BlendNum(static_cast<const f32*>(value)[0]));
    return 1;
  }
  // Left empty because the spy inputs write their values themselves and no key is read through
  // this handler.
  void getKeyValue(const STrack&, int, void*) const override {}
  void interpolateKeys(const STrack&, int, int, f32, void*) const override {}
  void sampleWithHint(const STrack&, f32, void*, int*, bool) const override {}

  // Public and static so that the spy animator and the tests can fill samples in the same layout.
  // The copy avoids assuming a type or alignment for the untyped buffer.
  static void write(void* out, f32 v) {
    const f32 value[3] = {v, v, v};
    std::memcpy(out, value, sizeof value);
  }

 private:
  // The values of one track lie packed one input after another, three floats each, so input i
  // starts at float 3 * i.
  static f32 first(const void* values, int i) { return static_cast<const f32*>(values)[3 * i]; }
  static f32 sum(const void* values, const f32* weights, int count) {
    f32 s = 0;
    for (int i = 0; i < count; ++i) s += weights[i] * first(values, i);
    return s;
  }
  // Each input becomes its first float, an "x" and its weight, as in " 1x0.25 3x0.75". The leading
  // space separates the list from the call's name.
  static std::string list(const void* values, const f32* weights, int count) {
    std::string line;
    for (int i = 0; i < count; ++i) line += " " + BlendNum(first(values, i)) + "x" + BlendNum(weights[i]);
    return line;
  }
  Calls& Log;
};

// An input that writes `Value + 10 * track` for every track it is given
// (the binding's current list, enabled tracks with a target) and records
// its calls, the process-buffer blocks in use during them and the mask it
// was evaluated under.
class CSpyAnimator : public IColladaSceneNodeAnimator {
 public:
  // Duration is a member of a base class, so it has to be assigned in the body and can't stand in
  // the initialiser list.
  CSpyAnimator(const char* name, f32 value, const CAnimationSetPtr& set, Calls& calls, f32 duration = 0)
      : Label(name), Value(value), Set(set), Log(calls) {
    Duration = duration;
  }
  const CAnimationSetPtr& getAnimationSet() const override { return Set; }
  void applyAnimation(f32 time, const CAnimationTargetPtr& binding) override {
    applyAnimationValues(time, binding);
  }
  // An input of value 1 writes 1 for track 0 and 11 for track 1, so a logged number tells both the
  // input and the track. The line names the sample index too, which shows where the blender placed
  // the input.
  bool computeAnimationValues(f32, const CAnimationTargetPtr& binding, const SAnimationSlot& slot) override {
    BlocksInUse = core::dumpProcessBuffers(nullptr, ELL_DEBUG);
    std::string line = "compute " + Label + " " + std::to_string(slot.index) + ":";
    for (const u16 t : binding->getCurrentList()) {
      // Tracks skipped here are neither written nor logged, so the effect of a mask can be read
      // from the track numbers in the line.
      if (!binding->getTarget(t) || !binding->isTrackEnabled(t)) continue;
      line += " " + std::to_string(t);
      CBlendSpyHandler::write(slot.buffer->value(slot.index, t), Value + 10.0f * t);
    }
    Log.push_back(line);
    // Runs after the values are written and logged, which lets a test change the blender in the
    // middle of its evaluation.
    if (During) During();
    // True tells the blender to stop the evaluation.
    return Stops;
  }
  void applyAnimationValues(f32, const CAnimationTargetPtr& binding) override {
    BlocksInUse = core::dumpProcessBuffers(nullptr, ELL_DEBUG);
    // Kept as a bare pointer because the test compares the address and doesn't look inside the
    // mask.
    MaskSeen = binding->getMask().get();
    Log.push_back("apply " + Label);
  }
  void getTrackValue(s32, f32, void*) override {}

  std::string Label;
  f32 Value;
  CAnimationSetPtr Set;
  Calls& Log;
  bool Stops = false;
  std::function<void()> During;
  // -1 can't be mistaken for a count of blocks, so it shows that the input was not run.
  s32 BlocksInUse = -1;
  // Null is a real answer here, meaning no mask, so the starting value has to be some other
  // address. It is compared and not dereferenced.
  const CTrackMask* MaskSeen = reinterpret_cast<const CTrackMask*>(1);
};

using CSpyAnimatorPtr = boost::intrusive_ptr<CSpyAnimator>;

// A set of `tracks` node tracks ("n0", "n1", ...) whose values go through
// the spy handler, and a binding where every track has an object.
class AnimationBlend : public ColladaTest {
 protected:
  // The keys in the document only serve to create the tracks. Their values play no part, since
  // each track's handler is replaced by the spy once the set is compiled and its track count
  // checked.
  void Build(int tracks) {
    std::vector<SKeyedChannel> channels;
    for (int i = 0; i < tracks; ++i)
      channels.push_back(Keyed("n" + std::to_string(i), 1, 3, {0, 1000}, {0, 0, 0, 1, 1, 1}));
    // The counter gives each call its own file name, so a second Build in one test doesn't write
    // over the first file.
    const std::string path =
        Write("blend" + std::to_string(Files++) + ".bdae", PlayedDocument({{}, channels}));
    Set_ = new CAnimationSet;
    Set_->addAnimationLibrary(CColladaDatabase(path.c_str(), 0, nullptr));
    Set_->compile();
    ASSERT_EQ(Set_->TrackCount, tracks);
    for (s32 t = 0; t < tracks; ++t) Set_->TrackHandlers[static_cast<size_t>(t)] = &Spy;
    Binding = new CAnimationTarget(Set_);
    // Sized in full before any address is taken: growing the vector later could move its elements
    // and leave the binding with dangling targets.
    Objects.assign(static_cast<size_t>(tracks), 0);
    for (s32 t = 0; t < tracks; ++t) Binding->setTarget(t, &Objects[static_cast<size_t>(t)]);
  }
  CSpyAnimatorPtr Input(const char* name, f32 value, f32 duration = 0) {
    return new CSpyAnimator(name, value, Set_, Log, duration);
  }
  // The binding points at Objects and the set at Spy. Both references are dropped here, while
  // those members still exist and before the base class cleans up.
  void TearDown() override {
    Binding = nullptr;
    Set_ = nullptr;
    ColladaTest::TearDown();
  }

  Calls Log;
  // Holds a reference to Log, which is therefore declared first and destroyed after it.
  CBlendSpyHandler Spy{Log};
  CAnimationSetPtr Set_;
  CAnimationTargetPtr Binding;
  std::vector<int> Objects;
  int Files = 0;
};

// ---------------------------------------------------------------------------
// The animation blender.

int HookOfBlendTests(const CTrackHandler*, void*, const STrackTargetBinding*, u8 mode, const void* value,
                     void* extra) {
  // `extra` is the pointer the test stored in the applier table, here the call log.
  static_cast<Calls*>(extra)->push_back("hook " + BlendNum(static_cast<const f32*>(value)[0]) + " mode " +
                                        std::to_string(mode));
  return 7;
}

// Takes the blender through the steps its users follow: count the active weights, try the path for
// a lone input, and if that declines, fill one layer per active input and blend the layers.
TEST_F(AnimationBlend, BlenderForwardsALoneInputAndBlendsTheRest) {
  struct SCase {
    const char* what;
    std::vector<f32> raw;
    u32 additive;
    bool compute;
    bool hookOnTrack1;
    // `compute` chooses between writing into the caller's sample and applying to the targets;
    // `state` goes straight into the binding's State.
    s32 state;
    Calls expected;
    bool stopped;
    // How often the error about null weights is expected in the log.
    int nullLines;
  };
  const f32 nan = std::numeric_limits<f32>::quiet_NaN();
  const f32 inf = std::numeric_limits<f32>::infinity();
  const SCase cases[] = {
      {"no weight, applied", {0, 0}, 0, false, false, CAnimationTarget::ES_IDLE, {}, false, 1},
      {"no weight, computed", {0, 0}, 0, true, false, CAnimationTarget::ES_IDLE, {}, true, 1},
      {"one input at 0.3 plays at full strength",
       {0, 0.3f},
       0,
       false,
       false,
       CAnimationTarget::ES_IDLE,
       {"apply B"},
       false,
       0},
      {"one input computed into the caller's sample",
       {0, 0.3f},
       0,
       true,
       false,
       CAnimationTarget::ES_IDLE,
       {"compute B 5: 0 1"},
       false,
       0},
      {"weights 1 and 3 normalised",
       {1, 3},
       0,
       false,
       false,
       CAnimationTarget::ES_IDLE,
       {"compute A 0: 0 1", "compute B 1: 0 1", "blend and apply 1x0.25 3x0.75",
        "blend and apply 11x0.25 13x0.75"},
       false,
       0},
      {"weights 1 and 3 added",
       {1, 3},
       1,
       false,
       false,
       CAnimationTarget::ES_IDLE,
       {"compute A 0: 0 1", "compute B 1: 0 1", "additive and apply 1x1 3x3", "additive and apply 11x1 13x3"},
       false,
       0},
      {"weights 1 and 3 into the caller's sample",
       {1, 3},
       0,
       true,
       false,
       CAnimationTarget::ES_IDLE,
       {"compute A 0: 0 1", "compute B 1: 0 1", "blend 1x0.25 3x0.75", "blend 11x0.25 13x0.75"},
       false,
       0},
      {"a custom applier takes the blended value",
       {1, 3},
       0,
       false,
       true,
       CAnimationTarget::ES_PASS,
       {"compute A 0: 0 1", "compute B 1: 0 1", "blend and apply 1x0.25 3x0.75", "blend 11x0.25 13x0.75",
        "hook 12.5 mode 0"},
       false,
       0},
      {"list mode 2 without a table walks the first list",
       {1, 1},
       0,
       false,
       false,
       CAnimationTarget::ES_PASS,
       {"compute A 0: 0 1", "compute B 1: 0 1", "blend and apply 1x0.5 3x0.5",
        "blend and apply 11x0.5 13x0.5"},
       false,
       0},
      {"non-finite weights count as zero",
       {nan, 2, inf, -inf},
       0,
       false,
       false,
       CAnimationTarget::ES_IDLE,
       {"apply B"},
       false,
       0},
  };
  // One set and binding serve all cases, so the loop below has to reset the log, the applier table
  // and the state each time.
  Build(2);
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    Log.clear();
    CAnimationBlender blender;
    const char* names[] = {"A", "B", "C", "D"};
    // The inputs A, B, C and D have the values 1, 3, 5 and 7.
    for (size_t i = 0; i < c.raw.size(); ++i)
      blender.inputs.push_back(Input(names[i], 1.0f + 2.0f * static_cast<f32>(i)));
    blender.rawWeights = c.raw;
    blender.additive = c.additive;
    // Counted before either path is taken, because the choice between them and the number of
    // layers depend on it.
    blender.activeCount = blender.countActiveWeights();
    Binding->setApplyTable(nullptr);
    if (c.hookOnTrack1) {
      // Only track 1 gets the custom applier. Track 0 is still blended and applied in one call,
      // while track 1 is blended first and handed to the hook: 0.25 * 11 + 0.75 * 13 = 12.5.
      const CTrackApplierTablePtr table = new CTrackApplierTable(*Binding);
      table->setApplier(1, &HookOfBlendTests);
      table->setEnabled(1, true);
      table->Extra = &Log;
      Binding->setApplyTable(table);
    }
    Binding->State = c.state;
    LogCapture logs;
    CAnimationValuesBuffer out(Binding);
    // Six samples, because the slot below writes to index 5. The odd position shows that a lone
    // input gets the caller's own slot and not sample 0.
    out.resize(6);
    const SAnimationSlot slot{&out, 5};
    bool stopped = false;
    // True means that several inputs are left to blend. False means the call has dealt with the
    // case itself, by running the one active input or by reporting that there is none.
    bool blend = c.compute ? blender.computeSingleInput(0, Binding, slot, stopped)
                           : blender.applySingleInput(0, Binding);
    if (blend) {
      blender.computeActiveWeights();
      CAnimationValuesBuffer layers(Binding);
      layers.resize(static_cast<u32>(blender.activeCount));
      u32 k = 0;
      // k moves on for active inputs only, so the layers are packed in the order of the working
      // weights. Raw weights of 0, 2, 0 and 6 would fill layers 0 and 1.
      for (size_t i = 0; i < blender.inputs.size(); ++i)
        if (CAnimationBlender::isActiveWeight(blender.rawWeights[i]))
          blender.inputs[i]->computeAnimationValues(0, Binding, SAnimationSlot{&layers, k++});
      if (c.compute)
        blender.blendLayersInto(layers, blender.activeWeights.data(), slot, *Binding);
      else
        blender.blendLayersAndApply(layers, blender.activeWeights.data(), *Binding);
    }
    EXPECT_EQ(Log, c.expected);
    EXPECT_EQ(stopped, c.stopped);
    EXPECT_EQ(logs.count("[ORVANE] - Animation Blender - All blending weigths are null", ELL_ERROR),
              c.nullLines);
  }
  // The last case may have left another state on the shared binding.
  Binding->State = CAnimationTarget::ES_IDLE;
}

// Working weights are packed to the front and divided by their sum unless the blend is additive:
// 0, 2, 0 and 6 become 2 / 8 and 6 / 8, followed by zeros. A raw weight of 1e-8 counts as none, so
// the 0.5 beside it becomes 1.
TEST_F(AnimationBlend, WorkingWeightsAndAnUnknownAdditiveFlag) {
  struct SCase {
    std::vector<f32> raw;
    u32 additive;
    std::vector<f32> active;
  };
  const SCase cases[] = {
      {{1, 3}, 0, {0.25f, 0.75f}},
      {{1, 3}, 1, {1, 3}},
      {{0, 2, 0, 6}, 0, {0.25f, 0.75f, 0, 0}},
      {{1e-8f, 0.5f}, 0, {1, 0}},
      // Weights that cancel out: the first takes it all.
      {{1, -1}, 0, {1, 0}},
  };
  for (const SCase& c : cases) {
    CAnimationBlender blender;
    blender.rawWeights = c.raw;
    // Given the full length beforehand, so the comparison also covers the unused tail, which has
    // to stay 0.
    blender.activeWeights.assign(c.raw.size(), 0.0f);
    blender.additive = c.additive;
    blender.activeCount = blender.countActiveWeights();
    blender.computeActiveWeights();
    EXPECT_EQ(blender.activeWeights, c.active) << c.raw.size() << " weights, additive " << c.additive;
  }

  Build(1);
  CAnimationBlender blender;
  // A flag that is neither 0 nor 1 raises one assertion and is then treated as additive: 1 * 1 + 2
  // * 1 = 3.
  blender.additive = 2;
  CAnimationValuesBuffer values(Binding);
  // Samples 0 and 1 are the inputs and sample 2 takes the result. The inputs lie next to each
  // other, as the handler expects.
  values.resize(3);
  Spy.write(values.value(0, 0), 1);
  Spy.write(values.value(1, 0), 2);
  const f32 weights[2] = {1, 1};
  AssertCapture asserts;
  blender.blendTrackValues(0, values.value(0, 0), weights, 2, values.value(2, 0), *Binding);
  EXPECT_EQ(asserts.count("additive flag is 2"), 1);
  EXPECT_EQ(Log, (Calls{"additive 1x1 2x1"}));
  EXPECT_EQ(reinterpret_cast<const f32*>(values.value(2, 0))[0], 3.0f);
}

// ---------------------------------------------------------------------------
// The animator blender.

TEST_F(AnimationBlend, AnimatorBlenderRunsItsActiveChildrenIntoSamples) {
  // A single track keeps the log lines short; what is tested here is which children run, in what
  // order and into which sample.
  Build(1);
  const CSceneNodeAnimatorBlenderPtr blender = new CSceneNodeAnimatorBlender;
  EXPECT_EQ(blender->getKind(), 2);
  // Without children the queries have no child to ask.
  EXPECT_EQ(blender->getDuration(), 0.0f);
  EXPECT_FALSE(blender->getAnimationSet());
  const CSpyAnimatorPtr a = Input("A", 1, 500), b = Input("B", 2, 700), c = Input("C", 3, 900);
  for (const auto& child : {a, b, c}) ASSERT_TRUE(blender->addAnimator(child));
  // The duration is that of the first child, not the longest, which would be 900.
  EXPECT_EQ(blender->getDuration(), 500.0f);
  EXPECT_EQ(blender->getAnimationSet(), Set_);
  blender->setBinding(Binding);
  for (const auto& child : {a, b, c}) EXPECT_EQ(child->getBinding(), Binding);

  // Blocks of the thread's region are counted; the test gives the thread
  // one when it has none, as the engine does at start.
  const bool hadRegion = core::getProcessBufferHeap().getBegin() != nullptr;
  if (!hadRegion) {
    ASSERT_EQ(core::initProcessBufferHeap(64 * 1024), core::CProcessBufferHeap::EPRR_DONE);
  }
  // Restores the thread's state in a destructor, so it also happens when a failing ASSERT leaves
  // the test early.
  struct SRegionBack {
    bool had;
    ~SRegionBack() {
      if (!had) core::initProcessBufferHeap(0);
    }
  } regionBack{hadRegion};
  // The baseline for the block counts that the inputs record while they run.
  const s32 before = core::dumpProcessBuffers(nullptr, ELL_DEBUG);
  // B is given no weight and doesn't run, so C, the third child, fills sample 1.
  blender->setWeight(0, 0.5f);
  blender->setWeight(2, 0.5f);
  blender->applyAnimation(0, Binding);
  EXPECT_EQ(Log, (Calls{"compute A 0: 0", "compute C 1: 0", "blend and apply 1x0.5 3x0.5"}));
  EXPECT_EQ(a->BlocksInUse, before + 1) << "the children write a values buffer";

  // 1e-8 is no weight: the one child left runs directly, no buffer taken.
  Log.clear();
  blender->setWeight(0, 1e-8f);
  blender->applyAnimation(0, Binding);
  EXPECT_EQ(Log, (Calls{"apply C"}));
  // The same count as before the blend shows that the lone child ran without a values buffer.
  EXPECT_EQ(c->BlocksInUse, before);
  EXPECT_EQ(blender->getActiveCount(), 1);

  // Computed into a caller's sample: the mix lands there.
  Log.clear();
  blender->setWeight(0, 1);
  blender->setWeight(2, 3);
  CAnimationValuesBuffer out(Binding);
  out.resize(2);
  // False, because neither child asked to stop. The weights 1 and 3 work as 0.25 and 0.75, so the
  // sample holds 0.25 * 1 + 0.75 * 3 = 2.5.
  EXPECT_FALSE(blender->computeAnimationValues(0, Binding, SAnimationSlot{&out, 1}));
  EXPECT_EQ(Log, (Calls{"compute A 0: 0", "compute C 1: 0", "blend 1x0.25 3x0.75"}));
  EXPECT_EQ(reinterpret_cast<const f32*>(out.value(1, 0))[0], 2.5f);
  // A child that stops the evaluation stops the blend.
  Log.clear();
  a->Stops = true;
  EXPECT_TRUE(blender->computeAnimationValues(0, Binding, SAnimationSlot{&out, 1}));
  // C is not evaluated and nothing is blended once A has stopped.
  EXPECT_EQ(Log, (Calls{"compute A 0: 0"}));
  a->Stops = false;
  // No weight left: reported, and the compute form stops.
  Log.clear();
  blender->setWeight(0, 0);
  blender->setWeight(2, 0);
  LogCapture logs;
  EXPECT_TRUE(blender->computeAnimationValues(0, Binding, SAnimationSlot{&out, 1}));
  blender->applyAnimation(0, Binding);
  EXPECT_TRUE(Log.empty());
  // One report from the compute form and one from the apply form.
  EXPECT_EQ(logs.count("[ORVANE] - Animation Blender - All blending weigths are null", ELL_ERROR), 2);
}

// A blender can be the child of another. The inner one computes its mix into the sample the outer
// one hands it, so its layers and those of the outer blend must not get mixed up.
TEST_F(AnimationBlend, NestedBlenderRunsIntoItsSlot) {
  Build(1);
  const CSceneNodeAnimatorBlenderPtr inner = new CSceneNodeAnimatorBlender;
  const CSceneNodeAnimatorBlenderPtr outer = new CSceneNodeAnimatorBlender;
  inner->addAnimator(Input("A", 1, 400));
  inner->addAnimator(Input("B", 3));
  inner->setWeight(0, 1);
  inner->setWeight(1, 1);
  outer->addAnimator(inner);
  outer->addAnimator(Input("C", 5));
  outer->setWeight(0, 1);
  outer->setWeight(1, 3);
  EXPECT_EQ(outer->getDuration(), 400.0f) << "the first child's, itself its first child's";
  EXPECT_EQ(outer->getAnimationSet(), Set_);
  outer->setBinding(Binding);
  // B belongs to the inner blender, while the binding was set on the outer one.
  EXPECT_EQ(inner->getAnimator(1)->getBinding(), Binding) << "handed down to the grandchildren";
  outer->applyAnimation(0, Binding);
  // The inner mix (1 + 3) / 2 = 2 is the outer blend's sample 0.
  EXPECT_EQ(Log, (Calls{"compute A 0: 0", "compute B 1: 0", "blend 1x0.5 3x0.5", "compute C 1: 0",
                        "blend and apply 2x0.25 5x0.75"}));
}

TEST_F(AnimationBlend, AnimatorBlenderRefusesWhatWouldReadPastItsData) {
  Build(1);
  const CSceneNodeAnimatorBlenderPtr blender = new CSceneNodeAnimatorBlender;
  const CSpyAnimatorPtr a = Input("A", 1), b = Input("B", 2), c = Input("C", 3);
  for (const auto& child : {a, b, c}) blender->addAnimator(child);

  // A child of another animation set would be mixed with this set's layout.
  const CAnimationSetPtr other = new CAnimationSet;
  {
    LogCapture logs;
    EXPECT_FALSE(blender->addAnimator(new CSpyAnimator("X", 9, other, Log)));
    EXPECT_FALSE(blender->addAnimator(nullptr));
    // One line for the child of another set and one for the null child.
    EXPECT_EQ(logs.lines().size(), 2u);
  }
  EXPECT_EQ(blender->getAnimatorCount(), 3);
  // The children have the indices 0 to 2, so 3 is the first one refused.
  EXPECT_FALSE(blender->setWeight(3, 1));

  // A child that wakes another child while the blend runs: the buffer was
  // made for two samples, and two children run.
  blender->setWeight(0, 1);
  blender->setWeight(2, 1);
  // A runs first and gives B a weight while the blend is under way. B then takes sample 1, and C
  // is left out because both samples are used. The weights stay at 0.5 each, as worked out for two
  // inputs at the start.
  a->During = [&] { blender->setWeight(1, 1); };
  blender->setBinding(Binding);
  AssertCapture asserts;
  blender->applyAnimation(0, Binding);
  EXPECT_EQ(Log, (Calls{"compute A 0: 0", "compute B 1: 0", "blend and apply 1x0.5 2x0.5"}));
}

// Kinds 2 and 4 must each give their own class and not the other; the remaining kinds must give
// neither.
TEST_F(AnimationBlend, FactoryBuildsBlendersOfKinds2And4) {
  struct SCase {
    s32 kind;
    bool blender, trackBlender;
  };
  const SCase cases[] = {{2, true, false},  {4, false, true},  {1, false, false},
                         {3, false, false}, {5, false, false}, {6, false, false}};
  Build(1);
  CColladaDatabase none = Set_->Libraries[0];
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.kind);
    // A record of zeros apart from the kind, which the factory reads at byte 8.
    u8 record[16] = {};
    std::memcpy(record + 8, &c.kind, 4);
    LogCapture logs;
    const scene::ISceneNodeAnimatorPtr animator =
        CColladaFactory::getDefault()->createAnimatorOfKind(none, nullptr, record);
    EXPECT_EQ(dynamic_cast<CSceneNodeAnimatorBlender*>(animator.get()) != nullptr, c.blender);
    EXPECT_EQ(dynamic_cast<CSceneNodeAnimatorTrackBlender*>(animator.get()) != nullptr, c.trackBlender);
    // Kinds 1, 3, 5 and 6 build the caching animator and the synchronized
    // blender, whose own tests check them.
    if (!c.blender && !c.trackBlender) continue;
    // Both blenders share this base, so one block checks that they report the kind asked for,
    // start without inputs and are built without a log line.
    if (auto* built = dynamic_cast<CSceneNodeAnimatorBlenderBase*>(animator.get())) {
      EXPECT_EQ(built->getKind(), c.kind);
      EXPECT_EQ(built->getAnimatorCount(), 0);
      EXPECT_TRUE(logs.lines().empty());
    }
  }
}

// ---------------------------------------------------------------------------
// The track blender.

TEST_F(AnimationBlend, TrackBlenderWeighsEveryTrack) {
  struct SCase {
    const char* what;
    std::vector<f32> raw;
    std::vector<f32> trackWeights;  // empty: no table
    bool compute;
    std::vector<s32> mask;  // tracks of the binding's own mask; empty: none
    Calls expected;
    // How often the blender is expected to log that it can't be evaluated.
    int refused;
  };
  const SCase cases[] = {
      {"input 1 at 0: input 0 runs alone", {1, 0}, {1, 1}, false, {}, {"apply A"}, 0},
      {"a track at 0 is input 0's, unblended",
       {1, 1},
       {0, 1},
       false,
       {},
       {"compute A 0: 0 1", "apply 1", "compute B 1: 1", "blend and apply 11x0.5 13x0.5"},
       0},
      {"raw 0 and 0.5 work as 1 and 0.5",
       {0, 0.5f},
       {1, 0.2f},
       false,
       {},
       {"compute A 0: 0 1", "compute B 1: 0 1", "blend and apply 1x0.5 3x0.5",
        "blend and apply 11x0.9 13x0.1"},
       0},
      {"the binding's own mask holds",
       {1, 1},
       {0, 1},
       false,
       {1},
       {"compute A 0: 1", "compute B 1: 1", "blend and apply 11x0.5 13x0.5"},
       0},
      {"computed into the caller's sample",
       {1, 1},
       {0, 1},
       true,
       {},
       {"compute A 0: 0 1", "compute B 1: 1", "blend 11x0.5 13x0.5"},
       0},
      {"additive: input 0 keeps its raw weight",
       {1, 0.5f},
       {1, 0},
       false,
       {},
       {"compute A 0: 0 1", "apply 11", "compute B 1: 0", "additive and apply 1x1 3x0.5"},
       0},
      {"no active input", {0, 0}, {1, 1}, false, {}, {}, 1},
      {"three inputs", {1, 1, 1}, {1, 1}, false, {}, {}, 1},
      {"no input", {}, {1, 1}, true, {}, {}, 1},
      {"no weights table", {1, 1}, {}, false, {}, {}, 1},
      {"a table shorter than the tracks", {1, 1}, {1}, true, {}, {}, 1},
  };
  Build(2);
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    Log.clear();
    const CSceneNodeAnimatorTrackBlenderPtr blender = new CSceneNodeAnimatorTrackBlender;
    const char* names[] = {"A", "B", "C"};
    std::vector<CSpyAnimatorPtr> inputs;
    for (size_t i = 0; i < c.raw.size(); ++i) {
      // A, B and C have the values 1, 3 and 5, plus 10 for track 1, so the expected 11 and 13 are
      // A and B on that track.
      inputs.push_back(Input(names[i], 1.0f + 2.0f * static_cast<f32>(i)));
      blender->addAnimator(inputs.back());
      blender->setWeight(static_cast<s32>(i), c.raw[i]);
    }
    // The flag comes from the case's description: only text that starts with "additive" turns it
    // on, so rewording a case can change what it tests.
    blender->setAdditive(std::string(c.what).starts_with("additive"));
    // An empty list leaves the blender without a table, which is one of the refused cases.
    if (!c.trackWeights.empty()) {
      const CTrackWeightsPtr weights = new CTrackWeights(static_cast<u32>(c.trackWeights.size()));
      weights->Weights = c.trackWeights;
      blender->setTrackWeights(weights);
    }
    CTrackMaskPtr own;
    // Both tracks are cleared first, so the mask lets through just the tracks the case lists.
    // Without a list, `own` stays null and the binding has no mask.
    if (!c.mask.empty()) {
      own = new CTrackMask(2);
      own->clear(0);
      own->clear(1);
      for (const s32 t : c.mask) own->set(t);
    }
    ASSERT_TRUE(Binding->setMask(own));
    blender->setBinding(Binding);
    CAnimationValuesBuffer out(Binding);
    out.resize(1);
    const SAnimationSlot slot{&out, 0};
    LogCapture logs;
    // applyAnimation gives no result to test, so the comma expression counts the apply form as not
    // stopped.
    const bool stopped = c.compute ? blender->computeAnimationValues(0, Binding, slot)
                                   : (blender->applyAnimation(0, Binding), false);
    EXPECT_EQ(Log, c.expected);
    EXPECT_EQ(logs.count("A CSceneNodeAnimatorTrackBlender can't be evaluated. See "
                         "CSceneNodeAnimatorTrackBlender::applyAnimationValues(...)",
                         ELL_ERROR),
              c.refused);
    // A refused evaluation has to report a stop in the compute form, since no values were written
    // into the sample.
    EXPECT_EQ(stopped, c.compute && c.refused);
    // Compares the pointers, so an equal copy of the mask left on the binding would fail as well.
    EXPECT_EQ(Binding->getMask(), own) << "the binding's mask is back";
    if (!inputs.empty() && c.expected == Calls{"apply A"}) {
      // With one input left, the blender runs it under the binding's own mask, without putting
      // another in its place.
      EXPECT_EQ(inputs[0]->MaskSeen, own.get()) << "no mask touched";
    }
    if (c.compute && !c.refused) {
      // Track 0 is input 0's value copied; track 1 the 50/50 mix.
      EXPECT_EQ(reinterpret_cast<const f32*>(out.value(0, 0))[0], 1.0f);
      EXPECT_EQ(reinterpret_cast<const f32*>(out.value(0, 1))[0], 12.0f);
    }
  }
  ASSERT_TRUE(Binding->setMask(nullptr));
}

// B stops after both inputs have been computed, so no blend follows. Leaving early must still undo
// the mask used while the inputs ran.
TEST_F(AnimationBlend, TrackBlenderStoppedByAnInputPutsTheMaskBack) {
  Build(2);
  const CSceneNodeAnimatorTrackBlenderPtr blender = new CSceneNodeAnimatorTrackBlender;
  const CSpyAnimatorPtr a = Input("A", 1), b = Input("B", 3);
  blender->addAnimator(a);
  blender->addAnimator(b);
  blender->setWeight(0, 1);
  blender->setWeight(1, 1);
  // Both tracks have weight 1, so input B is asked for each of them.
  blender->setTrackWeights(new CTrackWeights(2, 1.0f));
  blender->setBinding(Binding);
  b->Stops = true;
  CAnimationValuesBuffer out(Binding);
  out.resize(1);
  EXPECT_TRUE(blender->computeAnimationValues(0, Binding, SAnimationSlot{&out, 0}));
  EXPECT_EQ(Log, (Calls{"compute A 0: 0 1", "compute B 1: 0 1"}));
  EXPECT_FALSE(Binding->getMask());
  EXPECT_EQ(Binding->getCurrentList(), (std::vector<u16>{0, 1})) << "the lists follow the mask put back";
}

}  // namespace

// ---------------------------------------------------------------------------
// Two ranges of one document blended on its scene.

class AnimationBlendScene : public ColladaDriverTest {};

TEST_F(AnimationBlendScene, TwoClipsMixOnANodeThroughTheRootsUpdate) {
  // "mover" goes from (0, 0, 0) to (10, 20, 30) and turns from the identity
  // to half a turn about Y over 0-1000 ms. Clip "early" is 0-400 ms, clip
  // "late" 600-1000 ms, each looping.
  const SPlayedDocument d{{"mover"},
                          {Keyed("mover", 1, 3, {0, 1000}, {0, 0, 0, 10, 20, 30}),
                           Keyed("mover", 5, 4, {0, 1000}, {0, 0, 0, 1, 0, 1, 0, 0})},
                          {.start = 0, .end = 1000}};
  const std::string path = Write("mixed.bdae", PlayedDocument(d));
  CColladaDatabase db(path.c_str(), 0, nullptr);
  const boost::intrusive_ptr<CRootSceneNode> root = db.constructScene(mDriver.get(), 0x40);
  ASSERT_TRUE(root);
  ASSERT_EQ(root->getAnimators().size(), 1u);
  auto* own = dynamic_cast<CSceneNodeAnimatorSet*>(root->getAnimators().front().get());
  ASSERT_NE(own, nullptr);
  // Holding the set by its own pointer keeps it alive when the scene's animator is removed below.
  // `own` is a bare pointer and must not be used after that.
  const CAnimationSetPtr set = own->getAnimationSet();
  ASSERT_EQ(set->TrackCount, 2);
  root->removeAnimators();

  // Both clips use the same set, since the blender refuses a child that belongs to another one.
  const CSceneNodeAnimatorSetPtr early = new CSceneNodeAnimatorSet(set);
  const CSceneNodeAnimatorSetPtr late = new CSceneNodeAnimatorSet(set);
  early->setTimelineController(new CLoopingTimelineController);
  late->setTimelineController(new CLoopingTimelineController);
  early->getTimelineController()->setRange(0, 400, false);
  late->getTimelineController()->setRange(600, 1000, false);
  const CSceneNodeAnimatorBlenderPtr blender = new CSceneNodeAnimatorBlender;
  blender->addAnimator(early);
  blender->addAnimator(late);
  blender->setWeight(0, 0.3f);
  blender->setWeight(1, 0.7f);
  // Adding the blender to the root is what gives it a binding. The checks below confirm that there
  // is one and that the child clip shares it.
  root->addAnimator(blender);
  ASSERT_TRUE(blender->getBinding());
  EXPECT_EQ(late->getBinding(), blender->getBinding());

  // One time is passed in for both clips. It lies past the end of the first range and inside the
  // second, so the test covers a clip that wraps and one that doesn't.
  root->onAnimate(700);
  scene::ISceneNode* mover = root->findNode("mover");
  ASSERT_NE(mover, nullptr);
  // At 700 ms "early" wraps to 300 ms: (3, 6, 9), a turn of 0.3 pi about Y;
  // "late" is at 700 ms: (7, 14, 21), 0.7 pi. Positions: 0.3 * early + 0.7 *
  // late = (5.8, 11.6, 17.4). Rotations: the slerp from early to late at 0.7
  // turns 0.3 pi + 0.7 * 0.4 pi = 0.58 pi, the quaternion (0, sin 0.29 pi,
  // 0, cos 0.29 pi) = (0, 0.7901550, 0, 0.6129071).
  EXPECT_NEAR(mover->getPosition().X, 5.8f, 1e-5f);
  EXPECT_NEAR(mover->getPosition().Y, 11.6f, 1e-5f);
  EXPECT_NEAR(mover->getPosition().Z, 17.4f, 1e-5f);
  EXPECT_NEAR(mover->getRotation().X, 0.0f, 1e-5f);
  EXPECT_NEAR(mover->getRotation().Y, 0.7901550f, 1e-5f);
  EXPECT_NEAR(mover->getRotation().Z, 0.0f, 1e-5f);
  EXPECT_NEAR(mover->getRotation().W, 0.6129071f, 1e-5f);
  root->removeAnimators();
}
