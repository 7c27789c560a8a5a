// The engine debugger's events, frame record, breaks and per-frame counters.
#include "orvane/debugger/CDebugger.h"

#include <algorithm>

#include "orvane/CTbxDevice.h"
#include "orvane/core/profilerCategories.h"
#include "orvane/scene/CDynamicBufferPool.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/video/CPrimitiveStream.h"
#include "orvane/video/CVertexStreams.h"
#include "orvane/video/IVideoDriver.h"
#include "tbx/core/assert.h"
#include "tbx/core/thread.h"
#include "tbx/core/time.h"
#include "tbx/debugger/common.h"
#include "tbx/debugger/profiler.h"
#include "tbx/io/perfCounters.h"

namespace orvane::debugger {

namespace {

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

const char* getEventName(u32 type) { return type < EDE_COUNT ? EVENT_NAMES[type] : "unknown"; }

// ---- SScopedEvent ----

void SScopedEvent::begin(u32 type, const char* name, const SDrawCallInfo* draw) {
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
  TBX_ASSERT_MSG(!sInstance, "a second engine debugger");
  sInstance = this;
}

CDebugger::~CDebugger() {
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
  mClientReady = tbx::debugger::Debugger::GetInstance()->IsConnected();
}

void CDebugger::OnConnect() { mClientReady = tbx::debugger::Debugger::GetInstance()->IsConnected(); }

u64 CDebugger::now() const { return mClock ? mClock() : tbx::GetMicroseconds(); }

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
    tbx::debugger::ProfilerEvent profiled;
    profiled.Set(event.name, nullptr, 0);
    profiled.copy = true;
    tbx::debugger::Profiler::GetInstance().BeginEvent(profiled);
  }
  if (std::this_thread::get_id() != mOwnerThread || !mCapturing) return;

  std::lock_guard<std::recursive_mutex> capture(mCaptureLock);
  // A frame whose record is full records nothing further; the ends of what
  // it refused are matched here, so the recorded depth stays balanced.
  if (mFrameFull || mDepth >= s32(MAX_OPEN_EVENTS) || mEvents.size() >= MAX_FRAME_EVENTS) {
    mFrameFull = true;
    ++mUnrecordedOpen;
    return;
  }
  const u32 index = u32(mEvents.size());
  mOpenEvents[mDepth] = u16(index);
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

  bool flagged = event.type < EDE_COUNT && mBreakOnType[event.type];
  // The resource-breakpoint test comes with the texture and material tools;
  // until then a resource breakpoint flags nothing.
  if (!flagged && mDrawCaptureMode != 2 && mStateCaptureMode != 2) return;
  if (mFrameStartPending) {
    sendFrameStart();
    mFrameStartPending = false;
  }
  if (draw && draw->vertexStreams && ((flagged && mDrawCaptureMode == 1) || mDrawCaptureMode == 2))
    sendDrawCall(*draw, index);
  if ((flagged && mStateCaptureMode == 1) || mStateCaptureMode == 2) sendEventIndex(index);
  if (flagged && !mBreakAtEnd) breakAt(index);
}

void CDebugger::endEvent(u32 type) {
  if (!isRecording()) return;
  if (categoryOf(type).IsEnabled())
    tbx::debugger::Profiler::EndEvent(tbx::debugger::Profiler::GetInstance(), nullptr);
  if (std::this_thread::get_id() != mOwnerThread || !mCapturing) return;

  std::lock_guard<std::recursive_mutex> capture(mCaptureLock);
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

void CDebugger::breakAt(u32 index) {
  mRunning = false;
  sendFrameEvents(index);
  u32 handles[32] = {};
  const u32 count = tbx::debugger::CaptureCallStack(handles, 32);
  tbx::debugger::CommonModule::GetInstance()->SendCallStack("ORVANE", "", count, handles);
  waitWhileHalted();
}

void CDebugger::waitWhileHalted() {
  tbx::debugger::Debugger* debugger = tbx::debugger::Debugger::GetInstance();
  // A disconnect ends the wait through OnDisconnect; a connection already
  // gone cannot resume it, so it does not hold the frame either.
  while (!mRunning) {
    if (!debugger->HasClient()) {
      mRunning = true;
      break;
    }
    debugger->Poll();
    if (!mRunning) tbx::Sleep(1);
  }
}

void CDebugger::Update() {
  publishCounters();
  std::lock_guard<std::recursive_mutex> capture(mCaptureLock);
  mEvents.clear();
  mDrawRecords.clear();
  mDepth = 0;
  mUnrecordedOpen = 0;
  mFrameFull = false;
  mFrameStartPending = true;
}

void CDebugger::publishCounters() {
  if (!mDevice) return;
  tbx::debugger::PerfCounters* counters = tbx::GetPerfCounters();
  if (!counters) return;
  auto set = [counters](const char* name, u32 value) { counters->Set(name, s32(value)); };
  if (const video::IVideoDriver* driver = mDevice->getVideoDriver()) {
    set("FPS", driver->getFPS());
    set("Primitives", driver->getPrimitiveCountDrawn());
    set("DrawCalls.2D_SOL", driver->getDrawCallCount(1));
    set("DrawCalls.2D_TRP", driver->getDrawCallCount(2));
    set("DrawCalls.3D_SOL", driver->getDrawCallCount(4));
    set("DrawCalls.3D_TRP", driver->getDrawCallCount(8));
    set("TextureBindings", driver->getLastFrameCounter());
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
  if (const scene::CSceneManager* scene = mDevice->getSceneManager()) {
    set("Culling Test", scene->getCullingTestCount());
    set("Culled Nodes", scene->getCulledNodeCount());
    set("Traversed Nodes", scene->getTraversedNodeCount());
  }
  // The pool keeps no resize flag yet: the counter reads 0.
  set("ParticleSystem.BufferResize", 0);
}

void CDebugger::OnDisconnect() {
  mClientReady = false;
  mRunning = true;
  std::fill(std::begin(mBreakOnType), std::end(mBreakOnType), false);
  mResourceBreakpoints.clear();
  mBreakAtEnd = false;
  mCapturing = false;
  mDrawCaptureMode = 1;
  mStateCaptureMode = 1;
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
  mPacket.WriteUInt32(u32(mDrawRecords.size()));
  for (const SDrawCallRecord& record : mDrawRecords) {
    mPacket.WriteUInt32(record.vertexCount);
    mPacket.WriteUInt32(record.primitiveType);
    mPacket.WriteUInt32(record.indexCount);
    mPacket.WriteUInt32(u32(record.instanceCount));
  }
  mPacket.WriteUInt32(u32(mEvents.size()));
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
