// The influence dialog's behaviour over its form.
#include "EffectsWindow/CSInfluenceDialogImpl.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/grid.h>

#include "EffectsWindow/KeyGridCells.h"
#include "EffectsWindow/PSPropertiesParticle.h"
#include "ParticlesSystem/Animation/CPSAnim_CSInfluences.h"
#include "tbx/core/numberFormat.h"

namespace cindel {

namespace {

constexpr int kInfluenceColumns = 3;  // time, local weight, world weight

// Rows from the top whose time cell is not empty.
int32_t InfluenceKeyRows(const wxGrid* grid) {
  int32_t count = 0;
  while (count < grid->GetNumberRows() && !grid->GetCellValue(count, 0).empty()) ++count;
  return count;
}

// Empties every cell of the grid.
void EmptyInfluenceGrid(wxGrid* grid) {
  for (int row = 0; row < grid->GetNumberRows(); ++row)
    for (int col = 0; col < kInfluenceColumns; ++col) grid->SetCellValue(row, col, wxEmptyString);
}

// At least `rows` rows in the grid.
void HoldInfluenceRows(wxGrid* grid, int rows) {
  if (grid->GetNumberRows() < rows) grid->AppendRows(rows - grid->GetNumberRows());
}

wxString InfluenceNumber(double value) { return wxString::FromUTF8(tbx::FormatG(value)); }

}  // namespace

CSInfluenceDialogImpl::CSInfluenceDialogImpl(wxWindow* parent)
    : CSInfluenceDialog(parent, wxID_ANY, "Local/World Coordinate System Influence", wxDefaultPosition,
                        wxSize(564, 235), wxDEFAULT_DIALOG_STYLE) {}

wxGrid* CSInfluenceDialogImpl::ChannelGrid(int channel) const {
  wxGrid* grids[] = {m_gridPosition, m_gridRotation, m_gridScale};
  return grids[channel];
}

void CSInfluenceDialogImpl::LoadGrids() {
  const CPSAnim_CSInfluences* track = m_emitter ? m_emitter->getCSInfluences() : nullptr;
  for (int channel = 0; channel < 3; ++channel) {
    wxGrid* grid = ChannelGrid(channel);
    EmptyInfluenceGrid(grid);
    if (track == nullptr) continue;
    const int32_t keys = track->getNumKeys(channel);
    HoldInfluenceRows(grid, keys + 1);
    for (int32_t key = 0; key < keys; ++key) {
      const float local = track->getLocalWeight(channel, key);
      grid->SetCellValue(key, 0, InfluenceNumber(std::floor(track->getKeyTime(channel, key) * 100 + 0.5f)));
      grid->SetCellValue(key, 1, InfluenceNumber(local));
      grid->SetCellValue(key, 2, InfluenceNumber(1 - local));
    }
  }
}

void CSInfluenceDialogImpl::SelectGrid(wxGrid* grid) {
  if (grid == nullptr || grid == m_currentGrid) return;
  m_currentGrid = grid;
  for (int channel = 0; channel < 3; ++channel) {
    ChannelGrid(channel)->Hide();
    ChannelGrid(channel)->Enable(false);
  }
  grid->Show();
  grid->Enable(true);
  m_keyCount = InfluenceKeyRows(grid);
  HoldInfluenceRows(grid, m_keyCount + 1);
  grid->ClearSelection();
  grid->SetGridCursor(m_keyCount, 0);
  Layout();
}

void CSInfluenceDialogImpl::CopyCurrentGridToOthers() {
  for (int channel = 0; channel < 3; ++channel) {
    wxGrid* grid = ChannelGrid(channel);
    if (grid == m_currentGrid) continue;
    EmptyInfluenceGrid(grid);
    HoldInfluenceRows(grid, m_keyCount + 1);
    for (int row = 0; row < m_keyCount; ++row)
      for (int col = 0; col < kInfluenceColumns; ++col)
        grid->SetCellValue(row, col, m_currentGrid->GetCellValue(row, col));
  }
}

void CSInfluenceDialogImpl::OnInitDialog(wxInitDialogEvent& event) {
  for (int channel = 0; channel < 3; ++channel) EmptyInfluenceGrid(ChannelGrid(channel));
  PSPropertiesParticle* page = PSPropertiesParticle::GetSingleton();
  m_emitter = page ? page->GetEmitter() : CEmitterInstancePtr();
  LoadGrids();
  m_choiceTransform->SetSelection(0);
  m_currentGrid = nullptr;
  SelectGrid(m_gridPosition);
  for (wxGrid* other : {m_gridRotation, m_gridScale}) {
    other->SetSize(m_gridPosition->GetSize());
    other->SetPosition(m_gridPosition->GetPosition());
  }
  for (int channel = 0; channel < 3; ++channel) ChannelGrid(channel)->SetReadOnly(0, 0);
  event.Skip();
}

void CSInfluenceDialogImpl::OnGridCellChange(wxGridEvent& event) {
  wxGrid* grid = m_currentGrid;
  const int row = event.GetRow();
  const int col = event.GetCol();
  if (grid == nullptr || row > m_keyCount) {
    // Keys follow each other: an edit below the row of the next key is
    // undone.
    if (grid) grid->SetCellValue(row, col, wxEmptyString);
    event.Skip();
    return;
  }
  float value = KeyCellFloat(grid, row, col);
  const bool newKey = row == m_keyCount;
  if (newKey) {
    ++m_keyCount;
    HoldInfluenceRows(grid, m_keyCount + 1);
  }
  if (col == 0) {
    const float low = row > 0 ? KeyCellFloat(grid, row - 1, 0) : 0.0f;
    const float high = row < m_keyCount - 1 ? KeyCellFloat(grid, row + 1, 0) : 100.0f;
    value = std::min(std::max(low, value), high);
    grid->SetCellValue(row, 0, InfluenceNumber(value));
    if (newKey) {
      grid->SetCellValue(row, 1, "0");
      grid->SetCellValue(row, 2, "1");
    }
  } else {
    value = std::min(std::max(0.0f, value), 1.0f);
    grid->SetCellValue(row, 3 - col, InfluenceNumber(1 - value));
    if (newKey) grid->SetCellValue(row, 0, "100");
  }
  if (m_checkBoxEditAll->GetValue())
    for (int channel = 0; channel < 3; ++channel) {
      wxGrid* other = ChannelGrid(channel);
      if (other == grid) continue;
      HoldInfluenceRows(other, row + 2);
      for (int cell = 0; cell < kInfluenceColumns; ++cell)
        other->SetCellValue(row, cell, grid->GetCellValue(row, cell));
    }
  event.Skip();
}

std::vector<int> CSInfluenceDialogImpl::RowsToEdit() {
  wxArrayInt selected = m_currentGrid->GetSelectedRows();
  if (selected.empty()) {
    m_currentGrid->SelectRow(m_currentGrid->GetGridCursorRow(), false);
    selected = m_currentGrid->GetSelectedRows();
  }
  std::vector<int> rows(selected.begin(), selected.end());
  std::sort(rows.begin(), rows.end());
  return rows;
}

void CSInfluenceDialogImpl::FinishKeyEdit() {
  if (m_checkBoxEditAll->GetValue()) CopyCurrentGridToOthers();
  m_currentGrid->ForceRefresh();
}

void CSInfluenceDialogImpl::OnMoveUp(wxCommandEvent& event) {
  if (m_currentGrid == nullptr) return;
  std::vector<int> rows = RowsToEdit();
  for (size_t i = 0; i < rows.size(); ++i) {
    const int row = rows[i];
    if (row == 0 || row >= m_keyCount) continue;
    SwapKeyCells(m_currentGrid, row, row - 1, 1, 2);
    rows[i] = row - 1;
    auto other = std::find(rows.begin(), rows.end(), row - 1);
    if (other != rows.end() && other != rows.begin() + static_cast<std::ptrdiff_t>(i))
      *other = row;
    else
      m_currentGrid->DeselectRow(row);
    m_currentGrid->SelectRow(row - 1, true);
  }
  FinishKeyEdit();
  event.Skip();
}

void CSInfluenceDialogImpl::OnMoveDown(wxCommandEvent& event) {
  if (m_currentGrid == nullptr) return;
  std::vector<int> rows = RowsToEdit();
  for (size_t i = rows.size(); i-- > 0;) {
    const int row = rows[i];
    if (row >= m_keyCount - 1) continue;
    SwapKeyCells(m_currentGrid, row, row + 1, 1, 2);
    rows[i] = row + 1;
    for (size_t j = 0; j < rows.size(); ++j)
      if (j != i && rows[j] == row + 1) rows[j] = row;
  }
  m_currentGrid->ClearSelection();
  for (int row : rows) m_currentGrid->SelectRow(row, true);
  FinishKeyEdit();
  event.Skip();
}

void CSInfluenceDialogImpl::OnClone(wxCommandEvent& event) {
  if (m_currentGrid == nullptr) return;
  std::vector<int> rows = RowsToEdit();
  HoldInfluenceRows(m_currentGrid, static_cast<int>(rows.size()) + m_keyCount + 1);
  bool cloned = false;
  for (size_t i = rows.size(); i-- > 0;) {
    const int row = rows[i];
    if (row >= m_keyCount) continue;
    for (int s = m_keyCount - 1; s >= row; --s)
      for (int col = 0; col < kInfluenceColumns; ++col)
        m_currentGrid->SetCellValue(s + 1, col, m_currentGrid->GetCellValue(s, col));
    ++m_keyCount;
    for (size_t j = i + 1; j < rows.size(); ++j) ++rows[j];
    cloned = true;
  }
  m_currentGrid->ClearSelection();
  if (cloned) {
    bool first = true;
    for (int row : rows) {
      if (row + 1 < m_currentGrid->GetNumberRows()) m_currentGrid->SelectRow(row + 1, !first);
      first = false;
    }
  }
  FinishKeyEdit();
  event.Skip();
}

void CSInfluenceDialogImpl::OnDelete(wxCommandEvent& event) {
  if (m_currentGrid == nullptr || m_keyCount == 1) return;
  const std::vector<int> rows = RowsToEdit();
  for (size_t i = rows.size(); i-- > 0;) {
    const int row = rows[i];
    if (row == 0 || row >= m_keyCount || m_keyCount == 1) continue;
    for (int s = row; s < m_keyCount - 1; ++s)
      for (int col = 0; col < kInfluenceColumns; ++col)
        m_currentGrid->SetCellValue(s, col, m_currentGrid->GetCellValue(s + 1, col));
    --m_keyCount;
    for (int col = 0; col < kInfluenceColumns; ++col)
      m_currentGrid->SetCellValue(m_keyCount, col, wxEmptyString);
  }
  m_currentGrid->ClearSelection();
  FinishKeyEdit();
  event.Skip();
}

void CSInfluenceDialogImpl::OnTransformChoice(wxCommandEvent& event) {
  const int choice = m_choiceTransform->GetSelection();
  if (choice >= 0 && choice < 3) SelectGrid(ChannelGrid(choice));
  event.Skip();
}

void CSInfluenceDialogImpl::OnEditAllGrids(wxCommandEvent& event) {
  if (m_checkBoxEditAll->GetValue() && m_currentGrid) CopyCurrentGridToOthers();
  event.Skip();
}

void CSInfluenceDialogImpl::ApplyToEmitter() {
  PSPropertiesParticle* page = PSPropertiesParticle::GetSingleton();
  if (!page || !page->GetEmitter() || page->GetEmitter() != m_emitter) return;
  CPSAnim_CSInfluences* track = m_emitter->getCSInfluences();
  if (track == nullptr) return;
  for (int channel = 0; channel < 3; ++channel) {
    const wxGrid* grid = ChannelGrid(channel);
    const int32_t keys = InfluenceKeyRows(grid);
    track->setNumKeys(channel, keys);
    for (int32_t key = 0; key < keys; ++key) {
      track->setKeyTime(channel, key, std::floor(KeyCellFloat(grid, key, 0) + 0.5f) / 100);
      track->setLocalWeight(channel, key, KeyCellFloat(grid, key, 1));
    }
  }
}

void CSInfluenceDialogImpl::OnApply(wxCommandEvent& event) {
  ApplyToEmitter();
  event.Skip();
}

void CSInfluenceDialogImpl::OnOk(wxCommandEvent& event) {
  ApplyToEmitter();
  Close(false);
  event.Skip();
}

void CSInfluenceDialogImpl::OnCancel(wxCommandEvent& event) {
  Close(false);
  event.Skip();
}

void CSInfluenceDialogImpl::OnClose(wxCloseEvent& event) { event.Skip(); }

}  // namespace cindel
