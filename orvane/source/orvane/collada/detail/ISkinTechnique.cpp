// Bone binding by node name and the skinned output buffer of the skin
// techniques' base.
#include "ISkinTechnique.h"

#include <algorithm>
#include <cstdint>

#include "orvane/os.h"
#include "orvane/video/CVertexStreams.h"

namespace orvane::collada::detail {

namespace {

constexpr u32 kSkinAttributes = (1u << video::EVA_SKIN_WEIGHTS) | (1u << video::EVA_SKIN_INDICES);
// Each vertex has 4 bone indices, so more weights than that have no bone.
constexpr u8 kMaxWeightsPerVertex = 4;

const core::matrix4* transformationOf(const scene::ISceneNodePtr& node) {
  return node ? &node->getAbsoluteTransformation() : nullptr;
}

}  // namespace

bool ISkinTechnique::bindBones() {
  if (!(binding.Flags & SBoneBinding::EF_REBIND)) return true;
  if (!rootNode) {
    os::log("Skin bones bound without a root node", ELL_ERROR);
    return false;
  }
  if (skin.BoneCount < 0 || static_cast<size_t>(skin.BoneCount) > skin.BoneNames.size()) {
    os::logf(ELL_ERROR, "Skin of %d bones names only %zu", skin.BoneCount, skin.BoneNames.size());
    return false;
  }
  const size_t count = static_cast<size_t>(skin.BoneCount);
  binding.Nodes.resize(count);
  if (!binding.NameMap.empty()) {
    for (size_t i = 0; i < count; ++i) {
      // A bone the map does not know is entered with an empty UID.
      const core::stringc& uid = binding.NameMap[skin.BoneNames[i]];
      binding.Nodes[i] = transformationOf(rootNode->findNodeByUID(uid.c_str()));
    }
  } else {
    for (size_t i = 0; i < count; ++i)
      binding.Nodes[i] = transformationOf(rootNode->findNodeByScopeID(skin.BoneNames[i].c_str()));
  }
  binding.Flags &= ~SBoneBinding::EF_REBIND;
  return true;
}

bool ISkinTechnique::setupSkinnedOutputBuffer(const scene::CMeshBuffer& source, SSkinnedOutput& output,
                                              const SSkinControllerData& skin) {
  const video::CVertexStreamsPtr& from = source.getVertexStreams();
  if (!from) {
    os::log("Skinned mesh buffer without vertex streams", ELL_ERROR);
    return false;
  }
  const u8 weights = skin.WeightsPerVertex;
  if (weights == 0 || weights > kMaxWeightsPerVertex || !skin.InfluenceBuffer) {
    os::logf(ELL_ERROR, "Skin influences of %u weights per vertex cannot be used", weights);
    return false;
  }
  const u32 stride = (weights + 1u) * 4u;
  const u64 offset = static_cast<u64>(stride) * static_cast<u64>(output.FirstVertex);
  if (output.FirstVertex < 0 || offset + 4 > UINT32_MAX) {
    os::logf(ELL_ERROR, "Skin influences of vertex %d lie outside the influence buffer", output.FirstVertex);
    return false;
  }

  if (!output.Buffer) {
    output.Buffer = new scene::CMeshBuffer(from->getAttributeMask() | kSkinAttributes, source.getPrimitiveStream(), 1);
  }
  const video::CVertexStreamsPtr& to = output.Buffer->getVertexStreams();
  const u8 indices = to ? to->getStreamIndex(video::EVA_SKIN_INDICES) : 255;
  // The weights go to the entry just before the indices (entries are sorted
  // by attribute), so that entry must be theirs.
  if (indices == 255 || indices == 0 || to->getStream(indices - 1u).AttributeId != video::EVA_SKIN_WEIGHTS) {
    os::log("Skinned output buffer lacks bone weights before its bone indices", ELL_ERROR);
    return false;
  }
  output.IndexStream = indices;

  if (from->isPositionQuantized())
    to->setPositionQuantization(from->getPositionScaleOffset().Scale, from->getPositionScaleOffset().Offset);
  const u32 sets = std::min(from->getTexCoordStreamCount(), to->getTexCoordStreamCount());
  for (u32 set = 0; set < sets; ++set) {
    if (from->isTexCoordQuantized(set))
      to->setTexCoordQuantization(set, from->getTexCoordScale(set), from->getTexCoordOffset(set));
    else
      to->clearTexCoordQuantization(set);
  }
  to->setVertexCount(from->getVertexCount());
  to->copyStreams(*from, to->getAttributeMask() & ~kSkinAttributes, 0);

  video::SVertexStream stream;
  stream.Buffer = skin.InfluenceBuffer;
  stream.Offset = static_cast<u32>(offset);
  stream.ValueType = video::EVAVT_UBYTE;
  stream.ArraySize = 4;
  stream.Stride = static_cast<u16>(stride);
  to->setStream(indices, stream);
  stream.Offset += 4;
  stream.ValueType = video::EVAVT_FLOAT;
  stream.ArraySize = weights;
  to->setStream(indices - 1u, stream);
  return true;
}

}  // namespace orvane::collada::detail
