// The GPU analyzer's object: counter and sub-id registries, the capture
// state, frame-buffer switching, draw-call recording and the queue of
// material keys that still need a pass description.
#include "orvane/debugger/CGPUAnalyzer.h"

#include <algorithm>
#include <climits>

#include "orvane/debugger/CDebugger.h"
#include "orvane/debugger/viewOptions.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/primitiveCounts.h"
#include "tbx/core/assert.h"
#include "tbx/core/hash.h"

namespace orvane::debugger {

namespace {

// The order must follow the ECC_ enumerators. The constructor registers these names first, in this
// order, and CDrawCall uses the enumerators directly as counter indices.
const char* const CPU_COUNTER_NAMES[CGPUAnalyzer::ECC_COUNT] = {
    "cpu_draw_rank",       "cpu_draw_uid",
    "cpu_primitive_type",  "cpu_primitive_count",
    "cpu_vertex_count",    "cpu_index_count",
    "cpu_vertex_count_per_primitive", "cpu_material_renderer_id",
    "cpu_technique_id",    "cpu_pass_id",
    "cpu_is_transparent",  "cpu_viewport_x",
    "cpu_viewport_y",      "cpu_viewport_w",
    "cpu_viewport_h"};

// Indexed by query type, so the order is part of the interface of getQueryTypeNames. Callers take
// the length from QUERY_TYPE_COUNT.
const char* const QUERY_TYPE_NAMES[CGPUAnalyzer::QUERY_TYPE_COUNT] = {
    "Samples Passed",  "Any Samples Passed", "Any Samples Passed Conservative",
    "Emitted vertex",  "Primitives-written", "Elapsed server time"};

struct SOptionFlag {
  const char* Name;
  u32 Flag;
};

const SOptionFlag OPTION_FLAGS[] = {{"add_points", EGAF_POINTS},
                                    {"add_lines", EGAF_LINES},
                                    {"add_triangles", EGAF_TRIANGLES},
                                    {"read_frame_buffer", EGAF_READ_FRAME_BUFFER}};

// The capture flag a primitive type needs; 0 for a type above 8, which is
// recorded whatever the flags.
u32 flagOfPrimitiveType(u32 type) {
  // The tests build on each other and must stay in ascending order: type 5 fails the first two and
  // gives EGAF_TRIANGLES.
  if (type == 0) return EGAF_POINTS;
  if (type <= 3) return EGAF_LINES;
  if (type <= 6) return EGAF_TRIANGLES;
  if (type <= 8) return EGAF_QUADS;
  return 0;
}

}  // namespace

// Only adds flags. A value of 0 does not clear a flag set earlier, and an unknown option changes
// nothing, so the caller supplies the starting value.
void parseGPUAnalyzerOption(u32& flags, const core::stringc& option, u32 value) {
  if (value == 0) return;
  for (const SOptionFlag& entry : OPTION_FLAGS)
    if (option == entry.Name) flags |= entry.Flag;
}

// The registry is empty at this point, so name i receives index i. A counter registered before
// this loop would shift the built-in ones away from their enumerators.
CGPUAnalyzer::CGPUAnalyzer(video::IVideoDriver* driver) : mDriver(driver) {
  for (s32 i = 0; i < ECC_COUNT; ++i) mCpuCounters[i] = registerCounter(CPU_COUNTER_NAMES[i]);
}

CGPUAnalyzer::~CGPUAnalyzer() = default;

// Registering a known name returns its old index. New indices are dense, because the index is the
// size of the name list before the push; map and list must therefore grow together.
s32 CGPUAnalyzer::registerCounter(const core::stringc& name) {
  const auto found = mCounterMap.find(name);
  if (found != mCounterMap.end()) return found->second;
  const s32 index = static_cast<s32>(mCounterNames.size());
  mCounterMap.emplace(name, index);
  mCounterNames.push_back(name);
  return index;
}

// Numbers an object within its category, from 0 in the order of first request: A gives 0, B gives
// 1, and A again gives 0. reset() leaves the tables alone, so the numbers carry over from one
// capture to the next. The pointer is used only as a key and is not dereferenced.
s32 CGPUAnalyzer::getSubId(const core::stringc& category, const void* object) {
  std::shared_ptr<SKeyTable>& table = mSubIds[category];
  if (!table) table = std::make_shared<SKeyTable>();
  // Keyed by the whole pointer value: two objects never share a number.
  const std::uintptr_t key = reinterpret_cast<std::uintptr_t>(object);
  const auto found = table->Indices.find(key);
  if (found != table->Indices.end()) return found->second;
  const s32 index = static_cast<s32>(table->Objects.size());
  table->Indices.emplace(key, index);
  table->Objects.push_back(key);
  return index;
}

void CGPUAnalyzer::beginCapture(const SFrameDesc& frameDesc, u32 mode, u32 flags) {
  // Must come first: it empties the frame-buffer list, so the main buffer created below gets index
  // 0.
  reset();
  // beginFrameBuffer takes -1 as a request to close a buffer, so with it no main buffer would be
  // created.
  TBX_ASSERT(frameDesc.SubId != -1);
  mFlags = flags;
  beginFrameBuffer(frameDesc, mode);
  mMainFrameBuffer = mCurrentFrameBuffer;
  // The state is 0 after a reset, 1 during a capture and 2 once it has ended.
  mState = 1;
  if (mDriver) {
    // Read before it is overwritten; endCapture puts this value back.
    mSavedOption = mDriver->getOption(video::EVDO_ANALYZER_CAPTURE);
    mDriver->setOption(video::EVDO_ANALYZER_CAPTURE, true);
  }
}

void CGPUAnalyzer::endCapture() {
  for (const CDrawCallPtr& drawCall : mDrawCalls) drawCall->resolve();
  // Cleared before the closing call below, which falls back to the main buffer. The current buffer
  // thus ends up null as well, and the mode passed with the call is not used.
  mMainFrameBuffer = nullptr;
  SFrameDesc closing;
  closing.SubId = -1;
  beginFrameBuffer(closing, 2);
  if (mDriver) mDriver->setOption(video::EVDO_ANALYZER_CAPTURE, mSavedOption);
  mState = 2;
}

void CGPUAnalyzer::reset() {
  mState = 0;
  mCurrentFrameBuffer = nullptr;
  mFrameBuffers.clear();
  mCurrentDrawCall = nullptr;
  // Finished draw calls are pooled, and beginDrawCall takes them from there before it allocates.
  // Counters, sub-ids and skip sets are not part of a capture and stay.
  for (const CDrawCallPtr& drawCall : mDrawCalls) mFreeDrawCalls.push_back(drawCall);
  mDrawCalls.clear();
  mCoverageMasks.clear();
}

// A SubId of -1 closes the current buffer: its colour is read back, then the main buffer becomes
// current. Buffers do not nest; after main, B and C, closing C leads back to main, not to B.
void CGPUAnalyzer::beginFrameBuffer(const SFrameDesc& desc, u32 mode) {
  if (desc.SubId == -1) {
    if (mCurrentFrameBuffer) mCurrentFrameBuffer->readPixels(CFrameBuffer::EFBT_COLOUR, 0, nullptr);
    mCurrentFrameBuffer = mMainFrameBuffer;
    return;
  }
  mCurrentFrameBuffer = new CFrameBuffer(this, static_cast<s32>(mFrameBuffers.size()), desc, mode);
  mFrameBuffers.push_back(mCurrentFrameBuffer);
}

// Replaces the whole set with the half-open range from first to last. A null pointer for either
// leaves the set empty.
void CGPUAnalyzer::setSkippedUids(const u32* first, const u32* last) {
  mSkippedUids.clear();
  if (first && last) mSkippedUids.insert(first, last);
}

void CGPUAnalyzer::setSkippedMaterialKeys(const u32* first, const u32* last) {
  mSkippedMaterialKeys.clear();
  if (first && last) mSkippedMaterialKeys.insert(first, last);
}

// Identifies a draw by its material state and its geometry layout. No rank goes in, so a draw
// repeated with the same state keeps its uid, and two identical draws share one. The order of the
// steps is part of the result: moving one changes the uids.
u32 CGPUAnalyzer::computeDrawUid(const video::CMaterialPtr& material, const video::CVertexStreamsPtr& streams,
                                 const video::CPrimitiveStream& primitives) {
  u32 h = 0;
  if (material) {
    const u64 key = material->getStateKey(material->getTechnique());
    const u32 hi = static_cast<u32>(key >> 32);
    const u32 lo = static_cast<u32>(key);
    // Folds the 64-bit key to 32 bits so that both halves count. With hi 1 and lo 2 the sum is 2 +
    // 64 + 0 = 66, and 1 ^ 66 gives 67.
    h = hi ^ (lo + (hi << 6) + (hi >> 2));
  }
  u32 seed = tbx::HashCombine(0, h);
  const u32 type = primitives.getType();
  const u32 count = primitives.getIndexCount();
  seed = tbx::HashCombine(seed, type);
  seed = tbx::HashCombine(seed, static_cast<u32>(primitives.getIndexType()));
  seed = tbx::HashCombine(seed, video::getPrimitiveCount(type, count));
  seed = tbx::HashCombine(seed, video::getTriangleCount(type, count));
  seed = tbx::HashCombine(seed, count);
  seed = tbx::HashCombine(seed, primitives.getFirstVertex());
  seed = tbx::HashCombine(seed, primitives.getVertexEnd());
  if (streams) {
    for (u32 i = 0; i < streams->getStreamCount(); ++i) {
      const video::SVertexStream& stream = streams->getStream(i);
      seed = tbx::HashCombine(seed, stream.getOffset());
      seed = tbx::HashCombine(seed, stream.getValueType());
      seed = tbx::HashCombine(seed, stream.getArraySize());
      seed = tbx::HashCombine(seed, stream.getStride());
    }
  }
  return seed;
}

// Returns false if the capture flags exclude the primitive type. No draw call is open then, and
// endDrawCall must not follow. Draw calls do not nest: the previous one has to be ended first.
bool CGPUAnalyzer::beginDrawCall(u32 uid, u32 materialKey, u8 isTransparent, const core::rect<s32>& viewport,
                                 u32 primitiveType, u32 primitiveCount, u32 vertexCount, u32 indexCount) {
  TBX_ASSERT(mCurrentDrawCall == 0);
  const u32 needed = flagOfPrimitiveType(primitiveType);
  if (needed != 0 && (mFlags & needed) == 0) return false;
  if (!mFreeDrawCalls.empty()) {
    mCurrentDrawCall = mFreeDrawCalls.back();
    mFreeDrawCalls.pop_back();
  } else {
    mCurrentDrawCall = new CDrawCall;
  }
  // Ranks start at 1: with two draw calls finished, this one gets 3. init also clears what a
  // pooled object still holds from its last use.
  mCurrentDrawCall->init(static_cast<s32>(mDrawCalls.size()) + 1, uid, materialKey, isTransparent, viewport,
                         primitiveType, primitiveCount, vertexCount, indexCount, this);
  return true;
}

void CGPUAnalyzer::endDrawCall() {
  TBX_ASSERT(mCurrentDrawCall);
  if (!mCurrentDrawCall) return;
  // A draw call joins the list only here, so its rank from beginDrawCall is its position plus one,
  // and the progress sent below includes it.
  mDrawCalls.push_back(mCurrentDrawCall);
  mCurrentDrawCall = nullptr;
  if (CDebugger* debugger = CDebugger::getInstance()) debugger->sendAnalysisProgress(u32(mDrawCalls.size()));
}

void CGPUAnalyzer::overrideShaderVariant(s32 variant) {
  const s32 current = s32(getShaderVariantSelector());
  if (variant == current) return;
  mSavedShaderVariant = current;
  setShaderVariantSelector(u32(variant));
  recommitMaterial();
}

void CGPUAnalyzer::restoreShaderVariant() {
  if (mSavedShaderVariant == s32(getShaderVariantSelector())) return;
  setShaderVariantSelector(u32(mSavedShaderVariant));
  recommitMaterial();
}

void CGPUAnalyzer::recommitMaterial() {
  if (!mDriver) return;
  const video::CMaterialPtr material = mDriver->getCurrentMaterial();
  if (!material) return;
  // A full commit: the new variant's programs take effect.
  material->setDirty();
  mDriver->setMaterialInternal(material, mDriver->getCurrentTechnique(), mDriver->getCurrentAttributeMap());
}

// There is room for one saved value, so each override needs its restore before the next; a second
// override in between would save the overridden state.
void CGPUAnalyzer::overrideDepthTest(bool enabled) {
  if (!mDriver) return;
  mSavedDepthTest = mDriver->getDepthTestEnable();
  mDriver->setDepthTestEnable(enabled);
}

void CGPUAnalyzer::restoreDepthTest() {
  if (mDriver) mDriver->setDepthTestEnable(mSavedDepthTest);
}

// The pointers must be non-null and refer to an SFramebufferState and an SRenderState, in this
// order. Both blocks are copied, so later changes by the caller do not affect the snapshot.
void CGPUAnalyzer::pushRenderState(const void* clearStencilBlock, const void* pipelineBlock) {
  SRenderStateSnapshot snapshot;
  snapshot.ClearStencil = *static_cast<const video::SFramebufferState*>(clearStencilBlock);
  snapshot.Pipeline = *static_cast<const video::SRenderState*>(pipelineBlock);
  mRenderStates.push_back(snapshot);
}

void CGPUAnalyzer::popRenderState() {
  if (mRenderStates.empty()) {
    TBX_ASSERT_MSG(false, "Empty render states stack");
    return;
  }
  if (mDriver) mDriver->restoreStateBlocks(mRenderStates.back().ClearStencil, mRenderStates.back().Pipeline);
  // Popped even without a driver, so pushes and pops stay balanced. It follows the restore, which
  // still refers to the top entry.
  mRenderStates.pop_back();
}

// Hands over the queued keys and leaves the queue empty. unique removes only neighbouring
// duplicates, so the sort must precede it: 7, 3, 7 becomes 3, 7.
std::vector<u32> CGPUAnalyzer::takePassDescriptionKeys() {
  std::vector<u32> keys;
  keys.swap(mPassKeyQueue);
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  return keys;
}

void CGPUAnalyzer::flushPassDescriptionQueue() {
  const std::vector<u32> keys = takePassDescriptionKeys();
  if (keys.empty()) return;
  if (CDebugger* debugger = CDebugger::getInstance())
    debugger->sendPassDescriptions(keys.data(), static_cast<s32>(keys.size()));
}

const char* const* CGPUAnalyzer::getQueryTypeNames() { return QUERY_TYPE_NAMES; }

// ---- draw calls ----

void CGPUAnalyzer::CDrawCall::init(s32 rank, u32 uid, u32 materialKey, u8 isTransparent,
                                   const core::rect<s32>& viewport, u32 primitiveType, u32 primitiveCount,
                                   u32 vertexCount, u32 indexCount, CGPUAnalyzer* analyzer) {
  TBX_ASSERT(mPendingQueries.empty());
  mCoverageLinks.clear();
  mValues.clear();
  mAnalyzer = analyzer;
  // The draw belongs to the buffer current at its start, even if another one is begun before it
  // ends.
  mFrameBuffer = analyzer ? analyzer->getCurrentFrameBuffer() : nullptr;

  setValue(ECC_DRAW_RANK, rank);
  setValue(ECC_DRAW_UID, static_cast<s32>(uid));
  setValue(ECC_PRIMITIVE_TYPE, static_cast<s32>(primitiveType));
  setValue(ECC_PRIMITIVE_COUNT, static_cast<s32>(primitiveCount));
  setValue(ECC_VERTEX_COUNT, static_cast<s32>(vertexCount));
  setValue(ECC_INDEX_COUNT, static_cast<s32>(indexCount));
  // Computed from the stored primitive type, so it must come after ECC_PRIMITIVE_TYPE is set.
  setValue(ECC_VERTEX_COUNT_PER_PRIMITIVE, getVerticesPerPrimitive());
  // The key holds the renderer id in bits 0 to 15, the technique in 16 to 23 and the pass in 24 to
  // 31: 0x02010005 gives renderer 5, technique 1 and pass 2.
  setValue(ECC_MATERIAL_RENDERER_ID, static_cast<s32>(materialKey & 0xFFFFu));
  setValue(ECC_TECHNIQUE_ID, static_cast<s32>((materialKey >> 16) & 0xFFu));
  setValue(ECC_PASS_ID, static_cast<s32>(materialKey >> 24));
  setValue(ECC_IS_TRANSPARENT, isTransparent);

  // Clipped to the frame buffer; without one only the lower edges clamp.
  const s32 width = mFrameBuffer ? mFrameBuffer->getWidth() : INT_MAX;
  const s32 height = mFrameBuffer ? mFrameBuffer->getHeight() : INT_MAX;
  const s32 x1 = std::min(viewport.LowerRightCorner.X, width);
  const s32 y1 = std::min(viewport.LowerRightCorner.Y, height);
  // The upper left corner is limited by the clipped lower right one, so the size is never
  // negative. In a buffer 100 wide, a viewport from 120 to 150 gives x1 = 100, x0 = 100 and width
  // 0; one from -10 to 50 gives x0 = 0 and width 50.
  const s32 x0 = std::min(std::max(viewport.UpperLeftCorner.X, 0), x1);
  const s32 y0 = std::min(std::max(viewport.UpperLeftCorner.Y, 0), y1);
  setValue(ECC_VIEWPORT_X, x0);
  setValue(ECC_VIEWPORT_Y, y0);
  setValue(ECC_VIEWPORT_W, x1 - x0);
  setValue(ECC_VIEWPORT_H, y1 - y0);
}

// Grows the list as needed and fills the gap with zeros: with 15 values stored, setting counter 20
// makes it 21 long, with 15 to 19 at 0. A negative index is ignored.
void CGPUAnalyzer::CDrawCall::setValue(s32 counter, s32 value) {
  if (counter < 0) return;
  if (static_cast<size_t>(counter) >= mValues.size()) mValues.resize(static_cast<size_t>(counter) + 1, 0);
  mValues[static_cast<size_t>(counter)] = value;
}

// A counter that was not set reads as 0, just like one recorded as 0.
s32 CGPUAnalyzer::CDrawCall::getValue(s32 counter) const {
  if (counter < 0 || static_cast<size_t>(counter) >= mValues.size()) return 0;
  return mValues[static_cast<size_t>(counter)];
}

s32 CGPUAnalyzer::CDrawCall::getVerticesPerPrimitive() const {
  const s32 type = getValue(ECC_PRIMITIVE_TYPE);
  if (type == 0) return 1;
  if (type >= 1 && type <= 3) return 2;
  if (type >= 4 && type <= 6) return 3;
  return 0;
}

// Gives the viewport as clipped by init, not as passed in. The size is stored, so the lower right
// corner is added up again.
core::rect<s32> CGPUAnalyzer::CDrawCall::getViewport() const {
  const s32 x = getValue(ECC_VIEWPORT_X);
  const s32 y = getValue(ECC_VIEWPORT_Y);
  return core::rect<s32>(x, y, x + getValue(ECC_VIEWPORT_W), y + getValue(ECC_VIEWPORT_H));
}

// Returns -1 for a counter without a linked mask, so callers must test for it before using the
// result as an index.
s32 CGPUAnalyzer::CDrawCall::getCoverageMaskIndex(s32 counter) const {
  const auto found = mCoverageLinks.find(counter);
  return found == mCoverageLinks.end() ? -1 : found->second;
}

}  // namespace orvane::debugger
