// The text-editor kit over wxStyledTextCtrl: language description, editor,
// menu manager, notebook and frame.
#include "platform/textEdit.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>
#include <system_error>

#include <wx/artprov.h>
#include <wx/clipbrd.h>
#include <wx/menu.h>
#include <wx/splitter.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>

#include "platform/dialogs.h"
#include "platform/registry.h"

// ---------------------------------------------------------------- options

wxSTEditorOptions::wxSTEditorOptions(int editorOptions, int splitterOptions, int notebookOptions, int frameOptions,
                                     int configOptions, const wxString& defaultFileName, const wxString& defaultPath,
                                     const wxString& fileFilters)
    : mEditorOptions(editorOptions),
      mSplitterOptions(splitterOptions),
      mNotebookOptions(notebookOptions),
      mFrameOptions(frameOptions),
      mConfigOptions(configOptions),
      mDefaultFileName(defaultFileName),
      mDefaultPath(defaultPath),
      mFileFilters(fileFilters) {}

// Takes ownership through a smart pointer, so the caller passes an object made with new, or null,
// and does not delete it.
void wxSTEditorOptions::SetMenuManager(wxSTEditorMenuManager* manager) { mMenuManager.reset(manager); }

// ---------------------------------------------------------------- Lua language

wxSTEditorLanguage::wxSTEditorLanguage() {
  // Lists 0 and 1 are built in; SetLuaGameFunctionKeywords and SetLuaStringKeywords replace lists
  // 4 and 5.
  mKeyWords[0] =
      "and break do else elseif end false for function goto if in local nil not or repeat return then true "
      "until while";
  mKeyWords[1] =
      "assert collectgarbage dofile error getmetatable ipairs load loadfile next pairs pcall print rawequal "
      "rawget rawlen rawset require select setmetatable tonumber tostring type xpcall";
}

// One description serves the whole program and is built at the first call. An editor copies the
// lists in its constructor, so words changed later reach only editors created afterwards.
wxSTEditorLanguage& wxSTEditorLanguage::Lua() {
  static wxSTEditorLanguage lua;
  return lua;
}

void wxSTEditorLanguage::SetKeyWords(int index, const std::string& words) {
  if (index < 0 || index >= kKeywordLists) return;
  std::string copy = words;
  // Control characters, line breaks and tabs included, become spaces, which separate words in a
  // keyword list: "a\nb" turns into "a b".
  for (char& c : copy) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) c = ' ';
  }
  mKeyWords[index] = std::move(copy);
}

const std::string& wxSTEditorLanguage::GetKeyWords(int index) const {
  // The result is a reference, so an index out of range needs an empty string that outlives the
  // call.
  static const std::string none;
  return index < 0 || index >= kKeywordLists ? none : mKeyWords[index];
}

// Null empties the list instead of reaching the std::string constructor, which does not accept it.
void SetLuaGameFunctionKeywords(const char* words) { wxSTEditorLanguage::Lua().SetKeyWords(4, words ? words : ""); }
void SetLuaStringKeywords(const char* words) { wxSTEditorLanguage::Lua().SetKeyWords(5, words ? words : ""); }

// ---------------------------------------------------------------- editor

wxSTEditor::wxSTEditor(wxWindow* parent, wxWindowID id) : wxStyledTextCtrl(parent, id) {
  SetLexer(wxSTC_LEX_LUA);
  const wxSTEditorLanguage& lua = wxSTEditorLanguage::Lua();
  for (int i = 0; i < wxSTEditorLanguage::kKeywordLists; ++i) SetKeyWords(i, wxString::FromUTF8(lua.GetKeyWords(i)));
  StyleSetFont(wxSTC_STYLE_DEFAULT, wxFont(wxFontInfo(10).Family(wxFONTFAMILY_TELETYPE)));
  // Copies the default style to all the others. It must come after the font, so that they inherit
  // it, and before the colours below, which it would wipe out.
  StyleClearAll();
  struct SStyle {
    int style;
    wxColour colour;
    bool bold;
  };
  // The lexer shows keyword list n in the style WORD(n + 1), with plain WORD for list 0, so lists
  // 4 and 5 appear as WORD5 and WORD6.
  const SStyle styles[] = {
      {wxSTC_LUA_COMMENT, wxColour(0, 128, 0), false},     {wxSTC_LUA_COMMENTLINE, wxColour(0, 128, 0), false},
      {wxSTC_LUA_COMMENTDOC, wxColour(0, 128, 0), false},  {wxSTC_LUA_NUMBER, wxColour(0, 128, 128), false},
      {wxSTC_LUA_STRING, wxColour(160, 32, 32), false},    {wxSTC_LUA_CHARACTER, wxColour(160, 32, 32), false},
      {wxSTC_LUA_LITERALSTRING, wxColour(160, 32, 32), false}, {wxSTC_LUA_WORD, wxColour(0, 0, 200), true},
      {wxSTC_LUA_WORD2, wxColour(0, 96, 160), false},      {wxSTC_LUA_WORD3, wxColour(128, 0, 128), false},
      {wxSTC_LUA_WORD4, wxColour(128, 64, 0), false},      {wxSTC_LUA_WORD5, wxColour(200, 0, 100), true},
      {wxSTC_LUA_WORD6, wxColour(180, 100, 0), true},      {wxSTC_LUA_WORD7, wxColour(64, 64, 160), false},
      {wxSTC_LUA_WORD8, wxColour(64, 128, 64), false},
  };
  for (const SStyle& s : styles) {
    StyleSetForeground(s.style, s.colour);
    StyleSetBold(s.style, s.bold);
  }
  SetMarginType(0, wxSTC_MARGIN_NUMBER);
  // Measured after the font is set, and wide enough for five digits. ApplyViewSettings measures
  // the same sample when it shows the margin again.
  SetMarginWidth(0, TextWidth(wxSTC_STYLE_LINENUMBER, "_99999"));
  Bind(wxEVT_STC_CHARADDED, &wxSTEditor::OnCharAdded, this);
}

// Lines count from 0 here. Values outside the text go to the nearest line: -1 becomes 0, and 500
// in a text of ten lines becomes 9.
void wxSTEditor::GotoLine(int line) {
  wxStyledTextCtrl::GotoLine(std::clamp(line, 0, std::max(GetLineCount() - 1, 0)));
}

// mMarkedDirty is kept apart from the control's own save point, so both are reset.
void wxSTEditor::DiscardEdits() {
  mMarkedDirty = false;
  SetSavePoint();
}

// Gathers the named API file first and the texts of mApiTexts after it, and has the index rebuilt
// from them. The order shows in the tips, since lines with the same name are listed as they were
// read. A file that is missing, too large or unreadable is left out and the rest is still indexed.
void wxSTEditor::RebuildCallTipIndex() {
  std::vector<std::string> texts;
  texts.reserve(mApiTexts.size() + 1);
  if (!mFileName.empty()) {
    std::ifstream file(mFileName.utf8_string(), std::ios::binary | std::ios::ate);
    // The file is opened at its end, so tellg gives its size; -1 covers both a failed open and a
    // failed tellg.
    const std::streamoff size = file ? static_cast<std::streamoff>(file.tellg()) : -1;
    // The size is checked before the buffer is allocated, so an oversized file costs no memory.
    if (size >= 0 && static_cast<std::size_t>(size) <= kMaxApiFileBytes) {
      std::string text(static_cast<std::size_t>(size), '\0');
      file.seekg(0);
      if (file.read(text.data(), size)) texts.push_back(std::move(text));
    }
  }
  texts.insert(texts.end(), mApiTexts.begin(), mApiTexts.end());
  mTips.Rebuild(texts);
  // Set even when no text was found: it records that the index was built, not that it holds tips.
  mHasApi = true;
}

// Shows the tip for the name in front of a typed '(' and takes it away at ')'. The event is
// skipped first, so other handlers still get it on each return path.
void wxSTEditor::OnCharAdded(wxStyledTextEvent& event) {
  event.Skip();
  if (event.GetKey() == ')') {
    CallTipCancel();
    return;
  }
  if (event.GetKey() != '(') return;
  // The caret already stands behind the typed '('. After "string.format(" at the start of the
  // text, paren is 13, start walks back to 0, and Find is asked for "string.format".
  const int paren = GetCurrentPos() - 1;
  int start = paren;
  // Testing the range before isalnum keeps locale rules out, so a name stops at the first
  // non-ASCII byte, as it does in the index.
  auto isNameChar = [](int c) { return (c < 0x80 && (isalnum(c) || c == '_' || c == '.' || c == ':')); };
  while (start > 0 && isNameChar(GetCharAt(start - 1))) --start;
  if (start == paren) return;
  const std::string tip = mTips.Find(GetTextRange(start, paren).utf8_string());
  if (tip.empty()) return;
  mShownTip = wxString::FromUTF8(tip);
  CallTipShow(start, mShownTip);
}

// Direction is left out because the control has no flag for it; FindString expresses it by the
// order of the target's ends.
int wxSTEditor::SearchFlags(int findFlags) const {
  int flags = 0;
  if (findFlags & wxFR_MATCHCASE) flags |= wxSTC_FIND_MATCHCASE;
  if (findFlags & wxFR_WHOLEWORD) flags |= wxSTC_FIND_WHOLEWORD;
  return flags;
}

// Searches from the selection onward, wraps round once and selects the hit. A miss, or an empty
// search text, returns false and leaves the selection as it was.
bool wxSTEditor::FindString(const wxString& text, int findFlags) {
  if (text.empty()) return false;
  SetSearchFlags(SearchFlags(findFlags));
  // A target whose start lies behind its end is searched backwards. Starting at the far edge of
  // the selection steps past the current match: with 10 to 14 selected, the search starts at 14
  // going down and at 10 going up.
  const bool down = (findFlags & wxFR_DOWN) != 0;
  if (down)
    SetTargetRange(GetSelectionEnd(), GetLength());
  else
    SetTargetRange(GetSelectionStart(), 0);
  int found = SearchInTarget(text);
  if (found < 0) {  // wrap round once
    if (down)
      SetTargetRange(0, GetLength());
    else
      SetTargetRange(GetLength(), 0);
    // The second pass covers the whole text, so a match that is the only one is found again and
    // counts as success.
    found = SearchInTarget(text);
  }
  if (found < 0) return false;
  SetSelection(GetTargetStart(), GetTargetEnd());
  EnsureCaretVisible();
  return true;
}

// Replaces the selection only when it is itself a match, then moves to the next one, so a first
// call with nothing matching selected just finds. The result says whether a further match was
// found, not whether text was replaced.
bool wxSTEditor::ReplaceString(const wxString& text, const wxString& replacement, int findFlags) {
  if (text.empty()) return false;
  const int start = GetSelectionStart();
  const int end = GetSelectionEnd();
  SetSearchFlags(SearchFlags(findFlags));
  SetTargetRange(start, end);
  // The hit must fill the selection exactly. With "foobar" selected and "foo" wanted, the target
  // ends three characters in, so nothing is replaced.
  if (start != end && SearchInTarget(text) == start && GetTargetEnd() == end) {
    const int length = ReplaceTarget(replacement);
    // With the new text selected, the next search starts behind it and does not look into the
    // replacement first.
    SetSelection(start, start + length);
  }
  // Goes on downwards whatever direction the flags ask for.
  return FindString(text, findFlags | wxFR_DOWN);
}

int wxSTEditor::ReplaceAllStrings(const wxString& text, const wxString& replacement, int findFlags) {
  if (text.empty()) return 0;
  SetSearchFlags(SearchFlags(findFlags));
  int count = 0;
  int pos = 0;
  // Groups the replacements, so a single undo takes them all back.
  BeginUndoAction();
  for (;;) {
    // The length is read anew in each round because replacements change it.
    SetTargetRange(pos, GetLength());
    if (SearchInTarget(text) < 0) break;
    ReplaceTarget(replacement);
    // The target now spans the inserted text, so the search resumes behind it and ends even when
    // the replacement contains the search text. Replacing "a" by "aa" in "aba" moves pos to 2 and
    // then to 5, with a count of 2.
    pos = GetTargetEnd();
    ++count;
  }
  EndUndoAction();
  return count;
}

// ---------------------------------------------------------------- menu manager

wxSTEditorMenuManager::wxSTEditorMenuManager() : mToolbarItems(~0) { std::fill(std::begin(mItems), std::end(mItems), ~0); }

namespace {

// Keeps a menu from starting with a separator when the groups before it are switched off.
void AppendSeparatorIfItems(wxMenu* menu) {
  if (menu->GetMenuItemCount() > 0) menu->AppendSeparator();
}

// The menu to fill: the given one, or a new one; null stays null when the
// filled menu would be empty and was made here.
wxMenu* KeepIfFilled(wxMenu* menu, bool made) {
  if (made && menu->GetMenuItemCount() == 0) {
    delete menu;
    return nullptr;
  }
  return menu;
}

}  // namespace

// Adds to the given menu, or to a new one that the caller receives. Unlike the edit menu, it does
// not consult mItems.
wxMenu* wxSTEditorMenuManager::CreateEditorPopupMenu(wxMenu* menu) const {
  if (!menu) menu = new wxMenu;
  menu->Append(wxID_UNDO, "&Undo");
  menu->Append(wxID_REDO, "&Redo");
  menu->AppendSeparator();
  menu->Append(wxID_CUT, "Cu&t");
  menu->Append(wxID_COPY, "&Copy");
  menu->Append(wxID_PASTE, "&Paste");
  menu->AppendSeparator();
  menu->Append(wxID_SELECTALL, "Select &All");
  return menu;
}

// There are no splitter items, so null stays null and the frame ends up without this popup.
wxMenu* wxSTEditorMenuManager::CreateSplitterPopupMenu(wxMenu* menu) const { return menu; }

wxMenu* wxSTEditorMenuManager::CreateNotebookPopupMenu(wxMenu* menu) const {
  if (!menu) menu = new wxMenu;
  menu->Append(ID_STN_PREV_PAGE, "Previous page");
  menu->Append(ID_STN_NEXT_PAGE, "Next page");
  // The submenu starts empty; the notebook's UpdateGotoPageMenu fills it with the current pages.
  menu->Append(ID_STN_MENU_GOTO, "Goto page", new wxMenu);
  return menu;
}

bool wxSTEditorMenuManager::CreateMenuBar(wxMenuBar* menuBar, bool withMenus) const {
  if (!menuBar) return false;
  if (!withMenus) return true;
  // A Create function returns null when it has nothing to show, and the loop skips those. The menu
  // bar owns the menus appended to it.
  const std::pair<wxMenu*, const char*> menus[] = {
      {CreateFileMenu(), "&File"},         {CreateEditMenu(), "&Edit"},
      {CreateToolsMenu(), "&Tools"},       {CreateViewMenu(), "&View"},
      {CreateBookmarksMenu(), "&Bookmarks"}, {CreatePreferencesMenu(), "&Preferences"},
      {CreateWindowMenu(), "&Window"},     {CreateHelpMenu(), "&Help"},
  };
  for (const auto& [menu, title] : menus)
    if (menu) menuBar->Append(menu, title);
  return true;
}

bool wxSTEditorMenuManager::CreateToolBar(wxToolBar* toolBar) const {
  if (!toolBar) return false;
  auto add = [toolBar](int id, const char* label, const wxArtID& art) {
    toolBar->AddTool(id, label, wxArtProvider::GetBitmap(art, wxART_TOOLBAR), label);
  };
  if (mToolbarItems & STM_TOOL_CLIPBOARD) {
    add(wxID_CUT, "Cut", wxART_CUT);
    add(wxID_COPY, "Copy", wxART_COPY);
    add(wxID_PASTE, "Paste", wxART_PASTE);
  }
  if (mToolbarItems & STM_TOOL_UNDOREDO) {
    // A separator is added only behind an earlier group, so the bar never opens with one.
    if (toolBar->GetToolsCount() > 0) toolBar->AddSeparator();
    add(wxID_UNDO, "Undo", wxART_UNDO);
    add(wxID_REDO, "Redo", wxART_REDO);
  }
  if (mToolbarItems & STM_TOOL_FIND) {
    if (toolBar->GetToolsCount() > 0) toolBar->AddSeparator();
    add(wxID_FIND, "Find", wxART_FIND);
  }
  // Must follow the last AddTool, because wxToolBar shows added tools only after Realize.
  toolBar->Realize();
  return true;
}

// File, tools, bookmarks and preferences have no items of the kit.
wxMenu* wxSTEditorMenuManager::CreateFileMenu(wxMenu* menu) const { return menu; }
wxMenu* wxSTEditorMenuManager::CreateToolsMenu(wxMenu* menu) const { return menu; }
wxMenu* wxSTEditorMenuManager::CreateBookmarksMenu(wxMenu* menu) const { return menu; }
wxMenu* wxSTEditorMenuManager::CreatePreferencesMenu(wxMenu* menu) const { return menu; }

wxMenu* wxSTEditorMenuManager::CreateEditMenu(wxMenu* menu) const {
  const bool made = !menu;
  if (made) menu = new wxMenu;
  const int items = mItems[kEdit];
  if (items & STM_EDIT_UNDOREDO) {
    menu->Append(wxID_UNDO, "&Undo\tCtrl-Z");
    menu->Append(wxID_REDO, "&Redo\tCtrl-Y");
  }
  if (items & STM_EDIT_CLIPBOARD) {
    AppendSeparatorIfItems(menu);
    menu->Append(wxID_CUT, "Cu&t\tCtrl-X");
    menu->Append(wxID_COPY, "&Copy\tCtrl-C");
    menu->Append(wxID_PASTE, "&Paste\tCtrl-V");
  }
  // Has no separator of its own, so it joins the clipboard group when both are on.
  if (items & STM_EDIT_SELECTALL) menu->Append(wxID_SELECTALL, "Select &All\tCtrl-A");
  if (items & STM_EDIT_FIND) {
    AppendSeparatorIfItems(menu);
    menu->Append(wxID_FIND, "&Find...\tCtrl-F");
    menu->Append(ID_STE_FIND_NEXT, "Find &Next\tF3");
    menu->Append(wxID_REPLACE, "R&eplace...\tCtrl-H");
  }
  if (items & STM_EDIT_GOTO) {
    AppendSeparatorIfItems(menu);
    menu->Append(ID_STE_GOTO_LINE, "&Go to Line...\tCtrl-G");
  }
  return KeepIfFilled(menu, made);
}

// Only creates the check items; their marks are set by the frame's UpdateAllItems.
wxMenu* wxSTEditorMenuManager::CreateViewMenu(wxMenu* menu) const {
  const bool made = !menu;
  if (made) menu = new wxMenu;
  const int items = mItems[kView];
  if (items & STM_VIEW_LINENUMBERS) menu->AppendCheckItem(ID_STE_VIEW_LINENUMBERS, "Show &Line Numbers");
  if (items & STM_VIEW_WHITESPACE) menu->AppendCheckItem(ID_STE_VIEW_WHITESPACE, "Show &White Space");
  return KeepIfFilled(menu, made);
}

wxMenu* wxSTEditorMenuManager::CreateWindowMenu(wxMenu* menu) const {
  const bool made = !menu;
  if (made) menu = new wxMenu;
  const int items = mItems[kWindow];
  if (items & STM_WINDOW_PAGES) {
    menu->Append(ID_STN_PREV_PAGE, "Previous page");
    menu->Append(ID_STN_NEXT_PAGE, "Next page");
  }
  if (items & STM_WINDOW_GOTO) menu->Append(ID_STN_MENU_GOTO, "Goto page", new wxMenu);
  return KeepIfFilled(menu, made);
}

wxMenu* wxSTEditorMenuManager::CreateHelpMenu(wxMenu* menu) const {
  const bool made = !menu;
  if (made) menu = new wxMenu;
  if (mItems[kHelp] & STM_HELP_ABOUT) menu->Append(wxID_ABOUT, "&About...");
  return KeepIfFilled(menu, made);
}

// ---------------------------------------------------------------- notebook

wxSTEditorNotebook::wxSTEditorNotebook(wxWindow* parent, wxWindowID id, long style, const wxString& name)
    : wxNotebook(parent, id, wxDefaultPosition, wxDefaultSize, style, name) {
  Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, &wxSTEditorNotebook::OnPageChanged, this);
  Bind(wxEVT_CONTEXT_MENU, &wxSTEditorNotebook::OnTabMenu, this);
}

void wxSTEditorNotebook::SetOptions(const wxSTEditorOptions& options) { mOptions = options; }

wxSTEditor* wxSTEditorNotebook::NewPage(const wxString& title) {
  auto* editor = new wxSTEditor(this);
  if (mOptions.GetEditorPopupMenu()) {
    // Turns off the control's built-in menu, which would otherwise compete with the one shown
    // below.
    editor->UsePopUp(wxSTC_POPUP_NEVER);
    // The event is not skipped, so it does not travel up to the notebook's OnTabMenu and open a
    // second menu.
    editor->Bind(wxEVT_CONTEXT_MENU, [this, editor](wxContextMenuEvent&) {
      // The menu is looked up at each click, because SetOptions may have replaced it since the
      // page was made.
      if (wxMenu* menu = mOptions.GetEditorPopupMenu()) editor->PopupMenu(menu);
    });
  }
  AddPage(editor, title, false);
  UpdateAllItems();
  if (auto* frame = dynamic_cast<wxSTEditorFrame*>(wxGetTopLevelParent(this))) {
    // The new editor still has the margin its constructor gave it; this brings it to the frame's
    // current view settings.
    frame->ApplyViewSettings();
    frame->UpdateTitle();
  }
  return editor;
}

// Asks only when query is set and the page has changes; any answer but Yes keeps the page and
// returns false. With query false, changes are dropped without a question.
bool wxSTEditorNotebook::ClosePage(int page, bool query) {
  wxSTEditor* editor = GetEditor(page);
  if (!editor) return false;
  if (query && editor->IsModified()) {
    platform::dialogs::MessageBoxRequest request;
    request.caption = "Close page";
    request.text = "The page \"" + GetPageText(page).utf8_string() + "\" has changes. Close it anyway?";
    request.icon = platform::dialogs::Icon::Warning;
    request.buttons = platform::dialogs::Buttons::YesNo;
    request.defaultAnswer = platform::dialogs::Answer::No;
    request.owner = this;
    if (platform::dialogs::ShowMessageBox(request) != platform::dialogs::Answer::Yes) return false;
  }
  DeletePage(page);
  UpdateAllItems();
  if (auto* frame = dynamic_cast<wxSTEditorFrame*>(wxGetTopLevelParent(this))) frame->UpdateTitle();
  return true;
}

// A negative page means the selected one. Null comes back when there is no such page or it is not
// a wxSTEditor.
wxSTEditor* wxSTEditorNotebook::GetEditor(int page) const {
  if (page < 0) page = GetSelection();
  if (page < 0 || page >= static_cast<int>(GetPageCount())) return nullptr;
  return dynamic_cast<wxSTEditor*>(GetPage(page));
}

void wxSTEditorNotebook::UpdateAllItems() {
  UpdateItems(mOptions.GetNotebookPopupMenu(), mOptions.GetMenuBar(), mOptions.GetToolBar());
  // The bars were handled by the call before, so the second pass gets only the menu.
  if (mOptions.GetEditorPopupMenu()) UpdateItems(mOptions.GetEditorPopupMenu(), nullptr, nullptr);
}

// Rebuilds the list from nothing, so closed or renamed pages leave no stale items. Page 2 gets
// ID_STN_GOTO_PAGE_START + 2, which HandleMenuEvent turns back into 2.
void wxSTEditorNotebook::UpdateGotoPageMenu(wxMenu* menu) {
  if (!menu) return;
  while (menu->GetMenuItemCount() > 0) menu->Destroy(menu->FindItemByPosition(menu->GetMenuItemCount() - 1));
  for (size_t page = 0; page < GetPageCount(); ++page)
    menu->Append(ID_STN_GOTO_PAGE_START + static_cast<int>(page), GetPageText(page));
}

// Enables the page commands only while there are pages. A null menu or bar is passed over, as is a
// bar without the item, so callers pass what they have.
void wxSTEditorNotebook::UpdateItems(wxMenu* menu, wxMenuBar* menuBar, wxToolBar* toolBar) {
  const bool hasPages = GetPageCount() > 0;
  auto update = [&](wxMenuItem* item) {
    if (!item) return;
    if (item->GetId() == ID_STN_MENU_GOTO) UpdateGotoPageMenu(item->GetSubMenu());
    item->Enable(hasPages);
  };
  for (int id : {int(ID_STN_PREV_PAGE), int(ID_STN_NEXT_PAGE), int(ID_STN_MENU_GOTO)}) {
    if (menu) update(menu->FindItem(id));
    if (menuBar) update(menuBar->FindItem(id));
    if (toolBar && toolBar->FindById(id)) toolBar->EnableTool(id, hasPages);
  }
}

// Returns true when the command was a page command, even if there was no page to go to. The flag
// refuses a command that comes back while one is being handled.
bool wxSTEditorNotebook::HandleMenuEvent(wxCommandEvent& event) {
  if (mHandling) return false;
  mHandling = true;
  // Clears the flag on each return path; left set, it would block all later commands.
  struct SReset {
    bool& flag;
    ~SReset() { flag = false; }
  } reset{mHandling};
  const int id = event.GetId();
  const int count = static_cast<int>(GetPageCount());
  const int current = GetSelection();
  // Bounded by the current page count, so an id for a page that is gone is not taken.
  if (id >= ID_STN_GOTO_PAGE_START && id < ID_STN_GOTO_PAGE_START + count) {
    SetSelection(static_cast<size_t>(id - ID_STN_GOTO_PAGE_START));
    return true;
  }
  if (id == ID_STN_PREV_PAGE) {
    // Wraps round: page 0 of 3 goes to 2. With no selection, current is -1 and the last page is
    // chosen as well.
    if (count > 0) SetSelection(static_cast<size_t>(current <= 0 ? count - 1 : current - 1));
    return true;
  }
  if (id == ID_STN_NEXT_PAGE) {
    // The mirror case: page 2 of 3 goes to 0, as does having no selection.
    if (count > 0) SetSelection(static_cast<size_t>(current < 0 || current >= count - 1 ? 0 : current + 1));
    return true;
  }
  return false;
}

void wxSTEditorNotebook::OnPageChanged(wxBookCtrlEvent& event) {
  event.Skip();
  // Page events travel up from book controls nested in a page, so only the notebook's own count.
  // The Skip above lets the frame see the event too.
  if (event.GetEventObject() == this) UpdateAllItems();
}

void wxSTEditorNotebook::OnTabMenu(wxContextMenuEvent& event) {
  if (wxMenu* menu = mOptions.GetNotebookPopupMenu()) {
    // Refreshed just before showing, so the page list and the enabled state are current.
    UpdateAllItems();
    PopupMenu(menu);
  } else {
    event.Skip();
  }
}

// ---------------------------------------------------------------- frame

namespace {

// Appends the path to the registry key with '/' turned into '\': "Base" and "/wxSTEditor/Frame"
// give "Base\wxSTEditor\Frame". A slash at the end of the path stays as a closing backslash.
std::string SettingsKey(const std::string& configKey, const char* path) {
  std::string key = configKey;
  for (const char* c = path; *c; ++c) key += *c == '/' ? '\\' : *c;
  return key;
}

const char kFramePath[] = "/wxSTEditor/Frame";
const char kFindReplacePath[] = "/wxSTEditor/FindReplace/";

// A stored flag: "1" or "0"; anything else keeps the default.
void ReadFlag(const std::string& key, const char* name, bool& flag) {
  std::string value;
  if (platform::registry::GetString(key, name, value) != platform::registry::Status::kOk) return;
  if (value == "1") flag = true;
  if (value == "0") flag = false;
}

// One state for the whole program: all frames share the last search, and loaded keeps a second
// frame from overwriting it with stored values.
struct SFindReplaceState {
  wxFindReplaceData data{wxFR_DOWN};
  bool loaded = false;
};

SFindReplaceState& FindReplaceState() {
  static SFindReplaceState state;
  return state;
}

}  // namespace

wxSTEditorFrame::wxSTEditorFrame(wxWindow* parent, wxWindowID id, const wxString& baseTitle, const wxPoint& pos,
                                 const wxSize& size, long style, const wxString& name)
    : wxFrame(parent, id, baseTitle, pos, size, style, name), mBaseTitle(baseTitle) {
  // Bound without an id, so OnMenu gets each menu and toolbar command that reaches the frame and
  // must skip those it does not handle.
  Bind(wxEVT_MENU, &wxSTEditorFrame::OnMenu, this);
  for (const auto& type : {wxEVT_FIND, wxEVT_FIND_NEXT, wxEVT_FIND_REPLACE, wxEVT_FIND_REPLACE_ALL, wxEVT_FIND_CLOSE})
    Bind(type, &wxSTEditorFrame::OnFind, this);
  Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, &wxSTEditorFrame::OnPageChanged, this);
}

wxSTEditorFrame::~wxSTEditorFrame() = default;

// Builds the parts the frame options ask for and keeps bars, splitter and notebook that already
// exist. Menus and bars come first and the side splitter before the notebook, which is placed
// inside it. The work is done on the frame's own copy of the options; FinishLayout hands the
// result back.
void wxSTEditorFrame::CreateLayout(wxSTEditorOptions& options) {
  mOptions = options;
  wxSTEditorMenuManager* manager = mOptions.GetMenuManager();
  if (mOptions.HasFrameOption(STF_MENUBAR)) {
    wxMenuBar* menuBar = GetMenuBar() ? GetMenuBar() : new wxMenuBar;
    if (manager) manager->CreateMenuBar(menuBar, true);
    SetMenuBar(menuBar);
    mOptions.SetMenuBar(menuBar);
  }
  if (mOptions.HasFrameOption(STF_TOOLBAR)) {
    wxToolBar* toolBar = GetToolBar() ? GetToolBar()
                                      : wxFrame::CreateToolBar(wxTB_HORIZONTAL | wxNO_BORDER, wxID_ANY, "toolbar");
    if (manager) manager->CreateToolBar(toolBar);
    mOptions.SetToolBar(toolBar);
  }
  if (mOptions.HasFrameOption(STF_STATUSBAR) && !GetStatusBar())
    mOptions.SetStatusBar(CreateStatusBar(1, wxSTB_DEFAULT_STYLE, wxID_ANY, "status_line"));
  if (manager) {
    if (mOptions.HasEditorOption(STE_EDITOR_POPUPMENU)) mOptions.SetEditorPopupMenu(manager->CreateEditorPopupMenu());
    if (mOptions.HasSplitterOption(STS_SPLITTER_POPUPMENU))
      mOptions.SetSplitterPopupMenu(manager->CreateSplitterPopupMenu());
    if (mOptions.HasNotebookOption(STN_NOTEBOOK_POPUPMENU))
      mOptions.SetNotebookPopupMenu(manager->CreateNotebookPopupMenu());
  }
  if (mOptions.HasFrameOption(STF_SIDEBAR) && !mOptions.GetSideSplitter()) {
    auto* splitter =
        new wxSplitterWindow(this, ID_STF_SIDE_SPLITTER, wxDefaultPosition, wxDefaultSize, wxSP_3D, "splitter");
    mOptions.SetSideSplitter(splitter);
    SetSideContainer(new wxNotebook(splitter, ID_STF_SIDE_NOTEBOOK, wxDefaultPosition, wxDefaultSize, 0, "notebook"));
  }
  if (mOptions.HasFrameOption(STF_NOTEBOOK) && !mNotebook) {
    // SplitVertically needs both panes to be children of the side splitter, so the editor splitter
    // is created under it when there is one.
    wxWindow* parent = mOptions.GetSideSplitter() ? static_cast<wxWindow*>(mOptions.GetSideSplitter()) : this;
    auto* splitter =
        new wxSplitterWindow(parent, ID_STF_EDITOR_SPLITTER, wxDefaultPosition, wxDefaultSize, wxSP_3D, "splitter");
    SetNotebook(new wxSTEditorNotebook(splitter));
    // Makes the notebook the only pane until the splitter is split.
    splitter->Initialize(mNotebook);
    mOptions.SetEditorSplitter(splitter);
  }
  FinishLayout(options);
}

void wxSTEditorFrame::FinishLayout(wxSTEditorOptions& options) {
  // Done only now, because the notebook copies the options and needs the menus and bars created
  // before.
  if (mNotebook) mNotebook->SetOptions(mOptions);
  wxSplitterWindow* side = mOptions.GetSideSplitter();
  // Splits once, and only when both panes exist; 280 is the width of the side pane in pixels.
  if (mOptions.HasFrameOption(STF_SIDEBAR) && side && mSideContainer && mOptions.GetEditorSplitter() &&
      !side->IsSplit())
    side->SplitVertically(mSideContainer, mOptions.GetEditorSplitter(), 280);
  if (mOptions.HasConfigOption(STC_CONFIG_FINDREPLACE) && !IsFindReplaceDataLoaded())
    LoadFindReplaceData(mOptions.GetConfigKey());
  // Comes before UpdateAllItems, which turns the loaded flags into check marks.
  LoadFrameSettings();
  UpdateAllItems();
  if (wxSTEditor* editor = GetEditor()) editor->SetFocus();
  // Gives the caller the options with the windows, bars and menus that were created.
  options = mOptions;
}

void wxSTEditorFrame::SetBaseTitle(const wxString& title) {
  mBaseTitle = title;
  UpdateTitle();
}

void wxSTEditorFrame::UpdateTitle() {
  // -1 stands for no notebook as well as no selected page; both show the base title alone.
  const int page = mNotebook ? mNotebook->GetSelection() : -1;
  SetTitle(page < 0 ? mBaseTitle : mBaseTitle + " - " + mNotebook->GetPageText(static_cast<size_t>(page)));
}

void wxSTEditorFrame::SetStatusLine(const wxString& text) {
  if (GetStatusBar()) SetStatusText(text, 0);
}

void wxSTEditorFrame::UpdateAllItems() {
  const bool hasEditor = GetEditor() != nullptr;
  wxMenuBar* menuBar = mOptions.GetMenuBar();
  wxToolBar* toolBar = mOptions.GetToolBar();
  const int editorCommands[] = {wxID_UNDO, wxID_REDO,         wxID_CUT,        wxID_COPY,       wxID_PASTE,
                                wxID_SELECTALL, wxID_FIND, wxID_REPLACE, ID_STE_FIND_NEXT, ID_STE_GOTO_LINE};
  for (int id : editorCommands) {
    // Which items exist depends on the options, and wxMenuBar does not accept an unknown id in
    // Enable, so each is looked up first. The same holds for Check below.
    if (menuBar && menuBar->FindItem(id)) menuBar->Enable(id, hasEditor);
    if (toolBar && toolBar->FindById(id)) toolBar->EnableTool(id, hasEditor);
  }
  if (menuBar && menuBar->FindItem(ID_STE_VIEW_LINENUMBERS)) menuBar->Check(ID_STE_VIEW_LINENUMBERS, mShowLineNumbers);
  if (menuBar && menuBar->FindItem(ID_STE_VIEW_WHITESPACE)) menuBar->Check(ID_STE_VIEW_WHITESPACE, mShowWhiteSpace);
  if (mNotebook) mNotebook->UpdateAllItems();
  UpdateTitle();
}

// Carries the two view flags to each open page. A margin width of 0 hides the line numbers.
void wxSTEditorFrame::ApplyViewSettings() {
  if (!mNotebook) return;
  for (size_t page = 0; page < mNotebook->GetPageCount(); ++page) {
    wxSTEditor* editor = mNotebook->GetEditor(static_cast<int>(page));
    if (!editor) continue;
    editor->SetMarginWidth(0, mShowLineNumbers ? editor->TextWidth(wxSTC_STYLE_LINENUMBER, "_99999") : 0);
    editor->SetViewWhiteSpace(mShowWhiteSpace ? wxSTC_WS_VISIBLEALWAYS : wxSTC_WS_INVISIBLE);
  }
}

// Without STC_CONFIG_FRAME nothing is read and the flags keep their values. A value missing from
// the registry leaves its flag alone too.
void wxSTEditorFrame::LoadFrameSettings() {
  if (!mOptions.HasConfigOption(STC_CONFIG_FRAME)) return;
  const std::string key = SettingsKey(mOptions.GetConfigKey(), kFramePath);
  ReadFlag(key, "ShowLineNumbers", mShowLineNumbers);
  ReadFlag(key, "ShowWhiteSpace", mShowWhiteSpace);
  ApplyViewSettings();
}

void wxSTEditorFrame::SaveFrameSettings() const {
  if (!mOptions.HasConfigOption(STC_CONFIG_FRAME)) return;
  const std::string key = SettingsKey(mOptions.GetConfigKey(), kFramePath);
  platform::registry::SetString(key, "ShowLineNumbers", mShowLineNumbers ? "1" : "0");
  platform::registry::SetString(key, "ShowWhiteSpace", mShowWhiteSpace ? "1" : "0");
}

wxFindReplaceData& wxSTEditorFrame::FindReplaceData() { return FindReplaceState().data; }
bool wxSTEditorFrame::IsFindReplaceDataLoaded() { return FindReplaceState().loaded; }

// Also clears loaded, so the next layout with STC_CONFIG_FINDREPLACE reads the stored values
// again.
void wxSTEditorFrame::ForgetFindReplaceData() {
  FindReplaceState().data = wxFindReplaceData(wxFR_DOWN);
  FindReplaceState().loaded = false;
}

void wxSTEditorFrame::LoadFindReplaceData(const std::string& configKey) {
  SFindReplaceState& state = FindReplaceState();
  // Set before any value is read, so missing entries do not cause another load.
  state.loaded = true;
  const std::string key = SettingsKey(configKey, kFindReplacePath);
  std::string value;
  using platform::registry::Status;
  if (platform::registry::GetString(key, "FindString", value) == Status::kOk)
    state.data.SetFindString(wxString::FromUTF8(value));
  if (platform::registry::GetString(key, "ReplaceString", value) == Status::kOk)
    state.data.SetReplaceString(wxString::FromUTF8(value));
  if (platform::registry::GetString(key, "Flags", value) == Status::kOk) {
    int flags = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), flags);
    // The whole value must be a number of at least 0: "5x" changes nothing. Bits other than these
    // three are dropped, so 13 becomes 5, down with match case.
    if (error == std::errc() && end == value.data() + value.size() && flags >= 0)
      state.data.SetFlags(flags & (wxFR_DOWN | wxFR_WHOLEWORD | wxFR_MATCHCASE));
  }
}

void wxSTEditorFrame::SaveFindReplaceData(const std::string& configKey) {
  const wxFindReplaceData& data = FindReplaceData();
  const std::string key = SettingsKey(configKey, kFindReplacePath);
  platform::registry::SetString(key, "FindString", data.GetFindString().utf8_string());
  platform::registry::SetString(key, "ReplaceString", data.GetReplaceString().utf8_string());
  platform::registry::SetString(key, "Flags", std::to_string(data.GetFlags()));
}

void wxSTEditorFrame::ShowFindReplaceDialog(bool replace) {
  // The kind of dialog is fixed by its style at creation, so changing between Find and Replace
  // destroys the old window and makes another. The new one starts with the same texts, because
  // both work on the shared data, which outlives them.
  const bool isReplace = mFindDialog && (mFindDialog->GetWindowStyle() & wxFR_REPLACEDIALOG) != 0;
  if (mFindDialog && isReplace != replace) {
    mFindDialog->Destroy();
    mFindDialog = nullptr;
  }
  if (!mFindDialog)
    mFindDialog = new wxFindReplaceDialog(this, &FindReplaceData(), replace ? "Replace" : "Find",
                                          replace ? wxFR_REPLACEDIALOG : 0);
  mFindDialog->Show();
  mFindDialog->Raise();
}

void wxSTEditorFrame::OnFind(wxFindDialogEvent& event) {
  const wxEventType type = event.GetEventType();
  if (type == wxEVT_FIND_CLOSE) {
    if (mFindDialog) mFindDialog->Destroy();
    // Cleared with the window, so the next ShowFindReplaceDialog creates one instead of using a
    // destroyed one.
    mFindDialog = nullptr;
    return;
  }
  wxFindReplaceData& data = FindReplaceData();
  // Stored before the editor is looked up, so Find Next can use the texts later even if no page is
  // open now.
  data.SetFindString(event.GetFindString());
  data.SetReplaceString(event.GetReplaceString());
  data.SetFlags(event.GetFlags());
  if (mOptions.HasConfigOption(STC_CONFIG_FINDREPLACE)) SaveFindReplaceData(mOptions.GetConfigKey());
  wxSTEditor* editor = GetEditor();
  if (!editor) return;
  // Stays true for Replace All, which reports its count and not a miss, even when the count is 0.
  bool found = true;
  if (type == wxEVT_FIND || type == wxEVT_FIND_NEXT) {
    found = editor->FindString(data.GetFindString(), data.GetFlags());
  } else if (type == wxEVT_FIND_REPLACE) {
    found = editor->ReplaceString(data.GetFindString(), data.GetReplaceString(), data.GetFlags());
  } else if (type == wxEVT_FIND_REPLACE_ALL) {
    const int count = editor->ReplaceAllStrings(data.GetFindString(), data.GetReplaceString(), data.GetFlags());
    SetStatusLine(wxString::Format("Replaced %d occurrences.", count));
  }
  if (!found) SetStatusLine("Cannot find \"" + data.GetFindString() + "\".");
}

void wxSTEditorFrame::OnPageChanged(wxBookCtrlEvent& event) {
  event.Skip();
  // Events from the side notebook arrive here as well and must not touch the title.
  if (mNotebook && event.GetEventObject() == mNotebook) UpdateTitle();
}

void wxSTEditorFrame::OnMenu(wxCommandEvent& event) {
  if (!HandleMenuEvent(event)) event.Skip();
}

// Tries the frame's own commands, then those of the current editor, then the notebook's page
// commands. False means that nobody took it, and OnMenu then skips the event.
bool wxSTEditorFrame::HandleMenuEvent(wxCommandEvent& event) {
  const int id = event.GetId();
  wxSTEditor* editor = GetEditor();
  switch (id) {
    case ID_STE_VIEW_LINENUMBERS:
    case ID_STE_VIEW_WHITESPACE:
      (id == ID_STE_VIEW_LINENUMBERS ? mShowLineNumbers : mShowWhiteSpace) ^= true;
      ApplyViewSettings();
      SaveFrameSettings();
      UpdateAllItems();
      return true;
    case wxID_ABOUT: {
      platform::dialogs::MessageBoxRequest request;
      request.caption = "About";
      request.text = "Script editor on wxStyledTextCtrl, " + wxString(wxVERSION_STRING).utf8_string() + ".";
      request.owner = this;
      platform::dialogs::ShowMessageBox(request);
      return true;
    }
    default:
      break;
  }
  // Without an editor these ids go on to the notebook, which does not know them, and so count as
  // not handled.
  if (editor) {
    switch (id) {
      case wxID_UNDO: editor->Undo(); return true;
      case wxID_REDO: editor->Redo(); return true;
      case wxID_CUT: editor->Cut(); return true;
      case wxID_PASTE: editor->Paste(); return true;
      case wxID_SELECTALL: editor->SelectAll(); return true;
      case wxID_COPY:
        editor->Copy();
        // Copied text outlives the program.
        if (wxTheClipboard->Open()) {
          wxTheClipboard->Flush();
          wxTheClipboard->Close();
        }
        return true;
      case wxID_FIND: ShowFindReplaceDialog(false); return true;
      case wxID_REPLACE: ShowFindReplaceDialog(true); return true;
      case ID_STE_FIND_NEXT:
        // Always searches downwards, whatever direction was last used in the dialog.
        if (!editor->FindString(FindReplaceData().GetFindString(), FindReplaceData().GetFlags() | wxFR_DOWN))
          SetStatusLine("Cannot find \"" + FindReplaceData().GetFindString() + "\".");
        return true;
      case ID_STE_GOTO_LINE: {
        platform::dialogs::TextRequest request;
        request.caption = "Go to Line";
        request.message = "Line number:";
        // The dialog counts lines from 1 and the editor from 0, hence the + 1 here and the - 1
        // below.
        request.text = std::to_string(editor->GetCurrentLine() + 1);
        request.owner = this;
        std::string text;
        int line = 0;
        if (platform::dialogs::AskText(request, text)) {
          const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), line);
          // The whole input must be a number, so "12a" is ignored. GotoLine limits the result: 0
          // goes to the first line and a number past the end to the last.
          if (error == std::errc() && end == text.data() + text.size()) editor->GotoLine(line - 1);
        }
        return true;
      }
      default:
        break;
    }
  }
  return mNotebook && mNotebook->HandleMenuEvent(event);
}
