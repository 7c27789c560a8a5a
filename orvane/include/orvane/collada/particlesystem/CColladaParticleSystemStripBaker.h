// The baker of render kind 2: the particles, in drawing order, are the
// spine of one triangle strip; each gives a pair of vertices set apart
// across the ribbon by its width. Only the single ribbon is baked; a ribbon
// stops at 32768 particles, the most one 16-bit strip reaches.
#pragma once

#include <vector>

#include "orvane/collada/particlesystem/IParticleSystemBaker.h"

namespace orvane::collada::ps {

class CParticleSystemStripBaker : public IParticleSystemBaker {
 public:
  // The most particles of one ribbon.
  static constexpr u32 kMaxRibbonParticles = kSegmentVertices / 2;

  explicit CParticleSystemStripBaker(CColladaParticleSystem* system);
  ~CParticleSystemStripBaker() override;

  // Index type 16-bit, a triangle strip, and the shared index buffer of
  // strips (0, 1, 2, 3, ...).
  void bindIndexBuffer(CColladaParticleSystem* system, const scene::CMeshBuffer* mesh,
                       video::CPrimitiveStream& primitives) override;
  // Always from vertex 0 of the given streams; without the single ribbon
  // nothing is baked (said once per process).
  u32 bake(CColladaParticleSystem* system, const scene::CMeshBuffer* mesh, video::CVertexStreams* streams,
           u32 firstVertex, scene::CDynamicBuffer* dynamicBuffer) override;
  u32 buildIndexPattern(const scene::CMeshBuffer* mesh) override;
  u32 getVertexCountPerParticle() const override { return 2; }
  u32 getIndexCountPerParticle() const override { return 2; }
  // The first trail without points; kNoTrail when there is none.
  static constexpr u32 kNoTrail = 0xFFFF;
  u32 getFreeTrail() const override;
  u32 getTrailCount() const { return static_cast<u32>(trails.size()); }

 private:
  // A point of a particle's trail.
  struct STrailPoint {
    core::vector3df Position;
  };
  // Points reserved ahead in each trail.
  static constexpr s32 kReservedTrailPoints = 64;

  u32 bakeRibbon(CColladaParticleSystem& system, const SVertexWriter& writer);

  CColladaParticleSystem* particleSystem = nullptr;
  std::vector<std::vector<STrailPoint>> trails;
  bool mRibbonCutReported = false;
};

}  // namespace orvane::collada::ps
