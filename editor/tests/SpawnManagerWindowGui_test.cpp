// The spawn manager dialog over a level built from a test solution: opened
// from the level canvas's item, loaded from the object's "SpawnManager"
// component (vanished spawns pruned, new children added), edited through its
// buttons and wave menu, and written back exactly when it closes; and what it
// does with data that does not fit.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <wx/button.h>
#include <wx/config.h>
#include <wx/fileconf.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

#include "Components/ArrayProperties.h"
#include "Components/PropertiesContainer.h"
#include "GameObjects/ComponentTemplate.h"
#include "LevelWindow/LevelCanvas.h"
#include "LevelWindow/LevelWindow.h"
#include "ToolWindows/SpawnManagerWindow.h"
#include "WxEx/EzGrid.h"
#include "mainWindowFixture.h"
#include "spawnManagerComponents.h"

namespace spawn_manager_window_test {

// The component, with the enum of enemy templates, as a solution's
// components library holds them.
const std::string kSpawnManagerLibrary =
    std::string("<library>") + lanthorn::test::kSpawnManagerComponentsXml +
    "<enums><enum name=\"SpawnManagerTemplates\"><enumvalue value=\"Orc\" /><enumvalue value=\"Troll\" />"
    "</enum></enums></library>";

// One stored entry of a wave: the enemy template's name ("" for none), the
// delay and the run waypoint's id.
struct SEntry {
  std::string templ;
  int delay;
  int waypoint;
  bool operator==(const SEntry& o) const { return templ == o.templ && delay == o.delay && waypoint == o.waypoint; }
};

struct SWave {
  std::vector<SEntry> enemies;
  int group;
  int lessThan;
  bool operator==(const SWave& o) const {
    return enemies == o.enemies && group == o.group && lessThan == o.lessThan;
  }
};

std::ostream& operator<<(std::ostream& out, const SWave& wave) {
  out << "{";
  for (const SEntry& e : wave.enemies) out << "(" << e.templ << "," << e.delay << "," << e.waypoint << ")";
  return out << " group " << wave.group << " less " << wave.lessThan << "}";
}

CBaseProperty* ElementProperty(CArrayProperty* array, int i, const char* name) {
  CPropertiesContainer* element = array ? array->GetElement(i) : nullptr;
  return element ? element->FindPropertyByName(name) : nullptr;
}

class SpawnManagerWindowGui : public lanthorn::test::MainWindowFixture {
 protected:
  SpawnManagerWindowGui() {
    // The grid writes its column widths when it goes: into a file of the test.
    const std::string configFile = (mDir.path() / "spawn.conf").string();
    mPreviousConfig = wxConfigBase::Set(new wxFileConfig("", "", configFile, "", wxCONFIG_USE_LOCAL_FILE));
  }
  ~SpawnManagerWindowGui() override {
    CSpawnManagerWindow::SetMenuPresenter(nullptr);
    delete mWindow;
    mWindow = nullptr;
    Settle();
    delete wxConfigBase::Set(mPreviousConfig);
  }

  void LoadLibrary(const std::string& xml) {
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(xml.c_str()));
    mObjects.LoadComponentsLibrary(document);
  }

  // The level: group "Level" holding the spawn manager (spawns A, B, C and
  // the enemies group G1 as its children), waypoint W1, group "Path" with
  // waypoint W2, waypoint W3 and enemies group G2.
  void BuildLevel(const std::string& library = kSpawnManagerLibrary) {
    LoadLibrary(library);
    // Template properties hold library ids.
    mOrc = AddTemplate("Orc", "", lanthorn::test::PARTS_NONE);
    mOrc->SetId(31);
    mTroll = AddTemplate("Troll", "", lanthorn::test::PARTS_NONE);
    mTroll->SetId(32);
    auto* spawner = new CGameObjectTemplate("Spawner", "");
    spawner->AddComponent(mObjects.FindComponent("SpawnManager"));
    mObjects.AddTemplate(spawner);
    mSpawn = AddTemplate("Spawn", "", lanthorn::test::PARTS_TRANSFORM);
    mWaypoint = AddTemplate("Waypoint", "", lanthorn::test::PARTS_TRANSFORM);
    mGroupTemplate = AddTemplate("EnemiesGroup", "", lanthorn::test::PARTS_TRANSFORM);

    CLevelObject* level = Named(mLevel.CreateObject(mLevel.CreateRoot()), "Level");
    mSpawner = Named(mLevel.CreateObject(level, spawner), "Spawner");
    mA = Named(mLevel.CreateObject(mSpawner, mSpawn), "SpawnA");
    mB = Named(mLevel.CreateObject(mSpawner, mSpawn), "SpawnB");
    mC = Named(mLevel.CreateObject(mSpawner, mSpawn), "SpawnC");
    mG1 = Named(mLevel.CreateObject(mSpawner, mGroupTemplate), "G1");
    mW1 = Named(mLevel.CreateObject(level, mWaypoint), "W1");
    CLevelObject* path = Named(mLevel.CreateObject(level), "Path");
    mW2 = Named(mLevel.CreateObject(path, mWaypoint), "W2");
    mW3 = Named(mLevel.CreateObject(level, mWaypoint), "W3");
    mG2 = Named(mLevel.CreateObject(level, mGroupTemplate), "G2");
  }
  static CLevelObject* Named(CLevelObject* object, const char* name) {
    object->SetObjectName(name, false, false);
    return object;
  }

  CArrayProperty* Array(const char* name) const {
    CBaseProperty* property = mSpawner->GetTemplate()->FindProperty(name, "SpawnManager");
    return property && property->IsArrayProperty() ? property->AsArrayProperty() : nullptr;
  }

  // Writes the spawn ids and waves into the spawn manager's properties.
  void Store(const std::vector<int>& spawns, const std::vector<SWave>& waves) {
    CArrayProperty* spawnArray = Array("EnemySpawns");
    CArrayProperty* waveArray = Array("Waves");
    ASSERT_NE(spawnArray, nullptr);
    if (!waves.empty()) {
      ASSERT_NE(waveArray, nullptr);
    }
    for (int id : spawns) {
      spawnArray->AddElement();
      ElementProperty(spawnArray, spawnArray->GetElementCount() - 1, "EnemySpawn")->AsObject()->SetValue(id);
    }
    for (const SWave& wave : waves) {
      waveArray->AddElement();
      const int w = waveArray->GetElementCount() - 1;
      CArrayProperty* enemies = ElementProperty(waveArray, w, "Enemies")->AsArrayProperty();
      for (const SEntry& entry : wave.enemies) {
        enemies->AddElement();
        const int e = enemies->GetElementCount() - 1;
        ElementProperty(enemies, e, "EnemyTemplate")
            ->AsTemplate()
            ->SetValue(entry.templ.empty() ? -1 : mObjects.FindTemplate(entry.templ)->GetId());
        ElementProperty(enemies, e, "SpawnDelay")->AsInt()->SetValue(entry.delay);
        ElementProperty(enemies, e, "RunWayPoint")->AsObject()->SetValue(entry.waypoint);
      }
      ElementProperty(waveArray, w, "EnemiesGroup")->AsObject()->SetValue(wave.group);
      ElementProperty(waveArray, w, "EnemiesLessThan")->AsInt()->SetValue(wave.lessThan);
    }
  }
  std::vector<int> StoredSpawns() const {
    std::vector<int> ids;
    CArrayProperty* spawns = Array("EnemySpawns");
    for (int i = 0; spawns && i < spawns->GetElementCount(); ++i)
      ids.push_back(ElementProperty(spawns, i, "EnemySpawn")->AsObject()->GetValue());
    return ids;
  }
  std::vector<SWave> StoredWaves() const {
    std::vector<SWave> waves;
    CArrayProperty* waveArray = Array("Waves");
    for (int w = 0; waveArray && w < waveArray->GetElementCount(); ++w) {
      SWave wave{{},
                 ElementProperty(waveArray, w, "EnemiesGroup")->AsObject()->GetValue(),
                 ElementProperty(waveArray, w, "EnemiesLessThan")->AsInt()->GetValue()};
      CArrayProperty* enemies = ElementProperty(waveArray, w, "Enemies")->AsArrayProperty();
      for (int e = 0; e < enemies->GetElementCount(); ++e)
        wave.enemies.push_back({ElementProperty(enemies, e, "EnemyTemplate")->AsTemplate()->GetTemplateName().utf8_string(),
                                ElementProperty(enemies, e, "SpawnDelay")->AsInt()->GetValue(),
                                ElementProperty(enemies, e, "RunWayPoint")->AsObject()->GetValue()});
      waves.push_back(wave);
    }
    return waves;
  }

  // Three spawns, four waves.
  void StoreThreeByFour() {
    const int a = mA->GetId(), b = mB->GetId(), c = mC->GetId();
    Store({a, b, c}, {{{{"Orc", 5, mW1->GetId()}, {"", 0, -1}, {"Troll", 12, mW2->GetId()}}, mG1->GetId(), 3},
                      {{{"Troll", 1, -1}, {"Orc", 2, mW3->GetId()}, {"", 3, -1}}, -1, 1},
                      {{{"", 0, -1}, {"", 0, -1}, {"Orc", 30, -1}}, mG2->GetId(), 6},
                      {{{"Orc", 0, mW1->GetId()}, {"Troll", 4, mW1->GetId()}, {"Troll", 8, -1}}, -1, 2}});
  }

  CSpawnManagerWindow* Open(CLevelObject* object) {
    mLevel.SetLinkObject(object);
    mWindow->OpenSpawnManager();
    return mWindow->GetSpawnManagerWindow();
  }
  EzGrid* GridOf(CSpawnManagerWindow* dialog) const {
    return dialog && dialog->GetWaveGrid() ? dialog->GetWaveGrid()->GetGrid() : nullptr;
  }
  // A button of the dialog clicked, as the toolkit sends it.
  static void Press(CSpawnManagerWindow* dialog, const char* label) {
    auto* button = dynamic_cast<wxButton*>(wxWindow::FindWindowByLabel(label, dialog));
    ASSERT_NE(button, nullptr) << label;
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
  }
  // The dialog moved to a place of the screen, once the window manager has
  // put it there.
  void Place(CSpawnManagerWindow* dialog, const wxPoint& at) {
    ASSERT_TRUE(PumpUntil([dialog] { return dialog->IsShownOnScreen(); }));
    dialog->Move(at);
    ASSERT_TRUE(PumpUntil([dialog, at] { return dialog->GetPosition() == at; }));
  }
  // The text editor of the cell, opened as a key typed on the cell opens
  // it; null when it did not open.
  static wxTextCtrl* EditCell(EzGrid* grid, int row, int col) {
    grid->SetGridCursor(row, col);
    grid->EnableCellEditControl();
    if (!grid->IsCellEditControlEnabled()) return nullptr;
    wxGridCellEditor* cellEditor = grid->GetCellEditor(row, col);
    auto* editor = dynamic_cast<wxTextCtrl*>(cellEditor->GetControl());
    cellEditor->DecRef();
    return editor;
  }
  // Closes the dialog through its close event and runs the deletion.
  void CloseDialog(CSpawnManagerWindow* dialog) {
    dialog->Close(true);
    Settle();
  }
  void Settle() {
    EXPECT_TRUE(PumpUntil([] { return wxPendingDelete.IsEmpty(); }));
  }
  static bool IsTopLevel(const wxWindow* window) {
    for (const wxWindow* top : wxTopLevelWindows)
      if (top == window) return true;
    return false;
  }

  wxConfigBase* mPreviousConfig = nullptr;
  CGameObjectTemplate* mOrc = nullptr;
  CGameObjectTemplate* mTroll = nullptr;
  CGameObjectTemplate* mSpawn = nullptr;
  CGameObjectTemplate* mWaypoint = nullptr;
  CGameObjectTemplate* mGroupTemplate = nullptr;
  CLevelObject* mSpawner = nullptr;
  CLevelObject *mA = nullptr, *mB = nullptr, *mC = nullptr, *mG1 = nullptr, *mG2 = nullptr;
  CLevelObject *mW1 = nullptr, *mW2 = nullptr, *mW3 = nullptr;
};

TEST_F(SpawnManagerWindowGui, OpensFromTheCanvasItemWithTheStoredWaves) {
  if (!MakeWindow()) return;
  BuildLevel();
  StoreThreeByFour();
  mSettings.SetSpawnManagerWindowSize(wxSize(1100, 320));
  mLevel.SetLinkObject(mSpawner);
  wxCommandEvent item(wxEVT_MENU, CLevelCanvas::kOpenSpawnManagerId);
  mWindow->GetLevelWindow(0)->GetCanvas()->GetEventHandler()->ProcessEvent(item);

  CSpawnManagerWindow* dialog = mWindow->GetSpawnManagerWindow();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->IsShown());
  EXPECT_EQ(dialog->GetTitle(), "SpawnManager");
  EXPECT_EQ(dialog->GetParent(), nullptr);
  EXPECT_EQ(dialog->GetSize(), wxSize(1100, 320));
  EXPECT_EQ(dialog->GetObjectId(), mSpawner->GetId());
  EzGrid* grid = GridOf(dialog);
  ASSERT_NE(grid, nullptr);
  ASSERT_EQ(grid->GetNumberRows(), 2 + 4);
  ASSERT_EQ(grid->GetNumberCols(), 4 * 3 + 2);

  EXPECT_EQ(grid->GetCellValue(0, 0), mA->GetName());
  EXPECT_EQ(grid->GetCellValue(0, 4), mB->GetName());
  EXPECT_EQ(grid->GetCellValue(0, 8), mC->GetName());
  EXPECT_EQ(grid->GetCellValue(0, 12), "Extra");
  // Wave 1 and wave 4, cell by cell; the others by a few cells.
  const std::vector<wxString> wave1 = {"Orc",          "5",         mW1->GetName(), "", "[none]", "0", "[none]", "",
                                       "Troll",        "12",        mW2->GetName(), "", mG1->GetName(), "3"};
  const std::vector<wxString> wave4 = {"Orc",   "0", mW1->GetName(), "", "Troll", "4", mW1->GetName(), "",
                                       "Troll", "8", "[none]",       "", "[none]", "2"};
  for (int c = 0; c < 14; ++c) {
    EXPECT_EQ(grid->GetCellValue(2, c), wave1[static_cast<size_t>(c)]) << "wave 1, column " << c;
    EXPECT_EQ(grid->GetCellValue(5, c), wave4[static_cast<size_t>(c)]) << "wave 4, column " << c;
  }
  EXPECT_EQ(grid->GetCellValue(3, 6), mW3->GetName());
  EXPECT_EQ(grid->GetCellValue(4, 9), "30");
  EXPECT_EQ(grid->GetCellValue(4, 12), mG2->GetName());
  for (int w = 0; w < 4; ++w) EXPECT_EQ(grid->GetRowLabelValue(w + 2), wxString::Format("%d", w + 1));

  const CSPM_WaveGrid* waves = dialog->GetWaveGrid();
  EXPECT_EQ(waves->GetTemplateList(), wxArrayString(3, std::vector<wxString>{"[none]", "Orc", "Troll"}.data()));
  // Depth first under the spawn manager's parent, each before its children.
  EXPECT_EQ(waves->GetWaypointList(),
            wxArrayString(4, std::vector<wxString>{"[none]", mW1->GetName(), mW2->GetName(), mW3->GetName()}.data()));
  EXPECT_EQ(waves->GetGroupList(),
            wxArrayString(3, std::vector<wxString>{"[none]", mG1->GetName(), mG2->GetName()}.data()));

  SaveScreenshot(dialog, "SpawnManagerWindow.png");
}

TEST_F(SpawnManagerWindowGui, ClosingWritesTheGridBackExactlyWithoutUndo) {
  if (!MakeWindow()) return;
  BuildLevel();
  StoreThreeByFour();
  CSpawnManagerWindow* dialog = Open(mSpawner);
  EzGrid* grid = GridOf(dialog);
  ASSERT_NE(grid, nullptr);
  grid->SetCellValue(3, 0, "[none]");          // wave 2, spawn A: template
  grid->SetCellValue(3, 1, "x");               // delay that is no number
  grid->SetCellValue(3, 2, mW2->GetName());    // run waypoint
  grid->SetCellValue(3, 4, "Troll");           // wave 2, spawn B
  grid->SetCellValue(3, 5, "-7");
  grid->SetCellValue(3, 12, mG2->GetName());   // enemies group
  grid->SetCellValue(3, 13, "9");              // enemies less than
  const uint32_t undoBefore = mUndo.GetWritePosition();
  Place(dialog, wxPoint(120, 80));
  const wxSize size = dialog->GetSize();
  const wxSize client = dialog->GetClientSize();
  CloseDialog(dialog);

  EXPECT_EQ(mWindow->GetSpawnManagerWindow(), nullptr);
  EXPECT_FALSE(IsTopLevel(dialog));
  EXPECT_EQ(mUndo.GetWritePosition(), undoBefore);
  EXPECT_EQ(mSettings.GetSpawnManagerWindowPosition(), wxPoint(120, 80));
  // The frame's size: with the decorations once the window manager has told
  // them, which it does on its own clock.
  const wxSize stored = mSettings.GetSpawnManagerWindowSize();
  EXPECT_GE(stored.x, client.x);
  EXPECT_LE(stored.x, std::max(size.x, client.x) + 60);
  EXPECT_GE(stored.y, client.y);
  EXPECT_LE(stored.y, std::max(size.y, client.y) + 60);
  EXPECT_EQ(StoredSpawns(), (std::vector<int>{mA->GetId(), mB->GetId(), mC->GetId()}));
  const std::vector<SWave> expected = {
      {{{"Orc", 5, mW1->GetId()}, {"", 0, -1}, {"Troll", 12, mW2->GetId()}}, mG1->GetId(), 3},
      {{{"", 0, mW2->GetId()}, {"Troll", -7, mW3->GetId()}, {"", 3, -1}}, mG2->GetId(), 9},
      {{{"", 0, -1}, {"", 0, -1}, {"Orc", 30, -1}}, mG2->GetId(), 6},
      {{{"Orc", 0, mW1->GetId()}, {"Troll", 4, mW1->GetId()}, {"Troll", 8, -1}}, -1, 2}};
  EXPECT_EQ(StoredWaves(), expected);
}

TEST_F(SpawnManagerWindowGui, TheCellBeingEditedIsCommittedFirst) {
  if (!MakeWindow()) return;
  BuildLevel();
  Store({mA->GetId()}, {{{{"Orc", 5, -1}}, -1, 1}});
  CSpawnManagerWindow* dialog = Open(mSpawner);
  EzGrid* grid = GridOf(dialog);
  ASSERT_NE(grid, nullptr);
  ASSERT_TRUE(PumpUntil([dialog] { return dialog->IsShownOnScreen(); }));
  wxTextCtrl* editor = EditCell(grid, 2, 1);
  ASSERT_NE(editor, nullptr);
  editor->SetValue("44");
  CloseDialog(dialog);
  ASSERT_EQ(StoredWaves().size(), 1u);
  EXPECT_EQ(StoredWaves()[0].enemies[0].delay, 44);
}

TEST_F(SpawnManagerWindowGui, SpawnsDeletedBeforeOpeningArePrunedWithTheWavesTheyEmpty) {
  if (!MakeWindow()) return;
  BuildLevel();
  const int a = mA->GetId(), b = mB->GetId(), c = mC->GetId();
  Store({a, b, c}, {{{{"Orc", 1, -1}, {"Troll", 2, -1}, {"Orc", 3, -1}}, -1, 1},
                    {{{"Troll", 4, -1}}, -1, 2},   // only spawn A's entry
                    {{{"Orc", 5, -1}, {"Orc", 6, -1}}, -1, 3}});
  mLevel.DeleteObject(mA);
  CSpawnManagerWindow* dialog = Open(mSpawner);
  // The stored properties change as the dialog opens.
  EXPECT_EQ(StoredSpawns(), (std::vector<int>{b, c}));
  const std::vector<SWave> pruned = {{{{"Troll", 2, -1}, {"Orc", 3, -1}}, -1, 1}, {{{"Orc", 6, -1}}, -1, 3}};
  EXPECT_EQ(StoredWaves(), pruned);
  EzGrid* grid = GridOf(dialog);
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->GetNumberRows(), 2 + 2);
  EXPECT_EQ(grid->GetCellValue(0, 0), mB->GetName());
  EXPECT_EQ(grid->GetCellValue(2, 0), "Troll");
  EXPECT_EQ(grid->GetCellValue(3, 0), "Orc");
  EXPECT_EQ(grid->GetCellValue(3, 4), "[none]");  // wave 3 had no entry for C
  EXPECT_EQ(grid->GetCellValue(3, 9), "3");
}

TEST_F(SpawnManagerWindowGui, NewChildrenBecomeSpawnsAtTheRightButGroupsNever) {
  if (!MakeWindow()) return;
  BuildLevel();
  Store({mB->GetId()}, {{{{"Orc", 1, -1}}, -1, 1}, {{{"Troll", 2, -1}}, -1, 2}});
  CLevelObject* plainGroup = Named(mLevel.CreateObject(mSpawner), "Folder");
  CSpawnManagerWindow* dialog = Open(mSpawner);
  EzGrid* grid = GridOf(dialog);
  ASSERT_NE(grid, nullptr);
  // B as stored, then A and C in child order; G1 (an enemies group) and the
  // plain group never.
  ASSERT_EQ(dialog->GetWaveGrid()->GetSpawnCount(), 3);
  EXPECT_EQ(grid->GetCellValue(0, 0), mB->GetName());
  EXPECT_EQ(grid->GetCellValue(0, 4), mA->GetName());
  EXPECT_EQ(grid->GetCellValue(0, 8), mC->GetName());
  for (int w = 0; w < 2; ++w)
    for (int c : {4, 8}) {
      EXPECT_EQ(grid->GetCellValue(w + 2, c), "[none]");
      EXPECT_EQ(grid->GetCellValue(w + 2, c + 1), "0");
      EXPECT_EQ(grid->GetCellValue(w + 2, c + 2), "[none]");
    }

  EXPECT_EQ(dialog->GetWaveGrid()->FindSpawnColumn(plainGroup->GetId()), -1);

  // Added while open: the main window's refresh adds them at the right. A
  // refresh, unlike loading, takes plain groups too; enemies groups never.
  CLevelObject* d = Named(mLevel.CreateObject(mSpawner, mSpawn), "SpawnD");
  Named(mLevel.CreateObject(mSpawner, mGroupTemplate), "G3");
  mWindow->RefreshSpawnManager();
  ASSERT_EQ(dialog->GetWaveGrid()->GetSpawnCount(), 5);
  EXPECT_EQ(grid->GetCellValue(0, 12), plainGroup->GetName());
  EXPECT_EQ(grid->GetCellValue(0, 16), d->GetName());
  EXPECT_EQ(grid->GetCellValue(3, 17), "0");

  // Two neighbouring spawns deleted at once go in one refresh.
  mLevel.DeleteObject(mA);
  mLevel.DeleteObject(mC);
  mWindow->RefreshSpawnManager();
  ASSERT_EQ(dialog->GetWaveGrid()->GetSpawnCount(), 3);
  EXPECT_EQ(grid->GetCellValue(0, 0), mB->GetName());
  EXPECT_EQ(grid->GetCellValue(0, 4), plainGroup->GetName());
  EXPECT_EQ(grid->GetCellValue(0, 8), d->GetName());
  EXPECT_EQ(grid->GetCellValue(2, 0), "Orc");
  EXPECT_EQ(grid->GetCellValue(3, 0), "Troll");
}

TEST_F(SpawnManagerWindowGui, ButtonsAndTheWaveMenuEditTheWaves) {
  if (!MakeWindow()) return;
  BuildLevel();
  StoreThreeByFour();
  CSpawnManagerWindow* dialog = Open(mSpawner);
  EzGrid* grid = GridOf(dialog);
  ASSERT_NE(grid, nullptr);
  const auto firstDelays = [grid] {
    std::vector<wxString> delays;
    for (int r = 2; r < grid->GetNumberRows(); ++r) delays.push_back(grid->GetCellValue(r, 1));
    return delays;
  };
  using Delays = std::vector<wxString>;

  // Up on the first wave and down on the last do nothing.
  grid->SetGridCursor(2, 0);
  Press(dialog, "Move Wave Up");
  grid->SetGridCursor(5, 0);
  Press(dialog, "Move Wave Down");
  EXPECT_EQ(firstDelays(), (Delays{"5", "1", "0", "0"}));
  Press(dialog, "Move Wave Up");
  EXPECT_EQ(firstDelays(), (Delays{"5", "1", "0", "0"}));
  EXPECT_EQ(grid->GetCellValue(4, 8), "Troll");  // wave 4 moved up to row 4
  EXPECT_EQ(grid->GetCellValue(5, 8), "Orc");
  EXPECT_EQ(grid->GetGridCursorRow(), 4);
  Press(dialog, "Append Wave");
  EXPECT_EQ(grid->GetNumberRows(), 2 + 5);
  EXPECT_EQ(grid->GetRowLabelValue(6), "5");
  grid->SetGridCursor(6, 0);
  Press(dialog, "Remove Selected Wave");
  EXPECT_EQ(grid->GetNumberRows(), 2 + 4);

  // A right click on a wave row offers the menu; the paste items wait for
  // a copied wave.
  std::vector<std::vector<bool>> offered;
  int choose = 0;
  CSpawnManagerWindow::SetMenuPresenter([&](CSpawnManagerWindow& window, wxMenu& menu, const wxPoint&) {
    std::vector<bool> enabled;
    for (int id = CSPM_WaveGrid::kDeleteWaveId; id <= CSPM_WaveGrid::kPasteBelowId; ++id)
      enabled.push_back(menu.IsEnabled(id));
    offered.push_back(enabled);
    if (choose == 0) return;
    wxCommandEvent chosen(wxEVT_MENU, choose);
    window.GetEventHandler()->ProcessEvent(chosen);
  });
  // The grid's right click on a cell of the row, as the grid sends it.
  const auto rightClick = [&](int row, int menuId) {
    choose = menuId;
    const size_t before = offered.size();
    wxGridEvent click(grid->GetId(), wxEVT_GRID_CELL_RIGHT_CLICK, grid, row, 1);
    grid->GetEventHandler()->ProcessEvent(click);
    ASSERT_EQ(offered.size(), before + 1);
  };
  rightClick(3, CSPM_WaveGrid::kCopyWaveId);  // wave 2
  ASSERT_EQ(offered.size(), 1u);
  EXPECT_EQ(offered[0], (std::vector<bool>{true, true, true, false, false}));
  EXPECT_EQ(grid->GetGridCursorRow(), 3);
  rightClick(2, CSPM_WaveGrid::kPasteBelowId);
  EXPECT_EQ(offered.back(), (std::vector<bool>{true, true, true, true, true}));
  rightClick(2, CSPM_WaveGrid::kPasteBelowId);
  EXPECT_EQ(firstDelays(), (Delays{"5", "1", "1", "1", "0", "0"}));
  // Cut, then paste above: the wave moves and the clipboard empties.
  rightClick(7, CSPM_WaveGrid::kCutWaveId);
  rightClick(2, CSPM_WaveGrid::kPasteAboveId);
  EXPECT_EQ(firstDelays(), (Delays{"0", "5", "1", "1", "1", "0"}));
  EXPECT_EQ(grid->GetCellValue(2, 8), "Orc");
  rightClick(2, 0);
  EXPECT_EQ(offered.back(), (std::vector<bool>{true, true, true, false, false}));
  // Rows 0 and 1 are no waves: no menu.
  choose = 0;
  const size_t menus = offered.size();
  wxGridEvent header(grid->GetId(), wxEVT_GRID_CELL_RIGHT_CLICK, grid, 1, 1);
  grid->GetEventHandler()->ProcessEvent(header);
  EXPECT_EQ(offered.size(), menus);
}

TEST_F(SpawnManagerWindowGui, ASecondOpenAppliesAndClosesTheFirst) {
  if (!MakeWindow()) return;
  BuildLevel();
  Store({mA->GetId()}, {{{{"Orc", 5, -1}}, -1, 1}});
  CSpawnManagerWindow* first = Open(mSpawner);
  ASSERT_NE(GridOf(first), nullptr);
  GridOf(first)->SetCellValue(2, 1, "17");
  CSpawnManagerWindow* second = Open(mSpawner);
  Settle();
  EXPECT_NE(second, first);
  EXPECT_FALSE(IsTopLevel(first));
  EXPECT_EQ(mWindow->GetSpawnManagerWindow(), second);
  EXPECT_EQ(StoredWaves()[0].enemies[0].delay, 17);
  ASSERT_NE(GridOf(second), nullptr);
  EXPECT_EQ(GridOf(second)->GetCellValue(2, 1), "17");
}

// A save while the dialog is open takes the waves as the dialog shows them:
// a delay being typed into a cell, Ctrl+S pressed in the main window, and
// the level file holds the new delay; the dialog stays open with its grid.
TEST_F(SpawnManagerWindowGui, CtrlSWhileTheDialogIsOpenSavesItsWaves) {
  if (!MakeWindow()) return;
  OpenEmptySolution();
  const std::filesystem::path levelFile = mDir.path() / "waves.lv";
  mLevel.SetLevelPath(wxString::FromUTF8(levelFile.string()));
  BuildLevel();
  Store({mA->GetId()}, {{{{"Orc", 5, -1}}, -1, 1}});
  mWindow->Show();
  CSpawnManagerWindow* dialog = Open(mSpawner);
  EzGrid* grid = GridOf(dialog);
  ASSERT_NE(grid, nullptr);
  ASSERT_TRUE(PumpUntil([dialog] { return dialog->IsShownOnScreen(); }));
  dialog->Raise();

  // The delay of wave 1, spawn A, being typed: its editor open with the new
  // number, not yet committed.
  wxTextCtrl* editor = EditCell(grid, 2, 1);
  ASSERT_NE(editor, nullptr);
  editor->SetValue("4321");

  // Ctrl+S: the accelerator of the main window's Save item, which the
  // toolkit turns into that item's command.
  ASSERT_EQ(mWindow->GetMenuBar()->GetLabel(6002), "Save\tCtrl-S");
  wxCommandEvent ctrlS(wxEVT_MENU, 6002);
  ctrlS.SetEventObject(mWindow);
  mWindow->GetEventHandler()->ProcessEvent(ctrlS);
  ASSERT_TRUE(PumpUntil([&] { return std::filesystem::exists(levelFile); })) << Entries();

  EXPECT_EQ(mWindow->GetSpawnManagerWindow(), dialog);
  EXPECT_EQ(grid->GetCellValue(2, 1), "4321");
  ASSERT_EQ(StoredWaves().size(), 1u);
  EXPECT_EQ(StoredWaves()[0].enemies[0].delay, 4321);
  const std::string saved = lanthorn::test::ReadAll(levelFile);
  EXPECT_NE(saved.find("4321"), std::string::npos) << saved;
  SaveScreenshot(dialog, "SpawnManagerWindowGui.SavedWhileOpen.png");
}

TEST_F(SpawnManagerWindowGui, ClosingAnEmptyGridStoresEmptyArrays) {
  if (!MakeWindow()) return;
  BuildLevel();
  // No spawns among the children either.
  for (CLevelObject* child : {mA, mB, mC}) mLevel.DeleteObject(child);
  Store({}, {});
  CSpawnManagerWindow* dialog = Open(mSpawner);
  ASSERT_NE(GridOf(dialog), nullptr);
  Press(dialog, "Append Wave");
  GridOf(dialog)->SetGridCursor(2, 0);
  Press(dialog, "Remove Selected Wave");
  EXPECT_EQ(GridOf(dialog)->GetNumberRows(), 2);
  CloseDialog(dialog);
  ASSERT_NE(Array("EnemySpawns"), nullptr);
  EXPECT_EQ(Array("EnemySpawns")->GetElementCount(), 0);
  EXPECT_EQ(Array("Waves")->GetElementCount(), 0);
}

TEST_F(SpawnManagerWindowGui, DataThatDoesNotFitIsShownAsFarAsItFits) {
  if (!MakeWindow()) return;
  BuildLevel();
  const int a = mA->GetId(), b = mB->GetId(), c = mC->GetId();
  // Four entries for three spawns, ids of no object, extreme delays.
  Store({a, b, c}, {{{{"Orc", -5, 987654}, {"Troll", 2147483647, -1}, {"", -2147483647 - 1, -1}, {"Orc", 9, -1}},
                     424242,
                     -3}});
  CSpawnManagerWindow* dialog = Open(mSpawner);
  EzGrid* grid = GridOf(dialog);
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->GetNumberCols(), 4 * 3 + 2);
  EXPECT_EQ(grid->GetCellValue(2, 1), "-5");
  EXPECT_EQ(grid->GetCellValue(2, 2), "[none]");
  EXPECT_EQ(grid->GetCellValue(2, 5), "2147483647");
  EXPECT_EQ(grid->GetCellValue(2, 9), "-2147483648");
  // The fourth entry has no cells: the group cell is not overwritten.
  EXPECT_EQ(grid->GetCellValue(2, 12), "[none]");
  EXPECT_EQ(grid->GetCellValue(2, 13), "-3");
  CloseDialog(dialog);
  const std::vector<SWave> written = {
      {{{"Orc", -5, -1}, {"Troll", 2147483647, -1}, {"", -2147483647 - 1, -1}}, -1, -3}};
  EXPECT_EQ(StoredWaves(), written);
}

// A component whose "EnemySpawns" elements have no "EnemySpawn", or that
// has no "Waves".
const char* const kSpawnManagerWithoutEnemySpawn = R"(<components>
  <component name="SpawnManager">
    <property type="array" name="EnemySpawns" value="0">
      <property type="int" name="Unused" value="0" />
    </property>
    <property type="array" name="Waves" value="0">
      <property type="int" name="EnemiesLessThan" value="1" />
    </property>
  </component>
</components>)";
const char* const kSpawnManagerWithoutWaves = R"(<components>
  <component name="SpawnManager">
    <property type="array" name="EnemySpawns" value="0">
      <property type="object" name="EnemySpawn" value="-1" />
    </property>
  </component>
</components>)";

TEST_F(SpawnManagerWindowGui, ElementsMissingTheirPropertiesOpenAndWriteOnlyWhatExists) {
  if (!MakeWindow()) return;
  BuildLevel(kSpawnManagerWithoutEnemySpawn);
  Array("EnemySpawns")->AddElement();
  Array("Waves")->AddElement();
  CSpawnManagerWindow* dialog = Open(mSpawner);
  EzGrid* grid = GridOf(dialog);
  ASSERT_NE(grid, nullptr);
  // The element names no object and is pruned; the children come in as
  // spawns.
  EXPECT_EQ(dialog->GetWaveGrid()->GetSpawnCount(), 3);
  EXPECT_EQ(grid->GetNumberRows(), 2 + 1);
  EXPECT_EQ(grid->GetCellValue(2, 12), "[none]");
  EXPECT_EQ(grid->GetCellValue(2, 13), "1");
  grid->SetCellValue(2, 13, "4");
  CloseDialog(dialog);
  ASSERT_EQ(Array("EnemySpawns")->GetElementCount(), 3);
  EXPECT_EQ(Array("EnemySpawns")->GetElement(0)->FindPropertyByName("EnemySpawn"), nullptr);
  ASSERT_EQ(Array("Waves")->GetElementCount(), 1);
  EXPECT_EQ(ElementProperty(Array("Waves"), 0, "EnemiesLessThan")->AsInt()->GetValue(), 4);
}

TEST_F(SpawnManagerWindowGui, AComponentWithoutWavesShowsTheHeaderAndKeepsItsSpawns) {
  if (!MakeWindow()) return;
  BuildLevel(kSpawnManagerWithoutWaves);
  Store({mA->GetId()}, {});
  CSpawnManagerWindow* dialog = Open(mSpawner);
  EzGrid* grid = GridOf(dialog);
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->GetNumberRows(), 2);
  EXPECT_EQ(grid->GetNumberCols(), 2);
  EXPECT_EQ(dialog->GetWaveGrid()->GetTemplateList(), wxArrayString(1, std::vector<wxString>{"[none]"}.data()));
  CloseDialog(dialog);
  EXPECT_EQ(StoredSpawns(), (std::vector<int>{mA->GetId()}));
}

TEST_F(SpawnManagerWindowGui, WithoutAnObjectOrItsParentTheDialogIsEmpty) {
  if (!MakeWindow()) return;
  BuildLevel();
  // No context object: the main window opens nothing; the dialog alone is
  // empty.
  mLevel.SetLinkObject(nullptr);
  mWindow->OpenSpawnManager();
  EXPECT_EQ(mWindow->GetSpawnManagerWindow(), nullptr);
  auto* bare = new CSpawnManagerWindow();
  EXPECT_EQ(bare->GetWaveGrid(), nullptr);
  EXPECT_EQ(wxWindow::FindWindowByLabel("Append Wave", bare), nullptr);
  bare->ApplyAndClose();
  Settle();

  CSpawnManagerWindow* rootDialog = Open(mLevel.GetRoot());
  ASSERT_NE(rootDialog, nullptr);
  EXPECT_EQ(rootDialog->GetWaveGrid(), nullptr);
  EXPECT_TRUE(Logged(SLogEntry::KIND_ERROR, "Spawn Manager MUST be child of a group")) << Entries();
  CloseDialog(rootDialog);
  EXPECT_EQ(mWindow->GetSpawnManagerWindow(), nullptr);
}

TEST_F(SpawnManagerWindowGui, AnObjectGoneAtClosingGetsNothingWrittenAndLeavingTheLevelClosesTheDialog) {
  if (!MakeWindow()) return;
  BuildLevel();
  Store({mA->GetId()}, {{{{"Orc", 5, -1}}, -1, 1}});
  CSpawnManagerWindow* dialog = Open(mSpawner);
  ASSERT_NE(GridOf(dialog), nullptr);
  mLevel.DeleteObject(mSpawner);
  CloseDialog(dialog);
  EXPECT_EQ(mWindow->GetSpawnManagerWindow(), nullptr);

  // Leaving the level writes the open dialog back and closes it first: a
  // later level's object of the same id never receives its waves.
  CLevelObject* level = Named(mLevel.CreateObject(mLevel.GetRoot()), "Level2");
  mSpawner = Named(mLevel.CreateObject(level, mObjects.FindTemplate("Spawner")), "Spawner2");
  dialog = Open(mSpawner);
  ASSERT_NE(GridOf(dialog), nullptr);
  wxCommandEvent newLevel(wxEVT_MENU, 6000);
  mWindow->GetEventHandler()->ProcessEvent(newLevel);
  Settle();
  EXPECT_EQ(mWindow->GetSpawnManagerWindow(), nullptr);
  EXPECT_FALSE(IsTopLevel(dialog));
}

}  // namespace spawn_manager_window_test
