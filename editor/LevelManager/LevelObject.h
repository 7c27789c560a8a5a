// One object of a level: the root, a group, or an object made from a game-object
// template, with its private template copy, its own name properties, its
// transform, its scene node and its place in the object tree.
#pragma once

#include <cstdint>
#include <iterator>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>
#include <wx/treebase.h>

#include "LevelManager/BuiltinObjects/BuiltinObject.h"
#include "LevelManager/Collisions/CollisionObject.h"
#include "Memory/ObjectMemoryAllocator.h"
#include "UndoRedo/UndoManager.h"
#include "orvane/IReferenceCounted.h"
#include "orvane/core/aabbox3d.h"
#include "orvane/core/SColor.h"
#include "orvane/core/quaternion.h"
#include "orvane/core/vector2d.h"
#include "orvane/core/vector3d.h"
#include "orvane/scene/ISceneNode.h"

class CArrayProperty;
class CBaseProperty;
class CCapsuleSceneNode;
class CComponentTemplate;
class CEnumProperty;
class CGameObjectTemplate;
class CMemoryStream;
class CSelectionSceneNode;
class CStringProperty;
class IBuiltinObject;
struct SUnreadElements;

namespace orvane::scene {
class CLightSceneNode;
class CSceneManager;
class IEventsManager;
struct SEvent;
}  // namespace orvane::scene
class CAnimEventSet;
class CEffectAttached;
class CEffectEvent;
class CSlowMotionController;
class IAnimEvent;
class IAnimatedObject;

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

// The file name part of a path ("\\" and "/" both separate), lower-cased when
// asked.
void GetFileNameFromPath(const wxString& path, wxString& out, bool lowerCase);

// Elements of a level file the loader did not understand (LevelManager_LoadSave).
struct SUnreadElementsDeleter {
  void operator()(SUnreadElements* unread) const;
};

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
  // Rebuilds the display name from the object name and the id (in the order
  // chosen at this call) when it is next asked for.
  void UpdateEditorName(bool refreshExplorer, bool notifyInspectors);
  // The display name in the chosen order, not stored.
  wxString FormatDisplayName(bool nameFirst) const;
  const wxString& GetName() const;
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
  // For a walk over a child list, at the child before next: starts loading
  // the next child and the list entry after it, which would otherwise each
  // be a wait on memory in a large level. Changes nothing.
  static void PrefetchChildren(ChildList::const_iterator next, ChildList::const_iterator end) {
    if (next == end) return;
    __builtin_prefetch(*next);
    if (const auto after = std::next(next); after != end) __builtin_prefetch(&*after);
  }
  // Whether the object is listed among the children, in constant time.
  bool HasChild(const CLevelObject* child) const {
    if (child == nullptr) return false;
    return child->m_pListedIn == this || (m_pExtraPositions != nullptr && m_pExtraPositions->count(child) != 0);
  }
  // True when ancestor is this object or one of its ancestors.
  bool IsDescendantOf(const CLevelObject* ancestor) const;

  // ---- Identity and template ----
  int GetId() const { return m_id; }
  // Also writes the template's SYNC_ID and binds its script properties; the
  // level's id map follows (as it does for every change of the id).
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
  // SetVisible in two steps, for a caller that reaches the descendants itself:
  // SetVisibleAlone is SetVisible without the walk below the object, whose
  // step for each descendant, parents first, is FollowParentVisibility.
  // SetVisibleAlone(x, false) alone serves an object whose descendants'
  // flags and node transforms are already current (an ancestor's SetVisible
  // just reached them).
  void SetVisibleAlone(bool visible, bool setUserValue);
  void FollowParentVisibility();
  void UpdateEffectiveVisibility();
  // An object outside the tree counts as frozen.
  void SetFrozen(bool frozen);
  void UpdateEffectiveFrozen();
  // Users (indices in the solution's user list) that owned the object
  // before its "User" changed; their fragment files go at the next save.
  void AddFormerUser(int user) { m_formerOwners.push_back(user); }
  const std::vector<int>& GetFormerUsers() const { return m_formerOwners; }
  void ClearFormerUsers() { m_formerOwners.clear(); }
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
  // The property grids' name for SetEnumIndex.
  void SetEnumValueIndex(CEnumProperty* property, int index) { SetEnumIndex(property, index); }

  // ---- Stream form ----
  // False, with an error and nothing written, when the object has more
  // children than the record's 16-bit count holds.
  bool Serialize(CMemoryStream& stream) const;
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
  // Sets the id and tells the level, whose id map follows it.
  void ChangeId(int id);
  // The child list and the index over it move together.
  void ListChild(CLevelObject* child);
  void ClearChildList();
  // The holder's list no longer holds this object beside another list's.
  void ForgetExtraHolder(CLevelObject* holder);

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
  // The display name is built when asked for: a level load renames every
  // object several times and nothing reads the names meanwhile.
  enum EPendingDisplayName : signed char { DISPLAY_NAME_BUILT, DISPLAY_NAME_ID_FIRST, DISPLAY_NAME_NAME_FIRST };
  mutable EPendingDisplayName m_pendingDisplayName;
  mutable wxString m_displayName;
  CGameObjectTemplate* m_pTemplate;
  CStringProperty* m_pTemplateNameProperty;
  CStringProperty* m_pObjectNameProperty;
  CBaseProperty* m_pUserProperty;
  CStringProperty* m_pExportToProperty;
  CLevelObject* m_pParent;
  ChildList m_children;
  // Where a child stands in a list: each object keeps its own entry of the
  // list that holds it, so a parent of many children fills and empties in
  // time proportional to their number without a table entry per child.
  // m_pListedIn is the object whose m_children has the entry m_listPosition.
  CLevelObject* m_pListedIn = nullptr;
  ChildList::iterator m_listPosition;
  // The children listed here while another object's list already held them
  // (an undo record restores a list before the lists it was taken from),
  // each with its entry; made only then.
  std::unique_ptr<std::unordered_map<const CLevelObject*, ChildList::iterator>> m_pExtraPositions;
  // The objects whose m_pExtraPositions hold this object, so that it leaves
  // their lists when it is destroyed; made only then.
  std::unique_ptr<std::vector<CLevelObject*>> m_pExtraHolders;
  std::vector<int> m_formerOwners;
  wxTreeItemId m_explorerItem;

  // ---- Engine synchronisation, lights, materials, fog, node display ----
 public:
  // A global material parameter waiting to be written to the whole scene:
  // the property and its description (the parameter's name).
  struct SPendingMaterialParameter {
    CBaseProperty* property;
    std::string name;
  };
  using PendingMaterialParameters = std::vector<SPendingMaterialParameter>;

  // Sets one property of the template copy from text and applies it. Null
  // without a copy, for an unknown property and for the computed
  // SYNC_COLLISION_TRIANGLES; a locked property is returned unchanged when
  // keepLocked is set.
  CBaseProperty* SetPropertyValue(const wxString& name, const wxString& componentName, const wxString& value,
                                  bool keepLocked);
  // The same for a property already found in the template copy (or null).
  CBaseProperty* SetFoundPropertyValue(CBaseProperty* property, const wxString& value, bool keepLocked);
  // The same from a UTF-8 value, not keeping locked values: numbers are read
  // from the bytes without widening them; scratch holds any text widened.
  CBaseProperty* SetFoundPropertyUtf8(CBaseProperty* property, const char* value, wxString& scratch);
  // Brings the engine side (nodes, transform, animation, collision data,
  // lights, materials, fog, labels) in line with the property's value.
  void ApplyProperty(CBaseProperty* property);
  // Applies the property and, for an array, every element's properties. A
  // LIST SYNC_NODE property goes to the fallback while this object has no
  // scene node.
  void ApplyPropertyRecursive(CBaseProperty* property, CLevelObject* fallback);

  void FillEffectLabels(CBaseProperty* property);
  void RefreshEffectLabels();
  void RefreshNodeLabels();
  void RefreshCollisionNodeLabels();
  void RefreshAnimationLabels();
  void RefreshAllArrayElementLabels();
  void SetNodeLabels(CBaseProperty* property, const std::vector<wxString>& names);
  void SetCollisionNodeLabels(CBaseProperty* property, const std::vector<wxString>& names);
  // Non-empty node names of the subtree, depth first, the node first.
  static void CollectNodeNames(orvane::scene::ISceneNode* node, std::vector<wxString>& names);

  void UpdateCapsules(CBaseProperty* arrayProperty);
  void UpdateRadiusSphere(CBaseProperty* property);
  void ApplySpriteFrameRect(CBaseProperty* property);
  // Builds the icon billboard of a template with a SYNC_ICON property when
  // the object shows none yet: a level file read applies only the
  // properties it holds, and a template may have gained its icon after the
  // level was saved. Not in batch runs or with the server export switch.
  void ShowTemplateIcon();

  // The first light node of the scene node's subtree, the node included.
  orvane::scene::CLightSceneNode* GetLight() const;
  void ApplyMainLight();
  void ApplyLightProperty(CBaseProperty* property);
  void ApplyLocalMaterialProperty(CBaseProperty* property);
  void ApplyGlobalMaterialProperty(CBaseProperty* property, bool flush);
  static void SetNodeMaterialParameters(orvane::scene::ISceneNode* node, CBaseProperty* property, bool recurse);
  static void SetSceneMaterialParameters(orvane::scene::ISceneNode* node,
                                         const PendingMaterialParameters& entries, bool recurse);
  const PendingMaterialParameters& GetPendingMaterialParameters() const { return m_pendingMaterialParameters; }
  void ApplyFogProperty(CBaseProperty* property);
  static void SetFogParameter(CBaseProperty* property);
  // The application-wide switch: on sends the stored fog, off the neutral one.
  static void EnableFog(bool on);
  // The stored fog, shared by every object for the whole run.
  static orvane::core::vector2df GetFogRange();
  static orvane::video::SColor GetFogColor();
  static float GetFogDensity();
  static void ResetFog();
  void ApplyLightmapTexelResolution();

  // Flag 2 announces the position property, 4 the rotation, 8 the scale; 1
  // refreshes the collision data.
  void SyncTransformProperties(int flags);
  void RefreshAbsoluteTransforms();
  // Kind 0 mesh, 1 collision node, 2 navigation mesh; mode 0 normal, 32
  // wireframe, 8 overlay.
  void ApplyViewMode(int kind, int mode);
  // Mode 32 draws the subtree's meshes as lines, 8 over the scene without
  // depth test, 0 as their materials say; the materials are left alone.
  static void SetNodeRenderMode(orvane::scene::ISceneNode* node, int mode);
  bool IsWireframe() const { return m_wireframe; }

  // Replaces the collision node by the scene of the file (none for an empty
  // name or a file that does not load), then rebuilds the collision data,
  // announces the triangle count and refreshes the collision node labels.
  void ReloadCollisionNode(const wxString& file);
  orvane::scene::ISceneNode* GetCollisionNode() const { return m_pCollisionNode.get(); }
  CSelectionSceneNode* GetSelectionNode() const { return m_pSelectionNode.get(); }
  // Made once, outside batch runs; it targets the scene node and is shown
  // exactly while the object is selected.
  void CreateSelectionNode();
  void RemoveSelectionNode();
  const std::vector<boost::intrusive_ptr<CCapsuleSceneNode>>& GetCapsuleNodes() const { return m_capsuleNodes; }
  orvane::scene::ISceneNode* GetRadiusSphereNode() const { return m_pRadiusSphereNode.get(); }

  // ---- Built-in parts, update and node display ----
  // SetOwner then Init on every part, in order.
  void AttachBuiltinObjects();
  // Advances the object by one frame.
  void Update(int elapsedMilliseconds);
  // Asks the cache for what Update reads, one step of pointers at a time: a
  // frame's walk over many objects issues step 0 (the object), 1 (its
  // animation state) and 2 (its animated object's parts) a few objects ahead
  // of the one it updates. Reads nothing that Update would not.
  void PrefetchUpdate(int step) const;
  void SetBatched(bool batched);
  bool IsBatched() const { return m_batched; }
  bool IsBatchedSecond() const { return m_batchedSecond; }
  void SetBatchedSecond(bool batched) { m_batchedSecond = batched; }
  // Appends the objects of the subtree whose mesh file name (lower case)
  // equals name; returns the list's size.
  int FindObjectsByMeshFile(const wxString& name, std::vector<CLevelObject*>& list);

 private:
  void RebuildCollisionData(bool announce);
  void CreateIconBillboard();
  // The selection node follows the scene node.
  void RetargetSelectionNode();

  orvane::scene::ISceneNodePtr m_pCollisionNode;
  boost::intrusive_ptr<CSelectionSceneNode> m_pSelectionNode;
  bool m_wireframe = false;
  bool m_batched = false;
  bool m_batchedSecond = false;
  std::vector<boost::intrusive_ptr<CCapsuleSceneNode>> m_capsuleNodes;
  PendingMaterialParameters m_pendingMaterialParameters;
  orvane::scene::ISceneNodePtr m_pRadiusSphereNode;

  // ---- Mesh, animation, animation events and slow motion ----
 public:
  // Builds the engine side from the template copy: mesh, selection node,
  // icon, collision node, animation; nothing without a template copy.
  void LoadMesh(bool refreshArrayLabels);
  // (Re)creates the animated object from the template's animation file.
  void LoadAnimation();
  IAnimatedObject* GetAnimatedObject() const;
  // Both forward to the animated object when there is one.
  void PlayAnimation(int clip, float speed, bool loop);
  void SetAnimation(int clip, bool loop);
  // Only an object with animation state has anything to do in Update: the
  // objects that have it (an animated object, attached effects, event sets
  // or slow motion), and a count that changes whenever that set does, so
  // that the per-frame passes visit these instead of every object.
  bool HasAnimationState() const { return m_pAnimationState != nullptr; }
  static const std::unordered_set<const CLevelObject*>& GetObjectsWithAnimationState();
  static uint64_t GetAnimationStateChangeCount();
  // Level-of-detail set-up of a freshly loaded model ("objlod_" nodes).
  void SetupLodNodes(orvane::scene::ISceneNode* node);
  // Shows or hides the nodes whose names begin with "collide_", respectively
  // "occluder_", here and in every child object.
  void ShowCollisionNodes(bool show);
  void ShowOccluderNodes(bool show);

  // The shared event set of the object's state-set animations.
  void LoadStateSetEvents(const wxString& animationName, bool rebuild);
  // The animation-selector preview: the events of the named state set's
  // animations (the object's own states for an empty name), rebuilt when
  // restart is set; nothing without an animated object.
  void PreviewStateSet(const wxString& stateSetName, bool restart);
  // Applies an array marked changed (its elements included) and clears the
  // mark; nothing for an array not marked.
  void ApplyArrayProperty(CArrayProperty* array, CLevelObject* sender);
  // ApplyArrayProperty for every array of the template copy, arrays inside
  // elements included.
  void ApplyArrayProperties();
  // Set on the objects the animation-selector library makes for its state
  // sets.
  void SetStateSetObject(bool marked) { m_stateSetObject = marked; }
  bool IsStateSetObject() const { return m_stateSetObject; }
  // The scene the object is shown in, when a window other than the level
  // views shows it (the library editors' canvases).
  void SetSceneManager(orvane::scene::CSceneManager* scene);
  orvane::scene::CSceneManager* GetSceneManager() const;
  // The object's own cinematic events; false when it has none.
  bool LoadCinematicEvents();
  // Rebuilds the animation-event and effect hooks after the events that
  // make them changed: the attached effects go, the state-set events
  // (rebuilt from the library when asked) and the cinematic events are
  // made anew.
  void RefreshEffects(bool rebuild);
  // Hands the current time (ms) to the timeline controllers of the animated
  // parts below the object's node other than its animation player's, which
  // then show that time; nothing when the two times are equal.
  void SetTimeRange(int previous, int current);
  // Executes one reported event: own picks the cinematic set.
  void FireEvent(const orvane::scene::SEvent* record, bool own);
  // An event passed by the animated part, handed on by whoever took the
  // events callback over (the library editor's animation panel).
  void OnAnimationEvent(const orvane::scene::SEvent* record, bool own) { FireEvent(record, own); }
  // The events managers' callbacks; the user data is the object.
  static void FireStateSetEvent(const orvane::scene::SEvent* record, void* object);
  static void FireCinematicEvent(const orvane::scene::SEvent* record, void* object);
  void FireEventsInRange(int from, int to);
  // The property, or an array holding it, is a cinematic effect track.
  static bool IsEffectTrackProperty(const CBaseProperty* property);
  const wxString& GetAnimEventKey() const;
  CAnimEventSet* GetOwnEventSet() const;
  orvane::scene::IEventsManager* GetOwnEventsManager() const;

  void EnableSlowMotion(bool enable);
  CSlowMotionController& GetSlowMotionController() const;
  // Replays the slow-motion events from the clip start up to the animation
  // time; returns the real time that took.
  int CatchUpSlowMotion(int time);
  // Null controller: the object's; null list: the slow-motion list of the
  // object's shared set.
  void ApplySlowMotionEvents(float from, float to, CSlowMotionController* controller,
                             const std::vector<IAnimEvent*>* list);
  float GetSlowMotionTime() const;

  // Effects started by effect events, owned by the object; null is ignored.
  void AddAttachedEffect(CEffectAttached* effect);
  // The first effect started by that event; null for none.
  CEffectAttached* FindAttachedEffect(int eventId) const;
  const std::vector<std::unique_ptr<CEffectAttached>>& GetAttachedEffects() const;
  void RemoveAttachedEffects();
  // When a new animation starts: effects that stop with the animation go.
  void RemoveEndedEffects();
  // Advances the effects; those that are over go.
  void UpdateAttachedEffects(int elapsedMilliseconds);
  // Steps 2 and 3 of the per-frame update: slow motion, the animation and
  // the attached effects.
  void UpdateAnimation(int elapsedMilliseconds);
  // A new model from the mesh file property (its value changed).
  void ReloadMesh();
  // The SYNC_ANIMATION and SYNC_ANIMATION_LENGTH steps of ApplyProperty.
  void ApplyAnimationProperty(CBaseProperty* property);
  // The scene of a COLLADA file; null when it does not load.
  static orvane::scene::ISceneNodePtr LoadModelFile(const wxString& file);

 private:
  struct SAnimationState;
  struct SAnimationStateDeleter {
    void operator()(SAnimationState* state) const;
  };
  SAnimationState& AnimationState() const;
  // Takes the object off the list of those with animation state (the
  // destructor's; the state itself goes with the object, as before).
  void UnlistAnimationState();
  mutable std::unique_ptr<SAnimationState, SAnimationStateDeleter> m_pAnimationState;
  bool m_stateSetObject = false;
  boost::intrusive_ptr<orvane::scene::CSceneManager> m_pSceneManager;

  // ---- Built-in parts ----
 public:
  // Takes ownership; null is ignored.
  void AddBuiltinObject(IBuiltinObject* object);
  // The part made for that component name (exact comparison); null for none.
  IBuiltinObject* GetBuiltinObject(const wxString& componentName) const;
  const std::vector<std::unique_ptr<IBuiltinObject>>& GetBuiltinObjects() const { return m_builtinObjects; }
  void DeleteBuiltinObjects() { m_builtinObjects.clear(); }
  // Deletes the parts and makes them anew from the template's built-in
  // components; their node becomes the scene node, or hangs below it. A
  // child object ends up last among its parent's children.
  void RebuildBuiltinObjects();

 private:
  // Declared last, so the parts (and their nodes) go first.
  std::vector<std::unique_ptr<IBuiltinObject>> m_builtinObjects;

  // ---- Level file ----
 public:
  // Gives the root a copy of the template when it has none yet; false for
  // any other object, a null template or a root that has one.
  bool TakeRootTemplate(CGameObjectTemplate* libraryTemplate);
  // What the loader could not read among the object's children and in its
  // content, kept so that the next save writes it back where it stood; null
  // when there is nothing.
  const SUnreadElements* GetUnreadElements() const { return m_pUnread.get(); }
  // Made on first use.
  SUnreadElements& KeepUnreadElements();
  void ForgetUnreadElements() { m_pUnread.reset(); }

 private:
  std::unique_ptr<SUnreadElements, SUnreadElementsDeleter> m_pUnread;

  // ---- Link chains ----
 public:
  // The last link pass in which the chain building visited the object.
  int GetLinkVisitMark() const { return m_linkVisitMark; }
  void SetLinkVisitMark(int mark) { m_linkVisitMark = mark; }

 private:
  int m_linkVisitMark = 0;
};
