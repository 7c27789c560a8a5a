// The property-grid row that names a sound: a text field holding the sound's
// name and a button that opens the sound browser.
#pragma once

#include <wx/propgrid/property.h>

// A row with this flag takes its text as it is: its button neither turns
// escape sequences into characters nor back. The bit is one the toolkit
// leaves to each property class.
#ifndef wxPG_PROP_NO_ESCAPE
#define wxPG_PROP_NO_ESCAPE wxPG_PROP_CLASS_SPECIFIC_1
#endif

class wxSoundProperty : public wxPGProperty {
  wxDECLARE_DYNAMIC_CLASS(wxSoundProperty);

 public:
  wxSoundProperty(const wxString& label = wxPG_LABEL, const wxString& name = wxPG_LABEL,
                  const wxString& value = wxString());
  ~wxSoundProperty() override = default;

  // True when the text differs from the value, which then becomes the text.
  bool StringToValue(wxVariant& variant, const wxString& text, int flags = 0) const override;
  wxString ValueToString(wxVariant& value, int flags = 0) const override;
  // The editor's button runs the browser; true when the value changed.
  bool OnEvent(wxPropertyGrid* grid, wxWindow* primary, wxEvent& event) override;

  // Shows the sound browser modally on the text; true, with the text
  // replaced by the browser's selection, when the browser ends with OK.
  virtual bool OnButtonClick(wxPropertyGrid* grid, wxString& text);

 protected:
  const wxPGEditor* DoGetEditorClass() const override;
};
