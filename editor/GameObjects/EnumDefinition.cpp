// Enumerations of the components library: values, constants and flag texts.
#include "GameObjects/EnumDefinition.h"

namespace {
struct SEnumFlagName {
  const char* name;
  int bit;
};

// In bit order, which is also the written order.
const SEnumFlagName kEnumFlagNames[] = {
    {"USE_ANIMS", ENUM_USE_ANIMS},
    {"USE_NODES", ENUM_USE_NODES},
    {"USE_FILE", ENUM_USE_FILE},
    {"DONT_EXPORT", ENUM_DONT_EXPORT},
    {"WITH_CONST_VALUE", ENUM_WITH_CONST_VALUE},
    {"CANNOT_EDIT", ENUM_CANNOT_EDIT},
    {"DONT_SAVE", ENUM_DONT_SAVE},
};
}  // namespace

CEnumDefinition::CEnumDefinition(const wxString& name) : m_name(name), m_flags(0) { m_values.reserve(32); }

const wxString& CEnumDefinition::GetValue(int index) const {
  // The shared empty text lets the method return a reference for a bad index too. A reference to a
  // real value lasts only until the list is changed.
  static const wxString empty;
  return index >= 0 && index < GetValueCount() ? m_values[index] : empty;
}

void CEnumDefinition::AddValue(const wxString& value) { m_values.push_back(value); }

int CEnumDefinition::IndexOfValue(const wxString& value) const {
  for (size_t i = 0; i < m_values.size(); ++i) {
    if (m_values[i] == value) return static_cast<int>(i);
  }
  return -1;
}

void CEnumDefinition::SetConstValue(const wxString& value, int constant) {
  // A second call for the same text keeps its position and only replaces the constant. Constants
  // are keyed by text, so repeated values share one.
  if (IndexOfValue(value) < 0) AddValue(value);
  m_constValues[value] = constant;
}

int CEnumDefinition::GetConstValueAt(int index) const {
  if (HasFlags(ENUM_WITH_CONST_VALUE)) return GetConstValue(GetValue(index));
  return index >= 0 && index < GetValueCount() ? index : 0;
}

// This and GetConstValueAt call each other, and the flag ends it after one hop. Without the flag,
// "Green" in {"Red", "Green"} gives position 1; an unknown text gives -1, which becomes 0, the
// same answer as for "Red".
int CEnumDefinition::GetConstValue(const wxString& value) const {
  if (!HasFlags(ENUM_WITH_CONST_VALUE)) return GetConstValueAt(IndexOfValue(value));
  auto it = m_constValues.find(value);
  return it == m_constValues.end() ? 0 : it->second;
}

bool CEnumDefinition::HasConstValue(const wxString& value) const {
  return m_constValues.find(value) != m_constValues.end();
}

// "USE_FILE, DONT_SAVE" adds 0x04 and 0x40, so flags of 0 become 0x44, and FormatFlags writes the
// same text back. Blanks around a name are trimmed, but case must match.
void CEnumDefinition::ParseFlags(const wxString& text) {
  if (text.empty()) return;
  size_t start = 0;
  for (;;) {
    size_t end = text.find(',', start);
    wxString item = text.substr(start, end == wxString::npos ? wxString::npos : end - start);
    item.Trim(true).Trim(false);
    for (const SEnumFlagName& flag : kEnumFlagNames) {
      if (item == flag.name) m_flags |= flag.bit;
    }
    if (end == wxString::npos) break;
    start = end + 1;
  }
}

void CEnumDefinition::FormatFlags(wxString& out) const {
  out.clear();
  for (const SEnumFlagName& flag : kEnumFlagNames) {
    if ((m_flags & flag.bit) == 0) continue;
    if (!out.empty()) out += ", ";
    out += flag.name;
  }
}
