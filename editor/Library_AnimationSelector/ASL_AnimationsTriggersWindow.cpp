// The animation-selector library's notebook pane of the selected state.
#include "Library_AnimationSelector/ASL_AnimationsTriggersWindow.h"

#include <wx/aui/auibook.h>
#include <wx/sizer.h>

#include "Library_AnimationSelector/ASL_AnimationWindow.h"
#include "Library_AnimationSelector/ASL_DummiesWindow.h"
#include "Library_AnimationSelector/ASL_LibraryManager.h"
#include "Library_AnimationSelector/ASL_TriggersWindow.h"

// Builds a notebook and fills it with the animations page, the triggers page and, where the
// library manager reports dummies, a dummies page. The same manager is handed to each page. The
// pages are created as children of the notebook, so wxWidgets destroys them with it and the raw
// pointers kept here own nothing.
CASL_AnimationsTriggersWindow::CASL_AnimationsTriggersWindow(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxSize(-1, 400), wxNO_BORDER) {
  CASL_LibraryManager* manager = CASL_LibraryManager::GetSingleton();
  m_pNotebook = new wxAuiNotebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                  wxAUI_NB_TOP | wxAUI_NB_TAB_SPLIT | wxAUI_NB_TAB_MOVE | wxAUI_NB_SCROLL_BUTTONS);
  m_pAnimations = new CASL_AnimationWindow(manager, m_pNotebook, CASL_AnimationWindow::ID_PANEL);
  m_pNotebook->AddPage(m_pAnimations, "Animations");
  m_pTriggers = new CASL_TriggersWindow(manager, m_pNotebook, CASL_TriggersWindow::ID_PANEL);
  m_pNotebook->AddPage(m_pTriggers, "Triggers");
  // Asked once, at construction. Without a manager or dummies m_pDummies keeps its null, so users
  // of GetDummiesWindow have to test it.
  if (manager != nullptr && manager->HasDummies()) {
    m_pDummies = new CASL_DummiesWindow(manager, m_pNotebook, CASL_DummiesWindow::ID_PANEL);
    m_pNotebook->AddPage(m_pDummies, "Dummies");
  }
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(m_pNotebook, 1, wxEXPAND);
  SetSizer(sizer);
}
