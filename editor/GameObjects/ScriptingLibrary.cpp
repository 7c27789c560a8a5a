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

// Room grows by doubling, at least 8 entries.
template <typename T>
void Append(std::vector<T>& list, T value) {
  if (list.size() == list.capacity()) list.reserve(std::max<size_t>(8, list.capacity() * 2));
  list.push_back(std::move(value));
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
    if (!m_currentDeclaration.empty()) {
      Append(m_declarations, m_currentDeclaration);
      m_currentDeclaration.clear();
    }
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
    if (IsElement(node, "script_functions")) {
      m_inScriptSection = true;
      m_inGameSection = false;
    } else if (IsElement(node, "game_functions")) {
      m_inScriptSection = false;
      m_inGameSection = true;
    } else if (IsElement(node, "function")) {
      StartScriptFunction(node);
    } else if (IsElement(node, "param")) {
      AddScriptParameter(node);
    }
    // Children are pushed last first so that the first is visited first.
    for (pugi::xml_node child = node.last_child(); child; child = child.previous_sibling())
      stack.push_back({child, false});
  }
}

void CGameObjectsManager::StartScriptFunction(const pugi::xml_node& function) {
  m_parameterCounter = 0;
  if (!m_currentDeclaration.empty()) {
    Append(m_declarations, std::move(m_currentDeclaration));
    m_currentDeclaration.clear();
    // The next declaration is about as long: its room is taken at once
    // rather than grown piece by piece.
    m_currentDeclaration.reserve(m_declarations.back().length());
  }
  // Names are nearly always plain ASCII, widened without the converter.
  wxString name;
  AssignUtf8Text(name, function.attribute("name").value());
  if (m_declarations.empty()) m_currentDeclaration = L'\n';
  m_currentDeclaration << name << L'(';
  if (!m_inScriptSection && !m_inGameSection) {
    EditorLogWarning("Load Scripting Library: Function \"" + name + "\" is outside scripting");
  } else if (name.empty()) {
    EditorLogWarning("Load Scripting Library: Function without name");
  } else if (m_inScriptSection) {
    Append(m_scriptFunctions, SScriptLibraryFunction{std::move(name), m_scriptCounter++});
  } else {
    Append(m_gameFunctions, std::move(name));
  }
}

// The parameter's text, its pieces plain ASCII as nearly every library's
// are, is widened straight into the declaration; any other text is put
// together in UTF-8 and converted once, so a parameter whose text is no
// UTF-8 adds nothing, separator included.
void CGameObjectsManager::AddScriptParameter(const pugi::xml_node& param) {
  const bool separated = m_parameterCounter > 0;
  ++m_parameterCounter;
  const std::string_view type = param.attribute("type").value();
  const std::string_view name = param.attribute("name").value();
  const std::string_view description = param.attribute("description").value();
  const auto ascii = [](std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  };
  if (ascii(type) && ascii(name) && ascii(description)) {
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
  static const wxString closing(L")\n");
  if (m_currentDeclaration.EndsWith(closing) &&
      m_currentDeclaration.find(closing) == m_currentDeclaration.size() - closing.size())
    return;  // already closed once, and nowhere else
  // Every earlier closing goes, in place; the search goes on where the cut
  // was, so two pieces that meet there are not taken for one.
  for (size_t at = m_currentDeclaration.find(closing); at != wxString::npos;
       at = m_currentDeclaration.find(closing, at))
    m_currentDeclaration.erase(at, closing.size());
  m_currentDeclaration += closing;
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
