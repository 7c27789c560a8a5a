// The streamed batch-mesh compiler: batches and LOD groups from one batch
// compilation pass, written as the batch-streaming package.
#include "orvane/scene/SStreamedBatchMeshWithLodCompiler.h"

#include <algorithm>
#include <cstring>

#include "orvane/core/makeRandomName.h"
#include "orvane/io/IOUtils.h"
#include "orvane/io/streamWriters.h"
#include "orvane/os.h"
#include "orvane/scene/CLodMeshSceneNode.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/scene/ISceneNode.h"
#include "orvane/scene/SSegmentGridWriter.h"
#include "orvane/scene/SStreamedBatchPackage.h"
#include "orvane/video/CMaterialRendererManager.h"

namespace orvane::scene {
namespace {

// Messages build a std::string from the result, which must not be done with a null pointer.
const char* compilerNodeName(const ISceneNode* node) {
  const char* name = node ? node->getName() : nullptr;
  return name ? name : "";
}

// These helpers write values in the machine's own byte order and without padding, so a record's
// layout is exactly the sequence of put calls.
void putU32(io::IWriteFile& file, u32 value) { file.write(&value, 4); }
void putU16(io::IWriteFile& file, u16 value) { file.write(&value, 2); }
void putBox(io::IWriteFile& file, const core::aabbox3df& box) {
  const f32 values[6] = {box.MinCorner.X, box.MinCorner.Y, box.MinCorner.Z,
                         box.MaxCorner.X, box.MaxCorner.Y, box.MaxCorner.Z};
  file.write(values, sizeof values);
}

// Makes a driver buffer from a private copy of the data. Missing data gives a zeroed block of the
// given size, and size 0 still allocates one byte while the description keeps 0. The result is
// null without a driver or when creation fails.
video::IBufferPtr copyIntoNewBuffer(video::IVideoDriver* driver, u16 kind, const void* data, u32 size) {
  video::SBufferDescription description;
  description.Kind = kind;
  description.Size = size;
  // Zeroed only when there is nothing to copy over it.
  const bool copied = size != 0 && data != nullptr;
  description.ClientData = copied ? new u8[size] : new u8[size ? size : 1]();
  if (copied) std::memcpy(description.ClientData, data, size);
  description.TakeOwnership = 1;
  video::IBufferPtr buffer;
  if (!driver || !driver->createBuffer(buffer, description)) {
    // The block is freed here only when no buffer was created; after a success TakeOwnership has
    // handed it over. The cast restores the type it was allocated with, which delete[] needs.
    delete[] static_cast<u8*>(description.ClientData);
    buffer = nullptr;
  }
  return buffer;
}

// Gives 0 for a batch without a mesh buffer or streams. writeLodTables() multiplies by this to
// size the vertex part of a payload.
u32 firstStreamStride(const CBatchMesh<>& mesh, u32 batch) {
  const CMeshBuffer* buffer = mesh.getBatch(batch).MeshBuffer.get();
  const video::CVertexStreams* streams = buffer ? buffer->getVertexStreams().get() : nullptr;
  return streams && streams->getStreamCount() > 0 ? streams->getStream(0).Stride : 0;
}

}  // namespace

// The callbacks build on one another: onStartOfBatch() opens a description, compileSegment() adds
// records to the latest one, onEndOfBatch() gives it a mesh buffer, and finalize() turns all of
// them into the package.
SStreamedBatchMeshWithLodCompiler::SStreamedBatchMeshWithLodCompiler(const video::IVideoDriverPtr& realDriver,
                                                                     CSceneManager* sceneManager,
                                                                     u32 vertexCapacity, u32 indexCapacity,
                                                                     std::string archivePath, u32 cellsX,
                                                                     u32 cellsY, u32 cellsZ, u8 driverMode,
                                                                     u32 bufferConfigValue, u32 furtherValue)
    : mRealDriver(realDriver),
      mArchivePath(std::move(archivePath)),
      mCellCount{cellsX, cellsY, cellsZ},
      mBufferConfigValue(bufferConfigValue) {
  (void)driverMode;
  (void)furtherValue;
  // The index type has to stay 16 bits: writeLodTables() counts two bytes per index, and the
  // target streams used for writing are 16-bit as well.
  mBatchDriver =
      new CBatchCompilerDriver(vertexCapacity, indexCapacity, realDriver, sceneManager, video::EIT_16BIT);
  mBatchDriver->setStartOfBatchCallback(this);
  mBatchDriver->setEndOfBatchCallback(this);
  mBatchDriver->setSegmentCompileCallback(this);
}

SStreamedBatchMeshWithLodCompiler::~SStreamedBatchMeshWithLodCompiler() {
  // The driver holds plain pointers to this object. Clearing them keeps a driver that is still
  // referenced elsewhere from calling a destroyed compiler.
  if (mBatchDriver) {
    mBatchDriver->setStartOfBatchCallback(nullptr);
    mBatchDriver->setEndOfBatchCallback(nullptr);
    mBatchDriver->setSegmentCompileCallback(nullptr);
  }
  // Boxes still owned by records that never became segments.
  for (SBatchDescription& description : mDescriptions)
    for (SSegmentRecord& record : description.Segments) releaseSegmentBox(record.Info.BoundingBox);
}

// The callbacks return nothing, so a failure is noted here and the pass runs on until finalize()
// declines to write. The first reason stays; later ones are neither stored nor logged, as they
// often just follow from it.
void SStreamedBatchMeshWithLodCompiler::fail(const std::string& reason) {
  if (mError.empty()) {
    mError = reason;
    os::logf(ELL_ERROR, "Batch streaming: %s", reason.c_str());
  }
}

void SStreamedBatchMeshWithLodCompiler::onStartOfBatch(SBatchContext& context) {
  // Added before any check, so that the draws and the end of a batch whose start failed land in
  // its own entry and not in that of the batch before.
  mDescriptions.emplace_back();
  const video::CMaterialPtr& source = context.BatchMaterial;
  const video::CMaterialRendererPtr renderer = source ? source->getMaterialRenderer() : nullptr;
  if (!renderer) {
    fail("a batch starts without a material");
    return;
  }
  // A renderer of its own holding only the technique the batch draws with.
  const u8 technique = source->getTechnique();
  const video::STechnique& copied = renderer->getTechnique(technique);
  // The definition handed to allocate() only points at passes, techniqueSource and rendererName,
  // so these locals must live until that call returns.
  std::vector<video::SMaterialRendererPassSource> passes(copied.PassCount);
  for (u8 p = 0; p < copied.PassCount; ++p) {
    const video::SRenderPass& pass = copied.Passes[p];
    passes[p].RenderState = pass.RenderState;
    passes[p].Shader = pass.Shader.get();
    passes[p].BindingSlots = pass.DefinitionList;
    passes[p].AutomaticCount = pass.AutomaticCount;
  }
  video::SMaterialRendererTechniqueSource techniqueSource;
  techniqueSource.Name = copied.Name;
  techniqueSource.Passes = passes.data();
  techniqueSource.PassCount = copied.PassCount;
  video::CMaterialRendererManager* manager =
      mRealDriver ? mRealDriver->getMaterialRendererManager() : nullptr;
  // Without a manager to ask for a unique name, a random suffix keeps the names apart.
  const core::stringc rendererName =
      manager ? manager->createUniqueMaterialRendererName(renderer->getName())
              : core::stringc(renderer->getName()) + "_" + core::makeRandomName(10);
  video::SMaterialRendererSource definition;
  definition.Driver = mRealDriver.get();
  definition.Name = rendererName.c_str();
  definition.Techniques = &techniqueSource;
  // With a single technique, the source's technique number becomes 0 in the new renderer:
  // technique 3 of the source is technique 0 here. onEndOfBatch() counts on this when it fills the
  // attribute map.
  definition.TechniqueCount = 1;
  // The parameter table is taken whole, even if the one technique uses just part of it, because
  // the source's parameter block is handed over below and is laid out by this table.
  definition.Parameters = renderer->getParameterDef(0);
  definition.ParameterCount = renderer->getParameterCount();
  definition.DefaultValueSize = renderer->getParameterDataSize();
  video::CMaterialRendererPtr batchRenderer;
  if (!video::CMaterialRenderer::allocate(batchRenderer, definition) || !batchRenderer) {
    fail(std::string("cannot make the batch renderer of \"") + renderer->getName() + "\"");
    return;
  }
  std::string name = source->getName() ? source->getName() : "";
  if (!name.empty()) name += "_";
  name += core::makeRandomName(10).c_str();
  // Same parameter table: the source's values are the new material's.
  video::CMaterialPtr material = video::CMaterial::create(
      batchRenderer, name.c_str(), video::SMaterialState(),
      renderer->getParameterDataSize() ? source->getParameterBlock() : nullptr, nullptr);
  if (!material) {
    fail("cannot make the batch material of \"" + std::string(source->getName() ? source->getName() : "") +
         "\"");
    return;
  }
  // Held in two places on purpose: mDescriptions is cleared when the package is written or the
  // pass ends, while mBatchMaterials keeps its reference beyond that.
  mDescriptions.back().Material = material;
  mBatchMaterials.push_back(material);
}

// Turns one draw into a segment record of the current batch and, for a LOD node, into a reference
// in that node's group. The record's start positions are left open; writePackage() derives them
// from the counts, so records must stay in the order of the draws.
void SStreamedBatchMeshWithLodCompiler::compileSegment(const SSegmentCompileInfo& segment) {
  if (mDescriptions.empty()) {
    fail("a draw arrived outside a batch");
    return;
  }
  // Ids run on across batches, and addNullBatchAndEmptyLevels() continues the series.
  // writePackage() sizes tables by mNextSegmentId and indexes them by id. A draw that fails below
  // uses up an id without leaving a record, which is harmless because the failure stops the
  // package.
  const u32 id = mNextSegmentId++;
  ISceneNode* node = segment.Node;
  // The level sits in the top 8 bits of the render argument: 0x02000005 means level 2.
  const u32 level = segment.RenderArgument >> 24;
  const video::CPrimitiveStream* primitives = segment.Primitives;
  const u32 vertexStart = primitives ? primitives->getFirstVertex() : 0;
  const u32 vertexEnd = primitives ? primitives->getVertexEnd() : 0;
  // An empty or reversed range counts as 0 vertices instead of wrapping to a huge unsigned number.
  const u32 vertexCount = vertexEnd > vertexStart ? vertexEnd - vertexStart : 0;
  // The driver appends whole triangles, three indices each.
  const u32 indexCount = primitives ? primitives->getPrimitiveCount() * 3 : 0;
  u16 flags = ESF_GRID | ESF_ENABLED;

  const s32 layer = node ? node->getRenderingLayer() : 0;
  // Keeps the low 16 bits of the layer, so layer -1 is stored as 65535.
  const u16 tag = static_cast<u16>(layer);
  if (node && node->getType() == ESNT_LOD_MESH) {
    const auto* lodNode = dynamic_cast<const CLodMeshSceneNode*>(node);
    const ILodSelectorPtr selector = lodNode ? lodNode->getSelector() : nullptr;
    // A node that is no CLodMeshSceneNode, or has no selector, counts as having 0 levels, so the
    // check below refuses any level it draws. A group therefore always has a selector.
    const u32 levels = selector ? selector->getLodCount() : 0;
    if (level >= MAX_LOD_LEVELS || level >= levels) {
      fail("the LOD node \"" + std::string(compilerNodeName(node)) + "\" draws level " +
           std::to_string(level) + "; its selector has " + std::to_string(levels) +
           " levels and a group holds at most 5");
      return;
    }
    // All draws of one node share a group. A level drawn in several parts, say one per material,
    // gets one reference for each part. The map keeps the group's index rather than its address,
    // since mGroups may move its elements as it grows.
    auto found = mGroupOfNode.find(node);
    if (found == mGroupOfNode.end()) {
      SLodGroup group;
      group.Index = static_cast<u32>(mGroups.size());
      group.Selector = selector;
      mGroups.push_back(std::move(group));
      found = mGroupOfNode.emplace(node, mGroups.back().Index).first;
    }
    SLodReference reference;
    reference.SegmentId = id;
    reference.Tag = tag;
    mGroups[found->second].Levels[level].push_back(reference);
    // Only the last level streams with the grid. Of three levels, 0 and 1 lose ESF_GRID and 2
    // keeps it; writeLodTables() writes the data of the others as separate payloads.
    if (level != levels - 1) flags = static_cast<u16>(flags & ~ESF_GRID);
  }

  SSegmentRecord record;
  record.Id = id;
  record.Info.IndexCount = record.Info.IndexCapacity = indexCount;
  record.Info.VertexCount = record.Info.VertexCapacity = vertexCount;
  record.Info.Tag = tag;
  record.Info.Flags = flags;
  mDescriptions.back().Segments.push_back(record);
}

// Copies the finished batch into buffers of its own and builds streams, attribute map and mesh
// buffer over the copies. Each early return leaves the description without a mesh buffer, and the
// recorded failure keeps finalize() from building anything from it.
void SStreamedBatchMeshWithLodCompiler::onEndOfBatch(SBatchBuffer& buffer, SBatchContext&) {
  if (mDescriptions.empty() || !buffer.Buffer) {
    fail("a batch ended that never started");
    return;
  }
  SBatchDescription& description = mDescriptions.back();
  const video::CBatchMeshBuffer& batch = *buffer.Buffer;
  video::IVideoDriver* driver = mRealDriver.get();
  const u32 vertexBytes = batch.getVertexBytesUsed();
  const u32 indexBytes = batch.getIndexBytesUsed();
  const u32 vertexSize = batch.getVertexStride();
  const u32 indexSize = batch.getIndexSize();
  // Both sizes are divisors further down, so 0 has to be ruled out first.
  if (vertexSize == 0 || indexSize == 0) {
    fail("a batch has no vertex layout");
    return;
  }
  const video::IBufferPtr vertexBuffer =
      copyIntoNewBuffer(driver, video::EBK_VERTEX_DATA,
                        batch.getVertexBuffer() ? batch.getVertexBuffer()->getData() : nullptr, vertexBytes);
  const video::IBufferPtr indexBuffer =
      copyIntoNewBuffer(driver, video::EBK_INDEX_DATA,
                        batch.getIndexBuffer() ? batch.getIndexBuffer()->getData() : nullptr, indexBytes);
  // copyIntoNewBuffer() answers missing data with a zeroed buffer, so bytes reported without a
  // buffer behind them must be caught here, or the package would hold blank geometry.
  if (!vertexBuffer || !indexBuffer || (vertexBytes && !batch.getVertexBuffer()) ||
      (indexBytes && !batch.getIndexBuffer())) {
    fail("the buffers of a batch cannot be copied");
    return;
  }

  // The streams in use: the ones the batching object laid out.
  const video::CVertexStreams& sources = *batch.getVertexStreams();
  // Bit a stands for attribute a: attributes 0, 2 and 5 give 1 + 4 + 32 = 37. Entries without a
  // buffer are skipped here and in the copying loop alike, so the mask and the filled streams
  // agree.
  u32 mask = 0;
  for (const video::SVertexStreamEntry& stream : sources) {
    if (!stream.Buffer) continue;
    // Checked before the shift, because shifting a 32-bit value by 32 or more is undefined.
    if (stream.AttributeId >= video::EVA_COUNT) {
      fail("a batch streams vertex attribute " + std::to_string(stream.AttributeId) +
           "; attribute ids stay below 30");
      return;
    }
    mask |= 1u << stream.AttributeId;
  }
  if (!(mask & 1u)) {
    fail("a batch has no positions");
    return;
  }
  const video::CVertexStreamsPtr streams = video::CVertexStreams::createFromMask(mask);
  for (const video::SVertexStreamEntry& stream : sources) {
    if (!stream.Buffer) continue;
    video::SVertexStreamEntry* target = streams->find(stream.AttributeId);
    if (target == nullptr || target == streams->end()) {
      fail("a batch's stream of attribute " + std::to_string(stream.AttributeId) + " has no place");
      return;
    }
    video::SVertexStream copy;
    // Each stream reads from the one copied buffer. The copy keeps the byte layout, so offsets and
    // strides carry over unchanged.
    copy.Buffer = vertexBuffer;
    copy.Offset = stream.Offset;
    copy.ValueType = stream.ValueType;
    copy.ArraySize = stream.ArraySize;
    copy.Stride = stream.Stride;
    copy.Flags = 0;
    streams->setStreamAt(target, copy, true);
  }
  // The vertex count below divides by the batch's stride, while writeLodTables() sizes payloads by
  // the first stream's stride. If the two differed, payload sizes would not match the vertices.
  if (streams->getStream(0).Stride != vertexSize) {
    fail("a batch's first stream has the stride " + std::to_string(streams->getStream(0).Stride) +
         " but its vertices are " + std::to_string(vertexSize) + " bytes");
    return;
  }
  const u32 vertexCount = vertexBytes / vertexSize;
  streams->setVertexCount(vertexCount);

  // Pass 0 of technique 0 reads attribute a from its rank in the mask.
  if (description.Material) {
    description.AttributeMap =
        video::CMaterialVertexAttributeMap::create(description.Material->getMaterialRenderer(), *streams);
    if (description.AttributeMap) {
      u8 rank = 0;
      // With the mask 37, attribute 0 reads stream 0, attribute 2 reads stream 1 and attribute 5
      // reads stream 2.
      for (u8 a = 0; a < video::EVA_COUNT; ++a)
        if (mask & (1u << a)) description.AttributeMap->setStreamIndex(0, a, rank++);
    }
  }
  const video::E_INDEX_TYPE indexType = batch.getPrimitives().getIndexType();
  description.MeshBuffer =
      new CMeshBuffer(streams, video::CPrimitiveStream(indexBuffer, 0, indexBytes / indexSize, 0, vertexCount,
                                                       indexType, video::EPT_TRIANGLES));
}

// Appends a batch without geometry and gives every LOD level that nothing was drawn for a
// placeholder segment in it, so that each level names at least one segment. It must run after the
// last draw and before the mesh is built, as it hands out further segment ids. The batch is added
// even when no level is empty.
bool SStreamedBatchMeshWithLodCompiler::addNullBatchAndEmptyLevels() {
  video::CMaterialRendererManager* manager =
      mRealDriver ? mRealDriver->getMaterialRendererManager() : nullptr;
  const video::CMaterialRendererPtr renderer =
      manager ? manager->createPinkWireframeRenderer(mRealDriver.get(), "Null Material Renderer") : nullptr;
  const video::CMaterialPtr material =
      renderer ? video::CMaterial::allocate(renderer, "Null Material") : nullptr;
  if (!material) {
    fail("the null material cannot be made");
    return false;
  }
  SBatchDescription null;
  null.Material = material;
  video::CVertexStreamsPtr streams = video::CVertexStreams::createFromMask(1);
  video::SVertexStream positions;
  positions.ValueType = video::EVAVT_FLOAT;
  positions.ArraySize = 3;
  positions.Stride = 12;
  streams->setStream(0, positions, true);
  // No buffers and zero counts: the batch has a valid position layout but nothing to draw.
  null.MeshBuffer = new CMeshBuffer(
      streams, video::CPrimitiveStream(nullptr, 0, 0, 0, 0, video::EIT_16BIT, video::EPT_TRIANGLES));

  for (SLodGroup& group : mGroups) {
    const u32 levels = group.getLevelCount();
    for (u32 level = 0; level < levels && level < MAX_LOD_LEVELS; ++level) {
      if (!group.Levels[level].empty()) continue;
      const u32 id = mNextSegmentId++;
      SLodReference reference;
      reference.SegmentId = id;
      group.Levels[level].push_back(reference);
      SSegmentRecord record;
      record.Id = id;
      // As in compileSegment(), only the last level takes part in the grid. ESF_ENABLED stays off,
      // since there is nothing to show.
      record.Info.Flags = level == levels - 1 ? u16(ESF_GRID) : u16(0);
      // There are no vertices to derive a box from, so the record brings its own. The record owns
      // it until the mesh is built and the segment takes it over.
      record.Info.BoundingBox = allocateSegmentBox();
      if (!record.Info.BoundingBox) {
        fail("no box is left for an empty LOD level");
        return false;
      }
      null.Segments.push_back(record);
    }
  }
  mDescriptions.push_back(std::move(null));
  return true;
}

// Ends the pass: checks what was recorded, writes the package if nothing has failed, and drops the
// records either way.
void SStreamedBatchMeshWithLodCompiler::finalize() {
  if (!hasFailed() && mNextSegmentId == 0) fail("the pass drew nothing that could be batched");
  if (!hasFailed()) {
    // Checked for all groups before writing starts, so a single selector of another kind stops the
    // whole package.
    for (const SLodGroup& group : mGroups) {
      const u32 kind = group.Selector ? group.Selector->getType() : 0;
      if (kind != CRangeLodSelector::TYPE && kind != CProjectedAreaLodSelector::TYPE) {
        fail("The lod selector is not supported");
        break;
      }
    }
  }
  if (!hasFailed()) mWritten = writePackage();
  // writePackage() empties mDescriptions once the mesh is built, so boxes turn up here only when
  // something failed before that point.
  for (SBatchDescription& description : mDescriptions)
    for (SSegmentRecord& record : description.Segments) {
      releaseSegmentBox(record.Info.BoundingBox);
      record.Info.BoundingBox = nullptr;
    }
  mDescriptions.clear();
}

// The order of steps matters: the null batch completes the segment ids, the build yields segments
// and boxes, the grid yields the streaming positions, and the LOD tables need all of these.
// Everything goes to memory files first, so a failure in an earlier step leaves the archive at
// mArchivePath untouched.
bool SStreamedBatchMeshWithLodCompiler::writePackage() {
  SStreamedBatchPackage package;
  package.BihData = new io::CMemoryWriteFile;
  package.BihStruct = new io::CMemoryWriteFile;
  package.BatchInfo = new io::CMemoryWriteFile;
  package.StreamInfo = new io::CMemoryWriteFile;
  package.LodTable = new io::CMemoryWriteFile;
  package.LodData = new io::CMemoryWriteFile;
  package.LodSelector = new io::CMemoryWriteFile;

  if (!addNullBatchAndEmptyLevels()) return false;

  CBatchMesh<> mesh;
  // The batches' vertex data stays readable: the grid and the payloads are
  // written from it after the build.
  const SBatchBufferConfig config(mBufferConfigValue, 0, true);
  for (SBatchDescription& description : mDescriptions) {
    // Starts are running sums within one batch and begin at 0 again for the next: segments of 100,
    // 40 and 60 vertices start at 0, 100 and 140.
    u32 vertexStart = 0;
    u32 indexStart = 0;
    for (SSegmentRecord& record : description.Segments) {
      record.Info.VertexStart = vertexStart;
      record.Info.IndexStart = indexStart;
      vertexStart += record.Info.VertexCount;
      indexStart += record.Info.IndexCount;
    }
  }
  if (!mesh.buildBatches(mDescriptions, mNextSegmentId, mRealDriver.get(), config)) {
    fail("the batch mesh cannot be built from the batches");
    return false;
  }
  // The built segments own the boxes now.
  for (SBatchDescription& description : mDescriptions)
    for (SSegmentRecord& record : description.Segments) record.Info.BoundingBox = nullptr;
  mDescriptions.clear();
  mesh.updateBoundingBoxes();
  // A copy, taken before the last LOD levels are given their groups' larger boxes below.
  const core::aabbox3df meshBox = mesh.getBoundingBox();
  onBatchMeshBuilt(mesh);

  // The LOD boxes: each reference's vertices, each group's union; the last
  // level streams with the grid under its group's box.
  for (SLodGroup& group : mGroups) {
    group.Box = core::aabbox3df();
    const u32 levels = group.getLevelCount();
    for (u32 level = 0; level < levels; ++level)
      for (SLodReference& reference : group.Levels[level]) {
        reference.Box = core::aabbox3df();
        const auto* segment = mesh.getSegment(reference.SegmentId);
        // Segments without vertices, such as the placeholders, are left out so that their boxes
        // cannot stretch the group's box.
        if (segment && segment->getVertexCount() > 0 && segment->getBoundingBox()) {
          reference.Box = *segment->getBoundingBox();
          group.Box.includeBox(reference.Box);
        }
      }
    if (levels == 0) continue;
    for (const SLodReference& reference : group.Levels[levels - 1])
      if (auto* segment = mesh.getSegment(reference.SegmentId)) segment->setBoundingBox(group.Box);
  }
  // Lists, for each last-level segment, the segments of all other levels of its group. With levels
  // {4}, {5, 6} and {7, 8}, the entries 7 and 8 both hold 4, 5, 6. A group with one level adds
  // nothing.
  std::vector<std::vector<u32>> dependents(mNextSegmentId);
  for (const SLodGroup& group : mGroups) {
    const u32 levels = group.getLevelCount();
    if (levels < 2) continue;
    std::vector<u32> others;
    for (u32 level = 0; level + 1 < levels; ++level)
      for (const SLodReference& reference : group.Levels[level]) others.push_back(reference.SegmentId);
    for (const SLodReference& reference : group.Levels[levels - 1]) dependents[reference.SegmentId] = others;
  }

  SSegmentGridWriter grid(mCellCount[0], mCellCount[1], mCellCount[2]);
  // 0xFFFFFFFF marks a segment without a streaming position; writeLodTables() leaves out groups
  // whose last level has no other value.
  std::vector<u32> streamingPositions(mNextSegmentId, 0xFFFFFFFFu);
  const u32 largestBlock = grid.write(mesh, package.BihData.get(), package.BihStruct.get(), false, true,
                                      streamingPositions, &dependents);
  if (grid.Failed) {
    fail("the grid entries cannot be written");
    return false;
  }

  // Carries no data; it states the index and primitive type to write in.
  const video::CPrimitiveStream target(nullptr, 0, 0, 0, 0, video::EIT_16BIT, video::EPT_TRIANGLES);
  const u32 recordSize = io::writeBatchInfo(mesh, target, package.BatchInfo, package.Materials);
  if (recordSize == 0) {
    fail("the batch records and materials cannot be written");
    return false;
  }

  // Every distinct selector once, in the order the groups meet them.
  std::vector<u32> selectorIndices(mGroups.size(), 0);
  std::vector<const ILodSelector*> selectors;
  for (const SLodGroup& group : mGroups) {
    // Compared by address: groups share an entry when they share the selector object, while two
    // equal but separate selectors are both written.
    const auto known = std::find(selectors.begin(), selectors.end(), group.Selector.get());
    if (known != selectors.end()) {
      selectorIndices[group.Index] = static_cast<u32>(known - selectors.begin());
      continue;
    }
    selectorIndices[group.Index] = static_cast<u32>(selectors.size());
    selectors.push_back(group.Selector.get());
    putU32(*package.LodSelector, group.Selector->getType());
    putU32(*package.LodSelector, group.Selector->getLodCount());
    group.Selector->writeData(package.LodSelector);
  }

  const u32 largestPayload =
      writeLodTables(mesh, streamingPositions, selectorIndices, *package.LodTable, *package.LodData);
  // The returned size cannot tell a failure from a mesh without payloads, as both give 0, so the
  // error state is asked instead.
  if (hasFailed()) return false;

  putBox(*package.StreamInfo, meshBox);
  // One figure covers both kinds of data: with a largest grid block of 40000 and a largest payload
  // of 52000, 52000 is stored.
  putU32(*package.StreamInfo, std::max(largestBlock, largestPayload));
  putU32(*package.StreamInfo, recordSize);

  if (!writeStreamedBatchPackage(mArchivePath, package)) {
    fail("the package \"" + mArchivePath + "\" cannot be written");
    return false;
  }
  return true;
}

// Works in two rounds. The first appends the payloads of all levels but the last to data and notes
// offsets and sizes in the references; the second appends the group descriptors, which quote those
// numbers, and records in table where each one lies. Swapping the rounds would write descriptors
// with unset offsets. Returns the size of the largest payload.
u32 SStreamedBatchMeshWithLodCompiler::writeLodTables(CBatchMesh<>& mesh,
                                                      const std::vector<u32>& streamingPositions,
                                                      const std::vector<u32>& selectorIndices,
                                                      io::CMemoryWriteFile& table,
                                                      io::CMemoryWriteFile& data) {
  const u32 segmentCount = mesh.getTotalSegmentCount();
  // Groups whose last level streams, by their first streaming position.
  std::vector<std::pair<u32, u32>> keyed;
  for (const SLodGroup& group : mGroups) {
    const u32 levels = group.getLevelCount();
    if (levels == 0) continue;
    // The key is the smallest position among the last level's segments: positions 12 and 9 give 9.
    // A group left at 0xFFFFFFFF does not stream and is not written.
    u32 key = 0xFFFFFFFFu;
    for (const SLodReference& reference : group.Levels[levels - 1])
      if (reference.SegmentId < streamingPositions.size())
        key = std::min(key, streamingPositions[reference.SegmentId]);
    if (key != 0xFFFFFFFFu) keyed.emplace_back(key, group.Index);
  }
  // Equal keys fall back to the group index, so the order is fully determined. From here on, a
  // group's number in the output is its place in keyed, not its Index.
  std::sort(keyed.begin(), keyed.end());

  // 0xFFFFFFFF marks a segment that belongs to no written group.
  std::vector<u32> groupOfSegment(segmentCount, 0xFFFFFFFFu);
  u32 largest = 0;
  const io::IWriteFilePtr dataFile(&data);
  const video::CPrimitiveStream target(nullptr, 0, 0, 0, 0, video::EIT_16BIT, video::EPT_TRIANGLES);
  for (u32 output = 0; output < keyed.size(); ++output) {
    SLodGroup& group = mGroups[keyed[output].second];
    const u32 levels = group.getLevelCount();
    for (u32 level = 0; level < levels; ++level)
      for (SLodReference& reference : group.Levels[level]) {
        const u32 id = reference.SegmentId;
        // The batch is looked up in the built mesh, since compileSegment() does not store it in
        // the reference.
        reference.BatchIndex = mesh.getSegmentBatch(id);
        groupOfSegment[id] = output;
        // The last level's data comes with the grid, so its reference has no payload and all four
        // numbers are 0.
        if (level == levels - 1) {
          reference.PayloadOffset = reference.ExtraDataSize = reference.VertexBytes = reference.IndexBytes =
              0;
          continue;
        }
        const auto* segment = mesh.getSegment(id);
        const CMeshBuffer* buffer = mesh.getBatch(reference.BatchIndex).MeshBuffer.get();
        // Read before anything is appended, so it is the place where this payload begins; the
        // vertices come first, then the indices.
        reference.PayloadOffset = data.getSize();
        reference.ExtraDataSize = 0;
        // For 100 vertices of 32 bytes and 300 indices this gives 3200 and 600, a payload of 3800
        // bytes.
        reference.VertexBytes = segment->getVertexCount() * firstStreamStride(mesh, reference.BatchIndex);
        reference.IndexBytes = segment->getIndexCount() * 2;
        // A placeholder has neither vertices nor indices: both writes are skipped and its payload
        // is 0 bytes long.
        if (segment->getVertexCount() > 0 &&
            io::writeVertexStreams(buffer->getVertexStreams(), dataFile, 0, segment->getVertexStart(),
                                   segment->getVertexEnd()) == io::STREAM_WRITE_FAILED) {
          fail("the vertices of LOD segment " + std::to_string(id) + " cannot be written");
          return 0;
        }
        if (segment->getIndexCount() > 0 &&
            io::writePrimitiveStream(buffer->getPrimitiveStream(), target, dataFile, 0,
                                     segment->getIndexStart(),
                                     segment->getIndexEnd()) == io::STREAM_WRITE_FAILED) {
          fail("the indices of LOD segment " + std::to_string(id) + " cannot be written");
          return 0;
        }
        largest = std::max(largest, reference.VertexBytes + reference.IndexBytes + reference.ExtraDataSize);
      }
  }

  putU32(table, static_cast<u32>(keyed.size()));
  // Goes through keyed in the same order as the first round, so the n-th entry of the table is the
  // group that groupOfSegment calls n.
  for (const auto& [key, index] : keyed) {
    const SLodGroup& group = mGroups[index];
    // Descriptors follow the payloads in the same file, so this offset, like the payload offsets,
    // counts from the start of data.
    const u32 start = data.getSize();
    putU32(data, selectorIndices[index]);
    putBox(data, group.Box);
    const u32 levels = group.getLevelCount();
    putU32(data, levels);
    putU32(data, 0);
    for (u32 level = 0; level < levels; ++level) {
      putU32(data, static_cast<u32>(group.Levels[level].size()));
      for (const SLodReference& reference : group.Levels[level]) {
        // Each reference takes 50 bytes without padding: 8 for segment and batch, 24 for the box,
        // 16 for the payload numbers and 2 for the tag. A reader has to step by 50, not by an
        // aligned size.
        putU32(data, reference.SegmentId);
        putU32(data, reference.BatchIndex);
        putBox(data, reference.Box);
        putU32(data, reference.PayloadOffset);
        putU32(data, reference.ExtraDataSize);
        putU32(data, reference.VertexBytes);
        putU32(data, reference.IndexBytes);
        putU16(data, reference.Tag);
      }
      putU32(data, 0);
    }
    putU32(table, start);
    putU32(table, data.getSize() - start);
  }
  putU32(table, segmentCount);
  // One group number per segment, in order of segment id, written in a single block; an empty list
  // writes just its count.
  if (segmentCount) table.write(groupOfSegment.data(), segmentCount * 4);
  return largest;
}

}  // namespace orvane::scene
