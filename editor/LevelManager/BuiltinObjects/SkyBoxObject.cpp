// The sky box built-in.
#include "LevelManager/BuiltinObjects/SkyBoxObject.h"

#include "Components/BaseProperty.h"

// Keeps at most one sky node in the scene, so a new mesh file first detaches the old one.
CSkyBoxObject::~CSkyBoxObject() {
  if (m_node) m_node->remove();
}

void CSkyBoxObject::OnPropertyChanged(CBaseProperty* property) {
  if (property == nullptr || property->GetName() != L"meshFile") return;
  if (m_node) {
    m_node->remove();
    m_node = nullptr;
  }
  wxString file;
  property->GetValueString(file);
  // The UTF-8 temporary lives only until this statement ends.
  m_node = new CCustomSkyBoxSceneNode(file.utf8_string().c_str(), m_nodeId);
  AddToSceneRoot(m_node.get());
}
