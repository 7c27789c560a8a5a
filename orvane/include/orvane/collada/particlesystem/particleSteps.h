// The steps a particle system is made of. Each derives virtually from the
// shared state, owns the parameters of its ids, and has a reset, an
// initialisation of the particles born in an update (a range at the end of
// `particles`) and an advance of all particles.
#pragma once

#include <memory>
#include <vector>

#include "orvane/collada/particlesystem/IColladaParticleSystem.h"
#include "orvane/collada/particlesystem/IParticleSystemBaker.h"
#include "orvane/collada/particlesystem/emitterShapes.h"
#include "orvane/collada/particlesystem/particleTracks.h"
#include "orvane/core/aabbox3d.h"
#include "orvane/scene/CDynamicBufferPool.h"
#include "orvane/scene/CMeshBuffer.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CPrimitiveStream.h"
#include "orvane/video/CVertexStreams.h"
#include "orvane/video/ITexture.h"

namespace orvane::video {
class IVideoDriver;
}

namespace orvane::collada::ps {

// Decides how many particles are born in an update and makes room for them.
class CGenerationStep : public virtual IColladaParticleSystem {
 public:
  // The position of the first particle born in this update; the born ones
  // run from there to the end of `particles`.
  u32 generateParticles();

  f32 generationCarry = 0.0f;
  f32 rate = 1.0f;                 // 8
  s32 keyedEmission = 0;           // 10
  SParticleTrack rateTrack;        // 9
  f32 rateMultiplier = 1.0f;       // 11
  f32 rateVariation = 0.0f;        // 12
  f32 rateNoiseFrequency = 0.0f;   // 13
  u32 maximumParticles = 1;        // 14
  u32 reservedCapacity = 1;        // 15
  SParticleTrack birthRateLodTrack;  // 104
  u8 emissionStopped = 0;

 protected:
  void* getGenerationParameter(s32 id);
  void resetGeneration() {}

 private:
  // The rate of this update from the rate track; false when nothing is born.
  bool trackRate(f32* result);
};

// Places newborn particles on the emitter shape of its kind.
class CEmitterStep : public virtual IColladaParticleSystem {
 public:
  CEmitterStep();
  ~CEmitterStep() override;

  // Hands the emitter transform to the shape (unless emitting in local
  // space) and restarts it.
  void restartEmitter();
  void restartShape() { mShape->restart(); }
  IEmitterShape& getShape() const { return *mShape; }
  void initPPosition(u32 first, u32 last);

  s32 shapeKind = 0;                       // 40: a box of 2, 2, 2 until set
  f32 shapeSize[3] = {2.0f, 2.0f, 2.0f};   // 41, 42, 43
  boost::intrusive_ptr<IReferenceCounted> shapeMesh;  // 44
  u8 interpolatePositions = 1;             // 45
  u8 useFixedBox = 0;                      // 46
  core::aabbox3df fixedBox;                // 47

 protected:
  void* getEmitterParameter(s32 id);
  // Makes a new shape of the current kind and places it.
  void resetEmitter();

 private:
  std::unique_ptr<IEmitterShape> mShape;
};

// Gives newborn particles their lifetime and ages all particles.
class CLifeStep : public virtual IColladaParticleSystem {
 public:
  void initPLife(u32 first, u32 last);
  void applyPLife(u32 first, u32 last);

  f32 lifetime = 0.0f;                // 76
  f32 lifetimeVariation = 0.0f;       // 77
  f32 lifetimeNoiseFrequency = 0.0f;  // 78

 protected:
  void* getLifeParameter(s32 id);
  void resetLife() {}
};

// Draws newborn sizes and reshapes sizes over the life and the distance.
class CSizeStep : public virtual IColladaParticleSystem {
 public:
  void initPSize(u32 first, u32 last);
  void applyPSize(u32 first, u32 last);

  core::vector3df size{1, 1, 1};                 // 16
  core::vector3df referenceExtent{1, 1, 1};      // 17
  core::vector3df sizeVariation{0, 0, 0};        // 19
  core::vector3df sizeNoiseFrequency{0, 0, 0};   // 20
  s32 uniformVariation = 0;                      // 18
  core::vector3df birthMultiplier{1, 1, 1};      // 21
  SParticleTrack sizeScaleTrack;                 // 22
  s32 sizeScaleEnabled = 1;                      // 23
  SParticleTrack sizeLodTrack;                   // 105

 protected:
  void* getSizeParameter(s32 id);
  void resetSize();
};

// Launches newborn particles and moves all of them.
class CMotionStep : public virtual IColladaParticleSystem {
 public:
  void initPMotion(u32 first, u32 last);
  void applySpeedScale(u32 first, u32 last);
  void applyPMotion(u32 first, u32 last);

  core::vector3df emitDirection{0, 0, 0};                 // 48
  core::vector3df emitDirectionVariation{0, 0, 0};        // 49
  core::vector3df emitDirectionNoiseFrequency{0, 0, 0};   // 50
  f32 baseSpeed = 0.0f;                                   // 51
  f32 speedVariation = 0.0f;                              // 52
  f32 speedNoiseFrequency = 0.0f;                         // 53
  f32 particleSpeedScale = 0.0f;                          // 54
  SParticleTrack particleSpeedScaleTrack;                 // 55
  s32 particleSpeedScaleAnimated = 1;                     // 56
  f32 inheritEmitterVelocity = 0.0f;                      // 57
  u8 translateOnly = 0;                                   // 58
  f32 baseMotionRandomSpeed = 0.0f;                       // 79
  f32 motionRandomSpeedVariation = 0.0f;                  // 80
  f32 motionRandomChangeTime = 0.0f;                      // 84
  SParticleTrack motionRandomChangeTimeTrack;             // 85
  s32 motionRandomChangeTimeAnimated = 1;                 // 86
  f32 motionRandomRandomness = 0.0f;                      // 87
  SParticleTrack motionRandomRandomnessTrack;             // 88
  s32 motionRandomRandomnessAnimated = 1;                 // 89
  f32 motionRandomScale = 1.0f;                           // 81
  SParticleTrack motionRandomScaleTrack;                  // 82
  s32 motionRandomScaleAnimated = 1;                      // 83

 protected:
  void* getMotionParameter(s32 id);
  void resetMotion() {}
};

// Hue in degrees, saturation, value and alpha (0 to 1) of a colour of four
// bytes, and back (a hue of 360 converts as 0; channels are truncated).
void toHsv(const u8* rgba, f32* hsva);
void fromHsv(const f32* hsva, u8* rgba);
// The texture transform (a, b, tx, c, d, ty) of a "_uv" track value: offset
// u, offset v, angle in radians, scale u, scale v.
void uvTransformOf(const f32* value, f32* transform);

// Colour, texture cell and custom attribute of the particles.
class CColorStep : public virtual IColladaParticleSystem {
 public:
  void initPColor(u32 first, u32 last);
  void applyPColor(u32 first, u32 last);

  SParticleTrack uvTrack;                               // 24
  f32 uvLoopTime = 0.0f;                                // 25
  SParticleTrack diffuseColorTrack;                     // 26
  f32 diffuseColorLoopTime = 0.0f;                      // 27
  u8 diffuseColor[4] = {255, 255, 255, 255};            // 28
  f32 colorVariation[4] = {0, 0, 0, 0};                 // 29
  f32 colorNoiseFrequency[4] = {0, 0, 0, 0};            // 30
  s32 atlasColumns = 1;                                 // 34
  s32 atlasRows = 1;                                    // 35
  u32 atlasFrameCounter = 0;  // wraps
  s32 atlasFrameMode = 0;                               // 36
  s32 flipU = 0;                                        // 37
  s32 flipV = 0;                                        // 38
  f32 particleCustomVxAttribute[4] = {1, 1, 1, 1};      // 31
  SParticleTrack particleCustomVxAttributeTrack;        // 32
  s32 particleCustomVxAttributeAnimated = 0;            // 33

 protected:
  void* getColorParameter(s32 id);
  void resetColor() { atlasFrameCounter = 0; }

 private:
  void pickAtlasCell(SParticle& p, s64 columns, s64 rows, f32 cw, f32 ch);
  // Whether a flip setting (0 never, 1 always, -1 at random) flips this one.
  bool flips(s32 mode);

  bool mUnknownFrameModeReported = false;
};

// Turning of the particles: spin, starting angle, rotation axis and pivot.
class CSpinStep : public virtual IColladaParticleSystem {
 public:
  void initPSpin(u32 first, u32 last);
  void applyPSpin(u32 first, u32 last);

  f32 baseSpinSpeed = 0.0f;                        // 59
  f32 spinSpeedVariation = 0.0f;                   // 60
  f32 spinSpeedNoiseFrequency = 0.0f;              // 61
  f32 initialAngle = 0.0f;                         // 65
  f32 initialAngleVariation = 0.0f;                // 67
  f32 initialAngleNoiseFrequency = 0.0f;           // 68
  core::vector3df baseRotationAxis{0, 0, 0};       // 69
  core::vector3df rotationAxisVariation{0, 0, 0};  // 70
  core::vector3df rotationAxisNoiseFrequency{0, 0, 0};  // 71
  s32 angleMode = 0;                               // 66
  s32 alignToVelocity = 0;                         // 73
  core::vector3df pivot{0, 0, 0};                  // 74
  u8 pivotRelativeToSize = 1;                      // 75
  f32 spinScale = 0.0f;                            // 62
  SParticleTrack spinScaleTrack;                   // 63
  s32 spinScaleAnimated = 1;                       // 64
  s32 axisInEmitterSpace = 0;                      // 72

 protected:
  void* getSpinParameter(s32 id);
  void resetSpin() {}

 private:
  core::vector3df pivotOffsetOf(const SParticle& p, const core::vector3df& pivotVector) const;
};

// What drawing the particles needs: the settings the bakers and the scene
// side read, and the last pass of every update, which measures the camera
// distances, fades particles near and far from the camera, bounds them and
// sorts them for drawing. The particle mesh (90) also gives the size step
// its reference extent. Its baker, made by reset from the render kind,
// writes the particles as vertices.
class CRenderDataStep : public virtual IColladaParticleSystem {
 public:
  ~CRenderDataStep() override;

  // The largest distance whose square a float holds (the square root of the
  // largest float, 1.8446743e19); a far fade at this distance is off.
  static constexpr f32 kMaxDistance = 0x1.fffffep63f;

  // Over the live particles [first, last): writes `cameraDistanceSq` when a
  // fade or the distance order needs it, fades the alpha byte, recomputes
  // `boundingBox` (world space) unless the emitter keeps a fixed box, and
  // sorts the range for drawing. An empty range changes nothing.
  void applyRenderData(u32 first, u32 last);

  // The statuses of beginDraw: 4 draws.
  static constexpr u32 kDrawable = 4;

  // After the manager reserved capacity. Without batching: the baker binds
  // the index buffer, the step makes its own vertex streams and, unless it
  // borrows process-buffer storage, gives them a dedicated buffer for the
  // maximum count; a count whose vertices would pass 65536 is capped at what
  // fits (said once).
  void setCapacity();
  // Drops the own streams and their dedicated buffer, gives a borrowed
  // block back and lets the pool entry go.
  void releaseResources();
  // Lets the pool entry go; the manager hears when the pool erased it.
  void releasePoolEntry();
  // kDrawable when there is something to bake into: the dedicated buffer,
  // with batching the pool, or, with `shareProcessBuffer`, a process-buffer
  // block the own streams borrow for this draw (room for the live particles,
  // at most 65536 vertices).
  u32 beginDraw();
  // Bakes the live particles: without batching into the own streams, setting
  // the vertex and index ranges of the primitive stream; with batching into
  // the pool entry after what was written before, with the indices per
  // segment. False when nothing was baked.
  bool bakeForDraw();
  // Gives a borrowed block back, the streams left without storage.
  void endDraw();

  // Frame registration with batching: holds a pool entry (the particles
  // held before go back to the manager's pool), counts as the entry's writer
  // and reserves room for the maximum count.
  void ensurePoolEntry();
  void countForFrame();
  void reserveInPool();
  // Records the baked range with the material in the pool.
  void submitToPool(bool forceFlush, bool baked);
  // Draws what the pool asked to be drawn and ends this system's write.
  void flushPool();
  // Another system's entry was erased: a later held entry moves down by one.
  void onPoolEntryRemoved(s32 erased);

  // The mesh drawn once per particle by the geometry baker.
  scene::CMeshBufferPtr particleMesh;      // 90
  video::CMaterialPtr material;            // 91
  core::aabbox3df boundingBox;             // 92
  u8 shareProcessBuffer = 0;               // 93
  u8 batching = 1;                         // 94
  // Handed unchanged to the driver with the dedicated buffer: two integers
  // and a flag.
  s32 dedicatedBufferOptions[3] = {2, 2, 0};  // 95
  u32 vertexAttributeMask = 0;             // 96
  std::unique_ptr<IParticleSystemBaker> baker;  // 97
  f32 nearFadeStart = 0.0f;                // 98: closer is invisible
  f32 nearFadeEnd = 0.0f;                  // 99: fading in up to here
  f32 farFadeStart = kMaxDistance;         // 100: fading out from here
  f32 farFadeEnd = kMaxDistance;           // 101: farther is invisible
  // 1 back to front by camera distance, 2 oldest first, else unsorted.
  s32 sortMode = 1;                        // 2
  s32 trailLength = 10;                    // 111
  u8 singleRibbon = 0;                     // 110
  u8 skipTransparentParticles = 1;         // 4
  // The index range drawn with the step's own streams.
  video::CPrimitiveStream primitiveStream;
  // The step's own streams and their dedicated buffer.
  video::CVertexStreamsPtr vertexStreams;
  video::IBufferPtr dedicatedBuffer;
  // The system's entry in the dynamic buffer pool (-1 none) with batching.
  s32 poolEntry = -1;
  u32 poolSubIndex = 0;
  scene::CDynamicBufferPool* pool = nullptr;
  s32 pendingEntry = -1;
  bool flushOwnEntry = false;
  // The material's renderer's driver, taken by reset.
  video::IVideoDriver* videoDriver = nullptr;

 protected:
  void* getRenderDataParameter(s32 id);
  // Makes the baker of the render kind (strips never batch) with its index
  // pattern and map flags; without a material or with an unknown kind there
  // is none and the system is not drawn (one error line). Far fade distances
  // above `kMaxDistance` or below 0 become `kMaxDistance`.
  void resetRenderData();

 private:
  // The eye position, in the emitter's frame when particles live there.
  core::vector3df cameraPositionForParticles() const;
  void sortForDrawing(u32 first, u32 last);

  struct SSortKey {
    f32 key;
    SParticle* particle;
  };
  // Reused from update to update.
  std::vector<SSortKey> mSortKeys;
  bool mCapReported = false;
  void* mBorrowedBlock = nullptr;

  bool bakeIntoPool();
};

// A force acting on the particles of a system.
class IParticleForce {
 public:
  IParticleForce(const void* settings, s32 order) : mSettings(settings), mOrder(order) {}
  virtual ~IParticleForce() = default;
  IParticleForce(const IParticleForce&) = delete;
  IParticleForce& operator=(const IParticleForce&) = delete;

  // Acts on the particles [first, last) of the system.
  virtual void apply(u32 first, u32 last, IColladaParticleSystem& system) = 0;

  const void* getSettings() const { return mSettings; }
  s32 getOrder() const { return mOrder; }

 private:
  const void* mSettings;
  s32 mOrder;
};

// Holds the system's forces, sorted by order, and lets them act.
class CForcesStep : public virtual IColladaParticleSystem {
 public:
  ~CForcesStep() override;

  // Takes ownership; answers the number of forces.
  u32 addForce(IParticleForce* force);
  // Destroys the force at that index; an index out of range does nothing.
  void removeForce(s32 index);
  // Destroys that force; false when the step does not hold it.
  bool removeForce(const IParticleForce* force);
  void sortForces();
  void applyPForces(u32 first, u32 last);

  std::vector<IParticleForce*> forces;  // 1
  u8 forcesUnsorted = 0;

 protected:
  void* getForcesParameter(s32 id) { return id == 1 ? &forces : nullptr; }
  void resetForces() { sortForces(); }
};

}  // namespace orvane::collada::ps
