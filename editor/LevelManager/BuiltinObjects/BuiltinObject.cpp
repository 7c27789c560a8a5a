// What every built-in part shares: property ownership and its place in the
// scene.
#include "LevelManager/BuiltinObjects/BuiltinObject.h"

#include "Components/BaseProperty.h"
#include "Components/PropertiesContainer.h"
#include "LevelManager/LevelObject.h"
#include "Orvane/MainOrvaneDevice.h"

bool IBuiltinObject::OwnsProperty(const CBaseProperty* property) const {
  while (property != nullptr) {
    if (property->GetComponentName() == m_componentName) return true;
    const CPropertiesContainer* element = property->GetOwner();
    if (element == nullptr) return false;
    property = element->GetOwner();
  }
  return false;
}

orvane::core::matrix4 IBuiltinObject::MakePlacement(const orvane::core::quaternion& rotation,
                                                   const orvane::core::vector3df& scale,
                                                   const orvane::core::vector3df& position) {
  orvane::core::matrix4 placement = rotation.getMatrix();
  for (unsigned row = 0; row < 3; ++row) placement.setRow(row, placement.getRow(row) * scale[row]);
  placement.setTranslation(position);
  return placement;
}

void IBuiltinObject::MakePortalCorners(float width, float height, const orvane::core::matrix4& transform,
                                       orvane::core::vector3df corners[4]) {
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
    const CLevelObject* parent = object->GetParent();
    if (parent != nullptr && parent->IsRoot() && object->AllowsChildren()) return object;
  }
  return nullptr;
}

void IBuiltinObject::AddToSceneRoot(orvane::scene::ISceneNode* node) {
  CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton();
  if (node == nullptr || device == nullptr || !device->GetSceneManager()) return;
  device->GetSceneManager()->getRootSceneNode()->addChild(node);
}
