// The batching object of a shader: interleaved batch layout, one batch
// material per shader, the batch comparison and the geometry append.
#include "CShaderBatchAdapter.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "orvane/core/makeRandomName.h"
#include "orvane/core/matrix4.h"
#include "orvane/os.h"
#include "orvane/video/CBatchMeshBuffer.h"
#include "orvane/video/CMaterialRenderer.h"
#include "orvane/video/CMaterialRendererManager.h"
#include "orvane/video/CVertexAttributeMap.h"
#include "orvane/video/IVideoDriver.h"
#include "tbx/core/assert.h"

namespace orvane::video {

namespace {

// Rounds up to the next multiple of four and leaves multiples alone: 13 gives 16, and 16 stays 16.
u32 alignUp4(u32 value) { return (value + 3u) & ~3u; }

// The component type and count an attribute takes in a batch; false for the
// attributes a batch cannot hold (skin weights, skin indices, custom).
bool batchAttributeFormat(u8 attribute, u16& valueType, u8& count) {
  // Only the attribute id decides the format, so source data stored in another format has to be
  // converted to this one when it is appended.
  if (attribute == EVA_POSITION || attribute == EVA_NORMAL ||
      (attribute >= EVA_TANGENT0 && attribute <= EVA_BINORMAL3)) {
    valueType = EVAVT_FLOAT;
    count = 3;
  } else if (attribute >= EVA_TEXCOORD0 && attribute <= EVA_TEXCOORD13) {
    valueType = EVAVT_FLOAT;
    count = 2;
  } else if (attribute == EVA_COLOR0 || attribute == EVA_COLOR1) {
    valueType = EVAVT_UBYTE;
    count = 4;
  } else if (attribute == EVA_INSTANCE_ID) {
    valueType = EVAVT_UBYTE;
    count = 1;
  } else {
    // Both outputs stay untouched here, so the caller must not use them after a false result.
    return false;
  }
  return true;
}

// The elements of a matrix parameter set to the identity.
template <typename Matrix>
void setIdentity(CMaterial& material, u16 id, u16 arraySize) {
  // Relies on the default constructor of the matrix type yielding the identity.
  const Matrix identity;
  for (u32 i = 0; i < arraySize; ++i) material.setParameter(id, i, identity);
}

// Every element of a float2 or float3 parameter set to one value.
void fillVector(CMaterial& material, const SShaderParameterDef& def, u16 id, f32 value) {
  // A parameter of any other value type passes through the loop with nothing written.
  for (u32 i = 0; i < def.ArraySize; ++i) {
    if (def.ValueType == ESPVT_FLOAT_VECTOR_2)
      material.setParameter(id, i, core::vector2df(value, value));
    else if (def.ValueType == ESPVT_FLOAT_VECTOR_3)
      material.setParameter(id, i, core::vector3df(value, value, value));
  }
}

// The source's value of a parameter of the same type and size, copied.
bool copyValue(CMaterial& target, u16 targetId, const CMaterial& source, u16 sourceId,
               const SShaderParameterDef& def) {
  // The count and value type come from the source's definition and are applied to the target as
  // well, so the caller must have checked that both definitions agree. copyParameters does so
  // before calling.
  const u16 count = def.ArraySize;
  if (isSamplerValueType(def.ValueType)) {
    bool ok = true;
    for (u32 i = 0; i < count; ++i) {
      ITexture* texture = nullptr;
      // The running result stands last in the chain, so a failed element doesn't stop the later
      // ones from being tried, yet one failure still makes the whole result false.
      ok = source.getParameter(sourceId, i, texture) && target.setParameter(targetId, i, texture) && ok;
    }
    return ok;
  }
  if (def.ValueType == ESPVT_LIGHT) {
    bool ok = true;
    for (u32 i = 0; i < count; ++i) {
      SLightPtr light;
      ok = source.getParameter(sourceId, i, light) && target.setParameter(targetId, i, light) && ok;
    }
    return ok;
  }
  if (def.ValueType == ESPVT_FLOAT_MATRIX_4) {
    // Matrices go through a temporary array, because the source is read as matrix4 values and the
    // target's converting write then takes the whole array at once.
    std::vector<core::matrix4> values(count);
    return source.getParameter(sourceId, values.data()) &&
           target.setParameterConverted(targetId, values.data(), 0, count);
  }
  if (def.ValueType < ESPVT_INT) {
    // Bytes have no converting write: element by element as integers.
    const u32 size = getShaderParameterValueTypeSize(def.ValueType);
    const SShaderParameterDef* targetDef = target.getParameterDef(targetId);
    if (!targetDef || size == 0) return false;
    // Index serves as a byte offset into the parameter block on both sides. The two offsets may
    // differ, so each material's own definition is used.
    std::memcpy(const_cast<u8*>(target.getParameterBlock()) + targetDef->Index,
                source.getParameterBlock() + def.Index, size_t(size) * count);
    // The bytes were written around the material's setters, so the change has to be announced by
    // hand.
    target.setDirty();
    return true;
  }
  return target.setParameterConverted(targetId, def.ValueType, source.getParameterBlock() + def.Index, 0,
                                      count);
}

}  // namespace

CShaderBatchAdapter::CShaderBatchAdapter(IShaderPtr shader)
    : mShader(std::move(shader)), mAttributeMap(new CMaterialVertexAttributeMap(1)) {
  // A null shader is accepted: there are then no instance parameters, and the layout comes down to
  // the position alone.
  if (mShader) {
    for (u8 stage = 0; stage < ESS_COUNT; ++stage) {
      const u16 count = mShader->getParameterCount(stage, ESPS_MAIN);
      for (u16 i = 0; i < count; ++i) {
        const SShaderParameterDef* def = mShader->getParameter(i, stage, ESPS_MAIN);
        // One instanciable parameter in any stage is enough. The flag is later handed to the
        // parameter comparison in areBatchable.
        if (def && (def->Flags & ESPF_INSTANCIABLE)) mHasInstanceParameters = true;
      }
    }
  }
  computeLayout();
}

CShaderBatchAdapter::~CShaderBatchAdapter() {
  // The owner's list holds the batch material too: when only its reference
  // would be left, the material leaves the list with ours.
  if (mBatchMaterial && mBatchMaterial->getOwner() && mBatchMaterial->getReferenceCount() == 2)
    mBatchMaterial->removeFromOwnerList();
}

// ---- vertex layout ---------------------------------------------------------

void CShaderBatchAdapter::computeLayout() {
  // Starts from a clean state and works in two passes: first collect the distinct attributes in
  // the shader's order, then give each one its place in the interleaved vertex. The other layout
  // methods read the result from mLayout, mStride and mUnplaceableMask.
  mLayout.clear();
  mUnplaceableMask = 0;
  std::vector<u8> attributes;
  u32 seen = 0;
  if (mShader) {
    for (u8 i = 0; i < mShader->getVertexAttributeCount(); ++i) {
      const u8 attribute = mShader->getVertexAttribute(i).Type;
      // The range test comes first because the attribute is used as a shift count; an id beyond
      // the known ones is dropped, and a repeated one is taken once.
      if (attribute >= EVA_COUNT || (seen >> attribute) & 1u) continue;
      seen |= 1u << attribute;
      attributes.push_back(attribute);
    }
  }
  // A batch is drawn from its positions: a shader that reads none still gets them.
  if (!(seen & 1u)) attributes.insert(attributes.begin(), u8(EVA_POSITION));

  u32 offset = 0;
  u8 nextTexCoord = EVA_TEXCOORD0;
  for (const u8 attribute : attributes) {
    SLayoutEntry entry{};
    if (!batchAttributeFormat(attribute, entry.ValueType, entry.Count)) {
      // Such an attribute gets no entry and takes no space. It is only remembered here, and
      // describeVertexLayout later refuses the whole layout because of it.
      mUnplaceableMask |= 1u << attribute;
      continue;
    }
    // Each attribute starts on a four-byte boundary. With 4-byte floats, position, color and
    // instance id lie at 0, 12 and 16; the last ends at 17, and the stride becomes 20.
    offset = alignUp4(offset);
    entry.ShaderAttribute = attribute;
    entry.BatchAttribute = attribute;
    // Texture coordinates are renumbered without gaps in the order the shader lists them. A shader
    // reading EVA_TEXCOORD0 and EVA_TEXCOORD3 gets batch coordinates 0 and 1, while
    // ShaderAttribute keeps the original id for the mapping.
    if (attribute >= EVA_TEXCOORD0 && attribute <= EVA_TEXCOORD13) entry.BatchAttribute = nextTexCoord++;
    entry.Offset = offset;
    mLayout.push_back(entry);
    offset += getVertexAttributeValueTypeSize(entry.ValueType) * entry.Count;
  }
  mStride = static_cast<u16>(alignUp4(offset));
}

void CShaderBatchAdapter::createBatchVertexStreams(CVertexStreamsPtr& streams,
                                                   CVertexAttributeMapPtr& map) const {
  // Makes streams that carry the layout but no buffer; attachBatchBuffer sets the buffer on the
  // streams of a batch. The mask and the coordinate count must be complete before the streams are
  // created, hence the separate first loop.
  u32 mask = 0;
  u8 texCoords = 0;
  for (const SLayoutEntry& entry : mLayout) {
    mask |= 1u << entry.BatchAttribute;
    if (entry.BatchAttribute >= EVA_TEXCOORD0 && entry.BatchAttribute <= EVA_TEXCOORD13) ++texCoords;
  }
  streams = CVertexStreams::createFromTexCoordCount(texCoords, mask);
  map = new CVertexAttributeMap();
  for (const SLayoutEntry& entry : mLayout) {
    SVertexStream stream;
    stream.Offset = entry.Offset;
    stream.ValueType = entry.ValueType;
    stream.ArraySize = entry.Count;
    stream.Stride = mStride;
    streams->setStreamAt(streams->find(entry.BatchAttribute), stream);
    // The map is keyed by the id the shader uses, but leads to the stream of the renumbered batch
    // attribute.
    map->setStreamIndex(entry.ShaderAttribute,
                        static_cast<s8>(streams->getStreamIndex(entry.BatchAttribute)));
  }
}

bool CShaderBatchAdapter::describeVertexLayout(IVertexLayoutBuilder& builder) const {
  // Fails before the builder is touched, so no partial layout is begun for a shader whose inputs
  // can't all be supplied.
  if (mUnplaceableMask) {
    os::logf(ELL_ERROR,
             "Batching: the shader \"%s\" reads skin weights, skin indices or custom data (mask 0x%x), "
             "which a batch cannot hold.",
             mShader ? mShader->getName() : "", mUnplaceableMask);
    return false;
  }
  builder.begin();
  for (const SLayoutEntry& entry : mLayout)
    builder.addAttribute(entry.BatchAttribute, entry.Offset, entry.ValueType, entry.Count);
  return builder.end(mStride);
}

void CShaderBatchAdapter::attachBatchBuffer(CBatchMeshBuffer* buffer) {
  if (!buffer) return;
  CVertexStreams& streams = *buffer->getVertexStreams();
  // Every stream is reset first, so a stream the layout doesn't use keeps no buffer or offset from
  // earlier. The attribute id is saved and written back, because the lookups below find streams by
  // it.
  for (SVertexStreamEntry& entry : streams) {
    const u16 attribute = entry.AttributeId;
    static_cast<SVertexStream&>(entry) = SVertexStream();
    entry.AttributeId = attribute;
  }
  std::vector<u8> signature;
  // Clears the whole attribute row before filling it, so an attribute outside the layout reads as
  // unused instead of pointing at a stream of the previous buffer.
  for (u32 a = 0; a < EVA_COUNT; ++a)
    mAttributeMap->setStreamIndex(0, u8(a), CMaterialVertexAttributeMap::UNUSED);
  for (const SLayoutEntry& entry : mLayout) {
    SVertexStreamEntry* slot = streams.find(entry.BatchAttribute);
    // An entry the buffer has no stream for is passed over entirely: it gets neither a mapping nor
    // a part in the signature.
    if (slot == streams.end()) continue;
    SVertexStream stream;
    stream.Buffer = buffer->getVertexBuffer();
    stream.Offset = entry.Offset;
    stream.ValueType = entry.ValueType;
    stream.ArraySize = entry.Count;
    stream.Stride = mStride;
    streams.setStreamAt(slot, stream);
    mAttributeMap->setStreamIndex(0, entry.ShaderAttribute, streams.getStreamIndex(entry.BatchAttribute));
    // Eight bytes describe one entry, with offset and stride split low byte first. An offset of 12
    // and a stride of 20 give 12, 0, 20, 0 at the end, so buffers with equal layouts get equal
    // signatures.
    const u8 bytes[] = {entry.ShaderAttribute, entry.BatchAttribute,  u8(entry.ValueType), entry.Count,
                        u8(entry.Offset),      u8(entry.Offset >> 8), u8(mStride),         u8(mStride >> 8)};
    signature.insert(signature.end(), std::begin(bytes), std::end(bytes));
  }
  buffer->setFormat(mStride, std::move(signature));
  // The kept decision names streams by address: a new batch buffer starts it afresh.
  mPlan = {};
}

// ---- batch material ----------------------------------------------------------

CMaterial* CShaderBatchAdapter::getBatchMaterial(const CMaterial* source, u8 technique) {
  if (!source) return nullptr;
  // Builds the renderer and material on the first successful call and reuses them afterwards.
  // Later calls refresh only the render state and the parameter values; the shader and the
  // parameter definitions stay those of the first source, so callers should pass sources that
  // share them.
  const CMaterialRendererPtr& renderer = source->getMaterialRenderer();
  if (!renderer || technique >= renderer->getTechniqueCount() || renderer->getPassCount(technique) == 0)
    return nullptr;
  const SRenderPass& sourcePass = renderer->getPass(technique, 0);
  if (!mBatchMaterial) {
    // The technique's first pass on the source's parameters, under a new name.
    const STechnique& copied = renderer->getTechnique(technique);
    // The pass, technique and renderer descriptions are locals that point at one another, so they
    // must all stay alive until allocate returns.
    SMaterialRendererPassSource pass;
    pass.RenderState = sourcePass.RenderState;
    pass.Shader = sourcePass.Shader.get();
    pass.BindingSlots = sourcePass.DefinitionList;
    pass.AutomaticCount = sourcePass.AutomaticCount;
    SMaterialRendererTechniqueSource techniqueSource;
    techniqueSource.Name = copied.Name;
    techniqueSource.Passes = &pass;
    techniqueSource.PassCount = 1;
    IVideoDriver* driver = renderer->getVideoDriver();
    CMaterialRendererManager* manager = driver ? driver->getMaterialRendererManager() : nullptr;
    // The copy needs a name of its own beside the original renderer. The manager supplies one if
    // the driver has it; otherwise a random suffix is added.
    const core::stringc rendererName =
        manager ? manager->createUniqueMaterialRendererName(renderer->getName())
                : core::stringc(renderer->getName()) + "_" + core::makeRandomName(10);
    SMaterialRendererSource definition;
    definition.Driver = driver;
    definition.Name = rendererName.c_str();
    definition.Techniques = &techniqueSource;
    definition.TechniqueCount = 1;
    definition.Parameters = renderer->getParameterDef(0);
    definition.ParameterCount = renderer->getParameterCount();
    definition.DefaultValueSize = renderer->getParameterDataSize();
    if (!CMaterialRenderer::allocate(mBatchRenderer, definition)) {
      os::logf(ELL_ERROR, "Batching: cannot make the batch renderer of \"%s\".", renderer->getName());
      // Cleared so that a failed attempt leaves nothing behind; mBatchMaterial is still null, so
      // the next call tries again.
      mBatchRenderer = nullptr;
      return nullptr;
    }
    std::string name = source->getName() ? source->getName() : "";
    name += "_";
    name += core::makeRandomName(10).c_str();
    mBatchMaterial = CMaterial::allocate(mBatchRenderer, name.c_str(), 0);
    if (!mBatchMaterial) return nullptr;
  } else {
    SRenderPass& batchPass = const_cast<SRenderPass&>(mBatchRenderer->getPass(0, 0));
    // The state is set only when its bytes differ, which spares the pass an update when nothing
    // changed.
    if (std::memcmp(&batchPass.RenderState, &sourcePass.RenderState, sizeof(SRenderState)) != 0)
      batchPass.setRenderState(sourcePass.RenderState);
  }
  // Runs on reuse too, so the batch material takes the values of the latest source.
  copyParameters(*source, technique);
  return mBatchMaterial.get();
}

void CShaderBatchAdapter::copyParameters(const CMaterial& source, u8 technique) {
  const SRenderPass& sourcePass = source.getMaterialRenderer()->getPass(technique, 0);
  const SRenderPass& batchPass = mBatchRenderer->getPass(0, 0);
  if (!sourcePass.DefinitionList || !batchPass.DefinitionList) return;
  // Parameters are paired by their position in the two definition lists, not by name. That works
  // because the batch pass was built from the source pass's list; the shorter length keeps both
  // reads in bounds.
  const u16 length = std::min(sourcePass.getDefinitionCount(), batchPass.getDefinitionCount());
  CMaterial& batch = *mBatchMaterial;
  for (u16 k = 0; k < length; ++k) {
    const u16 batchId = batchPass.DefinitionList[k];
    const u16 sourceId = sourcePass.DefinitionList[k];
    // A global binding names no parameter of the material itself, so there is nothing to store for
    // it.
    if (batchId & SRenderPass::GLOBAL_BINDING) continue;
    const SShaderParameterDef* def = batch.getParameterDef(batchId);
    if (!def) continue;
    // Instanciable parameters may differ from item to item, so no single source's value is written
    // into the shared material.
    if (def->Flags & ESPF_INSTANCIABLE) continue;
    const bool sourceHas = !(sourceId & SRenderPass::GLOBAL_BINDING);
    const SShaderParameterDef* sourceDef = sourceHas ? source.getParameterDef(sourceId) : nullptr;
    TBX_ASSERT(!sourceDef || (sourceDef->Flags & ESPF_INSTANCIABLE) == (def->Flags & ESPF_INSTANCIABLE));
    switch (def->Type) {
      case ESPT_TEXTURE: {
        for (u32 i = 0; i < def->ArraySize; ++i) {
          ITexture* texture = nullptr;
          if (sourceDef) source.getParameter(sourceId, i, texture);
          // A region of another texture (an atlas) is drawn from that one.
          if (texture && sourceDef && sourceDef->Extra != SShaderParameterDef::NO_EXTRA &&
              texture->getParent())
            texture = texture->getParent().get();
          // Written even when the texture is null, so a slot the source leaves empty doesn't keep
          // the texture of an earlier source.
          batch.setParameter(batchId, i, texture);
        }
        break;
      }
      case ESPT_TEXTURE_MATRIX:
        if (def->ValueType == ESPVT_FLOAT_MATRIX_3)
          setIdentity<core::matrix3>(batch, batchId, def->ArraySize);
        else if (def->ValueType == ESPVT_FLOAT_MATRIX_4)
          setIdentity<core::matrix4>(batch, batchId, def->ArraySize);
        break;
      case ESPT_INSTANCE_TABLE:
        break;
      case ESPT_TEXCOORD_SCALE_OFFSET:
        // A scale of 1 and an offset of 0 leave coordinates unchanged: 0.25 becomes 0.25 * 1 + 0.
        // The source's own scale and offset are deliberately not copied, and the same holds for
        // the separate scale and offset cases below.
        for (u32 i = 0; i < def->ArraySize; ++i)
          batch.setParameterConverted(batchId, i, core::vector4df(1, 1, 0, 0));
        break;
      case ESPT_TEXCOORD_SCALE:
        fillVector(batch, *def, batchId, 1.f);
        break;
      case ESPT_TEXCOORD_OFFSET:
        fillVector(batch, *def, batchId, 0.f);
        break;
      default:
        // Without a source definition the batch material keeps the value it already has.
        if (!sourceDef) break;
        // copyValue uses the source's type and size for both sides, so a mismatch must be stopped
        // here or it would write past the target's parameter.
        if (sourceDef->Type != def->Type || sourceDef->ValueType != def->ValueType ||
            sourceDef->ArraySize != def->ArraySize) {
          os::logf(
              ELL_WARNING,
              "Batching: the parameter \"%s\" of the material \"%s\" does not match the batch material's and "
              "is not copied.",
              sourceDef->Name.text(), source.getName() ? source.getName() : "");
          break;
        }
        copyValue(batch, batchId, source, sourceId, *sourceDef);
        break;
    }
  }
}

void CShaderBatchAdapter::makeBatchMaterial(CMaterialPtr& out, const CMaterialPtr& material, u8 technique) {
  // On success this also records what later draws are compared with: a clone of the material and
  // its technique. On failure the clone is null, which makes isCompatible answer false.
  out = getBatchMaterial(material.get(), technique);
  mSourceValues = out ? material->clone() : nullptr;
  mSourceTechnique = out ? technique : 255;
  // The kept decision names the renderer and its shader by address.
  mPlan = {};
}

bool CShaderBatchAdapter::areBatchable(const CMaterial* a, u8 techniqueA, const CMaterial* b,
                                       u8 techniqueB) const {
  TBX_ASSERT_MSG(a != nullptr, "comparing a null material for batching");
  if (!a || !b) return false;
  // Both materials must have a renderer by this point. The techniques are checked before any pass
  // is fetched, and the tests run from cheap to costly, with the parameters last.
  if (techniqueA >= a->getMaterialRenderer()->getTechniqueCount() ||
      techniqueB >= b->getMaterialRenderer()->getTechniqueCount())
    return false;
  // Only single-pass techniques qualify, since the batch renderer is built from one pass.
  if (a->getMaterialRenderer()->getPassCount(techniqueA) != 1 ||
      b->getMaterialRenderer()->getPassCount(techniqueB) != 1)
    return false;
  const SRenderPass& passA = a->getMaterialRenderer()->getPass(techniqueA, 0);
  const SRenderPass& passB = b->getMaterialRenderer()->getPass(techniqueB, 0);
  // The shader must be the same object, and the render states must match byte for byte.
  if (passA.Shader != passB.Shader ||
      std::memcmp(&passA.RenderState, &passB.RenderState, sizeof(SRenderState)) != 0)
    return false;
  return a->hasSameParameters(techniqueA, 1, *b, techniqueB, MATERIAL_COMPARE_MASK, mHasInstanceParameters);
}

bool CShaderBatchAdapter::isBatchableWithBatchMaterial(u8 techniqueA, const CMaterial* b,
                                                       u8 techniqueB) const {
  // The local pointer keeps the batch material alive during the comparison. Its renderer has one
  // technique, so any techniqueA other than 0 yields false.
  const CMaterialPtr held = mBatchMaterial;
  return held && areBatchable(held.get(), techniqueA, b, techniqueB);
}

bool CShaderBatchAdapter::isCompatible(const CMaterialPtr& material, u8 technique) {
  // Compares with the cloned source, not the batch material: copyParameters replaces texture
  // transforms with neutral values and atlas regions with their parents, so the batch material no
  // longer shows what the source held.
  return mSourceValues && areBatchable(mSourceValues.get(), mSourceTechnique, material.get(), technique);
}

// ---- geometry ------------------------------------------------------------------

namespace {

// Every index of the draw names one of its own vertices: anything else would
// point into other items' vertices or past the batch. Read from the source
// when its indices are wider than the batch's, where the rebase is not one
// to one.
bool sourceIndicesInRange(const CPrimitiveStream& primitives, u32 triangleCount, u32 first, u32 end) {
  // A draw without an index buffer has no stored indices to check.
  if (!primitives.getIndexBuffer()) return true;
  const u32 size = getIndexTypeSize(primitives.getIndexType());
  const u32 count = getIndexCount(primitives.getType(), triangleCount);
  // Computed in 64 bits so that a large first index can't wrap around and slip under the buffer
  // size. First index 30 with 36 two-byte indices needs 132 bytes.
  const u64 bytes = (u64(primitives.getFirstIndex()) + count) * size;
  if (size == 0 || count > primitives.getCount() || bytes > primitives.getIndexBuffer()->getSize())
    return false;
  const u8* data = static_cast<const u8*>(primitives.getIndexBuffer()->map(EBA_READ, 0, u32(bytes)));
  if (!data) return false;
  // The mapping starts at the beginning of the buffer, so the draw's first index is reached by
  // skipping ahead.
  data += u64(primitives.getFirstIndex()) * size;
  bool ok = true;
  for (u32 i = 0; i < count && ok; ++i) {
    const u32 index = size == 1   ? data[i]
                      : size == 2 ? reinterpret_cast<const u16*>(data)[i]
                                  : reinterpret_cast<const u32*>(data)[i];
    // The range is half open: end itself is refused. The loop stops at the first bad index, but
    // the buffer is still unmapped below.
    ok = index >= first && index < end;
  }
  primitives.getIndexBuffer()->unmap();
  return ok;
}

}  // namespace

bool CShaderBatchAdapter::appendGeometry(const SBatchAppendSource& source,
                                         const SBatchAppendDestination& destination, IVideoDriver* driver) {
  // A source or destination without vertex streams counts as success with nothing appended,
  // whereas absent primitives are a refusal.
  if (!source.VertexStreams || !destination.VertexStreams) return true;
  if (!source.Primitives || !destination.Primitives) return false;
  core::SBatchInputItem in{source.AttributeTable, source.VertexStreams, source.VertexStart, source.VertexEnd,
                           source.Material,       source.Technique,     source.InstanceId};
  core::SBatchOutputItem out{destination.AttributeTable, destination.VertexStreams, destination.VertexStart,
                             ~0u};
  // A draw like the last one is appended without its decisions made again.
  if (core::appendTriangleListByPlan(mPlan, *source.Primitives, source.TriangleCount, *destination.Primitives,
                                     destination.FirstTriangle, destination.VertexStart - source.VertexStart,
                                     in, out, driver))
    return true;
  const u32 sourceIndexSize =
      source.Primitives->getIndexBuffer() ? getIndexTypeSize(source.Primitives->getIndexType()) : 0;
  const u32 batchIndexSize = getIndexTypeSize(destination.Primitives->getIndexType());
  // Wider source indices lose their upper bits when narrowed, so a check after writing could be
  // fooled: 65541 stored in 16 bits becomes 5, which may look valid. These are checked in the
  // source, before anything is written.
  const bool checkSource = sourceIndexSize > batchIndexSize;
  if (checkSource &&
      !sourceIndicesInRange(*source.Primitives, source.TriangleCount, source.VertexStart, source.VertexEnd))
    return false;
  // Narrower or equal source indices map one to one onto the batch's: a
  // source index outside its draw's range lands outside the range written
  // for it, which is checked as the indices are written. What was written
  // past the batch's used indices is dropped with a refusal: the caller
  // grows the batch only on success.
  const u32 vertexOffset = destination.VertexStart - source.VertexStart;
  const u32 bytes =
      checkSource || sourceIndexSize == 0
          ? core::appendTriangles(*source.Primitives, 0, source.TriangleCount, *destination.Primitives,
                                  destination.FirstTriangle, vertexOffset)
          : core::appendTrianglesInRange(*source.Primitives, 0, source.TriangleCount, *destination.Primitives,
                                         destination.FirstTriangle, vertexOffset, destination.VertexStart,
                                         destination.VertexStart + (source.VertexEnd - source.VertexStart));
  // Any shortfall means some triangles were not written. Twelve triangles with two-byte indices
  // must give exactly 72 bytes.
  if (bytes != source.TriangleCount * 3 * batchIndexSize) return false;
  // Vertices follow only once the indices are accepted. The plan is passed along so that the
  // decisions made here can serve the next similar draw.
  return core::appendVertices(in, out, driver, true, true, true, &mPlan);
}

}  // namespace orvane::video
