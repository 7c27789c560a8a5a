// The remote controller over real loopback sockets with a driven clock: the
// two roles and where the controller listens, events forwarded from one
// instance to another and delivered as remote, the identification and quit
// messages, reconnection, the framing of what a peer sends (also broken,
// cut and flooded), and the feedback shapes of each event type.
#include "tbx/remote/controller.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "inputTesting.h"
#include "isolatedRun.h"
#include "platform/sockets.h"
#include "quietAsserts.h"
#include "recordingLogOutput.h"
#include "remoteTesting.h"
#include "socketPeer.h"
#include "tbx/app/app.h"
#include "tbx/core/bytearray.h"
#include "tbx/core/eventSerializer.h"
#include "tbx/debug/console.h"
#include "tbx/input/inputManager.h"

namespace {

using tbx::remote::Controller;
using tbx::remote::FeedbackShape;
using Bytes = std::string;

int FreeLoopbackPort() {
  const platform::sockets::Handle probe = platform::sockets::Listen(0, false);
  const int port = platform::sockets::LocalPort(probe);
  platform::sockets::Close(probe);
  return port;
}

// What the console prints while a scope lasts.
class ConsoleText {
 public:
  ConsoleText() : mWasEnabled(tbx::Console::SetEnabled(true)), mHadTimestamp(!tbx::Console::GetNoTimestamp()) {
    tbx::Console::SetNoTimestamp(true);
    testing::internal::CaptureStdout();
  }
  ~ConsoleText() {
    if (!mTaken) Take();
    tbx::Console::SetEnabled(mWasEnabled);
    tbx::Console::SetNoTimestamp(!mHadTimestamp);
  }
  std::string Take() {
    std::fflush(stdout);
    mTaken = true;
    return testing::internal::GetCapturedStdout();
  }

 private:
  bool mWasEnabled;
  bool mHadTimestamp;
  bool mTaken = false;
};

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Framework globals, a driven clock and windows; controllers made here use them.
class RemoteTest : public testing::Test {
 protected:
  RemoteTest() {
    settings.milliseconds = tbx_test::RemoteMilliseconds;
    settings.everyInterface = false;
    settings.canvasHost = &windows;
  }

  std::unique_ptr<Controller> Make(uint32_t address, int port) {
    return std::make_unique<Controller>(address, port, settings);
  }

  // Updates both (one may be null) a step of the clock at a time until both
  // are connected.
  bool Link(Controller* a, Controller* b) {
    return tbx_test::Eventually([&] {
      tbx_test::RemoteNow() += Controller::kAttemptIntervalMs;
      if (a) a->Update();
      if (b) b->Update();
      return (!a || a->IsConnected()) && (!b || b->IsConnected());
    });
  }

  std::vector<tbx_test::EventRecorder::Record> RemoteEvents() const {
    std::vector<tbx_test::EventRecorder::Record> remote;
    for (const auto& record : world.recorder.records)
      if (reinterpret_cast<const tbx::CoreEvent*>(record.bytes)->mFlags & tbx::EVENT_EXTERNAL) remote.push_back(record);
    return remote;
  }

  tbx::KeyboardEvent Key(int code) {
    tbx::KeyboardEvent key(tbx::IET_KEY_PRESSED);
    key.mDevice = world.input()->GetKeyboard(1);
    key.mChar = static_cast<uint16_t>('a' + code);
    key.mKeyCode = code;
    key.mModifiers = 4;
    return key;
  }

  tbx_test::InputWorld world;
  tbx_test::FakeWindows windows;
  tbx::remote::ControllerSettings settings;
};

// Wire bytes of an 'E' message holding the event.
Bytes EventMessage(const tbx::CoreEvent& event) {
  tbx::DynamicByteArray array;
  const uint8_t header[4] = {'R', 'M', 'E', 0};
  array.Write(header, 4);
  tbx::WriteEventBinary(array, event, event.mFlags);
  Bytes bytes(reinterpret_cast<const char*>(array.GetData()), array.GetSize());
  bytes[3] = static_cast<char>(bytes.size());
  return bytes;
}

// A receiver linked to a plain peer that plays the controller.
class ReceiverTest : public RemoteTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(listener.Listen(0));
    receiver = Make(0x7F000001u, listener.Port());
    tbx_test::RemoteNow() += 1000;
    receiver->Update();
    const int fd = listener.Accept();
    ASSERT_GE(fd, 0);
    peer = std::make_unique<lanthorn::test::Peer>(fd);
    ASSERT_TRUE(tbx_test::Eventually([&] {
      tbx_test::RemoteNow() += Controller::kAttemptIntervalMs;
      receiver->Update();
      return receiver->IsConnected();
    }));
    std::string identification;
    ASSERT_TRUE(peer->Receive(identification, 4));
    ASSERT_EQ(identification.substr(0, 3), "RMI");
    ASSERT_TRUE(peer->Receive(identification, static_cast<uint8_t>(identification[3]) - 4));
  }

  // Sends the bytes and lets the receiver take them in one update once they
  // have arrived.
  void Deliver(const Bytes& bytes) {
    ASSERT_TRUE(peer->Send(bytes));
    ASSERT_TRUE(tbx_test::Eventually([&] { return receiver->GetSocket().IsReadable(0); }));
    receiver->Update();
  }

  lanthorn::test::Peer listener;
  std::unique_ptr<lanthorn::test::Peer> peer;
  std::unique_ptr<Controller> receiver;
};

}  // namespace

TEST(RemoteRoles, EmptyAddressIsALoopbackReceiverAndZeroMakesTheController) {
  tbx_test::RunIsolated([] {
    tbx_test::InputWorld world;
    auto* app = new tbx::App(0);
    ASSERT_TRUE(app->Startup());
    app->EnableRemoteController("", 7411);
    ASSERT_NE(app->GetRemoteController(), nullptr);
    EXPECT_FALSE(app->GetRemoteController()->IsListening());
    EXPECT_EQ(app->GetRemoteController()->GetRemoteAddress().address, 0x7F000001u);
    EXPECT_EQ(app->GetRemoteController()->GetRemoteAddress().port, 7411);

    const int port = FreeLoopbackPort();
    app->EnableRemoteController("0.0.0.0", port);
    tbx::remote::Controller* controller = app->GetRemoteController();
    ASSERT_NE(controller, nullptr);
    EXPECT_TRUE(controller->IsListening());
    app->Update();  // the app's frame serves its controller
    EXPECT_EQ(controller->GetListeningPort(), port);
    EXPECT_EQ(platform::sockets::LocalAddress(platform::sockets::kNoSocket), "");
    app->Destroy();
  });
}

TEST_F(RemoteTest, ControllerListensOnLoopbackUnlessOpenedToTheNetwork) {
  // Another address of this machine: its name's, or one more of the loopback net.
  std::string other;
  std::string host;
  if (!platform::sockets::GetHostName(host) || !platform::sockets::ResolveHost(host, other) || other == "127.0.0.1")
    other = "127.0.0.2";
  for (bool everyInterface : {false, true}) {
    SCOPED_TRACE(everyInterface ? "on the network" : "loopback only");
    settings.everyInterface = everyInterface;
    const int port = FreeLoopbackPort();
    auto controller = Make(0, port);
    controller->Update();
    ASSERT_EQ(controller->GetListeningPort(), port);
    platform::sockets::Handle client = platform::sockets::kNoSocket;
    platform::sockets::Status made = platform::sockets::Connect(other, port, client);
    if (made == platform::sockets::Status::kWouldBlock) {
      platform::sockets::WaitWritable(client, 30000);
      made = platform::sockets::FinishConnect(client);
    }
    EXPECT_EQ(made, everyInterface ? platform::sockets::Status::kDone : platform::sockets::Status::kFailed);
    if (everyInterface) {
      EXPECT_TRUE(Link(controller.get(), nullptr));
    }
    platform::sockets::Close(client);
  }
}

TEST_F(RemoteTest, KeyPressAndMouseMoveArriveOnTheReceiverMarkedRemote) {
  const int port = FreeLoopbackPort();
  auto controller = Make(0, port);
  auto receiver = Make(0x7F000001u, port);
  std::string text;
  {
    ConsoleText console;
    const bool linked = Link(controller.get(), receiver.get());
    for (int i = 0; i < 5; ++i) {  // the identifications cross
      receiver->Update();
      controller->Update();
    }
    text = console.Take();
    ASSERT_TRUE(linked);
  }

  tbx::KeyboardEvent key = Key(23);
  world.events()->SendEvent(key);
  tbx::MouseEvent move(tbx::IET_MOUSE_MOVED);
  move.mDevice = world.input()->GetMouse(0);
  move.mButton = 2;
  move.mPosition = tbx::Point16(0, 0);  // no screen here: positions travel as fractions of none
  world.events()->SendEvent(move);
  // Sent after everything else: any echo of the injected events would come before it.
  tbx::KeyboardEvent marker = Key(5);
  ASSERT_TRUE(tbx_test::Eventually([&] {
    receiver->Update();
    controller->Update();
    return RemoteEvents().size() >= 2;
  }));
  world.events()->SendEvent(marker);
  ASSERT_TRUE(tbx_test::Eventually([&] {
    receiver->Update();
    controller->Update();
    return RemoteEvents().size() >= 3;
  }));
  for (int i = 0; i < 20; ++i) {
    receiver->Update();
    controller->Update();
  }
  const auto remote = RemoteEvents();
  ASSERT_EQ(remote.size(), 3u);
  const auto& gotKey = remote[0].as<tbx::KeyboardEvent>();
  EXPECT_EQ(gotKey.mType, tbx::IET_KEY_PRESSED);
  EXPECT_EQ(gotKey.mFlags, tbx::EVENT_EXTERNAL);
  EXPECT_EQ(gotKey.mDevice, world.input()->GetKeyboard(1));
  EXPECT_EQ(gotKey.mChar, key.mChar);
  EXPECT_EQ(gotKey.mKeyCode, 23);
  // The keyboard completes a record with its own modifier state, here as on
  // the controller's side.
  EXPECT_EQ(gotKey.mModifiers, world.recorder.records[0].as<tbx::KeyboardEvent>().mModifiers);
  const auto& gotMove = remote[1].as<tbx::MouseEvent>();
  EXPECT_EQ(gotMove.mType, tbx::IET_MOUSE_MOVED);
  EXPECT_EQ(gotMove.mFlags, tbx::EVENT_EXTERNAL);
  EXPECT_EQ(gotMove.mDevice, world.input()->GetMouse(0));
  EXPECT_EQ(gotMove.mButton, 2);
  EXPECT_EQ(remote[2].as<tbx::KeyboardEvent>().mKeyCode, 5);
  // Three local events and three injected ones, nothing more.
  EXPECT_EQ(world.recorder.records.size(), 6u);

  EXPECT_NE(text.find("Remote controller is listening on port " + std::to_string(port) + "\n"), std::string::npos);
  EXPECT_EQ(Count(text, "Connected to remote receiver\n"), 1u);
  EXPECT_EQ(Count(text, "Connected to remote controller\n"), 1u);
  std::string host;
  platform::sockets::GetHostName(host);
  EXPECT_EQ(Count(text, "Receive identification from:\n - Hostname: " + host + "\n - Platform: Windows\n"), 2u);
}

TEST_F(RemoteTest, ReceiverSendsNoLocalEventsAndQuitsWithFourBytes) {
  lanthorn::test::Peer listener;
  ASSERT_TRUE(listener.Listen(0));
  auto receiver = Make(0x7F000001u, listener.Port());
  receiver->Update();
  const int fd = listener.Accept();
  ASSERT_GE(fd, 0);
  lanthorn::test::Peer peer(fd);
  ASSERT_TRUE(Link(receiver.get(), nullptr));
  tbx::KeyboardEvent key = Key(3);
  world.events()->SendEvent(key);
  receiver->Update();
  receiver.reset();
  std::string header;
  ASSERT_TRUE(peer.Receive(header, 4));
  ASSERT_EQ(header.substr(0, 3), "RMI");
  std::string body;
  ASSERT_TRUE(peer.Receive(body, static_cast<uint8_t>(header[3]) - 4));
  std::string host;
  platform::sockets::GetHostName(host);
  EXPECT_EQ(body, host + std::string(1, '\0') + "Windows" + std::string(1, '\0'));
  std::string quit;
  ASSERT_TRUE(peer.Receive(quit, 4));
  EXPECT_EQ(quit, "\x52\x4D\x51\x04");
  EXPECT_FALSE(peer.Receive(quit, 1));  // and then the connection ends
}

TEST_F(RemoteTest, AfterQuitBothSidesSayDisconnectedAndConnectAgain) {
  const int port = FreeLoopbackPort();
  auto controller = Make(0, port);
  auto receiver = Make(0x7F000001u, port);
  ASSERT_TRUE(Link(controller.get(), receiver.get()));
  {
    ConsoleText console;
    controller.reset();  // sends 'Q'
    const bool closed = tbx_test::Eventually([&] {
      receiver->Update();
      return !receiver->IsConnected();
    });
    EXPECT_EQ(Count(console.Take(), "Disconnected"), 0u);
    ASSERT_TRUE(closed);
  }
  {
    ConsoleText console;
    receiver->Update();
    EXPECT_EQ(console.Take(), "Disconnected from remote controller\n");
  }
  controller = Make(0, port);
  ASSERT_TRUE(Link(controller.get(), receiver.get()));

  // The receiver quits: the controller says so and listens again on its port.
  ConsoleText console;
  for (int i = 0; i < 5; ++i) {  // the identifications cross
    receiver->Update();
    controller->Update();
  }
  console.Take();
  ConsoleText after;
  receiver.reset();
  ASSERT_TRUE(tbx_test::Eventually([&] {
    controller->Update();
    return !controller->IsConnected();
  }));
  tbx_test::RemoteNow() += Controller::kAttemptIntervalMs;
  controller->Update();
  const std::string text = after.Take();
  EXPECT_EQ(text.find("Disconnected from remote receiver\n"), 0u) << text;
  EXPECT_NE(text.find("Remote controller is listening on port " + std::to_string(port) + "\n"), std::string::npos)
      << text;
  receiver = Make(0x7F000001u, port);
  EXPECT_TRUE(Link(controller.get(), receiver.get()));
}

TEST_F(RemoteTest, AttemptsComeAtMostEveryQuarterSecondWithBlueStatusesThenGreen) {
  const int port = FreeLoopbackPort();
  auto receiver = Make(0x7F000001u, port);
  auto shapesOf = [](Controller& c) {
    std::vector<std::pair<uint32_t, float>> shapes;
    for (const FeedbackShape& s : c.GetCanvas().GetShapes()) shapes.push_back({s.colour, s.size.y});
    return shapes;
  };
  using Shapes = std::vector<std::pair<uint32_t, float>>;
  tbx_test::RemoteNow() += 10000;
  receiver->Update();  // opens the socket (blue, whole window), nobody listens (blue bar)
  EXPECT_EQ(shapesOf(*receiver), (Shapes{{4, 2.0f}, {4, 0.1f}}));
  tbx_test::RemoteNow() += 249;
  receiver->Update();  // too early: no attempt
  EXPECT_EQ(shapesOf(*receiver), Shapes{});
  tbx_test::RemoteNow() += 1;
  receiver->Update();
  EXPECT_EQ(shapesOf(*receiver), (Shapes{{4, 0.1f}}));

  auto controller = Make(0, port);
  controller->Update();
  EXPECT_EQ(shapesOf(*controller), (Shapes{{4, 2.0f}, {4, 0.1f}}));
  tbx_test::RemoteNow() += 250;
  ASSERT_TRUE(tbx_test::Eventually([&] {
    receiver->Update();
    if (receiver->IsConnected()) return true;
    tbx_test::RemoteNow() += 250;
    return false;
  }));
  EXPECT_EQ(shapesOf(*receiver), (Shapes{{3, 2.0f}}));
  tbx_test::RemoteNow() += 250;
  controller->Update();
  EXPECT_EQ(shapesOf(*controller), (Shapes{{3, 2.0f}}));
}

TEST_F(ReceiverTest, TwoMessagesInOneReceiveAreBothHandled) {
  ConsoleText console;
  Deliver(EventMessage(Key(1)) + EventMessage(Key(2)));
  ASSERT_EQ(RemoteEvents().size(), 2u);
  EXPECT_EQ(RemoteEvents()[1].as<tbx::KeyboardEvent>().mKeyCode, 2);
  EXPECT_EQ(console.Take(), "");
}

namespace {

struct FramingCase {
  const char* name;
  Bytes before;   // sent ahead of a key message in the same receive
  int delivered;  // key events that arrive
  const char* printed;
};

Bytes RawBytes(std::initializer_list<int> values) {
  Bytes bytes;
  for (int v : values) bytes.push_back(static_cast<char>(v));
  return bytes;
}

const FramingCase kFramingCases[] = {
    {"UnknownTypeIsSkippedByItsSize", RawBytes({'R', 'M', 'X', 6, 1, 2}), 1, "Unknown message type\n"},
    {"NotARemoteMessageDropsTheRest", RawBytes({'x', 'y', 'z', 'w', 'R', 'M'}), 0, "Not a remote message\n"},
    {"SizeZeroDropsTheRest", RawBytes({'R', 'M', 'E', 0}), 0, "Bad message size\n"},
    {"SizeOneDropsTheRest", RawBytes({'R', 'M', 'E', 1}), 0, "Bad message size\n"},
    {"SizeTwoDropsTheRest", RawBytes({'R', 'M', 'I', 2}), 0, "Bad message size\n"},
    {"SizeThreeDropsTheRest", RawBytes({'R', 'M', 'Q', 3}), 0, "Bad message size\n"},
    {"EventOfNoSerializedTypeIsIgnored", RawBytes({'R', 'M', 'E', 8, 0x66, 0, 0, 0}), 1, ""},
    {"EventTooShortForItsTypeIsIgnored", RawBytes({'R', 'M', 'E', 6, 0xCC, 0}), 1, ""},
    {"EventOfAnUnknownDeviceIsRefused",
     RawBytes({'R', 'M', 'E', 22, 0xCC, 0, 0, 0, 9, 0, 0, 0, 'a', 0, 1, 0, 0, 0, 0, 0, 0, 0}), 1, ""},
    {"IdentificationWithoutTerminators", RawBytes({'R', 'M', 'I', 6, 'h', 'o'}), 1,
     "Receive identification from:\n - Hostname: ho\n - Platform: \n"},
};

class FramingTest : public ReceiverTest, public testing::WithParamInterface<FramingCase> {};

}  // namespace

TEST_P(FramingTest, WalksOnOrDropsWhatFollows) {
  const FramingCase& c = GetParam();
  tbx_test::LogCapture quiet;  // the refused forms' log lines
  ConsoleText console;
  Deliver(c.before + EventMessage(Key(7)));
  EXPECT_EQ(static_cast<int>(RemoteEvents().size()), c.delivered);
  EXPECT_EQ(console.Take(), c.printed);
  EXPECT_TRUE(receiver->IsConnected());
  // The next receive starts afresh.
  Deliver(EventMessage(Key(8)));
  ASSERT_FALSE(RemoteEvents().empty());
  EXPECT_EQ(RemoteEvents().back().as<tbx::KeyboardEvent>().mKeyCode, 8);
}

INSTANTIATE_TEST_SUITE_P(Remote, FramingTest, testing::ValuesIn(kFramingCases),
                         [](const testing::TestParamInfo<FramingCase>& info) { return info.param.name; });

TEST_F(ReceiverTest, MessagesCutAtEveryPositionAreCompletedByTheNextReceive) {
  const Bytes stream = EventMessage(Key(1)) + RawBytes({'R', 'M', 'I', 8, 'a', 0, 'b', 0}) + EventMessage(Key(2));
  ConsoleText console;
  for (size_t cut = 1; cut < stream.size(); ++cut) {
    Deliver(stream.substr(0, cut));
    Deliver(stream.substr(cut));
  }
  const std::string text = console.Take();
  const size_t cuts = stream.size() - 1;
  EXPECT_EQ(RemoteEvents().size(), 2 * cuts);
  EXPECT_EQ(Count(text, "Receive identification from:\n - Hostname: a\n - Platform: b\n"), cuts);
  EXPECT_EQ(Count(text, "Bad message size"), 0u);
  EXPECT_EQ(Count(text, "Too small message size"), 0u);
  EXPECT_EQ(Count(text, "Not a remote message"), 0u);
}

TEST_F(ReceiverTest, FloodIsServedABoundedAmountPerUpdate) {
  const Bytes one = EventMessage(Key(4));
  Bytes flood;
  const size_t count = 20000;
  for (size_t i = 0; i < count; ++i) flood += one;
  std::thread sender([&] { peer->Send(flood); });
  size_t seen = 0;
  size_t most = 0;
  ASSERT_TRUE(tbx_test::Eventually([&] {
    receiver->Update();
    const size_t now = RemoteEvents().size();
    most = std::max(most, now - seen);
    seen = now;
    return seen >= count;
  }));
  sender.join();
  EXPECT_EQ(seen, count);
  EXPECT_LE(most, Controller::kReceiveBudget / one.size() + 1);
  EXPECT_TRUE(receiver->IsConnected());
}

TEST_F(ReceiverTest, RandomBytesNeverStallOrBreakTheLink) {
  std::mt19937 random(190);
  ConsoleText console;
  for (int round = 0; round < 50; ++round) {
    Bytes noise(1 + random() % 3000, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    // Some noise looks like messages: 'R', 'M' and any type and size.
    if (round % 2) noise.replace(0, 2, "RM");
    Deliver(noise);
  }
  console.Take();
  // Whatever it left half-read, a quit still ends the link.
  for (int i = 0; i < 300 && receiver->IsConnected(); ++i) Deliver(RawBytes({'R', 'M', 'Q', 4}));
  EXPECT_FALSE(receiver->IsConnected());
}

namespace {

// Writes a body far larger than a message can frame.
class HugeSerializer : public tbx::EventSerializer {
 public:
  bool Serialize(tbx::DynamicByteArray& writer, const tbx::CoreEvent& event) override {
    writer.WriteUInt16(event.mType);
    writer.WriteUInt16(0);
    const std::vector<uint8_t> body(300, 0xAB);
    writer.Write(body.data(), static_cast<uint32_t>(body.size()));
    return true;
  }
  tbx::CoreEvent* Deserialize(void*, tbx::ByteArrayReader&) override { return nullptr; }
};

}  // namespace

TEST_F(RemoteTest, OversizedMessageIsRefusedAndTheStreamStaysWhole) {
  lanthorn::test::Peer client;
  const int port = FreeLoopbackPort();
  auto controller = Make(0, port);
  controller->Update();
  ASSERT_TRUE(client.Connect(port));
  ASSERT_TRUE(Link(controller.get(), nullptr));
  std::string header;
  ASSERT_TRUE(client.Receive(header, 4));
  std::string skip;
  ASSERT_TRUE(client.Receive(skip, static_cast<uint8_t>(header[3]) - 4));

  HugeSerializer huge;
  int type = -1;
  world.events()->RegisterUserEventType(type, "HugeRemoteEvent", sizeof(tbx::CoreEvent));
  world.events()->AddSerializer({type}, &huge);
  {
    lanthorn::test::QuietAsserts quietAsserts;
    tbx_test::LogCapture capture;
    tbx::SetAssertBehaviour(tbx::ASSERT_BEHAVIOUR_NO_DIALOG);
    tbx::CoreEvent big(static_cast<uint16_t>(type));
    controller->SendEvent(big);
    EXPECT_TRUE(capture.AssertLogged("messageSize < (uchar)-1") ||
                capture.AssertLogged("size < static_cast<uint8_t>(-1)"));
  }
  tbx::KeyboardEvent key = Key(9);
  world.events()->SendEvent(key);
  std::string next;
  ASSERT_TRUE(client.Receive(next, 4));
  EXPECT_EQ(next.substr(0, 3), "RME");
  world.events()->AddSerializer({type}, nullptr);
}

TEST_F(RemoteTest, PeerThatDoesNotReadGetsWholeMessagesOnly) {
  lanthorn::test::Peer client;
  const int port = FreeLoopbackPort();
  auto controller = Make(0, port);
  controller->Update();
  ASSERT_TRUE(client.Connect(port, 4096));  // a small receive buffer fills soon
  ASSERT_TRUE(Link(controller.get(), nullptr));
  tbx::MouseEvent move(tbx::IET_MOUSE_MOVED);
  move.mDevice = world.input()->GetMouse(0);
  int32_t sent = 0;
  // Until the system takes no more and messages wait in the controller.
  while (controller->GetQueuedBytes() == 0 && sent < 2000000) {
    move.mButton = sent++;
    world.events()->SendEvent(move);
  }
  ASSERT_GT(controller->GetQueuedBytes(), 0u);
  for (int i = 0; i < 20000; ++i) {
    move.mButton = sent++;
    world.events()->SendEvent(move);
  }
  EXPECT_LE(controller->GetQueuedBytes(), Controller::kMaxQueuedBytes);

  // The peer reads everything now, on a thread of its own: whole messages in
  // order, some dropped whole when the queue was full, none cut.
  std::atomic<bool> done{false};
  std::string fault;
  int32_t received = 0;
  std::thread reader([&] {
    std::string header, body;
    if (!client.Receive(header, 4) || !client.Receive(body, static_cast<uint8_t>(header[3]) - 4))
      fault = "no identification";
    int32_t expected = 0;
    while (fault.empty()) {
      if (!client.Receive(header, 4)) {
        fault = "the stream ended";
        break;
      }
      if (header.substr(0, 3) != "RME") {
        fault = "not a message after " + std::to_string(received);
        break;
      }
      if (!client.Receive(body, static_cast<uint8_t>(header[3]) - 4)) {
        fault = "a cut message";
        break;
      }
      if (static_cast<uint8_t>(body[0]) == tbx::IET_KEY_PRESSED) break;  // the last one
      int32_t button = 0;
      std::memcpy(&button, body.data() + 8, 4);
      if (header[3] != 28 || button < expected) fault = "a message out of order";
      expected = button + 1;
      ++received;
    }
    done = true;
  });
  ASSERT_TRUE(tbx_test::Eventually([&] {
    controller->Update();
    return controller->GetQueuedBytes() + 64 < Controller::kMaxQueuedBytes;
  }));
  tbx::KeyboardEvent last = Key(1);
  world.events()->SendEvent(last);
  EXPECT_TRUE(tbx_test::Eventually([&] {
    controller->Update();
    return done.load();
  }));
  reader.join();
  EXPECT_EQ(fault, "");
  EXPECT_GT(received, 1000);
  EXPECT_LE(received, sent);
}

namespace {

struct FeedbackCase {
  const char* name;
  std::function<void(unsigned char* record)> make;  // builds the event in the record
  bool adds;
  uint32_t kind;
  float x, y;      // position
  float sx, sy;    // size
  float life;
  int32_t colour;  // as the signed remainder gives it
  uint32_t rotation;
};

template <class Event>
std::function<void(unsigned char*)> Build(std::function<void(Event&)> fill, uint16_t type) {
  return [fill, type](unsigned char* record) {
    Event* event = new (record) Event(type);
    fill(*event);
  };
}

std::function<void(unsigned char*)> Orientation(int32_t value) {
  return [value](unsigned char* record) { new (record) tbx::OrientationEvent(value); };
}
std::function<void(unsigned char*)> System(int32_t value) {
  return [value](unsigned char* record) { new (record) tbx::SystemEvent(value); };
}
std::function<void(unsigned char*)> Mouse(uint16_t type, int32_t button) {
  return Build<tbx::MouseEvent>(
      [button](tbx::MouseEvent& e) {
        e.mButton = button;
        e.mPosition = tbx::Point16(200, 100);
      },
      type);
}
std::function<void(unsigned char*)> KeyEvent(uint16_t type, int32_t code) {
  return Build<tbx::KeyboardEvent>([code](tbx::KeyboardEvent& e) { e.mKeyCode = code; }, type);
}
std::function<void(unsigned char*)> Touch(uint16_t type) {
  return Build<tbx::TouchEvent>([](tbx::TouchEvent& e) { e.mPosition = tbx::Point16(600, 300); }, type);
}
std::function<void(unsigned char*)> Plain(uint16_t type) {
  return [type](unsigned char* record) { new (record) tbx::CoreEvent(type); };
}

// Window 0 is 800 x 400: SquareSize(s) is (s, 2s); (200, 100) is (-0.5, 0.5)
// and (600, 300) is (0.5, -0.5) in device coordinates.
const FeedbackCase kFeedbackCases[] = {
    {"KeyPressIsARedCircleOnTheKeyGrid", KeyEvent(tbx::IET_KEY_PRESSED, 23), true, 0, -0.4f, -0.4f, 0.1f, 0.2f, 500, 2, 0},
    {"KeyReleaseIsBlue", KeyEvent(tbx::IET_KEY_RELEASED, 40), true, 0, -0.5f, -0.2f, 0.1f, 0.2f, 500, 4, 0},
    {"ButtonDownIsARedCross", Mouse(tbx::IET_MOUSE_BTN_DOWN, 0), true, 1, -0.5f, 0.5f, 0.03f, 0.06f, 250, 2, 0},
    {"ButtonDownThreeIsGrey", Mouse(tbx::IET_MOUSE_BTN_DOWN, 3), true, 1, -0.5f, 0.5f, 0.03f, 0.06f, 250, 1, 0},
    {"ButtonUpIsBlue", Mouse(tbx::IET_MOUSE_BTN_UP, 1), true, 1, -0.5f, 0.5f, 0.03f, 0.06f, 250, 4, 0},
    {"ButtonUpFourIsGrey", Mouse(tbx::IET_MOUSE_BTN_UP, 4), true, 1, -0.5f, 0.5f, 0.03f, 0.06f, 250, 1, 0},
    {"MoveIsGreen", Mouse(tbx::IET_MOUSE_MOVED, 3), true, 1, -0.5f, 0.5f, 0.03f, 0.06f, 250, 3, 0},
    {"WheelIsGrey", Mouse(tbx::IET_MOUSE_WHEEL, 0), true, 1, -0.5f, 0.5f, 0.03f, 0.06f, 250, 1, 0},
    {"SystemSevenIsRed", System(7), true, 3, 0.6f, -0.8f, 0.1f, 0.2f, 1000, 2, 0},
    {"SystemMinusSevenKeepsTheSign", System(-7), true, 3, -2.2f, -0.8f, 0.1f, 0.2f, 1000, -2, 0},
    {"OrientationOneTurnsTwice", Orientation(1), true, 4, 0.0f, 0.7f, 0.2f, 0.2f, 1000, 1, 2},
    {"OrientationTwoTurnsOnce", Orientation(2), true, 4, 0.0f, 0.7f, 0.2f, 0.2f, 1000, 1, 1},
    {"OrientationThreeTurnsThrice", Orientation(3), true, 4, 0.0f, 0.7f, 0.2f, 0.2f, 1000, 1, 3},
    {"OrientationZeroDoesNotTurn", Orientation(0), true, 4, 0.0f, 0.7f, 0.2f, 0.2f, 1000, 1, 0},
    {"TouchBeganIsARedCircle", Touch(tbx::IET_TOUCHPAD_BEGAN), true, 0, 0.5f, -0.5f, 0.03f, 0.06f, 250, 2, 0},
    {"TouchMovedIsGreen", Touch(tbx::IET_TOUCHPAD_MOVED), true, 0, 0.5f, -0.5f, 0.03f, 0.06f, 250, 3, 0},
    {"TouchEndedIsBlue", Touch(tbx::IET_TOUCHPAD_ENDED), true, 0, 0.5f, -0.5f, 0.03f, 0.06f, 250, 4, 0},
    {"DisplayAddsNothing", Plain(tbx::AET_DISPLAY), false, 0, 0, 0, 0, 0, 0, 0, 0},
    {"GamepadConnectionAddsNothing", Plain(tbx::IET_GAMEPAD_CONNECTION), false, 0, 0, 0, 0, 0, 0, 0, 0},
    {"GamepadButtonAddsNothing", Plain(tbx::IET_GAMEPAD_BUTTON_PRESSED), false, 0, 0, 0, 0, 0, 0, 0, 0},
    {"GamepadCursorAddsNothing", Plain(tbx::IET_GAMEPAD_CURSOR_MOVED), false, 0, 0, 0, 0, 0, 0, 0, 0},
    {"StickAddsNothing", Plain(tbx::IET_GAMEPAD_SENSOR_STICK_CHANGED), false, 0, 0, 0, 0, 0, 0, 0, 0},
    {"GyroscopeAddsNothing", Plain(tbx::IET_GAMEPAD_SENSOR_GYROSCOPE_CHANGED), false, 0, 0, 0, 0, 0, 0, 0, 0},
    {"UserEventAddsNothing", Plain(1000), false, 0, 0, 0, 0, 0, 0, 0, 0},
};

class FeedbackTest : public RemoteTest, public testing::WithParamInterface<FeedbackCase> {};

}  // namespace

TEST_P(FeedbackTest, EventGivesItsShape) {
  const FeedbackCase& c = GetParam();
  alignas(std::max_align_t) unsigned char record[tbx::CoreEvent::MAX_SIZE] = {};
  c.make(record);
  auto& event = *reinterpret_cast<tbx::CoreEvent*>(record);
  auto controller = Make(0, FreeLoopbackPort());
  auto receiver = Make(0x7F000001u, 1);
  EXPECT_FALSE(controller->OnEvent(event));  // never consumed
  EXPECT_FALSE(receiver->OnEvent(event));    // a local event shows nothing on a receiver
  EXPECT_TRUE(receiver->GetCanvas().GetShapes().empty());
  event.mFlags = tbx::EVENT_EXTERNAL;
  receiver->OnEvent(event);
  const auto& shapes = controller->GetCanvas().GetShapes();
  ASSERT_EQ(shapes.size(), c.adds ? 1u : 0u);
  ASSERT_EQ(receiver->GetCanvas().GetShapes().size(), c.adds ? 1u : 0u);
  if (!c.adds) return;
  const FeedbackShape& shape = shapes[0];
  EXPECT_TRUE(shape.solid);
  EXPECT_FALSE(receiver->GetCanvas().GetShapes()[0].solid);  // remote events are outlines
  EXPECT_EQ(shape.kind, c.kind);
  EXPECT_NEAR(shape.position.x, c.x, 1e-6);
  EXPECT_NEAR(shape.position.y, c.y, 1e-6);
  EXPECT_NEAR(shape.size.x, c.sx, 1e-6);
  EXPECT_NEAR(shape.size.y, c.sy, 1e-6);
  EXPECT_EQ(shape.life, c.life);
  EXPECT_EQ(static_cast<int32_t>(shape.colour), c.colour);
  EXPECT_EQ(shape.rotation, c.rotation);
  EXPECT_EQ(shape.intensity, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Remote, FeedbackTest, testing::ValuesIn(kFeedbackCases),
                         [](const testing::TestParamInfo<FeedbackCase>& info) { return info.param.name; });

TEST_F(RemoteTest, ManyClientsAtOnceLeaveTheControllerWithItsOneReceiver) {
  lanthorn::test::DescriptorLimit limit(1024);
  const int port = FreeLoopbackPort();
  auto controller = Make(0, port);
  controller->Update();
  ASSERT_EQ(controller->GetListeningPort(), port);
  std::vector<platform::sockets::Handle> clients(200, platform::sockets::kNoSocket);
  for (platform::sockets::Handle& client : clients) platform::sockets::Connect("127.0.0.1", port, client);
  double longest = 0;
  for (int i = 0; i < 400; ++i) {
    tbx_test::RemoteNow() += Controller::kAttemptIntervalMs;
    const double start = lanthorn::test::ProcessorSeconds();
    controller->Update();
    longest = std::max(longest, lanthorn::test::ProcessorSeconds() - start);
  }
  EXPECT_TRUE(controller->IsConnected());
  EXPECT_EQ(controller->GetSocket().GetConnectionCount(), 1);
  // The others were left pending: the socket could still take one.
  EXPECT_GE(controller->GetSocket().Accept(nullptr), 0);
  EXPECT_LT(longest, 0.5);  // processor time: nothing in an update waits or loops over the clients
  for (platform::sockets::Handle client : clients) platform::sockets::Close(client);

  // Once they are gone the controller starts over and serves a real receiver.
  auto receiver = Make(0x7F000001u, port);
  ASSERT_TRUE(tbx_test::Eventually([&] {
    tbx_test::RemoteNow() += Controller::kAttemptIntervalMs;
    controller->Update();
    receiver->Update();
    return controller->IsConnected() && receiver->IsConnected() && controller->GetSocket().GetConnectionCount() == 1;
  }));
  tbx::KeyboardEvent key = Key(11);
  world.events()->SendEvent(key);
  ASSERT_TRUE(tbx_test::Eventually([&] {
    receiver->Update();
    controller->Update();
    return !RemoteEvents().empty();
  }));
  EXPECT_EQ(RemoteEvents()[0].as<tbx::KeyboardEvent>().mKeyCode, 11);
}
