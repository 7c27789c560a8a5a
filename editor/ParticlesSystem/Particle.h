// One particle of an emitter's pool: where it is, how it moves, looks and
// ages, and the scene node of a mesh particle.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

#include <boost/intrusive_ptr.hpp>

#include "orvane/core/SColor.h"
#include "orvane/core/matrix4.h"
#include "orvane/core/vector3d.h"
#include "orvane/scene/ISceneNode.h"

namespace cindel {

class IEmitterView;
class CEmitterInstance;

// One vertex of an emitter's buffer, 24 bytes: world position, colour (bytes
// R, G, B, A) and texture coordinates.
struct SParticleVertex {
  orvane::core::vector3df position;
  orvane::video::SColor color;
  float u;
  float v;
};
static_assert(sizeof(SParticleVertex) == 24, "particle vertices are 24 bytes");

// The particle types; 6 draws a mesh instead of vertices.
enum EParticleType {
  EPT_QUAD_FREE = 0,
  EPT_QUAD_BILLBOARD = 1,
  EPT_QUAD_AXIS_ALIGNED = 2,
  EPT_TRIANGLE_FREE = 3,
  EPT_TRIANGLE_BILLBOARD = 4,
  EPT_TRIANGLE_AXIS_ALIGNED = 5,
  EPT_MESH = 6
};

class CPSAnim_Color;
class CPSAnim_Size;
class CPSAnim_Dir;
class CPSAnim_CSInfluences;
class IForceField;

// What one step of a particle reads of its emitter, gathered once for every
// particle of a frame: the tracks and force fields (null
// where the emitter has none), the parent's scale that stretches the motion,
// and the view whose bounding box grows with the particle (null for none).
struct SParticleStepSources {
  // Read from the emitter; an emitter of null leaves every source empty.
  static SParticleStepSources Of(IEmitterView* emitter);
  // Only what a single step cannot do without: the tracks, influences,
  // force fields, stretch and bounds, and whether the tracks share their key
  // times, none of the tables that Of works out to be shared by a frame's
  // particles. The step then finds the lead track's segment on its own and
  // calls each field; the results are the same.
  static SParticleStepSources OfOneStep(IEmitterView* emitter);

  const CPSAnim_Color* colors = nullptr;
  const CPSAnim_Size* sizes = nullptr;
  const CPSAnim_Dir* directions = nullptr;
  // Whether the size and direction tracks have the colour track's key times
  // (or, without colours, the direction track the size track's): the point
  // of t in their segment is then found once for both.
  bool sizesShareSegments = false;
  bool directionsShareSegments = false;
  // The key times of the colour track, or without one of the size track,
  // padded with NaNs (fillKeyTimes), when it has few enough keys: its
  // segment is then found by comparing them all with t at once. The tables
  // below are read only where their flag is set, and left unwritten
  // otherwise: a lone particle's step gathers its sources every time.
  static constexpr int kMostLeadKeyTimes = 8;
  bool hasLeadKeyTimes = false;
  alignas(16) float leadKeyTimes[kMostLeadKeyTimes];
  // With the lead's key times, what its point (CPSAnimTrack::SSegmentPoint)
  // holds in each segment c, entry c + 1 (the first for no key at or before
  // t), all but the way into it: t less the segment key's time. Read only
  // where hasLeadPoints is set.
  struct SLeadPoint {
    int32_t value;
    float time;
    float inverse;
  };
  bool hasLeadPoints = false;
  SLeadPoint leadPoints[kMostLeadKeyTimes + 1];
  // The reciprocals of each track's segment lengths, taken once for the
  // frame; a track of more segments than these hold leaves its flag false
  // and its particles divide.
  static constexpr int kMostInverseSteps = 16;
  bool hasColorInverseSteps = false;
  bool hasSizeInverseSteps = false;
  bool hasDirectionInverseSteps = false;
  float colorInverseSteps[kMostInverseSteps];
  float sizeInverseSteps[kMostInverseSteps];
  float directionInverseSteps[kMostInverseSteps];
  // Null as well when the local weight is the same all life long: then
  // fixedLocalWeight holds it.
  const CPSAnim_CSInfluences* influences = nullptr;
  bool hasFixedLocalWeight = false;
  float fixedLocalWeight = 0.0f;
  const boost::intrusive_ptr<IForceField>* fields = nullptr;
  size_t fieldCount = 0;
  // For the first fields, the code (EForceFieldType) of those that are
  // exactly a gravity or a spin, whose step a particle then takes itself
  // from knownFields; 0 for the others, which take the virtual call.
  static constexpr size_t kKnownFieldKinds = 8;
  uint8_t fieldKinds[kKnownFieldKinds] = {};
  // What a step reads of those gravities and spins, taken once for the
  // frame; read only for a field whose code is set.
  struct SKnownField {
    // The field's start time, or a NaN when it is disabled: no t is then
    // within its window.
    float start;
    float end;
    float gravity[3];
  };
  // Whether every field is one of those: a step then reads no kind.
  bool allFieldsKnown = false;
  SKnownField knownFields[kKnownFieldKinds];
  orvane::core::vector3df stretch{1.0f, 1.0f, 1.0f};
  IEmitterView* bounds = nullptr;
};

// Times in seconds, velocities in units per millisecond: one update moves a
// particle by velocity x dt x 1000.
struct SParticle {
  SParticle() = default;
  SParticle(const SParticle& other) = default;
  // Every field; the mesh node by reference.
  SParticle& operator=(const SParticle& other) = default;
  ~SParticle() = default;

  // A fresh life for that emitter; a held mesh node is hidden until drawn.
  void init(IEmitterView* owner);
  int getType() const { return type; }
  // Leaving the mesh type detaches the mesh node from the emitter.
  void setType(int newType);
  // One step of dt seconds (negative when time runs backwards): tracks,
  // force fields, then the motion.
  void update(float dt);
  // The same step with what it reads of the emitter gathered beforehand.
  void update(float dt, const SParticleStepSources& sources);
  // What the type draws: 4 vertices and 6 indices for quads, 3 and 3 for
  // triangles, none for meshes and unknown types.
  int getVertexCount() const;
  int getIndexCount() const;
  // Writes the particle's corners from vertices[first] on, oriented by the
  // emitter's camera data of this drawing and settings; a mesh particle
  // places and shows its node instead and writes nothing.
  void buildVertices(SParticleVertex* vertices, int first, const CEmitterInstance& owner);

  orvane::core::vector3df spawnPosition;
  orvane::core::vector3df spawnDirection;
  orvane::core::matrix4 spawnRotation;
  orvane::core::vector3df position;
  orvane::core::vector3df lastPosition;
  orvane::core::vector3df velocity;
  orvane::video::SColor color;
  orvane::video::SColor startColor;
  orvane::core::vector3df startVelocity;
  float spinAngle = 0.0f;
  float spinSpeed = 0.0f;
  orvane::core::vector3df rotationSpeed;
  float width = 0.0f;
  float height = 0.0f;
  float startWidth = 0.0f;
  float startHeight = 0.0f;
  float rotation = 0.0f;
  bool alive = false;
  int uvSet = 0;
  // The owning emitter; holds no reference.
  IEmitterView* emitter = nullptr;
  float age = 0.0f;
  float lifeTime = 0.0f;
  boost::intrusive_ptr<orvane::scene::ISceneNode> meshNode;
  int type = EPT_QUAD_BILLBOARD;
  float localWeight = 0.0f;
};

class CFpsParticleArray;

// One frame of a pool: each record takes its step, with `sources` when it
// belongs to `owner` and with its own emitter's otherwise; the dead are
// removed as they are met (the last record, not stepped yet, moves into the
// gap and takes its step next) and the box grows by each survivor, a mesh
// particle by its node's box.
void StepParticles(CFpsParticleArray& pool, float dt, const SParticleStepSources& sources, const IEmitterView* owner,
                   orvane::core::aabbox3df& box);

// A colour channel of an animation result: truncated toward zero, its low
// 8 bits kept (256 shows 0); a value that is not finite gives 0. Inline:
// every live particle takes four a frame.
inline unsigned ColorChannelByte(float value) {
  // Within an int first: a NaN or an infinity fails that test too.
  if (std::fabs(value) < 2147483648.0f) return static_cast<unsigned>(static_cast<int32_t>(value)) & 0xFFu;
  if (!std::isfinite(value)) return 0;
  // Beyond an int the remainder keeps the low 8 bits of the truncated value.
  const double low = std::fmod(std::trunc(static_cast<double>(value)), 256.0);
  return static_cast<unsigned>(static_cast<int>(low)) & 0xFFu;
}

}  // namespace cindel
