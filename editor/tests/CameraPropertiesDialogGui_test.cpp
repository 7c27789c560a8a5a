// The camera-properties dialog of the main window on a display: opened from
// the status bar's camera button, its three pages bound to the settings'
// camera records; slider moves, typed numbers, the log-scale switch and the
// style choice edit the records at once and reach the bound cameras; bad
// numbers and bad stored records change nothing that they should not.
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/notebook.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <tinyxml.h>

#include "Camera/EditorCamera.h"
#include "MainWindow/MainStatusBar.h"
#include "MainWindow/PanelSliderCamera.h"
#include "formTable.h"
#include "mainWindowFixture.h"
#include "renderDeviceWindow.h"

namespace camera_properties_dialog_gui_test {

// Names of the controls the tests reach. The dialog, its pages and their
// value panels are the editor's own classes, never these: the controls are
// read through the members these name, into the views below.
class CDialogMembers : public CCameraPropertiesDialog {
 public:
  using CameraPropertiesDlg::m_buttonCancel;
  using CameraPropertiesDlg::m_buttonOk;
  using CameraPropertiesDlg::m_notebookCameras;
  using CameraPropertiesDlg::m_panelEffects;
  using CameraPropertiesDlg::m_panelGOL;
  using CameraPropertiesDlg::m_panelLevel;
};

class CPageMembers : public CCameraPropertiesPanel {
 public:
  using CPanelCamera::m_choiceCameraStyle;
  using CPanelCamera::m_panelFarClip;
  using CPanelCamera::m_panelFOV;
  using CPanelCamera::m_panelPanSensitivity;
  using CPanelCamera::m_panelRotateSensitivity;
  using CPanelCamera::m_panelZNear;
  using CPanelCamera::m_panelZoomSensitivity;
  using CPanelCamera::m_staticTextCameraStyle;
};

class CSliderMembers : public CPanelSliderCamera {
 public:
  using CPanelSlider::m_checkBoxLogScale;
  using CPanelSlider::m_sizerBox;
  using CPanelSlider::m_sliderValue;
  using CPanelSlider::m_textCtrlMax;
  using CPanelSlider::m_textCtrlMin;
  using CPanelSlider::m_textCtrlValue;
};

// The dialog and the controls it made; `->` reaches the dialog itself.
struct SDialogParts {
  explicit SDialogParts(CCameraPropertiesDialog* dialog)
      : self(dialog),
        m_buttonCancel(dialog->*&CDialogMembers::m_buttonCancel),
        m_buttonOk(dialog->*&CDialogMembers::m_buttonOk),
        m_notebookCameras(dialog->*&CDialogMembers::m_notebookCameras),
        m_panelEffects(dialog->*&CDialogMembers::m_panelEffects),
        m_panelGOL(dialog->*&CDialogMembers::m_panelGOL),
        m_panelLevel(dialog->*&CDialogMembers::m_panelLevel) {}
  CCameraPropertiesDialog* operator->() const { return self; }
  CCameraPropertiesDialog* self;
  wxButton* m_buttonCancel;
  wxButton* m_buttonOk;
  wxNotebook* m_notebookCameras;
  CCameraPropertiesPanel* m_panelEffects;
  CCameraPropertiesPanel* m_panelGOL;
  CCameraPropertiesPanel* m_panelLevel;
};

// A camera page and its controls.
struct SPageParts {
  explicit SPageParts(CCameraPropertiesPanel* page)
      : m_choiceCameraStyle(page->*&CPageMembers::m_choiceCameraStyle),
        m_panelFarClip(page->*&CPageMembers::m_panelFarClip),
        m_panelFOV(page->*&CPageMembers::m_panelFOV),
        m_panelPanSensitivity(page->*&CPageMembers::m_panelPanSensitivity),
        m_panelRotateSensitivity(page->*&CPageMembers::m_panelRotateSensitivity),
        m_panelZNear(page->*&CPageMembers::m_panelZNear),
        m_panelZoomSensitivity(page->*&CPageMembers::m_panelZoomSensitivity),
        m_staticTextCameraStyle(page->*&CPageMembers::m_staticTextCameraStyle) {}
  wxChoice* m_choiceCameraStyle;
  CPanelSliderCamera* m_panelFarClip;
  CPanelSliderCamera* m_panelFOV;
  CPanelSliderCamera* m_panelPanSensitivity;
  CPanelSliderCamera* m_panelRotateSensitivity;
  CPanelSliderCamera* m_panelZNear;
  CPanelSliderCamera* m_panelZoomSensitivity;
  wxStaticText* m_staticTextCameraStyle;
};

// A value panel and its controls; `->` reaches the panel itself.
struct SSliderParts {
  explicit SSliderParts(CPanelSliderCamera* panel)
      : self(panel),
        m_checkBoxLogScale(panel->*&CSliderMembers::m_checkBoxLogScale),
        m_sizerBox(panel->*&CSliderMembers::m_sizerBox),
        m_sliderValue(panel->*&CSliderMembers::m_sliderValue),
        m_textCtrlMax(panel->*&CSliderMembers::m_textCtrlMax),
        m_textCtrlMin(panel->*&CSliderMembers::m_textCtrlMin),
        m_textCtrlValue(panel->*&CSliderMembers::m_textCtrlValue) {}
  CPanelSliderCamera* operator->() const { return self; }
  CPanelSliderCamera* self;
  wxCheckBox* m_checkBoxLogScale;
  wxStaticBoxSizer* m_sizerBox;
  wxSlider* m_sliderValue;
  wxTextCtrl* m_textCtrlMax;
  wxTextCtrl* m_textCtrlMin;
  wxTextCtrl* m_textCtrlValue;
};

SPageParts Page(CCameraPropertiesPanel* page) { return SPageParts(page); }
SSliderParts Slider(CPanelSliderCamera* panel) { return SSliderParts(panel); }

class CameraPropertiesDialogGui : public lanthorn::test::MainWindowFixture {
 protected:
  bool Open() {
    if (!MakeWindow()) return false;
    mWindow->Show();
    return true;
  }
  SDialogParts Dialog() { return SDialogParts(mWindow->GetCameraPropertiesDialog()); }
  CCameraProperties& Record(unsigned index) { return *mSettings.GetCameraProperties(index); }
  void ClickCameraButton() {
    wxWindow* button = mWindow->GetMainStatusBar()->GetCameraSettingsButton();
    ASSERT_TRUE(PumpUntil([&] { return button->IsShownOnScreen(); }));
    ClickWindowAt(button, wxPoint(button->GetClientSize().x / 2, button->GetClientSize().y / 2));
    ASSERT_TRUE(PumpUntil([&] { return Dialog()->IsShownOnScreen(); }));
  }
  // Text typed into the panel's text and Enter pressed, on the keyboard.
  void Type(wxTextCtrl* text, const std::string& typed) {
    ASSERT_TRUE(PumpUntil([&] { return text->IsShownOnScreen(); }));
    FocusOn(text);
    text->ChangeValue("");
    wxUIActionSimulator keys;
    keys.Text(typed.c_str());
    ASSERT_TRUE(PumpUntil([&] { return text->GetValue() == typed; })) << text->GetValue();
    keys.Char(WXK_RETURN);
    // The panel then shows the value's fields again, formatted.
    ASSERT_TRUE(PumpUntil([&] { return text->GetValue() != typed; }));
  }
  // Text typed over the text's own and the focus moved on with Tab.
  void TypeAndLeaveWithTab(wxTextCtrl* text, const std::string& typed) {
    ASSERT_TRUE(PumpUntil([&] { return text->IsShownOnScreen(); }));
    FocusOn(text);
    text->SelectAll();
    wxUIActionSimulator keys;
    keys.Text(typed.c_str());
    ASSERT_TRUE(PumpUntil([&] { return text->GetValue() == typed; })) << text->GetValue();
    keys.Char(WXK_TAB);
    ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() != text; }));
  }
  // The slider moved as a drag ends: the position and its final event.
  static void MoveSlider(const SSliderParts& panel, int position) {
    panel.m_sliderValue->SetValue(position);
    wxScrollEvent event(wxEVT_SCROLL_CHANGED, panel.m_sliderValue->GetId(), position, wxHORIZONTAL);
    event.SetEventObject(panel.m_sliderValue);
    panel.m_sliderValue->GetEventHandler()->ProcessEvent(event);
  }
  static void Choose(const SPageParts& page, int selection) {
    page.m_choiceCameraStyle->SetSelection(selection);
    wxCommandEvent event(wxEVT_CHOICE, page.m_choiceCameraStyle->GetId());
    event.SetEventObject(page.m_choiceCameraStyle);
    event.SetInt(selection);
    page.m_choiceCameraStyle->GetEventHandler()->ProcessEvent(event);
  }
};

// The pages in order with their records, each value panel on its value, the
// sliders showing the records' values.
TEST_F(CameraPropertiesDialogGui, PagesShowTheirRecordsInTheirOrder) {
  if (!Open()) return;
  ClickCameraButton();
  const SDialogParts d = Dialog();
  EXPECT_EQ(d->GetTitle(), "Camera Properties");
  EXPECT_EQ(d->GetSize(), wxSize(557, 674));
  ASSERT_EQ(d.m_notebookCameras->GetPageCount(), 3u);
  struct SPage {
    const char* caption;
    CCameraPropertiesPanel* panel;
    unsigned record;
  };
  const SPage pages[] = {{"Level Editor", d.m_panelLevel, 0}, {"GOL Editor", d.m_panelGOL, 2},
                         {"Effects", d.m_panelEffects, 1}};
  EXPECT_EQ(d.m_notebookCameras->GetSelection(), 0);
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(pages[i].caption);
    EXPECT_EQ(d.m_notebookCameras->GetPageText(i), pages[i].caption);
    EXPECT_EQ(d.m_notebookCameras->GetPage(i), pages[i].panel);
    const SPageParts page = Page(pages[i].panel);
    CCameraProperties& record = Record(pages[i].record);
    const std::vector<std::pair<CPanelSliderCamera*, LimitedValueFloat*>> values = {
        {page.m_panelFarClip, &record.GetFarClip()},
        {page.m_panelFOV, &record.GetFov()},
        {page.m_panelZNear, &record.GetZNear()},
        {page.m_panelPanSensitivity, &record.GetPanSensitivity()},
        {page.m_panelZoomSensitivity, &record.GetZoomSensitivity()},
        {page.m_panelRotateSensitivity, &record.GetRotateSensitivity()}};
    for (const auto& [panel, value] : values) {
      const SSliderParts slider = Slider(panel);
      EXPECT_EQ(slider->GetModel(), value);
      EXPECT_EQ(slider.m_sizerBox->GetStaticBox()->GetLabel().utf8_string(), value->GetName());
      EXPECT_EQ(slider.m_sliderValue->GetMin(), 0);
      EXPECT_EQ(slider.m_sliderValue->GetMax(), 10000);
      EXPECT_EQ(slider.m_sliderValue->GetValue(),
                ValueToSliderPosition(value->GetValue(), value->GetMin(), value->GetMax(), 0, 10000, false));
      EXPECT_EQ(slider.m_textCtrlValue->GetValue(), wxString::Format("%f", static_cast<double>(value->GetValue())));
      EXPECT_EQ(slider.m_textCtrlMin->GetValue(), wxString::Format("%f", static_cast<double>(value->GetMin())));
      EXPECT_EQ(slider.m_textCtrlMax->GetValue(), wxString::Format("%f", static_cast<double>(value->GetMax())));
    }
    d.m_notebookCameras->SetSelection(i);
    ASSERT_TRUE(PumpUntil([&] { return pages[i].panel->IsShownOnScreen(); }));
    SaveScreenshot(d.self, std::string("CameraPropertiesDialog") + std::to_string(i) + "Gui.png");
  }
}

TEST_F(CameraPropertiesDialogGui, SlidersAndTextsEditTheRecord) {
  if (!Open()) return;
  ClickCameraButton();
  const SPageParts page = Page(Dialog().m_panelLevel);
  CCameraProperties& record = Record(0);

  // With the default records the near clip's range is 1 to 1.
  const SSliderParts zNear = Slider(page.m_panelZNear);
  EXPECT_EQ(record.GetZNear().GetMin(), 1.0f);
  EXPECT_EQ(record.GetZNear().GetMax(), 1.0f);
  EXPECT_EQ(zNear.m_sliderValue->GetValue(), 0);
  MoveSlider(zNear, 7000);
  EXPECT_EQ(record.GetZNear().GetValue(), 1.0f);
  EXPECT_EQ(zNear.m_sliderValue->GetValue(), 0);

  // FOV: maximum 250 keeps 90, then 50 brings the value down.
  const SSliderParts fov = Slider(page.m_panelFOV);
  record.GetFov().Set(90.0f, 0.0f, 180.0f);
  Type(fov.m_textCtrlMax, "250");
  EXPECT_EQ(record.GetFov().GetMax(), 250.0f);
  EXPECT_EQ(record.GetFov().GetValue(), 90.0f);
  Type(fov.m_textCtrlMax, "50");
  EXPECT_EQ(record.GetFov().GetMax(), 50.0f);
  EXPECT_EQ(record.GetFov().GetValue(), 50.0f);
  EXPECT_EQ(fov.m_textCtrlValue->GetValue(), "50.000000");

  // A letter in a minimum sets 0.
  const SSliderParts pan = Slider(page.m_panelPanSensitivity);
  record.GetPanSensitivity().Set(5.0f, 2.0f, 10.0f);
  Type(pan.m_textCtrlMin, "x");
  EXPECT_EQ(record.GetPanSensitivity().GetMin(), 0.0f);
  EXPECT_EQ(pan.m_textCtrlMin->GetValue(), "0.000000");

  // "Log Scale" on the zoom sensitivity, 0 to 100 at 50.
  const SSliderParts zoom = Slider(page.m_panelZoomSensitivity);
  record.GetZoomSensitivity().Set(50.0f, 0.0f, 100.0f);
  EXPECT_FALSE(zoom.m_checkBoxLogScale->GetValue());
  ClickWindowAt(zoom.m_checkBoxLogScale, wxPoint(8, zoom.m_checkBoxLogScale->GetClientSize().y / 2));
  ASSERT_TRUE(PumpUntil([&] { return zoom.m_checkBoxLogScale->GetValue(); }));
  EXPECT_TRUE(record.GetZoomSensitivity().IsLogarithmic());
  EXPECT_EQ(zoom.m_sliderValue->GetValue(), 9498);
  SaveScreenshot(Dialog().self, "CameraPropertiesDialogEditedGui.png");
}

// Typed texts that are no finite float leave the value as it was and show
// it again; no camera gets a non-finite value.
TEST_F(CameraPropertiesDialogGui, NonFiniteTextsChangeNothing) {
  if (!Open()) return;
  ClickCameraButton();
  const SSliderParts fov = Slider(Page(Dialog().m_panelLevel).m_panelFOV);
  LimitedValueFloat& value = Record(0).GetFov();
  value.Set(60.0f, 10.0f, 120.0f);
  for (const char* typed : {"nan", "inf", "-inf", "1e40", "-1e300"}) {
    for (wxTextCtrl* text : {fov.m_textCtrlMin, fov.m_textCtrlValue, fov.m_textCtrlMax}) {
      SCOPED_TRACE(std::string(typed) + " in " + std::to_string(text == fov.m_textCtrlMin   ? 0
                                                              : text == fov.m_textCtrlValue ? 1
                                                                                            : 2));
      Type(text, typed);
      EXPECT_EQ(value.GetMin(), 10.0f);
      EXPECT_EQ(value.GetValue(), 60.0f);
      EXPECT_EQ(value.GetMax(), 120.0f);
      EXPECT_EQ(fov.m_textCtrlValue->GetValue(), "60.000000");
    }
  }
}

// Records read from a settings file with inverted or non-finite ranges show
// without assertion and slider moves give finite values inside them.
TEST_F(CameraPropertiesDialogGui, BadStoredRangesShowAndStayFinite) {
  if (!Open()) return;
  const char* stored[] = {"<FOV min=\"120\" max=\"10\" value=\"60\" logarithmicScale=\"0\"/>",
                          "<FOV min=\"nan\" max=\"inf\" value=\"-inf\" logarithmicScale=\"1\"/>"};
  for (const char* text : stored) {
    SCOPED_TRACE(text);
    TiXmlDocument document;
    document.Parse(text);
    Record(0).GetFov().Load(document.RootElement());
    Dialog()->FillPanels();
    const SSliderParts fov = Slider(Page(Dialog().m_panelLevel).m_panelFOV);
    for (int position : {0, 5000, 10000}) {
      MoveSlider(fov, position);
      const LimitedValueFloat& value = Record(0).GetFov();
      EXPECT_TRUE(std::isfinite(value.GetValue()));
      EXPECT_LE(value.GetMin(), value.GetValue());
      EXPECT_LE(value.GetValue(), value.GetMax());
    }
  }
}

// The engine device of the level windows, staged for this suite.
struct SCameraDialogEngineDevice : lanthorn::test::SStagedEngineDevice {
  SCameraDialogEngineDevice() : SStagedEngineDevice("lanthorn-camera-properties-dialog") {}
};

class CameraPropertiesDialogViewportsGui : private SCameraDialogEngineDevice, public CameraPropertiesDialogGui {};

// A scheme chosen on the level page reaches every camera bound to record 0;
// each of the seven schemes has its entry, a number past them selects none.
TEST_F(CameraPropertiesDialogViewportsGui, SchemeChangeReachesTheBoundCameras) {
  if (!ShowWindowWithViewports()) return;
  ClickCameraButton();
  const SPageParts page = Page(Dialog().m_panelLevel);
  Record(0).SetScheme(1);
  EXPECT_EQ(page.m_choiceCameraStyle->GetSelection(), 1);
  Choose(page, 4);
  EXPECT_EQ(Record(0).GetScheme(), 4);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    CEditorCamera* camera = mWindow->GetLevelWindow(i)->GetCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->GetControlScheme(), 4u);
  }
  Record(0).SetScheme(6);
  EXPECT_EQ(page.m_choiceCameraStyle->GetStringSelection(), "Quorl");
  Dialog()->FillPanels();
  EXPECT_EQ(page.m_choiceCameraStyle->GetStringSelection(), "Quorl");
  Dialog().m_panelLevel->SelectScheme(7);
  EXPECT_EQ(page.m_choiceCameraStyle->GetSelection(), wxNOT_FOUND);
}

// A number typed into a text and left with Tab is taken, as the other forms
// take a field's text when it loses the focus and as Enter takes it here; the
// cameras bound to the record follow. A text left unedited changes nothing.
TEST_F(CameraPropertiesDialogViewportsGui, ANumberTypedAndLeftWithTabIsTaken) {
  if (!ShowWindowWithViewports()) return;
  ClickCameraButton();
  const SSliderParts pan = Slider(Page(Dialog().m_panelLevel).m_panelPanSensitivity);
  LimitedValueFloat& value = Record(0).GetPanSensitivity();
  value.Set(8.0f, 0.0f, 100.0f);
  struct Case {
    wxTextCtrl* text;
    const char* typed;
    float (LimitedValueFloat::*field)() const;
    float expected;
  } cases[] = {
      {pan.m_textCtrlValue, "25", &LimitedValueFloat::GetValue, 25.0f},
      {pan.m_textCtrlMax, "60", &LimitedValueFloat::GetMax, 60.0f},
      {pan.m_textCtrlMin, "2", &LimitedValueFloat::GetMin, 2.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    TypeAndLeaveWithTab(c.text, c.typed);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(PumpUntil([&] { return (value.*c.field)() == c.expected; })) << (value.*c.field)();
    EXPECT_EQ(c.text->GetValue(), wxString::Format("%f", static_cast<double>(c.expected)));
  }
  EXPECT_EQ(value.GetValue(), 25.0f);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    CEditorCamera* camera = mWindow->GetLevelWindow(i)->GetCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->GetPanSensitivity(), 25.0f);
  }
  // Through the value text without typing: nothing is set again.
  value.Set(1.0f / 3.0f, 0.0f, 100.0f);
  FocusOn(pan.m_textCtrlValue);
  wxUIActionSimulator().Char(WXK_TAB);
  ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() != pan.m_textCtrlValue; }));
  EXPECT_EQ(value.GetValue(), 1.0f / 3.0f);
  SaveScreenshot(Dialog().self, "CameraPropertiesDialogTabGui.png");
}

// A text that is given its own number again, by typing it and leaving with
// Tab, shows the number's formatted text; a text typed into and not taken
// shows the value again when the dialog is filled or opened again.
TEST_F(CameraPropertiesDialogViewportsGui, TextsShowTheValueAgainAfterTypingTheirOwnNumber) {
  if (!ShowWindowWithViewports()) return;
  ClickCameraButton();
  const SSliderParts pan = Slider(Page(Dialog().m_panelLevel).m_panelPanSensitivity);
  LimitedValueFloat& value = Record(0).GetPanSensitivity();
  value.Set(8.0f, 0.0f, 100.0f);
  const struct {
    wxTextCtrl* text;
    const char* typed;
    const char* shown;
  } cases[] = {
      {pan.m_textCtrlValue, "8", "8.000000"},
      {pan.m_textCtrlMin, "0", "0.000000"},
      {pan.m_textCtrlMax, "100", "100.000000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    ASSERT_TRUE(PumpUntil([&] { return c.text->IsShownOnScreen(); }));
    EXPECT_EQ(c.text->GetValue(), c.shown);
    TypeAndLeaveWithTab(c.text, c.typed);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(PumpUntil([&] { return c.text->GetValue() == c.shown; })) << c.text->GetValue();
  }
  EXPECT_EQ(value.GetValue(), 8.0f);
  EXPECT_EQ(value.GetMin(), 0.0f);
  EXPECT_EQ(value.GetMax(), 100.0f);

  // Typed, neither entered nor left: a fill shows the value again.
  FocusOn(pan.m_textCtrlValue);
  pan.m_textCtrlValue->SelectAll();
  wxUIActionSimulator().Text("55");
  ASSERT_TRUE(PumpUntil([&] { return pan.m_textCtrlValue->GetValue() == "55"; }));
  Dialog()->FillPanels();
  EXPECT_EQ(pan.m_textCtrlValue->GetValue(), "8.000000");
  EXPECT_EQ(value.GetValue(), 8.0f);

  // Closed and opened again: the same texts, and a value changed meanwhile.
  Dialog()->Hide();
  value.Set(9.5f, 0.0f, 100.0f);
  ClickCameraButton();
  EXPECT_EQ(pan.m_textCtrlValue->GetValue(), "9.500000");
  EXPECT_EQ(pan.m_textCtrlMin->GetValue(), "0.000000");
  EXPECT_EQ(pan.m_textCtrlMax->GetValue(), "100.000000");
  SaveScreenshot(Dialog().self, "CameraPropertiesDialogOwnNumberGui.png");
}

// Each opening rebinds: one view of the dialog per record and value.
TEST_F(CameraPropertiesDialogGui, OpeningTenTimesKeepsOneViewEach) {
  if (!Open()) return;
  ClickCameraButton();
  auto views = [&] {
    std::vector<size_t> counts;
    for (unsigned r = 0; r < 3; ++r) {
      CCameraProperties& record = Record(r);
      counts.push_back(record.GetSchemeModel().GetViews().size());
      for (LimitedValueFloat* value : {&record.GetFarClip(), &record.GetFov(), &record.GetZNear(),
                                       &record.GetPanSensitivity(), &record.GetZoomSensitivity(),
                                       &record.GetRotateSensitivity()})
        counts.push_back(value->GetViews().size());
    }
    return counts;
  };
  const std::vector<size_t> once = views();
  for (int i = 0; i < 10; ++i) {
    Dialog()->Hide();
    ClickCameraButton();
  }
  EXPECT_EQ(views(), once);
  // Closing the dialog for good leaves every record without its views.
  std::vector<size_t> without = once;
  for (size_t& count : without) --count;
  mWindow->GetCameraPropertiesDialog()->Destroy();
  ASSERT_TRUE(PumpUntil([&] { return views() == without; }));
}

// A reopening after a value let go of the dialog's view and controllers
// (and changed meanwhile) shows the value again and edits it again; the
// values that kept their connections keep one view each.
TEST_F(CameraPropertiesDialogGui, ReopeningAfterAValueLetGoConnectsItAgain) {
  if (!Open()) return;
  ClickCameraButton();
  CCameraProperties& record = Record(0);
  LimitedValueFloat& fov = record.GetFov();
  const SSliderParts slider = Slider(Page(Dialog().m_panelLevel).m_panelFOV);
  const size_t farClipViews = record.GetFarClip().GetViews().size();
  Dialog()->Hide();
  fov.DetachAllViews();
  fov.ModelBase::DetachAllItems();
  record.GetSchemeModel().DetachAllViews();
  fov.Set(40.0f, 0.0f, 80.0f);
  EXPECT_NE(slider.m_textCtrlValue->GetValue(), "40.000000");

  ClickCameraButton();
  EXPECT_EQ(slider->GetModel(), &fov);
  EXPECT_EQ(fov.GetViews().size(), 1u);
  EXPECT_EQ(record.GetSchemeModel().GetViews().size(), 1u);
  EXPECT_EQ(record.GetFarClip().GetViews().size(), farClipViews);
  EXPECT_EQ(slider.m_textCtrlValue->GetValue(), "40.000000");
  EXPECT_EQ(slider.m_sliderValue->GetValue(), 5000);
  MoveSlider(slider, 2500);
  EXPECT_EQ(fov.GetValue(), 20.0f);
  EXPECT_EQ(slider.m_textCtrlValue->GetValue(), "20.000000");
  // The scheme's view is back too: a scheme set on the record shows.
  record.SetScheme(1);
  EXPECT_EQ(Page(Dialog().m_panelLevel).m_choiceCameraStyle->GetSelection(), 1);
}

// OK hides the dialog, Cancel closes it; neither undoes an edit.
TEST_F(CameraPropertiesDialogGui, OkAndCancelKeepTheEdits) {
  if (!Open()) return;
  for (bool ok : {true, false}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    ClickCameraButton();
    const SSliderParts fov = Slider(Page(Dialog().m_panelLevel).m_panelFOV);
    Record(0).GetFov().Set(30.0f, 0.0f, 180.0f);
    Type(fov.m_textCtrlValue, ok ? "45" : "75");
    wxButton* button = ok ? Dialog().m_buttonOk : Dialog().m_buttonCancel;
    ClickWindowAt(button, wxPoint(button->GetClientSize().x / 2, button->GetClientSize().y / 2));
    ASSERT_TRUE(PumpUntil([&] { return !Dialog()->IsShown(); }));
    EXPECT_EQ(Record(0).GetFov().GetValue(), ok ? 45.0f : 75.0f);
  }
}

}  // namespace camera_properties_dialog_gui_test
