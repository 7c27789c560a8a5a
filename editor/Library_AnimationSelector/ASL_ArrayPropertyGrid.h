// The page of an animation-selector property window: every property of one
// container (a state, an animation, an event, a trigger) but those other
// panes edit, or one single property; edits go on to the library's preview
// object and to the library manager.
#pragma once

#include <vector>

#include <wx/colour.h>

#include "Components/GridProperties.h"

class CBaseProperty;
class CLevelObject;
class CPropertiesContainer;

class CASL_ArrayPropertyGrid : public CGridProperties {
 public:
  // The text colour of a locked row and its children.
  static const wxColour kLockedColour;

  CASL_ArrayPropertyGrid(CPropertiesContainer* container, CLevelObject* owner,
                         const std::vector<CBaseProperty*>& excluded);
  CASL_ArrayPropertyGrid(CBaseProperty* property, CLevelObject* owner, const std::vector<CBaseProperty*>& excluded);

  void Init() override { PopulateGrid(); }
  virtual void PopulateGrid();
  wxPGProperty* CreateGridProperty(CBaseProperty* pProperty, const wxString& prefix) override;
  void OnPropertyChanged(CBaseProperty* pProperty) override;
  CBaseProperty* FindBaseProperty(const wxString& name, const wxString& componentName) override;
  void OnPropertyEdited(CBaseProperty* pProperty) override;
  // The template property behind a row; null for any other row.
  virtual CBaseProperty* GetPropertyForRow(wxPGProperty* pRow);

  void RefreshValues();
  // Rows of properties of another component stand under that component's row.
  void RefreshGridProperty(CBaseProperty* pProperty);
  using CGridProperties::RefreshGridProperty;
  bool IsExcluded(const CBaseProperty* pProperty) const;

  // Shows another container, or one property, of the same owner: the rows
  // are built anew by the next PopulateGrid.
  void Retarget(CPropertiesContainer* container, CBaseProperty* property,
                const std::vector<CBaseProperty*>& excluded);

  // The splitter follows the window's width again, as on a new page, after
  // the user moved it.
  void CentreSplitterOnResize() { m_dontCenterSplitter = false; }

  CPropertiesContainer* GetContainer() const { return m_pContainer; }
  CBaseProperty* GetSingleProperty() const { return m_pProperty; }

 private:
  bool BelongsToPage(const CBaseProperty* pProperty) const;

  CPropertiesContainer* m_pContainer = nullptr;
  CBaseProperty* m_pProperty = nullptr;
  std::vector<CBaseProperty*> m_excluded;
};
