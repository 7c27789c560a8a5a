// Bone binding by node name and the skinned output buffer of the skin
// techniques' base.
#include "ISkinTechnique.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "orvane/os.h"
#include "orvane/video/CMaterialRenderer.h"
#include "orvane/video/CStreamBufferProvider.h"
#include "orvane/video/CVertexStreams.h"
#include "orvane/video/IShader.h"

namespace orvane::collada::detail {

namespace {

constexpr u32 kSkinAttributes = (1u << video::EVA_SKIN_WEIGHTS) | (1u << video::EVA_SKIN_INDICES);
// Each vertex has 4 bone indices, so more weights than that have no bone.
constexpr u8 kMaxWeightsPerVertex = 4;

const core::matrix4* transformationOf(const scene::ISceneNodePtr& node) {
  return node ? &node->getAbsoluteTransformation() : nullptr;
}

}  // namespace

SSkinEntry::SSkinEntry() = default;
SSkinEntry::~SSkinEntry() = default;

u32 getTechniqueAttributeMask(const video::CMaterialRenderer& renderer, u8 technique) {
  if (technique >= renderer.getTechniqueCount()) return 0;
  u32 mask = 0;
  for (u8 p = 0; p < renderer.getPassCount(technique); ++p)
    if (const video::IShaderPtr& shader = renderer.getPass(technique, p).Shader)
      mask |= shader->getVertexAttributeMask();
  return mask;
}

bool usesSkinningShader(const video::CMaterialRenderer& renderer, u8 technique) {
  if (technique >= renderer.getTechniqueCount()) return false;
  for (u8 p = 0; p < renderer.getPassCount(technique); ++p) {
    const video::IShaderPtr& shader = renderer.getPass(technique, p).Shader;
    if (shader && shader->isSkinned()) return true;
  }
  return false;
}

core::matrix4 affineProduct(const core::matrix4& joint, const core::matrix4& inverseBind) {
  core::matrix4 out(core::EM4CONST_NOTHING);
  for (u32 c = 0; c < 4; ++c) {
    for (u32 r = 0; r < 3; ++r) {
      f32 sum = 0.0f;
      for (u32 k = 0; k < 3; ++k) sum += joint[k * 4 + r] * inverseBind[c * 4 + k];
      out[c * 4 + r] = c == 3 ? sum + joint[12 + r] : sum;
    }
    out[c * 4 + 3] = c == 3 ? 1.0f : 0.0f;
  }
  return out;
}

void ISkinTechnique::buildPalette(std::vector<core::matrix4>& palette) {
  const size_t count = binding.Nodes.size();
  palette.resize(count);
  bool nonFinite = false;
  for (size_t j = 0; j < count; ++j) {
    const core::matrix4* joint = binding.Nodes[j];
    if (!joint) {
      palette[j].makeIdentity();
      continue;
    }
    static const core::matrix4 identity;
    const core::matrix4& inverse =
        j < skinData.InverseBindMatrices.size() ? skinData.InverseBindMatrices[j] : identity;
    palette[j] = affineProduct(*joint, inverse);
    for (u32 e = 0; e < 16; ++e) {
      if (!std::isfinite(palette[j][e])) {
        palette[j].makeIdentity();
        nonFinite = true;
        break;
      }
    }
  }
  if (nonFinite && !warnedNonFinite) {
    warnedNonFinite = true;
    os::logf(ELL_WARNING,
             "Skin %s: a bone's transformation is not finite; its vertices are drawn in bind pose",
             skinData.SourceId.c_str());
  }
}

bool ISkinTechnique::checkInfluences(const SSkinControllerData& skin, u32 first, u32 end) {
  const u8 weights = skin.WeightsPerVertex;
  if (weights == 0 || weights > kMaxWeightsPerVertex) {
    os::logf(ELL_ERROR, "Skin %s has %u weights per vertex; it is not skinned", skin.SourceId.c_str(),
             weights);
    return false;
  }
  const u32 stride = 4u + 4u * weights;
  const void* data = skin.InfluenceBuffer ? skin.InfluenceBuffer->getData() : nullptr;
  const u64 size = skin.InfluenceBuffer ? skin.InfluenceBuffer->getSize() : 0;
  if (!data || static_cast<u64>(end) * stride > size) {
    os::logf(ELL_ERROR,
             "Skin %s: the influences of vertices %u to %u lie outside its influence data; it is not skinned",
             skin.SourceId.c_str(), first, end);
    return false;
  }
  const u32 bones = skin.BoneCount > 0 ? static_cast<u32>(skin.BoneCount) : 0;
  const u8* record = static_cast<const u8*>(data) + static_cast<size_t>(first) * stride;
  for (u32 v = first; v < end; ++v, record += stride) {
    for (u32 k = 0; k < weights; ++k) {
      if (record[k] >= bones) {
        os::logf(ELL_ERROR, "Skin %s: vertex %u names bone %u of %u; it is not skinned",
                 skin.SourceId.c_str(), v, record[k], bones);
        return false;
      }
    }
  }
  return true;
}

bool ISkinTechnique::bindBones() {
  if (!(binding.Flags & SBoneBinding::EF_REBIND)) return true;
  if (!rootNode) {
    os::log("Skin bones bound without a root node", ELL_ERROR);
    return false;
  }
  if (skinData.BoneCount < 0 || static_cast<size_t>(skinData.BoneCount) > skinData.BoneNames.size()) {
    os::logf(ELL_ERROR, "Skin of %d bones names only %zu", skinData.BoneCount, skinData.BoneNames.size());
    return false;
  }
  const size_t count = static_cast<size_t>(skinData.BoneCount);
  binding.Nodes.resize(count);
  if (!binding.NameMap.empty()) {
    for (size_t i = 0; i < count; ++i) {
      // A bone the map does not know is entered with an empty UID.
      const core::stringc& uid = binding.NameMap[skinData.BoneNames[i]];
      binding.Nodes[i] = transformationOf(rootNode->findNodeByUID(uid.c_str()));
    }
  } else {
    for (size_t i = 0; i < count; ++i)
      binding.Nodes[i] = transformationOf(rootNode->findNodeByScopeID(skinData.BoneNames[i].c_str()));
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
    os::logf(ELL_ERROR, "Skin %s: influences of %u weights per vertex cannot be used", skin.SourceId.c_str(),
             weights);
    return false;
  }
  const u32 stride = (weights + 1u) * 4u;
  const u64 offset = static_cast<u64>(stride) * static_cast<u64>(output.FirstVertex);
  if (output.FirstVertex < 0 || offset + 4 > UINT32_MAX) {
    os::logf(ELL_ERROR, "Skin influences of vertex %d lie outside the influence buffer", output.FirstVertex);
    return false;
  }

  if (!output.Buffer) {
    output.Buffer =
        new scene::CMeshBuffer(from->getAttributeMask() | kSkinAttributes, source.getPrimitiveStream(), 1);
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
