// Scenes built from collada files by the extension's collada factory: a
// scene listener that supplies nodes, shadows switched on from the creation
// context, lower-cased file names, the creation contexts around the build,
// and the completion step that runs on the main thread.
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "colladaTestSupport.h"
#include "commonExtend/CColladaFactory.h"
#include "commonExtend/ISceneCreateListener.h"
#include "commonExtend/SceneCreationTasks.h"
#include "orvane/CTaskHandler.h"
#include "orvane/collada/CColladaSceneNode.h"
#include "orvane/collada/CRootSceneNode.h"
#include "orvane/scene/CEmptySceneNode.h"
#include "tbx/core/thread.h"
#include "tbx/task/taskManager.h"

namespace {

using orvane::scene::ISceneNode;
using orvane::scene::ISceneNodePtr;
namespace bdae = lanthorn::test::bdae;
namespace format = bdae::format;

// A collada node that remembers whether shadows were switched on.
class CShadowNode : public orvane::collada::CColladaSceneNode {
 public:
  using CColladaSceneNode::CColladaSceneNode;
  // Takes the place of the base class's flag handling, so a test can read from the node whether
  // the factory switched shadows on.
  void setCustomFlag(bool value) override { shadows = value; }
  bool getCustomFlag() const override { return shadows; }
  bool shadows = false;
};

// Builds every node as a CShadowNode and records the "Quality" of the
// creation context its hooks see.
class CRecordingFactory : public comext::CColladaFactory {
 public:
  using comext::CColladaFactory::CColladaFactory;
  // Called once for each node in the file. It notes the "Quality" visible at that moment, or "-"
  // when the context has none, and keeps a reference to the node so that a test can look at it
  // after the scene itself was let go.
  orvane::collada::ISceneNodeHandle createNodeSceneNode(orvane::collada::CColladaDatabase& database,
                                                        const orvane::u8* node) override {
    seen.push_back(comext::getCreationContext().valueOr(FixedString("Quality"), orvane::core::stringc("-")).c_str());
    boost::intrusive_ptr<CShadowNode> made(new CShadowNode(database, node));
    nodes.push_back(made);
    return made;
  }
  std::vector<std::string> seen;
  std::vector<boost::intrusive_ptr<CShadowNode>> nodes;
};

class RecordingSceneListener : public comext::ISceneCreateListener {
 public:
  // A null "supplied", the default, lets the factory go on and build from the file. A node set
  // there is taken as the result.
  ISceneNodePtr findSceneNode(const char* fileName, const cpputils::CParamMap&) override {
    calls.push_back(std::string("find ") + fileName);
    return supplied;
  }
  void onSceneNodeCreated(const char* fileName, const cpputils::CParamMap&, const ISceneNodePtr& node) override {
    calls.push_back(std::string("created ") + fileName);
    created = node;
  }
  std::vector<std::string> calls;
  ISceneNodePtr supplied;
  ISceneNodePtr created;
};

class SceneConstruction : public orvane::test::ColladaTest {
 protected:
  void SetUp() override {
    ColladaTest::SetUp();
    // The tests name their files relative to the working directory, so it has to be the temporary
    // root.
    std::filesystem::current_path(mRoot);
    // Declares the test's thread the main thread. Scene completion depends on it: it runs at once
    // here and is queued from a worker.
    tbx::ThreadMgr::Get()->SetMainThread();
    mRenderTasks.bindToCurrentThread();
    mFactory.setSceneListener(&mListener);
    // A crate with a lid below it.
    bdae::DocumentWriter doc;
    const bdae::Place scenes = doc.library(format::kRootVisualScenes, 1, format::kVisualSceneSize);
    const bdae::Place crate = doc.visualScene(scenes, "scene", 1);
    doc.node(crate, "crate", "crate");
    // The lid is written as a child of the crate, so one build makes two nodes. The counts in the
    // tests below rest on that.
    doc.node(doc.children(crate, 1), "lid", "lid");
    bdae::SceneInstances(doc, {"#scene"});
    std::filesystem::create_directories(Path("models"));
    // The name on disk is lower case. Where file names are case-sensitive, "Models/Crate.BDAE" is
    // found only because the factory lowers it.
    Write("models/crate.bdae", doc.finish());
  }
  void TearDown() override {
    while (orvane::getRenderTaskManager().Size() > 0) mRenderTasks.run();
    // Leaves the temporary folder before the base class cleans up. mPrevious was filled when the
    // fixture was constructed, before SetUp changed the directory.
    std::filesystem::current_path(mPrevious);
    ColladaTest::TearDown();
  }

  static cpputils::CParamMap Context(int castShadow, int shadow, const char* quality) {
    cpputils::CParamMap context;
    context.set(FixedString("CastShadow"), orvane::s32(castShadow));
    context.set(FixedString("Shadow"), orvane::s32(shadow));
    context.set(FixedString("Quality"), orvane::core::stringc(quality));
    return context;
  }

  std::filesystem::path mPrevious = std::filesystem::current_path();
  CRecordingFactory mFactory{mFileSystem.get()};
  RecordingSceneListener mListener;
  orvane::CTaskHandler mRenderTasks{&orvane::getRenderTaskManager, 1000000};
};

TEST_F(SceneConstruction, AMixedCaseNameIsBuiltAndReportedLowerCasedUnderTheCallersContext) {
  comext::pushCreationContext(Context(0, 0, "High"));
  const ISceneNodePtr root = mFactory.ConstructScene(nullptr, "Models/Crate.BDAE", 0);
  ASSERT_TRUE(root);
  EXPECT_EQ(root->getType(), orvane::scene::ESNT_COLLADA_ROOT);
  ASSERT_TRUE(root->findNodeByName("lid"));
  // The listener receives the lowered name in both calls, not the one the caller wrote.
  EXPECT_EQ(mListener.calls, (std::vector<std::string>{"find models/crate.bdae", "created models/crate.bdae"}));
  EXPECT_EQ(mListener.created, root);
  // The hooks saw the caller's context; afterwards the stack is as before.
  EXPECT_EQ(mFactory.seen, (std::vector<std::string>{"High", "High"}));
  // Still the caller's context after the build, so whatever the factory pushed it has also popped.
  EXPECT_EQ(comext::getCreationContext().valueOr(FixedString("Quality"), orvane::core::stringc("-")), "High");
  comext::popCreationContext();
  EXPECT_EQ(comext::getCreationContext().valueOr(FixedString("Quality"), orvane::core::stringc("-")), "-");
}

TEST_F(SceneConstruction, ShadowsAreSwitchedOnOnlyWhenCastShadowAndShadowAreBothSet) {
  struct Case {
    int castShadow, shadow;
    bool expected;
  } cases[] = {{1, 1, true}, {1, 0, false}, {0, 1, false}};
  for (const Case& c : cases) {
    // The factory collects nodes over its whole life, so the list is emptied before each case.
    mFactory.nodes.clear();
    comext::pushCreationContext(Context(c.castShadow, c.shadow, "High"));
    ASSERT_TRUE(mFactory.ConstructScene(nullptr, "models/crate.bdae", 0));
    comext::popCreationContext();
    // Without this check a build that made no nodes would pass, because the loop below would have
    // nothing to compare.
    ASSERT_EQ(mFactory.nodes.size(), 2u);
    for (const auto& node : mFactory.nodes) EXPECT_EQ(node->shadows, c.expected) << c.castShadow << c.shadow;
  }
}

TEST_F(SceneConstruction, AListenersNodeIsTakenWithoutLoadingTheFile) {
  mListener.supplied = new orvane::scene::CEmptySceneNode(0);
  // The file does not exist: it is never opened.
  const ISceneNodePtr node = mFactory.ConstructScene(nullptr, "Models/Absent.bdae", 0);
  EXPECT_EQ(node, mListener.supplied);
  // There is no "created" call: a node that the listener supplied is not reported back to it.
  EXPECT_EQ(mListener.calls, std::vector<std::string>{"find models/absent.bdae"});
  EXPECT_EQ(mLog.count("File not found"), 0);
}

TEST_F(SceneConstruction, AFileThatCannotBeBuiltGivesNoNodeAndNoCompletion) {
  // The queue is shared, so the test compares with its length beforehand and does not assume that
  // it is empty.
  const int queued = orvane::getRenderTaskManager().Size();
  ISceneNodePtr node;
  // Built on a worker because a completion would be queued there. On the main thread it would run
  // at once, and the queue would show nothing.
  std::thread worker([&] { node = mFactory.ConstructScene(nullptr, "models/absent.bdae", 0); });
  worker.join();
  EXPECT_FALSE(node);
  EXPECT_EQ(mLog.count("Cannot Create Scene Node!", "models/absent.bdae", orvane::ELL_ERROR), 1);
  EXPECT_EQ(mListener.calls, std::vector<std::string>{"find models/absent.bdae"});
  EXPECT_EQ(orvane::getRenderTaskManager().Size(), queued);
}

TEST_F(SceneConstruction, BuiltOnAWorkerTheNodeIsAttachedByTheMainThread) {
  const ISceneNodePtr parent(new orvane::scene::CEmptySceneNode(0));
  comext::SCreateSceneNodeTask task;
  task.parent = parent;
  task.fileName = "models/crate.bdae";
  task.factory = &mFactory;
  // The worker has no context of its own. The task brings one along and makes it current for the
  // build, as the recorded "Worker" entries show.
  task.context = Context(0, 0, "Worker");
  std::thread worker([&] { task.run(); });
  worker.join();
  ASSERT_TRUE(task.node);
  EXPECT_EQ(mFactory.seen, (std::vector<std::string>{"Worker", "Worker"}));
  // Not attached until the main thread runs its tasks.
  EXPECT_TRUE(parent->getChildren().empty());
  // Runs the queued completion on this thread, and that is the step which attaches the node to its
  // parent.
  mRenderTasks.run();
  ASSERT_FALSE(parent->getChildren().empty());
  EXPECT_EQ(&parent->getChildren().front(), task.node.get());

  // On the main thread the completion runs at once.
  const ISceneNodePtr other(new orvane::scene::CEmptySceneNode(0));
  task.parent = other;
  // Cleared so that the second run does not start with the node of the first.
  task.node = nullptr;
  task.run();
  EXPECT_FALSE(other->getChildren().empty());
}

TEST_F(SceneConstruction, CompletionOffTheMainThreadIsRefused) {
  const ISceneNodePtr parent(new orvane::scene::CEmptySceneNode(0));
  comext::SSceneNodeCreatedTask completion{parent, new orvane::scene::CEmptySceneNode(0), "crate.bdae", &mFactory, {}};
  // The completion is called directly on a worker, past the queue. It must leave the parent
  // untouched, as the scene is changed from the main thread.
  std::thread worker([&] { completion.run(); });
  worker.join();
  EXPECT_TRUE(parent->getChildren().empty());
}

TEST_F(SceneConstruction, ThreadsBuildingAtOnceEachSeeTheirOwnContext) {
  comext::pushCreationContext(Context(0, 0, "Main"));
  std::vector<std::string> seenByWorker;
  std::thread worker([&] {
    comext::pushCreationContext(Context(0, 0, "Worker"));
    for (int i = 0; i < 20; ++i) {
      seenByWorker.push_back(
          comext::getCreationContext().valueOr(FixedString("Quality"), orvane::core::stringc("-")).c_str());
      // The worker uses a factory of its own because the recording lists are not locked. mFactory
      // belongs to the main thread here.
      CRecordingFactory other(mFileSystem.get());
      other.ConstructScene(nullptr, "models/crate.bdae", 0);
      for (const std::string& seen : other.seen) seenByWorker.push_back(seen);
    }
    comext::popCreationContext();
  });
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(mFactory.ConstructScene(nullptr, "models/crate.bdae", 0));
  worker.join();
  comext::popCreationContext();
  // 20 builds of two nodes make 40 entries. The worker notes one more in each round before it
  // builds, so it has 20 x 3 = 60.
  EXPECT_EQ(mFactory.seen, std::vector<std::string>(40, "Main"));
  EXPECT_EQ(seenByWorker, std::vector<std::string>(60, "Worker"));
}

}  // namespace
