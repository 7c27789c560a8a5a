// The components editor's changes to the library maps: components entered
// and retired, array element containers registered and let go.
#include "Components/PropertiesContainer.h"
#include "GameObjects/GameObjectsManager.h"

// On success the library owns the component and DeleteComponents frees it; on false the caller
// keeps it. The id map is filled with emplace, which leaves an existing entry alone: of two
// components with id 7, the first entered stays.
bool CGameObjectsManager::AddComponent(CComponentTemplate* component) {
  if (component == nullptr || m_components.count(component->GetName()) != 0) return false;
  m_components[component->GetName()] = component;
  m_componentsById.emplace(component->GetId(), component);
  return true;
}

CComponentTemplate* CGameObjectsManager::RetireComponent(const wxString& name) {
  auto found = m_components.find(name);
  if (found == m_components.end()) return nullptr;
  CComponentTemplate* component = found->second;
  m_components.erase(found);
  auto byId = m_componentsById.find(component->GetId());
  // With a shared id the entry may belong to another component, so it is erased only when it
  // points at this one.
  if (byId != m_componentsById.end() && byId->second == component) m_componentsById.erase(byId);
  m_retiredComponents.push_back(component);
  return component;
}

wxString CGameObjectsManager::MakeUniqueElementDefinitionName(const wxString& name) const {
  // With "Item" and "Item_" taken the answer is "Item__". The name is not reserved, so
  // RegisterElementDefinition checks it again.
  wxString unique = name;
  while (m_elementDefinitions.count(unique) != 0) unique += "_";
  return unique;
}

bool CGameObjectsManager::RegisterElementDefinition(CPropertiesContainer* container) {
  if (container == nullptr || m_elementDefinitions.count(container->GetName()) != 0) return false;
  m_elementDefinitions[container->GetName()] = container;
  return true;
}

void CGameObjectsManager::UnregisterElementDefinition(const wxString& name) {
  auto found = m_elementDefinitions.find(name);
  if (found == m_elementDefinitions.end()) return;
  m_retiredElementDefinitions.push_back(found->second);
  m_elementDefinitions.erase(found);
}

void CGameObjectsManager::RetireProperty(CBaseProperty* property) {
  // Hand a property over once, after its owner has let go of it: DeleteComponents deletes each
  // entry.
  if (property != nullptr) m_retiredProperties.push_back(property);
}
