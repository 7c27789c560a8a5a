// The remote debugger over real loopback sockets: packet encodings, the
// listener and its ports, framed packets to modules, connection states,
// discovery, and what a hostile peer can and cannot do.
#include "tbx/debugger/debugger.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "debuggerClient.h"
#include "isolatedRun.h"
#include "platform/sockets.h"
#include "recordingLogOutput.h"
#include "tbx/core/event.h"
#include "tbx/debug/console.h"
#include "tbx/debugger/alloc.h"
#include "tbx/debugger/memoryMonitor.h"
#include "tbx/debugger/netInterface.h"
#include "tbx/debugger/tweakable.h"
#include "tbx/io/perfCounters.h"

namespace {

// Applications this test program starts give their debugger any free port,
// so parallel test programs never compete for 7940-7949.
[[maybe_unused]] const bool kDebuggerOnAnyFreePort = [] {
  // Starts from the settings the debugger already has, so the port is the one value that changes.
  // The lambda runs while this program's static objects are initialised, before any test starts a
  // debugger.
  tbx::debugger::NetworkSettings settings = tbx::debugger::Debugger::GetInstance()->GetSettings();
  settings.port = 0;
  tbx::debugger::Debugger::GetInstance()->Configure(settings);
  return true;
}();

using tbx::debugger::Debugger;
using tbx::debugger::Module;
using tbx::debugger::PacketReader;
using tbx::debugger::PacketWriter;
using tbx_test::DebuggerClient;
using tbx_test::DebuggerSockets;
using tbx_test::Frame;

// Copies out the body bytes. The type given to Begin is not among them: a packet begun with type 7
// and given the one byte 0xAB yields {0xAB}.
std::vector<uint8_t> PacketBytes(const PacketWriter& writer) {
  return std::vector<uint8_t>(writer.GetData(), writer.GetData() + writer.GetSize());
}

// Keeps what reaches it; registered while it lives.
class RecordingModule : public Module {
 public:
  // Owns a copy of the body, so a test can look at it long after the reader that delivered it is
  // gone.
  struct Received {
    uint32_t type;
    std::vector<uint8_t> body;
  };
  // Construction registers the module under `name` by its own address, so the object has to stay
  // where it was built. `hooks`, when given, must outlive the module; the tests declare the vector
  // first for that reason.
  explicit RecordingModule(const char* name, std::vector<std::string>* hooks = nullptr)
      : Module(name, ""), mHooks(hooks) {
    Debugger::GetInstance()->RegisterModule(this);
  }
  // Takes the whole rest of the packet. The copy is sized from Available(), so the read cannot run
  // past the body, and an empty body skips Read because an empty vector may have no storage to
  // point at.
  void OnPacket(uint32_t type, PacketReader& reader) override {
    std::vector<uint8_t> body(reader.Available());
    if (!body.empty()) reader.Read(body.data(), static_cast<uint32_t>(body.size()));
    received.push_back({type, body});
  }
  void OnConnect() override { Note("connect"); }
  void OnDisconnect() override { Note("disconnect"); }
  void OnShutdown() override { Note("shutdown"); }

  std::vector<Received> received;

 private:
  // Writes entries such as "connect HOOKA". Without a hook list the call does nothing, so modules
  // that merely collect packets need no vector.
  void Note(const char* hook) {
    if (mHooks) mHooks->push_back(std::string(hook) + " " + GetName());
  }
  // Not owned, and may be null. Several modules can share one vector, which is what makes the
  // order of calls between modules visible.
  std::vector<std::string>* mHooks;
};

// Starts the debugger as an application does, for the test's life. Init
// registers the framework's modules and gives the memory monitor its
// call-stack source; at the end the modules it registered leave the debugger
// and the source goes, so a later test's client meets only the modules that
// test registers. The counters and the tweakers register themselves on first
// use and stay for the process, as in an application: they are made first.
class DebuggerStarted {
 public:
  DebuggerStarted() {
    tbx::GetPerfCounters();
    tbx::debugger::Tweaker::GetInstance();
    // The snapshot has to follow the two calls above: taken earlier, it would lack the modules
    // they register, and the destructor would unregister those along with the ones from Init.
    mBefore = Debugger::GetInstance()->GetModules();
  }
  ~DebuggerStarted() {
    Debugger* debugger = Debugger::GetInstance();
    // The modules to remove are gathered first and unregistered in a second loop, so the registry
    // is not changed while it is being walked. Names are compared, not pointers: a module that
    // took over a name already in the snapshot does not count as added.
    std::vector<Module*> added;
    for (const auto& [name, module] : debugger->GetModules())
      if (mBefore.find(name) == mBefore.end()) added.push_back(module);
    for (Module* module : added) debugger->UnregisterModule(module);
    tbx::debugger::MemoryMonitor::SetCallStackSource({});
  }
  // A copy would carry the same snapshot and run the same clean-up, unregistering modules that the
  // first destructor had already taken out.
  DebuggerStarted(const DebuggerStarted&) = delete;
  DebuggerStarted& operator=(const DebuggerStarted&) = delete;

  // Passes on the debugger's own result, so a test can call it twice and see the second call
  // refused. The clean-up in the destructor does not depend on what it returned.
  bool Init(uint32_t rendererKind) { return Debugger::GetInstance()->Init(rendererKind); }

 private:
  // Held as a copy, not a reference, since it must keep the state from before Init. Its keys alone
  // are used.
  std::map<std::string, Module*, std::less<>> mBefore;
};

// --- Packet encodings -------------------------------------------------------

TEST(PacketWriter, EachEncodingWritesItsLittleEndianBytes) {
  // The lambdas in the table capture nothing, so they convert to plain function pointers and a row
  // needs no more than a name, a call and the bytes.
  struct Case {
    const char* what;
    void (*write)(PacketWriter&);
    std::vector<uint8_t> bytes;
  };
  // The negative float works out by hand: -2.5 is -1.25 x 2^1, so the sign bit is 1, the exponent
  // field 128 and the fraction 0.25. That is 0xC0200000, sent lowest byte first as 00 00 20 C0.
  const Case cases[] = {
      {"u8", [](PacketWriter& w) { w.WriteUInt8(0xAB); }, {0xAB}},
      {"bool true", [](PacketWriter& w) { w.WriteBool(true); }, {1}},
      {"bool false", [](PacketWriter& w) { w.WriteBool(false); }, {0}},
      {"u16", [](PacketWriter& w) { w.WriteUInt16(0x1234); }, {0x34, 0x12}},
      {"u32", [](PacketWriter& w) { w.WriteUInt32(0x01020304); }, {4, 3, 2, 1}},
      {"u64", [](PacketWriter& w) { w.WriteUInt64(0x0102030405060708ull); }, {8, 7, 6, 5, 4, 3, 2, 1}},
      // 1.0f is 0x3F800000 in IEEE-754 single precision.
      {"float", [](PacketWriter& w) { w.WriteFloat(1.0f); }, {0x00, 0x00, 0x80, 0x3F}},
      {"float -2.5", [](PacketWriter& w) { w.WriteFloat(-2.5f); }, {0x00, 0x00, 0x20, 0xC0}},
      {"string", [](PacketWriter& w) { w.WriteString("ab"); }, {'a', 'b', 0}},
      {"empty string", [](PacketWriter& w) { w.WriteString(""); }, {0}},
  };
  // Each row gets a writer of its own, so bytes from one encoding cannot show up in the next.
  for (const Case& c : cases) {
    PacketWriter writer;
    writer.Begin(7);
    c.write(writer);
    EXPECT_EQ(PacketBytes(writer), c.bytes) << c.what;
    EXPECT_EQ(writer.GetType(), 7u) << c.what;
  }
}

TEST(PacketWriter, BeginKeepsTheCapacityAndRestartsTheSize) {
  PacketWriter writer;
  writer.Begin(1);
  const std::vector<uint8_t> large(5000, 0x55);
  writer.Write(large.data(), static_cast<uint32_t>(large.size()));
  // Read after the large write, when the buffer has grown to hold 5000 bytes. Comparing with it
  // after the second Begin shows that the storage was kept.
  const size_t capacity = writer.GetCapacity();
  EXPECT_GE(capacity, 5000u);
  writer.Begin(2);
  EXPECT_EQ(writer.GetSize(), 0u);
  EXPECT_EQ(writer.GetType(), 2u);
  EXPECT_EQ(writer.GetCapacity(), capacity);
  // Shows that writing restarts at the front: the body is the single byte 9, not 5001 bytes with
  // the 9 at the end.
  writer.WriteUInt8(9);
  EXPECT_EQ(PacketBytes(writer), std::vector<uint8_t>{9});
}

TEST(PacketWriter, ExtendedBytesAreFilledInPlaceAfterTheWrittenOnesAndTruncateDropsThem) {
  struct Case {
    const char* what;
    // The size to keep, not the number of bytes to drop. The full body has five bytes, so 99
    // changes nothing, while 3 keeps 0xAA and the first two extension bytes.
    uint32_t truncateTo;
    std::vector<uint8_t> bytes;
  };
  // Written: 0xAA; extended by three bytes filled with 1, 2, 3; then 0xBB.
  const Case cases[] = {
      {"kept whole", 99, {0xAA, 1, 2, 3, 0xBB}},
      {"back to the written byte", 1, {0xAA}},
      {"inside the extension", 3, {0xAA, 1, 2}},
      {"all", 0, {}},
  };
  for (const Case& c : cases) {
    PacketWriter writer;
    writer.Begin(3);
    writer.WriteUInt8(0xAA);
    uint8_t* extension = writer.Extend(3);
    // The extension is filled before the next write, because a write that grows the buffer may
    // move it and leave this pointer dangling.
    for (uint8_t i = 0; i < 3; ++i) extension[i] = static_cast<uint8_t>(i + 1);
    writer.WriteUInt8(0xBB);
    writer.Truncate(c.truncateTo);
    EXPECT_EQ(PacketBytes(writer), c.bytes) << c.what;
  }
}

// The reader is told of 2 bytes inside an 8-byte array, so an overrun stays within valid memory
// but brings 0xEE into the result, where the comparison with 0 catches it.
TEST(PacketReader, ReadsPastTheEndAssertAndGiveZerosWithoutReadingBeyondIt) {
  // The body is the first two bytes; the bytes after it must never be read.
  const uint8_t storage[8] = {0x11, 0x22, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
  // `assertion` is the text of the failed condition as it is logged, so renaming a member used in
  // that condition means changing this table too.
  struct Case {
    const char* what;
    uint32_t (*read)(PacketReader&);
    uint32_t expected;
    const char* assertion;
  };
  const Case cases[] = {
      {"u32 over 2 bytes", [](PacketReader& r) { return r.ReadUInt32(); }, 0, "mData + 4 <= mEnd"},
      {"u8 then u8 then u8", [](PacketReader& r) {
         // The first two reads use up 0x11 and 0x22; the third finds nothing left and is the one
         // expected to assert and give 0.
         r.ReadUInt8();
         r.ReadUInt8();
         return static_cast<uint32_t>(r.ReadUInt8());
       }, 0, "mData + 1 <= mEnd"},
      {"read 3 of 2", [](PacketReader& r) {
         // Zeroed beforehand, so the result stays 0 when Read copies nothing. A read that copied
         // the two available bytes before failing would give 0x2211 instead.
         uint8_t out[3] = {0, 0, 0};
         r.Read(out, 3);
         return static_cast<uint32_t>(out[0] | out[1] << 8 | out[2] << 16);
       }, 0, "Available() >= size"},
  };
  for (const Case& c : cases) {
    // A capture for each row: with a shared one, an assertion logged by an earlier row could
    // satisfy a later check.
    tbx_test::LogCapture capture;
    PacketReader reader(storage, 2);
    EXPECT_EQ(c.read(reader), c.expected) << c.what;
    EXPECT_TRUE(capture.AssertLogged(c.assertion)) << c.what;
    // A failed read must not move the position beyond the end, or the count of bytes still
    // available would be wrong for the next read.
    EXPECT_LE(reader.GetData(), storage + 2) << c.what;
  }
  // The same two bytes read within bounds come back unchanged, so the zeros above are due to the
  // bounds check and not to a reader that gives zeros for everything.
  PacketReader reader(storage, 2);
  EXPECT_EQ(reader.ReadUInt8(), 0x11);
  EXPECT_EQ(reader.ReadUInt8(), 0x22);
}

// --- Names and the registry -------------------------------------------------

TEST(Debugger, RendererNames) {
  // Kinds are looked up as whole values, not bit by bit. The combinations 3 (1 + 2) and 112 (16 +
  // 32 + 64) have names of their own, while 5 (1 + 4) and 113 (112 + 1) give "Unknown" although
  // they are made of known bits.
  const std::pair<uint32_t, const char*> cases[] = {
      {0, "Null"},        {1, "OpenGL ES 1"},         {2, "OpenGL ES 2"},  {3, "OpenGL ES"},
      {4, "OpenGL ES 3"}, {16, "OpenGL Fixed"},       {32, "OpenGL GLSL"}, {64, "OpenGL Cg"},
      {112, "OpenGL"},    {128, "Platform Specific"}, {256, "Direct3D 11"}, {512, "sceGXM"},
      {5, "Unknown"},     {113, "Unknown"},           {0xFFFFFFFF, "Unknown"},
  };
  for (const auto& [kind, name] : cases) EXPECT_STREQ(Debugger::GetRendererName(kind), name) << kind;
  EXPECT_STREQ(Debugger::GetOSName(), "Windows");
}

TEST(Debugger, RegistrationAssertsOnLongAndRepeatedNamesAndKeepsNameOrder) {
  Debugger* debugger = Debugger::GetInstance();
  tbx_test::LogCapture capture;
  // Registered against the alphabet, so a registry that kept the order of registration would fail
  // the sorting check below.
  RecordingModule zebra("ZEBRA");
  RecordingModule alpha("ALPHA");
  EXPECT_TRUE(capture.Asserts().empty());
  std::vector<std::string> names;
  for (const auto& entry : debugger->GetModules()) names.push_back(entry.first);
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));

  // Nine characters, one over the limit of eight. The assertion reports the name but does not stop
  // the registration.
  RecordingModule longName("NINECHARS");
  EXPECT_TRUE(capture.AssertLogged("module->mName.size() <= 8"));
  EXPECT_EQ(debugger->FindModule("NINECHARS"), &longName);  // still registered

  {
    RecordingModule again("ALPHA");
    EXPECT_TRUE(capture.AssertLogged("mModules.find(module->mName) == mModules.end()"));
    EXPECT_EQ(debugger->FindModule("ALPHA"), &again);  // the later one replaces the first
  }
  // The entry goes away with `again`. The first ALPHA module still exists, but it was replaced and
  // is not put back, so the name now finds nothing.
  EXPECT_EQ(debugger->FindModule("ALPHA"), nullptr);
}

// The body takes out all registered modules, which would leave later tests in the same process
// without them; hence the isolated run.
TEST(Debugger, UnregisterOnAnEmptyRegistryReturnsAtOnce) {
  tbx_test::RunIsolated([] {
    Debugger* debugger = Debugger::GetInstance();
    // Pointers are collected before the first removal, as UnregisterModule changes the map this
    // loop reads from.
    std::vector<Module*> registered;
    for (const auto& entry : debugger->GetModules()) registered.push_back(entry.second);
    for (Module* module : registered) debugger->UnregisterModule(module);
    ASSERT_TRUE(debugger->GetModules().empty());
    tbx_test::LogCapture capture;
    // Unlike RecordingModule, this type does not register itself, so the debugger does not know it
    // in either of the two calls below.
    struct Lone : Module {
      Lone() : Module("LONE", "") {}
    } lone;
    debugger->UnregisterModule(&lone);
    EXPECT_TRUE(capture.Asserts().empty());
    // With modules registered, an unknown one asserts.
    RecordingModule other("OTHER");
    debugger->UnregisterModule(&lone);
    EXPECT_TRUE(capture.AssertLogged("mModules.find(module->mName) != mModules.end()"));
  });
}

// The modules register as C, A, B and are expected as A, B, C, so neither the order of
// registration nor its reverse would pass.
TEST(Debugger, ConnectDisconnectAndShutdownReachTheModulesInNameOrder) {
  std::vector<std::string> hooks;
  RecordingModule c("HOOKC", &hooks);
  RecordingModule a("HOOKA", &hooks);
  RecordingModule b("HOOKB", &hooks);
  // Picks the entries of one kind and strips the kind and the space: "connect HOOKA" with
  // "connect" gives "HOOKA". The match has to begin at position 0, otherwise "connect" would also
  // pick up the "disconnect" entries.
  const auto only = [&hooks](const char* kind) {
    std::vector<std::string> found;
    for (const std::string& hook : hooks)
      if (hook.rfind(kind, 0) == 0) found.push_back(hook.substr(std::strlen(kind) + 1));
    return found;
  };
  const std::vector<std::string> order = {"HOOKA", "HOOKB", "HOOKC"};
  DebuggerSockets sockets;
  {
    DebuggerClient client;
    // The connect hooks belong to the handshake; the test completes it directly, without the
    // client sending a packet.
    sockets->CompleteHandshake();
    EXPECT_EQ(only("connect"), order);
    sockets->Disconnect();
    EXPECT_EQ(only("disconnect"), order);
  }
  sockets->Shutdown();
  EXPECT_EQ(only("shutdown"), order);
}

// --- The listener -----------------------------------------------------------

TEST(DebuggerListener, TakesTheFirstFreePortAfterAHeldOneAndSaysSo) {
  // Other test programs running at the same time may hold ports of the
  // range: the test holds the first free one and expects the next free one.
  platform::sockets::Handle held = platform::sockets::kNoSocket;
  // The search ends at 7948, so at least one port of the range remains above the held one. The
  // increment still runs after a successful Listen: if 7940 is taken by this test, the loop ends
  // with 7941.
  int heldPort = 7940;
  for (; heldPort < 7949 && held == platform::sockets::kNoSocket; ++heldPort)
    held = platform::sockets::Listen(heldPort, false);
  ASSERT_NE(held, platform::sockets::kNoSocket) << "ports 7940-7948 are all taken by other programs";
  int expected = heldPort;  // the loop left it one past the held port
  for (; expected <= 7949; ++expected) {
    // Finds the port the debugger should choose by opening it and closing it again at once. It
    // must be closed before the debugger looks, or the test itself would push the debugger one
    // port further.
    const platform::sockets::Handle probe = platform::sockets::Listen(expected, false);
    if (probe == platform::sockets::kNoSocket) continue;
    platform::sockets::Close(probe);
    break;
  }
  ASSERT_LE(expected, 7949) << "no free port after " << heldPort - 1;
  tbx_test::DebuggerSockets sockets([] {
    // A port of -1 makes the debugger search its range from the start, in contrast to 0, which
    // takes any free port, and to a given number, which is tried once.
    tbx::debugger::NetworkSettings settings = tbx_test::LoopbackSettings();
    settings.port = -1;
    return settings;
  }());
  const bool wasEnabled = tbx::Console::SetEnabled(true);
  testing::internal::CaptureStdout();
  // The fixture has already opened the listener by now, before the output was captured. Closing
  // and opening again brings the message into the captured text.
  sockets->CloseSockets();
  sockets->OpenSockets();
  const std::string printed = testing::internal::GetCapturedStdout();
  tbx::Console::SetEnabled(wasEnabled);
  platform::sockets::Close(held);

  EXPECT_TRUE(sockets->IsListening());
  EXPECT_EQ(sockets->GetPort(), expected);
  // The expected line is built with the debugger's own host name lookup, so the test holds on a
  // machine of any name.
  char host[256] = {};
  tbx::debugger::CNetServer::getHostName(host, sizeof host);
  EXPECT_NE(printed.find(std::string("debugger listening: ") + host + ":" + std::to_string(expected) + "\n"),
            std::string::npos)
      << printed;
  EXPECT_EQ(sockets->GetListenAddress(), "127.0.0.1");
}

TEST(DebuggerListener, AConfiguredPortIsTriedOnceAndATakenOneGivesNoListenerAndNoMessage) {
  // Listening on port 0 lets the system choose a free port. LocalPort then tells which one it was,
  // giving a port that is certain to be taken when the debugger tries it.
  const platform::sockets::Handle held = platform::sockets::Listen(0, false);
  ASSERT_NE(held, platform::sockets::kNoSocket);
  tbx::debugger::NetworkSettings settings = tbx_test::LoopbackSettings();
  settings.port = platform::sockets::LocalPort(held);
  const bool wasEnabled = tbx::Console::SetEnabled(true);
  testing::internal::CaptureStdout();
  {
    // The debugger is created and destroyed inside the capture, so a message from either end of
    // its life would be seen.
    DebuggerSockets sockets(settings);
    EXPECT_FALSE(sockets->IsListening());
  }
  const std::string printed = testing::internal::GetCapturedStdout();
  tbx::Console::SetEnabled(wasEnabled);
  platform::sockets::Close(held);
  EXPECT_EQ(printed.find("debugger listening"), std::string::npos) << printed;
}

TEST(DebuggerListener, TheNetworkSettingBindsEveryAddress) {
  tbx::debugger::NetworkSettings settings = tbx_test::LoopbackSettings();
  // This is the one difference from the loopback settings, under which the listener reports
  // 127.0.0.1.
  settings.everyAddress = true;
  DebuggerSockets sockets(settings);
  EXPECT_EQ(sockets->GetListenAddress(), "0.0.0.0");
}

// --- Frames -----------------------------------------------------------------

TEST(DebuggerFrames, BodiesAndNamesOfEverySizeReachTheirModule) {
  DebuggerSockets sockets;
  RecordingModule shortName("AB");
  RecordingModule fullName("ABCDEFGH");  // no terminator on the wire
  DebuggerClient client;
  // Lengths 256 and 257 are 0x0100 and 0x0101, so the second byte of the length field matters.
  // Multiplying by 7 gives 256 different values before the pattern repeats, so a body shifted by
  // some bytes would not compare equal.
  std::vector<uint8_t> big(257);
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 7);
  struct Case {
    RecordingModule* module;
    uint32_t type;
    std::vector<uint8_t> body;
  };
  const Case cases[] = {
      {&shortName, 1, {}},
      {&fullName, 2, {1, 2, 3}},
      {&shortName, 3, std::vector<uint8_t>(big.begin(), big.begin() + 256)},
      {&fullName, 4, big},
  };
  std::vector<std::vector<uint8_t>> frames;
  for (const Case& c : cases) frames.push_back(tbx_test::MakeFrame(c.module->GetName(), c.type, c.body));
  // A packet for a name nobody registered is consumed; the next is read.
  frames.insert(frames.begin() + 1, tbx_test::MakeFrame("NOBODY", 9, {5, 5}));
  tbx_test::Exchange(client, frames);

  // Each module counts its own packets, so the table has to be followed with two indexes: types 1
  // and 3 are entries 0 and 1 of the short name, types 2 and 4 are entries 0 and 1 of the full
  // one.
  size_t nextShort = 0;
  size_t nextFull = 0;
  for (const Case& c : cases) {
    const bool isShort = c.module == &shortName;
    const size_t index = isShort ? nextShort++ : nextFull++;
    ASSERT_LT(index, c.module->received.size()) << c.type;
    EXPECT_EQ(c.module->received[index].type, c.type);
    EXPECT_EQ(c.module->received[index].body, c.body) << c.type;
  }
  // The exact counts show that the packet for the unknown name did not end up with either module.
  EXPECT_EQ(shortName.received.size(), 2u);
  EXPECT_EQ(fullName.received.size(), 2u);
}

TEST(DebuggerFrames, AFrameSentOneBytePerPollIsDispatchedOnce) {
  DebuggerSockets sockets;
  RecordingModule module("DRIP");
  DebuggerClient client;
  const std::vector<uint8_t> frame = tbx_test::MakeFrame("DRIP", 6, {9, 8, 7});
  for (size_t i = 0; i < frame.size(); ++i) {
    EXPECT_TRUE(module.received.empty()) << i;
    client.SendBytes({frame[i]});
    tbx_test::DrivenNow() += 100;  // well inside the time-out: the frame is one whole
    const uint64_t wanted = i + 1;
    // Poll until the byte has been taken off the socket.
    EXPECT_TRUE(tbx_test::PollUntil([&] { return !platform::sockets::WaitReadable(client.Handle(), 0) && (i + 1 < frame.size() || !module.received.empty()); }))
        << wanted;
  }
  // The partial frame is kept from poll to poll and handed over once, when its last byte is in.
  ASSERT_EQ(module.received.size(), 1u);
  EXPECT_EQ(module.received[0].type, 6u);
  EXPECT_EQ(module.received[0].body, (std::vector<uint8_t>{9, 8, 7}));
  EXPECT_TRUE(sockets->HasClient());
}

// --- Connection states --------------------------------------------------------

TEST(DebuggerStates, WithoutTheHandshakeModulesStillSend) {
  DebuggerSockets sockets;
  RecordingModule module("SENDER");
  DebuggerClient client;
  // Two separate states: a client exists as soon as it is accepted, but the debugger counts as
  // connected after the handshake alone.
  EXPECT_TRUE(sockets->HasClient());
  EXPECT_FALSE(sockets->IsConnected());
  // The callback writes the body; the module supplies the name for the frame. The string arrives
  // with its closing zero, so "hi" makes a body of three bytes.
  sockets->Send(module, 12, [](PacketWriter& packet) { packet.WriteString("hi"); });
  Frame frame;
  ASSERT_TRUE(client.ReceiveFrame(frame));
  EXPECT_EQ(frame.module, "SENDER");
  EXPECT_EQ(frame.type, 12u);
  EXPECT_EQ(frame.body, (std::vector<uint8_t>{'h', 'i', 0}));
  sockets->CompleteHandshake();
  EXPECT_TRUE(sockets->IsConnected());
  sockets->Disconnect();
  EXPECT_FALSE(sockets->IsConnected());
  EXPECT_FALSE(sockets->HasClient());
}

TEST(DebuggerStates, WaitConnectionWaitsTenSecondsOnlyWhenAskedWithTrue) {
  struct Case {
    const char* value;  // null: not set
    uint64_t waitedMs;
  };
  // The value is compared exactly: "TRUE" and "1" do not wait, just like a variable that is not
  // set.
  const Case cases[] = {{"true", 10000}, {"TRUE", 0}, {"1", 0}, {nullptr, 0}};
  for (const Case& c : cases) {
    // Declared before `started` so that it is destroyed after it: the modules from Init leave the
    // debugger while the socket fixture is still there. The other tests with both objects keep
    // this order.
    DebuggerSockets sockets;
    DebuggerStarted started;
    sockets->CloseSockets();  // Init opens them
    if (c.value)
      setenv("WAIT_CONNECTION", c.value, 1);
    else
      unsetenv("WAIT_CONNECTION");
    // The wait is measured on the clock the tests drive, not on real time.
    const uint64_t before = tbx_test::DrivenNow();
    EXPECT_TRUE(started.Init(112)) << (c.value ? c.value : "unset");
    const uint64_t waited = tbx_test::DrivenNow() - before;
    if (c.waitedMs) {
      // The upper bound leaves room for the last step of the waiting loop, which may carry the
      // clock a little past ten seconds. Init still succeeds when no client came.
      EXPECT_GE(waited, c.waitedMs);
      EXPECT_LT(waited, c.waitedMs + 100);
    } else {
      EXPECT_EQ(waited, 0u) << (c.value ? c.value : "unset");
    }
    EXPECT_TRUE(sockets->IsListening());
  }
  // The environment belongs to the whole process; left at "true", it would make each later Init
  // wait.
  unsetenv("WAIT_CONNECTION");
}

// A second start is refused with an error the caller sees; the first start's
// sockets stay open and on their port.
TEST(DebuggerStates, ASecondInitFailsAndLeavesTheFirstListening) {
  DebuggerSockets sockets;
  DebuggerStarted started;
  // The fixture's listener is closed first, so the port compared below is the one the first Init
  // opened.
  sockets->CloseSockets();
  ASSERT_TRUE(started.Init(112));
  ASSERT_TRUE(sockets->IsListening());
  const int port = sockets->GetPort();
  EXPECT_FALSE(started.Init(112));
  EXPECT_TRUE(sockets->IsListening());
  EXPECT_EQ(sockets->GetPort(), port);
}

TEST(DebuggerStates, SystemEventsCloseAndReopenTheSockets) {
  DebuggerSockets sockets;
  DebuggerClient client;
  tbx::SystemEvent background(2);
  // The sockets are closed as an effect of the event, yet OnEvent returns false, as it does for
  // the foreground event below.
  EXPECT_FALSE(sockets->OnEvent(background));
  EXPECT_FALSE(sockets->IsListening());
  EXPECT_FALSE(sockets->HasClient());
  EXPECT_TRUE(client.WaitClosedByPeer());
  tbx::SystemEvent foreground(1);
  EXPECT_FALSE(sockets->OnEvent(foreground));
  EXPECT_TRUE(sockets->IsListening());
  // Reopening restores the listener but not the old connection, so a client has to connect anew.
  DebuggerClient again;
  EXPECT_TRUE(sockets->HasClient());
}

// --- A hostile peer -----------------------------------------------------------

TEST(DebuggerPeer, AnOversizedBodyDisconnectsBeforeItArrives) {
  tbx::debugger::NetworkSettings settings = tbx_test::LoopbackSettings();
  settings.maxBodySize = 1024;
  DebuggerSockets sockets(settings);
  RecordingModule module("BIG");
  DebuggerClient client;
  // A body of exactly the maximum size is still accepted, which puts the limit between 1024 and
  // 1025 bytes.
  tbx_test::Exchange(client, {tbx_test::MakeFrame("BIG", 1, std::vector<uint8_t>(1024, 1))});
  ASSERT_EQ(module.received.size(), 1u);
  // A frame with an empty body is just its header, whose first bytes are the length, lowest first:
  // 0x01 + 0x04 x 256 = 1025. No body follows, so the disconnect has to come from the announced
  // length.
  std::vector<uint8_t> header = tbx_test::MakeFrame("BIG", 2, {});
  header[0] = 0x01;  // 1025 bytes announced
  header[1] = 0x04;
  client.SendBytes(header);
  EXPECT_TRUE(tbx_test::PollUntil([&] { return !sockets->HasClient(); }));
  EXPECT_TRUE(client.WaitClosedByPeer());
  EXPECT_EQ(module.received.size(), 1u);
}

TEST(DebuggerPeer, AFrameStillIncompleteAfterFiveSecondsDisconnects) {
  DebuggerSockets sockets;
  RecordingModule module("SLOW");
  DebuggerClient client;
  const std::vector<uint8_t> frame = tbx_test::MakeFrame("SLOW", 1, {1, 2, 3, 4});
  client.SendBytes(std::vector<uint8_t>(frame.begin(), frame.begin() + 10));
  ASSERT_TRUE(tbx_test::PollUntil([&] { return !platform::sockets::WaitReadable(client.Handle(), 0); }));
  sockets->Poll();
  // After 4999 ms the incomplete frame is still tolerated. One more millisecond makes 5000, and
  // the next poll drops the client, so the limit itself already counts as too late.
  tbx_test::DrivenNow() += 4999;
  sockets->Poll();
  EXPECT_TRUE(sockets->HasClient());
  tbx_test::DrivenNow() += 1;
  sockets->Poll();
  EXPECT_FALSE(sockets->HasClient());
  EXPECT_TRUE(module.received.empty());
}

TEST(DebuggerPeer, AFloodIsServedABoundedNumberOfPacketsPerPoll) {
  tbx::debugger::NetworkSettings settings = tbx_test::LoopbackSettings();
  settings.maxPacketsPerPoll = 3;
  DebuggerSockets sockets(settings);
  RecordingModule module("FLOOD");
  DebuggerClient client;
  // All ten frames go out in one send, so more than one poll's share is waiting from the start.
  std::vector<uint8_t> flood;
  for (uint32_t i = 0; i < 10; ++i) {
    const std::vector<uint8_t> frame = tbx_test::MakeFrame("FLOOD", i, {static_cast<uint8_t>(i)});
    flood.insert(flood.end(), frame.begin(), frame.end());
  }
  client.SendBytes(flood);
  ASSERT_TRUE(tbx_test::PollUntil([&] { return !module.received.empty(); }));
  // The polling above stops at the first poll that delivers something, so this is one poll's
  // share. The rest follows as 6, 9 and 10 packets: the bound delays packets but does not lose
  // them, and the types 0 to 9 show that their order holds.
  EXPECT_EQ(module.received.size(), 3u);
  EXPECT_TRUE(tbx_test::PollUntil([&] { return module.received.size() == 10; }));
  for (uint32_t i = 0; i < module.received.size(); ++i) EXPECT_EQ(module.received[i].type, i);
}

TEST(DebuggerPeer, APeerThatVanishesMidSendRaisesNoSignal) {
  DebuggerSockets sockets;
  RecordingModule module("GONE");
  DebuggerClient client;
  client.Close();
  // The first write after the peer closed can still succeed, because the refusal comes back later.
  // Eight sends of 256 KiB make it likely that some of them meet the broken connection.
  const std::vector<uint8_t> large(256 * 1024, 7);
  // Writing to a closed connection would raise SIGPIPE and end the process.
  for (int i = 0; i < 8; ++i)
    sockets->Send(module, 1, [&](PacketWriter& packet) { packet.Write(large.data(), static_cast<uint32_t>(large.size())); });
  EXPECT_TRUE(tbx_test::PollUntil([&] { return !sockets->HasClient(); }));
}

// --- Discovery ----------------------------------------------------------------

// A desktop client's discovery socket: queries to the group, answers back.
class DiscoveryClient {
 public:
  // Port 0 lets the system pick a free one. The queries carry that number, which is how the
  // debugger knows where to send its answer.
  DiscoveryClient() : mSocket(platform::sockets::OpenDatagram(0, "127.0.0.1")) {}
  ~DiscoveryClient() { platform::sockets::Close(mSocket); }
  int Port() const { return platform::sockets::LocalPort(mSocket); }
  platform::sockets::Handle Socket() const { return mSocket; }
  // Takes every waiting datagram; the number equal to `expected`.
  int CountAnswers(const std::string& expected) {
    // Reads until nothing is waiting, and so throws away answers from other debuggers as well. The
    // text is compared as a whole, including the port.
    int count = 0;
    char buffer[1500];
    for (;;) {
      const platform::sockets::Transfer got = platform::sockets::ReceiveDatagram(mSocket, buffer, sizeof buffer);
      if (got.status != platform::sockets::Status::kDone) return count;
      if (std::string(buffer, got.bytes) == expected) ++count;
    }
  }
  void Query(const std::string& text) {
    EXPECT_TRUE(platform::sockets::SendDatagram(mSocket, "234.5.6.7", 4567, text.data(), text.size()));
  }
  // Polls the debugger until the expected answer arrives. Debuggers of
  // other test programs on this machine join the group too and answer as
  // well: their answers name their own ports.
  bool Answered(const std::string& expected, int timeoutMs = DebuggerClient::kDeadlineMs) {
    // Each step takes at most one datagram and drops it if it does not match, so an unrelated
    // answer delays the result without ending the wait.
    return tbx_test::PollUntil(
        [&] {
          char buffer[1500];
          const platform::sockets::Transfer got = platform::sockets::ReceiveDatagram(mSocket, buffer, sizeof buffer);
          return got.status == platform::sockets::Status::kDone && std::string(buffer, got.bytes) == expected;
        },
        timeoutMs);
  }

 private:
  platform::sockets::Handle mSocket;
};

// The renderer line matches kind 112, so the tests that use this text start the debugger with
// Init(112). The port tells this debugger's answer from those of others on the same host.
std::string ExpectedAnnouncement(int port) {
  char host[256] = {};
  tbx::debugger::CNetServer::getHostName(host, sizeof host);
  return std::string("host=") + host + ":" + std::to_string(port) +
         "\nrenderer=OpenGL\nos=Windows\nidentifier=Default Identifier\n";
}

TEST(DebuggerDiscovery, AQueryNamingTheLoopbackAddressIsAnswered) {
  DebuggerSockets sockets;
  DebuggerStarted started;
  sockets->CloseSockets();
  ASSERT_TRUE(started.Init(112));
  DiscoveryClient discovery;
  // Polls until the debugger has joined the group, then asks.
  sockets->Poll();
  ASSERT_TRUE(sockets->IsDiscoveryOpen());
  discovery.Query("127.0.0.1:" + std::to_string(discovery.Port()));
  EXPECT_TRUE(discovery.Answered(ExpectedAnnouncement(sockets->GetPort())));
}

TEST(DebuggerDiscovery, QueriesForAnotherAddressOrWithoutAColonGetNoAnswer) {
  DebuggerSockets sockets;
  DebuggerStarted started;
  sockets->CloseSockets();
  ASSERT_TRUE(started.Init(112));
  DiscoveryClient discovery;
  sockets->Poll();
  // The counter also rises for queries that are turned down, so it can tell when the two below
  // have been dealt with. Without that wait, a missing answer could just mean that the query had
  // not been read yet.
  const uint32_t before = sockets->GetDiscoveryQueryCount();
  const std::string port = std::to_string(discovery.Port());
  discovery.Query("10.0.0.5:" + port);
  // The colon is left out: with port 6000 the text reads "127.0.0.16000", from which no port can
  // be split off.
  discovery.Query("127.0.0.1" + port);
  ASSERT_TRUE(tbx_test::PollUntil([&] { return sockets->GetDiscoveryQueryCount() >= before + 2; }));
  EXPECT_FALSE(discovery.Answered(ExpectedAnnouncement(sockets->GetPort()), 0));
  // The next proper query is answered.
  discovery.Query("127.0.0.1:" + port);
  EXPECT_TRUE(discovery.Answered(ExpectedAnnouncement(sockets->GetPort())));
}

TEST(DebuggerDiscovery, MalformedOversizedAndUnicastDatagramsGetNoAnswer) {
  DebuggerSockets sockets;
  DebuggerStarted started;
  sockets->CloseSockets();
  ASSERT_TRUE(started.Init(112));
  DiscoveryClient discovery;
  sockets->Poll();
  ASSERT_TRUE(sockets->IsDiscoveryOpen());
  const std::string port = std::to_string(discovery.Port());
  const std::string good = "127.0.0.1:" + port;
  // A query padded with leading zeros to the largest datagram taken.
  const std::string largest = "127.0.0.1:" + std::string(1000 - good.size(), '0') + port;
  // The padding makes up the difference exactly. For a five-digit port the plain query has 15
  // characters, so 985 zeros are inserted and the total is 1000.
  ASSERT_EQ(largest.size(), 1000u);
  struct Case {
    const char* what;
    // A std::string sent with its size, so the row with a zero byte at the end really transmits
    // that byte.
    std::string datagram;
    const char* to;  // the group, or one of the machine's own addresses
    bool answered;
  };
  // The two cut rows begin with a complete valid query of 1000 bytes. A receiver that looked at
  // just what fits its buffer would answer them, so it has to notice that the datagram was longer.
  const Case cases[] = {
      {"well formed", good, "234.5.6.7", true},
      {"1000 bytes", largest, "234.5.6.7", true},
      {"1001 bytes, cut to a query", largest + "0", "234.5.6.7", false},
      {"64 000 bytes, cut to a query", largest + std::string(63000, '0'), "234.5.6.7", false},
      {"text after the port", good + "x", "234.5.6.7", false},
      {"a line end after the port", good + "\n", "234.5.6.7", false},
      {"a zero after the port", good + std::string(1, '\0'), "234.5.6.7", false},
      {"a second port", good + ":" + port, "234.5.6.7", false},
      {"a sign before the port", "127.0.0.1:+" + port, "234.5.6.7", false},
      {"empty", "", "234.5.6.7", false},
      {"unicast to the loopback address", good, "127.0.0.1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // An empty datagram goes out but the system reports no bytes sent.
    EXPECT_TRUE(platform::sockets::SendDatagram(discovery.Socket(), c.to, 4567, c.datagram.data(), c.datagram.size()) ||
                c.datagram.empty());
    // A well-formed query after it: the answers come back in order, so when
    // this one's answer arrives the case's own answer, if any, came first.
    discovery.Query(good);
    // Summed over the polling steps, because CountAnswers removes what it counts. An answered case
    // ends at 2, its own answer and the one to the follow-up query; a refused case ends at 1.
    int answers = 0;
    ASSERT_TRUE(tbx_test::PollUntil([&] {
      const int seen = discovery.CountAnswers(ExpectedAnnouncement(sockets->GetPort()));
      answers += seen;
      return answers >= (c.answered ? 2 : 1);
    }));
    // Anything still on its way would be a second answer.
    sockets->Poll();
    answers += discovery.CountAnswers(ExpectedAnnouncement(sockets->GetPort()));
    EXPECT_EQ(answers, c.answered ? 2 : 1);
  }
}

TEST(DebuggerDiscovery, TheDiscoverySocketBindsTheGroupUnlessTheNetworkSettingIsOn) {
  for (const bool everyAddress : {false, true}) {
    tbx::debugger::NetworkSettings settings = tbx_test::LoopbackSettings();
    settings.everyAddress = everyAddress;
    DebuggerSockets sockets(settings);
    // The discovery socket is opened by Poll, not when the listener opens, so its address can be
    // asked for after this call.
    sockets->Poll();
    ASSERT_TRUE(sockets->IsDiscoveryOpen());
    EXPECT_EQ(sockets->GetDiscoveryAddress(), everyAddress ? "0.0.0.0" : "234.5.6.7");
    EXPECT_EQ(sockets->GetListenAddress(), everyAddress ? "0.0.0.0" : "127.0.0.1");
  }
}

TEST(DebuggerDiscovery, StopsWhileAClientIsConnectedAndResumesAfter) {
  DebuggerSockets sockets;
  DebuggerStarted started;
  sockets->CloseSockets();
  ASSERT_TRUE(started.Init(112));
  sockets->Poll();
  EXPECT_TRUE(sockets->IsDiscoveryOpen());
  {
    DebuggerClient client;
    // The client counts as accepted once it is constructed, and by then discovery has already
    // closed, without a further poll.
    EXPECT_FALSE(sockets->IsDiscoveryOpen());
    sockets->Disconnect();
  }
  sockets->Poll();
  EXPECT_TRUE(sockets->IsDiscoveryOpen());
  DiscoveryClient discovery;
  // A real query and its answer show that the reopened socket has joined the group again, which
  // the open flag alone would not prove.
  discovery.Query("127.0.0.1:" + std::to_string(discovery.Port()));
  EXPECT_TRUE(discovery.Answered(ExpectedAnnouncement(sockets->GetPort())));
}

TEST(DebuggerDiscovery, QueryParsing) {
  struct Case {
    std::string text;
    bool accepted;
    std::string address;
    int port;
  };
  // Ports from 1 to 65535 pass, so 0, 65536 and a number too large for an integer are refused. An
  // address may have 255 characters but not 256. The row with a zero byte gives its length, 10,
  // since the literal would otherwise end at the zero; the zero stays part of the address, which
  // is 8 bytes long.
  const Case cases[] = {
      {"127.0.0.1:6000", true, "127.0.0.1", 6000},
      {"10.0.0.5:6000", true, "10.0.0.5", 6000},
      {"127.0.0.1", false, "", 0},
      {"", false, "", 0},
      {":", false, "", 0},
      {"127.0.0.1:", false, "", 0},
      {"127.0.0.1:0", false, "", 0},
      {"127.0.0.1:65536", false, "", 0},
      {"127.0.0.1:99999999999999999999", false, "", 0},
      {std::string(255, 'a') + ":1", true, std::string(255, 'a'), 1},
      {std::string(256, 'a') + ":1", false, "", 0},
      {std::string("1.2.3.4\0:5", 10), true, std::string("1.2.3.4\0", 8), 5},
      {"127.0.0.1:6000x", false, "", 0},
      {"127.0.0.1:6000 ", false, "", 0},
      {"127.0.0.1:6000:7000", false, "", 0},
      {"127.0.0.1:-6000", false, "", 0},
  };
  for (const Case& c : cases) {
    std::string address;
    int port = 0;
    EXPECT_EQ(tbx::debugger::ParseDiscoveryQuery(c.text.data(), c.text.size(), address, port), c.accepted)
        << c.text.substr(0, 40);
    // For a refused query the two outputs are not looked at, so the empty address and port 0 in
    // those rows are mere fillers.
    if (!c.accepted) continue;
    EXPECT_EQ(address, c.address);
    EXPECT_EQ(port, c.port);
  }
}

// --- Memory -------------------------------------------------------------------

TEST(DebuggerMemory, DebuggerAllocCountsTheBlocksRealSizeAndFreeTakesItOff) {
  using namespace tbx::debugger;
  // The counters cover the whole process and may not be zero here, so the test compares
  // differences.
  const int64_t size = AllocSize.load();
  const int64_t count = AllocCount.load();
  void* block = DebuggerAlloc(100);
  ASSERT_NE(block, nullptr);
  std::memset(block, 0x5A, 100);
  // At least 100, not exactly: the heap may hand out a larger block than asked for, and that
  // larger size is what gets counted.
  EXPECT_GE(AllocSize.load() - size, 100);
  EXPECT_EQ(AllocCount.load() - count, 1);
  DebuggerFree(block);
  // An exact match with the starting value means that freeing takes off the same size that
  // allocating had added.
  EXPECT_EQ(AllocSize.load(), size);
  EXPECT_EQ(AllocCount.load(), count);
}

// Globals, because the allocator callbacks below capture nothing and so cannot reach variables of
// the test.
int gInstalledAllocs = 0;
int gInstalledFrees = 0;

TEST(DebuggerMemory, SetAllocatorPutsTheCallbacksBehindAllocAndFree) {
  using namespace tbx::debugger;
  SetAllocator([](size_t size) { ++gInstalledAllocs; return std::malloc(size); },
               [](void* p) { ++gInstalledFrees; std::free(p); });
  void* block = Alloc(32);
  Free(block);
  // Comes after Free(block), so the block is released by the same pair of callbacks that allocated
  // it. Two null pointers bring the default heap back, and the count staying at 1 afterwards
  // confirms it.
  SetAllocator(nullptr, nullptr);
  EXPECT_EQ(gInstalledAllocs, 1);
  EXPECT_EQ(gInstalledFrees, 1);
  Free(Alloc(8));  // the C heap again
  EXPECT_EQ(gInstalledAllocs, 1);
}

}  // namespace
