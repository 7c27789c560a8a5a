// Templates library files: reading the "objects" XML into the game-objects
// manager's templates and writing each file back with its own templates, in
// its groups, tab-indented.
#include "GameObjects/TemplatesLibrary.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <pugixml.hpp>

#include "Components/ArrayProperties.h"
#include "Components/BaseProperty.h"
#include "Components/PropertiesContainer.h"
#include "Components/StringManager.h"
#include "Components/TextProperties.h"
#include "GameObjects/ComponentTemplate.h"
#include "GameObjects/GameObjectsManager.h"
#include "GameObjects/SpriteInfo.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LogManager/LogManager.h"
#include "ObjectExplorer/GameObjectsTree.h"
#include "Utils/Utils.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "tbx/io/paths.h"

// ---- Folder layout ----

void CTemplatesLayout::SItemsOfText::Add(int item) {
  if (first == kNone) {
    first = item;
  } else if (item < first) {
    later.insert(later.begin(), first);
    first = item;
  } else {
    later.insert(std::upper_bound(later.begin(), later.end(), item), item);
  }
}

void CTemplatesLayout::SItemsOfText::Remove(int item) {
  if (item != first) {
    std::erase(later, item);
    return;
  }
  if (later.empty()) {
    first = kNone;
    return;
  }
  first = later.front();
  later.erase(later.begin());
}

const CTemplatesLayout::SItemsOfText* CTemplatesLayout::CTextIndex::Find(const std::deque<SItem>& items,
                                                                         std::wstring_view text,
                                                                         size_t hash) const {
  if (m_slots.empty()) return nullptr;
  const SSlot& slot = m_slots[Locate(items, text, hash)];
  return slot.items.IsEmpty() ? nullptr : &slot.items;
}

CTemplatesLayout::SItemsOfText& CTemplatesLayout::CTextIndex::File(const std::deque<SItem>& items,
                                                                   std::wstring_view text, size_t hash) {
  // At most three slots in four taken.
  if ((m_used + 1) * 4 > m_slots.size() * 3) Grow();
  SSlot& slot = m_slots[Locate(items, text, hash)];
  if (slot.items.IsEmpty()) {
    slot.hash = hash;
    ++m_used;
  }
  return slot.items;
}

void CTemplatesLayout::CTextIndex::Remove(const std::deque<SItem>& items, std::wstring_view text, int item) {
  if (m_slots.empty()) return;
  size_t at = Locate(items, text, Hash(text));
  SItemsOfText& filed = m_slots[at].items;
  if (filed.IsEmpty()) return;
  // The others of the text keep the entry: their text is its key.
  filed.Remove(item);
  if (!filed.IsEmpty()) return;
  --m_used;
  // The entries after it that it kept from their first slot move back, so a
  // search never stops at the freed slot before reaching them.
  const size_t mask = m_slots.size() - 1;
  for (size_t next = (at + 1) & mask; !m_slots[next].items.IsEmpty(); next = (next + 1) & mask) {
    const size_t home = m_slots[next].hash & mask;
    const bool stays = at <= next ? (at < home && home <= next) : (at < home || home <= next);
    if (stays) continue;
    m_slots[at] = std::move(m_slots[next]);
    at = next;
  }
  m_slots[at] = SSlot{};
}

void CTemplatesLayout::CTextIndex::Clear() {
  // The array is kept for the next library, as a reload fills about as many.
  std::fill(m_slots.begin(), m_slots.end(), SSlot{});
  m_used = 0;
}

size_t CTemplatesLayout::CTextIndex::Locate(const std::deque<SItem>& items, std::wstring_view text,
                                            size_t hash) const {
  const size_t mask = m_slots.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const SSlot& slot = m_slots[i];
    if (slot.items.IsEmpty()) return i;
    if (slot.hash == hash && View(items[slot.items.first].text) == text) return i;
  }
}

void CTemplatesLayout::CTextIndex::Grow() {
  std::vector<SSlot> old(std::max<size_t>(64, m_slots.size() * 2));
  old.swap(m_slots);
  const size_t mask = m_slots.size() - 1;
  // Every text is held once: each entry takes the first free slot from its own.
  for (SSlot& entry : old) {
    if (entry.items.IsEmpty()) continue;
    size_t i = entry.hash & mask;
    while (!m_slots[i].items.IsEmpty()) i = (i + 1) & mask;
    m_slots[i] = std::move(entry);
  }
}

CTemplatesLayout::SItem& CTemplatesLayout::Take() {
  if (m_count == m_items.size()) m_items.emplace_back();
  SItem& item = m_items[m_count++];
  // A spare item was last touched a load ago: the next one is fetched while
  // the reader reads the element that takes it.
  if (m_count < m_items.size()) {
    const char* next = reinterpret_cast<const char*>(&m_items[m_count]);
    __builtin_prefetch(next, 1);
    __builtin_prefetch(next + sizeof(SItem) - 1, 1);
  }
  item.children.clear();
  item.noted = nullptr;
  item.notedGeneration = 0;
  return item;
}

void CTemplatesLayout::MarkUnfiled(size_t hash) {
  if (m_unfiledBits.empty()) m_unfiledBits.resize(kUnfiledBits / 64);
  const size_t low = hash & (kUnfiledBits - 1);
  const size_t high = (hash >> 32) & (kUnfiledBits - 1);
  m_unfiledBits[low / 64] |= uint64_t{1} << (low % 64);
  m_unfiledBits[high / 64] |= uint64_t{1} << (high % 64);
}

bool CTemplatesLayout::MayBeUnfiled(size_t hash) const {
  if (m_filedTo == m_count) return false;
  const size_t low = hash & (kUnfiledBits - 1);
  const size_t high = (hash >> 32) & (kUnfiledBits - 1);
  return (m_unfiledBits[low / 64] >> (low % 64) & 1) != 0 &&
         (m_unfiledBits[high / 64] >> (high % 64) & 1) != 0;
}

void CTemplatesLayout::FileTemplates() const {
  if (m_filedTo == m_count) return;
  for (size_t i = m_filedTo; i < m_count; ++i) {
    const SItem& item = m_items[i];
    if (!item.folder) m_byText.File(m_items, View(item.text), item.hash).Add(static_cast<int>(i));
  }
  m_filedTo = m_count;
  std::fill(m_unfiledBits.begin(), m_unfiledBits.end(), 0);
}

void CTemplatesLayout::Reset() {
  static const wxString kRootText("Objects");
  m_byText.Clear();
  if (m_filedTo != m_count) std::fill(m_unfiledBits.begin(), m_unfiledBits.end(), 0);
  m_count = 0;
  SItem& root = Take();
  root.text = kRootText;
  root.hash = CTextIndex::Hash(View(root.text));
  root.folder = true;
  root.parent = kNone;
  m_byText.File(m_items, View(root.text), root.hash).Add(kRoot);
  m_filedTo = m_count;
}

int CTemplatesLayout::Append(int parent, const wxString& text, bool folder) {
  const int item = static_cast<int>(m_count);
  // A spare item takes the text into the storage its last text had.
  SItem& added = Take();
  added.text = text;
  added.hash = CTextIndex::Hash(View(added.text));
  added.folder = folder;
  added.parent = parent;
  m_items[parent].children.push_back(item);
  if (!folder) {
    MarkUnfiled(added.hash);
  } else {
    m_byText.File(m_items, View(added.text), added.hash).Add(item);
    if (m_filedTo == m_count - 1) m_filedTo = m_count;
  }
  return item;
}

int CTemplatesLayout::AppendFolder(int parent, const wxString& text) { return Append(parent, text, true); }

int CTemplatesLayout::AppendTemplate(int parent, const wxString& text) { return Append(parent, text, false); }

void CTemplatesLayout::SetText(int item, const wxString& text) {
  FileTemplates();
  SItem& renamed = m_items[item];
  m_byText.Remove(m_items, View(renamed.text), item);
  renamed.text = text;
  renamed.hash = CTextIndex::Hash(View(renamed.text));
  renamed.notedGeneration = 0;
  m_byText.File(m_items, View(renamed.text), renamed.hash).Add(item);
}

bool CTemplatesLayout::IsBelow(int item, int start) const {
  for (int parent = m_items[item].parent; parent != kNone; parent = m_items[parent].parent)
    if (parent == start) return true;
  return false;
}

// A text no item holds, or only one item holds, is answered from the index
// (nearly every group a library names); several items of one text are
// searched for in the tree's order.
int CTemplatesLayout::FindItem(int start, const wxString& text) const {
  const size_t hash = CTextIndex::Hash(View(text));
  if (MayBeUnfiled(hash)) FileTemplates();
  const SItemsOfText* filed = m_byText.Find(m_items, View(text), hash);
  if (filed == nullptr) return kNone;
  if (filed->IsSingle()) return IsBelow(filed->first, start) ? filed->first : kNone;
  return FindItemBelow(start, text);
}

int CTemplatesLayout::FindItemBelow(int start, const wxString& text) const {
  for (int child : m_items[start].children) {
    if (m_items[child].text == text) return child;
    const int found = FindItemBelow(child, text);
    if (found != kNone) return found;
  }
  return kNone;
}

namespace {

struct SLibraryNameHash {
  using is_transparent = void;
  size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

// Per run of the libraries: the layout, and the files whose last load failed
// (saving those would replace the user's file with an empty library).
struct SLibraryRun {
  CTemplatesLayout layout;
  std::set<int> unreadFiles;
  // By library index: the bytes a save would have written when the library
  // was read (or last saved), so that a library nothing has changed since
  // need not be written again (AreObjectTemplatesAsRead).
  std::map<int, std::string> writtenForms;
  // A property value's name and text while it is read: kept, so that their
  // storage serves every value of a load.
  wxString valueName;
  wxString valueText;
  // Within one load: the interned ids of the property names values were
  // already set by, keyed by their text in the file, and the id of the
  // component those values were last set in. A known name is matched by id
  // without being widened and looked up again; the rest take the full path.
  std::unordered_map<std::string, StringId, SLibraryNameHash, std::equal_to<>> nameIds;
  // The first of those names again, in the order first met: templates name
  // their values in one order, so a search that starts after the name found
  // last nearly always finds the next at once, without hashing it.
  std::vector<std::pair<std::string, StringId>> nameOrder;
  size_t nameNext = 0;
  const CComponentTemplate* idComponent = nullptr;
  StringId componentId = kNoStringId;
  // The name of the array element values were last set in and its id among
  // the component names (an element's properties carry it as theirs); every
  // element of an array has its definition's name.
  wxString elementName;
  StringId elementNameId = kNoStringId;
  // The name ids of the components values were set in: templates open one
  // component after another, each asked for again template after template.
  std::unordered_map<const CComponentTemplate*, StringId> componentIds;
  // Within one load: the components found by their text in the file (the
  // components do not change while templates are read).
  std::unordered_map<std::string, CComponentTemplate*, SLibraryNameHash, std::equal_to<>> components;
  // The first of those again, in the order first met, searched like the
  // names before the map is asked: templates open their components in one
  // order.
  std::vector<std::pair<std::string, CComponentTemplate*>> componentOrder;
  size_t componentNext = 0;
  // The components whose property definitions all have names of their own,
  // and those that have two of one name, as far as asked within one load.
  std::vector<std::pair<const CComponentTemplate*, bool>> distinctNames;
  // Values name a component's properties in the order the component copied
  // them in: the next value's property is most often the one after the last
  // value's. Where the open component's properties are the only ones of its
  // name id in the template and their names differ, the property of a name
  // there is the one the template's look-up answers. inOrderNext is the
  // position after the last value's property; inOrderTemplate is null while
  // no component qualifies.
  const CGameObjectTemplate* inOrderTemplate = nullptr;
  const CComponentTemplate* inOrderComponent = nullptr;
  size_t inOrderNext = 0;

  // The id known for a property name's text, or kNoStringId.
  StringId FindNameId(const char* text);
  void AddNameId(const char* text, StringId id);
  bool HasDistinctNamesKept(const CComponentTemplate& component);
  void OpenInOrder(const CGameObjectTemplate& tmpl, const CComponentTemplate& component, size_t first);

  void ForgetLoadLookups() {
    nameIds.clear();
    nameOrder.clear();
    nameNext = 0;
    componentIds.clear();
    components.clear();
    componentOrder.clear();
    componentNext = 0;
    distinctNames.clear();
    inOrderTemplate = nullptr;
    inOrderComponent = nullptr;
    idComponent = nullptr;
    componentId = kNoStringId;
    elementNameId = kNoStringId;
  }
};

SLibraryRun& GetRun() {
  static SLibraryRun run;
  return run;
}

void ShowErrorBox(const wxString& text, bool log) {
  if (log) {
    if (CLogManager* logManager = CLogManager::GetSingleton()) {
      logManager->ShowError(text);
      return;
    }
  }
  platform::dialogs::MessageBoxRequest request;
  request.caption = "Error";
  request.text = text.utf8_string();
  request.icon = platform::dialogs::Icon::Error;
  platform::dialogs::ShowMessageBox(request);
}

wxString ToWx(const char* text) {
  wxString out;
  AssignUtf8Text(out, text);
  return out;
}

wxString Attribute(const pugi::xml_node& node, const char* name) {
  return ToWx(node.attribute(name).value());
}

// The values of several attributes of an element from one pass over its
// attributes, as looking each up would answer: the first attribute of each
// name, "" for a name it lacks.
template <size_t N>
std::array<const char*, N> AttributeValues(const pugi::xml_node& node, const char* const (&names)[N]) {
  std::array<const char*, N> values{};
  size_t missing = N;
  // Files write the attributes in one order, mostly that of names: the search
  // starts after the name found last.
  size_t next = 0;
  // A parsed attribute always has a name (the parser refuses one without), and
  // the end of the list answers "": the name tells the end without another
  // call into the library.
  for (pugi::xml_attribute attribute = node.first_attribute(); missing > 0;
       attribute = attribute.next_attribute()) {
    const char* name = attribute.name();
    if (*name == '\0') break;
    for (size_t step = 0; step < N; ++step) {
      // next is at most N, so one wrap brings i below N (no division).
      size_t i = next + step;
      if (i >= N) i -= N;
      if (values[i] == nullptr && SameName(names[i], name)) {
        values[i] = attribute.value();
        --missing;
        next = i + 1;
        break;
      }
    }
  }
  for (const char*& value : values)
    if (value == nullptr) value = "";
  return values;
}

// The elements a templates library is made of, told apart once per element.
enum class ELibraryElement {
  Other,
  Objects,
  Group,
  Object,
  Component,
  SetObject,
  Property,
  SetProperty,  // "p" or "setproperty"
  ElementArray,
  Script,
};

ELibraryElement ElementKind(const char* name) {
  // Told apart by the first character, then the whole name.
  switch (name[0]) {
    case 'p':
      if (name[1] == '\0') return ELibraryElement::SetProperty;
      if (SameName(name, "property")) return ELibraryElement::Property;
      break;
    case 'o':
      if (SameName(name, "object")) return ELibraryElement::Object;
      if (SameName(name, "objects")) return ELibraryElement::Objects;
      break;
    case 'c':
      if (SameName(name, "component")) return ELibraryElement::Component;
      break;
    case 'e':
      if (SameName(name, "element_array")) return ELibraryElement::ElementArray;
      break;
    case 'g':
      if (SameName(name, "group")) return ELibraryElement::Group;
      break;
    case 's':
      if (SameName(name, "setproperty")) return ELibraryElement::SetProperty;
      if (SameName(name, "setobject")) return ELibraryElement::SetObject;
      if (SameName(name, "script")) return ELibraryElement::Script;
      break;
    default:
      break;
  }
  return ELibraryElement::Other;
}

bool IsLibraryColour(const wxColour& colour, int red, int green, int blue, int alpha) {
  return colour.IsOk() && colour.Red() == red && colour.Green() == green && colour.Blue() == blue &&
         colour.Alpha() == alpha;
}

// "r, g, b, a": cut at the first three commas, each part a whole integer (0
// when it is not one), its low byte taken; fewer than three commas leave the
// colour as it is.
void ParseColourText(const char* text, wxColour& colour) {
  // The text written for the default colour, which nearly every template
  // keeps: nothing to read or set when the colour already is it.
  if (SameName(text, "0, 0, 0, 255") &&
      (colour.IsSameAs(DefaultTemplateItemColour()) || IsLibraryColour(colour, 0, 0, 0, 255)))
    return;
  const char* commas[3];
  const char* from = text;
  for (const char*& comma : commas) {
    comma = std::strchr(from, ',');
    if (comma == nullptr) return;
    from = comma + 1;
  }
  int values[4];
  const char* start = text;
  for (int i = 0; i < 4; ++i) {
    const char* end = i < 3 ? commas[i] : start + std::strlen(start);
    if (!AsciiToInt(std::string_view(start, static_cast<size_t>(end - start)), values[i])) values[i] = 0;
    start = end + 1;
  }
  // Setting a colour makes a new one; the one already held is kept.
  if (IsLibraryColour(colour, values[0] & 0xFF, values[1] & 0xFF, values[2] & 0xFF, values[3] & 0xFF)) return;
  colour.Set(static_cast<unsigned char>(values[0] & 0xFF), static_cast<unsigned char>(values[1] & 0xFF),
             static_cast<unsigned char>(values[2] & 0xFF), static_cast<unsigned char>(values[3] & 0xFF));
}

bool IsTrueIgnoringCase(const char* text) {
  const char* expected = "true";
  for (; *expected != '\0'; ++text, ++expected)
    if (std::tolower(static_cast<unsigned char>(*text)) != *expected) return false;
  return *text == '\0';
}

std::string ToUtf8(const wxString& text) { return text.utf8_string(); }

// The decimal integer at the start of a text, as the C library's atoi reads
// it: blanks and a sign first, 0 without digits, the rest ignored.
int LeadingInt(const char* text) {
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

std::string FormatLibraryColour(const wxColour& colour) {
  char text[64];
  std::snprintf(text, sizeof text, "%d, %d, %d, %d", colour.Red(), colour.Green(), colour.Blue(),
                colour.Alpha());
  return text;
}

std::string FormatInt(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  return text;
}

void ReadStyle(const char* boldText, const char* colourText, bool& bold, wxColour& colour) {
  bold = IsTrueIgnoringCase(boldText);
  ParseColourText(colourText, colour);
}

// A flags text that is one flag's name, what nearly every template carries,
// is read as it is; any other goes through the template's own reading.
void ReadTemplateFlags(CGameObjectTemplate& tmpl, const char* text) {
  for (const STemplateFlagInfo& flag : GetTemplateFlagTable()) {
    if (flag.value != TEMPLATE_EXPORT_TO && SameName(flag.name, text)) {
      tmpl.AddFlags(flag.value);
      return;
    }
  }
  tmpl.ParseFlags(ToWx(text));
}

void LockProperty(CBaseProperty* property) {
  if (!property->IsDontExport()) property->SetPropertyFlags(PROPERTY_IS_GLOBAL);
}

void LoadObjectComponent(const pugi::xml_node& node, CComponentTemplate* component,
                         CGameObjectTemplate* tmpl) {
  // Values given as attributes named after the properties: looked for only
  // when the element has attributes besides its own two.
  const char* flags = nullptr;
  bool valueAttributes = false;
  for (pugi::xml_attribute attribute = node.first_attribute(); attribute;
       attribute = attribute.next_attribute()) {
    if (SameName(attribute.name(), "component_flags")) {
      // The first, as a look-up by name answers.
      if (flags == nullptr) flags = attribute.value();
    } else if (!SameName(attribute.name(), "name")) {
      valueAttributes = true;
    }
  }
  if (flags != nullptr && *flags != '\0') {
    if (std::strstr(flags, "IS_GLOBAL") != nullptr) tmpl->MarkComponentGlobal(component->GetId(), true);
    if (std::strstr(flags, "MUST_EXPAND") != nullptr) component->SetMustExpand(true);
  }
  if (valueAttributes) {
    for (const CBaseProperty* definition : component->GetProperties()) {
      const pugi::xml_attribute attribute = node.attribute(ToUtf8(definition->GetName()).c_str());
      if (attribute && *attribute.value() != '\0')
        tmpl->SetPropertyValue(definition->GetName(), component->GetName(), ToWx(attribute.value()));
    }
  }
  if (!tmpl->IsComponentGlobal(component)) return;
  for (const CBaseProperty* definition : component->GetProperties()) {
    CBaseProperty* property = tmpl->FindProperty(definition->GetName(), component->GetName());
    if (property == nullptr) continue;  // AddComponent copied every definition
    LockProperty(property);
    if (!property->IsArrayProperty()) continue;
    for (const CPropertiesContainer* element : property->GetElements())
      for (CBaseProperty* elementProperty : element->GetProperties()) LockProperty(elementProperty);
  }
}

// Names searched in order before the full look-up answers.
constexpr size_t kNamesSearchedInOrder = 8;
constexpr size_t kNamesKeptInOrder = 64;

StringId SLibraryRun::FindNameId(const char* text) {
  const size_t count = nameOrder.size();
  for (size_t step = 0; step < std::min(count, kNamesSearchedInOrder); ++step) {
    // nameNext is at most count: one wrap, no division.
    size_t i = nameNext + step;
    if (i >= count) i -= count;
    if (SameName(nameOrder[i].first.c_str(), text)) {
      nameNext = i + 1;
      return nameOrder[i].second;
    }
  }
  // Every known name compared already.
  if (count == nameIds.size() && count <= kNamesSearchedInOrder) return kNoStringId;
  const auto known = nameIds.find(std::string_view(text));
  return known == nameIds.end() ? kNoStringId : known->second;
}

void SLibraryRun::AddNameId(const char* text, StringId id) {
  if (nameIds.emplace(text, id).second && nameOrder.size() < kNamesKeptInOrder)
    nameOrder.emplace_back(text, id);
}

// Whether a property's name is a value's name text, answered for a text of
// ASCII characters only: any other is left to the look-up by id, which widens
// it first.
bool IsAsciiName(const wxString& name, const char* text) {
  const wchar_t* wide = name.wc_str();
  const size_t length = name.length();
  for (size_t i = 0; i < length; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == 0 || c >= 0x80 || static_cast<wchar_t>(c) != wide[i]) return false;
  }
  return text[length] == '\0';
}

// Whether no two of a component's property definitions share a name.
bool HasDistinctNames(const CComponentTemplate& component) {
  const auto& definitions = component.GetProperties();
  for (size_t i = 0; i < definitions.size(); ++i)
    for (size_t j = 0; j < i; ++j)
      if (definitions[i]->GetNameId() == definitions[j]->GetNameId()) return false;
  return true;
}

bool SLibraryRun::HasDistinctNamesKept(const CComponentTemplate& component) {
  for (const auto& [kept, distinct] : distinctNames)
    if (kept == &component) return distinct;
  const bool distinct = HasDistinctNames(component);
  if (distinctNames.size() < kNamesKeptInOrder) distinctNames.emplace_back(&component, distinct);
  return distinct;
}

// A component just opened in a template, its properties from position first:
// values are taken in order there when no other component of the template has
// its name and its definitions' names differ.
void SLibraryRun::OpenInOrder(const CGameObjectTemplate& tmpl, const CComponentTemplate& component,
                              size_t first) {
  inOrderTemplate = nullptr;
  size_t named = 0;
  for (const CComponentTemplate* held : tmpl.GetComponents())
    if (held == &component || held->GetName() == component.GetName()) ++named;
  if (named != 1 || !HasDistinctNamesKept(component)) return;
  inOrderTemplate = &tmpl;
  inOrderComponent = &component;
  inOrderNext = first;
}

// The value's property when its name was met before in this load: the
// template's property of that name id in the current component (as
// FindProperty answers for a named component); null when the full lookup must
// answer.
CBaseProperty* FindKnownLibraryProperty(SLibraryRun& run, const CGameObjectTemplate& tmpl,
                                        const CComponentTemplate& component, const char* nameText) {
  if (run.idComponent != &component) {
    if (const auto kept = run.componentIds.find(&component); kept != run.componentIds.end()) {
      run.componentId = kept->second;
    } else {
      const wxString& componentName = component.GetName();
      // No component, or any, reads differently: left to FindProperty.
      const bool special = componentName.empty() || CGameObjectTemplate::IsAnyComponent(componentName);
      run.componentId =
          special ? kNoStringId
                  : CStringManager::GetSingleton()->FindString(STRING_COMPONENT_NAME, componentName);
      // A name not interned yet is looked up again next time.
      if (run.componentId != kNoStringId) run.componentIds.emplace(&component, run.componentId);
    }
    run.idComponent = &component;
  }
  if (run.componentId == kNoStringId) return nullptr;
  const auto& properties = tmpl.GetProperties();
  const bool inOrder = run.inOrderTemplate == &tmpl && run.inOrderComponent == &component;
  if (inOrder && run.inOrderNext < properties.size() && *nameText != '\0') {
    CBaseProperty* next = properties[run.inOrderNext];
    if (next->GetComponentId() == run.componentId && IsAsciiName(next->GetName(), nameText)) {
      ++run.inOrderNext;
      return next;
    }
  }
  const StringId nameId = run.FindNameId(nameText);
  if (nameId == kNoStringId) return nullptr;
  for (size_t i = 0; i < properties.size(); ++i) {
    CBaseProperty* property = properties[i];
    if (property->GetNameId() == nameId && property->GetComponentId() == run.componentId) {
      if (inOrder) run.inOrderNext = i + 1;
      return property;
    }
  }
  return nullptr;
}

// The same for a value inside an array element, as the element's FindProperty
// answers: its property of that name id whose component is the element's name.
CBaseProperty* FindKnownElementProperty(SLibraryRun& run, const CPropertiesContainer& element,
                                        const char* nameText) {
  const StringId nameId = run.FindNameId(nameText);
  if (nameId == kNoStringId) return nullptr;
  const wxString& elementName = element.GetName();
  if (elementName.empty()) return nullptr;
  if (run.elementNameId == kNoStringId || elementName != run.elementName) {
    // A name not interned yet is no property's component: left to FindProperty.
    run.elementNameId = CStringManager::GetSingleton()->FindString(STRING_COMPONENT_NAME, elementName);
    if (run.elementNameId == kNoStringId) return nullptr;
    run.elementName = elementName;
  }
  for (CBaseProperty* property : element.GetProperties())
    if (property->GetNameId() == nameId && property->GetComponentId() == run.elementNameId) return property;
  return nullptr;
}

void ApplyLibraryValue(SLibraryRun& run, CGameObjectsManager& manager, CBaseProperty* property,
                       const char* valueText, const char* visible) {
  property->SetValueUtf8(valueText, run.valueText);
  if (property->IsArrayProperty()) property->AsArrayProperty()->ApplySize();
  if (*visible != '\0') property->SetVisible(SameName(visible, "true"));
  manager.PushProperty(property);
}

bool LoadSetProperty(SLibraryRun& run, CGameObjectsManager& manager, const pugi::xml_node& node) {
  static constexpr const char* kNames[] = {"name", "value", "visible"};
  const auto [nameText, valueText, visible] = AttributeValues(node, kNames);
  if (CGameObjectTemplate* tmpl = manager.GetCurrentTemplate()) {
    const CComponentTemplate* component = manager.GetCurrentComponent();
    if (component != nullptr) {
      const CPropertiesContainer* element = manager.GetTopElementDefinition();
      CBaseProperty* property = element == nullptr
                                    ? FindKnownLibraryProperty(run, *tmpl, *component, nameText)
                                    : FindKnownElementProperty(run, *element, nameText);
      if (property != nullptr) {
        ApplyLibraryValue(run, manager, property, valueText, visible);
        return true;
      }
    }
  }
  const wxString& name = AssignUtf8Text(run.valueName, nameText);
  CGameObjectTemplate* tmpl = manager.GetCurrentTemplate();
  if (name.empty()) {
    EditorLogWarning("Load Object Templates: SetProperty without name from object \"" +
                     (tmpl ? tmpl->GetName() : wxString()) + "\"");
    return false;
  }
  CComponentTemplate* component = manager.GetCurrentComponent();
  if (component == nullptr || tmpl == nullptr) {
    EditorLogWarning("Load Object Templates: SetProperty with name  \"" + name + "\" outside any component");
    return false;
  }
  CBaseProperty* property = nullptr;
  if (CPropertiesContainer* element = manager.GetTopElementDefinition()) {
    property = element->FindProperty(name);
    if (property != nullptr) run.AddNameId(nameText, property->GetNameId());
  } else {
    property = tmpl->FindProperty(name, component->GetName());
    // Found by the name's interned id: the text now stands for that id.
    if (property != nullptr) run.AddNameId(nameText, property->GetNameId());
  }
  if (property == nullptr) {
    EditorLogWarning("Load Object Templates: SetProperty with name  \"" + name + "\" without property");
    return false;
  }
  ApplyLibraryValue(run, manager, property, valueText, visible);
  return true;
}

void LoadObjectProperty(CGameObjectTemplate* tmpl, const pugi::xml_node& node) {
  const wxString name = Attribute(node, "name");
  const wxString type = Attribute(node, "type");
  if (name.empty()) {
    EditorLogWarning("Load Object Templates: Property without name from object \"" + tmpl->GetName() + "\"");
    return;
  }
  if (!IsPropertyType(type)) {
    EditorLogWarning("Load Object Templates: Invalid property type \"" + type + "\" from object " +
                     tmpl->GetName() + "\"");
    return;
  }
  CBaseProperty* property =
      CreateProperty(name, type, Attribute(node, "value"), Attribute(node, "flags"), Attribute(node, "unit"),
                     Attribute(node, "description"), Attribute(node, "visible"));
  if (property != nullptr) tmpl->AddProperty(property);
}

// The component a template's component element names, found once per load by
// its text; null, with the reader's warning, for a name no component has.
CComponentTemplate* FindTemplatesLibraryComponent(SLibraryRun& run, CGameObjectsManager& manager,
                                                  const char* nameText) {
  const size_t count = run.componentOrder.size();
  for (size_t step = 0; step < std::min(count, kNamesSearchedInOrder); ++step) {
    size_t i = run.componentNext + step;
    if (i >= count) i -= count;
    if (SameName(run.componentOrder[i].first.c_str(), nameText)) {
      run.componentNext = i + 1;
      return run.componentOrder[i].second;
    }
  }
  if (count < run.components.size() || count > kNamesSearchedInOrder) {
    if (const auto known = run.components.find(std::string_view(nameText)); known != run.components.end())
      return known->second;
  }
  const wxString& name = AssignUtf8Text(run.valueName, nameText);
  CComponentTemplate* component = manager.FindComponent(name);
  if (component == nullptr) {
    EditorLogWarning("Load Object Templates: Component \"" + name + "\" not defined ");
    return nullptr;
  }
  if (run.components.emplace(nameText, component).second && run.componentOrder.size() < kNamesKeptInOrder)
    run.componentOrder.emplace_back(nameText, component);
  return component;
}

void LoadScript(CGameObjectsManager& manager, const pugi::xml_node& node) {
  CBaseProperty* top = manager.GetTopProperty();
  if (top == nullptr || !top->IsScript()) return;
  const wxString name = ToWx(node.first_attribute().value());
  if (name.empty()) {
    EditorLogWarning("Load Object Templates: Script function without name in property \"" + top->GetName() +
                     "\"");
    return;
  }
  CScriptProperty* script = top->AsScript();
  // A template holds each function once: the one it saved replaces the one it
  // took over from its component (appending would add a copy at every save
  // and reload).
  if (node.first_child()) script->SetFunction(name, ToWx(node.first_child().value()));
  // The template's update step for this property: a locked script names its
  // functions after the template.
  if (CGameObjectTemplate* tmpl = manager.GetCurrentTemplate())
    if (script->HasPropertyFlags(PROPERTY_IS_GLOBAL)) script->SetOwnerId(tmpl->GetId());
}

void LoadObjectTemplatesNode(SLibraryRun& run, CGameObjectsManager& manager, const pugi::xml_node& node,
                             ELibraryElement element, int folder,
                             const std::shared_ptr<const wxString>& group);

// A child's kind, told once for its own reading; nullopt for a node that is no
// element. The document is parsed with the default options, which keep no
// declaration and no processing instruction, so a node with one of the
// library's names is an element: only the others are asked their type.
std::optional<ELibraryElement> ChildElementKind(const pugi::xml_node& child) {
  const ELibraryElement kind = ElementKind(child.name());
  if (kind == ELibraryElement::Other && child.type() != pugi::node_element) return std::nullopt;
  return kind;
}

void LoadChildElements(SLibraryRun& run, CGameObjectsManager& manager, const pugi::xml_node& node, int folder,
                       const std::shared_ptr<const wxString>& group);

// A value element ("p" or "setproperty"), most of what a library holds, read
// without the general element's frame: its value, then its children (the
// elements of an array) as any element's.
void LoadSetPropertyNode(SLibraryRun& run, CGameObjectsManager& manager, const pugi::xml_node& node,
                         int folder, const std::shared_ptr<const wxString>& group) {
  const bool pushedProperty = LoadSetProperty(run, manager, node);
  LoadChildElements(run, manager, node, folder, group);
  if (pushedProperty) manager.PopProperty();
}

void LoadChildElements(SLibraryRun& run, CGameObjectsManager& manager, const pugi::xml_node& node, int folder,
                       const std::shared_ptr<const wxString>& group) {
  for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
    const std::optional<ELibraryElement> kind = ChildElementKind(child);
    if (!kind) continue;
    if (*kind == ELibraryElement::SetProperty)
      LoadSetPropertyNode(run, manager, child, folder, group);
    else
      LoadObjectTemplatesNode(run, manager, child, *kind, folder, group);
  }
}

void LoadObjectTemplatesNode(SLibraryRun& run, CGameObjectsManager& manager, const pugi::xml_node& node,
                             ELibraryElement element, int folder,
                             const std::shared_ptr<const wxString>& group) {
  CTemplatesLayout& layout = run.layout;
  int childFolder = folder;
  // Children are in this element's group; a group element names its own
  // (the parent's text is shared, not copied, by every other element and
  // every template).
  std::shared_ptr<const wxString> groupName;
  const std::shared_ptr<const wxString>* childGroup = &group;
  CGameObjectTemplate* created = nullptr;
  CComponentTemplate* openedComponent = nullptr;
  bool pushedProperty = false;
  bool pushedElement = false;

  if (element == ELibraryElement::Object) {
    static constexpr const char* kNames[] = {
        "name", "flags", "id", "go_item_is_bold", "go_item_color", "lo_item_is_bold", "lo_item_color"};
    const auto [nameText, flags, id, goBold, goColour, loBold, loColour] = AttributeValues(node, kNames);
    const wxString& nameRead = AssignUtf8Text(run.valueName, nameText);
    if (CGameObjectTemplate* current = manager.GetCurrentTemplate()) {
      EditorLogWarning("Load Object Templates: Object template \"" + nameRead +
                       "\" is inside object template \"" + current->GetName());
    } else if (nameRead.empty()) {
      EditorLogWarning("Load Object Templates: Object Template without name");
    } else {
      created = new CGameObjectTemplate();
      created->SetName(nameRead);
      ReadTemplateFlags(*created, flags);
      const wxString& name = created->GetName();
      manager.SetCurrentTemplate(created);
      int value = -1;
      if (!AsciiToInt(id, value)) value = -1;
      created->SetId(value);
      created->SetLibraryIndex(manager.GetCurrentLibraryIndex());
      // The new template's own style, the default, shared rather than made again.
      STemplateItemStyle style = created->GetDisplayStyle();
      ReadStyle(goBold, goColour, style.goBold, style.goColour);
      ReadStyle(loBold, loColour, style.loBold, style.loColour);
      created->SetDisplayStyle(style);
      created->SetGroup(group);
      // One look-up of the name: the template it replaces is reported after.
      if (manager.AddTemplate(created))
        ShowErrorBox(wxString::Format("Object Already Exists %s !!!!", name), true);
      childFolder = layout.AppendTemplate(folder, name);
      layout.NoteTemplate(childFolder, created, manager.GetTemplates().Generation());
      if (created->IsRoot()) manager.SetRootTemplate(created);
    }
  } else if (element == ELibraryElement::Group) {
    groupName = std::make_shared<const wxString>(Attribute(node, "name"));
    childGroup = &groupName;
    if (groupName->empty()) EditorLogWarning("Load Object Templates: Group without name");
    childFolder = layout.FindItem(folder, *groupName);
    if (childFolder == CTemplatesLayout::kNone || !layout.IsFolder(childFolder))
      childFolder = layout.AppendFolder(folder, *groupName);
  } else if (element == ELibraryElement::Component) {
    const char* nameText = node.attribute("name").value();
    if (CGameObjectTemplate* tmpl = manager.GetCurrentTemplate()) {
      openedComponent = FindTemplatesLibraryComponent(run, manager, nameText);
      manager.SetCurrentComponent(openedComponent);
      if (openedComponent != nullptr) {
        const size_t first = tmpl->GetProperties().size();
        tmpl->AddComponent(openedComponent);
        LoadObjectComponent(node, openedComponent, tmpl);
        run.OpenInOrder(*tmpl, *openedComponent, first);
      }
    } else {
      EditorLogWarning("Load Object Templates: Component \"" + AssignUtf8Text(run.valueName, nameText) +
                       "\" is outside object template");
    }
  } else if (element == ELibraryElement::SetObject) {
    const wxString name = Attribute(node, "name");
    if (CGameObjectTemplate* tmpl = manager.GetCurrentTemplate())
      tmpl->AddChildName(name);
    else
      EditorLogWarning("Load Object Templates: SetObject \"" + name + "\" is outside object template");
  } else if (element == ELibraryElement::Property) {
    if (CGameObjectTemplate* tmpl = manager.GetCurrentTemplate())
      LoadObjectProperty(tmpl, node);
    else
      EditorLogWarning("Load Object Templates: Property \"" + Attribute(node, "name") +
                       "\" is outside object template");
  } else if (element == ELibraryElement::SetProperty) {
    pushedProperty = LoadSetProperty(run, manager, node);
  } else if (element == ELibraryElement::ElementArray) {
    if (CBaseProperty* top = manager.GetTopProperty()) {
      if (top->IsArrayProperty()) {
        const int index = LeadingInt(node.attribute("index").value());
        CArrayProperty* array = top->AsArrayProperty();
        if (index >= 0 && index < array->GetElementCount()) {
          manager.PushElementDefinition(array->GetElement(index));
          pushedElement = true;
        } else {
          EditorLogWarning(
              wxString::Format("Load Object Templates: Invalid element array index \"%d\"", index) +
              "\" for property \"" + top->GetName() + "\"");
        }
      } else {
        EditorLogWarning("Load Object Templates: Element array outside property array");
      }
    }
  } else if (element == ELibraryElement::Script) {
    LoadScript(manager, node);
  } else if (element == ELibraryElement::Objects) {
    const pugi::xml_attribute version = node.attribute("version");
    if (*version.value() == '\0')
      EditorLogWarning("Load Object Templates: invalid version");
    else
      manager.SetTemplatesVersion(static_cast<int16_t>(LeadingInt(version.value())));
  }

  LoadChildElements(run, manager, node, childFolder, *childGroup);

  if (pushedElement) manager.PopElementDefinition();
  if (pushedProperty) manager.PopProperty();
  if (openedComponent != nullptr || element == ELibraryElement::Component) {
    manager.SetCurrentComponent(nullptr);
    run.inOrderTemplate = nullptr;
  }
  if (created != nullptr) {
    for (CBaseProperty* property : created->GetProperties())
      if (property->HasSync(SYNC_SPRITE)) LoadBSpriteInfo(property, created, nullptr);
    manager.SetCurrentTemplate(nullptr);
  }
}

// What one save writes: the file's index and the templates written so far (a
// name reached twice in the layout is written once).
struct SSaveRun {
  int libraryIndex;
  std::set<const CGameObjectTemplate*> written;
};

void SaveTemplate(SSaveRun& run, const CGameObjectTemplate* tmpl, pugi::xml_node& parent) {
  if (tmpl == nullptr || tmpl->GetLibraryIndex() != run.libraryIndex) return;
  if (!run.written.insert(tmpl).second) return;
  tmpl->SaveXML(parent);
}

// The folders and templates below an item of the layout or of the tree, in
// their order: the layout's items are numbers, the tree's are its items
// (those without item data are skipped).
struct SLayoutItems {
  const CTemplatesLayout& layout;
  std::vector<int> Children(int item) const { return layout.GetChildren(item); }
  bool IsFolder(int item) const { return layout.IsFolder(item); }
  const wxString& Text(int item) const { return layout.GetText(item); }
};
struct STreeItems {
  const GameObjectsTree& tree;
  std::vector<wxTreeItemId> Children(const wxTreeItemId& item) const {
    std::vector<wxTreeItemId> children;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree.GetFirstChild(item, cookie); child.IsOk();
         child = tree.GetNextChild(item, cookie))
      if (tree.GetItemData(child) != nullptr) children.push_back(child);
    return children;
  }
  bool IsFolder(const wxTreeItemId& item) const { return tree.IsFolder(item); }
  wxString Text(const wxTreeItemId& item) const { return tree.GetItemText(item); }
};

template <class Items, class Item>
void SaveTemplatesGroup(CGameObjectsManager& manager, SSaveRun& run, const Items& items, const Item& item,
                        pugi::xml_node& element) {
  for (const Item& child : items.Children(item)) {
    if (items.IsFolder(child)) {
      pugi::xml_node group = element.append_child("group");
      group.append_attribute("name").set_value(ToUtf8(items.Text(child)).c_str());
      SaveTemplatesGroup(manager, run, items, child, group);
      if (!group.first_child()) element.remove_child(group);
    } else {
      SaveTemplate(run, manager.FindTemplate(items.Text(child)), element);
    }
  }
}

// Templates of the file that the layout does not hold (made after the load):
// written under a group of their group's name, so that none is lost.
void SaveTemplatesOutsideLayout(CGameObjectsManager& manager, SSaveRun& run, pugi::xml_node& objects) {
  for (const auto& [name, tmpl] : manager.GetTemplates()) {
    if (tmpl->GetLibraryIndex() != run.libraryIndex || run.written.count(tmpl) != 0) continue;
    pugi::xml_node parent = objects;
    const wxString& group = tmpl->GetGroup();
    if (!group.empty() && group != "Root") {
      const std::string groupName = ToUtf8(group);
      parent = objects.find_child_by_attribute("group", "name", groupName.c_str());
      if (!parent) {
        parent = objects.append_child("group");
        parent.append_attribute("name").set_value(groupName.c_str());
      }
    }
    SaveTemplate(run, tmpl, parent);
  }
}

struct SLibraryStringWriter : pugi::xml_writer {
  std::string bytes;
  void write(const void* data, size_t size) override { bytes.append(static_cast<const char*>(data), size); }
};

std::string ToFileSystemPath(const wxString& path) {
  std::string fsPath = ToUtf8(path);
  tbx::NormalizeSeparators(fsPath);
  return fsPath;
}

}  // namespace

CTemplatesLayout& GetTemplatesLayout() { return GetRun().layout; }

// ---- The game objects tree ----

void CGameObjectsManager::FillGameObjTree() {
  GameObjectsTree* tree = GetGameObjTree();
  if (tree == nullptr) return;
  tree->Freeze();
  tree->ResetTree();
  for (const auto& [name, pTemplate] : GetTemplates()) pTemplate->SetTreeItem(wxTreeItemId());
  CTemplatesLayout& layout = GetRun().layout;
  // The template of an item's text: as noted at this generation of the map,
  // else looked up and noted for the next fill.
  const uint64_t generation = GetTemplates().Generation();
  const auto templateOf = [&](int item, const wxString& text) {
    CGameObjectTemplate* found = nullptr;
    if (!layout.FindNotedTemplate(item, generation, found)) {
      found = FindTemplate(text);
      layout.NoteTemplate(item, found, generation);
    }
    return found;
  };
  std::vector<std::pair<int, wxTreeItemId>> pending{{CTemplatesLayout::kRoot, tree->GetRootItem()}};
  while (!pending.empty()) {
    const auto [from, to] = pending.back();
    pending.pop_back();
    for (int child : layout.GetChildren(from)) {
      const wxString& text = layout.GetText(child);
      wxTreeItemId made;
      if (layout.IsFolder(child)) {
        made = tree->AddFolderItem(to, text);
      } else if (CGameObjectTemplate* pTemplate = templateOf(child, text)) {
        // A later template of the same name holds the name; the earlier
        // keeps its place in the tree.
        made = tree->AddTemplateItem(to, text, *pTemplate);
        pTemplate->SetTreeItem(made);
      } else {
        made = tree->AddTemplateItem(to, text);
      }
      if (!layout.GetChildren(child).empty()) pending.emplace_back(child, made);
    }
  }
  // Templates entered without the reader.
  for (const auto& [name, pTemplate] : GetTemplates())
    if (!pTemplate->GetTreeItem().IsOk())
      pTemplate->SetTreeItem(tree->AddTemplateItem(tree->GetRootItem(), *pTemplate));
  tree->Thaw();
}

// ---- Reading ----

void CGameObjectsManager::LoadObjectTemplates(int libraryIndex) {
  SLibraryRun& run = GetRun();
  // An empty templates map means a new load of the solution's libraries.
  if (GetTemplates().empty()) run.layout.Reset();
  run.unreadFiles.erase(libraryIndex);
  run.writtenForms.erase(libraryIndex);
  run.ForgetLoadLookups();

  const wxString path = GetTemplatesLibraryPath(libraryIndex);
  pugi::xml_document document;
  const pugi::xml_parse_result result =
      path.empty()
          ? pugi::xml_parse_result()
          : document.load_file(ToFileSystemPath(path).c_str(), pugi::parse_default, pugi::encoding_auto);
  if (!result) {
    SetTemplatesVersion(-1);
    run.unreadFiles.insert(libraryIndex);
    EditorLogWarning("Load Object Templates: invalid file \"" + path + "\"");
    return;
  }
  SetCurrentTemplate(nullptr);
  SetCurrentComponent(nullptr);
  ClearReadStacks();
  SetCurrentLibraryIndex(libraryIndex);
  const pugi::xml_node first = document.first_child();
  LoadObjectTemplatesNode(run, *this, first, ElementKind(first.name()), CTemplatesLayout::kRoot,
                          std::make_shared<const wxString>("Root"));
  SetCurrentTemplate(nullptr);
  SetCurrentComponent(nullptr);
  ClearReadStacks();
}

// ---- Writing ----

namespace {

// The bytes SaveObjectTemplates writes for that library now. A save clears
// the tree's filter, which also sorts its groups; a look at what a save would
// write leaves the tree as the user sees it unless a filter hides items.
std::string WriteTemplatesLibraryBytes(CGameObjectsManager& manager, int libraryIndex, bool saving) {
  manager.SetCurrentLibraryIndex(libraryIndex);
  // Property values go out in the short "p" form.
  const ESaveState previousState = manager.GetSaveState();
  manager.SetSaveState(ESS_TEMPLATES);

  pugi::xml_document document;
  pugi::xml_node objects = document.append_child("objects");
  objects.append_attribute("version").set_value(FormatInt(manager.GetTemplatesVersion()).c_str());
  SSaveRun saveRun{libraryIndex, {}};
  if (GameObjectsTree* tree = manager.GetGameObjTree()) {
    // Every item must be in the tree that is written.
    if (saving || tree->IsFiltering()) tree->SetFilter(wxString());
    SaveTemplatesGroup(manager, saveRun, STreeItems{*tree}, tree->GetRootItem(), objects);
  } else {
    SaveTemplatesGroup(manager, saveRun, SLayoutItems{GetRun().layout}, CTemplatesLayout::kRoot, objects);
  }
  SaveTemplatesOutsideLayout(manager, saveRun, objects);
  manager.SetSaveState(previousState);

  SLibraryStringWriter writer;
  document.save(writer, "\t", pugi::format_indent, pugi::encoding_utf8);
  return std::move(writer.bytes);
}

}  // namespace

void NoteObjectTemplatesAsRead(CGameObjectsManager& manager) {
  SLibraryRun& run = GetRun();
  run.writtenForms.clear();
  if (!manager.AreTemplatesLoaded()) return;
  const int current = manager.GetCurrentLibraryIndex();
  for (int i = 0; i < static_cast<int>(manager.GetLibraryFiles().templatesFiles.size()); ++i)
    if (run.unreadFiles.count(i) == 0) run.writtenForms[i] = WriteTemplatesLibraryBytes(manager, i, false);
  manager.SetCurrentLibraryIndex(current);
}

bool AreObjectTemplatesAsRead(CGameObjectsManager& manager, int libraryIndex) {
  const SLibraryRun& run = GetRun();
  const auto noted = run.writtenForms.find(libraryIndex);
  if (noted == run.writtenForms.end() || !manager.AreTemplatesLoaded()) return false;
  const int current = manager.GetCurrentLibraryIndex();
  const bool same = WriteTemplatesLibraryBytes(manager, libraryIndex, false) == noted->second;
  manager.SetCurrentLibraryIndex(current);
  return same;
}

bool CGameObjectsManager::SaveObjectTemplates(int libraryIndex) {
  if (!AreTemplatesLoaded()) {
    ShowErrorBox("Templates Not Loaded !!! Cannot Save !!!", false);
    return false;
  }
  const wxString path = GetTemplatesLibraryPath(libraryIndex);
  if (path.empty()) {
    EditorLogError("SAVE Game Objects Library  : CANNOT CREATE FILE!!!");
    return false;
  }
  // The file was not read, so none of its templates are loaded: writing it
  // would replace the user's library with an empty one.
  if (GetRun().unreadFiles.count(libraryIndex) != 0) {
    EditorLogError("SAVE Game Objects Library  : \"" + path +
                   "\" could not be read when the solution was opened; it is not saved.");
    return false;
  }
  std::string bytes = WriteTemplatesLibraryBytes(*this, libraryIndex, true);
  if (!platform::files::ReplaceFile(ToFileSystemPath(path), bytes.data(), bytes.size())) {
    const int error = platform::files::GetLastErrorCode();
    EditorLogError("SAVE Game Objects Library  : CANNOT CREATE FILE!!!" + FileFailureText(path, error));
    return false;
  }
  GetRun().writtenForms[libraryIndex] = std::move(bytes);
  EditorLogMessage("SAVE: Saved \"" + path + "\"");
  return true;
}

void CGameObjectTemplate::SaveXML(pugi::xml_node& parent) const {
  pugi::xml_node object = parent.append_child("object");
  object.append_attribute("name").set_value(ToUtf8(m_name).c_str());
  const wxString flags = GetFlagsText();
  if (!flags.empty()) object.append_attribute("flags").set_value(ToUtf8(flags).c_str());
  object.append_attribute("id").set_value(FormatInt(m_id).c_str());
  object.append_attribute("go_item_is_bold").set_value(m_itemStyle.goBold ? "true" : "false");
  object.append_attribute("go_item_color").set_value(FormatLibraryColour(m_itemStyle.goColour).c_str());
  object.append_attribute("lo_item_is_bold").set_value(m_itemStyle.loBold ? "true" : "false");
  object.append_attribute("lo_item_color").set_value(FormatLibraryColour(m_itemStyle.loColour).c_str());
  for (const wxString& child : m_childNames)
    object.append_child("setobject").append_attribute("name").set_value(ToUtf8(child).c_str());
  for (CComponentTemplate* component : m_components) SaveComponentXML(object, component);
  SaveOwnPropertiesXML(object);
}

void CGameObjectTemplate::SaveComponentXML(pugi::xml_node& parent, CComponentTemplate* component) const {
  pugi::xml_node node = parent.append_child("component");
  node.append_attribute("name").set_value(ToUtf8(component->GetName()).c_str());
  std::string flags;
  if (IsComponentGlobal(component)) flags = "IS_GLOBAL";
  if (component->MustExpand()) flags += flags.empty() ? "MUST_EXPAND" : ", MUST_EXPAND";
  if (!flags.empty()) node.append_attribute("component_flags").set_value(flags.c_str());
  for (const CBaseProperty* property : m_properties)
    if (property->GetComponentName() == component->GetName()) SavePropertyXML(property, node);
}

void CGameObjectTemplate::SaveOwnPropertiesXML(pugi::xml_node& parent) const {
  for (const CBaseProperty* property : m_properties) {
    if (!property->GetComponentName().empty()) continue;
    pugi::xml_node node = parent.append_child("property");
    node.append_attribute("type").set_value(ToUtf8(GetPropertyTypeName(property->GetType())).c_str());
    node.append_attribute("name").set_value(ToUtf8(property->GetName()).c_str());
    wxString value;
    property->GetValueString(value);
    node.append_attribute("value").set_value(ToUtf8(value).c_str());
    const wxString flags = FormatPropertyFlags(*property);
    if (!flags.empty()) node.append_attribute("flags").set_value(ToUtf8(flags).c_str());
    if (!property->GetDescription().empty())
      node.append_attribute("description").set_value(ToUtf8(property->GetDescription()).c_str());
  }
}
