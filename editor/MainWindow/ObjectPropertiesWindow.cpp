// The "Object Properties" pane: its pages follow the selection, changes
// reported by other windows refresh the current page's rows, a double-click
// copies or pastes a value, and the element menu's commands reach the
// current page.
#include "MainWindow/ObjectPropertiesWindow.h"

#include <algorithm>

#include <wx/sizer.h>

#include "Components/BaseProperty.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/LevelObject.h"
#include "MainWindow/ObjectPropertiesGrid.h"
#include "UndoRedo/UndoManager.h"

// clang-format off
wxBEGIN_EVENT_TABLE(CObjectPropertiesGridManager, wxPropertyGridManager)
  EVT_PG_DOUBLE_CLICK(CObjectPropertiesGridManager::kId, CObjectPropertiesGridManager::OnPropertyDoubleClick)
  EVT_PG_PAGE_CHANGED(CObjectPropertiesGridManager::kId, CObjectPropertiesGridManager::OnPageChanged)
  EVT_CHILD_FOCUS(CObjectPropertiesGridManager::OnChildFocus)
  EVT_MENU(CGridProperties::kIdMoveUp, CObjectPropertiesGridManager::OnMoveUp)
  EVT_MENU(CGridProperties::kIdMoveDown, CObjectPropertiesGridManager::OnMoveDown)
  EVT_MENU(CGridProperties::kIdClone, CObjectPropertiesGridManager::OnClone)
  EVT_MENU(CGridProperties::kIdInsert, CObjectPropertiesGridManager::OnInsert)
  EVT_MENU(CGridProperties::kIdDelete, CObjectPropertiesGridManager::OnDelete)
wxEND_EVENT_TABLE()
// clang-format on

CObjectPropertiesGridManager::CObjectPropertiesGridManager(wxWindow* parent)
    : wxPropertyGridManager(parent, kId, wxDefaultPosition, wxDefaultSize,
                            wxPG_TOOLBAR | wxPG_SPLITTER_AUTO_CENTER | wxPG_BOLD_MODIFIED,
                            "wxPropertyGridManager"),
      m_pHeldCopy(nullptr) {
  // The toolbar asked for in the constructor shows its sorting buttons only with this extra style.
  SetExtraStyle(wxPG_EX_MODE_BUTTONS);
  // No help box: the toolkit lays it out at the width a pane has before the
  // frame is laid out (1 pixel), less a margin, which GTK refuses.
  if (CSelectionManager* selection = CSelectionManager::GetSingleton()) selection->AddInspector(this);
}

// Exists is asked first because the selection manager may already be gone when the editor shuts
// down. If it is alive, it must forget this pane, or it would go on reporting to a deleted window.
CObjectPropertiesGridManager::~CObjectPropertiesGridManager() {
  if (CSelectionManager::Exists()) CSelectionManager::GetSingleton()->RemoveInspector(this);
  DropHeldCopy();
}

// The held copy belongs to the pane. The pointer is cleared, so dropping twice is harmless and a
// null means that nothing is held.
void CObjectPropertiesGridManager::DropHeldCopy() {
  delete m_pHeldCopy;
  m_pHeldCopy = nullptr;
}

// Null without pages, without a selected page, or when the selected page is of another class; the
// handlers below rely on this test.
CObjectPropertiesGrid* CObjectPropertiesGridManager::GetCurrentGrid() const {
  if (m_pages.empty() || GetSelectedPage() < 0) return nullptr;
  return dynamic_cast<CObjectPropertiesGrid*>(GetCurrentPage());
}

// Pages are named by the object's id in decimal, as OnSelectionChanged adds them: object 42 has
// the page "42".
CObjectPropertiesGrid* CObjectPropertiesGridManager::GetGridByName(const wxString& name) const {
  const int index = GetPageByName(name);
  return index < 0 ? nullptr : dynamic_cast<CObjectPropertiesGrid*>(GetPage(static_cast<unsigned>(index)));
}

bool CObjectPropertiesGridManager::HasPageForObject(const CLevelObject* object) const {
  return std::any_of(m_pages.begin(), m_pages.end(),
                     [object](const CObjectPropertiesGrid* page) { return page->GetObject() == object; });
}

// Leaves the page's undo steps with the undo manager under the object's id. ReplaceObject hands
// them to the next page built for that object, so undo still works after it is deselected and
// selected again. This must come before the page is removed.
void CObjectPropertiesGridManager::RememberPage(CObjectPropertiesGrid* page) {
  if (!page->GetObject()) return;
  if (CUndoManager* undo = CUndoManager::GetSingleton()) undo->RememberObject(page, page->GetObject()->GetId(), this);
}

void CObjectPropertiesGridManager::RemovePageOf(CObjectPropertiesGrid* page) {
  // Looked up each time, because every removal shifts the indices of later pages. RemovePage also
  // deletes the page, so the pointer must not be used afterwards.
  const int index = GetPageByState(page);
  if (index >= 0) RemovePage(index);
}

// Makes the set of pages equal to the set of selected objects, keeping the pages of objects that
// stay selected. When the selection moves from A to B, the page of B is added first and then that
// of A is removed.
void CObjectPropertiesGridManager::OnSelectionChanged() {
  CSelectionManager* selection = CSelectionManager::GetSingleton();
  if (!selection || selection->GetSelectionCount() == 0) {
    // All pages are remembered before the first one is deleted, and the list is cleared once none
    // of its pointers is needed.
    for (CObjectPropertiesGrid* page : m_pages) RememberPage(page);
    for (CObjectPropertiesGrid* page : m_pages) RemovePageOf(page);
    m_pages.clear();
    Refresh();
    return;
  }

  const bool wasEmpty = m_pages.empty();
  for (const SSelectionEntry& entry : selection->GetSelection()) {
    CLevelObject* object = entry.object;
    if (!object) continue;
    // The root object gets a page only if its template is a root template too.
    if (object->IsRoot()) {
      const CGameObjectTemplate* tmpl = object->GetTemplate();
      if (!tmpl || !tmpl->IsRoot()) continue;
    }
    // An existing page is kept with its rows as they are. As new pages join the list at once, an
    // object listed twice in the selection also gets just one.
    if (HasPageForObject(object)) continue;
    CObjectPropertiesGrid* page = new CObjectPropertiesGrid(object);
    // The manager owns the page from here on, and its rows are built as it joins. ReplaceObject
    // follows further down, when there are rows for the old undo steps to act on.
    AddPage(wxString::Format("%d", object->GetId()), wxNullBitmap, page);
    m_pages.push_back(page);
    page->GetGrid()->Refresh();
    if (CUndoManager* undo = CUndoManager::GetSingleton()) undo->ReplaceObject(page, object->GetId(), this);
  }

  for (auto it = m_pages.begin(); it != m_pages.end();) {
    CObjectPropertiesGrid* page = *it;
    if (page->GetObject() && selection->IsSelected(page->GetObject())) {
      ++it;
      continue;
    }
    RememberPage(page);
    // Taken out of the list before it is deleted, so that m_pages holds no pointer to a dead page
    // while RemovePage runs.
    it = m_pages.erase(it);
    RemovePageOf(page);
  }

  // A page is chosen here only when the pane was empty before; otherwise the page the user was
  // looking at is not switched away by a larger selection.
  if (wasEmpty && !m_pages.empty()) SelectPage(m_pages.front());
  Refresh();
}

// Refreshes one row, and only on the page in view. Hidden pages are skipped because OnPageChanged
// re-reads their template's rows when they come up.
void CObjectPropertiesGridManager::OnPropertyChanged(CLevelObject* object, CBaseProperty* property,
                                                     const void* sender) {
  if (!object || m_pages.empty()) return;
  CObjectPropertiesGrid* current = GetCurrentGrid();
  if (!current || current->GetObject() != object) return;
  CObjectPropertiesGrid* page = GetGridByName(wxString::Format("%d", object->GetId()));
  // A page that made the change itself is left alone. The sender is only compared, not used, and
  // counts as this page only if it was passed as a CGridProperties pointer.
  if (page && page != static_cast<const CGridProperties*>(sender)) page->RefreshProperty(property);
}

// The first double-click takes a copy and the next one on an enabled row of the same type pastes
// it. With nothing held, an enabled row becomes the source.
void CObjectPropertiesGridManager::OnPropertyDoubleClick(wxPropertyGridEvent& event) {
  CObjectPropertiesGrid* page = GetCurrentGrid();
  wxPGProperty* row = event.GetProperty();
  if (!page || !row) return;
  CBaseProperty* property = page->GetBaseProperty(row);

  // A disabled row cannot receive a value, so it serves as a source and replaces what was held.
  if (!row->IsEnabled()) {
    DropHeldCopy();
    if (property) m_pHeldCopy = CloneProperty(property->GetType(), property, false);
    return;
  }
  if (m_pHeldCopy && property) {
    // A row of another type, or an array, is refused and the copy stays held, so the user can go
    // on to a fitting row.
    if (property->IsArrayProperty() || property->GetType() != m_pHeldCopy->GetType()) return;
    // The value travels as text, the form in which PasteValue also records it for undo.
    wxString text;
    m_pHeldCopy->GetValueString(text);
    page->PasteValue(property, text);
    // One copy serves one paste; the double-click after it starts a new copy.
    DropHeldCopy();
    return;
  }
  if (property) {
    DropHeldCopy();
    // A separate object, not a pointer to the property: the source may be edited, or vanish with
    // its page, before the paste.
    m_pHeldCopy = CloneProperty(property->GetType(), property, false);
  }
}

void CObjectPropertiesGridManager::OnPageChanged(wxPropertyGridEvent&) {
  // Catches up on changes that were reported while this page was hidden.
  if (CObjectPropertiesGrid* page = GetCurrentGrid()) page->RefreshTemplateProperties();
}

// Skipping lets the event travel on, so the usual focus handling of the grid and its parents still
// takes place.
void CObjectPropertiesGridManager::OnChildFocus(wxChildFocusEvent& event) { event.Skip(); }

// The menu commands do not say which page they mean, so this handler and the four after it act on
// the page in view and do nothing without one.
void CObjectPropertiesGridManager::OnMoveUp(wxCommandEvent&) {
  if (CObjectPropertiesGrid* page = GetCurrentGrid()) page->OnMoveElementUp();
}

void CObjectPropertiesGridManager::OnMoveDown(wxCommandEvent&) {
  if (CObjectPropertiesGrid* page = GetCurrentGrid()) page->OnMoveElementDown();
}

void CObjectPropertiesGridManager::OnClone(wxCommandEvent&) {
  if (CObjectPropertiesGrid* page = GetCurrentGrid()) page->OnCloneElement();
}

void CObjectPropertiesGridManager::OnInsert(wxCommandEvent&) {
  if (CObjectPropertiesGrid* page = GetCurrentGrid()) page->OnInsertElement();
}

void CObjectPropertiesGridManager::OnDelete(wxCommandEvent&) {
  if (CObjectPropertiesGrid* page = GetCurrentGrid()) page->OnDeleteElement();
}

CObjectPropertiesWindow::CObjectPropertiesWindow(wxWindow* parent, wxWindowID id, long style)
    : wxPanel(parent, id, wxDefaultPosition, wxSize(160, -1), style, "Object Properties") {
  // A child window is deleted by its parent in wxWidgets, so the panel needs no destructor for the
  // manager.
  m_pGridManager = new CObjectPropertiesGridManager(this);
  wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
  // The proportion 1 and wxEXPAND make the grid fill the panel both ways whatever size the pane is
  // given.
  sizer->Add(m_pGridManager, 1, wxEXPAND, 0);
  SetSizer(sizer);
}
