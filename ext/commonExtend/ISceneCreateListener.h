// Told of the scenes the collada factory extension builds from collada
// files; may supply a ready node instead. The base does nothing.
#pragma once

#include "cpputils/CParamMap.h"
#include "orvane/scene/ISceneNode.h"

namespace comext {

class ISceneCreateListener {
 public:
  virtual ~ISceneCreateListener() = default;
  // A node for the lower-cased file name, or empty to have the file built.
  virtual orvane::scene::ISceneNodePtr findSceneNode(const char* fileName, const cpputils::CParamMap& context) {
    (void)fileName;
    (void)context;
    return nullptr;
  }
  // A node was built from the file (not called for a supplied node).
  virtual void onSceneNodeCreated(const char* fileName, const cpputils::CParamMap& context,
                                  const orvane::scene::ISceneNodePtr& node) {
    (void)fileName;
    (void)context;
    (void)node;
  }
  virtual void onSceneNodeReady(const orvane::scene::ISceneNodePtr& node) { (void)node; }
};

}  // namespace comext
