// Event macros: recording frame lines, playback timing and commands, the
// listeners' codes, the packet form and the refusal of malformed input.
#include "tbx/core/eventMacro.h"

#include <cstring>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "inputTesting.h"
#include "recordingLogOutput.h"
#include "tbx/debugger/packet.h"
#include "tbx/io/stream.h"

using testing::ElementsAre;
using testing::HasSubstr;

namespace {

// Tests declare their macros as locals, so a macro is destroyed before mWorld, whose event manager
// it was built with. The listener's codes and the captured output gather in the fixture across
// frames, which lets a test compare the whole history at once.
class EventMacroTest : public testing::Test {
 protected:
  // A macro over the given text, not tied to a file.
  std::unique_ptr<tbx::EventMacro> Macro(const std::string& text) {
    auto macro = std::make_unique<tbx::EventMacro>(mWorld.events(), "", false, tbx::LocationHome);
    macro->SetText(text.data(), static_cast<uint32_t>(text.size()));
    macro->AddListener(&Listen, &mCodes);
    return macro;
  }

  // The user pointer is the vector that receives the codes, so the function stays static and needs
  // no fixture. Every notification in these tests is expected to carry the argument 0; another
  // value fails the test at the moment it is sent.
  static void* Listen(tbx::EventMacro*, int code, int argument, void* user) {
    EXPECT_EQ(argument, 0);
    static_cast<std::vector<int>*>(user)->push_back(code);
    return user;
  }

  // One frame; the macros step before the queue is delivered.
  void Frame() {
    // Capture begins and ends inside one frame, and the text is appended to mPrinted. An event
    // that a macro plays in its step reaches the recorder within the same Frame() call.
    testing::internal::CaptureStdout();  // playback prints each entry's name
    mWorld.Dispatch();
    mPrinted += testing::internal::GetCapturedStdout();
  }

  // The type is checked before the record is read as a SystemEvent, because the recorder also
  // holds records of other types.
  std::vector<int32_t> SystemCodes() const {
    std::vector<int32_t> codes;
    for (const auto& record : mWorld.recorder.records)
      if (record.type() == tbx::AET_SYSTEM) codes.push_back(record.as<tbx::SystemEvent>().mCode);
    return codes;
  }

  tbx_test::InputWorld mWorld;
  std::vector<int> mCodes;
  std::string mPrinted;
};

}  // namespace

TEST_F(EventMacroTest, RecordingWritesFrameLinesBeforeEachFramesEvents) {
  auto macro = Macro("");
  // AET_SYSTEM is 101 and lies outside this range, so the system event posted in each frame below
  // must leave no trace in the text.
  macro->AddRecordedTypes(200, 218);
  macro->StartRecording();
  EXPECT_TRUE(macro->IsRecording());
  // Presses fall in frames 10, 11 and 15. A frame line gives the distance to the previous recorded
  // frame: 11 - 10 writes "NEW_FRAME 99 1" and 15 - 11 writes "NEW_FRAME 99 4".
  for (int frame = 0; frame <= 15; ++frame) {
    if (frame == 10 || frame == 11 || frame == 15) {
      tbx::MouseEvent press(tbx::IET_MOUSE_BTN_DOWN);
      press.mDevice = mWorld.input()->GetMouse(0);
      press.mButton = 1;
      mWorld.events()->PostEvent(press);
    }
    tbx::SystemEvent ignored(3);  // not a recorded type
    mWorld.events()->PostEvent(ignored);
    Frame();
  }
  macro->StopRecording();
  EXPECT_TRUE(macro->IsIdle());
  EXPECT_THAT(mCodes, ElementsAre(5, 6));
  // After the name and the type come the flags "none 0", although the press was posted. Then
  // follow device 0, button 1, the two position fractions and the wheel value.
  const std::string press = "IET_MOUSE_BTN_DOWN 200 none 0 0 1 0 0 0\n";
  const std::string text = macro->GetText();
  // The number of the first frame line is left open; the test fixes its start and everything from
  // the first press onward.
  EXPECT_THAT(text, testing::StartsWith("NEW_FRAME 99 "));
  EXPECT_THAT(text, testing::EndsWith("\n" + press + "NEW_FRAME 99 1\n" + press + "NEW_FRAME 99 4\n" + press));
  EXPECT_EQ(text.find("AET_SYSTEM"), std::string::npos);
}

TEST_F(EventMacroTest, StoppingInAFrameWithoutEventsWritesTheFramesThatPassed) {
  auto macro = Macro("");
  macro->AddRecordedTypes(200, 218);
  macro->StartRecording();
  // No recorded event arrives, so without the line that StopRecording writes the text would stay
  // empty and the pause would be lost. Two frames passed and the expected number is 3.
  Frame();
  Frame();
  macro->StopRecording();
  EXPECT_EQ(macro->GetText(), "NEW_FRAME 99 3\n");
}

TEST_F(EventMacroTest, FrameLineOfNLetsTheNextEntriesRunInFramePlusNPlusOne) {
  auto macro = Macro("NEW_FRAME 99 3\nAET_SYSTEM 101 none 0 7\n");
  macro->StartPlayback();
  EXPECT_THAT(mCodes, ElementsAre(0));
  // Two lines of text count as three entries here. The end of playback is therefore compared with
  // GetEntryCount() further down, not with a number of lines.
  EXPECT_EQ(macro->GetEntryCount(), 3);
  Frame();  // frame f: reads the frame line
  // With N = 3 the frames f + 1, f + 2 and f + 3 stay silent, and the system event runs in f + 4.
  for (int i = 1; i <= 3; ++i) {
    Frame();
    EXPECT_TRUE(SystemCodes().empty()) << "frame f + " << i;
  }
  Frame();
  EXPECT_THAT(SystemCodes(), ElementsAre(7));
  EXPECT_TRUE(macro->IsIdle());
  // Running out of entries sends 4 first and then 3, the code that an explicit Stop() sends as
  // well.
  EXPECT_THAT(mCodes, ElementsAre(0, 4, 3));
  EXPECT_EQ(macro->GetCurrentEntry(), macro->GetEntryCount());
  // Each name appears once although five frames ran, so frames spent waiting print nothing.
  EXPECT_EQ(mPrinted, "NEW_FRAME\nAET_SYSTEM\n");
  // No longer a receiver: a notification reaches the recorder only.
  tbx::NotificationEvent late("x");
  mWorld.events()->SendEvent(late);
  EXPECT_THAT(mCodes, ElementsAre(0, 4, 3));
}

TEST_F(EventMacroTest, RewindLoopsForeverAndResetsTheCurrentEntry) {
  // The loop entry goes back to entry 0 and also ends the macro's work for that frame. If it went
  // on at once, Frame() would never return; as it is, five frames give five system events.
  auto macro = Macro("AET_SYSTEM 101 none 0 1\nLOOP 92\n");
  macro->StartPlayback();
  for (int frame = 0; frame < 5; ++frame) {
    Frame();
    EXPECT_EQ(macro->GetCurrentEntry(), 0);
  }
  EXPECT_TRUE(macro->IsPlaying());
  EXPECT_EQ(SystemCodes().size(), 5u);
}

TEST_F(EventMacroTest, NotificationWaitEndsOnItsOwnNameOnly) {
  auto macro = Macro("WAIT 96 ready\nAET_SYSTEM 101 none 0 9\n");
  macro->StartPlayback();
  Frame();
  // "read" is a prefix of the awaited name and "ready!" extends it, so a comparison of only the
  // shorter length would end the wait wrongly. Two frames follow each name because the entry after
  // a wait runs one frame after the wait ends.
  for (const char* name : {"other", "read", "ready!"}) {
    tbx::NotificationEvent notification(name);
    mWorld.events()->SendEvent(notification);
    Frame();
    Frame();
  }
  EXPECT_TRUE(SystemCodes().empty());
  tbx::NotificationEvent ready("ready");
  mWorld.events()->SendEvent(ready);
  Frame();  // the wait ends
  Frame();
  EXPECT_THAT(SystemCodes(), ElementsAre(9));
}

TEST_F(EventMacroTest, PauseAndResumeNotify) {
  // This test dispatches no frame, so the entry is never stepped and the state changes only
  // through the calls below.
  auto macro = Macro("W 99 100\n");
  macro->StartRecording();  // idle → recording works; stop it again
  macro->StartRecording();
  mCodes.clear();
  macro->StartPlayback();
  // StartRecording toggles between idle and recording, but during playback it changes no state and
  // sends no code.
  macro->StartRecording();  // playing: nothing happens
  EXPECT_TRUE(macro->IsPlaying());
  macro->TogglePause();
  EXPECT_TRUE(macro->IsPaused());
  macro->TogglePause();
  EXPECT_TRUE(macro->IsPlaying());
  macro->TogglePause();
  // On a paused macro StartPlayback resumes and sends 2 instead of the 0 of a fresh start.
  // TogglePause sends 1 in both directions, which gives the three ones in the list.
  macro->StartPlayback();
  EXPECT_TRUE(macro->IsPlaying());
  EXPECT_THAT(mCodes, ElementsAre(0, 1, 1, 1, 2));
  macro->Stop();
  EXPECT_THAT(mCodes, ElementsAre(0, 1, 1, 1, 2, 3));
}

TEST_F(EventMacroTest, BodilessAndDisplayEntriesAreSkipped) {
  // An entry without a body ends without a line break, so the display entry follows on the same
  // line. The display entry must be skipped to the line's end; otherwise its sizes would be taken
  // for the next entry. All of this happens in one frame.
  auto macro = Macro(
      "IET_GAMEPAD_CONNECTION 206 none 0 AET_DISPLAY 102 none 0 \x01   2 640 480\n"
      "AET_SYSTEM 101 none 0 5\n");
  macro->StartPlayback();
  Frame();
  EXPECT_THAT(mWorld.recorder.Types(), ElementsAre(tbx::AET_SYSTEM));
  EXPECT_THAT(SystemCodes(), ElementsAre(5));
  EXPECT_TRUE(macro->IsIdle());
}

TEST_F(EventMacroTest, NegativeFrameCountIsMalformedAndEndsPlayback) {
  tbx_test::LogCapture capture;
  auto macro = Macro("NEW_FRAME 99 -1\nAET_SYSTEM 101 none 0 5\n");
  macro->StartPlayback();
  // The second frame would reveal an event that was merely delayed. After the malformed line
  // playback jumps to the end, so the valid entry behind it is not played.
  Frame();
  Frame();
  EXPECT_TRUE(macro->IsIdle());
  EXPECT_TRUE(SystemCodes().empty());
  EXPECT_EQ(macro->GetCurrentEntry(), macro->GetEntryCount());
  EXPECT_FALSE(capture.Output().RecordsOn("macro").empty());
}

TEST_F(EventMacroTest, UserEventsArePlayedZeroedAndUnregisteredOnesSkipped) {
  int slot = -1;
  // A slot of -1 means that no id has been given yet. The id returned here goes into the macro
  // text, and 16 is the record size checked below.
  const int type = mWorld.events()->RegisterUserEventType(slot, "test.user", 16);
  tbx_test::LogCapture capture;
  // Two of the four entries can be played. Type 1999 is not registered and keyboard 7 does not
  // exist; each is logged on its own channel and passed over without stopping the entries behind
  // it.
  auto macro = Macro("UserEvent " + std::to_string(type) + " posted 2\nUserEvent 1999 none 0\n" +
                     "IET_KEY_PRESSED 204 none 0 7 97 65 0\nAET_SYSTEM 101 none 0 4\n");
  macro->StartPlayback();
  Frame();
  ASSERT_THAT(mWorld.recorder.Types(), ElementsAre(type, tbx::AET_SYSTEM));
  const auto& user = mWorld.recorder.records[0];
  // The text says "posted 2", yet the event arrives with flags 0.
  EXPECT_EQ(reinterpret_cast<const tbx::CoreEvent*>(user.bytes)->mFlags, 0);
  for (size_t i = sizeof(tbx::CoreEvent); i < 16; ++i) EXPECT_EQ(user.bytes[i], 0) << i;
  EXPECT_FALSE(capture.Output().RecordsOn("macro").empty());  // 1999
  EXPECT_FALSE(capture.Output().RecordsOn("event").empty());  // keyboard 7
}

TEST_F(EventMacroTest, MacroListMayChangeWhileMacrosRun) {
  std::unique_ptr<tbx::EventMacro> second;
  auto first = Macro("AET_SYSTEM 101 none 0 1\n");
  second = Macro("AET_SYSTEM 101 none 0 2\n");
  // The context holds the address of the test's own pointer, so resetting it inside the callback
  // also makes `second` null for the check after the frame.
  struct Context {
    std::unique_ptr<tbx::EventMacro>* victim;
  } context{&second};
  first->AddListener(
      [](tbx::EventMacro*, int code, int, void* user) -> void* {
        if (code == 4) static_cast<Context*>(user)->victim->reset();  // deletes the other macro
        return user;
      },
      &context);
  first->StartPlayback();
  second->StartPlayback();
  // The first macro plays its entry, reaches its end and sends 4 while the manager is still
  // stepping macros. The second is deleted at that point, before its turn, so its event 2 must not
  // appear and the walk must not touch it again.
  Frame();
  EXPECT_EQ(second, nullptr);
  EXPECT_THAT(SystemCodes(), ElementsAre(1));
}

TEST_F(EventMacroTest, PacketRoundTripAndItsRefusals) {
  auto source = Macro("NEW_FRAME 99 1\nAET_SYSTEM 101 none 0 3\n");
  tbx::debugger::PacketWriter packet;
  packet.Begin(0);
  // The order of these fields is fixed: local, forced, file flags, name, and then the text that
  // Serialize appends. The reading constructor takes them in the same order.
  packet.WriteUInt32(0);  // not local
  packet.WriteUInt32(0);  // not forced
  packet.WriteUInt32(tbx::LocationHome | tbx::Create | tbx::Truncate);
  packet.WriteString("sent.txt");
  source->Serialize(packet);
  tbx::debugger::PacketReader reader(packet.GetData(), packet.GetSize());
  tbx::EventMacro copy(mWorld.events(), reader);
  EXPECT_EQ(copy.GetText(), source->GetText());
  EXPECT_EQ(copy.GetFileName(), "sent.txt");
  // Create and Truncate were sent but are dropped on reading; only the location remains.
  EXPECT_EQ(copy.GetFileFlags(), static_cast<uint32_t>(tbx::LocationHome));
  EXPECT_FALSE(copy.IsLocal());

  tbx_test::LogCapture capture;
  tbx::debugger::PacketWriter shortPacket;
  for (uint32_t v : {0u, 0u, 0u}) shortPacket.WriteUInt32(v);
  shortPacket.WriteString("x");
  shortPacket.WriteUInt32(1000);  // announces more text than follows
  shortPacket.WriteString("abc");
  tbx::debugger::PacketReader shortReader(shortPacket.GetData(), shortPacket.GetSize());
  tbx::EventMacro truncated(mWorld.events(), shortReader);
  // A text shorter than its announced length is rejected as a whole, so not even "abc" is kept.
  EXPECT_EQ(truncated.GetText(), "");

  // The first name climbs out of the folder, the second is absolute, and the third enters "a" but
  // then goes up twice. With the local field set to 1, each must leave the macro without text and
  // not local.
  for (const char* name : {"../outside.txt", "/etc/passwd", "a/../../b.txt"}) {
    tbx::debugger::PacketWriter local;
    for (uint32_t v : {1u, 0u, 0u}) local.WriteUInt32(v);
    local.WriteString(name);
    tbx::debugger::PacketReader localReader(local.GetData(), local.GetSize());
    tbx::EventMacro refused(mWorld.events(), localReader);
    EXPECT_EQ(refused.GetText(), "") << name;
    EXPECT_FALSE(refused.IsLocal()) << name;
  }
  // One record comes from the short packet and one from each of the three names. Broken packets
  // are reported in the log and raise no assertion.
  EXPECT_EQ(capture.Output().RecordsOn("macro").size(), 4u);
  EXPECT_TRUE(capture.Asserts().empty());
}

TEST(MacroWait, TimeWaitEndsAfterItsDuration) {
  tbx::MacroTimeWait wait;
  EXPECT_FALSE(wait.IsWaiting());
  EXPECT_TRUE(wait.IsDone());
  // The duration of 1000000 ms keeps a slow machine from reaching the end between the two checks.
  // The later call starts 10 ms in the past with a duration of 1 ms, so it is over at once and the
  // test needs no sleep.
  wait.Set(static_cast<int64_t>(tbx::GetMilliseconds()), 1000000);
  EXPECT_TRUE(wait.IsWaiting());
  EXPECT_FALSE(wait.IsDone());
  wait.Set(static_cast<int64_t>(tbx::GetMilliseconds()) - 10, 1);
  EXPECT_TRUE(wait.IsDone());
}
