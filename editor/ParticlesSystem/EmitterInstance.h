// One particle emitter of an effect: a scene node holding its settings, an
// emission shape, a pool of particles, force fields, keyframe tracks and a
// material. The particle records and fields read it through IEmitterView.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <boost/container/small_vector.hpp>
#include <boost/intrusive_ptr.hpp>

#include "ParticlesSystem/Animation/CPSAnim_CSInfluences.h"
#include "ParticlesSystem/Animation/CPSAnim_Color.h"
#include "ParticlesSystem/Animation/CPSAnim_Dir.h"
#include "ParticlesSystem/Animation/CPSAnim_Size.h"
#include "ParticlesSystem/Animation/InPlaceTrack.h"
#include "ParticlesSystem/CFpsParticleArray.h"
#include "ParticlesSystem/EmitterShape.h"
#include "ParticlesSystem/EmitterView.h"
#include "ParticlesSystem/ForceField.h"
#include "orvane/core/SColor.h"
#include "orvane/core/aabbox3d.h"
#include "orvane/core/matrix4.h"
#include "orvane/core/rect.h"
#include "orvane/core/vector2d.h"
#include "orvane/core/vector3d.h"
#include "orvane/scene/ISceneNode.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CVertexStreams.h"
#include "orvane/video/IBuffer.h"

namespace orvane::collada {
class CColladaFactory;
}
class CMemoryStream;

namespace cindel {

// Set while the effects editor runs time backwards: every emitter then
// takes the reverse-time step.
extern bool g_ReverseTime;

// One sound played with the emitter; the handle is the running voice.
struct SEmitterSound {
  std::string name;
  bool loopable = false;
  int32_t radius = 10;
  int32_t fadeIn = 0;
  int32_t fadeOut = 0;
  int32_t handle = -1;
};

class CEmitterInstance : public orvane::scene::ISceneNode, public IEmitterView {
 public:
  static constexpr int kUVSetCount = 16;
  // "daeg"
  static constexpr uint32_t kNodeType = 0x67656164;

  // The rotation is Euler angles in radians.
  CEmitterInstance(bool createDefaultShape, int32_t id, const orvane::core::vector3df& position,
                   const orvane::core::vector3df& rotation, const orvane::core::vector3df& scale);

  // ---- scene node ----
  const orvane::core::aabbox3df& getBoundingBox() const override { return m_boundingBox; }
  // Time in milliseconds: runs the animators and one step of the particles
  // while the node is truly visible.
  void onAnimate(float time) override;
  void sendCullingData(orvane::scene::ICullingDataConsumer& consumer) override { consumer.consume(this, 0); }
  boost::intrusive_ptr<orvane::video::CMaterial> getMaterial(uint32_t index) override;
  uint32_t getMaterialCount() const override { return 1; }
  uint32_t getType() const override { return kNodeType; }
  // An unlinked copy.
  orvane::scene::ISceneNodePtr clone() override;
  // Queued for drawing with its material while truly visible with particles.
  bool onRegisterSceneNode(void* context) override;
  // Rewrites every live particle's vertices through one mapping and, for a
  // queued node (context not 0), draws them with one call.
  void render(void* context) override;

  // ---- emitter view ----
  orvane::scene::ISceneNode* getEmitterNode() override { return this; }
  CPSAnim_Color* getColorAnimation() override { return m_colorAnim.get(); }
  CPSAnim_Size* getSizeAnimation() override { return m_sizeAnim.get(); }
  CPSAnim_Dir* getDirectionAnimation() override { return m_dirAnim.get(); }
  CPSAnim_CSInfluences* getCSInfluences() override { return m_csInfluences.get(); }
  const std::vector<IForceFieldPtr>& getForceFields() override { return m_forceFields; }
  IEmitterShape* getShape() override { return m_shape.get(); }
  bool isGlobalParticles() override { return m_globalParticles; }
  std::string getMeshFile() override { return m_meshFile; }
  void addToBoundingBox(const orvane::core::vector3df& point) override;

  // ---- shape, material, force fields ----
  const IEmitterShapePtr& getShapePtr() const { return m_shape; }
  void setShape(const IEmitterShapePtr& shape) { m_shape = shape; syncLinkedCopies(); }
  // The shape a new emitter is made with: a box around the origin without extent.
  void setDefaultShape();
  void setMaterial(const orvane::video::CMaterialPtr& material) { m_material = material; syncLinkedCopies(); }
  IForceFieldPtr createAttraction(const orvane::core::vector3df& point, float speed, bool attract, bool affectX,
                                  bool affectY, bool affectZ);
  IForceFieldPtr createGravity(const orvane::core::vector3df& gravity, float start, float end);
  // Bound to this emitter: its pivot moves with it.
  IForceFieldPtr createRotation(const orvane::core::vector3df& minSpeed, const orvane::core::vector3df& maxSpeed,
                                const orvane::core::vector3df& pivot, float start, float end);
  IForceFieldPtr createSpin(int32_t minSpin, int32_t maxSpin, float start, float end);
  // A field of the kind (EForceFieldType) with its construction values, not
  // added; null for any other kind.
  IForceFieldPtr createForceFieldOfKind(int32_t kind);
  void addForceField(const IForceFieldPtr& field) { m_forceFields.push_back(field); }
  // Erases the first entry holding the same field.
  void removeForceField(const IForceFieldPtr& field);
  void clearForceFields() { m_forceFields.clear(); }

  // ---- timing ----
  bool getGlobalParticles() const { return m_globalParticles; }
  void setGlobalParticles(bool global) { m_globalParticles = global; syncLinkedCopies(); }
  bool getDirectionalRotation() const { return m_directionalRotation; }
  void setDirectionalRotation(bool directional) { m_directionalRotation = directional; syncLinkedCopies(); }
  // -1 is "not set". The drawn lifetime and wait change at the next resetTimers.
  int32_t getSysMinLifeTime() const { return m_sysMinLifeTime; }
  void setSysMinLifeTime(int32_t ms) { m_sysMinLifeTime = ms; syncLinkedCopies(); }
  int32_t getSysMaxLifeTime() const { return m_sysMaxLifeTime; }
  void setSysMaxLifeTime(int32_t ms) { m_sysMaxLifeTime = ms; syncLinkedCopies(); }
  int32_t getRestartTimeMin() const { return m_restartTimeMin; }
  void setRestartTimeMin(int32_t ms) { m_restartTimeMin = ms; syncLinkedCopies(); }
  int32_t getRestartTimeMax() const { return m_restartTimeMax; }
  void setRestartTimeMax(int32_t ms) { m_restartTimeMax = ms; syncLinkedCopies(); }
  int32_t getStartDelay() const { return m_startDelay; }
  void setStartDelay(int32_t ms) { m_startDelay = ms; syncLinkedCopies(); }
  uint32_t getSystemLifeTime() const { return m_systemLifeTime; }
  uint32_t getRestartWait() const { return m_restartWait; }
  uint32_t getSystemAge() const { return m_systemAge; }

  // ---- drawing ----
  static constexpr uint32_t kBufferStep = 64;
  // Needs the node's scene manager and its video driver: a material of the
  // built-in "Unlit Textured Blend", the vertex and index buffers and room
  // for 64 particles. Without a driver the emitter has nothing to draw with.
  void createRenderData();
  // Rebuilds the buffers when the live particles outgrow them, when grow
  // (one step of 64 more) or force is given, or when particle 0 writes
  // another number of vertices than the buffers were laid out for.
  void ensureBufferCapacity(bool grow, bool force);
  uint32_t getBufferCapacity() const { return m_bufferCapacity; }
  // The vertices a particle takes in the buffers as laid out now.
  int getBufferVerticesPerParticle() const { return m_bufferVerticesPerParticle; }
  const orvane::video::IBufferPtr& getVertexBuffer() const { return m_vertexBuffer; }
  const orvane::video::IBufferPtr& getIndexBuffer() const { return m_indexBuffer; }
  const orvane::video::CVertexStreamsPtr& getVertexStreams() const { return m_vertexStreams; }
  // Screen pixels of a world point by the camera of the last drawing (with
  // "DirectionalRotation"); false, out untouched, at or behind the eye.
  bool projectToScreen(const orvane::core::vector3df& point, orvane::core::vector2df& out) const;
  // The camera data of the drawing in progress, read by the particles.
  const orvane::core::matrix4& getCameraView() const { return m_cameraView; }
  const orvane::core::vector3df& getCameraForward() const { return m_cameraForward; }
  bool isSpinFieldPresent() const { return m_spinFieldPresent; }
  // The six values of a set (set 0's for an index past 15).
  const float* getUVSetValues(int32_t index) const { return m_uvSets[isUVIndex(index) ? index : 0].values; }

  // ---- texture coordinates: indices past 15 are ignored (getters answer 0) ----
  // Left X, left Y, right X, right Y, third X, third Y; nothing for a null out.
  void getUVSet(int32_t index, float* out) const;
  // Upper-left (UVLeftX, UVRightY), lower-right (UVRightX, UVLeftY).
  orvane::core::rectf getUVRect(int32_t index) const;
  // Also rebuilds the buffers at their capacity.
  void setUVSet(int32_t index, float leftX, float leftY, float rightX, float rightY, float v3X, float v3Y);
  void setUVRect(int32_t index, const orvane::core::rectf& rect);
  // The sprite-sheet region of a set, stored like setUVRect stores a set.
  void setAnimationRegion(int32_t index, const orvane::core::rectf& rect);
  void getAnimationRegion(int32_t index, float* out) const;
  // Held to 1..16 when set and when read: each particle draws one of them.
  int32_t getTextureCoordinatesSets() const;
  void setTextureCoordinatesSets(int32_t count);

  // ---- particles ----
  int getParticleCount() const { return m_particles.getCount(); }
  CFpsParticleArray& getParticles() { return m_particles; }
  // True when not truly visible; else when no particle lives, the system
  // has outlived its drawn lifetime and no restart is set.
  bool isFinished() const;
  // Not when it restarts itself; else when both system lifetimes are set.
  bool isFinite() const;
  void restart(bool clearParticles);
  void clearParticles() { m_particles.clear(); }
  // Also stops or resumes the attached scene's animators.
  void setPaused(bool paused);
  bool isPaused() const { return m_paused; }
  void setEmitting(bool emitting) { m_emitting = emitting; }
  bool isEmitting() const { return m_emitting; }
  void resetEmission() { m_emissionAccumulator = 0.0f; }
  // Draws this run's system lifetime and restart wait; a maximum below its
  // minimum takes the minimum.
  void resetTimers();

  // ---- simulation: dt in seconds ----
  void doParticleSystem(float dt);
  // Particles are born at the end of their life and age towards 0.
  void doParticleSystemReversed(float dt);
  // The number of particles emitted.
  int emitParticles(float dt, CFpsParticleArray& particles);
  int emitParticlesReversed(float dt, CFpsParticleArray& particles);
  float getEmissionAccumulator() const { return m_emissionAccumulator; }
  int32_t getStartDelayTimer() const { return m_startDelayTimer; }
  uint32_t getRestartTimer() const { return m_restartTimer; }

  // ---- emission and look ----
  const orvane::core::vector3df& getDirection() const { return m_direction; }
  void setDirection(const orvane::core::vector3df& direction) { m_direction = direction; syncLinkedCopies(); }
  uint32_t getSpeedVariation() const { return m_speedVariation; }
  void setSpeedVariation(uint32_t percent) { m_speedVariation = percent; syncLinkedCopies(); }
  uint32_t getMinParticlesPerSecond() const { return m_minParticlesPerSecond; }
  void setMinParticlesPerSecond(uint32_t rate) { m_minParticlesPerSecond = rate; syncLinkedCopies(); }
  uint32_t getMaxParticlesPerSecond() const { return m_maxParticlesPerSecond; }
  void setMaxParticlesPerSecond(uint32_t rate) { m_maxParticlesPerSecond = rate; syncLinkedCopies(); }
  int32_t getAxisAlignment() const { return m_axisAlignment; }
  void setAxisAlignment(int32_t axis) { m_axisAlignment = axis; syncLinkedCopies(); }
  float getParticleWidth() const { return m_particleWidth; }
  void setParticleWidth(float width) { m_particleWidth = width; syncLinkedCopies(); }
  float getParticleHeight() const { return m_particleHeight; }
  void setParticleHeight(float height) { m_particleHeight = height; syncLinkedCopies(); }
  float getInitialRotationX() const { return m_initialRotation.X; }
  void setInitialRotationX(float degrees) { m_initialRotation.X = degrees; syncLinkedCopies(); }
  float getInitialRotationY() const { return m_initialRotation.Y; }
  void setInitialRotationY(float degrees) { m_initialRotation.Y = degrees; syncLinkedCopies(); }
  float getInitialRotationZ() const { return m_initialRotation.Z; }
  void setInitialRotationZ(float degrees) { m_initialRotation.Z = degrees; syncLinkedCopies(); }
  int32_t getSizeVariation() const { return m_sizeVariation; }
  void setSizeVariation(int32_t percent) { m_sizeVariation = percent; syncLinkedCopies(); }
  const orvane::video::SColor& getMinStartColor() const { return m_minStartColor; }
  void setMinStartColor(orvane::video::SColor color) { m_minStartColor = color; syncLinkedCopies(); }
  const orvane::video::SColor& getMaxStartColor() const { return m_maxStartColor; }
  void setMaxStartColor(orvane::video::SColor color) { m_maxStartColor = color; syncLinkedCopies(); }
  uint32_t getMinLifeTime() const { return m_minLifeTime; }
  void setMinLifeTime(uint32_t ms) { m_minLifeTime = ms; syncLinkedCopies(); }
  uint32_t getMaxLifeTime() const { return m_maxLifeTime; }
  void setMaxLifeTime(uint32_t ms) { m_maxLifeTime = ms; syncLinkedCopies(); }
  int32_t getMaxAngleDegXY() const { return m_maxAngleDegXY; }
  void setMaxAngleDegXY(int32_t degrees) { m_maxAngleDegXY = degrees; syncLinkedCopies(); }
  int32_t getMaxAngleDegYZ() const { return m_maxAngleDegYZ; }
  void setMaxAngleDegYZ(int32_t degrees) { m_maxAngleDegYZ = degrees; syncLinkedCopies(); }
  int32_t getMaxAngleDegXZ() const { return m_maxAngleDegXZ; }
  void setMaxAngleDegXZ(int32_t degrees) { m_maxAngleDegXZ = degrees; syncLinkedCopies(); }
  int32_t getInitialRotMin() const { return m_initialRotMin; }
  void setInitialRotMin(int32_t degrees) { m_initialRotMin = degrees; syncLinkedCopies(); }
  int32_t getInitialRotMax() const { return m_initialRotMax; }
  void setInitialRotMax(int32_t degrees) { m_initialRotMax = degrees; syncLinkedCopies(); }
  void setMeshFile(const std::string& file) { m_meshFile = file; }

  const std::string& getMaterialFile() const { return m_materialFile; }
  void setMaterialFile(const std::string& file) { m_materialFile = file; syncLinkedCopies(); }
  // The low byte of "MaterialTechnique".
  uint8_t getMaterialTechnique() const { return static_cast<uint8_t>(m_materialTechnique); }
  // Also the material's base technique when a material is set.
  void setMaterialTechnique(uint8_t technique);
  int32_t getCodedRTTParams() const { return m_codedRTTParams; }
  // Marks parameter index (0 to 31) of the material as bound to the render
  // target, or clears the mark; other indices have no mark.
  void setRTTParam(int32_t index, bool renderTarget);

  // ---- sprite-sheet animation ----
  bool getHasTextureAnimation() const { return m_hasTextureAnimation; }
  // Turning it on derives each set's first cell.
  void setHasTextureAnimation(bool animated);
  uint8_t getTextureAnimationHorizontalTiles() const { return m_horizontalTiles; }
  uint8_t getTextureAnimationVerticalTiles() const { return m_verticalTiles; }
  // Stored as given; a count below 1 acts as 1.
  void setTextureAnimationTiles(uint8_t columns, uint8_t rows);
  int32_t getTextureAnimationLength() const { return m_textureAnimationLength; }
  void setTextureAnimationLength(int32_t ms) { m_textureAnimationLength = ms; }
  // Each used set's first cell: from its sprite-sheet region for data of
  // version 0x20015 on, else the sheet's upper-left cell.
  void recomputeAnimationUVs();
  bool getAnchorBottomMiddle() const { return m_anchorBottomMiddle; }
  void setAnchorBottomMiddle(bool anchor) { m_anchorBottomMiddle = anchor; }
  bool getGenerateInterpPos() const { return m_generateInterpPos; }
  void setGenerateInterpPos(bool interpolate) { m_generateInterpPos = interpolate; }
  bool getCoronasBehaviour() const { return m_coronasBehaviour; }
  void setCoronasBehaviour(bool coronas) { m_coronasBehaviour = coronas; }

  // ---- tracks: each create replaces the track by an empty one ----
  CPSAnim_Color* getColorAnim() const { return m_colorAnim.get(); }
  CPSAnim_Color* createColorAnim();
  CPSAnim_Size* getSizeAnim() const { return m_sizeAnim.get(); }
  CPSAnim_Size* createSizeAnim();
  CPSAnim_Dir* getDirAnim() const { return m_dirAnim.get(); }
  CPSAnim_Dir* createDirAnim();
  CPSAnim_CSInfluences* createCSInfluences();

  // ---- attached scene: shown and animated with the emitter ----
  // Replaces the attached node (none for null); it becomes a child, visible
  // as the emitter truly is, held under the name.
  void setAttachedNode(const orvane::scene::ISceneNodePtr& node, const std::string& name);
  void detachNode();
  const std::string& getAttachedNodeName() const { return m_attachedNodeName; }
  orvane::scene::ISceneNode* getAttachedNode() const { return m_attachedNode.get(); }

  // ---- copies ----
  // A copy of the settings, shape, fields, tracks, texture sets, attached
  // scene and sounds, without particles. A linked copy takes every later
  // change of a synced setting of this emitter.
  boost::intrusive_ptr<CEmitterInstance> clone(bool linked);
  // Copies the settings into every linked copy, in link order.
  void syncLinkedCopies();
  // The copy takes the settings, shape, fields, tracks, texture sets and a
  // fresh clone of the attached scene; its particles, influences, sounds,
  // pause and emission switch stay its own.
  void copySettingsTo(CEmitterInstance& copy);
  void unlinkCopy(CEmitterInstance* copy);
  CEmitterInstance* getLinkSource() const { return m_linkSource; }
  const std::vector<CEmitterInstance*>& getLinkedCopies() const { return m_linkedCopies; }

  // ---- attribute set ----
  // Writes the whole state as a flat list of named attributes; options bit
  // 0x2 ends the force fields with a "ForceField" of "None".
  void serializeAttributes(orvane::io::CAttributes* out,
                           const orvane::io::SAttributeExchangeOptions* options = nullptr) const override;
  // Reads such a list in the layout of the held data version. A list without
  // "Emitter" restores only the node, material, technique and parameters; at
  // most 16 texture-coordinate sets are read.
  void deserializeAttributes(orvane::io::CAttributes* in,
                             const orvane::io::SAttributeExchangeOptions* options = nullptr) override;

  // ---- binary record ----
  // Appends the emitter's record to a stream in narrow string-table mode, in
  // the newest layout, with the editor's export axes and units; paths are
  // made relative to rootFolder when it is not empty.
  void serialize(CMemoryStream& out, const std::string& rootFolder = std::string());
  // Reads a record in the layout of the held data version, with the axes and
  // units of the file being read; the material database opens through the
  // factory (none: the engine's default). False, with an error line, when the
  // record is damaged: a count or length past the data, a shape kind outside
  // 0..4, more than 16 texture-coordinate sets or a value that is not finite.
  bool deserialize(CMemoryStream& in, orvane::collada::CColladaFactory* factory = nullptr);

  // ---- sounds: an index outside 0..count-1 is ignored (getters answer the defaults) ----
  void addSound(const SEmitterSound& sound) { m_sounds.push_back(sound); }
  void removeSound(int32_t index);
  int32_t getSoundCount() const { return static_cast<int32_t>(m_sounds.size()); }
  std::string getSoundName(int32_t index) const;
  int32_t getSoundRadius(int32_t index) const;
  void setSoundRadius(int32_t index, int32_t radius);
  int32_t getSoundFadeIn(int32_t index) const;
  void setSoundFadeIn(int32_t index, int32_t ms);
  int32_t getSoundFadeOut(int32_t index) const;
  void setSoundFadeOut(int32_t index, int32_t ms);
  bool getSoundLoopable(int32_t index) const;
  void setSoundLoopable(int32_t index, bool loopable);

  // Kind 0..6: 0-2 quads, 3-5 triangles, 6 meshes. Written directly by the
  // particle property page.
  int32_t ParticlesType = 1;

 protected:
  ~CEmitterInstance() override;

 private:
  struct SUVSet {
    float values[6];
  };
  static bool isUVIndex(int32_t index) { return index >= 0 && index < kUVSetCount; }
  const SEmitterSound* soundAt(int32_t index) const;
  uint32_t drawRate();
  // Spread, life time, colour and speed of a new particle, the same in both
  // directions of time.
  void setUpParticle(SParticle& particle, bool startSizesVary);
  void placeAlongPath(SParticle& particle, int index, int count);
  bool isTimedOut() const;
  // The start delay and the restart wait; whether the step may emit. A
  // system that is not running (not emitting) neither restarts nor emits.
  bool advanceTimers(int32_t dtMs, bool running, bool& inDelay);
  // The box into node space, the system's age and the last position.
  void finishStep(int32_t dtMs, bool inDelay, bool mayEmit);
  void resetBoundingBox();
  // The settings both copy forms share, from the direction on.
  void copyLookTo(CEmitterInstance& copy) const;
  IEmitterShapePtr copyShape() const;
  void copyForceFieldsTo(CEmitterInstance& copy) const;
  void copyUVSetsTo(CEmitterInstance& copy, bool withRegions) const;
  void attachCloneTo(CEmitterInstance& copy) const;
  // Enables or disables the attached scene's animators; rewinding sets each
  // one's timeline to the start.
  void enableAttachedAnimators(bool enabled, bool rewind);
  SEmitterSound* soundAt(int32_t index);

  IEmitterShapePtr m_shape;
  CFpsParticleArray m_particles;
  std::vector<IForceFieldPtr> m_forceFields;
  CInPlaceTrack<CPSAnim_Color> m_colorAnim;
  CInPlaceTrack<CPSAnim_Size> m_sizeAnim;
  CInPlaceTrack<CPSAnim_Dir> m_dirAnim;
  CInPlaceTrack<CPSAnim_CSInfluences> m_csInfluences;
  orvane::video::CMaterialPtr m_material;
  // Room for one sound in place: most emitters have none or one.
  boost::container::small_vector<SEmitterSound, 1> m_sounds;
  orvane::scene::ISceneNodePtr m_attachedNode;
  std::string m_attachedNodeName;
  // Plain pointers: a copy leaves its source's list when it dies, a source
  // that dies first unlinks its copies.
  CEmitterInstance* m_linkSource = nullptr;
  std::vector<CEmitterInstance*> m_linkedCopies;

  bool m_globalParticles = true;
  orvane::core::vector3df m_direction{0.0f, 0.0f, 0.2f};
  uint32_t m_speedVariation = 0;
  uint32_t m_minParticlesPerSecond = 10;
  uint32_t m_maxParticlesPerSecond = 12;
  int32_t m_sysMinLifeTime = -1;
  int32_t m_sysMaxLifeTime = -1;
  int32_t m_restartTimeMin = -1;
  int32_t m_restartTimeMax = -1;
  int32_t m_startDelay = 0;
  int32_t m_maxAngleDegXY = 0;
  int32_t m_maxAngleDegYZ = 0;
  int32_t m_maxAngleDegXZ = 0;
  bool m_generateInterpPos = false;
  bool m_coronasBehaviour = false;
  int32_t m_axisAlignment = 1;
  float m_particleWidth = 1.0f;
  float m_particleHeight = 1.0f;
  orvane::core::vector3df m_initialRotation{0.0f, 0.0f, 0.0f};
  int32_t m_sizeVariation = 0;
  orvane::video::SColor m_minStartColor{255, 255, 0, 0};
  orvane::video::SColor m_maxStartColor{255, 255, 255, 0};
  uint32_t m_minLifeTime = 2000;
  uint32_t m_maxLifeTime = 2500;
  int32_t m_initialRotMin = 0;
  int32_t m_initialRotMax = 0;
  bool m_hasTextureAnimation = false;
  uint8_t m_horizontalTiles = 1;
  uint8_t m_verticalTiles = 1;
  int32_t m_textureAnimationLength = 1;
  int32_t m_textureCoordinatesSets = 1;
  SUVSet m_uvSets[kUVSetCount];
  SUVSet m_animationRegions[kUVSetCount];
  bool m_directionalRotation = true;
  bool m_anchorBottomMiddle = false;
  std::string m_meshFile;
  std::string m_materialFile;
  int32_t m_materialTechnique = 0;
  int32_t m_codedRTTParams = 0;

  uint32_t m_systemAge = 0;
  uint32_t m_systemLifeTime = 0;
  uint32_t m_restartWait = 0;
  uint32_t m_restartTimer = 0;
  int32_t m_startDelayTimer = 0;
  bool m_paused = false;
  bool m_emitting = true;
  bool m_firstEmissionPending = true;
  float m_emissionAccumulator = 0.0f;
  float m_lastAnimateTime = 0.0f;
  orvane::core::vector3df m_lastPosition{0.0f, 0.0f, 0.0f};
  orvane::core::aabbox3df m_boundingBox;
  bool m_boundingBoxEmpty = true;

  orvane::video::IBufferPtr m_vertexBuffer;
  orvane::video::CVertexStreamsPtr m_vertexStreams;
  orvane::video::IBufferPtr m_indexBuffer;
  uint32_t m_bufferCapacity = 0;
  // The vertices a particle has in the buffers as last laid out.
  int m_bufferVerticesPerParticle = 0;
  orvane::core::matrix4 m_cameraView;
  orvane::core::vector3df m_cameraForward{0.0f, 0.0f, 1.0f};
  orvane::core::matrix4 m_viewProjection;
  int32_t m_halfViewportWidth = 0;
  int32_t m_halfViewportHeight = 0;
  bool m_spinFieldPresent = false;
};

using CEmitterInstancePtr = boost::intrusive_ptr<CEmitterInstance>;

}  // namespace cindel
