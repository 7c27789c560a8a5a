// The stand-in panel of windows whose work is not built yet.
#include "WxEx/PendingPanel.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

CPendingPanel::CPendingPanel(wxWindow* parent, wxWindowID id, const wxString& caption, long style)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, style, "panel"), m_caption(caption) {
  wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(new wxStaticText(this, wxID_ANY, GetPendingText()), 0, wxALL, 6);
  SetSizer(sizer);
}

wxString CPendingPanel::GetPendingText() const {
  return wxString::Format("%s\nid %d\nnot built yet", m_caption, GetId());
}
