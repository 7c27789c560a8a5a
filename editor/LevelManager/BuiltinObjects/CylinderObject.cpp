// The cylinder built-in.
#include "LevelManager/BuiltinObjects/CylinderObject.h"

#include "Components/BaseProperty.h"
#include "Components/ScalarProperties.h"
#include "Components/TextProperties.h"

// Shows a cylinder component as one scene node and forwards property values to it. The constructor
// puts the node into the scene before initialising it, as Init runs only when the node has a scene
// manager. After that, OnPropertyChanged passes each recognised value to one setter of the node.
CCylinderObject::CCylinderObject(int ownerId) : IBuiltinObject(ownerId), m_node(new CCylinderSceneNode(ownerId)) {
  AddToSceneRoot(m_node.get());
  // Without a scene there is no driver to build the geometry with.
  if (m_node->getSceneManager() != nullptr) m_node->Init();
}

CCylinderObject::~CCylinderObject() {
  // Dropping the smart pointer alone would not be enough, because the scene root can hold the node
  // too.
  if (m_node) m_node->remove();
}

void CCylinderObject::OnPropertyChanged(CBaseProperty* property) {
  if (property == nullptr) return;
  const wxString& name = property->GetName();
  CCylinderSceneNode& node = *m_node;
  // The value's type is tested before the name, so a name counts only with the type expected for
  // it: a "Radius" stored as an integer enters the integer branch, matches nothing there and is
  // ignored.
  if (CFloatProperty* value = property->AsFloat()) {
    if (name == L"Radius") node.SetRadius(value->GetValue());
    else if (name == L"Height") node.SetHeight(value->GetValue());
  } else if (CIntProperty* count = property->AsInt()) {
    if (name == L"Sectors") node.SetSectors(count->GetValue());
    else if (name == L"SectorsEnabled") node.SetEnabledSectors(count->GetValue());
  } else if (CColorProperty* color = property->AsColor()) {
    if (name == L"FaceTopColor") node.SetTopColor(color->GetValue());
    else if (name == L"FaceBottomColor") node.SetBottomColor(color->GetValue());
    else if (name == L"EvenSidesColor") node.SetEvenSidesColor(color->GetValue());
    else if (name == L"OddSidesColor") node.SetOddSidesColor(color->GetValue());
  } else if (CEnumProperty* mode = property->AsEnum()) {
    // Modes are passed on as the index of the enumeration value, so the order of those values has
    // to agree with the node's mode numbers.
    if (name == L"FaceTop") node.SetTopMode(mode->GetValueIndex());
    else if (name == L"FaceBottom") node.SetBottomMode(mode->GetValueIndex());
    else if (name == L"SectorsFace") node.SetSidesMode(mode->GetValueIndex());
  } else if (CBoolProperty* closed = property->AsBool()) {
    if (name == L"Closed") node.SetClosed(closed->GetValue());
  }
}
