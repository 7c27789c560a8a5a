// The script row of the property grids and its button.
#include "MainWindow/ScriptPropertyRow.h"

#include <memory>

#include <wx/propgrid/propgrid.h>

#include "Components/TextProperties.h"
#include "MainWindow/MainWindowServices.h"

wxIMPLEMENT_DYNAMIC_CLASS(wxScriptProperty, wxPGProperty);

wxScriptProperty::wxScriptProperty(const wxString& label, const wxString& name, const wxString& value)
    : wxPGProperty(label, name) {
  m_value = value;
}

bool wxScriptProperty::StringToValue(wxVariant& variant, const wxString& text, int) const {
  variant = text;
  return true;
}

wxString wxScriptProperty::ValueToString(wxVariant& value, int) const { return value.GetString(); }

// The text box with a button, as long texts are edited.
const wxPGEditor* wxScriptProperty::DoGetEditorClass() const { return wxPGEditor_TextCtrlAndButton; }

bool wxScriptProperty::DoSetAttribute(const wxString&, wxVariant&) { return false; }

wxPGEditorDialogAdapter* wxScriptProperty::GetEditorDialog() const {
  return new wxPGScriptDialogAdapter(m_pScriptProperty, m_pObject);
}

bool wxScriptProperty::OnEvent(wxPropertyGrid* grid, wxWindow*, wxEvent& event) {
  if (event.GetEventType() != wxEVT_BUTTON) return false;
  std::unique_ptr<wxPGEditorDialogAdapter> adapter(GetEditorDialog());
  // Straight to the dialog: the adapter's value step would replace the
  // row's text with its own empty value.
  static_cast<wxPGScriptDialogAdapter*>(adapter.get())->DoShowDialog(grid, this);
  return false;
}

wxString wxScriptProperty::FunctionNames(const CScriptProperty* property) {
  wxString names;
  if (property != nullptr)
    for (const SScriptFunction& function : property->GetFunctions()) names << function.GetName() << ";";
  return names;
}

bool wxPGScriptDialogAdapter::DoShowDialog(wxPropertyGrid*, wxPGProperty*) {
  if (CMainWindowServices* services = CMainWindowServices::GetInstance())
    services->EditScript(m_pObject, m_pScriptProperty);
  return true;
}
