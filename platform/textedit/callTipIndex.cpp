// Builds and searches the call-tip index of the script editor.
#include "platform/callTipIndex.h"

#include <algorithm>

namespace platform::textedit {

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
    if ((c & 0xE0) == 0xC0) {
      length = 2, min = 0x80, code = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      length = 3, min = 0x800, code = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      length = 4, min = 0x10000, code = c & 0x07;
    } else {
      return false;
    }
    if (n - i < length) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const unsigned char next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

namespace {

bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
         c == ':';
}

bool HasControlChars(std::string_view line) {
  return std::any_of(line.begin(), line.end(), [](char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return (u < 0x20 && c != '\t') || u == 0x7F;
  });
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
    if (nameLength == 0 || nameLength == line.size() || line[nameLength] != '(') continue;
    if (HasControlChars(line) || !IsUtf8(line)) continue;
    mEntries.push_back(SEntry{std::string(line.substr(0, nameLength)), std::string(line), mEntries.size()});
  }
}

void CCallTipIndex::Rebuild(const std::vector<std::string>& texts) {
  mEntries.clear();
  for (const std::string& text : texts) AddText(text);
  std::sort(mEntries.begin(), mEntries.end(), [](const SEntry& a, const SEntry& b) {
    return a.name != b.name ? a.name < b.name : a.order < b.order;
  });
}

std::string CCallTipIndex::Find(std::string_view name) const {
  auto it = std::lower_bound(mEntries.begin(), mEntries.end(), name,
                             [](const SEntry& entry, std::string_view key) { return entry.name < key; });
  std::string tip;
  for (; it != mEntries.end() && it->name == name; ++it) {
    if (!tip.empty()) tip += '\n';
    tip += it->line;
  }
  return tip;
}

}  // namespace platform::textedit
