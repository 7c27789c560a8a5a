// What every built-in part shares: creation from a template, property
// ownership, type colours and its place in the scene.
#include "LevelManager/BuiltinObjects/BuiltinObject.h"

#include <wx/app.h>

#include "Application.h"
#include "Components/BaseProperty.h"
#include "Components/PropertiesContainer.h"
#include "Components/ScalarProperties.h"
#include "Components/TextProperties.h"
#include "GameObjects/ComponentTemplate.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/BuiltinObjects/BoxObject.h"
#include "LevelManager/BuiltinObjects/CoverObject.h"
#include "LevelManager/BuiltinObjects/CylinderObject.h"
#include "LevelManager/BuiltinObjects/Effect.h"
#include "LevelManager/BuiltinObjects/GroupObject.h"
#include "LevelManager/BuiltinObjects/IrradianceVolumeObject.h"
#include "LevelManager/BuiltinObjects/NavMeshObject.h"
#include "LevelManager/BuiltinObjects/NavSpaceObject.h"
#include "LevelManager/BuiltinObjects/PlaneObject.h"
#include "LevelManager/BuiltinObjects/SkyBoxObject.h"
#include "LevelManager/BuiltinObjects/WaypointBoxObject.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "Memory/Memory.h"
#include "Orvane/MainOrvaneDevice.h"
#include "TerrainBuilder/Terrain.h"
#include "orvane/scene/CEmptySceneNode.h"
#include "orvane/scene/CSceneManager.h"

namespace {

// Turns the built-in components of an object's template into parts and supplies the helpers those
// parts share. CreateBuiltinObjects walks the template, picks a class by component name through
// CreateKind, tells the new part its name, owner id and template, replays the component's property
// values into it and then hands it to the object. The colour lookup relies on that order, because
// it falls back to the part's own template when the level can't find the owner. The scene helpers
// go through the render device and accept that it may be absent.
const orvane::video::SColor kNoTypeColor(255, 255, 0, 0);

// The part of a kind name, in the order the kinds are tested; null for the
// kinds that make no part here ("BuiltinNavMeshAuto", the kinds whose parts
// come with their own editors, and names outside the table).
IBuiltinObject* CreateKind(const wxString& name, int ownerId) {
  // A constructor receives the owner id alone. The component name and the template are set by
  // CreateBuiltinObjects afterwards, so no constructor can rely on them.
  if (name == BUILTIN_BOX) return EDITOR_NEW CBoxObject(ownerId);
  if (name == BUILTIN_PLANE) return EDITOR_NEW CPlaneObject(ownerId);
  if (name == BUILTIN_CYLINDER) return EDITOR_NEW CCylinderObject(ownerId);
  if (name == BUILTIN_COLLISION_BOX) return EDITOR_NEW CCollisionBoxObject(ownerId);
  if (name == BUILTIN_COLLISION_PLANE) return EDITOR_NEW CCollisionPlaneObject(ownerId);
  if (name == BUILTIN_SKY_BOX) return EDITOR_NEW CSkyBoxObject(ownerId);
  if (name == BUILTIN_NAV_MESH) return EDITOR_NEW CNavMeshObject(ownerId);
  if (name == BUILTIN_NAV_SPACE) return EDITOR_NEW CNavSpaceObject(ownerId);
  if (name == BUILTIN_EFFECT) return EDITOR_NEW CEffect(ownerId);
  if (name == BUILTIN_WAYPOINT_BOX) return EDITOR_NEW CWaypointBoxObject(ownerId);
  if (name == BUILTIN_TERRAIN) return EDITOR_NEW CTerrain(ownerId);
  if (name == BUILTIN_COVER) return EDITOR_NEW CCoverObject(ownerId);
  if (name == BUILTIN_GROUP) return EDITOR_NEW CGroupObject(ownerId);
  if (name == BUILTIN_IRRADIANCE_VOLUME) return EDITOR_NEW CIrradianceVolumeObject(ownerId);
  return nullptr;
}

}  // namespace

void IBuiltinObject::CreateBuiltinObjects(CLevelObject* object) {
  if (object == nullptr) return;
  const int id = object->GetId();
  CGameObjectTemplate* tmpl = object->GetTemplate();
  if (tmpl == nullptr) return;
  for (const CComponentTemplate* component : tmpl->GetComponents()) {
    if (component == nullptr || !component->IsBuiltin()) continue;
    IBuiltinObject* part = CreateKind(component->GetName(), id);
    if (part == nullptr) continue;
    // These must be set before the first OnPropertyChanged. A collision box whose owner isn't in
    // the level yet takes its template from here, and with a null template it would leave "Type"
    // unapplied and give its faces the fallback colour.
    part->SetComponentName(component->GetName());
    part->SetOwnerId(id);
    part->SetTemplate(tmpl);
    // Properties are matched by component name, so two built-in components of the same name would
    // each receive the values of both.
    for (CBaseProperty* property : tmpl->GetProperties())
      if (property != nullptr && property->GetComponentName() == component->GetName())
        part->OnPropertyChanged(property);
    // The part's owner pointer is still null up to this point, so the handlers run above have to
    // work from the owner id and the template.
    object->AddBuiltinObject(part);
  }
}

orvane::video::SColor IBuiltinObject::GetTypeColor(CBaseProperty* property) const {
  if (property == nullptr) return kNoTypeColor;
  const CLevelManager* level = CLevelManager::GetSingleton();
  const CLevelObject* owner = level != nullptr ? level->GetObjectById(m_ownerId) : nullptr;
  // The owner's template wins once the level knows the object; until then the template stored on
  // the part stands in.
  const CGameObjectTemplate* tmpl = owner != nullptr ? owner->GetTemplate() : m_pTemplate;
  if (tmpl == nullptr) return kNoTypeColor;
  CEnumProperty* type = property->AsEnum();
  if (type == nullptr) return kNoTypeColor;
  const int index = type->GetValueIndex();
  const std::vector<wxString>& labels = property->GetLabels();
  // A value outside the labels has no colour of its own.
  if (index < 0 || static_cast<size_t>(index) >= labels.size()) return kNoTypeColor;
  // The label of the current value doubles as the property name: with the labels "A" and "B" and
  // index 1, the colour is the property "B" of "BuiltinColors".
  CBaseProperty* color = tmpl->FindProperty(labels[static_cast<size_t>(index)], L"BuiltinColors");
  CColorProperty* colorValue = color != nullptr ? color->AsColor() : nullptr;
  return colorValue != nullptr ? colorValue->GetValue() : kNoTypeColor;
}

bool IBuiltinObject::OwnsProperty(const CBaseProperty* property) const {
  while (property != nullptr) {
    // Each turn climbs one level of nesting, from a property to the element that holds it and on
    // to the array property that owns the element. A property without a container, or a container
    // without an owning property, ends the climb.
    if (property->GetComponentName() == m_componentName) return true;
    const CPropertiesContainer* element = property->GetOwner();
    if (element == nullptr) return false;
    property = element->GetOwner();
  }
  return false;
}

void IBuiltinObject::MakePortalCorners(float width, float height, const orvane::core::matrix4& transform,
                                       orvane::core::vector3df corners[4]) {
  // The quad is centred on the local origin: width 4 and height 2 give (2, 1), (-2, 1), (-2, -1)
  // and (2, -1), all at z 0, before the transform is applied in place.
  const float w = width / 2.0f;
  const float h = height / 2.0f;
  corners[0].set(w, h, 0.0f);
  corners[1].set(-w, h, 0.0f);
  corners[2].set(-w, -h, 0.0f);
  corners[3].set(w, -h, 0.0f);
  for (int i = 0; i < 4; ++i) transform.transformVect(corners[i]);
}

CLevelObject* IBuiltinObject::FindAreaObject(CLevelObject* start) {
  for (CLevelObject* object = start; object != nullptr; object = object->GetParent()) {
    // Both conditions must hold for the same object. If the ancestor directly below the root
    // refuses children, the climb goes on past it and doesn't fall back to a nearer object that
    // allows them.
    const CLevelObject* parent = object->GetParent();
    if (parent != nullptr && parent->IsRoot() && object->AllowsChildren()) return object;
  }
  return nullptr;
}

bool IBuiltinObject::IsBatchRun() {
  // The cast gives null when there is no application object as well as when it is of another
  // class; both count as not being a batch run.
  const CMainApp* app = dynamic_cast<const CMainApp*>(wxApp::GetInstance());
  return app != nullptr && app->IsBatchMode();
}

orvane::scene::ISceneNode* IBuiltinObject::GetSceneRoot() {
  CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton();
  if (device == nullptr || !device->GetSceneManager()) return nullptr;
  return device->GetSceneManager()->getRootSceneNode();
}

void IBuiltinObject::AddToSceneRoot(orvane::scene::ISceneNode* node) {
  orvane::scene::ISceneNode* root = GetSceneRoot();
  // Without a root the node simply stays unparented, which is why part constructors test the
  // node's scene manager before calling Init.
  if (node == nullptr || root == nullptr) return;
  root->addChild(node);
}

orvane::scene::ISceneNodePtr IBuiltinObject::CreateAnchorNode(int ownerId) {
  CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton();
  orvane::scene::ISceneNodePtr anchor;
  if (device != nullptr && device->GetSceneManager()) anchor = device->GetSceneManager()->addSceneNode("empty");
  // The fallback keeps the result non-null, so the id can be set unconditionally and callers get a
  // node even without a device.
  if (!anchor) anchor = new orvane::scene::CEmptySceneNode();
  anchor->setID(ownerId);
  AddToSceneRoot(anchor.get());
  return anchor;
}
