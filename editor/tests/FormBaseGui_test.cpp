// A form built the way every generated form is: its handlers skip by default
// so the dialog's own buttons still work, one handler serves several rows,
// its connections go before its controls, a fixed size is kept and a fitted
// form takes its sizer's size; and the sizer flags of the forms add without
// the toolkit's assertions.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include "Forms/FormBase.h"
#include "wxGuiTest.h"

namespace {

// The form: a check box, a slider whose two scroll rows share a handler, a
// text control with Enter, and OK and Cancel in a standard button sizer.
class CSampleFormDlg : public wxDialog {
 public:
  // Builds in a fixed order: controls and sizers first, then the fit, then the connect table,
  // since a row needs a control that already exists. The handlers are given as pointers to virtual
  // members of this class, so an override in a derived window is reached through the same rows
  // without connecting anything again.
  CSampleFormDlg(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& title = "Sample form",
                 const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                 long style = wxDEFAULT_DIALOG_STYLE)
      : wxDialog(parent, id, title, pos, size, style) {
    SetSizeHints(wxDefaultSize, wxDefaultSize);
    auto* sizerTop = new wxBoxSizer(wxVERTICAL);
    m_checkBoxLogScale = new wxCheckBox(this, wxID_ANY, "Log scale", wxDefaultPosition, wxDefaultSize, 0);
    // Controls go in through FormAdd and not through the sizer's own Add, because several rows
    // below combine wxEXPAND with an alignment flag, a pair that wxWidgets reports with an
    // assertion when it is added directly.
    FormAdd(sizerTop, m_checkBoxLogScale, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    m_sliderValue =
        new wxSlider(this, wxID_ANY, 50, 0, 100, wxDefaultPosition, wxDefaultSize, wxSL_HORIZONTAL);
    FormAdd(sizerTop, m_sliderValue, 0, wxALL | wxEXPAND | wxALIGN_CENTER, 5);
    // wxTE_PROCESS_ENTER makes the control send wxEVT_COMMAND_TEXT_ENTER; without it Enter is left
    // to the dialog's default button.
    m_textCtrlName = new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER);
    m_textCtrlName->SetMaxLength(32);
    FormAdd(sizerTop, m_textCtrlName, 0, wxALL | wxEXPAND, 5);
    m_sizerButtons = new wxStdDialogButtonSizer();
    m_buttonOK = new wxButton(this, wxID_OK, "");
    m_sizerButtons->AddButton(m_buttonOK);
    m_buttonCancel = new wxButton(this, wxID_CANCEL, "");
    m_sizerButtons->AddButton(m_buttonCancel);
    // Realize comes after the last AddButton: AddButton only remembers the buttons by their ids,
    // and Realize puts them into the sizer in the platform's order.
    m_sizerButtons->Realize();
    FormAdd(sizerTop, m_sizerButtons, 0, wxALL | wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT, 5);
    // Forms built without a fixed size fit their sizer.
    FormSetSizer(this, sizerTop, size == wxDefaultSize, true);

    // The last argument is the object the handler is called on. It is the form here, while the row
    // itself sits on the control that sends the event.
    m_connections.Connect(m_buttonOK, wxEVT_COMMAND_BUTTON_CLICKED,
                          wxCommandEventHandler(CSampleFormDlg::OnOKClick), this);
    m_connections.Connect(m_checkBoxLogScale, wxEVT_COMMAND_CHECKBOX_CLICKED,
                          wxCommandEventHandler(CSampleFormDlg::OnLogScaleChecked), this);
    m_connections.Connect(m_sliderValue, wxEVT_SCROLL_THUMBTRACK,
                          wxScrollEventHandler(CSampleFormDlg::OnValueScroll), this);
    // A drag sends THUMBTRACK many times and CHANGED when the value settles. Both rows name the
    // same handler, which has to look at the event type if it wants to tell them apart.
    m_connections.Connect(m_sliderValue, wxEVT_SCROLL_CHANGED,
                          wxScrollEventHandler(CSampleFormDlg::OnValueScroll), this);
    m_connections.Connect(m_textCtrlName, wxEVT_COMMAND_TEXT_ENTER,
                          wxCommandEventHandler(CSampleFormDlg::OnNameEnter), this);
    // The close event is sent to the form itself, so this row has no separate control or sink.
    m_connections.ConnectOwn(this, wxEVT_CLOSE_WINDOW, wxCloseEventHandler(CSampleFormDlg::OnClose));
  }

 protected:
  // Skip tells wxWidgets to go on looking for a handler. For OK the search then reaches wxDialog's
  // own button handling, which ends the dialog with wxID_OK; a default handler without Skip would
  // leave the button dead.
  virtual void OnOKClick(wxCommandEvent& event) { event.Skip(); }
  virtual void OnLogScaleChecked(wxCommandEvent& event) { event.Skip(); }
  virtual void OnValueScroll(wxScrollEvent& event) { event.Skip(); }
  virtual void OnNameEnter(wxCommandEvent& event) { event.Skip(); }
  virtual void OnClose(wxCloseEvent& event) { event.Skip(); }

  // These pointers don't own anything. The controls are children of the dialog and are deleted
  // with it, and the button sizer belongs to the sizer it was added to.
  wxCheckBox* m_checkBoxLogScale;
  wxSlider* m_sliderValue;
  wxTextCtrl* m_textCtrlName;
  wxStdDialogButtonSizer* m_sizerButtons;
  wxButton* m_buttonOK;
  wxButton* m_buttonCancel;
  // As a member, the table is destroyed before the wxDialog base, whose destruction takes the
  // child windows with it. The rows are therefore undone while their controls still exist, and no
  // control can call a handler of a form that is half gone.
  CFormConnections m_connections;
};

// What the handlers of a derived window saw; outlives the window.
std::vector<std::string> sFormCalls;

// A control that speaks while it is being destroyed, as some controls do
// when they lose their focus or their text.
class CTalkativeWindow : public wxWindow {
 public:
  using wxWindow::wxWindow;
  // The event is sent from this destructor because the wxWindow part is still whole here and can
  // process events. A row still connected at this moment would call its sink, which in a dying
  // form is already partly destroyed.
  ~CTalkativeWindow() override {
    wxCommandEvent event(wxEVT_COMMAND_TEXT_ENTER, GetId());
    event.SetEventObject(this);
    GetEventHandler()->ProcessEvent(event);
  }
};

// Records calls and still skips, so it watches the form without changing how the form behaves. The
// record is kept outside the object so that it can be read after the window has been deleted.
class CRecordingWindow : public CSampleFormDlg {
 public:
  // The size also decides the fitting: the default lets the base constructor fit the form to its
  // sizer, while a size such as 420 x 300 turns the fitting off.
  CRecordingWindow(wxWindow* parent, const wxSize& size = wxDefaultSize)
      : CSampleFormDlg(parent, wxID_ANY, "Recording form", wxDefaultPosition, size) {}

  wxSlider* Slider() const { return m_sliderValue; }
  wxTextCtrl* Name() const { return m_textCtrlName; }
  wxCheckBox* LogScale() const { return m_checkBoxLogScale; }
  // A window added by the derived class into the form's connect table.
  void AddTalkativeRow() {
    // The parent deletes this window, so no pointer is kept. It is created after the base
    // constructor has run and is still covered by the base's table.
    auto* talkative = new CTalkativeWindow(this, wxID_ANY);
    // The row goes into the inherited table and not into a table of this class, so one destructor
    // undoes the rows of both the base and the derived form.
    m_connections.Connect(talkative, wxEVT_COMMAND_TEXT_ENTER,
                          wxCommandEventHandler(CRecordingWindow::OnNameEnter), this);
  }

 protected:
  // The comparison becomes 0 or 1 in the text: a THUMBTRACK event is recorded as "scroll 0" and a
  // CHANGED event as "scroll 1". The test can thus see which of the two rows led here.
  void OnValueScroll(wxScrollEvent& event) override {
    sFormCalls.push_back("scroll " + std::to_string(event.GetEventType() == wxEVT_SCROLL_CHANGED));
    event.Skip();
  }
  void OnNameEnter(wxCommandEvent& event) override {
    sFormCalls.push_back("enter");
    event.Skip();
  }
};

// The counterpart of the skipping default: its OK handler leaves out Skip, so the search for
// handlers stops there and wxDialog never sees the click. The inherited constructors set up the
// same rows as in the base.
class CKeepingWindow : public CSampleFormDlg {
 public:
  using CSampleFormDlg::CSampleFormDlg;

 protected:
  void OnOKClick(wxCommandEvent&) override { sFormCalls.push_back("ok"); }
};

// Delivers the event synchronously, so its effects can be checked on the next line. The id must be
// the control's own, because wxDialog recognises OK and Cancel by id. Command events, scroll
// events among them, climb to the parent windows when no handler on the control ends them.
void Send(wxWindow* control, wxEvent& event) {
  event.SetEventObject(control);
  event.SetId(control->GetId());
  control->GetEventHandler()->ProcessEvent(event);
}

class FormBaseGui : public WxGuiTest {
 protected:
  // The record is global and would otherwise carry calls from one test into the next. After a skip
  // the test body does not run, but TearDown still does.
  void SetUp() override {
    if (!StartWindows()) GTEST_SKIP() << "no display";
    sFormCalls.clear();
  }
  void TearDown() override { StopWindows(); }
};

TEST_F(FormBaseGui, DefaultHandlersSkipSoOkStillEndsTheDialog) {
  auto form = std::make_unique<CSampleFormDlg>(nullptr);
  SaveScreenshot(form.get(), "FormBaseGui.png");
  form->Hide();
  // Should the click go astray, the dialog ends as cancelled after a while.
  wxTimer fallback;
  // If the click never ended the dialog, ShowModal would block for ever. After 20000 ms the timer
  // ends it with wxID_CANCEL, so the expectation below fails and the run goes on.
  fallback.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { form->EndModal(wxID_CANCEL); });
  fallback.StartOnce(20000);
  // CallAfter queues the click until an event loop runs, which is the one inside ShowModal. Sent
  // directly, the click would arrive before the dialog is modal, and there would be no modal loop
  // to end.
  form->CallAfter([&] {
    wxCommandEvent click(wxEVT_COMMAND_BUTTON_CLICKED);
    Send(form->FindWindow(wxID_OK), click);
  });
  EXPECT_EQ(form->ShowModal(), wxID_OK);

  // A window whose handler does not skip keeps the click for itself.
  auto keeping = std::make_unique<CKeepingWindow>(nullptr);
  // Shown without a modal loop, wxDialog's own OK handling would hide the window. That it is still
  // visible after the click proves that the handling was not reached.
  keeping->Show();
  wxCommandEvent click(wxEVT_COMMAND_BUTTON_CLICKED);
  Send(keeping->FindWindow(wxID_OK), click);
  EXPECT_TRUE(keeping->IsShown());
  // One entry only: the first form uses the plain default handlers, which record nothing.
  EXPECT_EQ(sFormCalls, (std::vector<std::string>{"ok"}));
}

// Five events are sent and three are recorded. The TOP scroll has no row, and the check box does
// have one, but its handler is not overridden and just skips.
TEST_F(FormBaseGui, OneHandlerServesEachOfItsRows) {
  auto form = std::make_unique<CRecordingWindow>(nullptr);
  wxScrollEvent track(wxEVT_SCROLL_THUMBTRACK);
  wxScrollEvent changed(wxEVT_SCROLL_CHANGED);
  wxScrollEvent top(wxEVT_SCROLL_TOP);  // not in the table
  Send(form->Slider(), track);
  Send(form->Slider(), changed);
  Send(form->Slider(), top);
  wxCommandEvent enter(wxEVT_COMMAND_TEXT_ENTER);
  Send(form->Name(), enter);
  wxCommandEvent checked(wxEVT_COMMAND_CHECKBOX_CLICKED);
  Send(form->LogScale(), checked);
  // The order matters as well: track gives "scroll 0", changed gives "scroll 1", and Enter in the
  // text control gives "enter" once.
  EXPECT_EQ(sFormCalls, (std::vector<std::string>{"scroll 0", "scroll 1", "enter"}));
  SaveScreenshot(form.get(), "FormBaseRecordingGui.png");
}

// Covers both orders of destruction: a form that dies together with its table and its controls,
// and a table that dies while its control lives on.
TEST_F(FormBaseGui, DestructionDisconnectsBeforeTheControlsGo) {
  auto* form = new CRecordingWindow(nullptr);
  form->AddTalkativeRow();
  // A plain delete destroys the window at once, where Destroy on a top-level window would put it
  // off until idle time. The talkative child sends its Enter inside this line, so the record can
  // be checked right after it.
  delete form;
  EXPECT_TRUE(sFormCalls.empty());

  // A table gone leaves live controls without its rows.
  auto frame = std::make_unique<wxFrame>(nullptr, wxID_ANY, "FormBaseGui");
  auto* control = new wxWindow(frame.get(), wxID_ANY);
  int calls = 0;
  // The sink derives from wxEvtHandler because the handler macros and Connect work with members of
  // that class. Its handler doesn't skip, so one Enter raises the count by exactly one.
  struct CSink : wxEvtHandler {
    int* calls;
    void OnEnter(wxCommandEvent&) { ++*calls; }
  } sink;
  sink.calls = &calls;
  {
    // The inner block sets the lifetime of the table. At its closing brace the row is removed,
    // while both the control and the sink are still there.
    CFormConnections connections;
    connections.Connect(control, wxEVT_COMMAND_TEXT_ENTER, wxCommandEventHandler(CSink::OnEnter), &sink);
    wxCommandEvent enter(wxEVT_COMMAND_TEXT_ENTER);
    Send(control, enter);
    EXPECT_EQ(calls, 1);
  }
  wxCommandEvent enter(wxEVT_COMMAND_TEXT_ENTER);
  // The same control gets a second Enter. A row left behind would raise the count to 2.
  Send(control, enter);
  EXPECT_EQ(calls, 1);
}

// The toolkit refuses an Enter row on a text control without
// wxTE_PROCESS_ENTER: the row is made on the form, reached by the text's
// Enter on its way up, and undone with the table.
TEST_F(FormBaseGui, AnEnterRowOfATextWithoutProcessEnterGoesThroughTheForm) {
  // The frame is both the sink and the window that ends up holding the row, so its own counter
  // shows each call.
  struct CEnterFrame : wxFrame {
    CEnterFrame() : wxFrame(nullptr, wxID_ANY, "FormBaseEnterGui") {}
    void OnEnter(wxCommandEvent&) { ++calls; }
    int calls = 0;
  };
  auto frame = std::make_unique<CEnterFrame>();
  // The panel puts one more window between text and frame, so the Enter has to climb two levels
  // before it meets the row.
  auto* panel = new wxWindow(frame.get(), wxID_ANY);
  auto* text = new wxTextCtrl(panel, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0);
  auto* other = new wxTextCtrl(panel, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0);
  {
    CFormConnections connections;
    connections.Connect(text, wxEVT_COMMAND_TEXT_ENTER, wxCommandEventHandler(CEnterFrame::OnEnter),
                        frame.get());
    wxCommandEvent enter(wxEVT_COMMAND_TEXT_ENTER);
    Send(text, enter);
    EXPECT_EQ(frame->calls, 1);
    wxCommandEvent elsewhere(wxEVT_COMMAND_TEXT_ENTER);
    // The Enter of the other text climbs through the same panel to the same frame. The count
    // staying at 1 shows that the row answers for its own text only, although it sits on a window
    // they share.
    Send(other, elsewhere);
    EXPECT_EQ(frame->calls, 1);
  }
  wxCommandEvent enter(wxEVT_COMMAND_TEXT_ENTER);
  // The frame outlives the table, so this checks that the row is taken off the frame, the window
  // it was really made on, and not just looked for on the text.
  Send(text, enter);
  EXPECT_EQ(frame->calls, 1);
}

TEST_F(FormBaseGui, FixedSizeIsKeptAndAFittedFormTakesItsSizersSize) {
  auto fixed = std::make_unique<CRecordingWindow>(nullptr, wxSize(420, 300));
  EXPECT_EQ(fixed->GetSize(), wxSize(420, 300));
  auto fitted = std::make_unique<CRecordingWindow>(nullptr);
  // The client size is compared because a sizer lays out the inside of a window; GetSize would
  // also count the title bar and borders.
  EXPECT_EQ(fitted->GetClientSize(), fitted->GetSizer()->GetMinSize());
  // Guards the first half of the test: if the fitted size happened to be 420 x 300 as well, a
  // fixed form that had been fitted by mistake would pass unnoticed.
  EXPECT_NE(fitted->GetClientSize(), wxSize(420, 300));
  SaveScreenshot(fixed.get(), "FormBaseFixedGui.png");
}

// A name for the failure trace and a plain function that makes a fresh sizer. The parent is needed
// only by the static box kinds, whose box is a window of its own.
struct SSizerKind {
  const char* name;
  wxSizer* (*make)(wxWindow* parent);
};

// Every flag combination the forms use, in every kind of sizer they use.
TEST_F(FormBaseGui, FormSizerFlagsAddWithoutAssertions) {
  const int combinations[] = {
      wxALL,
      wxEXPAND,
      wxALIGN_CENTER,
      wxALIGN_CENTER_VERTICAL,
      wxALIGN_CENTER_HORIZONTAL,
      wxALL | wxEXPAND,
      wxALL | wxALIGN_CENTER,
      wxALL | wxALIGN_CENTER_VERTICAL,
      wxALL | wxALIGN_CENTER_HORIZONTAL,
      wxALL | wxALIGN_RIGHT,
      wxALL | wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL,
      wxALL | wxEXPAND | wxALIGN_CENTER,
      wxALL | wxEXPAND | wxALIGN_CENTER_VERTICAL,
      wxALL | wxEXPAND | wxALIGN_CENTER_HORIZONTAL,
      wxALL | wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT,
      wxALL | wxEXPAND | wxSHAPED,
      wxALL | wxEXPAND | wxSHAPED | wxALIGN_CENTER_VERTICAL,
      wxEXPAND | wxALIGN_CENTER,
      wxEXPAND | wxALIGN_CENTER_HORIZONTAL,
      wxEXPAND | wxSHAPED,
      wxEXPAND | wxSHAPED | wxALIGN_CENTER,
  };
  // Each lambda states wxSizer* as its return type because it is turned into a function pointer,
  // and that conversion needs the exact type. A lambda that returned wxBoxSizer* would not fit the
  // field.
  const SSizerKind kinds[] = {
      {"vertical box", [](wxWindow*) -> wxSizer* { return new wxBoxSizer(wxVERTICAL); }},
      {"horizontal box", [](wxWindow*) -> wxSizer* { return new wxBoxSizer(wxHORIZONTAL); }},
      {"vertical static box",
       [](wxWindow* parent) -> wxSizer* {
         return new wxStaticBoxSizer(new wxStaticBox(parent, wxID_ANY, "Box"), wxVERTICAL);
       }},
      {"horizontal static box",
       [](wxWindow* parent) -> wxSizer* {
         return new wxStaticBoxSizer(new wxStaticBox(parent, wxID_ANY, "Box"), wxHORIZONTAL);
       }},
      {"standard buttons", [](wxWindow*) -> wxSizer* { return new wxStdDialogButtonSizer(); }},
      {"grid", [](wxWindow*) -> wxSizer* { return new wxGridSizer(0, 2, 0, 0); }},
      {"flex grid", [](wxWindow*) -> wxSizer* { return new wxFlexGridSizer(0, 3, 0, 0); }},
  };
  auto frame = std::make_unique<wxFrame>(nullptr, wxID_ANY, "FormBaseFlagsGui", wxPoint(0, 0));
  for (const SSizerKind& kind : kinds) {
    // The body has no expectation of its own; it is the adding that is exercised. The two traces
    // name the sizer kind and the flag value in whatever failure is reported inside the loops.
    SCOPED_TRACE(kind.name);
    wxSizer* sizer = kind.make(frame.get());
    for (const int flags : combinations) {
      SCOPED_TRACE(flags);
      auto* window = new wxWindow(frame.get(), wxID_ANY, wxDefaultPosition, wxSize(24, 12));
      window->SetBackgroundColour(wxColour(40 + (flags & 0xff), 90, 160));
      // Window, nested sizer and spacer are added through separate paths, so each combination goes
      // through all three.
      FormAdd(sizer, window, 0, flags, 5);
      FormAdd(sizer, new wxBoxSizer(wxHORIZONTAL), 0, flags, 5);
      FormAddSpacer(sizer, 0, 0, 1, flags, 5);
    }
    // SetSizer deletes the sizer set before it, so each kind is freed when the next one arrives.
    // Only the last kind, the flex grid, takes part in the Layout below.
    frame->SetSizer(sizer);
  }
  frame->Layout();
  SaveScreenshot(frame.get(), "FormBaseFlagsGui.png");
}

// The flags left out change nothing the older toolkit would have shown.
TEST_F(FormBaseGui, FormSizerFlagsKeepTheLayout) {
  // The frame holds the six panels in three columns and two rows: 3 x 302 = 906 wide and 2 x 202 =
  // 404 high.
  auto frame =
      std::make_unique<wxFrame>(nullptr, wxID_ANY, "FormBaseLayoutGui", wxPoint(0, 0), wxSize(906, 406));
  auto* holder = new wxWindow(frame.get(), wxID_ANY);
  struct SLayoutCase {
    const char* name;
    wxSizer* sizer;
    int flags;
    // With a border of 5, a panel of 300 x 200 leaves 290 x 190. Expanding fills that length, so a
    // width becomes 290 or a height 190. Centring halves what is left over: 5 + (290 - 20) / 2 =
    // 140 across, and 5 + (190 - 10) / 2 = 95 down.
    wxRect expected;  // of a 20 x 10 window in a 300 x 200 panel
  } cases[] = {
      {"vertical, expand wins", new wxBoxSizer(wxVERTICAL), wxALL | wxEXPAND | wxALIGN_CENTER,
       wxRect(5, 5, 290, 10)},
      {"vertical, centred", new wxBoxSizer(wxVERTICAL), wxALL | wxALIGN_CENTER, wxRect(140, 5, 20, 10)},
      {"vertical, vertical centring ignored", new wxBoxSizer(wxVERTICAL), wxALL | wxALIGN_CENTER_VERTICAL,
       wxRect(5, 5, 20, 10)},
      {"horizontal, expand wins", new wxBoxSizer(wxHORIZONTAL), wxALL | wxEXPAND | wxALIGN_CENTER_VERTICAL,
       wxRect(5, 5, 20, 190)},
      {"horizontal, right ignored", new wxBoxSizer(wxHORIZONTAL),
       wxALL | wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL, wxRect(5, 95, 20, 10)},
      {"grid, expand fills the cell", new wxGridSizer(1, 1, 0, 0), wxALL | wxEXPAND | wxALIGN_CENTER,
       wxRect(5, 5, 290, 190)},
  };
  int i = 0;
  for (const SLayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Column and row come from the index. Case 4, for example, gives 4 % 3 = 1 and 4 / 3 = 1, so
    // its panel starts at (302, 202), with a gap of 2 pixels to its neighbours.
    auto* panel = new wxWindow(holder, wxID_ANY, wxPoint(i % 3 * 302, i / 3 * 202), wxSize(300, 200));
    panel->SetBackgroundColour(wxColour(230, 230, 200));
    auto* window = new wxWindow(panel, wxID_ANY, wxDefaultPosition, wxSize(20, 10));
    // A sizer asks a window for its minimum size, so 20 x 10 is set as the minimum and the
    // expected rectangles don't depend on what the toolkit considers the best size.
    window->SetMinSize(wxSize(20, 10));
    window->SetBackgroundColour(wxColour(60, 90, 200));
    FormAdd(c.sizer, window, 0, c.flags, 5);
    // From here on the panel owns the sizer that was created in the table of cases, so the table
    // frees nothing.
    panel->SetSizer(c.sizer);
    // Laid out explicitly, since the panel was created at its final size and the check must not
    // wait for a size event.
    panel->Layout();
    EXPECT_EQ(window->GetRect(), c.expected);
    ++i;
  }
  SaveScreenshot(frame.get(), "FormBaseLayoutGui.png");
}

}  // namespace
