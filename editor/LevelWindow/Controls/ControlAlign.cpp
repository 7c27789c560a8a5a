// The align gizmo: placing on the tool's plane, drawing, hover test, moves,
// turns, face picks and mouse handling.
#include "LevelWindow/Controls/ControlAlign.h"

#include <cfloat>
#include <cmath>

#include "LevelManager/LevelObject.h"
#include "LevelWindow/Controls/AlignTool.h"
#include "LevelWindow/SnapManager.h"
#include "MainWindow/MainWindowServices.h"
#include "Orvane/SceneNodes/PlaneContainer.h"
#include "TerrainBuilder/TerrainPicking.h"
#include "UndoRedo/UndoManager.h"
#include "orvane/core/quaternion.h"
#include "orvane/scene/CPlainMeshSceneNode.h"
#include "orvane/scene/ISceneNode.h"
#include "orvane/scene/SNodeMeshCollider.h"
#include "orvane/video/IVideoDriver.h"
#include "tbx/core/event.h"

using orvane::core::matrix4;
using orvane::core::quaternion;
using orvane::core::vector2df;
using orvane::core::vector3df;
using orvane::core::vector4df;
using orvane::video::SColor;

namespace {

// Half the length of the segment that stands in for an endless axis during an arrow drag. DragMove
// maps the segment's parameter back to a distance with the same constant, so the two uses must
// stay equal.
constexpr float kControlAlignReach = 100000.0f;
constexpr float kControlAlignFullTurn = 2.0f * orvane::core::PI;
// Degrees in one radian, about 57.3: multiply to get the tool's degrees, divide to get radians.
constexpr float kControlAlignDegrees = 180.0f / orvane::core::PI;
const vector3df kControlAlignUp(0.0f, 0.0f, 1.0f);
const vector4df kControlAlignPink(1.0f, 0.0f, 0.8f, 1.0f);
const SColor kControlAlignTargetColour(100, 50, 100, 50);
const SColor kControlAlignSourceColour(100, 100, 100, 50);

// The node types whose triangles a face pick reads.
bool IsControlAlignMeshNode(orvane::u32 type) {
  using orvane::scene::MakeNodeType;
  return type == MakeNodeType('b', 'g', 's', 'n') || type == MakeNodeType('d', 'a', 'e', 's') ||
         type == MakeNodeType('b', 'a', 's', 'n') || type == MakeNodeType('d', 'a', 'e', 'M') ||
         type == MakeNodeType('m', 'e', 's', 'h') || type == MakeNodeType('d', 'a', 'e', 'm');
}

// Null while there is no main window; a drag then goes on without snapping.
CSnapManager* ControlAlignSnapManager() {
  CMainWindowServices* mainWindow = CMainWindowServices::GetInstance();
  return mainWindow ? mainWindow->GetSnapManager() : nullptr;
}

}  // namespace

CControlAlign::CControlAlign() {
  m_rotationRing.m_Normal = kControlAlignUp;
  m_screenRing.m_Normal = kControlAlignUp;
  m_arrows.LoadCones();
}

CControlAlign::~CControlAlign() {
  // The gizmo owns its previews. A slot that was never drawn may still be null, which delete
  // accepts.
  for (CPlaneContainer* preview : m_previews) delete preview;
}

// Rebuilds the frame from the tool, so that changes made to the tool or target between two events
// are picked up. The callers rely on true meaning that both the tool and its target exist. When
// the final check fails, m_position keeps its former value although the axes are already new.
bool CControlAlign::PlaceOnTarget() {
  CLevelObject* target = m_tool ? m_tool->GetTargetObject() : nullptr;
  if (target == nullptr) return false;
  vector3df normal = m_tool->GetTargetNormal();
  const float spin = m_tool->GetRotation() / kControlAlignDegrees;
  // A zero normal has no direction to normalize, and a NaN or infinity would spread into all three
  // axes.
  if (!IsFiniteGizmoVector(normal) || normal.getLengthSQ() == 0.0f || !std::isfinite(spin)) return false;
  normal.normalize();
  quaternion tilt;
  tilt.rotationFromTo(kControlAlignUp, normal);
  quaternion turn;
  turn.fromAngleAxis(spin, kControlAlignUp);
  // The frame turns with the target: tilt and turn in the target's own
  // space, so that X and Y stay square to the turned normal.
  const quaternion frame = target->GetRotation() * (tilt * turn);
  m_arrows.axes[2] = target->GetRotation() * normal;
  m_arrows.axes[0] = frame * vector3df(1.0f, 0.0f, 0.0f);
  m_arrows.axes[1] = frame * vector3df(0.0f, 1.0f, 0.0f);
  // Both lengths run along the world normal: a distance of 5 with a target offset of 2 puts the
  // point 7 units from the target origin.
  const float along = m_tool->GetDistance() + m_tool->GetTargetOffset(target);
  const vector3df position = m_tool->GetTargetOrigin(target) + m_arrows.axes[2] * along;
  if (!IsFiniteGizmoVector(position)) return false;
  m_position = position;
  return true;
}

// Besides painting, this sets the ring radius and m_ringFaceOn, which HitTest reads. The hover
// test therefore judges the ring as it was last drawn, and has no ring size before the first draw.
void CControlAlign::Draw() {
  if (!PlaceOnTarget()) return;
  CGizmoPainter painter;
  if (!painter.IsReady()) return;
  const vector3df eye = GetActiveCameraPosition();
  const float s = GetGizmoScreenScale(eye, m_position);
  matrix4 w;
  w.setTranslation(m_position);
  const bool highlighted[3] = {IsGizmoAxisHighlighted(m_hover, 0), IsGizmoAxisHighlighted(m_hover, 1),
                               IsGizmoAxisHighlighted(m_hover, 2)};
  m_arrows.Draw(painter, w, kAxisLength * s, s, highlighted);
  const vector3df* axes = m_arrows.axes;
  const vector3df ends[3] = {axes[0] * (kAxisLength * s), axes[1] * (kAxisLength * s), axes[2] * (kAxisLength * s)};
  static const vector4df colours[3] = {gizmo_colour::kRed, gizmo_colour::kGreen, gizmo_colour::kBlue};
  for (int square = 0; square < 3; ++square) {
    // The wrap pairs X with Y, Y with Z and Z with X, in the order of the hover flags from
    // kSquareXY on.
    const int next = (square + 1) % 3;
    const bool hovered = m_hover[kSquareXY + square];
    const vector3df corner = ends[square] + ends[next];
    painter.DrawLine(w, ends[square], corner, hovered ? gizmo_colour::kYellow : colours[square]);
    painter.DrawLine(w, ends[next], corner, hovered ? gizmo_colour::kYellow : colours[next]);
  }

  // The rings.
  vector3df view = eye - m_position;
  view.normalize();
  m_screenRing.m_Normal = view;
  m_screenRing.m_Radius = m_rotationRing.m_Radius = kRingRadius * s;
  m_screenRing.m_Center = m_rotationRing.m_Center = m_position;
  // A cosine above 0.98 means that the view is within about 11.5 degrees of the ring's normal. The
  // absolute value treats a view from below like one from above.
  m_ringFaceOn = std::fabs(view.dotProduct(m_rotationRing.m_Normal)) > kFaceOnCosine;
  const vector4df& ringColour = m_ringHovered ? gizmo_colour::kYellow : gizmo_colour::kBlue;
  if (m_ringFaceOn) {
    painter.DrawArc(m_screenRing, vector3df(0.0f, 1.0f, 0.0f), kControlAlignFullTurn, ringColour);
  } else {
    // Seen at a slant, the ring shows half a turn, and the grey circle completes the outline. The
    // cross product gives a usable start direction because this branch excludes views that are
    // nearly parallel to the normal.
    painter.DrawArc(m_rotationRing, m_rotationRing.m_Normal.crossProduct(view), orvane::core::PI, ringColour);
    painter.DrawArc(m_screenRing, kControlAlignUp, kControlAlignFullTurn, gizmo_colour::kGrey);
  }

  // The target plane, and the picked face in face mode.
  DrawPreview(painter, 0, m_position, axes[2], s, kControlAlignTargetColour);
  CLevelObject* target = m_tool->GetTargetObject();
  if (m_tool->GetTargetMode() == 2 && m_tool->HasFace()) painter.DrawTriangle(m_tool->GetFace(), kControlAlignPink);

  // The sources.
  const int targetMode = m_tool->GetTargetMode();
  const int sourceMode = m_tool->GetSourceMode();
  if (targetMode != 1 && targetMode != 2) return;
  // Slot 0 holds the target's plane. The counter advances only when a source plane is drawn, so
  // skipped sources leave no gap: of three sources whose second is the target, the others take
  // slots 1 and 2.
  size_t slot = 1;
  for (int i = 0; i < m_tool->GetSourceCount(); ++i) {
    CLevelObject* source = m_tool->GetSourceObject(i);
    if (source == nullptr || source == target) continue;
    const float sourceScale = kSourceScale * GetGizmoScreenScale(eye, source->GetPosition());
    vector3df h = source->GetRotation() * m_tool->GetSourceAxis();
    const vector3df p = source->GetPosition() + h * m_tool->GetSourceOffset(source);
    matrix4 at;
    at.setTranslation(p);
    if (sourceMode == 1 || sourceMode == 2) {
      const vector3df end = h * (kAxisLength * sourceScale);
      painter.DrawLine(at, vector3df(), end, gizmo_colour::kBlue);
      // Without a loaded cone mesh the axis line still shows, just without its head.
      if (m_arrows.cones[2].mesh)
        painter.DrawMesh(CGizmoPainter::ConeTransform(at, end, sourceScale, kControlAlignUp, h),
                         m_arrows.cones[2].mesh.get(), gizmo_colour::kBlue);
      DrawPreview(painter, slot++, p, h, sourceScale, kControlAlignSourceColour);
    } else if (sourceMode == 0) {
      // In this mode a flat cross marks the source in place of a plane, and no preview slot is
      // used. Its half length is 0.4 * 40 = 16 units before scaling.
      const float half = kCrossHalfLength * sourceScale;
      painter.DrawLine(at, vector3df(-half, 0.0f, 0.0f), vector3df(half, 0.0f, 0.0f), gizmo_colour::kBlue);
      painter.DrawLine(at, vector3df(0.0f, 0.0f, -half), vector3df(0.0f, 0.0f, half), gizmo_colour::kBlue);
    }
  }
}

// Grows the list with nulls up to the slot and creates the container at its first use, so Init
// runs once per slot and later frames reuse the object. Slot 3 on an empty list leaves four
// entries, the first three null.
CPlaneContainer* CControlAlign::Preview(size_t slot, orvane::video::IVideoDriver* driver) {
  while (m_previews.size() <= slot) m_previews.push_back(nullptr);
  if (m_previews[slot] == nullptr) {
    m_previews[slot] = new CPlaneContainer();
    m_previews[slot]->Init(driver);
  }
  return m_previews[slot];
}

void CControlAlign::DrawPreview(CGizmoPainter& painter, size_t slot, const vector3df& at, const vector3df& normal,
                                float scale, SColor colour) {
  orvane::video::IVideoDriver* driver = painter.GetDriver();
  vector3df facing = normal;
  // The side facing the camera shows, a little darker from behind.
  if (facing.dotProduct(GetActiveCameraPosition() - at) < 0.0f) {
    // Turning the normal round keeps the plane in place but makes its visible side face the
    // camera. Alpha is kept and the channels shrink to 0.8: the target's green goes from 100 to
    // 80.
    facing = -facing;
    colour = SColor(colour.getAlpha(), static_cast<orvane::u32>(colour.getRed() * 0.8f),
                    static_cast<orvane::u32>(colour.getGreen() * 0.8f),
                    static_cast<orvane::u32>(colour.getBlue() * 0.8f));
  }
  CPlaneContainer* plane = Preview(slot, driver);
  plane->SetSize(orvane::core::vector2d<float>(kPreviewSize, kPreviewSize));
  plane->SetColor(colour);
  quaternion turn;
  turn.rotationFromTo(kControlAlignUp, facing);
  matrix4 place;
  place.setScale(vector3df(scale, scale, scale));
  matrix4 world;
  world.setTranslation(at);
  // The translation stands leftmost so that neither the scale nor the turn moves the plane's
  // centre. The scale is uniform, so its order relative to the turn makes no difference.
  driver->setTransform(orvane::video::ETS_WORLD, world * place * turn.getMatrix());
  plane->Render(driver);
}

// Tests squares, then cones, then shafts, then the ring, and the first hit wins. It also records
// the start, point, and axis or plane that DragMove works from, so a hover test has to come before
// a drag.
bool CControlAlign::HitTest(int x, int y, float scale) {
  ClearHover();
  m_ringHovered = false;
  m_grabStart = m_grabPoint = m_position;
  const SGizmoRay ray = GetGizmoPickRay(x, y);
  if (!ray.valid) return false;
  const vector3df& p = m_position;
  const vector3df* axes = m_arrows.axes;
  const int square = FindGizmoSquare(ray, p, m_arrows.axes, kSquareSize * scale);
  if (square >= 0) {
    m_hover[kSquareXY + square] = true;
    m_grabPlane.setPlane(p, axes[square].crossProduct(axes[(square + 1) % 3]));
    m_grabPlane.getIntersectionWithLine(ray.line.start, ray.line.getVector(), m_grabPoint);
    return true;
  }
  const float r = kPickRadius * scale;
  vector3df onAxis;
  // Reads onAxis, which the intersection test in the caller's condition has just filled; call it
  // only after a hit.
  const auto pick = [&](int axis) {
    m_hover[axis] = true;
    m_grabPoint = onAxis;
    m_grabAxis = axes[axis];
    return true;
  };
  // All three cones are tried before any shaft, so that a shaft cannot take the click from another
  // axis's arrowhead. The capsule narrows from the pick radius at the cone's base to zero at its
  // tip.
  if (m_arrows.coneLength > 0.0f) {
    for (int axis = 0; axis < 3; ++axis) {
      const orvane::core::STaperedCapsule tip(p + axes[axis] * (kAxisLength * scale),
                                              p + axes[axis] * ((m_arrows.coneLength + kAxisLength) * scale), r,
                                              0.0f);
      if (GetTaperedCapsuleIntersectionWithLine(tip, ray.line.start, ray.line.end, onAxis)) return pick(axis);
    }
  }
  for (int axis = 0; axis < 3; ++axis) {
    const orvane::core::SCapsule shaft(p, p + axes[axis] * (kAxisLength * scale), r);
    if (GetCapsuleIntersectionWithLine(shaft, ray.line.start, ray.line.end, onAxis)) return pick(axis);
  }
  vector3df nearest;
  const float d = m_rotationRing.GetDistanceToLine(ray.line.start, ray.line.end, nearest);
  // Written as a negated comparison so that a NaN distance counts as a miss.
  if (!(d < r)) return false;
  if (!m_ringFaceOn) {
    orvane::core::plane3df cameraPlane;
    // At a slant, only the half of the ring nearer the camera can be grabbed. The plane passes
    // through the centre and faces back along the ray, so points behind it, or exactly on it, are
    // refused.
    cameraPlane.setPlane(p, -ray.direction);
    if (!(cameraPlane.getDistanceTo(nearest) > 0.0f)) return false;
  }
  m_ringHovered = true;
  UpdateRingTangent(m_rotationRing, nearest);
  return true;
}

// Radius cross normal gives the tangent: with the normal up, a point on the +X side gives -Y. It
// is measured at hover time and stays fixed through the turn, because moves during a turn do not
// run HitTest.
void CControlAlign::UpdateRingTangent(const SRing& ring, const vector3df& point) {
  vector2df tangent = GetGizmoScreenDirection(point, (point - ring.m_Center).crossProduct(ring.m_Normal));
  tangent.normalize();
  m_ringTangent = tangent;
}

void CControlAlign::DragMove(int x, int y) {
  if (!PlaceOnTarget()) return;
  const SGizmoRay ray = GetGizmoPickRay(x, y);
  if (!ray.valid) return;
  vector3df next = m_position;
  if (m_hover[kAxisX] || m_hover[kAxisY] || m_hover[kAxisZ]) {
    float s = 0.0f;
    float t = 0.0f;
    vector3df onRay;
    vector3df onAxis;
    // The parameter t runs from 0 to 1 over the whole segment, with 0.5 at the grab point. For
    // example, t = 0.50025 gives 0.0005 * 100000 = 50 units along the axis.
    ClosestPointsBetweenSegments(ray.line.start, ray.line.end, m_grabPoint - m_grabAxis * kControlAlignReach,
                                 m_grabPoint + m_grabAxis * kControlAlignReach, s, t, onRay, onAxis);
    next = m_grabStart + m_grabAxis * ((2.0f * t - 1.0f) * kControlAlignReach);
  } else {
    vector3df hit;
    // Adding the motion since the grab, not the hit itself, keeps the gizmo from jumping to the
    // cursor: start (0, 0, 0), grab (10, 0, 0) and hit (25, 5, 0) give (15, 5, 0). A ray that
    // misses the plane puts the point back where the drag began.
    next = m_grabPlane.intersectSegment(ray.line.start, ray.line.end, hit) ? m_grabStart + hit - m_grabPoint
                                                                             : m_grabStart;
  }
  if (next == m_position || !IsFiniteGizmoVector(next)) return;
  if (CSnapManager* snap = ControlAlignSnapManager()) next = snap->ApplySnap(next);
  m_position = next;
  // The tool keeps just the offset along the normal, so any sideways part of the move lasts until
  // the next PlaceOnTarget puts the point back on the normal's line.
  m_tool->SetDistanceFromPoint(next);
  ApplyIfContinuous();
  m_screenRing.m_Center = m_rotationRing.m_Center = next;
}

// Angles within one turn keep their value and sign; 7.0 becomes about 0.717 and -7.0 about -0.717.
// NaN fails both comparisons and comes out as NaN, as does infinity, and DragRotate then drops the
// step.
float CControlAlign::WrapAngle(float radians) {
  if (radians > -kControlAlignFullTurn && radians < kControlAlignFullTurn) return radians;
  return radians - std::trunc(radians / kControlAlignFullTurn) * kControlAlignFullTurn;
}

void CControlAlign::DragRotate(int x, int y) {
  const vector2df delta(static_cast<float>(x - m_lastX), static_cast<float>(y - m_lastY));
  // Stored before the checks, so that motion made without a target is not added up and applied in
  // one jump later.
  m_lastX = x;
  m_lastY = y;
  if (m_tool == nullptr || m_tool->GetTargetObject() == nullptr) return;
  // Motion across the tangent adds nothing; 20 pixels along it add 0.2 radians, about 11.5
  // degrees.
  const float angle =
      WrapAngle(m_tool->GetRotation() / kControlAlignDegrees + delta.dotProduct(m_ringTangent) * kRadiansPerPixel);
  // A tangent that could not be measured (a degenerate view) turns nothing.
  if (!std::isfinite(angle)) return;
  m_tool->SetRotation(angle * kControlAlignDegrees);
  ApplyIfContinuous();
}

bool CControlAlign::FindNearestTriangle(orvane::scene::ISceneNode* node, const orvane::core::line3df& ray,
                                        float& best, orvane::core::triangle3df& triangle) {
  if (node == nullptr) return false;
  bool found = false;
  // A node of another type is not tested itself, but its children are still searched.
  if (IsControlAlignMeshNode(node->getType())) {
    const orvane::scene::SNodeMeshCollider picker = orvane::scene::makeNodeMeshPicker(node);
    orvane::core::triangle3df hitTriangle;
    vector3df hit;
    if (picker.getCollisionPoint(ray, hitTriangle, hit)) {
      const float distance = hit.getDistanceFrom(ray.start);
      // A point on the line behind the start is farther from the end than the segment is long, so
      // the second test drops it: on a segment from 0 to 10, a hit at -3 is 13 from the end.
      if (distance < best && hit.getDistanceFrom(ray.end) <= ray.getLength()) {
        best = distance;
        triangle = hitTriangle;
        found = true;
      }
    }
  }
  // The recursive call stands before the || so that it runs even after a hit; a later child may
  // hold a nearer triangle. All levels share best, so each hit tightens the limit for the rest.
  for (auto& child : node->getChildren()) found = FindNearestTriangle(&child, ray, best, triangle) || found;
  return found;
}

void CControlAlign::PickFace(int x, int y) {
  if (!PlaceOnTarget()) return;
  const SGizmoRay ray = GetGizmoPickRay(x, y);
  // The old face goes before the search, so a click that meets no triangle leaves the tool without
  // a face.
  m_tool->ClearFace();
  if (!ray.valid) return;
  float best = FLT_MAX;
  orvane::core::triangle3df face;
  if (FindNearestTriangle(m_tool->GetTargetObject()->GetSceneNode(), ray.line, best, face)) m_tool->SetFace(face);
}

void CControlAlign::ApplyIfContinuous() {
  // The result is ignored: the edit of the plane stands even when nothing could be aligned.
  if (m_tool != nullptr && m_tool->IsApplyContinuously()) m_tool->Apply();
}

bool CControlAlign::OnMouse(const tbx::MouseEvent& event, const vector3df& cameraPosition) {
  switch (event.mType) {
    case tbx::IET_MOUSE_BTN_DOWN:
      if (event.mButton != 0 || !IsIdle()) break;
      m_lastX = event.mPosition.x;
      m_lastY = event.mPosition.y;
      // A press starts at most one mode, with the face pick ahead of the tripod and the tripod
      // ahead of the ring. It does no hit test of its own but uses the hover flags left by the
      // last move.
      if (m_tool != nullptr && m_tool->IsSelectFace())
        m_facePickPending = true;
      else if (IsTripodHovered())
        m_grabbed = true;
      else if (m_ringHovered)
        m_rotating = true;
      break;
    case tbx::IET_MOUSE_BTN_UP:
      if (event.mButton != 0) break;
      // The face is picked where the button is released, not where it was pressed.
      if (m_facePickPending) {
        m_facePickPending = false;
        PickFace(event.mPosition.x, event.mPosition.y);
        return true;
      }
      if (!IsIdle()) {
        // Closing the undo group here keeps the next gesture out of this drag's step.
        if (CUndoManager* undo = CUndoManager::GetSingleton()) undo->EndGroup();
        m_grabbed = m_rotating = false;
        // Returned outright because IsIdle is already true again once the flags are cleared.
        return false;
      }
      break;
    case tbx::IET_MOUSE_MOVED:
      // The hover is tested only when no mode is active, so the part under the cursor cannot
      // change in the middle of a drag. PlaceOnTarget runs first to give the test the current
      // frame.
      if (m_grabbed)
        DragMove(event.mPosition.x, event.mPosition.y);
      else if (m_rotating)
        DragRotate(event.mPosition.x, event.mPosition.y);
      else if (!m_facePickPending && PlaceOnTarget())
        HitTest(event.mPosition.x, event.mPosition.y, GetGizmoScreenScale(cameraPosition, m_position));
      break;
    default:
      break;
  }
  return IsIdle();
}

void CControlAlign::SetPosition(const vector3df& position) {
  if (!m_grabbed) m_position = position;
  m_screenRing.m_Center = m_rotationRing.m_Center = position;
}

void CControlAlign::Reset() {
  // A running drag needs its hover flags: DragMove chooses between axis and plane by them, and
  // clearing them would turn an arrow drag into a plane drag.
  if (!m_grabbed) ClearHover();
  if (!m_rotating) m_ringHovered = false;
  m_facePickPending = false;
}

void CControlAlign::ClearHover() {
  for (bool& flag : m_hover) flag = false;
}

// The ring has its own flag and is not counted here, which lets a press tell a move from a turn.
bool CControlAlign::IsTripodHovered() const {
  for (bool flag : m_hover)
    if (flag) return true;
  return false;
}
