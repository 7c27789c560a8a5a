// The scene node of a modular mesh (type "daeM"): a skinned-mesh node that
// shows one enumeration per category of its mesh in its attributes (the
// category's module names and "not used (-1)") and selects the module a
// read enumeration names; and the material warm-up, which draws a zero
// buffer per module material once so that the driver prepares each module
// material before it is first used.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include "orvane/collada/CSkinnedMeshSceneNode.h"

namespace orvane::collada {

class CModularMesh;

class CModularMeshSceneNode : public CSkinnedMeshSceneNode {
 public:
  // The literal of a category with no module.
  static constexpr const char* NOT_USED = "not used (-1)";
  // The render argument of the warm-up registration.
  static constexpr u32 WARM_UP_ARGUMENT = 0xFFFFFFFF;

  explicit CModularMeshSceneNode(const scene::IMeshPtr& mesh, scene::ISceneNode* parent = nullptr,
                                 s32 id = -1);

  void serializeAttributes(io::CAttributes* out,
                           const io::SAttributeExchangeOptions* options = nullptr) const override;
  void deserializeAttributes(io::CAttributes* in,
                             const io::SAttributeExchangeOptions* options = nullptr) override;
  // The warm-up registration draws the warm-up; other arguments draw the
  // mesh's buffers.
  void render(void* context) override;

  // Registers the node once in the scene manager's render list for the warm-up.
  virtual bool registerMaterialWarmUp();
  // `buffer` must be -1: per visible category and per (material, vertex
  // count, index count) its modules need, one buffer of zeros is drawn with
  // the material and handed back to the mesh. The number of draws.
  virtual u32 drawMaterialWarmUp(s32 buffer);

  CModularMesh* getModularMesh() const;

 protected:
  ~CModularMeshSceneNode() override;
};

using CModularMeshSceneNodePtr = boost::intrusive_ptr<CModularMeshSceneNode>;

}  // namespace orvane::collada
