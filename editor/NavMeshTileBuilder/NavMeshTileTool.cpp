// Single-tile building by clicks.
#include "NavMeshTileBuilder/NavMeshTileTool.h"

#include "NavMeshTileBuilder/Sample_TileMesh.h"

// Each call replaces the builder held before, so a null or different sample leaves the tool with
// none.
void NavMeshTileTool::Init(Sample* sample) { m_sample = dynamic_cast<Sample_TileMesh*>(sample); }

void NavMeshTileTool::HandleClick(const float* pos, bool shift) {
  if (m_sample == nullptr) return;
  if (shift)
    m_sample->RemoveTile(pos);
  else
    m_sample->BuildTile(pos);
}
