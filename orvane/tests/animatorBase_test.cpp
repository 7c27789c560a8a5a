// The animator base and the attachment of collada animators to a scene's
// root: the target made per attachment, the hooks, the root's animation
// callback, the debugger's scene service, the clip forwarders with and
// without a timeline controller, and what destruction lets go.
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "animationPlaybackSupport.h"
#include "clipTableImage.h"
#include "logCapture.h"
#include "orvane/collada/CColladaControllerSceneNode.h"
#include "orvane/collada/CRootSceneNode.h"
#include "orvane/collada/CSceneNodeAnimatorSet.h"
#include "orvane/collada/IAnimatorSceneService.h"
#include "orvane/scene/CEmptySceneNode.h"
#include "orvane/scene/CLightSceneNode.h"
#include "orvane/video/SLight.h"

namespace {

using namespace orvane;
using namespace orvane::test;
using namespace orvane::collada;

// Keeps the first registration of an animator and counts the others.
class CTestSceneService : public IAnimatorSceneService {
 public:
  // The service is process-wide state, installed for this object's lifetime and reset to null
  // afterwards. Tests declare it before their animators, so that these are destroyed first and
  // their unregistering still arrives here.
  CTestSceneService() { setAnimatorSceneService(this); }
  ~CTestSceneService() override { setAnimatorSceneService(nullptr); }
  void registerAnimator(IColladaSceneNodeAnimator* animator, CRootSceneNode* root) override {
    // Only the animator is compared, not the root: attaching the same animator a second time
    // counts as refused, whichever root it comes with.
    for (const auto& r : Registered)
      if (r.first == animator) {
        ++Refused;
        return;
      }
    Registered.emplace_back(animator, root);
  }
  void unregisterAnimator(IColladaSceneNodeAnimator* animator) override {
    // Each call is recorded, also for an animator that is no longer registered. A detach followed
    // by a destruction therefore shows up as two entries.
    Unregistered.push_back(animator);
    std::erase_if(Registered, [&](const auto& r) { return r.first == animator; });
  }
  std::vector<std::pair<IColladaSceneNodeAnimator*, CRootSceneNode*>> Registered;
  std::vector<IColladaSceneNodeAnimator*> Unregistered;
  int Refused = 0;
};

// Records the hooks in the order they run. Targets gets an entry from both hooks, Roots from
// attaching only, so the two lists don't run in step after a detach. The pointers serve for
// comparison and keep nothing alive.
class CHookedAnimator : public CSceneNodeAnimatorSet {
 public:
  using CSceneNodeAnimatorSet::CSceneNodeAnimatorSet;
  void onAttach(CRootSceneNode* root, const CAnimationTargetPtr& target) override {
    Calls.push_back("attach");
    Roots.push_back(root);
    Targets.push_back(target.get());
  }
  void onDetach(CRootSceneNode*, const CAnimationTargetPtr& target) override {
    Calls.push_back("detach");
    Targets.push_back(target.get());
  }
  std::vector<std::string> Calls;
  std::vector<CRootSceneNode*> Roots;
  std::vector<const CAnimationTarget*> Targets;
};

// A controller whose end is seen.
class CWatchedController : public CTimelineController {
 public:
  // The flag is written from the destructor, so it has to outlive the controller, including any
  // reference the animator holds.
  explicit CWatchedController(bool* died) : Died(died) {}
  ~CWatchedController() override { *Died = true; }
  bool* Died;
};

// A collada animator without a controller of its own.
class CBareAnimator : public IColladaSceneNodeAnimator {
 public:
  // The set is a public member that starts out null; tests that attach this animator assign it
  // first. The other overrides do nothing, so whatever a test observes comes from the base class.
  const CAnimationSetPtr& getAnimationSet() const override { return Set; }
  void applyAnimation(f32, const CAnimationTargetPtr&) override {}
  bool computeAnimationValues(f32, const CAnimationTargetPtr&, const SAnimationSlot&) override {
    return false;
  }
  void applyAnimationValues(f32, const CAnimationTargetPtr&) override {}
  void getTrackValue(s32, f32, void*) override {}
  CAnimationSetPtr Set;
};

class AnimatorBase : public ColladaDriverTest {
 protected:
  // Builds a scene with one node, "mover", moved from (0, 0, 0) to (10, 20, 30) over 1000 ms. The
  // animation set is taken from the animator that came with the scene, then the animators are
  // removed, so a test starts with a bare root and a usable set. If construction fails, Set stays
  // null.
  boost::intrusive_ptr<CRootSceneNode> Scene() {
    const SPlayedDocument d{{"mover"}, {Keyed("mover", 1, 3, {0, 1000}, {0, 0, 0, 10, 20, 30})}};
    CColladaDatabase db(Write("based.bdae", PlayedDocument(d)).c_str(), 0, nullptr);
    boost::intrusive_ptr<CRootSceneNode> root = db.constructScene(mDriver.get(), 0x40);
    if (root && !root->getAnimators().empty()) {
      Set = dynamic_cast<IColladaSceneNodeAnimator*>(root->getAnimators().front().get())->getAnimationSet();
      root->removeAnimators();
    }
    return root;
  }
  void TearDown() override {
    // The fixture's members live until its destructor, which runs after TearDown. Clearing the set
    // here lets it go before the base class tears down its part.
    Set = nullptr;
    ColladaDriverTest::TearDown();
  }
  CAnimationSetPtr Set;
};

TEST_F(AnimatorBase, AttachingBindsHooksInstallsTheCallbackAndRegisters) {
  const auto root = Scene();
  ASSERT_TRUE(root);
  ASSERT_TRUE(Set);
  CTestSceneService service;
  const boost::intrusive_ptr<CHookedAnimator> animator = new CHookedAnimator(Set);
  animator->attachToRoot(root.get());
  // Holding a reference keeps the first target alive, so its address can't be used again for the
  // second one and the inequality further down is reliable.
  const CAnimationTargetPtr first = animator->getBinding();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->getTarget(0), root->findNode("mover"));
  EXPECT_EQ(animator->Calls, (std::vector<std::string>{"attach"}));
  EXPECT_EQ(animator->Roots, (std::vector<CRootSceneNode*>{root.get()}));
  EXPECT_EQ(animator->Targets, (std::vector<const CAnimationTarget*>{first.get()}));
  const auto* callback = dynamic_cast<CRootAnimationCallback*>(root->getAnimationCallback().get());
  ASSERT_NE(callback, nullptr);
  EXPECT_EQ(callback->getRoot(), root.get());
  EXPECT_EQ(callback->getAnimator(), animator.get());
  ASSERT_EQ(service.Registered.size(), 1u);
  EXPECT_EQ(service.Registered[0].second, root.get());

  // Again: a new target and a new callback; the service keeps the first
  // registration and reports the second.
  const void* firstCallback = callback;
  // Attaching again needs no detach in between, and none is made up for: the calls read attach,
  // attach, detach at the end, with a single detach for two attachments.
  animator->attachToRoot(root.get());
  EXPECT_NE(animator->getBinding(), first);
  EXPECT_NE(root->getAnimationCallback().get(), firstCallback);
  EXPECT_EQ(service.Registered.size(), 1u);
  EXPECT_EQ(service.Refused, 1);

  animator->detachFromRoot(root.get());
  EXPECT_EQ(animator->Calls, (std::vector<std::string>{"attach", "attach", "detach"}));
  // The detach hook gets the target of the latest attachment, and the animator still answers that
  // same one after it is detached.
  EXPECT_EQ(animator->Targets.back(), animator->getBinding().get());
  EXPECT_TRUE(service.Registered.empty());
  EXPECT_EQ(service.Unregistered, (std::vector<IColladaSceneNodeAnimator*>{animator.get()}));

  // Only a collada root takes an animator.
  const boost::intrusive_ptr<CHookedAnimator> other = new CHookedAnimator(Set);
  const scene::ISceneNodePtr plain = new scene::CEmptySceneNode();
  LogCapture logs;
  // Attaching to and detaching from a plain node each log one line and do nothing else: no target,
  // no hook call and no registration.
  other->attachToRoot(plain.get());
  other->detachFromRoot(plain.get());
  EXPECT_FALSE(other->getBinding());
  EXPECT_TRUE(other->Calls.empty());
  EXPECT_EQ(logs.lines().size(), 2u);
  EXPECT_EQ(service.Registered.size(), 0u);
}

TEST_F(AnimatorBase, AddingToTheRootAttachesAndDestructionUnregisters) {
  const auto root = Scene();
  ASSERT_TRUE(root);
  CTestSceneService service;
  bool controllerDied = false;
  IColladaSceneNodeAnimator* address = nullptr;
  {
    const boost::intrusive_ptr<CHookedAnimator> animator = new CHookedAnimator(Set);
    // The animator holds the only reference to this controller, so the flag turning true tells
    // that the animator itself was destroyed.
    animator->setTimelineController(new CWatchedController(&controllerDied));
    address = animator.get();
    root->addAnimator(animator);
    EXPECT_EQ(animator->Calls, (std::vector<std::string>{"attach"}));
    root->removeAnimators();
    EXPECT_EQ(animator->Calls, (std::vector<std::string>{"attach", "detach"}));
    // Attached directly, not through addAnimator, the animator is not in the root's list. Only the
    // root's callback knows it, and the end of the block shows that this does not keep it alive.
    animator->attachToRoot(root.get());
    EXPECT_FALSE(controllerDied);
  }
  // The root's callback holds neither root nor animator: the animator went.
  EXPECT_TRUE(controllerDied);
  // One entry comes from the detach in removeAnimators, the other from the destruction at the end
  // of the block. The address belongs to an object that is gone and is only compared.
  EXPECT_EQ(service.Unregistered, (std::vector<IColladaSceneNodeAnimator*>{address, address}));
  EXPECT_TRUE(service.Registered.empty());
}

TEST_F(AnimatorBase, ClipForwardersReachTheControllerOrAnswerWithoutOne) {
  const auto root = Scene();
  ASSERT_TRUE(root);
  const CClipImage& clips = IdleAndRunClips();
  const CSceneNodeAnimatorSetPtr animator = new CSceneNodeAnimatorSet(Set);
  const CTimelineControllerPtr controller = new CTimelineController;
  controller->setClipTable(clips.table(), clips.view());
  animator->setTimelineController(controller);
  // Names match in any case: "RUN" and "run" both give clip 1. The idle clip runs from 0 to 1000
  // and the run clip starts at 1000, so start and end tell which clip the controller has taken.
  EXPECT_EQ(animator->findClip("RUN"), 1);
  EXPECT_EQ(animator->setClipByName("run"), 1);
  EXPECT_EQ(controller->getStart(), 1000.0f);
  EXPECT_EQ(animator->setClip(0), 0);
  EXPECT_EQ(controller->getEnd(), 1000.0f);
  {
    LogCapture logs;
    EXPECT_EQ(animator->findClip("walk"), -1);
    EXPECT_EQ(logs.count("Unknown animation clip: walk", ELL_ERROR), 1);
  }

  // A replaced controller is let go: it dies when nothing else holds it.
  bool died = false;
  animator->setTimelineController(new CWatchedController(&died));
  EXPECT_FALSE(died);
  // The animator had the last reference to the watched controller, so replacing it destroys it at
  // once. The controller put back is still held by the test.
  animator->setTimelineController(controller);
  EXPECT_TRUE(died);

  // An animator without a controller: an empty reference, -1, and its
  // timeline goes nowhere.
  const boost::intrusive_ptr<CBareAnimator> bare = new CBareAnimator;
  // A controller is set first and then taken away, so that the calls below could still reach it if
  // the animator had kept it.
  bare->setTimelineController(controller);
  bare->setTimelineController(nullptr);
  EXPECT_FALSE(bare->getTimelineController());
  LogCapture logs;
  EXPECT_EQ(bare->setClip(1), -1);
  EXPECT_EQ(bare->setClipByName("run"), -1);
  EXPECT_EQ(bare->findClip("run"), -1);
  bare->advanceTimeline(500);
  // One line from each of the four calls: setClip, setClipByName, findClip and advanceTimeline.
  EXPECT_EQ(logs.lines().size(), 4u);
  for (const auto& line : logs.lines()) EXPECT_EQ(line.level, ELL_ERROR) << line.text;
  // The controller was left at clip 0, which starts at 0. Had setClip(1) reached it, the start
  // would be 1000.
  EXPECT_EQ(controller->getStart(), 0.0f) << "the controller let go was not reached";
}

}  // namespace

namespace {

// A light "lamp-light" instanced by the node "lamp", and a channel of kind
// 22 on it: the first float of the light's data after its two colours
// (byte 36), from 0 at 0 ms to 1 at 1000 ms.
std::string LitDocument() {
  // The channel names the light's id, not the node's. The id has to be the same in three places:
  // here, in the library entry and, with a leading "#", in the node's instance.
  SPlayedDocument d{{"lamp"}, {Keyed("lamp-light", 22, 1, {0, 1000}, {0, 1})}};
  d.more = [](bdae::DocumentWriter& doc, const bdae::Place& firstNode) {
    bdae::LightDescription light;
    light.kind = 1;
    light.type = video::ELT_POINT;
    bdae::Light(doc, doc.library(bdae::format::kRootLights, 1, bdae::format::kLightSize), "lamp-light",
                light);
    doc.instance(doc.instances(firstNode, 1), bdae::kLight, bdae::LightInstance(doc, "#lamp-light", 0));
  };
  return PlayedDocument(d);
}

TEST_F(AnimatorBase, ALightTrackDrivesTheLightsData) {
  CColladaDatabase db(Write("lit.bdae", LitDocument()).c_str(), 0, nullptr);
  const boost::intrusive_ptr<CRootSceneNode> root = db.constructScene(mDriver.get(), 0x40);
  ASSERT_TRUE(root);
  ASSERT_EQ(root->getLights().size(), 1u);
  auto* light = dynamic_cast<scene::CLightSceneNode*>(root->getLights().front().get());
  ASSERT_NE(light, nullptr);
  ASSERT_EQ(root->getAnimators().size(), 1u);
  auto* animator = dynamic_cast<IColladaSceneNodeAnimator*>(root->getAnimators().front().get());
  ASSERT_NE(animator, nullptr);
  ASSERT_EQ(animator->getAnimationSet()->TrackCount, 1);
  // The track is bound to the light's data object, not to the scene node that carries it.
  EXPECT_EQ(animator->getBinding()->getTarget(0), light->getLight().get());
  // The keys are 0 at 0 ms and 1 at 1000 ms, so 250 ms gives 0 + 250 / 1000 = 0.25.
  root->onAnimate(250);
  // A quarter of the way from 0 to 1: the specular colour's red.
  EXPECT_NEAR(light->getLight()->SpecularColor.r, 0.25f, 1e-6f);
  root->removeAnimators();
}

}  // namespace

namespace {

// A controller whose parameters are words in a table.
class CParameterController : public CColladaControllerSceneNode {
 public:
  CParameterController(const CColladaDatabase& database, const u8* description, const char* name)
      : CColladaControllerSceneNode(database, description, 1, "") {
    setName(name);
  }
  // Answers the address of the word inside the map, or null for an unknown id. Elements of a
  // std::map stay in place when others are added, so addresses taken for a table of expected
  // values remain valid.
  void* getControllerParameter(s32 id) override {
    const auto found = Parameters.find(id);
    return found == Parameters.end() ? nullptr : &found->second;
  }
  std::map<s32, u32> Parameters;
};

// The collada animator's timeline moves by the delta it is given, through
// its controller's update, and plays on across the clip's end when it loops.
TEST_F(AnimatorBase, AdvancingTheTimelineMovesItByTheDelta) {
  const CClipImage& clips = IdleAndRunClips();
  const CTimelineControllerPtr controller = new CTimelineController;
  controller->setClipTable(clips.table(), clips.view());
  const boost::intrusive_ptr<CBareAnimator> animator = new CBareAnimator;
  animator->setTimelineController(controller);
  ASSERT_EQ(animator->setClip(0), 0);
  ASSERT_EQ(controller->getStart(), 0.0f);
  ASSERT_EQ(controller->getEnd(), 1000.0f);
  controller->setTime(100.0f);
  struct SStep {
    f32 delta;
    f32 time;
  };
  // The steps build on one another, starting from 100: 100 + 250 = 350, then 600, then 600 again
  // for a delta of zero. The last one reaches 1100, which is 100 past the clip's end at 1000 and
  // so wraps to 100.
  const SStep steps[] = {{250.0f, 350.0f}, {250.0f, 600.0f}, {0.0f, 600.0f}, {500.0f, 100.0f}};
  for (const SStep& step : steps) {
    animator->advanceTimeline(step.delta);
    EXPECT_FLOAT_EQ(controller->getCurrentTime(), step.time) << "after " << step.delta;
  }
}

// A set of tracks named and typed by hand, without handlers.
CAnimationSetPtr HandMadeSet(const std::vector<std::pair<const char*, s32>>& tracks) {
  // The four lists run in parallel, with one entry per track at the same index, so each pass of
  // the loop has to add to all of them.
  const CAnimationSetPtr set = new CAnimationSet;
  for (const auto& [name, kind] : tracks) {
    STrackTarget target;
    target.name = name;
    target.type = kind;
    set->TrackTargets.push_back(target);
    // With null handlers a set is good for resolving targets only; the tests attach it but never
    // play it.
    set->TrackHandlers.push_back(nullptr);
    // The offset is taken before this track's size is added, so the third track gets 2 * 4 = 8.
    // With the two lines swapped, each offset would be 4 too high.
    set->ValueOffsets.push_back(static_cast<u32>(set->ValueSizes.size()) * 4);
    set->ValueSizes.push_back(4);
  }
  set->TrackCount = static_cast<s32>(tracks.size());
  return set;
}

TEST_F(AnimatorBase, ControllerTracksReachTheControllersParameters) {
  const auto root = Scene();
  ASSERT_TRUE(root);
  const CColladaDatabase& db = root->getDatabase();
  const boost::intrusive_ptr<CParameterController> open =
      new CParameterController(db, db.findNode("mover"), "Emitter");
  const boost::intrusive_ptr<CParameterController> guarded =
      new CParameterController(db, db.findNode("mover"), "guarded");
  // The table below pairs parameters with guards: 21 with 23, 54 with 56, 31 with 33. A track is
  // refused when its guard is missing or reads nonzero. The value 0x100 shows that guard 33 is
  // read as a byte: the word is nonzero, but its lowest byte is 0.
  open->Parameters = {{12, 0}, {16, 0}, {21, 0}, {23, 0}, {54, 0}, {56, 0}, {31, 0}, {33, 0x100}};
  guarded->Parameters = {{21, 0}, {23, 1}, {31, 0}, {33, 1}, {54, 0}};
  for (const auto& controller : {open, guarded}) {
    root->addChild(controller.get());
    // The controllers are made known to the root before the animator is attached, because
    // attaching is when tracks look up their controllers by name.
    root->addControllerNode(controller.get());
  }
  struct SCase {
    s32 kind;
    const char* name;
    const void* expected;
  };
  const SCase cases[] = {
      {36, "emitter", nullptr},
      {37, "emitter", &open->Parameters[12]},
      {40, "EMITTER", &open->Parameters[16]},
      {48, "emitter", &open->Parameters[21]},
      {48, "guarded", nullptr},  // guard 23 reads 1
      {54, "guarded", nullptr},  // guard 56 missing
      {54, "emitter", &open->Parameters[54]},
      {92, "emitter", &open->Parameters[31]},  // guard 33's byte is 0
      {92, "guarded", nullptr},
      {38, "emitter", nullptr},  // no parameter 76
      {81, "emitter", nullptr},  // a kind that writes no parameter
      {37, "missing", nullptr},
  };
  std::vector<std::pair<const char*, s32>> tracks;
  // The tracks are made from the cases in order, so track t is checked against cases[t].
  for (const SCase& c : cases) tracks.emplace_back(c.name, c.kind);
  const CAnimationSetPtr set = HandMadeSet(tracks);
  const boost::intrusive_ptr<CBareAnimator> animator = new CBareAnimator;
  animator->Set = set;
  animator->attachToRoot(root.get());
  ASSERT_TRUE(animator->getBinding());
  for (s32 t = 0; t < set->TrackCount; ++t)
    EXPECT_EQ(animator->getBinding()->getTarget(t), cases[t].expected)
        << cases[t].kind << " " << cases[t].name;
  EXPECT_EQ(open->getControllerAnimator(), animator) << "the controller's own animation";
  // All three tracks that name the guarded controller resolved to null, so it is not given the
  // animator. The open one, with tracks that did resolve, is.
  EXPECT_FALSE(guarded->getControllerAnimator());
  open->setControllerAnimator(nullptr);
}

}  // namespace

namespace {

TEST_F(AnimatorBase, NodeKindsFindTheirNodeAndOtherKindsNothing) {
  const auto root = Scene();
  ASSERT_TRUE(root);
  scene::ISceneNode* mover = root->findNode("mover");
  ASSERT_TRUE(mover);
  // The scene of another document placed under this one: its nodes are that
  // document's, not this scene's.
  const SPlayedDocument other{{"hidden"}, {Keyed("hidden", 1, 3, {0, 1000}, {0, 0, 0, 1, 1, 1})}};
  CColladaDatabase otherDb(Write("other.bdae", PlayedDocument(other)).c_str(), 0, nullptr);
  const boost::intrusive_ptr<CRootSceneNode> nested = otherDb.constructScene(mDriver.get(), 0x40);
  ASSERT_TRUE(nested);
  nested->removeAnimators();
  // The node can be found from its own root, so the null expected for "hidden" below comes from
  // the border between the documents and not from a missing node.
  ASSERT_TRUE(nested->findNode("hidden"));
  root->addChild(nested.get());
  struct SCase {
    s32 kind;
    const char* name;
    const void* expected;
    const char* error;  // the error line a refused track logs
  };
  // The order of the rows matters: the two error texts contain track numbers, which are the rows'
  // positions counted from 0. A row added above them shifts both.
  const SCase cases[] = {
      {1, "Orvane_MotionNode-node", root.get(), nullptr},
      {1, "mover", mover, nullptr},
      {5, "mover", mover, nullptr},
      {9, "mover", mover, nullptr},
      {13, "mover", mover, nullptr},
      {28, "mover", mover, nullptr},
      {2, "MOVER", nullptr, nullptr},   // names of nodes match exactly
      {1, "hidden", nullptr, nullptr},  // under the nested root of another document
      {6, "mover", nullptr, nullptr},
      {7, "mover", nullptr, nullptr},
      {8, "mover", nullptr, nullptr},
      {100, "mover", nullptr, nullptr},
      {0, "mover", nullptr, nullptr},
      {125, "mover", nullptr, "Animation track 13 of kind 125 for \"mover\": no such kind"},
      {-7, "mover", nullptr, "Animation track 14 of kind -7 for \"mover\": no such kind"},
  };
  std::vector<std::pair<const char*, s32>> tracks;
  for (const SCase& c : cases) tracks.emplace_back(c.name, c.kind);
  const boost::intrusive_ptr<CBareAnimator> animator = new CBareAnimator;
  animator->Set = HandMadeSet(tracks);
  LogCapture log;
  animator->attachToRoot(root.get());
  ASSERT_TRUE(animator->getBinding());
  for (s32 t = 0; t < animator->Set->TrackCount; ++t) {
    const SCase& c = cases[t];
    EXPECT_EQ(animator->getBinding()->getTarget(t), c.expected) << c.kind << " " << c.name;
    if (c.error) {
      EXPECT_EQ(log.count(c.error, ELL_ERROR), 1) << c.error;
    }
  }
  // Only the two numbers outside the known kinds are logged. Names that are not found and kinds
  // that take no node give null without a word.
  EXPECT_EQ(log.lines().size(), 2u);
  animator->detachFromRoot(root.get());
  root->removeChild(nested.get());
}

// A bind-weight track finds its node by UID in the root's own scene only: a
// node of a nested root of another document is not found, so nothing waits
// for its anchors either.
TEST_F(AnimatorBase, BindWeightTracksNeverFindANodeUnderANestedRootByUID) {
  const auto root = Scene();
  ASSERT_TRUE(root);
  const SPlayedDocument other{{"hidden"}, {Keyed("hidden", 1, 3, {0, 1000}, {0, 0, 0, 1, 1, 1})}};
  CColladaDatabase otherDb(Write("other-uid.bdae", PlayedDocument(other)).c_str(), 0, nullptr);
  const boost::intrusive_ptr<CRootSceneNode> nested = otherDb.constructScene(mDriver.get(), 0x40);
  ASSERT_TRUE(nested);
  nested->removeAnimators();
  root->addChild(nested.get());
  ASSERT_TRUE(root->findNodeByUID("HIDDEN")) << "the plain UID search walks into the nested root";
  // The bindings manager is shared by the whole process. Emptying it first makes the count of one
  // below belong to this test alone, and emptying it again at the end leaves nothing waiting for
  // the next.
  scene::CNodeBindingsManager::clearBindings();
  const boost::intrusive_ptr<CBareAnimator> animator = new CBareAnimator;
  // Both names are written in capitals while the nodes are lower case, so case can't be why
  // "HIDDEN" fails: "MOVER" is found in the same way.
  animator->Set = HandMadeSet({{"HIDDEN", 124}, {"MOVER", 124}});
  animator->attachToRoot(root.get());
  ASSERT_TRUE(animator->getBinding());
  EXPECT_EQ(animator->getBinding()->getTarget(0), nullptr);
  // The root's own node, found ignoring case, has no anchor yet: its track
  // waits with the bindings manager.
  const auto waiting = scene::CNodeBindingsManager::getAnimationBindings();
  ASSERT_EQ(waiting.size(), 1u);
  // Track 1 is "MOVER", the second entry. Track 0 found no node, so it has nothing to wait for.
  EXPECT_EQ(waiting[0].Track, 1);
  EXPECT_EQ(waiting[0].Target.get(), root->findNode("mover"));
  animator->detachFromRoot(root.get());
  root->removeChild(nested.get());
  scene::CNodeBindingsManager::clearBindings();
}

// Track lists hold 16-bit track indices: a set of more tracks than they can
// name gets a target without tracks, and says so.
TEST_F(AnimatorBase, ASetOfMoreTracksThanListsCanNameIsRefused) {
  const auto root = Scene();
  ASSERT_TRUE(root);
  // The limit is a count of 65535, so the highest usable index is 65534. This set, at 65536
  // tracks, is one past it.
  std::vector<std::pair<const char*, s32>> tracks(65536, {"mover", 1});
  const boost::intrusive_ptr<CBareAnimator> animator = new CBareAnimator;
  animator->Set = HandMadeSet(tracks);
  LogCapture log;
  animator->attachToRoot(root.get());
  ASSERT_TRUE(animator->getBinding());
  EXPECT_EQ(animator->getBinding()->getTrackCount(), 0);
  EXPECT_EQ(log.count("An animation target takes at most 65535 tracks, not 65536", ELL_ERROR), 1);
  // The refused target is still an object that can be used: refreshing its lists must work on zero
  // tracks and leave them empty.
  animator->getBinding()->refreshTrackLists();
  EXPECT_TRUE(animator->getBinding()->getAllTracks().empty());
  animator->detachFromRoot(root.get());

  // One track fewer is exactly the limit and is accepted. Checking the last index, 65534, shows
  // that the tracks are bound up to the end.
  tracks.pop_back();
  const boost::intrusive_ptr<CBareAnimator> fits = new CBareAnimator;
  fits->Set = HandMadeSet(tracks);
  fits->attachToRoot(root.get());
  ASSERT_TRUE(fits->getBinding());
  EXPECT_EQ(fits->getBinding()->getTrackCount(), 65535);
  EXPECT_EQ(fits->getBinding()->getTarget(65534), root->findNode("mover"));
  fits->detachFromRoot(root.get());
}

TEST_F(AnimatorBase, ThreeHundredNamedNodesAllResolve) {
  SPlayedDocument d;
  for (int i = 0; i < 300; ++i) {
    d.nodes.push_back("node" + std::to_string(i));
    // The channel takes the name just added to the nodes, so each of the 300 nodes gets exactly
    // one track.
    d.channels.push_back(Keyed(d.nodes.back(), 1, 3, {0, 1000}, {0, 0, 0, 1, 1, 1}));
  }
  CColladaDatabase db(Write("crowd.bdae", PlayedDocument(d)).c_str(), 0, nullptr);
  const boost::intrusive_ptr<CRootSceneNode> root = db.constructScene(mDriver.get(), 0x40);
  ASSERT_TRUE(root);
  ASSERT_EQ(root->getAnimators().size(), 1u);
  auto* animator = dynamic_cast<IColladaSceneNodeAnimator*>(root->getAnimators().front().get());
  ASSERT_NE(animator, nullptr);
  const CAnimationSetPtr& set = animator->getAnimationSet();
  ASSERT_EQ(set->TrackCount, 300);
  int resolved = 0;
  for (s32 t = 0; t < set->TrackCount; ++t) {
    // The node is looked up by the track's own name, so the check does not depend on tracks and
    // nodes being in the same order.
    scene::ISceneNode* node = root->findNode(set->getTrackTarget(t).name);
    ASSERT_NE(node, nullptr) << set->getTrackTarget(t).name;
    EXPECT_EQ(animator->getBinding()->getTarget(t), node) << set->getTrackTarget(t).name;
    resolved += animator->getBinding()->getTarget(t) == node;
  }
  EXPECT_EQ(resolved, 300);
  EXPECT_TRUE(root->getConstructedNodes().empty()) << "the constructed nodes are taken";
  root->removeAnimators();
}

}  // namespace
