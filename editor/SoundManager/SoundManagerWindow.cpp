// The sound browser shell over its form.
#include "SoundManager/SoundManagerWindow.h"

#include <wx/stattext.h>

CSoundManagerWindow::CSoundManagerWindow(wxWindow* parent, wxWindowID id, const wxString&)
    : CSoundsWindowForm(parent, id, "Sounds", wxDefaultPosition, wxSize(1019, 445),
                        wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER) {
  m_staticTextHelp->SetLabel(kText);
  // Escape closes the browser as its close box does: the form has no Cancel
  // button for the toolkit to press.
  Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
    if (event.GetKeyCode() == WXK_ESCAPE) {
      Close();
      return;
    }
    event.Skip();
  });
}
