// The baker of render kind 0: every live particle becomes one flat textured
// quad, oriented by the system's orientation mode, sized, shifted by its
// pivot, turned by its angle, coloured and textured; with normals in the
// vertex format each quad gets a centre vertex and four triangles.
#pragma once

#include "orvane/collada/particlesystem/IParticleSystemBaker.h"

namespace orvane::collada::ps {

class CParticleSystemBillboardBaker : public IParticleSystemBaker {
 public:
  CParticleSystemBillboardBaker(CColladaParticleSystem* system, bool centreVertex);
  ~CParticleSystemBillboardBaker() override;

  // Index type 16-bit, empty ranges, and the shared index buffer of the
  // key of this baker's pattern.
  void bindIndexBuffer(CColladaParticleSystem* system, const scene::CMeshBuffer* mesh,
                       video::CPrimitiveStream& primitives) override;
  u32 bake(CColladaParticleSystem* system, const scene::CMeshBuffer* mesh, video::CVertexStreams* streams,
           u32 firstVertex, scene::CDynamicBuffer* dynamicBuffer) override;
  // 0, 1, 2, 0, 2, 3, or the fan 0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1 around a
  // centre vertex; answers the triangles per particle.
  u32 buildIndexPattern(const scene::CMeshBuffer* mesh) override;
  u32 getVertexCountPerParticle() const override { return hasCentreVertex ? 5 : 4; }
  u32 getIndexCountPerParticle() const override { return hasCentreVertex ? 12 : 6; }
  u32 getFreeTrail() const override { return 0; }

  // The half-width and half-height axes of the orientation modes 0 to 3
  // (zero in modes 4 and 5; other modes are taken as mode 0).
  void computeCameraAxes(const CColladaParticleSystem& system, core::vector3df& right, core::vector3df& up) const;

  const bool hasCentreVertex;

 private:
  CColladaParticleSystem* particleSystem = nullptr;
  const u32 indexBufferKey;
};

}  // namespace orvane::collada::ps
