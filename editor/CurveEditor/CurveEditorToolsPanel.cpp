// The curve editor's tool bar and the engine folder its bitmaps come from.
#include "CurveEditor/CurveEditorToolsPanel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include <wx/bitmap.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "CurveEditor/CurveEditorCanvas.h"
#include "CurveEditor/CurveTrack.h"
#include "CurveEditor/wxCurveEditorEvent.h"
#include "platform/registry.h"

// Returns an empty string both when there is no value and when the read fails; only the failure
// prints a message, so callers cannot tell the two apart.
std::string ReadEnginePathFromRegistry() {
  std::string path;
  switch (platform::registry::GetString("Software\\Hollenby\\Lanthorn", "Path", path)) {
    case platform::registry::Status::kOk:
      return path;
    case platform::registry::Status::kNoValue:
      return {};
    default:
      std::fputs("Could not create the registry key.\n", stdout);
      // Flushed so the message appears at once even when stdout is buffered.
      std::fflush(stdout);
      return {};
  }
}

// Keeps the last path read and goes back to the registry only when its revision has changed. An
// empty result is kept in the same way, so a failed read is not repeated on each call.
std::string GetEnginePath() {
  // GUI thread only, as every bar and popup that asks.
  static std::optional<platform::registry::Revision> readAt;
  static std::string path;
  // Taken before the read: if the registry changes in between, the older revision is stored and
  // the next call reads again.
  const platform::registry::Revision now = platform::registry::GetRevision();
  // On the first call readAt is empty, which differs from any revision, so the path is read.
  if (readAt != now) {
    path = ReadEnginePathFromRegistry();
    readAt = now;
  }
  return path;
}

wxBEGIN_EVENT_TABLE(CurveEditorToolsPanel, wxToolBar) EVT_TOOL(ID_CURVE_ADD_KEY,
                                                               CurveEditorToolsPanel::OnAddKeyTool)
    EVT_TOOL(ID_CURVE_MOVE, CurveEditorToolsPanel::OnMoveTool)
        EVT_TOOL(ID_CURVE_DELETE_KEYS, CurveEditorToolsPanel::OnDeleteKeysTool)
            EVT_TOOL(ID_CURVE_LINEAR, CurveEditorToolsPanel::OnLinearTangentTool)
                EVT_TOOL(ID_CURVE_STEP, CurveEditorToolsPanel::OnStepTangentTool)
                    EVT_TOOL(ID_CURVE_BEZIER, CurveEditorToolsPanel::OnBezierTangentTool)
                        EVT_TOOL(ID_CURVE_ZOOM_HORIZONTAL, CurveEditorToolsPanel::OnZoomHorizontalTool)
                            EVT_TOOL(ID_CURVE_ZOOM_VERTICAL, CurveEditorToolsPanel::OnZoomVerticalTool)
                                EVT_TOOL(ID_CURVE_ZOOM_AUTO, CurveEditorToolsPanel::OnZoomAutoTool)
                                    EVT_TOOL(ID_CURVE_DISPLAY_VALUES,
                                             CurveEditorToolsPanel::OnDisplayValuesTool)
                                        EVT_TOOL(ID_CURVE_DISCRETIZATION,
                                                 CurveEditorToolsPanel::OnDiscretizationTool)
                                            EVT_TOOL(ID_CURVE_DISCRETIZATION_NON_UNIFORM,
                                                     CurveEditorToolsPanel::OnDiscretizationNonUniformTool)
                                                EVT_MOUSEWHEEL(CurveEditorToolsPanel::OnMouseWheel)
                                                    wxEND_EVENT_TABLE()

                                                        namespace {
  // One tool of the bar. The member pointer tells the constructor's loop which field receives the
  // created tool, so a new tool needs a row here, a field and an entry in the event table.
  struct ToolRow {
    int id;
    const char* name;  // the bitmap's name in media/CurveEditor, without ".bmp"
    wxItemKind kind;
    const char* shortHelp;
    const char* longHelp;
    wxToolBarToolBase* CurveEditorToolsPanel::*member;
  };

  // The order here is the order on the bar. The constructor puts separators after rows 3, 6 and 9,
  // so inserting or moving a row also shifts what those separators divide.
  const ToolRow kToolRows[] = {
      {ID_CURVE_MOVE, "move", wxITEM_RADIO, "move", "move keys", &CurveEditorToolsPanel::m_moveTool},
      {ID_CURVE_ADD_KEY, "add", wxITEM_RADIO, "add", "create a animation key",
       &CurveEditorToolsPanel::m_addTool},
      {ID_CURVE_DELETE_KEYS, "del", wxITEM_NORMAL, "delete", "delete keys",
       &CurveEditorToolsPanel::m_deleteTool},
      {ID_CURVE_STEP, "step", wxITEM_NORMAL, "step", "set tangents to step",
       &CurveEditorToolsPanel::m_stepTool},
      {ID_CURVE_LINEAR, "linear", wxITEM_NORMAL, "linear", "set tangents to linear",
       &CurveEditorToolsPanel::m_linearTool},
      {ID_CURVE_BEZIER, "bezier", wxITEM_NORMAL, "bezier", "set tangents to bezier",
       &CurveEditorToolsPanel::m_bezierTool},
      {ID_CURVE_ZOOM_HORIZONTAL, "zoom_h", wxITEM_NORMAL, "Horizontally zoom", "Horizontally zoom",
       &CurveEditorToolsPanel::m_zoomHorizontalTool},
      {ID_CURVE_ZOOM_VERTICAL, "zoom_v", wxITEM_NORMAL, "Vertically zoom", "Vertically zoom",
       &CurveEditorToolsPanel::m_zoomVerticalTool},
      {ID_CURVE_ZOOM_AUTO, "zoom_auto", wxITEM_NORMAL, "Auto zoom", "Auto zoom",
       &CurveEditorToolsPanel::m_zoomAutoTool},
      {ID_CURVE_DISPLAY_VALUES, "show_value", wxITEM_CHECK, "Display Values", "Display Values",
       &CurveEditorToolsPanel::m_displayValuesTool},
      {ID_CURVE_DISCRETIZATION_NON_UNIFORM, "discretnonuniform", wxITEM_CHECK, "Discretization Non Uniform",
       "Discretization Non Uniform Preview", &CurveEditorToolsPanel::m_discretizationNonUniformTool},
      {ID_CURVE_DISCRETIZATION, "discret", wxITEM_CHECK, "Discretization", "Discretization Preview",
       &CurveEditorToolsPanel::m_discretizationTool},
  };

  // Sends a notification about the track to the canvas and waits for it to be handled.
  template <class Event>
  void Notify(CurveEditorCanvas * canvas, wxEventType type, CurveTrack * track) {
    Event event(type, 0);
    event.SetEventObject(canvas);
    event.m_track = track;
    canvas->GetEventHandler()->ProcessEvent(event);
  }

  // 28 x 16 pixels at least, and wide enough to show a few digits whatever
  // padding the toolkit's text fields take.
  void FitNumberField(wxTextCtrl * field) {
    // The sample text sets the width for the current font; SetInitialSize also makes the result
    // the minimum size, so layout does not squeeze the field below it.
    const wxSize fit = field->GetSizeFromTextSize(field->GetTextExtent("0.0000"));
    field->SetInitialSize(wxSize(std::max(28, fit.x), std::max(16, fit.y)));
  }

}  // namespace

// Builds the bar from left to right: the tools of the table, then the interval and frame rate
// fields. The canvas is only borrowed and must outlive the bar's use of it, since the handlers use
// it without a test.
CurveEditorToolsPanel::CurveEditorToolsPanel(wxWindow* parent, CurveEditorCanvas* canvas, int compact)
    : wxToolBar(parent, wxID_ANY, wxPoint(90, 0), wxSize(200, 50), wxTB_HORIZONTAL | wxTB_FLAT, "toolbar"),
      m_canvas(canvas),
      m_compact(compact) {
  // With no engine path the folder starts at the root, the pictures are normally not found there,
  // and the bar is left with its two fields.
  const std::string folder = GetEnginePath() + "/media/CurveEditor/";
  int row = 0;
  for (const ToolRow& tool : kToolRows) {
    ++row;
    // In compact form the row "move" loads move16.bmp, otherwise move.bmp.
    const wxString file = wxString::FromUTF8(folder + tool.name + (compact ? "16" : "") + ".bmp");
    wxBitmap bitmap;
    // A missing or unreadable picture leaves its tool out; the others keep their ids.
    if (wxFileExists(file) && bitmap.LoadFile(file, wxBITMAP_TYPE_BMP) && bitmap.IsOk())
      this->*tool.member =
          AddTool(tool.id, wxEmptyString, bitmap, wxNullBitmap, tool.kind, tool.shortHelp, tool.longHelp);
    // row counts tools that were left out too, so a missing picture does not shift the separators.
    if (row == 3 || row == 6 || row == 9) AddSeparator();
  }
  m_intervalLabel = new wxStaticText(this, ID_CURVE_INTERVAL_LABEL, "Interval : ", wxDefaultPosition,
                                     wxDefaultSize, 0, "staticText");
  AddControl(m_intervalLabel, wxEmptyString);
  m_intervalText =
      new wxTextCtrl(this, wxID_ANY, "0.1", wxDefaultPosition, wxSize(28, 16), 0, wxDefaultValidator, "text");
  FitNumberField(m_intervalText);
  AddControl(m_intervalText, wxEmptyString);
  m_fpsLabel = new wxStaticText(this, wxID_ANY, "FPS :", wxDefaultPosition, wxDefaultSize, 0, "staticText");
  AddControl(m_fpsLabel, wxEmptyString);
  m_fpsText =
      new wxTextCtrl(this, wxID_ANY, "30", wxDefaultPosition, wxSize(28, 16), 0, wxDefaultValidator, "text");
  FitNumberField(m_fpsText);
  AddControl(m_fpsText, wxEmptyString);
  // Has to follow the last tool and control, as the toolbar lays out what it holds at this point.
  Realize();
  // Bound last, when both fields exist. The starting texts are therefore not pushed to the canvas
  // or tracks by these handlers; the 30 matches the canvas's own initial frame rate.
  m_intervalText->Bind(wxEVT_TEXT, &CurveEditorToolsPanel::OnIntervalText, this);
  m_fpsText->Bind(wxEVT_TEXT, &CurveEditorToolsPanel::OnFpsText, this);
}

// The fields are children that the base class destroys after this part of the object is gone.
// Unbinding keeps a late text event from reaching it, and the arguments must match those given to
// Bind.
CurveEditorToolsPanel::~CurveEditorToolsPanel() {
  m_intervalText->Unbind(wxEVT_TEXT, &CurveEditorToolsPanel::OnIntervalText, this);
  m_fpsText->Unbind(wxEVT_TEXT, &CurveEditorToolsPanel::OnFpsText, this);
}

// Only switches the mode; keys are added at the next left press on the canvas. The focus goes
// there so that the Delete key reaches it.
void CurveEditorToolsPanel::OnAddKeyTool(wxCommandEvent&) {
  m_canvas->m_mode = EDIT_ADD_KEY;
  m_canvas->SetFocus();
}

// Returns to the selecting mode, from which a press on a key starts a move by itself. The canvas
// also calls this after a key was added, so the event must stay unused.
void CurveEditorToolsPanel::OnMoveTool(wxCommandEvent&) {
  for (CurveTrack* track : m_canvas->m_tracks) track->ClearSelection();
  m_canvas->m_mode = EDIT_SELECT;
  m_canvas->SetFocus();
}

void CurveEditorToolsPanel::OnDeleteKeysTool(wxCommandEvent&) {
  const std::vector<CurveTrack*>& tracks = m_canvas->m_tracks;
  // With no tracks there is no front to name in the notifications, so nothing is sent.
  if (!tracks.empty()) {
    // One modif pair encloses the deletions on all tracks and names the first track; the inner
    // pair names the track whose keys go.
    Notify<wxCurveEditorModifBeginEvent>(m_canvas, wxEVT_CURVE_EDITOR_MODIF_BEGIN, tracks.front());
    for (CurveTrack* track : tracks) {
      Notify<wxCurveEditorBeginDelKeyEvent>(m_canvas, wxEVT_CURVE_EDITOR_BEGIN_DEL_KEY, track);
      track->DeleteSelectedKeys();
      Notify<wxCurveEditorEndDelKeyEvent>(m_canvas, wxEVT_CURVE_EDITOR_END_DEL_KEY, track);
      track->ClearSelection();
    }
    Notify<wxCurveEditorModifEndEvent>(m_canvas, wxEVT_CURVE_EDITOR_MODIF_END, tracks.front());
  }
  m_canvas->SetFocus();
}

// The three tangent tools share this. The modif pair is sent once around all tracks, whether or
// not a key is selected.
void CurveEditorToolsPanel::SetTangentTypes(int type) {
  const std::vector<CurveTrack*>& tracks = m_canvas->m_tracks;
  if (tracks.empty()) return;
  Notify<wxCurveEditorModifBeginEvent>(m_canvas, wxEVT_CURVE_EDITOR_MODIF_BEGIN, tracks.front());
  for (CurveTrack* track : tracks) track->SetSelectedTangentTypes(type);
  Notify<wxCurveEditorModifEndEvent>(m_canvas, wxEVT_CURVE_EDITOR_MODIF_END, tracks.front());
}

void CurveEditorToolsPanel::OnStepTangentTool(wxCommandEvent&) { SetTangentTypes(TANGENT_STEP); }
void CurveEditorToolsPanel::OnLinearTangentTool(wxCommandEvent&) { SetTangentTypes(TANGENT_LINEAR); }
void CurveEditorToolsPanel::OnBezierTangentTool(wxCommandEvent&) { SetTangentTypes(TANGENT_BEZIER); }

// Sets the view from the tracks' bounds. The centre moves on both axes whichever tool was used;
// axes only chooses which half spans change. A single track from time 0 to 10 gives centre 5 and
// half span 6, so times -1 to 11 show.
void CurveEditorToolsPanel::FitView(FitAxes axes) {
  constexpr float kNone = 32767.0f;
  float timeSum = 0.0f, valueSum = 0.0f;
  // Inverted start values: the first ordinary range replaces both ends, and a pair still untouched
  // afterwards means nothing was measured.
  float timeMin = kNone, timeMax = -kNone, valueMin = kNone, valueMax = -kNone;
  for (CurveTrack* track : m_canvas->m_tracks) {
    const auto [t0, t1] = track->GetTimeBounds();
    const auto [v0, v1] = track->GetValueBounds();
    // The midpoint of the track's range; the mean of these midpoints over the tracks becomes the
    // centre.
    timeSum += t0 + (t1 - t0) * 0.5f;
    valueSum += v0 + (v1 - v0) * 0.5f;
    if (t0 < timeMin) timeMin = t0;
    if (t1 > timeMax) timeMax = t1;
    if (v0 < valueMin) valueMin = v0;
    if (v1 > valueMax) valueMax = v1;
  }
  auto settle = [&](float& low, float& high) {
    // Without tracks the range becomes -1 to 1, so the half span ends up as 1.2 while the centre
    // stays where it was.
    if (low == kNone && high == -kNone) {
      low = -1.0f;
      high = 1.0f;
    }
    // A flat range is opened by 1 each way when fitting both axes: a constant 5 becomes 4 to 6.
    // For a single axis it stays flat, and SetZoom raises the zero half span to its minimum.
    if (axes == FitAxes::kBoth && low == high) {
      low -= 1.0f;
      high += 1.0f;
    }
  };
  settle(timeMin, timeMax);
  settle(valueMin, valueMax);
  const size_t count = m_canvas->m_tracks.size();
  // Guards the division below; with no tracks there is no mean to take.
  if (count > 0) {
    const float centreTime = timeSum / static_cast<float>(count);
    const float centreValue = valueSum / static_cast<float>(count);
    // Keys out of any finite range never move the view off the number line.
    if (std::isfinite(centreTime)) m_canvas->m_viewCenterTime = centreTime;
    if (std::isfinite(centreValue)) m_canvas->m_viewCenterValue = centreValue;
    m_canvas->UpdateGrid();
  }
  float halfTime = m_canvas->m_viewHalfTime;
  float halfValue = m_canvas->m_viewHalfValue;
  // The factor 1.2 leaves a tenth of the range free at either end: a range of 10 gives a half span
  // of 6 instead of 5.
  if (axes != FitAxes::kValue) halfTime = (timeMax - timeMin) * 0.5f * 1.2f;
  if (axes != FitAxes::kTime) halfValue = (valueMax - valueMin) * 0.5f * 1.2f;
  // Bounds that are not finite keep the current span.
  if (!std::isfinite(halfTime)) halfTime = m_canvas->m_viewHalfTime;
  if (!std::isfinite(halfValue)) halfValue = m_canvas->m_viewHalfValue;
  // Clamps each half span to at least 0.07 and to the widest the grid takes.
  m_canvas->SetZoom(halfTime, halfValue);
}

void CurveEditorToolsPanel::OnZoomHorizontalTool(wxCommandEvent&) { FitView(FitAxes::kTime); }
void CurveEditorToolsPanel::OnZoomVerticalTool(wxCommandEvent&) { FitView(FitAxes::kValue); }
void CurveEditorToolsPanel::OnZoomAutoTool(wxCommandEvent&) { FitView(FitAxes::kBoth); }

void CurveEditorToolsPanel::OnDisplayValuesTool(wxCommandEvent&) {
  m_canvas->m_showValues = GetToolState(ID_CURVE_DISPLAY_VALUES);
}

void CurveEditorToolsPanel::OnDiscretizationTool(wxCommandEvent&) {
  const bool pressed = GetToolState(ID_CURVE_DISCRETIZATION);
  m_canvas->m_showDiscretization = pressed;
  // Both discretization tools drive the same canvas flag. Disabling the other while one is pressed
  // keeps them from being on together, so releasing one cannot switch off a preview the other
  // still shows.
  EnableTool(ID_CURVE_DISCRETIZATION_NON_UNIFORM, !pressed);
}

void CurveEditorToolsPanel::OnDiscretizationNonUniformTool(wxCommandEvent&) {
  const bool pressed = GetToolState(ID_CURVE_DISCRETIZATION_NON_UNIFORM);
  m_canvas->m_showDiscretization = pressed;
  EnableTool(ID_CURVE_DISCRETIZATION, !pressed);
}

void CurveEditorToolsPanel::OnMouseWheel(wxMouseEvent& event) { m_canvas->OnMouseWheel(event); }

// Accepts a field only if its whole text is one positive number: "12.5" passes, while "", "0",
// "-3" and "12x" are refused. Callers may use number only when this returns true, as it can be
// written before the last test fails.
bool CurveEditorToolsPanel::ReadPositive(const wxTextCtrl* field, float& number) {
  const std::string text = field->GetValue().ToStdString();
  if (text.empty()) return false;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // strtod stops at the first character it cannot use, so a half-typed "1e" ends early and is
  // refused instead of being read as 1.
  if (end != text.c_str() + text.size()) return false;
  // "nan", "inf" and numbers past a float's range are refused with the rest.
  if (!std::isfinite(value) || value <= 0.0) return false;
  number = static_cast<float>(value);
  // Tested again after narrowing: 1e-60 is positive as a double but becomes 0 as a float.
  return std::isfinite(number) && number > 0.0f;
}

// Runs at each change of the text, so refused input leaves the last good step in force. Typing
// 0.25 is refused at "0" and "0.", then applies 0.2 and finally 0.25.
void CurveEditorToolsPanel::OnIntervalText(wxCommandEvent&) {
  float step = 0.0f;
  if (!ReadPositive(m_intervalText, step)) return;
  for (CurveTrack* track : m_canvas->m_tracks) {
    track->SetDiscretizationStep(step);
    // Follows the new step so that the samples are rebuilt with it.
    track->Discretize();
  }
}

// Also runs while typing: entering 60 applies 6 first and then 60. An empty or invalid text keeps
// the rate in use.
void CurveEditorToolsPanel::OnFpsText(wxCommandEvent&) {
  float fps = 0.0f;
  if (!ReadPositive(m_fpsText, fps)) return;
  m_canvas->SetFps(fps);
  // Keeps the time span within what the grid takes at the new rate, then rebuilds the grid.
  m_canvas->SetZoom(m_canvas->m_viewHalfTime, m_canvas->m_viewHalfValue);
}
