// What a particle scene node asks of the program that runs its particles:
// parameters by id, killing and emitting particles in groups of four lanes,
// copying lanes between groups, and writing four vertices per particle.
#pragma once

#include "orvane/core/orvaneTypes.h"

namespace orvane::video {
class CVertexStreams;
}

namespace orvane::scene {

class IParticleProgram {
 public:
  // A parameter the program does not have.
  static constexpr u16 NO_PARAMETER = 0xFFFF;
  // The type code of an f32 value.
  static constexpr u32 PARAMETER_F32 = 49;
  // Particles in one group, the program's unit of work.
  static constexpr u32 GROUP_LANES = 4;

  virtual ~IParticleProgram() = default;

  // The parameter's id, NO_PARAMETER when absent.
  virtual u16 findParameter(const char* name) const = 0;
  virtual void setParameter(u16 id, const void* value, u32 type) = 0;
  // Kills particles among the first `count` of the groups at `groupData`: it
  // sets the bit of each dead one in `deadMask` (zeroed, (count + 31) / 8
  // bytes), moves the survivors to the front and answers how many died.
  virtual u32 kill(void* groupData, u32* deadMask, u32 count) = 0;
  // Initialises `count` new particles from the first lane of the groups at
  // `groupData` on.
  virtual void emit(void* groupData, u32 count) = 0;
  // Copies the source group's lanes named by `sourceLanes` (bit i: lane i),
  // in order, into the destination's lanes named by `destinationLanes`.
  virtual void writeLanes(void* destination, u32 destinationLanes, const void* sourceGroup, u32 sourceLanes) = 0;
  // Writes four vertices for each of the first `count` particles of the
  // groups into the streams' buffer from `byteOffset` on; answers the
  // vertices written.
  virtual u32 outputVertices(video::CVertexStreams& streams, u32 byteOffset, const void* groupData, u32 count) = 0;
  // Bytes of one group.
  virtual u32 getGroupSize() const = 0;
};

}  // namespace orvane::scene
