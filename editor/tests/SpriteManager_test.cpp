// The sprite manager: sprites loaded once by file name through the render
// device's file system, their TGA textures through the resource factory,
// the failures it reports to the debug output, and a level object placed by
// a frame of a loaded sprite.
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Components/ScalarProperties.h"
#include "Components/TextProperties.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "Lib2D/src/Lib2D/Sprite/Sprite.h"
#include "LevelManager/LevelObject.h"
#include "Orvane/MainOrvaneDevice.h"
#include "SpriteManager/SpriteManager.h"
#include "Utils/Utils.h"
#include "levelObjectFixture.h"
#include "orvane/io/CTbxFileSystem.h"
#include "orvane/video/CTextureManager.h"
#include "spriteTestSupport.h"
#include "testSupport.h"

namespace sprite_manager_test {

namespace fs = std::filesystem;

// The render device with a recording null driver whose texture manager, and
// the device's own file system, read the real files of a fresh folder; the
// debug output's lines are kept.
class SpriteManagerTest : public ::testing::Test {
 protected:
  SpriteManagerTest() {
    mDriver->getTextureManager()->setFileSystem(mFiles);
    mDevice.SetVideoDriver(mDriver);
    mDevice.SetFileSystem(mFiles);
    SetDebugOutputListener([this](const std::string& line) { mDebug.push_back(line); });
  }
  ~SpriteManagerTest() override {
    SetDebugOutputListener(nullptr);
    mDevice.SetFileSystem(nullptr);
    mDevice.SetVideoDriver(nullptr);
  }

 public:
  std::string Path(const std::string& name) const { return (mFolder.path() / name).string(); }
  // The shared fixture sprite as binary data, with its texture unless told not.
  std::string WriteSprite(const std::string& name, bool texture = true) {
    fs::create_directories(fs::path(Path(name)).parent_path());
    sprite_test::ThreeFrameSprite().Write(Path(name));
    if (texture) WriteTexture(name);
    return Path(name);
  }
  void WriteTexture(const std::string& spriteName) {
    const std::string texture = Path(spriteName.substr(0, spriteName.rfind('.')) + ".tga");
    sprite_test::WriteTga(texture, 32, 16, orvane::video::SColor(255, 255, 0, 0));
  }
  void WriteText(const std::string& name, const std::string& text) {
    std::ofstream(Path(name), std::ios::binary) << text;
  }

 protected:
  lanthorn::test::ScopedTempDir mFolder{"lanthorn-sprites"};
  char mArg0[9] = "lanthorn";
  char* mArgv[2] = {mArg0, nullptr};
  CMainOrvaneDevice mDevice{1, mArgv};
  boost::intrusive_ptr<orvane::io::CTbxFileSystem> mFiles{new orvane::io::CTbxFileSystem()};
  boost::intrusive_ptr<sprite_test::CSpriteRecordingDriver> mDriver{new sprite_test::CSpriteRecordingDriver()};
  std::vector<std::string> mDebug;
  CSpriteManager mSprites;
};

}  // namespace sprite_manager_test

using SpriteManagerTest = sprite_manager_test::SpriteManagerTest;

TEST_F(SpriteManagerTest, SpritesLoadWithTheTextureNamedAfterThem) {
  for (const char* name : {"ui/hud.bsprite", "a.b.spr"}) {
    SCOPED_TRACE(name);
    const std::string file = WriteSprite(name);
    EXPECT_EQ(mSprites.LoadSprite(file.c_str(), false, true, false), 1);
    const CSprite* sprite = mSprites.FindSprite(file.c_str());
    ASSERT_NE(sprite, nullptr);
    const std::string texture = file.substr(0, file.rfind('.')) + ".tga";
    EXPECT_EQ(sprite->GetTextureNames(), std::vector<std::string>{texture});
    ASSERT_TRUE(sprite->HasTextures());
    EXPECT_EQ(sprite->GetTexture(0)->getName(), mDriver->getTextureManager()->getTexture(texture.c_str())->getName());
    // Sprite textures are sampled without filtering.
    EXPECT_EQ(sprite->GetTexture(0)->getMinFilter(), 0);
    EXPECT_EQ(sprite->GetTexture(0)->getMagFilter(), 0);
    EXPECT_EQ(sprite->GetModuleRight(0), 16);
  }
  EXPECT_TRUE(mDebug.empty());
}

TEST_F(SpriteManagerTest, NamesWithoutAThreeLetterExtensionAreRefusedQuietly) {
  WriteSprite("short.bs");
  // "nodot" stays without a folder: the temporary folder's own path may hold
  // a dot (mktemp's "tmp.XXXXXXXXXX"), which would make it a name with one.
  for (const std::string& name : {std::string(""), Path("short.bs"), std::string("nodot")}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(mSprites.LoadSprite(name.c_str(), false, true, false), -1);
  }
  EXPECT_EQ(mSprites.LoadSprite(nullptr, false, true, false), -1);
  EXPECT_EQ(mSprites.GetSpriteCount(), 0u);
  EXPECT_TRUE(mDebug.empty());
  // The extension starts at the last dot of the whole name, even one in a
  // folder name: such a name is tried, and its file is not found.
  const std::string folderDot = Path("dir.x/file");
  EXPECT_EQ(mSprites.LoadSprite(folderDot.c_str(), false, true, false), -1);
  EXPECT_EQ(mDebug, std::vector<std::string>{"File not found " + folderDot + " !!!\n"});
}

TEST_F(SpriteManagerTest, LoadingTwiceKeepsOneSpriteWithTwoTextureUsers) {
  const std::string file = WriteSprite("ship.bsprite");
  EXPECT_EQ(mSprites.LoadSprite(file.c_str(), false, true, false), 1);
  const CSprite* first = mSprites.FindSprite(file.c_str());
  EXPECT_EQ(mSprites.LoadSprite(file.c_str(), false, true, false), 1);
  EXPECT_EQ(mSprites.GetSpriteCount(), 1u);
  EXPECT_EQ(mSprites.FindSprite(file.c_str()), first);
  EXPECT_EQ(first->GetTextureUsers(), 2);
  // Without textures asked for, only the sprite.
  EXPECT_EQ(mSprites.LoadSprite(file.c_str(), false, false, false), 1);
  EXPECT_EQ(first->GetTextureUsers(), 2);
}

TEST_F(SpriteManagerTest, FailuresReachTheDebugOutputAndKeepNothing) {
  struct Case {
    const char* name;
    std::function<std::string(SpriteManagerTest&)> prepare;
    int result;
    std::vector<std::string> debug;
  };
  const Case cases[] = {
      {"missing file", [](SpriteManagerTest& t) { return t.Path("missing.bsprite"); }, -1, {}},
      {"wrong magic",
       [](SpriteManagerTest& t) {
         t.WriteText("magic.bsprite", "not a sprite at all");
         t.WriteTexture("magic.bsprite");
         return t.Path("magic.bsprite");
       },
       -1, {"LoadSpriteData failed\n"}},
      {"short data",
       [](SpriteManagerTest& t) {
         t.WriteText("short.bsprite", std::string("\xD1\xA9\x01\x00\x05\x00", 6));
         return t.Path("short.bsprite");
       },
       -2, {"LoadSpriteData failed\n"}},
      {"missing texture", [](SpriteManagerTest& t) { return t.WriteSprite("bare.bsprite", false); }, -2,
       {"Texture not found !!!\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mDebug.clear();
    const std::string file = c.prepare(*this);
    EXPECT_EQ(mSprites.LoadSprite(file.c_str(), false, true, false), c.result);
    std::vector<std::string> expected = c.debug;
    if (expected.empty()) expected.push_back("File not found " + file + " !!!\n");
    EXPECT_EQ(mDebug, expected);
    EXPECT_EQ(mSprites.FindSprite(file.c_str()), nullptr);
  }
  EXPECT_EQ(mSprites.GetSpriteCount(), 0u);
}

TEST_F(SpriteManagerTest, ASpriteWhoseTextureWasMissingIsTriedAgain) {
  const std::string file = WriteSprite("late.bsprite", false);
  EXPECT_EQ(mSprites.LoadSprite(file.c_str(), false, true, false), -2);
  EXPECT_EQ(mSprites.FindSprite(file.c_str()), nullptr);
  WriteTexture("late.bsprite");
  EXPECT_EQ(mSprites.LoadSprite(file.c_str(), false, true, false), 1);
  ASSERT_NE(mSprites.FindSprite(file.c_str()), nullptr);
  EXPECT_EQ(mSprites.FindSprite(file.c_str())->GetTextureUsers(), 1);
}

TEST_F(SpriteManagerTest, TheTextSwitchReadsTheSameNameAsSpriteText) {
  WriteText("gull.spr", "{ IMAGE \"gull.png\" FRAMES { F 7 0 0 16 16 F 9 16 0 8 8 } }");
  WriteTexture("gull.spr");
  const std::string file = Path("gull.spr");
  EXPECT_FALSE(mSprites.UsesTextSprites());
  mSprites.SetTextSprites(true);
  EXPECT_EQ(mSprites.LoadSprite(file.c_str(), false, true, mSprites.UsesTextSprites()), 1);
  const CSprite* sprite = mSprites.FindSprite(file.c_str());
  ASSERT_NE(sprite, nullptr);
  // The older dialect: the "all" frame and the two listed ones.
  EXPECT_EQ(sprite->GetModuleCount(), 2);
  EXPECT_EQ(sprite->GetFrameCount(), 3);
  EXPECT_EQ(sprite->GetFrameModuleCount(0), 2);
  EXPECT_TRUE(sprite->HasTextures());

  // As binary data the same text is not a sprite.
  CSpriteManager* manager = &mSprites;
  WriteText("gull2.spr", "{ IMAGE \"gull.png\" FRAMES { F 7 0 0 16 16 } }");
  EXPECT_EQ(manager->LoadSprite(Path("gull2.spr").c_str(), false, true, false), -1);
}

TEST_F(SpriteManagerTest, TextSpritesThatDoNotParseToTheirEndAreRefused) {
  const struct {
    const char* text;
    int result;
  } cases[] = {
      // A trailing error: the part before it is not handed on.
      {"VERSION 1 IMAGE 0 \"a.png\" MODULES { MD 0x1000 MD_IMAGE 0 0 0 4 4 } FRAME { 0x2000 FM 0x1000 0 0 } junk", -3},
      // Parsed, but the frame module names no module.
      {"VERSION 1 IMAGE 0 \"a.png\" FRAME { 0x2000 FM 0x1000 0 0 } SPRITE_END", -3},
      // No image for the one texture name.
      {"VERSION 1 MODULES { MD 0x1000 MD_IMAGE 0 0 0 4 4 } SPRITE_END", -3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    mDebug.clear();
    WriteText("bad.spr", c.text);
    WriteTexture("bad.spr");
    EXPECT_EQ(mSprites.LoadSprite(Path("bad.spr").c_str(), false, true, true), c.result);
    EXPECT_EQ(mDebug, std::vector<std::string>{"LoadSpriteData failed\n"});
    EXPECT_EQ(mSprites.FindSprite(Path("bad.spr").c_str()), nullptr);
  }
}

namespace sprite_manager_test {

// A level object whose sprite-frame property names a frame of a loaded
// sprite, with "Origin", "Rect" and the two anchors in its component.
class SpriteFrameRectTest : public lanthorn::test::LevelObjectFixture {
 protected:
  SpriteFrameRectTest() {
    mDevice.SetFileSystem(mFiles);
    mDriver->getTextureManager()->setFileSystem(mFiles);
    mDevice.SetVideoDriver(mDriver);
    fs::create_directories(mFolder.path() / "ui");
    sprite_test::ThreeFrameSprite().Write(mFolder.path() / "ui" / "hud.bsprite");
    sprite_test::WriteTga(mFolder.path() / "ui" / "hud.tga", 32, 16, orvane::video::SColor(255, 0, 0, 255));
    mRoot = mLevel.CreateRoot();
  }
  ~SpriteFrameRectTest() override {
    mLevel.ClearLevel();
    mDevice.SetVideoDriver(nullptr);
    mDevice.SetFileSystem(nullptr);
  }

  CBaseProperty* Add(CGameObjectTemplate* tmpl, const char* name, const char* type, const char* value,
                     const char* flags) {
    CBaseProperty* property = CreateProperty(name, type, value, flags, "", "", "");
    property->SetComponentName("Sprite2D");
    tmpl->AddProperty(property);
    return property;
  }

  // An object whose frame property selects choice `index` (0 "None").
  CLevelObject* Place(int index, int anchorH) {
    const std::string name = "Hud" + std::to_string(++mPlaced);
    CGameObjectTemplate* tmpl = AddTemplate(name.c_str(), "", 0);
    CBaseProperty* frame = Add(tmpl, "Frame", "enum", "", "SYNC_FRAME_RECT, FRAMES(Sprite)");
    Add(tmpl, "Origin", "vector2d", "7, 7", "");
    Add(tmpl, "Rect", "vector2di", "9, 9", "");
    CBaseProperty* anchor = Add(tmpl, "OriginAnchorH", "enum", "", "");
    for (const char* label : {"Left", "Centre"}) anchor->AddLabel(label);
    anchor->AsEnum()->SetValueIndex(anchorH);
    CBaseProperty* anchorV = Add(tmpl, "OriginAnchorV", "enum", "", "");
    anchorV->AddLabel("Top");
    anchorV->AsEnum()->SetValueIndex(0);
    for (const char* label : {"None (-1)", "m0", "m1", "m2", "f0", "f1", "f2", "fly"}) frame->AddLabel(label);
    frame->AddLabel(wxString::FromUTF8((mFolder.path() / "ui" / "hud.bsprite").string()));
    frame->AsEnum()->SetValueIndex(index);
    CLevelObject* object = mLevel.CreateObject(mRoot, tmpl);
    mFrame = object->GetTemplate()->FindProperty("Frame", "Sprite2D");
    return object;
  }
  std::pair<wxString, wxString> OriginAndRect(CLevelObject* object) const {
    wxString origin, rect;
    object->GetTemplate()->FindProperty("Origin", "Sprite2D")->GetValueString(origin);
    object->GetTemplate()->FindProperty("Rect", "Sprite2D")->GetValueString(rect);
    return {origin, rect};
  }

  lanthorn::test::ScopedTempDir mFolder{"lanthorn-sprite-rect"};
  char mArg0[9] = "lanthorn";
  char* mArgv[2] = {mArg0, nullptr};
  CMainOrvaneDevice mDevice{1, mArgv};
  boost::intrusive_ptr<orvane::io::CTbxFileSystem> mFiles{new orvane::io::CTbxFileSystem()};
  boost::intrusive_ptr<sprite_test::CSpriteRecordingDriver> mDriver{new sprite_test::CSpriteRecordingDriver()};
  CSpriteManager mSprites;
  CLevelObject* mRoot = nullptr;
  CBaseProperty* mFrame = nullptr;
  int mPlaced = 0;
};

}  // namespace sprite_manager_test

using SpriteFrameRectTest = sprite_manager_test::SpriteFrameRectTest;

TEST_F(SpriteFrameRectTest, AFramePlacesOriginAndRectUnlessAnchored) {
  struct Case {
    const char* name;
    int index, anchorH;
    std::pair<const char*, const char*> expected;  // Origin, Rect as the properties write them
  };
  const auto text = [](const char* type, const char* value) {
    std::unique_ptr<CBaseProperty> p(CreateProperty("p", type, value, "", "", "", ""));
    wxString out;
    p->GetValueString(out);
    return out;
  };
  const Case cases[] = {
      // Frame 2: box (0, 1, 28, 23).
      {"frame 2", 6, 0, {"0, -1", "28, 23"}},
      // Frame 1: box (-5, 1, 23, 12).
      {"frame 1", 5, 0, {"5, -1", "23, 12"}},
      {"frame 2 anchored", 6, 1, {"7, 7", "28, 23"}},
      // Module 0: 16 x 8 at the origin.
      {"module 0", 1, 0, {"0, 0", "16, 8"}},
      // The animation: frame 1 at (-5, 1)-(18, 13) and frame 2 flipped at
      // (-25, -3)-(3, 20).
      {"animation", 7, 0, {"25, 3", "43, 23"}},
      {"none", 0, 0, {"7, 7", "9, 9"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CLevelObject* object = Place(c.index, c.anchorH);
    object->ApplyProperty(mFrame);
    const auto [origin, rect] = OriginAndRect(object);
    EXPECT_EQ(origin, text("vector2d", c.expected.first));
    EXPECT_EQ(rect, text("vector2di", c.expected.second));
  }
  // Every object shares the one sprite, loaded once.
  EXPECT_EQ(mSprites.GetSpriteCount(), 1u);
}

TEST_F(SpriteFrameRectTest, UpdatesGiveBackTheTextureUserTheyTake) {
  const std::string file = (mFolder.path() / "ui" / "hud.bsprite").string();
  struct Case {
    const char* name;
    bool windowHolds;  // another holder, as the sprite window is, loaded the sprite first
    int users;         // texture users after every update
  };
  for (const Case& c : {Case{"measured only", false, 0}, Case{"also held elsewhere", true, 1}}) {
    SCOPED_TRACE(c.name);
    if (c.windowHolds) {
      ASSERT_EQ(mSprites.LoadSprite(file.c_str(), false, true, false), 1);
    }
    CLevelObject* object = Place(6, 0);
    for (int update = 0; update < 3; ++update) {
      object->ApplyProperty(mFrame);
      const CSprite* sprite = mSprites.FindSprite(file.c_str());
      ASSERT_NE(sprite, nullptr);
      EXPECT_EQ(sprite->GetTextureUsers(), c.users);
      EXPECT_EQ(sprite->HasTextures(), c.users > 0);
    }
    // Still measured: frame 2's box (0, 1, 28, 23).
    std::unique_ptr<CBaseProperty> expected(CreateProperty("p", "vector2di", "28, 23", "", "", "", ""));
    wxString rect;
    expected->GetValueString(rect);
    EXPECT_EQ(OriginAndRect(object).second, rect);
    if (c.windowHolds) mSprites.FindSprite(file.c_str())->UnloadTextures();
  }
}
