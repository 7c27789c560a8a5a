// The editor log: entries, their display text, the echo to the process
// console (plain in a pipe, coloured on a terminal), the error box, the
// "Console" pane and the engine's log events reaching the log.
#include "LogManager/LogManager.h"

#include <cstdio>
#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "LogManager/LogWindow.h"
#include "Orvane/DummyTbxApp.h"
#include "platform/console.h"
#include "platform/dialogs.h"
#include "pseudoTerminal.h"
#include "tbx/app/globals.h"
#include "tbx/core/event.h"
#include "messageBoxes.h"
#include "testSupport.h"
#include "wxGuiTest.h"

namespace pc = platform::console;
namespace pd = platform::dialogs;

namespace {

using lanthorn::test::PseudoTerminalStdout;

// A log manager for one test, with its console echo captured.
class LogManagerTest : public ::testing::Test {
 protected:
  // Runs `log` with standard output captured and answers what reached it.
  template <typename Fn>
  std::string Echo(Fn log) {
    // gtest points standard output at a temporary file while it captures, so the log meets
    // something that is not a terminal. It allows one such capture at a time, so Echo must not be
    // called inside itself or inside another CaptureStdout.
    testing::internal::CaptureStdout();
    log();
    return testing::internal::GetCapturedStdout();
  }

  // gtest builds a new fixture for each test, so entries, mutes and the console switch never carry
  // over. The console colour belongs to the process and does.
  CLogManager mLog;
};

using LogManager = LogManagerTest;

TEST_F(LogManager, PublishesItselfAsTheSingleInstance) {
  EXPECT_EQ(CLogManager::GetSingleton(), &mLog);
  EXPECT_TRUE(mLog.IsConsoleEnabled());
  EXPECT_EQ(mLog.GetLogWindow(), nullptr);
  EXPECT_TRUE(mLog.GetEntries().empty());
}

TEST(LogManagerLifetime, DestructorClearsTheInstance) {
  // Built on the heap so that the test picks the moment of destruction. The plain TEST matters
  // too: the fixture would already have a manager of its own registered.
  auto* log = new CLogManager();
  EXPECT_EQ(CLogManager::GetSingleton(), log);
  delete log;
  EXPECT_EQ(CLogManager::GetSingleton(), nullptr);
}

TEST_F(LogManager, KeepsEveryEntryInOrderUntilCleared) {
  // Echo serves only to keep these lines out of the test output; its answer is dropped.
  Echo([&] {
    mLog.LogError("first");
    mLog.LogWarning("second");
    mLog.LogMessage("third");
  });
  const std::vector<SLogEntry*>& entries = mLog.GetEntries();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0]->m_kind, SLogEntry::KIND_ERROR);
  EXPECT_EQ(entries[0]->m_text, "first");
  EXPECT_EQ(entries[1]->m_kind, SLogEntry::KIND_WARNING);
  EXPECT_EQ(entries[2]->m_kind, SLogEntry::KIND_MESSAGE);
  EXPECT_EQ(entries[2]->m_text, "third");
  mLog.Clear();
  EXPECT_TRUE(mLog.GetEntries().empty());
}

TEST_F(LogManager, AMuteHoldsLinesBackAndCountsThemUntilItEnds) {
  const std::string echoed = Echo([&] {
    mLog.LogMessage("before");
    {
      // The mute is given no manager and finds it through the single instance, which here is mLog.
      CLogManager::CScopedMute outer;
      mLog.LogError("held 1");
      {
        CLogManager::CScopedMute inner;
        mLog.LogWarning("held 2");
        // A mute counts from its own start: "held 1" came before the inner one, so only "held 2"
        // is in its count.
        EXPECT_EQ(inner.GetHeldBack(), 1u);
      }
      mLog.LogMessage("held 3");
      // The outer mute also counts what was held during the inner one: "held 1", "held 2" and
      // "held 3" make 3. The end of the inner mute did not let "held 3" through.
      EXPECT_EQ(outer.GetHeldBack(), 3u);
    }
    mLog.LogMessage("after");
  });
  const std::vector<SLogEntry*>& entries = mLog.GetEntries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0]->m_text, "before");
  EXPECT_EQ(entries[1]->m_text, "after");
  // Held lines are dropped, not delayed: they are missing from the entries and from the echo even
  // after both mutes have ended.
  EXPECT_EQ(echoed.find("held"), std::string::npos) << echoed;
}

TEST(LogManagerLifetime, AMuteWithoutALogManagerHoldsNothingBack) {
  // The case needs a process state without any manager, so a fixture or an earlier test that left
  // one alive would spoil it.
  ASSERT_EQ(CLogManager::GetSingleton(), nullptr);
  CLogManager::CScopedMute mute;
  EditorLogError("nowhere");
  EXPECT_EQ(mute.GetHeldBack(), 0u);
}

TEST_F(LogManager, FormatsEntriesWithTheKindsPrefix) {
  const struct {
    int kind;
    const char* text;
    const char* display;
  } cases[] = {
      {SLogEntry::KIND_ERROR, "no file", "ERROR: no file\n"},
      {SLogEntry::KIND_WARNING, "slow", "WARNING: slow\n"},
      {SLogEntry::KIND_MESSAGE, "loaded", "loaded\n"},
      {SLogEntry::KIND_MESSAGE, "", "\n"},
  };
  for (const auto& c : cases) {
    // The text already in the string must vanish, which shows that FormatEntry replaces its output
    // argument and does not append to it.
    wxString display = "left over";
    mLog.FormatEntry(SLogEntry{c.kind, c.text}, display);
    EXPECT_EQ(display, c.display);
  }
}

TEST_F(LogManager, EchoesPlainTextToAConsoleThatIsNotATerminal) {
  // The texts below hold only without colour codes, so a run whose own output is a terminal stops
  // here.
  ASSERT_FALSE(pc::IsStdoutTerminal());
  // The percent signs have no arguments behind them. They must come out unchanged, so the text may
  // never be used as a format string on its way to the console.
  EXPECT_EQ(Echo([&] { mLog.LogWarning("disk 100% full %s %d"); }), "WARNING: disk 100% full %s %d\n");
  EXPECT_EQ(Echo([&] { mLog.LogError("cannot open"); }), "ERROR: cannot open\n");
  // The two bytes c3 a9 are one character in the wxString and must leave as the same two UTF-8
  // bytes, whatever the locale would make of them.
  EXPECT_EQ(Echo([&] { mLog.LogMessage(wxString::FromUTF8("caf\xc3\xa9")); }), "caf\xc3\xa9\n");
}

// What a terminal receives when the console colour is set.
std::string ColourCode(int attribute) {
  PseudoTerminalStdout terminal;
  if (!terminal.Ok()) return "";
  // The caller passes the colour already in force, so this yields the bytes of the restoring code
  // without changing the state.
  pc::SetTextAttribute(attribute);
  return terminal.Collected();
}

TEST_F(LogManager, EchoesInTheKindsColourOnATerminal) {
  // The first echo of the process fixes the colour put back after each line.
  Echo([&] { mLog.LogMessage("first"); });
  const int before = pc::GetTextAttribute();
  const std::string restore = ColourCode(before);
  const struct {
    void (CLogManager::*log)(const wxString&);
    const char* colour;  // bright red, bright yellow, bright green
    const char* line;
  } cases[] = {
      {&CLogManager::LogError, "\x1b[91m", "ERROR: e\n"},
      {&CLogManager::LogWarning, "\x1b[93m", "WARNING: e\n"},
      {&CLogManager::LogMessage, "\x1b[92m", "e\n"},
  };
  for (const auto& c : cases) {
    // A new pseudo-terminal for each case, so that Collected holds the output of one log call
    // only.
    PseudoTerminalStdout terminal;
    if (!terminal.Ok()) GTEST_SKIP() << "no pseudo-terminal available";
    (mLog.*c.log)("e");
    // The restoring code comes after the line end. An error gives the bright red code, then
    // "ERROR: e" with its newline, then the code for the earlier colour.
    EXPECT_EQ(terminal.Collected(), std::string(c.colour) + c.line + restore);
    EXPECT_EQ(pc::GetTextAttribute(), before);
  }
}

TEST_F(LogManager, ConsoleColourReturnsToTheColourOfTheFirstWrite) {
  const int before = pc::GetTextAttribute();
  Echo([&] { mLog.LogMessage("first"); });
  EXPECT_EQ(pc::GetTextAttribute(), before);
  // A colour set behind the log's back is not what the log puts back.
  testing::internal::CaptureStdout();
  // Cyan is set between two log lines. If the log saved the colour anew at each write, it would
  // put back cyan here and the check below would fail.
  pc::SetTextAttribute(pc::kCyan);
  mLog.LogError("second");
  EXPECT_EQ(pc::GetTextAttribute(), before);
  // Runs even when the check above fails, since EXPECT does not end the test; later tests in the
  // process share this colour.
  pc::SetTextAttribute(before);
  testing::internal::GetCapturedStdout();
}

TEST_F(LogManager, EchoStopsWhenTheConsoleIsReleased) {
  mLog.EnableConsole(false);
  EXPECT_FALSE(mLog.IsConsoleEnabled());
  EXPECT_EQ(Echo([&] { mLog.LogError("quiet"); }), "");
  ASSERT_EQ(mLog.GetEntries().size(), 1u);  // still kept
  mLog.EnableConsole(true);
  EXPECT_EQ(Echo([&] { mLog.LogMessage("loud"); }), "loud\n");
}

using lanthorn::test::RecordedBoxes;

TEST_F(LogManager, ShowErrorLogsTheErrorAndShowsItInAnErrorBox) {
  RecordedBoxes boxes;
  {
    lanthorn::test::ScopedEnv display("DISPLAY", ":99");
    // The presenter gets &boxes as its context and notes each request there, so no window opens
    // and nothing waits for a click.
    pd::SetPresenter(&RecordedBoxes::Present, &boxes);
    pd::SetInteractive(true);
    EXPECT_EQ(Echo([&] { mLog.ShowError("Level is damaged"); }), "ERROR: Level is damaged\n");
    // Interactive mode ends before the presenter is removed, so no box could open for real in
    // between. Both must be undone because boxes is a local object.
    pd::SetInteractive(false);
    pd::SetPresenter(nullptr, nullptr);
  }
  ASSERT_EQ(boxes.requests.size(), 1u);
  EXPECT_EQ(boxes.requests[0].caption, "Error");
  EXPECT_EQ(boxes.requests[0].text, "Level is damaged");
  EXPECT_EQ(boxes.requests[0].icon, pd::Icon::Error);
  EXPECT_EQ(boxes.requests[0].buttons, pd::Buttons::Ok);
  EXPECT_EQ(boxes.requests[0].owner, nullptr);
  ASSERT_EQ(mLog.GetEntries().size(), 1u);
  EXPECT_EQ(mLog.GetEntries()[0]->m_kind, SLogEntry::KIND_ERROR);
}

TEST_F(LogManager, ShowErrorDoesNotBlockInBatchRuns) {
  ASSERT_FALSE(pd::IsInteractive());
  // Standard error has a capturer separate from that of standard output, so Echo may run inside
  // this one.
  testing::internal::CaptureStderr();
  Echo([&] { mLog.ShowError("export failed"); });
  EXPECT_NE(testing::internal::GetCapturedStderr().find("export failed"), std::string::npos);
  EXPECT_EQ(mLog.GetEntries().size(), 1u);
}

// The engine's log event as the framework carries it.
struct EngineLogEvent : tbx::CoreEvent {
  // Registration hands the type out as an int, while the event base stores 16 bits, hence the
  // cast.
  EngineLogEvent(int type, const char* text, int32_t level)
      : tbx::CoreEvent(static_cast<uint16_t>(type)), mText(text), mLevel(level) {}
  // The handler receives only a CoreEvent reference, so text and level reach the log only if these
  // members lie where it reads them.
  const char* mText;
  int32_t mLevel;
};

TEST(DummyTbxApp, PassesEngineWarningsAndErrorsToTheLog) {
  // Declared before the working directory, so it is destroyed after it: the process leaves the
  // folder before the folder is removed.
  lanthorn::test::ScopedTempDir folder{"lanthorn-editor"};
  lanthorn::test::ScopedWorkingDirectory workingDirectory{folder.path()};
  auto* globals = new tbx::Globals();
  tbx::SetGlobals(globals);
  auto* app = new CDummyTbxApp();
  int logType = -1;
  // The type number is assigned at run time and written into logType. The name is what ties it to
  // the type the app looks for.
  tbx::GetEventManager()->RegisterUserEventType(logType, "orvane::CLogEvent", sizeof(EngineLogEvent));

  // Without a log manager the event is left to the other receivers.
  EXPECT_FALSE(app->OnEvent(EngineLogEvent(logType, "lost", 3)));
  {
    CLogManager log;
    log.EnableConsole(false);
    EXPECT_TRUE(app->OnEvent(EngineLogEvent(logType, "texture missing", 2)));
    EXPECT_TRUE(app->OnEvent(EngineLogEvent(logType, "shader failed", 3)));
    EXPECT_TRUE(app->OnEvent(EngineLogEvent(logType, "information", 1)));
    EXPECT_TRUE(app->OnEvent(EngineLogEvent(logType, "fatal", 5)));
    EXPECT_TRUE(app->OnEvent(tbx::SystemEvent(1)));
    // Five events were taken but only two logged: level 2 became a warning and level 3 an error.
    // Levels 1 and 5 and the system event are answered with true and leave no entry.
    ASSERT_EQ(log.GetEntries().size(), 2u);
    EXPECT_EQ(log.GetEntries()[0]->m_kind, SLogEntry::KIND_WARNING);
    EXPECT_EQ(log.GetEntries()[0]->m_text, "texture missing");
    EXPECT_EQ(log.GetEntries()[1]->m_kind, SLogEntry::KIND_ERROR);
    EXPECT_EQ(log.GetEntries()[1]->m_text, "shader failed");
  }

  // The app goes while the globals still exist, and the pointer is cleared so that later tests do
  // not find deleted globals.
  delete app;
  delete globals;
  tbx::SetGlobals(nullptr);
}

// The "Console" pane, built inside a frame that is never shown.
class LogWindowGui : public WxGuiTest {
 protected:
  void SetUp() override {
    if (!StartWindows()) GTEST_SKIP() << "no display";
    mFrame = new wxFrame(nullptr, wxID_ANY, "log");
    mWindow = new CLogWindow(mFrame, wxID_ANY);
  }
  void TearDown() override {
    // gtest calls TearDown even when SetUp skipped, and then mFrame is still null, which delete
    // accepts. The frame deletes mWindow as its child, so mWindow must not be deleted here.
    delete mFrame;
    StopWindows();
  }

  wxFrame* mFrame = nullptr;
  CLogWindow* mWindow = nullptr;
};

TEST_F(LogWindowGui, HoldsOneReadOnlyRichTextControl) {
  EXPECT_FALSE(mFrame->IsShown());
  wxTextCtrl* text = mWindow->GetTextCtrl();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->GetParent(), mWindow);
  EXPECT_EQ(text->GetName(), "text");
  EXPECT_EQ(mWindow->GetName(), "panel");
  EXPECT_FALSE(text->IsEditable());
  EXPECT_TRUE(text->IsMultiLine());
  EXPECT_EQ(text->GetBackgroundColour(), wxColour(210, 210, 210));
  EXPECT_EQ(mWindow->GetSizer()->GetItemCount(), 1u);
}

TEST_F(LogWindowGui, PaneShowsEachEntryInTheKindsColour) {
  CLogManager log;
  log.EnableConsole(false);
  wxTextCtrl* text = mWindow->GetTextCtrl();
  // The log writes into a control owned by the pane. It is a local of the test body, so it is gone
  // before TearDown deletes the frame.
  log.SetLogWindow(text);
  log.LogWarning("careful");
  log.LogError("broken");
  log.LogMessage("done");
  EXPECT_EQ(text->GetValue(), "WARNING: careful\nERROR: broken\ndone\n");

  // Each position lies inside one line. "WARNING: careful" and its newline take 0 to 16, "ERROR:
  // broken" and its newline 17 to 30, and "done" starts at 31, so 2, 20 and 33 hit the three lines
  // in turn.
  const struct {
    long position;
    wxColour colour;
  } cases[] = {{2, wxColour(255, 255, 0)}, {20, wxColour(255, 0, 0)}, {33, wxColour(0, 0, 0)}};
  for (const auto& c : cases) {
    wxTextAttr style;
    ASSERT_TRUE(text->GetStyle(c.position, style));
    EXPECT_EQ(style.GetTextColour(), c.colour) << "at " << c.position;
  }

  // Once the pane is gone, entries are still kept but shown nowhere.
  log.SetLogWindow(nullptr);
  log.LogMessage("unseen");
  EXPECT_EQ(text->GetValue(), "WARNING: careful\nERROR: broken\ndone\n");
  EXPECT_EQ(log.GetEntries().size(), 4u);
}

}  // namespace
