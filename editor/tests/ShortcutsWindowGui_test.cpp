// The "Shortcuts set up" window in the running main window: its forms, the
// list of one context's shortcuts, selecting a row and assigning a
// combination, the error dialog naming the holder, and the Tools command.
#include <string>

#include <gtest/gtest.h>
#include <tinyxml.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "Forms/ShortcutForms.h"
#include "MainWindow/MainWindow.h"
#include "ShortcutManager.h"
#include "ShortcutsWindow.h"
#include "mainWindowFixture.h"
#include "wxGuiTest.h"

namespace shortcuts_window_gui {

// The form's members, open to the test.
class CShortcutsFormProbe : public CShortcutsWindowForm {
 public:
  explicit CShortcutsFormProbe(wxWindow* parent) : CShortcutsWindowForm(parent) {}
  using CShortcutsWindowForm::m_buttonAssignShortcut;
  using CShortcutsWindowForm::m_checkBoxCtrl;
  using CShortcutsWindowForm::m_listCtrlShortcuts;
  using CShortcutsWindowForm::m_sizerContext;
  using CShortcutsWindowForm::m_sizerKeys;
  using CShortcutsWindowForm::m_staticTextKey;
};

// Opens the error form's two texts in the same way, so that the message and the command's name can
// be reached without searching for them.
class CErrorFormProbe : public CShortcutSetErrorForm {
 public:
  explicit CErrorFormProbe(wxWindow* parent) : CShortcutSetErrorForm(parent) {}
  using CShortcutSetErrorForm::m_staticTextCommand;
  using CShortcutSetErrorForm::m_staticTextMessage;
};

// Opens the window through the main window's own command and works its controls as a user would.
// Assignments change the shortcut table, which outlives the window, so the table is written to XML
// before each test and read back after it.
class ShortcutsWindowGui : public lanthorn::test::MainWindowFixture {
 protected:
  void SetUp() override { SaveShortcuts(&mSavedShortcuts); }
  void TearDown() override {
    // Each child element is one stored shortcut and is loaded on its own.
    for (TiXmlElement* e = mSavedShortcuts.FirstChildElement(); e != nullptr; e = e->NextSiblingElement())
      LoadShortcut(e);
  }

  // The window as the Tools command shows it.
  CShortcutsWindow* Open() {
    // Null means that there is no window to test, and the callers then return early.
    if (!MakeWindow()) return nullptr;
    wxCommandEvent event(wxEVT_MENU, 6049);
    event.SetEventObject(mWindow);
    // ProcessEvent handles the command before it returns, so the window can be asked for on the
    // next line. Its appearance on screen takes further events, hence the wait; focus and
    // positions would mean little before that.
    mWindow->GetEventHandler()->ProcessEvent(event);
    CShortcutsWindow* window = mWindow->GetShortcutsWindow();
    if (window == nullptr || !PumpUntil([&] { return window->IsShownOnScreen(); })) return nullptr;
    return window;
  }
  // The user picks a row of the list.
  void SelectRow(CShortcutsWindow* window, long row) {
    // Changing the state makes the list report a selection, and the yield lets pending events run,
    // so the boxes and the key choice show the new row before a test reads them.
    window->GetList()->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    wxYield();
  }
  // Gives null when the label belongs to something other than a check box. Tick uses the result
  // unchecked, so it must be passed the label of one of the window's boxes.
  static wxCheckBox* Box(CShortcutsWindow* window, const char* label) {
    return wxDynamicCast(window->FindWindowByLabel(label), wxCheckBox);
  }
  // SetValue raises no event, and neither does SetSelection below. The window therefore has to
  // read its controls when "Assign shortcut" is clicked.
  static void Tick(CShortcutsWindow* window, const char* label, bool on) { Box(window, label)->SetValue(on); }
  static void PickKey(CShortcutsWindow* window, int key) {
    // An index in the key list is also an index in the choice: 'A' picks item 10 and -2 picks item
    // 124, "NO SHORTCUT". The key must be a listed one, since an unknown code gives 125, past the
    // last item.
    window->GetKeyChoice()->SetSelection(GetShortcutKeyIndex(key));
  }
  static void ClickAssign(CShortcutsWindow* window) {
    auto* button = wxDynamicCast(window->FindWindowByLabel("Assign shortcut"), wxButton);
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_NE(button, nullptr);
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
  }
  static wxString RowText(CShortcutsWindow* window, long row, int column) {
    return window->GetList()->GetItemText(row, column);
  }

  TiXmlElement mSavedShortcuts{"Shortcutmap"};
};

TEST_F(ShortcutsWindowGui, FormsBuildTheirControlTree) {
  if (!MakeWindow()) return;
  auto* form = new CShortcutsFormProbe(mWindow);
  EXPECT_EQ(form->GetTitle(), "Shortcuts set up");
  const long style = form->m_listCtrlShortcuts->GetWindowStyleFlag();
  for (long flag : {wxLC_REPORT, wxLC_SINGLE_SEL, wxLC_HRULES, wxLC_VRULES}) EXPECT_TRUE(style & flag) << flag;
  // The bare form has neither rows nor columns; the window built on it adds both.
  EXPECT_EQ(form->m_listCtrlShortcuts->GetItemCount(), 0);
  EXPECT_EQ(form->m_listCtrlShortcuts->GetColumnCount(), 0);
  EXPECT_FALSE(form->m_checkBoxCtrl->GetValue());
  EXPECT_EQ(form->m_staticTextKey->GetLabel(), "Key");
  EXPECT_EQ(form->m_buttonAssignShortcut->GetLabel(), "Assign shortcut");
  const wxSizerItemList& rows = form->GetSizer()->GetChildren();
  // Stops here on another count, because the loop below reads one of three proportions per row.
  // With 1, 11 and 1, the middle row takes 11 of every 13 parts of the spare room.
  ASSERT_EQ(rows.size(), 3u);
  const int proportions[] = {1, 11, 1};
  int i = 0;
  for (const wxSizerItem* row : rows) EXPECT_EQ(row->GetProportion(), proportions[i++]);
  EXPECT_EQ(rows.front()->GetSizer(), form->m_sizerContext);
  EXPECT_EQ(form->m_sizerKeys->GetChildren().size(), 4u);
  delete form;

  // The error form keeps its size whatever its text.
  auto* error = new CErrorFormProbe(mWindow);
  EXPECT_EQ(error->GetTitle(), "Error");
  EXPECT_EQ(error->m_staticTextMessage->GetLabel(), "Shortcut already used by:");
  EXPECT_EQ(error->GetSize(), wxSize(471, 106));
  // Far wider than the form, so a layout that fitted the form to its text would show in the size.
  error->m_staticTextCommand->SetLabel(wxString('x', 400));
  error->Layout();
  EXPECT_EQ(error->GetSize(), wxSize(471, 106));
  EXPECT_EQ(error->m_staticTextCommand->GetBackgroundColour(),
            wxSystemSettings::GetColour(wxSYS_COLOUR_ACTIVEBORDER));
  delete error;
}

TEST_F(ShortcutsWindowGui, ListsTheMainWindowsShortcuts) {
  CShortcutsWindow* window = Open();
  if (window == nullptr) return;
  EXPECT_EQ(window->GetId(), 6220);
  EXPECT_EQ(window->GetTitle(), "Shortcuts set up");
  // Focus may rest on the window itself or on one of the controls inside it.
  EXPECT_TRUE(window->HasFocus() || window->IsDescendant(wxWindow::FindFocus()));

  wxChoice* contexts = window->GetContextChoice();
  ASSERT_EQ(contexts->GetCount(), 2u);
  EXPECT_EQ(contexts->GetString(0), "Main window");
  EXPECT_EQ(contexts->GetString(1), "Object tree");
  wxChoice* keys = window->GetKeyChoice();
  ASSERT_EQ(keys->GetCount(), 125u);
  EXPECT_EQ(keys->GetString(0), "0");
  EXPECT_EQ(keys->GetString(124), "NO SHORTCUT");
  // "BAD KEY" is only what an unlisted code is shown as; a user cannot choose it.
  EXPECT_EQ(keys->FindString("BAD KEY"), wxNOT_FOUND);
  // The added controls sit above the list and right of "Key", with border 5.
  wxStaticText* keyLabel = wxDynamicCast(window->FindWindowByLabel("Key"), wxStaticText);
  ASSERT_NE(keyLabel, nullptr);
  EXPECT_LT(contexts->GetRect().GetBottom(), window->GetList()->GetRect().GetTop());
  EXPECT_GT(keys->GetRect().GetLeft(), keyLabel->GetRect().GetRight());
  for (wxWindow* choice : {static_cast<wxWindow*>(contexts), static_cast<wxWindow*>(keys)}) {
    // The search is recursive because the choices sit in sizers nested inside the window's own.
    const wxSizerItem* item = window->GetSizer()->GetItem(choice, true);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetBorder(), 5);
    // Masked, so that other flags on the item do not matter as long as the border is on all four
    // sides.
    EXPECT_EQ(item->GetFlag() & wxALL, wxALL);
  }

  wxListCtrl* list = window->GetList();
  ASSERT_EQ(list->GetColumnCount(), 2);
  wxListItem column;
  // The mask names the fields that GetColumn is to fill in; without it the text would stay empty.
  column.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_WIDTH);
  list->GetColumn(0, column);
  EXPECT_EQ(column.GetText(), "Description");
  EXPECT_EQ(list->GetColumnWidth(0), 300);
  list->GetColumn(1, column);
  EXPECT_EQ(column.GetText(), "Shortcut");
  EXPECT_EQ(list->GetColumnWidth(1), 150);
  // All 64 entries belong to the main window, and a row's number is the entry's index in the
  // table: row 2 is "Save", as is entry 2.
  ASSERT_EQ(list->GetItemCount(), 64);
  // The list writes shortcuts its own way, with "+" between the parts and the key list's full
  // names: "Alt+WXK_F4" here is "Alt-F4" in a menu label.
  const struct {
    long row;
    const char* name;
    const char* shortcut;
  } rows[] = {
      {2, "Save", "Ctrl+S"},          {3, "Save as..", "Ctrl+Shift+S"}, {18, "Render viewport", "WXK_F9"},
      {5, "Open solution", "NO SHORTCUT"}, {15, "Exit", "Alt+WXK_F4"},  {47, "Toggle animations", "WXK_SPACE"},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(RowText(window, r.row, 0), r.name) << r.row;
    EXPECT_EQ(RowText(window, r.row, 1), r.shortcut) << r.row;
  }
  EXPECT_EQ(list->GetItemState(0, wxLIST_STATE_SELECTED), wxLIST_STATE_SELECTED);

  // A stored key outside the list.
  TiXmlElement odd("Shortcut");
  odd.SetAttribute("NAME", "Script");
  odd.SetAttribute("KEY", "123456789");
  // The entry is found by its NAME, and the key is stored as it stands although the list does not
  // have it. TearDown puts the entry back.
  LoadShortcut(&odd);
  // The table was changed behind the window's back, so the rows have to be filled again.
  window->RefreshShortcuts();
  EXPECT_EQ(RowText(window, 62, 1), "BAD KEY");
  SelectRow(window, 62);
  EXPECT_EQ(keys->GetSelection(), wxNOT_FOUND);
  // "Assign shortcut" with no key chosen changes nothing.
  ClickAssign(window);
  EXPECT_EQ(GetShortcut(62)->key, 123456789);
  SaveScreenshot(window, "ShortcutsWindowGui_List.png");

  contexts->SetSelection(1);
  // SetSelection alone raises no event, so the choice event a user would cause is sent by hand.
  wxCommandEvent choose(wxEVT_CHOICE, contexts->GetId());
  choose.SetEventObject(contexts);
  choose.SetInt(1);
  contexts->GetEventHandler()->ProcessEvent(choose);
  // The "Object tree" context has no entries; the rows go but the two columns remain.
  EXPECT_EQ(list->GetItemCount(), 0);
  EXPECT_EQ(list->GetColumnCount(), 2);
}

TEST_F(ShortcutsWindowGui, AssignsAFreeCombinationAndNamesTheHolderOfATakenOne) {
  CShortcutsWindow* window = Open();
  if (window == nullptr) return;
  wxMenuBar* bar = mWindow->GetMenuBar();
  ASSERT_NE(bar, nullptr);

  SelectRow(window, 3);  // "Save as..", Ctrl+Shift+S
  EXPECT_TRUE(Box(window, "Ctrl")->GetValue());
  EXPECT_FALSE(Box(window, "Alt")->GetValue());
  EXPECT_TRUE(Box(window, "Shift")->GetValue());
  EXPECT_EQ(window->GetKeyChoice()->GetStringSelection(), "S");

  // Free: the entry, its row and its menu label change.
  Tick(window, "Shift", false);
  Tick(window, "Alt", true);
  PickKey(window, 'A');
  ClickAssign(window);
  const SShortcut* saveAs = GetShortcut(3);
  EXPECT_TRUE(saveAs->ctrl && saveAs->alt && !saveAs->shift);
  EXPECT_EQ(saveAs->key, 'A');
  EXPECT_EQ(RowText(window, 3, 1), "Ctrl+Alt+A");
  // In a menu label the tab separates the text from the shortcut. This label is written in the "-"
  // form, unlike the row above.
  EXPECT_EQ(bar->GetLabel(6003), "Save as...\tCtrl-Alt-A");
  EXPECT_FALSE(window->GetErrorDialog()->IsShown());

  // Taken by "Save": refused, the holder named in a modeless error dialog.
  Tick(window, "Alt", false);
  // Ctrl is still ticked, which makes this Ctrl+S, the default of "Save".
  PickKey(window, 'S');
  ClickAssign(window);
  CShortcutAddError* error = window->GetErrorDialog();
  ASSERT_TRUE(PumpUntil([&] { return error->IsShownOnScreen(); }));
  // A modal dialog would have held the test inside ClickAssign until someone closed it.
  EXPECT_FALSE(error->IsModal());
  EXPECT_NE(error->FindWindowByLabel("Save"), nullptr);
  EXPECT_EQ(GetShortcut(3)->key, 'A');
  EXPECT_EQ(RowText(window, 3, 1), "Ctrl+Alt+A");
  SaveScreenshot(error, "ShortcutsWindowGui_Error.png");
  // Hidden again so that the last check, that no error is shown, is not met by this showing.
  error->Hide();

  // Its own combination names the entry itself.
  Tick(window, "Alt", true);
  PickKey(window, 'A');
  // The search for a holder does not leave out the selected entry: Ctrl+Alt+A is already held by
  // row 3, so assigning it again is refused like any other taken combination.
  ClickAssign(window);
  EXPECT_NE(error->FindWindowByLabel("Save as.."), nullptr);
  error->Hide();

  // Removing the shortcut is never refused, whatever other entries lack one.
  Tick(window, "Ctrl", false);
  Tick(window, "Alt", false);
  // Key -2 is shared by the entries without a shortcut, "Open solution" among them. If it were
  // looked up like a real key, one of them would count as the holder and a shortcut could never be
  // removed.
  PickKey(window, -2);
  ClickAssign(window);
  EXPECT_EQ(GetShortcut(3)->key, -2);
  EXPECT_EQ(RowText(window, 3, 1), "NO SHORTCUT");
  // Without a key the label loses the tab as well as the shortcut's text.
  EXPECT_EQ(bar->GetLabel(6003), "Save as...");
  EXPECT_FALSE(error->IsShown());
}

}  // namespace shortcuts_window_gui
