// Link and align modes of the level manager.
#include "Components/BaseProperty.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "LevelWindow/OrvaneCanvas.h"
#include "MainWindow/EditorProperties.h"
#include "MainWindow/MainWindowServices.h"

// The object test matters as much as the flag: callers go on to use the property as an object
// property.
bool CLevelManager::IsLinkProperty(const CBaseProperty* property) {
  return property != nullptr && property->HasPropertyFlags(PROPERTY_LINK_SELECTION) && property->IsObject();
}

// The object must not be null, but it may lack a template. RefreshLinks uses this to pass over
// objects without links cheaply.
bool CLevelManager::HasLinkProperty(const CLevelObject* object) {
  const CGameObjectTemplate* copy = object->GetTemplate();
  if (copy == nullptr) return false;
  for (const CBaseProperty* property : copy->GetProperties())
    if (IsLinkProperty(property)) return true;
  return false;
}

namespace {

// Status field 0 and the cursor of the four level canvases.
void ShowEditorMode(const wxString& text, int cursor) {
  CMainWindowServices* mainWindow = CMainWindowServices::GetInstance();
  // Without a main window only the display is skipped; the mode flags of the callers still change.
  if (mainWindow == nullptr) return;
  mainWindow->SetStatusField(text, 0);
  mainWindow->SetCanvasCursor(cursor);
}

}  // namespace

int CLevelManager::SetAddLinkMode(bool on) {
  if (!on) {
    m_linkMode = false;
    ShowEditorMode("Standard Editor Mode", COrvaneCanvas::kCursorArrow);
    return 0;
  }
  CEditorProperties* settings = CEditorProperties::GetSingleton();
  // Without settings the tool counts as 1, which lies outside the range tested next, so the null
  // pointer is not used inside the block.
  const int tool = settings ? settings->GetTransformMode() : 1;
  if (tool >= 2 && tool <= 4) {
    settings->SetTransformMode(1);
    if (CMainWindowServices* mainWindow = CMainWindowServices::GetInstance()) {
      mainWindow->HideAllControls();
      mainWindow->ToggleTool(CMainWindowServices::kSelectToolId, true);
      mainWindow->UpdateLayout();
    }
  }
  // Set after the tool has been switched, so the status text and cursor of link mode are the last
  // ones shown.
  m_linkMode = true;
  ShowEditorMode("ADD LINK MODE", COrvaneCanvas::kCursorBullseye);
  return 0;
}

void CLevelManager::SetAlignMode(bool on) {
  m_alignMode = on;
  if (on)
    ShowEditorMode("Align Mode", COrvaneCanvas::kCursorBullseye);
  else
    ShowEditorMode("Standard Editor Mode", COrvaneCanvas::kCursorArrow);
}
