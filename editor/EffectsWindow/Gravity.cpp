// The gravity page's form: three rows of a label and its controls.
#include "EffectsWindow/Gravity.h"

#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "EffectsWindow/EffectsPageForm.h"

// Builds the gravity vector's fields and the start and end sliders directly on the panel, then
// connects them to virtual handlers that a derived page replaces.
Gravity::Gravity(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : wxPanel(parent, id, pos, size, style) {
  wxFlexGridSizer* outer = EffectsPageGrid(3, 2);
  m_staticTextGravity = EffectsPageLabel(this, "Gravity");
  FormAdd(outer, m_staticTextGravity, 0, wxALL, 5);
  wxFlexGridSizer* gravity = EffectsPageGrid(3, 6);
  // The helper fills the six label and field members through its arguments; the connections below
  // depend on them, so it has to run first.
  EffectsPageAxes(this, gravity, m_staticTextGravityX, m_textGravityX, m_staticTextGravityY, m_textGravityY,
                  m_staticTextGravityZ, m_textGravityZ);
  FormAdd(outer, gravity, 1, wxEXPAND, 5);
  EffectsPageStartEnd(this, outer, m_staticTextStart, m_sliderStart, m_staticTextEnd, m_sliderEnd);
  FormSetSizer(this, outer, false, false);

  // Each component is reported when its field loses the focus, after typing has ended.
  m_connections.Connect(m_textGravityX, wxEVT_KILL_FOCUS, wxFocusEventHandler(Gravity::OnGravityXKillFocus),
                        this);
  m_connections.Connect(m_textGravityY, wxEVT_KILL_FOCUS, wxFocusEventHandler(Gravity::OnGravityYKillFocus),
                        this);
  m_connections.Connect(m_textGravityZ, wxEVT_KILL_FOCUS, wxFocusEventHandler(Gravity::OnGravityZKillFocus),
                        this);
  // wxEVT_SCROLL_CHANGED comes when a slider's move has ended, so the handler is not called for
  // each step of a drag.
  m_connections.Connect(m_sliderStart, wxEVT_SCROLL_CHANGED, wxScrollEventHandler(Gravity::OnStartChanged),
                        this);
  m_connections.Connect(m_sliderEnd, wxEVT_SCROLL_CHANGED, wxScrollEventHandler(Gravity::OnEndChanged), this);
}
