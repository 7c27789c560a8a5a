// The main window's menus, tool bars and keyboard commands on a display:
// labels after the shortcut table's registration, the solution items, the
// key dispatcher's modes and views, the edit modes and placement tools, and
// the camera controls of the main tool bar; a screenshot of the frame.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <tinyxml.h>
#include <wx/aui/auibar.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "GameObjects/GameObjectsManager.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/SelectionManager.h"
#include "LevelWindow/LevelCanvas.h"
#include "LevelWindow/LevelWindow.h"
#include "MainWindow/CameraProperties.h"
#include "MainWindow/EditorProperties.h"
#include "MainWindow/MainWindow.h"
#include "ObjectExplorer/GameObjectsTree.h"
#include "ShortcutManager.h"
#include "TerrainBuilder/Terrain.h"
#include "TerrainBuilder/TerrainBrush.h"
#include "TerrainBuilder/TerrainBuilderManager.h"
#include "TerrainBuilder/TerrainBuilderWindow.h"
#include "mainWindowFixture.h"
#include "wxGuiTest.h"

namespace {

class MainWindowCommandsGui : public lanthorn::test::MainWindowFixture {
 protected:
  void SetUp() override {
    mSettings.SetEditMode(1);
    mSettings.SetTransformMode(1);
    mSettings.SetInsertObjectTemplate(false);
    mSettings.SetInsertObjectClone(false);
    SaveShortcuts(&mShortcuts);
  }
  void TearDown() override {
    for (TiXmlElement* e = mShortcuts.FirstChildElement(); e != nullptr; e = e->NextSiblingElement())
      LoadShortcut(e);
  }

  // The frame as start-up builds it, with the settings as the test left
  // them; false as MakeWindow() answers (the test skipped or failed).
  bool Build() {
    if (!MakeWindow()) return false;
    m_window = mWindow;
    return true;
  }

  CCameraProperties& LevelCamera() { return *mSettings.GetCameraProperties(0); }

  // A key press as the frame receives it; answers whether it was let go on.
  bool PressKey(int key, bool ctrl = false, bool alt = false, bool shift = false) {
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.m_keyCode = key;
    event.SetControlDown(ctrl);
    event.SetAltDown(alt);
    event.SetShiftDown(shift);
    event.SetEventObject(m_window);
    m_window->OnKeyDown(event);
    return event.GetSkipped();
  }

  // A menu item or tool chosen.
  void Choose(int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(m_window);
    m_window->GetEventHandler()->ProcessEvent(event);
  }
  // A tool of the camera bar clicked: the bar toggles a check tool first.
  void ClickCameraTool(int id, bool toggledTo) {
    m_window->GetCameraToolsBar()->ToggleTool(id, toggledTo);
    Choose(id);
  }
  void Send(wxEventType type, int id) {
    wxCommandEvent event(type, id);
    event.SetEventObject(m_window);
    m_window->GetEventHandler()->ProcessEvent(event);
  }

  // The frame on screen with the keyboard focus in `target`. Without a
  // window manager the keyboard goes where the pointer is: it rests on the
  // target, never clicking.
  bool FocusOnScreen(wxWindow* target) {
    m_window->Show();
    if (!PumpUntil([&] { return target->IsShownOnScreen(); })) return false;
    const wxRect area = target->GetScreenRect();
    wxUIActionSimulator().MouseMove(area.GetPosition() + wxPoint(area.width / 2, area.height / 2));
    target->SetFocus();
    return PumpUntil([&] { return wxWindow::FindFocus() == target; });
  }
  // A key typed on the keyboard, through the display server.
  static void Type(int key, int modifiers = wxMOD_NONE) { wxUIActionSimulator().Char(key, modifiers); }
  CLevelCanvas* PerspectiveCanvas() { return m_window->GetLevelWindow(0)->GetCanvas(); }
  // The key codes the window is handed from now on.
  static std::shared_ptr<std::vector<int>> KeysReaching(wxWindow* window) {
    auto keys = std::make_shared<std::vector<int>>();
    window->Bind(wxEVT_KEY_DOWN, [keys](wxKeyEvent& event) {
      keys->push_back(event.GetKeyCode());
      event.Skip();
    });
    return keys;
  }

  bool MainToolOn(int id) { return m_window->GetMainToolBar()->GetToolToggled(id); }
  bool CameraToolOn(int id) { return m_window->GetCameraToolsBar()->GetToolToggled(id); }

  CTerrainBuilderManager mTerrain;
  TiXmlElement mShortcuts{"Shortcutmap"};
  MainWindow* m_window = nullptr;
};

TEST_F(MainWindowCommandsGui, RegisteredLabelsShowTheDefaultKeys) {
  if (!Build()) return;
  wxMenuBar* bar = m_window->GetMenuBar();
  ASSERT_NE(bar, nullptr);
  const struct {
    int id;
    const char* label;
  } cases[] = {
      {6000, "New\tCtrl-N"},
      // Built as "Open\tO": the table's key wins.
      {6001, "Open\tCtrl-O"},
      {6002, "Save\tCtrl-S"},
      {6003, "Save as...\tCtrl-Shift-S"},
      {6004, "Reopen\tCtrl-R"},
      // Registered items lose their mnemonics.
      {6025, "Render Viewport\tF9"},
      {6047, "Cycle Display Modes\tF4"},
      // Not registered: kept as built.
      {6012, "Export Batch Scene\tCtrl-B"},
      {6027, "&Settings"},
      // "Export obj file" has no default key any more.
      {6011, "Export *.obj file"},
      {6023, "Console"},
  };
  for (const auto& c : cases) EXPECT_EQ(bar->GetLabel(c.id), c.label) << c.id;
  EXPECT_EQ(bar->GetMenuCount(), 6u);
  const char* titles[] = {"&File", "&Edit", "&View", "&Render", "&Tools", "&Help"};
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(bar->GetMenuLabel(i), titles[i]);
}

TEST_F(MainWindowCommandsGui, NewKeysRelabelTheBoundItemAndTool) {
  if (!Build()) return;
  wxMenuBar* bar = m_window->GetMenuBar();
  ASSERT_NE(bar, nullptr);
  const int render = FindShortcutByName("Render viewport");
  SetShortcutKeys(render, false, false, true, WXK_F11);
  EXPECT_EQ(bar->GetLabel(6025), "Render Viewport\tShift-F11");
  // No shortcut: the plain label, without a tab.
  SetShortcutKeys(render, false, false, false, -2);
  EXPECT_EQ(bar->GetLabel(6025), "Render Viewport");
  SetShortcutKeys(FindShortcutByName("Toggle animations"), true, false, false, 'K');
  EXPECT_EQ(m_window->GetMainToolBar()->GetToolShortHelp(6071), "Play/Pause\tCtrl-K");
}

TEST_F(MainWindowCommandsGui, ToggleShortcutCheckFlipsTheBoundItem) {
  if (!Build()) return;
  wxMenuBar* bar = m_window->GetMenuBar();
  ASSERT_NE(bar, nullptr);
  // "Toggle console" is bound to the View menu's "Console" (6023).
  const bool before = bar->IsChecked(6023);
  EXPECT_EQ(ToggleShortcutCheck(32), !before);
  EXPECT_EQ(bar->IsChecked(6023), !before);
  EXPECT_EQ(ToggleShortcutCheck(32), before);
  EXPECT_EQ(bar->IsChecked(6023), before);
}

TEST_F(MainWindowCommandsGui, SolutionItemsStartDisabledButTheComponentsEditor) {
  if (!Build()) return;
  wxMenuBar* bar = m_window->GetMenuBar();
  EXPECT_FALSE(bar->IsEnabled(6006));
  EXPECT_FALSE(bar->IsEnabled(6013));
  EXPECT_FALSE(bar->IsEnabled(6014));
  EXPECT_TRUE(bar->IsEnabled(6015));
  for (int id = 6019; id <= 6024; ++id) EXPECT_TRUE(bar->IsChecked(id)) << id;
}

TEST_F(MainWindowCommandsGui, KeysOfMenuCommandsGoOnToTheMenus) {
  if (!Build()) return;
  // Commands 8..27 reach their items through the menus' accelerators.
  EXPECT_TRUE(PressKey(WXK_F9));
  EXPECT_TRUE(PressKey('N', true));
  EXPECT_TRUE(PressKey('S', true, false, true));
  EXPECT_TRUE(PressKey('Z', true));
  EXPECT_TRUE(PressKey(WXK_F4, false, true));
  // A key of no command goes on; a mode key does not.
  EXPECT_TRUE(PressKey('B', true));
  EXPECT_FALSE(PressKey('W'));
  EXPECT_EQ(mSettings.GetTransformMode(), 2);
}

TEST_F(MainWindowCommandsGui, TransformKeysChangeTheModeOnlyWhenItDiffers) {
  if (!Build()) return;
  // The bar out of step with the stored mode shows whether anything ran.
  m_window->ToggleMainTool(6060, true);
  PressKey('Q');
  EXPECT_EQ(mSettings.GetTransformMode(), 1);
  EXPECT_TRUE(MainToolOn(6060));
  EXPECT_FALSE(MainToolOn(6059));

  const struct {
    int key;
    int mode;
    int tool;
  } steps[] = {{'W', 2, 6060}, {'E', 3, 6061}, {'Q', 1, 6059}};
  for (const auto& step : steps) {
    PressKey(step.key);
    EXPECT_EQ(mSettings.GetTransformMode(), step.mode) << step.key;
    EXPECT_TRUE(MainToolOn(step.tool)) << step.key;
  }
}

// "R" is the "Uniform scale mode" key, and the tool it labels is the
// uniform scale tool: from any other mode it gives uniform scale, as that
// tool does; pressed again it reaches non-uniform scale, which has no key of
// its own.
TEST_F(MainWindowCommandsGui, UniformScaleKeyAlternatesTheTwoScaleModes) {
  if (!Build()) return;
  EXPECT_EQ(m_window->GetMainToolBar()->GetToolShortHelp(6062), "Uniform Scale Mode\tR");
  const struct {
    int from;
    int mode;
    int tool;
  } steps[] = {{1, 4, 6062}, {4, 5, 6063}, {5, 4, 6062}, {2, 4, 6062}, {3, 4, 6062}};
  for (const auto& step : steps) {
    mSettings.SetTransformMode(step.from);
    PressKey('R');
    EXPECT_EQ(mSettings.GetTransformMode(), step.mode) << "from " << step.from;
    EXPECT_TRUE(MainToolOn(step.tool)) << "from " << step.from;
  }
  // The tool gives the same mode as the key.
  mSettings.SetTransformMode(1);
  Choose(6062);
  EXPECT_EQ(mSettings.GetTransformMode(), 4);
}

TEST_F(MainWindowCommandsGui, ViewKeysSetTheActiveViewportsCamera) {
  if (!Build()) return;
  CLevelWindow* active = CLevelWindow::GetActive();
  ASSERT_NE(active, nullptr);
  int before[4];
  for (int i = 0; i < 4; ++i) before[i] = m_window->GetLevelWindow(i)->GetSettings().CameraType;
  // Left 3, Perspective 0, Top 5, Front 1.
  const struct {
    int key;
    int type;
  } cases[] = {{'L', 3}, {'P', 0}, {'T', 5}, {'F', 1}, {'L', 3}};
  for (const auto& c : cases) {
    PressKey(c.key);
    EXPECT_EQ(active->GetSettings().CameraType, c.type) << static_cast<char>(c.key);
  }
  // The other viewports keep their cameras.
  for (int i = 0; i < 4; ++i) {
    if (m_window->GetLevelWindow(i) == active) continue;
    EXPECT_EQ(m_window->GetLevelWindow(i)->GetSettings().CameraType, before[i]) << i;
  }
}

TEST_F(MainWindowCommandsGui, TerrainModeChosenTwiceActivatesTheBuilderOnce) {
  if (!Build()) return;
  Choose(6087);
  Choose(6087);
  EXPECT_EQ(mSettings.GetEditMode(), 3);
  EXPECT_TRUE(mTerrain.IsEditing());
  EXPECT_TRUE(m_window->GetAuiManager().GetPane("Terrain Builder").IsShown());
  EXPECT_FALSE(m_window->GetAuiManager().GetPane("CameraTools").IsShown());

  // The camera-mode key leaves the terrain builder and toggles its tool.
  PressKey('C');
  EXPECT_EQ(mSettings.GetEditMode(), 1);
  EXPECT_TRUE(MainToolOn(6085));
  EXPECT_FALSE(mTerrain.IsEditing());
  EXPECT_FALSE(m_window->GetAuiManager().GetPane("Terrain Builder").IsShown());
  EXPECT_TRUE(m_window->GetAuiManager().GetPane("CameraTools").IsShown());
}

TEST_F(MainWindowCommandsGui, BuiltinToolWithoutItsTemplateLeavesEveryBuiltinToolOff) {
  if (!Build()) return;
  // The insert-template tool keeps whatever state it had.
  for (bool templateOn : {false, true}) {
    m_window->GetCameraToolsBar()->ToggleTool(6088, templateOn);
    mSettings.SetInsertObjectTemplate(templateOn);
    ClickCameraTool(6096, true);
    for (int id = 6094; id <= 6098; ++id) EXPECT_FALSE(CameraToolOn(id)) << id;
    EXPECT_EQ(CameraToolOn(6088), templateOn);
    EXPECT_EQ(mSettings.IsInsertObjectTemplate(), templateOn);
    EXPECT_EQ(mSettings.GetQuickInsertKind(), 0);
  }
}

TEST_F(MainWindowCommandsGui, BuiltinToolWithItsTemplateArmsTemplatePlacement) {
  mObjects.AddTemplate(new CGameObjectTemplate("Enemy", ""));
  mObjects.AddTemplate(new CGameObjectTemplate("Waypoint", ""));
  if (!Build()) return;
  mSettings.SetInsertObjectClone(true);
  m_window->GetCameraToolsBar()->ToggleTool(6089, true);
  ClickCameraTool(6096, true);
  EXPECT_TRUE(CameraToolOn(6096));
  EXPECT_TRUE(CameraToolOn(6088));
  EXPECT_FALSE(CameraToolOn(6089));
  EXPECT_TRUE(mSettings.IsInsertObjectTemplate());
  EXPECT_FALSE(mSettings.IsInsertObjectClone());
  EXPECT_EQ(mSettings.GetQuickInsertKind(), 3);
  EXPECT_EQ(mObjects.GetSelectedTemplateName(), "Enemy");

  // Another template selected in the library disarms the built-in kind.
  m_window->CheckBuiltinPlacement();
  EXPECT_TRUE(CameraToolOn(6096));
  ASSERT_TRUE(mObjects.SelectTemplateByName("Waypoint"));
  m_window->CheckBuiltinPlacement();
  EXPECT_FALSE(CameraToolOn(6096));
  EXPECT_EQ(mSettings.GetQuickInsertKind(), 0);

  // Escape resets the placement tools.
  ClickCameraTool(6092, true);
  EXPECT_TRUE(mSettings.IsInsertRandomRotation());
  PressKey(WXK_ESCAPE);
  EXPECT_FALSE(mSettings.IsInsertObjectTemplate());
  EXPECT_FALSE(mSettings.IsInsertRandomRotation());
  for (int id : {6088, 6089, 6092, 6093}) EXPECT_FALSE(CameraToolOn(id)) << id;
  EXPECT_TRUE(MainToolOn(6059));
}

TEST_F(MainWindowCommandsGui, LodLabelFollowsTheSlider) {
  if (!Build()) return;
  EXPECT_EQ(m_window->GetLodScaleLabel()->GetLabel(), "LOD Scale (1.0)");
  EXPECT_EQ(m_window->GetLodScaleSlider()->GetValue(), 100);
  EXPECT_EQ(m_window->GetLodScaleSlider()->GetMin(), 1);
  EXPECT_EQ(m_window->GetLodScaleSlider()->GetMax(), 10000);
  const struct {
    int value;
    const char* label;
  } cases[] = {{100, "LOD Scale (1.0)"}, {5000, "LOD Scale (50.0)"}, {1, "LOD Scale (0.0)"},
               {10000, "LOD Scale (100.0)"}, {250, "LOD Scale (2.5)"}};
  for (const auto& c : cases) {
    m_window->GetLodScaleSlider()->SetValue(c.value);
    Send(wxEVT_SLIDER, 6070);
    EXPECT_EQ(m_window->GetLodScaleLabel()->GetLabel(), c.label) << c.value;
  }
}

TEST_F(MainWindowCommandsGui, FarPlaneControlsSendTheirNumbersToTheLevelCamera) {
  LevelCamera().GetFarClip().Set(3000.0f, 0.0f, 10000.0f);
  if (!Build()) return;
  EXPECT_EQ(m_window->GetFarPlaneText()->GetValue(), "3000");
  EXPECT_EQ(m_window->GetFarPlaneSlider()->GetValue(), 3000);
  const struct {
    const char* text;
    float sent;
  } cases[] = {{"", 0.0f}, {"250", 250.0f}, {"12.5", 12.0f}, {"abc", 0.0f}, {"99999", 10000.0f}};
  for (const auto& c : cases) {
    LevelCamera().GetFarClip().SetValue(3000.0f);
    m_window->GetFarPlaneText()->ChangeValue(c.text);
    Send(wxEVT_TEXT_ENTER, 6067);
    EXPECT_FLOAT_EQ(LevelCamera().GetFarClip().GetValue(), c.sent) << c.text;
  }
  // The slider sends its position; the controls follow the model.
  m_window->GetFarPlaneSlider()->SetValue(4500);
  Send(wxEVT_SLIDER, 6066);
  EXPECT_FLOAT_EQ(LevelCamera().GetFarClip().GetValue(), 4500.0f);
  EXPECT_EQ(m_window->GetFarPlaneText()->GetValue(), "4500");
}

TEST_F(MainWindowCommandsGui, FovControlsShowOnlyFieldsOfViewFrom30To150) {
  LevelCamera().GetFov().Set(20.0f, 10.0f, 170.0f);
  if (!Build()) return;
  // A stored 20 leaves the controls as built.
  EXPECT_EQ(m_window->GetFovText()->GetValue(), "20");
  EXPECT_EQ(m_window->GetFovSlider()->GetValue(), 20);
  EXPECT_EQ(m_window->GetFovSlider()->GetMin(), 10);
  EXPECT_EQ(m_window->GetFovSlider()->GetMax(), 170);

  const struct {
    float stored;
    const char* shown;
  } cases[] = {{90.0f, "90"}, {20.0f, "90"}, {150.0f, "150"}, {151.0f, "150"}, {30.0f, "30"}, {29.0f, "30"}};
  for (const auto& c : cases) {
    LevelCamera().GetFov().SetValue(c.stored);
    EXPECT_EQ(m_window->GetFovText()->GetValue(), c.shown) << c.stored;
  }
  // The slider writes its value into the text and sends it.
  m_window->GetFovSlider()->SetValue(75);
  Send(wxEVT_SLIDER, 6068);
  EXPECT_FLOAT_EQ(LevelCamera().GetFov().GetValue(), 75.0f);
  EXPECT_EQ(m_window->GetFovText()->GetValue(), "75");
}

TEST_F(MainWindowCommandsGui, ToolBarsFollowTheStoredModes) {
  mSettings.SetEditMode(2);
  mSettings.SetGeometryMode(3);
  mSettings.SetAnimateObjects(true);
  mSettings.SetInsertPreview(true);
  mSettings.SetInsertRandomScale(true);
  if (!Build()) return;
  EXPECT_TRUE(MainToolOn(6059));
  EXPECT_TRUE(MainToolOn(6086));
  EXPECT_TRUE(m_window->GetGeometryToolsBar()->GetToolToggled(6102));
  EXPECT_TRUE(CameraToolOn(6091));
  EXPECT_TRUE(CameraToolOn(6093));
  EXPECT_FALSE(CameraToolOn(6088));
  wxAuiManager& aui = m_window->GetAuiManager();
  EXPECT_TRUE(aui.GetPane("tb1").IsShown());
  EXPECT_TRUE(aui.GetPane("Tools").IsShown());
  EXPECT_TRUE(aui.GetPane("GeometryTools").IsShown());
  EXPECT_FALSE(aui.GetPane("CameraTools").IsShown());
  EXPECT_FALSE(aui.GetPane("tb1").IsFloatable());
  // The keyed tools show their keys in their tool tips.
  EXPECT_EQ(m_window->GetMainToolBar()->GetToolShortHelp(6059), "Selection Mode\tQ");
  EXPECT_EQ(m_window->GetMainToolBar()->GetToolShortHelp(6062), "Uniform Scale Mode\tR");
  EXPECT_EQ(m_window->GetMainToolBar()->GetToolShortHelp(6063), "Non Uniform Scale Mode");
  EXPECT_EQ(m_window->GetCameraToolsBar()->GetToolShortHelp(6089), "Insert Object Clone)\tY");
  EXPECT_EQ(m_window->GetCoordinateChoice()->GetSelection(), 0);

  // The World/Local choice stores the coordinate system.
  const struct {
    int selection;
    bool local;
  } choices[] = {{1, true}, {-1, true}, {0, false}};
  for (const auto& c : choices) {
    wxCommandEvent event(wxEVT_CHOICE, 6065);
    event.SetInt(c.selection);
    m_window->GetEventHandler()->ProcessEvent(event);
    EXPECT_EQ(mSettings.IsLocalCoordinates(), c.local) << c.selection;
  }
}

TEST_F(MainWindowCommandsGui, PaneKeysToggleTheViewItemAndThePane) {
  // "Toggle console" has no default key: the user gave it K.
  TiXmlElement console("Shortcut");
  console.SetAttribute("NAME", "Toggle console");
  console.SetAttribute("KEY", 'K');
  LoadShortcut(&console);
  if (!Build()) return;
  wxAuiManager& aui = m_window->GetAuiManager();
  for (bool shown : {false, true}) {
    EXPECT_FALSE(PressKey('K'));
    EXPECT_EQ(m_window->GetMenuBar()->IsChecked(6023), shown);
    EXPECT_EQ(aui.GetPane("Console").IsShown(), shown);
  }
  EXPECT_EQ(m_window->GetMenuBar()->GetLabel(6023), "Console\tK");
}

// While a viewport has the keyboard focus, as it has while the user edits,
// the tool keys change the transform mode and Ctrl+S saves the level. The
// camera control of the settings is "Quorl", whose letters fly only while
// the right button is held.
TEST_F(MainWindowCommandsGui, ShortcutKeysActWhileTheViewportHasTheFocus) {
  OpenEmptySolution();
  const std::filesystem::path city = mDir.path() / "city.lv";
  mLevel.SetLevelPath(wxString::FromUTF8(city.string()));
  mLevel.CreateRoot();
  ASSERT_EQ(LevelCamera().GetScheme(), 6);
  if (!Build()) return;
  CLevelCanvas* canvas = PerspectiveCanvas();
  ASSERT_EQ(m_window->GetLevelWindow(0)->GetSettings().CameraType, 0);
  ASSERT_TRUE(FocusOnScreen(canvas));
  const struct {
    int key;
    int mode;
    int tool;
  } steps[] = {{'w', 2, 6060}, {'e', 3, 6061}, {'r', 4, 6062}, {'r', 5, 6063}, {'q', 1, 6059}};
  for (const auto& step : steps) {
    Type(step.key);
    EXPECT_TRUE(PumpUntil([&] { return mSettings.GetTransformMode() == step.mode; }))
        << static_cast<char>(step.key) << " left the mode " << mSettings.GetTransformMode();
    EXPECT_TRUE(MainToolOn(step.tool)) << static_cast<char>(step.key);
  }
  Type('s', wxMOD_CONTROL);
  EXPECT_TRUE(PumpUntil([&] { return std::filesystem::exists(city); })) << Entries();
  EXPECT_TRUE(Logged(SLogEntry::KIND_MESSAGE, "SAVE : Saved \"city.lv\".")) << Entries();
  EXPECT_EQ(wxWindow::FindFocus(), canvas);
  SaveScreenshot(m_window, "MainWindowCommandsGui.ViewportKeys.png");
}

// Only a viewport lets the shortcuts take its keys: the game-objects tree
// keeps its type-ahead letters and a text field its typing. A camera that
// flies with the letters keeps them too ("WASD+Mouse").
TEST_F(MainWindowCommandsGui, ShortcutKeysLeaveTypingAndFlightAlone) {
  if (!Build()) return;
  wxWindow* tree = m_window->GetGameObjTree();
  ASSERT_TRUE(FocusOnScreen(tree));
  const auto treeKeys = KeysReaching(tree);
  Type('e');
  EXPECT_TRUE(PumpUntil([&] { return !treeKeys->empty(); }));
  EXPECT_EQ(mSettings.GetTransformMode(), 1);

  // The text takes the letter (the field's filter drops it) and the digit.
  wxTextCtrl* fov = m_window->GetFovText();
  ASSERT_TRUE(FocusOnScreen(fov));
  fov->SetInsertionPointEnd();
  const wxString before = fov->GetValue();
  Type('q');
  Type('7');
  EXPECT_TRUE(PumpUntil([&] { return fov->GetValue() == before + "7"; })) << fov->GetValue();
  EXPECT_EQ(mSettings.GetTransformMode(), 1);

  // "L" shows that the keys before it have been handled.
  LevelCamera().SetScheme(4);
  ASSERT_TRUE(FocusOnScreen(PerspectiveCanvas()));
  CLevelWindow* active = CLevelWindow::GetActive();
  ASSERT_NE(active, nullptr);
  ASSERT_NE(active->GetSettings().CameraType, 3);
  Type('w');
  Type('l');
  EXPECT_TRUE(PumpUntil([&] { return active->GetSettings().CameraType == 3; }));
  EXPECT_EQ(mSettings.GetTransformMode(), 1);
}

// Terrain editing keeps every key of the viewport from the shortcuts but the
// flight letters: R reaches the canvas and leaves the mode, W changes it.
TEST_F(MainWindowCommandsGui, TerrainEditingKeepsItsViewportKeysButTheFlightLetters) {
  if (!Build()) return;
  mSettings.SetEditMode(3);
  CLevelCanvas* canvas = PerspectiveCanvas();
  ASSERT_TRUE(FocusOnScreen(canvas));
  const auto canvasKeys = KeysReaching(canvas);
  Type('r');
  EXPECT_TRUE(PumpUntil([&] { return !canvasKeys->empty(); }));
  EXPECT_EQ(mSettings.GetTransformMode(), 1);
  Type('w');
  EXPECT_TRUE(PumpUntil([&] { return mSettings.GetTransformMode() == 2; })) << mSettings.GetTransformMode();

  // With a current terrain the brush's letters stay with the canvas: W
  // opens the current command's first colour picker, the transform mode
  // stays.
  mTerrain.Init();
  // The terrain here is no level object: the selection, which holds none,
  // must not take it away again.
  CSelectionManager::GetSingleton()->RemoveInspector(&mTerrain);
  CTerrain terrain(3);
  ASSERT_TRUE(terrain.Resize({4, 4}));
  mTerrain.SetCurrentTerrain(&terrain);
  mTerrain.GetBrush()->SetCommand(10);
  mSettings.SetTransformMode(1);
  std::vector<wxColour> asked;
  CTerrainBuilderToolsPage::SetColourDialogRunner([&](wxWindow*, wxColour& colour) {
    asked.push_back(colour);
    colour = wxColour(200, 10, 20);
    return true;
  });
  ASSERT_TRUE(FocusOnScreen(canvas));
  Type('w');
  EXPECT_TRUE(PumpUntil([&] { return !asked.empty(); }));
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_EQ(mTerrain.GetBrush()->GetColor(0), orvane::video::SColor(255, 200, 10, 20));
  EXPECT_EQ(mSettings.GetTransformMode(), 1);
  CTerrainBuilderToolsPage::SetColourDialogRunner(nullptr);
  mTerrain.SetCurrentTerrain(nullptr);
}

TEST_F(MainWindowCommandsGui, FrameWithMenusAndToolBars) {
  if (!Build()) return;
  m_window->SetSize(1100, 700);
  SaveScreenshot(m_window, "MainWindowCommandsGui.png");
  EXPECT_TRUE(m_window->GetMainToolBar()->IsShown());
}

}  // namespace
