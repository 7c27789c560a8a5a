// The lightmap options' tool frame form as built on screen: a fitted, centred
// tool window on top with its controls' start values and the workspace
// colour, its control tree, each of the slider's nine scroll kinds reaching
// one handler once, a real key on the slider, and closing through the
// default handling.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/display.h>
#include <wx/radiobox.h>
#include <wx/settings.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "Forms/FrameLightmapOptions.h"
#include "formTable.h"
#include "wxGuiTest.h"

namespace frame_lightmap_options_gui_test {

using lanthorn::test::PumpUntil;
using lanthorn::test::SConnectRow;
using lanthorn::test::SFormItem;

std::vector<std::string> sLightmapOptionsCalls;

class CRecordingLightmapOptions : public FrameLightmapOptions {
 public:
  using FrameLightmapOptions::FrameLightmapOptions;
  using FrameLightmapOptions::m_checkBoxShowResolution;
  using FrameLightmapOptions::m_checkBoxUseLightmap;
  using FrameLightmapOptions::m_radioBoxMaterialView;
  using FrameLightmapOptions::m_sliderLightmapScale;
  using FrameLightmapOptions::m_staticTextLightmapScale;
  using FrameLightmapOptions::m_staticTextLowestLodScale;
  using FrameLightmapOptions::m_staticTextTexelDensity;
  using FrameLightmapOptions::m_textCtrlLowestLodScale;
  using FrameLightmapOptions::m_textCtrlTexelDensity;

 protected:
  RECORD_FORM_HANDLER(sLightmapOptionsCalls, OnClose, wxCloseEvent)
  RECORD_FORM_HANDLER(sLightmapOptionsCalls, OnUseLightmapChecked, wxCommandEvent)
  RECORD_FORM_HANDLER(sLightmapOptionsCalls, OnShowResolutionChecked, wxCommandEvent)
  RECORD_FORM_HANDLER(sLightmapOptionsCalls, OnTexelDensityChanged, wxCommandEvent)
  RECORD_FORM_HANDLER(sLightmapOptionsCalls, OnLowestLodScaleChanged, wxCommandEvent)
  RECORD_FORM_HANDLER(sLightmapOptionsCalls, OnLightmapScaleScroll, wxScrollEvent)
  RECORD_FORM_HANDLER(sLightmapOptionsCalls, OnMaterialViewSelected, wxCommandEvent)
};

class FrameLightmapOptionsGui : public WxGuiTest {
 protected:
  void SetUp() override {
    if (!StartWindows()) GTEST_SKIP() << "no display";
    sLightmapOptionsCalls.clear();
  }
  void TearDown() override { StopWindows(); }
};

TEST_F(FrameLightmapOptionsGui, BuildsAFittedToolFrameOnTopWithItsStartValues) {
  auto* form = new CRecordingLightmapOptions(nullptr);
  CRecordingLightmapOptions& f = *form;
  const std::vector<SFormItem> tree = {
      {0, "wxCheckBox \"Use Lightmap\"", f.m_checkBoxUseLightmap, 0, wxALL, 5},
      {0, "wxCheckBox \"Show Lightmap Resolution\"", f.m_checkBoxShowResolution, 0, wxALL, 5},
      {0, "box H", nullptr, 1, wxEXPAND | wxALIGN_CENTER_HORIZONTAL, 5},
      {1, "wxStaticText \"Texel per world unit\"", f.m_staticTextTexelDensity, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5},
      {1, "spacer", nullptr, 1, wxEXPAND, 5},
      {1, "wxTextCtrl", f.m_textCtrlTexelDensity, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5},
      {0, "box H", nullptr, 1, wxEXPAND, 5},
      {1, "wxStaticText \"Lowest LOD texel scale\"", f.m_staticTextLowestLodScale, 0,
       wxALL | wxALIGN_CENTER_VERTICAL | wxEXPAND, 5},
      {1, "spacer", nullptr, 1, wxEXPAND, 5},
      {1, "wxTextCtrl", f.m_textCtrlLowestLodScale, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5},
      {0, "box H", nullptr, 1, wxEXPAND, 5},
      {1, "wxStaticText \"Lightmap x 1.0\"", f.m_staticTextLightmapScale, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5},
      {1, "spacer", nullptr, 1, wxEXPAND, 5},
      {1, "wxSlider", f.m_sliderLightmapScale, 0, wxALL, 5},
      {0, "wxRadioBox \"Classic Material Options\"", f.m_radioBoxMaterialView, 0, wxALL, 5},
  };
  lanthorn::test::ExpectControlTree(form, "box V", tree);

  EXPECT_EQ(form->GetTitle(), "Lightmap Options");
  for (long style : {long{wxFRAME_TOOL_WINDOW}, long{wxSTAY_ON_TOP}, long{wxTAB_TRAVERSAL}, long{wxCAPTION},
                     long{wxRESIZE_BORDER}})
    EXPECT_TRUE(form->HasFlag(style)) << style;
  EXPECT_EQ(form->GetClientSize(), form->GetSizer()->GetMinSize());
  const wxRect area = wxDisplay(form).GetClientArea();
  EXPECT_NEAR(form->GetPosition().x, area.x + (area.width - form->GetSize().x) / 2, 1);
  EXPECT_NEAR(form->GetPosition().y, area.y + (area.height - form->GetSize().y) / 2, 1);
  const wxColour workspace = wxSystemSettings::GetColour(wxSYS_COLOUR_APPWORKSPACE);
  EXPECT_EQ(form->GetBackgroundColour(), workspace);
  EXPECT_EQ(f.m_radioBoxMaterialView->GetBackgroundColour(), workspace);

  EXPECT_TRUE(f.m_checkBoxUseLightmap->GetValue());
  EXPECT_FALSE(f.m_checkBoxShowResolution->GetValue());
  EXPECT_EQ(f.m_textCtrlTexelDensity->GetValue(), "1.0");
  EXPECT_EQ(f.m_textCtrlLowestLodScale->GetValue(), "1.0");
  EXPECT_EQ(f.m_sliderLightmapScale->GetValue(), 100);
  EXPECT_EQ(f.m_sliderLightmapScale->GetMin(), 0);
  EXPECT_EQ(f.m_sliderLightmapScale->GetMax(), 400);
  EXPECT_TRUE(f.m_sliderLightmapScale->HasFlag(wxSL_HORIZONTAL));
  // The scale text sits beside the slider, on its row.
  EXPECT_EQ(f.m_staticTextLightmapScale->GetContainingSizer(), f.m_sliderLightmapScale->GetContainingSizer());
  const std::vector<std::string> views = {"Show Diffuse",   "Show Specular",   "Show Emissive", "Show Opaque",
                                          "Show Shininess", "Show Reflection", "Show Lightmap", "Show Normal"};
  ASSERT_EQ(f.m_radioBoxMaterialView->GetCount(), views.size());
  for (unsigned i = 0; i < views.size(); ++i) EXPECT_EQ(f.m_radioBoxMaterialView->GetString(i), views[i]);
  EXPECT_EQ(f.m_radioBoxMaterialView->GetColumnCount(), 2u);
  EXPECT_EQ(f.m_radioBoxMaterialView->GetStringSelection(), "Show Diffuse");
  SaveScreenshot(form, "FrameLightmapOptionsGui.png");

  // Widened, the text fields and the slider keep to the right edge.
  const wxSize fitted = form->GetSize();
  form->SetSize(fitted.x + 120, fitted.y + 60);
  ASSERT_TRUE(PumpUntil([&] { return form->GetSize() == wxSize(fitted.x + 120, fitted.y + 60); }));
  form->Layout();
  // Each lies its border of 5 from the client area's right edge.
  for (wxWindow* control :
       std::vector<wxWindow*>{f.m_textCtrlTexelDensity, f.m_textCtrlLowestLodScale, f.m_sliderLightmapScale})
    EXPECT_EQ(control->GetRect().GetRight() + 1, form->GetClientSize().x - 5)
        << control->GetClassInfo()->GetClassName();
  form->Destroy();
}

// Every row, the slider's nine scroll kinds each calling the one handler
// once; a real key on the slider reaches it too.
TEST_F(FrameLightmapOptionsGui, RowsReachTheirHandlersAndEveryScrollKindTheScaleOnce) {
  auto* form = new CRecordingLightmapOptions(nullptr);
  CRecordingLightmapOptions& f = *form;
  std::vector<SConnectRow> rows = {
      {f.m_checkBoxUseLightmap, wxEVT_COMMAND_CHECKBOX_CLICKED, "OnUseLightmapChecked"},
      {f.m_checkBoxShowResolution, wxEVT_COMMAND_CHECKBOX_CLICKED, "OnShowResolutionChecked"},
      {f.m_textCtrlTexelDensity, wxEVT_COMMAND_TEXT_UPDATED, "OnTexelDensityChanged"},
      {f.m_textCtrlLowestLodScale, wxEVT_COMMAND_TEXT_UPDATED, "OnLowestLodScaleChanged"},
  };
  for (wxEventType scroll : {wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM, wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN,
                             wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_THUMBTRACK,
                             wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED})
    rows.push_back({f.m_sliderLightmapScale, scroll, "OnLightmapScaleScroll"});
  rows.push_back({f.m_radioBoxMaterialView, wxEVT_COMMAND_RADIOBOX_SELECTED, "OnMaterialViewSelected"});
  for (const SConnectRow& row : rows) {
    SCOPED_TRACE(row.handler);
    sLightmapOptionsCalls.clear();
    std::unique_ptr<wxEvent> event = lanthorn::test::MakeEvent(row.type, row.source);
    row.source->GetEventHandler()->ProcessEvent(*event);
    EXPECT_EQ(sLightmapOptionsCalls, std::vector<std::string>{row.handler});
  }

  form->Show();
  f.m_sliderLightmapScale->SetFocus();
  ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == f.m_sliderLightmapScale; }));
  sLightmapOptionsCalls.clear();
  wxUIActionSimulator().Char(WXK_RIGHT);
  ASSERT_TRUE(PumpUntil([&] { return f.m_sliderLightmapScale->GetValue() != 100; }));
  ASSERT_TRUE(PumpUntil([&] { return !sLightmapOptionsCalls.empty(); }));
  for (const std::string& call : sLightmapOptionsCalls) EXPECT_EQ(call, "OnLightmapScaleScroll");
  form->Destroy();
}

// The close event reaches OnClose, which skips: the frame is destroyed as
// the toolkit does by default.
TEST_F(FrameLightmapOptionsGui, ClosingGoesOnToTheDefaultAndDestroysTheFrame) {
  auto* form = new CRecordingLightmapOptions(nullptr);
  bool destroyed = false;
  form->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent& event) {
    if (event.GetEventObject() == form) destroyed = true;
    event.Skip();
  });
  form->Show();
  EXPECT_TRUE(form->Close());
  EXPECT_EQ(sLightmapOptionsCalls, std::vector<std::string>{"OnClose"});
  ASSERT_TRUE(PumpUntil([&] { return destroyed; }));
}

}  // namespace frame_lightmap_options_gui_test
