// The effects editor's settings: the file written without changes (golden
// file), hand-edited files read element by element, the export switches that
// go to the effects manager and are never written, and the same settings
// inside "config.xml".
#include "ParticleSystem_CQE/EffectsConfig.h"

#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <tinyxml.h>

#include "LogManager/LogManager.h"
#include "MainWindow/EditorProperties.h"
#include "ParticleSystem_CQE/EffectsManagerCQE.h"
#include "buildPaths.h"
#include "testSupport.h"

namespace {

namespace efcfs = std::filesystem;

// Runs the effects settings through real files: a test writes or saves "eff_config.xml", loads it
// and compares the getters or the text. The fixture makes a temporary folder the working
// directory, so Load(nullptr) and Save(nullptr) find the file that OwnFile() names. The
// parameterised fixture below adds a table of hand-written XML texts, loaded over settings seeded
// with other values, so that a kept value can be told from a read one. Later tests look at state
// outside the settings object: the effects manager's flags, and the second copy inside the
// editor's own settings file.
class EffectsConfigFile : public ::testing::Test {
 protected:
  void SetUp() override { m_log.EnableConsole(false); }

  // Names the file inside the folder that m_cwd makes current, so it is the same file that a null
  // argument to Load or Save reaches.
  efcfs::path OwnFile() const { return m_folder.path() / "eff_config.xml"; }

  // Settings whose two folder-dependent defaults are fixed, so that the
  // written text does not depend on where the test runs.
  static void FixFolders(CEffectsConfig& config) {
    // The default is the current directory, here a temporary one. The golden file holds this
    // literal, so changing it means changing that file too.
    config.SetWorkingDirectory("/work/effects");
    config.SetGameEmulator("/work/game/game_debug");
  }

  CLogManager m_log;
  // Must stay above m_cwd, whose initialiser reads this path. Members are destroyed in reverse
  // order, so m_cwd goes first and the folder after it.
  lanthorn::test::ScopedTempDir m_folder{"lanthorn-effects-config"};
  lanthorn::test::ScopedWorkingDirectory m_cwd{m_folder.path()};
};

TEST_F(EffectsConfigFile, DefaultsAreTheDocumentedOnes) {
  CEffectsConfig config;
  EXPECT_EQ(config.GetMajorVersion(), 2);
  EXPECT_EQ(config.GetMinorVersion(), 21);
  EXPECT_FLOAT_EQ(config.GetUnit(), 50.0f);
  // wxDefaultPosition is (-1, -1), which leaves the placing of the window to the toolkit.
  EXPECT_EQ(config.GetWindowPosition(), wxDefaultPosition);
  EXPECT_EQ(config.GetWindowSize(), wxSize(1024, 768));
  EXPECT_EQ(config.GetBackgroundColour(), wxColour(80, 80, 80, 255));
  EXPECT_TRUE(config.GetShowGrid());
  EXPECT_FALSE(config.GetHasLoop());
  EXPECT_TRUE(config.IsEnvLoopAnim());
  EXPECT_TRUE(config.IsEnvVisible());
  EXPECT_EQ(config.GetEffectsDirectory(), "");
  EXPECT_EQ(config.GetLastEffectsFile(), "");
  // Compared as paths and not as strings, because the setting holds a wxString and the current
  // directory is a filesystem path.
  EXPECT_EQ(efcfs::path(config.GetWorkingDirectory().utf8_string()), efcfs::current_path());
  // This default depends on the folder the test runs in, so the test asks just for some value.
  EXPECT_FALSE(config.GetGameEmulator().empty());
}

TEST_F(EffectsConfigFile, SaveWithoutChangesWritesTheNineteenChildrenInOrder) {
  CEffectsConfig config;
  FixFolders(config);
  ASSERT_TRUE(config.Save(nullptr));
  const std::string golden =
      lanthorn::test::ReadAll(efcfs::path(LANTHORN_TEST_DATA_DIR) / "editor" / "eff_config.xml");
  // An empty golden text would equal an empty saved file and let the comparison below pass without
  // having compared anything.
  ASSERT_FALSE(golden.empty());
  // The whole text is compared, so the order of the children, the indentation and the way numbers
  // are written all count.
  EXPECT_EQ(lanthorn::test::ReadAll(OwnFile()), golden);
}

// One hand-written file and what must hold after it is loaded. The name becomes part of the test's
// name, so it must be unique and made of letters, digits and underscores.
struct SEffectsConfigCase {
  const char* name;
  const char* xml;
  std::function<void(const CEffectsConfig&)> check;
};

class EffectsConfigRead : public EffectsConfigFile,
                          public ::testing::WithParamInterface<SEffectsConfigCase> {};

// Every case starts from settings whose fields all differ from what the
// file says, so that a field read or kept shows.
TEST_P(EffectsConfigRead, ReadsAsTheFileSays) {
  lanthorn::test::WriteAll(OwnFile(), GetParam().xml);
  CEffectsConfig config;
  config.SetTexturesDirectory("old/textures");
  config.SetLastEffectsFile("old/last.xml");
  config.SetEffectsDirectory("old/effects");
  config.SetWindowPosition(wxPoint(3, 4));
  config.SetWindowSize(wxSize(300, 400));
  // Cases where the unit must be kept expect this 7: an older file, text such as "wide", "nan",
  // and "1e40", which is above the largest float of about 3.4e38.
  config.SetUnit(7.0f);
  // The colour expected when neither BGColor text in a file can be read as a colour.
  config.SetBackgroundColour(wxColour(1, 2, 3));
  config.Load(nullptr);
  GetParam().check(config);
}

// Children are applied in document order, so an element given twice ends with its last readable
// value: "red" followed by "#0a0b0c" gives (10, 11, 12). For the version just an older major
// number shuts the children out: "1.9" is skipped, while "2.99", "3.0", "abc" and no version at
// all are read.
const SEffectsConfigCase kEffectsConfigCases[] = {
    {"OlderMajorVersionSkipsTheChildren",
     "<Config version=\"1.9\"><BGImage value=\"sky.png\" /><Unit value=\"9\" /></Config>",
     [](const CEffectsConfig& c) {
       // The image is not seeded before the load, so an empty string here means that "sky.png" was
       // not taken.
       EXPECT_EQ(c.GetBackgroundImage(), "");
       EXPECT_FLOAT_EQ(c.GetUnit(), 7.0f);
     }},
    {"NewerMajorVersionIsRead", "<Config version=\"3.0\"><BGImage value=\"sky.png\" /></Config>",
     [](const CEffectsConfig& c) { EXPECT_EQ(c.GetBackgroundImage(), "sky.png"); }},
    {"NewerMinorVersionIsRead", "<Config version=\"2.99\"><BGImage value=\"sky.png\" /></Config>",
     [](const CEffectsConfig& c) { EXPECT_EQ(c.GetBackgroundImage(), "sky.png"); }},
    {"WrittenVersionIsRead", "<Config version=\"2.21\"><BGImage value=\"sky.png\" /></Config>",
     [](const CEffectsConfig& c) { EXPECT_EQ(c.GetBackgroundImage(), "sky.png"); }},
    {"NoVersionIsRead", "<Config><BGImage value=\"sky.png\" /></Config>",
     [](const CEffectsConfig& c) { EXPECT_EQ(c.GetBackgroundImage(), "sky.png"); }},
    {"VersionThatIsNoNumberIsRead", "<Config version=\"abc\"><BGImage value=\"sky.png\" /></Config>",
     [](const CEffectsConfig& c) { EXPECT_EQ(c.GetBackgroundImage(), "sky.png"); }},
    {"ShowGridZeroIsOff", "<Config><ShowGrid value=\"0\" /><HasLoop value=\"1\" /></Config>",
     [](const CEffectsConfig& c) {
       // The grid is on and the loop off by default, so both values had to come from the file.
       EXPECT_FALSE(c.GetShowGrid());
       EXPECT_TRUE(c.GetHasLoop());
     }},
    {"ShowGridFalseIsOn", "<Config><ShowGrid value=\"false\" /><EnvVisible value=\"no\" /></Config>",
     [](const CEffectsConfig& c) {
       // A switch is off for the text "0" and on for "false", "no" or "00". On is also the default
       // here, so the two cases that follow first write "0" and then the other text, which shows
       // that the second element really turns the grid back on.
       EXPECT_TRUE(c.GetShowGrid());
       EXPECT_TRUE(c.IsEnvVisible());
     }},
    {"ShowGridNoIsOn", "<Config><ShowGrid value=\"0\" /><ShowGrid value=\"no\" /></Config>",
     [](const CEffectsConfig& c) { EXPECT_TRUE(c.GetShowGrid()); }},
    {"ShowGridDoubleZeroIsOn", "<Config><ShowGrid value=\"0\" /><ShowGrid value=\"00\" /></Config>",
     [](const CEffectsConfig& c) { EXPECT_TRUE(c.GetShowGrid()); }},
    {"EmptyPathsKeepTexturesAndLastFileButEmptyEffects",
     "<Config><TexturesDirectory path=\"\" /><LastEffectsFile path=\"\" /><EffectsDirectory path=\"\" />"
     "</Config>",
     [](const CEffectsConfig& c) {
       // Empty paths are not treated alike: two settings keep their old value, while the effects
       // directory is cleared. Reading all three by one rule would break this case.
       EXPECT_EQ(c.GetTexturesDirectory(), "old/textures");
       EXPECT_EQ(c.GetLastEffectsFile(), "old/last.xml");
       EXPECT_EQ(c.GetEffectsDirectory(), "");
     }},
    {"PathsAreRead",
     "<Config><TexturesDirectory path=\"t\" /><LastEffectsFile path=\"l.xml\" /><MaterialsDirectory "
     "path=\"m\" />"
     "<GameEmulator path=\"g\" /><WorkingDirectory path=\"w\" /><EditorPerspectiveString value=\"p\" "
     "/></Config>",
     [](const CEffectsConfig& c) {
       EXPECT_EQ(c.GetTexturesDirectory(), "t");
       EXPECT_EQ(c.GetLastEffectsFile(), "l.xml");
       EXPECT_EQ(c.GetMaterialsDirectory(), "m");
       EXPECT_EQ(c.GetGameEmulator(), "g");
       EXPECT_EQ(c.GetWorkingDirectory(), "w");
       EXPECT_EQ(c.GetEditorPerspective(), "p");
     }},
    {"WindowWithoutPosYKeepsThePositionAndReadsTheSize",
     "<Config><MainWindow posX=\"10\" width=\"640\" height=\"480\" /></Config>",
     [](const CEffectsConfig& c) {
       // The position is taken as a pair. With posY absent, posX="10" is dropped as well, so the
       // result is (3, 4) and not (10, 4), while the size is still read.
       EXPECT_EQ(c.GetWindowPosition(), wxPoint(3, 4));
       EXPECT_EQ(c.GetWindowSize(), wxSize(640, 480));
     }},
    {"WindowWithBadHeightKeepsTheSizeAndReadsThePosition",
     "<Config><MainWindow posX=\"10\" posY=\"-20\" width=\"640\" height=\"tall\" /></Config>",
     [](const CEffectsConfig& c) {
       // Negative coordinates are valid. The size is a pair of its own: "tall" is no number, so
       // the width of 640 is dropped with it and 300 by 400 stays.
       EXPECT_EQ(c.GetWindowPosition(), wxPoint(10, -20));
       EXPECT_EQ(c.GetWindowSize(), wxSize(300, 400));
     }},
    {"UnitIsRead", "<Config><Unit value=\"12.5\" /></Config>",
     [](const CEffectsConfig& c) { EXPECT_FLOAT_EQ(c.GetUnit(), 12.5f); }},
    {"UnitThatIsNoNumberOrBeyondFloatIsKept",
     "<Config><Unit value=\"wide\" /><Unit value=\"1e40\" /><Unit value=\"nan\" /></Config>",
     [](const CEffectsConfig& c) { EXPECT_FLOAT_EQ(c.GetUnit(), 7.0f); }},
    {"ColourTextsAreRead", "<Config><BGColor value=\"rgb(10, 20, 30)\" /></Config>",
     [](const CEffectsConfig& c) { EXPECT_EQ(c.GetBackgroundColour(), wxColour(10, 20, 30)); }},
    {"ColourNamesAndHexAreRead", "<Config><BGColor value=\"red\" /><BGColor value=\"#0a0b0c\" /></Config>",
     [](const CEffectsConfig& c) { EXPECT_EQ(c.GetBackgroundColour(), wxColour(10, 11, 12)); }},
    {"ColourThatIsNoColourIsKept",
     "<Config><BGColor value=\"rgb(1, 2\" /><BGColor value=\"nocolour\" /></Config>",
     [](const CEffectsConfig& c) { EXPECT_EQ(c.GetBackgroundColour(), wxColour(1, 2, 3)); }},
    {"EnvironmentIsRead",
     "<Config><EnvMeshFile value=\"env.bdae\" /><EnvAnimFile value=\"env.anim\" /><EnvPlayAnim "
     "value=\"idle\" />"
     "<EnvLoopAnim value=\"0\" /><EnvLinkNode value=\"hand_R\" /><EnvVisible value=\"0\" /></Config>",
     [](const CEffectsConfig& c) {
       // Both environment switches are on by default, so the "0" texts in this file show as a
       // change.
       EXPECT_EQ(c.GetEnvMeshFile(), "env.bdae");
       EXPECT_EQ(c.GetEnvAnimFile(), "env.anim");
       EXPECT_EQ(c.GetEnvPlayAnim(), "idle");
       EXPECT_FALSE(c.IsEnvLoopAnim());
       EXPECT_EQ(c.GetEnvLinkNode(), "hand_R");
       EXPECT_FALSE(c.IsEnvVisible());
     }},
    {"NotWellFormedReadsNothing", "<Config><BGImage value=\"sky.png\" /><Unit value=\"9\"></Config>",
     [](const CEffectsConfig& c) {
       // The Unit element is never closed, so parsing fails. The image before it is well formed
       // and still not applied: nothing is taken from a document that does not parse as a whole.
       EXPECT_EQ(c.GetBackgroundImage(), "");
       EXPECT_FLOAT_EQ(c.GetUnit(), 7.0f);
     }},
};

INSTANTIATE_TEST_SUITE_P(Cases, EffectsConfigRead, ::testing::ValuesIn(kEffectsConfigCases),
                         [](const ::testing::TestParamInfo<SEffectsConfigCase>& info) {
                           // Gives readable names such as
                           // Cases/EffectsConfigRead.ReadsAsTheFileSays/UnitIsRead in place of a
                           // running index.
                           return info.param.name;
                         });

TEST_F(EffectsConfigFile, ExportSwitchesSetTheManagersFlagsAndAreNotWritten) {
  // The manager is not handed to the settings; Load reaches it by itself. It therefore has to
  // exist before the first Load.
  CEffectsManagerCQE manager;
  // The starting flags are the opposite of what the file sets, so both checks after the load see a
  // change.
  ASSERT_TRUE(manager.ZUp);
  ASSERT_FALSE(manager.ExportCm);
  lanthorn::test::WriteAll(OwnFile(),
                           "<Config version=\"2.21\"><ZUp value=\"0\" /><ExportCm value=\"5\" /></Config>");
  CEffectsConfig config;
  config.Load(nullptr);
  EXPECT_FALSE(manager.ZUp);
  // A number other than zero, here 5, counts as on.
  EXPECT_TRUE(manager.ExportCm);

  // A value that is no integer leaves the flag.
  lanthorn::test::WriteAll(OwnFile(), "<Config><ZUp value=\"up\" /><ExportCm value=\"0\" /></Config>");
  config.Load(nullptr);
  // Still false from the first load. The manager starts with true, so falling back to the default
  // would show here.
  EXPECT_FALSE(manager.ZUp);
  EXPECT_FALSE(manager.ExportCm);

  FixFolders(config);
  ASSERT_TRUE(config.Save(nullptr));
  // Before the save this file held both names, so their absence also shows that the old text was
  // replaced and not added to.
  const std::string text = lanthorn::test::ReadAll(OwnFile());
  EXPECT_EQ(text.find("ZUp"), std::string::npos) << text;
  EXPECT_EQ(text.find("ExportCm"), std::string::npos) << text;
}

TEST_F(EffectsConfigFile, SavedSettingsReadBack) {
  {
    // The writing object is gone before the reading one is made, so the values can travel through
    // the file alone.
    CEffectsConfig written;
    written.SetUnit(2.5f);
    // The characters & < > have a meaning in XML, so this value reads back whole just when it is
    // escaped on writing. The quotes in the perspective text below test the same for an attribute.
    written.SetWorkingDirectory("/w & <x>");
    written.SetEditorPerspective("layout2|name=\"Time\";state=1");
    written.SetGameEmulator("emu");
    written.SetWindowPosition(wxPoint(-5, 6));
    written.SetWindowSize(wxSize(800, 600));
    written.SetEffectsDirectory("fx");
    written.SetMaterialsDirectory("mat");
    written.SetTexturesDirectory("tex");
    written.SetLastEffectsFile("fx/last.xml");
    written.SetBackgroundColour(wxColour(255, 0, 0));
    written.SetBackgroundImage("bg.png");
    // These four switches are set to the opposite of their defaults, since a value lost on the way
    // would otherwise read back as correct.
    written.SetShowGrid(false);
    written.SetHasLoop(true);
    written.SetEnvLoopAnim(false);
    written.SetEnvVisible(false);
    ASSERT_TRUE(written.Save(nullptr));
  }
  CEffectsConfig read;
  read.Load(nullptr);
  EXPECT_FLOAT_EQ(read.GetUnit(), 2.5f);
  EXPECT_EQ(read.GetWorkingDirectory(), "/w & <x>");
  EXPECT_EQ(read.GetEditorPerspective(), "layout2|name=\"Time\";state=1");
  EXPECT_EQ(read.GetGameEmulator(), "emu");
  EXPECT_EQ(read.GetWindowPosition(), wxPoint(-5, 6));
  EXPECT_EQ(read.GetWindowSize(), wxSize(800, 600));
  EXPECT_EQ(read.GetEffectsDirectory(), "fx");
  EXPECT_EQ(read.GetMaterialsDirectory(), "mat");
  EXPECT_EQ(read.GetTexturesDirectory(), "tex");
  EXPECT_EQ(read.GetLastEffectsFile(), "fx/last.xml");
  EXPECT_EQ(read.GetBackgroundColour(), wxColour(255, 0, 0));
  EXPECT_EQ(read.GetBackgroundImage(), "bg.png");
  EXPECT_FALSE(read.GetShowGrid());
  EXPECT_TRUE(read.GetHasLoop());
  EXPECT_FALSE(read.IsEnvLoopAnim());
  EXPECT_FALSE(read.IsEnvVisible());
}

// "config.xml" holds the same children under "EffectsConfig" as the own
// file holds under "Config".
TEST_F(EffectsConfigFile, EditorSettingsCarryTheSameContent) {
  CEditorProperties settings;
  FixFolders(*settings.GetEffectsConfig());
  settings.GetEffectsConfig()->SetHasLoop(true);
  // One save writes both "config.xml" and "eff_config.xml"; the test loads the second without
  // having saved the effects settings itself.
  ASSERT_TRUE(settings.Save());

  TiXmlDocument editorDocument;
  ASSERT_TRUE(editorDocument.LoadFile((m_folder.path() / "config.xml").c_str()));
  TiXmlDocument ownDocument;
  ASSERT_TRUE(ownDocument.LoadFile(OwnFile().c_str()));
  const TiXmlElement* inner = editorDocument.RootElement()->FirstChildElement("EffectsConfig");
  const TiXmlElement* own = ownDocument.RootElement();
  ASSERT_NE(inner, nullptr);
  ASSERT_STREQ(own->Value(), "Config");
  EXPECT_STREQ(inner->Attribute("version"), "2.21");
  EXPECT_STREQ(own->Attribute("version"), "2.21");
  // The parents have different names, so just the children are printed. Each printer collects them
  // from the top level, which keeps the deeper nesting in "config.xml" out of the comparison.
  TiXmlPrinter innerText;
  TiXmlPrinter ownText;
  for (const TiXmlElement* e = inner->FirstChildElement(); e != nullptr; e = e->NextSiblingElement())
    e->Accept(&innerText);
  for (const TiXmlElement* e = own->FirstChildElement(); e != nullptr; e = e->NextSiblingElement())
    e->Accept(&ownText);
  EXPECT_EQ(innerText.Str(), ownText.Str());
  // Two empty texts would be equal as well. Finding the one switch changed above shows that real
  // content was compared.
  EXPECT_NE(std::string(innerText.CStr()).find("<HasLoop value=\"1\" />"), std::string::npos)
      << innerText.CStr();
}

}  // namespace
