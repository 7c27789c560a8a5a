// The string-list editor dialog as a user works it: made through Create with
// the components window's style, its layout and ids, typing and Enter, the
// buttons, the list, the idle switch between its two groups of buttons, and
// the modal ends; and a dialog whose operations refuse or whose items shrank
// under the list, which changes nothing.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "WxEx/wxArrayEditorDialog.h"
#include "formTable.h"
#include "wxGuiTest.h"

namespace array_editor_dialog_gui_test {

using lanthorn::test::PumpUntil;
using lanthorn::test::SFormItem;

constexpr long kArrayEditorStyle = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxOK | wxCANCEL | wxCENTRE;

// The string dialog with its controls in reach.
class CArrayStringDialog : public wxArrayStringEditorDialog {
 public:
  using wxArrayStringEditorDialog::m_buttonAdd;
  using wxArrayStringEditorDialog::m_buttonDown;
  using wxArrayStringEditorDialog::m_buttonRemove;
  using wxArrayStringEditorDialog::m_buttonUp;
  using wxArrayStringEditorDialog::m_buttonUpdate;
  using wxArrayStringEditorDialog::m_listMode;
  using wxArrayStringEditorDialog::m_listStrings;
  using wxArrayStringEditorDialog::m_textValue;
};

// A dialog over a vector that refuses insertions and changes while
// `refuse` is set; it keeps the base's value operations.
class CRefusingArrayDialog : public wxArrayEditorDialog {
 public:
  using wxArrayEditorDialog::m_listStrings;
  using wxArrayEditorDialog::m_textValue;
  wxString GetItem(size_t index) const override { return items[index]; }
  size_t GetItemCount() const override { return items.size(); }
  bool InsertItem(const wxString& text, int index) override {
    if (refuse) return false;
    items.insert(index < 0 ? items.end() : items.begin() + index, text);
    return true;
  }
  bool SetItem(size_t index, const wxString& text) override {
    if (refuse) return false;
    items[index] = text;
    return true;
  }
  void RemoveItem(size_t index) override { items.erase(items.begin() + static_cast<std::ptrdiff_t>(index)); }
  void SwapItems(size_t first, size_t second) override { std::swap(items[first], items[second]); }

  std::vector<wxString> items;
  bool refuse = false;
};

std::vector<std::string> ArrayEditorValues(const wxArrayString& array) {
  std::vector<std::string> values;
  for (const wxString& value : array) values.push_back(value.utf8_string());
  return values;
}

std::vector<std::string> ArrayEditorEntries(const wxListBox* list) {
  std::vector<std::string> entries;
  for (unsigned i = 0; i < list->GetCount(); ++i) entries.push_back(list->GetString(i).utf8_string());
  return entries;
}

void ArrayEditorClick(wxWindow* button) {
  wxCommandEvent click(wxEVT_COMMAND_BUTTON_CLICKED, button->GetId());
  click.SetEventObject(button);
  button->GetEventHandler()->ProcessEvent(click);
}

// Selects entry `index` as a user's click does: the selection, then the
// list's selection event.
void ArrayEditorSelect(wxListBox* list, int index) {
  list->SetSelection(index);
  wxCommandEvent selected(wxEVT_COMMAND_LISTBOX_SELECTED, list->GetId());
  selected.SetEventObject(list);
  selected.SetInt(index);
  list->GetEventHandler()->ProcessEvent(selected);
}

class ArrayEditorDialogGui : public WxGuiTest {
 protected:
  void SetUp() override {
    if (!StartWindows()) GTEST_SKIP() << "no display";
  }
  void TearDown() override { StopWindows(); }

  // A string dialog holding `values`, made as the components window makes it.
  static std::unique_ptr<CArrayStringDialog> Make(const std::vector<std::string>& values,
                                                  const wxSize& size = wxDefaultSize,
                                                  const wxString& message = wxEmptyString) {
    auto dialog = std::make_unique<CArrayStringDialog>();
    wxArrayString array;
    for (const std::string& value : values) array.Add(wxString::FromUTF8(value));
    dialog->SetDialogValue(wxVariant(array));
    EXPECT_TRUE(dialog->Create(nullptr, message, "Tags", kArrayEditorStyle, wxDefaultPosition, size));
    return dialog;
  }
};

TEST_F(ArrayEditorDialogGui, CreateLaysOutTheControlsWithTheirIdsAndSize) {
  auto dialog = Make({"a", "b", "c"});
  CArrayStringDialog& d = *dialog;
  EXPECT_EQ(dialog->GetId(), 1);
  EXPECT_EQ(dialog->GetTitle(), "Tags");
  EXPECT_EQ(dialog->GetName(), "dialog");
  EXPECT_EQ(dialog->GetWindowStyleFlag() & kArrayEditorStyle, kArrayEditorStyle);
  EXPECT_EQ(dialog->GetSize(), wxSize(275, 360));
  const struct {
    wxWindow* window;
    int id;
    const char* name;
  } ids[] = {{d.m_textValue, 21, "text"},      {d.m_buttonAdd, 22, "button"}, {d.m_buttonRemove, 23, "button"},
             {d.m_listStrings, 24, "listBox"}, {d.m_buttonUp, 25, "button"},  {d.m_buttonDown, 26, "button"},
             {d.m_buttonUpdate, 27, "button"}};
  for (const auto& row : ids) {
    EXPECT_EQ(row.window->GetId(), row.id) << row.name;
    EXPECT_EQ(row.window->GetName(), row.name) << row.id;
  }
  EXPECT_TRUE(d.m_textValue->HasFlag(wxTE_PROCESS_ENTER));
  EXPECT_TRUE(d.m_textValue->IsEmpty());
  EXPECT_EQ(ArrayEditorEntries(d.m_listStrings), (std::vector<std::string>{"a", "b", "c"}));
  wxWindow* ok = dialog->FindWindow(wxID_OK);
  wxWindow* cancel = dialog->FindWindow(wxID_CANCEL);
  ASSERT_NE(ok, nullptr);
  ASSERT_NE(cancel, nullptr);

  const std::vector<SFormItem> tree = {
      {0, "box H", nullptr, 0, wxEXPAND, 4},
      {1, "wxTextCtrl", d.m_textValue, 1, wxALIGN_LEFT | wxALIGN_CENTRE_VERTICAL | wxALL, 4},
      {1, "wxButton \"Add\"", d.m_buttonAdd, 0, wxALIGN_LEFT | wxALIGN_CENTRE_VERTICAL | wxTOP | wxBOTTOM | wxRIGHT,
       4},
      {0, "wxStaticLine", nullptr, 0, wxEXPAND | wxBOTTOM | wxLEFT | wxRIGHT, 4},
      {0, "box H", nullptr, 1, wxLEFT | wxRIGHT | wxEXPAND, 4},
      {1, "wxListBox", d.m_listStrings, 1, wxEXPAND | wxRIGHT, 4},
      {1, "box V", nullptr, 0, 0, 4},
      {2, "wxButton \"Update\"", d.m_buttonUpdate, 0, wxALIGN_CENTER | wxTOP, 4},
      {2, "wxButton \"Remove\"", d.m_buttonRemove, 0, wxALIGN_CENTER | wxTOP, 4},
      {2, "wxButton \"Up\"", d.m_buttonUp, 0, wxALIGN_CENTER | wxTOP, 4},
      {2, "wxButton \"Down\"", d.m_buttonDown, 0, wxALIGN_CENTER | wxTOP, 4},
      {0, "wxStaticLine", nullptr, 0, wxEXPAND | wxTOP | wxLEFT | wxRIGHT, 4},
      {0, "box H", nullptr, 0, wxALIGN_RIGHT | wxALIGN_CENTRE_VERTICAL, 0},
      {1, "wxButton \"Ok\"", ok, 0, wxALIGN_RIGHT | wxALIGN_CENTRE_VERTICAL | wxALL, 4},
      {1, "wxButton \"Cancel\"", cancel, 0, wxALIGN_RIGHT | wxALIGN_CENTRE_VERTICAL | wxALL, 4},
  };
  lanthorn::test::ExpectControlTree(dialog.get(), "box V", tree);

  // A message comes first, and a given size is kept.
  auto sized = Make({}, wxSize(400, 500), "Pick the tags");
  EXPECT_EQ(sized->GetSize(), wxSize(400, 500));
  wxSizerItem* first = sized->GetSizer()->GetItem(size_t{0});
  ASSERT_TRUE(first->IsWindow());
  EXPECT_EQ(first->GetWindow()->GetLabel(), "Pick the tags");
  EXPECT_EQ(first->GetWindow()->GetName(), "staticText");
  EXPECT_EQ(first->GetFlag(), FormSizerFlags(sized->GetSizer(), wxALIGN_LEFT | wxALIGN_CENTRE_VERTICAL | wxALL));
}

// Typing a value and pressing Enter adds it like "Add" and empties the field;
// an empty field adds nothing.
TEST_F(ArrayEditorDialogGui, EnterAndAddAppendTheTypedValue) {
  auto dialog = Make({"a"});
  CArrayStringDialog& d = *dialog;
  dialog->Show();
  ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == d.m_textValue; }));
  wxUIActionSimulator keys;
  // Without a window manager the keyboard follows the pointer.
  const wxPoint field = d.m_textValue->GetScreenRect().GetPosition() + wxPoint(5, 5);
  keys.MouseMove(field);
  ASSERT_TRUE(PumpUntil([&] { return wxGetMousePosition() == field; }));
  keys.Text("door");
  ASSERT_TRUE(PumpUntil([&] { return d.m_textValue->GetValue() == "door"; }));
  keys.Char(WXK_RETURN);
  ASSERT_TRUE(PumpUntil([&] { return d.m_listStrings->GetCount() == 2; }));
  EXPECT_EQ(ArrayEditorEntries(d.m_listStrings), (std::vector<std::string>{"a", "door"}));
  EXPECT_TRUE(d.m_textValue->IsEmpty());
  EXPECT_TRUE(dialog->IsModified());

  d.m_textValue->ChangeValue("gate");
  ArrayEditorClick(d.m_buttonAdd);
  EXPECT_EQ(ArrayEditorEntries(d.m_listStrings), (std::vector<std::string>{"a", "door", "gate"}));
  EXPECT_TRUE(d.m_textValue->IsEmpty());
  EXPECT_EQ(ArrayEditorValues(dialog->GetDialogValue().GetArrayString()),
            (std::vector<std::string>{"a", "door", "gate"}));
  EXPECT_TRUE(dialog->GetDialogValue().GetName().empty());

  auto untouched = Make({"a"});
  ArrayEditorClick(untouched->m_buttonAdd);
  EXPECT_EQ(ArrayEditorEntries(untouched->m_listStrings), std::vector<std::string>{"a"});
  EXPECT_FALSE(untouched->IsModified());
}

TEST_F(ArrayEditorDialogGui, ButtonsEditTheSelectedEntry) {
  const struct {
    const char* name;
    std::vector<std::string> start;
    std::vector<std::pair<int, const char*>> steps;  // selection, then button ("" for none)
    const char* text;                                // the field's value before the steps
    std::vector<std::string> result;
    int selection;  // -2: not checked
    bool modified;
  } cases[] = {
      {"up on the first does nothing", {"a", "b"}, {{0, "Up"}}, "", {"a", "b"}, 0, false},
      {"down on the last does nothing", {"a", "b"}, {{1, "Down"}}, "", {"a", "b"}, 1, false},
      {"up with nothing selected does nothing", {"a", "b"}, {{wxNOT_FOUND, "Up"}}, "", {"a", "b"}, wxNOT_FOUND,
       false},
      {"c up twice", {"a", "b", "c"}, {{2, "Up"}, {-2, "Up"}}, "", {"c", "a", "b"}, 0, true},
      {"a down twice", {"a", "b", "c"}, {{0, "Down"}, {-2, "Down"}}, "", {"b", "c", "a"}, 2, true},
      {"update with an empty field writes an empty string", {"a", "b"}, {{1, "Update"}}, "", {"a", ""}, 1, true},
      {"remove", {"a", "b", "c"}, {{1, "Remove"}}, "", {"a", "c"}, -2, true},
      {"update with nothing selected does nothing", {"a"}, {{wxNOT_FOUND, "Update"}}, "x", {"a"}, wxNOT_FOUND,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto dialog = Make(c.start);
    CArrayStringDialog& d = *dialog;
    for (const auto& [selection, button] : c.steps) {
      // -2 keeps the selection the previous step left.
      if (selection != -2) {
        if (selection == wxNOT_FOUND)
          d.m_listStrings->SetSelection(wxNOT_FOUND);
        else
          ArrayEditorSelect(d.m_listStrings, selection);
      }
      d.m_textValue->ChangeValue(c.text);
      wxButton* target = std::string(button) == "Up"       ? d.m_buttonUp
                         : std::string(button) == "Down"   ? d.m_buttonDown
                         : std::string(button) == "Update" ? d.m_buttonUpdate
                                                           : d.m_buttonRemove;
      ArrayEditorClick(target);
    }
    EXPECT_EQ(ArrayEditorEntries(d.m_listStrings), c.result);
    EXPECT_EQ(ArrayEditorValues(dialog->GetDialogValue().GetArrayString()), c.result);
    if (c.selection != -2) {
      EXPECT_EQ(d.m_listStrings->GetSelection(), c.selection);
    }
    EXPECT_EQ(dialog->IsModified(), c.modified);
  }
}

// A click on an entry copies it into the field; "Update" writes the edited
// text back to that entry.
TEST_F(ArrayEditorDialogGui, ClickingAnEntryCopiesItIntoTheField) {
  auto dialog = Make({"north", "south"});
  CArrayStringDialog& d = *dialog;
  dialog->Show();
  ASSERT_TRUE(PumpUntil([&] { return d.m_listStrings->IsShownOnScreen(); }));
  int changes = 0;
  d.m_textValue->Bind(wxEVT_TEXT, [&](wxCommandEvent& event) {
    ++changes;
    event.Skip();
  });
  // The first row lies at the list's top.
  const wxPoint at = d.m_listStrings->ClientToScreen(wxPoint(20, 8));
  wxUIActionSimulator mouse;
  mouse.MouseMove(at);
  ASSERT_TRUE(PumpUntil([&] { return wxGetMousePosition() == at; }));
  mouse.MouseClick();
  ASSERT_TRUE(PumpUntil([&] { return d.m_textValue->GetValue() == "north"; }));
  EXPECT_EQ(d.m_listStrings->GetSelection(), 0);
  EXPECT_GE(changes, 1);

  d.m_textValue->ChangeValue("east");
  ArrayEditorClick(d.m_buttonUpdate);
  EXPECT_EQ(ArrayEditorEntries(d.m_listStrings), (std::vector<std::string>{"east", "south"}));
  EXPECT_TRUE(dialog->IsModified());
}

// The idle handler enables the text group while the field has the focus and
// the list group once the focus has left it with an entry selected.
TEST_F(ArrayEditorDialogGui, IdleSwitchesBetweenTheListAndTheTextGroups) {
  auto dialog = Make({"a", "b"});
  CArrayStringDialog& d = *dialog;
  // Before any idle event every button is enabled.
  for (wxButton* button : {d.m_buttonAdd, d.m_buttonUpdate, d.m_buttonRemove, d.m_buttonUp, d.m_buttonDown})
    EXPECT_TRUE(button->IsEnabled()) << button->GetLabel();
  EXPECT_TRUE(d.m_listMode);
  dialog->Show();
  ASSERT_TRUE(PumpUntil([&] { return !d.m_listMode; }));
  EXPECT_EQ(wxWindow::FindFocus(), d.m_textValue);
  EXPECT_TRUE(d.m_buttonAdd->IsEnabled());
  EXPECT_FALSE(d.m_buttonUpdate->IsEnabled());  // no selection yet
  for (wxButton* button : {d.m_buttonRemove, d.m_buttonUp, d.m_buttonDown})
    EXPECT_FALSE(button->IsEnabled()) << button->GetLabel();

  ArrayEditorSelect(d.m_listStrings, 1);
  d.m_listStrings->SetFocus();
  ASSERT_TRUE(PumpUntil([&] { return d.m_listMode; }));
  EXPECT_FALSE(d.m_buttonAdd->IsEnabled());
  EXPECT_FALSE(d.m_buttonUpdate->IsEnabled());
  for (wxButton* button : {d.m_buttonRemove, d.m_buttonUp, d.m_buttonDown})
    EXPECT_TRUE(button->IsEnabled()) << button->GetLabel();

  // Back in the field, with an entry selected, Update comes on too.
  d.m_textValue->SetFocus();
  ASSERT_TRUE(PumpUntil([&] { return !d.m_listMode; }));
  EXPECT_TRUE(d.m_buttonAdd->IsEnabled());
  EXPECT_TRUE(d.m_buttonUpdate->IsEnabled());
  EXPECT_FALSE(d.m_buttonRemove->IsEnabled());
  SaveScreenshot(dialog.get(), "ArrayEditorDialogGui.png");
}

// Shown modally: Cancel ends with wxID_CANCEL whatever was edited; OK with no
// edit ends with wxID_OK and nothing modified.
TEST_F(ArrayEditorDialogGui, CancelAndOkEndTheModalDialog) {
  const struct {
    const char* name;
    int button;
    bool edit;
    int result;
    bool modified;
  } cases[] = {
      {"cancel after an edit", wxID_CANCEL, true, wxID_CANCEL, true},
      {"ok without edits", wxID_OK, false, wxID_OK, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto dialog = Make({"a", "b"});
    CArrayStringDialog& d = *dialog;
    wxTimer fallback;
    fallback.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { dialog->EndModal(-1); });
    fallback.StartOnce(20000);
    dialog->CallAfter([&] {
      if (c.edit) {
        d.m_textValue->ChangeValue("c");
        ArrayEditorClick(d.m_buttonAdd);
      }
      // A real click on the button.
      wxWindow* button = dialog->FindWindow(c.button);
      ASSERT_TRUE(PumpUntil([&] { return button->IsShownOnScreen(); }));
      const wxPoint at = button->ClientToScreen(wxPoint(button->GetClientSize().x / 2, button->GetClientSize().y / 2));
      wxUIActionSimulator mouse;
      mouse.MouseMove(at);
      ASSERT_TRUE(PumpUntil([&] { return wxGetMousePosition() == at; }));
      mouse.MouseClick();
    });
    EXPECT_EQ(dialog->ShowModal(), c.result);
    EXPECT_EQ(dialog->IsModified(), c.modified);
  }
}

TEST_F(ArrayEditorDialogGui, ClassesAreRegisteredByName) {
  const wxClassInfo* base = wxClassInfo::FindClass("wxArrayEditorDialog");
  ASSERT_NE(base, nullptr);
  EXPECT_FALSE(base->IsDynamic());
  EXPECT_EQ(base->CreateObject(), nullptr);
  EXPECT_STREQ(base->GetBaseClassName1(), L"wxDialog");
  const wxClassInfo* strings = wxClassInfo::FindClass("wxArrayStringEditorDialog");
  ASSERT_NE(strings, nullptr);
  EXPECT_TRUE(strings->IsDynamic());
  EXPECT_STREQ(strings->GetBaseClassName1(), L"wxArrayEditorDialog");
  std::unique_ptr<wxObject> made(strings->CreateObject());
  ASSERT_NE(made, nullptr);
  EXPECT_NE(dynamic_cast<wxArrayStringEditorDialog*>(made.get()), nullptr);
}

// The base's value operations are for derived classes to give: each reports
// it, and GetDialogValue answers a null variant.
TEST_F(ArrayEditorDialogGui, TheBaseValueOperationsReportThatTheyAreMissing) {
  static std::vector<std::string> sArrayEditorReports;
  sArrayEditorReports.clear();
  wxSetAssertHandler([](const wxString&, int, const wxString&, const wxString&, const wxString& message) {
    sArrayEditorReports.push_back(message.utf8_string());
  });
  CRefusingArrayDialog dialog;
  dialog.SetDialogValue(wxVariant(wxArrayString()));
  const wxVariant value = dialog.GetDialogValue();
  StartWindows();  // the failing handler again
  EXPECT_TRUE(value.IsNull());
  EXPECT_EQ(sArrayEditorReports, (std::vector<std::string>{"re-implement this member function in derived class",
                                                           "re-implement this member function in derived class"}));
  EXPECT_EQ(dialog.GetTextValidator(), nullptr);
}

// Refused insertions and changes, and a selection past the items, leave the
// list, the field and IsModified as they were.
TEST_F(ArrayEditorDialogGui, RefusalsAndSelectionsPastTheItemsChangeNothing) {
  auto dialog = std::make_unique<CRefusingArrayDialog>();
  dialog->items = {"a", "b", "c"};
  ASSERT_TRUE(dialog->Create(nullptr, wxEmptyString, "Tags", kArrayEditorStyle));
  CRefusingArrayDialog& d = *dialog;
  d.refuse = true;
  d.m_textValue->ChangeValue("new");
  wxWindow* add = dialog->FindWindow(22);
  ArrayEditorClick(add);
  ArrayEditorSelect(d.m_listStrings, 1);
  d.m_textValue->ChangeValue("changed");
  ArrayEditorClick(dialog->FindWindow(27));
  EXPECT_EQ(ArrayEditorEntries(d.m_listStrings), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(d.m_textValue->GetValue(), "changed");
  EXPECT_FALSE(dialog->IsModified());

  // The items shrank under the list: its last entry names no item.
  d.items.pop_back();
  for (int id : {23, 25, 26, 27}) {
    ArrayEditorSelect(d.m_listStrings, 2);
    ArrayEditorClick(dialog->FindWindow(id));
    EXPECT_EQ(ArrayEditorEntries(d.m_listStrings), (std::vector<std::string>{"a", "b", "c"})) << id;
    EXPECT_EQ(d.items, (std::vector<wxString>{"a", "b"})) << id;
  }
  EXPECT_FALSE(dialog->IsModified());
}

// Three entries on screen, the text group enabled.
TEST_F(ArrayEditorDialogGui, ScreenshotHoldingThreeEntries) {
  auto dialog = Make({"Tovrak", "Nelmir", "Orsk"});
  dialog->Show();
  ASSERT_TRUE(PumpUntil([&] { return !dialog->m_listMode; }));
  ArrayEditorSelect(dialog->m_listStrings, 1);
  SaveScreenshot(dialog.get(), "ArrayEditorDialogThreeEntriesGui.png");
  EXPECT_EQ(dialog->GetSize(), wxSize(275, 360));
}

}  // namespace array_editor_dialog_gui_test
