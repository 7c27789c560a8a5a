// The baker of render kind 1: every live particle becomes a copy of the
// particle mesh, scaled from the mesh's reference extent to the particle's
// size, shifted by its pivot, turned by its own and the emitter's rotation
// and placed at the particle. The mesh must have 16-bit indices, at most
// 65536 vertices and every attribute the particle vertices take from it;
// another mesh is refused with an error line and nothing is drawn.
#pragma once

#include "orvane/collada/particlesystem/IParticleSystemBaker.h"

namespace orvane::collada::ps {

class CParticleSystemGeometryBaker : public IParticleSystemBaker {
 public:
  explicit CParticleSystemGeometryBaker(CColladaParticleSystem* system);
  ~CParticleSystemGeometryBaker() override;

  // An index buffer of the baker's own: the mesh's indices once per possible
  // particle, each copy offset by its first vertex modulo 65536.
  void bindIndexBuffer(CColladaParticleSystem* system, const scene::CMeshBuffer* mesh,
                       video::CPrimitiveStream& primitives) override;
  u32 bake(CColladaParticleSystem* system, const scene::CMeshBuffer* mesh, video::CVertexStreams* streams,
           u32 firstVertex, scene::CDynamicBuffer* dynamicBuffer) override;
  // The mesh's vertex and index counts and its indices; 0 (both counts 0)
  // for a refused mesh.
  u32 buildIndexPattern(const scene::CMeshBuffer* mesh) override;
  u32 getVertexCountPerParticle() const override { return verticesPerParticle; }
  u32 getIndexCountPerParticle() const override { return indicesPerParticle; }
  u32 getFreeTrail() const override { return 0; }

 private:
  u32 verticesPerParticle = 0;
  u32 indicesPerParticle = 0;
};

}  // namespace orvane::collada::ps
