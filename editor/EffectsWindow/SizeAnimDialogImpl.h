// The size-animation dialog: the size keys of the particle page's emitter,
// one grid row per key (time in percent of the particle's life, width,
// height). The first two keys are fixed: only key 1's time can be typed.
// The keys are the rows down to the first empty time, counted on every
// apply; they reach the emitter's size track on "Apply" and "Ok" only. The
// anchor choice is written at once.
#pragma once

#include <cstdint>

#include "EffectsWindow/SizeAnimDialog.h"
#include "ParticlesSystem/EmitterInstance.h"

class SizeAnimDialogImpl : public SizeAnimDialog {
 public:
  explicit SizeAnimDialogImpl(wxWindow* parent);

  // The time as decimal text, the width and height with six decimals.
  void SetRow(int row, int time, float width, float height);
  // Counts the keys and writes them into the page's emitter's size track
  // (created when missing); without an emitter nothing changes.
  void ApplyKeys();

  int32_t GetKeyCount() const { return m_keyCount; }

 protected:
  void OnInitDialog(wxInitDialogEvent& event) override;
  // Times are held between their neighbours' and all values at 0 or more;
  // a text that does not begin with a number gets the cell's previous text
  // back.
  void OnGridCellChange(wxGridEvent& event) override;
  void OnMoveUp(wxCommandEvent& event) override;
  void OnMoveDown(wxCommandEvent& event) override;
  void OnDeleteKey(wxCommandEvent& event) override;
  // When the keys fill the grid, a row is appended before the shift.
  void OnCloneKey(wxCommandEvent& event) override;
  void OnAnchorChoice(wxCommandEvent& event) override;
  void OnOk(wxCommandEvent& event) override;
  void OnCancel(wxCommandEvent& event) override;
  void OnApply(wxCommandEvent& event) override;

  // Rows from the top that hold keys.
  int32_t m_keyCount = 0;
};
