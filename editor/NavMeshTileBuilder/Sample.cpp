// The builders' shared settings and input.
#include "NavMeshTileBuilder/Sample.h"

#include "NavMeshTileBuilder/InputGeometry.h"

Sample::Sample() { ResetSettings(); }

Sample::~Sample() = default;

void Sample::ResetSettings() {
  m_settings.cellSize = 0.2f;
  m_settings.cellHeight = 0.2f;
  m_settings.agentHeight = 1.8f;
  m_settings.agentRadius = 0.1f;
  m_settings.agentMaxClimb = 0.5f;
  m_settings.agentMaxSlope = 55.0f;
  m_settings.regionMinSize = 5;
  m_settings.regionMergeSize = 20;
  m_settings.edgeMaxLen = 12.0f;
  m_settings.edgeMaxError = 1.3f;
  m_settings.vertsPerPoly = 6.0f;
  m_settings.detailSampleDist = 6.0f;
  m_settings.detailSampleMaxError = 1.0f;
}

void Sample::HandleMeshChanged(InputGeometry* geometry) { m_geom = geometry; }

const float* Sample::GetBoundsMin() const { return m_geom != nullptr ? m_geom->GetMeshBoundsMin() : nullptr; }

const float* Sample::GetBoundsMax() const { return m_geom != nullptr ? m_geom->GetMeshBoundsMax() : nullptr; }
