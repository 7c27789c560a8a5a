// The batch settings of the level exports (kept here, stored in the components
// library) and the batch list built from the level before each export: which
// static meshes of each top-level group the game merges into one batch file.
#include <cstring>

#include <pugixml.hpp>

#include "Components/BaseProperty.h"
#include "Components/ScalarProperties.h"
#include "Components/TextProperties.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "Utils/Utils.h"
#include "orvane/scene/ISceneNode.h"

namespace {

// pugixml copies the text it is given, so the temporary UTF-8 buffer may vanish at the end of the
// statement.
void SetBatchAttribute(pugi::xml_node& element, const char* name, const wxString& value) {
  element.append_attribute(name).set_value(value.utf8_string().c_str());
}

// Reads as false for a missing property and for one that is not a bool, so a FindProperty result
// can be passed in unchecked.
bool IsTrueBool(CBaseProperty* property) {
  return property != nullptr && property->IsBool() && property->AsBool()->GetValue();
}

}  // namespace

// The excluded list is cut at commas and trimmed, so what SaveBatchConfig joins with a comma and a
// space reads back as the same names. "Fog, Water" gives two entries; an empty string gives one
// empty entry, which CollectBatchMeshes passes over.
void CLevelManager::SetResConfig(const wxString& batchFolder, const wxString& batchFileProp,
                                 const wxString& meshComp, const wxString& canBatchProp,
                                 const wxString& lowDeviceProp, const wxString& excluded) {
  m_batchFolder = batchFolder;
  m_batchFileProp = batchFileProp;
  m_meshComp = meshComp;
  m_canBatchProp = canBatchProp;
  m_lowDeviceProp = lowDeviceProp;
  m_excludedComponents.clear();
  size_t start = 0;
  for (;;) {
    const size_t end = excluded.find(',', start);
    wxString piece = excluded.substr(start, end == wxString::npos ? wxString::npos : end - start);
    m_excludedComponents.push_back(piece.Trim(true).Trim(false));
    if (end == wxString::npos) break;
    start = end + 1;
  }
}

void CLevelManager::SetAnimStreamConfig(const wxString& component, const wxString& property) {
  m_animStreamComponent = component;
  m_animStreamProp = property;
}

void CLevelManager::SaveBatchConfig(pugi::xml_node& config) const {
  pugi::xml_node resConfig = config.append_child("resconfig");
  SetBatchAttribute(resConfig, "filename", m_resConfigFile);
  pugi::xml_node batch = config.append_child("batchconfig");
  batch.append_attribute("enabled").set_value(m_batchEnabled ? "true" : "false");
  SetBatchAttribute(batch, "batchFolder", m_batchFolder);
  SetBatchAttribute(batch, "vrelBatchFileProp", m_batchFileProp);
  SetBatchAttribute(batch, "meshComp", m_meshComp);
  SetBatchAttribute(batch, "meshCanBatchProp", m_canBatchProp);
  SetBatchAttribute(batch, "meshRmOnLowDeviceProp", m_lowDeviceProp);
  wxString excluded;
  for (size_t i = 0; i < m_excludedComponents.size(); ++i) {
    if (i > 0) excluded += ", ";
    excluded += m_excludedComponents[i];
  }
  SetBatchAttribute(batch, "objCompExclude", excluded);
  pugi::xml_node animStream = config.append_child("animstream");
  SetBatchAttribute(animStream, "animComponent", m_animStreamComponent);
  SetBatchAttribute(animStream, "animStreamProp", m_animStreamProp);
}

// Clears both lists before the early return, so with batching off WriteObjectRecord finds no
// batched id and lists the meshes one by one. Batches come from direct children of the root that
// may hold children and whose template has the batch file property.
void CLevelManager::BuildBatches() {
  m_batches.clear();
  m_batchMemberIds.clear();
  if (!m_batchEnabled || m_pRoot == nullptr) return;

  const wxString levelName = GetLevelName();
  std::vector<std::pair<CLevelObject*, int>> collected;
  for (CLevelObject* group : m_pRoot->GetChildren()) {
    CGameObjectTemplate* copy = group->GetTemplate();
    if (copy == nullptr || !group->AllowsChildren()) continue;
    CBaseProperty* fileProperty = copy->FindProperty(m_batchFileProp, wxString());
    if (fileProperty == nullptr) continue;
    CStringProperty* fileText = fileProperty->AsString();

    collected.clear();
    CollectBatchMeshes(group, collected);
    if (collected.empty()) {
      // A group with nothing to batch loses its file name, so the property does not keep the one
      // from an earlier export.
      if (fileText != nullptr) fileText->SetValue(wxString());
      continue;
    }
    // Group 12 of level town with the batch folder data gives data\town_12.batch; the id keeps the
    // groups of one level apart.
    const wxString fileName = m_batchFolder + "\\" + levelName + wxString::Format("_%d.batch", group->GetId());
    if (fileText != nullptr) fileText->SetValue(fileName);

    SBatch batch;
    batch.fileName = fileName.utf8_string();
    wxString meshFile;
    for (const auto& [object, state] : collected) {
      if (!object->GetTemplate()->GetSyncMeshFile(meshFile)) continue;
      CBatchMember& member = batch.members.emplace_back();
      member.id = object->GetId();
      member.state = state;
      member.meshFile = meshFile.utf8_string();
      const orvane::core::matrix4 placement =
          MakePlacement(object->GetRotation(), object->GetScale(), object->GetPosition());
      std::memcpy(member.transform, placement.pointer(), sizeof member.transform);
      // Members of state 2 go into the batch but not into this set, so WriteObjectRecord still
      // lists their mesh for loading on its own.
      if (state == 1) m_batchMemberIds.insert(member.id);
    }
    m_batches.push_back(std::move(batch));
  }
}

// Tests the object and then its children whatever the result, so a mesh below a rejected object is
// still found. The top-level group itself is tested too.
void CLevelManager::CollectBatchMeshes(CLevelObject* object, std::vector<std::pair<CLevelObject*, int>>& out) {
  if (object == nullptr) return;
  orvane::scene::ISceneNode* node = object->GetSceneNode();
  const CGameObjectTemplate* copy = object->GetTemplate();
  // The cheap tests first: most objects fail on the property, few reach the
  // walk over their node tree.
  if (node != nullptr && node->getAnimators().empty() && copy != nullptr &&
      IsTrueBool(copy->FindProperty(m_canBatchProp, m_meshComp)) && !HasNoMeshGeometry(node)) {
    // State 2 marks a mesh whose low-device property is true, 1 any other batch mesh. One excluded
    // component on the object turns either into 0 and keeps it out of the list.
    int state = IsTrueBool(copy->FindProperty(m_lowDeviceProp, m_meshComp)) ? 2 : 1;
    for (const wxString& excluded : m_excludedComponents) {
      if (!excluded.empty() && copy->FindComponent(excluded) != nullptr) {
        state = 0;
        break;
      }
    }
    if (state != 0) out.emplace_back(object, state);
  }
  for (CLevelObject* child : object->GetChildren()) CollectBatchMeshes(child, out);
}
