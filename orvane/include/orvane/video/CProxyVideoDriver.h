// A video driver that stands in front of a real one: the compilers derive
// from it, so that a scene sets materials and transformations and draws on it
// exactly as on the real driver while the compiler records or batches what
// arrives. Buffers and textures are made by the real driver, which the proxy
// keeps alive, so that what a compiler builds is usable afterwards; nothing
// reaches the screen or a render target.
#pragma once

#include "orvane/video/IVideoDriver.h"

namespace orvane::scene {
class IStartOfBatchCallback;
class IEndOfBatchCallback;
class ISegmentCompileCallback;
class ISegmentSplitCallback;
struct SDrawInfo;
}  // namespace orvane::scene

namespace orvane::video {

class CProxyVideoDriver : public IVideoDriver {
 public:
  explicit CProxyVideoDriver(const IVideoDriverPtr& realDriver);

  const IVideoDriverPtr& getRealDriver() const { return mRealDriver; }

  // Made by the real driver, and belonging to it.
  bool createBuffer(IBufferPtr& out, const SBufferDescription& description) override;
  ITexturePtr createTexture(const char* name, const STextureDesc& desc) override;
  bool reinitializeTexture(ITexture* texture, const STextureDesc& desc) override;
  u32 getDriverType() const override;
  u8 getColorFormat() const override;

  // Nothing is drawn, cleared or flushed to an API.
  void begin2D() override { setMode2D(1); }
  void end2D() override { setMode2D(2); }
  void draw2DRectangle(const core::rect<s32>&, const core::rect<s32>&, SColor, SColor, SColor, SColor) override {}
  u32 flush(u32) override { return 0; }
  void setViewportImpl(const core::rect<s32>&) override {}
  void setScissor(bool, const core::rect<s32>&) override {}

  // The compilers' own operations.
  virtual void setStartOfBatchCallback(scene::IStartOfBatchCallback* callback) = 0;
  virtual void setEndOfBatchCallback(scene::IEndOfBatchCallback* callback) = 0;
  virtual void setSegmentCompileCallback(scene::ISegmentCompileCallback* callback) = 0;
  virtual void setSegmentSplitCallback(scene::ISegmentSplitCallback* callback) = 0;
  // Handles one draw recorded by the draw compiler.
  virtual void drawRecorded(const scene::SDrawInfo& draw) = 0;

 protected:
  ~CProxyVideoDriver() override;

  void setTransformImpl(u32, const core::matrix4&, const core::aabbox3df&, u32) override {}
  void restoreShadowState() override {}
  // The proxy has no render targets: a scene being compiled renders into none.
  bool createRenderTargetImpl(IRenderTargetPtr& out, const core::dimension2d<s32>&, u8,
                              E_MULTISAMPLING_MODE) override;
  bool createEmptyRenderTargetImpl(IRenderTargetPtr& out, E_MULTISAMPLING_MODE) override;
  void clearBuffersImpl(u32) override {}
  void drawImpl(const CVertexStreams*, const CPrimitiveStream&, u32, const CMaterialVertexAttributeMap*) override {}
  void onMaterialUnset() override {}
  void onMaterialChanged() override { clearRenderStateDirty(); }
  // No hardware queries while compiling.
  bool createQueryImpl(IQueryPtr& out, u8) override;

 private:
  IVideoDriverPtr mRealDriver;
};

using CProxyVideoDriverPtr = boost::intrusive_ptr<CProxyVideoDriver>;

}  // namespace orvane::video
