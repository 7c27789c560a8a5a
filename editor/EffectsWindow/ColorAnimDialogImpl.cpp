// The colour-animation dialog's behaviour over its form.
#include "EffectsWindow/ColorAnimDialogImpl.h"

#include <algorithm>
#include <cmath>

#include <wx/clrpicker.h>
#include <wx/grid.h>

#include "EffectsWindow/KeyGridCells.h"
#include "EffectsWindow/PSPropertiesParticle.h"
#include "ParticlesSystem/Animation/CPSAnim_Color.h"

namespace {

constexpr int kChannelColumns = 4;  // A, R, G, B after the time column

int ColourByte(long value) { return static_cast<int>(std::clamp(value, 0L, 255L)); }
int ColourByte(float value) {
  return std::isfinite(value) ? static_cast<int>(std::clamp(value, 0.0f, 255.0f)) : 0;
}

double ColourLightness(int red, int green, int blue) {
  const int high = std::max({red, green, blue});
  const int low = std::min({red, green, blue});
  return (high / 255.0 + low / 255.0) * 0.5;
}

cindel::CEmitterInstancePtr ColourPageEmitter() {
  PSPropertiesParticle* page = PSPropertiesParticle::GetSingleton();
  return page ? page->GetEmitter() : cindel::CEmitterInstancePtr();
}

}  // namespace

ColorAnimDialogImpl::ColorAnimDialogImpl(wxWindow* parent)
    : ColorAnimDialog(parent, 1015, "Color Animation", wxDefaultPosition, wxSize(608, 330),
                      wxDEFAULT_DIALOG_STYLE) {}

void ColorAnimDialogImpl::SetRowValues(int row, int time, int alpha, int red, int green, int blue) {
  const int values[] = {time, alpha, red, green, blue};
  for (int col = 0; col < 5; ++col) m_grid->SetCellValue(row, col, wxString::Format("%d", values[col]));
}

void ColorAnimDialogImpl::SetRowColour(int row, const wxColour& colour) {
  const int red = colour.Red(), green = colour.Green(), blue = colour.Blue();
  const wxColour text = ColourLightness(red, green, blue) > 0.5 ? *wxBLACK : *wxWHITE;
  for (int col = 2; col <= 4; ++col) {
    m_grid->SetCellBackgroundColour(row, col, wxColour(red, green, blue));
    m_grid->SetCellTextColour(row, col, text);
  }
  const double p = colour.Alpha() / 255.0;
  const int overRed = static_cast<int>(red * p + (1 - p) * 255);
  const int overGreen = static_cast<int>(green * p + (1 - p) * 255);
  const int overBlue = static_cast<int>(blue * p + (1 - p) * 255);
  m_grid->SetCellBackgroundColour(row, 1, wxColour(overRed, overGreen, overBlue));
  m_grid->SetCellTextColour(row, 1,
                            ColourLightness(overRed, overGreen, overBlue) > 0.5 ? *wxBLACK : *wxWHITE);
  m_grid->ForceRefresh();
}

void ColorAnimDialogImpl::PaintRowFromCells(int row) {
  const int alpha = ColourByte(KeyCellFloat(m_grid, row, 1));
  const int red = ColourByte(KeyCellFloat(m_grid, row, 2));
  const int green = ColourByte(KeyCellFloat(m_grid, row, 3));
  const int blue = ColourByte(KeyCellFloat(m_grid, row, 4));
  SetRowColour(row, wxColour(red, green, blue, alpha));
}

void ColorAnimDialogImpl::OnInitDialog(wxInitDialogEvent& event) {
  const cindel::CEmitterInstancePtr emitter = ColourPageEmitter();
  const cindel::CPSAnim_Color* track = emitter ? emitter->getColorAnim() : nullptr;
  const int32_t count = track ? track->getNumKeyFrames() : 0;
  if (count > 0) {
    m_keyCount = count;
    KeepFreeKeyRow(m_grid, m_keyCount);
    for (int32_t key = 0; key < count; ++key) {
      float time = 0, red = 0, green = 0, blue = 0, alpha = 0;
      track->getKeyFrame(key, time, red, green, blue, alpha);
      const int a = ColourByte(std::trunc(alpha)), r = ColourByte(std::trunc(red));
      const int g = ColourByte(std::trunc(green)), b = ColourByte(std::trunc(blue));
      const int percent = std::isfinite(time) ? static_cast<int>(std::floor(time * 100 + 0.5f)) : 0;
      SetRowValues(key, percent, a, r, g, b);
      SetRowColour(key, wxColour(r, g, b, a));
    }
  } else {
    // Without keys both fixed keys start in the minimum start colour (white
    // without an emitter).
    const orvane::video::SColor start =
        emitter ? emitter->getMinStartColor() : orvane::video::SColor(255, 255, 255, 255);
    for (int row = 0; row < 2; ++row) {
      SetRowValues(row, 0, start.getAlpha(), start.getRed(), start.getGreen(), start.getBlue());
      SetRowColour(row, wxColour(start.getRed(), start.getGreen(), start.getBlue(), start.getAlpha()));
    }
    m_keyCount = 2;
  }
  for (int col = 0; col <= kChannelColumns; ++col) m_grid->SetReadOnly(0, col);
  for (int col = 1; col <= kChannelColumns; ++col) m_grid->SetReadOnly(1, col);
  m_grid->ClearSelection();
  m_grid->SetGridCursor(m_keyCount, 0);
  m_colourPicker->SetColour(wxColour(255, 255, 255, 255));
  event.Skip();
}

void ColorAnimDialogImpl::OnGridCellChange(wxGridEvent& event) {
  int row = event.GetRow();
  const int col = event.GetCol();
  if (row > m_keyCount) {
    // Keys follow each other: an edit below the row that takes the next key
    // is undone.
    m_grid->SetCellValue(row, col, wxEmptyString);
    event.Skip();
    return;
  }
  if (row == m_keyCount) {
    ++m_keyCount;
    KeepFreeKeyRow(m_grid, m_keyCount);
  }
  long value = KeyCellInt(m_grid, row, col);
  bool filled = false;
  auto fillEmptyChannels = [&](int except) {
    for (int channel = 1; channel <= kChannelColumns; ++channel)
      if (channel != except && m_grid->GetCellValue(row, channel).empty()) {
        m_grid->SetCellValue(row, channel, "255");
        filled = true;
      }
  };
  if (col >= 1) {
    value = ColourByte(value);
    if (m_grid->GetCellValue(row, 0).empty()) m_grid->SetCellValue(row, 0, "100");
    fillEmptyChannels(col);
  } else {
    const float low = row > 0 ? KeyCellFloat(m_grid, row - 1, 0) : 0.0f;
    const float high = row < m_keyCount - 1 ? KeyCellFloat(m_grid, row + 1, 0) : 100.0f;
    const double held =
        std::min(std::max(static_cast<double>(value), static_cast<double>(low)), static_cast<double>(high));
    value = static_cast<long>(held);
    fillEmptyChannels(-1);
  }
  if (filled) {
    const int alpha = ColourByte(KeyCellFloat(m_grid, row, 1)),
              red = ColourByte(KeyCellFloat(m_grid, row, 2));
    const int green = ColourByte(KeyCellFloat(m_grid, row, 3)),
              blue = ColourByte(KeyCellFloat(m_grid, row, 4));
    SetRowValues(row, static_cast<int>(KeyCellInt(m_grid, row, 0)), alpha, red, green, blue);
    SetRowColour(row, wxColour(red, green, blue, alpha));
  }
  m_grid->SetCellValue(row, col, wxString::Format("%ld", value));
  SetRowColour(row, wxColour(ColourByte(KeyCellInt(m_grid, row, 2)), ColourByte(KeyCellInt(m_grid, row, 3)),
                             ColourByte(KeyCellInt(m_grid, row, 4)), ColourByte(KeyCellInt(m_grid, row, 1))));
  event.Skip();
}

void ColorAnimDialogImpl::OnGridSelectCell(wxGridEvent& event) {
  const int row = event.GetRow();
  if (row >= 0 && row < m_keyCount)
    m_colourPicker->SetColour(
        wxColour(ColourByte(KeyCellInt(m_grid, row, 2)), ColourByte(KeyCellInt(m_grid, row, 3)),
                 ColourByte(KeyCellInt(m_grid, row, 4)), ColourByte(KeyCellInt(m_grid, row, 1))));
  event.Skip();
}

void ColorAnimDialogImpl::OnColourChanged(wxColourPickerEvent& event) {
  int row = m_grid->GetGridCursorRow();
  if (row < 2) return;  // the fixed keys take no colour from the picker
  if (row >= m_keyCount) {
    row = m_keyCount;
    ++m_keyCount;
  }
  const int time = static_cast<int>(KeyCellInt(m_grid, row, 0));
  const int alpha = ColourByte(KeyCellFloat(m_grid, row, 1));
  const wxColour picked = event.GetColour();
  SetRowValues(row, time, alpha, picked.Red(), picked.Green(), picked.Blue());
  SetRowColour(row, wxColour(picked.Red(), picked.Green(), picked.Blue(), alpha));
  KeepFreeKeyRow(m_grid, m_keyCount);
  event.Skip();
}

void ColorAnimDialogImpl::OnMoveUp(wxCommandEvent& event) {
  MoveKeyRowsUp(m_grid, m_keyCount, kChannelColumns, [this](int row, bool) { PaintRowFromCells(row); });
  event.Skip();
}

void ColorAnimDialogImpl::OnMoveDown(wxCommandEvent& event) {
  MoveKeyRowsDown(m_grid, m_keyCount, kChannelColumns, false,
                  [this](int row, bool) { PaintRowFromCells(row); });
  event.Skip();
}

// A row that no longer holds a key is painted opaque white.
void ColorAnimDialogImpl::OnDeleteKey(wxCommandEvent&) {
  m_keyCount = DeleteKeyRows(m_grid, m_keyCount, kChannelColumns + 1, [this](int row, bool holdsKey) {
    if (holdsKey)
      PaintRowFromCells(row);
    else
      SetRowColour(row, wxColour(255, 255, 255, 255));
  });
}

void ColorAnimDialogImpl::OnCloneKey(wxCommandEvent&) {
  m_keyCount = CloneKeyRows(m_grid, m_keyCount, kChannelColumns + 1,
                            [this](int row, bool) { PaintRowFromCells(row); });
}

void ColorAnimDialogImpl::ApplyToEmitter() {
  const cindel::CEmitterInstancePtr emitter = ColourPageEmitter();
  if (!emitter) return;
  m_emitter = emitter;
  cindel::CPSAnim_Color* track = emitter->getColorAnim();
  if (track == nullptr) track = emitter->createColorAnim();
  track->setNumKeyFrames(m_keyCount);
  // The key table holds every cell's number already: no cell goes through
  // text.
  const CKeyGridTable* table = KeyGridTable(m_grid);
  const auto cell = [this, table](int row, int col) {
    return table != nullptr ? table->GetNumber(row, col) : KeyCellFloat(m_grid, row, col);
  };
  for (int32_t key = 0; key < m_keyCount; ++key)
    track->setKeyFrame(key, cell(key, 0) * 0.01f, cell(key, 2), cell(key, 3), cell(key, 4), cell(key, 1));
}

void ColorAnimDialogImpl::OnApply(wxCommandEvent& event) {
  ApplyToEmitter();
  event.Skip();
}

void ColorAnimDialogImpl::OnOk(wxCommandEvent& event) {
  ApplyToEmitter();
  Close(false);
  event.Skip();
}

void ColorAnimDialogImpl::OnCancel(wxCommandEvent& event) {
  Close(false);
  event.Skip();
}
