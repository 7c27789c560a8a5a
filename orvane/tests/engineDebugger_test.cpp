// The engine debugger "ORVANE" as a loopback client sees it: typed events
// recorded only with a client, the frame record, breaks that hold the frame
// until the client resumes, the command table, the buffer registry and the
// shader cost table.
#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "orvane/CTbxDevice.h"
#include "orvane/core/profilerCategories.h"
#include "orvane/debugger/CDebugger.h"
#include "orvane/video/CNullDriver.h"
#include "orvane/video/CPrimitiveStream.h"
#include "orvane/video/CVertexStreams.h"
#include "orvane/video/IBuffer.h"
#include "../../tbx/tests/debuggerClient.h"
#include "tbx/app/app.h"
#include "tbx/app/globals.h"
#include "tbx/debugger/common.h"
#include "tbx/debugger/debugger.h"
#include "tbx/debugger/profiler.h"
#include "tbx/io/perfCounters.h"
#include "testSupport.h"

namespace engine_debugger_test {

using namespace orvane;
using namespace orvane::debugger;
using tbx::debugger::PacketReader;
using tbx_test::Frame;
using video::CPrimitiveStream;
using video::IBufferPtr;

// A static inside the function, reached by reference, so that the clock can move it.
u64& drivenMicroseconds() {
  static u64 now = 0;
  return now;
}
// Each reading moves the time on by 10, so two readings are never equal. The checks that a later
// event starts later and that a closed event ends after its start rely on this.
u64 drivenClock() { return drivenMicroseconds() += 10; }

std::vector<u8> le32s(std::initializer_list<u32> values) {
  std::vector<u8> out;
  for (u32 value : values) tbx_test::PutLe32(out, value);
  return out;
}

// The scale travels as the float's bit pattern in one word: 0.5f becomes 0x3F000000.
std::vector<u8> floatBits(f32 value) {
  u32 bits;
  std::memcpy(&bits, &value, sizeof bits);
  return le32s({bits});
}

// A debugger with a loopback client that completed the handshake.
class EngineDebugger : public testing::Test {
 protected:
  void SetUp() override {
    debugger.init(nullptr);
    debugger.setClock(drivenClock);
    tbx::debugger::Debugger::GetInstance()->CompleteHandshake();
    // The break's call stack is sent with no frames: resolving the symbols
    // of this large program is slow, and the texts are what is checked.
    common->SetCaptureFunction(nullptr);
  }
  void TearDown() override {
    debugger.Update();
    // CommonModule is a single object shared with other tests, so the function saved before SetUp
    // has to go back.
    common->SetCaptureFunction(savedCapture);
  }

  std::vector<Frame> send(u32 command, const std::vector<u8>& body = {}) {
    return tbx_test::Exchange(client, {tbx_test::MakeFrame("ORVANE", command, body)});
  }
  // What the debugger has sent so far, read up to an echo.
  std::vector<Frame> drain() { return tbx_test::Exchange(client, {}); }
  // The body of command 3 is five words: capturing on, break at the end, draw mode, state mode and
  // the scale as float bits.
  void capture(u32 breakAtEnd, u32 drawMode, u32 stateMode) {
    std::vector<u8> body = le32s({1, breakAtEnd, drawMode, stateMode});
    const std::vector<u8> scale = floatBits(1.0f);
    body.insert(body.end(), scale.begin(), scale.end());
    send(3, body);
  }
  static std::vector<u32> typesOf(const std::vector<Frame>& frames) {
    std::vector<u32> types;
    // Packets of another module count from 1000, so the call stack, type 6 of COMMON, shows as
    // 1006. One list can then check the order across both modules.
    for (const Frame& frame : frames) types.push_back(frame.module == "ORVANE" ? frame.type : 1000 + frame.type);
    return types;
  }

  tbx_test::DebuggerSockets sockets;
  tbx_test::DebuggerClient client;
  CDebugger debugger;
  tbx::debugger::CommonModule* common = tbx::debugger::CommonModule::GetInstance();
  // Initialised from the member above it, so the two must keep this order. It runs before SetUp
  // takes the function away.
  tbx::debugger::CommonModule::CaptureFunction savedCapture = common->GetCaptureFunction();
};

TEST(EngineDebuggerAlone, WithoutAClientTheScopeObjectStoresNoneAndOpensNoProfilerEvent) {
  CDebugger debugger;
  debugger.init(nullptr);
  int begun = 0;
  tbx::debugger::Profiler& profiler = tbx::debugger::Profiler::GetInstance();
  // The begin callback counts into the local variable through the user pointer. No end callback is
  // given.
  profiler.SetCallbacks([](const tbx::debugger::ProfilerEvent&, int, void* user) { ++*static_cast<int*>(user); },
                        nullptr, &begun);
  // The three categories of the engine's events on, whatever they were.
  tbx::debugger::ProfilerCategory* categories[] = {&DriverCategory(), &DriverRenderCategory(),
                                                   &DriverResourceCategory()};
  bool saved[3];
  for (int i = 0; i < 3; ++i) {
    saved[i] = categories[i]->IsEnabled();
    // With the categories off the count would be 0 for another reason, and the test would prove
    // nothing.
    categories[i]->SetEnabled(true);
  }
  {
    SScopedEvent draw(EDE_DRAW);
    SScopedEvent scope("frame");
    // Both kinds of event, the typed and the named, store no type when there is no client.
    EXPECT_EQ(draw.getStoredType(), u32(EDE_NONE));
    EXPECT_EQ(scope.getStoredType(), u32(EDE_NONE));
  }
  // The profiler holds a pointer to the local counter, so the callback is removed before the
  // counter goes out of scope.
  profiler.SetCallbacks(nullptr, nullptr, nullptr);
  for (int i = 0; i < 3; ++i) categories[i]->SetEnabled(saved[i]);
  EXPECT_EQ(begun, 0);
  EXPECT_TRUE(debugger.getEvents().empty());
  EXPECT_EQ(CDebugger::getInstance(), &debugger);
}

TEST(EngineDebuggerAlone, EventNamesFollowTheTable) {
  EXPECT_STREQ(getEventName(EDE_SCOPE), "[Orvane] scope");
  EXPECT_STREQ(getEventName(EDE_DRAW_IMPL), "[Orvane] drawImpl");
  EXPECT_STREQ(getEventName(EDE_FLUSH_MAPPED_RANGE_IMPL), "[Orvane] flushMappedRangeImpl");
  EXPECT_STREQ(getEventName(EDE_MORPH), "[Orvane] morph");
  // EDE_NONE and EDE_COUNT have no entry in the table and get the fallback text instead of a null
  // pointer.
  EXPECT_STREQ(getEventName(EDE_NONE), "unknown");
  EXPECT_STREQ(getEventName(EDE_COUNT), "unknown");
}

TEST_F(EngineDebugger, Command11ListsTheEventTypesTheirFlagsAndTheResourceKinds) {
  // Sets the flags of types 0 and 2. The reply has to repeat exactly these two among its 25.
  send(4, {1, 0, 1});
  const std::vector<Frame> replies = send(11);
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].type, 57u);
  PacketReader reader(replies[0].body.data(), u32(replies[0].body.size()));
  ASSERT_EQ(reader.ReadUInt32(), 25u);
  for (u32 type = 0; type < 25; ++type) {
    EXPECT_EQ(reader.ReadString(), getEventName(type));
    EXPECT_EQ(reader.ReadUInt8(), type == 0 || type == 2 ? 1 : 0) << type;
  }
  EXPECT_EQ(reader.ReadUInt32(), 2u);
  EXPECT_EQ(reader.ReadString(), "Texture");
  EXPECT_EQ(reader.ReadString(), "Material Renderer");
  EXPECT_EQ(reader.Available(), 0u);
}

TEST_F(EngineDebugger, Command4SetsOnlyTheFlagsItsBodyHolds) {
  send(4, std::vector<u8>(25, 1));
  // Three bytes change types 0 to 2 and leave the flags from 3 on as the line before set them.
  send(4, {0, 0, 0});
  for (u32 type = 0; type < 25; ++type) EXPECT_EQ(debugger.getBreakOnType(type), type >= 3) << type;
  // A longer body sets the 25 flags and no more.
  send(4, std::vector<u8>(40, 0));
  for (u32 type = 0; type < 25; ++type) EXPECT_FALSE(debugger.getBreakOnType(type));
}

TEST_F(EngineDebugger, Commands3And5To7SetTheCaptureAndRunState) {
  // The words are capturing 1, break at the end 1, draw mode 2 and state mode 0. The scale is
  // added after them.
  std::vector<u8> body = le32s({1, 1, 2, 0});
  const std::vector<u8> half = floatBits(0.5f);
  body.insert(body.end(), half.begin(), half.end());
  send(3, body);
  EXPECT_TRUE(debugger.isCapturing());
  EXPECT_TRUE(debugger.getBreakAtEnd());
  EXPECT_EQ(debugger.getDrawCaptureMode(), 2u);
  EXPECT_EQ(debugger.getStateCaptureMode(), 0u);
  EXPECT_EQ(debugger.getScreenshotScale(), 0.5f);
  send(6);
  EXPECT_FALSE(debugger.isRunning());
  send(5);
  EXPECT_TRUE(debugger.isRunning());
  send(7);
  EXPECT_FALSE(debugger.isRunning());
  // Leaves the debugger running for the rest of the test and for the Update in TearDown.
  send(5);
  // A short body reads zeros.
  send(3, le32s({1}));
  EXPECT_TRUE(debugger.isCapturing());
  EXPECT_FALSE(debugger.getBreakAtEnd());
  EXPECT_EQ(debugger.getDrawCaptureMode(), 0u);
  // The missing scale reads as zero, and zero lies outside the accepted range, so the result is 1
  // and not 0.
  EXPECT_EQ(debugger.getScreenshotScale(), 1.0f);
}

TEST_F(EngineDebugger, AScreenshotScaleOutsideZeroToFourCountsAsOne) {
  // Zero itself is refused, while 4 is accepted further down. NaN is a case of its own, since a
  // comparison such as scale <= 0 or scale > 4 is false for it.
  for (const f32 scale : {0.0f, -1.0f, 4.5f, 1e9f, std::numeric_limits<f32>::infinity(),
                          std::numeric_limits<f32>::quiet_NaN()}) {
    std::vector<u8> body = le32s({0, 0, 1, 1});
    const std::vector<u8> bits = floatBits(scale);
    body.insert(body.end(), bits.begin(), bits.end());
    send(3, body);
    EXPECT_EQ(debugger.getScreenshotScale(), 1.0f) << scale;
  }
  std::vector<u8> body = le32s({0, 0, 1, 1});
  const std::vector<u8> four = floatBits(4.0f);
  body.insert(body.end(), four.begin(), four.end());
  send(3, body);
  EXPECT_EQ(debugger.getScreenshotScale(), 4.0f);
}

TEST_F(EngineDebugger, Command17ReplacesTheResourceBreakpointsWithinTheBody) {
  // Two pairs of kind and id follow the count. The second id is cut to its low 16 bits, so 0x12345
  // becomes 0x2345.
  send(17, le32s({2, 0, 7, 1, 0x12345}));
  EXPECT_EQ(debugger.getResourceBreakpoints(),
            (std::vector<std::pair<u32, u32>>{{0u, 7u}, {1u, 0x2345u}}));
  // A count far above the body takes only the pairs the body holds.
  send(17, le32s({0xFFFFFFFF, 1, 3}));
  EXPECT_EQ(debugger.getResourceBreakpoints(), (std::vector<std::pair<u32, u32>>{{1u, 3u}}));
  send(17, le32s({0}));
  EXPECT_TRUE(debugger.getResourceBreakpoints().empty());
}

TEST_F(EngineDebugger, UnknownCommandsAndShortBodiesChangeNothing) {
  // The three bytes are too few for a single word, and the numbers belong to no command. Neither
  // may bring a reply or alter the state.
  for (u32 command : {39u, 100u, 0xFFFFFFFFu}) EXPECT_TRUE(send(command, {1, 2, 3}).empty()) << command;
  EXPECT_TRUE(send(38, {1}).empty());
  EXPECT_EQ(debugger.getPassCostCount(), 1u);  // key 1, stage 0, all from zeros
  EXPECT_TRUE(debugger.isRunning());
}

TEST_F(EngineDebugger, DrawCaptureModeTwoSendsTheFrameStartOncePerFrame) {
  // Draw mode 2 reports draws as they happen, with no break.
  capture(0, 2, 0);
  CPrimitiveStream primitives;
  SDrawCallInfo info;
  // The vertex streams are left unset and these draws bring no packet 45, so the frame starts
  // stand alone in the list.
  info.primitiveStream = &primitives;
  for (int frame = 0; frame < 2; ++frame) {
    { SScopedEvent draw(EDE_DRAW, info); }
    { SScopedEvent draw(EDE_DRAW, info); }
    debugger.Update();
  }
  EXPECT_EQ(typesOf(drain()), (std::vector<u32>{44, 44}));
}

TEST_F(EngineDebugger, ABreakOnDrawSendsTheFrameAndCallStackThenWaitsForCommand5) {
  // The sixth byte belongs to type 5, which is EDE_DRAW. The opened scope below does not break.
  send(4, {0, 0, 0, 0, 0, 1});
  capture(0, 1, 1);
  // The resume is on its way before the frame halts; the halt loop reads it.
  client.SendFrame("ORVANE", 5);
  {
    SScopedEvent scope("frame");
    SScopedEvent draw(EDE_DRAW);
    // Getting here means that the halt took place while the draw event was being opened and that
    // command 5 has ended it. Without that command the test would wait.
    EXPECT_TRUE(debugger.isRunning());
  }
  const std::vector<Frame> sent = drain();
  // No engine: no material, so no technique or material packets.
  EXPECT_EQ(typesOf(sent), (std::vector<u32>{44, 56, 49, 55, 43, 46, 47, 48, 1006}));
  ASSERT_EQ(sent.size(), 9u);
  // The scope is event 0 and the draw event 1, so packet 56 names 1.
  PacketReader index(sent[1].body.data(), u32(sent[1].body.size()));
  EXPECT_EQ(index.ReadUInt32(), 1u);
  PacketReader stack(sent[8].body.data(), u32(sent[8].body.size()));
  EXPECT_EQ(stack.ReadString(), "ORVANE");
  EXPECT_EQ(stack.ReadString(), "");
  // SetUp removed the capture function, so the stack has a count of zero and no entries.
  EXPECT_EQ(stack.ReadUInt32(), 0u);

  // The next draw halts again.
  client.SendFrame("ORVANE", 5);
  { SScopedEvent draw(EDE_DRAW); }
  // Packet 44 is missing this time: it marks the start of the frame, and no Update has come
  // between the two draws.
  EXPECT_EQ(typesOf(drain()), (std::vector<u32>{56, 49, 55, 43, 46, 47, 48, 1006}));
}

TEST_F(EngineDebugger, ABreakAtTheEndHaltsWhenTheFlaggedEventCloses) {
  // The third byte is type 2, EDE_CLEAR.
  send(4, {0, 0, 1});
  // With break at the end set, the halt comes from the event's destructor and not from its
  // constructor. State mode is 0, and packets 56, 49 and 55 of the test above are not in the list.
  capture(1, 1, 0);
  client.SendFrame("ORVANE", 5);
  { SScopedEvent clear(EDE_CLEAR); }
  EXPECT_EQ(typesOf(drain()), (std::vector<u32>{44, 43, 46, 47, 48, 1006}));
}

TEST_F(EngineDebugger, ADisconnectWhileHaltedResumesTheFrame) {
  send(4, {0, 0, 0, 0, 0, 1});
  capture(0, 0, 0);
  // No command 5 is sent. The halt has to end because the connection is gone, otherwise the draw
  // below would not return.
  client.Close();
  { SScopedEvent draw(EDE_DRAW); }
  EXPECT_TRUE(debugger.isRunning());
  EXPECT_FALSE(debugger.isCapturing());
  // What the client had set goes with it: the flag is cleared, capturing is off, and the draw mode
  // returns to 1 from the 0 sent above.
  EXPECT_FALSE(debugger.getBreakOnType(EDE_DRAW));
  EXPECT_EQ(debugger.getDrawCaptureMode(), 1u);
}

TEST_F(EngineDebugger, FrameEventsListDrawRecordsAndNestedEventsRelativeToTheFirst) {
  send(4, {0, 0, 0, 0, 0, 1});
  // The break comes as the draw closes, while the two events around it are still open. The times
  // checked below depend on that.
  capture(1, 0, 0);
  CPrimitiveStream primitives(0, 36, video::EPT_TRIANGLES);
  SDrawCallInfo info;
  info.primitiveStream = &primitives;
  info.instanceCount = 3;
  client.SendFrame("ORVANE", 5);
  {
    // Opened in this order, the three are events 0, 1 and 2, and the draw is the innermost.
    SScopedEvent outer("outer");
    SScopedEvent middle(EDE_RUN);
    SScopedEvent draw(EDE_DRAW, info);
  }
  std::vector<Frame> sent = drain();
  ASSERT_EQ(typesOf(sent), (std::vector<u32>{44, 43, 46, 47, 48, 1006}));
  PacketReader reader(sent[1].body.data(), u32(sent[1].body.size()));
  EXPECT_EQ(reader.ReadUInt32(), 2u);  // the draw
  // One draw record, although three events are listed: the scope and the run event have none.
  ASSERT_EQ(reader.ReadUInt32(), 1u);
  EXPECT_EQ(reader.ReadUInt32(), 0u);   // vertex count: no streams, no earlier record
  EXPECT_EQ(reader.ReadUInt32(), u32(video::EPT_TRIANGLES));
  EXPECT_EQ(reader.ReadUInt32(), 36u);  // index count
  EXPECT_EQ(reader.ReadUInt32(), 3u);   // instances
  ASSERT_EQ(reader.ReadUInt32(), 3u);
  const char* names[] = {"outer", "[Orvane] run", "[Orvane] draw"};
  const u32 types[] = {EDE_SCOPE, EDE_RUN, EDE_DRAW};
  u64 previousStart = 0;
  for (u32 i = 0; i < 3; ++i) {
    EXPECT_EQ(reader.ReadUInt32(), types[i]);
    EXPECT_EQ(reader.ReadString(), names[i]);
    u64 start = 0;
    u64 end = 0;
    reader.Read(&start, 8);
    reader.Read(&end, 8);
    if (i == 0) {
      // Times are sent relative to the first event, so its own start is 0 whatever the clock
      // showed.
      EXPECT_EQ(start, 0u);
    } else {
      EXPECT_GT(start, previousStart);
    }
    previousStart = start;
    // Only the draw has ended when the break comes at its end; the others
    // are still open.
    if (i == 2) {
      EXPECT_GT(end, start);
    } else {
      EXPECT_EQ(end, start);
    }
    EXPECT_EQ(reader.ReadUInt32(), i);
    // The number of the event's draw record, or -1 for an event without one. It travels as an
    // unsigned word, hence the cast back: 0xFFFFFFFF becomes -1.
    EXPECT_EQ(s32(reader.ReadUInt32()), i == 2 ? 0 : -1);
  }
  EXPECT_EQ(reader.Available(), 0u);
}

TEST_F(EngineDebugger, SurplusEndsAndOverfullFramesKeepTheDepthBalanced) {
  capture(0, 0, 0);
  // An end without a begin must leave the depth at 0. A depth of -1 would put later events on a
  // wrong level.
  debugger.endEvent(EDE_DRAW);
  EXPECT_EQ(debugger.getDepth(), 0);
  {
    std::vector<std::unique_ptr<SScopedEvent>> open;
    // Opens ten more than the limit allows. Those ten are neither counted nor listed, yet their
    // objects exist and will still be destroyed.
    for (u32 i = 0; i < CDebugger::MAX_OPEN_EVENTS + 10; ++i) open.push_back(std::make_unique<SScopedEvent>(EDE_RUN));
    EXPECT_EQ(debugger.getDepth(), s32(CDebugger::MAX_OPEN_EVENTS));
    EXPECT_EQ(debugger.getEvents().size(), CDebugger::MAX_OPEN_EVENTS);
    while (!open.empty()) open.pop_back();
  }
  // The ten uncounted events must not lower the depth when they close. Counted all the same, they
  // would bring it to -10 or end events that are still open.
  EXPECT_EQ(debugger.getDepth(), 0);
  // Once full, the frame records nothing further.
  { SScopedEvent more(EDE_RUN); }
  EXPECT_EQ(debugger.getEvents().size(), CDebugger::MAX_OPEN_EVENTS);
  // Starts a new frame with an empty list, so that the second limit can be tried by itself.
  debugger.Update();
  // Each event closes before the next one opens, so the depth stays low and it is the limit on
  // events per frame that is reached.
  for (u32 i = 0; i < CDebugger::MAX_FRAME_EVENTS + 5; ++i) SScopedEvent event(EDE_RUN);
  EXPECT_EQ(debugger.getEvents().size(), CDebugger::MAX_FRAME_EVENTS);
  EXPECT_EQ(debugger.getDepth(), 0);
}

TEST_F(EngineDebugger, EventsFromAnotherThreadAreNotRecorded) {
  capture(0, 0, 0);
  std::thread other([] { SScopedEvent event(EDE_DRAW); });
  // Joining first makes sure that the other thread's event is over before the list is read.
  other.join();
  EXPECT_TRUE(debugger.getEvents().empty());
  { SScopedEvent event(EDE_DRAW); }
  // The same event from the test's own thread is recorded, so the empty list above was due to the
  // thread and not to the capture state.
  EXPECT_EQ(debugger.getEvents().size(), 1u);
}

TEST_F(EngineDebugger, SuppressedEventsAreNeitherRecordedNorStored) {
  capture(0, 0, 0);
  debugger.setSuppressEvents(true);
  {
    SScopedEvent event(EDE_DRAW);
    // An event opened while suppressed stores EDE_NONE, just as one without a client does.
    EXPECT_EQ(event.getStoredType(), u32(EDE_NONE));
  }
  debugger.setSuppressEvents(false);
  EXPECT_TRUE(debugger.getEvents().empty());
}

TEST_F(EngineDebugger, Command38StoresOneStageAndFindPassCostsReadsIt) {
  // The renderer id takes the low 16 bits and the technique the next 8: 300 + 2 * 65536 = 131372.
  // Pass 0 adds nothing.
  const u32 key = CDebugger::makeMaterialKey(300, 2, 0);
  EXPECT_EQ(key, 300u | (2u << 16));
  EXPECT_EQ(debugger.findPassCosts(key), nullptr);
  // The words are renderer id, technique, pass, stage and three values. Stage 1 is written here
  // and stage 0 of the new entry stays zero.
  send(38, le32s({300, 2, 0, 1, 10, 20, 30}));
  const SPassCosts* costs = debugger.findPassCosts(key);
  ASSERT_NE(costs, nullptr);
  EXPECT_EQ(costs->stages[1].value0, 10u);
  EXPECT_EQ(costs->stages[1].value1, 20u);
  EXPECT_EQ(costs->stages[1].value2, 30u);
  EXPECT_EQ(costs->stages[0].value0 | costs->stages[0].value1 | costs->stages[0].value2, 0u);
  // Renderer ids keep their low 16 bits, technique and pass their low 8.
  send(38, le32s({0x10000 + 300, 0x102, 0x100, 0, 1, 2, 3}));
  // 0x10000 + 300 is cut to 300, 0x102 to 2 and 0x100 to 0, so this command meets the entry made
  // above and fills its other stage.
  EXPECT_EQ(debugger.findPassCosts(key)->stages[0].value2, 3u);
  // A stage of 2 or more has no entry and is ignored.
  send(38, le32s({301, 0, 0, 2, 1, 1, 1}));
  // A refused stage does not leave an empty entry behind either.
  EXPECT_EQ(debugger.findPassCosts(CDebugger::makeMaterialKey(301, 0, 0)), nullptr);
}

TEST_F(EngineDebugger, TheCostTableStopsGrowingAtItsCap) {
  // The three keys past the limit are dropped without a sign. Keys 0 up to the limit are in the
  // table.
  for (u32 key = 0; key < CDebugger::MAX_PASS_COST_KEYS + 3; ++key) debugger.storePassCosts(key, 0, 1, 1, 1);
  EXPECT_EQ(debugger.getPassCostCount(), CDebugger::MAX_PASS_COST_KEYS);
  // Keys already there still take new values.
  debugger.storePassCosts(5, 1, 9, 9, 9);
  // The limit applies to new keys. Key 5 was stored before the table was full, so its stage 1 can
  // still be written.
  EXPECT_EQ(debugger.findPassCosts(5)->stages[1].value0, 9u);
}

// Buffers of the null driver.
IBufferPtr makeBuffer(video::IVideoDriver* driver, u32 size) {
  video::SBufferDescription description;
  description.Size = size;
  IBufferPtr buffer;
  driver->createBuffer(buffer, description);
  return buffer;
}

TEST(EngineDebuggerBuffers, ABufferMadeBeforeTheDebuggerIsIgnored) {
  video::CNullDriverPtr driver = new video::CNullDriver(nullptr);
  // Made while no debugger exists, so it is in no registry. Its release further down must not
  // remove or count anything.
  IBufferPtr early = makeBuffer(driver.get(), 16);
  {
    CDebugger debugger;
    // Counts are compared with this starting value and not with fixed numbers, so buffers from
    // elsewhere do not disturb the test.
    const size_t before = debugger.getRegisteredBufferCount();
    {
      IBufferPtr buffer = makeBuffer(driver.get(), 32);
      ASSERT_TRUE(buffer);
      EXPECT_EQ(debugger.getRegisteredBufferCount(), before + 1);
    }
    EXPECT_EQ(debugger.getRegisteredBufferCount(), before);
    early = nullptr;  // never registered: its end is ignored
    EXPECT_EQ(debugger.getRegisteredBufferCount(), before);
  }
}

TEST_F(EngineDebugger, Command10ListsEveryLiveBufferOnce) {
  video::CNullDriverPtr driver = new video::CNullDriver(nullptr);
  // Taken after the driver is made, because a driver can own buffers that are registered as well.
  const size_t before = debugger.getRegisteredBufferCount();
  IBufferPtr a = makeBuffer(driver.get(), 12);
  IBufferPtr b = makeBuffer(driver.get(), 40);
  debugger.registerBuffer(a.get());  // a second registration changes nothing
  const std::vector<Frame> replies = send(10);
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].type, 54u);
  PacketReader reader(replies[0].body.data(), u32(replies[0].body.size()));
  const u32 count = reader.ReadUInt32();
  // Two more than before, although buffer a was registered twice.
  ASSERT_EQ(count, before + 2);
  std::vector<u32> sizes;
  std::vector<u32> handles;
  for (u32 i = 0; i < count; ++i) {
    EXPECT_EQ(reader.ReadUInt8(), 1u);
    const u32 id = reader.ReadUInt32();
    reader.ReadUInt32();  // references
    // The fourth field repeats the id for buffers of the null driver.
    EXPECT_EQ(reader.ReadUInt32(), id);
    handles.push_back(id);
    reader.ReadUInt32();  // kind
    sizes.push_back(reader.ReadUInt32());
    reader.ReadUInt8();
    reader.ReadUInt8();
    reader.ReadUInt32();
    // Command 10 was sent with an empty body, so the record ends with a zero flag and no bytes
    // follow it.
    EXPECT_EQ(reader.ReadUInt8(), 0u);  // no contents asked for
  }
  EXPECT_EQ(reader.Available(), 0u);
  // One buffer of 12 bytes and one of 40 have to be found. The sizes of the other buffers are not
  // checked.
  EXPECT_EQ(std::count(sizes.begin(), sizes.end(), 12u) + std::count(sizes.begin(), sizes.end(), 40u), 2);
  std::sort(handles.begin(), handles.end());
  // After sorting, equal handles are neighbours, and unique returns the end just when it has
  // removed none.
  EXPECT_EQ(std::unique(handles.begin(), handles.end()), handles.end());
  a = nullptr;
  b = nullptr;
  EXPECT_EQ(debugger.getRegisteredBufferCount(), before);
}

// The buffer record as packets 45 and 54 write it; true when present.
bool readBufferRecord(PacketReader& reader, u32* size = nullptr) {
  // An absent buffer is a single zero byte with nothing after it, so the caller goes on right
  // behind it.
  if (reader.ReadUInt8() == 0) return false;
  reader.ReadUInt32();  // id
  reader.ReadUInt32();  // references
  reader.ReadUInt32();  // address
  reader.ReadUInt32();  // kind
  const u32 bytes = reader.ReadUInt32();
  if (size) *size = bytes;
  reader.ReadUInt8();
  reader.ReadUInt8();
  reader.ReadUInt32();
  if (reader.ReadUInt8() != 0) {
    std::vector<u8> contents(bytes);
    // The contents are read although nobody uses them. Left in place, they would be taken for the
    // fields that follow.
    reader.Read(contents.data(), bytes);
  }
  return true;
}

TEST_F(EngineDebugger, TheDrawCaptureWritesASharedBufferOnceAndAMissingOneAsMinusOne) {
  video::CNullDriverPtr driver = new video::CNullDriver(nullptr);
  IBufferPtr shared = makeBuffer(driver.get(), 48);
  video::CVertexStreamsPtr streams =
      video::CVertexStreams::createFromMask((1u << video::EVA_POSITION) | (1u << video::EVA_TEXCOORD0) |
                                            (1u << video::EVA_NORMAL));
  streams->setVertexCount(3);
  video::SVertexStream stream;
  stream.Buffer = shared;
  stream.ValueType = video::EVAVT_FLOAT;
  stream.ArraySize = 3;
  stream.Stride = 12;
  streams->setStream(0, stream);
  // The same description is used again, so the second stream keeps the buffer, value type and
  // stride of the first. Its data starts at byte 36, behind 3 vertices of 12 bytes.
  stream.Offset = 36;
  stream.ArraySize = 2;
  streams->setStream(1, stream);
  // The third stream has no buffer, which is the case numbered -1 below.
  stream.Buffer = nullptr;
  streams->setStream(2, stream);
  const CPrimitiveStream triangle(0, 3, video::EPT_TRIANGLES);
  SDrawCallInfo info;
  info.vertexStreams = streams.get();
  info.primitiveStream = &triangle;
  capture(0, 2, 0);
  { SScopedEvent draw(EDE_DRAW, info); }
  const std::vector<Frame> sent = drain();
  ASSERT_EQ(typesOf(sent), (std::vector<u32>{44, 45}));
  PacketReader reader(sent[1].body.data(), u32(sent[1].body.size()));
  EXPECT_EQ(reader.ReadUInt32(), 0u);  // event index
  EXPECT_EQ(reader.ReadUInt8(), 0u);   // no active camera: one false byte
  // Four matrices of 16 floats. The last starts at float 48, and i % 5 == 0 picks its diagonal: 0,
  // 5, 10 and 15.
  std::vector<f32> matrices(16 * 4);
  reader.Read(matrices.data(), u32(matrices.size() * 4));
  // No decode data: the identity.
  for (u32 i = 0; i < 16; ++i) EXPECT_EQ(matrices[48 + i], i % 5 == 0 ? 1.0f : 0.0f) << i;
  // There is one slot per stream, not one per buffer. The shared and the missing buffer each take
  // a slot of one zero byte.
  ASSERT_EQ(reader.ReadUInt32(), 3u);
  u32 size = 0;
  EXPECT_TRUE(readBufferRecord(reader, &size));
  EXPECT_EQ(size, 48u);
  EXPECT_EQ(reader.ReadUInt8(), 0u);  // the shared buffer again
  EXPECT_EQ(reader.ReadUInt8(), 0u);  // no buffer
  EXPECT_EQ(reader.ReadUInt32(), 3u);  // vertices
  reader.ReadUInt32();                 // decode entries
  EXPECT_EQ(reader.ReadUInt32(), 3u);
  // Streams 0 and 1 both refer to buffer 0, which was written once. The stream without a buffer
  // has -1.
  const s32 numbers[] = {0, 0, -1};
  for (const s32 number : numbers) {
    reader.ReadUInt32();  // attribute
    reader.ReadUInt32();  // value type
    reader.ReadUInt8();
    reader.ReadUInt8();
    u8 stride[2];
    // The stride takes two bytes here. Reading a whole word would shift the fields after it.
    reader.Read(stride, 2);
    reader.ReadUInt32();  // offset
    EXPECT_EQ(s32(reader.ReadUInt32()), number);
    EXPECT_EQ(reader.ReadUInt8(), 0u);  // no decode data
  }
  EXPECT_EQ(reader.ReadUInt32(), u32(video::EPT_TRIANGLES));
  reader.ReadUInt32();                 // index type
  EXPECT_EQ(reader.ReadUInt32(), 0u);  // first index
  // Three indices as triangles make one primitive.
  EXPECT_EQ(reader.ReadUInt32(), 1u);  // primitives
  EXPECT_EQ(reader.ReadUInt32(), 3u);  // count
  EXPECT_EQ(reader.ReadUInt32(), 0u);
  EXPECT_EQ(reader.ReadUInt32(), 3u);
  EXPECT_FALSE(readBufferRecord(reader));  // no index buffer
  // With no byte left over, the layout read above accounts for the whole packet.
  EXPECT_EQ(reader.Available(), 0u);
}

// A device of the null driver in a process of its own, with the framework's
// globals and an application in a fresh working directory.
template <typename Body>
void withDevice(bool enableDebugger, Body body) {
  // In this style the child runs the test program anew instead of going on from the fork, so it
  // does not depend on threads the parent has started.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The parent sees nothing but the exit code, so expectations that fail in the child are turned
  // into code 1. The order inside counts: globals come before the application and the application
  // before the device, and the inner block releases the device before the application is
  // destroyed. An ASSERT in the body leaves the body alone, and the clean-up after it still runs.
  EXPECT_EXIT(
      {
        lanthorn::test::ScopedTempDir folder("lanthorn-engine-debugger");
        lanthorn::test::ScopedWorkingDirectory working(folder.path());
        tbx::Globals* globals = new tbx::Globals();
        tbx::SetGlobals(globals);
        tbx::App* app = new tbx::App(0);
        app->GetCreationSettings().graphicsApi = 0;
        app->GetCreationSettings().enableDebugger = enableDebugger;
        {
          IDevicePtr device = createDevice(app);
          body(device.get());
        }
        app->Destroy();
        delete globals;
        tbx::SetGlobals(nullptr);
        std::exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(EngineDebuggerDevice, TheDeviceRegistersTheModuleWhichPublishesTheRendererCountersEachUpdate) {
  withDevice(true, [](IDevice* device) {
    ASSERT_NE(device, nullptr);
    CDebugger* debugger = CDebugger::getInstance();
    ASSERT_NE(debugger, nullptr);
    // The module is found by its name and is the same object that getInstance returns.
    EXPECT_EQ(tbx::debugger::Debugger::GetInstance()->FindModule("ORVANE"), debugger);
    // The driver's own buffers were made after the debugger: registered.
    EXPECT_GT(debugger->getRegisteredBufferCount(), 0u);
    // The counters are published by this call, so it has to come before they are looked up.
    debugger->Update();
    for (const char* name :
         {"FPS", "Primitives", "DrawCalls.2D_SOL", "DrawCalls.2D_TRP", "DrawCalls.3D_SOL", "DrawCalls.3D_TRP",
          "TextureBindings", "VRAM.Buffer.Actual", "VRAM.Texture.Actual", "VRAM.Texture.Requested",
          "VRAM.Renderbuffer.Actual", "VRAM.Renderbuffer.Requested", "VRAM.Renderbuffer.MSAA.Actual",
          "VRAM.Renderbuffer.MSAA.Requested", "VRAM.Total.Actual", "VRAM.Total.Requested", "VRAM.Total.Debug",
          "Culling Test", "Culled Nodes", "Traversed Nodes", "ParticleSystem.BufferResize"}) {
      int32_t value = -1;
      EXPECT_TRUE(tbx::GetPerfCounters()->GetLatest(name, value)) << name;
    }
    const video::IVideoDriver* driver = device->getVideoDriver();
    int32_t total = -1;
    tbx::GetPerfCounters()->GetLatest("VRAM.Total.Debug", total);
    // The published value is compared with the driver's own answer, since the amount itself
    // depends on what the driver has made.
    EXPECT_EQ(u32(total), driver->getDrawCount(1554));
    tbx::GetPerfCounters()->GetLatest("VRAM.Total.Actual", total);
    EXPECT_EQ(u32(total), driver->getDrawCount(101));
  });
}

TEST(EngineDebuggerDevice, COMMONsModuleListNamesTheDevicesModule) {
  withDevice(true, [](IDevice*) {
    // The client is made inside the body because that runs in the child process, where the device
    // and its debugger live.
    tbx_test::DebuggerSockets sockets;
    tbx_test::DebuggerClient client;
    // The test programs keep the framework's start-up from opening the
    // debugger and registering its modules: COMMON is registered here.
    tbx::debugger::Debugger* remote = tbx::debugger::Debugger::GetInstance();
    // Registered just when it is missing, so that the module does not appear twice in the list.
    if (!remote->FindModule("COMMON")) remote->RegisterModule(tbx::debugger::CommonModule::GetInstance());
    const std::vector<Frame> replies = tbx_test::Exchange(client, {tbx_test::MakeFrame("COMMON", 2, {})});
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].type, 10u);
    PacketReader reader(replies[0].body.data(), u32(replies[0].body.size()));
    bool listed = false;
    // The loop also ends when the body runs out, so a wrong count cannot keep it going.
    for (u32 count = reader.ReadUInt32(); count > 0 && reader.Available() > 0; --count) {
      const std::string name = reader.ReadString();
      // The description is read for the other modules too. Skipping it would make the next name
      // start at the wrong text.
      const std::string description = reader.ReadString();
      if (name == "ORVANE") {
        listed = true;
        EXPECT_EQ(description, "");
      }
    }
    // Without this check a list that lacks the module would pass, because the expectation inside
    // the loop would not run.
    EXPECT_TRUE(listed);
  });
}

TEST(EngineDebuggerDevice, WithTheDebuggerSwitchedOffTheDeviceMakesNone) {
  withDevice(false, [](IDevice*) {
    // The device was made all the same. With the setting off there is neither an instance nor a
    // registered module.
    EXPECT_EQ(CDebugger::getInstance(), nullptr);
    EXPECT_EQ(tbx::debugger::Debugger::GetInstance()->FindModule("ORVANE"), nullptr);
  });
}

}  // namespace engine_debugger_test
