// The editor's grid control and its drop-down-looking cell renderer.
#include "WxEx/EzGrid.h"

#include <wx/config.h>
#include <wx/dc.h>
#include <wx/graphics.h>
#include <wx/settings.h>

// clang-format off
wxBEGIN_EVENT_TABLE(EzGrid, wxGrid)
  EVT_GRID_CELL_LEFT_CLICK(EzGrid::OnCellLeftClick)
  EVT_GRID_RANGE_SELECTING(EzGrid::OnRangeSelect)
  EVT_GRID_RANGE_SELECTED(EzGrid::OnRangeSelect)
wxEND_EVENT_TABLE()
// clang-format on

EzGrid::EzGrid(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
               const wxString& name)
    : wxGrid(parent, id, pos, size, style, name) {
  const wxFont font = GetLabelFont();
  int width = 0;
  int height = 0;
  GetTextExtent("W", &width, &height, nullptr, nullptr, &font);
  SetColLabelSize(height + 6);
  SetDefaultRowSize(height + 4, true);
}

EzGrid::~EzGrid() {
  wxConfigBase* config = wxConfigBase::Get(true);
  if (config == nullptr) return;
  for (int i = 0; i < GetNumberCols(); ++i)
    config->Write(wxString::Format("column%d", i), static_cast<long>(GetColSize(i)));
}

wxSize EzGrid::DoGetBestSize() const { return wxSize(100, 80); }

void EzGrid::OnRangeSelect(wxGridRangeSelectEvent& event) {
  event.Skip();
  if (!m_selectingEnded || !event.Selecting()) return;
  // What is about to be selected is refused; what a select-all of the grid
  // selected without asking is taken back.
  if (event.GetEventType() == wxEVT_GRID_RANGE_SELECTING)
    event.Veto();
  else
    ClearSelection();
}

void EzGrid::OnCellLeftClick(wxGridEvent& event) {
  const int row = event.GetRow();
  const int col = event.GetCol();
  if (row < 0 || col < 0 || row >= GetNumberRows() || col >= GetNumberCols()) {
    event.Skip();
    return;
  }
  m_waitForSlowClick = true;
  SetGridCursor(row, col);
  wxGridCellEditor* editor = GetCellEditor(row, col);
  if (editor && editor->GetClientData())
    *static_cast<wxPoint*>(editor->GetClientData()) = ClientToScreen(event.GetPosition());
  // The grid of the older toolkit gave its selection object up here, which
  // today's grid cannot work without: selecting ends instead, with the same
  // result on screen, nothing selected or highlighted again.
  if (col == 0 && IsInSelection(row, col)) {
    m_selectingEnded = true;
    ClearSelection();
    SetSelectionMode(wxGridSelectNone);
  }
  if (editor) editor->DecRef();
  event.Skip();
}

namespace ezgrid {

void wxGridCellChoiceRenderer::Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row,
                                    int col, bool isSelected) {
  wxGridCellRenderer::Draw(grid, attr, dc, rect, row, col, isSelected);
  if (rect.height < 2) return;

  constexpr int kButton = 17;
  int rows = 1;
  int cols = 1;
  attr.GetSize(&rows, &cols);
  const wxRect button(rect.x + rect.width - kButton, rect.y + 1, kButton,
                      rows == 1 ? rect.height - 2 : kButton);

  SetTextColoursAndFont(grid, attr, dc, isSelected);
  int hAlign = wxALIGN_LEFT;
  int vAlign = wxALIGN_CENTRE;
  attr.GetAlignment(&hAlign, &vAlign);
  wxRect text = rect;
  text.width -= kButton + 2;
  text.Deflate(1);
  grid.DrawTextRectangle(dc, grid.GetCellValue(row, col), text, hAlign, vAlign, wxHORIZONTAL);

  if (button.height < 4 || button.width < 4) return;
  // The button is drawn pixel by pixel, as a native button of the older
  // toolkit was: smoothing would blur its one-pixel frame and its arrow.
  wxGraphicsContext* context = dc.GetGraphicsContext();
  const wxAntialiasMode smoothing = context ? context->GetAntialiasMode() : wxANTIALIAS_NONE;
  if (context) context->SetAntialiasMode(wxANTIALIAS_NONE);
  const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
  const wxColour dark = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT);
  dc.SetBrush(wxBrush(face, wxBRUSHSTYLE_SOLID));
  dc.SetPen(wxPen(face, 1, wxPENSTYLE_SOLID));
  dc.DrawRectangle(button);

  const int left = button.GetLeft();
  const int top = button.GetTop();
  const int right = button.GetRight();
  const int bottom = button.GetBottom();
  dc.SetPen(wxPen(dark, 1, wxPENSTYLE_SOLID));
  dc.DrawLine(left, bottom, right, bottom);
  dc.DrawLine(right, bottom, right, top - 1);
  dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW), 1, wxPENSTYLE_SOLID));
  dc.DrawLine(left + 1, bottom - 1, right - 1, bottom - 1);
  dc.DrawLine(right - 1, bottom - 1, right - 1, top);
  dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT), 1, wxPENSTYLE_SOLID));
  dc.DrawLine(right - 2, top + 1, left + 1, top + 1);
  dc.DrawLine(left + 1, top + 1, left + 1, bottom - 1);

  const wxPoint corner(button.x + (button.width - 7) / 2, button.y + (button.height - 4) / 2);
  const wxPoint arrow[] = {corner, wxPoint(corner.x + 6, corner.y), wxPoint(corner.x + 3, corner.y + 3)};
  dc.SetBrush(wxBrush(dark, wxBRUSHSTYLE_SOLID));
  dc.SetPen(wxPen(dark, 1, wxPENSTYLE_SOLID));
  dc.DrawPolygon(3, arrow, 0, 0, wxODDEVEN_RULE);
  if (context) context->SetAntialiasMode(smoothing);
}

}  // namespace ezgrid
