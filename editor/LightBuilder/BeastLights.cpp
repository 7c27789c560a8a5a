// The bake's lights, their frames and the submission of the level's light
// objects and the global lights.
#include "LightBuilder/BeastLights.h"

#include <cmath>
#include <initializer_list>
#include <stdexcept>
#include <string>

#include <wx/string.h>

#include "Components/BaseProperty.h"
#include "Components/ScalarProperties.h"
#include "Components/TextProperties.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/LevelObject.h"
#include "LightBuilder/BeastException.h"
#include "LightBuilder/BeastMaterialExport.h"
#include "LightBuilder/LightBuilder.h"
#include "LogManager/LogManager.h"

using orvane::core::vector3df;

namespace {

// Templates and settings give angles in degrees and the library takes radians, so setters multiply
// by this and SetBeastSpotCone divides by it when it reads a cone back. 90 degrees become about
// 1.571.
const float kBeastDegreesToRadians = 3.14159265358979f / 180.0f;

// Scales 8-bit channels to 0..1 by division alone, so 255 gives 1.0 and 51 gives 0.2. Alpha is
// dropped; brightness goes to the library separately through setIntensity.
ILBLinearRGB BeastColour(orvane::video::SColor colour) {
  return {colour.getRed() / 255.0f, colour.getGreen() / 255.0f, colour.getBlue() / 255.0f};
}

// The kind text brings its own trailing dot: "Beast_PointLight." with id 12 gives
// "Beast_PointLight.12". Callers use c_str() on the returned temporary inside the create call,
// which is as long as that pointer stays valid.
std::u16string BeastLightName(const char* kind, int id) { return ToBeastString(std::string(kind) + std::to_string(id)); }

// False for infinities as well as NaN in any component.
bool IsFiniteVector(const vector3df& v) { return std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z); }

// Every frame handed to the library is made of numbers.
const ILBMatrix4x4& CheckedFrame(const ILBMatrix4x4& frame) {
  // A last test on the composed matrix, because finite inputs can still overflow while they are
  // multiplied. It runs as an argument of the create call, so a bad frame throws before a library
  // light exists.
  for (const float value : frame.m)
    if (!std::isfinite(value)) throw std::runtime_error("Light frame is not a number");
  // Hands back the caller's own object, not a copy, so the address taken of the result is that of
  // the constructor's local frame.
  return frame;
}

// The direction a spot or directional light shines along.
vector3df BeastForward(const orvane::core::quaternion& rotation) {
  // An unrotated light shines along -Y. lookAtRotation relies on the same convention when it puts
  // the negated forward vector into column 1, so the two must change together.
  vector3df forward = rotation * vector3df(0.0f, -1.0f, 0.0f);
  // NaN has to be stopped here: comparisons with it are false, so the parallel test in
  // lookAtRotation would let it through.
  if (!IsFiniteVector(forward)) throw std::runtime_error("Light rotation is not a number");
  return forward;
}

// The frame of a spot or directional light. One pointing along the Z axis
// gets an up vector at right angles to it: for these lights a roll about
// the forward axis changes nothing.
ILBMatrix4x4 BeastAimedFrame(const vector3df& position, const vector3df& forward) {
  // The position enters the frame only as its last column, and no later direction test looks at
  // it.
  if (!IsFiniteVector(position)) throw std::runtime_error("Light position is not a number");
  const vector3df up(0.0f, 0.0f, 1.0f);
  const vector3df side = forward.crossProduct(up);
  // The squared length of the cross product is the same quantity that lookAtRotation compares with
  // 0.001, so this branch takes the directions that would make it throw. For a unit forward vector
  // that is within about 1.8 degrees of the Z axis, up or down.
  if (side.dotProduct(side) < 0.001f && forward.dotProduct(forward) > 0.0f)
    return multiplyMatrices(translationMatrix(position), lookAtAnyUp(forward));
  // A zero forward vector also ends here, because of the second half of the test above.
  // lookAtRotation then throws, and submitLevelLight skips the light.
  return lightFrameMatrix(position, forward, up);
}

// For kinds built without a direction: the rotation part stays the identity.
ILBMatrix4x4 BeastPlacedFrame(const vector3df& position) {
  if (!IsFiniteVector(position)) throw std::runtime_error("Light position is not a number");
  return translationMatrix(position);
}

// ---------------------------------------------------------------------------
// Template values

// What submission takes from a light template, with its defaults.
struct SBeastLightValues {
  // -1 stands for no usable type. hasLightType tells a template without the property, which is
  // passed over silently, from one whose value is no good.
  int lightType = -1;
  bool hasLightType = false;
  orvane::video::SColor colour{255, 255, 255, 255};
  float intensity = 1.0f;
  bool castShadows = true;
  int shadowSamples = 1;
  float scaleX = 1.0f;
  float scaleY = 1.0f;
  // 0 makes no falloff call at all; 1, 2 and 3 select the exp, range and poly groups below. The
  // values of the groups not selected are read but not sent.
  int falloffType = 0;
  float expCutoff = 0.0f;
  float expExponent = 0.0f;
  bool expClampToOne = false;
  float rangeCutoff = 0.0f;
  float rangeExponent = 0.0f;
  float polyCutoff = 0.0f;
  float polyConstant = 1.0f;
  float polyLinear = 0.0f;
  float polyQuadratic = 0.0f;
  bool polyClampToOne = false;
  // Starts with no bits. submitLevelLight sends it even when the template has no Stat_ property,
  // so a flag is on only if the template turns it on.
  int stats = 0;
};

wxString BeastObjectLabel(const CLevelObject& object) {
  return wxString::Format("Light object %s (%d)", object.GetName(), object.GetId());
}

// The property text may carry its component, as in "Beast_SpotLight/ShadowRadius", and `what` must
// read on from it as the rest of the sentence.
void WarnBeastProperty(const CLevelObject& object, const wxString& property, const wxString& what) {
  EditorLogWarning(BeastObjectLabel(object) + ": property " + property + " " + what);
}

// Writes `value` only on success, so whatever default the caller put there survives a property of
// the wrong type. Integers are accepted too: 2 is read as 2.0. The type test must come before the
// cast, which checks nothing itself.
bool ReadBeastFloat(const CBaseProperty& property, float& value) {
  if (property.GetType() == PROPERTY_FLOAT) {
    value = static_cast<const CFloatProperty&>(property).GetValue();
    return true;
  }
  if (property.GetType() == PROPERTY_INT) {
    value = static_cast<float>(static_cast<const CIntProperty&>(property).GetValue());
    return true;
  }
  return false;
}

// Strict about the type: an integer 0 or 1 is refused, and `value` is then left as it was.
bool ReadBeastBool(const CBaseProperty& property, bool& value) {
  if (property.GetType() != PROPERTY_BOOL) return false;
  value = static_cast<const CBoolProperty&>(property).GetValue();
  return true;
}

// Floats are refused rather than truncated, with `value` left alone.
bool ReadBeastInt(const CBaseProperty& property, int& value) {
  if (property.GetType() != PROPERTY_INT) return false;
  value = static_cast<const CIntProperty&>(property).GetValue();
  return true;
}

// An enumeration's value index (or a plain integer); false for a value the
// enumeration does not list.
bool ReadBeastIndex(const CBaseProperty& property, int& value) {
  if (property.GetType() == PROPERTY_ENUM) {
    // Unlike the other readers, this one writes before it tests, so a failure can leave a negative
    // index in `value`. Callers pass a local that they then discard, or the light type, where a
    // negative number means no light.
    value = const_cast<CEnumProperty&>(static_cast<const CEnumProperty&>(property)).GetValueIndex();
    return value >= 0;
  }
  return ReadBeastInt(property, value);
}

// Takes one `LightType` or `Beast_BaseLight` property into the values;
// false when the name is one of them but the value cannot be used.
bool TakeBeastLightProperty(const CBaseProperty& property, SBeastLightValues& values) {
  const wxString& name = property.GetName();
  // The tables hold pointers into the caller's struct, so a matching entry is read straight into
  // its field. A new plain float or bool needs only a field and a row.
  const struct {
    const char* name;
    float* value;
  } floats[] = {
      {"Intensity", &values.intensity},
      {"Falloff_EXP_Cutoff", &values.expCutoff},
      {"Falloff_EXP_Exponent", &values.expExponent},
      {"Falloff_RANGE_Cutoff", &values.rangeCutoff},
      {"Falloff_RANGE_Exponent", &values.rangeExponent},
      {"Falloff_POLY_Cutoff", &values.polyCutoff},
      {"Falloff_POLY_Constant", &values.polyConstant},
      {"Falloff_POLY_Linear", &values.polyLinear},
      {"Falloff_POLY_Quadratic", &values.polyQuadratic},
  };
  // The first matching name ends the function. If the type does not fit, the field keeps its
  // default or the value of an earlier property of that name.
  for (const auto& entry : floats)
    if (name == entry.name) return ReadBeastFloat(property, *entry.value);
  const struct {
    const char* name;
    bool* value;
  } bools[] = {
      {"CastShadows", &values.castShadows},
      {"Falloff_EXP_ClampToOne", &values.expClampToOne},
      {"Falloff_POLY_ClampToOne", &values.polyClampToOne},
  };
  for (const auto& entry : bools)
    if (name == entry.name) return ReadBeastBool(property, *entry.value);
  const struct {
    const char* name;
    int bit;
  } stats[] = {
      {"Stat_VisibleForEye", ILB_LS_VISIBLE_FOR_EYE},
      {"Stat_VisibleForReflection", ILB_LS_VISIBLE_FOR_REFLECTION},
      {"Stat_VisibleForRefraction", ILB_LS_VISIBLE_FOR_REFRACTION},
      {"Stat_VisibleForGI", ILB_LS_VISIBLE_FOR_GI},
  };
  for (const auto& entry : stats)
    if (name == entry.name) {
      bool on = false;
      if (!ReadBeastBool(property, on)) return false;
      // Touches only this property's own bit, so the four flags can come in any order. A later
      // "off" for the same name clears what an earlier "on" set.
      values.stats = on ? values.stats | entry.bit : values.stats & ~entry.bit;
      return true;
    }
  if (name == "LightType") {
    // Set before the value is read, so that a LightType that cannot be used still counts as
    // present.
    values.hasLightType = true;
    // Reset first, so an unusable LightType cancels an earlier usable one. The other properties
    // behave differently: there the earlier value stays.
    values.lightType = -1;
    return ReadBeastIndex(property, values.lightType);
  }
  if (name == "ShadowSample") return ReadBeastInt(property, values.shadowSamples);
  if (name == "FalloffType") {
    int index = 0;
    // Read into a local so that a refused index, such as 4, does not disturb the falloff type
    // already held.
    if (!ReadBeastIndex(property, index) || index > 3) return false;
    values.falloffType = index;
    return true;
  }
  if (name == "Color") {
    if (property.GetType() != PROPERTY_COLOR) return false;
    values.colour = static_cast<const CColorProperty&>(property).GetValue();
    return true;
  }
  if (name == "IntensityScale") {
    if (property.GetType() != PROPERTY_VECTOR2D) return false;
    const auto& scale = static_cast<const CVector2dProperty&>(property).GetValue();
    // X becomes the direct and Y the indirect scale in setIntensityScale.
    values.scaleX = scale.X;
    values.scaleY = scale.Y;
    return true;
  }
  // An unknown name counts as success, since false would raise a warning for it. The per-kind
  // properties, such as ShadowRadius, pass through here and are looked up later by component.
  return true;
}

// A per-kind property by component and name; null, with a warning, when the
// template lacks it or it is of another kind.
const CBaseProperty* FindBeastKindProperty(const CLevelObject& object, const wxString& component, const wxString& name) {
  // The template is used without a null test: submitLevelLight has already returned for an object
  // that has none. Note the argument order, name before component.
  const CBaseProperty* property = object.GetTemplate()->FindProperty(name, component);
  if (property == nullptr) WarnBeastProperty(object, component + "/" + name, "is missing: the lightmapper's default is kept.");
  return property;
}

void WarnBeastUnusable(const CLevelObject& object, const wxString& component, const wxString& name) {
  WarnBeastProperty(object, component + "/" + name, "has a value that cannot be used: the lightmapper's default is kept.");
}

// Point and spot lights each keep a ShadowRadius under their own component, hence the parameter.
// When the property is missing or unusable no library call is made, and that is how the default is
// kept.
void SetBeastShadowRadius(BeastJob::Light& light, const CLevelObject& object, const wxString& component) {
  if (const CBaseProperty* property = FindBeastKindProperty(object, component, "ShadowRadius")) {
    float radius = 0.0f;
    if (ReadBeastFloat(*property, radius))
      light.setShadowRadius(radius);
    else
      WarnBeastUnusable(object, component, "ShadowRadius");
  }
}

// The cone's missing parts keep what the library light has.
void SetBeastSpotCone(BeastJob::Light& light, const CLevelObject& object) {
  float angle = 0.0f;
  float penumbra = 0.0f;
  float exponent = 0.0f;
  // The library sets all three cone values in one call, so the current ones are fetched first to
  // fill in for whatever the template does not give.
  bex::ThrowOnError(ILBGetSpotlightCone(light.getHandle(), &angle, &penumbra, &exponent));
  // The fetched radians are turned into degrees because the properties are in degrees and
  // setSpotCone converts all it gets. With only ConeAngleDegrees = 60 given, 60 replaces the first
  // entry and goes out as about 1.047, while the penumbra angle makes the round trip to its old
  // value.
  float degrees[2] = {angle / kBeastDegreesToRadians, penumbra / kBeastDegreesToRadians};
  const char* names[3] = {"ConeAngleDegrees", "ConePenumbraAngleDegrees", "ConePenumbraExponent"};
  // Same order as `names`: entry i of one belongs to entry i of the other. The exponent is not an
  // angle and is written directly.
  float* targets[3] = {&degrees[0], &degrees[1], &exponent};
  for (int i = 0; i < 3; ++i)
    if (const CBaseProperty* property = FindBeastKindProperty(object, "Beast_SpotLight", names[i]))
      if (!ReadBeastFloat(*property, *targets[i])) WarnBeastUnusable(object, "Beast_SpotLight", names[i]);
  light.setSpotCone(degrees[0], degrees[1], exponent);
}

// Must run after the light exists in the library, since the spot case reads from its handle.
// Ambient lights fall to the default and get nothing here.
void SetBeastKindSettings(BeastJob::Light& light, const CLevelObject& object) {
  switch (light.getKind()) {
    case BeastJob::Light::POINT:
      SetBeastShadowRadius(light, object, "Beast_PointLight");
      break;
    case BeastJob::Light::SPOT:
      SetBeastShadowRadius(light, object, "Beast_SpotLight");
      SetBeastSpotCone(light, object);
      break;
    case BeastJob::Light::DIRECTIONAL:
      if (const CBaseProperty* property = FindBeastKindProperty(object, "Beast_DirectionalLight", "ShadowAngleDegree")) {
        float angle = 0.0f;
        if (ReadBeastFloat(*property, angle))
          light.setShadowAngle(angle);
        else
          WarnBeastUnusable(object, "Beast_DirectionalLight", "ShadowAngleDegree");
      }
      break;
    case BeastJob::Light::SKY:
      // The SkyLight constructor has already set volume type 0, which stays in force unless a
      // usable index replaces it.
      if (const CBaseProperty* property = FindBeastKindProperty(object, "Beast_SkyLight", "VolumeType")) {
        int index = 0;
        if (ReadBeastIndex(*property, index))
          light.setSkyVolumeType(index);
        else
          WarnBeastUnusable(object, "Beast_SkyLight", "VolumeType");
      }
      break;
    default:
      break;
  }
}

// The template's type index is compared directly with the Light kinds, so the order of the values
// in the template's enumeration and the numbers of the kinds must agree. Constructing the wrapper
// creates the library light in the job's scene.
std::unique_ptr<BeastJob::Light> MakeBeastLevelLight(BeastJob& job, const CLevelObject& object,
                                                     const SBeastLightValues& values) {
  const int id = object.GetId();
  switch (values.lightType) {
    case BeastJob::Light::POINT:
      return std::make_unique<BeastJob::PointLight>(job, id, values.colour, object.GetPosition());
    case BeastJob::Light::SPOT:
      return std::make_unique<BeastJob::SpotLight>(job, id, values.colour, object.GetPosition(), object.GetRotation());
    case BeastJob::Light::DIRECTIONAL:
      return std::make_unique<BeastJob::DirectionalLight>(job, id, values.colour, object.GetPosition(),
                                                          object.GetRotation());
    case BeastJob::Light::SKY:
      // Without a texture the constructor does not use the filter width, so the 0.05 has no effect
      // here.
      return std::make_unique<BeastJob::SkyLight>(job, id, values.colour, object.GetPosition(), nullptr, 0.05f);
    default:
      return nullptr;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Matrices

ILBMatrix4x4 identityMatrix() { return {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}; }

// The offset goes into column 3, cells 3, 7 and 11 of the row-by-row array, which is the layout
// for column vectors.
ILBMatrix4x4 translationMatrix(const vector3df& point) {
  ILBMatrix4x4 matrix = identityMatrix();
  setMatrixColumn(matrix, point, 3);
  return matrix;
}

// Plain row-by-column product. With column vectors `b` acts first, so translation times rotation
// turns the light in place and then moves it; swapping the arguments would swing its position
// around the origin.
ILBMatrix4x4 multiplyMatrices(const ILBMatrix4x4& a, const ILBMatrix4x4& b) {
  ILBMatrix4x4 product{};
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 4; ++column) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += a.m[row * 4 + k] * b.m[k * 4 + column];
      product.m[row * 4 + column] = sum;
    }
  return product;
}

// Fills the upper three cells of the column and leaves row 3 alone, so a matrix that starts as the
// identity keeps 0, 0, 0, 1 at the bottom.
void setMatrixColumn(ILBMatrix4x4& matrix, const vector3df& vector, int column) {
  // Without this test column 4 would write into cells 4, 8 and 12, the first column shifted down a
  // row, and larger numbers would run past the array.
  if (column < 0 || column > 3) throw std::runtime_error("Invalid matrix column");
  matrix.m[column] = vector.X;
  matrix.m[4 + column] = vector.Y;
  matrix.m[8 + column] = vector.Z;
}

// Builds a right-angled frame from two vectors that need be neither of unit length nor at right
// angles to each other. `up` only fixes the roll about `forward`.
ILBMatrix4x4 lookAtRotation(const vector3df& forward, const vector3df& up) {
  const float dot = forward.dotProduct(up);
  // The difference equals minus the squared length of the cross product, so it nears zero for
  // parallel and opposite vectors, and also when either vector is very short. For forward (0,0,1)
  // with up (0,0,1) it is 1 - 1 = 0 and throws; for forward (0,-1,0) it is 0 - 1 and passes.
  if (std::fabs(dot * dot - up.dotProduct(up) * forward.dotProduct(forward)) < 0.001f)
    throw std::runtime_error("Up vector and forward vector parallel or close to parallel");
  vector3df side = forward.crossProduct(up);
  side.normalize();
  // This cross product points away from `up`, not towards it: forward (0,-1,0) and up (0,0,1) give
  // (0,0,-1). Together with the negated forward column it keeps the frame a pure rotation without
  // mirroring.
  vector3df trueUp = forward.crossProduct(side);
  trueUp.normalize();
  vector3df normal = forward;
  normal.normalize();
  ILBMatrix4x4 matrix = identityMatrix();
  setMatrixColumn(matrix, side, 0);
  // Column 1 is where the local Y axis lands, so negating it makes local -Y land on `forward`. In
  // the example above the three columns are (-1,0,0), (0,1,0) and (0,0,-1), a half turn about Y.
  setMatrixColumn(matrix, -normal, 1);
  setMatrixColumn(matrix, trueUp, 2);
  return matrix;
}

// Throws like lookAtRotation when `up` is too close to `forward`; BeastAimedFrame sorts those
// cases out first.
ILBMatrix4x4 lightFrameMatrix(const vector3df& position, const vector3df& forward, const vector3df& up) {
  return multiplyMatrices(translationMatrix(position), lookAtRotation(forward, up));
}

// Returns the coordinate axis on which the vector has its smallest component. That axis is at
// right angles only when the component is zero, but it is far enough from parallel for a cross
// product.
vector3df perpendicularAxis(const vector3df& vector) {
  const float a = std::fabs(vector.X);
  const float b = std::fabs(vector.Y);
  const float c = std::fabs(vector.Z);
  // Both comparisons are strict, so ties fall through to the later axes: (0,0,1) has equal X and Y
  // and gives the Y axis, while (0,1,0) gives the Z axis.
  if (a < c && b > a) return {1.0f, 0.0f, 0.0f};
  if (b < c) return {0.0f, 1.0f, 0.0f};
  return {0.0f, 0.0f, 1.0f};
}

// The cross product makes an up vector truly at right angles to `forward`, so only a zero or very
// short vector can still throw. For (0,0,1) the axis is Y and the up vector is (1,0,0).
ILBMatrix4x4 lookAtAnyUp(const vector3df& forward) {
  return lookAtRotation(forward, perpendicularAxis(forward).crossProduct(forward));
}

// ---------------------------------------------------------------------------
// Lights

void BeastJob::Light::setIntensity(float intensity) { bex::ThrowOnError(ILBSetLightIntensity(m_light, intensity)); }
void BeastJob::Light::setCastShadows(bool on) { bex::ThrowOnError(ILBSetCastShadows(m_light, on ? 1 : 0)); }
void BeastJob::Light::setShadowSamples(int count) { bex::ThrowOnError(ILBSetShadowSamples(m_light, count)); }
void BeastJob::Light::setIntensityScale(float direct, float indirect) {
  bex::ThrowOnError(ILBSetIntensityScale(m_light, direct, indirect));
}
// Does nothing when hasFalloff() is false, as do the two other falloff setters, so callers can
// pass on a template's falloff without looking at the light's kind.
void BeastJob::Light::setExponentFalloff(float cutoff, float exponent, bool clampToOne) {
  if (hasFalloff()) bex::ThrowOnError(ILBSetLightExponentFalloff(m_light, cutoff, exponent, clampToOne ? 1 : 0));
}
void BeastJob::Light::setMaxRangeFalloff(float cutoff, float exponent) {
  if (hasFalloff()) bex::ThrowOnError(ILBSetLightMaxRangeFalloff(m_light, cutoff, exponent));
}
void BeastJob::Light::setPolynomialFalloff(float cutoff, float constant, float linear, float quadratic,
                                           bool clampToOne) {
  if (hasFalloff())
    bex::ThrowOnError(
        ILBSetLightPolynomialFalloff(m_light, cutoff, constant, linear, quadratic, clampToOne ? 1 : 0));
}
// Sends the whole set of bits with the set operation, so callers must pass every flag they want
// on, not just a change.
void BeastJob::Light::setStats(int bits) {
  bex::ThrowOnError(ILBSetLightStats(m_light, static_cast<uint32_t>(bits), ILB_LSOP_SET));
}
void BeastJob::Light::setShadowRadius(float radius) { bex::ThrowOnError(ILBSetShadowRadius(m_light, radius)); }
// Both angles are converted, the exponent is passed as it is.
void BeastJob::Light::setSpotCone(float angleDegrees, float penumbraAngleDegrees, float penumbraExponent) {
  bex::ThrowOnError(ILBSetSpotlightCone(m_light, angleDegrees * kBeastDegreesToRadians,
                                        penumbraAngleDegrees * kBeastDegreesToRadians, penumbraExponent));
}
void BeastJob::Light::setShadowAngle(float angleDegrees) {
  bex::ThrowOnError(ILBSetShadowAngle(m_light, angleDegrees * kBeastDegreesToRadians));
}
// The filter width is a second call made after the texture is set; if the first call throws, it is
// not reached.
void BeastJob::Light::setSkyTexture(ILBTextureHandle texture, float filterWidth) {
  bex::ThrowOnError(ILBSetSkyLightTexture(m_light, texture));
  bex::ThrowOnError(ILBSetSkyLightTextureFilter(m_light, filterWidth));
}
void BeastJob::Light::setSkyVolumeType(int index) { bex::ThrowOnError(ILBSetSkyLightVolumeType(m_light, index)); }
void BeastJob::Light::setVolumeType(int index) { bex::ThrowOnError(ILBSetLightVolumeType(m_light, index)); }

// The frame is worked out before the create call, so a bad position throws while nothing has been
// added to the scene. The same order holds in the other constructors. The scene must have been
// begun.
BeastJob::PointLight::PointLight(BeastJob& job, int id, orvane::video::SColor colour, const vector3df& position)
    : Light(POINT) {
  const ILBMatrix4x4 frame = BeastPlacedFrame(position);
  const ILBLinearRGB rgb = BeastColour(colour);
  bex::ThrowOnError(ILBCreatePointLight(job.getScene(), BeastLightName("Beast_PointLight.", id).c_str(),
                                        &CheckedFrame(frame), &rgb, &m_light));
}

BeastJob::SpotLight::SpotLight(BeastJob& job, int id, orvane::video::SColor colour, const vector3df& position,
                               const orvane::core::quaternion& rotation)
    : Light(SPOT) {
  // The rotation is checked before the position, so if both are bad the message names the
  // rotation.
  const ILBMatrix4x4 frame = BeastAimedFrame(position, BeastForward(rotation));
  const ILBLinearRGB rgb = BeastColour(colour);
  bex::ThrowOnError(ILBCreateSpotLight(job.getScene(), BeastLightName("Beast_SpotLight.", id).c_str(),
                                       &CheckedFrame(frame), &rgb, &m_light));
}

BeastJob::DirectionalLight::DirectionalLight(BeastJob& job, int id, orvane::video::SColor colour,
                                             const vector3df& position, const orvane::core::quaternion& rotation)
    : Light(DIRECTIONAL) {
  // Built like a spot light's frame, position included, so a position that is not finite is
  // refused here too.
  const ILBMatrix4x4 frame = BeastAimedFrame(position, BeastForward(rotation));
  const ILBLinearRGB rgb = BeastColour(colour);
  bex::ThrowOnError(ILBCreateDirectionalLight(job.getScene(), BeastLightName("Beast_DirectionalLight.", id).c_str(),
                                              &CheckedFrame(frame), &rgb, &m_light));
}

BeastJob::SkyLight::SkyLight(BeastJob& job, int id, orvane::video::SColor colour, const vector3df& /*position*/,
                             const orvane::video::ITexturePtr& texture, float filterWidth)
    : Light(SKY) {
  // The sky ignores the object's position and has a fixed frame facing +Z. lookAtAnyUp is used
  // because the usual up vector, Z, would be parallel to it.
  const ILBMatrix4x4 frame = lookAtAnyUp(vector3df(0.0f, 0.0f, 1.0f));
  const ILBLinearRGB rgb = BeastColour(colour);
  bex::ThrowOnError(ILBCreateSkyLight(job.getScene(), BeastLightName("Beast_SkyLight.", id).c_str(),
                                      &CheckedFrame(frame), &rgb, &m_light));
  setSkyVolumeType(0);
  // The texture is optional twice over: without one, or when the export returns no handle, the sky
  // keeps its plain colour.
  if (texture)
    if (ILBTextureHandle uploaded = ExportTextureToBeast(texture->getDriver(), job.getManager(), texture))
      setSkyTexture(uploaded, filterWidth);
}

BeastJob::AmbientLight::AmbientLight(BeastJob& job, int id, orvane::video::SColor colour, const vector3df& position)
    : Light(AMBIENT) {
  const ILBMatrix4x4 frame = BeastPlacedFrame(position);
  const ILBLinearRGB rgb = BeastColour(colour);
  bex::ThrowOnError(ILBCreateAmbientLight(job.getScene(), BeastLightName("Beast_AmbientLight.", id).c_str(),
                                          &CheckedFrame(frame), &rgb, &m_light));
  setVolumeType(0);
}

// ---------------------------------------------------------------------------
// Submission

std::unique_ptr<BeastJob::Light> submitLevelLight(BeastJob& job, const CLevelObject& object) {
  const CGameObjectTemplate* lightTemplate = object.GetTemplate();
  if (lightTemplate == nullptr) return nullptr;
  SBeastLightValues values;
  // By name alone, in list order: a later property of a name wins.
  for (const CBaseProperty* property : lightTemplate->GetProperties())
    if (property != nullptr && !TakeBeastLightProperty(*property, values))
      WarnBeastProperty(object, property->GetName(), "has a value that cannot be used: its default is kept.");

  // A copy for the tests below, which let through only the four kinds that MakeBeastLevelLight can
  // build. A kind added there must be added here as well.
  const int type = values.lightType;
  if (type != BeastJob::Light::POINT && type != BeastJob::Light::SPOT && type != BeastJob::Light::DIRECTIONAL &&
      type != BeastJob::Light::SKY) {
    // 3 and 4 are kinds the lightmapper is not given; a missing type is no light.
    if (values.hasLightType && type >= 0 && type != 3 && type != 4)
      EditorLogWarning(BeastObjectLabel(object) + ": LightType " + std::to_string(type) + " makes no light.");
    return nullptr;
  }

  std::unique_ptr<BeastJob::Light> light;
  try {
    // Two failures part ways here. A library error is rethrown and ends the submission, while a
    // runtime_error from the frame checks costs only this light, and the level's other lights can
    // still go in.
    light = MakeBeastLevelLight(job, object, values);
  } catch (const bex::Exception&) {
    throw;
  } catch (const std::runtime_error& error) {
    EditorLogWarning(BeastObjectLabel(object) + ": its light is skipped: " + error.what());
    return nullptr;
  }
  // Not null at this point, because the type test above matches the cases of MakeBeastLevelLight.
  SetBeastKindSettings(*light, object);
  light->setIntensity(values.intensity);
  light->setCastShadows(values.castShadows);
  light->setShadowSamples(values.shadowSamples);
  light->setIntensityScale(values.scaleX, values.scaleY);
  // Any other number, 0 included, leaves the falloff the library gave the light.
  switch (values.falloffType) {
    case 1:
      light->setExponentFalloff(values.expCutoff, values.expExponent, values.expClampToOne);
      break;
    case 2:
      light->setMaxRangeFalloff(values.rangeCutoff, values.rangeExponent);
      break;
    case 3:
      light->setPolynomialFalloff(values.polyCutoff, values.polyConstant, values.polyLinear, values.polyQuadratic,
                                  values.polyClampToOne);
      break;
    default:
      break;
  }
  light->setStats(values.stats);
  return light;
}

// Sky and ambient are independent: either, both or neither may be added. Only intensity and scales
// are set beyond what the constructors do; shadows, falloff and stats are left as the library has
// them.
void addGlobalLights(BeastJob& job, const CLightBuilder& settings) {
  const vector3df origin(0.0f, 0.0f, 0.0f);
  float intensity = 0.0f;
  float direct = 0.0f;
  float indirect = 0.0f;
  if (settings.GetUseSky()) {
    // The fixed ids take the place of a level object's id in the light's name.
    BeastJob::SkyLight sky(job, kBeastSkyLightId, settings.GetSkyColor(), origin,
                           settings.GetUseSkyTexture() ? settings.GetSkyTexture() : nullptr,
                           settings.GetSkyTextureFilterWidth());
    settings.GetSkyIntensity(intensity, direct, indirect);
    sky.setIntensity(intensity);
    sky.setIntensityScale(direct, indirect);
  }
  if (settings.GetUseAmbient()) {
    BeastJob::AmbientLight ambient(job, kBeastAmbientLightId, settings.GetAmbientColor(), origin);
    // Overwrites the three variables the sky may have used, so each getter must run before its own
    // light's setters.
    settings.GetAmbientIntensity(intensity, direct, indirect);
    ambient.setIntensity(intensity);
    ambient.setIntensityScale(direct, indirect);
  }
}
