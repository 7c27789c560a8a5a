// The main window's frame step, run once per idle pass, and the focus tests
// that decide whether the editor keeps drawing.
#include "MainWindow/MainWindow.h"

#include <algorithm>
#include <limits>

#include <wx/app.h>
#include <wx/aui/floatpane.h>
#include <wx/dialog.h>

#include "CinematicEditor/CINED_Window.h"
#include "LevelManager/LevelManager.h"
#include "LevelWindow/LevelCanvas.h"
#include "LevelWindow/LevelWindow.h"
#include "MainWindow/EditorProperties.h"
#include "MainWindow/MultiWindow.h"
#include "Orvane/MainOrvaneDevice.h"
#include "SpriteManager/SpriteManagerWindow.h"
#include "tbx/core/time.h"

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

}  // namespace

void MainWindow::SetFrameClock(FrameClock clock) { sClock = clock ? clock : &tbx::GetMilliseconds; }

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
    // A floating pane is walked through to the frame it belongs to.
    const bool topLevel = wxDynamicCast(current, wxFrame) != nullptr || wxDynamicCast(current, wxDialog) != nullptr;
    if (topLevel && wxDynamicCast(current, wxAuiFloatingFrame) == nullptr) return false;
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
    if (CCINED_AnimationPanel* panel = m_pCinematicEditor->GetAnimationPanel()) panel->Advance(ClampToInt(elapsed));

  if (IsFocused()) {
    // The viewport whose canvas has the focus becomes the active one before
    // any draws: when the focus moves on, the one that had it does not draw
    // once more in this step.
    const wxWindow* focused = sFocus();
    for (int i = 0; i < 4; ++i) {
      CLevelWindow* window = GetLevelWindow(i);
      if (window != nullptr && focused != nullptr && focused == window->GetCanvas()) {
        std::fill(std::begin(m_activeViewport), std::end(m_activeViewport), false);
        m_activeViewport[i] = true;
      }
    }
    CLevelWindow* active = GetLevelWindow(GetActiveViewport());
    // A canvas has no GL state until the frame is on screen (InitViewports).
    if (active && active->IsCanvasInitialized()) active->RenderCanvas();
    m_lastElapsedMs = static_cast<uint32_t>(std::min<uint64_t>(elapsed, std::numeric_limits<uint32_t>::max()));
    if (CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton())
      device->Animate(static_cast<int64_t>(elapsed));
    if (level && settings && settings->IsAnimateObjects()) level->UpdateObjects(ClampToInt(elapsed));
  }

  if (m_pSpriteManagerWindow) m_pSpriteManagerWindow->Tick();
}
