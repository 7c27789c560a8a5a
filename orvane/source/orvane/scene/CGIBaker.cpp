// The global-illumination baker: its lazy set-up over the level's GI data
// and the probe lighting of an object's box.
//
// The data is checked whole before anything is made: every array it walks
// lies inside its chunk, tiles and blocks stay on their maps, light-list
// indices stay in their lists and sizes stay within what the driver can
// make. A data set failing a check is refused with an error line and leaves
// no texture, target or binding behind.
#include "orvane/scene/CGIBaker.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "../video/texturePixelFormat.h"
#include "orvane/collada/CColladaDatabase.h"
#include "orvane/core/processReadWriteLock.h"
#include "orvane/core/profilerCategories.h"
#include "orvane/video/CGlobalMaterialParameterManager.h"
#include "orvane/video/CMaterialRenderer.h"
#include "orvane/video/CTextureManager.h"
#include "orvane/video/IVideoDriver.h"
#include "tbx/core/assert.h"
#include "tbx/core/thread.h"
#include "tbx/debugger/profiler.h"

namespace orvane::scene {

namespace {

// Indexed by EGlobal, so names and enumerators must stay in the same order.
constexpr const char* kGlobalNames[8] = {
    "LightmapGITex",          "LightmapHotSpotColorTex", "LightmapStaticColors", "LightmapDynamicColors",
    "LightmapLightSwitchIds", "AmbientOcclusionTex",     "LightSwitchColors",    "NormalizationCubeTex"};
enum EGlobal : u32 {
  EG_GI = 0,
  EG_HOTSPOT,
  EG_STATIC_COLORS,
  EG_DYNAMIC_COLORS,
  EG_SWITCH_IDS,
  EG_AMBIENT_OCCLUSION,
  EG_SWITCH_COLORS,
  EG_NORMALIZATION_CUBE
};
// These index mKinds, so their order must match the list built in makeTextures.
enum EKind : u32 { EK_LOWRES = 0, EK_HOTSPOT, EK_HIGHRES_COLOR, EK_HIGHRES_SWITCH_IDS, EK_SWITCH_COLORS };

// Marks a parameter that was not found; bind and release skip such entries.
constexpr u16 kNoId = 0xFFFF;
// The edge of a high-resolution block in texels; blocks on the right and bottom borders are cut
// shorter.
constexpr u32 kBlockSize = 16;
constexpr u32 kCubeSize = 32;
// Textures no driver limit is known for stay within this.
constexpr u32 kDefaultTextureLimit = 8192;

// This only raises the assert and may return, so callers still have to leave with their own
// failure result.
void fail(const std::string& message) { TBX_ASSERT_MSG(false, "%s", message.c_str()); }

core::vector3df probeVector(const f32 (&v)[3]) { return core::vector3df(v[0], v[1], v[2]); }

// The probe's position moved along its normal by its offset. The search tree, the visibility test
// and the distance weights all use this point, while the facing test uses the bare position.
core::vector3df litPosition(const SGIProbe& probe) {
  return probeVector(probe.Position) + probeVector(probe.Normal) * probe.Offset;
}

// Sets the axis (signed, 1-based) of the direction to the value.
void setAxis(core::vector3df& d, int axis, f32 value) {
  const int a = axis < 0 ? -axis : axis;
  (a == 1 ? d.X : a == 2 ? d.Y : d.Z) = value;
}

f32 signOf(int axis) { return axis < 0 ? -1.f : 1.f; }

}  // namespace

CGILightingSnapshot::CGILightingSnapshot(const SGIGrid& gridA, const SGIGrid& gridB,
                                         const SGILightTable* lights, const SGISwitchColorTable* switchColors,
                                         const SSettings& settings)
    : Settings(settings) {
  Grids[0].copyFrom(gridA);
  Grids[1].copyFrom(gridB);
  // The tables are copied in, so the caller may free them once the snapshot is made. Either may be
  // null, and then the matching arrays are not written here.
  if (lights) {
    std::memcpy(Lights, lights->Values, sizeof Lights);
    std::memcpy(LightWords, lights->Words, sizeof LightWords);
  }
  if (switchColors) {
    std::memcpy(SwitchColors, switchColors->Values, sizeof SwitchColors);
    std::memcpy(SwitchFlags, switchColors->Flags, sizeof SwitchFlags);
  }
}

CGIBaker::CGIBaker(video::IVideoDriver* driver, const SGILightmapData& data, u32 slotEntries,
                   std::string effectFile)
    : mDriver(driver), mData(data), mEffectFile(std::move(effectFile)) {
  // Nothing is made on the driver here; initialize does that later. Starting with no ids lets
  // release run on a baker that was never set up.
  std::fill(std::begin(mGlobals), std::end(mGlobals), kNoId);
  std::fill(std::begin(mBlendParameters), std::end(mBlendParameters), kNoId);
  // There are at least two entries, whatever the caller asks for, so taking an index modulo the
  // size never divides by zero.
  mSlots.resize(std::max<u32>(slotEntries, 2));
}

CGIBaker::~CGIBaker() { release(); }

bool CGIBaker::isBusy() const {
  // The flag is read under the process-wide lock, but it may change as soon as the lock is
  // released, so the answer is only a snapshot.
  tbx::Mutex& lock = core::getProcessReadWriteLock();
  lock.Lock();
  const bool busy = mBusy;
  lock.Unlock();
  return busy;
}

void CGIBaker::setBusy(bool busy) {
  tbx::Mutex& lock = core::getProcessReadWriteLock();
  lock.Lock();
  mBusy = busy;
  lock.Unlock();
}

CGILightingSnapshot* CGIBaker::getLightingSlot(u32 entry) const {
  // Null is returned for an entry past the end, and also before set-up and after release, when the
  // entries hold nothing.
  return entry < mSlots.size() ? mSlots[entry].get() : nullptr;
}

u8* CGIBaker::getProbeLighting(u32 buffer) {
  // The ring is empty until allocateBuffers has run. It holds three buffers of 16 bytes a probe,
  // four coefficients of four bytes each: with 10 probes, buffer 2 starts at byte 320.
  if (buffer >= 3 || mRing.empty()) return nullptr;
  return mRing.data() + size_t(buffer) * size_t(mData.ProbeCount) * 16;
}

const u8* CGIBaker::probeCoefficients(u32 buffer, u32 probe) const {
  // No range is tested here: the caller must pass a buffer below 3 and an existing probe, with the
  // ring allocated. With 10 probes, buffer 1 and probe 2 give (40 + 8) * 4 = byte 192.
  return mRing.data() + (size_t(buffer) * size_t(mData.ProbeCount) * 4 + size_t(probe) * 4) * 4;
}

// ---- the data checks and the processor-side tables ----

bool CGIBaker::checkData(std::string& error) {
  // The later steps cast these signed sizes to unsigned and index with them untested, so this must
  // pass before buildTables runs. The driver's maximum width serves as the limit for heights too.
  const SGILightmapData& d = mData;
  const u32 limit = mDriver && mDriver->getDriverCaps().maxTextureSize.Width
                        ? mDriver->getDriverCaps().maxTextureSize.Width
                        : kDefaultTextureLimit;
  if (d.CoefficientCount <= 0 || d.CoefficientCount > 64) {
    error = "GI data: " + std::to_string(d.CoefficientCount) + " coefficients a probe";
    return false;
  }
  // The low-resolution textures are made at twice this size each way, so the doubled size is
  // compared, in 64 bits to avoid overflow. A limit of 8192 allows sides up to 4096.
  if (d.LowResWidth <= 0 || d.LowResHeight <= 0 || 2 * s64(d.LowResWidth) > limit ||
      2 * s64(d.LowResHeight) > limit) {
    error = "GI data: a low-resolution lightmap of " + std::to_string(d.LowResWidth) + " x " +
            std::to_string(d.LowResHeight) + " texels";
    return false;
  }
  // Only the height is doubled, because the high-resolution colour texture is one map wide and two
  // maps high.
  if (d.hasHighRes() && (d.HighResWidth <= 0 || d.HighResHeight <= 0 || s64(d.HighResWidth) > limit ||
                         2 * s64(d.HighResHeight) > limit)) {
    error = "GI data: a high-resolution lightmap of " + std::to_string(d.HighResWidth) + " x " +
            std::to_string(d.HighResHeight) + " texels";
    return false;
  }
  // buildTables reads one index byte plus this many occlusion bytes for each texel, and uses only
  // the first of them.
  if (d.hasHighRes() && (d.AmbientOcclusionBytes < 0 || d.AmbientOcclusionBytes > 1)) {
    error = "GI data: " + std::to_string(d.AmbientOcclusionBytes) + " occlusion bytes a texel";
    return false;
  }
  if (d.Database == nullptr) {
    error = "GI data without its database";
    return false;
  }
  if (d.Database->getGridSide() > SGIGrid::MAX_SIDE) {
    // side x side would not fit the grids' 16-bit cell count.
    error = "GI data: a grid side of " + std::to_string(d.Database->getGridSide()) + " cells is above " +
            std::to_string(SGIGrid::MAX_SIDE);
    return false;
  }
  // Twelve floats make the four basis vectors. initialize has already refused a probe count below
  // 1, which would turn into a huge unsigned number here. Later readers of both arrays rely on
  // this test and do not repeat it.
  if (!d.Chunk.getArray<SGIProbe>(d.Probes, u64(d.ProbeCount)) || !d.Chunk.getArray<f32>(d.Basis, 12)) {
    error = "GI data: the probes or the basis lie outside the chunk";
    return false;
  }
  return true;
}

bool CGIBaker::buildTables(std::string& error) {
  const SGILightmapData& d = mData;
  const SGIChunkView& chunk = d.Chunk;
  const u32 width = u32(d.LowResWidth), height = u32(d.LowResHeight), tileSize = u32(d.TileSize);
  // Two extra texels on each side of a row; the mask and the texel sums both have this border.
  const u32 rowLength = width + 4;

  // Tiles and the texel mask.
  const SGIArray<u8> flags = chunk.getArray<u8>(d.TileFlags, u64(d.TileCount));
  if (!flags) {
    error = "GI data: the tile flags lie outside the chunk";
    return false;
  }
  // A negative count is taken as 0, which is refused further down only if some tile is flagged.
  const u64 entriesPerTexel = d.TexelEntriesPerTexel > 0 ? u64(d.TexelEntriesPerTexel) : 0;
  u64 flaggedTexels = 0;
  mTiles.clear();
  mTiles.reserve(size_t(d.TileCount));
  u32 x = 0, y = 0, flagBase = 0;
  for (s32 t = 0; t < d.TileCount; ++t) {
    // Tiles fill the map row by row, so a tile starting at or below the bottom edge is one too
    // many: a 64 x 32 map with 32-texel tiles holds two, and a third is refused.
    if (y >= height) {
      error = "GI data: tile " + std::to_string(t) + " of " + std::to_string(d.TileCount) +
              " lies past the lightmap";
      return false;
    }
    // Tiles at the right and bottom edges are cut to the map: with a width of 40 and tiles of 32,
    // the second tile is 8 wide. Height comes before width in this initialiser.
    STile tile{flags[u64(t)], x, y, std::min(tileSize, height - y), std::min(tileSize, width - x), 0, 0,
               flagBase};
    if (tile.Flag != 0) {
      // The entry base is stored in 32 bits, so the product is tested before it is cast.
      if (flaggedTexels * entriesPerTexel > 0xFFFFFFFFull) {
        error = "GI data: too many texel entries";
        return false;
      }
      tile.TexelBase = u32(flaggedTexels);
      tile.EntryBase = u32(flaggedTexels * entriesPerTexel);
      flaggedTexels += u64(tile.Width) * tile.Height;
      // The flag also counts as an amount, and each tile keeps the sum of those before it: flags
      // 2, 0 and 3 give bases 0, 2 and 2. Unflagged tiles use up no texels or entries.
      flagBase += tile.Flag;
    }
    mTiles.push_back(tile);
    x += tileSize;
    if (x >= width) {
      x = 0;
      y += tileSize;
    }
  }
  // The border stays 0, so neighbours up to two texels outside the map can be read as unset. With
  // a width of 64 a row has 68 entries and texel (0, 0) is at 2 * 68 + 2 = 138.
  mTexelMask.assign(size_t(rowLength) * (height + 4), 0);
  if (flaggedTexels != 0) {
    if (entriesPerTexel == 0) {
      error = "GI data: flagged tiles without texel entries";
      return false;
    }
    // The entries of all flagged tiles are checked as one array, which is why the loops below can
    // index it freely.
    const SGIArray<u16> entries = chunk.getArray<u16>(d.TexelEntries, flaggedTexels * entriesPerTexel);
    if (!entries) {
      error = "GI data: the texel entries lie outside the chunk";
      return false;
    }
    for (const STile& tile : mTiles) {
      if (tile.Flag == 0) continue;
      u64 entry = tile.EntryBase;
      // Only the first entry of each texel decides, by its high byte: 0x0100 sets the mask and
      // 0x00FF leaves it 0.
      for (u32 row = 0; row < tile.Height; ++row)
        for (u32 column = 0; column < tile.Width; ++column, entry += entriesPerTexel)
          mTexelMask[size_t(tile.Y + row + 2) * rowLength + tile.X + column + 2] =
              tile.Flag >= 1 && (entries[entry] >> 8) != 0 ? 1 : 0;
    }
  }

  // High-resolution blocks and their occlusion.
  mBlocks.clear();
  mOcclusionTexels.clear();
  // Both tables are cleared before this return, so a set without high resolution keeps nothing
  // from an earlier attempt.
  if (!d.hasHighRes()) return true;
  const u32 highWidth = u32(d.HighResWidth), highHeight = u32(d.HighResHeight);
  // Texels that no block covers, or whose block has no stream data, keep 255.
  mOcclusionTexels.assign(size_t(highWidth) * highHeight, 255);
  const s32 blockCount = std::max(d.HighResBlockCount, 0);
  const SGIArray<u8> counts = chunk.getArray<u8>(d.HighResBlockLightCounts, u64(blockCount));
  if (!counts) {
    error = "GI data: the block light counts lie outside the chunk";
    return false;
  }
  // The light lists of all blocks lie end to end, so the length to check is the sum of the counts.
  u64 listed = 0;
  for (s32 b = 0; b < blockCount; ++b) listed += counts[u64(b)];
  const SGIArray<s32> lights = chunk.getArray<s32>(d.HighResBlockLights, listed);
  if (!lights) {
    error = "GI data: the block light lists lie outside the chunk";
    return false;
  }
  const u32 occlusionBytes = u32(d.AmbientOcclusionBytes);
  // Texel records vary in length, so a block's start is known only after walking all blocks before
  // it. The walk both checks the stream and records each start.
  s64 stream = d.HighResStream;
  u32 listStart = 0;
  x = 0;
  y = 0;
  for (s32 b = 0; b < blockCount; ++b) {
    if (y >= highHeight) {
      error = "GI data: block " + std::to_string(b) + " lies past the high-resolution lightmap";
      return false;
    }
    SBlock block{
        counts[u64(b)], x, y, std::min(kBlockSize, highHeight - y), std::min(kBlockSize, highWidth - x),
        listStart,      0};
    // A block without lights in a set without occlusion takes no bytes from the stream, and its
    // start stays 0.
    if (block.LightCount != 0 || occlusionBytes != 0) {
      // The position must be within the chunk before it is cast to 32 bits for StreamStart.
      if (stream < 0 || stream > s64(chunk.Size)) {
        error = "GI data: the texel stream lies outside the chunk";
        return false;
      }
      block.StreamStart = u32(stream);
      for (u32 row = 0; row < block.Height; ++row) {
        for (u32 column = 0; column < block.Width; ++column) {
          // Each record is checked on its own, because the skip added for the previous texel may
          // have moved the position past the end.
          const SGIArray<u8> texel = chunk.getArray<u8>(stream, 1 + occlusionBytes);
          if (!texel) {
            error = "GI data: the texel stream runs past the chunk";
            return false;
          }
          const u8 index = texel[0];
          mOcclusionTexels[size_t(y + row) * highWidth + x + column] = occlusionBytes ? texel[1] : 255;
          stream += 1 + occlusionBytes;
          // 255 stands for a texel without a light, and nothing follows its record. Any other
          // index is followed by the light's own data: with one occlusion byte and a skip of 12,
          // the record takes 14 bytes instead of 2.
          if (index == 255) continue;
          if (index >= block.LightCount) {
            error = "GI data: a texel of block " + std::to_string(b) + " names light-list entry " +
                    std::to_string(index) + " of " + std::to_string(block.LightCount);
            return false;
          }
          // The index counts within the block's own list. Being below the block's light count, it
          // stays inside the array checked above.
          const s32 light = lights[u64(listStart) + index];
          if (light < 0 || u32(light) >= CGILightingSnapshot::LIGHT_COUNT) {
            error = "GI data: light " + std::to_string(light) + " lies past the light skip table";
            return false;
          }
          const SGIArray<s32> skip = chunk.getArray<s32>(s64(d.LightSkipTable) + s64(light) * 4);
          if (!skip) {
            error = "GI data: the light skip table lies outside the chunk";
            return false;
          }
          stream += skip[0] & 0xFF;
        }
      }
    }
    mBlocks.push_back(block);
    // The start moves on for every block, also those that used no stream: counts 3, 0 and 2 give
    // starts 0, 3 and 3.
    listStart += block.LightCount;
    x += kBlockSize;
    if (x >= highWidth) {
      x = 0;
      y += kBlockSize;
    }
  }
  return true;
}

// ---- parameters, materials, textures ----

bool CGIBaker::findParameters(std::string& error) {
  video::CGlobalMaterialParameterManager* globals = mDriver->getGlobalMaterialParameterManager();
  const auto find = [&](u32 which) {
    // Without a manager every id is kNoId, so the test of LightmapGITex fails. When this method
    // succeeds, the manager therefore exists, and initialize can use it untested.
    mGlobals[which] = globals ? globals->getId(kGlobalNames[which]) : kNoId;
  };
  find(EG_GI);
  if (mGlobals[EG_GI] == kNoId) {
    error = "Not found parameter LightmapGITex";
    return false;
  }
  // From here on a missing parameter is no error: its id stays kNoId and its texture is simply not
  // bound. The four high-resolution ones are not even looked up without such data.
  find(EG_HOTSPOT);
  if (mData.hasHighRes())
    for (u32 which : {EG_STATIC_COLORS, EG_DYNAMIC_COLORS, EG_SWITCH_IDS, EG_AMBIENT_OCCLUSION}) find(which);
  find(EG_SWITCH_COLORS);
  find(EG_NORMALIZATION_CUBE);
  return true;
}

bool CGIBaker::makeMaterials(std::string& error) {
  collada::CColladaDatabase database(mEffectFile.c_str());
  const video::CMaterialRendererPtr renderer =
      database.getEffectCount() != 0 ? database.constructEffectByIndex(mDriver, 0, nullptr) : nullptr;
  // 255 means that the technique is missing, and is also used when there is no renderer, so past
  // the test below the renderer is not null.
  const u8 blend = renderer ? renderer->getBaseTechniqueId("BlendIndirectLight") : 255;
  if (blend == 255) {
    error = "Not found technique BlendIndirectLight";
    return false;
  }
  mBlendMaterial = video::CMaterial::allocate(renderer, "GIBlendIndirectLight", blend);
  mBlendParameters[0] = renderer->getParameterID("TextureA");
  mBlendParameters[1] = renderer->getParameterID("TextureB");
  mBlendParameters[2] = renderer->getParameterID("InterpolationFactor");
  const u8 direct = renderer->getBaseTechniqueId("BakeDirectLight");
  if (direct == 255) {
    error = "Not found technique BakeDirectLight";
    mBlendMaterial = nullptr;
    return false;
  }
  mDirectMaterial = video::CMaterial::allocate(renderer, "GIBakeDirectLight", direct);
  return true;
}

video::ITexturePtr CGIBaker::makeTexture(const std::string& name, u32 type, u32 format, u32 width, u32 height,
                                         bool mipmaps, u32 minFilter, u32 magFilter) {
  video::STextureDesc desc;
  desc.Type = type;
  desc.PixelFormat = format;
  desc.Width = width;
  desc.Height = height;
  desc.HasMipmaps = mipmaps ? 1 : 0;
  video::CTextureManager* textures = mDriver->getTextureManager();
  video::ITexturePtr texture =
      textures ? textures->addTexture(name.c_str(), desc, false) : mDriver->addTexture(name.c_str(), desc);
  // Null tells the caller that the texture could not be made; the filters are set only on a real
  // one.
  if (!texture) return nullptr;
  texture->setMinFilter(minFilter);
  texture->setMagFilter(magFilter);
  return texture;
}

namespace {

// Writes the bytes (rows of width x bytesPerTexel) into the texture's face.
bool upload(video::ITexture* texture, u32 face, const u8* bytes, u32 width, u32 height, u32 bytesPerTexel) {
  u8* texels = static_cast<u8*>(texture->lock(1, face, 0));
  if (texels == nullptr) return false;
  // Rows are written one at a time because the pitch may exceed the row: 100 texels of 4 bytes
  // fill 400 bytes of a 512-byte pitch and leave the rest alone.
  const u32 pitch = texture->getPitch(0);
  const size_t row = size_t(width) * bytesPerTexel;
  for (u32 y = 0; y < height; ++y) {
    // Null bytes mean a zero fill, which resetLighting uses to clear textures without a source
    // array.
    if (bytes)
      std::memcpy(texels + size_t(y) * pitch, bytes + size_t(y) * row, row);
    else
      std::memset(texels + size_t(y) * pitch, 0, row);
  }
  texture->unlock();
  return true;
}

}  // namespace

bool CGIBaker::makeTextures(std::string& error) {
  const SGILightmapData& d = mData;
  const u32 width = u32(d.LowResWidth), height = u32(d.LowResHeight);
  const u32 highWidth = d.hasHighRes() ? u32(d.HighResWidth) : 0,
            highHeight = d.hasHighRes() ? u32(d.HighResHeight) : 0;
  const u32 rgba = video::EPF_R8G8B8A8;
  // The order follows EKind. The first number is how many slots a kind has, and the flag before
  // the empty slots marks kinds made only with high-resolution data, whose sizes are 0 otherwise.
  mKinds = {
      {"lightmap_gi_lowres", 3, 2 * width, 2 * height, video::ETFT_LINEAR, false, {}},
      {"lightmap_gi_hotspot_color", 2, width, height, video::ETFT_LINEAR, false, {}},
      {"lightmap_gi_highres_color", 2, highWidth, 2 * highHeight, video::ETFT_LINEAR, true, {}},
      {"lightmap_gi_highres_switch_ids", 2, highWidth, highHeight, video::ETFT_NEAREST, true, {}},
      {"lightmap_gi_switch_colors",
       2,
       CGILightingSnapshot::SWITCH_COLOR_COUNT,
       1,
       video::ETFT_NEAREST,
       false,
       {}},
  };
  for (u32 slot = 0; slot < 3; ++slot) {
    for (SSlotKind& kind : mKinds) {
      // Only the low-resolution kind has a third slot, so the last round makes a single texture.
      if (slot >= kind.Slots || (kind.HighRes && !d.hasHighRes())) continue;
      char name[96];
      std::snprintf(name, sizeof name, "%s_%d", kind.Name, int(slot));
      STextureSlot& target = kind.Slot[slot];
      target.Texture =
          makeTexture(name, video::ETT_2D, rgba, kind.Width, kind.Height, false, kind.Filter, kind.Filter);
      if (!target.Texture) {
        error = std::string("GI baker: cannot make the texture ") + name;
        return false;
      }
      // Slot 0 starts from zeroed texels kept on this side; later slots
      // start as copies of slot 0.
      if (slot == 0) target.Copy.assign(size_t(kind.Width) * kind.Height * 4, 0);
      // Every slot is filled from slot 0's bytes; the later slots' own Copy stays empty.
      if (!upload(target.Texture.get(), 0, kind.Slot[0].Copy.data(), kind.Width, kind.Height, 4)) {
        error = std::string("GI baker: cannot fill the texture ") + name;
        return false;
      }
    }
    // Done once, after the first slot of each kind exists. The two tables are temporary, since the
    // snapshot takes its own copy.
    if (slot == 0) {
      const std::unique_ptr<SGILightTable> lights = std::make_unique<SGILightTable>();
      const std::unique_ptr<SGISwitchColorTable> switchColors = std::make_unique<SGISwitchColorTable>();
      for (u32 i = 0; i < SGILightTable::COUNT; ++i) {
        if (!d.Database->getLight(i, lights->Values[i], lights->Words[i])) {
          error = "GI data: light " + std::to_string(i) + " cannot be read";
          return false;
        }
      }
      for (u32 i = 0; i < SGISwitchColorTable::COUNT; ++i) {
        if (!d.Database->getSwitchColor(i, switchColors->Values[i], switchColors->Flags[i])) {
          error = "GI data: switch colour " + std::to_string(i) + " cannot be read";
          return false;
        }
      }
      // The side was checked against the 16-bit cell count with the data.
      mState.GridA.reset(d.Database->getGridSide());
      mState.GridB.reset(d.Database->getGridSide());
      boost::intrusive_ptr<CGILightingSnapshot> lighting(
          new CGILightingSnapshot(mState.GridA.view, mState.GridB.view, lights.get(), switchColors.get()));
      // All entries share this one snapshot at first, so a change made through one entry shows in
      // the others until it is replaced.
      for (auto& entry : mSlots) entry = lighting;
    }
  }

  if (d.hasHighRes()) {
    mAmbientOcclusion = makeTexture("lightmap_gi_ambient_occlusion", video::ETT_2D, video::EPF_L8, highWidth,
                                    highHeight, false, video::ETFT_LINEAR, video::ETFT_LINEAR);
    if (!mAmbientOcclusion ||
        !upload(mAmbientOcclusion.get(), 0, mOcclusionTexels.data(), highWidth, highHeight, 1)) {
      error = "GI baker: cannot make the ambient-occlusion texture";
      return false;
    }
  }
  mLowResTargetTexture = makeTexture("lightmap_gi_lowres_rtt", video::ETT_2D, rgba, 2 * width, 2 * height,
                                     false, video::ETFT_LINEAR, video::ETFT_LINEAR);
  // The target is made only if its texture exists; the order of the two tests matters.
  if (!mLowResTargetTexture || !mDriver->createRenderTargetFromTexture(mLowResTarget, mLowResTargetTexture)) {
    error = "GI baker: cannot make the render target lightmap_gi_lowres_rtt";
    return false;
  }
  if (d.hasHighRes()) {
    // This is the one texture made with mipmaps, and its minification filter picks among them.
    mDirectTargetTexture = makeTexture("lightmap_gi_direct_rtt", video::ETT_2D, rgba, highWidth, highHeight,
                                       true, video::ETFT_LINEAR_MIPMAP_NEAREST, video::ETFT_LINEAR);
    if (!mDirectTargetTexture ||
        !mDriver->createRenderTargetFromTexture(mDirectTarget, mDirectTargetTexture)) {
      error = "GI baker: cannot make the render target lightmap_gi_direct_rtt";
      return false;
    }
  }
  mNormalizationCube = makeTexture("gi_normalization_cube", video::ETT_CUBE_MAP, rgba, kCubeSize, kCubeSize,
                                   false, video::ETFT_LINEAR, video::ETFT_LINEAR);
  if (!mNormalizationCube || !fillNormalizationCube()) {
    error = "GI baker: cannot make the normalisation cube";
    return false;
  }
  return true;
}

bool CGIBaker::fillNormalizationCube() {
  // For each face, the signed axes (1 X, 2 Y, 3 Z) of the face itself, of the columns j and of the
  // rows i. The first row faces +X, with Z falling along the columns and Y falling down the rows.
  static const int kFaces[6][3] = {{+1, -3, -2}, {-1, +3, -2}, {+2, +1, +3},
                                   {-2, +1, -3}, {+3, +1, -2}, {-3, -1, -2}};
  // The array is not tested again, because checkData has refused any data whose basis lies outside
  // the chunk.
  const SGIArray<f32> basis = mData.Chunk.getArray<f32>(mData.Basis, 12);
  core::vector3df b[4];
  for (u32 i = 0; i < 4; ++i) b[i] = core::vector3df(basis[3 * i], basis[3 * i + 1], basis[3 * i + 2]);
  std::vector<u8> texels(size_t(kCubeSize) * kCubeSize * 4);
  for (u32 face = 0; face < 6; ++face) {
    const int* axes = kFaces[face];
    for (u32 i = 0; i < kCubeSize; ++i) {
      for (u32 j = 0; j < kCubeSize; ++j) {
        core::vector3df direction(0, 0, 0);
        setAxis(direction, axes[0], signOf(axes[0]) * 16.f);
        setAxis(direction, axes[1], signOf(axes[1]) * f32(s32(j) - 16) + 0.5f);
        setAxis(direction, axes[2], signOf(axes[2]) * f32(s32(i) - 16) + 0.5f);
        direction.normalize();
        // The first three weights drop directions facing away from their vector. The fourth is
        // remapped instead, so that -1, 0 and 1 become 0, 0.5 and 1.
        f32 w[4] = {std::clamp(direction.dotProduct(b[0]), 0.f, 1.f),
                    std::clamp(direction.dotProduct(b[1]), 0.f, 1.f),
                    std::clamp(direction.dotProduct(b[2]), 0.f, 1.f),
                    std::clamp(0.5f * direction.dotProduct(b[3]) + 0.5f, 0.f, 1.f)};
        // The four weights are scaled to unit length together: 1, 0, 0, 1 has length 1.414 and is
        // stored as 180, 0, 0, 180. The zero test below avoids dividing by 0.
        const f32 length = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2] + w[3] * w[3]);
        u8* texel = &texels[(size_t(i) * kCubeSize + j) * 4];
        for (u32 k = 0; k < 4; ++k) {
          const f32 value = (length != 0.f ? w[k] / length : w[k]) * 255.f;
          // NaN is caught before the cast, since converting it to an integer is undefined.
          texel[k] = u8(std::clamp(std::isnan(value) ? 0 : s32(value), 0, 255));
        }
      }
    }
    if (!upload(mNormalizationCube.get(), face, texels.data(), kCubeSize, kCubeSize, 4)) return false;
  }
  return true;
}

// All sizes come from counts checked earlier, so this must follow checkData. The ring gets three
// buffers of 16 bytes a probe, as probeCoefficients expects.
void CGIBaker::allocateBuffers() {
  const size_t probes = size_t(mData.ProbeCount), coefficients = size_t(mData.CoefficientCount);
  // The texel sums have the same two-texel border as the mask.
  const size_t bordered = (size_t(mData.LowResWidth) + 4) * (size_t(mData.LowResHeight) + 4);
  mRing.assign(3 * probes * 16, 0);
  for (std::vector<u32>& accumulation : mAccumulations) accumulation.assign(probes * coefficients, 0);
  mProbeState.assign(probes * 16, 0);
  for (std::vector<u32>& sums : mTexelSums) sums.assign(bordered * coefficients, 0);
  mProbeScratch.assign(probes * 16, 0);
  mProbeCoefficientScratch.assign(probes * coefficients * 4, 0);
  // A blend of 1 makes evaluateLighting use the newer buffer alone.
  mBlend = 1.f;
}

// Used by the destructor and by a failed initialize, so it copes with a set-up that stopped
// halfway: missing textures, empty kinds and a null driver are all passed over. Running it twice
// does no harm.
void CGIBaker::release() {
  // The global parameters bound to the baker's textures go first: each holds
  // a reference, which would keep the texture in the texture manager below,
  // and shaders would go on sampling a lightmap whose baker is gone. One
  // bound to another texture since is left as it is.
  if (video::CGlobalMaterialParameterManager* globals =
          mDriver ? mDriver->getGlobalMaterialParameterManager() : nullptr) {
    // The pointers are gathered while the baker still holds its textures; after the drops below
    // there would be nothing to compare with.
    std::vector<const video::ITexture*> own = {mLowResTargetTexture.get(), mDirectTargetTexture.get(),
                                               mAmbientOcclusion.get(), mNormalizationCube.get()};
    for (const SSlotKind& kind : mKinds)
      for (const STextureSlot& slot : kind.Slot) own.push_back(slot.Texture.get());
    for (const u16 id : mGlobals) {
      video::ITexture* bound = nullptr;
      if (id == kNoId || !globals->getParameter(id, 0, bound) || bound == nullptr) continue;
      if (std::find(own.begin(), own.end(), bound) != own.end())
        globals->setParameter(id, 0, static_cast<video::ITexture*>(nullptr));
    }
  }
  video::CTextureManager* textures = mDriver ? mDriver->getTextureManager() : nullptr;
  const auto drop = [&](video::ITexturePtr& texture) {
    // The manager is told while the baker's own reference still keeps the texture alive; only then
    // is that reference given up.
    if (texture && textures) textures->removeTexture(texture.get());
    texture = nullptr;
  };
  for (SSlotKind& kind : mKinds)
    for (STextureSlot& slot : kind.Slot) {
      drop(slot.Texture);
      slot.Copy.clear();
    }
  mKinds.clear();
  // The render targets are let go before the textures they were made from.
  mLowResTarget = nullptr;
  mDirectTarget = nullptr;
  drop(mAmbientOcclusion);
  drop(mLowResTargetTexture);
  drop(mDirectTargetTexture);
  drop(mNormalizationCube);
  mBlendMaterial = nullptr;
  mDirectMaterial = nullptr;
  for (auto& entry : mSlots) entry = nullptr;
  // With the flag cleared, the next getLighting call tries the whole set-up again.
  mReady = false;
}

bool CGIBaker::initialize() {
  // These tests come before the ready test, and later code casts the counts to unsigned, relying
  // on them being positive.
  if (mData.ProbeCount <= 0) {
    fail("No probe");
    return false;
  }
  if (mData.TileCount <= 0 || mData.TileSize <= 0) {
    fail("No tile");
    return false;
  }
  if (mReady) return true;
  // A missing driver fails without a message, and a later call simply tries again.
  if (mDriver == nullptr) return false;

  std::string error;
  // The order matters: buildTables needs the checked sizes, and the chain stops at the first
  // failure, so the error describes that one.
  if (!checkData(error) || !buildTables(error) || !findParameters(error) || !makeMaterials(error)) {
    fail(error);
    release();
    return false;
  }
  // The flag must be down before resetLighting at the end, which waits for as long as it is set.
  setBusy(false);
  mCurrent = 0;
  std::fill(std::begin(mProgress), std::end(mProgress), 0u);
  mProgress[2] = ~0u;
  mState.clearScratch();
  if (!makeTextures(error)) {
    fail(error);
    release();
    return false;
  }

  // Everything is made: bind it.
  video::CGlobalMaterialParameterManager* globals = mDriver->getGlobalMaterialParameterManager();
  const auto bind = [&](u32 which, const video::ITexturePtr& texture) {
    // Ids that were not found are skipped. The manager needs no null test, as findParameters fails
    // without one.
    if (mGlobals[which] != kNoId) globals->setParameter(mGlobals[which], 0, texture);
  };
  bind(EG_GI, mLowResTargetTexture);
  // Without high-resolution data these textures were never made, so there is nothing to bind.
  if (mData.hasHighRes()) {
    bind(EG_STATIC_COLORS, mDirectTargetTexture);
    bind(EG_DYNAMIC_COLORS, mKinds[EK_HIGHRES_COLOR].Slot[0].Texture);
    bind(EG_SWITCH_IDS, mKinds[EK_HIGHRES_SWITCH_IDS].Slot[0].Texture);
    bind(EG_AMBIENT_OCCLUSION, mAmbientOcclusion);
  }
  bind(EG_SWITCH_COLORS, mKinds[EK_SWITCH_COLORS].Slot[0].Texture);
  bind(EG_HOTSPOT, mKinds[EK_HOTSPOT].Slot[0].Texture);
  bind(EG_NORMALIZATION_CUBE, mNormalizationCube);

  allocateBuffers();
  const SGIArray<SGIProbe> probes = mData.Chunk.getArray<SGIProbe>(mData.Probes, u64(mData.ProbeCount));
  std::vector<core::SIdentifiedPoint> points(size_t(mData.ProbeCount));
  for (u32 i = 0; i < points.size(); ++i) {
    const core::vector3df lit = litPosition(probes[i]);
    // Each point carries its probe's index as its id, so that results of the tree search index the
    // probe array directly.
    points[i] = {i, lit.X, lit.Y, lit.Z};
  }
  // Probe 0 alone makes a tree whose largest id is 0, which the tree reports.
  mProbeTree.build(points.data(), u32(points.size()));
  mReady = true;
  resetLighting();
  return true;
}

void CGIBaker::resetLighting() {
  // Polls once a millisecond until the flag falls. The thread that has to clear the flag must not
  // call this, or it waits for itself.
  while (isBusy()) {
    ++mBusyWaits;
    tbx::Thread::Sleep(1);
  }
  for (SSlotKind& kind : mKinds) {
    for (u32 slot = 0; slot < kind.Slots; ++slot) {
      STextureSlot& target = kind.Slot[slot];
      if (!target.Texture) continue;
      // This does nothing for later slots, whose copy is empty; their textures are cleared by the
      // null upload below.
      std::fill(target.Copy.begin(), target.Copy.end(), 0);
      upload(target.Texture.get(), 0, nullptr, kind.Width, kind.Height, 4);
    }
  }
  for (std::vector<u32>& accumulation : mAccumulations)
    std::fill(accumulation.begin(), accumulation.end(), 0u);
  // After this, probe lookups give black until new lighting is written to the ring.
  std::fill(mRing.begin(), mRing.end(), 0);
}

// ---- lighting ----

void CGIBaker::getLighting(core::vector3df (&coefficients)[4], core::vector3df (&further)[2],
                           const core::aabbox3df& box) {
  // The first request triggers the set-up. If that fails, all outputs are set to black, so the
  // caller never reads unset values in this case.
  if (!mReady && !initialize()) {
    for (core::vector3df& c : coefficients) c = core::vector3df(0, 0, 0);
    for (core::vector3df& f : further) f = core::vector3df(0, 0, 0);
    return;
  }
  // checkData accepts up to 64 coefficients, but the lookup works only with 4, the number stored
  // for each probe in the ring.
  if (mData.CoefficientCount != 4) {
    fail("Not supported");
    return;
  }
  evaluateLighting(coefficients, box);
}

// Averages up to four nearby probes by inverse square distance, once for each of two ring buffers,
// then blends the two results. When it returns early, the coefficients keep the values the caller
// passed in.
void CGIBaker::evaluateLighting(core::vector3df (&coefficients)[4], const core::aabbox3df& box) {
  tbx::debugger::ProfilerScope scope("[Orvane] CGIBaker::evaluateLighting", nullptr, SceneCategory());
  if (!mReady || mSlots.empty() || !mSlots[0]) return;
  const CGILightingSnapshot& slot = *mSlots[mCurrent % mSlots.size()];
  const core::vector3df centre = (box.MinCorner + box.MaxCorner) * 0.5f;
  u32 found[8];
  // The distance is the largest float, so in effect unlimited: up to eight nearest probes are
  // taken, leaving spares for those rejected below.
  u32 count = mProbeTree.findNearest(found, 8, centre, 3.4028235e38f);

  const SGIArray<SGIProbe> probes = mData.Chunk.getArray<SGIProbe>(mData.Probes, u64(mData.ProbeCount));
  for (u32 i = 0; i < count;) {
    const SGIProbe probe = probes[found[i]];
    const core::vector3df position = probeVector(probe.Position), normal = probeVector(probe.Normal);
    // A probe is rejected when the centre lies behind its plane: with an upward normal at height 2
    // and a centre at height 1, 2 > 1 drops it.
    const bool facesAway = normal.dotProduct(position) > normal.dotProduct(centre);
    // The visibility function is optional; without one, no probe counts as hidden.
    const bool hidden =
        slot.Visibility && !slot.Visibility(litPosition(probe), centre, box, 1, slot.VisibilityData);
    // A rejected entry is overwritten by the last one and the count shrinks: dropping 9 from 5, 9,
    // 2, 7 leaves 5, 7, 2. The index stays put, because the entry moved in has not been tested
    // yet.
    if (facesAway || hidden)
      found[i] = found[--count];
    else
      ++i;
  }
  count = std::min<u32>(count, 4);
  if (count == 0) return;

  // With mCurrent 0 the buffers read are 1 and 2. The current one is left out of the blend.
  const u32 older = (mCurrent + 1) % 3, newer = (mCurrent + 2) % 3;
  f32 result[2][12];
  for (u32 pass = 0; pass < 2; ++pass) {
    const u32 buffer = pass == 0 ? older : newer;
    f32 sums[12] = {};
    f32 total = 0.f;
    for (u32 k = 0; k < count; ++k) {
      const f32 distance = litPosition(probes[found[k]]).getDistanceFrom(centre);
      const u8* bytes = probeCoefficients(buffer, found[k]);
      // The weight below would divide by zero here. The sums are assigned rather than added to,
      // and the total is set to 1, which discards probes already summed.
      if (distance < 1e-5f) {
        // At the probe itself its own coefficients are the lighting.
        for (u32 c = 0; c < 4; ++c)
          for (u32 channel = 0; channel < 3; ++channel) sums[c * 3 + channel] = f32(bytes[c * 4 + channel]);
        total = 1.f;
        break;
      }
      // Distances 1 and 2 weigh 1 and 0.25, so bytes 100 and 200 give (100 + 50) / 1.25 = 120,
      // stored as 120 / 255, about 0.47.
      const f32 weight = f32(1.0 / (double(distance) * double(distance)));
      for (u32 c = 0; c < 4; ++c)
        for (u32 channel = 0; channel < 3; ++channel)
          sums[c * 3 + channel] += weight * f32(bytes[c * 4 + channel]);
      total += weight;
    }
    // One factor both divides by the total weight and brings bytes into the range 0 to 1.
    const f32 scale = 1.f / (total * 255.f);
    for (u32 v = 0; v < 12; ++v) result[pass][v] = sums[v] * scale;
  }
  const f32 t = mBlend;
  for (u32 c = 0; c < 4; ++c) {
    f32 value[3];
    for (u32 channel = 0; channel < 3; ++channel) {
      const f32 a = result[0][c * 3 + channel], b = result[1][c * 3 + channel];
      // At 0.25 the result is three quarters older and one quarter newer; from 1 on the newer
      // value is taken unchanged.
      value[channel] = t < 1.f ? a * (1.f - t) + b * t : b;
    }
    coefficients[c] = core::vector3df(value[0], value[1], value[2]);
  }
}

}  // namespace orvane::scene
