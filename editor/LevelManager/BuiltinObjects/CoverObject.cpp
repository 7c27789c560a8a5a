// The cover built-in: rebuilding the cover nodes from the "CoverPoints"
// array and following an element's placement and angles.
#include "LevelManager/BuiltinObjects/CoverObject.h"

#include <wx/string.h>

#include "Components/ArrayProperties.h"
#include "Components/BaseProperty.h"
#include "Components/PropertiesContainer.h"
#include "Components/ScalarProperties.h"
#include "Components/TextProperties.h"
#include "Memory/Memory.h"
#include "Orvane/MainOrvaneDevice.h"
#include "orvane/gui/IGUIEnvironment.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/scene/CTextSceneNode.h"

namespace {

// Shows the elements of a "CoverPoints" array as labelled cover nodes below one anchor node. A
// change to the array removes the old nodes and builds new ones, while a change to an element's
// placement or angles looks up the element's index and updates the node stored there. Both paths
// go through ApplyToCoverNode, which keeps the mapping from property names to setters in one
// place. The node list holds plain pointers to children of the anchor, so it has to be cleared
// whenever those children are removed.
const orvane::video::SColor kCoverLabelColor(255, 255, 0, 0);

// Applies one element property to its node; false for names not listed.
bool ApplyToCoverNode(CCoverSceneNode& node, CBaseProperty* property) {
  const wxString& name = property->GetName();
  if (name == "Position") {
    if (CVector3dProperty* position = property->AsVector3d()) node.setPosition(position->GetValue());
    // True means that the name was recognised, even if the property had another type and no setter
    // ran.
    return true;
  }
  using FloatSetter = void (CCoverSceneNode::*)(float);
  // Each entry ties a property name to a node setter. A new float property needs an entry here and
  // one in kCoverElementProperties, or a rebuild won't apply it.
  static const std::pair<const char*, FloatSetter> kFloats[] = {
      {"NormalAngle", &CCoverSceneNode::SetNormalAngle},
      {"StartCoverAngle", &CCoverSceneNode::SetStartCoverAngle},
      {"EndCoverAngle", &CCoverSceneNode::SetEndCoverAngle},
      {"DistToCover", &CCoverSceneNode::SetDistToCover},
      {"DistToLeftCorner", &CCoverSceneNode::SetDistToLeftCorner},
      {"DistToRightCorner", &CCoverSceneNode::SetDistToRightCorner}};
  for (const auto& [label, setter] : kFloats)
    if (name == label) {
      if (CFloatProperty* value = property->AsFloat()) (node.*setter)(value->GetValue());
      return true;
    }
  using BoolSetter = void (CCoverSceneNode::*)(bool);
  // Kept apart from the floats because the setters have another signature and the value is read
  // through AsBool.
  static const std::pair<const char*, BoolSetter> kBools[] = {
      {"IsLowCover", &CCoverSceneNode::SetIsLowCover},
      {"LeanLeft", &CCoverSceneNode::SetLeanLeft},
      {"LeanRight", &CCoverSceneNode::SetLeanRight},
      {"IsJumpLowCover", &CCoverSceneNode::SetIsJumpLowCover}};
  for (const auto& [label, setter] : kBools)
    if (name == label) {
      if (CBoolProperty* value = property->AsBool()) (node.*setter)(value->GetValue());
      return true;
    }
  return false;
}

// The element properties in the order a rebuild applies them.
const char* const kCoverElementProperties[] = {
    "Position",  "NormalAngle",    "StartCoverAngle", "EndCoverAngle",    "IsLowCover",       "LeanLeft",
    "LeanRight", "IsJumpLowCover", "DistToCover",     "DistToLeftCorner", "DistToRightCorner"};

}  // namespace

// The anchor lasts as long as the part; rebuilds replace only its children.
CCoverObject::CCoverObject(int ownerId) : IBuiltinObject(ownerId), m_anchor(CreateAnchorNode(ownerId)) {}

CCoverObject::~CCoverObject() {
  // Removing the anchor takes the cover nodes out with it, so the list only has to be emptied, not
  // walked.
  if (m_anchor) m_anchor->remove();
  m_points.clear();
}

int CCoverObject::GetCoverPointIndex(const CBaseProperty* property) {
  // The property must sit directly in an element of the array. Elements are compared by address,
  // so two with equal values stay distinct; a property of the third element gives 2.
  const CPropertiesContainer* element = property != nullptr ? property->GetOwner() : nullptr;
  CBaseProperty* owner = element != nullptr ? element->GetOwner() : nullptr;
  if (owner == nullptr || owner->AsArrayProperty() == nullptr) return -1;
  const std::vector<CPropertiesContainer*>& elements = owner->GetElements();
  for (size_t i = 0; i < elements.size(); ++i)
    if (elements[i] == element) return static_cast<int>(i);
  return -1;
}

void CCoverObject::OnPropertyChanged(CBaseProperty* property) {
  if (property == nullptr) return;
  const wxString& name = property->GetName();
  if (name == "CoverPoints") {
    if (CArrayProperty* points = property->AsArrayProperty()) RebuildCoverPoints(points);
    return;
  }
  if (name != "Position" && name != "NormalAngle" && name != "StartCoverAngle" && name != "EndCoverAngle")
    return;
  const int index = GetCoverPointIndex(property);
  // An array that has grown since the last rebuild can give an index past the nodes: with three
  // nodes, index 3 is ignored until "CoverPoints" itself is applied.
  if (index < 0 || static_cast<size_t>(index) >= m_points.size()) return;
  ApplyToCoverNode(*m_points[static_cast<size_t>(index)], property);
}

void CCoverObject::RebuildCoverPoints(CArrayProperty* points) {
  // The nodes leave the scene before their pointers are dropped; clearing the list first would
  // strand them below the anchor.
  for (CCoverSceneNode* node : m_points) node->remove();
  m_points.clear();
  if (!m_anchor) return;
  orvane::scene::CSceneManager* scene = m_anchor->getSceneManager();
  CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton();
  // Device, GUI and scene can each be missing. The label is then created with a null font or a
  // null collision manager.
  orvane::gui::IGUIEnvironment* gui = device != nullptr ? device->GetGUIEnvironment() : nullptr;
  const orvane::gui::IGUIFontPtr font = gui != nullptr ? gui->getBuiltInFont() : nullptr;
  for (int i = 0; i < points->GetSize(); ++i) {
    CPropertiesContainer* element = points->GetElement(i);
    if (element == nullptr) continue;
    CCoverSceneNodePtr node(EDITOR_NEW CCoverSceneNode(-1));
    // The anchor becomes the node's lasting holder here, since the local smart pointer ends with
    // this iteration and the list keeps only a plain pointer.
    m_anchor->addChild(node.get());
    // Without a scene there is no driver to build the geometry with.
    if (node->getSceneManager() != nullptr) node->Init();
    // A property the element lacks is skipped, leaving the new node's initial setting in place.
    for (const char* name : kCoverElementProperties)
      if (CBaseProperty* property = element->FindProperty(name)) ApplyToCoverNode(*node, property);
    // Labels count from zero, like the array: the first point reads "0".
    const std::wstring label = std::to_wstring(i);
    orvane::scene::CTextSceneNodePtr text(EDITOR_NEW orvane::scene::CTextSceneNode(
        -1, font.get(), scene != nullptr ? scene->getSceneCollisionManager() : nullptr,
        orvane::core::vector3df(0.0f, 0.0f, 0.3f), label.c_str(), kCoverLabelColor));
    node->addChild(text.get());
    m_points.push_back(node.get());
  }
}
