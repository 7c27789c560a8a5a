// The base of the navigation-mesh builders: the build settings and the input
// geometry they build from.
#pragma once

class InputGeometry;

// Build settings in navigation units (cells, agent, regions, edges, detail).
struct SSampleSettings {
  float cellSize;
  float cellHeight;
  float agentHeight;
  float agentRadius;
  float agentMaxClimb;
  float agentMaxSlope;  // degrees
  float regionMinSize;
  float regionMergeSize;
  float edgeMaxLen;
  float edgeMaxError;
  float vertsPerPoly;
  float detailSampleDist;
  float detailSampleMaxError;
};

class Sample {
 public:
  Sample();
  virtual ~Sample();
  Sample(const Sample&) = delete;
  Sample& operator=(const Sample&) = delete;

  // The fixed settings every export builds with.
  void ResetSettings();
  // Keeps the geometry to build from; the caller owns it.
  virtual void HandleMeshChanged(InputGeometry* geometry);

  InputGeometry* GetInputGeom() const { return m_geom; }
  SSampleSettings& GetSettings() { return m_settings; }
  const SSampleSettings& GetSettings() const { return m_settings; }
  float GetAgentRadius() const { return m_settings.agentRadius; }
  float GetAgentHeight() const { return m_settings.agentHeight; }
  float GetAgentClimb() const { return m_settings.agentMaxClimb; }
  // The geometry's bounds, or null without geometry.
  const float* GetBoundsMin() const;
  const float* GetBoundsMax() const;

 protected:
  InputGeometry* m_geom = nullptr;
  SSampleSettings m_settings{};
};
