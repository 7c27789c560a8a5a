// The main frame on a display: its viewports and docked panes, the reduced
// frame of batch runs, the layout kept in the settings, the View menu kept in
// step with the panes, and the frame step on a clock and a focus the tests
// set.
#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/menu.h>
#include <wx/popupwin.h>

#include "LevelManager/LevelManager.h"
#include "LevelManager/SelectionManager.h"
#include "LevelWindow/LevelCanvas.h"
#include "LevelWindow/LevelWindow.h"
#include "LevelWindow/SnapDialog.h"
#include "LogManager/LogManager.h"
#include "LogManager/LogWindow.h"
#include "MainWindow/CameraProperties.h"
#include "MainWindow/EditorProperties.h"
#include "MainWindow/MainStatusBar.h"
#include "MainWindow/MainWindow.h"
#include "MainWindow/PanelSliderCamera.h"
#include "GameObjects/GameObjectsManager.h"
#include "ObjectExplorer/GameObjectsTree.h"
#include "Orvane/DummyTbxApp.h"
#include "Orvane/MainOrvaneDevice.h"
#include "WxEx/wxFourWaySplitter.h"
#include "renderDeviceWindow.h"
#include "orvane/video/CTextureManager.h"
#include "tbx/core/time.h"
#include "video/CCommonGLDriver.h"
#include "testSupport.h"
#include "levelObjectFixture.h"
#include "wxGuiTest.h"
// Last: it brings in the X headers.
#include "canvasPixel.h"
#include <GL/glx.h>

namespace fs = std::filesystem;

namespace {

uint64_t sNow = 0;
wxWindow* sFocused = nullptr;
uint64_t TestClock() { return sNow; }
wxWindow* TestFocus() { return sFocused; }

// The editor's singletons in a working folder with the engine files, the
// settings at their defaults, and the frame's clock and focus in the test's
// hands.
class MainWindowGui : public WxGuiTest {
 protected:
  MainWindowGui() : mCwd(mFolder.path()) {
    lanthorn::test::StageEngineFiles(mFolder.path());
    mLevel.CreateRoot();
  }
  void SetUp() override {
    if (!StartWindows()) GTEST_SKIP() << "no display";
    sNow = 0;
    sFocused = nullptr;
  }
  void TearDown() override {
    delete mWindow;
    mWindow = nullptr;
    MainWindow::SetFrameClock(nullptr);
    MainWindow::SetFocusSource(nullptr);
    if (wxTheApp) wxTheApp->Yield(true);
    StopWindows();
  }

  MainWindow* Build(bool batch = false) {
    mWindow = new MainWindow("Main window test", batch);
    return mWindow;
  }
  // Steps the frame at that time.
  void StepAt(uint64_t now) {
    sNow = now;
    MainWindow::SetFrameClock(&TestClock);
    MainWindow::SetFocusSource(&TestFocus);
    mWindow->UpdateFrame();
  }
  // Shows the frame and waits until its viewports are on screen, with the
  // engine device made on the first.
  void ShowWithViewports() {
    ShowOnScreen();
    EXPECT_EQ(mWindow->InitViewports(), 0);
  }
  void ShowOnScreen() {
    mWindow->Show();
    const wxLongLong deadline = wxGetLocalTimeMillis() + 10000;
    // Under a window manager the first canvas, which makes the device, is
    // mapped after the frame.
    while (!(mWindow->GetLevelWindow(3)->IsShownOnScreen() &&
             mWindow->GetLevelWindow(0)->GetCanvas()->IsShownOnScreen()) &&
           wxGetLocalTimeMillis() < deadline) {
      wxTheApp->Yield(true);
      wxMilliSleep(5);
    }
  }
  bool IsViewItemChecked(int id) {
    wxMenuItem* item = mWindow->GetMenuBar() ? mWindow->GetMenuBar()->FindItem(id) : nullptr;
    return item != nullptr && item->IsChecked();
  }
  fs::path AutosaveFile() const { return mFolder.path() / "city.autosave"; }

  lanthorn::test::ScopedTempDir mFolder{"lanthorn-main-window"};
  lanthorn::test::ScopedWorkingDirectory mCwd;
  char mArg0[9] = "lanthorn";
  char* mArgv[2] = {mArg0, nullptr};
  CMainOrvaneDevice mDevice{1, mArgv};
  // The level singletons as the level-object tests make them.
  lanthorn::test::SLevelWorld mWorld;
  CEditorProperties& mSettings = mWorld.mSettings;
  CGameObjectsManager& mObjects = mWorld.mObjects;
  CLevelManager& mLevel = mWorld.mLevel;
  MainWindow* mWindow = nullptr;
};

struct SPaneRow {
  const char* name;
  int id;
  wxSize bestSize;
  int direction;
  int row;
};

const SPaneRow kPanes[] = {
    {"Level Objects", 6103, wxSize(160, 400), wxAUI_DOCK_LEFT, 0},
    {"Solution Browser", 6104, wxSize(160, 200), wxAUI_DOCK_LEFT, 0},
    {"Game Objects", 6105, wxSize(160, 300), wxAUI_DOCK_RIGHT, 0},
    {"Curve Editor", 6112, wxSize(160, 300), wxAUI_DOCK_RIGHT, 0},
    {"Object Properties", 6106, wxSize(160, 300), wxAUI_DOCK_RIGHT, 0},
    {"Console", 6108, wxSize(400, 60), wxAUI_DOCK_BOTTOM, 2},
    {"Terrain Builder", 6110, wxSize(160, 600), wxAUI_DOCK_LEFT, 0},
};

void ExpectCentreViewports(MainWindow* window) {
  wxAuiPaneInfo& centre = window->GetAuiManager().GetPane("CenterCanvas");
  ASSERT_TRUE(centre.IsOk());
  EXPECT_EQ(centre.window, window->GetSplitter());
  const int ids[4] = {7301, 7501, 7701, 7901};
  for (int i = 0; i < 4; ++i) {
    ASSERT_NE(window->GetLevelWindow(i), nullptr) << i;
    EXPECT_EQ(window->GetSplitter()->GetWindow(i), window->GetLevelWindow(i));
    EXPECT_EQ(window->GetLevelWindow(i)->GetId(), ids[i]);
    EXPECT_EQ(window->GetLevelWindow(i)->GetParent(), window->GetSplitter());
  }
  EXPECT_EQ(window->GetLevelWindow(4), nullptr);
}

TEST_F(MainWindowGui, BuildsTheCentreViewportsAndTheDockedPanes) {
  mSettings.GetCameraProperties(0)->SetScheme(4);
  MainWindow* window = Build();
  ExpectCentreViewports(window);
  for (const SPaneRow& row : kPanes) {
    SCOPED_TRACE(row.name);
    wxAuiPaneInfo& pane = window->GetAuiManager().GetPane(row.name);
    ASSERT_TRUE(pane.IsOk());
    EXPECT_EQ(pane.caption, row.name);
    ASSERT_NE(pane.window, nullptr);
    EXPECT_EQ(pane.window->GetId(), row.id);
    EXPECT_EQ(pane.window->GetParent(), window);
    EXPECT_EQ(pane.best_size, row.bestSize);
    EXPECT_EQ(pane.dock_direction, row.direction);
    EXPECT_EQ(pane.dock_row, row.row);
    EXPECT_TRUE(pane.IsDockable());
    EXPECT_FALSE(pane.IsDestroyOnClose());
    EXPECT_TRUE(pane.HasPinButton());
    EXPECT_TRUE(pane.IsShown());
  }
  // The tree the "Game Objects" pane made went to the game-objects manager.
  ASSERT_NE(window->GetGameObjTree(), nullptr);
  EXPECT_EQ(mObjects.GetGameObjTree(), window->GetGameObjTree());
  ASSERT_NE(window->GetMainStatusBar(), nullptr);
  EXPECT_EQ(window->GetMainStatusBar()->GetStatusText(2), "WASD+Mouse");
  EXPECT_TRUE(window->GetAuiManager().GetFlags() & wxAUI_MGR_ALLOW_ACTIVE_PANE);
  EXPECT_NE(window->GetMenuBar(), nullptr);
  EXPECT_NE(window->GetSocketServer(), nullptr);

  ShowWithViewports();
  sFocused = window->GetLevelWindow(0)->GetCanvas();
  StepAt(100);
  SaveScreenshot(window, "mainWindow.png");
}

TEST_F(MainWindowGui, BatchWindowHoldsTheViewportsAndTheFirstThreePanesOnly) {
  MainWindow* window = Build(true);
  ExpectCentreViewports(window);
  wxAuiPaneInfoArray& panes = window->GetAuiManager().GetAllPanes();
  std::vector<wxString> names;
  for (size_t i = 0; i < panes.GetCount(); ++i) names.push_back(panes[i].name);
  EXPECT_EQ(names, (std::vector<wxString>{"CenterCanvas", "Level Objects", "Solution Browser", "Game Objects"}));
  EXPECT_EQ(window->GetMenuBar(), nullptr);
  EXPECT_EQ(window->GetStatusBar(), nullptr);
  EXPECT_EQ(window->GetLogWindow(), nullptr);
  EXPECT_EQ(window->GetSocketServer(), nullptr);
  EXPECT_NE(mObjects.GetGameObjTree(), nullptr);

  ShowWithViewports();
  sFocused = window->GetLevelWindow(0)->GetCanvas();
  StepAt(100);
  SaveScreenshot(window, "mainWindowBatch.png");
}

TEST_F(MainWindowGui, StoredExpandedIndexPicksTheViewportThatFillsTheCentre) {
  for (const int expanded : {-1, 2}) {
    SCOPED_TRACE(expanded);
    mSettings.SetMaximizedWindow(expanded);
    MainWindow* window = Build();
    EXPECT_EQ(window->GetSplitter()->GetExpanded(), expanded);
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(window->GetLevelWindow(i)->IsMaximizeBitmapShown(), i != expanded) << i;
    delete mWindow;
    mWindow = nullptr;
  }
}

TEST_F(MainWindowGui, ClosingAPaneUnchecksOnlyItsOwnViewItem) {
  struct SCase {
    const char* pane;
    int unchecked;  // 0: no item changes
  };
  for (const SCase& c : {SCase{"Console", 6023}, SCase{"Terrain Builder", 0}, SCase{"Level Objects", 6019}}) {
    SCOPED_TRACE(c.pane);
    MainWindow* window = Build();
    ASSERT_NE(window->GetMenuBar(), nullptr);
    for (int id = 6019; id <= 6024; ++id) ASSERT_TRUE(IsViewItemChecked(id)) << id;
    wxAuiManagerEvent event(wxEVT_AUI_PANE_CLOSE);
    event.SetManager(&window->GetAuiManager());
    event.SetPane(&window->GetAuiManager().GetPane(c.pane));
    window->GetEventHandler()->ProcessEvent(event);
    for (int id = 6019; id <= 6024; ++id) EXPECT_EQ(IsViewItemChecked(id), id != c.unchecked) << id;
    delete mWindow;
    mWindow = nullptr;
  }
}

TEST_F(MainWindowGui, SavedPerspectiveThatHidesTheConsoleLeavesItsItemUnchecked) {
  MainWindow* first = Build();
  first->GetAuiManager().GetPane("Console").Hide();
  const wxString perspective = first->GetAuiManager().SavePerspective();
  delete mWindow;
  mWindow = nullptr;
  EXPECT_EQ(mSettings.GetEditorPerspectiveString(), perspective);

  MainWindow* window = Build();
  EXPECT_FALSE(window->GetAuiManager().GetPane("Console").IsShown());
  EXPECT_FALSE(IsViewItemChecked(6023));
  EXPECT_TRUE(IsViewItemChecked(6019));
  EXPECT_TRUE(IsViewItemChecked(6024));
}

TEST_F(MainWindowGui, DestructionStoresTheLayoutAndTheViewportRecords) {
  MainWindow* window = Build();
  window->GetSplitter()->SetExpanded(1);
  window->GetLevelWindow(3)->SetCameraType(5);
  window->GetAuiManager().GetPane("Curve Editor").Hide();
  window->Move(40, 30);
  window->SetSize(900, 700);
  const wxString perspective = window->GetAuiManager().SavePerspective();
  const wxPoint position = window->GetPosition();
  delete mWindow;
  mWindow = nullptr;

  EXPECT_EQ(mSettings.GetEditorPerspectiveString(), perspective);
  EXPECT_EQ(mSettings.GetMainWindowPosition(), position);
  EXPECT_EQ(mSettings.GetMainWindowSize(), wxSize(900, 700));
  EXPECT_EQ(mSettings.GetMaximizedWindow(), 1);
  EXPECT_EQ(mSettings.GetFourthWindow().CameraType, 5);
  EXPECT_EQ(mSettings.GetFirstWindow().CameraType, SViewSettings().CameraType);
  EXPECT_EQ(mObjects.GetGameObjTree(), nullptr);
}

// ---- The frame step ----

TEST_F(MainWindowGui, FirstStepAutosavesNothingAndIntervalZeroTriesEveryMillisecond) {
  mSettings.SetAutoSave(true);
  mLevel.SetLevelPath((mFolder.path() / "city.lv").string());
  MainWindow* window = Build();
  // Set after the build: the options dialog the window builds brings a
  // stored interval below 1 up to 1.
  mSettings.SetAutoSaveInterval(0);
  sFocused = window->GetLevelWindow(0)->GetCanvas();

  struct SStep {
    uint64_t now;
    bool saves;
  };
  const SStep steps[] = {{5000, false}, {5000, false}, {5001, true}, {5001, false}, {5003, true}};
  for (const SStep& step : steps) {
    SCOPED_TRACE(step.now);
    fs::remove(AutosaveFile());
    StepAt(step.now);
    EXPECT_EQ(fs::exists(AutosaveFile()), step.saves);
    EXPECT_EQ(MainWindow::GetLastAutosaveMs(), step.now);
  }
}

TEST_F(MainWindowGui, DueAutosaveThatCannotRunWaitsAFullInterval) {
  struct SCase {
    const char* what;
    bool fileName;
    bool focus;
  };
  for (const SCase& c : {SCase{"no file name", false, true}, SCase{"no focus", true, false}}) {
    SCOPED_TRACE(c.what);
    mSettings.SetAutoSave(true);
    mSettings.SetAutoSaveInterval(10);
    mLevel.ClearLevelPath();
    if (c.fileName) mLevel.SetLevelPath((mFolder.path() / "city.lv").string());
    MainWindow* window = Build();
    sFocused = c.focus ? window->GetLevelWindow(0)->GetCanvas() : nullptr;
    fs::remove(AutosaveFile());

    StepAt(1000);
    StepAt(11001);  // due, but it cannot run
    EXPECT_EQ(MainWindow::GetLastAutosaveMs(), 11001u);
    // Now it could; the next attempt still waits for the interval.
    mLevel.SetLevelPath((mFolder.path() / "city.lv").string());
    sFocused = window->GetLevelWindow(0)->GetCanvas();
    StepAt(12000);
    EXPECT_FALSE(fs::exists(AutosaveFile()));
    StepAt(21001);
    EXPECT_FALSE(fs::exists(AutosaveFile()));
    StepAt(21002);
    EXPECT_TRUE(fs::exists(AutosaveFile()));
    delete mWindow;
    mWindow = nullptr;
  }
}

TEST_F(MainWindowGui, AutosaveIntervalAndClockNeedMoreThanThirtyTwoBits) {
  // Past 49.7 days of uptime the 32-bit clock wraps, and an interval of
  // three million seconds overflows 32 bits once multiplied by 1000.
  mSettings.SetAutoSave(true);
  mSettings.SetAutoSaveInterval(3000000);
  mLevel.SetLevelPath((mFolder.path() / "city.lv").string());
  MainWindow* window = Build();
  sFocused = window->GetLevelWindow(0)->GetCanvas();
  const uint64_t start = (uint64_t{1} << 32) - 5;
  StepAt(start);
  StepAt(start + 10);
  EXPECT_EQ(window->GetLastElapsedMs(), 10u);
  StepAt(start + 2999999999u);
  EXPECT_EQ(MainWindow::GetLastAutosaveMs(), start);
  EXPECT_FALSE(fs::exists(AutosaveFile()));
  StepAt(start + 3000000001u);
  EXPECT_TRUE(fs::exists(AutosaveFile()));
}

TEST_F(MainWindowGui, WithoutATestClockTheFrameRunsOnTheFrameworksClock) {
  MainWindow* window = Build();
  MainWindow::SetFrameClock(nullptr);
  const uint64_t before = tbx::GetMilliseconds();
  window->UpdateFrame();  // the first step takes its time as the last autosave
  const uint64_t after = tbx::GetMilliseconds();
  EXPECT_GE(MainWindow::GetLastAutosaveMs(), before);
  EXPECT_LE(MainWindow::GetLastAutosaveMs(), after);
}

// A step draws the viewports whose picture is out of date, with the focus
// anywhere, and leaves the others alone; the focused canvas's viewport
// becomes the active one, and stays so when a pane takes the focus.
TEST_F(MainWindowGui, StepsDrawTheViewportsThatWaitForAPicture) {
  MainWindow* window = Build();
  ShowWithViewports();
  const lanthorn::test::Rgb red{255, 0, 0};
  const auto canvas = [window](int i) { return window->GetLevelWindow(i)->GetCanvas(); };
  wxWindow* splitter = window->GetLevelWindow(1)->GetParent();
  wxWindow* pane = window->GetAuiManager().GetPane("Level Objects").window;
  // The first pictures, and those of the cameras that took their view modes.
  uint64_t now = 10;
  sFocused = splitter;
  for (int i = 0; i < 10 && window->NeedsAnotherFrame(); ++i) StepAt(now++);
  ASSERT_FALSE(window->NeedsAnotherFrame());
  const struct {
    const char* what;
    wxWindow* focus;
    std::vector<int> asked;
    uint64_t now;
    int active;
    uint32_t elapsed;
  } steps[] = {
      // Before any canvas had the focus the first viewport is the active one.
      {"the splitter, the third viewport asked", splitter, {2}, 100, 0, static_cast<uint32_t>(100 - now + 1)},
      {"the third canvas, nothing asked", canvas(2), {}, 130, 2, 30},
      {"a pane, every viewport asked", pane, {0, 1, 2, 3}, 170, 2, 40},
      {"no window of the program, the second asked", nullptr, {1}, 200, 2, 40},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    for (int i = 0; i < 4; ++i) lanthorn::test::PaintRed(canvas(i));
    for (int i : step.asked) canvas(i)->RequestDraw();
    sFocused = step.focus;
    StepAt(step.now);
    EXPECT_EQ(window->GetActiveViewport(), step.active);
    EXPECT_EQ(window->GetLastElapsedMs(), step.elapsed);
    for (int i = 0; i < 4; ++i) {
      const bool asked = std::find(step.asked.begin(), step.asked.end(), i) != step.asked.end();
      const wxSize size = canvas(i)->GetClientSize();
      // A drawn viewport shows its picture (the clear colour or, where the
      // probe meets one, a grid line), no longer the red.
      const lanthorn::test::Rgb pixel = lanthorn::test::PixelAt(canvas(i), 2, size.y - 3);
      if (asked) {
        EXPECT_NE(pixel, red) << i;
      } else {
        EXPECT_EQ(pixel, red) << i;
      }
      EXPECT_FALSE(canvas(i)->IsDrawPending()) << i;
    }
  }
}

TEST_F(MainWindowGui, AFailedDeviceIsLoggedAndTheOtherViewportsWait) {
  // A folder without the engine's files: the device cannot mount its data.
  lanthorn::test::ScopedTempDir empty{"lanthorn-no-engine-files"};
  lanthorn::test::ScopedWorkingDirectory cwd(empty.path());
  MainWindow* window = Build();
  ShowOnScreen();
  const int status = window->InitViewports();
  EXPECT_NE(status, 0);
  EXPECT_TRUE(mWorld.Logged(
      SLogEntry::KIND_ERROR,
      wxString::Format("The render device cannot be created (%d): models will not load.", status)))
      << mWorld.Entries();
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(window->GetLevelWindow(i)->IsCanvasInitialized()) << i;
  EXPECT_EQ(window->GetGrid(), nullptr);
}

TEST_F(MainWindowGui, PlayFlagUpdatesTheLevelsObjectsWithTheElapsedTime) {
  for (const bool play : {true, false}) {
    SCOPED_TRACE(play);
    mSettings.SetAnimateObjects(play);
    const int before = mLevel.GetObjectUpdateCount();
    MainWindow* window = Build();
    sFocused = window->GetLevelWindow(0)->GetCanvas();
    StepAt(100);
    StepAt(130);
    if (play) {
      EXPECT_GT(mLevel.GetObjectUpdateCount(), before);
      EXPECT_EQ(mLevel.GetLastObjectUpdateMs(), 30);
    } else {
      EXPECT_EQ(mLevel.GetObjectUpdateCount(), before);
    }
    delete mWindow;
    mWindow = nullptr;
  }
}

TEST_F(MainWindowGui, FocusOutsideTheFrameRendersAndAnimatesNothing) {
  MainWindow* window = Build();
  wxFrame* other = new wxFrame(nullptr, wxID_ANY, "Another window");
  wxWindow* otherChild = new wxPanel(other);
  sFocused = window->GetLevelWindow(0)->GetCanvas();
  StepAt(100);
  StepAt(120);
  EXPECT_EQ(window->GetLastElapsedMs(), 20u);
  for (wxWindow* focus : {static_cast<wxWindow*>(nullptr), otherChild}) {
    sFocused = focus;
    StepAt(200);
    EXPECT_EQ(window->GetLastElapsedMs(), 20u);
    EXPECT_EQ(window->GetActiveViewport(), 0);
  }
  other->Destroy();
}

TEST_F(MainWindowGui, ContainsFocusWalksUpToTheFirstTopLevelWindow) {
  MainWindow* window = Build();
  wxDialog* dialog = new wxDialog(window, wxID_ANY, "Dialog");
  wxWindow* dialogChild = new wxPanel(dialog);
  // A pop-up (a list dropped down from a field) belongs to its owner.
  wxPopupWindow* popup = new wxPopupWindow(window);
  wxWindow* popupChild = new wxPanel(popup);
  MainWindow::SetFocusSource(&TestFocus);
  struct SCase {
    const char* what;
    wxWindow* focus;
    const wxWindow* window;
    bool contains;
  };
  const SCase cases[] = {
      {"null window", window->GetLevelWindow(0)->GetCanvas(), nullptr, false},
      {"no focus", nullptr, window, false},
      {"canvas in the frame", window->GetLevelWindow(0)->GetCanvas(), window, true},
      {"canvas in the splitter", window->GetLevelWindow(0)->GetCanvas(), window->GetSplitter(), true},
      {"canvas is not in a pane", window->GetLevelWindow(0)->GetCanvas(), window->GetLogWindow(), false},
      {"the frame itself", window, window, true},
      {"a dialog of the frame", dialogChild, window, false},
      {"a pop-up of the frame", popupChild, window, true},
  };
  for (const SCase& c : cases) {
    sFocused = c.focus;
    EXPECT_EQ(MainWindow::ContainsFocus(c.window), c.contains) << c.what;
  }
  sFocused = nullptr;
  EXPECT_FALSE(window->HasProgramFocus());
  sFocused = dialogChild;
  EXPECT_TRUE(window->HasProgramFocus());
  sFocused = nullptr;
  popup->Destroy();
  dialog->Destroy();
}

TEST_F(MainWindowGui, FloatingPaneIsWalkedThroughToTheFrame) {
  MainWindow* window = Build();
  wxAuiPaneInfo& pane = window->GetAuiManager().GetPane("Game Objects");
  pane.Float();
  window->GetAuiManager().Update();
  ASSERT_NE(pane.frame, nullptr);
  MainWindow::SetFocusSource(&TestFocus);
  sFocused = window->GetGameObjTree();
  EXPECT_TRUE(MainWindow::ContainsFocus(window));
  sFocused = nullptr;
}

// A canvas window that counts the times a context is made current on it.
class CountingSurface : public platform::gl::CanvasSurface {
 public:
  bool HasDrawable() const override { return true; }
  bool ChoosePixelFormat(const platform::gl::PixelFormat&) override { return true; }
  bool SetPixelFormat(const platform::gl::PixelFormat&) override { return true; }
  std::unique_ptr<platform::gl::CanvasContext> CreateContext() override { return nullptr; }
  bool MakeCurrent(const platform::gl::CanvasContext&) override {
    ++madeCurrent;
    return true;
  }
  platform::gl::Surface GetSurface() const override { return {}; }
  void GetSize(int& width, int& height) const override { width = height = 8; }
  int madeCurrent = 0;
};

int sDrawHookCalls = 0;
void CountDrawHook(wxGLCanvas*) { ++sDrawHookCalls; }

TEST_F(MainWindowGui, ClosingReleasesTheEnginesGraphicsBeforeTheViewportsGo) {
  MainWindow* window = Build();
  ShowWithViewports();
  auto* driver = dynamic_cast<orvane::video::CCommonGLDriver*>(mDevice.GetVideoDriver());
  ASSERT_NE(driver, nullptr);
  ASSERT_NE(driver->getTextureManager(), nullptr);
  // A texture with video data, uploaded with the shared context current on
  // a viewport.
  lanthorn::test::PaintRed(window->GetLevelWindow(0)->GetCanvas());
  const orvane::s64 before = driver->getTextureMemory(0);
  orvane::video::ITexturePtr texture =
      driver->getTextureManager()->addTexture(8, 8, "exit-order", orvane::video::EPF_R8G8B8A8, false);
  ASSERT_NE(texture, nullptr);
  std::fill_n(static_cast<orvane::u8*>(texture->lock(1, 0, 0)), 8 * 8 * 4, orvane::u8{0x7F});
  texture->unlock();
  ASSERT_TRUE(texture->commit(0, 0));
  ASSERT_TRUE(texture->isBound());
  ASSERT_GT(driver->getTextureMemory(0), before);

  std::vector<unsigned long> canvasWindows;
  for (int i = 0; i < 4; ++i) canvasWindows.push_back(window->GetLevelWindow(i)->GetCanvas()->GetXWindow());

  delete mWindow;
  mWindow = nullptr;
  // The texture's OpenGL object was deleted while a viewport and the
  // context lived (without a current context the deletion would only have
  // been queued), and the framework no longer names the viewport's window.
  EXPECT_FALSE(texture->isBound());
  // The release takes the GUI's font texture along with the test's.
  EXPECT_LE(driver->getTextureMemory(0), before);
  EXPECT_EQ(mDevice.GetTbxApp()->GetNativeWindow().window0, nullptr);
  EXPECT_EQ(mDevice.GetTbxApp()->GetNativeWindow().deviceContext0, nullptr);
  // The shared context stays current for what is freed after the frame (the
  // level's meshes), on a surface of the device's own: no viewport's window,
  // all of which are gone, and GL objects are still made and deleted on it.
  EXPECT_NE(glXGetCurrentContext(), nullptr);
  const GLXDrawable current = glXGetCurrentDrawable();
  EXPECT_NE(current, 0ul);
  for (const unsigned long gone : canvasWindows) EXPECT_NE(current, gone);
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glDeleteTextures(1, &name);
  glFinish();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  // The release is final: a later draw touches no window and runs no hook.
  CountingSurface surface;
  sDrawHookCalls = 0;
  for (int i = 0; i < 2; ++i)
    mDevice.Draw(surface, nullptr, nullptr, &CountDrawHook, &CountDrawHook, orvane::video::SColor(255, 0, 0, 0));
  EXPECT_EQ(surface.madeCurrent, 0);
  EXPECT_EQ(sDrawHookCalls, 0);
}

TEST_F(MainWindowGui, SnapAndCameraDialogsWaitHiddenBesideTheStatusBar) {
  MainWindow* window = Build();
  ASSERT_NE(window->GetMainStatusBar(), nullptr);
  EXPECT_EQ(window->GetStatusBar(), window->GetMainStatusBar());
  EXPECT_NE(window->GetSnapManager(), nullptr);
  const struct {
    wxDialog* dialog;
    const char* title;
  } dialogs[] = {
      {window->GetSnapDialog(), "Snap"},
      {window->GetCameraPropertiesDialog(), "Camera Properties"},
  };
  for (const auto& d : dialogs) {
    ASSERT_NE(d.dialog, nullptr) << d.title;
    EXPECT_EQ(d.dialog->GetTitle(), d.title);
    EXPECT_EQ(d.dialog->GetParent(), window) << d.title;
    EXPECT_FALSE(d.dialog->IsShown()) << d.title;
  }
  delete mWindow;
  mWindow = Build(true);
  EXPECT_EQ(mWindow->GetSnapDialog(), nullptr);
  EXPECT_EQ(mWindow->GetCameraPropertiesDialog(), nullptr);
}

TEST_F(MainWindowGui, AltAndADigitOnAViewportPicksTheSchemeTheStatusBarNames) {
  mSettings.GetCameraProperties(0)->SetScheme(0);
  MainWindow* window = Build();
  CLevelCanvas* canvas = window->GetLevelWindow(1)->GetCanvas();
  // Alt held around the digit, as the keyboard sends them to the canvas.
  const auto key = [canvas](bool down, int code) {
    wxKeyEvent event(down ? wxEVT_KEY_DOWN : wxEVT_KEY_UP);
    event.m_keyCode = code;
    event.m_altDown = code == WXK_ALT ? down : true;
    event.SetEventObject(canvas);
    event.SetId(canvas->GetId());
    canvas->GetEventHandler()->ProcessEvent(event);
  };
  const struct {
    int digit;
    int scheme;
    const char* name;
  } cases[] = {
      {'5', 4, "WASD+Mouse"},
      {'1', 0, "Nyra"},
      {'7', 6, "Quorl"},
      // No scheme 7: the record and field 2 keep the last one.
      {'8', 6, "Quorl"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.digit);
    key(true, WXK_ALT);
    key(true, c.digit);
    key(false, c.digit);
    key(false, WXK_ALT);
    EXPECT_EQ(mSettings.GetCameraProperties(0)->GetScheme(), c.scheme);
    EXPECT_EQ(window->GetMainStatusBar()->GetStatusText(2), c.name);
  }
}

}  // namespace
