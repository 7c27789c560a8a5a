// The effects window's time panel: the preview's speed, reverse time, step
// mode and single steps, kept by the render device and the particle model.
#pragma once

#include "EffectsWindow/EffectsEditorForms.h"

class EffectsTimePanel : public TimePanel {
 public:
  explicit EffectsTimePanel(wxWindow* parent);

 protected:
  void OnReverseTime(wxCommandEvent& event) override;
  void OnSpeedScroll(wxScrollEvent& event) override;
  void OnSpeedText(wxCommandEvent& event) override;
  void OnStepMode(wxCommandEvent& event) override;
  void OnStep(wxCommandEvent& event) override;
};
