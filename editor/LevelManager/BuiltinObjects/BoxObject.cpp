// The box and collision box built-ins.
#include "LevelManager/BuiltinObjects/BoxObject.h"

#include "Components/BaseProperty.h"
#include "Components/ScalarProperties.h"
#include "Components/TextProperties.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "LevelManager/SelectionManager.h"
#include "LogManager/LogManager.h"

namespace {

const wchar_t* const kFaceModes[CBoxSceneNode::FACE_COUNT] = {L"FaceTop",   L"FaceBottom", L"FaceSide1",
                                                              L"FaceSide2", L"FaceSide3",  L"FaceSide4"};
const wchar_t* const kFaceColors[CBoxSceneNode::FACE_COUNT] = {
    L"FaceTopColor", L"FaceBottomColor", L"FaceSide1Color", L"FaceSide2Color", L"FaceSide3Color", L"FaceSide4Color"};
const wchar_t* const kFaceTypes[CBoxSceneNode::FACE_COUNT] = {
    L"FaceTopType", L"FaceBottomType", L"FaceSide1Type", L"FaceSide2Type", L"FaceSide3Type", L"FaceSide4Type"};

int FindFace(const wchar_t* const names[], const wxString& name) {
  for (int face = 0; face < CBoxSceneNode::FACE_COUNT; ++face)
    if (name == names[face]) return face;
  return -1;
}

}  // namespace

CBoxObject::CBoxObject(int ownerId) : IBuiltinObject(ownerId), m_node(new CBoxSceneNode(ownerId)) {
  AddToSceneRoot(m_node.get());
  // Without a scene there is no driver to build the geometry with.
  if (m_node->getSceneManager() != nullptr) m_node->Init();
}

CBoxObject::~CBoxObject() {
  if (m_node) m_node->remove();
}

bool CBoxObject::ApplySize(CBaseProperty* property) {
  if (property->GetName() != L"Size") return false;
  if (CVector3dProperty* size = property->AsVector3d()) m_node->SetSize(size->GetValue());
  return true;
}

void CBoxObject::OnPropertyChanged(CBaseProperty* property) {
  if (property == nullptr || ApplySize(property)) return;
  const wxString& name = property->GetName();
  // The face properties choose how a face is drawn (hidden, forward,
  // reversed, both), which the node calls its face mode.
  int face = FindFace(kFaceModes, name);
  if (face >= 0) {
    if (CEnumProperty* mode = property->AsEnum()) m_node->SetFaceMode(face, mode->GetValueIndex());
    return;
  }
  face = FindFace(kFaceColors, name);
  if (face >= 0) {
    if (CColorProperty* color = property->AsColor()) m_node->SetFaceColor(face, color->GetValue());
  }
}

void CCollisionBoxObject::OnPropertyChanged(CBaseProperty* property) {
  if (property == nullptr || ApplySize(property)) return;
  const wxString& name = property->GetName();
  if (name == L"Type") {
    ApplyWholeType(property);
    return;
  }
  const int face = FindFace(kFaceTypes, name);
  if (face >= 0) ApplyFaceType(face, property);
}

void CCollisionBoxObject::ApplyFaceType(int face, CBaseProperty* property) {
  CEnumProperty* type = property->AsEnum();
  if (type == nullptr) return;
  GetBoxNode()->SetFaceType(face, static_cast<orvane::u8>(type->GetValueIndex()));
  const orvane::video::SColor color = GetTypeColor(property);
  GetBoxNode()->SetFaceColor(face, color);
  property->SetRowColour(color);
}

void CCollisionBoxObject::ApplyWholeType(CBaseProperty* type) {
  const CLevelManager* level = CLevelManager::GetSingleton();
  CLevelObject* owner = level != nullptr ? level->GetObjectById(GetOwnerId()) : nullptr;
  // An object not yet in the level still has the template its parts were
  // built from; only the notification needs the object.
  CGameObjectTemplate* tmpl = owner != nullptr ? owner->GetTemplate() : GetTemplate();
  if (tmpl == nullptr) return;
  wxString value;
  type->GetValueString(value);
  for (const wchar_t* name : kFaceTypes) {
    CBaseProperty* faceType = tmpl->FindProperty(name, type->GetComponentName());
    if (faceType == nullptr) {
      // Reported by the build in the level, as the library loads levels
      // whose boxes have a whole-box type only.
      if (owner == nullptr) continue;
      EditorLogError(wxString::Format("Template \"%s\": component \"%s\" has no property \"%s\"",
                                      tmpl->GetName(), type->GetComponentName(), name));
      continue;
    }
    faceType->SetValueString(value);
    OnPropertyChanged(faceType);
    CSelectionManager* selection = CSelectionManager::GetSingleton();
    if (selection != nullptr && owner != nullptr) selection->NotifyPropertyChanged(owner, faceType, owner);
  }
}
