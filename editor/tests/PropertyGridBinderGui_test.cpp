// The property-grid binder on a grid in a frame on screen: the rows it adds
// for each kind of variable, and changes made to rows reaching exactly the
// bound variable through the grid's changed events.
#include <cstdint>
#include <memory>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/propgrid/propgrid.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "LevelWindow/PropertyGridBinder.h"
#include "formTable.h"
#include "wxGuiTest.h"

namespace property_grid_binder_gui_test {

class PropertyGridBinderGui : public WxGuiTest {
 protected:
  void SetUp() override {
    if (!StartWindows()) GTEST_SKIP() << "no display";
    m_frame = new wxFrame(nullptr, wxID_ANY, "Binder", wxPoint(0, 0), wxSize(400, 500));
    m_grid = new wxPropertyGrid(m_frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxPG_DEFAULT_STYLE);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_grid, 1, wxEXPAND);
    m_frame->SetSizer(sizer);
    m_binder = std::make_unique<CPropertyGridBinder>(m_grid);
    // The owner hands the grid's changed events to the binder.
    m_grid->Bind(wxEVT_PG_CHANGED, [this](wxPropertyGridEvent& event) { m_binder->OnPropertyChanged(event); });
    m_frame->Show();
  }
  void TearDown() override {
    m_binder.reset();
    if (m_frame) m_frame->Destroy();
    if (wxTheApp) wxTheApp->Yield(true);
    StopWindows();
  }
  // A value given to the row as the user's edit: the changed event follows.
  bool Change(const wxString& name, const wxVariant& value) {
    wxPGProperty* property = m_grid->GetPropertyByName(name);
    return property != nullptr && m_grid->ChangePropertyValue(property, value);
  }

  wxFrame* m_frame = nullptr;
  wxPropertyGrid* m_grid = nullptr;
  std::unique_ptr<CPropertyGridBinder> m_binder;
};

TEST_F(PropertyGridBinderGui, GroupsAndRowsOfEveryKindEditTheirVariables) {
  bool errorPrint = true;
  int count = 3;
  int passes = 4;
  float intensity = 1.5f;
  int mode = 5;
  orvane::video::SColor colour(40, 10, 20, 30);
  orvane::core::vector2d<float> offset(1.0f, 2.0f);

  EXPECT_TRUE(m_binder->AddGroup("Frame Settings"));
  m_binder->AddBool("errorPrint", &errorPrint);
  m_binder->AddInt("count", &count);
  m_binder->AddUInt("passes", &passes);
  m_binder->AddFloat("primaryIntensity", &intensity);
  SEnumBinding enumBinding{&mode, {}, {}};
  enumBinding.labels.Add("Five");
  enumBinding.labels.Add("Seven");
  enumBinding.values.Add(5);
  enumBinding.values.Add(7);
  m_binder->AddEnum("mode", enumBinding);
  m_binder->AddColour("colour", &colour);
  m_binder->AddVector2("offset", &offset);
  // A second group of the same name adds no row.
  EXPECT_FALSE(m_binder->AddGroup("Frame Settings"));

  wxPGProperty* group = m_grid->GetPropertyByName("Frame Settings");
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->GetParent(), m_grid->GetRoot());
  EXPECT_EQ(m_grid->GetRoot()->GetChildCount(), 1u);
  EXPECT_EQ(group->GetChildCount(), 7u);
  wxPGProperty* check = m_grid->GetPropertyByName("Frame Settings.errorPrint");
  ASSERT_NE(check, nullptr);
  EXPECT_EQ(check->GetParent(), group);
  EXPECT_TRUE(check->GetValue().GetBool());
  EXPECT_EQ(check->GetAttribute(wxPG_BOOL_USE_CHECKBOX).GetLong(), 1);
  EXPECT_EQ(m_grid->GetPropertyByName("Frame Settings.mode")->GetValue().GetLong(), 5);
  EXPECT_EQ(m_grid->GetPropertyByName("Frame Settings.offset")->GetChildCount(), 2u);
  m_grid->ExpandAll();
  SaveScreenshot(m_frame, "PropertyGridBinderGui.png");

  EXPECT_TRUE(Change("Frame Settings.errorPrint", wxVariant(false)));
  EXPECT_FALSE(errorPrint);
  EXPECT_TRUE(Change("Frame Settings.count", wxVariant(-12L)));
  EXPECT_EQ(count, -12);
  EXPECT_TRUE(Change("Frame Settings.passes", wxVariant(9L)));
  EXPECT_EQ(passes, 9);
  EXPECT_TRUE(Change("Frame Settings.primaryIntensity", wxVariant(0.25)));
  EXPECT_EQ(intensity, 0.25f);
  // The second label's value.
  EXPECT_TRUE(Change("Frame Settings.mode", wxVariant(7L)));
  EXPECT_EQ(mode, 7);
  // A new colour keeps the alpha byte.
  wxVariant newColour;
  newColour << wxColour(100, 110, 120);
  EXPECT_TRUE(Change("Frame Settings.colour", newColour));
  EXPECT_EQ(colour.getRed(), 100u);
  EXPECT_EQ(colour.getGreen(), 110u);
  EXPECT_EQ(colour.getBlue(), 120u);
  EXPECT_EQ(colour.getAlpha(), 40u);
  // "y" writes Y only; the composed row writes nothing.
  EXPECT_TRUE(Change("Frame Settings.offset.y", wxVariant(8.0)));
  EXPECT_EQ(offset.Y, 8.0f);
  EXPECT_EQ(offset.X, 1.0f);
  Change("Frame Settings.offset", wxVariant("3; 4"));
  EXPECT_EQ(offset.X, 1.0f);
  EXPECT_EQ(offset.Y, 8.0f);
  SaveScreenshot(m_frame, "PropertyGridBinderEditedGui.png");
}

// An unsigned row shows and stores all 32 bits of its variable.
TEST_F(PropertyGridBinderGui, AnUnsignedRowCoversAllThirtyTwoBits) {
  uint32_t rays = 4294967295u;
  int bits = -1;
  m_binder->AddUInt("rays", &rays);
  m_binder->AddUInt("bits", &bits);
  EXPECT_EQ(m_grid->GetPropertyByName("rays")->GetValueAsString(), "4294967295");
  EXPECT_EQ(m_grid->GetPropertyByName("bits")->GetValueAsString(), "4294967295");
  EXPECT_TRUE(Change("rays", wxVariant(4000000000L)));
  EXPECT_EQ(rays, 4000000000u);
  EXPECT_TRUE(Change("rays", wxVariant(3L)));
  EXPECT_EQ(rays, 3u);
  EXPECT_TRUE(Change("bits", wxVariant(4294967294L)));
  EXPECT_EQ(bits, -2);
}

// An unsigned row refuses a negative entry typed into its editor.
TEST_F(PropertyGridBinderGui, AnUnsignedRowRefusesANegativeEntry) {
  int passes = 4;
  m_binder->AddUInt("passes", &passes);
  wxPGProperty* row = m_grid->GetPropertyByName("passes");
  ASSERT_NE(row, nullptr);
  ASSERT_TRUE(lanthorn::test::PumpUntil([&] { return m_grid->IsShownOnScreen(); }));
  m_grid->SelectProperty(row, true);
  auto* editor = dynamic_cast<wxTextCtrl*>(m_grid->GetEditorControl());
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(lanthorn::test::PumpUntil([&] { return editor->IsShownOnScreen(); }));
  const wxRect area = editor->GetScreenRect();
  wxUIActionSimulator input;
  input.MouseMove(area.GetPosition() + wxPoint(area.width / 2, area.height / 2));
  editor->SetFocus();
  ASSERT_TRUE(lanthorn::test::PumpUntil([&] { return wxWindow::FindFocus() == editor; }));
  editor->SelectAll();
  input.Text("-5");
  ASSERT_TRUE(lanthorn::test::PumpUntil([&] { return editor->GetValue().Contains("5"); }));
  // The minus sign is refused as it is typed: no negative number reaches
  // the variable.
  EXPECT_FALSE(editor->GetValue().Contains("-")) << editor->GetValue();
  input.Char(WXK_RETURN);
  ASSERT_TRUE(lanthorn::test::PumpUntil([&] { return passes != 4; }));
  EXPECT_EQ(passes, 5);
  // A positive entry goes through.
  editor->SetFocus();
  editor->SelectAll();
  input.Text("6");
  input.Char(WXK_RETURN);
  EXPECT_TRUE(lanthorn::test::PumpUntil([&] { return passes == 6; })) << passes;
}

// Two bindings on one row: the first one added is written.
TEST_F(PropertyGridBinderGui, TwoBindingsOnOneRowWriteOnlyTheFirst) {
  float first = 1.0f;
  float second = 2.0f;
  m_binder->AddFloat("value", &first);
  // A second binding of the same row, as a window adding the same variable
  // kind twice under one name would make.
  wxPGProperty* row = m_grid->GetPropertyByName("value");
  ASSERT_NE(row, nullptr);
  auto& bindings = const_cast<std::vector<SPropertyBinding>&>(m_binder->GetBindings());
  bindings.push_back({row, &SetFloatFromVariant, &second});
  EXPECT_TRUE(Change("value", wxVariant(5.0)));
  EXPECT_EQ(first, 5.0f);
  EXPECT_EQ(second, 2.0f);
}

// After ClearGrid no later event reaches a variable of the removed rows,
// whatever address a new row gets.
TEST_F(PropertyGridBinderGui, ClearGridDropsTheBindingsOfItsRows) {
  int old = 1;
  int fresh = 2;
  for (int i = 0; i < 20; ++i) m_binder->AddInt(wxString::Format("row%d", i), &old);
  m_binder->ClearGrid();
  EXPECT_TRUE(m_binder->GetBindings().empty());
  EXPECT_EQ(m_grid->GetRoot()->GetChildCount(), 0u);
  for (int i = 0; i < 20; ++i) m_binder->AddInt(wxString::Format("row%d", i), &fresh);
  for (int i = 0; i < 20; ++i) EXPECT_TRUE(Change(wxString::Format("row%d", i), wxVariant(static_cast<long>(50 + i))));
  EXPECT_EQ(old, 1);
  EXPECT_EQ(fresh, 69);
}

}  // namespace property_grid_binder_gui_test
