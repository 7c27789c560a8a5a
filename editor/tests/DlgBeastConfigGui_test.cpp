// The lightmapper configuration's dialog form as built on screen: its size,
// title and control tree, the four pages with their grids, the save row,
// each grid's changes reaching only its own handler, and a screenshot of
// every page.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/display.h>
#include <wx/filepicker.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>

#include "Forms/DlgBeastConfig.h"
#include "formTable.h"
#include "wxGuiTest.h"

namespace dlg_beast_config_gui_test {

using lanthorn::test::SFormItem;

std::vector<std::string> sBeastConfigCalls;

class CRecordingBeastConfig : public DlgBeastConfig {
 public:
  using DlgBeastConfig::DlgBeastConfig;
  using DlgBeastConfig::m_buttonSaveConfig;
  using DlgBeastConfig::m_filePickerConfig;
  using DlgBeastConfig::m_notebookSettings;
  using DlgBeastConfig::m_panelFrameSettings;
  using DlgBeastConfig::m_panelGISettings;
  using DlgBeastConfig::m_panelMiscSettings;
  using DlgBeastConfig::m_panelRenderSettings;
  using DlgBeastConfig::m_propertyGridFrameSettings;
  using DlgBeastConfig::m_propertyGridGISettings;
  using DlgBeastConfig::m_propertyGridMiscSettings;
  using DlgBeastConfig::m_propertyGridRenderSettings;

 protected:
  RECORD_FORM_HANDLER(sBeastConfigCalls, OnFrameSettingsChanged, wxPropertyGridEvent)
  RECORD_FORM_HANDLER(sBeastConfigCalls, OnRenderSettingsChanged, wxPropertyGridEvent)
  RECORD_FORM_HANDLER(sBeastConfigCalls, OnGISettingsChanged, wxPropertyGridEvent)
  RECORD_FORM_HANDLER(sBeastConfigCalls, OnMiscSettingsChanged, wxPropertyGridEvent)
  RECORD_FORM_HANDLER(sBeastConfigCalls, OnSaveConfigClick, wxCommandEvent)
};

class DlgBeastConfigGui : public WxGuiTest {
 protected:
  void SetUp() override {
    if (!StartWindows()) GTEST_SKIP() << "no display";
    sBeastConfigCalls.clear();
  }
  void TearDown() override { StopWindows(); }
};

TEST_F(DlgBeastConfigGui, BuildsItsPagesAndSaveRowCentredAtItsSize) {
  auto form = std::make_unique<CRecordingBeastConfig>(nullptr);
  CRecordingBeastConfig& f = *form;
  EXPECT_EQ(form->GetTitle(), "Beast Configation");
  EXPECT_EQ(form->GetSize(), wxSize(500, 800));
  const wxRect area = wxDisplay(form.get()).GetClientArea();
  EXPECT_NEAR(form->GetPosition().x, area.x + (area.width - 500) / 2, 1);
  EXPECT_NEAR(form->GetPosition().y, area.y + (area.height - 800) / 2, 1);

  const std::vector<SFormItem> tree = {
      {0, "wxNotebook", f.m_notebookSettings, 1, wxALL | wxEXPAND, 5},
      {0, "static H Save Beast Configuration", nullptr, 0, wxEXPAND, 5},
      {1, "wxFilePickerCtrl", f.m_filePickerConfig, 1, wxALL | wxEXPAND, 5},
      {1, "wxButton \"Save Config File\"", f.m_buttonSaveConfig, 0, wxALL | wxALIGN_CENTER, 5},
  };
  lanthorn::test::ExpectControlTree(form.get(), "box V", tree);
  // No side asked for: the tabs stand at the top, the default.
  EXPECT_EQ(f.m_notebookSettings->GetWindowStyleFlag() & (wxNB_BOTTOM | wxNB_LEFT | wxNB_RIGHT), 0);

  const struct {
    wxPanel* page;
    wxPropertyGrid* grid;
    const char* sizer;
    const char* caption;
  } pages[] = {
      {f.m_panelFrameSettings, f.m_propertyGridFrameSettings, "box V", "Frame Settings"},
      {f.m_panelRenderSettings, f.m_propertyGridRenderSettings, "box H", "Render Settings"},
      {f.m_panelGISettings, f.m_propertyGridGISettings, "box V", "GI Settings"},
      {f.m_panelMiscSettings, f.m_propertyGridMiscSettings, "box V", "Misc Settings"},
  };
  ASSERT_EQ(f.m_notebookSettings->GetPageCount(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(pages[i].caption);
    EXPECT_EQ(f.m_notebookSettings->GetPage(i), pages[i].page);
    EXPECT_EQ(f.m_notebookSettings->GetPageText(i), pages[i].caption);
    EXPECT_EQ(pages[i].page->GetParent(), f.m_notebookSettings);
    EXPECT_TRUE(pages[i].page->HasFlag(wxTAB_TRAVERSAL));
    lanthorn::test::ExpectControlTree(pages[i].page, pages[i].sizer,
                                      {{0, "wxPropertyGrid", pages[i].grid, 1, wxALL | wxEXPAND, 5}});
    // The grids start empty.
    EXPECT_EQ(pages[i].grid->GetRoot()->GetChildCount(), 0u);
  }
  // It opens on the second page.
  EXPECT_EQ(f.m_notebookSettings->GetSelection(), 1);

  EXPECT_EQ(f.m_filePickerConfig->GetPath(), "BeastSettings.xml");
  // A text field, and no save dialog (the toolkit makes a picker that asks
  // for neither an open picker).
  EXPECT_TRUE(f.m_filePickerConfig->HasFlag(wxFLP_USE_TEXTCTRL));
  EXPECT_FALSE(f.m_filePickerConfig->HasFlag(wxFLP_SAVE));
  EXPECT_EQ(f.m_buttonSaveConfig->GetId(), 1000);
  // No other control of the form has an id of its own.
  for (wxWindow* control : std::vector<wxWindow*>{
           f.m_notebookSettings, f.m_panelFrameSettings, f.m_propertyGridFrameSettings, f.m_panelRenderSettings,
           f.m_propertyGridRenderSettings, f.m_panelGISettings, f.m_propertyGridGISettings, f.m_panelMiscSettings,
           f.m_propertyGridMiscSettings, f.m_filePickerConfig})
    EXPECT_LT(control->GetId(), 0) << control->GetClassInfo()->GetClassName();

  // Every page on screen, with a row the window would add.
  for (size_t i = 0; i < 4; ++i) {
    pages[i].grid->Append(new wxStringProperty(pages[i].caption, wxPG_LABEL, "row"));
    f.m_notebookSettings->SetSelection(i);
    SaveScreenshot(form.get(), "DlgBeastConfigGui_" + std::to_string(i) + ".png");
  }
  EXPECT_EQ(form->GetSize(), wxSize(500, 800));
}

// A change made as a user makes it reaches only its grid's handler; a change
// made in code without an event reaches none; the save button its own.
TEST_F(DlgBeastConfigGui, EachGridReachesOnlyItsHandler) {
  auto form = std::make_unique<CRecordingBeastConfig>(nullptr);
  CRecordingBeastConfig& f = *form;
  const struct {
    wxPropertyGrid* grid;
    const char* handler;
  } grids[] = {{f.m_propertyGridFrameSettings, "OnFrameSettingsChanged"},
               {f.m_propertyGridRenderSettings, "OnRenderSettingsChanged"},
               {f.m_propertyGridGISettings, "OnGISettingsChanged"},
               {f.m_propertyGridMiscSettings, "OnMiscSettingsChanged"}};
  for (const auto& g : grids) g.grid->Append(new wxIntProperty("samples", wxPG_LABEL, 4));
  form->Show();
  for (const auto& g : grids) {
    SCOPED_TRACE(g.handler);
    sBeastConfigCalls.clear();
    EXPECT_TRUE(g.grid->ChangePropertyValue("samples", 8));
    EXPECT_EQ(sBeastConfigCalls, std::vector<std::string>{g.handler});
    sBeastConfigCalls.clear();
    g.grid->SetPropertyValue("samples", 16);
    EXPECT_TRUE(sBeastConfigCalls.empty());
  }
  sBeastConfigCalls.clear();
  std::unique_ptr<wxEvent> click = lanthorn::test::MakeEvent(wxEVT_COMMAND_BUTTON_CLICKED, f.m_buttonSaveConfig);
  f.m_buttonSaveConfig->GetEventHandler()->ProcessEvent(*click);
  EXPECT_EQ(sBeastConfigCalls, std::vector<std::string>{"OnSaveConfigClick"});
  // The picker has no row.
  sBeastConfigCalls.clear();
  wxFileDirPickerEvent picked(wxEVT_COMMAND_FILEPICKER_CHANGED, f.m_filePickerConfig, f.m_filePickerConfig->GetId(),
                              "night.xml");
  f.m_filePickerConfig->GetEventHandler()->ProcessEvent(picked);
  EXPECT_TRUE(sBeastConfigCalls.empty());
}

}  // namespace dlg_beast_config_gui_test
