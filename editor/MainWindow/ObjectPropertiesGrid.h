// One page of the "Object Properties" pane: the built-in fields of one level
// object and every property of its template, grouped under their components,
// with the rows of template, object and script references that the shared
// page leaves to it, and what an edited value does to the object.
#pragma once

#include <map>
#include <vector>

#include "Components/GridProperties.h"

class CBaseProperty;
class CLevelObject;

class CObjectPropertiesGrid : public CGridProperties {
 public:
  // The object must not be null; the rows are built when the page joins its
  // grid manager (Init).
  explicit CObjectPropertiesGrid(CLevelObject* pObject);
  ~CObjectPropertiesGrid() override;
  CObjectPropertiesGrid(const CObjectPropertiesGrid&) = delete;
  CObjectPropertiesGrid& operator=(const CObjectPropertiesGrid&) = delete;

  void Init() override;

  wxPGProperty* CreateGridProperty(CBaseProperty* pProperty, const wxString& prefix) override;
  void OnPropertyChanged(CBaseProperty* pProperty) override;
  CBaseProperty* FindBaseProperty(const wxString& name, const wxString& componentName) override;
  void ApplyUndoRedo(int key, const void* data, int size) override;

  // Re-reads one row from its property without telling the other windows.
  void RefreshProperty(CBaseProperty* pProperty);
  // The page's own refresh of a grid row stays callable beside it.
  using CGridProperties::RefreshProperty;
  // Re-reads every row of the template's properties, in template order.
  void RefreshTemplateProperties();

  // Gives the property the value `text` and records it as one undo step, as
  // an edit of its row would; false when the property has no row here.
  bool PasteValue(CBaseProperty* pProperty, const wxString& text);

  CLevelObject* GetObject() const { return m_pObject; }

  // Undo keys of pasted values carry this bit beside the row's key.
  static constexpr int kPasteKeyBit = 0x40000000;

 private:
  wxPGProperty* CreateTemplateRow(CBaseProperty* pProperty);
  wxPGProperty* CreateObjectRow(CBaseProperty* pProperty);
  // The entries of object rows with these labels, built once per page and
  // shared by its rows.
  wxPGChoices& ObjectChoices(const std::vector<wxString>& labels);
  // Sets a property from text and brings the row and the object in line.
  void SetValueFromText(CBaseProperty* pProperty, const wxString& text);

  bool m_broadcast;
  std::map<wxString, wxPGChoices> m_objectChoices;
};
