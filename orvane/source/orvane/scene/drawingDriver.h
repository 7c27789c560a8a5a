// The driver a scene node draws its geometry on.
#pragma once

#include "orvane/scene/CSceneManager.h"

namespace orvane::scene {

// The driver of the draw in progress (a compilation's driver while the
// manager compiles), else the manager's own; null without a manager.
inline video::IVideoDriver* drawingDriverOf(const CSceneManager* manager) {
  if (manager == nullptr) return nullptr;
  return manager->getCurrentDriver() != nullptr ? manager->getCurrentDriver() : manager->getVideoDriver();
}

}  // namespace orvane::scene
