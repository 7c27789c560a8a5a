// A collada node that carries a controller (the object a node drives, such
// as a particle system or a mesh deformer). What the root asks of it when the
// scene is complete: resolve the nodes its controller refers to, and, for a
// controller of kind 7, take the mesh of the node its source id names.
#pragma once

#include <string>

#include "orvane/collada/CColladaSceneNode.h"
#include "orvane/scene/IMesh.h"
#include "orvane/scene/ISceneNodeAnimator.h"

namespace orvane::collada {

class CColladaControllerSceneNode : public CColladaSceneNode {
 public:
  // A controller description reduced to what the root reads: its kind and
  // its source id.
  CColladaControllerSceneNode(const CColladaDatabase& database, const u8* description, s32 controllerKind,
                              const char* sourceId);

  // Resolves the nodes the controller refers to by UID below `root`; no
  // controller here refers to any.
  virtual void resolveControllerNodes(scene::ISceneNode* root);
  // The mesh the controller takes its source from, and the name it was
  // found under (null and empty: none).
  virtual void setControllerSource(const scene::IMeshPtr& mesh, const char* name);

  // The storage of the controller's parameter of that id, which animation
  // tracks write; null when the controller has none (none here).
  virtual void* getControllerParameter(s32 id);
  // The animator that drives the controller itself (held).
  void setControllerAnimator(const scene::ISceneNodeAnimatorPtr& animator) { ControllerAnimator = animator; }
  const scene::ISceneNodeAnimatorPtr& getControllerAnimator() const { return ControllerAnimator; }

  s32 getControllerKind() const { return ControllerKind; }
  const char* getControllerSourceId() const { return SourceId.c_str(); }
  const scene::IMeshPtr& getSourceMesh() const { return SourceMesh; }
  const std::string& getSourceName() const { return SourceName; }

 private:
  s32 ControllerKind;
  std::string SourceId;
  scene::IMeshPtr SourceMesh;
  std::string SourceName;
  scene::ISceneNodeAnimatorPtr ControllerAnimator;
};

}  // namespace orvane::collada
