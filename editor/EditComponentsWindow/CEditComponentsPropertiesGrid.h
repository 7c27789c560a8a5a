// The page of the components editor's grid: a row under its component for
// every property of every component of the library (built-in components
// left out), showing the property's default value, each row carrying its
// kind, and the look-up from a row's full name to the property it shows.
#pragma once

#include <map>

#include "Components/GridProperties.h"

class CEditComponentsPropertiesGrid : public CGridProperties {
 public:
  // The kinds rows carry as client data.
  static constexpr int kComponentRow = 1;
  static constexpr int kArrayRow = 2;
  static constexpr int kPropertyRow = 3;

  CEditComponentsPropertiesGrid();

  // Fills the page from the library; the manager calls it when the page is
  // added.
  void Init() override;
  // The shared row of the property, or for templates a choice of the
  // templates its labels offer; then its state (disabled, red, hidden), its
  // kind and its row-map entry. Null for properties without a row.
  wxPGProperty* CreateGridProperty(CBaseProperty* pProperty, const wxString& prefix) override;
  // The first property of that name in the first library component of that
  // name; null when either text is empty or nothing matches.
  CBaseProperty* FindBaseProperty(const wxString& name, const wxString& componentName) override;
  bool IsTemplateEditor() const override { return true; }
  // Rows of the page are resolved through the row map first.
  CBaseProperty* GetBasePropertyByName(const wxString& fullName) override;

  // The property behind a row of the page by the row's full name; null when
  // the page made no such row.
  virtual CBaseProperty* GetPropertyByRowName(const wxString& fullName) const;
  // The full name of the property's row; empty when it has none.
  wxString GetRowName(const CBaseProperty* pProperty) const;

  // A row's kind: 1 component, 2 array property, 3 other property; 0 for no
  // row or a row without kind.
  static int GetRowKind(const wxPGProperty* pRow);

 private:
  static void SetRowKind(wxPGProperty* pRow, int kind);
  wxPGProperty* CreateTemplateRow(CBaseProperty* pProperty, const wxString& prefix);

  std::map<wxString, CBaseProperty*> m_rows;
};
