// The two steps of building a scene from a collada file: the creation task,
// run on the calling thread, and the completion task, which runs on the main
// thread (at once when the creation ran there, else queued for it).
#pragma once

#include <string>

#include "cpputils/CParamMap.h"
#include "orvane/core/orvaneTypes.h"
#include "orvane/scene/ISceneNode.h"

namespace orvane::scene {
class CSceneManager;
}

namespace comext {

class CColladaFactory;

struct SSceneNodeCreatedTask {
  orvane::scene::ISceneNodePtr parent;
  orvane::scene::ISceneNodePtr node;
  std::string fileName;
  CColladaFactory* factory = nullptr;
  cpputils::CParamMap context;

  // On the main thread only (reported and skipped elsewhere): attaches the
  // node to the parent when there is one.
  void run();
  void operator()() { run(); }
};

struct SCreateSceneNodeTask {
  orvane::scene::ISceneNodePtr parent;
  orvane::scene::ISceneNodePtr node;
  orvane::scene::CSceneManager* owner = nullptr;
  // Lower-cased.
  std::string fileName;
  CColladaFactory* factory = nullptr;
  cpputils::CParamMap context;
  orvane::u32 options = 0;

  // The scene listener's node, else the file built under the task's context
  // (pushed on this thread for the time of the build), its nodes switched to
  // shadows when the context asks for them and the listener told. Without a
  // node it reports "Cannot Create Scene Node!" and makes no completion task.
  void run();
};

}  // namespace comext
