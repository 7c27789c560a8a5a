// The "Game Objects" pane of the main window: a notebook whose "Objects"
// page stacks a search box above the game objects tree and filters the tree
// on Enter or the cancel button; its "Instances" page is not implemented.
#pragma once

#include <wx/panel.h>

class GameObjectsTree;
class wxCommandEvent;
class wxSearchCtrl;

class CGameObjectsWindow : public wxPanel {
 public:
  // Makes the pane and stores its tree's address in *tree (the main
  // window's slot).
  CGameObjectsWindow(wxWindow* parent, wxWindowID id, long style, GameObjectsTree** tree);
};

class CGameObjectsObjectsPage : public wxPanel {
 public:
  static constexpr int kSearchCtrlId = 6254;

  CGameObjectsObjectsPage(wxWindow* parent, wxWindowID id, long style, GameObjectsTree** tree);

  // Applies the search box's text to the tree, emptied first when asked;
  // back to the full tree, the folders' expansion and the checks are those
  // of before the filter, and the first item carrying the selected item's
  // label is selected again.
  void ApplyFilter(bool clearFirst);

  wxSearchCtrl* GetSearchCtrl() const { return m_pSearchCtrl; }
  GameObjectsTree* GetTree() const { return m_pTree; }

 private:
  void OnSearchEnter(wxCommandEvent& event);
  void OnSearchCancel(wxCommandEvent& event);

  wxSearchCtrl* m_pSearchCtrl;
  GameObjectsTree* m_pTree;

  wxDECLARE_EVENT_TABLE();
};
