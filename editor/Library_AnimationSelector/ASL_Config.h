// The names the components library's state-set configuration gives the
// animation-selector keys ("StateSet", "StatesArray", ...).
#pragma once

#include <wx/string.h>

#include "GameObjects/GameObjectsManager.h"

namespace asl {

// Empty when the key is not configured or there is no game-objects manager.
inline const wxString& Config(const wxString& key) {
  static const wxString empty;
  const CGameObjectsManager* manager = CGameObjectsManager::GetSingleton();
  return manager != nullptr ? manager->GetStateSetConfig(key) : empty;
}

}  // namespace asl
