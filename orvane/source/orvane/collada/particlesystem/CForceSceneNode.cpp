// The force scene nodes.
#include "orvane/collada/particlesystem/CForceSceneNode.h"

#include "orvane/collada/particlesystem/CColladaParticleSystem.h"
#include "orvane/io/CAttributes.h"
#include "orvane/os.h"

namespace orvane::collada::ps {

namespace {

f32 forceFloatAt(const u8* record, u32 offset) { return res::readF32(record + offset); }

}  // namespace

// Builds a node from an archive record, or logs the reason and returns null. The record's bounds
// are checked before its fields are read, and the parameter block is checked against the size for
// its kind before it is decoded.
boost::intrusive_ptr<CForceSceneNode> CForceSceneNode::create(const res::view& view, const u8* description) {
  if (!description || !view.holds(description, SForceDescription::kSize)) {
    os::logf(ELL_ERROR, "CForceSceneNode: the force description lies outside the archive");
    return nullptr;
  }
  const s32 kind = res::readS32(description + SForceDescription::kKind);
  const char* id = view.text(description + SForceDescription::kId);
  // This has to come before kind is used as an index into kParameterSizes. It also means that the
  // default case below stands for kind 3 alone.
  if (kind < 0 || kind > 3) {
    os::logf(ELL_ERROR, "CForceSceneNode: [%s] has the unknown force kind %d", id ? id : "", kind);
    return nullptr;
  }
  const u8* r = view.reference(description + SForceDescription::kParameters, SForceDescription::kParameterSizes[kind]);
  if (!r) {
    os::logf(ELL_ERROR, "CForceSceneNode: [%s]'s parameters lie outside the archive", id ? id : "");
    return nullptr;
  }
  Params params;
  switch (kind) {
    case 0: {
      SAttractionForceParams p;
      p.strength = forceFloatAt(r, 0);
      p.attenuation = forceFloatAt(r, 4);
      p.radial = res::readS32(r + 8);
      params = p;
      break;
    }
    case 1: {
      SWindForceParams p;
      p.strength = forceFloatAt(r, 0);
      p.attenuation = forceFloatAt(r, 4);
      p.mode = res::readS32(r + 8);
      p.turbulence = forceFloatAt(r, 12);
      p.turbulenceScale = forceFloatAt(r, 16);
      p.unused = forceFloatAt(r, 20);
      params = p;
      break;
    }
    case 2: {
      SDeflectorForceParams p;
      // The pointers stand in the order of the floats in the record, so the float at byte 4 * i
      // goes to entry i; scatter, entry 2, comes from byte 8. Reordering the list changes what is
      // loaded.
      f32* to[] = {&p.bounce, &p.bounceRandomness, &p.scatter, &p.friction, &p.carry, &p.width, &p.height};
      for (u32 i = 0; i < 7; ++i) *to[i] = forceFloatAt(r, 4 * i);
      params = p;
      break;
    }
    default: {
      SVortexForceParams p;
      f32* to[] = {&p.axialStrength,    &p.unused0[0],         &p.unused0[1],
                   &p.axialDamping,     &p.tangentialGain,     &p.tangentialRadius,
                   &p.unused1[0],       &p.unused1[1],         &p.centripetalReference,
                   &p.centripetalRadius, &p.unused2[0],        &p.unused2[1]};
      // Twelve floats fill bytes 0 to 47, which is why the two single-byte settings follow at 48
      // and 49.
      for (u32 i = 0; i < 12; ++i) *to[i] = forceFloatAt(r, 4 * i);
      p.centripetalMode = r[48];
      p.clockwise = r[49] != 0 ? 1 : 0;
      params = p;
      break;
    }
  }
  return boost::intrusive_ptr<CForceSceneNode>(
      new CForceSceneNode(id ? id : "", description[SForceDescription::kAbsolute] != 0, params));
}

CForceSceneNode::CForceSceneNode(std::string id, bool absolute, const Params& params)
    : ISceneNode(-1), mParams(params), mId(std::move(id)), mIsAbsolute(absolute) {
  setName(mId.c_str());
  chooseTransform();
  setAnimatesEveryFrame();
}

CForceSceneNode::~CForceSceneNode() { CColladaParticleSystemForceLinksManager::removeForceLinks(this); }

// Takes the matrix from the parent, or from the node itself while it has none. The parameters
// receive the address of mTransform rather than its values, so the pointer they carry is tied to
// the lifetime of this node.
void CForceSceneNode::chooseTransform() {
  const ISceneNode* owner = getParent() ? getParent() : this;
  mTransform = mIsAbsolute ? owner->getRelativeTransformation() : owner->getAbsoluteTransformation();
  std::visit([this](auto& params) { params.transform = mTransform.pointer(); }, mParams);
}

// The matrix is chosen again at once, so the change doesn't wait for the next onAnimate.
void CForceSceneNode::setAbsolute(bool absolute) {
  mIsAbsolute = absolute;
  chooseTransform();
}

void CForceSceneNode::onAnimate(f32 time) {
  ISceneNode::onAnimate(time);
  // Repeated on every animation, because the parent or its matrices may have changed since the
  // last choice.
  chooseTransform();
}

// Creates the force object that matches the stored parameters, adds it to the emitter's system and
// returns the same pointer. A null emitter, or one without a system, gives null and creates
// nothing.
IParticleForce* CForceSceneNode::attachToEmitter(IParticleEmitterNode* emitter) {
  CColladaParticleSystem* system = emitter ? emitter->getParticleSystem() : nullptr;
  if (!system) return nullptr;
  // Run before the parameters are passed on, so that the new force is built with a current
  // transform.
  chooseTransform();
  IParticleForce* force = nullptr;
  // A variant holds one alternative at a time, so no more than one of these four tests succeeds
  // and no force is overwritten by a later one.
  if (const auto* p = std::get_if<SAttractionForceParams>(&mParams)) force = new CAttractionForce(*p);
  if (const auto* p = std::get_if<SWindForceParams>(&mParams)) force = new CWindForce(*p);
  // The deflector acts after the other forces.
  if (const auto* p = std::get_if<SDeflectorForceParams>(&mParams)) force = new CDeflectorForce(*p, 1);
  if (const auto* p = std::get_if<SVortexForceParams>(&mParams)) force = new CVortexForce(*p);
  system->addForce(force);
  return force;
}

void CForceSceneNode::serializeAttributes(io::CAttributes* out, const io::SAttributeExchangeOptions* options) const {
  ISceneNode::serializeAttributes(out, options);
  if (out) out->addBool("isAbsolute", mIsAbsolute);
}

void CForceSceneNode::deserializeAttributes(io::CAttributes* in, const io::SAttributeExchangeOptions* options) {
  ISceneNode::deserializeAttributes(in, options);
  // Goes through setAbsolute rather than writing the member, so that the transform is chosen anew
  // as well.
  if (in) setAbsolute(in->getAttributeAsBool("isAbsolute"));
}

}  // namespace orvane::collada::ps
