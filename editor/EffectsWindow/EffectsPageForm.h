// What the effects editor's page forms are built from: the page frame (a
// scrolled window filling the panel), flexible grids as the pages lay them
// out, and the controls with the settings the pages give them.
#pragma once

#include <vector>

#include <wx/string.h>

class wxButton;
class wxFlexGridSizer;
class wxGrid;
class wxPanel;
class wxScrolledWindow;
class wxSizer;
class wxSlider;
class wxStaticText;
class wxTextCtrl;
class wxWindow;

// The scrolled window a page's controls live in, scrolling 5 × 5 pixels.
wxScrolledWindow* EffectsPageScrolledWindow(wxPanel* page);
// The last building steps of a page: `grid` becomes the scrolled window's
// sizer and is fitted to it, and the window fills the page's box sizer.
void EffectsPageFinish(wxPanel* page, wxScrolledWindow* scrolled, wxSizer* grid);

// A flexible grid without gaps, flexible in both directions, whose cells
// keep their items' sizes.
wxFlexGridSizer* EffectsPageGrid(int rows, int cols);

// A static text, not wrapped, with its style (0 or an alignment).
wxStaticText* EffectsPageLabel(wxWindow* parent, const wxString& label, long style = 0);
// A text field with its initial text and style; a minimum width of 60 when
// `narrow` is set.
wxTextCtrl* EffectsPageText(wxWindow* parent, const wxString& text, long style, bool narrow = false,
                            int id = -1);
// A horizontal slider without labels or ticks; a width of -1 keeps the
// default size.
wxSlider* EffectsPageSlider(wxWindow* parent, int value, int min, int max, int width);

// The first row of an axis group: "X:", the X field, "Y:", the Y field,
// "Z:", the Z field, right-aligned and empty, each with proportion 0 and
// wxALL.
void EffectsPageAxes(wxWindow* parent, wxSizer* group, wxStaticText*& labelX, wxTextCtrl*& x,
                     wxStaticText*& labelY, wxTextCtrl*& y, wxStaticText*& labelZ, wxTextCtrl*& z);
// The "Start" and "End" rows of a force field's page: each a label and a
// slider of 0 to 100 at 50, 350 pixels wide.
void EffectsPageStartEnd(wxWindow* parent, wxSizer* outer, wxStaticText*& startLabel, wxSlider*& start,
                         wxStaticText*& endLabel, wxSlider*& end);

// A button of a dialog form, with wxID_ANY, added with proportion 0 and the
// flags.
wxButton* EffectsDialogButton(wxWindow* parent, wxSizer* sizer, const wxString& label, int flags);
// A keyframe grid of the dialog forms over its own string table: editable,
// with grid lines, column labels 30 high, row labels 80 wide, both centred,
// cells aligned left and top, no drag of the whole grid or of the columns'
// order. The column widths and the row height are set where given (an empty
// list and -1 keep the grid's defaults).
wxGrid* EffectsKeyGrid(wxWindow* parent, int rows, const std::vector<wxString>& labels,
                       const std::vector<int>& widths, int rowHeight, bool dragColumnSize, bool dragRowSize);
// The key buttons of a keyframe dialog, "Move Up", "Move Down", "Delete Key"
// and "Clone Key", each added to the sizer with wxALL.
void EffectsKeyButtons(wxWindow* parent, wxSizer* sizer, wxButton*& up, wxButton*& down, wxButton*& remove,
                       wxButton*& clone);
// "Ok", "Cancel" and "Apply" of a keyframe dialog, right-aligned in a grid
// of one row that is added right-aligned to the outer sizer.
void EffectsDialogButtons(wxWindow* parent, wxSizer* outer, wxButton*& ok, wxButton*& cancel,
                          wxButton*& apply);
