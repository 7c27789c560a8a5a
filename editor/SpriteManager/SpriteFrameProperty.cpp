// The sprite-frame row of the property grids.
#include "SpriteManager/SpriteFrameProperty.h"

#include <algorithm>

#include <wx/propgrid/propgrid.h>

#include "SpriteManager/SpriteManagerWindow.h"

wxPG_IMPLEMENT_PROPERTY_CLASS(wxSpriteFrameProperty, wxPGProperty, TextCtrlAndButton)

    namespace {
  // A null value, or one that does not convert to a number, counts as index 0.
  long SpriteFrameIndexOf(const wxVariant& value) {
    long index = 0;
    if (value.IsNull() || !value.Convert(&index)) return 0;
    return index;
  }

}  // namespace

wxSpriteFrameProperty::wxSpriteFrameProperty(const wxString& label, const wxString& name, long value)
    : wxPGProperty(label, name),
      m_valueSeen(value),
      m_lifeline(std::make_shared<wxSpriteFrameProperty*>(this)) {
  SetValue(wxVariant(value));
}

// Weak pointers handed out by GetLifeline expire here, before any member is destroyed.
wxSpriteFrameProperty::~wxSpriteFrameProperty() { m_lifeline.reset(); }

wxString wxSpriteFrameProperty::ValueToString(wxVariant& value, int) const {
  if (m_choices.empty()) return wxString();
  // With 5 choices, -1 is raised to 0 and shows the first, 4 shows the last and 5 gives an empty
  // text.
  const long index = std::max(SpriteFrameIndexOf(value), 0L);
  return static_cast<size_t>(index) < m_choices.size() ? m_choices[static_cast<size_t>(index)] : wxString();
}

bool wxSpriteFrameProperty::StringToValue(wxVariant& variant, const wxString& text, int) const {
  wxVariant current = m_value;
  // Comparing texts before searching protects duplicates: with choices A, B, B and value 2, the
  // text B keeps 2, whereas the search would give 1.
  if (text == ValueToString(current)) return false;
  const int found = m_choices.Index(text, true);
  variant = static_cast<long>(found == wxNOT_FOUND ? -1 : found);
  return true;
}

bool wxSpriteFrameProperty::OnEvent(wxPropertyGrid* propgrid, wxWindow*, wxEvent& event) {
  if (event.GetEventType() == wxEVT_BUTTON) OnButtonClick(propgrid);
  if (propgrid == nullptr) return false;
  const wxVariant uncommitted = propgrid->GetUncommittedPropertyValue();
  const long value = SpriteFrameIndexOf(uncommitted);
  // m_valueSeen is the value last reported. If it is 3 and the selection window writes 7, the next
  // event reports 7 and stores it, so the event after that reports nothing.
  if (uncommitted.IsNull() || value == m_valueSeen) return false;
  SetValueInEvent(wxVariant(value));
  m_valueSeen = value;
  return true;
}

bool wxSpriteFrameProperty::OnButtonClick(wxPropertyGrid* propgrid) {
  // The value at the click becomes the baseline against which OnEvent detects what the window
  // writes later.
  m_valueSeen = SpriteFrameIndexOf(GetValue());
  auto* window = new CSpriteManagerWindow(propgrid, wxID_ANY, GetLabel(), m_choices);
  window->Show();
  window->SetFocus();
  window->SetOwner(this, propgrid);
  m_window = window;
  return true;
}
