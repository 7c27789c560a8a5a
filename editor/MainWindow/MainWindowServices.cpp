/*
 * Holds the main window's state for the level code and passes requests on to the level windows.
 * The constructor publishes the object through sInstance, and GetInstance hands it out until the
 * destructor withdraws it. Status texts and tool states live in maps where an entry that was never
 * set reads as empty or off. Cursor and redraw requests go to each registered level window in
 * turn. EnterSelectionMode works through the virtual ToggleTool and UpdateLayout, so a derived
 * window's overrides take part.
 */
#include "MainWindow/MainWindowServices.h"

#include <wx/app.h>
#include <wx/window.h>

#include "LevelWindow/LevelCanvas.h"
#include "LevelWindow/LevelWindow.h"
#include "LevelWindow/SnapManager.h"
#include "LogManager/LogManager.h"
#include "MainWindow/CameraProperties.h"
#include "LevelWindow/OrvaneCanvas.h"
#include "MainWindow/EditorProperties.h"
#include "tbx/core/assert.h"

namespace {
CMainWindowServices* sInstance = nullptr;

// The transform tools of the main tool bar form one radio group.
bool IsTransformTool(int commandId) { return commandId >= 6059 && commandId <= 6063; }
}  // namespace

CMainWindowServices::CMainWindowServices() {
  TBX_ASSERT_MSG(sInstance == nullptr, "0 == Singleton");
  sInstance = this;
}

// Defined here, where CSnapManager is a complete type, because the unique_ptr in the header only
// sees a forward declaration. An instance that is not the registered one leaves the registration
// alone.
CMainWindowServices::~CMainWindowServices() {
  if (sInstance == this) sInstance = nullptr;
}

CMainWindowServices* CMainWindowServices::GetInstance() { return sInstance; }

void CMainWindowServices::SetStatusField(const wxString& text, int field) { m_statusFields[field] = text; }

// Uses find rather than operator[], so asking for an unset field returns an empty text and adds no
// entry.
wxString CMainWindowServices::GetStatusField(int field) const {
  auto it = m_statusFields.find(field);
  return it == m_statusFields.end() ? wxString() : it->second;
}

void CMainWindowServices::SetCanvasCursor(int stockCursor) {
  for (CLevelWindow* window : m_levelWindows)
    if (window) window->SetCanvasCursor(stockCursor);
}

void CMainWindowServices::RedrawViewports() {
  for (CLevelWindow* window : m_levelWindows)
    if (window && window->GetCanvas()) window->GetCanvas()->RequestDraw();
}

void CMainWindowServices::ToggleTool(int commandId, bool on) {
  // The whole group is cleared before the one tool is set: turning 6061 on clears 6059 to 6063,
  // then sets 6061. Turning a radio tool off clears just that tool, which can leave the group with
  // none on.
  if (on && IsTransformTool(commandId))
    for (int id = 6059; id <= 6063; ++id) m_toggledTools[id] = false;
  m_toggledTools[commandId] = on;
}

bool CMainWindowServices::IsToolToggled(int commandId) const {
  auto it = m_toggledTools.find(commandId);
  return it != m_toggledTools.end() && it->second;
}

// The unique_ptr keeps ownership, so callers must not delete the result.
CSnapManager* CMainWindowServices::GetSnapManager() {
  if (!m_snapManager) m_snapManager = std::make_unique<CSnapManager>();
  return m_snapManager.get();
}

bool CMainWindowServices::IsFocused() const {
  const wxWindow* focus = wxWindow::FindFocus();
  const wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
  // The cast is needed because wxGetTopLevelParent takes a non-const window; nothing is modified.
  return focus != nullptr && top != nullptr && wxGetTopLevelParent(const_cast<wxWindow*>(focus)) == top;
}

void CMainWindowServices::EditScript(CLevelObject*, CBaseProperty*) {
  EditorLogWarning("Edit script: the script window is not available in this build");
}

void CMainWindowServices::OpenCinematicEditor() {
  EditorLogWarning("Edit Cinematic: there is no main window to open the cinematic editor in");
}

void CMainWindowServices::OpenSpawnManager() {
  EditorLogWarning("Open Spawn Manager: there is no main window to open the spawn manager in");
}

void CMainWindowServices::SelectCameraScheme(int scheme) {
  const CEditorProperties* settings = CEditorProperties::GetSingleton();
  if (CCameraProperties* level = settings ? settings->GetCameraProperties(0) : nullptr) level->SetScheme(scheme);
}

void CMainWindowServices::EnterSelectionMode() {
  ToggleTool(kSelectToolId, true);
  if (CEditorProperties* settings = CEditorProperties::GetSingleton()) {
    settings->SetInsertObjectTemplate(false);
    settings->SetInsertObjectClone(false);
    settings->SetInsertRandomRotation(false);
    settings->SetInsertRandomScale(false);
  }
  SetCanvasCursor(COrvaneCanvas::kCursorArrow);
  UpdateLayout();
}
