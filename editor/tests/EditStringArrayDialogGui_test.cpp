// The string-list dialogs of the components editor on a display: the
// duplicate and near-duplicate tests of adding, the buttons that update,
// delete, move and insert, the comment and enum variants' "Edit", with
// questions answered from a script.
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>

#include "EditComponentsWindow/CEditStringArrayDialog.h"
#include "GameObjects/GameObjectsManager.h"
#include "mainWindowFixture.h"
#include "modalScript.h"
#include "wxGuiTest.h"

namespace editstringarray_gui_test {

using platform::dialogs::Answer;
using Names = std::vector<std::string>;

using CListModalScript = lanthorn::test::CModalScript;
using SListAnswers = lanthorn::test::SQueuedAnswers;

// Drives the list dialogs by calling their handlers directly with a hand-made event, so no test
// here depends on real clicks. Make builds a parentless dialog and keeps it for the destructor,
// SelectItem and Idle stand in for the toolkit's selection and idle events, and Strings reads the
// result back while checking the visible list against it. Message boxes are answered and recorded
// by SListAnswers, and nested dialogs are run by CListModalScript. Either helper has to exist
// before the handler that opens the box is called. A test ends at once when MakeWindow returns
// false.
class EditStringArrayDialogGui : public lanthorn::test::MainWindowFixture {
 protected:
  // This body runs before the base fixture's destructor, so the dialogs are told to go while the
  // fixture's own members still exist. It uses Destroy and not delete because wxWidgets puts off
  // the deletion of a top-level window until its pending events are dealt with.
  ~EditStringArrayDialogGui() override {
    for (wxDialog* dialog : mDialogs) dialog->Destroy();
  }
  template <class Dialog>
  Dialog* Make(const Names& items) {
    // With a null parent no other window deletes the dialog, so it must be entered in mDialogs.
    // Callers only borrow the returned pointer.
    auto* dialog = new Dialog(nullptr);
    mDialogs.push_back(dialog);
    wxArrayString strings;
    for (const std::string& item : items) strings.Add(wxString::FromUTF8(item));
    dialog->SetStrings(strings);
    return dialog;
  }
  // Returns the dialog's strings as UTF-8 and, as a side effect, checks that the list box shows
  // the same items in the same order. Each comparison made through it therefore covers both the
  // stored strings and the display.
  static Names Strings(const CEditStringArrayDialog* dialog) {
    wxArrayString strings;
    dialog->GetStrings(strings);
    Names names;
    for (const wxString& text : strings) names.push_back(text.utf8_string());
    // The list shows the same items.
    EXPECT_EQ(dialog->GetList()->GetCount(), strings.size());
    // Bounded by both counts: if they differ, the check above reports it and this loop still never
    // indexes past the shorter one.
    for (unsigned i = 0; i < dialog->GetList()->GetCount() && i < strings.size(); ++i)
      EXPECT_EQ(dialog->GetList()->GetString(i), strings[i]) << i;
    return names;
  }
  // Calls OnIdle by hand. The tests do this before they look at whether Up, Down, Delete or Edit
  // is enabled.
  static void Idle(CEditStringArrayDialog* dialog) {
    wxIdleEvent idle;
    dialog->OnIdle(idle);
  }
  static void SelectItem(CEditStringArrayDialog* dialog, int index) {
    // SetSelection sends no selection event in wxWidgets, so OnListSelected has to be called as
    // well. Without it the entry would not receive the selected item's text.
    dialog->GetList()->SetSelection(index);
    wxCommandEvent selected(wxEVT_LISTBOX, dialog->GetList()->GetId());
    dialog->OnListSelected(selected);
  }

  // Adds `text` as Add does; the list then holds `before` and, when added,
  // the text, and the one message box shown has `box` and `caption` (none
  // for an empty `box`; any caption for a null one).
  void ExpectAdd(CEditStringArrayDialog* dialog, const SListAnswers& answers, Names before, const char* text,
                 bool added, const char* box, const char* caption) {
    // ChangeValue, unlike SetValue, sends no text event, so only OnAdd acts on the new text.
    dialog->GetEntry()->ChangeValue(text);
    dialog->OnAdd(mEvent);
    // `before` is passed by value, so the expected list can grow here without touching the
    // caller's table row.
    if (added) before.push_back(text);
    EXPECT_EQ(Strings(dialog), before);
    if (std::string(box).empty()) {
      EXPECT_TRUE(answers.boxes.empty());
      return;
    }
    // Stops this helper before boxes[0] is read from an empty vector. The calling test still
    // carries on after the failure.
    ASSERT_EQ(answers.boxes.size(), 1u);
    EXPECT_EQ(answers.boxes[0].text, box);
    if (caption != nullptr) {
      EXPECT_EQ(answers.boxes[0].caption, caption);
    }
  }
  // Puts `text` in place of the item at `index` as Update does.
  static void UpdateItem(CEditStringArrayDialog* dialog, int index, const char* text, wxCommandEvent& event) {
    // The selection must come first: selecting copies the item's text into the entry and would
    // overwrite `text`.
    SelectItem(dialog, index);
    dialog->GetEntry()->ChangeValue(text);
    dialog->OnUpdate(event);
  }

  // The dialogs made by this test, held as plain pointers until the destructor destroys them.
  std::vector<wxDialog*> mDialogs;
  // One default event shared by the direct handler calls, which stand for a click without naming a
  // button.
  wxCommandEvent mEvent;
};

// Exact duplicates are refused whatever else the list holds; a case-only
// match asks, naming the first such item, and only Yes adds.
TEST_F(EditStringArrayDialogGui, AddRefusesDuplicatesAndAsksAboutCase) {
  if (!MakeWindow()) return;
  // In the first row "name" equals the second item exactly while the first item differs only in
  // case, so the exact match has to win over the earlier near one, and the scripted Yes must not
  // get it added. In the second row "rope" matches both items by case, the question names "Rope"
  // because it comes first, and the list ends as Rope, ROPE, rope.
  const struct {
    const char* name;
    Names items;
    const char* text;
    Answer answer;
    const char* box;  // empty: none
    const char* caption;
    bool added;
  } cases[] = {
      {"exact beside a case twin", {"Name", "name"}, "name", Answer::Yes, "Duplicate name found!", "Error", false},
      {"case only, yes", {"Rope", "ROPE"}, "rope", Answer::Yes, "Near identical name found: Rope Add anyway?",
       "New name", true},
      {"case only, no", {"Rope"}, "rOPE", Answer::No, "Near identical name found: Rope Add anyway?", "New name",
       false},
      {"spaces count", {"Rope"}, "Rope ", Answer::No, "", "", true},
      {"new", {"Rope"}, "Fish", Answer::No, "", "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CEditStringArrayDialog* dialog = Make<CEditStringArrayDialog>(c.items);
    SListAnswers answers;
    // A fresh object for each row, so the count of boxes starts at zero. In rows that expect no
    // box the queued answer is simply left over.
    answers.answers = {c.answer};
    ExpectAdd(dialog, answers, c.items, c.text, c.added, c.box, c.caption);
    // The entry is emptied after an add only.
    EXPECT_EQ(dialog->GetEntry()->GetValue().empty(), c.added);
  }
}

// The duplicate tests see the list as Update, Delete, an earlier add and the
// comment variant's Edit left it, whatever the list first held.
TEST_F(EditStringArrayDialogGui, AddChecksTheListAsTheOtherButtonsLeftIt) {
  if (!MakeWindow()) return;
  // Each row changes the list through a handler, states the list it must give in `changed`, then
  // adds `text`. A duplicate test that looked at the initial items would fail here: after "Rope"
  // is updated to "Fish", adding "rope" must raise no question.
  const struct {
    const char* name;
    Names items;
    std::function<void(CEditStringArrayDialog*, wxCommandEvent&)> change;
    Names changed;
    const char* text;
    const char* box;  // empty: none
    bool added;
  } cases[] = {
      {"updated away", {"Rope", "b"},
       [](CEditStringArrayDialog* d, wxCommandEvent& e) { UpdateItem(d, 0, "Fish", e); },
       {"Fish", "b"}, "rope", "", true},
      {"updated into", {"Rope", "b"},
       [](CEditStringArrayDialog* d, wxCommandEvent& e) { UpdateItem(d, 1, "Fish", e); },
       {"Rope", "Fish"}, "FISH", "Near identical name found: Fish Add anyway?", false},
      {"one of two equal items deleted", {"a", "b"},
       [](CEditStringArrayDialog* d, wxCommandEvent& e) {
         // Update accepts a duplicate, which turns a, b into a, a. Deleting the first of them
         // leaves one "a", and that one must still block the add, so removing one copy may not
         // make the dialog forget the other.
         UpdateItem(d, 1, "a", e);
         SelectItem(d, 0);
         d->OnDelete(e);
       },
       {"a"}, "a", "Duplicate name found!", false},
      {"the only twin deleted", {"Rope", "b"},
       [](CEditStringArrayDialog* d, wxCommandEvent& e) {
         SelectItem(d, 0);
         d->OnDelete(e);
       },
       {"b"}, "rope", "", true},
      {"added before", {"b"},
       [](CEditStringArrayDialog* d, wxCommandEvent& e) {
         d->GetEntry()->ChangeValue("Fish");
         d->OnAdd(e);
       },
       {"b", "Fish"}, "fish", "Near identical name found: Fish Add anyway?", false},
      {"moved", {"b", "Fish", "FISH"},
       [](CEditStringArrayDialog* d, wxCommandEvent& e) {
         // Moving item 2 up puts "FISH" ahead of "Fish". The question must then name "FISH", which
         // shows that the first match is taken in the current order and not in the order the items
         // were loaded.
         SelectItem(d, 2);
         d->OnUp(e);
       },
       {"b", "FISH", "Fish"}, "fIsh", "Near identical name found: FISH Add anyway?", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CEditStringArrayDialog* dialog = Make<CEditStringArrayDialog>(c.items);
    SListAnswers answers;
    // Runs while `answers` is already in place, so a box opened by the change itself is recorded
    // and caught below.
    c.change(dialog, mEvent);
    // The add is only meaningful on the expected list, so a wrong change ends the test here.
    ASSERT_EQ(Strings(dialog), c.changed);
    EXPECT_TRUE(answers.boxes.empty());
    ExpectAdd(dialog, answers, c.changed, c.text, c.added, c.box, nullptr);
  }
}

TEST_F(EditStringArrayDialogGui, InsertGoesBeforeTheSelectionAndUpdateAcceptsDuplicates) {
  if (!MakeWindow()) return;
  CEditStringArrayDialog* dialog = Make<CEditStringArrayDialog>({"a", "b", "c"});
  SListAnswers answers;
  SelectItem(dialog, 1);
  EXPECT_EQ(dialog->GetEntry()->GetValue(), "b");
  dialog->GetEntry()->ChangeValue("x");
  dialog->OnInsert(mEvent);
  EXPECT_EQ(Strings(dialog), (Names{"a", "x", "b", "c"}));
  // The insertion pushed "c" from index 2 to index 3, so this selects "c" and the update makes it
  // a second "a" without any box.
  SelectItem(dialog, 3);
  dialog->GetEntry()->ChangeValue("a");
  dialog->OnUpdate(mEvent);
  EXPECT_EQ(Strings(dialog), (Names{"a", "x", "b", "a"}));
  // No Idle call is made in this test before the Add button is looked at.
  EXPECT_FALSE(dialog->GetAddButton()->IsEnabled());
  EXPECT_TRUE(answers.boxes.empty());
}

TEST_F(EditStringArrayDialogGui, DeleteMovesTheSelectionToTheNewLastOrToNone) {
  if (!MakeWindow()) return;
  CEditStringArrayDialog* dialog = Make<CEditStringArrayDialog>({"a", "b", "c"});
  // Deleting the last of three items leaves index 2 invalid, so the selection drops to 1 and the
  // entry follows it to "b".
  SelectItem(dialog, 2);
  dialog->OnDelete(mEvent);
  EXPECT_EQ(Strings(dialog), (Names{"a", "b"}));
  EXPECT_EQ(dialog->GetList()->GetSelection(), 1);
  EXPECT_EQ(dialog->GetEntry()->GetValue(), "b");
  // Deleting the first item keeps the selection at index 0, which now names "b".
  SelectItem(dialog, 0);
  dialog->OnDelete(mEvent);
  EXPECT_EQ(dialog->GetList()->GetSelection(), 0);
  EXPECT_EQ(dialog->GetEntry()->GetValue(), "b");
  // Nothing is selected again by hand: this delete works on the selection the previous one left,
  // and it empties the list.
  dialog->OnDelete(mEvent);
  EXPECT_TRUE(Strings(dialog).empty());
  EXPECT_EQ(dialog->GetList()->GetSelection(), wxNOT_FOUND);
  EXPECT_EQ(dialog->GetEntry()->GetValue(), "");
  Idle(dialog);
  EXPECT_FALSE(dialog->GetDeleteButton()->IsEnabled());
}

// Up on the first and Down on the last are disabled and do nothing; in
// between they swap and follow the item.
TEST_F(EditStringArrayDialogGui, UpAndDownAtTheEnds) {
  if (!MakeWindow()) return;
  CEditStringArrayDialog* dialog = Make<CEditStringArrayDialog>({"a", "b", "c"});
  SelectItem(dialog, 0);
  Idle(dialog);
  EXPECT_FALSE(dialog->GetUpButton()->IsEnabled());
  EXPECT_TRUE(dialog->GetDownButton()->IsEnabled());
  // A direct call goes past the disabled button, so the handler itself has to leave the list alone
  // at the end.
  dialog->OnUp(mEvent);
  EXPECT_EQ(Strings(dialog), (Names{"a", "b", "c"}));
  SelectItem(dialog, 2);
  Idle(dialog);
  EXPECT_TRUE(dialog->GetUpButton()->IsEnabled());
  EXPECT_FALSE(dialog->GetDownButton()->IsEnabled());
  dialog->OnDown(mEvent);
  EXPECT_EQ(Strings(dialog), (Names{"a", "b", "c"}));
  // The refused Down kept index 2 selected, so this moves "c" from 2 to 1 and the selection goes
  // with it.
  dialog->OnUp(mEvent);
  EXPECT_EQ(Strings(dialog), (Names{"a", "c", "b"}));
  EXPECT_EQ(dialog->GetList()->GetSelection(), 1);
  EXPECT_EQ(dialog->GetEntry()->GetValue(), "");
  // Starts from the selection Up left at index 1. Had it stayed at 2, this Down would do nothing
  // and the order would remain a, c, b.
  dialog->OnDown(mEvent);
  EXPECT_EQ(Strings(dialog), (Names{"a", "b", "c"}));
  EXPECT_EQ(dialog->GetList()->GetSelection(), 2);
}

TEST_F(EditStringArrayDialogGui, EditIsShownOnlyByTheVariants) {
  if (!MakeWindow()) return;
  CEditStringArrayDialog* plain = Make<CEditStringArrayDialog>({"a"});
  CEditStringArrayDialog* comments = Make<CEditCommentsListDialog>({"a"});
  EXPECT_FALSE(plain->GetEditButton()->IsShown());
  EXPECT_TRUE(comments->GetEditButton()->IsShown());
  EXPECT_EQ(plain->GetTitle(), "Edit List");
  // An item is selected in both dialogs, so the plain one's disabled Edit cannot be put down to an
  // empty selection.
  for (CEditStringArrayDialog* dialog : {plain, comments}) {
    SelectItem(dialog, 0);
    Idle(dialog);
  }
  EXPECT_FALSE(plain->GetEditButton()->IsEnabled());
  EXPECT_TRUE(comments->GetEditButton()->IsEnabled());
}

// The comment box's text replaces the item even when another item has it.
TEST_F(EditStringArrayDialogGui, CommentEditReplacesTheItemAndAcceptsADuplicate) {
  if (!MakeWindow()) return;
  auto* dialog = Make<CEditCommentsListDialog>({"first", "second"});
  CListModalScript script;
  wxString shownText;
  wxString title;
  // Queued before OnEdit, since that call does not return until the box closes. The action runs
  // inside it, so the locals captured by reference are still alive.
  script.actions.push_back([&](wxDialog* box) {
    title = box->GetTitle();
    for (wxWindow* child : box->GetChildren())
      if (auto* text = dynamic_cast<wxTextCtrl*>(child)) {
        shownText = text->GetValue();
        text->SetValue("first");
      }
    SaveScreenshot(box, "components_comment_box.png");
    // Ends the modal loop with OK. The action must do this, or OnEdit would keep waiting.
    box->EndModal(wxID_OK);
  });
  SelectItem(dialog, 1);
  dialog->OnEdit(mEvent);
  EXPECT_EQ(title, "Edit text");
  EXPECT_EQ(shownText, "second");
  EXPECT_EQ(Strings(dialog), (Names{"first", "first"}));
  // Adds see the edited item: "second" is gone, "first" is there.
  SListAnswers answers;
  // "first" must be refused as a duplicate, while "SECOND" must go in without a question because
  // the edit removed "second". Together they give exactly one box.
  dialog->GetEntry()->ChangeValue("first");
  dialog->OnAdd(mEvent);
  dialog->GetEntry()->ChangeValue("SECOND");
  dialog->OnAdd(mEvent);
  EXPECT_EQ(Strings(dialog), (Names{"first", "first", "SECOND"}));
  ASSERT_EQ(answers.boxes.size(), 1u);
  EXPECT_EQ(answers.boxes[0].text, "Duplicate name found!");
}

// Cancel gives the caller nothing; values edited through the enum list's
// Edit are in the library at once, even for an enum it did not have.
TEST_F(EditStringArrayDialogGui, EnumEditPutsValuesIntoTheLibraryEvenWhenTheListIsCancelled) {
  if (!MakeWindow()) return;
  // Only "Kind" is put into the library. "Fresh" stands in the dialog's list alone, so its edit
  // has to create the enum.
  mObjects.AddEnum("Kind", {"Point"}, 0);
  auto* dialog = Make<CEditEnumListDialog>({"Kind", "Fresh"});
  // Gives the list dialog a place of its own, as the values dialog is expected to open with its
  // left edge at this one's right edge. With the requested numbers that is x = 50 + 300 = 350 and
  // y = 60, though the check reads the real rectangle.
  dialog->SetSize(300, 400);
  dialog->Move(50, 60);
  CListModalScript script;
  wxPoint at;
  Names shownValues;
  // Two identical actions, one for each OnEdit call below. Each overwrites `at` and `shownValues`,
  // so these are checked between the calls.
  for (int i = 0; i < 2; ++i)
    script.actions.push_back([&](wxDialog* box) {
      // The script passes a plain wxDialog. The cast relies on the values box being a
      // CEditStringArrayDialog too.
      auto* values = static_cast<CEditStringArrayDialog*>(box);
      at = values->GetPosition();
      shownValues = Strings(values);
      EXPECT_FALSE(values->GetEditButton()->IsShown());
      values->GetEntry()->ChangeValue("Spot");
      // A separate event, because mEvent is still in use by the outer OnEdit while this runs.
      wxCommandEvent add;
      values->OnAdd(add);
      values->EndModal(wxID_OK);
    });
  SelectItem(dialog, 0);
  dialog->OnEdit(mEvent);
  EXPECT_EQ(shownValues, Names{"Point"});
  EXPECT_EQ(at, wxPoint(dialog->GetRect().x + dialog->GetRect().width, dialog->GetRect().y));
  SelectItem(dialog, 1);
  dialog->OnEdit(mEvent);
  EXPECT_TRUE(shownValues.empty());
  // Guards the pointer that the next check follows.
  ASSERT_NE(mObjects.FindEnum("Fresh"), nullptr);
  EXPECT_EQ(mObjects.FindEnum("Fresh")->GetValues(), std::vector<wxString>{"Spot"});
  EXPECT_EQ(mObjects.FindEnum("Kind")->GetValues(), (std::vector<wxString>{"Point", "Spot"}));
  // This third action is for the list dialog's own ShowModal, and is pushed once the two edits
  // have used theirs.
  script.actions.push_back([](wxDialog* box) { box->EndModal(wxID_CANCEL); });
  EXPECT_EQ(dialog->ShowModal(), wxID_CANCEL);
  // "Spot" is still there after Cancel: leaving the list does not roll back values accepted in the
  // nested dialog.
  EXPECT_EQ(mObjects.FindEnum("Kind")->GetValues(), (std::vector<wxString>{"Point", "Spot"}));
}

}  // namespace editstringarray_gui_test
