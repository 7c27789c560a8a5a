// The tangent type popup: a vertical bar of three tools over the key
// editor's in or out type button.
#include "CurveEditor/TangentTypePopup.h"

#include <wx/bitmap.h>
#include <wx/filefn.h>
#include <wx/toolbar.h>

#include "CurveEditor/CurveEditorCanvas.h"
#include "CurveEditor/CurveEditorToolsPanel.h"
#include "CurveEditor/CurveTrack.h"
#include "CurveEditor/KeyEditorPopup.h"
#include "CurveEditor/wxCurveEditorEvent.h"

// Offers three tangent types as tools and applies the chosen one to the keys in m_entries. The key
// editor fills m_entries and m_tracks, then calls ShowForSide and PlaceAt, in that order. A tool
// click ends in ApplyType, which sends a begin event to the parent, changes the keys, sends the
// end event, hides the popup and has the key editor reread the selection. The entries are raw
// pointers, so ForgetEntries has to run before their keys go.
wxBEGIN_EVENT_TABLE(TangentTypePopup, wxDialog)
  EVT_TOOL(ID_TANGENT_POPUP_LINEAR, TangentTypePopup::OnUseLinear)
  EVT_TOOL(ID_TANGENT_POPUP_STEP, TangentTypePopup::OnUseStep)
  EVT_TOOL(ID_TANGENT_POPUP_BEZIER, TangentTypePopup::OnUseBezier)
wxEND_EVENT_TABLE()

TangentTypePopup::TangentTypePopup(wxWindow* parent)
    : TangentTypePopup(parent, GetEnginePath() + "/../wxWidgets/CurveEditor/resource/") {}

TangentTypePopup::TangentTypePopup(wxWindow* parent, const std::string& pictureFolder)
    : wxDialog(parent, wxID_ANY, wxEmptyString, wxPoint(0, 0), wxSize(41, 117), 0, wxEmptyString) {
  m_toolBar = new wxToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                            wxTB_VERTICAL | wxTB_FLAT | wxTB_NODIVIDER, "toolbar");
  struct Tool {
    int id;
    const char* file;
    const char* label;
    const char* longHelp;
    // A pointer to member lets the one loop below fill three differently named fields.
    wxToolBarToolBase* TangentTypePopup::*member;
  };
  // This order is the order of the tools in the bar, and PlaceAt's offsets depend on it.
  static const Tool kTools[] = {
      {ID_TANGENT_POPUP_LINEAR, "linear.bmp", "Linear", "Use linear tangent", &TangentTypePopup::m_linearTool},
      {ID_TANGENT_POPUP_STEP, "step.bmp", "Step", "Use step tangent", &TangentTypePopup::m_stepTool},
      {ID_TANGENT_POPUP_BEZIER, "bezier.bmp", "Bezier", "Use bezier tangent", &TangentTypePopup::m_bezierTool},
  };
  for (const Tool& tool : kTools) {
    const wxString file = wxString::FromUTF8(pictureFolder + tool.file);
    wxBitmap bitmap;
    // If the picture does not load, no tool is added and its member stays null.
    if (wxFileExists(file) && bitmap.LoadFile(file, wxBITMAP_TYPE_BMP) && bitmap.IsOk())
      this->*tool.member = m_toolBar->AddTool(tool.id, tool.label, bitmap, wxNullBitmap, wxITEM_NORMAL,
                                              tool.label, tool.longHelp);
  }
  // Needed after the tools are added; the toolbar does not show them before.
  m_toolBar->Realize();
  m_toolBar->Hide();
  Hide();
}

TangentTypePopup::~TangentTypePopup() = default;

// The side is remembered until a tool is clicked, when it decides which setter and which events
// ApplyType uses.
void TangentTypePopup::ShowForSide(bool left) {
  m_leftSide = left;
  m_toolBar->Show();
  Show();
}

void TangentTypePopup::HidePopup() {
  m_toolBar->Hide();
  Hide();
}

// Moves the bar up so that the tool of the current type covers the point. For a Bezier tangent and
// a point at y 300 the offset is 2 * 39 = 78, so the popup starts at y 222. Only the first entry
// counts, even if the others have different types.
void TangentTypePopup::PlaceAt(const wxPoint& point) {
  if (m_entries.empty() || m_entries.front().m_tangent == nullptr) return;
  int offset = 0;
  switch (m_entries.front().m_tangent->m_type) {
    case TANGENT_LINEAR:
      offset = 0;
      break;
    case TANGENT_STEP:
      offset = kToolPitch;
      break;
    case TANGENT_BEZIER:
      offset = 2 * kToolPitch;
      break;
    default:
      return;
  }
  SetSize(point.x, point.y - offset, -1, -1);
}

void TangentTypePopup::ForgetEntries() {
  m_entries.clear();
  m_tracks = nullptr;
}

void TangentTypePopup::OnUseLinear(wxCommandEvent&) { ApplyType(TANGENT_LINEAR); }
void TangentTypePopup::OnUseStep(wxCommandEvent&) { ApplyType(TANGENT_STEP); }
void TangentTypePopup::OnUseBezier(wxCommandEvent&) { ApplyType(TANGENT_BEZIER); }

// Works from the key and the side; the entry's m_tangent is not used here. The begin and end
// events are sent even when there are no tracks to change.
void TangentTypePopup::ApplyType(int type) {
  CurveTrack* first = m_tracks && !m_tracks->empty() ? m_tracks->front() : nullptr;
  wxWindow* parent = GetParent();
  const auto notify = [&](wxCurveEditorEvent& event) {
    event.SetEventObject(this);
    event.m_track = first;
    if (parent) parent->GetEventHandler()->ProcessEvent(event);
  };
  if (m_leftSide) {
    wxCurveEditorLeftTangentTypeBeginChangeEvent begin(wxEVT_CURVE_EDITOR_LEFT_TANGENT_TYPE_BEGIN_CHANGE, 0);
    notify(begin);
  } else {
    wxCurveEditorRightTangentTypeBeginChangeEvent begin(wxEVT_CURVE_EDITOR_RIGHT_TANGENT_TYPE_BEGIN_CHANGE, 0);
    notify(begin);
  }
  if (m_tracks) {
    for (const TangentTypeEntry& entry : m_entries) {
      // An entry does not say which track its key belongs to, so the key is offered to each track
      // in the list.
      for (CurveTrack* track : *m_tracks) {
        if (track == nullptr) continue;
        if (m_leftSide)
          track->SetLeftTangentType(entry.m_key, type);
        else
          track->SetRightTangentType(entry.m_key, type);
      }
    }
  }
  if (m_leftSide) {
    wxCurveEditorLeftTangentTypeEndChangeEvent end(wxEVT_CURVE_EDITOR_LEFT_TANGENT_TYPE_END_CHANGE, 0);
    notify(end);
  } else {
    wxCurveEditorRightTangentTypeEndChangeEvent end(wxEVT_CURVE_EDITOR_RIGHT_TANGENT_TYPE_END_CHANGE, 0);
    notify(end);
  }
  HidePopup();
  // The constructor accepts any window as parent, so the key editor is looked for at run time. Its
  // Update comes after the change, so that the type buttons show the new label.
  if (auto* keyEditor = dynamic_cast<KeyEditorPopup*>(parent)) {
    keyEditor->Update();
    if (keyEditor->m_canvas) keyEditor->m_canvas->Refresh(true);
  }
}
