// The property-grid row of a script property: the names of its functions,
// each followed by ";". The row is read-only until the script editor gives it
// its dialog; it already carries the property and the level object that owns
// it, which that dialog edits.
#pragma once

#include <wx/propgrid/props.h>

class CLevelObject;
class CScriptProperty;

class wxScriptProperty : public wxStringProperty {
 public:
  wxScriptProperty(const wxString& label, const wxString& name, const wxString& value)
      : wxStringProperty(label, name, value) {
    ChangeFlag(wxPG_PROP_READONLY, true);
  }

  void SetScriptProperty(CScriptProperty* property) { m_pScriptProperty = property; }
  CScriptProperty* GetScriptProperty() const { return m_pScriptProperty; }
  void SetObject(CLevelObject* object) { m_pObject = object; }
  CLevelObject* GetObject() const { return m_pObject; }

 private:
  CScriptProperty* m_pScriptProperty = nullptr;
  CLevelObject* m_pObject = nullptr;
};
