// Builds and searches the call-tip index of the script editor.
#include "platform/callTipIndex.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>

namespace platform::textedit {

// Accepts text only when each sequence is complete, in its shortest form and within Unicode,
// surrogates excluded. Empty text passes.
bool IsUtf8(std::string_view text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t length = 0;
    unsigned min = 0;
    unsigned code = 0;
    // The lead byte gives the length, the smallest code that needs that length, and the top bits.
    // E2 82 AC has length 3 and code 2, which grows to 0x82 and then 0x20AC. A stray continuation
    // byte matches no case.
    if ((c & 0xE0) == 0xC0) {
      length = 2, min = 0x80, code = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      length = 3, min = 0x800, code = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      length = 4, min = 0x10000, code = c & 0x07;
    } else {
      return false;
    }
    // Checked before reading ahead, so a sequence cut off at the end fails instead of running past
    // the text.
    if (n - i < length) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const unsigned char next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    // C0 80 decodes to 0, which is below 0x80, and is refused here as overlong.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

namespace {

// The editor's OnCharAdded walks back over the same set of characters, so the two must change
// together or lookups stop matching.
bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
         c == ':';
}

// True when the line is UTF-8 without control characters (tabs allowed).
// Eight bytes at a time while they are plain printable ASCII: API files are
// mostly that, and this check is most of the index's build time.
bool IsCleanLine(std::string_view line) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHigh = 0x8080808080808080ull;
  std::size_t i = 0;
  for (; i + 8 <= line.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, line.data() + i, 8);
    const std::uint64_t below = (word - 0x20 * kOnes) & ~word;    // a byte under 0x20 (or 0x80 and up)
    const std::uint64_t del = ((word ^ 0x7F * kOnes) - kOnes) & ~(word ^ 0x7F * kOnes);  // a 0x7F byte
    if (((word | below | del) & kHigh) != 0) break;
  }
  // A tab or a non-ASCII byte also ends the word loop, though either may be allowed; from that
  // word on, bytes are judged singly.
  const std::string_view rest = line.substr(i);
  const bool control = std::any_of(rest.begin(), rest.end(), [](char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return (u < 0x20 && c != '\t') || u == 0x7F;
  });
  return !control && IsUtf8(rest);
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

}  // namespace

void CCallTipIndex::AddText(std::string_view text) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = Trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    std::size_t nameLength = 0;
    while (nameLength < line.size() && IsNameChar(line[nameLength])) ++nameLength;
    // The parenthesis must follow the name at once: "foo(x)" is kept, "foo (x)" and "foo" are
    // skipped.
    if (nameLength == 0 || nameLength == line.size() || line[nameLength] != '(') continue;
    if (!IsCleanLine(line)) continue;
    // Stores offsets, not pointers, because mLines may move as it grows. The offset is the length
    // before the append.
    mEntries.push_back(SEntry{mLines.size(), nameLength, line.size()});
    mLines.append(line);
  }
}

void CCallTipIndex::Rebuild(const std::vector<std::string>& texts) {
  Clear();
  std::size_t size = 0;
  for (const std::string& text : texts) size += text.size();
  mLines.reserve(size);
  for (const std::string& text : texts) AddText(text);
  // SlotOf masks with slots - 1, which needs a power of two, and its probing ends only at a match
  // or a free slot, so half the table stays free. 20 entries give 64 slots.
  std::size_t slots = 16;
  while (slots < mEntries.size() * 2) slots *= 2;
  // A slot holds an entry's index plus one, so 0 means free; next uses the same scheme.
  mSlots.assign(slots, 0);
  for (std::size_t i = 0; i < mEntries.size(); ++i) {
    std::size_t& slot = mSlots[SlotOf(NameOf(mEntries[i]))];
    if (slot == 0) {
      slot = i + 1;
      mEntries[i].last = i;
    } else {
      // For a repeated name the first entry remembers the chain's tail, so lines are linked in
      // text order without a walk. If entries 0 and 3 share a name, entry 0 gets next 4 and last
      // 3.
      SEntry& first = mEntries[slot - 1];
      mEntries[first.last].next = i + 1;
      first.last = i;
    }
  }
}

// Returns the slot that holds the name, or the free slot where it belongs. The table must not be
// empty.
std::size_t CCallTipIndex::SlotOf(std::string_view name) const {
  const std::size_t mask = mSlots.size() - 1;
  std::size_t slot = std::hash<std::string_view>()(name) & mask;
  while (mSlots[slot] != 0 && NameOf(mEntries[mSlots[slot] - 1]) != name) slot = (slot + 1) & mask;
  return slot;
}

std::string CCallTipIndex::Find(std::string_view name) const {
  std::string tip;
  // Before the first Rebuild there is no table for SlotOf to probe.
  if (mSlots.empty()) return tip;
  for (std::size_t i = mSlots[SlotOf(name)]; i != 0; i = mEntries[i - 1].next) {
    if (!tip.empty()) tip += '\n';
    tip.append(mLines, mEntries[i - 1].offset, mEntries[i - 1].lineLength);
  }
  return tip;
}

}  // namespace platform::textedit
