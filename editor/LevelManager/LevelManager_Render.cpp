// The level manager's side of the lightmapper: lights changed in the live
// preview copied back into the level's light objects.
#include <cmath>

#include <wx/string.h>

#include "Components/BaseProperty.h"
#include "Components/ScalarProperties.h"
#include "Components/TextProperties.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "LightBuilder/BeastException.h"
#include "LightBuilder/BeastJob.h"
#include "LightBuilder/LightReadBack.h"
#include "LogManager/LogManager.h"
#include "orvane/core/matrix4.h"
#include "orvane/core/quaternion.h"

namespace {

const float kPreviewRadiansToDegrees = 180.0f / 3.14159265358979f;

// Writes into the template's property of that component and name; a
// property the template lacks, or one of another kind, is skipped with a
// warning naming the object.
class CPreviewLightWriter {
 public:
  explicit CPreviewLightWriter(CLevelObject& object) : mObject(object), mTemplate(*object.GetTemplate()) {}

  template <class TProperty>
  void Set(const wxString& component, const wxString& name, const typename TProperty::Value& value) {
    if (CBaseProperty* property = Find(component, name, TProperty::kType))
      static_cast<TProperty*>(property)->SetValue(value);
  }
  void SetChoice(const wxString& component, const wxString& name, const wxString& choice) {
    if (CBaseProperty* property = Find(component, name, PROPERTY_ENUM)) property->SetValueString(choice);
  }

 private:
  CBaseProperty* Find(const wxString& component, const wxString& name, int type) {
    CBaseProperty* property = mTemplate.FindProperty(name, component);
    if (property != nullptr && property->GetType() == type) return property;
    EditorLogWarning(wxString::Format("Light object %s (%d): %s/%s %s: the preview's value is not kept.",
                                      mObject.GetName(), mObject.GetId(), component, name,
                                      property == nullptr ? "is missing" : "is of another kind"));
    return nullptr;
  }

  CLevelObject& mObject;
  CGameObjectTemplate& mTemplate;
};

}  // namespace

void CLevelManager::ApplyPreviewLight(CLevelObject* object, ILBLightHandle light) {
  if (object == nullptr || object->GetTemplate() == nullptr) return;
  CPreviewLightWriter writer(*object);
  const wxString base = "Beast_BaseLight";

  SLightReadBackSettings read;
  ReadLightColorAndIntensity(light, read);
  writer.Set<CColorProperty>(base, "Color", read.lightColor);
  writer.Set<CFloatProperty>(base, "Intensity", read.intensity);
  int32_t castShadows = 0;
  bex::ThrowOnError(ILBGetLightCastShadows(light, &castShadows));
  writer.Set<CBoolProperty>(base, "CastShadows", castShadows != 0);
  int32_t samples = 0;
  bex::ThrowOnError(ILBGetLightShadowSamples(light, &samples));
  writer.Set<CIntProperty>(base, "ShadowSample", samples);
  writer.Set<CVector2dProperty>(base, "IntensityScale", {read.directScale, read.indirectScale});

  int32_t falloff = 0;
  bex::ThrowOnError(ILBGetLightFalloffType(light, &falloff));
  if (falloff == ILB_FO_EXPONENT) {
    float cutoff = 0.0f;
    float exponent = 0.0f;
    int32_t clamp = 0;
    bex::ThrowOnError(ILBGetLightExponentFalloff(light, &cutoff, &exponent, &clamp));
    writer.SetChoice(base, "FalloffType", "EXPONENT");
    writer.Set<CFloatProperty>(base, "Falloff_EXP_Cutoff", cutoff);
    writer.Set<CFloatProperty>(base, "Falloff_EXP_Exponent", exponent);
    writer.Set<CBoolProperty>(base, "Falloff_EXP_ClampToOne", clamp != 0);
  } else if (falloff == ILB_FO_MAX_RANGE) {
    float cutoff = 0.0f;
    float exponent = 0.0f;
    bex::ThrowOnError(ILBGetLightMaxRangeFalloff(light, &cutoff, &exponent));
    writer.SetChoice(base, "FalloffType", "MAX_RANGE");
    writer.Set<CFloatProperty>(base, "Falloff_RANGE_Cutoff", cutoff);
    writer.Set<CFloatProperty>(base, "Falloff_RANGE_Exponent", exponent);
  } else if (falloff == ILB_FO_POLYNOMIAL) {
    float cutoff = 0.0f;
    float constant = 0.0f;
    float linear = 0.0f;
    float quadratic = 0.0f;
    int32_t clamp = 0;
    bex::ThrowOnError(ILBGetLightPolynomialFalloff(light, &cutoff, &constant, &linear, &quadratic, &clamp));
    writer.SetChoice(base, "FalloffType", "POLYNOMIAL");
    writer.Set<CFloatProperty>(base, "Falloff_POLY_Cutoff", cutoff);
    writer.Set<CFloatProperty>(base, "Falloff_POLY_Constant", constant);
    writer.Set<CFloatProperty>(base, "Falloff_POLY_Linear", linear);
    writer.Set<CFloatProperty>(base, "Falloff_POLY_Quadratic", quadratic);
    writer.Set<CBoolProperty>(base, "Falloff_POLY_ClampToOne", clamp != 0);
  }

  uint32_t stats = 0;
  bex::ThrowOnError(ILBGetLightStats(light, ILB_LS_VISIBLE_FOR_EYE | ILB_LS_VISIBLE_FOR_REFLECTION |
                                                ILB_LS_VISIBLE_FOR_REFRACTION | ILB_LS_VISIBLE_FOR_GI,
                                     &stats));
  writer.Set<CBoolProperty>(base, "Stat_VisibleForEye", (stats & ILB_LS_VISIBLE_FOR_EYE) != 0);
  writer.Set<CBoolProperty>(base, "Stat_VisibleForGI", (stats & ILB_LS_VISIBLE_FOR_GI) != 0);
  writer.Set<CBoolProperty>(base, "Stat_VisibleForReflection", (stats & ILB_LS_VISIBLE_FOR_REFLECTION) != 0);
  writer.Set<CBoolProperty>(base, "Stat_VisibleForRefraction", (stats & ILB_LS_VISIBLE_FOR_REFRACTION) != 0);

  int32_t type = 0;
  bex::ThrowOnError(ILBGetLightType(light, &type));
  if (type == ILB_LT_DIRECTIONAL) {
    float angle = 0.0f;
    bex::ThrowOnError(ILBGetShadowAngle(light, &angle));
    writer.Set<CFloatProperty>("Beast_DirectionalLight", "ShadowAngleDegree", angle * kPreviewRadiansToDegrees);
  } else if (type == ILB_LT_POINT) {
    float radius = 0.0f;
    bex::ThrowOnError(ILBGetShadowRadius(light, &radius));
    writer.Set<CFloatProperty>("Beast_PointLight", "ShadowRadius", radius);
  } else if (type == ILB_LT_SPOT) {
    float radius = 0.0f;
    bex::ThrowOnError(ILBGetShadowRadius(light, &radius));
    float angle = 0.0f;
    float penumbra = 0.0f;
    float exponent = 0.0f;
    bex::ThrowOnError(ILBGetSpotlightCone(light, &angle, &penumbra, &exponent));
    writer.Set<CFloatProperty>("Beast_SpotLight", "ShadowRadius", radius);
    writer.Set<CFloatProperty>("Beast_SpotLight", "ConeAngleDegrees", angle * kPreviewRadiansToDegrees);
    writer.Set<CFloatProperty>("Beast_SpotLight", "ConePenumbraAngleDegrees", penumbra * kPreviewRadiansToDegrees);
    writer.Set<CFloatProperty>("Beast_SpotLight", "ConePenumbraExponent", exponent);
  } else {
    EditorLogWarning("Unpropcessed light.");
  }

  ILBMatrix4x4 frame{};
  bex::ThrowOnError(ILBGetLightTransform(light, &frame));
  // The library's rows are the engine's columns.
  orvane::core::matrix4 rotation;
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 3; ++column) rotation(column, row) = frame.m[row * 4 + column];
  const orvane::core::vector3df position(frame.m[3], frame.m[7], frame.m[11]);
  const orvane::core::quaternion orientation(rotation);
  for (const float value : {position.X, position.Y, position.Z, orientation.X, orientation.Y, orientation.Z,
                            orientation.W})
    if (!std::isfinite(value)) {
      EditorLogWarning(wxString::Format("Light object %s (%d): the preview's light frame is not a number: the "
                                        "object is not moved.",
                                        object->GetName(), object->GetId()));
      return;
    }
  // One undo step: the position's record stays open for the rotation's,
  // which commits the edit.
  object->SetPosition(position, false, true);
  object->SetRotation(orientation, true, true);
}

void CLevelManager::ApplyPreviewSkyLight(ILBLightHandle) {
  EditorLogError("The lightmapper's sky light cannot be copied back yet.");
}

void CLevelManager::ApplyPreviewAmbientLight(ILBLightHandle) {
  EditorLogError("The lightmapper's ambient light cannot be copied back yet.");
}

void CLevelManager::BakeLightmaps(const std::string&, bool, bool, int, int, float) {
  m_meshSent = false;
  EditorLogError("Baking lightmaps is not available yet: nothing was baked.");
}

void CLevelManager::SubmitObjectToBake(BeastJob&, CLevelObject*, int, float) {
  EditorLogError("Sending objects to the lightmapper is not available yet.");
}

void CLevelManager::AssignBakedLightmaps(BeastJob&, CLevelObject*, const std::vector<std::string>&, int, int) {
  EditorLogError("Assigning baked lightmaps is not available yet.");
}

BeastJob* CLevelManager::StartLightPreview(orvane::scene::ICameraSceneNode*) {
  EditorLogError("The lightmapper's live preview is not available yet.");
  return nullptr;
}

void CLevelManager::ApplyLightPreview(BeastJob*, bool, orvane::scene::ICameraSceneNode*) {
  EditorLogError("The lightmapper's live preview is not available yet: nothing was applied.");
}

void CLevelManager::DiscardLightPreview(BeastJob* job) { delete job; }
