// What a skin technique works from: the skin controller data of an archive
// (its bones by node name and the influence buffer of bone indices and
// weights per vertex) and the bone binding a skinned mesh shares with its
// technique (the absolute transformation of each bone's node).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "orvane/core/aabbox3d.h"
#include "orvane/core/matrix4.h"
#include "orvane/core/orvaneString.h"
#include "orvane/core/orvaneTypes.h"
#include "orvane/video/IBuffer.h"

namespace orvane::collada {

struct SSkinControllerData {
  // As the archive declares it; a count larger than the name list is refused.
  s32 BoneCount = 0;
  std::vector<core::stringc> BoneNames;
  // Per vertex the influence buffer holds 4 bytes of bone indices followed by
  // this many 32-bit weights.
  u8 WeightsPerVertex = 0;
  video::IBufferPtr InfluenceBuffer;
  // The skin's source id ('#' and a geometry or controller id).
  std::string SourceId;
  // One per bone: the inverse of the bone's transformation at bind time.
  std::vector<core::matrix4> InverseBindMatrices;
  // Applied to the source's vertices before the bones' transformations.
  core::matrix4 BindShapeMatrix;
  // Per bone, its vertices' box in the bone's space; empty when the skin
  // gives none.
  std::vector<core::aabbox3df> BoneBoxes;
};

struct SBoneBinding {
  enum E_FLAG : u32 {
    EF_REBIND = 0x1,  // the bones must be bound again
  };

  u32 Flags = EF_REBIND;
  // One per bone: the absolute transformation of the bone's node, or null.
  std::vector<const core::matrix4*> Nodes;
  // Bone name to node UID; when empty bones bind by scope id.
  std::map<core::stringc, core::stringc> NameMap;
};

}  // namespace orvane::collada
