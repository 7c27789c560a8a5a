// The collada light: the engine light read from the document's light record.
#include "orvane/collada/CColladaLightSceneNode.h"

#include "orvane/collada/SCollada.h"
#include "orvane/os.h"

namespace orvane::collada {
namespace {

// Record kinds.
constexpr u32 kAmbientKind = 0;
constexpr u32 kPointKind = 1;
constexpr u32 kSpotKind = 2;
constexpr u32 kDirectionalKind = 3;

// Each byte maps linearly from 0..255 to 0..1, in stored order: the bytes 255, 51, 0, 255 give
// 1.0, 0.2, 0.0, 1.0.
video::SColorf colourOfRecord(const u8* field) {
  return video::SColorf(field[0] / 255.0f, field[1] / 255.0f, field[2] / 255.0f, field[3] / 255.0f);
}

}  // namespace

CColladaLightSceneNode::CColladaLightSceneNode(const CColladaDatabase& database, const u8* light)
    : CLightSceneNode(nullptr, nullptr, -1), mDatabase(database), mRecord(light) {
  const res::view view = mDatabase.getView();
  if (!light || !view.holds(light, SLight::kSize)) {
    os::log("CColladaLightSceneNode: no light record, the default light is kept", ELL_ERROR);
    return;
  }
  mUID = view.text(light + SLight::kId);
  video::SLight& data = *getLight();
  data.Intensity = res::readF32(light + SLight::kIntensity);
  // The box and the culling follow the type.
  setLightType(applyKind(data, light));

  // The record also holds a 16-bit engine type, and a value up to ELT_AMBIENT replaces the one
  // derived from the kind. A larger value is only logged, and the derived type stays.
  const u16 type = res::read16(light + SLight::kType);
  if (type <= video::ELT_AMBIENT)
    setLightType(type);
  else
    os::logf(ELL_ERROR, "CColladaLightSceneNode %s: light type %u is unknown, type %u is kept", getUID(), type,
             data.Type);
  data.setCastShadows((light[SLight::kFlags] & video::ELF_CAST_SHADOWS) != 0);
}

CColladaLightSceneNode::~CColladaLightSceneNode() = default;

// Fills the colours and parameters but leaves the type to the caller, which passes the result to
// setLightType. An unknown kind changes nothing and returns the type the light already has.
u16 CColladaLightSceneNode::applyKind(video::SLight& light, const u8* record) {
  const u32 kind = res::read32(record + SLight::kKind);
  const video::SColorf a = colourOfRecord(record + SLight::kColorA);
  if (kind == kAmbientKind) {
    // An ambient record uses only its first colour, and here that is the ambient one. For the
    // other kinds the same field is the diffuse colour.
    light.AmbientColor = a;
    light.DiffuseColor = video::SColorf(0.0f, 0.0f, 0.0f, 0.0f);
    light.SpecularColor = video::SColorf(0.0f, 0.0f, 0.0f, 0.0f);
    return video::ELT_AMBIENT;
  }
  if (kind != kPointKind && kind != kSpotKind && kind != kDirectionalKind) {
    os::logf(ELL_ERROR, "CColladaLightSceneNode %s: light kind %u is unknown, the default light is kept", getUID(),
             kind);
    return light.Type;
  }
  light.DiffuseColor = a;
  light.AmbientColor = colourOfRecord(record + SLight::kColorB);
  light.SpecularColor = colourOfRecord(record + SLight::kColorC);
  // A directional light leaves before the parameter block, so its attenuation and cone values are
  // not touched.
  if (kind == kDirectionalKind) return video::ELT_DIRECTIONAL;

  // The parameter block is the document's: it is read only when it lies
  // whole in the image the record lies in.
  const bool spot = kind == kSpotKind;
  // The count sets how many bytes are checked below. The spot branch reads up to parameter(6), so
  // its count must be at least 7, and the point count at least 3.
  const u32 count = spot ? SLight::kSpotParameterCount : SLight::kPointParameterCount;
  const res::span* image = mDatabase.getView().spanOf(record, SLight::kSize);
  const res::view own(image, 1);
  const u8* parameters = own.reference(record + SLight::kParameters, count * sizeof(f32));
  if (!parameters) {
    const s32 offset = res::readS32(record + SLight::kParameters);
    os::logf(ELL_ERROR, "CColladaLightSceneNode %s: parameter offset %d %s, the default %s parameters are kept",
             getUID(), offset, offset == 0 ? "is absent" : "leaves the document", spot ? "spot" : "point");
  } else {
    const auto parameter = [parameters](u32 i) { return res::readF32(parameters + i * sizeof(f32)); };
    light.Attenuation = core::vector3df(parameter(0), parameter(1), parameter(2));
    if (spot) {
      light.InnerConeAngle = parameter(3);
      light.OuterConeAngle = parameter(4);
      light.Falloff = parameter(5);
      light.AspectRatio = parameter(6);
    }
  }
  // Missing parameters do not change the type: the light is still a spot or a point, with its
  // default attenuation.
  return spot ? video::ELT_SPOT : video::ELT_POINT;
}

}  // namespace orvane::collada
