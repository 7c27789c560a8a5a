// The property grid of an animation-selector property window: one page,
// its rows rebuilt for every selection, named by its owner's id.
#pragma once

#include <vector>

#include <wx/propgrid/manager.h>

class CASL_ArrayPropertyGrid;
class CBaseProperty;
class CLevelObject;
class CPropertiesContainer;

class CASL_PropertiesGridManager : public wxPropertyGridManager {
 public:
  static constexpr int kId = 6334;

  explicit CASL_PropertiesGridManager(wxWindow* parent);
  ~CASL_PropertiesGridManager() override;

  virtual void OnChildFocus(wxChildFocusEvent& event);
  virtual void ShowProperty(CBaseProperty* property, CLevelObject* owner);
  virtual void ShowContainer(CPropertiesContainer* container, CLevelObject* owner);
  // A property of that owner changed elsewhere: its row shows it again,
  // unless the page that changed it is the sender.
  virtual void RefreshPropertyOfOwner(CLevelObject* owner, CBaseProperty* property, const void* sender);
  virtual void OnPaint(wxPaintEvent& event);
  virtual bool HasPageForOwner(const CLevelObject* owner) const;
  virtual void OnPageChanged(wxPropertyGridEvent& event);
  virtual void RefreshAll();

  void RefreshPropertyInAllPages(CBaseProperty* property);
  void ClearPages();

  void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
  bool IsReadOnly() const { return m_readOnly; }
  void SetRefreshPending(bool pending) { m_refreshPending = pending; }
  bool IsRefreshPending() const { return m_refreshPending; }
  // The page built last; it may be one that is not shown (no owner).
  CASL_ArrayPropertyGrid* GetCurrentPage() const { return m_pCurrentPage; }
  const std::vector<CASL_ArrayPropertyGrid*>& GetPages() const { return m_pages; }

 private:
  // Freezes, drops the pages and takes the excluded properties anew.
  void BeginRebuild();
  // Adds the page under its owner's id (not without an owner) and thaws.
  void ShowPage(CASL_ArrayPropertyGrid* page, CLevelObject* owner);
  void RefreshTemplateRows();
  // The one page shown, when it is that owner's; null otherwise.
  CASL_ArrayPropertyGrid* ShownPageOf(const CLevelObject* owner);
  // Builds the shown page's rows anew for another container or property.
  void RebuildPage(CASL_ArrayPropertyGrid* page, CPropertiesContainer* container, CBaseProperty* property);

  bool m_readOnly = false;
  bool m_refreshPending = false;
  std::vector<CASL_ArrayPropertyGrid*> m_pages;
  CASL_ArrayPropertyGrid* m_pCurrentPage = nullptr;
  std::vector<CBaseProperty*> m_excluded;
  // The splitter of the last page added and the grid's width then.
  int m_newPageSplitter = 0;
  int m_newPageWidth = -1;

  wxDECLARE_EVENT_TABLE();
};
