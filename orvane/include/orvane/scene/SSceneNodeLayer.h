// The layer record a scene node may carry as its attached object: the mask of
// the layers the node belongs to, one bit a layer.
#pragma once

#include "orvane/IReferenceCounted.h"
#include "orvane/core/orvaneTypes.h"

namespace orvane::scene {

struct SSceneNodeLayer : public IReferenceCounted {
  u32 LayerMask = 0;
};

}  // namespace orvane::scene
