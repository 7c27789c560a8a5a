// The small-object distance test of the editor's culler.
#include "Forms/IsSmallObjectHidden.h"

#include <cmath>

#include "MainWindow/EditorProperties.h"
#include "orvane/scene/ISceneNode.h"

bool IsSmallObjectHidden(const orvane::scene::ISceneNode* node, const orvane::scene::ISceneNode* camera) {
  if (!node || !camera) return false;
  return IsSmallObjectHidden(node->getAutomaticCulling(), node->getBoundingBox(), camera->getAbsolutePosition());
}

bool IsSmallObjectHidden(unsigned cullingMode, const orvane::core::aabbox3df& box,
                         const orvane::core::vector3df& cameraPosition) {
  const CEditorProperties* settings = CEditorProperties::GetSingleton();
  if (!settings || cullingMode == 0) return false;
  // Whole units only: 5.9 acts as 5 (trunc, not an int cast, so that no
  // setting value can overflow the conversion).
  const float size = std::trunc(settings->GetHideSmallObjectsSize());
  if (!(size > 0.0f)) return false;
  const float d2 = cameraPosition.getDistanceFromSQ(box.getCenter());
  if (!(d2 > 10000.0f)) return false;
  const float threshold = static_cast<float>(static_cast<double>(size) * size * d2 / 10000.0);
  return box.getExtent().getLengthSQ() < threshold;
}
