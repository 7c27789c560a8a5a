// The running main window exports a level of a solution whose components
// library turns batching on: the resource configuration names the batch of
// the top-level group and its two meshes, and the shipped sample is left as
// it was.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "LevelManager/LevelManager.h"
#include "mainWindowFixture.h"
#include "renderDeviceWindow.h"
#include "wxGuiTest.h"
#include "buildPaths.h"

namespace fs = std::filesystem;

namespace {

const fs::path kBatchSamples = fs::path(LANTHORN_TEST_DATA_DIR).parent_path().parent_path() / "samples";

struct SBatchEngineDevice : lanthorn::test::SStagedEngineDevice {
  SBatchEngineDevice() : SStagedEngineDevice("lanthorn-level-batches-gui") {}
};

void ReplaceOnce(std::string& text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
}

class LevelBatchesGui : private SBatchEngineDevice, public lanthorn::test::MainWindowFixture {
 protected:
  void TearDown() override {
    delete mWindow;
    mWindow = nullptr;
    if (wxTheApp) wxTheApp->Yield(true);
    mLevel.ClearLevel();
  }

  // A copy of the sample whose library batches the crate and the barrel into
  // the batch of the cargo stack, a top-level group that holds them.
  fs::path StageBatchingSample() {
    const fs::path copy = mDir.path() / "harbour";
    fs::copy(kBatchSamples, copy, fs::copy_options::recursive);
    const fs::path components = copy / "libraries" / "harbour_components.xml";
    std::string library = lanthorn::test::ReadAll(components);
    ReplaceOnce(library,
                "<batchconfig enabled=\"false\" batchFolder=\"\" vrelBatchFileProp=\"\" meshComp=\"\" "
                "meshCanBatchProp=\"\" meshRmOnLowDeviceProp=\"\" objCompExclude=\"\" />",
                "<batchconfig enabled=\"true\" batchFolder=\"batches\" vrelBatchFileProp=\"BatchFile\" "
                "meshComp=\"Mesh\" meshCanBatchProp=\"CanBatch\" meshRmOnLowDeviceProp=\"LowRemove\" "
                "objCompExclude=\"Light\" />");
    ReplaceOnce(library, "<property type=\"bool\" name=\"CastShadows\" value=\"true\" />",
                "<property type=\"bool\" name=\"CastShadows\" value=\"true\" />\n"
                "\t\t<property type=\"bool\" name=\"CanBatch\" value=\"false\" />\n"
                "\t\t<property type=\"bool\" name=\"LowRemove\" value=\"false\" />");
    lanthorn::test::WriteAll(components, library);

    const fs::path objects = copy / "libraries" / "harbour_objects.xml";
    std::string templates = lanthorn::test::ReadAll(objects);
    ReplaceOnce(templates, "<p name=\"MeshFile\" value=\"meshes\\crate.bdae\" />",
                "<p name=\"MeshFile\" value=\"meshes\\crate.bdae\" />\n\t\t\t\t\t<p name=\"CanBatch\" value=\"true\" />");
    ReplaceOnce(templates, "<p name=\"MeshFile\" value=\"meshes\\barrel.bdae\" />",
                "<p name=\"MeshFile\" value=\"meshes\\barrel.bdae\" />\n\t\t\t\t\t<p name=\"CanBatch\" value=\"true\" />");
    ReplaceOnce(templates, "<component name=\"BuiltinGroup\" />",
                "<component name=\"BuiltinGroup\" />\n\t\t\t\t<property type=\"string\" name=\"BatchFile\" value=\"\" />");
    lanthorn::test::WriteAll(objects, templates);

    // The sample keeps the cargo stack in the folder "Docks", which has no
    // template: the stack moves to the top of the level.
    const fs::path level = copy / "levels" / "harbour_day.lv";
    std::string text = lanthorn::test::ReadAll(level);
    const size_t begin = text.find("\t\t\t<object name=\"CargoStack\"");
    const std::string close = "\t\t\t\t</children>\n\t\t\t</object>\n";
    const size_t end = text.find(close, begin);
    EXPECT_NE(begin, std::string::npos);
    EXPECT_NE(end, std::string::npos);
    if (begin == std::string::npos || end == std::string::npos) return level;
    const std::string stack = text.substr(begin, end + close.size() - begin);
    text.erase(begin, stack.size());
    ReplaceOnce(text, "\t\t<group name=\"People\"", stack + "\t\t<group name=\"People\"");
    lanthorn::test::WriteAll(level, text);
    return level;
  }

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

}  // namespace
