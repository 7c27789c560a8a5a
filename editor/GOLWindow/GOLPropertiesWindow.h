// The property pane of the game-objects library editor: the preview object's
// properties in a grid, each edit applied to the preview and written through
// into the library template of the same name.
#pragma once

#include <memory>
#include <vector>

#include <wx/panel.h>
#include <wx/propgrid/manager.h>

#include "Components/GridProperties.h"

class CBaseProperty;
class CLevelObject;
class CGOLPropertiesGrid;

class CGOLPropertiesGridManager : public wxPropertyGridManager {
 public:
  enum { kId = 6334 };

  explicit CGOLPropertiesGridManager(wxWindow* parent);
  ~CGOLPropertiesGridManager() override;
  CGOLPropertiesGridManager(const CGOLPropertiesGridManager&) = delete;
  CGOLPropertiesGridManager& operator=(const CGOLPropertiesGridManager&) = delete;

  // One page for the object, labelled with its id; none for null.
  virtual void SetObject(CLevelObject* object);
  // Refreshes the property's row unless `sender` is the page that changed it.
  virtual void OnObjectPropertyChanged(CLevelObject* object, CBaseProperty* property, CGridProperties* sender);
  virtual void OnPaint(wxPaintEvent& event);

  // An array or object-list edit: the next paint refreshes every row.
  void SetRebuildPending() { m_rebuildPending = true; }
  bool IsRebuildPending() const { return m_rebuildPending; }
  CGOLPropertiesGrid* GetCurrentPage() const { return m_pCurrent; }

 private:
  void ClearPages();
  void OnPageChanged(wxPropertyGridEvent& event);
  void OnMenuMoveUp(wxCommandEvent& event);
  void OnMenuMoveDown(wxCommandEvent& event);
  void OnMenuClone(wxCommandEvent& event);
  void OnMenuInsert(wxCommandEvent& event);
  void OnMenuDelete(wxCommandEvent& event);

  bool m_rebuildPending = false;
  std::vector<CGOLPropertiesGrid*> m_pages;
  CGOLPropertiesGrid* m_pCurrent = nullptr;

  wxDECLARE_EVENT_TABLE();
};

class CGOLPropertiesGrid : public CGridProperties {
 public:
  explicit CGOLPropertiesGrid(CLevelObject* object);

  // The name row and "Template Id" first, read-only, then the template's
  // properties, each run of one component under a row of its name.
  void Init() override;
  wxPGProperty* CreateGridProperty(CBaseProperty* pProperty, const wxString& prefix) override;
  // Applies the edit to the preview and writes the template into the library.
  void OnPropertyChanged(CBaseProperty* pProperty) override;
  CBaseProperty* FindBaseProperty(const wxString& name, const wxString& componentName) override;
  void OnPropertyEdited(CBaseProperty* pProperty) override;

  void RefreshRow(CBaseProperty* pProperty);
  void RefreshAllRows();
  CLevelObject* GetObject() const { return m_pObject; }

 private:
  std::unique_ptr<CBaseProperty> m_pTemplateId;
};

class CGOLPropertiesWindow : public wxPanel {
 public:
  CGOLPropertiesWindow(wxWindow* parent, wxWindowID id, long style = wxTAB_TRAVERSAL);
  CGOLPropertiesGridManager* GetManager() const { return m_pManager; }

 private:
  CGOLPropertiesGridManager* m_pManager;
};
