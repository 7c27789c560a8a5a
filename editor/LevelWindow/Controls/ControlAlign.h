// The gizmo of the align tool: the tool's target plane shown in the level
// view and edited directly. A tripod at the plane's origin (arrows and
// square outlines) moves the point, which the tool turns into its distance
// to the plane; a ring around it turns the tool's rotation; translucent
// plane previews show the target plane and every source object's plane;
// with the tool's "Select face" on, a click picks the target's triangle
// under the cursor as the plane's face. With "Apply continuously" on, the
// tool aligns at every change. One drag or turn is one undo step.
#pragma once

#include <vector>

#include "LevelWindow/Controls/ControlTransformation.h"
#include "LevelWindow/Controls/GizmoParts.h"
#include "orvane/core/plane3d.h"
#include "orvane/core/vector2d.h"

class CPlaneContainer;
class IAlignTool;

namespace orvane::scene {
class ISceneNode;
}

class CControlAlign final : public IControlTransformation {
 public:
  static constexpr float kAxisLength = 100.0f;
  static constexpr float kSquareSize = 0.4f * kAxisLength;
  static constexpr float kPickRadius = 10.0f;
  static constexpr float kRingRadius = 100.0f;
  static constexpr float kSourceScale = 0.3f;
  static constexpr float kPreviewSize = 400.0f;
  static constexpr float kFaceOnCosine = 0.98f;
  static constexpr float kCrossHalfLength = 0.4f * kSquareSize;
  // Radians per pixel of motion along the ring.
  static constexpr float kRadiansPerPixel = 0.01f;

  // Hover flags, in their order.
  enum EPart { kAxisX, kAxisY, kAxisZ, kSquareXY, kSquareYZ, kSquareZX, kPartCount };

  CControlAlign();
  ~CControlAlign();

  // The tool the gizmo is the handle of; null: nothing is drawn or edited.
  void SetAlignTool(IAlignTool* tool) { m_tool = tool; }
  IAlignTool* GetAlignTool() const { return m_tool; }

  void Draw() override;
  // False while grabbed or rotating and on the release that ends it.
  bool OnMouse(const tbx::MouseEvent& event, const orvane::core::vector3df& cameraPosition) override;
  // Ignored while grabbed; the rings follow the point always.
  void SetPosition(const orvane::core::vector3df& position) override;
  // A release never selects what lies under the cursor.
  bool AllowsClickSelection() override { return false; }
  void Reset() override;
  virtual bool IsIdle() const { return !m_grabbed && !m_rotating; }

  // Puts the frame and the position on the tool's plane; false without a
  // tool or target.
  bool PlaceOnTarget();
  // The target's triangle under the pixel becomes the tool's face.
  void PickFace(int x, int y);
  bool HitTest(int x, int y, float scale);
  void DragMove(int x, int y);
  void DragRotate(int x, int y);
  // The screen direction of the ring's tangent at the point.
  void UpdateRingTangent(const SRing& ring, const orvane::core::vector3df& point);
  // The nearest triangle that the segment meets among the mesh nodes of the
  // node and its descendants, when nearer than `best` (from the segment's
  // start); true when one was found.
  static bool FindNearestTriangle(orvane::scene::ISceneNode* node, const orvane::core::line3df& ray, float& best,
                                  orvane::core::triangle3df& triangle);
  // Whole turns taken off an angle outside (-2 pi, 2 pi), toward zero.
  static float WrapAngle(float radians);

  bool IsPartHovered(EPart part) const { return m_hover[part]; }
  bool IsRingHovered() const { return m_ringHovered; }
  bool IsRingFaceOn() const { return m_ringFaceOn; }
  bool IsGrabbed() const { return m_grabbed; }
  bool IsRotating() const { return m_rotating; }
  bool IsFacePickPending() const { return m_facePickPending; }
  const orvane::core::vector3df& GetAxis(int axis) const { return m_arrows.axes[axis]; }
  const SRing& GetRotationRing() const { return m_rotationRing; }
  // The plane previews: the target's first, then one per source drawn.
  const std::vector<CPlaneContainer*>& GetPlanePreviews() const { return m_previews; }

 private:
  void ClearHover();
  bool IsTripodHovered() const;
  CPlaneContainer* Preview(size_t slot, orvane::video::IVideoDriver* driver);
  void DrawPreview(CGizmoPainter& painter, size_t slot, const orvane::core::vector3df& at,
                   const orvane::core::vector3df& normal, float scale, orvane::video::SColor colour);
  void ApplyIfContinuous();

  IAlignTool* m_tool = nullptr;
  // The cones and the plane's frame (axis Z its normal).
  SGizmoArrows m_arrows;
  orvane::core::plane3df m_grabPlane;
  orvane::core::vector3df m_grabStart;
  orvane::core::vector3df m_grabPoint;
  orvane::core::vector3df m_grabAxis;
  bool m_grabbed = false;
  bool m_hover[kPartCount] = {};
  SRing m_screenRing;
  SRing m_rotationRing;
  bool m_ringHovered = false;
  bool m_ringFaceOn = false;
  bool m_rotating = false;
  bool m_facePickPending = false;
  int m_lastX = 0;
  int m_lastY = 0;
  orvane::core::vector2df m_ringTangent;
  std::vector<CPlaneContainer*> m_previews;
};
