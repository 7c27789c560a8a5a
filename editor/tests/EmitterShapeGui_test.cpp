// The emitter-shape page's form on a frame: its six rows with their members,
// the start values, the fourteen handlers each reached by its own event and
// no other, focus changes through the display, and the form used alone.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/scrolwin.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "EffectsWindow/EmitterShape.h"
#include "effectsFormsFixture.h"

namespace {

using lanthorn::test::SConnectRow;
using lanthorn::test::SFormItem;

// Names of the handlers called, in order, shared by the recording forms of these tests. It lives
// outside the form so that it can still be read after a form has been deleted, as the last test
// does.
std::vector<std::string> sShapeCalls;

// Stands in for the page in these tests. The using lines make the form's protected controls public
// so that tests can reach them, and the handlers are replaced by ones that leave their name in
// sShapeCalls. A control or handler added to the form has to be added here too before a test can
// see it.
class CRecordingEmitterShape : public EmitterShape {
 public:
  using EmitterShape::EmitterShape;
  using EmitterShape::m_checkBoxEmitGlobal;
  using EmitterShape::m_choiceShape;
  using EmitterShape::m_scrolledWindow;
  using EmitterShape::m_sizerDegree;
  using EmitterShape::m_sizerExtent;
  using EmitterShape::m_sizerHeight;
  using EmitterShape::m_sizerRadius;
  using EmitterShape::m_staticTextCenter;
  using EmitterShape::m_staticTextCenterX;
  using EmitterShape::m_staticTextCenterY;
  using EmitterShape::m_staticTextCenterZ;
  using EmitterShape::m_staticTextDegree;
  using EmitterShape::m_staticTextDegreeX;
  using EmitterShape::m_staticTextDegreeY;
  using EmitterShape::m_staticTextDegreeZ;
  using EmitterShape::m_staticTextExtent;
  using EmitterShape::m_staticTextExtentX;
  using EmitterShape::m_staticTextExtentY;
  using EmitterShape::m_staticTextExtentZ;
  using EmitterShape::m_staticTextHeight;
  using EmitterShape::m_staticTextInnerRadius;
  using EmitterShape::m_staticTextOuterRadius;
  using EmitterShape::m_staticTextShape;
  using EmitterShape::m_textCenterX;
  using EmitterShape::m_textCenterY;
  using EmitterShape::m_textCenterZ;
  using EmitterShape::m_textDegreeX;
  using EmitterShape::m_textDegreeY;
  using EmitterShape::m_textDegreeZ;
  using EmitterShape::m_textExtentX;
  using EmitterShape::m_textExtentY;
  using EmitterShape::m_textExtentZ;
  using EmitterShape::m_textHeight;
  using EmitterShape::m_textInnerRadius;
  using EmitterShape::m_textOuterRadius;

 protected:
  // The recorded text is the handler's name, so it must match the strings in ShapeRows letter for
  // letter.
  RECORD_FORM_HANDLER(sShapeCalls, OnShapeChoice, wxCommandEvent)
  RECORD_FORM_HANDLER(sShapeCalls, OnEmitGlobal, wxCommandEvent)
  RECORD_FORM_HANDLER(sShapeCalls, OnCenterXKillFocus, wxFocusEvent)
  RECORD_FORM_HANDLER(sShapeCalls, OnCenterYKillFocus, wxFocusEvent)
  RECORD_FORM_HANDLER(sShapeCalls, OnCenterZKillFocus, wxFocusEvent)
  RECORD_FORM_HANDLER(sShapeCalls, OnExtentXKillFocus, wxFocusEvent)
  RECORD_FORM_HANDLER(sShapeCalls, OnExtentYKillFocus, wxFocusEvent)
  RECORD_FORM_HANDLER(sShapeCalls, OnExtentZKillFocus, wxFocusEvent)
  RECORD_FORM_HANDLER(sShapeCalls, OnInnerRadiusKillFocus, wxFocusEvent)
  RECORD_FORM_HANDLER(sShapeCalls, OnOuterRadiusKillFocus, wxFocusEvent)
  RECORD_FORM_HANDLER(sShapeCalls, OnHeightKillFocus, wxFocusEvent)
  RECORD_FORM_HANDLER(sShapeCalls, OnDegreeXKillFocus, wxFocusEvent)
  RECORD_FORM_HANDLER(sShapeCalls, OnDegreeYKillFocus, wxFocusEvent)
  RECORD_FORM_HANDLER(sShapeCalls, OnDegreeZKillFocus, wxFocusEvent)
};

// Ties each control to the one event it should answer and the name that event should record. The
// choice and the checkbox report through command events, the twelve text fields when they lose the
// focus. The rows hold plain pointers into the form, so they are good only while the form lives.
std::vector<SConnectRow> ShapeRows(CRecordingEmitterShape& f) {
  return {
      {f.m_choiceShape, wxEVT_COMMAND_CHOICE_SELECTED, "OnShapeChoice"},
      {f.m_checkBoxEmitGlobal, wxEVT_COMMAND_CHECKBOX_CLICKED, "OnEmitGlobal"},
      {f.m_textCenterX, wxEVT_KILL_FOCUS, "OnCenterXKillFocus"},
      {f.m_textCenterY, wxEVT_KILL_FOCUS, "OnCenterYKillFocus"},
      {f.m_textCenterZ, wxEVT_KILL_FOCUS, "OnCenterZKillFocus"},
      {f.m_textExtentX, wxEVT_KILL_FOCUS, "OnExtentXKillFocus"},
      {f.m_textExtentY, wxEVT_KILL_FOCUS, "OnExtentYKillFocus"},
      {f.m_textExtentZ, wxEVT_KILL_FOCUS, "OnExtentZKillFocus"},
      {f.m_textInnerRadius, wxEVT_KILL_FOCUS, "OnInnerRadiusKillFocus"},
      {f.m_textOuterRadius, wxEVT_KILL_FOCUS, "OnOuterRadiusKillFocus"},
      {f.m_textHeight, wxEVT_KILL_FOCUS, "OnHeightKillFocus"},
      {f.m_textDegreeX, wxEVT_KILL_FOCUS, "OnDegreeXKillFocus"},
      {f.m_textDegreeY, wxEVT_KILL_FOCUS, "OnDegreeYKillFocus"},
      {f.m_textDegreeZ, wxEVT_KILL_FOCUS, "OnDegreeZKillFocus"},
  };
}

class EmitterShapeGui : public EffectsFormsGui {
 protected:
  // The list is static and outlasts a single test, so it is emptied before each one; otherwise
  // calls from an earlier test would be counted in the next.
  void SetUp() override {
    EffectsFormsGui::SetUp();
    sShapeCalls.clear();
  }
};

TEST_F(EmitterShapeGui, LaysOutSixRowsInAScrolledWindow) {
  // Not deleted here: a wxWidgets window belongs to its parent, and the frame destroys its
  // children.
  auto* form = new CRecordingEmitterShape(TestFrame());
  CRecordingEmitterShape& f = *form;
  EXPECT_EQ(form->GetSize(), wxSize(740, 561));
  EXPECT_TRUE(form->HasFlag(wxTAB_TRAVERSAL));
  // A row gives the depth, the kind of item with its label, the member expected there, and then
  // the proportion, flags and border it was added to its sizer with.
  lanthorn::test::ExpectControlTree(form, "box V",
                                    {{0, "wxScrolledWindow", f.m_scrolledWindow, 1, wxEXPAND | wxALL, 5}});
  EXPECT_TRUE(f.m_scrolledWindow->HasFlag(wxHSCROLL) && f.m_scrolledWindow->HasFlag(wxVSCROLL));
  // Five pixels per scroll step in both directions; with a rate of 0 the window would not scroll
  // that way.
  int rateX = 0, rateY = 0;
  f.m_scrolledWindow->GetScrollPixelsPerUnit(&rateX, &rateY);
  EXPECT_EQ(rateX, 5);
  EXPECT_EQ(rateY, 5);

  const int all = wxALL;
  // Depth 0 is a row's own sizer and depth 1 the controls in it, listed in the order they were
  // added. Sizers carry no member here because they are compared by pointer further down. A
  // control moved to another place in its row fails this check even if it is otherwise unchanged.
  const std::vector<SFormItem> tree = {
      {0, "sizer", nullptr, 1, wxEXPAND, 5},
      {1, "wxStaticText \"Emitter shape:\"", f.m_staticTextShape, 0, all, 5},
      {1, "wxChoice", f.m_choiceShape, 0, all, 5},
      {1, "wxCheckBox \"Emit Global Particles\"", f.m_checkBoxEmitGlobal, 0, all, 5},
      {0, "sizer", nullptr, 1, wxEXPAND, 5},
      {1, "wxStaticText \"Center\"", f.m_staticTextCenter, 0, all, 5},
      {1, "wxStaticText \"X:\"", f.m_staticTextCenterX, 0, all, 5},
      {1, "wxTextCtrl", f.m_textCenterX, 0, all, 5},
      {1, "wxStaticText \"Y:\"", f.m_staticTextCenterY, 0, all, 5},
      {1, "wxTextCtrl", f.m_textCenterY, 0, all, 5},
      {1, "wxStaticText \"Z:\"", f.m_staticTextCenterZ, 0, all, 5},
      {1, "wxTextCtrl", f.m_textCenterZ, 0, all, 5},
      {0, "sizer", nullptr, 1, wxEXPAND, 5},
      {1, "wxStaticText \"Extent\"", f.m_staticTextExtent, 0, all, 5},
      {1, "wxStaticText \"X:\"", f.m_staticTextExtentX, 0, all, 5},
      {1, "wxTextCtrl", f.m_textExtentX, 0, all, 5},
      {1, "wxStaticText \"Y:\"", f.m_staticTextExtentY, 0, all, 5},
      {1, "wxTextCtrl", f.m_textExtentY, 0, all, 5},
      {1, "wxStaticText \"Z:\"", f.m_staticTextExtentZ, 0, all, 5},
      {1, "wxTextCtrl", f.m_textExtentZ, 0, all, 5},
      {0, "sizer", nullptr, 1, wxEXPAND, 5},
      {1, "wxStaticText \"Inner radius:\"", f.m_staticTextInnerRadius, 0, all, 5},
      {1, "wxTextCtrl", f.m_textInnerRadius, 0, all, 5},
      {1, "wxStaticText \"Outer radius:\"", f.m_staticTextOuterRadius, 0, all, 5},
      {1, "wxTextCtrl", f.m_textOuterRadius, 0, all, 5},
      {0, "sizer", nullptr, 1, wxEXPAND, 5},
      {1, "wxStaticText \"Height:\"", f.m_staticTextHeight, 0, all, 5},
      {1, "wxTextCtrl", f.m_textHeight, 0, all, 5},
      {0, "sizer", nullptr, 1, wxEXPAND, 5},
      {1, "wxStaticText \"Degree\"", f.m_staticTextDegree, 0, all, 5},
      {1, "wxStaticText \"X:\"", f.m_staticTextDegreeX, 0, all, 5},
      {1, "wxTextCtrl", f.m_textDegreeX, 0, all, 5},
      {1, "wxStaticText \"Y:\"", f.m_staticTextDegreeY, 0, all, 5},
      {1, "wxTextCtrl", f.m_textDegreeY, 0, all, 5},
      {1, "wxStaticText \"Z:\"", f.m_staticTextDegreeZ, 0, all, 5},
      {1, "wxTextCtrl", f.m_textDegreeZ, 0, all, 5},
  };
  lanthorn::test::ExpectControlTree(f.m_scrolledWindow, "sizer", tree);
  // The outer grid and the row grids: rows × columns, no gaps, flexible both
  // ways, cells keeping their items' sizes; the last four rows are members.
  auto* outer = dynamic_cast<wxFlexGridSizer*>(f.m_scrolledWindow->GetSizer());
  // The cast gives null for any other kind of sizer, and the loop below would then follow a null
  // pointer.
  ASSERT_NE(outer, nullptr);
  // Rows and columns, the outer grid first and then the six rows from top to bottom. Grids may
  // have more cells than items: the outer one has room for 12 rows and holds 6, and the centre row
  // has 16 cells for 7 controls.
  const std::vector<std::pair<int, int>> shapes = {{12, 1}, {1, 4}, {2, 8}, {2, 7}, {2, 2}, {2, 2}, {2, 7}};
  std::vector<wxFlexGridSizer*> grids = {outer};
  // An item that is not a flexible grid is added as null instead of being skipped. The positions
  // thus stay in step with the expected shapes, and the null is reported in the loop below.
  for (wxSizerItem* item : outer->GetChildren())
    grids.push_back(dynamic_cast<wxFlexGridSizer*>(item->GetSizer()));
  // Stops the test before shapes[i] could be read past its end.
  ASSERT_EQ(grids.size(), shapes.size());
  for (size_t i = 0; i < grids.size(); ++i) {
    // Names the grid in a failure: 0 is the outer one, 1 to 6 are the rows.
    SCOPED_TRACE(i);
    ASSERT_NE(grids[i], nullptr);
    EXPECT_EQ(grids[i]->GetRows(), shapes[i].first);
    EXPECT_EQ(grids[i]->GetCols(), shapes[i].second);
    EXPECT_EQ(grids[i]->GetVGap(), 0);
    EXPECT_EQ(grids[i]->GetHGap(), 0);
    EXPECT_EQ(grids[i]->GetFlexibleDirection(), wxBOTH);
    EXPECT_EQ(grids[i]->GetNonFlexibleGrowMode(), wxFLEX_GROWMODE_SPECIFIED);
  }
  // The outer grid takes position 0, so a row's number is its index here: Extent is the third row
  // and Degree the sixth.
  EXPECT_EQ(grids[3], f.m_sizerExtent);
  EXPECT_EQ(grids[4], f.m_sizerRadius);
  EXPECT_EQ(grids[5], f.m_sizerHeight);
  EXPECT_EQ(grids[6], f.m_sizerDegree);
}

TEST_F(EmitterShapeGui, OpensOnABoxWithTheStartValues) {
  auto* form = new CRecordingEmitterShape(TestFrame());
  CRecordingEmitterShape& f = *form;
  ASSERT_EQ(f.m_choiceShape->GetCount(), 5u);
  const char* shapes[] = {"Point", "Box", "Sphere", "Disc", "Cylinder"};
  for (unsigned i = 0; i < 5; ++i) EXPECT_EQ(f.m_choiceShape->GetString(i), shapes[i]);
  // Selection counts from 0, so 1 is "Box" in the list above.
  EXPECT_EQ(f.m_choiceShape->GetSelection(), 1);
  EXPECT_FALSE(f.m_checkBoxEmitGlobal->GetValue());

  // What is expected of one text field. "right" means right-aligned text, and "narrow" a minimum
  // width of 60 pixels.
  struct SField {
    wxTextCtrl* field;
    const char* text;
    int id;  // wxID_ANY: an id of the toolkit's own
    bool right;
    bool narrow;
  };
  // The nine X, Y and Z fields are narrow and right-aligned, while the two radii and the height
  // keep the toolkit's defaults. Only the centre fields have fixed ids, 1002 to 1004.
  const SField fields[] = {
      {f.m_textCenterX, "0", 1002, true, true},           {f.m_textCenterY, "0", 1003, true, true},
      {f.m_textCenterZ, "0", 1004, true, true},           {f.m_textExtentX, "10", wxID_ANY, true, true},
      {f.m_textExtentY, "10", wxID_ANY, true, true},      {f.m_textExtentZ, "10", wxID_ANY, true, true},
      {f.m_textInnerRadius, "5", wxID_ANY, false, false}, {f.m_textOuterRadius, "10", wxID_ANY, false, false},
      {f.m_textHeight, "10", wxID_ANY, false, false},     {f.m_textDegreeX, "10", wxID_ANY, true, true},
      {f.m_textDegreeY, "10", wxID_ANY, true, true},      {f.m_textDegreeZ, "10", wxID_ANY, true, true},
  };
  for (const SField& field : fields) {
    SCOPED_TRACE(field.text);
    EXPECT_EQ(field.field->GetValue(), field.text);
    // The toolkit picks these ids itself, so no exact value can be expected, only that it does not
    // collide with the three fixed ones.
    if (field.id == wxID_ANY)
      EXPECT_TRUE(field.field->GetId() < 1002 || field.field->GetId() > 1004) << field.field->GetId();
    else
      EXPECT_EQ(field.field->GetId(), field.id);
    EXPECT_EQ(field.field->HasFlag(wxTE_RIGHT), field.right);
    // Without this style Enter sends no event of its own, which fits a form whose fields report
    // when the focus leaves them.
    EXPECT_FALSE(field.field->HasFlag(wxTE_PROCESS_ENTER));
    // -1 is the toolkit's value for "no minimum set".
    EXPECT_EQ(field.field->GetMinSize().x, field.narrow ? 60 : -1);
    EXPECT_TRUE(field.field->IsEnabled());
  }
  ShowInFrame(form);
  // Every row is shown.
  for (wxWindow* last : {static_cast<wxWindow*>(f.m_textCenterZ), static_cast<wxWindow*>(f.m_textExtentZ),
                         static_cast<wxWindow*>(f.m_textOuterRadius), static_cast<wxWindow*>(f.m_textHeight),
                         static_cast<wxWindow*>(f.m_textDegreeZ)})
    EXPECT_TRUE(last->IsShown());
  // The picture is saved for a person to look at; nothing in this test compares it.
  SaveScreenshot(mFrame, "EmitterShapeGui.png");
}

TEST_F(EmitterShapeGui, EveryHandlerIsReachedByItsOwnEventOnly) {
  auto* form = new CRecordingEmitterShape(TestFrame());
  CRecordingEmitterShape& f = *form;
  lanthorn::test::ExpectConnectTable(ShapeRows(f), sShapeCalls);
  // One call for each of the fourteen rows: a handler connected twice, or to a second control,
  // would push the total higher.
  EXPECT_EQ(sShapeCalls.size(), 14u);
  // Text changes and Enter reach nothing; nor does anything of the labels.
  std::vector<wxWindow*> fields;
  // Takes the fields from the same table, so a text field added there is covered by the check
  // below as well.
  for (const SConnectRow& row : ShapeRows(f))
    if (row.type == wxEVT_KILL_FOCUS) fields.push_back(row.source);
  lanthorn::test::ExpectNoHandler(
      fields, {wxEVT_COMMAND_TEXT_UPDATED, wxEVT_COMMAND_TEXT_ENTER, wxEVT_SET_FOCUS}, sShapeCalls);
  // The reverse of the fields: these two report their own command events and must stay silent when
  // they lose the focus.
  lanthorn::test::ExpectNoHandler({f.m_choiceShape, f.m_checkBoxEmitGlobal}, {wxEVT_KILL_FOCUS}, sShapeCalls);
}

// Through the display: typing into a field reports nothing until the focus
// moves on, then the field's handler once.
TEST_F(EmitterShapeGui, AFieldReportsWhenTheFocusLeavesIt) {
  auto* form = new CRecordingEmitterShape(TestFrame());
  ShowInFrame(form);
  // Without the focus in this field the simulated keys would go elsewhere, so the test stops here
  // if the click fails.
  ASSERT_TRUE(lanthorn::test::ClickInto(form->m_textInnerRadius));
  // A field the frame first gave the focus to may have reported leaving it.
  sShapeCalls.clear();
  // Created before the keys are sent so that it sees both of them released.
  CInputFilter keys;
  wxUIActionSimulator input;
  input.Text("7");
  input.Char(WXK_RETURN);
  // Simulated input arrives through the event loop. Waiting for two releases, "7" and Enter, makes
  // sure the keys have been handled; an empty list before that might only mean that nothing had
  // arrived yet.
  ASSERT_TRUE(lanthorn::test::PumpUntil([&] { return keys.keyUps >= 2; }));
  EXPECT_TRUE(sShapeCalls.empty());
  // The click moves the focus to the height field, and that move is what sets off the report.
  ASSERT_TRUE(lanthorn::test::ClickInto(form->m_textHeight));
  // Comparing the whole list checks three things at once: the right handler ran, it ran once, and
  // the field now entered reported nothing.
  EXPECT_EQ(sShapeCalls, std::vector<std::string>{"OnInnerRadiusKillFocus"});
  // The field starts with "5" and the typed 7 goes behind it; Enter adds no text.
  EXPECT_EQ(form->m_textInnerRadius->GetValue(), "57");
}

TEST_F(EmitterShapeGui, TheFormAloneLetsEveryEventGoOnAndGoesQuietly) {
  auto* recording = new CRecordingEmitterShape(TestFrame());
  // The plain form over the same controls' kinds: every handler skips.
  struct COpen : EmitterShape {
    using EmitterShape::EmitterShape;
    using EmitterShape::m_checkBoxEmitGlobal;
    using EmitterShape::m_choiceShape;
    using EmitterShape::m_textCenterX;
    using EmitterShape::m_textDegreeZ;
    using EmitterShape::m_textHeight;
  };
  auto* plain = new COpen(mFrame);
  // A skipped event goes on to the toolkit's own handling, which native text controls need when
  // they lose the focus. Five rows stand for the three kinds of control: the choice, the checkbox
  // and the text fields.
  lanthorn::test::ExpectEveryRowSkipped(
      {{plain->m_choiceShape, wxEVT_COMMAND_CHOICE_SELECTED, "OnShapeChoice"},
       {plain->m_checkBoxEmitGlobal, wxEVT_COMMAND_CHECKBOX_CLICKED, "OnEmitGlobal"},
       {plain->m_textCenterX, wxEVT_KILL_FOCUS, "OnCenterXKillFocus"},
       {plain->m_textHeight, wxEVT_KILL_FOCUS, "OnHeightKillFocus"},
       {plain->m_textDegreeZ, wxEVT_KILL_FOCUS, "OnDegreeZKillFocus"}});
  // The plain form goes first, so that the recording page is the one left when the frame is shown.
  plain->Destroy();
  // A field holding the focus while the page goes: no handler runs.
  ShowInFrame(recording);
  // The field must really hold the focus; otherwise deleting the page would take no focus away and
  // the check would prove nothing.
  ASSERT_TRUE(lanthorn::test::ClickInto(recording->m_textCenterY));
  // Destroying a focused control can itself raise a focus event. By then the page must have let go
  // of its handlers, or one would run on a half-destroyed form.
  delete recording;
  // Lets events still waiting in the queue be delivered before the list is checked, so that a late
  // call would show up as well.
  wxTheApp->Yield(true);
  // The list was not cleared in this test, so this covers the time since SetUp, the showing and
  // the click included, not just the deletion.
  EXPECT_TRUE(sShapeCalls.empty());
}

}  // namespace
