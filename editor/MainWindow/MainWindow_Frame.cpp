// The main window's frame step, run once per idle pass, the focus tests, and
// what decides when the next frame is due: the editor draws a viewport when
// its picture is out of date and otherwise waits for input or, while
// something animates, for the frame clock.
#include <algorithm>
#include <limits>

#include <wx/app.h>
#include <wx/aui/framemanager.h>  // before floatpane.h, which uses its classes
#include <wx/aui/floatpane.h>
#include <wx/dialog.h>
#include <wx/eventfilter.h>

#include "CinematicEditor/CINED_Manager.h"
#include "CinematicEditor/CINED_Window.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "LevelWindow/LevelCanvas.h"
#include "LevelWindow/LevelWindow.h"
#include "MainWindow/EditorProperties.h"
#include "MainWindow/MainWindow.h"
#include "MainWindow/MultiWindow.h"
#include "Orvane/MainOrvaneDevice.h"
#include "SpriteManager/SpriteManagerWindow.h"
#include "orvane/CTaskHandler.h"
#include "tbx/core/time.h"
#include "tbx/task/taskManager.h"

namespace {

wxWindow* ToolkitFocus() { return wxWindow::FindFocus(); }

// The framework's 64-bit monotonic clock: it neither wraps nor jumps with the
// wall clock.
MainWindow::FrameClock sClock = &tbx::GetMilliseconds;
MainWindow::FocusSource sFocus = &ToolkitFocus;
// The time of the last autosave attempt, shared by the process.
uint64_t sLastAutosaveMs = 0;

int ClampToInt(uint64_t value) {
  return static_cast<int>(std::min<uint64_t>(value, std::numeric_limits<int>::max()));
}

// True while the engine has loads on their way: work queued for its worker
// or for this thread, or a worker still busy. Their results reach the scene
// in later frame steps, and nothing else wakes the editor for them.
bool IsEngineLoading() {
  const tbx::TaskManager& background = orvane::getBackgroundTaskManager();
  return background.HasWork() || background.GetAwakeCount() > 0 || orvane::getRenderTaskManager().HasWork() ||
         orvane::getExtensionTaskManager().HasWork();
}

// Input that may change what the viewports show: buttons, wheel, keys, and
// menu and tool commands, anywhere in the program. A plain mouse motion
// asks only the canvas under it (the canvas does that itself).
class CInputWatch : public wxEventFilter {
 public:
  explicit CInputWatch(MainWindow& window) : m_window(window) { wxEvtHandler::AddFilter(this); }
  ~CInputWatch() override { wxEvtHandler::RemoveFilter(this); }
  CInputWatch(const CInputWatch&) = delete;
  CInputWatch& operator=(const CInputWatch&) = delete;

  int FilterEvent(wxEvent& event) override {
    const wxEventType type = event.GetEventType();
    const bool input = type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_UP || type == wxEVT_LEFT_DCLICK ||
                       type == wxEVT_MIDDLE_DOWN || type == wxEVT_MIDDLE_UP || type == wxEVT_MIDDLE_DCLICK ||
                       type == wxEVT_RIGHT_DOWN || type == wxEVT_RIGHT_UP || type == wxEVT_RIGHT_DCLICK ||
                       type == wxEVT_MOUSEWHEEL || type == wxEVT_KEY_DOWN || type == wxEVT_KEY_UP ||
                       type == wxEVT_CHAR || type == wxEVT_MENU;
    if (input) m_window.RedrawViewports();
    return Event_Skip;
  }

 private:
  MainWindow& m_window;
};

}  // namespace

void MainWindow::StartFrameClocks() {
  m_inputWatch = std::make_unique<CInputWatch>(*this);
  m_frameClock.SetOwner(this);
  m_housekeepingClock.SetOwner(this);
  Bind(wxEVT_TIMER, &MainWindow::OnFrameClock, this, m_frameClock.GetId());
  Bind(wxEVT_TIMER, &MainWindow::OnHousekeepingClock, this, m_housekeepingClock.GetId());
  m_housekeepingClock.Start(kHousekeepingIntervalMs);
}

void MainWindow::StopFrameClocks() {
  m_frameClock.Stop();
  m_housekeepingClock.Stop();
  m_inputWatch.reset();
}

void MainWindow::OnFrameClock(wxTimerEvent&) {
  for (int i = 0; i < 4; ++i)
    if (CLevelWindow* window = GetLevelWindow(i)) window->GetCanvas()->RequestDraw();
  wxWakeUpIdle();
}

void MainWindow::OnHousekeepingClock(wxTimerEvent&) { wxWakeUpIdle(); }

bool MainWindow::NeedsAnotherFrame() const {
  if (!COrvaneCanvas::IsRenderingEnabled()) return false;
  for (int i = 0; i < 4; ++i) {
    const CLevelWindow* window = GetLevelWindow(i);
    if (window && window->IsCanvasInitialized() && window->GetCanvas()->IsDrawPending() &&
        window->GetCanvas()->IsShownOnScreen())
      return true;
  }
  return false;
}

bool MainWindow::IsAnimating() const {
  if (m_pCinematicEditor) {
    CCINED_Manager* cinematic = CCINED_Manager::GetSingleton();
    if (cinematic && !cinematic->IsPaused() && cinematic->GetCinematicObject()) return true;
  }
  const CEditorProperties* settings = CEditorProperties::GetSingleton();
  const CLevelManager* level = CLevelManager::GetSingleton();
  return settings && settings->IsAnimateObjects() && level && level->HasAnimation();
}

void MainWindow::SetFrameClock(FrameClock clock) { sClock = clock ? clock : &tbx::GetMilliseconds; }

uint64_t MainWindow::GetFrameClockMs() { return sClock(); }

void MainWindow::SetFocusSource(FocusSource source) { sFocus = source ? source : &ToolkitFocus; }

uint64_t MainWindow::GetLastAutosaveMs() { return sLastAutosaveMs; }

int MainWindow::GetActiveViewport() const {
  for (int i = 0; i < 4; ++i)
    if (m_activeViewport[i]) return i;
  return 0;
}

bool MainWindow::HasProgramFocus() const {
  // The toolkit knows a focused window only while the keyboard focus is in
  // one of this program's windows; a window of another program leaves it
  // null. No debug line is written: this runs on every idle pass.
  return wxTheApp != nullptr && wxTheApp->GetTopWindow() != nullptr && sFocus() != nullptr;
}

bool MainWindow::ContainsFocus(const wxWindow* window) {
  if (window == nullptr) return false;
  for (const wxWindow* current = sFocus(); current != nullptr; current = current->GetParent()) {
    if (current == window) return true;
    // A floating pane is walked through to the frame it belongs to; a pop-up
    // is walked through to its owner. The window's class is asked of the
    // window itself: wxDynamicCast first casts its argument down to the class
    // in question, which is undefined for a window of another class (a canvas
    // is no frame).
    const bool frameOrDialog = current->IsKindOf(wxCLASSINFO(wxFrame)) || current->IsKindOf(wxCLASSINFO(wxDialog));
    if (frameOrDialog && !current->IsKindOf(wxCLASSINFO(wxAuiFloatingFrame))) return false;
  }
  return false;
}

bool MainWindow::IsFocused() const {
  return ContainsFocus(this) || (m_pCinematicEditor && ContainsFocus(m_pCinematicEditor));
}

void MainWindow::UpdateFrame() {
  const uint64_t now = sClock();
  const uint64_t elapsed = m_hasTicked && now > m_lastTickMs ? now - m_lastTickMs : 0;
  CLevelManager* level = CLevelManager::GetSingleton();
  CEditorProperties* settings = CEditorProperties::GetSingleton();

  if (level) level->UpdateObjectStatistics(GetMeshInfoWindow());

  const bool first = !m_hasTicked;
  m_lastTickMs = now;
  m_hasTicked = true;
  if (first) sLastAutosaveMs = now;

  // The interval is in seconds and may be anything the settings file holds:
  // the product is taken in 64 bits.
  if (settings && settings->IsAutoSave()) {
    const int64_t sinceLast = static_cast<int64_t>(now - sLastAutosaveMs);
    if (sinceLast > static_cast<int64_t>(settings->GetAutoSaveInterval()) * 1000) {
      // A due autosave that cannot run waits a whole interval, like one that ran.
      sLastAutosaveMs = now;
      if (level && !level->GetLevelFullPath().empty() && HasProgramFocus()) level->Save(true);
    }
  }

  if (m_pMultiWindow) m_pMultiWindow->Tick();
  CheckBuiltinPlacement();
  if (m_pCinematicEditor)
    if (CCINED_Manager* cinematic = CCINED_Manager::GetSingleton()) {
      const int before = cinematic->GetLastAppliedTime();
      cinematic->Advance(ClampToInt(elapsed));
      // The cinematic moved its objects: playing, or its cursor dragged.
      if (cinematic->GetLastAppliedTime() != before) RedrawViewports();
    }

  const bool focused = IsFocused();
  if (focused) {
    // The viewport whose canvas has the focus becomes the active one.
    const wxWindow* focus = sFocus();
    for (int i = 0; i < 4; ++i) {
      CLevelWindow* window = GetLevelWindow(i);
      if (window != nullptr && focus != nullptr && focus == window->GetCanvas()) {
        std::fill(std::begin(m_activeViewport), std::end(m_activeViewport), false);
        m_activeViewport[i] = true;
      }
    }
  }
  // Every viewport on screen whose picture is out of date draws, focused or
  // not; the others keep their picture. A canvas has no GL state until the
  // frame is on screen (InitViewports).
  for (int i = 0; i < 4; ++i) {
    CLevelWindow* window = GetLevelWindow(i);
    if (window && window->IsCanvasInitialized() && window->GetCanvas()->IsDrawPending() &&
        window->GetCanvas()->IsShownOnScreen())
      window->RenderCanvas();
  }
  if (focused) {
    m_lastElapsedMs = static_cast<uint32_t>(std::min<uint64_t>(elapsed, std::numeric_limits<uint32_t>::max()));
    if (CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton())
      device->Animate(static_cast<int64_t>(elapsed));
    if (level && settings && settings->IsAnimateObjects()) level->UpdateObjects(ClampToInt(elapsed));
    // A camera that moved while it animated (keys held, a wheel notch, a new
    // view mode, a drag) needs its viewport drawn again.
    for (int i = 0; i < 4; ++i) {
      CLevelWindow* window = GetLevelWindow(i);
      if (window && window->IsCanvasInitialized() && window->GetCanvas()->HasViewChanged())
        window->GetCanvas()->RequestDraw();
    }
  }
  // While something animates the frame clock paces the pictures; once it
  // stops, one last picture shows where it ended. Loads reach the scene
  // whether the editor has the focus or not.
  const bool animating = IsEngineLoading() || (focused && IsAnimating());
  if (animating && !m_frameClock.IsRunning()) {
    m_frameClock.Start(kFrameIntervalMs);
  } else if (!animating && m_frameClock.IsRunning()) {
    m_frameClock.Stop();
    RedrawViewports();
  }

  if (m_pSpriteManagerWindow) m_pSpriteManagerWindow->Tick();
}
