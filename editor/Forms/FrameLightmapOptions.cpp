// The lightmap display options' tool frame form: its controls, layout and
// connections.
#include "Forms/FrameLightmapOptions.h"

#include <wx/checkbox.h>
#include <wx/radiobox.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

// Builds the frame from top to bottom in one vertical sizer: two check boxes, three
// label-and-control rows and a box of eight radio choices. The starting values are set while the
// controls are made, then the layout is fixed, and the event rows come last, so nothing that
// happens during building reaches a handler. The handlers are virtual and the defaults just skip
// the event, so a derived window acts on a control by overriding its handler and reading the
// protected control pointers.
FrameLightmapOptions::FrameLightmapOptions(wxWindow* parent, wxWindowID id, const wxString& title,
                                           const wxPoint& pos, const wxSize& size, long style)
    : wxFrame(parent, id, title, pos, size, style) {
  SetSizeHints(wxDefaultSize, wxDefaultSize);
  SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_APPWORKSPACE));

  auto* sizerTop = new wxBoxSizer(wxVERTICAL);
  m_checkBoxUseLightmap = new wxCheckBox(this, wxID_ANY, "Use Lightmap", wxDefaultPosition, wxDefaultSize, 0);
  m_checkBoxUseLightmap->SetValue(true);
  FormAdd(sizerTop, m_checkBoxUseLightmap, 0, wxALL, 5);
  m_checkBoxShowResolution =
      new wxCheckBox(this, wxID_ANY, "Show Lightmap Resolution", wxDefaultPosition, wxDefaultSize, 0);
  FormAdd(sizerTop, m_checkBoxShowResolution, 0, wxALL, 5);

  auto* sizerDensity = new wxBoxSizer(wxHORIZONTAL);
  m_staticTextTexelDensity = FormStaticText(this, "Texel per world unit");
  FormAdd(sizerDensity, m_staticTextTexelDensity, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
  // An empty spacer with proportion 1 takes all the spare width of the row, which keeps the label
  // at the left edge and the field at the right. The two rows below use the same means.
  FormAddSpacer(sizerDensity, 0, 0, 1, wxEXPAND, 5);
  m_textCtrlTexelDensity = new wxTextCtrl(this, wxID_ANY, "1.0", wxDefaultPosition, wxDefaultSize, 0);
  FormAdd(sizerDensity, m_textCtrlTexelDensity, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
  // The three rows have proportion 1 and share the spare height equally, while the check boxes and
  // the radio box keep their own height. The centring flag has no effect beside wxEXPAND and is
  // taken out by FormAdd.
  FormAdd(sizerTop, sizerDensity, 1, wxEXPAND | wxALIGN_CENTER_HORIZONTAL, 5);

  auto* sizerLod = new wxBoxSizer(wxHORIZONTAL);
  m_staticTextLowestLodScale = FormStaticText(this, "Lowest LOD texel scale");
  // With wxEXPAND the centring is dropped, so this label fills the height of its row, unlike the
  // density label, which is centred in its row.
  FormAdd(sizerLod, m_staticTextLowestLodScale, 0, wxALL | wxALIGN_CENTER_VERTICAL | wxEXPAND, 5);
  FormAddSpacer(sizerLod, 0, 0, 1, wxEXPAND, 5);
  m_textCtrlLowestLodScale = new wxTextCtrl(this, wxID_ANY, "1.0", wxDefaultPosition, wxDefaultSize, 0);
  FormAdd(sizerLod, m_textCtrlLowestLodScale, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
  FormAdd(sizerTop, sizerLod, 1, wxEXPAND, 5);

  auto* sizerScale = new wxBoxSizer(wxHORIZONTAL);
  m_staticTextLightmapScale = FormStaticText(this, "Lightmap x 1.0");
  FormAdd(sizerScale, m_staticTextLightmapScale, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
  FormAddSpacer(sizerScale, 0, 0, 1, wxEXPAND, 5);
  // The slider runs from 0 to 400 and starts at 100, next to a label that starts as "x 1.0".
  // Nothing here derives one from the other, so a new start position needs a new label text as
  // well.
  m_sliderLightmapScale =
      new wxSlider(this, wxID_ANY, 100, 0, 400, wxDefaultPosition, wxDefaultSize, wxSL_HORIZONTAL);
  FormAdd(sizerScale, m_sliderLightmapScale, 0, wxALL, 5);
  FormAdd(sizerTop, sizerScale, 1, wxEXPAND, 5);

  // The order is the meaning of the selection index: 0 is "Show Diffuse" and 7 is "Show Normal".
  // The count of 8 passed below must match the array; in two columns it gives four rows.
  const wxString views[] = {"Show Diffuse",    "Show Specular",   "Show Emissive", "Show Opaque",
                            "Show Shininess",  "Show Reflection", "Show Lightmap", "Show Normal"};
  m_radioBoxMaterialView = new wxRadioBox(this, wxID_ANY, "Classic Material Options", wxDefaultPosition,
                                          wxDefaultSize, 8, views, 2, wxRA_SPECIFY_COLS);
  m_radioBoxMaterialView->SetSelection(0);
  m_radioBoxMaterialView->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_APPWORKSPACE));
  FormAdd(sizerTop, m_radioBoxMaterialView, 0, wxALL, 5);

  FormSetSizer(this, sizerTop, true, true);

  // The default handler skips the event, so the frame's normal closing goes on. An override that
  // doesn't skip it takes over what closing does.
  m_connections.ConnectOwn(this, wxEVT_CLOSE_WINDOW, wxCloseEventHandler(FrameLightmapOptions::OnClose));
  m_connections.Connect(m_checkBoxUseLightmap, wxEVT_COMMAND_CHECKBOX_CLICKED,
                        wxCommandEventHandler(FrameLightmapOptions::OnUseLightmapChecked), this);
  m_connections.Connect(m_checkBoxShowResolution, wxEVT_COMMAND_CHECKBOX_CLICKED,
                        wxCommandEventHandler(FrameLightmapOptions::OnShowResolutionChecked), this);
  // This event comes with each edit, so a handler also sees half-typed text such as "1." or an
  // empty field. The toolkit sends it for SetValue from code too, but not for ChangeValue.
  m_connections.Connect(m_textCtrlTexelDensity, wxEVT_COMMAND_TEXT_UPDATED,
                        wxCommandEventHandler(FrameLightmapOptions::OnTexelDensityChanged), this);
  m_connections.Connect(m_textCtrlLowestLodScale, wxEVT_COMMAND_TEXT_UPDATED,
                        wxCommandEventHandler(FrameLightmapOptions::OnLowestLodScaleChanged), this);
  // Dragging sends a run of thumb-track events, and the end of one drag can bring both a release
  // and a changed event, so the handler must bear being called several times for the same
  // position.
  for (wxEventType scroll : {wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM, wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN,
                             wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_THUMBTRACK,
                             wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED})
    m_connections.Connect(m_sliderLightmapScale, scroll,
                          wxScrollEventHandler(FrameLightmapOptions::OnLightmapScaleScroll), this);
  m_connections.Connect(m_radioBoxMaterialView, wxEVT_COMMAND_RADIOBOX_SELECTED,
                        wxCommandEventHandler(FrameLightmapOptions::OnMaterialViewSelected), this);
}
