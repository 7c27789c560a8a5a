// The effects editor's six forms as built on screen: their controls, menus
// and tool bars as laid out, their connect tables (each row reaching its
// handler of a recording subclass), and the about box's version text and
// "Ok", with real clicks under a window manager.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/radiobut.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

#include "EffectsWindow/AboutDialogImpl.h"
#include "EffectsWindow/EffectsEditorForms.h"
#include "EffectsWindow/EffectsMenuBar.h"
#include "formTable.h"
#include "openboxSession.h"
#include "testSupport.h"
#include "wxGuiTest.h"

namespace effects_editor_forms_gui_test {

using lanthorn::test::SConnectRow;
using lanthorn::test::SFormItem;

// Checks the editor's generated forms by building them in a frame, comparing their layout with
// tables, and sending events and real mouse clicks to their controls. The recording subclasses
// override the forms' handlers and append the handler's name to this list instead of doing any
// work. A test can so see which handler an event reached and how often. The list is shared by all
// recorders and grows through a test, so checks compare its size before and after an event; SetUp
// empties it. Clicks need a window that is painted and placed on screen, which is why ShowPainted
// or ShowInFrame comes before Click.
std::vector<std::string> sEffectsFormCalls;

// The using declarations make the form's protected menus public, so that the test can compare them
// with what the bar holds.
class CRecordingMenuBar : public MenuBar {
 public:
  using MenuBar::m_menuFile;
  using MenuBar::m_menuHelp;
  using MenuBar::m_menuSettings;
  using MenuBar::m_menuTools;

 protected:
  // The form connects its events itself, and dispatch ends in these overrides. The recorded text
  // is the method's name, so renaming a handler means changing the tables below as well.
  RECORD_FORM_HANDLER(sEffectsFormCalls, OnNew, wxCommandEvent)
  RECORD_FORM_HANDLER(sEffectsFormCalls, OnOpen, wxCommandEvent)
  RECORD_FORM_HANDLER(sEffectsFormCalls, OnSave, wxCommandEvent)
  RECORD_FORM_HANDLER(sEffectsFormCalls, OnSaveAs, wxCommandEvent)
  RECORD_FORM_HANDLER(sEffectsFormCalls, OnImport, wxCommandEvent)
  RECORD_FORM_HANDLER(sEffectsFormCalls, OnExport, wxCommandEvent)
  RECORD_FORM_HANDLER(sEffectsFormCalls, OnConvertXml, wxCommandEvent)
  RECORD_FORM_HANDLER(sEffectsFormCalls, OnConvertXmlUM, wxCommandEvent)
  RECORD_FORM_HANDLER(sEffectsFormCalls, OnTimeControl, wxCommandEvent)
  RECORD_FORM_HANDLER(sEffectsFormCalls, OnReloadTexture, wxCommandEvent)
  RECORD_FORM_HANDLER(sEffectsFormCalls, OnExportSettings, wxCommandEvent)
  RECORD_FORM_HANDLER(sEffectsFormCalls, OnAbout, wxCommandEvent)
};

// Inherits the form's constructors, so the tests build it with nothing but a parent and get the
// form's default id and size.
class CRecordingProjectPanel : public ProjectPanel {
 public:
  using ProjectPanel::m_buttonPause;
  using ProjectPanel::m_buttonRestart;
  using ProjectPanel::m_checkBoxAxes;
  using ProjectPanel::m_checkBoxGrid;
  using ProjectPanel::m_checkBoxLoop;
  using ProjectPanel::m_maxParticleCount;
  using ProjectPanel::m_particleCount;
  using ProjectPanel::m_staticTextMaxParticleCount;
  using ProjectPanel::m_staticTextParticleCount;
  using ProjectPanel::m_toolBarFilters;
  using ProjectPanel::m_toolBarPlayback;
  using ProjectPanel::m_toolBarStats;
  using ProjectPanel::m_toolBarView;
  using ProjectPanel::m_treeCtrl;
  using ProjectPanel::ProjectPanel;

 protected:
  // Thirteen handlers: the filter tool, seven tree events and five check boxes and buttons. The
  // test of the connect table counts on that number.
  RECORD_FORM_HANDLER(sEffectsFormCalls, OnAddFilter, wxCommandEvent)
  RECORD_FORM_HANDLER(sEffectsFormCalls, OnTreeBeginDrag, wxTreeEvent)
  RECORD_FORM_HANDLER(sEffectsFormCalls, OnTreeEndDrag, wxTreeEvent)
  RECORD_FORM_HANDLER(sEffectsFormCalls, OnTreeEndLabelEdit, wxTreeEvent)
  RECORD_FORM_HANDLER(sEffectsFormCalls, OnTreeItemActivated, wxTreeEvent)
  RECORD_FORM_HANDLER(sEffectsFormCalls, OnTreeItemMenu, wxTreeEvent)
  RECORD_FORM_HANDLER(sEffectsFormCalls, OnTreeSelChanged, wxTreeEvent)
  RECORD_FORM_HANDLER(sEffectsFormCalls, OnTreeStateImageClick, wxTreeEvent)
  RECORD_FORM_HANDLER(sEffectsFormCalls, OnLoop, wxCommandEvent)
  RECORD_FORM_HANDLER(sEffectsFormCalls, OnRestart, wxCommandEvent)
  RECORD_FORM_HANDLER(sEffectsFormCalls, OnPause, wxCommandEvent)
  RECORD_FORM_HANDLER(sEffectsFormCalls, OnGrid, wxCommandEvent)
  RECORD_FORM_HANDLER(sEffectsFormCalls, OnAxes, wxCommandEvent)
};

// The bare about form: the recording handlers skip like the form's.
class CRecordingAboutDialog : public AboutDialog {
 public:
  using AboutDialog::AboutDialog;
  using AboutDialog::m_buttonOk;
  using AboutDialog::m_staticTextVersion;

 protected:
  RECORD_FORM_HANDLER(sEffectsFormCalls, OnInitDialog, wxInitDialogEvent)
  RECORD_FORM_HANDLER(sEffectsFormCalls, OnOk, wxCommandEvent)
};

// Records nothing. It just opens two controls to the test, so the working dialog's own handlers
// run, unlike in the recording class above.
class CTestAboutDialogImpl : public AboutDialogImpl {
 public:
  using AboutDialogImpl::AboutDialogImpl;
  using AboutDialogImpl::m_buttonOk;
  using AboutDialogImpl::m_staticTextVersion;
};

// Five handlers for more than five events: the slider alone sends nine kinds of scroll event to
// OnSpeedScroll.
class CRecordingTimePanel : public TimePanel {
 public:
  using TimePanel::m_buttonStep;
  using TimePanel::m_checkBoxReverseTime;
  using TimePanel::m_checkBoxStepMode;
  using TimePanel::m_sliderSpeed;
  using TimePanel::m_staticTextSpeed;
  using TimePanel::m_textCtrlSpeed;
  using TimePanel::TimePanel;

 protected:
  RECORD_FORM_HANDLER(sEffectsFormCalls, OnReverseTime, wxCommandEvent)
  RECORD_FORM_HANDLER(sEffectsFormCalls, OnSpeedScroll, wxScrollEvent)
  RECORD_FORM_HANDLER(sEffectsFormCalls, OnSpeedText, wxCommandEvent)
  RECORD_FORM_HANDLER(sEffectsFormCalls, OnStepMode, wxCommandEvent)
  RECORD_FORM_HANDLER(sEffectsFormCalls, OnStep, wxCommandEvent)
};

class CRecordingExportPanel : public ExportPanel {
 public:
  using ExportPanel::ExportPanel;
  using ExportPanel::m_radioCm;
  using ExportPanel::m_radioMeters;
  using ExportPanel::m_radioYUp;
  using ExportPanel::m_radioZUp;

 protected:
  // This one belongs to no control: the event goes to the panel itself. The other four are one for
  // each radio button.
  RECORD_FORM_HANDLER(sEffectsFormCalls, OnInitDialog, wxInitDialogEvent)
  RECORD_FORM_HANDLER(sEffectsFormCalls, OnAxesYUp, wxCommandEvent)
  RECORD_FORM_HANDLER(sEffectsFormCalls, OnAxesZUp, wxCommandEvent)
  RECORD_FORM_HANDLER(sEffectsFormCalls, OnUnitsCm, wxCommandEvent)
  RECORD_FORM_HANDLER(sEffectsFormCalls, OnUnitsMeters, wxCommandEvent)
};

// Opens nine check boxes, five buttons and the multiplier field to the test. The boxes have no
// handler of their own in this form; just the buttons and the initialisation do.
class CRecordingScalePanel : public ScalePanel {
 public:
  using ScalePanel::m_buttonAll;
  using ScalePanel::m_buttonApply;
  using ScalePanel::m_buttonCancel;
  using ScalePanel::m_buttonInvert;
  using ScalePanel::m_buttonNone;
  using ScalePanel::m_checkBoxAttractionPoint;
  using ScalePanel::m_checkBoxAttractionSpeed;
  using ScalePanel::m_checkBoxEmitterPosition;
  using ScalePanel::m_checkBoxEmitterSize;
  using ScalePanel::m_checkBoxEmitterSpeed;
  using ScalePanel::m_checkBoxGravity;
  using ScalePanel::m_checkBoxParticleLife;
  using ScalePanel::m_checkBoxParticleSize;
  using ScalePanel::m_checkBoxParticlesPerSecond;
  using ScalePanel::m_staticTextMultiplier;
  using ScalePanel::m_textCtrlMultiplier;
  using ScalePanel::ScalePanel;

 protected:
  RECORD_FORM_HANDLER(sEffectsFormCalls, OnInitDialog, wxInitDialogEvent)
  RECORD_FORM_HANDLER(sEffectsFormCalls, OnAll, wxCommandEvent)
  RECORD_FORM_HANDLER(sEffectsFormCalls, OnNone, wxCommandEvent)
  RECORD_FORM_HANDLER(sEffectsFormCalls, OnInvert, wxCommandEvent)
  RECORD_FORM_HANDLER(sEffectsFormCalls, OnApply, wxCommandEvent)
  RECORD_FORM_HANDLER(sEffectsFormCalls, OnCancel, wxCommandEvent)
};

class EffectsEditorFormsGui : public WxGuiTest {
 protected:
  // The order matters: toolkit first, then the window manager, then the frame, so that the frame
  // is managed from the first time it is shown.
  void SetUp() override {
    // Skipping leaves SetUp here, but TearDown still runs, so it has to cope with a frame that was
    // never made.
    if (!StartWindows()) GTEST_SKIP() << "no display";
    // The list is a global and keeps the names recorded by an earlier test in the same process.
    sEffectsFormCalls.clear();
    ASSERT_NO_FATAL_FAILURE(m_windowManager.Start(m_folder.path() / "openbox"));
    m_frame = new wxFrame(nullptr, wxID_ANY, "Effects forms", wxPoint(0, 0), wxSize(600, 500));
  }
  void TearDown() override {
    // Null when SetUp skipped or when the window manager failed to start.
    if (m_frame != nullptr) m_frame->Destroy();
    // The callback lets the wait for the window manager's end go on handling window events. That
    // needs a running toolkit, so StopWindows has to come last.
    m_windowManager.End(m_folder.path() / "borders",
                        [](const std::function<bool()>& done) { return lanthorn::test::PumpUntil(done); });
    StopWindows();
  }

  // Shows the window and waits for its first paint: under a window manager
  // the toolkit maps a frame only once the manager has answered.
  static void ShowPainted(wxTopLevelWindow* window) {
    // Watches from before Show, since a paint that came earlier than the filter would be missed
    // and the wait would run out.
    CPaintFilter watch(window);
    window->Show();
    ASSERT_TRUE(lanthorn::test::PumpUntil([&] { return watch.painted; }));
  }

  // Shows the panel alone in the test frame.
  void ShowInFrame(wxWindow* panel) {
    // The frame takes ownership of the sizer in SetSizer. Proportion 1 with wxEXPAND makes the
    // panel fill the frame.
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(panel, 1, wxEXPAND);
    m_frame->SetSizer(sizer);
    m_frame->Layout();
    ASSERT_NO_FATAL_FAILURE(ShowPainted(m_frame));
    // The frame's first paint says nothing about the panel. Clicks are turned into screen
    // coordinates, so the panel must be on screen too.
    ASSERT_TRUE(lanthorn::test::PumpUntil([&] { return panel->IsShownOnScreen(); }));
  }

  // A real click in the middle (or at the given point) of the control; done
  // once the recorded calls grew or the condition holds.
  static void Click(wxWindow* control, const std::function<bool()>& done, wxPoint at = wxDefaultPosition) {
    // wxDefaultPosition, (-1, -1), stands for "no point given" and can't itself be clicked. A
    // control with a client area of 80 by 30 is clicked at (40, 15).
    if (at == wxDefaultPosition) at = wxPoint(control->GetClientSize().x / 2, control->GetClientSize().y / 2);
    const wxPoint screen = control->ClientToScreen(at);
    wxUIActionSimulator mouse;
    mouse.MouseMove(screen);
    // The simulated move takes effect some time later. A click sent before the pointer has arrived
    // would land on whatever lies under the old position.
    ASSERT_TRUE(lanthorn::test::PumpUntil([&] { return wxGetMousePosition() == screen; }));
    mouse.MouseClick();
    // The click is asynchronous as well: the condition is tested again and again while events are
    // handled, until it holds or the wait gives up.
    ASSERT_TRUE(lanthorn::test::PumpUntil(done));
  }

  // Declared before the window manager, whose files lie in it, so the folder is destroyed after
  // it.
  lanthorn::test::ScopedTempDir m_folder{"lanthorn-effects-forms"};
  lanthorn::test::COpenboxSession m_windowManager;
  wxFrame* m_frame = nullptr;
};

struct SEffectsMenuRow {
  // Index into the test's arrays of titles and menus: 0 File, 1 Tools, 2 Settings, 3 Help.
  size_t menu;
  int id;  // wxID_SEPARATOR for a separator
  const char* label;
  const char* accelerator;
  const char* help;
  const char* handler;  // empty: none of the form's
};

// The rows of one menu stand in the order shown on screen, separators included. Leaving a
// separator out would shift all later rows of that menu by one. The ids run from 1001 to 1013, and
// 1011 is the one command without a handler in the form.
const SEffectsMenuRow kEffectsMenuRows[] = {
    {0, 1001, "&New...", "Ctrl+N", "Create a new project file", "OnNew"},
    {0, 1002, "&Open...", "Ctrl+O", "Open a project file", "OnOpen"},
    {0, 1003, "Save", "Ctrl+S", "Saves the current document overwriting the existing file", "OnSave"},
    {0, 1004, "&Save As...", "", "Save the current project file", "OnSaveAs"},
    {0, wxID_SEPARATOR, "", "", "", ""},
    {0, 1005, "&Import", "Ctrl+I", "Import a binary file", "OnImport"},
    {0, 1006, "&Export", "Ctrl+E", "Export the current project as a binary file", "OnExport"},
    {0, wxID_SEPARATOR, "", "", "", ""},
    {0, 1007, "&Convert XML", "", "Convert an XML file", "OnConvertXml"},
    {0, 1008, "Convert XML (with &UM)", "", "Convert an XML file with UM conversion from cm to m",
     "OnConvertXmlUM"},
    {1, 1009, "Ti&me Control", "", "Options for controlling slow motion, fast forward and rewind",
     "OnTimeControl"},
    {1, 1010, "Reload texture", "", "", "OnReloadTexture"},
    {1, 1011, "Selective scale", "", "Scale elements of the current effect", ""},
    {2, 1012, "Export settings", "", "Set axes and units settings", "OnExportSettings"},
    {3, 1013, "&About", "", "", "OnAbout"},
};

TEST_F(EffectsEditorFormsGui, MenuBarHoldsTheFourMenusAndTwelveHandlers) {
  auto* bar = new CRecordingMenuBar();
  // From here the frame owns the bar and deletes it.
  m_frame->SetMenuBar(bar);
  ASSERT_EQ(bar->GetMenuCount(), 4u);
  const char* titles[] = {"&File", "&Tools", "&Settings", "&Help"};
  const wxMenu* menus[] = {bar->m_menuFile, bar->m_menuTools, bar->m_menuSettings, bar->m_menuHelp};
  for (size_t i = 0; i < 4; ++i) {
    // The label is compared with its "&", which marks the letter that opens the menu from the
    // keyboard.
    EXPECT_EQ(bar->GetMenuLabel(i), titles[i]);
    EXPECT_EQ(bar->GetMenu(i), menus[i]);
  }
  // The next unchecked position in each of the four menus. It lets one flat table describe all of
  // them.
  std::vector<size_t> position(4, 0);
  for (const SEffectsMenuRow& row : kEffectsMenuRows) {
    SCOPED_TRACE(std::to_string(row.id) + " " + row.label);
    const wxMenu* menu = menus[row.menu];
    // Stops the test when the table has more rows than the menu, before an item that does not
    // exist is asked for.
    ASSERT_LT(position[row.menu], menu->GetMenuItemCount());
    // The position moves on for separators too, because they count as items of the menu.
    const wxMenuItem* item = menu->FindItemByPosition(position[row.menu]++);
    if (row.id == wxID_SEPARATOR) {
      EXPECT_TRUE(item->IsSeparator());
      continue;
    }
    EXPECT_EQ(item->GetId(), row.id);
    // The toolkit keeps label and shortcut in one text with a tab between them, as in
    // "&New...\tCtrl+N". Without a shortcut there must be no tab either.
    const std::string text =
        std::string(row.label) + (*row.accelerator ? std::string("\t") + row.accelerator : "");
    EXPECT_EQ(item->GetItemLabel().utf8_string(), text);
    EXPECT_EQ(item->GetHelp().utf8_string(), row.help);
    EXPECT_EQ(item->GetKind(), wxITEM_NORMAL);
    EXPECT_EQ(item->GetSubMenu(), nullptr);
  }
  // Catches items that the table does not name. File must end at 10, Tools at 3, Settings and Help
  // at 1 each.
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(position[i], menus[i]->GetMenuItemCount()) << titles[i];

  // Each command reaches its handler once, 1011 none of the form's.
  for (const SEffectsMenuRow& row : kEffectsMenuRows) {
    if (row.id == wxID_SEPARATOR) continue;
    SCOPED_TRACE(row.id);
    // The list keeps growing, so one call means a size of before + 1. Looking at the last name
    // alone would miss a handler called twice.
    const size_t before = sEffectsFormCalls.size();
    wxCommandEvent event(wxEVT_COMMAND_MENU_SELECTED, row.id);
    event.SetEventObject(bar);
    bar->ProcessWindowEvent(event);
    // An empty handler name means that the command must leave the list as it was.
    if (*row.handler == '\0') {
      EXPECT_EQ(sEffectsFormCalls.size(), before);
    } else {
      ASSERT_EQ(sEffectsFormCalls.size(), before + 1);
      EXPECT_EQ(sEffectsFormCalls.back(), row.handler);
    }
  }
}

// The working menu bar handles none of the commands: every one goes on
// unhandled to whoever serves it.
TEST_F(EffectsEditorFormsGui, EffectsMenuBarLeavesEveryCommandToTheWindow) {
  auto* bar = new CEffectsMenuBar();
  m_frame->SetMenuBar(bar);
  std::vector<int> reached;
  // The handler does not skip, so an event that arrives here goes no further. The ids are kept in
  // the order of arrival.
  m_frame->Bind(wxEVT_COMMAND_MENU_SELECTED,
                [&](wxCommandEvent& event) { reached.push_back(event.GetId()); });
  for (int id = 1001; id <= 1013; ++id) {
    wxCommandEvent event(wxEVT_COMMAND_MENU_SELECTED, id);
    event.SetEventObject(bar);
    m_frame->ProcessWindowEvent(event);
  }
  std::vector<int> all;
  for (int id = 1001; id <= 1013; ++id) all.push_back(id);
  // Comparing whole lists catches a missing command, one that arrives twice and a wrong order in
  // one step.
  EXPECT_EQ(reached, all);
  // The picture is taken after the first paint, as a frame that is not yet drawn would give an
  // empty one.
  ASSERT_NO_FATAL_FAILURE(ShowPainted(m_frame));
  SaveScreenshot(m_frame, "EffectsMenuBarGui.png");
}

TEST_F(EffectsEditorFormsGui, ProjectPanelBuildsItsToolBarsAndTree) {
  // The frame is the panel's parent and deletes it, so the test must not.
  auto* panel = new CRecordingProjectPanel(m_frame);
  CRecordingProjectPanel& f = *panel;
  EXPECT_EQ(panel->GetId(), 1014);
  EXPECT_EQ(panel->GetSize(), wxSize(500, 300));
  EXPECT_TRUE(panel->HasFlag(wxTAB_TRAVERSAL));
  // A row gives the nesting depth, the description, the control expected there, and the
  // proportion, flags and border of its sizer item. The tree's description is asked from the
  // control itself, so that row tests its identity and placing and not a fixed class name.
  const std::vector<SFormItem> tree = {
      {0, "wxToolBar", f.m_toolBarFilters, 0, wxEXPAND, 5},
      {0, lanthorn::test::DescribeWindow(f.m_treeCtrl), f.m_treeCtrl, 1, wxEXPAND | wxALL, 5},
      {0, "wxToolBar", f.m_toolBarPlayback, 0, wxEXPAND, 5},
      {0, "wxToolBar", f.m_toolBarView, 0, wxEXPAND, 5},
      {0, "wxToolBar", f.m_toolBarStats, 0, wxEXPAND, 5},
  };
  lanthorn::test::ExpectControlTree(panel, "box V", tree);
  EXPECT_EQ(f.m_treeCtrl->GetId(), 1017);
  for (const long style : {wxTR_HAS_BUTTONS, wxTR_LINES_AT_ROOT, wxTR_MULTIPLE, wxTR_EDIT_LABELS})
    EXPECT_TRUE(f.m_treeCtrl->HasFlag(style)) << style;

  // Each tool bar's entries in order: a tool, a separator or a control.
  struct SToolEntry {
    wxToolBar* bar;
    int barId;
    std::vector<std::string> entries;  // "tool", "sep" or the control's label
    // Holds just the entries that are real controls, in order, so it is shorter than the list of
    // entries when a bar has separators or tools.
    std::vector<wxControl*> controls;
  };
  const SToolEntry bars[] = {
      {f.m_toolBarFilters, 1015, {"tool"}, {}},
      {f.m_toolBarPlayback,
       1018,
       {"Loop", "Restart", "Pause"},
       {f.m_checkBoxLoop, f.m_buttonRestart, f.m_buttonPause}},
      {f.m_toolBarView, 1022, {"sep", "Grid", "Axes"}, {f.m_checkBoxGrid, f.m_checkBoxAxes}},
      {f.m_toolBarStats,
       1024,
       {"Particle Count", "sep", "0", "sep", "sep", "sep", "Max Particle Count", "sep", "0"},
       {f.m_staticTextParticleCount, f.m_particleCount, f.m_staticTextMaxParticleCount,
        f.m_maxParticleCount}},
  };
  for (const SToolEntry& bar : bars) {
    SCOPED_TRACE(bar.barId);
    EXPECT_EQ(bar.bar->GetId(), bar.barId);
    EXPECT_TRUE(bar.bar->HasFlag(wxTB_HORIZONTAL));
    // With equal counts, the loop below can ask for each position without running past the end of
    // the bar.
    ASSERT_EQ(bar.bar->GetToolsCount(), bar.entries.size());
    // Moves on at controls alone. In the statistics bar the entries 0, 2, 6 and 8 are matched with
    // the controls 0, 1, 2 and 3.
    size_t control = 0;
    for (size_t i = 0; i < bar.entries.size(); ++i) {
      const wxToolBarToolBase* tool = bar.bar->GetToolByPos(static_cast<int>(i));
      if (bar.entries[i] == "sep") {
        EXPECT_TRUE(tool->IsSeparator()) << i;
      } else if (bar.entries[i] == "tool") {
        EXPECT_TRUE(tool->IsButton());
        EXPECT_EQ(tool->GetId(), 1016);
        EXPECT_EQ(tool->GetLabel(), "tool");
        EXPECT_EQ(tool->GetShortHelp(), "Add Filter");
        EXPECT_EQ(tool->GetLongHelp(), "");
        EXPECT_EQ(tool->GetKind(), wxITEM_NORMAL);
        EXPECT_TRUE(tool->GetNormalBitmap().IsOk());
      } else {
        // Has to stop the test on failure, since the lines below ask the tool for its control,
        // which a button or separator does not have.
        ASSERT_TRUE(tool->IsControl()) << i;
        ASSERT_LT(control, bar.controls.size());
        EXPECT_EQ(tool->GetControl(), bar.controls[control]);
        EXPECT_EQ(bar.controls[control]->GetParent(), bar.bar);
        EXPECT_EQ(bar.controls[control]->GetLabel().utf8_string(), bar.entries[i]);
        EXPECT_EQ(tool->GetLabel(), "");
        ++control;
      }
    }
  }
  const std::pair<wxWindow*, int> ids[] = {
      {f.m_checkBoxLoop, 1019}, {f.m_buttonRestart, 1020}, {f.m_buttonPause, 1021}, {f.m_checkBoxGrid, 1023}};
  for (const auto& [control, id] : ids) EXPECT_EQ(control->GetId(), id);
  // This box has no fixed id. The toolkit gives out negative ids for wxID_ANY, so the test asks
  // for the sign and not for a number.
  EXPECT_LT(f.m_checkBoxAxes->GetId(), 0);
  EXPECT_EQ(f.m_checkBoxGrid->GetToolTipText(), "Show/Hide Grid");
  EXPECT_EQ(f.m_checkBoxAxes->GetToolTipText(), "Show/Hide Grid");
  EXPECT_FALSE(f.m_checkBoxLoop->GetValue());
  EXPECT_FALSE(f.m_checkBoxGrid->GetValue());
  EXPECT_FALSE(f.m_checkBoxAxes->GetValue());
}

TEST_F(EffectsEditorFormsGui, ProjectPanelReachesItsThirteenHandlers) {
  auto* panel = new CRecordingProjectPanel(m_frame);
  CRecordingProjectPanel& f = *panel;
  // The "Add Filter" tool's click: a menu event of id 1016 from its tool bar.
  wxCommandEvent tool(wxEVT_COMMAND_MENU_SELECTED, 1016);
  // The event names the bar as its source, as a click on the tool would.
  tool.SetEventObject(f.m_toolBarFilters);
  f.m_toolBarFilters->ProcessWindowEvent(tool);
  // The list was empty until now, so it can be compared whole: one call and no other.
  ASSERT_EQ(sEffectsFormCalls, std::vector<std::string>{"OnAddFilter"});

  const std::pair<wxEventType, const char*> treeRows[] = {
      {wxEVT_COMMAND_TREE_BEGIN_DRAG, "OnTreeBeginDrag"},
      {wxEVT_COMMAND_TREE_END_DRAG, "OnTreeEndDrag"},
      {wxEVT_COMMAND_TREE_END_LABEL_EDIT, "OnTreeEndLabelEdit"},
      {wxEVT_COMMAND_TREE_ITEM_ACTIVATED, "OnTreeItemActivated"},
      {wxEVT_COMMAND_TREE_ITEM_MENU, "OnTreeItemMenu"},
      {wxEVT_COMMAND_TREE_SEL_CHANGED, "OnTreeSelChanged"},
      {wxEVT_COMMAND_TREE_STATE_IMAGE_CLICK, "OnTreeStateImageClick"},
  };
  for (const auto& [type, handler] : treeRows) {
    SCOPED_TRACE(handler);
    const size_t before = sEffectsFormCalls.size();
    // The event carries no tree item. That is enough here, since the recording handlers do not
    // look at it.
    wxTreeEvent event(type, f.m_treeCtrl);
    f.m_treeCtrl->GetEventHandler()->ProcessEvent(event);
    ASSERT_EQ(sEffectsFormCalls.size(), before + 1);
    EXPECT_EQ(sEffectsFormCalls.back(), handler);
  }
  // A row names the control, the event type and the handler it must reach. The calls are added to
  // the same list and stay there.
  lanthorn::test::ExpectConnectTable({{f.m_checkBoxLoop, wxEVT_COMMAND_CHECKBOX_CLICKED, "OnLoop"},
                                      {f.m_buttonRestart, wxEVT_COMMAND_BUTTON_CLICKED, "OnRestart"},
                                      {f.m_buttonPause, wxEVT_COMMAND_BUTTON_CLICKED, "OnPause"},
                                      {f.m_checkBoxGrid, wxEVT_COMMAND_CHECKBOX_CLICKED, "OnGrid"},
                                      {f.m_checkBoxAxes, wxEVT_COMMAND_CHECKBOX_CLICKED, "OnAxes"}},
                                     sEffectsFormCalls);
  // 1 for the tool, 7 for the tree and 5 for this table: no handler was called twice on the way.
  EXPECT_EQ(sEffectsFormCalls.size(), 13u);

  // Real clicks on the shown panel: the tool, the boxes and the buttons.
  ShowInFrame(panel);
  // The bar's only tool is its first, square one at its left end.
  const wxSize barSize = f.m_toolBarFilters->GetClientSize();
  // Half the bar's height serves for both coordinates because the tool is square: a bar 30 high is
  // clicked at (15, 15). The middle of the bar would miss the tool.
  const wxPoint toolPoint(barSize.y / 2, barSize.y / 2);
  // Makes the condition that Click waits for. The name and the old size are captured by value,
  // because they are parameters and gone once this function returns. The size has to be tested as
  // well, since the same name may already stand last from an earlier event.
  auto calledLast = [&](const char* handler, size_t before) {
    return [&, handler, before] {
      return sEffectsFormCalls.size() > before && sEffectsFormCalls.back() == handler;
    };
  };
  Click(f.m_toolBarFilters, calledLast("OnAddFilter", sEffectsFormCalls.size()), toolPoint);
  // The click goes 8 pixels in from the left edge, where the box is drawn, and not to the middle
  // of the control as for the buttons. The grid and axes boxes are clicked the same way.
  Click(f.m_checkBoxLoop, calledLast("OnLoop", sEffectsFormCalls.size()),
        wxPoint(8, f.m_checkBoxLoop->GetSize().y / 2));
  Click(f.m_buttonRestart, calledLast("OnRestart", sEffectsFormCalls.size()));
  Click(f.m_buttonPause, calledLast("OnPause", sEffectsFormCalls.size()));
  Click(f.m_checkBoxGrid, calledLast("OnGrid", sEffectsFormCalls.size()),
        wxPoint(8, f.m_checkBoxGrid->GetSize().y / 2));
  Click(f.m_checkBoxAxes, calledLast("OnAxes", sEffectsFormCalls.size()),
        wxPoint(8, f.m_checkBoxAxes->GetSize().y / 2));
  // The box began unticked and was really clicked once. The recording handler changes no value, so
  // the tick comes from the control itself.
  EXPECT_TRUE(f.m_checkBoxLoop->GetValue());
  SaveScreenshot(m_frame, "EffectsProjectPanelFormGui.png");
}

TEST_F(EffectsEditorFormsGui, AboutBoxReadsItsVersionOnceInitialisedAndOnlyTheWorkingOneCloses) {
  {
    // Lives in a block of its own, so the bare form is gone before the working dialog is made with
    // the same parent.
    CRecordingAboutDialog form(m_frame);
    EXPECT_EQ(form.GetId(), 1025);
    EXPECT_EQ(form.GetTitle(), "About");
    EXPECT_EQ(form.GetSize(), wxSize(453, 170));
    const std::vector<SFormItem> tree = {
        {0, "wxStaticText \"Version 2.2\"", form.m_staticTextVersion, 0,
         wxALL | wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL, 40},
        {0, "wxButton \"Ok\"", form.m_buttonOk, 0,
         wxALIGN_CENTER_HORIZONTAL | wxALIGN_BOTTOM | wxALIGN_CENTER_VERTICAL, 5},
    };
    lanthorn::test::ExpectControlTree(&form, "box V", tree);
    // A dialog closes by itself on a button with the id wxID_OK. With another id, closing is up to
    // the handler, and the bare form's handler does not do it.
    EXPECT_NE(form.m_buttonOk->GetId(), wxID_OK);
    ASSERT_NO_FATAL_FAILURE(ShowPainted(&form));
    // The form alone: "Ok" reaches its handler, which closes nothing.
    Click(form.m_buttonOk, [&] { return !sEffectsFormCalls.empty() && sEffectsFormCalls.back() == "OnOk"; });
    // Shown without a modal loop, so the dialog would be hidden here if the click had closed it.
    EXPECT_TRUE(form.IsShown());
  }

  CTestAboutDialogImpl about(m_frame);
  EXPECT_EQ(about.GetId(), 1025);
  EXPECT_EQ(about.GetSize(), wxSize(453, 170));
  // The text the form is built with. The full version comes with the initialisation event, which
  // is sent when the dialog is shown, so it must not be there yet.
  EXPECT_EQ(about.m_staticTextVersion->GetLabel(), "Version 2.2");
  // Set up before ShowModal, as the first paint happens inside that call.
  CPaintFilter aboutPainted(&about);
  // ShowModal blocks until the dialog closes, so the steps to take meanwhile are queued first and
  // run from its event loop.
  about.CallAfter([&] {
    // Shown modally: the initialisation has been sent.
    EXPECT_EQ(about.m_staticTextVersion->GetLabel(), "Version 2.21");
    ASSERT_TRUE(lanthorn::test::PumpUntil([&] { return aboutPainted.painted; }));
    SaveScreenshot(&about, "EffectsAboutDialogGui.png", false);
    bool pressed = false;
    // A handler bound later is called earlier, so this one sees the click before the dialog's own.
    // Without Skip the event would end here, the dialog would stay open and ShowModal would not
    // return.
    about.m_buttonOk->Bind(wxEVT_COMMAND_BUTTON_CLICKED, [&](wxCommandEvent& event) {
      pressed = true;
      event.Skip();
    });
    Click(about.m_buttonOk, [&] { return pressed; });
  });
  // The button is labelled "Ok", yet the dialog ends with wxID_CANCEL. Code that shows this dialog
  // can't wait for wxID_OK as a sign that the button was pressed.
  EXPECT_EQ(about.ShowModal(), wxID_CANCEL);
  EXPECT_FALSE(about.IsShown());
}

TEST_F(EffectsEditorFormsGui, TimePanelStartsAtOneHundredAndEveryScrollReachesItsHandler) {
  auto* panel = new CRecordingTimePanel(m_frame);
  CRecordingTimePanel& f = *panel;
  EXPECT_EQ(panel->GetId(), 1026);
  EXPECT_EQ(panel->GetSize(), wxSize(347, 220));
  const std::vector<SFormItem> tree = {
      {0, "wxCheckBox \"Reverse Time\"", f.m_checkBoxReverseTime, 0, wxALL, 5},
      {0, "wxStaticText \"Speed multiplier\"", f.m_staticTextSpeed, 0, wxALL, 5},
      {0, "wxSlider", f.m_sliderSpeed, 0, wxALL, 5},
      {0, "wxTextCtrl", f.m_textCtrlSpeed, 0, wxALL, 5},
      {0, "wxCheckBox \"Step Mode\"", f.m_checkBoxStepMode, 0, wxALL, 5},
      {0, "wxButton \"Step\"", f.m_buttonStep, 0, wxALL, 5},
  };
  lanthorn::test::ExpectControlTree(panel, "box V", tree);
  EXPECT_EQ(f.m_sliderSpeed->GetId(), 1027);
  // The slider starts at 100 in a range from 0 to 500, so there is room on both sides of the
  // starting value.
  EXPECT_EQ(f.m_sliderSpeed->GetValue(), 100);
  EXPECT_EQ(f.m_sliderSpeed->GetMin(), 0);
  EXPECT_EQ(f.m_sliderSpeed->GetMax(), 500);
  EXPECT_EQ(f.m_sliderSpeed->GetSize().x, 300);
  EXPECT_EQ(f.m_textCtrlSpeed->GetId(), 1028);
  // The form does not copy the slider's 100 into the field; it stays empty until other code fills
  // it.
  EXPECT_EQ(f.m_textCtrlSpeed->GetValue(), "");

  std::vector<SConnectRow> rows = {
      {f.m_checkBoxReverseTime, wxEVT_COMMAND_CHECKBOX_CLICKED, "OnReverseTime"}};
  // A slider reports lines, pages, ends, dragging and release as separate events. Connecting fewer
  // than these nine would leave some ways of moving it without effect.
  for (const wxEventType type : {wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM, wxEVT_SCROLL_LINEUP,
                                 wxEVT_SCROLL_LINEDOWN, wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN,
                                 wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED})
    rows.push_back({f.m_sliderSpeed, type, "OnSpeedScroll"});
  rows.push_back({f.m_textCtrlSpeed, wxEVT_COMMAND_TEXT_UPDATED, "OnSpeedText"});
  rows.push_back({f.m_checkBoxStepMode, wxEVT_COMMAND_CHECKBOX_CLICKED, "OnStepMode"});
  rows.push_back({f.m_buttonStep, wxEVT_COMMAND_BUTTON_CLICKED, "OnStep"});
  // 13 rows in all: one for the reverse box, nine for the slider and one each for the text, the
  // step mode and the button.
  lanthorn::test::ExpectConnectTable(rows, sEffectsFormCalls);
  EXPECT_EQ(std::count(sEffectsFormCalls.begin(), sEffectsFormCalls.end(), "OnSpeedScroll"), 9);

  ShowInFrame(panel);
  // The table's last row has already left "OnStep" at the end of the list, so without this size
  // the condition would hold before the click did anything.
  const size_t before = sEffectsFormCalls.size();
  Click(f.m_buttonStep,
        [&] { return sEffectsFormCalls.size() > before && sEffectsFormCalls.back() == "OnStep"; });
  SaveScreenshot(m_frame, "EffectsTimePanelFormGui.png");
}

TEST_F(EffectsEditorFormsGui, ExportPanelsTwoRadioGroupsAreIndependent) {
  auto* panel = new CRecordingExportPanel(m_frame);
  CRecordingExportPanel& f = *panel;
  EXPECT_EQ(panel->GetSize(), wxSize(347, 91));
  auto* grid = dynamic_cast<wxGridSizer*>(panel->GetSizer());
  ASSERT_NE(grid, nullptr);
  // wxFlexGridSizer derives from wxGridSizer, so the cast above would accept it as well. This
  // check makes sure that it is the plain grid with cells of equal size.
  EXPECT_EQ(dynamic_cast<wxFlexGridSizer*>(grid), nullptr);
  EXPECT_EQ(grid->GetRows(), 1);
  EXPECT_EQ(grid->GetCols(), 2);
  // The two static boxes are sizers and have no member to compare, hence the null pointers. Their
  // radio buttons follow at depth 1.
  const std::vector<SFormItem> tree = {
      {0, "static V Axes", nullptr, 1, wxEXPAND, 10},
      {1, "wxRadioButton \"XYZ (Y up)\"", f.m_radioYUp, 0, wxALL, 5},
      {1, "wxRadioButton \"XZY (Z up)\"", f.m_radioZUp, 0, wxALL, 5},
      {0, "static V Units", nullptr, 1, wxEXPAND, 5},
      {1, "wxRadioButton \"Cm\"", f.m_radioCm, 0, wxALL, 5},
      {1, "wxRadioButton \"Meters\"", f.m_radioMeters, 0, wxALL, 5},
  };
  std::vector<lanthorn::test::SBuiltItem> built;
  // Flattens the sizer into a list, parents before their children, in the same order as the rows
  // above.
  lanthorn::test::WalkSizer(grid, 0, built);
  ASSERT_EQ(built.size(), tree.size());
  for (size_t i = 0; i < tree.size(); ++i) {
    SCOPED_TRACE(tree[i].what);
    // For a window the text is put together from its label, and for a sizer the walker's own
    // description is used. That the window is the right control is shown by the pointer compared
    // below.
    const std::string what = built[i].window != nullptr
                                 ? "wxRadioButton \"" + built[i].window->GetLabel().utf8_string() + "\""
                                 : built[i].what;
    EXPECT_EQ(what, tree[i].what);
    if (tree[i].member) {
      EXPECT_EQ(built[i].window, tree[i].member);
    }
    EXPECT_EQ(built[i].item->GetProportion(), tree[i].proportion);
    EXPECT_EQ(built[i].item->GetBorder(), tree[i].border);
  }
  // wxRB_GROUP starts a new group, and the radio button created after it joins that group. Without
  // the flag on "Cm" all four would form one group, and choosing "Meters" would clear "Z up".
  EXPECT_TRUE(f.m_radioYUp->HasFlag(wxRB_GROUP));
  EXPECT_TRUE(f.m_radioCm->HasFlag(wxRB_GROUP));

  // The first row has no control: the initialisation event goes to the panel itself.
  lanthorn::test::ExpectConnectTable({{panel, wxEVT_INIT_DIALOG, "OnInitDialog"},
                                      {f.m_radioYUp, wxEVT_COMMAND_RADIOBUTTON_SELECTED, "OnAxesYUp"},
                                      {f.m_radioZUp, wxEVT_COMMAND_RADIOBUTTON_SELECTED, "OnAxesZUp"},
                                      {f.m_radioCm, wxEVT_COMMAND_RADIOBUTTON_SELECTED, "OnUnitsCm"},
                                      {f.m_radioMeters, wxEVT_COMMAND_RADIOBUTTON_SELECTED, "OnUnitsMeters"}},
                                     sEffectsFormCalls);

  // Choosing in one pair leaves the other pair's choice.
  ShowInFrame(panel);
  const size_t before = sEffectsFormCalls.size();
  Click(
      f.m_radioZUp,
      [&] { return sEffectsFormCalls.size() > before && sEffectsFormCalls.back() == "OnAxesZUp"; },
      wxPoint(8, f.m_radioZUp->GetSize().y / 2));
  // Read again after the first click, so that the second wait asks for a call made after this
  // point.
  const size_t between = sEffectsFormCalls.size();
  Click(
      f.m_radioMeters,
      [&] { return sEffectsFormCalls.size() > between && sEffectsFormCalls.back() == "OnUnitsMeters"; },
      wxPoint(8, f.m_radioMeters->GetSize().y / 2));
  // The axes were chosen first. That this choice is still there after the click on "Meters" is
  // what shows the groups to be separate.
  EXPECT_TRUE(f.m_radioZUp->GetValue());
  EXPECT_FALSE(f.m_radioYUp->GetValue());
  EXPECT_TRUE(f.m_radioMeters->GetValue());
  EXPECT_FALSE(f.m_radioCm->GetValue());
  SaveScreenshot(m_frame, "EffectsExportPanelFormGui.png");
}

TEST_F(EffectsEditorFormsGui, ScalePanelStartsWithNineBoxesUnticked) {
  auto* panel = new CRecordingScalePanel(m_frame);
  CRecordingScalePanel& f = *panel;
  EXPECT_EQ(panel->GetSize(), wxSize(283, 346));
  // The outer sizer has two rows in one column: the frame with the check boxes, and below it the
  // row of buttons and the multiplier.
  auto* top = dynamic_cast<wxFlexGridSizer*>(panel->GetSizer());
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->GetRows(), 2);
  EXPECT_EQ(top->GetCols(), 1);
  EXPECT_EQ(top->GetFlexibleDirection(), wxBOTH);
  EXPECT_EQ(top->GetNonFlexibleGrowMode(), wxFLEX_GROWMODE_SPECIFIED);
  // Matched with the labels below by index, so both lists must change together and keep the order
  // shown on screen.
  const std::vector<wxCheckBox*> boxes = {
      f.m_checkBoxEmitterPosition,    f.m_checkBoxEmitterSize,     f.m_checkBoxEmitterSpeed,
      f.m_checkBoxParticlesPerSecond, f.m_checkBoxParticleSize,    f.m_checkBoxParticleLife,
      f.m_checkBoxAttractionPoint,    f.m_checkBoxAttractionSpeed, f.m_checkBoxGravity};
  const char* labels[] = {"Emitter position",     "Emitter size",     "Emitter speed",
                          "Particles per second", "Particle size",    "Particle life",
                          "Attraction point",     "Attraction speed", "Gravity"};
  // The nine boxes are added below this row at depth 1, as children of the "Scale" frame.
  std::vector<SFormItem> tree = {{0, "static V Scale", nullptr, 1, wxEXPAND, 5}};
  for (size_t i = 0; i < boxes.size(); ++i)
    tree.push_back({1, std::string("wxCheckBox \"") + labels[i] + "\"", boxes[i], 0, wxALL, 5});
  // The second part begins here. The eight rows after it are its children, which brings the table
  // to 1 + 9 + 1 + 8 = 19 rows.
  tree.push_back({0, "sizer", nullptr, 1, wxEXPAND, 5});
  tree.push_back({1, "wxButton \"All\"", f.m_buttonAll, 0, wxALL, 5});
  tree.push_back({1, "wxButton \"None\"", f.m_buttonNone, 0, wxALL, 5});
  tree.push_back({1, "wxButton \"Invert\"", f.m_buttonInvert, 0, wxALL, 5});
  tree.push_back({1, "wxStaticText \"Scale multiplier:\"", f.m_staticTextMultiplier, 0, wxALL, 5});
  tree.push_back({1, "wxTextCtrl", f.m_textCtrlMultiplier, 0, wxALL, 5});
  // The one child with proportion 1: it takes up the free space and so keeps "Apply" and "Cancel"
  // apart from the controls before it.
  tree.push_back({1, "spacer", nullptr, 1, wxEXPAND, 5});
  tree.push_back({1, "wxButton \"Apply\"", f.m_buttonApply, 0, wxALL, 5});
  tree.push_back({1, "wxButton \"Cancel\"", f.m_buttonCancel, 0, wxALL, 5});
  lanthorn::test::ExpectControlTree(panel, "sizer", tree);
  for (wxCheckBox* box : boxes) EXPECT_FALSE(box->GetValue()) << box->GetLabel();
  EXPECT_EQ(f.m_textCtrlMultiplier->GetValue(), "");

  // Six rows: the panel's initialisation and the five buttons. The check boxes and the multiplier
  // field are connected to nothing in this form, so they have no row.
  lanthorn::test::ExpectConnectTable({{panel, wxEVT_INIT_DIALOG, "OnInitDialog"},
                                      {f.m_buttonAll, wxEVT_COMMAND_BUTTON_CLICKED, "OnAll"},
                                      {f.m_buttonNone, wxEVT_COMMAND_BUTTON_CLICKED, "OnNone"},
                                      {f.m_buttonInvert, wxEVT_COMMAND_BUTTON_CLICKED, "OnInvert"},
                                      {f.m_buttonApply, wxEVT_COMMAND_BUTTON_CLICKED, "OnApply"},
                                      {f.m_buttonCancel, wxEVT_COMMAND_BUTTON_CLICKED, "OnCancel"}},
                                     sEffectsFormCalls);
  ShowInFrame(panel);
  // The table's calls are still in the list and end with "OnCancel", so the wait below needs a
  // longer list as well as the right name.
  const size_t before = sEffectsFormCalls.size();
  Click(f.m_buttonAll,
        [&] { return sEffectsFormCalls.size() > before && sEffectsFormCalls.back() == "OnAll"; });
  // The form alone ticks nothing.
  for (wxCheckBox* box : boxes) EXPECT_FALSE(box->GetValue()) << box->GetLabel();
  SaveScreenshot(m_frame, "EffectsScalePanelFormGui.png");
}

}  // namespace effects_editor_forms_gui_test
