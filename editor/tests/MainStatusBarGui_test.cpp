// The main window's status bar on a display: its fields and tooltips, the
// snapping display, the camera presets and the sensitivity sliders bound to
// the level camera's record, and the places of its controls after a resize.
#include <string>

#include <gtest/gtest.h>
#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/menu.h>
#include <wx/slider.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/tooltip.h>

#include "LevelWindow/SnapDialog.h"
#include "MainWindow/CameraProperties.h"
#include "MainWindow/MainStatusBar.h"
#include "MainWindow/MainWindow.h"
#include "MainWindow/PanelSliderCamera.h"
#include "mainWindowFixture.h"
#include "wxGuiTest.h"

namespace {

class MainStatusBarGui : public lanthorn::test::MainWindowFixture {
 protected:
  // A false answer means there is no window or bar to test, so each test returns at once; m_bar
  // may be used only after true.
  bool Build() {
    if (!MakeWindow()) return false;
    m_bar = mWindow->GetMainStatusBar();
    return m_bar != nullptr;
  }
  // A reference into the settings, not a copy, so what a test writes here is what the bar reads
  // and follows.
  CCameraProperties& LevelCamera() { return *mSettings.GetCameraProperties(0); }
  // A window without a tooltip gives an empty string, so a comparison fails with a message where a
  // null pointer would crash.
  static wxString Tip(const wxWindow* window) {
    const wxToolTip* tip = window->GetToolTip();
    return tip ? tip->GetTip() : wxString();
  }
  // The handler has run by the time ProcessEvent returns, so results can be checked without
  // pumping events. The event carries no value or checked state; a handler has to read those from
  // the control.
  void Send(wxEventType type, int id) {
    wxCommandEvent event(type, id);
    event.SetEventObject(m_bar);
    m_bar->GetEventHandler()->ProcessEvent(event);
  }
  void ClickSnapCheck(bool on) {
    // SetValue on a wxCheckBox sends no event, so the click is completed by hand, after the new
    // state is in place.
    m_bar->GetSnapCheck()->SetValue(on);
    Send(wxEVT_CHECKBOX, CMainStatusBar::ID_SNAP_CHECK);
  }
  wxRect Field(int index) const {
    wxRect rect;
    m_bar->GetFieldRect(index, rect);
    return rect;
  }

  CMainStatusBar* m_bar = nullptr;
};

TEST_F(MainStatusBarGui, FieldsAndTooltipsAreThoseOfTheBar) {
  if (!Build()) return;
  ASSERT_EQ(m_bar->GetFieldsCount(), 7);
  // A negative width is a share of the space left over. The fixed fields take 670 pixels together,
  // and field 0 gets the rest.
  const int widths[7] = {-1, 90, 80, 40, 150, 150, 160};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(m_bar->GetStatusWidth(i), widths[i]) << i;
  EXPECT_EQ(m_bar->GetStatusText(0), "Standard Editor Mode");
  EXPECT_EQ(m_bar->GetName(), "statusBar");
  // Tall enough for the buttons.
  EXPECT_GE(m_bar->GetSize().y, m_bar->GetSnapButton()->GetSize().y + 4);
  EXPECT_EQ(Tip(m_bar->GetSnapCheck()), "Enable Movement Snap");
  EXPECT_EQ(Tip(m_bar->GetSnapButton()), "Change Translation Alignment Unit");
  EXPECT_EQ(Tip(m_bar->GetSchemeButton()), "Change Camera Scheme");
  EXPECT_EQ(Tip(m_bar->GetCameraSettingsButton()), "Change Camera Settings");
  const CCameraProperties& camera = LevelCamera();
  // The expected text is built from the camera record, so the test does not depend on the starting
  // sensitivities.
  EXPECT_EQ(
      Tip(m_bar->GetPanSlider()),
      wxString::Format("Pan Sensitivity - %f", static_cast<double>(camera.GetPanSensitivity().GetValue())));
  EXPECT_EQ(
      Tip(m_bar->GetZoomSlider()),
      wxString::Format("Zoom Sensitivity - %f", static_cast<double>(camera.GetZoomSensitivity().GetValue())));
  EXPECT_EQ(Tip(m_bar->GetRotateSlider()),
            wxString::Format("Rotate Sensitivity - %f",
                             static_cast<double>(camera.GetRotateSensitivity().GetValue())));
  // All three share the range 0 to 1000 whatever the limits of their sensitivities. At 146 pixels
  // a slider leaves 2 on each side of a 150 pixel field and 7 in the 160 pixel one.
  for (wxSlider* slider : {m_bar->GetPanSlider(), m_bar->GetZoomSlider(), m_bar->GetRotateSlider()}) {
    EXPECT_EQ(slider->GetMin(), 0);
    EXPECT_EQ(slider->GetMax(), 1000);
    EXPECT_EQ(slider->GetSize().x, 146);
  }
  // Written as plain numbers, so that a renumbering of the enum shows up here even though other
  // tests use its names.
  EXPECT_EQ(m_bar->GetSnapCheck()->GetId(), 6267);
  EXPECT_EQ(m_bar->GetSnapButton()->GetId(), 6268);
  EXPECT_EQ(m_bar->GetCameraSettingsButton()->GetId(), 6283);
  EXPECT_EQ(m_bar->GetSchemeButton()->GetId(), 6284);
  EXPECT_EQ(m_bar->GetPanSlider()->GetId(), 6295);
  EXPECT_EQ(m_bar->GetZoomSlider()->GetId(), 6296);
  EXPECT_EQ(m_bar->GetRotateSlider()->GetId(), 6297);
}

TEST_F(MainStatusBarGui, SnapDisplayFollowsTheCheckBoxAndTheSettings) {
  if (!Build()) return;
  struct SCase {
    const char* name;
    bool on;
    int mode;
    int units;
    int bitmap;  // shown bitmap, -1 none
    bool text;
  };
  const SCase cases[] = {
      {"off", false, 0, 16, -1, false},        {"vertices to vertices", true, 2, 16, 2, false},
      {"pivot to grid", true, 0, 16, 0, true}, {"vertices to grid", true, 1, 8, 1, true},
      {"unknown mode", true, 3, 8, -1, false},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Mode and units are set before the click, so the display checked afterwards reflects all
    // three values. For "vertices to grid", mode 1 with 8 units must show bitmap 1 and the label
    // "8".
    mSettings.SetSnapMovementMode(c.mode);
    mSettings.SetSnapMovementUnits(c.units);
    ClickSnapCheck(c.on);
    EXPECT_EQ(mSettings.IsSnapMovement(), c.on);
    // With -1 the comparison is false for each index, so all three bitmaps must be hidden.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(m_bar->GetSnapBitmap(i)->IsShown(), i == c.bitmap) << i;
    EXPECT_EQ(m_bar->GetSnapText()->IsShown(), c.text);
    // A hidden label may keep an old number, so its text is compared only when it is shown.
    if (c.text) {
      EXPECT_EQ(m_bar->GetSnapText()->GetLabel(), wxString::Format("%d", c.units));
    }
  }
}

TEST_F(MainStatusBarGui, PresetMenuWritesTheLevelCameraAndField2Follows) {
  if (!Build()) return;
  // Fixes the starting preset, because the loop below expects the check mark on item 0.
  LevelCamera().SetScheme(0);
  // The caller owns the menu that MakeSchemeMenu returns; the unique_ptr frees it.
  std::unique_ptr<wxMenu> menu(m_bar->MakeSchemeMenu());
  ASSERT_EQ(menu->GetMenuItemCount(), 7u);
  const char* const names[7] = {"Nyra", "Nyra 2", "Kovath", "Sevrin", "WASD+Mouse", "Drubble", "Quorl"};
  for (int i = 0; i < 7; ++i) {
    const wxMenuItem* item = menu->FindItem(6285 + i);
    ASSERT_NE(item, nullptr) << i;
    EXPECT_EQ(item->GetItemLabelText(), names[i]);
    EXPECT_TRUE(item->IsCheckable());
    EXPECT_EQ(item->IsChecked(), i == 0);
  }
  // Menu ids run on from 6285 in preset order, so 6289 is preset 4, "WASD+Mouse".
  Send(wxEVT_MENU, 6289);
  EXPECT_EQ(LevelCamera().GetScheme(), 4);
  EXPECT_EQ(m_bar->GetStatusText(2), "WASD+Mouse");
  // The check mark is looked for in a newly made menu, as the old one was built while preset 0 was
  // active.
  menu.reset(m_bar->MakeSchemeMenu());
  EXPECT_TRUE(menu->IsChecked(6289));
  EXPECT_FALSE(menu->IsChecked(6285));

  // Presets of 7 and above change nothing, from any road.
  m_bar->SetScheme(7);
  // 6292 to 6294 would be presets 7 to 9, for which the menu has no items. A command with such an
  // id must still leave the record and the field alone.
  for (int id : {6292, 6293, 6294}) Send(wxEVT_MENU, id);
  LevelCamera().GetSchemeModel().NotifyViews(9);
  EXPECT_EQ(LevelCamera().GetScheme(), 4);
  EXPECT_EQ(m_bar->GetStatusText(2), "WASD+Mouse");
}

TEST_F(MainStatusBarGui, SlidersWriteAndFollowTheSensitivities) {
  if (!Build()) return;
  CCameraProperties& camera = LevelCamera();
  // Moving the slider in code sends no event, so the record changes only with the Send below. The
  // top position must give exactly the maximum, with no rounding loss, as the floats are compared
  // for equality.
  m_bar->GetPanSlider()->SetValue(1000);
  Send(wxEVT_SLIDER, CMainStatusBar::ID_PAN_SLIDER);
  const float max = camera.GetPanSensitivity().GetMax();
  EXPECT_EQ(camera.GetPanSensitivity().GetValue(), max);
  EXPECT_EQ(Tip(m_bar->GetPanSlider()), wxString::Format("Pan Sensitivity - %f", static_cast<double>(max)));
  // Each question mark stands for one character, so the pattern asks for exactly six characters
  // after the last point it matches.
  EXPECT_TRUE(Tip(m_bar->GetPanSlider()).Matches("Pan Sensitivity - *.??????"));

  // The camera dialog writes the record; no slider event is handled.
  LimitedValueFloat& zoom = camera.GetZoomSensitivity();
  // A quarter of the way up the range. On a linear scale that would be position 250, but a
  // logarithmic one puts it elsewhere, so the expected position comes from the conversion
  // function.
  const float value = zoom.GetMin() + (zoom.GetMax() - zoom.GetMin()) / 4.0f;
  zoom.SetValue(value);
  const int position =
      ValueToSliderPosition(value, zoom.GetMin(), zoom.GetMax(), 0, 1000, zoom.IsLogarithmic());
  EXPECT_EQ(m_bar->GetZoomSlider()->GetValue(), position);
  EXPECT_EQ(Tip(m_bar->GetZoomSlider()),
            wxString::Format("Zoom Sensitivity - %f", static_cast<double>(value)));
}

TEST_F(MainStatusBarGui, ButtonsOpenTheSnapAndCameraDialogs) {
  if (!Build()) return;
  // The dialogs exist before they are first shown, so the pointers can be used here.
  EXPECT_FALSE(mWindow->GetSnapDialog()->IsShown());
  Send(wxEVT_BUTTON, CMainStatusBar::ID_SNAP_BUTTON);
  // Checked straight after Send, which works only because the dialog opens without blocking; a
  // modal one would hold the test inside the handler.
  EXPECT_TRUE(mWindow->GetSnapDialog()->IsShown());
  EXPECT_FALSE(mWindow->GetCameraPropertiesDialog()->IsShown());
  Send(wxEVT_BUTTON, CMainStatusBar::ID_CAMERA_SETTINGS_BUTTON);
  EXPECT_TRUE(mWindow->GetCameraPropertiesDialog()->IsShown());
}

TEST_F(MainStatusBarGui, ControlsKeepTheirPlacesInTheirFieldsAfterAResize) {
  if (!Build()) return;
  mWindow->Show();
  for (const wxSize size : {wxSize(1000, 700), wxSize(1240, 900)}) {
    SCOPED_TRACE(size.x);
    mWindow->SetSize(size);
    // The window system applies the new size later, so events are pumped until the bar has it. The
    // second pass waits for more than 1200 pixels, which the 1000 pixel window of the first cannot
    // meet.
    ASSERT_TRUE(PumpUntil([&] { return m_bar->GetSize().x > size.x - 40 && Field(0).width > 0; }))
        << m_bar->GetSize().x << " " << Field(0).width;
    // Sent by hand so that the controls are placed once more from the final field rectangles
    // before they are measured.
    wxSizeEvent resized(m_bar->GetSize(), m_bar->GetId());
    resized.SetEventObject(m_bar);
    m_bar->GetEventHandler()->ProcessEvent(resized);

    const wxRect snap = Field(1);
    const wxRect button = m_bar->GetSnapButton()->GetRect();
    // Right-aligned with a gap of 2: in a field at x 100 and 90 wide, a button 20 wide starts at
    // 168.
    EXPECT_EQ(button.x, snap.x + snap.width - button.width - 2);
    EXPECT_EQ(button.y, snap.y + (snap.height - button.height) / 2);
    // The check box is placed by the width of the button, not its own: with the button at 168 and
    // 20 wide, it starts at 147.
    EXPECT_EQ(m_bar->GetSnapCheck()->GetPosition().x, button.x - button.width - 1);
    // The three bitmaps share one place, which works because at most one of them is shown at a
    // time.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(m_bar->GetSnapBitmap(i)->GetPosition().x, snap.x + 2);
    const wxRect preset = Field(2);
    const wxRect schemeButton = m_bar->GetSchemeButton()->GetRect();
    EXPECT_EQ(schemeButton.x, preset.x + preset.width - schemeButton.width - 2);
    const std::pair<int, wxWindow*> centred[] = {{3, m_bar->GetCameraSettingsButton()},
                                                 {4, m_bar->GetPanSlider()},
                                                 {5, m_bar->GetZoomSlider()},
                                                 {6, m_bar->GetRotateSlider()}};
    for (const auto& [index, control] : centred) {
      const wxRect field = Field(index);
      const wxRect rect = control->GetRect();
      // Integer division drops the odd pixel, so the expected value has to be computed in the same
      // way as the placement.
      EXPECT_EQ(rect.x, field.x + (field.width - rect.width) / 2) << index;
      EXPECT_EQ(rect.y, field.y + (field.height - rect.height) / 2) << index;
    }
  }
  // Only prepares the picture: snapping on, pivot to grid, 16 units. The click then brings bitmap
  // 0 and the number into view.
  mSettings.SetSnapMovement(true);
  mSettings.SetSnapMovementMode(0);
  mSettings.SetSnapMovementUnits(16);
  ClickSnapCheck(true);
  SaveScreenshot(mWindow, "MainStatusBarGui_StatusBar.png");
}

}  // namespace
