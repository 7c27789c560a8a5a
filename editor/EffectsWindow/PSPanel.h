// The form of the effects editor's property notebook: a panel whose only
// child is the notebook that the property pages of the emitter being edited
// are added to. The property notebook derives from it.
#pragma once

#include <wx/aui/auibook.h>
#include <wx/panel.h>

// The notebook's tab row is measured again at every page added (each
// caption's text through a new device context); pages added together
// between BeginAddingPages and EndAddingPages have it measured once.
class CPropertyNotebook : public wxAuiNotebook {
 public:
  using wxAuiNotebook::wxAuiNotebook;

  void BeginAddingPages() { m_addingPages = true; }
  void EndAddingPages();

 protected:
  int CalculateTabCtrlHeight() override;

 private:
  bool m_addingPages = false;
};

class PSPanel : public wxPanel {
 public:
  PSPanel(wxWindow* parent, wxWindowID id = 1000, const wxPoint& pos = wxDefaultPosition,
          const wxSize& size = wxSize(629, 461), long style = wxTAB_TRAVERSAL);

 protected:
  // Tab scroll buttons only: the pages can be neither closed, moved nor split.
  CPropertyNotebook* m_notebook;
};
