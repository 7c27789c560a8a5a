// One client at a time over real loopback sockets: a second desktop client
// that connects while the first is served waits in the listener's queue,
// the frame loop is not held by it, and when the first goes the second is
// served from its handshake on as if it had been the first: the category
// list and the macro lists go to it, and the first client's streaming and
// recorders are not its own.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "debuggerClient.h"
#include "packetBody.h"
#include "platform/sockets.h"
#include "tbx/core/eventMacro.h"
#include "tbx/debugger/common.h"
#include "tbx/debugger/debugger.h"
#include "tbx/debugger/macroModule.h"
#include "tbx/debugger/visualizer.h"

namespace debugger_connections_test {

using tbx::debugger::Debugger;
using tbx::debugger::MacroModule;
using tbx::debugger::PacketReader;
using tbx::debugger::Visualizer;
using tbx_test::DebuggerClient;
using tbx_test::Frame;
using tbx_test::MakeFrame;

std::vector<Frame> Of(const std::vector<Frame>& frames, const std::string& module) {
  std::vector<Frame> found;
  for (const Frame& frame : frames)
    if (frame.module == module) found.push_back(frame);
  return found;
}

// A non-local recorder configuration whose text comes along.
std::vector<uint8_t> TextRecorder(const std::string& text) {
  tbx_test::PacketBody<> body;
  body.U32(0).U32(1).U32(tbx::LocationHome).Str("").U32(static_cast<uint32_t>(text.size()));
  std::vector<uint8_t> bytes = body.Bytes();
  bytes.insert(bytes.end(), text.begin(), text.end());
  return bytes;
}

std::vector<uint8_t> Recorders(uint32_t count, const std::string& text) {
  std::vector<uint8_t> bytes = tbx_test::PacketBody<>().U32(count).Bytes();
  for (uint32_t i = 0; i < count; ++i) {
    const std::vector<uint8_t> one = TextRecorder(text);
    bytes.insert(bytes.end(), one.begin(), one.end());
  }
  return bytes;
}

// What a desktop client sends first: the announcement, the module list, the
// handshake.
std::vector<std::vector<uint8_t>> Hello() {
  return {MakeFrame("COMMON", 1, {}), MakeFrame("COMMON", 2, {}), MakeFrame("COMMON", 3, {})};
}

// The frame loop's step, timed on the wall clock.
std::chrono::milliseconds TimedUpdate() {
  const auto start = std::chrono::steady_clock::now();
  Debugger::GetInstance()->Update();
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
}

TEST(DebuggerConnections, ASecondClientWaitsAndIsServedAfreshWhenTheFirstGoes) {
  tbx_test::DebuggerSockets sockets;
  tbx_test::ModuleRegistered common(tbx::debugger::CommonModule::GetInstance());
  Visualizer& visualizer = Visualizer::GetInstance();
  tbx_test::ModuleRegistered visualizerModule(&visualizer);
  MacroModule* macro = MacroModule::GetInstance();
  tbx_test::ModuleRegistered macroModule(macro);
  tbx::debugger::VisualizerCategory& immediate = tbx::debugger::ImmediateVisualizerCategory();

  auto first = std::make_unique<DebuggerClient>();
  tbx_test::Exchange(*first, Hello());
  ASSERT_TRUE(sockets->IsConnected());
  sockets->Update();  // the category list goes to the first client
  // The first client streams, switches the immediate category off and
  // configures three recorders of its own, selecting the second.
  const uint32_t immediateIndex = 1;
  tbx_test::Exchange(
      *first, {MakeFrame("VISUALZR", Visualizer::kMessageStreamOn, {}),
               MakeFrame("VISUALZR", Visualizer::kMessageSwitchCategories,
                         tbx_test::PacketBody<>().U32(1).U32(immediateIndex).U8(0).Bytes()),
               MakeFrame("MACRO", MacroModule::kConfigure, Recorders(3, "NEW_FRAME 99 1\n")),
               MakeFrame("MACRO", MacroModule::kSelect, tbx_test::PacketBody<>().U32(1).U32(0).Bytes())});
  ASSERT_TRUE(visualizer.IsStreaming());
  ASSERT_FALSE(immediate.IsEnabled());
  ASSERT_EQ(macro->GetRecorders().size(), 3u);
  ASSERT_EQ(macro->GetCurrent(), macro->GetRecorders()[1]);

  // The second client connects and says hello while the first is served.
  DebuggerClient second(DebuggerClient::kPending);
  for (const auto& frame : Hello()) second.SendBytes(frame);
  for (int frame = 0; frame < 20; ++frame) EXPECT_LT(TimedUpdate().count(), 1000) << frame;
  // The first client is still the one served, and its packets still come.
  const std::vector<Frame> stillFirst = tbx_test::Exchange(*first, {MakeFrame("COMMON", 1, {})});
  EXPECT_EQ(Of(stillFirst, "COMMON").size(), 1u);
  EXPECT_TRUE(sockets->IsConnected());
  // Nothing at all went to the waiting one.
  EXPECT_FALSE(platform::sockets::WaitReadable(second.Handle(), 0));

  first.reset();  // the first client goes away
  ASSERT_TRUE(tbx_test::PollUntil([&] { return !sockets->HasClient(); }));
  EXPECT_FALSE(visualizer.IsStreaming());
  second.WaitAccepted();
  // Its hello, sent while it waited, is read now: the announcement, the
  // module list and the handshake.
  ASSERT_TRUE(tbx_test::PollUntil([&] { return sockets->IsConnected(); }));
  std::vector<Frame> hello;
  for (Frame frame; hello.size() < 2 && second.ReceiveFrame(frame);)
    if (frame.module == "COMMON") hello.push_back(frame);
  ASSERT_EQ(hello.size(), 2u);
  EXPECT_EQ(hello[0].type, 4u);
  EXPECT_EQ(hello[1].type, 10u);
  {
    PacketReader modules(hello[1].body.data(), static_cast<uint32_t>(hello[1].body.size()));
    EXPECT_EQ(modules.ReadUInt32(), static_cast<uint32_t>(sockets->GetModules().size()));
  }

  // The next frame sends the category list again, as the first client left
  // it, and no object frame: the second client has not asked to stream.
  sockets->Update();
  const std::vector<Frame> afterHandshake = Of(tbx_test::Exchange(second, {}), "VISUALZR");
  ASSERT_EQ(afterHandshake.size(), 1u);
  EXPECT_EQ(afterHandshake[0].type, Visualizer::kPacketCategories);
  {
    PacketReader categories(afterHandshake[0].body.data(), static_cast<uint32_t>(afterHandshake[0].body.size()));
    const uint32_t count = categories.ReadUInt32();
    EXPECT_EQ(count, visualizer.GetCategoryCount());
    bool sawImmediate = false;
    for (uint32_t i = 0; i < count && categories.Available() > 0; ++i) {
      const std::string name = categories.ReadString();
      const bool enabled = categories.ReadUInt8() != 0;
      EXPECT_EQ(categories.ReadUInt32(), i);
      if (name == "<immediate>") {
        sawImmediate = true;
        EXPECT_FALSE(enabled);
      }
    }
    EXPECT_TRUE(sawImmediate);
  }

  // The macro module answers the second client's lists, and its recorders
  // replace the first client's, with nothing selected.
  const std::vector<Frame> lists = Of(tbx_test::Exchange(second, {MakeFrame("MACRO", MacroModule::kListExtensions, {}),
                                                                  MakeFrame("MACRO", MacroModule::kListEventTypes, {}),
                                                                  MakeFrame("MACRO", MacroModule::kConfigure,
                                                                            Recorders(1, ""))}),
                                      "MACRO");
  ASSERT_EQ(lists.size(), 2u);
  EXPECT_EQ(lists[0].type, MacroModule::kPacketExtensions);
  {
    PacketReader extensions(lists[0].body.data(), static_cast<uint32_t>(lists[0].body.size()));
    EXPECT_EQ(extensions.ReadUInt32(), static_cast<uint32_t>(tbx::MacroNameEntry::GetCount()));
  }
  EXPECT_EQ(lists[1].type, MacroModule::kPacketEventTypes);
  EXPECT_EQ(macro->GetRecorders().size(), 1u);
  EXPECT_EQ(macro->GetCurrent(), nullptr);
  EXPECT_TRUE(Of(tbx_test::Exchange(second, {MakeFrame("MACRO", MacroModule::kPlay, {})}), "MACRO").empty());
  EXPECT_TRUE(macro->GetRecorders()[0]->IsIdle());

  tbx_test::Exchange(second, {MakeFrame("MACRO", MacroModule::kConfigure, Recorders(0, ""))});
  sockets->Disconnect();
  immediate.SetEnabled(true);
}

}  // namespace debugger_connections_test
