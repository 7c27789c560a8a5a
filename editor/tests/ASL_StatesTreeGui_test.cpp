// The animation-selector states pane over the harbour sample's guard library
// (its own state Idle, the sets PatrolStates with Walk and Turn and
// AlarmStates with Alarm and Run) in the running main window: the library
// editor open on the guard template and its states page, the pane in a frame
// of its own over the editor's library manager.
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/srchctrl.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "Library_AnimationSelector/AnimationSelectorLibraryWindow.h"
#include "GameObjects/GameObjectsManager.h"
#include "Library_AnimationSelector/ASL_LibraryManager.h"
#include "Library_AnimationSelector/ASL_StatesTree.h"
#include "Library_AnimationSelector/ASL_StatesWindow.h"
#include "aslPanesFixture.h"
#include "wxGuiTest.h"

namespace {

using lanthorn::test::ScriptedDialogs;
using Texts = std::vector<std::string>;

// Tests act on the pane in two ways: real clicks and keys, whose effect is awaited with PumpUntil,
// and events handed straight to the tree's handler, whose effect can be checked on the next line.
// Results are read from both sides, Children for what the tree shows and ModelStates for what the
// library manager holds. The pane and tree pointers are good from OpenPane until ClosePane.
class AslStatesTreeGui : public lanthorn::test::CAslPanesFixture {
 protected:
  // The library editor on the guard template, then the pane, then the
  // states page, which opens the library and so fills the pane.
  void OpenPane() {
    // A failed ASSERT leaves just the function it stands in, so each helper that asserts is
    // wrapped here and by its callers; otherwise the test would run on with null pointers.
    ASSERT_NO_FATAL_FAILURE(OpenGuardEditor());
    NewPanesFrame("States Window", wxPoint(40, 40), wxSize(320, 480));
    m_pane = new CASL_StatesWindow(m_manager, m_frame);
    m_tree = m_pane->GetStatesTree();
    ASSERT_NE(m_tree, nullptr) << "the guard library works with state sets";
    EXPECT_EQ(m_pane->GetStatesList(), nullptr);
    ASSERT_NO_FATAL_FAILURE(ShowPanesFrame());
  }
  // The pane is a child of the frame, so both pointers are dropped with it. OpenPane may then be
  // called again in the same test.
  void ClosePane() {
    ClosePanesFrame();
    m_pane = nullptr;
    m_tree = nullptr;
  }

  wxTreeItemId Root() const { return m_tree->GetRootItem(); }
  // Looks the item up by label on each call, because filtering and renaming re-create items and a
  // kept id would go stale. Item("AlarmStates") is the set itself, Item("AlarmStates", "Run") a
  // state in it, and Item(nullptr, "Idle") a state directly under the root.
  wxTreeItemId Item(const char* set, const char* state = nullptr) const {
    const wxTreeItemId parent = set != nullptr ? m_tree->FindChild(Root(), set) : Root();
    return state != nullptr ? m_tree->FindChild(parent, state) : parent;
  }
  // Direct children in display order, without those further down, so Children(Root()) mixes the
  // sets with the library's own states.
  Texts Children(const wxTreeItemId& parent) const {
    Texts texts;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = m_tree->GetFirstChild(parent, cookie); child.IsOk();
         child = m_tree->GetNextChild(parent, cookie))
      texts.push_back(m_tree->GetItemText(child).utf8_string());
    return texts;
  }
  // The states in the manager's own order, read afresh so that edits made through the tree show
  // up. The empty name stands for the library's own states, so ModelStates("") is {"Idle"} at
  // first.
  Texts ModelStates(const char* set) {
    const int index = m_manager->FindStateSet(set);
    Texts texts;
    for (int i = 0; i < m_manager->GetStateCount(index); ++i) {
      wxString name;
      m_manager->GetStateName(index, i, name);
      texts.push_back(name.utf8_string());
    }
    return texts;
  }
  // With nothing selected the result is an empty string, which fails a comparison with a name
  // instead of reading an invalid item.
  std::string Selected() const {
    const wxTreeItemId item = m_tree->GetSelection();
    return item.IsOk() ? m_tree->GetItemText(item).utf8_string() : std::string();
  }
  // A click on the item's icon, as a user selects it.
  void Pick(const wxTreeItemId& item) {
    ASSERT_TRUE(item.IsOk());
    ASSERT_NO_FATAL_FAILURE(ClickWindowAt(m_tree, TreeIconPoint(m_tree, item)));
    // The click travels through the event loop, so the selection is awaited rather than read at
    // once; commands sent afterwards act on it.
    ASSERT_TRUE(PumpUntil([&] { return m_tree->GetSelection() == item; }));
  }
  // Runs the handler at once, without opening a menu, on whatever is selected. It hides the base
  // fixture's method of the same name, which has to be called with its class name.
  void Command(int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(m_tree);
    m_tree->GetEventHandler()->ProcessEvent(event);
  }
  struct SEntry {
    int id;
    std::string text;
    bool enabled;
  };
  // The labels keep their mnemonic ampersands, so "&Delete" and "Delete" count as different texts.
  std::vector<SEntry> MenuEntries(const wxMenu* menu) const {
    std::vector<SEntry> entries;
    for (const wxMenuItem* item : menu->GetMenuItems())
      entries.push_back({item->GetId(), item->GetItemLabel().utf8_string(), item->IsEnabled()});
    return entries;
  }
  // The label edited as the control's edit box ends it with Enter.
  void Rename(const wxTreeItemId& item, const char* text) {
    // EditLabel returns null when the tree refuses the edit, as it does for the root.
    wxTextCtrl* box = m_tree->EditLabel(item);
    ASSERT_NE(box, nullptr);
    box->SetValue(wxString::FromUTF8(text));
    m_tree->EndEditLabel(item, false);
    // Runs the work the rename put off until the edit box had closed, so the caller sees the
    // finished tree.
    wxTheApp->ProcessPendingEvents();
  }
  // Begins a drag without moving the mouse. When it is allowed, the tree remembers the item, and
  // the next Drop acts on it.
  bool BeginDrag(const wxTreeItemId& item) {
    // As the control sends it: refused unless the handler allows it.
    wxTreeEvent begin(wxEVT_TREE_BEGIN_DRAG, m_tree, item);
    begin.Veto();
    m_tree->GetEventHandler()->ProcessEvent(begin);
    return begin.IsAllowed();
  }
  // The event names just the target; what is dropped comes from the BeginDrag before it.
  void Drop(const wxTreeItemId& target) {
    wxTreeEvent end(wxEVT_TREE_END_DRAG, m_tree, target);
    m_tree->GetEventHandler()->ProcessEvent(end);
  }
  // Typed into the search box through the display server.
  void Type(const char* text) {
    // Simulated keys go to whichever window has the focus, so the search box must have it first.
    // The keys arrive one by one, hence the wait for the whole text.
    ASSERT_NO_FATAL_FAILURE(FocusOn(m_pane->GetSearch()));
    wxUIActionSimulator keys;
    keys.Text(text);
    ASSERT_TRUE(PumpUntil([&] { return m_pane->GetSearch()->GetValue() == text; }))
        << "the search box reads " << m_pane->GetSearch()->GetValue();
  }

  CASL_StatesWindow* m_pane = nullptr;
  CASL_StatesTree* m_tree = nullptr;
};

TEST_F(AslStatesTreeGui, TheSetsStandBoldUnderTheRootWithTheLibrarysOwnStatesAllCollapsedAndTheFirstStateSelected) {
  // Without a main window, or after a fatal failure in set-up, the test ends here, before the null
  // window could be used.
  if (mWindow == nullptr || HasFatalFailure()) return;
  ASSERT_NO_FATAL_FAILURE(OpenPane());
  EXPECT_EQ(m_tree->GetId(), CASL_StatesTree::ID_TREE);
  EXPECT_EQ(m_tree->GetName(), "treeCtrl");
  EXPECT_EQ(m_pane->GetSearch()->GetId(), CASL_StatesWindow::ID_SEARCH);
  EXPECT_EQ(m_tree->GetItemText(Root()), "States");
  // Each kind of item has a normal and a selected image: 2 and 3 for the root, 4 and 2 for a set,
  // 0 and 1 for a state. Image 2 thus serves both the plain root and a selected set.
  EXPECT_EQ(m_tree->GetItemImage(Root()), 2);
  EXPECT_EQ(m_tree->GetItemImage(Root(), wxTreeItemIcon_Selected), 3);
  // The sets come first, and the library's own states follow them.
  EXPECT_EQ(Children(Root()), (Texts{"PatrolStates", "AlarmStates", "Idle"}));
  EXPECT_EQ(Children(Item("PatrolStates")), (Texts{"Walk", "Turn"}));
  EXPECT_EQ(Children(Item("AlarmStates")), (Texts{"Alarm", "Run"}));
  for (const char* set : {"PatrolStates", "AlarmStates"}) {
    EXPECT_TRUE(m_tree->IsBold(Item(set))) << set;
    EXPECT_TRUE(m_tree->IsStateSetItem(Item(set))) << set;
    EXPECT_EQ(m_tree->GetItemImage(Item(set)), 4);
    EXPECT_EQ(m_tree->GetItemImage(Item(set), wxTreeItemIcon_Selected), 2);
  }
  EXPECT_FALSE(m_tree->IsBold(Item(nullptr, "Idle")));
  EXPECT_EQ(m_tree->GetItemImage(Item(nullptr, "Idle")), 0);
  EXPECT_EQ(m_tree->GetItemImage(Item(nullptr, "Idle"), wxTreeItemIcon_Selected), 1);
  // The first state made, the patrol's Walk, is selected, in the model too;
  // the control opens the one set that shows it, the others stay closed.
  EXPECT_EQ(Selected(), "Walk");
  EXPECT_TRUE(m_tree->IsExpanded(Item("PatrolStates")));
  EXPECT_FALSE(m_tree->IsExpanded(Item("AlarmStates")));
  EXPECT_EQ(m_manager->GetCurrentStateSet(), m_manager->FindStateSet("PatrolStates"));
  EXPECT_EQ(m_manager->GetSelectedState(), 0);
  // Both sets are opened for the picture; PatrolStates already is, so its call changes nothing.
  m_tree->Expand(Item("PatrolStates"));
  m_tree->Expand(Item("AlarmStates"));
  SaveScreenshot(m_frame, "AslStatesTreeGui_TwoStateSets.png");
  m_tree->Collapse(Item("AlarmStates"));

  // Selecting a set selects no state but makes it current; then a state.
  ASSERT_NO_FATAL_FAILURE(Pick(Item("AlarmStates")));
  EXPECT_EQ(m_manager->GetSelectedState(), -1);
  EXPECT_EQ(m_manager->GetCurrentStateSet(), m_manager->FindStateSet("AlarmStates"));
  ASSERT_NO_FATAL_FAILURE(Pick(Item(nullptr, "Idle")));
  // Idle belongs to the set with the empty name. Its index 0 counts within that set, although it
  // is the third item under the root.
  EXPECT_EQ(m_manager->GetCurrentStateSet(), m_manager->FindStateSet(""));
  EXPECT_EQ(m_manager->GetSelectedState(), 0);
  ASSERT_NO_FATAL_FAILURE(Pick(Root()));
  EXPECT_EQ(m_manager->GetSelectedState(), -1);
}

// The search box filters on Enter only; the filtered tree shows its matches
// and the full tree comes back in the library's order (not sorted by name)
// with the sets opened and closed as before.
TEST_F(AslStatesTreeGui, TheSearchFiltersOnEnterAndTheFullTreeComesBackInTheLibrarysOrder) {
  if (mWindow == nullptr || HasFatalFailure()) return;
  ASSERT_NO_FATAL_FAILURE(OpenPane());
  // The reverse of how the pane opens, with PatrolStates open and AlarmStates closed. A tree that
  // came back merely in its opening state would fail the last two checks.
  m_tree->Collapse(Item("PatrolStates"));
  m_tree->Expand(Item("AlarmStates"));
  ASSERT_NO_FATAL_FAILURE(Type("run"));
  EXPECT_FALSE(m_tree->IsFiltering()) << "typing alone filtered";
  // The root still has its three children: two sets and Idle.
  EXPECT_EQ(Children(Root()).size(), 3u);
  wxUIActionSimulator keys;
  // The search box still has the focus from Type, so Enter reaches it.
  keys.Char(WXK_RETURN);
  ASSERT_TRUE(PumpUntil([this] { return m_tree->IsFiltering(); })) << "Enter did not filter";
  // "run" matches "Run" in spite of the case. AlarmStates stays as the parent of the match, while
  // PatrolStates and Idle, which have none, are gone.
  EXPECT_EQ(Children(Root()), (Texts{"AlarmStates"}));
  EXPECT_EQ(Children(Item("AlarmStates")), (Texts{"Run"}));
  SaveScreenshot(m_frame, "AslStatesTreeGui_Filtered.png");

  // The event of the box's cancel button is sent directly, so the test needn't find the button on
  // screen. Its handler must both empty the text and drop the filter.
  wxCommandEvent cancel(wxEVT_SEARCHCTRL_CANCEL_BTN, CASL_StatesWindow::ID_SEARCH);
  cancel.SetEventObject(m_pane->GetSearch());
  m_pane->GetSearch()->GetEventHandler()->ProcessEvent(cancel);
  EXPECT_TRUE(m_pane->GetSearch()->GetValue().empty());
  EXPECT_FALSE(m_tree->IsFiltering());
  EXPECT_EQ(Children(Root()), (Texts{"PatrolStates", "AlarmStates", "Idle"}));
  EXPECT_EQ(Children(Item("PatrolStates")), (Texts{"Walk", "Turn"}));
  EXPECT_FALSE(m_tree->IsExpanded(Item("PatrolStates")));
  EXPECT_TRUE(m_tree->IsExpanded(Item("AlarmStates")));
}

TEST_F(AslStatesTreeGui, TheMenuOffersTheStateCommandsAndTheGroupsSetsWithThoseListedDisabled) {
  if (mWindow == nullptr || HasFatalFailure()) return;
  ASSERT_NO_FATAL_FAILURE(OpenPane());
  ASSERT_FALSE(m_manager->IsLibraryInStateSetGroup());
  const int available = m_manager->GetAvailableStateSetCount();
  // At least two sets are needed, PatrolStates and AlarmStates, for the submenu checks to mean
  // anything.
  ASSERT_GE(available, 2);
  // Compares the whole menu for the present selection. The lambda returns nothing, so ASSERTs may
  // be used in it, and its calls are wrapped like those of the helpers.
  const auto check = [&](bool onState) {
    std::unique_ptr<wxMenu> menu(m_tree->BuildContextMenu());
    ASSERT_NE(menu, nullptr);
    const std::vector<SEntry> entries = MenuEntries(menu.get());
    std::vector<SEntry> expected{{CASL_StatesTree::ID_NEW_STATE, "&New State", true}};
    // Cloning needs a state, so the menu has six entries on Walk and five on AlarmStates, counting
    // the separator and the submenu.
    if (onState) expected.push_back({CASL_StatesTree::ID_CLONE_STATE, "&Clone State", true});
    expected.push_back({CASL_StatesTree::ID_DELETE, "&Delete", true});
    expected.push_back({wxID_SEPARATOR, "", true});
    expected.push_back({CASL_StatesTree::ID_NEW_STATE_SET, "New StateSet", true});
    // The one extra entry is the submenu, checked separately below because its id isn't fixed
    // here.
    ASSERT_EQ(entries.size(), expected.size() + 1);
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(entries[i].id, expected[i].id) << i;
      EXPECT_EQ(entries[i].text, expected[i].text) << i;
    }
    EXPECT_EQ(entries.back().text, "Add StateSet");
    const wxMenu* sets = menu->GetMenuItems().back()->GetSubMenu();
    ASSERT_NE(sets, nullptr);
    ASSERT_EQ(static_cast<int>(sets->GetMenuItemCount()), available);
    for (int n = 0; n < available; ++n) {
      const wxMenuItem* entry = sets->GetMenuItems()[static_cast<size_t>(n)];
      wxString name;
      m_manager->GetAvailableStateSetName(name, n);
      // The command id carries the set's index: entry n has ID_ADD_STATE_SET + n, and n is also
      // the index that GetAvailableStateSetName takes. The menu must therefore keep the manager's
      // order.
      EXPECT_EQ(entry->GetId(), CASL_StatesTree::ID_ADD_STATE_SET + n);
      EXPECT_EQ(entry->GetItemLabelText(), name);
      EXPECT_EQ(entry->IsEnabled(), !m_manager->HasStateSet(name)) << name;
    }
    // A fixed case beside the loop, which takes its expectation from the manager: PatrolStates is
    // in the library, so it can't be added again. The inner FindItem turns the label into an id,
    // the outer one the id into the entry.
    EXPECT_FALSE(sets->FindItem(sets->FindItem("PatrolStates"))->IsEnabled());
  };
  ASSERT_NO_FATAL_FAILURE(Pick(Item("PatrolStates", "Walk")));
  ASSERT_NO_FATAL_FAILURE(check(true));
  ASSERT_NO_FATAL_FAILURE(Pick(Item("AlarmStates")));
  ASSERT_NO_FATAL_FAILURE(check(false));
}

TEST_F(AslStatesTreeGui, NewStatesGoFirstUnderASetOrAfterAStateClonesAfterTheirOriginalAndDeletesSelectTheNext) {
  if (mWindow == nullptr || HasFatalFailure()) return;
  ASSERT_NO_FATAL_FAILURE(OpenPane());
  ASSERT_NO_FATAL_FAILURE(Pick(Item("AlarmStates")));
  Command(CASL_StatesTree::ID_NEW_STATE);
  // The new state's name is generated, so it is read from the model as alarm[0] and used in the
  // later comparisons.
  Texts alarm = ModelStates("AlarmStates");
  ASSERT_EQ(alarm.size(), 3u);
  EXPECT_EQ((Texts{alarm[1], alarm[2]}), (Texts{"Alarm", "Run"}));
  EXPECT_EQ(Children(Item("AlarmStates")), alarm);
  EXPECT_EQ(Selected(), alarm[0]);
  EXPECT_EQ(m_manager->GetSelectedState(), 0);

  ASSERT_NO_FATAL_FAILURE(Pick(Item("PatrolStates", "Walk")));
  Command(CASL_StatesTree::ID_NEW_STATE);
  Texts patrol = ModelStates("PatrolStates");
  ASSERT_EQ(patrol.size(), 3u);
  // Inserted after the selected Walk, the new state has index 1 and pushes Turn to 2.
  EXPECT_EQ(patrol[0], "Walk");
  EXPECT_EQ(patrol[2], "Turn");
  EXPECT_EQ(Children(Item("AlarmStates")), alarm);
  EXPECT_EQ(Selected(), patrol[1]);

  ASSERT_NO_FATAL_FAILURE(Pick(Item("PatrolStates", "Turn")));
  Command(CASL_StatesTree::ID_CLONE_STATE);
  // A clone keeps its original's name, so the list holds "Turn" twice and the names can't tell
  // which is which.
  EXPECT_EQ(ModelStates("PatrolStates"), (Texts{"Walk", patrol[1], "Turn", "Turn"}));
  EXPECT_EQ(Children(Item("PatrolStates")), ModelStates("PatrolStates"));
  // FindChild gives the first "Turn", the original; the item right after it must be the selected
  // one, which shows that the clone has the selection.
  EXPECT_EQ(m_tree->GetNextSibling(Item("PatrolStates", "Turn")), m_tree->GetSelection());

  ASSERT_NO_FATAL_FAILURE(Pick(Item("AlarmStates", "Alarm")));
  Command(CASL_StatesTree::ID_DELETE);
  EXPECT_EQ(ModelStates("AlarmStates"), (Texts{alarm[0], "Run"}));
  EXPECT_EQ(Children(Item("AlarmStates")), (Texts{alarm[0], "Run"}));
  // Alarm stood between the new state and Run, so the selection moves on to Run, not back.
  EXPECT_EQ(Selected(), "Run");

  // A set deleted leaves the library's list; its template stays.
  ASSERT_NO_FATAL_FAILURE(Pick(Item("AlarmStates")));
  Command(CASL_StatesTree::ID_DELETE);
  EXPECT_FALSE(m_manager->HasStateSet("AlarmStates"));
  EXPECT_EQ(Children(Root()), (Texts{"PatrolStates", "Idle"}));
  EXPECT_NE(mObjects.FindTemplate("AlarmStates"), nullptr);
  // Idle followed the deleted set under the root, so the rule of selecting the next item holds
  // across kinds.
  EXPECT_EQ(Selected(), "Idle");

  // Added back from the group: after the sets, with its states.
  std::unique_ptr<wxMenu> menu(m_tree->BuildContextMenu());
  const wxMenu* sets = menu->GetMenuItems().back()->GetSubMenu();
  // The id is looked up by label, as it depends on the set's place among the available ones. The
  // entry is enabled again now that the library no longer has the set.
  const int entry = sets->FindItem("AlarmStates");
  ASSERT_NE(entry, wxNOT_FOUND);
  EXPECT_TRUE(sets->FindItem(entry)->IsEnabled());
  Command(entry);
  EXPECT_EQ(Children(Root()), (Texts{"PatrolStates", "AlarmStates", "Idle"}));
  // Compared with the model rather than a fixed list, since the set's states were edited above.
  EXPECT_EQ(Children(Item("AlarmStates")), ModelStates("AlarmStates"));
  EXPECT_EQ(Selected(), "AlarmStates");
  ASSERT_NE(m_tree->GetEditControl(), nullptr) << "the new set's name is not being edited";
  // Adding a set leaves its label in editing. True discards the edit, so that no edit box is open
  // when the test ends.
  m_tree->EndEditLabel(Item("AlarmStates"), true);
}

// Mended: the Delete key deleted the item from the filtered view only, and
// the state came back from the saved copy when the filter went.
TEST_F(AslStatesTreeGui, TheDeleteKeyUnderAFilterDeletesTheStateForGood) {
  if (mWindow == nullptr || HasFatalFailure()) return;
  ASSERT_NO_FATAL_FAILURE(OpenPane());
  // Set on the tree directly, without the search box. Just AlarmStates with Run remains in view.
  m_tree->SetFilter("run");
  ASSERT_NO_FATAL_FAILURE(Pick(Item("AlarmStates", "Run")));
  // The key must reach the tree, not the search box.
  ASSERT_NO_FATAL_FAILURE(FocusOn(m_tree));
  wxUIActionSimulator keys;
  keys.Char(WXK_DELETE);
  // The wait is on the model, where the states go from two to one; the view alone would not prove
  // that the state is gone from the library.
  ASSERT_TRUE(PumpUntil([this] { return ModelStates("AlarmStates").size() == 1; })) << "the key deleted nothing";
  // The filter stays on even though its one matching state was deleted.
  EXPECT_TRUE(m_tree->IsFiltering());
  EXPECT_EQ(m_tree->GetFilterText(), "run");
  // Taking the filter off brings back the full tree, in which Run must not reappear.
  m_tree->SetFilter("");
  EXPECT_EQ(ModelStates("AlarmStates"), (Texts{"Alarm"}));
  EXPECT_EQ(Children(Item("AlarmStates")), (Texts{"Alarm"}));
}

TEST_F(AslStatesTreeGui, RenamesRefuseAnyNameInTheTreeAndASetsRenameRenamesItsTemplate) {
  if (mWindow == nullptr || HasFatalFailure()) return;
  ScriptedDialogs dialogs;
  // The error box is recorded and answered with Ok by the script, so no modal dialog halts the
  // test.
  dialogs.answer = platform::dialogs::Answer::Ok;
  ASSERT_NO_FATAL_FAILURE(OpenPane());
  // A state of another set, and a set's name.
  for (const char* taken : {"Alarm", "AlarmStates"}) {
    // Cleared in each round, so that the count of one belongs to this rename alone.
    dialogs.boxes.clear();
    ASSERT_NO_FATAL_FAILURE(Rename(Item("PatrolStates", "Walk"), taken));
    ASSERT_EQ(dialogs.boxes.size(), 1u) << taken;
    EXPECT_EQ(dialogs.boxes[0].caption, "Rename");
    EXPECT_EQ(dialogs.boxes[0].text,
              std::string("The name '") + taken + "' already exists in the tree as a group or template!");
    EXPECT_EQ(dialogs.boxes[0].icon, platform::dialogs::Icon::Error);
    // A refused rename leaves the old label standing.
    EXPECT_EQ(Children(Item("PatrolStates")), (Texts{"Walk", "Turn"}));
  }
  dialogs.boxes.clear();
  ASSERT_NO_FATAL_FAILURE(Rename(Item("PatrolStates", "Walk"), "Stroll"));
  EXPECT_TRUE(dialogs.boxes.empty());
  EXPECT_EQ(Children(Item("PatrolStates")), (Texts{"Stroll", "Turn"}));
  EXPECT_EQ(ModelStates("PatrolStates"), (Texts{"Stroll", "Turn"}));
  EXPECT_EQ(Selected(), "Stroll");

  // Under a filter the rename reaches the full tree too. It re-creates the
  // tree's items, and none goes while the control's edit box is still open
  // on one of them (the control reads the edited item until it closes).
  m_tree->SetFilter("al");
  int deletedWhileEditing = 0;
  // Skip passes the event on, so the tree's own handling of deleted items still runs.
  const auto countDeletions = [&](wxTreeEvent& event) {
    if (m_tree->GetEditControl() != nullptr) ++deletedWhileEditing;
    event.Skip();
  };
  m_tree->Bind(wxEVT_TREE_DELETE_ITEM, countDeletions);
  ASSERT_NO_FATAL_FAILURE(Rename(Item("AlarmStates", "Alarm"), "Alert"));
  // Unbind needs the same function object as Bind, hence the named lambda. It is taken off before
  // the local counter it refers to goes out of scope.
  m_tree->Unbind(wxEVT_TREE_DELETE_ITEM, countDeletions);
  EXPECT_EQ(deletedWhileEditing, 0);
  m_tree->SetFilter("");
  EXPECT_EQ(Children(Item("AlarmStates")), (Texts{"Alert", "Run"}));
  EXPECT_EQ(ModelStates("AlarmStates"), (Texts{"Alert", "Run"}));

  ASSERT_NO_FATAL_FAILURE(Rename(Item("PatrolStates"), "BeatStates"));
  EXPECT_TRUE(dialogs.boxes.empty());
  EXPECT_EQ(Children(Root()), (Texts{"BeatStates", "AlarmStates", "Idle"}));
  EXPECT_TRUE(m_manager->HasStateSet("BeatStates"));
  // The template is found under the new name and no longer under the old, so it was renamed rather
  // than copied.
  EXPECT_NE(mObjects.FindTemplate("BeatStates"), nullptr);
  EXPECT_EQ(mObjects.FindTemplate("PatrolStates"), nullptr);
  // The root keeps its name.
  EXPECT_EQ(m_tree->EditLabel(Root()), nullptr);
  EXPECT_EQ(m_tree->GetItemText(Root()), "States");
}

TEST_F(AslStatesTreeGui, DragsAreRefusedUnderAFilterAndForTheRootAndADropOnASetPutsTheStateFirst) {
  if (mWindow == nullptr || HasFatalFailure()) return;
  ScriptedDialogs dialogs;
  dialogs.answer = platform::dialogs::Answer::Ok;
  ASSERT_NO_FATAL_FAILURE(OpenPane());
  // "a" keeps Walk in view, so the drag has a valid item and is refused for the filter, not for a
  // missing item.
  m_tree->SetFilter("a");
  EXPECT_FALSE(BeginDrag(Item("PatrolStates", "Walk")));
  m_tree->SetFilter("");
  // Tried with the filter off, because under one the root would be refused with the filter's
  // message and the second box would prove nothing.
  EXPECT_FALSE(BeginDrag(Root()));
  ASSERT_EQ(dialogs.boxes.size(), 2u);
  EXPECT_EQ(dialogs.boxes[0].caption, "Drag Error");
  EXPECT_EQ(dialogs.boxes[0].text, "Can not move items from when a filter is active! ");
  EXPECT_EQ(dialogs.boxes[1].caption, "Drag Error");
  EXPECT_EQ(dialogs.boxes[1].text, "Can not move the root item! ");

  // Dropped on itself: nothing moves.
  ASSERT_TRUE(BeginDrag(Item("PatrolStates", "Walk")));
  Drop(Item("PatrolStates", "Walk"));
  EXPECT_EQ(ModelStates("PatrolStates"), (Texts{"Walk", "Turn"}));

  ASSERT_TRUE(BeginDrag(Item("PatrolStates", "Walk")));
  Drop(Item("AlarmStates"));
  EXPECT_EQ(Children(Item("AlarmStates")), (Texts{"Walk", "Alarm", "Run"}));
  EXPECT_EQ(ModelStates("AlarmStates"), (Texts{"Alarm", "Walk", "Run"}));
  EXPECT_EQ(ModelStates("PatrolStates"), (Texts{"Turn"}));
  // The dropped state is selected in its new place.
  EXPECT_EQ(m_tree->GetSelection(), Item("AlarmStates", "Walk"));

  // A state dropped on a state goes after it; a set never moves.
  ASSERT_TRUE(BeginDrag(Item(nullptr, "Idle")));
  // Turn is the one state left in PatrolStates, so Idle lands at index 1 and the library's own
  // list becomes empty.
  Drop(Item("PatrolStates", "Turn"));
  EXPECT_EQ(Children(Item("PatrolStates")), (Texts{"Turn", "Idle"}));
  EXPECT_EQ(ModelStates("PatrolStates"), (Texts{"Turn", "Idle"}));
  EXPECT_EQ(ModelStates(""), (Texts{}));
  // Dragging a set is allowed to begin, but its drop changes nothing: both sets keep their places.
  // Idle is missing under the root because of the drop before.
  ASSERT_TRUE(BeginDrag(Item("AlarmStates")));
  Drop(Item("PatrolStates", "Turn"));
  EXPECT_EQ(Children(Root()), (Texts{"PatrolStates", "AlarmStates"}));
  SaveScreenshot(m_frame, "AslStatesTreeGui_AfterDrops.png");
}

// The pane opened, used, closed and opened again; the level saved while it
// is open.
TEST_F(AslStatesTreeGui, ThePaneOpensAgainAfterItClosedAndTheLevelSavesWhileItIsOpen) {
  if (mWindow == nullptr || HasFatalFailure()) return;
  ASSERT_NO_FATAL_FAILURE(OpenPane());
  ASSERT_NO_FATAL_FAILURE(Pick(Item("AlarmStates")));
  Command(CASL_StatesTree::ID_NEW_STATE);
  const Texts alarm = ModelStates("AlarmStates");
  ASSERT_EQ(alarm.size(), 3u);
  ClosePane();
  // The library manager outlives the pane; the second pane is opened over it and must find the
  // added state there.
  ASSERT_TRUE(CASL_LibraryManager::Exists());

  ASSERT_NO_FATAL_FAILURE(OpenPane());
  EXPECT_EQ(Children(Item("AlarmStates")), alarm);
  const auto before = std::filesystem::last_write_time(Level());
  // The file's time is put back an hour, so that even a save within the same clock tick gives a
  // different time.
  std::filesystem::last_write_time(Level(), before - std::chrono::hours(1));
  // Read back rather than computed, as the file system may round the time it stores.
  const auto stale = std::filesystem::last_write_time(Level());
  // Named with its class, because this fixture's Command would send the id to the states tree
  // instead of the main window.
  CLibraryEditorsFixture::Command(MainWindow::ID_SAVE_LEVEL);
  EXPECT_TRUE(PumpUntil([&] { return std::filesystem::last_write_time(Level()) != stale; })) << Entries();
  ASSERT_NO_FATAL_FAILURE(Pick(Item("AlarmStates", "Run")));
  // With the added state first, the set is new state, Alarm, Run, so Run has index 2. The pane
  // still follows clicks after the save.
  EXPECT_EQ(m_manager->GetSelectedState(), 2);
  SaveScreenshot(m_frame, "AslStatesTreeGui_AfterTheLevelSave.png");
}

}  // namespace
