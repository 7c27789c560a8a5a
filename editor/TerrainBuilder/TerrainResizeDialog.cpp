/*
 * Lays out the resize form and keeps what the user enters in members that the caller reads through
 * the getters. The constructor fills the controls from the present size, and the event table sends
 * the anchor box and the two buttons to their handlers. An anchor click is stored at once, while
 * the size is taken from the fields when Ok is pressed. After Cancel the size is therefore still
 * the one passed in, but the anchor may have changed, so the results count only when the dialog
 * ended with wxID_OK.
 */
#include "TerrainBuilder/TerrainResizeDialog.h"

#include <cstdlib>

#include <wx/button.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

namespace {

// A decimal number from the start of the text; 0 without leading digits.
int ResizeDialogNumber(const wxString& text) {
  const std::string digits(text.utf8_str());
  // Parsing stops at the first character that is no digit: "64.5" gives 64, "-3" gives -3 and an
  // empty field gives 0.
  return static_cast<int>(std::strtol(digits.c_str(), nullptr, 10));
}

}  // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(TerrainResizeDialog, wxDialog)
  EVT_RADIOBOX(TerrainResizeDialog::kAnchorId, TerrainResizeDialog::OnAnchor)
  EVT_BUTTON(wxID_OK, TerrainResizeDialog::OnOk)
  EVT_BUTTON(wxID_CANCEL, TerrainResizeDialog::OnCancel)
wxEND_EVENT_TABLE()
    // clang-format on

    TerrainResizeDialog::TerrainResizeDialog(wxWindow* parent, const orvane::core::vector2di& size)
    : wxDialog(parent, wxID_ANY, "Resize terrain", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, "dialog"),
      m_WidthText(wxString::Format("%d", size.X)),
      m_HeightText(wxString::Format("%d", size.Y)),
      m_Size(size) {
  auto* column = new wxBoxSizer(wxVERTICAL);
  const wxString anchors[9] = {"Left / Up",     "Center / Up",     "Right / Up",
                               "Left / Center", "Center / Center", "Right / Center",
                               "Left / Down",   "Center / Down",   "Right / Down"};
  m_AnchorBox = new wxRadioBox(this, kAnchorId, "Extend / crop anchor", wxDefaultPosition, wxDefaultSize, 9,
                               anchors, 3, wxRA_SPECIFY_COLS, wxDefaultValidator, "radioBox");
  // Selecting from code sends no event, so the choice made here has to agree with the initial
  // m_AnchorX and m_AnchorY of 0.
  m_AnchorBox->SetSelection(0);
  column->Add(m_AnchorBox, 0, wxALL, 5);

  auto* sizeRow = new wxBoxSizer(wxHORIZONTAL);
  sizeRow->Add(new wxStaticText(this, wxID_ANY, "Width:", wxDefaultPosition, wxDefaultSize, wxALIGN_LEFT), 0,
               wxALL, 5);
  // The validator keeps a pointer to the string member and copies the text between it and the
  // field.
  m_WidthField = new wxTextCtrl(this, wxID_ANY, m_WidthText, wxDefaultPosition, wxDefaultSize, 0,
                                wxTextValidator(wxFILTER_NUMERIC, &m_WidthText));
  sizeRow->Add(m_WidthField, 0, wxALL, 5);
  sizeRow->Add(new wxStaticText(this, wxID_ANY, "Height:", wxDefaultPosition, wxDefaultSize, wxALIGN_LEFT), 0,
               wxALL, 5);
  m_HeightField = new wxTextCtrl(this, wxID_ANY, m_HeightText, wxDefaultPosition, wxDefaultSize, 0,
                                 wxTextValidator(wxFILTER_NUMERIC, &m_HeightText));
  sizeRow->Add(m_HeightField, 0, wxALL, 5);
  column->Add(sizeRow, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);

  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->Add(new wxButton(this, wxID_OK, "Ok"), 0, wxALL, 5);
  buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxALL, 5);
  column->Add(buttons, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);
  SetSizerAndFit(column);
}

void TerrainResizeDialog::OnAnchor(wxCommandEvent& event) {
  const int index = event.GetInt();
  if (index < 0 || index > 8) return;
  // The box has three columns filled row by row, so the remainder is the column and the quotient
  // the row: index 5, "Right / Center", gives 2 and 1. Changing the order of the labels breaks
  // this.
  m_AnchorX = index % 3;
  m_AnchorY = index / 3;
}

void TerrainResizeDialog::OnOk(wxCommandEvent& /*event*/) {
  // The event is not skipped, so wxDialog's own Ok handling does not run and the transfer must be
  // made here. Without it the two strings would still hold the old size.
  TransferDataFromWindow();
  m_Size.X = ResizeDialogNumber(m_WidthText);
  m_Size.Y = ResizeDialogNumber(m_HeightText);
  EndModal(wxID_OK);
}

void TerrainResizeDialog::OnCancel(wxCommandEvent& /*event*/) { EndModal(wxID_CANCEL); }
