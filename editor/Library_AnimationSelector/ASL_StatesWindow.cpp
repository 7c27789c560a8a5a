// The states pane of the animation-selector library editor.
#include "Library_AnimationSelector/ASL_StatesWindow.h"

#include <wx/sizer.h>
#include <wx/srchctrl.h>

#include "Library_AnimationSelector/ASL_ListCtrlStates.h"
#include "Library_AnimationSelector/ASL_StatesModel.h"
#include "Library_AnimationSelector/ASL_StatesTree.h"

// clang-format off
wxBEGIN_EVENT_TABLE(CASL_StatesWindow, wxPanel)
  EVT_TEXT_ENTER(CASL_StatesWindow::ID_SEARCH, CASL_StatesWindow::OnSearchEnter)
  // The native search entry reports Enter as a search.
  EVT_SEARCHCTRL_SEARCH_BTN(CASL_StatesWindow::ID_SEARCH, CASL_StatesWindow::OnSearchEnter)
  EVT_SEARCHCTRL_CANCEL_BTN(CASL_StatesWindow::ID_SEARCH, CASL_StatesWindow::OnSearchCancel)
wxEND_EVENT_TABLE()
// clang-format on

CASL_StatesWindow::CASL_StatesWindow(CASL_StatesModel* model, wxWindow* parent, wxWindowID id, long style)
    : wxPanel(parent, id, wxDefaultPosition, wxSize(180, -1), style), m_pModel(model) {
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  auto* top = new wxPanel(this);
  auto* topSizer = new wxBoxSizer(wxHORIZONTAL);
  // wxTE_PROCESS_ENTER is what makes the control send the text-enter event that the event table
  // listens for.
  m_pSearch = new wxSearchCtrl(top, ID_SEARCH, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER);
  m_pSearch->ShowSearchButton(true);
  m_pSearch->ShowCancelButton(true);
  topSizer->Add(m_pSearch, 1, wxEXPAND | wxALL, 2);
  top->SetSizer(topSizer);
  sizer->Add(top, 0, wxEXPAND);
  wxWindow* view = nullptr;
  // A null model takes the list branch as well. The pointer of the view not built stays null, and
  // ApplyFilter relies on that to find the view in use.
  if (m_pModel != nullptr && m_pModel->UsesStateSets()) {
    m_pStatesTree = new CASL_StatesTree(m_pModel, this);
    view = m_pStatesTree;
  } else {
    m_pStatesList = new CASL_ListCtrlStates(m_pModel, this);
    view = m_pStatesList;
  }
  // Proportion 1 gives the view all the height left over, while the search row, added with 0,
  // keeps its own.
  sizer->Add(view, 1, wxEXPAND);
  SetSizer(sizer);
  Layout();
  view->SetFocus();
}

// Reads the box afresh each time, so the filter is whatever text stands there at the call; an
// empty text is passed on like any other.
void CASL_StatesWindow::ApplyFilter() {
  const wxString text = m_pSearch->GetValue();
  if (m_pStatesTree != nullptr) m_pStatesTree->SetFilter(text);
  if (m_pStatesList != nullptr) m_pStatesList->Fill(text);
}

void CASL_StatesWindow::OnSearchEnter(wxCommandEvent&) { ApplyFilter(); }

void CASL_StatesWindow::OnSearchCancel(wxCommandEvent&) {
  // ChangeValue, unlike SetValue, sends no text event, so the view is refiltered only by the
  // explicit call below, which must come after it.
  m_pSearch->ChangeValue(wxEmptyString);
  ApplyFilter();
}
