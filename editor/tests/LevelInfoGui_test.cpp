// The level information file in the running main window with the harbour
// sample: tree, window and camera states come back after the level is
// closed and opened again, the windows section is read as its file says, and
// a level left open is recovered from its autosave copy.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <tinyxml.h>
#include <wx/datetime.h>
#include <wx/toolbar.h>

#include "Camera/EditorCamera.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "LevelWindow/LevelCanvas.h"
#include "LevelWindow/LevelWindow.h"
#include "MainWindow/SettingsXml.h"
#include "ObjectExplorer/GameObjectsTree.h"
#include "ObjectExplorer/ObjectsExplorerTree.h"
#include "WxEx/wxFourWaySplitter.h"
#include "mainWindowFixture.h"
#include "renderDeviceWindow.h"
#include "wxGuiTest.h"
#include "buildPaths.h"

namespace {

namespace gifs = std::filesystem;

const gifs::path kInfoSamples = gifs::path(LANTHORN_TEST_DATA_DIR).parent_path().parent_path() / "samples";

// The sample level's ids.
enum : int {
  kInfoDocks = 1000,
  kInfoStack = 1002,
  kInfoGull = 1008,
  kInfoLantern = 1009,
};

wxDateTime LevelInfoGuiNow() { return wxDateTime(4, wxDateTime::May, 2012, 13, 45, 10); }

struct SInfoEngineDevice : lanthorn::test::SStagedEngineDevice {
  SInfoEngineDevice() : SStagedEngineDevice("lanthorn-level-info") {}
};

class LevelInfoGui : private SInfoEngineDevice, public lanthorn::test::MainWindowFixture {
 protected:
  LevelInfoGui() { CLevelManager::SetClock(&LevelInfoGuiNow); }
  ~LevelInfoGui() override { CLevelManager::SetClock(nullptr); }
  void TearDown() override {
    delete mWindow;
    mWindow = nullptr;
    if (wxTheApp) wxTheApp->Yield(true);
    mLevel.ClearLevel();
  }

  gifs::path Level() const { return mDir.path() / "harbour" / "levels" / "harbour_day.lv"; }
  gifs::path Info() const { return mDir.path() / "harbour" / "levels" / "harbour_day.lvi"; }
  gifs::path Side(const char* name) const { return mDir.path() / "harbour" / "levels" / name; }

  bool ShowSampleWindow() {
    if (!ShowWindowWithViewports()) {
      if (!IsSkipped()) ADD_FAILURE() << Entries();
      return false;
    }
    gifs::copy(kInfoSamples, mDir.path() / "harbour", gifs::copy_options::recursive);
    return true;
  }
  // File > Open Level on the sample, every box answered with the answer.
  void OpenLevel(platform::dialogs::Answer answer, std::vector<platform::dialogs::MessageBoxRequest>* boxes = nullptr) {
    lanthorn::test::ScriptedDialogs dialogs;
    dialogs.answer = answer;
    dialogs.paths = {Level().string()};
    wxCommandEvent open;
    mWindow->OnOpenLevel(open);
    if (boxes != nullptr) *boxes = dialogs.boxes;
    mTree = mLevel.GetObjectsExplorer();
  }
  // File > New Level, the save question answered No.
  void LeaveLevel() {
    lanthorn::test::ScriptedDialogs dialogs;
    dialogs.answer = platform::dialogs::Answer::No;
    wxCommandEvent event;
    mWindow->OnNewLevel(event);
  }
  void SaveLevel() {
    wxCommandEvent event;
    mWindow->OnSaveLevel(event);
  }
  wxTreeItemId Item(int id) const { return mTree->FindItemById(mTree->GetRootItem(), id); }
  CLevelObject* Object(int id) const { return mLevel.GetObjectById(id); }
  GameObjectsTree* Templates() const { return mObjects.GetGameObjTree(); }
  // The first template item without children and the first folder below the
  // root with children.
  wxTreeItemId FirstTemplate() const {
    for (const wxTreeItemId& item : Templates()->Subtree(Templates()->GetRootItem()))
      if (!Templates()->ItemHasChildren(item)) return item;
    return wxTreeItemId();
  }
  wxTreeItemId FirstFolder() const {
    const GameObjectsTree* tree = Templates();
    for (const wxTreeItemId& item : tree->Subtree(tree->GetRootItem()))
      if (item != tree->GetRootItem() && tree->ItemHasChildren(item)) return item;
    return wxTreeItemId();
  }
  void ClickTool(CLevelWindow* window, int offset) {
    wxToolBar* tools = window->GetToolBar();
    const int id = window->GetBaseId() + offset;
    if (offset != CLevelWindow::kIdMaximize) tools->ToggleTool(id, !tools->GetToolState(id));
    wxCommandEvent click(wxEVT_TOOL, id);
    click.SetEventObject(tools);
    click.SetInt(tools->GetToolState(id) ? 1 : 0);
    tools->ProcessWindowEvent(click);
  }
  void PlaceCamera(CEditorCamera* camera, const orvane::core::vector3df& position,
                   const orvane::core::vector3df& target) {
    camera->setPosition(position);
    camera->setTarget(target);
  }
  static bool Near(const orvane::core::vector3df& a, const orvane::core::vector3df& b) {
    return std::fabs(a.X - b.X) < 1e-4f && std::fabs(a.Y - b.Y) < 1e-4f && std::fabs(a.Z - b.Z) < 1e-4f;
  }

  ObjectsExplorerTree* mTree = nullptr;
};

}  // namespace

// Open the sample, change the trees, the cameras, the maximised window and
// a grid switch, save, close and open again: everything is as it was left.
TEST_F(LevelInfoGui, ViewStatesComeBackWhenTheLevelIsOpenedAgain) {
  if (!ShowSampleWindow()) return;
  OpenLevel(platform::dialogs::Answer::No);
  ASSERT_EQ(mLevel.GetLevelFileName(), "harbour_day.lv") << Entries();
  ASSERT_NE(mTree, nullptr);
  ASSERT_NE(Templates(), nullptr);
  EXPECT_EQ(LevelState(Level()), "");  // the sample has no information file yet

  // The level objects tree: the lantern's check box, the gull frozen, the
  // stack expanded and the docks collapsed.
  EXPECT_TRUE(PumpUntil([this] { return mTree->IsShownOnScreen(); }));
  ClickTreeCheck(mTree, Item(kInfoLantern));
  EXPECT_FALSE(Object(kInfoLantern)->IsUserVisible());
  Object(kInfoGull)->SetFrozen(true);
  mTree->Expand(Item(kInfoDocks));
  mTree->Expand(Item(kInfoStack));
  mTree->Collapse(Item(kInfoDocks));
  // The game-objects tree: a template unchecked, a folder expanded.
  const wxTreeItemId leaf = FirstTemplate();
  const wxTreeItemId folder = FirstFolder();
  ASSERT_TRUE(leaf.IsOk() && folder.IsOk());
  const wxString leafName = Templates()->GetItemText(leaf);
  const wxString folderName = Templates()->GetItemText(folder);
  Templates()->SetCheckState(leaf, 0);
  Templates()->Expand(folder);
  // The cameras and windows.
  CLevelWindow* second = mWindow->GetLevelWindow(1);
  second->SetCameraType(0);
  CEditorCamera* camera = second->GetCamera();
  camera->setFOV(1.0f);
  camera->setOrthoHalfHeight(50.0f);
  PlaceCamera(camera, {1, 2, 3}, {4, 5, 6});
  ClickTool(mWindow->GetLevelWindow(2), CLevelWindow::kIdMaximize);
  ASSERT_EQ(mWindow->GetSplitter()->GetExpanded(), 2);
  ASSERT_TRUE(mWindow->GetLevelWindow(0)->GetCanvas()->GetShowGrid());
  ClickTool(mWindow->GetLevelWindow(0), CLevelWindow::kIdShowGrid);
  ASSERT_FALSE(mWindow->GetLevelWindow(0)->GetCanvas()->GetShowGrid());
  SaveScreenshot(mWindow, "level-info-before-close.png");

  SaveLevel();
  const std::string info = lanthorn::test::ReadAll(Info());
  EXPECT_NE(info.find("        <window number=\"1\">\n"
                      "            <camera>\n"
                      "                <property name=\"Mode\" value=\"0\" />\n"
                      "                <property name=\"Fov\" value=\"1.000000\" />\n"
                      "                <property name=\"Mag\" value=\"50.000000\" />\n"
                      "                <property name=\"Position\" value=\"1.000000, 2.000000, 3.000000\" />\n"
                      "                <property name=\"Target\" value=\"4.000000, 5.000000, 6.000000\" />\n"
                      "            </camera>\n"
                      "            <maximized value=\"false\" />\n"
                      "            <showgrid value=\"true\" />\n"
                      "        </window>\n"),
            std::string::npos)
      << info;
  EXPECT_NE(info.find("<maximized value=\"true\" />"), std::string::npos);
  EXPECT_EQ(LevelState(Level()), "opened");
  const int objectsWritten = static_cast<int>(mLevel.GetObjects().size());

  LeaveLevel();
  EXPECT_EQ(LevelState(Level()), "closed");
  // Everything put back to other values before the level comes back.
  Templates()->SetCheckState(leaf, 1);
  Templates()->Collapse(folder);
  PlaceCamera(camera, {9, 9, 9}, {0, 0, 0});
  mWindow->GetSplitter()->SetExpanded(-1);
  ClickTool(mWindow->GetLevelWindow(0), CLevelWindow::kIdShowGrid);

  std::vector<platform::dialogs::MessageBoxRequest> boxes;
  OpenLevel(platform::dialogs::Answer::Yes, &boxes);
  ASSERT_EQ(mLevel.GetLevelFileName(), "harbour_day.lv") << Entries();
  EXPECT_TRUE(boxes.empty());  // left properly: no question
  EXPECT_EQ(mLevel.GetObjectCount(), objectsWritten);
  EXPECT_EQ(LevelState(Level()), "opened");

  EXPECT_FALSE(Object(kInfoLantern)->IsUserVisible());
  EXPECT_EQ(mTree->GetItemState(Item(kInfoLantern)), 0);
  EXPECT_TRUE(Object(kInfoGull)->IsUserFrozen());
  EXPECT_TRUE(Object(kInfoStack)->IsExpanded());
  EXPECT_FALSE(mTree->IsExpanded(Item(kInfoDocks)));
  const wxTreeItemId leafAgain = Templates()->FindItem(Templates()->GetRootItem(), leafName);
  const wxTreeItemId folderAgain = Templates()->FindItem(Templates()->GetRootItem(), folderName);
  EXPECT_EQ(Templates()->GetItemState(leafAgain), 0);
  EXPECT_TRUE(Templates()->IsExpanded(folderAgain));
  camera = mWindow->GetLevelWindow(1)->GetCamera();
  EXPECT_TRUE(Near(camera->getPosition(), {1, 2, 3}));
  EXPECT_TRUE(Near(camera->getTarget(), {4, 5, 6}));
  EXPECT_FLOAT_EQ(camera->getFOV(), 1.0f);
  // The file's position and target are the camera's home.
  PlaceCamera(camera, {7, 7, 7}, {8, 8, 8});
  camera->RestoreSaved();
  EXPECT_TRUE(Near(camera->getPosition(), {1, 2, 3}));
  EXPECT_TRUE(Near(camera->getTarget(), {4, 5, 6}));
  EXPECT_EQ(mWindow->GetSplitter()->GetExpanded(), 2);
  EXPECT_FALSE(mWindow->GetLevelWindow(2)->IsMaximizeBitmapShown());
  EXPECT_FALSE(mWindow->GetLevelWindow(0)->GetCanvas()->GetShowGrid());
  EXPECT_FALSE(mWindow->GetLevelWindow(0)->GetToolBar()->GetToolState(mWindow->GetLevelWindow(0)->GetBaseId() +
                                                                       CLevelWindow::kIdShowGrid));
  SaveScreenshot(mWindow, "level-info-reopened.png");
}

// Save As lets go of the old file ("closed") and the new one is "opened".
TEST_F(LevelInfoGui, SaveAsClosesTheOldFileAndOpensTheNewOne) {
  if (!ShowSampleWindow()) return;
  OpenLevel(platform::dialogs::Answer::No);
  ASSERT_EQ(mLevel.GetLevelFileName(), "harbour_day.lv") << Entries();
  SaveLevel();
  ASSERT_EQ(LevelState(Level()), "opened");
  lanthorn::test::ScriptedDialogs dialogs;
  dialogs.paths = {Side("harbour_copy.lv").string()};
  wxCommandEvent event;
  mWindow->OnSaveLevelAs(event);
  EXPECT_EQ(LevelState(Level()), "closed");
  EXPECT_EQ(LevelState(Side("harbour_copy.lv")), "opened");
}

// Template names holding the characters XML quotes or escapes are written
// so that the file stays well-formed and each name finds its item again.
TEST_F(LevelInfoGui, TemplateNamesWithMarkupCharactersComeBack) {
  if (!ShowSampleWindow()) return;
  OpenLevel(platform::dialogs::Answer::No);
  ASSERT_EQ(mLevel.GetLevelFileName(), "harbour_day.lv") << Entries();
  GameObjectsTree* tree = Templates();
  const char* const names[] = {
      "Crate \"large\"", "Fish & <Chips>", "Gull's nest", "Quotes \" and ' both", "Caf\u00e9 \u00fcber", "&amp; kept",
  };
  std::vector<wxTreeItemId> leaves;
  for (const wxTreeItemId& item : tree->Subtree(tree->GetRootItem()))
    if (item != tree->GetRootItem() && !tree->ItemHasChildren(item) && leaves.size() < std::size(names))
      leaves.push_back(item);
  ASSERT_EQ(leaves.size(), std::size(names));
  for (size_t i = 0; i < leaves.size(); ++i) {
    tree->SetItemText(leaves[i], wxString::FromUTF8(names[i]));
    tree->SetCheckState(leaves[i], i % 2 == 0 ? 0 : 1);
  }
  ASSERT_TRUE(mLevel.SaveLevelInfo()) << Entries();
  // The file is laid out as TinyXML prints it: reading and printing it again
  // gives the same bytes, a value holding a double quote in single quotes.
  const std::string written = lanthorn::test::ReadAll(Info());
  TiXmlDocument document;
  ASSERT_TRUE(settings_xml::LoadDocument(document, Info().string()));
  EXPECT_EQ(settings_xml::PrintDocument(document), written);
  EXPECT_NE(written.find("<object name='Quotes &quot; and &apos; both' visiblestate=\"1\""), std::string::npos)
      << written;

  for (size_t i = 0; i < leaves.size(); ++i) tree->SetCheckState(leaves[i], i % 2 == 0 ? 1 : 0);
  mLog.Clear();
  mLevel.LoadLevelInfo();
  EXPECT_FALSE(Logged(SLogEntry::KIND_ERROR, "LOAD LVI FILE: harbour_day.lvi IS NOT A WELL-FORMED INFORMATION FILE - "
                                             "Ignored!!!"))
      << Entries();
  for (size_t i = 0; i < leaves.size(); ++i)
    EXPECT_EQ(tree->GetItemState(leaves[i]), i % 2 == 0 ? 0 : 1) << names[i];
}

// The windows section read as the file says: a wrong tag in a window is
// skipped with its siblings applied, a wrong window number is skipped, the
// later of two maximised windows is expanded, values that are no finite
// numbers are refused, and a section that starts with another element
// changes nothing.
TEST_F(LevelInfoGui, LevelWindowsAreReadAsTheFileSays) {
  if (!ShowSampleWindow()) return;
  mLevel.SetLevelPath(wxString::FromUTF8(Level().string()));
  const auto load = [&](const std::string& windows) {
    mLog.Clear();
    lanthorn::test::WriteAll(Info(), "<?xml version=\"1.0\" ?>\n<level><version value=\"1.0\" /><templates count=\"0\" "
                                     "/><objects count=\"1\" /><levelwindows>" +
                                         windows + "</levelwindows></level>\n");
    mLevel.LoadLevelInfo();
  };
  const auto camera = [&](int window) { return mWindow->GetLevelWindow(window)->GetCamera(); };
  const auto grid = [&](int window) { return mWindow->GetLevelWindow(window)->GetCanvas()->GetShowGrid(); };

  // "zoom" is reported, the other children of the window still apply.
  PlaceCamera(camera(0), {0, 0, 0}, {0, 0, 100});
  load("<window number=\"0\"><zoom value=\"3\" /><camera><property name=\"Position\" value=\"1, 2, 3\" "
       "/></camera><showgrid value=\"false\" /></window>");
  EXPECT_TRUE(Logged(SLogEntry::KIND_ERROR, "LOAD LVI FILE: WRONG TAG FOUND - Ignoring the 'zoom' tag!!!"))
      << Entries();
  EXPECT_TRUE(Near(camera(0)->getPosition(), {1, 2, 3}));
  EXPECT_FALSE(grid(0));

  // Two maximised windows: the later one is expanded.
  load("<window number=\"1\"><maximized value=\"true\" /></window><window number=\"3\"><maximized value=\"true\" "
       "/></window>");
  EXPECT_EQ(mWindow->GetSplitter()->GetExpanded(), 3);
  EXPECT_FALSE(mWindow->GetLevelWindow(3)->IsMaximizeBitmapShown());

  // Window numbers outside 0..3 and values that are no finite numbers.
  const struct {
    const char* name;
    std::string windows;
    const char* error;
  } refused[] = {
      {"NumberMinusOne", "<window number=\"-1\"><showgrid value=\"true\" /></window>",
       "LOAD LVI FILE: WRONG WINDOW NUMBER '-1' - Ignoring the window!!!"},
      {"NumberNine", "<window number=\"9\"><showgrid value=\"true\" /></window>",
       "LOAD LVI FILE: WRONG WINDOW NUMBER '9' - Ignoring the window!!!"},
      {"NanPosition", "<window number=\"0\"><camera><property name=\"Position\" value=\"nan, 2, 3\" /></camera></window>",
       "LOAD LVI FILE: WRONG CAMERA VALUE 'nan, 2, 3' FOR 'Position' - Ignored!!!"},
      {"InfiniteTarget",
       "<window number=\"0\"><camera><property name=\"Target\" value=\"1, inf, 3\" /></camera></window>",
       "LOAD LVI FILE: WRONG CAMERA VALUE '1, inf, 3' FOR 'Target' - Ignored!!!"},
      {"HugeFov", "<window number=\"0\"><camera><property name=\"Fov\" value=\"1e300\" /></camera></window>",
       "LOAD LVI FILE: WRONG CAMERA VALUE '1e300' FOR 'Fov' - Ignored!!!"},
      {"NanMag", "<window number=\"0\"><camera><property name=\"Mag\" value=\"nan\" /></camera></window>",
       "LOAD LVI FILE: WRONG CAMERA VALUE 'nan' FOR 'Mag' - Ignored!!!"},
      {"ModeSeven", "<window number=\"0\"><camera><property name=\"Mode\" value=\"7\" /></camera></window>",
       "LOAD LVI FILE: WRONG CAMERA VALUE '7' FOR 'Mode' - Ignored!!!"},
  };
  for (const auto& c : refused) {
    const bool grids[4] = {grid(0), grid(1), grid(2), grid(3)};
    const orvane::core::vector3df position = camera(0)->getPosition();
    const orvane::core::vector3df target = camera(0)->getTarget();
    const float fov = camera(0)->getFOV();
    load(c.windows);
    EXPECT_TRUE(Logged(SLogEntry::KIND_ERROR, c.error)) << c.name << "\n" << Entries();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(grid(i), grids[i]) << c.name << " " << i;
    EXPECT_TRUE(Near(camera(0)->getPosition(), position)) << c.name;
    EXPECT_TRUE(Near(camera(0)->getTarget(), target)) << c.name;
    EXPECT_FLOAT_EQ(camera(0)->getFOV(), fov) << c.name;
    EXPECT_TRUE(std::isfinite(camera(0)->getPosition().X)) << c.name;
  }

  // A section whose first child is not a window changes no window.
  mWindow->GetSplitter()->SetExpanded(-1);
  const bool grid1 = grid(1);
  load("<note /><window number=\"1\"><maximized value=\"true\" /><showgrid value=\"" +
       std::string(grid1 ? "false" : "true") + "\" /></window>");
  EXPECT_EQ(mWindow->GetSplitter()->GetExpanded(), -1);
  EXPECT_EQ(grid(1), grid1);
}

// A level left "opened" with an autosave copy: Yes recovers the copy (the
// old level kept as a stamped backup), No loads the level as it is with
// both backups made.
TEST_F(LevelInfoGui, LevelLeftOpenIsRecoveredFromItsAutosaveCopy) {
  if (!ShowSampleWindow()) return;
  const struct {
    const char* name;
    platform::dialogs::Answer answer;
    bool lanternKept;
  } cases[] = {
      {"No", platform::dialogs::Answer::No, true},
      {"Yes", platform::dialogs::Answer::Yes, false},
  };
  for (const auto& c : cases) {
    for (const char* name : {"harbour_day_2012_05_04_13_45_10.lv.old", "harbour_day_2012_05_04_13_45_10.autosave.old"})
      gifs::remove(Side(name));
    OpenLevel(platform::dialogs::Answer::No);
    ASSERT_EQ(mLevel.GetLevelFileName(), "harbour_day.lv") << c.name << "\n" << Entries();
    SaveLevel();
    const std::string saved = lanthorn::test::ReadAll(Level());
    // The lantern goes; the autosave copy has the level without it, then the
    // editor stops with the level open.
    mLevel.DeleteObject(Object(kInfoLantern));
    ASSERT_TRUE(mLevel.Save(true)) << Entries();
    const std::string autosaved = lanthorn::test::ReadAll(Side("harbour_day.autosave"));
    ASSERT_NE(saved, autosaved);
    mLevel.ClearLevel();
    mLevel.ClearLevelPath();
    ASSERT_EQ(LevelState(Level()), "opened");

    mLog.Clear();
    std::vector<platform::dialogs::MessageBoxRequest> boxes;
    OpenLevel(c.answer, &boxes);
    ASSERT_EQ(boxes.size(), 1u) << c.name;
    EXPECT_EQ(boxes[0].caption, "V.R.E.L 2");
    ASSERT_EQ(mLevel.GetLevelFileName(), "harbour_day.lv") << c.name << "\n" << Entries();
    EXPECT_EQ(Object(kInfoLantern) != nullptr, c.lanternKept) << c.name;
    EXPECT_EQ(lanthorn::test::ReadAll(Side("harbour_day_2012_05_04_13_45_10.lv.old")), saved) << c.name;
    EXPECT_EQ(lanthorn::test::ReadAll(Side("harbour_day_2012_05_04_13_45_10.autosave.old")), autosaved) << c.name;
    EXPECT_EQ(gifs::exists(Side("harbour_day.autosave")), c.lanternKept) << c.name;
    EXPECT_EQ(Logged(SLogEntry::KIND_MESSAGE, "Renaming harbour_day.autosave to harbour_day.lv"), !c.lanternKept)
        << c.name;
    SaveScreenshot(mWindow, std::string("level-info-recovery-") + c.name + ".png");
  }
}

// A template that is no longer in the library is skipped and the templates
// after it still take their states; a state outside 0..2 is refused.
TEST_F(LevelInfoGui, StaleTemplateNamesAreSkippedAndTheListGoesOn) {
  if (!ShowSampleWindow()) return;
  OpenLevel(platform::dialogs::Answer::No);
  ASSERT_EQ(mLevel.GetLevelFileName(), "harbour_day.lv") << Entries();
  const wxTreeItemId leaf = FirstTemplate();
  const wxTreeItemId folder = FirstFolder();
  ASSERT_TRUE(leaf.IsOk() && folder.IsOk());
  const std::string leafName = Templates()->GetItemText(leaf).utf8_string();
  const std::string folderName = Templates()->GetItemText(folder).utf8_string();
  Templates()->Collapse(folder);
  lanthorn::test::WriteAll(
      Info(), "<?xml version=\"1.0\" ?>\n<level><version value=\"1.0\" /><templates count=\"2\"><object "
              "name=\"RemovedLongAgo\" visiblestate=\"0\" /><group name=\"" +
                  folderName + "\" visiblestate=\"7\" expanded=\"true\" /><object name=\"" + leafName +
                  "\" visiblestate=\"0\" /></templates><objects count=\"1\" /><levelwindows /></level>\n");
  mLog.Clear();
  mLevel.LoadLevelInfo();
  EXPECT_EQ(Templates()->GetItemState(leaf), 0);
  EXPECT_TRUE(Templates()->IsExpanded(folder));
  EXPECT_TRUE(Logged(SLogEntry::KIND_ERROR, "LOAD LVI FILE: WRONG 'visiblestate' VALUE FOR THE TEMPLATE '" +
                                                wxString::FromUTF8(folderName) + "' - Ignored!!!"))
      << Entries();
}
