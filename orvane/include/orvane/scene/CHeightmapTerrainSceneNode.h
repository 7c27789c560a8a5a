// The heightmap terrain node: a square grid of vertices whose heights come
// from a heightmap image's brightness, cut into square patches that are each
// drawn at a level of detail chosen from the camera distance, with the
// borders of finer patches snapped to their coarser neighbours.
#pragma once

#include <string>
#include <vector>

#include "orvane/core/SColor.h"
#include "orvane/io/IFileSystem.h"
#include "orvane/scene/CSimpleMesh.h"
#include "orvane/scene/ISceneNode.h"

namespace orvane::io {
class IReadFile;
}

namespace orvane::scene {

constexpr u32 ESNT_HEIGHTMAP_TERRAIN = MakeNodeType('t', 'e', 'r', 'r');

struct SHeightmapTerrainPatch {
  // -1: outside the view, not drawn.
  s32 LodLevel = -1;
  core::aabbox3df BoundingBox;
  core::vector3df Center = core::vector3df(0.0f, 0.0f, 0.0f);
  SHeightmapTerrainPatch* Top = nullptr;
  SHeightmapTerrainPatch* Bottom = nullptr;
  SHeightmapTerrainPatch* Right = nullptr;
  SHeightmapTerrainPatch* Left = nullptr;
};

struct SHeightmapTerrainData {
  // Vertices per side (the heightmap's width); 0 until a heightmap loads.
  s32 Size = 0;
  core::vector3df Position;
  core::quaternion Rotation;
  // The point the grid turns about: the box centre once a heightmap loaded.
  core::vector3df Pivot = core::vector3df(0.0f, 0.0f, 0.0f);
  core::vector3df Scale = core::vector3df(1.0f, 1.0f, 1.0f);
  core::vector3df Center = core::vector3df(0.0f, 0.0f, 0.0f);
  s32 PatchSide = 0;
  s32 QuadsPerPatch = 0;
  s32 PatchesPerSide = 0;
  s32 LodCount = 0;
  core::aabbox3df BoundingBox = core::aabbox3df(99999.9f, 99999.9f, 99999.9f, -99999.9f, -99999.9f, -99999.9f);
  // One squared camera distance per level, finest first.
  std::vector<f64> LodThresholds;
  // Row-major, PatchesPerSide squared.
  std::vector<SHeightmapTerrainPatch> Patches;
};

class CHeightmapTerrainSceneNode : public ISceneNode {
 public:
  // The node factory passes id -1, mask 0x4, 17 levels and patch side 17.
  // A patch side below 2 leaves the node empty for good.
  CHeightmapTerrainSceneNode(const io::IFileSystemPtr& fileSystem, s32 id, u32 vertexAttributeMask, s32 lodCount,
                             s32 patchSide, const core::vector3df& position = core::vector3df(0.0f, 0.0f, 0.0f),
                             const core::quaternion& rotation = core::quaternion(),
                             const core::vector3df& scale = core::vector3df(1.0f, 1.0f, 1.0f));

  // Builds the grid from the image of the file through the video driver of
  // the node's scene manager. False, the node unchanged, for a null file or
  // an image that cannot be made or is too small or too large for a grid.
  bool buildFromHeightmap(io::IReadFile* file, video::SColor vertexColour, s32 smoothingPasses);
  // Repeat counts of the first and second texture coordinates over the whole
  // terrain; only the drawn buffer changes. A second scale of exactly 0
  // repeats the first coordinate.
  void setTextureScales(f32 scale1, f32 scale2);
  // The drawn positions from the grid, the scale, position and rotation;
  // false without a buffer.
  bool transformVertices();

  // Draws the whole terrain for render data 1; 0 only resets the world
  // transformation.
  void render(void* context) override;
  // With an active camera: files the node, updates the levels of detail when
  // the camera moved, turned or zoomed enough, and rebuilds the indices.
  bool onRegisterSceneNode(void* context) override;
  void sendCullingData(ICullingDataConsumer& consumer) override { consumer.consume(this, 0); }
  // World space: the grid's vertices are transformed already.
  const core::aabbox3df& getBoundingBox() const override { return mGrid.BoundingBox; }
  boost::intrusive_ptr<video::CMaterial> getMaterial(u32 index) override;
  u32 getMaterialCount() const override { return mMesh->getMeshBufferCount(); }
  const core::vector3df& getScale() const override { return mGrid.Scale; }
  void setScale(const core::vector3df& scale) override;
  const core::quaternion& getRotation() const override { return mGrid.Rotation; }
  void setRotation(const core::quaternion& rotation) override;
  const core::vector3df& getPosition() const override { return mGrid.Position; }
  void setPosition(const core::vector3df& position) override;
  u32 getType() const override { return ESNT_HEIGHTMAP_TERRAIN; }
  // A node of four levels and patch side 17 over the same heightmap (loaded
  // again), texture scales and materials; not attached to a parent.
  ISceneNodePtr clone() override;
  void serializeAttributes(io::CAttributes* out, const io::SAttributeExchangeOptions* options = nullptr) const override;
  void deserializeAttributes(io::CAttributes* in, const io::SAttributeExchangeOptions* options = nullptr) override;

  // The per-frame steps of onRegisterSceneNode.
  void updatePatchLods();
  void buildIndices();
  // The grid index of offset (x, z) in patch p at (patch column, patch row),
  // moved onto the edge vertices of a coarser neighbour.
  u32 stitchedVertexIndex(s32 patchColumn, s32 patchRow, s32 patchIndex, s32 x, s32 z) const;

  const SHeightmapTerrainData& getTerrainData() const { return mGrid; }
  SHeightmapTerrainData& getTerrainData() { return mGrid; }
  // The unscaled grid (x row, y height, z column) and the drawn buffer.
  CMeshBuffer* getSourceBuffer() const { return mMesh->getMeshBuffer(0); }
  CMeshBuffer* getRenderBuffer() const { return mWorldBuffer.get(); }
  const CSimpleMeshPtr& getMesh() const { return mMesh; }
  u32 getWrittenIndexCount() const { return mWrittenIndexCount; }
  bool isLodRefreshPending() const { return mLodRefreshPending; }
  const std::string& getHeightmapName() const { return mHeightmapName; }
  f32 getTextureScale1() const { return mTextureScale1; }
  f32 getTextureScale2() const { return mTextureScale2; }

 protected:
  ~CHeightmapTerrainSceneNode() override;

 private:
  bool createBuffers(video::IVideoDriver* driver);
  void smoothHeights(s32 passes);
  void computeNormals();
  void computeLodThresholds();
  void allocatePatches();
  void computePatchBounds();

  SHeightmapTerrainData mGrid;
  CSimpleMeshPtr mMesh;
  CMeshBufferPtr mWorldBuffer;
  u32 mWrittenIndexCount = 0;
  bool mLodRefreshPending = false;
  core::vector3df mLastCameraPosition = core::vector3df(-99999.9f, -99999.9f, -99999.9f);
  core::vector3df mLastCameraAngles = core::vector3df(-99999.9f, -99999.9f, -99999.9f);
  f32 mLastCameraFov = 0.0f;
  f32 mMoveThreshold = 10.0f;
  f32 mTurnThreshold = 1.0f;
  f32 mZoomThreshold = 0.1f;
  f32 mTextureScale1 = 1.0f;
  f32 mTextureScale2 = 1.0f;
  std::string mHeightmapName;
  io::IFileSystemPtr mFileSystem;
  // Two rows of stitched grid indices for the index pass, kept between
  // passes.
  std::vector<u32> mStitchRows;
  // The indices of a patch relative to its first vertex depend only on its
  // level and the levels of its coarser neighbours: each such list is made
  // once, by the first patch that needs it, and every patch of the same
  // levels copies it with its first vertex added. Kept for the grid and
  // index type they were made for.
  struct SPatchLists {
    s64 Size = 0;
    s32 QuadsPerPatch = 0;
    s32 PatchSide = 0;
    s32 LodCount = 0;
    bool Wide = false;
    // Per slot of levels, 1 + where its list starts; 0 until it is made.
    // Empty when the level count is too large for slots.
    std::vector<u32> Starts;
    std::vector<u16> Narrow;
    std::vector<u32> Wide32;
  };
  SPatchLists mPatchLists;
};

using CHeightmapTerrainSceneNodePtr = boost::intrusive_ptr<CHeightmapTerrainSceneNode>;

// Camera direction as angles in degrees: y the heading, x the pitch from the
// horizon, both in [0, 360); z is 0.
core::vector3df directionToAngles(const core::vector3df& direction);

}  // namespace orvane::scene
