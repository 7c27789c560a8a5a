// The base of the navigation-mesh builders: the build settings, the input
// geometry they build from, the Detour navigation mesh they build and the
// tool that clicks act on.
#pragma once

#include <memory>

class InputGeometry;
class SampleTool;
class dtNavMesh;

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
  // Releases the navigation mesh and the tool.
  virtual ~Sample();
  Sample(const Sample&) = delete;
  Sample& operator=(const Sample&) = delete;

  // The fixed settings every export builds with.
  void ResetSettings();

  // Things derived from the settings; nothing here.
  virtual void HandleSettingsChanged() {}
  // After the tool changed; nothing here.
  virtual void HandleToolsChanged() {}
  virtual void HandleDebugMode(int /*mode*/) {}
  // Forwarded to the tool, when there is one.
  virtual void HandleClick(const float* pos, bool shift);
  virtual void HandleStep();
  // The builders draw nothing.
  virtual void HandleRender() {}
  virtual void HandleRenderOverlay() {}
  // Keeps the geometry to build from; the caller owns it.
  virtual void HandleMeshChanged(InputGeometry* geometry);
  // Builds the navigation mesh; nothing to build here.
  virtual bool HandleBuild() { return true; }

  virtual InputGeometry* GetInputGeom() const { return m_geom; }
  // The navigation mesh built, or null. A rebuild (a whole build, or a
  // click after the geometry or the cell size changed) sets a new mesh up
  // and invalidates the pointer.
  virtual dtNavMesh* GetNavMesh() { return m_navMesh.get(); }
  virtual const dtNavMesh* GetNavMesh() const { return m_navMesh.get(); }
  virtual float GetAgentRadius() const { return m_settings.agentRadius; }
  virtual float GetAgentHeight() const { return m_settings.agentHeight; }
  virtual float GetAgentClimb() const { return m_settings.agentMaxClimb; }
  // The geometry's bounds, or null without geometry.
  virtual const float* GetBoundsMin() const;
  virtual const float* GetBoundsMax() const;

  // Takes the tool (null for none) and binds it to this builder.
  void SetTool(std::unique_ptr<SampleTool> tool);
  SampleTool* GetTool() const { return m_tool.get(); }

  SSampleSettings& GetSettings() { return m_settings; }
  const SSampleSettings& GetSettings() const { return m_settings; }

 protected:
  struct SNavMeshFree {
    void operator()(dtNavMesh* mesh) const;
  };

  InputGeometry* m_geom = nullptr;
  std::unique_ptr<dtNavMesh, SNavMeshFree> m_navMesh;
  std::unique_ptr<SampleTool> m_tool;
  SSampleSettings m_settings{};
};
