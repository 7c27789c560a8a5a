// The coordinate-system influence dialog: for position, rotation and scale,
// the keys of how strongly the particle page's emitter's particles follow
// the emitter's own coordinate system (local weight 0..1; the world weight
// is its complement) over the particle's life. One grid per channel, only
// the chosen one shown; with "Edit all grids" ticked every edit is copied
// into the other two. The keys reach the emitter on "Apply" and "Ok" only.
#pragma once

#include <cstdint>
#include <vector>

#include "EffectsWindow/CSInfluenceDialog.h"
#include "ParticlesSystem/EmitterInstance.h"

namespace cindel {

class CSInfluenceDialogImpl : public CSInfluenceDialog {
 public:
  explicit CSInfluenceDialogImpl(wxWindow* parent);

  // Fills the three grids from the emitter's influence track.
  void LoadGrids();
  // Shows the grid, counting its keys.
  void SelectGrid(wxGrid* grid);
  // Replaces the hidden grids' contents by the visible grid's keys.
  void CopyCurrentGridToOthers();
  // Writes the three grids into the emitter's influence track; without an
  // emitter or track nothing changes.
  void ApplyToEmitter();

  int32_t GetKeyCount() const { return m_keyCount; }
  wxGrid* GetCurrentGrid() const { return m_currentGrid; }

 protected:
  void OnClose(wxCloseEvent& event) override;
  void OnInitDialog(wxInitDialogEvent& event) override;
  void OnGridCellChange(wxGridEvent& event) override;
  void OnMoveUp(wxCommandEvent& event) override;
  void OnMoveDown(wxCommandEvent& event) override;
  void OnClone(wxCommandEvent& event) override;
  void OnDelete(wxCommandEvent& event) override;
  void OnTransformChoice(wxCommandEvent& event) override;
  void OnEditAllGrids(wxCommandEvent& event) override;
  void OnApply(wxCommandEvent& event) override;
  void OnOk(wxCommandEvent& event) override;
  void OnCancel(wxCommandEvent& event) override;

  CEmitterInstancePtr m_emitter;
  // Rows of the visible grid from the top that hold keys.
  int32_t m_keyCount = 0;
  wxGrid* m_currentGrid = nullptr;

 private:
  // The grids in channel order: position, rotation, scale.
  wxGrid* ChannelGrid(int channel) const;
  // The selected rows of the visible grid, or its cursor's row (then
  // selected), in ascending order.
  std::vector<int> RowsToEdit();
  // The common end of the key buttons.
  void FinishKeyEdit();
};

}  // namespace cindel
