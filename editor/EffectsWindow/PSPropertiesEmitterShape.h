// The emitter-shape property page: the selected emitter's shape with its
// centre and dimensions, and its global-particles flag. A box is shown and
// edited as a centre and an extent. Every edit goes straight into the
// emitter; the page keeps no copy of the values.
#pragma once

#include "EffectsWindow/EmitterShape.h"
#include "ParticlesSystem/EmitterInstance.h"

class PSPropertiesEmitterShape : public EmitterShape {
 public:
  // Starts with the extent, radius and height groups hidden.
  explicit PSPropertiesEmitterShape(wxWindow* parent);

  // Keeps the emitter and fills every control from its shape, showing the
  // groups of the shape's kind; writes nothing back.
  void SetEmitter(const cindel::CEmitterInstancePtr& emitter);
  cindel::CEmitterInstancePtr GetEmitter() const { return m_emitter; }

 protected:
  // Gives the emitter a new shape of the chosen kind with its starting
  // values, also when the kind is the current one.
  void OnShapeChoice(wxCommandEvent& event) override;
  void OnEmitGlobal(wxCommandEvent& event) override;
  // Text fields apply when they lose the focus; a text that does not begin
  // with a number leaves the shape as it was.
  void OnCenterXKillFocus(wxFocusEvent& event) override;
  void OnCenterYKillFocus(wxFocusEvent& event) override;
  void OnCenterZKillFocus(wxFocusEvent& event) override;
  void OnExtentXKillFocus(wxFocusEvent& event) override;
  void OnExtentYKillFocus(wxFocusEvent& event) override;
  void OnExtentZKillFocus(wxFocusEvent& event) override;
  void OnInnerRadiusKillFocus(wxFocusEvent& event) override;
  void OnOuterRadiusKillFocus(wxFocusEvent& event) override;
  void OnHeightKillFocus(wxFocusEvent& event) override;
  void OnDegreeXKillFocus(wxFocusEvent& event) override;
  void OnDegreeYKillFocus(wxFocusEvent& event) override;
  void OnDegreeZKillFocus(wxFocusEvent& event) override;

 private:
  void ShowGroups(bool extent, bool radius, bool height, bool degree);
  void ApplyCenter(wxTextCtrl* field, int component);
  void ApplyExtent(wxTextCtrl* field, int component);
  void ApplyRadius(wxTextCtrl* field, bool inner);
  void ApplyDegree(wxTextCtrl* field, int component);

  cindel::CEmitterInstancePtr m_emitter;
  // The groups ShowGroups last showed (extent, radius, height, degree as
  // bits 0-3); -1 before the first.
  int m_groupsShown = -1;
};
