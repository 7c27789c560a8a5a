// The streamed batch-mesh compiler: hears every batch and draw of one batch
// compilation pass over a level's scene, keeps the LOD nodes' draws as LOD
// groups, then builds a batch mesh from the batches and writes the
// batch-streaming package (grid, batch records, materials, LOD tables and
// selectors) as one archive.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "orvane/core/aabbox3d.h"
#include "orvane/io/CMemoryWriteFile.h"
#include "orvane/scene/CBatchCompilerDriver.h"
#include "orvane/scene/CBatchMesh_impl.h"
#include "orvane/scene/ILodSelector.h"

namespace orvane::scene {

class CSceneManager;
class ISceneNode;

class SStreamedBatchMeshWithLodCompiler : public IBatchCompiler {
 public:
  // The LOD levels a group can have.
  static constexpr u32 MAX_LOD_LEVELS = 5;

  // One segment of a LOD group's level, as "lod_data.bin" describes it.
  struct SLodReference {
    u32 SegmentId = 0;
    u32 BatchIndex = 0;
    core::aabbox3df Box;
    u32 PayloadOffset = 0;
    u32 ExtraDataSize = 0;
    u32 VertexBytes = 0;
    u32 IndexBytes = 0;
    u16 Tag = 0;
  };
  struct SLodGroup {
    // In the order the groups were first drawn.
    u32 Index = 0;
    ILodSelectorPtr Selector;
    core::aabbox3df Box;
    std::vector<SLodReference> Levels[MAX_LOD_LEVELS];
    u32 getLevelCount() const { return Selector ? Selector->getLodCount() : 0; }
  };

  // The capacities are bytes one batch may gather. The package is written
  // to archivePath (replacing an earlier one only once it is complete); the
  // cell counts are the grid's along X, Y and Z. The driver mode and the
  // last value are taken for the callers' sake and not read: the batch
  // compiler driver has one mode.
  SStreamedBatchMeshWithLodCompiler(const video::IVideoDriverPtr& realDriver, CSceneManager* sceneManager,
                                    u32 vertexCapacity, u32 indexCapacity, std::string archivePath,
                                    u32 cellsX, u32 cellsY, u32 cellsZ, u8 driverMode, u32 bufferConfigValue,
                                    u32 furtherValue);
  ~SStreamedBatchMeshWithLodCompiler() override;
  SStreamedBatchMeshWithLodCompiler(const SStreamedBatchMeshWithLodCompiler&) = delete;
  SStreamedBatchMeshWithLodCompiler& operator=(const SStreamedBatchMeshWithLodCompiler&) = delete;

  // ---- IBatchCompiler ----
  void onStartOfBatch(SBatchContext& context) override;
  void compileSegment(const SSegmentCompileInfo& segment) override;
  void onEndOfBatch(SBatchBuffer& buffer, SBatchContext& context) override;
  // Builds the batch mesh and writes the package; nothing is written after
  // a failure (see hasFailed).
  void finalize() override;
  video::IVideoDriver* getVideoDriver() override { return mBatchDriver.get(); }

  // Called once the batch mesh is built, before anything is written.
  virtual void onBatchMeshBuilt(CBatchMesh<>& mesh) { (void)mesh; }

  // Whether the pass or the package failed; the first reason was logged and
  // is kept. A failed compiler writes no archive.
  bool hasFailed() const { return !mError.empty(); }
  const std::string& getError() const { return mError; }
  // Whether finalize wrote the archive.
  bool wasWritten() const { return mWritten; }

  // The batches' new materials, in batch order of the pass (the null batch
  // not included).
  const std::vector<video::CMaterialPtr>& getBatchMaterials() const { return mBatchMaterials; }
  // The LOD groups by their index.
  const std::vector<SLodGroup>& getLodGroups() const { return mGroups; }
  u32 getSegmentCount() const { return mNextSegmentId; }

 private:
  void fail(const std::string& reason);
  bool addNullBatchAndEmptyLevels();
  bool writePackage();
  // "lod_table.bin" and "lod_data.bin"; answers the largest payload.
  u32 writeLodTables(CBatchMesh<>& mesh, const std::vector<u32>& streamingPositions,
                     const std::vector<u32>& selectorIndices, io::CMemoryWriteFile& table,
                     io::CMemoryWriteFile& data);

  video::IVideoDriverPtr mRealDriver;
  CBatchCompilerDriverPtr mBatchDriver;
  std::string mArchivePath;
  u32 mCellCount[3];
  u32 mBufferConfigValue;
  std::vector<SBatchDescription> mDescriptions;
  std::vector<video::CMaterialPtr> mBatchMaterials;
  u32 mNextSegmentId = 0;
  // The groups by index, and each LOD node's group.
  std::vector<SLodGroup> mGroups;
  std::map<const ISceneNode*, u32> mGroupOfNode;
  std::string mError;
  bool mWritten = false;
};

}  // namespace orvane::scene
