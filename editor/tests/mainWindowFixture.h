// A main window built in the test process over the level singletons, with
// the editor's own application object (the window reaches it), scripted
// message boxes, file choosers and text questions, and a loop that runs the
// toolkit's events until a condition holds.
#pragma once

#include <algorithm>
#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/cmdline.h>
#include <wx/init.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "Application.h"
#include "LevelWindow/LevelCanvas.h"
#include "LevelWindow/LevelWindow.h"
#include "LightBuilder/LightBuilder.h"
#include "MainWindow/MainWindow.h"
#include "Solution/Solution.h"
#include "levelObjectFixture.h"
#include "platform/dialogs.h"
#include "testSupport.h"
#include "wxGuiTest.h"
#include "buildPaths.h"

namespace lanthorn::test {

// Answers every dialog from a script and records what was asked. The
// process's tests run without a person (tests/support/test_main.cpp): once
// the script is gone, dialogs are non-interactive again, or an editor
// application a later suite starts would show its real, modal ones.
struct ScriptedDialogs {
  ScriptedDialogs() : wasInteractive(platform::dialogs::IsInteractive()) {
    platform::dialogs::SetPresenter(&Box, this);
    platform::dialogs::SetFilePresenter(&File, this);
    platform::dialogs::SetFilesPresenter(&Files, this);
    platform::dialogs::SetTextPresenter(&Text, this);
    platform::dialogs::SetInteractive(true);
  }
  ~ScriptedDialogs() {
    platform::dialogs::SetPresenter(nullptr, nullptr);
    platform::dialogs::SetFilePresenter(nullptr, nullptr);
    platform::dialogs::SetFilesPresenter(nullptr, nullptr);
    platform::dialogs::SetTextPresenter(nullptr, nullptr);
    platform::dialogs::SetInteractive(wasInteractive);
  }
  ScriptedDialogs(const ScriptedDialogs&) = delete;
  ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

  static platform::dialogs::Answer Box(const platform::dialogs::MessageBoxRequest& request, void* user) {
    auto* self = static_cast<ScriptedDialogs*>(user);
    self->boxes.push_back(request);
    return self->answer;
  }
  // An empty scripted path cancels the chooser; so does an empty script.
  static bool File(const platform::dialogs::FileDialogRequest& request, std::string& path, void* user) {
    auto* self = static_cast<ScriptedDialogs*>(user);
    self->files.push_back(request);
    if (self->paths.empty()) return false;
    path = self->paths.front();
    self->paths.pop_front();
    return !path.empty();
  }
  // A chooser of several files answers the next scripted list; without one,
  // the next scripted path alone.
  static bool Files(const platform::dialogs::FileDialogRequest& request, std::vector<std::string>& chosen,
                    void* user) {
    auto* self = static_cast<ScriptedDialogs*>(user);
    if (self->pathLists.empty()) {
      std::string path;
      if (!File(request, path, user)) return false;
      chosen = {path};
      return true;
    }
    self->files.push_back(request);
    chosen = self->pathLists.front();
    self->pathLists.pop_front();
    return !chosen.empty();
  }
  static bool Text(const platform::dialogs::TextRequest& request, std::string& text, void* user) {
    auto* self = static_cast<ScriptedDialogs*>(user);
    self->texts.push_back(request);
    text = self->typed;
    return true;
  }

  const bool wasInteractive;
  platform::dialogs::Answer answer = platform::dialogs::Answer::Cancel;
  std::deque<std::string> paths;
  std::deque<std::vector<std::string>> pathLists;
  std::string typed;
  std::vector<platform::dialogs::MessageBoxRequest> boxes;
  std::vector<platform::dialogs::FileDialogRequest> files;
  std::vector<platform::dialogs::TextRequest> texts;
};

class MainWindowFixture : public LevelObjectFixture {
 protected:
  static void SetUpTestSuite() {
    if (wxTheApp) {
      // The window needs the editor's own application object; a plain one
      // that an earlier suite left running for the process (the level-window
      // fixture's) is ended first, and that fixture starts it again when its
      // suites come next.
      if (dynamic_cast<CMainApp*>(wxTheApp) != nullptr) return;
      EndToolkitApplication();
    }
    sStarted = StartToolkit(new CMainApp());
  }
  static void TearDownTestSuite() {
    if (sStarted) EndToolkitApplication();
    sStarted = false;
  }

  MainWindowFixture() : mCwd(std::filesystem::current_path()) {
    SLibraryFiles files;
    files.builtinFolder = wxString::FromUTF8(
        (std::filesystem::path(LANTHORN_TEST_DATA_DIR).parent_path().parent_path() / "samples").string());
    mObjects.SetLibraryFiles(files);
    mSettings.SetBackupOnSave(false);
    // Any free port: tests run beside other programs.
    mSettings.SetLiveLinkPort(0);
    // The application object lives for the whole suite: switches an earlier
    // test parsed (a batch export) would make this one a batch run.
    // Parsing also replaces the file parameters.
    if (sStarted) ParseCommandLine("");
  }
  ~MainWindowFixture() override {
    delete mWindow;
    mSolution.Close();
    // Nor does the next suite's test find this one's switches.
    if (sStarted) ParseCommandLine("");
  }

  // The window, or false: without a display the test is skipped; with one,
  // an editor application that did not start fails it (fatally, so a test
  // body after a set-up that asked for the window does not run).
  bool MakeWindow() {
    if (!platform::dialogs::HasDisplay()) {
      SkipWithoutDisplay();
      return false;
    }
    if (!sStarted || !wxTheApp->IsGUI()) {
      FailWithoutApplication();
      return false;
    }
    wxSetAssertHandler(
        [](const wxString& file, int line, const wxString&, const wxString& cond, const wxString& msg) {
          ADD_FAILURE() << "wx assertion " << cond << " " << msg << " at " << file << ":" << line;
        });
    mWindow = new MainWindow("Lanthorn test");
    return true;
  }

  // The window on screen with the engine device its viewports make; false
  // when the test cannot go on.
  bool ShowWindowWithViewports() {
    if (!MakeWindow()) return false;
    mWindow->Show();
    EXPECT_TRUE(PumpUntil([this] { return ViewportsOnScreen(); }));
    EXPECT_EQ(mWindow->InitViewports(), 0);
    return !HasFailure();
  }

  // The first canvas makes the device: under a window manager the frame is
  // mapped after it asked, and each canvas when its turn comes.
  bool ViewportsOnScreen() const {
    return mWindow->GetLevelWindow(3)->IsShownOnScreen() && mWindow->GetLevelWindow(0)->GetCanvas()->IsShownOnScreen();
  }

  static void SkipWithoutDisplay() { GTEST_SKIP() << "no display"; }
  static void FailWithoutApplication() { FAIL() << "a display, but the editor application did not start"; }

  CMainApp& App() { return static_cast<CMainApp&>(*wxTheApp); }

  // Gives the application object the switches of a command line.
  void ParseCommandLine(const char* line) {
    wxCmdLineParser parser;
    App().OnInitCmdLine(parser);
    parser.SetCmdLine(line);
    ASSERT_EQ(parser.Parse(false), 0) << line;
    ASSERT_TRUE(App().OnCmdLineParsed(parser)) << line;
  }

  // Opens a solution file holding only its root element.
  void OpenEmptySolution() {
    const std::filesystem::path file = mDir.path() / "game.lvs";
    WriteAll(file, "<solution/>");
    ASSERT_TRUE(mSolution.Open(wxString::FromUTF8(file.string()))) << Entries();
  }

  // The level information file beside a level, holding the state.
  void WriteLevelState(const std::filesystem::path& level, const char* state) {
    std::filesystem::path info = level;
    info.replace_extension(".lvi");
    WriteAll(info, std::string("<level>\n    <levelstate value=\"") + state + "\" />\n</level>\n");
  }
  static std::string LevelState(const std::filesystem::path& level) {
    std::filesystem::path info = level;
    info.replace_extension(".lvi");
    const std::string text = ReadAll(info);
    const size_t at = text.find("levelstate value=\"");
    if (at == std::string::npos) return "";
    const size_t begin = at + 18;
    return text.substr(begin, text.find('"', begin) - begin);
  }

  // Runs the toolkit's events until the condition holds or the generous
  // wait is over; the longest single round is kept in mLongestRound.
  bool PumpUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + kGenerousWait;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      const auto start = std::chrono::steady_clock::now();
      wxTheApp->Yield(true);
      const auto round = std::chrono::steady_clock::now() - start;
      if (round > mLongestRound) mLongestRound = round;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  // A click (or a double click) at a point of the window, the pointer moved
  // there first, through the display server.
  void ClickWindowAt(wxWindow* window, const wxPoint& client, bool twice = false) {
    const wxPoint at = window->ClientToScreen(client);
    wxUIActionSimulator mouse;
    mouse.MouseMove(at);
    ASSERT_TRUE(PumpUntil([&] { return wxGetMousePosition() == at; }));
    CInputFilter input;
    if (twice)
      mouse.MouseDblClick();
    else
      mouse.MouseClick();
    const int releases = twice ? 2 : 1;
    EXPECT_TRUE(PumpUntil([&] { return input.buttonUps >= releases; }))
        << "the click at " << client.x << "," << client.y << " did not reach the window";
  }
  // The keyboard focus in the window, the pointer resting on it (without a
  // window manager the keyboard goes where the pointer is).
  void FocusOn(wxWindow* target) {
    const wxRect area = target->GetScreenRect();
    wxUIActionSimulator().MouseMove(area.GetPosition() + wxPoint(area.width / 2, area.height / 2));
    target->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == target; }));
  }
  // A point of the item's label (at most 20 pixels in), the item scrolled
  // into view.
  static wxPoint TreeLabelPoint(wxTreeCtrl* tree, const wxTreeItemId& item) {
    tree->EnsureVisible(item);
    wxRect rect;
    EXPECT_TRUE(tree->GetBoundingRect(item, rect, true));
    return wxPoint(rect.x + std::min(rect.width / 2, 20), rect.y + rect.height / 2);
  }
  // The middle of the item's icon, found by asking the tree what lies left
  // of the label; the item scrolled into view. A click there selects the
  // item as a click on its label does, but never starts the control's
  // slow-click rename, which a click on the label of the current item
  // starts: its edit box, once the timer fired (when, a loaded machine
  // decides), takes the clicks and keys meant for the tree.
  // A narrow tree scrolled sideways (as a smaller window under a window
  // manager may have it) hides the icons of shallow items: it is scrolled
  // back to its left edge first.
  static wxPoint TreeIconPoint(wxTreeCtrl* tree, const wxTreeItemId& item) {
    tree->Scroll(0, -1);
    const wxPoint label = TreeLabelPoint(tree, item);
    int first = -1;
    int last = -1;
    for (int x = 0; x < label.x; ++x) {
      int flags = 0;
      if (tree->HitTest(wxPoint(x, label.y), flags) == item && (flags & wxTREE_HITTEST_ONITEMICON)) {
        if (first < 0) first = x;
        last = x;
      }
    }
    EXPECT_GE(first, 0) << "no icon left of " << tree->GetItemText(item);
    return first < 0 ? label : wxPoint((first + last) / 2, label.y);
  }
  // A click on the item's check image, found by asking the tree what lies
  // left of the label.
  void ClickTreeCheck(wxTreeCtrl* tree, const wxTreeItemId& item) {
    const wxPoint label = TreeLabelPoint(tree, item);
    for (int x = 0; x < label.x; ++x) {
      int flags = 0;
      if (tree->HitTest(wxPoint(x, label.y), flags) == item && (flags & wxTREE_HITTEST_ONITEMSTATEICON)) {
        ClickWindowAt(tree, wxPoint(x + 3, label.y));
        return;
      }
    }
    ADD_FAILURE() << "no check image left of " << tree->GetItemText(item);
  }

  static inline bool sStarted = false;
  ScopedWorkingDirectory mCwd;
  ScopedTempDir mDir{"lanthorn-main-window"};
  CSolution mSolution;
  CLightBuilder mLights;
  MainWindow* mWindow = nullptr;
  std::chrono::steady_clock::duration mLongestRound{};
};

}  // namespace lanthorn::test
