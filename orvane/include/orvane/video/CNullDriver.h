// The driver that draws nothing: every API operation is accepted and does no
// work, so that the engine runs headless (tests, batch tools).
#pragma once

#include "orvane/video/IBuffer.h"
#include "orvane/video/ICodeShaderManager.h"
#include "orvane/video/IRenderTarget.h"
#include "orvane/video/IVideoDriver.h"

namespace orvane::video {

// A render target with no API object behind it.
class CNullRenderTarget : public IFramebufferRenderTarget {
 public:
  // A target of a fixed size (window surfaces, targets with a colour texture).
  CNullRenderTarget(IVideoDriver* driver, const core::dimension2d<s32>& size, E_MULTISAMPLING_MODE mode);
  // A target without attachments; its first attachment gives its size.
  CNullRenderTarget(IVideoDriver* driver, E_MULTISAMPLING_MODE mode);

  void bind() override { mRebind = false; }
  void unbind(bool, IRenderTarget*, u32) override {}
};

// A buffer without a driver copy: binding does nothing, so its only bytes
// are its client data.
class CNullBuffer : public IBuffer {
 public:
  CNullBuffer(IVideoDriver* driver, const SBufferDescription& description) : IBuffer(driver, description) {}

 protected:
  void bindImpl(u32, u32) override {}
  void unbindImpl(u32, u32) override {}
  void* mapImpl(E_BUFFER_ACCESS, u32, u32, u32) override { return nullptr; }
  void unmapImpl() override {}
  bool transferImpl(u32, u32) override { return false; }
  bool createBufferImpl(IBufferPtr& out, const SBufferDescription& description) const override {
    out = new CNullBuffer(getDriver(), description);
    return true;
  }
  void uploadRangeImpl(u32, u32, const void*, u32, u32) override {}
  void updateImpl(CDirtyRangeSet& ranges, u32, u32) override { ranges.clear(); }
};

class CNullRenderBuffer : public IRenderBuffer {
 public:
  using IRenderBuffer::IRenderBuffer;
};

// The null driver's shader manager: it compiles nothing, so it has nothing
// to move to the main thread either.
class CNullShaderManager : public ICodeShaderManager {
 public:
  explicit CNullShaderManager(IVideoDriver* driver) : ICodeShaderManager(driver, false) {}
};

// Creation parameters of a driver with the given shader manager, or with one
// that compiles nothing when none is given; the other managers are made by
// the driver base.
SVideoDriverCreationParameters makeNullShaderDriverParameters(IDevice* device, IVideoDriver* driver,
                                                             ICodeShaderManager* shaderManager = nullptr);

class CNullDriver : public IVideoDriver {
 public:
  // device may be null (tests). With initializeNow the driver is ready at
  // once (init); otherwise init must run before the first scene. Without a
  // shader manager the driver makes a CNullShaderManager of its own.
  explicit CNullDriver(IDevice* device, bool initializeNow = true, ICodeShaderManager* shaderManager = nullptr);

  // Makes the debug-drawing resources and the window target (0 x 0 until
  // onResize), registers the global parameters and puts the target at the
  // bottom of the render-target stack; runs once. False when a registration
  // failed.
  bool init(const SDriverCaps& caps = SDriverCaps());

  void begin2D() override;
  void end2D() override;
  u32 getDriverType() const override { return 0; }
  // Nothing to wait for: the null driver keeps no API context.
  bool hasGraphicsContext() const override { return true; }
  // There is no surface; R5G6B5 is what it answers.
  u8 getColorFormat() const override { return 4; }
  bool createBuffer(IBufferPtr& out, const SBufferDescription& description) override;
  bool createWindowRenderTarget(IRenderTargetPtr& out, void* windowHandle) override;
  // A render buffer of the format and size; never refused.
  bool createRenderBuffer(IRenderBufferPtr& out, u8 pixelFormat, const core::dimension2d<s32>& size,
                          u32 samples = 0) override;
  // A CNullTexture of the description.
  ITexturePtr createTexture(const char* name, const STextureDesc& desc) override;
  // A target of the texture level's size.
  bool createRenderTargetFromTexture(IRenderTargetPtr& out, const ITexturePtr& texture, u8 level = 0) override;
  bool reinitializeTexture(ITexture* texture, const STextureDesc& desc) override;
  void draw2DRectangle(const core::rect<s32>&, const core::rect<s32>&, SColor, SColor, SColor,
                       SColor) override {}
  // Bit 0 draws the pending batch; there is no API stream to flush.
  u32 flush(u32 what) override;
  void setViewportImpl(const core::rect<s32>&) override {}
  void setScissor(bool, const core::rect<s32>&) override {}

 protected:
  void setTransformImpl(u32, const core::matrix4&, const core::aabbox3df&, u32) override {}
  void restoreShadowState() override {}
  bool createRenderTargetImpl(IRenderTargetPtr& out, const core::dimension2d<s32>& size, u8 colorFormat,
                              E_MULTISAMPLING_MODE mode) override;
  bool createEmptyRenderTargetImpl(IRenderTargetPtr& out, E_MULTISAMPLING_MODE mode) override;
  void clearBuffersImpl(u32) override {}
  // Applies the pending target and clears, as a real draw would, and counts it.
  void drawImpl(const CVertexStreams* vertexStreams, const CPrimitiveStream& primitiveStream,
                u32 instanceCount, const CMaterialVertexAttributeMap* attributeMap) override;
  void onMaterialUnset() override {}
  void onMaterialChanged() override { clearRenderStateDirty(); }
  // Nothing can measure anything here: asking is a programming error
  // (reported), and the answer is null.
  bool createQueryImpl(IQueryPtr& out, u8 type) override;

 private:
  // The three matrices and the batching option saved by begin2D.
  core::matrix4 m2DSavedTransforms[ETS_COUNT];
  bool m2DSavedBatching = false;
};

using CNullDriverPtr = boost::intrusive_ptr<CNullDriver>;

}  // namespace orvane::video
