// The per-frame list of debug drawings in window coordinates. Nothing queues
// drawings yet (the drawing commands come with the full display), so the list
// this object keeps is always empty.
#pragma once

namespace tbx {

class DebugDisplay {
 public:
  DebugDisplay();
  ~DebugDisplay();
  DebugDisplay(const DebugDisplay&) = delete;
  DebugDisplay& operator=(const DebugDisplay&) = delete;

  // The one display; null while none exists.
  static DebugDisplay* GetInstance();

  // Discards the previous frame's drawings; there are none to discard yet.
  void Clear() {}
};

}  // namespace tbx
