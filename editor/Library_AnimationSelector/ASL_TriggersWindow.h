// The "Triggers" page of the animation-selector library editor: the selected
// state's triggers as a list of their texts beside the property window of
// the selected one; its context menu adds, clones, moves and deletes them.
#pragma once

#include <wx/panel.h>

class CASL_PropertiesWindow;
class CASL_TriggersModel;
class wxCommandEvent;
class wxContextMenuEvent;
class wxListBox;
class wxMenu;
class wxString;

class CASL_TriggersWindow : public wxPanel {
 public:
  enum : int {
    ID_PANEL = 6807,
    ID_LIST = 6799,
    ID_PROPERTIES = 6812,
    ID_ADD = 7082,
    ID_CLONE = 7083,
    ID_MOVE_UP = 7084,
    ID_MOVE_DOWN = 7085,
    ID_DELETE = 7086,
  };

  CASL_TriggersWindow(CASL_TriggersModel* model, wxWindow* parent, wxWindowID id = ID_PANEL,
                      long style = wxTAB_TRAVERSAL);
  CASL_TriggersWindow(const CASL_TriggersWindow&) = delete;
  CASL_TriggersWindow& operator=(const CASL_TriggersWindow&) = delete;

  // ---- For the library manager ----
  void FillTriggers();
  void ClearTriggers();
  // The model's selection (it clamps), shown in the list.
  void SelectTrigger(int index);
  // Row index shows the text and is selected.
  void SetTriggerText(int index, const wxString& text);

  // The context menu as it opens now (the caller deletes it).
  wxMenu* BuildContextMenu();

  wxListBox* GetList() const { return m_pList; }
  CASL_PropertiesWindow* GetPropertiesWindow() const { return m_pProperties; }

 private:
  void OnTriggerSelected(wxCommandEvent& event);
  void OnTriggersContextMenu(wxContextMenuEvent& event);
  void OnAddTrigger(wxCommandEvent& event);
  void OnCloneTrigger(wxCommandEvent& event);
  void OnMoveTriggerUp(wxCommandEvent& event);
  void OnMoveTriggerDown(wxCommandEvent& event);
  void OnDeleteTrigger(wxCommandEvent& event);
  // Add and clone: the made trigger's row, the grid anew, its selection.
  void ShowMadeTrigger(int selected, int made);
  // Move up and down: the moved trigger's row at its new place.
  void ShowMovedTrigger(int selected, int moved);
  wxString TextOf(int index) const;

  CASL_PropertiesWindow* m_pProperties = nullptr;
  CASL_TriggersModel* m_pModel;
  wxListBox* m_pList = nullptr;

  wxDECLARE_EVENT_TABLE();
};
