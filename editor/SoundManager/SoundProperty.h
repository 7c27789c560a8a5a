// The property-grid row that picks a sound: the sound's name as text.
#pragma once

#include <wx/propgrid/props.h>

// The sound browser that lists the solution's sounds is not built yet; the
// row edits the sound's name as text.
class wxSoundProperty : public wxStringProperty {
  WX_PG_DECLARE_PROPERTY_CLASS(wxSoundProperty)

 public:
  wxSoundProperty(const wxString& label = wxPG_LABEL, const wxString& name = wxPG_LABEL,
                  const wxString& value = wxEmptyString);
};
