// The text-editor kit of the script editor: an editor frame with a side panel,
// a notebook of styled-text editors (one a page, with the Lua lexer), a menu
// manager building the standard menus and tools, find and replace, call tips,
// and settings kept in the user's registry.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <wx/fdrepdlg.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/stc/stc.h>

#include "platform/callTipIndex.h"

class wxSplitterWindow;
class wxSTEditorMenuManager;

// Option words.
enum {
  STE_EDITOR_POPUPMENU = 1,  // editor option: the editor has a popup menu
};
enum {
  STS_SPLITTER_POPUPMENU = 1,  // splitter option: the splitter has a popup menu
};
enum {
  STN_NOTEBOOK_POPUPMENU = 1,  // notebook option: the page tabs have a popup menu
};
enum {
  STF_SINGLEPAGE = 1,  // one editor splitter instead of a notebook
  STF_NOTEBOOK = 2,
  STF_SIDEBAR = 4,
  STF_TOOLBAR = 16,
  STF_MENUBAR = 32,
  STF_STATUSBAR = 64,
};
enum {
  STC_CONFIG_FRAME = 2,        // the frame's settings are loaded and saved
  STC_CONFIG_FINDREPLACE = 8,  // the find-and-replace data is loaded and saved
};

// Command ids of the kit.
enum {
  ID_STN_PREV_PAGE = 223,
  ID_STN_NEXT_PAGE = 224,
  ID_STN_GOTO_PAGE_START = 225,  // + page index
  ID_STE_FIND_NEXT = 2201,
  ID_STE_GOTO_LINE = 2202,
  ID_STE_VIEW_LINENUMBERS = 2203,
  ID_STE_VIEW_WHITESPACE = 2204,
  ID_STN_MENU_GOTO = 2264,
  ID_STF_SIDE_SPLITTER = 2226,
  ID_STF_SIDE_NOTEBOOK = 2227,
  ID_STF_EDITOR_SPLITTER = 2228,
};

// What the frame's layout builder asks for and what it records.
class wxSTEditorOptions {
 public:
  wxSTEditorOptions(int editorOptions = STE_EDITOR_POPUPMENU, int splitterOptions = 0,
                    int notebookOptions = STN_NOTEBOOK_POPUPMENU,
                    int frameOptions = STF_MENUBAR | STF_TOOLBAR | STF_STATUSBAR | STF_NOTEBOOK,
                    int configOptions = STC_CONFIG_FRAME | STC_CONFIG_FINDREPLACE,
                    const wxString& defaultFileName = wxSTEditorOptions::DefaultFileName(),
                    const wxString& defaultPath = wxString(),
                    const wxString& fileFilters = wxSTEditorOptions::DefaultFileFilters());

  static wxString DefaultFileName() { return "untitled.txt"; }
  static wxString DefaultFileFilters() { return "Lua files (*.lua)|*.lua|All files (*)|*"; }

  bool HasEditorOption(int option) const { return (mEditorOptions & option) != 0; }
  bool HasSplitterOption(int option) const { return (mSplitterOptions & option) != 0; }
  bool HasNotebookOption(int option) const { return (mNotebookOptions & option) != 0; }
  bool HasFrameOption(int option) const { return (mFrameOptions & option) != 0; }
  bool HasConfigOption(int option) const { return (mConfigOptions & option) != 0; }
  const wxString& GetDefaultFileName() const { return mDefaultFileName; }
  const wxString& GetDefaultPath() const { return mDefaultPath; }
  const wxString& GetFileFilters() const { return mFileFilters; }

  // The registry key under which "/wxSTEditor/..." settings are kept.
  void SetConfigKey(const std::string& key) { mConfigKey = key; }
  const std::string& GetConfigKey() const { return mConfigKey; }

  // The menu manager is owned by the options (and shared by their copies).
  void SetMenuManager(wxSTEditorMenuManager* manager);
  wxSTEditorMenuManager* GetMenuManager() const { return mMenuManager.get(); }
  // Popup menus are owned like the menu manager; the bars and windows by the frame.
  void SetEditorPopupMenu(wxMenu* menu) { mEditorPopup.reset(menu); }
  void SetSplitterPopupMenu(wxMenu* menu) { mSplitterPopup.reset(menu); }
  void SetNotebookPopupMenu(wxMenu* menu) { mNotebookPopup.reset(menu); }
  wxMenu* GetEditorPopupMenu() const { return mEditorPopup.get(); }
  wxMenu* GetSplitterPopupMenu() const { return mSplitterPopup.get(); }
  wxMenu* GetNotebookPopupMenu() const { return mNotebookPopup.get(); }
  void SetMenuBar(wxMenuBar* menuBar) { mMenuBar = menuBar; }
  void SetToolBar(wxToolBar* toolBar) { mToolBar = toolBar; }
  void SetStatusBar(wxStatusBar* statusBar) { mStatusBar = statusBar; }
  void SetSideSplitter(wxSplitterWindow* splitter) { mSideSplitter = splitter; }
  void SetEditorSplitter(wxSplitterWindow* splitter) { mEditorSplitter = splitter; }
  wxMenuBar* GetMenuBar() const { return mMenuBar; }
  wxToolBar* GetToolBar() const { return mToolBar; }
  wxStatusBar* GetStatusBar() const { return mStatusBar; }
  wxSplitterWindow* GetSideSplitter() const { return mSideSplitter; }
  wxSplitterWindow* GetEditorSplitter() const { return mEditorSplitter; }

 private:
  int mEditorOptions, mSplitterOptions, mNotebookOptions, mFrameOptions, mConfigOptions;
  wxString mDefaultFileName, mDefaultPath, mFileFilters;
  std::string mConfigKey = "Software\\Hollenby\\Lanthorn";
  std::shared_ptr<wxSTEditorMenuManager> mMenuManager;
  std::shared_ptr<wxMenu> mEditorPopup, mSplitterPopup, mNotebookPopup;
  wxMenuBar* mMenuBar = nullptr;
  wxToolBar* mToolBar = nullptr;
  wxStatusBar* mStatusBar = nullptr;
  wxSplitterWindow* mSideSplitter = nullptr;
  wxSplitterWindow* mEditorSplitter = nullptr;
};

// The kit's description of the Lua language: name, file patterns and the
// numbered keyword lists (0 to 7) that every editor created afterwards gets.
class wxSTEditorLanguage {
 public:
  static constexpr int kKeywordLists = 8;  // the Lua lexer's lists
  static wxSTEditorLanguage& Lua();
  const char* GetName() const { return "Lua"; }
  const char* GetFilePatterns() const { return "*.lua"; }
  // Keeps its own copy; control characters become blanks. Indexes outside
  // 0 to 7 are ignored.
  void SetKeyWords(int index, const std::string& words);
  const std::string& GetKeyWords(int index) const;

 private:
  wxSTEditorLanguage();
  std::string mKeyWords[kKeywordLists];
};

// Keyword list 4 (game functions) and 5 (string library) of the Lua language.
void SetLuaGameFunctionKeywords(const char* words);
void SetLuaStringKeywords(const char* words);

// One page's editor: Lua lexer, keyword lists, call tips from its scripting API.
class wxSTEditor : public wxStyledTextCtrl {
 public:
  wxSTEditor(wxWindow* parent, wxWindowID id = wxID_ANY);

  // Moves the caret to the line, clamped to the text's lines.
  void GotoLine(int line);
  // Modified since the text was set or the flag cleared (or marked so).
  bool IsModified() const override { return GetModify() || mMarkedDirty; }
  void MarkDirty() override { mMarkedDirty = true; }
  void DiscardEdits() override;
  void SetModified(bool modified) { modified ? MarkDirty() : DiscardEdits(); }

  // The scripting API: the API file, the API texts and the index built from
  // both (a missing, unreadable or oversized file leaves the texts' tips).
  void SetFileName(const wxString& fileName) { mFileName = fileName; }
  const wxString& GetFileName() const { return mFileName; }
  void SetApiTexts(const std::vector<std::string>& texts) { mApiTexts = texts; }
  void RebuildCallTipIndex();
  bool HasScriptingApi() const { return mHasApi; }
  const platform::textedit::CCallTipIndex& GetCallTipIndex() const { return mTips; }
  // The tip last shown, empty when none.
  const wxString& GetShownCallTip() const { return mShownTip; }

  // Searches from the selection (forward or backward) and selects the match.
  bool FindString(const wxString& text, int findFlags);
  // Replaces the selection when it matches, then finds the next match.
  bool ReplaceString(const wxString& text, const wxString& replacement, int findFlags);
  int ReplaceAllStrings(const wxString& text, const wxString& replacement, int findFlags);

  static constexpr std::size_t kMaxApiFileBytes = 64u << 20;

 private:
  void OnCharAdded(wxStyledTextEvent& event);
  int SearchFlags(int findFlags) const;
  wxString mFileName;
  std::vector<std::string> mApiTexts;
  platform::textedit::CCallTipIndex mTips;
  wxString mShownTip;
  bool mHasApi = false;
  bool mMarkedDirty = false;
};

// Builds the menu bar, the tool bar and the popup menus from item sets.
class wxSTEditorMenuManager {
 public:
  enum Menu { kFile, kEdit, kTools, kView, kBookmarks, kPreferences, kWindow, kHelp, kMenuCount };
  // Item-set bits.
  enum {
    STM_EDIT_UNDOREDO = 1, STM_EDIT_CLIPBOARD = 2, STM_EDIT_SELECTALL = 4, STM_EDIT_FIND = 8,
    STM_EDIT_GOTO = 16,
    STM_VIEW_LINENUMBERS = 1, STM_VIEW_WHITESPACE = 2,
    STM_WINDOW_PAGES = 1, STM_WINDOW_GOTO = 2,
    STM_HELP_ABOUT = 1,
    STM_TOOL_CLIPBOARD = 256, STM_TOOL_UNDOREDO = 512, STM_TOOL_FIND = 1024,
  };

  wxSTEditorMenuManager();
  virtual ~wxSTEditorMenuManager() = default;
  virtual wxMenu* CreateEditorPopupMenu(wxMenu* menu = nullptr) const;
  virtual wxMenu* CreateSplitterPopupMenu(wxMenu* menu = nullptr) const;
  virtual wxMenu* CreateNotebookPopupMenu(wxMenu* menu = nullptr) const;
  virtual bool CreateMenuBar(wxMenuBar* menuBar, bool withMenus = true) const;
  virtual bool CreateToolBar(wxToolBar* toolBar) const;
  // The standard menus; null when their item set gives no item.
  virtual wxMenu* CreateFileMenu(wxMenu* menu = nullptr) const;
  virtual wxMenu* CreateEditMenu(wxMenu* menu = nullptr) const;
  virtual wxMenu* CreateToolsMenu(wxMenu* menu = nullptr) const;
  virtual wxMenu* CreateViewMenu(wxMenu* menu = nullptr) const;
  virtual wxMenu* CreateBookmarksMenu(wxMenu* menu = nullptr) const;
  virtual wxMenu* CreatePreferencesMenu(wxMenu* menu = nullptr) const;
  virtual wxMenu* CreateWindowMenu(wxMenu* menu = nullptr) const;
  virtual wxMenu* CreateHelpMenu(wxMenu* menu = nullptr) const;

  void SetMenuOptionType(int type) { mMenuOptionType = type; }
  int GetMenuOptionType() const { return mMenuOptionType; }
  void SetMenuItems(Menu menu, int items) { mItems[menu] = items; }
  int GetMenuItems(Menu menu) const { return mItems[menu]; }
  void SetToolbarItems(int items) { mToolbarItems = items; }
  int GetToolbarItems() const { return mToolbarItems; }

 private:
  int mMenuOptionType = 0;
  int mItems[kMenuCount];
  int mToolbarItems;
};

// The notebook of editors, one a page.
class wxSTEditorNotebook : public wxNotebook {
 public:
  wxSTEditorNotebook(wxWindow* parent, wxWindowID id = wxID_ANY, long style = wxCLIP_CHILDREN,
                     const wxString& name = "wxSTEditorNotebook");

  void SetOptions(const wxSTEditorOptions& options);
  const wxSTEditorOptions& GetOptions() const { return mOptions; }

  wxSTEditor* NewPage(const wxString& title);
  // Closes the page; a modified page is closed only when the user agrees.
  // Nothing is ever written to a file. True when the page was closed.
  bool ClosePage(int page, bool query = true);
  wxSTEditor* GetEditor(int page = -1) const;  // -1: the selected page
  wxString GetPageTitle(int page) const { return GetPageText(page); }

  // Refreshes every menu and tool item the notebook knows of.
  void UpdateAllItems();
  // Refreshes the items of a menu, a menu bar and a tool bar (any may be null).
  virtual void UpdateItems(wxMenu* menu, wxMenuBar* menuBar, wxToolBar* toolBar);
  // Fills the "Goto page" submenu with one item per page.
  void UpdateGotoPageMenu(wxMenu* menu);
  // Handles page commands; false for others and while a command is handled.
  virtual bool HandleMenuEvent(wxCommandEvent& event);
  bool IsHandlingMenuEvent() const { return mHandling; }

 private:
  void OnPageChanged(wxBookCtrlEvent& event);
  void OnTabMenu(wxContextMenuEvent& event);
  wxSTEditorOptions mOptions;
  bool mHandling = false;
};

// The editor frame: menus, tools, status line, side panel and notebook.
class wxSTEditorFrame : public wxFrame {
 public:
  wxSTEditorFrame(wxWindow* parent, wxWindowID id, const wxString& baseTitle,
                  const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(700, 500),
                  long style = wxDEFAULT_FRAME_STYLE, const wxString& name = "wxSTEditorFrame");
  ~wxSTEditorFrame() override;

  // Builds menus, tools, status line, side panel and notebook as the options ask.
  virtual void CreateLayout(wxSTEditorOptions& options);
  // Answers whether the command was handled; unhandled ones go to the notebook.
  virtual bool HandleMenuEvent(wxCommandEvent& event);

  const wxSTEditorOptions& GetOptions() const { return mOptions; }
  wxSTEditorOptions& Options() { return mOptions; }
  wxSTEditorNotebook* GetNotebook() const { return mNotebook; }
  wxSTEditor* GetEditor() const { return mNotebook ? mNotebook->GetEditor() : nullptr; }
  wxWindow* GetSideContainer() const { return mSideContainer; }

  void SetBaseTitle(const wxString& title);
  const wxString& GetBaseTitle() const { return mBaseTitle; }
  // Base title, then " - " and the current page's title when there is one.
  void UpdateTitle();
  void SetStatusLine(const wxString& text);

  void UpdateAllItems();
  // Settings under "<config key>\wxSTEditor\Frame".
  void LoadFrameSettings();
  void SaveFrameSettings() const;
  bool IsShowingLineNumbers() const { return mShowLineNumbers; }
  bool IsShowingWhiteSpace() const { return mShowWhiteSpace; }
  // Shows or hides line numbers and white space in every page's editor.
  void ApplyViewSettings();

  // The find-and-replace data shared by every frame, loaded once.
  static wxFindReplaceData& FindReplaceData();
  static bool IsFindReplaceDataLoaded();
  static void LoadFindReplaceData(const std::string& configKey);
  static void SaveFindReplaceData(const std::string& configKey);
  // Forgets the loaded data, as a new program would start.
  static void ForgetFindReplaceData();
  wxFindReplaceDialog* GetFindReplaceDialog() const { return mFindDialog; }
  void ShowFindReplaceDialog(bool replace);

 protected:
  void SetNotebook(wxSTEditorNotebook* notebook) { mNotebook = notebook; }
  void SetSideContainer(wxWindow* container) { mSideContainer = container; }
  // The last steps of a layout: splits the side panel, loads settings, refreshes.
  void FinishLayout(wxSTEditorOptions& options);

 private:
  void OnMenu(wxCommandEvent& event);
  void OnFind(wxFindDialogEvent& event);
  void OnPageChanged(wxBookCtrlEvent& event);
  wxSTEditorOptions mOptions;
  wxString mBaseTitle;
  wxSTEditorNotebook* mNotebook = nullptr;
  wxWindow* mSideContainer = nullptr;
  wxFindReplaceDialog* mFindDialog = nullptr;
  bool mShowLineNumbers = true;
  bool mShowWhiteSpace = false;
};
