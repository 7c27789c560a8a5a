// The emitter page's form on a frame: its grid of twelve rows with their
// members, the start values, the twenty-three handlers each reached by its
// own event and no other, sliders reporting only at the end of a movement,
// and the form used alone.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filepicker.h>
#include <wx/scrolwin.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "EffectsWindow/Emitter.h"
#include "effectsFormsFixture.h"

namespace {

using lanthorn::test::SConnectRow;
using lanthorn::test::SFormItem;

// The handlers of CRecordingEmitter append their names here in the order they run, and the tests
// read the list back. It lives at file scope and outlasts each form, so names left by one test
// would be counted by the next if SetUp did not empty it.
std::vector<std::string> sEmitterCalls;

// The form with its members open to the test.
class COpenEmitter : public Emitter {
 public:
  using Emitter::Emitter;
  using Emitter::m_buttonClearAttachedNode;
  using Emitter::m_buttonDirectionAnimation;
  using Emitter::m_checkBoxCoronas;
  using Emitter::m_checkBoxInterpolatedPos;
  using Emitter::m_filePickerAttachedNode;
  using Emitter::m_scrolledWindow;
  using Emitter::m_sliderDiffusionX;
  using Emitter::m_sliderDiffusionY;
  using Emitter::m_sliderDiffusionZ;
  using Emitter::m_sliderSpeedVariation;
  using Emitter::m_staticTextAttachedNode;
  using Emitter::m_staticTextDiffusionX;
  using Emitter::m_staticTextDiffusionY;
  using Emitter::m_staticTextDiffusionZ;
  using Emitter::m_staticTextDirection;
  using Emitter::m_staticTextDirectionX;
  using Emitter::m_staticTextDirectionY;
  using Emitter::m_staticTextDirectionZ;
  using Emitter::m_staticTextMaxLifeTime;
  using Emitter::m_staticTextMaxParticles;
  using Emitter::m_staticTextMaxRestartTime;
  using Emitter::m_staticTextMinLifeTime;
  using Emitter::m_staticTextMinParticles;
  using Emitter::m_staticTextMinRestartTime;
  using Emitter::m_staticTextSpeedVariation;
  using Emitter::m_staticTextStartDelay;
  using Emitter::m_textDiffusionX;
  using Emitter::m_textDiffusionY;
  using Emitter::m_textDiffusionZ;
  using Emitter::m_textDirectionX;
  using Emitter::m_textDirectionY;
  using Emitter::m_textDirectionZ;
  using Emitter::m_textMaxLifeTime;
  using Emitter::m_textMaxParticles;
  using Emitter::m_textMaxRestartTime;
  using Emitter::m_textMinLifeTime;
  using Emitter::m_textMinParticles;
  using Emitter::m_textMinRestartTime;
  using Emitter::m_textSpeedVariation;
  using Emitter::m_textStartDelay;
};

// Records every handler call and lets the event go on, as the form does.
class CRecordingEmitter : public COpenEmitter {
 public:
  using COpenEmitter::COpenEmitter;

 protected:
  // The name given here is the text that ends up in the list, so it has to match the string in
  // EmitterRows letter for letter. A handler added to the form needs a line here, a row there and
  // a higher count in the test that expects 23 calls.
  RECORD_FORM_HANDLER(sEmitterCalls, OnDirectionXKillFocus, wxFocusEvent)
  RECORD_FORM_HANDLER(sEmitterCalls, OnDirectionYKillFocus, wxFocusEvent)
  RECORD_FORM_HANDLER(sEmitterCalls, OnDirectionZKillFocus, wxFocusEvent)
  RECORD_FORM_HANDLER(sEmitterCalls, OnSpeedVariationChanged, wxScrollEvent)
  RECORD_FORM_HANDLER(sEmitterCalls, OnSpeedVariationKillFocus, wxFocusEvent)
  RECORD_FORM_HANDLER(sEmitterCalls, OnMinParticlesKillFocus, wxFocusEvent)
  RECORD_FORM_HANDLER(sEmitterCalls, OnMaxParticlesKillFocus, wxFocusEvent)
  RECORD_FORM_HANDLER(sEmitterCalls, OnMinLifeTimeKillFocus, wxFocusEvent)
  RECORD_FORM_HANDLER(sEmitterCalls, OnMaxLifeTimeKillFocus, wxFocusEvent)
  RECORD_FORM_HANDLER(sEmitterCalls, OnMinRestartTimeKillFocus, wxFocusEvent)
  RECORD_FORM_HANDLER(sEmitterCalls, OnMaxRestartTimeKillFocus, wxFocusEvent)
  RECORD_FORM_HANDLER(sEmitterCalls, OnStartDelayKillFocus, wxFocusEvent)
  RECORD_FORM_HANDLER(sEmitterCalls, OnDiffusionXChanged, wxScrollEvent)
  RECORD_FORM_HANDLER(sEmitterCalls, OnDiffusionXKillFocus, wxFocusEvent)
  RECORD_FORM_HANDLER(sEmitterCalls, OnDiffusionYChanged, wxScrollEvent)
  RECORD_FORM_HANDLER(sEmitterCalls, OnDiffusionYKillFocus, wxFocusEvent)
  RECORD_FORM_HANDLER(sEmitterCalls, OnDiffusionZChanged, wxScrollEvent)
  RECORD_FORM_HANDLER(sEmitterCalls, OnDiffusionZKillFocus, wxFocusEvent)
  RECORD_FORM_HANDLER(sEmitterCalls, OnInterpolatedPos, wxCommandEvent)
  RECORD_FORM_HANDLER(sEmitterCalls, OnDirectionAnimation, wxCommandEvent)
  RECORD_FORM_HANDLER(sEmitterCalls, OnAttachedNodeFileChanged, wxFileDirPickerEvent)
  RECORD_FORM_HANDLER(sEmitterCalls, OnClearAttachedNode, wxCommandEvent)
  RECORD_FORM_HANDLER(sEmitterCalls, OnCoronas, wxCommandEvent)
};

// Pairs each reporting control with the event and the handler name that belong to it. The form
// type is a parameter, so the same table serves the recording form and the plain COpenEmitter; it
// needs the control members to be public, which the using lines of COpenEmitter provide. The rows
// refer to the form's own controls, so they must not be used after the form is destroyed.
template <class Form>
std::vector<SConnectRow> EmitterRows(Form& f) {
  // There are 14 text fields that report on losing the focus, 4 sliders that report a finished
  // scroll, and 5 rows for the two check boxes, two buttons and the file picker: 23 in all. A
  // slider and its text field have separate handlers, so both need a row.
  return {
      {f.m_textDirectionX, wxEVT_KILL_FOCUS, "OnDirectionXKillFocus"},
      {f.m_textDirectionY, wxEVT_KILL_FOCUS, "OnDirectionYKillFocus"},
      {f.m_textDirectionZ, wxEVT_KILL_FOCUS, "OnDirectionZKillFocus"},
      {f.m_sliderSpeedVariation, wxEVT_SCROLL_CHANGED, "OnSpeedVariationChanged"},
      {f.m_textSpeedVariation, wxEVT_KILL_FOCUS, "OnSpeedVariationKillFocus"},
      {f.m_textMinParticles, wxEVT_KILL_FOCUS, "OnMinParticlesKillFocus"},
      {f.m_textMaxParticles, wxEVT_KILL_FOCUS, "OnMaxParticlesKillFocus"},
      {f.m_textMinLifeTime, wxEVT_KILL_FOCUS, "OnMinLifeTimeKillFocus"},
      {f.m_textMaxLifeTime, wxEVT_KILL_FOCUS, "OnMaxLifeTimeKillFocus"},
      {f.m_textMinRestartTime, wxEVT_KILL_FOCUS, "OnMinRestartTimeKillFocus"},
      {f.m_textMaxRestartTime, wxEVT_KILL_FOCUS, "OnMaxRestartTimeKillFocus"},
      {f.m_textStartDelay, wxEVT_KILL_FOCUS, "OnStartDelayKillFocus"},
      {f.m_sliderDiffusionX, wxEVT_SCROLL_CHANGED, "OnDiffusionXChanged"},
      {f.m_textDiffusionX, wxEVT_KILL_FOCUS, "OnDiffusionXKillFocus"},
      {f.m_sliderDiffusionY, wxEVT_SCROLL_CHANGED, "OnDiffusionYChanged"},
      {f.m_textDiffusionY, wxEVT_KILL_FOCUS, "OnDiffusionYKillFocus"},
      {f.m_sliderDiffusionZ, wxEVT_SCROLL_CHANGED, "OnDiffusionZChanged"},
      {f.m_textDiffusionZ, wxEVT_KILL_FOCUS, "OnDiffusionZKillFocus"},
      {f.m_checkBoxInterpolatedPos, wxEVT_COMMAND_CHECKBOX_CLICKED, "OnInterpolatedPos"},
      {f.m_buttonDirectionAnimation, wxEVT_COMMAND_BUTTON_CLICKED, "OnDirectionAnimation"},
      {f.m_filePickerAttachedNode, wxEVT_COMMAND_FILEPICKER_CHANGED, "OnAttachedNodeFileChanged"},
      {f.m_buttonClearAttachedNode, wxEVT_COMMAND_BUTTON_CLICKED, "OnClearAttachedNode"},
      {f.m_checkBoxCoronas, wxEVT_COMMAND_CHECKBOX_CLICKED, "OnCoronas"},
  };
}

// Adds one thing to the shared fixture of the form tests: each test starts with an empty call
// list. Without that, the exact comparisons with sEmitterCalls would depend on which tests ran
// before.
class EmitterGui : public EffectsFormsGui {
 protected:
  void SetUp() override {
    // Overriding SetUp hides the base version, so it has to be called by hand to prepare what the
    // base fixture offers the tests.
    EffectsFormsGui::SetUp();
    sEmitterCalls.clear();
  }
};

// Checks the layout in three steps: the form's own box sizer with its single scrolled window, then
// everything inside that window, then the row and column settings of the two grids, which the list
// of items cannot show.
TEST_F(EmitterGui, LaysOutTwelveRowsOfFiveColumns) {
  // Made with new and not deleted here, because a wxWidgets parent window destroys its children. A
  // form on the stack would risk being destroyed twice.
  auto* form = new CRecordingEmitter(TestFrame());
  CRecordingEmitter& f = *form;
  // Only the parent was passed to the constructor, so the id and the size are the ones the form
  // chooses by itself.
  EXPECT_EQ(form->GetId(), 1005);
  EXPECT_EQ(form->GetSize(), wxSize(740, 561));
  lanthorn::test::ExpectControlTree(form, "box V",
                                    {{0, "wxScrolledWindow", f.m_scrolledWindow, 1, wxEXPAND | wxALL, 5}});
  // Each row holds the nesting depth, the kind and label, the member or nullptr, and then
  // proportion, flags and border. The order matters, as a flex grid fills its cells from left to
  // right and then downwards: spacers hold the empty cells, and one too few would shift every
  // later control by a column. Depth 0 has 56 items, so eleven full rows of five and a twelfth
  // with only the coronas check box. The six items at depth 1 belong to the direction sizer above
  // them.
  const std::vector<SFormItem> tree = {
      {0, "wxStaticText \"Emitter Direction and Speed\"", f.m_staticTextDirection, 0, wxALL, 5},
      {0, "sizer", nullptr, 1, wxEXPAND, 5},
      {1, "wxStaticText \"X:\"", f.m_staticTextDirectionX, 0, wxALL, 5},
      {1, "wxTextCtrl", f.m_textDirectionX, 0, wxALL, 5},
      {1, "wxStaticText \"Y:\"", f.m_staticTextDirectionY, 0, wxALL, 5},
      {1, "wxTextCtrl", f.m_textDirectionY, 0, wxALL, 5},
      {1, "wxStaticText \"Z:\"", f.m_staticTextDirectionZ, 0, wxALL, 5},
      {1, "wxTextCtrl", f.m_textDirectionZ, 0, wxALL, 5},
      {0, "spacer", nullptr, 1, wxEXPAND, 5},
      {0, "spacer", nullptr, 1, wxEXPAND, 5},
      {0, "spacer", nullptr, 1, wxEXPAND, 5},
      {0, "wxStaticText \"Emitter Speed Variation\"", f.m_staticTextSpeedVariation, 0, wxALL, 5},
      {0, "wxSlider", f.m_sliderSpeedVariation, 0, wxALL, 5},
      {0, "spacer", nullptr, 1, wxEXPAND, 5},
      {0, "wxTextCtrl", f.m_textSpeedVariation, 0, wxALL, 5},
      {0, "spacer", nullptr, 1, wxEXPAND, 5},
      {0, "wxStaticText \"Emitter Minimum Particles/s\"", f.m_staticTextMinParticles, 0, wxALL, 5},
      {0, "wxTextCtrl", f.m_textMinParticles, 0, wxALL, 5},
      {0, "spacer", nullptr, 1, wxEXPAND, 5},
      {0, "wxStaticText \"Emitter Maximum Particles/s\"", f.m_staticTextMaxParticles, 0, wxALL, 5},
      {0, "wxTextCtrl", f.m_textMaxParticles, 0, wxALL, 5},
      {0, "wxStaticText \"Minimum Life Time (ms)\"", f.m_staticTextMinLifeTime, 0, wxALL, 5},
      {0, "wxTextCtrl", f.m_textMinLifeTime, 0, wxALL, 5},
      {0, "spacer", nullptr, 1, wxEXPAND, 5},
      {0, "wxStaticText \"Maximum Life Time (ms)\"", f.m_staticTextMaxLifeTime, 0, wxALL, 5},
      {0, "wxTextCtrl", f.m_textMaxLifeTime, 0, wxALL, 5},
      {0, "wxStaticText \"Minimum Restart Time (ms)\"", f.m_staticTextMinRestartTime, 0, wxALL, 5},
      {0, "wxTextCtrl", f.m_textMinRestartTime, 0, wxALL, 5},
      {0, "spacer", nullptr, 1, wxEXPAND, 5},
      {0, "wxStaticText \"Maximum Restart Time (ms)\"", f.m_staticTextMaxRestartTime, 0, wxALL, 5},
      {0, "wxTextCtrl", f.m_textMaxRestartTime, 0, wxALL, 5},
      {0, "wxStaticText \"Start Delay (ms)\"", f.m_staticTextStartDelay, 0, wxALL, 5},
      {0, "wxTextCtrl", f.m_textStartDelay, 0, wxALL, 5},
      {0, "spacer", nullptr, 1, wxEXPAND, 5},
      {0, "spacer", nullptr, 1, wxEXPAND, 5},
      {0, "spacer", nullptr, 1, wxEXPAND, 5},
      {0, "wxStaticText \"Emitter Diffusion Angle X\"", f.m_staticTextDiffusionX, 0, wxALL, 5},
      {0, "wxSlider", f.m_sliderDiffusionX, 0, wxALL, 5},
      {0, "spacer", nullptr, 1, wxEXPAND, 5},
      {0, "wxTextCtrl", f.m_textDiffusionX, 0, wxALL, 5},
      {0, "spacer", nullptr, 1, wxEXPAND, 5},
      {0, "wxStaticText \"Emitter Diffusion Angle Y\"", f.m_staticTextDiffusionY, 0, wxALL, 5},
      {0, "wxSlider", f.m_sliderDiffusionY, 0, wxALL, 5},
      {0, "spacer", nullptr, 1, wxEXPAND, 5},
      {0, "wxTextCtrl", f.m_textDiffusionY, 0, wxALL, 5},
      {0, "spacer", nullptr, 1, wxEXPAND, 5},
      {0, "wxStaticText \"Emitter Diffusion Angle Z\"", f.m_staticTextDiffusionZ, 0, wxALL, 5},
      {0, "wxSlider", f.m_sliderDiffusionZ, 0, wxALL, 5},
      {0, "spacer", nullptr, 1, wxEXPAND, 5},
      {0, "wxTextCtrl", f.m_textDiffusionZ, 0, wxALL, 5},
      {0, "spacer", nullptr, 1, wxEXPAND, 5},
      {0, "wxCheckBox \"Generate Interpolated Pos\"", f.m_checkBoxInterpolatedPos, 0, wxALL, 5},
      {0, "wxButton \"Direction Animation\"", f.m_buttonDirectionAnimation, 0, wxALL, 5},
      {0, "spacer", nullptr, 1, wxEXPAND, 5},
      {0, "spacer", nullptr, 1, wxEXPAND, 5},
      {0, "spacer", nullptr, 1, wxEXPAND, 5},
      {0, "wxStaticText \"Attached node (animation):\"", f.m_staticTextAttachedNode, 0, wxALL, 5},
      {0, "wxFilePickerCtrl", f.m_filePickerAttachedNode, 0, wxALL, 5},
      {0, "wxButton \"Clear\"", f.m_buttonClearAttachedNode, 0, wxALL, 5},
      {0, "spacer", nullptr, 1, wxEXPAND, 5},
      {0, "spacer", nullptr, 1, wxEXPAND, 5},
      {0, "wxCheckBox \"Coronas behaviour\"", f.m_checkBoxCoronas, 0, wxALL, 5},
  };
  lanthorn::test::ExpectControlTree(f.m_scrolledWindow, "sizer", tree);
  // The cast gives null both when the window has no sizer and when it has one of another kind. The
  // ASSERT then ends the test before the null pointer is used.
  auto* grid = dynamic_cast<wxFlexGridSizer*>(f.m_scrolledWindow->GetSizer());
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->GetRows(), 12);
  EXPECT_EQ(grid->GetCols(), 5);
  // Item 1 is the second entry of the list above, the sizer beside the heading. An item put in
  // front of it would move it, and this index would have to follow.
  auto* direction = dynamic_cast<wxFlexGridSizer*>(grid->GetItem(1)->GetSizer());
  ASSERT_NE(direction, nullptr);
  // GetRows returns the number the sizer was created with, not the rows in use. The three labels
  // and three fields fill just one row of six columns, yet 2 is the right answer here.
  EXPECT_EQ(direction->GetRows(), 2);
  EXPECT_EQ(direction->GetCols(), 6);
  // The alignment is a style of the label windows themselves, apart from the sizer flags compared
  // above, so it needs its own check. The heading is checked to be without it.
  for (wxStaticText* axis : {f.m_staticTextDirectionX, f.m_staticTextDirectionY, f.m_staticTextDirectionZ})
    EXPECT_TRUE(axis->HasFlag(wxALIGN_RIGHT));
  EXPECT_FALSE(f.m_staticTextDirection->HasFlag(wxALIGN_RIGHT));
}

// Reads the state of a form that nobody has touched: texts, styles and widths of the fields,
// ranges of the sliders, the check boxes and the picker.
TEST_F(EmitterGui, OpensWithTheStartValues) {
  auto* form = new CRecordingEmitter(TestFrame());
  CRecordingEmitter& f = *form;
  struct SField {
    wxTextCtrl* field;
    const char* text;
    // True for the three direction fields, which have a fixed minimum width so that they fit side
    // by side in one cell of the outer grid.
    bool narrow;
  };
  // The same 14 fields that report on losing the focus. The life and restart times open with -1
  // and the start delay with 0, while the others open empty, so code that reads a field must be
  // ready for an empty text.
  const SField fields[] = {
      {f.m_textDirectionX, "", true},        {f.m_textDirectionY, "", true},
      {f.m_textDirectionZ, "", true},        {f.m_textSpeedVariation, "", false},
      {f.m_textMinParticles, "", false},     {f.m_textMaxParticles, "", false},
      {f.m_textMinLifeTime, "-1", false},    {f.m_textMaxLifeTime, "-1", false},
      {f.m_textMinRestartTime, "-1", false}, {f.m_textMaxRestartTime, "-1", false},
      {f.m_textStartDelay, "0", false},      {f.m_textDiffusionX, "", false},
      {f.m_textDiffusionY, "", false},       {f.m_textDiffusionZ, "", false},
  };
  for (const SField& field : fields) {
    // All fields share the same check lines, so a failure would not tell which field it came from.
    // The trace adds the window id to the message.
    SCOPED_TRACE(field.field->GetId());
    EXPECT_EQ(field.field->GetValue(), field.text);
    EXPECT_TRUE(field.field->HasFlag(wxTE_RIGHT));
    // Without this style wxWidgets does not send the text-enter event from the field, which fits
    // the form reporting fields only when the focus leaves them.
    EXPECT_FALSE(field.field->HasFlag(wxTE_PROCESS_ENTER));
    // A minimum width of -1 is the wxWidgets default and means that none was set. The narrow
    // fields must answer 60 instead.
    EXPECT_EQ(field.field->GetMinSize().x, field.narrow ? 60 : -1);
  }
  struct SSlider {
    wxSlider* slider;
    int value, min, max;
  };
  // Speed variation runs from 0 to 100 and opens in the middle, at 50. The three diffusion angles
  // run from 0 to 180 and open at 0.
  const SSlider sliders[] = {{f.m_sliderSpeedVariation, 50, 0, 100},
                             {f.m_sliderDiffusionX, 0, 0, 180},
                             {f.m_sliderDiffusionY, 0, 0, 180},
                             {f.m_sliderDiffusionZ, 0, 0, 180}};
  for (const SSlider& slider : sliders) {
    EXPECT_EQ(slider.slider->GetValue(), slider.value);
    EXPECT_EQ(slider.slider->GetMin(), slider.min);
    EXPECT_EQ(slider.slider->GetMax(), slider.max);
    EXPECT_FALSE(slider.slider->HasFlag(wxSL_LABELS) || slider.slider->HasFlag(wxSL_AUTOTICKS));
    EXPECT_EQ(slider.slider->GetMinSize().x, 200);
  }
  for (wxCheckBox* box : {f.m_checkBoxInterpolatedPos, f.m_checkBoxCoronas}) EXPECT_FALSE(box->GetValue());
  // The attached node is picked among existing "*.bdae" files, or typed.
  wxFilePickerCtrl* picker = f.m_filePickerAttachedNode;
  EXPECT_TRUE(picker->GetPath().empty());
  // HasFlag is true as soon as one bit of its mask is set, so the two styles are asked for
  // separately. One call with both joined would pass with only one of them present.
  EXPECT_TRUE(picker->HasFlag(wxFLP_OPEN) && picker->HasFlag(wxFLP_FILE_MUST_EXIST));
  EXPECT_TRUE(picker->HasTextCtrl());
  EXPECT_EQ(lanthorn::test::SPickerDialog::Message(picker), "Select a file");
  EXPECT_EQ(lanthorn::test::SPickerDialog::Wildcard(picker), "*.bdae");
  // The checks before this point are all EXPECTs, which let the test run on, so the picture is
  // saved even when a value is wrong.
  ShowInFrame(form);
  SaveScreenshot(mFrame, "EmitterGui.png");
}

TEST_F(EmitterGui, EveryHandlerIsReachedByItsOwnEventOnly) {
  auto* form = new CRecordingEmitter(TestFrame());
  CRecordingEmitter& f = *form;
  // The recording form is used here because its overrides write the names that the helper compares
  // with the rows.
  lanthorn::test::ExpectConnectTable(EmitterRows(f), sEmitterCalls);
  // One entry for each row remains: 14 fields, 4 sliders and 5 others. A handler that ran twice
  // for one event would push the total above 23.
  EXPECT_EQ(sEmitterCalls.size(), 23u);
  std::vector<wxWindow*> fields, sliders;
  for (const SConnectRow& row : EmitterRows(f)) {
    // The controls are sorted by the event they report with, so a field or slider added to
    // EmitterRows is covered by the two checks below without further change.
    if (row.type == wxEVT_KILL_FOCUS) fields.push_back(row.source);
    if (row.type == wxEVT_SCROLL_CHANGED) sliders.push_back(row.source);
  }
  // These events come with each change of the text and with the Enter key. A handler bound to them
  // would report half-typed numbers.
  lanthorn::test::ExpectNoHandler(fields, {wxEVT_COMMAND_TEXT_UPDATED, wxEVT_COMMAND_TEXT_ENTER},
                                  sEmitterCalls);
  // These events arrive while a slider is still moving or mark single steps, and
  // wxEVT_SCROLL_CHANGED follows when the movement is over. A handler bound to the whole scroll
  // family would be called many times in one drag, and this check would catch it.
  lanthorn::test::ExpectNoHandler(
      sliders,
      {wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN,
       wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM},
      sEmitterCalls);
}

// Through the display: typing reports nothing, leaving the field reports it.
TEST_F(EmitterGui, AFieldReportsWhenTheFocusLeavesIt) {
  auto* form = new CRecordingEmitter(TestFrame());
  ShowInFrame(form);
  // The simulated keys go to whichever window has the focus, so the test stops here if the click
  // did not give it to the field.
  ASSERT_TRUE(lanthorn::test::ClickInto(form->m_textMinParticles));
  // The field the frame first gave the focus to has reported leaving it.
  sEmitterCalls.clear();
  // Created before the typing, so that it is there to count both key releases.
  CInputFilter keys;
  wxUIActionSimulator input;
  input.Text("12");
  // Simulated keys arrive through the event loop, some time after Text returns. Without this wait
  // the list would be empty simply because nothing had been typed yet, and the next check would
  // prove nothing.
  ASSERT_TRUE(lanthorn::test::PumpUntil([&] { return keys.keyUps >= 2; }));
  EXPECT_TRUE(sEmitterCalls.empty());
  ASSERT_TRUE(lanthorn::test::ClickInto(form->m_textStartDelay));
  // Comparing the whole list also shows that the two typed characters were reported once, and that
  // entering the start delay field reported nothing.
  EXPECT_EQ(sEmitterCalls, std::vector<std::string>{"OnMinParticlesKillFocus"});
  SaveScreenshot(mFrame, "EmitterTypedGui.png");
}

// COpenEmitter overrides no handler, so the events reach the ones in Emitter itself and the call
// list plays no part. Skipping matters most for the focus events: a native text field relies on
// them for its own work, and wxWidgets expects a handler to pass them on.
TEST_F(EmitterGui, TheFormAloneLetsEveryEventGoOn) {
  auto* form = new COpenEmitter(TestFrame());
  lanthorn::test::ExpectEveryRowSkipped(EmitterRows(*form));
}

}  // namespace
