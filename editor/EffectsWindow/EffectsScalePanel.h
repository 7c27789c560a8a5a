// The effects window's scale panel: multiplies the chosen quantities of the
// emitter being edited by a factor.
#pragma once

#include <vector>

#include "EffectsWindow/EffectsEditorForms.h"

class EffectsScalePanel : public ScalePanel {
 public:
  explicit EffectsScalePanel(wxWindow* parent);

  // Ticks the nine boxes.
  void SelectAll();

 protected:
  void OnInitDialog(wxInitDialogEvent& event) override;
  void OnAll(wxCommandEvent& event) override;
  void OnNone(wxCommandEvent& event) override;
  void OnInvert(wxCommandEvent& event) override;
  void OnApply(wxCommandEvent& event) override;
  void OnCancel(wxCommandEvent& event) override;

 private:
  std::vector<wxCheckBox*> Boxes() const;
};
