// The sound row of the property grids.
#include "SoundManager/SoundProperty.h"

wxPG_IMPLEMENT_PROPERTY_CLASS(wxSoundProperty, wxStringProperty, TextCtrl)

    wxSoundProperty::wxSoundProperty(const wxString& label, const wxString& name, const wxString& value)
    : wxStringProperty(label, name, value) {}
