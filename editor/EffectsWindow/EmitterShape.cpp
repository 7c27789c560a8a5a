// The emitter-shape page's form: six rows of fields in a scrolled window.
#include "EffectsWindow/EmitterShape.h"

#include <utility>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "EffectsWindow/EffectsPageForm.h"

// Builds the whole page in its constructor: the controls are made as children of one scrolled
// window, gathered into row sizers, stacked in an outer sizer and then tied to the virtual
// handlers. The extent, radius, height and degree rows keep their sizers in members, so a derived
// page can reach each row as a group. The handler pointers name the base methods, but a call
// through them is virtual, so a derived page's overrides run without connecting again. The
// connections come last because they need the controls to exist.
EmitterShape::EmitterShape(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                           long style)
    : wxPanel(parent, id, pos, size, style) {
  m_scrolledWindow = EffectsPageScrolledWindow(this);
  // The controls are parented to the scrolled window and not to the panel, so that they scroll
  // with its content.
  wxScrolledWindow* sw = m_scrolledWindow;
  wxFlexGridSizer* outer = EffectsPageGrid(12, 1);

  wxFlexGridSizer* rowShape = EffectsPageGrid(1, 4);
  m_staticTextShape = EffectsPageLabel(sw, "Emitter shape:");
  FormAdd(rowShape, m_staticTextShape, 0, wxALL, 5);
  const wxString shapes[] = {"Point", "Box", "Sphere", "Disc", "Cylinder"};
  // The 5 must match the number of strings in the array, because wxChoice reads that many;
  // positions 0 to 4 follow the order given there.
  m_choiceShape = new wxChoice(sw, wxID_ANY, wxDefaultPosition, wxDefaultSize, 5, shapes, 0);
  // Positions count from 0, so 1 starts the page on "Box".
  m_choiceShape->SetSelection(1);
  FormAdd(rowShape, m_choiceShape, 0, wxALL, 5);
  m_checkBoxEmitGlobal =
      new wxCheckBox(sw, wxID_ANY, "Emit Global Particles", wxDefaultPosition, wxDefaultSize, 0);
  FormAdd(rowShape, m_checkBoxEmitGlobal, 0, wxALL, 5);
  FormAdd(outer, rowShape, 1, wxEXPAND, 5);

  // A row of a label and three labelled fields.
  auto addAxes = [&](wxFlexGridSizer* row, const wxString& label, wxStaticText*& title, wxStaticText*& labelX,
                     wxTextCtrl*& x, wxStaticText*& labelY, wxTextCtrl*& y, wxStaticText*& labelZ,
                     wxTextCtrl*& z, const wxString& text, int firstId) {
    title = EffectsPageLabel(sw, label);
    FormAdd(row, title, 0, wxALL, 5);
    // The arrays hold the addresses of the caller's pointers, so the loop can fill in members such
    // as m_textCenterX.
    wxStaticText** labels[] = {&labelX, &labelY, &labelZ};
    wxTextCtrl** fields[] = {&x, &y, &z};
    const wxString names[] = {"X:", "Y:", "Z:"};
    // With firstId 1002 the X, Y and Z fields get the ids 1002, 1003 and 1004; a negative firstId
    // gives all three wxID_ANY.
    for (int i = 0; i < 3; ++i) {
      *labels[i] = EffectsPageLabel(sw, names[i]);
      FormAdd(row, *labels[i], 0, wxALL, 5);
      *fields[i] = EffectsPageText(sw, text, wxTE_RIGHT, true, firstId < 0 ? wxID_ANY : firstId + i);
      FormAdd(row, *fields[i], 0, wxALL, 5);
    }
    FormAdd(outer, row, 1, wxEXPAND, 5);
  };
  // This row's sizer goes straight into the call and is not kept in a member, unlike those of the
  // four rows below.
  addAxes(EffectsPageGrid(2, 8), "Center", m_staticTextCenter, m_staticTextCenterX, m_textCenterX,
          m_staticTextCenterY, m_textCenterY, m_staticTextCenterZ, m_textCenterZ, "0", 1002);
  // addAxes takes the sizer pointer by value, unlike the labels and fields, so the member has to
  // be set before the call.
  m_sizerExtent = EffectsPageGrid(2, 7);
  addAxes(m_sizerExtent, "Extent", m_staticTextExtent, m_staticTextExtentX, m_textExtentX,
          m_staticTextExtentY, m_textExtentY, m_staticTextExtentZ, m_textExtentZ, "10", -1);

  m_sizerRadius = EffectsPageGrid(2, 2);
  m_staticTextInnerRadius = EffectsPageLabel(sw, "Inner radius:");
  FormAdd(m_sizerRadius, m_staticTextInnerRadius, 0, wxALL, 5);
  m_textInnerRadius = EffectsPageText(sw, "5", 0);
  FormAdd(m_sizerRadius, m_textInnerRadius, 0, wxALL, 5);
  m_staticTextOuterRadius = EffectsPageLabel(sw, "Outer radius:");
  FormAdd(m_sizerRadius, m_staticTextOuterRadius, 0, wxALL, 5);
  m_textOuterRadius = EffectsPageText(sw, "10", 0);
  FormAdd(m_sizerRadius, m_textOuterRadius, 0, wxALL, 5);
  FormAdd(outer, m_sizerRadius, 1, wxEXPAND, 5);

  m_sizerHeight = EffectsPageGrid(2, 2);
  m_staticTextHeight = EffectsPageLabel(sw, "Height:");
  FormAdd(m_sizerHeight, m_staticTextHeight, 0, wxALL, 5);
  m_textHeight = EffectsPageText(sw, "10", 0);
  FormAdd(m_sizerHeight, m_textHeight, 0, wxALL, 5);
  FormAdd(outer, m_sizerHeight, 1, wxEXPAND, 5);

  m_sizerDegree = EffectsPageGrid(2, 7);
  addAxes(m_sizerDegree, "Degree", m_staticTextDegree, m_staticTextDegreeX, m_textDegreeX,
          m_staticTextDegreeY, m_textDegreeY, m_staticTextDegreeZ, m_textDegreeZ, "10", -1);

  EffectsPageFinish(this, m_scrolledWindow, outer);

  m_connections.Connect(m_choiceShape, wxEVT_COMMAND_CHOICE_SELECTED,
                        wxCommandEventHandler(EmitterShape::OnShapeChoice), this);
  m_connections.Connect(m_checkBoxEmitGlobal, wxEVT_COMMAND_CHECKBOX_CLICKED,
                        wxCommandEventHandler(EmitterShape::OnEmitGlobal), this);
  // The text fields report when they lose the keyboard focus, so a handler sees the finished text
  // and not each keystroke. A further field needs its own pair here to be heard.
  const std::pair<wxTextCtrl*, wxObjectEventFunction> fields[] = {
      {m_textCenterX, wxFocusEventHandler(EmitterShape::OnCenterXKillFocus)},
      {m_textCenterY, wxFocusEventHandler(EmitterShape::OnCenterYKillFocus)},
      {m_textCenterZ, wxFocusEventHandler(EmitterShape::OnCenterZKillFocus)},
      {m_textExtentX, wxFocusEventHandler(EmitterShape::OnExtentXKillFocus)},
      {m_textExtentY, wxFocusEventHandler(EmitterShape::OnExtentYKillFocus)},
      {m_textExtentZ, wxFocusEventHandler(EmitterShape::OnExtentZKillFocus)},
      {m_textInnerRadius, wxFocusEventHandler(EmitterShape::OnInnerRadiusKillFocus)},
      {m_textOuterRadius, wxFocusEventHandler(EmitterShape::OnOuterRadiusKillFocus)},
      {m_textHeight, wxFocusEventHandler(EmitterShape::OnHeightKillFocus)},
      {m_textDegreeX, wxFocusEventHandler(EmitterShape::OnDegreeXKillFocus)},
      {m_textDegreeY, wxFocusEventHandler(EmitterShape::OnDegreeYKillFocus)},
      {m_textDegreeZ, wxFocusEventHandler(EmitterShape::OnDegreeZKillFocus)},
  };
  for (const auto& [field, handler] : fields) m_connections.Connect(field, wxEVT_KILL_FOCUS, handler, this);
}
