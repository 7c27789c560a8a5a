#include "MainWindow/MainWindowServices.h"

#include "LevelWindow/LevelWindow.h"
#include "LevelWindow/SnapManager.h"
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

CMainWindowServices::~CMainWindowServices() {
  if (sInstance == this) sInstance = nullptr;
}

CMainWindowServices* CMainWindowServices::GetInstance() { return sInstance; }

void CMainWindowServices::SetStatusField(const wxString& text, int field) { m_statusFields[field] = text; }

wxString CMainWindowServices::GetStatusField(int field) const {
  auto it = m_statusFields.find(field);
  return it == m_statusFields.end() ? wxString() : it->second;
}

void CMainWindowServices::SetCanvasCursor(int stockCursor) {
  for (CLevelWindow* window : m_levelWindows)
    if (window) window->SetCanvasCursor(stockCursor);
}

void CMainWindowServices::ToggleTool(int commandId, bool on) {
  if (on && IsTransformTool(commandId))
    for (int id = 6059; id <= 6063; ++id) m_toggledTools[id] = false;
  m_toggledTools[commandId] = on;
}

bool CMainWindowServices::IsToolToggled(int commandId) const {
  auto it = m_toggledTools.find(commandId);
  return it != m_toggledTools.end() && it->second;
}

CSnapManager* CMainWindowServices::GetSnapManager() {
  if (!m_snapManager) m_snapManager = std::make_unique<CSnapManager>();
  return m_snapManager.get();
}
