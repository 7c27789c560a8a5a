// The "Level Objects" pane of the main window: the level object tree under a
// tool bar of three sort tools and two filter rows (template name, object
// name). Filters apply on Enter or on a box's cancel button, by refilling
// the tree from the level.
#pragma once

#include <wx/panel.h>

class ObjectsExplorerTree;
class wxCommandEvent;
class wxSearchCtrl;
class wxToolBar;

class CLevelObjectsWindow : public wxPanel {
 public:
  static constexpr int kNameFilterId = 6255;
  static constexpr int kTemplateFilterId = 6256;
  static constexpr int kSortByIdTool = 6259;
  static constexpr int kSortByNameTool = 6260;
  static constexpr int kReverseSortTool = 6261;

  // Hands the tree to the level manager.
  CLevelObjectsWindow(wxWindow* parent, wxWindowID id, long style = wxTAB_TRAVERSAL);
  // Takes the tree back from the level manager, which outlives the window.
  ~CLevelObjectsWindow() override;

  // Refills the tree from the level with the texts of the two boxes; the
  // selected objects that still have items are selected again.
  void ApplyFilter();

  ObjectsExplorerTree* GetTree() const { return m_pTree; }
  wxSearchCtrl* GetNameFilter() const { return m_pNameFilter; }
  wxSearchCtrl* GetTemplateFilter() const { return m_pTemplateFilter; }
  wxToolBar* GetToolBar() const { return m_pToolBar; }

 private:
  void OnNameFilterEnter(wxCommandEvent& event);
  void OnNameFilterCancel(wxCommandEvent& event);
  void OnTemplateFilterEnter(wxCommandEvent& event);
  void OnTemplateFilterCancel(wxCommandEvent& event);
  void OnSortById(wxCommandEvent& event);
  void OnSortByName(wxCommandEvent& event);
  void OnReverseSort(wxCommandEvent& event);

  wxSearchCtrl* m_pNameFilter = nullptr;
  wxSearchCtrl* m_pTemplateFilter = nullptr;
  ObjectsExplorerTree* m_pTree = nullptr;
  wxToolBar* m_pToolBar = nullptr;

  wxDECLARE_EVENT_TABLE();
};
