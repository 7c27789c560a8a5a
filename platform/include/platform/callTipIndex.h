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
  void Clear() {
    mEntries.clear();
    mLines.clear();
    mSlots.clear();
  }

  // The tip of a name: its entries' lines joined by "\n"; empty when unknown.
  std::string Find(std::string_view name) const;
  std::size_t Size() const { return mEntries.size(); }

 private:
  // Offsets into mLines, which holds every entry's line; the name is the
  // line's start. Entries of one name form a chain in the order read, from
  // the first one, which the hash table points at.
  struct SEntry {
    std::size_t offset;
    std::size_t nameLength;
    std::size_t lineLength;
    std::size_t next = 0;  // index + 1 of the next entry of the name; 0: none
    std::size_t last = 0;  // of a chain's first entry: index of the chain's last
  };
  std::string_view NameOf(const SEntry& entry) const { return {mLines.data() + entry.offset, entry.nameLength}; }
  void AddText(std::string_view text);
  // The slot of the name: the one holding its chain, or the empty one to take.
  std::size_t SlotOf(std::string_view name) const;
  std::string mLines;
  std::vector<SEntry> mEntries;     // in the order read
  std::vector<std::size_t> mSlots;  // open addressing; index + 1 of a chain's first entry, 0: empty
};

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates).
bool IsUtf8(std::string_view text);

}  // namespace platform::textedit
