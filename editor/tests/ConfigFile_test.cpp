// "config.xml": the bytes written in their fixed order (golden file), a save
// and read back, hand-edited files, and a failed save that keeps the old
// file.
#include <csignal>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <tinyxml.h>
#include <wx/defs.h>

#include "LogManager/LogManager.h"
#include "MainWindow/CameraProperties.h"
#include "MainWindow/EditorProperties.h"
#include "ParticleSystem_CQE/EffectsConfig.h"
#include "ShortcutManager.h"
#include "testSupport.h"
#include "buildPaths.h"

namespace fs = std::filesystem;
using lanthorn::test::ReadAll;
using lanthorn::test::WriteAll;

namespace {

// Checks how CEditorProperties goes to disk and back, with each test in a temporary folder that is
// also the working directory, because Save() and LoadConfig() are given no path. A test writes or
// saves "config.xml" there, loads it into a fresh object and compares values, file bytes, folder
// contents or log entries. FillSavedSettings and ExpectSavedSettings are the two halves of the
// round trip, while the parameterised suites feed tables of small XML texts through one test body
// each. The shortcut table is the state shared between tests, so it is copied before each test and
// loaded back after it.
class ConfigFile : public ::testing::Test {
 protected:
  // The shortcut table is program-wide: every test gets it back as it was.
  void SetUp() override {
    m_log.EnableConsole(false);
    // The table is kept as child elements of m_shortcuts, the same form LoadShortcut() takes, so
    // restoring needs no second format.
    SaveShortcuts(&m_shortcuts);
  }
  void TearDown() override { RestoreShortcuts(); }
  // Feeds the saved children back through LoadShortcut() one by one. Besides TearDown(), the round
  // trip test calls it halfway, to undo what FillSavedSettings() did to the table.
  void RestoreShortcuts() {
    for (TiXmlElement* e = m_shortcuts.FirstChildElement(); e != nullptr; e = e->NextSiblingElement())
      LoadShortcut(e);
  }

  fs::path ConfigPath() const { return m_folder.path() / "config.xml"; }
  fs::path EffectsPath() const { return m_folder.path() / "eff_config.xml"; }

  // Copies the texts of one kind in log order. The log is not cleared between calls, so within a
  // test the counts add up over all loads and saves.
  std::vector<wxString> Logged(int kind) const {
    std::vector<wxString> texts;
    for (const SLogEntry* entry : m_log.GetEntries())
      if (entry->m_kind == kind) texts.push_back(entry->m_text);
    return texts;
  }
  // Directory iteration has no fixed order. Collecting the names in a set lets a test compare the
  // whole folder content with one expected set.
  std::set<std::string> FolderNames() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(m_folder.path())) names.insert(entry.path().filename());
    return names;
  }

  CLogManager m_log;
  lanthorn::test::ScopedTempDir m_folder{"lanthorn-config"};
  // Must be declared after m_folder, whose path it takes: members are built in declaration order
  // and destroyed in reverse, so this one also goes before the folder does.
  lanthorn::test::ScopedWorkingDirectory m_cwd{m_folder.path()};
  TiXmlElement m_shortcuts{"Shortcutmap"};
};

// Every saved setting away from its default; the camera start positions
// carry fractions that the file drops.
void FillSavedSettings(CEditorProperties& s) {
  // The ampersand and angle brackets have to be escaped in an XML attribute, so this path also
  // tests the escaping on the way out and back.
  s.SetWorkingDirectory("/data/work & play/<levels>");
  s.SetLastUsedEmulator(3);
  // Holds a character outside ASCII, given as its two UTF-8 bytes, to show that such text survives
  // the file.
  s.SetLastDevice(wxString::FromUTF8("192.168.0.7 caf\xC3\xA9"));
  s.SetEditMode(2);
  s.SetGeometryMode(4);
  s.SetInsertPreview(true);
  s.SetUnit(12.5f);
  s.SetSnapMovement(true);
  s.SetSnapMovementMode(2);
  s.SetSnapMovementUnits(64);
  s.SetEditorCameraPosX(7.9f);
  s.SetEditorCameraPosY(-2.5f);
  s.SetEditorCameraPosZ(11.0f);
  s.SetGOLEditorCameraPosX(1.0f);
  s.SetGOLEditorCameraPosY(2.0f);
  s.SetGOLEditorCameraPosZ(-3.25f);
  s.SetEditorPerspectiveString("layout2|name=\"Console\";state=1");
  s.SetMainWindowPosition(wxPoint(10, 20));
  s.SetMainWindowSize(wxSize(800, 600));
  s.SetActiveColor(wxColour(1, 2, 3));
  // The alpha of 128 makes this colour differ from the opaque ones around it: a format that kept
  // red, green and blue alone would fail the read back.
  s.SetInactiveColor(wxColour(4, 5, 6, 128));
  s.SetMaximizedWindow(2);
  // One object is reused for the four windows and only CameraType changes between them. The
  // distinct values 6, 2, 4 and 0 show up any two windows that get swapped.
  SViewSettings view;
  view.CameraType = 6;
  view.ShowGrid = false;
  view.ShowCovers = false;
  view.ShowCollision = false;
  view.ShowNavmesh = true;
  view.ShowGeometry = false;
  s.SetFirstWindow(view);
  view.CameraType = 2;
  s.SetSecondWindow(view);
  view.CameraType = 4;
  s.SetThirdWindow(view);
  view.CameraType = 0;
  s.SetFourthWindow(view);
  s.SetGOLWindowPosition(wxPoint(-5, -6));
  s.SetGOLWindowSize(wxSize(640, 480));
  s.SetGOLSelected("Enemies/Grunt");
  // Unlike the camera start positions above, this vector keeps its fractions in the file: 1.5 and
  // -2.25 are expected back unchanged.
  s.SetGOLCameraPos(orvane::core::vector3d<float>(1.5f, -2.25f, 300.0f));
  s.SetGOLWindowPerspective("gol-layout");
  s.SetMultiWindowPosition(wxPoint(1, 2));
  s.SetMultiWindowSize(wxSize(3, 4));
  s.SetScriptWindowPosition(wxPoint(5, 6));
  s.SetScriptWindowSize(wxSize(7, 8));
  s.SetASLWindowPosition(wxPoint(9, 10));
  s.SetASLWindowSize(wxSize(11, 12));
  s.SetASLPerspective("asl-layout");
  s.SetSpawnManagerWindowPosition(wxPoint(13, 14));
  s.SetSpawnManagerWindowSize(wxSize(15, 16));
  s.SetBoxWireframe(true);
  s.SetCollisionWireframe(false);
  s.SetSelectBoundingBox(true);
  s.SetGridHideSmallCells(true);
  s.SetGridShowFull(true);
  s.SetGridSize(300);
  s.SetGridCellSize(25);
  s.SetGridGroupSize(4);
  s.SetAutolinkWaypoints(false);
  s.SetShowAllLinks(true);
  s.SetShowVisibleLinks(true);
  s.SetShowWpLineWithDepthTest(true);
  s.SetWpLineWithWidth(2.75f);
  s.SetDisableMipmaps(true);
  s.SetDisableFog(true);
  s.SetCenterOnDblClickWndw(false);
  s.SetCenterOnDblClickTree(false);
  s.SetShowMenuOnSelect(true);
  s.SetRightClickSelect(false);
  s.SetAnimateObjects(false);
  s.SetBackupOnSave(false);
  s.SetAllowForceLevelLoad(true);
  s.SetAutoSave(false);
  s.SetAutoSaveInterval(600);
  s.SetRandomScaleOffset(35);
  s.SetRandomRotateOffset(90);
  s.SetSnapCollisionOffset(250);
  s.SetUsePvx(true);
  s.SetViewHiddenProperties(true);
  s.SetViewSelectionProjection(true);
  s.SetCollisionDisplayType("Wireframe");
  s.SetGeometryDisplayType("Overlay");
  s.SetNavmeshDisplayType("Wireframe");
  s.SetEditorBGColor(wxColour(255, 0, 0));
  s.SetGolBGColor(wxColour(10, 20, 30));
  s.SetGridUnits(1);
  s.SetSystemUnits(3);
  s.SetSystemUnitsScale(0.125f);
  s.SetMinCenterCameraDistance(4.5f);
  s.SetGOLMinCenterCameraDistance(6.25f);
  s.SetOpenNetworkTools(true);
  s.SetHideSmallObjects(true);
  s.SetHideSmallObjectsSize(1.5f);
  s.SetTerrainGridDetail(3);
  s.SetTerrainLowColor(wxColour(0, 0, 255));
  s.SetTerrainMedColor(wxColour(1, 1, 1));
  s.SetTerrainHighColor(wxColour(2, 2, 2));
  // The keys go in as 8, 0, 3, out of order, and the value for 3 holds an ampersand that needs
  // escaping.
  s.SetSelectionMapEntry(8, "Tree");
  s.SetSelectionMapEntry(0, "Barrel");
  s.SetSelectionMapEntry(3, "Enemy & Co");
  s.GetCameraProperties(0)->SetScheme(2);
  // The arguments are the value, then the limits: the read back expects 59.5 from GetValue() and
  // 10 from GetMin().
  s.GetCameraProperties(0)->GetFov().Set(59.5f, 10.0f, 120.0f);
  s.GetCameraProperties(2)->GetPanSensitivity().SetLogarithmicScale(true);
  s.GetEffectsConfig()->SetBackgroundImage("sky.png");
  s.GetEffectsConfig()->SetEnvVisible(false);
  s.GetEffectsConfig()->SetWorkingDirectory("/data/effects");
  s.GetEffectsConfig()->SetGameEmulator("/data/game/game_debug");
  // Shortcuts are not reached through the settings object, so the changed binding goes straight
  // into the program-wide table. ALT is left out and reads as not pressed, which is why the
  // lookups for this entry pass false as their second argument.
  TiXmlElement shortcut("Shortcut");
  shortcut.SetAttribute("NAME", "Script");
  shortcut.SetAttribute("CTRL", 1);
  shortcut.SetAttribute("SHIFT", 1);
  shortcut.SetAttribute("KEY", WXK_F12);
  LoadShortcut(&shortcut);
}

// Counterpart of FillSavedSettings(): a setting added there needs its check here, and the golden
// file needs the new output too.
void ExpectSavedSettings(CEditorProperties& s) {
  EXPECT_EQ(s.GetWorkingDirectory(), "/data/work & play/<levels>");
  EXPECT_EQ(s.GetLastUsedEmulator(), 3);
  EXPECT_EQ(s.GetLastDevice(), wxString::FromUTF8("192.168.0.7 caf\xC3\xA9"));
  EXPECT_EQ(s.GetEditMode(), 2);
  EXPECT_EQ(s.GetGeometryMode(), 4);
  EXPECT_TRUE(s.IsInsertPreview());
  EXPECT_FLOAT_EQ(s.GetUnit(), 12.5f);
  EXPECT_TRUE(s.IsSnapMovement());
  EXPECT_EQ(s.GetSnapMovementMode(), 2);
  EXPECT_EQ(s.GetSnapMovementUnits(), 64);
  EXPECT_FLOAT_EQ(s.GetEditorCameraPosX(), 7.0f);
  // The fraction is cut towards zero, not rounded down: -2.5 comes back as -2, where rounding down
  // would give -3. In the same way 7.9 becomes 7 and -3.25 becomes -3.
  EXPECT_FLOAT_EQ(s.GetEditorCameraPosY(), -2.0f);
  EXPECT_FLOAT_EQ(s.GetEditorCameraPosZ(), 11.0f);
  EXPECT_FLOAT_EQ(s.GetGOLEditorCameraPosX(), 1.0f);
  EXPECT_FLOAT_EQ(s.GetGOLEditorCameraPosY(), 2.0f);
  EXPECT_FLOAT_EQ(s.GetGOLEditorCameraPosZ(), -3.0f);
  EXPECT_EQ(s.GetEditorPerspectiveString(), "layout2|name=\"Console\";state=1");
  EXPECT_EQ(s.GetMainWindowPosition(), wxPoint(10, 20));
  EXPECT_EQ(s.GetMainWindowSize(), wxSize(800, 600));
  EXPECT_EQ(s.GetActiveColor(), wxColour(1, 2, 3));
  EXPECT_EQ(s.GetInactiveColor(), wxColour(4, 5, 6, 128));
  EXPECT_EQ(s.GetMaximizedWindow(), 2);
  const SViewSettings* views[] = {&s.GetFirstWindow(), &s.GetSecondWindow(), &s.GetThirdWindow(),
                                  &s.GetFourthWindow()};
  // In the order of the views array: each entry is the CameraType that FillSavedSettings() gave
  // that window.
  const int cameraTypes[] = {6, 2, 4, 0};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(views[i]->CameraType, cameraTypes[i]);
    EXPECT_FALSE(views[i]->ShowGrid);
    EXPECT_FALSE(views[i]->ShowCovers);
    EXPECT_FALSE(views[i]->ShowCollision);
    EXPECT_TRUE(views[i]->ShowNavmesh);
    EXPECT_FALSE(views[i]->ShowGeometry);
  }
  EXPECT_EQ(s.GetGOLWindowPosition(), wxPoint(-5, -6));
  EXPECT_EQ(s.GetGOLWindowSize(), wxSize(640, 480));
  EXPECT_EQ(s.GetGOLSelected(), "Enemies/Grunt");
  EXPECT_FLOAT_EQ(s.GetGOLCameraPos().X, 1.5f);
  EXPECT_FLOAT_EQ(s.GetGOLCameraPos().Y, -2.25f);
  EXPECT_FLOAT_EQ(s.GetGOLCameraPos().Z, 300.0f);
  EXPECT_EQ(s.GetGOLWindowPerspective(), "gol-layout");
  EXPECT_EQ(s.GetMultiWindowPosition(), wxPoint(1, 2));
  EXPECT_EQ(s.GetMultiWindowSize(), wxSize(3, 4));
  EXPECT_EQ(s.GetScriptWindowPosition(), wxPoint(5, 6));
  EXPECT_EQ(s.GetScriptWindowSize(), wxSize(7, 8));
  EXPECT_EQ(s.GetASLWindowPosition(), wxPoint(9, 10));
  EXPECT_EQ(s.GetASLWindowSize(), wxSize(11, 12));
  EXPECT_EQ(s.GetASLPerspective(), "asl-layout");
  EXPECT_EQ(s.GetSpawnManagerWindowPosition(), wxPoint(13, 14));
  EXPECT_EQ(s.GetSpawnManagerWindowSize(), wxSize(15, 16));
  EXPECT_TRUE(s.IsBoxWireframe());
  EXPECT_FALSE(s.IsCollisionWireframe());
  EXPECT_TRUE(s.IsSelectBoundingBox());
  EXPECT_TRUE(s.IsGridHideSmallCells());
  EXPECT_TRUE(s.IsGridShowFull());
  EXPECT_EQ(s.GetGridSize(), 300);
  EXPECT_EQ(s.GetGridCellSize(), 25);
  EXPECT_EQ(s.GetGridGroupSize(), 4);
  EXPECT_FALSE(s.IsAutolinkWaypoints());
  EXPECT_TRUE(s.IsShowAllLinks());
  EXPECT_TRUE(s.IsShowVisibleLinks());
  EXPECT_TRUE(s.IsShowWpLineWithDepthTest());
  EXPECT_FLOAT_EQ(s.GetWpLineWithWidth(), 2.75f);
  EXPECT_TRUE(s.IsDisableMipmaps());
  EXPECT_TRUE(s.IsDisableFog());
  EXPECT_FALSE(s.IsCenterOnDblClickWndw());
  EXPECT_FALSE(s.IsCenterOnDblClickTree());
  EXPECT_TRUE(s.IsShowMenuOnSelect());
  EXPECT_FALSE(s.IsRightClickSelect());
  EXPECT_FALSE(s.IsAnimateObjects());
  EXPECT_FALSE(s.IsBackupOnSave());
  EXPECT_TRUE(s.IsAllowForceLevelLoad());
  EXPECT_FALSE(s.IsAutoSave());
  EXPECT_EQ(s.GetAutoSaveInterval(), 600);
  EXPECT_EQ(s.GetRandomScaleOffset(), 35);
  EXPECT_EQ(s.GetRandomRotateOffset(), 90);
  EXPECT_EQ(s.GetSnapCollisionOffset(), 250);
  EXPECT_TRUE(s.IsUsePvx());
  EXPECT_TRUE(s.IsViewHiddenProperties());
  EXPECT_TRUE(s.IsViewSelectionProjection());
  EXPECT_EQ(s.GetCollisionDisplayType(), "Wireframe");
  EXPECT_EQ(s.GetGeometryDisplayType(), "Overlay");
  EXPECT_EQ(s.GetNavmeshDisplayType(), "Wireframe");
  EXPECT_TRUE(s.IsOpenNetworkTools());
  EXPECT_EQ(s.GetEditorBGColor(), wxColour(255, 0, 0));
  // GetColour() returns the colour that was stored with SetGolBGColor().
  EXPECT_EQ(s.GetColour(), wxColour(10, 20, 30));
  EXPECT_EQ(s.GetGridUnits(), 1);
  EXPECT_EQ(s.GetSystemUnits(), 3);
  EXPECT_FLOAT_EQ(s.GetSystemUnitsScale(), 0.125f);
  EXPECT_FLOAT_EQ(s.GetMinCenterCameraDistance(), 4.5f);
  EXPECT_FLOAT_EQ(s.GetGOLMinCenterCameraDistance(), 6.25f);
  EXPECT_TRUE(s.IsHideSmallObjects());
  EXPECT_FLOAT_EQ(s.GetHideSmallObjectsSize(), 1.5f);
  EXPECT_EQ(s.GetTerrainGridDetail(), 3);
  EXPECT_EQ(s.GetTerrainLowColor(), wxColour(0, 0, 255));
  EXPECT_EQ(s.GetTerrainMedColor(), wxColour(1, 1, 1));
  EXPECT_EQ(s.GetTerrainHighColor(), wxColour(2, 2, 2));
  EXPECT_EQ(s.GetSelectionMapEntry(0), "Barrel");
  EXPECT_EQ(s.GetSelectionMapEntry(3), "Enemy & Co");
  EXPECT_EQ(s.GetSelectionMapEntry(8), "Tree");
  EXPECT_EQ(s.GetCameraProperties(0)->GetScheme(), 2);
  EXPECT_FLOAT_EQ(s.GetCameraProperties(0)->GetFov().GetValue(), 59.5f);
  EXPECT_FLOAT_EQ(s.GetCameraProperties(0)->GetFov().GetMin(), 10.0f);
  EXPECT_TRUE(s.GetCameraProperties(2)->GetPanSensitivity().IsLogarithmic());
  EXPECT_EQ(s.GetEffectsConfig()->GetBackgroundImage(), "sky.png");
  EXPECT_FALSE(s.GetEffectsConfig()->IsEnvVisible());
  // The arguments are ctrl, alt, shift and key. Both lookups must arrive at the same table entry,
  // one by its keys and one by its name.
  EXPECT_EQ(FindShortcutByKeys(true, false, true, WXK_F12), FindShortcutByName("Script"));
}

TEST_F(ConfigFile, WritesTheFixedOrderOfElementsAndAttributes) {
  CEditorProperties settings;
  FillSavedSettings(settings);
  ASSERT_TRUE(settings.Save());
  const std::string golden = ReadAll(fs::path(LANTHORN_TEST_DATA_DIR) / "editor" / "config.xml");
  // Without this check an empty golden text would match an empty saved file and the comparison
  // would prove nothing.
  ASSERT_FALSE(golden.empty());
  // Compares whole texts, so a change in order, spacing or number format fails as surely as a
  // wrong value.
  EXPECT_EQ(ReadAll(ConfigPath()), golden);
}

TEST_F(ConfigFile, SavedSettingsReadBackExceptTheUnsavedOnes) {
  {
    // The writer lives in its own scope, so nothing but the files and the shortcut table is left
    // of it when the reader starts.
    CEditorProperties written;
    FillSavedSettings(written);
    ASSERT_TRUE(written.Save());
  }
  CEditorProperties read;
  // These values belong to settings the file does not carry. They are put on the reader before the
  // load and differ from what the writer held, so a load that reset or overwrote one of them would
  // be noticed below.
  read.SetTransformMode(4);
  read.SetLocalCoordinates(true);
  read.SetQuickInsertKind(3);
  read.SetGOLPage(2);
  read.SetPickedTemplate(17);
  read.GetFirstWindow().ShowOccluder = true;
  read.SetCINEDWindowSize(wxSize(333, 444));
  read.SetIdRangeMax(99);
  // The effects settings come from "config.xml" alone, and the shortcut
  // table from the file, not from what the writer left in memory.
  fs::remove(EffectsPath());
  RestoreShortcuts();
  // -1 means that no entry has these keys. With that settled before the load, finding the binding
  // afterwards proves that it came from the file.
  ASSERT_EQ(FindShortcutByKeys(true, false, true, WXK_F12), -1);
  read.LoadConfig();
  ExpectSavedSettings(read);
  EXPECT_EQ(read.GetTransformMode(), 4);
  EXPECT_TRUE(read.IsLocalCoordinates());
  EXPECT_EQ(read.GetQuickInsertKind(), 3);
  EXPECT_EQ(read.GetGOLPage(), 2);
  EXPECT_EQ(read.GetPickedTemplate(), 17);
  EXPECT_TRUE(read.GetFirstWindow().ShowOccluder);
  EXPECT_EQ(read.GetCINEDWindowSize(), wxSize(333, 444));
  EXPECT_EQ(read.GetIdRangeMax(), 99);
}

// Another live link port is kept in the file; the usual one is not written,
// so that an editor with the usual settings writes the original's file.
TEST_F(ConfigFile, AnotherLiveLinkPortIsSavedAndTheUsualOneIsNot) {
  // 0 shows that zero counts as a real port and not as unset. 3000 comes last, so its file
  // replaces one that carried the attribute for 3001.
  for (const int port : {0, 3001, 3000}) {
    {
      CEditorProperties written;
      written.SetLiveLinkPort(port);
      ASSERT_TRUE(written.Save());
    }
    const std::string text = ReadAll(ConfigPath());
    // For 3000 the bare attribute name is searched, so that its absence rules out every value; for
    // the others the full text is, such as LiveLinkPort="3001".
    const std::string expected = port == 3000 ? "LiveLinkPort" : "LiveLinkPort=\"" + std::to_string(port) + "\"";
    EXPECT_EQ(text.find(expected) != std::string::npos, port != 3000) << text;
    CEditorProperties read;
    read.LoadConfig();
    // For 3000 the file says nothing, so the value read here is the one a new object starts with.
    EXPECT_EQ(read.GetLiveLinkPort(), port);
  }
}

TEST_F(ConfigFile, EffectsSettingsAlsoWriteTheirOwnFile) {
  CEditorProperties settings;
  settings.GetEffectsConfig()->SetEnvMeshFile("props/env.bdae");
  ASSERT_TRUE(settings.Save());
  const std::string own = ReadAll(EffectsPath());
  // Searching backwards from position 0 can match only at the start, so this tests that the file
  // begins with the given text.
  EXPECT_EQ(own.rfind("<?xml version=\"1.0\" ?>\n<Config version=\"2.21\">", 0), 0u) << own;
  EXPECT_NE(own.find("<EnvMeshFile value=\"props/env.bdae\" />"), std::string::npos) << own;
}

TEST_F(ConfigFile, EmptyConfigLeavesAFreshSettingsObject) {
  // The bytes saved by an untouched object serve as the reference: loading an empty Config and
  // saving again must give exactly the same text.
  std::string fresh;
  {
    CEditorProperties settings;
    ASSERT_TRUE(settings.Save());
    fresh = ReadAll(ConfigPath());
  }
  WriteAll(ConfigPath(), "<?xml version=\"1.0\" ?>\n<Config />\n");
  {
    CEditorProperties settings;
    // The first save also left "eff_config.xml" with the default effects settings, and the load
    // takes them from there since this Config has no effects element. The saved text can therefore
    // still equal the reference.
    settings.LoadConfig();
    ASSERT_TRUE(settings.Save());
    EXPECT_EQ(ReadAll(ConfigPath()), fresh);
  }
  // Without an "EffectsConfig" element the effects settings read their own.
  WriteAll(ConfigPath(), "<?xml version=\"1.0\" ?>\n<Config />\n");
  // Replaces the effects file of the earlier saves, so "stars.png" can come from nowhere else.
  WriteAll(EffectsPath(), "<Config version=\"2.21\"><BGImage value=\"stars.png\" /></Config>");
  CEditorProperties settings;
  settings.LoadConfig();
  EXPECT_EQ(settings.GetEffectsConfig()->GetBackgroundImage(), "stars.png");
}

// One row of the table below: the text to put in "config.xml" and the check to run on the settings
// once it has been loaded.
struct HandEditedCase {
  // Becomes part of the test's name, so it must be unique in its table and consist of letters,
  // digits and underscores.
  const char* name;
  const char* xml;
  std::function<void(CEditorProperties&)> check;
};

// Takes WithParamInterface and not TestWithParam, because ConfigFile already derives from
// ::testing::Test and a second copy of that base would be ambiguous.
class HandEditedConfig : public ConfigFile, public ::testing::WithParamInterface<HandEditedCase> {};

TEST_P(HandEditedConfig, ReadsAsTheFileFormatSays) {
  WriteAll(ConfigPath(), GetParam().xml);
  // A marker for the source of the effects settings: a case that sees "own-file.png" got them from
  // this file, one that sees "inner.png" from the element inside "config.xml".
  WriteAll(EffectsPath(), "<Config version=\"2.21\"><BGImage value=\"own-file.png\" /></Config>");
  CEditorProperties settings;
  // This and ShowOccluder are set before the load so that the cases can check that the file leaves
  // them alone.
  settings.SetTransformMode(5);
  settings.GetSecondWindow().ShowOccluder = true;
  settings.LoadConfig();
  GetParam().check(settings);
}

const HandEditedCase kHandEditedCases[] = {
    {"MissingPosYKeepsPositionButSetsSize",
     "<Config><MainWindow posX=\"5\" width=\"640\" height=\"480\" /></Config>",
     [](CEditorProperties& s) {
       // A position counts only as a pair. With posY absent, posX="5" is dropped as well, while
       // the complete size is still taken.
       EXPECT_EQ(s.GetMainWindowPosition(), wxDefaultPosition);
       EXPECT_EQ(s.GetMainWindowSize(), wxSize(640, 480));
     }},
    {"MissingHeightKeepsSizeButSetsPosition",
     "<Config><ScriptWindow posX=\"5\" posY=\"6\" width=\"640\" /></Config>",
     [](CEditorProperties& s) {
       EXPECT_EQ(s.GetScriptWindowPosition(), wxPoint(5, 6));
       // The size pair is judged apart from the position pair, so an absent height leaves the size
       // at its default of 1024 by 768.
       EXPECT_EQ(s.GetScriptWindowSize(), wxSize(1024, 768));
     }},
    {"ElementsAreFoundWhereverTheyStand",
     "<Config><SnapMovement value=\"1\" /><SnapMovementUnits value=\"16\" />"
     "<FirstWindow CameraType=\"4\" ShowGrid=\"0\" /><Deep><Deeper><EditMode value=\"3\" /></Deeper></Deep>"
     "</Config>",
     [](CEditorProperties& s) {
       // Elements are looked up by name at any depth: EditMode is found two levels down, and
       // FirstWindow directly under Config.
       EXPECT_TRUE(s.IsSnapMovement());
       EXPECT_EQ(s.GetSnapMovementUnits(), 16);
       EXPECT_EQ(s.GetFirstWindow().CameraType, 4);
       EXPECT_FALSE(s.GetFirstWindow().ShowGrid);
       // An attribute that is absent leaves its field as it was, although other fields of the same
       // element are set.
       EXPECT_TRUE(s.GetFirstWindow().ShowCovers);
       EXPECT_EQ(s.GetEditMode(), 3);
     }},
    {"ViewportKeepsShowOccluderAndAbsentFields",
     "<Config><LevelWindow><SecondWindow ShowNavmesh=\"1\" /></LevelWindow></Config>",
     [](CEditorProperties& s) {
       EXPECT_TRUE(s.GetSecondWindow().ShowNavmesh);
       EXPECT_EQ(s.GetSecondWindow().CameraType, 1);
       EXPECT_TRUE(s.GetSecondWindow().ShowOccluder);
     }},
    {"LastUsedEmulatorMatchesInAnyCaseButOptionsDoesNot",
     "<Config><lastusedemulator value=\"4\" /><options AutoSave=\"0\" /></Config>",
     [](CEditorProperties& s) {
       // Here the name is matched without regard to case, but "options" is not taken for
       // "Options", so its AutoSave="0" has no effect and the default stays on.
       EXPECT_EQ(s.GetLastUsedEmulator(), 4);
       EXPECT_TRUE(s.IsAutoSave());
     }},
    {"CameraPosSplitAtCommas", "<Config><GOLWindow CameraPos=\"1.5,2,3\" /></Config>",
     [](CEditorProperties& s) {
       EXPECT_FLOAT_EQ(s.GetGOLCameraPos().X, 1.5f);
       EXPECT_FLOAT_EQ(s.GetGOLCameraPos().Y, 2.0f);
       EXPECT_FLOAT_EQ(s.GetGOLCameraPos().Z, 3.0f);
     }},
    {"CameraPosWithBlanksOnlyIsTheOrigin", "<Config><GOLWindow CameraPos=\"1.5 2 3\" /></Config>",
     [](CEditorProperties& s) {
       // Without commas there are no three parts to read. All of the vector becomes zero, even X,
       // although the text starts with a readable 1.5.
       EXPECT_FLOAT_EQ(s.GetGOLCameraPos().X, 0.0f);
       EXPECT_FLOAT_EQ(s.GetGOLCameraPos().Y, 0.0f);
       EXPECT_FLOAT_EQ(s.GetGOLCameraPos().Z, 0.0f);
     }},
    {"CameraPosPartThatIsNoNumberReadsAsZero", "<Config><GOLWindow CameraPos=\"x, 2.5y, -1\" /></Config>",
     [](CEditorProperties& s) {
       // Each part is read on its own: "x" has no leading number and gives 0, " 2.5y" gives 2.5
       // and " -1" gives -1, with the blank after the comma skipped.
       EXPECT_FLOAT_EQ(s.GetGOLCameraPos().X, 0.0f);
       EXPECT_FLOAT_EQ(s.GetGOLCameraPos().Y, 2.5f);
       EXPECT_FLOAT_EQ(s.GetGOLCameraPos().Z, -1.0f);
     }},
    {"WorkingDirectoryInsideEffectsConfigIsTheirs",
     "<Config><EffectsConfig version=\"2.21\"><WorkingDirectory path=\"/elsewhere\" />"
     "<BGImage value=\"inner.png\" /></EffectsConfig></Config>",
     [](CEditorProperties& s) {
       // The search at any depth must not reach into EffectsConfig, which has a WorkingDirectory
       // of its own; otherwise the effects path would replace the editor's.
       EXPECT_NE(s.GetWorkingDirectory(), "/elsewhere");
       EXPECT_EQ(s.GetEffectsConfig()->GetBackgroundImage(), "inner.png");
     }},
    {"OlderMajorVersionReadsNothingBelowConfig",
     "<Config version=\"-1.0\"><EditMode value=\"3\" /><EffectsConfig><BGImage value=\"inner.png\" />"
     "</EffectsConfig></Config>",
     [](CEditorProperties& s) {
       // The refusal covers everything below Config, so EditMode stays at 1 and the nested
       // EffectsConfig is passed over in favour of the effects file.
       EXPECT_EQ(s.GetEditMode(), 1);
       EXPECT_EQ(s.GetEffectsConfig()->GetBackgroundImage(), "own-file.png");
     }},
    {"NewerOrUnreadableVersionIsReadAnyway",
     "<Config version=\"7.3\"><EditMode value=\"3\" /><Inner><Config version=\"abc\"><GeometryMode "
     "value=\"2\" />"
     "</Config></Inner></Config>",
     [](CEditorProperties& s) {
       // Neither the higher major version 7 nor the text "abc" stops the reading, and the inner
       // Config is entered as well.
       EXPECT_EQ(s.GetEditMode(), 3);
       EXPECT_EQ(s.GetGeometryMode(), 2);
     }},
    {"ValuesReadAsTheirLeadingNumber",
     "<Config><EditMode value=\"12abc\" /><GeometryMode value=\"none\" /><Unit value=\" 2.5xyz\" />"
     "<InsertPreview value=\"7\" /><SceneOptimize HideSmallObjectsSize=\"-0.75e1m\" /></Config>",
     [](CEditorProperties& s) {
       // Reading stops at the first character that does not belong to the number, so "12abc" gives
       // 12.
       EXPECT_EQ(s.GetEditMode(), 12);
       // A text without a leading number reads as 0; it does not count as an absent value.
       EXPECT_EQ(s.GetGeometryMode(), 0);
       EXPECT_FLOAT_EQ(s.GetUnit(), 2.5f);
       EXPECT_TRUE(s.IsInsertPreview());
       // The exponent is part of the leading number: "-0.75e1m" is -0.75 times 10, and the "m" is
       // ignored.
       EXPECT_FLOAT_EQ(s.GetHideSmallObjectsSize(), -7.5f);
     }},
    {"ColoursInEveryToolkitForm",
     "<Config><LevelWindow activeColor=\"yellow\" inactiveColor=\"#0A0B0C\" />"
     "<TerrainGridDetail lowColor=\"rgb(1, 2, 3)\" medColor=\"rgba(4, 5, 6, 0.5)\" highColor=\"nonsense\" />"
     "</Config>",
     [](CEditorProperties& s) {
       EXPECT_EQ(s.GetActiveColor(), wxColour(255, 255, 0));
       EXPECT_EQ(s.GetInactiveColor(), wxColour(10, 11, 12));
       EXPECT_EQ(s.GetTerrainLowColor(), wxColour(1, 2, 3));
       // The alpha is given as a fraction of 255: 0.5 makes 127.5, which is rounded up to 128.
       EXPECT_EQ(s.GetTerrainMedColor().Alpha(), 128);
       // A text that names no colour leaves an invalid colour behind, so code that uses this one
       // has to be ready for IsOk() being false.
       EXPECT_FALSE(s.GetTerrainHighColor().IsOk());
     }},
    {"CameraRecordReadsItsOwnChildrenOnly",
     "<Config><CameraLevel scheme=\"2\"><FOV min=\"1\" max=\"100\" value=\"59.9\" logarithmicScale=\"1\" />"
     "<Unit value=\"7\" /></CameraLevel><cameragol scheme=\"3\" /><CameraGOL scheme=\"9\" /></Config>",
     [](CEditorProperties& s) {
       EXPECT_EQ(s.GetCameraProperties(0)->GetScheme(), 2);
       // This getter returns the field of view as a whole number with the fraction cut off: 59.9
       // gives 59, where rounding would give 60.
       EXPECT_EQ(s.GetLevelCameraFov(), 59);
       EXPECT_TRUE(s.GetCameraProperties(0)->GetFov().IsLogarithmic());
       // The Unit inside CameraLevel belongs to the camera record. The editor's own Unit setting
       // keeps its default of 50 and does not become 7.
       EXPECT_FLOAT_EQ(s.GetUnit(), 50.0f);
       EXPECT_EQ(s.GetCameraProperties(2)->GetScheme(), 6);
     }},
    {"SelectionMapTakesUnderscoreKeysOnly",
     "<Config><SelectionMap _3=\"Tree\" _12=\"Rock\" bogus=\"Skip\" _=\"Skip\" _x=\"Skip\" /></Config>",
     [](CEditorProperties& s) {
       EXPECT_EQ(s.GetSelectionMapEntry(12), "Rock");
       EXPECT_FALSE(s.GetSelectionMapEntry(3).empty());
       // "_" and "_x" have no number after the underscore. Taken as 0 they would fill this entry,
       // so its being empty shows that they were skipped.
       EXPECT_TRUE(s.GetSelectionMapEntry(0).empty());
     }},
    {"ShortcutsGoToTheTableEntryTheyName",
     "<Config><Shortcutmap><Shortcut NAME=\"Save\" CTRL=\"0\" ALT=\"1\" SHIFT=\"2\" KEY=\"80\" />"
     "<Shortcut NAME=\"No such command\" CTRL=\"1\" KEY=\"65\" /><Shortcut NAME=\"Undo\" />"
     "<Shortcut CTRL=\"1\" KEY=\"66\" /></Shortcutmap></Config>",
     [](CEditorProperties&) {
       // Any number but zero counts as pressed, so SHIFT="2" holds the key down. KEY is a
       // character code: 80 is 'P', which makes this Alt+Shift+P.
       EXPECT_EQ(FindShortcutByKeys(false, true, true, 'P'), FindShortcutByName("Save"));
       // The new keys replace the old ones of the entry, so Ctrl+S no longer finds "Save".
       EXPECT_EQ(FindShortcutByKeys(true, false, false, 'S'), -1);
       // A row with an unknown name adds nothing to the table, and neither does the row without a
       // name, which is checked with 'B' below.
       EXPECT_EQ(FindShortcutByKeys(true, false, false, 'A'), -1);
       // A row that gives just the name clears the binding: absent modifiers read as not pressed
       // and the absent key as 0.
       EXPECT_EQ(FindShortcutByKeys(false, false, false, 0), FindShortcutByName("Undo"));
       EXPECT_EQ(FindShortcutByKeys(true, false, false, 'B'), -1);
     }},
    {"NotWellFormedReadsNothing", "<Config><EditMode value=\"3\" /><Unit value=\"9\"></Config>",
     [](CEditorProperties& s) {
       // EditMode stands before the unclosed Unit element, yet it is not applied either: the text
       // has to parse as a whole before anything is taken from it.
       EXPECT_EQ(s.GetEditMode(), 1);
       EXPECT_FLOAT_EQ(s.GetUnit(), 50.0f);
       EXPECT_EQ(s.GetEffectsConfig()->GetBackgroundImage(), "own-file.png");
     }},
    {"EmptyFileReadsNothing", "",
     [](CEditorProperties& s) {
       EXPECT_EQ(s.GetEditMode(), 1);
       EXPECT_EQ(s.GetEffectsConfig()->GetBackgroundImage(), "own-file.png");
     }},
    {"WindowsLineEndsAndCodePageTexts",
     "<?xml version=\"1.0\" ?>\r\n<Config version=\"0.10\">\r\n    <LastDevice value=\"caf\xE9\" />\r\n"
     "    <EditorPerspectiveString value=\"a&#x0A;b\" />\r\n</Config>\r\n",
     [](CEditorProperties& s) {
       // A lone E9 byte is not valid UTF-8, so the text is read in a single-byte code page, where
       // it is the same letter that UTF-8 writes as C3 A9.
       EXPECT_EQ(s.GetLastDevice(), wxString::FromUTF8("caf\xC3\xA9"));
       // A line end written as a character reference reaches the setting as a real newline.
       EXPECT_EQ(s.GetEditorPerspectiveString(), "a\nb");
     }},
    // A line end inside a value reads as "\n" whether it was CR LF or CR.
    {"LineEndsInsideAValue",
     "<?xml version=\"1.0\" ?>\r<Config version=\"0.10\">\r\n"
     "    <EditorPerspectiveString value=\"a\r\nb\rc\r\r\nd\" />\r</Config>\r",
     [](CEditorProperties& s) { EXPECT_EQ(s.GetEditorPerspectiveString(), "a\nb\nc\n\nd"); }},
    {"LiveLinkPortNamesTheLiveLinksPort", "<Config><Options LiveLinkPort=\"0\" /></Config>",
     [](CEditorProperties& s) { EXPECT_EQ(s.GetLiveLinkPort(), 0); }},
    {"LiveLinkPortThatIsNoTcpPortKeepsTheUsualOne",
     "<Config><Options LiveLinkPort=\"70000\" /><Options LiveLinkPort=\"-1\" /></Config>",
     [](CEditorProperties& s) { EXPECT_EQ(s.GetLiveLinkPort(), 3000); }},
    {"UnsavedSettingsKeepTheirValues", "<Config><EditMode value=\"2\" /></Config>",
     [](CEditorProperties& s) {
       EXPECT_EQ(s.GetEditMode(), 2);
       // The 5 was set by the test body before the load, and ShowOccluder likewise.
       EXPECT_EQ(s.GetTransformMode(), 5);
       EXPECT_TRUE(s.GetSecondWindow().ShowOccluder);
     }},
};

INSTANTIATE_TEST_SUITE_P(Cases, HandEditedConfig, ::testing::ValuesIn(kHandEditedCases),
                         [](const ::testing::TestParamInfo<HandEditedCase>& info) {
                           return info.param.name;
                         });

TEST_F(ConfigFile, MissingFileKeepsDefaultsAndReadsTheEffectsFile) {
  WriteAll(EffectsPath(), "<Config version=\"2.21\"><EnvLinkNode value=\"hand_R\" /></Config>");
  CEditorProperties settings;
  // There is no "config.xml" in the folder at this point, so the effects file is the only source
  // of settings.
  settings.LoadConfig();
  EXPECT_EQ(settings.GetEditMode(), 1);
  EXPECT_EQ(settings.GetEffectsConfig()->GetEnvLinkNode(), "hand_R");
}

// A settings file that cannot be read is set aside before the defaults are
// saved over it: the user's settings stay at hand and the log says where.
struct UnreadableCase {
  const char* name;
  // A std::string and not a char pointer, because one of the contents holds zero bytes and would
  // be cut short at the first of them.
  std::string content;
};

class UnreadableConfig : public ConfigFile, public ::testing::WithParamInterface<UnreadableCase> {};

TEST_P(UnreadableConfig, IsSetAsideWithAWarningAndSurvivesTheNextSave) {
  const std::string content = GetParam().content;
  WriteAll(ConfigPath(), content);
  // Occupies the first name a set-aside file would get, so the load has to move on to the name
  // ending in ".1" and leave this one untouched.
  WriteAll(m_folder.path() / "config.xml.unreadable", "set aside by an earlier run");
  {
    CEditorProperties settings;
    settings.LoadConfig();
    EXPECT_EQ(settings.GetEditMode(), 1);
    // Stops the test if the count is wrong, since the next line takes the first element.
    ASSERT_EQ(Logged(SLogEntry::KIND_WARNING).size(), 1u);
    const wxString warning = Logged(SLogEntry::KIND_WARNING)[0];
    EXPECT_NE(warning.find("cannot be read"), wxString::npos) << warning;
    EXPECT_NE(warning.find("config.xml.unreadable.1"), wxString::npos) << warning;
    // This save writes a new "config.xml"; the checks below show that it touches neither of the
    // files set aside.
    ASSERT_TRUE(settings.Save());
  }
  EXPECT_EQ(ReadAll(m_folder.path() / "config.xml.unreadable.1"), content);
  EXPECT_EQ(ReadAll(m_folder.path() / "config.xml.unreadable"), "set aside by an earlier run");
  CEditorProperties reread;
  reread.LoadConfig();
  // The log still holds the warning from the first load, so a count of 1 means that the second
  // load added none.
  EXPECT_EQ(Logged(SLogEntry::KIND_WARNING).size(), 1u) << "the saved defaults read without a word";
}

// The three ways to be unreadable: cut off in the middle of a tag, binary data, and plain text
// without markup. The explicit length 16 keeps the zero bytes of the second one.
const UnreadableCase kUnreadableCases[] = {
    {"Truncated", "<?xml version=\"1.0\" ?>\n<Config version=\"0.10\">\n    <EditMode value=\"3\" />\n    <Uni"},
    {"Garbage", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
    {"NotXmlAtAll", "EditMode = 3\nUnit = 9\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, UnreadableConfig, ::testing::ValuesIn(kUnreadableCases),
                         [](const ::testing::TestParamInfo<UnreadableCase>& info) { return info.param.name; });

TEST_F(ConfigFile, EmptyOrMissingFileIsNoCauseForAWarning) {
  CEditorProperties settings;
  settings.LoadConfig();
  WriteAll(ConfigPath(), "");
  // The first load above met no file at all, this one a file of zero bytes.
  settings.LoadConfig();
  EXPECT_TRUE(m_log.GetEntries().empty());
  // Also shows that loading creates no file: nothing was set aside, and no effects file was
  // written.
  EXPECT_EQ(FolderNames(), std::set<std::string>{"config.xml"});
}

// A placement no screen can show would keep the window out of reach for good.
struct PlacementCase {
  const char* name;
  const char* element;
  wxPoint position;
  wxSize size;
  // Position and size are judged separately and each bad one gives a warning, so the expected
  // count is 0, 1 or 2.
  size_t warnings;
};

class WindowPlacement : public ConfigFile, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(WindowPlacement, OutOfRangeFallsBackToTheDefaultWithAWarning) {
  // Wraps the element of the case in an otherwise empty Config, so no other element can cause a
  // warning.
  WriteAll(ConfigPath(), std::string("<Config>") + GetParam().element + "</Config>");
  CEditorProperties settings;
  settings.LoadConfig();
  EXPECT_EQ(settings.GetMainWindowPosition(), GetParam().position);
  EXPECT_EQ(settings.GetMainWindowSize(), GetParam().size);
  const std::vector<wxString> warnings = Logged(SLogEntry::KIND_WARNING);
  // Must hold before the loop, which would pass without a check if there were no warnings at all.
  ASSERT_EQ(warnings.size(), GetParam().warnings);
  for (const wxString& warning : warnings) EXPECT_NE(warning.find("\"MainWindow\""), wxString::npos) << warning;
}

// Negative coordinates are not bad in themselves: -20 is kept, and -1, -1 is wxDefaultPosition and
// gives no warning. One bad number drops its whole pair, as with width 999999999 beside a usable
// height of 600, but not the other pair.
const PlacementCase kPlacementCases[] = {
    {"UsualPlacement", "<MainWindow posX=\"10\" posY=\"-20\" width=\"800\" height=\"600\" />", wxPoint(10, -20),
     wxSize(800, 600), 0},
    {"DefaultPositionStays", "<MainWindow posX=\"-1\" posY=\"-1\" />", wxDefaultPosition, wxSize(1024, 768), 0},
    {"HugeWidth", "<MainWindow width=\"999999999\" height=\"600\" />", wxDefaultPosition, wxSize(1024, 768), 1},
    {"NegativeHeight", "<MainWindow width=\"800\" height=\"-5\" />", wxDefaultPosition, wxSize(1024, 768), 1},
    {"FarPosition", "<MainWindow posX=\"99999\" posY=\"10\" />", wxDefaultPosition, wxSize(1024, 768), 1},
    {"MinimisedWindowsPosition", "<MainWindow posX=\"-32000\" posY=\"-32000\" width=\"0\" height=\"0\" />",
     wxDefaultPosition, wxSize(1024, 768), 2},
    {"SizeKeptWhenOnlyThePositionIsOff", "<MainWindow posX=\"5\" posY=\"88888\" width=\"640\" height=\"480\" />",
     wxDefaultPosition, wxSize(640, 480), 1},
};

INSTANTIATE_TEST_SUITE_P(Cases, WindowPlacement, ::testing::ValuesIn(kPlacementCases),
                         [](const ::testing::TestParamInfo<PlacementCase>& info) { return info.param.name; });

TEST_F(ConfigFile, ReadOnlyFileIsNotReplacedAndTheSaveSaysSo) {
  const std::string old = "<?xml version=\"1.0\" ?>\n<Config version=\"0.10\" />\n";
  WriteAll(ConfigPath(), old);
  // The mode bits of a file do not prevent a rename over it, which on POSIX depends on the
  // folder's permissions. The refusal expected below therefore has to come from Save() looking at
  // the file itself.
  fs::permissions(ConfigPath(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  CEditorProperties settings;
  settings.SetEditMode(3);
  EXPECT_FALSE(settings.Save());
  EXPECT_EQ(ReadAll(ConfigPath()), old);
  const std::vector<wxString> errors = Logged(SLogEntry::KIND_ERROR);
  // Exactly one error is expected for the one failed save, and it has to give the reason.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("read-only"), wxString::npos) << errors[0];
}

TEST_F(ConfigFile, SaveRemovesWhatAKilledSaveLeftBehind) {
  // Stands for the temporary file of a save that was cut short: a leading dot, the name of the
  // target and a six-character suffix, with half an element as content.
  WriteAll(m_folder.path() / ".config.xml.q7Tz0P", "<Config><EditMode value=");
  CEditorProperties settings;
  ASSERT_TRUE(settings.Save());
  // The exact set shows both that the leftover is gone and that the save put no temporary file of
  // its own in its place.
  EXPECT_EQ(FolderNames(), (std::set<std::string>{"config.xml", "eff_config.xml"}));
}

TEST_F(ConfigFile, FailedSaveIsReportedAndKeepsTheOldFile) {
  const std::string old = "<?xml version=\"1.0\" ?>\n<Config version=\"0.10\" />\n";
  // Has to be written before the limit is lowered, as the limit applies to every file this process
  // writes.
  WriteAll(ConfigPath(), old);
  CEditorProperties settings;

  // A file-size limit below the new file makes every write fail, also for a
  // process that may write anywhere.
  struct rlimit saved {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Going over the limit raises SIGXFSZ, which ends the process by default. With the signal
  // ignored the write returns an error instead, and that is what Save() has to handle.
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
  // soft one again afterwards.
  small.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  // The result is kept and checked later, because a failing check would print its message while
  // the limit could still cut off output that goes to a file.
  const bool saved_ok = settings.Save();
  // The limit is lifted before the signal handler is put back; the other way round, a write in
  // between could end the process.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previousHandler);

  EXPECT_FALSE(saved_ok);
  EXPECT_EQ(ReadAll(ConfigPath()), old);
  // Nothing half-written is left beside it.
  int entries = 0;
  for (const auto& entry : fs::directory_iterator(m_folder.path())) {
    (void)entry;
    ++entries;
  }
  // The one entry is the old "config.xml", so the failed save has left neither a temporary file
  // nor an effects file.
  EXPECT_EQ(entries, 1);
}

}  // namespace
