/*
 * Holds an emitter's settings, builds its shapes, force fields and animations, and copies all this
 * to other emitters. clone(true) registers the new emitter with its source, and from then on
 * several setters and resetTimers call syncLinkedCopies, which pushes the source's settings into
 * each linked copy through copySettingsTo. Source and copies know each other by plain pointers,
 * which the destructor cuts on both sides. Texture animation is kept as a region per coordinate
 * set, from which the UVs of the first cell are computed. An attached scene is a child node whose
 * animators follow restart and pause.
 */
#include "ParticlesSystem/EmitterInstance.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "ParticleSystem_CQE/EffectsManagerCQE.h"
#include "orvane/collada/CSceneNodeAnimatorBase.h"
#include "orvane/core/quaternion.h"
#include "orvane/os.h"

namespace cindel {

namespace {

// The slots are left X, left Y, right X, right Y, then X and Y of the third vertex.
constexpr float kUVSetDefault[6] = {0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f};
// Here the left Y is the larger one, so recomputeAnimationUVs gets a height of 1 - 0 = 1: the
// region is the whole texture.
constexpr float kAnimationRegionDefault[6] = {0.0f, 1.0f, 1.0f, 0.0f, 1.0f, 0.0f};
constexpr int32_t kMostUVSets = 16;
// Where the attached scene's animations start over.
constexpr int32_t kAttachedAnimationStart = 0;

// A time drawn from min .. max-1 of the engine's sequence; min itself when
// the range is empty or reversed. -1 and -1 give the 32-bit pattern of -1,
// a time that never ends.
uint32_t DrawTime(int32_t min, int32_t max) {
  // Taken in 64 bits because the difference of two int32_t values may not fit into 32.
  const int64_t range = static_cast<int64_t>(max) - static_cast<int64_t>(min);
  if (range <= 0) return static_cast<uint32_t>(min);
  // With min 1000 and max 1500 the range is 500, and a random 2720 gives 1000 + 220 = 1220. The
  // maximum itself is never drawn.
  const int64_t drawn = static_cast<int64_t>(min) + static_cast<int64_t>(orvane::os::random()) % range;
  return static_cast<uint32_t>(drawn);
}

// Left X, left Y, right X, right Y from the upper-left and lower-right corners.
void StoreRect(float* values, const orvane::core::rectf& rect) {
  values[0] = rect.UpperLeftCorner.X;
  values[1] = rect.UpperLeftCorner.Y;
  values[2] = rect.LowerRightCorner.X;
  values[3] = rect.LowerRightCorner.Y;
}

// The rotation of Euler angles; no rotation at all (every angle +0, as every
// emitter read from a file starts) is the identity the angles would give,
// without the trigonometry.
orvane::core::quaternion RotationOf(const orvane::core::vector3df& euler) {
  // The bits are compared, not the values: -0.0 has its sign bit set and takes the long way
  // through the angles.
  if ((std::bit_cast<uint32_t>(euler.X) | std::bit_cast<uint32_t>(euler.Y) | std::bit_cast<uint32_t>(euler.Z)) == 0)
    return orvane::core::quaternion();
  return orvane::core::quaternion(euler);
}

}  // namespace

// The timers and the influence weights use the members' initial values, so a caller that changes
// the life times or m_globalParticles afterwards has to reset the timers or set the weights
// itself. clone passes false for the default shape because it installs a copy of the source's
// shape.
CEmitterInstance::CEmitterInstance(bool createDefaultShape, int32_t id, const orvane::core::vector3df& position,
                                   const orvane::core::vector3df& rotation, const orvane::core::vector3df& scale)
    : ISceneNode(id, position, RotationOf(rotation), scale) {
  setAnimatesEveryFrame();
  if (createDefaultShape) setDefaultShape();
  resetTimers();
  for (int i = 0; i < kUVSetCount; ++i) {
    std::copy(std::begin(kUVSetDefault), std::end(kUVSetDefault), m_uvSets[i].values);
    std::copy(std::begin(kAnimationRegionDefault), std::end(kAnimationRegionDefault), m_animationRegions[i].values);
  }
  createCSInfluences();
  // Global particles start with local weight 0 and the others with 1, the same rule that
  // deserializeAttributes applies to effects without stored influences.
  const float weight = m_globalParticles ? 0.0f : 1.0f;
  for (int32_t channel = 0; channel < CPSAnim_CSInfluences::CHANNEL_COUNT; ++channel) {
    m_csInfluences->setLocalWeight(channel, 0, weight);
  }
}

void CEmitterInstance::setDefaultShape() {
  // A box around the single point at the origin.
  setShape(IEmitterShapePtr(new CEmitter_Box(orvane::core::aabbox3df(orvane::core::vector3df(0.0f, 0.0f, 0.0f)))));
}

CEmitterInstance::~CEmitterInstance() {
  clearParticles();
  clearForceFields();
  // Removed from the source's list, so that its next sync does not write into a destroyed emitter.
  if (m_linkSource != nullptr) m_linkSource->unlinkCopy(this);
  // The copies keep the settings they last took.
  for (CEmitterInstance* copy : m_linkedCopies) copy->m_linkSource = nullptr;
}

// The emitter has one material, which is returned for any index.
boost::intrusive_ptr<orvane::video::CMaterial> CEmitterInstance::getMaterial(uint32_t index) {
  (void)index;
  return m_material;
}

void CEmitterInstance::addToBoundingBox(const orvane::core::vector3df& point) {
  // The first point replaces the box instead of extending it; otherwise the box would keep
  // covering whatever it held before.
  if (m_boundingBoxEmpty) {
    m_boundingBox.reset(point);
    m_boundingBoxEmpty = false;
  } else {
    m_boundingBox.addInternalPoint(point);
  }
}

// Like the other create functions for fields, this only builds the field; it acts on the emitter
// after addForceField.
IForceFieldPtr CEmitterInstance::createAttraction(const orvane::core::vector3df& point, float speed, bool attract,
                                                  bool affectX, bool affectY, bool affectZ) {
  return IForceFieldPtr(new CFFAttraction(point, speed, attract, affectX, affectY, affectZ));
}

IForceFieldPtr CEmitterInstance::createGravity(const orvane::core::vector3df& gravity, float start, float end) {
  return IForceFieldPtr(new CFFGravity(gravity, start, end));
}

IForceFieldPtr CEmitterInstance::createRotation(const orvane::core::vector3df& minSpeed,
                                                const orvane::core::vector3df& maxSpeed,
                                                const orvane::core::vector3df& pivot, float start, float end) {
  // The field is given this emitter, so it has to be created through the emitter it will be added
  // to. That is why copyForceFieldsTo calls the create functions on the copy.
  return IForceFieldPtr(new CFFRotation(this, minSpeed, maxSpeed, pivot, start, end));
}

IForceFieldPtr CEmitterInstance::createSpin(int32_t minSpin, int32_t maxSpin, float start, float end) {
  return IForceFieldPtr(new CFFSpin(minSpin, maxSpin, start, end));
}

// Gives a field of the kind with starting values, or null for "None" and unknown kinds. When an
// effect is read, the field's own deserializeAttributes runs right after on these values.
IForceFieldPtr CEmitterInstance::createForceFieldOfKind(int32_t kind) {
  const orvane::core::vector3df zero(0.0f, 0.0f, 0.0f);
  const orvane::core::vector3df fiveDegrees(5.0f, 5.0f, 5.0f);
  switch (kind) {
    case EFF_ATTRACTION:
      return createAttraction(zero, 1.0f, true, true, true, true);
    case EFF_GRAVITY:
      return createGravity(orvane::core::vector3df(0.0f, 0.0f, -0.03f), 0.0f, 1.0f);
    case EFF_ROTATION:
      return createRotation(fiveDegrees, fiveDegrees, zero, 0.0f, 1.0f);
    case EFF_SPIN:
      return createSpin(0, 360, 0.0f, 1.0f);
    default:
      return nullptr;
  }
}

void CEmitterInstance::removeForceField(const IForceFieldPtr& field) {
  // Finds the field by pointer, not by its settings. A field that is not in the list changes
  // nothing.
  const auto found = std::find(m_forceFields.begin(), m_forceFields.end(), field);
  if (found != m_forceFields.end()) m_forceFields.erase(found);
}

void CEmitterInstance::getUVSet(int32_t index, float* out) const {
  // Writes six floats, so out needs room for that many. On a bad index it is left untouched, and
  // the caller should have set it beforehand.
  if (out == nullptr || !isUVIndex(index)) return;
  std::copy(std::begin(m_uvSets[index].values), std::end(m_uvSets[index].values), out);
}

orvane::core::rectf CEmitterInstance::getUVRect(int32_t index) const {
  if (!isUVIndex(index)) return orvane::core::rectf();
  const float* uv = m_uvSets[index].values;
  // The upper Y comes from slot 3 and the lower from slot 1, the way recomputeAnimationUVs fills
  // them. A first cell of 0, 0.5, 0.25, 0 gives the rectangle from (0, 0) to (0.25, 0.5).
  return orvane::core::rectf(uv[0], uv[3], uv[2], uv[1]);
}

void CEmitterInstance::setUVSet(int32_t index, float leftX, float leftY, float rightX, float rightY, float v3X,
                                float v3Y) {
  if (!isUVIndex(index)) return;
  float* uv = m_uvSets[index].values;
  uv[0] = leftX;
  uv[1] = leftY;
  uv[2] = rightX;
  uv[3] = rightY;
  uv[4] = v3X;
  uv[5] = v3Y;
  ensureBufferCapacity(false, true);
  syncLinkedCopies();
}

void CEmitterInstance::setUVRect(int32_t index, const orvane::core::rectf& rect) {
  if (!isUVIndex(index)) return;
  // Changes the four corner values; the third vertex in slots 4 and 5 stays.
  StoreRect(m_uvSets[index].values, rect);
  syncLinkedCopies();
}

void CEmitterInstance::setAnimationRegion(int32_t index, const orvane::core::rectf& rect) {
  // Only stores the region. The UVs follow at the next recomputeAnimationUVs, which runs when the
  // animation is switched on or when the tiles are set while it is on.
  if (isUVIndex(index)) StoreRect(m_animationRegions[index].values, rect);
}

void CEmitterInstance::getAnimationRegion(int32_t index, float* out) const {
  if (out == nullptr || !isUVIndex(index)) return;
  std::copy(std::begin(m_animationRegions[index].values), std::end(m_animationRegions[index].values), out);
}

int32_t CEmitterInstance::getTextureCoordinatesSets() const {
  // Clamped on reading too, because callers use the result as a loop bound over arrays of 16 sets.
  return std::clamp(m_textureCoordinatesSets, 1, kMostUVSets);
}

void CEmitterInstance::setTextureCoordinatesSets(int32_t count) {
  m_textureCoordinatesSets = std::clamp(count, 1, kMostUVSets);
  syncLinkedCopies();
}

bool CEmitterInstance::isFinished() const {
  // An emitter that cannot be seen counts as finished even if it still has particles. A visible
  // one must have no particles left, be past its life time and have no restart; -1 in either
  // restart bound means no restart.
  if (!isTrulyVisible()) return true;
  const bool restarts = m_restartTimeMin != -1 && m_restartTimeMax != -1;
  return m_particles.getCount() == 0 && m_systemAge > m_systemLifeTime && !restarts;
}

// Judges the settings, not the current state. A life time of 1000 .. 2000 with restart times of -1
// is finite; with restart times of 500 .. 500 it is not, as the emitter begins again.
bool CEmitterInstance::isFinite() const {
  if (m_restartTimeMin != -1 && m_restartTimeMax != -1) return false;
  return m_sysMinLifeTime != -1 && m_sysMaxLifeTime != -1;
}

void CEmitterInstance::restart(bool clearParticles) {
  // The parameter hides the method of the same name, hence this->. With false the living particles
  // stay while emission starts anew.
  if (clearParticles) this->clearParticles();
  if (m_attachedNode) {
    m_attachedNode->setVisible(true);
    enableAttachedAnimators(true, true);
  }
  resetEmission();
  m_paused = false;
  m_emitting = true;
  m_firstEmissionPending = true;
  m_lastAnimateTime = 0.0f;
  resetTimers();
}

// Besides setting the counters to zero this draws a new life time and restart wait, so two calls
// with the same settings can give different times. The ranges have to be set before the call.
void CEmitterInstance::resetTimers() {
  m_systemAge = 0;
  m_restartTimer = 0;
  m_startDelayTimer = 0;
  m_systemLifeTime = DrawTime(m_sysMinLifeTime, m_sysMaxLifeTime);
  m_restartWait = DrawTime(m_restartTimeMin, m_restartTimeMax);
  syncLinkedCopies();
}

void CEmitterInstance::setMaterialTechnique(uint8_t technique) {
  // Kept in the emitter as well as in the material, so the choice is recorded even while there is
  // no material.
  m_materialTechnique = technique;
  if (m_material) m_material->setBaseTechnique(technique);
  syncLinkedCopies();
}

void CEmitterInstance::setHasTextureAnimation(bool animated) {
  m_hasTextureAnimation = animated;
  // Switching the animation off leaves the UVs at the first cell; a caller that wants other
  // coordinates has to set them.
  if (animated) recomputeAnimationUVs();
}

void CEmitterInstance::setRTTParam(int32_t index, bool renderTarget) {
  // The flags fill one 32-bit value, so higher parameters cannot be marked. With flags 1,
  // switching index 2 on gives 5 and switching it off again gives 1. serializeAttributes tests the
  // same bit.
  if (index < 0 || index >= 32) return;
  const uint32_t bit = 1U << index;
  const uint32_t coded = static_cast<uint32_t>(m_codedRTTParams);
  m_codedRTTParams = static_cast<int32_t>(renderTarget ? coded | bit : coded & ~bit);
}

void CEmitterInstance::setTextureAnimationTiles(uint8_t columns, uint8_t rows) {
  m_horizontalTiles = columns;
  m_verticalTiles = rows;
  if (m_hasTextureAnimation) recomputeAnimationUVs();
}

// Sets the corners of each UV set to the first cell of its region. A region from X 0.5 to 1 with
// four columns gives a left edge of 0.5 and a right edge of 0.5 + 0.5 / 4 = 0.625. Before version
// 0x00020015 the grid covers the whole texture instead. The third vertex is not changed.
void CEmitterInstance::recomputeAnimationUVs() {
  const float columns = static_cast<float>(std::max<int>(m_horizontalTiles, 1));
  const float rows = static_cast<float>(std::max<int>(m_verticalTiles, 1));
  const CEffectsManagerCQE* manager = CEffectsManagerCQE::GetSingleton();
  const bool fromRegions = manager == nullptr || manager->GetVersion() >= 0x00020015;
  const int32_t sets = getTextureCoordinatesSets();
  for (int32_t i = 0; i < sets; ++i) {
    float* uv = m_uvSets[i].values;
    if (!fromRegions) {
      uv[0] = 0.0f;
      uv[3] = 0.0f;
      uv[2] = 1.0f / columns;
      uv[1] = 1.0f / rows;
      continue;
    }
    const float* region = m_animationRegions[i].values;
    float width = region[2] - region[0];
    float height = region[1] - region[3];
    // A region with practically no extent gets exactly equal edges. Negative extents are kept, so
    // a mirrored region gives a mirrored cell.
    if (std::fabs(width) <= 1e-6f) width = 0.0f;
    if (std::fabs(height) <= 1e-6f) height = 0.0f;
    uv[0] = region[0];
    uv[3] = region[3];
    uv[2] = region[0] + width / columns;
    uv[1] = region[3] + height / rows;
  }
}

CPSAnim_Color* CEmitterInstance::createColorAnim() {
  // Starts a fresh animation in place of an earlier one, so its former settings are lost and
  // pointers from earlier calls must not be used any more. The emitter keeps the ownership.
  return m_colorAnim.emplace();
}

CPSAnim_Size* CEmitterInstance::createSizeAnim() {
  return m_sizeAnim.emplace();
}

CPSAnim_Dir* CEmitterInstance::createDirAnim() {
  return m_dirAnim.emplace();
}

CPSAnim_CSInfluences* CEmitterInstance::createCSInfluences() {
  return m_csInfluences.emplace();
}

// The sound accessors rely on this check: for a bad index the getters return a default and the
// setters do nothing. The pointer leads into the vector and is good only until sounds are added or
// removed.
const SEmitterSound* CEmitterInstance::soundAt(int32_t index) const {
  if (index < 0 || index >= getSoundCount()) return nullptr;
  return &m_sounds[static_cast<size_t>(index)];
}

SEmitterSound* CEmitterInstance::soundAt(int32_t index) {
  if (index < 0 || index >= getSoundCount()) return nullptr;
  return &m_sounds[static_cast<size_t>(index)];
}

void CEmitterInstance::removeSound(int32_t index) {
  // The later sounds move down by one, so indices a caller has kept beyond this one have to be
  // adjusted.
  if (soundAt(index) != nullptr) m_sounds.erase(m_sounds.begin() + index);
}

std::string CEmitterInstance::getSoundName(int32_t index) const {
  const SEmitterSound* sound = soundAt(index);
  return sound != nullptr ? sound->name : std::string();
}

int32_t CEmitterInstance::getSoundRadius(int32_t index) const {
  const SEmitterSound* sound = soundAt(index);
  // A bad index gives the radius of a newly made sound, not 0 as the fade times do.
  return sound != nullptr ? sound->radius : SEmitterSound().radius;
}

void CEmitterInstance::setSoundRadius(int32_t index, int32_t radius) {
  if (SEmitterSound* sound = soundAt(index)) sound->radius = radius;
}

int32_t CEmitterInstance::getSoundFadeIn(int32_t index) const {
  const SEmitterSound* sound = soundAt(index);
  return sound != nullptr ? sound->fadeIn : 0;
}

void CEmitterInstance::setSoundFadeIn(int32_t index, int32_t ms) {
  if (SEmitterSound* sound = soundAt(index)) sound->fadeIn = ms;
}

int32_t CEmitterInstance::getSoundFadeOut(int32_t index) const {
  const SEmitterSound* sound = soundAt(index);
  return sound != nullptr ? sound->fadeOut : 0;
}

void CEmitterInstance::setSoundFadeOut(int32_t index, int32_t ms) {
  if (SEmitterSound* sound = soundAt(index)) sound->fadeOut = ms;
}

bool CEmitterInstance::getSoundLoopable(int32_t index) const {
  const SEmitterSound* sound = soundAt(index);
  return sound != nullptr && sound->loopable;
}

void CEmitterInstance::setSoundLoopable(int32_t index, bool loopable) {
  if (SEmitterSound* sound = soundAt(index)) sound->loopable = loopable;
}

void CEmitterInstance::setAttachedNode(const orvane::scene::ISceneNodePtr& node, const std::string& name) {
  // The former node goes first, so passing null simply detaches. Since detachNode clears
  // m_attachedNodeName, name must not refer to that member.
  detachNode();
  if (!node) return;
  m_attachedNode = node;
  addChild(node.get());
  node->setVisible(isTrulyVisible());
  m_attachedNodeName = name;
  enableAttachedAnimators(true, true);
}

void CEmitterInstance::setPaused(bool paused) {
  m_paused = paused;
  // No rewind here, so the attached scene goes on from where it was paused, while restart and
  // setAttachedNode start it over.
  enableAttachedAnimators(!paused, false);
}

void CEmitterInstance::enableAttachedAnimators(bool enabled, bool rewind) {
  if (!m_attachedNode) return;
  // Reaches the animators of the attached node itself, not those of its children.
  for (const orvane::scene::ISceneNodeAnimatorPtr& animator : m_attachedNode->getAnimators()) {
    animator->setEnabled(enabled);
    if (!rewind) continue;
    // Only animators derived from the Collada base have a timeline to set back; other kinds are
    // just enabled or disabled.
    const auto* timed = dynamic_cast<const orvane::collada::CSceneNodeAnimatorBase*>(animator.get());
    if (timed != nullptr && timed->getTimelineController()) {
      timed->getTimelineController()->setTime(static_cast<float>(kAttachedAnimationStart));
    }
  }
}

void CEmitterInstance::detachNode() {
  if (!m_attachedNode) return;
  // The member still holds a reference here, so the node is not destroyed while it is being
  // removed.
  removeChild(m_attachedNode.get());
  m_attachedNodeName.clear();
  m_attachedNode = nullptr;
}

void CEmitterInstance::syncLinkedCopies() {
  // A copy's own setters may not change this list, but a copy's sync may
  // reach back here only through a cycle, which linking cannot make.
  for (CEmitterInstance* copy : m_linkedCopies) copySettingsTo(*copy);
}

void CEmitterInstance::unlinkCopy(CEmitterInstance* copy) {
  const auto found = std::find(m_linkedCopies.begin(), m_linkedCopies.end(), copy);
  // A copy that is not in the list is ignored.
  if (found != m_linkedCopies.end()) m_linkedCopies.erase(found);
}

// The fields are assigned directly, so a copy that has linked copies of its own does not pass on
// its settings again after each one.
void CEmitterInstance::copyLookTo(CEmitterInstance& copy) const {
  copy.m_direction = m_direction;
  copy.m_speedVariation = m_speedVariation;
  copy.m_minParticlesPerSecond = m_minParticlesPerSecond;
  copy.m_maxParticlesPerSecond = m_maxParticlesPerSecond;
  copy.ParticlesType = ParticlesType;
  copy.m_axisAlignment = m_axisAlignment;
  copy.m_particleWidth = m_particleWidth;
  copy.m_particleHeight = m_particleHeight;
  copy.m_initialRotation = m_initialRotation;
  copy.m_sizeVariation = m_sizeVariation;
  copy.m_minStartColor = m_minStartColor;
  copy.m_maxStartColor = m_maxStartColor;
  copy.m_minLifeTime = m_minLifeTime;
  copy.m_maxLifeTime = m_maxLifeTime;
  copy.m_maxAngleDegXY = m_maxAngleDegXY;
  copy.m_maxAngleDegYZ = m_maxAngleDegYZ;
  copy.m_maxAngleDegXZ = m_maxAngleDegXZ;
  copy.m_initialRotMin = m_initialRotMin;
  copy.m_initialRotMax = m_initialRotMax;
  copy.setRenderingLayer(getRenderingLayer(), false);
  copy.setMeshFile(m_meshFile);
}

// Builds a new shape of the same kind, so that editing one emitter's shape leaves the other's
// alone. Gives null without a shape or for an unknown kind.
IEmitterShapePtr CEmitterInstance::copyShape() const {
  if (!m_shape) return nullptr;
  const orvane::core::vector3df center = m_shape->getCenter();
  // The cast to CEmitterRadii is unchecked, so this may be used only in the cases whose shapes
  // derive from it: sphere, disc and cylinder.
  const auto withRadii = [this](CEmitterRadii* shape) {
    float inner = 0.0f;
    float outer = 0.0f;
    static_cast<const CEmitterRadii*>(m_shape.get())->getRadius(inner, outer);
    shape->setRadiusInner(inner);
    shape->setRadiusOuter(outer);
    return shape;
  };
  switch (m_shape->getType()) {
    case EST_POINT:
      return IEmitterShapePtr(new CEmitter_Point(center));
    case EST_BOX:
      return IEmitterShapePtr(new CEmitter_Box(static_cast<CEmitter_Box*>(m_shape.get())->getBox()));
    case EST_SPHERE:
      return IEmitterShapePtr(withRadii(new CEmitter_Sphere(center)));
    case EST_DISC:
      return IEmitterShapePtr(withRadii(new CEmitter_Disc(center)));
    case EST_CYLINDER: {
      CEmitter_Cylinder* cylinder = new CEmitter_Cylinder(center);
      withRadii(cylinder);
      cylinder->setHeight(static_cast<const CEmitter_Cylinder*>(m_shape.get())->getHeight());
      return IEmitterShapePtr(cylinder);
    }
    default:
      return nullptr;
  }
}

// Adds to the fields the copy already has: copySettingsTo clears them first, and clone starts with
// a new emitter. A new kind of field needs its own case here, as unknown kinds are left out.
void CEmitterInstance::copyForceFieldsTo(CEmitterInstance& copy) const {
  for (const IForceFieldPtr& field : m_forceFields) {
    IForceFieldPtr made;
    switch (field->getType()) {
      case EFF_ATTRACTION: {
        const auto* attraction = static_cast<const CFFAttraction*>(field.get());
        made = copy.createAttraction(attraction->getPoint(), attraction->getSpeed(), attraction->getAttract(),
                                     attraction->getAffectX(), attraction->getAffectY(), attraction->getAffectZ());
        // createAttraction takes no times, so they are set on the finished field.
        static_cast<CFFAttraction*>(made.get())->setStartTime(attraction->getStartTime());
        static_cast<CFFAttraction*>(made.get())->setEndTime(attraction->getEndTime());
        break;
      }
      case EFF_GRAVITY: {
        const auto* gravity = static_cast<const CFFGravity*>(field.get());
        made = copy.createGravity(gravity->getGravity(), gravity->getStartTime(), gravity->getEndTime());
        break;
      }
      case EFF_ROTATION: {
        const auto* rotation = static_cast<const CFFRotation*>(field.get());
        made = copy.createRotation(rotation->getMinSpeed(), rotation->getMaxSpeed(), rotation->getPivotPoint(),
                                   rotation->getStartTime(), rotation->getEndTime());
        break;
      }
      case EFF_SPIN: {
        const auto* spin = static_cast<const CFFSpin*>(field.get());
        made = copy.createSpin(spin->getMinSpin(), spin->getMaxSpin(), spin->getStartTime(), spin->getEndTime());
        break;
      }
      default:
        break;
    }
    if (made) {
      // The create functions have no argument for the enabled state, so it is carried over
      // separately.
      made->setEnabled(field->isEnabled());
      copy.addForceField(made);
    }
  }
}

void CEmitterInstance::copyUVSetsTo(CEmitterInstance& copy, bool withRegions) const {
  const int32_t sets = getTextureCoordinatesSets();
  copy.setTextureCoordinatesSets(sets);
  for (int32_t i = 0; i < sets; ++i) {
    const float* uv = m_uvSets[i].values;
    copy.setUVSet(i, uv[0], uv[1], uv[2], uv[3], uv[4], uv[5]);
    if (withRegions) {
      // The region as stored, so that the copy's cells match the source's.
      const float* region = m_animationRegions[i].values;
      copy.setAnimationRegion(i, orvane::core::rectf(region[0], region[1], region[2], region[3]));
    }
  }
  // Switching the animation on and setting the tiles both recompute the UVs from the copy's
  // regions, so the regions have to be stored before. The first recomputation may still use the
  // copy's old tile counts; the second uses the right ones.
  copy.setHasTextureAnimation(m_hasTextureAnimation);
  copy.setTextureAnimationTiles(m_horizontalTiles, m_verticalTiles);
  copy.setTextureAnimationLength(m_textureAnimationLength);
}

void CEmitterInstance::attachCloneTo(CEmitterInstance& copy) const {
  if (m_attachedNode) {
    // The scene is cloned because a node belongs to one parent, and each emitter shows and
    // animates its own.
    copy.m_attachedNode = m_attachedNode->clone();
    if (copy.m_attachedNode) copy.addChild(copy.m_attachedNode.get());
  } else {
    copy.m_attachedNode = nullptr;
  }
}

// Runs for each linked copy at every sync and rebuilds instead of comparing: material, shape,
// force fields and attached scene are made anew. Pointers to these parts of a linked copy do not
// outlast a change to its source.
void CEmitterInstance::copySettingsTo(CEmitterInstance& copy) {
  copy.setDirectionalRotation(m_directionalRotation);
  copy.setSysMinLifeTime(m_sysMinLifeTime);
  copy.setSysMaxLifeTime(m_sysMaxLifeTime);
  copy.setRestartTimeMin(m_restartTimeMin);
  copy.setRestartTimeMax(m_restartTimeMax);
  copy.setStartDelay(m_startDelay);
  // After the ranges above, since the copy draws its own times from them and may live longer or
  // shorter than the source.
  copy.resetTimers();

  copy.m_material = m_material ? m_material->clone() : nullptr;
  copy.m_materialFile = m_materialFile;
  copyLookTo(copy);
  copy.setShape(copyShape());
  copy.clearForceFields();
  copyForceFieldsTo(copy);
  copy.m_lastAnimateTime = m_lastAnimateTime;
  copy.m_globalParticles = m_globalParticles;
  if (m_colorAnim) copy.createColorAnim()->copyFrom(*m_colorAnim);
  if (m_sizeAnim) copy.createSizeAnim()->copyFrom(*m_sizeAnim);
  if (m_dirAnim) copy.createDirAnim()->copyFrom(*m_dirAnim);
  copyUVSetsTo(copy, false);

  // Removes the children left from the last sync, among them the earlier clone of the attached
  // scene, which would otherwise pile up. It has to come before attachCloneTo, or the new clone
  // would go too.
  copy.removeAll();
  attachCloneTo(copy);
}

orvane::scene::ISceneNodePtr CEmitterInstance::clone() { return clone(false); }

boost::intrusive_ptr<CEmitterInstance> CEmitterInstance::clone(bool linked) {
  // The constructor expects Euler angles in radians, while the matrix gives degrees: 90 becomes
  // about 1.571.
  const orvane::core::vector3df euler = getRotation().getMatrix().getRotationDegrees() * orvane::core::DEGTORAD;
  const boost::intrusive_ptr<CEmitterInstance> copy(
      new CEmitterInstance(false, getID(), getPosition(), euler, getScale()));
  if (linked) {
    // The list holds plain pointers and does not keep the copy alive; the caller has to hold the
    // returned one. Whichever of the two is destroyed first removes the link.
    m_linkedCopies.push_back(copy.get());
    copy->m_linkSource = this;
  }
  copy->setSceneManager(getSceneManager());
  copy->createRenderData();
  copy->setDirectionalRotation(m_directionalRotation);
  copy->setSysMinLifeTime(m_sysMinLifeTime);
  copy->setSysMaxLifeTime(m_sysMaxLifeTime);
  copy->setRestartTimeMin(m_restartTimeMin);
  copy->setRestartTimeMax(m_restartTimeMax);
  copy->setStartDelay(m_startDelay);
  // Draws the copy's own times from the ranges just set.
  copy->resetTimers();
  copy->cloneMembers(*this);
  // The attached scene is cloned once below; the nodes of this emitter's
  // mesh particles have no particles in the copy.
  copy->removeAll();

  // A clone of the material, so that parameters set on one emitter do not show on the other.
  copy->m_material = m_material ? m_material->clone() : nullptr;
  copy->m_materialFile = m_materialFile;
  copy->m_materialTechnique = m_materialTechnique;
  copyLookTo(*copy);
  copy->setShape(copyShape());
  if (m_csInfluences) {
    if (!copy->m_csInfluences) copy->createCSInfluences();
    copy->m_csInfluences->copyFrom(*m_csInfluences);
  }
  copyForceFieldsTo(*copy);
  copy->m_lastAnimateTime = m_lastAnimateTime;
  copy->m_globalParticles = m_globalParticles;
  if (m_colorAnim) copy->createColorAnim()->copyFrom(*m_colorAnim);
  if (m_sizeAnim) {
    copy->createSizeAnim()->copyFrom(*m_sizeAnim);
    copy->setAnchorBottomMiddle(m_anchorBottomMiddle);
  }
  if (m_dirAnim) copy->createDirAnim()->copyFrom(*m_dirAnim);
  // With the regions, unlike a sync, because the new emitter still has the default ones and its
  // cells are computed from them.
  copyUVSetsTo(*copy, true);
  attachCloneTo(*copy);
  copy->m_sounds = m_sounds;
  return copy;
}

}  // namespace cindel
