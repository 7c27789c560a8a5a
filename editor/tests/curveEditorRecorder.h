// The curve editor inside a recording window: a top-level window that logs
// every curve editor notification reaching it (and the key editor, where the
// tangent popup's notifications stop), with the mouse and key events the
// tests hand to the canvas's handlers.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>

#include "CurveEditor/CurveEditorCanvas.h"
#include "CurveEditor/CurveEditorFrame.h"
#include "CurveEditor/CurveEditorToolsPanel.h"
#include "CurveEditor/CurveTrack.h"
#include "CurveEditor/KeyEditorPopup.h"
#include "CurveEditor/wxCurveEditorEvent.h"
#include "platform/registry.h"
#include "wxGuiTest.h"
#include "buildPaths.h"

namespace lanthorn::test {

// Every notification type, for binding the recorder.
inline const std::vector<wxEventType>& CurveEditorEventTypes() {
  static const std::vector<wxEventType> types = {
      wxEVT_CURVE_EDITOR_BEGIN_ADD_KEY,
      wxEVT_CURVE_EDITOR_END_ADD_KEY,
      wxEVT_CURVE_EDITOR_BEGIN_DEL_KEY,
      wxEVT_CURVE_EDITOR_END_DEL_KEY,
      wxEVT_CURVE_EDITOR_KEY_MOVE_BEGIN,
      wxEVT_CURVE_EDITOR_KEY_MOVE_END,
      wxEVT_CURVE_EDITOR_KEY_MOVE,
      wxEVT_CURVE_EDITOR_LEFT_TANGENT_MOVE_BEGIN,
      wxEVT_CURVE_EDITOR_LEFT_TANGENT_MOVE_END,
      wxEVT_CURVE_EDITOR_LEFT_TANGENT_MOVE,
      wxEVT_CURVE_EDITOR_LEFT_TANGENT_TYPE_BEGIN_CHANGE,
      wxEVT_CURVE_EDITOR_LEFT_TANGENT_TYPE_END_CHANGE,
      wxEVT_CURVE_EDITOR_RIGHT_TANGENT_MOVE_BEGIN,
      wxEVT_CURVE_EDITOR_RIGHT_TANGENT_MOVE_END,
      wxEVT_CURVE_EDITOR_RIGHT_TANGENT_MOVE,
      wxEVT_CURVE_EDITOR_RIGHT_TANGENT_TYPE_BEGIN_CHANGE,
      wxEVT_CURVE_EDITOR_RIGHT_TANGENT_TYPE_END_CHANGE,
      wxEVT_CURVE_EDITOR_MODIF_BEGIN,
      wxEVT_CURVE_EDITOR_MODIF_END,
  };
  return types;
}

class CurveEditorRecorderGui : public WxGuiTest {
 protected:
  void SetUp() override {
    if (!StartWindows()) GTEST_SKIP() << "no display";
    // The tool pictures of the build's engine folder; the path is read once a process.
    platform::registry::SetString("Software\\Hollenby\\Lanthorn", "Path", LANTHORN_ENGINE_FOLDER);
    mTop = new wxFrame(nullptr, wxID_ANY, "CurveEditorRecorder", wxPoint(0, 0), wxSize(700, 520));
    mPane = new CurveEditorFrame(mTop, 6112);
    mCanvas = mPane->GetCanvas();
    mPopup = mCanvas->m_keyEditor;
    for (const wxEventType type : CurveEditorEventTypes()) {
      mTop->Bind(wxEventTypeTag<wxCurveEditorEvent>(type), &CurveEditorRecorderGui::Hear, this);
      mPopup->Bind(wxEventTypeTag<wxCurveEditorEvent>(type), &CurveEditorRecorderGui::Hear, this);
    }
    // A plot of 600 x 400 pixels: hw 300, hh 200.
    mCanvas->SetClientSize(625, 411);
  }
  void TearDown() override {
    delete mTop;
    mTop = nullptr;
    StopWindows();
  }

  bool ToolsFound() const {
    return mPane->GetToolsPanel()->FindById(ID_CURVE_ADD_KEY) && mPane->GetToolsPanel()->FindById(ID_CURVE_MOVE);
  }

  // A track of linear keys, shown by the canvas; the test owns it.
  CurveTrack* Track(const std::vector<std::pair<float, float>>& keys, int type = TANGENT_LINEAR) {
    mTracks.push_back(std::make_unique<CurveTrack>(0.0f, 0.0f, nullptr));
    for (const auto& [time, value] : keys) mTracks.back()->AddKey(new CurveKey(time, value, type, type));
    mCanvas->AddCurve(mTracks.back().get());
    return mTracks.back().get();
  }

  static void Select(CurveTrack* track, std::initializer_list<int> indices) {
    for (const int i : indices) {
      CurveKey* key = track->m_keys[static_cast<size_t>(i)];
      key->m_selected = KEY_SEL_KEY;
      track->m_selection.push_back(key);
    }
  }

  int X(float time) const { return mCanvas->TimeToPixelX(time); }
  int Y(float value) const { return mCanvas->ValueToPixelY(value); }

  enum Mods { kNone = 0, kCtrl = 1, kAlt = 2, kLeft = 4 };
  // Hands a mouse event to the canvas's handlers, as the toolkit would.
  void Mouse(wxEventType type, int x, int y, int mods = kNone, wxWindow* target = nullptr) {
    wxMouseEvent event(type);
    event.m_x = x;
    event.m_y = y;
    event.SetControlDown((mods & kCtrl) != 0);
    event.SetAltDown((mods & kAlt) != 0);
    event.m_leftDown = (mods & kLeft) != 0 || type == wxEVT_LEFT_DOWN;
    wxWindow* window = target ? target : mCanvas;
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
  }
  // One notch of the wheel, forwards (positive) or back.
  void Wheel(wxWindow* target, int rotation) {
    wxMouseEvent event(wxEVT_MOUSEWHEEL);
    event.m_wheelRotation = rotation;
    event.m_wheelDelta = 120;
    event.SetEventObject(target);
    target->GetEventHandler()->ProcessEvent(event);
  }
  void Press(int x, int y, int mods = kNone) { Mouse(wxEVT_LEFT_DOWN, x, y, mods); }
  void Drag(int x, int y, int mods = kNone) { Mouse(wxEVT_MOTION, x, y, mods | kLeft); }
  void Release(int x, int y) { Mouse(wxEVT_LEFT_UP, x, y); }
  bool KeyUp(int code, wxWindow* target = nullptr) {
    wxKeyEvent event(wxEVT_KEY_UP);
    event.m_keyCode = code;
    wxWindow* window = target ? target : mCanvas;
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
    return event.GetSkipped();
  }
  void ClickTool(int id) {
    CurveEditorToolsPanel* bar = mPane->GetToolsPanel();
    if (bar->FindById(id) && bar->FindById(id)->GetKind() == wxITEM_RADIO) bar->ToggleTool(id, true);
    wxCommandEvent event(wxEVT_TOOL, id);
    event.SetEventObject(bar);
    bar->GetEventHandler()->ProcessEvent(event);
  }

  // "Name track:key": the class without "wxCurveEditor" and "Event", the
  // track as a letter in creation order ("-" for none), the key as its index
  // in its track when the event was heard.
  void Hear(wxCurveEditorEvent& event) {
    std::string name = wxString(event.GetClassInfo()->GetClassName()).utf8_string();
    name = name.substr(std::string("wxCurveEditor").size());
    name = name.substr(0, name.size() - std::string("Event").size());
    std::string track = "-";
    std::string key;
    for (size_t i = 0; i < mTracks.size(); ++i) {
      if (mTracks[i].get() != event.m_track) continue;
      track = std::string(1, static_cast<char>('A' + i));
      const auto& keys = mTracks[i]->m_keys;
      for (size_t k = 0; k < keys.size(); ++k)
        if (keys[k] == event.m_key) key = ":" + std::to_string(k);
    }
    if (event.m_key && key.empty()) key = ":?";
    mHeard.push_back(name + " " + track + key);
    event.Skip();
  }
  // What was heard since the last call, leaving out the track's own per-key move reports.
  std::vector<std::string> Heard(bool withMoves = false) {
    std::vector<std::string> heard;
    for (const std::string& each : mHeard)
      if (withMoves || each.rfind("KeyMove ", 0) != 0) heard.push_back(each);
    mHeard.clear();
    return heard;
  }

  wxFrame* mTop = nullptr;
  CurveEditorFrame* mPane = nullptr;
  CurveEditorCanvas* mCanvas = nullptr;
  KeyEditorPopup* mPopup = nullptr;
  std::vector<std::unique_ptr<CurveTrack>> mTracks;
  std::vector<std::string> mHeard;
};

}  // namespace lanthorn::test
