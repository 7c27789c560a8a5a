// The OpenGL driver's draws: the per-draw loop over the technique's passes
// (state, commit, vertex attributes, the stream checks), the OpenGL draw call
// with its hints about data still read from client memory, redraws, and
// clears with the write masks they need.
#include <optional>

#include "CCommonGLBuffer.h"
#include "CCommonGLDriver.h"
#include "SDebugViewBlendScope.h"
#include "orvane/core/profilerCategories.h"
#include "orvane/debugger/CDebugger.h"
#include "orvane/debugger/CGPUAnalyzer.h"
#include "orvane/debugger/viewOptions.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CMaterialRenderer.h"
#include "orvane/video/primitiveCounts.h"
#include "tbx/core/assert.h"
#include "tbx/debugger/profiler.h"

namespace orvane::video {

namespace {

// Indexed by the primitive type's number, so the entries must stay in the order of the EPT values:
// index 0 gives GL_POINTS and index 8, the last, gives GL_QUADS. drawPrimitives rejects a type
// above EPT_QUADS before it looks here.
constexpr GLenum PRIMITIVE_TYPES[] = {GL_POINTS,         GL_LINE_STRIP, GL_LINE_LOOP,  GL_LINES, GL_TRIANGLE_STRIP,
                                      GL_TRIANGLE_FAN,   GL_TRIANGLES,  GL_QUAD_STRIP, GL_QUADS};
// Indexed by the index type's number, from 8-bit to 32-bit indices. drawPrimitives returns on a
// type above EIT_32BIT before it reads the table.
constexpr GLenum INDEX_TYPES[] = {GL_UNSIGNED_BYTE, GL_UNSIGNED_SHORT, GL_UNSIGNED_INT};

// The coverage buffer of drivers that sample coverage (feature 47).
constexpr u32 COVERAGE_SAMPLING_FEATURE = 47;
// glClear rejects a mask with bits it does not know, so clearBuffersImpl adds this one only when
// the driver reports the feature above.
constexpr GLbitfield COVERAGE_BUFFER_BIT = 0x8000;

// Yields the renderer of the current material, or null when there is no material, no technique, no
// renderer, or a technique number past the renderer's count. A non-null result therefore means
// that technique is a valid index for getPassCount and getPass. technique is written even when the
// result is null, and analyzeDraw uses it in that case.
const CMaterialRenderer* currentRenderer(const IVideoDriver& driver, u8& technique) {
  technique = driver.getCurrentTechnique();
  const CMaterialPtr& material = driver.getCurrentMaterial();
  if (!material || technique == IVideoDriver::NO_TECHNIQUE) return nullptr;
  const CMaterialRenderer* renderer = material->getMaterialRenderer().get();
  return renderer && technique < renderer->getTechniqueCount() ? renderer : nullptr;
}

// Which client-memory hint a draw earns; null when it reads no client memory.
const char* clientDataWarning(bool clientVertices, bool bufferVertices, bool clientIndices) {
  // With vertices from buffers, client indices alone can earn a hint. The null result is for a
  // draw that reads nothing from client memory.
  if (!clientVertices) return clientIndices ? "[Orvane] perf warning: client index" : nullptr;
  if (bufferVertices)
    return clientIndices ? "[Orvane] perf warning: mix client/buffer vertex | client index"
                         : "[Orvane] perf warning: mix client/buffer vertex";
  return clientIndices ? "[Orvane] perf warning: all client only" : "[Orvane] perf warning: vertex client only";
}

}  // namespace

// ---- the per-draw loop ----

void CCommonGLDriver::drawImpl(const CVertexStreams* vertexStreams, const CPrimitiveStream& primitiveStream,
                               u32 instanceCount, const CMaterialVertexAttributeMap* attributeMap) {
  // The assertion reports a nested draw and the test below still refuses it where assertions are
  // compiled out. Once the flag is set, every way out of the method has to clear it, or later
  // draws would be refused.
  TBX_ASSERT_MSG(!mDrawInProgress, "drawImpl is not re-entrant");
  if (mDrawInProgress) return;
  const debugger::SScopedEvent event(instanceCount < 2 ? debugger::EDE_DRAW_IMPL : debugger::EDE_DRAW_IMPL_INSTANCED);
  mDrawInProgress = true;
  // The flag is raised for the length of this one call and lowered before anything else runs.
  setFlags(EDF_APPLY_TARGET, true);
  applyRenderTarget();
  setFlags(EDF_APPLY_TARGET, false);
  // False means that the analyzer wants this draw left out. The test comes before the arguments
  // are recorded and counted, so a skipped draw adds nothing to the statistics, and a later redraw
  // still refers to the draw before it.
  if (!analyzeDraw(vertexStreams, primitiveStream)) {
    mDrawInProgress = false;
    return;
  }
  recordDrawArguments(vertexStreams, attributeMap, instanceCount);
  // Counted outside the loops below, so a draw with three passes or several analyzer replays still
  // counts as one call.
  countDrawCall(primitiveStream);
  if (getMode2D() != 1) setMode2D(2);

  u8 technique = NO_TECHNIQUE;
  const CMaterialRenderer* renderer = currentRenderer(*this, technique);
  // Without a material nothing says how to draw: no program, no pass.
  const u8 passCount = renderer ? renderer->getPassCount(technique) : 0;
  const CMaterialVertexAttributeMap* map = resolveAttributeMap(vertexStreams, attributeMap, passCount);
  // Without a capture gpuAnalysisPass accepts step 0 and refuses step 1, so the body runs once.
  // During a capture the analyzer decides how often the draw is repeated.
  for (u32 k = 0; gpuAnalysisPass(k); ++k) {
    // State is checked inside the loop because the replay driver may change it between steps, as
    // setReplayState does when it marks the render state changed.
    if (isFramebufferStateDirty()) applyFrameBufferState(*getFramebufferState());
    if (isRenderStateDirty()) applyRenderState(getRenderState());
    const void* indexBase = prepareBuffer(primitiveStream.getIndexBuffer().get());
    for (u8 h = 0; h < passCount; ++h) drawPass(h, vertexStreams, map, primitiveStream, indexBase, instanceCount);
  }
  // Must follow the last replay, since the analyzer's draw call stays open across all the steps.
  closeAnalyzedDraw();
  mDrawInProgress = false;
}

// Draws one pass: commits it, sets the vertex attributes for the program this made current,
// applies leftover state changes, then issues the draw. The order matters, because the attributes
// depend on the program and the draw depends on both.
void CCommonGLDriver::drawPass(u8 pass, const CVertexStreams* vertexStreams,
                               const CMaterialVertexAttributeMap* attributeMap, const CPrimitiveStream& primitiveStream,
                               const void* indexBase, u32 instanceCount) {
  // Cleared for each pass so that bits of an earlier pass cannot reach this draw's client-memory
  // hint. After the last pass the masks keep their values, and redrawImpl reads them again.
  mClientAttributeMask = 0;
  mBufferAttributeMask = 0;
  mConstantAttributeMask = 0;
  commitPass(pass, vertexStreams, attributeMap);
  // A pass whose program could not be made current draws nothing.
  if (!getCurrentProgram()) return;
  // bound is the mask of attributes that the stream check below works with. A draw without streams
  // passes that check only when bound is 0.
  const u32 bound = setVertexAttributes(getCurrentProgram(), vertexStreams, attributeMap, pass);
  // The debugger's visualisation tints this draw alone.
  const SDebugViewBlendScope debugView(*this, getRenderState().BlendColor, getCurrentMaterial().get(),
                                       getCurrentTechnique());
  // drawImpl applied the state before the pass was committed. Whatever has marked it dirty since
  // then must reach OpenGL before the draw, and before the shadow is read below.
  if (isRenderStateDirty()) applyRenderState(getRenderState());
  const SRenderState& shadow = getShadowRenderState();
  // OpenGL writes no depth while the depth test is off, even with the depth mask on, so both are
  // needed. The same holds for stencil, where the low 8 bits of the combined masks are the stencil
  // write mask: with a mask of 0 the test may run but nothing is written.
  if (shadow.DepthTestEnable && shadow.DepthMask) mDepthWritten = true;
  if (shadow.StencilTestEnable && (getShadowFramebufferState().StencilAndColorMasks & 0xFF) != 0)
    mStencilWritten = true;
  // Without streams only a draw that reads none passes.
  if (getOption(EVDO_VALIDATE_PRIMITIVES) &&
      !(vertexStreams ? primitiveStream.checkVertexStreams(*vertexStreams, bound, instanceCount) : bound == 0))
    return;
  // The analyzer's capture of the measured draw's vertices: the first pass
  // whose program records its position.
  const bool capture = mFeedbackMode != 0 && !mFeedbackCaptured && currentProgramRecordsPosition();
  // Capture starts after the program and state are final, because OpenGL does not allow the
  // program to change while feedback is active. drawPrimitives may return early without drawing,
  // but control still comes back here, so begin and end stay paired.
  if (capture) {
    mFunctions.beginTransformFeedback(mFeedbackMode);
    assertGLContext();
  }
  drawPrimitives(primitiveStream, shadow.PolygonModeFront, mClientAttributeMask, mBufferAttributeMask, indexBase,
                 instanceCount);
  if (capture) {
    mFunctions.endTransformFeedback();
    assertGLContext();
    // Keeps later passes and replay steps from writing over the vertices already captured, until
    // feedback is armed again.
    mFeedbackCaptured = true;
  }
}

// Repeats a draw with the program, vertex attributes and state that the last pass left behind. It
// commits nothing and applies no target, so the caller must have made a matching drawImpl before
// it.
void CCommonGLDriver::redrawImpl(const CPrimitiveStream& primitiveStream, u32 instanceCount,
                                 const CMaterialVertexAttributeMap* attributeMap) {
  TBX_ASSERT_MSG(!mDrawInProgress, "redrawImpl is not re-entrant");
  if (mDrawInProgress) return;
  mDrawInProgress = true;
  tbx::debugger::ProfilerScope scope(instanceCount < 2 ? "[Orvane] CCommonGLDriver : redrawImpl"
                                                       : "[Orvane] CCommonGLDriver : redrawImpl instanced",
                                     nullptr, DriverRenderCategory());
  // The streams stay those of the last draw. An attribute map passed in replaces the recorded one,
  // and null keeps it.
  recordDrawArguments(mLastVertexStreams.get(), attributeMap ? attributeMap : mLastAttributeMap.get(),
                      instanceCount);
  countDrawCall(primitiveStream);
  const void* indexBase = prepareBuffer(primitiveStream.getIndexBuffer().get());
  u8 technique = NO_TECHNIQUE;
  const CMaterialRenderer* renderer = currentRenderer(*this, technique);
  const u8 passCount = renderer ? renderer->getPassCount(technique) : 0;
  // Only one pass's setup is still in OpenGL, so a technique of two or more passes cannot be
  // repeated from it. Such a technique draws nothing, and neither does a missing renderer, which
  // gives a count of 0.
  TBX_ASSERT_MSG(passCount <= 1, "redrawImpl of a technique with %u passes", passCount);
  if (passCount == 1)
    drawPrimitives(primitiveStream, getShadowRenderState().PolygonModeFront, mClientAttributeMask,
                   mBufferAttributeMask, indexBase, instanceCount);
  mDrawInProgress = false;
}

void CCommonGLDriver::recordDrawArguments(const CVertexStreams* vertexStreams,
                                          const CMaterialVertexAttributeMap* attributeMap, u32 instanceCount) {
  // The members point to non-const objects, hence the casts. redrawImpl reads the streams and the
  // map back from here.
  mLastVertexStreams = const_cast<CVertexStreams*>(vertexStreams);
  mLastAttributeMap = const_cast<CMaterialVertexAttributeMap*>(attributeMap);
  mLastInstanceCount = instanceCount;
}

void CCommonGLDriver::countDrawCall(const CPrimitiveStream& primitiveStream) {
  u8 technique = NO_TECHNIQUE;
  const CMaterialRenderer* renderer = currentRenderer(*this, technique);
  // The first pass's blend state decides for the whole technique, however many passes follow.
  const bool blended = renderer && renderer->getPassCount(technique) > 0 &&
                       renderer->getPass(technique, 0).RenderState.BlendEnable;
  SFrameStatistics& statistics = getFrameStatistics();
  // Counter 0 sums primitives. The next line picks one of counters 1 to 4: an unblended draw in 2D
  // mode adds to 1, and a blended draw outside it adds to 3 + 1 = 4.
  statistics.Counters[0] += getPrimitiveCount(primitiveStream.getPrimitiveType(), primitiveStream.getCount());
  // Draw calls inside 2D mode, unblended and blended, then outside it.
  ++statistics.Counters[(getMode2D() == 1 ? 1 : 3) + (blended ? 1 : 0)];
}

const CMaterialVertexAttributeMap* CCommonGLDriver::resolveAttributeMap(
    const CVertexStreams* vertexStreams, const CMaterialVertexAttributeMap* attributeMap, u8 passCount) {
  // The caller's map wins, then the driver's current map, and only then one derived from the
  // streams. The result is a plain pointer that the caller of this method does not own.
  if (attributeMap) return attributeMap;
  if (getCurrentAttributeMap()) return getCurrentAttributeMap().get();
  if (!vertexStreams || passCount == 0) return nullptr;
  // Every pass reads each attribute from the stream that carries it.
  const u32 mask = vertexStreams->getAttributeMask();
  // The derived map is kept between draws and rebuilt when the streams carry other attributes or
  // the map has too few passes. A map built for 3 passes also serves a technique with 2, but one
  // built for 1 pass is replaced when 3 are needed.
  if (!mStreamAttributeMap || mStreamAttributeMapMask != mask || mStreamAttributeMap->getPassCount() < passCount) {
    const CVertexAttributeMapPtr streams = new CVertexAttributeMap(*vertexStreams);
    mStreamAttributeMap = new CMaterialVertexAttributeMap(passCount);
    for (u32 pass = 0; pass < passCount; ++pass) mStreamAttributeMap->setAttributeMap(pass, streams);
    mStreamAttributeMapMask = mask;
  }
  return mStreamAttributeMap.get();
}

// ---- the GPU analyzer ----
// While the analyzer captures, a draw is recorded and replayed in the steps
// the analyzer asks for; the driver makes the state changes and clears.

bool CCommonGLDriver::analyzeDraw(const CVertexStreams* vertexStreams, const CPrimitiveStream& primitiveStream) {
  // Returns whether the draw should go on. With no analyzer, or with one that neither captures nor
  // has skip lists, it says yes before any key or identifier is computed, which keeps ordinary
  // draws cheap.
  debugger::CGPUAnalyzer* analyzer = findGPUAnalyzer();
  if (!analyzer) return true;
  const bool capturing = analyzer->getState() == 1;
  const bool skipping = analyzer->hasSkipLists();
  if (!capturing && !skipping) return true;
  u8 technique = NO_TECHNIQUE;
  const CMaterialRenderer* renderer = currentRenderer(*this, technique);
  // Joins renderer and technique into one number, the technique from bit 16 up. Renderer 5 with
  // technique 2 gives 5 | 0x20000 = 0x20005. A missing renderer or technique counts as 0.
  const u32 key = (renderer ? u32(renderer->getID()) : 0u) | (u32(technique == NO_TECHNIQUE ? 0 : technique) << 16);
  const u32 uid = debugger::CGPUAnalyzer::computeDrawUid(
      getCurrentMaterial(), CVertexStreamsPtr(const_cast<CVertexStreams*>(vertexStreams)), primitiveStream);
  // Skip lists also work while nothing is captured. A draw is left out when either its material
  // key or its own identifier is listed.
  if (skipping && (analyzer->isMaterialKeySkipped(key) || analyzer->isUidSkipped(uid))) return false;
  if (!capturing) return true;
  const bool transparent = renderer && renderer->getPassCount(technique) > 0 &&
                           renderer->getPass(technique, 0).RenderState.BlendEnable;
  const u32 type = primitiveStream.getPrimitiveType();
  return analyzer->beginDrawCall(uid, key, transparent ? 1 : 0, getViewPort(), type,
                                 getPrimitiveCount(type, primitiveStream.getCount()),
                                 vertexStreams ? vertexStreams->getVertexCount() : 0, primitiveStream.getCount());
}

void CCommonGLDriver::closeAnalyzedDraw() {
  debugger::CGPUAnalyzer* analyzer = findGPUAnalyzer();
  // Closes a call only if one is open, so it does no harm after a draw for which the analyzer
  // opened none.
  if (analyzer && analyzer->getState() == 1 && analyzer->getCurrentDrawCall()) analyzer->endDrawCall();
}

// Prepares a replay that must not disturb the picture: no blending and no depth writes. A non-zero
// stencilValue also turns colour writes off and makes each fragment that passes the depth test
// write that value to the stencil buffer.
void CCommonGLDriver::setReplayState(u8 stencilValue) {
  SRenderState& state = getRenderStateForChange();
  state.BlendEnable = 0;
  state.DepthMask = 0;
  if (stencilValue != 0) {
    state.StencilTestEnable = 1;
    state.StencilFunc = ECF_ALWAYS;
    state.StencilFuncRef = stencilValue;
    state.StencilFuncMask = 0xFF;
    state.StencilOpFail = ESO_KEEP;
    state.StencilOpZFail = ESO_KEEP;
    state.StencilOpZPass = ESO_REPLACE;
    // Only the bits of the value are writable. With stencilValue 4 the mask is 4 as well, so bit 2
    // is set and the other stencil bits stay as they were.
    setStencilWriteMask(stencilValue);
    setColorMask(0);
  }
  markRenderStateChanged();
}

void CCommonGLDriver::clearInViewport(u32 mask, const core::rect<s32>& viewport) {
  const IRenderTarget* target = getCurrentRenderTarget();
  if (!target) return;
  // glClear ignores the viewport but obeys the scissor, so the scissor confines the clear.
  // Afterwards the target's own scissor is put back, which is why a missing target ends the method
  // early.
  setScissor(true, viewport);
  clearBuffersImpl(mask);
  setScissor(target->getScissorTest(), target->getScissor());
}

bool CCommonGLDriver::canCaptureFeedback() const {
  // Names the entry points that arming, drawing and disarming call. Testing them together here
  // means a capture is never begun that could not be ended.
  return queryFeature(TRANSFORM_FEEDBACK_FEATURE) && mFunctions.pGlGenTransformFeedbacks &&
         mFunctions.pGlBindTransformFeedback && mFunctions.pGlBeginTransformFeedback &&
         mFunctions.pGlEndTransformFeedback && mFunctions.pGlBindBufferBase && mFunctions.pGlBindBuffer;
}

void CCommonGLDriver::armFeedback(GLenum mode, IBuffer* buffer, debugger::CGPUAnalyzer& analyzer) {
  auto* feedback = dynamic_cast<CBuffer*>(buffer);
  // Any early return leaves mFeedbackMode as it was, normally 0. drawPass then captures nothing,
  // and endTransformFeedback drops the draw call's buffer.
  if (mode == 0 || !feedback || feedback->getSize() == 0 || !canCaptureFeedback()) return;
  // The buffer's storage, made by OpenGL without content.
  feedback->bind();
  const u32 name = feedback->isBound() ? feedback->getGLName(feedback->getCurrentCopy()) : 0;
  if (name == 0) return;
  // One feedback object is made on first use and kept by the analyzer for later captures.
  GLuint object = analyzer.getTransformFeedbackObject();
  if (object == 0) {
    mFunctions.pGlGenTransformFeedbacks(1, &object);
    assertGLContext();
    if (object == 0) return;
    analyzer.setTransformFeedbackObject(object);
  }
  // The object is bound first because the indexed buffer binding made next is stored in the bound
  // feedback object.
  mFunctions.bindTransformFeedback(GL_TRANSFORM_FEEDBACK, object);
  mFunctions.pGlBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, name);
  assertGLContext();
  // A non-zero mode is what arms drawPass, so it is set last, once the bindings are in place.
  mFeedbackMode = mode;
  mFeedbackCaptured = false;
}

bool CCommonGLDriver::disarmFeedback() {
  if (mFeedbackMode == 0) return false;
  // The feedback object lets go of the buffer, the context of the object
  // and of the buffer; the driver binds neither anywhere else.
  mFunctions.pGlBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, 0);
  mFunctions.bindTransformFeedback(GL_TRANSFORM_FEEDBACK, 0);
  mFunctions.bindBuffer(GL_TRANSFORM_FEEDBACK_BUFFER, 0);
  assertGLContext();
  // Read before the reset below. It tells the caller whether a pass really recorded vertices.
  const bool captured = mFeedbackCaptured;
  mFeedbackMode = 0;
  mFeedbackCaptured = false;
  return captured;
}

namespace {

// Transform-feedback primitive mode by vertices per primitive; 0 where
// there is none.
GLenum feedbackMode(s32 verticesPerPrimitive) {
  // OpenGL records feedback as points, lines or triangles, so a primitive of 4 vertices gives 0
  // and is not captured.
  switch (verticesPerPrimitive) {
    case 1: return GL_POINTS;
    case 2: return GL_LINES;
    case 3: return GL_TRIANGLES;
    default: return 0;
  }
}

// The driver's state changes and clears between the analyzer's replays,
// and the capture of the measured draw's vertices.
class CReplayDriver : public debugger::CGPUAnalyzer::IReplayDriver {
 public:
  // Holds nothing but the driver. gpuAnalysisPass makes a new one for each step, so whatever must
  // last between steps lives in the driver or the analyzer.
  explicit CReplayDriver(CCommonGLDriver& driver) : mDriver(driver) {}
  void setReplayState(u8 stencilValue) override { mDriver.setReplayState(stencilValue); }
  void clearViewport(u32 mask, u32 colour, const core::rect<s32>& viewport) override {
    // The colour argument counts only for a clear that includes colour. Otherwise the stencil
    // clear value is set to 0, the ground that setReplayState's marks are written on.
    if (mask & ECB_COLOR)
      mDriver.setClearColor(SColor(colour));
    else
      mDriver.setClearStencil(0);
    mDriver.clearInViewport(mask, viewport);
  }
  void beginTransformFeedback(debugger::CGPUAnalyzer::CDrawCall& drawCall) override {
    const GLenum mode = feedbackMode(drawCall.getVerticesPerPrimitive());
    if (mode == 0 || !drawCall.getAnalyzer() || !mDriver.canCaptureFeedback()) return;
    const IBufferPtr& buffer = drawCall.getTransformFeedbackBuffer();
    mDriver.armFeedback(mode, buffer.get(), *drawCall.getAnalyzer());
  }
  void endTransformFeedback(debugger::CGPUAnalyzer::CDrawCall& drawCall) override {
    // A buffer nothing was captured into would be read as a capture.
    if (!mDriver.disarmFeedback()) drawCall.releaseTransformFeedbackBuffer();
  }

 private:
  CCommonGLDriver& mDriver;
};

}  // namespace

bool CCommonGLDriver::gpuAnalysisPass(u32 step) {
  debugger::CGPUAnalyzer* analyzer = findGPUAnalyzer();
  if (!analyzer || analyzer->getState() != 1) return step == 0;
  CReplayDriver replay(*this);
  return analyzer->analysisPass(step, replay);
}

// ---- the OpenGL draw call ----

void CCommonGLDriver::drawPrimitives(const CPrimitiveStream& primitiveStream, u32, u32 clientAttributes,
                                     u32 bufferAttributes, const void* indexBase, u32 instanceCount) {
  const debugger::SScopedEvent event("[Orvane] drawPrimitives");
  const u8* options = debugger::getViewOptions();
  if (options && options[debugger::VIEW_OPTION_SKIP_DRAWS]) return;

  // The type is used as a table index below, so an unknown one must stop here even where
  // assertions are compiled out.
  const u32 type = primitiveStream.getPrimitiveType();
  TBX_ASSERT_MSG(type <= EPT_QUADS, "unknown primitive type %u", type);
  if (type > EPT_QUADS) return;
  const IBuffer* indexBuffer = primitiveStream.getIndexBuffer().get();
  const bool indexed = indexBuffer && primitiveStream.isIndexed();
  // A null indexBase means that the indices come from the bound index buffer; any other value is
  // the address of indices in client memory.
  const bool clientIndices = indexed && indexBase != nullptr;
  // Optional so that the marker opens only for draws that read client memory, yet lives until the
  // end of the method and encloses the draw call. The condition below also guarantees that
  // clientDataWarning does not return null here.
  std::optional<debugger::SScopedEvent> marker;
  if (clientAttributes != 0 || clientIndices)
    marker.emplace(clientDataWarning(clientAttributes != 0, bufferAttributes != 0, clientIndices));

  const GLenum mode = PRIMITIVE_TYPES[type];
  const GLsizei count = static_cast<GLsizei>(primitiveStream.getCount());
  if (indexed) {
    const u32 indexType = primitiveStream.getIndexType();
    TBX_ASSERT_MSG(indexType <= EIT_32BIT, "index type %u", indexType);
    if (indexType > EIT_32BIT) return;
    // In bytes, widened before the multiplication so that it is not done in 32 bits where pointers
    // are wider. First index 6 with 16-bit indices gives 6 x 2 = 12: with a null base the pointer
    // is 12, which OpenGL takes as an offset into the index buffer.
    const uintptr_t offset = uintptr_t(primitiveStream.getFirstIndex()) * getIndexTypeSize(indexType);
    const void* indices = reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(indexBase) + offset);
    // Counts of 0 and 1 both take the plain call, so drawing without instancing does not need the
    // instanced entry points.
    if (instanceCount < 2)
      glDrawElements(mode, count, INDEX_TYPES[indexType], indices);
    else
      mFunctions.drawElementsInstanced(mode, count, INDEX_TYPES[indexType], indices,
                                       static_cast<GLsizei>(instanceCount));
  } else {
    const GLint first = static_cast<GLint>(primitiveStream.getFirstVertex());
    if (instanceCount < 2)
      glDrawArrays(mode, first, count);
    else
      mFunctions.drawArraysInstanced(mode, first, count, static_cast<GLsizei>(instanceCount));
  }
  assertGLContext();
}

// ---- clears ----

void CCommonGLDriver::clearBuffersImpl(u32 mask) {
  const debugger::SScopedEvent event(debugger::EDE_CLEAR_IMPL);
  TBX_ASSERT_MSG(mask & (ECB_COLOR | ECB_DEPTH | ECB_STENCIL), "clearBuffers without a buffer to clear");
  // Pending masks must reach OpenGL first, since the stencil mask read from the shadow below has
  // to be the one in force.
  applyFrameBufferState(*getFramebufferState());
  const IRenderTarget* target = getCurrentRenderTarget();
  const bool window = target && target == getWindowTarget();
  GLbitfield bits = 0;
  if (mask & ECB_COLOR) {
    bits |= GL_COLOR_BUFFER_BIT;
    if (window && queryFeature(COVERAGE_SAMPLING_FEATURE)) bits |= COVERAGE_BUFFER_BIT;
  }
  // The depth mask matters to clears, whether the depth test is on or not;
  // the shadow holds OpenGL's.
  const SRenderState& shadow = getShadowRenderState();
  // glClear leaves depth untouched while the depth mask is off. The mask is opened for the clear
  // behind the shadow's back, so it must be closed again afterwards or the shadow would no longer
  // match OpenGL.
  const bool depthMaskOff = (mask & ECB_DEPTH) && !shadow.DepthMask;
  if (mask & ECB_DEPTH) {
    bits |= GL_DEPTH_BUFFER_BIT;
    if (depthMaskOff) {
      glDepthMask(GL_TRUE);
      assertGLContext();
    }
  }
  const u32 stencilMask = getShadowFramebufferState().StencilAndColorMasks & 0xFF;
  // With a write mask of 0x0F, for example, a clear would reach only the lower four stencil bits.
  // The mask is opened to 0xFF and set back to 0x0F after the clear.
  const bool stencilMasked = (mask & ECB_STENCIL) && stencilMask != 0xFF;
  if (mask & ECB_STENCIL) {
    bits |= GL_STENCIL_BUFFER_BIT;
    if (stencilMasked) {
      glStencilMask(0xFF);
      assertGLContext();
    }
  }
  // Nothing needs restoring here: a mask is overridden only together with a bit being added.
  if (!bits) return;

  // A window drawn into part of its surface clears only its viewport.
  bool scissorChanged = false;
  const core::position2d<s32>& origin = window ? target->getSurfaceOrigin() : core::position2d<s32>(0, 0);
  // window is tested first and implies a target, so the calls on target below cannot meet a null
  // pointer. A window that fills its surface, with origin and margins at 0, is cleared without
  // touching the scissor.
  if (window && (origin.X != 0 || origin.Y != 0 || target->getSurfaceMargins() != core::dimension2d<s32>(0, 0))) {
    setScissor(true, target->getViewport());
    scissorChanged = true;
  }
  glClear(bits);
  assertGLContext();
  if (scissorChanged) setScissor(target->getScissorTest(), target->getScissor());
  if (depthMaskOff) {
    glDepthMask(GL_FALSE);
    assertGLContext();
  }
  if (stencilMasked) {
    glStencilMask(stencilMask);
    assertGLContext();
  }
}

}  // namespace orvane::video
