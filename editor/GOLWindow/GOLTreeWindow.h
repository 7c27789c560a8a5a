// The left pane of the game-objects library editor: a box that searches by
// template id, a box that filters by name, and the template tree filled from
// the main "Game Objects" tree.
#pragma once

#include <wx/panel.h>
#include <wx/srchctrl.h>
#include <wx/treebase.h>

class GOLTree;
class GameObjectsTree;

class CGOLTreeWindow : public wxPanel {
 public:
  enum { kPaneId = 6301, kNameBoxId = 6303, kIdBoxId = 6304 };

  CGOLTreeWindow(wxWindow* parent, wxWindowID id = kPaneId, long style = wxTAB_TRAVERSAL);
  // Stores the selected item's label as the one to reselect next time.
  ~CGOLTreeWindow() override;

  // Copies the main tree (whatever it shows, its filter kept) and selects
  // the stored item.
  void FillFromLibraryTree();
  // Copies the children of the source item below the destination item,
  // with their subtrees, in the source's order.
  void CopyTree(const GameObjectsTree& source, const wxTreeItemId& sourceItem, const wxTreeItemId& destination);

  GOLTree* GetTree() const { return m_pTree; }
  wxSearchCtrl* GetNameBox() const { return m_pNameBox; }
  wxSearchCtrl* GetIdBox() const { return m_pIdBox; }

 private:
  void OnNameSearch(wxCommandEvent& event);
  void OnNameSearchCancel(wxCommandEvent& event);
  void OnIdSearch(wxCommandEvent& event);

  GOLTree* m_pTree = nullptr;
  wxSearchCtrl* m_pNameBox = nullptr;
  wxSearchCtrl* m_pIdBox = nullptr;

  wxDECLARE_EVENT_TABLE();
};
