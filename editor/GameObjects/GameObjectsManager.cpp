// The game-objects manager: the single instance, its maps and lookups, and the
// steps of a library load that are not tied to one file format.
#include "GameObjects/GameObjectsManager.h"

#include <algorithm>

#include "Components/BaseProperty.h"
#include "Components/PropertiesContainer.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "ObjectExplorer/GameObjectsTree.h"
#include "tbx/core/assert.h"

namespace {
CGameObjectsManager* sSingleton = nullptr;
}

CGameObjectsManager::CGameObjectsManager()
    : m_loadingBuiltin(false),
      m_pCurrentComponent(nullptr),
      m_pCurrentTemplate(nullptr),
      m_pCurrentEnum(nullptr),
      m_templatesVersion(0),
      m_templatesLoaded(false),
      m_currentLibraryIndex(0),
      m_pRootTemplate(nullptr),
      m_saveState(ESS_NONE),
      m_componentsLoaded(false) {
  // Only one manager may exist at a time, since GetSingleton hands out the latest one constructed.
  TBX_ASSERT_MSG(sSingleton == nullptr, "0 == Singleton");
  sSingleton = this;
  m_propertyStack.reserve(16);
  m_elementDefinitionStack.reserve(8);
}

CGameObjectsManager::~CGameObjectsManager() {
  // Clear runs while GetSingleton still answers this object. A game objects tree that is still set
  // must be alive here, because DeleteTemplates resets it; its owner passes null to SetGameObjTree
  // before destroying it.
  Clear();
  TBX_ASSERT_MSG(sSingleton != nullptr, "Singleton");
  if (sSingleton == this) sSingleton = nullptr;
}

CGameObjectsManager* CGameObjectsManager::GetSingleton() { return sSingleton; }

// Stacks, current pointers and caches only refer to objects owned by the maps, so they are emptied
// before those objects are deleted. Templates go before the components they may point at. The
// library file list and the templates version are kept for the next load.
void CGameObjectsManager::Clear() {
  m_elementDefinitionStack.clear();
  m_propertyStack.clear();
  m_pCurrentComponent = nullptr;
  m_pCurrentTemplate = nullptr;
  m_pCurrentEnum = nullptr;
  m_stateSets.clear();
  m_cinematics.clear();
  m_configFlags.clear();
  m_nameOrGroupCache.clear();
  m_parentClaims.clear();
  DeleteTemplates();
  DeleteComponents();
  DeleteEnums();
  ClearScriptingLibrary();
  ClearStringLibrary();
  m_componentsLoaded = false;
}

void CGameObjectsManager::DeleteTemplates() {
  // Deleting needs no name order, so the unordered view is enough. Retired templates are no longer
  // in the map and are deleted from their own list.
  for (const auto& entry : m_templates.Unordered()) delete entry.second;
  m_templates.Clear();
  for (CGameObjectTemplate* retired : m_retiredTemplates) delete retired;
  m_retiredTemplates.clear();
  m_templatesLoaded = false;
  m_pRootTemplate = nullptr;
  m_selectedTemplateName.clear();
  // The tree is reset after the map is emptied, so it cannot look up a deleted template by name.
  // Batch runs have no tree.
  if (m_pGameObjTree != nullptr) m_pGameObjTree->ResetTree();
}

bool CGameObjectsManager::SelectTemplateByName(const wxString& name) {
  if (FindTemplate(name) == nullptr) return false;
  if (m_pGameObjTree == nullptr) {
    m_selectedTemplateName = name;
    return true;
  }
  const wxTreeItemId item = m_pGameObjTree->FindTemplateItem(name);
  if (!item.IsOk()) return false;
  m_pGameObjTree->SelectItem(item);
  return true;
}

wxString CGameObjectsManager::GetSelectedTemplateName() const {
  // Without a tree this is the name last selected, which may since have left the library;
  // GetSelectedTemplate then answers null.
  if (m_pGameObjTree == nullptr) return m_selectedTemplateName;
  const wxTreeItemId item = m_pGameObjTree->GetSelection();
  // IsOk is tested first, so that IsFolder is not asked about an invalid item.
  if (!item.IsOk() || m_pGameObjTree->IsFolder(item)) return wxString();
  return m_pGameObjTree->GetItemText(item);
}

CGameObjectTemplate* CGameObjectsManager::GetSelectedTemplate() const {
  // The template is looked up by name on each call rather than kept as a pointer, so a replaced
  // template is answered by its successor.
  const wxString name = GetSelectedTemplateName();
  return name.empty() ? nullptr : FindTemplate(name);
}

void CGameObjectsManager::SetGameObjTree(GameObjectsTree* tree) {
  // The pointer is stored before filling, because FillGameObjTree works on the member.
  m_pGameObjTree = tree;
  if (tree != nullptr && !m_templates.empty()) FillGameObjTree();
}

// Element containers, components and properties are deleted both from the live maps and from the
// retired lists, so a pointer may stand in only one of these. The id map refers to the same
// components as the name map and is only cleared, not deleted through.
void CGameObjectsManager::DeleteComponents() {
  for (auto& entry : m_elementDefinitions) delete entry.second;
  m_elementDefinitions.clear();
  for (auto& entry : m_components) delete entry.second;
  m_components.clear();
  for (CComponentTemplate* retired : m_retiredComponents) delete retired;
  m_retiredComponents.clear();
  for (CPropertiesContainer* retired : m_retiredElementDefinitions) delete retired;
  m_retiredElementDefinitions.clear();
  for (CBaseProperty* retired : m_retiredProperties) delete retired;
  m_retiredProperties.clear();
  m_comments.Clear();
  m_componentsById.clear();
}

void CGameObjectsManager::DeleteEnums() {
  for (auto& entry : m_enums) delete entry.second;
  m_enums.clear();
}

wxString CGameObjectsManager::GetTemplatesLibraryPath(int index) const {
  if (index < 0 || index >= static_cast<int>(m_libraryFiles.templatesFiles.size())) return wxString();
  return m_libraryFiles.solutionFolder + "/" + m_libraryFiles.templatesFiles[index];
}

CComponentTemplate* CGameObjectsManager::FindComponent(const wxString& name) const {
  auto it = m_components.find(name);
  return it == m_components.end() ? nullptr : it->second;
}

CComponentTemplate* CGameObjectsManager::FindComponentById(int id) const {
  auto it = m_componentsById.find(id);
  return it == m_componentsById.end() ? nullptr : it->second;
}

CEnumDefinition* CGameObjectsManager::FindEnum(const wxString& name) const {
  auto it = m_enums.find(name);
  return it == m_enums.end() ? nullptr : it->second;
}

void CGameObjectsManager::AddEnum(CEnumDefinition* enumDefinition) {
  if (enumDefinition == nullptr) return;
  // A new name creates a null slot, and deleting null does nothing. Entering the same object again
  // must not delete it, hence the comparison. A replaced enum is destroyed at once, not retired,
  // so pointers to it must be dropped beforehand.
  CEnumDefinition*& slot = m_enums[enumDefinition->GetName()];
  if (slot != enumDefinition) delete slot;
  slot = enumDefinition;
}

CPropertiesContainer* CGameObjectsManager::FindElementDefinition(const wxString& name) const {
  auto it = m_elementDefinitions.find(name);
  return it == m_elementDefinitions.end() ? nullptr : it->second;
}

bool CGameObjectsManager::GetConfigFlag(const wxString& id) const {
  auto it = m_configFlags.find(id);
  // An absent flag and one stored as false give the same answer, and asking does not enter the
  // name.
  return it != m_configFlags.end() && it->second;
}

void CGameObjectsManager::ResetTemplateIds() { CGameObjectTemplate::ResetIdCounter(); }

// Call this after the last templates library has been read, since a template may name a child from
// a later file. A negative id stands for none. The tree is filled last, from sorted templates that
// are already marked as loaded.
void CGameObjectsManager::FinishTemplatesLoad() {
  for (const auto& entry : m_templates) {
    CGameObjectTemplate* pTemplate = entry.second;
    if (pTemplate->GetId() < 0) pTemplate->CheckIdRange();
    pTemplate->ResolveChildTemplates();
    pTemplate->SortComponentsAndProperties();
  }
  m_templatesLoaded = true;
  FillGameObjTree();
}

CGameObjectTemplate* CGameObjectsManager::FindTemplate(const wxString& name) const {
  return m_templates.Find(name);
}

CGameObjectTemplate* CGameObjectsManager::FindTemplateById(int id) const {
  // Unlike components, templates have no id map, so each call walks the library; with a shared id
  // the first in name order wins.
  for (const auto& entry : m_templates) {
    if (entry.second->GetId() == id) return entry.second;
  }
  return nullptr;
}

bool CGameObjectsManager::AddTemplate(CGameObjectTemplate* pTemplate) {
  if (pTemplate == nullptr) return false;
  CGameObjectTemplate*& slot = m_templates[pTemplate->GetName()];
  // Entering the same object again is no replacement and deletes nothing. A different template
  // under the name is deleted at once, unlike with RetireTemplate, so the root and current
  // pointers to it are cleared first.
  const bool replaced = slot != pTemplate && slot != nullptr;
  if (replaced) {
    if (m_pRootTemplate == slot) m_pRootTemplate = nullptr;
    if (m_pCurrentTemplate == slot) m_pCurrentTemplate = nullptr;
    delete slot;
  }
  slot = pTemplate;
  // Remembered name and group answers hold plain pointers, perhaps to the template just deleted,
  // and would miss the new one.
  ForgetCachedTemplates();
  return replaced;
}

void CGameObjectsManager::PushProperty(CBaseProperty* property) {
  // A full stack doubles its room: at 16 entries it grows to 32. The stack does not own the
  // properties.
  if (m_propertyStack.size() == m_propertyStack.capacity())
    m_propertyStack.reserve(std::max<size_t>(16, m_propertyStack.capacity() * 2));
  m_propertyStack.push_back(property);
}

void CGameObjectsManager::PopProperty() {
  if (!m_propertyStack.empty()) m_propertyStack.pop_back();
}

CBaseProperty* CGameObjectsManager::GetTopProperty() const {
  // Null also results when null itself was pushed, so it does not prove the stack empty.
  return m_propertyStack.empty() ? nullptr : m_propertyStack.back();
}

void CGameObjectsManager::PushElementDefinition(CPropertiesContainer* container) {
  if (m_elementDefinitionStack.size() == m_elementDefinitionStack.capacity())
    m_elementDefinitionStack.reserve(std::max<size_t>(8, m_elementDefinitionStack.capacity() * 2));
  m_elementDefinitionStack.push_back(container);
}

void CGameObjectsManager::PopElementDefinition() {
  // Popping an empty stack does nothing, and a popped container is not deleted.
  if (!m_elementDefinitionStack.empty()) m_elementDefinitionStack.pop_back();
}

CPropertiesContainer* CGameObjectsManager::GetTopElementDefinition() const {
  return m_elementDefinitionStack.empty() ? nullptr : m_elementDefinitionStack.back();
}

void CGameObjectsManager::ClearReadStacks() {
  // Only the pointers are dropped here; the properties and containers themselves are not deleted.
  m_propertyStack.clear();
  m_elementDefinitionStack.clear();
}
