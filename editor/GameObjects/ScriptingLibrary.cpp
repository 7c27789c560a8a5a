// The scripting library (script functions, game functions and their
// declarations) and the strings library: the script editor's vocabulary.
#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Components/BaseProperty.h"
#include "GameObjects/GameObjectsManager.h"
#include "GameObjects/LibraryXml.h"
#include "LogManager/LogManager.h"
#include "platform/textEdit.h"

namespace {

bool LoadXml(pugi::xml_document& document, const wxString& path) {
  return document.load_file(path.utf8_string().c_str(), pugi::parse_default, pugi::encoding_auto);
}

// wxString has no move: entries change places by swapping, which hands over
// the text's storage instead of copying it.
void SwapEntries(wxString& a, wxString& b) { a.swap(b); }
void SwapEntries(SScriptLibraryFunction& a, SScriptLibraryFunction& b) {
  a.name.swap(b.name);
  std::swap(a.index, b.index);
}

// A new empty entry at the end. Room grows by doubling, at least 8 entries;
// the entries already there are swapped into the new room, not copied.
template <typename T>
T& AppendEntry(std::vector<T>& list) {
  if (list.size() == list.capacity()) {
    std::vector<T> room;
    room.reserve(std::max<size_t>(8, list.capacity() * 2));
    room.resize(list.size());
    for (size_t i = 0; i < list.size(); ++i) SwapEntries(room[i], list[i]);
    list.swap(room);
  }
  return list.emplace_back();
}

// The text's extent (a missing text is empty) and whether it is plain
// ASCII, from one pass.
bool ScanText(const char* text, std::string_view& view) {
  if (text == nullptr) {
    view = {};
    return true;
  }
  unsigned char bits = 0;
  size_t length = 0;
  for (; text[length] != '\0'; ++length) bits |= static_cast<unsigned char>(text[length]);
  view = std::string_view(text, length);
  return bits < 0x80;
}

// The elements the walk acts on, told apart once per element.
enum class EScriptingElement { Other, ScriptFunctions, GameFunctions, Function, Param };

EScriptingElement ScriptingElementKind(const pugi::xml_node& node) {
  if (node.type() != pugi::node_element) return EScriptingElement::Other;
  const char* name = node.name();
  switch (name[0]) {
    case 'f':
      if (SameName(name, "function")) return EScriptingElement::Function;
      break;
    case 'p':
      if (SameName(name, "param")) return EScriptingElement::Param;
      break;
    case 's':
      if (SameName(name, "script_functions")) return EScriptingElement::ScriptFunctions;
      break;
    case 'g':
      if (SameName(name, "game_functions")) return EScriptingElement::GameFunctions;
      break;
    default:
      break;
  }
  return EScriptingElement::Other;
}

// The decimal "count"; missing or not a number is 0, a count too large for
// the type is the largest.
long long ParseCount(const char* text) {
  long long count = 0;
  const char* end = text + std::strlen(text);
  const auto [ptr, error] = std::from_chars(text, end, count);
  if (error == std::errc::result_out_of_range && ptr == end)
    return text[0] == '-' ? 0 : std::numeric_limits<long long>::max();
  if (error != std::errc() || ptr != end || ptr == text) return 0;
  return count;
}

// The index N of an attribute named "valueN" as the "%s%d" key writes it, or -1.
long long ValueIndex(const char* name) {
  if (std::strncmp(name, "value", 5) != 0) return -1;
  const char* digits = name + 5;
  const char* end = digits + std::strlen(digits);
  if (digits == end || (digits[0] == '0' && end - digits > 1)) return -1;
  long long index = 0;
  const auto [ptr, error] = std::from_chars(digits, end, index);
  if (error != std::errc() || ptr != end) return -1;
  return index;
}

// The highest value index a "stringwarray" may fill up to: every missing
// value before a present one stays as a blank, so one far index would
// otherwise cost that many blanks.
constexpr long long kMaxStringValueIndex = 65535;

// Values 0 to count - 1 of one "stringwarray", a missing one empty. Values
// past the highest one present add nothing, so a huge count costs nothing; a
// value past kMaxStringValueIndex is left out with a warning.
void AppendStringValues(const pugi::xml_node& array, wxString& words) {
  const long long count = ParseCount(array.attribute("count").value());
  std::vector<std::pair<long long, const char*>> values;
  bool tooFar = false;
  for (pugi::xml_attribute attribute : array.attributes()) {
    const long long index = ValueIndex(attribute.name());
    if (index < 0 || index >= count) continue;
    if (index > kMaxStringValueIndex) {
      tooFar = true;
      continue;
    }
    values.emplace_back(index, attribute.value());
  }
  if (tooFar)
    EditorLogWarning(wxString::Format("Load String Library: values past value%lld are left out", kMaxStringValueIndex));
  // The first attribute of a name is the one a look-up by that name finds.
  std::stable_sort(values.begin(), values.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  long long next = 0;
  for (const auto& [index, value] : values) {
    if (index < next) continue;
    for (; next < index; ++next) words += ' ';
    words += wxString::FromUTF8(value);
    words += ' ';
    next = index + 1;
  }
}

// Where the first ")" and line break at or after `from` starts, or npos: the
// declaration's closing.
size_t FindClosing(const wxString& text, size_t from) {
  const wchar_t* data = text.wc_str();
  const size_t length = text.length();
  while (from + 1 < length) {
    const wchar_t* bracket = std::char_traits<wchar_t>::find(data + from, length - 1 - from, L')');
    if (bracket == nullptr) break;
    const size_t at = static_cast<size_t>(bracket - data);
    if (data[at + 1] == L'\n') return at;
    from = at + 1;
  }
  return wxString::npos;
}

}  // namespace

void CGameObjectsManager::ClearScriptingLibrary() {
  m_scriptFunctions.clear();
  m_gameFunctions.clear();
  m_declarations.clear();
}

void CGameObjectsManager::ClearStringLibrary() { m_stringWords.clear(); }

void CGameObjectsManager::LoadScriptingLibrary(const wxString& folder, const std::vector<wxString>& files) {
  m_inScriptSection = false;
  m_inGameSection = false;
  m_scriptCounter = 0;
  m_parameterCounter = 0;
  m_gameFunctionWords.clear();
  m_currentDeclaration.clear();
  for (const wxString& name : files) {
    pugi::xml_document document;
    if (!LoadXml(document, folder + name)) {
      EditorLogWarning("Load Scripting Library: invalid file \"" + name + "\"");
      return;
    }
    WalkScriptingLibrary(document);
    if (!m_currentDeclaration.empty()) AppendEntry(m_declarations).swap(m_currentDeclaration);
  }
  m_gameFunctionWords.reserve(m_gameFunctions.size() * 16);
  for (const wxString& name : m_gameFunctions) m_gameFunctionWords << name << L' ';
  m_gameFunctionKeywords = m_gameFunctionWords.utf8_string();
  SetLuaGameFunctionKeywords(m_gameFunctionKeywords.c_str());
}

// Depth first in document order; each node's closing step runs after its
// children. An explicit stack keeps deep documents off the machine stack.
void CGameObjectsManager::WalkScriptingLibrary(const pugi::xml_node& document) {
  struct SVisit {
    pugi::xml_node node;
    bool childrenDone;
  };
  std::vector<SVisit> stack{{document, false}};
  while (!stack.empty()) {
    SVisit& visit = stack.back();
    if (visit.childrenDone) {
      stack.pop_back();
      CloseDeclaration();
      continue;
    }
    visit.childrenDone = true;
    const pugi::xml_node node = visit.node;
    switch (ScriptingElementKind(node)) {
      case EScriptingElement::ScriptFunctions:
        m_inScriptSection = true;
        m_inGameSection = false;
        break;
      case EScriptingElement::GameFunctions:
        m_inScriptSection = false;
        m_inGameSection = true;
        break;
      case EScriptingElement::Function:
        StartScriptFunction(node);
        break;
      case EScriptingElement::Param:
        AddScriptParameter(node);
        break;
      case EScriptingElement::Other:
        break;
    }
    // Children are pushed last first so that the first is visited first.
    for (pugi::xml_node child = node.last_child(); child; child = child.previous_sibling())
      stack.push_back({child, false});
  }
}

void CGameObjectsManager::StartScriptFunction(const pugi::xml_node& function) {
  m_parameterCounter = 0;
  if (!m_currentDeclaration.empty()) {
    AppendEntry(m_declarations).swap(m_currentDeclaration);
    // The next declaration is about as long: its room is taken at once
    // rather than grown piece by piece.
    m_currentDeclaration.reserve(m_declarations.back().length());
  }
  // Names are nearly always plain ASCII, widened without the converter.
  wxString name;
  // The name nearly always comes first: the first attribute of that name.
  const pugi::xml_attribute first = function.first_attribute();
  AssignUtf8Text(
      name, first && SameName(first.name(), "name") ? first.value() : function.attribute("name").value());
  if (m_declarations.empty()) m_currentDeclaration = L'\n';
  m_currentDeclaration << name << L'(';
  if (!m_inScriptSection && !m_inGameSection) {
    EditorLogWarning("Load Scripting Library: Function \"" + name + "\" is outside scripting");
  } else if (name.empty()) {
    EditorLogWarning("Load Scripting Library: Function without name");
  } else if (m_inScriptSection) {
    SScriptLibraryFunction& entry = AppendEntry(m_scriptFunctions);
    entry.name.swap(name);
    entry.index = m_scriptCounter++;
  } else {
    AppendEntry(m_gameFunctions).swap(name);
  }
}

// The parameter's text, its pieces plain ASCII as nearly every library's
// are, is widened straight into the declaration; any other text is put
// together in UTF-8 and converted once, so a parameter whose text is no
// UTF-8 adds nothing, separator included.
void CGameObjectsManager::AddScriptParameter(const pugi::xml_node& param) {
  const bool separated = m_parameterCounter > 0;
  ++m_parameterCounter;
  // One pass over the attributes; the first of each name counts, as a
  // look-up by name finds it.
  const char* typeText = nullptr;
  const char* nameText = nullptr;
  const char* descriptionText = nullptr;
  for (pugi::xml_attribute attribute = param.first_attribute(); attribute;
       attribute = attribute.next_attribute()) {
    const char* key = attribute.name();
    const char** slot = nullptr;
    switch (key[0]) {
      case 't':
        if (SameName(key, "type")) slot = &typeText;
        break;
      case 'n':
        if (SameName(key, "name")) slot = &nameText;
        break;
      case 'd':
        if (SameName(key, "description")) slot = &descriptionText;
        break;
      default:
        break;
    }
    if (slot != nullptr && *slot == nullptr) *slot = attribute.value();
  }
  std::string_view type;
  std::string_view name;
  std::string_view description;
  // Every text is scanned: the other path needs all three extents.
  const bool typeAscii = ScanText(typeText, type);
  const bool nameAscii = ScanText(nameText, name);
  const bool descriptionAscii = ScanText(descriptionText, description);
  if (typeAscii && nameAscii && descriptionAscii) {
    if (separated) m_currentDeclaration += L", ";
    AppendAscii(m_currentDeclaration, type);
    m_currentDeclaration += L' ';
    AppendAscii(m_currentDeclaration, name);
    if (!description.empty()) {
      m_currentDeclaration += L"/*";
      AppendAscii(m_currentDeclaration, description);
      m_currentDeclaration += L"*/";
    }
    return;
  }
  std::string text;
  if (separated) text = ", ";
  text += type;
  text += ' ';
  text += name;
  if (!description.empty()) {
    text += "/*";
    text += description;
    text += "*/";
  }
  m_currentDeclaration += wxString::FromUTF8(text.data(), text.size());
}

// The declaration ends in exactly one ")" and line break while parameters
// keep being added. Before the first function there is nothing to close.
void CGameObjectsManager::CloseDeclaration() {
  if (m_currentDeclaration.empty()) return;
  size_t at = FindClosing(m_currentDeclaration, 0);
  // The first closing at the very end: already closed once, and nowhere else.
  if (at != wxString::npos && at + 2 == m_currentDeclaration.length()) return;
  // Every earlier closing goes, in place; the search goes on where the cut
  // was, so two pieces that meet there are not taken for one.
  for (; at != wxString::npos; at = FindClosing(m_currentDeclaration, at)) m_currentDeclaration.erase(at, 2);
  m_currentDeclaration += L")\n";
}

void CGameObjectsManager::LoadStringLibrary(const wxString& path) {
  pugi::xml_document document;
  if (!LoadXml(document, path)) {
    EditorLogWarning("Load String Library: invalid file \"" + path + "\"");
    return;
  }
  m_stringWords.clear();
  // Document order without recursion: down to the first child, else on to
  // the next sibling of the nearest node that has one.
  pugi::xml_node node = document.first_child();
  while (node) {
    if (IsElement(node, "stringwarray")) AppendStringValues(node, m_stringWords);
    if (node.first_child()) {
      node = node.first_child();
      continue;
    }
    while (node && !node.next_sibling()) node = node.parent();
    if (node) node = node.next_sibling();
  }
  m_stringKeywords = m_stringWords.utf8_string();
  SetLuaStringKeywords(m_stringKeywords.c_str());
}
