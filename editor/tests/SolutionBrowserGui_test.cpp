// The main window's "Solution Browser" pane on a display: its tree follows
// the solution through opening and closing, shows a solution opened before
// it was built, and a pane that goes away withdraws from the solution.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MainWindow/MainWindow.h"
#include "Solution/Solution.h"
#include "Solution/SolutionExplorerTree.h"
#include "Solution/SolutionWindow.h"
#include "mainWindowFixture.h"
#include "wxGuiTest.h"

namespace fs = std::filesystem;

namespace {

class SolutionBrowserGui : public lanthorn::test::MainWindowFixture {
 protected:
  wxString SamplePath() const {
    const fs::path copy = mDir.path() / "harbour";
    if (!fs::exists(copy))
      fs::copy(fs::path(LANTHORN_TEST_DATA_DIR).parent_path().parent_path() / "samples", copy,
               fs::copy_options::recursive);
    return wxString::FromUTF8((copy / "harbour.lvs").string());
  }

  SolutionExplorerTree* Tree() const {
    return dynamic_cast<SolutionExplorerTree*>(wxWindow::FindWindowById(6262, mWindow));
  }

  // The tree's items, depth first, each indented by two blanks per level.
  static std::vector<std::string> Lines(const wxTreeCtrl& tree) {
    std::vector<std::string> lines;
    std::vector<std::pair<wxTreeItemId, int>> stack;
    if (tree.GetRootItem().IsOk()) stack.push_back({tree.GetRootItem(), 0});
    while (!stack.empty()) {
      const auto [item, depth] = stack.back();
      stack.pop_back();
      lines.push_back(std::string(2 * depth, ' ') + tree.GetItemText(item).utf8_string());
      std::vector<wxTreeItemId> children;
      wxTreeItemIdValue cookie;
      for (wxTreeItemId child = tree.GetFirstChild(item, cookie); child.IsOk();
           child = tree.GetNextChild(item, cookie))
        children.push_back(child);
      for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back({*it, depth + 1});
    }
    return lines;
  }

  // What the tree shows of the sample solution.
  static std::vector<std::string> SampleLines() {
    return {"harbour",
            "  ComponentsLibrary",
            "    libraries\\harbour_components.xml",
            "  GameObjectsLibrary",
            "    libraries\\harbour_objects.xml",
            "  ScriptingLibrary",
            "    libraries\\harbour_scripting.xml",
            "  EffectsLibrary",
            "  Levels",
            "    levels\\harbour_day.lv",
            "    levels\\harbour_night.lv",
            "  Content",
            "    content\\common",
            "    content\\levels"};
  }
};

TEST_F(SolutionBrowserGui, TreeFollowsOpeningAndClosingTheSolution) {
  if (!MakeWindow()) return;
  SolutionExplorerTree* tree = Tree();
  ASSERT_NE(tree, nullptr);
  wxWindow* panel = tree->GetParent();
  EXPECT_EQ(panel->GetName(), "Solution Browser");
  EXPECT_EQ(mSolution.GetSolutionWindow(), panel);
  EXPECT_EQ(Lines(*tree), std::vector<std::string>{"<NONE>"});

  ASSERT_TRUE(mSolution.Open(SamplePath())) << Entries();
  EXPECT_EQ(Lines(*tree), SampleLines());
  mWindow->SetSize(0, 0, 1000, 700);
  SaveScreenshot(mWindow, "SolutionBrowserGui_Sample.png");

  mSolution.Close();
  EXPECT_EQ(Lines(*tree), std::vector<std::string>{"<NONE>"});
}

TEST_F(SolutionBrowserGui, SolutionOpenedBeforeThePaneShowsAtOnce) {
  ASSERT_TRUE(mSolution.Open(SamplePath())) << Entries();
  if (!MakeWindow()) return;
  ASSERT_NE(Tree(), nullptr);
  EXPECT_EQ(Lines(*Tree()), SampleLines());
}

TEST_F(SolutionBrowserGui, APaneThatGoesAwayWithdrawsFromTheSolution) {
  if (!MakeWindow()) return;
  auto* extra = new CSolutionWindow(mWindow, wxID_ANY);
  EXPECT_EQ(mSolution.GetSolutionWindow(), extra);
  EXPECT_EQ(extra->GetSize().x, 160);
  delete extra;
  EXPECT_EQ(mSolution.GetSolutionWindow(), nullptr);
  // Opening and closing tell no pane that is gone.
  ASSERT_TRUE(mSolution.Open(SamplePath())) << Entries();
  mSolution.Close();
}

}  // namespace
