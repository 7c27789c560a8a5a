// The call-tip index of the script editor: function signatures and their
// descriptions, read from API texts of lines like
// "SpawnEnemy(int id) - spawns one enemy", looked up by function name.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform::textedit {

class CCallTipIndex {
 public:
  // Replaces the index with the entries of the texts, in order. A line is an
  // entry when it starts (after blanks) with a name of letters, digits, '_',
  // '.' or ':' directly followed by '('; other lines, lines that are not
  // UTF-8 and lines holding control characters are skipped. Entries of the
  // same name are kept together, in the order read.
  void Rebuild(const std::vector<std::string>& texts);
  void Clear() { mEntries.clear(); }

  // The tip of a name: its entries' lines joined by "\n"; empty when unknown.
  std::string Find(std::string_view name) const;
  std::size_t Size() const { return mEntries.size(); }

 private:
  struct SEntry {
    std::string name;
    std::string line;
    std::size_t order;
  };
  void AddText(std::string_view text);
  std::vector<SEntry> mEntries;  // sorted by name, then by order read
};

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates).
bool IsUtf8(std::string_view text);

}  // namespace platform::textedit
