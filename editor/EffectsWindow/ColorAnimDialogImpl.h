// The colour-animation dialog: the colour keys of the particle page's
// emitter, one grid row per key (time in percent of the particle's life,
// then alpha, red, green and blue from 0 to 255). The first two keys are
// fixed: only key 1's time can be typed. The keys reach the emitter's
// colour track on "Apply" and "Ok" only.
#pragma once

#include <cstdint>

#include <wx/colour.h>

#include "EffectsWindow/ColorAnimDialog.h"
#include "ParticlesSystem/EmitterInstance.h"

class ColorAnimDialogImpl : public ColorAnimDialog {
 public:
  explicit ColorAnimDialogImpl(wxWindow* parent);

  // The five values of a row as decimal text.
  void SetRowValues(int row, int time, int alpha, int red, int green, int blue);
  // Paints the row's channel cells: R, G and B in the colour, A in the
  // colour laid over white by its alpha, each with black text on light
  // backgrounds and white text on dark ones.
  void SetRowColour(int row, const wxColour& colour);
  // Writes the keys into the page's emitter's colour track (created when
  // missing); without an emitter nothing changes.
  void ApplyToEmitter();

  int32_t GetKeyCount() const { return m_keyCount; }

 protected:
  void OnInitDialog(wxInitDialogEvent& event) override;
  void OnColourChanged(wxColourPickerEvent& event) override;
  void OnGridCellChange(wxGridEvent& event) override;
  void OnGridSelectCell(wxGridEvent& event) override;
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

 private:
  // Paints a row from its cells, channels read as numbers cut to bytes.
  void PaintRowFromCells(int row);
};
