// The sound browser on a display: its form's controls, sheets and help page,
// the shell that shows how to get sound packs and lets every event go on,
// and the sound row of a property grid whose button opens it modally. The
// browser on its Help page is captured to screenshots/SoundBrowserGui.png
// beside the test binary.
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/bmpbuttn.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/grid.h>
#include <wx/propgrid/editors.h>
#include <wx/propgrid/propgrid.h>
#include <wx/slider.h>
#include <wx/srchctrl.h>
#include <wx/stattext.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "Forms/SoundsWindowForm.h"
#include "SoundManager/SoundManagerWindow.h"
#include "SoundManager/SoundProperty.h"
#include "Utils/BitmapResources.h"
#include "formTable.h"
#include "propertyRowTyping.h"
#include "soundBrowserSeen.h"
#include "wxGuiTest.h"

namespace sound_browser_gui {

using lanthorn::test::PumpUntil;

// Drives the sound browser on a real display at three levels: the bare form, the browser derived
// from it, and the property row whose button opens it modally. One fixture starts the toolkit and
// owns a frame; a second adds a property grid with a single sound row holding "foghorn" and a list
// of reported changes. Browser events run through a recording subclass that notes which handler
// ran and whether it skipped the event. Modal runs need outside help, since the click that opens
// the dialog does not return until the dialog has ended, so the closing action is passed in as a
// callback.
const char kMessage[] =
    "Enable the BRUM_USE_SOUNDPACK_XML define and recompile the editor to benefit from this feature.";

using lanthorn::test::CSoundsFormView;

using CFormView = CSoundsFormView<CSoundsWindowForm>;

// The browser with each handler noting its name and whether the browser's
// own handler let the event go on.
class CRecordingBrowser : public CSoundsFormView<CSoundManagerWindow> {
 public:
  using CSoundsFormView<CSoundManagerWindow>::CSoundsFormView;

  // Filled after the browser's own handler has returned, in the order in which handlers finish.
  // Tests clear it before a step whose calls they want to compare exactly.
  std::vector<std::string> calls;
  std::vector<std::string> kept;  // handlers that did not let the event go on

// The skipped flag is cleared before the base handler runs, so a true flag afterwards can only
// come from that handler. A base handler that does nothing would therefore land its name in kept,
// because an event that is not skipped stops there. The stringised name has to match the handler
// names used in the connection table below.
#define SOUND_BROWSER_RECORD(handler, Event)           \
  void handler(Event& event) override {                \
    event.Skip(false);                                 \
    CSoundManagerWindow::handler(event);               \
    calls.push_back(#handler);                         \
    if (!event.GetSkipped()) kept.push_back(#handler); \
  }
  SOUND_BROWSER_RECORD(OnSearchCancel, wxCommandEvent)
  SOUND_BROWSER_RECORD(OnSearchText, wxCommandEvent)
  SOUND_BROWSER_RECORD(OnFilterChanged, wxCommandEvent)
  SOUND_BROWSER_RECORD(OnPlay, wxCommandEvent)
  SOUND_BROWSER_RECORD(OnPlayUpdateUI, wxUpdateUIEvent)
  SOUND_BROWSER_RECORD(OnStop, wxCommandEvent)
  SOUND_BROWSER_RECORD(OnStopUpdateUI, wxUpdateUIEvent)
  SOUND_BROWSER_RECORD(OnRefresh, wxCommandEvent)
  SOUND_BROWSER_RECORD(OnVolumeScroll, wxScrollEvent)
  SOUND_BROWSER_RECORD(OnVolumeUpdateUI, wxUpdateUIEvent)
  SOUND_BROWSER_RECORD(OnNotebookPage, wxAuiNotebookEvent)
  SOUND_BROWSER_RECORD(OnGridLeftDClick, wxGridEvent)
  SOUND_BROWSER_RECORD(OnGridRightDClick, wxGridEvent)
  SOUND_BROWSER_RECORD(OnGridKeyDown, wxKeyEvent)
#undef SOUND_BROWSER_RECORD
};

// Compares pixels rather than bitmap handles, since a button may hold its own copy of an icon. The
// colour data is three bytes per pixel, so a 16 by 16 icon compares 768 bytes; transparency lives
// in a separate buffer and is not looked at.
bool SameImage(const wxBitmap& a, const wxBitmap& b) {
  const wxImage left = a.ConvertToImage();
  const wxImage right = b.ConvertToImage();
  // The order of the conditions matters: both images have to be valid before their sizes mean
  // anything, and the sizes have to agree before one length, taken from the left image, fits both
  // buffers.
  return left.IsOk() && right.IsOk() && left.GetSize() == right.GetSize() &&
         std::memcmp(left.GetData(), right.GetData(), size_t(left.GetWidth()) * left.GetHeight() * 3) == 0;
}

class SoundBrowserGui : public WxGuiTest {
 protected:
  // A skip leaves mFrame null and the test body is not run, but TearDown still is; deleting a null
  // frame there does nothing.
  void SetUp() override {
    if (!StartWindows()) GTEST_SKIP() << "no display";
    mFrame = new wxFrame(nullptr, wxID_ANY, "SoundBrowserGui", wxPoint(40, 40), wxSize(1100, 560));
  }
  void TearDown() override {
    // Deleting the frame takes its child windows with it. The yield comes after that and before
    // the toolkit stops, so that work left over from the deletion can still be handled.
    delete mFrame;
    YieldToToolkit();
    StopWindows();
  }

  // A click at a point of a window through the display server.
  static void ClickAt(wxWindow* window, const wxPoint& client) {
    // The simulator works in screen coordinates, so the point is converted first. Moving the
    // pointer is asynchronous: a click sent before the pointer has arrived could land on another
    // window, hence the wait. A failed wait returns from this helper alone, not from the calling
    // test.
    const wxPoint at = window->ClientToScreen(client);
    wxUIActionSimulator mouse;
    mouse.MouseMove(at);
    ASSERT_TRUE(PumpUntil([&] { return wxGetMousePosition() == at; }));
    mouse.MouseClick();
  }

  wxFrame* mFrame = nullptr;
};

// Flattens the form's sizer tree and compares it with a table in order. Depth 0 is the form's own
// sizer, which holds the row and the notebook; depth 1 is the content of the row. The row itself
// is a sizer and not a window, so its entry expects a null window.
TEST_F(SoundBrowserGui, FormRowHoldsSearchFiltersButtonsAndVolumeOverTheNotebook) {
  auto* form = new CFormView(mFrame, wxID_ANY, "Form", wxDefaultPosition, wxSize(1019, 445),
                             wxCAPTION | wxCLOSE_BOX | wxRESIZE_BORDER);
  std::vector<lanthorn::test::SBuiltItem> built;
  lanthorn::test::WalkSizer(form->GetSizer(), 0, built);
  const struct {
    int depth;
    wxWindow* member;
  } expected[] = {
      {0, nullptr},
      {1, form->m_searchCtrl},
      {1, form->m_staticTextGroup},
      {1, form->m_choiceGroup},
      {1, form->m_staticTextBank},
      {1, form->m_choiceBank},
      {1, form->m_bpButtonPlay},
      {1, form->m_bpButtonStop},
      {1, form->m_bpButtonRefresh},
      {1, form->m_sliderVolume},
      {0, form->m_notebook},
  };
  // Has to be fatal: the loop below indexes both lists with the same counter, and a shorter table
  // would be read past its end.
  ASSERT_EQ(built.size(), std::size(expected));
  for (size_t i = 0; i < built.size(); ++i) {
    EXPECT_EQ(built[i].depth, expected[i].depth) << i;
    EXPECT_EQ(built[i].window, expected[i].member) << i;
  }
  EXPECT_EQ(built[0].what, "box H");

  // The cancel button shows once there is something to cancel. (GTK's
  // search entry keeps its search icon whatever the form asks.)
  form->m_searchCtrl->ChangeValue("horn");
  // ChangeValue puts "horn" in the box without raising a text event, so this looks at the
  // control's state alone.
  EXPECT_TRUE(form->m_searchCtrl->IsCancelButtonVisible());
  EXPECT_EQ(form->m_staticTextGroup->GetLabel(), "Group Filter");
  EXPECT_EQ(form->m_staticTextBank->GetLabel(), "Bank filter");
  EXPECT_EQ(form->m_choiceGroup->GetCount(), 0u);
  EXPECT_EQ(form->m_choiceBank->GetCount(), 0u);
  const struct {
    wxBitmapButton* button;
    const char* icon;
  } icons[] = {{form->m_bpButtonPlay, "sound_play"},
               {form->m_bpButtonStop, "sound_stop"},
               {form->m_bpButtonRefresh, "sound_refresh"}};
  // The resource is checked before the comparison so that a missing icon is reported as such and
  // not as a difference between button and resource.
  for (const auto& icon : icons) {
    ASSERT_TRUE(GetBitmapResource(icon.icon).IsOk()) << icon.icon;
    EXPECT_TRUE(SameImage(icon.button->GetBitmapLabel(), GetBitmapResource(icon.icon))) << icon.icon;
  }
  EXPECT_EQ(form->m_sliderVolume->GetMin(), 0);
  EXPECT_EQ(form->m_sliderVolume->GetMax(), 100);
  EXPECT_EQ(form->m_sliderVolume->GetValue(), 50);
  EXPECT_FALSE(form->m_sliderVolume->HasFlag(wxSL_VERTICAL));

  // The form's own help text, a doubled "&" shown as one.
  EXPECT_EQ(
      form->m_staticTextHelp->GetLabelText(),
      "Double Left Click Row - Select & Close\nDouble Right Click Row - Play\nESC (on grid) - Close\n"
      "Other keys (on grid) - filter\n\nThe search box supports regular expressions.\n\nThe group and "
      "bank filters apply to both the Sounds and the Events sheets.\n\nHit the refresh button to reload "
      "the soundpack (if it changes while the editor is running).");

  // Centred on its parent on both axes.
  const wxRect parent = mFrame->GetScreenRect();
  const wxRect own = form->GetScreenRect();
  // Compares centre points with one pixel of tolerance because halves are rounded down. A form
  // 1019 wide in a frame 1100 wide leaves 81 spare pixels: placed at offset 40, its centre is 40 +
  // 509 = 549 against 550.
  EXPECT_NEAR(own.x + own.width / 2, parent.x + parent.width / 2, 1);
  EXPECT_NEAR(own.y + own.height / 2, parent.y + parent.height / 2, 1);
  form->Destroy();
}

// Checks the notebook page by page against a table in page order. The two sheets share their size,
// labels and alignment and differ in two settings: Sounds is read-only with movable columns,
// Events is editable with fixed ones.
TEST_F(SoundBrowserGui, SheetsAreFiveByFiveWithTheirOwnEditingAndColumnMoves) {
  auto* form = new CFormView(mFrame, wxID_ANY, "Form", wxDefaultPosition, wxSize(1019, 445), wxCAPTION);
  ASSERT_EQ(form->m_notebook->GetPageCount(), 3u);
  const struct {
    const char* page;
    wxWindow* window;
    wxGrid* grid;  // null for the help page
    bool editable;
    bool columnsMove;
  } pages[] = {
      {"Sounds", form->m_gridSounds, form->m_gridSounds, false, true},
      {"Events", form->m_gridEvents, form->m_gridEvents, true, false},
      {"Help", form->m_staticTextHelp, nullptr, false, false},
  };
  for (size_t i = 0; i < std::size(pages); ++i) {
    SCOPED_TRACE(pages[i].page);
    EXPECT_EQ(form->m_notebook->GetPageText(i), pages[i].page);
    EXPECT_EQ(form->m_notebook->GetPage(i), pages[i].window);
    wxGrid* grid = pages[i].grid;
    // The help page is a plain text control, so the grid checks that follow do not apply to it.
    if (!grid) continue;
    EXPECT_EQ(grid->GetNumberRows(), 5);
    EXPECT_EQ(grid->GetNumberCols(), 5);
    EXPECT_EQ(grid->IsEditable(), pages[i].editable);
    EXPECT_EQ(grid->CanDragColMove(), pages[i].columnsMove);
    EXPECT_TRUE(grid->GridLinesEnabled());
    EXPECT_FALSE(grid->CanDragGridSize());
    EXPECT_TRUE(grid->CanDragColSize(0));
    EXPECT_TRUE(grid->CanDragRowSize(0));
    EXPECT_EQ(grid->GetColLabelSize(), 30);
    EXPECT_EQ(grid->GetRowLabelSize(), 80);
    // Out-parameters reused by the three alignment queries below; each query overwrites both
    // before they are compared.
    int horizontal = 0, vertical = 0;
    grid->GetColLabelAlignment(&horizontal, &vertical);
    EXPECT_EQ(horizontal, wxALIGN_CENTER);
    EXPECT_EQ(vertical, wxALIGN_CENTER);
    grid->GetRowLabelAlignment(&horizontal, &vertical);
    EXPECT_EQ(horizontal, wxALIGN_CENTER);
    EXPECT_EQ(vertical, wxALIGN_CENTER);
    grid->GetDefaultCellAlignment(&horizontal, &vertical);
    EXPECT_EQ(horizontal, wxALIGN_LEFT);
    EXPECT_EQ(vertical, wxALIGN_TOP);
    for (int row = 0; row < 5; ++row)
      for (int col = 0; col < 5; ++col) EXPECT_TRUE(grid->GetCellValue(row, col).empty());
  }
  // Pages count from 0, so 2 is Help: the form opens on its last page, not on the first one added.
  EXPECT_EQ(form->m_notebook->GetSelection(), 2);
  form->Destroy();
}

// Contrasts the derived browser with the bare form: it keeps the id it was given, but its title is
// "Sounds" whatever was passed, and its help page shows the build message in place of the form's
// usage text.
TEST_F(SoundBrowserGui, BrowserIsTheSoundsShellOnItsHelpPage) {
  mFrame->Show();
  auto* browser = new CRecordingBrowser(mFrame, 4321, "Pick a sound");
  EXPECT_EQ(browser->GetTitle(), "Sounds");
  EXPECT_EQ(browser->GetId(), 4321);
  EXPECT_EQ(browser->GetSize(), wxSize(1019, 445));
  for (long flag : {wxCAPTION, wxSYSTEM_MENU, wxCLOSE_BOX, wxRESIZE_BORDER})
    EXPECT_TRUE(browser->HasFlag(flag)) << flag;
  EXPECT_EQ(browser->m_notebook->GetSelection(), 2);
  EXPECT_EQ(browser->m_notebook->GetPageText(2), "Help");
  EXPECT_EQ(browser->m_staticTextHelp->GetLabelText(), kMessage);
  EXPECT_TRUE(browser->IsReady());
  // The browser does not keep a selection: a name set here reads back as empty. The property row
  // depends on this when the dialog ends with OK, where the empty text becomes its value.
  browser->SetSelectedSound("foghorn");
  EXPECT_EQ(browser->GetSelectedSound(), "");
  SaveScreenshot(browser, "SoundBrowserGui.png");
  browser->Destroy();
}

// Checks the wiring between controls and handlers from a table of source, event type and handler
// name. With the scroll and sheet rows added below, it holds 11 + 9 + 6 = 26 connections.
TEST_F(SoundBrowserGui, EveryHandlerLetsItsEventGoOn) {
  auto* browser = new CRecordingBrowser(mFrame, wxID_ANY, "");
  CRecordingBrowser& b = *browser;
  std::vector<lanthorn::test::SConnectRow> rows = {
      {b.m_searchCtrl, wxEVT_SEARCHCTRL_CANCEL_BTN, "OnSearchCancel"},
      {b.m_searchCtrl, wxEVT_TEXT, "OnSearchText"},
      {b.m_choiceGroup, wxEVT_CHOICE, "OnFilterChanged"},
      {b.m_choiceBank, wxEVT_CHOICE, "OnFilterChanged"},
      {b.m_bpButtonPlay, wxEVT_BUTTON, "OnPlay"},
      {b.m_bpButtonPlay, wxEVT_UPDATE_UI, "OnPlayUpdateUI"},
      {b.m_bpButtonStop, wxEVT_BUTTON, "OnStop"},
      {b.m_bpButtonStop, wxEVT_UPDATE_UI, "OnStopUpdateUI"},
      {b.m_bpButtonRefresh, wxEVT_BUTTON, "OnRefresh"},
      {b.m_sliderVolume, wxEVT_UPDATE_UI, "OnVolumeUpdateUI"},
      {b.m_notebook, wxEVT_AUINOTEBOOK_PAGE_CHANGED, "OnNotebookPage"},
  };
  // The slider reports its movements through nine separate event types, and one handler has to be
  // connected to each of them; a type left out of the form would show up here as a missing call.
  for (wxEventType scroll : {wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM, wxEVT_SCROLL_LINEUP,
                             wxEVT_SCROLL_LINEDOWN, wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN,
                             wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED})
    rows.push_back({b.m_sliderVolume, scroll, "OnVolumeScroll"});
  // Both sheets share the same three handlers, so the recorded name alone does not tell which grid
  // raised the event.
  for (wxGrid* sheet : {b.m_gridSounds, b.m_gridEvents}) {
    rows.push_back({sheet, wxEVT_GRID_CELL_LEFT_DCLICK, "OnGridLeftDClick"});
    rows.push_back({sheet, wxEVT_GRID_CELL_RIGHT_DCLICK, "OnGridRightDClick"});
    rows.push_back({sheet, wxEVT_KEY_DOWN, "OnGridKeyDown"});
  }
  lanthorn::test::ExpectConnectTable(rows, b.calls);
  // The message is evaluated only if the expectation fails, which means that kept has an entry, so
  // front() is not called on an empty list.
  EXPECT_TRUE(b.kept.empty()) << b.kept.front();

  // Events the controls raise themselves reach the same handlers: typing a
  // search and turning the notebook's page.
  b.calls.clear();
  // SetValue, unlike ChangeValue, raises a text event. Turning to page 0 raises a page event
  // because the browser starts on page 2; selecting the current page again would raise none.
  b.m_searchCtrl->SetValue("horn");
  b.m_notebook->SetSelection(0);
  EXPECT_EQ(b.calls, (std::vector<std::string>{"OnSearchText", "OnNotebookPage"}));
  EXPECT_TRUE(b.kept.empty());
  // The sheets stay empty whatever was searched.
  EXPECT_TRUE(b.m_gridSounds->GetCellValue(0, 0).empty());

  // Once the form is going, no handler runs.
  b.m_connections.DisconnectAll();
  // The list still holds the two calls from the step above, so it is emptied before the next
  // change. The new text would be recorded as OnSearchText if a connection were left.
  b.calls.clear();
  b.m_searchCtrl->SetValue("gull");
  EXPECT_TRUE(b.calls.empty());
  browser->Destroy();
}

// ---- the sound row of a property grid ----

class SoundPropertyGui : public SoundBrowserGui {
 protected:
  // The base SetUp may skip, but that only returns from the base function. Without the check
  // below, the grid would be created with a null frame. The wait at the end is needed because the
  // tests click at screen positions, which mean nothing until the grid is on screen.
  void SetUp() override {
    SoundBrowserGui::SetUp();
    if (IsSkipped()) return;
    mGrid = new wxPropertyGrid(mFrame, wxID_ANY, wxDefaultPosition, mFrame->GetClientSize());
    mRow = mGrid->Append(new wxSoundProperty("SoundName", wxPG_LABEL, "foghorn"));
    // Records the value carried by each change event, so tests can tell an accepted edit from one
    // that left the value alone. Skipping lets other handlers see the event as well.
    mGrid->Bind(wxEVT_PG_CHANGED, [this](wxPropertyGridEvent& event) {
      mChanges.push_back(event.GetValue().GetString());
      event.Skip();
    });
    mFrame->Show();
    ASSERT_TRUE(PumpUntil([&] { return mGrid->IsShownOnScreen(); }));
  }

  // A click on the editor's button, through the display server.
  void PressButton() {
    // The property grid creates editor controls only for the selected property, so the row is
    // selected before its button is asked for. The button is the secondary control; the text field
    // is the primary one.
    mGrid->SelectProperty(mRow, true);
    wxWindow* button = mGrid->GetEditorControlSecondary();
    ASSERT_NE(button, nullptr);
    const wxSize size = button->GetClientSize();
    ClickAt(button, wxPoint(size.x / 2, size.y / 2));
    // The click runs the browser's modal loop inside this yield.
    wxTheApp->Yield(true);
  }

  wxPropertyGrid* mGrid = nullptr;
  wxPGProperty* mRow = nullptr;
  std::vector<wxString> mChanges;
};

// Creates the row through the toolkit's run-time class information, using nothing but its class
// name. That path goes through the default constructor, hence the empty value, unlike mRow, which
// was built with "foghorn".
TEST_F(SoundPropertyGui, IsMadeByClassNameWithAnEmptyValueAndTheTextButtonEditor) {
  const wxClassInfo* info = wxClassInfo::FindClass("wxSoundProperty");
  ASSERT_NE(info, nullptr);
  EXPECT_TRUE(info->IsKindOf(wxCLASSINFO(wxPGProperty)));
  // This row is never appended to a grid, so the test owns it and deletes it. mRow belongs to
  // mGrid, which deletes it together with its other properties.
  std::unique_ptr<wxObject> made(info->CreateObject());
  auto* row = dynamic_cast<wxSoundProperty*>(made.get());
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->GetValue().GetString(), "");
  EXPECT_EQ(mRow->GetEditorClass(), wxPGEditor_TextCtrlAndButton);
  EXPECT_EQ(mRow->GetLabel(), "SoundName");
  EXPECT_EQ(mRow->GetName(), "SoundName");
  EXPECT_EQ(mRow->GetValueAsString(), "foghorn");
}

// Calls the conversions directly, so the row's stored value is not touched. The comparison is
// exact: a capital letter or a trailing space counts as a change, and an empty text is a value
// like another. When nothing differs, the call returns false and the variant keeps its content.
TEST_F(SoundPropertyGui, TextBecomesTheValueOnlyWhenItDiffers) {
  const struct {
    const char* text;
    bool changed;
  } cases[] = {
      {"foghorn", false}, {"Foghorn", true}, {"foghorn ", true}, {"", true}, {"sfx\\bell", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    wxVariant value("foghorn");
    EXPECT_EQ(mRow->StringToValue(value, c.text, 0), c.changed);
    EXPECT_EQ(value.GetString(), c.changed ? wxString(c.text) : wxString("foghorn"));
    wxVariant shown(c.text);
    EXPECT_EQ(mRow->ValueToString(shown, 0), c.text);
  }
}

TEST_F(SoundPropertyGui, TypingANameStoresItAndTheSameNameAgainReportsNoChange) {
  lanthorn::test::TypeInRow(mGrid, mRow, "gullcry");
  ASSERT_TRUE(PumpUntil([&] { return mChanges.size() == 1; }));
  EXPECT_EQ(mChanges[0], "gullcry");
  EXPECT_EQ(mRow->GetValueAsString(), "gullcry");

  lanthorn::test::TypeInRow(mGrid, mRow, "gullcry");
  // There is no event to wait for when the expected result is that nothing happens, so a few
  // rounds of the event loop give a late change event the chance to arrive before the count is
  // checked.
  for (int i = 0; i < 5; ++i) wxTheApp->Yield(true);
  EXPECT_EQ(mChanges.size(), 1u);
  EXPECT_EQ(mRow->GetValueAsString(), "gullcry");
}

// Both ways of closing run against the same row, one after the other, so the second pass also
// shows that the first left the value and the change list as they were.
TEST_F(SoundPropertyGui, ButtonOpensTheModalBrowserAndClosingItLeavesTheValue) {
  const struct {
    const char* how;
    std::function<void(wxDialog*)> close;
  } closings[] = {
      {"close box", [](wxDialog* dialog) { dialog->Close(); }},
      {"Escape",
       [](wxDialog* dialog) {
         // The keyboard goes where the pointer rests.
         const wxRect area = dialog->GetScreenRect();
         wxUIActionSimulator keys;
         keys.MouseMove(area.GetPosition() + wxPoint(area.width / 2, area.height / 2));
         keys.Char(WXK_ESCAPE);
       }},
  };
  for (const auto& closing : closings) {
    SCOPED_TRACE(closing.how);
    // The dialog's details are gathered while it is open, because by the time this call returns
    // the dialog may already be destroyed. From here on its pointer serves as an address to search
    // for in the window list and is not dereferenced.
    const lanthorn::test::SSoundBrowserSeen seen =
        lanthorn::test::RunSoundBrowser([&] { PressButton(); }, closing.close);
    ASSERT_NE(seen.dialog, nullptr);
    EXPECT_EQ(seen.title, "Sounds");
    EXPECT_EQ(seen.size, wxSize(1019, 445));
    EXPECT_EQ(seen.pageName, "Help");
    EXPECT_EQ(seen.help, kMessage);
    // The browser is gone, destroyed once closed; the value stays.
    EXPECT_TRUE(PumpUntil([&] { return !wxTopLevelWindows.Find(seen.dialog); }));
    EXPECT_EQ(mRow->GetValueAsString(), "foghorn");
    EXPECT_TRUE(mChanges.empty());
  }
}

// Hands events straight to the row's handler, which has to return false for those that do not come
// from the editor's button. The last case is a button event whose id differs from the text
// field's.
TEST_F(SoundPropertyGui, OnlyTheEditorsButtonOpensTheBrowser) {
  mGrid->SelectProperty(mRow, true);
  wxWindow* text = mGrid->GetEditorControl();
  ASSERT_NE(text, nullptr);
  const struct {
    const char* what;
    wxEventType type;
    int id;
  } events[] = {
      {"text change", wxEVT_TEXT, text->GetId()},
      {"Enter", wxEVT_TEXT_ENTER, text->GetId()},
      {"other button", wxEVT_BUTTON, text->GetId() + 1000},
  };
  bool opened = false;
  wxTimer watch;
  // Keeps a failure from hanging the run. A browser opened by mistake would block inside OnEvent
  // with its own modal loop; the timer still fires in that loop, notes the dialog and ends it, so
  // the test fails on the flag instead.
  watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    for (wxWindow* top : wxTopLevelWindows)
      if (auto* dialog = dynamic_cast<wxDialog*>(top); dialog && dialog->IsModal()) {
        opened = true;
        dialog->EndModal(wxID_CANCEL);
      }
  });
  watch.Start(20);
  for (const auto& e : events) {
    SCOPED_TRACE(e.what);
    wxCommandEvent event(e.type, e.id);
    EXPECT_FALSE(mRow->OnEvent(mGrid, text, event));
  }
  watch.Stop();
  EXPECT_FALSE(opened);
  EXPECT_EQ(mRow->GetValueAsString(), "foghorn");
}

// The browser ends with OK only when something other than its own controls
// ends it: the row then takes the browser's empty selection.
TEST_F(SoundPropertyGui, BrowserEndedWithOkGivesItsEmptySelection) {
  // Ending the dialog with wxID_OK makes the row read the browser's selection. That is empty and
  // differs from "foghorn", so one change event is reported and the old name is lost.
  const lanthorn::test::SSoundBrowserSeen seen = lanthorn::test::RunSoundBrowser(
      [&] { PressButton(); }, [](wxDialog* dialog) { dialog->EndModal(wxID_OK); });
  ASSERT_NE(seen.dialog, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return mChanges.size() == 1; }));
  EXPECT_EQ(mChanges[0], "");
  EXPECT_EQ(mRow->GetValueAsString(), "");
}

}  // namespace sound_browser_gui
