// The small borderless popup of the key editor with one tool per tangent
// type: it gives every listed tangent (the in or the out tangents of the
// selected keys) the chosen type and closes.
#pragma once

#include <string>
#include <vector>

#include <wx/dialog.h>

class CurveTrack;
class wxToolBar;
class wxToolBarToolBase;
struct CurveKey;
struct CurveTangent;

// One tangent to change and the key it belongs to; neither is owned.
struct TangentTypeEntry {
  CurveKey* m_key;
  CurveTangent* m_tangent;
};

enum TangentTypeToolId {
  ID_TANGENT_POPUP_LINEAR = 6006,
  ID_TANGENT_POPUP_STEP = 6007,
  ID_TANGENT_POPUP_BEZIER = 6008,
};

class TangentTypePopup : public wxDialog {
 public:
  // The place of each type's tool in the bar, one tool every 39 pixels.
  static constexpr int kToolPitch = 39;

  // The pictures come from <engine path>/../wxWidgets/CurveEditor/resource/
  // unless another folder is given; a picture that does not load leaves its
  // tool out.
  explicit TangentTypePopup(wxWindow* parent);
  TangentTypePopup(wxWindow* parent, const std::string& pictureFolder);
  ~TangentTypePopup() override;

  void ShowForSide(bool left);
  void HidePopup();
  // Puts the tool of the first entry's current type over the point (screen
  // coordinates); nothing without entries or for an unknown type.
  void PlaceAt(const wxPoint& point);
  // Forgets the tangents and the tracks, which may be gone after this.
  void ForgetEntries();

  void OnUseLinear(wxCommandEvent& event);
  void OnUseStep(wxCommandEvent& event);
  void OnUseBezier(wxCommandEvent& event);

  wxToolBar* m_toolBar = nullptr;
  wxToolBarToolBase* m_linearTool = nullptr;
  wxToolBarToolBase* m_stepTool = nullptr;
  wxToolBarToolBase* m_bezierTool = nullptr;
  std::vector<TangentTypeEntry> m_entries;
  std::vector<CurveTrack*>* m_tracks = nullptr;  // the canvas's list, not owned
  bool m_leftSide = false;

 private:
  void ApplyType(int type);

  wxDECLARE_EVENT_TABLE();
};
