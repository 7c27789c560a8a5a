// The comment editor's dialog form: its text field over OK and Cancel.
#include "Forms/wxEditComment.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "Forms/FormBase.h"

wxEditComment::wxEditComment(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                             const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style) {
  // The dialog cannot be made smaller than 300 by 300; the default maximum sets no upper limit.
  SetSizeHints(wxSize(300, 300), wxDefaultSize);

  auto* sizerTop = new wxBoxSizer(wxVERTICAL);
  m_textCtrlComment = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                     wxTE_MULTILINE | wxTE_WORDWRAP | wxHSCROLL);
  // Proportion 1 gives the text field all spare height, while the button row below keeps its own.
  FormAdd(sizerTop, m_textCtrlComment, 1, wxALL | wxEXPAND, 5);
  // The call creates the row and sets both button members, which nothing else here assigns.
  m_sizerButtons = FormOkCancel(this, m_buttonOk, m_buttonCancel);
  FormAdd(sizerTop, m_sizerButtons, 0, wxALL | wxEXPAND | wxALIGN_CENTER, 5);

  FormSetSizer(this, sizerTop, false, true);
}
