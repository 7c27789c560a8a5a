// The editor's part of the export texture atlas: the texture test of its atlas
// rules, the same-file test, and the sink that writes each finished atlas into
// the level's "textures" folder, on the null driver.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LevelManager/ExportAtlas.h"
#include "LevelManager/LevelManager.h"
#include "LogManager/LogManager.h"
#include "Orvane/EditorFileSystem.h"
#include "orvane/engineStartCounting.h"
#include "orvane/video/CImage.h"
#include "orvane/video/CNullDriver.h"
#include "orvane/video/CTextureManager.h"
#include "orvane/video/textureAtlas.h"
#include "platform/files.h"
#include "scopedCustomFolders.h"
#include "testSupport.h"
#include "video/texturePixelFormat.h"

namespace fs = std::filesystem;

namespace {

struct SAtlasEngineOn {
  SAtlasEngineOn() { orvane::startEngine(); }
  ~SAtlasEngineOn() { orvane::stopEngine(); }
};

class ExportAtlas : public testing::Test {
 protected:
  ExportAtlas() {
    mLog.EnableConsole(false);
    // The process's file system is never released; the driver's reference
    // must not be the one that frees it.
    GetEditorFileSystem()->grab();
    mDriver->getTextureManager()->setFileSystem(GetEditorFileSystem());
    GetEditorFileSystem()->changeWorkingDirectoryTo(mDir.path().string().c_str());
    CLevelManager::StartAtlasFiles();
  }
  ~ExportAtlas() override {
    mTextures.clear();
    mDriver->getTextureManager()->removeAll();
  }

  // A texture of that size whose texels stay in memory, byte i of level 0
  // holding i modulo 251.
  orvane::video::ITexturePtr Texture(const char* name, unsigned width, unsigned height = 1,
                                     unsigned format = orvane::video::EPF_R8G8B8A8) {
    orvane::video::CImagePtr image(new orvane::video::CImage(format, width, height));
    for (unsigned i = 0; i < image->getDataSize(); ++i) image->getData()[i] = static_cast<uint8_t>(i % 251);
    mTextures.push_back(mDriver->getTextureManager()->addTexture(name, image));
    return mTextures.back();
  }
  void Touch(const std::string& relative) {
    fs::create_directories((mDir.path() / relative).parent_path());
    lanthorn::test::WriteAll(mDir.path() / relative, "tga");
  }
  orvane::video::ITexturePtr Sink(const orvane::video::ITexturePtr& atlas) {
    return CLevelManager::WriteAtlasTexture(mDriver.get(), {}, atlas, &mSettings);
  }
  int Errors() const { return lanthorn::test::CountLogEntries(mLog, SLogEntry::KIND_ERROR); }
  // Every file below the level's folder.
  std::vector<std::string> Files() const {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(mDir.path()))
      if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), mDir.path()).generic_string());
    std::sort(files.begin(), files.end());
    return files;
  }

  lanthorn::test::ScopedTempDir mDir{"lanthorn-export-atlas"};
  lanthorn::test::ScopedWorkingDirectory mCwd{fs::current_path()};
  lanthorn::test::ScopedCustomFolders mFolders;
  CLogManager mLog;
  SAtlasEngineOn mEngine;
  orvane::video::CNullDriverPtr mDriver{new orvane::video::CNullDriver(nullptr)};
  std::vector<orvane::video::ITexturePtr> mTextures;
  SExportAtlasSettings mSettings;
};

TEST_F(ExportAtlas, TextureTestTakesNarrowTexturesWithATgaFileOnly) {
  const struct {
    const char* what;
    const char* name;
    unsigned width;
    const char* tgaFile;  // made in the level's folder, or null
    bool accepted;
  } rows[] = {
      {"4096 wide", "wide", 4096, "wide.tga", false},
      {"4095 wide", "narrow", 4095, "narrow.tga", true},
      {"engine's missing texture", "orvane::texture-not-found", 4, "orvane::texture-not-found.tga", false},
      {"png with its tga beside the level", "models\\rock.png", 4, "rock.tga", true},
      {"png without a tga", "models\\stone.png", 4, "stone.png", false},
  };
  CAtlasTextureCallback callback(mSettings.maxWidth);
  for (const auto& row : rows) {
    if (row.tgaFile != nullptr) Touch(row.tgaFile);
  }
  for (const auto& row : rows) {
    const orvane::video::ITexturePtr texture = Texture(row.name, row.width);
    ASSERT_TRUE(texture) << row.what;
    EXPECT_EQ(callback.isAtlassable(texture, true), row.accepted) << row.what;
  }
  EXPECT_FALSE(callback.isAtlassable(nullptr, true));
  // The rules ask the callback.
  CAtlasRules rules(&callback);
  EXPECT_EQ(rules.Callback, &callback);
  EXPECT_TRUE(rules.UseMeshTexCoords);
}

TEST_F(ExportAtlas, SameTextureComparesBaseNamesWhateverTheCase) {
  const struct {
    const char* first;
    const char* second;
    bool same;
  } rows[] = {
      {"Rock.TGA", "rock.png", true},
      {"models\\Rock.tga", "other/ROCK", true},
      {"rock.tga", "stone.tga", false},
      {"rock.tga", "rocks.tga", false},
  };
  for (const auto& row : rows)
    EXPECT_EQ(CLevelManager::IsSameAtlasTexture(Texture(row.first, 2), Texture(row.second, 2)), row.same)
        << row.first << " " << row.second;
  EXPECT_FALSE(CLevelManager::IsSameAtlasTexture(nullptr, Texture("rock", 2)));
  EXPECT_FALSE(CLevelManager::IsSameAtlasTexture(Texture("rock", 2), nullptr));
  EXPECT_FALSE(CLevelManager::IsSameAtlasTexture(nullptr, nullptr));
}

TEST_F(ExportAtlas, SinkWritesNumberedTgaFilesTheMaterialsThenUse) {
  const orvane::video::ITexturePtr atlas = Texture("atlas", 4, 2);
  const orvane::video::ITexturePtr first = Sink(atlas);
  const orvane::video::ITexturePtr second = Sink(atlas);
  EXPECT_EQ(Errors(), 0);
  EXPECT_FALSE(mSettings.failed);
  EXPECT_EQ(Files(), (std::vector<std::string>{"textures/atlas0.tga", "textures/atlas1.tga"}));
  ASSERT_TRUE(first);
  ASSERT_TRUE(second);
  EXPECT_NE(first, atlas);
  EXPECT_NE(first, second);
  EXPECT_NE(first->getName().find("atlas0"), std::string::npos) << first->getName();

  // ImageMagick and the engine's loader read the texels back.
  std::string size;
  {
    FILE* pipe = popen(("identify -format '%w %h' '" + (mDir.path() / "textures" / "atlas0.tga").string() + "'").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[64] = {};
    size = fgets(buffer, sizeof buffer, pipe) != nullptr ? buffer : "";
    pclose(pipe);
  }
  EXPECT_EQ(size, "4 2");
  const orvane::video::CImagePtr read =
      mDriver->getTextureManager()->getTextureFromFile((mDir.path() / "textures" / "atlas0.tga").c_str());
  ASSERT_TRUE(read);
  ASSERT_EQ(read->getDataSize(), 32u);
  const orvane::video::CImagePtr converted(new orvane::video::CImage(orvane::video::EPF_R8G8B8A8, *read));
  for (unsigned i = 0; i < 32; ++i) EXPECT_EQ(converted->getData()[i], i % 251) << i;

  // A new build numbers its files from 0 again.
  CLevelManager::StartAtlasFiles();
  EXPECT_EQ(CLevelManager::MakeAtlasFileName("textures", atlas), "textures\\atlas0.tga");
}

TEST_F(ExportAtlas, AtlasesThatCannotBeWrittenFailWithALineAndNoFileOutsideTheFolder) {
  enum EBlocker { NOTHING, READ_ONLY_FILE, FOLDER_IS_A_FILE };
  const struct {
    const char* what;
    const char* name;
    unsigned width, height;
    unsigned format;
    EBlocker blocker;
    std::vector<std::string> files;  // below the level's folder afterwards
  } rows[] = {
      {"separator in the name", "../atlas", 4, 2, orvane::video::EPF_R8G8B8A8, NOTHING, {}},
      {"dots in the name", "at..las", 4, 2, orvane::video::EPF_R8G8B8A8, NOTHING, {}},
      {"backslash in the name", "sub\\atlas", 4, 2, orvane::video::EPF_R8G8B8A8, NOTHING, {}},
      {"format the TGA writer does not take", "pvr", 8, 8, orvane::video::EPF_COMPRESSED_RGBA_PVRTC_4BPP, NOTHING,
       {}},
      {"read-only atlas file of an earlier export", "atlas", 4, 2, orvane::video::EPF_R8G8B8A8, READ_ONLY_FILE,
       {"textures/atlas0.tga"}},
      {"a file where the folder goes", "atlas", 4, 2, orvane::video::EPF_R8G8B8A8, FOLDER_IS_A_FILE, {"textures"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    fs::remove_all(mDir.path() / "textures");
    CLevelManager::StartAtlasFiles();
    mLog.Clear();
    mSettings.failed = false;
    if (row.blocker == READ_ONLY_FILE) {
      Touch("textures/atlas0.tga");
      ASSERT_TRUE(platform::files::SetReadOnly((mDir.path() / "textures" / "atlas0.tga").string(), true));
    }
    if (row.blocker == FOLDER_IS_A_FILE) Touch("textures");
    const orvane::video::ITexturePtr atlas = Texture(row.name, row.width, row.height, row.format);
    ASSERT_TRUE(atlas);
    EXPECT_EQ(Sink(atlas), atlas);
    EXPECT_TRUE(mSettings.failed);
    EXPECT_EQ(Errors(), 1);
    EXPECT_EQ(Files(), row.files);
    if (row.blocker == READ_ONLY_FILE) {
      EXPECT_EQ(lanthorn::test::ReadAll(mDir.path() / "textures" / "atlas0.tga"), "tga");
      platform::files::SetReadOnly((mDir.path() / "textures" / "atlas0.tga").string(), false);
    }
  }
}

}  // namespace
