// The rotation page's form: five rows of a label and its controls.
#include "EffectsWindow/Rotation.h"

#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "EffectsWindow/EffectsPageForm.h"

// Builds the page in two steps, first the controls and their layout, then the event connections,
// which need the finished control pointers. The three vector rows come from one local helper, and
// the two sliders from a function shared through EffectsPageForm.h. Every connection names this
// page as the receiver and a virtual handler of this class, so an override in a derived page is
// the one that runs.
Rotation::Rotation(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : wxPanel(parent, id, pos, size, style) {
  // The sizer fills its cells in the order of the calls below. Each group takes two cells, a title
  // and its axes, so three groups use six of the ten and leave two rows for the start and end
  // sliders.
  wxFlexGridSizer* outer = EffectsPageGrid(5, 2);
  // The control parameters are references to pointers, so the helper fills the page's members
  // directly. Passed by value, the members would stay unset and the connections below would use
  // indeterminate pointers.
  auto group = [&](const wxString& label, wxStaticText*& title, wxStaticText*& labelX, wxTextCtrl*& x,
                   wxStaticText*& labelY, wxTextCtrl*& y, wxStaticText*& labelZ, wxTextCtrl*& z) {
    title = EffectsPageLabel(this, label);
    FormAdd(outer, title, 0, wxALL, 5);
    wxFlexGridSizer* axes = EffectsPageGrid(2, 6);
    EffectsPageAxes(this, axes, labelX, x, labelY, y, labelZ, z);
    FormAdd(outer, axes, 1, wxEXPAND, 5);
  };
  group("Pivot Point", m_staticTextPivot, m_staticTextPivotX, m_textPivotX, m_staticTextPivotY, m_textPivotY,
        m_staticTextPivotZ, m_textPivotZ);
  group("Rotation Min", m_staticTextRotationMin, m_staticTextRotationMinX, m_textRotationMinX,
        m_staticTextRotationMinY, m_textRotationMinY, m_staticTextRotationMinZ, m_textRotationMinZ);
  group("Rotation Max", m_staticTextRotationMax, m_staticTextRotationMaxX, m_textRotationMaxX,
        m_staticTextRotationMaxY, m_textRotationMaxY, m_staticTextRotationMaxZ, m_textRotationMaxZ);
  EffectsPageStartEnd(this, outer, m_staticTextStart, m_sliderStart, m_staticTextEnd, m_sliderEnd);
  FormSetSizer(this, outer, false, false);

  // Focus events do not travel up to the parent window, so each text field needs a connection of
  // its own; one on the panel would miss them.
  m_connections.Connect(m_textPivotX, wxEVT_KILL_FOCUS, wxFocusEventHandler(Rotation::OnPivotXKillFocus),
                        this);
  m_connections.Connect(m_textPivotY, wxEVT_KILL_FOCUS, wxFocusEventHandler(Rotation::OnPivotYKillFocus),
                        this);
  m_connections.Connect(m_textPivotZ, wxEVT_KILL_FOCUS, wxFocusEventHandler(Rotation::OnPivotZKillFocus),
                        this);
  m_connections.Connect(m_textRotationMinX, wxEVT_KILL_FOCUS,
                        wxFocusEventHandler(Rotation::OnRotationMinXKillFocus), this);
  m_connections.Connect(m_textRotationMinY, wxEVT_KILL_FOCUS,
                        wxFocusEventHandler(Rotation::OnRotationMinYKillFocus), this);
  m_connections.Connect(m_textRotationMinZ, wxEVT_KILL_FOCUS,
                        wxFocusEventHandler(Rotation::OnRotationMinZKillFocus), this);
  m_connections.Connect(m_textRotationMaxX, wxEVT_KILL_FOCUS,
                        wxFocusEventHandler(Rotation::OnRotationMaxXKillFocus), this);
  m_connections.Connect(m_textRotationMaxY, wxEVT_KILL_FOCUS,
                        wxFocusEventHandler(Rotation::OnRotationMaxYKillFocus), this);
  m_connections.Connect(m_textRotationMaxZ, wxEVT_KILL_FOCUS,
                        wxFocusEventHandler(Rotation::OnRotationMaxZKillFocus), this);
  // This event comes when a slider movement has ended, not at every step of a drag, so the handler
  // sees the settled position.
  m_connections.Connect(m_sliderStart, wxEVT_SCROLL_CHANGED, wxScrollEventHandler(Rotation::OnStartChanged),
                        this);
  m_connections.Connect(m_sliderEnd, wxEVT_SCROLL_CHANGED, wxScrollEventHandler(Rotation::OnEndChanged),
                        this);
}
