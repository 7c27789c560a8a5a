#include "LevelWindow/LevelCanvas.h"

#include <algorithm>

#include <wx/event.h>

#include "Components/BaseProperty.h"
#include "Components/TextProperties.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "LevelManager/SelectionManager.h"
#include "MainWindow/EditorProperties.h"

namespace {

// The object of the id when it exists, is visible and is not frozen.
CLevelObject* PickableObject(CLevelManager* levelManager, int id) {
  CLevelObject* object = levelManager->GetObjectById(id);
  if (object == nullptr || !object->IsVisible() || object->IsFrozen()) return nullptr;
  return object;
}

// Selects an unselected object (clearing the selection first when asked),
// deselects a selected one.
void ToggleObject(CLevelManager* levelManager, CLevelObject* object, bool clearFirst) {
  if (object->IsSelected()) {
    levelManager->DeselectObject(object);
    return;
  }
  if (clearFirst)
    if (CSelectionManager* selection = CSelectionManager::GetSingleton()) selection->ClearSelection();
  levelManager->SelectObject(object);
}

}  // namespace

CLevelCanvas::CLevelCanvas(wxWindow* parent, int baseId, wxWindowID id, const wxPoint& pos, const wxSize& size,
                           long style, const wxString& name)
    : COrvaneCanvas(parent, baseId, id, pos, size, style, name) {}

void CLevelCanvas::Init(int) {}

CCameraProperties* CLevelCanvas::GetCameraProperties() {
  const CEditorProperties* settings = CEditorProperties::GetSingleton();
  return settings ? settings->GetCameraProperties(0) : nullptr;
}

void CLevelCanvas::TogglePickedSelection() {
  CLevelManager* levelManager = CLevelManager::GetSingleton();
  if (levelManager == nullptr) return;
  for (int id : levelManager->GetPickCandidates()) {
    CLevelObject* object = PickableObject(levelManager, id);
    if (object == nullptr) continue;
    if (levelManager->IsLinkMode()) {
      if (levelManager->CanLinkTo(object)) levelManager->SetLinkTarget(object);
    } else {
      ToggleObject(levelManager, object, m_aHeld);
    }
  }
}

void CLevelCanvas::ShowPickMenu(int x, int y) {
  m_pickList.clear();
  m_pickMenuItems.clear();
  m_pickMenuX = x;
  m_pickMenuY = y;
  CLevelManager* levelManager = CLevelManager::GetSingleton();
  if (levelManager == nullptr) return;
  const std::vector<int> candidates = levelManager->GetPickCandidates();
  const int count = std::min(kPickMenuLimit, static_cast<int>(candidates.size()));
  for (int i = 0; i < count; ++i) {
    m_pickList.push_back(candidates[i]);
    CLevelObject* object = PickableObject(levelManager, candidates[i]);
    if (object == nullptr) continue;
    SPickMenuItem item;
    item.commandId = kPickMenuFirstId + i;
    item.label = object->GetName();
    if (levelManager->IsLinkMode()) {
      if (!levelManager->CanLinkTo(object)) continue;
    } else {
      item.checkItem = true;
      item.checked = object->IsSelected();
    }
    m_pickMenuItems.push_back(item);
  }
}

void CLevelCanvas::OnMenuAddLink(wxCommandEvent&) {
  CLevelManager* levelManager = CLevelManager::GetSingleton();
  if (levelManager == nullptr) return;
  CLevelObject* source = levelManager->GetLinkObject();
  CGameObjectTemplate* copy = source ? source->GetTemplate() : nullptr;
  if (copy)
    for (CBaseProperty* property : copy->GetProperties()) {
      if (!CLevelManager::IsLinkProperty(property)) continue;
      // The value as text, read the way ToLong reads it: text that does not
      // start with a number is 0, a negative number is a free link.
      wxString text;
      property->GetValueString(text);
      long value = 0;
      text.ToLong(&value);
      if (value < 0) {
        levelManager->SetLinkProperty(static_cast<CObjectProperty*>(property));
        levelManager->SetAddLinkMode(true);
        return;
      }
    }
  levelManager->SetAddLinkMode(false);
}

void CLevelCanvas::OnMenuSelectObject(wxCommandEvent& event) {
  const int index = event.GetId() - kPickMenuFirstId;
  if (index < 0 || index >= static_cast<int>(m_pickList.size())) return;
  CLevelManager* levelManager = CLevelManager::GetSingleton();
  if (levelManager == nullptr) return;
  CLevelObject* object = levelManager->GetObjectById(m_pickList[index]);
  if (object == nullptr) return;
  if (levelManager->IsLinkMode()) {
    levelManager->SetLinkTarget(object);
    return;
  }
  if (m_aHeld)
    if (CSelectionManager* selection = CSelectionManager::GetSingleton()) selection->ClearSelection();
  ToggleObject(levelManager, object, false);
}
