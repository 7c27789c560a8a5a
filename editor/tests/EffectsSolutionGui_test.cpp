// Opening a solution opens the effects project it names in the effects
// editor, over the running main window with the harbour sample open; a
// project changed in the editor is offered for saving first.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/treectrl.h>

#include "Application.h"
#include "EffectsWindow/EffectsProjectPanel.h"
#include "EffectsWindow/EffectsWindow.h"
#include "MainWindow/EditorProperties.h"
#include "ParticleSystem_CQE/EffectsConfig.h"
#include "ParticleSystem_CQE/EffectsManagerCQE.h"
#include "ParticlesSystem/CPSEffect.h"
#include "Solution/Solution.h"
#include "effectsWindowFixture.h"
#include "messageBoxes.h"
#include "sampleViewFixture.h"

namespace effects_solution_gui_test {

class EffectsSolutionGui : public lanthorn::test::effects_window::CEffectsWindowFixture {
 protected:
  void SetUp() override {
    CEffectsWindowFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    m_panel = m_window->GetProjectPanel();
    std::filesystem::create_directories(mFolder.path() / "solution" / "fx");
  }

  // A new effect at the project's root, as the tree's menu makes it.
  void NewEffect() {
    wxTreeCtrl& tree = *m_panel->GetTreeCtrl();
    tree.SelectItem(tree.GetRootItem());
    wxCommandEvent event(wxEVT_COMMAND_MENU_SELECTED, EffectsProjectPanel::kMenuNewEffect);
    event.SetEventObject(m_panel);
    m_panel->ProcessWindowEvent(event);
  }
  // A project file of the given number of effects, written by the panel;
  // the panel is left with a new, empty project.
  std::string WriteProject(const std::string& name, int effects) {
    m_panel->NewProject(false);
    for (int i = 0; i < effects; ++i) NewEffect();
    const std::string path = (mFolder.path() / "solution" / "fx" / name).string();
    m_manager->SetProjectPath(wxString::FromUTF8(path));
    m_panel->SaveProject();
    m_panel->NewProject(false);
    return path;
  }
  // A solution file beside the "fx" folder; an empty name names no project.
  std::string WriteSolution(const std::string& effectsLibrary) {
    const std::filesystem::path path = mFolder.path() / "solution" / "game.lvs";
    std::ofstream out(path);
    out << "<solution>\n";
    if (!effectsLibrary.empty()) out << "  <effects_library name=\"" << effectsLibrary << "\"/>\n";
    out << "</solution>\n";
    return path.string();
  }
  size_t TreeEffects() const {
    wxTreeCtrl& tree = *m_panel->GetTreeCtrl();
    return tree.GetChildrenCount(tree.GetRootItem(), false);
  }
  // The effects a project file lists; the file is UTF-16, its ASCII text
  // is read with the zero bytes left out.
  static size_t EffectsIn(const std::string& projectPath) {
    std::ifstream in(projectPath, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::erase(text, '\0');
    size_t count = 0;
    for (size_t at = text.find("<effect "); at != std::string::npos; at = text.find("<effect ", at + 1))
      ++count;
    return count;
  }

  EffectsProjectPanel* m_panel = nullptr;
};

// The project the solution names (a path relative to the solution's folder,
// written with the solution's backslash) fills the tree and becomes the last
// effects file; a solution that names none leaves the open project alone.
TEST_F(EffectsSolutionGui, TheSolutionsEffectsProjectOpensInThePanel) {
  const std::string named = WriteProject("harbour_fx.xml", 2);
  ASSERT_EQ(EffectsIn(named), 2u);

  {
    const CSolutionFile solution(wxString::FromUTF8(WriteSolution("fx\\harbour_fx.xml")));
    ASSERT_TRUE(solution.IsLoaded());
  }
  EXPECT_EQ(m_manager->Effects.size(), 2u);
  EXPECT_EQ(TreeEffects(), 2u);
  EXPECT_EQ(std::filesystem::path(m_manager->GetProjectPath().utf8_string()), std::filesystem::path(named));
  ASSERT_NE(GetEffectsConfig(), nullptr);
  EXPECT_EQ(std::filesystem::path(GetEffectsConfig()->GetLastEffectsFile().utf8_string()),
            std::filesystem::path(named));
  EXPECT_FALSE(m_window->HasUnsavedChanges());

  {
    const CSolutionFile solution(wxString::FromUTF8(WriteSolution("")));
    ASSERT_TRUE(solution.IsLoaded());
  }
  EXPECT_EQ(TreeEffects(), 2u);
  EXPECT_EQ(std::filesystem::path(m_manager->GetProjectPath().utf8_string()), std::filesystem::path(named));
}

// A project with unsaved changes is not dropped for the solution's: Cancel
// keeps it (and the solution's stays closed), No drops the changes, Yes
// saves them to the project's own file first.
TEST_F(EffectsSolutionGui, AChangedProjectIsOfferedForSavingBeforeTheSolutionsOpens) {
  struct SCase {
    platform::dialogs::Answer answer;
    bool opened;
    size_t savedEffects;  // in the changed project's file afterwards
  };
  const std::string named = WriteProject("harbour_fx.xml", 1);
  const std::string solutionPath = WriteSolution("fx\\harbour_fx.xml");
  for (const SCase& c :
       {SCase{platform::dialogs::Answer::Cancel, false, 2}, SCase{platform::dialogs::Answer::No, true, 2},
        SCase{platform::dialogs::Answer::Yes, true, 3}}) {
    SCOPED_TRACE(static_cast<int>(c.answer));
    // The user's own project: two effects saved, a third one not yet.
    const std::string own = WriteProject("own.xml", 2);
    m_panel->OpenProjectFile(own);
    ASSERT_EQ(m_manager->Effects.size(), 2u);
    NewEffect();
    ASSERT_EQ(m_manager->Effects.size(), 3u);
    ASSERT_TRUE(m_window->HasUnsavedChanges());

    lanthorn::test::ScopedMessageBoxes boxes(c.answer);
    {
      const CSolutionFile solution(wxString::FromUTF8(solutionPath));
      ASSERT_TRUE(solution.IsLoaded());
    }
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_EQ(boxes.Requests()[0].caption, "Warning");
    EXPECT_EQ(boxes.Requests()[0].buttons, platform::dialogs::Buttons::YesNoCancel);
    EXPECT_EQ(boxes.Requests()[0].defaultAnswer, platform::dialogs::Answer::Cancel);
    if (c.opened) {
      EXPECT_EQ(m_manager->Effects.size(), 1u);
      EXPECT_EQ(std::filesystem::path(m_manager->GetProjectPath().utf8_string()),
                std::filesystem::path(named));
    } else {
      EXPECT_EQ(m_manager->Effects.size(), 3u);
      EXPECT_TRUE(m_window->HasUnsavedChanges());
      EXPECT_EQ(std::filesystem::path(m_manager->GetProjectPath().utf8_string()), std::filesystem::path(own));
    }
    EXPECT_EQ(EffectsIn(own), c.savedEffects);
    std::filesystem::remove(own);
  }
}

}  // namespace effects_solution_gui_test
