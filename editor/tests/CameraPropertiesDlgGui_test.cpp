// The camera-properties forms as built on screen: the control trees of the
// dialog, the page and the value panel, their connect tables, and the
// disconnection of every one of them when the dialog is destroyed.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/notebook.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "MainWindow/PanelSliderCamera.h"
#include "formTable.h"
#include "wxGuiTest.h"

namespace camera_properties_dlg_gui_test {

using lanthorn::test::SFormItem;

class CDlgParts : public CameraPropertiesDlg {
 public:
  using CameraPropertiesDlg::CameraPropertiesDlg;
  using CameraPropertiesDlg::m_buttonCancel;
  using CameraPropertiesDlg::m_buttonOk;
  using CameraPropertiesDlg::m_connections;
  using CameraPropertiesDlg::m_notebookCameras;
  using CameraPropertiesDlg::m_panelEffects;
  using CameraPropertiesDlg::m_panelGOL;
  using CameraPropertiesDlg::m_panelLevel;
  using CameraPropertiesDlg::m_sizerButtons;
};

class CPanelParts : public CCameraPropertiesPanel {
 public:
  using CPanelCamera::m_choiceCameraStyle;
  using CPanelCamera::m_connections;
  using CPanelCamera::m_panelFarClip;
  using CPanelCamera::m_panelFOV;
  using CPanelCamera::m_panelPanSensitivity;
  using CPanelCamera::m_panelRotateSensitivity;
  using CPanelCamera::m_panelZNear;
  using CPanelCamera::m_panelZoomSensitivity;
  using CPanelCamera::m_staticTextCameraStyle;
};

class CSliderPanelParts : public CPanelSliderCamera {
 public:
  using CPanelSlider::m_checkBoxLogScale;
  using CPanelSlider::m_connections;
  using CPanelSlider::m_sizerBox;
  using CPanelSlider::m_sliderValue;
  using CPanelSlider::m_textCtrlMax;
  using CPanelSlider::m_textCtrlMin;
  using CPanelSlider::m_textCtrlValue;
};

// The six value panels of a page. The dialog's pages and panels are of the
// form's own classes: their members are reached through the members the
// Parts classes name, never by casting them to those classes.
std::vector<CPanelSliderCamera*> SliderPanels(CCameraPropertiesPanel* page) {
  return {page->*&CPanelParts::m_panelFarClip,         page->*&CPanelParts::m_panelFOV,
          page->*&CPanelParts::m_panelZNear,           page->*&CPanelParts::m_panelPanSensitivity,
          page->*&CPanelParts::m_panelZoomSensitivity, page->*&CPanelParts::m_panelRotateSensitivity};
}

class CameraPropertiesDlgGui : public WxGuiTest {
 protected:
  void SetUp() override {
    if (!StartWindows()) GTEST_SKIP() << "no display";
  }
  void TearDown() override { StopWindows(); }
};

TEST_F(CameraPropertiesDlgGui, BuildsItsThreeControlTrees) {
  auto dialog = std::make_unique<CDlgParts>(nullptr);
  CDlgParts& d = *dialog;
  EXPECT_EQ(d.GetTitle(), "Camera Properties");
  EXPECT_EQ(d.GetSize(), wxSize(557, 674));
  EXPECT_TRUE(d.HasFlag(wxRESIZE_BORDER));
  wxSizer* top = d.GetSizer();
  ASSERT_NE(top, nullptr);
  ASSERT_EQ(top->GetItemCount(), 2u);
  EXPECT_EQ(top->GetItem(size_t{0})->GetWindow(), d.m_notebookCameras);
  EXPECT_EQ(top->GetItem(size_t{0})->GetProportion(), 1);
  EXPECT_EQ(top->GetItem(size_t{0})->GetFlag(), FormSizerFlags(top, wxALL | wxEXPAND));
  EXPECT_EQ(top->GetItem(size_t{1})->GetSizer(), d.m_sizerButtons);
  EXPECT_EQ(top->GetItem(size_t{1})->GetFlag(), FormSizerFlags(top, wxEXPAND));
  EXPECT_EQ(d.m_sizerButtons->GetAffirmativeButton(), d.m_buttonOk);
  EXPECT_EQ(d.m_sizerButtons->GetCancelButton(), d.m_buttonCancel);
  const char* captions[] = {"Level Editor", "GOL Editor", "Effects"};
  CCameraPropertiesPanel* pages[] = {d.m_panelLevel, d.m_panelGOL, d.m_panelEffects};
  ASSERT_EQ(d.m_notebookCameras->GetPageCount(), 3u);
  EXPECT_EQ(d.m_notebookCameras->GetSelection(), 0);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(d.m_notebookCameras->GetPageText(i), captions[i]);
    EXPECT_EQ(d.m_notebookCameras->GetPage(i), pages[i]);
  }

  // The page: the style row, then the six value panels.
  CCameraPropertiesPanel& page = *d.m_panelLevel;
  std::vector<SFormItem> pageTree = {
      {0, "box H", nullptr, 0, wxEXPAND, 5},
      {1, "wxStaticText \"Camera Style:\"", (page.*&CPanelParts::m_staticTextCameraStyle), 0,
       wxALL | wxALIGN_CENTER, 5},
      {1, "wxChoice", (page.*&CPanelParts::m_choiceCameraStyle), 0, wxALL | wxALIGN_CENTER, 5}};
  for (CPanelSliderCamera* panel : SliderPanels(&page)) {
    EXPECT_NE(dynamic_cast<CPanelSliderCamera*>(static_cast<wxWindow*>(panel)), nullptr);
    pageTree.push_back({0, "wxPanel", panel, 1, wxALL | wxEXPAND, 5});
  }
  lanthorn::test::ExpectControlTree(&page, "box V", pageTree);
  // Entry i is control scheme i: all seven of them.
  const char* styles[] = {"Nyra", "Nyra 2", "Kovath", "Sevrin", "WASD + Mouse", "Drubble", "Quorl"};
  ASSERT_EQ((page.*&CPanelParts::m_choiceCameraStyle)->GetCount(), 7u);
  for (unsigned i = 0; i < 7; ++i)
    EXPECT_EQ((page.*&CPanelParts::m_choiceCameraStyle)->GetString(i), styles[i]);
  EXPECT_EQ((page.*&CPanelParts::m_choiceCameraStyle)->GetStringSelection(), "Sevrin");

  // The value panel, as the form builds it (the slider's range then set).
  CPanelSliderCamera& slider = *SliderPanels(&page)[0];
  const std::vector<SFormItem> sliderTree = {
      {0, "box V", nullptr, 1, wxEXPAND, 5},
      {1, "wxSlider", (slider.*&CSliderPanelParts::m_sliderValue), 0, wxALL | wxEXPAND | wxALIGN_CENTER, 0},
      {1, "box H", nullptr, 0, wxEXPAND, 5},
      {2, "wxTextCtrl", (slider.*&CSliderPanelParts::m_textCtrlMin), 0, wxALL, 2},
      {2, "wxCheckBox \"Log Scale\"", (slider.*&CSliderPanelParts::m_checkBoxLogScale), 0, wxALL, 5},
      {2, "spacer", nullptr, 0, 0, 5},
      {2, "wxTextCtrl", (slider.*&CSliderPanelParts::m_textCtrlValue), 0, wxALL | wxALIGN_CENTER, 2},
      {2, "spacer", nullptr, 1, wxEXPAND, 5},
      {2, "wxTextCtrl", (slider.*&CSliderPanelParts::m_textCtrlMax), 0, wxALL | wxALIGN_RIGHT, 2}};
  lanthorn::test::ExpectControlTree(&slider, "static V Far Clip:", sliderTree);
  EXPECT_EQ((slider.*&CSliderPanelParts::m_textCtrlMin)->GetValue(), "0");
  EXPECT_EQ((slider.*&CSliderPanelParts::m_textCtrlMax)->GetValue(), "100");
  EXPECT_TRUE((slider.*&CSliderPanelParts::m_textCtrlValue)->GetValue().empty());
  EXPECT_FALSE((slider.*&CSliderPanelParts::m_checkBoxLogScale)->GetValue());
  EXPECT_EQ((slider.*&CSliderPanelParts::m_sliderValue)->GetMax(), 10000);
  for (wxTextCtrl* text :
       {(slider.*&CSliderPanelParts::m_textCtrlMin), (slider.*&CSliderPanelParts::m_textCtrlValue),
        (slider.*&CSliderPanelParts::m_textCtrlMax)})
    EXPECT_TRUE(text->HasFlag(wxTE_PROCESS_ENTER));
  d.Show();
  SaveScreenshot(&d, "CameraPropertiesDlgGui.png");
}

// Each value panel of each page has its own nine rows: the two scroll rows
// reach the slider handler, Enter in each text only its own handler, and
// each text's focus leaving its own.
TEST_F(CameraPropertiesDlgGui, EveryPanelHasItsOwnConnectionsUntilTheDialogGoes) {
  auto* dialog = new CDlgParts(nullptr);
  EXPECT_EQ(dialog->m_connections.GetCount(), 2u);
  std::vector<CPanelSliderCamera*> panels;
  for (CCameraPropertiesPanel* page : {dialog->m_panelLevel, dialog->m_panelGOL, dialog->m_panelEffects}) {
    EXPECT_EQ((page->*&CPanelParts::m_connections).GetCount(), 1u);
    for (CPanelSliderCamera* panel : SliderPanels(page)) panels.push_back(panel);
  }
  ASSERT_EQ(panels.size(), 18u);
  // A value record per panel, so that each handler's effect shows.
  std::vector<std::unique_ptr<LimitedValueFloat>> values;
  for (CPanelSliderCamera* panel : panels) {
    EXPECT_EQ((panel->*&CSliderPanelParts::m_connections).GetCount(), 9u);
    values.push_back(std::make_unique<LimitedValueFloat>(0.0f, 100.0f, 50.0f));
    panel->Attach(*values.back());
  }
  for (size_t i = 0; i < panels.size(); ++i) {
    SCOPED_TRACE(i);
    CPanelSliderCamera& panel = *panels[i];
    for (wxEventType type : {wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_CHANGED}) {
      (panel.*&CSliderPanelParts::m_sliderValue)->SetValue(type == wxEVT_SCROLL_THUMBTRACK ? 10000 : 0);
      std::unique_ptr<wxEvent> event =
          lanthorn::test::MakeEvent(type, (panel.*&CSliderPanelParts::m_sliderValue));
      (panel.*&CSliderPanelParts::m_sliderValue)->GetEventHandler()->ProcessEvent(*event);
      EXPECT_EQ(values[i]->GetValue(), type == wxEVT_SCROLL_THUMBTRACK ? 100.0f : 0.0f);
    }
    // Enter in one text: only its field changes; the others keep theirs.
    struct SEnter {
      wxTextCtrl* text;
      const char* typed;
      float min, value, max;
    };
    const SEnter enters[] = {{(panel.*&CSliderPanelParts::m_textCtrlMin), "5", 5.0f, 5.0f, 100.0f},
                             {(panel.*&CSliderPanelParts::m_textCtrlValue), "20", 5.0f, 20.0f, 100.0f},
                             {(panel.*&CSliderPanelParts::m_textCtrlMax), "80", 5.0f, 20.0f, 80.0f}};
    for (const SEnter& enter : enters) {
      (panel.*&CSliderPanelParts::m_textCtrlMin)->ChangeValue("1");
      (panel.*&CSliderPanelParts::m_textCtrlValue)->ChangeValue("2");
      (panel.*&CSliderPanelParts::m_textCtrlMax)->ChangeValue("3");
      enter.text->ChangeValue(enter.typed);
      std::unique_ptr<wxEvent> event = lanthorn::test::MakeEvent(wxEVT_COMMAND_TEXT_ENTER, enter.text);
      enter.text->GetEventHandler()->ProcessEvent(*event);
      EXPECT_EQ(values[i]->GetMin(), enter.min) << enter.typed;
      EXPECT_EQ(values[i]->GetValue(), enter.value) << enter.typed;
      EXPECT_EQ(values[i]->GetMax(), enter.max) << enter.typed;
    }
    (panel.*&CSliderPanelParts::m_checkBoxLogScale)->SetValue(true);
    std::unique_ptr<wxEvent> check = lanthorn::test::MakeEvent(
        wxEVT_COMMAND_CHECKBOX_CLICKED, (panel.*&CSliderPanelParts::m_checkBoxLogScale));
    (panel.*&CSliderPanelParts::m_checkBoxLogScale)->GetEventHandler()->ProcessEvent(*check);
    EXPECT_TRUE(values[i]->IsLogarithmic());
    // Other panels are untouched.
    if (i + 1 < panels.size()) {
      EXPECT_EQ(values[i + 1]->GetValue(), 50.0f);
    }
  }
  for (const auto& value : values) EXPECT_EQ(value->GetViews().size(), 1u);
  dialog->Destroy();
  ASSERT_TRUE(lanthorn::test::PumpUntil([&] {
    for (const auto& value : values)
      if (!value->GetViews().empty() || !value->GetItems().empty()) return false;
    return true;
  }));
}

}  // namespace camera_properties_dlg_gui_test
