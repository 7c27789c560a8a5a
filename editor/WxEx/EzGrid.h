// The editor's grid control: rows and labels sized to the label font, cell
// editing that starts on a single click with the click position handed to
// editors that ask for it, a small fixed best size and the column widths
// recorded in the application's configuration when the grid goes; and a
// cell renderer that draws a cell like a closed drop-down list.
#pragma once

#include <wx/grid.h>

class EzGrid : public wxGrid {
 public:
  EzGrid(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
         const wxSize& size = wxDefaultSize, long style = wxWANTS_CHARS,
         const wxString& name = wxGridNameStr);
  // Writes "column0", "column1", ... with the column widths in pixels at the
  // configuration's current path.
  ~EzGrid() override;

 protected:
  // Always 100 x 80: the grid takes what its sizer gives it.
  wxSize DoGetBestSize() const override;

  // Makes the clicked cell current so that the release opens its editor;
  // an editor whose client data is a wxPoint gets the click in screen
  // coordinates. A click in column 0 on a selected cell ends selecting.
  void OnCellLeftClick(wxGridEvent& event);
  // Once selecting has ended, nothing is selected any more, whatever asks.
  void OnRangeSelect(wxGridRangeSelectEvent& event);

 private:
  bool m_selectingEnded = false;

  wxDECLARE_EVENT_TABLE();
};

// wxWidgets 3.2 has a renderer of this name of its own, which draws no
// button: the editor's lives in a namespace of its own.
namespace ezgrid {

// A cell drawn like a closed drop-down list: the text, and a push button with
// a down arrow at the right edge. The best size is the text's, without the
// button.
class wxGridCellChoiceRenderer : public wxGridCellStringRenderer {
 public:
  void Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
            bool isSelected) override;
  wxGridCellRenderer* Clone() const override { return new wxGridCellChoiceRenderer(*this); }
};

}  // namespace ezgrid
