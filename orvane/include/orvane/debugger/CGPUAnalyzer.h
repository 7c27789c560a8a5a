// The GPU analyzer: one frame taken apart draw call by draw call. Each draw
// call of the captured frame becomes a row of named integer counters, each
// render target drawn into a frame buffer, and the pixels a draw call touched
// compact coverage masks. Everything runs on the render thread; there is no
// lock.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "orvane/IReferenceCounted.h"
#include "orvane/core/dimension2d.h"
#include "orvane/core/orvaneString.h"
#include "orvane/core/orvaneTypes.h"
#include "orvane/core/rect.h"
#include "orvane/video/CPrimitiveStream.h"
#include "orvane/video/CVertexStreams.h"
#include "orvane/video/IVideoDriver.h"
#include "orvane/video/SRenderState.h"

namespace orvane::debugger {

// Capture flags; each is switched on by the capture option of the same name
// (parseGPUAnalyzerOption). Draw calls of a primitive kind whose flag is off
// are not drawn during the capture.
enum E_GPU_ANALYZER_FLAG : u32 {
  EGAF_POINTS = 0x1,             // "add_points": type 0
  EGAF_LINES = 0x2,              // "add_lines": types 1, 2, 3
  EGAF_TRIANGLES = 0x4,          // "add_triangles": types 4, 5, 6
  EGAF_QUADS = 0x8,              // no option: types 7, 8
  EGAF_READ_FRAME_BUFFER = 0x10  // "read_frame_buffer": pixel analysis of the requested mode
};

// ORs the flag of a named option into `flags` when `value` is non-zero; any
// other name is ignored.
void parseGPUAnalyzerOption(u32& flags, const core::stringc& option, u32 value);

class CGPUAnalyzer {
 public:
  class CDrawCall;
  class CFrameBuffer;
  class CCoverageMask;
  using CDrawCallPtr = boost::intrusive_ptr<CDrawCall>;
  using CFrameBufferPtr = boost::intrusive_ptr<CFrameBuffer>;
  using CCoverageMaskPtr = boost::intrusive_ptr<CCoverageMask>;

  // The render target a frame buffer stands for. SubId -1 closes the
  // current frame buffer.
  struct SFrameDesc {
    core::stringc Name;  // "FB" for the screen; "RT", "RTT" or "RTB" for render targets
    core::dimension2d<s32> Size;
    s32 SubId = -1;
    s32 Orientation = 0;  // 0 to 3 for the screen, odd = rotated by 90 degrees
  };

  // Numbering of the objects of one category, in first-seen order.
  struct SKeyTable {
    std::map<std::uintptr_t, s32> Indices;
    std::vector<std::uintptr_t> Objects;
  };

  // Scratch of the coverage encoder, shared by every mask of an analyzer.
  struct SCoverageEncoder {
    u8 Tile[64] = {};
    u8 Runs[64] = {};
    std::vector<u8> Bytes;
    void reset() { Bytes.clear(); }
  };

  // The driver's two render-state blocks, copied whole.
  struct SRenderStateSnapshot {
    video::SFramebufferState ClearStencil;
    video::SRenderState Pipeline;
  };

  // The 15 cpu counters the constructor registers, in index order.
  enum E_CPU_COUNTER : s32 {
    ECC_DRAW_RANK = 0,
    ECC_DRAW_UID,
    ECC_PRIMITIVE_TYPE,
    ECC_PRIMITIVE_COUNT,
    ECC_VERTEX_COUNT,
    ECC_INDEX_COUNT,
    ECC_VERTEX_COUNT_PER_PRIMITIVE,
    ECC_MATERIAL_RENDERER_ID,
    ECC_TECHNIQUE_ID,
    ECC_PASS_ID,
    ECC_IS_TRANSPARENT,
    ECC_VIEWPORT_X,
    ECC_VIEWPORT_Y,
    ECC_VIEWPORT_W,
    ECC_VIEWPORT_H,
    ECC_COUNT
  };

  explicit CGPUAnalyzer(video::IVideoDriver* driver);
  ~CGPUAnalyzer();
  CGPUAnalyzer(const CGPUAnalyzer&) = delete;
  CGPUAnalyzer& operator=(const CGPUAnalyzer&) = delete;

  // The counter's index, registering the name when it is new. A counter
  // keeps its index for the life of the analyzer.
  s32 registerCounter(const core::stringc& name);
  const std::vector<core::stringc>& getCounterNames() const { return mCounterNames; }
  s32 getCpuCounter(E_CPU_COUNTER counter) const { return mCpuCounters[counter]; }

  // The object's index within its category; kept across captures.
  s32 getSubId(const core::stringc& category, const void* object);

  void beginCapture(const SFrameDesc& desc, u32 mode, u32 flags);
  void endCapture();
  // Forgets the last capture: state 0, no frame buffers, draw calls back to
  // the free list, no masks. Registries, skip sets, the render-state stack
  // and the pass-key queue stay.
  void reset();
  // Opens a frame buffer for `desc`, or closes the current one when its
  // SubId is -1.
  void beginFrameBuffer(const SFrameDesc& desc, u32 mode);
  // 0 idle, 1 capturing, 2 captured.
  u32 getState() const { return mState; }
  u32 getFlags() const { return mFlags; }

  CFrameBuffer* getMainFrameBuffer() const { return mMainFrameBuffer.get(); }
  CFrameBuffer* getCurrentFrameBuffer() const { return mCurrentFrameBuffer.get(); }
  const std::vector<CFrameBufferPtr>& getFrameBuffers() const { return mFrameBuffers; }
  const std::vector<CDrawCallPtr>& getDrawCalls() const { return mDrawCalls; }
  CDrawCall* getCurrentDrawCall() const { return mCurrentDrawCall.get(); }
  const std::vector<CCoverageMaskPtr>& getCoverageMasks() const { return mCoverageMasks; }
  SCoverageEncoder& getCoverageEncoder() { return mCoverageEncoder; }

  // Skip lists: they drop draws whether or not a capture runs. An empty
  // range clears a set.
  bool isUidSkipped(u32 uid) const { return mSkippedUids.count(uid) != 0; }
  bool isMaterialKeySkipped(u32 key) const { return mSkippedMaterialKeys.count(key) != 0; }
  bool hasSkipLists() const { return !mSkippedUids.empty() || !mSkippedMaterialKeys.empty(); }
  void setSkippedUids(const u32* first, const u32* last);
  void setSkippedMaterialKeys(const u32* first, const u32* last);

  // Identifies a draw across frames by what is drawn: the material's state
  // key, the primitive stream's layout and vertex range and every vertex
  // stream's layout. Buffer contents are not part of it.
  static u32 computeDrawUid(const video::CMaterialPtr& material, const video::CVertexStreamsPtr& streams,
                            const video::CPrimitiveStream& primitives);

  // Records a draw call; false means the call must not be drawn (its
  // primitive kind is not captured).
  bool beginDrawCall(u32 uid, u32 materialKey, u8 isTransparent, const core::rect<s32>& viewport, u32 primitiveType,
                     u32 primitiveCount, u32 vertexCount, u32 indexCount);
  void endDrawCall();

  // The driver's own part in the replays of a draw call: the state changes
  // and clears between them.
  class IReplayDriver {
   public:
    virtual ~IReplayDriver() = default;
    // Blending and depth writes off; with a stencil value, colour writes
    // off and the value written where a replay passes.
    virtual void setReplayState(u8 stencilValue) = 0;
    // Clears colour (ECB_COLOR) to the colour, or stencil to 0, inside the
    // viewport only.
    virtual void clearViewport(u32 mask, u32 colour, const core::rect<s32>& viewport) = 0;
    // Transform feedback around the measured draw, when the driver has it.
    virtual void beginTransformFeedback(CDrawCall& drawCall) { (void)drawCall; }
    virtual void endTransformFeedback(CDrawCall& drawCall) { (void)drawCall; }
  };
  // One step of the replays of the current draw call (steps 0, 1, 2, ...):
  // true when the driver is to draw it now. Without a current draw call only
  // step 0 draws.
  bool analysisPass(u32 step, IReplayDriver& driver);

  // Appends an empty coverage mask owned by the draw call; its index.
  s32 createCoverageMask(CDrawCall* owner);
  // For each name i: a new mask coding the touched pixels of the draw
  // call's frame buffer having bit 1 << i, the counter set to their number
  // and linked to the mask.
  void addFrameBufferCounters(const char* const* names, s32 count, CDrawCall* drawCall);

  // The replays draw with another shader variant and without the depth
  // test; these put the driver's own back.
  void overrideShaderVariant(s32 variant);
  void restoreShaderVariant();
  void overrideDepthTest(bool enabled);
  void restoreDepthTest();

  video::IVideoDriver* getDriver() const { return mDriver; }
  // The driver's transform-feedback object, made by the driver on first use.
  u32 getTransformFeedbackObject() const { return mTransformFeedback; }
  void setTransformFeedbackObject(u32 object) { mTransformFeedback = object; }
  // Lets go of every query and transform-feedback buffer the draw calls
  // hold and forgets the feedback object: the driver calls it while it can
  // still release them (the results stay).
  void releaseDriverObjects();
  // How long resolve waits for one query result before it counts 0 with a
  // warning (a lost context or a hung GPU would otherwise hold the render
  // thread for good).
  u32 getQueryWaitLimit() const { return mQueryWaitLimitMs; }
  void setQueryWaitLimit(u32 milliseconds) { mQueryWaitLimitMs = milliseconds; }
  static constexpr u32 DEFAULT_QUERY_WAIT_LIMIT_MS = 2000;

  // The replay passes save the driver's state blocks around their changes.
  void pushRenderState(const void* clearStencilBlock, const void* pipelineBlock);
  void popRenderState();
  size_t getRenderStateDepth() const { return mRenderStates.size(); }

  // Material keys that still need a pass description.
  void queuePassDescription(u32 materialKey) { mPassKeyQueue.push_back(materialKey); }
  void clearPassDescriptionQueue() { mPassKeyQueue.clear(); }
  // Sends the queued keys, ascending and once each, to the engine
  // debugger, then empties the queue.
  void flushPassDescriptionQueue();
  // The queued keys as flushPassDescriptionQueue sends them; empties the
  // queue.
  std::vector<u32> takePassDescriptionKeys();

  // The analyzer's part in tinted draws. Not attached to a capture yet: the
  // overlay state is only counted, every pair has id 0 and the fallback
  // leaves the colour as it is, unless a test installs its hooks.
  struct SHooks {
    u16 (*materialColourId)(const video::CMaterial* material, u8 technique) = nullptr;
    void (*colourFallback)(video::SColor& colour) = nullptr;
  };
  static void enterOverlay(u32 state);
  static void leaveOverlay();
  // The overlay state entered last; 0 once left.
  static u32 getOverlayState();
  static u16 getMaterialColourId(const video::CMaterial* material, u8 technique);
  static void colourFallback(video::SColor& colour);
  static void setHooks(const SHooks& hooks);

  // The six query type names in type order.
  static const char* const* getQueryTypeNames();
  static constexpr s32 QUERY_TYPE_COUNT = 6;

 private:
  void recommitMaterial();

  std::map<core::stringc, s32> mCounterMap;
  std::vector<core::stringc> mCounterNames;
  s32 mCpuCounters[ECC_COUNT];
  video::IVideoDriver* mDriver;
  u32 mState = 0;
  CFrameBufferPtr mMainFrameBuffer;
  CFrameBufferPtr mCurrentFrameBuffer;
  std::vector<CFrameBufferPtr> mFrameBuffers;
  CDrawCallPtr mCurrentDrawCall;
  std::vector<CDrawCallPtr> mDrawCalls;
  std::deque<CDrawCallPtr> mFreeDrawCalls;
  std::vector<CCoverageMaskPtr> mCoverageMasks;
  SCoverageEncoder mCoverageEncoder;
  std::deque<SRenderStateSnapshot> mRenderStates;
  std::map<core::stringc, std::shared_ptr<SKeyTable>> mSubIds;
  s32 mSavedShaderVariant = 0;
  bool mSavedDepthTest = false;
  std::set<u32> mSkippedUids;
  std::set<u32> mSkippedMaterialKeys;
  u32 mFlags = 0;
  u32 mTransformFeedback = 0;
  bool mSavedOption = false;
  std::vector<u32> mPassKeyQueue;
  u32 mQueryWaitLimitMs = DEFAULT_QUERY_WAIT_LIMIT_MS;
};

// One recorded draw call: a value per counter index, grown with zeros on
// demand. Objects are recycled across captures.
class CGPUAnalyzer::CDrawCall : public IReferenceCounted {
 public:
  void init(s32 rank, u32 uid, u32 materialKey, u8 isTransparent, const core::rect<s32>& viewport, u32 primitiveType,
            u32 primitiveCount, u32 vertexCount, u32 indexCount, CGPUAnalyzer* analyzer);
  // Grows the values with zeros to counter + 1 when needed, then stores.
  void setValue(s32 counter, s32 value);
  // 0 for a counter beyond the values.
  s32 getValue(s32 counter) const;
  const std::vector<s32>& getValues() const { return mValues; }

  s32 getRank() const { return getValue(ECC_DRAW_RANK); }
  // 1 for points, 2 for lines, 3 for triangles, 0 for any other type.
  s32 getVerticesPerPrimitive() const;
  // (x, y, x + w, y + h).
  core::rect<s32> getViewport() const;
  // The mask linked to a counter, -1 when there is none.
  s32 getCoverageMaskIndex(s32 counter) const;
  void setCoverageMaskIndex(s32 counter, s32 mask) { mCoverageLinks[counter] = mask; }
  const std::map<s32, s32>& getCoverageLinks() const { return mCoverageLinks; }

  CGPUAnalyzer* getAnalyzer() const { return mAnalyzer; }
  CFrameBuffer* getFrameBuffer() const { return mFrameBuffer; }

  // Sets the counter to 0 and, when the driver supports the query type,
  // queues the counter's query (created on first need and kept with the
  // object) to be begun before the measured draw.
  void addQuery(s32 counter, u8 type);
  void beginQueries();
  // Ends every queued query and empties the queue.
  void endQueries();
  size_t getPendingQueryCount() const { return mPendingQueries.size(); }
  const video::IQueryPtr& getQuery(s32 counter) const;
  // The buffer the measured draw's vertices are captured into: made through
  // the driver when absent, then sized for vertices-per-primitive x
  // "cpu_primitive_count" records of four floats. Null when the driver
  // cannot make one.
  const video::IBufferPtr& getTransformFeedbackBuffer();
  const video::IBufferPtr& peekTransformFeedbackBuffer() const { return mTransformFeedbackBuffer; }
  // Lets the buffer go when the driver captured nothing into it, so that
  // resolve reports no capture.
  void releaseTransformFeedbackBuffer() { mTransformFeedbackBuffer = nullptr; }
  // Drops the queries and the buffer (releaseDriverObjects).
  void releaseDriverObjects();
  // Completes the counters at the end of the capture: "fb_sample_filled",
  // the query results and the transform-feedback counters.
  void resolve();

 private:
  void resolveFilled();
  void resolveQueries();
  void resolveTransformFeedback();

  std::vector<s32> mValues;
  CGPUAnalyzer* mAnalyzer = nullptr;
  CFrameBuffer* mFrameBuffer = nullptr;
  std::vector<video::IQueryPtr> mQueries;
  std::vector<video::IQuery*> mPendingQueries;
  std::map<s32, s32> mCoverageLinks;
  video::IBufferPtr mTransformFeedbackBuffer;
};

// A render target drawn into during the capture: its description, its
// position in the analyzer, its analysis mode (1 queries only, 2 colour,
// 3 stencil) and its pixel planes. Plane 0 holds the final image, plane 1
// each replay's result, plane 2 the contents from before the draw call.
class CGPUAnalyzer::CFrameBuffer : public IReferenceCounted {
 public:
  // Frame-buffer types of readPixels.
  enum E_TYPE : u32 { EFBT_COLOUR = 1, EFBT_STENCIL = 4 };
  static constexpr u32 PLANE_COUNT = 4;
  static constexpr u32 NO_FORMAT = 62;

  struct SPlane {
    std::vector<u8> Pixels;          // the whole target, row by row
    std::vector<u8> ViewportPixels;  // staging of a read or write cut to a viewport
    s32 Width = 0;
    s32 Height = 0;
    u32 PixelFormat = NO_FORMAT;
    u32 BytesPerPixel = 0;
  };

  // The mode is the requested one when the analyzer's capture flags ask for
  // the frame buffer to be read, else 1. A target with a side beyond the
  // coverage masks' 16-bit corners is analysed by queries only.
  CFrameBuffer(CGPUAnalyzer* analyzer, s32 index, const SFrameDesc& desc, u32 mode);
  CGPUAnalyzer* getAnalyzer() const { return mAnalyzer; }
  s32 getIndex() const { return mIndex; }
  const SFrameDesc& getDesc() const { return mDesc; }
  u32 getMode() const { return mMode; }
  s32 getWidth() const { return mDesc.Size.Width; }
  s32 getHeight() const { return mDesc.Size.Height; }
  const SPlane& getPlane(u32 plane) const { return mPlanes[plane < PLANE_COUNT ? plane : 0]; }

  // Reads the render target into a plane: the draw call's viewport, or the
  // whole target without a draw call.
  void readPixels(u32 type, u32 plane, const CDrawCall* drawCall);
  // Writes the draw call's viewport of a plane back into the render target.
  void writeBack(u32 plane, const CDrawCall* drawCall);
  // Bounding rectangle and mask of the pixels of the draw call's viewport
  // that differ from the clear value (colour planes) or are non-zero
  // (stencil planes; the mask bytes are ORed with the stencil values).
  void computeTouched(u32 plane, const u32* clearValue, const CDrawCall* drawCall);
  void computeTouched(u32 plane, const u8* clearValue, const CDrawCall* drawCall);
  void clearTouchedMask() { mTouchedMask.clear(); }
  const std::vector<u8>& getTouchedMask() const { return mTouchedMask; }
  // (x0, y0, x1, y1), inclusive.
  const s32* getTouchedRect() const { return mTouched; }
  // An opaque draw call becomes the owner of the touched pixels having `bit`.
  void markOwner(u8 bit, const CDrawCall* drawCall);
  const std::vector<s32>& getPixelOwners() const { return mPixelOwners; }
  // Codes the touched pixels having `bit` into the analyzer's mask
  // `maskIndex`, in frame-buffer pixels; answers their number.
  s32 encodeTouchedBits(u8 bit, s32 maskIndex);
  // Codes the pixels the draw call owns into mask `maskIndex`; answers
  // their number, -1 when it owns every pixel.
  s32 encodeOwnerMask(s32 maskIndex, const CDrawCall* drawCall);

 private:
  // The checks readPixels, writeBack and computeTouched share.
  bool checkPlane(u32 plane, const CDrawCall* drawCall, bool needPixels) const;
  template <class Pixel, class IsTouched>
  void computeTouchedWith(u32 plane, const CDrawCall* drawCall, IsTouched isTouched);
  CCoverageMask* maskAt(s32 maskIndex) const;

  CGPUAnalyzer* mAnalyzer;
  s32 mIndex;
  SFrameDesc mDesc;
  u32 mMode;
  SPlane mPlanes[PLANE_COUNT];
  s32 mTouched[4] = {0x7FFFFFFF, 0x7FFFFFFF, 0, 0};
  std::vector<u8> mTouchedMask;
  std::vector<s32> mPixelOwners;
};

// The pixels of one measurement of one draw call: bounding rectangle, its
// 8 x 8 tiles typed empty, full or mixed, the mixed ones coded as runs or
// as a bitmap, whichever is shorter. Chunk 0 holds the 2-bit tile types,
// chunk 1 the codes of the mixed tiles.
class CGPUAnalyzer::CCoverageMask : public IReferenceCounted {
 public:
  enum E_TILE_TYPE : u8 { ETT_BITMAP = 0, ETT_EMPTY = 1, ETT_FULL = 2, ETT_RUNS = 3 };
  // Mask corners are 16-bit: no side may be longer than this.
  static constexpr s32 MAX_SIDE = 65535;

  // A pixel is in when its 32-bit element equals Test.
  struct SSource32 {
    const u32* Data = nullptr;
    s32 Pitch = 0;  // in elements
    u32 Test = 0;
  };
  // A pixel is in when its byte has a bit in common with Test.
  struct SSource8 {
    const u8* Data = nullptr;
    s32 Pitch = 0;
    u8 Test = 0;
  };

  explicit CCoverageMask(CDrawCall* owner = nullptr) : mOwner(owner) {}
  void reset();
  // Codes a width x height area; answers the total size of the two chunks.
  // An area with a side above MAX_SIDE is refused with an error and leaves
  // the mask empty.
  s32 build(s32 width, s32 height, SCoverageEncoder& encoder, const SSource32& src);
  s32 build(s32 width, s32 height, SCoverageEncoder& encoder, const SSource8& src);

  // Chunk 0 or 1 and its size; any other index is reported and gives null
  // with size 0.
  const u8* getChunk(s32 index, u32& size) const;
  s32 getChunkCount() const { return 2; }
  core::position2d<s32> getOrigin() const;
  core::dimension2d<s32> getSize() const;
  // The pixels in; -1 when every pixel of the coded area is in.
  s32 getPixelCount() const { return mPixelCount; }
  s32 getTileCount() const { return mTileCount; }
  // Tile k's 2-bit type.
  u8 getTileType(s32 k) const { return static_cast<u8>((mTileTypes[k >> 2] >> (2 * (k & 3))) & 3u); }
  CDrawCall* getOwner() const { return mOwner; }
  // Moves the rectangle by (dx, dy), for an area that was a sub-rectangle
  // of its frame buffer.
  void offset(s32 dx, s32 dy);

 private:
  template <class InFn>
  s32 buildWith(s32 width, s32 height, SCoverageEncoder& encoder, InFn isIn);
  u32 tileTypeBytes() const { return static_cast<u32>((2 * mTileCount + 6) >> 3); }

  CDrawCall* mOwner;
  u16 mX0 = 0xFFFF, mY0 = 0xFFFF, mX1 = 0, mY1 = 0;
  std::vector<u8> mTileTypes;
  s32 mTileCount = 0;
  std::unique_ptr<u8[]> mPayload;
  u32 mPayloadSize = 0;
  s32 mPixelCount = 0;
};

}  // namespace orvane::debugger
