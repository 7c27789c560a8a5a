// The library editor's property pane: which rows the preview object shows,
// the template-choice rows, and the write-through of every edit.
#include "GOLWindow/GOLPropertiesWindow.h"

#include <wx/propgrid/props.h>
#include <wx/sizer.h>

#include "Components/BaseProperty.h"
#include "Components/TextProperties.h"
#include "GameObjects/GameObjectsManager.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/LevelObject.h"
#include "MainWindow/EditorProperties.h"
#include "tbx/core/assert.h"

// Shows the properties of one level object as grid rows and carries edits back to it. SetObject()
// discards the old page and adds a new one, whose Init() builds the rows as the page joins the
// manager. A changed value goes through OnPropertyChanged() into the object and then the library;
// an array or object-list edit also sets a flag that the next paint turns into a refresh of the
// rows. m_pages and m_pCurrent must change together, because an empty m_pages marks m_pCurrent as
// a page that wx does not own.
wxBEGIN_EVENT_TABLE(CGOLPropertiesGridManager, wxPropertyGridManager)
  EVT_PG_PAGE_CHANGED(CGOLPropertiesGridManager::kId, CGOLPropertiesGridManager::OnPageChanged)
  EVT_PAINT(CGOLPropertiesGridManager::OnPaint)
  EVT_MENU(CGridProperties::kIdMoveUp, CGOLPropertiesGridManager::OnMenuMoveUp)
  EVT_MENU(CGridProperties::kIdMoveDown, CGOLPropertiesGridManager::OnMenuMoveDown)
  EVT_MENU(CGridProperties::kIdClone, CGOLPropertiesGridManager::OnMenuClone)
  EVT_MENU(CGridProperties::kIdInsert, CGOLPropertiesGridManager::OnMenuInsert)
  EVT_MENU(CGridProperties::kIdDelete, CGOLPropertiesGridManager::OnMenuDelete)
wxEND_EVENT_TABLE()

namespace {

// The bit the animation-selector library sets on the properties it locks.
constexpr int kGolLockedPropertyFlag = 1 << 28;
const wxColour kGolLockedRowColour(255, 0, 0, 255);

}  // namespace

CGOLPropertiesWindow::CGOLPropertiesWindow(wxWindow* parent, wxWindowID id, long style)
    : wxPanel(parent, id, wxDefaultPosition, wxSize(160, -1), style, "Object Properties") {
  // The panel is the wx parent and deletes the manager with itself, so m_pManager is a plain
  // pointer.
  m_pManager = new CGOLPropertiesGridManager(this);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  // Proportion 1 with wxEXPAND makes the grid fill the panel in both directions.
  sizer->Add(m_pManager, 1, wxEXPAND, 0);
  SetSizer(sizer);
}

CGOLPropertiesGridManager::CGOLPropertiesGridManager(wxWindow* parent)
    : wxPropertyGridManager(parent, kId, wxDefaultPosition, wxDefaultSize,
                            wxPG_BOLD_MODIFIED | wxPG_SPLITTER_AUTO_CENTER | wxPG_TOOLBAR | wxPG_DESCRIPTION,
                            "wxPropertyGridManager") {
  // Extra styles are not part of the constructor's style argument and are set separately. The mode
  // buttons sit on the toolbar that wxPG_TOOLBAR asks for.
  SetExtraStyle(wxPG_EX_MODE_BUTTONS);
}

// Frees a page that was never added; an added page is left to the wx base destructor, which runs
// after this.
CGOLPropertiesGridManager::~CGOLPropertiesGridManager() { ClearPages(); }

void CGOLPropertiesGridManager::ClearPages() {
  // Added pages belong to the wx manager, which deletes them when cleared.
  if (!m_pages.empty())
    m_pages.clear();
  else
    delete m_pCurrent;
  // Reset in both cases: the handlers test for null, and a second call then has nothing to delete.
  m_pCurrent = nullptr;
}

// Safe to call with the object already shown: the page is rebuilt from scratch either way.
void CGOLPropertiesGridManager::SetObject(CLevelObject* object) {
  Freeze();
  // The pointers are dropped before Clear() deletes the added pages, so no handler can reach a
  // deleted page through m_pCurrent.
  ClearPages();
  Clear();
  auto* page = new CGOLPropertiesGrid(object);
  if (object != nullptr) {
    // Adding the page makes wx call its Init(), which creates the rows. The label is the id as
    // text, for example "42", and OnObjectPropertyChanged() finds the page by it.
    AddPage(wxString::Format("%d", object->GetId()), wxBitmapBundle(), page);
    m_pages.push_back(page);
  }
  // Set for a null object too. That page is in neither wx nor m_pages, so the next ClearPages()
  // deletes it.
  m_pCurrent = page;
  Thaw();
  Refresh(true);
}

void CGOLPropertiesGridManager::OnObjectPropertyChanged(CLevelObject* object, CBaseProperty* property,
                                                        CGridProperties* sender) {
  // A change to an object other than the one shown is ignored; a null object never matches a page.
  if (m_pCurrent == nullptr || object == nullptr || m_pCurrent->GetObject() != object) return;
  const int index = GetPageByName(wxString::Format("%d", object->GetId()));
  if (index == wxNOT_FOUND) return;
  auto* page = dynamic_cast<CGOLPropertiesGrid*>(GetPage(static_cast<unsigned>(index)));
  if (page != nullptr && page != sender) page->RefreshRow(property);
}

void CGOLPropertiesGridManager::OnPaint(wxPaintEvent& event) {
  if (m_rebuildPending) {
    // Cleared before the refresh, so the paint requested below finds no pending work and the cycle
    // ends.
    m_rebuildPending = false;
    Freeze();
    for (CGOLPropertiesGrid* page : m_pages) page->RefreshAllRows();
    Thaw();
    Refresh(true);
  }
  // Lets the normal paint handling continue; without it the grid would not be drawn.
  event.Skip();
}

void CGOLPropertiesGridManager::OnPageChanged(wxPropertyGridEvent&) {
  if (m_pCurrent != nullptr) m_pCurrent->RefreshAllRows();
}

// The five menu handlers only forward to the current page, which does the array work, and do
// nothing while there is no page.
void CGOLPropertiesGridManager::OnMenuMoveUp(wxCommandEvent&) {
  if (m_pCurrent != nullptr) m_pCurrent->OnMoveElementUp();
}

void CGOLPropertiesGridManager::OnMenuMoveDown(wxCommandEvent&) {
  if (m_pCurrent != nullptr) m_pCurrent->OnMoveElementDown();
}

void CGOLPropertiesGridManager::OnMenuClone(wxCommandEvent&) {
  if (m_pCurrent != nullptr) m_pCurrent->OnCloneElement();
}

void CGOLPropertiesGridManager::OnMenuInsert(wxCommandEvent&) {
  if (m_pCurrent != nullptr) m_pCurrent->OnInsertElement();
}

void CGOLPropertiesGridManager::OnMenuDelete(wxCommandEvent&) {
  if (m_pCurrent != nullptr) m_pCurrent->OnDeleteElement();
}

CGOLPropertiesGrid::CGOLPropertiesGrid(CLevelObject* object) : CGridProperties(object) {}

void CGOLPropertiesGrid::Init() {
  CGridProperties::Init();
  // A page without an object keeps just what the base Init() made.
  if (m_pObject == nullptr) return;
  if (CBaseProperty* name = m_pObject->GetObjectNameProperty()) {
    name->SetPropertyFlags(PROPERTY_READONLY);
    CreateGridProperty(name, wxString());
  }
  CGameObjectTemplate* tmpl = m_pObject->GetTemplate();
  // This property belongs to no template, so the page owns it for as long as its row points at it.
  // An object without a template shows -1.
  m_pTemplateId.reset(CreateProperty("Template Id", "int", wxString::Format("%d", tmpl ? tmpl->GetId() : -1), "",
                                     "", "Template ID", ""));
  if (m_pTemplateId) {
    m_pTemplateId->SetPropertyFlags(PROPERTY_READONLY);
    CreateGridProperty(m_pTemplateId.get(), wxString());
  }
  if (tmpl == nullptr) return;
  AppendComponentRuns(tmpl->GetProperties());
}

// Lets the base class make the row first and falls back to a template-choice row. Null means that
// neither applied; the styling below needs a real row.
wxPGProperty* CGOLPropertiesGrid::CreateGridProperty(CBaseProperty* pProperty, const wxString& prefix) {
  if (pProperty == nullptr) return nullptr;
  wxPGProperty* row = CGridProperties::CreateGridProperty(pProperty, prefix);
  if (row == nullptr && pProperty->IsTemplate()) row = CreateTemplateChoiceRow(pProperty, prefix);
  if (row == nullptr) return nullptr;
  if (pProperty->IsReadOnly()) EnableProperty(row, false);
  if (pProperty->HasPropertyFlags(kGolLockedPropertyFlag)) SetPropertyTextColour(row, kGolLockedRowColour, wxPG_RECURSE);
  wxPGProperty* parent = row->GetParent();
  // Only a nested row created with a prefix folds its parent; rows directly under the root leave
  // everything open.
  if (parent != nullptr && !parent->IsRoot() && !prefix.empty()) Collapse(parent);
  const CEditorProperties* settings = CEditorProperties::GetSingleton();
  // Without editor settings, hidden properties stay hidden. The row still exists, so later
  // refreshes can find it.
  if (!pProperty->IsVisible() && !(settings && settings->IsViewHiddenProperties())) HideProperty(row, true, wxPG_RECURSE);
  return row;
}

CBaseProperty* CGOLPropertiesGrid::FindBaseProperty(const wxString& name, const wxString& componentName) {
  TBX_ASSERT(m_pObject);
  if (m_pObject == nullptr) return nullptr;
  // The name property is not among the template's, so it is compared first, and componentName
  // plays no part in that match.
  CBaseProperty* objectName = m_pObject->GetObjectNameProperty();
  if (objectName != nullptr && objectName->GetName() == name) return objectName;
  return FindComponentProperty(m_pObject->GetTemplate(), name, componentName);
}

void CGOLPropertiesGrid::OnPropertyChanged(CBaseProperty* pProperty) {
  if (pProperty == nullptr || m_pObject == nullptr) return;
  // Synchronised, singular and array properties are applied recursively through the object. The
  // editor name is updated only when the name property is none of these.
  if (pProperty->GetSyncFlags() != 0 || pProperty->IsSingularity() || pProperty->IsArrayProperty())
    m_pObject->ApplyPropertyRecursive(pProperty, m_pObject);
  else if (pProperty == m_pObject->GetObjectNameProperty())
    m_pObject->UpdateEditorName(true, false);
  // The library template of the preview's name takes every value; one the
  // library no longer has is left alone.
  m_pObject->WriteBackToLibraryTemplate();
}

void CGOLPropertiesGrid::OnPropertyEdited(CBaseProperty* pProperty) {
  // The page knows its manager by the wx base type; the cast yields null under another manager or
  // before the page is added.
  auto* manager = dynamic_cast<CGOLPropertiesGridManager*>(m_manager);
  if (manager == nullptr || pProperty == nullptr) return;
  if (pProperty->IsArrayProperty() || pProperty->HasPropertyFlags(PROPERTY_OBJECT_LIST)) {
    // The refresh waits for the next paint, so rows are not touched while the edit is still being
    // handled. Refresh() makes sure that a paint comes.
    manager->SetRebuildPending();
    manager->Refresh(true);
  }
}

void CGOLPropertiesGrid::RefreshRow(CBaseProperty* pProperty) {
  if (pProperty == nullptr) return;
  RefreshGridProperty(pProperty, ComponentRowName(pProperty));
}

// Covers the template's properties only; the name and "Template Id" rows are left as Init() made
// them.
void CGOLPropertiesGrid::RefreshAllRows() {
  CGameObjectTemplate* tmpl = m_pObject ? m_pObject->GetTemplate() : nullptr;
  if (tmpl == nullptr) return;
  for (CBaseProperty* property : tmpl->GetProperties()) RefreshRow(property);
}
