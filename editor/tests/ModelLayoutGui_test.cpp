// The model layout tool's frame form as built on screen: its control tree
// and connect table against the built window, its initial contents, its kept
// size on top of other windows, and where the room goes when it grows.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/filepicker.h>
#include <wx/listbox.h>
#include <wx/propgrid/propgrid.h>
#include <wx/settings.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "Forms/ModelLayout.h"
#include "formTable.h"
#include "wxGuiTest.h"

namespace {

using lanthorn::test::SConnectRow;
using lanthorn::test::SFormItem;

std::vector<std::string> sLayoutCalls;

class CRecordingModelLayout : public ModelLayout {
 public:
  using ModelLayout::m_buttonAddPlacer;
  using ModelLayout::m_buttonAnalyze;
  using ModelLayout::m_buttonApply;
  using ModelLayout::m_buttonLayout;
  using ModelLayout::m_filePickerModel;
  using ModelLayout::m_listBoxPlacerPrefix;
  using ModelLayout::m_propertyGridPlacers;
  using ModelLayout::m_staticTextModel;
  using ModelLayout::m_staticTextPlacer;
  using ModelLayout::m_staticTextPlacerPrefix;
  using ModelLayout::m_staticTextPlacers;
  using ModelLayout::m_textCtrlPlacer;
  using ModelLayout::ModelLayout;

 protected:
  RECORD_FORM_HANDLER(sLayoutCalls, OnPlacerPrefixDClick, wxCommandEvent)
  RECORD_FORM_HANDLER(sLayoutCalls, OnAddPlacerClick, wxCommandEvent)
  RECORD_FORM_HANDLER(sLayoutCalls, OnAnalyzeClick, wxCommandEvent)
  RECORD_FORM_HANDLER(sLayoutCalls, OnLayoutClick, wxCommandEvent)
  RECORD_FORM_HANDLER(sLayoutCalls, OnApplyClick, wxCommandEvent)
};

class ModelLayoutGui : public WxGuiTest {
 protected:
  void SetUp() override {
    if (!StartWindows()) GTEST_SKIP() << "no display";
    sLayoutCalls.clear();
  }
  void TearDown() override { StopWindows(); }
};

TEST_F(ModelLayoutGui, BuildsItsControlTreeAndConnectsFiveRows) {
  auto form = std::make_unique<CRecordingModelLayout>(nullptr);
  CRecordingModelLayout& f = *form;
  const int middle = wxALL | wxALIGN_CENTER_VERTICAL;
  const std::vector<SFormItem> tree = {
      {0, "box V", nullptr, 0, wxEXPAND, 5},
      {1, "box H", nullptr, 0, wxEXPAND, 5},
      {2, "wxStaticText \"Layout Model\"", f.m_staticTextModel, 0, middle, 5},
      {2, "wxFilePickerCtrl", f.m_filePickerModel, 0, wxALL, 5},
      {1, "box V", nullptr, 1, wxEXPAND, 5},
      {2, "box V", nullptr, 1, wxEXPAND, 5},
      {3, "wxStaticText \"Placer Prefix\"", f.m_staticTextPlacerPrefix, 0, wxALL, 5},
      {3, "wxListBox", f.m_listBoxPlacerPrefix, 1, wxALL | wxEXPAND, 5},
      {2, "box V", nullptr, 0, wxEXPAND, 5},
      {3, "box H", nullptr, 1, wxEXPAND, 5},
      {4, "wxStaticText \"Placer\"", f.m_staticTextPlacer, 0, middle, 5},
      {4, "wxTextCtrl", f.m_textCtrlPlacer, 0, middle, 5},
      {4, "wxButton \"Add\"", f.m_buttonAddPlacer, 0, wxALL, 5},
      {1, "box H", nullptr, 0, wxEXPAND, 5},
      {2, "wxButton \"Analyze\"", f.m_buttonAnalyze, 0, wxALL | wxALIGN_RIGHT, 5},
      {2, "spacer", nullptr, 1, wxEXPAND, 5},
      {2, "wxButton \"Layout\"", f.m_buttonLayout, 0, wxALL, 5},
      {2, "wxButton \"Apply\"", f.m_buttonApply, 0, wxALL, 5},
      {0, "box V", nullptr, 1, wxEXPAND, 5},
      {1, "wxStaticText \"Placers\"", f.m_staticTextPlacers, 0, wxALL, 5},
      {1, "wxPropertyGrid", f.m_propertyGridPlacers, 1, wxALL | wxEXPAND, 5},
  };
  lanthorn::test::ExpectControlTree(form.get(), "box H", tree);

  const std::vector<SConnectRow> rows = {
      {f.m_listBoxPlacerPrefix, wxEVT_COMMAND_LISTBOX_DOUBLECLICKED, "OnPlacerPrefixDClick"},
      {f.m_buttonAddPlacer, wxEVT_COMMAND_BUTTON_CLICKED, "OnAddPlacerClick"},
      {f.m_buttonAnalyze, wxEVT_COMMAND_BUTTON_CLICKED, "OnAnalyzeClick"},
      {f.m_buttonLayout, wxEVT_COMMAND_BUTTON_CLICKED, "OnLayoutClick"},
      {f.m_buttonApply, wxEVT_COMMAND_BUTTON_CLICKED, "OnApplyClick"},
  };
  lanthorn::test::ExpectConnectTable(rows, sLayoutCalls);
  EXPECT_EQ(sLayoutCalls.size(), rows.size());
  // The default handlers change nothing.
  EXPECT_EQ(f.m_listBoxPlacerPrefix->GetCount(), 2u);
  EXPECT_EQ(f.m_propertyGridPlacers->GetRoot()->GetChildCount(), 0u);
}

TEST_F(ModelLayoutGui, OpensOnTopWithTwoPrefixesAndNothingChosen) {
  auto form = std::make_unique<CRecordingModelLayout>(nullptr);
  CRecordingModelLayout& f = *form;
  EXPECT_EQ(form->GetTitle(), "Model Layout");
  EXPECT_EQ(form->GetSize(), wxSize(600, 300));
  EXPECT_TRUE(form->HasFlag(wxSTAY_ON_TOP));
  EXPECT_EQ(form->GetBackgroundColour(), wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
  ASSERT_EQ(f.m_listBoxPlacerPrefix->GetCount(), 2u);
  EXPECT_EQ(f.m_listBoxPlacerPrefix->GetString(0), "StaticObject");
  EXPECT_EQ(f.m_listBoxPlacerPrefix->GetString(1), "DockPoint");
  EXPECT_EQ(f.m_listBoxPlacerPrefix->GetSelection(), wxNOT_FOUND);
  EXPECT_TRUE(f.m_textCtrlPlacer->GetValue().empty());
  EXPECT_TRUE(f.m_filePickerModel->GetPath().empty());
  EXPECT_TRUE(f.m_filePickerModel->HasTextCtrl());
  EXPECT_EQ(f.m_propertyGridPlacers->GetRoot()->GetChildCount(), 0u);
  SaveScreenshot(form.get(), "ModelLayoutGui.png");
  EXPECT_EQ(form->GetSize(), wxSize(600, 300));
}

// Only the prefix list grows with the height in the left column, which keeps
// its width; the property grid takes the rest. "Analyze" stays left,
// "Layout" and "Apply" right.
TEST_F(ModelLayoutGui, OnlyThePrefixListAndThePropertyGridGrow) {
  auto form = std::make_unique<CRecordingModelLayout>(nullptr, wxID_ANY, "Model Layout", wxPoint(0, 0));
  CRecordingModelLayout& f = *form;
  const std::vector<wxWindow*> fixed = {f.m_staticTextModel,  f.m_filePickerModel, f.m_staticTextPlacerPrefix,
                                        f.m_staticTextPlacer, f.m_textCtrlPlacer,  f.m_buttonAddPlacer,
                                        f.m_buttonAnalyze,    f.m_buttonLayout,    f.m_buttonApply};
  std::vector<wxSize> fixedSizes;
  for (wxWindow* window : fixed) fixedSizes.push_back(window->GetSize());
  const wxSize list = f.m_listBoxPlacerPrefix->GetSize();
  const wxSize grid = f.m_propertyGridPlacers->GetSize();
  const int leftWidth = f.m_buttonApply->GetRect().GetRight();

  form->SetSize(700, 400);
  form->Layout();
  for (size_t i = 0; i < fixed.size(); ++i) EXPECT_EQ(fixed[i]->GetSize(), fixedSizes[i]) << i;
  EXPECT_EQ(f.m_listBoxPlacerPrefix->GetSize(), list + wxSize(0, 100));
  EXPECT_EQ(f.m_propertyGridPlacers->GetSize(), grid + wxSize(100, 100));
  EXPECT_EQ(f.m_buttonApply->GetRect().GetRight(), leftWidth);

  const int left = f.m_staticTextModel->GetPosition().x;
  EXPECT_EQ(f.m_buttonAnalyze->GetPosition().x, left);
  // The right edge of the left column, against the property grid's border.
  const wxRect apply = f.m_buttonApply->GetRect();
  EXPECT_EQ(apply.x + apply.width + 10, f.m_propertyGridPlacers->GetPosition().x);
  EXPECT_EQ(f.m_buttonLayout->GetRect().GetRight() + 11, f.m_buttonApply->GetPosition().x);
  EXPECT_GT(f.m_buttonLayout->GetPosition().x, f.m_buttonAnalyze->GetRect().GetRight() + 10);
  SaveScreenshot(form.get(), "ModelLayoutGrownGui.png");
}

}  // namespace
