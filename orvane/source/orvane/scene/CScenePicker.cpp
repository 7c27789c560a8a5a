// Screen rays of the scene manager's picker.
#include "orvane/scene/CScenePicker.h"

#include "orvane/scene/CCameraSceneNode.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/video/IVideoDriver.h"

namespace orvane::scene {

core::line3df CScenePicker::getRayFromScreenCoordinates(const core::position2di& position,
                                                        const ICameraSceneNode* camera) const {
  const core::line3df none(0, 0, 0, 0, 0, 0);
  if (camera == nullptr && mSceneManager != nullptr) camera = mSceneManager->getActiveCamera().get();
  if (camera == nullptr || mDriver == nullptr) return none;
  const core::rect<s32> viewport = mDriver->getViewPort();
  const s32 width = viewport.getWidth();
  const s32 height = viewport.getHeight();
  if (width <= 0 || height <= 0) return none;
  core::matrix4 inverse;
  if (!camera->getViewFrustum().m_matrices[SViewFrustum::ETS_VIEW_PROJECTION].getInverse(inverse)) return none;

  // Normalised device coordinates: x right and y up in [-1, 1], pixel rows
  // counting down from the top.
  const f32 x = 2.0f * static_cast<f32>(position.X - viewport.UpperLeftCorner.X) / static_cast<f32>(width) - 1.0f;
  const f32 y = 1.0f - 2.0f * static_cast<f32>(position.Y - viewport.UpperLeftCorner.Y) / static_cast<f32>(height);
  const auto unproject = [&](f32 depth) {
    f32 out[4];
    inverse.transformVect(out, core::vector3df(x, y, depth));
    const f32 w = out[3] != 0.0f ? out[3] : 1.0f;
    return core::vector3df(out[0] / w, out[1] / w, out[2] / w);
  };
  const core::vector3df start = camera->isOrthogonal() ? unproject(-1.0f) : camera->getAbsolutePosition();
  return core::line3df(start, unproject(1.0f));
}

}  // namespace orvane::scene
