// The tile tool: a click builds the navigation-mesh tile under the point into
// the tile builder's navigation mesh, a Shift-click removes it.
#pragma once

#include "NavMeshTileBuilder/SampleTool.h"

class Sample_TileMesh;

class NavMeshTileTool : public SampleTool {
 public:
  int Type() override { return SAMPLE_TOOL_TILE_EDIT; }
  // Acts only on a tile builder; any other builder leaves the tool idle.
  void Init(Sample* sample) override;
  void Reset() override {}
  void HandleClick(const float* pos, bool shift) override;
  void HandleStep() override {}
  void HandleUpdate(float /*dt*/) override {}
  void HandleRender() override {}
  void HandleRenderOverlay() override {}

 private:
  Sample_TileMesh* m_sample = nullptr;
};
