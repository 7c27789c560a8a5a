// The sprite-frame row of the property grids.
#include "SpriteManager/SpriteFrameProperty.h"

wxPG_IMPLEMENT_PROPERTY_CLASS(wxSpriteFrameProperty, wxIntProperty, TextCtrl)

    wxSpriteFrameProperty::wxSpriteFrameProperty(const wxString& label, const wxString& name, long frame)
    : wxIntProperty(label, name, frame) {}
