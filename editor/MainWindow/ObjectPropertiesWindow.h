// The "Object Properties" pane of the main window: one property-grid page per
// selected level object, following the selection and the changes other
// windows make, with copy and paste of values by double-click.
#pragma once

#include <vector>

#include <wx/panel.h>
#include <wx/propgrid/manager.h>

#include "LevelManager/SelectionManager.h"

class CBaseProperty;
class CGridProperties;
class CLevelObject;
class CObjectPropertiesGrid;

class CObjectPropertiesGridManager : public wxPropertyGridManager, public CLevelObjectInspector {
 public:
  static constexpr int kId = 6107;

  explicit CObjectPropertiesGridManager(wxWindow* parent);
  ~CObjectPropertiesGridManager() override;
  CObjectPropertiesGridManager(const CObjectPropertiesGridManager&) = delete;
  CObjectPropertiesGridManager& operator=(const CObjectPropertiesGridManager&) = delete;

  void OnSelectionChanged() override;
  void OnPropertyChanged(CLevelObject* object, CBaseProperty* property, const void* sender) override;

  CObjectPropertiesGrid* GetCurrentGrid() const;
  CObjectPropertiesGrid* GetGridByName(const wxString& name) const;
  bool HasPageForObject(const CLevelObject* object) const;
  // The pages in the order they were made.
  const std::vector<CObjectPropertiesGrid*>& GetGrids() const { return m_pages; }
  // The value held by the last copy double-click; null when none.
  const CBaseProperty* GetHeldCopy() const { return m_pHeldCopy; }

  void OnPropertyDoubleClick(wxPropertyGridEvent& event);
  void OnPageChanged(wxPropertyGridEvent& event);
  void OnChildFocus(wxChildFocusEvent& event);
  void OnMoveUp(wxCommandEvent& event);
  void OnMoveDown(wxCommandEvent& event);
  void OnClone(wxCommandEvent& event);
  void OnInsert(wxCommandEvent& event);
  void OnDelete(wxCommandEvent& event);

 private:
  // Hands the page's undo records to the undo manager under its object's id,
  // for the object's next page.
  void RememberPage(CObjectPropertiesGrid* page);
  void RemovePageOf(CObjectPropertiesGrid* page);
  void DropHeldCopy();

  std::vector<CObjectPropertiesGrid*> m_pages;
  CBaseProperty* m_pHeldCopy;

  wxDECLARE_EVENT_TABLE();
};

class CObjectPropertiesWindow : public wxPanel {
 public:
  CObjectPropertiesWindow(wxWindow* parent, wxWindowID id, long style = wxTAB_TRAVERSAL);

  CObjectPropertiesGridManager* GetGridManager() const { return m_pGridManager; }

 private:
  CObjectPropertiesGridManager* m_pGridManager;
};
