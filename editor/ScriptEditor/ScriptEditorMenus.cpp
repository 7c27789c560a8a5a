/*
 * Builds the script window's menus, popups and tools on top of the text-editor kit and carries out
 * the notebook's add and remove commands. The menu manager makes the add and remove submenus
 * empty; the notebook's UpdateItems fills them from the game object manager's function list,
 * giving each entry a command id made from its position in that list. HandleMenuEvent turns a
 * chosen id back into the position, so filling and handling must see the list in the same order. A
 * page's title is its function's name, which is how an open function is recognised.
 */
#include "ScriptEditor/ScriptEditorMenus.h"

#include <wx/menu.h>
#include <wx/toolbar.h>

#include "GameObjects/GameObjectsManager.h"
#include "ScriptEditor/ScriptWindow.h"
#include "Utils/BitmapResources.h"

namespace {

// The add ids start at 2279 and the remove ids at 3279, so 1000 numbers fit before the first range
// would run into the second: number 999 gives 3278.
constexpr int kScriptMenusLowCount = 1000;

const std::vector<SScriptLibraryFunction>& ScriptMenusLibraryFunctions() {
  // Static, because the function returns a reference that must outlive the call when there is no
  // manager.
  static const std::vector<SScriptLibraryFunction> none;
  const CGameObjectsManager* manager = CGameObjectsManager::GetSingleton();
  return manager != nullptr ? manager->GetScriptFunctions() : none;
}

// Takes the last item each time, so the positions of the remaining ones do not shift; Destroy also
// deletes an item's submenu.
void ScriptMenusClear(wxMenu* menu) {
  while (menu->GetMenuItemCount() > 0) menu->Destroy(menu->FindItemByPosition(menu->GetMenuItemCount() - 1));
}

}  // namespace

int ScriptFunctionCommandId(int firstId, int number) {
  if (number < kScriptMenusLowCount) return firstId + number;
  // High ids come in pairs, even offsets to add and odd ones to remove. Number 1003 gives 40006 to
  // add and 40007 to remove.
  const int removing = firstId == ID_SCRIPT_REMOVE_FUNCTION ? 1 : 0;
  return ID_SCRIPT_FUNCTION_HIGH + 2 * (number - kScriptMenusLowCount) + removing;
}

int ScriptFunctionNumberOf(int firstId, int id, int functionCount) {
  // The low range ends at the function count or at 1000, whichever is smaller, so an id past the
  // last function is not taken for one.
  if (id >= firstId && id < firstId + std::min(functionCount, kScriptMenusLowCount)) return id - firstId;
  const int removing = firstId == ID_SCRIPT_REMOVE_FUNCTION ? 1 : 0;
  const int offset = id - ID_SCRIPT_FUNCTION_HIGH;
  // The parity tells the two commands apart. For 40007 the offset is 7, which fits only the remove
  // range and gives 1000 + 7 / 2 = 1003, accepted when there are more than 1003 functions.
  if (offset < 0 || offset % 2 != removing) return -1;
  const int number = kScriptMenusLowCount + offset / 2;
  return number < functionCount ? number : -1;
}

// ---------------------------------------------------------------- menu manager

void CCustomEditorMenuManager::SetupMenus(const wxString& text) {
  m_text = text;
  SetMenuOptionType(1);
  const std::pair<Menu, int> items[] = {{kFile, 0},         {kEdit, 31},  {kTools, 1023}, {kView, 47},
                                        {kBookmarks, 1},    {kPreferences, 31}, {kWindow, 15}, {kHelp, 1}};
  for (const auto& [menu, set] : items) SetMenuItems(menu, set);
  SetToolbarItems(5888);
}

bool CCustomEditorMenuManager::CreateMenuBar(wxMenuBar* menuBar, bool withMenus) const {
  if (menuBar == nullptr) return false;
  // Appended before the kit adds its menus, so "&Script" stands ahead of them in the bar.
  auto* script = new wxMenu;
  script->Append(ID_SCRIPT_ADD_MENU, "&Add Script Function", new wxMenu, "");
  script->Append(ID_SCRIPT_REMOVE_MENU, "&Remove Script Function", new wxMenu, "");
  script->Append(ID_SCRIPT_CHECK, "&Check Scripts\tCtrl-E", "");
  script->Append(ID_SCRIPT_SAVE, "&Save Scripts\tCtrl-S", "");
  script->Append(ID_SCRIPT_REFRESH, "Refresh &Objects\tCtrl-R", "");
  script->Append(ID_SCRIPT_PREVIOUS, "&Previous Script\tAlt-1", "");
  script->Append(ID_SCRIPT_NEXT, "&Next Script\tAlt-2", "");
  menuBar->Append(script, "&Script");
  return wxSTEditorMenuManager::CreateMenuBar(menuBar, withMenus);
}

wxMenu* CCustomEditorMenuManager::CreateEditorPopupMenu(wxMenu* menu) const {
  if (menu == nullptr) menu = new wxMenu;
  auto* script = new wxMenu;
  // These entries carry the same ids as those of the menu bar, so UpdateItems finds and fills both
  // by one lookup.
  script->Append(ID_SCRIPT_ADD_MENU, "&Add Script Function", new wxMenu);
  script->Append(ID_SCRIPT_REMOVE_MENU, "&Remove Script Function", new wxMenu);
  menu->Append(ID_SCRIPT_POPUP_MENU, "&Script", script);
  menu->AppendSeparator();
  return wxSTEditorMenuManager::CreateEditorPopupMenu(menu);
}

wxMenu* CCustomEditorMenuManager::CreateNotebookPopupMenu(wxMenu* menu) const {
  if (menu == nullptr) menu = new wxMenu;
  menu->Append(ID_SCRIPT_ADD_MENU, "&Add Script Function", new wxMenu);
  menu->Append(ID_SCRIPT_REMOVE_MENU, "&Remove Script Function", new wxMenu);
  menu->AppendSeparator();
  menu->Append(ID_STN_PREV_PAGE, "Previous page");
  menu->Append(ID_STN_NEXT_PAGE, "Next page");
  menu->Append(ID_STN_MENU_GOTO, "Goto page", new wxMenu);
  return menu;
}

bool CCustomEditorMenuManager::CreateToolBar(wxToolBar* toolBar) const {
  // The kit's tools come first; when the kit fails, no script tool is added.
  if (!wxSTEditorMenuManager::CreateToolBar(toolBar)) return false;
  struct STool {
    int id;
    const char* label;
    const char* picture;
    const char* help;
    bool separated;
  };
  const STool tools[] = {
      {ID_SCRIPT_CHECK, "Check Script\tCtrl-D", "checkscript", "Check Script", true},
      {ID_SCRIPT_SAVE, "Save Scripts\tCtrl-S", "save", "Save Scripts", true},
      {ID_SCRIPT_PREVIOUS, "Prev Script\tAlt-1", "prev", "Prev Script", true},
      {ID_SCRIPT_NEXT, "Next Script\tAlt-2", "next", "Next Script", false},
  };
  for (const STool& tool : tools) {
    if (tool.separated) toolBar->AddSeparator();
    toolBar->AddTool(tool.id, tool.label, GetBitmapResource(tool.picture), wxNullBitmap, wxITEM_NORMAL, tool.help, "");
  }
  // wxToolBar shows added tools only after Realize, so this has to follow the last AddTool.
  toolBar->Realize();
  return true;
}

// ---------------------------------------------------------------- notebook

bool CustomEditorNotebook::IsFunctionAllowed(const wxString& name) const {
  // With no list, or an empty one, nothing is allowed and both submenus stay empty.
  if (m_pAllowed == nullptr || m_pAllowed->empty()) return false;
  return std::find(m_pAllowed->begin(), m_pAllowed->end(), name) != m_pAllowed->end();
}

int CustomEditorNotebook::FindPageByTitle(const wxString& title) const {
  for (size_t page = 0; page < GetPageCount(); ++page)
    if (GetPageText(page) == title) return static_cast<int>(page);
  return -1;
}

void CustomEditorNotebook::FillFunctionMenu(wxMenu* menu, int firstId, bool removing) const {
  if (menu == nullptr) return;
  // UpdateItems refills the same menu again and again, so the earlier entries must go first or
  // they would pile up.
  ScriptMenusClear(menu);
  const std::vector<SScriptLibraryFunction>& functions = ScriptMenusLibraryFunctions();
  for (size_t number = 0; number < functions.size(); ++number) {
    const wxString& name = functions[number].name;
    if (!IsFunctionAllowed(name)) continue;
    // The id comes from the position in the whole library, not in the menu. If the second of three
    // functions is not allowed, the add entries get 2279 and 2281, and HandleMenuEvent still finds
    // the right names.
    wxMenuItem* item = menu->Append(ScriptFunctionCommandId(firstId, static_cast<int>(number)), name);
    const bool hasPage = FindPageByTitle(name) >= 0;
    // A function has at most one page through these menus: adding is enabled while it has none,
    // removing while it has one.
    item->Enable(removing ? hasPage : !hasPage);
  }
}

void CustomEditorNotebook::FillAddFunctionMenu(wxMenu* menu, int firstId) const {
  FillFunctionMenu(menu, firstId, false);
}

void CustomEditorNotebook::FillRemoveFunctionMenu(wxMenu* menu, int firstId) const {
  FillFunctionMenu(menu, firstId, true);
}

void CustomEditorNotebook::UpdateItems(wxMenu* menu, wxMenuBar* menuBar, wxToolBar* toolBar) {
  if (menu == nullptr && menuBar == nullptr && toolBar == nullptr) return;
  // The kit fills "Goto page" and enables the page moves.
  wxSTEditorNotebook::UpdateItems(menu, menuBar, toolBar);
  // wxMenu::FindItem also searches submenus, so the entries nested under the popup's "&Script" are
  // found too.
  auto find = [&](int id) -> wxMenuItem* {
    wxMenuItem* item = menu != nullptr ? menu->FindItem(id) : nullptr;
    return item;
  };
  auto findInBar = [&](int id) -> wxMenuItem* { return menuBar != nullptr ? menuBar->FindItem(id) : nullptr; };
  const bool hasEditor = GetEditor() != nullptr;
  for (wxMenuItem* item : {find(ID_SCRIPT_ADD_MENU), findInBar(ID_SCRIPT_ADD_MENU)})
    if (item != nullptr) FillAddFunctionMenu(item->GetSubMenu(), ID_SCRIPT_ADD_FUNCTION);
  for (wxMenuItem* item : {find(ID_SCRIPT_REMOVE_MENU), findInBar(ID_SCRIPT_REMOVE_MENU)}) {
    if (item == nullptr) continue;
    FillRemoveFunctionMenu(item->GetSubMenu(), ID_SCRIPT_REMOVE_FUNCTION);
    item->Enable(hasEditor);
  }
  if (toolBar != nullptr && toolBar->FindById(ID_SCRIPT_REMOVE_MENU)) toolBar->EnableTool(ID_SCRIPT_REMOVE_MENU, hasEditor);
}

bool CustomEditorNotebook::HandleMenuEvent(wxCommandEvent& event) {
  // A command that arrives while an add or remove is still running is refused, so page changes
  // cannot start another one halfway.
  if (m_handling) return false;
  m_handling = true;
  // Clears the flag on every way out, the early returns included.
  struct SReset {
    bool& flag;
    ~SReset() { flag = false; }
  } reset{m_handling};
  const int id = event.GetId();
  const std::vector<SScriptLibraryFunction>& functions = ScriptMenusLibraryFunctions();
  const int count = static_cast<int>(functions.size());
  // The add range first, as when the ranges still met.
  if (const int number = ScriptFunctionNumberOf(ID_SCRIPT_ADD_FUNCTION, id, count); number >= 0) {
    const wxString& name = functions[static_cast<size_t>(number)].name;
    NewPage(name);
    wxString words;
    if (const CGameObjectsManager* manager = CGameObjectsManager::GetSingleton())
      for (const wxString& game : manager->GetGameFunctions()) words << game << ' ';
    if (wxSTEditor* editor = GetEditor(FindPageByTitle(name))) editor->SetKeyWords(3, words);
    // Goes over all pages rather than just the new one, and HasScriptingApi keeps an editor from
    // being given the API twice.
    for (size_t page = 0; page < GetPageCount(); ++page)
      if (wxSTEditor* editor = GetEditor(static_cast<int>(page)); editor != nullptr && !editor->HasScriptingApi())
        CScriptWindow::GiveScriptingApi(editor);
    return true;
  }
  if (const int number = ScriptFunctionNumberOf(ID_SCRIPT_REMOVE_FUNCTION, id, count); number >= 0) {
    const int page = FindPageByTitle(functions[static_cast<size_t>(number)].name);
    if (page >= 0) ClosePage(page, true);
    return true;
  }
  // Cleared before the kit takes over, so that a command raised during its handling is not refused
  // here.
  m_handling = false;
  // Go to page, previous and next page: the kit's.
  return wxSTEditorNotebook::HandleMenuEvent(event);
}
