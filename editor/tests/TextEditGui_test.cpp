// The script editor's text-editor kit in real windows: the frame's layout,
// pages and their commands, Lua keyword lists, call tips, find and replace,
// and settings kept in the user's registry.
#include <filesystem>
#include <fstream>
#include <optional>

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/splitter.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>

#include "platform/registry.h"
#include "platform/textEdit.h"
#include "testSupport.h"
#include "wxGuiTest.h"

namespace {

using platform::dialogs::Answer;
using platform::dialogs::MessageBoxRequest;

// The option words and item sets the script window uses.
wxSTEditorOptions ScriptWindowOptions(int frameOptions = 118) {
  // Callers may pass their own frameOptions word, as the counting-frame test does with STF_ flags;
  // the other arguments stay the same for each frame made here.
  wxSTEditorOptions options(1, 0, 9, frameOptions, 126, wxSTEditorOptions::DefaultFileName(), wxString(),
                            wxSTEditorOptions::DefaultFileFilters());
  // Made on the heap because the options are returned by value and keep using the manager after
  // this function ends; a local object would be gone by the time CreateLayout reads it.
  auto* manager = new wxSTEditorMenuManager;
  manager->SetMenuOptionType(1);
  // An item set of 0 leaves a menu out altogether: kFile gets 0, and the layout test expects no
  // "File" menu on the bar while "Edit", with 31, is there.
  const std::pair<wxSTEditorMenuManager::Menu, int> sets[] = {
      {wxSTEditorMenuManager::kFile, 0},       {wxSTEditorMenuManager::kEdit, 31},
      {wxSTEditorMenuManager::kTools, 1023},   {wxSTEditorMenuManager::kView, 47},
      {wxSTEditorMenuManager::kBookmarks, 1},  {wxSTEditorMenuManager::kPreferences, 31},
      {wxSTEditorMenuManager::kWindow, 15},    {wxSTEditorMenuManager::kHelp, 1},
  };
  for (const auto& [menu, items] : sets) manager->SetMenuItems(menu, items);
  manager->SetToolbarItems(5888);
  options.SetMenuManager(manager);
  return options;
}

// Calls the frame's handler directly instead of queueing the event, so the command has run on
// return and the result is the frame's own answer: true when it handled the id, false when it did
// not.
bool SendCommand(wxSTEditorFrame* frame, int id) {
  wxCommandEvent event(wxEVT_MENU, id);
  return frame->HandleMenuEvent(event);
}

// Types the text into the editor as key presses do.
void Type(wxSTEditor* editor, const std::string& text) {
  // Sends one wxEVT_CHAR per byte, so the text must be plain ASCII; a multi-byte UTF-8 character
  // would arrive as several wrong keys. Going through the event handler, unlike SetText, lets the
  // editor react to each key, which is what brings up call tips.
  for (char c : text) {
    wxKeyEvent key(wxEVT_CHAR);
    key.m_keyCode = c;
    key.m_uniChar = static_cast<wxChar>(c);
    key.SetEventObject(editor);
    editor->GetEventHandler()->ProcessEvent(key);
  }
}

// The style the lexer gave the first character of the word's first occurrence.
int StyleOfWord(wxSTEditor* editor, const char* word) {
  // Styles the whole text at once, since the lexer otherwise works only when the text is drawn.
  // The search runs over UTF-8 bytes because the editor counts positions in bytes: in
  // "SpawnEnemy() math.abs(1)" the word "math" is at 13. A word that does not occur gives -1,
  // which matches no style.
  editor->Colourise(0, -1);
  const int pos = static_cast<int>(editor->GetText().utf8_string().find(word));
  return pos < 0 ? -1 : editor->GetStyleAt(pos);
}

// Fixture that gives each test its own home and settings folder, answers message boxes from
// mAnswer and records their text in mAsked. Frames made through MakeFrame, or added to mFrames by
// hand, are destroyed in TearDown.
class TextEditGui : public WxGuiTest {
 protected:
  void SetUp() override {
    if (!StartWindows()) GTEST_SKIP() << "no display";
    mStarted = true;
    // Both variables must point into the temporary folder before the first frame is made, because
    // making a frame reads the saved settings; otherwise a test would read and change those of the
    // real user.
    mHome.emplace("HOME", mTemp.path().string().c_str());
    mConfig.emplace("XDG_CONFIG_HOME", (mTemp.path() / "config").string().c_str());
    // The find and replace data is static and outlives the frames, so values from an earlier test
    // in the same process would hide what this test's registry holds.
    wxSTEditorFrame::ForgetFindReplaceData();
    platform::dialogs::SetInteractive(true);
    // A lambda without captures, so the fixture travels as the user pointer. The pointer is valid
    // only while this test object lives, which is why TearDown takes the presenter away again.
    platform::dialogs::SetPresenter(
        [](const MessageBoxRequest& request, void* user) {
          auto* self = static_cast<TextEditGui*>(user);
          self->mAsked.push_back(request.text);
          return self->mAnswer;
        },
        this);
  }
  void TearDown() override {
    // A skipped test made nothing, and may have no toolkit to yield to.
    if (!mStarted) return;
    // wxWidgets puts off deleting a top-level window after Destroy until events are processed, so
    // the yields below let the frames really go while the presenter and the toolkit are still
    // there.
    for (wxSTEditorFrame* frame : mFrames) frame->Destroy();
    for (int i = 0; i < 3; ++i) YieldToToolkit();
    platform::dialogs::SetPresenter(nullptr, nullptr);
    platform::dialogs::SetInteractive(false);
    // The keyword lists belong to the shared Lua language and not to a frame, so they are emptied
    // here to keep one test's words from styling the editors of the next.
    SetLuaGameFunctionKeywords("");
    SetLuaStringKeywords("");
    StopWindows();
  }

  // Takes the options by value because CreateLayout wants a reference it may write to; each frame
  // thus gets a copy of its own, and a temporary can be passed.
  wxSTEditorFrame* MakeFrame(wxSTEditorOptions options = ScriptWindowOptions()) {
    auto* frame = new wxSTEditorFrame(nullptr, wxID_ANY, "Scripting Window");
    frame->CreateLayout(options);
    mFrames.push_back(frame);
    return frame;
  }
  // For a test that needs a frame gone before its end. The frame must still be in mFrames, since
  // erasing the end iterator is undefined; taking it out of the list keeps TearDown from
  // destroying it a second time.
  void CloseFrame(wxSTEditorFrame* frame) {
    mFrames.erase(std::find(mFrames.begin(), mFrames.end(), frame));
    frame->Destroy();
    wxTheApp->Yield(true);
  }

  // Declared before the environment overrides, so it is destroyed after them: members go in
  // reverse order, and the variables stop naming the folder before the folder object ends.
  lanthorn::test::ScopedTempDir mTemp{"lanthorn-textedit"};
  std::optional<lanthorn::test::ScopedEnv> mHome, mConfig;
  std::vector<wxSTEditorFrame*> mFrames;
  std::vector<std::string> mAsked;
  // No is the careful default: a question a test did not plan for is refused, and still shows up
  // in mAsked.
  Answer mAnswer = Answer::No;
  bool mStarted = false;
};

TEST_F(TextEditGui, LayoutHasMenusToolsStatusLineSidePanelAndNotebook) {
  wxSTEditorFrame* frame = MakeFrame();
  EXPECT_EQ(frame->GetTitle(), "Scripting Window");

  wxMenuBar* menuBar = frame->GetMenuBar();
  ASSERT_NE(menuBar, nullptr);
  const int menuItems[] = {wxID_UNDO, wxID_REDO, wxID_CUT, wxID_COPY, wxID_PASTE, wxID_SELECTALL, wxID_FIND,
                           ID_STE_FIND_NEXT, wxID_REPLACE, ID_STE_GOTO_LINE, ID_STE_VIEW_LINENUMBERS,
                           ID_STE_VIEW_WHITESPACE, ID_STN_PREV_PAGE, ID_STN_NEXT_PAGE, ID_STN_MENU_GOTO, wxID_ABOUT};
  for (int id : menuItems) EXPECT_NE(menuBar->FindItem(id), nullptr) << id;
  EXPECT_EQ(menuBar->FindMenu("File"), wxNOT_FOUND);
  EXPECT_NE(menuBar->FindMenu("Edit"), wxNOT_FOUND);

  wxToolBar* toolBar = frame->GetToolBar();
  ASSERT_NE(toolBar, nullptr);
  for (int id : {wxID_CUT, wxID_COPY, wxID_PASTE, wxID_UNDO, wxID_REDO, wxID_FIND})
    EXPECT_NE(toolBar->FindById(id), nullptr) << id;

  wxStatusBar* status = frame->GetStatusBar();
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(status->GetFieldsCount(), 1);
  EXPECT_EQ(status->GetName(), "status_line");

  // The expected nesting is the side splitter with the side container as window 1 and the editor
  // splitter as window 2; the editor splitter in turn holds the notebook as its window 1.
  auto* side = dynamic_cast<wxSplitterWindow*>(wxWindow::FindWindowById(ID_STF_SIDE_SPLITTER, frame));
  ASSERT_NE(side, nullptr);
  EXPECT_EQ(side->GetName(), "splitter");
  EXPECT_TRUE(side->IsSplit());
  ASSERT_NE(side->GetWindow1(), nullptr);
  EXPECT_EQ(side->GetWindow1()->GetName(), "notebook");
  EXPECT_EQ(side->GetWindow1(), frame->GetSideContainer());
  auto* editorArea = dynamic_cast<wxSplitterWindow*>(side->GetWindow2());
  ASSERT_NE(editorArea, nullptr);
  EXPECT_EQ(editorArea->GetId(), ID_STF_EDITOR_SPLITTER);
  EXPECT_EQ(editorArea->GetName(), "splitter");
  ASSERT_NE(frame->GetNotebook(), nullptr);
  EXPECT_EQ(editorArea->GetWindow1(), frame->GetNotebook());
  EXPECT_EQ(frame->GetNotebook()->GetName(), "wxSTEditorNotebook");
  EXPECT_EQ(frame->GetOptions().GetDefaultFileName(), "untitled.txt");
}

TEST_F(TextEditGui, PagesKeepOrderAndPageCommandsWrapRound) {
  wxSTEditorFrame* frame = MakeFrame();
  wxSTEditorNotebook* notebook = frame->GetNotebook();
  wxMenuBar* menuBar = frame->GetMenuBar();
  EXPECT_FALSE(menuBar->IsEnabled(ID_STN_MENU_GOTO));
  EXPECT_FALSE(menuBar->IsEnabled(ID_STN_PREV_PAGE));
  EXPECT_FALSE(menuBar->IsEnabled(ID_STN_NEXT_PAGE));

  for (const char* title : {"OnInit", "OnUpdate", "OnDeath"}) ASSERT_NE(notebook->NewPage(title), nullptr);
  ASSERT_EQ(notebook->GetPageCount(), 3u);
  EXPECT_EQ(notebook->GetPageTitle(0), "OnInit");
  EXPECT_EQ(notebook->GetPageTitle(1), "OnUpdate");
  EXPECT_EQ(notebook->GetPageTitle(2), "OnDeath");
  EXPECT_NE(notebook->GetEditor(0), notebook->GetEditor(1));
  // Adding pages does not move the selection: the first page stays current after the second and
  // third are added, and the title names it.
  EXPECT_EQ(notebook->GetSelection(), 0);
  EXPECT_EQ(frame->GetTitle(), "Scripting Window - OnInit");

  wxMenu* gotoMenu = menuBar->FindItem(ID_STN_MENU_GOTO)->GetSubMenu();
  ASSERT_NE(gotoMenu, nullptr);
  ASSERT_EQ(gotoMenu->GetMenuItemCount(), 3u);
  // Page entries take consecutive ids from 225, so the id is 225 plus the page index: 227 selects
  // page 2 below, and 228 would need a page 3 and is refused.
  EXPECT_EQ(gotoMenu->FindItemByPosition(0)->GetId(), 225);
  EXPECT_EQ(gotoMenu->FindItemByPosition(1)->GetId(), 226);
  EXPECT_EQ(gotoMenu->FindItemByPosition(2)->GetId(), 227);
  EXPECT_EQ(gotoMenu->FindItemByPosition(2)->GetItemLabelText(), "OnDeath");
  EXPECT_TRUE(menuBar->IsEnabled(ID_STN_MENU_GOTO));

  EXPECT_TRUE(SendCommand(frame, 227));
  EXPECT_EQ(notebook->GetSelection(), 2);
  // From page 2 of 3, next goes round to 0; previous then goes round from 0 to 2, and once more to
  // 1.
  EXPECT_TRUE(SendCommand(frame, ID_STN_NEXT_PAGE));
  EXPECT_EQ(notebook->GetSelection(), 0);
  EXPECT_TRUE(SendCommand(frame, ID_STN_PREV_PAGE));
  EXPECT_EQ(notebook->GetSelection(), 2);
  EXPECT_TRUE(SendCommand(frame, ID_STN_PREV_PAGE));
  EXPECT_EQ(notebook->GetSelection(), 1);
  EXPECT_FALSE(SendCommand(frame, 228));  // no fourth page
  EXPECT_FALSE(SendCommand(frame, 8236));  // not a command of the kit

  notebook->DeleteAllPages();
  frame->UpdateAllItems();
  // The same submenu is emptied in place, so the gotoMenu pointer fetched before the pages were
  // deleted still holds.
  EXPECT_EQ(gotoMenu->GetMenuItemCount(), 0u);
  EXPECT_FALSE(menuBar->IsEnabled(ID_STN_MENU_GOTO));
  EXPECT_TRUE(SendCommand(frame, ID_STN_NEXT_PAGE));  // nothing to move to, still handled
}

TEST_F(TextEditGui, ClosingAModifiedPageAsksFirst) {
  wxSTEditorFrame* frame = MakeFrame();
  wxSTEditorNotebook* notebook = frame->GetNotebook();
  wxSTEditor* editor = notebook->NewPage("OnInit");
  notebook->NewPage("OnUpdate");
  editor->SetText("SpawnEnemy(1)");
  ASSERT_TRUE(editor->IsModified());

  // Refusing must leave the page and its unsaved text as they were. mAsked is never cleared, so
  // the counts add up: 1 after this refusal, 2 after the accepted close, and still 2 after the
  // unmodified page.
  mAnswer = Answer::No;
  EXPECT_FALSE(notebook->ClosePage(0));
  ASSERT_EQ(mAsked.size(), 1u);
  EXPECT_NE(mAsked[0].find("OnInit"), std::string::npos);
  ASSERT_EQ(notebook->GetPageCount(), 2u);
  EXPECT_EQ(notebook->GetEditor(0)->GetText(), "SpawnEnemy(1)");

  mAnswer = Answer::Yes;
  EXPECT_TRUE(notebook->ClosePage(0));
  EXPECT_EQ(mAsked.size(), 2u);
  ASSERT_EQ(notebook->GetPageCount(), 1u);
  EXPECT_EQ(notebook->GetPageTitle(0), "OnUpdate");

  // An unmodified page closes without a question; nothing is written anywhere.
  EXPECT_TRUE(notebook->ClosePage(0));
  EXPECT_EQ(mAsked.size(), 2u);
  // With no page left, index 0 is out of range, which gives false and no question.
  EXPECT_FALSE(notebook->ClosePage(0));
  // The default file name is "untitled.txt", so a page saved behind the user's back would show up
  // as a .txt file; the settings file is .xml and does not count.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(mTemp.path()))
    EXPECT_NE(entry.path().extension(), ".txt") << entry.path();
}

// A notebook that counts menu refreshes and, when asked, sends a page command
// from inside one.
class CCountingNotebook : public wxSTEditorNotebook {
 public:
  using wxSTEditorNotebook::wxSTEditorNotebook;
  // Counts the refresh, then sends the nested command before the base class does its work, so the
  // command arrives in the middle of a refresh. The base call must stay, or the menus and toolbar
  // would not be updated.
  void UpdateItems(wxMenu* menu, wxMenuBar* menuBar, wxToolBar* toolBar) override {
    ++updates;
    if (sendNested) {
      wxCommandEvent event(wxEVT_MENU, ID_STN_PREV_PAGE);
      nestedAnswer = HandleMenuEvent(event);
    }
    wxSTEditorNotebook::UpdateItems(menu, menuBar, toolBar);
  }
  int updates = 0;
  bool sendNested = false;
  // Empty until a nested command was sent, which tells "refused" from "no refresh came".
  std::optional<bool> nestedAnswer;
};

class CCountingFrame : public wxSTEditorFrame {
 public:
  using wxSTEditorFrame::wxSTEditorFrame;
  // Puts a notebook of our own in place before the base layout runs, so that the base takes it
  // over instead of making a plain one. The splitter comes first because it is the notebook's
  // parent, and both the frame and the options must know their part before the base call.
  void CreateLayout(wxSTEditorOptions& options) override {
    auto* splitter = new wxSplitterWindow(this, ID_STF_EDITOR_SPLITTER);
    notebook = new CCountingNotebook(splitter);
    splitter->Initialize(notebook);
    SetNotebook(notebook);
    options.SetEditorSplitter(splitter);
    wxSTEditorFrame::CreateLayout(options);
  }
  CCountingNotebook* notebook = nullptr;
};

TEST_F(TextEditGui, UpdateHookRunsOnEveryRefreshAndNestedCommandsAreRefused) {
  auto* frame = new CCountingFrame(nullptr, wxID_ANY, "Scripting Window");
  mFrames.push_back(frame);
  wxSTEditorOptions options = ScriptWindowOptions(STF_MENUBAR | STF_TOOLBAR | STF_STATUSBAR | STF_NOTEBOOK);
  frame->CreateLayout(options);
  CCountingNotebook* notebook = frame->notebook;
  ASSERT_EQ(frame->GetNotebook(), notebook);
  EXPECT_GT(notebook->updates, 0);

  for (int round = 0; round < 3; ++round) {
    const int before = notebook->updates;
    frame->UpdateAllItems();
    EXPECT_GT(notebook->updates, before);
  }
  notebook->NewPage("OnInit");
  notebook->NewPage("OnUpdate");
  ASSERT_EQ(notebook->GetSelection(), 0);

  // With two pages, next moves from 0 to 1. Had the nested previous command been accepted, it
  // would have moved the selection back to 0, so the selection of 1 checked below confirms the
  // refusal.
  notebook->sendNested = true;
  EXPECT_TRUE(SendCommand(frame, ID_STN_NEXT_PAGE));
  // The refresh may come only once events are processed, so the loop yields until the answer is
  // there, for at most 10000 ms; a missing refresh then fails the test instead of hanging it.
  const wxLongLong deadline = wxGetLocalTimeMillis() + 10000;
  while (!notebook->nestedAnswer && wxGetLocalTimeMillis() < deadline) wxTheApp->Yield(true);
  notebook->sendNested = false;
  ASSERT_TRUE(notebook->nestedAnswer.has_value());
  EXPECT_FALSE(*notebook->nestedAnswer);
  EXPECT_EQ(notebook->GetSelection(), 1);
  // Outside a command the same command is taken again.
  EXPECT_TRUE(SendCommand(frame, ID_STN_PREV_PAGE));
  EXPECT_EQ(notebook->GetSelection(), 0);
}

TEST_F(TextEditGui, GameFunctionAndStringKeywordsStyleNewEditors) {
  wxSTEditorFrame* frame = MakeFrame();
  wxSTEditorNotebook* notebook = frame->GetNotebook();
  // An editor takes the keyword lists when it is made. This one is made while they are still
  // empty, for the check at the end that later lists do not reach it.
  wxSTEditor* before = notebook->NewPage("Before");
  before->SetText("SpawnEnemy() GetString()");

  // Space, \x01 and tab all separate words. The hex escape ends before "Hide" only because H is no
  // hex digit; a word starting with a to f would be read into it.
  SetLuaGameFunctionKeywords("SpawnEnemy KillPlayer\x01Hide\tShow");
  SetLuaStringKeywords("GetString FormatString");
  wxSTEditor* after = notebook->NewPage("After");
  after->SetText("SpawnEnemy() math.abs(1) KillPlayer() Hide() Show() GetString() FormatString() local x");

  struct SCase {
    const char* word;
    int style;
  };
  const SCase cases[] = {
      {"SpawnEnemy", wxSTC_LUA_WORD5}, {"KillPlayer", wxSTC_LUA_WORD5}, {"Hide", wxSTC_LUA_WORD5},
      {"Show", wxSTC_LUA_WORD5},       {"GetString", wxSTC_LUA_WORD6},  {"FormatString", wxSTC_LUA_WORD6},
      {"local", wxSTC_LUA_WORD},
  };
  for (const SCase& c : cases) EXPECT_EQ(StyleOfWord(after, c.word), c.style) << c.word;
  EXPECT_NE(StyleOfWord(after, "math"), wxSTC_LUA_WORD5);
  EXPECT_NE(StyleOfWord(after, "math"), wxSTC_LUA_WORD6);
  // The caller's text may go away: the language keeps its own copy.
  {
    std::string words = "Temporary";
    SetLuaGameFunctionKeywords(words.c_str());
    words = "Overwritten";
  }
  // Keyword sets are numbered from 0 and the lexer styles from 1, so set 4 is the one drawn as
  // wxSTC_LUA_WORD5.
  EXPECT_EQ(wxSTEditorLanguage::Lua().GetKeyWords(4), "Temporary");
  EXPECT_STREQ(wxSTEditorLanguage::Lua().GetName(), "Lua");
  EXPECT_STREQ(wxSTEditorLanguage::Lua().GetFilePatterns(), "*.lua");

  // The editor made before keeps the lists it had.
  EXPECT_EQ(StyleOfWord(before, "SpawnEnemy"), wxSTC_LUA_IDENTIFIER);
  EXPECT_EQ(StyleOfWord(before, "GetString"), wxSTC_LUA_IDENTIFIER);
}

TEST_F(TextEditGui, TypingAKnownFunctionShowsItsCallTip) {
  wxSTEditorFrame* frame = MakeFrame();
  frame->Show();
  const std::filesystem::path folder = mTemp.path();
  std::filesystem::create_directories(folder);
  {
    // Each stream is a temporary that closes at the end of its statement, so the files are
    // complete before resize_file and the editors touch them.
    std::ofstream(folder / "empty.api");
    std::ofstream(folder / "binary.api", std::ios::binary) << "KillPlayer(\xff\xfe) - bad\n\x00\x01\x02";
    std::ofstream(folder / "good.api") << "KillPlayer() - ends the game\n";
    std::ofstream(folder / "huge.api") << "KillPlayer() - huge\n";
    // Extends the file with zero bytes to one byte over the limit. Its first line is well formed,
    // yet the table expects no tip from it.
    std::filesystem::resize_file(folder / "huge.api", wxSTEditor::kMaxApiFileBytes + 1);
  }
  struct SCase {
    const char* file;
    const char* killTip;  // empty: none
  };
  const SCase cases[] = {
      {"missing.api", ""}, {"empty.api", ""}, {"binary.api", ""}, {"huge.api", ""},
      {"good.api", "KillPlayer() - ends the game"},
  };
  for (const SCase& c : cases) {
    wxSTEditor* editor = frame->GetNotebook()->NewPage(c.file);
    // NewPage leaves the selection alone, so the new page is selected by hand; typing then goes to
    // the visible page, and GetEditor after the loop returns the last one.
    frame->GetNotebook()->SetSelection(frame->GetNotebook()->GetPageCount() - 1);
    EXPECT_FALSE(editor->HasScriptingApi());
    // The file name and the API texts must both be set before RebuildCallTipIndex, which builds
    // the index from them. An unusable file costs only its own tips: SpawnEnemy, given as text,
    // must work in each case.
    editor->SetFileName((folder / c.file).string());
    editor->SetApiTexts({"SpawnEnemy(int id) - spawns one enemy"});
    editor->RebuildCallTipIndex();
    EXPECT_TRUE(editor->HasScriptingApi());

    Type(editor, "SpawnEnemy(");
    EXPECT_EQ(editor->GetText(), "SpawnEnemy(") << c.file;
    EXPECT_TRUE(editor->CallTipActive()) << c.file;
    EXPECT_EQ(editor->GetShownCallTip(), "SpawnEnemy(int id) - spawns one enemy") << c.file;
    // Closing the first call and starting another must also take down the SpawnEnemy tip, or the
    // tip would still count as active for the files without a KillPlayer entry.
    Type(editor, ")\nKillPlayer(");
    EXPECT_EQ(editor->GetCallTipIndex().Find("KillPlayer"), c.killTip) << c.file;
    EXPECT_EQ(editor->CallTipActive(), *c.killTip != '\0') << c.file;
  }
  wxSTEditor* editor = frame->GetEditor();
  // The last case, good.api, leaves its KillPlayer tip open, which would spoil the check that an
  // unknown function shows none.
  editor->CallTipCancel();
  editor->SetText("");
  Type(editor, "Unknown(");
  EXPECT_FALSE(editor->CallTipActive());
}

TEST_F(TextEditGui, FindReplaceAndGotoLineWorkOnTheCurrentEditor) {
  wxSTEditorFrame* frame = MakeFrame();
  wxSTEditor* editor = frame->GetNotebook()->NewPage("OnInit");
  // The words start at 0, 6, 12 and 19. The exact flags skip 6 for its capital and 12 because
  // "enemy2" is a longer word, so the second search, which goes on from the selection, lands on
  // 19.
  editor->SetText("enemy Enemy enemy2 enemy");
  editor->SetSelection(0, 0);
  const int exact = wxFR_DOWN | wxFR_MATCHCASE | wxFR_WHOLEWORD;
  ASSERT_TRUE(editor->FindString("enemy", exact));
  EXPECT_EQ(editor->GetSelectionStart(), 0);
  ASSERT_TRUE(editor->FindString("enemy", exact));
  EXPECT_EQ(editor->GetSelectionStart(), 19);
  ASSERT_TRUE(editor->FindString("enemy", exact));  // wraps round
  EXPECT_EQ(editor->GetSelectionStart(), 0);
  ASSERT_TRUE(editor->FindString("Enemy", wxFR_DOWN));
  EXPECT_EQ(editor->GetSelectionStart(), 6);
  EXPECT_FALSE(editor->FindString("dragon", wxFR_DOWN));
  EXPECT_FALSE(editor->FindString("", wxFR_DOWN));

  editor->SetSelection(0, 5);
  // Replaces the selected match and moves on to the next one: the last "enemy" was at 19 and is
  // now at 17, as "foe" is two characters shorter.
  EXPECT_TRUE(editor->ReplaceString("enemy", "foe", exact));
  EXPECT_EQ(editor->GetText(), "foe Enemy enemy2 enemy");
  EXPECT_EQ(editor->GetSelectionStart(), 17);
  EXPECT_EQ(editor->ReplaceAllStrings("enemy", "foe", exact), 1);
  EXPECT_EQ(editor->GetText(), "foe Enemy enemy2 foe");
  // Without case and whole-word matching, "Enemy" and the start of "enemy2" both count, which
  // makes 2. The replacement contains the search text, so inserted text must not be searched
  // again, or this would never end.
  EXPECT_EQ(editor->ReplaceAllStrings("enemy", "enemy enemy", wxFR_DOWN), 2);
  EXPECT_EQ(editor->GetText(), "foe enemy enemy enemy enemy2 foe");

  // Through the find dialog's events.
  editor->SetText("a\nTarget\nb");
  editor->SetSelection(0, 0);
  wxFindDialogEvent find(wxEVT_FIND, wxID_ANY);
  find.SetFindString("target");
  find.SetFlags(wxFR_DOWN);
  frame->GetEventHandler()->ProcessEvent(find);
  EXPECT_EQ(editor->GetSelectedText(), "Target");
  // Matching case now, "target" no longer fits "Target"; the failed search is reported in the
  // status line and not in a message box.
  find.SetFlags(wxFR_DOWN | wxFR_MATCHCASE);
  frame->GetEventHandler()->ProcessEvent(find);
  EXPECT_EQ(frame->GetStatusBar()->GetStatusText(0), "Cannot find \"target\".");

  editor->GotoLine(100);
  EXPECT_EQ(editor->GetCurrentLine(), 2);
  editor->GotoLine(-5);
  EXPECT_EQ(editor->GetCurrentLine(), 0);
  editor->GotoLine(1);
  EXPECT_EQ(editor->GetCurrentLine(), 1);
}

TEST_F(TextEditGui, EditCommandsActOnTheCurrentEditor) {
  wxSTEditorFrame* frame = MakeFrame();
  frame->Show();
  EXPECT_FALSE(SendCommand(frame, wxID_COPY));  // no page, no editor: not handled
  wxSTEditor* editor = frame->GetNotebook()->NewPage("OnInit");
  editor->SetText("SpawnEnemy(1)");
  editor->SetSelection(0, 10);
  EXPECT_TRUE(SendCommand(frame, wxID_COPY));
  ASSERT_TRUE(wxTheClipboard->Open());
  wxTextDataObject copied;
  EXPECT_TRUE(wxTheClipboard->GetData(copied));
  // The clipboard must be closed again before the cut below, which needs to open it itself.
  wxTheClipboard->Close();
  EXPECT_EQ(copied.GetText(), "SpawnEnemy");

  EXPECT_TRUE(SendCommand(frame, wxID_CUT));
  EXPECT_EQ(editor->GetText(), "(1)");
  EXPECT_TRUE(SendCommand(frame, wxID_UNDO));
  EXPECT_EQ(editor->GetText(), "SpawnEnemy(1)");
  EXPECT_TRUE(SendCommand(frame, wxID_SELECTALL));
  EXPECT_EQ(editor->GetSelectedText(), "SpawnEnemy(1)");
}

TEST_F(TextEditGui, SettingsGoToTheRegistryAndANewFrameReadsThem) {
  wxSTEditorFrame* first = MakeFrame();
  first->GetNotebook()->NewPage("OnInit")->SetText("enemy");
  EXPECT_TRUE(wxSTEditorFrame::IsFindReplaceDataLoaded());
  EXPECT_FALSE(first->IsShowingWhiteSpace());
  wxFindDialogEvent find(wxEVT_FIND, wxID_ANY);
  find.SetFindString("enemy");
  find.SetReplaceString("foe");
  find.SetFlags(wxFR_DOWN | wxFR_MATCHCASE | wxFR_WHOLEWORD);
  first->GetEventHandler()->ProcessEvent(find);
  // Both commands are toggles: white space starts hidden and becomes shown, line numbers start
  // shown and become hidden. Each ends up unlike its default, so the second frame can only pass by
  // reading the saved values.
  EXPECT_TRUE(SendCommand(first, ID_STE_VIEW_WHITESPACE));
  EXPECT_TRUE(SendCommand(first, ID_STE_VIEW_LINENUMBERS));
  CloseFrame(first);

  wxSTEditorFrame::ForgetFindReplaceData();  // as a new program starts
  wxSTEditorFrame* second = MakeFrame();
  EXPECT_EQ(wxSTEditorFrame::FindReplaceData().GetFindString(), "enemy");
  EXPECT_EQ(wxSTEditorFrame::FindReplaceData().GetReplaceString(), "foe");
  EXPECT_EQ(wxSTEditorFrame::FindReplaceData().GetFlags(), wxFR_DOWN | wxFR_MATCHCASE | wxFR_WHOLEWORD);
  EXPECT_TRUE(second->IsShowingWhiteSpace());
  EXPECT_FALSE(second->IsShowingLineNumbers());
  EXPECT_TRUE(second->GetMenuBar()->IsChecked(ID_STE_VIEW_WHITESPACE));
  CloseFrame(second);

  std::string value;
  EXPECT_EQ(platform::registry::GetString("Software\\Hollenby\\Lanthorn\\wxSTEditor\\FindReplace", "FindString",
                                          value),
            platform::registry::Status::kOk);
  EXPECT_EQ(value, "enemy");
  EXPECT_TRUE(std::filesystem::exists(mTemp.path() / "config" / "hollenby" / "registry.xml"));
  // HOME is this folder, so a dot file or dot folder put in the user's home would appear at its
  // top level.
  for (const auto& entry : std::filesystem::directory_iterator(mTemp.path()))
    EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
}

TEST_F(TextEditGui, SettingsOfTheWrongTypeGiveDefaults) {
  const std::string frameKey = "Software\\Hollenby\\Lanthorn\\wxSTEditor\\Frame";
  const std::string findKey = "Software\\Hollenby\\Lanthorn\\wxSTEditor\\FindReplace";
  // The values must be in the registry before the frame is made, as that is when they are read.
  // "7x" starts with a number: a reader that stopped at the x would return 7, which is wxFR_DOWN,
  // wxFR_WHOLEWORD and wxFR_MATCHCASE together, and not the default wxFR_DOWN.
  ASSERT_EQ(platform::registry::SetString(frameKey, "ShowWhiteSpace", "yes please"), platform::registry::Status::kOk);
  ASSERT_EQ(platform::registry::SetString(frameKey, "ShowLineNumbers", ""), platform::registry::Status::kOk);
  ASSERT_EQ(platform::registry::SetString(findKey, "Flags", "7x"), platform::registry::Status::kOk);
  ASSERT_EQ(platform::registry::SetString(findKey, "FindString", "\xff\xfe"), platform::registry::Status::kOk);
  wxSTEditorFrame* frame = MakeFrame();
  EXPECT_FALSE(frame->IsShowingWhiteSpace());
  EXPECT_TRUE(frame->IsShowingLineNumbers());
  EXPECT_EQ(wxSTEditorFrame::FindReplaceData().GetFlags(), wxFR_DOWN);

  // Without this the data already loaded would be kept and the new value never read. "-3" is a
  // proper number, but no valid set of flags, so it too gives the default.
  wxSTEditorFrame::ForgetFindReplaceData();
  ASSERT_EQ(platform::registry::SetString(findKey, "Flags", "-3"), platform::registry::Status::kOk);
  MakeFrame();
  EXPECT_EQ(wxSTEditorFrame::FindReplaceData().GetFlags(), wxFR_DOWN);
}

TEST_F(TextEditGui, ScreenshotOfTwoLuaPagesWithTheFindDialog) {
  // Must come before NewPage, because editors take their keyword lists when they are made.
  SetLuaGameFunctionKeywords("SpawnEnemy KillPlayer");
  wxSTEditorFrame* frame = MakeFrame();
  frame->SetSize(40, 40, 900, 600);
  wxSTEditorNotebook* notebook = frame->GetNotebook();
  notebook->NewPage("OnInit")->SetText(
      "-- spawn the first wave\nlocal count = 3\nfor i = 1, count do\n  SpawnEnemy(i)\nend\nprint(\"wave\")\n");
  notebook->NewPage("OnDeath")->SetText("if lives == 0 then\n  KillPlayer()\nend\n");
  notebook->SetSelection(0);
  frame->Show();
  frame->ShowFindReplaceDialog(false);
  ASSERT_NE(frame->GetFindReplaceDialog(), nullptr);
  // Placed relative to the frame's position on the screen, since the dialog is a window of its
  // own; an offset of 420, 260 starts it inside the 900 by 600 frame, so the picture shows both.
  frame->GetFindReplaceDialog()->Move(frame->GetScreenPosition() + wxPoint(420, 260));
  EXPECT_EQ(StyleOfWord(notebook->GetEditor(0), "SpawnEnemy"), wxSTC_LUA_WORD5);
  SaveScreenshot(frame, "textEditFrame.png", false);
}

}  // namespace
