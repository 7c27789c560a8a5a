// The small window that shows the mesh statistics of the selected level
// object. This build keeps the text and its changed mark; the frame that
// paints and scrolls it comes with the main window.
#pragma once

#include <wx/string.h>

class CMeshInfoWindow {
 public:
  CMeshInfoWindow() = default;

  // Stores the text and marks it changed (the frame measures and repaints).
  void SetText(const wxString& text) {
    m_text = text;
    m_textChanged = true;
  }
  const wxString& GetText() const { return m_text; }
  bool IsTextChanged() const { return m_textChanged; }

 private:
  wxString m_text = "No meshnode selected";
  bool m_textChanged = true;
};
