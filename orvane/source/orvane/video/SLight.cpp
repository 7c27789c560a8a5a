// The light description: defaults, copies with their own transformation, and
// its attributes.
#include "orvane/video/SLight.h"

#include "orvane/io/CAttributes.h"

namespace orvane::video {

namespace {
// Copies lights and moves their values to and from an attribute set. This one table serves both
// directions: a type's position is its value, so the order must follow the light type enumeration,
// and the null ends the list. A clone runs through the copy constructor, which settles the
// transformation, and then receives its first reference.
const char* const LIGHT_TYPE_NAMES[] = {"Point", "Spot", "Directional", "Ambient", nullptr};

// Gives the caller the holder to fill, or makes it private.
void setUpTransformation(core::CMatrixRef& holder, core::CMatrixRef** out) {
  if (out)
    *out = &holder;
  else
    holder.makePrivate();
}
}  // namespace

const char* const* getLightTypeNames() { return LIGHT_TYPE_NAMES; }

// The transformation is not copied from other. Given an out pointer, the caller receives the
// address of the new light's holder and has to fill it; otherwise the holder is made private. Of
// the flags, just ELF_CAST_SHADOWS carries over.
SLight::SLight(const SLight& other, core::CMatrixRef** transformation)
    : AmbientColor(other.AmbientColor),
      DiffuseColor(other.DiffuseColor),
      SpecularColor(other.SpecularColor),
      Attenuation(other.Attenuation),
      Radius(other.Radius),
      InnerConeAngle(other.InnerConeAngle),
      OuterConeAngle(other.OuterConeAngle),
      Falloff(other.Falloff),
      AspectRatio(other.AspectRatio),
      Intensity(other.Intensity),
      Type(other.Type),
      Flags(static_cast<u8>(other.Flags & ELF_CAST_SHADOWS)) {
  setUpTransformation(Transformation, transformation);
}

namespace {
// A new record's first reference, set before anyone else can see it.
SLightPtr adoptNew(SLight* light) {
  // Relaxed order is enough while no other thread knows the object. The pointer is then built with
  // false to take over this count of 1 and not raise it to 2.
  light->ReferenceCounter.store(1, std::memory_order_relaxed);
  return SLightPtr(light, false);
}
}  // namespace

SLightPtr SLight::clone(core::CMatrixRef** transformation) const {
  return adoptNew(new SLight(*this, transformation));
}

// Reads elements 8 to 10 of the matrix, which for an identity gives (0, 0, 1). The vector is not
// normalised, so a scale in the transformation shows in its length.
core::vector3df SLight::getDirection() const {
  const core::matrix4& m = getTransformation();
  return {m[8], m[9], m[10]};
}

// The keys must match those read in deserializeAttributes, or a saved value would be passed over
// on loading.
void SLight::serializeAttributes(io::CAttributes* out) const {
  if (!out) return;
  out->addEnum("Type", Type, LIGHT_TYPE_NAMES, false);
  out->addColorf("AmbientColor", AmbientColor, false);
  out->addColorf("DiffuseColor", DiffuseColor, false);
  out->addColorf("SpecularColor", SpecularColor, false);
  out->addVector3d("Attenuation", Attenuation, false);
  out->addFloat("Radius", Radius, false);
  out->addFloat("InnerConeAngle", InnerConeAngle, false);
  out->addFloat("OuterConeAngle", OuterConeAngle, false);
  out->addFloat("Falloff", Falloff, false);
  out->addFloat("AspectRatio", AspectRatio, false);
  out->addBool("CastShadows", castsShadows(), false);
}

void SLight::deserializeAttributes(io::CAttributes* in) {
  if (!in) return;
  // A key the set does not hold leaves its field as it is.
  const auto has = [in](const char* name) { return in->existsAttribute(name); };
  if (has("Type")) {
    // Kept signed until the range is checked: a result of -1 is rejected here, whereas cast to u16
    // first it would become 65535. A rejected value leaves the type unchanged.
    const s32 type = in->getAttributeAsEnumeration("Type", LIGHT_TYPE_NAMES);
    if (type >= ELT_POINT && type <= ELT_AMBIENT) Type = static_cast<u16>(type);
  }
  if (has("AmbientColor")) AmbientColor = in->getAttributeAsColorf("AmbientColor");
  if (has("DiffuseColor")) DiffuseColor = in->getAttributeAsColorf("DiffuseColor");
  if (has("SpecularColor")) SpecularColor = in->getAttributeAsColorf("SpecularColor");
  if (has("Attenuation")) Attenuation = in->getAttributeAsVector3d("Attenuation");
  if (has("Radius")) Radius = in->getAttributeAsFloat("Radius");
  if (has("InnerConeAngle")) InnerConeAngle = in->getAttributeAsFloat("InnerConeAngle");
  if (has("OuterConeAngle")) OuterConeAngle = in->getAttributeAsFloat("OuterConeAngle");
  if (has("Falloff")) Falloff = in->getAttributeAsFloat("Falloff");
  if (has("AspectRatio")) AspectRatio = in->getAttributeAsFloat("AspectRatio");
  if (has("CastShadows")) setCastShadows(in->getAttributeAsBool("CastShadows"));
}

}  // namespace orvane::video
