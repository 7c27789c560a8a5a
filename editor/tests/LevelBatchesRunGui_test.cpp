// The built editor on the copy of the sample whose components library
// batches the crate and the barrel into the batch of the cargo stack, on an
// X server and under openbox of the test's own, driven with xdotool as a
// user drives it: "Export Level", chosen in the File menu opened with a
// click, writes a resource configuration naming the batch and its two
// meshes; "Export Batch Scene", chosen the same way, writes the level's
// batch-streaming package and its batched mesh names. Each time the level
// is saved while the editor is open and exported again. Pictures are left
// in screenshots/ beside the test program.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "batchingSample.h"
#include "platform/dialogs.h"
#include "platform/registry.h"
#include "renderDeviceWindow.h"
#include "wxGuiTest.h"

namespace level_batches_run_gui_test {

// The engine tests' stand-in converts the materials: named in the registry
// the editor reads with XDG_CONFIG_HOME at `config` (X11's macros, below,
// would hide the registry's status type).
inline bool NameTheStandInConverterIn(const std::filesystem::path& config) {
  lanthorn::test::ScopedEnv variable("XDG_CONFIG_HOME", config.c_str());
  return platform::registry::SetString("Software\\Hollenby\\Lanthorn\\ColladaConverter", "Path",
                                       LANTHORN_CONVERTER_STAND_IN) == platform::registry::Status::kOk;
}

}  // namespace level_batches_run_gui_test

// Last: it brings X11's headers.
#include "editorRunFixture.h"

namespace fs = std::filesystem;

namespace level_batches_run_gui_test {

using lanthorn::test::private_display::WaitFor;
constexpr char kBatchesMainTitle[] =
    "Z.O.V.U. 2 - Level Editor - 0.3.3 rev. 2065 - opened level: harbour_day";

class LevelBatchesRunGui : public lanthorn::test::editor_run::CEditorRunFixture {
 protected:
  LevelBatchesRunGui() : CEditorRunFixture("lanthorn-level-batches-run") {}

  // Opens the File menu with a click on its title in the menu bar and
  // chooses the item `fromBottom` places up: Exit, "Edit Components
  // Library...", "Edit Game Objects Library...", "Export Game Objects
  // Library and header", "Export *.obj file", "Export Dynamic Occlusion",
  // "Export Navigation Mesh", "Export Collisions", "Export Level" (9) and
  // "Export Batch Scene" (10).
  bool ChooseInFileMenu(Window mainWindow, int fromBottom) {
    if (!Click(mainWindow, wxPoint(20, 12))) return false;
    std::vector<std::string> keys{"key", "--delay", "60"};
    for (int i = 0; i < fromBottom; ++i) keys.push_back("Up");
    keys.push_back("Return");
    return Xdotool(keys);
  }
  bool ChooseExportLevel(Window mainWindow) { return ChooseInFileMenu(mainWindow, 9); }
  bool ChooseExportBatchScene(Window mainWindow) { return ChooseInFileMenu(mainWindow, 10); }

  // Starts the built editor on the staged level, under the test's own
  // openbox; the main window, placed and sized, or 0.
  Window StartEditorOn(const fs::path& level) {
    lanthorn::test::StageEngineFiles(mFolder.path());
    lanthorn::test::StageEditorData(mFolder.path());
    auto environment = lanthorn::test::SanitizerEnvironment(mFolder.path());
    environment["XDG_CONFIG_HOME"] = mFolder.path().string();
    environment["TMPDIR"] = mFolder.path().string();
    environment["DISPLAY"] = mScreen->Name();
    mEditor.emplace(lanthorn::test::PlaceEditor(mFolder.path()).string(),
                    std::vector<std::string>{"-l", level.string()}, mFolder.path(), environment);
    if (!mEditor->Started()) return 0;
    const Window mainWindow = WaitForWindow(kBatchesMainTitle);
    if (mainWindow == 0) return 0;
    if (!PlaceMainWindow(mainWindow, 1900, 1150)) return 0;
    return mainWindow;
  }

  // A program the run needs that is not installed, or null.
  static const char* MissingProgram() {
    for (const char* program : {"/usr/bin/Xvfb", "/usr/bin/openbox", lanthorn::test::editor_run::kXdotool,
                                lanthorn::test::editor_run::kImport})
      if (!fs::exists(program)) return program;
    return nullptr;
  }

  // The batches of harbour_day in the resource configuration, a line per
  // batch member: "<batch> <id> <state> <mesh>".
  static std::vector<std::string> BatchMembers(const fs::path& config) {
    std::vector<std::string> members;
    pugi::xml_document document;
    if (!document.load_file(config.c_str())) return members;
    const pugi::xml_node day =
        document.child("resconfig").find_child_by_attribute("level", "name", "harbour_day");
    for (pugi::xml_node batch : day.child("batches").children("batch"))
      for (pugi::xml_node obj : batch.children("obj"))
        members.push_back(std::string(batch.attribute("name").value()) + " " + obj.attribute("id").value() +
                          " " + obj.attribute("state").value() + " " + obj.child("mesh").text().get());
    return members;
  }
};

TEST_F(LevelBatchesRunGui, ExportLevelChosenInTheFileMenuWritesTheBatchOfTheCargoStack) {
  if (!platform::dialogs::HasDisplay()) GTEST_SKIP() << "no display";
  if (const char* missing = MissingProgram()) GTEST_SKIP() << missing << " is not installed";
  mScreen.emplace(mFolder.path(), "/usr/bin/openbox", "1920x1200x24");
  ASSERT_TRUE(mScreen->Started()) << mScreen->Problem();

  const fs::path level = lanthorn::test::batching_sample::StageBatchingSampleIn(mFolder.path());
  const Window mainWindow = StartEditorOn(level);
  ASSERT_NE(mainWindow, 0u) << (mEditor ? mEditor->Stdout() + mEditor->Stderr() : std::string());

  // The sample names "export" as its export path.
  const fs::path config = mFolder.path() / "harbour" / "export" / "resources.cfg";
  // The cargo stack has the id 1002 in the sample level, the crate 1003 and
  // the barrel 1004; neither is removed on low devices (state 1).
  const std::vector<std::string> expected = {"batches\\harbour_day_1002.batch 1003 1 meshes\\crate.bdae",
                                             "batches\\harbour_day_1002.batch 1004 1 meshes\\barrel.bdae"};
  fs::remove(config);
  ASSERT_TRUE(ChooseExportLevel(mainWindow));
  EXPECT_TRUE(WaitFor([&] { return BatchMembers(config) == expected; }))
      << (fs::exists(config) ? lanthorn::test::ReadAll(config) : "no resources.cfg") << mEditor->Stdout();
  Shoot(mainWindow, "LevelBatchesRunGui.exported.png");

  // Saved while open, then exported again the same way.
  ASSERT_TRUE(Keys(mainWindow, {"ctrl+s"}));
  EXPECT_TRUE(WaitFor([&] { return mEditor->Stdout().find("SAVE : Saved") != std::string::npos; }))
      << mEditor->Stdout();
  fs::remove(config);
  ASSERT_TRUE(ChooseExportLevel(mainWindow));
  EXPECT_TRUE(WaitFor([&] { return BatchMembers(config) == expected; })) << mEditor->Stdout();
  Shoot(mainWindow, "LevelBatchesRunGui.exportedAgain.png");

  const std::string output = mEditor->Stdout() + mEditor->Stderr();
  EXPECT_EQ(output.find("not built yet"), std::string::npos) << output;
}

// Python's zipfile on the archive: each entry's name in archive order, then
// "ok" when every CRC matches.
std::string PackageEntries(const fs::path& archive) {
  const std::string command =
      "python3 -c \"import sys, zipfile\n"
      "z = zipfile.ZipFile(sys.argv[1])\n"
      "for i in z.infolist(): print(i.filename)\n"
      "print('ok' if z.testzip() is None else 'bad')\" '" +
      archive.string() + "' 2>&1";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string out;
  char buffer[256];
  while (pipe && fgets(buffer, sizeof(buffer), pipe.get())) out += buffer;
  return out;
}

TEST_F(LevelBatchesRunGui, ExportBatchSceneChosenInTheFileMenuWritesThePackageAndTheMeshNames) {
  if (!platform::dialogs::HasDisplay()) GTEST_SKIP() << "no display";
  if (const char* missing = MissingProgram()) GTEST_SKIP() << missing << " is not installed";
  mScreen.emplace(mFolder.path(), "/usr/bin/openbox", "1920x1200x24");
  ASSERT_TRUE(mScreen->Started()) << mScreen->Problem();

  // The crate and the barrel are marked for streaming.
  const fs::path level = lanthorn::test::batching_sample::StageBatchingSampleIn(mFolder.path(), true);
  ASSERT_TRUE(NameTheStandInConverterIn(mFolder.path()));
  const Window mainWindow = StartEditorOn(level);
  ASSERT_NE(mainWindow, 0u) << (mEditor ? mEditor->Stdout() + mEditor->Stderr() : std::string());

  // The sample names "export" as its export path: the package goes to the
  // solution's "scene" folder, the names beside the level. The level has no
  // LOD node: no LOD entries.
  const fs::path archive = mFolder.path() / "harbour" / "scene" / "harbour_day.zip";
  const fs::path names = mFolder.path() / "harbour" / "levels" / "harbour_daymeshNames.txt";
  const std::string entries =
      "harbour_day_materials.bdae\nbih_data.bin\nbih_struct.bin\nbatch_info.bin\nstream_info.bin\n"
      "lod_table.bin\nversion.txt\nok\n";
  const auto exportsOnce = [&](const char* picture) {
    fs::remove(archive);
    fs::remove(names);
    const size_t logged = mEditor->Stdout().size();
    ASSERT_TRUE(ChooseExportBatchScene(mainWindow));
    EXPECT_TRUE(WaitFor([&] { return mEditor->Stdout().find("Done", logged) != std::string::npos; }))
        << mEditor->Stdout();
    const std::string log = mEditor->Stdout().substr(logged);
    EXPECT_NE(log.find("Exporting Batch Streaming data.."), std::string::npos) << log;
    EXPECT_EQ(log.find("cannot export"), std::string::npos) << log;
    EXPECT_EQ(log.find("Cannot create streamed batch"), std::string::npos) << log;
    EXPECT_EQ(PackageEntries(archive), entries);
    EXPECT_EQ(fs::exists(names) ? lanthorn::test::ReadAll(names) : "no names file",
              "meshes\\crate.bdae\nmeshes\\barrel.bdae\n");
    Shoot(mainWindow, picture);
  };
  exportsOnce("LevelBatchesRunGui.batchScene.png");

  // Saved while open, then exported again the same way.
  ASSERT_TRUE(Keys(mainWindow, {"ctrl+s"}));
  EXPECT_TRUE(WaitFor([&] { return mEditor->Stdout().find("SAVE : Saved") != std::string::npos; }))
      << mEditor->Stdout();
  exportsOnce("LevelBatchesRunGui.batchSceneAgain.png");
}

}  // namespace level_batches_run_gui_test
