// What the effects editor's page forms are built from: the page frame (a
// scrolled window filling the panel), flexible grids as the pages lay them
// out, and the controls with the settings the pages give them.
#pragma once

#include <wx/string.h>

class wxFlexGridSizer;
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
