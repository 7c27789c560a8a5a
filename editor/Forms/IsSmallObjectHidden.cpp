// The small-object distance test of the editor's culler.
#include "Forms/IsSmallObjectHidden.h"

#include <cmath>

#include "MainWindow/EditorProperties.h"
#include "orvane/scene/ISceneNode.h"

bool IsSmallObjectHidden(const orvane::scene::ISceneNode* node, const orvane::scene::ISceneNode* camera) {
  const CEditorProperties* settings = CEditorProperties::GetSingleton();
  if (!node || !camera || !settings) return false;
  // Whole units only: 5.9 acts as 5 (trunc, not an int cast, so that no
  // setting value can overflow the conversion).
  const float size = std::trunc(settings->GetHideSmallObjectsSize());
  const orvane::core::aabbox3df& box = node->getBoundingBox();
  const float d2 = camera->getAbsolutePosition().getDistanceFromSQ(box.getCenter());
  if (node->getAutomaticCulling() == 0) return false;
  if (!(d2 > 10000.0f)) return false;
  const float threshold = static_cast<float>(static_cast<double>(size) * size * d2 / 10000.0);
  return box.getExtent().getLengthSQ() < threshold;
}
