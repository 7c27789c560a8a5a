// The rotation and material page forms on a frame: their rows, start
// values (the material's file picker disabled), each handler reached by its
// own event only, a rotation field reporting when the focus leaves it, and
// the forms alone letting every event go on.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filepicker.h>
#include <wx/scrolwin.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "EffectsWindow/Material.h"
#include "EffectsWindow/Rotation.h"
#include "effectsFormsFixture.h"

namespace {

using lanthorn::test::SConnectRow;
using lanthorn::test::SFormItem;

std::vector<std::string> sPageCalls;

// The form with its members open to the test.
class COpenRotation : public Rotation {
 public:
  using Rotation::m_sliderEnd;
  using Rotation::m_sliderStart;
  using Rotation::m_staticTextEnd;
  using Rotation::m_staticTextPivot;
  using Rotation::m_staticTextPivotX;
  using Rotation::m_staticTextPivotY;
  using Rotation::m_staticTextPivotZ;
  using Rotation::m_staticTextRotationMax;
  using Rotation::m_staticTextRotationMaxX;
  using Rotation::m_staticTextRotationMaxY;
  using Rotation::m_staticTextRotationMaxZ;
  using Rotation::m_staticTextRotationMin;
  using Rotation::m_staticTextRotationMinX;
  using Rotation::m_staticTextRotationMinY;
  using Rotation::m_staticTextRotationMinZ;
  using Rotation::m_staticTextStart;
  using Rotation::m_textPivotX;
  using Rotation::m_textPivotY;
  using Rotation::m_textPivotZ;
  using Rotation::m_textRotationMaxX;
  using Rotation::m_textRotationMaxY;
  using Rotation::m_textRotationMaxZ;
  using Rotation::m_textRotationMinX;
  using Rotation::m_textRotationMinY;
  using Rotation::m_textRotationMinZ;
  using Rotation::Rotation;
};

// Records every handler call and lets the event go on, as the form does.
class CRecordingRotation : public COpenRotation {
 public:
  using COpenRotation::COpenRotation;

 protected:
  RECORD_FORM_HANDLER(sPageCalls, OnPivotXKillFocus, wxFocusEvent)
  RECORD_FORM_HANDLER(sPageCalls, OnPivotYKillFocus, wxFocusEvent)
  RECORD_FORM_HANDLER(sPageCalls, OnPivotZKillFocus, wxFocusEvent)
  RECORD_FORM_HANDLER(sPageCalls, OnRotationMinXKillFocus, wxFocusEvent)
  RECORD_FORM_HANDLER(sPageCalls, OnRotationMinYKillFocus, wxFocusEvent)
  RECORD_FORM_HANDLER(sPageCalls, OnRotationMinZKillFocus, wxFocusEvent)
  RECORD_FORM_HANDLER(sPageCalls, OnRotationMaxXKillFocus, wxFocusEvent)
  RECORD_FORM_HANDLER(sPageCalls, OnRotationMaxYKillFocus, wxFocusEvent)
  RECORD_FORM_HANDLER(sPageCalls, OnRotationMaxZKillFocus, wxFocusEvent)
  RECORD_FORM_HANDLER(sPageCalls, OnStartChanged, wxScrollEvent)
  RECORD_FORM_HANDLER(sPageCalls, OnEndChanged, wxScrollEvent)
};

template <class Form>
std::vector<SConnectRow> RotationRows(Form& f) {
  return {
      {f.m_textPivotX, wxEVT_KILL_FOCUS, "OnPivotXKillFocus"},
      {f.m_textPivotY, wxEVT_KILL_FOCUS, "OnPivotYKillFocus"},
      {f.m_textPivotZ, wxEVT_KILL_FOCUS, "OnPivotZKillFocus"},
      {f.m_textRotationMinX, wxEVT_KILL_FOCUS, "OnRotationMinXKillFocus"},
      {f.m_textRotationMinY, wxEVT_KILL_FOCUS, "OnRotationMinYKillFocus"},
      {f.m_textRotationMinZ, wxEVT_KILL_FOCUS, "OnRotationMinZKillFocus"},
      {f.m_textRotationMaxX, wxEVT_KILL_FOCUS, "OnRotationMaxXKillFocus"},
      {f.m_textRotationMaxY, wxEVT_KILL_FOCUS, "OnRotationMaxYKillFocus"},
      {f.m_textRotationMaxZ, wxEVT_KILL_FOCUS, "OnRotationMaxZKillFocus"},
      {f.m_sliderStart, wxEVT_SCROLL_CHANGED, "OnStartChanged"},
      {f.m_sliderEnd, wxEVT_SCROLL_CHANGED, "OnEndChanged"},
  };
}
// The form with its members open to the test.
class COpenMaterial : public Material {
 public:
  using Material::m_checkBoxLoadBdae;
  using Material::m_choiceMaterial;
  using Material::m_choiceTechnique;
  using Material::m_filePickerBdae;
  using Material::m_scrolledWindow;
  using Material::m_staticTextMaterial;
  using Material::m_staticTextTechnique;
  using Material::Material;
};

// Records every handler call and lets the event go on, as the form does.
class CRecordingMaterial : public COpenMaterial {
 public:
  using COpenMaterial::COpenMaterial;

 protected:
  RECORD_FORM_HANDLER(sPageCalls, OnLoadBdae, wxCommandEvent)
  RECORD_FORM_HANDLER(sPageCalls, OnMaterialChoice, wxCommandEvent)
  RECORD_FORM_HANDLER(sPageCalls, OnBdaeFileChanged, wxFileDirPickerEvent)
  RECORD_FORM_HANDLER(sPageCalls, OnTechniqueChoice, wxCommandEvent)
};

template <class Form>
std::vector<SConnectRow> MaterialRows(Form& f) {
  return {
      {f.m_checkBoxLoadBdae, wxEVT_COMMAND_CHECKBOX_CLICKED, "OnLoadBdae"},
      {f.m_choiceMaterial, wxEVT_COMMAND_CHOICE_SELECTED, "OnMaterialChoice"},
      {f.m_filePickerBdae, wxEVT_COMMAND_FILEPICKER_CHANGED, "OnBdaeFileChanged"},
      {f.m_choiceTechnique, wxEVT_COMMAND_CHOICE_SELECTED, "OnTechniqueChoice"},
  };
}

class RotationMaterialGui : public EffectsFormsGui {
 protected:
  void SetUp() override {
    EffectsFormsGui::SetUp();
    sPageCalls.clear();
  }
};

TEST_F(RotationMaterialGui, RotationLaysOutThreeAxisGroupsAndTwoSliders) {
  auto* form = new CRecordingRotation(TestFrame());
  CRecordingRotation& f = *form;
  EXPECT_EQ(form->GetId(), 1011);
  EXPECT_EQ(form->GetSize(), wxSize(500, 300));
  const int all = wxALL;
  std::vector<SFormItem> tree;
  const struct {
    const char* label;
    wxStaticText* title;
    wxStaticText* labels[3];
    wxTextCtrl* fields[3];
  } groups[] = {
      {"Pivot Point",
       f.m_staticTextPivot,
       {f.m_staticTextPivotX, f.m_staticTextPivotY, f.m_staticTextPivotZ},
       {f.m_textPivotX, f.m_textPivotY, f.m_textPivotZ}},
      {"Rotation Min",
       f.m_staticTextRotationMin,
       {f.m_staticTextRotationMinX, f.m_staticTextRotationMinY, f.m_staticTextRotationMinZ},
       {f.m_textRotationMinX, f.m_textRotationMinY, f.m_textRotationMinZ}},
      {"Rotation Max",
       f.m_staticTextRotationMax,
       {f.m_staticTextRotationMaxX, f.m_staticTextRotationMaxY, f.m_staticTextRotationMaxZ},
       {f.m_textRotationMaxX, f.m_textRotationMaxY, f.m_textRotationMaxZ}},
  };
  const char* axes[] = {"X:", "Y:", "Z:"};
  for (const auto& group : groups) {
    tree.push_back({0, std::string("wxStaticText \"") + group.label + "\"", group.title, 0, all, 5});
    tree.push_back({0, "sizer", nullptr, 1, wxEXPAND, 5});
    for (int i = 0; i < 3; ++i) {
      tree.push_back({1, std::string("wxStaticText \"") + axes[i] + "\"", group.labels[i], 0, all, 5});
      tree.push_back({1, "wxTextCtrl", group.fields[i], 0, all, 5});
      EXPECT_TRUE(group.fields[i]->GetValue().empty());
      EXPECT_TRUE(group.fields[i]->HasFlag(wxTE_RIGHT));
    }
  }
  tree.push_back({0, "wxStaticText \"Start\"", f.m_staticTextStart, 0, all, 5});
  tree.push_back({0, "wxSlider", f.m_sliderStart, 0, all, 5});
  tree.push_back({0, "wxStaticText \"End\"", f.m_staticTextEnd, 0, all, 5});
  tree.push_back({0, "wxSlider", f.m_sliderEnd, 0, all, 5});
  lanthorn::test::ExpectControlTree(form, "sizer", tree);
  auto* outer = dynamic_cast<wxFlexGridSizer*>(form->GetSizer());
  ASSERT_NE(outer, nullptr);
  EXPECT_EQ(outer->GetRows(), 5);
  EXPECT_EQ(outer->GetCols(), 2);
  for (wxSlider* slider : {f.m_sliderStart, f.m_sliderEnd}) {
    EXPECT_EQ(slider->GetValue(), 50);
    EXPECT_EQ(slider->GetMax(), 100);
    EXPECT_EQ(slider->GetMinSize().x, 350);
  }
  ShowInFrame(form);
  SaveScreenshot(mFrame, "RotationGui.png");
}

TEST_F(RotationMaterialGui, MaterialStartsWithItsFilePickerDisabled) {
  auto* form = new CRecordingMaterial(TestFrame());
  CRecordingMaterial& f = *form;
  EXPECT_EQ(form->GetId(), 1013);
  EXPECT_EQ(form->GetSize(), wxSize(874, 566));
  lanthorn::test::ExpectControlTree(form, "box V",
                                    {{0, "wxScrolledWindow", f.m_scrolledWindow, 1, wxEXPAND | wxALL, 5}});
  const int all = wxALL;
  lanthorn::test::ExpectControlTree(
      f.m_scrolledWindow, "box V",
      {
          {0, "sizer", nullptr, 1, wxEXPAND, 5},
          {1, "wxCheckBox \"Load BDAE\"", f.m_checkBoxLoadBdae, 0, all, 5},
          {1, "wxChoice", f.m_choiceMaterial, 0, all, 5},
          {1, "wxStaticText \"Material:\"", f.m_staticTextMaterial, 0, all, 5},
          {1, "wxFilePickerCtrl", f.m_filePickerBdae, 0, all, 5},
          {1, "wxStaticText \"Technique:\"", f.m_staticTextTechnique, 0, all, 5},
          {1, "wxChoice", f.m_choiceTechnique, 0, all, 5},
      });
  EXPECT_FALSE(f.m_checkBoxLoadBdae->GetValue());
  EXPECT_EQ(f.m_choiceMaterial->GetCount(), 0u);
  EXPECT_EQ(f.m_choiceTechnique->GetCount(), 0u);
  EXPECT_FALSE(f.m_filePickerBdae->IsEnabled());
  EXPECT_FALSE(f.m_filePickerBdae->GetTextCtrl()->IsEnabled());
  EXPECT_EQ(f.m_filePickerBdae->GetMinSize(), wxSize(600, 20));
  EXPECT_TRUE(f.m_filePickerBdae->GetPath().empty());
  EXPECT_EQ(lanthorn::test::SPickerDialog::Message(f.m_filePickerBdae), "Select a file");
  EXPECT_EQ(lanthorn::test::SPickerDialog::Wildcard(f.m_filePickerBdae), "*.bdae");
  ShowInFrame(form);
  SaveScreenshot(mFrame, "MaterialGui.png");
}

TEST_F(RotationMaterialGui, EveryHandlerIsReachedByItsOwnEventOnly) {
  auto* rotation = new CRecordingRotation(TestFrame());
  auto* material = new CRecordingMaterial(mFrame);
  lanthorn::test::ExpectConnectTable(RotationRows(*rotation), sPageCalls);
  lanthorn::test::ExpectConnectTable(MaterialRows(*material), sPageCalls);
  EXPECT_EQ(sPageCalls.size(), 11u + 4u);
  lanthorn::test::ExpectNoHandler({rotation->m_textPivotX, rotation->m_textRotationMaxZ},
                                  {wxEVT_COMMAND_TEXT_UPDATED, wxEVT_COMMAND_TEXT_ENTER}, sPageCalls);
  lanthorn::test::ExpectNoHandler({rotation->m_sliderStart, rotation->m_sliderEnd},
                                  {wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_THUMBRELEASE}, sPageCalls);
}

// Through the display: typing into a rotation field reports nothing until
// the focus moves on.
TEST_F(RotationMaterialGui, ARotationFieldReportsWhenTheFocusLeavesIt) {
  auto* form = new CRecordingRotation(TestFrame());
  ShowInFrame(form);
  ASSERT_TRUE(lanthorn::test::ClickInto(form->m_textRotationMinY));
  sPageCalls.clear();
  CInputFilter keys;
  wxUIActionSimulator input;
  input.Text("45");
  ASSERT_TRUE(lanthorn::test::PumpUntil([&] { return keys.keyUps >= 2; }));
  EXPECT_TRUE(sPageCalls.empty());
  ASSERT_TRUE(lanthorn::test::ClickInto(form->m_textPivotZ));
  EXPECT_EQ(sPageCalls, std::vector<std::string>{"OnRotationMinYKillFocus"});
  EXPECT_EQ(form->m_textRotationMinY->GetValue(), "45");
}

TEST_F(RotationMaterialGui, TheFormsAloneLetEveryEventGoOn) {
  auto* rotation = new COpenRotation(TestFrame());
  auto* material = new COpenMaterial(mFrame);
  lanthorn::test::ExpectEveryRowSkipped(RotationRows(*rotation));
  lanthorn::test::ExpectEveryRowSkipped(MaterialRows(*material));
}

}  // namespace
