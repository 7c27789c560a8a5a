// The page of one rotation force field: its pivot, minimum and maximum
// speeds, and the part of a particle's life it acts in. Edits go straight
// into the field, which the page holds a reference to, so the page stays
// sound when the emitter's list drops the field.
#pragma once

#include "EffectsWindow/Rotation.h"
#include "ParticlesSystem/ForceField.h"

class PSPropertiesRotation : public Rotation {
 public:
  // Fills the controls from the field.
  PSPropertiesRotation(wxWindow* parent, cindel::CFFRotation* field);

  cindel::CFFRotation* GetField() const { return m_field.get(); }
  // Takes another field (or the same one again) and shows its values in
  // the controls it has.
  void SetField(cindel::CFFRotation* field);

 protected:
  // A text that does not begin with a number keeps the component.
  void OnPivotXKillFocus(wxFocusEvent& event) override;
  void OnPivotYKillFocus(wxFocusEvent& event) override;
  void OnPivotZKillFocus(wxFocusEvent& event) override;
  void OnRotationMinXKillFocus(wxFocusEvent& event) override;
  void OnRotationMinYKillFocus(wxFocusEvent& event) override;
  void OnRotationMinZKillFocus(wxFocusEvent& event) override;
  void OnRotationMaxXKillFocus(wxFocusEvent& event) override;
  void OnRotationMaxYKillFocus(wxFocusEvent& event) override;
  void OnRotationMaxZKillFocus(wxFocusEvent& event) override;
  // The start never passes the end: moving one past the other drags it
  // along.
  void OnStartChanged(wxScrollEvent& event) override;
  void OnEndChanged(wxScrollEvent& event) override;

 private:
  enum class EVector { kPivot, kMin, kMax };
  void ShowField();
  void ApplyComponent(wxTextCtrl* field, EVector which, int component);

  boost::intrusive_ptr<cindel::CFFRotation> m_field;
};
