// The engine's rendering interface: transforms, materials, the render-target
// stack with deferred clears, frames and window surfaces. Everything that does
// not talk to the graphics API lives here; concrete drivers supply the rest.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "orvane/core/SColor.h"
#include "orvane/core/aabbox3d.h"
#include "orvane/core/dimension2d.h"
#include "orvane/core/matrix4.h"
#include "orvane/core/orvaneTypes.h"
#include "orvane/core/rect.h"
#include "orvane/io/IAttributeExchangingObject.h"
#include "orvane/video/CFPSCounter.h"
#include "orvane/video/CMaterialVertexAttributeMap.h"
#include "orvane/video/CPrimitiveStream.h"
#include "orvane/video/CVertexStreams.h"
#include "orvane/video/IBuffer.h"
#include "orvane/video/ICodeShaderManager.h"
#include "orvane/video/IRenderTarget.h"
#include "orvane/video/SLight.h"
#include "orvane/video/SRenderState.h"

namespace orvane {
class IDevice;
}

namespace orvane::video {

class CMaterial;
class CMaterialRendererManager;
class CTextureManager;
class CDriverRegistry;
class CGlobalMaterialParameterManager;
class IShader;

using CMaterialPtr = boost::intrusive_ptr<CMaterial>;

enum E_TRANSFORMATION_STATE : u32 {
  ETS_PROJECTION = 0,
  ETS_VIEW = 1,
  ETS_WORLD = 2,
  ETS_COUNT = 3,
};

// Options (getOption, setOption).
enum E_VIDEO_DRIVER_OPTION : u32 {
  EVDO_TEXTURE_MIPMAPS = 0x1,
  EVDO_BATCHING = 0x4,
  EVDO_BATCH_RESTORE_MATERIAL = 0x8,
  EVDO_FORCE_COMMIT_TEXTURE = 0x80,
  EVDO_FORCE_COMMIT_SHADER = 0x100,
  EVDO_ANALYZER_CAPTURE = 0x200,
  EVDO_VALIDATE_PRIMITIVES = 0x400,
};

// Feature bit numbers (queryFeature).
enum E_VIDEO_DRIVER_FEATURE : u32 {
  EVDF_TEXTURE_2D = 4,
  EVDF_FRAMEBUFFER_OBJECT = 16,
  EVDF_RENDER_TARGET_MULTISAMPLED_DEPTH_STENCIL = 18,
  EVDF_RENDER_TO_MIPMAP_LEVEL = 19,
  EVDF_RENDER_TARGET_MULTISAMPLING = 49,
  EVDF_DRAW_INSTANCED = 61,
  EVDF_DRAW_INSTANCED_ARRAYS = 62,
  EVDF_COUNT = 64,
};

// Driver state flags (getFlags).
enum E_DRIVER_FLAG : u32 {
  EDF_INITIALIZED = 0x1,
  EDF_IN_SCENE = 0x4,
  EDF_APPLY_TARGET = 0x8,
  EDF_BATCH_FORMAT_STALE = 0x10,
  EDF_OWNS_MATERIAL_RENDERER_MANAGER = 0x20,
  EDF_OWNS_TEXTURE_MANAGER = 0x40,
  EDF_OWNS_DRIVER_REGISTRY = 0x80,
  EDF_OWNS_GLOBAL_PARAMETER_MANAGER = 0x100,
  EDF_RESTORE_SHADOW_STATE = 0x200,
  EDF_MATERIAL_CHANGED = 0x400,
  EDF_BATCHING_SWITCHED_OFF = 0x800,
};

// Clear mask bits.
enum E_CLEAR_BUFFER : u32 {
  ECB_COLOR = 0x1,
  ECB_DEPTH = 0x2,
  ECB_STENCIL = 0x4,
};

// The frame-buffer state clears and colour writes use.
struct SFramebufferState {
  // Bits 0-7 stencil write mask, 8-15 clear stencil, 16-19 red, green, blue,
  // alpha write masks, bit 20 dither.
  u32 StencilAndColorMasks = 0x1F00FF;
  SColor ClearColor{0};
  f32 DepthRangeNear = 0.0f;
  f32 DepthRangeFar = 1.0f;
  f32 ClearDepth = 1.0f;

  u8 getClearStencil() const { return static_cast<u8>(StencilAndColorMasks >> 8); }
  // The four colour write masks, red in bit 0.
  u8 getColorMask() const { return static_cast<u8>((StencilAndColorMasks >> 16) & 0xF); }
  bool operator==(const SFramebufferState& o) const {
    return StencilAndColorMasks == o.StencilAndColorMasks && ClearColor == o.ClearColor &&
           DepthRangeNear == o.DepthRangeNear && DepthRangeFar == o.DepthRangeFar &&
           ClearDepth == o.ClearDepth;
  }
};

// The limits the concrete driver hands to initialize.
struct SDriverCaps {
  u16 maxLights = 1;
  u16 maxDynamicLights = 1;  // at most 8
  u8 stencilBits = 0;
  u8 maxColorAttachments = 1;
  u8 maxSamples = 0;
  u8 fboTextureUnits = 0;
  u32 maxTextureUnits = 32;
  core::dimension2d<u32> maxTextureSize{0, 0};
};

// What the concrete driver hands to the base. Missing managers are created by
// the driver and then owned by it.
struct SVideoDriverCreationParameters {
  IDevice* Device = nullptr;
  // Required.
  ICodeShaderManager* ShaderManager = nullptr;
  CMaterialRendererManager* MaterialRendererManager = nullptr;
  CTextureManager* TextureManager = nullptr;
  CDriverRegistry* DriverRegistry = nullptr;
  CGlobalMaterialParameterManager* GlobalParameterManager = nullptr;
  SLightPtr DefaultLight;
};

// A clear queued on a render-target stack entry, with the state it was
// queued with.
struct SClearRecord {
  u32 Mask = 0;
  SColor ClearColor{0};
  f32 ClearDepth = 1.0f;
  u8 ColorMask[4] = {1, 1, 1, 1};
  u8 ClearStencil = 0;
  u8 ScissorTest = 0;
  core::rect<s32> Scissor;
  s32 Next = -1;
};

class IVideoDriver : public io::IAttributeExchangingObject {
 public:
  static constexpr u32 RENDER_TARGET_STACK_SIZE = 8;
  static constexpr u32 WINDOW_COUNT = 2;
  static constexpr u32 DRAW_COUNTER_COUNT = 11;
  static constexpr u8 NO_TECHNIQUE = 255;

  explicit IVideoDriver(const SVideoDriverCreationParameters& parameters);
  IVideoDriver(const IVideoDriver&) = delete;
  IVideoDriver& operator=(const IVideoDriver&) = delete;

  // ---- frames ----
  // False, changing nothing, for a negative window and for window 1 before
  // its size is known (onResize).
  virtual bool beginScene(s32 window);
  virtual bool endScene();
  virtual void begin2D() = 0;
  virtual void end2D() = 0;
  s32 getMode2D() const { return mMode2D; }

  // ---- drawing ----
  void drawPrimitives(const CVertexStreams* vertexStreams, const CPrimitiveStream& primitiveStream,
                      u32 instanceCount = 1, const CMaterialVertexAttributeMap* attributeMap = nullptr) {
    drawPrimitivesImpl(vertexStreams, primitiveStream, instanceCount, attributeMap);
  }
  virtual void drawPrimitivesImpl(const CVertexStreams* vertexStreams,
                                  const CPrimitiveStream& primitiveStream, u32 instanceCount,
                                  const CMaterialVertexAttributeMap* attributeMap);

  // Fills a screen rectangle (pixels, top-left origin), its colour shaded
  // between the four corner colours, cut to the clip rectangle; drawn in the
  // driver's own 2D state, without a material.
  virtual void draw2DRectangle(const core::rect<s32>& position, const core::rect<s32>& clip, SColor leftUp,
                               SColor rightUp, SColor leftDown, SColor rightDown) = 0;

  // Bit 0 draws the pending batch, bit 1 flushes the API command stream.
  virtual u32 flush(u32 what) = 0;
  // Applies a viewport or the scissor settings of the current target to the API.
  virtual void setViewportImpl(const core::rect<s32>& area) = 0;
  virtual void setScissor(bool enable, const core::rect<s32>& area) = 0;

  // Driver-type bits: 0-2 fixed-function GL ES, 3-5 GL ES 2, 6-7 Cg, 9 HLSL.
  virtual u32 getDriverType() const = 0;
  // The pixel format of the window surface's colour buffer.
  virtual u8 getColorFormat() const = 0;
  virtual bool createBuffer(IBufferPtr& out, const SBufferDescription& description) = 0;
  // A texture whose video storage this driver makes; null when the driver
  // refuses the description.
  virtual ITexturePtr createTexture(const char* name, const STextureDesc& desc) = 0;
  virtual bool reinitializeTexture(ITexture* texture, const STextureDesc& desc) = 0;
  void setScreenSize(const core::dimension2d<s32>& size) { mScreenSize = size; }
  const core::dimension2d<s32>& getScreenSize() const { return mScreenSize; }

  // ---- render targets (stack, deferred clears, window surfaces) ----
  // The default target of a window; the base makes none.
  virtual bool createWindowRenderTarget(IRenderTargetPtr& out, void* windowHandle);
  void pushRenderTarget(const IRenderTargetPtr& target);
  IRenderTargetPtr popRenderTarget();
  // Binds the top target and runs its queued clears; only while
  // EDF_APPLY_TARGET is set.
  void applyRenderTarget();
  // Queues a clear of the top target (bit 0 colour, 1 depth, 2 stencil).
  void clearBuffers(u32 mask);
  // Presents the current window surface, then queues a clear of mask.
  virtual void present(u32 clearMask);
  // A window surface was resized: window -1 is the current window, whose
  // target is the bottom stack entry; window 1's size is what beginScene (1)
  // waits for.
  virtual void onResize(const core::dimension2d<s32>& size, s32 window = -1);
  const core::dimension2d<s32>& getWindowSize(u32 window) const {
    return mWindowSizes[window < WINDOW_COUNT ? window : 0];
  }
  // Null when the stack is empty.
  IRenderTarget* getCurrentRenderTarget() const;
  // The window surface's target: the bottom stack entry, or window 0's
  // target while the stack is empty.
  IRenderTarget* getWindowTarget() const;
  const IRenderTargetPtr& getBoundTarget() const { return mBoundTarget; }
  IRenderTarget* getWindowRenderTarget(u32 window) const {
    return window < WINDOW_COUNT ? mWindowTargets[window].get() : nullptr;
  }
  u32 getRenderTargetStackSize() const { return static_cast<u32>(mStackTop + 1); }
  void setViewPort(const core::rect<s32>& area);
  // The top target's viewport; empty without a target.
  core::rect<s32> getViewPort() const;
  // False (and nothing written) when the stack is empty.
  bool getCurrentScissor(core::rect<s32>& out) const;
  bool getCurrentScissorTest(bool& out) const;
  E_MULTISAMPLING_MODE validateMultisampling(E_MULTISAMPLING_MODE mode) const;
  bool createRenderTarget(IRenderTargetPtr& out, const core::dimension2d<s32>& size, u8 colorFormat,
                          E_MULTISAMPLING_MODE mode);
  bool createRenderTarget(IRenderTargetPtr& out, E_MULTISAMPLING_MODE mode);
  // ---- window surface orientation ----
  // A point of the caller's view on the window surface: the target's origin
  // is added, then the point is turned with the window target's
  // orientation. Nothing changes for an unturned target that fills its
  // window.
  void toSurface(s32& x, s32& y) const;
  // The inverse of toSurface.
  void fromSurface(s32& x, s32& y) const;
  // Swaps the x and y members of a rectangle when the window target is
  // turned a quarter (orientation 1 or 3).
  void swapForOrientation(core::rect<s32>& area) const;
  // Before pixels are read back: the pending target and clears are applied
  // (unless apply is false, or a draw is applying them already), then the
  // area is clamped to the window target's viewport.
  void prepareReadBack(core::rect<s32>& area, bool apply = true);
  // Sets the window target's orientation for a read-back and puts the old
  // one back when it ends.
  class SOrientationScope {
   public:
    SOrientationScope(IVideoDriver& driver, u8 orientation);
    ~SOrientationScope();
    SOrientationScope(const SOrientationScope&) = delete;
    SOrientationScope& operator=(const SOrientationScope&) = delete;

   private:
    IRenderTarget* mTarget;
    u8 mPrevious;
  };

  // ---- GPU analyzer hooks ----
  // Asks for the next frames to be captured; beginScene takes the request.
  void requestFrameCapture(u32 frames) {
    mCaptureRequested = 1;
    mCaptureFrames = frames;
  }
  bool isFrameCaptureRequested() const { return mCaptureRequested != 0; }
  // No GPU analyzer is attached in this build: never capturing, never active.
  bool isGPUAnalyzerCapturing() const { return false; }
  bool isGPUAnalyzerActive() const { return false; }

  // The concrete driver's limits for frame-buffer targets.
  u8 getMaxColorAttachmentCount() const { return mMaxColorAttachments; }
  u32 getMaxSampleCount() const { return mMaxSamples; }

  // ---- frame-buffer state ----
  const SFramebufferState* getFramebufferState() const { return &mFramebufferState; }
  void setClearColor(SColor color) { mFramebufferState.ClearColor = color; }
  void setClearDepth(f32 depth) { mFramebufferState.ClearDepth = depth; }
  void setClearStencil(u8 stencil);
  // Red, green, blue, alpha in bits 0 to 3.
  void setColorMask(u8 mask);

  // ---- transforms ----
  void setTransform(u32 state, const core::matrix4& matrix, u32 flags = 0);
  void setTransformWithBox(u32 state, const core::matrix4& matrix, const core::aabbox3df& box, u32 flags = 0);
  const core::matrix4& getTransform(u32 state) const;

  // ---- options, features, flags ----
  bool getOption(u32 options) const { return (mOptions & options) != 0; }
  virtual void setOption(u32 options, bool on);
  u32 getSupportedOptions() const { return mSupportedOptions; }
  bool queryFeature(u32 feature) const { return feature < EVDF_COUNT && ((mFeatures >> feature) & 1u) != 0; }
  // The features the driver found when it started, whatever is switched off since.
  bool queryDetectedFeature(u32 feature) const {
    return feature < EVDF_COUNT && ((mConcreteFeatures >> feature) & 1u) != 0;
  }
  bool getFlags(u32 flags) const { return (mFlags & flags) != 0; }

  // ---- materials ----
  void setMaterial(const CMaterialPtr& material,
                   const CMaterialVertexAttributeMapPtr& attributeMap = nullptr);
  void setMaterialInternal(const CMaterialPtr& material, u8 technique,
                           const CMaterialVertexAttributeMapPtr& attributeMap);
  void setCurrentMaterial(const CMaterialPtr& material, u8 technique,
                          const CMaterialVertexAttributeMapPtr& attributeMap);
  void setCurrentAttributeMap(const CMaterialVertexAttributeMapPtr& attributeMap);
  const CMaterialPtr& getCurrentMaterial() const { return mCurrentMaterial; }
  u8 getCurrentTechnique() const { return mCurrentTechnique; }
  const CMaterialPtr& getLastMaterial() const { return mLastMaterial; }
  u8 getLastTechnique() const { return mLastTechnique; }
  const CMaterialVertexAttributeMapPtr& getCurrentAttributeMap() const { return mCurrentAttributeMap; }
  const SRenderState& getRenderState() const { return mRenderState; }
  bool isRenderStateDirty() const { return mRenderStateDirty != 0; }
  void setForceFullCommit(bool force) { mForceFullCommit = force ? 1 : 0; }
  void setPassStateDirty() { mPassStateDirty = 1; }
  // Index into the renderer manager's technique modifiers; -1 for none.
  s32 getCurrentTechniqueMap() const { return mCurrentTechniqueMap; }
  void setCurrentTechniqueMap(s32 map) { mCurrentTechniqueMap = map; }

  // ---- global parameters ----
  // The global parameter that feeds parameter `index` of the shader's stage
  // (normal set), or 0xFFFF: the driver's dynamic light of the parameter's
  // light number (less the shader's lowest and lightBase), its fog, ambient
  // light, colour matrix and frame-buffer parameters, or for a name
  // "global_x" the global parameter x, registered on first use.
  u16 getGlobalParameterID(const IShader* shader, u16 index, u8 stage, u8 lightBase);

  // ---- collaborators ----
  IDevice* getDevice() const { return mDevice; }
  ICodeShaderManager* getShaderManager() const { return mShaderManager.get(); }
  CMaterialRendererManager* getMaterialRendererManager() const { return mMaterialRendererManager; }
  CTextureManager* getTextureManager() const { return mTextureManager; }
  CDriverRegistry* getDriverRegistry() const { return mDriverRegistry; }
  CGlobalMaterialParameterManager* getGlobalMaterialParameterManager() const {
    return mGlobalParameterManager;
  }
  const SLightPtr& getDefaultLight() const { return mDefaultLight; }
  const SDriverCaps& getDriverCaps() const { return mDriverCaps; }
  // The third driver string.
  const char* getName() const { return mDriverStrings[2].c_str(); }

  // ---- frame counters (window 0 or 1) ----
  u32 getFPS(s32 window = 0) const;
  // kind 0 the last frame's primitives, 1 per second, 2 since start.
  u32 getPrimitiveCountDrawn(u32 kind = 0, s32 window = 0) const;
  u32 getLastFrameCounter(s32 window = 0) const;
  u32 getDrawCallCount(u32 mask, s32 window = 0) const;
  u32 getTotalDrawCallCount(s32 window = 0) const;
  // Sum of the draw counters selected by the low 11 bits of mask.
  u32 getDrawCount(u32 mask) const;

 protected:
  ~IVideoDriver() override;

  // Stores the configuration, pushes the window target and keeps it as window
  // 0's target; runs once.
  void initialize(const IRenderTargetPtr& windowTarget, const SDriverCaps& caps);
  void setDriverStrings(const char* vendor, const char* renderer, const char* name);
  void setFeature(u32 feature, bool on);
  // Keeps the current features as the detected ones.
  void storeDetectedFeatures() { mConcreteFeatures = mFeatures; }
  void setFlags(u32 flags, bool on);
  void setSupportedOptions(u32 options) { mSupportedOptions = options; }
  void setRenderTargetLimits(u8 maxColorAttachments, u32 maxSamples) {
    mMaxColorAttachments = maxColorAttachments;
    mMaxSamples = maxSamples;
  }
  SFrameStatistics& getFrameStatistics() { return mFrameStatistics; }
  void countDraw(u32 kind);
  void setMode2D(s32 mode) { mMode2D = mode; }
  // Set by the concrete driver once it applied renderState.
  void clearRenderStateDirty() { mRenderStateDirty = 0; }
  bool isFramebufferStateDirty() const { return mFramebufferStateDirty != 0; }
  void clearFramebufferStateDirty() { mFramebufferStateDirty = 0; }

  // ---- concrete operations ----
  virtual void setTransformImpl(u32 state, const core::matrix4& matrix, const core::aabbox3df& translationBox,
                                u32 flags) = 0;
  virtual void restoreShadowState() = 0;
  virtual bool createRenderTargetImpl(IRenderTargetPtr& out, const core::dimension2d<s32>& size,
                                      u8 colorFormat, E_MULTISAMPLING_MODE mode) = 0;
  virtual bool createEmptyRenderTargetImpl(IRenderTargetPtr& out, E_MULTISAMPLING_MODE mode) = 0;
  // Performs a clear of the bound target now.
  virtual void clearBuffersImpl(u32 mask) = 0;
  virtual void drawImpl(const CVertexStreams* vertexStreams, const CPrimitiveStream& primitiveStream,
                        u32 instanceCount, const CMaterialVertexAttributeMap* attributeMap) = 0;
  virtual void onMaterialUnset() = 0;
  virtual void onMaterialChanged() = 0;

 private:
  struct SRenderTargetEntry {
    IRenderTargetPtr Target;
    s32 FirstClear = -1;
    s32 LastClear = -1;
  };

  // Puts a clear record's state into the driver and the top target.
  void applyClearRecord(const SClearRecord& record);
  // The clear record of the current frame-buffer state and top target.
  SClearRecord captureClearRecord(u32 mask) const;
  void makeWindowSurfaceCurrent(s32 window) const;

  SRenderState mRenderState;
  SFramebufferState mFramebufferState;
  std::string mDriverStrings[3];
  SDriverCaps mDriverCaps;
  core::dimension2d<s32> mScreenSize{0, 0};
  u16 mFirstDynamicLightId = 0xFFFF;
  u16 mBoundDynamicLightCount = 0;
  SLightPtr mDefaultLight;
  CFPSCounter mFrameCounters[WINDOW_COUNT];
  SFrameStatistics mFrameStatistics;
  // Written on the render thread, read from anywhere.
  std::atomic<u32> mDrawCounters[DRAW_COUNTER_COUNT] = {};
  u32 mOptions = EVDO_TEXTURE_MIPMAPS;
  u32 mSupportedOptions = 0xFFFFFFFFu;
  u64 mFeatures = 0;
  u64 mConcreteFeatures = 0;
  s32 mMode2D = 0;

  s32 mStackTop = -1;  // index of the top entry, -1 when empty
  SRenderTargetEntry mStack[RENDER_TARGET_STACK_SIZE];
  IRenderTargetPtr mBoundTarget;
  std::vector<SClearRecord> mClearRecords;
  s32 mFreeClear = -1;
  IRenderTargetPtr mWindowTargets[WINDOW_COUNT];
  // Index 1 is the size beginScene (1) requires; index 0 is kept for symmetry.
  core::dimension2d<s32> mWindowSizes[WINDOW_COUNT];
  s32 mCurrentWindow = 0;
  s32 mExtraWindowCount = 0;
  u8 mMaxColorAttachments = 1;
  u32 mMaxSamples = 0;

  IDevice* mDevice;
  ICodeShaderManagerPtr mShaderManager;
  CMaterialRendererManager* mMaterialRendererManager;
  CTextureManager* mTextureManager;
  CDriverRegistry* mDriverRegistry;
  CGlobalMaterialParameterManager* mGlobalParameterManager;
  s32 mCurrentTechniqueMap = -1;

  CMaterialPtr mLastMaterial;
  boost::intrusive_ptr<IReferenceCounted> mLastPassObject;
  u8 mLastTechnique = NO_TECHNIQUE;
  u8 mCurrentTechnique = NO_TECHNIQUE;
  CMaterialVertexAttributeMapPtr mCurrentAttributeMap;
  CMaterialPtr mCurrentMaterial;

  core::matrix4 mTransforms[ETS_COUNT];

  SFramebufferState mCommittedFramebufferState;
  SRenderState mCommittedRenderState;
  u8 mForceFullCommit = 0;
  u8 mRenderStateDirty = 0;
  u8 mPassStateDirty = 0;
  u8 mFramebufferStateDirty = 0;
  u8 mPoppedWindowTarget = 0;
  u8 mCaptureRequested = 0;
  u32 mCaptureFrames = 0;
  u32 mFlags = 0;
};

using IVideoDriverPtr = boost::intrusive_ptr<IVideoDriver>;

}  // namespace orvane::video
