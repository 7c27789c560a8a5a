// The animation-selector library's triggers page: the list of the selected
// state's triggers, its context menu and the selected trigger's properties.
#include "Library_AnimationSelector/ASL_TriggersWindow.h"

#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/sizer.h>

#include "Library_AnimationSelector/ASL_PropertiesGridManager.h"
#include "Library_AnimationSelector/ASL_PropertiesWindow.h"
#include "Library_AnimationSelector/ASL_TriggersModel.h"

// Shows the model's triggers as list box rows, where row i stands for trigger i, and edits them
// through context menu commands. A command takes the selected index from the model, lets the model
// make the change, and then patches only the affected row instead of refilling the list. The index
// the model answers tells the window where that row belongs, or that nothing changed. Changes of
// selection go through SelectTrigger, which keeps the model and the list on the same trigger. Rows
// and triggers must stay in step, since the indexes are used for both without translation.
wxBEGIN_EVENT_TABLE(CASL_TriggersWindow, wxPanel)
  EVT_MENU(CASL_TriggersWindow::ID_ADD, CASL_TriggersWindow::OnAddTrigger)
  EVT_MENU(CASL_TriggersWindow::ID_CLONE, CASL_TriggersWindow::OnCloneTrigger)
  EVT_MENU(CASL_TriggersWindow::ID_MOVE_UP, CASL_TriggersWindow::OnMoveTriggerUp)
  EVT_MENU(CASL_TriggersWindow::ID_MOVE_DOWN, CASL_TriggersWindow::OnMoveTriggerDown)
  EVT_MENU(CASL_TriggersWindow::ID_DELETE, CASL_TriggersWindow::OnDeleteTrigger)
wxEND_EVENT_TABLE()

CASL_TriggersWindow::CASL_TriggersWindow(CASL_TriggersModel* model, wxWindow* parent, wxWindowID id, long style)
    : wxPanel(parent, id, wxDefaultPosition, wxSize(-1, 400), style), m_pModel(model) {
  m_pProperties = new CASL_PropertiesWindow(this, ID_PROPERTIES);
  m_pList = new wxListBox(this, ID_LIST);
  auto* sizer = new wxBoxSizer(wxHORIZONTAL);
  sizer->Add(m_pList, 1, wxEXPAND);
  sizer->Add(m_pProperties, 1, wxEXPAND);
  SetSizer(sizer);
  m_pList->Bind(wxEVT_LISTBOX, &CASL_TriggersWindow::OnTriggerSelected, this);
  m_pList->Bind(wxEVT_CONTEXT_MENU, &CASL_TriggersWindow::OnTriggersContextMenu, this);
}

wxString CASL_TriggersWindow::TextOf(int index) const {
  wxString text;
  if (m_pModel != nullptr) m_pModel->GetTriggerText(index, text);
  return text;
}

void CASL_TriggersWindow::FillTriggers() {
  m_pList->Clear();
  const int count = m_pModel != nullptr ? m_pModel->GetTriggerCount() : 0;
  if (count == 0) return;
  for (int i = 0; i < count; ++i) m_pList->Append(TextOf(i));
  SelectTrigger(0);
}

// Empties the rows before selecting -1, so whatever index the model then reports, no row is
// highlighted.
void CASL_TriggersWindow::ClearTriggers() {
  m_pList->Clear();
  SelectTrigger(-1);
}

void CASL_TriggersWindow::SelectTrigger(int index) {
  if (m_pModel == nullptr) return;
  m_pModel->SelectTrigger(index);
  // The model may settle on another index than the one asked for, so the list follows what it
  // reports. With three rows and index 5 clamped to 2, row 2 is highlighted. SetSelection sends no
  // list box event, so this does not call itself again through OnTriggerSelected.
  const int selected = m_pModel->GetSelectedTrigger();
  if (selected >= 0 && selected < static_cast<int>(m_pList->GetCount()))
    m_pList->SetSelection(selected);
  else
    m_pList->SetSelection(wxNOT_FOUND);
}

void CASL_TriggersWindow::SetTriggerText(int index, const wxString& text) {
  if (index < 0 || index >= static_cast<int>(m_pList->GetCount())) return;
  // The new text goes in first and pushes the old row down by one, which is why index + 1 is
  // deleted. For A, B, C and index 1 the list becomes A, new, B, C and then A, new, C. The row is
  // selected again afterwards; the model is not told.
  m_pList->Insert(text, static_cast<unsigned>(index));
  m_pList->Delete(static_cast<unsigned>(index) + 1);
  m_pList->SetSelection(index);
}

void CASL_TriggersWindow::OnTriggerSelected(wxCommandEvent& event) {
  SelectTrigger(event.GetSelection());
  event.Skip();
}

wxMenu* CASL_TriggersWindow::BuildContextMenu() {
  auto* menu = new wxMenu();
  menu->Append(ID_ADD, "&Add trigger");
  menu->Append(ID_CLONE, "&Clone trigger");
  menu->Append(ID_MOVE_UP, "Move &up");
  menu->Append(ID_MOVE_DOWN, "Move &down");
  menu->Append(ID_DELETE, "D&elete");
  const int row = m_pList->GetSelection();
  // The commands act on the model's selected trigger, not on the list's row, so the two are
  // brought together before the menu opens. Adding stays enabled without a row; the other commands
  // need one.
  if (m_pModel != nullptr && m_pModel->GetSelectedTrigger() != row) m_pModel->SelectTrigger(row);
  if (row == wxNOT_FOUND)
    for (const int id : {ID_CLONE, ID_MOVE_UP, ID_MOVE_DOWN, ID_DELETE}) menu->Enable(id, false);
  return menu;
}

void CASL_TriggersWindow::OnTriggersContextMenu(wxContextMenuEvent&) {
  if (m_pModel == nullptr) return;
  wxMenu* menu = BuildContextMenu();
  // PopupMenu returns after the menu is dismissed and does not take ownership, so the menu is
  // deleted here.
  PopupMenu(menu);
  delete menu;
}

// Adds the row for a trigger the model has already made. An answer equal to the old selection
// means nothing was made. An index equal to the row count is allowed, because the new trigger may
// be the last: with three rows, one made after row 2 gets index 3.
void CASL_TriggersWindow::ShowMadeTrigger(int selected, int made) {
  if (made == selected || made < 0 || made > static_cast<int>(m_pList->GetCount())) return;
  m_pList->Insert(TextOf(made), static_cast<unsigned>(made));
  m_pProperties->GetGridManager()->RefreshAll();
  SelectTrigger(made);
}

// Follows a move the model has already done. The number of rows does not change, so both indexes
// must be existing rows.
void CASL_TriggersWindow::ShowMovedTrigger(int selected, int moved) {
  const int rows = static_cast<int>(m_pList->GetCount());
  if (moved == selected || selected < 0 || selected >= rows || moved < 0 || moved >= rows) return;
  // Deleting first makes the final index valid for the insertion in either direction. Moving A
  // down in A, B, C gives B, C and then, with A inserted at 1, B, A, C.
  m_pList->Delete(static_cast<unsigned>(selected));
  m_pList->Insert(TextOf(moved), static_cast<unsigned>(moved));
  SelectTrigger(moved);
}

void CASL_TriggersWindow::OnAddTrigger(wxCommandEvent&) {
  if (m_pModel == nullptr) return;
  const int selected = m_pModel->GetSelectedTrigger();
  ShowMadeTrigger(selected, m_pModel->InsertTrigger(selected));
}

void CASL_TriggersWindow::OnCloneTrigger(wxCommandEvent&) {
  if (m_pModel == nullptr) return;
  const int selected = m_pModel->GetSelectedTrigger();
  ShowMadeTrigger(selected, m_pModel->CloneTrigger(selected));
}

void CASL_TriggersWindow::OnMoveTriggerUp(wxCommandEvent&) {
  if (m_pModel == nullptr) return;
  const int selected = m_pModel->GetSelectedTrigger();
  ShowMovedTrigger(selected, m_pModel->MoveTriggerUp(selected));
}

void CASL_TriggersWindow::OnMoveTriggerDown(wxCommandEvent&) {
  if (m_pModel == nullptr) return;
  const int selected = m_pModel->GetSelectedTrigger();
  ShowMovedTrigger(selected, m_pModel->MoveTriggerDown(selected));
}

void CASL_TriggersWindow::OnDeleteTrigger(wxCommandEvent&) {
  if (m_pModel == nullptr) return;
  const int selected = m_pModel->GetSelectedTrigger();
  if (selected < 0) return;
  m_pModel->DeleteTrigger(selected);
  if (selected < static_cast<int>(m_pList->GetCount())) m_pList->Delete(static_cast<unsigned>(selected));
  // Selects the row before the deleted one, or the new first row when row 0 went: deleting 2
  // selects 1, deleting 0 selects 0. If the list is now empty, SelectTrigger leaves no row
  // highlighted.
  SelectTrigger(selected > 0 ? selected - 1 : 0);
}
