// The engine debugger's events, frame record, breaks and per-frame counters.
#include "orvane/debugger/CDebugger.h"
#include "orvane/debugger/viewOptions.h"

#include "orvane/debugger/CGPUAnalyzer.h"

#include <algorithm>
#include <cstdio>

#include "orvane/CTbxDevice.h"
#include "orvane/core/profilerCategories.h"
#include "orvane/scene/CDynamicBufferPool.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CMaterialRenderer.h"
#include "orvane/video/CPrimitiveStream.h"
#include "orvane/video/CVertexStreams.h"
#include "orvane/video/IVideoDriver.h"
#include "tbx/app/app.h"
#include "tbx/core/assert.h"
#include "tbx/core/thread.h"
#include "tbx/core/time.h"
#include "tbx/debugger/common.h"
#include "tbx/debugger/profiler.h"
#include "tbx/io/perfCounters.h"

namespace orvane::debugger {

namespace {

// Indexed by event type, so the order must follow the enum, as must that of the categories below.
// Type 5 is the draw event and maps to category 1, the render category; type 11 is texBind and
// maps to 2.
const char* const EVENT_NAMES[EDE_COUNT] = {
    "[Orvane] scope",           "[Orvane] run",
    "[Orvane] clear",           "[Orvane] clear impl",
    "[Orvane] swap",            "[Orvane] draw",
    "[Orvane] drawImpl",        "[Orvane] redraw",
    "[Orvane] draw instanced",  "[Orvane] drawImpl instanced",
    "[Orvane] redraw instanced", "[Orvane] texBind",
    "[Orvane] texLock",         "[Orvane] texUnlock",
    "[Orvane] mapImpl",         "[Orvane] unmapImpl",
    "[Orvane] flushMappedRangeImpl", "[Orvane] pushRenderTarget",
    "[Orvane] popRenderTarget", "[Orvane] bind render target",
    "[Orvane] beginQuery",      "[Orvane] endQuery",
    "[Orvane] pushSync",        "[Orvane] skin",
    "[Orvane] morph",
};

// 0 "orvane/Driver", 1 "orvane/Driver/Render", 2 "orvane/Driver/Resource".
const u8 EVENT_CATEGORIES[EDE_COUNT] = {1, 0, 1, 1, 0, 1, 1, 1, 1, 1, 1, 2, 2,
                                        2, 2, 2, 2, 1, 1, 1, 0, 0, 0, 1, 1};

// An out-of-range type falls back to the driver category, so beginEvent and endEvent can pass on a
// type unchecked.
tbx::debugger::ProfilerCategory& categoryOf(u32 type) {
  switch (type < EDE_COUNT ? EVENT_CATEGORIES[type] : 0) {
    case 1:
      return DriverRenderCategory();
    case 2:
      return DriverResourceCategory();
    default:
      return DriverCategory();
  }
}

}  // namespace

// Screenshots (CDebuggerScreenshots.cpp): COMMON's images show the last
// ones while a debugger exists.
void installScreenshotImageSource(bool installed);

const char* getEventName(u32 type) { return type < EDE_COUNT ? EVENT_NAMES[type] : "unknown"; }

// ---- SScopedEvent ----

void SScopedEvent::begin(u32 type, const char* name, const SDrawCallInfo* draw) {
  // Needs an existing debugger, whereas end accepts that it has gone while the scope was open. The
  // type is kept because end must name the same category that was opened here.
  CDebugger* debugger = CDebugger::getInstance();
  mType = type;
  SEvent event;
  event.type = type;
  event.name = name;
  debugger->beginEvent(event, draw);
}

void SScopedEvent::end() {
  if (CDebugger* debugger = CDebugger::getInstance()) debugger->endEvent(mType);
}

// ---- CDebugger ----

CDebugger::CDebugger() : Module("ORVANE", ""), mOwnerThread(std::this_thread::get_id()) {
  // The constructing thread becomes the owner: only its events reach the views and the frame
  // record, while those of other threads go no further than the profiler.
  TBX_ASSERT_MSG(!sInstance, "a second engine debugger");
  sInstance = this;
  installScreenshotImageSource(true);
  // The animators register with the watch from now on.
  collada::setAnimatorSceneService(this);
}

CDebugger::~CDebugger() {
  installScreenshotImageSource(false);
  // The service is withdrawn only if it is still this object, so one installed since then stays in
  // place.
  if (collada::getAnimatorSceneService() == this) collada::setAnimatorSceneService(nullptr);
  // The active view is one of this debugger's.
  setActiveView(nullptr);
  leaveViews();
  // Mirrors init: a debugger that was never initialised was never registered as a module.
  if (mInitialized) tbx::debugger::Debugger::GetInstance()->UnregisterModule(this);
  if (sInstance == this) sInstance = nullptr;
  mDevice = nullptr;
}

void CDebugger::init(CTbxDevice* device) {
  TBX_ASSERT_MSG(!mInitialized, "the engine debugger is initialised twice");
  if (mInitialized) return;
  tbx::debugger::Debugger::GetInstance()->RegisterModule(this);
  mInitialized = true;
  mDevice = device;
  // A client may have connected before the module was registered, so the state is read here as
  // well as in OnConnect.
  mClientReady = tbx::debugger::Debugger::GetInstance()->IsConnected();
}

void CDebugger::OnConnect() { mClientReady = tbx::debugger::Debugger::GetInstance()->IsConnected(); }

// The device's driver takes precedence; mDriver serves when there is no device or it has no driver
// yet. getScene follows the same rule.
video::IVideoDriver* CDebugger::getDriver() const {
  return mDevice && mDevice->getVideoDriver() ? mDevice->getVideoDriver() : mDriver;
}

scene::CSceneManager* CDebugger::getScene() const {
  return mDevice && mDevice->getSceneManager() ? mDevice->getSceneManager() : mSceneManager;
}

// A clock set in mClock replaces the system time for event times.
u64 CDebugger::now() const { return mClock ? mClock() : tbx::GetMicroseconds(); }

// Passes an event through three stages: the profiler on any thread, then the view and the frame
// record on the owner thread only. Breakpoints are tested last, once the event is recorded, so
// that what is sent to the client already contains it.
void CDebugger::beginEvent(SEvent& event, const SDrawCallInfo* draw) {
  if (!isRecording()) return;
  u32 vertexCount = 0;
  if (draw) {
    if (draw->vertexStreams)
      vertexCount = draw->vertexStreams->getVertexCount();
    else if (!mDrawRecords.empty())
      vertexCount = mDrawRecords.back().vertexCount;
  }
  tbx::debugger::ProfilerCategory& category = categoryOf(event.type);
  if (category.IsEnabled()) {
    tbx::debugger::Profiler& profiler = tbx::debugger::Profiler::GetInstance();
    tbx::debugger::ProfilerEvent profiled;
    profiled.Set(event.name, nullptr, 0);
    profiled.copy = true;
    // A captured draw says what it drew with.
    char description[256];
    const video::IVideoDriver* driver = draw ? getDriver() : nullptr;
    // The description is built only during a capture, and only when the current material and its
    // renderer exist.
    if (driver && profiler.IsCapturing() && driver->getCurrentMaterial() &&
        driver->getCurrentMaterial()->getMaterialRenderer()) {
      const char* renderer = driver->getCurrentMaterial()->getMaterialRenderer()->getName();
      const int indices = draw->primitiveStream ? int(draw->primitiveStream->getCount()) : 0;
      if (event.type == EDE_DRAW_INSTANCED || event.type == EDE_DRAW_IMPL_INSTANCED ||
          event.type == EDE_REDRAW_INSTANCED)
        std::snprintf(description, sizeof description, "Renderer: {%s}\nVertices: %d\nIndices: %d\nInstance Count: %d",
                      renderer ? renderer : "", int(vertexCount), indices, int(draw->instanceCount));
      else
        std::snprintf(description, sizeof description, "Renderer: {%s}\nVertices: %d\nIndices: %d",
                      renderer ? renderer : "", int(vertexCount), indices);
      profiled.description = description;
    }
    profiler.BeginEvent(profiled);
  }
  if (std::this_thread::get_id() != mOwnerThread) return;
  beginViewEvent(event);
  if (!mCapturing) return;

  std::lock_guard<std::recursive_mutex> capture(mCaptureLock);
  // A frame whose record is full records nothing further; the ends of what
  // it refused are matched here, so the recorded depth stays balanced.
  if (mFrameFull || mDepth >= s32(MAX_OPEN_EVENTS) || mEvents.size() >= MAX_FRAME_EVENTS) {
    mFrameFull = true;
    ++mUnrecordedOpen;
    return;
  }
  const u32 index = u32(mEvents.size());
  // Open events are a stack of 16-bit indices into the record, so MAX_FRAME_EVENTS must not exceed
  // 65536.
  mOpenEvents[mDepth] = u16(index);
  // Start and end are equal until endEvent sets the end, so an event still open at a break is sent
  // with zero length.
  event.start = event.end = now();
  event.depth = u32(mDepth);
  if (draw) {
    event.drawIndex = s32(mDrawRecords.size());
    SDrawCallRecord record;
    record.vertexCount = vertexCount;
    record.indexCount = draw->primitiveStream ? draw->primitiveStream->getCount() : 0;
    record.instanceCount = draw->instanceCount;
    record.primitiveType = draw->primitiveStream ? u32(draw->primitiveStream->getPrimitiveType()) : 0;
    mDrawRecords.push_back(record);
  }
  mEvents.push_back(event);
  ++mDepth;

  // A type breakpoint decides first; the resource breakpoints are searched only if it did not
  // match.
  bool flagged = event.type < EDE_COUNT && mBreakOnType[event.type];
  if (!flagged && !mResourceBreakpoints.empty()) flagged = hitsResourceBreakpoint(event.type);
  if (!flagged && mDrawCaptureMode != 2 && mStateCaptureMode != 2) return;
  // Sent once per frame, ahead of the first packet that belongs to it, so a frame that triggers
  // nothing sends no start packet.
  if (mFrameStartPending) {
    sendFrameStart();
    mFrameStartPending = false;
  }
  // In both capture modes 1 sends only for an event that hit a breakpoint and 2 sends for each
  // recorded event. A draw also needs vertex streams to send.
  if (draw && draw->vertexStreams && ((flagged && mDrawCaptureMode == 1) || mDrawCaptureMode == 2))
    sendDrawCall(*draw, index);
  if ((flagged && mStateCaptureMode == 1) || mStateCaptureMode == 2) sendStateCapture(index);
  // With mBreakAtEnd set, the halt is left to endEvent, when the event's work is done and its end
  // time is known.
  if (flagged && !mBreakAtEnd) breakAt(index);
}

void CDebugger::endViewEvent() {
  SDebugView& view = *mCurrentView;
  // Leaving the scope at depth 0 gives -1, which is replaced by the marker for being outside it.
  if (--view.scopeDepth < 0) view.scopeDepth = SCOPE_DEPTH_OUTSIDE;
}

// The lock is held over the whole group so that no other sender's packets come between the index
// and the states that belong to it. The mutex is recursive because sendEventIndex takes it again.
void CDebugger::sendStateCapture(u32 index) {
  std::lock_guard<std::recursive_mutex> lock(mPacketLock);
  sendEventIndex(index);
  sendDriverState();
  sendTechniqueState();
  sendMaterialState();
  sendLightState();
}

// Applies the same tests in the same order as beginEvent, so an end reaches the stages its begin
// reached.
void CDebugger::endEvent(u32 type) {
  if (!isRecording()) return;
  if (categoryOf(type).IsEnabled())
    tbx::debugger::Profiler::EndEvent(tbx::debugger::Profiler::GetInstance(), nullptr);
  if (std::this_thread::get_id() != mOwnerThread) return;
  endViewEvent();
  if (!mCapturing) return;

  std::lock_guard<std::recursive_mutex> capture(mCaptureLock);
  // Refused events were opened after the recorded ones, so they close first. After three refused
  // begins, the next three ends only count down and the fourth closes a recorded event.
  if (mUnrecordedOpen > 0) {
    --mUnrecordedOpen;
    return;
  }
  if (mDepth <= 0) return;  // more ends than begins this frame
  --mDepth;
  const u32 index = mOpenEvents[mDepth];
  SEvent& event = mEvents[index];
  event.end = now();
  if (mBreakAtEnd && event.type < EDE_COUNT && mBreakOnType[event.type]) breakAt(index);
}

// Halts the frame at the given event. mRunning is cleared before anything is sent, since it is
// what waitWhileHalted waits on and what makes Update refuse to start. The events go first, then
// the three screenshots and the call stack, and the call returns only once the program is resumed.
void CDebugger::breakAt(u32 index) {
  mRunning = false;
  sendFrameEvents(index);
  sendScreenshot(PLANE_COLOUR, PACKET_COLOUR_SCREENSHOT);
  sendScreenshot(PLANE_DEPTH, PACKET_DEPTH_SCREENSHOT);
  sendScreenshot(PLANE_STENCIL, PACKET_STENCIL_SCREENSHOT);
  u32 handles[32] = {};
  const u32 count = tbx::debugger::CaptureCallStack(handles, 32);
  tbx::debugger::CommonModule::GetInstance()->SendCallStack("ORVANE", "", count, handles);
  waitWhileHalted();
}

void CDebugger::waitWhileHalted() {
  tbx::debugger::Debugger* debugger = tbx::debugger::Debugger::GetInstance();
  tbx::App* app = mDevice ? mDevice->getApp() : nullptr;
  // A disconnect ends the wait through OnDisconnect; a connection already
  // gone cannot resume it, so it does not hold the frame either.
  while (!mRunning) {
    if (!debugger->HasClient()) {
      mRunning = true;
      break;
    }
    debugger->Poll();
    // A command served by the poll may have resumed the program, in which case the frame goes on
    // at once without pumping or sleeping.
    if (mRunning) break;
    // The platform's pending events keep the program answering; the frame
    // step they would run (Update) refuses to start while the frame is
    // halted.
    if (app && app->GetImpl()) app->GetImpl()->PumpEvents();
    // Gives up the processor for a millisecond so that a long halt does not spin.
    if (!mRunning) tbx::Sleep(1);
  }
}

void CDebugger::Update() {
  // Called from inside a halted frame (the wait pumps the platform): the
  // frame's record stays as it is until the frame ends.
  if (!mRunning) return;
  publishCounters();
  {
    std::lock_guard<std::recursive_mutex> capture(mCaptureLock);
    // Clearing the depth and the refused count together lets the next frame start balanced even if
    // events were left open.
    mEvents.clear();
    mDrawRecords.clear();
    mDepth = 0;
    mUnrecordedOpen = 0;
    mFrameFull = false;
    mFrameStartPending = true;
  }
  advanceViewTiming();
  beginViewFrame();
  sendAnimatorState();
  sendCompleteAnalysis();
}

// Until the analyzer reaches state 2 the request stays pending and the next Update tries again.
// The result is sent before the reset because the packet is built from the analyzer's own data.
void CDebugger::sendCompleteAnalysis() {
  if (!mAnalyzerRequested) return;
  video::IVideoDriver* driver = getDriver();
  CGPUAnalyzer* analyzer = driver ? driver->findGPUAnalyzer() : nullptr;
  if (!analyzer || analyzer->getState() != 2) return;
  sendAnalysisResult(*analyzer);
  analyzer->reset();
  mAnalyzerRequested = false;
}

void CDebugger::publishCounters() {
  tbx::debugger::PerfCounters* counters = tbx::GetPerfCounters();
  // Without a counter store nothing is published, and the pool's resize flag is left as it stands.
  if (!counters) return;
  auto set = [counters](const char* name, u32 value) { counters->Set(name, s32(value)); };
  if (const video::IVideoDriver* driver = getDriver()) {
    set("FPS", driver->getFPS());
    set("Primitives", driver->getPrimitiveCountDrawn());
    set("DrawCalls.2D_SOL", driver->getDrawCallCount(1));
    set("DrawCalls.2D_TRP", driver->getDrawCallCount(2));
    set("DrawCalls.3D_SOL", driver->getDrawCallCount(4));
    set("DrawCalls.3D_TRP", driver->getDrawCallCount(8));
    set("TextureBindings", driver->getLastFrameCounter());
    // Each mask selects what the driver adds up. Total.Actual is the sum of the actual entries, 1
    // + 4 + 32 + 64 = 101, and Total.Requested that of the buffer and requested entries, 1 + 8 +
    // 128 + 256 = 393, so a changed bit must be changed in the totals too.
    static const struct {
      const char* name;
      u32 mask;
    } VRAM[] = {
        {"VRAM.Buffer.Actual", 1},
        {"VRAM.Texture.Actual", 4},
        {"VRAM.Texture.Requested", 8},
        {"VRAM.Renderbuffer.Actual", 32},
        {"VRAM.Renderbuffer.Requested", 128},
        {"VRAM.Renderbuffer.MSAA.Actual", 64},
        {"VRAM.Renderbuffer.MSAA.Requested", 256},
        {"VRAM.Total.Actual", 101},
        {"VRAM.Total.Requested", 393},
        {"VRAM.Total.Debug", 1554},
    };
    for (const auto& entry : VRAM) set(entry.name, driver->getDrawCount(entry.mask));
  }
  if (const scene::CSceneManager* scene = getScene()) {
    set("Culling Test", scene->getCullingTestCount());
    set("Culled Nodes", scene->getCulledNodeCount());
    set("Traversed Nodes", scene->getTraversedNodeCount());
  }
  // The pool's resize flag of the frame, then back to its neutral 1.
  scene::CDynamicBufferPool& pool = scene::CDynamicBufferPool::getInstance();
  set("ParticleSystem.BufferResize", pool.getLastResizeKind());
  pool.resetLastResizeKind();
}

// Returns to the settings that need no client. Setting mRunning releases a halted frame, and
// events still open when capturing stops are dropped by the next Update. Both capture modes go
// back to 1, sending only at a breakpoint.
void CDebugger::OnDisconnect() {
  mClientReady = false;
  mRunning = true;
  std::fill(std::begin(mBreakOnType), std::end(mBreakOnType), false);
  mResourceBreakpoints.clear();
  mBreakAtEnd = false;
  mCapturing = false;
  mDrawCaptureMode = 1;
  mStateCaptureMode = 1;
  mCurrentView = &mDefaultView;
  // What the client set up no longer applies once it is gone.
  makeViewActive(&getNullView());
  getCameraOverride().enabled = false;
}

// ---- packets ----

void CDebugger::sendFrameStart() {
  std::lock_guard<std::recursive_mutex> lock(mPacketLock);
  mPacket.Begin(PACKET_FRAME_START);
  Send(mPacket);
}

void CDebugger::sendEventIndex(u32 index) {
  std::lock_guard<std::recursive_mutex> lock(mPacketLock);
  mPacket.Begin(PACKET_EVENT_INDEX);
  mPacket.WriteUInt32(index);
  Send(mPacket);
}

void CDebugger::sendFrameEvents(u32 index) {
  std::lock_guard<std::recursive_mutex> lock(mPacketLock);
  mPacket.Begin(PACKET_FRAME_EVENTS);
  mPacket.WriteUInt32(index);
  // The draw records precede the events because an event's drawIndex refers to them by position.
  mPacket.WriteUInt32(u32(mDrawRecords.size()));
  for (const SDrawCallRecord& record : mDrawRecords) {
    mPacket.WriteUInt32(record.vertexCount);
    mPacket.WriteUInt32(record.primitiveType);
    mPacket.WriteUInt32(record.indexCount);
    mPacket.WriteUInt32(u32(record.instanceCount));
  }
  mPacket.WriteUInt32(u32(mEvents.size()));
  // Times are sent relative to the frame's first event: with a first start of 5000, an event
  // starting at 5120 is sent as 120.
  const u64 first = mEvents.empty() ? 0 : mEvents.front().start;
  for (const SEvent& event : mEvents) {
    mPacket.WriteUInt32(event.type);
    mPacket.WriteString(event.name);
    mPacket.WriteUInt64(event.start - first);
    mPacket.WriteUInt64(event.end - first);
    mPacket.WriteUInt32(event.depth);
    mPacket.WriteUInt32(u32(event.drawIndex));
  }
  Send(mPacket);
}

}  // namespace orvane::debugger
