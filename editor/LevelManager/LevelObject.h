// One object of a level: the root, a group, or an object made from a game-object
// template, with its private template copy, its own name properties, its
// transform, its scene node and its place in the object tree.
#pragma once

#include <cstdint>
#include <list>
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>
#include <wx/treebase.h>

#include "LevelManager/Collisions/CollisionObject.h"
#include "Memory/ObjectMemoryAllocator.h"
#include "UndoRedo/UndoManager.h"
#include "orvane/IReferenceCounted.h"
#include "orvane/core/aabbox3d.h"
#include "orvane/core/quaternion.h"
#include "orvane/core/vector3d.h"
#include "orvane/scene/ISceneNode.h"

class CBaseProperty;
class CComponentTemplate;
class CEnumProperty;
class CGameObjectTemplate;
class CMemoryStream;
class CStringProperty;

// Component names of the built-in kinds; a level object's built-in part is
// found by an exact, case-sensitive comparison with one of them.
inline constexpr const wchar_t* BUILTIN_BOX = L"BuiltinBox";
inline constexpr const wchar_t* BUILTIN_PLANE = L"BuiltinPlane";
inline constexpr const wchar_t* BUILTIN_CYLINDER = L"BuiltinCylinder";
inline constexpr const wchar_t* BUILTIN_COLLISION_BOX = L"BuiltinCollisionBox";
inline constexpr const wchar_t* BUILTIN_COLLISION_PLANE = L"BuiltinCollisionPlane";
inline constexpr const wchar_t* BUILTIN_SKY_BOX = L"BuiltinSkyBox";
inline constexpr const wchar_t* BUILTIN_NAV_MESH = L"BuiltinNavMesh";
inline constexpr const wchar_t* BUILTIN_NAV_MESH_AUTO = L"BuiltinNavMeshAuto";
inline constexpr const wchar_t* BUILTIN_NAV_SPACE = L"BuiltinNavSpace";
inline constexpr const wchar_t* BUILTIN_TERRAIN = L"BuiltinTerrain";
inline constexpr const wchar_t* BUILTIN_EFFECT = L"BuiltinEffect";
inline constexpr const wchar_t* BUILTIN_WAYPOINT_BOX = L"BuiltinWaypointBox";
inline constexpr const wchar_t* BUILTIN_COVER = L"BuiltinCover";
inline constexpr const wchar_t* BUILTIN_IRRADIANCE_VOLUME = L"BuiltinIrradianceVolume";
inline constexpr const wchar_t* BUILTIN_GROUP = L"BuiltinGroup";

// The fifteen names in creation order.
const std::vector<wxString>& GetBuiltinKindNames();
bool IsBuiltinKindName(const wxString& name);

// Library template whose copy every group carries.
inline constexpr const wchar_t* GROUP_TEMPLATE_NAME = L"GroupObjects";

class CLevelObject : public IUndoRedoObject, public ICollisionObject, public orvane::IReferenceCounted {
 public:
  using ChildList = std::list<CLevelObject*>;
  // Depth-first property walkers of VisitProperties; either may be null.
  using PropertyVisitor = void (*)(CLevelObject* object, CBaseProperty* property, void* context);

  // Undo keys of the transform records.
  static constexpr int kUndoPosition = 0;
  static constexpr int kUndoScale = 1;
  static constexpr int kUndoRotation = 2;

  // Id of the insertion preview object.
  static constexpr int kPreviewId = -1000;

  // The level's root: id 0, named "Root", no template.
  CLevelObject();
  // An object from a library template (its clone becomes the object's copy),
  // or a group when the template is null or is the library's "GroupObjects".
  CLevelObject(int id, CGameObjectTemplate* libraryTemplate, bool capsulesEnabled,
               CGameObjectTemplate* baseTemplate);
  // An object named in a level file; a group when templateName is empty. The
  // id stays -1 until SetId.
  CLevelObject(const wxString& objectName, const wxString& templateName);
  // Leaves the selection, the collision registry and its parent's children;
  // its own children lose their parent.
  ~CLevelObject() override;
  CLevelObject(const CLevelObject&) = delete;
  CLevelObject& operator=(const CLevelObject&) = delete;

  OBJECT_POOL_DECLARE();

  // ---- Names ----
  wxString GetObjectName() const;
  // The template copy's name; empty without a template.
  wxString GetTemplateName() const;
  void SetObjectName(const wxString& name, bool refreshExplorer, bool notifyInspectors);
  // Rebuilds the display name from the object name and the id.
  void UpdateEditorName(bool refreshExplorer, bool notifyInspectors);
  // The display name in the chosen order, not stored.
  wxString FormatDisplayName(bool nameFirst) const;
  const wxString& GetName() const { return m_displayName; }
  CStringProperty* GetTemplateNameProperty() const { return m_pTemplateNameProperty; }
  CStringProperty* GetObjectNameProperty() const { return m_pObjectNameProperty; }
  CBaseProperty* GetUserProperty() const { return m_pUserProperty; }
  CStringProperty* GetExportToProperty() const { return m_pExportToProperty; }
  // Order of the display name while the objects explorer does not exist to
  // hold the option: false (the default) puts the id first.
  static void SetDisplayNameFirst(bool nameFirst);
  static bool IsDisplayNameFirst();

  // ---- Tree ----
  // Null is ignored; a child already listed is not listed twice.
  void AddChild(CLevelObject* child);
  void LinkToParent(CLevelObject* parent);
  // False when the object is not a child; the child's parent is left as it was.
  bool RemoveChild(CLevelObject* child);
  // Empties the children list; the children keep their parent.
  void DetachChildren();
  void SetParent(CLevelObject* newParent);
  bool AllowsChildren() const;
  CLevelObject* GetParent() const { return m_pParent; }
  const ChildList& GetChildren() const { return m_children; }
  // True when ancestor is this object or one of its ancestors.
  bool IsDescendantOf(const CLevelObject* ancestor) const;

  // ---- Identity and template ----
  int GetId() const { return m_id; }
  // Also writes the template's SYNC_ID and binds its script properties.
  void SetId(int id);
  int GetLayer() const { return m_layer; }
  void SetLayer(int layer) { m_layer = layer; }
  CGameObjectTemplate* GetTemplate() const { return m_pTemplate; }
  bool IsRoot() const { return m_root; }
  bool IsGroup() const { return m_group; }
  // False when the library has no template of the copy's name.
  bool WriteBackToLibraryTemplate();
  void VisitProperties(const std::vector<CBaseProperty*>& properties, PropertyVisitor before,
                       PropertyVisitor after, void* context);

  // ---- Flags ----
  bool IsVisible() const { return m_visible; }
  bool IsUserVisible() const { return m_userVisible; }
  bool IsFrozen() const { return m_frozen; }
  bool IsUserFrozen() const { return m_userFrozen; }
  bool IsSelected() const { return m_selected; }
  bool IsExpanded() const { return m_expanded; }
  void SetExpanded(bool expanded) { m_expanded = expanded; }
  bool IsExpandedInScripts() const { return m_expandedInScripts; }
  void SetExpandedInScripts(bool expanded) { m_expandedInScripts = expanded; }
  bool IsUpdateEnabled() const { return m_updateEnabled; }
  void SetUpdateEnabled(bool enabled) { m_updateEnabled = enabled; }
  bool IsCapsulesEnabled() const { return m_capsulesEnabled; }
  // Called only by the selection manager.
  void MarkSelected();
  void UnmarkSelected();
  // Effective visibility: user visibility, parent visibility and the
  // template's display in the game-objects explorer.
  void SetVisible(bool visible, bool setUserValue);
  void UpdateEffectiveVisibility();
  // An object outside the tree counts as frozen.
  void SetFrozen(bool frozen);
  void UpdateEffectiveFrozen();
  // Users that owned the object before its "User" changed.
  std::vector<int>& GetFormerOwners() { return m_formerOwners; }
  const wxTreeItemId& GetExplorerItem() const { return m_explorerItem; }
  void SetExplorerItem(const wxTreeItemId& item) { m_explorerItem = item; }

  // ---- Transform ----
  const orvane::core::vector3df& GetPosition() const { return m_position; }
  const orvane::core::quaternion& GetRotation() const { return m_rotation; }
  const orvane::core::vector3df& GetScale() const { return m_scale; }
  // commit: the last step of an edit (ends the undo group, notifies the
  // inspectors); record: mirror into the template and record undo. Children
  // follow with recording suspended, so one call leaves one record.
  void SetPosition(const orvane::core::vector3df& position, bool commit, bool record);
  void SetScale(const orvane::core::vector3df& scale, bool commit, bool record);
  void SetRotation(const orvane::core::quaternion& rotation, bool commit, bool record);
  void Translate(const orvane::core::vector3df& offset, bool commit, bool record);
  void Scale(const orvane::core::vector3df& factor, bool commit, bool record);
  void Rotate(const orvane::core::quaternion& rotation, bool commit, bool record);
  // About a point in world space.
  void ScaleAround(const orvane::core::vector3df& factor, const orvane::core::vector3df& pivot, bool commit,
                   bool record);
  void RotateAround(const orvane::core::quaternion& rotation, const orvane::core::vector3df& pivot,
                    bool commit, bool record);

  // ---- Scene ----
  orvane::scene::ISceneNode* GetSceneNode() const { return m_pSceneNode.get(); }
  // Replaces the main node (the mesh loading's and the built-ins' job); the
  // node takes the object's id and transform.
  void SetSceneNode(orvane::scene::ISceneNode* node);

  // ---- Bounds and property utilities ----
  // The point the object turns and scales about.
  orvane::core::vector3df& GetPivot(orvane::core::vector3df& out) const;
  // The world box of the scene node; the point box at the position without one.
  orvane::core::aabbox3df& GetNodeBoundingBox(orvane::core::aabbox3df& out) const;
  // The world box of the object, groups included.
  orvane::core::aabbox3df& GetBoundingBox(orvane::core::aabbox3df& out) const;
  bool HasCinematic() const;
  bool IsTemplateShown() const;
  void UpdateTemplateComponents(CGameObjectTemplate* oldTemplate, CGameObjectTemplate* newTemplate,
                                const std::vector<CComponentTemplate*>& added,
                                const std::vector<CComponentTemplate*>& removed);
  void RefreshArrayElementLabels(CBaseProperty* property);
  void SetAnimationLabels(CBaseProperty* property, const std::vector<wxString>& labels);
  // Set by the animation loading around its walk for an object whose current
  // animation name was empty.
  void SetFillingEmptyAnimation(bool filling) { m_fillingEmptyAnimation = filling; }
  void BindScriptProperty(CBaseProperty* property);
  void SetEnumIndex(CEnumProperty* property, int index);
  // -1 when the value is not in the computed list.
  int GetEnumIndex(CEnumProperty* property) const;
  // The property grids' name for GetEnumIndex.
  int GetEnumValueIndex(CEnumProperty* property) const { return GetEnumIndex(property); }

  // ---- Stream form ----
  void Serialize(CMemoryStream& stream) const;
  // Reads a record written by Serialize into this existing object; the parent
  // and children are looked up by id in the level. False, with a log line and
  // the object unchanged, when the record is short or malformed.
  bool Deserialize(CMemoryStream& stream);

  // ---- Interfaces ----
  // Key 0 position, 1 scale, 2 rotation; payloads of any other size are
  // ignored.
  void ApplyUndoRedo(int key, const void* data, int size) override;
  // The template copy's template carries a SYNC_COLLISION property.
  bool IsCollidable() const override;

 private:
  void Construct();
  void CreateOwnProperties(const wxString& templateName, const wxString& objectName);
  void CreateTemplateNameProperty(const wxString& value);
  void CreateEditorNameProperty(const wxString& value);
  void CreateUserProperty();
  void CreateExportToProperty();
  void WriteParentIdToGroupProperty();
  void ApplyNodeTransform();
  void RegisterCollision();
  void UnregisterCollision();
  // Tells the inspectors; nothing for a null property.
  void NotifyChanged(CBaseProperty* property);
  void SetWorldTransform(const orvane::core::matrix4& world, bool commit, bool record);
  // Records a transform change under its undo key; commit ends the group.
  template <typename T>
  void RecordTransform(unsigned key, const T& before, const T& after, bool commit);
  void TakeTemplateCopy(CGameObjectTemplate* libraryTemplate, CGameObjectTemplate* baseTemplate);

  int m_id;
  int m_layer;
  orvane::core::vector3df m_position;
  orvane::core::quaternion m_rotation;
  orvane::core::vector3df m_scale;
  orvane::scene::ISceneNodePtr m_pSceneNode;
  bool m_visible;
  bool m_userVisible;
  bool m_frozen;
  bool m_userFrozen;
  bool m_selected;
  bool m_expanded;
  bool m_expandedInScripts;
  bool m_updateEnabled;
  bool m_group;
  bool m_root;
  bool m_capsulesEnabled;
  bool m_collisionRegistered;
  bool m_fillingEmptyAnimation;
  wxString m_displayName;
  CGameObjectTemplate* m_pTemplate;
  CStringProperty* m_pTemplateNameProperty;
  CStringProperty* m_pObjectNameProperty;
  CBaseProperty* m_pUserProperty;
  CStringProperty* m_pExportToProperty;
  CLevelObject* m_pParent;
  ChildList m_children;
  std::vector<int> m_formerOwners;
  wxTreeItemId m_explorerItem;

  // ---- Level file ----
 public:
  // Gives the root a copy of the template when it has none yet; false for
  // any other object, a null template or a root that has one.
  bool TakeRootTemplate(CGameObjectTemplate* libraryTemplate);
};
