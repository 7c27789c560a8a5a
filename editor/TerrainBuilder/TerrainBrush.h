// The terrain brush's tool settings that the terrain scene node reads while
// it draws: the current brush command and the parameter slots of that
// command, in the order of its integer, colour and boolean parameters.
#pragma once

#include <array>
#include <cstdint>

#include "orvane/core/SColor.h"

class CTerrainBrush {
 public:
  static constexpr int kIntSlots = 4;
  static constexpr int kColorSlots = 3;
  static constexpr int kBoolSlots = 4;

  // Brush command ids the scene node draws for.
  static constexpr int kTilePaint = 8;
  static constexpr int kEraseTile = 9;
  static constexpr int kPaintCollision = 12;
  static constexpr int kForceExport = 13;

  // 0: no command.
  void SetCommand(int id) { m_CommandId = id; }
  int GetCommandId() const { return m_CommandId; }

  // Slots outside the arrays are ignored (set) or read as the start value.
  void SetIntValue(int i, int32_t value) {
    if (i >= 0 && i < kIntSlots) m_IntValues[static_cast<size_t>(i)] = value;
  }
  int32_t GetIntValue(int i) const { return i >= 0 && i < kIntSlots ? m_IntValues[static_cast<size_t>(i)] : 0; }
  void SetColorValue(int i, orvane::video::SColor colour) {
    if (i >= 0 && i < kColorSlots) m_ColorValues[static_cast<size_t>(i)] = colour;
  }
  orvane::video::SColor GetColor(int i) const {
    return i >= 0 && i < kColorSlots ? m_ColorValues[static_cast<size_t>(i)] : orvane::video::SColor(255, 255, 255, 255);
  }
  void SetBoolValue(int i, bool value) {
    if (i >= 0 && i < kBoolSlots) m_BoolValues[static_cast<size_t>(i)] = value ? 1 : 0;
  }
  bool GetBoolValue(int i) const { return i >= 0 && i < kBoolSlots && m_BoolValues[static_cast<size_t>(i)] != 0; }
  void ToggleBoolValue(int i) { SetBoolValue(i, !GetBoolValue(i)); }

 private:
  std::array<int32_t, kIntSlots> m_IntValues{};
  std::array<orvane::video::SColor, kColorSlots> m_ColorValues{
      orvane::video::SColor(255, 255, 255, 255), orvane::video::SColor(255, 255, 255, 255),
      orvane::video::SColor(255, 255, 255, 255)};
  std::array<uint8_t, kBoolSlots> m_BoolValues{};
  int m_CommandId = 0;
};
