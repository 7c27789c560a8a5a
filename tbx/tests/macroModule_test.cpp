// The "MACRO" module with a loopback client: recorders configured, selected,
// recorded and played, their texts sent and saved only below the location's
// root, the listing of macro files (links never followed), the extension
// and event-type lists, and configurations that promise more than they hold.
#include "tbx/debugger/macroModule.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "debuggerClient.h"
#include "inputTesting.h"
#include "packetBody.h"
#include "recordingLogOutput.h"
#include "tbx/core/eventMacro.h"
#include "tbx/io/fs.h"
#include "tbx/io/stream.h"

namespace macro_module_test {

using tbx::debugger::MacroModule;
using Body = tbx_test::PacketBody<>;

// Two NEW_FRAME lines, each followed by one AET_SYSTEM entry, so a full playback must deliver two
// system events. Tests also compare this text byte for byte with what a recorder holds or saves.
constexpr const char* kTwoFrames = "NEW_FRAME 99 1\nAET_SYSTEM 101 none 0 3\nNEW_FRAME 99 1\nAET_SYSTEM 101 none 0 4\n";

// The text's bytes as they travel: a length, then the bytes.
std::vector<uint8_t> TextConfig(bool local, const std::string& name, const std::string& text) {
  Body body;
  // The text is sent as a length word and raw bytes. For kTwoFrames the word is 78, two frames of
  // 15 + 24 characters, and 78 bytes follow. The same layout, without a leading count, is the
  // whole body of kSetRecorder.
  body.U32(local ? 1 : 0).U32(1).U32(tbx::LocationHome).Str(name).U32(static_cast<uint32_t>(text.size()));
  std::vector<uint8_t> bytes = body.Bytes();
  bytes.insert(bytes.end(), text.begin(), text.end());
  return bytes;
}

// The count is a parameter of its own and not taken from `configs`, so a test can announce more
// recorders than the body holds.
std::vector<uint8_t> Configure(const std::vector<std::vector<uint8_t>>& configs, uint32_t count) {
  std::vector<uint8_t> bytes = Body().U32(count).Bytes();
  for (const auto& config : configs) bytes.insert(bytes.end(), config.begin(), config.end());
  return bytes;
}

// Constructing an instance is enough to enter it in the list of macro names; the test that uses it
// makes no registering call.
struct TestExtension : tbx::MacroNameEntry {
  const char* GetName() const override { return "TestExtension"; }
};

class MacroModuleTest : public testing::Test {
 protected:
  // Sets up the whole path a request takes: the home location, the module registered with the
  // debugger, then a client with a completed handshake. Request and Frame need that finished
  // connection.
  MacroModuleTest() {
    home = mHome.path();
    std::filesystem::create_directories(home);
    // Points the home location at this fixture's own folder. The tests save and list files through
    // that location and then look for them below `home`.
    tbx::GetFs()->SetHomeRoot(home.string().c_str());
    tbx::debugger::Debugger::GetInstance()->RegisterModule(&module);
    client = std::make_unique<tbx_test::DebuggerClient>();
    sockets->CompleteHandshake();
  }
  // Runs before the members are destroyed, so the connection is closed and the client gone while
  // the module it talked to still exists.
  ~MacroModuleTest() override {
    sockets->Disconnect();
    client.reset();
  }

  // Sends one packet and keeps only the answers of the "MACRO" module, because other modules may
  // send on the same connection. An empty result means that the module did not answer.
  std::vector<tbx_test::Frame> Request(uint32_t type, const std::vector<uint8_t>& body = {}) {
    std::vector<tbx_test::Frame> frames;
    for (tbx_test::Frame& frame : tbx_test::Exchange(*client, {tbx_test::MakeFrame("MACRO", type, body)}))
      if (frame.module == "MACRO") frames.push_back(frame);
    return frames;
  }
  // Plays one application frame. Update comes after Dispatch so that it reports on the state the
  // recorders' step has left, and the empty Exchange then collects what it sent.
  std::vector<tbx_test::Frame> Frame() {
    testing::internal::CaptureStdout();  // playback prints each entry's name
    world.Dispatch();                    // the recorders step
    testing::internal::GetCapturedStdout();
    module.Update();
    std::vector<tbx_test::Frame> frames;
    for (tbx_test::Frame& frame : tbx_test::Exchange(*client, {}))
      if (frame.module == "MACRO") frames.push_back(frame);
    return frames;
  }

  // Members are destroyed in reverse order, so the module goes before the sockets, the home folder
  // and the input world declared above it.
  tbx_test::InputWorld world;
  lanthorn::test::ScopedTempDir mHome{"lanthorn-macro-home"};
  std::filesystem::path home;
  tbx_test::DebuggerSockets sockets;
  MacroModule module;
  std::unique_ptr<tbx_test::DebuggerClient> client;
};

TEST_F(MacroModuleTest, SelectingPastTheLastRecorderClearsTheSelection) {
  Request(MacroModule::kConfigure, Configure({TextConfig(false, "", kTwoFrames), TextConfig(false, "", "")}, 2));
  ASSERT_EQ(module.GetRecorders().size(), 2u);
  Request(MacroModule::kSelect, Body().U32(1).U32(0).Bytes());
  EXPECT_EQ(module.GetCurrent(), module.GetRecorders()[1]);
  // With two recorders the valid indexes are 0 and 1. Index 2 does not leave the earlier choice in
  // place but clears it.
  Request(MacroModule::kSelect, Body().U32(2).U32(1).Bytes());
  EXPECT_EQ(module.GetCurrent(), nullptr);
  // Without a current recorder each of these controls goes unanswered, and the loop below checks
  // that none of them started a recorder.
  for (uint32_t control : {1u, 2u, 3u, 4u, 10u}) EXPECT_TRUE(Request(control).empty()) << control;
  for (tbx::EventMacro* recorder : module.GetRecorders()) EXPECT_TRUE(recorder->IsIdle());
}

TEST_F(MacroModuleTest, StopWithNothingRunningDoesNothing) {
  Request(MacroModule::kConfigure, Configure({TextConfig(false, "", kTwoFrames)}, 1));
  Request(MacroModule::kSelect, Body().U32(0).U32(0).Bytes());
  // A stop after a recording answers with the text; here nothing runs, so no packet may come.
  EXPECT_TRUE(Request(MacroModule::kStop).empty());
  EXPECT_TRUE(module.GetCurrent()->IsIdle());
}

TEST_F(MacroModuleTest, ConfiguringAgainDropsTheSelectionAndCountZeroDeletesEveryRecorder) {
  Request(MacroModule::kConfigure, Configure({TextConfig(false, "", kTwoFrames)}, 1));
  Request(MacroModule::kSelect, Body().U32(0).U32(0).Bytes());
  ASSERT_NE(module.GetCurrent(), nullptr);
  // The new configuration replaces the list, so there are two recorders and not three. The
  // selected one is deleted with the old list, and a kept selection would point to freed memory.
  Request(MacroModule::kConfigure, Configure({TextConfig(false, "", ""), TextConfig(false, "", "")}, 2));
  EXPECT_EQ(module.GetCurrent(), nullptr);
  EXPECT_EQ(module.GetRecorders().size(), 2u);
  EXPECT_TRUE(Request(MacroModule::kPlay).empty());  // the deleted recorder is never used
  Request(MacroModule::kConfigure, Body().U32(0).Bytes());
  EXPECT_TRUE(module.GetRecorders().empty());
}

TEST_F(MacroModuleTest, CountsTheBodyCannotHoldEndAtTheBody) {
  // The count says 100000 but the bytes hold one configuration. Reading must stop where the body
  // ends, which leaves one recorder and no empty ones after it.
  Request(MacroModule::kConfigure, Configure({TextConfig(false, "", kTwoFrames)}, 100000));
  EXPECT_EQ(module.GetRecorders().size(), 1u);
  // The largest possible count with nothing behind it: memory must not be set aside by the count
  // alone, which here would mean over four billion entries.
  Request(MacroModule::kConfigure, Body().U32(0xFFFFFFFFu).Bytes());
  EXPECT_TRUE(module.GetRecorders().empty());
  Request(MacroModule::kSelect, {1, 2});  // short: selects nothing
  EXPECT_EQ(module.GetCurrent(), nullptr);
}

TEST_F(MacroModuleTest, ListingNamesMacroFilesBelowTheRootAndFollowsNoLink) {
  std::filesystem::create_directories(home / "sub" / "deeper");
  // "a.macro.bak" holds ".macro" in the middle of its name and must be left out, as must the text
  // file.
  for (const char* name : {"top.macro", "a.macro.bak", "sub/b.macro", "sub/notes.txt", "sub/deeper/c.macro"})
    std::ofstream(home / name) << "NEW_FRAME 99 1\n";
  // "loop" leads back to the home folder and "again" to "sub", so each closes a cycle. A walk that
  // followed them would list names such as "sub/loop/top.macro" over and over.
  std::filesystem::create_directory_symlink("..", home / "sub" / "loop");
  std::filesystem::create_directory_symlink(home / "sub", home / "sub" / "deeper" / "again");
  const auto frames = Request(MacroModule::kListFiles, Body().U32(tbx::LocationHome).Bytes());
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].type, 11u);
  tbx::debugger::PacketReader reader(frames[0].body.data(), static_cast<uint32_t>(frames[0].body.size()));
  // The answer holds the location, the root's path, a count and then the names, relative to the
  // root and with "/" between folders.
  EXPECT_EQ(reader.ReadUInt32(), static_cast<uint32_t>(tbx::LocationHome));
  EXPECT_EQ(reader.ReadString(), home.string());
  const uint32_t count = reader.ReadUInt32();
  std::set<std::string> names;
  for (uint32_t i = 0; i < count; ++i) names.insert(reader.ReadString());
  EXPECT_EQ(reader.Available(), 0u);
  EXPECT_EQ(names, (std::set<std::string>{"top.macro", "sub/b.macro", "sub/deeper/c.macro"}));
  // The set above would hide a file listed twice, so the count is checked as well.
  EXPECT_EQ(count, 3u);
}

TEST_F(MacroModuleTest, PlaybackReportsEachFrameAndItsEnd) {
  Request(MacroModule::kConfigure, Configure({TextConfig(false, "", kTwoFrames)}, 1));
  Request(MacroModule::kSelect, Body().U32(0).U32(0).Bytes());
  EXPECT_TRUE(Request(MacroModule::kPlay).empty());
  std::vector<uint32_t> types;
  std::vector<std::vector<uint8_t>> progress;
  // Packet 12 reports the end of playback. The limit of 8 frames makes a playback that never ends
  // fail the test instead of hanging it.
  for (int frame = 0; frame < 8 && std::find(types.begin(), types.end(), 12u) == types.end(); ++frame)
    for (const tbx_test::Frame& sent : Frame()) {
      types.push_back(sent.type);
      if (sent.type == 14) progress.push_back(sent.body);
    }
  ASSERT_FALSE(types.empty());
  EXPECT_EQ(types.back(), 12u);  // the end, once
  EXPECT_EQ(std::count(types.begin(), types.end(), 12u), 1);
  ASSERT_FALSE(progress.empty());
  const int32_t total = module.GetCurrent()->GetEntryCount();
  // A progress packet holds the position and then the entry count. The position may equal the
  // count but not pass it.
  for (const auto& body : progress) {
    tbx::debugger::PacketReader reader(body.data(), static_cast<uint32_t>(body.size()));
    EXPECT_LE(reader.ReadUInt32(), static_cast<uint32_t>(total));
    EXPECT_EQ(reader.ReadUInt32(), static_cast<uint32_t>(total));
  }
  // Both frames' events were played.
  int systems = 0;
  for (const auto& record : world.recorder.records) systems += record.type() == tbx::AET_SYSTEM;
  EXPECT_EQ(systems, 2);
  EXPECT_TRUE(Frame().empty());  // nothing once it ended
}

TEST_F(MacroModuleTest, RecordingStopsIntoItsFileAndTheText) {
  Request(MacroModule::kConfigure, Configure({TextConfig(true, "rec.macro", "")}, 1));
  Request(MacroModule::kSelect, Body().U32(0).U32(0).Bytes());
  ASSERT_TRUE(module.GetCurrent()->IsLocal());
  Request(MacroModule::kRecord);
  EXPECT_TRUE(module.GetCurrent()->IsRecording());
  Frame();
  tbx::SystemEvent system(3);
  world.events()->PostEvent(system);  // not an input type: not recorded
  tbx::KeyboardEvent key(tbx::IET_KEY_PRESSED);
  key.mDevice = world.input()->GetKeyboard(0);
  key.mKeyCode = 12;
  world.events()->PostEvent(key);
  // One frame passes before the events are posted and one after them, so the recorder steps with
  // both events waiting before the stop arrives.
  Frame();
  const auto frames = Request(MacroModule::kStop);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].type, 15u);
  tbx::debugger::PacketReader reader(frames[0].body.data(), static_cast<uint32_t>(frames[0].body.size()));
  // The answer has the form the text has in a configuration: a length word, then the raw bytes.
  const uint32_t length = reader.ReadUInt32();
  std::string text(length, '\0');
  reader.Read(text.data(), length);
  EXPECT_NE(text.find("IET_KEY_PRESSED"), std::string::npos) << text;
  EXPECT_EQ(text.find("AET_SYSTEM"), std::string::npos) << text;
  std::ifstream saved(home / "rec.macro");
  const std::string file((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
  // Stopping also writes "rec.macro", because the recorder was configured as local, and the file
  // must match the sent text byte for byte.
  EXPECT_EQ(file, text);
  // Packet 10 sends the same text again.
  const auto again = Request(MacroModule::kGetText);
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0].body, frames[0].body);
}

TEST_F(MacroModuleTest, SavingAConfigurationWritesOnlyBelowTheRoot) {
  Request(MacroModule::kConfigure, Configure({TextConfig(false, "", "")}, 1));
  Request(MacroModule::kSelect, Body().U32(0).U32(0).Bytes());
  tbx_test::LogCapture capture;
  // Three ways out of the root: climbing directly, an absolute path, and entering a folder before
  // climbing twice. The last one comes down to the home folder's parent.
  for (const std::string name : {"../escape.macro", "/tmp/escape-abs.macro", "a/../../escape2.macro"}) {
    // kSetRecorder changes the selected recorder in place, so the selection stays valid through
    // the loop. A refused path makes the recorder non-local.
    Request(MacroModule::kSetRecorder, TextConfig(true, name, kTwoFrames));
    EXPECT_FALSE(module.GetCurrent()->IsLocal()) << name;
    EXPECT_EQ(module.GetCurrent()->GetText(), kTwoFrames) << name;  // the text still arrives
  }
  EXPECT_FALSE(std::filesystem::exists(home.parent_path() / "escape.macro"));
  EXPECT_FALSE(std::filesystem::exists(home.parent_path() / "escape2.macro"));
  EXPECT_FALSE(std::filesystem::exists("/tmp/escape-abs.macro"));
  // The same request with a plain name is saved and turns the recorder local again, so the
  // refusals above depend on the path and not on the request.
  Request(MacroModule::kSetRecorder, TextConfig(true, "kept.macro", kTwoFrames));
  EXPECT_TRUE(module.GetCurrent()->IsLocal());
  std::ifstream saved(home / "kept.macro");
  const std::string file((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
  EXPECT_EQ(file, kTwoFrames);
}

TEST_F(MacroModuleTest, ExtensionsAndEventTypesAreListed) {
  // Static, so the entry lives on to the end of the process and the list of names is not left with
  // a destroyed object.
  static TestExtension extension;
  int type = -1;
  // Writes the new event type's id into `type`; the listing below must report the same id.
  world.events()->RegisterUserEventType(type, "MacroModuleTestEvent", sizeof(tbx::CoreEvent));
  auto frames = Request(MacroModule::kListExtensions);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].type, 16u);
  tbx::debugger::PacketReader names(frames[0].body.data(), static_cast<uint32_t>(frames[0].body.size()));
  const uint32_t count = names.ReadUInt32();
  EXPECT_EQ(count, static_cast<uint32_t>(tbx::MacroNameEntry::GetCount()));
  bool listed = false;
  // The list may hold other entries too, so the name is searched for. `|=` does not short-circuit,
  // so each string is read and the reader moves on even after the match.
  for (uint32_t i = 0; i < count; ++i) listed |= names.ReadString() == "TestExtension";
  EXPECT_TRUE(listed);

  frames = Request(MacroModule::kListEventTypes);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].type, 17u);
  tbx::debugger::PacketReader types(frames[0].body.data(), static_cast<uint32_t>(frames[0].body.size()));
  const uint32_t n = types.ReadUInt32();
  EXPECT_EQ(n, static_cast<uint32_t>(world.events()->GetUserEventTypeCount()));
  bool found = false;
  for (uint32_t i = 0; i < n; ++i) {
    // Each entry is a name followed by its id. Both must be read for entries that do not match
    // too, or the next name would start at the wrong byte.
    const std::string name = types.ReadString();
    const uint32_t id = types.ReadUInt32();
    if (name == "MacroModuleTestEvent") found = id == static_cast<uint32_t>(type);
  }
  EXPECT_TRUE(found);
  EXPECT_EQ(types.Available(), 0u);
}

}  // namespace macro_module_test
