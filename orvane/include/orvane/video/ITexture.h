// The engine's texture object: type, pixel format, mipmap chain, an optional
// host copy of the texels with per-level dirty bits, the packed sampling state
// and the lock protocol. Concrete drivers supply upload, read-back and locking.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include <boost/intrusive_ptr.hpp>

#include "orvane/IReferenceCounted.h"
#include "orvane/core/dimension2d.h"
#include "orvane/core/orvaneTypes.h"
#include "orvane/video/SRenderState.h"

namespace orvane::io {
class CAttributes;
}

namespace orvane::video {

class IVideoDriver;
class ITexture;
class ITexturePolicy;

using ITexturePtr = boost::intrusive_ptr<ITexture>;
using ITexturePolicyPtr = boost::intrusive_ptr<ITexturePolicy>;

enum E_TEXTURE_TYPE : u32 {
  ETT_1D = 0,
  ETT_2D = 1,
  ETT_3D = 2,
  ETT_CUBE_MAP = 3,
  ETT_RECTANGLE = 4,
  ETT_SHADOW_2D = 5,
  ETT_SHADOW_CUBE = 6,
  ETT_PROJECTION = 7,
  ETT_COUNT = 8,
};

enum E_TEXTURE_LAYOUT : u32 {
  ETL_LINEAR = 0,
  ETL_LINEAR_UNIFORM_PITCH = 1,
  ETL_TILED_32 = 2,
  ETL_SWIZZLED = 3,
  ETL_PSP2_RAW = 4,
  ETL_COUNT = 5,
};

enum E_TEXTURE_USAGE : u32 {
  ETU_STATIC = 0,
  ETU_DYNAMIC = 1,
  ETU_STREAM = 2,
  ETU_SYSTEM = 3,
  ETU_COUNT = 4,
};

enum E_TEXTURE_FILTER : u32 {
  ETFT_NEAREST = 0,
  ETFT_LINEAR = 1,
  ETFT_NEAREST_MIPMAP_NEAREST = 2,
  ETFT_LINEAR_MIPMAP_NEAREST = 3,
  ETFT_NEAREST_MIPMAP_LINEAR = 4,
  ETFT_LINEAR_MIPMAP_LINEAR = 5,
  ETFT_COUNT = 6,
};

enum E_TEXTURE_CLAMP : u32 {
  ETC_REPEAT = 0,
  ETC_CLAMP = 1,
  ETC_CLAMP_TO_EDGE = 2,
  ETC_CLAMP_TO_BORDER = 3,
  ETC_MIRROR = 4,
  ETC_COUNT = 5,
};

enum E_TEXTURE_WRAP_AXIS : u32 { ETWA_S = 0, ETWA_T = 1, ETWA_R = 2 };

// E_COMPARE_FUNC (depth comparison of shadow samplers) is the render
// state's.

// Display names as the attribute dumps write them; each table ends with null.
extern const char* const TextureTypeNames[];
extern const char* const TextureLayoutNames[];
extern const char* const TextureUsageNames[];
extern const char* const TextureFilterNames[];
extern const char* const TextureClampNames[];
extern const char* const CompareFuncNames[];
extern const char* const CubeMapFaceNames[];
// The same tables by accessor: types, storage layouts, cube-map faces
// ("Position X" for the positive ones), filters and wrap modes.
const char* const* getTextureTypeNames();
const char* const* getTextureLayoutNames();
const char* const* getCubeMapFaceNames();
const char* const* getTextureFilterNames();
const char* const* getTextureWrapNames();
// "unknown" for a value outside the table (255 included).
const char* getTextureClampName(u32 mode);

// Dirty flags (STextureState::DirtyFlags).
enum E_TEXTURE_DIRTY : u16 {
  ETDF_LOADING_PENDING = 0x0001,
  ETDF_CLIENT_DATA = 0x0002,
  ETDF_LOAD_BEFORE_UPLOAD = 0x0004,
  ETDF_UPLOAD_REQUEST = 0x0008,
  ETDF_UPLOAD_REQUEST_STAMP = 0x0010,
  ETDF_MIN_FILTER = 0x0020,
  ETDF_MAG_FILTER = 0x0040,
  ETDF_WRAP_S = 0x0080,
  ETDF_WRAP_T = 0x0100,
  ETDF_WRAP_R = 0x0200,
  ETDF_ANISOTROPY = 0x0400,
  ETDF_LOD_BIAS = 0x0800,
  ETDF_MIN_LOD = 0x1000,
  ETDF_MAX_LOD = 0x2000,
  ETDF_COMPARE_R_TO_TEXTURE = 0x4000,
  ETDF_COMPARE_MODE = 0x8000,
  ETDF_INITIAL = 0xFFE2,
};

// Flags (STextureState::Flags).
enum E_TEXTURE_FLAG : u8 {
  ETF_OWNS_CLIENT_DATA = 0x01,
  ETF_CLIENT_LEVEL0_ONLY = 0x02,
  ETF_RENDER_TARGET = 0x04,
  ETF_BOUND = 0x08,
  ETF_BIND_FAILED = 0x10,
  ETF_VIDEO_LOCK = 0x20,
  ETF_LEVEL0_LOCKED = 0x40,
  ETF_RESIDENT = 0x80,
};

// Driver feature bits the texture reads (bit numbers of the driver's feature set).
enum E_TEXTURE_DRIVER_FEATURE : u32 {
  ETDFB_NPOT_MIPMAPS = 13,
  ETDFB_NPOT_WRAP = 19,
  ETDFB_MIRROR_WRAP = 20,
  ETDFB_MIPMAP_GENERATION = 26,
  ETDFB_MIPMAP_GENERATION_COMPRESSED = 27,
  ETDFB_MIPMAP_GENERATION_SRGB = 28,
  ETDFB_UPLOAD_NOTIFICATION = 40,
};

// Creation description of a texture, and what getDescription answers.
struct STextureDesc {
  u32 Type = ETT_2D;
  u32 PixelFormat = 13;  // "A8R8G8B8"
  u32 Layout = ETL_LINEAR;
  u32 Usage = ETU_STATIC;
  u32 Width = 1;
  u32 Height = 1;
  u32 Depth = 1;  // read only for ETT_3D
  u8 HasMipmaps = 0;
  u8 IsRenderTarget = 0;
  u8 Listed = 0;
  u8 Flags = 0;  // bit 0: debug texture
  // Non-zero: the colour and the alpha are stored side by side in one image,
  // which the 2D drawer samples with its materials' second technique. The
  // engine makes no such texture yet.
  u8 Split = 0;
};

// The state a texture shares with its views. Owned by the texture that made it.
struct STextureState {
  std::string SourcePath;
  s32 SourceOffset = 0;
  s32 SourceSize = -1;
  ITexturePolicyPtr Policy;
  void* ClientData = nullptr;
  // Keeps client data that the texture borrows alive (an image's texels);
  // released when the client data changes.
  boost::intrusive_ptr<IReferenceCounted> DataOwner;
  u32 CachedSize = 0;
  // MipCount + 1 level offsets inside one face, then the face/level dirty bits.
  std::unique_ptr<u32[]> LevelTable;
  IVideoDriver* Driver = nullptr;
  ITexturePtr LinkedTexture;
  ITexturePtr AlphaTexture;
  ITexturePtr ThirdTexture;
  // What the driver binds in this texture's place while the debugger
  // overrides it; null normally.
  ITexturePtr DebugReplacement;
  u32 SamplingWord = 0;
  u16 SecondWord = 0;
  // The loading task on the worker clears the pending-load flag last, so the
  // render thread sees the data once it sees the flag gone.
  std::atomic<u16> DirtyFlags{0};
  std::atomic<u8> Flags{0};
  u8 LockState = 0;           // bits 0-4 nesting count, bits 5-7 access mode
  u8 LockedFaceAndLevel = 0;  // bits 0-2 face, bits 3-7 level
  u8 MipCount = 1;
  f32 Anisotropy = 1.f;
  f32 LODBias = 0.f;
  f32 MinLOD = 0.f;
  f32 MaxLOD = 0.f;
  u32 DriverStamp = 0;
  u32 UploadTick = 0;
};

// Reference counted on its own, not through orvane::IReferenceCounted; the
// count starts at 0 and the creator's intrusive pointer makes it 1.
class ITexture {
 public:
  // Id of a texture that no texture manager has registered.
  static constexpr u16 INVALID_ID = 0xFFFF;

  // A texture with a fresh state block bound to the driver (which may be null:
  // then no driver feature is present and no manager is asked).
  ITexture(std::string name, IVideoDriver* driver, const STextureDesc& desc, u32 clientPixelFormat,
           u32 clientLayout);
  // A view that shares the state of parent (or of parent's own parent).
  ITexture(std::string name, const ITexturePtr& parent, s32 width, s32 height, u32 depth);
  ITexture(const ITexture&) = delete;
  ITexture& operator=(const ITexture&) = delete;

  // Virtual operations in slot order.
  virtual void setClientData(void* data, bool own, bool level0Only);
  virtual u32 getClientMemorySize() const;
  virtual u32 getVideoMemorySize(bool ownFormat, bool excludeLinked) const;
  virtual u32 getLevelDataSize(u32 level) const;
  virtual u32 getDataSize() const;
  virtual u32 getFaceDataSize() const;
  virtual u32 getPitch(u32 level) const;
  virtual u32 getPitch() const;
  virtual u32 getSlicePitch(u32 level) const;
  virtual u64 getSlicePitch() const;
  // Access mode counts from 1 (1 to fill or change texels). Null on failure.
  virtual void* lock(u32 mode, u32 face = 0, u32 level = 0);
  virtual void getScaleAndOffset(f32 scale[3], f32 offset[3]) const;
  virtual void* getClientData(u32 face, u32 level) const;
  virtual void* getClientData(u32 level) const;
  virtual void* getClientData() const;

 protected:
  virtual bool readBackImpl(u32 pixelFormat, u32 face, u32 level, void* destination) = 0;
  virtual bool bindImpl(u32 request, u32 option) = 0;
  virtual bool releaseVideoImpl(u32 request, u32 option) = 0;
  virtual void* lockImpl(u32 mode, u32 face, u32 level) = 0;
  virtual void unlockImpl() = 0;
  virtual void* getVideoLockData() const = 0;
  virtual bool generateMipmapsImpl() = 0;

 public:
  virtual ITexture* asTexture() { return this; }
  virtual const ITexture* asConstTexture() const { return this; }

  const std::string& getName() const { return mName; }
  u16 getID() const { return mID.load(std::memory_order_acquire); }
  // Written by the texture manager when it registers the texture.
  void setID(u16 id) { mID.store(id, std::memory_order_release); }
  s32 getReferenceCount() const { return mReferenceCounter.load(std::memory_order_acquire); }

  const ITexturePtr& getParent() const { return mParent; }
  s32 getWidth() const { return mWidth; }
  s32 getHeight() const { return mHeight; }
  u32 getDepth() const { return mDepth; }
  IVideoDriver* getDriver() const { return mState->Driver; }

  // Fields of the sampling word and the state block.
  E_TEXTURE_TYPE getType() const { return E_TEXTURE_TYPE(mState->SamplingWord & 0x7); }
  E_TEXTURE_LAYOUT getLayout() const { return E_TEXTURE_LAYOUT((mState->SamplingWord >> 3) & 0x7); }
  u32 getPixelFormat() const { return (mState->SamplingWord >> 6) & 0x3F; }
  E_TEXTURE_USAGE getUsage() const { return E_TEXTURE_USAGE((mState->SamplingWord >> 12) & 0x3); }
  E_TEXTURE_FILTER getMinFilter() const { return E_TEXTURE_FILTER((mState->SamplingWord >> 14) & 0x7); }
  E_TEXTURE_FILTER getMagFilter() const { return E_TEXTURE_FILTER((mState->SamplingWord >> 17) & 0x7); }
  E_TEXTURE_CLAMP getWrap(u32 axis) const {
    return E_TEXTURE_CLAMP((mState->SamplingWord >> (20 + 3 * axis)) & 0x7);
  }
  E_COMPARE_FUNC getCompareMode() const { return E_COMPARE_FUNC(mState->SamplingWord >> 29); }
  u32 getClientPixelFormat() const { return mState->SecondWord & 0x3F; }
  u32 getClientLayout() const { return (mState->SecondWord >> 6) & 0x7; }
  u32 getAlphaChannel() const { return (mState->SecondWord >> 9) & 0x3; }
  bool getCompareRToTexture() const { return (mState->SecondWord >> 11) & 1; }
  bool isDebug() const { return (mState->SecondWord >> 12) & 1; }
  u32 getFaceCount() const { return getType() == ETT_CUBE_MAP ? 6 : 1; }
  u32 getMipmapCount() const { return mState->MipCount; }
  u16 getDirtyFlags() const { return mState->DirtyFlags.load(std::memory_order_acquire); }
  u8 getFlags() const { return mState->Flags.load(std::memory_order_acquire); }
  bool isBound() const { return getFlags() & ETF_BOUND; }
  bool isLocked() const { return (mState->LockState & 0x1F) != 0; }
  // Of the level held locked: bits 0-2 face, bits 3-7 level.
  u32 getLockedFaceAndLevel() const { return mState->LockedFaceAndLevel; }
  u32 getLockNesting() const { return mState->LockState & 0x1F; }
  u32 getLockMode() const { return mState->LockState >> 5; }
  f32 getAnisotropy() const { return mState->Anisotropy; }
  f32 getLODBias() const { return mState->LODBias; }
  f32 getMinLOD() const { return mState->MinLOD; }
  f32 getMaxLOD() const { return mState->MaxLOD; }
  u32 getUploadTick() const { return mState->UploadTick; }
  const std::string& getSourcePath() const { return mState->SourcePath; }
  s32 getSourceOffset() const { return mState->SourceOffset; }
  s32 getSourceSize() const { return mState->SourceSize; }
  const ITexturePolicyPtr& getPolicy() const { return mState->Policy; }
  void setPolicy(const ITexturePolicyPtr& policy);
  // The object that owns borrowed client data, held until the data changes.
  void setClientDataOwner(IReferenceCounted* owner) { mState->DataOwner = owner; }
  const boost::intrusive_ptr<IReferenceCounted>& getClientDataOwner() const { return mState->DataOwner; }
  const ITexturePtr& getLinkedTexture() const { return mState->LinkedTexture; }
  void setLinkedTexture(const ITexturePtr& texture) { mState->LinkedTexture = texture; }
  const ITexturePtr& getAlphaTexture() const { return mState->AlphaTexture; }
  // The debugger's override of the texture (CDebugger::setTextureReplacement).
  const ITexturePtr& getDebugReplacement() const { return mState->DebugReplacement; }
  void setDebugReplacement(ITexture* replacement) { mState->DebugReplacement = replacement; }
  // Level dirty bit of face f, level l.
  bool isFaceLevelDirty(u32 face, u32 level) const;

  void reinitialize(const STextureDesc& desc, u32 clientPixelFormat, u32 clientLayout);
  STextureDesc getDescription() const;
  bool isPowerOfTwo() const;
  bool commit(u32 request, u32 option);
  void unlock();
  void releaseVideoData(u32 request, u32 option);

  void markLevelDirty(u32 level, bool force = false);
  void markFaceLevelDirty(u32 face, u32 level, bool force = false);
  void markAllDirty(bool force = false);
  // The driver clears a level's bit once the level reached video memory.
  void clearFaceLevelDirty(u32 face, u32 level);

  // Reads a level of the video copy back into destination, converted to
  // pixelFormat where the driver can; false (destination untouched) when it
  // cannot.
  bool getImageData(u32 pixelFormat, u32 face, u32 level, void* destination);
  // Fills the lower levels of the video copy from level 0.
  bool generateMipmaps();

  void setMinFilter(u32 filter);
  void setMagFilter(u32 filter);
  void setWrap(u32 axis, u32 mode);
  // The same mode on axes 0, 1 and 2, in that order.
  void setWrap(u32 mode) {
    for (u32 axis = ETWA_S; axis <= ETWA_R; ++axis) setWrap(axis, mode);
  }
  void setCompareRToTexture(bool on);
  void setCompareMode(u32 mode);
  void setAnisotropy(f32 value);
  void setLODBias(f32 value);
  void setMinLOD(f32 value);
  void setMaxLOD(f32 value);
  void copySamplingState(const ITexture& source);

  bool setAlphaTexture(const ITexturePtr& alpha, u32 channel);
  void setSource(const char* path, s32 offset, s32 size);
  // Flag bits that the driver and the loaders set (bound, failed, resident...).
  void setFlags(u8 bits, bool on);
  void setDirtyFlags(u16 bits, bool on);
  void setUploadTick(u32 tick) { mState->UploadTick = tick; }

  void writeAttributes(io::CAttributes& attributes) const;
  void readSamplingState(io::CAttributes& attributes);

  // Asks the driver's texture manager to remove this texture; true when it did.
  bool unregisterFromManager();

 protected:
  virtual ~ITexture();

  STextureState& state() const { return *mState; }

 private:
  friend void intrusive_ptr_add_ref(const ITexture* texture);
  friend void intrusive_ptr_release(const ITexture* texture);
  // A region of a parent forwards the parent's unlock to it.
  friend class CSubTexture;

  void initialize(const STextureDesc& desc, u32 clientPixelFormat, u32 clientLayout);
  bool hasFeature(u32 bit) const;
  bool canWrap(u32 mode) const;
  u32* dirtyBits() const { return mState->LevelTable.get() + mState->MipCount + 1; }

  mutable std::atomic<s32> mReferenceCounter{0};
  ITexturePtr mParent;
  std::string mName;
  STextureState* mState = nullptr;
  s32 mWidth = 0;
  s32 mHeight = 0;
  u32 mDepth = 1;
  u8 mSplit = 0;
  std::atomic<u16> mID{INVALID_ID};
};

inline void intrusive_ptr_add_ref(const ITexture* texture) {
  texture->mReferenceCounter.fetch_add(1, std::memory_order_relaxed);
}

// The size of a mip level: each side shifted right by the level (taken
// modulo 32), at least 1. The level must be below the texture's mipmap
// count.
core::dimension2du getTextureLevelSize(const ITexture& texture, u32 level);

// When only the manager's reference and the caller's remain, the texture
// leaves the manager first; the last reference destroys it.
void intrusive_ptr_release(const ITexture* texture);

}  // namespace orvane::video
