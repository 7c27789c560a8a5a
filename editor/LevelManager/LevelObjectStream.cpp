// The stream form of a level object: copies for drag-and-drop, duplication and
// the explorers' undo records.
#include <cstdint>
#include <memory>
#include <vector>

#include "Components/TextProperties.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "IO/MemoryStream.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "LogManager/LogManager.h"
#include "Utils/SceneChangeCount.h"

namespace {

struct STemplateDeleter {
  void operator()(CGameObjectTemplate* tmpl) const { delete tmpl; }
};

CLevelObject* FindLevelObject(int id) {
  CLevelManager* manager = CLevelManager::GetSingleton();
  return manager != nullptr ? manager->GetObjectById(id) : nullptr;
}

}  // namespace

bool CLevelObject::Serialize(CMemoryStream& stream) const {
  // The record counts children in 16 signed bits; a larger count would be
  // cut and the copy would lose or misread children.
  if (m_children.size() > static_cast<size_t>(INT16_MAX)) {
    EditorLogError(wxString::Format("Level Object: \"%s\" has %zu children, more than a copy can hold (%d)",
                                    GetName(), m_children.size(), static_cast<int>(INT16_MAX)));
    return false;
  }
  stream.WriteInt(m_id);
  stream.WriteInt(m_layer);
  stream.WriteBool(m_visible);
  stream.WriteBool(m_userVisible);
  stream.WriteBool(m_frozen);
  stream.WriteBool(m_userFrozen);
  stream.WriteBool(m_expanded);
  stream.WriteBool(m_expandedInScripts);
  stream.WriteBool(m_selected);
  stream.WriteBool(m_group);
  stream.WriteBool(m_root);
  stream.WriteString(GetName());
  stream.WriteBool(m_pTemplate != nullptr);
  if (m_pTemplate != nullptr) m_pTemplate->Serialize(stream);
  stream.WriteString(GetObjectName());
  stream.WriteInt(m_pParent != nullptr ? m_pParent->GetId() : 0);
  stream.WriteInt16(static_cast<short>(m_children.size()));
  for (const CLevelObject* child : m_children) stream.WriteInt(child->GetId());
  return true;
}

bool CLevelObject::Deserialize(CMemoryStream& stream) {
  // The whole record is read before anything changes, so that a short or
  // damaged record (an older level, a broken copy) leaves the object as it was.
  auto fail = [this](const char* what) {
    EditorLogError("Level Object: the record of \"" + GetName() + "\" cannot be read (" + what + ")");
    return false;
  };

  const int id = stream.ReadInt();
  const int layer = stream.ReadInt();
  bool flags[9] = {};
  for (bool& flag : flags) stream.ReadBool(flag);
  wxString displayName;
  stream.ReadString(displayName);
  bool hasTemplate = false;
  stream.ReadBool(hasTemplate);
  if (stream.HasError()) return fail("truncated header");

  std::unique_ptr<CGameObjectTemplate, STemplateDeleter> copy;
  if (hasTemplate) {
    copy.reset(new CGameObjectTemplate());
    if (!copy) return fail("no memory for the template");
    if (!copy->Deserialize(stream) || stream.HasError()) return fail("bad template record");
  }

  wxString objectName;
  stream.ReadString(objectName);
  const int parentId = stream.ReadInt();
  const int childCount = stream.ReadShort();
  if (stream.HasError()) return fail("truncated names");
  if (childCount < 0) return fail("bad child count");
  std::vector<int> childIds;
  childIds.reserve(static_cast<size_t>(childCount));
  for (int i = 0; i < childCount; ++i) childIds.push_back(stream.ReadInt());
  if (stream.HasError()) return fail("truncated child ids");

  ChangeId(id);
  m_layer = layer;
  m_visible = flags[0];
  m_userVisible = flags[1];
  m_frozen = flags[2];
  m_userFrozen = flags[3];
  m_expanded = flags[4];
  m_expandedInScripts = flags[5];
  m_selected = flags[6];
  m_group = flags[7];
  m_root = flags[8];
  m_displayName = displayName;
  m_pendingDisplayName = DISPLAY_NAME_BUILT;

  if (copy) {
    delete m_pTemplate;
    m_pTemplate = copy.release();
    if (!m_group && m_pTemplateNameProperty != nullptr)
      m_pTemplateNameProperty->SetValueString(m_pTemplate->GetName());
  }
  if (m_pTemplate != nullptr) {
    m_pTemplate->GetSyncPosition(m_position);
    m_pTemplate->GetSyncRotation(m_rotation);
    m_pTemplate->GetSyncScale(m_scale);
  }
  // An existing node takes the transform read; then the scene side is
  // rebuilt from the template copy.
  ApplyNodeTransform();
  LoadMesh(true);
  RegisterCollision();

  if (m_pObjectNameProperty != nullptr) m_pObjectNameProperty->SetValueString(objectName);

  // The parent by id (the root for 0); its children list is not touched.
  m_pParent = FindLevelObject(parentId);
  if (m_pParent == this) m_pParent = nullptr;
  ClearChildList();
  for (int childId : childIds) {
    CLevelObject* child = FindLevelObject(childId);
    // Ids not in the level are dropped, and so are repeats and anything that
    // would put the object inside its own subtree.
    if (child == nullptr || IsDescendantOf(child) || HasChild(child)) continue;
    ListChild(child);
  }
  NoteSceneChange();

  if (!AllowsChildren() && m_pUserProperty != nullptr) {
    delete m_pUserProperty;
    m_pUserProperty = nullptr;
  }
  return true;
}
