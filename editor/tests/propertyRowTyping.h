// A property-grid row edited as a user edits it: its text field opened and
// given the keyboard, the old text selected and replaced by typing through
// the display server, then Enter.
#pragma once

#include <gtest/gtest.h>
#include <wx/propgrid/propgrid.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "formTable.h"

namespace lanthorn::test {

// The row's text field holding the keyboard, or null when it cannot.
inline wxTextCtrl* OpenRowTextField(wxPropertyGrid* grid, wxPGProperty* row) {
  grid->EnsureVisible(row);
  grid->SelectProperty(row, true);
  auto* text = dynamic_cast<wxTextCtrl*>(grid->GetEditorControl());
  if (text == nullptr) return nullptr;
  // Without a window manager the keyboard follows the pointer.
  const wxRect area = text->GetScreenRect();
  const wxPoint middle = area.GetPosition() + wxPoint(area.width / 2, area.height / 2);
  wxUIActionSimulator().MouseMove(middle);
  if (!PumpUntil([&] { return wxGetMousePosition() == middle; })) return nullptr;
  text->SetFocus();
  return PumpUntil([&] { return wxWindow::FindFocus() == text; }) ? text : nullptr;
}

inline void TypeInRow(wxPropertyGrid* grid, wxPGProperty* row, const char* typed) {
  wxTextCtrl* text = OpenRowTextField(grid, row);
  ASSERT_NE(text, nullptr);
  wxUIActionSimulator keys;
  keys.Char('a', wxMOD_CONTROL);
  ASSERT_TRUE(PumpUntil([&] {
    long from = 0, to = 0;
    text->GetSelection(&from, &to);
    return from == 0 && to == text->GetLastPosition();
  }));
  keys.Text(typed);
  ASSERT_TRUE(PumpUntil([&] { return text->GetValue() == typed; })) << text->GetValue();
  keys.Char(WXK_RETURN);
  wxTheApp->Yield(true);
}

}  // namespace lanthorn::test
