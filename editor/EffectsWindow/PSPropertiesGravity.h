// The page of one gravity force field: its gravity vector and the part of a
// particle's life it acts in. Edits go straight into the field, which the
// page holds a reference to.
#pragma once

#include "EffectsWindow/Gravity.h"
#include "ParticlesSystem/ForceField.h"

class PSPropertiesGravity : public Gravity {
 public:
  // Fills the controls from the field; the sliders show the whole
  // percentage, truncated.
  PSPropertiesGravity(wxWindow* parent, cindel::CFFGravity* field);

  cindel::CFFGravity* GetField() const { return m_field.get(); }
  // Takes another field (or the same one again) and shows its values in
  // the controls it has.
  void SetField(cindel::CFFGravity* field);

 protected:
  // A text that does not begin with a number keeps the component.
  void OnGravityXKillFocus(wxFocusEvent& event) override;
  void OnGravityYKillFocus(wxFocusEvent& event) override;
  void OnGravityZKillFocus(wxFocusEvent& event) override;
  // The start never passes the end: moving one past the other drags it
  // along.
  void OnStartChanged(wxScrollEvent& event) override;
  void OnEndChanged(wxScrollEvent& event) override;

 private:
  void ShowField();
  void ApplyGravity(wxTextCtrl* text, int component);

  boost::intrusive_ptr<cindel::CFFGravity> m_field;
};
