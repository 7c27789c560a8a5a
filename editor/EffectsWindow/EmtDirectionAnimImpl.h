// The direction-animation dialog: the emission-direction keys of the
// particle page's emitter, one grid row per key (time in percent, then X, Y
// and Z). The first two keys are fixed: only key 1's time can be typed. The
// keys are the rows down to the first empty time, counted on every apply;
// they reach the emitter's direction track on "Apply" and "Ok" only.
#pragma once

#include <cstdint>

#include "EffectsWindow/EmtDirectionAnimDialog.h"
#include "ParticlesSystem/EmitterInstance.h"

class EmtDirectionAnimImpl : public EmtDirectionAnimDialog {
 public:
  explicit EmtDirectionAnimImpl(wxWindow* parent);

  // The time as decimal text, the components with six decimals.
  void SetRowValues(int row, int time, float x, float y, float z);
  // Counts the keys and writes them into the page's emitter's direction
  // track (created when missing); without an emitter nothing changes.
  void ApplyToEmitter();

  int32_t GetKeyCount() const { return m_keyCount; }

 protected:
  void OnInitDialog(wxInitDialogEvent& event) override;
  void OnGridCellChange(wxGridEvent& event) override;
  void OnMoveUp(wxCommandEvent& event) override;
  void OnMoveDown(wxCommandEvent& event) override;
  void OnDeleteKey(wxCommandEvent& event) override;
  void OnCloneKey(wxCommandEvent& event) override;
  void OnOk(wxCommandEvent& event) override;
  void OnCancel(wxCommandEvent& event) override;
  void OnApply(wxCommandEvent& event) override;

  // The emitter last written by ApplyToEmitter.
  cindel::CEmitterInstancePtr m_emitter;
  // Rows from the top that hold keys.
  int32_t m_keyCount = 0;
};
