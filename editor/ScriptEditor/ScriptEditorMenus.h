// The script window's commands on top of the text-editor kit: the menu
// manager that builds the "&Script" menu, the popups and the tools, and the
// notebook of one page per script function, which fills the add and remove
// submenus and handles the page commands.
#pragma once

#include <vector>

#include <wx/string.h>

#include "platform/textEdit.h"

// Command ids of the script window.
enum {
  ID_SCRIPT_ADD_MENU = 2271,
  ID_SCRIPT_REMOVE_MENU = 2272,
  ID_SCRIPT_POPUP_MENU = 2273,
  ID_SCRIPT_CHECK = 2274,
  ID_SCRIPT_SAVE = 2275,
  ID_SCRIPT_PREVIOUS = 2277,
  ID_SCRIPT_NEXT = 2278,
  ID_SCRIPT_ADD_FUNCTION = 2279,     // + function number, below 1000
  ID_SCRIPT_REMOVE_FUNCTION = 3279,  // + function number, below 1000
  ID_SCRIPT_REFRESH = 8236,
  // Functions from number 1000 on: add and remove ids alternate from here, so
  // that no range meets another or the window's other commands.
  ID_SCRIPT_FUNCTION_HIGH = 40000,
};

// The command id of a function number in the add (first id 2279) or the
// remove (3279) range.
int ScriptFunctionCommandId(int firstId, int number);
// The function number of a command id of that range, or -1.
int ScriptFunctionNumberOf(int firstId, int id, int functionCount);

class CCustomEditorMenuManager : public wxSTEditorMenuManager {
 public:
  // Keeps the text and chooses the kit's standard menus and tools.
  void SetupMenus(const wxString& text);
  const wxString& GetText() const { return m_text; }

  wxMenu* CreateEditorPopupMenu(wxMenu* menu = nullptr) const override;
  wxMenu* CreateNotebookPopupMenu(wxMenu* menu = nullptr) const override;
  bool CreateMenuBar(wxMenuBar* menuBar, bool withMenus = true) const override;
  bool CreateToolBar(wxToolBar* toolBar) const override;

 private:
  wxString m_text;
};

class CustomEditorNotebook : public wxSTEditorNotebook {
 public:
  CustomEditorNotebook(wxWindow* parent, wxWindowID id = wxID_ANY, long style = wxCLIP_CHILDREN,
                       const wxString& name = "wxSTEditorNotebook")
      : wxSTEditorNotebook(parent, id, style, name) {}

  // The names of the functions that may be added (the edited property's
  // labels); not owned, null for none.
  void SetAllowedFunctions(const std::vector<wxString>* names) { m_pAllowed = names; }
  bool IsFunctionAllowed(const wxString& name) const;
  // The first page titled so, or -1.
  int FindPageByTitle(const wxString& title) const;
  void FillAddFunctionMenu(wxMenu* menu, int firstId) const;
  void FillRemoveFunctionMenu(wxMenu* menu, int firstId) const;

  void UpdateItems(wxMenu* menu, wxMenuBar* menuBar, wxToolBar* toolBar) override;
  bool HandleMenuEvent(wxCommandEvent& event) override;

 private:
  void FillFunctionMenu(wxMenu* menu, int firstId, bool removing) const;
  const std::vector<wxString>* m_pAllowed = nullptr;
  bool m_handling = false;
};
