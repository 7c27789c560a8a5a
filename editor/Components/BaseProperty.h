// The typed property: the base of the seventeen value kinds, their flag words,
// the type registry and the text conversions every kind shares.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <wx/string.h>

#include "Components/StringManager.h"
#include "Memory/ObjectMemoryAllocator.h"
#include "orvane/core/SColor.h"

class CMemoryStream;
class CPropertiesContainer;
class CGameObjectTemplate;

class CIntProperty;
class CFloatProperty;
class CBoolProperty;
class CEnumProperty;
class CFlagsProperty;
class CVector2dProperty;
class CVector2diProperty;
class CVector3dProperty;
class CVector4dProperty;
class CQuaternionProperty;
class CStringProperty;
class CColorProperty;
class CScriptProperty;
class CObjectProperty;
class CArrayProperty;
class CTemplateProperty;
class CCurveProperty;

// Type ids: fixed, they are written into every property record.
enum EPropertyType {
  PROPERTY_INT = 0,
  PROPERTY_FLOAT = 1,
  PROPERTY_BOOL = 2,
  PROPERTY_ENUM = 3,
  PROPERTY_FLAGS = 4,
  PROPERTY_VECTOR2D = 5,
  PROPERTY_VECTOR2DI = 6,
  PROPERTY_VECTOR3D = 7,
  PROPERTY_VECTOR4D = 8,
  PROPERTY_QUATERNION = 9,
  PROPERTY_STRING = 10,
  PROPERTY_COLOR = 11,
  PROPERTY_SCRIPT = 12,
  PROPERTY_OBJECT = 13,
  PROPERTY_ARRAY = 14,
  PROPERTY_TEMPLATE = 15,
  PROPERTY_CURVE = 16,
  PROPERTY_TYPE_COUNT = 17
};

// Property flags (the 32-bit flag word).
enum EPropertyFlag : int {
  PROPERTY_READONLY = 0x1,
  PROPERTY_FILE = 0x2,
  PROPERTY_LABELS = 0x4,
  PROPERTY_DONT_EXPORT = 0x8,
  PROPERTY_SINGULARITY = 0x10,
  PROPERTY_LIST = 0x20,
  PROPERTY_OBJ_TYPE = 0x40,
  PROPERTY_LINK_SELECTION = 0x80,
  PROPERTY_COLLISION_NODE = 0x100,
  PROPERTY_ARRAY_LABELS = 0x200,
  PROPERTY_EXPORT_LIST = 0x400,
  PROPERTY_GLOBAL_SCRIPT = 0x800,
  PROPERTY_FUNCTIONS = 0x1000,
  PROPERTY_OBJECT_PROP = 0x2000,
  PROPERTY_OBJECT_LIST = 0x4000,
  PROPERTY_DONT_PLAY_ANIMATION = 0x8000,
  PROPERTY_SOUND = 0x10000,
  PROPERTY_USE_ENUM = 0x20000,
  PROPERTY_FRAMES = 0x40000,
  PROPERTY_EXPORT_AS_STRING = 0x80000,
  PROPERTY_IS_GLOBAL = 0x10000000
};

// Synchronisation bits (the 64-bit word): which engine-side state of a level
// object a property drives.
constexpr uint64_t SYNC_ID = 1ull << 0;
constexpr uint64_t SYNC_POSITION = 1ull << 1;
constexpr uint64_t SYNC_ROTATION = 1ull << 2;
constexpr uint64_t SYNC_SCALE = 1ull << 3;
constexpr uint64_t SYNC_MESHFILE = 1ull << 4;
constexpr uint64_t SYNC_ANIMFILE = 1ull << 5;
constexpr uint64_t SYNC_BUILTIN = 1ull << 6;
constexpr uint64_t SYNC_ANIMATION = 1ull << 7;
constexpr uint64_t SYNC_COLLISION = 1ull << 8;
constexpr uint64_t SYNC_COLLISION_TRIANGLES = 1ull << 9;
constexpr uint64_t SYNC_NODE = 1ull << 10;
constexpr uint64_t SYNC_WIREFRAME = 1ull << 11;
constexpr uint64_t SYNC_EFFECT = 1ull << 12;
constexpr uint64_t SYNC_GROUP = 1ull << 13;
constexpr uint64_t SYNC_ARRAY_LABEL = 1ull << 14;
constexpr uint64_t SYNC_COLLISION_TYPE = 1ull << 15;
constexpr uint64_t SYNC_CAPSULE = 1ull << 16;
constexpr uint64_t SYNC_NODE_COLLISION = 1ull << 17;
constexpr uint64_t SYNC_ANIMATION_LENGTH = 1ull << 18;
constexpr uint64_t SYNC_FILE = 1ull << 19;
constexpr uint64_t SYNC_RADIUS = 1ull << 20;
constexpr uint64_t SYNC_LIGHT_DIFFUSE = 1ull << 21;
constexpr uint64_t SYNC_LIGHT_AMBIENT = 1ull << 22;
constexpr uint64_t SYNC_LIGHT_SPECULAR = 1ull << 23;
constexpr uint64_t SYNC_LIGHT_ATTENUATION = 1ull << 24;
constexpr uint64_t SYNC_LIGHT_RADIUS = 1ull << 25;
constexpr uint64_t SYNC_LIGHT_MOD_RADIUS = 1ull << 26;
constexpr uint64_t SYNC_LIGHT_MULTIPLIER = 1ull << 27;
constexpr uint64_t SYNC_MATERIAL_GLOBAL = 1ull << 28;
constexpr uint64_t SYNC_MATERIAL_LOCAL = 1ull << 29;
constexpr uint64_t SYNC_STRINGS = 1ull << 30;
constexpr uint64_t SYNC_PARENT = 1ull << 31;
constexpr uint64_t SYNC_FOG = 1ull << 32;
constexpr uint64_t SYNC_COLLISION_COLOR_TYPE = 1ull << 33;
constexpr uint64_t SYNC_BOUNDINGBOX = 1ull << 34;
constexpr uint64_t SYNC_FRAMES = 1ull << 35;
constexpr uint64_t SYNC_ANIMS = 1ull << 36;
constexpr uint64_t SYNC_BEAST_ATLASING = 1ull << 37;
constexpr uint64_t SYNC_BEAST_LIGHTMAP = 1ull << 38;
constexpr uint64_t SYNC_BATCH = 1ull << 39;
constexpr uint64_t SYNC_DRAW_LAYER = 1ull << 40;
constexpr uint64_t SYNC_SPRITE = 1ull << 41;
constexpr uint64_t SYNC_FRAME_RECT = 1ull << 42;
constexpr uint64_t SYNC_ICON = 1ull << 43;
constexpr uint64_t SYNC_MAIN_LIGHT = 1ull << 44;

// Every kind takes its objects from a fixed-size block pool named after the
// class: DECLARE_PROPERTY_POOL(Class) in the class, IMPLEMENT_PROPERTY_POOL(Class)
// in its source.
#define DECLARE_PROPERTY_POOL(Class) \
 public:                             \
  OBJECT_POOL_DECLARE()
#define IMPLEMENT_PROPERTY_POOL(Class) OBJECT_POOL_IMPLEMENT(Class)

// A typed value of a component, a template or a level object. A copy made with
// linking reads its name, unit and description through its template property.
//
// Every kind provides two constructors, used by the registry:
//   Class(const wxString& name, const wxString& value, const wxString& description)
//     builds from a textual definition (value applied with SetValueString);
//   Class(const CBaseProperty* source, bool link)
//     copies (the value only when the source is of the same kind).
class CBaseProperty {
 public:
  // From a definition: name and description interned, everything else none.
  CBaseProperty(const wxString& name, const wxString& description);
  // The same with the name and description interned already.
  CBaseProperty(StringId nameId, StringId descriptionId);
  // A copy of source (may be null), linked to its template when asked, or
  // when the source is linked itself.
  CBaseProperty(const CBaseProperty* source, bool link);
  virtual ~CBaseProperty();
  CBaseProperty(const CBaseProperty&) = delete;
  CBaseProperty& operator=(const CBaseProperty&) = delete;

  // The record: the base fields, then the kind's value.
  virtual void Serialize(CMemoryStream& stream) const;
  // Reads the record after its type id; false (property left unusable, the
  // stream's error set or the record malformed) when it cannot be read.
  virtual bool Deserialize(CMemoryStream& stream);
  virtual void GetValueString(wxString& out) const;
  // The kinds whose text is always ASCII (the numeric ones) append the same
  // text GetValueString gives, as bytes, and answer true; the others answer
  // false and append nothing.
  virtual bool AppendAsciiValue(std::string& out) const;
  // The same ASCII text written into `text`, which has room for
  // kAsciiValueSize bytes; its length, or kNoAsciiValue for a kind without
  // one.
  static constexpr size_t kAsciiValueSize = 4 * 48 + 8;
  static constexpr size_t kNoAsciiValue = static_cast<size_t>(-1);
  virtual size_t WriteAsciiValue(char* text) const;
  // False when the text was refused and the value kept as it was.
  virtual bool SetValueString(const wxString& text);
  // SetValueString of a UTF-8 text, as a file reader holds it; scratch keeps
  // the widened text between calls. The numeric kinds read an ASCII number
  // as it is, without widening it first.
  virtual bool SetValueUtf8(const char* text, wxString& scratch);
  virtual int GetType() const = 0;
  virtual void ExportValue(CMemoryStream& stream, CGameObjectTemplate* exported,
                           CGameObjectTemplate* parent) const;
  // Enumerations snap their value to a label list (ENUM(...), choice lists);
  // other kinds ignore it.
  virtual void FitValueToLabels(const std::vector<wxString>& labels) { (void)labels; }

  // The game-side reader of the exported value: the member declaration, the
  // lines of the Load function that read it from the named stream, and the
  // anonymous enum of the labels (nothing without labels). Unknown kinds
  // write nothing.
  void WriteHeaderMember(std::string& out) const;
  void WriteHeaderLoad(std::string& out, const char* streamName) const;
  void WriteHeaderEnum(std::string& out) const;

  // Texts (through the link where it applies); empty for none.
  const wxString& GetName() const;
  const wxString& GetUnit() const;
  const wxString& GetDescription() const;
  const wxString& GetComponentName() const;
  const wxString& GetTypeParameter() const;
  const wxString& GetFileFilter() const;
  const wxString& GetArrayLabelsKey() const;
  const wxString& GetEnumName() const;
  const wxString& GetFramesParameter() const;
  void SetName(const wxString& text);
  void SetComponentName(const wxString& text);
  void SetUnit(const wxString& text);
  void SetDescription(const wxString& text);
  void SetTypeParameter(const wxString& text);
  void SetFileFilter(const wxString& text);
  void SetArrayLabelsKey(const wxString& text);
  void SetEnumName(const wxString& text);
  void SetFramesParameter(const wxString& text);
  // Through the link; inline, as library reads compare it for every value.
  StringId GetNameId() const { return m_pTemplateProperty ? m_pTemplateProperty->m_nameId : m_nameId; }
  StringId GetOwnNameId() const { return m_nameId; }
  StringId GetComponentId() const { return m_componentId; }
  // The component name by the id its text was interned under in the
  // component-name category, for callers giving many properties one name.
  void SetComponentId(StringId id) {
    m_componentId = id;
    NoteEdit();
  }

  // SYNC bits, as low and high 32-bit words.
  void SetFlags(uint32_t low, uint32_t high);
  void ClearSyncFlags(uint32_t low, uint32_t high);
  bool HasSyncFlags(uint32_t low, uint32_t high) const;
  bool HasSync(uint64_t bits) const { return (m_syncFlags & bits) != 0; }
  uint64_t GetSyncFlags() const { return m_syncFlags; }
  int GetPropertyFlags() const { return m_flags; }
  void SetPropertyFlags(int bits) { m_flags |= bits; }
  void ClearPropertyFlags(int bits) { m_flags &= ~bits; }
  bool HasPropertyFlags(int bits) const { return (m_flags & bits) != 0; }
  bool IsReadOnly() const { return HasPropertyFlags(PROPERTY_READONLY); }
  bool IsFile() const { return HasPropertyFlags(PROPERTY_FILE); }
  bool IsDontExport() const { return HasPropertyFlags(PROPERTY_DONT_EXPORT); }
  bool IsSingularity() const { return HasPropertyFlags(PROPERTY_SINGULARITY); }
  bool IsList() const { return HasPropertyFlags(PROPERTY_LIST); }
  bool IsArrayLabels() const { return HasPropertyFlags(PROPERTY_ARRAY_LABELS); }
  bool IsObjectProp() const { return HasPropertyFlags(PROPERTY_OBJECT_PROP); }
  bool IsObjectList() const { return HasPropertyFlags(PROPERTY_OBJECT_LIST); }
  bool IsGlobalScript() const { return HasPropertyFlags(PROPERTY_GLOBAL_SCRIPT); }
  bool IsExportAsString() const { return HasPropertyFlags(PROPERTY_EXPORT_AS_STRING); }
  bool IsGlobal() const { return HasPropertyFlags(PROPERTY_IS_GLOBAL); }

  bool IsVisible() const { return m_visible; }
  void SetVisible(bool visible) { m_visible = visible; }
  orvane::video::SColor GetRowColour() const { return m_rowColour; }
  void SetRowColour(orvane::video::SColor colour) { m_rowColour = colour; }

  CBaseProperty* GetTemplateProperty() const { return m_pTemplateProperty; }
  // The property this copy reads its name, unit and description through.
  void SetTemplateProperty(CBaseProperty* property) {
    m_pTemplateProperty = property;
    NoteEdit();
  }
  CPropertiesContainer* GetOwner() const { return m_pOwner; }
  void SetOwner(CPropertiesContainer* owner) { m_pOwner = owner; }
  CPropertiesContainer* GetElementTemplate() const { return m_pElementTemplate; }
  void SetElementTemplate(CPropertiesContainer* container) { m_pElementTemplate = container; }
  // The elements to change: taking them so counts as an edit (NoteEdit).
  std::vector<CPropertiesContainer*>& GetElements() {
    NoteEdit();
    return m_elements;
  }
  const std::vector<CPropertiesContainer*>& GetElements() const { return m_elements; }

  // Labels: captions, choices, function names.
  const std::vector<wxString>& GetLabels() const { return m_labels ? *m_labels : NoLabels(); }
  // Cuts at ";", trims each piece, appends every piece (empty ones too).
  void ParseLabels(const wxString& text);
  void SetLabels(const std::vector<wxString>& labels);
  void ClearLabels();
  void AddLabel(const wxString& label);
  // The property of the owning container named by the OBJECT_PROP parameter.
  CBaseProperty* FindLinkedProperty() const;
  void GetArrayLabelChoices(std::vector<wxString>& out, CGameObjectTemplate* tmpl,
                            CGameObjectTemplate* parent);
  void GetListChoices(std::vector<wxString>& out, CGameObjectTemplate* tmpl, CGameObjectTemplate* parent);

  // Applies a flags text ("READONLY, FILE(*.bdae), LABELS(a;b)").
  void ParseFlags(const wxString& text);
  void MarkBuiltin();
  // Nearest array (this one first, then up through owning containers) whose
  // name id is nameId.
  CArrayProperty* FindEnclosingArray(StringId nameId);

  // A process-wide count of the edits a reader of properties could see: a
  // property or container made or destroyed, a value set through a setter or
  // read from a record, a name or link changed, an array's elements or a
  // container's properties changed (a curve's keys, edited through its track,
  // excepted). Whatever was derived from properties while it stood at a
  // number still holds while it does. Editing is the GUI thread's; the count
  // is kept without a locked instruction, as a racing edit still moves it.
  static uint64_t GetEditCount() { return sEditCount.load(std::memory_order_relaxed); }
  static void NoteEdit() { sEditCount.store(sEditCount.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed); }

  bool IsInt() const { return GetType() == PROPERTY_INT; }
  bool IsFloat() const { return GetType() == PROPERTY_FLOAT; }
  bool IsBool() const { return GetType() == PROPERTY_BOOL; }
  bool IsEnum() const { return GetType() == PROPERTY_ENUM; }
  bool IsFlags() const { return GetType() == PROPERTY_FLAGS; }
  bool IsVector2d() const { return GetType() == PROPERTY_VECTOR2D; }
  bool IsVector2di() const { return GetType() == PROPERTY_VECTOR2DI; }
  bool IsVector3d() const { return GetType() == PROPERTY_VECTOR3D; }
  bool IsVector4d() const { return GetType() == PROPERTY_VECTOR4D; }
  bool IsQuaternion() const { return GetType() == PROPERTY_QUATERNION; }
  bool IsString() const { return GetType() == PROPERTY_STRING; }
  bool IsColor() const { return GetType() == PROPERTY_COLOR; }
  bool IsScript() const { return GetType() == PROPERTY_SCRIPT; }
  bool IsObject() const { return GetType() == PROPERTY_OBJECT; }
  bool IsArrayProperty() const { return GetType() == PROPERTY_ARRAY; }
  bool IsTemplate() const { return GetType() == PROPERTY_TEMPLATE; }
  bool IsCurveProperty() const { return GetType() == PROPERTY_CURVE; }
  CIntProperty* AsInt();
  CFloatProperty* AsFloat();
  CBoolProperty* AsBool();
  CEnumProperty* AsEnum();
  CFlagsProperty* AsFlags();
  CVector2dProperty* AsVector2d();
  CVector2diProperty* AsVector2di();
  CVector3dProperty* AsVector3d();
  CVector4dProperty* AsVector4d();
  CQuaternionProperty* AsQuaternion();
  CStringProperty* AsString();
  CColorProperty* AsColor();
  CScriptProperty* AsScript();
  CObjectProperty* AsObject();
  CArrayProperty* AsArrayProperty();
  CTemplateProperty* AsTemplate();
  CCurveProperty* AsCurveProperty();

 protected:
  // Interns text in a category; kNoStringId when the category is full.
  static StringId Intern(int category, const wxString& text);
  // The text of an id; empty for kNoStringId.
  static const wxString& TextOf(int category, StringId id);

 private:
  void ParseTypedFlag(const wxString& name, const wxString& parameter);
  static const std::vector<wxString>& NoLabels();
  // The labels to change, no longer shared with a copy.
  std::vector<wxString>& EditLabels();

  static inline std::atomic<uint64_t> sEditCount{0};

  CBaseProperty* m_pTemplateProperty;
  uint64_t m_syncFlags;
  int m_flags;
  orvane::video::SColor m_rowColour;
  CPropertiesContainer* m_pElementTemplate;
  CPropertiesContainer* m_pOwner;
  std::vector<CPropertiesContainer*> m_elements;
  // Shared by a property and its copies until one of them changes its list:
  // every object of a template copies the template's properties.
  std::shared_ptr<std::vector<wxString>> m_labels;
  StringId m_nameId;
  StringId m_unitId;
  StringId m_descriptionId;
  StringId m_componentId;
  StringId m_typeParameterId;
  StringId m_fileFilterId;
  StringId m_arrayLabelsKeyId;
  StringId m_enumNameId;
  StringId m_framesId;
  bool m_visible;
};

// The registry of the seventeen type names ("int", "float", ... "curve").
int GetPropertyType(const wxString& typeName);
// Empty for an id not in the table.
const wxString& GetPropertyTypeName(int typeId);
bool IsPropertyType(const wxString& typeName);
// From a textual definition; null for an unknown type name.
CBaseProperty* CreateProperty(const wxString& name, const wxString& typeName, const wxString& value,
                              const wxString& flags, const wxString& unit, const wxString& description,
                              const wxString& visible);
// A copy of that kind; null for an unknown type id.
CBaseProperty* CloneProperty(int typeId, const CBaseProperty* source, bool link);
CBaseProperty* ClonePropertyForComponent(const CBaseProperty* source, const wxString& component, bool link);
// Reads a type id and the record behind it; null (with a log line) when the
// type id is unknown or the record malformed.
CBaseProperty* ReadProperty(CMemoryStream& stream);
// The registry builds the text, script, reference, curve and array kinds from
// Components/TextProperties.h and Components/ArrayProperties.h, with the two
// constructors every kind has (see CBaseProperty).

// Whole-text decimal integer; on failure value = 0 and false.
bool StringToInt(const wxString& text, int& value);
// Whole-text decimal number narrowed to float; on failure value is kept.
bool StringToFloat(const wxString& text, float& value);
// The same two rules on narrow text, for callers that cut a text into
// numbers themselves.
bool AsciiToInt(std::string_view text, int& value);
bool AsciiToFloat(std::string_view text, float& value);
// A number is plain ASCII: the text's characters as they are, without the
// locale's converter; false for any other character (no number holds one).
bool AsciiText(const wxString& text, std::string& out);
// The other way: appends ASCII characters to a text as they are, without the
// locale's converter (numbers written by to_chars and the like).
void AppendAscii(wxString& out, std::string_view ascii);
// UTF-8 into a text; plain ASCII, what nearly every file attribute holds, is
// widened directly instead of going through the converter. The text's
// storage is reused, so a reader that keeps one text for its transient
// values allocates only when a value is longer than any before.
const wxString& AssignUtf8Text(wxString& out, const char* text);
// Equality of two short narrow texts (element and attribute names) without a
// call into the C library: names are a few characters, most differ at once.
inline bool SameName(const char* a, const char* b) {
  for (; *a == *b; ++a, ++b)
    if (*a == '\0') return true;
  return false;
}
// A whole number in decimal, as printf's "%d" (or "%u" for an unsigned
// value) writes it, in any locale.
wxString DecimalText(int64_t value);
void AppendDecimal(wxString& out, int64_t value);
// -1 for a name not in the table.
int GetPropertyFlagValue(const wxString& name);
int64_t GetSyncFlagValue(const wxString& name);
// The names of the property flags and of the sync flags with their values,
// ordered by name.
const std::map<wxString, int>& GetPropertyFlagTable();
const std::map<wxString, int64_t>& GetSyncFlagTable();

// Where a property reports a refused definition or value.
void LogPropertyError(const wxString& text);
