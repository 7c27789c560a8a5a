// A scene node that draws a mesh; its type code tells which kind of COLLADA
// mesh node it is.
#pragma once

#include "orvane/scene/IMesh.h"
#include "orvane/scene/ISceneNode.h"

namespace orvane::scene {

class CMeshSceneNode : public ISceneNode {
 public:
  explicit CMeshSceneNode(const IMeshPtr& mesh, ISceneNode* parent = nullptr, int id = -1,
                          uint32_t type = ESNT_COLLADA_MESH)
      : ISceneNode(parent, id, type), mMesh(mesh) {}

  IMesh* getMesh() const override { return mMesh.get(); }
  void setMesh(const IMeshPtr& mesh) { mMesh = mesh; }

 private:
  IMeshPtr mMesh;
};

}  // namespace orvane::scene
