// Animator sets: the clip choice with its controller range, the fallback
// looping controller, the factory's controller, events per clip, single track
// values, the animator entry (stamp, profiler scope, name), the evaluation
// passes (interpolation modes on both key paths, the delta step over a loop,
// one timeline advance, events without tracks, track-major values buffers,
// the combining pass) and a document played through its scene: nodes, a
// camera, a bind weight, morph weights and a material colour.
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "animationPlaybackSupport.h"
#include "clipTableImage.h"
#include "materialRendererTestSupport.h"
#include "morphDocumentSupport.h"
#include "orvane/CLanFactory.h"
#include "orvane/collada/CColladaCameraSceneNode.h"
#include "orvane/collada/CColladaMorphingMesh.h"
#include "orvane/collada/CRootSceneNode.h"
#include "orvane/collada/CSceneNodeAnimatorSet.h"
#include "orvane/collada/CTrackApplierTable.h"
#include "orvane/core/profilerCategories.h"
#include "orvane/scene/CEmptySceneNode.h"
#include "orvane/scene/CLightSceneNode.h"
#include "orvane/scene/CNodeBindingsManager.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/video/CMaterialRenderer.h"
#include "orvane/video/CNullDriver.h"
#include "orvane/video/CTextureManager.h"
#include "orvane/video/SLight.h"
#include "orvane/video/textureMatrix.h"
#include "tbx/debugger/profiler.h"

namespace {

using namespace orvane;
using namespace orvane::test;
using namespace orvane::collada;

// Builds a channel of three floats a key. With the defaults the value runs in a straight line from
// (0, 0, 0) at 0 to (10, 20, 30) at 1000, so X is time / 100: at 250 the value is (2.5, 5, 7.5). A
// caller that passes its own times must pass three values for each of them as well.
SKeyedChannel Position(const std::string& node, std::vector<int32_t> times = {0, 1000},
                       std::vector<float> values = {0, 0, 0, 10, 20, 30}) {
  return Keyed(node, 1, 3, std::move(times), std::move(values));
}

// Turns described documents into files, databases and compiled sets. A test states its clips as a
// list of documents, gets one set back from Set, and puts an animator over it.
class AnimatorSet : public ColladaTest {
 protected:
  CColladaDatabase Open(const SPlayedDocument& d) {
    // The counter gives each document its own file name, played0.bdae, then played1.bdae and so
    // on. A set over three documents therefore has three files, and a later one doesn't overwrite
    // an earlier one.
    const std::string path = Write("played" + std::to_string(mFiles++) + ".bdae", PlayedDocument(d));
    CColladaDatabase db(path.c_str(), 0, nullptr);
    // An EXPECT, since gtest's fatal ASSERT macros need a function that returns void. A document
    // that doesn't open is reported with its path, and the test goes on with the database as it
    // is.
    EXPECT_TRUE(db.getResFile()) << path;
    return db;
  }
  // Makes one set from several documents. The order of the list gives the clip numbers: the first
  // document is clip 0. The flag for missing tracks is set first and compile comes last, once the
  // set has its libraries; the tests read the track count and the handlers from the compiled set.
  CAnimationSetPtr Set(const std::vector<SPlayedDocument>& docs, s32 keepMissing = 0) {
    CAnimationSetPtr set = new CAnimationSet;
    set->setKeepMissingTracks(keepMissing);
    for (const SPlayedDocument& d : docs) set->addAnimationLibrary(Open(d));
    set->compile();
    return set;
  }

  int mFiles = 0;
};

TEST(LoopingTimeline, GoesToTheTimeInsideItsRange) {
  struct SCase {
    f32 start, end, time, expected;
  };
  // A time outside the range moves by whole lengths: 2500 in 100 to 1100 loses two lengths of 1000
  // and gives 500, and -100 gains one and gives 900. The end belongs to the next round, so 1000 in
  // 0 to 1000 gives 0. An empty range gives 0 and not its start: 300 to 300 with 123 ends at 0.
  const SCase cases[] = {{0, 1000, 2500, 500},    {100, 1100, 2500, 500}, {300, 300, 123, 0},
                         {100, 1100, 1050, 1050}, {100, 1100, -100, 900}, {0, 1000, 1000, 0}};
  for (const SCase& c : cases) {
    const boost::intrusive_ptr<CLoopingTimelineController> controller = new CLoopingTimelineController;
    controller->setRange(c.start, c.end, false);
    controller->setTime(c.time);
    EXPECT_EQ(controller->getCurrentTime(), c.expected) << c.start << "-" << c.end << " given " << c.time;
  }
}

TEST(LanFactory, TimelineControllerStartsStill) {
  // A controller straight from the factory has the empty range 0 to 0, so whoever takes one has to
  // give it a range before it can play anything. It runs at speed 1 and doesn't loop.
  const ITimelineControllerPtr controller = CLanFactory::getInstance()->createTimelineController();
  ASSERT_TRUE(controller);
  EXPECT_EQ(controller->getCurrentTime(), 0.0f);
  EXPECT_EQ(controller->getStart(), 0.0f);
  EXPECT_EQ(controller->getEnd(), 0.0f);
  EXPECT_EQ(controller->getSpeed(), 1.0f);
  EXPECT_FALSE(controller->isLooping());
}

TEST_F(AnimatorSet, ClipChoiceRangesTheController) {
  std::vector<SKeyedChannel> ten;
  // The three clips animate the same ten nodes, and tracks with the same target are shared between
  // clips. The set therefore has 10 tracks, not 30.
  for (int i = 0; i < 10; ++i) ten.push_back(Position("n" + std::to_string(i)));
  const CAnimationSetPtr set = Set({{{}, ten, {.start = 0, .end = 100}},
                                    {{}, ten, {.start = 0, .end = 200}},
                                    {{}, ten, {.start = 100, .end = 1100}}});
  ASSERT_EQ(set->TrackCount, 10);
  const CSceneNodeAnimatorSetPtr animator = new CSceneNodeAnimatorSet(set);
  EXPECT_EQ(animator->getCurrentClip(), 0);
  EXPECT_EQ(animator->getDuration(), 100.0f);
  ASSERT_TRUE(animator->setCurrentClip(2));
  // The base is the clip's first entry in the set's bindings, which lie clip after clip: clip 2 of
  // a set with 10 tracks starts at 2 * 10 = 20.
  EXPECT_EQ(animator->getBindingBase(), 20);
  EXPECT_EQ(animator->getTimelineController()->getStart(), 100.0f);
  EXPECT_EQ(animator->getTimelineController()->getEnd(), 1100.0f);
  // Choosing a clip also moves the time to the clip's start. Otherwise the controller would stand
  // at 0, outside the new range of 100 to 1100.
  EXPECT_EQ(animator->getTimelineController()->getCurrentTime(), 100.0f);
  EXPECT_EQ(animator->getDuration(), 1000.0f);
  {
    // The recorder lives in its own block, so the two expected asserts are caught here and the
    // recording ends before the rest of the test. Both indices just outside 0 to 2 are tried, and
    // the checks after the block show that a refused choice leaves clip and binding base as they
    // were.
    AssertRecorder asserts;
    EXPECT_FALSE(animator->setCurrentClip(3));
    EXPECT_FALSE(animator->setCurrentClip(-1));
    EXPECT_EQ(asserts.count("outside the 3 clips"), 2);
  }
  EXPECT_EQ(animator->getCurrentClip(), 2);
  EXPECT_EQ(animator->getBindingBase(), 20);
  // A null controller installs a looping one and keeps the clip.
  animator->setTimelineController(nullptr);
  EXPECT_NE(dynamic_cast<CLoopingTimelineController*>(animator->getTimelineController().get()), nullptr);
  EXPECT_EQ(animator->getCurrentClip(), 2);
  // The new controller must be given the range of the clip already chosen, since nobody calls
  // setCurrentClip again after the swap.
  EXPECT_EQ(animator->getTimelineController()->getStart(), 100.0f);
  EXPECT_EQ(animator->getTimelineController()->getEnd(), 1100.0f);
  // The factory builds the same animator over a document.
  CColladaDatabase db = Open({{}, ten, {.start = 0, .end = 300}});
  // The factory returns the interface, so the cast checks which class it built. The plain pointer
  // from the cast is valid as long as built holds the animator.
  const scene::ISceneNodeAnimatorPtr built = CColladaFactory::getDefault()->createAnimator(db);
  auto* fromDocument = dynamic_cast<CSceneNodeAnimatorSet*>(built.get());
  ASSERT_NE(fromDocument, nullptr);
  EXPECT_EQ(fromDocument->getAnimationSet()->TrackCount, 10);
  EXPECT_EQ(fromDocument->getDuration(), 300.0f);
}

TEST_F(AnimatorSet, StreamedClipHandsItsSegmentsToTheController) {
  // Segment "first" covers 0-600, "second" 500-1000: a search for a time
  // in 500-600 finds "second", so a block of "first" there shows that no
  // search was made.
  const CAnimationSetPtr set =
      Set({{{}, {Position("n")}, {.start = 0, .end = 1000, .segments = {{"first", 0, 600}, {"second", 500, 1000}}}},
           {{}, {Position("n")}, {.start = 0, .end = 300}}});
  const CSceneNodeAnimatorSetPtr animator = new CSceneNodeAnimatorSet(set);
  const ITimelineControllerPtr& controller = animator->getTimelineController();
  ASSERT_EQ(controller->getClipCount(), 2);
  EXPECT_STREQ(controller->getClipName(1), "second");
  // Names of segments are found whatever their case: "SECOND" finds "second".
  EXPECT_EQ(controller->getClipIndex("SECOND"), 1);
  EXPECT_EQ(controller->getStart(), 0.0f);
  // For a clip in segments the controller's range is that of the current segment, here "first"
  // with 0 to 600, and not the whole clip's 0 to 1000. The duration follows the controller's range
  // and is 600 too.
  EXPECT_EQ(controller->getEnd(), 600.0f);
  EXPECT_EQ(controller->getClipStart(1), 500.0f);
  EXPECT_EQ(controller->getClipEnd(1), 1000.0f);
  EXPECT_EQ(animator->getDuration(), 600.0f);

  // Reads the segment records straight from the library's own data. The checks below compare
  // addresses, so a block passes if it points at the record in the document and not at a copy with
  // equal values.
  const res::array segments = set->Libraries[0].getView().arrayOf(
      set->getClipHeader(0) + SAnimationClipHeader::kSegments, STimelineClip::kSize);
  ASSERT_EQ(segments.count, 2u);
  const u8* first = segments.at(0, STimelineClip::kSize);
  const u8* second = segments.at(1, STimelineClip::kSize);
  // Each case first makes a segment current and then asks for a time. The current segment wins as
  // long as it covers the time, even where both do: 550 stays in "first" and 520 in "second". A
  // search is made once the time leaves it, on either side: 800 and 600.5 lead from "first" to
  // "second", 100 leads back from "second" to "first".
  const struct {
    s32 current;
    f32 time;
    const u8* segment;
    const char* why;
  } cases[] = {{0, 550, first, "inside the current segment: kept"},
               {0, 800, second, "after the current segment: found"},
               {1, 520, second, "inside the current segment: kept"},
               {1, 100, first, "before the current segment: found"},
               {0, 600.5f, second, "just past the current segment's end: found"}};
  for (const auto& c : cases) {
    // setClip answers with the index that is now current, so a refused segment would stop the test
    // here and not appear as a wrong block below.
    ASSERT_EQ(controller->setClip(c.current), c.current);
    ASSERT_NE(animator->getAnimationBlock(c.time), nullptr) << c.why;
    ASSERT_NE(animator->getCurrentBlock(), nullptr);
    EXPECT_EQ(animator->getCurrentBlock()->getClip(), c.segment) << c.why << " at " << c.time;
  }

  // A clip in one piece clears the segments and ranges the controller;
  // going back hands them over again.
  ASSERT_TRUE(animator->setCurrentClip(1));
  // If the old segments stayed, the controller would go on offering "first" and "second" for a
  // clip that has neither, and its range would be a segment's and not 0 to 300.
  EXPECT_EQ(controller->getClipCount(), 0);
  EXPECT_EQ(controller->getStart(), 0.0f);
  EXPECT_EQ(controller->getEnd(), 300.0f);
  EXPECT_EQ(animator->getDuration(), 300.0f);
  ASSERT_TRUE(animator->setCurrentClip(0));
  EXPECT_EQ(controller->getClipCount(), 2);
  EXPECT_EQ(controller->getEnd(), 600.0f);
}

TEST_F(AnimatorSet, ATimelinesOwnNamedClipsOutliveClipsInOnePiece) {
  // Declared before the animator and the controller, the image is destroyed after them, so the
  // table and the view taken from it stay valid for as long as the controller may use them.
  const CClipImage clips({{"idle", 0.0f, 1000.0f, 0.0f}, {"run", 1000.0f, 1500.0f, 0.0f}});
  const CSceneNodeAnimatorSetPtr animator = new CSceneNodeAnimatorSet(Set({{{}, {Position("n")}}}));
  const CTimelineControllerPtr controller = new CTimelineController;
  ASSERT_TRUE(controller->setClipTable(clips.table(), clips.view()));
  animator->setTimelineController(controller);
  ASSERT_TRUE(animator->setCurrentClip(0));
  // The counterpart of the streamed clip: segments that came from a set are cleared by a clip in
  // one piece, but a table the user put on the controller stays. "run" is still found at index 1,
  // and the end of 1000 is the end of "idle", the table's first clip.
  EXPECT_EQ(controller->getClipIndex("run"), 1);
  EXPECT_EQ(controller->getEnd(), 1000.0f);
}

// Collects the names of fired events in the order they arrive. The callback is a plain function,
// so it reaches its object through the user pointer, which must point to an SFired that lives as
// long as events can fire.
struct SFired {
  std::vector<std::string> names;
  static void record(const scene::SEvent* event, void* user) {
    static_cast<SFired*>(user)->names.push_back(event->name);
  }
};

TEST_F(AnimatorSet, EventsFollowTheClip) {
  const CAnimationSetPtr set =
      Set({{{"n"},
            {Position("n")},
            {.start = 0, .end = 1000, .events = {{100, {"hit"}}, {500, {"step", "land"}}}}},
           {{"n"}, {Position("n")}, {.start = 0, .end = 1000}}});
  const CSceneNodeAnimatorSetPtr animator = new CSceneNodeAnimatorSet(set);
  SFired fired;
  animator->setEventsCallback(&SFired::record, &fired);
  ASSERT_TRUE(animator->getEventsManager());
  // Going from 0 to 600 passes both event keys. The key at 500 carries two names, and they arrive
  // in the order in which the document lists them.
  animator->advanceTimeline(600);
  EXPECT_EQ(fired.names, (std::vector<std::string>{"hit", "step", "land"}));
  EXPECT_NE(animator->getEventsManager()->getLastFiredKey(), -1);
  // Selecting a clip with events starts its events over, with the callback.
  animator->setCurrentClip(0);
  ASSERT_TRUE(animator->getEventsManager());
  // A last fired key of -1 means that nothing has fired yet. Clip 0 was already the current one,
  // so choosing the same clip again is enough to start its events over.
  EXPECT_EQ(animator->getEventsManager()->getLastFiredKey(), -1);
  EXPECT_EQ(animator->getEventsManager()->getEventsCallback(), &SFired::record);
  EXPECT_EQ(animator->getEventsManager()->getEventsUserData(), &fired);
  // A clip without events has no manager.
  animator->setCurrentClip(1);
  // Callers have to test the manager before they use it, since it is null for such a clip even
  // though a callback was set on the animator.
  EXPECT_FALSE(animator->getEventsManager());
}

TEST_F(AnimatorSet, TrackValueOfConstantAnimatedAndAbsentTracks) {
  // Clip 1 lacks "n"'s channel but its scene has the node (a constant);
  // it lacks "ghost" altogether (kept, absent).
  const CAnimationSetPtr set =
      Set({{{"n"}, {Position("n"), Position("ghost")}}, {{"n"}, {Position("other")}}}, 1);
  // The two documents name three different targets: "n" is in both, "ghost" comes from the first
  // and "other" from the second.
  ASSERT_EQ(set->TrackCount, 3);
  const CSceneNodeAnimatorSetPtr animator = new CSceneNodeAnimatorSet(set);
  // Finds a track by the name of its target, because the order of a set's tracks isn't the order
  // of the channels in the document. It gives -1 for a name the set doesn't have.
  const auto track = [&](const char* name) {
    for (s32 t = 0; t < set->TrackCount; ++t)
      if (std::string(set->getTrackTarget(t).name) == name) return t;
    return -1;
  };
  // Filled with -1, a number that none of these tracks produces at the times asked, so a value
  // that was not written can be told from one that was written as 0.
  f32 value[3] = {-1, -1, -1};
  animator->getTrackValue(track("n"), 250, value);
  EXPECT_EQ(value[0], 2.5f);  // a quarter of the way from (0, 0, 0) to (10, 20, 30)
  EXPECT_EQ(value[1], 5.0f);
  EXPECT_EQ(value[2], 7.5f);
  animator->setCurrentClip(1);
  const f32 untouched[3] = {-1, -1, -1};
  std::memcpy(value, untouched, sizeof value);
  animator->getTrackValue(track("n"), 250, value);
  EXPECT_EQ(value[0], 0.0f) << "the node's own position in clip 1's document";
  std::memcpy(value, untouched, sizeof value);
  animator->getTrackValue(track("ghost"), 250, value);
  EXPECT_EQ(std::memcmp(value, untouched, sizeof value), 0) << "an absent track writes nothing";
  // 99 lies past the set's three tracks. Such an index is ignored in the same way as an absent
  // track, and the caller's memory stays as it was.
  animator->getTrackValue(99, 250, value);
  EXPECT_EQ(std::memcmp(value, untouched, sizeof value), 0);
}

// ---------------------------------------------------------------------------
// The animator entry.

int gScopeDepth = 0;
// The labels and the depth are kept at namespace scope since the profiler takes plain functions
// and is given no user data here. The vector outlives a test, so a test that reads it has to clear
// it first.
std::vector<std::string> gScopes;
// The label is checked before it becomes a string, because building a std::string from a null
// pointer is undefined.
void onBegin(const tbx::debugger::ProfilerEvent& event, int, void*) {
  ++gScopeDepth;
  gScopes.push_back(event.label ? event.label : "");
}
void onEnd(int, void*) { --gScopeDepth; }

// Records what the entry hands on.
class CSpyAnimator : public IColladaSceneNodeAnimator {
 public:
  const CAnimationSetPtr& getAnimationSet() const override { return Set; }
  void applyAnimation(f32 time, const CAnimationTargetPtr&) override {
    Applied.push_back(time);
    Depths.push_back(gScopeDepth);
  }
  bool computeAnimationValues(f32, const CAnimationTargetPtr&, const SAnimationSlot&) override {
    return false;
  }
  void applyAnimationValues(f32, const CAnimationTargetPtr&) override {}
  void getTrackValue(s32, f32, void*) override {}

  // Each spy has a set of its own with no libraries. It is never null, so a binding can be made
  // from it.
  CAnimationSetPtr Set = new CAnimationSet;
  std::vector<f32> Applied;
  std::vector<int> Depths;
};

TEST(AnimatorEntry, StampsTheBindingAndUpdatesInsideItsScope) {
  const boost::intrusive_ptr<CSpyAnimator> spy = new CSpyAnimator;
  tbx::debugger::ProfilerCategory& category = SceneAnimationCategory();
  // The category and the profiler are shared by the whole process. The previous state is kept here
  // and put back after the calls, so that other tests find the profiler as it was.
  const bool enabled = category.IsEnabled();
  category.SetEnabled(true);
  tbx::debugger::Profiler::GetInstance().SetCallbacks(&onBegin, &onEnd, nullptr);
  gScopes.clear();
  {
    AssertRecorder asserts;
    // Without a binding the call asserts and applies nothing. It still opens its scope, which is
    // why three labels are expected at the end and not two.
    spy->animateNode(nullptr, 5);
    EXPECT_EQ(asserts.count("without a binding"), 1);
    EXPECT_TRUE(spy->Applied.empty());
  }
  const CAnimationTargetPtr binding = new CAnimationTarget(spy->Set);
  spy->setBinding(binding);
  // Taken before the calls, so the test depends on the stamp growing by one for each update and
  // not on the number it starts from.
  const u32 before = binding->AnimateCount;
  spy->animateNode(nullptr, 10);
  spy->animateNode(nullptr, 20);
  // The callbacks are removed as soon as the recorded calls are over. Scopes opened later, by the
  // checks or by another test, must not change the counts.
  tbx::debugger::Profiler::GetInstance().SetCallbacks(nullptr, nullptr, nullptr);
  category.SetEnabled(enabled);
  EXPECT_EQ(binding->AnimateCount, before + 2);
  EXPECT_EQ(spy->Applied, (std::vector<f32>{10, 20}));
  // A depth of 1 for both updates shows that applyAnimation ran while the scope was open and that
  // the scope of the call before had been closed again.
  EXPECT_EQ(spy->Depths, (std::vector<int>{1, 1}));
  EXPECT_EQ(std::count(gScopes.begin(), gScopes.end(), "[Orvane] IColladaSceneNodeAnimator : animateNode"),
            3);
}

TEST(AnimatorEntry, NameIsTheHexadecimalAddress) {
  const boost::intrusive_ptr<CSpyAnimator> spy = new CSpyAnimator;
  const std::string& name = spy->getName();
  // "0x" and at least eight digits, so the name is padded with zeros when the address is small.
  ASSERT_GE(name.size(), 10u);
  EXPECT_EQ(name.substr(0, 2), "0x");
  EXPECT_EQ(name.find_first_not_of("0123456789abcdef", 2), std::string::npos) << name;
  // The name is made inside the base class from its own pointer, so the object's address is
  // converted to the interface before the comparison. The two could differ if the class had
  // several bases.
  EXPECT_EQ(std::stoull(name.substr(2), nullptr, 16),
            reinterpret_cast<uintptr_t>(static_cast<IColladaSceneNodeAnimator*>(spy.get())));
}

// ---------------------------------------------------------------------------
// The passes, through a handler that records its calls.

class CSpyHandler : public CTrackHandler {
 public:
  CSpyHandler() : CTrackHandler(6, 3) {}
  void getNeutralValue(void* out) const override { write(out, -7); }
  void blend(const void*, const f32*, int, void*) const override {}
  void blendAdditive(const void*, const f32*, int, void*) const override {}
  void getKeyValue(const STrack&, int key, void* out) const override {
    log("get key " + std::to_string(key));
    write(out, static_cast<f32>(key));
  }
  void interpolateKeys(const STrack&, int key, int next, f32 fraction, void* out) const override {
    log("get " + std::to_string(key) + " " + std::to_string(next) + " " + num(fraction));
    // The key's index plus the fraction, so the value alone names the place: 0.5 is half way
    // between key 0 and key 1.
    write(out, static_cast<f32>(key) + fraction);
  }
  int applyKeyValue(const STrack&, int key, void*, const STrackTargetBinding*) const override {
    log("apply key " + std::to_string(key));
    return 1;
  }
  int applyInterpolatedKeys(const STrack&, int key, int next, f32 fraction, void*,
                            const STrackTargetBinding*) const override {
    log("apply " + std::to_string(key) + " " + std::to_string(next) + " " + num(fraction));
    return 1;
  }
  void sampleWithHint(const STrack&, f32 time, void* out, int*, bool interpolate) const override {
    log("sample " + num(time) + (interpolate ? "" : " stepped"));
    // The sampled value is the time itself. When subtractMasked or getDelta print their input, the
    // line therefore shows at which times the samples were taken and in which order.
    write(out, time);
  }
  int sampleAndApplyWithHint(const STrack&, f32 time, void*, const STrackTargetBinding*, int*,
                             bool interpolate) const override {
    log("sample and apply " + num(time) + (interpolate ? "" : " stepped"));
    return 1;
  }
  int applyValue(const void* value, void*, const STrackTargetBinding*) const override {
    log("apply value " + num(static_cast<const f32*>(value)[0]));
    return 1;
  }
  // The samples lie one after the other, three floats each, so sample i starts at float 3 * i and
  // its first float is enough to recognise it. The result is 42 whatever the input, which lets an
  // applier check that it was handed the delta and not a plain sample.
  void subtractMasked(const void* values, int count, u8 modes, void* out) const override {
    std::string line = "delta " + std::to_string(count) + " mode " + std::to_string(modes) + ":";
    for (int i = 0; i < count; ++i) line += " " + num(static_cast<const f32*>(values)[3 * i]);
    log(line);
    write(out, 42);
  }
  // The two values of a pair lie next to each other: the first at float 0, the second at float 3.
  // The result is the second minus the first, so samples taken at 100 and 600 give 500.
  void getDelta(void* pair, void* out) const override {
    const f32* v = static_cast<const f32*>(pair);
    log("combine " + num(v[0]) + " " + num(v[3]));
    write(out, v[3] - v[0]);
  }

  static std::string num(f32 v) {
    char text[32];
    // %g drops zeros at the end, so times read "500" and fractions "0.2" in the expected lines.
    // std::to_string would print "500.000000".
    std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
    return text;
  }
  // Mutable because the handler's methods are const and still have to record. It keeps growing
  // until a test clears it, also across a new Build.
  mutable std::vector<std::string> Calls;

 private:
  void log(const std::string& line) const { Calls.push_back(line); }
  static void write(void* out, f32 v) {
    // Writes 12 bytes, so whatever is passed as out needs room for three floats.
    const f32 value[3] = {v, v, v};
    std::memcpy(out, value, sizeof value);
  }
};

// Gives the tests a set, its animator and a binding whose tracks all go through one spy. The set
// holds plain pointers to Spy, a member of the fixture, so a set must not be played after the
// fixture is gone.
class AnimatorPasses : public AnimatorSet {
 protected:
  // One node track "n" with keys at 0 and 1000 (and "m" when asked), all
  // through the spy handler, with targets.
  void Build(bool sharedKeys, bool second = false, const bdae::DocumentWriter::ClipHeader* header = nullptr) {
    bdae::DocumentWriter::ClipHeader h =
        header ? *header : bdae::DocumentWriter::ClipHeader{.start = 0, .end = 1000};
    // Set on a copy of the header, after the header was chosen: the argument sharedKeys always
    // decides here, whatever a header passed in says about shared key times.
    h.sharedKeyTimes = sharedKeys;
    std::vector<SKeyedChannel> channels = {Position("n")};
    if (second) channels.push_back(Position("m"));
    Build(channels, h);
  }
  void Build(const std::vector<SKeyedChannel>& channels, const bdae::DocumentWriter::ClipHeader& h) {
    Set_ = Set({{{"n", "m"}, channels, h}});
    for (s32 t = 0; t < Set_->TrackCount; ++t) {
      // The handler is put in two places: in the bindings, which have an entry for each track of
      // each clip, and in the list with one handler per track. The set has a single clip, so the
      // first TrackCount bindings are all of them. This is done before the animator and the
      // binding are made from the set.
      Set_->Bindings[static_cast<size_t>(t)].Handler = &Spy;
      Set_->TrackHandlers[static_cast<size_t>(t)] = &Spy;
    }
    Animator = new CSceneNodeAnimatorSet(Set_);
    Binding = new CAnimationTarget(Set_);
    // A track without a target is left out of a pass. The spy never looks at the target it gets,
    // so the address of an int is enough. Targets has room for four tracks.
    for (s32 t = 0; t < Set_->TrackCount; ++t) Binding->setTarget(t, &Targets[t]);
  }
  // The animator gives the block it plays back to the streaming manager:
  // it goes while the manager is still there.
  void TearDown() override {
    Binding = nullptr;
    Animator = nullptr;
    Set_ = nullptr;
    AnimatorSet::TearDown();
  }

  CSpyHandler Spy;
  CAnimationSetPtr Set_;
  CSceneNodeAnimatorSetPtr Animator;
  CAnimationTargetPtr Binding;
  int Targets[4] = {};
};

TEST_F(AnimatorPasses, InterpolationModesOnBothKeyPaths) {
  struct SCase {
    bool shared;
    s32 mode;
    f32 time;
    std::string call;
  };
  // With shared key times the pass finds the keys itself and hands over indices. Snapping takes
  // the near key at a fraction of 0.2 or 0.8 but still interpolates at 0.5, and EI_NONE holds the
  // key before the time. With its own key times a track is sampled by the handler, which is told
  // just whether to interpolate, so snapping at 500 looks like linear there.
  const SCase cases[] = {
      {true, IColladaSceneNodeAnimator::EI_SNAP, 200, "apply key 0"},
      {true, IColladaSceneNodeAnimator::EI_SNAP, 800, "apply key 1"},
      {true, IColladaSceneNodeAnimator::EI_SNAP, 500, "apply 0 1 0.5"},
      {true, IColladaSceneNodeAnimator::EI_LINEAR, 200, "apply 0 1 0.2"},
      {true, IColladaSceneNodeAnimator::EI_NONE, 500, "apply key 0"},
      {false, IColladaSceneNodeAnimator::EI_NONE, 500, "sample and apply 500 stepped"},
      {false, IColladaSceneNodeAnimator::EI_SNAP, 500, "sample and apply 500"},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.shared) + " mode " + std::to_string(c.mode) + " at " +
                 std::to_string(c.time));
    // A fresh set and animator for each case, so no mode or current block is carried over from the
    // case before.
    Build(c.shared);
    Animator->setInterpolationMode(c.mode);
    Animator->applyAnimation(c.time, Binding);
    EXPECT_EQ(Spy.Calls, (std::vector<std::string>{c.call}));
    Spy.Calls.clear();
  }
}

// A clip whose tracks share key times finds its keys on the library's
// first channel. When the block's key table does not hold that channel's
// times (the channel failed its load check, so the block never checked it,
// or it names a source past the table), no key is found: the keyed tracks
// keep their values and the pass reads nothing outside the table.
TEST_F(AnimatorPasses, SharedKeyTimesOutsideTheBlockPlayNoKeys) {
  struct SCase {
    const char* name;
    uint16_t firstStride;  // under 12 bytes a key of three floats fails its load check
    std::string warning;
  };
  const SCase cases[] = {
      {"first channel not animated", 4, "share the key times of a channel that is not animated"},
      {"first channel checked", 12, "its keys do not fit its channels"},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    SKeyedChannel first = Position("n");
    // Only the stride changes between the cases: 4 is too small for three floats and the channel
    // is dropped as animated, 12 is enough and the channel stays. The time source outside the
    // table is the same in both.
    first.channel.stride = c.firstStride;
    first.timeSource = 0x01000000u;
    Build({first, Position("m")}, {.start = 0, .end = 1000, .sharedKeyTimes = true});
    // Building the set may log lines of its own. They are cleared so that the count below covers
    // playback alone.
    mLog.clear();
    // Two passes at different times, but one warning is expected: the problem is reported once and
    // not again on each frame.
    for (const f32 time : {500.0f, 600.0f}) Animator->applyAnimation(time, Binding);
    EXPECT_EQ(Spy.Calls, std::vector<std::string>{});
    int warnings = 0;
    for (const CLogRecorder::SLine& line : mLog.lines())
      warnings += line.level == ELL_WARNING && line.text.find(c.warning) != std::string::npos;
    EXPECT_EQ(warnings, 1);
    Spy.Calls.clear();
    // Dropped in the same order as in TearDown, so the next case starts with no animator or set of
    // this one.
    Binding = nullptr;
    Animator = nullptr;
    Set_ = nullptr;
  }
}

int gApplied = 0;
u8 gAppliedMode = 0;
// An applier for the table of the delta step. The check for 42 shows that it receives the result
// of subtractMasked. The count and the mode go to globals, since the table takes a plain function.
int RecordApplier(const CTrackHandler*, void*, const STrackTargetBinding*, u8 mode, const void* value,
                  void*) {
  ++gApplied;
  gAppliedMode = mode;
  EXPECT_EQ(static_cast<const f32*>(value)[0], 42.0f);
  return 1;
}

TEST_F(AnimatorPasses, DeltaStepOverALoopSamplesBothEnds) {
  Build(false, true);
  Animator->setTimelineController(nullptr);  // looping over 0 to 1000
  // Puts the timeline at 900, the time that the pass below leaves. The delta step measures from
  // the controller's current time.
  Animator->advanceTimeline(900);
  // The table belongs to the binding's two tracks, and only track 0 gets an applier and is
  // enabled. That splits the tracks: track 0 is applied as a change, track 1 as an ordinary value.
  const CTrackApplierTablePtr table = new CTrackApplierTable(*Binding);
  table->setApplier(0, &RecordApplier);
  table->setEnabled(0, true);
  table->setMode(0, 7);
  Binding->setApplyTable(table);
  gApplied = 0;
  Spy.Calls.clear();
  Animator->applyAnimationValues(1100, Binding);
  const std::string m = std::string(Set_->getTrackTarget(0).name);
  ASSERT_EQ(m, "m");  // track 0 ("m") takes its change, track 1 ("n") its value
  // 1100 wraps to 100, so the step from 900 passes the end. The handler gets the end, the time
  // left, the time reached and the start: 1000 - 900 and 100 - 0, together 200 of movement. With
  // two samples alone the step would look like a jump back from 900 to 100.
  EXPECT_EQ(Spy.Calls, (std::vector<std::string>{"sample 1000", "sample 900", "sample 100", "sample 0",
                                                 "delta 4 mode 7: 1000 900 100 0", "sample and apply 100"}));
  EXPECT_EQ(gApplied, 1);
  EXPECT_EQ(gAppliedMode, 7);
  EXPECT_EQ(Binding->State, CAnimationTarget::ES_IDLE);
  // During the pass the delta tracks have to be kept out of the plain pass. Afterwards the binding
  // has no mask again, as before the call, and is idle.
  EXPECT_FALSE(Binding->getMask());
  // Without a wrap, two samples: the time reached, then the time left; a
  // mask of the binding is kept.
  const CTrackMaskPtr mask = new CTrackMask(2);
  Binding->setMask(mask);
  Spy.Calls.clear();
  Animator->applyAnimationValues(300, Binding);
  EXPECT_EQ(Spy.Calls, (std::vector<std::string>{"sample 300", "sample 100", "delta 2 mode 7: 300 100",
                                                 "sample and apply 300"}));
  EXPECT_EQ(Binding->getMask(), mask);
  EXPECT_EQ(Binding->State, CAnimationTarget::ES_IDLE);
  // A delta mask of the wrong size skips the delta step and still moves the
  // timeline.
  const CAnimationTargetPtr other = new CAnimationTarget(Set({{{}, {Position("x")}}}));
  // This table was made for a binding with one track, while Binding has two.
  Binding->setApplyTable(new CTrackApplierTable(*other));
  {
    AssertRecorder asserts;
    Spy.Calls.clear();
    Animator->applyAnimationValues(400, Binding);
    EXPECT_EQ(asserts.count("a delta mask of 1 tracks"), 1);
  }
  // With the delta step skipped, track 0 isn't taken out of the plain pass: both tracks are
  // applied with their values at 400.
  EXPECT_EQ(Spy.Calls, (std::vector<std::string>{"sample and apply 400", "sample and apply 400"}));
  EXPECT_EQ(Binding->getMask(), mask);
}

// Counts how often the time is set and passes the call on, so it behaves like the ordinary
// controller otherwise.
class CCountingController : public CTimelineController {
 public:
  void setTime(f32 time) override {
    ++Calls;
    CTimelineController::setTime(time);
  }
  int Calls = 0;
};

TEST_F(AnimatorPasses, OneTimelineAdvanceAndEventsWithoutTracks) {
  Build(false);
  const boost::intrusive_ptr<CCountingController> counting = new CCountingController;
  Animator->setTimelineController(counting);
  // Attaching the controller may already have set its time, so the count starts again at the pass.
  // A second advance within one pass would move the time twice and could fire events twice.
  counting->Calls = 0;
  Animator->applyAnimationValues(250, Binding);
  EXPECT_EQ(counting->Calls, 1);
  EXPECT_EQ(counting->getCurrentTime(), 250.0f);
  // A track the binding's mask leaves out is not applied.
  const CTrackMaskPtr none = new CTrackMask(1);
  // The mask has one track and that track is cleared, so the pass has nothing left to apply and
  // the handler is never called.
  none->clear(0);
  Binding->setMask(none);
  Spy.Calls.clear();
  Animator->applyAnimation(300, Binding);
  EXPECT_TRUE(Spy.Calls.empty());

  struct SCase {
    bool events;
    f32 expected;
  };
  // A clip without tracks still has to move its timeline when it has events: going to 300 passes
  // "tick" at 200. With neither tracks nor events the pass leaves the controller at 0.
  for (const SCase c : {SCase{true, 300.0f}, SCase{false, 0.0f}}) {
    bdae::DocumentWriter::ClipHeader header{.start = 0, .end = 1000};
    if (c.events) header.events = {{200, {"tick"}}};
    const CAnimationSetPtr empty = Set({{{}, {}, header}});
    ASSERT_EQ(empty->TrackCount, 0);
    const CSceneNodeAnimatorSetPtr animator = new CSceneNodeAnimatorSet(empty);
    SFired fired;
    animator->setEventsCallback(&SFired::record, &fired);
    const CAnimationTargetPtr binding = new CAnimationTarget(empty);
    animator->applyAnimationValues(300, binding);
    EXPECT_EQ(animator->getTimelineController()->getCurrentTime(), c.expected);
    EXPECT_EQ(fired.names.size(), c.events ? 1u : 0u);
  }
}

TEST_F(AnimatorPasses, ValuesBuffersAreTrackMajorAndStartNeutral) {
  const CAnimationSetPtr set =
      Set({{{"n"}, {Position("n"), Keyed("n", 5, 4, {0, 1000}, {0, 0, 0, 1, 0, 0, 0, 1})}}});
  // Three floats for the position and four for the rotation. The offsets checked below follow from
  // these sizes.
  ASSERT_EQ(set->ValueSizes, (std::vector<u8>{12, 16}));
  const CAnimationTargetPtr binding = new CAnimationTarget(set);
  CAnimationValuesBuffer buffer(binding);
  buffer.resize(3);
  // The first index is the slot, the second the track. The three slots of track 0 lie together,
  // then those of track 1: slot 1 of track 1 is at 3 * 12 + 1 * 16 = 52 bytes, slot 2 of track 0
  // at 2 * 12 = 24.
  EXPECT_EQ(buffer.value(1, 1) - buffer.value(0, 0), 3 * 12 + 16);
  EXPECT_EQ(buffer.value(2, 0) - buffer.value(0, 0), 2 * 12);
  for (u32 s = 0; s < 3; ++s) {
    const f32* rotation = reinterpret_cast<const f32*>(buffer.value(s, 1));
    EXPECT_EQ(rotation[3], 1.0f) << "the identity rotation";
    EXPECT_EQ(reinterpret_cast<const f32*>(buffer.value(s, 0))[0], 0.0f);
  }
  // A pass writes the bound tracks only: without a target a track keeps its
  // neutral value.
  int node = 0;
  // Computing writes to the buffer and not to the node, so any address that isn't null serves as
  // the target here.
  binding->setTarget(0, &node);
  const CSceneNodeAnimatorSetPtr animator = new CSceneNodeAnimatorSet(set);
  const SAnimationSlot slot{&buffer, 2};
  animator->computeAnimationValues(500, binding, slot);
  // Half of the way to Y = 20, written to slot 2, the slot that was asked for.
  EXPECT_EQ(reinterpret_cast<const f32*>(buffer.value(2, 0))[1], 10.0f);
  EXPECT_EQ(reinterpret_cast<const f32*>(buffer.value(2, 1))[3], 1.0f);
  EXPECT_EQ(binding->State, CAnimationTarget::ES_IDLE);
}

TEST_F(AnimatorPasses, CombiningPassHandsReferenceAndRequestedSamples) {
  // The clip starts at 100 and not at 0, so the reference sample at the clip's start can be told
  // from one at time 0.
  const bdae::DocumentWriter::ClipHeader header{.start = 100, .end = 1100};
  Build(false, false, &header);
  CAnimationValuesBuffer buffer(Binding);
  buffer.resize(1);
  Animator->setCombineMode(1);
  Spy.Calls.clear();
  Animator->computeAnimationValues(600, Binding, SAnimationSlot{&buffer, 0});
  // The reference is sampled first and the requested time second, next to each other, because the
  // handler subtracts the first from the second: 600 - 100 = 500. In the other order the result
  // would be -500.
  EXPECT_EQ(Spy.Calls, (std::vector<std::string>{"sample 100", "sample 600", "combine 100 600"}));
  EXPECT_EQ(reinterpret_cast<const f32*>(buffer.value(0, 0))[0], 500.0f);
  EXPECT_EQ(Animator->getCombineMode(), 1u);
  // A clip flagged 1 computes plainly.
  const bdae::DocumentWriter::ClipHeader flagged{.start = 100, .end = 1100, .flags = 1};
  Build(false, false, &flagged);
  // Build made a new animator, so the mode is set again. The flag of the clip then wins over it:
  // no reference sample and no combining.
  Animator->setCombineMode(1);
  Spy.Calls.clear();
  // Made after the second Build, from the binding that now exists. The buffer above was laid out
  // for the earlier one.
  CAnimationValuesBuffer plain(Binding);
  plain.resize(1);
  Animator->computeAnimationValues(600, Binding, SAnimationSlot{&plain, 0});
  EXPECT_EQ(Spy.Calls, (std::vector<std::string>{"sample 600"}));
}

// ---------------------------------------------------------------------------
// A document played through its scene.

// The scene of a written document and the one animator set it was given.
boost::intrusive_ptr<CRootSceneNode> AnimatorSetScene(const std::string& path, video::IVideoDriver* driver,
                                                      CSceneNodeAnimatorSet** animator) {
  CColladaDatabase db(path.c_str(), 0, nullptr);
  // The pointer handed back is not an owner: the root's list holds the animator. It is null when
  // the root has no animator, has more than one, or has one of another class, so tests check it
  // before use, and it must not be used after the root drops its animators.
  boost::intrusive_ptr<CRootSceneNode> root = db.constructScene(driver, 0x40);
  *animator = root && root->getAnimators().size() == 1
                  ? dynamic_cast<CSceneNodeAnimatorSet*>(root->getAnimators().front().get())
                  : nullptr;
  return root;
}

class AnimatorScene : public ColladaDriverTest {};

TEST_F(AnimatorScene, DocumentPlaysOnItsNodes) {
  const SPlayedDocument d{{"mover", "spinner"},
                          {Position("mover", {0, 400, 1000}, {0, 0, 0, 4, 8, 12, 10, 20, 30}),
                           Keyed("spinner", 5, 4, {0, 1000}, {0, 0, 0, 1, 0, 1, 0, 0})},
                          {.start = 0, .end = 1000}};
  CSceneNodeAnimatorSet* animator = nullptr;
  const auto root = AnimatorSetScene(Write("scene.bdae", PlayedDocument(d)), mDriver.get(), &animator);
  ASSERT_TRUE(root);
  ASSERT_NE(animator, nullptr);
  // Building the scene already attached the animator to the root, so its binding exists before the
  // first update.
  ASSERT_TRUE(animator->getBinding());
  scene::ISceneNode* mover = root->findNode("mover");
  scene::ISceneNode* spinner = root->findNode("spinner");
  ASSERT_NE(mover, nullptr);
  ASSERT_NE(spinner, nullptr);
  animator->animateNode(root.get(), 700);
  // Half way between the keys at 400 and 1000.
  EXPECT_FLOAT_EQ(mover->getPosition().X, 7.0f);
  EXPECT_FLOAT_EQ(mover->getPosition().Y, 14.0f);
  EXPECT_FLOAT_EQ(mover->getPosition().Z, 21.0f);
  // Going back from 700 to 500 is allowed: the second update must find the keys again and not
  // continue from the place of the first.
  animator->animateNode(root.get(), 500);
  // A sixth of the way from (4, 8, 12) to (10, 20, 30); the rotation half
  // way from the identity to half a turn about Y: a quarter turn.
  EXPECT_FLOAT_EQ(mover->getPosition().X, 5.0f);
  EXPECT_FLOAT_EQ(mover->getPosition().Y, 10.0f);
  EXPECT_FLOAT_EQ(mover->getPosition().Z, 15.0f);
  EXPECT_NEAR(spinner->getRotation().Y, 0.70710677f, 1e-5f);
  EXPECT_NEAR(spinner->getRotation().W, 0.70710677f, 1e-5f);
  // One stamp for each animateNode call.
  EXPECT_EQ(animator->getBinding()->AnimateCount, 2u);
}

TEST_F(AnimatorScene, NodesAndACameraPlayThroughTheRootsUpdate) {
  // "mover" moves and "holder" holds an instance of the camera "camera-a",
  // whose field of view goes from 0.5 at 0 ms to 1.5 at 1000 ms.
  SPlayedDocument d{{"mover", "holder"},
                    {Position("mover", {0, 400, 1000}, {0, 0, 0, 4, 8, 12, 10, 20, 30}),
                     Keyed("camera-a", 14, 1, {0, 1000}, {0.5f, 1.5f})},
                    {.start = 0, .end = 1000}};
  // Called while the document is written, to add what the basic description has no field for: here
  // the camera's library and its instance under the second node.
  d.more = [](bdae::DocumentWriter& doc, const bdae::Place& firstNode) {
    bdae::Camera(doc, doc.library(bdae::format::kRootCameras, 1, bdae::format::kCameraSize), "camera-a",
                 {0, 0.5f, 1.5f, 2.0f, 80.0f});
    // Entry 1 is "holder", since the nodes are written in the order in which the description lists
    // them.
    const bdae::Place holder = bdae::DocumentWriter::entry(firstNode, 1, bdae::format::kNodeSize);
    doc.instance(doc.instances(holder, 1), bdae::kCamera, doc.urlRecord(16, "#camera-a"));
  };
  CSceneNodeAnimatorSet* animator = nullptr;
  const auto root = AnimatorSetScene(Write("camera.bdae", PlayedDocument(d)), mDriver.get(), &animator);
  ASSERT_TRUE(root);
  ASSERT_NE(animator, nullptr);
  ASSERT_EQ(animator->getAnimationSet()->TrackCount, 2);
  scene::ISceneNode* mover = root->findNode("mover");
  ASSERT_NE(mover, nullptr);
  ASSERT_EQ(root->getCameras().size(), 1u);
  CColladaCameraSceneNode* camera = root->getCameras().front().get();
  EXPECT_STREQ(camera->getUID(), "camera-a");
  EXPECT_STREQ(camera->getParent()->getName(), "holder");
  // X is time / 100 and Y twice that, as the middle key lies on the same line. The field of view
  // is 0.5 + time / 1000, so 700 gives 7 and 1.2.
  const struct {
    f32 time;
    f32 x, fov;
  } cases[] = {{0, 0, 0.5f}, {250, 2.5f, 0.75f}, {700, 7.0f, 1.2f}, {1000, 10.0f, 1.5f}};
  for (const auto& c : cases) {
    // The test goes through the root here and doesn't touch the animator, so it also covers the
    // root's call of its animators.
    root->onAnimate(c.time);
    EXPECT_NEAR(mover->getPosition().X, c.x, 1e-5f) << c.time;
    EXPECT_NEAR(mover->getPosition().Y, 2 * c.x, 1e-5f) << c.time;
    EXPECT_NEAR(camera->getFOV(), c.fov, 1e-6f) << c.time;
  }
}

TEST_F(AnimatorScene, ABindWeightDrivesAnAnchorOfItsNodeOrWaitsForIt) {
  // "carrier" is bound to one anchor, "anchor"; its bind weight 0 goes from
  // 0 at 0 ms to 1 at 1000 ms, its bind weight 1 names an anchor it lacks.
  SKeyedChannel first = Keyed("carrier", 124, 1, {0, 1000}, {0, 1});
  SKeyedChannel second = Keyed("carrier", 124, 1, {0, 1000}, {1, 0});
  // Both channels have the same node and the same kind. Its own id and sub index set the second
  // one apart, and the sub index says which weight it drives.
  second.channel.id = "carrier-124-1";
  second.channel.subId = 1;
  const SPlayedDocument d{{"carrier", "anchor"}, {first, second}, {.start = 0, .end = 1000}};
  // The bindings are static and shared by all scenes of the process. They are cleared before and
  // after, so that this test neither sees nor leaves any.
  scene::CNodeBindingsManager::clearBindings();
  const scene::CSceneManagerPtr scene = new scene::CSceneManager();
  CSceneNodeAnimatorSet* animator = nullptr;
  const auto root = AnimatorSetScene(Write("bound.bdae", PlayedDocument(d)), mDriver.get(), &animator);
  ASSERT_TRUE(root);
  ASSERT_NE(animator, nullptr);
  scene->getRootSceneNode()->addChild(root.get());
  const scene::ISceneNodePtr carrier = root->findNodeByUID("carrier");
  ASSERT_TRUE(carrier);
  scene::CNodeBindingsManager::addBinding("carrier", "anchor", 0.5f, true);
  // addBinding takes names. The update comes before the count of anchors, which shows that
  // "carrier" now has its one anchor.
  scene::CNodeBindingsManager::update();
  ASSERT_EQ(scene::CNodeBindingsManager::getAnchorCount(carrier), 1u);

  // An animator attached now finds anchor 0 and queues anchor 1.
  const CAnimationSetPtr set = animator->getAnimationSet();
  ASSERT_EQ(set->TrackCount, 2);
  root->removeAnimators();
  const CSceneNodeAnimatorSetPtr bound = new CSceneNodeAnimatorSet(set);
  root->addAnimator(bound);
  // The two tracks differ in their sub index, so the test reads which of them is weight 0 and
  // doesn't rely on their order.
  const s32 anchored = set->getTrackTarget(0).subIndex == 0 ? 0 : 1;
  // The target is the node that carries the anchor, and the index in the parameter picks the
  // anchor. The other track keeps a null target and is queued with its track, node and index,
  // which is enough to bind it later.
  EXPECT_EQ(bound->getBinding()->getTarget(anchored), carrier.get());
  EXPECT_EQ(bound->getBinding()->getTargetParam(anchored).index, 0);
  EXPECT_EQ(bound->getBinding()->getTarget(1 - anchored), nullptr);
  const auto waiting = scene::CNodeBindingsManager::getAnimationBindings();
  ASSERT_EQ(waiting.size(), 1u);
  EXPECT_EQ(waiting[0].Track, 1 - anchored);
  EXPECT_EQ(waiting[0].Target, carrier);
  EXPECT_EQ(waiting[0].Info.index, 1);

  root->onAnimate(250);
  // A quarter of the way from 0 to 1. The track that waits has no target and doesn't disturb the
  // pass.
  EXPECT_FLOAT_EQ(scene::CNodeBindingsManager::getBindWeight(carrier, 0), 0.25f);
  root->removeAnimators();
  scene::CNodeBindingsManager::clearBindings();
}

TEST_F(AnimatorScene, MorphWeightsPlayThroughTheRootsUpdate) {
  // "holder" holds an instance of the controller "morph", which blends the
  // triangle "shape-0" with "shape-1" (weight 0) and "shape-2" (weight 1).
  // Its weight 0 goes from 0 at 0 ms to 1 at 1000 ms, its weight 1 from 1 to
  // 0.5.
  SKeyedChannel first = Keyed("morph", 18, 1, {0, 1000}, {0, 1});
  SKeyedChannel second = Keyed("morph", 18, 1, {0, 1000}, {1, 0.5f});
  // As with the bind weights, the id and the sub index tell the two channels of the same
  // controller apart.
  second.channel.id = "morph-18-1";
  second.channel.subId = 1;
  SPlayedDocument d{{"holder"}, {first, second}, {.start = 0, .end = 1000}};
  d.more = [](bdae::DocumentWriter& doc, const bdae::Place& holder) {
    // Three triangles as nine floats each. The targets differ along a single axis each, 4 in Z and
    // 8 in X, so the blended vertex shows which weight had which effect.
    MorphShapes(doc, {{{0, 0, 0, 1, 0, 0, 0, 1, 0}}, {{0, 0, 4, 0, 0, 4, 0, 0, 4}}, {{8, 0, 0, 8, 0, 0, 8, 0, 0}}});
    MorphController(doc, {"#shape-0", 1, {{1, 0.0f}, {2, 1.0f}}});
    doc.instance(doc.instances(holder, 1), bdae::kController, bdae::GeometryInstance(doc, "#morph", {}));
  };
  CSceneNodeAnimatorSet* animator = nullptr;
  const auto root = AnimatorSetScene(Write("morph.bdae", PlayedDocument(d)), mDriver.get(), &animator);
  ASSERT_TRUE(root);
  ASSERT_NE(animator, nullptr);
  ASSERT_EQ(animator->getAnimationSet()->TrackCount, 2);
  auto* morph = dynamic_cast<CMorphingMesh*>(root->findMorph("morph"));
  ASSERT_NE(morph, nullptr);
  // The base shape counts as target 0. Weight 0 of the document is therefore target 1 of the mesh,
  // and weight 1 is target 2.
  ASSERT_EQ(morph->getTargetCount(), 3);
  const struct {
    f32 time;
    // The first weight is time / 1000, the second 1 - time / 2000: at 600 they are 0.6 and 0.7.
    // The base keeps its weight of 1 throughout.
    f32 first, second;
  } cases[] = {{0, 0, 1}, {250, 0.25f, 0.875f}, {600, 0.6f, 0.7f}, {1000, 1, 0.5f}};
  for (const auto& c : cases) {
    root->onAnimate(c.time);
    EXPECT_NEAR(morph->getWeight(1), c.first, 1e-6f) << c.time;
    EXPECT_NEAR(morph->getWeight(2), c.second, 1e-6f) << c.time;
    EXPECT_EQ(morph->getWeight(0), 1.0f) << c.time;
  }
  // The blend drawn at 1000 ms: base + 1 x shape-1 + 0.5 x shape-2, vertex 1
  // at (1, 0, 0) + (0, 0, 4) + (4, 0, 0).
  ASSERT_EQ(morph->prepareBuffer(1, mDriver.get(), 0), 4u);
  const video::SVertexStream& positions = morph->getMeshBuffer(0)->getVertexStreams()->getPositionStream();
  video::SMappedVertexStream blended(&positions, video::EBA_READ);
  ASSERT_TRUE(blended.get());
  f32 vertex[3];
  // Vertex 1 starts one stride into the stream. The bytes are copied out, so nothing is assumed
  // about their alignment.
  std::memcpy(vertex, blended.get() + positions.Stride, sizeof(vertex));
  EXPECT_EQ(vertex[0], 5.0f);
  EXPECT_EQ(vertex[1], 0.0f);
  EXPECT_EQ(vertex[2], 4.0f);
  // Unmapped before the buffer is released, so no mapping is left on a buffer that has been given
  // back.
  blended.unmap();
  morph->releaseBuffer(mDriver.get(), 0);
}

// A null driver of the OpenGL family builds the renderers of effects.
class CAnimatorSetEffectsDriver : public video::CNullDriver {
 public:
  CAnimatorSetEffectsDriver() : CNullDriver(nullptr) {}
  u32 getDriverType() const override { return 32; }
};

// Gives the tests a driver that can build a material's renderer, so colours and matrices can be
// read back from a real material.
class AnimatorMaterialScene : public ColladaTest {
 protected:
  void SetUp() override {
    ColladaTest::SetUp();
    mDriver = new CAnimatorSetEffectsDriver;
    // The base class's SetUp has to run first, because the file system handed on here belongs to
    // it.
    mDriver->getTextureManager()->setFileSystem(mFileSystem);
    video::test::addFallbackShader(mDriver.get());
  }
  void TearDown() override {
    // The driver goes before the base class's TearDown, the reverse of SetUp, since its texture
    // manager was given that fixture's file system.
    mDriver = nullptr;
    ColladaTest::TearDown();
  }

  // An effect of one pass whose shader has the colour "DiffuseColor", that
  // shader registered under the pass's program key.
  bdae::EffectDescription ColourEffect() {
    bdae::PassDescription pass;
    pass.vertex.source = "DefaultVS.glsl";
    pass.fragment.source = "DefaultFS.glsl";
    pass.fragment.binds = {{"DiffuseColor", 0}};
    video::ICodeShaderManager& shaders = *mDriver->getShaderManager();
    video::ICodeShaderManager::SCodeDescription vertex, fragment;
    vertex.SourceFile = pass.vertex.source;
    fragment.SourceFile = pass.fragment.source;
    // The key is made from the same file names and alpha function as the pass. If they differed,
    // the effect would ask for another program than the one registered here.
    const std::string key = video::ICodeShaderManager::makeProgramKey(vertex, fragment, false, pass.alphaFunc);
    shaders.addShader(video::test::makeShader(
        mDriver.get(), shaders.getNextShaderId(), key.c_str(),
        {{"WorldViewProjectionMatrix", video::ESPT_MODEL_VIEW_PROJECTION_MATRIX, video::ESPVT_FLOAT_MATRIX_4},
         {"DiffuseColor", video::ESPT_CONSTANT, video::ESPVT_FLOAT_VECTOR_4}}));
    bdae::EffectDescription effect;
    effect.techniques = {{"t0", {pass}, 0}};
    bdae::NewParamDescription colour;
    // The name ties three things together: the parameter of the effect, the bind of the pass and
    // the shader's own parameter. The tracks use it too.
    colour.name = "DiffuseColor";
    colour.type = bdae::kFloat4;
    effect.newParams = {colour};
    return effect;
  }

  boost::intrusive_ptr<CAnimatorSetEffectsDriver> mDriver;
};

// A light's diffuse colour and a material's texture transform, built by
// the scene's construction and played through the root's update.
TEST_F(AnimatorMaterialScene, ALightColourAndATextureTransformPlayThroughTheRootsUpdate) {
  // The light's diffuse colour goes from black to red (bytes), the texture
  // moves along u from 0 to 1 and turns from 0 to 90 degrees, all over
  // 0 to 1000 ms; the rotation is the channel's second sampler.
  SKeyedChannel colour = Keyed("lamp-light", 19, 3, {0, 1000}, {});
  colour.channel.valueType = 1;
  colour.channel.stride = 3;
  // The length is given because the text contains zero bytes: without it the string would end at
  // the first one and be empty. Six bytes are two keys of three.
  colour.rawValues = std::string("\0\0\0\xFF\0\0", 6);
  SKeyedChannel transform = Keyed("material-0", 119, 1, {0, 1000}, {0, 1});
  transform.channel.parameter = "TexMatrix";
  // A second sampler in the same channel, with times and values of its own. Sources 4 and 5 are
  // the two arrays added by moreSources, after the times and values of the two channels.
  transform.channel.samplers = {{.code = 121, .timeSource = 4, .valueSource = 5, .timeType = 4}};
  SPlayedDocument d{{"holder"}, {colour, transform}, {.start = 0, .end = 1000}};
  d.moreSources = {BytesOf<int32_t>({0, 1000}), BytesOf<float>({0, 90})};
  // One pass whose shader has a colour and a texture matrix.
  bdae::PassDescription pass;
  pass.vertex.source = "DefaultVS.glsl";
  pass.fragment.source = "DefaultFS.glsl";
  pass.fragment.binds = {{"DiffuseColor", 0}, {"TexMatrix", 1}};
  video::ICodeShaderManager& shaders = *mDriver->getShaderManager();
  video::ICodeShaderManager::SCodeDescription vertex, fragment;
  vertex.SourceFile = pass.vertex.source;
  fragment.SourceFile = pass.fragment.source;
  const std::string key = video::ICodeShaderManager::makeProgramKey(vertex, fragment, false, pass.alphaFunc);
  shaders.addShader(video::test::makeShader(
      mDriver.get(), shaders.getNextShaderId(), key.c_str(),
      {{"WorldViewProjectionMatrix", video::ESPT_MODEL_VIEW_PROJECTION_MATRIX, video::ESPVT_FLOAT_MATRIX_4},
       {"DiffuseColor", video::ESPT_CONSTANT, video::ESPVT_FLOAT_VECTOR_4},
       {"TexMatrix", video::ESPT_TEXTURE_MATRIX, video::ESPVT_FLOAT_MATRIX_4}}));
  bdae::EffectDescription effect;
  effect.techniques = {{"t0", {pass}, 0}};
  bdae::NewParamDescription colourParam, matrixParam;
  colourParam.name = "DiffuseColor";
  colourParam.type = bdae::kFloat4;
  matrixParam.name = "TexMatrix";
  matrixParam.type = bdae::kMatrixTexture;
  effect.newParams = {colourParam, matrixParam};
  // The effect is captured by reference, so it must still exist when the document is written,
  // which happens further down in this same test.
  d.more = [&effect](bdae::DocumentWriter& doc, const bdae::Place& firstNode) {
    bdae::Effect(doc, doc.library(bdae::format::kRootEffects, 1, bdae::format::kEffectSize), "effect",
                 effect);
    bdae::Material(doc, doc.library(bdae::format::kRootMaterials, 1, bdae::format::kMaterialSize),
                   "material-0", 0, {}, 255, "", "#effect");
    bdae::LightDescription light;
    light.kind = 1;
    light.type = video::ELT_POINT;
    bdae::Light(doc, doc.library(bdae::format::kRootLights, 1, bdae::format::kLightSize), "lamp-light",
                light);
    doc.instance(doc.instances(firstNode, 1), bdae::kLight, bdae::LightInstance(doc, "#lamp-light", 0));
  };
  CSceneNodeAnimatorSet* animator = nullptr;
  const auto root = AnimatorSetScene(Write("lamp.bdae", PlayedDocument(d)), mDriver.get(), &animator);
  ASSERT_TRUE(root);
  ASSERT_NE(animator, nullptr);
  ASSERT_EQ(root->getLights().size(), 1u);
  auto* lamp = dynamic_cast<scene::CLightSceneNode*>(root->getLights().front().get());
  ASSERT_NE(lamp, nullptr);
  const video::CMaterialPtr material = root->getMaterialByName("material-0", mDriver.get());
  ASSERT_TRUE(material);
  const u16 id = material->getParameterID("TexMatrix");
  ASSERT_NE(id, video::CMaterialRenderer::INVALID_PARAMETER_ID);
  const CAnimationSetPtr set = animator->getAnimationSet();
  ASSERT_EQ(set->TrackCount, 2);
  // The material now exists, so a new animator over the same set can resolve its tracks against
  // it. The set was taken from the old animator before this line.
  root->removeAnimators();
  const CSceneNodeAnimatorSetPtr played = new CSceneNodeAnimatorSet(set);
  root->addAnimator(played);
  // The texture transform's track (sorted after the colour's) targets the
  // material with the index of the parameter it names.
  ASSERT_TRUE(played->getBinding());
  EXPECT_EQ(played->getBinding()->getTarget(1), material.get());
  EXPECT_EQ(played->getBinding()->getTargetParam(1).parameterId, id);
  {
    // The same set over parameters and materials that do not exist: those
    // tracks get no target.
    const CAnimationSetPtr other = new CAnimationSet;
    // The first track resolves. The others each fail for one reason: a parameter the material
    // lacks, a material the scene lacks, and no parameter name at all.
    const struct {
      const char* name;
      s32 kind;
      const char* parameter;
    } tracks[] = {{"material-0", 121, "TexMatrix"},
                  {"material-0", 122, "NoSuchMatrix"},
                  {"material-9", 123, "TexMatrix"},
                  {"material-0", 120, nullptr}};
    for (const auto& t : tracks) {
      STrackTarget target;
      target.name = t.name;
      target.type = t.kind;
      target.parameter = t.parameter;
      other->TrackTargets.push_back(target);
      other->TrackHandlers.push_back(getTextureTransformTrackHandler());
      // Computed before the size is added, so the offsets come out as 0, 20, 40 and 60. The set is
      // filled by hand and not compiled, so these four lists must stay equally long and match
      // TrackCount. A value is five floats, 20 bytes.
      other->ValueOffsets.push_back(static_cast<u32>(other->ValueSizes.size()) * 20);
      other->ValueSizes.push_back(20);
    }
    other->TrackCount = 4;
    // Given a root, the binding looks up its targets in that scene while it is built. The form
    // without a root, used in other tests, leaves that to setTarget.
    const CAnimationTargetPtr resolved = new CAnimationTarget(root.get(), other);
    EXPECT_EQ(resolved->getTarget(0), material.get());
    EXPECT_EQ(resolved->getTargetParam(0).parameterId, id);
    for (s32 t = 1; t < 4; ++t)
      EXPECT_EQ(resolved->getTarget(t), nullptr) << tracks[t].name << " " << tracks[t].kind;
  }
  // At 200, a fifth of the way, red is 255 * 0.2 = 51, the shift along u is 0.2 and the angle 90 *
  // 0.2 = 18 degrees. The shift along v and the last two numbers have no sampler and keep 0 and 1.
  const struct {
    f32 time;
    f32 red;  // 255 * t cut to a byte, over 255
    f32 transform[5];
  } cases[] = {{0, 0, {0, 0, 0, 1, 1}}, {200, 51.0f / 255, {0.2f, 0, 18, 1, 1}}, {1000, 1, {1, 0, 90, 1, 1}}};
  for (const auto& c : cases) {
    root->onAnimate(c.time);
    const video::SLight& light = *lamp->getLight();
    EXPECT_NEAR(light.DiffuseColor.r, c.red, 1e-6f) << c.time;
    EXPECT_EQ(light.DiffuseColor.g, 0.0f) << c.time;
    EXPECT_EQ(light.DiffuseColor.b, 0.0f) << c.time;
    core::matrix4 m;
    ASSERT_TRUE(material->getParameter(id, 0, m));
    // The expected matrix comes from the same five numbers through the library's own function. The
    // check is therefore that the track's values reach the material, not how a matrix is built
    // from them.
    const core::matrix4 expected = video::buildTextureMatrix(c.transform);
    for (u32 i = 0; i < 16; ++i) EXPECT_NEAR(m[i], expected[i], 1e-6f) << c.time << " element " << i;
  }
}

TEST_F(AnimatorMaterialScene, AMaterialColourPlaysThroughTheRootsUpdate) {
  // The colour of "material-0" goes from (0, 0, 0, 1) at 0 ms to
  // (1, 0.5, 0.25, 1) at 1000 ms.
  SKeyedChannel colour = Keyed("material-0", 118, 4, {0, 1000}, {0, 0, 0, 1, 1, 0.5f, 0.25f, 1});
  // Names the parameter of the material that the track writes. Without it the track would have a
  // material but no value to drive.
  colour.channel.parameter = "DiffuseColor";
  SPlayedDocument d{{"holder"}, {colour}, {.start = 0, .end = 1000}};
  const bdae::EffectDescription effect = ColourEffect();
  d.more = [&effect](bdae::DocumentWriter& doc, const bdae::Place&) {
    bdae::Effect(doc, doc.library(bdae::format::kRootEffects, 1, bdae::format::kEffectSize), "effect", effect);
    bdae::Material(doc, doc.library(bdae::format::kRootMaterials, 1, bdae::format::kMaterialSize), "material-0", 0,
                   {}, 255, "", "#effect");
  };
  CSceneNodeAnimatorSet* animator = nullptr;
  const auto root = AnimatorSetScene(Write("colour.bdae", PlayedDocument(d)), mDriver.get(), &animator);
  ASSERT_TRUE(root);
  ASSERT_NE(animator, nullptr);
  // The scene's material, then an animator attached to the scene that has it.
  const video::CMaterialPtr material = root->getMaterialByName("material-0", mDriver.get());
  ASSERT_TRUE(material);
  const u16 id = material->getParameterID("DiffuseColor");
  ASSERT_NE(id, video::CMaterialRenderer::INVALID_PARAMETER_ID);
  const CAnimationSetPtr set = animator->getAnimationSet();
  root->removeAnimators();
  // Attached after the material was fetched, so its track finds the material and the parameter's
  // index. The list of animators now owns it.
  root->addAnimator(new CSceneNodeAnimatorSet(set));
  const struct {
    f32 time;
    core::vector4df expected;
  } cases[] = {{0, {0, 0, 0, 1}}, {500, {0.5f, 0.25f, 0.125f, 1}}, {800, {0.8f, 0.4f, 0.2f, 1}}};
  for (const auto& c : cases) {
    // The value is read back from the material after each update. Alpha is 1 at both keys and
    // stays 1, while the other components grow in step: 800 gives 0.8, 0.4 and 0.2.
    root->onAnimate(c.time);
    core::vector4df value;
    ASSERT_TRUE(material->getParameter(id, 0, value));
    EXPECT_NEAR(value.X, c.expected.X, 1e-6f) << c.time;
    EXPECT_NEAR(value.Y, c.expected.Y, 1e-6f) << c.time;
    EXPECT_NEAR(value.Z, c.expected.Z, 1e-6f) << c.time;
    EXPECT_NEAR(value.W, c.expected.W, 1e-6f) << c.time;
  }
}

}  // namespace
