/*
 * Builds a panel of animation controls and routes their events to virtual handlers that a derived
 * class overrides. The controls sit in two grids, one above the other, and both sliders are
 * connected through the same list of scroll events. The panel starts disabled and does not enable
 * itself, so the derived class decides when it can be used. The starting values of the sliders are
 * likewise only a base for the derived class to replace.
 */
#include "Forms/wxForms_AnimationController.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

// The nine scroll events a slider sends.
const wxEventType* ScrollEventTypes() {
  // The array is filled on the first call and not at program start, because the event types are
  // themselves variables that wx sets while the program starts.
  static const wxEventType types[] = {
      wxEVT_SCROLL_TOP,        wxEVT_SCROLL_BOTTOM,       wxEVT_SCROLL_LINEUP,
      wxEVT_SCROLL_LINEDOWN,   wxEVT_SCROLL_PAGEUP,       wxEVT_SCROLL_PAGEDOWN,
      wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED};
  return types;
}
// Must equal the length of the array above: the pointer returned there carries no size, and the
// loops below index up to this number.
constexpr int kScrollEventTypeCount = 9;

// No row or column is marked as growable, so the cells keep the size their contents need.
wxFlexGridSizer* FlexGrid(int rows, int columns) {
  auto* grid = new wxFlexGridSizer(rows, columns, 0, 0);
  grid->SetFlexibleDirection(wxBOTH);
  grid->SetNonFlexibleGrowMode(wxFLEX_GROWMODE_SPECIFIED);
  return grid;
}

}  // namespace

// Defined here because the header only declares wxScrollEvent, and calling Skip needs the full
// class.
void Panel::OnSpeedScroll(wxScrollEvent& event) { event.Skip(); }

void Panel::OnTimelineScroll(wxScrollEvent& event) { event.Skip(); }

Panel::Panel(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : wxPanel(parent, id, pos, size, style, "panel") {
  // Disabling the panel blocks its children too, so no control reacts until Enable is called.
  Disable();
  wxFlexGridSizer* outer = FlexGrid(2, 1);
  // Cells fill row by row. Six controls go into five columns, so the first five, up to the speed
  // slider, share a row and the speed text starts the second.
  wxFlexGridSizer* first = FlexGrid(2, 5);
  // Four controls for four columns: play, label, timeline and event list all stand in the first
  // row.
  wxFlexGridSizer* second = FlexGrid(2, 4);

  m_labelAnimation =
      new wxStaticText(this, wxID_ANY, "Animation", wxDefaultPosition, wxDefaultSize, 0, "staticText");
  m_labelAnimation->Wrap(-1);
  FormAdd(first, m_labelAnimation, 0, wxALL, 5);
  m_buttonSelect = new wxButton(this, wxID_ANY, "Select", wxDefaultPosition, wxDefaultSize, 0,
                                wxDefaultValidator, "button");
  FormAdd(first, m_buttonSelect, 0, wxALL, 5);
  m_choiceAnimation = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0,
                                   wxDefaultValidator, "choice");
  FormAdd(first, m_choiceAnimation, 0, wxALL, 5);
  m_labelSpeed = new wxStaticText(this, wxID_ANY, "Speed", wxDefaultPosition, wxDefaultSize, 0, "staticText");
  m_labelSpeed->Wrap(-1);
  FormAdd(first, m_labelSpeed, 0, wxALL, 5);
  // The derived panel reads 100 as speed 1, so the range 0 to 1000 covers speeds from 0 to 10.
  m_sliderSpeed = new wxSlider(this, wxID_ANY, 50, 0, 1000, wxDefaultPosition, wxDefaultSize, wxSL_HORIZONTAL,
                               wxDefaultValidator, "slider");
  m_sliderSpeed->SetMinSize(wxSize(200, -1));
  FormAdd(first, m_sliderSpeed, 0, wxALL, 5);
  m_textSpeed = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                               wxDefaultValidator, "text");
  m_textSpeed->SetMinSize(wxSize(50, -1));
  FormAdd(first, m_textSpeed, 0, wxALL, 5);

  m_buttonPlay =
      new wxButton(this, wxID_ANY, "Play", wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "button");
  FormAdd(second, m_buttonPlay, 0, wxALL, 5);
  m_labelTimeline =
      new wxStaticText(this, wxID_ANY, "Timeline", wxDefaultPosition, wxDefaultSize, 0, "staticText");
  m_labelTimeline->Wrap(-1);
  FormAdd(second, m_labelTimeline, 0, wxALL, 5);
  // The wide range is only a start; the derived panel sets it to the length of the chosen clip.
  m_sliderTimeline =
      new wxSlider(this, wxID_ANY, 50, 0, 100000, wxDefaultPosition, wxDefaultSize,
                   wxSL_HORIZONTAL | wxSL_AUTOTICKS | wxSL_LABELS, wxDefaultValidator, "slider");
  m_sliderTimeline->SetMinSize(wxSize(500, -1));
  FormAdd(second, m_sliderTimeline, 0, wxALL, 5);
  m_listEvents = new wxListBox(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0,
                               wxDefaultValidator, "listBox");
  FormAdd(second, m_listEvents, 0, wxALL, 5);

  FormAdd(outer, first, 1, wxEXPAND | wxALL, 5);
  FormAdd(outer, second, 1, wxEXPAND | wxALL, 5);
  FormSetSizer(this, outer, false, false);

  m_connections.Connect(m_choiceAnimation, wxEVT_COMMAND_CHOICE_SELECTED,
                        wxCommandEventHandler(Panel::OnAnimationChoice), this);
  for (int i = 0; i < kScrollEventTypeCount; ++i)
    m_connections.Connect(m_sliderSpeed, ScrollEventTypes()[i], wxScrollEventHandler(Panel::OnSpeedScroll),
                          this);
  // A typed speed is taken when the field loses the focus. An override must still call Skip, as
  // the text control needs the event itself.
  m_connections.Connect(m_textSpeed, wxEVT_KILL_FOCUS, wxFocusEventHandler(Panel::OnSpeedKillFocus), this);
  m_connections.Connect(m_buttonPlay, wxEVT_COMMAND_BUTTON_CLICKED, wxCommandEventHandler(Panel::OnPlay),
                        this);
  m_connections.Connect(m_buttonSelect, wxEVT_COMMAND_BUTTON_CLICKED, wxCommandEventHandler(Panel::OnSelect),
                        this);
  for (int i = 0; i < kScrollEventTypeCount; ++i)
    m_connections.Connect(m_sliderTimeline, ScrollEventTypes()[i],
                          wxScrollEventHandler(Panel::OnTimelineScroll), this);
}

// By now the derived part is gone. Disconnecting here, before the base class destroys the child
// windows, keeps their last events from calling a handler.
Panel::~Panel() { m_connections.DisconnectAll(); }
