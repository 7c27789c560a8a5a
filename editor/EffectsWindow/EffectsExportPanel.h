// The effects window's export panel: the axes and units the binary effects
// export writes, held by the effects manager.
#pragma once

#include "EffectsWindow/EffectsEditorForms.h"

class EffectsExportPanel : public ExportPanel {
 public:
  explicit EffectsExportPanel(wxWindow* parent);

  // Shows the effects manager's choice.
  void UpdateControls();

 protected:
  void OnInitDialog(wxInitDialogEvent& event) override;
  void OnAxesYUp(wxCommandEvent& event) override;
  void OnAxesZUp(wxCommandEvent& event) override;
  void OnUnitsCm(wxCommandEvent& event) override;
  void OnUnitsMeters(wxCommandEvent& event) override;
};
