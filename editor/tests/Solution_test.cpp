// Solutions: reading ".lvs" files, opening the bundled sample (content
// mounted, pre-launch commands run, libraries loaded in order), the ways an
// open fails, closing, and the editor opening the sample from its command line.
#include "Solution/Solution.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "GameObjects/GameObjectsManager.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "IO/MemoryStream.h"
#include "LogManager/LogManager.h"
#include "Orvane/EditorFileSystem.h"
#include "childProcess.h"
#include "scopedCustomFolders.h"
#include "testSupport.h"
#include "buildPaths.h"

namespace fs = std::filesystem;
using lanthorn::test::ReadAll;
using lanthorn::test::WriteAll;

namespace {

// Tests that open this folder directly must not write to it, because it is the shared sample;
// those that change files or add some work on CopySample().
const fs::path kSamples = fs::path(LANTHORN_TEST_DATA_DIR).parent_path().parent_path() / "samples";

// Builds the expected lists. The texts are converted as UTF-8 explicitly, so the result does not
// depend on the locale the tests run in.
std::vector<wxString> Texts(std::initializer_list<const char*> texts) {
  std::vector<wxString> out;
  for (const char* text : texts) out.push_back(wxString::FromUTF8(text));
  return out;
}

class SolutionFileTest : public testing::Test {
 protected:
  SolutionFileTest() { mLog.EnableConsole(false); }

  // A solution file without a path, filled from the document.
  void Read(const char* xml) {
    // The document is gone when Read returns, while the tests look at mFile afterwards, so LoadXml
    // has to keep copies and no references into the XML.
    pugi::xml_document document;
    // A failed ASSERT leaves Read but not the test that called it, which would go on with an
    // unfilled mFile.
    ASSERT_TRUE(document.load_string(xml));
    mFile.LoadXml(document);
  }

  // Needs the same kind and the whole text, so a message with one more word, or logged as an error
  // instead of a warning, does not count.
  bool Logged(int kind, const wxString& text) const {
    for (const SLogEntry* entry : mLog.GetEntries())
      if (entry->m_kind == kind && entry->m_text == text) return true;
    return false;
  }

  CLogManager mLog;
  // Declared after mLog, so the log is there before the file object is built and until after it is
  // destroyed.
  CSolutionFile mFile{wxString()};
};

// One document with many odd entries: values in unusual case, numbers with trailing letters,
// elements of unknown name and the older single entries. The checks below follow the order of the
// document.
TEST_F(SolutionFileTest, ReadsEveryElementWithItsDefaults) {
  Read(R"(<solution>
    <content checkReduplicateFilename="TRUE">
      <contentDirectory path="a" includeSubDirs="FALSE"/>
      <contentDirectory path="b" includeSubDirs="no"/>
      <contentDirectory path="c"/>
      <other path="d"/>
    </content>
    <levels export="loc.bin" params="NOCOL" export_lvc_path="out">
      <level name="one" location="west" base_id="12abc"/>
      <level name="two" location="east" base_id="x"/>
      <level name="three" location="west" base_id="-40"/>
      <Level name="ignored" location="x"/>
    </levels>
    <components_lib><components_library name="c1.xml" export="c1.bin"/></components_lib>
    <components_library name="old.xml" export="old.bin"/>
    <pre_launch_events><event command="tools\prep" params="-q"/></pre_launch_events>
    <game_objects_lib headersPath="hdr">
      <game_objects_library name="g1.xml" export="gol.bin" header="a.h"/>
      <game_objects_library name="g2.xml" export="gol.bin" header="b.h"/>
      <game_objects_library name="g3.xml" export="other.bin" header="a.h"/>
    </game_objects_lib>
    <game_objects_library name="older.xml" export="x" header="x"/>
    <scripting_library name="s1.xml"/>
    <scripting_api name="api.xml"/>
    <scripting_library name="s2.xml"/>
    <effects_library name="fx.xml"/>
    <sounds_library name="snd.xml"/>
    <level_tmp_directory name="tl"/>
    <gol_tmp_directory name="tg"/>
    <headers_tmp_directory name="th"/>
    <users><user name="ann"/><user name="bob"/></users>
    <emulators><Emulator name="E" file="e.exe" params="-w"/><runner name="no"/></emulators>
    <simulators><SIMULATOR name="S" file="s.exe"/></simulators>
    <vrel><lod level="3x" scale="x">
      <Range_Hysteresis range="50" hysteresis="5"/><range_hysteresis range="y" hysteresis="7"/>
    </lod></vrel>
  </solution>)");

  EXPECT_TRUE(mFile.IsCheckReduplicateFilename());
  const std::vector<SContentDirectory>& content = mFile.GetContentDirectories();
  // Four children stand in the document; <other> is passed over. A value is off for "FALSE" in
  // capitals, while "no" is not recognised and leaves the default, which is to include
  // sub-folders.
  ASSERT_EQ(content.size(), 3u);
  EXPECT_EQ(content[0].path, "a");
  EXPECT_FALSE(content[0].includeSubDirs);
  EXPECT_TRUE(content[1].includeSubDirs);
  EXPECT_TRUE(content[2].includeSubDirs);

  // The comparison with "nocol" is exact.
  EXPECT_FALSE(mFile.IsNoCollision());
  EXPECT_EQ(mFile.GetLevelsExport(), "loc.bin");
  EXPECT_EQ(mFile.GetExportLvcPath(), "out");
  const std::vector<SSolutionLevel>& levels = mFile.GetLevels();
  // The fourth entry, <Level> with a capital, is not taken: here the element name has to match
  // exactly, unlike the emulators further down.
  ASSERT_EQ(levels.size(), 3u);
  EXPECT_EQ(levels[0].name, "one");
  EXPECT_EQ(levels[0].location, "west");
  // The leading number counts and the rest is dropped: "12abc" gives 12, "x" has no digits and
  // gives 0, and "-40" keeps its sign.
  EXPECT_EQ(levels[0].baseId, 12);
  EXPECT_EQ(levels[1].baseId, 0);
  EXPECT_EQ(levels[2].baseId, -40);

  const std::vector<SComponentsLibrary>& components = mFile.GetComponentsLibraries();
  // The older <components_library> outside the list is added behind the listed one and brings a
  // warning. The template libraries below follow a different rule.
  ASSERT_EQ(components.size(), 2u);
  EXPECT_EQ(components[0].name, "c1.xml");
  EXPECT_EQ(components[1].name, "old.xml");
  EXPECT_EQ(components[1].exportFile, "old.bin");
  EXPECT_TRUE(Logged(SLogEntry::KIND_WARNING, "components_library should move to components_lib."));

  ASSERT_EQ(mFile.GetPreLaunchEvents().size(), 1u);
  EXPECT_EQ(mFile.GetPreLaunchEvents()[0].command, "tools\\prep");
  EXPECT_EQ(mFile.GetPreLaunchEvents()[0].params, "-q");

  // The older single entry counts only without game_objects_lib.
  EXPECT_EQ(mFile.GetHeadersPath(), "hdr");
  const std::vector<SGameObjectsLibraryEntry*>& libraries = mFile.GetGameObjectLibraries();
  ASSERT_EQ(libraries.size(), 3u);
  // Each file name is kept once, in the order it first appears: three entries give two export
  // files and two header files.
  EXPECT_EQ(mFile.GetExportFiles(), Texts({"gol.bin", "other.bin"}));
  EXPECT_EQ(mFile.GetHeaderFiles(), Texts({"a.h", "b.h"}));
  // The columns are index, exportIndex and headerIndex. The third entry reads {2, 1, 0}: its
  // export other.bin is the second distinct export file, and its header a.h is the first header,
  // shared with the first entry.
  const int expected[3][3] = {{0, 0, 0}, {1, 0, 1}, {2, 1, 0}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(libraries[i]->index, expected[i][0]);
    EXPECT_EQ(libraries[i]->exportIndex, expected[i][1]);
    EXPECT_EQ(libraries[i]->headerIndex, expected[i][2]);
  }

  // Both are found although <scripting_api> stands between them, so the reader does not stop at
  // the first other element.
  EXPECT_EQ(mFile.GetScriptingLibraries(), Texts({"s1.xml", "s2.xml"}));
  EXPECT_EQ(mFile.GetScriptingApi(), "api.xml");
  EXPECT_EQ(mFile.GetEffectsLibrary(), "fx.xml");
  EXPECT_EQ(mFile.GetSoundsLibrary(), "snd.xml");
  EXPECT_EQ(mFile.GetLevelTmpDirectory(), "tl");
  EXPECT_EQ(mFile.GetGolTmpDirectory(), "tg");
  EXPECT_EQ(mFile.GetHeadersTmpDirectory(), "th");
  // NONE is put in front of the users from the document.
  EXPECT_EQ(mFile.GetUsers(), Texts({"NONE", "ann", "bob"}));

  // The case of the element name does not matter here, so <Emulator> and <SIMULATOR> count, while
  // <runner> is skipped.
  ASSERT_EQ(mFile.GetEmulators().size(), 1u);
  EXPECT_EQ(mFile.GetEmulators()[0].name, "E");
  EXPECT_EQ(mFile.GetEmulators()[0].file, "e.exe");
  EXPECT_EQ(mFile.GetEmulators()[0].params, "-w");
  ASSERT_EQ(mFile.GetSimulators().size(), 1u);
  EXPECT_EQ(mFile.GetSimulators()[0].name, "S");

  const SLodSettings& lod = mFile.GetLodSettings();
  EXPECT_EQ(lod.level, 3);
  // The scale "x" holds no number and ends up as 1, the value a document without any <lod> gives
  // too. An unreadable range is treated differently and becomes 0.
  EXPECT_EQ(lod.scale, 1);
  // The two lists run in parallel, so the entry with the unreadable range still takes its place: 0
  // in ranges goes with 7 in hysteresis.
  EXPECT_EQ(lod.ranges, (std::vector<float>{50.0f, 0.0f}));
  EXPECT_EQ(lod.hysteresis, (std::vector<float>{5.0f, 7.0f}));
  EXPECT_TRUE(mFile.GetBulletMaterials().empty());
}

// A missing <users> leaves the list empty, whereas an empty <users/> already yields NONE. The last
// case is the counterpart to "NOCOL" above: in lower case the parameter does switch collision off.
TEST_F(SolutionFileTest, SmallDocumentsKeepTheirDefaults) {
  struct Case {
    const char* xml;
    std::vector<wxString> users;
    bool noCollision;
  } cases[] = {
      {"<solution/>", {}, false},
      {"<solution><users/></solution>", Texts({"NONE"}), false},
      {"<solution><levels params=\"nocol\"/></solution>", {}, true},
  };
  for (const Case& c : cases) {
    // A new object per case, so nothing read from one document can show up in the next.
    CSolutionFile file{wxString()};
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(c.xml));
    file.LoadXml(document);
    EXPECT_EQ(file.GetUsers(), c.users) << c.xml;
    EXPECT_EQ(file.IsNoCollision(), c.noCollision) << c.xml;
    EXPECT_EQ(file.GetLodSettings().scale, 1);
    EXPECT_TRUE(file.GetGameObjectLibraries().empty());
  }
}

// In this older form the first entry counts and a second one is ignored. The headers path is an
// attribute of game_objects_lib, so it stays empty.
TEST_F(SolutionFileTest, OlderTemplatesLibraryFormCountsWithoutTheList) {
  Read(
      "<solution><game_objects_library name=\"g.xml\" export=\"g.bin\" header=\"g.h\"/>"
      "<game_objects_library name=\"second.xml\"/></solution>");
  ASSERT_EQ(mFile.GetGameObjectLibraries().size(), 1u);
  EXPECT_EQ(mFile.GetGameObjectLibraries()[0]->name, "g.xml");
  EXPECT_TRUE(mFile.GetHeadersPath().empty());
}

// The name of the root element is compared exactly: <Solution> is not accepted, and the level
// inside it is not read either.
TEST_F(SolutionFileTest, DocumentWithoutSolutionElementIsReportedAndEmpty) {
  Read("<Solution><levels><level name=\"a\"/></levels></Solution>");
  EXPECT_TRUE(Logged(SLogEntry::KIND_ERROR, "LOAD SOLUTION: <solution> tag not found"));
  EXPECT_TRUE(mFile.GetLevels().empty());
}

// ---------------------------------------------------------------------------
// Opening solutions

class SolutionTest : public testing::Test {
 protected:
  // The managers must know where the built-in libraries lie before a solution is opened, because
  // opening loads them after the solution's own.
  SolutionTest() {
    mLog.EnableConsole(false);
    SLibraryFiles files;
    files.builtinFolder = wxString::FromUTF8(kSamples.string());
    mObjects.SetLibraryFiles(files);
  }

  // mDir is declared last and so destroyed first. Closing in the destructor body makes the
  // solution let go of its files before the folder's object is destroyed.
  ~SolutionTest() override { mSolution.Close(); }

  // A copy of the sample solution that a test may change.
  fs::path CopySample() {
    // Copies without opening, since the tests first break or rewrite parts of the copy. It works
    // once per test, because a second copy would meet existing files and throw.
    const fs::path copy = mDir.path() / "harbour";
    fs::copy(kSamples, copy, fs::copy_options::recursive);
    return copy;
  }

  bool Logged(int kind, const wxString& text) const {
    for (const SLogEntry* entry : mLog.GetEntries())
      if (entry->m_kind == kind && entry->m_text == text) return true;
    return false;
  }
  // Looser than Logged: any entry of any kind that contains the text will do. It suits messages
  // whose full wording depends on paths.
  bool LogMentions(const std::string& text) const {
    for (const SLogEntry* entry : mLog.GetEntries())
      if (entry->m_text.utf8_string().find(text) != std::string::npos) return true;
    return false;
  }
  std::string Entries() const {
    std::string all;
    for (const SLogEntry* entry : mLog.GetEntries()) all += entry->m_text.utf8_string() + "\n";
    return all;
  }
  std::vector<wxString> EnumValues(const char* name) const {
    const CEnumDefinition* definition = mObjects.FindEnum(name);
    // A missing enumeration gives a list with a marker text, so the comparison fails with a
    // readable message instead of following a null pointer.
    return definition ? definition->GetValues() : std::vector<wxString>{wxString("<missing>")};
  }
  // Asks the one file system shared by the whole process, which is why the fixture also holds
  // mCustomFolders.
  static std::vector<std::string> SearchFolders() { return GetEditorFileSystem()->GetCustomFolders(); }

  // First of the members, so it is set up before any solution can mount a folder and destroyed
  // after all the others.
  lanthorn::test::ScopedCustomFolders mCustomFolders;
  CLogManager mLog;
  CGameObjectsManager mObjects;
  // Comes after the log and the objects manager, which therefore exist for as long as the solution
  // does.
  CSolution mSolution;
  lanthorn::test::ScopedTempDir mDir{"lanthorn-solution"};
};

TEST_F(SolutionTest, SampleOpensWithContentMountedAndLibrariesLoaded) {
  const wxString path = wxString::FromUTF8((kSamples / "harbour.lvs").string());
  ASSERT_TRUE(mSolution.Open(path)) << Entries();
  EXPECT_TRUE(Logged(SLogEntry::KIND_MESSAGE, "*** Loading Solution " + path + " Done!")) << Entries();
  EXPECT_FALSE(LogMentions("Load Components:")) << Entries();
  EXPECT_FALSE(LogMentions("Load Object Templates:")) << Entries();

  const CSolutionFile* file = mSolution.GetSolutionFile();
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(file->IsLoaded());
  EXPECT_EQ(file->GetName(), "harbour");
  EXPECT_EQ(file->GetSolutionFolder().utf8_string(), kSamples.string());

  // The solution's enumerations, then its components before the built-in ones.
  EXPECT_EQ(EnumValues("SolutionLevels"), Texts({"harbour_day", "harbour_night"}));
  EXPECT_EQ(EnumValues("SolutionLocations"), Texts({"levels"}));
  EXPECT_EQ(EnumValues("SolutionUsers"), Texts({"NONE", "artist", "designer"}));
  const CEnumDefinition* levels = mObjects.FindEnum("SolutionLevels");
  ASSERT_NE(levels, nullptr);
  // Compared for equality, so the enumeration must carry these two flags and no other.
  EXPECT_EQ(levels->GetFlags(), ENUM_CANNOT_EDIT | ENUM_DONT_SAVE);
  ASSERT_NE(mObjects.FindComponent("Behaviour"), nullptr);
  EXPECT_FALSE(mObjects.FindComponent("Behaviour")->IsBuiltin());
  ASSERT_NE(mObjects.FindComponent("BuiltinBox"), nullptr);
  EXPECT_TRUE(mObjects.FindComponent("BuiltinBox")->IsBuiltin());
  // A lower order means loaded earlier: Sound comes from the solution's library and has to stand
  // before the built-in BuiltinBox.
  EXPECT_LT(mObjects.FindComponent("Sound")->GetOrder(), mObjects.FindComponent("BuiltinBox")->GetOrder());

  EXPECT_EQ(mObjects.GetTemplates().size(), 23u);
  EXPECT_TRUE(mObjects.AreTemplatesLoaded());
  ASSERT_NE(mObjects.GetRootTemplate(), nullptr);
  EXPECT_EQ(mObjects.GetRootTemplate()->GetName(), "HarbourRoot");
  EXPECT_EQ(mObjects.GetTemplatesVersion(), 3);
  ASSERT_NE(mObjects.FindTemplate("Crate"), nullptr);
  EXPECT_EQ(mObjects.FindTemplate("Crate")->GetGroup(), "Cargo");
  EXPECT_TRUE(mSolution.IsGameObjectsLibraryLocked(0));

  // content/levels went in front of content/common, whose sub-folders follow it.
  const std::string common = (kSamples / "content" / "common").string();
  const std::vector<std::string> folders = SearchFolders();
  // Seven is the two listed directories plus the five sub-folders of content/common. The assertion
  // also protects the index and iterator arithmetic below.
  ASSERT_EQ(folders.size(), 7u);
  EXPECT_EQ(folders[0], (kSamples / "content" / "levels").string());
  EXPECT_EQ(folders[1], common);
  // Taken as a set because the order in which a directory lists its sub-folders is not fixed; only
  // the first two places are checked by position.
  const std::set<std::string> subFolders(folders.begin() + 2, folders.end());
  EXPECT_EQ(subFolders, (std::set<std::string>{common + "/meshes", common + "/shaders", common + "/sprites",
                                               common + "/terrain", common + "/textures"}));
  // The bare name is enough: the file is found through the search folders just mounted.
  EXPECT_TRUE(GetEditorFileSystem()->existFile("seagull.sprite"));
}

TEST_F(SolutionTest, CloseUnmountsContentAndReleasesLocks) {
  mSolution.Close();  // nothing open: nothing happens
  EXPECT_EQ(mSolution.GetSolutionFile(), nullptr);

  ASSERT_TRUE(mSolution.Open(wxString::FromUTF8((kSamples / "harbour.lvs").string()))) << Entries();
  const platform::files::FileHandle levelLock =
      platform::files::OpenFile((kSamples / "harbour.lvs").string(), platform::files::kOpenRead);
  ASSERT_NE(levelLock, platform::files::kInvalidFile);
  mSolution.SetLevelFileLock(levelLock);

  mSolution.Close();
  EXPECT_EQ(mSolution.GetSolutionFile(), nullptr);
  EXPECT_FALSE(mSolution.IsGameObjectsLibraryLocked(0));
  EXPECT_EQ(mSolution.GetLevelFileLock(), platform::files::kInvalidFile);
  EXPECT_TRUE(SearchFolders().empty());
  // The manager keeps its libraries until the next open.
  EXPECT_EQ(mObjects.GetTemplates().size(), 23u);
}

TEST_F(SolutionTest, OpenIfDifferentKeepsTheSameSolutionOpen) {
  const fs::path sample = kSamples / "harbour.lvs";
  ASSERT_TRUE(mSolution.Open(wxString::FromUTF8(sample.string())));
  // The number of log entries serves as the proof: a reload would add at least the "Done!"
  // message.
  const size_t entries = mLog.GetEntries().size();
  // A different spelling of the same file, through content and back up, so comparing the path
  // texts would wrongly open it again.
  const fs::path other = kSamples / "content" / ".." / "harbour.lvs";
  EXPECT_TRUE(mSolution.OpenIfDifferent(wxString::FromUTF8(other.string())));
  EXPECT_EQ(mLog.GetEntries().size(), entries) << "nothing was reloaded";

  // The same file name in another folder is another solution, so this one is opened and replaces
  // the first.
  const fs::path copy = CopySample() / "harbour.lvs";
  EXPECT_TRUE(mSolution.OpenIfDifferent(wxString::FromUTF8(copy.string()))) << Entries();
  EXPECT_EQ(mSolution.GetSolutionFile()->GetFullPath().utf8_string(), copy.string());
}

// Opening visits the content folders. The working directory the editor's
// file system remembers may be none, or a folder since removed (that of a
// level that was closed and deleted): the process still ends where it was,
// never in a content folder that may go away in turn.
TEST_F(SolutionTest, OpenLeavesTheProcessInItsWorkingDirectory) {
  const fs::path folder = CopySample();
  const fs::path here = mDir.path() / "here";
  const fs::path gone = mDir.path() / "gone";
  fs::create_directories(here);
  fs::create_directories(gone);
  // Puts the process into a folder that is neither a content folder nor the remembered one, so
  // ending up in any other place shows.
  lanthorn::test::ScopedWorkingDirectory cwd(here);
  struct Case {
    const char* name;
    std::string remembered;  // the file system's working directory before the open
  } cases[] = {{"Removed", gone.string()}, {"None", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CEditorFileSystem* fileSystem = GetEditorFileSystem();
    if (c.remembered.empty()) {
      // The qualified name calls the base class's version directly and passes by the one of
      // CEditorFileSystem, leaving the file system without a remembered folder.
      fileSystem->orvane::io::CTbxFileSystem::changeWorkingDirectoryTo("");
    } else {
      // The order builds the stale state: the file system remembers gone, the process is then
      // moved away without telling it, and only after that is the folder deleted. Since gone is
      // not made again, this case can run once.
      ASSERT_TRUE(fileSystem->changeWorkingDirectoryTo(c.remembered.c_str()));
      fs::current_path(here);
      fs::remove(gone);
    }
    ASSERT_TRUE(mSolution.Open(wxString::FromUTF8((folder / "harbour.lvs").string()))) << Entries();
    EXPECT_EQ(fs::current_path(), here);
    mSolution.Close();
  }
}

TEST_F(SolutionTest, PreLaunchCommandGetsTheSolutionFolderAndItsParameters) {
  const fs::path folder = CopySample();
  const fs::path out = folder / "args.txt";
  // The script writes every argument in brackets on a line of its own, so the way the parameters
  // were split can be read back exactly.
  WriteAll(folder / "tools" / "record.sh",
           "#!/bin/sh\nfor a in \"$@\"; do echo \"[$a]\"; done > \"" + out.string() + "\"\n");
  // The file was written as plain text and needs the execute right before it can be run as a
  // command.
  fs::permissions(folder / "tools" / "record.sh", fs::perms::owner_all);
  std::string lvs = ReadAll(folder / "harbour.lvs");
  // Must match the sample's line character for character. If find misses it, it returns npos and
  // replace throws std::out_of_range.
  const std::string event =
      "<event command=\"tools\\check_content.sh\" params=\"content\\common content\\levels\" />";
  lvs.replace(lvs.find(event), event.size(),
              "<event command=\"tools\\record.sh\" params=\"-v &quot;two words&quot; $HOME;x\" />");
  WriteAll(folder / "harbour.lvs", lvs);

  ASSERT_TRUE(mSolution.Open(wxString::FromUTF8((folder / "harbour.lvs").string()))) << Entries();
  // The solution folder comes first, then the parameters. The quotes keep "two words" together and
  // are removed, while $HOME;x arrives untouched, so no shell has expanded or split the line.
  EXPECT_EQ(ReadAll(out), "[" + folder.string() + "]\n[-v]\n[two words]\n[$HOME;x]\n");
}

// A failing pre-launch command stops the open after the enumerations: the
// solution stays open and loaded, without templates and without locks.
TEST_F(SolutionTest, FailingPreLaunchCommandStopsTheOpen) {
  const fs::path folder = CopySample();
  // The sample's own check command looks for this folder, so taking it away makes the command fail
  // without changing the solution file.
  fs::remove_all(folder / "content" / "levels");
  const wxString path = wxString::FromUTF8((folder / "harbour.lvs").string());
  EXPECT_FALSE(mSolution.Open(path));
  // The command appears as a full path with forward slashes, but the parameters keep the
  // backslashes they have in the solution file.
  const wxString commandLine = wxString::FromUTF8((folder / "tools" / "check_content.sh").string() + " " +
                                                  folder.string() + " content\\common content\\levels");
  EXPECT_TRUE(Logged(SLogEntry::KIND_WARNING, "PreLaunchEvent failed: " + commandLine)) << Entries();
  EXPECT_FALSE(LogMentions("Done!"));
  ASSERT_NE(mSolution.GetSolutionFile(), nullptr);
  EXPECT_TRUE(mSolution.GetSolutionFile()->IsLoaded());
  // The enumerations are there because they are built before the command runs, whereas the
  // templates would be loaded after it.
  EXPECT_EQ(EnumValues("SolutionLevels"), Texts({"harbour_day", "harbour_night"}));
  EXPECT_TRUE(mObjects.GetTemplates().empty());
  EXPECT_FALSE(mSolution.IsGameObjectsLibraryLocked(0));
  // The missing folder is still a search folder.
  EXPECT_EQ(SearchFolders().front(), (folder / "content" / "levels").string());
  EXPECT_TRUE(
      Logged(SLogEntry::KIND_WARNING,
             " Path: " + wxString::FromUTF8((folder / "content" / "levels").string()) + " cannot be found. "))
      << Entries();
}

TEST_F(SolutionTest, MissingPreLaunchProgramFailsWithAClearError) {
  const fs::path folder = CopySample();
  // Here the program itself is missing instead of failing. The log has to give that reason as well
  // as the general message about the failed event.
  fs::remove(folder / "tools" / "check_content.sh");
  EXPECT_FALSE(mSolution.Open(wxString::FromUTF8((folder / "harbour.lvs").string())));
  EXPECT_TRUE(LogMentions("is not installed")) << Entries();
  EXPECT_TRUE(LogMentions("PreLaunchEvent failed: ")) << Entries();
}

TEST_F(SolutionTest, UnreadableFilesMakeTheOpenFail) {
  const fs::path folder = CopySample();
  struct Case {
    const char* name;
    std::string path;       // the solution to open
    const char* mentioned;  // in the log
  } cases[] = {
      {"MissingFile", (folder / "nothing.lvs").string(), "LOAD : CANNOT OPEN FILE "},
      {"EmptyPath", "", "Cannot open the solution ''."},
      {"NotWellFormed", (folder / "broken.lvs").string(), "LOAD : CANNOT OPEN FILE "},
      {"BrokenComponents", (folder / "harbour.lvs").string(), "harbour_components.xml !!!"},
  };
  WriteAll(folder / "broken.lvs", "<solution><levels></solution>");
  WriteAll(folder / "libraries" / "harbour_components.xml", "<components><component name=\"x\">");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, the message of an earlier case could satisfy the check; the first and third
    // look for the same text.
    mLog.Clear();
    EXPECT_FALSE(mSolution.Open(wxString::FromUTF8(c.path)));
    EXPECT_TRUE(LogMentions(c.mentioned)) << Entries();
    EXPECT_FALSE(LogMentions("Done!"));
    // The solution is there all the same: closing it is always possible.
    ASSERT_NE(mSolution.GetSolutionFile(), nullptr);
  }
  EXPECT_FALSE(mSolution.IsGameObjectsLibraryLocked(0));
}

TEST_F(SolutionTest, ContentPathsAreWrittenForDevices) {
  CMemoryStream empty(64);
  mSolution.WriteContentPaths(empty);
  // With no solution open nothing is written, not even a count of zero.
  EXPECT_EQ(empty.GetSize(), 0);

  ASSERT_TRUE(mSolution.Open(wxString::FromUTF8((kSamples / "harbour.lvs").string())));
  CMemoryStream stream(64);
  mSolution.WriteContentPaths(stream);
  CMemoryStream reader(stream.GetBuffer(), stream.GetSize(), false);
  wxString folder, first, second;
  // The values must be read in the order they were written: the solution folder, the number of
  // directories, then that many paths.
  reader.ReadString(folder);
  const int count = reader.ReadInt();
  reader.ReadString(first);
  reader.ReadString(second);
  EXPECT_EQ(folder.utf8_string(), kSamples.string());
  // Just the directories listed in the solution count, not the sub-folders that make seven search
  // folders. They keep the order and the backslashes of the file, although for searching
  // content/levels goes to the front.
  EXPECT_EQ(count, 2);
  EXPECT_EQ(first, "content\\common");
  EXPECT_EQ(second, "content\\levels");
}

// ---------------------------------------------------------------------------
// The built editor with the sample solution

TEST(SolutionGui, EditorOpensTheSampleFromItsCommandLine) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display";
  lanthorn::test::ScopedTempDir folder("lanthorn-solution-gui");
  auto environment = lanthorn::test::SanitizerEnvironment(folder.path());
  // Keeps the settings of the user who runs the tests out of the editor, and the editor's out of
  // theirs.
  environment["XDG_CONFIG_HOME"] = folder.path().string();
  const std::string sample = (kSamples / "harbour.lvs").string();
  lanthorn::test::ChildProcess editor(lanthorn::test::PlaceEditor(folder.path()), {"-ls", sample}, folder.path(),
                                      environment);
  ASSERT_TRUE(editor.Started());

  const std::string done = "*** Loading Solution " + sample + " Done!";
  const auto deadline = std::chrono::steady_clock::now() + lanthorn::test::kGenerousWait;
  // Ends on the message, on the deadline or when the editor exits. Wait(0) does not block and
  // gives no value while the process runs, so a crash at start is noticed at once and not after
  // the full wait.
  while (editor.Stdout().find(done) == std::string::npos && std::chrono::steady_clock::now() < deadline &&
         !editor.Wait(std::chrono::milliseconds(0)))
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_NE(editor.Stdout().find(done), std::string::npos) << editor.Stdout() << editor.Stderr();

  editor.Signal(SIGTERM);
  // An exit code of 0 after SIGTERM means the editor handles the signal and shuts down normally
  // instead of being killed by it.
  EXPECT_EQ(editor.Wait(lanthorn::test::kGenerousWait), 0) << editor.Stderr();
}

}  // namespace

// ---------------------------------------------------------------------------
// Bullet materials

namespace solution_bullet_materials {

using lanthorn::test::ParamSetFile;

// Builds one material group. A null rgb or real leaves that element out, which is how the tests
// make incomplete materials.
std::string Material(const char* name, const char* rgb, const char* real) {
  std::string group = std::string("<group name=\"") + name + "\">";
  if (rgb) group += std::string("<vector3d name=\"RGB\" value=\"") + rgb + "\" />";
  if (real) group += std::string("<int name=\"real\" value=\"") + real + "\" />";
  return group + "</group>\r\n";
}

}  // namespace solution_bullet_materials

TEST_F(SolutionTest, BulletMaterialsAreKeyedByTheirTruncatedColour) {
  namespace bm = solution_bullet_materials;
  // The loose RGB and real in front of the groups belong to no material, so the count below must
  // stay at 2.
  WriteAll(mDir.path() / "materials.xml",
           bm::ParamSetFile("<vector3d name=\"RGB\" value=\"9,9,9\" /><int name=\"real\" value=\"9\" />\r\n" +
                            bm::Material("Stone", "255,127.9,0", "3") + bm::Material("Ice", "300,-1,1.5", "-7")));
  WriteAll(mDir.path() / "materials.lvs", "<solution><vrel><bullet_materials file=\"materials.xml\"/></vrel></solution>");
  // Built straight from the path, without CSolution: the constructor reads the solution file and
  // the materials file it names.
  const CSolutionFile file(wxString::FromUTF8((mDir.path() / "materials.lvs").string()));
  const std::map<uint32_t, SBulletMaterial> materials = file.GetBulletMaterials();
  ASSERT_EQ(materials.size(), 2u) << Entries();
  // Stone: (255, 127, 0); Ice: 300 keeps its low byte 44, -1 gives 255, 1.5 gives 1.
  const uint32_t stone = 255 + 256 * 127;
  // Adds up to 44 + 65280 + 65536 = 130860. A reader that clamped 300 to 255 or -1 to 0 would
  // produce another key.
  const uint32_t ice = 44 + 256 * 255 + 65536 * 1;
  ASSERT_EQ(materials.count(stone), 1u);
  EXPECT_EQ(materials.at(stone).name, "Stone");
  EXPECT_EQ(materials.at(stone).id, 3);
  ASSERT_EQ(materials.count(ice), 1u);
  EXPECT_EQ(materials.at(ice).name, "Ice");
  EXPECT_EQ(materials.at(ice).id, -7);
}

TEST_F(SolutionTest, BadBulletMaterialsAreLoggedAndSkipped) {
  namespace bm = solution_bullet_materials;
  // Placed after the bad entry in each file, so finding it proves that reading went on past the
  // bad one.
  const std::string good = bm::Material("Good", "1,2,3", "5");
  struct Case {
    const char* name;
    std::string file;  // empty: no file at all
    size_t materials;  // SIZE_MAX: the reader's reading of a text decides whether Bad counts
    const char* logged;
  } cases[] = {
      {"missing file", "", 0, "Cannot open the bullet materials"},
      {"missing RGB", bm::ParamSetFile(bm::Material("Bad", nullptr, "1") + good), 1, "Bullet material Bad"},
      {"missing real", bm::ParamSetFile(bm::Material("Bad", "1,1,1", nullptr) + good), 1, "Bullet material Bad"},
      {"text RGB", bm::ParamSetFile(bm::Material("Bad", "red", "1") + good), SIZE_MAX, nullptr},
      {"text real", bm::ParamSetFile(bm::Material("Bad", "1,1,1", "one") + good), SIZE_MAX, nullptr},
      {"not a parameter file", "\x01\x02 garbage", 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mLog.Clear();
    const fs::path materials = mDir.path() / "bad.xml";
    // Clears away the file of the case before, so an empty file text really means that no file is
    // there.
    fs::remove(materials);
    if (!c.file.empty()) WriteAll(materials, c.file);
    WriteAll(mDir.path() / "bad.lvs", "<solution><vrel><bullet_materials file=\"bad.xml\"/></vrel></solution>");
    const CSolutionFile file(wxString::FromUTF8((mDir.path() / "bad.lvs").string()));
    // Where a text stands for a number the total may be 1 or 2, so it is left unchecked; the next
    // check still demands the good material.
    if (c.materials != SIZE_MAX) {
      EXPECT_EQ(file.GetBulletMaterials().size(), c.materials) << Entries();
    }
    if (c.materials != 0) {
      // The colour 1,2,3 gives 1 + 512 + 196608 = 197121. If the entry is missing, at() throws and
      // the test fails.
      EXPECT_EQ(file.GetBulletMaterials().at(1 + 256 * 2 + 65536 * 3).name, "Good");
    }
    // Cases without a text place no demand on the log; for them the number of materials, or the
    // good entry, is what counts.
    if (c.logged) {
      EXPECT_TRUE(LogMentions(c.logged)) << Entries();
    }
  }
}
