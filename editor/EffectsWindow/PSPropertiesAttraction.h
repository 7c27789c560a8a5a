// The page of one attraction force field: its point, speed, direction and
// axes, and the part of a particle's life it acts in. Edits go straight into
// the field, which the page holds a reference to.
#pragma once

#include "EffectsWindow/Attraction.h"
#include "ParticlesSystem/ForceField.h"

class PSPropertiesAttraction : public Attraction {
 public:
  // Fills the controls from the field; the sliders show the nearest whole
  // percentage.
  PSPropertiesAttraction(wxWindow* parent, cindel::CFFAttraction* field);

  cindel::CFFAttraction* GetField() const { return m_field.get(); }
  // Takes another field (or the same one again) and shows its values in
  // the controls it has.
  void SetField(cindel::CFFAttraction* field);

 protected:
  // A text that does not begin with a number keeps the value.
  void OnPointXKillFocus(wxFocusEvent& event) override;
  void OnPointYKillFocus(wxFocusEvent& event) override;
  void OnPointZKillFocus(wxFocusEvent& event) override;
  void OnSpeedKillFocus(wxFocusEvent& event) override;
  void OnAttract(wxCommandEvent& event) override;
  void OnAttractX(wxCommandEvent& event) override;
  void OnAttractY(wxCommandEvent& event) override;
  void OnAttractZ(wxCommandEvent& event) override;
  // The field keeps its start at or below its end; the other slider then
  // shows the field's bound, truncated.
  void OnStartChanged(wxScrollEvent& event) override;
  void OnEndChanged(wxScrollEvent& event) override;

 private:
  void ShowField();
  void ApplyPoint(wxTextCtrl* text, int component);

  boost::intrusive_ptr<cindel::CFFAttraction> m_field;
};
