// Animation targets of a document: the address of the default (unanimated)
// value an animation channel drives, by the target's id, kind and sub-id.
#include <cstring>

#include "orvane/collada/CColladaDatabase.h"
#include "orvane/collada/CColladaOnDemandReader.h"
#include "orvane/collada/CTrackHandler.h"
#include "orvane/core/quaternion.h"
#include "orvane/os.h"
#include "effectRecords.h"
#include "tbx/core/assert.h"

namespace orvane::collada {
namespace {

constexpr const char* kDatabaseMotionNode = "Orvane_MotionNode-node";

// The motion node's defaults when a clip drives it without a node in the
// scene: made once, shared by every caller. Its scale is 1, so a clip
// without a scale track for it keeps the scene's size.
const f32* motionNodeDefault(int which) {
  static const f32 position[3] = {0.0f, 0.0f, 0.0f};
  static const f32 rotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  static const f32 scale[3] = {1.0f, 1.0f, 1.0f};
  return which == 0 ? position : which == 1 ? rotation : scale;
}

// Fields of the records the targets lie in.
constexpr u32 kLightReference = 60;  // self-relative reference to the light's second record

// Keeps a morph's data loaded for the database that resolved an address
// into it.
class CHeldMorph : public IReferenceCounted {
 public:
  explicit CHeldMorph(u8* record) : Handle(record) {}
  const u8* record() const { return Handle.record(); }

 private:
  res::onDemandPointer<SMorph> Handle;
};

}  // namespace

const f32* CColladaDatabase::resolveMorphWeight(const char* controllerId, u32 weight) {
  const u8* controller = findController(controllerId);
  const res::view view = getView();
  auto* record = controller ? const_cast<u8*>(view.reference(controller + SController::kData,
                                                             res::ondemand::kRecordSize))
                            : nullptr;
  if (!record || !res::isRecord(record)) return nullptr;
  boost::intrusive_ptr<CHeldMorph> held;
  for (const auto& object : heldObjects)
    if (auto* morph = dynamic_cast<CHeldMorph*>(object.get()); morph && morph->record() == record) held = morph;
  if (!held) {
    held = new CHeldMorph(record);
    if (!res::data(record)) {
      CColladaOnDemandReader reader(getCollada());
      res::load(record, reader, 0, res::onDemandTraits<SMorph>::type);
    }
    if (!res::data(record)) return nullptr;
    heldObjects.push_back(held);
  }
  const res::span chunk = res::dataSpan(record);
  const res::view within(&chunk, 1);
  const u8* morph = chunk.begin;
  if (!within.holds(morph, SMorph::kWeights + 4)) return nullptr;
  const u32 count = res::read32(morph + SMorph::kTargetCount);
  // A weight past the morph's count has no default to animate from.
  if (weight >= count) return nullptr;
  const u8* weights = within.reference(morph + SMorph::kWeights, static_cast<size_t>(count) * 4);
  return weights ? reinterpret_cast<const f32*>(weights + static_cast<size_t>(weight) * 4) : nullptr;
}

bool CColladaDatabase::resolveAnimationTarget(const char* id, int kind, const void** out, const void* subId) {
  *out = nullptr;
  const res::view view = getView();
  const auto field = [out](const u8* record, u32 offset) {
    if (!record) return false;
    *out = record + offset;
    return true;
  };
  const auto motionDefault = [&](const u8* node, u32 offset, int which) {
    if (node) return field(node, offset);
    if (!id || std::strcmp(id, kDatabaseMotionNode) != 0) return false;
    *out = motionNodeDefault(which);
    return true;
  };
  if (kind == 0) {
    findNode(id);
    return false;
  }
  if (kind >= 1 && kind <= 4) return motionDefault(findNode(id), SNode::kPosition, 0);
  if (kind >= 5 && kind <= 9) return motionDefault(findNode(id), SNode::kRotation, 1);
  if (kind >= 10 && kind <= 13) return motionDefault(findNode(id), SNode::kScale, 2);
  if (kind == 14 || kind == 15) return field(findCamera(id), 12);
  if (kind == 16) return field(findCamera(id), 20);
  if (kind == 17) return field(findCamera(id), 24);
  if (kind == 18) {
    const f32* weight = subId ? resolveMorphWeight(id, *static_cast<const u8*>(subId)) : nullptr;
    *out = weight;
    return weight != nullptr;
  }
  if (kind >= 19 && kind <= 22) return field(findLight(id), 20 + 4 * static_cast<u32>(kind - 19));
  if (kind == 23 || kind == 24) {
    const u8* light = findLight(id);
    const u8* second = light ? view.reference(light + kLightReference, 28) : nullptr;
    return field(second, kind == 23 ? 16 : 24);
  }
  if (kind >= 25 && kind <= 27) {
    TBX_ASSERT_MSG(false, "animation target kind %d is not supported", kind);
    return false;
  }
  if (kind == 28) return field(findNode(id), SNode::kVisible);
  if (kind == 118) {
    const u8* material = findMaterial(id);
    if (!material) {
      os::logf(ELL_WARNING, "database %s: material \"%s\" not found", getFileName() ? getFileName() : "",
               id ? id : "");
      return false;
    }
    const char* name = static_cast<const char*>(subId);
    const res::array params = view.arrayOf(material + SMaterial::kParameters, SSetParam::kSize);
    for (u32 i = 0; name && i < params.count; ++i) {
      const u8* param = params.at(i, SSetParam::kSize);
      const char* own = view.text(param + SSetParam::kName);
      if (!own || std::strcmp(own, name) != 0) continue;
      // A parameter without a value is still the target; it has no default.
      *out = view.reference(param + SSetParam::kValue + 4, 4);
      return true;
    }
    return false;
  }
  if (kind == 124) return findNode(id) != nullptr;
  return false;
}

bool CColladaDatabase::resolveChannelTarget(const u8* target, const void** out) {
  *out = nullptr;
  const res::view view = getView();
  if (!target || !view.holds(target, SChannelTarget::kSize)) return false;
  const s32 kind = res::readS32(target + SChannelTarget::kKind);
  const void* subId = kind == 118 ? static_cast<const void*>(view.text(target + SChannelTarget::kParameterName))
                                  : static_cast<const void*>(target + SChannelTarget::kSubId);
  return resolveAnimationTarget(view.text(target + SChannelTarget::kName), kind, out, subId);
}

}  // namespace orvane::collada
