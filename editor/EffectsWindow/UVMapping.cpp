// The UV mapper's form: the control column and the view panel side by side.
#include "EffectsWindow/UVMapping.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "EffectsWindow/EffectsPageForm.h"

// Builds a dialog with a column of fixed width for the input controls and a plain panel beside it
// for the view. The constructor creates the controls group by group, lays them out, and then
// connects them all from one table of source, event type and handler. The dialog receives every
// event, those of the view panel included, and the handlers defined here just skip them. A derived
// class gives the dialog its behaviour by overriding them.
void UVMapping::OnZoomWheel(wxMouseEvent& event) { event.Skip(); }
// Skipping leaves the default background erase in place. An override that does not skip suppresses
// it, the usual way to avoid flicker when the paint handler covers the whole panel.
void UVMapping::OnViewEraseBackground(wxEraseEvent& event) { event.Skip(); }
void UVMapping::OnViewLeaveWindow(wxMouseEvent& event) { event.Skip(); }
void UVMapping::OnViewLeftDown(wxMouseEvent& event) { event.Skip(); }
void UVMapping::OnViewLeftUp(wxMouseEvent& event) { event.Skip(); }
void UVMapping::OnViewMotion(wxMouseEvent& event) { event.Skip(); }
// Receives nearly all mouse events of the view in one place, in addition to the single handlers. A
// left click, for example, is connected both here and to OnViewLeftDown, so an override must not
// do the same work in both.
void UVMapping::OnViewMouseEvents(wxMouseEvent& event) { event.Skip(); }
// The event comes from m_panelView although the handler is a member of the dialog. An override
// that draws has to create its wxPaintDC on that panel, not on this.
void UVMapping::OnViewPaint(wxPaintEvent& event) { event.Skip(); }
void UVMapping::OnViewRightDown(wxMouseEvent& event) { event.Skip(); }
void UVMapping::OnViewRightUp(wxMouseEvent& event) { event.Skip(); }

UVMapping::UVMapping(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                     const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style) {
  SetSizeHints(wxDefaultSize, wxDefaultSize);
  auto* sizerTop = new wxBoxSizer(wxHORIZONTAL);
  m_panelControls =
      new wxPanel(this, wxID_ANY, wxDefaultPosition, wxSize(300, -1), wxSIMPLE_BORDER | wxTAB_TRAVERSAL);
  // Equal minimum and maximum widths hold the column at 300 pixels when the dialog is resized; -1
  // leaves the height free.
  m_panelControls->SetMinSize(wxSize(300, -1));
  m_panelControls->SetMaxSize(wxSize(300, -1));
  // The controls of the column are created with this panel as parent and not the dialog, because a
  // sizer may only manage children of the window it is set on.
  wxPanel* panel = m_panelControls;
  auto* column = new wxBoxSizer(wxVERTICAL);
  auto label = [&](wxSizer* sizer, const wxString& text, int flags) {
    wxStaticText* made = EffectsPageLabel(panel, text);
    FormAdd(sizer, made, 0, flags, 5);
    return made;
  };
  auto field = [&](wxSizer* sizer, const wxString& text, int flags) {
    wxTextCtrl* made = EffectsPageText(panel, text, 0);
    FormAdd(sizer, made, 0, flags, 5);
    return made;
  };
  // Unlike the two helpers above, this one has no FormAdd of its own, because EffectsDialogButton
  // is given the sizer along with the parent.
  auto button = [&](wxSizer* sizer, const wxString& text, int flags) {
    return EffectsDialogButton(panel, sizer, text, flags);
  };

  // This sizer, like those for the points and the sets, is kept in a member, so a handler can
  // reach the group as a whole after construction. The creation order of the fields, left, bottom,
  // right, top, is also their Tab order.
  m_sizerBorders = new wxBoxSizer(wxVERTICAL);
  m_staticTextLeft = label(m_sizerBorders, "Left", wxALL);
  m_textLeft = field(m_sizerBorders, wxEmptyString, wxALL);
  m_staticTextBottom = label(m_sizerBorders, "Bottom", wxALL);
  m_textBottom = field(m_sizerBorders, wxEmptyString, wxALL);
  m_staticTextRight = label(m_sizerBorders, "Right", wxALL);
  m_textRight = field(m_sizerBorders, wxEmptyString, wxALL);
  m_staticTextTop = label(m_sizerBorders, "Top", wxALL);
  m_textTop = field(m_sizerBorders, wxEmptyString, wxALL);
  FormAdd(column, m_sizerBorders, 0, wxEXPAND, 5);

  const int right = wxALL | wxALIGN_RIGHT;
  // Nine items fill the three rows in the order they are added: a label, then the U and the V
  // field of one point. Moving a line would shift every later cell.
  m_sizerPoints = EffectsPageGrid(3, 3);
  m_staticTextP1 = label(m_sizerPoints, "P1:", right);
  m_textP1U = field(m_sizerPoints, wxEmptyString, right);
  m_textP1V = field(m_sizerPoints, wxEmptyString, right);
  m_staticTextP2 = label(m_sizerPoints, "P2:", right);
  m_textP2U = field(m_sizerPoints, wxEmptyString, right);
  m_textP2V = field(m_sizerPoints, wxEmptyString, right);
  m_staticTextP3 = label(m_sizerPoints, "P3:", right);
  m_textP3U = field(m_sizerPoints, wxEmptyString, right);
  m_textP3V = field(m_sizerPoints, wxEmptyString, right);
  FormAdd(column, m_sizerPoints, 1, wxEXPAND, 5);

  m_sizerSets = EffectsPageGrid(3, 1);
  // The dialog starts with a single set, selected at once so that the choice never begins without
  // a selection.
  const wxString sets[] = {"1"};
  m_choiceSet = new wxChoice(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, 1, sets, 0);
  m_choiceSet->SetSelection(0);
  FormAdd(m_sizerSets, m_choiceSet, 0, right, 5);
  m_buttonNewSet = button(m_sizerSets, "New set", right);
  m_buttonNewSet->SetToolTip("Create a texture coordinates set");
  m_buttonRemoveSet = button(m_sizerSets, "Remove set", right);
  m_buttonRemoveSet->SetToolTip("Remove selected texture coordinates set");
  FormAdd(column, m_sizerSets, 0, wxEXPAND, 5);

  m_buttonResetPosition = button(column, "Reset Position", wxALL);
  const wxString zooms[] = {"10",  "25",  "50",  "75",  "100", "200", "300",
                            "400", "500", "600", "700", "800", "900", "1000"};
  // The count 14 must match the array above, since wxChoice reads that many strings from it.
  m_choiceZoom = new wxChoice(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, 14, zooms, 0);
  // Index 5 is "200", counting from "10" at 0. Selecting from code raises no event, so a derived
  // class must take its starting zoom from the control.
  m_choiceZoom->SetSelection(5);
  FormAdd(column, m_choiceZoom, 0, wxALL, 5);
  m_checkBoxShowAlpha =
      new wxCheckBox(panel, wxID_ANY, "Show Alpha only", wxDefaultPosition, wxDefaultSize, 0);
  FormAdd(column, m_checkBoxShowAlpha, 0, wxALL, 5);
  auto* gridSize = new wxBoxSizer(wxVERTICAL);
  m_staticTextGridSize = label(gridSize, "Grid Size", wxALL);
  // The starting text is set before the field is connected, so OnGridSizeText is not called for
  // it.
  m_textGridSize = field(gridSize, "64", wxALL);
  // The proportion 1 makes this group share the column's spare height with the points grid, which
  // has the same proportion.
  FormAdd(column, gridSize, 1, wxEXPAND, 5);
  m_buttonApply = button(column, "Apply", wxALL);

  panel->SetSizer(column);
  panel->Layout();
  FormAdd(sizerTop, panel, 0, wxEXPAND | wxALL, 5);
  m_panelView =
      new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSIMPLE_BORDER | wxTAB_TRAVERSAL);
  // With proportion 1 against 0 for the control column, the view takes all the extra width when
  // the dialog grows.
  FormAdd(sizerTop, m_panelView, 1, wxEXPAND | wxALL, 5);
  FormSetSizer(this, sizerTop, false, false);

  // The zoom choice's selection is connected before its wheel.
  const struct {
    // The common base type lets text fields, choices, buttons and the view panel share one table.
    // The pointers are copied as the table is built, so it must come after the creation of every
    // control.
    wxEvtHandler* source;
    wxEventType type;
    // Each cast macro checks that the handler has the signature for its own event class, but
    // nothing ties that class to the event type in the same row. A wrong pair would compile and
    // hand the handler an event of another class.
    wxObjectEventFunction handler;
  } rows[] = {
      {m_textLeft, wxEVT_KILL_FOCUS, wxFocusEventHandler(UVMapping::OnLeftKillFocus)},
      {m_textBottom, wxEVT_KILL_FOCUS, wxFocusEventHandler(UVMapping::OnBottomKillFocus)},
      {m_textRight, wxEVT_KILL_FOCUS, wxFocusEventHandler(UVMapping::OnRightKillFocus)},
      {m_textTop, wxEVT_KILL_FOCUS, wxFocusEventHandler(UVMapping::OnTopKillFocus)},
      {m_textP1U, wxEVT_KILL_FOCUS, wxFocusEventHandler(UVMapping::OnP1UKillFocus)},
      {m_textP1V, wxEVT_KILL_FOCUS, wxFocusEventHandler(UVMapping::OnP1VKillFocus)},
      {m_textP2U, wxEVT_KILL_FOCUS, wxFocusEventHandler(UVMapping::OnP2UKillFocus)},
      {m_textP2V, wxEVT_KILL_FOCUS, wxFocusEventHandler(UVMapping::OnP2VKillFocus)},
      {m_textP3U, wxEVT_KILL_FOCUS, wxFocusEventHandler(UVMapping::OnP3UKillFocus)},
      {m_textP3V, wxEVT_KILL_FOCUS, wxFocusEventHandler(UVMapping::OnP3VKillFocus)},
      {m_choiceSet, wxEVT_COMMAND_CHOICE_SELECTED, wxCommandEventHandler(UVMapping::OnSetChoice)},
      {m_buttonNewSet, wxEVT_COMMAND_BUTTON_CLICKED, wxCommandEventHandler(UVMapping::OnNewSet)},
      {m_buttonRemoveSet, wxEVT_COMMAND_BUTTON_CLICKED, wxCommandEventHandler(UVMapping::OnRemoveSet)},
      {m_buttonResetPosition, wxEVT_COMMAND_BUTTON_CLICKED,
       wxCommandEventHandler(UVMapping::OnResetPosition)},
      {m_choiceZoom, wxEVT_COMMAND_CHOICE_SELECTED, wxCommandEventHandler(UVMapping::OnZoomChoice)},
      {m_choiceZoom, wxEVT_MOUSEWHEEL, wxMouseEventHandler(UVMapping::OnZoomWheel)},
      {m_checkBoxShowAlpha, wxEVT_COMMAND_CHECKBOX_CLICKED,
       wxCommandEventHandler(UVMapping::OnShowAlphaOnly)},
      {m_textGridSize, wxEVT_COMMAND_TEXT_UPDATED, wxCommandEventHandler(UVMapping::OnGridSizeText)},
      {m_buttonApply, wxEVT_COMMAND_BUTTON_CLICKED, wxCommandEventHandler(UVMapping::OnApply)},
      {m_panelView, wxEVT_ERASE_BACKGROUND, wxEraseEventHandler(UVMapping::OnViewEraseBackground)},
      {m_panelView, wxEVT_LEAVE_WINDOW, wxMouseEventHandler(UVMapping::OnViewLeaveWindow)},
      {m_panelView, wxEVT_LEFT_DOWN, wxMouseEventHandler(UVMapping::OnViewLeftDown)},
      {m_panelView, wxEVT_LEFT_UP, wxMouseEventHandler(UVMapping::OnViewLeftUp)},
      {m_panelView, wxEVT_MOTION, wxMouseEventHandler(UVMapping::OnViewMotion)},
      {m_panelView, wxEVT_LEFT_DOWN, wxMouseEventHandler(UVMapping::OnViewMouseEvents)},
      {m_panelView, wxEVT_LEFT_UP, wxMouseEventHandler(UVMapping::OnViewMouseEvents)},
      {m_panelView, wxEVT_MIDDLE_DOWN, wxMouseEventHandler(UVMapping::OnViewMouseEvents)},
      {m_panelView, wxEVT_MIDDLE_UP, wxMouseEventHandler(UVMapping::OnViewMouseEvents)},
      {m_panelView, wxEVT_RIGHT_DOWN, wxMouseEventHandler(UVMapping::OnViewMouseEvents)},
      {m_panelView, wxEVT_RIGHT_UP, wxMouseEventHandler(UVMapping::OnViewMouseEvents)},
      {m_panelView, wxEVT_MOTION, wxMouseEventHandler(UVMapping::OnViewMouseEvents)},
      {m_panelView, wxEVT_LEFT_DCLICK, wxMouseEventHandler(UVMapping::OnViewMouseEvents)},
      {m_panelView, wxEVT_MIDDLE_DCLICK, wxMouseEventHandler(UVMapping::OnViewMouseEvents)},
      {m_panelView, wxEVT_RIGHT_DCLICK, wxMouseEventHandler(UVMapping::OnViewMouseEvents)},
      {m_panelView, wxEVT_LEAVE_WINDOW, wxMouseEventHandler(UVMapping::OnViewMouseEvents)},
      {m_panelView, wxEVT_ENTER_WINDOW, wxMouseEventHandler(UVMapping::OnViewMouseEvents)},
      {m_panelView, wxEVT_MOUSEWHEEL, wxMouseEventHandler(UVMapping::OnViewMouseEvents)},
      {m_panelView, wxEVT_PAINT, wxPaintEventHandler(UVMapping::OnViewPaint)},
      {m_panelView, wxEVT_RIGHT_DOWN, wxMouseEventHandler(UVMapping::OnViewRightDown)},
      {m_panelView, wxEVT_RIGHT_UP, wxMouseEventHandler(UVMapping::OnViewRightUp)},
  };
  // The row order decides the call order where one event has two handlers, because wxWidgets asks
  // the handler connected last first. For a left press OnViewMouseEvents comes before
  // OnViewLeftDown, while for a right press OnViewRightDown comes before OnViewMouseEvents. The
  // second is reached only if the first skips the event. The grid size field reports each change
  // of its text, so typing 128 can arrive as 1, 12 and 128, whereas the coordinate fields report
  // only when left.
  for (const auto& row : rows) m_connections.Connect(row.source, row.type, row.handler, this);
}
