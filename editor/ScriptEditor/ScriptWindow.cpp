#include "ScriptEditor/ScriptWindow.h"

#include "Components/BaseProperty.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "LevelManager/SelectionManager.h"

void CScriptWindow::RefreshList(wxCommandEvent&) {
  m_listed.clear();
  const CLevelManager* level = CLevelManager::GetSingleton();
  if (level == nullptr) return;
  std::vector<CLevelObject*> objects;
  level->GetAllObjects(objects, nullptr);
  for (const CLevelObject* object : objects)
    if (object->GetTemplate() && object->GetTemplate()->FindPropertyByType(PROPERTY_SCRIPT))
      m_listed.push_back(object->GetId());
}

void CScriptWindow::RefreshFromSelection(wxCommandEvent&) {
  const CSelectionManager* selection = CSelectionManager::GetSingleton();
  CLevelObject* object = selection ? selection->GetFirstSelected() : nullptr;
  CBaseProperty* script =
      object && object->GetTemplate() ? object->GetTemplate()->FindPropertyByType(PROPERTY_SCRIPT) : nullptr;
  if (script == nullptr) {
    ClearObject();
    return;
  }
  Open(object, script, 0);
}
