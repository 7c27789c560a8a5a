// The spawn manager's dialog: loading the grid from the spawn-manager
// object's "SpawnManager" component, the buttons and the wave menu, and the
// write-back when it closes.
#include "ToolWindows/SpawnManagerWindow.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <wx/button.h>
#include <wx/grid.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/utils.h>

#include "Components/ArrayProperties.h"
#include "Components/PropertiesContainer.h"
#include "Components/ScalarProperties.h"
#include "Components/TextProperties.h"
#include "Forms/FormBase.h"
#include "GameObjects/EnumDefinition.h"
#include "GameObjects/GameObjectsManager.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "LogManager/LogManager.h"
#include "MainWindow/EditorProperties.h"
#include "MainWindow/MainWindow.h"
#include "WxEx/EzGrid.h"

namespace {

// Copies the "SpawnManager" component of the level's link object into a CSPM_WaveGrid, lets
// buttons and a menu edit that copy, and rebuilds the component's arrays from it on closing. The
// component holds two parallel arrays: entry k in the "Enemies" of a wave belongs to element k of
// "EnemySpawns", and loading, pruning and writing all keep to that pairing. The object is
// remembered by id and looked up again for each use, since it may vanish while the dialog is open.
// Nothing is written unless loading found both arrays, because writing empties them first.
const wxString kSpawnManagerNone = "[none]";
// The element properties' names, made once: they are looked up for every
// cell.
const wxString kSpawnManagerEnemySpawn = "EnemySpawn";
const wxString kSpawnManagerEnemies = "Enemies";
const wxString kSpawnManagerEnemyTemplate = "EnemyTemplate";
const wxString kSpawnManagerSpawnDelay = "SpawnDelay";
const wxString kSpawnManagerRunWayPoint = "RunWayPoint";
const wxString kSpawnManagerEnemiesGroup = "EnemiesGroup";
const wxString kSpawnManagerEnemiesLessThan = "EnemiesLessThan";

// One presenter serves all windows. The function-local static is made on first use, so it does not
// depend on the order in which globals are initialised.
CSpawnManagerWindow::MenuPresenter& SpawnManagerMenuPresenter() {
  static CSpawnManagerWindow::MenuPresenter presenter;
  return presenter;
}

// "[none]", then the names of the descendants of parent (depth first, each
// before its own children) whose template is the named one.
wxArrayString SpawnManagerObjectList(const CLevelObject* parent, const wxString& templateName) {
  // Only real names are gathered here; the grid's constructor puts "[none]" in front of them.
  wxArrayString names;
  const CLevelManager* level = CLevelManager::GetSingleton();
  if (level == nullptr || parent == nullptr) return names;
  std::vector<CLevelObject*> objects;
  level->GetAllObjects(objects, const_cast<CLevelObject*>(parent));
  for (const CLevelObject* object : objects)
    if (object->GetTemplateName() == templateName) names.Add(object->GetName());
  return names;
}

// The choices are the values of the enum "SpawnManagerTemplates". Without the manager or that enum
// the list is empty, and "[none]" is then the only choice in the template cells.
wxArrayString SpawnManagerTemplateList() {
  wxArrayString names;
  const CGameObjectsManager* objects = CGameObjectsManager::GetSingleton();
  const CEnumDefinition* templates = objects ? objects->FindEnum("SpawnManagerTemplates") : nullptr;
  if (templates)
    for (const wxString& name : templates->GetValues()) names.Add(name);
  return names;
}

// The value of an object-reference property, -1 when it is missing or of
// another kind.
int SpawnManagerObjectId(CBaseProperty* property) {
  return property && property->IsObject() ? property->AsObject()->GetValue() : -1;
}

// A missing property, or one of another kind, is passed over silently, so a component with a
// differing layout is filled as far as it fits.
void SetSpawnManagerObjectId(CBaseProperty* property, int id) {
  if (property && property->IsObject()) property->AsObject()->SetValue(id);
}

void SetSpawnManagerInt(CBaseProperty* property, int value) {
  if (property && property->IsInt()) property->AsInt()->SetValue(value);
}

// Empties an array through its element removal.
void EmptySpawnManagerArray(CArrayProperty* array) {
  while (array->GetElementCount() > 0) array->RemoveElement(0);
}

}  // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(CSpawnManagerWindow, wxDialog)
  EVT_CLOSE(CSpawnManagerWindow::OnClose)
  EVT_GRID_CELL_RIGHT_CLICK(CSpawnManagerWindow::OnGridRightClick)
  EVT_GRID_LABEL_RIGHT_CLICK(CSpawnManagerWindow::OnGridRightClick)
  EVT_GRID_LABEL_LEFT_CLICK(CSpawnManagerWindow::OnGridLabelLeftClick)
  EVT_MENU(CSPM_WaveGrid::kDeleteWaveId, CSpawnManagerWindow::OnRemoveWave)
  EVT_MENU(CSPM_WaveGrid::kCutWaveId, CSpawnManagerWindow::OnCutWave)
  EVT_MENU(CSPM_WaveGrid::kCopyWaveId, CSpawnManagerWindow::OnCopyWave)
  EVT_MENU(CSPM_WaveGrid::kPasteAboveId, CSpawnManagerWindow::OnPasteWave)
  EVT_MENU(CSPM_WaveGrid::kPasteBelowId, CSpawnManagerWindow::OnPasteWave)
wxEND_EVENT_TABLE()
// clang-format on

void CSpawnManagerWindow::SetMenuPresenter(MenuPresenter presenter) {
  // While a presenter is set, the wave menu goes to it instead of being popped up; an empty one
  // brings the normal popup back.
  SpawnManagerMenuPresenter() = std::move(presenter);
}

// The constructor can stop early, without a link object or when that object has no parent. m_waves
// is then null and the dialog stays bare, which is why the other methods test m_waves before using
// it.
CSpawnManagerWindow::CSpawnManagerWindow()
    : wxDialog(nullptr, wxID_ANY, "SpawnManager", wxDefaultPosition, wxSize(800, 300),
               wxDEFAULT_FRAME_STYLE | wxCLIP_CHILDREN) {
  if (CEditorProperties* settings = CEditorProperties::GetSingleton()) {
    SetPosition(settings->GetSpawnManagerWindowPosition());
    SetSize(settings->GetSpawnManagerWindowSize());
  }
  const CLevelManager* level = CLevelManager::GetSingleton();
  CLevelObject* object = level ? level->GetLinkObject() : nullptr;
  if (object == nullptr) return;
  m_objectId = object->GetId();
  // The waypoints and groups are looked for under the parent; the level's
  // root alone has none.
  if (object->GetParent() == nullptr) {
    EditorLogError("Spawn Manager MUST be child of a group");
    return;
  }
  // The three choice lists are gathered once, here. Refreshing the spawns later changes columns
  // only, so waypoints or groups added meanwhile show up when the dialog is next opened.
  m_waves = std::make_unique<CSPM_WaveGrid>(this, SpawnManagerTemplateList(),
                                            SpawnManagerObjectList(object->GetParent(), "Waypoint"),
                                            SpawnManagerObjectList(object->GetParent(), "EnemiesGroup"));
  // If the component cannot be read, the grid still appears with its headers, but m_loaded stays
  // false and nothing will be written back.
  LoadFromObject(object);

  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(m_waves->GetGrid(), 1, wxEXPAND);
  CreateButtons(top);
  SetSizer(top);
  Layout();
}

// Position and size are stored here, so they are kept however the window comes to be destroyed.
CSpawnManagerWindow::~CSpawnManagerWindow() {
  if (CEditorProperties* settings = CEditorProperties::GetSingleton()) {
    settings->SetSpawnManagerWindowPosition(GetPosition());
    settings->SetSpawnManagerWindowSize(GetSize());
  }
}

void CSpawnManagerWindow::CreateButtons(wxSizer* top) {
  auto* panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  using Handler = void (CSpawnManagerWindow::*)(wxCommandEvent&);
  // "Append Wave" has to stay first: the loop remembers the first button it makes as
  // m_pAppendButton, which takes the focus before a write.
  const std::pair<const char*, Handler> buttons[] = {
      {"Append Wave", &CSpawnManagerWindow::OnAppendWave},
      {"Remove Selected Wave", &CSpawnManagerWindow::OnRemoveWave},
      {"Move Wave Up", &CSpawnManagerWindow::OnMoveWaveUp},
      {"Move Wave Down", &CSpawnManagerWindow::OnMoveWaveDown},
      {"Refresh EnemySpawns", &CSpawnManagerWindow::OnRefreshEnemySpawns}};
  for (const auto& [label, handler] : buttons) {
    auto* button = new wxButton(panel, wxID_ANY, label);
    FormAdd(row, button, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    // Bound on the dialog by the button's id: nothing is left to undo when
    // the buttons go before the dialog.
    Bind(wxEVT_BUTTON, handler, this, button->GetId());
    if (m_pAppendButton == nullptr) m_pAppendButton = button;
  }
  panel->SetSizer(row);
  top->Add(panel, 0, wxEXPAND);
}

// Gives null when no object was linked at construction or when the object has since been deleted,
// so each caller has to test the result.
CLevelObject* CSpawnManagerWindow::GetObject() const {
  const CLevelManager* level = CLevelManager::GetSingleton();
  return level && m_objectId >= 0 ? level->GetObjectById(m_objectId) : nullptr;
}

// Both results are null whenever this returns false. They are set only after both properties
// proved to be arrays, so a caller never gets one without the other.
bool CSpawnManagerWindow::FindSpawnProperties(const CLevelObject* object, CArrayProperty*& spawns,
                                              CArrayProperty*& waves) {
  spawns = nullptr;
  waves = nullptr;
  const CGameObjectTemplate* copy = object ? object->GetTemplate() : nullptr;
  if (copy == nullptr || copy->FindComponent("SpawnManager") == nullptr) return false;
  CBaseProperty* spawnsProperty = copy->FindProperty("EnemySpawns", "SpawnManager");
  CBaseProperty* wavesProperty = copy->FindProperty("Waves", "SpawnManager");
  if (spawnsProperty == nullptr || !spawnsProperty->IsArrayProperty() || wavesProperty == nullptr ||
      !wavesProperty->IsArrayProperty())
    return false;
  spawns = spawnsProperty->AsArrayProperty();
  waves = wavesProperty->AsArrayProperty();
  return true;
}

// A null array gives null, so lookups into nested arrays can be chained without a test at each
// step.
CBaseProperty* CSpawnManagerWindow::FindElementProperty(const wxString& name, const CArrayProperty* array, int i) {
  const CPropertiesContainer* element = array ? array->GetElement(i) : nullptr;
  return element ? element->FindPropertyByName(name) : nullptr;
}

CArrayProperty* CSpawnManagerWindow::FindElementArray(const wxString& name, const CArrayProperty* array, int i) {
  CBaseProperty* property = FindElementProperty(name, array, i);
  return property && property->IsArrayProperty() ? property->AsArrayProperty() : nullptr;
}

// Looks at direct children only, not at deeper descendants. With includeSelf the spawn manager
// object may itself serve as a spawn.
CLevelObject* CSpawnManagerWindow::FindSpawnObject(int id, bool includeSelf) const {
  CLevelObject* object = GetObject();
  if (object == nullptr) return nullptr;
  if (includeSelf && id == object->GetId()) return object;
  for (CLevelObject* child : object->GetChildren())
    if (child->GetId() == id) return child;
  return nullptr;
}

// Searches the component's array and not the grid, so columns added in the dialog are not found
// until they are written. The first match wins.
int CSpawnManagerWindow::FindEnemySpawnIndex(int id) const {
  CArrayProperty* spawns = nullptr;
  CArrayProperty* waves = nullptr;
  if (!FindSpawnProperties(GetObject(), spawns, waves)) return -1;
  for (int i = 0; i < spawns->GetElementCount(); ++i)
    if (SpawnManagerObjectId(FindElementProperty(kSpawnManagerEnemySpawn, spawns, i)) == id) return i;
  return -1;
}

void CSpawnManagerWindow::LoadFromObject(CLevelObject* object) {
  CArrayProperty* spawns = nullptr;
  CArrayProperty* waves = nullptr;
  if (!FindSpawnProperties(object, spawns, waves)) return;
  // Set only once both arrays are known to exist; WriteGrid relies on it before emptying them.
  m_loaded = true;
  // The order matters. Pruning first makes element k and column k the same spawn, and the columns
  // must exist before the waves, since cells outside the grid are not written.
  PruneMissingSpawns(spawns, waves);
  // The grid lays itself out and repaints once, after the last cell.
  wxGridUpdateLocker batch(m_waves ? m_waves->GetGrid() : nullptr);
  LoadSpawnColumns(object, spawns);
  LoadWaves(waves);
}

// Changes the component itself, already at load time. With spawns A, B and C and B gone, entry 1
// is removed from each wave that has one, then spawn 1 itself; C becomes element 1 and is examined
// next because i stays put.
void CSpawnManagerWindow::PruneMissingSpawns(CArrayProperty* spawns, CArrayProperty* waves) const {
  for (int i = 0; i < spawns->GetElementCount();) {
    // An element without its "EnemySpawn" names no object and goes too.
    if (FindSpawnObject(SpawnManagerObjectId(FindElementProperty(kSpawnManagerEnemySpawn, spawns, i)), true)) {
      ++i;
      continue;
    }
    for (int w = 0; w < waves->GetElementCount();) {
      CArrayProperty* enemies = FindElementArray(kSpawnManagerEnemies, waves, w);
      // A shorter wave has no entry for this spawn and is left as it is.
      if (enemies && enemies->GetElementCount() > i) {
        enemies->RemoveElement(i);
        // A wave that loses its last entry is dropped whole. w then already points at the
        // following wave, so it must not advance.
        if (enemies->GetElementCount() == 0) {
          waves->RemoveElement(w);
          continue;
        }
      }
      ++w;
    }
    spawns->RemoveElement(i);
  }
}

// Columns follow the order of the array, which is what lets LoadWaves use an entry's index as its
// column.
void CSpawnManagerWindow::LoadSpawnColumns(const CLevelObject* object, const CArrayProperty* spawns) {
  for (int i = 0; i < spawns->GetElementCount(); ++i)
    if (const CLevelObject* spawn =
            FindSpawnObject(SpawnManagerObjectId(FindElementProperty(kSpawnManagerEnemySpawn, spawns, i)), true))
      m_waves->AddSpawnColumns(spawn->GetName());
  // Children added since the last edit become new spawns at the right.
  for (const CLevelObject* child : object->GetChildren())
    if (FindEnemySpawnIndex(child->GetId()) < 0 && !child->IsGroup() && child->GetTemplateName() != "EnemiesGroup")
      m_waves->AddSpawnColumns(child->GetName());
}

void CSpawnManagerWindow::LoadWaves(const CArrayProperty* waves) {
  const CLevelManager* level = CLevelManager::GetSingleton();
  // A reference to an object that no longer exists shows as "[none]", and so is written back as
  // -1.
  const auto objectName = [level](CBaseProperty* property) {
    const CLevelObject* object = level ? level->GetObjectById(SpawnManagerObjectId(property)) : nullptr;
    return object ? object->GetName() : kSpawnManagerNone;
  };
  for (int i = 0; i < waves->GetElementCount(); ++i) {
    // The new row comes with defaults, and these remain wherever the component lacks a property or
    // has one of an unexpected kind.
    m_waves->AppendWave();
    const int wave = m_waves->GetWaveCount() - 1;
    const CArrayProperty* enemies = FindElementArray(kSpawnManagerEnemies, waves, i);
    // Entries beyond the spawn columns have no cells: they are left out.
    const int count = enemies ? std::min(enemies->GetElementCount(), m_waves->GetSpawnCount()) : 0;
    for (int j = 0; j < count; ++j) {
      CBaseProperty* templ = FindElementProperty(kSpawnManagerEnemyTemplate, enemies, j);
      if (templ && templ->IsTemplate()) {
        const wxString name = templ->AsTemplate()->GetTemplateName();
        // An unset template has an empty name, which is shown as the list's "[none]" entry.
        m_waves->SetTemplateCell(wave, j, name.empty() ? kSpawnManagerNone : name);
      }
      CBaseProperty* delay = FindElementProperty(kSpawnManagerSpawnDelay, enemies, j);
      if (delay && delay->IsInt()) m_waves->SetDelayCell(wave, j, delay->AsInt()->GetValue());
      if (CBaseProperty* waypoint = FindElementProperty(kSpawnManagerRunWayPoint, enemies, j))
        m_waves->SetRunWaypointCell(wave, j, objectName(waypoint));
    }
    if (CBaseProperty* group = FindElementProperty(kSpawnManagerEnemiesGroup, waves, i))
      m_waves->SetGroupCell(wave, objectName(group));
    CBaseProperty* lessThan = FindElementProperty(kSpawnManagerEnemiesLessThan, waves, i);
    if (lessThan && lessThan->IsInt()) m_waves->SetLessThanCell(wave, lessThan->AsInt()->GetValue());
  }
}

// Brings only the grid up to date with the object's present children; the component changes at the
// next write. A column that is dropped takes its cells in every wave with it.
void CSpawnManagerWindow::RefreshEnemySpawns() {
  const CLevelObject* object = GetObject();
  if (object == nullptr || !m_waves) return;
  std::vector<SSPM_SpawnChild> children;
  for (const CLevelObject* child : object->GetChildren())
    children.push_back({child->GetId(), child->GetName(), child->GetTemplateName() == "EnemiesGroup"});
  // The true lets a column that stands for the spawn manager object itself survive, although that
  // object is not among its own children.
  m_waves->RefreshSpawns([this](int id) { return FindSpawnObject(id, true) != nullptr; }, children);
}

// Apply and Commit write the same data; Apply also moves the focus to the append button, while
// Commit leaves the focus where it is.
bool CSpawnManagerWindow::Apply() { return WriteGrid(true); }

bool CSpawnManagerWindow::Commit() { return WriteGrid(false); }

// Everything that can fail is tested before the arrays are emptied, so a false result means that
// the component was left untouched. The object is looked up anew because it may have been deleted
// since loading.
bool CSpawnManagerWindow::WriteGrid(bool moveFocus) {
  if (!m_loaded || !m_waves) return false;
  CArrayProperty* spawns = nullptr;
  CArrayProperty* waves = nullptr;
  if (!FindSpawnProperties(GetObject(), spawns, waves)) return false;
  EzGrid* grid = m_waves->GetGrid();
  if (moveFocus && m_pAppendButton) m_pAppendButton->SetFocus();
  // The focus moves on the toolkit's clock: the edited cell is committed now.
  if (grid->IsCellEditControlEnabled()) grid->DisableCellEditControl();
  // Both arrays are rebuilt from nothing rather than patched, so removed, moved and added waves or
  // spawns need no tracking. The open cell editor has to be closed before this point, or the text
  // being typed would be lost.
  EmptySpawnManagerArray(spawns);
  EmptySpawnManagerArray(waves);
  WriteSpawns(spawns);
  WriteWaves(waves);
  return true;
}

// Element k is column k, the same index that WriteWaves uses for a wave's entries. The id comes
// from the column's header text.
void CSpawnManagerWindow::WriteSpawns(CArrayProperty* spawns) const {
  for (int k = 0; k < m_waves->GetSpawnCount(); ++k) {
    spawns->AddElement();
    SetSpawnManagerObjectId(FindElementProperty(kSpawnManagerEnemySpawn, spawns, spawns->GetElementCount() - 1),
                            m_waves->GetSpawnId(k));
  }
}

void CSpawnManagerWindow::WriteWaves(CArrayProperty* waves) const {
  for (int w = 0; w < m_waves->GetWaveCount(); ++w) {
    waves->AddElement();
    // AddElement appends, so the element just made is the last one.
    const int element = waves->GetElementCount() - 1;
    if (CArrayProperty* enemies = FindElementArray(kSpawnManagerEnemies, waves, element)) {
      // A new element may come with entries of its own: a wave holds
      // exactly one entry a spawn.
      EmptySpawnManagerArray(enemies);
      for (int k = 0; k < m_waves->GetSpawnCount(); ++k) {
        enemies->AddElement();
        const int entry = enemies->GetElementCount() - 1;
        CBaseProperty* templ = FindElementProperty(kSpawnManagerEnemyTemplate, enemies, entry);
        if (templ && templ->IsTemplate()) templ->AsTemplate()->SetTemplateName(m_waves->GetTemplateCell(w, k));
        // A delay text that is no whole number is written as 0, and a "[none]" waypoint as -1.
        SetSpawnManagerInt(FindElementProperty(kSpawnManagerSpawnDelay, enemies, entry), m_waves->GetDelay(w, k));
        SetSpawnManagerObjectId(FindElementProperty(kSpawnManagerRunWayPoint, enemies, entry), m_waves->GetRunWaypointId(w, k));
      }
    }
    SetSpawnManagerObjectId(FindElementProperty(kSpawnManagerEnemiesGroup, waves, element), m_waves->GetGroupId(w));
    SetSpawnManagerInt(FindElementProperty(kSpawnManagerEnemiesLessThan, waves, element), m_waves->GetLessThan(w));
  }
}

// The window closes even when Apply had nothing it could write. The main window is told before
// Destroy, so that it is done with this window while the window still exists.
void CSpawnManagerWindow::ApplyAndClose() {
  Apply();
  if (auto* main = dynamic_cast<MainWindow*>(CMainWindowServices::GetInstance())) main->ForgetSpawnManagerWindow();
  Destroy();
}

// The event is not skipped, so wxDialog's own close handling does not run; the window is destroyed
// instead of merely hidden.
void CSpawnManagerWindow::OnClose(wxCloseEvent&) { ApplyAndClose(); }

// Serves both cells and labels. A click on a row label has column -1, which becomes column 0 for
// the cursor; header rows and column labels have a row below 2 and get no menu.
void CSpawnManagerWindow::OnGridRightClick(wxGridEvent& event) {
  const int row = event.GetRow();
  if (!m_waves || row < 2) return;
  EzGrid* grid = m_waves->GetGrid();
  // The cursor moves before the menu opens, because the menu's commands act on the cursor's row.
  grid->SetGridCursor(row, event.GetCol() < 0 ? 0 : event.GetCol());
  grid->SelectRow(row);
  event.Skip();
  // PopupMenu does not take ownership of the menu, so it is held here and deleted when the handler
  // ends.
  std::unique_ptr<wxMenu> menu(m_waves->CreateWaveMenu());
  // The mouse position is in screen coordinates, whereas PopupMenu expects those of the window's
  // client area.
  const wxPoint point = ScreenToClient(wxGetMousePosition());
  if (SpawnManagerMenuPresenter())
    SpawnManagerMenuPresenter()(*this, *menu, point);
  else
    PopupMenu(menu.get(), point);
}

void CSpawnManagerWindow::OnGridLabelLeftClick(wxGridEvent& event) {
  // The grid's own label handling never runs: the event is not skipped.
  const int row = event.GetRow();
  // Only a row label has a column below 0. Clicking one selects its wave and also moves the cursor
  // there, so the buttons act on that wave.
  if (!m_waves || row < 2 || event.GetCol() >= 0) return;
  m_waves->GetGrid()->SetGridCursor(row, 0);
  m_waves->GetGrid()->SelectRow(row);
}

// A new wave goes to the end, wherever the cursor is.
void CSpawnManagerWindow::OnAppendWave(wxCommandEvent&) {
  if (m_waves) m_waves->AppendWave();
}

// Shared by the "Remove Selected Wave" button and the menu's "Delete Wave".
void CSpawnManagerWindow::OnRemoveWave(wxCommandEvent&) {
  if (m_waves) m_waves->RemoveSelectedWave();
}

void CSpawnManagerWindow::OnMoveWaveUp(wxCommandEvent&) {
  if (m_waves) m_waves->MoveWaveUp();
}

void CSpawnManagerWindow::OnMoveWaveDown(wxCommandEvent&) {
  if (m_waves) m_waves->MoveWaveDown();
}

void CSpawnManagerWindow::OnCutWave(wxCommandEvent&) {
  if (m_waves) m_waves->CutWave();
}

void CSpawnManagerWindow::OnCopyWave(wxCommandEvent&) {
  if (m_waves) m_waves->CopySelectedWave();
}

// Both paste items arrive here, and the menu id decides between below and above the cursor's row.
void CSpawnManagerWindow::OnPasteWave(wxCommandEvent& event) {
  if (m_waves) m_waves->PasteWave(event.GetId() == CSPM_WaveGrid::kPasteBelowId);
}

void CSpawnManagerWindow::OnRefreshEnemySpawns(wxCommandEvent&) { RefreshEnemySpawns(); }
