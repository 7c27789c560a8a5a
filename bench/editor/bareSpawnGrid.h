// The yardstick of the spawn manager's benchmarks: a bare wxGrid of the spawn
// manager's size filled with the same texts through SetCellValue alone.
#pragma once

#include <chrono>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/grid.h>

#include "wxToolkit.h"

namespace lanthorn::bench {

// Seconds to make and fill the bare grid of that many spawns and waves.
inline double FillBareSpawnGrid(int spawns, int waves) {
  const auto start = std::chrono::steady_clock::now();
  auto* frame = new wxFrame(nullptr, wxID_ANY, "bare grid");
  auto* grid = new wxGrid(frame, wxID_ANY);
  const int cols = 4 * spawns + 2;
  grid->CreateGrid(2 + waves, cols);
  for (int k = 0; k < spawns; ++k) {
    grid->SetCellValue(0, 4 * k, wxString::Format("%d_Spawn", k + 1));
    grid->SetCellValue(1, 4 * k, "Template");
    grid->SetCellValue(1, 4 * k + 1, "Delay");
    grid->SetCellValue(1, 4 * k + 2, "Run Waypoint");
  }
  grid->SetCellValue(0, cols - 2, "Extra");
  grid->SetCellValue(1, cols - 2, "EnemiesGroup");
  grid->SetCellValue(1, cols - 1, "Enemies < than");
  for (int r = 2; r < 2 + waves; ++r) {
    for (int k = 0; k < spawns; ++k) {
      grid->SetCellValue(r, 4 * k, "[none]");
      grid->SetCellValue(r, 4 * k + 1, "0");
      grid->SetCellValue(r, 4 * k + 2, "[none]");
    }
    grid->SetCellValue(r, cols - 2, "[none]");
    grid->SetCellValue(r, cols - 1, "1");
  }
  const double seconds = SecondsSince(start);
  frame->Destroy();
  wxTheApp->ProcessIdle();
  return seconds;
}

}  // namespace lanthorn::bench
