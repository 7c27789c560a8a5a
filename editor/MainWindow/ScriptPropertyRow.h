// The property-grid row of a script property: the names of its functions,
// each followed by ";", and a button that opens the script window on the
// property and the level object that owns it.
#pragma once

#include <wx/propgrid/editors.h>
#include <wx/propgrid/property.h>

class CLevelObject;
class CScriptProperty;

class wxScriptProperty : public wxPGProperty {
  wxDECLARE_DYNAMIC_CLASS(wxScriptProperty);

 public:
  explicit wxScriptProperty(const wxString& label = wxPG_LABEL, const wxString& name = wxPG_LABEL,
                            const wxString& value = wxString());

  // The grids set both right after creating the row; a row made by class
  // name keeps them null.
  void SetScriptProperty(CScriptProperty* property) { m_pScriptProperty = property; }
  CScriptProperty* GetScriptProperty() const { return m_pScriptProperty; }
  void SetObject(CLevelObject* object) { m_pObject = object; }
  CLevelObject* GetObject() const { return m_pObject; }

  // The text typed into the row stays the row's: the functions are edited
  // in the script window only.
  void OnSetValue() override {}
  wxVariant DoGetValue() const override { return m_value; }
  bool StringToValue(wxVariant& variant, const wxString& text, int flags = 0) const override;
  wxString ValueToString(wxVariant& value, int flags = 0) const override;
  const wxPGEditor* DoGetEditorClass() const override;
  bool DoSetAttribute(const wxString& name, wxVariant& value) override;
  wxPGEditorDialogAdapter* GetEditorDialog() const override;
  // The button opens the script window; the row's text stays as it is.
  bool OnEvent(wxPropertyGrid* grid, wxWindow* primary, wxEvent& event) override;

  // The row's text for a script property: each function's name and ";".
  static wxString FunctionNames(const CScriptProperty* property);

 private:
  CScriptProperty* m_pScriptProperty = nullptr;
  CLevelObject* m_pObject = nullptr;
};

// The button of a script row: asks the main window for the script window.
class wxPGScriptDialogAdapter : public wxPGEditorDialogAdapter {
 public:
  wxPGScriptDialogAdapter(CScriptProperty* property, CLevelObject* object)
      : m_pScriptProperty(property), m_pObject(object) {}
  bool DoShowDialog(wxPropertyGrid* grid, wxPGProperty* property) override;

 private:
  CScriptProperty* m_pScriptProperty;
  CLevelObject* m_pObject;
};
