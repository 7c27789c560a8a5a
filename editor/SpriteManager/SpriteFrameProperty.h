// The property-grid row that picks one module, frame or animation of a
// sprite: its value is an index into a list of choices, shown as the
// choice's text with a button that opens the sprite selection window.
#pragma once

#include <memory>

#include <wx/arrstr.h>
#include <wx/propgrid/property.h>
#include <wx/weakref.h>

class CSpriteManagerWindow;

class wxSpriteFrameProperty : public wxPGProperty {
  WX_PG_DECLARE_PROPERTY_CLASS(wxSpriteFrameProperty)

 public:
  wxSpriteFrameProperty(const wxString& label = wxPG_LABEL, const wxString& name = wxPG_LABEL,
                        long value = 0);
  ~wxSpriteFrameProperty() override;

  // A copy of the list: entry 0, the module names, the frame names, the
  // animation names and the sprite's file name last.
  void SetChoices(const wxArrayString& choices) { m_choices = choices; }
  const wxArrayString& GetChoices() const { return m_choices; }

  // Empty without choices, and for an index past them; -1 shows the first.
  wxString ValueToString(wxVariant& value, int argFlags = 0) const override;
  // The text shown changes nothing (false); any other gives the index of the
  // first choice equal to it, -1 for none.
  bool StringToValue(wxVariant& variant, const wxString& text, int argFlags = 0) const override;
  // The button opens the selection window; a value the window wrote since
  // is reported to the grid as a change.
  bool OnEvent(wxPropertyGrid* propgrid, wxWindow* primary, wxEvent& event) override;
  // Opens a new, modeless selection window owned by this property; true
  // when it was made.
  virtual bool OnButtonClick(wxPropertyGrid* propgrid);

  // The window opened last, null once it is gone.
  CSpriteManagerWindow* GetWindow() const { return m_window.get(); }
  long GetValueSeen() const { return m_valueSeen; }
  // Expires when the property goes: windows it opened apply nothing then.
  std::weak_ptr<wxSpriteFrameProperty*> GetLifeline() const { return m_lifeline; }

 private:
  wxWeakRef<CSpriteManagerWindow> m_window;
  long m_valueSeen = 0;
  wxArrayString m_choices;
  std::shared_ptr<wxSpriteFrameProperty*> m_lifeline;
};
