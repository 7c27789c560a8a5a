// The attraction page's form: five rows of a label and its controls.
#include "EffectsWindow/Attraction.h"

#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "EffectsWindow/EffectsPageForm.h"

// Builds the panel's controls row by row and then routes their events to the panel's handlers. The
// handlers are virtual, and a call through a pointer to a virtual member picks the override, so a
// derived page receives the events without connecting anything itself. The connections come last
// because the control pointers have no value until the controls are created.
Attraction::Attraction(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : wxPanel(parent, id, pos, size, style) {
  wxFlexGridSizer* outer = EffectsPageGrid(6, 2);
  auto add = [](wxSizer* sizer, wxWindow* control) { FormAdd(sizer, control, 0, wxALL, 5); };
  // The grid fills its cells in the order of the calls, label first and control second. A control
  // added out of turn would shift all that follow.
  m_staticTextPoint = EffectsPageLabel(this, "Point");
  add(outer, m_staticTextPoint);
  // Nested grid that keeps the three label and field pairs, six controls, together in one cell of
  // the outer grid.
  wxFlexGridSizer* point = EffectsPageGrid(2, 6);
  EffectsPageAxes(this, point, m_staticTextPointX, m_textPointX, m_staticTextPointY, m_textPointY,
                  m_staticTextPointZ, m_textPointZ);
  FormAdd(outer, point, 1, wxEXPAND, 5);
  m_staticTextSpeed = EffectsPageLabel(this, "Speed");
  add(outer, m_staticTextSpeed);
  m_textSpeed = EffectsPageText(this, wxEmptyString, wxTE_RIGHT);
  add(outer, m_textSpeed);
  m_checkBoxAttract = new wxCheckBox(this, wxID_ANY, "Attract", wxDefaultPosition, wxDefaultSize, 0);
  add(outer, m_checkBoxAttract);
  // The three axis boxes share the cell beside "Attract".
  wxFlexGridSizer* axes = EffectsPageGrid(2, 3);
  m_checkBoxAttractX = new wxCheckBox(this, wxID_ANY, "AttractX", wxDefaultPosition, wxDefaultSize, 0);
  add(axes, m_checkBoxAttractX);
  m_checkBoxAttractY = new wxCheckBox(this, wxID_ANY, "AttractY", wxDefaultPosition, wxDefaultSize, 0);
  add(axes, m_checkBoxAttractY);
  m_checkBoxAttractZ = new wxCheckBox(this, wxID_ANY, "AttractZ", wxDefaultPosition, wxDefaultSize, 0);
  add(axes, m_checkBoxAttractZ);
  FormAdd(outer, axes, 1, wxEXPAND, 5);
  EffectsPageStartEnd(this, outer, m_staticTextStart, m_sliderStart, m_staticTextEnd, m_sliderEnd);
  FormSetSizer(this, outer, false, false);

  // Focus events do not travel up to the parent window, so each field is connected itself, with
  // the panel passed as the receiver. The handler runs when the field is left, not at each
  // keystroke.
  m_connections.Connect(m_textPointX, wxEVT_KILL_FOCUS, wxFocusEventHandler(Attraction::OnPointXKillFocus),
                        this);
  m_connections.Connect(m_textPointY, wxEVT_KILL_FOCUS, wxFocusEventHandler(Attraction::OnPointYKillFocus),
                        this);
  m_connections.Connect(m_textPointZ, wxEVT_KILL_FOCUS, wxFocusEventHandler(Attraction::OnPointZKillFocus),
                        this);
  m_connections.Connect(m_textSpeed, wxEVT_KILL_FOCUS, wxFocusEventHandler(Attraction::OnSpeedKillFocus),
                        this);
  m_connections.Connect(m_checkBoxAttract, wxEVT_COMMAND_CHECKBOX_CLICKED,
                        wxCommandEventHandler(Attraction::OnAttract), this);
  m_connections.Connect(m_checkBoxAttractX, wxEVT_COMMAND_CHECKBOX_CLICKED,
                        wxCommandEventHandler(Attraction::OnAttractX), this);
  m_connections.Connect(m_checkBoxAttractY, wxEVT_COMMAND_CHECKBOX_CLICKED,
                        wxCommandEventHandler(Attraction::OnAttractY), this);
  m_connections.Connect(m_checkBoxAttractZ, wxEVT_COMMAND_CHECKBOX_CLICKED,
                        wxCommandEventHandler(Attraction::OnAttractZ), this);
  // wxEVT_SCROLL_CHANGED arrives once a slider move is finished, so dragging does not call the
  // handler for each position on the way.
  m_connections.Connect(m_sliderStart, wxEVT_SCROLL_CHANGED, wxScrollEventHandler(Attraction::OnStartChanged),
                        this);
  m_connections.Connect(m_sliderEnd, wxEVT_SCROLL_CHANGED, wxScrollEventHandler(Attraction::OnEndChanged),
                        this);
}
