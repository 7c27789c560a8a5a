// The creation and completion tasks of scenes built from collada files.
#include "commonExtend/SceneCreationTasks.h"

#include "commonExtend/CColladaFactory.h"
#include "commonExtend/ISceneCreateListener.h"
#include "orvane/CTaskHandler.h"
#include "orvane/os.h"
#include "orvane/scene/colladaSceneFile.h"
#include "orvane/scene/sceneTreeWalk.h"
#include "tbx/core/thread.h"
#include "tbx/debugger/profiler.h"
#include "tbx/task/task.h"

namespace comext {

namespace {

// Pushes a context on the calling thread for the life of the scope.
class CContextScope {
 public:
  // The push and the pop frame the scope, so the context also comes off when the scope is left
  // early.
  explicit CContextScope(const cpputils::CParamMap& context) { pushCreationContext(context); }
  ~CContextScope() { popCreationContext(); }
  // A copy would pop the context a second time, hence no copying.
  CContextScope(const CContextScope&) = delete;
  CContextScope& operator=(const CContextScope&) = delete;
};

// Switches shadows on for every node of a subtree.
struct SShadowSwitch : orvane::scene::SSceneTreeVisitor {
  bool visit(orvane::scene::ISceneNode& node) {
    node.setCustomFlag(true);
    return true;
  }
};

}  // namespace

void SCreateSceneNodeTask::run() {
  tbx::debugger::ProfilerScope profile("SCreateSceneNodeTask()", nullptr, tbx::debugger::DefaultCategory());
  ISceneCreateListener* listener = factory ? factory->getSceneListener() : nullptr;
  // A node supplied by the listener skips the build, the shadow switch and the onSceneNodeCreated
  // call.
  if (listener) node = listener->findSceneNode(fileName.c_str(), context);
  if (!node) {
    // Pushed before the file is built and held until the listener has been told, so both run under
    // the task's context.
    CContextScope scope(context);
    {
      tbx::debugger::ProfilerScope building("SCreateSceneNodeTask().ConstructScene", nullptr,
                                            tbx::debugger::DefaultCategory());
      node = orvane::scene::constructColladaSceneFromFile(owner, fileName.c_str(), options, factory);
    }
    if (node && isShadowCastingAsked(context)) {
      SShadowSwitch shadows;
      orvane::scene::walkSceneTree(*node, shadows);
    }
    if (node && listener) listener->onSceneNodeCreated(fileName.c_str(), context, node);
  }
  if (!node) {
    orvane::os::logWithHint("Cannot Create Scene Node!", fileName.c_str(), orvane::ELL_ERROR);
    return;
  }
  // The completion holds its own copies of the fields, so once queued it does not depend on this
  // task staying alive.
  SSceneNodeCreatedTask completion{parent, node, fileName, factory, context};
  // On the main thread the node is attached before run returns; elsewhere the attachment waits for
  // the queued task.
  if (tbx::IsMainThread()) {
    completion.run();
    return;
  }
  orvane::pushTask(orvane::getRenderTaskManager(), new tbx::Task(std::move(completion), true));
}

void SSceneNodeCreatedTask::run() {
  tbx::debugger::ProfilerScope profile("SSceneNodeCreatedTask()", nullptr, tbx::debugger::DefaultCategory());
  if (!tbx::IsMainThread()) {
    orvane::os::logWithHint("a created scene node is completed on the main thread only", fileName.c_str(),
                            orvane::ELL_ERROR);
    return;
  }
  // Without a parent the node stays unattached, and whoever holds the creation task can still take
  // it from its node field.
  if (parent && node) parent->addChild(node.get());
}

}  // namespace comext
