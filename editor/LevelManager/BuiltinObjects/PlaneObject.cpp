// The plane and collision plane built-ins.
#include "LevelManager/BuiltinObjects/PlaneObject.h"

#include "Components/BaseProperty.h"
#include "Components/ScalarProperties.h"
#include "Components/TextProperties.h"

// Each plane object holds one scene node, attached on construction and removed on destruction, and
// turns property changes into setter calls on it. Both change handlers offer a property to
// ApplyShape first and look at their own names only when it returns false.
CPlaneObject::CPlaneObject(int ownerId) : IBuiltinObject(ownerId), m_node(new CPlaneSceneNode(ownerId)) {
  AddToSceneRoot(m_node.get());
  // Without a scene there is no driver to build the geometry with.
  if (m_node->getSceneManager() != nullptr) m_node->Init();
}

CPlaneObject::~CPlaneObject() {
  if (m_node) m_node->remove();
}

// True means the name was recognised, even when the property is of another kind and the node stays
// unchanged, so callers stop there.
bool CPlaneObject::ApplyShape(CBaseProperty* property) {
  const wxString& name = property->GetName();
  if (name == L"Size") {
    if (CVector2dProperty* size = property->AsVector2d()) m_node->SetSize(size->GetValue());
    return true;
  }
  if (name == L"Face") {
    if (CEnumProperty* face = property->AsEnum()) m_node->SetFaceMode(face->GetValueIndex());
    return true;
  }
  return false;
}

void CPlaneObject::OnPropertyChanged(CBaseProperty* property) {
  if (property == nullptr || ApplyShape(property)) return;
  if (property->GetName() == L"PlaneColor") {
    if (CColorProperty* color = property->AsColor()) m_node->SetColor(color->GetValue());
  }
}

// "PlaneColor" has no effect here, because the colour follows from the collision type.
void CCollisionPlaneObject::OnPropertyChanged(CBaseProperty* property) {
  if (property == nullptr || ApplyShape(property)) return;
  if (property->GetName() != L"FaceType") return;
  CEnumProperty* type = property->AsEnum();
  if (type == nullptr) return;
  GetPlaneNode()->SetCollisionType(static_cast<orvane::u8>(type->GetValueIndex()));
  const orvane::video::SColor color = GetTypeColor(property);
  GetPlaneNode()->SetColor(color);
  property->SetRowColour(color);
}
