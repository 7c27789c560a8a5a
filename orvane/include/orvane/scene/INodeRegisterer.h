// The registration side of the scene manager: the render passes a node can be
// filed into while the cullers walk the scene, and the interface that files
// it. Nodes usually register themselves from onRegisterSceneNode.
#pragma once

#include <cstdint>

#include <boost/intrusive_ptr.hpp>

#include "orvane/core/orvaneTypes.h"
#include "orvane/core/vector3d.h"

namespace orvane::video {
class CMaterial;
}

namespace orvane::scene {

class ISceneNode;

enum ESceneNodeRenderPass : u32 {
  ESNRP_VIEW = 0,
  ESNRP_LIGHT = 1,
  ESNRP_SKY_BOX = 2,
  // Solid, alpha test or transparent, as the material's first pass says.
  ESNRP_BY_MATERIAL = 3,
  ESNRP_SOLID = 4,
  ESNRP_ALPHA_TEST = 5,
  ESNRP_SHADOW_VOLUME = 6,
  ESNRP_SHADOW = 7,
  ESNRP_SHADOW_RECEIVER = 8,
  ESNRP_TRANSPARENT = 9,
  ESNRP_PRE_VIEW = 10,
  // No pass is being rendered.
  ESNRP_COUNT = 11,
};

// The layer override that means "take the node's own rendering layer".
constexpr s32 NO_LAYER_OVERRIDE = 0x7FFFFFFF;

// A node's render receives the render argument it was registered with as its
// context pointer.
inline void* renderArgumentToContext(u32 argument) {
  return reinterpret_cast<void*>(static_cast<uintptr_t>(argument));
}
inline u32 renderArgumentFromContext(const void* context) {
  return static_cast<u32>(reinterpret_cast<uintptr_t>(context));
}

class INodeRegisterer {
 public:
  virtual ~INodeRegisterer() = default;
  // Files the node into the list of the pass; true when it was stored. The
  // material may hold null; the sort position (world space) and the layer
  // override only matter to the transparent list.
  virtual bool registerNode(ISceneNode* node, void* context, boost::intrusive_ptr<video::CMaterial>& material,
                            u32 argument, u32 pass, const core::vector3df* sortPosition,
                            s32 layerOverride) = 0;
};

}  // namespace orvane::scene
