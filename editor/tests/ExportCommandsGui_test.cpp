// The File menu's export entries: each calls its exporter once, with no
// question of its own; the library entry waits for a solution.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <wx/menu.h>

#include "mainWindowFixture.h"
#include "wxGuiTest.h"

namespace fs = std::filesystem;

namespace export_commands_gui {

class ExportCommandsGui : public lanthorn::test::MainWindowFixture {
 protected:
  int Mentions(const std::string& text) const {
    int count = 0;
    for (const SLogEntry* entry : mLog.GetEntries())
      if (entry->m_text.utf8_string().find(text) != std::string::npos) ++count;
    return count;
  }
  void Choose(int id) {
    wxCommandEvent command(wxEVT_MENU, id);
    mWindow->GetEventHandler()->ProcessEvent(command);
  }
  // Every file below the test folder with that name.
  int FilesNamed(const std::string& name) const {
    int count = 0;
    for (const auto& entry : fs::recursive_directory_iterator(mDir.path()))
      if (entry.path().filename() == name) ++count;
    return count;
  }
};

TEST_F(ExportCommandsGui, EachEntryCallsItsExporterOnce) {
  if (!MakeWindow()) return;
  mWindow->Show();
  ASSERT_NE(mWindow->GetMenuBar(), nullptr);
  EXPECT_FALSE(mWindow->GetMenuBar()->IsEnabled(6013));

  OpenEmptySolution();
  EXPECT_TRUE(mWindow->GetMenuBar()->IsEnabled(6013));
  mLevel.SetLevelPath(wxString::FromUTF8((mDir.path() / "city.lv").string()));
  mLevel.CreateObject(mLevel.CreateRoot(), AddTemplate("Crate", "", lanthorn::test::PARTS_ID));

  lanthorn::test::ScriptedDialogs dialogs;
  const struct {
    int id;
    const char* logged;  // what the exporter reports, once per call
    const char* file;    // or the one file it writes
  } cases[] = {
      {6008, nullptr, "city_Collision.xml"},
      {6009, "city_NavMesh.xml", nullptr},
      // The test level holds no model: the export says so and writes no
      // empty file.
      {6011, "Export OBJ: the level has no model to export; no file is written.", nullptr},
      // Nothing is batched: no package, but the (empty) list of batched
      // meshes.
      {6012, nullptr, "citymeshNames.txt"},
      {6013, "*** Export Game Objects Template Headers ...", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    mLog.Clear();
    // The model goes into the solution's "scene" folder, which the
    // navigation export before it finds missing and says so.
    if (c.id == 6011) fs::create_directories(mDir.path() / "scene");
    Choose(c.id);
    if (c.logged != nullptr) {
      EXPECT_EQ(Mentions(c.logged), 1) << Entries();
      if (c.id == 6011) {
        EXPECT_EQ(FilesNamed("city.obj"), 0);
      }
    } else {
      EXPECT_EQ(FilesNamed(c.file), 1) << Entries();
      EXPECT_EQ(lanthorn::test::CountLogEntries(mLog, SLogEntry::KIND_ERROR), 0) << Entries();
    }
    EXPECT_EQ(Mentions("not built yet"), 0) << Entries();
  }

  // The level has no occluders: the occlusion export removes the file of an
  // earlier export.
  const fs::path occlusion = mDir.path() / "scene" / "city.docc";
  fs::create_directories(occlusion.parent_path());
  lanthorn::test::WriteAll(occlusion, "old boxes");
  mLog.Clear();
  Choose(6010);
  EXPECT_FALSE(fs::exists(occlusion)) << Entries();
  EXPECT_EQ(Mentions("not built yet"), 0) << Entries();

  // Exporting the level twice writes its file twice and asks nothing.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    for (const auto& entry : fs::recursive_directory_iterator(mDir.path()))
      if (entry.path().filename() == "city.lvc") fs::remove(entry.path());
    mLog.Clear();
    Choose(6007);
    EXPECT_EQ(FilesNamed("city.lvc"), 1) << Entries();
    EXPECT_EQ(Mentions("not built yet"), 0) << Entries();
  }
  EXPECT_TRUE(dialogs.boxes.empty());
  EXPECT_TRUE(dialogs.files.empty());
  SaveScreenshot(mWindow, "export_commands.png");
}

}  // namespace export_commands_gui
