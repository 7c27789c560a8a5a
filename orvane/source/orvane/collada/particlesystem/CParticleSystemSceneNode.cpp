// The particle system scene node.
#include "orvane/collada/particlesystem/CParticleSystemSceneNode.h"

#include "orvane/collada/particlesystem/CParticleSystemManager.h"
#include "orvane/collada/particlesystem/emitterDescription.h"
#include "orvane/os.h"
#include "orvane/scene/CCameraSceneNode.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/scene/INodeRegisterer.h"
#include "orvane/video/CMaterialRenderer.h"
#include "orvane/video/IShader.h"
#include "orvane/video/IVideoDriver.h"

namespace orvane::collada::ps {

namespace {

// What the system sees without an active camera.
const core::matrix4& identityView() {
  // Static, so that a pointer to its elements stays valid after the call that passes it to
  // setCameraView.
  static const core::matrix4 identity;
  return identity;
}

// The render pass of particle systems.
constexpr u32 kParticlePass = scene::ESNRP_TRANSPARENT;

}  // namespace

// Returns null if there is no streaming manager, no loaded document, no data block or no key
// table, so an animation that is returned has usable keys.
boost::intrusive_ptr<CParticleAnimation> CParticleAnimation::create(const CColladaDatabase& database) {
  CColladaAnimationStreamingManager* manager = CColladaAnimationStreamingManager::getInst();
  if (!manager || !database.getCollada()) return nullptr;
  // Held by the smart pointer from the start: each early return below then runs the destructor,
  // which releases the holder.
  boost::intrusive_ptr<CParticleAnimation> animation(new CParticleAnimation(database));
  // The whole range of the document: a null clip.
  manager->updateHolder({&animation->mDatabase, nullptr, 0}, animation->mHolder);
  if (!animation->mHolder.block) return nullptr;
  // The key data begins with its table; channels read its first entry.
  const res::span data = animation->mHolder.block->getData();
  if (data.begin == data.end) return nullptr;
  const res::view within(&data, 1);
  animation->mKeys = within.arrayOf(data.begin, SKeySource::kSize).first;
  if (!animation->mKeys) return nullptr;
  return animation;
}

CParticleAnimation::~CParticleAnimation() {
  // The streaming manager may already be gone when the last animation is destroyed.
  if (CColladaAnimationStreamingManager* manager = CColladaAnimationStreamingManager::getInst())
    manager->releaseHolder(mHolder);
}

bool CParticleAnimation::findTrack(const char* name, SParticleTrack& track) const {
  const u8* channel = mDatabase.findAnimationChannel(name);
  // Only a channel that passed the checks of loading (which gave it its
  // handler) has records that lie in the file; the block checked its keys.
  if (!channel || !runtimeSlot<CTrackHandler>(channel + SAnimationChannel::kHandler)) return false;
  return track.bind(channel, mKeys, name);
}

// An invalid description still yields a node, with empty names. The emitter name matters later as
// the prefix of the track names in bindAnimatedParameters.
CParticleSystemSceneNode::CParticleSystemSceneNode(const res::view& view, const u8* description) : ISceneNode(-1) {
  setAnimatesEveryFrame();
  if (!description || !view.holds(description, SEmitterDescription::kSize)) return;
  if (const char* name = view.text(description + SEmitterDescription::kName)) mEmitterName = name;
  if (const char* nodeName = view.text(description + SEmitterDescription::kNodeName)) setName(nodeName);
}

CParticleSystemSceneNode::~CParticleSystemSceneNode() {
  if (mSystem) {
    // The node owns its system. It comes off the manager's list before it is deleted, or the
    // manager would go on walking to a deleted object.
    CParticleSystemManager::getInstance().removeParticleSystem(mSystem);
    delete mSystem;
    mSystem = nullptr;
  }
  CColladaParticleSystemForceLinksManager::removeEmitterLinks(this);
}

namespace {

// A material bound to the node, as its material source.
class CBoundMaterialSource : public IMaterialSource {
 public:
  explicit CBoundMaterialSource(video::CMaterialPtr material) : mMaterial(std::move(material)) {}
  video::CMaterialPtr getMaterial() const override { return mMaterial; }

 private:
  video::CMaterialPtr mMaterial;
};

}  // namespace

}  // namespace orvane::collada::ps

namespace orvane::collada {

// Joins the attribute masks of the shaders in every pass of the first technique; passes without a
// shader add nothing. A result of 0 makes creationFlags fall back to its defaults.
u32 getMaterialVertexAttributes(const video::CMaterial& material) {
  const video::CMaterialRendererPtr& renderer = material.getMaterialRenderer();
  if (!renderer || renderer->getTechniqueCount() == 0) return 0;
  const video::STechnique& technique = renderer->getTechnique(0);
  u32 attributes = 0;
  for (u8 pass = 0; pass < technique.PassCount; ++pass)
    if (const video::IShaderPtr& shader = technique.Passes[pass].Shader) attributes |= shader->getVertexAttributeMask();
  return attributes;
}

}  // namespace orvane::collada

namespace orvane::collada::ps {

// The attribute bits come from the material when it names some, otherwise from defaults. The
// batching bit is taken from mFlags in both cases: if defaults has it set and mFlags hasn't, the
// result hasn't either.
u32 CParticleSystemSceneNode::creationFlags(u32 defaults) const {
  const video::CMaterialPtr material = mMaterialSource ? mMaterialSource->getMaterial() : nullptr;
  const u32 attributes = material ? getMaterialVertexAttributes(*material) & ~kBatchingFlag : 0;
  return (attributes != 0 ? attributes : defaults & ~kBatchingFlag) | (mFlags & kBatchingFlag);
}

// Fills the system from the description and resets it once its fields are in place. The system is
// created on the first successful call; later calls reuse it. An invalid description returns false
// and changes nothing.
bool CParticleSystemSceneNode::setup(const res::view& view, const u8* description, u32 userValue, u32 flags,
                                     const IMaterialSourcePtr& materialSource) {
  if (!description || !view.holds(description, SEmitterDescription::kSize)) return false;
  mMaterialSource = materialSource;
  mDefaultFlags = flags;
  // Set first, because creationFlags on the next line reads the batching bit out of mFlags.
  mFlags = description[SEmitterDescription::kBatchingFlag] != 0 ? kBatchingFlag : 0;
  mFlags = creationFlags(flags);
  if (!mSystem) mSystem = CParticleSystemManager::getInstance().createParticleSystem();
  seedParticleSystem(*mSystem, res::read32(description + SEmitterDescription::kSeed));
  copyEmitterDescription(*mSystem, view, description);
  mSystem->batching = (mFlags & kBatchingFlag) != 0 ? 1 : 0;
  // The other bits are the vertex attributes the system bakes.
  mSystem->vertexAttributeMask = mFlags & ~kBatchingFlag;
  if (mMaterial) mSystem->material = mMaterial;
  mSystem->setEmitterTransform(m_absoluteTransformation.pointer());
  mSystem->setCameraView(identityView().pointer());
  mUserValue = userValue;
  refreshAbsoluteTransformation();
  mSystem->reset();
  return true;
}

// Gives the untyped address of a system parameter, or null for an index out of range or before
// setup has made the system. The caller must cast it to the type that index really has.
void* CParticleSystemSceneNode::parameter(s32 index) {
  if (index < 0 || index >= kParticleParameterCount || !mSystem) return nullptr;
  return mSystem->getParameter(index);
}

// Returns false for an index other than 39, since the cast to a string would be wrong there. A
// null value is stored as empty text.
bool CParticleSystemSceneNode::setParameterString(s32 index, const char* value) {
  // Parameter 39 is the system's only text.
  auto* to = index == 39 ? static_cast<std::string*>(parameter(index)) : nullptr;
  if (!to) return false;
  *to = value ? value : "";
  return true;
}

bool CParticleSystemSceneNode::setParameterBinding(s32 index, const SParticleTrack& track) {
  // The track parameters of the system.
  static constexpr s32 kTrackParameters[] = {9, 22, 24, 26, 32, 55, 63, 82, 85, 88, 103, 104, 105};
  bool isTrack = false;
  // This test protects the cast below: for an index that isn't a track, the assignment would write
  // a track over a field of another type.
  for (s32 id : kTrackParameters) isTrack = isTrack || id == index;
  auto* to = isTrack ? static_cast<SParticleTrack*>(parameter(index)) : nullptr;
  if (!to) return false;
  *to = track;
  return true;
}

// Slot 0 is the one material slot; other indices are ignored. A null material is accepted and
// returns the attributes to the defaults given to setup.
void CParticleSystemSceneNode::setMaterial(u32 index, const video::CMaterialPtr& material) {
  if (index != 0) return;
  mMaterial = material;
  // Replaced before creationFlags runs, which asks this source for the material.
  mMaterialSource = material ? new CBoundMaterialSource(material) : nullptr;
  mFlags = creationFlags(mDefaultFlags);
  if (mSystem) {
    mSystem->material = material;
    mSystem->vertexAttributeMask = mFlags & ~kBatchingFlag;
    mSystem->reset();
  }
}

bool CParticleSystemSceneNode::setTextureParameterById(u16 id, const video::ITexturePtr& texture) {
  if (id != kTextureParameter) return false;
  mTexture = texture;
  return true;
}

void CParticleSystemSceneNode::setBufferParams(const SBufferParams& params, bool sharingProcessBuffer) {
  bindAnimatedParameters(sharingProcessBuffer, params);
}

// This just stores the data and the finder. The tracks are looked up in bindAnimatedParameters, so
// call this before setBufferParams.
void CParticleSystemSceneNode::setAnimation(const boost::intrusive_ptr<IReferenceCounted>& data,
                                            TrackFinder findTrack) {
  mAnimation = data;
  mFindTrack = std::move(findTrack);
}

// Looks up the tracks, settles the buffer options and resets the system. Without a system it does
// nothing, so setup must have succeeded first.
void CParticleSystemSceneNode::bindAnimatedParameters(bool shareProcessBuffer, const SBufferParams& params) {
  if (!mSystem) return;
  if (mAnimation && mFindTrack) {
    // Tracks found by CParticleAnimation read keys from the block it holds, so the system is given
    // the animation along with them.
    mSystem->animationData = mAnimation;
    // Looked up in this order.
    static constexpr struct {
      const char* suffix;
      s32 parameter;
    } kTracks[] = {
        {"_rate_value", 9},
        {"_particle_size_scale", 22},
        {"_particle_speed_scale", 55},
        {"_spin_scale", 63},
        {"_motion_random_scale", 82},
        {"_motion_random_change_time", 85},
        {"_motion_random_randomness", 88},
        {"_birth_rate_lod", 104},
        {"_size_lod", 105},
        {"_uv", 24},
        {"_diffuse_color", 26},
        {"_particle_custom_vx_attribute", 32},
        {"_update_rate_lod", 103},
    };
    for (const auto& entry : kTracks) {
      // An emitter named "smoke" looks for "smoke_rate_value", "smoke_uv" and so on.
      const std::string name = mEmitterName + entry.suffix;
      SParticleTrack track;
      // A track that isn't found is no error; the parameter keeps the binding it had.
      if (mFindTrack(name.c_str(), track)) setParameterBinding(entry.parameter, track);
    }
  }
  // Tested after the lookups, because "_update_rate_lod" may have bound this very track just
  // above.
  if (shareProcessBuffer && mSystem->updateRateLodTrack.isBound()) {
    os::logf(ELL_WARNING,
             "[%s] shareProcessBuffer[true] is incompatible with update rate lod. Using shareProcessBuffer[false].",
             mEmitterName.c_str());
    shareProcessBuffer = false;
  }
  mSystem->material = mMaterial;
  mSystem->shareProcessBuffer = shareProcessBuffer ? 1 : 0;
  mSystem->dedicatedBufferOptions[0] = static_cast<s32>(params.first);
  mSystem->dedicatedBufferOptions[1] = static_cast<s32>(params.second);
  mSystem->dedicatedBufferOptions[2] = params.flag ? 1 : 0;
  mSystem->reset();
}

// Returns one entry per link. A link without readable text becomes an empty string rather than
// being dropped, so positions still match the file.
std::vector<std::string> readForceLinks(const res::view& view, const u8* field) {
  std::vector<std::string> urls;
  const res::array links = view.arrayOf(field, SForceLink::kSize);
  urls.reserve(links.count);
  for (u32 i = 0; i < links.count; ++i) {
    const char* url = view.text(links.at(i, SForceLink::kSize) + SForceLink::kUrl);
    urls.emplace_back(url ? url : "");
  }
  return urls;
}

void CParticleSystemSceneNode::setForceLinks(std::vector<std::string> urls) { mForceLinks = std::move(urls); }

// Resolves each URL to a node and links the forces among that node's children. mForces runs
// parallel to mForceLinks, and an entry stays null if its URL is empty, its target is unknown or
// the target has no force child.
void CParticleSystemSceneNode::linkForces(scene::ISceneNode& root) {
  mForces.assign(mForceLinks.size(), nullptr);
  for (size_t i = 0; i < mForceLinks.size(); ++i) {
    const std::string& url = mForceLinks[i];
    // An empty URL has no first character to skip, so it must be left out before the pointer is
    // advanced. "#wind" is looked up as "wind".
    if (url.empty()) continue;
    // The first character is the "#" of the URL.
    const scene::ISceneNodePtr target = root.findNodeByUID(url.c_str() + 1);
    if (!target) continue;
    for (scene::ISceneNode& child : target->getChildren()) {
      if (child.getType() != kForceType) continue;
      auto* force = dynamic_cast<IParticleForceNode*>(&child);
      if (!force) continue;
      CColladaParticleSystemForceLinksManager::addLink(force, this);
      // Every matching child is linked to the emitter, but the entry keeps the last one found.
      mForces[i] = &child;
    }
  }
}

boost::intrusive_ptr<video::CMaterial> CParticleSystemSceneNode::getMaterial(u32) { return mMaterial; }

void CParticleSystemSceneNode::onAnimate(f32 time) {
  ISceneNode::onAnimate(time);
  // Refreshed before the update, so that the particles are advanced with the emitter where it is
  // now.
  refreshAbsoluteTransformation();
  if (!mSystem) return;
  const scene::CCameraSceneNodePtr camera = m_sceneManager ? m_sceneManager->getActiveCamera() : nullptr;
  mSystem->setCameraView(camera ? camera->getViewMatrix().pointer() : identityView().pointer());
  // The node's time is in milliseconds and the system's in seconds: 1500 becomes 1.5.
  mSystem->update(time * 0.001f);
}

// Registers the node for drawing if it is visible and has live particles. The result is true in
// either case, so it doesn't tell whether anything was registered.
bool CParticleSystemSceneNode::onRegisterSceneNode(void* context) {
  if (!isVisible() || (getFlags() & scene::ESNF_ANCESTORS_VISIBLE) == 0) return true;
  if (!mSystem || !mSystem->isActive() || mSystem->particles.empty() || !m_sceneManager) return true;
  video::CMaterialPtr material = mMaterial;
  const bool registered =
      m_sceneManager->drawNodeBuffer(this, context, material, 0, kParticlePass, nullptr, scene::NO_LAYER_OVERRIDE);
  // Pool space is claimed after registration has succeeded; otherwise room could be set aside for
  // a system that render never fills. The entry is ensured before it is counted and reserved.
  if (registered && mSystem->batching) {
    mSystem->poolSubIndex = 0;
    mSystem->ensurePoolEntry();
    mSystem->countForFrame();
    mSystem->reserveInPool();
  }
  return true;
}

bool CParticleSystemSceneNode::onRegisterThroughDelegate(void* context) {
  if (m_sceneManager) {
    video::CMaterialPtr material = mMaterial;
    m_sceneManager->drawNodeBuffer(this, context, material, 1, kParticlePass, nullptr, scene::NO_LAYER_OVERRIDE);
  }
  return true;
}

// Tells render whether the run of pooled systems goes on. The node type is compared first, because
// the static_cast is valid for this type alone.
bool CParticleSystemSceneNode::nextDrawsThroughThePool() const {
  const scene::ISceneNode* next = m_sceneManager ? m_sceneManager->getNextRenderedNode() : nullptr;
  if (!next || next->getType() != kType) return false;
  const CColladaParticleSystem* system = static_cast<const CParticleSystemSceneNode*>(next)->mSystem;
  return system && system->batching && system->pool;
}

// Bakes and draws the system, through the shared pool or by itself. The early return comes before
// beginDraw, and endDraw is reached whatever beginDraw answers, so the two stay paired.
void CParticleSystemSceneNode::render(void*) {
  video::IVideoDriver* driver = m_sceneManager ? m_sceneManager->getVideoDriver() : nullptr;
  if (!driver || !mSystem) return;
  // Billboards face the camera of the view being drawn: the scene is
  // animated once for every view, under whichever camera was active then.
  const scene::CCameraSceneNodePtr camera = m_sceneManager->getActiveCamera();
  if (camera) mSystem->setCameraView(camera->getViewMatrix().pointer());
  if (mSystem->beginDraw() == CRenderDataStep::kDrawable) {
    const bool baked = mSystem->bakeForDraw();
    if (mSystem->batching) {
      // The first argument is true when the next node doesn't use the pool, which marks this
      // system as the last of its run. The call is made even after a failed bake, so that the end
      // of a run is still passed on.
      mSystem->submitToPool(!nextDrawsThroughThePool(), baked);
      mSystem->flushPool();
    } else if (baked && mSystem->vertexStreams) {
      // The vertices are drawn where they were baked; the node's own matrix must not be applied on
      // top.
      driver->setTransform(video::ETS_WORLD, core::matrix4());
      driver->setMaterial(mMaterial);
      driver->drawPrimitives(mSystem->vertexStreams.get(), mSystem->primitiveStream);
    }
  }
  mSystem->endDraw();
}

// Fills both boxes on demand. The system's own box is taken as it is, while a fixed box is moved
// by the node's translation; rotation and scale don't enter. A fixed box from -1 to 1 on a node at
// 10 becomes 9 to 11, and mBox is -1 to 1 again.
void CParticleSystemSceneNode::updateOwnBoxes() const {
  const core::vector3df at = m_absoluteTransformation.getTranslation();
  // Without a system the box shrinks to the node's position.
  if (!mSystem) {
    mTransformedBox = core::aabbox3df(at);
  } else if (mSystem->useFixedBox) {
    mTransformedBox = core::aabbox3df(mSystem->fixedBox.MinCorner + at, mSystem->fixedBox.MaxCorner + at);
  } else {
    mTransformedBox = mSystem->boundingBox;
  }
  mBox = core::aabbox3df(mTransformedBox.MinCorner - at, mTransformedBox.MaxCorner - at);
}

// The reference is to a member that the next box query rewrites, so copy the box if it has to
// last.
const core::aabbox3df& CParticleSystemSceneNode::getBoundingBox() const {
  updateOwnBoxes();
  return mBox;
}

const core::aabbox3df& CParticleSystemSceneNode::getTransformedBoundingBox() {
  updateOwnBoxes();
  return mTransformedBox;
}

void CParticleSystemSceneNode::getTransformedBoundingBox(void*, core::aabbox3df& out) {
  out = getTransformedBoundingBox();
}

}  // namespace orvane::collada::ps
