// The cinematic editor dialog: its two docked panes, the layout kept in the
// editor settings, the 20 ms timer that counts the timeline's update delay
// down, and the two ways of closing it.
#include "CinematicEditor/CINED_Window.h"

#include "AnimationTracks/AnimationTracksColumnRenderer.h"
#include "AnimationTracks/AnimationTracksViewCtrl.h"
#include "CinematicEditor/CINED_AnimationWindow.h"
#include "CinematicEditor/CINED_PropertiesGridManager.h"
#include "CinematicEditor/CINED_PropertiesWindow.h"
#include "MainWindow/EditorProperties.h"
#include "MainWindow/MainWindow.h"
#include "tbx/core/time.h"

// Hosts the cinematic editor and owns its manager's lifetime. The constructor restores the
// window's place, creates the manager, docks the panes that use it, loads the kept layout and ends
// in Start, which binds the manager and runs the timer. The manager reaches the panes through the
// hook methods at the end. Close and CloseKeepingObjects both stop the timer, delete the manager
// at once and then ask for the dialog's destruction; the destructor saves the layout and deletes a
// manager that is still there.
wxBEGIN_EVENT_TABLE(CCINED_Window, wxDialog)
  EVT_CLOSE(CCINED_Window::OnClose)
  EVT_TIMER(CCINED_Window::kTimerId, CCINED_Window::OnTimer)
  EVT_SIZE(CCINED_Window::OnSize)
wxEND_EVENT_TABLE()

CCINED_Window::CCINED_Window()
    : wxDialog(nullptr, wxID_ANY, wxT("Cinematic Editor"), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMINIMIZE_BOX | wxMAXIMIZE_BOX | wxRESIZE_BORDER |
                   wxCLIP_CHILDREN,
               wxT("dialog")),
      m_timer(this, kTimerId) {
  m_aui.SetManagedWindow(this);
  if (CEditorProperties* settings = CEditorProperties::GetSingleton()) {
    // A position or size never kept leaves the toolkit's default.
    if (settings->GetCINEDWindowPosition() != wxDefaultPosition) SetPosition(settings->GetCINEDWindowPosition());
    if (settings->GetCINEDWindowSize().x > 0 && settings->GetCINEDWindowSize().y > 0)
      SetSize(settings->GetCINEDWindowSize());
  }
  // The manager has to exist before the animation pane, which is handed the singleton below. It
  // receives this window while both pane pointers are still null, so the hook methods test them.
  CCINED_Manager::CreateSingleton(this);

  m_propertiesWindow = new CCINED_PropertiesWindow(this, kPropertiesWindowId);
  m_aui.AddPane(m_propertiesWindow, wxAuiPaneInfo()
                                        .Name(wxT("Event Properties Window"))
                                        .Caption(wxT("Event Properties"))
                                        .BestSize(wxSize(200, -1))
                                        .Right()
                                        .DestroyOnClose(false)
                                        .PinButton(true));
  m_animationWindow = new CCINED_AnimationWindow(this, CCINED_Manager::GetSingleton(), kAnimationWindowId);
  m_aui.AddPane(m_animationWindow,
                wxAuiPaneInfo().Name(wxT("Tracks")).Caption(wxT("Tracks")).CenterPane().DestroyOnClose(false).PinButton(true));
  m_aui.SetFlags(m_aui.GetFlags() | wxAUI_MGR_ALLOW_ACTIVE_PANE);
  m_aui.Update();
  if (CEditorProperties* settings = CEditorProperties::GetSingleton())
    if (!settings->GetCINEDPerspective().empty()) {
      // A layout that names missing panes or is no layout at all leaves the
      // default one.
      const wxString kept = settings->GetCINEDPerspective();
      // The default layout is saved before the kept one is tried, because LoadPerspective changes
      // the panes even when its result is then rejected.
      const wxString fallback = m_aui.SavePerspective();
      const bool loaded = m_aui.LoadPerspective(kept, true);
      // A hidden pane counts as a failed layout, so an editor closed with one pane hidden opens
      // with both shown.
      if (!loaded || !m_aui.GetPane(m_animationWindow).IsShown() || !m_aui.GetPane(m_propertiesWindow).IsShown())
        m_aui.LoadPerspective(fallback, true);
    }
  Start();
}

CCINED_Window::~CCINED_Window() {
  if (CEditorProperties* settings = CEditorProperties::GetSingleton()) {
    // The layout is read while the panes are still managed, so this has to stay ahead of UnInit.
    settings->SetCINEDPerspective(m_aui.SavePerspective());
    settings->SetCINEDWindowPosition(GetPosition());
    settings->SetCINEDWindowSize(GetSize());
  }
  RemoveGrid();
  m_timer.Stop();
  m_aui.UnInit();
  // Does nothing after either closing method, which has already cleared m_manager; it matters when
  // the dialog is destroyed directly.
  DeleteManager();
}

void CCINED_Window::Start() {
  m_manager = CCINED_Manager::GetSingleton();
  if (m_manager) m_manager->OpenLevelCinematic();
  // With no cinematic object open, m_objectId keeps its earlier value, -1 in a new window.
  if (CCINED_Manager* manager = m_manager)
    if (CLevelObject* object = manager->GetCinematicObject()) m_objectId = object->GetId();
  // Zero marks that no tick has come yet, so the first one takes nothing off the delay.
  m_lastTick = 0;
  m_timer.Start(kTimerPeriodMs, wxTIMER_CONTINUOUS);
}

void CCINED_Window::DeleteManager() {
  // A manager deleted elsewhere (tests, the main window at exit) is no
  // longer this window's.
  if (m_manager && CCINED_Manager::GetSingleton() == m_manager) CCINED_Manager::DestroySingleton();
  m_manager = nullptr;
}

void CCINED_Window::LeaveMainWindow() {
  // The cast gives null when there is no main window or the services come from another class, and
  // the step is skipped.
  if (auto* main = dynamic_cast<MainWindow*>(CMainWindowServices::GetInstance())) main->ForgetCinematicEditor(this);
}

void CCINED_Window::Close() {
  // The flag is shared with CloseKeepingObjects, so whichever runs first wins and a second call,
  // of either kind, returns here.
  if (m_destroying) return;
  m_destroying = true;
  m_timer.Stop();
  // The camera is reset through the manager, so this comes before its deletion. Comparing with the
  // singleton first avoids a call through a pointer to a manager already deleted elsewhere.
  if (m_manager && CCINED_Manager::GetSingleton() == m_manager) m_manager->ResetEditorCamera();
  DeleteManager();
  LeaveMainWindow();
  Destroy();
}

void CCINED_Window::CloseKeepingObjects() {
  if (m_destroying) return;
  m_destroying = true;
  m_timer.Stop();
  // The flag has to be set before DeleteManager, since afterwards there is no manager left to read
  // it.
  if (m_manager && CCINED_Manager::GetSingleton() == m_manager) m_manager->SetRestoreOnClose(false);
  // Deleted now, not with the dialog: the level is about to go, and the
  // next cinematic editor makes a manager of its own.
  DeleteManager();
  LeaveMainWindow();
  Destroy();
}

void CCINED_Window::OnClose(wxCloseEvent& event) {
  Close();
  event.Skip();
}

void CCINED_Window::Tick(uint32_t now) {
  // Unsigned subtraction stays right when the 32-bit tick count wraps: from 4294967290 to 10 it
  // gives 16.
  const uint32_t delta = m_lastTick != 0 ? now - m_lastTick : 0;
  // A delay of 100 with ticks at 1000 and 1020 stays 100, then becomes 80. The last step may pass
  // zero, as 10 less 20 leaves -10, after which the countdown rests.
  if (m_updateDelay > 0) m_updateDelay -= static_cast<int>(delta);
  m_lastTick = now;
}

void CCINED_Window::OnTimer(wxTimerEvent&) { Tick(static_cast<uint32_t>(tbx::GetMilliseconds())); }

void CCINED_Window::OnSize(wxSizeEvent& event) {
  m_aui.Update();
  event.Skip();
}

// ---- What the manager asks of its window ----

CAnimationTracksViewCtrl* CCINED_Window::GetTimeline() {
  return m_animationWindow ? m_animationWindow->GetTimeline() : nullptr;
}

wxSizer* CCINED_Window::GetTimelineSizer() { return m_animationWindow ? m_animationWindow->GetTracksSizer() : nullptr; }

// Without the animation pane, time is read from and written to the base class's own hooks.
int CCINED_Window::GetTime() { return m_animationWindow ? m_animationWindow->GetTime() : CCINED_WindowHooks::GetTime(); }

void CCINED_Window::SetTime(int milliseconds) {
  if (m_animationWindow)
    m_animationWindow->SetTime(milliseconds);
  else
    CCINED_WindowHooks::SetTime(milliseconds);
}

bool CCINED_Window::IsTimelineBusy() { return m_animationWindow && m_animationWindow->IsTimelineBusy(); }

void CCINED_Window::UpdateSpeedSlider() {
  if (m_animationWindow) m_animationWindow->UpdateSpeedSlider();
}

void CCINED_Window::UpdateLengthText() {
  if (m_animationWindow) m_animationWindow->UpdateLengthText();
}

void CCINED_Window::ShowEvent(CPropertiesContainer* event, CLevelObject* object) {
  if (m_propertiesWindow) m_propertiesWindow->GetGridManager()->ShowEvent(event, object);
}

void CCINED_Window::RefreshEventProperty(CBaseProperty* property) {
  if (m_propertiesWindow) m_propertiesWindow->GetGridManager()->RefreshProperty(property);
}

void CCINED_Window::FocusAnimationWindow() {
  if (m_animationWindow) m_animationWindow->SetFocus();
}
