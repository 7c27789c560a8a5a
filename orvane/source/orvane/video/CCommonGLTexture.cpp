// OpenGL textures: the creation checks, the OpenGL object made on first bind,
// uploads of the dirty levels, sampler parameters, read-back, mip-map
// generation, deletion (through the main thread when needed) and the
// driver's table of texture units.
#include "CCommonGLTexture.h"

#include <algorithm>
#include <memory>
#include <new>

#include "glRenderCommands.h"
#include "imageLevelReader.h"
#include "orvane/CTaskHandler.h"
#include "orvane/os.h"
#include "orvane/video/CTextureManager.h"
#include "tbx/core/assert.h"
#include "tbx/core/thread.h"
#include "orvane/debugger/CDebugger.h"
#include "tbx/task/task.h"
#include "texturePixelConversion.h"

namespace orvane::video {

namespace {

// Indexed by texture type, as is BINDINGS, so both tables must keep the order of the type
// enumeration. The entry count equals TYPE_COUNT; a new type needs an entry in both tables and a
// higher count.
constexpr GLenum TEXTURE_TARGETS[] = {GL_TEXTURE_1D, GL_TEXTURE_2D, GL_TEXTURE_3D, GL_TEXTURE_CUBE_MAP,
                              GL_TEXTURE_RECTANGLE};
constexpr GLenum BINDINGS[] = {GL_TEXTURE_BINDING_1D, GL_TEXTURE_BINDING_2D, GL_TEXTURE_BINDING_3D,
                               GL_TEXTURE_BINDING_CUBE_MAP, GL_TEXTURE_BINDING_RECTANGLE};
// Serves the minifying and the magnifying filter. The two filters without mip-maps come first:
// bindImpl and generateMipmapsImpl test for them with `<= ETFT_LINEAR`, which breaks if the order
// changes.
constexpr GLint FILTERS[] = {GL_NEAREST,
                             GL_LINEAR,
                             GL_NEAREST_MIPMAP_NEAREST,
                             GL_LINEAR_MIPMAP_NEAREST,
                             GL_NEAREST_MIPMAP_LINEAR,
                             GL_LINEAR_MIPMAP_LINEAR};
constexpr GLint WRAPS[] = {GL_REPEAT, GL_CLAMP, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_BORDER, GL_MIRRORED_REPEAT};
constexpr GLint TEXTURE_COMPARE_FUNCS[] = {GL_NEVER,   GL_LESS,     GL_EQUAL,  GL_LEQUAL,
                                   GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
// validateTextureDesc refuses types from this value on, so a texture created through it has a type
// that is a valid index into the tables above.
constexpr u32 TYPE_COUNT = 5;

// Feature bits of the texture path.
constexpr u32 FEATURE_TEXTURE_TYPE0 = 3;  // + type
// The same bit that FEATURE_TEXTURE_TYPE0 + type gives for 3D textures, whose index in
// TEXTURE_TARGETS is 2: 3 + 2 = 5.
constexpr u32 FEATURE_3D_TEXTURE = 5;
constexpr u32 FEATURE_ANISOTROPY = 18;
constexpr u32 FEATURE_READ_BACK = 25;
constexpr u32 FEATURE_MIPMAP_GENERATION = 26;

// Dirty bits of sampler parameters (everything above the lowest five).
constexpr u16 PARAMETER_DIRTY = 0xFFE0;

// Both ends belong to the range. validateTextureDesc compares formats against it numerically, so
// the formats between the two must stay contiguous in the enumeration.
constexpr u32 PVRTC_FIRST = EPF_COMPRESSED_RGB_PVRTC_2BPP;
constexpr u32 PVRTC_LAST = EPF_COMPRESSED_SRGB_ALPHA_PVRTC2_4BPP;

// Clearing the lowest set bit leaves zero only for a power of two: 8 & 7 is 0, but 12 & 11 is 8.
// Zero would pass that test too and is excluded separately.
bool isPow2(u32 value) { return value != 0 && (value & (value - 1)) == 0; }

// Looks up an OpenGL constant for a state value. An index outside the table asserts and, where
// execution goes on, yields the first entry instead of reading past the end.
template <size_t N, typename T>
T pick(const T (&table)[N], u32 index) {
  TBX_ASSERT_MSG(index < N, "texture state value %u out of range", index);
  return index < N ? table[index] : table[0];
}

void checkTextureGL() { assertGLContext(); }

// Bytes of all levels and faces of a texture of the description's size in
// format; saturated far beyond 32 bits.
u64 textureBytes(u32 format, u32 width, u32 height, u32 depth, u32 levels, u32 faces, bool keepWidth) {
  // The last face is not padded: with 100 bytes per face, a cube map needs 5 * 128 + 100 = 740
  // bytes. Everything is computed in 64 bits so that the caller can compare the total with the
  // 32-bit limit.
  const u64 face = pixel_format::computeMipChainSize64(format, width, height, depth, static_cast<u8>(levels),
                                                       keepWidth);
  // Faces after the first start on 128-byte boundaries in the host copy.
  return faces == 1 ? face : (faces - 1) * ((face + 127) & ~u64(127)) + face;
}

// Length of the full chain down to 1x1, governed by the largest side and rounding down at each
// step: 256x64 gives 9 levels, and a largest side of 5 gives 3 (5, 2, 1). The caller passes depth
// as 1 for anything but a 3D texture.
u32 levelCountOf(const STextureDesc& desc, u32 depth) {
  if (!desc.HasMipmaps) return 1;
  u32 largest = std::max({desc.Width, desc.Height, depth});
  u32 levels = 1;
  while (largest > 1) {
    largest >>= 1;
    ++levels;
  }
  return levels;
}

}  // namespace

// For a cube map this is the target for binding, parameters and mip-map generation. Uploads and
// read-back address a single face and compute that target themselves.
GLenum getGLTextureTarget(u32 type) { return pick(TEXTURE_TARGETS, type); }
GLenum getGLTextureBinding(u32 type) { return pick(BINDINGS, type); }

// ---- creation checks ----

bool CCommonGLDriver::validateTextureDesc(STextureDesc& out, const char* name, const STextureDesc& in) const {
  // Starts as a copy of the request; only Layout and PixelFormat are changed below. After a
  // failure it may hold a half-adjusted description, so callers use it only when the answer is
  // true.
  out = in;
  name = name ? name : "";
  const u32 type = in.Type;
  // Depth counts for 3D textures alone. A 2D description with Depth 0 therefore passes the
  // null-dimension check.
  const u32 depth = type == ETT_3D ? in.Depth : 1;
  // Must come before the other checks, because their messages index TextureTypeNames with the
  // type. Here the name is looked up only below ETT_COUNT.
  if (type >= TYPE_COUNT) {
    os::logf(ELL_ERROR, "creating %s: %s textures not supported", name,
             type < ETT_COUNT ? TextureTypeNames[type] : "unknown");
    return false;
  }
  // Nothing of this size can be described to OpenGL, nor held in the host
  // copy's level table.
  if (in.Width == 0 || in.Height == 0 || depth == 0) {
    os::logf(ELL_ERROR, "creating %s: null dimension not supported (provided: %ux%ux%u)", name, in.Width,
             in.Height, depth);
    return false;
  }
  const bool pow2 = isPow2(in.Width) && isPow2(in.Height) && (type != ETT_3D || isPow2(depth));
  // With this extension only 2D and rectangle textures may have sides that are not powers of two;
  // a 100x100 cube map is refused, a 100x100 2D texture goes on.
  if (mExtensions.hasExtension(EGLEXT_APPLE_texture_2D_limited_npot) && type != ETT_2D && type != ETT_RECTANGLE &&
      !pow2) {
    os::logf(ELL_ERROR, "creating %s: %s NPOT (%dx%dx%u) texture not supported", name, TextureTypeNames[type],
             static_cast<s32>(in.Width), static_cast<s32>(in.Height), depth);
    return false;
  }
  const u32 format = in.PixelFormat;
  const u32 formatFlags = pixel_format::getDesc(format).flags;
  if ((formatFlags & (EPFF_DEPTH | EPFF_STENCIL)) && type != ETT_2D && type != ETT_CUBE_MAP) {
    os::logf(ELL_ERROR, "creating %s: %s formats can only be used with 2D textures", name,
             pixel_format::getName(format));
    return false;
  }
  // A depth format takes its replacement from the StorageFormat column even for a render target;
  // the RenderFormat column is for the other render-target formats.
  const bool renderTarget = in.IsRenderTarget && !(formatFlags & EPFF_DEPTH);
  const u32 used = format < EPF_UNKNOWN ? (renderTarget ? mFormatTable[format].RenderFormat
                                                        : mFormatTable[format].StorageFormat)
                                        : u32(EPF_UNKNOWN);
  if (used == EPF_UNKNOWN) {
    os::logf(ELL_ERROR, "creating %s: pixel format %s not supported", name, pixel_format::getName(format));
    return false;
  }
  // A replaced format is a warning, not a failure. createTexture and reinitializeTexture still
  // pass the requested format along, and upload converts host data whose format differs from the
  // one used.
  if (used != format) {
    os::logf(ELL_WARNING, "creating %s: %s is not a supported %s pixel format; using %s instead", name,
             pixel_format::getName(format), renderTarget ? "render target" : "texture", pixel_format::getName(used));
    if (format >= PVRTC_FIRST && format <= PVRTC_LAST) out.Layout = ETL_LINEAR;
    out.PixelFormat = used;
  }
  // Tests the adjusted layout, so a PVRTC texture that was just switched to another format and to
  // linear layout is not refused for the layout it came with.
  if (out.Layout == ETL_TILED_32) {
    os::logf(ELL_ERROR, "creating %s: %s layout not supported", name, TextureLayoutNames[ETL_TILED_32]);
    return false;
  }
  // The power-of-two rule applies to the swizzled layout as requested, even though the texture
  // ends up linear. The layout asked for still reaches the texture as its requested layout.
  if (out.Layout == ETL_SWIZZLED) {
    if (!pow2) {
      os::logf(ELL_ERROR, "creating %s: swizzled textures must have power-of-two size (provided: %dx%dx%u)", name,
               static_cast<s32>(in.Width), static_cast<s32>(in.Height), depth);
      return false;
    }
    os::logf(ELL_WARNING, "creating %s: %s layout not supported (will convert to linear)", name,
             TextureLayoutNames[ETL_SWIZZLED]);
    out.Layout = ETL_LINEAR;
  }
  // The host copy and the memory counters are 32-bit byte counts.
  const u32 faces = type == ETT_CUBE_MAP ? 6 : 1;
  const u32 levels = levelCountOf(in, depth);
  const bool keepWidth = out.Layout == ETL_LINEAR_UNIFORM_PITCH;
  // The host copy may be in the requested format while OpenGL gets the used one, so the larger of
  // the two decides. A 32768x32768 texture of 4 bytes per pixel without mip-maps needs 4294967296
  // bytes, one more than the limit, and is refused.
  const u64 bytes = std::max(textureBytes(format, in.Width, in.Height, depth, levels, faces, keepWidth),
                             textureBytes(used, in.Width, in.Height, depth, levels, faces, keepWidth));
  if (bytes > 0xFFFFFFFFull) {
    os::logf(ELL_ERROR, "creating %s: texture too large (%ux%ux%u %s needs %llu bytes)", name, in.Width, in.Height,
             depth, pixel_format::getName(format), static_cast<unsigned long long>(bytes));
    return false;
  }
  return true;
}

// Answers null when the description is refused. The texture receives the adjusted description
// together with the format and layout originally asked for. No OpenGL object is made here;
// bindImpl does that later, so no context is needed yet.
ITexturePtr CCommonGLDriver::createTexture(const char* name, const STextureDesc& desc) {
  STextureDesc used;
  if (!validateTextureDesc(used, name, desc)) return nullptr;
  return new CTexture(name ? name : "", this, used, desc.PixelFormat, desc.Layout);
}

// The description is checked before the texture is touched, so a refused one leaves the texture as
// it was.
bool CCommonGLDriver::reinitializeTexture(ITexture* texture, const STextureDesc& desc) {
  if (!texture) return false;
  STextureDesc used;
  if (!validateTextureDesc(used, texture->getName().c_str(), desc)) return false;
  texture->reinitialize(used, desc.PixelFormat, desc.Layout);
  return true;
}

// ---- the unit table ----

bool CCommonGLDriver::setTexture(u32 unit, ITexture* texture, u32 type) {
  // Binding needs the main thread, but a null texture is accepted from other threads too, since
  // clearing a slot is just an atomic store. False means the call was refused; true does not
  // promise a bound texture, because making the OpenGL object may have failed.
  const bool mainThread = tbx::IsMainThread();
  TBX_ASSERT_MSG(!texture || mainThread, "textures are bound to units on the main thread only");
  if (texture && !mainThread) return false;
  TBX_ASSERT_MSG(!texture || texture->getType() == type, "texture %s of type %u set as type %u",
                 texture ? texture->getName().c_str() : "", texture ? u32(texture->getType()) : 0u, type);
  // Both limits matter: the driver's count says what OpenGL offers, TEXTURE_UNIT_SLOTS how long
  // the table's rows are. Without the second, a driver with more units would index past a row.
  if (type >= TEXTURE_TYPE_COUNT || unit >= mCaps.maxTextureUnits || unit >= TEXTURE_UNIT_SLOTS) return false;
  if (texture && texture->getType() != type) return false;
  // A region of a texture (an atlas's) samples its parent's OpenGL object.
  while (texture && texture->getParent()) texture = texture->getParent().get();
  CTexture* gl = texture ? static_cast<CTexture*>(texture) : nullptr;
  TBX_ASSERT_MSG(!gl || gl->getGLDriver() == this, "texture %s of another driver", gl->getName().c_str());
  std::atomic<const ITexture*>& slot = mBoundTextures[type][unit];
  // The texture is already on this unit, so no bind call is needed. Pending parameters or levels
  // must still be sent, and the unit has to be made active first because those calls act on the
  // active unit's binding.
  if (gl && slot.load(std::memory_order_relaxed) == gl && !gl->mNeedsRebind && gl->mGLName) {
    if (gl->getDirtyFlags() & (PARAMETER_DIRTY | ETDF_CLIENT_DATA)) {
      setActiveTexture(unit);
      gl->commitChanges(false);
    }
    return true;
  }
  if (!gl) {
    // Only the table forgets the texture. OpenGL's own binding stays until another bind replaces
    // it, and the empty slot makes the next setTexture for this unit bind again.
    slot.store(nullptr, std::memory_order_relaxed);
    return true;
  }
  // A texture without an OpenGL object is made and uploaded on the last
  // unit first, then bound where it was asked for.
  if (!gl->mGLName) gl->commit(0, 0);
  ++mTextureBindCount;
  // Has to follow the commit above, which may leave the last unit active; otherwise the bind below
  // would land on the wrong unit.
  setActiveTexture(unit);
  if (gl->mGLName) {
    glBindTexture(getGLTextureTarget(type), gl->mGLName);
    checkTextureGL();
    slot.store(gl, std::memory_order_relaxed);
    gl->mNeedsRebind = false;
    if (gl->getDirtyFlags() & (PARAMETER_DIRTY | ETDF_CLIENT_DATA)) gl->commitChanges(false);
  } else {
    // No OpenGL object could be made. The slot is emptied because the unit does not hold what was
    // asked for.
    slot.store(nullptr, std::memory_order_relaxed);
  }
  return true;
}

// Forgets what the units from firstUnit on hold, without any OpenGL call: firstUnit 2 leaves units
// 0 and 1 alone. The next setTexture on a cleared unit then binds for real instead of taking the
// shortcut. Texture types the driver lacks are skipped.
void CCommonGLDriver::unbindTextures(u32 firstUnit) {
  for (u32 type = 0; type < TEXTURE_TYPE_COUNT; ++type) {
    if (!queryFeature(FEATURE_TEXTURE_TYPE0 + type)) continue;
    for (u32 unit = firstUnit; unit < std::min(mCaps.maxTextureUnits, TEXTURE_UNIT_SLOTS); ++unit)
      mBoundTextures[type][unit].store(nullptr, std::memory_order_relaxed);
  }
}

// The table holds plain pointers, so the answer keeps nothing alive. For a region set through
// setTexture it is the outermost parent, not the region itself. Out-of-range arguments give null.
const ITexture* CCommonGLDriver::getUnitTexture(u32 type, u32 unit) const {
  if (type >= TEXTURE_TYPE_COUNT || unit >= TEXTURE_UNIT_SLOTS) return nullptr;
  return mBoundTextures[type][unit].load(std::memory_order_relaxed);
}

// OpenGL rounds the start of each row up to this alignment, so the pitch must be a multiple of it.
// Pitch 7 gives 1, pitch 6 gives 2, pitch 12 gives 4; larger alignments are not used.
void CCommonGLDriver::setUnpackAlignmentForPitch(u32 pitch) {
  const u32 alignment = (pitch & 1) ? 1 : (pitch & 3) == 2 ? 2 : 4;
  // The remembered value is the main context's; another thread's context
  // has its own pixel-store state and is always told.
  if (tbx::IsMainThread()) {
    if (alignment == mUnpackAlignment) return;
    mUnpackAlignment = alignment;
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, static_cast<GLint>(alignment));
  checkTextureGL();
}

// ---- the texture ----

CCommonGLDriver::CTexture::CTexture(std::string name, CCommonGLDriver* driver, const STextureDesc& desc,
                                    u32 requestedFormat, u32 requestedLayout)
    : ITexture(std::move(name), driver, desc, requestedFormat, requestedLayout), mGLDriver(driver) {}

// The OpenGL deletion may run later as a task on another thread, when this object is gone;
// deleteGLTexture therefore hands the task copies of what it needs.
CCommonGLDriver::CTexture::~CTexture() {
  if (mGLName) deleteGLTexture();
}

// sizes[0] is the byte count in the format OpenGL uses, sizes[1] in the host copy's format, each
// over all levels and faces and without padding between faces. bindImpl adds these to the memory
// counters and deleteGLTexture computes them again to subtract, so size, formats and level count
// must not change while the OpenGL object exists.
void CCommonGLDriver::CTexture::computeSizes(s64 (&sizes)[2]) const {
  const u32 width = static_cast<u32>(getWidth()), height = static_cast<u32>(getHeight());
  const bool keepWidth = getLayout() == ETL_LINEAR_UNIFORM_PITCH;
  const u32 formats[2] = {getPixelFormat(), getClientPixelFormat()};
  for (u32 i = 0; i < 2; ++i)
    sizes[i] = static_cast<s64>(pixel_format::computeMipChainSize64(formats[i], width, height, getDepth(),
                                                                     static_cast<u8>(getMipmapCount()), keepWidth) *
                                getFaceCount());
}

// Searches the row of the texture's own type. deleteGLTexture uses the answer to decide whether a
// thread other than the main one may delete the object itself.
bool CCommonGLDriver::CTexture::hasNameInUnitTable() const {
  const u32 type = getType();
  for (u32 unit = 0; unit < TEXTURE_UNIT_SLOTS; ++unit)
    if (mGLDriver->mBoundTextures[type][unit].load(std::memory_order_relaxed) == this) return true;
  return false;
}

// Makes the texture current for the OpenGL calls that follow. True means it was bound in another
// thread's context, outside the unit table, and the caller must finish with endDirectBind. On the
// main thread the table records the bind and the answer is false. mGLName must be set beforehand.
bool CCommonGLDriver::CTexture::bindForCall() {
  const GLenum target = getGLTextureTarget(getType());
  if (!tbx::IsMainThread()) {
    glBindTexture(target, mGLName);
    checkTextureGL();
    return true;
  }
  CCommonGLDriver& driver = *mGLDriver;
  const u32 type = getType();
  // Already on the active unit, so neither the unit nor the binding changes. mNeedsRebind
  // overrules this after the object was changed in another context.
  if (!mNeedsRebind &&
      driver.mBoundTextures[type][driver.mActiveTextureUnit].load(std::memory_order_relaxed) == this)
    return false;
  // Texture work uses the last unit, which leaves the bindings of the others in place: with 16
  // units and at least as many slots, unit 15. The lower bound of 1 keeps the subtraction from
  // wrapping around when the driver reports no units.
  const u32 last = std::max(std::min(driver.mCaps.maxTextureUnits, TEXTURE_UNIT_SLOTS), 1u) - 1;
  driver.setActiveTexture(last);
  std::atomic<const ITexture*>& slot = driver.mBoundTextures[type][last];
  if (mNeedsRebind || slot.load(std::memory_order_relaxed) != this) {
    glBindTexture(target, mGLName);
    checkTextureGL();
    // Recording the bind also drops the slot's previous texture from the table, so a later
    // setTexture for that one binds it again rather than trusting a stale entry.
    slot.store(this, std::memory_order_relaxed);
    mNeedsRebind = false;
  }
  return false;
}

void CCommonGLDriver::CTexture::endDirectBind() {
  glBindTexture(getGLTextureTarget(getType()), 0);
  checkTextureGL();
  // A context is sure to see changes made to a shared object elsewhere only after binding it
  // again. The flag makes setTexture and bindForCall do so even when the table already lists this
  // texture.
  mNeedsRebind = true;
  // The main thread's context sees the object only after this context's
  // commands were flushed.
  glFlush();
  checkTextureGL();
}

bool CCommonGLDriver::CTexture::bindImpl(u32 request, u32) {
  const debugger::SScopedEvent event(debugger::EDE_TEX_BIND);
  // Without a context nothing can be done here: the request is posted to be carried out elsewhere
  // and the answer is false. The OpenGL object may thus still be missing when this returns.
  if (!hasCurrentGLContext()) {
    postTextureBind(this, request & ~u32(0x02), 0);
    return false;
  }
  CCommonGLDriver& driver = *mGLDriver;
  bool uploaded = false;
  bool direct = false;
  if (mGLName) {
    direct = bindForCall();
    if (getDirtyFlags() & (PARAMETER_DIRTY | ETDF_CLIENT_DATA)) uploaded = commitChanges(false);
  } else {
    // Clears the mark of an earlier failed attempt. The check near the end reads this flag, and a
    // leftover would throw away the object made now.
    setFlags(ETF_BIND_FAILED, false);
    TBX_ASSERT_MSG(driver.queryFeature(FEATURE_TEXTURE_TYPE0 + getType()), "texture %s: type %u not supported",
                   getName().c_str(), u32(getType()));
    GLuint name = 0;
    glGenTextures(1, &name);
    checkTextureGL();
    // Stored before bindForCall, which binds whatever name this member holds.
    mGLName = name;
    if (mGLName) {
      direct = bindForCall();
      // Levels are allocated and uploaded with a mip-map filter and the full
      // level range; the texture's own values are sent afterwards.
      const u32 filter = getMinFilter();
      const f32 maxLOD = getMaxLOD();
      // Index of the smallest level: 9 levels give 8.0. The texture's own filter and LOD limit
      // were read above, before the setters replace them for the duration of the upload.
      const f32 levelLimit = static_cast<f32>(getMipmapCount() - 1);
      if (getMipmapCount() > 1) {
        if (filter <= ETFT_LINEAR) setMinFilter(ETFT_NEAREST_MIPMAP_NEAREST);
        if (maxLOD != levelLimit) setMaxLOD(levelLimit);
      }
      setFlags(ETF_BOUND, true);
      s64 sizes[2];
      // Counted before the upload, so that the counters balance even if it fails: the failure path
      // below calls deleteGLTexture, which subtracts the same amounts.
      computeSizes(sizes);
      if (isDebug()) {
        driver.mTextureMemory[2].fetch_add(sizes[0]);
      } else {
        driver.mTextureMemory[0].fetch_add(sizes[0]);
        driver.mTextureMemory[1].fetch_add(sizes[1]);
      }
      uploaded = commitChanges(true);
      if (getMipmapCount() > 1) {
        setMinFilter(filter);
        setMaxLOD(maxLOD);
      }
      // Sends the filter and LOD limit just put back. The texture must still be bound, so this
      // comes before endDirectBind.
      applyParameters();
    } else {
      setFlags(ETF_BIND_FAILED, true);
    }
  }
  // A failed upload costs the texture its object, whether the object is new or existed before. The
  // direct bind is ended first, while the name is still valid. deleteGLTexture marks remaining
  // host data dirty, so a later bind can try from the start.
  if ((getFlags() & ETF_BIND_FAILED) && mGLName) {
    if (direct) endDirectBind();
    direct = false;
    deleteGLTexture();
    // Set once more because deleteGLTexture clears it.
    setFlags(ETF_BIND_FAILED, true);
    return false;
  }
  // Bit 0x01 of the request asks for the host copy to be dropped once OpenGL has the data. A
  // locked texture keeps it, since the holder of the lock may still be writing there.
  if ((request & 0x01) && getClientData() && !isLocked()) setClientData(nullptr, true, false);
  if (direct) endDirectBind();
  return uploaded || mGLName != 0;
}

// The texture must be bound on the active unit. Parameters go first so that the temporary mip-map
// filter set by bindImpl is in force when the levels are allocated. The answer is true only when
// levels were sent; parameters alone give false.
bool CCommonGLDriver::CTexture::commitChanges(bool allocate) {
  if (getDirtyFlags() & PARAMETER_DIRTY) applyParameters();
  if (getDirtyFlags() & ETDF_CLIENT_DATA) return upload(allocate);
  return false;
}

ITexturePtr CCommonGLDriver::CTexture::compressForUpload() {
  CTextureManager* manager = mGLDriver->getTextureManager();
  if (!manager || !manager->getAutomaticCompression() || pixel_format::isCompressed(getPixelFormat()) ||
      !getClientData() || getSourcePath().empty() || getType() != ETT_2D || (getFlags() & ETF_RENDER_TARGET) ||
      isDebug() || getAlphaTexture())
    return nullptr;
  std::string reason;
  ITexturePtr compressed = manager->compressTexture(reason, this, EPF_UNKNOWN);
  // The compressed image replaces the levels this upload sends: it must have
  // the texture's size and at least the levels sent.
  const u32 levels = (getFlags() & ETF_CLIENT_LEVEL0_ONLY) ? 1 : getMipmapCount();
  if (compressed && (compressed->getWidth() != getWidth() || compressed->getHeight() != getHeight() ||
                     compressed->getMipmapCount() < levels || !compressed->getClientData())) {
    reason = "the compressed image does not match the texture's size and levels";
    compressed = nullptr;
  } else if (!compressed && reason.empty()) {
    reason = "no local conversion cache is set up";
  }
  if (!compressed) {
    state().CachedSize = 0;
    os::logf(ELL_INFORMATION, "Automatic compression of \"%s\": failed because %s", getName().c_str(),
             reason.c_str());
    return nullptr;
  }
  const u32 width = static_cast<u32>(getWidth()), height = static_cast<u32>(getHeight());
  const u8 count = static_cast<u8>(getMipmapCount());
  const u64 faces = getFaceCount();
  // The logged percentage is the size that remains, not the saving: 262144 bytes compressed to
  // 65536 are reported as 25.0%. CachedSize keeps the compressed byte count and is 0 after a
  // failed attempt.
  const u64 uncompressedSize = pixel_format::computeMipChainSize64(getPixelFormat(), width, height, getDepth(), count,
                                                                   getLayout() == ETL_LINEAR_UNIFORM_PITCH) *
                               faces;
  const u64 compressedSize =
      pixel_format::computeMipChainSize64(compressed->getPixelFormat(), width, height, getDepth(), count, false) *
      faces;
  state().CachedSize = static_cast<u32>(compressedSize);
  os::logf(ELL_INFORMATION, "Automatic compression of \"%s\": %.1f%%", getName().c_str(),
           uncompressedSize ? 100.0 * static_cast<double>(compressedSize) / static_cast<double>(uncompressedSize)
                            : 0.0);
  return compressed;
}

bool CCommonGLDriver::CTexture::upload(bool allocate) {
  CCommonGLDriver& driver = *mGLDriver;
  const CCommonGLFunctionPointerSet& gl = driver.mFunctions;
  // The levels come from the texture itself, or from its compressed copy
  // when automatic compression made one; the dirty bits stay the texture's.
  const ITexturePtr compressed = compressForUpload();
  const ITexture& source = compressed ? *compressed : static_cast<const ITexture&>(*this);
  const u32 type = getType();
  const u32 format = source.getPixelFormat();
  const u32 clientFormat = source.getClientPixelFormat();
  const bool compressedFormat = pixel_format::isCompressed(format);
  const bool hasData = source.getClientData() != nullptr;

  const u32 width = static_cast<u32>(getWidth()), height = static_cast<u32>(getHeight()), depth = getDepth();
  const bool uniformPitch = getLayout() == ETL_LINEAR_UNIFORM_PITCH;
  if (uniformPitch) {
    // Rows of every level lie as far apart as those of level 0 in this layout. With width 256,
    // level 2 has 64 pixels per row but its rows start 256 pixels apart. The setting belongs to
    // the context, so it is put back to 0 after the loop.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(width));
    checkTextureGL();
  }
  // The host copy holds level 0 alone: just that level is sent, and the smaller ones are generated
  // at the end where the driver can.
  const bool autoMipmaps = (getFlags() & ETF_CLIENT_LEVEL0_ONLY) != 0;
  const u32 levels = autoMipmaps ? 1 : getMipmapCount();
  TBX_ASSERT_MSG(driver.queryFeature(FEATURE_TEXTURE_TYPE0 + type), "texture %s: type %u not supported",
                 getName().c_str(), type);
  // The result is ignored on purpose: errors left by earlier calls are taken out here, so that the
  // checks below blame this upload only for its own.
  driver.reportGLErrors();

  const SGLFormatRecord& record = driver.getFormatRecord(format);
  bool allocating = allocate;
  if (compressedFormat && !allocate) allocating = !(autoMipmaps || (isPow2(width) && isPow2(height) && isPow2(depth)));
  bool failed = false;
  bool sent = false;
  const GLenum target = getGLTextureTarget(type);
  // Storage for the whole chain is made in one call, for all mip-map levels even when only level 0
  // will be sent. Rectangle textures and formats without a sized internal format are allocated
  // level by level in the loop instead.
  if (allocating && record.SizedInternalFormat && driver.mExtensions.hasExtension(EGLF_TEXTURE_STORAGE) &&
      type != ETT_RECTANGLE) {
    const GLsizei count = static_cast<GLsizei>(getMipmapCount());
    const GLenum sized = record.SizedInternalFormat;
    if (type == ETT_1D && gl.pGlTexStorage1D)
      gl.pGlTexStorage1D(target, count, sized, static_cast<GLsizei>(width));
    else if ((type == ETT_2D || type == ETT_CUBE_MAP) && gl.pGlTexStorage2D)
      gl.pGlTexStorage2D(target, count, sized, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    else if (type == ETT_3D && gl.pGlTexStorage3D)
      gl.pGlTexStorage3D(target, count, sized, static_cast<GLsizei>(width), static_cast<GLsizei>(height),
                         static_cast<GLsizei>(depth));
    checkTextureGL();
    if (driver.reportGLErrors()) failed = true;
    // Such storage cannot be defined again by glTexImage calls. The loop therefore fills it with
    // the sub-image calls, and levels without host data are skipped.
    allocating = false;
  }

  std::unique_ptr<u8[]> converted;
  const u32 faces = getFaceCount();
  for (u32 face = 0; face < faces && !failed; ++face) {
    // The six face targets are consecutive constants starting at positive X, so face 2 is positive
    // Y.
    const GLenum faceTarget = type == ETT_CUBE_MAP ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : target;
    for (u32 level = 0; level < levels && !failed; ++level) {
      // While allocating, each level goes to OpenGL even without host data, since a null pointer
      // still reserves its storage. Otherwise just the dirty levels are sent, and only if there is
      // data for them.
      if (!allocating && (!hasData || !isFaceLevelDirty(face, level))) continue;
      const u32 pitch = source.getPitch(level);
      driver.setUnpackAlignmentForPitch(pitch);
      // Sides halve per level and stop at 1: a 20x5 texture has 2x1 pixels at level 3, where 5 >>
      // 3 alone would give 0.
      const GLsizei w = static_cast<GLsizei>(std::max(1u, width >> level));
      const GLsizei h = static_cast<GLsizei>(std::max(1u, height >> level));
      const GLsizei d = static_cast<GLsizei>(std::max(1u, depth >> level));
      const void* data = hasData ? source.getClientData(face, level) : nullptr;
      GLsizei dataSize = static_cast<GLsizei>(source.getLevelDataSize(level));
      // Host data kept in the format that was asked for goes to OpenGL in the
      // format the texture uses.
      if (data && clientFormat != format) {
        const u32 bytes = pixel_format::computeMipLevelSize(format, width, height, depth, level, uniformPitch);
        converted.reset(new (std::nothrow) u8[bytes]);
        // The slices of a 3D level are converted in one run as if stacked: level 1 of a 16x8x4
        // texture is 8x4x2 and has 8 rows. Cube faces come one at a time through the outer loop.
        const u32 rows = static_cast<u32>(h) * (type == ETT_3D ? static_cast<u32>(d) : 1u);
        if (!converted ||
            !pixel_format::convert(clientFormat, data, static_cast<s32>(pitch), format, converted.get(), 0,
                                   static_cast<u32>(w), rows)) {
          failed = true;
          break;
        }
        data = converted.get();
        dataSize = static_cast<GLsizei>(bytes);
      }
      const GLenum internal = record.InternalFormat;
      const GLenum upload = record.UploadFormat, uploadType = record.UploadType;
      if (type == ETT_3D) {
        if (compressedFormat) {
          if (allocating && gl.pGlCompressedTexImage3D)
            gl.pGlCompressedTexImage3D(faceTarget, level, internal, w, h, d, 0, dataSize, data);
          else if (gl.pGlCompressedTexSubImage3D)
            gl.pGlCompressedTexSubImage3D(faceTarget, level, 0, 0, 0, w, h, d, internal, dataSize, data);
        } else if (allocating && gl.pGlTexImage3D) {
          gl.pGlTexImage3D(faceTarget, level, static_cast<GLint>(internal), w, h, d, 0, upload, uploadType, data);
        } else if (gl.pGlTexSubImage3D) {
          gl.pGlTexSubImage3D(faceTarget, level, 0, 0, 0, w, h, d, upload, uploadType, data);
        }
      } else if (type == ETT_1D) {
        if (allocating)
          glTexImage1D(faceTarget, level, static_cast<GLint>(internal), w, 0, upload, uploadType, data);
        else
          glTexSubImage1D(faceTarget, level, 0, w, upload, uploadType, data);
      } else if (compressedFormat) {
        if (allocating && gl.pGlCompressedTexImage2D)
          gl.pGlCompressedTexImage2D(faceTarget, level, internal, w, h, 0, dataSize, data);
        else if (gl.pGlCompressedTexSubImage2D)
          gl.pGlCompressedTexSubImage2D(faceTarget, level, 0, 0, w, h, internal, dataSize, data);
      } else if (allocating) {
        glTexImage2D(faceTarget, level, static_cast<GLint>(internal), w, h, 0, upload, uploadType, data);
      } else {
        glTexSubImage2D(faceTarget, level, 0, 0, w, h, upload, uploadType, data);
      }
      checkTextureGL();
      sent = true;
      // Checked after each level, so the first error ends both loops and the remaining levels are
      // not sent.
      if (driver.reportGLErrors()) failed = true;
      clearFaceLevelDirty(face, level);
    }
  }
  // Levels skipped for lack of host data may still be marked dirty; after a success nothing is
  // left pending.
  if (!failed)
    for (u32 face = 0; face < faces; ++face)
      for (u32 level = 0; level < levels; ++level) clearFaceLevelDirty(face, level);
  // Cleared after a failure as well. When bindImpl then deletes the object, deleteGLTexture marks
  // the host copy dirty again, which is what allows another attempt.
  setDirtyFlags(ETDF_CLIENT_DATA, false);
  if (uniformPitch) {
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    checkTextureGL();
  }
  if (failed) {
    setFlags(ETF_BIND_FAILED, true);
    return false;
  }
  // Generation needs level 0 to have been filled from host data and at least two levels to exist.
  // For a compressed format the code waits with glFinish until the work is done.
  if (autoMipmaps && hasData && driver.queryFeature(FEATURE_MIPMAP_GENERATION) && getMipmapCount() >= 2 &&
      gl.pGlGenerateMipmap) {
    if (compressedFormat) {
      const debugger::SScopedEvent warning("[Orvane] perf warning: generate mipmaps on compressedFormat texture");
      gl.pGlGenerateMipmap(target);
      checkTextureGL();
      glFinish();
      checkTextureGL();
    } else {
      gl.pGlGenerateMipmap(target);
      checkTextureGL();
    }
  }
  return sent;
}

void CCommonGLDriver::CTexture::applyParameters() {
  // The texture must be bound on the active unit, because glTexParameter calls name a target, not
  // a texture. Only values marked dirty are sent, and a call with none pending costs nothing.
  const u16 dirty = getDirtyFlags();
  if (!(dirty & PARAMETER_DIRTY)) return;
  CCommonGLDriver& driver = *mGLDriver;
  const u32 type = getType();
  const GLenum target = getGLTextureTarget(type);
#ifndef NDEBUG
  // Asking OpenGL for its state can stall, so this check of the binding is left out when NDEBUG is
  // defined.
  GLint bound = 0;
  glGetIntegerv(getGLTextureBinding(type), &bound);
  TBX_ASSERT_MSG(static_cast<u32>(bound) == mGLName, "texture %s: parameters sent to another texture",
                 getName().c_str());
#endif
  if (dirty & ETDF_MIN_FILTER) glTexParameteri(target, GL_TEXTURE_MIN_FILTER, pick(FILTERS, getMinFilter()));
  if (dirty & ETDF_MAG_FILTER) glTexParameteri(target, GL_TEXTURE_MAG_FILTER, pick(FILTERS, getMagFilter()));
  if (dirty & ETDF_WRAP_S) glTexParameteri(target, GL_TEXTURE_WRAP_S, pick(WRAPS, getWrap(ETWA_S)));
  if (dirty & ETDF_WRAP_T) glTexParameteri(target, GL_TEXTURE_WRAP_T, pick(WRAPS, getWrap(ETWA_T)));
  if ((dirty & ETDF_WRAP_R) && driver.queryFeature(FEATURE_3D_TEXTURE))
    glTexParameteri(target, GL_TEXTURE_WRAP_R, pick(WRAPS, getWrap(ETWA_R)));
  // Limited to what the driver can do: a wish for 16 with a maximum of 8 sends 8, while the
  // texture's own value stays 16.
  if ((dirty & ETDF_ANISOTROPY) && driver.queryFeature(FEATURE_ANISOTROPY))
    glTexParameterf(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, std::min(getAnisotropy(), driver.mMaxAnisotropy));
  if (dirty & ETDF_MIN_LOD) glTexParameterf(target, GL_TEXTURE_MIN_LOD, getMinLOD());
  if (dirty & ETDF_MAX_LOD) glTexParameterf(target, GL_TEXTURE_MAX_LOD, getMaxLOD());
  if (dirty & ETDF_COMPARE_R_TO_TEXTURE)
    glTexParameteri(target, GL_TEXTURE_COMPARE_MODE, getCompareRToTexture() ? GL_COMPARE_R_TO_TEXTURE : GL_NONE);
  if (dirty & ETDF_COMPARE_MODE) glTexParameteri(target, GL_TEXTURE_COMPARE_FUNC, pick(TEXTURE_COMPARE_FUNCS, getCompareMode()));
  checkTextureGL();
  // Also clears the bits of parameters skipped for a missing feature, so they are not looked at
  // again on each bind.
  setDirtyFlags(PARAMETER_DIRTY, false);
}

bool CCommonGLDriver::CTexture::readBackImpl(u32 pixelFormat, u32 face, u32 level, void* destination) {
  CCommonGLDriver& driver = *mGLDriver;
  if (!driver.queryFeature(FEATURE_READ_BACK) || !mGLName || !hasCurrentGLContext()) return false;
  // The format's record supplies the layout OpenGL writes to destination, so only formats the
  // driver stores unchanged are accepted. Textures in a compressed format cannot be read this way
  // and give false.
  if (pixelFormat >= EPF_UNKNOWN || driver.mFormatTable[pixelFormat].StorageFormat != pixelFormat ||
      pixel_format::isCompressed(getPixelFormat()))
    return false;
  const bool direct = bindForCall();
  driver.setUnpackAlignmentForPitch(getPitch(level));
  driver.reportGLErrors();
  const u32 type = getType();
  // glGetTexImage reads one face at a time, so a cube map needs the face's own target.
  const GLenum target = type == ETT_CUBE_MAP ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : getGLTextureTarget(type);
  const SGLFormatRecord& record = driver.mFormatTable[pixelFormat];
  glGetTexImage(target, static_cast<GLint>(level), record.UploadFormat, record.UploadType, destination);
  checkTextureGL();
  const bool ok = !driver.reportGLErrors();
  if (direct) endDirectBind();
  return ok;
}

bool CCommonGLDriver::CTexture::generateMipmapsImpl() {
  CCommonGLDriver& driver = *mGLDriver;
  const CCommonGLFunctionPointerSet& gl = driver.mFunctions;
  if (!driver.queryFeature(FEATURE_MIPMAP_GENERATION) || getMipmapCount() < 2 || !mGLName || !gl.pGlGenerateMipmap ||
      !hasCurrentGLContext())
    return false;
  const bool direct = bindForCall();
  const GLenum target = getGLTextureTarget(getType());
  // Filter and LOD limit are replaced for the generation only, as in bindImpl, but here they are
  // sent straight to OpenGL. The stored values and dirty bits stay untouched, so the getters still
  // supply what has to be restored afterwards.
  const bool filterTemporary = getMinFilter() <= ETFT_LINEAR;
  const f32 levelLimit = static_cast<f32>(getMipmapCount() - 1);
  const bool lodTemporary = getMaxLOD() != levelLimit;
  if (filterTemporary) glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_NEAREST);
  if (lodTemporary) glTexParameterf(target, GL_TEXTURE_MAX_LOD, levelLimit);
  gl.pGlGenerateMipmap(target);
  if (filterTemporary) glTexParameteri(target, GL_TEXTURE_MIN_FILTER, pick(FILTERS, getMinFilter()));
  if (lodTemporary) glTexParameterf(target, GL_TEXTURE_MAX_LOD, getMaxLOD());
  checkTextureGL();
  if (direct) endDirectBind();
  return true;
}

// False means there was no OpenGL object to give up. The host copy is kept, and a later bind can
// make a new object from it.
bool CCommonGLDriver::CTexture::releaseVideoImpl(u32, u32) {
  if (!mGLName) return false;
  deleteGLTexture();
  return true;
}

void CCommonGLDriver::CTexture::deleteGLTexture() {
  TBX_ASSERT_MSG(mGLName, "texture %s: deleting no OpenGL object", getName().c_str());
  if (!mGLName) return;
  CCommonGLDriver& driver = *mGLDriver;
  s64 sizes[2];
  // Computed now rather than in the release step, which may run as a task after this texture was
  // destroyed.
  computeSizes(sizes);
  const bool debug = isDebug();
  setFlags(ETF_BOUND | ETF_BIND_FAILED, false);
  const bool mainThread = tbx::IsMainThread();
  const bool onUnit = hasNameInUnitTable();
  const u32 type = getType();
  const GLuint name = mGLName;
  // Captures copies only and no `this`, so it can outlive the texture. The same steps serve the
  // immediate deletion and the posted task.
  const auto release = [type, name, sizes, debug](CCommonGLDriver& d, const ITexture* texture) {
    for (u32 unit = 0; unit < TEXTURE_UNIT_SLOTS; ++unit) {
      // Set anew for each unit, because a failed exchange overwrites it with the slot's content.
      // The exchange empties only slots that still hold this texture and leaves those that have
      // received another one since.
      const ITexture* expected = texture;
      d.mBoundTextures[type][unit].compare_exchange_strong(expected, nullptr, std::memory_order_relaxed);
    }
    if (debug) {
      d.mTextureMemory[2].fetch_sub(sizes[0]);
    } else {
      d.mTextureMemory[0].fetch_sub(sizes[0]);
      d.mTextureMemory[1].fetch_sub(sizes[1]);
    }
    glDeleteTextures(1, &name);
    checkTextureGL();
  };
  // Deleting at once takes a current context and, off the main thread, a texture that is on no
  // unit. In all other cases a task does it, holding a reference that keeps the driver alive until
  // then.
  if ((mainThread || !onUnit) && hasCurrentGLContext()) {
    if (mainThread) {
      release(driver, this);
    } else {
      // Not in the unit table: nothing there to clear.
      release(driver, nullptr);
    }
  } else {
    // Only the main thread may clear the unit table; the address is only
    // compared there, never followed.
    IVideoDriverPtr hold(&driver);
    const ITexture* self = this;
    pushTask(getRenderTaskManager(),
             new tbx::Task([hold, self, release] { release(static_cast<CCommonGLDriver&>(*hold), self); }, true));
  }
  // Zeroed at once, even when the deletion is still waiting as a task. That task has its own copy
  // of the old name, so a new object can be made meanwhile without being deleted by it.
  mGLName = 0;
  mNeedsRebind = true;
  // A new OpenGL object starts with OpenGL's default parameters, so all of them have to be sent
  // again.
  setDirtyFlags(PARAMETER_DIRTY, true);
  // A later OpenGL object gets the host copy again.
  if (getClientData()) markAllDirty();
}

void* CCommonGLDriver::CTexture::lockImpl(u32 mode, u32 face, u32 level) {
  TBX_ASSERT_MSG(mode != 0, "texture %s: mapped without access", getName().c_str());
  TBX_ASSERT_MSG(mGLName != 0, "texture %s: mapped without an OpenGL object", getName().c_str());
  TBX_ASSERT_MSG(!getClientData(), "texture %s: mapped although it has client data", getName().c_str());
  // The caller writes to host memory, not to video memory. The dirty mark is what makes a later
  // bind upload this level.
  markFaceLevelDirty(face, level);
  if (!getClientData()) {
    CTextureManager* manager = mGLDriver->getTextureManager();
    bool reloaded = false;
    if (loadsOnLock(manager)) {
      // Keeps the texture alive while the manager loads into it.
      const ITexturePtr hold(this);
      // Only the bit set here is put back: other threads may change other
      // options meanwhile.
      const bool wasSet = manager->getOption(ETMO_NO_RECOMMIT);
      if (!wasSet) manager->setFlag(ETMO_NO_RECOMMIT, true);
      // Puts the option back on leaving the block, also when loading throws. If the option was
      // already set before, it stays set.
      struct SRestore {
        CTextureManager* Manager;
        bool WasSet;
        ~SRestore() {
          if (!WasSet) Manager->setFlag(ETMO_NO_RECOMMIT, false);
        }
      } restore{manager, wasSet};
      // A load that reports success but leaves no host data counts as failed, and the fresh block
      // below is used instead.
      reloaded = manager->loadTextureData(this) && getClientData();
    }
    if (!reloaded) {
      // Fresh memory is zeroed: a partial write never uploads stale heap bytes.
      u8* data = new (std::nothrow) u8[getDataSize()]();
      if (!data) return nullptr;
      setClientData(data, true, (getFlags() & ETF_CLIENT_LEVEL0_ONLY) != 0);
      os::logWithHint("CTexture::mapImpl", "reallocating client data", ELL_WARNING);
    }
    markFaceLevelDirty(face, level);
  }
  return getClientData(face, level);
}

// Counterpart of lockImpl, which hands out host memory: there is no mapping in video memory to
// undo, so a call here is a mistake in the caller and asserts.
void CCommonGLDriver::CTexture::unlockImpl() {
  TBX_ASSERT_MSG(false, "texture %s: OpenGL textures are never mapped in video memory", getName().c_str());
}

void* CCommonGLDriver::CTexture::getVideoLockData() const {
  TBX_ASSERT_MSG(false, "texture %s: OpenGL textures are never mapped in video memory", getName().c_str());
  return nullptr;
}

}  // namespace orvane::video
