// The keyframe dialog forms: their layout, titles, sizes and minimum
// sizes, the grids' settings from one table, the influence dialog's hidden
// grids and default button, each handler reached by its own event only, and
// dialog buttons that leave the dialog open by themselves.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/clrpicker.h>
#include <wx/grid.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include "EffectsWindow/CSInfluenceDialog.h"
#include "EffectsWindow/ColorAnimDialog.h"
#include "EffectsWindow/EmtDirectionAnimDialog.h"
#include "EffectsWindow/SizeAnimDialog.h"
#include "effectsFormsFixture.h"

namespace {

using lanthorn::test::SConnectRow;
using lanthorn::test::SFormItem;

// One log shared by the four recording dialogs, in which handlers are entered by name. Being a
// global, it outlives each test, so the fixture empties it before the next one.
std::vector<std::string> sDialogCalls;

// The form with its members open to the test.
class COpenColorAnimDialog : public ColorAnimDialog {
 public:
  using ColorAnimDialog::ColorAnimDialog;
  using ColorAnimDialog::m_buttonApply;
  using ColorAnimDialog::m_buttonCancel;
  using ColorAnimDialog::m_buttonCloneKey;
  using ColorAnimDialog::m_buttonDeleteKey;
  using ColorAnimDialog::m_buttonMoveDown;
  using ColorAnimDialog::m_buttonMoveUp;
  using ColorAnimDialog::m_buttonOk;
  using ColorAnimDialog::m_colourPicker;
  using ColorAnimDialog::m_grid;
  using ColorAnimDialog::m_staticTextColor;
};

// Records every handler call and lets the event go on, as the form does.
class CRecordingColorAnimDialog : public COpenColorAnimDialog {
 public:
  using COpenColorAnimDialog::COpenColorAnimDialog;

 protected:
  // The names given here must match the strings in ColorAnimDialogRows, because the test of the
  // connections compares the log with that table. A handler added to the form needs a line in both
  // places.
  RECORD_FORM_HANDLER(sDialogCalls, OnInitDialog, wxInitDialogEvent)
  RECORD_FORM_HANDLER(sDialogCalls, OnColourChanged, wxColourPickerEvent)
  RECORD_FORM_HANDLER(sDialogCalls, OnGridCellChange, wxGridEvent)
  RECORD_FORM_HANDLER(sDialogCalls, OnGridSelectCell, wxGridEvent)
  RECORD_FORM_HANDLER(sDialogCalls, OnMoveUp, wxCommandEvent)
  RECORD_FORM_HANDLER(sDialogCalls, OnMoveDown, wxCommandEvent)
  RECORD_FORM_HANDLER(sDialogCalls, OnDeleteKey, wxCommandEvent)
  RECORD_FORM_HANDLER(sDialogCalls, OnCloneKey, wxCommandEvent)
  RECORD_FORM_HANDLER(sDialogCalls, OnOk, wxCommandEvent)
  RECORD_FORM_HANDLER(sDialogCalls, OnCancel, wxCommandEvent)
  RECORD_FORM_HANDLER(sDialogCalls, OnApply, wxCommandEvent)
};

// A template, so that the same table serves the recording dialog and the plain opened one. It can
// name the controls because both classes make them public. The rows hold plain pointers into the
// form, so the form must outlive them.
template <class Form>
std::vector<SConnectRow> ColorAnimDialogRows(Form& f) {
  // Each row gives the window that sends an event, the event's type and the handler expected to
  // answer. The two grid rows differ only in the type and the seven button rows only in the
  // window, so a crossed connection shows up as the wrong name.
  return {
      {&f, wxEVT_INIT_DIALOG, "OnInitDialog"},
      {f.m_colourPicker, wxEVT_COMMAND_COLOURPICKER_CHANGED, "OnColourChanged"},
      {f.m_grid, wxEVT_GRID_CELL_CHANGED, "OnGridCellChange"},
      {f.m_grid, wxEVT_GRID_SELECT_CELL, "OnGridSelectCell"},
      {f.m_buttonMoveUp, wxEVT_COMMAND_BUTTON_CLICKED, "OnMoveUp"},
      {f.m_buttonMoveDown, wxEVT_COMMAND_BUTTON_CLICKED, "OnMoveDown"},
      {f.m_buttonDeleteKey, wxEVT_COMMAND_BUTTON_CLICKED, "OnDeleteKey"},
      {f.m_buttonCloneKey, wxEVT_COMMAND_BUTTON_CLICKED, "OnCloneKey"},
      {f.m_buttonOk, wxEVT_COMMAND_BUTTON_CLICKED, "OnOk"},
      {f.m_buttonCancel, wxEVT_COMMAND_BUTTON_CLICKED, "OnCancel"},
      {f.m_buttonApply, wxEVT_COMMAND_BUTTON_CLICKED, "OnApply"},
  };
}
// The form with its members open to the test.
class COpenSizeAnimDialog : public SizeAnimDialog {
 public:
  using SizeAnimDialog::m_buttonApply;
  using SizeAnimDialog::m_buttonCancel;
  using SizeAnimDialog::m_buttonCloneKey;
  using SizeAnimDialog::m_buttonDeleteKey;
  using SizeAnimDialog::m_buttonMoveDown;
  using SizeAnimDialog::m_buttonMoveUp;
  using SizeAnimDialog::m_buttonOk;
  using SizeAnimDialog::m_choiceAnchor;
  using SizeAnimDialog::m_grid;
  using SizeAnimDialog::SizeAnimDialog;
};

// Records every handler call and lets the event go on, as the form does.
class CRecordingSizeAnimDialog : public COpenSizeAnimDialog {
 public:
  using COpenSizeAnimDialog::COpenSizeAnimDialog;

 protected:
  // This form has ten handlers: compared with the colour form, it lacks the colour and cell
  // selection ones and adds OnAnchorChoice.
  RECORD_FORM_HANDLER(sDialogCalls, OnInitDialog, wxInitDialogEvent)
  RECORD_FORM_HANDLER(sDialogCalls, OnGridCellChange, wxGridEvent)
  RECORD_FORM_HANDLER(sDialogCalls, OnMoveUp, wxCommandEvent)
  RECORD_FORM_HANDLER(sDialogCalls, OnMoveDown, wxCommandEvent)
  RECORD_FORM_HANDLER(sDialogCalls, OnDeleteKey, wxCommandEvent)
  RECORD_FORM_HANDLER(sDialogCalls, OnCloneKey, wxCommandEvent)
  RECORD_FORM_HANDLER(sDialogCalls, OnAnchorChoice, wxCommandEvent)
  RECORD_FORM_HANDLER(sDialogCalls, OnOk, wxCommandEvent)
  RECORD_FORM_HANDLER(sDialogCalls, OnCancel, wxCommandEvent)
  RECORD_FORM_HANDLER(sDialogCalls, OnApply, wxCommandEvent)
};

// Takes either variant of the size dialog, like the colour table. The returned rows point at the
// controls of f and do not keep them alive.
template <class Form>
std::vector<SConnectRow> SizeAnimDialogRows(Form& f) {
  // Ten rows, one for each recorded handler. The anchor choice sends its own event type, so it
  // cannot be mistaken for one of the buttons beside it.
  return {
      {&f, wxEVT_INIT_DIALOG, "OnInitDialog"},
      {f.m_grid, wxEVT_GRID_CELL_CHANGED, "OnGridCellChange"},
      {f.m_buttonMoveUp, wxEVT_COMMAND_BUTTON_CLICKED, "OnMoveUp"},
      {f.m_buttonMoveDown, wxEVT_COMMAND_BUTTON_CLICKED, "OnMoveDown"},
      {f.m_buttonDeleteKey, wxEVT_COMMAND_BUTTON_CLICKED, "OnDeleteKey"},
      {f.m_buttonCloneKey, wxEVT_COMMAND_BUTTON_CLICKED, "OnCloneKey"},
      {f.m_choiceAnchor, wxEVT_COMMAND_CHOICE_SELECTED, "OnAnchorChoice"},
      {f.m_buttonOk, wxEVT_COMMAND_BUTTON_CLICKED, "OnOk"},
      {f.m_buttonCancel, wxEVT_COMMAND_BUTTON_CLICKED, "OnCancel"},
      {f.m_buttonApply, wxEVT_COMMAND_BUTTON_CLICKED, "OnApply"},
  };
}
// The form with its members open to the test.
class COpenEmtDirectionAnimDialog : public EmtDirectionAnimDialog {
 public:
  using EmtDirectionAnimDialog::EmtDirectionAnimDialog;
  using EmtDirectionAnimDialog::m_buttonApply;
  using EmtDirectionAnimDialog::m_buttonCancel;
  using EmtDirectionAnimDialog::m_buttonCloneKey;
  using EmtDirectionAnimDialog::m_buttonDeleteKey;
  using EmtDirectionAnimDialog::m_buttonMoveDown;
  using EmtDirectionAnimDialog::m_buttonMoveUp;
  using EmtDirectionAnimDialog::m_buttonOk;
  using EmtDirectionAnimDialog::m_grid;
  using EmtDirectionAnimDialog::m_staticTextNote;
};

// Records every handler call and lets the event go on, as the form does.
class CRecordingEmtDirectionAnimDialog : public COpenEmtDirectionAnimDialog {
 public:
  using COpenEmtDirectionAnimDialog::COpenEmtDirectionAnimDialog;

 protected:
  // Nine handlers: those of the size form without the anchor choice.
  RECORD_FORM_HANDLER(sDialogCalls, OnInitDialog, wxInitDialogEvent)
  RECORD_FORM_HANDLER(sDialogCalls, OnGridCellChange, wxGridEvent)
  RECORD_FORM_HANDLER(sDialogCalls, OnMoveUp, wxCommandEvent)
  RECORD_FORM_HANDLER(sDialogCalls, OnMoveDown, wxCommandEvent)
  RECORD_FORM_HANDLER(sDialogCalls, OnDeleteKey, wxCommandEvent)
  RECORD_FORM_HANDLER(sDialogCalls, OnCloneKey, wxCommandEvent)
  RECORD_FORM_HANDLER(sDialogCalls, OnOk, wxCommandEvent)
  RECORD_FORM_HANDLER(sDialogCalls, OnCancel, wxCommandEvent)
  RECORD_FORM_HANDLER(sDialogCalls, OnApply, wxCommandEvent)
};

template <class Form>
std::vector<SConnectRow> EmtDirectionAnimDialogRows(Form& f) {
  // The note text in this form has no row, since it is a plain label with no handler to reach.
  return {
      {&f, wxEVT_INIT_DIALOG, "OnInitDialog"},
      {f.m_grid, wxEVT_GRID_CELL_CHANGED, "OnGridCellChange"},
      {f.m_buttonMoveUp, wxEVT_COMMAND_BUTTON_CLICKED, "OnMoveUp"},
      {f.m_buttonMoveDown, wxEVT_COMMAND_BUTTON_CLICKED, "OnMoveDown"},
      {f.m_buttonDeleteKey, wxEVT_COMMAND_BUTTON_CLICKED, "OnDeleteKey"},
      {f.m_buttonCloneKey, wxEVT_COMMAND_BUTTON_CLICKED, "OnCloneKey"},
      {f.m_buttonOk, wxEVT_COMMAND_BUTTON_CLICKED, "OnOk"},
      {f.m_buttonCancel, wxEVT_COMMAND_BUTTON_CLICKED, "OnCancel"},
      {f.m_buttonApply, wxEVT_COMMAND_BUTTON_CLICKED, "OnApply"},
  };
}
// The form with its members open to the test.
class COpenCSInfluenceDialog : public CSInfluenceDialog {
 public:
  using CSInfluenceDialog::CSInfluenceDialog;
  using CSInfluenceDialog::m_buttonApply;
  using CSInfluenceDialog::m_buttonCancel;
  using CSInfluenceDialog::m_buttonClone;
  using CSInfluenceDialog::m_buttonDelete;
  using CSInfluenceDialog::m_buttonMoveDown;
  using CSInfluenceDialog::m_buttonMoveUp;
  using CSInfluenceDialog::m_buttonOk;
  using CSInfluenceDialog::m_checkBoxEditAll;
  using CSInfluenceDialog::m_choiceTransform;
  using CSInfluenceDialog::m_gridPosition;
  using CSInfluenceDialog::m_gridRotation;
  using CSInfluenceDialog::m_gridScale;
};

// Records every handler call and lets the event go on, as the form does.
class CRecordingCSInfluenceDialog : public COpenCSInfluenceDialog {
 public:
  using COpenCSInfluenceDialog::COpenCSInfluenceDialog;

 protected:
  // Of the four recording dialogs only this one records OnClose. Its clone and delete handlers are
  // called OnClone and OnDelete, where the other forms have OnCloneKey and OnDeleteKey, so rows
  // cannot be copied between the tables unchanged.
  RECORD_FORM_HANDLER(sDialogCalls, OnClose, wxCloseEvent)
  RECORD_FORM_HANDLER(sDialogCalls, OnInitDialog, wxInitDialogEvent)
  RECORD_FORM_HANDLER(sDialogCalls, OnGridCellChange, wxGridEvent)
  RECORD_FORM_HANDLER(sDialogCalls, OnMoveUp, wxCommandEvent)
  RECORD_FORM_HANDLER(sDialogCalls, OnMoveDown, wxCommandEvent)
  RECORD_FORM_HANDLER(sDialogCalls, OnClone, wxCommandEvent)
  RECORD_FORM_HANDLER(sDialogCalls, OnDelete, wxCommandEvent)
  RECORD_FORM_HANDLER(sDialogCalls, OnTransformChoice, wxCommandEvent)
  RECORD_FORM_HANDLER(sDialogCalls, OnEditAllGrids, wxCommandEvent)
  RECORD_FORM_HANDLER(sDialogCalls, OnApply, wxCommandEvent)
  RECORD_FORM_HANDLER(sDialogCalls, OnOk, wxCommandEvent)
  RECORD_FORM_HANDLER(sDialogCalls, OnCancel, wxCommandEvent)
};

template <class Form>
std::vector<SConnectRow> CSInfluenceDialogRows(Form& f) {
  // Twelve handlers but fourteen rows, because the three grids share OnGridCellChange. Each grid
  // needs a row of its own, or a missing connection on one of them would go unseen.
  return {
      {&f, wxEVT_CLOSE_WINDOW, "OnClose"},
      {&f, wxEVT_INIT_DIALOG, "OnInitDialog"},
      {f.m_gridPosition, wxEVT_GRID_CELL_CHANGED, "OnGridCellChange"},
      {f.m_gridRotation, wxEVT_GRID_CELL_CHANGED, "OnGridCellChange"},
      {f.m_gridScale, wxEVT_GRID_CELL_CHANGED, "OnGridCellChange"},
      {f.m_buttonMoveUp, wxEVT_COMMAND_BUTTON_CLICKED, "OnMoveUp"},
      {f.m_buttonMoveDown, wxEVT_COMMAND_BUTTON_CLICKED, "OnMoveDown"},
      {f.m_buttonClone, wxEVT_COMMAND_BUTTON_CLICKED, "OnClone"},
      {f.m_buttonDelete, wxEVT_COMMAND_BUTTON_CLICKED, "OnDelete"},
      {f.m_choiceTransform, wxEVT_COMMAND_CHOICE_SELECTED, "OnTransformChoice"},
      {f.m_checkBoxEditAll, wxEVT_COMMAND_CHECKBOX_CLICKED, "OnEditAllGrids"},
      {f.m_buttonApply, wxEVT_COMMAND_BUTTON_CLICKED, "OnApply"},
      {f.m_buttonOk, wxEVT_COMMAND_BUTTON_CLICKED, "OnOk"},
      {f.m_buttonCancel, wxEVT_COMMAND_BUTTON_CLICKED, "OnCancel"},
  };
}

class KeyframeDialogFormsGui : public EffectsFormsGui {
 protected:
  void SetUp() override {
    // The base fixture is set up first, and the log is emptied after it, so each test starts
    // counting from nothing.
    EffectsFormsGui::SetUp();
    sDialogCalls.clear();
  }
};

// A keyframe grid as its form's table gives it.
struct SGridCase {
  const char* name;
  // Borrowed from a dialog, which must stay alive while the case is in use.
  wxGrid* grid;
  int rows;
  // The number of labels is also the expected number of columns.
  std::vector<const char*> labels;
  // When not empty, it must hold one width for each label, since it is indexed by column without a
  // check of its own.
  std::vector<int> widths;  // empty: the grid's default
  int rowHeight;            // -1: the grid's default
  bool dragColumns;
  bool dragRows;
};

// Compares one grid with its case. The settings that are not in the case, such as the label sizes
// and alignments, are expected to be the same for all six grids. A failed ASSERT leaves only this
// function, so the caller's loop still goes on to the remaining grids.
void ExpectGrid(const SGridCase& c) {
  SCOPED_TRACE(c.name);
  wxGrid* grid = c.grid;
  // A wxGrid has no table until one is created or set, and the checks of rows, columns and cells
  // below depend on it.
  ASSERT_NE(grid->GetTable(), nullptr);
  EXPECT_EQ(grid->GetNumberRows(), c.rows);
  // This has to stop the function on a mismatch, because the loop below uses the grid's column
  // count to index the labels and widths.
  ASSERT_EQ(grid->GetNumberCols(), static_cast<int>(c.labels.size()));
  for (int col = 0; col < grid->GetNumberCols(); ++col) {
    EXPECT_EQ(grid->GetColLabelValue(col), c.labels[col]);
    // Without a given width, the column is compared with the grid's own default instead of a fixed
    // number, as that default can differ between platforms.
    EXPECT_EQ(grid->GetColSize(col), c.widths.empty() ? grid->GetDefaultColSize() : c.widths[col]);
  }
  for (int row = 0; row < grid->GetNumberRows(); ++row) {
    EXPECT_EQ(grid->GetRowSize(row), c.rowHeight < 0 ? grid->GetDefaultRowSize() : c.rowHeight);
    for (int col = 0; col < grid->GetNumberCols(); ++col) EXPECT_TRUE(grid->GetCellValue(row, col).empty());
  }
  EXPECT_TRUE(grid->IsEditable());
  EXPECT_TRUE(grid->GridLinesEnabled());
  EXPECT_FALSE(grid->CanDragGridSize());
  EXPECT_FALSE(grid->CanDragColMove());
  // Whether lines can be dragged is asked for the first column and the first row only, which stand
  // for the rest.
  EXPECT_EQ(grid->CanDragColSize(0), c.dragColumns);
  EXPECT_EQ(grid->CanDragRowSize(0), c.dragRows);
  EXPECT_EQ(grid->GetColLabelSize(), 30);
  EXPECT_EQ(grid->GetRowLabelSize(), 80);
  // The wxGrid alignment getters answer through pointers, so the two variables are filled anew
  // before each pair of checks.
  int horizontal = 0, vertical = 0;
  grid->GetColLabelAlignment(&horizontal, &vertical);
  EXPECT_EQ(horizontal, wxALIGN_CENTER);
  EXPECT_EQ(vertical, wxALIGN_CENTER);
  grid->GetRowLabelAlignment(&horizontal, &vertical);
  EXPECT_EQ(horizontal, wxALIGN_CENTER);
  EXPECT_EQ(vertical, wxALIGN_CENTER);
  grid->GetDefaultCellAlignment(&horizontal, &vertical);
  EXPECT_EQ(horizontal, wxALIGN_LEFT);
  EXPECT_EQ(vertical, wxALIGN_TOP);
}

TEST_F(KeyframeDialogFormsGui, TheGridsStartEmptyWithTheirSettings) {
  // The dialogs have no parent and live on the stack until the test ends, which keeps the grid
  // pointers in the cases valid.
  CRecordingColorAnimDialog colour(nullptr);
  CRecordingSizeAnimDialog size(nullptr);
  CRecordingEmtDirectionAnimDialog direction(nullptr);
  CRecordingCSInfluenceDialog influence(nullptr);
  const std::vector<const char*> weights = {"Time (%)", "Local space weight (%)", "World space weight (%)"};
  // The two kinds of grid are opposites in dragging: the first three let columns be resized and
  // keep rows fixed at 17, while the influence grids fix their columns and let rows be resized.
  // The colour grid states its widths of 80, whereas size and direction leave theirs at the
  // default.
  const SGridCase cases[] = {
      {"colour", colour.m_grid, 10, {"Time(%)", "A", "R", "G", "B"}, {80, 80, 80, 80, 80}, 17, true, false},
      {"size", size.m_grid, 10, {"Time(%)", "Width", "Height"}, {}, 17, true, false},
      {"direction", direction.m_grid, 10, {"Time(%)", "X", "Y", "Z"}, {}, 17, true, false},
      {"position", influence.m_gridPosition, 6, weights, {60, 140, 140}, -1, false, true},
      {"rotation", influence.m_gridRotation, 6, weights, {60, 140, 140}, -1, false, true},
      {"scale", influence.m_gridScale, 6, weights, {60, 140, 140}, -1, false, true},
  };
  // The hidden rotation and scale grids go through the same checks, because they must be fully set
  // up before they are ever shown.
  for (const SGridCase& c : cases) ExpectGrid(c);
  // Only the position grid is shown and enabled.
  EXPECT_TRUE(influence.m_gridPosition->IsShown() && influence.m_gridPosition->IsEnabled());
  // Both states are checked since wxWidgets keeps them apart: a hidden window can still be
  // enabled.
  for (wxGrid* hidden : {influence.m_gridRotation, influence.m_gridScale}) {
    EXPECT_FALSE(hidden->IsShown());
    EXPECT_FALSE(hidden->IsEnabled());
  }
}

TEST_F(KeyframeDialogFormsGui, TitlesSizesAndIdentifiers) {
  CRecordingColorAnimDialog colour(nullptr);
  CRecordingSizeAnimDialog size(nullptr);
  CRecordingEmtDirectionAnimDialog direction(nullptr);
  CRecordingCSInfluenceDialog influence(nullptr);
  const struct {
    wxDialog* dialog;
    // Only the colour and size dialogs have fixed identifiers to compare.
    int id;  // wxID_ANY: one of the toolkit's own
    const char* title;
    wxSize size;
    // The smallest size the user can shrink the dialog to. The direction dialog opens at 524 by
    // 313 but may shrink to 439 by 289, and wxDefaultSize means that no minimum was set.
    wxSize minimum;
  } cases[] = {
      {&colour, 1015, "Color Animation", wxSize(608, 330), wxSize(608, 330)},
      {&size, 1016, "Size Animation", wxSize(439, 289), wxSize(439, 289)},
      {&direction, wxID_ANY, "Direction Animation", wxSize(524, 313), wxSize(439, 289)},
      {&influence, wxID_ANY, "Local/World Coordinate System Influence", wxSize(564, 235), wxDefaultSize},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    EXPECT_EQ(c.dialog->GetTitle(), c.title);
    // With wxID_ANY the toolkit picks the number when the window is created, so there is no fixed
    // value to expect.
    if (c.id != wxID_ANY) {
      EXPECT_EQ(c.dialog->GetId(), c.id);
    }
    EXPECT_EQ(c.dialog->GetSize(), c.size);
    EXPECT_EQ(c.dialog->GetMinSize(), c.minimum);
    EXPECT_EQ(c.dialog->GetMaxSize(), wxDefaultSize);
    // The default style is a combination of several flags. Masking with it and comparing with the
    // whole shows that all of them are set, while further flags on the dialog do no harm.
    EXPECT_EQ(c.dialog->GetWindowStyleFlag() & wxDEFAULT_DIALOG_STYLE, long(wxDEFAULT_DIALOG_STYLE));
  }
  // The dialog buttons carry ids of their own, not the standard ones.
  for (wxButton* button :
       {colour.m_buttonOk, colour.m_buttonCancel, colour.m_buttonApply, size.m_buttonOk, size.m_buttonCancel,
        size.m_buttonApply, direction.m_buttonOk, direction.m_buttonCancel, direction.m_buttonApply,
        influence.m_buttonOk, influence.m_buttonCancel, influence.m_buttonApply})
    EXPECT_TRUE(button->GetId() != wxID_OK && button->GetId() != wxID_CANCEL && button->GetId() != wxID_APPLY)
        << button->GetLabel();
  // "Apply" is the influence dialog's default button, the others have none.
  EXPECT_EQ(influence.GetDefaultItem(), influence.m_buttonApply);
  // In wxWidgets the default item is the button that the Enter key presses, so in these three
  // dialogs no button is set up for that.
  EXPECT_EQ(colour.GetDefaultItem(), nullptr);
  EXPECT_EQ(size.GetDefaultItem(), nullptr);
  EXPECT_EQ(direction.GetDefaultItem(), nullptr);
}

TEST_F(KeyframeDialogFormsGui, ColourDialogLayout) {
  CRecordingColorAnimDialog dialog(nullptr);
  CRecordingColorAnimDialog& f = dialog;
  // The rows list the layout from top to bottom. The leading number is the depth: a row at depth 1
  // lies inside the nearest depth 0 sizer above it. After the kind and the control, which is null
  // for sizers and spacers, come the proportion, flags and border, as in wxSizer::Add. The order
  // matters, since moving a control changes the tree.
  const std::vector<SFormItem> tree = {
      {0, "sizer", nullptr, 1, wxALIGN_CENTER_HORIZONTAL, 5},
      {1, "wxStaticText \"Color\"", f.m_staticTextColor, 0,
       wxALL | wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL, 5},
      {1, "wxColourPickerCtrl", f.m_colourPicker, 0, wxALL, 5},
      {0, "spacer", nullptr, 1, wxEXPAND, 5},
      {0, "wxGrid", f.m_grid, 0, wxALL, 5},
      {0, "sizer", nullptr, 1, 0, 5},
      {1, "wxButton \"Move Up\"", f.m_buttonMoveUp, 0, wxALL, 5},
      {1, "wxButton \"Move Down\"", f.m_buttonMoveDown, 0, wxALL, 5},
      {1, "wxButton \"Delete Key\"", f.m_buttonDeleteKey, 0, wxALL, 5},
      {1, "wxButton \"Clone Key\"", f.m_buttonCloneKey, 0, wxALL, 5},
      {0, "sizer", nullptr, 1, wxALIGN_RIGHT, 5},
      {1, "wxButton \"Ok\"", f.m_buttonOk, 0, wxALL | wxALIGN_RIGHT, 5},
      {1, "wxButton \"Cancel\"", f.m_buttonCancel, 0, wxALL | wxALIGN_RIGHT, 5},
      {1, "wxButton \"Apply\"", f.m_buttonApply, 0, wxALL | wxALIGN_RIGHT, 5},
  };
  // The second argument describes the dialog's top sizer, which has no row of its own in the tree.
  lanthorn::test::ExpectControlTree(&dialog, "sizer", tree);
  // The picker starts at opaque black.
  EXPECT_EQ(f.m_colourPicker->GetColour(), wxColour(0, 0, 0, 255));
  EXPECT_FALSE(f.m_colourPicker->HasFlag(wxCLRP_SHOW_LABEL));
  // The picture is taken after the checks. They are EXPECT checks, so it is also saved when one of
  // them in this body fails.
  SaveScreenshot(&dialog, "ColorAnimDialogGui.png");
}

TEST_F(KeyframeDialogFormsGui, SizeAndDirectionDialogLayouts) {
  // The dialog is made outside the block so that it still exists for the screenshot after it,
  // while the block lets both halves use the names f and tree.
  CRecordingSizeAnimDialog size(nullptr);
  {
    CRecordingSizeAnimDialog& f = size;
    // The first sizer holds five controls, the four key buttons and the anchor choice, and the
    // second holds the three dialog buttons. The item numbers used further down depend on this
    // order.
    const std::vector<SFormItem> tree = {
        {0, "wxGrid", f.m_grid, 0, wxALL, 5},
        {0, "sizer", nullptr, 1, wxALIGN_RIGHT, 5},
        {1, "wxButton \"Move Up\"", f.m_buttonMoveUp, 0, wxALL, 5},
        {1, "wxButton \"Move Down\"", f.m_buttonMoveDown, 0, wxALL, 5},
        {1, "wxButton \"Delete Key\"", f.m_buttonDeleteKey, 0, wxALL, 5},
        {1, "wxButton \"Clone Key\"", f.m_buttonCloneKey, 0, wxALL, 5},
        {1, "wxChoice", f.m_choiceAnchor, 0, wxALL, 5},
        {0, "sizer", nullptr, 1, wxALIGN_RIGHT, 5},
        {1, "wxButton \"Ok\"", f.m_buttonOk, 0, wxALL | wxALIGN_RIGHT, 5},
        {1, "wxButton \"Cancel\"", f.m_buttonCancel, 0, wxALL | wxALIGN_RIGHT, 5},
        {1, "wxButton \"Apply\"", f.m_buttonApply, 0, wxALL | wxALIGN_RIGHT, 5},
    };
    lanthorn::test::ExpectControlTree(&size, "sizer", tree);
    // An ASSERT, because reading the strings at 0 and 1 makes sense only if both entries exist.
    // Their order matters too, since the selection is an index: 0 stands for "center".
    ASSERT_EQ(f.m_choiceAnchor->GetCount(), 2u);
    EXPECT_EQ(f.m_choiceAnchor->GetString(0), "center");
    EXPECT_EQ(f.m_choiceAnchor->GetString(1), "botmid");
    EXPECT_EQ(f.m_choiceAnchor->GetSelection(), 0);
    // The key column stacks its five items in one column.
    auto* column = dynamic_cast<wxGridSizer*>(size.GetSizer()->GetItem(1)->GetSizer());
    // The tree calls every such sizer just "sizer", so its type is checked here. The cast gives
    // null for anything but a grid sizer, and the calls below would then crash.
    ASSERT_NE(column, nullptr);
    // One column is what puts the controls under each other. The tree cannot show this, as it
    // gives only their order.
    EXPECT_EQ(column->GetCols(), 1);
    EXPECT_EQ(column->GetItemCount(), 5u);
  }
  SaveScreenshot(&size, "SizeAnimDialogGui.png");
  CRecordingEmtDirectionAnimDialog direction(nullptr);
  {
    CRecordingEmtDirectionAnimDialog& f = direction;
    // Here the key buttons and the dialog buttons are separated by a note and a stretching spacer,
    // so the dialog buttons are in the fifth top item, not the third as in the size dialog.
    const std::vector<SFormItem> tree = {
        {0, "wxGrid", f.m_grid, 0, wxALL, 5},
        {0, "sizer", nullptr, 1, wxALIGN_RIGHT, 5},
        {1, "wxButton \"Move Up\"", f.m_buttonMoveUp, 0, wxALL, 5},
        {1, "wxButton \"Move Down\"", f.m_buttonMoveDown, 0, wxALL, 5},
        {1, "wxButton \"Delete Key\"", f.m_buttonDeleteKey, 0, wxALL, 5},
        {1, "wxButton \"Clone Key\"", f.m_buttonCloneKey, 0, wxALL, 5},
        {0, "wxStaticText \"NOTE: Directional animation is incompatible with Gravity when reversing.\"",
         f.m_staticTextNote, 0, wxALL | wxALIGN_RIGHT, 5},
        {0, "spacer", nullptr, 1, wxEXPAND, 5},
        {0, "sizer", nullptr, 1, wxALIGN_RIGHT, 5},
        {1, "wxButton \"Ok\"", f.m_buttonOk, 0, wxALL | wxALIGN_RIGHT, 5},
        {1, "wxButton \"Cancel\"", f.m_buttonCancel, 0, wxALL | wxALIGN_RIGHT, 5},
        {1, "wxButton \"Apply\"", f.m_buttonApply, 0, wxALL | wxALIGN_RIGHT, 5},
    };
    lanthorn::test::ExpectControlTree(&direction, "sizer", tree);
  }
  SaveScreenshot(&direction, "EmtDirectionAnimDialogGui.png");
}

TEST_F(KeyframeDialogFormsGui, InfluenceDialogLayout) {
  CRecordingCSInfluenceDialog dialog(nullptr);
  CRecordingCSInfluenceDialog& f = dialog;
  // This layout is nested one level deeper: one top item holds everything, with the three grids,
  // the box of key buttons and the sizer of the remaining controls inside it.
  const std::vector<SFormItem> tree = {
      {0, "sizer", nullptr, 1, wxEXPAND, 5},
      {1, "wxGrid", f.m_gridPosition, 0, wxALL, 5},
      {1, "wxGrid", f.m_gridRotation, 0, wxALL, 5},
      {1, "wxGrid", f.m_gridScale, 0, wxALL, 5},
      {1, "box V", nullptr, 1, wxEXPAND, 5},
      {2, "wxButton \"Move Up\"", f.m_buttonMoveUp, 0, wxALL, 5},
      {2, "wxButton \"Move Down\"", f.m_buttonMoveDown, 0, wxALL, 5},
      {2, "wxButton \"Clone\"", f.m_buttonClone, 0, wxALL, 5},
      {2, "wxButton \"Delete\"", f.m_buttonDelete, 0, wxALL, 5},
      {1, "sizer", nullptr, 1, wxEXPAND, 5},
      {2, "wxChoice", f.m_choiceTransform, 0, wxALL, 5},
      {2, "wxCheckBox \"Edit all grids\"", f.m_checkBoxEditAll, 0,
       wxALL | wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL, 5},
      {2, "wxButton \"Apply\"", f.m_buttonApply, 0, wxALL, 5},
      {2, "wxButton \"Ok\"", f.m_buttonOk, 0, wxALL, 5},
      {2, "wxButton \"Cancel\"", f.m_buttonCancel, 0, wxALL, 5},
  };
  lanthorn::test::ExpectControlTree(&dialog, "box V", tree);
  // The cast to size_t is needed: a bare 0 could also be a null window or sizer pointer, which
  // makes the call to GetItem ambiguous. Other numbers, such as the 1 used for the size dialog,
  // have no such problem.
  auto* main = dynamic_cast<wxFlexGridSizer*>(dialog.GetSizer()->GetItem(size_t(0))->GetSizer());
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->GetRows(), 3);
  // With four columns, the three grids and the box of key buttons fill the first row, and the
  // sizer with the choice and the dialog buttons starts the second.
  EXPECT_EQ(main->GetCols(), 4);
  // Only the column widths adapt one by one to their contents. In the vertical direction the sizer
  // does not treat rows as flexible.
  EXPECT_EQ(main->GetFlexibleDirection(), wxHORIZONTAL);
  const std::vector<std::pair<wxWindow*, const char*>> tips = {
      {f.m_buttonMoveUp, "Move selected key up"},
      {f.m_buttonMoveDown, "Move selected key down"},
      {f.m_buttonClone, "Clone selected key(s)"},
      {f.m_buttonDelete, "Delete selected key(s)"},
      {f.m_buttonApply, "Apply changes and continue editing"},
      {f.m_buttonOk, "Apply changes and close this dialog"},
      {f.m_buttonCancel, "Discard all changes and close this dialog"},
  };
  for (const auto& [window, tip] : tips) EXPECT_EQ(window->GetToolTipText(), tip);
  // Guards the three strings read below by index.
  ASSERT_EQ(f.m_choiceTransform->GetCount(), 3u);
  EXPECT_EQ(f.m_choiceTransform->GetString(0), "Position");
  EXPECT_EQ(f.m_choiceTransform->GetString(1), "Rotation");
  EXPECT_EQ(f.m_choiceTransform->GetString(2), "Scale");
  // The selection has to fit the grid visible at the start: entry 0 is "Position", and the
  // position grid is the only one shown when the dialog is created.
  EXPECT_EQ(f.m_choiceTransform->GetSelection(), 0);
  // Editing all grids together is on from the beginning.
  EXPECT_TRUE(f.m_checkBoxEditAll->GetValue());
  EXPECT_EQ(f.m_checkBoxEditAll->GetMinSize().x, 90);
  SaveScreenshot(&dialog, "CSInfluenceDialogGui.png");
}

TEST_F(KeyframeDialogFormsGui, EveryHandlerIsReachedByItsOwnEventOnly) {
  CRecordingColorAnimDialog colour(nullptr);
  CRecordingSizeAnimDialog size(nullptr);
  CRecordingEmtDirectionAnimDialog direction(nullptr);
  CRecordingCSInfluenceDialog influence(nullptr);
  // Each call sends the events of one form's table and compares the answers with the log. All four
  // dialogs exist at once and write to the same log, so an event that reached another form's
  // handler would be noticed too.
  lanthorn::test::ExpectConnectTable(ColorAnimDialogRows(colour), sDialogCalls);
  lanthorn::test::ExpectConnectTable(SizeAnimDialogRows(size), sDialogCalls);
  lanthorn::test::ExpectConnectTable(EmtDirectionAnimDialogRows(direction), sDialogCalls);
  lanthorn::test::ExpectConnectTable(CSInfluenceDialogRows(influence), sDialogCalls);
  // The log is kept across the four tables, so the total is one entry for each row: 11 for colour,
  // 10 for size, 9 for direction and 14 for influence, 44 in all. A handler called twice would
  // raise it.
  EXPECT_EQ(sDialogCalls.size(), 11u + 10u + 9u + 14u);
  // The colour, size and direction forms connect no close handler.
  const size_t before = sDialogCalls.size();
  // The vector's type is spelled out because the three addresses have different types, from which
  // no common one could be deduced.
  for (wxDialog* dialog : std::vector<wxDialog*>{&colour, &size, &direction}) {
    // The close event is built by hand and sent straight to the dialog's handler chain. Calling it
    // vetoable makes it like an ordinary request to close, not a forced one.
    wxCloseEvent close(wxEVT_CLOSE_WINDOW, dialog->GetId());
    close.SetEventObject(dialog);
    close.SetCanVeto(true);
    dialog->GetEventHandler()->ProcessEvent(close);
  }
  // An unchanged size shows that none of the three closes reached a recorded handler.
  EXPECT_EQ(sDialogCalls.size(), before);
  // A double click on a cell is an event that none of these forms connects, so nothing may be
  // logged for it.
  lanthorn::test::ExpectNoHandler({colour.m_grid, size.m_grid, influence.m_gridPosition},
                                  {wxEVT_GRID_CELL_LEFT_DCLICK}, sDialogCalls);
}

TEST_F(KeyframeDialogFormsGui, TheFormsAloneLetEveryEventGoOn) {
  // These are the opened forms without the recording overrides, so the events run into the
  // handlers of the forms themselves. This test therefore looks at whether events are skipped, not
  // at the log.
  COpenColorAnimDialog colour(nullptr);
  COpenSizeAnimDialog size(nullptr);
  COpenEmtDirectionAnimDialog direction(nullptr);
  COpenCSInfluenceDialog influence(nullptr);
  // The tables are joined into one list. Copying rows is cheap and valid here, since they only
  // point at controls of dialogs that live until the end of the test.
  std::vector<SConnectRow> rows = ColorAnimDialogRows(colour);
  for (const auto& more :
       {SizeAnimDialogRows(size), EmtDirectionAnimDialogRows(direction), CSInfluenceDialogRows(influence)})
    rows.insert(rows.end(), more.begin(), more.end());
  // Left out: the dialogs' own events, which their default handling takes
  // after the form lets them go (the close would end the dialog).
  std::erase_if(rows, [](const SConnectRow& row) {
    // This drops five of the 44 rows, the four initialisation events and the influence dialog's
    // close, and leaves 39 to send.
    return row.type == wxEVT_CLOSE_WINDOW || row.type == wxEVT_INIT_DIALOG;
  });
  // A skipped event goes on to further handlers. A form handler that kept its event would stop the
  // search there.
  lanthorn::test::ExpectEveryRowSkipped(rows);
}

// Through the display: the form's "Ok" leaves a modal dialog open.
TEST_F(KeyframeDialogFormsGui, OkAloneDoesNotEndTheDialog) {
  // The recording dialog skips the click, so the toolkit's default handling gets it as well. The
  // dialog must stay open even then, which it does because its button does not carry the standard
  // wxID_OK that wxDialog acts on.
  CRecordingColorAnimDialog dialog(nullptr);
  wxTimer fallback;
  // A guard against hanging, since ShowModal returns only when something ends the dialog. If the
  // steps below never get that far, the timer ends it after 30 seconds with wxID_ABORT, and the
  // comparison with wxID_CANCEL fails. The timer is declared after the dialog and so is destroyed
  // before it.
  fallback.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { dialog.EndModal(wxID_ABORT); });
  fallback.StartOnce(30000);
  bool stillOpen = false;
  // The steps are queued before ShowModal, because that call blocks. They run from its event loop,
  // when the dialog is on screen and can be clicked.
  dialog.CallAfter([&] {
    EXPECT_TRUE(lanthorn::test::ClickAt(dialog.m_buttonOk));
    // The state is read before the test itself ends the dialog in the next step, and it stays
    // false if no call was logged in time.
    stillOpen = lanthorn::test::PumpUntil([&] { return !sDialogCalls.empty(); }) && dialog.IsModal();
    // The test closes the dialog with a result of its own. Getting wxID_CANCEL back means that
    // neither the timer nor the "Ok" button ended it first.
    dialog.EndModal(wxID_CANCEL);
  });
  // Everything queued above happens inside this call, so the variable and the log may be examined
  // only after it.
  EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
  EXPECT_TRUE(stillOpen);
  // Only the "OnOk" entries are counted, as showing and using the dialog can log other handlers
  // too.
  EXPECT_EQ(std::count(sDialogCalls.begin(), sDialogCalls.end(), "OnOk"), 1);
}

}  // namespace
