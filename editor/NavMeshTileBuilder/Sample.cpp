// The builders' shared settings and input, and the tool they hand clicks to.
#include "NavMeshTileBuilder/Sample.h"

#include <utility>

#include <recastnavigation/DetourNavMesh.h>

#include "NavMeshTileBuilder/InputGeometry.h"
#include "NavMeshTileBuilder/SampleTool.h"

// Detour allocates the mesh with dtAllocNavMesh, so it has to go back through dtFreeNavMesh; plain
// delete would not match that allocation.
void Sample::SNavMeshFree::operator()(dtNavMesh* mesh) const { dtFreeNavMesh(mesh); }

Sample::Sample() { ResetSettings(); }

// A derived builder's part is already destroyed when this body runs, so virtual calls made from
// here on reach only Sample's own versions.
Sample::~Sample() {
  // The tool goes first: it refers to this builder.
  m_tool.reset();
  m_navMesh.reset();
}

void Sample::ResetSettings() {
  m_settings.cellSize = 0.2f;
  m_settings.cellHeight = 0.2f;
  m_settings.agentHeight = 1.8f;
  m_settings.agentRadius = 0.1f;
  m_settings.agentMaxClimb = 0.5f;
  m_settings.agentMaxSlope = 55.0f;
  // Both region sizes are edge lengths in cells; Sample_TileMesh::ComputeConfig squares them into
  // areas, 5 giving 25 cells and 20 giving 400.
  m_settings.regionMinSize = 5;
  m_settings.regionMergeSize = 20;
  m_settings.edgeMaxLen = 12.0f;
  m_settings.edgeMaxError = 1.3f;
  m_settings.vertsPerPoly = 6.0f;
  m_settings.detailSampleDist = 6.0f;
  m_settings.detailSampleMaxError = 1.0f;
}

void Sample::HandleClick(const float* pos, bool shift) {
  if (m_tool) m_tool->HandleClick(pos, shift);
}

void Sample::HandleStep() {
  if (m_tool) m_tool->HandleStep();
}

// Only the pointer changes here; a navigation mesh built earlier stays until the next build.
void Sample::HandleMeshChanged(InputGeometry* geometry) { m_geom = geometry; }

const float* Sample::GetBoundsMin() const { return m_geom != nullptr ? m_geom->GetMeshBoundsMin() : nullptr; }

const float* Sample::GetBoundsMax() const { return m_geom != nullptr ? m_geom->GetMeshBoundsMax() : nullptr; }

// The assignment destroys the previous tool before the new one is bound.
void Sample::SetTool(std::unique_ptr<SampleTool> tool) {
  m_tool = std::move(tool);
  if (m_tool) m_tool->Init(this);
}
