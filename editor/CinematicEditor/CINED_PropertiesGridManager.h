// The property grid of the cinematic editor's event-properties pane: one
// page, rebuilt for every event the timeline selects.
#pragma once

#include <vector>

#include <wx/propgrid/manager.h>

class CBaseProperty;
class CCINED_ArrayPropertyGrid;
class CLevelObject;
class CPropertiesContainer;

class CCINED_PropertiesGridManager : public wxPropertyGridManager {
 public:
  static constexpr int kId = 6334;

  explicit CCINED_PropertiesGridManager(wxWindow* parent);

  // The event's page for the cinematic object, labelled by the object's id;
  // no page without an object.
  virtual void ShowEvent(CPropertiesContainer* event, CLevelObject* object);
  // A property changed elsewhere: the page of that object shows it again,
  // unless the page itself changed it.
  virtual void OnPropertyChangedElsewhere(CLevelObject* object, CBaseProperty* property, const void* sender);
  virtual bool HasObject(const CLevelObject* object) const;
  virtual void RefreshObject();
  virtual void RefreshAll();
  // Every page shows the property's value again.
  void RefreshProperty(CBaseProperty* property);
  using wxPropertyGridInterface::RefreshProperty;

  void SetRefreshPending(bool pending) { m_refreshPending = pending; }
  bool IsRefreshPending() const { return m_refreshPending; }
  // Null while no event is shown.
  CCINED_ArrayPropertyGrid* GetCurrentEventPage() const { return m_currentPage; }

 private:
  void OnPaintRefresh(wxPaintEvent& event);
  void OnRefreshObject(wxCommandEvent& event);

  bool m_refreshPending = false;
  std::vector<CCINED_ArrayPropertyGrid*> m_pages;
  CCINED_ArrayPropertyGrid* m_currentPage = nullptr;
  std::vector<CBaseProperty*> m_hidden;
};
