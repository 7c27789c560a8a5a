// The default batching object: world-space vertices in the shader's
// attributes, indices rebased, and materials compared by their values.
#include "CShaderBatcher.h"

#include <string>

#include "orvane/core/BatchUtils.h"
#include "orvane/video/CBatchMeshBuffer.h"
#include "orvane/video/CMaterialRenderer.h"
#include "tbx/core/assert.h"

namespace orvane::video {

CShaderBatcher::CShaderBatcher(IShaderPtr shader)
    : mShader(std::move(shader)), mAttributeMap(new CMaterialVertexAttributeMap(1)) {
  if (mShader) mMask = mShader->getVertexAttributeMask() & ((1u << EVA_COUNT) - 1);
  mMask |= 1u;  // positions always: the batch is drawn from them
}

void CShaderBatcher::attachBatchBuffer(CBatchMeshBuffer* buffer) {
  if (!buffer) return;
  CVertexStreams& streams = *buffer->getVertexStreams();
  const u16 stride = streams.setupStreams(buffer->getVertexBuffer(), mMask);
  std::vector<u8> signature;
  for (const SVertexStreamEntry& entry : streams) {
    if (!entry.Buffer) continue;
    const u8 bytes[] = {u8(entry.AttributeId), u8(entry.ValueType), entry.ArraySize, u8(entry.Offset),
                        u8(entry.Offset >> 8), u8(stride), u8(stride >> 8)};
    signature.insert(signature.end(), std::begin(bytes), std::end(bytes));
  }
  buffer->setFormat(stride, std::move(signature));
  for (u32 a = 0; a < EVA_COUNT; ++a) mAttributeMap->setStreamIndex(0, u8(a), streams.getStreamIndex(a));
  // The kept decision names streams by address: a new batch buffer starts it afresh.
  mPlan = {};
}

void CShaderBatcher::makeBatchMaterial(CMaterialPtr& out, const CMaterialPtr& material, u8 technique) {
  out = nullptr;
  if (!material) return;
  const CMaterialRendererPtr& renderer = material->getMaterialRenderer();
  if (technique >= renderer->getTechniqueCount()) return;
  if (renderer != mSourceRenderer || technique != mSourceTechnique || !mBatchRenderer) {
    // The technique's passes with their binding slots, on the source's
    // parameters: the copy shares the layout of the values.
    const STechnique& copied = renderer->getTechnique(technique);
    std::vector<SMaterialRendererPassSource> passes(copied.PassCount);
    for (u8 p = 0; p < copied.PassCount; ++p) {
      const SRenderPass& pass = copied.Passes[p];
      passes[p].RenderState = pass.RenderState;
      passes[p].Shader = pass.Shader.get();
      passes[p].BindingSlots = pass.DefinitionList;
      passes[p].AutomaticCount = pass.AutomaticCount;
    }
    SMaterialRendererTechniqueSource techniqueSource;
    techniqueSource.Name = copied.Name;
    techniqueSource.Passes = passes.data();
    techniqueSource.PassCount = copied.PassCount;
    const std::string name = std::string(renderer->getName()) + "#batch";
    SMaterialRendererSource source;
    source.Driver = renderer->getVideoDriver();
    source.Name = name.c_str();
    source.Techniques = &techniqueSource;
    source.TechniqueCount = 1;
    source.Parameters = renderer->getParameterDef(0);
    source.ParameterCount = renderer->getParameterCount();
    source.DefaultValueSize = renderer->getParameterDataSize();
    // The kept decision names the renderer and its shader by address, and
    // the ones it names may go with the renderers dropped here.
    mPlan = {};
    mBatchRenderer = nullptr;
    if (!CMaterialRenderer::allocate(mBatchRenderer, source)) return;
    mSourceRenderer = renderer;
    mSourceTechnique = technique;
  }
  // The same layout of values: the copy renderer has the same parameters.
  out = CMaterial::create(mBatchRenderer, material->getName(), SMaterialState{}, material->getParameterBlock(), nullptr);
  mSourceValues = material->clone();
}

bool CShaderBatcher::isCompatible(const CMaterialPtr& material, u8 technique) {
  if (!material || !mSourceValues || material->getMaterialRenderer() != mSourceRenderer ||
      technique != mSourceTechnique || technique >= mSourceRenderer->getTechniqueCount())
    return false;
  if (mSourceRenderer->getPassCount(technique) != 1) return false;
  return material->hasSameParameters(technique, 1, *mSourceValues, mSourceTechnique, getVertexAttributeMask(), false);
}

namespace {

// Every index of the draw names one of its own vertices: anything else would
// point into other items' vertices or past the batch.
bool indicesInRange(const CPrimitiveStream& primitives, u32 triangleCount, u32 first, u32 end) {
  if (!primitives.getIndexBuffer()) return true;
  const u32 size = getIndexTypeSize(primitives.getIndexType());
  const u32 count = getIndexCount(primitives.getType(), triangleCount);
  const u64 bytes = (u64(primitives.getFirstIndex()) + count) * size;
  if (size == 0 || count > primitives.getCount() || bytes > primitives.getIndexBuffer()->getSize()) return false;
  const u8* data = static_cast<const u8*>(primitives.getIndexBuffer()->map(EBA_READ, 0, u32(bytes)));
  if (!data) return false;
  data += u64(primitives.getFirstIndex()) * size;
  bool ok = true;
  for (u32 i = 0; i < count && ok; ++i) {
    const u32 index = size == 1 ? data[i] : size == 2 ? reinterpret_cast<const u16*>(data)[i] : reinterpret_cast<const u32*>(data)[i];
    ok = index >= first && index < end;
  }
  primitives.getIndexBuffer()->unmap();
  return ok;
}

}  // namespace

bool CShaderBatcher::appendGeometry(const SBatchAppendSource& source, const SBatchAppendDestination& destination,
                                    IVideoDriver* driver) {
  if (!source.VertexStreams || !source.Primitives || !destination.VertexStreams || !destination.Primitives)
    return false;
  core::SBatchInputItem in{source.AttributeTable, source.VertexStreams, source.VertexStart, source.VertexEnd,
                           source.Material,       source.Technique,     source.InstanceId};
  core::SBatchOutputItem out{destination.AttributeTable, destination.VertexStreams, destination.VertexStart, ~0u};
  // A draw like the last one is appended without its decisions made again.
  if (core::appendTriangleListByPlan(mPlan, *source.Primitives, source.TriangleCount, *destination.Primitives,
                                     destination.FirstTriangle, destination.VertexStart - source.VertexStart, in, out,
                                     driver))
    return true;
  if (!indicesInRange(*source.Primitives, source.TriangleCount, source.VertexStart, source.VertexEnd)) return false;
  const u32 bytes = core::appendTriangles(*source.Primitives, 0, source.TriangleCount, *destination.Primitives,
                                          destination.FirstTriangle, destination.VertexStart - source.VertexStart);
  if (bytes != source.TriangleCount * 3 * getIndexTypeSize(destination.Primitives->getIndexType())) return false;
  return core::appendVertices(in, out, driver, true, true, true, &mPlan);
}

}  // namespace orvane::video
