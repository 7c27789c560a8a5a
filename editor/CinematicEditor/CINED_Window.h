// The cinematic editor: a dialog opened on one cinematic object that owns
// the cinematic manager while it is open, with the playback pane and its
// timeline in the centre and the event-properties pane on the right. The main
// window's frame step plays the cinematic; the dialog's controls change the
// play state and show it.
#pragma once

#include <wx/aui/framemanager.h>
#include <wx/dialog.h>
#include <wx/timer.h>

#include "CinematicEditor/CINED_Manager.h"
#include "MainWindow/GridInterface.h"

class CCINED_AnimationWindow;
class CCINED_PropertiesWindow;

class CCINED_Window : public wxDialog, public IGrid, public CCINED_WindowHooks {
 public:
  static constexpr int kTimerId = 7090;
  static constexpr int kAnimationWindowId = 7088;
  static constexpr int kPropertiesWindowId = 7089;
  static constexpr int kTimerPeriodMs = 20;

  CCINED_Window();
  // Keeps the layout in the editor settings; deletes the manager when it is
  // still there.
  ~CCINED_Window() override;
  CCINED_Window(const CCINED_Window&) = delete;
  CCINED_Window& operator=(const CCINED_Window&) = delete;

  // Binds the manager, opens the level's context object and starts the
  // timer.
  void Start();
  // Ends editing: the editor camera back to its own projection, the manager
  // deleted (the tracked objects back at their base), the main window's
  // pointer cleared, the dialog destroyed.
  void Close();
  // The same, the tracked objects left where playback put them: the level
  // they belong to is being discarded.
  void CloseKeepingObjects();
  // The explorer deletes the cinematic object: Close.
  void CloseEditor() { Close(); }

  // Set by the main window before it destroys the editor at exit.
  void SetClosing(bool closing) { m_closing = closing; }
  bool IsClosing() const { return m_closing; }
  // The id of the level object whose cinematic the editor has open; -1
  // when none.
  void SetObjectId(int id) { m_objectId = id; }
  int GetObjectId() const { return m_objectId; }

  CCINED_Manager* GetManager() const { return m_manager; }
  CCINED_AnimationWindow* GetAnimationWindow() const { return m_animationWindow; }
  CCINED_PropertiesWindow* GetPropertiesWindow() const { return m_propertiesWindow; }
  wxAuiManager& GetAuiManager() { return m_aui; }
  int GetUpdateDelay() const { return m_updateDelay; }
  bool IsTimerRunning() const { return m_timer.IsRunning(); }

  // The timer's step: the countdown runs down by the time since the last
  // tick (0 at the first); `now` is the system tick count in milliseconds.
  void Tick(uint32_t now);

  // ---- CCINED_WindowHooks ----
  CAnimationTracksViewCtrl* GetTimeline() override;
  wxSizer* GetTimelineSizer() override;
  int GetTime() override;
  void SetTime(int milliseconds) override;
  bool IsTimelineBusy() override;
  void UpdateSpeedSlider() override;
  void UpdateLengthText() override;
  void SetUpdateDelay(int milliseconds) override { m_updateDelay = milliseconds; }
  void ShowEvent(CPropertiesContainer* event, CLevelObject* object) override;
  void RefreshEventProperty(CBaseProperty* property) override;
  void FocusAnimationWindow() override;

 private:
  void OnClose(wxCloseEvent& event);
  void OnTimer(wxTimerEvent& event);
  void OnSize(wxSizeEvent& event);
  // The main window forgets this editor.
  void LeaveMainWindow();
  // The manager, deleted when it is still the published one.
  void DeleteManager();

  wxAuiManager m_aui;
  CCINED_Manager* m_manager = nullptr;
  wxTimer m_timer;
  uint32_t m_lastTick = 0;
  int m_updateDelay = -1;
  CCINED_AnimationWindow* m_animationWindow = nullptr;
  CCINED_PropertiesWindow* m_propertiesWindow = nullptr;
  bool m_closing = false;
  bool m_destroying = false;
  int m_objectId = -1;

  wxDECLARE_EVENT_TABLE();
};
