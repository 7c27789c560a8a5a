// The align tool's logic over its form: the mode and axis lists, the
// controls each mode uses, sources and target from the selection, the plane
// and the offsets, and Apply.
#include "ToolWindows/AlignTool_Window.h"

#include <algorithm>
#include <cmath>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobox.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "LevelManager/SelectionManager.h"
#include "MainWindow/MainWindow.h"
#include "UndoRedo/UndoManager.h"
#include "orvane/core/aabbox3d.h"
#include "orvane/core/plane3d.h"
#include "orvane/core/quaternion.h"
#include "orvane/scene/ISceneNode.h"
#include "platform/dialogs.h"
#include "tbx/core/numberFormat.h"

using orvane::core::quaternion;
using orvane::core::vector3df;

namespace {

// Places the source objects at a chosen distance from a plane on a target object and can turn them
// to face along its normal. The selection supplies both sides, stored as object ids and looked up
// in the level on each use. The other settings live in the form's controls and are read when
// needed, so Apply works from what the window shows at that moment. It combines the target's
// normal and reference point with the offsets of both bounding boxes and the typed distance. Apply
// leaves its undo group open; the button handler closes it.
const char* const kAlignSourceModes[] = {"Pivot", "Bounding Box"};
const char* const kAlignTargetModes[] = {"Bounding Box", "Mesh Face"};
const char* const kAlignAxes[] = {"  X(YZ)", " -X(ZY)", "  Y(ZX)", " -Y(XZ)", "  Z(XY)", " -Z(YZ)"};
// Same order as kAlignAxes, because the index chosen in the list picks the vector here.
const vector3df kAlignAxisVectors[] = {vector3df(1, 0, 0),  vector3df(-1, 0, 0), vector3df(0, 1, 0),
                                       vector3df(0, -1, 0), vector3df(0, 0, 1),  vector3df(0, 0, -1)};
// The single-precision pi the degrees are turned into radians with.
constexpr float kAlignDegreesToRadians = 3.1415927f / 180.0f;

// Selects the first entry at once, so the getters read a valid index from the start and not
// wxNOT_FOUND.
template <size_t N>
void FillAlignChoice(wxChoice* choice, const char* const (&entries)[N]) {
  for (const char* entry : entries) choice->Append(entry);
  choice->SetSelection(0);
}

// An index outside the list, such as wxNOT_FOUND, falls back to +X.
vector3df AlignAxisVector(int index) {
  return index >= 0 && index < 6 ? kAlignAxisVectors[index] : kAlignAxisVectors[0];
}

// The leading decimal number of the text; 0 when there is none or it is not
// finite.
float ReadAlignNumber(const wxTextCtrl* text) {
  const double value = tbx::ParseDouble(text->GetValue().utf8_string().c_str());
  return std::isfinite(value) ? static_cast<float>(value) : 0.0f;
}

// Refuses a zero vector and any component that is infinite or not a number, which is what a face
// with its corners on one line can lead to.
bool IsUsableAlignNormal(const vector3df& n) {
  return std::isfinite(n.X) && std::isfinite(n.Y) && std::isfinite(n.Z) && n.getLengthSQ() > 0.0f;
}

// Null when there is no main window or the services object is of another class; callers check for
// it.
MainWindow* AlignMainWindow() { return dynamic_cast<MainWindow*>(CMainWindowServices::GetInstance()); }

}  // namespace

CAlignTool_Window::CAlignTool_Window()
    : AlignDlg(nullptr, wxID_ANY, "Align Tool", wxDefaultPosition, wxSize(416, 412),
               wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxMAXIMIZE_BOX | wxCLOSE_BOX) {
  // The lists are filled before UpdateControls reads their selections, and setting a selection
  // from code sends no event, so that call has to be made by hand. Reset then takes the current
  // selection as the sources.
  FillAlignChoice(m_choiceSourceAnchor, kAlignSourceModes);
  FillAlignChoice(m_choiceSourceAxis, kAlignAxes);
  FillAlignChoice(m_choiceTargetAnchor, kAlignTargetModes);
  FillAlignChoice(m_choiceTargetAxis, kAlignAxes);
  UpdateControls();
  Reset();
}

// Holds an id between calls and not a pointer, so the result can be null for an index in range as
// well; Apply skips such a source.
CLevelObject* CAlignTool_Window::GetSource(int i) const {
  const CLevelManager* level = CLevelManager::GetSingleton();
  if (level == nullptr || i < 0 || i >= GetSourceCount()) return nullptr;
  return level->GetObjectById(m_sourceIds[static_cast<size_t>(i)]);
}

CLevelObject* CAlignTool_Window::GetTarget() const {
  const CLevelManager* level = CLevelManager::GetSingleton();
  return level && m_targetId > 0 ? level->GetObjectById(m_targetId) : nullptr;
}

int CAlignTool_Window::GetSourceMode() const { return m_choiceSourceAnchor->GetSelection(); }
// Target modes count from 1: the list's entry 0 is mode 1 and entry 1 is mode 2. UpdateControls
// works with the bare list index instead.
int CAlignTool_Window::GetTargetMode() const { return m_choiceTargetAnchor->GetSelection() + 1; }
int CAlignTool_Window::GetSourceAxisIndex() const { return m_choiceSourceAxis->GetSelection(); }
int CAlignTool_Window::GetTargetAxisIndex() const { return m_choiceTargetAxis->GetSelection(); }
int CAlignTool_Window::GetSourceAnchor() const { return m_radioBoxSourceAlign->GetSelection(); }
int CAlignTool_Window::GetTargetAnchor() const { return m_radioBoxTargetAlign->GetSelection(); }
bool CAlignTool_Window::IsApplyContinuously() const { return m_toggleBtnApplyContinuously->GetValue(); }
bool CAlignTool_Window::IsSelectFace() const { return m_toggleBtnSelectFace->GetValue(); }

vector3df CAlignTool_Window::GetSourceAxis() const { return AlignAxisVector(GetSourceAxisIndex()); }

// The direction is in the target's own frame; Apply and SetDistanceFromPoint turn it by the
// target's rotation. For a face it follows the corner order: (0,0,0), (1,0,0), (0,1,0) gives +Z,
// and the check box flips it to -Z.
vector3df CAlignTool_Window::GetTargetNormal() const {
  if (GetTargetMode() != kTargetMeshFace) return AlignAxisVector(GetTargetAxisIndex());
  vector3df normal =
      (m_targetFace.pointB - m_targetFace.pointA).crossProduct(m_targetFace.pointC - m_targetFace.pointA);
  normal.normalize();
  if (m_checkBoxTargetRevertNormals->GetValue()) normal = -normal;
  return normal;
}

vector3df CAlignTool_Window::GetTargetReferencePoint(const CLevelObject* target) const {
  if (GetTargetMode() == kTargetMeshFace || target == nullptr) return m_targetFace.pointA;
  return target->GetPosition();
}

float CAlignTool_Window::GetDistance() const { return ReadAlignNumber(m_textCtrlDistance); }

void CAlignTool_Window::SetDistance(float distance) {
  // ChangeValue, unlike SetValue, sends no text event, so filling the field from code does not
  // look like typing.
  m_textCtrlDistance->ChangeValue(wxString::FromUTF8(tbx::FormatF(distance)));
}

float CAlignTool_Window::GetRotationAngle() const { return ReadAlignNumber(m_textCtrlRotation); }

void CAlignTool_Window::SetRotationAngle(float degrees) {
  m_textCtrlRotation->ChangeValue(wxString::FromUTF8(tbx::FormatF(degrees)));
}

// Half the object's scaled size along the axis, negative for the minimum anchor. A box from -1 to
// 3 in X at scale 2 runs from -2 to 6, so the +X axis gives 4 or -4. The object's rotation plays
// no part.
float CAlignTool_Window::AnchorOffset(const CLevelObject* object, const vector3df& axis, int anchor) {
  if (anchor == kAnchorPivot || object == nullptr || object->GetSceneNode() == nullptr) return 0.0f;
  const orvane::core::aabbox3df& local = object->GetSceneNode()->getBoundingBox();
  const vector3df scale = object->GetScale();
  const vector3df a = local.MinCorner * scale;
  const vector3df b = local.MaxCorner * scale;
  // A negative scale swaps the corners.
  const vector3df low(std::min(a.X, b.X), std::min(a.Y, b.Y), std::min(a.Z, b.Z));
  const vector3df high(std::max(a.X, b.X), std::max(a.Y, b.Y), std::max(a.Z, b.Z));
  const vector3df h = axis * 0.5f;
  const vector3df e = (high - low) * h;
  // Takes the first component in which the axis is not zero. That is enough because the callers
  // pass one of the six axis vectors; a face normal does not get here, as GetTargetOffset returns
  // 0 in that mode.
  float r = e.X;
  if (h.X == 0.0f) {
    r = e.Y;
    if (h.Y == 0.0f) r = e.Z;
  }
  // The product carries the axis's sign; without this, -X would swap the minimum and maximum
  // anchors.
  r = std::fabs(r);
  return anchor == kAnchorMin ? -r : r;
}

float CAlignTool_Window::GetSourceOffset(const CLevelObject* object) const {
  if (GetSourceMode() != kSourceBoundingBox) return 0.0f;
  return AnchorOffset(object, GetSourceAxis(), GetSourceAnchor());
}

float CAlignTool_Window::GetTargetOffset(const CLevelObject* target) const {
  if (GetTargetMode() != kTargetBoundingBox) return 0.0f;
  return AnchorOffset(target, GetTargetNormal(), GetTargetAnchor());
}

void CAlignTool_Window::SetTargetFace(const orvane::core::triangle3df& face) {
  m_targetFace = face;
  m_facePicked = true;
}

// The reverse of typing a distance: it measures how far the point lies from the target's reference
// point along the normal and writes that into the field. Parts along the plane are dropped. With
// an unrotated target at the origin and normal +X, the point (7,5,0) gives 7.
void CAlignTool_Window::SetDistanceFromPoint(const vector3df& point) {
  const CLevelObject* target = GetTarget();
  if (target == nullptr) return;
  const vector3df d = point - GetTargetReferencePoint(target);
  // The plane's frame: its z along the normal, which the target's rotation
  // carries into the world. The engine's product applies its right factor
  // first.
  quaternion toNormal;
  toNormal.rotationFromTo(vector3df(0, 0, 1), GetTargetNormal());
  quaternion frame = target->GetRotation() * toNormal;
  // The frame leads from plane to world; inverted, it brings the world offset into the plane's
  // frame, where Z is the signed distance.
  frame.makeInverse();
  SetDistance(frame.rotateVector(d).Z);
}

void CAlignTool_Window::ShowError(const char* text) {
  platform::dialogs::MessageBoxRequest request;
  request.caption = "Error";
  request.text = text;
  request.icon = platform::dialogs::Icon::Error;
  request.buttons = platform::dialogs::Buttons::Ok;
  request.owner = this;
  platform::dialogs::ShowMessageBox(request);
}

// Returns false when there are no sources, no usable target or no normal, and changes nothing in
// those cases. True means that the sources were gone through, not that one of them moved.
bool CAlignTool_Window::Apply() {
  if (m_sourceIds.empty()) {
    ShowError("No (valid) object(s) found to align !");
    return false;
  }
  CLevelObject* target = GetTarget();
  if (target == nullptr || target->GetSceneNode() == nullptr) {
    ShowError("No (valid) target object found to align to!");
    return false;
  }
  // The part of the offset all sources share: a distance of 2 and a target offset of 4 give 6.
  // Each source adds its own offset in the loop.
  const float k = GetDistance() + GetTargetOffset(target);
  const vector3df point = GetTargetReferencePoint(target);
  const vector3df n = target->GetRotation().rotateVector(GetTargetNormal());
  // A degenerate face has no normal: turning onto it would store a rotation
  // that is not a number.
  if (!IsUsableAlignNormal(n)) return false;
  const orvane::core::plane3df plane(point, n);
  const bool boundingBox = GetSourceMode() == kSourceBoundingBox;
  quaternion turn;
  // Pivot mode leaves rotations alone; the rotation field and the source axis matter for the
  // bounding box mode only.
  if (boundingBox) {
    quaternion toNormal;
    toNormal.rotationFromTo(GetSourceAxis(), n);
    quaternion about;
    about.fromAngleAxis(GetRotationAngle() * kAlignDegreesToRadians, GetSourceAxis());
    // The spin about the source axis is applied first and leaves that axis in place, so the second
    // turn still brings it exactly onto the normal. The result replaces an object's former
    // rotation and does not add to it.
    turn = toNormal * about;
  }
  for (size_t i = 0; i < m_sourceIds.size(); ++i) {
    CLevelObject* object = GetSource(static_cast<int>(i));
    // The target may be among the sources. It stays put, since the plane and offsets were taken
    // from where it stands now.
    if (object == nullptr || object == target) continue;
    if (boundingBox && turn != object->GetRotation()) object->SetRotation(turn, false, true);
    vector3df onPlane;
    // Going along the normal finds the point of the plane straight below or above the object, so
    // it keeps its sideways position. With the plane Z = 0, normal +Z, a shared offset of 6 and
    // its own of 1, an object at (3,4,9) lands on (3,4,0) and ends at (3,4,7).
    if (!plane.getIntersectionWithLine(object->GetPosition(), n, onPlane)) continue;
    const vector3df position = onPlane + n * (GetSourceOffset(object) + k);
    if (!boundingBox || position != object->GetPosition()) object->SetPosition(position, false, true);
  }
  return true;
}

void CAlignTool_Window::Reset() {
  m_targetId = -1;
  m_textCtrlTargetObject->Clear();
  UseSelectionAsSources();
}

// The list entries and m_sourceIds are filled side by side and must keep the same order. An empty
// selection leaves no sources, which Apply reports as an error.
void CAlignTool_Window::UseSelectionAsSources() {
  m_choiceSourceObjects->Clear();
  m_sourceIds.clear();
  if (const CSelectionManager* selection = CSelectionManager::GetSingleton())
    for (const SSelectionEntry& entry : selection->GetSelection()) {
      m_choiceSourceObjects->Append(entry.object->GetName());
      m_sourceIds.push_back(entry.object->GetId());
    }
  if (!m_sourceIds.empty()) m_choiceSourceObjects->SetSelection(0);
}

void CAlignTool_Window::UseSelectionAsTarget() {
  m_textCtrlTargetObject->Clear();
  // The old target is dropped before the selection is examined, so a selection of two or more
  // objects leaves the tool without a target.
  m_targetId = -1;
  const CSelectionManager* selection = CSelectionManager::GetSingleton();
  const int count = selection ? selection->GetSelectionCount() : 0;
  if (count >= 2) {
    ShowError("Select only one object !");
    return;
  }
  // With nothing selected there is no object a face could belong to, so the picked flag and the
  // Select Face button are released as well.
  if (count == 0) {
    m_facePicked = false;
    m_toggleBtnSelectFace->SetValue(false);
    return;
  }
  const CLevelObject* object = selection->GetFirstSelected();
  m_textCtrlTargetObject->ChangeValue(object->GetName());
  m_targetId = object->GetId();
}

void CAlignTool_Window::UpdateControls() {
  m_choiceSourceAxis->Enable();
  m_checkBoxSourceRevertNormals->Enable();
  const int source = GetSourceMode();
  // A list about to be disabled goes back to its first entry, so it does not show an axis the mode
  // ignores. The target axis below is treated the same way.
  if (source != kSourceBoundingBox) m_choiceSourceAxis->SetSelection(0);
  m_choiceSourceAxis->Enable(source == kSourceBoundingBox);
  // Mode 2 is no source mode: the box stays disabled.
  m_checkBoxSourceRevertNormals->Enable(source == 2);
  m_radioBoxSourceAlign->Enable(source == kSourceBoundingBox);
  const int target = m_choiceTargetAnchor->GetSelection();
  if (target != 0) m_choiceTargetAxis->SetSelection(0);
  m_choiceTargetAxis->Enable(target == 0);
  m_radioBoxTargetAlign->Enable(target == 0);
  m_checkBoxTargetRevertNormals->Enable(target == 1);
  m_toggleBtnSelectFace->Enable(target == 1);
}

// Ends the level's align mode and the main window's align transform along with hiding the window;
// both ways of closing come through here.
void CAlignTool_Window::CloseTool() {
  if (CLevelManager* level = CLevelManager::GetSingleton()) level->SetAlignMode(false);
  Hide();
  if (MainWindow* main = AlignMainWindow()) main->SetAlignTransform(false);
}

void CAlignTool_Window::OnClose(wxCloseEvent&) {
  // Only hidden: the main window keeps the tool until it goes itself.
  CloseTool();
}

void CAlignTool_Window::OnSourceAnchorSelected(wxCommandEvent&) { UpdateControls(); }

void CAlignTool_Window::OnSourceUseSelectionClick(wxCommandEvent&) { UseSelectionAsSources(); }

void CAlignTool_Window::OnTargetAnchorSelected(wxCommandEvent&) { UpdateControls(); }

void CAlignTool_Window::OnTargetUseSelectionClick(wxCommandEvent&) { UseSelectionAsTarget(); }

void CAlignTool_Window::OnEditToggled(wxCommandEvent&) {
  CLevelObject* target = GetTarget();
  if (target == nullptr) return;
  if (CSelectionManager* selection = CSelectionManager::GetSingleton()) {
    // Clearing first makes the target the only selected object. The sources are not disturbed,
    // because they were copied as ids and do not follow the selection.
    selection->ClearSelection();
    selection->Select(target);
  }
  if (MainWindow* main = AlignMainWindow()) main->SetAlignTransform(true);
}

void CAlignTool_Window::OnSelectFaceToggled(wxCommandEvent&) {
  // The gizmo reads the toggle; pressing it does nothing more.
}

void CAlignTool_Window::OnApplyClick(wxCommandEvent&) {
  Apply();
  // One press of "Apply" is one undo step.
  if (CUndoManager* undo = CUndoManager::GetSingleton()) undo->EndGroup();
}

void CAlignTool_Window::OnCloseClick(wxCommandEvent&) { CloseTool(); }
