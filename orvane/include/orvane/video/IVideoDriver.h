// The engine's rendering interface: transforms, materials, the render-target
// stack with deferred clears, frames and window surfaces. Everything that does
// not talk to the graphics API lives here; concrete drivers supply the rest.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "orvane/core/SColor.h"
#include "orvane/core/aabbox3d.h"
#include "orvane/core/position2d.h"
#include "orvane/core/triangle3d.h"
#include "orvane/core/dimension2d.h"
#include "orvane/core/matrix4.h"
#include "orvane/core/orvaneTypes.h"
#include "orvane/core/rect.h"
#include "orvane/io/IAttributeExchangingObject.h"
#include "orvane/video/C2DDrawer.h"
#include "orvane/video/CBatchMeshBuffer.h"
#include "orvane/video/CFPSCounter.h"
#include "orvane/video/CMaterialVertexAttributeMap.h"
#include "orvane/video/CPrimitiveStream.h"
#include "orvane/video/CVertexStreams.h"
#include "orvane/video/IBuffer.h"
#include "orvane/video/ICodeShaderManager.h"
#include "orvane/video/IQuery.h"
#include "orvane/video/IRenderTarget.h"
#include "orvane/video/IShaderBatcher.h"
#include "orvane/video/SLight.h"
#include "orvane/video/SRenderState.h"
#include "tbx/core/assert.h"

namespace orvane {
class IDevice;
}

namespace orvane::scene {
class CMeshBuffer;
class IMeshBufferAttachment;
class IMesh;
class CIrradianceProvider;
class IGlobalIlluminationSource;
struct SIrradiance;
struct SGlobalIlluminationParameters;
}

namespace orvane::video {

class CMaterial;
class CMaterialRendererManager;
class CTextureManager;
class CDriverRegistry;
class CGlobalMaterialParameterManager;
class CClientDataDrawer;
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
  EVDF_TEXTURE_1D = 3,  // 3 + texture type: textures of that type
  EVDF_TEXTURE_2D = 4,
  EVDF_MAP_BUFFER = 10,
  EVDF_NON_SQUARE_TEXTURE = 11,
  EVDF_MAP_BUFFER_FOR_READING = 11,
  EVDF_NPOT_TEXTURE = 12,
  EVDF_MARK_READ_BACK_MAPPING = 14,
  EVDF_RENDER_TARGET_MULTISAMPLED_DEPTH_STENCIL = 18,
  EVDF_DEPTH_FORMATS = 21,
  EVDF_DEPTH_CUBE_FORMATS = 22,
  EVDF_FORMAT_FLAG_2 = 23,
  EVDF_FORCE_COMMIT_TEXTURE = 40,
  EVDF_FORCE_COMMIT_SHADER = 41,
  // "hw_map_buffer": the driver maps buffers in video memory.
  EVDF_HW_MAP_BUFFER = 42,
  // The OpenGL driver's numbers of these: frame-buffer objects 48,
  // rendering into mip levels other than 0 51.
  EVDF_FRAMEBUFFER_OBJECT = 48,
  EVDF_RENDER_TARGET_MULTISAMPLING = 49,
  EVDF_RENDER_TO_MIPMAP_LEVEL = 51,
  EVDF_HARDWARE_QUERIES = 52,
  EVDF_QUERY_TYPE0 = 53,  // 53 + query type: that query type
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
  // A driver built in front of another shares that one's managers and
  // releases nothing of them.
  EDF_SHARED_MANAGERS = 0x1000,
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

// The limits the concrete driver hands to initialize: how many dynamic
// lights and frame-buffer textures the base declares global parameters for,
// and what the hardware allows.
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
  // A driver in front of `driver` (the compilers' proxy drivers): it shares
  // that driver's managers, limits, configuration, features and global
  // parameters, has no render target of its own and counts as initialised.
  explicit IVideoDriver(IVideoDriver* driver);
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
    drawPrimitivesImpl(vertexStreams, primitiveStream, instanceCount, attributeMap, nullptr, nullptr);
  }
  // Draws a mesh buffer's streams with the buffer as the draw's source; the
  // draw may leave a new attachment in the slot it gets, which the buffer
  // then keeps and owns. A null buffer is ignored.
  void drawMeshBuffer(const boost::intrusive_ptr<scene::CMeshBuffer>& meshBuffer);
  // Batches small triangle draws of batchable materials (EVDO_BATCHING);
  // draws everything else at once. `source` is the object drawn (the mesh
  // buffer of drawMeshBuffer, else null) and `attachment` its per-buffer data
  // slot (null without a mesh buffer); drivers that record draws keep them.
  virtual void drawPrimitivesImpl(const CVertexStreams* vertexStreams,
                                  const CPrimitiveStream& primitiveStream, u32 instanceCount,
                                  const CMaterialVertexAttributeMap* attributeMap,
                                  scene::IMeshBufferAttachment** attachment, IReferenceCounted* source);
  // Draws every instance at once; nothing when instancing is unsupported or
  // batching is on.
  void drawInstanced(const CVertexStreams* vertexStreams, const CPrimitiveStream& primitiveStream,
                     u32 instanceCount);

  // ---- dynamic batching ----
  // Draws and recycles the current batch; true when something was drawn.
  bool drawPendingBatch();
  CBatchMeshBuffer* getCurrentBatch() const { return mCurrentBatch; }
  s32 getBatchRingIndex() const { return mBatchRingIndex; }
  const std::vector<CBatchMeshBufferPtr>& getBatchRing() const { return mBatchRing; }
  const CMaterialPtr& getBatchMaterial() const { return mBatchMaterial; }
  // What setMaterial was last given while the batch material stands in as
  // the current one (a batch key is set): material, technique, attribute map.
  const CMaterialPtr& getBatchSourceMaterial() const { return mBatchSourceMaterial; }
  u8 getBatchTechnique() const { return mBatchTechnique; }
  const CMaterialVertexAttributeMapPtr& getBatchAttributeMap() const { return mBatchUserAttributeMap; }
  const IShaderBatcherPtr& getBatchKey() const { return mBatchKey; }
  // The largest vertex range of one draw that is batched.
  s32 getBatchVertexLimit() const { return mBatchVertexLimit; }
  // Per vertex attribute (below 30) the index of the stream carrying it, 255
  // for absent ones; 32 entries.
  static void buildAttributeStreamTable(const CVertexStreams* vertexStreams, u8* table);

  // ---- debug drawing and draws from client memory ----
  virtual void draw3DLine(const core::vector3df& start, const core::vector3df& end, SColor startColor,
                          SColor endColor);
  // One colour at both ends.
  void draw3DLine(const core::vector3df& start, const core::vector3df& end, SColor color) {
    draw3DLine(start, end, color, color);
  }
  virtual void draw3DLines(const core::vector3df* positions, const u16* indices, const SColor* colors,
                           u32 vertexCount, u32 lineCount);
  virtual void draw3DTriangle(const core::triangle3df& triangle, SColor color, bool filled = true);
  virtual void draw3DBox(const core::aabbox3df& box, SColor color);
  virtual void draw2DLine(const core::position2d<s32>& start, const core::position2d<s32>& end, SColor color);
  virtual void draw2DLines(const core::position2d<s32>* points, const u16* indices, const SColor* colors,
                           u32 vertexCount, u32 lineCount);
  // One quad over the viewport with the current material; colours
  // bottom-left, top-left, bottom-right, top-right.
  void drawScreenQuad(const SColor colors[4], bool identityTransforms);
  // Clips an image draw's destination to the clip rectangle, moving the
  // texture rectangle (left, top, right, bottom) and the corner colours
  // (corners (x0,y0), (x0,y1), (x1,y1), (x1,y0); may be null) with it. False,
  // nothing changed, when nothing is left to draw.
  static bool clipImageRect(core::rect<s32>& destination, f32 textureRect[4], const core::rect<s32>& clip,
                            SColor* colors);
  // Temporary buffers for vertex data in client memory. Mode 0 takes a
  // pooled buffer (4; 16 when `held` already holds data; 8 when no stream set
  // could be made), mode 1 goes through the client-data drawer.
  u32 acquireTemporaryBuffer(u32 mode, u32 first, u32 last, u32 attributes, CVertexStreamsPtr& streams,
                             IBufferPtr& held);
  void releaseTemporaryBuffer(u32 mode, const CVertexStreamsPtr& streams, u32 attributes, IBufferPtr& held);
  // Copies count 16-byte elements between strided arrays.
  static void copyStrided16(void* destination, u32 destinationStride, const void* source, u32 sourceStride,
                            u32 count);
  const CVertexStreamsPtr& getLineStreams() const { return mLineStreams; }
  const CVertexStreamsPtr& getListStreams() const { return mListStreams; }
  const CVertexStreamsPtr& getQuadStreams() const { return mQuadStreams; }
  const IBufferPtr& getPositionBuffer() const { return mPositionBuffer; }
  const IBufferPtr& getColorBuffer() const { return mColorBuffer; }
  const IBufferPtr& getIndexBuffer() const { return mIndexBuffer; }
  u32 getTemporaryBufferPoolSize() const { return static_cast<u32>(mTemporaryBuffers.size()); }

  // ---- queries, forced commits, clean-up ----
  // Null when hardware queries or the type are not supported.
  bool createQuery(IQueryPtr& out, u8 type);
  // Start and end counting into a query of createQuery.
  virtual void beginQuery(IQuery* query) { (void)query; }
  virtual void endQuery(IQuery* query) { (void)query; }
  // An unarmed fence; false (out null) when the driver has none.
  virtual bool createFence(IFencePtr& out) {
    out = nullptr;
    return false;
  }
  // Arms the fence at this point of the command stream (replacing the point
  // it was armed at).
  virtual void insertFence(IFence* fence) { (void)fence; }
  // Whether a texture of the description may be made (each refusal logged).
  bool checkTextureCreation(const char* name, const STextureDesc& desc) const;
  // createTexture after the creation check; null when refused.
  ITexturePtr addTexture(const char* name, const STextureDesc& desc);
  // Makes the API compile every technique and modifier combination of the
  // material now; off the render thread it is queued for it.
  void forceCommitShader(const CMaterialPtr& material);
  // Makes the API upload the texture now; queued off the render thread.
  void forceCommitTexture(const ITexturePtr& texture);
  // Drops what nothing references any more, the textures the 2D drawer's
  // materials hold included; render thread only.
  void removeUnused();
  // Textures were replaced by new ones (render targets rebuilt at a new
  // size): the driver forgets the textures it holds bound, so the next draw
  // binds the new ones. Nothing to forget for a driver without bindings.
  virtual void afterTextureReplacement() {}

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

  // Whether the graphics context is there to take texture data at once.
  virtual bool hasGraphicsContext() const;
  // Driver-type bits: 0-2 fixed-function GL ES, 3-5 GL ES 2, 6-7 Cg, 9 HLSL.
  virtual u32 getDriverType() const = 0;
  // The pixel format of the window surface's colour buffer.
  virtual u8 getColorFormat() const = 0;
  virtual bool createBuffer(IBufferPtr& out, const SBufferDescription& description) = 0;
  // The link a dynamic batch segment's owner buffer adopts, recording the
  // batch mesh and the segment id. No driver makes one: null.
  virtual scene::IMeshBufferAttachment* createSegmentLink(scene::IMesh* batchMesh, u32 segmentId) {
    (void)batchMesh;
    (void)segmentId;
    return nullptr;
  }
  // A texture whose video storage this driver makes; null when the driver
  // refuses the description.
  virtual ITexturePtr createTexture(const char* name, const STextureDesc& desc) = 0;
  virtual bool reinitializeTexture(ITexture* texture, const STextureDesc& desc) = 0;
  void setScreenSize(const core::dimension2d<s32>& size) { mScreenSize = size; }
  const core::dimension2d<s32>& getScreenSize() const { return mScreenSize; }

  // ---- render buffers, texture targets and pixel transfer ----
  // A render buffer of the format (or the format the driver renders it as)
  // and size; samples above 1 ask for multisampled storage. False (out null)
  // when the driver cannot make one.
  virtual bool createRenderBuffer(IRenderBufferPtr& out, u8 pixelFormat, const core::dimension2d<s32>& size,
                                  u32 samples = 0) {
    (void)pixelFormat, (void)size, (void)samples;
    out = nullptr;
    return false;
  }
  // A target that renders into mip level `level` of the texture; false (out
  // null) when the texture's format cannot be rendered into.
  virtual bool createRenderTargetFromTexture(IRenderTargetPtr& out, const ITexturePtr& texture, u8 level = 0) {
    (void)texture, (void)level;
    out = nullptr;
    return false;
  }
  // Reads the area (left, top, right, bottom) of the current target into
  // destination, converted to pixelFormat with rows `pitch` bytes apart (0:
  // the format's own). flipMode 0 flips rows for the window, 1 always, 2
  // never; rotation 1 keeps the picture, 2 to 4 turn it by quarter turns.
  // False when nothing could be read.
  virtual bool readPixels(const core::rect<s32>& area, u8 pixelFormat, s32 pitch, u32 flipMode, u32 rotation,
                          void* destination) {
    (void)area, (void)pixelFormat, (void)pitch, (void)flipMode, (void)rotation, (void)destination;
    return false;
  }
  // Writes a block of pixels at the current raster position; false when the
  // driver cannot.
  virtual bool drawPixels(const core::rect<s32>& area, u8 pixelFormat, s32 pitch, u32 flipMode,
                          const void* pixels) {
    (void)area, (void)pixelFormat, (void)pitch, (void)flipMode, (void)pixels;
    return false;
  }
  // In 2D mode: draws the source rectangle (pixels) of the current
  // material's first texture into the destination, both cut by the clip
  // rectangle when one is given; value goes to the rectangle drawer.
  virtual void draw2DImage(const core::rect<s32>& destination, const core::rect<s32>& source, u32 value,
                           const core::rect<s32>* clip = nullptr) {
    (void)destination, (void)source, (void)value, (void)clip;
  }
  // In 2D mode: the driver's 2D material for drawing the texture (the
  // untextured one for none), made current; opaque tells that the caller's
  // alpha is 255. Null for a driver without 2D materials (the base); the
  // OpenGL driver answers its 2D drawer's.
  virtual CMaterialPtr get2DMaterial(ITexture* texture, bool opaque);
  // The drawer all 2D drawing goes through; made on first use.
  C2DDrawer* get2DDrawer();
  // The drawer's material for the texture and alpha choice, made current.
  CMaterialPtr setMaterialFor(ITexture* texture, bool useAlpha) {
    return get2DDrawer()->setMaterialFor(texture, useAlpha);
  }
  // The drawer's draw2DImageAt.
  void draw2DImageAt(ITexture* texture, const core::position2d<s32>& position, const core::rect<s32>& source,
                     const core::rect<s32>* clip, SColor color, bool useAlpha) {
    get2DDrawer()->draw2DImageAt(texture, position, source, clip, color, useAlpha);
  }
  // The 2D drawer's quad. In 2D mode: draws the source rectangle (texels)
  // of the current 2D material's texture stretched into the destination
  // rectangle (pixels),
  // modulated by the corner colours (left-top, right-top, right-bottom,
  // left-bottom) and cut by the clip rectangle when one is given. A source
  // rectangle with swapped corners samples the texture mirrored; without a
  // texture the destination is filled with the colours.
  virtual void draw2DImageQuad(const core::rect<s32>& destination, const core::rect<s32>& source,
                               const SColor (&colors)[4], const core::rect<s32>* clip) {
    (void)destination, (void)source, (void)colors, (void)clip;
  }
  // Draws the source rectangle (pixels) of the texture with its upper-left
  // corner at the position, tinted by the colour and cut by the clip
  // rectangle when one is given; with useAlpha the texture's alpha channel
  // blends it. The GUI's sprites and bitmap fonts draw through it (the
  // OpenGL driver through its drawer's draw2DImageAt); a driver without 2D
  // texture drawing draws nothing.
  virtual void draw2DTexture(ITexture* texture, const core::position2d<s32>& position,
                             const core::rect<s32>& source, const core::rect<s32>* clip, SColor color,
                             bool useAlpha) {
    (void)texture, (void)position, (void)source, (void)clip, (void)color, (void)useAlpha;
  }
  // Draws count source rectangles of one texture at their positions, in
  // order, as draw2DTexture draws each, with one clip rectangle, colour and
  // alpha choice for all: a line of text in one draw where the driver can.
  // The base draws them one at a time.
  virtual void draw2DTextures(ITexture* texture, const core::position2d<s32>* positions,
                              const core::rect<s32>* sources, u32 count, const core::rect<s32>* clip,
                              SColor color, bool useAlpha) {
    for (u32 i = 0; i < count; ++i) draw2DTexture(texture, positions[i], sources[i], clip, color, useAlpha);
  }
  // As draw2DTextures, each rectangle in its own colour: texts of several
  // colours (a label and its shadow) in one draw where the driver can.
  virtual void draw2DTexturesInColors(ITexture* texture, const core::position2d<s32>* positions,
                                      const core::rect<s32>* sources, const SColor* colors, u32 count,
                                      const core::rect<s32>* clip, bool useAlpha) {
    for (u32 i = 0; i < count; ++i)
      draw2DTexture(texture, positions[i], sources[i], clip, colors[i], useAlpha);
  }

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
  // Puts back both state blocks saved earlier (the GPU analyzer's replays)
  // and marks the frame-buffer, render and pass state for re-sending.
  void restoreStateBlocks(const SFramebufferState& framebuffer, const SRenderState& render) {
    mFramebufferState = framebuffer;
    mRenderState = render;
    mFramebufferStateDirty = 1;
    mRenderStateDirty = 1;
    mPassStateDirty = 1;
  }
  // The setters mark the state for re-sending only when a value changed (a
  // NaN depth never compares equal, so it always counts as a change).
  void setClearColor(SColor color) {
    if (mFramebufferState.ClearColor != color) mFramebufferStateDirty = 1;
    mFramebufferState.ClearColor = color;
  }
  void setClearDepth(f32 depth) {
    if (mFramebufferState.ClearDepth != depth) mFramebufferStateDirty = 1;
    mFramebufferState.ClearDepth = depth;
  }
  void getDepthRange(f32& zNear, f32& zFar) const {
    zNear = mFramebufferState.DepthRangeNear;
    zFar = mFramebufferState.DepthRangeFar;
  }
  void setDepthRange(f32 zNear, f32 zFar) {
    if (mFramebufferState.DepthRangeNear != zNear || mFramebufferState.DepthRangeFar != zFar)
      mFramebufferStateDirty = 1;
    mFramebufferState.DepthRangeNear = zNear;
    mFramebufferState.DepthRangeFar = zFar;
  }
  void setClearStencil(u8 stencil);
  void setStencilWriteMask(u8 mask);
  // Red, green, blue, alpha in bits 0 to 3.
  void setColorMask(u8 mask);

  // ---- transforms ----
  void setTransform(u32 state, const core::matrix4& matrix, u32 flags = 0);
  void setTransformWithBox(u32 state, const core::matrix4& matrix, const core::aabbox3df& box, u32 flags = 0);
  // A state not below the count asserts and answers the world matrix.
  const core::matrix4& getTransform(u32 state) const {
    return state < ETS_COUNT ? mTransforms[state] : transformOutOfRange(state);
  }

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
  // The state itself, for a scope that lays fields over one draw and puts
  // them back; whoever changes a field marks the state for re-sending.
  SRenderState& getRenderStateForChange() { return mRenderState; }
  void markRenderStateChanged() {
    mRenderStateDirty = 1;
    mPassStateDirty = 1;
  }
  // The current render state's switches, for draws that follow setMaterial
  // (the next material change replaces them with its pass's state). A
  // setter answers whether the value changed, and only a change marks the
  // state for re-sending.
  bool getDepthTestEnable() const { return mRenderState.DepthTestEnable != 0; }
  bool setDepthTestEnable(bool enable) {
    const bool changed = getDepthTestEnable() != enable;
    mRenderState.DepthTestEnable = enable ? 1 : 0;
    if (changed) mRenderStateDirty = 1;
    return changed;
  }
  // 0 fill, 1 lines, 2 points. A change marks the state for re-sending;
  // a state marked so is one changed outside its material, which the next
  // setMaterialInternal of the same material puts back.
  u32 getPolygonModeFront() const { return mRenderState.PolygonModeFront; }
  bool setPolygonModeFront(u32 mode) {
    const bool changed = getPolygonModeFront() != (mode & 3u);
    mRenderState.PolygonModeFront = mode & 3u;
    if (changed) mRenderStateDirty = 1;
    if (mRenderStateDirty) mPassStateDirty = 1;
    return changed;
  }
  u32 getPolygonModeBack() const { return mRenderState.PolygonModeBack; }
  void setPolygonModeBack(u32 mode) {
    TBX_ASSERT_MSG(mode <= 2, "back-face polygon mode %u", mode);
    const bool changed = getPolygonModeBack() != (mode & 3u);
    mRenderState.PolygonModeBack = mode & 3u;
    if (changed) mRenderStateDirty = 1;
    if (mRenderStateDirty) mPassStateDirty = 1;
  }
  // E_RENDER_STATE_OVERRIDE bits laid over the render state of every pass
  // drawn from here on, until changed again (the scene manager sets a
  // node's own around its draws). A change draws the pending batch first,
  // under the bits it was gathered with, and marks the state for re-sending.
  u8 getRenderStateOverride() const { return mRenderStateOverride; }
  void setRenderStateOverride(u8 bits);
  // Width of the lines drawn from here on.
  f32 getLineWidth() const { return mRenderState.LineWidth; }
  bool setLineWidth(f32 width) {
    const bool changed = getLineWidth() != width;
    mRenderState.LineWidth = width;
    if (changed) mRenderStateDirty = 1;
    return changed;
  }
  // The depth comparison (E_COMPARE_FUNC) of the draws that follow; a
  // change marks both the render state and the pass state for re-sending.
  u32 getDepthFunction() const { return mRenderState.DepthFunc; }
  bool setDepthFunction(u32 function) {
    const bool changed = getDepthFunction() != (function & 7u);
    mRenderState.DepthFunc = function & 7u;
    if (changed) {
      mRenderStateDirty = 1;
      mPassStateDirty = mRenderStateDirty;
    }
    return changed;
  }
  bool isPassStateDirty() const { return mPassStateDirty != 0; }
  void setForceFullCommit(bool force) { mForceFullCommit = force ? 1 : 0; }
  void setPassStateDirty() { mPassStateDirty = 1; }
  // Index into the renderer manager's technique modifiers; -1 for none.
  s32 getCurrentTechniqueMap() const { return mCurrentTechniqueMap; }
  void setCurrentTechniqueMap(s32 map) { mCurrentTechniqueMap = map; }

  // ---- lights and global parameters ----
  // The global parameter that feeds parameter `index` of the shader's stage
  // (normal set), or 0xFFFF when none does or an index check fails: the
  // driver's dynamic light of the parameter's light number (less the shader's
  // lowest and lightBase), its fog, ambient light, colour matrix and
  // frame-buffer parameters, or for a name "global_x" the global parameter x,
  // registered on first use. A sub id of 255 (no number) counts as 0.
  u16 getGlobalParameterID(const IShader* shader, u16 index, u8 stage, u8 lightBase);
  static bool isShaderParameterTypeCompatible(u8 a, u8 b);
  // 16 for the light semantics 16 to 36, the semantic itself otherwise.
  static u8 foldLightSemantic(u8 semantic);
  u16 getFramebufferParameterID(u8 semantic, u8 index) const;
  u16 getFogParameterID(u8 semantic, u8 index) const;
  void addDynamicLight(const SLightPtr& light);
  void clearDynamicLights();
  // A shared empty value at or above the bound count.
  SLightPtr getDynamicLight(u32 index) const;
  u16 getFirstDynamicLightId() const { return mFirstDynamicLightId; }
  u16 getBoundDynamicLightCount() const { return mBoundDynamicLightCount; }
  u16 getFirstFogId() const { return mFirstFogId; }
  u16 getFirstFramebufferId() const { return mFirstFramebufferId; }
  u16 getSceneAmbientLightId() const { return mSceneAmbientLightId; }
  u16 getColorMatrixId() const { return mColorMatrixId; }
  void resetDefaultLight();
  // The box of the object about to be drawn; global illumination reads it.
  void setObjectBox(const core::aabbox3df& box) { mObjectBox = box; }
  const core::aabbox3df& getObjectBox() const { return mObjectBox; }
  void getIrradiance(scene::SIrradiance& out);
  void getGlobalIlluminationParameters(scene::SGlobalIlluminationParameters& out) const;
  void setGlobalIlluminationSource(const boost::intrusive_ptr<scene::IGlobalIlluminationSource>& source);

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
  // The vendor and renderer strings.
  const char* getVendor() const { return mDriverStrings[0].c_str(); }
  const char* getRenderer() const { return mDriverStrings[1].c_str(); }

  // ---- attribute dump (IVideoDriverAttributes.cpp) ----
  // "Material Technique Map", then the groups "Global parameters", "Render
  // states" and "Matrices".
  void serializeAttributes(io::CAttributes* out, const io::SAttributeExchangeOptions* options = nullptr) const override;
  // The frame-buffer state's rows: colour masks, clear values, depth range,
  // dither and the stencil bytes.
  void serializeFramebufferState(io::CAttributes* out) const;
  // The concrete driver's own attributes, after the matrices.
  virtual void serializeDriverAttributes(io::CAttributes* out) const { (void)out; }

  // ---- frame counters (window 0 or 1) ----
  u32 getFPS(s32 window = 0) const;
  // kind 0 the last frame's primitives, 1 per second, 2 since start.
  u32 getPrimitiveCountDrawn(u32 kind = 0, s32 window = 0) const;
  u32 getLastFrameCounter(s32 window = 0) const;
  // The last frame's draw calls of the kinds in the low four bits of mask:
  // 1 inside 2D mode, 2 inside 2D mode blended, 4 outside 2D mode, 8 outside
  // 2D mode blended.
  u32 getDrawCallCount(u32 mask, s32 window = 0) const;
  // The last frame's draw calls inside 2D mode (mask 3).
  u32 getTotalDrawCallCount(s32 window = 0) const;
  // Sum of the draw counters selected by the low 11 bits of mask.
  u32 getDrawCount(u32 mask) const;

 protected:
  ~IVideoDriver() override;

  // Keeps the concrete driver's limits (the first time), switches on the
  // forced commits the features allow, registers the global parameters, then
  // pushes the window target and keeps it as window 0's target. Registers
  // once; false when a registration failed (nothing installed then).
  bool initialize(const IRenderTargetPtr& windowTarget, const SDriverCaps& caps = SDriverCaps());
  // The debug-drawing buffers and streams, the temporary-buffer pool and the
  // batch ring; the concrete driver calls it once while it initializes.
  void createDebugDrawResources();
  // Byte capacities of the batch buffers when there is no engine device to
  // take them from; before createDebugDrawResources.
  void setBatchCapacities(u32 vertexBytes, u32 indexBytes) {
    mBatchVertexBytes = vertexBytes;
    mBatchIndexBytes = indexBytes;
  }
  // Releases what the driver holds of the API before the context goes.
  void releaseResources();
  // The concrete query object; the type is supported.
  virtual bool createQueryImpl(IQueryPtr& out, u8 type) = 0;
  // Draws or uploads client data for temporary buffers of mode 1.
  virtual CClientDataDrawer* createClientDataDrawer();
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
  // Makes a pass's render state the requested one, to be applied.
  void setRequestedRenderState(const SRenderState& state) {
    mRenderState = state;
    mRenderStateDirty = 1;
  }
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
  const core::matrix4& transformOutOfRange(u32 state) const;
  struct SRenderTargetEntry {
    IRenderTargetPtr Target;
    s32 FirstClear = -1;
    s32 LastClear = -1;
  };

  bool registerGlobalParameters();
  void appendToBatch(const CVertexStreams* vertexStreams, const CPrimitiveStream& primitives);
  void setupBatchKey(const CMaterialPtr& material, u8 technique);
  // Re-attaches the current batch buffer when the ring moved to one of
  // another format.
  void refreshStaleBatchFormat();
  // Writes vertices into the debug buffers and draws them.
  void drawDebugLines(u32 vertexCount, u32 lineCount, u32 declaredVertexCount);
  void setDebugBuffer(const IBufferPtr& buffer, const void* data, u32 size);
  void forceCommitShaderNow(const CMaterialPtr& material);
  void forceCommitTextureNow(const ITexturePtr& texture);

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
  u16 mFirstFogId = 0xFFFF;
  core::aabbox3df mObjectBox;
  boost::intrusive_ptr<scene::CIrradianceProvider> mIrradianceProvider;
  boost::intrusive_ptr<scene::IGlobalIlluminationSource> mGISource;
  u16 mFirstFramebufferId = 0xFFFF;
  u16 mSceneAmbientLightId = 0xFFFF;
  u16 mColorMatrixId = 0xFFFF;

  // Dynamic batching.
  std::vector<CBatchMeshBufferPtr> mBatchRing;
  s32 mBatchRingIndex = 0;
  CBatchMeshBuffer* mCurrentBatch = nullptr;
  CMaterialPtr mBatchMaterial;
  IShaderBatcherPtr mBatchKey;
  CMaterialPtr mBatchSnapshotMaterial;
  CMaterialPtr mBatchSourceMaterial;
  u8 mBatchTechnique = NO_TECHNIQUE;
  CMaterialVertexAttributeMapPtr mBatchUserAttributeMap;
  s32 mBatchVertexLimit = 16;
  // Attribute-to-stream tables kept between appends: the draw's (it follows
  // from the streams' attribute mask alone) and the batch's (the key's).
  u8 mDrawStreamTable[32];
  u32 mDrawStreamTableMask = 0;
  u8 mBatchStreamTable[32];
  const IShaderBatcher* mBatchStreamTableKey = nullptr;
  u32 mBatchVertexBytes = 0;
  u32 mBatchIndexBytes = 0;

  // Debug drawing and temporary buffers.
  CVertexStreamsPtr mLineStreams;
  CVertexStreamsPtr mListStreams;
  CVertexStreamsPtr mQuadStreams;
  IBufferPtr mPositionBuffer;
  IBufferPtr mColorBuffer;
  IBufferPtr mIndexBuffer;
  std::vector<IBufferPtr> mTemporaryBuffers;
  std::unique_ptr<CClientDataDrawer> mClientDataDrawer;

  // Forced texture commits: a one-vertex stream and the commit material's
  // parameter ids by texture type.
  CVertexStreamsPtr mCommitVertexStreams;
  CMaterialVertexAttributeMapPtr mCommitAttributeMap;
  u16 mCommitTextureIds[5] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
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

  C2DDrawerPtr mDrawer;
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
  u8 mRenderStateOverride = ERSO_NONE;
  u8 mPassStateDirty = 0;
  u8 mFramebufferStateDirty = 0;
  u8 mPoppedWindowTarget = 0;
  u8 mCaptureRequested = 0;
  u32 mCaptureFrames = 0;
  u32 mFlags = 0;
};

using IVideoDriverPtr = boost::intrusive_ptr<IVideoDriver>;

}  // namespace orvane::video
