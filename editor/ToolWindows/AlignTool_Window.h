// The align tool: puts source objects onto a plane of a target object (through
// its position with one of its axes as normal, or through a picked face of its
// mesh), at a distance from it and optionally turned onto the plane's normal.
// The align gizmo reads and writes its settings through IAlignTool.
#pragma once

#include <vector>

#include "Forms/AlignDlg.h"
#include "LevelWindow/Controls/AlignTool.h"
#include "orvane/core/triangle3d.h"
#include "orvane/core/vector3d.h"

class CLevelObject;

class CAlignTool_Window : public AlignDlg, public IAlignTool {
 public:
  // Source modes (the source mode choice's index).
  enum { kSourcePivot = 0, kSourceBoundingBox = 1 };
  // Target modes (the target mode choice's index plus one).
  enum { kTargetBoundingBox = 1, kTargetMeshFace = 2 };
  // Anchors of the "Bounding Box Align" boxes.
  enum { kAnchorPivot = 0, kAnchorMin = 1, kAnchorMax = 2 };

  // The tool without a parent, titled "Align Tool", 416 x 412 and not
  // resizable, its sources taken from the selection.
  CAlignTool_Window();

  int GetSourceCount() const override { return static_cast<int>(m_sourceIds.size()); }
  // The object of source i; null when it no longer exists.
  CLevelObject* GetSource(int i) const;
  // Null when the target id is not positive or its object is gone.
  CLevelObject* GetTarget() const;
  int GetTargetId() const { return m_targetId; }

  int GetSourceMode() const override;
  int GetTargetMode() const override;
  int GetSourceAxisIndex() const;
  int GetTargetAxisIndex() const;
  int GetSourceAnchor() const;
  int GetTargetAnchor() const;
  // The unit vector of the source axis entry.
  orvane::core::vector3df GetSourceAxis() const override;
  // In the target's own frame: the picked face's normal in mesh-face mode
  // (negated with "Revert Normals"), the target axis entry's otherwise.
  orvane::core::vector3df GetTargetNormal() const override;
  // The target's position, or the picked face's first point in mesh-face
  // mode or without a target.
  orvane::core::vector3df GetTargetReferencePoint(const CLevelObject* target) const;

  // The distance and rotation texts as numbers; a text that is no finite
  // number reads as 0. Written back in "%f" form.
  float GetDistance() const override;
  void SetDistance(float distance) override;
  float GetRotationAngle() const;
  void SetRotationAngle(float degrees);

  // The signed half extent of the object's scaled box along the source axis
  // (the target normal), negative for "Min"; 0 in pivot mode, for the
  // "Pivot" anchor and for an object without a scene node.
  float GetSourceOffset(const CLevelObject* object) const override;
  float GetTargetOffset(const CLevelObject* target) const override;

  bool IsApplyContinuously() const override;
  bool IsSelectFace() const override;
  // The gizmo's picked face; sets the face-picked flag, which the gizmo
  // clears before each pick.
  void SetTargetFace(const orvane::core::triangle3df& face);
  const orvane::core::triangle3df& GetTargetFace() const { return m_targetFace; }
  bool IsFacePicked() const { return m_facePicked; }
  void SetFacePicked(bool picked) { m_facePicked = picked; }
  // The distance of the point from the target's plane, into the distance
  // text.
  void SetDistanceFromPoint(const orvane::core::vector3df& point) override;

  // Moves (and in bounding-box mode turns) every source onto the plane;
  // records undo but ends no undo group. False, with nothing changed, after
  // the message of a missing source or target, or for a plane without a
  // normal (a degenerate face).
  bool Apply() override;
  // The gizmo's names for the above.
  CLevelObject* GetTargetObject() const override { return GetTarget(); }
  CLevelObject* GetSourceObject(int index) const override { return GetSource(index); }
  float GetRotation() const override { return GetRotationAngle(); }
  void SetRotation(float degrees) override { SetRotationAngle(degrees); }
  orvane::core::vector3df GetTargetOrigin(const CLevelObject* object) const override {
    return GetTargetReferencePoint(object);
  }
  void SetFace(const orvane::core::triangle3df& face) override { SetTargetFace(face); }
  void ClearFace() override { SetFacePicked(false); }
  bool HasFace() const override { return IsFacePicked(); }
  const orvane::core::triangle3df& GetFace() const override { return GetTargetFace(); }

  // No target; the selection becomes the sources.
  void Reset();
  // The main window's name for Reset.
  void RefreshFromSelection() { Reset(); }
  void UseSelectionAsSources();
  void UseSelectionAsTarget();
  // Enables the controls that the two modes use.
  void UpdateControls();
  // Leaves align mode, hides the tool and returns to the selection mode.
  virtual void CloseTool();

 protected:
  void OnClose(wxCloseEvent& event) override;
  void OnSourceAnchorSelected(wxCommandEvent& event) override;
  void OnSourceUseSelectionClick(wxCommandEvent& event) override;
  void OnTargetAnchorSelected(wxCommandEvent& event) override;
  void OnTargetUseSelectionClick(wxCommandEvent& event) override;
  void OnEditToggled(wxCommandEvent& event) override;
  void OnSelectFaceToggled(wxCommandEvent& event) override;
  void OnApplyClick(wxCommandEvent& event) override;
  void OnCloseClick(wxCommandEvent& event) override;

 private:
  // The scaled half extent along the axis for the anchor.
  static float AnchorOffset(const CLevelObject* object, const orvane::core::vector3df& axis, int anchor);
  // A modal error box with an OK button.
  void ShowError(const char* text);

  std::vector<int> m_sourceIds;
  int m_targetId = -1;
  orvane::core::triangle3df m_targetFace;
  bool m_facePicked = false;
};
