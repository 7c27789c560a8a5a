// The sound row of the property grids.
#include "SoundManager/SoundProperty.h"

#include <wx/propgrid/editors.h>
#include <wx/propgrid/propgrid.h>

#include "SoundManager/SoundManagerWindow.h"

wxIMPLEMENT_DYNAMIC_CLASS(wxSoundProperty, wxPGProperty);

wxSoundProperty::wxSoundProperty(const wxString& label, const wxString& name, const wxString& value)
    : wxPGProperty(label, name) {
  SetValue(value);
}

bool wxSoundProperty::StringToValue(wxVariant& variant, const wxString& text, int) const {
  // A variant that holds no string, such as the null value of an unset row, counts as different,
  // so even an empty text is then stored.
  if (variant.IsType(wxPG_VARIANT_TYPE_STRING) && variant.GetString() == text) return false;
  variant = text;
  return true;
}

wxString wxSoundProperty::ValueToString(wxVariant& value, int) const { return value.GetString(); }

const wxPGEditor* wxSoundProperty::DoGetEditorClass() const { return wxPGEditor_TextCtrlAndButton; }

bool wxSoundProperty::OnEvent(wxPropertyGrid* grid, wxWindow*, wxEvent& event) {
  if (!grid->IsMainButtonEvent(event)) return false;
  // The uncommitted value includes what was typed in the field but not yet accepted, so the
  // browser starts from the text the user sees.
  const wxString start = grid->GetUncommittedPropertyValue().GetString();
  const bool escaped = !HasFlag(wxPG_PROP_NO_ESCAPE);
  wxString text;
  // A typed backslash followed by n reaches the browser as one line feed and is turned back into
  // the two characters afterwards. The comparison with start therefore works on the escaped form.
  if (escaped)
    wxPropertyGrid::ExpandEscapeSequences(text, start);
  else
    text = start;
  if (!OnButtonClick(grid, text)) return false;
  wxString result;
  if (escaped)
    wxPropertyGrid::CreateEscapeSequences(result, text);
  else
    result = text;
  if (result == start) return false;
  SetValueInEvent(result);
  return true;
}

bool wxSoundProperty::OnButtonClick(wxPropertyGrid* grid, wxString& text) {
  auto* browser = new CSoundManagerWindow(grid, wxID_ANY, GetLabel());
  bool chosen = false;
  if (browser->IsReady()) {
    browser->SetSelectedSound(text);
    if (browser->ShowModal() == wxID_OK) {
      text = browser->GetSelectedSound();
      chosen = true;
    }
  }
  // The selection is read before this, as the dialog may not be used once Destroy is called. The
  // text stays untouched unless the dialog ended with OK.
  browser->Destroy();
  return chosen;
}
