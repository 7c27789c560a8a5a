// Bone binding by node name and the skinned output buffer of the skin
// techniques' base.
#include "ISkinTechnique.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "orvane/os.h"
#include "orvane/video/CMaterialRenderer.h"
#include "orvane/video/CStreamBufferProvider.h"
#include "orvane/video/CVertexStreams.h"
#include "orvane/video/IShader.h"

namespace orvane::collada::detail {

namespace {

// These two bits are added to the source's mask when an output is created and left out when its
// streams are copied, because both streams come from the skin's influence buffer instead.
constexpr u32 kSkinAttributes = (1u << video::EVA_SKIN_WEIGHTS) | (1u << video::EVA_SKIN_INDICES);
// Each vertex has 4 bone indices, so more weights than that have no bone.
constexpr u8 kMaxWeightsPerVertex = 4;

// Hands out the matrix's address, not a copy, so a palette built later reads what the matrix holds
// then. The matrix must therefore outlive the binding that keeps the pointer.
const core::matrix4* transformationOf(const scene::ISceneNodePtr& node) {
  return node ? &node->getAbsoluteTransformation() : nullptr;
}

}  // namespace

// Constructor and destructor are defined here because the entry's unique_ptr needs the complete
// CStreamBufferProvider, which the header only declares.
SSkinEntry::SSkinEntry() = default;
SSkinEntry::~SSkinEntry() = default;

u32 getTechniqueAttributeMask(const video::CMaterialRenderer& renderer, u8 technique) {
  // The range check comes before any pass is asked for, since an entry's technique index starts at
  // 255 and may not name a technique yet.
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

namespace {

using f32x4 = f32 __attribute__((vector_size(16)));

inline f32x4 column(const core::matrix4& m, u32 c) {
  f32x4 v;
  std::memcpy(&v, m.M + 4 * c, sizeof(v));
  return v;
}

// Writes the affine product into `out`. Each column is J0 B[4c] + J1 B[4c+1]
// + J2 B[4c+2] (plus J3 for the translation), summed in that order, with the
// last row made (0, 0, 0, 1). Answers the sum of the elements times 0: NaN
// in some lane when an element is not finite, zeros otherwise.
inline f32x4 affineProductInto(const core::matrix4& joint, const core::matrix4& inverseBind, f32* out) {
  // Elements 3, 7, 11 and 15 of the inverse bind matrix are not read: its last row is taken as (0,
  // 0, 0, 1), which is why j3 enters the translation unscaled. With an unrotated joint at (1, 2,
  // 3) and an inverse translation of (10, 0, 0), c3 becomes (11, 2, 3).
  const f32x4 j0 = column(joint, 0), j1 = column(joint, 1), j2 = column(joint, 2), j3 = column(joint, 3);
  const f32* b = inverseBind.M;
  f32x4 c0 = j0 * b[0] + j1 * b[1] + j2 * b[2];
  f32x4 c1 = j0 * b[4] + j1 * b[5] + j2 * b[6];
  f32x4 c2 = j0 * b[8] + j1 * b[9] + j2 * b[10];
  f32x4 c3 = j0 * b[12] + j1 * b[13] + j2 * b[14] + j3;
  // The last row is overwritten before the finite test below, so a non-finite value in the joint's
  // last row neither reaches the output nor counts as an error.
  c0[3] = 0.0f;
  c1[3] = 0.0f;
  c2[3] = 0.0f;
  c3[3] = 1.0f;
  std::memcpy(out, &c0, sizeof(c0));
  std::memcpy(out + 4, &c1, sizeof(c1));
  std::memcpy(out + 8, &c2, sizeof(c2));
  std::memcpy(out + 12, &c3, sizeof(c3));
  // Under IEEE rules infinity times 0 and NaN times 0 are both NaN, while a finite value gives a
  // zero. Floating-point options that assume finite math would defeat this test.
  return c0 * 0.0f + c1 * 0.0f + c2 * 0.0f + c3 * 0.0f;
}

}  // namespace

core::matrix4 affineProduct(const core::matrix4& joint, const core::matrix4& inverseBind) {
  core::matrix4 out(core::EM4CONST_NOTHING);
  // All 16 floats are written, so the matrix needs no initial value. The finite test's answer is
  // dropped: a caller of this function gets a non-finite product as it is.
  affineProductInto(joint, inverseBind, out.M);
  return out;
}

void ISkinTechnique::buildPalette(std::vector<core::matrix4>& palette) {
  palette.resize(binding.Nodes.size());
  buildPalette(palette.data());
}

void ISkinTechnique::buildPalette(core::matrix4* palette) {
  buildPaletteAt([palette](size_t j) { return palette[j].M; });
}

void ISkinTechnique::buildPalette(f32* const* blocks) {
  buildPaletteAt([blocks](size_t j) { return blocks[j]; });
}

// Works in two passes: the first writes every block and gathers one NaN indicator, the second runs
// only when that indicator fires. `at` can thus be called twice for a bone and must return the
// same readable block both times.
template <class At>
void ISkinTechnique::buildPaletteAt(At at) {
  const size_t count = binding.Nodes.size();
  const size_t inverses = skinData.InverseBindMatrices.size();
  static const core::matrix4 identity;
  // One check for the whole palette; the bones are looked at one by one
  // only when some element is not finite.
  f32x4 zeros{};
  for (size_t j = 0; j < count; ++j) {
    f32* out = at(j);
    if (!out) continue;
    const core::matrix4* joint = binding.Nodes[j];
    if (!joint) {
      std::memcpy(out, identity.M, sizeof(identity.M));
      continue;
    }
    // A bone past the end of the inverse bind list uses the identity, so its palette matrix is the
    // joint's transformation with the last row reset.
    const core::matrix4& inverse = j < inverses ? skinData.InverseBindMatrices[j] : identity;
    zeros += affineProductInto(*joint, inverse, out);
  }
  const f32 sum = zeros[0] + zeros[1] + zeros[2] + zeros[3];
  // Only NaN differs from itself, so equality means that every product was finite. One infinite
  // element is enough: it makes its lane NaN, and the NaN carries through both sums.
  if (sum == sum) return;
  for (size_t j = 0; j < count; ++j) {
    f32* out = at(j);
    if (out && !std::all_of(out, out + 16, [](f32 e) { return std::isfinite(e); }))
      std::memcpy(out, identity.M, sizeof(identity.M));
  }
  // The flag belongs to the technique, so a bone that stays non-finite is replaced at every build
  // but logged once.
  if (!warnedNonFinite) {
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
  // A record is four index bytes followed by one float per weight: 3 weights take 16 bytes, 4
  // weights take 20. setupSkinnedOutputBuffer relies on the same layout.
  const u32 stride = 4u + 4u * weights;
  const void* data = skin.InfluenceBuffer ? skin.InfluenceBuffer->getData() : nullptr;
  const u64 size = skin.InfluenceBuffer ? skin.InfluenceBuffer->getSize() : 0;
  // The product is formed in 64 bits so that a large vertex number cannot wrap and pass. For
  // example, an end of 100 with 3 weights needs 1600 bytes.
  if (!data || static_cast<u64>(end) * stride > size) {
    os::logf(ELL_ERROR,
             "Skin %s: the influences of vertices %u to %u lie outside its influence data; it is not skinned",
             skin.SourceId.c_str(), first, end);
    return false;
  }
  // A negative bone count becomes 0, which makes any index fail the test below.
  const u32 bones = skin.BoneCount > 0 ? static_cast<u32>(skin.BoneCount) : 0;
  const u8* record = static_cast<const u8*>(data) + static_cast<size_t>(first) * stride;
  for (u32 v = first; v < end; ++v, record += stride) {
    // Only index bytes that have a weight are checked; with 2 weights, bytes 2 and 3 of the record
    // are ignored.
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
  // The failures below return with the flag still set, so the next call tries again.
  if (!(binding.Flags & SBoneBinding::EF_REBIND)) return true;
  if (!rootNode) {
    os::log("Skin bones bound without a root node", ELL_ERROR);
    return false;
  }
  // Both loops below index BoneNames up to the bone count, so the count must not exceed the names.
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
  // Cleared even if some bones got no node: they keep a null pointer, which the palette turns into
  // the identity, and are not looked up again until the flag is set.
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
  // A stream's offset has 32 bits, and the weights start 4 bytes after the indices, so that later
  // offset must fit too. With 3 weights and first vertex 10, the indices start at byte 160 and the
  // weights at 164.
  if (output.FirstVertex < 0 || offset + 4 > UINT32_MAX) {
    os::logf(ELL_ERROR, "Skin influences of vertex %d lie outside the influence buffer", output.FirstVertex);
    return false;
  }

  if (!output.Buffer) {
    // A kept buffer retains the attribute mask and primitive stream of the source it was created
    // from; later calls refresh only its streams, vertex count and quantization.
    output.Buffer =
        new scene::CMeshBuffer(from->getAttributeMask() | kSkinAttributes, source.getPrimitiveStream(), 1);
  }
  const video::CVertexStreamsPtr& to = output.Buffer->getVertexStreams();
  // Index 255 stands for a missing stream and is also used when there are no streams at all, so
  // the test below stops before it dereferences `to`.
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
  // The skin attributes are masked out because the source's streams for them, if any, must not
  // replace the influence streams set below.
  to->copyStreams(*from, to->getAttributeMask() & ~kSkinAttributes, 0);

  video::SVertexStream stream;
  stream.Buffer = skin.InfluenceBuffer;
  stream.Offset = static_cast<u32>(offset);
  stream.ValueType = video::EVAVT_UBYTE;
  stream.ArraySize = 4;
  stream.Stride = static_cast<u16>(stride);
  to->setStream(indices, stream);
  // Indices and weights are interleaved in one buffer, so the second stream keeps the buffer and
  // stride and differs in offset, type and size.
  stream.Offset += 4;
  stream.ValueType = video::EVAVT_FLOAT;
  stream.ArraySize = weights;
  to->setStream(indices - 1u, stream);
  return true;
}

}  // namespace orvane::collada::detail
