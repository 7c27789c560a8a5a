// The sprite selection window's form: its controls, their layout and
// connections.
#include "Forms/CSpritesWindowForm.h"

#include <wx/aui/auibook.h>
#include <wx/button.h>
#include <wx/clrpicker.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/srchctrl.h>

#include "SpriteManager/SpriteManagerWindow.h"

// Builds the frame from a left column, with the search row over the notebook, and a preview panel
// that takes the rest of the width. Page, list and tab label share one index from 0 to 2, which is
// also the index GetList takes. Events are connected last, once the widgets exist, so nothing sent
// while they are being built reaches the handlers. The connections last until the destructor
// removes them.
CSpritesWindowForm::CSpritesWindowForm(wxWindow* parent, wxWindowID id, const wxString& title,
                                       const wxPoint& pos, const wxSize& size, long style)
    : wxFrame(parent, id, title, pos, size, style) {
  SetSizeHints(wxDefaultSize, wxDefaultSize);

  auto* sizerTop = new wxBoxSizer(wxHORIZONTAL);
  auto* sizerLeft = new wxBoxSizer(wxVERTICAL);
  auto* sizerSearch = new wxBoxSizer(wxHORIZONTAL);

  m_searchCtrl = new wxSearchCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                                  wxDefaultValidator, "searchCtrl");
  m_searchCtrl->ShowSearchButton(true);
  m_searchCtrl->ShowCancelButton(true);
  FormAdd(sizerSearch, m_searchCtrl, 1, wxALL | wxEXPAND, 5);
  m_colourPicker =
      new wxColourPickerCtrl(this, wxID_ANY, wxColour(192, 192, 192, 255), wxDefaultPosition, wxDefaultSize,
                             wxCLRP_DEFAULT_STYLE, wxDefaultValidator, "colourpicker");
  FormAdd(sizerSearch, m_colourPicker, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
  m_buttonOK =
      new wxButton(this, wxID_ANY, "OK", wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "button");
  FormAdd(sizerSearch, m_buttonOK, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
  FormAdd(sizerLeft, sizerSearch, 0, wxEXPAND, 5);

  m_notebook =
      new wxAuiNotebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                        wxAUI_NB_TOP | wxAUI_NB_TAB_SPLIT | wxAUI_NB_TAB_MOVE | wxAUI_NB_SCROLL_BUTTONS);
  const char* const pageNames[kPageCount] = {"Modules", "Frames", "Anims"};
  // Each list is a child of its page and each page a child of the notebook. The lists are virtual:
  // they store no rows and ask for the text of a row when they draw it, so they need an item count
  // set before they show anything. Only page 0 is added as the selected one.
  for (int page = 0; page < kPageCount; ++page) {
    m_pages[page] = new wxPanel(m_notebook, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    auto* sizerPage = new wxBoxSizer(wxVERTICAL);
    m_lists[page] = new SpriteListCtrl(m_pages[page], wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                       wxLC_REPORT | wxLC_VIRTUAL | wxLC_NO_HEADER | wxLC_SINGLE_SEL);
    FormAdd(sizerPage, m_lists[page], 1, wxALL | wxEXPAND, 0);
    FormSetSizer(m_pages[page], sizerPage, false, false);
    m_notebook->AddPage(m_pages[page], pageNames[page], page == 0);
  }
  FormAdd(sizerLeft, m_notebook, 1, wxALL | wxEXPAND, 5);
  // With proportion 0 the left column keeps its minimum width, so a frame made 100 pixels wider
  // gives all 100 to the preview panel.
  FormAdd(sizerTop, sizerLeft, 0, wxEXPAND, 5);

  m_previewPanel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
  FormAdd(sizerTop, m_previewPanel, 1, wxEXPAND | wxALL, 5);

  FormSetSizer(this, sizerTop, false, false);
  // This moves the frame, so a position passed in by the caller does not last.
  Centre(wxBOTH);

  m_connections.ConnectOwn(this, wxEVT_MOUSEWHEEL, wxMouseEventHandler(CSpritesWindowForm::OnMouseWheel));
  m_connections.Connect(m_searchCtrl, wxEVT_SEARCHCTRL_CANCEL_BTN,
                        wxCommandEventHandler(CSpritesWindowForm::OnSearchCancel), this);
  m_connections.Connect(m_searchCtrl, wxEVT_TEXT, wxCommandEventHandler(CSpritesWindowForm::OnSearchText),
                        this);
  // Mouse events are not command events and wxWidgets does not hand them up to the parent by
  // default, so each child is connected by itself. The three lists are left out. The pages are
  // named one by one, so a change of kPageCount has to be made here too.
  wxWindow* const wheelSources[] = {m_searchCtrl, m_colourPicker, m_buttonOK, m_notebook,
                                    m_pages[0],   m_pages[1],     m_pages[2], m_previewPanel};
  for (wxWindow* source : wheelSources)
    m_connections.Connect(source, wxEVT_MOUSEWHEEL, wxMouseEventHandler(CSpritesWindowForm::OnMouseWheel),
                          this);
  m_connections.Connect(m_buttonOK, wxEVT_BUTTON, wxCommandEventHandler(CSpritesWindowForm::OnOK), this);
  m_connections.Connect(m_notebook, wxEVT_AUINOTEBOOK_PAGE_CHANGED,
                        wxAuiNotebookEventHandler(CSpritesWindowForm::OnPageChanged), this);
  for (SpriteListCtrl* list : m_lists) {
    // Arrow keys move the selection only if the event is skipped, so an override has to skip the
    // keys it does not use.
    m_connections.Connect(list, wxEVT_KEY_DOWN, wxKeyEventHandler(CSpritesWindowForm::OnListKeyDown), this);
    // A double click arrives as a mouse event: it carries a position, not an item index, and can
    // also fall on empty space in the list.
    m_connections.Connect(list, wxEVT_LEFT_DCLICK, wxMouseEventHandler(CSpritesWindowForm::OnListDoubleClick),
                          this);
    m_connections.Connect(list, wxEVT_LIST_ITEM_SELECTED,
                          wxListEventHandler(CSpritesWindowForm::OnListItemSelected), this);
  }
}

// Runs while the child windows still exist, since the wxWindow base destroys them later. Events
// they send while being destroyed therefore no longer reach handlers of an object that is already
// partly gone.
CSpritesWindowForm::~CSpritesWindowForm() { m_connections.DisconnectAll(); }

// Defined here because the header only forward-declares the event class, and Skip needs its full
// definition.
void CSpritesWindowForm::OnPageChanged(wxAuiNotebookEvent& event) { event.Skip(); }

void CSpritesWindowForm::OnListItemSelected(wxListEvent& event) { event.Skip(); }
