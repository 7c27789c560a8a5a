// The script window on a display: its layout and place, one page per script
// function, the history of opened scripts, saving and closing, the check of
// the pages, the menus with their function submenus, and the script
// explorer beside the pages.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <wx/splitter.h>
#include <wx/srchctrl.h>
#include <wx/statusbr.h>
#include <wx/timer.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

#include "Components/ArrayProperties.h"
#include "Components/PropertiesContainer.h"
#include "Components/TextProperties.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "MainWindow/MainWindow.h"
#include "ScriptEditor/ScriptEditorMenus.h"
#include "ScriptEditor/ScriptExplorerTree.h"
#include "ScriptEditor/ScriptWindow.h"
#include "mainWindowFixture.h"
#include "renderDeviceWindow.h"
#include "wxGuiTest.h"
#include "buildPaths.h"

namespace {

using SFunctions = std::vector<std::pair<const char*, const char*>>;

// Drives the script window through the main window and compares what the user sees with what the
// level stores. A test builds templates and level objects with script properties, opens one
// through EditScript, sends menu commands by id, and then reads the notebook pages, the property,
// the status bar, the log and the explorer tree. Pages are a working copy: edits reach the
// property when the scripts are saved. The window, level, settings and log come from the base
// fixture and are shared by the helpers, so the order of calls within a test matters.
class ScriptWindowGui : public lanthorn::test::MainWindowFixture {
 protected:
  // A level object below `parent` (the root when null) of a new template
  // with one script property per list, each holding those functions.
  CLevelObject* Scripted(const char* name, int id, const std::vector<SFunctions>& properties,
                         CLevelObject* parent = nullptr, const char* flags = "") {
    // The template gets its properties before the object is made from it. The same name serves the
    // template and the object, which the explorer's filter cases rely on.
    CGameObjectTemplate* tmpl = AddTemplate(name, flags, lanthorn::test::PARTS_TRANSFORM);
    for (size_t i = 0; i < properties.size(); ++i)
      tmpl->AddProperty(Make(i == 0 ? "Events" : "Timers", "script", "", ""));
    CLevelObject* object = mLevel.CreateObject(parent != nullptr ? parent : mLevel.GetRoot(), tmpl);
    object->SetId(id);
    object->SetObjectName(name, false, false);
    // Functions are added after the object exists, because Script() finds a property through the
    // object's template. The index i fits both lists, as one script property was added per entry.
    for (size_t i = 0; i < properties.size(); ++i)
      for (const auto& [function, text] : properties[i]) Script(object, i)->AddFunction(function, text);
    return object;
  }
  CLevelObject* Group(const char* name, int id, CLevelObject* parent = nullptr) {
    CLevelObject* object = mLevel.CreateObject(parent != nullptr ? parent : mLevel.GetRoot());
    object->SetId(id);
    object->SetObjectName(name, false, false);
    return object;
  }
  // The index counts script properties and passes over other kinds, since seen grows only when
  // AsScript() gives something. With "Events" and "Timers", index 1 skips the first (seen goes
  // from 0 to 1) and returns the second. Null comes back when there are fewer, and Script(object,
  // i)-> in the helper above does not test for it.
  static CScriptProperty* Script(CLevelObject* object, size_t index = 0) {
    size_t seen = 0;
    for (CBaseProperty* property : object->GetTemplate()->GetProperties())
      if (CScriptProperty* script = property->AsScript(); script != nullptr && seen++ == index) return script;
    return nullptr;
  }
  // The window is fetched after the request because EditScript may have had to make it. While one
  // is open, a later call shows the new object in the same window, so pointers from an earlier
  // Open stay usable until it is closed.
  CScriptWindow* Open(CLevelObject* object, CScriptProperty* property) {
    mWindow->EditScript(object, property);
    return mWindow->GetScriptWindow();
  }
  // ProcessEvent runs the handlers before it returns, so a test can check the result on the next
  // line without pumping events. The id alone picks the command, as with a real menu choice.
  static void Choose(CScriptWindow* window, int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
  }
  static std::vector<wxString> Titles(CScriptWindow* window) {
    std::vector<wxString> titles;
    wxSTEditorNotebook* notebook = window->GetNotebook();
    for (size_t page = 0; page < notebook->GetPageCount(); ++page) titles.push_back(notebook->GetPageText(page));
    return titles;
  }
  // Copies names and texts in the property's order, so a comparison also catches functions that
  // were swapped, and the result stays valid when the property changes later.
  static std::vector<std::pair<wxString, wxString>> Functions(const CScriptProperty* property) {
    std::vector<std::pair<wxString, wxString>> out;
    for (const SScriptFunction& f : property->GetFunctions()) out.emplace_back(f.GetName(), f.GetScript());
    return out;
  }
  static wxString Status(CScriptWindow* window) { return window->GetStatusBar()->GetStatusText(0); }
  // Destroying a frame only queues it in wxPendingDelete. Pumping until the list is empty makes
  // the deletion happen inside the test, before the level and the objects the window refers to are
  // taken down.
  void Settle() {
    EXPECT_TRUE(PumpUntil([] { return wxPendingDelete.IsEmpty(); }));
  }
  // The scripting library: script functions Zero to Three, game function
  // GetTide.
  void LoadLibrary() {
    const std::filesystem::path file = mLibraryDir.path() / "scripting.xml";
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // on disk before the library is loaded from it. The order of the script functions gives them
    // their numbers, Zero 0 to Three 3, from which the menu command ids are built.
    std::ofstream(file) << "<scripting><script_functions><function name=\"Zero\" /><function name=\"One\" />"
                           "<function name=\"Two\" /><function name=\"Three\" /></script_functions>"
                           "<game_functions><function name=\"GetTide\" /></game_functions></scripting>";
    mObjects.LoadScriptingLibrary(wxString::FromUTF8(mLibraryDir.path().string() + "/"), {"scripting.xml"});
    // A fatal assertion leaves just this helper, not the test that called it, so callers wrap the
    // call in ASSERT_NO_FATAL_FAILURE.
    ASSERT_EQ(mObjects.GetScriptFunctions().size(), 4u);
  }
  // Item ids of the explorer's objects with items, in tree order.
  static std::vector<int> ListedIds(ScriptExplorerTree* tree, const wxTreeItemId& item) {
    // Walks depth first, a parent before its children. An item without an object adds no id, but
    // its children are still visited. An object with two script items appears twice, as 1005 does
    // in the filter cases.
    std::vector<int> ids;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree->GetFirstChild(item, cookie); child.IsOk(); child = tree->GetNextChild(item, cookie)) {
      if (const CLevelObject* object = tree->GetItemObject(child)) ids.push_back(object->GetId());
      for (int id : ListedIds(tree, child)) ids.push_back(id);
    }
    return ids;
  }

  lanthorn::test::ScopedTempDir mLibraryDir{"lanthorn-script-window"};
};

TEST_F(ScriptWindowGui, TheWindowIsLaidOutAtItsStoredPlaceAndShowsItselfAfterItsDelay) {
  if (!MakeWindow()) return;
  // The place is stored before the window is made, because the constructor has to pick it up. The
  // size is compared with these numbers further down.
  mSettings.SetScriptWindowPosition(wxPoint(60, 40));
  mSettings.SetScriptWindowSize(wxSize(700, 500));
  // Made directly rather than through EditScript, so no script is opened and the window's own
  // delayed showing can be seen: hidden right after construction, visible after some pumping.
  auto* window = new CScriptWindow(mWindow, 6113, "Scripting Window");
  EXPECT_FALSE(window->IsShown());
  EXPECT_TRUE(PumpUntil([&] { return window->IsShown(); }));
  EXPECT_EQ(window->GetTitle(), "Scripting Window");
  EXPECT_EQ(window->GetName(), "wxSTEditorFrame");
  EXPECT_EQ(window->GetSize(), wxSize(700, 500));
  struct SPart {
    int id;
    const char* name;
  };
  for (const SPart& part : {SPart{2226, "splitter"}, SPart{2227, "notebook"}, SPart{2228, "splitter"},
                            SPart{8229, "treeCtrl"}, SPart{8230, "searchCtrl"}, SPart{8231, "searchCtrl"},
                            SPart{8232, "searchCtrl"}}) {
    // FindWindow searches all descendants, so the check holds however deep a part is nested. The
    // assertion stops the test before a missing part is dereferenced.
    wxWindow* found = window->FindWindow(part.id);
    ASSERT_NE(found, nullptr) << part.id;
    EXPECT_EQ(found->GetName(), part.name) << part.id;
  }
  EXPECT_NE(wxWindow::FindWindowByName("status_line", window), nullptr);
  EXPECT_NE(dynamic_cast<CustomEditorNotebook*>(wxWindow::FindWindowByName("wxSTEditorNotebook", window)), nullptr);
  // Id 2226 belongs to the splitter between the explorer and the pages. The cast proves the class,
  // which a matching name alone would not.
  auto* side = dynamic_cast<wxSplitterWindow*>(window->FindWindow(2226));
  ASSERT_NE(side, nullptr);
  EXPECT_TRUE(side->IsSplit());
  EXPECT_EQ(side->GetSashPosition(), 280);
  struct STool {
    int id;
    const char* label;
    const char* help;
  };
  wxToolBar* tools = window->GetExplorerToolBar();
  for (const STool& tool : {STool{8233, "Numerical", "Sort by Id"}, STool{8234, "Alphabetical", "Sort by Name"},
                            STool{8235, "Reverse", "Reverse Sort Order"}, STool{8236, "Refresh", "Refresh Tree"},
                            STool{8237, "Show Empty Scripts", "Show / Hide Empty Scripts"}}) {
    const wxToolBarToolBase* found = tools->FindById(tool.id);
    ASSERT_NE(found, nullptr) << tool.id;
    EXPECT_EQ(found->GetLabel(), tool.label);
    EXPECT_EQ(found->GetShortHelp(), tool.help);
  }
  // The frame's tools after the kit's.
  for (const STool& tool : {STool{2274, "Check Script\tCtrl-D", "Check Script"},
                            STool{2275, "Save Scripts\tCtrl-S", "Save Scripts"},
                            STool{2277, "Prev Script\tAlt-1", "Prev Script"},
                            STool{2278, "Next Script\tAlt-2", "Next Script"}}) {
    const wxToolBarToolBase* found = window->GetToolBar()->FindById(tool.id);
    ASSERT_NE(found, nullptr) << tool.id;
    EXPECT_EQ(found->GetLabel(), tool.label);
    EXPECT_EQ(found->GetShortHelp(), tool.help);
  }
  // An object's script names the window after it.
  CLevelObject* object = Scripted("Guard", 1001, {{{"OnHit", "x = 1"}}});
  // Until now the window carried the title it was constructed with. The base title is checked
  // because a frame's full title may hold more than the script's name.
  window->EditScripts(object, Script(object), false);
  EXPECT_EQ(window->GetBaseTitle(), "Script - " + object->GetName());
  window->Destroy();
  Settle();
}

TEST_F(ScriptWindowGui, PreviousAndNextScriptWalkTheHistoryOfOpenedObjects) {
  if (!MakeWindow()) return;
  // Object A gets two script properties, the first with two functions. This lets the test move to
  // a page other than the first and, later, to another property of the same object.
  CLevelObject* a = Scripted("A", 1001, {{{"OnHit", "x = 1"}, {"OnIdle", "y = 2"}}, {{"OnTick", "z = 3"}}});
  CLevelObject* b = Scripted("B", 1002, {{{"OnOpen", "w = 4"}}});
  CScriptWindow* window = Open(a, Script(a));
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(Titles(window), (std::vector<wxString>{"OnHit", "OnIdle"}));
  // Page 1 is chosen so that the history entry has to carry a page number that differs from the
  // default of 0.
  window->GetNotebook()->SetSelection(1);
  Open(b, Script(b));
  // Opening B pushes the place that was left, made of object, property and page, onto the back
  // history. The entry is (A, its first property, page 1), and B itself is not in the list yet.
  ASSERT_EQ(window->GetBackHistory().size(), 1u);
  EXPECT_EQ(window->GetBackHistory()[0].object, a);
  EXPECT_EQ(window->GetBackHistory()[0].property, Script(a));
  EXPECT_EQ(window->GetBackHistory()[0].page, 1);
  EXPECT_EQ(Titles(window), (std::vector<wxString>{"OnOpen"}));

  // Going back takes A's entry off the back history and puts the place being left, B, on the
  // forward history. A's page 1 is selected again, not its first page.
  Choose(window, 2277);  // "&Previous Script\tAlt-1"
  EXPECT_EQ(window->GetObject(), a);
  EXPECT_EQ(window->GetNotebook()->GetSelection(), 1);
  EXPECT_TRUE(window->GetBackHistory().empty());
  ASSERT_EQ(window->GetForwardHistory().size(), 1u);
  EXPECT_EQ(window->GetForwardHistory()[0].object, b);

  // Going forward is the mirror image: B leaves the forward list and A returns to the back list,
  // so the two moves undo each other.
  Choose(window, 2278);  // "&Next Script\tAlt-2"
  EXPECT_EQ(window->GetObject(), b);
  EXPECT_EQ(window->GetBackHistory().size(), 1u);
  EXPECT_TRUE(window->GetForwardHistory().empty());
  // Another property of the shown object pushes nothing.
  Open(a, Script(a));
  // The count is taken after A is shown again, since that opening may itself add an entry. Then
  // only the change of property lies between the two readings.
  const size_t before = window->GetBackHistory().size();
  Open(a, Script(a, 1));
  EXPECT_EQ(window->GetBackHistory().size(), before);
  EXPECT_EQ(Titles(window), (std::vector<wxString>{"OnTick"}));
  // An object that goes is dropped from the history: a move never reaches it.
  mWindow->OnObjectDeleted(b);
  for (const SScriptHistoryEntry& entry : window->GetBackHistory()) EXPECT_NE(entry.object, b);
  Choose(window, 2277);
  EXPECT_NE(window->GetObject(), b);
  // Closing the level clears the history.
  mLevel.ClearLevel();
  EXPECT_TRUE(window->GetBackHistory().empty());
  EXPECT_TRUE(window->GetForwardHistory().empty());
  EXPECT_EQ(window->GetObject(), nullptr);
}

TEST_F(ScriptWindowGui, SavingWritesThePagesAndClosingSavesAndKeepsThePlace) {
  if (!MakeWindow()) return;
  CLevelObject* object = Scripted("Guard", 1001, {{{"OnHit", "x = 1"}, {"OnIdle", "y = 2"}, {"OnTick", "z = 3"}}});
  CScriptWindow* window = Open(object, Script(object));
  ASSERT_NE(window, nullptr);
  // Three pages become two, one of them edited.
  ASSERT_TRUE(window->GetNotebook()->ClosePage(2, false));
  window->GetNotebook()->GetEditor(0)->SetText(wxString::FromUTF8("x = \"ü 日本\""));
  Choose(window, 2275);  // "&Save Scripts\tCtrl-S"
  EXPECT_EQ(Functions(Script(object)),
            (std::vector<std::pair<wxString, wxString>>{{"OnHit", wxString::FromUTF8("x = \"ü 日本\"")},
                                                        {"OnIdle", "y = 2"}}));
  EXPECT_EQ(Status(window), "Scripts saved.");
  // A successful save also resets the editor's modified mark, so the same text does not count as
  // an unsaved change when the window closes.
  EXPECT_FALSE(window->GetNotebook()->GetEditor(0)->IsModified());

  // Closing saves and keeps the place; the next request makes a new window.
  window->GetNotebook()->GetEditor(1)->SetText("y = 5");
  window->SetSize(wxRect(70, 80, 720, 510));
  // Position and size are read back from the window because a window manager may adjust the
  // requested rectangle. The settings have to match what the window really had.
  const wxPoint position = window->GetPosition();
  const wxSize size = window->GetSize();
  // Whether the window went is seen by its destruction: a new window may
  // well be made at the old one's address.
  bool destroyed = false;
  // Destroy events travel up from child windows, so the handler compares the source with the frame
  // itself. Skip() lets the toolkit's own handling go on. The flag is captured by reference and
  // must outlive the window, which is why Settle() runs before the flag is read.
  window->Bind(wxEVT_DESTROY, [&destroyed, window](wxWindowDestroyEvent& event) {
    if (event.GetEventObject() == window) destroyed = true;
    event.Skip();
  });
  window->Close(true);
  Settle();
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(mWindow->GetScriptWindow(), nullptr);
  EXPECT_EQ(Functions(Script(object))[1].second, "y = 5");
  EXPECT_EQ(mSettings.GetScriptWindowPosition(), position);
  EXPECT_EQ(mSettings.GetScriptWindowSize(), size);
  // The first window is gone, so this request has to build another one, and its size comes from
  // the settings written by the close.
  CScriptWindow* again = Open(object, Script(object));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetSize(), size);

  // Saving the level first checks and saves the pages.
  again->GetNotebook()->GetEditor(0)->SetText("if x then");
  // Called for its side effect on the open window: the page is checked and stored without a menu
  // command. A page that does not compile is stored all the same, and the failure shows in the
  // status line.
  mLevel.UnlockLevelFile(false);
  EXPECT_EQ(Functions(Script(object))[0].second, "if x then");
  EXPECT_TRUE(Status(again).StartsWith("[string \"\"]:")) << Status(again);
}

TEST_F(ScriptWindowGui, CheckReportsTheFirstFailingPageAndPutsTheCaretOnItsLine) {
  if (!MakeWindow()) return;
  struct SCase {
    const char* name;
    SFunctions pages;
    int failing;  // -1: none
    int caretLine;
    const char* messageStart;
  };
  const SCase cases[] = {
      {"good pages", {{"OnHit", "x = 1"}, {"OnIdle", "y = 2\n"}}, -1, 0, "Script is OK"},
      {"no pages", {}, -1, 0, "Script is OK"},
      // The line named is the page's, as the window shows it (from 1): the
      // compiler's text has the function's own line above the page.
      {"a block left open: the page's last line", {{"OnHit", "x = 1"}, {"OnIdle", "if x then\n"}}, 1, 1,
       "[string \"\"]:2: 'end' expected"},
      {"an error on the body's first line", {{"OnHit", "x = = 1\ny = 2\nz = 3"}}, 0, 0, "[string \"\"]:1: "},
      {"an error on line 5 of 7", {{"OnHit", "local a = 1\nlocal b = 2\nif a < b then\n  a = b\n  a = = 3\nend\nreturn a"}},
       0, 4, "[string \"\"]:5: "},
      {"a block left open in 7 lines: line 7, not past the page",
       {{"OnHit", "local a = 1\nlocal b = 2\nif a < b then\n  a = b\n  b = a\nb = 1\nreturn a"}}, 0, 6,
       "[string \"\"]:7: 'end' expected"},
      {"two failing pages: the first", {{"OnHit", "x = 1"}, {"OnIdle", "a b\n\n"}, {"OnTick", "c d"}}, 1, 0,
       "[string \"\"]:1: "},
      {"a title with a blank: line 1, caret on the first line", {{"On Hit", "x = 1\ny = 2"}}, 0, 0,
       "[string \"\"]:1: "},
  };
  // One window serves all cases, opened anew on another object each time, so a case also shows
  // that nothing of the previous check is left over. The growing id keeps object and template
  // names distinct.
  CScriptWindow* window = nullptr;
  int id = 1001;
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = "Checked" + std::to_string(id);
    CLevelObject* object = Scripted(name.c_str(), id++, {c.pages});
    window = Open(object, Script(object));
    ASSERT_NE(window, nullptr);
    // Carets at the end of each page, the last page selected.
    wxSTEditorNotebook* notebook = window->GetNotebook();
    // The carets start at the ends so that a jump to the failing line is visible. With the last
    // page selected, the case of two failing pages must move from page 2 to page 1, not merely
    // stay where it was.
    for (size_t page = 0; page < notebook->GetPageCount(); ++page)
      notebook->GetEditor(static_cast<int>(page))->GotoPos(notebook->GetEditor(static_cast<int>(page))->GetLength());
    if (notebook->GetPageCount() > 0) notebook->SetSelection(notebook->GetPageCount() - 1);
    // The log keeps the entries of earlier cases, so errors are counted as a difference.
    const size_t errorsBefore = ErrorCount();
    Choose(window, 2274);  // "&Check Scripts\tCtrl-E"
    const wxString status = Status(window);
    EXPECT_TRUE(status.StartsWith(c.messageStart)) << status;
    // Passing pages must add no error to the log. There is no failing page to look at, so index -1
    // must not reach GetEditor below.
    if (c.failing < 0) {
      EXPECT_EQ(ErrorCount(), errorsBefore);
      continue;
    }
    EXPECT_EQ(notebook->GetSelection(), c.failing);
    EXPECT_EQ(notebook->GetEditor(c.failing)->GetCurrentLine(), c.caretLine);
    ASSERT_EQ(ErrorCount(), errorsBefore + 1);
    // The log entry names the object and the page title and then repeats the status text, so a
    // failure can be traced from the log when another script is already on show.
    EXPECT_EQ(mLog.GetEntries().back()->m_text, "Check Script: " + object->GetName() + " - " +
                                                    notebook->GetPageText(c.failing) + ": " + status);
    // Without moving the caret: the page is still selected and reported.
    wxSTEditor* failing = notebook->GetEditor(c.failing);
    // The caret goes back to the end and, where there is a second page, another page is selected.
    // The silent check must then select the failing page again but leave its caret alone. With a
    // single page the selection cannot change, and the caret is what counts.
    failing->GotoPos(failing->GetLength());
    const int line = failing->GetCurrentLine();
    notebook->SetSelection(c.failing == 0 && notebook->GetPageCount() > 1 ? 1 : 0);
    window->CheckScripts(true);
    EXPECT_EQ(notebook->GetSelection(), c.failing);
    EXPECT_EQ(failing->GetCurrentLine(), line);
    // The silent form still logs: one error from the menu command and one from this call.
    EXPECT_EQ(ErrorCount(), errorsBefore + 2);
  }
}

// The autosave of the running editor comes while the user types in the
// first page and a later page does not compile: the page shown, its caret
// and its selection, and the other page's caret, are as they were; the
// pages still reach the property and the autosave copy.
TEST_F(ScriptWindowGui, AutosaveLeavesThePageCaretAndSelectionAsTheyWere) {
  mSettings.SetAutoSave(true);
  const std::filesystem::path level = mDir.path() / "harbour.lv";
  // The level needs a path because the autosave copy is written beside it: harbour.lv gives
  // harbour.autosave in the same directory, which the test waits for below.
  mLevel.SetLevelPath(wxString::FromUTF8(level.string()));
  if (!MakeWindow()) return;
  // Set after the build: the options dialog the window builds brings a
  // stored interval below 1 up to 1.
  mSettings.SetAutoSaveInterval(0);
  CLevelObject* object =
      Scripted("Guard", 1001, {{{"OnHit", "local a = 1\nlocal b = 2\nreturn a"}, {"OnIdle", "if x then\n"}}});
  mWindow->Show();
  CScriptWindow* window = Open(object, Script(object));
  ASSERT_NE(window, nullptr);
  wxSTEditorNotebook* notebook = window->GetNotebook();
  ASSERT_EQ(notebook->GetPageCount(), 2u);
  notebook->SetSelection(0);
  wxSTEditor* typing = notebook->GetEditor(0);
  wxSTEditor* broken = notebook->GetEditor(1);
  // An editor that is not on the display cannot take the keyboard focus, and the simulated key
  // goes to whatever window has it.
  ASSERT_TRUE(PumpUntil([typing] { return typing->IsShownOnScreen(); }));
  FocusOn(typing);
  // The user's place: the "b" of line 1 of the first page typed over, the
  // other page's caret at its end.
  typing->SetSelection(18, 19);
  broken->GotoPos(broken->GetLength());
  const int brokenCaret = broken->GetCurrentPos();
  // A real key press takes the same way as a user's typing. It replaces the selected "b", which
  // leaves the caret behind the "z" at 19.
  wxUIActionSimulator().Char('z');
  ASSERT_TRUE(PumpUntil([typing] { return typing->GetText().Contains("local z = 2"); })) << typing->GetText();
  ASSERT_EQ(typing->GetCurrentPos(), 19);
  // Then "local" selected.
  typing->SetSelection(12, 17);

  const std::filesystem::path copy = mDir.path() / "harbour.autosave";
  // Any copy written earlier is removed, so finding the file proves that an autosave ran after the
  // selection was made.
  std::filesystem::remove(copy);
  // The frame steps as the application's idle passes make them.
  ASSERT_TRUE(PumpUntil([&] {
    mWindow->UpdateFrame();
    return std::filesystem::exists(copy);
  })) << Entries();

  // The second page does not compile, and a normal check would have switched to it. The autosave
  // must keep the first page, its selection, the other caret and the keyboard focus.
  EXPECT_EQ(notebook->GetSelection(), 0);
  EXPECT_EQ(typing->GetSelectionStart(), 12);
  EXPECT_EQ(typing->GetSelectionEnd(), 17);
  EXPECT_EQ(broken->GetCurrentPos(), brokenCaret);
  EXPECT_EQ(wxWindow::FindFocus(), typing);
  // The typed "z" is in the property although the user never saved, and although another page
  // fails to compile.
  EXPECT_EQ(Functions(Script(object))[0].second, "local a = 1\nlocal z = 2\nreturn a");
  SaveScreenshot(window, "ScriptWindowGui_AfterAutosave.png");
}

TEST_F(ScriptWindowGui, MenusOfferTheLabelledFunctionsAndPagesMoveRound) {
  if (!MakeWindow()) return;
  ASSERT_NO_FATAL_FAILURE(LoadLibrary());
  CLevelObject* object = Scripted("Guard", 1001, {{{"Zero", "x = 1"}}});
  // The labels pick which library functions this property offers. They are set before the window
  // opens, so that its menus are built from them: Zero and Three appear, One and Two do not.
  Script(object)->SetLabels({"Zero", "Three"});
  CScriptWindow* window = Open(object, Script(object));
  ASSERT_NE(window, nullptr);
  // The "&Script" menu first.
  wxMenuBar* bar = window->GetMenuBar();
  ASSERT_GT(bar->GetMenuCount(), 0u);
  EXPECT_EQ(bar->GetMenuLabel(0), "&Script");
  std::vector<std::pair<int, wxString>> items;
  for (const wxMenuItem* item : bar->GetMenu(0)->GetMenuItems()) items.emplace_back(item->GetId(), item->GetItemLabel());
  EXPECT_EQ(items, (std::vector<std::pair<int, wxString>>{{2271, "&Add Script Function"},
                                                          {2272, "&Remove Script Function"},
                                                          {2274, "&Check Scripts\tCtrl-E"},
                                                          {2275, "&Save Scripts\tCtrl-S"},
                                                          {8236, "Refresh &Objects\tCtrl-R"},
                                                          {2277, "&Previous Script\tAlt-1"},
                                                          {2278, "&Next Script\tAlt-2"}}));
  // The add and remove submenus, in the bar and in both popups.
  auto entries = [](wxMenu* menu) {
    std::vector<std::pair<int, bool>> out;
    for (const wxMenuItem* item : menu->GetMenuItems()) out.emplace_back(item->GetId(), item->IsEnabled());
    return out;
  };
  const wxSTEditorOptions& options = window->GetOptions();
  wxMenu* editorPopup = options.GetEditorPopupMenu();
  wxMenu* tabPopup = options.GetNotebookPopupMenu();
  ASSERT_NE(editorPopup, nullptr);
  ASSERT_NE(tabPopup, nullptr);
  EXPECT_EQ(editorPopup->FindItemByPosition(0)->GetId(), 2273);
  EXPECT_EQ(editorPopup->FindItemByPosition(0)->GetItemLabel(), "&Script");
  EXPECT_TRUE(editorPopup->FindItemByPosition(1)->IsSeparator());
  std::vector<std::pair<int, wxString>> tabItems;
  for (const wxMenuItem* item : tabPopup->GetMenuItems()) tabItems.emplace_back(item->GetId(), item->GetItemLabel());
  EXPECT_EQ(tabItems, (std::vector<std::pair<int, wxString>>{{2271, "&Add Script Function"},
                                                             {2272, "&Remove Script Function"},
                                                             {wxID_SEPARATOR, ""},
                                                             {223, "Previous page"},
                                                             {224, "Next page"},
                                                             {2264, "Goto page"}}));
  // Brings the enabled states of the menus up to date with the pages, so that the comparison does
  // not depend on a menu having been opened first.
  window->GetNotebook()->UpdateAllItems();
  for (wxMenu* menu : {bar->GetMenu(0), editorPopup, tabPopup}) {
    // A command id is the first id plus the function's library number, not its place in the menu:
    // Three is number 3, so 2279 + 3 = 2282 and 3279 + 3 = 3282. Zero already has a page, so it
    // can be removed but not added; for Three it is the other way round.
    EXPECT_EQ(entries(menu->FindItem(2271)->GetSubMenu()), (std::vector<std::pair<int, bool>>{{2279, false}, {2282, true}}));
    EXPECT_EQ(entries(menu->FindItem(2272)->GetSubMenu()), (std::vector<std::pair<int, bool>>{{3279, true}, {3282, false}}));
  }
  EXPECT_EQ(bar->GetMenu(0)->FindItem(2282)->GetItemLabel(), "Three");

  // Add "Three": an empty page whose editor knows the game functions.
  Choose(window, 2282);
  EXPECT_EQ(Titles(window), (std::vector<wxString>{"Zero", "Three"}));
  wxSTEditor* three = window->GetNotebook()->GetEditor(1);
  EXPECT_EQ(three->GetText(), "");
  EXPECT_TRUE(three->HasScriptingApi());
  three->SetText("GetTide");
  // The editor styles text lazily as it is painted. Colouring from 0 to -1, the end of the text,
  // makes the style at position 0 ready to read. WORD4 is the keyword class that shows GetTide was
  // recognised.
  three->Colourise(0, -1);
  EXPECT_EQ(three->GetStyleAt(0), wxSTC_LUA_WORD4);
  EXPECT_FALSE(bar->FindItem(2282)->IsEnabled());
  EXPECT_TRUE(bar->FindItem(3282)->IsEnabled());

  // Page moves wrap round.
  wxSTEditorNotebook* notebook = window->GetNotebook();
  // There are two pages, so going back from 0 wraps to 1 and going on from 1 wraps to 0.
  notebook->SetSelection(0);
  Choose(window, 223);
  EXPECT_EQ(notebook->GetSelection(), 1);
  Choose(window, 224);
  EXPECT_EQ(notebook->GetSelection(), 0);
  // Remove closes the pages; without pages the moves are disabled.
  three->DiscardEdits();
  Choose(window, 3279);
  Choose(window, 3282);
  EXPECT_TRUE(Titles(window).empty());
  for (int id : {223, 224, 2264}) EXPECT_FALSE(tabPopup->FindItem(id)->IsEnabled()) << id;
  // The pages change the property only when saved.
  EXPECT_EQ(Functions(Script(object)).size(), 1u);
}

// Needs no window, since the mapping is plain arithmetic. The add commands start at 2279 and the
// remove commands at 3279, which leaves 1000 numbers before the first range would run into the
// second.
TEST(ScriptFunctionCommands, AddAndRemoveRangesNeverMeet) {
  struct SCase {
    int firstId;
    int number;
    int id;
  };
  // Below 1000 the id is the first id plus the number, so 2279 + 999 = 3278 stops just short of
  // the remove range. From 1000 on, add and remove take turns from 40000: number 1999 gives 40000
  // + 2 * 999 = 41998 for add and 41999 for remove.
  for (const SCase& c : {SCase{2279, 0, 2279}, SCase{2279, 3, 2282}, SCase{2279, 999, 3278}, SCase{3279, 0, 3279},
                         SCase{3279, 999, 4278}, SCase{2279, 1000, 40000}, SCase{3279, 1000, 40001},
                         SCase{2279, 1999, 41998}, SCase{3279, 1999, 41999}}) {
    EXPECT_EQ(ScriptFunctionCommandId(c.firstId, c.number), c.id) << c.firstId << " " << c.number;
    EXPECT_EQ(ScriptFunctionNumberOf(c.firstId, c.id, 2000), c.number);
  }
  // 2,000 functions: every command its own, none of the window's others.
  std::set<int> ids;
  // The set shows that all 4,000 commands differ. Ids 8229 to 8237 belong to the explorer's
  // controls and tools and must stay free, and asking for an add command as a remove command, or
  // the reverse, has to give -1.
  for (int number = 0; number < 2000; ++number)
    for (int first : {2279, 3279}) {
      const int id = ScriptFunctionCommandId(first, number);
      EXPECT_TRUE(ids.insert(id).second) << id;
      EXPECT_TRUE(id < 8229 || id > 8237) << id;
      EXPECT_EQ(ScriptFunctionNumberOf(first == 2279 ? 3279 : 2279, id, 2000), -1) << id;
    }
  // Id 2283 would be function number 4, but a library of 4 functions ends at number 3.
  EXPECT_EQ(ScriptFunctionNumberOf(2279, 2283, 4), -1);  // beyond the library
}

TEST_F(ScriptWindowGui, AnEmptyLevelShowsTheRootAlone) {
  if (!MakeWindow()) return;
  // A group without scripts below it is added and taken away again.
  Group("Lone", 1001);
  auto* window = new CScriptWindow(mWindow, 6113, "Scripting Window");
  ScriptExplorerTree* tree = window->GetExplorer();
  ASSERT_NE(tree, nullptr);
  const wxTreeItemId root = tree->GetRootItem();
  EXPECT_EQ(tree->GetItemObject(root), mLevel.GetRoot());
  EXPECT_EQ(tree->GetItemText(root), mLevel.GetRoot()->GetName());
  EXPECT_EQ(tree->GetChildrenCount(root), 0u);
  // Repeats the fill by hand on the existing root item. The call reports success, and the count
  // after it shows that no item for "Lone" stays behind.
  EXPECT_TRUE(tree->AddObject(mLevel.GetRoot(), root, "", "", "", true));
  EXPECT_EQ(tree->GetChildrenCount(root), 0u);
  window->Destroy();
  Settle();
}

TEST_F(ScriptWindowGui, TheExplorerListsFiltersAndSortsTheLevelsScripts) {
  if (!MakeWindow()) return;
  // The creation order differs from the id order on purpose: 1003 is made after 1007. The first
  // lists show 1003 behind 1006, so they follow the level's order and not the ids.
  Group("Lone", 1001);
  CLevelObject* holder = Group("Holder", 1002);
  Scripted("Kid", 1004, {{{"OnWave", "Wave()"}}}, holder);
  CLevelObject* twin = Scripted("Twin", 1005, {{{"OnHit", "Hit()"}}, {{"OnTick", "Tick()"}}}, nullptr, "ALLOW_CHILDREN");
  Scripted("Puppy", 1006, {{{"OnBark", "Bark()"}}}, twin);
  Scripted("Empty", 1007, {{}});
  Scripted("b", 1003, {{{"OnB", "Beta()"}}});
  CLevelObject* a = Scripted("a", 1010, {{{"OnA", "Alpha()"}}});
  auto* window = new CScriptWindow(mWindow, 6113, "Scripting Window");
  window->Show();
  ScriptExplorerTree* tree = window->GetExplorer();
  ASSERT_NE(tree, nullptr);
  wxTreeItemId root = tree->GetRootItem();

  // What each filter lists (ids of the objects with items, in tree order).
  struct SCase {
    const char* name;
    const char* objectName;
    const char* templateName;
    const char* script;
    bool showEmpty;
    std::vector<int> listed;
  };
  // A match brings its parents along: "puppy" lists Twin (1005) once as the parent of 1006, and
  // "wAvE" lists the group 1002 above 1004. A match does not bring its children, so "TWIN" lists
  // Twin's two items without Puppy. Every script text here contains "(", so that filter drops just
  // the object without functions, even with empty scripts shown.
  const SCase cases[] = {
      {"everything", "", "", "", false, {1002, 1004, 1005, 1005, 1006, 1003, 1010}},
      {"empty scripts shown", "", "", "", true, {1002, 1004, 1005, 1005, 1006, 1007, 1003, 1010}},
      {"an object name in another case", "TWIN", "", "", false, {1005, 1005}},
      {"an id and a following _ in id order", "1003_", "", "", false, {1003}},
      {"a template name", "", "puppy", "", false, {1005, 1006}},
      {"a script text in another case", "", "", "wAvE", false, {1002, 1004}},
      {"a script filter never lists empty scripts", "", "", "(", true, {1002, 1004, 1005, 1005, 1006, 1003, 1010}},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    // ChangeValue sends no text event, so the three boxes are filled without rebuilding the tree
    // in between, and the Refresh command below applies them together.
    window->GetSearchBox(CScriptWindow::kNameSearchId)->ChangeValue(c.objectName);
    window->GetSearchBox(CScriptWindow::kTemplateSearchId)->ChangeValue(c.templateName);
    window->GetSearchBox(CScriptWindow::kScriptSearchId)->ChangeValue(c.script);
    // Command 8237 is a toggle, so it is sent only when the state is wrong: if the window hides
    // empty scripts and the case wants them shown, both sides are true and one toggle puts it
    // right.
    if (window->IsHidingEmptyScripts() == c.showEmpty) Choose(window, 8237);
    Choose(window, 8236);
    EXPECT_EQ(ListedIds(tree, root), c.listed);
  }
  for (int id : {CScriptWindow::kNameSearchId, CScriptWindow::kTemplateSearchId, CScriptWindow::kScriptSearchId})
    window->GetSearchBox(id)->ChangeValue("");
  if (!window->IsHidingEmptyScripts()) Choose(window, 8237);
  Choose(window, 8236);
  // By name the name-first label is tested: the id filter finds nothing.
  Choose(window, 8234);
  window->GetSearchBox(CScriptWindow::kNameSearchId)->ChangeValue("1003_");
  Choose(window, 8236);
  EXPECT_TRUE(ListedIds(tree, root).empty());
  window->GetSearchBox(CScriptWindow::kNameSearchId)->ChangeValue("");
  Choose(window, 8236);

  // The two items of Twin carry the same label; Puppy hangs below the second.
  const wxTreeItemId puppy = tree->FindItemById(root, 1006);
  ASSERT_TRUE(puppy.IsOk());
  const wxTreeItemId second = tree->GetItemParent(puppy);
  EXPECT_EQ(tree->GetItemProperty(second), Script(twin, 1));
  EXPECT_EQ(tree->GetItemObject(tree->GetPrevSibling(second)), twin);
  EXPECT_EQ(tree->GetItemText(tree->GetPrevSibling(second)), tree->GetItemText(second));

  // Sorting: by name b (1003) follows a (1010), by id it comes first,
  // reversed the other way round.
  auto before = [&](int first, int then) {
    const std::vector<int> ids = ListedIds(tree, root);
    return std::find(ids.begin(), ids.end(), first) < std::find(ids.begin(), ids.end(), then);
  };
  Choose(window, 8234);
  EXPECT_TRUE(before(1010, 1003));
  EXPECT_EQ(tree->GetItemText(tree->FindItemById(root, 1010)), "a_1010");
  Choose(window, 8235);
  EXPECT_TRUE(before(1003, 1010));
  // Reverse stays in force across sorts, so it is switched off again before the sort by id is
  // tested.
  Choose(window, 8235);
  Choose(window, 8233);
  EXPECT_TRUE(before(1003, 1010));
  EXPECT_EQ(tree->GetItemText(tree->FindItemById(root, 1010)), "1010_a");
  // A sort under the tree's own text filter keeps the filter.
  tree->SetFilter("1010");
  Choose(window, 8234);
  EXPECT_TRUE(tree->IsFiltering());
  EXPECT_EQ(tree->GetFilterText(), "1010");
  EXPECT_EQ(tree->GetItemText(tree->FindItem(tree->GetRootItem(), "a_1010")), "a_1010");
  tree->SetFilter("");
  Choose(window, 8233);
  // The filter made every item anew, the root too.
  root = tree->GetRootItem();

  // Activation opens the item's script; a group item has none.
  const size_t warnings = static_cast<size_t>(lanthorn::test::CountLogEntries(mLog, SLogEntry::KIND_WARNING));
  // The event is sent straight to the tree with the item in it, so no double-click has to be
  // aimed. The group has an object but no script property, and the answer is a warning instead of
  // an opened script.
  wxTreeEvent group(wxEVT_TREE_ITEM_ACTIVATED, tree, tree->FindItemById(root, 1002));
  tree->GetEventHandler()->ProcessEvent(group);
  EXPECT_EQ(static_cast<size_t>(lanthorn::test::CountLogEntries(mLog, SLogEntry::KIND_WARNING)), warnings + 1);
  EXPECT_TRUE(Logged(SLogEntry::KIND_WARNING, "Property not found !!!"));
  wxTreeEvent scripted(wxEVT_TREE_ITEM_ACTIVATED, tree, tree->FindItemById(root, 1010));
  tree->GetEventHandler()->ProcessEvent(scripted);
  EXPECT_EQ(window->GetObject(), a);
  EXPECT_EQ(Titles(window), (std::vector<wxString>{"OnA"}));

  // Expanding and collapsing are kept by the object.
  const wxTreeItemId holderItem = tree->FindItemById(root, 1002);
  // Collapsing first makes the expansion a real change of state. An item that was already open
  // would send no event when expanded, and the object would record nothing.
  tree->Collapse(holderItem);
  tree->Expand(holderItem);
  EXPECT_TRUE(holder->IsExpandedInScripts());
  // A folder that can hold children, opened; a leaf.
  EXPECT_EQ(tree->GetItemImage(holderItem, wxTreeItemIcon_Normal), 2);
  EXPECT_EQ(tree->GetItemImage(holderItem, wxTreeItemIcon_Selected), 3);
  EXPECT_EQ(tree->GetItemImage(holderItem, wxTreeItemIcon_Expanded), 4);
  EXPECT_EQ(tree->GetItemImage(tree->FindItemById(root, 1010), wxTreeItemIcon_Normal), 0);
  EXPECT_EQ(tree->GetItemImage(tree->FindItemById(root, 1010), wxTreeItemIcon_Selected), 1);
  tree->Collapse(holderItem);
  EXPECT_FALSE(holder->IsExpandedInScripts());

  // A selection record selects or unselects; shorter and other records do nothing.
  const wxTreeItemId aItem = tree->FindItemById(root, 1010);
  // The select and unselect records differ in their last byte alone, and the third record differs
  // from the select record in its first byte.
  const unsigned char selectRecord[] = {1, 0, 0, 0, 1};
  const unsigned char unselectRecord[] = {1, 0, 0, 0, 0};
  const unsigned char otherKind[] = {2, 0, 0, 0, 1};
  tree->UnselectAll();
  tree->ApplyUndoRedo(1010, selectRecord, 5);
  EXPECT_TRUE(tree->IsSelected(aItem));
  tree->ApplyUndoRedo(1010, unselectRecord, 5);
  EXPECT_FALSE(tree->IsSelected(aItem));
  // The item is unselected at this point, so one check after the three calls is enough: had the
  // shortened record, the other kind or the empty one been applied as a selection, it would show.
  tree->ApplyUndoRedo(1010, selectRecord, 4);
  tree->ApplyUndoRedo(1010, otherKind, 5);
  tree->ApplyUndoRedo(1010, nullptr, 0);
  EXPECT_FALSE(tree->IsSelected(aItem));
  window->Destroy();
  Settle();
}

TEST_F(ScriptWindowGui, ALibraryObjectListsItsTemplatesScriptsByComponentAndFunctions) {
  if (!MakeWindow()) return;
  CGameObjectTemplate* tmpl = AddTemplate("Walker", "", lanthorn::test::PARTS_TRANSFORM);
  CBaseProperty* route = Make("Route", "array", "0", "");
  route->SetComponentName("Patrol");
  // Three elements are built, each with a script, but only the last script has functions. The two
  // empty ones must give no item, and the index 2 in the expected label proves that elements are
  // counted by their place in the array, not by what is listed.
  for (int i = 0; i < 3; ++i) {
    auto* element = new CPropertiesContainer("Stop");
    element->SetOwner(route);
    route->GetElements().push_back(element);
    CBaseProperty* script = Make("Steps", "script", "", "");
    element->AddProperty(script);
    if (i == 2) {
      script->AsScript()->AddFunction("Go", "go()");
      script->AsScript()->AddFunction("Stop", "stop()");
    }
  }
  tmpl->AddProperty(route);
  CBaseProperty* events = Make("Events", "script", "", "");
  events->SetComponentName("Brain");
  events->AsScript()->AddFunction("Think", "think()");
  tmpl->AddProperty(events);
  // The library editor's kind of object: id 0, outside the level.
  std::unique_ptr<CLevelObject> preview(new CLevelObject(0, tmpl, true, nullptr));
  // Script() looks at the template's top-level properties alone, so it passes over the array with
  // its nested scripts and returns "Events".
  CScriptWindow* window = Open(preview.get(), Script(preview.get()));
  ASSERT_NE(window, nullptr);
  ScriptExplorerTree* tree = window->GetExplorer();
  std::vector<wxString> labels;
  wxTreeItemIdValue cookie;
  for (wxTreeItemId child = tree->GetFirstChild(tree->GetRootItem(), cookie); child.IsOk();
       child = tree->GetNextChild(tree->GetRootItem(), cookie))
    labels.push_back(tree->GetItemText(child));
  // A label is made of the component name, the element index for a script inside an array, and the
  // function names, joined by "_". "Events" lies outside an array and therefore has no index.
  EXPECT_EQ(labels, (std::vector<wxString>{"Patrol_2_Go(...)_Stop(...)", "Brain_Think(...)"}));
  // The window still shows the preview object, which its unique_ptr frees at the end of the test.
  // The notice has to come first, so that no pointer to it is left in the window.
  mWindow->OnObjectDeleted(preview.get());
}

namespace tfs = std::filesystem;

const tfs::path kScriptSamples = tfs::path(LANTHORN_TEST_DATA_DIR).parent_path().parent_path() / "samples";

// The engine device, made before the window and the level so that it
// outlives them.
struct SScriptEngineDevice : lanthorn::test::SStagedEngineDevice {
  SScriptEngineDevice() : SStagedEngineDevice("lanthorn-script-window") {}
};

// Base classes are constructed in the order they are listed and destroyed in reverse, so the
// device comes first and goes last. Swapping the two bases would end the device while the window
// and level still exist.
class ScriptWindowSampleGui : private SScriptEngineDevice, public lanthorn::test::MainWindowFixture {
 protected:
  // The order matters: the window goes first, Yield lets the queued deletions run, and then the
  // level it was showing is cleared. The pointer is nulled because the base fixture shares it and
  // must not see a deleted window.
  void TearDown() override {
    delete mWindow;
    mWindow = nullptr;
    if (wxTheApp) wxTheApp->Yield(true);
    mLevel.ClearLevel();
  }
  // The main window holding the harbour sample, opened through File > Open
  // Level, with the scripting library of the sample's solution.
  bool OpenSample() {
    if (!ShowWindowWithViewports()) return false;
    // The test works on a copy in the temporary directory, so whatever opening or saving writes
    // does not touch the sample itself.
    tfs::copy(kScriptSamples, mDir.path() / "harbour", tfs::copy_options::recursive);
    // Supplies the file dialog's path and answers questions with No, so nothing waits for a user.
    // It has to stay in scope while OnOpenLevel runs.
    lanthorn::test::ScriptedDialogs dialogs;
    dialogs.answer = platform::dialogs::Answer::No;
    dialogs.paths = {(mDir.path() / "harbour" / "levels" / "harbour_day.lv").string()};
    wxCommandEvent open;
    mWindow->OnOpenLevel(open);
    EXPECT_EQ(mLevel.GetLevelFileName(), "harbour_day.lv") << Entries();
    // The sample's solution brings its scripting library.
    EXPECT_EQ(mObjects.GetScriptFunctions().size(), 2u);
    // The checks above are not fatal and do not leave the function. This result passes any failure
    // on, so that the caller stops instead of working on a level that did not load.
    return !HasFailure();
  }
  static CScriptProperty* FirstScript(CLevelObject* object) {
    for (CBaseProperty* property : object->GetTemplate()->GetProperties())
      if (CScriptProperty* script = property->AsScript()) return script;
    return nullptr;
  }
};

TEST_F(ScriptWindowSampleGui, TwoPagesOfLuaBesideTheExplorerOfTheSampleLevel) {
  if (!OpenSample()) return;
  CLevelObject* guard = mLevel.GetObjectById(1006);
  ASSERT_NE(guard, nullptr);
  CScriptProperty* touch = FirstScript(guard);
  ASSERT_NE(touch, nullptr);
  touch->SetLabels({"SpawnBoat", "RingBell"});
  mWindow->EditScript(guard, touch);
  CScriptWindow* window = mWindow->GetScriptWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(window->GetNotebook()->GetPageCount(), 1u);
  // The first id of the add range stands for library function 0, so no offset is added.
  wxCommandEvent add(wxEVT_MENU, ID_SCRIPT_ADD_FUNCTION);  // SpawnBoat
  add.SetEventObject(window);
  window->GetEventHandler()->ProcessEvent(add);
  ASSERT_EQ(window->GetNotebook()->GetPageCount(), 2u);
  wxSTEditor* second = window->GetNotebook()->GetEditor(1);
  // The text starts with a comment so that the style at position 0 can show below that Lua
  // colouring is at work.
  second->SetText("-- two boats at high tide\nlocal tide = GetTideLevel()\nif tide > 3 then\n  SpawnBoat(2)\nend\n");
  window->GetNotebook()->SetSelection(1);
  ASSERT_TRUE(PumpUntil([&] { return window->IsShownOnScreen(); }));
  // The explorer lists the sample's scripted objects.
  ScriptExplorerTree* tree = window->GetExplorer();
  EXPECT_TRUE(tree->FindItemById(tree->GetRootItem(), 1006).IsOk());
  EXPECT_TRUE(tree->FindItemById(tree->GetRootItem(), 1007).IsOk());
  tree->ExpandAll();
  second->Colourise(0, -1);
  EXPECT_EQ(second->GetStyleAt(0), wxSTC_LUA_COMMENTLINE);
  SaveScreenshot(window, "ScriptWindowGui_TwoPages.png");

  // The tab menu's Add submenu, opened with the keyboard as a user does.
  wxMenu* tabMenu = window->GetOptions().GetNotebookPopupMenu();
  ASSERT_NE(tabMenu, nullptr);
  wxMenu* addMenu = tabMenu->FindItem(ID_SCRIPT_ADD_MENU)->GetSubMenu();
  std::vector<std::pair<wxString, bool>> shown;
  bool addOpen = false;
  wxTimer open;
  wxTimer close;
  // PopupMenu does not return until the menu is closed, so timers have to press the keys from
  // inside its event loop. Down selects the first entry, the Add submenu, and Right opens it. The
  // 1500 ms timer is the way out if the submenu never opens, so that the test fails instead of
  // hanging.
  open.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    wxUIActionSimulator keys;
    keys.Char(WXK_DOWN);
    keys.Char(WXK_RIGHT);
    close.StartOnce(1500);
  });
  // Two Escapes are needed, one for the submenu and one for the tab menu. After the second,
  // PopupMenu returns and the test goes on.
  close.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    SaveScreenshot(window, "ScriptWindowGui_AddSubmenu.png", false);
    wxUIActionSimulator keys;
    keys.Char(WXK_ESCAPE);
    keys.Char(WXK_ESCAPE);
  });
  // The same opening may be reported to both the notebook and the window, so addOpen lets the
  // entries be recorded once. Other menus are ignored. Starting the close timer again replaces its
  // 1500 ms by 300 ms, enough for the submenu to be drawn before the screenshot.
  auto onOpen = [&](wxMenuEvent& event) {
    event.Skip();
    if (event.GetMenu() != addMenu || addOpen) return;
    addOpen = true;
    for (const wxMenuItem* item : addMenu->GetMenuItems()) shown.emplace_back(item->GetItemLabelText(), item->IsEnabled());
    close.StartOnce(300);
  };
  window->GetNotebook()->Bind(wxEVT_MENU_OPEN, onOpen);
  window->Bind(wxEVT_MENU_OPEN, onOpen);
  window->GetNotebook()->UpdateAllItems();
  // Started before PopupMenu, because no statement after that call runs while the menu is open.
  open.StartOnce(300);
  window->GetNotebook()->PopupMenu(tabMenu, wxPoint(20, 10));
  EXPECT_TRUE(addOpen);
  // SpawnBoat has its page; RingBell may be added.
  EXPECT_EQ(shown, (std::vector<std::pair<wxString, bool>>{{"SpawnBoat", false}, {"RingBell", true}}));
}

}  // namespace
