// The size-animation dialog's behaviour over its form.
#include "EffectsWindow/SizeAnimDialogImpl.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <wx/choice.h>
#include <wx/grid.h>

#include "EffectsWindow/KeyGridCells.h"
#include "EffectsWindow/PSPropertiesParticle.h"
#include "ParticlesSystem/Animation/CPSAnim_Size.h"
#include "tbx/core/numberFormat.h"

namespace {

// Fills the key grid from the emitter's size track, corrects what is typed, and writes the rows
// back when asked. The grid is the working copy: moving, deleting and cloning keys change only its
// rows and m_keyCount, and ApplyKeys carries them to the track. Cells hold time in percent while
// the track holds it as a fraction, so the value is scaled on both ways. OnInitDialog must run
// first, as it sets the row count that the key buttons work with.
constexpr int kSizeColumns = 3;  // time, width, height

// The emitter is asked for anew on each use and not kept, so the dialog follows the page's present
// emitter. The result is empty when there is no page, and each caller tests it.
cindel::CEmitterInstancePtr SizePageEmitter() {
  PSPropertiesParticle* page = PSPropertiesParticle::GetSingleton();
  return page ? page->GetEmitter() : cindel::CEmitterInstancePtr();
}

// The number the text begins with; false when it begins with none.
bool SizeCellNumber(const wxString& text, double& value) {
  // The named string must outlive the parse, because end points into its buffer.
  const std::string narrow = text.utf8_string();
  const char* end = nullptr;
  const double read = tbx::ParseDouble(narrow.c_str(), &end);
  // A NaN has to be refused here: every comparison with it is false, so it would pass through the
  // limits in OnGridCellChange unchanged. On failure value is left as it was.
  if (end == narrow.c_str() || std::isnan(read)) return false;
  value = read;
  return true;
}

}  // namespace

SizeAnimDialogImpl::SizeAnimDialogImpl(wxWindow* parent) : SizeAnimDialog(parent) {}

void SizeAnimDialogImpl::SetRow(int row, int time, float width, float height) {
  m_grid->SetCellValue(row, 0, wxString::Format("%d", time));
  m_grid->SetCellValue(row, 1, tbx::FormatF(width));
  m_grid->SetCellValue(row, 2, tbx::FormatF(height));
}

void SizeAnimDialogImpl::OnInitDialog(wxInitDialogEvent& event) {
  const cindel::CEmitterInstancePtr emitter = SizePageEmitter();
  const cindel::CPSAnim_Size* track = emitter ? emitter->getSizeAnim() : nullptr;
  const int32_t count = track ? track->getNumKeyFrames() : 0;
  if (count > 0) {
    m_keyCount = count;
    // Done before the loop, which writes rows 0 to count - 1, and before the cursor is placed on
    // row m_keyCount; those rows must exist.
    KeepFreeKeyRow(m_grid, m_keyCount);
    for (int32_t key = 0; key < count; ++key) {
      float time = 0, width = 0, height = 0;
      track->getKeyFrame(key, time, width, height);
      // Rounds to a whole percent: 0.337 becomes 33.7, then 34.2, and shows as 34. The finite test
      // comes first because converting a NaN or an infinity to int is undefined.
      SetRow(key, std::isfinite(time) ? static_cast<int>(std::floor(time * 100 + 0.5f)) : 0, width, height);
    }
  } else {
    const float width = emitter ? emitter->getParticleWidth() : 0.0f;
    const float height = emitter ? emitter->getParticleHeight() : 0.0f;
    // Without stored keys the grid starts with two rows at time 0, both with the emitter's present
    // size. They exist only in the grid until they are applied.
    for (int row = 0; row < 2; ++row) SetRow(row, 0, width, height);
    m_keyCount = 2;
  }
  for (int col = 0; col < kSizeColumns; ++col) m_grid->SetReadOnly(0, col);
  for (int col = 1; col < kSizeColumns; ++col) m_grid->SetReadOnly(1, col);
  m_grid->ClearSelection();
  m_grid->SetGridCursor(m_keyCount, 0);
  m_choiceAnchor->SetSelection(emitter && emitter->getAnchorBottomMiddle() ? 1 : 0);
  event.Skip();
}

void SizeAnimDialogImpl::OnGridCellChange(wxGridEvent& event) {
  const int row = event.GetRow();
  const int col = event.GetCol();
  double value = 0;
  if (!SizeCellNumber(m_grid->GetCellValue(row, col), value)) {
    // For this event GetString holds the text from before the edit. Setting a cell from code
    // raises no new change event, so the handler does not call itself.
    m_grid->SetCellValue(row, col, event.GetString());
    event.Skip();
    return;
  }
  // With times 0, 50 and 100, typing 120 in row 1 gives 100 and typing 30 in row 2 gives 50. The
  // last key and rows below it have 100 as their upper limit.
  if (col == 0) {
    const double low = row > 0 ? KeyCellFloat(m_grid, row - 1, 0) : 0.0;
    const double high = row < m_keyCount - 1 ? KeyCellFloat(m_grid, row + 1, 0) : 100.0;
    value = std::min(std::max(value, low), high);
  }
  if (value < 0) value = 0;
  m_grid->SetCellValue(row, col, tbx::FormatG(value));
  event.Skip();
}

void SizeAnimDialogImpl::OnMoveUp(wxCommandEvent& event) {
  MoveKeyRowsUp(m_grid, m_keyCount, kSizeColumns - 1);
  event.Skip();
}

void SizeAnimDialogImpl::OnMoveDown(wxCommandEvent& event) {
  MoveKeyRowsDown(m_grid, m_keyCount, kSizeColumns - 1, true);
  event.Skip();
}

void SizeAnimDialogImpl::OnDeleteKey(wxCommandEvent& event) {
  m_keyCount = DeleteKeyRows(m_grid, m_keyCount, kSizeColumns);
  event.Skip();
}

void SizeAnimDialogImpl::OnCloneKey(wxCommandEvent& event) {
  m_keyCount = CloneKeyRows(m_grid, m_keyCount, kSizeColumns);
  event.Skip();
}

void SizeAnimDialogImpl::OnAnchorChoice(wxCommandEvent& event) {
  if (const cindel::CEmitterInstancePtr emitter = SizePageEmitter())
    emitter->setAnchorBottomMiddle(m_choiceAnchor->GetSelection() == 1);
  event.Skip();
}

// A cell that does not begin with a number keeps the key's value when the
// key existed, else it reads as 0.
void SizeAnimDialogImpl::ApplyKeys() {
  const cindel::CEmitterInstancePtr emitter = SizePageEmitter();
  if (!emitter) return;
  m_keyCount = CountTimedKeyRows(m_grid);
  KeepFreeKeyRow(m_grid, m_keyCount);
  cindel::CPSAnim_Size* track = emitter->getSizeAnim();
  if (track == nullptr) track = emitter->createSizeAnim();
  // The old keys are copied before setNumKeyFrames resizes the track. Each key takes three floats,
  // so key 2 starts at index 6.
  std::vector<float> previous(static_cast<size_t>(track->getNumKeyFrames()) * kSizeColumns, 0.0f);
  for (int32_t key = 0; key < track->getNumKeyFrames(); ++key) {
    float* old = &previous[static_cast<size_t>(key) * kSizeColumns];
    track->getKeyFrame(key, old[0], old[1], old[2]);
    // Old times are turned into percent to match the cells, since the write below scales every
    // time by 0.01.
    old[0] *= 100.0f;
  }
  track->setNumKeyFrames(m_keyCount);
  for (int32_t key = 0; key < m_keyCount; ++key) {
    float values[kSizeColumns] = {0, 0, 0};
    for (int col = 0; col < kSizeColumns; ++col) {
      double read = 0;
      // With two old keys previous holds 6 values. An unreadable cell of key 1 starts from index 3
      // and finds its old value; key 2 would start at 6, which is past the end, and keeps 0.
      if (SizeCellNumber(m_grid->GetCellValue(key, col), read))
        values[col] = static_cast<float>(read);
      else if (static_cast<size_t>(key) * kSizeColumns < previous.size())
        values[col] = previous[static_cast<size_t>(key) * kSizeColumns + col];
    }
    track->setKeyFrame(key, values[0] * 0.01f, values[1], values[2]);
  }
}

void SizeAnimDialogImpl::OnApply(wxCommandEvent& event) {
  ApplyKeys();
  event.Skip();
}

void SizeAnimDialogImpl::OnOk(wxCommandEvent& event) {
  ApplyKeys();
  Close(false);
  event.Skip();
}

// Drops only the grid's unapplied edits. Keys written by an earlier Apply and a changed anchor
// stay in the emitter.
void SizeAnimDialogImpl::OnCancel(wxCommandEvent& event) {
  Close(false);
  event.Skip();
}
