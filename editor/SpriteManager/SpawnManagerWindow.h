// The spawn manager window, which edits the spawn waves of a level object.
// Its editor is not built yet: the window says so.
#pragma once

#include "WxEx/PendingFrame.h"

class CSpawnManagerWindow : public CPendingFrame {
 public:
  explicit CSpawnManagerWindow(wxWindow* parent)
      : CPendingFrame(parent, wxID_ANY, "Spawn Manager", "Level tool windows") {}

  // Reads the spawn data of the level manager's current object again.
  void Reload() {}
};
