// The options dialog in the main window: building it leaves the level camera
// where it is and gives the window's grid its settings, later changes move
// the camera and reach the grid, the fog and the driver's mipmaps, and the
// Options command shows, fills and focuses the dialog, which OK and the
// close box hide; shown, it carries no placeholder caption and its "General"
// page's Autosave section lies inside the dialog.
#include "MainWindow/OptionsWindow.h"

#include <algorithm>
#include <functional>
#include <memory>

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "Camera/EditorCamera.h"
#include "LevelManager/LevelObject.h"
#include "Orvane/CustomSceneManager.h"
#include "Orvane/MainOrvaneDevice.h"
#include "Orvane/SceneNodes/WireframeBox.h"
#include "formTable.h"
#include "mainWindowFixture.h"
#include "optionsDialogParts.h"
#include "renderDeviceWindow.h"
#include "orvane/IDevice.h"
#include "orvane/video/IVideoDriver.h"

namespace options_window_main_gui_test {

using lanthorn::test::ChooseOption;
using lanthorn::test::TickOption;

class CMainOptions : public lanthorn::test::COptionsParts<COptionsWindow> {
 public:
  using COptionsParts::COptionsParts;
};

// The engine device of the level windows, staged for this suite.
struct SOptionsWindowEngineDevice : lanthorn::test::SStagedEngineDevice {
  SOptionsWindowEngineDevice() : SStagedEngineDevice("lanthorn-options-window") {}
};

class OptionsWindowMainGui : private SOptionsWindowEngineDevice, public lanthorn::test::MainWindowFixture {
 protected:
  void Choose(int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(mWindow);
    mWindow->GetEventHandler()->ProcessEvent(event);
  }
  CEditorCamera* LevelCamera() const { return mWindow->GetLevelWindow(0)->GetCamera(); }
};

TEST_F(OptionsWindowMainGui, BuildingSetsTheGridAndLeavesTheCameraLaterChangesMoveIt) {
  if (!ShowWindowWithViewports()) return;
  mWindow->CreateGrid(1.0f);
  CGridSceneNode* grid = mWindow->GetGrid();
  ASSERT_NE(grid, nullptr);
  ASSERT_NE(LevelCamera(), nullptr);
  mSettings.SetGridSize(50);
  mSettings.SetGridCellSize(3);
  mSettings.SetGridGroupSize(4);
  mSettings.SetGridHideSmallCells(true);
  mSettings.SetGridShowFull(false);
  mSettings.SetGridUnits(5);
  mSettings.SetSystemUnits(4);
  mSettings.SetSystemUnitsScale(1.0f);
  mSettings.SetEditorCameraPosX(100.0f);
  mSettings.SetEditorCameraPosY(200.0f);
  mSettings.SetEditorCameraPosZ(300.0f);
  const orvane::core::vector3df before(-4.0f, 5.0f, -6.0f);
  LevelCamera()->setPosition(before);

  auto options = std::make_unique<CMainOptions>(mWindow, wxID_ANY, "Options");
  CMainOptions& d = *options;
  EXPECT_EQ(grid->GetSize(), 50u);
  EXPECT_EQ(grid->GetCellSize(), 3u);
  EXPECT_EQ(grid->GetGroupSize(), 4u);
  EXPECT_TRUE(grid->IsHideSmallCells());
  EXPECT_FALSE(grid->IsShowFull());
  // Metres of grid in centimetres of system.
  EXPECT_FLOAT_EQ(grid->GetUnitScale(), 100.0f);
  EXPECT_EQ(LevelCamera()->getPosition(), before);

  d.m_textCtrlCameraX->SetValue("7");
  EXPECT_EQ(LevelCamera()->getPosition(), orvane::core::vector3df(7.0f, 200.0f, 300.0f));
  d.m_textCtrlCameraZ->SetValue("-1.5");
  EXPECT_EQ(LevelCamera()->getPosition(), orvane::core::vector3df(7.0f, 200.0f, -1.5f));

  // Later changes of the grid's fields and boxes reach the grid.
  d.m_textCtrlGridSize->SetValue("80");
  d.m_textCtrlUnitSize->SetValue("6");
  d.m_textCtrlUnitSubdivisions->SetValue("9");
  TickOption(d.m_checkBoxShowFullGrid, true);
  TickOption(d.m_checkBoxHideUnitSubdivisions, false);
  EXPECT_EQ(grid->GetSize(), 80u);
  EXPECT_EQ(grid->GetCellSize(), 6u);
  EXPECT_EQ(grid->GetGroupSize(), 9u);
  EXPECT_TRUE(grid->IsShowFull());
  EXPECT_FALSE(grid->IsHideSmallCells());
  // A refused text leaves the grid as it was.
  d.m_textCtrlGridSize->SetValue("0");
  EXPECT_EQ(grid->GetSize(), 80u);

  // The unit scale: grid unit over system unit times its scale, 1 when that is 0.
  d.m_textCtrlSystemUnitsScale->SetValue("0");
  EXPECT_FLOAT_EQ(grid->GetUnitScale(), 1.0f);
  d.m_textCtrlSystemUnitsScale->SetValue("2");
  EXPECT_FLOAT_EQ(grid->GetUnitScale(), 50.0f);
  ChooseOption(d.m_choiceSystemUnits, 5);
  EXPECT_FLOAT_EQ(grid->GetUnitScale(), 0.5f);
  ChooseOption(d.m_choiceUnitSize, 6);
  EXPECT_FLOAT_EQ(grid->GetUnitScale(), 500.0f);
  options.reset();
  mWindow->RemoveGrid();
}

TEST_F(OptionsWindowMainGui, MipmapsAndFogFollowTheirBoxes) {
  if (!ShowWindowWithViewports()) return;
  orvane::video::IVideoDriver* driver = CMainOrvaneDevice::GetSingleton()->GetDevice()->getVideoDriver();
  auto* scene = dynamic_cast<CCustomSceneManager*>(CMainOrvaneDevice::GetSingleton()->GetSceneManager());
  ASSERT_NE(driver, nullptr);
  ASSERT_NE(scene, nullptr);
  CLevelObject::ResetFog();
  CBaseProperty* range = Make("FogRange", "vector2d", "10, 50", "SYNC_FOG");
  CLevelObject::SetFogParameter(range);
  auto options = std::make_unique<CMainOptions>(mWindow, wxID_ANY, "Options");
  CMainOptions& d = *options;

  TickOption(d.m_checkBoxDisableMipmaps, true);
  EXPECT_TRUE(mSettings.IsDisableMipmaps());
  EXPECT_FALSE(driver->getOption(orvane::video::EVDO_TEXTURE_MIPMAPS));
  TickOption(d.m_checkBoxDisableMipmaps, false);
  EXPECT_TRUE(driver->getOption(orvane::video::EVDO_TEXTURE_MIPMAPS));

  TickOption(d.m_checkBoxDisableFog, true);
  EXPECT_TRUE(mSettings.IsDisableFog());
  EXPECT_GT(scene->GetFog(0).range.X, 1000000.0f);
  TickOption(d.m_checkBoxDisableFog, false);
  EXPECT_FLOAT_EQ(scene->GetFog(0).range.X, 10.0f);
  EXPECT_FLOAT_EQ(scene->GetFog(0).range.Y, 50.0f);
  options.reset();
  CLevelObject::ResetFog();
  delete range;
}

TEST_F(OptionsWindowMainGui, OptionsCommandRefreshesShowsAndFocusesOkAndCloseHide) {
  AddTemplate("Crate", "", lanthorn::test::PARTS_NONE);
  mSettings.SetSelectionMapEntry(0, "Crate");
  if (!MakeWindow()) return;
  mWindow->Show();
  COptionsWindow* options = mWindow->GetOptionsWindow();
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(options->GetId(), 6215);
  EXPECT_EQ(options->GetParent(), mWindow);
  EXPECT_FALSE(options->IsShown());
  auto* first = dynamic_cast<wxChoice*>(options->FindWindow(6222));
  ASSERT_NE(first, nullptr);
  // Built before the command: the templates only, nothing chosen.
  EXPECT_EQ(first->GetSelection(), wxNOT_FOUND);

  Choose(6048);
  EXPECT_TRUE(options->IsShown());
  ASSERT_EQ(first->GetCount(), 2u);
  EXPECT_EQ(first->GetString(0), "[none]");
  EXPECT_EQ(first->GetStringSelection(), "Crate");
  EXPECT_TRUE(PumpUntil([&] {
    for (wxWindow* focus = wxWindow::FindFocus(); focus != nullptr; focus = focus->GetParent())
      if (focus == options) return true;
    return false;
  }));
  SaveScreenshot(options, "OptionsWindowMainGui.png");

  // OK hides it; the dialog stays for the next command.
  wxWindow* button = options->FindWindow(wxID_OK);
  ASSERT_NE(button, nullptr);
  wxCommandEvent ok(wxEVT_COMMAND_BUTTON_CLICKED, wxID_OK);
  ok.SetEventObject(button);
  button->GetEventHandler()->ProcessEvent(ok);
  EXPECT_TRUE(PumpUntil([&] { return !options->IsShown(); }));
  Choose(6048);
  EXPECT_TRUE(options->IsShown());
  options->Close(false);
  EXPECT_TRUE(PumpUntil([&] { return !options->IsShown(); }));
  EXPECT_EQ(mWindow->GetOptionsWindow(), options);
}

// As the Options command shows it: no window of the dialog reads "label",
// and every control of the Autosave section lies inside the dialog's client
// area and inside the part of the "General" page that shows.
TEST_F(OptionsWindowMainGui, TheShownDialogHasNoPlaceholderAndItsAutosaveSectionInside) {
  if (!MakeWindow()) return;
  mWindow->Show();
  // The main window's dialog is a COptionsWindow and no CMainOptions: its
  // controls are reached through the members CMainOptions names.
  COptionsWindow* options = mWindow->GetOptionsWindow();
  ASSERT_NE(options, nullptr);
  Choose(6048);
  ASSERT_TRUE(PumpUntil([&] { return (options->*&CMainOptions::m_checkBoxAutosave)->IsShownOnScreen(); }));
  EXPECT_EQ((options->*&CMainOptions::m_notebook)->GetSelection(), 0);

  std::vector<wxString> labels;
  const std::function<void(wxWindow*)> walk = [&](wxWindow* window) {
    labels.push_back(window->GetLabel());
    for (wxWindow* child : window->GetChildren()) walk(child);
  };
  walk(options);
  EXPECT_EQ(std::count(labels.begin(), labels.end(), wxString("label")), 0);

  const wxRect client(options->ClientToScreen(wxPoint(0, 0)), options->GetClientSize());
  wxWindow* page = options->*&CMainOptions::m_scrolledWindowGeneral;
  const wxRect shown(page->ClientToScreen(wxPoint(0, 0)), page->GetClientSize());
  for (wxWindow* control : std::initializer_list<wxWindow*>{
           options->*&CMainOptions::m_checkBoxBackupOnSave, options->*&CMainOptions::m_checkBoxAllowForceLoad,
           options->*&CMainOptions::m_checkBoxAutosave, options->*&CMainOptions::m_textCtrlAutosaveInterval,
           options->*&CMainOptions::m_staticTextSeconds}) {
    SCOPED_TRACE(control->GetLabel().utf8_string());
    const wxRect rect = control->GetScreenRect();
    EXPECT_TRUE(client.Contains(rect)) << rect.x << "," << rect.y << " " << rect.width << "x" << rect.height
                                       << " in " << client.x << "," << client.y << " " << client.width << "x"
                                       << client.height;
    EXPECT_TRUE(shown.Contains(rect)) << rect.y << "+" << rect.height << " in " << shown.y << "+" << shown.height;
  }
  SaveScreenshot(options, "OptionsWindowMainGui.General.png");
}

}  // namespace options_window_main_gui_test
