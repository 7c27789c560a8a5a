// The orientation tripod every 3D canvas shows near its top-right corner: the
// world axes as red X, green Y and blue Z arrows with a blue box at the
// origin, drawn over the scene; the part under the mouse turns yellow. Its
// mouse handler also returns the editor to selection mode on a right press.
#pragma once

#include "LevelWindow/Controls/ControlTransformation.h"
#include "LevelWindow/Controls/GizmoParts.h"

class CControlCanvas final : public IControlTransformation {
 public:
  // Every length of the drawn tripod is multiplied by the drawing scale.
  static constexpr float kDrawingScale = 3.0f;
  static constexpr float kAxisLength = 30.0f;
  // Side of the hover squares between two axes (a fifth of the axis).
  static constexpr float kSquareSize = 6.0f;
  static constexpr float kConeHoverRadius = 10.0f;
  static constexpr float kBoxScale = 0.15f;
  // The canvas places the tripod through the pixel (width - 50, 60).
  static constexpr int kAnchorFromRight = 50;
  static constexpr int kAnchorY = 60;

  // Hover flags, in their order.
  enum EPart { kAxisX, kAxisY, kAxisZ, kSquareXY, kSquareYZ, kSquareZX, kPartCount };

  // Loads "ConeRed.bdae", "ConeGreen.bdae", "ConeBleu.bdae" and
  // "CollisionBox.bdae" in this order; the cone height comes from the blue
  // cone's mesh (0 without it: the cones then cannot be hovered).
  CControlCanvas();
  ~CControlCanvas();

  void Draw() override;
  // False while grabbed and on the release that ends a grab.
  bool OnMouse(const tbx::MouseEvent& event, const orvane::core::vector3df& cameraPosition) override;
  // Ignored while grabbed.
  void SetPosition(const orvane::core::vector3df& position) override;
  void SetTransform(const orvane::core::matrix4& transform) override;
  void ClearTransform() override;
  void Reset() override;

  bool IsHovered() const;
  bool IsPartHovered(EPart part) const { return m_hover[part]; }
  void ClearHover();
  bool IsGrabbed() const { return m_grabbed; }
  // The hover test at the pixel with the hover scale; true on a part.
  bool HitTest(int x, int y, float scale);
  float GetConeHeight() const { return m_arrows.coneLength; }
  const orvane::core::vector3df& GetAxis(int axis) const { return m_arrows.axes[axis]; }

 private:
  SGizmoArrows m_arrows;
  SGizmoModel m_box;
  bool m_grabbed = false;
  bool m_hover[kPartCount] = {};
};
