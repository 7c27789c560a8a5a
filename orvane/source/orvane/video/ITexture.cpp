// The API-independent half of the engine's texture: initialisation from a
// description, client data and its dirty bits, sampling state, locking,
// committing and the release rule that takes a texture out of its manager.
#include "orvane/video/ITexture.h"

#include <algorithm>
#include <cstring>

#include "orvane/io/CAttributes.h"
#include "orvane/os.h"
#include "orvane/video/CTextureManager.h"
#include "orvane/video/ITexturePolicy.h"
#include "tbx/core/assert.h"
#include "tbx/core/thread.h"
#include "textureDriverAccess.h"
#include "texturePixelFormat.h"

namespace orvane::video {

// Holds a texture's description, client data and sampling state, and leaves binding, video locks
// and read-back to the Impl methods. The state sits in a block that a root texture owns and its
// views share, so a change made through a view shows in the root as well. Setters pack values into
// bit fields and raise dirty flags; lock marks the touched level, and commit hands the pending
// work to bindImpl. Locks must be closed before the client data is changed, committed or released.
// The last outside reference takes a registered texture out of its manager.
const char* const TextureTypeNames[] = {"1D",        "2D",          "3D",         "Cube Map", "Rectangle",
                                        "Shadow 2D", "Shadow Cube", "Projection", nullptr};
// In these tables an entry's position is the enum value it names, and a null ends the list. The
// filter, wrap and compare texts are also looked up when a sampling state is read, so changing one
// breaks reading of descriptions written before.
const char* const TextureLayoutNames[] = {
    "Linear", "Linear Uniform Pitch", "Tiled 32", "Swizzled", "PSP2 Raw", nullptr};
const char* const TextureUsageNames[] = {"Static", "Dynamic", "Stream", "System", nullptr};
const char* const TextureFilterNames[] = {"Nearest",
                                          "Linear",
                                          "Nearest Mipmap Nearest",
                                          "Linear Mipmap Nearest",
                                          "Nearest Mipmap Linear",
                                          "Linear Mipmap Linear",
                                          nullptr};
const char* const TextureClampNames[] = {"Repeat",          "Clamp",  "Clamp to Edge",
                                         "Clamp to Border", "Mirror", nullptr};
// Also names the alpha function of shaders. The eight entries fill the three bits that the
// sampling word has for them.
const char* const CompareFuncNames[] = {"never",    "less",   "equal",  "lequal", "greater",
                                        "notequal", "gequal", "always", nullptr};

const char* const CubeMapFaceNames[] = {"Position X", "Negative X", "Position Y",
                                        "Negative Y", "Position Z", "Negative Z", nullptr};

const char* const* getTextureTypeNames() { return TextureTypeNames; }
const char* const* getTextureLayoutNames() { return TextureLayoutNames; }
const char* const* getCubeMapFaceNames() { return CubeMapFaceNames; }
const char* const* getTextureFilterNames() { return TextureFilterNames; }
const char* const* getTextureWrapNames() { return TextureClampNames; }

// A side is halved per level and does not fall below 1: level 7 of a 256x64 texture is 2x1. The
// shift is masked because shifting by 32 or more is undefined.
core::dimension2du getTextureLevelSize(const ITexture& texture, u32 level) {
  TBX_ASSERT_MSG(level < texture.getMipmapCount(), "level %u of a texture of %u levels", level,
                 texture.getMipmapCount());
  const auto side = [level](s32 value) { return std::max(u32(value) >> (level & 31), 1u); };
  return {side(texture.getWidth()), side(texture.getHeight())};
}

const char* getTextureClampName(u32 mode) { return mode < ETC_COUNT ? TextureClampNames[mode] : "unknown"; }

namespace {

// Zero passes as a power of two. For other values, value & (value - 1) removes the lowest set bit
// and leaves nothing when there was just one.
bool textureIsPow2(u32 value) { return value == 0 || (value & (value - 1)) == 0; }

// Rounds down: 5 gives 2. Both 0 and 1 give 0.
u32 textureFloorLog2(u32 value) {
  u32 result = 0;
  while (value > 1) {
    value >>= 1;
    ++result;
  }
  return result;
}

// Rounds up to a multiple of 128: 100 becomes 128, 128 stays, 129 becomes 256.
u32 align128(u32 value) { return (value + 127u) & ~127u; }

// Shift 3 and width 3 give the mask 0x38, so the value 5 is stored as 0x28. Bits of value beyond
// the width are cut off and cannot reach the neighbouring field.
void setBits(u32& word, u32 shift, u32 width, u32 value) {
  const u32 mask = ((1u << width) - 1u) << shift;
  word = (word & ~mask) | ((value << shift) & mask);
}

}  // namespace

ITexture::ITexture(std::string name, IVideoDriver* driver, const STextureDesc& desc, u32 clientPixelFormat,
                   u32 clientLayout)
    : mName(std::move(name)), mState(new STextureState) {
  mState->Driver = driver;
  initialize(desc, clientPixelFormat, clientLayout);
}

// A view has its own name and size but works on the root's state. Holding the parent keeps that
// block alive; a view of a view takes the block of the parent's parent, which is the same one.
ITexture::ITexture(std::string name, const ITexturePtr& parent, s32 width, s32 height, u32 depth)
    : mParent(parent), mName(std::move(name)), mWidth(width), mHeight(height), mDepth(depth) {
  TBX_ASSERT_MSG(parent, "texture view %s of nothing", mName.c_str());
  if (!parent) {
    // A view of nothing still gets a block of its own so that it stays usable.
    mParent = nullptr;
    mState = new STextureState;
    initialize(STextureDesc(), 13, ETL_LINEAR);
    return;
  }
  mState = parent->mParent ? parent->mParent->mState : parent->mState;
}

ITexture::~ITexture() {
  // The last release deletes at a count of 1; the count reads 0 from here on,
  // so whoever hears of the texture while it goes (its memory pool's owner)
  // can tell that it may take no reference to it.
  mReferenceCounter.store(0, std::memory_order_release);
  // A view must not free the block, which its root still uses.
  if (!mParent) {
    // setClientData asserts that the texture is unlocked, so the data of a locked one is freed
    // directly.
    if (!isLocked())
      setClientData(nullptr, true, false);
    else if (getFlags() & ETF_OWNS_CLIENT_DATA)
      delete[] static_cast<u8*>(mState->ClientData);
    // Has to come before the policy reference is dropped below, and while the state still exists.
    if (mState->Policy) mState->Policy->removeFromMemoryPool(this);
    mState->ThirdTexture = nullptr;
    mState->AlphaTexture = nullptr;
    mState->LinkedTexture = nullptr;
    mState->LevelTable.reset();
    mState->Policy = nullptr;
    delete mState;
  }
  mState = nullptr;
}

// A texture without a driver has no features, so initialize gives it neither mipmaps nor repeat
// wrapping unless its sides are powers of two.
bool ITexture::hasFeature(u32 bit) const {
  return mState->Driver && textureDriverHasFeature(mState->Driver, bit);
}

// Also run by reinitialize on a used state. It clears the id and forgets the client data and level
// table without regard to earlier ownership, so the caller has to free and save those first.
void ITexture::initialize(const STextureDesc& desc, u32 clientPixelFormat, u32 clientLayout) {
  STextureState& s = *mState;
  s.Policy = nullptr;
  mWidth = static_cast<s32>(desc.Width);
  mHeight = static_cast<s32>(desc.Height);
  mDepth = desc.Type == ETT_3D ? desc.Depth : 1;
  mSplit = desc.Split;
  TBX_ASSERT_MSG(mWidth >= 1 && mHeight >= 1 && mDepth >= 1, "texture %s of size %dx%dx%u", mName.c_str(),
                 mWidth, mHeight, mDepth);
  // A size below 1 is the caller's fault; 1 keeps every computation defined.
  mWidth = std::max(mWidth, 1);
  mHeight = std::max(mHeight, 1);
  mDepth = std::max(mDepth, 1u);

  bool mipmaps = desc.HasMipmaps != 0;
  if (mipmaps && !isPowerOfTwo() && !hasFeature(ETDFB_NPOT_MIPMAPS)) {
    os::logf(ELL_ERROR,
             "initializing texture %s: disabling mipmaps because driver does not support NPOT mipmaps",
             mName.c_str());
    mipmaps = false;
  }

  // Bits 0 to 5 hold the client pixel format, 6 to 8 the client layout, 9 and 10 the alpha
  // channel, 11 the compare-R switch and 12 the lowest flag of the description. The channel starts
  // at 3, the value setAlphaTexture stores for no alpha texture.
  s.SecondWord = static_cast<u16>((clientPixelFormat & 0x3F) | ((clientLayout & 0x7) << 6) | (3u << 9) |
                                  ((desc.Flags & 1u) << 12));
  s.ClientData = nullptr;
  s.CachedSize = 0;
  setID(INVALID_ID);
  s.DirtyFlags.store(ETDF_INITIAL, std::memory_order_release);
  s.Flags.store(desc.IsRenderTarget ? ETF_RENDER_TARGET : 0, std::memory_order_release);
  s.LockState = 0;
  s.LockedFaceAndLevel = 0;
  // The longest side decides: 256x64 gives 1 + 8 = 9 levels, 100x30 gives 1 + 6 = 7. The chain
  // ends where that side reaches 1.
  const u32 mipCount = mipmaps ? 1 + std::max({textureFloorLog2(static_cast<u32>(mWidth)),
                                               textureFloorLog2(static_cast<u32>(mHeight)), textureFloorLog2(mDepth)})
                               : 1;
  s.MipCount = static_cast<u8>(std::min(mipCount, 32u));
  s.Anisotropy = 1.f;
  s.LODBias = 0.f;
  s.MinLOD = 0.f;
  s.LinkedTexture = nullptr;
  s.ThirdTexture = nullptr;
  s.DriverStamp = 0;

  u32 word = s.SamplingWord;
  // Remembered because the mode is reset below by writing the word directly, without the dirty
  // flag that setCompareMode would raise.
  const bool compareWasSet = (word >> 29) != 0;
  setBits(word, 0, 3, desc.Type);
  setBits(word, 3, 3, desc.Layout);
  setBits(word, 6, 6, desc.PixelFormat);
  setBits(word, 12, 2, desc.Usage);
  setBits(word, 14, 3, mipmaps ? ETFT_LINEAR_MIPMAP_NEAREST : ETFT_LINEAR);
  setBits(word, 17, 3, ETFT_LINEAR);
  setBits(word, 20, 3, ETC_CLAMP_TO_EDGE);
  setBits(word, 23, 3, ETC_CLAMP_TO_EDGE);
  setBits(word, 26, 3, ETC_CLAMP_TO_EDGE);
  setBits(word, 29, 3, ECF_NEVER);
  // Stored before the wraps are set, since setWrap reads and changes the member and not this
  // local.
  s.SamplingWord = word;
  if (compareWasSet) setDirtyFlags(ETDF_COMPARE_MODE, true);

  // Goes through setWrap, so a texture whose driver cannot repeat its size stays at clamp to edge.
  // Cube maps keep clamp to edge in any case.
  if (desc.Type != ETT_CUBE_MAP)
    for (u32 axis = 0; axis < 3; ++axis) setWrap(axis, ETC_REPEAT);

  TBX_ASSERT(mipCount <= 32);
  s.MaxLOD = static_cast<f32>(s.MipCount - 1);

  const u32 faces = getFaceCount();
  // Room for one offset per level plus the end, then one dirty bit per face and level. Nine levels
  // and six faces need 10 offsets and 54 bits in 2 words, 12 words together. The empty parentheses
  // below zero them.
  const u32 words = s.MipCount + 1 + (s.MipCount * faces + 31) / 32;
  s.LevelTable.reset(new u32[words]());
  const bool uniform = desc.Layout == ETL_LINEAR_UNIFORM_PITCH;
  // Builds running offsets within one face: entry n is where level n starts, and the last entry is
  // the size of the face.
  for (u32 level = 0; level < s.MipCount; ++level)
    s.LevelTable[level + 1] = s.LevelTable[level] + pixel_format::computeMipLevelSize(
                                                        clientPixelFormat, static_cast<u32>(mWidth),
                                                        static_cast<u32>(mHeight), mDepth, level, uniform);
  // Forced, because there is no client data yet and the call would otherwise do nothing.
  markAllDirty(true);
}

// Gives the texture a new description but keeps its id and sampling state. The client data is
// dropped, and video data is released just when the texture is bound and the description really
// differs.
void ITexture::reinitialize(const STextureDesc& desc, u32 clientPixelFormat, u32 clientLayout) {
  const STextureDesc current = getDescription();
  const bool differs = desc.PixelFormat != current.PixelFormat || desc.Layout != current.Layout ||
                       desc.Usage != current.Usage || desc.Width != current.Width ||
                       desc.Height != current.Height ||
                       (desc.Type == ETT_3D && desc.Depth != current.Depth) ||
                       (desc.HasMipmaps != 0) != (getMipmapCount() > 1);
  if (isBound() && differs) {
    TBX_ASSERT(!isLocked());
    mState->CachedSize = 0;
    if (releaseVideoImpl(6, 0)) setFlags(ETF_RESIDENT, false);
  }
  const u16 id = getID();
  // initialize resets the sampling state, so it is carried across as attributes.
  io::CAttributes attributes;
  writeAttributes(attributes);
  setClientData(nullptr, true, false);
  // Must precede initialize, which clears the policy.
  if (mState->Policy) mState->Policy->removeFromMemoryPool(this);
  mState->LevelTable.reset();
  initialize(desc, clientPixelFormat, clientLayout);
  setID(id);
  // Read back through the setters, so values the new description cannot take are refused; a mipmap
  // filter, for instance, is not restored on a single level.
  readSamplingState(attributes);
}

STextureDesc ITexture::getDescription() const {
  STextureDesc desc;
  desc.Type = getType();
  desc.PixelFormat = getPixelFormat();
  desc.Layout = getLayout();
  desc.Usage = getUsage();
  desc.Width = static_cast<u32>(mWidth);
  desc.Height = static_cast<u32>(mHeight);
  desc.Depth = mDepth;
  desc.HasMipmaps = getMipmapCount() > 1;
  desc.IsRenderTarget = (getFlags() & ETF_RENDER_TARGET) != 0;
  desc.Split = mSplit;
  return desc;
}

bool ITexture::isPowerOfTwo() const {
  return textureIsPow2(static_cast<u32>(mWidth)) && textureIsPow2(static_cast<u32>(mHeight)) && textureIsPow2(mDepth);
}

// Changed atomically, so that threads altering different bits do not undo each other's work.
void ITexture::setFlags(u8 bits, bool on) {
  if (on)
    mState->Flags.fetch_or(bits, std::memory_order_acq_rel);
  else
    mState->Flags.fetch_and(static_cast<u8>(~bits), std::memory_order_acq_rel);
}

void ITexture::setDirtyFlags(u16 bits, bool on) {
  if (on)
    mState->DirtyFlags.fetch_or(bits, std::memory_order_acq_rel);
  else
    mState->DirtyFlags.fetch_and(static_cast<u16>(~bits), std::memory_order_acq_rel);
}

void ITexture::setPolicy(const ITexturePolicyPtr& policy) { mState->Policy = policy; }

// Client data

void ITexture::setClientData(void* data, bool own, bool level0Only) {
  STextureState& s = *mState;
  // Owned data is freed with delete[] on bytes, so a buffer handed over with own set has to come
  // from new u8[]. Passing the present pointer again frees nothing and changes just the ownership
  // and level flags.
  TBX_ASSERT_MSG(!isLocked(), "texture %s: client data changed while locked", mName.c_str());
  const bool changed = data != s.ClientData;
  if (changed) {
    if ((getFlags() & ETF_OWNS_CLIENT_DATA) && s.ClientData) delete[] static_cast<u8*>(s.ClientData);
    s.ClientData = data;
    s.DataOwner = nullptr;
  }
  if (!data) {
    setFlags(ETF_OWNS_CLIENT_DATA, true);
    // A bound texture without client data has nothing left to upload; an unbound one stays dirty.
    if (isBound()) setDirtyFlags(ETDF_CLIENT_DATA, false);
    setFlags(ETF_CLIENT_LEVEL0_ONLY, s.MipCount > 1 && level0Only);
  } else {
    setFlags(ETF_OWNS_CLIENT_DATA, own);
    if (s.MipCount > 1 && level0Only) {
      // On the change to level 0 only, old bits of the other levels are wiped, as there is no
      // longer data behind them.
      if (!(getFlags() & ETF_CLIENT_LEVEL0_ONLY))
        std::fill(dirtyBits(), dirtyBits() + (s.MipCount * getFaceCount() + 31) / 32, 0u);
      setFlags(ETF_CLIENT_LEVEL0_ONLY, true);
    } else {
      setFlags(ETF_CLIENT_LEVEL0_ONLY, false);
    }
    if (changed) {
      if (getFlags() & ETF_CLIENT_LEVEL0_ONLY)
        markLevelDirty(0);
      else
        markAllDirty();
    }
  }

  // With level 0 alone, the driver has to generate the remaining levels. If it cannot do so for
  // this format, the texture falls back to a single level and a filter that needs no mipmaps.
  if ((getDirtyFlags() & ETDF_CLIENT_DATA) && (getFlags() & ETF_CLIENT_LEVEL0_ONLY)) {
    const u32 format = getPixelFormat();
    const char* missing = nullptr;
    if (!hasFeature(ETDFB_MIPMAP_GENERATION)) missing = "";
    if (!missing && pixel_format::isCompressed(format) && !hasFeature(ETDFB_MIPMAP_GENERATION_COMPRESSED))
      missing = "compressed pixel format ";
    if (!missing && pixel_format::isSRGB(format) && !hasFeature(ETDFB_MIPMAP_GENERATION_SRGB))
      missing = "sRGB pixel format ";
    if (missing) {
      // Name the kind of format the driver fails on, even when the generation
      // feature itself is absent.
      const char* kind = pixel_format::isCompressed(format) ? "compressed pixel format "
                         : pixel_format::isSRGB(format)     ? "sRGB pixel format "
                                                            : "";
      os::logf(
          ELL_ERROR,
          "texture %s: disabling mipmaps for texture with level 0 only data because %smipmap generation is "
          "not supported",
          mName.c_str(), kind);
      s.MipCount = 1;
      s.MaxLOD = 0.f;
      setFlags(ETF_CLIENT_LEVEL0_ONLY, false);
      setBits(s.SamplingWord, 14, 3, ETFT_NEAREST);
      setDirtyFlags(ETDF_MIN_FILTER, true);
    }
  }
}

// Client data counts while the texture is resident. A linked texture is added if it has no id of
// its own.
u32 ITexture::getClientMemorySize() const {
  u32 size = (mState->ClientData && (getFlags() & ETF_RESIDENT)) ? getDataSize() : 0;
  const ITexturePtr& linked = mState->LinkedTexture;
  if (linked && linked->getID() == INVALID_ID) size += linked->getClientMemorySize();
  return size;
}

u32 ITexture::getVideoMemorySize(bool ownFormat, bool excludeLinked) const {
  if (!isBound()) return 0;
  u32 size = mState->CachedSize;
  // A cached size of 0 means unknown; the size is then summed over the levels of one face and
  // multiplied by the face count.
  if (size == 0) {
    const u32 format = ownFormat ? getPixelFormat() : getClientPixelFormat();
    const bool uniform = getLayout() == ETL_LINEAR_UNIFORM_PITCH;
    for (u32 level = 0; level < getMipmapCount(); ++level)
      size += pixel_format::computeMipLevelSize(format, static_cast<u32>(mWidth), static_cast<u32>(mHeight),
                                             mDepth, level, uniform);
    size *= getFaceCount();
  }
  const ITexturePtr& linked = mState->LinkedTexture;
  if (!excludeLinked && linked && linked->getID() == INVALID_ID)
    size += linked->getVideoMemorySize(ownFormat, false);
  return size;
}

u32 ITexture::getLevelDataSize(u32 level) const {
  if (level >= getMipmapCount()) return 0;
  return mState->LevelTable[level + 1] - mState->LevelTable[level];
}

u32 ITexture::getFaceDataSize() const {
  if (getFlags() & ETF_CLIENT_LEVEL0_ONLY) return mState->LevelTable[1];
  return mState->LevelTable[getMipmapCount()];
}

// Cube faces start at multiples of 128 bytes, but the last one is not padded: a face of 100 bytes
// gives 5 * 128 + 100 = 740.
u32 ITexture::getDataSize() const {
  const u32 face = getFaceDataSize();
  return getFaceCount() == 6 ? 5 * align128(face) + face : face;
}

u32 ITexture::getPitch(u32 level) const {
  const u32 width = static_cast<u32>(mWidth);
  // With a uniform pitch the rows of smaller levels are as far apart as those of level 0.
  if (getLayout() == ETL_LINEAR_UNIFORM_PITCH)
    return pixel_format::computePitch(getClientPixelFormat(), width);
  return pixel_format::computePitch(getClientPixelFormat(), std::max(1u, width >> level));
}

u32 ITexture::getPitch() const { return getPitch(0); }

u32 ITexture::getSlicePitch(u32 level) const {
  return getPitch(level) * std::max(1u, static_cast<u32>(mHeight) >> level);
}

// Widened before multiplying, so that a large slice does not overflow 32 bits.
u64 ITexture::getSlicePitch() const { return static_cast<u64>(getPitch(0)) * static_cast<u64>(mHeight); }

void* ITexture::getClientData(u32 face, u32 level) const {
  u8* data = static_cast<u8*>(mState->ClientData);
  if (!data) return nullptr;
  if (getFlags() & ETF_CLIENT_LEVEL0_ONLY) return data + face * mState->LevelTable[1];
  // Skips whole padded faces, then the levels before this one. With faces of 100 bytes and level 1
  // starting at 64, face 2 level 1 lies at 2 * 128 + 64 = 320.
  return data + face * align128(mState->LevelTable[getMipmapCount()]) + mState->LevelTable[level];
}

void* ITexture::getClientData(u32 level) const { return getClientData(0, level); }
void* ITexture::getClientData() const { return mState->ClientData; }

void ITexture::getScaleAndOffset(f32 scale[3], f32 offset[3]) const {
  for (int i = 0; i < 3; ++i) {
    scale[i] = 1.f;
    offset[i] = 0.f;
  }
}

// Dirty bits

bool ITexture::isFaceLevelDirty(u32 face, u32 level) const {
  // Bits run through the levels of a face before the next face. With 9 levels, face 4 level 3 is
  // bit 39, which is bit 7 of word 1.
  const u32 bit = face * getMipmapCount() + level;
  return (dirtyBits()[bit / 32] >> (bit % 32)) & 1u;
}

// Without client data there is nothing to upload, so the call is ignored unless forced. A face or
// level out of range is ignored even then.
void ITexture::markFaceLevelDirty(u32 face, u32 level, bool force) {
  if (!mState->ClientData && !force) return;
  if (face >= getFaceCount() || level >= getMipmapCount()) return;
  const u32 bit = face * getMipmapCount() + level;
  dirtyBits()[bit / 32] |= 1u << (bit % 32);
  setDirtyFlags(ETDF_CLIENT_DATA, true);
}

void ITexture::markLevelDirty(u32 level, bool force) {
  if (!mState->ClientData && !force) return;
  for (u32 face = 0; face < getFaceCount(); ++face) markFaceLevelDirty(face, level, true);
}

void ITexture::markAllDirty(bool force) {
  if (!mState->ClientData && !force) return;
  // The other levels have no client data, so just level 0 of the faces is marked.
  if (getFlags() & ETF_CLIENT_LEVEL0_ONLY) {
    markLevelDirty(0, true);
    return;
  }
  const u32 bits = getMipmapCount() * getFaceCount();
  for (u32 bit = 0; bit < bits; ++bit) dirtyBits()[bit / 32] |= 1u << (bit % 32);
  setDirtyFlags(ETDF_CLIENT_DATA, true);
}

// Clears the one bit; ETDF_CLIENT_DATA stays set even if this was the last.
void ITexture::clearFaceLevelDirty(u32 face, u32 level) {
  if (face >= getFaceCount() || level >= getMipmapCount()) return;
  const u32 bit = face * getMipmapCount() + level;
  dirtyBits()[bit / 32] &= ~(1u << (bit % 32));
}

bool ITexture::getImageData(u32 pixelFormat, u32 face, u32 level, void* destination) {
  if (!destination || face >= getFaceCount() || level >= getMipmapCount()) return false;
  return readBackImpl(pixelFormat, face, level, destination);
}

bool ITexture::generateMipmaps() { return generateMipmapsImpl(); }

// Sampling state

void ITexture::setMinFilter(u32 filter) {
  if (filter == getMinFilter()) return;
  // The filters above linear read between mipmap levels, so they are silently refused for a single
  // level.
  if (filter > ETFT_LINEAR && getMipmapCount() < 2) return;
  if (filter >= ETFT_COUNT) return;
  setBits(mState->SamplingWord, 14, 3, filter);
  setDirtyFlags(ETDF_MIN_FILTER, true);
}

void ITexture::setMagFilter(u32 filter) {
  TBX_ASSERT_MSG(filter <= ETFT_LINEAR, "texture %s: mag filter %u", mName.c_str(), filter);
  if (filter > ETFT_LINEAR || filter == getMagFilter()) return;
  setBits(mState->SamplingWord, 17, 3, filter);
  setDirtyFlags(ETDF_MAG_FILTER, true);
}

// Repeat and mirror need power-of-two sides or a driver that wraps other sizes; mirror needs its
// own feature besides.
bool ITexture::canWrap(u32 mode) const {
  if (mode == ETC_REPEAT || mode == ETC_MIRROR)
    if (!isPowerOfTwo() && !hasFeature(ETDFB_NPOT_WRAP)) return false;
  if (mode == ETC_MIRROR && !hasFeature(ETDFB_MIRROR_WRAP)) return false;
  return mode < ETC_COUNT;
}

void ITexture::setWrap(u32 axis, u32 mode) {
  TBX_ASSERT_MSG(axis <= ETWA_R, "texture %s: wrap axis %u", mName.c_str(), axis);
  if (axis > ETWA_R || mode == getWrap(axis)) return;
  if (!canWrap(mode)) {
    os::logf(ELL_INFORMATION, "set wrap mode %s failed", getTextureClampName(mode));
    return;
  }
  // The three wraps lie side by side from bit 20, so axis R is at 26. The dirty flags are found by
  // the same kind of step and have to stay in the order S, T, R.
  setBits(mState->SamplingWord, 20 + 3 * axis, 3, mode);
  setDirtyFlags(static_cast<u16>(ETDF_WRAP_S << axis), true);
}

void ITexture::setCompareRToTexture(bool on) {
  if (on == getCompareRToTexture()) return;
  mState->SecondWord = static_cast<u16>((mState->SecondWord & ~(1u << 11)) | (on ? 1u << 11 : 0u));
  setDirtyFlags(ETDF_COMPARE_R_TO_TEXTURE, true);
}

void ITexture::setCompareMode(u32 mode) {
  if (mode >= ECF_COUNT || mode == getCompareMode()) return;
  setBits(mState->SamplingWord, 29, 3, mode);
  setDirtyFlags(ETDF_COMPARE_MODE, true);
}

void ITexture::setAnisotropy(f32 value) {
  value = std::max(value, 1.f);
  if (value == mState->Anisotropy) return;
  mState->Anisotropy = value;
  setDirtyFlags(ETDF_ANISOTROPY, true);
}

void ITexture::setLODBias(f32 value) {
  if (value == mState->LODBias) return;
  mState->LODBias = value;
  setDirtyFlags(ETDF_LOD_BIAS, true);
}

void ITexture::setMinLOD(f32 value) {
  if (value == mState->MinLOD) return;
  mState->MinLOD = value;
  setDirtyFlags(ETDF_MIN_LOD, true);
}

void ITexture::setMaxLOD(f32 value) {
  if (value == mState->MaxLOD) return;
  mState->MaxLOD = value;
  setDirtyFlags(ETDF_MAX_LOD, true);
}

// Uses the setters, so this texture keeps its own value where it cannot take the source's. The R
// wrap and the comparison settings are not copied.
void ITexture::copySamplingState(const ITexture& source) {
  setAnisotropy(source.getAnisotropy());
  setLODBias(source.getLODBias());
  setMinLOD(source.getMinLOD());
  setMaxLOD(source.getMaxLOD());
  setMinFilter(source.getMinFilter());
  setMagFilter(source.getMagFilter());
  setWrap(ETWA_S, source.getWrap(ETWA_S));
  setWrap(ETWA_T, source.getWrap(ETWA_T));
}

// An alpha texture must have the same type as this one. A refused call changes nothing; a null
// alpha removes the texture and puts the channel back to 3.
bool ITexture::setAlphaTexture(const ITexturePtr& alpha, u32 channel) {
  if ((alpha && alpha->getType() != getType()) || channel > 3) return false;
  mState->AlphaTexture = alpha;
  const u32 stored = alpha ? channel : 3;
  mState->SecondWord = static_cast<u16>((mState->SecondWord & ~(3u << 9)) | (stored << 9));
  return true;
}

void ITexture::setSource(const char* path, s32 offset, s32 size) {
  mState->SourcePath = path ? path : "";
  mState->SourceOffset = offset;
  mState->SourceSize = size;
}

// Locking and uploading

void* ITexture::lock(u32 mode, u32 face, u32 level) {
  // Returns null when no lock was taken, and unlock must not be called then. Each successful call
  // needs one unlock.
  STextureState& s = *mState;
  TBX_ASSERT_MSG(mode != 0, "texture %s: lock with access mode 0", mName.c_str());
  if (mode == 0) return nullptr;
  s.CachedSize = 0;

  if (isLocked()) {
    const u32 held = getLockMode();
    // Inside a held lock, mode 1 may be asked for, or any other mode if the held one is 2.
    const bool allowed = held >= 1 && (mode == 1 || held == 2);
    // The nesting count shares a byte with the mode, as mode * 32 + count: a lock in mode 2 is 65,
    // and nested once 66. A count above 31 would run into the mode.
    const u32 nesting = getLockNesting();
    TBX_ASSERT_MSG(allowed && nesting < 31, "texture %s: nested lock not allowed", mName.c_str());
    if (!allowed || nesting >= 31) return nullptr;
    // A nested lock must be for the same face and level, as just one pair is remembered. The face
    // takes the low three bits.
    if (s.LockedFaceAndLevel != ((level << 3) | face)) return nullptr;
    s.LockState = static_cast<u8>(s.LockState + 1);
    return (getFlags() & ETF_VIDEO_LOCK) ? getVideoLockData() : getClientData(face, level);
  }

  const bool faceLevelValid = face < getFaceCount() && level < getMipmapCount();
  TBX_ASSERT_MSG(faceLevelValid, "texture %s: lock of face %u level %u out of range", mName.c_str(), face,
                 level);
  if (!faceLevelValid) return nullptr;

  // Without a client copy the driver provides the memory. The lock is recorded only if it did, so
  // a failure leaves the texture unlocked.
  if (!s.ClientData && isBound()) {
    void* data = lockImpl(mode, face, level);
    if (data) {
      s.LockState = static_cast<u8>(mode * 32 + 1);
      s.LockedFaceAndLevel = static_cast<u8>(level * 8 + face);
      if (face == 0 && level == 0) setFlags(ETF_LEVEL0_LOCKED, true);
    }
    return data;
  }

  if (!s.ClientData) {
    CTextureManager* manager = s.Driver ? textureDriverGetManager(s.Driver) : nullptr;
    if (manager && manager->getOption(ETMO_LOAD_ON_LOCK)) {
      const u32 options = manager->getOptions();
      // The option is added just for this load, and the manager's own options are put back
      // afterwards.
      manager->setOptions(options | ETMO_NO_RECOMMIT);
      manager->loadTextureData(this);
      manager->setOptions(options);
    }
    if (!s.ClientData) {
      const u32 size = getDataSize();
      // A zeroed buffer, owned by the texture, stands in when nothing was loaded. This has to
      // happen before the lock is recorded, because setClientData asserts an unlocked texture.
      setClientData(new (std::nothrow) u8[size](), true, (getFlags() & ETF_CLIENT_LEVEL0_ONLY) != 0);
      if (!s.ClientData) return nullptr;
    }
  }

  s.LockState = static_cast<u8>(mode * 32 + 1);
  s.LockedFaceAndLevel = static_cast<u8>(level * 8 + face);
  if (face == 0 && level == 0) setFlags(ETF_LEVEL0_LOCKED, true);
  // Marked whatever the mode is, so the next commit finds the level pending.
  markFaceLevelDirty(face, level);
  return getClientData(face, level);
}

void ITexture::unlock() {
  STextureState& s = *mState;
  // Inner unlocks just count down; the outermost one below gives up the memory and clears the
  // state.
  if (getLockNesting() > 1) {
    s.LockState = static_cast<u8>(s.LockState - 1);
    return;
  }
  TBX_ASSERT_MSG(isLocked(), "texture %s: unlock of an unlocked texture", mName.c_str());
  if (!isLocked()) return;
  if (getFlags() & ETF_VIDEO_LOCK) {
    unlockImpl();
    TBX_ASSERT(getVideoLockData() == nullptr);
  }
  s.LockState = 0;
  s.LockedFaceAndLevel = 0;
  setFlags(ETF_LEVEL0_LOCKED, false);
}

// Returns false both when the upload fails and when a bound texture has nothing pending, so false
// alone does not mean an error.
bool ITexture::commit(u32 request, u32 option) {
  TBX_ASSERT_MSG(!isLocked(), "texture %s: commit while locked", mName.c_str());
  if (isLocked()) return false;
  mState->CachedSize = 0;
  // Loading comes before the dirty test below, since it may bring in the data to be uploaded.
  if (getDirtyFlags() & ETDF_LOAD_BEFORE_UPLOAD) {
    if (CTextureManager* manager = mState->Driver ? textureDriverGetManager(mState->Driver) : nullptr)
      manager->loadTextureData(this);
  }
  // An unbound texture goes on to bindImpl even without pending client data.
  if (isBound() && !(getDirtyFlags() & ETDF_CLIENT_DATA)) return false;
  if (!bindImpl(request, option)) return false;
  if ((request & 0x04) || (getDirtyFlags() & ETDF_UPLOAD_REQUEST_STAMP)) {
    mState->UploadTick = os::getTickCount();
    setFlags(ETF_RESIDENT, true);
  }
  setDirtyFlags(ETDF_UPLOAD_REQUEST | ETDF_UPLOAD_REQUEST_STAMP, false);
  // Request bit 0x08 suppresses the notification. The driver is also told whether the call came
  // from the main thread.
  if (mState->Driver && hasFeature(ETDFB_UPLOAD_NOTIFICATION) && !(request & 0x08))
    textureDriverNotifyUpload(mState->Driver, this, request, tbx::IsMainThread());
  return true;
}

void ITexture::releaseVideoData(u32 request, u32 option) {
  TBX_ASSERT_MSG(!isLocked(), "texture %s: video data released while locked", mName.c_str());
  mState->CachedSize = 0;
  // The texture stops being resident only if the release succeeded and the request has bit 0x04.
  if (isBound() && releaseVideoImpl(request, option) && (request & 0x04)) setFlags(ETF_RESIDENT, false);
}

// Attributes

void ITexture::writeAttributes(io::CAttributes& a) const {
  a.addString("Name", mName.c_str(), true);
  a.addInt("Id", getID(), true);
  a.addEnum("Type", static_cast<s32>(getType()), TextureTypeNames, true);
  a.addEnum("Layout", static_cast<s32>(getLayout()), TextureLayoutNames, true);
  a.addEnum("Usage", static_cast<s32>(getUsage()), TextureUsageNames, true);
  a.addEnum("Pixel Format", pixel_format::getName(getPixelFormat()), nullptr, true);
  a.addInt("Width", mWidth, true);
  a.addInt("Height", mHeight, true);
  a.addInt("Depth", static_cast<s32>(mDepth), true);
  a.addInt("Size", static_cast<s32>(getDataSize()), true);
  a.addInt("Pitch", static_cast<s32>(getPitch()), true);
  a.addInt("Slice Pitch", static_cast<s32>(getSlicePitch()), true);
  a.addInt("Mipmap Count", static_cast<s32>(getMipmapCount()), true);
  a.addBool("Has Only Client Level 0", (getFlags() & ETF_CLIENT_LEVEL0_ONLY) != 0, true);
  a.addBool("Is Render Target", (getFlags() & ETF_RENDER_TARGET) != 0, true);
  const u8 flags = getFlags();
  a.addString("Bind Status",
              (flags & ETF_BOUND)         ? "bound"
              : (flags & ETF_BIND_FAILED) ? "failed"
                                          : "not bound",
              true);
  // readSamplingState looks up this group by the same names; the mag filter goes under "Max
  // Filter" in both.
  a.beginGroup("Sampling State");
  a.addEnum("Min Filter", static_cast<s32>(getMinFilter()), TextureFilterNames, true);
  a.addEnum("Max Filter", static_cast<s32>(getMagFilter()), TextureFilterNames, true);
  a.addEnum("Wrap S", static_cast<s32>(getWrap(ETWA_S)), TextureClampNames, true);
  a.addEnum("Wrap T", static_cast<s32>(getWrap(ETWA_T)), TextureClampNames, true);
  a.addEnum("Wrap R", static_cast<s32>(getWrap(ETWA_R)), TextureClampNames, true);
  a.addBool("Compare R To Texture", getCompareRToTexture(), true);
  a.addEnum("Compare Mode", static_cast<s32>(getCompareMode()), CompareFuncNames, true);
  a.addFloat("Anisotropy", getAnisotropy(), true);
  a.addFloat("LOD Bias", getLODBias(), true);
  a.addFloat("Min LOD", getMinLOD(), true);
  a.addFloat("Max LOD", getMaxLOD(), true);
  a.endGroup();
}

void ITexture::readSamplingState(io::CAttributes& a) {
  a.beginGroup("Sampling State");
  const s32 minFilter = a.getAttributeAsEnumeration("Min Filter", TextureFilterNames);
  // An unknown name comes back negative and leaves the present setting alone. Known values still
  // go through the setters, which may refuse them.
  if (minFilter >= 0) setMinFilter(static_cast<u32>(minFilter));
  const s32 magFilter = a.getAttributeAsEnumeration("Max Filter", TextureFilterNames);
  if (magFilter >= 0) setMagFilter(static_cast<u32>(magFilter));
  const char* wraps[] = {"Wrap S", "Wrap T", "Wrap R"};
  for (u32 axis = 0; axis < 3; ++axis) {
    const s32 mode = a.getAttributeAsEnumeration(wraps[axis], TextureClampNames);
    if (mode >= 0) setWrap(axis, static_cast<u32>(mode));
  }
  setCompareRToTexture(a.getAttributeAsBool("Compare R To Texture"));
  const s32 compare = a.getAttributeAsEnumeration("Compare Mode", CompareFuncNames);
  if (compare >= 0) setCompareMode(static_cast<u32>(compare));
  setAnisotropy(a.getAttributeAsFloat("Anisotropy"));
  setLODBias(a.getAttributeAsFloat("LOD Bias"));
  setMinLOD(a.getAttributeAsFloat("Min LOD"));
  setMaxLOD(a.getAttributeAsFloat("Max LOD"));
  a.endGroup();
}

// Release

bool ITexture::unregisterFromManager() {
  // False means that the texture was not taken out, and intrusive_ptr_release then simply lowers
  // the count.
  CTextureManager* manager = mState && mState->Driver ? textureDriverGetManager(mState->Driver) : nullptr;
  if (!manager) return false;
  // The manager's removal drops its own reference; these keep the companions
  // alive until it is done.
  const ITexturePtr parent = mParent;
  const ITexturePtr alpha = mState->AlphaTexture;
  const ITexturePtr linked = mState->LinkedTexture;
  return manager->removeTexture(this);
}

void intrusive_ptr_release(const ITexture* texture) {
  ITexture* self = const_cast<ITexture*>(texture);
  s32 count = texture->mReferenceCounter.load(std::memory_order_acquire);
  for (;;) {
    // Two references on a registered texture are taken to be the caller's and the manager's. Once
    // the manager has dropped its own, the count is read again as 1 and the texture is deleted
    // below.
    if (count == 2 && texture->getID() != ITexture::INVALID_ID && self->unregisterFromManager()) {
      count = texture->mReferenceCounter.load(std::memory_order_acquire);
      continue;
    }
    // The caller holds the last reference, so the texture is deleted without lowering the count
    // first; the destructor sets it to 0.
    if (count == 1) {
      delete texture;
      return;
    }
    // A registered texture whose manager would not take it out (another
    // reference came in meanwhile, or no manager knows it) is simply lowered.
    if (texture->mReferenceCounter.compare_exchange_weak(count, count - 1, std::memory_order_acq_rel,
                                                         std::memory_order_acquire))
      return;
  }
}

}  // namespace orvane::video
