// The built editor on the copy of the sample whose components library
// batches the crate and the barrel into the batch of the cargo stack, on an
// X server and under openbox of the test's own, driven with xdotool as a
// user drives it: "Export Level", chosen in the File menu opened with a
// click, writes a resource configuration naming the batch and its two
// meshes; the level is saved while the editor is open and exported again.
// Pictures are left in screenshots/ beside the test program.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "batchingSample.h"
#include "platform/dialogs.h"
#include "renderDeviceWindow.h"
#include "wxGuiTest.h"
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
  // chooses "Export Level" from the bottom up: Exit, "Edit Components
  // Library...", "Edit Game Objects Library...", "Export Game Objects
  // Library and header", "Export *.obj file", "Export Dynamic Occlusion",
  // "Export Navigation Mesh", "Export Collisions" and "Export Level".
  bool ChooseExportLevel(Window mainWindow) {
    if (!Click(mainWindow, wxPoint(20, 12))) return false;
    std::vector<std::string> keys{"key", "--delay", "60"};
    for (int i = 0; i < 9; ++i) keys.push_back("Up");
    keys.push_back("Return");
    return Xdotool(keys);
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
  for (const char* program : {"/usr/bin/Xvfb", "/usr/bin/openbox", lanthorn::test::editor_run::kXdotool,
                              lanthorn::test::editor_run::kImport})
    if (!fs::exists(program)) GTEST_SKIP() << program << " is not installed";
  mScreen.emplace(mFolder.path(), "/usr/bin/openbox", "1920x1200x24");
  ASSERT_TRUE(mScreen->Started()) << mScreen->Problem();

  const fs::path level = lanthorn::test::batching_sample::StageBatchingSampleIn(mFolder.path());
  lanthorn::test::StageEngineFiles(mFolder.path());
  lanthorn::test::StageEditorData(mFolder.path());
  auto environment = lanthorn::test::SanitizerEnvironment(mFolder.path());
  environment["XDG_CONFIG_HOME"] = mFolder.path().string();
  environment["TMPDIR"] = mFolder.path().string();
  environment["DISPLAY"] = mScreen->Name();
  mEditor.emplace(lanthorn::test::PlaceEditor(mFolder.path()).string(),
                  std::vector<std::string>{"-l", level.string()}, mFolder.path(), environment);
  ASSERT_TRUE(mEditor->Started());
  const Window mainWindow = WaitForWindow(kBatchesMainTitle);
  ASSERT_NE(mainWindow, 0u) << mEditor->Stdout() << mEditor->Stderr();
  ASSERT_TRUE(Xdotool({"windowmove", "--sync", std::to_string(mainWindow), "0", "0"}));
  ASSERT_TRUE(Xdotool({"windowsize", "--sync", std::to_string(mainWindow), "1900", "1150"}));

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

}  // namespace level_batches_run_gui_test
