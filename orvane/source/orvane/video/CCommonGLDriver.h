// What every OpenGL flavour of the driver shares: start-up on the current
// context (versions, extensions, entry points, limits, feature bits and the
// pixel-format table) and the render state kept against a shadow copy of
// what OpenGL holds, so that only differing values reach OpenGL.
#pragma once

#include <atomic>
#include <vector>

#include "CCommonGLFunctionPointerSet.h"
#include "glContext.h"
#include "glExtensions.h"
#include "glPixelFormatTable.h"
#include "orvane/video/IShader.h"
#include "orvane/video/IVideoDriver.h"

namespace orvane::video {

class CCommonGLDriver : public IVideoDriver {
 public:
  // The window's colour buffer as a render target.
  class CScreenRenderTarget : public IRenderTarget {
   public:
    // framebuffer 0 stands for the application's frame buffer of the window
    // when the driver has frame-buffer objects.
    CScreenRenderTarget(CCommonGLDriver* driver, const core::dimension2d<s32>& size, u32 framebuffer);
    // Binds the window's frame buffer (or, without frame-buffer objects,
    // queues a clear of every buffer), the target's viewport and scissor, and
    // winds front faces the window's way again.
    void bind() override;
    void unbind(bool, IRenderTarget*, u32) override {}
    u32 getGLFramebuffer() const { return mFramebuffer; }

   private:
    CCommonGLDriver* mGLDriver;
    u32 mFramebuffer;
  };

  // OpenGL textures and buffers (CCommonGLTexture.h, CCommonGLBuffer.h).
  class CTexture;
  class CBuffer;
  // Frame-buffer targets and render buffers (CCommonGLRenderTarget.h).
  class CTextureRenderTarget;
  class CMultisampleRenderTarget;
  class CRenderBuffer;
  // Queries and fences (CCommonGLQuery.h).
  class CQuery;
  class CFence;

  // Render-buffer memory counters (getRenderBufferMemory).
  enum E_RENDER_BUFFER_COUNTER : u32 {
    ERBC_USED = 0,
    ERBC_USED_MULTISAMPLED = 1,
    ERBC_REQUESTED = 2,
    ERBC_REQUESTED_MULTISAMPLED = 3,
    ERBC_UNREQUESTED = 4,
    ERBC_UNREQUESTED_MULTISAMPLED = 5,
    ERBC_COUNT = 6,
  };

  static constexpr u32 TEXTURE_TYPE_COUNT = 8;
  static constexpr u32 TEXTURE_UNIT_SLOTS = 32;
  // Array, element array, pixel pack and pixel unpack buffers.
  static constexpr u32 BUFFER_TARGET_COUNT = 4;
  // The feature bit of transform feedback with feedback objects (OpenGL 4.0).
  static constexpr u32 TRANSFORM_FEEDBACK_FEATURE = 60;

  // initContext with the application's window, then initDriver with the
  // window size of its creation settings.
  bool init();
  virtual bool initContext(void* window) = 0;
  // The whole start-up; false (with nothing set up in OpenGL) when the
  // context has no usable shading language.
  bool initDriver(const core::dimension2d<s32>& screenSize);
  // The part of start-up that only reads the context: versions, extensions,
  // entry points, limits, feature bits, the pixel-format table and the
  // driver information lines. False when the shading-language check fails.
  bool discoverCapabilities();

  // ---- render state against the shadow ----
  // Sends what differs from the shadow; the shadow then takes the whole
  // requested state.
  void applyRenderState(const SRenderState& requested);
  void applyFrameBufferState(const SFramebufferState& requested);
  // The current render target's viewport, which it has just stored.
  void setViewportImpl(const core::rect<s32>& area) override;
  void setScissor(bool enable, const core::rect<s32>& area) override;
  // Forgets the bound textures; the next draw binds its textures again.
  void afterTextureReplacement() override;
  // The fixed-function alpha test of a program (flag bit 6, function in
  // bits 0 to 2); the function and reference are sent only when they differ
  // from those OpenGL holds.
  void applyAlphaTest(const IShader* program, f32 alphaRef);
  void setActiveTexture(u32 unit);
  // Sends the whole shadow, without comparing.
  void applyShadowState();
  // Drains OpenGL's error queue into level-3 lines; true when one was pending.
  bool reportGLErrors();

  // ---- the programs of a draw's passes ----
  // Makes pass `pass` of the current technique current and feeds its
  // program: for a pass other than 0 its program and render state first
  // (pass 0's come with the material), then its parameters for these streams.
  virtual void commitPass(u8 pass, const CVertexStreams* vertexStreams,
                          const CMaterialVertexAttributeMap* attributeMap) {
    (void)pass, (void)vertexStreams, (void)attributeMap;
  }
  // Makes the current technique's first program current with its ordinary
  // parameters.
  virtual void forceCommitShaderImpl() {}

  // ---- what start-up found ----
  // Major x 100 + minor ("4.5" is 450).
  u32 getGLVersion() const { return mGLVersion; }
  bool queryExtension(u32 flag) const { return mExtensions.hasExtension(flag); }
  const CGLExtensionSet& getExtensions() const { return mExtensions; }
  const CCommonGLFunctionPointerSet& getFunctions() const { return mFunctions; }
  // EPF_UNKNOWN's record (unusable) for numbers out of range.
  const SGLFormatRecord& getFormatRecord(u32 format) const;
  // The limits start-up found (handed to the driver base when it finishes).
  const SDriverCaps& getDiscoveredCaps() const { return mCaps; }
  f32 getMaxAnisotropy() const { return mMaxAnisotropy; }
  bool getMSAANeedsResolve() const { return mMSAANeedsResolve != 0; }
  u32 getMaxVertexAttributes() const { return mMaxVertexAttributes; }
  u32 getBackBufferFormat() const { return mBackBufferFormat; }
  u8 getColorFormat() const override { return static_cast<u8>(mBackBufferFormat); }

  // ---- the shadow ----
  const SRenderState& getShadowRenderState() const { return mShadowRenderState; }
  const SFramebufferState& getShadowFramebufferState() const { return mShadowFramebufferState; }
  bool getShadowAlphaTestEnable() const { return mShadowAlphaTestEnable; }
  u8 getShadowAlphaFunc() const { return mShadowAlphaFunc; }
  bool getShadowScissorEnable() const { return mShadowScissorEnable; }
  const core::rect<s32>& getShadowScissorRect() const { return mShadowScissorRect; }
  const core::rect<s32>& getShadowViewport() const { return mShadowViewport; }
  u32 getActiveTextureUnit() const { return mActiveTextureUnit; }
  // Set while a texture render target is bound: front faces are wound the
  // other way round.
  void setFlipFrontFace(bool flip) { mFlipFrontFace = flip; }
  bool getFlipFrontFace() const { return mFlipFrontFace; }
  // A projection as it must reach OpenGL: upside down (its second column
  // negated) while front faces are flipped, then turned by the window's
  // orientation while the window is the current target.
  core::matrix4 compensateProjection(const core::matrix4& projection) const;
  u32 getUnpackAlignment() const { return mUnpackAlignment; }
  // The buffer last bound to target (0 array ... 3 pixel unpack).
  u32 getBufferDeletionCount() const { return mBufferDeletions.load(std::memory_order_relaxed); }
  u32 getBoundBuffer(u32 target) const {
    return target < BUFFER_TARGET_COUNT ? mBoundBuffers[target].load(std::memory_order_relaxed) : 0;
  }

  // ---- textures (CCommonGLTexture.cpp) ----
  // True when a texture of `in` may be created; `out` is `in` with the
  // format and layout the driver really uses. Refusals are logged.
  bool validateTextureDesc(STextureDesc& out, const char* name, const STextureDesc& in) const;
  // Binds a texture on a unit (null clears the slot); main thread only.
  bool setTexture(u32 unit, ITexture* texture, u32 type);
  // Forgets the unit table from `firstUnit` on; OpenGL keeps its bindings.
  void unbindTextures(u32 firstUnit);
  const ITexture* getUnitTexture(u32 type, u32 unit) const;
  // GL_UNPACK_ALIGNMENT for rows of `pitch` bytes, sent only when it changes.
  void setUnpackAlignmentForPitch(u32 pitch);
  // Bytes of textures in the formats used (0), in the formats asked for (1),
  // of debug textures (2).
  s64 getTextureMemory(u32 counter) const { return counter < 3 ? mTextureMemory[counter].load() : 0; }
  u32 getTextureBindCount() const { return mTextureBindCount; }

  // ---- buffers (CCommonGLBuffer.cpp) ----
  // Binds name on the kind's target unless the cache holds it and bindState
  // asks for no re-bind (bit 1); answers bindState without bit 1. Main
  // thread only.
  u32 bindBuffer(u32 kind, u32 name, u32 bindState);
  // What a draw reads the buffer through: the host pointer of a
  // client-memory buffer (name 0 bound), else null with the buffer's
  // current copy uploaded and bound.
  const void* prepareBuffer(IBuffer* buffer);
  // Bytes of buffers in each of the two counters (usage word bit 15).
  s64 getBufferMemory(u32 counter) const { return counter < 2 ? mBufferMemory[counter].load() : 0; }

  // ---- render targets and render buffers (CCommonGLRenderTarget.cpp) ----
  bool createRenderBuffer(IRenderBufferPtr& out, u8 pixelFormat, const core::dimension2d<s32>& size,
                          u32 samples = 0) override;
  bool createRenderTargetFromTexture(IRenderTargetPtr& out, const ITexturePtr& texture, u8 level = 0) override;
  // New OpenGL storage of `format` (requested as `requested`, EPF_UNKNOWN
  // when none was), multisampled for samples of 2 and more; its bytes are
  // counted. Answers the render-buffer name.
  u32 createRenderBufferStorage(u32 format, const core::dimension2d<s32>& size, u32 samples, u32 requested);
  // Bytes held in render-buffer storage, by E_RENDER_BUFFER_COUNTER.
  s32 getRenderBufferMemory(u32 counter) const {
    return counter < ERBC_COUNT ? mRenderBufferMemory[counter].load(std::memory_order_relaxed) : 0;
  }
  // Render buffers alive now.
  u32 getRenderBufferCount() const;
  // Sets the depth (stencil) written flags, as a target being bound again
  // finds them.
  void setWrittenFlags(bool depth, bool stencil) {
    mDepthWritten = depth;
    mStencilWritten = stencil;
  }

  // ---- queries and fences (CCommonGLQuery.cpp) ----
  void beginQueryImpl(IQuery* query) override;
  void endQueryImpl(IQuery* query) override;
  bool createFence(IFencePtr& out) override;
  void insertFence(IFence* fence) override;

  // ---- scene bracket, 2D mode and pixel transfer (CCommonGLPixelTransfer.cpp) ----
  bool beginScene(s32 window) override;
  bool endScene() override;
  bool readPixels(const core::rect<s32>& area, u8 pixelFormat, s32 pitch, u32 flipMode, u32 rotation,
                  void* destination) override;
  // The fixed-function pixel drawing: R8G8B8A8 and STENCIL8 only, rows
  // without padding; every state it changes is put back.
  bool drawPixels(const core::rect<s32>& area, u8 pixelFormat, s32 pitch, u32 flipMode,
                  const void* pixels) override;
  void draw2DImage(const core::rect<s32>& destination, const core::rect<s32>& source, u32 value,
                   const core::rect<s32>* clip = nullptr) override;
  void draw2DImageQuad(const core::rect<s32>& destination, const core::rect<s32>& source,
                       const SColor (&colors)[4], const core::rect<s32>* clip) override;
  // The 2D drawer's textured material (its alpha with the corners'),
  // whatever opaque says.
  CMaterialPtr get2DMaterial(ITexture* texture, bool opaque) override;
  // The 2D drawer's draw2DImageAt.
  void draw2DTexture(ITexture* texture, const core::position2d<s32>& position, const core::rect<s32>& source,
                     const core::rect<s32>* clip, SColor color, bool useAlpha) override;
  // The same rectangles as draw2DTexture draws one by one, with the 2D
  // drawer's material, as one triangle list in one draw.
  void draw2DTextures(ITexture* texture, const core::position2d<s32>* positions,
                      const core::rect<s32>* sources, u32 count, const core::rect<s32>* clip, SColor color,
                      bool useAlpha) override;
  void draw2DTexturesInColors(ITexture* texture, const core::position2d<s32>* positions,
                              const core::rect<s32>* sources, const SColor* colors, u32 count,
                              const core::rect<s32>* clip, bool useAlpha) override;

  // ---- the driver base's operations ----
  void begin2D() override;
  void end2D() override;
  void draw2DRectangle(const core::rect<s32>& position, const core::rect<s32>& clip, SColor leftUp, SColor rightUp,
                       SColor leftDown, SColor rightDown) override;
  // A rectangle (left, top, right, bottom) as OpenGL window coordinates of
  // the current render target: x, y, width, height, y counted from the
  // bottom of the window. An off-screen target keeps the engine's y unless
  // forceFlip asks for it counted from the target's bottom too. False for an
  // empty one unless allowed, and for one whose sides or place leave s32.
  bool toWindowRect(const core::rect<s32>& area, bool allowEmpty, s32 (&out)[4],
                    bool forceFlip = false) const;
  // The vertex buffer every 2D draw fills; null before the first one.
  const IBuffer* get2DVertexBuffer() const { return m2DVertexBuffer.get(); }
  u32 flush(u32 what) override;
  bool createBuffer(IBufferPtr& out, const SBufferDescription& description) override;
  ITexturePtr createTexture(const char* name, const STextureDesc& desc) override;
  bool reinitializeTexture(ITexture* texture, const STextureDesc& desc) override;
  bool createWindowRenderTarget(IRenderTargetPtr& out, void* windowHandle) override;

  // ---- draws (CCommonGLDriverDraw.cpp) ----
  using IVideoDriver::drawPrimitives;
  // Draws again what the last draw bound (attributes, masks, program) with
  // another primitive stream; the technique must have one pass.
  void redrawImpl(const CPrimitiveStream& primitiveStream, u32 instanceCount,
                  const CMaterialVertexAttributeMap* attributeMap = nullptr);
  // The OpenGL draw call of one pass. indexBase: the client memory of the
  // index data, null when it is a buffer object bound as element array.
  // Below two instances the plain call is made, else the instanced one.
  void drawPrimitives(const CPrimitiveStream& primitiveStream, u32 polygonMode, u32 clientAttributes,
                      u32 bufferAttributes, const void* indexBase, u32 instanceCount);
  // Whether the draw runs for pass `index` of the GPU analysis; without a
  // capture only pass 0 runs.
  bool gpuAnalysisPass(u32 index);
  // Raised by passes drawn with depth (stencil) writes since the last bind
  // of an off-screen render target.
  bool isDepthWritten() const { return mDepthWritten; }
  bool isStencilWritten() const { return mStencilWritten; }
  void clearWrittenFlags() {
    mDepthWritten = false;
    mStencilWritten = false;
  }
  bool isDrawInProgress() const { return mDrawInProgress; }
  // The attribute semantics of the last pass: fed from client memory, from
  // buffer objects, with a constant value (one bit per semantic).
  u32 getClientAttributeMask() const { return mClientAttributeMask; }
  u32 getBufferAttributeMask() const { return mBufferAttributeMask; }
  u32 getConstantAttributeMask() const { return mConstantAttributeMask; }

 protected:
  // info: where start-up reads the context; null for the current context.
  // shaders: the driver's shader manager; null for one that compiles nothing.
  CCommonGLDriver(IDevice* device, IGLInfoSource* info, ICodeShaderManager* shaders = nullptr);
  ~CCommonGLDriver() override;

  // The shading-language check of the programmable pipeline.
  virtual bool checkShadingLanguage() = 0;
  // Loads the program entry points; answers GL_MAX_VERTEX_ATTRIBS.
  virtual u32 loadProgramFunctions() = 0;
  // How many lights the driver feeds its programs.
  virtual u16 getLightCount() const = 0;
  // The program bound now, if any.
  virtual const IShader* getCurrentProgram() const { return nullptr; }
  // Whether the program bound now records its output position for
  // transform feedback.
  virtual bool currentProgramRecordsPosition() const { return false; }
  // Binds the program's vertex attributes to the streams that the map's
  // pass names (the per-draw attribute masks record how each was fed);
  // answers the attribute ids of the streams bound.
  virtual u32 setVertexAttributes(const IShader* program, const CVertexStreams* vertexStreams,
                                  const CMaterialVertexAttributeMap* attributeMap, u8 pass) = 0;
  // Bits in the per-draw attribute masks.
  void markAttributeFed(u32 clientMask, u32 bufferMask, u32 constantMask) {
    mClientAttributeMask |= clientMask;
    mBufferAttributeMask |= bufferMask;
    mConstantAttributeMask |= constantMask;
  }

  IGLInfoSource& getInfo() const { return *mInfo; }
  SGLContextFacts getContextFacts() const;
  void setBackBufferFormat(u32 format) { mBackBufferFormat = format; }

  void setTransformImpl(u32, const core::matrix4&, const core::aabbox3df&, u32) override {}
  bool createRenderTargetImpl(IRenderTargetPtr& out, const core::dimension2d<s32>& size, u8 colorFormat,
                              E_MULTISAMPLING_MODE mode) override;
  bool createEmptyRenderTargetImpl(IRenderTargetPtr& out, E_MULTISAMPLING_MODE mode) override;
  void clearBuffersImpl(u32 mask) override;
  void drawImpl(const CVertexStreams* vertexStreams, const CPrimitiveStream& primitiveStream, u32 instanceCount,
                const CMaterialVertexAttributeMap* attributeMap) override;
  void onMaterialUnset() override {}
  void onMaterialChanged() override {}
  bool createQueryImpl(IQueryPtr& out, u8 type) override;
  // The rectangle of draw2DImage after clipping, with texture coordinates
  // (left, top, right, bottom); the rectangle drawer of 2D mode.
  virtual void draw2DTexturedRectangle(const core::rect<s32>& destination, const f32 (&textureRect)[4], u32 value);
  // The source rectangle (texels) of the current material's first texture as
  // texture coordinates (left, top, right, bottom); all 0 without a texture.
  void currentTextureRect(const core::rect<s32>& source, f32 (&textureRect)[4]) const;
  // The same with a colour per corner: left-top, right-top, right-bottom,
  // left-bottom (bytes red, green, blue, alpha in memory).
  void draw2DQuad(const core::rect<s32>& destination, const f32 (&textureRect)[4], const u32 (&colors)[4]);
  // A 2D vertex: a position in pixels, texture coordinates and a colour.
  struct S2DCorner {
    f32 Position[3];
    f32 TexCoord[2];
    u32 Color;
  };
  // Draws the corners with the current material in one draw.
  void draw2DCorners(const S2DCorner* corners, u32 count, E_PRIMITIVE_TYPE type);
  // The rectangles of draw2DTextures as one triangle list, the colour of
  // each given by colorOf(index).
  template <class ColorOf>
  void draw2DTextureRectangles(ITexture* texture, const core::position2d<s32>* positions,
                               const core::rect<s32>* sources, u32 count, const core::rect<s32>* clip,
                               bool useAlpha, ColorOf colorOf);
  // The orthographic projection of 2D mode over the current target, pixel
  // centres at 0.375.
  void build2DProjection();
  // The span of pixel coordinates whose pixels the projection of 2D mode
  // shows (left, top, right, bottom), cut a quarter of a pixel inside the
  // view volume's edges and as far from the first and last pixel centres;
  // false while another projection is current.
  bool get2DShownSpan(f32 (&span)[4]) const;
  // Tests replace rows of the format table.
  SGLFormatRecord& getFormatRecordForUpdate(u32 format) { return mFormatTable[format < EPF_UNKNOWN ? format : 0]; }

 private:
  // Feature bits of the start-up table, in table order (all but 24 and 32).
  void computeFeatures(u32 driverType);
  void logDriverInformation();
  // The tag a viewport or scissor rectangle is cached with: the window's
  // orientation while the window is the current target, 0 otherwise.
  s32 getRectangleTag() const;
  // Sets the front-face flip: glFrontFace with the shadow's winding (turned
  // when flipped) and the projection handed on again, so that its
  // compensation follows.
  void setFrontFaceFlip(bool flip);
  // False, with a level-3 line naming `what`, for a side of 0 or above the
  // largest texture.
  bool checkSurfaceSize(const core::dimension2d<s32>& size, const char* what) const;
  // Render buffers that outlive the driver forget it (and their storage,
  // which goes with the context).
  void detachRenderBuffers();
  // The GPU analyzer's say before and after a draw: whether it happens, and
  // closing its record.
  bool analyzeDraw(const CVertexStreams* vertexStreams, const CPrimitiveStream& primitiveStream);
  void closeAnalyzedDraw();

 public:
  // The replays' own state: blending and depth writes off, and in the
  // stencil mode colour writes off and stencil value `stencilValue`
  // written where the replay passes.
  void setReplayState(u8 stencilValue);
  // Clears colour or stencil inside the viewport only.
  void clearInViewport(u32 mask, const core::rect<s32>& viewport);
  // Transform feedback around the measured draw of an analysed draw call,
  // where the context has transform-feedback objects. Arming binds the
  // feedback object (made once, kept by the analyzer) with the draw call's
  // buffer for the primitive mode; the capture itself runs around the first
  // pass drawn with a program that records its position (the program may
  // not change while it runs). Disarming unbinds what arming bound and
  // answers whether vertices were captured.
  bool canCaptureFeedback() const;
  void armFeedback(GLenum mode, IBuffer* buffer, debugger::CGPUAnalyzer& analyzer);
  bool disarmFeedback();

 private:
  // Keeps what redrawImpl draws with.
  void recordDrawArguments(const CVertexStreams* vertexStreams, const CMaterialVertexAttributeMap* attributeMap,
                           u32 instanceCount);
  // Counts one draw call of the current technique and its primitives.
  void countDrawCall(const CPrimitiveStream& primitiveStream);
  // The map of the draw: the caller's, the current material's, or one made
  // from the streams' own attributes for every pass of the technique.
  const CMaterialVertexAttributeMap* resolveAttributeMap(const CVertexStreams* vertexStreams,
                                                         const CMaterialVertexAttributeMap* attributeMap,
                                                         u8 passCount);
  // Pass `pass` of a draw: commit, attributes, checks and the draw call.
  void drawPass(u8 pass, const CVertexStreams* vertexStreams, const CMaterialVertexAttributeMap* attributeMap,
                const CPrimitiveStream& primitiveStream, const void* indexBase, u32 instanceCount);

  IGLInfoSource* mInfo;
  u32 mGLVersion = 0;
  CGLExtensionSet mExtensions;
  CCommonGLFunctionPointerSet mFunctions;
  SDriverCaps mCaps;
  f32 mMaxAnisotropy = 0.0f;
  u32 mMSAANeedsResolve = 0;
  SGLFormatRecord mFormatTable[EPF_UNKNOWN];
  u32 mBackBufferFormat = EPF_UNKNOWN;
  u32 mUnpackAlignment = 4;
  u32 mMaxVertexAttributes = 0;

  SRenderState mShadowRenderState;
  SFramebufferState mShadowFramebufferState;
  bool mShadowAlphaTestEnable = false;
  // The alpha function and reference OpenGL holds, kept while the test is
  // off (switching the test does not change them).
  u8 mShadowAlphaFunc = ECF_ALWAYS;
  f32 mShadowAlphaRef = 0.0f;
  bool mShadowScissorEnable = false;
  core::rect<s32> mShadowScissorRect{0, 0, 0, 0};
  s32 mShadowScissorTag = 0;
  core::rect<s32> mShadowViewport{0, 0, 0, 0};
  s32 mShadowViewportTag = 0;
  u32 mActiveTextureUnit = 0;
  bool mFlipFrontFace = false;
  // Written on the main thread only; other threads read them to decide
  // whether a release must wait for the main thread.
  std::atomic<u32> mBoundBuffers[BUFFER_TARGET_COUNT] = {};
  // Counts deletions of buffer names: OpenGL drops the vertex attribute
  // bindings of a deleted name, so the attributes' record is forgotten.
  std::atomic<u32> mBufferDeletions{0};
  // The texture bound to each unit, per texture type; forgotten when the
  // shadow is sent again, so that the next use binds again.
  std::atomic<const ITexture*> mBoundTextures[TEXTURE_TYPE_COUNT][TEXTURE_UNIT_SLOTS] = {};
  // Changed by the main thread and by workers with shared contexts.
  std::atomic<s64> mTextureMemory[3] = {};
  std::atomic<s64> mBufferMemory[2] = {};
  u32 mTextureBindCount = 0;

  // The analyzer's capture of the measured draw: its primitive mode while
  // armed (0 otherwise), and whether the vertices were captured.
  GLenum mFeedbackMode = 0;
  bool mFeedbackCaptured = false;

  // Draws.
  bool mDrawInProgress = false;
  bool mDepthWritten = false;
  bool mStencilWritten = false;
  u32 mClientAttributeMask = 0;
  u32 mBufferAttributeMask = 0;
  u32 mConstantAttributeMask = 0;
  CVertexStreamsPtr mLastVertexStreams;
  CMaterialVertexAttributeMapPtr mLastAttributeMap;
  u32 mLastInstanceCount = 0;
  CMaterialVertexAttributeMapPtr mStreamAttributeMap;
  u32 mStreamAttributeMapMask = 0;
  // Render buffers: changed from any thread (releases run where the last
  // reference goes).
  std::atomic<s32> mRenderBufferMemory[ERBC_COUNT] = {};
  mutable std::atomic_flag mRenderBufferListLock = ATOMIC_FLAG_INIT;
  std::vector<CRenderBuffer*> mRenderBuffers;
  // 2D mode: the transforms and the batching option begin2D found.
  core::matrix4 m2DSavedTransforms[ETS_COUNT];
  // The projection build2DProjection made, over a target of this size.
  core::matrix4 m2DProjection;
  f32 m2DSize[2] = {1.0f, 1.0f};
  bool m2DSavedBatching = false;
  // The vertex buffer of every 2D draw, made on the first one, and the
  // streams that describe its corners.
  IBufferPtr m2DVertexBuffer;
  CVertexStreamsPtr m2DVertexStreams;
};

}  // namespace orvane::video
