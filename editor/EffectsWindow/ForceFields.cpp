// The force-fields page's form: the add buttons over the fields' notebook,
// in a scrolled window.
#include "EffectsWindow/ForceFields.h"

#include <wx/aui/auibook.h>
#include <wx/button.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>

#include "EffectsWindow/EffectsPageForm.h"

// Builds a row of add buttons above a tabbed notebook and connects both to virtual handlers. The
// notebook starts without pages; adding and removing them is left to the handlers of a derived
// page. The page-close handler is defined here because the header only declares its event type.
void ForceFields::OnPageClose(wxAuiNotebookEvent& event) { event.Skip(); }

ForceFields::ForceFields(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                         const wxString& name)
    : wxPanel(parent, id, pos, size, style, name) {
  m_scrolledWindow = EffectsPageScrolledWindow(this);
  wxFlexGridSizer* outer = EffectsPageGrid(2, 1);
  outer->SetNonFlexibleGrowMode(wxFLEX_GROWMODE_ALL);
  wxFlexGridSizer* buttons = EffectsPageGrid(2, 5);
  // Makes a button and adds it to the row at once, so the order of the calls below is the order on
  // screen.
  auto button = [&](const wxString& label) {
    auto* made = new wxButton(m_scrolledWindow, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, 0);
    FormAdd(buttons, made, 0, wxALL, 5);
    return made;
  };
  m_buttonAddAttraction = button("+Attraction");
  m_buttonAddGravity = button("+Gravity");
  m_buttonAddRotation = button("+Rotation");
  FormAdd(outer, buttons, 1, wxEXPAND, 5);
  // wxAUI_NB_CLOSE_ON_ALL_TABS gives each tab a close button, which is what leads to OnPageClose.
  m_notebook = new wxAuiNotebook(
      m_scrolledWindow, wxID_ANY, wxDefaultPosition, wxDefaultSize,
      wxAUI_NB_TAB_SPLIT | wxAUI_NB_TAB_MOVE | wxAUI_NB_SCROLL_BUTTONS | wxAUI_NB_CLOSE_ON_ALL_TABS);
  // This minimum is larger than the panel's default size of 500 by 300, so the content can outgrow
  // the panel and need scrolling.
  m_notebook->SetMinSize(wxSize(600, 600));
  FormAdd(outer, m_notebook, 1, wxEXPAND | wxALL, 5);
  EffectsPageFinish(this, m_scrolledWindow, outer);

  m_connections.Connect(m_buttonAddAttraction, wxEVT_COMMAND_BUTTON_CLICKED,
                        wxCommandEventHandler(ForceFields::OnAddAttraction), this);
  m_connections.Connect(m_buttonAddGravity, wxEVT_COMMAND_BUTTON_CLICKED,
                        wxCommandEventHandler(ForceFields::OnAddGravity), this);
  m_connections.Connect(m_buttonAddRotation, wxEVT_COMMAND_BUTTON_CLICKED,
                        wxCommandEventHandler(ForceFields::OnAddRotation), this);
  // The event is sent before the page is removed, so a handler can still read the page or veto the
  // closing.
  m_connections.Connect(m_notebook, wxEVT_COMMAND_AUINOTEBOOK_PAGE_CLOSE,
                        wxAuiNotebookEventHandler(ForceFields::OnPageClose), this);
}
