// The level information file beside a level (".lvi") without a window: the
// bytes it is written with, how each object state and section is read back,
// the object count for the load's progress, broken and hostile files, and
// the level state with the recovery from the autosave copy.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/datetime.h>

#include "levelObjectFixture.h"
#include "messageBoxes.h"
#include "testSupport.h"

namespace {

namespace lifs = std::filesystem;
using lanthorn::test::PARTS_ID;
using lanthorn::test::ReadAll;
using lanthorn::test::WriteAll;
using platform::dialogs::Answer;

// The tests need a fixed time because it ends up in the backup file names: 4 May 2012, 13:45:10
// gives the stamp "2012_05_04_13_45_10" in "forest_2012_05_04_13_45_10.lv.old". Changing the value
// here means changing the expected names in the recovery tests.
wxDateTime LevelInfoFakeNow() { return wxDateTime(4, wxDateTime::May, 2012, 13, 45, 10); }

// An information file of the given "level" children.
std::string LevelInfoText(const std::string& children) {
  // The children are pasted in without escaping or checking, so a test can pass well-formed
  // sections, leave some out, or nest them far too deep.
  return "<?xml version=\"1.0\" ?>\n<level>\n" + children + "</level>\n";
}

// Holds the three templates, the two paths and the fixed clock that the tests share. It builds no
// level by itself: a test either calls BuildForest or sets the level path on its own, depending on
// whether it needs objects.
class LevelInfoTest : public lanthorn::test::LevelObjectFixture {
 protected:
  LevelInfoTest() {
    mCrate = AddTemplate("Crate", "ALLOW_CHILDREN", PARTS_ID);
    mBuoy = AddTemplate("Buoy", "", PARTS_ID);
    mScratch = AddTemplate("Scratch", "DONT_SAVE, ALLOW_CHILDREN", PARTS_ID);
    mForest = mDir.path() / "forest.lv";
    mInfo = mDir.path() / "forest.lvi";
    // The clock is set through the class and not on mLevel, so it would stay in force after this
    // fixture is gone. The destructor therefore takes the pointer out again.
    CLevelManager::SetClock(&LevelInfoFakeNow);
  }
  ~LevelInfoTest() override { CLevelManager::SetClock(nullptr); }

  // forest.lv's objects: a group (1000) holding a crate (1001) and a buoy
  // (1002), then a crate (1003) holding a scratch object (1004, not saved)
  // that holds a buoy (1005).
  void BuildForest() {
    // The path comes from mForest, so the level's information file is mInfo and its autosave copy
    // is "forest.autosave" in the same folder.
    mLevel.SetLevelPath(wxString::FromUTF8(mForest.string()));
    CLevelObject* root = mLevel.CreateRoot();
    // Ids are handed out in creation order from 1000, and the tests name objects by these numbers.
    // A new object created between these calls would shift the later ids, so further objects
    // belong at the end. They would also change the expected count of 7.
    CLevelObject* group = mLevel.CreateObject(root);
    mLevel.CreateObject(group, mCrate);
    mLevel.CreateObject(group, mBuoy);
    CLevelObject* crate = mLevel.CreateObject(root, mCrate);
    CLevelObject* scratch = mLevel.CreateObject(crate, mScratch);
    mLevel.CreateObject(scratch, mBuoy);
  }
  // The tests use the result without a null check, so the id must be one that BuildForest created,
  // and BuildForest must have run first.
  CLevelObject* Object(int id) const { return mLevel.GetObjectById(id); }
  // A directory iterator gives no fixed order, so the names are sorted to compare with a literal
  // list. Such a list must be in byte order, where '.' comes before '_': "forest.lvi" stands
  // before "forest_2012...". Folders are listed by name too, but what is inside them is not.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& entry : lifs::directory_iterator(mDir.path())) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // A load makes the level's folder the working directory.
  lanthorn::test::ScopedWorkingDirectory mCwd{lifs::current_path()};
  lanthorn::test::ScopedTempDir mDir{"lanthorn-level-info"};
  CGameObjectTemplate* mCrate = nullptr;
  CGameObjectTemplate* mBuoy = nullptr;
  CGameObjectTemplate* mScratch = nullptr;
  lifs::path mForest;
  lifs::path mInfo;
};

}  // namespace

// ---------------------------------------------------------------------------
// Writing

// The sections in their order; groups hold their children directly, an
// object that allows children has a "children" element (empty or not), the
// others none; a DONT_SAVE object and everything below it are left out while
// the count, root included, still counts them.
TEST_F(LevelInfoTest, WritesSectionsInOrderWithObjectStatesAndCount) {
  BuildForest();
  // Each of the four saved objects gets a different flag changed, so an attribute written from the
  // wrong flag or for the wrong object shows up in the text below.
  Object(1000)->SetExpanded(true);
  Object(1001)->SetVisible(false, true);
  Object(1002)->SetFrozen(true);
  Object(1003)->SetExpandedInScripts(true);
  ASSERT_TRUE(mLevel.SaveLevelInfo()) << Entries();
  // The whole file is compared byte for byte, including attribute order, the indent of four spaces
  // and the last line break. The count is 7 for the root plus 1000 to 1005, although only four
  // objects are listed: 1004 is DONT_SAVE and takes 1005 with it, which leaves 1003 with an empty
  // "children" element.
  const std::string golden =
      "<?xml version=\"1.0\" ?>\n"
      "<level>\n"
      "    <version value=\"1.0\" />\n"
      "    <solution name=\"\" />\n"
      "    <objects count=\"7\">\n"
      "        <group id=\"1000\" visiblechecked=\"true\" freezechecked=\"false\" expanded=\"true\" "
      "expandedscript=\"false\">\n"
      "            <object id=\"1001\" visiblechecked=\"false\" freezechecked=\"false\" expanded=\"false\" "
      "expandedscript=\"false\">\n"
      "                <children />\n"
      "            </object>\n"
      "            <object id=\"1002\" visiblechecked=\"true\" freezechecked=\"true\" expanded=\"false\" "
      "expandedscript=\"false\" />\n"
      "        </group>\n"
      "        <object id=\"1003\" visiblechecked=\"true\" freezechecked=\"false\" expanded=\"false\" "
      "expandedscript=\"true\">\n"
      "            <children />\n"
      "        </object>\n"
      "    </objects>\n"
      "    <levelwindows />\n"
      "    <levelstate value=\"opened\" />\n"
      "</level>\n";
  EXPECT_EQ(ReadAll(mInfo), golden);
}

// A level without a name keeps "unname.lvi" in the working directory.
TEST_F(LevelInfoTest, UnnamedLevelWritesAndReadsUnnameLvi) {
  // No level path is set in this test, so the file lands in the working directory. Moving that to
  // the temporary folder keeps the test from writing into the folder it was started from.
  lanthorn::test::ScopedWorkingDirectory cwd(mDir.path());
  CLevelObject* crate = mLevel.CreateObject(mLevel.CreateRoot(), mBuoy);
  wxString name;
  mLevel.GetLevelInfoFileName(name);
  EXPECT_EQ(name, "unname.lvi");
  crate->SetVisible(false, true);
  ASSERT_TRUE(mLevel.SaveLevelInfo()) << Entries();
  EXPECT_TRUE(lifs::exists(mDir.path() / "unname.lvi"));
  // Turned back on after saving, so that the hidden state seen at the end can only have come from
  // the file.
  crate->SetVisible(true, true);
  mLevel.LoadLevelInfo();
  EXPECT_FALSE(crate->IsUserVisible());
}

// A file that cannot be written keeps the old one and says so.
TEST_F(LevelInfoTest, UnwritableInformationFileIsLoggedAndKept) {
  BuildForest();
  WriteAll(mInfo, "old");
  // Replaces the permissions with read for the owner only, which makes opening the file for
  // writing fail. The test depends on the platform enforcing this for the user who runs it.
  lifs::permissions(mInfo, lifs::perms::owner_read);
  EXPECT_FALSE(mLevel.SaveLevelInfo());
  EXPECT_TRUE(Logged(SLogEntry::KIND_ERROR, "SAVE INFO : CANNOT CREATE FILE!!!")) << Entries();
  EXPECT_EQ(ReadAll(mInfo), "old");
}

// ---------------------------------------------------------------------------
// Reading

// Each object's flags as the file says, defaults where an attribute is
// missing; a wrong element ends only its own list.
TEST_F(LevelInfoTest, ObjectStatesReadAsTheFileSays) {
  // One file content and what it should lead to: pairs of object id and expected visibility, and
  // the error line to look for. A null error is the stricter case, since then no error may be
  // logged at all.
  struct SCase {
    const char* name;
    std::string objects;
    std::vector<std::pair<int, bool>> visible;
    const char* error;
  };
  // Only the exact "true" shows an object, while a missing attribute also means shown; the case
  // with 1003 listed twice proves the latter, because its second element, without the attribute,
  // undoes the hiding by the first. In "WrongTagEndsItsListOnly" the "foo" stops the group's list
  // after 1001, so 1002 keeps its state, but 1003 comes after the group and is still hidden.
  const std::vector<SCase> cases = {
      {"VisibleWhenAbsent", "<object id=\"1003\" />", {{1003, true}}, nullptr},
      {"OtherCaseTrueHides", "<object id=\"1003\" visiblechecked=\"TRUE\" />", {{1003, false}}, nullptr},
      {"WrongTagEndsItsListOnly",
       "<group id=\"1000\"><object id=\"1001\" visiblechecked=\"false\" /><foo />"
       "<object id=\"1002\" visiblechecked=\"false\" /></group><object id=\"1003\" visiblechecked=\"false\" />",
       {{1001, false}, {1002, true}, {1003, false}},
       "LOAD OBJINFO : WRONG TAG FOUND - expected 'group' or 'object'!!!"},
      {"NoIdEndsTheList", "<object visiblechecked=\"false\" /><object id=\"1003\" visiblechecked=\"false\" />",
       {{1003, true}}, "LOAD OBJINFO : No ID Found!"},
      {"ChildrenApplyBelowAGoneObject",
       "<object id=\"77\"><children><object id=\"1001\" visiblechecked=\"false\" /></children></object>",
       {{1001, false}}, nullptr},
      {"IdsInAnyOrder",
       "<object id=\"1003\" visiblechecked=\"false\" /><object id=\"1001\" visiblechecked=\"false\" />"
       "<object id=\"1002\" visiblechecked=\"false\" />",
       {{1001, false}, {1002, false}, {1003, false}}, nullptr},
      {"GoneIdBetweenTwoKnownOnes",
       "<object id=\"1001\" visiblechecked=\"false\" /><object id=\"1500\" visiblechecked=\"false\" />"
       "<object id=\"1002\" visiblechecked=\"false\" />",
       {{1001, false}, {1002, false}, {1003, true}}, nullptr},
      {"LaterElementOfTheSameIdWins", "<object id=\"1003\" visiblechecked=\"false\" /><object id=\"1003\" />",
       {{1003, true}}, nullptr},
      {"NonNumericIdIsRefused", "<object id=\"10x3\" visiblechecked=\"false\" />", {{1003, true}},
       "LOAD OBJINFO : WRONG ID '10x3'!!!"},
  };
  BuildForest();
  for (const SCase& c : cases) {
    // The same objects serve all cases, so what an earlier file has hidden must be shown again. An
    // expected "true" for an object that the reader never reaches, such as 1003 after an element
    // without an id, rests on this.
    for (int id : {1001, 1002, 1003}) Object(id)->SetVisible(true, true);
    mLog.Clear();
    // The version, templates and level windows sections are there only because a missing one logs
    // an error of its own, which would spoil the cases that expect none.
    WriteAll(mInfo, LevelInfoText("<version value=\"1.0\" /><templates count=\"0\" /><objects count=\"7\">" +
                                  c.objects + "</objects><levelwindows />"));
    mLevel.LoadLevelInfo();
    for (const auto& [id, visible] : c.visible) EXPECT_EQ(Object(id)->IsUserVisible(), visible) << c.name << " " << id;
    if (c.error != nullptr)
      EXPECT_TRUE(Logged(SLogEntry::KIND_ERROR, c.error)) << c.name << "\n" << Entries();
    else
      EXPECT_EQ(ErrorCount(), 0u) << c.name << "\n" << Entries();
  }
}

// Frozen, expanded and script-expanded read back as written.
TEST_F(LevelInfoTest, SavedStatesReadBack) {
  BuildForest();
  Object(1000)->SetExpanded(true);
  Object(1001)->SetVisible(false, true);
  Object(1002)->SetFrozen(true);
  Object(1003)->SetExpandedInScripts(true);
  ASSERT_TRUE(mLevel.SaveLevelInfo());
  // Each flag is set to the opposite of what was saved, so that a load that did nothing would fail
  // all four checks below.
  Object(1000)->SetExpanded(false);
  Object(1001)->SetVisible(true, true);
  Object(1002)->SetFrozen(false);
  Object(1003)->SetExpandedInScripts(false);
  mLevel.LoadLevelInfo();
  EXPECT_TRUE(Object(1000)->IsExpanded());
  EXPECT_FALSE(Object(1001)->IsUserVisible());
  EXPECT_TRUE(Object(1002)->IsUserFrozen());
  EXPECT_TRUE(Object(1003)->IsExpandedInScripts());
  // Without the game-objects tree no template states were written.
  EXPECT_TRUE(Logged(SLogEntry::KIND_ERROR, "LOAD LVI FILE: CANNOT FIND 'TEMPLATES' TAG!!!")) << Entries();
  EXPECT_EQ(ErrorCount(), 1u) << Entries();
}

// Each missing section has its own line and the others are still read; a
// foreign version is read all the same.
TEST_F(LevelInfoTest, MissingSectionsAndVersionMismatchAreLoggedAndReadingGoesOn) {
  const std::string version = "<version value=\"1.0\" />";
  const std::string templates = "<templates count=\"0\" />";
  // Hiding 1003 is the probe for whether the objects section was read: the object is shown before
  // each load and hidden afterwards only if the reader got to it.
  const std::string objects = "<objects count=\"7\"><object id=\"1003\" visiblechecked=\"false\" /></objects>";
  const std::string windows = "<levelwindows />";
  const struct {
    const char* name;
    std::string children;
    const char* error;
    bool objectsRead;
  } cases[] = {
      {"NoVersion", templates + objects + windows, "LOAD LVI FILE: CANNOT FIND 'VERSION' TAG!!!", true},
      {"Version2", "<version value=\"2.0\" />" + templates + objects + windows,
       "LOAD LVI FILE: FILE VERSION MISMATCH!!!", true},
      {"NoTemplates", version + objects + windows, "LOAD LVI FILE: CANNOT FIND 'TEMPLATES' TAG!!!", true},
      {"NoObjects", version + templates + windows, "LOAD LVI FILE: CANNOT FIND 'OBJECTS' TAG!!!", false},
      {"NoLevelWindows", version + templates + objects, "LOAD LVI FILE: CANNOT FIND 'LEVELWINDOWS' TAG!!!", true},
  };
  BuildForest();
  for (const auto& c : cases) {
    Object(1003)->SetVisible(true, true);
    mLog.Clear();
    WriteAll(mInfo, LevelInfoText(c.children));
    mLevel.LoadLevelInfo();
    EXPECT_TRUE(Logged(SLogEntry::KIND_ERROR, c.error)) << c.name << "\n" << Entries();
    // Exactly one error shows that a missing section does not cause follow-up errors in the
    // sections after it.
    EXPECT_EQ(ErrorCount(), 1u) << c.name << "\n" << Entries();
    EXPECT_EQ(Object(1003)->IsUserVisible(), !c.objectsRead) << c.name;
  }
  // No root element: nothing else is read.
  Object(1003)->SetVisible(true, true);
  mLog.Clear();
  WriteAll(mInfo, "<?xml version=\"1.0\" ?>\n<info>" + objects + "</info>\n");
  mLevel.LoadLevelInfo();
  EXPECT_TRUE(Logged(SLogEntry::KIND_ERROR, "LOAD LVI FILE: CANNOT FIND 'LEVEL' TAG!!!")) << Entries();
  EXPECT_TRUE(Object(1003)->IsUserVisible());
}

// Broken and hostile files: a line in the log, never a crash, no state
// changed by what could not be read, the stack never exhausted.
TEST_F(LevelInfoTest, BrokenAndHostileFilesAreLoggedAndIgnored) {
  std::string deep;
  // Each of these groups asks to hide 1003, so the visibility check would notice if even one of
  // them were applied. The tags are balanced; it is the depth alone that gets the file refused,
  // with the same message as damaged XML.
  for (int i = 0; i < 100000; ++i) deep += "<group id=\"1003\" visiblechecked=\"false\">";
  for (int i = 0; i < 100000; ++i) deep += "</group>";
  // One object here and 349 from the loop make 350, closed by the 350 end tags below. With a
  // "children" element in each, that is 700 nested elements: few enough for the file to be
  // accepted as XML, but past the limit of the object reader, which reports it with its own
  // message.
  std::string deepChildren = "<object id=\"1001\"><children>";
  for (int i = 0; i < 349; ++i) deepChildren += "<object id=\"1001\"><children>";
  for (int i = 0; i < 350; ++i) deepChildren += "</children></object>";
  const std::string good =
      LevelInfoText("<version value=\"1.0\" /><templates count=\"0\" /><objects count=\"7\"><object id=\"1003\" "
                    "visiblechecked=\"false\" /></objects><levelwindows />");
  const struct {
    const char* name;
    std::string text;
    const char* error;
  } cases[] = {
      {"Truncated", good.substr(0, good.size() / 2),
       "LOAD LVI FILE: forest.lvi IS NOT A WELL-FORMED INFORMATION FILE - Ignored!!!"},
      {"Empty", "", "LOAD LVI FILE: forest.lvi IS NOT A WELL-FORMED INFORMATION FILE - Ignored!!!"},
      {"Nested100000Deep", LevelInfoText("<objects count=\"7\">" + deep + "</objects>"),
       "LOAD LVI FILE: forest.lvi IS NOT A WELL-FORMED INFORMATION FILE - Ignored!!!"},
      {"ChildrenNestedPastTheBound",
       LevelInfoText("<version value=\"1.0\" /><templates count=\"0\" /><objects count=\"7\">" + deepChildren +
                     "</objects><levelwindows />"),
       "LOAD OBJINFO : OBJECTS NESTED TOO DEEP - Ignoring the rest!!!"},
  };
  BuildForest();
  for (const auto& c : cases) {
    mLog.Clear();
    WriteAll(mInfo, c.text);
    mLevel.LoadLevelInfo();
    EXPECT_TRUE(Logged(SLogEntry::KIND_ERROR, c.error)) << c.name << "\n" << Entries();
    // 1003 is never reset between the cases, so it must stay visible through all of them. The good
    // text, from which the truncated one is cut, would hide it.
    EXPECT_TRUE(Object(1003)->IsUserVisible()) << c.name;
  }
}

// An export load reads no information file; an interactive one reads it and
// marks the level "opened".
TEST_F(LevelInfoTest, InteractiveLoadReadsTheFileAndExportLoadDoesNot) {
  BuildForest();
  ASSERT_TRUE(mLevel.Save(false)) << Entries();
  // Written after the save, so that both loads below find this text, with 1003 hidden and the
  // state "closed".
  WriteAll(mInfo, LevelInfoText("<version value=\"1.0\" /><templates count=\"0\" /><objects count=\"7\"><object "
                                "id=\"1003\" visiblechecked=\"false\" /></objects><levelwindows /><levelstate "
                                "value=\"closed\" />"));
  // The export load comes first: the hidden flag is already on disk, yet 1003 is visible
  // afterwards. The interactive load then reads the same file and hides it.
  ASSERT_TRUE(mLevel.Load(true)) << Entries();
  EXPECT_TRUE(Object(1003)->IsUserVisible());
  ASSERT_TRUE(mLevel.Load(false)) << Entries();
  EXPECT_FALSE(Object(1003)->IsUserVisible());
  // The file above said "closed", so this value must have been written during loading.
  EXPECT_EQ(mLevel.LoadLevelState(), "opened");
}

// ---------------------------------------------------------------------------
// Object count

TEST_F(LevelInfoTest, ObjectCountComesFromTheInformationFile) {
  // A missing file is normal and gives 0 without an error, while a file with an unusable count
  // gives 0 and one line in the log. 99999999999 is well-formed digits but does not fit a 32-bit
  // int, so it is refused like "many" and "-5" and not cut down to some other number.
  const struct {
    const char* name;
    const char* text;  // null: no file
    int count;
    const char* error;
  } cases[] = {
      {"NoFile", nullptr, 0, nullptr},
      {"Stored", "<level><objects count=\"1234\" /></level>", 1234, nullptr},
      {"NoLevel", "<info><objects count=\"12\" /></info>", 0, "LOAD OBJCOUNT : CANNOT FIND 'LEVEL' TAG!!!"},
      {"NoObjects", "<level />", 0, "LOAD OBJCOUNT : CANNOT FIND 'OBJECTS' TAG!!!"},
      {"NonNumeric", "<level><objects count=\"many\" /></level>", 0,
       "LOAD OBJCOUNT : WRONG 'COUNT' VALUE - the load shows no object progress!!!"},
      {"Negative", "<level><objects count=\"-5\" /></level>", 0,
       "LOAD OBJCOUNT : WRONG 'COUNT' VALUE - the load shows no object progress!!!"},
      {"Huge", "<level><objects count=\"99999999999\" /></level>", 0,
       "LOAD OBJCOUNT : WRONG 'COUNT' VALUE - the load shows no object progress!!!"},
  };
  // Only the path is set and no objects are created, so a count of 1234 can come from nowhere but
  // the file.
  mLevel.SetLevelPath(wxString::FromUTF8(mForest.string()));
  for (const auto& c : cases) {
    // Removing a file that does not exist is no error for std::filesystem, which matters in the
    // first round, when nothing has been written yet.
    lifs::remove(mInfo);
    if (c.text != nullptr) WriteAll(mInfo, c.text);
    mLog.Clear();
    mLevel.LoadObjectCount();
    // The count stays in the level between calls. After "Stored" has left 1234, the next case
    // expects 0, which shows that a failed read clears the old value.
    EXPECT_EQ(mLevel.GetObjectCount(), c.count) << c.name;
    if (c.error != nullptr)
      EXPECT_TRUE(Logged(SLogEntry::KIND_ERROR, c.error)) << c.name << "\n" << Entries();
    else
      EXPECT_EQ(ErrorCount(), 0u) << c.name << "\n" << Entries();
  }
}

// The count written is the one read back for the next load.
TEST_F(LevelInfoTest, WrittenCountIsReadBack) {
  BuildForest();
  ASSERT_TRUE(mLevel.SaveLevelInfo());
  mLevel.LoadObjectCount();
  EXPECT_EQ(mLevel.GetObjectCount(), 7);
}

// ---------------------------------------------------------------------------
// Level state and recovery

// Only the exact "opened" asks; every other state, a missing element or a
// missing file loads the level as it is without a question.
TEST_F(LevelInfoTest, OnlyExactOpenedAsks) {
  const struct {
    const char* name;
    const char* text;
  } cases[] = {
      {"NoFile", nullptr},
      {"CapitalO", "<level><levelstate value=\"Opened\" /></level>"},
      {"Closed", "<level><levelstate value=\"closed\" /></level>"},
      {"NoLevelState", "<level />"},
      {"NoValue", "<level><levelstate /></level>"},
  };
  mLevel.SetLevelPath(wxString::FromUTF8(mForest.string()));
  // Both a level and an autosave copy are present, so a recovery would be possible in each case.
  // What prevents it is only the state in the information file.
  WriteAll(mForest, "level");
  WriteAll(mDir.path() / "forest.autosave", "autosave");
  for (const auto& c : cases) {
    lifs::remove(mInfo);
    if (c.text != nullptr) WriteAll(mInfo, c.text);
    // Yes is the answer that would do the most damage: if a question were asked after all, the
    // autosave would replace the level and the content check after the loop would fail too.
    lanthorn::test::ScopedMessageBoxes boxes(Answer::Yes);
    EXPECT_EQ(mLevel.CheckRecovery(), CLevelManager::RECOVERY_LOAD) << c.name;
    EXPECT_TRUE(boxes.Requests().empty()) << c.name;
  }
  EXPECT_EQ(ReadAll(mForest), "level");
  // Without the root element the check says so.
  WriteAll(mInfo, "<info><levelstate value=\"opened\" /></info>");
  mLog.Clear();
  EXPECT_EQ(mLevel.CheckRecovery(), CLevelManager::RECOVERY_LOAD);
  EXPECT_TRUE(Logged(SLogEntry::KIND_ERROR, "LEVEL RECOVERY ERROR: Cannot find 'level' tag!!!")) << Entries();
}

// A level left "opened" with an autosave copy: the question, then what each
// answer does to the files and the level.
TEST_F(LevelInfoTest, RecoveryAnswersWithAnAutosaveCopy) {
  // No and Yes both back up the two files first. Yes then renames the autosave over the level, so
  // "forest.autosave" disappears and four files remain; No leaves both originals next to their
  // backups, which makes five. Cancel makes no backups and leaves the three files as they were.
  const struct {
    const char* name;
    Answer answer;
    int result;
    const char* level;  // the level file's content afterwards
    bool autosaveKept;
    std::vector<std::string> files;
  } cases[] = {
      {"No", Answer::No, CLevelManager::RECOVERY_LOAD, "old level", true,
       {"forest.autosave", "forest.lv", "forest.lvi", "forest_2012_05_04_13_45_10.autosave.old",
        "forest_2012_05_04_13_45_10.lv.old"}},
      {"Yes", Answer::Yes, CLevelManager::RECOVERY_FROM_AUTOSAVE, "autosaved level", false,
       {"forest.lv", "forest.lvi", "forest_2012_05_04_13_45_10.autosave.old", "forest_2012_05_04_13_45_10.lv.old"}},
      {"Cancel", Answer::Cancel, CLevelManager::RECOVERY_CANCELLED, "old level", true,
       {"forest.autosave", "forest.lv", "forest.lvi"}},
  };
  for (const auto& c : cases) {
    // The fixed clock gives each case the same backup names, so leftovers of the case before would
    // falsify the file list. Files() returns a finished list, so deleting here does not disturb a
    // directory iteration.
    for (const auto& name : Files()) lifs::remove(mDir.path() / name);
    // Needed in each round, as Cancel empties the level and its path. It also gives the level
    // objects, without which the check that Cancel removes them would prove nothing.
    BuildForest();
    WriteAll(mForest, "old level");
    WriteAll(mDir.path() / "forest.autosave", "autosaved level");
    WriteAll(mInfo, "<level><levelstate value=\"opened\" /></level>");
    mLog.Clear();
    lanthorn::test::ScopedMessageBoxes boxes(c.answer);
    EXPECT_EQ(mLevel.CheckRecovery(), c.result) << c.name;
    // An assertion that stops the test, because the next line takes the first request and would
    // read past the end of an empty list.
    ASSERT_EQ(boxes.Requests().size(), 1u) << c.name;
    const platform::dialogs::MessageBoxRequest& box = boxes.Requests()[0];
    EXPECT_EQ(box.caption, "V.R.E.L 2");
    EXPECT_EQ(box.text,
              "The level that you are trying to load was not closed properly or it is open in another editor.\n"
              "Backups will automatically be made to both level and autosave files.\n"
              "Try to recover file from autosave?");
    EXPECT_EQ(box.buttons, platform::dialogs::Buttons::YesNoCancel);
    EXPECT_EQ(box.icon, platform::dialogs::Icon::Question);
    EXPECT_EQ(Files(), c.files) << c.name;
    EXPECT_EQ(ReadAll(mForest), c.level) << c.name;
    EXPECT_EQ(lifs::exists(mDir.path() / "forest.autosave"), c.autosaveKept) << c.name;
    if (c.answer != Answer::Cancel) {
      EXPECT_EQ(ReadAll(mDir.path() / "forest_2012_05_04_13_45_10.lv.old"), "old level") << c.name;
      EXPECT_EQ(ReadAll(mDir.path() / "forest_2012_05_04_13_45_10.autosave.old"), "autosaved level") << c.name;
    }
    // The message must appear for Yes and must be absent for No and Cancel, so the two truth
    // values are compared instead of testing for presence alone.
    EXPECT_EQ(Logged(SLogEntry::KIND_MESSAGE, "Renaming forest.autosave to forest.lv"), c.answer == Answer::Yes)
        << c.name << "\n" << Entries();
    if (c.answer == Answer::Cancel) {
      EXPECT_TRUE(mLevel.GetLevelFullPath().empty());
      EXPECT_TRUE(mLevel.GetLevelName().empty());
      // Either no root at all or a root without children counts as an unloaded level.
      EXPECT_TRUE(mLevel.GetRoot() == nullptr || mLevel.GetRoot()->GetChildren().empty());
    } else {
      EXPECT_EQ(mLevel.GetLevelFileName(), "forest.lv") << c.name;
    }
  }
}

// Nobody to answer: the default is No, so backups are made and the level
// loads as it is.
TEST_F(LevelInfoTest, RecoveryWithoutAPersonKeepsTheLevelAndMakesBackups) {
  mLevel.SetLevelPath(wxString::FromUTF8(mForest.string()));
  WriteAll(mForest, "old level");
  WriteAll(mDir.path() / "forest.autosave", "autosaved level");
  WriteAll(mInfo, "<level><levelstate value=\"opened\" /></level>");
  // No scripted answer is set up in this test, so the result shows what the dialog code itself
  // returns when it may not ask.
  platform::dialogs::SetInteractive(false);
  EXPECT_EQ(mLevel.CheckRecovery(), CLevelManager::RECOVERY_LOAD);
  EXPECT_EQ(ReadAll(mForest), "old level");
  EXPECT_TRUE(lifs::exists(mDir.path() / "forest_2012_05_04_13_45_10.lv.old"));
  EXPECT_TRUE(lifs::exists(mDir.path() / "forest_2012_05_04_13_45_10.autosave.old"));
}

// A recovery that cannot finish leaves every file as it was and loads the
// level unchanged.
TEST_F(LevelInfoTest, FailedRecoveryLeavesEveryFileAsItWas) {
  // A backup that cannot be made: a folder holds its name.
  mLevel.SetLevelPath(wxString::FromUTF8(mForest.string()));
  WriteAll(mForest, "old level");
  WriteAll(mDir.path() / "forest.autosave", "autosaved level");
  WriteAll(mInfo, "<level><levelstate value=\"opened\" /></level>");
  // With a folder under the backup's name the level cannot be copied there, so the recovery has to
  // give up before it touches the autosave.
  lifs::create_directory(mDir.path() / "forest_2012_05_04_13_45_10.lv.old");
  {
    lanthorn::test::ScopedMessageBoxes boxes(Answer::Yes);
    EXPECT_EQ(mLevel.CheckRecovery(), CLevelManager::RECOVERY_LOAD);
  }
  EXPECT_EQ(ReadAll(mForest), "old level");
  EXPECT_EQ(ReadAll(mDir.path() / "forest.autosave"), "autosaved level");
  EXPECT_FALSE(lifs::exists(mDir.path() / "forest_2012_05_04_13_45_10.autosave.old"));
  // A copy whose target is a folder may place the file inside it under its own name. This check
  // makes sure that did not happen and pass for a backup.
  EXPECT_TRUE(lifs::is_empty(mDir.path() / "forest_2012_05_04_13_45_10.lv.old"));
  EXPECT_FALSE(Logged(SLogEntry::KIND_MESSAGE, "Renaming forest.autosave to forest.lv")) << Entries();
  EXPECT_EQ(mLevel.GetLevelFileName(), "forest.lv");

  // The last rename fails: the level "file" is a folder.
  lifs::remove_all(mDir.path() / "forest_2012_05_04_13_45_10.lv.old");
  lifs::remove(mForest);
  lifs::create_directory(mForest);
  // The content gives the folder something to lose: the check on "inside" below shows that it was
  // not cleared away to make room for the autosave.
  WriteAll(mForest / "inside", "kept");
  mLog.Clear();
  {
    lanthorn::test::ScopedMessageBoxes boxes(Answer::Yes);
    EXPECT_EQ(mLevel.CheckRecovery(), CLevelManager::RECOVERY_LOAD);
  }
  EXPECT_TRUE(Logged(SLogEntry::KIND_ERROR, "Rename Error!")) << Entries();
  EXPECT_EQ(ReadAll(mDir.path() / "forest.autosave"), "autosaved level");
  EXPECT_EQ(ReadAll(mForest / "inside"), "kept");
  // Here "forest.lv" is the folder. No ".old" name is in the list, so a recovery that fails at the
  // last step may not leave backups behind either.
  EXPECT_EQ(Files(), (std::vector<std::string>{"forest.autosave", "forest.lv", "forest.lvi"}));
}

// Left "opened" without an autosave copy: a forced load or nothing, as the
// setting allows.
TEST_F(LevelInfoTest, OpenedWithoutAutosaveOffersForceLoadOrNothing) {
  // Two wordings of the same error, compared exactly, including the space that starts the last
  // line of this one. Only this text mentions the force load, as the other is shown when the
  // setting forbids it.
  const std::string forceText =
      "ERROR: The level that you are trying to load (forest.lv) may be corrupted and no autosave was found!\n"
      "Choose Force load to load the file or Cancel and check the file by hand and if it is ok, edit the file\n"
      " \"forest.lvi\" and update the levelstatus to \"closed\".";
  const std::string okText =
      "ERROR: The level that you are trying to load (forest.lv) may be corrupted and no autosave was found!\n"
      "Check the file by hand and if it is ok, edit the file \"forest.lvi\" and update the levelstatus to "
      "\"closed\".";
  // The box with two buttons is a Yes/No box with its own labels: Yes stands for "Force load" and
  // No for "Cancel". With the setting off there is only Ok, and pressing it cancels the load.
  const struct {
    const char* name;
    bool allowForce;
    Answer answer;
    int result;
    platform::dialogs::Buttons buttons;
    // A reference to one of the two strings above, which must therefore be declared before this
    // table and live as long as it does.
    const std::string& text;
  } cases[] = {
      {"ForceLoad", true, Answer::Yes, CLevelManager::RECOVERY_LOAD, platform::dialogs::Buttons::YesNo, forceText},
      {"Cancel", true, Answer::No, CLevelManager::RECOVERY_CANCELLED, platform::dialogs::Buttons::YesNo, forceText},
      {"SettingOff", false, Answer::Ok, CLevelManager::RECOVERY_CANCELLED, platform::dialogs::Buttons::Ok, okText},
  };
  for (const auto& c : cases) {
    // The level is built anew for each case, since a cancelled check empties it. No autosave is
    // written in this test, which is what leads to this question instead of the recovery one.
    BuildForest();
    WriteAll(mForest, "level");
    WriteAll(mInfo, "<level><levelstate value=\"opened\" /></level>");
    mSettings.SetAllowForceLevelLoad(c.allowForce);
    lanthorn::test::ScopedMessageBoxes boxes(c.answer);
    EXPECT_EQ(mLevel.CheckRecovery(), c.result) << c.name;
    ASSERT_EQ(boxes.Requests().size(), 1u) << c.name;
    EXPECT_EQ(boxes.Requests()[0].caption, "V.R.E.L") << c.name;
    EXPECT_EQ(boxes.Requests()[0].text, c.text) << c.name;
    EXPECT_EQ(boxes.Requests()[0].buttons, c.buttons) << c.name;
    if (c.allowForce) {
      EXPECT_EQ(boxes.Requests()[0].labels[0], "Force load") << c.name;
      EXPECT_EQ(boxes.Requests()[0].labels[1], "Cancel") << c.name;
    }
    const bool cancelled = c.result == CLevelManager::RECOVERY_CANCELLED;
    // Path and objects must go together: both are dropped on a cancel and both are kept on a
    // forced load.
    EXPECT_EQ(mLevel.GetLevelFullPath().empty(), cancelled) << c.name;
    EXPECT_EQ(mLevel.GetRoot() == nullptr || mLevel.GetRoot()->GetChildren().empty(), cancelled) << c.name;
    EXPECT_EQ(ReadAll(mForest), "level") << c.name;
  }
}

// A level whose folder is not there: the check touches nothing and the
// state is not written.
TEST_F(LevelInfoTest, MissingLevelFolderTouchesNothing) {
  // The working directory holds files with the same names as the missing level's. If the check or
  // the saving fell back to the bare file name, it would find these, ask its question and change
  // them.
  lanthorn::test::ScopedWorkingDirectory cwd(mDir.path());
  WriteAll(mDir.path() / "forest.lv", "other level");
  WriteAll(mDir.path() / "forest.autosave", "other autosave");
  WriteAll(mInfo, "<level><levelstate value=\"opened\" /></level>");
  mLevel.SetLevelPath(wxString::FromUTF8((mDir.path() / "gone" / "forest.lv").string()));
  lanthorn::test::ScopedMessageBoxes boxes(Answer::Yes);
  EXPECT_EQ(mLevel.CheckRecovery(), CLevelManager::RECOVERY_LOAD);
  EXPECT_TRUE(boxes.Requests().empty());
  mLevel.SaveLevelState("closed");
  // Lists no "gone" either, so saving the state does not create the missing folder.
  EXPECT_EQ(Files(), (std::vector<std::string>{"forest.autosave", "forest.lv", "forest.lvi"}));
  EXPECT_EQ(ReadAll(mDir.path() / "forest.lv"), "other level");
  EXPECT_EQ(ReadAll(mInfo), "<level><levelstate value=\"opened\" /></level>");
}

// Writing the state keeps the rest of the file; a missing element is added
// last; a file that cannot be written is logged and left alone.
TEST_F(LevelInfoTest, LevelStateWriting) {
  mLevel.SetLevelPath(wxString::FromUTF8(mForest.string()));
  // A file with an "objects" element but no state. The new element has to go after it with the
  // same indent of four spaces, and the existing line must come through unchanged.
  WriteAll(mInfo, "<level>\n    <objects count=\"3\" />\n</level>\n");
  mLevel.SaveLevelState("closed");
  EXPECT_TRUE(Logged(SLogEntry::KIND_MESSAGE, "SAVE LEVEL STATE : ADDING 'LEVELSTATE' TAG!!!")) << Entries();
  EXPECT_EQ(ReadAll(mInfo), "<level>\n    <objects count=\"3\" />\n    <levelstate value=\"closed\" />\n</level>\n");
  lifs::permissions(mInfo, lifs::perms::owner_read);
  mLevel.SaveLevelState("opened");
  EXPECT_TRUE(Logged(SLogEntry::KIND_ERROR, "SAVE LEVEL STATE : CANNOT CREATE FILE!!!")) << Entries();
  // Still "closed" after the refused attempt to write "opened". Reading works because the owner's
  // read permission was kept.
  EXPECT_EQ(mLevel.LoadLevelState(), "closed");
}
