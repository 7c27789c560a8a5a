// The irradiance volume built-in: its node and the box properties it takes.
#include "LevelManager/BuiltinObjects/IrradianceVolumeObject.h"

#include "Components/BaseProperty.h"
#include "Components/ScalarProperties.h"
#include "Components/TextProperties.h"
#include "Memory/Memory.h"

namespace {

// The position in this table is the face number given to SetFaceMode, and the colour table below
// must keep the same order.
const wchar_t* const kVolumeFaceModes[CIrradianceVolumeSceneNode::FACE_COUNT] = {
    L"FaceTop", L"FaceBottom", L"FaceSide1", L"FaceSide2", L"FaceSide3", L"FaceSide4"};
const wchar_t* const kVolumeFaceColors[CIrradianceVolumeSceneNode::FACE_COUNT] = {
    L"FaceTopColor",   L"FaceBottomColor", L"FaceSide1Color",
    L"FaceSide2Color", L"FaceSide3Color",  L"FaceSide4Color"};

// The whole name must match, so "FaceTopColor" is not taken for "FaceTop". The result is -1 when
// no entry fits.
int FindVolumeFace(const wchar_t* const names[], const wxString& name) {
  for (int face = 0; face < CIrradianceVolumeSceneNode::FACE_COUNT; ++face)
    if (name == names[face]) return face;
  return -1;
}

}  // namespace

CIrradianceVolumeObject::CIrradianceVolumeObject(int ownerId)
    : IBuiltinObject(ownerId), m_node(EDITOR_NEW CIrradianceVolumeSceneNode(ownerId)) {
  // This comes before the test for a scene manager, which is asked of the node once it has been
  // put into the scene.
  AddToSceneRoot(m_node.get());
  // Without a scene there is no driver to build the geometry with.
  if (m_node->getSceneManager() != nullptr) m_node->Init();
}

CIrradianceVolumeObject::~CIrradianceVolumeObject() {
  if (m_node) m_node->remove();
}

void CIrradianceVolumeObject::OnPropertyChanged(CBaseProperty* property) {
  if (property == nullptr) return;
  const wxString& name = property->GetName();
  if (name == L"Size") {
    if (CVector3dProperty* size = property->AsVector3d()) m_node->SetSize(size->GetValue());
    return;
  }
  int face = FindVolumeFace(kVolumeFaceModes, name);
  if (face >= 0) {
    // A property with a known name but another type changes nothing.
    if (CEnumProperty* mode = property->AsEnum()) m_node->SetFaceMode(face, mode->GetValueIndex());
    return;
  }
  // "FaceSide2Color" is entry 3, so it colours the face whose mode "FaceSide2" sets.
  face = FindVolumeFace(kVolumeFaceColors, name);
  if (face >= 0)
    if (CColorProperty* color = property->AsColor()) m_node->SetFaceColor(face, color->GetValue());
}
