// The animation-selector states list in a frame over a library in template
// mode (its states Idle and Walk of the library's own set, the state
// templates Idle, Walk and Attack), and the select-item dialog.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/srchctrl.h>
#include <wx/textctrl.h>

#include "GameObjects/EnumDefinition.h"
#include "Library_AnimationSelector/ASL_ListCtrlStates.h"
#include "Library_AnimationSelector/ASL_SelectItemDialog.h"
#include "aslLibraryFixture.h"
#include "formTable.h"
#include "wxGuiTest.h"

namespace lanthorn::test::asl {
namespace {

using Names = std::vector<wxString>;
// The list sizes its columns as shares of this width: 5, 25 and 40 percent of 800 are 40, 200 and
// 320. The shares come from the whole frame width, so a change here moves the expected widths with
// it.
constexpr int kFrameWidth = 800;

// The library fixture in template mode or not.
template <bool kTemplateMode>
class CAslModeFixture : public CAslLibraryFixture {
 protected:
  // Turns the mode into a type, since gtest builds a fixture without arguments. True leads to the
  // list with a template column, false to the one without.
  CAslModeFixture() : CAslLibraryFixture(kTemplateMode) {}
};

// Shows a states list over a small library and drives it as a user would: rows are selected,
// commands sent and the context menu read back. The base class depends on the template argument,
// so inherited members need "this->" in here; the tests, which use a concrete type, name them
// directly.
template <bool kTemplateMode>
class CAslStatesListFixture : public WithToolkit<CAslModeFixture<kTemplateMode>> {
 protected:
  // The order matters: the library and its object exist before the manager opens them, and the
  // list is attached to the manager before OpenLibrary, so the tests start with a list already
  // filled. A skip leaves m_frame null, which TearDown has to allow for.
  void SetUp() override {
    if (!this->CanShowWindows()) GTEST_SKIP() << "no display";
    this->BuildLibrary();
    this->MakeLibraryObject();
    this->m_manager = std::make_unique<CASL_LibraryManager>(nullptr);
    this->m_manager->LoadTemplateEnums();
    m_frame = new wxFrame(nullptr, wxID_ANY, "States list", wxDefaultPosition, wxSize(kFrameWidth, 400));
    m_list = new CASL_ListCtrlStates(this->m_manager.get(), m_frame);
    m_frame->Show();
    ASSERT_TRUE(PumpUntil([this] { return m_frame->IsShownOnScreen(); }));
    // State set 2 is the one the tests look at, as in ModelStates(2); it is chosen before the
    // library opens.
    this->m_manager->SetCurrentStateSet(2);
    ASSERT_EQ(this->m_manager->OpenLibrary(this->m_libraryObject.get()), 0);
  }
  // Runs after a skipped SetUp too, hence both null checks. Destroy only schedules a frame for
  // deletion, so the idle pass lets it go now, while the manager the list points to is still
  // alive.
  void TearDown() override {
    if (m_frame != nullptr) m_frame->Destroy();
    m_frame = nullptr;
    if (wxTheApp != nullptr) wxTheApp->ProcessIdle();
  }

  // The text of every column of one row, so one comparison checks the whole row, whether it has
  // two columns or three.
  std::vector<std::string> Row(int row) {
    std::vector<std::string> cells;
    for (int column = 0; column < m_list->GetColumnCount(); ++column)
      cells.push_back(m_list->GetItemText(row, column).utf8_string());
    return cells;
  }
  std::vector<int> SelectedRows() {
    std::vector<int> rows;
    // The search starts after the given row, so -1 makes row 0 the first candidate, and -1 comes
    // back when no selected row is left.
    for (long row = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row >= 0;
         row = m_list->GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
      rows.push_back(static_cast<int>(row));
    return rows;
  }
  // Replaces the selection: every row is cleared first, because setting the state of one row
  // leaves the others as they are. An empty list of rows therefore means no selection. Queued
  // events are run before returning, so the caller sees their effects.
  void Select(std::vector<int> rows) {
    for (int row = 0; row < m_list->GetItemCount(); ++row)
      m_list->SetItemState(row, 0, wxLIST_STATE_SELECTED);
    for (int row : rows) m_list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    wxTheApp->ProcessPendingEvents();
  }
  // Sends the menu command straight to the list without opening a menu. ProcessEvent is
  // synchronous, so the result can be checked on the next line.
  void Command(int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(m_list);
    m_list->GetEventHandler()->ProcessEvent(event);
  }
  struct SEntry {
    int id;
    std::string text;
    bool enabled;
    bool sub;
  };
  // Copies what the tests compare, because the caller owns the built menu and it is deleted on
  // return. No menu at all gives an empty vector.
  std::vector<SEntry> Menu() {
    std::vector<SEntry> entries;
    std::unique_ptr<wxMenu> menu(m_list->BuildContextMenu());
    if (!menu) return entries;
    for (const wxMenuItem* item : menu->GetMenuItems())
      entries.push_back({item->GetId(), item->GetItemLabel().utf8_string(), item->IsEnabled(),
                         item->GetSubMenu() != nullptr});
    return entries;
  }

  wxFrame* m_frame = nullptr;
  // A child of m_frame, which deletes it; the pointer must not be used once the frame has gone.
  CASL_ListCtrlStates* m_list = nullptr;
};

using AslStatesListGui = CAslStatesListFixture<true>;

TEST_F(AslStatesListGui, ColumnsTakeTheirShareOfTheParentAndARefillWritesIndexNameAndTemplate) {
  ASSERT_TRUE(m_list->HasTemplateColumn());
  ASSERT_EQ(m_list->GetColumnCount(), 3);
  const char* headings[] = {"Index", "State", "Template"};
  const int widths[] = {kFrameWidth * 5 / 100, kFrameWidth * 25 / 100, kFrameWidth * 40 / 100};
  for (int column = 0; column < 3; ++column) {
    wxListItem item;
    item.SetMask(wxLIST_MASK_TEXT);
    ASSERT_TRUE(m_list->GetColumn(column, item));
    EXPECT_EQ(item.GetText(), headings[column]);
    EXPECT_EQ(m_list->GetColumnWidth(column), widths[column]) << column;
  }
  // Template 2 is Attack. The change goes through the manager, so the list is filled again before
  // its rows are read.
  m_manager->SetStateTemplate(1, 2);
  m_list->Fill("");
  ASSERT_EQ(m_list->GetItemCount(), 2);
  EXPECT_EQ(Row(0), (std::vector<std::string>{"0", "Idle", "Idle"}));
  EXPECT_EQ(Row(1), (std::vector<std::string>{"1", "Walk", "Attack"}));
  EXPECT_EQ(SelectedRows(), std::vector<int>{0});
  EXPECT_EQ(m_manager->GetSelectedState(), 0);
  SaveScreenshot(m_frame, "AslStatesListGui_StatesWithTheirTemplates.png");
}

// Both sides are compared in lower case: "A" finds Walk and Attack but not Idle. Row 0 is then
// state 1, which the index column shows, and the first shown row becomes the selected state.
TEST_F(AslStatesListGui, TheFilterKeepsLowerCaseMatchesAndRowsMapToTheirStates) {
  wxString name;
  m_manager->AddState(2, name);
  ASSERT_EQ(name, "Attack");
  m_list->Fill("A");
  ASSERT_EQ(m_list->GetItemCount(), 2);
  EXPECT_EQ(Row(0), (std::vector<std::string>{"1", "Walk", "Idle"}));
  EXPECT_EQ(Row(1), (std::vector<std::string>{"2", "Attack", "Attack"}));
  EXPECT_EQ(m_list->RowToState(0), 1);
  EXPECT_EQ(m_list->RowToState(1), 2);
  EXPECT_EQ(m_list->RowToState(2), -1);
  EXPECT_EQ(m_manager->GetSelectedState(), 1);

  // Nothing matches: no row, none selected.
  m_list->Fill("zz");
  EXPECT_EQ(m_list->GetItemCount(), 0);
  EXPECT_EQ(m_list->GetSelectedItemCount(), 0);
  EXPECT_EQ(m_list->RowToState(0), -1);
}

TEST_F(AslStatesListGui, TheMenuOffersTheTemplatesAndTheCommandsOfTheSelection) {
  Select({});
  std::vector<SEntry> menu = Menu();
  ASSERT_EQ(menu.size(), 1u);
  EXPECT_EQ(menu[0].text, "&New State");
  EXPECT_TRUE(menu[0].sub);
  // Built again and kept here, since the submenu belongs to the menu and Menu() has already
  // deleted its own.
  std::unique_ptr<wxMenu> built(m_list->BuildContextMenu());
  const wxMenu* templates = built->GetMenuItems()[0]->GetSubMenu();
  ASSERT_EQ(templates->GetMenuItemCount(), 3u);
  EXPECT_EQ(templates->GetMenuItems()[2]->GetId(), CASL_ListCtrlStates::ID_NEW_STATE + 2);
  EXPECT_EQ(templates->GetMenuItems()[2]->GetItemLabel(), "Attack");

  // One selected row offers clone and delete. With two rows clone drops out, so the count falls
  // from 4 to 3 and delete moves from place 3 to place 2.
  Select({0});
  menu = Menu();
  ASSERT_EQ(menu.size(), 4u);
  EXPECT_EQ(menu[2].id, CASL_ListCtrlStates::ID_CLONE_STATE);
  EXPECT_EQ(menu[2].text, "&Clone State");
  EXPECT_EQ(menu[3].id, CASL_ListCtrlStates::ID_DELETE_STATES);
  EXPECT_EQ(menu[3].text, "&Delete State");
  Select({0, 1});
  menu = Menu();
  ASSERT_EQ(menu.size(), 3u);
  EXPECT_EQ(menu[2].text, "&Delete States");

  // No template values: the disabled entry.
  CEnumDefinition* enumeration = m_manager->GetStateTemplatesEnum();
  ASSERT_NE(enumeration, nullptr);
  // A copy, because the values are cleared twice below and put back at the end.
  const std::vector<wxString> kept = enumeration->GetValues();
  enumeration->ClearValues();
  menu = Menu();
  EXPECT_EQ(menu[0].id, CASL_ListCtrlStates::ID_NO_TEMPLATE);
  EXPECT_EQ(menu[0].text, "&There is no state template");
  EXPECT_FALSE(menu[0].enabled);
  // A thousand values: the first 129, each id answered by the new-state
  // command, none past the clone and delete commands.
  for (int i = 0; i < 1000; ++i) enumeration->AddValue(wxString::Format("T%d & %%s", i));
  // Each value holds an ampersand and a percent sign, which must reach the label as plain text
  // rather than as a shortcut mark or a format. The entries run from T0 to T128, hence 129.
  built.reset(m_list->BuildContextMenu());
  templates = built->GetMenuItems()[0]->GetSubMenu();
  ASSERT_EQ(templates->GetMenuItemCount(), 129u);
  EXPECT_EQ(templates->GetMenuItems().back()->GetId(), CASL_ListCtrlStates::ID_NEW_STATE_LAST);
  EXPECT_EQ(templates->GetMenuItems().back()->GetItemLabelText(), "T128 & %s");
  enumeration->ClearValues();
  for (const wxString& value : kept) enumeration->AddValue(value);

  // No library: no menu.
  m_manager->CloseLibrary(true);
  EXPECT_TRUE(Menu().empty());
}

// A new state goes in at the selected row plus one. Walk is taken, so the state made from that
// template becomes Walk0, while Attack is free and keeps its plain name.
TEST_F(AslStatesListGui, NewStatesGoAfterTheSelectedRowOrLastAndAreSelected) {
  Select({0});
  Command(CASL_ListCtrlStates::ID_NEW_STATE + 1);
  ASSERT_EQ(m_list->GetItemCount(), 3);
  EXPECT_EQ(Row(1), (std::vector<std::string>{"1", "Walk0", "Walk"}));
  EXPECT_EQ(Row(2), (std::vector<std::string>{"2", "Walk", "Idle"}));
  EXPECT_EQ(SelectedRows(), std::vector<int>{1});
  EXPECT_EQ(m_manager->GetSelectedState(), 1);
  EXPECT_EQ(LibraryStates(m_library), (Names{"Idle", "Walk0", "Walk"}));

  Select({});
  Command(CASL_ListCtrlStates::ID_NEW_STATE + 2);
  ASSERT_EQ(m_list->GetItemCount(), 4);
  EXPECT_EQ(Row(3), (std::vector<std::string>{"3", "Attack", "Attack"}));
  EXPECT_EQ(SelectedRows(), std::vector<int>{3});
  EXPECT_EQ(m_manager->GetSelectedState(), 3);

  // A clone lands right after its source and keeps the name unchanged, so two states called Idle
  // stand side by side.
  Select({0});
  Command(CASL_ListCtrlStates::ID_CLONE_STATE);
  ASSERT_EQ(m_list->GetItemCount(), 5);
  EXPECT_EQ(Row(1), (std::vector<std::string>{"1", "Idle", "Idle"}));
  EXPECT_EQ(SelectedRows(), std::vector<int>{1});
  EXPECT_EQ(ModelStates(2), (Names{"Idle", "Idle", "Walk0", "Walk", "Attack"}));
}

// The selection stays within the rows that are left: deleting row 3 of four selects row 2, and
// deleting the only row leaves no state, reported as -1.
TEST_F(AslStatesListGui, DeletingTheLastRowSelectsTheOneBeforeAndSeveralRowsGoTogether) {
  wxString name;
  m_manager->AddState(2, name);
  m_manager->AddState(0, name);
  m_list->Fill("");
  ASSERT_EQ(m_list->GetItemCount(), 4);
  Select({3});
  Command(CASL_ListCtrlStates::ID_DELETE_STATES);
  EXPECT_EQ(ModelStates(2), (Names{"Idle", "Walk", "Attack"}));
  EXPECT_EQ(SelectedRows(), std::vector<int>{2});
  EXPECT_EQ(m_manager->GetSelectedState(), 2);
  Select({0, 1});
  Command(CASL_ListCtrlStates::ID_DELETE_STATES);
  EXPECT_EQ(ModelStates(2), (Names{"Attack"}));
  EXPECT_EQ(Row(0), (std::vector<std::string>{"0", "Attack", "Attack"}));
  EXPECT_EQ(m_manager->GetSelectedState(), 0);
  Select({0});
  Command(CASL_ListCtrlStates::ID_DELETE_STATES);
  EXPECT_EQ(m_list->GetItemCount(), 0);
  EXPECT_EQ(m_manager->GetSelectedState(), -1);
}

// Row 0 is state 1 here. The clone goes in as state 2 and matches the filter as well, so it shows
// as row 1. Deleting row 0 must remove state 1, not state 0, after which the clone moves down to
// state 1.
TEST_F(AslStatesListGui, WithAFilterTheCommandsMapRowsThroughIt) {
  m_list->Fill("walk");
  ASSERT_EQ(m_list->GetItemCount(), 1);
  Select({0});
  Command(CASL_ListCtrlStates::ID_CLONE_STATE);
  EXPECT_EQ(ModelStates(2), (Names{"Idle", "Walk", "Walk"}));
  EXPECT_EQ(m_list->RowToState(1), 2);
  Select({0});
  Command(CASL_ListCtrlStates::ID_DELETE_STATES);
  EXPECT_EQ(ModelStates(2), (Names{"Idle", "Walk"}));
  EXPECT_EQ(m_list->RowToState(0), 1);
}

// Mended: the name is edited in its own column, over which a text control is
// laid; the index column keeps the index.
TEST_F(AslStatesListGui, RenamingEditsTheStateColumnAndReachesTheLibrary) {
  wxTextCtrl* editor = m_list->BeginRename(1);
  ASSERT_NE(editor, nullptr);
  wxRect cell;
  ASSERT_TRUE(m_list->GetSubItemRect(1, 1, cell));
  EXPECT_EQ(editor->GetPosition(), cell.GetPosition());
  EXPECT_EQ(editor->GetValue(), "Walk");
  // No context menu is offered while a name is being edited.
  EXPECT_TRUE(m_list->BuildContextMenu() == nullptr);
  editor->SetValue("Stroll");
  // The argument says whether to cancel: false writes the name to the row and the library, true
  // drops the text and leaves Idle as it was.
  m_list->EndRename(false);
  EXPECT_EQ(Row(1), (std::vector<std::string>{"1", "Stroll", "Idle"}));
  EXPECT_EQ(LibraryStates(m_library), (Names{"Idle", "Stroll"}));

  editor = m_list->BeginRename(0);
  ASSERT_NE(editor, nullptr);
  editor->SetValue("Lost");
  m_list->EndRename(true);
  EXPECT_EQ(Row(0), (std::vector<std::string>{"0", "Idle", "Idle"}));
  EXPECT_EQ(m_list->GetRenameControl(), nullptr);
  // There is no row 7, so no editor is made.
  EXPECT_EQ(m_list->BeginRename(7), nullptr);
}

using AslStatesListWithoutTemplatesGui = CAslStatesListFixture<false>;

// The new-state entry carries the command itself instead of a submenu, and the state it adds is
// named States.
TEST_F(AslStatesListWithoutTemplatesGui, WithoutTheTemplateKeyThereIsNoTemplateColumnAndAPlainNewState) {
  EXPECT_FALSE(m_list->HasTemplateColumn());
  EXPECT_EQ(m_list->GetColumnCount(), 2);
  Select({});
  const std::vector<SEntry> menu = Menu();
  ASSERT_EQ(menu.size(), 1u);
  EXPECT_EQ(menu[0].id, CASL_ListCtrlStates::ID_NEW_STATE);
  EXPECT_FALSE(menu[0].sub);
  Command(CASL_ListCtrlStates::ID_NEW_STATE);
  EXPECT_EQ(ModelStates(2), (Names{"Idle", "Walk", "States"}));
}

TEST_F(AslStatesListGui, TenThousandStatesWithWildcardNamesFillAndFilter) {
  // The array is written directly, past the manager, so only the following Fill brings the new
  // states into the list.
  CArrayProperty* own = m_libraryObject->GetTemplate()->FindProperty("States", "ASel")->AsArrayProperty();
  Sized(own, 10000);
  for (int i = 0; i < 10000; ++i)
    Put(own, i, "Name", wxString::Format("s%d", i) + "*?%s" + wxString(i == 9 ? 5000 : 1, 'x'));
  m_list->Fill("");
  EXPECT_EQ(m_list->GetItemCount(), 10000);
  m_list->Fill("*?%S");
  EXPECT_EQ(m_list->GetItemCount(), 10000);
  // The filter is literal text: only state 9 has an asterisk right after "s9". As a wildcard it
  // would match 1111 names, from s9 to s9999. The name's length is 2 for "s9", 4 for "*?%s" and
  // 5000 for the padding, 5006 in all.
  m_list->Fill("s9*");
  EXPECT_EQ(m_list->GetItemCount(), 1);
  EXPECT_EQ(m_list->GetItemText(0, 1).length(), 5006u);
}

// ---- The select-item dialog ----

class AslSelectItemDialogGui : public WxGuiTest {
 protected:
  void SetUp() override {
    if (!StartWindows()) GTEST_SKIP() << "no display";
  }
  void TearDown() override { StopWindows(); }
  // SetValue sends the same text event as typing, so the list narrows before this returns.
  static void Type(CASL_SelectItemDialog& dialog, const char* text) { dialog.GetSearch()->SetValue(text); }
};

TEST_F(AslSelectItemDialogGui, AnEmptyListShowsNothingAndOkGivesNoName) {
  const wxArrayString items;
  CASL_SelectItemDialog dialog(nullptr, "Add Animation", items);
  EXPECT_EQ(dialog.GetList()->GetCount(), 0u);
  EXPECT_TRUE(dialog.GetChosenItem().empty());
  // ShowModal blocks until the dialog ends, so the click is queued beforehand and runs inside the
  // modal loop.
  dialog.CallAfter([&dialog] {
    wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
    click.SetEventObject(dialog.FindWindow(wxID_OK));
    dialog.FindWindow(wxID_OK)->GetEventHandler()->ProcessEvent(click);
  });
  EXPECT_EQ(dialog.ShowModal(), wxID_OK);
  EXPECT_TRUE(dialog.GetChosenItem().empty());
}

TEST_F(AslSelectItemDialogGui, TypingNarrowsCaseSensitivelyAndAHiddenChoiceIsKept) {
  wxArrayString items;
  for (const char* name : {"Run", "idle", "run", "run_fast", "walk"}) items.Add(name);
  CASL_SelectItemDialog dialog(nullptr, "Add Animation", items);
  EXPECT_EQ(dialog.GetChosenItem(), "Run");
  EXPECT_EQ(dialog.GetList()->GetSelection(), 0);
  dialog.GetList()->SetSelection(4);
  // SetSelection sends no event, so the one a user's click would cause is sent by hand; the dialog
  // learns of the choice from it.
  wxCommandEvent pick(wxEVT_LISTBOX, dialog.GetList()->GetId());
  pick.SetEventObject(dialog.GetList());
  pick.SetInt(4);
  dialog.GetList()->GetEventHandler()->ProcessEvent(pick);
  EXPECT_EQ(dialog.GetChosenItem(), "walk");
  // "Run" has no small r and drops out at the first letter, which leaves run and run_fast.
  for (const char* typed : {"r", "ru", "run"}) Type(dialog, typed);
  ASSERT_EQ(dialog.GetShownItems().size(), 2u);
  EXPECT_EQ(dialog.GetShownItems()[0], "run");
  EXPECT_EQ(dialog.GetShownItems()[1], "run_fast");
  EXPECT_EQ(dialog.GetList()->GetCount(), 2u);
  EXPECT_EQ(dialog.GetChosenItem(), "walk");
  Type(dialog, "nothing");
  EXPECT_EQ(dialog.GetList()->GetCount(), 0u);
  EXPECT_EQ(dialog.GetChosenItem(), "walk");

  // The cancel button brings every item back with the choice selected.
  wxCommandEvent cancel(wxEVT_SEARCHCTRL_CANCEL_BTN, CASL_SelectItemDialog::ID_SEARCH);
  cancel.SetEventObject(dialog.GetSearch());
  dialog.GetSearch()->GetEventHandler()->ProcessEvent(cancel);
  EXPECT_EQ(dialog.GetList()->GetCount(), 5u);
  EXPECT_EQ(dialog.GetList()->GetSelection(), 4);
  EXPECT_TRUE(dialog.GetSearch()->GetValue().empty());

  dialog.CallAfter([&dialog] {
    SaveScreenshot(&dialog, "AslSelectItemDialogGui_AllItems.png");
    Type(dialog, "run");
    wxCommandEvent twice(wxEVT_LISTBOX_DCLICK, dialog.GetList()->GetId());
    twice.SetEventObject(dialog.GetList());
    // The row counts within the narrowed list: 1 is run_fast there, while it would be idle in the
    // full list.
    twice.SetInt(1);
    dialog.GetList()->GetEventHandler()->ProcessEvent(twice);
  });
  EXPECT_EQ(dialog.ShowModal(), wxID_OK);
  EXPECT_EQ(dialog.GetChosenItem(), "run_fast");
}

}  // namespace
}  // namespace lanthorn::test::asl
