// Skinning on the processor: the output's own storage for the attributes the
// material reads, the per-vertex blend by the bone palette, and the
// neutralised bone parameters of a material whose shader would skin again.
#include "CColladaSoftwareSkinTechnique.h"

#include <cstring>

#include "orvane/collada/CColladaMeshBase.h"
#include "orvane/os.h"
#include "orvane/video/CMaterialRenderer.h"
#include "orvane/video/CStreamBufferProvider.h"
#include "orvane/video/CVertexStreams.h"
#include "tbx/core/assert.h"

namespace orvane::collada::detail {
namespace {

// Attribute n has bit n, the same numbering as the masks taken from streams and materials below.
constexpr u32 softwareBit(u32 attribute) { return 1u << attribute; }
constexpr u32 kSkinPositionBit = softwareBit(video::EVA_POSITION);
constexpr u32 kSkinNormalBit = softwareBit(video::EVA_NORMAL);
constexpr u32 kSkinTangentBit = softwareBit(video::EVA_TANGENT0);
constexpr u32 kSkinBinormalBit = softwareBit(video::EVA_BINORMAL0);
constexpr u32 kSoftwareNothingToDo = 16;

bool isSoftwareFloat3(const video::SVertexStream& stream) {
  return stream.ValueType == video::EVAVT_FLOAT && stream.ArraySize == 3;
}

// A float3 stream description without storage.
video::SVertexStream emptySoftwareFloat3() {
  video::SVertexStream stream;
  stream.ValueType = video::EVAVT_FLOAT;
  stream.ArraySize = 3;
  return stream;
}

// The stream of the attribute when it has storage and holds three floats.
const video::SVertexStreamEntry* softwareFloat3Stream(const video::CVertexStreams& streams, u32 attribute) {
  // The end test must come first, because an absent attribute yields end(), which has no entry to
  // read.
  const video::SVertexStreamEntry* entry = streams.cfind(attribute);
  return entry != streams.end() && entry->Buffer && isSoftwareFloat3(*entry) ? entry : nullptr;
}

// Three floats without padding, copied as one 12-byte block to and from the streams.
struct SSkinVec3 {
  f32 x, y, z;
};

SSkinVec3 loadSkinVec3(const u8* at) {
  SSkinVec3 v;
  // Copying bytes works at whatever address the stride leads to, with no alignment needed.
  std::memcpy(&v, at, sizeof(v));
  return v;
}

void storeSkinVec3(u8* at, const SSkinVec3& v) { std::memcpy(at, &v, sizeof(v)); }

// p x M with translation.
void addSkinnedPoint(SSkinVec3& sum, const core::matrix4& m, const SSkinVec3& p, f32 w) {
  // Adds one bone's weighted share, so the caller starts from zero and calls it per influence.
  // Elements 12 to 14 are the translation; weights 0.75 and 0.25 move the point three quarters of
  // the way towards the first bone's result.
  sum.x += w * (m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12]);
  sum.y += w * (m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13]);
  sum.z += w * (m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]);
}

// v x the 3 x 3 part of M.
void addSkinnedVector(SSkinVec3& sum, const core::matrix4& m, const SSkinVec3& v, f32 w) {
  // Directions take no translation. The sum is not brought back to unit length, so blended normals
  // can come out shorter than one.
  sum.x += w * (m[0] * v.x + m[4] * v.y + m[8] * v.z);
  sum.y += w * (m[1] * v.x + m[5] * v.y + m[9] * v.z);
  sum.z += w * (m[2] * v.x + m[6] * v.y + m[10] * v.z);
}

// A source stream and the output stream it is blended into, both mapped.
struct SSkinBlendedStream {
  const u8* From = nullptr;
  u16 FromStride = 0;
  u8* To = nullptr;
  u16 ToStride = 0;
  // The map objects live as long as this struct, so the pointers above are for use within its
  // scope.
  video::SMappedVertexStream FromMap, ToMap;

  // Null entries are accepted and refused with false, which lets callers pass the result of
  // softwareFloat3Stream unchecked. The pointers are set only once both sides are mapped.
  bool map(const video::SVertexStreamEntry* from, const video::SVertexStreamEntry* to, u32 first, u32 flags) {
    if (!from || !to) return false;
    const u8* source = FromMap.map(from, video::EBA_READ);
    u8* target = ToMap.map(to, video::EBA_WRITE, flags);
    if (!source || !target) return false;
    // Widened before multiplying, so a large first vertex times the stride does not overflow 32
    // bits.
    From = source + static_cast<size_t>(first) * from->Stride;
    FromStride = from->Stride;
    To = target + static_cast<size_t>(first) * to->Stride;
    ToStride = to->Stride;
    return true;
  }
};

// The blend of `count` vertices, one loop per set of streams so that no
// vertex tests which streams exist.
template <bool kNormals, bool kFrame>
void blendSkinnedVertices(u32 count, u32 n, const u8* record, const core::matrix4* palette,
                          SSkinBlendedStream& positions, SSkinBlendedStream& normals,
                          SSkinBlendedStream& tangents, SSkinBlendedStream& binormals) {
  // A record is four bone index bytes followed by n float weights: three weights make 4 + 4 * 3 =
  // 16 bytes. The index bytes are there in full even when n is smaller.
  const u32 recordSize = 4 + 4 * n;
  const u8* positionFrom = positions.From;
  u8* positionTo = positions.To;
  const u8* normalFrom = normals.From;
  u8* normalTo = normals.To;
  const u8* tangentFrom = tangents.From;
  u8* tangentTo = tangents.To;
  const u8* binormalFrom = binormals.From;
  u8* binormalTo = binormals.To;
  for (u32 v = 0; v < count; ++v, record += recordSize) {
    SSkinVec3 position{0, 0, 0}, normal{0, 0, 0}, tangent{0, 0, 0}, binormal{0, 0, 0};
    const SSkinVec3 p = loadSkinVec3(positionFrom);
    SSkinVec3 nv{0, 0, 0}, tv{0, 0, 0}, bv{0, 0, 0};
    // Streams outside the chosen variant may be unmapped with null pointers, so reading them has
    // to stay inside these compile-time branches.
    if constexpr (kNormals) nv = loadSkinVec3(normalFrom);
    if constexpr (kFrame) {
      tv = loadSkinVec3(tangentFrom);
      bv = loadSkinVec3(binormalFrom);
    }
    // Room for four weights, matching the four index bytes; n must not be larger.
    f32 weights[4];
    std::memcpy(weights, record + 4, 4 * n);
    for (u32 k = 0; k < n; ++k) {
      const f32 w = weights[k];
      // The first zero weight ends the vertex, so used influences must come first. Weights 0.6,
      // 0.4, 0, 0 cost two matrices, and a weight placed after a zero would be ignored.
      if (w == 0.0f) break;
      // The index is not tested here. It relies on checkInfluences having passed for this range
      // and on the palette holding at least BoneCount matrices.
      const core::matrix4& m = palette[record[k]];
      addSkinnedPoint(position, m, p, w);
      if constexpr (kNormals) addSkinnedVector(normal, m, nv, w);
      if constexpr (kFrame) {
        addSkinnedVector(tangent, m, tv, w);
        addSkinnedVector(binormal, m, bv, w);
      }
    }
    storeSkinVec3(positionTo, position);
    positionFrom += positions.FromStride;
    positionTo += positions.ToStride;
    if constexpr (kNormals) {
      storeSkinVec3(normalTo, normal);
      normalFrom += normals.FromStride;
      normalTo += normals.ToStride;
    }
    if constexpr (kFrame) {
      storeSkinVec3(tangentTo, tangent);
      storeSkinVec3(binormalTo, binormal);
      tangentFrom += tangents.FromStride;
      tangentTo += tangents.ToStride;
      binormalFrom += binormals.FromStride;
      binormalTo += binormals.ToStride;
    }
  }
}

}  // namespace

// Prepares the output for blending: shares the source's streams, gives the attributes to be
// written their own storage, and resets the masks that skin compares. An output that cannot be set
// up or influences that fail their check end it early with false.
bool CColladaSoftwareSkinTechnique::updateEntry(SSkinEntry& entry, const scene::CMeshBuffer& source,
                                                video::IVideoDriver* driver, bool hardwareOnly,
                                                const SDynamicBufferSettings& settings) {
  if (!setupSkinnedOutputBuffer(source, entry.Output, skinData)) return false;
  const video::CVertexStreamsPtr& from = source.getVertexStreams();
  video::CVertexStreams& out = *entry.Output.Buffer->getVertexStreams();
  if (!checkEntryInfluences(entry, source)) return false;

  const u32 attributes = writtenAttributes(entry, *from, hardwareOnly);
  if (!hardwareOnly) {
    // The streams to be written are cut off from the source's buffers first, so that the blend
    // cannot overwrite the bind pose it reads from.
    for (video::SVertexStreamEntry* stream = out.begin(); stream != out.end(); ++stream)
      if (attributes & softwareBit(stream->AttributeId)) out.setStreamAt(stream, emptySoftwareFloat3());
    // The provider is made once per entry and reused by later updates.
    if (!entry.Storage) entry.Storage = std::make_unique<video::CStreamBufferProvider>(driver);
    const u32 status =
        entry.Storage->prepare(out.getVertexCount(), attributes, out, static_cast<u8>(settings.Usage),
                               static_cast<u8>(settings.Copies));
    if (status != video::CStreamBufferProvider::OK) {
      os::logf(ELL_ERROR,
               "Skin %s: no storage for its skinned vertices (status %u); it is drawn in bind pose",
               skinData.SourceId.c_str(), status);
      // The emptied streams get the source's data back, and a zero RequiredMask makes
      // prepareBuffer leave the entry alone.
      out.copyStreams(*from, attributes, 0);
      entry.RequiredMask = 0;
      return false;
    }
  }
  entry.RequiredMask = attributes;
  // Clearing the done bits forces a blend on the next skin call, since the storage may be new.
  entry.DoneMask = 0;

  for (video::SVertexStreamEntry* stream = out.begin(); stream != out.end(); ++stream) {
    const u32 bit = softwareBit(stream->AttributeId);
    // Skinnable attributes that are not blended are emptied, so that bind pose normals, say, are
    // not drawn with skinned positions. With hardwareOnly the written set is empty and this
    // applies to the positions as well.
    if ((bit & SKINNABLE_ATTRIBUTES) && !(bit & attributes)) out.setStreamAt(stream, emptySoftwareFloat3());
  }

  mShaderSkinning = drawsWithSkinningShader(entry);
  if (mShaderSkinning) {
    if (skinData.InfluenceBuffer) skinData.InfluenceBuffer->setUsage(video::EBU_STATIC);
    if (video::SVertexStreamEntry* indices = out.find(video::EVA_SKIN_INDICES); indices != out.end()) {
      // Only the buffer is dropped from the index stream. Its offset is kept because skin uses it
      // to locate the influence records.
      video::SVertexStream kept = *indices;
      kept.Buffer = nullptr;
      out.setStreamAt(indices, kept);
    }
    TBX_ASSERT_MSG(
        false,
        "[Orvane] - Performance warning.\n\nThe software skinning technique is used with a hardware "
        "skinning shader. That means that something is not compatible with the hardware technique. The "
        "most common case is that the mesh is using more bones than the shader can handle.\n\nWhile "
        "initializing <%s> skin controller\nBones used: %d\n",
        skinData.SourceId.c_str(), skinData.BoneCount);
  }
  return !hardwareOnly;
}

// Takes over an output that already exists, without creating storage. What will be blended is the
// wanted set, cut down to the streams that lie in the given storage.
bool CColladaSoftwareSkinTechnique::adoptEntry(SSkinEntry& entry, const scene::CMeshBuffer& source,
                                               bool hardwareOnly, const IReferenceCounted* storage) {
  const video::CVertexStreamsPtr& from = source.getVertexStreams();
  const video::CVertexStreamsPtr& out =
      entry.Output.Buffer ? entry.Output.Buffer->getVertexStreams() : nullptr;
  if (!from || !out) return false;
  entry.Output.IndexStream = out->getStreamIndex(video::EVA_SKIN_INDICES);
  if (!checkEntryInfluences(entry, source)) return false;
  u32 attributes = writtenAttributes(entry, *from, hardwareOnly);
  // Only streams in the output's storage are written: where it could not be
  // made the output shares the source's streams.
  u32 stored = 0;
  for (const video::SVertexStreamEntry& stream : static_cast<const video::CVertexStreams&>(*out))
    if (storage && static_cast<const IReferenceCounted*>(stream.Buffer.get()) == storage)
      stored |= softwareBit(stream.AttributeId);
  attributes &= stored;
  // skin blends nothing without positions, so storage holding only other attributes is treated as
  // none.
  if (!(attributes & kSkinPositionBit)) attributes = 0;
  entry.RequiredMask = attributes;
  entry.DoneMask = 0;
  mShaderSkinning = drawsWithSkinningShader(entry);
  if (mShaderSkinning && skinData.InfluenceBuffer) skinData.InfluenceBuffer->setUsage(video::EBU_STATIC);
  return !hardwareOnly && attributes != 0;
}

bool CColladaSoftwareSkinTechnique::checkEntryInfluences(SSkinEntry& entry,
                                                         const scene::CMeshBuffer& source) const {
  // The verdict is kept in the entry, so the vertex range is scanned once and later calls return
  // the stored answer.
  if (!entry.InfluencesChecked) {
    const video::CPrimitiveStream& range = source.getPrimitiveStream();
    const u32 first = static_cast<u32>(entry.Output.FirstVertex);
    // Influence records are numbered across the skin: with FirstVertex 100 and a range of 0 to 50,
    // records 100 to 150 are checked.
    entry.Skinnable = checkInfluences(skinData, first + range.getFirstVertex(), first + range.getVertexEnd());
    entry.InfluencesChecked = true;
  }
  return entry.Skinnable;
}

u32 CColladaSoftwareSkinTechnique::writtenAttributes(const SSkinEntry& entry,
                                                     const video::CVertexStreams& from, bool hardwareOnly) {
  if (hardwareOnly) return 0;
  const u32 present = from.getAttributeMask() & SKINNABLE_ATTRIBUTES;
  const u32 used = collada::getTechniqueAttributeMask(entry.Material.get());
  // Limits the work to what the material reads, plus what was blended before. A source with
  // positions, normals and tangents under a material reading positions and normals yields those
  // two.
  const u32 attributes = present & (used | entry.PreviousDoneMask);
  // A material that reads none of them still draws the positions.
  return attributes != 0 ? attributes : present & kSkinPositionBit;
}

bool CColladaSoftwareSkinTechnique::drawsWithSkinningShader(const SSkinEntry& entry) {
  // An entry without a material or renderer counts as not skinning in a shader.
  const video::CMaterialRenderer* renderer =
      entry.Material ? entry.Material->getMaterialRenderer().get() : nullptr;
  return renderer && usesSkinningShader(*renderer, entry.TechniqueIndex);
}

// Blends the entry's vertices if something needed is still missing, then adjusts the material. The
// blend needs unquantized float3 positions, influences and a non-empty range; normals and the
// tangent frame are added when their streams allow it.
void CColladaSoftwareSkinTechnique::skin(u32 index, SSkinEntry& entry, const scene::CMeshBuffer& source,
                                         const video::CMaterialPtr& material) {
  if (!entry.Output.Buffer || !source.getVertexStreams()) return;
  bindBones();
  const video::CVertexStreams& from = *source.getVertexStreams();
  const video::CVertexStreams& out = *entry.Output.Buffer->getVertexStreams();
  const u32 used = collada::getTechniqueAttributeMask(material.get()) & 0x3FFFFFF & out.getAttributeMask() &
                   SKINNABLE_ATTRIBUTES;
  // The material passed here may read more than the entry was prepared for, so its attributes are
  // added to the required ones.
  const u32 need = entry.RequiredMask | used;
  // With positions and normals both needed and done, a repeated call skips the blend. A material
  // that also reads tangents changes need and makes it run again.
  if (need != entry.DoneMask && entry.Skinnable) {
    entry.DoneMask |= entry.RequiredMask != 0 ? need : 0u;

    const video::CPrimitiveStream& range = source.getPrimitiveStream();
    const u32 first = range.getFirstVertex();
    const u32 end = range.getVertexEnd();
    // The top bit of index is a flag, not part of the number: it requests that the old contents of
    // the target be discarded on mapping.
    const u32 flags = (index & 0x80000000u) ? video::EBMF_INVALIDATE : 0u;
    const u32 n = skinData.WeightsPerVertex;
    const u32 recordSize = 4 + 4 * n;
    const u8* influences =
        skinData.InfluenceBuffer ? static_cast<const u8*>(skinData.InfluenceBuffer->getData()) : nullptr;
    const video::SVertexStreamEntry* indices = out.cfind(video::EVA_SKIN_INDICES);

    SSkinBlendedStream positions, normals, tangents, binormals;
    // Without mapped positions no other stream is blended either, because each variant of the loop
    // writes positions.
    const bool havePositions = softwareFloat3Stream(from, video::EVA_POSITION) &&
                               !from.isPositionQuantized() &&
                               positions.map(softwareFloat3Stream(from, video::EVA_POSITION),
                                             softwareFloat3Stream(out, video::EVA_POSITION), first, flags);
    if (havePositions && influences && indices != out.end() && end > first) {
      const bool haveNormals =
          (need & kSkinNormalBit) && normals.map(softwareFloat3Stream(from, video::EVA_NORMAL),
                                                 softwareFloat3Stream(out, video::EVA_NORMAL), first, flags);
      // The frame goes with the normals as a unit: if either tangents or binormals are not needed
      // or cannot be mapped, neither is blended.
      const bool haveFrame = haveNormals && (need & kSkinTangentBit) && (need & kSkinBinormalBit) &&
                             tangents.map(softwareFloat3Stream(from, video::EVA_TANGENT0),
                                          softwareFloat3Stream(out, video::EVA_TANGENT0), first, flags) &&
                             binormals.map(softwareFloat3Stream(from, video::EVA_BINORMAL0),
                                           softwareFloat3Stream(out, video::EVA_BINORMAL0), first, flags);
      // Built after the mapping checks, so the bone matrices are not computed for an entry that
      // cannot be blended.
      buildPalette(mPalette);
      // The influences were checked against the skin's bone count; a binding
      // of fewer bones (no root to bind to) draws the others in bind pose.
      if (mPalette.size() < static_cast<size_t>(skinData.BoneCount))
        mPalette.resize(static_cast<size_t>(skinData.BoneCount), core::matrix4());
      // Records start at the index stream's offset and are addressed by vertex: with four weights
      // a record is 20 bytes, so vertex 10 starts 200 bytes further on.
      const u8* record = influences + indices->Offset + static_cast<size_t>(first) * recordSize;
      const u32 count = end - first;
      if (haveFrame)
        blendSkinnedVertices<true, true>(count, n, record, mPalette.data(), positions, normals, tangents,
                                         binormals);
      else if (haveNormals)
        blendSkinnedVertices<true, false>(count, n, record, mPalette.data(), positions, normals, tangents,
                                          binormals);
      else
        blendSkinnedVertices<false, false>(count, n, record, mPalette.data(), positions, normals, tangents,
                                           binormals);
      ++mBlendCount;
    }
  }
  // Outside the test above, because a call that skips the blend may still bring a material whose
  // bone parameters have not been set.
  if (mShaderSkinning && material) neutralizeShaderSkinning(*material);
}

// The vertices are already skinned, so the bones become identity matrices: a shader blending them
// with weights that add up to one gets the same position back.
void CColladaSoftwareSkinTechnique::neutralizeShaderSkinning(video::CMaterial& material) const {
  const video::CMaterialRenderer* renderer = material.getMaterialRenderer().get();
  if (!renderer) return;
  const u16 bones = renderer->findParameterOfType(video::ESPT_BONE_MATRICES);
  if (bones != 0xFFFF) {
    const video::SShaderParameterDef* def = renderer->getParameterDef(bones);
    const core::matrix4 identity;
    // Covers the whole array rather than the skin's bones, as the vertices may index any element;
    // without a definition the loop does not run.
    for (u32 e = 0; def && e < def->ArraySize; ++e) material.setParameter(bones, e, identity);
  }
  const u16 mask = renderer->findParameterOfType(video::ESPT_WEIGHT_MASK);
  if (mask != 0xFFFF) {
    const u32 n = skinData.WeightsPerVertex;
    // One lane per weight in use: three weights give (1, 1, 1, 0).
    material.setParameter(
        mask, 0,
        core::vector4df(n > 0 ? 1.0f : 0.0f, n > 1 ? 1.0f : 0.0f, n > 2 ? 1.0f : 0.0f, n > 3 ? 1.0f : 0.0f));
  }
}

// The pass does not matter: the done bits in the entry keep a later pass from blending again. The
// result is the same constant whether or not skinning ran.
u32 CColladaSoftwareSkinTechnique::prepareBuffer(u32 pass, u32 index, video::IVideoDriver*, SSkinEntry& entry,
                                                 const scene::CMeshBuffer& source) {
  (void)pass;
  // A zero mask marks an entry with nothing to blend, such as one whose storage could not be made.
  if (!entry.Output.Buffer || entry.RequiredMask == 0) return kSoftwareNothingToDo;
  const video::CVertexStreams& out = *entry.Output.Buffer->getVertexStreams();
  // Positions without a buffer leave no target to blend into.
  if (!out.getPositionStream().Buffer) return kSoftwareNothingToDo;
  skin(index, entry, source);
  return kSoftwareNothingToDo;
}

}  // namespace orvane::collada::detail
