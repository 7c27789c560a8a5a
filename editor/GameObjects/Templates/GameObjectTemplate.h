// The object template of the game-objects library: a named, numbered bundle of
// components with its own copies of their properties, and the flag vocabulary
// (template flags; text forms of the property and sync flags) shared by the
// library readers, writers and exports.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <span>
#include <utility>
#include <vector>

#include <wx/arrstr.h>
#include <wx/colour.h>
#include <wx/string.h>
#include <wx/treebase.h>

#include "Components/StringManager.h"
#include "Memory/ObjectMemoryAllocator.h"
#include "orvane/core/quaternion.h"
#include "orvane/core/vector3d.h"

class CBaseProperty;
class CIntProperty;
class CFloatProperty;
class CBoolProperty;
class CStringProperty;
class CVector3dProperty;
class CColorProperty;
class CArrayProperty;
class CComponentTemplate;
class CMemoryStream;

namespace pugi {
class xml_node;
}

// Template flags (32-bit). The values are written into nothing binary, but
// other subsystems test them by value.
enum ETemplateFlag : uint32_t {
  TEMPLATE_ALLOW_CHILDREN = 0x0001,
  TEMPLATE_COLLISION = 0x0002,
  TEMPLATE_NAV_MESH = 0x0004,
  TEMPLATE_TERRAIN = 0x0008,
  TEMPLATE_EXPORT = 0x0010,
  TEMPLATE_BEAST_OBJECT = 0x0020,
  TEMPLATE_BEAST_LIGHT = 0x0040,
  TEMPLATE_IS_ROOT = 0x0080,
  TEMPLATE_IRRADIANCE_VOLUME = 0x0100,
  TEMPLATE_IRRADIANCE_LIGHT = 0x0200,
  TEMPLATE_NAV_SPACE = 0x0400,
  TEMPLATE_EXPORT_TO = 0x0800,
  TEMPLATE_EXPORT_FIRST = 0x1000,
  TEMPLATE_DONT_EXPORT = 0x2000,
  TEMPLATE_DONT_SAVE = 0x4000,
  TEMPLATE_ALLOW_CANVAS_SELECT = 0x8000
};

// One row of the template flag table: the exact text, the bit, and the place
// (1 first) of the name in a written flag text.
struct STemplateFlagInfo {
  const char* name;
  uint32_t value;
  int writtenOrder;
};

// The sixteen template flags in bit order.
std::span<const STemplateFlagInfo> GetTemplateFlagTable();
// The bit of an exact (case-sensitive, untrimmed) name; 0 for a name not in the
// table.
uint32_t GetTemplateFlagValue(const wxString& name);
// The flag text the templates library writes: the names of the set bits in
// written order joined by ", ", EXPORT_TO as "EXPORT_TO(" target ")". Bits not
// in the table are left out.
wxString FormatTemplateFlags(uint32_t flags, const wxString& exportTarget);

// Flag-text writers shared by the library writers. AppendFlagName adds ", "
// only when the text is not empty; AppendFlagLabels writes
// name "(" labels joined by "; " ")" ("()" for no labels).
void AppendFlagName(wxString& text, const wxString& name);
void AppendFlagParameter(wxString& text, const wxString& name, const wxString& parameter);
void AppendFlagLabels(wxString& text, const wxString& name, const std::vector<wxString>& labels);
// A property's flag text as the library writers write it: the written flags in
// their fixed order with their parameters; flags that are read but not
// written back (SYNC_BUILTIN, SYNC_CAPSULE, the light and fog sync bits, the
// locked bit...) are left out.
wxString FormatPropertyFlags(const CBaseProperty& property);

// The colour of an item that has none of its own: opaque black, one colour
// shared by every style that keeps it, so that a new style makes none.
const wxColour& DefaultTemplateItemColour();

// Display style of a template's items in the explorer trees ("go_item_*" and
// "lo_item_*" of the templates library).
struct STemplateItemStyle {
  bool goBold = false;
  wxColour goColour = DefaultTemplateItemColour();
  bool loBold = false;
  wxColour loColour = DefaultTemplateItemColour();
};

class CGameObjectTemplate {
 public:
  using PropertyList = std::vector<CBaseProperty*>;
  using ComponentList = std::vector<CComponentTemplate*>;
  using TemplateList = std::vector<CGameObjectTemplate*>;
  // Receives the template, the property and the caller's value.
  using PropertyVisitor = void (*)(CGameObjectTemplate* tmpl, CBaseProperty* property, void* userData);

  CGameObjectTemplate();
  CGameObjectTemplate(const wxString& name, const wxString& flags);
  // Deletes the properties; components and child templates are not owned.
  virtual ~CGameObjectTemplate();
  CGameObjectTemplate(const CGameObjectTemplate&) = delete;
  CGameObjectTemplate& operator=(const CGameObjectTemplate&) = delete;

  OBJECT_POOL_DECLARE();

  // Ids. The shared counter hands out the user's range [min_id, max_id).
  // A new id from the counter; an overflow is logged and the id still used.
  void CheckIdRange();
  // Stores the id; moves the counter past it when it lies in the range.
  void SetId(int id);
  int GetId() const { return m_id; }
  static void ResetIdCounter();
  static int GetIdCounter();
  static void SetIdCounter(int value);

  const wxString& GetName() const { return m_name; }
  void SetName(const wxString& name) { m_name = name; }
  const wxString& GetGroup() const { return m_group ? *m_group : NoGroup(); }
  void SetGroup(const wxString& group) { m_group = std::make_shared<const wxString>(group); }
  // The text shared, not copied: a reader gives every template of a group
  // the group's one text.
  void SetGroup(std::shared_ptr<const wxString> group) { m_group = std::move(group); }
  const wxString& GetExportTarget() const { return m_exportTarget; }
  int GetLibraryIndex() const { return m_libraryIndex; }
  void SetLibraryIndex(int index) { m_libraryIndex = index; }
  const wxTreeItemId& GetTreeItem() const { return m_treeItem; }
  void SetTreeItem(const wxTreeItemId& item) { m_treeItem = item; }
  CGameObjectTemplate* GetParent() const { return m_pParent; }
  void SetParent(CGameObjectTemplate* parent) { m_pParent = parent; }
  bool IsRelinking() const { return m_relinking; }
  void SetRelinking(bool relinking) { m_relinking = relinking; }
  bool IsBuiltin() const { return m_builtin; }
  // A property carrying SYNC_COLLISION was added.
  bool HasCollision() const { return m_hasCollision; }

  // Flags: ParseFlags and AddFlags only ever add bits.
  void ParseFlags(const wxString& text);
  void AddFlags(uint32_t bits) { m_flags |= bits; }
  uint32_t GetFlags() const { return m_flags; }
  bool HasFlags(uint32_t bits) const { return (m_flags & bits) != 0; }
  wxString GetFlagsText() const { return FormatTemplateFlags(m_flags, m_exportTarget); }
  bool IsAllowChildren() const { return HasFlags(TEMPLATE_ALLOW_CHILDREN); }
  bool IsCollision() const { return HasFlags(TEMPLATE_COLLISION); }
  bool IsNavMesh() const { return HasFlags(TEMPLATE_NAV_MESH); }
  bool IsTerrain() const { return HasFlags(TEMPLATE_TERRAIN); }
  bool IsExport() const { return HasFlags(TEMPLATE_EXPORT); }
  bool IsBeastObject() const { return HasFlags(TEMPLATE_BEAST_OBJECT); }
  bool IsBeastLight() const { return HasFlags(TEMPLATE_BEAST_LIGHT); }
  bool IsRoot() const { return HasFlags(TEMPLATE_IS_ROOT); }
  bool IsIrradianceVolume() const { return HasFlags(TEMPLATE_IRRADIANCE_VOLUME); }
  bool IsIrradianceLight() const { return HasFlags(TEMPLATE_IRRADIANCE_LIGHT); }
  bool IsNavSpace() const { return HasFlags(TEMPLATE_NAV_SPACE); }
  bool IsExportTo() const { return HasFlags(TEMPLATE_EXPORT_TO); }
  bool IsExportFirst() const { return HasFlags(TEMPLATE_EXPORT_FIRST); }
  bool IsDontExport() const { return HasFlags(TEMPLATE_DONT_EXPORT); }
  bool IsDontSave() const { return HasFlags(TEMPLATE_DONT_SAVE); }
  bool IsAllowCanvasSelect() const { return HasFlags(TEMPLATE_ALLOW_CANVAS_SELECT); }

  const STemplateItemStyle& GetDisplayStyle() const { return m_itemStyle; }
  void SetDisplayStyle(const STemplateItemStyle& style) { m_itemStyle = style; }

  // Components and properties.
  PropertyList& GetProperties() { return m_properties; }
  const PropertyList& GetProperties() const { return m_properties; }
  const ComponentList& GetComponents() const { return m_components; }
  // Takes ownership, appends, records the property's sync role.
  void AddProperty(CBaseProperty* property);
  // Copies the component's properties in (linked copies) and appends it; null
  // is ignored.
  void AddComponent(CComponentTemplate* component);
  // Appends to the component list only, merging the built-in mark.
  void AddComponentEntry(CComponentTemplate* component);
  // Deletes the component's properties and drops it from the list.
  void RemoveComponent(CComponentTemplate* component);
  CComponentTemplate* FindComponent(const wxString& name) const;
  // componentName "*" matches any component; null for an empty name.
  CBaseProperty* FindProperty(const wxString& name, const wxString& componentName) const;
  // The same search with the texts already interned: nameId is the name's
  // id (kNoStringId finds nothing), componentId the component name's id,
  // asked only when componentName is neither empty nor "*".
  CBaseProperty* FindProperty(StringId nameId, const wxString& componentName, StringId componentId) const;
  // "*" names any component in a property look-up.
  static bool IsAnyComponent(const wxString& componentName) {
    return componentName.length() == 1 && componentName[0] == wxUniChar('*');
  }
  CArrayProperty* FindArrayProperty(const wxString& name, const wxString& componentName) const;
  CBaseProperty* FindPropertyByType(int typeId) const;
  // Nothing when the property is not found.
  void SetPropertyValue(const wxString& name, const wxString& componentName, const wxString& value);
  void SetComponentGlobal(CComponentTemplate* component, bool global);
  void MarkComponentGlobal(int componentId, bool global);
  bool IsComponentGlobal(int componentId) const;
  bool IsComponentGlobal(const wxString& componentName) const;
  bool IsComponentGlobal(const CComponentTemplate* component) const;
  const std::set<int>& GetGlobalComponents() const { return m_globalComponents; }
  void SortComponentsAndProperties();

  // Child templates.
  wxArrayString& GetChildNames() { return m_childNames; }
  const wxArrayString& GetChildNames() const { return m_childNames; }
  void AddChildName(const wxString& name) { m_childNames.Add(name); }
  TemplateList& GetChildTemplates() { return m_childTemplates; }
  const TemplateList& GetChildTemplates() const { return m_childTemplates; }
  // Resolves the child names through the game-objects manager; the names it
  // cannot resolve move to the end of the list and are logged once.
  void ResolveChildTemplates();
  // Answers the number of child names.
  int RenameChildTemplate(const wxString& oldName, const wxString& newName);

  // Sync accessors: false, and the output untouched, when the template has no
  // property for the role.
  bool SetSyncId(int id);
  bool GetSyncId(int& id) const;
  bool SetSyncMeshFile(const wxString& file);
  bool GetSyncMeshFile(wxString& file) const;
  bool GetSyncAnimFile(wxString& file) const;
  bool GetSyncIcon(wxString& icon) const;
  bool GetSyncCollision(wxString& collision) const;
  bool SetSyncPosition(const orvane::core::vector3df& position);
  bool GetSyncPosition(orvane::core::vector3df& position) const;
  bool SetSyncScale(const orvane::core::vector3df& scale);
  bool GetSyncScale(orvane::core::vector3df& scale) const;
  // The property holds Euler angles in degrees.
  bool SetSyncRotation(const orvane::core::quaternion& rotation);
  bool GetSyncRotation(orvane::core::quaternion& rotation) const;
  bool SetSyncCollisionTriangles(int triangles);
  bool HasSyncGroup() const { return m_pSyncGroup != nullptr; }
  // Through the property's text form.
  bool SetSyncGroup(int group);

  CIntProperty* GetSyncIdProperty() const { return m_pSyncId; }
  CStringProperty* GetSyncMeshFileProperty() const { return m_pSyncMeshFile; }
  CStringProperty* GetSyncAnimFileProperty() const { return m_pSyncAnimFile; }
  CStringProperty* GetSyncAnimationProperty() const { return m_pSyncAnimation; }
  CVector3dProperty* GetSyncPositionProperty() const { return m_pSyncPosition; }
  CVector3dProperty* GetSyncRotationProperty() const { return m_pSyncRotation; }
  CVector3dProperty* GetSyncScaleProperty() const { return m_pSyncScale; }
  CStringProperty* GetSyncCollisionProperty() const { return m_pSyncCollision; }
  CIntProperty* GetSyncCollisionTrianglesProperty() const { return m_pSyncCollisionTriangles; }
  CIntProperty* GetSyncGroupProperty() const { return m_pSyncGroup; }
  CBoolProperty* GetSyncMainLightProperty() const { return m_pSyncMainLight; }
  CFloatProperty* GetSyncLightMultiplierProperty() const { return m_pSyncLightMultiplier; }
  CColorProperty* GetSyncLightDiffuseProperty() const { return m_pSyncLightDiffuse; }
  CFloatProperty* GetSyncLightModRadiusProperty() const { return m_pSyncLightModRadius; }
  CArrayProperty* GetSceneSegmentsProperty() const { return m_pSceneSegments; }
  CArrayProperty* GetCollisionSegmentsProperty() const { return m_pCollisionSegments; }
  CIntProperty* GetSyncDrawLayerProperty() const { return m_pSyncDrawLayer; }
  CStringProperty* GetSyncIconProperty() const { return m_pSyncIcon; }
  CBoolProperty* GetSyncWireframeProperty() const { return m_pSyncWireframe; }

  // Whole template.
  // A new template for the library: "tempTemplate", holding the library's
  // "Base" component when the library has one (as CreateTemporaryTemplate).
  static CGameObjectTemplate* CreateDefault();
  // A new pool template with copies of the properties; with linked the copies
  // take names and descriptions from this template's properties.
  CGameObjectTemplate* Clone(bool linked) const;
  void RefreshArrayLabels();
  void UpdateProperties();
  // before and after may be null; array properties are walked element by
  // element between the two calls.
  void ForEachProperty(const PropertyList& properties, PropertyVisitor before, PropertyVisitor after,
                       void* userData);

  // The template record of the editor's binary stream (copies, undo).
  void Serialize(CMemoryStream& stream) const;
  // Reads a record written by Serialize into this (fresh) template. False, with
  // a log line, when the record is truncated or malformed; what was read up to
  // there is kept.
  bool Deserialize(CMemoryStream& stream);

  // Templates library XML (defined with the templates library reader/writer).
  void SaveXML(pugi::xml_node& parent) const;
  void SaveComponentXML(pugi::xml_node& parent, CComponentTemplate* component) const;
  void SaveOwnPropertiesXML(pugi::xml_node& parent) const;
  // The template's generated game-side class, folder + "/Template" + name +
  // ".h", only for EXPORT templates; false, with an error logged, when it
  // cannot be written.
  bool WriteTemplateHeader(const wxString& folder) const;

 private:
  // The start of a clone: the source's name and item style, the colours
  // shared rather than made and replaced.
  struct SCloneTag {};
  CGameObjectTemplate(const CGameObjectTemplate& source, SCloneTag);
  // The interned ids of the segment array names, found once for all the
  // properties of a clone.
  struct SSegmentNameIds;
  // Without ids the names are compared as texts.
  void AddProperty(CBaseProperty* property, const SSegmentNameIds* ids);
  // The ids of the segment names as the texts stand now, looked up again only
  // after the texts were cleared or a property name was added.
  static SSegmentNameIds CurrentSegmentNameIds();
  void CollectSyncProperties(CBaseProperty* property, const SSegmentNameIds* ids);
  // The sync roles a property with sync flags takes.
  void CollectSyncRoles(CBaseProperty* property);
  void ForgetSyncProperty(const CBaseProperty* property);
  static bool CompareComponentOrder(const CComponentTemplate* a, const CComponentTemplate* b);
  // What the property order asks of one property, found once per sort.
  struct SPropertyOrderKey;
  void DeleteProperties();

  CIntProperty* m_pSyncId = nullptr;
  CStringProperty* m_pSyncMeshFile = nullptr;
  CStringProperty* m_pSyncAnimFile = nullptr;
  CStringProperty* m_pSyncAnimation = nullptr;
  CVector3dProperty* m_pSyncPosition = nullptr;
  CVector3dProperty* m_pSyncRotation = nullptr;
  CVector3dProperty* m_pSyncScale = nullptr;
  CStringProperty* m_pSyncCollision = nullptr;
  CIntProperty* m_pSyncCollisionTriangles = nullptr;
  CIntProperty* m_pSyncGroup = nullptr;
  CBoolProperty* m_pSyncMainLight = nullptr;
  CFloatProperty* m_pSyncLightMultiplier = nullptr;
  CColorProperty* m_pSyncLightDiffuse = nullptr;
  CFloatProperty* m_pSyncLightModRadius = nullptr;
  CArrayProperty* m_pSceneSegments = nullptr;
  CArrayProperty* m_pCollisionSegments = nullptr;
  CIntProperty* m_pSyncDrawLayer = nullptr;
  CStringProperty* m_pSyncIcon = nullptr;
  CBoolProperty* m_pSyncWireframe = nullptr;

  int m_id = -1;
  bool m_builtin = false;
  bool m_hasCollision = false;
  STemplateItemStyle m_itemStyle;
  wxString m_name;
  static const wxString& NoGroup();
  // Null for no group; never changed in place, only replaced.
  std::shared_ptr<const wxString> m_group;
  PropertyList m_properties;
  ComponentList m_components;
  uint32_t m_flags = 0;
  wxString m_exportTarget;
  int m_libraryIndex = 0;
  wxTreeItemId m_treeItem;
  std::set<int> m_globalComponents;
  wxArrayString m_childNames;
  TemplateList m_childTemplates;
  CGameObjectTemplate* m_pParent = this;
  bool m_relinking = false;
};

// A new pool template named "tempTemplate" with the "Base" component when the
// game-objects manager has one; the library window starts new templates so.
CGameObjectTemplate* CreateTemporaryTemplate();
