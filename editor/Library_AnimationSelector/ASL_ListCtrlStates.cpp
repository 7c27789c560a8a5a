// The flat states list of the animation-selector library editor.
#include "Library_AnimationSelector/ASL_ListCtrlStates.h"

#include <algorithm>

#include <wx/app.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

#include "GameObjects/EnumDefinition.h"
#include "Library_AnimationSelector/ASL_Config.h"
#include "Library_AnimationSelector/ASL_LibraryManager.h"
#include "Library_AnimationSelector/ASL_StatesModel.h"

// clang-format off
wxBEGIN_EVENT_TABLE(CASL_ListCtrlStates, wxListCtrl)
  EVT_CONTEXT_MENU(CASL_ListCtrlStates::OnContextMenu)
  EVT_MENU_RANGE(CASL_ListCtrlStates::ID_NEW_STATE, CASL_ListCtrlStates::ID_NEW_STATE_LAST, CASL_ListCtrlStates::OnNewState)
  EVT_MENU(CASL_ListCtrlStates::ID_CLONE_STATE, CASL_ListCtrlStates::OnCloneState)
  EVT_MENU(CASL_ListCtrlStates::ID_DELETE_STATES, CASL_ListCtrlStates::OnDeleteStates)
  EVT_LIST_ITEM_SELECTED(CASL_ListCtrlStates::ID_LIST, CASL_ListCtrlStates::OnItemSelected)
  EVT_LIST_ITEM_DESELECTED(CASL_ListCtrlStates::ID_LIST, CASL_ListCtrlStates::OnItemDeselected)
  EVT_LIST_BEGIN_LABEL_EDIT(CASL_ListCtrlStates::ID_LIST, CASL_ListCtrlStates::OnBeginLabelEdit)
  EVT_SIZE(CASL_ListCtrlStates::OnSize)
wxEND_EVENT_TABLE()
    // clang-format on

    namespace {
  // A name shown as a menu entry: its ampersands stay ampersands.
  wxString AslMenuText(const wxString& name) {
    // In a menu label a single ampersand marks the shortcut letter and is not shown. "A&B" becomes
    // "A&&B", which the menu displays as "A&B".
    wxString text = name;
    text.Replace("&", "&&");
    return text;
  }

}  // namespace

// Whether there is a template column is settled here once, from the configuration. The same flag
// later decides which cells are written, how wide the columns are and which entries the menu
// offers.
CASL_ListCtrlStates::CASL_ListCtrlStates(CASL_StatesModel* model, wxWindow* parent, const wxPoint& pos,
                                         const wxSize& size, long style)
    : wxListCtrl(parent, ID_LIST, pos, size, style, wxDefaultValidator, "listCtrl"),
      m_pModel(model),
      m_templateColumn(!asl::Config("StateTemplateName").empty()) {
  // Columns get a share of the parent's width: at 1000 pixels they are 50, 250 and 400 wide.
  // Without a parent they start at 0 and wait for the first size event.
  const double width = parent != nullptr ? parent->GetSize().GetWidth() : 0;
  InsertColumn(0, "Index", wxLIST_FORMAT_LEFT, static_cast<int>(width * 0.05));
  InsertColumn(1, "State", wxLIST_FORMAT_LEFT, static_cast<int>(width * 0.25));
  if (m_templateColumn) InsertColumn(2, "Template", wxLIST_FORMAT_LEFT, static_cast<int>(width * 0.4));
  // The list works with any CASL_StatesModel. Only a library manager keeps a pointer back to the
  // list, which the destructor has it forget.
  if (auto* manager = dynamic_cast<CASL_LibraryManager*>(model)) manager->BindStatesList(this);
}

// The manager may have gone before its window's children: only the one that
// still exists is told.
CASL_ListCtrlStates::~CASL_ListCtrlStates() {
  if (CASL_LibraryManager* manager = CASL_LibraryManager::GetSingleton()) manager->ForgetStatesList(this);
}

// ---- Rows ----

void CASL_ListCtrlStates::WriteRow(int row, int state, bool insert) {
  // Row is the place in the list and state the index in the model; they differ once a filter hides
  // states. A new row has to be inserted by its first column before the other cells can be set.
  const wxString index = wxString::Format("%d", state);
  if (insert)
    InsertItem(row, index);
  else
    SetItem(row, 0, index);
  wxString name;
  m_pModel->GetStateName(state, name);
  SetItem(row, 1, name);
  if (m_templateColumn) SetItem(row, 2, m_pModel->GetStateTemplateName(state));
}

// Rebuilds the rows and m_rowStates together, where entry n is the state shown in row n. The
// comparison ignores case: with the states Idle, Run, RunFast and Jump, the filter "run" gives two
// rows and m_rowStates {1, 2}.
void CASL_ListCtrlStates::Fill(const wxString& filter) {
  // An open rename is cancelled, not applied, because the row it belongs to is about to go.
  if (m_pRename != nullptr) EndRename(true);
  DeleteAllItems();
  m_rowStates.clear();
  m_filter = filter;
  const wxString lowered = filter.Lower();
  const int count = m_pModel->GetStateCount();
  wxString name;
  for (int state = 0; state < count; ++state) {
    m_pModel->GetStateName(state, name);
    if (!lowered.empty() && !name.Lower().Contains(lowered)) continue;
    const int row = static_cast<int>(m_rowStates.size());
    m_rowStates.push_back(state);
    WriteRow(row, state, true);
  }
  if (!m_rowStates.empty()) SelectOnly(0);
}

void CASL_ListCtrlStates::Clear() {
  if (m_pRename != nullptr) EndRename(true);
  DeleteAllItems();
  m_rowStates.clear();
}

// Updates the cell of the first selected row and does not call the model, so it can follow a
// rename made there.
void CASL_ListCtrlStates::SetSelectedText(const wxString& text) {
  const int row = FirstSelectedRow();
  if (row >= 0) SetItem(row, 1, text);
}

// Gives -1 for any row outside the list, so the result of FirstSelectedRow can be passed on
// unchecked, even when nothing is selected.
int CASL_ListCtrlStates::RowToState(int row) const {
  if (row < 0 || row >= static_cast<int>(m_rowStates.size())) return -1;
  return m_rowStates[static_cast<size_t>(row)];
}

int CASL_ListCtrlStates::FirstSelectedRow() const {
  return static_cast<int>(GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED));
}

int CASL_ListCtrlStates::SelectedRowCount() const { return GetSelectedItemCount(); }

// The other rows are deselected first, so that just one is left when the row's own selection is
// reported and OnItemSelected accepts it. The closing comparison avoids a second SelectState when
// that handler has already made the call.
void CASL_ListCtrlStates::SelectOnly(int row) {
  for (long each = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); each >= 0;
       each = GetNextItem(each, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
    if (each != row) SetItemState(each, 0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
               wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  EnsureVisible(row);
  // Whether or not the control reports its own change, the model follows.
  if (m_pModel->GetSelectedState() != RowToState(row)) m_pModel->SelectState(RowToState(row));
}

// Uses the shares of the constructor, cut to whole pixels: a width of 400 gives 20, 100 and 160. A
// width of zero or less keeps the present columns.
void CASL_ListCtrlStates::FitColumns(int width) {
  if (width <= 0) return;
  SetColumnWidth(0, static_cast<int>(width * 0.05));
  SetColumnWidth(1, static_cast<int>(width * 0.25));
  if (m_templateColumn) SetColumnWidth(2, static_cast<int>(width * 0.4));
}

// ---- Selection ----

void CASL_ListCtrlStates::OnItemSelected(wxListEvent& event) {
  // While several rows are selected the model keeps the state it had, since it holds a single one.
  if (SelectedRowCount() == 1) {
    const int state = RowToState(static_cast<int>(event.GetIndex()));
    if (m_pModel->GetSelectedState() != state) m_pModel->SelectState(state);
  }
  event.Skip();
}

void CASL_ListCtrlStates::OnItemDeselected(wxListEvent& event) {
  // Deselecting one of several rows changes nothing in the model; only an empty selection clears
  // it. The test for -1 avoids a repeated call.
  if (SelectedRowCount() == 0 && m_pModel->GetSelectedState() != -1) m_pModel->SelectState(-1);
  event.Skip();
}

// ---- Context menu and commands ----

wxMenu* CASL_ListCtrlStates::BuildContextMenu() {
  // Null means no menu of this list's own, during a rename or without an open library, and
  // OnContextMenu then passes the event on. Otherwise the caller owns the menu.
  if (m_pRename != nullptr || !m_pModel->IsLibraryOpen()) return nullptr;
  auto* menu = new wxMenu;
  if (m_templateColumn) {
    const CEnumDefinition* templates = m_pModel->GetStateTemplatesEnum();
    const int count = templates != nullptr ? templates->GetValueCount() : 0;
    if (count > 0) {
      auto* entries = new wxMenu;
      // The offset from ID_NEW_STATE carries the template index, which OnNewState recovers by
      // subtraction. The cap limits how many ids are used, so templates beyond it get no entry.
      for (int i = 0; i < std::min(count, kMaxTemplateEntries); ++i)
        entries->Append(ID_NEW_STATE + i, AslMenuText(templates->GetValue(i)));
      menu->AppendSubMenu(entries, "&New State");
    } else {
      menu->Append(ID_NO_TEMPLATE, "&There is no state template");
      menu->Enable(ID_NO_TEMPLATE, false);
    }
  } else {
    menu->Append(ID_NEW_STATE, "&New State");
  }
  const int selected = SelectedRowCount();
  if (selected > 0) {
    menu->AppendSeparator();
    if (selected == 1) {
      menu->Append(ID_CLONE_STATE, "&Clone State");
      menu->Append(ID_DELETE_STATES, "&Delete State");
    } else {
      menu->Append(ID_DELETE_STATES, "&Delete States");
    }
  }
  return menu;
}

void CASL_ListCtrlStates::OnContextMenu(wxContextMenuEvent& event) {
  wxMenu* menu = BuildContextMenu();
  if (menu == nullptr) {
    event.Skip();
    return;
  }
  // PopupMenu returns once the menu is dismissed and does not take ownership, so the menu is
  // deleted here; its submenus go with it.
  PopupMenu(menu, ScreenToClient(wxGetMousePosition()));
  delete menu;
}

// With a selected row the new state goes right after that row's state, otherwise to the end. The
// rows are then adjusted in place, so a filtered list stays filtered, yet the new state is shown
// whatever its name. Rows holding the states {1, 4, 6} with row 1 selected give state 5 at row 2,
// and the map becomes {1, 4, 5, 7}.
void CASL_ListCtrlStates::OnNewState(wxCommandEvent& event) {
  const int templateIndex = m_templateColumn ? event.GetId() - ID_NEW_STATE : -1;
  const int before = m_pModel->GetStateCount();
  const int row = FirstSelectedRow();
  const int after = RowToState(row);
  wxString name;
  if (row >= 0 && after >= 0)
    m_pModel->InsertState(templateIndex, after, name);
  else
    m_pModel->AddState(templateIndex, name);
  // If the model did not grow by exactly one state, the rows stay untouched, as the shifts below
  // assume a single insertion.
  if (m_pModel->GetStateCount() != before + 1) return;
  const int state = row >= 0 && after >= 0 ? after + 1 : before;
  const int at = row >= 0 && after >= 0 ? row + 1 : GetItemCount();
  for (int& each : m_rowStates)
    if (each >= state) ++each;
  // The map is extended before the index cells of the following rows are written, because their
  // new numbers are read from it.
  m_rowStates.insert(m_rowStates.begin() + at, state);
  WriteRow(at, state, true);
  for (int each = at + 1; each < GetItemCount(); ++each)
    SetItem(each, 0, wxString::Format("%d", RowToState(each)));
  SelectOnly(at);
}

// The copy is expected right behind its source, so only states above the source move up. Rows
// holding {0, 2, 3} with state 2 cloned become {0, 2, 3, 4}, the copy being state 3 in row 2.
void CASL_ListCtrlStates::OnCloneState(wxCommandEvent&) {
  const int row = FirstSelectedRow();
  const int state = RowToState(row);
  if (state < 0) return;
  const int before = m_pModel->GetStateCount();
  wxString name;
  m_pModel->CloneState(state, name);
  if (m_pModel->GetStateCount() != before + 1) return;
  for (int& each : m_rowStates)
    if (each > state) ++each;
  m_rowStates.insert(m_rowStates.begin() + row + 1, state + 1);
  WriteRow(row + 1, state + 1, true);
  for (int each = row + 2; each < GetItemCount(); ++each)
    SetItem(each, 0, wxString::Format("%d", RowToState(each)));
  SelectOnly(row + 1);
}

void CASL_ListCtrlStates::OnDeleteStates(wxCommandEvent&) {
  int lastDeleted = -1;
  // The first selected row is asked for again after each deletion, because rows and states below
  // it have moved up. With states 0 to 3 and rows 1 and 3 selected, row 1 goes first; the other is
  // then row 2 with state 2 and goes next, leaving {0, 1}.
  for (int row = FirstSelectedRow(); row >= 0; row = FirstSelectedRow()) {
    const int state = RowToState(row);
    if (state >= 0) m_pModel->DeleteState(state);
    DeleteItem(row);
    m_rowStates.erase(m_rowStates.begin() + row);
    for (int& each : m_rowStates)
      if (each > state) --each;
    lastDeleted = row;
  }
  for (int each = 0; each < GetItemCount(); ++each)
    SetItem(each, 0, wxString::Format("%d", RowToState(each)));
  if (lastDeleted < 0) {
    m_pModel->SelectState(-1);
    return;
  }
  // Selects the row that took the place of the last one deleted, or the new last row if there is
  // none. In an emptied list this is -1, which RowToState turns into no state.
  const int at = std::min(lastDeleted, GetItemCount() - 1);
  if (RowToState(at) >= 0) {
    SelectOnly(at);
    // SelectOnly calls the model only if the index differs. After a deletion the same index can
    // stand for another state, so the model is told in any case.
    m_pModel->SelectState(RowToState(at));
  } else {
    m_pModel->SelectState(-1);
  }
}

// ---- Renaming ----

// The control's own label editing reaches only the first column, the index:
// the name is edited by a text control laid over its cell instead.
void CASL_ListCtrlStates::OnBeginLabelEdit(wxListEvent& event) {
  event.Veto();
  BeginRename(static_cast<int>(event.GetIndex()));
}

// Returns null when the row has no state or its cell cannot be located. The text control is a
// child of the list, and EndRename disposes of it.
wxTextCtrl* CASL_ListCtrlStates::BeginRename(int row) {
  if (RowToState(row) < 0) return nullptr;
  if (m_pRename != nullptr) EndRename(true);
  // EndRename writes the name to the model's selected state, so the renamed row has to be the only
  // selected one.
  if (FirstSelectedRow() != row || SelectedRowCount() != 1) SelectOnly(row);
  wxRect cell;
  if (!GetSubItemRect(row, 1, cell)) return nullptr;
  m_renameRow = row;
  m_pRename = new wxTextCtrl(this, wxID_ANY, GetItemText(row, 1), cell.GetPosition(), cell.GetSize(),
                             wxTE_PROCESS_ENTER | wxBORDER_SIMPLE);
  // Escape cancels, while Enter and losing the focus apply the text. The Enter event is sent only
  // because the control has wxTE_PROCESS_ENTER.
  m_pRename->Bind(wxEVT_KEY_DOWN, &CASL_ListCtrlStates::OnRenameKey, this);
  m_pRename->Bind(wxEVT_KILL_FOCUS, &CASL_ListCtrlStates::OnRenameFocusLost, this);
  m_pRename->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { EndRename(false); });
  m_pRename->SelectAll();
  m_pRename->SetFocus();
  return m_pRename;
}

// Enter, Escape, a lost focus and a refill can all lead here, also one during another. The first
// call does the work; later ones find m_pRename null or m_ending set and return.
void CASL_ListCtrlStates::EndRename(bool cancelled) {
  if (m_pRename == nullptr || m_ending) return;
  m_ending = true;
  wxTextCtrl* control = m_pRename;
  const wxString text = control->GetValue();
  const int row = m_renameRow;
  // Cleared before the control is hidden, since hiding it can take its focus away and
  // OnRenameFocusLost must then find no open rename.
  m_pRename = nullptr;
  m_renameRow = -1;
  control->Hide();
  // Its own handlers may be running: it goes once they returned.
  if (wxTheApp != nullptr)
    wxTheApp->ScheduleForDestruction(control);
  else
    control->Destroy();
  // The name is applied only if the renamed row is still the first selected one; otherwise it
  // would go to a different state.
  if (!cancelled && row >= 0 && row == FirstSelectedRow()) m_pModel->SetSelectedStateName(text, true);
  m_ending = false;
  SetFocus();
}

void CASL_ListCtrlStates::OnRenameKey(wxKeyEvent& event) {
  if (event.GetKeyCode() == WXK_ESCAPE) {
    EndRename(true);
    return;
  }
  // Other keys are passed on, or the text control would not receive what is typed.
  event.Skip();
}

void CASL_ListCtrlStates::OnRenameFocusLost(wxFocusEvent& event) {
  event.Skip();
  // The rename ends after the focus change has been handled, not in the middle of it. If Enter or
  // Escape has closed it by then, EndRename finds nothing to do.
  if (m_pRename != nullptr) CallAfter([this] { EndRename(false); });
}

void CASL_ListCtrlStates::OnSize(wxSizeEvent& event) {
  FitColumns(event.GetSize().GetWidth());
  // The list control still has to handle the size event itself, so it is passed on.
  event.Skip();
}
