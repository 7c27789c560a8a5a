// The sprite information reader: the names a sprite description gives, and the
// choice labels it puts on a template's frame properties.
#include "GameObjects/SpriteInfo.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Components/BaseProperty.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "MainWindow/EditorProperties.h"
#include "Orvane/EditorFileSystem.h"
#include "SpriteManager/SpriteManager.h"
#include "scopedCustomFolders.h"
#include "scopedStringTable.h"
#include "testSupport.h"
#include "buildPaths.h"

namespace fs = std::filesystem;
using lanthorn::test::WriteAll;

namespace {

// Climbs two levels from the test data folder to reach the samples. The folder's path must have no
// trailing slash, since the first parent_path() would then strip only the slash.
const fs::path kSeagull = fs::path(LANTHORN_TEST_DATA_DIR).parent_path().parent_path() / "samples" /
                          "content" / "common" / "sprites" / "seagull.sprite";

// Plain UTF-8 strings compare directly with the literals in the expectations and print readably
// when a test fails.
std::vector<std::string> Utf8(const std::vector<wxString>& texts) {
  std::vector<std::string> out;
  for (const wxString& text : texts) out.push_back(text.utf8_string());
  return out;
}

class SpriteInfoTest : public testing::Test {
 protected:
  struct Names {
    std::vector<std::string> modules, frames, anims;
  };
  // The names of a description with that text; the read must succeed.
  Names Read(const std::string& text) {
    // Calls within one test rewrite this same file, while the names start empty each time, so
    // nothing carries over from an earlier call.
    const fs::path file = mDir.path() / "test.sprite";
    WriteAll(file, text);
    SSpriteInfoNames names;
    EXPECT_TRUE(ReadBSpriteInfo(wxString::FromUTF8(file.string()), names));
    return {Utf8(names.modules), Utf8(names.frames), Utf8(names.anims)};
  }

  // Every test starts from empty categories.
  lanthorn::test::ScopedStringTable mTexts;
  lanthorn::test::ScopedTempDir mDir{"lanthorn-sprite"};
};

TEST_F(SpriteInfoTest, ModuleNamesComeFromTheEndOfTheirLines) {
  // A module's name is the quoted text that ends its line, once a trailing comment, blanks or a
  // carriage return are dropped. With two quoted texts the last one counts. A number after the
  // closing quote, or a missing opening quote, gives the default name with the module's index, but
  // an empty pair of quotes is kept as an empty name.
  struct Case {
    const char* line;
    const char* name;
  } cases[] = {
      {"MD 0x1000 0 0 0 8 8 \"mast\"", "mast"},
      {"MD 0x1000 0 0 0 8 8 \"mast\"   // the ship's mast", "mast"},
      {"\t MD\t0x1000 \"a\" \"mast\"\r", "mast"},
      {"MD 0x1000 0 0 0 8 8 \"mast\" 5", "MODULE_0"},
      {"MD 0x1000 0 0 0 8 8 \"\"", ""},
      {"MD 0x1000 0 0 0 8 8 mast\"", "MODULE_0"},
  };
  for (const Case& c : cases) {
    const Names names = Read(std::string("MODULES\n{\n") + c.line + "\n}\n");
    EXPECT_EQ(names.modules, std::vector<std::string>{c.name}) << c.line;
  }
}

TEST_F(SpriteInfoTest, SectionsAndDefaultNamesFollowTheirIndexes) {
  // Only lines of the MODULES section give modules, and only lines after it give frames and
  // animations. A bare MD or ANIM adds nothing and uses up no index, so "MD 0x2 2 2" is the second
  // module and becomes MODULE_1. Unlike a module's, an empty quoted frame or animation name falls
  // back to the default, and "walk" is found although a number follows it.
  const Names names = Read(
      "// header comment\n"
      "MD 0 \"before the modules\"\n"
      "MODULES\n"
      "{\n"
      "  MDX 1 \"not a module\"\n"
      "  MD\n"
      "  MD 0x1 \"first\"\n"
      "  FRAME \"inside modules\"\n"
      "  MD 0x2 2 2\n"
      "}\n"
      "MD 0x3 \"after the modules\"\n"
      "FRAME \"open\"\n"
      "{\n"
      "  FM 0 0 0\n"
      "}\n"
      "FRAME \"\"\n"
      "ANIM \"walk\" 4\n"
      "FRAME 7\n"
      "ANIM\n"
      "ANIM // a comment leaves the word alone\n"
      "ANIM \"\"\n");
  EXPECT_EQ(names.modules, (std::vector<std::string>{"first", "MODULE_1"}));
  EXPECT_EQ(names.frames, (std::vector<std::string>{"open", "FRAME_1", "FRAME_2"}));
  EXPECT_EQ(names.anims, (std::vector<std::string>{"walk", "ANIM_1"}));
}

TEST_F(SpriteInfoTest, UnfinishedFilesGiveWhatTheyHave) {
  // Without a MODULES section neither kind of line counts, not even the FRAME line.
  EXPECT_TRUE(Read("MD 0 \"a\"\nFRAME \"f\"\n").modules.empty());
  EXPECT_TRUE(Read("MD 0 \"a\"\nFRAME \"f\"\n").frames.empty());
  // The section is never closed, so the module read so far is kept and the FRAME line still counts
  // as lying inside it.
  const Names open = Read("MODULES\n{\nMD 0 \"a\"\nFRAME \"f\"\n");
  EXPECT_EQ(open.modules, std::vector<std::string>{"a"});
  EXPECT_TRUE(open.frames.empty());
}

TEST_F(SpriteInfoTest, LongLinesAreReadIn255CharacterPieces) {
  // The second piece of the line is a module line of its own.
  const std::string line = "MD 0 " + std::string(250, 'x') + "MD 1 \"tail\"";
  // "MD 0 " and 250 letters make exactly 255 characters, so the next piece starts at "MD 1". The
  // first piece has no quoted name and becomes MODULE_0. The section's opening brace is left out
  // here, and its lines are read all the same.
  const Names names = Read("MODULES\n" + line + "\n}\n");
  EXPECT_EQ(names.modules, (std::vector<std::string>{"MODULE_0", "tail"}));
}

TEST_F(SpriteInfoTest, MissingFileIsNotRead) {
  SSpriteInfoNames names;
  EXPECT_FALSE(ReadBSpriteInfo(wxString::FromUTF8((mDir.path() / "none.sprite").string()), names));
}

// A template with a sprite property, two frame pickers that follow it and
// properties that must keep their labels.
class SpriteLabelsTest : public SpriteInfoTest {
 protected:
  // FRAMES(...) names the property whose sprite a picker follows. Anim is added after the
  // unrelated properties, so a search that stopped at the first match or mismatch would miss it.
  void SetUp() override {
    SpriteInfoTest::SetUp();
    mTemplate.AddProperty(mSprite = CreateProperty("SpriteFile", "string", "", "SYNC_SPRITE", "", "", ""));
    mTemplate.AddProperty(mFrame = CreateProperty("Frame", "enum", "", "FRAMES(SpriteFile)", "", "", ""));
    mTemplate.AddProperty(mOther = CreateProperty("Other", "enum", "", "FRAMES(OtherSprite)", "", "", ""));
    mTemplate.AddProperty(mPlain = CreateProperty("Plain", "enum", "", "ENUM(a;b)", "", "", ""));
    mTemplate.AddProperty(mAnim = CreateProperty("Anim", "enum", "", "FRAMES(SpriteFile)", "", "", ""));
  }

  void Load(const std::string& fileName) {
    // The load is given the property rather than a file name, so the value has to be set first.
    mSprite->SetValueString(wxString::FromUTF8(fileName));
    LoadBSpriteInfo(mSprite, &mTemplate, nullptr);
  }

  // Not passed to the load, yet the load changes its text-sprites switch.
  CSpriteManager mSprites;
  CGameObjectTemplate mTemplate{"Gull", ""};
  CBaseProperty* mSprite = nullptr;
  CBaseProperty* mFrame = nullptr;
  CBaseProperty* mOther = nullptr;
  CBaseProperty* mPlain = nullptr;
  CBaseProperty* mAnim = nullptr;
};

TEST_F(SpriteLabelsTest, FramePropertiesGetTheSpritesNamesAndFileName) {
  mSprites.SetTextSprites(false);
  Load(kSeagull.string());
  // Entry 0 is none, then come modules (1 to 3), frames (4 and 5), the animation (6) and last the
  // file name as it was set.
  const std::vector<std::string> expected = {"None (-1)", "wing_up", "wing_down", "MODULE_2",
                                             "glide",     "FRAME_1", "fly",       kSeagull.string()};
  EXPECT_EQ(Utf8(mFrame->GetLabels()), expected);
  EXPECT_EQ(Utf8(mAnim->GetLabels()), expected);
  EXPECT_TRUE(mOther->GetLabels().empty());
  EXPECT_EQ(Utf8(mPlain->GetLabels()), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(mSprites.UsesTextSprites());
}

TEST_F(SpriteLabelsTest, MissingFileLeavesOnlyNone) {
  mFrame->AddLabel("stale");
  mSprites.SetTextSprites(false);
  Load((mDir.path() / "missing.bsprite").string());
  EXPECT_EQ(Utf8(mFrame->GetLabels()), std::vector<std::string>{"None (-1)"});
  // Nothing was read, so the text-sprites switch stays as it was.
  EXPECT_FALSE(mSprites.UsesTextSprites());
}

TEST_F(SpriteLabelsTest, BinarySpriteNamesSetTheTextSpritesSwitchOff) {
  // The text ".bsprite" inside the name decides, although the name ends in ".txt" and the content
  // is a readable description.
  const fs::path file = mDir.path() / "ship.bsprite.txt";
  WriteAll(file, "MODULES\n{\nMD 0 \"hull\"\n}\n");
  mSprites.SetTextSprites(true);
  Load(file.string());
  EXPECT_FALSE(mSprites.UsesTextSprites());
  EXPECT_EQ(Utf8(mFrame->GetLabels()), (std::vector<std::string>{"None (-1)", "hull", file.string()}));
}

TEST_F(SpriteLabelsTest, RelativeNamesAreAlsoLookedForInTheWorkingDirectory) {
  fs::create_directories(mDir.path() / "sprites");
  WriteAll(mDir.path() / "sprites" / "boat.sprite", "MODULES\n{\nMD 0 \"sail\"\n}\n");
  CEditorProperties settings;
  settings.SetWorkingDirectory(wxString::FromUTF8(mDir.path().string()));
  // The backslash is taken as a folder separator in the lookup, but the label keeps the name as it
  // was given.
  Load("sprites\\boat.sprite");
  EXPECT_EQ(Utf8(mFrame->GetLabels()),
            (std::vector<std::string>{"None (-1)", "sail", "sprites\\boat.sprite"}));
}

// Neither beside the process nor in the working directory: the solution's
// content folders, where the engine file system finds the sprite and its
// texture, hold it.
TEST_F(SpriteLabelsTest, RelativeNamesAreAlsoLookedForInTheContentFolders) {
  lanthorn::test::ScopedCustomFolders folders;
  const fs::path sprites = mDir.path() / "content" / "sprites";
  fs::create_directories(sprites);
  fs::create_directories(mDir.path() / "levels");
  WriteAll(sprites / "boat.sprite", "MODULES\n{\nMD 0 \"sail\"\n}\n");
  CEditorProperties settings;
  settings.SetWorkingDirectory(wxString::FromUTF8((mDir.path() / "levels").string()));
  Load("sprites\\boat.sprite");
  // Shows that the sprite cannot be found before its folder is added, so the second load succeeds
  // only because of that folder.
  EXPECT_EQ(Utf8(mFrame->GetLabels()), std::vector<std::string>{"None (-1)"});
  // The folder added is "sprites" itself, while the name also starts with "sprites". Simply
  // joining the two would give sprites/sprites/boat.sprite, which does not exist.
  ASSERT_TRUE(GetEditorFileSystem()->AddCustomFolder(sprites.string().c_str(), true));
  Load("sprites\\boat.sprite");
  EXPECT_EQ(Utf8(mFrame->GetLabels()),
            (std::vector<std::string>{"None (-1)", "sail", "sprites\\boat.sprite"}));
}

TEST_F(SpriteLabelsTest, ResetLeavesTheSingleNoneLabel) {
  mFrame->AddLabel("x");
  ResetFramesLabels(mFrame);
  EXPECT_EQ(Utf8(mFrame->GetLabels()), std::vector<std::string>{"None (-1)"});
}

}  // namespace
