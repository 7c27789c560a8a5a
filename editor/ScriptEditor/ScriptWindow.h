// The script window: the editor of the script functions of one script
// property of a level object (or of a library template's preview object),
// one notebook page per function, beside the script explorer of the level.
#pragma once

#include <memory>
#include <vector>

#include <wx/timer.h>

#include "Components/TextProperties.h"
#include "platform/textEdit.h"

class CLevelObject;
class CScriptProperty;
class CustomEditorNotebook;
class ScriptExplorerTree;
class wxSearchCtrl;
class wxToolBar;

struct SScriptHistoryEntry {
  CLevelObject* object;
  CScriptProperty* property;
  int page;  // the selected page when the entry was made, -1 for none
};

class CScriptWindow : public wxSTEditorFrame {
 public:
  // Window ids of the side panel.
  enum {
    kExplorerId = 8229,
    kNameSearchId = 8230,
    kScriptSearchId = 8231,
    kTemplateSearchId = 8232,
    kSortByIdTool = 8233,
    kSortByNameTool = 8234,
    kReverseTool = 8235,
    kRefreshTool = 8236,
    kEmptyScriptsTool = 8237,
  };
  static constexpr int kShowDelayMs = 25;
  static constexpr int kSashPosition = 280;

  CScriptWindow(wxWindow* parent, wxWindowID id, const wxString& baseTitle, CLevelObject* object = nullptr);
  ~CScriptWindow() override;

  void CreateLayout(wxSTEditorOptions& options) override;
  bool HandleMenuEvent(wxCommandEvent& event) override;

  // Saves the pages into the current property, then loads the new one; an
  // object with an id below 1 lists its template's scripts in the explorer.
  void EditScripts(CLevelObject* object, CScriptProperty* property, bool goingBack);
  void LoadScripts(CLevelObject* object, CScriptProperty* property, bool goingBack);
  // Writes every page back into the property; without one, with rebind set,
  // the property is first found again in the library template.
  void SaveScripts(bool rebind);
  bool RebindLibraryTemplate();
  // Compiles every page; the first failing one is reported and, unless
  // keepPage, selected (keepCaret leaves its caret where it is).
  void CheckScripts(bool keepCaret, bool keepPage = false);
  // Whether a page of a level object's scripts was edited since the pages
  // were loaded or saved into their property.
  bool HasUnsavedLevelPages();
  void GoBack();
  void GoForward();
  void RefreshExplorer();
  void OnRefresh(wxCommandEvent& event);
  // Opens the first script property of the first selected object; with
  // nothing selected, or a selection without scripts, the window shows no
  // object.
  void RefreshFromSelection(wxCommandEvent& event);

  CLevelObject* GetObject() const { return m_pObject; }
  CScriptProperty* GetProperty() const { return m_pProperty; }
  // Forgets object and property; the pages stay.
  void ClearObject();
  // The object is going away: forgotten where the window shows it and
  // dropped from the history.
  void OnObjectDeleted(const CLevelObject* object);
  void ClearHistory();
  // The level closes: its objects are forgotten, in the history, the
  // explorer and where the window shows one.
  void ForgetLevel();

  const std::vector<SScriptHistoryEntry>& GetBackHistory() const { return m_back; }
  const std::vector<SScriptHistoryEntry>& GetForwardHistory() const { return m_forward; }
  CustomEditorNotebook* GetScriptNotebook() const;
  ScriptExplorerTree* GetExplorer() const { return m_pExplorer; }
  wxToolBar* GetExplorerToolBar() const { return m_pExplorerTools; }
  wxSearchCtrl* GetSearchBox(int id) const;
  bool IsHidingEmptyScripts() const { return m_hideEmptyScripts; }

  // Gives a page's editor the solution's scripting API and the library's API
  // texts, then builds its call tips.
  static void GiveScriptingApi(wxSTEditor* editor);

 private:
  // Opens the last entry of the history and takes it off.
  void MoveInHistory(std::vector<SScriptHistoryEntry>& history, bool goingBack);
  void StartShowTimer();
  void OnShowTimer(wxTimerEvent& event);
  void OnClose(wxCloseEvent& event);
  void OnKeyDown(wxKeyEvent& event);
  void OnSearchEnter(wxCommandEvent& event);
  void OnSearchCancel(wxCommandEvent& event);
  void OnSortById(wxCommandEvent& event);
  void OnSortByName(wxCommandEvent& event);
  void OnReverseSort(wxCommandEvent& event);
  void OnToggleEmptyScripts(wxCommandEvent& event);
  void BuildSidePanel(wxWindow* container);
  // The object a rebind made is the window's: released when it loads
  // another object or closes.
  void ReleaseOwnedObject(const CLevelObject* keep);

  wxSearchCtrl* m_pNameSearch = nullptr;
  wxSearchCtrl* m_pScriptSearch = nullptr;
  wxSearchCtrl* m_pTemplateSearch = nullptr;
  ScriptExplorerTree* m_pExplorer = nullptr;
  wxToolBar* m_pExplorerTools = nullptr;
  wxTimer m_showTimer;
  CScriptProperty* m_pProperty = nullptr;
  CLevelObject* m_pObject = nullptr;
  int m_templateId = -1;
  std::vector<SScriptFunction> m_savedFunctions;
  std::vector<SScriptHistoryEntry> m_back;
  std::vector<SScriptHistoryEntry> m_forward;
  bool m_hideEmptyScripts = true;
  CLevelObject* m_pOwnedObject = nullptr;
  bool m_libraryCopy = false;
};
