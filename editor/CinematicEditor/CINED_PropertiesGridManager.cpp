// The event-properties grid of the cinematic editor: the page of the
// selected event, made anew on every selection, and the refreshes that keep
// it in step with edits made elsewhere.
#include "CinematicEditor/CINED_PropertiesGridManager.h"

#include <wx/dcclient.h>

#include "CinematicEditor/CINED_ArrayPropertyGrid.h"
#include "CinematicEditor/CINED_Manager.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/LevelObject.h"

namespace {

// Shows the selected event as a single grid page, labelled with the object's id so that later
// changes can find it by name. ShowEvent discards the old page and builds a new one; the refresh
// methods then only update rows of that page. The page pointers held here are valid until the next
// ShowEvent, since the base class owns the pages. A full refresh can also be left pending and is
// then carried out by the next paint.
wxString PageLabel(const CLevelObject* object) { return wxString::Format(wxT("%d"), object->GetId()); }

}  // namespace

CCINED_PropertiesGridManager::CCINED_PropertiesGridManager(wxWindow* parent)
    : wxPropertyGridManager(parent, kId, wxDefaultPosition, wxDefaultSize,
                            wxPG_BOLD_MODIFIED | wxPG_SPLITTER_AUTO_CENTER | wxPG_TOOLBAR | wxPG_DESCRIPTION,
                            wxT("wxPropertyGridManager")) {
  SetExtraStyle(wxPG_EX_MODE_BUTTONS);
  SetDescBoxHeight(24);
  Bind(wxEVT_PAINT, &CCINED_PropertiesGridManager::OnPaintRefresh, this);
  Bind(wxEVT_MENU, &CCINED_PropertiesGridManager::OnRefreshObject, this, kId);
}

// The stored pointers are dropped before Clear removes the pages they point to. Freeze and Thaw
// enclose the rebuild, so the empty state in between is not drawn.
void CCINED_PropertiesGridManager::ShowEvent(CPropertiesContainer* event, CLevelObject* object) {
  Freeze();
  m_pages.clear();
  m_currentPage = nullptr;
  Clear();
  m_hidden.clear();
  // Has to be filled before the page is built, as the page's constructor receives the list.
  if (CCINED_Manager* manager = CCINED_Manager::GetSingleton()) manager->GetHiddenEventProperties(m_hidden);
  // Without an object the page would never be shown: none is made.
  if (object) {
    auto* page = new CCINED_ArrayPropertyGrid(event, object, m_hidden);
    AddPage(PageLabel(object), wxNullBitmap, page);
    m_pages.push_back(page);
    m_currentPage = page;
    SelectPage(page);
  }
  Thaw();
  Refresh();
}

void CCINED_PropertiesGridManager::RefreshProperty(CBaseProperty* property) {
  for (CCINED_ArrayPropertyGrid* page : m_pages) page->RefreshRow(property);
}

bool CCINED_PropertiesGridManager::HasObject(const CLevelObject* object) const {
  for (const CCINED_ArrayPropertyGrid* page : m_pages)
    if (page->GetLevelObject() == object) return true;
  return false;
}

// Goes through the properties of the object's template, not those of the event, and asks the page
// to refresh the row of each.
void CCINED_PropertiesGridManager::RefreshObject() {
  if (m_pages.empty() || !m_currentPage) return;
  CLevelObject* owner = m_currentPage->GetLevelObject();
  CGameObjectTemplate* tmpl = owner ? owner->GetTemplate() : nullptr;
  if (!tmpl) return;
  for (CBaseProperty* property : tmpl->GetProperties()) m_currentPage->RefreshRow(property);
}

void CCINED_PropertiesGridManager::OnRefreshObject(wxCommandEvent&) { RefreshObject(); }

void CCINED_PropertiesGridManager::OnPropertyChangedElsewhere(CLevelObject* object, CBaseProperty* property,
                                                              const void* sender) {
  // Changes to objects other than the one shown are ignored.
  if (m_pages.empty() || !m_currentPage || m_currentPage->GetLevelObject() != object) return;
  const int index = GetPageByName(PageLabel(object));
  auto* page = index >= 0 ? dynamic_cast<CCINED_ArrayPropertyGrid*>(GetPage(index)) : nullptr;
  // A page that made the change itself is skipped, as it already shows the new value.
  if (page && page != sender) page->RefreshRow(property);
}

void CCINED_PropertiesGridManager::RefreshAll() {
  Freeze();
  for (CCINED_ArrayPropertyGrid* page : m_pages) page->RefreshAll();
  Thaw();
  Refresh();
}

void CCINED_PropertiesGridManager::OnPaintRefresh(wxPaintEvent& event) {
  if (m_refreshPending) {
    // Cleared before the refresh: RefreshAll requests another paint, which must find the flag down
    // and go on to the normal drawing, or the painting would never end.
    m_refreshPending = false;
    // The refresh paints again; this paint is consumed.
    wxPaintDC dc(this);
    RefreshAll();
    return;
  }
  event.Skip();
}
