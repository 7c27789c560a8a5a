// An enumeration of the components library: a named list of value texts, with
// flags and, when asked for, an explicit integer constant per value.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <wx/string.h>

enum EEnumFlag : int {
  ENUM_USE_ANIMS = 0x01,
  ENUM_USE_NODES = 0x02,
  ENUM_USE_FILE = 0x04,
  ENUM_DONT_EXPORT = 0x08,
  ENUM_WITH_CONST_VALUE = 0x10,
  ENUM_CANNOT_EDIT = 0x20,
  ENUM_DONT_SAVE = 0x40
};

class CEnumDefinition {
 public:
  explicit CEnumDefinition(const wxString& name);

  const wxString& GetName() const { return m_name; }
  int GetFlags() const { return m_flags; }
  bool HasFlags(int bits) const { return (m_flags & bits) != 0; }
  void AddFlags(int bits) { m_flags |= bits; }
  const wxString& GetValueText() const { return m_valueText; }
  void SetValueText(const wxString& text) { m_valueText = text; }

  int GetValueCount() const { return static_cast<int>(m_values.size()); }
  // Empty for an index outside the list.
  const wxString& GetValue(int index) const;
  const std::vector<wxString>& GetValues() const { return m_values; }
  // Equal values may repeat.
  void AddValue(const wxString& value);
  void ClearValues() { m_values.clear(); }
  // The first exact match, -1 when none.
  int IndexOfValue(const wxString& value) const;
  // Appends the value when it is not in the list, then stores its constant.
  void SetConstValue(const wxString& value, int constant);
  // With WITH_CONST_VALUE the stored constant; otherwise the position.
  int GetConstValueAt(int index) const;
  int GetConstValue(const wxString& value) const;
  // True when a constant is stored for the value.
  bool HasConstValue(const wxString& value) const;

  // Comma-separated names; unknown names are ignored, bits only added.
  void ParseFlags(const wxString& text);
  // The names of the set bits joined by ", "; empty when none.
  void FormatFlags(wxString& out) const;

  // The game-side "enum E<name>" block; nothing with DONT_EXPORT.
  void WriteHeader(std::string& out) const;

 private:
  wxString m_name;
  std::vector<wxString> m_values;
  int m_flags;
  wxString m_valueText;
  std::map<wxString, int> m_constValues;
};

// The values of an enum text file: with a pattern that compiles as an
// extended regular expression, the sub-match number matchIndex (0 the whole
// match) of every line that matches, read in pieces of at most 1022
// characters; otherwise every blank-separated word (at most 1023 characters
// each). Empty matches are left out.
void ReadEnumFileValues(const std::string& bytes, const wxString& pattern, int matchIndex,
                        std::vector<wxString>& values);
