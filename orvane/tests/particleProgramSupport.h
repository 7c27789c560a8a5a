// A small particle program for the particle scene node's tests and
// benchmarks: each lane holds a position, a velocity and an age; killing
// ages every particle by the "update.dt" step and kills those at or past the
// lifetime; emitting places particle n at a point the test chooses; each
// particle becomes a square of four vertices (position and colour) around
// its position. Calls are recorded when asked.
#pragma once

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "orvane/core/vector3d.h"
#include "orvane/scene/IParticleProgram.h"
#include "orvane/video/CVertexStreams.h"
#include "orvane/core/SColor.h"
#include "orvane/scene/CMeshBuffer.h"
#include "orvane/scene/CSimpleMesh.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CMaterialVertexAttributeMap.h"
#include "orvane/video/IVideoDriver.h"

namespace orvane::test {

// Four particles, one per lane.
struct SParticleGroup {
  f32 X[4], Y[4], Z[4];
  f32 VX[4], VY[4], VZ[4];
  f32 Age[4];
};

// A vertex of the squares: position, then colour.
struct SParticleVertex {
  f32 X, Y, Z;
  u32 Color;
};

class CTestParticleProgram : public scene::IParticleProgram {
 public:
  struct SLaneWrite {
    u32 DestinationLanes, SourceLanes;
  };
  struct SOutput {
    u32 ByteOffset, Count;
  };

  explicit CTestParticleProgram(bool hasDt = true) : mHasDt(hasDt) {}

  u16 findParameter(const char* name) const override {
    return mHasDt && std::strcmp(name, "update.dt") == 0 ? 0 : NO_PARAMETER;
  }
  void setParameter(u16 id, const void* value, u32 type) override {
    if (Recording) SetCalls.push_back({id, type});
    if (id == 0 && type == PARAMETER_F32) std::memcpy(&Dt, value, sizeof Dt);
  }
  u32 kill(void* groupData, u32* deadMask, u32 count) override {
    if (Recording) KillCounts.push_back(count);
    auto* groups = static_cast<SParticleGroup*>(groupData);
    u32 kept = 0;
    for (u32 i = 0; i < count; ++i) {
      SParticleGroup& g = groups[i / 4];
      const u32 lane = i % 4;
      g.Age[lane] += Dt;
      g.X[lane] += g.VX[lane] * Dt;
      g.Y[lane] += g.VY[lane] * Dt;
      g.Z[lane] += g.VZ[lane] * Dt;
      if (g.Age[lane] >= Lifetime) {
        deadMask[i / 32] |= 1u << (i % 32);
        continue;
      }
      if (kept != i) copyLane(groups[kept / 4], kept % 4, g, lane);
      ++kept;
    }
    return count - kept;
  }
  void emit(void* groupData, u32 count) override {
    if (Recording) EmitCounts.push_back(count);
    auto* groups = static_cast<SParticleGroup*>(groupData);
    for (u32 i = 0; i < count; ++i) {
      SParticleGroup& g = groups[i / 4];
      const u32 lane = i % 4;
      const core::vector3df at = Place ? Place(Emitted) : core::vector3df(static_cast<f32>(Emitted), 0, 0);
      g.X[lane] = at.X;
      g.Y[lane] = at.Y;
      g.Z[lane] = at.Z;
      g.VX[lane] = Velocity.X;
      g.VY[lane] = Velocity.Y;
      g.VZ[lane] = Velocity.Z;
      g.Age[lane] = 0;
      ++Emitted;
    }
  }
  void writeLanes(void* destination, u32 destinationLanes, const void* sourceGroup, u32 sourceLanes) override {
    if (Recording) LaneWrites.push_back({destinationLanes, sourceLanes});
    auto& to = *static_cast<SParticleGroup*>(destination);
    const auto& from = *static_cast<const SParticleGroup*>(sourceGroup);
    u32 source = 0;
    for (u32 lane = 0; lane < 4; ++lane) {
      if (!(destinationLanes & (1u << lane))) continue;
      while (source < 4 && !(sourceLanes & (1u << source))) ++source;
      if (source == 4) return;
      copyLane(to, lane, from, source++);
    }
  }
  u32 outputVertices(video::CVertexStreams& streams, u32 byteOffset, const void* groupData, u32 count) override {
    if (Recording) Outputs.push_back({byteOffset, count});
    if (OnOutput) OnOutput();
    const u32 vertices = std::min(4 * count, VertexLimit);
    const video::IBufferPtr& buffer = streams.getStream(0).Buffer;
    auto* out = static_cast<SParticleVertex*>(
        buffer->map(video::EBA_WRITE, byteOffset, vertices * static_cast<u32>(sizeof(SParticleVertex))));
    if (out == nullptr) return 0;
    const auto* groups = static_cast<const SParticleGroup*>(groupData);
    for (u32 v = 0; v < vertices; ++v) {
      const SParticleGroup& g = groups[v / 16];
      const u32 lane = (v / 4) % 4;
      const f32 dx = (v % 4 == 1 || v % 4 == 2) ? HalfSize : -HalfSize;
      const f32 dy = (v % 4 >= 2) ? HalfSize : -HalfSize;
      out[v] = {g.X[lane] + dx, g.Y[lane] + dy, g.Z[lane], Color.color};
    }
    buffer->unmap();
    return vertices;
  }
  u32 getGroupSize() const override { return sizeof(SParticleGroup); }

  static void copyLane(SParticleGroup& to, u32 toLane, const SParticleGroup& from, u32 fromLane) {
    to.X[toLane] = from.X[fromLane];
    to.Y[toLane] = from.Y[fromLane];
    to.Z[toLane] = from.Z[fromLane];
    to.VX[toLane] = from.VX[fromLane];
    to.VY[toLane] = from.VY[fromLane];
    to.VZ[toLane] = from.VZ[fromLane];
    to.Age[toLane] = from.Age[fromLane];
  }

  f32 Dt = 0;
  f32 Lifetime = std::numeric_limits<f32>::infinity();
  f32 HalfSize = 0.5f;
  core::vector3df Velocity;
  video::SColor Color{255, 255, 0, 0};
  // Where particle n (counted over the program's life) is born; along x by
  // default.
  std::function<core::vector3df(u32)> Place;
  u32 Emitted = 0;
  // The most vertices one output call writes (a faulty program writes fewer).
  u32 VertexLimit = std::numeric_limits<u32>::max();
  std::function<void()> OnOutput;

  bool Recording = true;
  struct SSet {
    u16 Id;
    u32 Type;
  };
  std::vector<SSet> SetCalls;
  std::vector<u32> KillCounts;
  std::vector<u32> EmitCounts;
  std::vector<SLaneWrite> LaneWrites;
  std::vector<SOutput> Outputs;

 private:
  bool mHasDt;
};

// A plain mesh of one buffer for a particle node: position and colour
// interleaved (16 bytes a vertex) in a dynamic vertex buffer of
// `vertexBytes`, 16-bit triangles in an index buffer of `indexBytes`. With
// `clientData` both keep their bytes in client memory (drivers that cannot
// map buffers read them there).
inline scene::IMeshPtr makeParticleMesh(video::IVideoDriver& driver, u32 vertexBytes, u32 indexBytes,
                                        const video::CMaterialPtr& material = nullptr, bool clientData = true) {
  const u32 mask = (1u << video::EVA_POSITION) | (1u << video::EVA_COLOR0);
  video::SBufferDescription description;
  description.Usage = video::EBU_DYNAMIC | video::EBU_WRITE;
  description.Kind = video::EBK_VERTEX_DATA;
  description.Size = vertexBytes;
  description.TakeOwnership = 1;
  description.ClientData = clientData ? new u8[vertexBytes]() : nullptr;
  video::IBufferPtr vertices;
  driver.createBuffer(vertices, description);
  description.Kind = video::EBK_INDEX_DATA;
  description.Size = indexBytes;
  description.ClientData = clientData ? new u8[indexBytes]() : nullptr;
  video::IBufferPtr indices;
  driver.createBuffer(indices, description);
  video::CVertexStreamsPtr streams = video::CVertexStreams::createFromMask(mask);
  streams->setupStreams(vertices, mask);
  scene::CSimpleMeshPtr mesh(new scene::CSimpleMesh);
  mesh->addMeshBuffer(new scene::CMeshBuffer(streams, video::CPrimitiveStream(indices, 0, 0, 0, 0, video::EIT_16BIT,
                                                                       video::EPT_TRIANGLES)),
                      material,
                      material ? video::CMaterialVertexAttributeMap::create(material->getMaterialRenderer(), *streams)
                               : nullptr);
  mesh->setBoundingBox(core::aabbox3df(-1000, -1000, -1000, 1000, 1000, 1000));
  return mesh;
}

}  // namespace orvane::test
