// The null driver: accepts every operation and draws nothing, so the engine
// runs without a graphics API.
#include "orvane/video/CNullDriver.h"

#include <algorithm>

#include "orvane/os.h"
#include "orvane/video/CNullTexture.h"
#include "tbx/core/assert.h"

namespace orvane::video {

// This runs while the CNullDriver constructor is still preparing its base-class argument, so
// nothing may be called through driver yet. A manager supplied by the caller wins; a null one is
// replaced by a new CNullShaderManager.
SVideoDriverCreationParameters makeNullShaderDriverParameters(IDevice* device, IVideoDriver* driver,
                                                             ICodeShaderManager* shaderManager) {
  SVideoDriverCreationParameters parameters;
  parameters.Device = device;
  // Constructed with the driver that is being built: the manager only keeps
  // the pointer.
  parameters.ShaderManager = shaderManager ? shaderManager : new CNullShaderManager(driver);
  return parameters;
}

CNullRenderTarget::CNullRenderTarget(IVideoDriver* driver, const core::dimension2d<s32>& size,
                                     E_MULTISAMPLING_MODE mode)
    : IFramebufferRenderTarget(driver, mode) {
  // The base constructor is given only the driver and the mode, so the size is set here, and
  // viewport and scissor both start out covering the whole target.
  mSize = size;
  mViewport = core::rect<s32>(0, 0, size.Width, size.Height);
  mScissor = mViewport;
}

// Size, viewport and scissor stay as the base class leaves them.
CNullRenderTarget::CNullRenderTarget(IVideoDriver* driver, E_MULTISAMPLING_MODE mode)
    : IFramebufferRenderTarget(driver, mode) {}

bool CNullDriver::createRenderTargetFromTexture(IRenderTargetPtr& out, const ITexturePtr& texture, u8 level) {
  out = nullptr;
  // The level is checked before the shifts below, because shifting a 32-bit value by 32 or more is
  // undefined.
  if (!texture || level >= 32) return false;
  // Each side halves per level but never drops below 1: a 256x64 texture at level 7 gives 2x1.
  const core::dimension2d<s32> size(std::max(1, texture->getWidth() >> level), std::max(1, texture->getHeight() >> level));
  out = new CNullRenderTarget(this, size, EMM_NONE);
  return true;
}

CNullDriver::CNullDriver(IDevice* device, bool initializeNow, ICodeShaderManager* shaderManager)
    : IVideoDriver(makeNullShaderDriverParameters(device, this, shaderManager)) {
  setDriverStrings("Not available on this driver.", "", "NullDriver");
  os::logf(ELL_INFORMATION, "    Driver : %s", "Null");
  os::logf(ELL_INFORMATION, "    Renderer : %s", "NullDriver");
  setFeature(EVDF_FRAMEBUFFER_OBJECT, true);
  // Textures of every type, size and format: nothing is refused.
  for (u32 type = 0; type < ETT_COUNT; ++type) setFeature(EVDF_TEXTURE_1D + type, true);
  for (u32 feature : {EVDF_NON_SQUARE_TEXTURE, EVDF_NPOT_TEXTURE, EVDF_DEPTH_FORMATS, EVDF_DEPTH_CUBE_FORMATS,
                      EVDF_FORMAT_FLAG_2})
    setFeature(feature, true);
  setRenderTargetLimits(IFramebufferRenderTarget::MAX_COLOR_ATTACHMENTS, 0);
  // Virtual calls made during construction stop at CNullDriver's own versions, so a derived class
  // with overrides for init to use has to pass false and call init afterwards.
  if (initializeNow) init();
}

bool CNullDriver::init(const SDriverCaps& caps) {
  // Repeated calls succeed without making a second window target, and their caps are ignored.
  if (getFlags(EDF_INITIALIZED)) return true;
  if (!getPositionBuffer()) createDebugDrawResources();
  IRenderTargetPtr windowTarget;
  createWindowRenderTarget(windowTarget, nullptr);
  return initialize(windowTarget, caps);
}

u32 CNullDriver::flush(u32 what) {
  // Only bit 0 has an effect: flush(2) draws nothing, flush(3) acts like flush(1).
  if (what & 1) drawPendingBatch();
  return 0;
}

// There is one set of saved transforms and one saved batching option, so each call needs its end2D
// before the next; a nested call would overwrite the outer state.
void CNullDriver::begin2D() {
  for (u32 i = 0; i < ETS_COUNT; ++i) m2DSavedTransforms[i] = getTransform(i);
  m2DSavedBatching = getOption(EVDO_BATCHING);
  setOption(EVDO_BATCHING, true);
  core::matrix4 identity;
  identity.makeIdentity();
  setTransform(ETS_VIEW, identity);
  setTransform(ETS_WORLD, identity);
  setMode2D(1);
}

void CNullDriver::end2D() {
  // The batch goes out before anything is restored, so a draw it causes still sees 2D mode 1 in
  // drawImpl and is counted as 2D.
  flush(1);
  // begin2D turned batching on, so it needs resetting only if it was off before.
  if (!m2DSavedBatching) setOption(EVDO_BATCHING, false);
  for (u32 i = 0; i < ETS_COUNT; ++i) setTransform(i, m2DSavedTransforms[i]);
  setMode2D(2);
}

bool CNullDriver::createBuffer(IBufferPtr& out, const SBufferDescription& description) {
  out = new CNullBuffer(this, description);
  return true;
}

bool CNullDriver::createWindowRenderTarget(IRenderTargetPtr& out, void*) {
  out = new CNullRenderTarget(this, core::dimension2d<s32>(0, 0), EMM_NONE);
  return true;
}

bool CNullDriver::createRenderBuffer(IRenderBufferPtr& out, u8 pixelFormat, const core::dimension2d<s32>& size,
                                     u32) {
  out = new CNullRenderBuffer(pixelFormat, size);
  return true;
}

ITexturePtr CNullDriver::createTexture(const char* name, const STextureDesc& desc) {
  // A std::string must not be built from a null pointer, so a missing name becomes an empty one.
  return new CNullTexture(name ? name : "", this, desc);
}

bool CNullDriver::reinitializeTexture(ITexture* texture, const STextureDesc& desc) {
  if (!texture) return false;
  texture->reinitialize(desc, desc.PixelFormat, desc.Layout);
  return true;
}

bool CNullDriver::createQueryImpl(IQueryPtr& out, u8 type) {
  // Where the assertion lets execution continue, the caller still gets a null query and false.
  TBX_ASSERT_MSG(false, "the null driver has no queries (type %u)", u32(type));
  out = nullptr;
  return false;
}

bool CNullDriver::createRenderTargetImpl(IRenderTargetPtr& out, const core::dimension2d<s32>& size, u8,
                                         E_MULTISAMPLING_MODE mode) {
  out = new CNullRenderTarget(this, size, mode);
  return true;
}

bool CNullDriver::createEmptyRenderTargetImpl(IRenderTargetPtr& out, E_MULTISAMPLING_MODE mode) {
  out = new CNullRenderTarget(this, mode);
  return true;
}

void CNullDriver::drawImpl(const CVertexStreams*, const CPrimitiveStream& primitiveStream, u32,
                           const CMaterialVertexAttributeMap*) {
  setFlags(EDF_APPLY_TARGET, true);
  applyRenderTarget();
  setFlags(EDF_APPLY_TARGET, false);
  SFrameStatistics& statistics = getFrameStatistics();
  const u32 vertices = primitiveStream.isIndexed()
                           ? primitiveStream.getIndexCount()
                           : primitiveStream.getVertexEnd() - primitiveStream.getFirstVertex();
  // Triangle lists add whole triangles and other types add their vertex count: 36 indices add 12
  // as a list but 36 as a strip.
  statistics.Counters[0] += primitiveStream.getPrimitiveType() == EPT_TRIANGLES ? vertices / 3 : vertices;
  // Draw calls by kind: inside 2D mode or not, blended or not.
  const bool in2D = getMode2D() == 1;
  // The slots are 1 for 2D opaque, 2 for 2D blended, 3 for other opaque and 4 for other blended
  // draws.
  ++statistics.Counters[(in2D ? 1 : 3) + (getRenderState().BlendEnable ? 1 : 0)];
  countDraw(0);
}

}  // namespace orvane::video
