// Dynamic global illumination from a level's precomputed data: lighting
// coefficients per light probe on the processor side, lightmap textures on
// the graphics side, and the indirect lighting of an object's box from the
// probes around it. Set up lazily on the first query.
#pragma once

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "orvane/IReferenceCounted.h"
#include "orvane/core/CPointTree.h"
#include "orvane/core/aabbox3d.h"
#include "orvane/scene/CGIDatabase.h"
#include "orvane/scene/SGIGrid.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/IRenderTarget.h"
#include "orvane/video/ITexture.h"

namespace orvane::video {
class IVideoDriver;
}

namespace orvane::scene {

// Whether a probe lights the box: its lit position, the box's centre, the
// box, a flag (1) and the user data.
using GIProbeVisibilityTest = bool (*)(const core::vector3df& litProbe, const core::vector3df& centre,
                                       const core::aabbox3df& box, u32 flag, void* userData);

// The settings of a lighting update.
struct SGILightingSettings {
  s32 First = 50;
  s32 Second = 1;
  u8 Flags[5] = {};
  s32 Third = 4;
  s32 Fourth = 0;
  f32 Scale = 1.f;
  s32 Fifth = 0;
  s32 Sixth = 0;
};

// The light and switch-colour tables a lighting snapshot is made with.
struct SGILightTable {
  static constexpr u32 COUNT = 256;
  f32 Values[COUNT][11] = {};
  s32 Words[COUNT] = {};
};
struct SGISwitchColorTable {
  static constexpr u32 COUNT = 16;
  f32 Values[COUNT][5] = {};
  bool Flags[COUNT] = {};
};

// What a lighting update works from: copies of the baker's two grids, the
// light and switch-colour tables, its settings and the probe visibility
// test. Later changes to the baker's grids are not seen by a snapshot made
// before them.
struct CGILightingSnapshot : IReferenceCounted {
  static constexpr u32 LIGHT_COUNT = SGILightTable::COUNT;
  static constexpr u32 SWITCH_COLOR_COUNT = SGISwitchColorTable::COUNT;
  using SSettings = SGILightingSettings;

  CGILightingSnapshot() = default;
  // Grids A and B copied cell for cell; the tables copied when given (left
  // zero otherwise).
  CGILightingSnapshot(const SGIGrid& gridA, const SGIGrid& gridB, const SGILightTable* lights,
                      const SGISwitchColorTable* switchColors, const SSettings& settings = SSettings());

  SGIGridCells Grids[2];
  f32 Lights[LIGHT_COUNT][11] = {};
  s32 LightWords[LIGHT_COUNT] = {};
  f32 SwitchColors[SWITCH_COLOR_COUNT][5] = {};
  bool SwitchFlags[SWITCH_COLOR_COUNT] = {};
  SSettings Settings;
  GIProbeVisibilityTest Visibility = nullptr;
  void* VisibilityData = nullptr;
};

class CGIBaker : public IReferenceCounted {
 public:
  // A tile of the low-resolution lightmap: its flag, origin and size (cut to
  // the map), and where its texels, entries and flags start.
  struct STile {
    u32 Flag;
    u32 X;
    u32 Y;
    u32 Height;
    u32 Width;
    u32 TexelBase;
    u32 EntryBase;
    u32 FlagBase;
  };
  // A 16 x 16 block of the high-resolution lightmap.
  struct SBlock {
    u32 LightCount;
    u32 X;
    u32 Y;
    u32 Height;
    u32 Width;
    u32 LightListStart;
    u32 StreamStart;
  };
  static_assert(sizeof(STile) == 32 && sizeof(SBlock) == 28, "tile and block records");

  // `slotEntries` entries of the slot table (at least 2) all refer to the one
  // lighting slot; the blend and direct materials come from `effectFile`.
  CGIBaker(video::IVideoDriver* driver, const SGILightmapData& data, u32 slotEntries = 2,
           std::string effectFile = "GIBaker.bdae");
  ~CGIBaker() override;

  // Once: checks the data, binds the global parameters, makes the materials,
  // textures, render targets, buffers, tables and probe tree. False (with an
  // error) leaves nothing behind and is tried again on the next query.
  bool initialize();
  bool isReady() const { return mReady; }
  // Waits until no update is busy, then zeroes the slot textures, the
  // accumulations and the probe lighting ring.
  void resetLighting();

  // The indirect lighting of the box: four coefficient triples (red, green,
  // blue in 0-1). Without set-up every triple and both further triples are
  // zero; a data set whose coefficient count is not 4 is reported and
  // leaves the outputs as they are.
  void getLighting(core::vector3df (&coefficients)[4], core::vector3df (&further)[2], const core::aabbox3df& box);
  // The four coefficients from the kept probes nearest the box's centre,
  // blended between the two latest complete lighting buffers.
  void evaluateLighting(core::vector3df (&coefficients)[4], const core::aabbox3df& box);

  // ---- what the lighting update works on ----
  bool isBusy() const;
  void setBusy(bool busy);
  // How often resetLighting has found an update busy.
  u32 getBusyWaits() const { return mBusyWaits.load(); }
  // Ring buffer b (0-2): ProbeCount x 4 coefficients x (red, green, blue, alpha).
  u8* getProbeLighting(u32 buffer);
  u32 getCurrent() const { return mCurrent; }
  void setCurrent(u32 current) { mCurrent = current; }
  f32 getBlend() const { return mBlend; }
  void setBlend(f32 blend) { mBlend = blend; }
  u32* getAccumulation(u32 index) { return mAccumulations[index].data(); }
  CGILightingSnapshot* getLightingSlot(u32 entry) const;
  u32 getSlotEntryCount() const { return static_cast<u32>(mSlots.size()); }
  const std::vector<STile>& getTiles() const { return mTiles; }
  // (LowResWidth + 4) x (LowResHeight + 4), two texels of border around.
  const std::vector<u8>& getTexelMask() const { return mTexelMask; }
  const std::vector<SBlock>& getBlocks() const { return mBlocks; }
  const core::CPointTree& getProbeTree() const { return mProbeTree; }
  const video::CMaterialPtr& getBlendMaterial() const { return mBlendMaterial; }
  const video::CMaterialPtr& getDirectMaterial() const { return mDirectMaterial; }
  // The blend material's "TextureA", "TextureB" and "InterpolationFactor".
  u16 getBlendParameterId(u32 which) const { return mBlendParameters[which]; }
  const video::IRenderTargetPtr& getLowResTarget() const { return mLowResTarget; }
  const video::IRenderTargetPtr& getDirectTarget() const { return mDirectTarget; }

  // The baker's own grids and its scratch block: rebuilt at every set-up.
  struct SState {
    // Seven words and 448 bytes, zeroed at set-up; reserved for the update.
    struct SScratch {
      u32 Words[7];
      u8 Bytes[448];
    };
    static_assert(sizeof(SScratch) == 476, "the scratch block is 476 bytes");

    SGIGridCells GridA;
    SGIGridCells GridB;
    SScratch Scratch = {};

    void clearScratch() { std::memset(&Scratch, 0, sizeof Scratch); }
  };
  const SState& getState() const { return mState; }

 private:
  struct STextureSlot {
    video::ITexturePtr Texture;
    std::vector<u8> Copy;  // slot 0 only
    u32 FilledAt = 0;
  };
  // One kind of slot texture.
  struct SSlotKind {
    const char* Name;
    u32 Slots;
    u32 Width;
    u32 Height;
    u32 Filter;
    bool HighRes;
    STextureSlot Slot[3];
  };

  bool checkData(std::string& error);
  bool buildTables(std::string& error);
  bool findParameters(std::string& error);
  bool makeMaterials(std::string& error);
  bool makeTextures(std::string& error);
  video::ITexturePtr makeTexture(const std::string& name, u32 type, u32 format, u32 width, u32 height, bool mipmaps,
                                 u32 minFilter, u32 magFilter);
  bool fillNormalizationCube();
  void allocateBuffers();
  void release();
  const u8* probeCoefficients(u32 buffer, u32 probe) const;

  video::IVideoDriver* mDriver;
  SGILightmapData mData;
  std::string mEffectFile;
  bool mReady = false;
  bool mBusy = false;
  std::atomic<u32> mBusyWaits{0};

  // Global parameter ids: "LightmapGITex", "LightmapHotSpotColorTex",
  // "LightmapStaticColors", "LightmapDynamicColors", "LightmapLightSwitchIds",
  // "AmbientOcclusionTex", "LightSwitchColors", "NormalizationCubeTex".
  u16 mGlobals[8];
  video::CMaterialPtr mBlendMaterial;
  video::CMaterialPtr mDirectMaterial;
  u16 mBlendParameters[3];

  std::vector<SSlotKind> mKinds;
  video::ITexturePtr mAmbientOcclusion;
  video::ITexturePtr mLowResTargetTexture;
  video::ITexturePtr mDirectTargetTexture;
  video::IRenderTargetPtr mLowResTarget;
  video::IRenderTargetPtr mDirectTarget;
  video::ITexturePtr mNormalizationCube;
  std::vector<boost::intrusive_ptr<CGILightingSnapshot>> mSlots;
  SState mState;

  // The update's progress counters.
  u32 mProgress[8] = {};

  std::vector<u8> mRing;
  u32 mCurrent = 0;
  f32 mBlend = 1.f;
  std::vector<u32> mAccumulations[3];
  std::vector<u8> mProbeState;
  std::vector<u32> mTexelSums[2];
  std::vector<u8> mTexelMask;
  std::vector<STile> mTiles;
  std::vector<SBlock> mBlocks;
  std::vector<u8> mOcclusionTexels;
  std::vector<u8> mProbeScratch;
  std::vector<u8> mProbeCoefficientScratch;
  core::CPointTree mProbeTree;
};

using CGIBakerPtr = boost::intrusive_ptr<CGIBaker>;

}  // namespace orvane::scene
