// The interface every gizmo of the level view implements: the transform
// handles that edit the selection and the orientation tripod of each canvas.
// A gizmo is placed at a world position, works in world space or in the local
// space of a rotation matrix, and takes the canvas's mouse events.
#pragma once

#include "orvane/core/matrix4.h"
#include "orvane/core/vector3d.h"

namespace tbx {
struct MouseEvent;
}

class IControlTransformation {
 public:
  IControlTransformation() = default;
  IControlTransformation(const IControlTransformation&) = delete;
  IControlTransformation& operator=(const IControlTransformation&) = delete;

  virtual void Draw() {}
  // The mouse event of the canvas (types 200 down, 201 up, 202 move) and the
  // camera's world position. True lets the canvas go on with its own
  // handling of the event.
  virtual bool OnMouse(const tbx::MouseEvent& /*event*/, const orvane::core::vector3df& /*cameraPosition*/) {
    return true;
  }
  virtual void SetPosition(const orvane::core::vector3df& position) { m_position = position; }
  // A rotation matrix (no translation); the gizmo turns its axes by it.
  virtual void SetTransform(const orvane::core::matrix4& transform) {
    m_hasTransform = true;
    m_transform = transform;
  }
  // Back to the world axes; the last matrix is kept.
  virtual void ClearTransform() { m_hasTransform = false; }
  virtual bool AllowsClickSelection() { return true; }
  virtual bool AllowsCameraEvents() { return true; }
  virtual bool GetReservedFlag() { return false; }
  // False while a drag needs the snap anchor to stay where it was.
  virtual bool AllowsSnapAnchorUpdate() { return true; }
  // Drops hover and pick state unless a drag is in progress.
  virtual void Reset() {}

  // Showing and hiding both reset the gizmo.
  void SetVisible(bool visible) {
    m_visible = visible;
    Reset();
  }
  bool IsVisible() const { return m_visible; }
  // True in local space.
  bool HasTransform() const { return m_hasTransform; }
  const orvane::core::vector3df& GetPosition() const { return m_position; }
  const orvane::core::matrix4& GetTransform() const { return m_transform; }

 protected:
  // Owners delete a gizmo through its own class, never through this
  // interface.
  ~IControlTransformation() = default;

  bool m_hasTransform = false;
  bool m_visible = false;
  orvane::core::vector3df m_position;
  orvane::core::matrix4 m_transform;
};
