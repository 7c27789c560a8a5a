// The form of the effects editor's property notebook: a panel whose only
// child is the notebook that the property pages of the emitter being edited
// are added to. The property notebook derives from it.
#pragma once

#include <wx/panel.h>

class wxAuiNotebook;

class PSPanel : public wxPanel {
 public:
  PSPanel(wxWindow* parent, wxWindowID id = 1000, const wxPoint& pos = wxDefaultPosition,
          const wxSize& size = wxSize(629, 461), long style = wxTAB_TRAVERSAL);

 protected:
  // Tab scroll buttons only: the pages can be neither closed, moved nor split.
  wxAuiNotebook* m_notebook;
};
