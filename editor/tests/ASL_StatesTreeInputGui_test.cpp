// The animation-selector states pane over hostile libraries: ten thousand
// states, names of five thousand characters, names holding wildcards and
// "%", a state-set group of three hundred sets, drops on the dragged item.
// Over the library fixture in state-set mode (the sets SetA and SetB in the
// folder ASelSets, the library Lib with Idle and Walk) in a frame.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/srchctrl.h>

#include "Library_AnimationSelector/ASL_ListCtrlStates.h"
#include "Library_AnimationSelector/ASL_StatesTree.h"
#include "Library_AnimationSelector/ASL_StatesWindow.h"
#include "aslLibraryFixture.h"
#include "mainWindowFixture.h"
#include "wxGuiTest.h"

namespace lanthorn::test::asl {
namespace {

// The pane over a library built in memory, in a plain frame without the main window. Each test
// first enlarges the templates that SetUp built and then calls OpenPane, which loads them; sets or
// states added later would not be in the tree it fills.
class AslStatesTreeInputGui : public WithToolkit<CAslLibraryFixture> {
 protected:
  void SetUp() override {
    if (!CanShowWindows()) GTEST_SKIP() << "no display";
    BuildLibrary();
  }
  void TearDown() override {
    if (m_frame != nullptr) m_frame->Destroy();
    // Destroy only schedules a top-level window for deletion, and the idle pass carries it out.
    // The pane holds a plain pointer to the manager, so it must be gone before the fixture
    // releases that.
    m_frame = nullptr;
    if (wxTheApp != nullptr) wxTheApp->ProcessIdle();
  }
  void OpenPane() {
    MakeLibraryObject();
    m_manager = std::make_unique<CASL_LibraryManager>(nullptr);
    m_manager->LoadTemplateEnums();
    m_frame = new wxFrame(nullptr, wxID_ANY, "States", wxDefaultPosition, wxSize(320, 480));
    m_pane = new CASL_StatesWindow(m_manager.get(), m_frame);
    m_frame->Show();
    ASSERT_TRUE(PumpUntil([this] { return m_frame->IsShownOnScreen(); }));
    m_tree = m_pane->GetStatesTree();
    ASSERT_NE(m_tree, nullptr);
    // The library opens last: the pane exists by then and is filled by the opening. A result of 0
    // is success.
    ASSERT_EQ(m_manager->OpenLibrary(m_libraryObject.get()), 0);
  }
  // Counts all levels below the item, not just its direct children.
  size_t CountBelow(const wxTreeItemId& item) const { return m_tree->GetChildrenCount(item, true); }

  wxFrame* m_frame = nullptr;
  CASL_StatesWindow* m_pane = nullptr;
  CASL_StatesTree* m_tree = nullptr;
};

TEST_F(AslStatesTreeInputGui, TenThousandStatesWithLongAndWildcardNamesFillFilterAndRenameSafely) {
  CArrayProperty* states = m_setA->FindProperty("States", "ASel")->AsArrayProperty();
  Sized(states, 10000);
  for (int i = 0; i < 10000; ++i)
    Put(states, i, "Name", wxString::Format("s%d", i) + "*?%s%n[" + wxString(i == 9 ? 5000 : 1, 'x'));
  ASSERT_NO_FATAL_FAILURE(OpenPane());
  const wxTreeItemId setA = m_tree->FindChild(m_tree->GetRootItem(), "SetA");
  ASSERT_TRUE(setA.IsOk());
  EXPECT_EQ(m_tree->GetChildrenCount(setA, false), 10000u);
  // The first state is selected, with its name whole: 2 characters for "s0", 7 for the middle part
  // and 1 for the x make 10.
  EXPECT_EQ(m_tree->GetItemText(m_tree->GetSelection()).length(), std::string("s0*?%s%n[x").length());

  // The filter's text is matched with its wildcards, never read as a format.
  m_tree->SetFilter("%n[");
  EXPECT_EQ(m_tree->GetChildrenCount(m_tree->FindChild(m_tree->GetRootItem(), "SetA"), false), 10000u);
  // The "*" and "?" let names such as s90 pass the start of the pattern, but five x's in a row
  // occur in state 9 alone. Its length is 2 + 7 + 5000 = 5009.
  m_tree->SetFilter("s9*?%s%n[xxxxx");
  const wxTreeItemId filtered = m_tree->FindChild(m_tree->GetRootItem(), "SetA");
  ASSERT_TRUE(filtered.IsOk());
  ASSERT_EQ(m_tree->GetChildrenCount(filtered, false), 1u);
  wxTreeItemIdValue cookie;
  EXPECT_EQ(m_tree->GetItemText(m_tree->GetFirstChild(filtered, cookie)).length(), 5009u);
  m_tree->SetFilter("");
  EXPECT_EQ(CountBelow(m_tree->FindChild(m_tree->GetRootItem(), "SetA")), 10000u);

  // A refused rename quotes the name as it is.
  ScriptedDialogs dialogs;
  dialogs.answer = platform::dialogs::Answer::Ok;
  const wxTreeItemId walk = m_tree->FindChild(m_tree->GetRootItem(), "Walk");
  ASSERT_TRUE(walk.IsOk());
  ASSERT_NE(m_tree->EditLabel(walk), nullptr);
  // The name of state 1 in SetA, while Walk stands under the root: a name is taken wherever in the
  // tree it occurs. The box must show "%s%n" unchanged.
  m_tree->GetEditControl()->SetValue("s1*?%s%n[x");
  m_tree->EndEditLabel(walk, false);
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].text, "The name 's1*?%s%n[x' already exists in the tree as a group or template!");
  EXPECT_EQ(m_tree->GetItemText(walk), "Walk");
}

TEST_F(AslStatesTreeInputGui, AGroupOfThreeHundredSetsOffersTheFirst129AndADropOnTheDraggedItemChangesNothing) {
  // The doubled percent sign gives names such as "Set007 & %s", which try both the menu's
  // mnemonics and any formatting of the label.
  for (int i = 0; i < 300; ++i) AddStatesTemplate(wxString::Format("Set%03d & %%s", i).utf8_str(), 1100 + i, m_setsFolder);
  ASSERT_NO_FATAL_FAILURE(OpenPane());
  std::unique_ptr<wxMenu> menu(m_tree->BuildContextMenu());
  ASSERT_NE(menu, nullptr);
  const wxMenu* sets = menu->GetMenuItems().back()->GetSubMenu();
  ASSERT_NE(sets, nullptr);
  // The menu stops at the size of its id range, although the group has over three hundred sets.
  // The first and last ids below show that the range is used up to its end.
  ASSERT_EQ(sets->GetMenuItemCount(), static_cast<size_t>(CASL_StatesTree::kMaxAddEntries));
  EXPECT_EQ(sets->GetMenuItems().back()->GetId(), CASL_StatesTree::ID_ADD_STATE_SET_LAST);
  EXPECT_EQ(sets->GetMenuItems().front()->GetId(), CASL_StatesTree::ID_ADD_STATE_SET);
  // Ampersands stay ampersands.
  for (const wxMenuItem* entry : sets->GetMenuItems()) {
    wxString name;
    // The id less the base is the set's index. GetItemLabelText strips mnemonic ampersands, so the
    // names agree only if the menu doubled the ampersand.
    m_manager->GetAvailableStateSetName(name, entry->GetId() - CASL_StatesTree::ID_ADD_STATE_SET);
    EXPECT_EQ(entry->GetItemLabelText(), name);
  }
  // An entry past the range is not answered.
  const int setsBefore = m_manager->GetStateSetCount();
  // One id beyond the last entry; if it were answered, a set without a menu entry would be added.
  wxCommandEvent past(wxEVT_MENU, CASL_StatesTree::ID_ADD_STATE_SET_LAST + 1);
  m_tree->GetEventHandler()->ProcessEvent(past);
  EXPECT_EQ(m_manager->GetStateSetCount(), setsBefore);

  const wxTreeItemId setA = m_tree->FindChild(m_tree->GetRootItem(), "SetA");
  const wxTreeItemId a1 = m_tree->FindChild(setA, "A1");
  ASSERT_TRUE(a1.IsOk());
  wxTreeEvent begin(wxEVT_TREE_BEGIN_DRAG, m_tree, a1);
  begin.Veto();
  m_tree->GetEventHandler()->ProcessEvent(begin);
  ASSERT_TRUE(begin.IsAllowed());
  wxTreeEvent end(wxEVT_TREE_END_DRAG, m_tree, a1);
  m_tree->GetEventHandler()->ProcessEvent(end);
  EXPECT_EQ(ModelStates(m_manager->FindStateSet("SetA")), (std::vector<wxString>{"A1", "A2"}));
  // The same item id, so the drop did not delete and re-create the item.
  EXPECT_EQ(m_tree->FindChild(setA, "A1"), a1);
  // A drop with nothing dragged does nothing either.
  wxTreeEvent stray(wxEVT_TREE_END_DRAG, m_tree, m_tree->FindChild(setA, "A2"));
  m_tree->GetEventHandler()->ProcessEvent(stray);
  EXPECT_EQ(ModelStates(m_manager->FindStateSet("SetA")), (std::vector<wxString>{"A1", "A2"}));
}

// Without state sets the pane holds the states list, which takes the focus;
// the search text reaches the list's filter on Enter and on the cancel
// button.
class CAslTemplateModeFixture : public CAslLibraryFixture {
 protected:
  // WithToolkit takes a fixture type, not constructor arguments, so the mode is fixed here in a
  // default constructor.
  CAslTemplateModeFixture() : CAslLibraryFixture(true) {}
};

class AslStatesWindowListGui : public WithToolkit<CAslTemplateModeFixture> {
 protected:
  // The idle pass deletes the scheduled frame while the manager its pane points to still exists.
  void TearDown() override {
    if (m_frame != nullptr) m_frame->Destroy();
    m_frame = nullptr;
    if (wxTheApp != nullptr) wxTheApp->ProcessIdle();
  }
  wxFrame* m_frame = nullptr;
};

TEST_F(AslStatesWindowListGui, TheListTakesTheFocusAndTheSearchFiltersItOnEnter) {
  if (!CanShowWindows()) GTEST_SKIP() << "no display";
  BuildLibrary();
  MakeLibraryObject();
  m_manager = std::make_unique<CASL_LibraryManager>(nullptr);
  m_manager->LoadTemplateEnums();
  m_frame = new wxFrame(nullptr, wxID_ANY, "States", wxDefaultPosition, wxSize(400, 300));
  auto* pane = new CASL_StatesWindow(m_manager.get(), m_frame);
  // The pane holds one of the two controls, by the library's mode: here the list, and the tree
  // accessor gives null.
  ASSERT_EQ(pane->GetStatesTree(), nullptr);
  CASL_ListCtrlStates* list = pane->GetStatesList();
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->HasTemplateColumn());
  m_frame->Show();
  ASSERT_TRUE(PumpUntil([this] { return m_frame->IsShownOnScreen(); }));
  // The focus is awaited, since the window system grants it some time after the frame appears. The
  // rest sends its events directly and does not depend on it, so a failure here doesn't end the
  // test.
  EXPECT_TRUE(PumpUntil([list] { return wxWindow::FindFocus() == list; }));
  m_manager->SetCurrentStateSet(2);
  ASSERT_EQ(m_manager->OpenLibrary(m_libraryObject.get()), 0);
  EXPECT_EQ(list->GetItemCount(), 2);

  // ChangeValue sets the text without sending a text event, so the list keeps both rows until
  // Enter is sent.
  pane->GetSearch()->ChangeValue("wa");
  EXPECT_EQ(list->GetItemCount(), 2) << "typing alone filtered";
  wxCommandEvent enter(wxEVT_TEXT_ENTER, CASL_StatesWindow::ID_SEARCH);
  enter.SetEventObject(pane->GetSearch());
  pane->GetSearch()->GetEventHandler()->ProcessEvent(enter);
  ASSERT_EQ(list->GetItemCount(), 1);
  // "wa" finds "Walk" in spite of the case; the name stands in column 1.
  EXPECT_EQ(list->GetItemText(0, 1), "Walk");
  EXPECT_EQ(list->GetFilter(), "wa");
  wxCommandEvent cancel(wxEVT_SEARCHCTRL_CANCEL_BTN, CASL_StatesWindow::ID_SEARCH);
  cancel.SetEventObject(pane->GetSearch());
  pane->GetSearch()->GetEventHandler()->ProcessEvent(cancel);
  EXPECT_TRUE(pane->GetSearch()->GetValue().empty());
  EXPECT_EQ(list->GetItemCount(), 2);
}

}  // namespace
}  // namespace lanthorn::test::asl
