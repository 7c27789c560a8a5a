// The base of the typed properties: texts, flags, labels, the flags text and
// the base record.
#include "Components/BaseProperty.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <string_view>

#include "Components/PropertiesContainer.h"
#include "Components/TextProperties.h"
#include "GameObjects/EnumDefinition.h"
#include "GameObjects/GameObjectsManager.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "IO/MemoryStream.h"
#include "LogManager/LogManager.h"
#include "tbx/core/assert.h"
#include "tbx/debug/logger.h"

namespace {

// Keeps the state common to the typed properties and turns it to and from text and binary records.
// Texts are held as ids in the string manager; labels sit in a shared list that is copied before a
// change; array elements are owned and deleted here. ParseFlags reads a flags text word by word
// and passes words with a parameter to ParseTypedFlag, which fills the labels, keys and parameters
// that the choice methods later look up through owners and templates. Serialize and Deserialize
// must handle the fields in the same order. The free functions at the end convert numbers and
// ASCII text without regard to the user's locale.
const orvane::video::SColor kWhite(255, 255, 255, 255);

// One word of the flags text and the bit it sets. In each entry either flag or sync is 0, so
// ParseFlags can OR both into the property without asking which kind of bit it has found.
struct SNamedBit {
  const char* name;
  int flag;
  uint64_t sync;
};

// Plain words of the flags text, in the order they are tried.
const SNamedBit kPlainWords[] = {
    {"READONLY", PROPERTY_READONLY, 0},
    {"DONT_EXPORT", PROPERTY_DONT_EXPORT, 0},
    {"SINGULARITY", PROPERTY_SINGULARITY, 0},
    {"LINK_SELECTION", PROPERTY_LINK_SELECTION, 0},
    {"COLLISION_NODE", PROPERTY_COLLISION_NODE, 0},
    {"LIST", PROPERTY_LIST, 0},
    {"EXPORT_LIST", PROPERTY_EXPORT_LIST, 0},
    {"GLOBAL_SCRIPT", PROPERTY_GLOBAL_SCRIPT, 0},
    {"DONT_PLAY_ANIMATION", PROPERTY_DONT_PLAY_ANIMATION, 0},
    {"EXPORT_AS_STRING", PROPERTY_EXPORT_AS_STRING, 0},
    {"SYNC_ID", 0, SYNC_ID},
    {"SYNC_POSITION", 0, SYNC_POSITION},
    {"SYNC_ROTATION", 0, SYNC_ROTATION},
    {"SYNC_SCALE", 0, SYNC_SCALE},
    {"SYNC_MESHFILE", 0, SYNC_MESHFILE},
    {"SYNC_ANIMFILE", 0, SYNC_ANIMFILE},
    {"SYNC_ANIMATION", 0, SYNC_ANIMATION},
    {"SYNC_COLLISION", 0, SYNC_COLLISION},
    {"SYNC_COLLISION_TRIANGLES", 0, SYNC_COLLISION_TRIANGLES},
    {"SYNC_NODE", 0, SYNC_NODE},
    {"SYNC_WIREFRAME", 0, SYNC_WIREFRAME},
    {"SYNC_EFFECT", 0, SYNC_EFFECT},
    {"SYNC_GROUP", 0, SYNC_GROUP},
    {"SYNC_ARRAY_LABEL", 0, SYNC_ARRAY_LABEL},
    {"SYNC_COLLISION_TYPE", 0, SYNC_COLLISION_TYPE},
    {"SYNC_CAPSULE", 0, SYNC_CAPSULE},
    {"SYNC_NODE_COLLISION", 0, SYNC_NODE_COLLISION},
    {"SYNC_ANIMATION_LENGTH", 0, SYNC_ANIMATION_LENGTH},
    {"SYNC_RADIUS", 0, SYNC_RADIUS},
    {"SYNC_LIGHT_DIFFUSE", 0, SYNC_LIGHT_DIFFUSE},
    {"SYNC_LIGHT_AMBIENT", 0, SYNC_LIGHT_AMBIENT},
    {"SYNC_LIGHT_SPECULAR", 0, SYNC_LIGHT_SPECULAR},
    {"SYNC_LIGHT_ATTENUATION", 0, SYNC_LIGHT_ATTENUATION},
    {"SYNC_LIGHT_RADIUS", 0, SYNC_LIGHT_RADIUS},
    {"SYNC_LIGHT_MOD_RADIUS", 0, SYNC_LIGHT_MOD_RADIUS},
    {"SYNC_LIGHT_MULTIPLIER", 0, SYNC_LIGHT_MULTIPLIER},
    {"SYNC_MATERIAL_GLOBAL", 0, SYNC_MATERIAL_GLOBAL},
    {"SYNC_MATERIAL_LOCAL", 0, SYNC_MATERIAL_LOCAL},
    {"SYNC_STRINGS", 0, SYNC_STRINGS},
    {"SYNC_PARENT", 0, SYNC_PARENT},
    {"SYNC_FOG", 0, SYNC_FOG},
    {"SYNC_COLLISION_COLOR_TYPE", 0, SYNC_COLLISION_COLOR_TYPE},
    {"SYNC_BOUNDINGBOX", 0, SYNC_BOUNDINGBOX},
    {"SYNC_FRAMES", 0, SYNC_FRAMES},
    {"SYNC_BEAST_ATLASING", 0, SYNC_BEAST_ATLASING},
    {"SYNC_BEAST_LIGHTMAP", 0, SYNC_BEAST_LIGHTMAP},
    {"SYNC_BATCH", 0, SYNC_BATCH},
    {"SYNC_DRAW_LAYER", 0, SYNC_DRAW_LAYER},
    {"SYNC_SPRITE", 0, SYNC_SPRITE},
    {"SYNC_FRAME_RECT", 0, SYNC_FRAME_RECT},
    {"SYNC_ICON", 0, SYNC_ICON},
    {"SYNC_MAIN_LIGHT", 0, SYNC_MAIN_LIGHT},
    {"SOUND", PROPERTY_SOUND, 0},
};

// The names the components editor offers.
const std::map<wxString, int>& PropertyFlagTable() {
  // The values are written out as numbers, so a change of a PROPERTY_ constant does not reach this
  // table by itself. Words for the editor and words for the parser are kept apart: adding a name
  // here does not make ParseFlags accept it.
  static const std::map<wxString, int> table = {{"READONLY", 0x1},         {"FILE", 0x2},
                                                {"LABELS", 0x4},           {"DONT_EXPORT", 0x8},
                                                {"SINGULARITY", 0x10},     {"LIST", 0x20},
                                                {"OBJ_TYPE", 0x40},        {"LINK_SELECTION", 0x80},
                                                {"COLLISION_NODE", 0x100}, {"ARRAY_LABELS", 0x200},
                                                {"EXPORT_LIST", 0x400},    {"GLOBAL_SCRIPT", 0x800},
                                                {"FUNCTIONS", 0x1000},     {"OBJECT_PROP", 0x2000},
                                                {"OBJECT_LIST", 0x4000},   {"DONT_PLAY_ANIMATION", 0x8000},
                                                {"SOUND", 0x10000},        {"USE_ENUM", 0x20000},
                                                {"IS_GLOBAL", 0x10000000}};
  return table;
}

const std::map<wxString, int64_t>& SyncFlagTable() {
  // The value of a name comes from its position in the list: SYNC_ID is at 0 and gives 1,
  // SYNC_BUILTIN is at 6 and gives 64. A name inserted or removed in the middle would therefore
  // shift the bit of every name after it.
  static const std::map<wxString, int64_t> table = [] {
    static const char* const names[] = {"SYNC_ID",
                                        "SYNC_POSITION",
                                        "SYNC_ROTATION",
                                        "SYNC_SCALE",
                                        "SYNC_MESHFILE",
                                        "SYNC_ANIMFILE",
                                        "SYNC_BUILTIN",
                                        "SYNC_ANIMATION",
                                        "SYNC_COLLISION",
                                        "SYNC_COLLISION_TRIANGLES",
                                        "SYNC_NODE",
                                        "SYNC_WIREFRAME",
                                        "SYNC_EFFECT",
                                        "SYNC_GROUP",
                                        "SYNC_ARRAY_LABEL",
                                        "SYNC_COLLISION_TYPE",
                                        "SYNC_CAPSULE",
                                        "SYNC_NODE_COLLISION",
                                        "SYNC_ANIMATION_LENGTH",
                                        "SYNC_FILE",
                                        "SYNC_RADIUS",
                                        "SYNC_LIGHT_DIFFUSE",
                                        "SYNC_LIGHT_AMBIENT",
                                        "SYNC_LIGHT_SPECULAR",
                                        "SYNC_LIGHT_ATTENUATION",
                                        "SYNC_LIGHT_RADIUS",
                                        "SYNC_LIGHT_MOD_RADIUS",
                                        "SYNC_LIGHT_MULTIPLIER",
                                        "SYNC_MATERIAL_GLOBAL",
                                        "SYNC_MATERIAL_LOCAL",
                                        "SYNC_STRINGS",
                                        "SYNC_PARENT",
                                        "SYNC_FOG",
                                        "SYNC_COLLISION_COLOR_TYPE",
                                        "SYNC_BOUNDINGBOX",
                                        "SYNC_FRAMES",
                                        "SYNC_ANIMS"};
    std::map<wxString, int64_t> t;
    // The shift is done on a 64-bit one because positions go up to 36: SYNC_FOG, at 32, already
    // lies outside an int.
    for (size_t i = 0; i < sizeof(names) / sizeof(names[0]); ++i) t[names[i]] = int64_t(1) << i;
    return t;
  }();
  return table;
}

// Equal to an ASCII word, compared character by character: comparing with a
// narrow text would put it through the locale's converter every time.
bool IsWord(const wxString& text, const char* word) {
  // The lengths are compared first, so the loop below cannot run past the end of either text. The
  // match is case-sensitive and the whole text must agree: "ReadOnly" is not READONLY.
  const size_t length = std::strlen(word);
  if (text.length() != length) return false;
  const wchar_t* wide = text.wc_str();
  for (size_t i = 0; i < length; ++i)
    if (static_cast<uint32_t>(wide[i]) != static_cast<unsigned char>(word[i])) return false;
  return true;
}

}  // namespace

void LogPropertyError(const wxString& text) {
  // Without a log manager the message still reaches the debug log. It is passed as an argument to
  // "%s", so a percent sign in a property's name or value is not taken for a format.
  if (CLogManager* log = CLogManager::GetSingleton()) {
    log->LogError(text);
  } else {
    tbx::Log("Properties", tbx::LOG_ERROR, "%s", text.utf8_str().data());
  }
}

// Stores the text under its category and gives back the id to keep. The id has a meaning only
// together with that category, so TextOf must be called with the same one. The string manager has
// to exist before the first property is made.
StringId CBaseProperty::Intern(int category, const wxString& text) {
  return CStringManager::GetSingleton()->AddString(category, text);
}

const wxString& CBaseProperty::TextOf(int category, StringId id) {
  // An unset id is answered by a lasting empty text, because callers receive a reference; the
  // string manager is not asked in that case.
  static const wxString empty;
  if (id == kNoStringId) return empty;
  return CStringManager::GetSingleton()->GetString(category, id);
}

CBaseProperty::CBaseProperty(const wxString& name, const wxString& description)
    : CBaseProperty(Intern(STRING_PROPERTY_NAME, name), Intern(STRING_DESCRIPTION, description)) {}

CBaseProperty::CBaseProperty(StringId nameId, StringId descriptionId)
    : m_pTemplateProperty(nullptr),
      m_syncFlags(0),
      m_flags(0),
      m_rowColour(kWhite),
      m_pElementTemplate(nullptr),
      m_pOwner(nullptr),
      m_nameId(nameId),
      m_unitId(kNoStringId),
      m_descriptionId(descriptionId),
      m_componentId(kNoStringId),
      m_typeParameterId(kNoStringId),
      m_fileFilterId(kNoStringId),
      m_arrayLabelsKeyId(kNoStringId),
      m_enumNameId(kNoStringId),
      m_framesId(kNoStringId),
      m_visible(true) {
  NoteEdit();
}

namespace {

// The root template a copy of source is linked to (a copy of a linked
// property is linked to the same root), or null.
CBaseProperty* LinkOf(const CBaseProperty* source, bool link) {
  // Links never form a chain. If B is linked to A, a copy of B gets A as its template, even when
  // link is false; link matters only when the source has no template of its own. The template is
  // not owned by the copy and must outlive it, since the copy reads its unit and description from
  // there.
  if (source == nullptr) return nullptr;
  if (CBaseProperty* root = source->GetTemplateProperty()) return root;
  return link ? const_cast<CBaseProperty*>(source) : nullptr;
}

}  // namespace

// Every field is written once, from the source or as none: a template copies
// the properties of each of its components, and a level object those of its
// template.
CBaseProperty::CBaseProperty(const CBaseProperty* source, bool link)
    : m_pTemplateProperty(LinkOf(source, link)),
      m_syncFlags(source ? source->m_syncFlags : 0),
      m_flags(source ? source->m_flags : 0),
      m_rowColour(source ? source->m_rowColour : kWhite),
      m_pElementTemplate(source ? source->m_pElementTemplate : nullptr),
      m_pOwner(nullptr),
      m_labels(source ? source->m_labels : nullptr),
      m_nameId(source && !link ? source->m_nameId : kNoStringId),
      m_unitId(source && !link ? source->m_unitId : kNoStringId),
      m_descriptionId(source && !link ? source->m_descriptionId : kNoStringId),
      m_componentId(source ? source->m_componentId : kNoStringId),
      m_typeParameterId(source ? source->m_typeParameterId : kNoStringId),
      m_fileFilterId(source ? source->m_fileFilterId : kNoStringId),
      m_arrayLabelsKeyId(source ? source->m_arrayLabelsKeyId : kNoStringId),
      m_enumNameId(source ? source->m_enumNameId : kNoStringId),
      m_framesId(source ? source->m_framesId : kNoStringId),
      m_visible(source ? source->m_visible : true) {
  NoteEdit();
  // Only arrays have elements; the list stays without storage otherwise.
  if (source == nullptr || source->m_elements.empty()) return;
  // Elements are copied one by one and not shared, because each property deletes its own elements
  // in its destructor. An element whose copy cannot be made is left out, so the copy can hold
  // fewer elements than the source.
  m_elements.reserve(source->m_elements.size());
  for (const CPropertiesContainer* element : source->m_elements) {
    if (CPropertiesContainer* copy = element->CreateArrayElement(this)) m_elements.push_back(copy);
  }
}

CBaseProperty::~CBaseProperty() {
  NoteEdit();
  // The elements belong to this property and go with it. The template property, the element
  // template and the owner are only referred to and stay untouched.
  for (CPropertiesContainer* element : m_elements) delete element;
  m_elements.clear();
  m_labels.reset();
}

// Defaults for kinds that have no text value. Reading leaves the output as it was, the two ASCII
// forms report that they have nothing to give, and setting a text is accepted without storing
// anything.
void CBaseProperty::GetValueString(wxString&) const {}
bool CBaseProperty::AppendAsciiValue(std::string&) const { return false; }
size_t CBaseProperty::WriteAsciiValue(char*) const { return kNoAsciiValue; }
bool CBaseProperty::SetValueString(const wxString&) { return true; }
bool CBaseProperty::SetValueUtf8(const char* text, wxString& scratch) {
  // The text is widened into the caller's scratch string, which can be used again for the next
  // value, and then goes through the virtual SetValueString, so a derived kind has to override
  // only that one to take UTF-8 as well.
  return SetValueString(AssignUtf8Text(scratch, text));
}
void CBaseProperty::ExportValue(CMemoryStream&, CGameObjectTemplate*, CGameObjectTemplate*) const {}

const wxString& CBaseProperty::GetName() const { return TextOf(STRING_PROPERTY_NAME, GetNameId()); }
const wxString& CBaseProperty::GetUnit() const {
  // A linked property shows its template's unit, since the copy constructor leaves its own id
  // unset; GetDescription works the same way. The texts that follow, from the component name on,
  // are copied into each property and read from its own id.
  return TextOf(STRING_UNIT, m_pTemplateProperty ? m_pTemplateProperty->m_unitId : m_unitId);
}
const wxString& CBaseProperty::GetDescription() const {
  return TextOf(STRING_DESCRIPTION,
                m_pTemplateProperty ? m_pTemplateProperty->m_descriptionId : m_descriptionId);
}
const wxString& CBaseProperty::GetComponentName() const {
  return TextOf(STRING_COMPONENT_NAME, m_componentId);
}
const wxString& CBaseProperty::GetTypeParameter() const {
  return TextOf(STRING_OBJECT_TYPE, m_typeParameterId);
}
const wxString& CBaseProperty::GetFileFilter() const { return TextOf(STRING_FILE_FILTER, m_fileFilterId); }
const wxString& CBaseProperty::GetArrayLabelsKey() const {
  return TextOf(STRING_ARRAY_LABELS, m_arrayLabelsKeyId);
}
const wxString& CBaseProperty::GetEnumName() const { return TextOf(STRING_ENUM, m_enumNameId); }
const wxString& CBaseProperty::GetFramesParameter() const { return TextOf(STRING_FRAMES, m_framesId); }
void CBaseProperty::SetName(const wxString& text) {
  m_nameId = Intern(STRING_PROPERTY_NAME, text);
  NoteEdit();
}
void CBaseProperty::SetComponentName(const wxString& text) {
  m_componentId = Intern(STRING_COMPONENT_NAME, text);
  NoteEdit();
}
void CBaseProperty::SetUnit(const wxString& text) { m_unitId = Intern(STRING_UNIT, text); }
void CBaseProperty::SetDescription(const wxString& text) {
  m_descriptionId = Intern(STRING_DESCRIPTION, text);
}
void CBaseProperty::SetTypeParameter(const wxString& text) {
  m_typeParameterId = Intern(STRING_OBJECT_TYPE, text);
}
void CBaseProperty::SetFileFilter(const wxString& text) { m_fileFilterId = Intern(STRING_FILE_FILTER, text); }
void CBaseProperty::SetArrayLabelsKey(const wxString& text) {
  m_arrayLabelsKeyId = Intern(STRING_ARRAY_LABELS, text);
}
void CBaseProperty::SetEnumName(const wxString& text) { m_enumNameId = Intern(STRING_ENUM, text); }
void CBaseProperty::SetFramesParameter(const wxString& text) { m_framesId = Intern(STRING_FRAMES, text); }

// Adds bits to the sync flags and leaves those already set; the property flags in m_flags are not
// touched. The high word holds bits 32 to 63, so low 0 with high 1 sets bit 32. The widening must
// come before the shift, or the high word would be shifted out of its 32 bits.
void CBaseProperty::SetFlags(uint32_t low, uint32_t high) { m_syncFlags |= (uint64_t(high) << 32) | low; }
void CBaseProperty::ClearSyncFlags(uint32_t low, uint32_t high) {
  m_syncFlags &= ~((uint64_t(high) << 32) | low);
}
bool CBaseProperty::HasSyncFlags(uint32_t low, uint32_t high) const {
  // True when at least one of the given bits is set, not only when all of them are. A mask of 0
  // gives false.
  return (m_syncFlags & ((uint64_t(high) << 32) | low)) != 0;
}

void CBaseProperty::ParseLabels(const wxString& text) {
  // Labels are appended to those already there; a caller that wants to replace them has to clear
  // them first. " a; b;" adds "a", "b" and an empty label for the piece after the last semicolon,
  // and an empty text adds one empty label.
  std::vector<wxString>& labels = EditLabels();
  if (labels.capacity() < 4) labels.reserve(4);
  size_t start = 0;
  for (;;) {
    size_t end = text.find(';', start);
    wxString piece = text.substr(start, end == wxString::npos ? wxString::npos : end - start);
    piece.Trim(true).Trim(false);
    labels.push_back(piece);
    if (end == wxString::npos) break;
    start = end + 1;
  }
}

const std::vector<wxString>& CBaseProperty::NoLabels() {
  // A single empty list that lives as long as the program, so that a reference to it can be handed
  // out without giving every property without labels a list of its own.
  static const std::vector<wxString> none;
  return none;
}

std::vector<wxString>& CBaseProperty::EditLabels() {
  // Copies of a property share one label list, so it must be made private before it is written: a
  // missing list is created, one held by others too is duplicated, and one held by this property
  // alone is edited in place. Writing through m_labels directly would change the labels of the
  // other copies as well.
  if (!m_labels)
    m_labels = std::make_shared<std::vector<wxString>>();
  else if (m_labels.use_count() > 1)
    m_labels = std::make_shared<std::vector<wxString>>(*m_labels);
  return *m_labels;
}

void CBaseProperty::SetLabels(const std::vector<wxString>& labels) {
  // A new list is put in place and the old one is not edited, so properties that still share the
  // old one keep their labels. An empty list is stored as no list, which costs no allocation.
  if (labels.empty())
    m_labels.reset();
  else
    m_labels = std::make_shared<std::vector<wxString>>(labels);
}
void CBaseProperty::ClearLabels() { m_labels.reset(); }
void CBaseProperty::AddLabel(const wxString& label) {
  std::vector<wxString>& labels = EditLabels();
  if (labels.capacity() < 4) labels.reserve(4);
  labels.push_back(label);
}

CBaseProperty* CBaseProperty::FindLinkedProperty() const {
  // The type parameter of an OBJECT_PROP property is the name of another property in the same
  // container, and that one is returned. Without the flag or without an owner there is nothing to
  // search, so callers must expect null.
  if (!HasPropertyFlags(PROPERTY_OBJECT_PROP) || m_pOwner == nullptr) return nullptr;
  return m_pOwner->FindPropertyByName(GetTypeParameter());
}

namespace {

// The first array property among the template's own properties whose
// array-labels key is that id.
const CBaseProperty* FindKeyedArray(const CGameObjectTemplate* tmpl, const wxString& key) {
  if (tmpl == nullptr) return nullptr;
  for (const CBaseProperty* property : tmpl->GetProperties())
    if (property->IsArrayProperty() && property->GetArrayLabelsKey() == key) return property;
  return nullptr;
}

}  // namespace

void CBaseProperty::GetArrayLabelChoices(std::vector<wxString>& out, CGameObjectTemplate* tmpl,
                                         CGameObjectTemplate* parent) {
  // Every way out before the list is assigned near the end leaves out as the caller passed it. A
  // caller that reuses a vector must clear it first if old choices are not to remain.
  if (!IsList() || !IsArrayLabels() || m_arrayLabelsKeyId == kNoStringId) return;
  if (GetArrayLabelsKey().empty()) return;
  // Where the array is looked for: the enclosing arrays first (then the
  // template's own properties), or the properties of a referenced template.
  const CGameObjectTemplate* source = nullptr;
  // Kept apart from source because a null source has two meanings. With upwards true it means to
  // start from this property and its enclosing arrays; with upwards false it means the named
  // template was not found, and then no array is found either.
  bool upwards = true;
  if (IsObjectProp()) {
    CBaseProperty* linked = FindLinkedProperty();
    if (linked == nullptr) return;
    wxString value;
    linked->GetValueString(value);
    // The linked property's value picks the place. An empty value stands for the parent; if parent
    // is null or is tmpl itself, the enclosing arrays are still searched. The name of tmpl leads
    // to the same search. Another text is looked up as a template or group name, and the first
    // match is used.
    if (value.empty()) {
      source = parent;
    } else if (tmpl != nullptr && value == tmpl->GetName()) {
      source = tmpl;
    } else {
      upwards = false;
      std::vector<CGameObjectTemplate*> found;
      if (CGameObjectsManager* manager = CGameObjectsManager::GetSingleton())
        manager->GetTemplatesByNameOrGroup(value, found);
      if (!found.empty()) source = found.front();
    }
  }
  const CBaseProperty* array = nullptr;
  if (upwards && (source == nullptr || source == tmpl)) {
    // Climbs from a property to the container that holds it and on to the array that owns the
    // container, until there is no owner. The innermost array with the same key wins, so a
    // property in a nested array sees the nearest one before an outer one or the template's own.
    for (const CBaseProperty* p = this; p != nullptr;) {
      if (p->IsArrayProperty() && p->m_arrayLabelsKeyId == m_arrayLabelsKeyId) {
        array = p;
        break;
      }
      CPropertiesContainer* owner = p->m_pOwner;
      p = owner ? owner->GetOwner() : nullptr;
    }
    if (array == nullptr) array = FindKeyedArray(tmpl, GetArrayLabelsKey());
  } else {
    array = FindKeyedArray(source, GetArrayLabelsKey());
  }
  if (array == nullptr) return;
  out = array->GetLabels();
  // The list is also handed to FitValueToLabels for an enumeration, so this is more than a plain
  // query. It is held back while the template is relinking.
  if (IsEnum() && (tmpl == nullptr || !tmpl->IsRelinking())) FitValueToLabels(out);
}

void CBaseProperty::GetListChoices(std::vector<wxString>& out, CGameObjectTemplate* tmpl,
                                   CGameObjectTemplate* parent) {
  if (IsObjectList()) {
    // In this branch out is rebuilt from nothing, unlike the array-label branch below, which
    // changes it only when an array has been found.
    out.clear();
    CGameObjectsManager* manager = CGameObjectsManager::GetSingleton();
    const wxString& parameter = GetTypeParameter();
    // "ALL" is matched without regard to case and lists the name of each template, with no empty
    // choice at the end. If there is no manager, the list is empty.
    if (parameter.IsSameAs("ALL", false)) {
      if (manager == nullptr) return;
      const CTemplateMap& templates = manager->GetTemplates();
      out.reserve(templates.size());
      for (const auto& entry : templates) out.push_back(entry.first);
      return;
    }
    // A group's list ends in the empty choice: no template picked.
    if (manager != nullptr) {
      std::vector<CGameObjectTemplate*> found;
      manager->GetTemplatesByNameOrGroup(parameter, found);
      out.reserve(found.size() + 1);
      for (const CGameObjectTemplate* t : found) out.push_back(t->GetName());
    }
    // Added even when nothing was found or no manager exists, so this list has at least one entry:
    // a group of two templates gives three choices.
    out.push_back(wxString());
  } else if (IsList() && IsArrayLabels()) {
    GetArrayLabelChoices(out, tmpl, parent);
  }
}

void CBaseProperty::ParseTypedFlag(const wxString& name, const wxString& parameter) {
  // The flags are handled in the order of the text, and some branches look at what earlier ones
  // have set: ENUM and USE_ENUM test for array labels, so ARRAY_LABELS has to stand before them to
  // be seen. A name that matches no branch changes nothing and is not logged.
  if (IsWord(name, "FILE")) {
    m_flags |= PROPERTY_FILE;
    m_syncFlags |= SYNC_FILE;
    SetFileFilter(parameter);
  } else if (IsWord(name, "LABELS")) {
    m_flags |= PROPERTY_LABELS;
    ParseLabels(parameter);
  } else if (IsWord(name, "ARRAY_LABELS")) {
    m_flags |= PROPERTY_ARRAY_LABELS;
    ParseLabels(parameter);
    // The first label is also the key under which GetArrayLabelChoices looks for the array.
    // ARRAY_LABELS(Wave) on an array and on a list property inside it gives both the same key and
    // so joins them.
    if (!GetLabels().empty()) SetArrayLabelsKey(GetLabels().front());
  } else if (IsWord(name, "ENUM")) {
    ParseLabels(parameter);
    // The value is fitted at once because the labels are now known. With array labels the choices
    // come from another array instead, and the fitting waits for GetArrayLabelChoices.
    if (IsEnum() && !IsArrayLabels()) FitValueToLabels(GetLabels());
  } else if (IsWord(name, "USE_ENUM")) {
    m_flags |= PROPERTY_USE_ENUM;
    // The name is kept even when the library lacks the enum, so that a save
    // writes the flag as it was read.
    SetEnumName(parameter);
    const CGameObjectsManager* manager = CGameObjectsManager::GetSingleton();
    const CEnumDefinition* definition = manager != nullptr ? manager->FindEnum(parameter) : nullptr;
    if (definition != nullptr) {
      // Replaces the labels, while the other branches append to them. They are in place before
      // Validate is called on the enumeration below. AsEnum gives null for the other kinds, which
      // get the labels and the enum name only.
      SetLabels(definition->GetValues());
      if (CEnumProperty* enumeration = IsArrayLabels() ? nullptr : AsEnum()) {
        enumeration->SetEnumTypeName(parameter);
        enumeration->Validate();
      }
    }
  } else if (IsWord(name, "OBJ_TYPE") || IsWord(name, "TEMPLATE_TYPE")) {
    ParseLabels(parameter);
  } else if (IsWord(name, "FUNCTIONS")) {
    m_flags |= PROPERTY_FUNCTIONS;
    ParseLabels(parameter);
  } else if (IsWord(name, "FRAMES")) {
    m_flags |= PROPERTY_FRAMES;
    SetFramesParameter(parameter);
  } else if (IsWord(name, "OBJECT_PROP")) {
    m_flags |= PROPERTY_OBJECT_PROP;
    SetTypeParameter(parameter);
  } else if (IsWord(name, "OBJECT_LIST")) {
    m_flags |= PROPERTY_OBJECT_LIST;
    // OBJECT_PROP and OBJECT_LIST keep their parameter in the same field: a sibling property's
    // name for the first, a template or group name or "ALL" for the second. If a text has both,
    // the later one replaces the earlier.
    SetTypeParameter(parameter);
  }
}

void CBaseProperty::ParseFlags(const wxString& text) {
  // Bits are only added, so parsing a second text joins its flags to those of the first. An empty
  // text is left alone here.
  if (text.empty()) return;
  size_t start = 0;
  for (;;) {
    // The text is cut at commas before parentheses are looked at, so a parameter cannot contain a
    // comma; this is why labels are separated by semicolons. "READONLY, LABELS(a;b)" gives the
    // words "READONLY" and "LABELS(a;b)".
    size_t end = text.find(',', start);
    wxString word = text.substr(start, end == wxString::npos ? wxString::npos : end - start);
    word.Trim(true).Trim(false);
    bool matched = false;
    for (const SNamedBit& bit : kPlainWords) {
      if (IsWord(word, bit.name)) {
        m_flags |= bit.flag;
        m_syncFlags |= bit.sync;
        matched = true;
        break;
      }
    }
    size_t open = word.find('(');
    if (!matched && open != wxString::npos) {
      // The last closing parenthesis ends the parameter, so inner pairs stay in it: FILE(a(b)) has
      // the parameter "a(b)". A word without its closing parenthesis is logged and skipped, and
      // parsing goes on with the next one.
      size_t close = word.rfind(')');
      if (close == wxString::npos || close < open) {
        LogPropertyError(wxString::Format("Property '%s': flag '%s': missing ')'", GetName(), word));
      } else {
        wxString name = word.substr(0, open);
        name.Trim(true).Trim(false);
        ParseTypedFlag(name, word.substr(open + 1, close - open - 1));
      }
    }
    if (end == wxString::npos) break;
    start = end + 1;
  }
}

void CBaseProperty::MarkBuiltin() {
  m_syncFlags |= SYNC_BUILTIN;
  if (!IsArrayProperty()) return;
  // Marks the properties inside the elements too. The call repeats itself for arrays within
  // elements, so the mark reaches every depth.
  for (CPropertiesContainer* element : m_elements) {
    for (CBaseProperty* property : element->GetProperties()) property->MarkBuiltin();
  }
}

void CBaseProperty::Serialize(CMemoryStream& stream) const {
  // The type comes first so that a reader can choose the kind of property to create. Deserialize
  // starts with the name, so whoever calls it must already have read this number.
  stream.WriteInt(GetType());
  stream.WriteString(GetName());
  stream.WriteString(GetComponentName());
  stream.WriteString(GetDescription());
  stream.WriteBool(m_visible);
  // The 64 sync bits go out as two 32-bit halves, the high one first: bit 32 alone is written as 1
  // and then 0. Deserialize joins them in that order.
  stream.WriteInt(int(uint32_t(m_syncFlags >> 32)));
  stream.WriteInt(int(uint32_t(m_syncFlags)));
  stream.WriteInt(m_flags);
  stream.WriteString(GetFileFilter());
  // Counts are stored in 16 signed bits, here and for the elements below, so a record holds up to
  // 32767 of either. A count that comes back negative is refused when read.
  stream.WriteInt16(short(GetLabels().size()));
  for (const wxString& label : GetLabels()) stream.WriteString(label);
  stream.WriteString(GetArrayLabelsKey());
  stream.WriteString(GetTypeParameter());
  stream.WriteBool(m_pElementTemplate != nullptr);
  if (m_pElementTemplate != nullptr) stream.WriteString(m_pElementTemplate->GetName());
  stream.WriteInt16(short(m_elements.size()));
  for (const CPropertiesContainer* element : m_elements) element->Serialize(stream);
}

bool CBaseProperty::Deserialize(CMemoryStream& stream) {
  // Reads straight into the property. When it returns false, the fields read up to then keep their
  // new values, so the caller should discard the property or fill it again.
  NoteEdit();
  wxString text;
  stream.ReadString(text);
  m_nameId = Intern(STRING_PROPERTY_NAME, text);
  stream.ReadString(text);
  m_componentId = Intern(STRING_COMPONENT_NAME, text);
  stream.ReadString(text);
  m_descriptionId = Intern(STRING_DESCRIPTION, text);
  stream.ReadBool(m_visible);
  uint32_t high = uint32_t(stream.ReadInt());
  uint32_t low = uint32_t(stream.ReadInt());
  m_syncFlags = (uint64_t(high) << 32) | low;
  m_flags = stream.ReadInt();
  stream.ReadString(text);
  m_fileFilterId = Intern(STRING_FILE_FILTER, text);
  int labelCount = stream.ReadShort();
  // Checked before the count is used: a negative one would become a huge size in reserve.
  if (labelCount < 0 || stream.HasError()) {
    LogPropertyError(wxString::Format("Property '%s': truncated or malformed record (label count %d)",
                                      GetName(), labelCount));
    return false;
  }
  std::vector<wxString> labels;
  labels.reserve(labelCount);
  // Stops at the first stream error, so a record cut short does not add an empty label for each
  // one that is missing.
  for (int i = 0; i < labelCount && !stream.HasError(); ++i) {
    stream.ReadString(text);
    labels.push_back(text);
  }
  SetLabels(labels);
  stream.ReadString(text);
  m_arrayLabelsKeyId = Intern(STRING_ARRAY_LABELS, text);
  stream.ReadString(text);
  m_typeParameterId = Intern(STRING_OBJECT_TYPE, text);
  // The present elements are dropped before the new ones are read, so the property can be read
  // into more than once. If the record proves malformed after this point, the old elements are
  // already gone.
  for (CPropertiesContainer* element : m_elements) delete element;
  m_elements.clear();
  bool hasElementTemplate = false;
  stream.ReadBool(hasElementTemplate);
  if (hasElementTemplate) {
    stream.ReadString(text);
    // Element templates are the components library's, named uniquely there:
    // a property read afresh (a copy, a paste, an undo record) finds its
    // template by that name. Without the library only the template already
    // known under the name is kept.
    if (m_pElementTemplate == nullptr || m_pElementTemplate->GetName() != text) {
      const CGameObjectsManager* library = CGameObjectsManager::GetSingleton();
      m_pElementTemplate = library != nullptr ? library->FindElementDefinition(text) : nullptr;
    }
  }
  int elementCount = stream.ReadShort();
  // The elements are made from the template, so a count above 0 needs one. An array without
  // elements is accepted even if its template is unknown.
  if (elementCount < 0 || (elementCount > 0 && m_pElementTemplate == nullptr) || stream.HasError()) {
    LogPropertyError(
        wxString::Format("Property '%s': malformed record (%d elements without an element template)",
                         GetName(), elementCount));
    return false;
  }
  m_elements.reserve(elementCount);
  for (int i = 0; i < elementCount; ++i) {
    CPropertiesContainer* element = m_pElementTemplate->CreateArrayElement(this);
    if (element == nullptr) return false;
    // The element joins the list before it is read. If reading it fails, the property still owns
    // it and deletes it later with the others.
    m_elements.push_back(element);
    if (!element->Deserialize(stream)) return false;
    element->SetOwner(this);
  }
  return !stream.HasError();
}

bool AsciiText(const wxString& text, std::string& out) {
  // Read from the string's own wide characters: every value a load reads
  // comes through here.
  const wchar_t* wide = text.wc_str();
  const size_t length = text.length();
  out.resize(length);
  // At the first character outside ASCII, out is cut to the part before it and the result is
  // false: "ab" followed by an accented letter leaves "ab". An empty text succeeds. The unsigned
  // comparison also catches a wide character that would be negative as a signed value.
  for (size_t i = 0; i < length; ++i) {
    if (static_cast<uint32_t>(wide[i]) >= 0x80) {
      out.resize(i);
      return false;
    }
    out[i] = static_cast<char>(wide[i]);
  }
  return true;
}

void AppendAscii(wxString& out, std::string_view ascii) {
  wchar_t wide[64];
  while (!ascii.empty()) {
    const size_t count = std::min(ascii.size(), sizeof(wide) / sizeof(wide[0]));
    // One check per piece: an assertion per character would cost more than
    // the copy.
    unsigned char bits = 0;
    // The bytes are ORed together, so the top bit of the result is set if any byte of the piece
    // had it. One test after the loop then covers up to 64 characters.
    for (size_t i = 0; i < count; ++i) {
      const unsigned char byte = static_cast<unsigned char>(ascii[i]);
      bits |= byte;
      wide[i] = byte;
    }
    if (bits >= 0x80) {
      // Looks for the offending byte only once it is known to be in this piece, so the search
      // cannot end without a find, and the message can show its value.
      const auto outside = std::find_if(ascii.begin(), ascii.begin() + static_cast<std::ptrdiff_t>(count),
                                        [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
      TBX_ASSERT_MSG(false, "byte 0x%02X is not ASCII", static_cast<unsigned>(static_cast<unsigned char>(*outside)));
    }
    out.append(wide, count);
    ascii.remove_prefix(count);
  }
}

const wxString& AssignUtf8Text(wxString& out, const char* text) {
  size_t length = 0;
  bool ascii = true;
  // Finds the length and tests for ASCII in one pass. The pass goes on after a non-ASCII byte
  // because the conversion below needs the full length. The text must end in a zero byte.
  for (; text[length] != '\0'; ++length) ascii = ascii && static_cast<unsigned char>(text[length]) < 0x80;
  if (!ascii) return out = wxString::FromUTF8(text, length);
  // Widened on the stack when short, so the text is written once.
  wchar_t small[128];
  std::wstring large;
  wchar_t* wide = small;
  // Exactly 128 characters still fit on the stack: the length is given to assign, so no place is
  // needed for a terminator.
  if (length > std::size(small)) {
    large.resize(length);
    wide = large.data();
  }
  for (size_t i = 0; i < length; ++i) wide[i] = static_cast<wchar_t>(text[i]);
  out.assign(wide, length);
  return out;
}

void AppendDecimal(wxString& out, int64_t value) {
  // The longest 64-bit number, -9223372036854775808, has 20 characters, so the conversion always
  // fits. to_chars writes plain digits whatever the locale, with no grouping signs.
  char buffer[24];
  const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof(buffer), value);
  AppendAscii(out, std::string_view(buffer, static_cast<size_t>(result.ptr - buffer)));
}

wxString DecimalText(int64_t value) {
  wxString text;
  AppendDecimal(text, value);
  return text;
}

namespace {

// The C library's classes of a byte, without its call for the ASCII ones
// every number is made of.
constexpr bool IsDecimalDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }
bool IsSpaceByte(char c) {
  const unsigned char byte = static_cast<unsigned char>(c);
  // The range from tab to carriage return covers the codes 9 to 13. Other bytes are passed to
  // isspace as unsigned values, because a negative char would be outside what that function
  // accepts.
  if (byte < 0x80) return byte == ' ' || (byte >= '\t' && byte <= '\r');
  return std::isspace(byte) != 0;
}

}  // namespace

bool AsciiToInt(std::string_view text, int& value) {
  // strtol wants a terminated text; numbers are short, so a stack copy
  // nearly always does.
  value = 0;
  // From here on a failure leaves value at 0, so a caller that ignores the result still has a
  // defined number.
  if (text.empty()) return false;
  // Plain decimals of up to nine digits, nearly every number a file holds,
  // cannot overflow and are read here (after the blanks strtol skips too, as
  // in the parts of "r, g, b, a"); the rest goes to strtol.
  {
    const size_t size = text.size();
    size_t at = 0;
    while (at < size && text[at] == ' ') ++at;
    const bool negative = at < size && text[at] == '-';
    if (negative) ++at;
    const size_t first = at;
    int parsed = 0;
    // Stops after nine digits, whose largest number, 999999999, fits an int. " -12" ends here as
    // -12. "2147483648" has a digit left over, so it does not count as finished and goes on to
    // strtol; so does "+5", whose sign is not handled here.
    for (; at < size && at - first < 9 && IsDecimalDigit(text[at]); ++at)
      parsed = parsed * 10 + (text[at] - '0');
    if (at == size && at > first) {
      value = negative ? -parsed : parsed;
      return true;
    }
  }
  // strtol reads no number from a text without a digit (a choice's name,
  // which every enumeration value read is first tried as).
  if (std::none_of(text.begin(), text.end(), IsDecimalDigit)) return false;
  char small[64];
  std::string large;
  char* buffer = small;
  // Strictly less, because the terminator needs a place too: up to 63 characters fit on the stack.
  if (text.size() < sizeof(small)) {
    text.copy(small, text.size());
    small[text.size()] = '\0';
  } else {
    large.assign(text);
    buffer = large.data();
  }
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it on success, so a value left from an
  // earlier call would look like an overflow here.
  errno = 0;
  const long v = std::strtol(buffer, &end, 10);
  // Hexadecimal prefixes are not decimal: "0x10" stops after the 0.
  if (end == buffer || *end != '\0' || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return false;
  value = int(v);
  return true;
}

namespace {

// Digits with at most one point and no exponent, fifteen digits or fewer in
// all (what files write, "1.000"), as the nearest double: the digits make an
// integer below 2^53 and the point a power of ten up to 10^15, both exact in
// a double, so their one rounded quotient is the nearest double, as from_chars
// answers. False for any other text.
bool ShortDecimal(std::string_view digits, double& value) {
  static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  // Sixteen characters allow for fifteen digits and a point; sixteen digits without a point pass
  // here and are refused by the count below.
  if (digits.empty() || digits.size() > 16) return false;
  // At most sixteen bytes: the whole stays below 10^16, and a text of more
  // than fifteen digits is refused below.
  const char* at = digits.data();
  const char* const end = at + digits.size();
  uint64_t whole = 0;
  for (; at != end && IsDecimalDigit(*at); ++at) whole = whole * 10 + static_cast<uint64_t>(*at - '0');
  size_t count = static_cast<size_t>(at - digits.data());
  size_t fraction = 0;  // digits after the point
  if (at != end && *at == '.') {
    const char* const point = ++at;
    for (; at != end && IsDecimalDigit(*at); ++at) whole = whole * 10 + static_cast<uint64_t>(*at - '0');
    fraction = static_cast<size_t>(at - point);
    count += fraction;
  }
  // "1.50" gives whole 150, count 3 and fraction 2, and so 150 / 100 = 1.5. "5." is accepted as 5,
  // a lone "." has no digits and fails, and "1e5" stops at the e and fails. The limit on count
  // also keeps fraction within the table of powers.
  if (at != end || count == 0 || count > 15) return false;
  value = fraction > 0 ? static_cast<double>(whole) / kPowers[fraction] : static_cast<double>(whole);
  return true;
}

}  // namespace

bool AsciiToFloat(std::string_view s, float& value) {
  // Leading white space and a sign are allowed; the rest must be a decimal
  // number to the end, read in the C locale whatever the user's.
  size_t i = 0;
  while (i < s.size() && IsSpaceByte(s[i])) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  // Tested after the sign because from_chars would accept more than is wanted here: its own minus
  // sign, as in "+-1", and the words "inf" and "nan".
  if (i >= s.size() || !(IsDecimalDigit(s[i]) || s[i] == '.')) return false;
  double v = 0;
  if (!ShortDecimal(s.substr(i), v)) {
    // Takes exponents and longer numbers. It must reach the end of the text, so trailing blanks or
    // letters are refused, as is a number beyond the range of a double. On failure value keeps
    // what the caller had in it, unlike in AsciiToInt.
    auto [end, error] = std::from_chars(s.data() + i, s.data() + s.size(), v, std::chars_format::general);
    if (error != std::errc() || end != s.data() + s.size()) return false;
  }
  value = float(negative ? -v : v);
  return true;
}

bool StringToInt(const wxString& text, int& value) {
  std::string s;
  if (!AsciiText(text, s)) {
    // Keeps the rule of AsciiToInt that a failure leaves 0, since that function is not reached for
    // a text outside ASCII. StringToFloat leaves its value alone instead, as AsciiToFloat does.
    value = 0;
    return false;
  }
  return AsciiToInt(s, value);
}

bool StringToFloat(const wxString& text, float& value) {
  std::string s;
  return AsciiText(text, s) && AsciiToFloat(s, value);
}

int GetPropertyFlagValue(const wxString& name) {
  auto it = PropertyFlagTable().find(name);
  // An unknown name gives -1. As a mask that would have every bit set, so callers must test for it
  // before combining the result with other flags; the same holds for GetSyncFlagValue.
  return it == PropertyFlagTable().end() ? -1 : it->second;
}

const std::map<wxString, int>& GetPropertyFlagTable() { return PropertyFlagTable(); }
const std::map<wxString, int64_t>& GetSyncFlagTable() { return SyncFlagTable(); }

int64_t GetSyncFlagValue(const wxString& name) {
  auto it = SyncFlagTable().find(name);
  return it == SyncFlagTable().end() ? -1 : it->second;
}
