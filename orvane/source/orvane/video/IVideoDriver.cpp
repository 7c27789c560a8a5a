// The video driver's base: construction with its collaborators, transforms,
// options, frames and the frame counters.
#include "orvane/video/IVideoDriver.h"

#include "orvane/debugger/CDebugger.h"
#include "orvane/debugger/CGPUAnalyzer.h"

#include "orvane/os.h"
#include "orvane/scene/CIrradianceProvider.h"
#include "orvane/video/CClientDataDrawer.h"
#include "orvane/video/CDriverRegistry.h"
#include "orvane/video/CGlobalMaterialParameterManager.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CMaterialRendererManager.h"
#include "orvane/video/CTextureManager.h"
#include "tbx/app/app.h"
#include "tbx/core/assert.h"

namespace orvane::video {

namespace {
// Feature bits every driver has; the concrete driver sets the rest.
constexpr u32 BASE_FEATURES[] = {EVDF_TEXTURE_2D, 30, 32};
// Initial capacity of the defaulted registries.
constexpr u32 DEFAULT_REGISTRY_CAPACITY = 32;
}  // namespace

// Each of the last four managers may be null on entry. A missing one is created here and its
// EDF_OWNS_ bit set in mFlags, and the destructor later releases exactly the managers whose bit is
// set. A manager passed in gets no bit, so it stays with the caller.
IVideoDriver::IVideoDriver(const SVideoDriverCreationParameters& parameters)
    : mDefaultLight(parameters.DefaultLight),
      mDevice(parameters.Device),
      mShaderManager(parameters.ShaderManager),
      mMaterialRendererManager(parameters.MaterialRendererManager),
      mTextureManager(parameters.TextureManager),
      mDriverRegistry(parameters.DriverRegistry),
      mGlobalParameterManager(parameters.GlobalParameterManager) {
  for (core::matrix4& transform : mTransforms) transform.makeIdentity();
  // The entries are bit positions, not masks: 30 turns on bit 30 of mFeatures.
  for (u32 feature : BASE_FEATURES) setFeature(feature, true);

  TBX_ASSERT_MSG(mShaderManager, "a video driver needs a shader manager");
  // The shader manager has no default. Without one, construction goes on past the assertion and
  // the pointer stays null, which is why the destructor tests it again.
  if (mShaderManager) mShaderManager->registerDriver(this, true);

  if (!mDefaultLight) mDefaultLight = new SLight();

  if (!mMaterialRendererManager) {
    // The renderer and texture managers are reference-counted and given up with drop(), while the
    // registry and the parameter manager further down are plainly deleted.
    mMaterialRendererManager = new CMaterialRendererManager(DEFAULT_REGISTRY_CAPACITY);
    mMaterialRendererManager->grab();
    mFlags |= EDF_OWNS_MATERIAL_RENDERER_MANAGER;
  }
  if (!mTextureManager) {
    // The manager receives this driver while it is still under construction. The derived part does
    // not exist yet, so the manager's constructor must not rely on anything a concrete driver
    // overrides.
    mTextureManager = new CTextureManager(this);
    mTextureManager->grab();
    mFlags |= EDF_OWNS_TEXTURE_MANAGER;
  }
  if (!mDriverRegistry) {
    mDriverRegistry = new CDriverRegistry(this, DEFAULT_REGISTRY_CAPACITY);
    mFlags |= EDF_OWNS_DRIVER_REGISTRY;
  }
  if (!mGlobalParameterManager) {
    mGlobalParameterManager = new CGlobalMaterialParameterManager(this, DEFAULT_REGISTRY_CAPACITY);
    mFlags |= EDF_OWNS_GLOBAL_PARAMETER_MANAGER;
  }
}

// Builds a driver in front of an existing one by taking over its capabilities, ids and manager
// pointers. EDF_SHARED_MANAGERS is set and no EDF_OWNS_ bit is, so this driver releases none of
// the managers. A source driver that owns them destroys them in its own destructor, and they must
// not be used through this one after that.
IVideoDriver::IVideoDriver(IVideoDriver* driver)
    : mDriverCaps(driver->mDriverCaps),
      mScreenSize(driver->mScreenSize),
      mFirstDynamicLightId(driver->mFirstDynamicLightId),
      mBoundDynamicLightCount(driver->mBoundDynamicLightCount),
      mDefaultLight(driver->mDefaultLight),
      mFirstFogId(driver->mFirstFogId),
      mFirstFramebufferId(driver->mFirstFramebufferId),
      mSceneAmbientLightId(driver->mSceneAmbientLightId),
      mColorMatrixId(driver->mColorMatrixId),
      mSupportedOptions(driver->mSupportedOptions),
      mFeatures(driver->mFeatures),
      mConcreteFeatures(driver->mConcreteFeatures),
      mMaxColorAttachments(driver->mMaxColorAttachments),
      mMaxSamples(driver->mMaxSamples),
      mDevice(driver->mDevice),
      mShaderManager(driver->mShaderManager),
      mMaterialRendererManager(driver->mMaterialRendererManager),
      mTextureManager(driver->mTextureManager),
      mDriverRegistry(driver->mDriverRegistry),
      mGlobalParameterManager(driver->mGlobalParameterManager),
      mFlags(EDF_INITIALIZED | EDF_SHARED_MANAGERS) {
  // Transforms are not taken from the source driver; they start as identity here too.
  for (core::matrix4& transform : mTransforms) transform.makeIdentity();
  for (u32 i = 0; i < 3; ++i) mDriverStrings[i] = driver->mDriverStrings[i];
}

IVideoDriver::~IVideoDriver() {
  // What the debugger made on this driver goes before the managers it was
  // made by.
  if (debugger::CDebugger* debugger = debugger::CDebugger::getInstance()) debugger->releaseDriverObjects(this);
  // The analyzer's draw calls hold queries and buffers of this driver.
  mGPUAnalyzer.reset();
  // Materials and targets go first: they may refer to renderers and textures
  // of the managers deleted below.
  mDrawer = nullptr;
  mBatchKey = nullptr;
  mBatchMaterial = nullptr;
  mBatchSnapshotMaterial = nullptr;
  mBatchSourceMaterial = nullptr;
  mBatchUserAttributeMap = nullptr;
  mCurrentBatch = nullptr;
  mBatchRing.clear();
  mClientDataDrawer.reset();
  mCurrentMaterial = nullptr;
  mLastMaterial = nullptr;
  mLastPassObject = nullptr;
  mCurrentAttributeMap = nullptr;
  // beginScene puts a window's target in the bottom stack entry as well, so the stack, the bound
  // target and the window targets must all let go before the managers are released.
  for (SRenderTargetEntry& entry : mStack) entry.Target = nullptr;
  mBoundTarget = nullptr;
  for (IRenderTargetPtr& target : mWindowTargets) target = nullptr;

  // The driver in front of another leaves the shared managers to their owner.
  if (mShaderManager && !(mFlags & EDF_SHARED_MANAGERS)) {
    // The driver stays registered while its shaders are released and unregisters last. The shader
    // manager itself is not destroyed here, as it always comes from outside.
    mShaderManager->releaseAll();
    mShaderManager->removeUnusedShaders();
    mShaderManager->registerDriver(this, false);
  }
  if (mFlags & EDF_OWNS_MATERIAL_RENDERER_MANAGER) mMaterialRendererManager->drop();
  if (mFlags & EDF_OWNS_TEXTURE_MANAGER) mTextureManager->drop();
  if (mFlags & EDF_OWNS_DRIVER_REGISTRY) delete mDriverRegistry;
  if (mFlags & EDF_OWNS_GLOBAL_PARAMETER_MANAGER) delete mGlobalParameterManager;
}

bool IVideoDriver::hasGraphicsContext() const {
  const tbx::App* app = tbx::GetApp();
  return app && app->HasContext();
}

// A null argument is stored as an empty string.
void IVideoDriver::setDriverStrings(const char* vendor, const char* renderer, const char* name) {
  mDriverStrings[0] = vendor ? vendor : "";
  mDriverStrings[1] = renderer ? renderer : "";
  mDriverStrings[2] = name ? name : "";
}

void IVideoDriver::setFeature(u32 feature, bool on) {
  if (feature >= EVDF_COUNT) return;
  // The shift has to be done in 64 bits: feature 32, one of the base features, gives 0x100000000,
  // which a 32-bit shift could not produce.
  const u64 bit = u64(1) << feature;
  mFeatures = on ? (mFeatures | bit) : (mFeatures & ~bit);
}

// The same word holds the ownership bits and EDF_IN_SCENE. Changing an EDF_OWNS_ bit through here
// changes what the destructor releases.
void IVideoDriver::setFlags(u32 flags, bool on) { mFlags = on ? (mFlags | flags) : (mFlags & ~flags); }

void IVideoDriver::countDraw(u32 kind) {
  // Relaxed order is enough because only the total matters and no other data is published through
  // the counter. An unknown kind is ignored.
  if (kind < DRAW_COUNTER_COUNT) mDrawCounters[kind].fetch_add(1, std::memory_order_relaxed);
}

// Bit i of the mask selects counter i, so 0x5 adds counters 0 and 2. Each counter is loaded
// separately, so draws counted meanwhile on another thread may be only partly included.
u32 IVideoDriver::getDrawCount(u32 mask) const {
  u32 sum = 0;
  for (u32 i = 0; i < DRAW_COUNTER_COUNT; ++i)
    if (mask & (1u << i)) sum += mDrawCounters[i].load(std::memory_order_relaxed);
  return sum;
}

// ---- frames ----

void IVideoDriver::makeWindowSurfaceCurrent(s32 window) const {
  if (tbx::App* app = tbx::GetApp()) app->MakeCurrent(window);
}

bool IVideoDriver::beginScene(s32 window) {
  // Both refusals come before any state changes, so a scene refused with false must not be closed
  // with endScene.
  if (window < 0 || window >= static_cast<s32>(WINDOW_COUNT)) return false;
  // Only a size of 0 by 0 is refused; a window with just one zero side goes on.
  if (window == 1 && mWindowSizes[1].Width == 0 && mWindowSizes[1].Height == 0) return false;

  TBX_ASSERT_MSG(!(mFlags & EDF_IN_SCENE), "beginScene called inside a scene");
  mFlags |= EDF_IN_SCENE;
  mFrameStatistics.reset();

  if (window == 1) {
    // The target is made at the first scene of window 1. If that fails the pointer stays null and
    // the next such scene tries again.
    if (!mWindowTargets[1]) {
      tbx::App* app = tbx::GetApp();
      createWindowRenderTarget(mWindowTargets[1], app ? app->GetNativeWindow().deviceContext1 : nullptr);
      if (mWindowTargets[1]) {
        // Once this is above zero, scenes of window 0 also restore their target and make their
        // surface current. With a single window both steps are skipped.
        ++mExtraWindowCount;
        // The surface was sized before its target existed.
        onResize(mWindowSizes[1], 1);
      }
    }
    if (mWindowTargets[1]) {
      // A negative top means an empty stack; entry 0 must count as the top before it is filled.
      if (mStackTop < 0) mStackTop = 0;
      mStack[0].Target = mWindowTargets[1];
    }
  } else if (mExtraWindowCount > 0 && mWindowTargets[0]) {
    // Window 1 took the bottom entry last time; give it back to window 0.
    if (mStackTop < 0) mStackTop = 0;
    mStack[0].Target = mWindowTargets[0];
  }
  if (window == 1 || mExtraWindowCount > 0) makeWindowSurfaceCurrent(window);
  // endScene uses this to choose the frame counter that receives the statistics.
  mCurrentWindow = window;
  if (mGPUAnalyzer) mGPUAnalyzer->clearPassDescriptionQueue();
  // One request analyses one frame.
  if (mCaptureRequested) {
    mCaptureRequested = 0;
    debugger::CGPUAnalyzer::SFrameDesc desc;
    desc.Name = "FB";
    const IRenderTarget* target = getCurrentRenderTarget();
    if (target) desc.Size = target->getSize();
    desc.SubId = window;
    // Only the window's own target passes on its orientation; any other target is captured with 0.
    desc.Orientation = target && target == getWindowTarget() ? target->getOrientation() : 0;
    // The second argument depends on the stencil depth: 8 bits give 3, while 2 bits or fewer give
    // 2.
    getGPUAnalyzer()->beginCapture(desc, mDriverCaps.stencilBits > 2 ? 3 : 2, mCaptureFlags);
  }
  return true;
}

bool IVideoDriver::endScene() {
  // The statistics gathered since beginScene become the last frame of the current window, which is
  // what the counter getters below read. A scene still in progress is therefore not in their
  // results.
  mFrameCounters[mCurrentWindow].registerFrame(static_cast<u32>(os::getRealTime()), mFrameStatistics);
  TBX_ASSERT_MSG(mFlags & EDF_IN_SCENE, "endScene called outside a scene");
  mFlags &= ~EDF_IN_SCENE;
  if (mGPUAnalyzer) {
    // State 1 is a running capture. It is ended before the queued pass descriptions are flushed,
    // and the flush happens whether or not a capture ran.
    if (mGPUAnalyzer->getState() == 1) mGPUAnalyzer->endCapture();
    mGPUAnalyzer->flushPassDescriptionQueue();
  }
  return true;
}

// ---- GPU analyzer ----

debugger::CGPUAnalyzer* IVideoDriver::getGPUAnalyzer() {
  // Created on first request. Code that merely asks about the analyzer tests the pointer instead,
  // so that a query does not create one.
  if (!mGPUAnalyzer) mGPUAnalyzer = std::make_unique<debugger::CGPUAnalyzer>(this);
  return mGPUAnalyzer.get();
}

bool IVideoDriver::isGPUAnalyzerCapturing() const { return mGPUAnalyzer && mGPUAnalyzer->getState() == 1; }

bool IVideoDriver::hasGPUAnalyzerSkipLists() const { return mGPUAnalyzer && mGPUAnalyzer->hasSkipLists(); }

void IVideoDriver::setSkippedDrawUids(const u32* first, const u32* last) {
  // Setting a skip list creates the analyzer if there is none yet.
  getGPUAnalyzer()->setSkippedUids(first, last);
}

void IVideoDriver::setSkippedMaterialKeys(const u32* first, const u32* last) {
  getGPUAnalyzer()->setSkippedMaterialKeys(first, last);
}

u32 IVideoDriver::getFPS(s32 window) const {
  TBX_ASSERT(window == 0 || window == 1);
  return window == 0 || window == 1 ? mFrameCounters[window].getFPS() : 0;
}

u32 IVideoDriver::getPrimitiveCountDrawn(u32 kind, s32 window) const {
  TBX_ASSERT(window == 0 || window == 1);
  if (window != 0 && window != 1) return 0;
  const CFPSCounter& counter = mFrameCounters[window];
  switch (kind) {
    case 0:
      return counter.getPrimitivesDrawnLastFrame();
    case 1:
      return counter.getPrimitivesPerSecond();
    case 2:
      return counter.getPrimitivesSinceStart();
    default:
      return 0;
  }
}

u32 IVideoDriver::getLastFrameCounter(s32 window) const {
  TBX_ASSERT(window == 0 || window == 1);
  return window == 0 || window == 1 ? mFrameCounters[window].getLastFrame().Counters[5] : 0;
}

u32 IVideoDriver::getDrawCallCount(u32 mask, s32 window) const {
  TBX_ASSERT(window == 0 || window == 1);
  if (window != 0 && window != 1) return 0;
  const SFrameStatistics& last = mFrameCounters[window].getLastFrame();
  u32 sum = 0;
  // Mask bit i stands for Counters[1 + i], so 0x5 adds Counters[1] and Counters[3]. Bits above the
  // fourth have no effect.
  for (u32 i = 0; i < 4; ++i)
    if (mask & (1u << i)) sum += last.Counters[1 + i];
  return sum;
}

// The mask 0x3 covers Counters[1] and Counters[2] only.
u32 IVideoDriver::getTotalDrawCallCount(s32 window) const { return getDrawCallCount(0x3, window); }

// ---- transforms ----

void IVideoDriver::setTransform(u32 state, const core::matrix4& matrix, u32 flags) {
  TBX_ASSERT_MSG(state < ETS_COUNT, "transformation state %u out of range", state);
  if (state >= ETS_COUNT) return;
  // Batched vertices are put in world space by the batcher, so only a new
  // projection or view ends the pending batch.
  if (state != ETS_WORLD && (mFlags & EDF_IN_SCENE)) flush(1);
  // Without bounds from the caller, the box is the single point given by the matrix's translation,
  // elements 12 to 14.
  core::aabbox3df box;
  box.reset(matrix[12], matrix[13], matrix[14]);
  // The stored matrix is replaced only afterwards, so during this call mTransforms still holds the
  // previous one.
  setTransformImpl(state, matrix, box, flags);
  mTransforms[state] = matrix;
}

void IVideoDriver::setTransformWithBox(u32 state, const core::matrix4& matrix, const core::aabbox3df& box,
                                       u32 flags) {
  if (state >= ETS_COUNT) return;
  setTransformImpl(state, matrix, box, flags);
  mTransforms[state] = matrix;
}

const core::matrix4& IVideoDriver::transformOutOfRange(u32 state) const {
  TBX_ASSERT_MSG(state < ETS_COUNT, "transformation state %u out of range", state);
  // A reference has to refer to something that exists, so a bad state falls back to the world
  // transform.
  return mTransforms[ETS_WORLD];
}

// ---- options ----

void IVideoDriver::setOption(u32 options, bool on) {
  if (on) {
    // Unsupported bits are dropped silently: asking for 0x6 when only 0x2 is supported turns on
    // 0x2.
    mOptions |= options & mSupportedOptions;
    return;
  }
  if ((options & EVDO_BATCHING) && (mOptions & EVDO_BATCHING)) {
    // The pending batch is flushed while the batching option is still set; the bit is cleared only
    // below.
    if (mFlags & EDF_IN_SCENE) flush(1);
    mFlags |= EDF_BATCHING_SWITCHED_OFF;
  }
  mOptions &= ~options;
}

// ---- frame-buffer state ----

// Like the other frame-buffer state setters, a change marks the state for
// re-sending.
void IVideoDriver::setClearStencil(u8 stencil) {
  // The packed word holds the stencil write mask in bits 0 to 7, the clear value in bits 8 to 15
  // and the colour mask in bits 16 to 19. Each setter replaces its own field: a clear value of
  // 0x12 turns 0xF00FF into 0xF12FF.
  setStencilAndColorMasks((mFramebufferState.StencilAndColorMasks & ~0xFF00u) | (u32(stencil) << 8));
}

void IVideoDriver::setStencilWriteMask(u8 mask) {
  setStencilAndColorMasks((mFramebufferState.StencilAndColorMasks & ~0xFFu) | mask);
}

void IVideoDriver::setColorMask(u8 mask) {
  // The mask is cut to four bits so that it cannot spill past bit 19; 0x1F is stored as 0xF0000.
  setStencilAndColorMasks((mFramebufferState.StencilAndColorMasks & ~0xF0000u) | (u32(mask & 0xF) << 16));
}

void IVideoDriver::setStencilAndColorMasks(u32 masks) {
  // The comparison must come before the store. Setting an equal value leaves the dirty mark as it
  // was, so an earlier change still waiting to be sent is not lost.
  if (mFramebufferState.StencilAndColorMasks != masks) mFramebufferStateDirty = 1;
  mFramebufferState.StencilAndColorMasks = masks;
}

// Returns null whatever the arguments, so callers have to check the result.
CMaterialPtr IVideoDriver::get2DMaterial(ITexture* texture, bool opaque) {
  (void)texture, (void)opaque;
  return nullptr;
}

C2DDrawer* IVideoDriver::get2DDrawer() {
  // Made on first use and kept until the destructor lets go of it, ahead of the managers.
  if (!mDrawer) mDrawer = new C2DDrawer(this);
  return mDrawer.get();
}

}  // namespace orvane::video
