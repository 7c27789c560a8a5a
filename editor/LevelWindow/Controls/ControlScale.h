// The gizmo of the two scale tools: three arrows (red X, green Y, blue Z)
// that always point towards the camera's side, grey edges joining them at
// 40 % of their length and an invisible triangle between the edges. An
// arrow scales along its axis, an edge along its two axes, the triangle
// along all three; the uniform instance always scales all three. Each pixel
// of mouse motion along the picked direction on screen multiplies the scale
// by 1 + 0.01 per step, about the gizmo centre in world space or each
// object's own origin in local space; the picked arrows stretch with the
// factor while dragging. One drag is one undo step.
#pragma once

#include "LevelWindow/Controls/ControlTransformation.h"
#include "LevelWindow/Controls/GizmoParts.h"
#include "orvane/core/vector2d.h"

class CControlScale final : public IControlTransformation {
 public:
  // Nominal lengths, multiplied by the screen-size scale.
  static constexpr float kAxisLength = 100.0f;
  static constexpr float kEdgeLength = 40.0f;
  static constexpr float kPickRadius = 10.0f;
  // Scale factor per pixel of motion along the drag direction.
  static constexpr float kFactorPerPixel = 0.01f;
  // The least factor of one step: a step never collapses an axis to zero
  // scale, which no later step could bring back.
  static constexpr float kLeastStepFactor = 0.01f;

  // Loads the red, green and blue cones; the cone length comes from the
  // blue cone's mesh (0 without it: the tips then cannot be picked).
  explicit CControlScale(bool uniform);
  ~CControlScale();

  void Draw() override;
  // False while dragging; true on the release that ends a drag.
  bool OnMouse(const tbx::MouseEvent& event, const orvane::core::vector3df& cameraPosition) override;
  void SetTransform(const orvane::core::matrix4& transform) override;
  void ClearTransform() override;
  void Reset() override;

  // The pick test at the pixel with the screen-size scale.
  bool HitTest(int x, int y, float scale);
  // The screen direction in which dragging the picked axes enlarges.
  void ComputeDragDirection();
  // One drag step to the pixel.
  void Drag(int x, int y);

  bool IsUniform() const { return m_uniform; }
  bool IsPicked(int axis) const { return m_picked[axis]; }
  bool IsDragging() const { return m_dragging; }
  const orvane::core::vector3df& GetAxis(int axis) const { return m_arrows.axes[axis]; }
  const orvane::core::vector3df& GetVisualFactor() const { return m_visualFactor; }
  const orvane::core::vector2df& GetDragDirection() const { return m_dragDirection; }
  float GetConeLength() const { return m_arrows.coneLength; }

 private:
  // Each axis pointing away from the eye turns around, and stays so.
  void FaceAxesTo(const orvane::core::vector3df& eye);
  void PickAll();
  void ClearPicked();

  bool m_uniform;
  SGizmoArrows m_arrows;
  bool m_dragging = false;
  int m_lastX = 0;
  int m_lastY = 0;
  orvane::core::vector2df m_dragDirection;
  orvane::core::vector3df m_visualFactor{1.0f, 1.0f, 1.0f};
  bool m_picked[3] = {};
};
