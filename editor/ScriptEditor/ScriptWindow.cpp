/*
 * Edits a script property's functions as notebook pages and keeps pages, property and history in
 * step. Opening another property first writes the pages back, then records the object being left
 * in the history and rebuilds the notebook. The shared state is the current object and property
 * pointers: when they have been cleared the pages stay, and an explicit save or closing the window
 * tries to find the property again through a fresh copy of the library template. The explorer tree
 * beside the notebook is filled from the level or from one template and is rebuilt whenever a
 * filter changes.
 */
#include "ScriptEditor/ScriptWindow.h"

#include <algorithm>

#include <wx/app.h>
#include <wx/config.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/srchctrl.h>
#include <wx/splitter.h>
#include <wx/stattext.h>
#include <wx/toolbar.h>

#include "Components/ArrayProperties.h"
#include "Components/PropertiesContainer.h"
#include "GOLWindow/GOLTree.h"
#include "GOLWindow/GOLWindow.h"
#include "GameObjects/GameObjectsManager.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "LevelManager/SelectionManager.h"
#include "LogManager/LogManager.h"
#include "MainWindow/EditorProperties.h"
#include "MainWindow/MainWindow.h"
#include "MainWindow/MultiWindow.h"
#include "ScriptEditor/ScriptChecker.h"
#include "ScriptEditor/ScriptEditorMenus.h"
#include "ScriptEditor/ScriptExplorerTree.h"
#include "Solution/Solution.h"
#include "Utils/BitmapResources.h"

namespace {

// Option words of the window's layout: editor popup; notebook popup; menu
// bar, tool bar, status line, side panel and notebook; and the kit's
// settings, find and replace among them.
constexpr int kScriptEditorOptions = 1;
constexpr int kScriptSplitterOptions = 0;
constexpr int kScriptNotebookOptions = 9;
constexpr int kScriptFrameOptions = 118;
constexpr int kScriptConfigOptions = 126;

// Functions equal position by position where the name or the text is equal.
bool ScriptWindowSameFunctions(const std::vector<SScriptFunction>& a, const std::vector<SScriptFunction>& b) {
  // Pages match by position, so a different count can never match. Within a position one
  // difference is tolerated: Init with text a matches Init with text b, but not Run with text b.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].GetName() != b[i].GetName() && a[i].GetScript() != b[i].GetScript()) return false;
  return true;
}

// Null when the parent is not a MainWindow, so callers have to test the result.
MainWindow* ScriptWindowMain(wxWindow* window) { return dynamic_cast<MainWindow*>(window->GetParent()); }

// A line of the compiled text (the function's own line first, then the
// page's) as the line of the page the user sees, counted from 1; a line
// before or after the page gives its first or last line.
long ScriptWindowPageLine(long compiledLine, int pageLines) {
  return std::clamp(compiledLine - 1, 1L, static_cast<long>(std::max(pageLines, 1)));
}

// The compiler's message with its line numbers ("<chunk>:9: ..." and any
// "at line 9" in the text) turned into lines of the page; line receives the
// page's line counted from 0, 0 when the message names none.
wxString ScriptWindowPageLineError(const wxString& error, int pageLines, int& line) {
  line = 0;
  const size_t first = error.find(':');
  const size_t second = first == wxString::npos ? wxString::npos : error.find(':', first + 1);
  long number = 0;
  // Without a plain number between the first two colons the message goes back untouched, and line
  // stays 0 as set at the top.
  if (second == wxString::npos || !error.Mid(first + 1, second - first - 1).ToLong(&number, 10)) return error;
  const long pageLine = ScriptWindowPageLine(number, pageLines);
  // The message counts lines from 1 but the caller's line counts from 0: for script:4: on a page
  // of 5 lines the text says 3 and line becomes 2.
  line = static_cast<int>(pageLine) - 1;
  wxString text = error.Mid(second);
  const wxString marker = "at line ";
  // The search resumes behind the marker just handled, also after a continue, so the loop moves
  // forward even when no digits follow. The text is rebuilt inside the loop, but only behind the
  // marker, so the position stays valid.
  for (size_t at = text.find(marker); at != wxString::npos; at = text.find(marker, at + marker.size())) {
    const size_t digits = at + marker.size();
    size_t end = digits;
    while (end < text.size() && wxIsdigit(text[end])) ++end;
    long inner = 0;
    if (end == digits || !text.Mid(digits, end - digits).ToLong(&inner, 10)) continue;
    text = text.Mid(0, digits) + wxString::Format("%ld", ScriptWindowPageLine(inner, pageLines)) + text.Mid(end);
  }
  // The front part keeps the chunk name with its colon, and text starts at the second colon, so
  // only the number between them is exchanged.
  return error.Mid(0, first + 1) + wxString::Format("%ld", pageLine) + text;
}

}  // namespace

// The object only supplies the name for the menus; its scripts are not loaded here, that takes a
// call to EditScripts. The window id doubles as the timer id, which the timer binding and the test
// in OnShowTimer both rely on.
CScriptWindow::CScriptWindow(wxWindow* parent, wxWindowID id, const wxString& baseTitle, CLevelObject* object)
    : wxSTEditorFrame(parent, id, baseTitle, wxDefaultPosition, wxSize(700, 500), wxDEFAULT_FRAME_STYLE,
                      "wxSTEditorFrame"),
      m_showTimer(this, id) {
  if (CEditorProperties* settings = CEditorProperties::GetSingleton()) {
    Move(settings->GetScriptWindowPosition());
    SetSize(settings->GetScriptWindowSize());
  }
  // The menu manager has to be in the options and set up before CreateLayout runs, because the
  // layout takes it from there to make the bars and popup menus.
  wxSTEditorOptions options(kScriptEditorOptions, kScriptSplitterOptions, kScriptNotebookOptions,
                            kScriptFrameOptions, kScriptConfigOptions, wxSTEditorOptions::DefaultFileName(),
                            wxString(), wxSTEditorOptions::DefaultFileFilters());
  auto* manager = new CCustomEditorMenuManager;
  options.SetMenuManager(manager);
  manager->SetupMenus(object != nullptr ? object->GetObjectName() : wxString());
  CreateLayout(options);
  Bind(wxEVT_CLOSE_WINDOW, &CScriptWindow::OnClose, this);
  Bind(wxEVT_KEY_DOWN, &CScriptWindow::OnKeyDown, this);
  // The three bindings cover the id range 8230 to 8232, that is all three search boxes. A new box
  // needs an id inside this range, or the range has to grow.
  Bind(wxEVT_TEXT_ENTER, &CScriptWindow::OnSearchEnter, this, kNameSearchId, kTemplateSearchId);
  Bind(wxEVT_SEARCH, &CScriptWindow::OnSearchEnter, this, kNameSearchId, kTemplateSearchId);
  Bind(wxEVT_SEARCH_CANCEL, &CScriptWindow::OnSearchCancel, this, kNameSearchId, kTemplateSearchId);
  Bind(wxEVT_TIMER, &CScriptWindow::OnShowTimer, this, id);
  StartShowTimer();
}

// The timer is stopped first so that it cannot fire into a window being torn down. The pointers
// are cleared before the owned object is deleted, so nothing here refers to it afterwards.
CScriptWindow::~CScriptWindow() {
  m_showTimer.Stop();
  Unbind(wxEVT_TIMER, &CScriptWindow::OnShowTimer, this, GetId());
  m_pObject = nullptr;
  m_pProperty = nullptr;
  ReleaseOwnedObject(nullptr);
}

// Works on the window's own copy of the options and records the parts it makes there. Bars,
// splitter and notebook that already exist are reused or skipped. The side splitter has to come
// before the notebook, which becomes its descendant when there is one.
void CScriptWindow::CreateLayout(wxSTEditorOptions& options) {
  Options() = options;
  wxSTEditorOptions& own = Options();
  wxSTEditorMenuManager* manager = own.GetMenuManager();
  if (own.HasFrameOption(STF_MENUBAR)) {
    wxMenuBar* menuBar = GetMenuBar() != nullptr ? GetMenuBar() : new wxMenuBar;
    if (manager != nullptr) manager->CreateMenuBar(menuBar, true);
    SetMenuBar(menuBar);
    own.SetMenuBar(menuBar);
  }
  if (own.HasFrameOption(STF_TOOLBAR)) {
    // The qualified call goes straight to wxFrame's version and bypasses any override in between.
    wxToolBar* toolBar =
        GetToolBar() != nullptr ? GetToolBar() : wxFrame::CreateToolBar(wxTB_HORIZONTAL | wxNO_BORDER, wxID_ANY, "toolbar");
    if (manager != nullptr) manager->CreateToolBar(toolBar);
    own.SetToolBar(toolBar);
  }
  if (own.HasFrameOption(STF_STATUSBAR) && GetStatusBar() == nullptr)
    own.SetStatusBar(CreateStatusBar(1, wxSTB_DEFAULT_STYLE, wxID_ANY, "status_line"));
  if (manager != nullptr) {
    if (own.HasEditorOption(STE_EDITOR_POPUPMENU)) own.SetEditorPopupMenu(manager->CreateEditorPopupMenu());
    if (own.HasSplitterOption(STS_SPLITTER_POPUPMENU)) own.SetSplitterPopupMenu(manager->CreateSplitterPopupMenu());
    if (own.HasNotebookOption(STN_NOTEBOOK_POPUPMENU)) own.SetNotebookPopupMenu(manager->CreateNotebookPopupMenu());
  }
  if (own.HasFrameOption(STF_SIDEBAR) && own.GetSideSplitter() == nullptr) {
    auto* splitter =
        new wxSplitterWindow(this, ID_STF_SIDE_SPLITTER, wxDefaultPosition, wxDefaultSize, wxSP_3D, "splitter");
    own.SetSideSplitter(splitter);
    // A plain panel holds the side controls: a GTK notebook lays out only
    // its pages.
    auto* container = new wxPanel(splitter, ID_STF_SIDE_NOTEBOOK, wxDefaultPosition, wxDefaultSize,
                                  wxTAB_TRAVERSAL, "notebook");
    SetSideContainer(container);
    BuildSidePanel(container);
  }
  if (own.HasFrameOption(STF_NOTEBOOK) && GetNotebook() == nullptr) {
    // Without a side panel the editor splitter sits directly in the frame.
    wxWindow* parent = own.GetSideSplitter() != nullptr ? static_cast<wxWindow*>(own.GetSideSplitter()) : this;
    auto* splitter =
        new wxSplitterWindow(parent, ID_STF_EDITOR_SPLITTER, wxDefaultPosition, wxDefaultSize, wxSP_3D, "splitter");
    auto* notebook = new CustomEditorNotebook(splitter, wxID_ANY, wxCLIP_CHILDREN, "wxSTEditorNotebook");
    SetNotebook(notebook);
    // Initialize gives the splitter a single pane, so the notebook fills it until someone splits
    // it.
    splitter->Initialize(notebook);
    own.SetEditorSplitter(splitter);
  }
  FinishLayout(options);
  // Placed after FinishLayout because nothing above has given the side splitter its two panes yet,
  // and a sash position means little before the splitter is split.
  if (wxSplitterWindow* side = Options().GetSideSplitter()) side->SetSashPosition(kSashPosition);
}

// Builds the panel from top to bottom: tools, three filter rows, then the tree, which alone has a
// stretch factor and takes the remaining height. It runs during construction, so m_pObject is
// still null on that path.
void CScriptWindow::BuildSidePanel(wxWindow* container) {
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  m_pExplorerTools = new wxToolBar(container, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTB_HORIZONTAL | wxTB_FLAT);
  m_pExplorerTools->SetToolBitmapSize(
      wxSize(GetBitmapResource("numerical").GetWidth(), GetBitmapResource("alphabetical").GetHeight()));
  struct STool {
    int id;
    const char* label;
    const char* picture;
    const char* help;
  };
  const STool tools[] = {
      {kSortByIdTool, "Numerical", "numerical", "Sort by Id"},
      {kSortByNameTool, "Alphabetical", "alphabetical", "Sort by Name"},
      {kReverseTool, "Reverse", "reverse", "Reverse Sort Order"},
      {kRefreshTool, "Refresh", "refresh", "Refresh Tree"},
      {kEmptyScriptsTool, "Show Empty Scripts", m_hideEmptyScripts ? "unchecked" : "checked",
       "Show / Hide Empty Scripts"},
  };
  for (const STool& tool : tools)
    m_pExplorerTools->AddTool(tool.id, tool.label, GetBitmapResource(tool.picture), tool.help);
  // A wxToolBar shows added tools only after Realize, so it has to follow the loop.
  m_pExplorerTools->Realize();
  sizer->Add(m_pExplorerTools, 0, wxEXPAND);
  auto row = [&](const char* label, int id, int border) {
    auto* panel = new wxPanel(container, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "panel");
    auto* line = new wxBoxSizer(wxHORIZONTAL);
    line->Add(new wxStaticText(panel, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, 0, "staticText"), 0,
              wxALIGN_CENTER_VERTICAL | wxALL, border);
    // wxTE_PROCESS_ENTER makes the control send the Enter event that the constructor binds to a
    // refresh of the tree.
    auto* search = new wxSearchCtrl(panel, id, wxString(), wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER,
                                    wxDefaultValidator, "searchCtrl");
    search->ShowSearchButton(true);
    search->ShowCancelButton(true);
    line->Add(search, 1, wxEXPAND | wxALL, border);
    panel->SetSizer(line);
    sizer->Add(panel, 0, wxEXPAND);
    return search;
  };
  m_pTemplateSearch = row("Template:", kTemplateSearchId, 3);
  m_pNameSearch = row("Obj. name:", kNameSearchId, 3);
  m_pScriptSearch = row("Script:", kScriptSearchId, 1);
  m_pExplorer = new ScriptExplorerTree(container, kExplorerId, wxDefaultPosition, wxDefaultSize,
                                       wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_MULTIPLE | wxTR_EDIT_LABELS);
  sizer->Add(m_pExplorer, 1, wxEXPAND);
  container->SetSizer(sizer);
  CLevelManager* level = CLevelManager::GetSingleton();
  // With no level open the tree is left with its root item only. The empty filters let the first
  // filling differ from a later refresh only by what the user typed.
  if (level != nullptr && level->GetRoot() != nullptr)
    m_pExplorer->AddObject(level->GetRoot(), m_pExplorer->GetRootItem(), "", "", "", m_hideEmptyScripts);
  m_pExplorer->SortTree();
  m_pExplorer->RestoreExpansion(m_pExplorer->GetRootItem(), false);
  m_pExplorer->SelectObject(m_pObject);
}

CustomEditorNotebook* CScriptWindow::GetScriptNotebook() const {
  // A missing notebook and one of another class both give null, which the users of this method
  // check.
  return dynamic_cast<CustomEditorNotebook*>(GetNotebook());
}

wxSearchCtrl* CScriptWindow::GetSearchBox(int id) const {
  switch (id) {
    case kNameSearchId: return m_pNameSearch;
    case kScriptSearchId: return m_pScriptSearch;
    case kTemplateSearchId: return m_pTemplateSearch;
    default: return nullptr;
  }
}

bool CScriptWindow::HandleMenuEvent(wxCommandEvent& event) {
  switch (event.GetId()) {
    // Checking from the menu lets both page and caret move to the error.
    case ID_SCRIPT_CHECK: CheckScripts(false); return true;
    case ID_SCRIPT_SAVE:
      // Passing true allows the search for the library template when the property has been
      // forgotten.
      SaveScripts(true);
      SetStatusLine("Scripts saved.");
      return true;
    case ID_SCRIPT_PREVIOUS: GoBack(); return true;
    case ID_SCRIPT_NEXT: GoForward(); return true;
    case kSortByIdTool: OnSortById(event); return true;
    case kSortByNameTool: OnSortByName(event); return true;
    case kReverseTool: OnReverseSort(event); return true;
    case kRefreshTool: OnRefresh(event); return true;
    case kEmptyScriptsTool: OnToggleEmptyScripts(event); return true;
    default: return wxSTEditorFrame::HandleMenuEvent(event);
  }
}

// ---- Opening, loading and saving ----

void CScriptWindow::EditScripts(CLevelObject* object, CScriptProperty* property, bool goingBack) {
  // The save must come first, since loading deletes the pages that hold the user's text. It does
  // not rebind, so pages whose property was forgotten are dropped here.
  SaveScripts(false);
  LoadScripts(object, property, goingBack);
  if (m_pObject != nullptr && m_pObject->GetId() < 1 && m_pExplorer != nullptr) {
    m_pExplorer->DeleteChildren(m_pExplorer->GetRootItem());
    m_pExplorer->AddTemplateScripts(m_pObject, m_pExplorer->GetRootItem(), "", "", "", m_hideEmptyScripts);
    // This snapshot is what RebindLibraryTemplate later compares with the library's properties,
    // once the pointer itself is gone.
    if (m_pProperty != nullptr) m_savedFunctions = m_pProperty->GetFunctions();
  }
}

// Called for each page as it is loaded, because every page has an editor of its own.
void CScriptWindow::GiveScriptingApi(wxSTEditor* editor) {
  if (editor == nullptr) return;
  wxString fileName;
  const CSolution* solution = CSolution::GetSingleton();
  if (const CSolutionFile* file = solution != nullptr ? solution->GetSolutionFile() : nullptr) {
    if (!file->GetScriptingApi().empty()) fileName = file->GetFullPathOf(file->GetScriptingApi());
  }
  editor->SetFileName(fileName);
  std::vector<std::string> texts;
  if (const CGameObjectsManager* manager = CGameObjectsManager::GetSingleton())
    for (const wxString& declaration : manager->GetDeclarations()) texts.push_back(declaration.utf8_string());
  editor->SetApiTexts(texts);
  editor->RebuildCallTipIndex();
}

void CScriptWindow::LoadScripts(CLevelObject* object, CScriptProperty* property, bool goingBack) {
  CustomEditorNotebook* notebook = GetScriptNotebook();
  if (object == nullptr || property == nullptr || notebook == nullptr) return;
  // Only a change of object makes a history entry; moving between properties of one object does
  // not. The entry is taken before the pages go, while the selected page can still be read. Going
  // back files it under forward, anything else under back.
  if (m_pObject != nullptr && m_pObject != object) {
    const SScriptHistoryEntry entry{m_pObject, m_pProperty, notebook->GetSelection()};
    (goingBack ? m_forward : m_back).push_back(entry);
  }
  // Comes after the history entry on purpose: if the object being left is the owned one, the
  // release also takes out the entry just made, so no history entry points at a deleted object.
  ReleaseOwnedObject(object);
  notebook->SetAllowedFunctions(nullptr);
  notebook->DeleteAllPages();
  SetBaseTitle("Script - " + object->GetName());
  const std::vector<SScriptFunction>& functions = property->GetFunctions();
  for (const SScriptFunction& function : functions) {
    wxSTEditor* editor = notebook->NewPage(function.GetName());
    editor->SetText(function.GetScript());
    // Filling the page counts as an edit. Emptying the undo buffer keeps undo from bringing back
    // the blank page, and discarding the edits makes HasUnsavedLevelPages see only what the user
    // changes.
    editor->EmptyUndoBuffer();
    editor->DiscardEdits();
    GiveScriptingApi(editor);
  }
  if (!functions.empty()) notebook->SetSelection(0);
  UpdateTitle();
  notebook->SetAllowedFunctions(&property->GetLabels());
  notebook->UpdateAllItems();
  // Compared before the members are overwritten. If the owned object was released above, m_pObject
  // is already null and the load counts as a change.
  const bool changed = object != m_pObject;
  m_pObject = object;
  m_pProperty = property;
  // Kept as a number so that the template can still be found after the object has been forgotten;
  // -1 stands for an object without a template.
  m_templateId = object->GetTemplate() != nullptr ? object->GetTemplate()->GetId() : -1;
  if (changed) {
    if (m_pExplorer != nullptr) m_pExplorer->UnselectAll();
    if (CSelectionManager* selection = CSelectionManager::GetSingleton()) {
      // An object that is already selected leaves the selection alone, so a selection of several
      // objects survives opening one of them.
      if (!selection->IsSelected(object)) {
        selection->ClearSelection();
        selection->Select(object);
      }
    }
    if (m_pExplorer != nullptr) m_pExplorer->SelectObject(object);
  }
}

// The pages are the source: the property's function list is emptied and refilled in page order, so
// added, removed and renamed pages all carry over. The notebook is checked before the list is
// emptied, otherwise its functions would be lost.
void CScriptWindow::SaveScripts(bool rebind) {
  if (m_pProperty == nullptr && (!rebind || !RebindLibraryTemplate())) return;
  CustomEditorNotebook* notebook = GetScriptNotebook();
  if (notebook == nullptr) return;
  m_pProperty->SetFunctions({});
  for (size_t page = 0; page < notebook->GetPageCount(); ++page) {
    wxSTEditor* editor = notebook->GetEditor(static_cast<int>(page));
    m_pProperty->AddFunction(notebook->GetPageText(page), editor != nullptr ? editor->GetText() : wxString());
    if (editor != nullptr) editor->DiscardEdits();
  }
  if (m_pObject != nullptr) {
    m_pObject->BindScriptProperty(m_pProperty);
    // After a rebind the property belongs to a private copy, so the result has to be written on to
    // the library template itself.
    if (m_libraryCopy) m_pObject->WriteBackToLibraryTemplate();
  }
}

// Goes from the remembered template id to the library tree item, from the item's text to the
// template, and from there to a new object made of it. Then it looks for the script property that
// matches the snapshot. True means that m_pProperty points into the new object.
bool CScriptWindow::RebindLibraryTemplate() {
  MainWindow* main = ScriptWindowMain(this);
  CMultiWindow* multi = main != nullptr ? main->GetMultiWindow() : nullptr;
  CGOLWindow* library = multi != nullptr ? multi->GetGolPage() : nullptr;
  GOLTree* tree = library != nullptr ? library->GetTree() : nullptr;
  if (tree == nullptr) return false;
  const wxTreeItemId item = tree->FindItemByTemplateId(tree->GetRootItem(), m_templateId);
  if (!item.IsOk()) return false;
  CGameObjectsManager* manager = CGameObjectsManager::GetSingleton();
  CGameObjectTemplate* libraryTemplate = manager != nullptr ? manager->FindTemplate(tree->GetItemText(item)) : nullptr;
  if (libraryTemplate == nullptr) return false;
  // The previous copy goes first, or the assignment below would lose the only owning pointer to
  // it.
  ReleaseOwnedObject(nullptr);
  m_pOwnedObject = new CLevelObject(0, libraryTemplate, true, nullptr);
  m_pObject = m_pOwnedObject;
  if (m_pObject->GetId() >= 1 || m_pObject->GetTemplate() == nullptr) return false;
  for (CBaseProperty* property : m_pObject->GetTemplate()->GetProperties()) {
    // Scripts sit either directly in the template or in the elements of an array property; arrays
    // nested deeper are not searched. The first match in property order wins, so two scripts with
    // equal functions resolve to the earlier one.
    std::vector<CScriptProperty*> candidates;
    if (CScriptProperty* script = property->AsScript()) {
      candidates.push_back(script);
    } else if (CArrayProperty* array = property->AsArrayProperty()) {
      for (const CPropertiesContainer* element : array->GetElements())
        for (CBaseProperty* inner : element->GetProperties())
          if (CScriptProperty* script = inner->AsScript()) candidates.push_back(script);
    }
    for (CScriptProperty* script : candidates) {
      if (!ScriptWindowSameFunctions(script->GetFunctions(), m_savedFunctions)) continue;
      m_pProperty = script;
      m_libraryCopy = true;
      return true;
    }
  }
  return false;
}

// Passing the owned object as keep leaves it alive, which LoadScripts uses when the same object is
// opened again. The owning pointer is cleared before the delete, and the window and history forget
// the object while it still exists.
void CScriptWindow::ReleaseOwnedObject(const CLevelObject* keep) {
  if (m_pOwnedObject == nullptr || m_pOwnedObject == keep) return;
  CLevelObject* owned = m_pOwnedObject;
  m_pOwnedObject = nullptr;
  m_libraryCopy = false;
  OnObjectDeleted(owned);
  delete owned;
}

// From here SaveScripts(false) does nothing and SaveScripts(true) has to rebind. The template id
// and the function snapshot are left in place for that.
void CScriptWindow::ClearObject() {
  m_pObject = nullptr;
  m_pProperty = nullptr;
}

// Compares addresses only and never looks into the object, so it may be called while the object is
// being destroyed. Both histories can hold several entries for one object, and all of them go.
void CScriptWindow::OnObjectDeleted(const CLevelObject* object) {
  if (object == nullptr) return;
  if (m_pObject == object) ClearObject();
  for (std::vector<SScriptHistoryEntry>* history : {&m_back, &m_forward})
    history->erase(std::remove_if(history->begin(), history->end(),
                                  [object](const SScriptHistoryEntry& entry) { return entry.object == object; }),
                   history->end());
}

void CScriptWindow::ClearHistory() {
  m_back.clear();
  m_forward.clear();
}

// Has to run while the level's objects still exist, because the test below calls methods of the
// shown object. Preview objects, with an id below 1 and not the root, stay open.
void CScriptWindow::ForgetLevel() {
  ClearHistory();
  // Objects of a level: its root and the objects with an id.
  if (m_pObject != nullptr && m_pObject != m_pOwnedObject && (m_pObject->IsRoot() || m_pObject->GetId() >= 1))
    ClearObject();
  if (m_pExplorer == nullptr) return;
  m_pExplorer->UnselectAll();
  m_pExplorer->DeleteChildren(m_pExplorer->GetRootItem());
  // The root item itself survives DeleteChildren, so its data is replaced as well to drop its
  // pointer to the level's root.
  m_pExplorer->ReplaceItemData(m_pExplorer->GetRootItem(), new CScriptExplorerTreeItemData(nullptr, nullptr));
}

// ---- Check ----

bool CScriptWindow::HasUnsavedLevelPages() {
  CustomEditorNotebook* notebook = GetScriptNotebook();
  // The copy made by a rebind is not a level object, so its pages report false even when edited.
  if (notebook == nullptr || m_pProperty == nullptr || m_libraryCopy) return false;
  for (size_t page = 0; page < notebook->GetPageCount(); ++page)
    if (const wxSTEditor* editor = notebook->GetEditor(static_cast<int>(page)); editor != nullptr && editor->IsModified())
      return true;
  return false;
}

// Checks the text in the pages, saved or not, and stops at the first page that fails.
void CScriptWindow::CheckScripts(bool keepCaret, bool keepPage) {
  CustomEditorNotebook* notebook = GetScriptNotebook();
  if (notebook == nullptr) return;
  for (size_t page = 0; page < notebook->GetPageCount(); ++page) {
    const wxString name = notebook->GetPageText(page);
    wxSTEditor* editor = notebook->GetEditor(static_cast<int>(page));
    const wxString body = editor != nullptr ? editor->GetText() : wxString();
    const wxString compiled = "function " + name + "(...)\n" + body + "\n" + "end\n";
    wxString error;
    if (CScriptChecker().CheckWithMessage(compiled, error)) continue;
    if (!keepPage) notebook->SetSelection(page);
    // Counts the last line too, which has no line break after it: two breaks make three lines.
    const int bodyLines = static_cast<int>(body.Freq('\n')) + 1;
    int line = 0;
    error = ScriptWindowPageLineError(error, bodyLines, line);
    if (!keepCaret && editor != nullptr) editor->GotoLine(line);
    SetStatusLine(error);
    EditorLogError(wxString::Format(L"Check Script: %s - %s: %s",
                                    m_pObject != nullptr ? m_pObject->GetName() : wxString(), name, error));
    return;
  }
  SetStatusLine("Script is OK");
}

// ---- History ----

void CScriptWindow::GoBack() { MoveInHistory(m_back, true); }

void CScriptWindow::GoForward() { MoveInHistory(m_forward, false); }

// The entry is copied and taken off before EditScripts runs, because loading changes the history
// lists and would invalidate a reference into them.
void CScriptWindow::MoveInHistory(std::vector<SScriptHistoryEntry>& history, bool goingBack) {
  if (history.empty()) return;
  const SScriptHistoryEntry entry = history.back();
  history.pop_back();
  EditScripts(entry.object, entry.property, goingBack);
  wxSTEditorNotebook* notebook = GetNotebook();
  // The remembered page may be -1 or lie beyond the pages now present; page 0, chosen by the load,
  // then stays. ChangeSelection sends no page events, so the title is updated by hand afterwards.
  if (entry.page >= 0 && notebook != nullptr && entry.page < static_cast<int>(notebook->GetPageCount()))
    notebook->ChangeSelection(static_cast<size_t>(entry.page));
  UpdateTitle();
  StartShowTimer();
}

// Starting a running timer restarts it, so several calls within 25 ms end in one showing.
void CScriptWindow::StartShowTimer() { m_showTimer.StartOnce(kShowDelayMs); }

void CScriptWindow::OnShowTimer(wxTimerEvent& event) {
  if (event.GetId() != GetId()) return;
  Show(true);
  Raise();
  SetFocus();
}

// ---- Explorer ----

void CScriptWindow::RefreshExplorer() {
  if (m_pExplorer == nullptr) return;
  wxArrayTreeItemIds selected;
  // The object is remembered instead of the tree item, since the items are deleted below.
  const CLevelObject* remembered =
      m_pExplorer->GetSelections(selected) > 0 ? m_pExplorer->GetItemObject(selected[0]) : nullptr;
  const wxString name = m_pNameSearch != nullptr ? m_pNameSearch->GetValue() : wxString();
  const wxString script = m_pScriptSearch != nullptr ? m_pScriptSearch->GetValue() : wxString();
  const wxString templateName = m_pTemplateSearch != nullptr ? m_pTemplateSearch->GetValue() : wxString();
  const bool filtering = !name.empty() || !script.empty() || !templateName.empty();
  m_pExplorer->SetUpdating(true);
  const wxTreeItemId root = m_pExplorer->GetRootItem();
  m_pExplorer->UnselectAll();
  m_pExplorer->DeleteChildren(root);
  CLevelManager* level = CLevelManager::GetSingleton();
  CLevelObject* levelRoot = level != nullptr ? level->GetRoot() : nullptr;
  // The root item may still speak of a root that is gone.
  m_pExplorer->SetItemText(root, levelRoot != nullptr ? levelRoot->GetName() : wxString());
  m_pExplorer->ReplaceItemData(root, new CScriptExplorerTreeItemData(levelRoot, nullptr));
  if (levelRoot != nullptr) m_pExplorer->AddObject(levelRoot, root, name, templateName, script, m_hideEmptyScripts);
  // Tells the tree whether any filter is set, which is false for the plain first filling in
  // BuildSidePanel.
  m_pExplorer->RestoreExpansion(root, filtering);
  m_pExplorer->SetUpdating(false);
  m_pExplorer->SelectObject(m_pObject);
  if (remembered != nullptr) m_pExplorer->SelectObject(remembered);
}

void CScriptWindow::OnRefresh(wxCommandEvent&) { RefreshExplorer(); }

void CScriptWindow::RefreshFromSelection(wxCommandEvent&) {
  const CSelectionManager* selection = CSelectionManager::GetSingleton();
  CLevelObject* object = selection != nullptr ? selection->GetFirstSelected() : nullptr;
  CBaseProperty* script =
      object != nullptr && object->GetTemplate() != nullptr ? object->GetTemplate()->FindPropertyByType(PROPERTY_SCRIPT)
                                                            : nullptr;
  // FindPropertyByType returns the general property type, so the conversion is tested here before
  // its result is passed on.
  if (script == nullptr || script->AsScript() == nullptr) {
    ClearObject();
    return;
  }
  EditScripts(object, script->AsScript(), false);
}

void CScriptWindow::OnSearchEnter(wxCommandEvent&) { RefreshExplorer(); }

void CScriptWindow::OnSearchCancel(wxCommandEvent& event) {
  // ChangeValue, unlike SetValue, sends no text event, so the tree is rebuilt once, by the call
  // below.
  if (wxSearchCtrl* box = GetSearchBox(event.GetId())) box->ChangeValue(wxString());
  RefreshExplorer();
}

void CScriptWindow::OnSortById(wxCommandEvent&) {
  if (m_pExplorer != nullptr) m_pExplorer->SetSortMode(m_pExplorer->GetRootItem(), false);
}

void CScriptWindow::OnSortByName(wxCommandEvent&) {
  if (m_pExplorer != nullptr) m_pExplorer->SetSortMode(m_pExplorer->GetRootItem(), true);
}

void CScriptWindow::OnReverseSort(wxCommandEvent&) {
  if (m_pExplorer == nullptr) return;
  m_pExplorer->ToggleReverse();
  // Passes the current sort mode back in, so that only the direction changes.
  m_pExplorer->SetSortMode(m_pExplorer->GetRootItem(), m_pExplorer->IsSortByName());
}

void CScriptWindow::OnToggleEmptyScripts(wxCommandEvent&) {
  // Flipped first, because both the picture and the refresh below read the new value.
  m_hideEmptyScripts = !m_hideEmptyScripts;
  if (m_pExplorerTools != nullptr) {
    m_pExplorerTools->SetToolNormalBitmap(kEmptyScriptsTool,
                                          GetBitmapResource(m_hideEmptyScripts ? "unchecked" : "checked"));
  }
  RefreshExplorer();
}

// ---- Window ----

void CScriptWindow::OnKeyDown(wxKeyEvent&) {}

// Saving comes first, while the main window, through which a rebind reaches the library, still
// knows this window. Position and size are stored for the next constructor to read.
void CScriptWindow::OnClose(wxCloseEvent& event) {
  SaveScripts(true);
  if (MainWindow* main = ScriptWindowMain(this)) main->ForgetScriptWindow(this);
  if (CEditorProperties* settings = CEditorProperties::GetSingleton()) {
    settings->SetScriptWindowPosition(GetPosition());
    settings->SetScriptWindowSize(GetSize());
  }
  // Skip passes the event on to the default handling, which destroys the window.
  event.Skip();
}
