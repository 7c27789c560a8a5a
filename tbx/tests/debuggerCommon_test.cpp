// The debugger's "COMMON" module as a desktop client meets it over a real
// loopback connection: the handshake, the announcement, the module list,
// symbolized call stacks (and what a hostile request cannot do), the
// captured call stacks behind them, and the launch of the desktop program.
#include "tbx/debugger/common.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "debuggerClient.h"
#include "fakeDebuggerTools.h"
#include "isolatedRun.h"
#include "platform/registry.h"
#include "platform/symbols.h"
#include "recordingLogOutput.h"
#include "testSupport.h"
#include "tbx/core/time.h"

namespace debugger_common_test {

using tbx::debugger::CommonModule;
using tbx::debugger::Debugger;
using tbx::debugger::Module;
using tbx::debugger::PacketReader;
using tbx_test::DebuggerClient;
using tbx_test::DebuggerSockets;
using tbx_test::Frame;

// COMMON registered for the test's life when nothing registered it yet.
class CommonRegistered : public tbx_test::ModuleRegistered {
 public:
  // COMMON is a singleton, and a second registration would clash with one made by a debugger
  // start-up in this process. The base class registers it only when the name is free, and then
  // removes it again.
  CommonRegistered() : ModuleRegistered(CommonModule::GetInstance()) {}
};

// Keeps the call-stack lines meant for the system's debugger output.
std::vector<std::string>& OutputLines() {
  static std::vector<std::string> lines;
  return lines;
}
// The output hook is a plain function pointer, so the lines go to a static list that outlives each
// recorder.
void RecordOutput(const char* text) { OutputLines().push_back(text); }

class DebugOutputRecorded {
 public:
  DebugOutputRecorded() {
    // Emptied before the hook is set, so that every recorder counts its lines from zero.
    OutputLines().clear();
    CommonModule::GetInstance()->SetDebugOutput(RecordOutput);
  }
  // The module is a singleton, so a hook left in place would go on recording in later tests.
  ~DebugOutputRecorded() { CommonModule::GetInstance()->SetDebugOutput(nullptr); }
  DebugOutputRecorded(const DebugOutputRecorded&) = delete;
  DebugOutputRecorded& operator=(const DebugOutputRecorded&) = delete;
};

// Strings travel with a terminating zero and no length, which is why a body can end in the middle
// of one.
void PutString(std::vector<uint8_t>& out, const std::string& text) {
  out.insert(out.end(), text.begin(), text.end());
  out.push_back(0);
}

// The count is written as given and not taken from the handles, so a request can claim more than
// it carries, such as 5 with two handles.
std::vector<uint8_t> CallStackRequest(const std::string& a, const std::string& b, uint32_t count,
                                      const std::vector<uint32_t>& handles) {
  std::vector<uint8_t> body;
  PutString(body, a);
  PutString(body, b);
  tbx_test::PutLe32(body, count);
  for (uint32_t handle : handles) tbx_test::PutLe32(body, handle);
  return body;
}

struct StackLine {
  std::string name;
  std::string file;
  uint32_t line;
};

// What a type 6 packet holds: the two texts of the request given back, the count, and a name, file
// and line per address. The bytes behind the last line are counted, so that a reply that is too
// long is noticed.
struct CallStackReply {
  std::string a;
  std::string b;
  uint32_t count = 0;
  std::vector<StackLine> lines;
  uint32_t leftOver = 0;
};

CallStackReply ReadCallStackReply(const Frame& frame) {
  CallStackReply reply;
  PacketReader reader(frame.body.data(), static_cast<uint32_t>(frame.body.size()));
  reply.a = reader.ReadString();
  reply.b = reader.ReadString();
  reply.count = reader.ReadUInt32();
  // Stops at the end of the body as well, so a wrong count in a reply cannot make this loop run
  // on. The list is then shorter than the count, which the tests compare.
  for (uint32_t i = 0; i < reply.count && reader.Available(); ++i) {
    StackLine line;
    line.name = reader.ReadString();
    line.file = reader.ReadString();
    line.line = reader.ReadUInt32();
    reply.lines.push_back(line);
  }
  reply.leftOver = reader.Available();
  return reply;
}

// One request to COMMON; the packets it answered with.
std::vector<Frame> Ask(DebuggerClient& client, uint32_t type, const std::vector<uint8_t>& body = {}) {
  // Frames of other modules are returned too, so an empty result means that nothing but the echo
  // was sent.
  return tbx_test::Exchange(client, {tbx_test::MakeFrame("COMMON", type, body)});
}

bool EndsWith(const std::string& text, const std::string& end) {
  // The size is compared first because the subtraction would wrap around for a text shorter than
  // its ending.
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The function sits on the line that records its number.
constexpr uint32_t kTargetLine = __LINE__; [[gnu::noinline]] int CommonLineTarget(int v) { return v * 5 + 2; }

// A chain of frames of their own: CaptureCallStack skips itself and three
// callers, so the first stored address is in ChainOuter, on the line of its
// call.
uint32_t gChainCallLine = 0;
// Each link must keep a frame of its own. The attribute prevents inlining, and the empty asm after
// the call keeps the call from becoming a tail call, which would drop this frame and shift the
// first stored address to another function.
[[gnu::noinline]] uint32_t ChainInner(uint32_t* handles, uint32_t n) {
  const uint32_t stored = tbx::debugger::CaptureCallStack(handles, n);
  asm volatile("" ::: "memory");
  return stored;
}
[[gnu::noinline]] uint32_t ChainMiddle(uint32_t* handles, uint32_t n) {
  const uint32_t stored = ChainInner(handles, n);
  asm volatile("" ::: "memory");
  return stored;
}
[[gnu::noinline]] uint32_t ChainUpper(uint32_t* handles, uint32_t n) {
  const uint32_t stored = ChainMiddle(handles, n);
  asm volatile("" ::: "memory");
  return stored;
}
[[gnu::noinline]] uint32_t ChainOuter(uint32_t* handles, uint32_t n) {
  // Both statements share one line on purpose: __LINE__ then equals the line of the call, which
  // the symbol look-up must report.
  gChainCallLine = __LINE__; const uint32_t stored = ChainUpper(handles, n);
  asm volatile("" ::: "memory");
  return stored;
}

// A capture that reports `gFakeDepth` frames from a fixed list and notes what
// it was asked for.
void* gFakeFrames[300];
// Set by a test before it captures; the fake then behaves as if the stack had this many frames
// left after the skip.
int gFakeDepth = 0;
// -1 is a value no capture asks for, so it shows that the fake was never called.
int gAskedSkip = -1;
int gAskedCount = -1;
// The skip is only noted and not applied: the list starts at its first entry either way. With a
// depth of 20 and a count of 13, the first 13 entries are stored.
int FakeCapture(void** frames, int skip, int count) {
  gAskedSkip = skip;
  gAskedCount = count;
  const int stored = std::min(gFakeDepth, count);
  for (int i = 0; i < stored; ++i) frames[i] = gFakeFrames[i];
  return stored;
}

// Swaps the capture function of the singleton for one scope. The old one is saved in the
// initializer list, before the body replaces it, and put back by the destructor. Null is accepted
// too and stands for a system without a capture function.
class FakeCaptureInstalled {
 public:
  explicit FakeCaptureInstalled(CommonModule::CaptureFunction capture)
      : mSaved(CommonModule::GetInstance()->GetCaptureFunction()) {
    // A static array gives 300 distinct addresses that stay the same for the whole process, so the
    // same frame can be expected to map to the same handle each time.
    static char code[300];
    for (int i = 0; i < 300; ++i) gFakeFrames[i] = &code[i];
    CommonModule::GetInstance()->SetCaptureFunction(capture);
  }
  ~FakeCaptureInstalled() { CommonModule::GetInstance()->SetCaptureFunction(mSaved); }
  FakeCaptureInstalled(const FakeCaptureInstalled&) = delete;
  FakeCaptureInstalled& operator=(const FakeCaptureInstalled&) = delete;

 private:
  CommonModule::CaptureFunction mSaved;
};

// Notes OnConnect and the connection callbacks in the order they come.
std::vector<std::string>& Hooks() {
  static std::vector<std::string> hooks;
  return hooks;
}
// Connections and disconnections are noted with different texts, so the test can count the
// successful handshake alone.
void NoteCallback(bool connected) { Hooks().push_back(connected ? "callback true" : "callback false"); }

class HookModule : public Module {
 public:
  // Registers itself on construction, so the order in which a test declares its hook modules is
  // their order of registration.
  explicit HookModule(const char* name) : Module(name, "") { Debugger::GetInstance()->RegisterModule(this); }
  void OnConnect() override { Hooks().push_back(std::string("connect ") + GetName()); }
};

// A module standing in for one that is built elsewhere.
class NamedModule : public Module {
 public:
  // Does not register itself, unlike the hook module: the test decides when it joins the list.
  explicit NamedModule(const char* name) : Module(name, "") {}
};

}  // namespace debugger_common_test

TEST(CommonModule, TheHandshakeConnectsTheModulesInNameOrderThenTheCallbacksAndIsNotAnswered) {
  using namespace debugger_common_test;
  CommonRegistered common;
  DebuggerSockets sockets;
  DebuggerClient client;
  Hooks().clear();
  // Registered against the order of their names, so that the expected order can only come from
  // sorting by name.
  HookModule late("HSZ");
  HookModule early("HSA");
  Debugger::GetInstance()->AddConnectionCallback(NoteCallback);
  // An accepted client is not yet a connected one: that takes the type 3 packet sent next.
  EXPECT_FALSE(sockets->IsConnected());
  EXPECT_TRUE(Ask(client, 3).empty());
  EXPECT_TRUE(sockets->IsConnected());
  const std::vector<std::string> connects(Hooks().begin(), Hooks().begin() + 2);
  EXPECT_EQ(connects, (std::vector<std::string>{"connect HSA", "connect HSZ"}));
  // The callbacks run after the OnConnect calls, so a callback may count on the modules having
  // seen the connection.
  EXPECT_EQ(Hooks().back(), "callback true");
  EXPECT_EQ(std::count(Hooks().begin(), Hooks().end(), "callback true"), 1);
}

TEST(CommonModule, AnnouncementRequestIsAnsweredWithTheDiscoveryText) {
  using namespace debugger_common_test;
  CommonRegistered common;
  DebuggerSockets sockets;
  DebuggerClient client;
  // Type 1 asks for the announcement, and the answer comes as type 4.
  const std::vector<Frame> replies = Ask(client, 1);
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].module, "COMMON");
  EXPECT_EQ(replies[0].type, 4u);
  const std::string body(replies[0].body.begin(), replies[0].body.end());
  ASSERT_FALSE(body.empty());
  // The terminating zero is part of the body and is cut off before the text is compared.
  EXPECT_EQ(body.back(), '\0');
  const std::string text = body.substr(0, body.size() - 1);
  // Searching backwards from position 0 can match only there, so this checks the beginning of the
  // text.
  EXPECT_EQ(text.rfind("host=", 0), 0u) << text;
  // The settings ask for port 0, which lets the system choose. The text must name the port that
  // was really opened.
  EXPECT_NE(text.find(":" + std::to_string(sockets->GetPort()) + "\nrenderer="), std::string::npos) << text;
  EXPECT_NE(text.find("\nos=Windows\n"), std::string::npos) << text;
  EXPECT_TRUE(EndsWith(text, "\nidentifier=Default Identifier\n")) << text;
}

TEST(CommonModule, ModuleListNamesTheBuiltInModulesInNameOrder) {
  // Init registers the framework's own modules, which would change what the other tests find in
  // the debugger, so it runs in a process of its own.
  tbx_test::RunIsolated([] {
    using namespace debugger_common_test;
    Debugger* debugger = Debugger::GetInstance();
    tbx::debugger::NetworkSettings settings = tbx_test::LoopbackSettings();
    // Configured before Init, so that the sockets open on a free port with the driven clock.
    debugger->Configure(settings);
    ASSERT_TRUE(debugger->Init(0));
    DebuggerClient client;
    // Asks for the list afresh on each call, so the same check serves before and after the extra
    // module is registered.
    const auto names = [&client] {
      std::vector<std::string> found;
      const std::vector<Frame> replies = tbx_test::Exchange(client, {tbx_test::MakeFrame("COMMON", 2, {})});
      EXPECT_EQ(replies.size(), 1u);
      if (replies.empty()) return found;
      EXPECT_EQ(replies[0].type, 10u);
      PacketReader reader(replies[0].body.data(), static_cast<uint32_t>(replies[0].body.size()));
      const uint32_t count = reader.ReadUInt32();
      for (uint32_t i = 0; i < count; ++i) {
        // Each entry is a name followed by a description. The description has to be read even
        // where it is not checked, or the next name would be read from the wrong place.
        found.push_back(reader.ReadString());
        const std::string description = reader.ReadString();
        if (found.back() == "COMMON") {
          EXPECT_EQ(description, "");
        }
      }
      // Nothing may follow the last entry, so the count and the entries agree.
      EXPECT_EQ(reader.Available(), 0u);
      return found;
    };
    // The echo module of the exchange is listed too.
    EXPECT_EQ(names(), (std::vector<std::string>{"COMMON", "CONSOLE", "ECHO", "MACRO", "MEMORYMO", "NETWORK",
                                                 "PERFCNT", "PROFILER", "TWEAKERS", "VISUALZR"}));
    // A module registered later takes its place in the order.
    NamedModule other("OTHER");
    debugger->RegisterModule(&other);
    EXPECT_EQ(names(), (std::vector<std::string>{"COMMON", "CONSOLE", "ECHO", "MACRO", "MEMORYMO", "NETWORK",
                                                 "OTHER", "PERFCNT", "PROFILER", "TWEAKERS", "VISUALZR"}));
    // The module is a local object, so it must leave the debugger before it goes out of scope.
    debugger->UnregisterModule(&other);
  });
}

TEST(CommonModule, CallStackRequestsAreAnsweredWithWhatTheyCanHold) {
  using namespace debugger_common_test;
  CommonRegistered common;
  DebuggerSockets sockets;
  DebuggerClient client;
  // No capture has handed out this handle, so its look-up fails and the reply is the same on every
  // system.
  const uint32_t unknown = 0xFFFFFF00u;
  std::vector<uint32_t> seventy(70, unknown);
  // No terminating zero: the first text takes the rest of the body, and the second text and the
  // count read as empty and 0.
  std::vector<uint8_t> unterminated = {'A', 'B'};
  std::vector<uint8_t> bTruncated = {'A', 0, 'x', 'y'};
  // The reply holds the smallest of the claimed count, 63 and the handles really present. So 70
  // becomes 63, 5 with two handles becomes 2, and 0xFFFFFFFF with one handle becomes 1. The
  // assertion looks at the claimed count, which is why the huge count fails it although only one
  // line is answered.
  const struct Case {
    const char* what;
    std::vector<uint8_t> body;
    const char* a;
    const char* b;
    uint32_t count;
    bool depthAsserted;
  } cases[] = {
      {"no addresses", CallStackRequest("A", "B", 0, {}), "A", "B", 0, false},
      {"an unknown handle", CallStackRequest("MEMORYMO", "", 1, {unknown}), "MEMORYMO", "", 1, false},
      {"70 addresses", CallStackRequest("A", "B", 70, seventy), "A", "B", 63, true},
      {"a count past the body", CallStackRequest("A", "B", 5, {unknown, unknown}), "A", "B", 2, false},
      {"a huge count", CallStackRequest("A", "B", 0xFFFFFFFFu, {unknown}), "A", "B", 1, true},
      {"an unterminated first text", unterminated, "AB", "", 0, false},
      {"an unterminated second text", bTruncated, "A", "xy", 0, false},
      {"an empty body", {}, "", "", 0, false},
  };
  for (const Case& c : cases) {
    // Made anew for each case, so that the output lines and the captured log belong to this
    // request only.
    DebugOutputRecorded output;
    tbx_test::LogCapture capture;
    // Type 0 asks for symbols, and the answer comes as type 6.
    const std::vector<Frame> replies = Ask(client, 0, c.body);
    ASSERT_EQ(replies.size(), 1u) << c.what;
    EXPECT_EQ(replies[0].type, 6u) << c.what;
    const CallStackReply reply = ReadCallStackReply(replies[0]);
    EXPECT_EQ(reply.a, c.a) << c.what;
    EXPECT_EQ(reply.b, c.b) << c.what;
    EXPECT_EQ(reply.count, c.count) << c.what;
    // Has to hold before the lines are walked: the reader stops at the end of the body, so a reply
    // with too few lines shows up here.
    ASSERT_EQ(reply.lines.size(), c.count) << c.what;
    EXPECT_EQ(reply.leftOver, 0u) << c.what;
    for (const StackLine& line : reply.lines) {
      // A failed name look-up sends "error", no file and line 0.
      EXPECT_EQ(line.name, "error") << c.what;
      EXPECT_EQ(line.file, "") << c.what;
      EXPECT_EQ(line.line, 0u) << c.what;
    }
    EXPECT_EQ(capture.AssertLogged("depth < 64"), c.depthAsserted) << c.what;
    // One heading and one line per answered address.
    ASSERT_EQ(OutputLines().size(), c.count + 1) << c.what;
    EXPECT_EQ(OutputLines()[0], "call stack:\n") << c.what;
    for (uint32_t i = 1; i <= c.count; ++i) EXPECT_EQ(OutputLines()[i], "(0): error\n") << c.what;
  }
}

TEST(CommonModule, CallStackRequestsNameFunctionsWithTheirFileAndLine) {
  using namespace debugger_common_test;
  CommonRegistered common;
  DebuggerSockets sockets;
  DebuggerClient client;
  DebugOutputRecorded output;
  // The handle stands for the function's own address. The function is written on a single line, so
  // that address belongs to the recorded line.
  const uint32_t handle = tbx::debugger::GetCallStackHandle(reinterpret_cast<const void*>(&CommonLineTarget));
  const std::vector<Frame> replies = Ask(client, 0, CallStackRequest("A", "B", 1, {handle}));
  ASSERT_EQ(replies.size(), 1u);
  const CallStackReply reply = ReadCallStackReply(replies[0]);
  ASSERT_EQ(reply.lines.size(), 1u);
  const StackLine& line = reply.lines[0];
  // Only a part of the name is compared, since a symbol may carry its parameter list as well.
  EXPECT_NE(line.name.find("debugger_common_test::CommonLineTarget"), std::string::npos) << line.name;
  // The folder in front of the file name depends on the build, so only the ending is compared.
  EXPECT_TRUE(EndsWith(line.file, "debuggerCommon_test.cpp")) << line.file;
  EXPECT_EQ(line.line, kTargetLine);
  ASSERT_EQ(OutputLines().size(), 2u);
  EXPECT_EQ(OutputLines()[1], line.file + "(" + std::to_string(kTargetLine) + "): " + line.name + "\n");
}

TEST(CommonModule, ResolveSymbolAnswersForEveryKindOfHandle) {
  using namespace debugger_common_test;
  // A valid address that belongs to no function, so it gets a handle but no name.
  const auto heap = std::make_unique<int>(3);
  const uint32_t heapHandle = tbx::debugger::GetCallStackHandle(heap.get());
  const uint32_t codeHandle = tbx::debugger::GetCallStackHandle(reinterpret_cast<const void*>(&CommonLineTarget));
  const struct Case {
    const char* what;
    uint32_t handle;
    bool resolved;
    const char* name;  // null: the test's function
  } cases[] = {
      {"handle 0", 0, false, "error"},
      {"a handle never given out", 0xFFFFFFF0u, false, "error"},
      {"a heap address", heapHandle, false, "error"},
      {"a function", codeHandle, true, nullptr},
  };
  for (const Case& c : cases) {
    tbx::debugger::SymbolInfo symbol;
    symbol.file = "before";
    symbol.line = 9;
    EXPECT_EQ(tbx::debugger::ResolveSymbol(c.handle, symbol), c.resolved) << c.what;
    if (c.name) {
      EXPECT_EQ(symbol.name, c.name) << c.what;
      // A failed name look-up leaves file and line to the caller.
      EXPECT_EQ(symbol.file, "before") << c.what;
      EXPECT_EQ(symbol.line, 9u) << c.what;
    } else {
      EXPECT_NE(symbol.name.find("CommonLineTarget"), std::string::npos) << c.what;
      EXPECT_EQ(symbol.line, kTargetLine) << c.what;
    }
  }
}

TEST(CommonModule, WithoutSourceLinesTheFileIsErrorAndTheLine666AndTheMissingToolIsSaidOnce) {
  // In a process of its own: the missing tool is said once per process.
  tbx_test::RunIsolated([] {
    // Only the dynamic linker names functions then: an exported one.
    platform::symbols::SetLineTool("/nonexistent/addr2line");
    tbx_test::LogCapture capture;
    const uint32_t handle = tbx::debugger::GetCallStackHandle(reinterpret_cast<const void*>(&std::terminate));
    // Looked up twice, so that the single log record below proves that the message is not
    // repeated.
    for (int i = 0; i < 2; ++i) {
      tbx::debugger::SymbolInfo symbol;
      // A name alone counts as success. File and line are then filled with "error" and 666, unlike
      // a failed name look-up, which leaves them as they were.
      EXPECT_TRUE(tbx::debugger::ResolveSymbol(handle, symbol));
      EXPECT_EQ(symbol.name, "std::terminate()");
      EXPECT_EQ(symbol.file, "error");
      EXPECT_EQ(symbol.line, 666u);
    }
    const auto records = capture.Output().RecordsOn("debugger");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_NE(records[0].text.find("addr2line"), std::string::npos) << records[0].text;
    EXPECT_NE(records[0].text.find("not installed"), std::string::npos) << records[0].text;
  });
}

TEST(CommonModule, CaptureKeepsTheCapturedFramesLessThreeAndZeroesTheRest) {
  using namespace debugger_common_test;
  FakeCaptureInstalled fake(FakeCapture);
  // Three more frames are asked for than fit, with n limited to 256, and the last three captured
  // are dropped. For n 10 this asks for 13: a depth of 5 leaves 2, a depth of 3 leaves none, and a
  // depth of 20 fills 13 and leaves 10. For n 300 it asks for 256 + 3 = 259 and stores 256.
  const struct Case {
    uint32_t n;
    int depth;
    int asked;
    uint32_t stored;
  } cases[] = {
      {10, 5, 13, 2},      // a shallow chain
      {10, 3, 13, 0},      // nothing but the outer frames
      {10, 20, 13, 10},    // deeper than asked
      {300, 300, 259, 256},  // at most 256 frames
      {1, 0, 4, 0},
  };
  for (const Case& c : cases) {
    gFakeDepth = c.depth;
    // Filled with a value that is not zero, so that entries the capture fails to clear are
    // noticed.
    std::vector<uint32_t> handles(c.n, 0xABCDu);
    uint32_t hash = 0xABCDu;
    EXPECT_EQ(tbx::debugger::CaptureCallStack(handles.data(), c.n, &hash), c.stored) << c.n << "/" << c.depth;
    // The skip is the same for every case and does not depend on the size of the array.
    EXPECT_EQ(gAskedSkip, 4);
    EXPECT_EQ(gAskedCount, c.asked) << c.n << "/" << c.depth;
    for (uint32_t i = 0; i < c.stored; ++i) {
      // Entry i maps back to frame i, so the three dropped frames are the outermost ones at the
      // end of the list and not the first ones.
      EXPECT_EQ(tbx::debugger::GetCallStackAddress(handles[i]), gFakeFrames[i]);
      EXPECT_EQ(handles[i], tbx::debugger::GetCallStackHandle(gFakeFrames[i]));  // the same handle every time
    }
    for (uint32_t i = c.stored; i < c.n; ++i) EXPECT_EQ(handles[i], 0u) << c.n << "/" << c.depth << " at " << i;
    // The hash is 0 exactly when nothing was stored, so 0 can stand for an empty stack.
    EXPECT_EQ(hash == 0, c.stored == 0) << c.n << "/" << c.depth;
  }
}

TEST(CommonModule, EqualStacksHashAlikeAndACaptureWithoutTheSystemFunctionStoresNothing) {
  using namespace debugger_common_test;
  uint32_t handles[8];
  uint32_t first = 0, again = 0, other = 0;
  {
    FakeCaptureInstalled fake(FakeCapture);
    // A depth of 7 stores 4 frames and a depth of 6 stores 3, so the second stack is the first one
    // without its last frame and must hash differently.
    gFakeDepth = 7;
    tbx::debugger::CaptureCallStack(handles, 8, &first);
    tbx::debugger::CaptureCallStack(handles, 8, &again);
    gFakeDepth = 6;
    tbx::debugger::CaptureCallStack(handles, 8, &other);
  }
  EXPECT_EQ(first, again);
  EXPECT_NE(first, other);

  // The first fake has gone out of scope by now, so this one saves the real capture function and
  // restores it at the end.
  FakeCaptureInstalled none(nullptr);
  // Handles and hash start at 5, to show that a capture that stores nothing still clears both.
  std::fill(std::begin(handles), std::end(handles), 5u);
  uint32_t hash = 5;
  EXPECT_EQ(tbx::debugger::CaptureCallStack(handles, 8, &hash), 0u);
  EXPECT_EQ(hash, 0u);
  EXPECT_TRUE(std::all_of(std::begin(handles), std::end(handles), [](uint32_t h) { return h == 0; }));
}

TEST(CommonModule, ARealCaptureStartsAtTheFourthCallerOfTheCapture) {
  using namespace debugger_common_test;
  uint32_t handles[16];
  // The inner, middle and upper links are the three skipped callers, so the first handle lies in
  // the outer one and the second in this test.
  const uint32_t stored = ChainOuter(handles, 16);
  // Two handles are looked up below, so fewer would mean reading entries that hold no frame.
  ASSERT_GE(stored, 2u);
  tbx::debugger::SymbolInfo symbol;
  ASSERT_TRUE(tbx::debugger::ResolveSymbol(handles[0], symbol));
  EXPECT_NE(symbol.name.find("ChainOuter"), std::string::npos) << symbol.name;
  EXPECT_TRUE(EndsWith(symbol.file, "debuggerCommon_test.cpp")) << symbol.file;
  // The reported line is that of the call itself, although a captured frame holds the address to
  // which the call returns.
  EXPECT_EQ(symbol.line, gChainCallLine);
  ASSERT_TRUE(tbx::debugger::ResolveSymbol(handles[1], symbol));
  // GoogleTest builds a class named after the test, so the test's name appears in the symbol of
  // its body.
  EXPECT_NE(symbol.name.find("ARealCaptureStartsAtTheFourthCallerOfTheCapture"), std::string::npos) << symbol.name;
}

TEST(CommonModule, SendersWriteTheirPacketLayouts) {
  using namespace debugger_common_test;
  CommonRegistered common;
  DebuggerSockets sockets;
  DebuggerClient client;
  CommonModule* module = CommonModule::GetInstance();
  const auto le32 = [](uint32_t v) {
    std::vector<uint8_t> out;
    tbx_test::PutLe32(out, v);
    return out;
  };
  const auto cat = [](std::vector<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
  };
  // The senders are lambdas without captures, so they convert to plain function pointers. The
  // value 0x01020304 must travel as 4, 3, 2, 1. A depth image carries two words more than a colour
  // image, 20 bytes instead of 12.
  const struct Case {
    const char* what;
    void (*send)(CommonModule*);
    uint32_t type;
    std::vector<uint8_t> body;
  } cases[] = {
      {"value", [](CommonModule* m) { m->SendValue(0x01020304u); }, 5, {4, 3, 2, 1}},
      {"text", [](CommonModule* m) { m->SendText("hi"); }, 9, {'h', 'i', 0}},
      {"open console", [](CommonModule* m) { m->SendOpenConsole(); }, 11, {}},
      // There is no image source: 0 × 0 pixels of 4 bytes.
      {"colour image", [](CommonModule* m) { m->SendImage(false); }, 7, cat({le32(0), le32(0), le32(4)})},
      {"depth image", [](CommonModule* m) { m->SendImage(true); }, 8,
       cat({le32(0), le32(0), le32(4), le32(0x49742400u), le32(0xCB189680u)})},  // 1000000.0f, -10000000.0f
  };
  for (const Case& c : cases) {
    c.send(module);
    Frame frame;
    // The debugger is not polled between sending and receiving, so the packet has to leave within
    // the send call. No handshake has been made either: an accepted client is enough.
    ASSERT_TRUE(client.ReceiveFrame(frame)) << c.what;
    EXPECT_EQ(frame.module, "COMMON") << c.what;
    EXPECT_EQ(frame.type, c.type) << c.what;
    EXPECT_EQ(frame.body, c.body) << c.what;
  }
}

// --- Launching the desktop debugger -----------------------------------------

// Stand-in desktop programs; the registry lives in a folder of its own.
class DebuggerLaunch : public testing::Test {
 protected:
  // The tools path is kept for the whole process, so it is emptied before and after each test.
  // When it is empty, the path from the registry is used.
  void SetUp() override { tbx::debugger::SetToolsPath(""); }
  void TearDown() override { tbx::debugger::SetToolsPath(""); }

  std::filesystem::path Launched() const { return mTools.Launched(); }

  std::string Expected(const char* program) const {
    // The port is read at the time of the call, so the sockets must be open when the expected line
    // is built.
    return std::string(program) + " -connect 127.0.0.1 " + std::to_string(tbx::debugger::Debugger::GetInstance()->GetPort());
  }

  tbx_test::FakeDebuggerTools mTools;
  lanthorn::test::ScopedTempDir mConfig{"lanthorn-config"};
  // Depends on the folder above and is therefore declared after it: the folder exists before the
  // variable points to it, and the variable is restored before the folder is removed.
  lanthorn::test::ScopedEnv mConfigHome{"XDG_CONFIG_HOME", mConfig.path().c_str()};
};

TEST_F(DebuggerLaunch, WithoutAToolsPathNothingHappens) {
  tbx_test::DebuggerSockets sockets;
  tbx_test::LogCapture capture;
  tbx::debugger::LaunchDebuggerConsole(false);
  tbx::debugger::LaunchDebuggerConsole(true);
  // Having no tools path is an ordinary state and not an error, so nothing may be logged either.
  EXPECT_TRUE(capture.Output().Records().empty());
  EXPECT_FALSE(std::filesystem::exists(Launched()));
}

TEST_F(DebuggerLaunch, TheProgramIsStartedFromTheOverrideOrTheRegistryPath) {
  tbx_test::DebuggerSockets sockets;
  // The registry's path may carry Windows separators.
  std::string windowsPath = mTools.Path().string();
  std::replace(windowsPath.begin(), windowsPath.end(), '/', '\\');
  const struct Case {
    const char* what;
    const char* override;
    const char* registry;
    bool console;
    const char* program;
  } cases[] = {
      {"override", mTools.Path().c_str(), nullptr, false, "tbxDebugger"},
      {"override, console", mTools.Path().c_str(), nullptr, true, "tbxDebuggerConsole"},
      {"registry", "", windowsPath.c_str(), false, "tbxDebugger"},
      {"override before registry", mTools.Path().c_str(), "/nowhere", true, "tbxDebuggerConsole"},
  };
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    tbx::debugger::SetToolsPath(c.override);
    // A value set here stays for the cases that follow. The last case replaces it with a folder
    // that does not exist, so its launch succeeds only if the override is tried first.
    if (c.registry) {
      ASSERT_EQ(platform::registry::SetString("Software\\Hollenby\\TBX", "Path", c.registry),
                platform::registry::Status::kOk);
    }
    tbx::debugger::LaunchDebuggerConsole(c.console);
    expected.push_back(Expected(c.program));
    // The program runs as a process of its own, so the check waits until the expected number of
    // lines has been written.
    EXPECT_EQ(mTools.WaitLines(expected.size()), expected) << c.what;
  }
}

TEST_F(DebuggerLaunch, WithAClientConnectedOnlyTheConsoleIsAskedFor) {
  debugger_common_test::CommonRegistered common;
  tbx_test::DebuggerSockets sockets;
  tbx_test::DebuggerClient client;
  sockets->CompleteHandshake();
  tbx::debugger::SetToolsPath(mTools.Path().c_str());
  // The program itself was asked for, not the console. With a client connected, the request still
  // becomes an open console packet of type 11.
  tbx::debugger::LaunchDebuggerConsole(false);
  tbx_test::Frame frame;
  ASSERT_TRUE(client.ReceiveFrame(frame));
  EXPECT_EQ(frame.module, "COMMON");
  EXPECT_EQ(frame.type, 11u);
  EXPECT_TRUE(frame.body.empty());
  // Nothing else was sent, nor started.
  EXPECT_TRUE(tbx_test::Exchange(client, {}).empty());
  // The tools path is valid here, so a launch would have left its record.
  EXPECT_FALSE(std::filesystem::exists(Launched()));
}

TEST_F(DebuggerLaunch, AProgramThatCannotStartOrADebuggerNotListeningIsLogged) {
  const struct Case {
    const char* what;
    bool listening;
    const char* logged;
  } cases[] = {
      {"missing program", true, "not installed"},
      {"not listening", false, "not listening"},
  };
  for (const Case& c : cases) {
    // Belongs to one round of the loop, so the sockets of the first case are closed again before
    // the second case expects none.
    std::unique_ptr<tbx_test::DebuggerSockets> sockets;
    if (c.listening) sockets = std::make_unique<tbx_test::DebuggerSockets>();
    // The program is missing in both cases. The second one still reports "not listening", so the
    // port is checked before a program is started.
    tbx::debugger::SetToolsPath((mTools.Path() / "elsewhere").c_str());
    // Made after the sockets are open, so that records from opening them are not counted.
    tbx_test::LogCapture capture;
    tbx::debugger::LaunchDebuggerConsole(false);
    const auto records = capture.Output().RecordsOn("debugger");
    ASSERT_EQ(records.size(), 1u) << c.what;
    EXPECT_NE(records[0].text.find(c.logged), std::string::npos) << c.what << ": " << records[0].text;
    EXPECT_FALSE(std::filesystem::exists(Launched())) << c.what;
  }
}
