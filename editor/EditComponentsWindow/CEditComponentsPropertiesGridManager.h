// The components tree of the components editor: a property-grid manager
// with its toolbar, its description box and the mode buttons, made with the
// window id 6334, holding one page that shows the whole components library.
#pragma once

#include <wx/propgrid/manager.h>

class CEditComponentsPropertiesGrid;

class CEditComponentsPropertiesGridManager : public wxPropertyGridManager {
 public:
  // The manager is made as a child of `parent` with the id 6334, the default
  // position and size and the name "wxPropertyGridManager", whatever is
  // passed for them; the style gets the toolbar and the description box.
  CEditComponentsPropertiesGridManager(wxWindow* parent, wxWindowID id = wxID_ANY,
                                       const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                                       long style = wxPG_SPLITTER_AUTO_CENTER,
                                       const wxString& name = "wxPropertyGridManager");

  // Replaces the page by a newly filled one; the old rows and the selection
  // are gone.
  virtual void Rebuild();
  // The page, null before the first Rebuild.
  CEditComponentsPropertiesGrid* GetComponentsPage() const;

 private:
  wxDECLARE_CLASS(CEditComponentsPropertiesGridManager);
};
