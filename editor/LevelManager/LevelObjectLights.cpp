// Rendering state a level object's properties drive without a node of their
// own: the light on its scene node, material parameters of its nodes and of
// the whole scene, the scene's fog, and the lightmap resolution of its meshes.
#include <cstdlib>
#include <vector>

#include "Components/ScalarProperties.h"
#include "Components/TextProperties.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "LightBuilder/CustomSceneNodeUD.h"
#include "LightBuilder/LightBuilder.h"
#include "LogManager/LogManager.h"
#include "MainWindow/EditorProperties.h"
#include "Orvane/CustomSceneManager.h"
#include "Orvane/MainOrvaneDevice.h"
#include "orvane/scene/CLightSceneNode.h"
#include "orvane/video/CGlobalMaterialParameterManager.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CTextureManager.h"
#include "orvane/video/IVideoDriver.h"

namespace {

using orvane::core::vector2df;
using orvane::core::vector3df;

// The range sent while the stored one is unusable or fog is off: far enough
// that nothing is fogged.
constexpr float kNeutralFogNear = 10000000.0f;
// Near stays below far here too, so the neutral pair meets the same rule that SetFogParameter and
// EnableFog ask of a stored range.
constexpr float kNeutralFogFar = 100000000.0f;

// Fog values shared by every object for the whole run.
struct SFogState {
  // Starting from the neutral pair means that EnableFog(true) before any fog property has been
  // applied still fogs nothing.
  vector2df range{kNeutralFogNear, kNeutralFogFar};
  orvane::video::SColor color{0, 0, 0, 0};
  float density = 0.0f;
};
// Holds what the properties asked for, not what the scene was last sent: an unusable range is kept
// here as it is while the neutral one goes to the scene.
SFogState sFog;

// Null while there is no device, so each caller has to test the result before using it.
orvane::scene::CSceneManager* GetScene() {
  CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton();
  return device != nullptr ? device->GetSceneManager() : nullptr;
}

// The cast gives null both for a missing scene and for a scene of another class; the three fog
// senders below then drop their value silently.
CCustomSceneManager* GetEditorScene() { return dynamic_cast<CCustomSceneManager*>(GetScene()); }

// Missing settings count as fog being allowed.
bool IsFogDisabled() {
  const CEditorProperties* settings = CEditorProperties::GetSingleton();
  return settings != nullptr && settings->IsDisableFog();
}

void SendFogRange(float nearDistance, float farDistance) {
  if (CCustomSceneManager* scene = GetEditorScene()) scene->SetFogRange(0, nearDistance, farDistance);
}

void SendFogColor(orvane::video::SColor color) {
  if (CCustomSceneManager* scene = GetEditorScene()) scene->SetFogColor(0, color);
}

void SendFogDensity(float density) {
  if (CCustomSceneManager* scene = GetEditorScene()) scene->SetFogDensity(0, density);
}

// One body serves single materials and the global parameter set, as both offer setParameter(id,
// index, value). The return value is false for a property type the switch doesn't list, and
// nothing is written then.
template <typename Target>
bool WriteParameter(Target& target, orvane::u16 id, const CBaseProperty* property) {
  // The typed As... accessors are called on a non-const pointer; the property is only read through
  // it.
  CBaseProperty* p = const_cast<CBaseProperty*>(property);
  switch (property->GetType()) {
    case PROPERTY_INT:
      // The argument's type selects the setParameter overload, so the integer is cast to the
      // engine's own type rather than left to conversion.
      return target.setParameter(id, 0, static_cast<orvane::s32>(p->AsInt()->GetValue()));
    case PROPERTY_FLOAT:
      return target.setParameter(id, 0, p->AsFloat()->GetValue());
    case PROPERTY_VECTOR3D:
      return target.setParameter(id, 0, p->AsVector3d()->GetValue());
    case PROPERTY_VECTOR4D:
      return target.setParameter(id, 0, p->AsVector4d()->GetValue());
    case PROPERTY_COLOR:
      return target.setParameter(id, 0, orvane::video::SColorf(p->AsColor()->GetValue()));
    default:
      return false;
  }
}

// Two-component vectors and textures, which the global parameter set does
// not take, go to materials only.
bool WriteMaterialParameter(orvane::video::CMaterial& material, orvane::u16 id, const CBaseProperty* property) {
  CBaseProperty* p = const_cast<CBaseProperty*>(property);
  // Both special types have to be caught before the call to WriteParameter, whose switch would
  // turn them down.
  if (property->IsVector2d()) return material.setParameter(id, 0, p->AsVector2d()->GetValue());
  if (property->IsString()) {
    orvane::scene::CSceneManager* scene = GetScene();
    orvane::video::IVideoDriver* driver = scene != nullptr ? scene->getVideoDriver() : nullptr;
    // Without a driver or texture manager the name can't be resolved, and the material keeps the
    // texture it has.
    if (driver == nullptr || driver->getTextureManager() == nullptr) return false;
    const orvane::video::ITexturePtr texture =
        driver->getTextureManager()->getTexture(p->AsString()->GetValue().utf8_str().data());
    return material.setParameter(id, 0, texture);
  }
  return WriteParameter(material, id, property);
}

// A name the global set doesn't know is ignored without a message, so a property may name a
// parameter that exists only in materials.
void WriteGlobalParameter(const char* name, const CBaseProperty* property) {
  orvane::scene::CSceneManager* scene = GetScene();
  orvane::video::IVideoDriver* driver = scene != nullptr ? scene->getVideoDriver() : nullptr;
  orvane::video::CGlobalMaterialParameterManager* globals =
      driver != nullptr ? driver->getGlobalMaterialParameterManager() : nullptr;
  if (globals == nullptr) return;
  const orvane::u16 id = globals->getId(name);
  if (id != orvane::video::CGlobalMaterialParameterManager::INVALID_ID) WriteParameter(*globals, id, property);
}

// The node must not be null; both callers check that first.
void WriteNodeMaterials(orvane::scene::ISceneNode* node, const char* name, const CBaseProperty* property) {
  for (orvane::u32 i = 0; i < node->getMaterialCount(); ++i) {
    const orvane::video::CMaterialPtr material = node->getMaterial(i);
    // Materials without a renderer are passed over before any parameter is looked up by name.
    if (!material || !material->getMaterialRenderer()) continue;
    // The id is looked up again for each material, since the same name can have a different id, or
    // none, in the next one.
    const orvane::u16 id = material->getParameterID(name);
    if (id == 0xFFFF) continue;
    WriteMaterialParameter(*material, id, property);
  }
}

// False when there is no scene, so the global parameters are then left alone.
bool IsSceneRoot(const orvane::scene::ISceneNode* node) {
  orvane::scene::CSceneManager* scene = GetScene();
  return scene != nullptr && scene->getRootSceneNode() == node;
}

}  // namespace

// ---- Lights ----

orvane::scene::CLightSceneNode* CLevelObject::GetLight() const {
  if (!m_pSceneNode) return nullptr;
  // The result is a plain pointer that owns nothing: the smart pointer ends with this function, so
  // callers may use the light only while the scene keeps it. The search by node type is what makes
  // the static cast valid.
  orvane::scene::ISceneNodePtr light = m_pSceneNode->findNodeByType(orvane::scene::ESNT_LIGHT);
  return static_cast<orvane::scene::CLightSceneNode*>(light.get());
}

// Brings the light in line with the template's switch: creates one if it is on and none exists,
// removes the one found if it is off, then copies colour and intensity. Repeated calls with the
// switch on reuse the existing light.
void CLevelObject::ApplyMainLight() {
  CBoolProperty* mainLight = m_pTemplate != nullptr ? m_pTemplate->GetSyncMainLightProperty() : nullptr;
  if (mainLight == nullptr) return;
  const bool on = mainLight->GetValue();
  orvane::scene::CLightSceneNode* light = GetLight();
  if (on && light == nullptr && m_pSceneNode) {
    orvane::scene::ISceneNodePtr node(
        new orvane::scene::CLightSceneNode(orvane::video::SLight::create(), m_pSceneNode.get()));
    light = static_cast<orvane::scene::CLightSceneNode*>(node.get());
    light->setName("MainLight");
    light->setLightType(orvane::video::ELT_DIRECTIONAL);
    orvane::core::quaternion turn;
    // The angle is in radians: minus a quarter turn about the X axis.
    turn.fromAngleAxis(-1.5707964f, vector3df(1.0f, 0.0f, 0.0f));
    light->setRotation(turn);
  } else if (!on && light != nullptr) {
    light->remove();
    // Clearing the pointer makes the test below return, so the removed node is not touched again.
    light = nullptr;
  }
  CColorProperty* diffuse = m_pTemplate->GetSyncLightDiffuseProperty();
  // A template without a diffuse property leaves the intensity alone as well; ApplyLightProperty
  // ties the multiplier to the diffuse property in the same way.
  if (light == nullptr || diffuse == nullptr || !light->getLight()) return;
  if (CFloatProperty* multiplier = m_pTemplate->GetSyncLightMultiplierProperty())
    light->getLight()->Intensity = multiplier->GetValue();
  light->getLight()->DiffuseColor = orvane::video::SColorf(diffuse->GetValue());
}

// Copies one property into an existing light and never creates one. The sync flags are tested
// independently, not as alternatives, so a property carrying several of them sets several values;
// each test also checks the value type before reading it.
void CLevelObject::ApplyLightProperty(CBaseProperty* property) {
  orvane::scene::CLightSceneNode* node = GetLight();
  if (property == nullptr || node == nullptr || !node->getLight()) return;
  orvane::video::SLight& light = *node->getLight();
  CFloatProperty* multiplier = m_pTemplate != nullptr ? m_pTemplate->GetSyncLightMultiplierProperty() : nullptr;
  const bool hasDiffuse = m_pTemplate != nullptr && m_pTemplate->GetSyncLightDiffuseProperty() != nullptr;

  if (property->HasSync(SYNC_LIGHT_DIFFUSE) && property->IsColor()) {
    light.DiffuseColor = orvane::video::SColorf(property->AsColor()->GetValue());
    // Intensity is refreshed along with the colour, so the pair matches the template whichever of
    // the two properties is applied first.
    if (multiplier != nullptr) light.Intensity = multiplier->GetValue();
  }
  if (property->HasSync(SYNC_LIGHT_AMBIENT) && property->IsColor())
    light.AmbientColor = orvane::video::SColorf(property->AsColor()->GetValue());
  if (property->HasSync(SYNC_LIGHT_SPECULAR) && property->IsColor())
    light.SpecularColor = orvane::video::SColorf(property->AsColor()->GetValue());
  if (property->HasSync(SYNC_LIGHT_ATTENUATION) && property->IsVector3d())
    light.Attenuation = property->AsVector3d()->GetValue();
  // The radius goes through the node, which derives its box and culling
  // from it; the type stays.
  if (property->HasSync(SYNC_LIGHT_RADIUS) && property->IsFloat()) node->setLightRadius(property->AsFloat()->GetValue());
  if (property->HasSync(SYNC_LIGHT_MOD_RADIUS) && property->IsFloat()) {
    const float r = property->AsFloat()->GetValue();
    // Values below 1, zero and negatives included, are treated as radius 1, which also keeps the
    // division below away from zero. For example, 0.5 gives attenuation (1, 1, 0) and radius 1.
    if (r < 1.0f) {
      light.Attenuation.set(1.0f, 1.0f, 0.0f);
      node->setLightRadius(1.0f);
    } else {
      // The linear term is the inverse of the radius: r = 4 gives (1, 0.25, 0), so the sum 1 +
      // 0.25 * 4 reaches 2 at the radius, whatever r is.
      light.Attenuation.set(1.0f, 1.0f / r, 0.0f);
      node->setLightRadius(r);
    }
  }
  if (property->HasSync(SYNC_LIGHT_MULTIPLIER) && property->IsFloat() && hasDiffuse)
    light.Intensity = property->AsFloat()->GetValue();
}

// ---- Materials ----

void CLevelObject::SetNodeMaterialParameters(orvane::scene::ISceneNode* node, CBaseProperty* property,
                                             bool recurse) {
  if (node == nullptr || property == nullptr) return;
  // The property's description serves as the shader parameter name.
  const std::string name(property->GetDescription().utf8_str().data());
  if (recurse) {
    // Global parameters are written only on a recursive call that starts at or reaches the scene
    // root; a non-recursive call touches just the node's own materials.
    if (IsSceneRoot(node)) WriteGlobalParameter(name.c_str(), property);
    // Children are written before the node itself; each call handles one property, so the order
    // doesn't affect the values.
    for (orvane::scene::ISceneNode& child : node->getChildren()) SetNodeMaterialParameters(&child, property, true);
  }
  WriteNodeMaterials(node, name.c_str(), property);
}

// Writes a whole batch in one walk of the tree, where SetNodeMaterialParameters would need a walk
// for each property. Entries are applied in queue order, so of two with the same name the later
// one stays.
void CLevelObject::SetSceneMaterialParameters(orvane::scene::ISceneNode* node,
                                              const PendingMaterialParameters& entries, bool recurse) {
  if (node == nullptr) return;
  if (IsSceneRoot(node)) {
    for (const SPendingMaterialParameter& entry : entries) WriteGlobalParameter(entry.name.c_str(), entry.property);
  }
  // Nodes of this type keep their own materials untouched, but the walk still goes on into their
  // children.
  if (node->getType() != orvane::scene::MakeNodeType('d', 'a', 'e', 'l')) {
    for (const SPendingMaterialParameter& entry : entries)
      WriteNodeMaterials(node, entry.name.c_str(), entry.property);
  }
  if (!recurse) return;
  for (orvane::scene::ISceneNode& child : node->getChildren()) SetSceneMaterialParameters(&child, entries, true);
}

void CLevelObject::ApplyLocalMaterialProperty(CBaseProperty* property) {
  if (property == nullptr || !property->HasSync(SYNC_MATERIAL_LOCAL) || !m_visible) return;
  // A singularity flag that is true stands for the whole group: every other local material
  // property of the template is applied in its place. A flag that is false falls through to the
  // single write below.
  if (property->IsSingularity() && property->IsBool() && property->AsBool()->GetValue()) {
    if (m_pTemplate == nullptr) return;
    for (CBaseProperty* each : m_pTemplate->GetProperties()) {
      // Leaving out singularity properties also leaves out the flag that started this loop.
      if (each->HasSync(SYNC_MATERIAL_LOCAL) && !each->IsSingularity())
        SetNodeMaterialParameters(m_pSceneNode.get(), each, true);
    }
    return;
  }
  SetNodeMaterialParameters(m_pSceneNode.get(), property, true);
}

// Collects parameters and writes them in one pass over the scene when flush is set. A caller
// applying several properties can pass false until the last one. The queue holds raw property
// pointers, so the properties must outlive the flush.
void CLevelObject::ApplyGlobalMaterialProperty(CBaseProperty* property, bool flush) {
  if (property == nullptr || !property->HasSync(SYNC_MATERIAL_GLOBAL) || !m_visible) return;
  auto queue = [this](CBaseProperty* each) {
    // A property without a description has no parameter name to write to, so it never enters the
    // queue.
    if (!each->GetDescription().empty())
      m_pendingMaterialParameters.push_back({each, std::string(each->GetDescription().utf8_str().data())});
  };
  if (property->IsSingularity() && property->IsBool() && property->AsBool()->GetValue()) {
    if (m_pTemplate != nullptr) {
      for (CBaseProperty* each : m_pTemplate->GetProperties()) {
        if (each != property && each->HasSync(SYNC_MATERIAL_GLOBAL) && !each->IsSingularity()) queue(each);
      }
    }
  } else {
    queue(property);
  }
  // The flush covers everything queued so far, including entries from earlier calls, not just this
  // property.
  if (!flush || m_pendingMaterialParameters.empty()) return;
  if (orvane::scene::CSceneManager* scene = GetScene())
    SetSceneMaterialParameters(scene->getRootSceneNode(), m_pendingMaterialParameters, true);
  // The queue is emptied even when there was no scene to write to, so no property pointer is kept
  // for a later call.
  m_pendingMaterialParameters.clear();
}

// ---- Fog ----

void CLevelObject::ApplyFogProperty(CBaseProperty* property) {
  if (property == nullptr || !property->HasSync(SYNC_FOG) || !m_visible) return;
  // As with materials, a true singularity flag sends the template's other fog properties instead
  // of itself; a false one reaches SetFogParameter, which acts only on vectors, colours and
  // floats.
  if (property->IsSingularity() && property->IsBool() && property->AsBool()->GetValue()) {
    if (m_pTemplate == nullptr) return;
    for (CBaseProperty* each : m_pTemplate->GetProperties()) {
      if (each != property && each->HasSync(SYNC_FOG) && !each->IsSingularity()) SetFogParameter(each);
    }
    return;
  }
  SetFogParameter(property);
}

// The value type alone decides the target: a two-component vector is the range, a colour the fog
// colour, a float the density. While the settings disable fog, nothing is stored or sent.
void CLevelObject::SetFogParameter(CBaseProperty* property) {
  if (property == nullptr || IsFogDisabled()) return;
  if (property->IsVector2d()) {
    sFog.range = property->AsVector2d()->GetValue();
    const float nearDistance = sFog.range.X;
    const float farDistance = sFog.range.Y;
    // Far must be strictly greater than near and neither may be negative. (0, 500) is sent as it
    // is; (50, 20) and (0, 0) are stored but the neutral range goes out.
    if (nearDistance >= 0.0f && farDistance >= 0.0f && farDistance > nearDistance)
      SendFogRange(nearDistance, farDistance);
    else
      SendFogRange(kNeutralFogNear, kNeutralFogFar);
  } else if (property->IsColor()) {
    sFog.color = property->AsColor()->GetValue();
    SendFogColor(sFog.color);
  } else if (property->IsFloat()) {
    sFog.density = property->AsFloat()->GetValue();
    SendFogDensity(sFog.density);
  }
}

// Switches only what the scene shows. sFog is not changed, so switching off and on again brings
// back the stored range, colour and density.
void CLevelObject::EnableFog(bool on) {
  if (on) {
    // The stored range may be one that was never sent; the same rule holds.
    if (sFog.range.X >= 0.0f && sFog.range.Y >= 0.0f && sFog.range.Y > sFog.range.X)
      SendFogRange(sFog.range.X, sFog.range.Y);
    else
      SendFogRange(kNeutralFogNear, kNeutralFogFar);
    SendFogColor(sFog.color);
    SendFogDensity(sFog.density);
  } else {
    SendFogRange(kNeutralFogNear, kNeutralFogFar);
    SendFogColor(orvane::video::SColor(0, 0, 0, 0));
    SendFogDensity(0.0f);
  }
}

orvane::core::vector2df CLevelObject::GetFogRange() { return sFog.range; }
orvane::video::SColor CLevelObject::GetFogColor() { return sFog.color; }
float CLevelObject::GetFogDensity() { return sFog.density; }
// Resets the stored values only; the scene keeps what it was last sent until the next send.
void CLevelObject::ResetFog() { sFog = SFogState(); }

// ---- Lightmap resolution ----

void CLevelObject::ApplyLightmapTexelResolution() {
  if (m_pTemplate == nullptr || !m_pTemplate->IsBeastObject() || !m_pSceneNode) return;
  // Made once: a level load applies the property of every bake object.
  static const wxString kProperty("TexelResolution");
  static const wxString kComponent("Beast_Material");
  // The property is matched by name and component together, and both have to exist in the
  // template; otherwise the error below is logged and no record is changed.
  CBaseProperty* texel = m_pTemplate->FindProperty(kProperty, kComponent);
  if (texel == nullptr) {
    EditorLogError(wxString::Format("OBJECT(%d): the template \"%s\" has no \"TexelResolution\" in \"Beast_Material\"",
                                    m_id, m_pTemplate->GetName()));
    return;
  }
  CLightBuilder* lights = CLightBuilder::GetSingleton();
  if (lights == nullptr) return;
  // While a level's objects are read, none of their nodes is measured yet
  // (the load measures each object after its read): only the record changes.
  if (!CLevelManager::IsObjectsReady()) {
    lights->InvalidateObject(this);
    return;
  }
  wxString text;
  texel->GetValueString(text);
  // Parsed once, as all meshes of the object share the same resolution.
  const float resolution = CLightBuilder::ParseTexelResolution(text);
  // The measured areas stay: only the scales follow the new resolution.
  std::vector<orvane::scene::ISceneNodePtr> nodes;
  // Both calls fill the same list, so plain and LOD meshes go through one loop; the smart pointers
  // keep the nodes alive meanwhile.
  m_pSceneNode->collectNodesOfType(orvane::scene::ESNT_MESH, nodes);
  m_pSceneNode->collectNodesOfType(orvane::scene::ESNT_LOD_MESH, nodes);
  for (const orvane::scene::ISceneNodePtr& node : nodes) {
    SCustomSceneNodeUD* measurements = SCustomSceneNodeUD::Of(node.get());
    // Nodes that carry no measurements have no scale to update.
    if (measurements == nullptr) continue;
    // The resolution must be stored first: the scale update is handed only the node, not the new
    // value.
    measurements->SetTexelResolution(resolution);
    lights->UpdateNodeLightmapScale(node.get());
  }
  // Called once after the loop, when the scales of all measured nodes have been updated.
  lights->InvalidateObject(this);
}
