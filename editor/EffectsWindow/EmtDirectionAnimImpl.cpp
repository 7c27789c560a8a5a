// The direction-animation dialog's behaviour over its form.
#include "EffectsWindow/EmtDirectionAnimImpl.h"

#include <algorithm>
#include <cmath>

#include <wx/grid.h>

#include "EffectsWindow/KeyGridCells.h"
#include "EffectsWindow/PSPropertiesParticle.h"
#include "ParticlesSystem/Animation/CPSAnim_Dir.h"
#include "tbx/core/numberFormat.h"

namespace {

// Loads the emitter's direction track into the grid, lets the user edit the keys there, and writes
// them back on apply. The grid is the working copy: row commands change its cells and m_keyCount,
// while the emitter stays as it was until ApplyToEmitter runs. Times are percent in the grid and
// fractions in the track, so loading multiplies by 100 and applying by 0.01. The emitter is looked
// up through the particle page each time, and may be null.
constexpr int kDirectionColumns = 4;  // time, X, Y, Z

cindel::CEmitterInstancePtr DirectionPageEmitter() {
  PSPropertiesParticle* page = PSPropertiesParticle::GetSingleton();
  return page ? page->GetEmitter() : cindel::CEmitterInstancePtr();
}

}  // namespace

EmtDirectionAnimImpl::EmtDirectionAnimImpl(wxWindow* parent)
    : EmtDirectionAnimDialog(parent, wxID_ANY, "Direction Animation", wxDefaultPosition, wxSize(524, 313),
                             wxDEFAULT_DIALOG_STYLE) {}

// SetCellValue raises no cell-change event, so these values do not pass through the clamping in
// OnGridCellChange.
void EmtDirectionAnimImpl::SetRowValues(int row, int time, float x, float y, float z) {
  m_grid->SetCellValue(row, 0, wxString::Format("%d", time));
  const float components[] = {x, y, z};
  for (int col = 1; col <= 3; ++col) m_grid->SetCellValue(row, col, tbx::FormatF(components[col - 1]));
}

void EmtDirectionAnimImpl::OnInitDialog(wxInitDialogEvent& event) {
  const cindel::CEmitterInstancePtr emitter = DirectionPageEmitter();
  const cindel::CPSAnim_Dir* track = emitter ? emitter->getDirAnim() : nullptr;
  const int32_t count = track ? track->getNumKeyFrames() : 0;
  if (count > 0) {
    m_keyCount = count;
    // The grid must have a row for each key before the loop fills them, and one more for the
    // cursor set below.
    KeepFreeKeyRow(m_grid, m_keyCount);
    for (int32_t key = 0; key < count; ++key) {
      float time = 0, x = 0, y = 0, z = 0;
      track->getKeyFrame(key, time, x, y, z);
      // Rounds to the nearest whole percent: 0.337 gives 33.7, then 34.2, then 34. A time that is
      // not finite becomes 0, since converting it to int would be undefined.
      SetRowValues(key, std::isfinite(time) ? static_cast<int>(std::floor(time * 100 + 0.5f)) : 0, x, y, z);
    }
  } else {
    const orvane::core::vector3df direction =
        emitter ? emitter->getDirection() : orvane::core::vector3df(0, 0, 0);
    // Without stored keys, both fixed keys start at time 0 with the emitter's constant direction,
    // or with zeros when there is no emitter.
    for (int row = 0; row < 2; ++row) SetRowValues(row, 0, direction.X, direction.Y, direction.Z);
    m_keyCount = 2;
  }
  // Read-only stops the cell editor, not SetCellValue, so code can still fill these cells.
  for (int col = 0; col < kDirectionColumns; ++col) m_grid->SetReadOnly(0, col);
  for (int col = 1; col < kDirectionColumns; ++col) m_grid->SetReadOnly(1, col);
  m_grid->ClearSelection();
  m_grid->SetGridCursor(m_keyCount, 0);
  event.Skip();
}

void EmtDirectionAnimImpl::OnGridCellChange(wxGridEvent& event) {
  const int row = event.GetRow();
  const int col = event.GetCol();
  float value = KeyCellFloat(m_grid, row, col);
  if (col == 0) {
    // A time is held between its neighbours' times, which keeps the keys in order: between 20 and
    // 60, a typed 75 becomes 60. Row 0 has 0 as its lower bound, and from the last key on the
    // upper bound is 100.
    const float low = row > 0 ? KeyCellFloat(m_grid, row - 1, 0) : 0.0f;
    const float high = row < m_keyCount - 1 ? KeyCellFloat(m_grid, row + 1, 0) : 100.0f;
    value = std::min(std::max(value, low), high);
  }
  m_grid->SetCellValue(row, col, tbx::FormatG(value));
  event.Skip();
}

void EmtDirectionAnimImpl::OnMoveUp(wxCommandEvent& event) {
  // The move commands take the index of the last column, 3, whereas delete and clone take the
  // number of columns, 4.
  MoveKeyRowsUp(m_grid, m_keyCount, kDirectionColumns - 1);
  event.Skip();
}

void EmtDirectionAnimImpl::OnMoveDown(wxCommandEvent& event) {
  // Visiting the selection from its last entry lets neighbours move together: with rows 2 and 3
  // selected in that order, 3 goes to 4 before 2 goes to 3.
  MoveKeyRowsDown(m_grid, m_keyCount, kDirectionColumns - 1, true);
  event.Skip();
}

void EmtDirectionAnimImpl::OnDeleteKey(wxCommandEvent&) {
  m_keyCount = DeleteKeyRows(m_grid, m_keyCount, kDirectionColumns);
}

void EmtDirectionAnimImpl::OnCloneKey(wxCommandEvent&) {
  m_keyCount = CloneKeyRows(m_grid, m_keyCount, kDirectionColumns);
}

void EmtDirectionAnimImpl::ApplyToEmitter() {
  const cindel::CEmitterInstancePtr emitter = DirectionPageEmitter();
  if (!emitter) return;
  // Rows typed below the known keys are picked up here. With times in rows 0 to 4 and none in row
  // 5, the count is 5, whatever the later rows hold.
  m_keyCount = CountTimedKeyRows(m_grid);
  KeepFreeKeyRow(m_grid, m_keyCount);
  m_emitter = emitter;
  cindel::CPSAnim_Dir* track = emitter->getDirAnim();
  if (track == nullptr) track = emitter->createDirAnim();
  // The track gets its size first, so that each index written by the loop exists.
  track->setNumKeyFrames(m_keyCount);
  // A time of 25 in the grid is stored as 0.25.
  for (int32_t key = 0; key < m_keyCount; ++key)
    track->setKeyFrame(key, KeyCellFloat(m_grid, key, 0) * 0.01f, KeyCellFloat(m_grid, key, 1),
                       KeyCellFloat(m_grid, key, 2), KeyCellFloat(m_grid, key, 3));
}

void EmtDirectionAnimImpl::OnApply(wxCommandEvent& event) {
  ApplyToEmitter();
  event.Skip();
}

void EmtDirectionAnimImpl::OnOk(wxCommandEvent& event) {
  ApplyToEmitter();
  Close(false);
  event.Skip();
}

// Edits since the last apply are dropped with the grid; keys already applied stay in the emitter.
void EmtDirectionAnimImpl::OnCancel(wxCommandEvent& event) {
  Close(false);
  event.Skip();
}
