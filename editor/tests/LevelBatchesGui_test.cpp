// The running main window exports a level of a solution whose components
// library turns batching on: the resource configuration names the batch of
// the top-level group and its two meshes, the batch-streaming package holds
// the marked crate and barrel beside the list of their meshes, and the
// shipped sample is left as it was.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "LevelWindow/LevelCanvas.h"
#include "LevelWindow/LevelWindow.h"
#include "batchingSample.h"
#include "buildPaths.h"
#include "childProcess.h"
#include "mainWindowFixture.h"
#include "orvane/scene/CEmptySceneNode.h"
#include "platform/registry.h"
#include "renderDeviceWindow.h"
#include "wxGuiTest.h"

namespace fs = std::filesystem;

namespace {

using lanthorn::test::batching_sample::kBatchSamples;
using lanthorn::test::batching_sample::StageBatchingSampleIn;

struct SBatchEngineDevice : lanthorn::test::SStagedEngineDevice {
  SBatchEngineDevice() : SStagedEngineDevice("lanthorn-level-batches-gui") {}
};

class LevelBatchesGui : private SBatchEngineDevice, public lanthorn::test::MainWindowFixture {
 protected:
  void TearDown() override {
    delete mWindow;
    mWindow = nullptr;
    if (wxTheApp) wxTheApp->Yield(true);
    mLevel.ClearLevel();
  }

  fs::path StageBatchingSample(bool streamed = false) { return StageBatchingSampleIn(mDir.path(), streamed); }

  int Mentions(const std::string& text) const {
    int count = 0;
    for (const SLogEntry* entry : mLog.GetEntries())
      if (entry->m_text.utf8_string().find(text) != std::string::npos) ++count;
    return count;
  }
};

TEST_F(LevelBatchesGui, ExportLevelWritesTheBatchOfTheCargoStack) {
  if (!ShowWindowWithViewports()) return;
  const std::string shippedComponents = lanthorn::test::ReadAll(kBatchSamples / "libraries" / "harbour_components.xml");
  const std::string shippedObjects = lanthorn::test::ReadAll(kBatchSamples / "libraries" / "harbour_objects.xml");
  const std::string shippedLevel = lanthorn::test::ReadAll(kBatchSamples / "levels" / "harbour_day.lv");
  const fs::path level = StageBatchingSample();
  {
    lanthorn::test::ScriptedDialogs dialogs;
    dialogs.answer = platform::dialogs::Answer::No;
    dialogs.paths = {level.string()};
    wxCommandEvent open;
    mWindow->OnOpenLevel(open);
  }
  ASSERT_EQ(mLevel.GetLevelFileName(), "harbour_day.lv") << Entries();
  ASSERT_TRUE(mLevel.IsResConfigEnabled()) << Entries();
  mLog.Clear();
  lanthorn::test::ScriptedDialogs dialogs;
  wxCommandEvent command(wxEVT_MENU, 6007);
  mWindow->GetEventHandler()->ProcessEvent(command);
  EXPECT_EQ(Mentions("not built yet"), 0) << Entries();

  const fs::path config = mDir.path() / "harbour" / "export" / "resources.cfg";
  pugi::xml_document document;
  ASSERT_TRUE(document.load_file(config.c_str())) << Entries();
  const pugi::xml_node day = document.child("resconfig").find_child_by_attribute("level", "name", "harbour_day");
  ASSERT_TRUE(day) << lanthorn::test::ReadAll(config);
  const pugi::xml_node batch = day.child("batches").child("batch");
  // The cargo stack has the id 1002 in the sample level.
  EXPECT_STREQ(batch.attribute("name").value(), "batches\\harbour_day_1002.batch") << lanthorn::test::ReadAll(config);
  std::vector<std::string> members;
  for (pugi::xml_node obj : batch.children("obj"))
    members.push_back(std::string(obj.attribute("id").value()) + " " + obj.attribute("state").value() + " " +
                      obj.child("mesh").text().get());
  EXPECT_EQ(members, (std::vector<std::string>{"1003 1 meshes\\crate.bdae", "1004 1 meshes\\barrel.bdae"}));
  std::vector<std::string> used;
  for (pugi::xml_node f : day.child("meshes_used").children("f")) used.push_back(f.text().get());
  EXPECT_EQ(std::count(used.begin(), used.end(), "meshes\\crate.bdae"), 0);
  EXPECT_EQ(std::count(used.begin(), used.end(), "meshes\\quay.bdae"), 1);
  SaveScreenshot(mWindow, "level_batches_export.png");

  EXPECT_EQ(lanthorn::test::ReadAll(kBatchSamples / "libraries" / "harbour_components.xml"), shippedComponents);
  EXPECT_EQ(lanthorn::test::ReadAll(kBatchSamples / "libraries" / "harbour_objects.xml"), shippedObjects);
  EXPECT_EQ(lanthorn::test::ReadAll(kBatchSamples / "levels" / "harbour_day.lv"), shippedLevel);
}

// Python's zipfile on the archive: each entry's name in archive order, then
// "ok" when every CRC matches.
std::string BatchPackageListing(const fs::path& archive) {
  const std::string command =
      "python3 -c \"import sys, zipfile\n"
      "z = zipfile.ZipFile(sys.argv[1])\n"
      "for i in z.infolist(): print(i.filename)\n"
      "print('ok' if z.testzip() is None else 'bad')\" '" +
      archive.string() + "'";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string out;
  char buffer[256];
  while (pipe && fgets(buffer, sizeof(buffer), pipe.get())) out += buffer;
  return out;
}

// The crate and the barrel, marked for streaming, go into the package (the
// level has no LOD node: no LOD entries) and their meshes into the list
// beside the level, by the File menu's item and by its shortcut alike.
TEST_F(LevelBatchesGui, ExportBatchSceneWritesThePackageAndTheBatchedMeshNames) {
  if (!ShowWindowWithViewports()) return;
  // The engine tests' stand-in converts the materials.
  ASSERT_EQ(platform::registry::SetString("Software\\Hollenby\\Lanthorn\\ColladaConverter", "Path",
                                          LANTHORN_CONVERTER_STAND_IN),
            platform::registry::Status::kOk);
  const fs::path level = StageBatchingSample(true);
  {
    lanthorn::test::ScriptedDialogs dialogs;
    dialogs.answer = platform::dialogs::Answer::No;
    dialogs.paths = {level.string()};
    wxCommandEvent open;
    mWindow->OnOpenLevel(open);
  }
  ASSERT_EQ(mLevel.GetLevelFileName(), "harbour_day.lv") << Entries();

  // The sample names "export" as its export path: the package goes to the
  // solution's "scene" folder, the names beside the level.
  const fs::path archive = mDir.path() / "harbour" / "scene" / "harbour_day.zip";
  const fs::path names = mDir.path() / "harbour" / "levels" / "harbour_daymeshNames.txt";
  wxMenuBar* bar = mWindow->GetMenuBar();
  wxMenu* file = bar->GetMenu(static_cast<size_t>(bar->FindMenu("File")));
  const wxMenuItem* item = file->FindItem(6012);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->GetItemLabelText(), "Export Batch Scene");

  const auto checkExport = [&](const char* how) {
    SCOPED_TRACE(how);
    EXPECT_TRUE(PumpUntil([&] { return fs::exists(names) && fs::exists(archive); })) << Entries();
    EXPECT_EQ(BatchPackageListing(archive),
              "harbour_day_materials.bdae\nbih_data.bin\nbih_struct.bin\nbatch_info.bin\nstream_info.bin\n"
              "lod_table.bin\nversion.txt\nok\n");
    EXPECT_EQ(lanthorn::test::ReadAll(names), "meshes\\crate.bdae\nmeshes\\barrel.bdae\n");
    EXPECT_EQ(Mentions("Exporting Batch Streaming data.."), 1) << Entries();
    EXPECT_EQ(Mentions("Done"), 1) << Entries();
    EXPECT_EQ(Mentions("Cannot create streamed batch"), 0) << Entries();
    // Every segment's triangles entered the grid's cells.
    EXPECT_EQ(Mentions("Grid: segment"), 0) << Entries();
    EXPECT_EQ(Mentions("cannot export"), 0) << Entries();
  };

  mLog.Clear();
  wxCommandEvent choose(wxEVT_MENU, item->GetId());
  choose.SetEventObject(mWindow);
  mWindow->GetEventHandler()->ProcessEvent(choose);
  checkExport("the File menu's item");
  SaveScreenshot(mWindow, "level_batches_batch_scene_export.png");

  // Again by its shortcut, typed into a viewport.
  fs::remove(archive);
  fs::remove(names);
  mLog.Clear();
  FocusOn(mWindow->GetLevelWindow(0)->GetCanvas());
  wxUIActionSimulator().Char('b', wxMOD_CONTROL);
  checkExport("Ctrl+B");
}

// The built editor's "-ebstr" without a display: on the batching copy whose
// crate and barrel are not marked for streaming it exits 0 with each level's
// (empty) list of batched meshes; once they are marked, their materials
// cannot be batched on the null driver of a run without a display, and the
// run exits 1, saying why, with no package.
TEST(BatchStreamingProgram, TheSwitchExitsZeroWithNothingToBatchAndOneWhenThePackageFails) {
  for (bool streamed : {false, true}) {
    SCOPED_TRACE(streamed ? "streamed" : "nothing streamed");
    lanthorn::test::ScopedTempDir folder("lanthorn-batch-streaming-program");
    StageBatchingSampleIn(folder.path(), streamed);
    const fs::path copy = folder.path() / "harbour";
    {
      lanthorn::test::ScopedEnv config("XDG_CONFIG_HOME", folder.path().c_str());
      ASSERT_EQ(platform::registry::SetString("Software\\Hollenby\\Lanthorn\\ColladaConverter", "Path",
                                              LANTHORN_CONVERTER_STAND_IN),
                platform::registry::Status::kOk);
    }
    std::string out, err;
    const std::optional<int> status =
        lanthorn::test::RunEditor({"-ebstr", (copy / "harbour.lvs").string()}, folder.path(),
                                  {{"XDG_CONFIG_HOME", folder.path().string()},
                                   {"DISPLAY", std::nullopt},
                                   {"WAYLAND_DISPLAY", std::nullopt}},
                                  &out, &err);
    const std::string output = out + err;
    EXPECT_EQ(status, streamed ? 1 : 0) << output;
    EXPECT_EQ(lanthorn::test::ReadAll(copy / "levels" / "harbour_daymeshNames.txt"),
              streamed ? "meshes\\crate.bdae\nmeshes\\barrel.bdae\n" : "")
        << output;
    EXPECT_TRUE(fs::is_regular_file(copy / "levels" / "harbour_nightmeshNames.txt")) << output;
    EXPECT_FALSE(fs::exists(copy / "scene" / "harbour_day.zip"));
    EXPECT_EQ(output.find("Cannot create streamed batch") != std::string::npos, streamed) << output;
  }
}

}  // namespace

// Collision and occluder parts stay out of the batches: the export hides
// them while it draws and afterwards shows or hides them as the active
// viewport shows them, whether the package was written or not.
TEST_F(LevelBatchesGui, CollisionAndOccluderPartsAreHiddenForTheExportAndShownAgainOnEveryPath) {
  if (!ShowWindowWithViewports()) return;
  ASSERT_EQ(platform::registry::SetString("Software\\Hollenby\\Lanthorn\\ColladaConverter", "Path",
                                          LANTHORN_CONVERTER_STAND_IN),
            platform::registry::Status::kOk);
  const fs::path level = StageBatchingSample(true);
  {
    lanthorn::test::ScriptedDialogs dialogs;
    dialogs.answer = platform::dialogs::Answer::No;
    dialogs.paths = {level.string()};
    wxCommandEvent open;
    mWindow->OnOpenLevel(open);
  }
  ASSERT_EQ(mLevel.GetLevelFileName(), "harbour_day.lv") << Entries();
  CLevelObject* crate = mLevel.GetObjectById(1003);
  ASSERT_TRUE(crate != nullptr && crate->GetSceneNode() != nullptr);
  const orvane::scene::ISceneNodePtr collide(new orvane::scene::CEmptySceneNode(-1, crate->GetSceneNode()));
  collide->setName("collide_crate");
  const orvane::scene::ISceneNodePtr occluder(new orvane::scene::CEmptySceneNode(-1, crate->GetSceneNode()));
  occluder->setName("occluder_crate");
  CLevelCanvas* canvas = GetActiveLevelCanvas();
  ASSERT_NE(canvas, nullptr);

  const fs::path archive = mDir.path() / "harbour" / "scene" / "harbour_day.zip";
  const fs::path names = mDir.path() / "harbour" / "levels" / "harbour_daymeshNames.txt";
  struct SPath {
    const char* name;
    // A folder where the export writes a file makes that write fail.
    fs::path blocked;
    bool showCollision;
    bool showOccluder;
    bool exported;
  };
  const SPath paths[] = {
      {"exported", {}, true, true, true},
      {"exported, the view hiding collisions", {}, false, true, true},
      {"exported, the view hiding occluders", {}, true, false, true},
      {"the package cannot be written", archive, true, true, false},
      {"the names cannot be written", names, true, false, false},
  };
  for (const SPath& path : paths) {
    SCOPED_TRACE(path.name);
    fs::remove_all(archive);
    fs::remove_all(names);
    if (!path.blocked.empty()) fs::create_directories(path.blocked);
    canvas->SetShowCollision(path.showCollision);
    canvas->SetShowOccluder(path.showOccluder);
    collide->setVisible(path.showCollision);
    occluder->setVisible(path.showOccluder);
    std::vector<std::string> duringExport;
    mLevel.SetBatchExportObserver([&](const char*) {
      duringExport.push_back(std::string(collide->isVisible() ? "collide shown" : "collide hidden") + ", " +
                             (occluder->isVisible() ? "occluder shown" : "occluder hidden"));
    });
    mLog.Clear();
    EXPECT_EQ(mLevel.ExportBatchStreaming(), path.exported) << Entries();
    mLevel.SetBatchExportObserver(nullptr);
    EXPECT_EQ(duringExport, std::vector<std::string>{"collide hidden, occluder hidden"});
    EXPECT_EQ(collide->isVisible(), path.showCollision);
    EXPECT_EQ(occluder->isVisible(), path.showOccluder);
    EXPECT_EQ(fs::is_regular_file(archive), path.exported || path.blocked == names) << Entries();
    EXPECT_EQ(Mentions("Done"), path.exported ? 1 : 0) << Entries();
  }
  fs::remove_all(archive);
  fs::remove_all(names);
  collide->remove();
  occluder->remove();
}
