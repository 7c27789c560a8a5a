// The components editor's dialog form as built on screen: its control tree,
// size and start state, its components tree manager, its connect table, the
// popup menu a right press on its own area shows and that it alone deletes,
// no row left to show that menu while the form is destroyed, and OK and
// Cancel closing it through the dialog's own handling.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/display.h>
#include <wx/evtloop.h>
#include <wx/eventfilter.h>
#include <wx/menu.h>
#include <wx/propgrid/propgrid.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "EditComponentsWindow/CEditComponentsPropertiesGridManager.h"
#include "Forms/CEditComponentsDlg.h"
#include "formTable.h"
#include "wxGuiTest.h"

namespace edit_components_dlg_gui_test {

using lanthorn::test::PumpUntil;
using lanthorn::test::SConnectRow;
using lanthorn::test::SFormItem;

// Names of the handlers that ran, in order. The recording dialog's overrides write here and SetUp
// empties it. It stands outside the dialog so that the macros can name it and the tests can read
// it.
std::vector<std::string> sEditComponentsCalls;
// Kept outside the menu and the form, since it is read after both are gone.
int sEditComponentsMenusDeleted = 0;

// A menu that counts its deletions.
class CCountingMenu : public wxMenu {
 public:
  // The destructor of wxMenu is virtual, so a deletion through the form's plain wxMenu pointer is
  // counted too.
  ~CCountingMenu() override { ++sEditComponentsMenusDeleted; }
};

// The form with its controls, sizers and menu made public, so that tests can compare pointers and
// send events to them. The handlers are overridden to note their names in the shared list, which
// lets a test see where an event arrived.
class CRecordingEditComponentsDlg : public CEditComponentsDlg {
 public:
  using CEditComponentsDlg::CEditComponentsDlg;
  using CEditComponentsDlg::m_buttonAddComponent;
  using CEditComponentsDlg::m_buttonAddFlag;
  using CEditComponentsDlg::m_buttonAddProperty;
  using CEditComponentsDlg::m_buttonAddSynchFlag;
  using CEditComponentsDlg::m_buttonApply;
  using CEditComponentsDlg::m_buttonCancel;
  using CEditComponentsDlg::m_buttonDelete;
  using CEditComponentsDlg::m_buttonDeleteFlag;
  using CEditComponentsDlg::m_buttonEditComments;
  using CEditComponentsDlg::m_buttonEditEnums;
  using CEditComponentsDlg::m_buttonEditFlag;
  using CEditComponentsDlg::m_buttonOk;
  using CEditComponentsDlg::m_choiceFlag;
  using CEditComponentsDlg::m_choiceSynchFlag;
  using CEditComponentsDlg::m_choiceType;
  using CEditComponentsDlg::m_menuPopup;
  using CEditComponentsDlg::m_propertyGridFlags;
  using CEditComponentsDlg::m_propertyGridManagerComponents;
  using CEditComponentsDlg::m_sizerButtons;
  using CEditComponentsDlg::m_sizerComponents;
  using CEditComponentsDlg::m_staticTextDescription;
  using CEditComponentsDlg::m_staticTextName;
  using CEditComponentsDlg::m_staticTextType;
  using CEditComponentsDlg::m_staticTextUnit;
  using CEditComponentsDlg::m_textCtrlDescription;
  using CEditComponentsDlg::m_textCtrlName;
  using CEditComponentsDlg::m_textCtrlType;
  using CEditComponentsDlg::m_textCtrlUnit;

 protected:
  // The last argument is the event class that the handler takes: a mouse event for the two
  // right-up handlers, a property grid event for the two about changed flags and a command event
  // for the other twelve. A control added to the connect table needs a line here as well as a row
  // in the table test.
  RECORD_FORM_HANDLER(sEditComponentsCalls, OnEditEnumsClick, wxCommandEvent)
  RECORD_FORM_HANDLER(sEditComponentsCalls, OnEditCommentsClick, wxCommandEvent)
  RECORD_FORM_HANDLER(sEditComponentsCalls, OnCancelClick, wxCommandEvent)
  RECORD_FORM_HANDLER(sEditComponentsCalls, OnOkClick, wxCommandEvent)
  RECORD_FORM_HANDLER(sEditComponentsCalls, OnComponentsRightUp, wxMouseEvent)
  RECORD_FORM_HANDLER(sEditComponentsCalls, OnAddComponentClick, wxCommandEvent)
  RECORD_FORM_HANDLER(sEditComponentsCalls, OnAddPropertyClick, wxCommandEvent)
  RECORD_FORM_HANDLER(sEditComponentsCalls, OnApplyClick, wxCommandEvent)
  RECORD_FORM_HANDLER(sEditComponentsCalls, OnDeleteClick, wxCommandEvent)
  RECORD_FORM_HANDLER(sEditComponentsCalls, OnAddFlagClick, wxCommandEvent)
  RECORD_FORM_HANDLER(sEditComponentsCalls, OnDeleteFlagClick, wxCommandEvent)
  RECORD_FORM_HANDLER(sEditComponentsCalls, OnEditFlagClick, wxCommandEvent)
  RECORD_FORM_HANDLER(sEditComponentsCalls, OnAddSynchFlagClick, wxCommandEvent)
  RECORD_FORM_HANDLER(sEditComponentsCalls, OnFlagsChanged, wxPropertyGridEvent)
  RECORD_FORM_HANDLER(sEditComponentsCalls, OnFlagsChanging, wxPropertyGridEvent)
  RECORD_FORM_HANDLER(sEditComponentsCalls, OnFlagsRightUp, wxMouseEvent)
};

// A window that overrides nothing, its menu swapped for a counting one.
class CCountingMenuDlg : public CEditComponentsDlg {
 public:
  explicit CCountingMenuDlg(wxWindow* parent) : CEditComponentsDlg(parent) {
    // The base constructor has already made a menu. The form deletes whatever the member points to
    // at its end, so the first menu has to be deleted here or nobody would do it.
    delete m_menuPopup;
    m_menuPopup = new CCountingMenu();
    m_menuPopup->Append(wxID_ANY, "Tovrak");
  }
};

// A child that, as it is destroyed with the form, sends the form a right
// press: the form's rows must be gone by then.
class CRightPressAtDestruction : public wxWindow {
 public:
  // As a child window it belongs to the form, which deletes it during its own destruction; tests
  // create it with a bare new and do not delete it.
  explicit CRightPressAtDestruction(wxWindow* parent) : wxWindow(parent, wxID_ANY) {}
  // The parent can still be reached here, because the wxWindow part of this child is destroyed
  // after this body. ProcessEvent works at once, so a row that was still connected would run in
  // the middle of the form's destruction.
  ~CRightPressAtDestruction() override {
    wxMouseEvent press(wxEVT_RIGHT_DOWN);
    press.SetEventObject(GetParent());
    GetParent()->GetEventHandler()->ProcessEvent(press);
  }
};

// Gives the labels in menu order, without mnemonic marks and accelerator text, so they compare as
// plain words.
std::vector<std::string> EditComponentsMenuEntries(wxMenu* menu) {
  std::vector<std::string> entries;
  for (wxMenuItem* item : menu->GetMenuItems()) entries.push_back(item->GetItemLabelText().utf8_string());
  return entries;
}

// Notes every menu the toolkit opens anywhere.
struct CEditComponentsMenuWatch : wxEventFilter {
  CEditComponentsMenuWatch() { wxEvtHandler::AddFilter(this); }
  // wxWidgets keeps the bare pointer to the filter, so it has to be taken out before the object
  // goes away.
  ~CEditComponentsMenuWatch() override { wxEvtHandler::RemoveFilter(this); }
  // A copy would not be registered itself, yet its destructor would try to remove it from the
  // filter list.
  CEditComponentsMenuWatch(const CEditComponentsMenuWatch&) = delete;
  CEditComponentsMenuWatch& operator=(const CEditComponentsMenuWatch&) = delete;
  int FilterEvent(wxEvent& event) override {
    if (event.GetEventType() == wxEVT_MENU_OPEN) ++opened;
    // Skip lets the event go on to its usual handlers: the watch counts and changes nothing.
    return Event_Skip;
  }
  int opened = 0;
};

// Runs a loop of its own until the condition holds (false after ten
// seconds): unlike a yield, it lets a popup's handler yield in turn.
template <typename Condition>
bool EditComponentsRunUntil(Condition done) {
  wxGUIEventLoop loop;
  const wxLongLong deadline = wxGetLocalTimeMillis() + 10000;
  wxTimer poll;
  poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    // Looks every 10 milliseconds and leaves the loop when the condition holds or the deadline has
    // passed. Without the deadline a menu that fails to close would hang the whole run.
    if (done() || wxGetLocalTimeMillis() > deadline) loop.Exit();
  });
  poll.Start(10);
  loop.Run();
  // The loop ends in the same way for both reasons, so the condition is asked once more to tell
  // success from a timeout.
  return done();
}

// Every test builds its own form without a parent and holds it in a local pointer. The form is
// therefore destroyed when the test body ends, before TearDown stops the windows.
class EditComponentsDlgGui : public WxGuiTest {
 protected:
  void SetUp() override {
    // A skip returns from SetUp at once and the test body does not run. TearDown does still run,
    // so StopWindows is also called after a start that returned false.
    if (!StartWindows()) GTEST_SKIP() << "no display";
    sEditComponentsCalls.clear();
    sEditComponentsMenusDeleted = 0;
  }
  void TearDown() override { StopWindows(); }
};

TEST_F(EditComponentsDlgGui, BuildsItsControlTree) {
  auto form = std::make_unique<CRecordingEditComponentsDlg>(nullptr);
  CRecordingEditComponentsDlg& f = *form;
  // Each row gives the depth, a description, the member expected at that place or null, and then
  // the proportion, flags and border of the sizer item. Rows run depth first, so the children of a
  // sizer follow it one level deeper; depth 0 is an item of the form's top sizer. Adding or moving
  // a control in the form means editing the matching row.
  const std::vector<SFormItem> tree = {
      {0, "box H", nullptr, 0, wxEXPAND, 5},
      {1, "static H Edit enums", nullptr, 1, wxALIGN_CENTER, 5},
      {2, "wxButton \"Edit enums\"", f.m_buttonEditEnums, 0, wxALL, 5},
      {2, "wxButton \"Edit Comments\"", f.m_buttonEditComments, 0, wxALL, 5},
      {1, "box H", nullptr, 1, wxEXPAND, 5},
      {0, "box H", nullptr, 1, wxEXPAND, 5},
      {1, "static V Components", nullptr, 1, wxEXPAND, 5},
      {2, "CEditComponentsPropertiesGridManager", f.m_propertyGridManagerComponents, 1, wxALL | wxEXPAND, 5},
      {1, "box V", nullptr, 1, wxEXPAND, 5},
      {2, "static V Edit property", nullptr, 4, wxEXPAND, 5},
      {3, "box H", nullptr, 0, wxEXPAND, 5},
      {4, "wxStaticText \"Name:\"", f.m_staticTextName, 1, wxALL | wxALIGN_CENTER, 5},
      {4, "wxTextCtrl", f.m_textCtrlName, 5, wxALL | wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT, 5},
      {3, "box H", nullptr, 0, wxEXPAND, 5},
      {4, "wxStaticText \"Type:\"", f.m_staticTextType, 1, wxALL | wxALIGN_CENTER, 5},
      {4, "wxTextCtrl", f.m_textCtrlType, 5, wxALL | wxEXPAND, 5},
      {4, "wxChoice", f.m_choiceType, 5, wxALL, 5},
      {3, "box H", nullptr, 0, wxEXPAND, 5},
      {4, "wxStaticText \"Unit:\"", f.m_staticTextUnit, 1, wxALL | wxALIGN_CENTER, 5},
      {4, "wxTextCtrl", f.m_textCtrlUnit, 5, wxALL | wxEXPAND | wxALIGN_CENTER, 5},
      {3, "box V", nullptr, 1, wxEXPAND, 5},
      {4, "wxStaticText \"Description:\"", f.m_staticTextDescription, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5},
      {4, "wxTextCtrl", f.m_textCtrlDescription, 1, wxALL | wxEXPAND | wxALIGN_CENTER, 5},
      {3, "box H", nullptr, 0, wxEXPAND, 5},
      {4, "wxButton \"Add Component\"", f.m_buttonAddComponent, 0, wxALL, 5},
      {4, "wxButton \"Add Property\"", f.m_buttonAddProperty, 0, wxALL, 5},
      {4, "wxButton \"Apply\"", f.m_buttonApply, 0, wxALL, 5},
      {4, "wxButton \"Delete\"", f.m_buttonDelete, 0, wxALL, 5},
      {3, "static V Flags", nullptr, 2, wxEXPAND, 5},
      {4, "box V", nullptr, 1, wxEXPAND, 5},
      {5, "box H", nullptr, 0, wxEXPAND, 5},
      {6, "wxButton \"Add Flag\"", f.m_buttonAddFlag, 0, wxALL, 5},
      {6, "wxChoice", f.m_choiceFlag, 0, wxALL, 5},
      {6, "wxButton \"Delete Flag\"", f.m_buttonDeleteFlag, 0, wxALL, 5},
      {6, "wxButton \"Edit Flag\"", f.m_buttonEditFlag, 0, wxALL, 5},
      {5, "box H", nullptr, 0, wxEXPAND, 5},
      {6, "wxButton \"Add Synch Flag\"", f.m_buttonAddSynchFlag, 0, wxALL, 5},
      {6, "wxChoice", f.m_choiceSynchFlag, 1, wxALL, 5},
      {5, "box V", nullptr, 1, wxEXPAND, 5},
      {6, "wxPropertyGrid", f.m_propertyGridFlags, 1, wxALL | wxEXPAND, 5},
  };
  // The list has no rows for OK and Cancel. It passes through WithButtonRows together with the
  // button sizer, because a standard dialog button sizer arranges its buttons differently from
  // platform to platform.
  lanthorn::test::ExpectControlTree(form.get(), "box V",
                                    lanthorn::test::WithButtonRows(form.get(), tree, f.m_sizerButtons));
  // The member sizers are the ones in the tree.
  wxSizer* topRow = form->GetSizer()->GetItem(size_t{0})->GetSizer();
  EXPECT_EQ(topRow->GetItem(size_t{1})->GetSizer(), f.m_sizerButtons);
  wxSizer* main = form->GetSizer()->GetItem(size_t{1})->GetSizer();
  EXPECT_EQ(main->GetItem(size_t{0})->GetSizer(), f.m_sizerComponents);
  // The standard button sizer recognises these two by their ids, so this check and the id checks
  // below belong together.
  EXPECT_EQ(f.m_sizerButtons->GetAffirmativeButton(), f.m_buttonOk);
  EXPECT_EQ(f.m_sizerButtons->GetCancelButton(), f.m_buttonCancel);
  EXPECT_EQ(f.m_buttonOk->GetId(), wxID_OK);
  EXPECT_EQ(f.m_buttonCancel->GetId(), wxID_CANCEL);
  // The type is shown as text that cannot be typed over; the choice beside it in the same row
  // starts hidden.
  EXPECT_TRUE(f.m_textCtrlType->HasFlag(wxTE_READONLY));
  EXPECT_TRUE(f.m_propertyGridFlags->HasFlag(wxPG_LIMITED_EDITING));

  // The components tree: a manager of its own id, name and styles.
  CEditComponentsPropertiesGridManager* manager = f.m_propertyGridManagerComponents;
  // The manager's parent is the dialog itself, although its sizer lies inside the Components box.
  EXPECT_EQ(manager->GetParent(), form.get());
  EXPECT_EQ(manager->GetId(), 6334);
  EXPECT_EQ(manager->GetName(), "wxPropertyGridManager");
  for (long style : {long{wxPG_SPLITTER_AUTO_CENTER}, long{wxPG_TOOLBAR}, long{wxPG_DESCRIPTION}})
    EXPECT_TRUE(manager->HasFlag(style)) << style;
  // Extra styles are stored apart from the ordinary window flags, so HasFlag would not find this
  // one.
  EXPECT_TRUE(manager->HasExtraStyle(wxPG_EX_MODE_BUTTONS));
}

TEST_F(EditComponentsDlgGui, OpensCentredAtItsSizeWithTheTypeChoiceHidden) {
  auto form = std::make_unique<CRecordingEditComponentsDlg>(nullptr);
  CRecordingEditComponentsDlg& f = *form;
  EXPECT_EQ(form->GetTitle(), "Components Editor");
  EXPECT_EQ(form->GetSize(), wxSize(866, 778));
  // Masking first means that all bits of the default dialog style must be set, while further bits
  // are allowed.
  EXPECT_EQ(form->GetWindowStyleFlag() & wxDEFAULT_DIALOG_STYLE, long{wxDEFAULT_DIALOG_STYLE});
  // The client area leaves out taskbars and the like. On an area 1920 wide that starts at 0 the
  // form is expected at (1920 - 866) / 2 = 527; one pixel of tolerance covers the rounding of odd
  // sizes.
  const wxRect area = wxDisplay(form.get()).GetClientArea();
  EXPECT_NEAR(form->GetPosition().x, area.x + (area.width - 866) / 2, 1);
  EXPECT_NEAR(form->GetPosition().y, area.y + (area.height - 778) / 2, 1);

  ASSERT_NE(f.m_choiceType, nullptr);
  EXPECT_FALSE(f.m_choiceType->IsShown());
  // The three lists hold nothing right after construction, so whoever opens the form has to fill
  // them.
  for (wxChoice* choice : {f.m_choiceType, f.m_choiceFlag, f.m_choiceSynchFlag}) {
    EXPECT_EQ(choice->GetCount(), 0u);
    EXPECT_EQ(choice->GetSelection(), wxNOT_FOUND);
  }
  for (wxTextCtrl* text : {f.m_textCtrlName, f.m_textCtrlType, f.m_textCtrlUnit, f.m_textCtrlDescription})
    EXPECT_TRUE(text->IsEmpty());
  EXPECT_EQ(EditComponentsMenuEntries(f.m_menuPopup), (std::vector<std::string>{"Tovrak", "Nelmir"}));
  for (wxMenuItem* item : f.m_menuPopup->GetMenuItems()) {
    EXPECT_EQ(item->GetKind(), wxITEM_NORMAL);
    EXPECT_TRUE(item->GetHelp().empty());
  }
  EXPECT_TRUE(f.m_menuPopup->GetTitle().empty());
  // Showing a window can trigger a layout, which is why the size is checked a second time
  // afterwards.
  form->Show();
  SaveScreenshot(form.get(), "EditComponentsDlgGui.png");
  // Not fitted: the size stays.
  EXPECT_EQ(form->GetSize(), wxSize(866, 778));
}

TEST_F(EditComponentsDlgGui, SixteenRowsReachTheirHandlers) {
  auto form = std::make_unique<CRecordingEditComponentsDlg>(nullptr);
  CRecordingEditComponentsDlg& f = *form;
  // The source, event type and expected handler of each connection. The property grid for the
  // flags appears three times because three of its events are connected.
  const std::vector<SConnectRow> rows = {
      {f.m_buttonEditEnums, wxEVT_COMMAND_BUTTON_CLICKED, "OnEditEnumsClick"},
      {f.m_buttonEditComments, wxEVT_COMMAND_BUTTON_CLICKED, "OnEditCommentsClick"},
      {f.m_buttonCancel, wxEVT_COMMAND_BUTTON_CLICKED, "OnCancelClick"},
      {f.m_buttonOk, wxEVT_COMMAND_BUTTON_CLICKED, "OnOkClick"},
      {f.m_propertyGridManagerComponents, wxEVT_RIGHT_UP, "OnComponentsRightUp"},
      {f.m_buttonAddComponent, wxEVT_COMMAND_BUTTON_CLICKED, "OnAddComponentClick"},
      {f.m_buttonAddProperty, wxEVT_COMMAND_BUTTON_CLICKED, "OnAddPropertyClick"},
      {f.m_buttonApply, wxEVT_COMMAND_BUTTON_CLICKED, "OnApplyClick"},
      {f.m_buttonDelete, wxEVT_COMMAND_BUTTON_CLICKED, "OnDeleteClick"},
      {f.m_buttonAddFlag, wxEVT_COMMAND_BUTTON_CLICKED, "OnAddFlagClick"},
      {f.m_buttonDeleteFlag, wxEVT_COMMAND_BUTTON_CLICKED, "OnDeleteFlagClick"},
      {f.m_buttonEditFlag, wxEVT_COMMAND_BUTTON_CLICKED, "OnEditFlagClick"},
      {f.m_buttonAddSynchFlag, wxEVT_COMMAND_BUTTON_CLICKED, "OnAddSynchFlagClick"},
      {f.m_propertyGridFlags, wxEVT_PG_CHANGED, "OnFlagsChanged"},
      {f.m_propertyGridFlags, wxEVT_PG_CHANGING, "OnFlagsChanging"},
      {f.m_propertyGridFlags, wxEVT_RIGHT_UP, "OnFlagsRightUp"},
  };
  // The mouse and grid events are sent with their own classes.
  for (const SConnectRow& row : rows) {
    SCOPED_TRACE(row.handler);
    const size_t before = sEditComponentsCalls.size();
    // The event object must be of the class its handler expects, as the handler receives it as
    // that type. That is why the event is not built in one way for all rows.
    if (row.type == wxEVT_RIGHT_UP) {
      wxMouseEvent up(wxEVT_RIGHT_UP);
      up.SetEventObject(row.source);
      row.source->GetEventHandler()->ProcessEvent(up);
    } else if (row.type == wxEVT_PG_CHANGED || row.type == wxEVT_PG_CHANGING) {
      wxPropertyGridEvent changed(row.type, row.source->GetId());
      changed.SetEventObject(row.source);
      row.source->GetEventHandler()->ProcessEvent(changed);
    } else {
      std::unique_ptr<wxEvent> event = lanthorn::test::MakeEvent(row.type, row.source);
      row.source->GetEventHandler()->ProcessEvent(*event);
    }
    // Exactly one new call: none would mean a missing row, two a handler connected twice. An
    // ASSERT is used because back() needs a filled list.
    ASSERT_EQ(sEditComponentsCalls.size(), before + 1);
    EXPECT_EQ(sEditComponentsCalls.back(), row.handler);
  }
  // The text fields and the choices have no rows.
  const size_t called = sEditComponentsCalls.size();
  for (wxWindow* quiet : std::vector<wxWindow*>{f.m_textCtrlName, f.m_textCtrlUnit, f.m_textCtrlDescription}) {
    std::unique_ptr<wxEvent> event = lanthorn::test::MakeEvent(wxEVT_COMMAND_TEXT_UPDATED, quiet);
    quiet->GetEventHandler()->ProcessEvent(*event);
  }
  // Text and choice events are command events, which climb to the parent when a control leaves
  // them unhandled. A row on the dialog itself would therefore be noticed as well.
  for (wxWindow* quiet : std::vector<wxWindow*>{f.m_choiceType, f.m_choiceFlag, f.m_choiceSynchFlag}) {
    std::unique_ptr<wxEvent> event = lanthorn::test::MakeEvent(wxEVT_COMMAND_CHOICE_SELECTED, quiet);
    quiet->GetEventHandler()->ProcessEvent(*event);
  }
  EXPECT_EQ(sEditComponentsCalls.size(), called);
}

// A real right press on the dialog's own area, away from every child: the
// two-item menu opens at the pointer; Escape closes it and nothing happens.
TEST_F(EditComponentsDlgGui, RightPressOnTheDialogShowsTheMenuAtThePointer) {
  auto form = std::make_unique<CRecordingEditComponentsDlg>(nullptr);
  CRecordingEditComponentsDlg& f = *form;
  form->Show();
  // The simulated mouse acts on the real screen, so the form must be visible there before a point
  // on it can be pressed.
  ASSERT_TRUE(PumpUntil([&] { return f.m_buttonOk->IsShownOnScreen(); }));
  // A point of the client area that no child covers (beside OK and Cancel).
  wxPoint free = wxDefaultPosition;
  const wxSize client = form->GetClientSize();
  // Tries every third pixel from (2, 2) on, row by row. Both loops also test the point, so the
  // search ends at the first free one.
  for (int y = 2; y < client.y && free == wxDefaultPosition; y += 3)
    for (int x = 2; x < client.x && free == wxDefaultPosition; x += 3) {
      bool covered = false;
      // Child rectangles are in the client coordinates of the form, the same as x and y. Hidden
      // children are passed over, as they do not catch the mouse.
      for (wxWindow* child : form->GetChildren())
        if (child->IsShown() && child->GetRect().Contains(x, y)) covered = true;
      if (!covered) free = wxPoint(x, y);
    }
  // Without a free point the press would land outside the form or on a control, and the rest of
  // the test would mean nothing.
  ASSERT_NE(free, wxDefaultPosition);

  std::vector<std::vector<std::string>> shown;
  std::vector<wxMenu*> menus;
  wxPoint pointer;
  wxTimer close;
  // An open popup menu holds up the code that showed it, so it is closed from a timer: first the
  // screenshot, then a simulated Escape.
  close.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    SaveScreenshot(form.get(), "EditComponentsDlgMenuGui.png", false);
    wxUIActionSimulator().Char(WXK_ESCAPE);
  });
  // What the menu looks like and where the pointer stands are noted while it opens, since the test
  // goes on only after it has closed. The 300 milliseconds give it time to be painted before the
  // screenshot.
  form->Bind(wxEVT_MENU_OPEN, [&](wxMenuEvent& event) {
    shown.push_back(EditComponentsMenuEntries(event.GetMenu()));
    menus.push_back(event.GetMenu());
    pointer = wxGetMousePosition();
    close.StartOnce(300);
  });
  bool closed = false;
  form->Bind(wxEVT_MENU_CLOSE, [&](wxMenuEvent& event) {
    closed = true;
    // Lets the toolkit go on with its own handling of the closing menu.
    event.Skip();
  });
  const wxPoint at = form->ClientToScreen(free);
  wxUIActionSimulator mouse;
  mouse.MouseMove(at);
  // Simulated moves arrive with a delay. Pressing before the pointer is there would open the menu
  // somewhere else or not at all.
  ASSERT_TRUE(PumpUntil([&] { return wxGetMousePosition() == at; }));
  mouse.MouseDown(wxMOUSE_BTN_RIGHT);
  // The press is handled inside this loop, which must not be a plain yield, because the popup
  // needs to yield in turn.
  ASSERT_TRUE(EditComponentsRunUntil([&] { return closed; }));
  // Released after the menu has closed, so that the release cannot pick an entry and the button is
  // not left held down for later tests.
  mouse.MouseUp(wxMOUSE_BTN_RIGHT);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], (std::vector<std::string>{"Tovrak", "Nelmir"}));
  // It has to be the form's own menu object, not a second one with equal labels.
  EXPECT_EQ(menus[0], f.m_menuPopup);
  EXPECT_EQ(pointer, at);
  // None of the recorded handlers ran: the press itself is not one of the sixteen rows, and Escape
  // chooses nothing.
  EXPECT_TRUE(sEditComponentsCalls.empty());
}

// The form deletes its menu once; a window deriving from it does not.
TEST_F(EditComponentsDlgGui, TheFormDeletesItsMenuOnce) {
  auto form = std::make_unique<CCountingMenuDlg>(nullptr);
  // Swapping the menus has not been counted, because the first one was a plain wxMenu.
  EXPECT_EQ(sEditComponentsMenusDeleted, 0);
  // The count goes from 0 to exactly 1. A destructor in the deriving window that deleted the menu
  // again would make it 2.
  form.reset();
  EXPECT_EQ(sEditComponentsMenusDeleted, 1);
}

// A right press reaching the form while its children are destroyed finds
// no row: no menu opens (the menu is gone by then).
TEST_F(EditComponentsDlgGui, NoRightPressRowOutlivesTheMenu) {
  // Declared before the form, so it is still listening while the form is destroyed and is removed
  // last.
  CEditComponentsMenuWatch watch;
  auto form = std::make_unique<CRecordingEditComponentsDlg>(nullptr);
  // The form owns this child from here on; deleting it in the test as well would delete it twice.
  new CRightPressAtDestruction(form.get());
  form->Show();
  // The form goes first through its own destructor and then through that of wxWindow. The child
  // sends its press on the way, and the watch would count a menu opened by it.
  form.reset();
  EXPECT_EQ(watch.opened, 0);
}

// A window that overrides nothing closes with OK and with Cancel.
TEST_F(EditComponentsDlgGui, OkAndCancelCloseThroughTheDialog) {
  for (int button : {wxID_OK, wxID_CANCEL}) {
    SCOPED_TRACE(button);
    // The plain dialog is used here and not the recording one, whose overrides take the place of
    // the handling under test. Each button gets a fresh form, since a modal run ends with the
    // first click.
    auto form = std::make_unique<CEditComponentsDlg>(nullptr);
    wxTimer fallback;
    // If the click does not close the dialog, this ends it after 20 seconds with -1, which matches
    // neither button, so the test fails instead of hanging.
    fallback.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { form->EndModal(-1); });
    fallback.StartOnce(20000);
    // ShowModal does not return until the dialog closes, so the click is queued beforehand and is
    // delivered once the modal loop runs.
    form->CallAfter([&] {
      wxWindow* target = form->FindWindow(button);
      wxCommandEvent click(wxEVT_COMMAND_BUTTON_CLICKED, button);
      click.SetEventObject(target);
      target->GetEventHandler()->ProcessEvent(click);
    });
    // The return value is the id of the button that closed the dialog, which tells a close by OK
    // from a close by Cancel.
    EXPECT_EQ(form->ShowModal(), button);
  }
}

}  // namespace edit_components_dlg_gui_test
