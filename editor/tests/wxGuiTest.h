// Base of the editor tests that build real windows: wxWidgets started once
// for the suite, the test skipped without a display, and wx assertions turned
// into test failures instead of dialogs; and the screenshot every window a
// test opens leaves beside the test binary.
#pragma once

#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/eventfilter.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/time.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include "childProcess.h"
#include "platform/dialogs.h"
#include "platform/files.h"

// The toolkit is started once for the process and stays up: wxWidgets keeps
// widgets of its own for drawing native parts (list headers, check boxes,
// splitter sashes) in function statics that its clean-up destroys but never
// forgets, so a second start in one process draws with destroyed widgets and
// crashes. A suite that needs another application object (the editor's own
// rather than a plain one) gets it on the running toolkit: the old object is
// cleaned up (its windows deleted) and the new one initialised, as the
// toolkit's start and end do for the object alone.
inline bool& ToolkitRunning() {
  static bool running = false;
  return running;
}

// Makes the given application object (taken over) the toolkit's, starting
// wxWidgets for the process the first time; false when it could not start.
// Callers make the object only while no application exists.
inline bool StartToolkit(wxAppConsole* app) {
  static int argc = 1;
  static char name[] = "editor_tests";
  static char* argv[] = {name, nullptr};
  wxApp::SetInstance(app);
  if (!ToolkitRunning()) {
    ToolkitRunning() = wxEntryStart(argc, argv);
    return ToolkitRunning();
  }
  static int wideArgc = 1;
  static wxChar wideName[] = wxT("editor_tests");
  static wxChar* wideArgv[] = {wideName, nullptr};
  if (!app->Initialize(wideArgc, wideArgv)) {
    wxApp::SetInstance(nullptr);
    delete app;
    return false;
  }
  app->argc = wideArgc;
  app->argv.Init(wideArgc, wideArgv);
  return true;
}

// Ends the application object StartToolkit installed (its windows are
// deleted); the toolkit stays up for the next one.
inline void EndToolkitApplication() {
  wxAppConsole* app = wxApp::GetInstance();
  if (app == nullptr) return;
  app->CleanUp();
  // The log target may belong to the application's windows.
  delete wxLog::SetActiveTarget(nullptr);
  wxApp::SetInstance(nullptr);
  delete app;
}

// Lets the toolkit handle what is pending. A tear-down after a test skipped
// for want of a display may find no toolkit at all.
inline void YieldToToolkit() {
  if (wxTheApp) wxTheApp->Yield(true);
}

class WxGuiTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (wxTheApp) return;
    sStarted = StartToolkit(new wxApp());
  }
  static void TearDownTestSuite() {
    if (sStarted) EndToolkitApplication();
    sStarted = false;
  }

  // True when windows can be made; otherwise the test is skipped.
  bool StartWindows() {
    if (!wxTheApp || !wxTheApp->IsGUI() || !platform::dialogs::HasDisplay()) return false;
    wxSetAssertHandler(
        [](const wxString& file, int line, const wxString&, const wxString& cond, const wxString& msg) {
          ADD_FAILURE() << "wx assertion " << cond << " " << msg << " at " << file << ":" << line;
        });
    return true;
  }
  void StopWindows() { wxSetDefaultAssertHandler(); }

 private:
  static inline bool sStarted = false;
};

// A fixture of another base whose tests build windows: the plain toolkit
// application started for its suite when none runs, and ended with it.
template <class Base>
class WithToolkit : public Base {
 protected:
  static void SetUpTestSuite() {
    if (wxTheApp == nullptr) sToolkitStartedHere = StartToolkit(new wxApp());
  }
  static void TearDownTestSuite() {
    if (sToolkitStartedHere) EndToolkitApplication();
    sToolkitStartedHere = false;
  }
  static bool CanShowWindows() { return wxTheApp && wxTheApp->IsGUI() && platform::dialogs::HasDisplay(); }

 private:
  static inline bool sToolkitStartedHere = false;
};

// Notes that a window was painted, seen before any handler the window has
// pushed (a docking manager paints its frame and consumes the event).
struct CPaintFilter : wxEventFilter {
  explicit CPaintFilter(wxWindow* watched) : window(watched) { wxEvtHandler::AddFilter(this); }
  ~CPaintFilter() override { wxEvtHandler::RemoveFilter(this); }
  CPaintFilter(const CPaintFilter&) = delete;
  CPaintFilter& operator=(const CPaintFilter&) = delete;
  int FilterEvent(wxEvent& event) override {
    if (event.GetEventType() == wxEVT_PAINT && event.GetEventObject() == window) painted = true;
    return Event_Skip;
  }
  wxWindow* window;
  bool painted = false;
};

// Counts the button and key releases the program's windows have had. Input
// sent through the display server arrives rounds of the event loop later,
// many on a loaded machine: a click or a key is done once its release came,
// and the press before it has been handled by then.
struct CInputFilter : wxEventFilter {
  CInputFilter() { wxEvtHandler::AddFilter(this); }
  ~CInputFilter() override { wxEvtHandler::RemoveFilter(this); }
  CInputFilter(const CInputFilter&) = delete;
  CInputFilter& operator=(const CInputFilter&) = delete;
  int FilterEvent(wxEvent& event) override {
    const wxEventType type = event.GetEventType();
    buttonUps += type == wxEVT_LEFT_UP || type == wxEVT_MIDDLE_UP || type == wxEVT_RIGHT_UP;
    keyUps += type == wxEVT_KEY_UP;
    return Event_Skip;
  }
  int buttonUps = 0;
  int keyUps = 0;
};

// Shows the window, repaints it and saves what the display shows of it as
// screenshots/<fileName> (PNG) beside the test binary, with popups floating
// over it. ImageMagick's import reads the display: reading the screen back
// through the toolkit gives stale pixels once it has been done in a process.
// A window raised first would cover the popups over it.
inline void SaveScreenshot(wxTopLevelWindow* window, const std::string& fileName, bool raise = true) {
  CPaintFilter watch(window);
  window->Show();
  if (raise) window->Raise();
  window->Refresh();
  // The toolkit paints on its own clock: wait for the window's paint, then
  // give its children a few more rounds.
  const wxLongLong deadline = wxGetLocalTimeMillis() + 10000;
  while (!watch.painted && wxGetLocalTimeMillis() < deadline) {
    wxTheApp->Yield(true);
    wxMilliSleep(5);
  }
  for (int i = 0; i < 5; ++i) {
    wxTheApp->Yield(true);
    wxMilliSleep(10);
  }
  EXPECT_TRUE(watch.painted) << fileName;

  const wxRect rect = window->GetScreenRect();
  const std::filesystem::path folder =
      std::filesystem::path(platform::files::GetExecutableFolder()) / "screenshots";
  std::filesystem::create_directories(folder);
  const std::filesystem::path file = folder / fileName;
  const std::string crop = std::to_string(rect.width) + "x" + std::to_string(rect.height) + "+" +
                           std::to_string(rect.x) + "+" + std::to_string(rect.y);
  lanthorn::test::ScopedTempDir temp("lanthorn-screenshot");
  lanthorn::test::ChildProcess grab("/usr/bin/import",
                                    {"-silent", "-window", "root", "-crop", crop, "+repage", file.string()},
                                    temp.path(), {});
  ASSERT_EQ(grab.Wait(std::chrono::seconds(20)), 0) << grab.Stderr();
  // The window's size, and more than one colour: something was drawn.
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  const wxImage image(file.string(), wxBITMAP_TYPE_PNG);
  ASSERT_TRUE(image.IsOk()) << file;
  EXPECT_EQ(image.GetSize(), rect.GetSize()) << file;
  EXPECT_GT(image.CountColours(1), 1u) << file;
}
