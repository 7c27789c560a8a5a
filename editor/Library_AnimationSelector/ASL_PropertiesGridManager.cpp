// The animation-selector property grid: the page of the current selection,
// its rows made anew on every selection (the page itself kept while the
// owner stays the same), with the properties other panes edit left
// out, and the refreshes that keep it in step with edits made elsewhere.
#include "Library_AnimationSelector/ASL_PropertiesGridManager.h"

#include <wx/dcclient.h>

#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/LevelObject.h"
#include "Library_AnimationSelector/ASL_ArrayPropertyGrid.h"
#include "Library_AnimationSelector/ASL_LibraryManager.h"

namespace {

wxString PageName(const CLevelObject* owner) { return wxString::Format(wxT("%d"), owner->GetId()); }

}  // namespace

wxBEGIN_EVENT_TABLE(CASL_PropertiesGridManager, wxPropertyGridManager)
  EVT_PG_PAGE_CHANGED(CASL_PropertiesGridManager::kId, CASL_PropertiesGridManager::OnPageChanged)
  EVT_PAINT(CASL_PropertiesGridManager::OnPaint)
  EVT_CHILD_FOCUS(CASL_PropertiesGridManager::OnChildFocus)
wxEND_EVENT_TABLE()

CASL_PropertiesGridManager::CASL_PropertiesGridManager(wxWindow* parent)
    : wxPropertyGridManager(parent, kId, wxDefaultPosition, wxDefaultSize,
                            wxPG_BOLD_MODIFIED | wxPG_SPLITTER_AUTO_CENTER | wxPG_TOOLBAR | wxPG_DESCRIPTION,
                            wxT("wxPropertyGridManager")) {
  SetExtraStyle(wxPG_EX_MODE_BUTTONS);
  SetDescBoxHeight(24);
}

CASL_PropertiesGridManager::~CASL_PropertiesGridManager() {
  // The pages added are the base's to delete; one never added is ours.
  if (m_pages.empty()) delete m_pCurrentPage;
}

void CASL_PropertiesGridManager::OnChildFocus(wxChildFocusEvent&) {}

void CASL_PropertiesGridManager::ClearPages() {
  if (!m_pages.empty())
    m_pages.clear();
  else
    delete m_pCurrentPage;
  m_pCurrentPage = nullptr;
}

void CASL_PropertiesGridManager::ShowPage(CASL_ArrayPropertyGrid* page, CLevelObject* owner) {
  if (owner != nullptr) {
    AddPage(PageName(owner), wxNullBitmap, page);
    m_pages.push_back(page);
  }
  m_pCurrentPage = page;
  if (owner != nullptr) SelectPage(page);
  Thaw();
  if (owner != nullptr) {
    m_newPageSplitter = GetGrid()->GetSplitterPosition();
    m_newPageWidth = GetGrid()->GetClientSize().x;
  }
  Refresh();
}

void CASL_PropertiesGridManager::BeginRebuild() {
  Freeze();
  ClearPages();
  Clear();
  // Arrays made since the last page are hidden at once.
  m_excluded.clear();
  if (CASL_LibraryManager* manager = CASL_LibraryManager::GetSingleton())
    manager->GetPropertiesEditedElsewhere(m_excluded);
}

CASL_ArrayPropertyGrid* CASL_PropertiesGridManager::ShownPageOf(const CLevelObject* owner) {
  if (owner == nullptr || m_pages.size() != 1 || m_pCurrentPage != m_pages.front()) return nullptr;
  if (m_pCurrentPage->GetLevelObject() != owner || GetPageCount() != 1 || GetPage(0) != m_pCurrentPage)
    return nullptr;
  return GetGrid()->GetState() == m_pCurrentPage ? m_pCurrentPage : nullptr;
}

// The page's tool and its place in the manager stay; its rows are built as
// a new page's would be, its undo records, selection, marks of edited rows
// and splitter dropped with the old rows.
void CASL_PropertiesGridManager::RebuildPage(CASL_ArrayPropertyGrid* page, CPropertiesContainer* container,
                                             CBaseProperty* property) {
  Freeze();
  m_excluded.clear();
  if (CASL_LibraryManager* manager = CASL_LibraryManager::GetSingleton())
    manager->GetPropertiesEditedElsewhere(m_excluded);
  page->ForgetUndoObject();
  page->Retarget(container, property, m_excluded);
  // The description box shows the selected row's help: with no row
  // selected it is already empty.
  const bool hadSelection = GetGrid()->GetSelection() != nullptr;
  const bool edited = GetGrid()->IsAnyModified();
  page->PopulateGrid();
  if (edited) page->ClearModifiedStatus();
  if (hadSelection) SetDescription(wxEmptyString, wxEmptyString);
  // Where a new page would put the splitter, and centred again as the
  // window's width changes.
  if (GetGrid()->GetClientSize().x == m_newPageWidth)
    GetGrid()->SetSplitterPosition(m_newPageSplitter);
  else
    GetGrid()->CenterSplitter();
  page->CentreSplitterOnResize();
  Thaw();
  Refresh();
}

void CASL_PropertiesGridManager::ShowContainer(CPropertiesContainer* container, CLevelObject* owner) {
  if (CASL_ArrayPropertyGrid* page = ShownPageOf(owner)) return RebuildPage(page, container, nullptr);
  BeginRebuild();
  ShowPage(new CASL_ArrayPropertyGrid(container, owner, m_excluded), owner);
}

void CASL_PropertiesGridManager::ShowProperty(CBaseProperty* property, CLevelObject* owner) {
  if (CASL_ArrayPropertyGrid* page = ShownPageOf(owner)) return RebuildPage(page, nullptr, property);
  BeginRebuild();
  ShowPage(new CASL_ArrayPropertyGrid(property, owner, m_excluded), owner);
}

void CASL_PropertiesGridManager::RefreshPropertyOfOwner(CLevelObject* owner, CBaseProperty* property,
                                                        const void* sender) {
  if (m_pCurrentPage == nullptr || owner == nullptr || m_pCurrentPage->GetLevelObject() != owner) return;
  const int index = GetPageByName(PageName(owner));
  auto* page = index >= 0 ? dynamic_cast<CASL_ArrayPropertyGrid*>(GetPage(index)) : nullptr;
  if (page != nullptr && page != sender) page->RefreshGridProperty(property);
}

void CASL_PropertiesGridManager::RefreshPropertyInAllPages(CBaseProperty* property) {
  for (CASL_ArrayPropertyGrid* page : m_pages) page->RefreshGridProperty(property);
}

bool CASL_PropertiesGridManager::HasPageForOwner(const CLevelObject* owner) const {
  for (const CASL_ArrayPropertyGrid* page : m_pages)
    if (page->GetLevelObject() == owner) return true;
  return false;
}

void CASL_PropertiesGridManager::RefreshTemplateRows() {
  CLevelObject* owner = m_pCurrentPage != nullptr ? m_pCurrentPage->GetLevelObject() : nullptr;
  CGameObjectTemplate* objectTemplate = owner != nullptr ? owner->GetTemplate() : nullptr;
  if (objectTemplate == nullptr || m_pages.empty()) return;
  for (CBaseProperty* property : objectTemplate->GetProperties()) m_pCurrentPage->RefreshGridProperty(property);
}

void CASL_PropertiesGridManager::OnPageChanged(wxPropertyGridEvent&) { RefreshTemplateRows(); }

void CASL_PropertiesGridManager::RefreshAll() {
  Freeze();
  for (CASL_ArrayPropertyGrid* page : m_pages) page->RefreshValues();
  Thaw();
  Refresh();
}

void CASL_PropertiesGridManager::OnPaint(wxPaintEvent& event) {
  if (m_refreshPending) {
    m_refreshPending = false;
    // The refresh paints again; this paint is consumed.
    wxPaintDC dc(this);
    RefreshAll();
    return;
  }
  event.Skip();
}
