/*
 * Splits a node's properties text into key and value pairs and interprets single keys and values.
 * CTile and CTileBase walk the pairs from ParseTileProperties, pick the keys they know with
 * IsTilePropertyKey, and read the value either as a number or as a set of digits. The functions
 * share no state.
 */
#include "TerrainBuilder/TileSet/TileProperties.h"

#include <cstdint>
#include <limits>

namespace {

bool IsTilePropertySeparator(char c) { return c == '=' || c == '\r' || c == '\n'; }

char TilePropertyLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

}  // namespace

std::vector<STileProperty> ParseTileProperties(const char* text) {
  std::vector<STileProperty> pairs;
  if (text == nullptr) return pairs;
  // Tokens are read whole, however long.
  std::vector<std::string> tokens;
  const char* p = text;
  while (*p != '\0') {
    while (*p != '\0' && IsTilePropertySeparator(*p)) ++p;
    const char* start = p;
    while (*p != '\0' && !IsTilePropertySeparator(*p)) ++p;
    if (p != start) tokens.emplace_back(start, p);
  }
  // "layer=1", a line break and "cliff" give three tokens: layer pairs with 1, and cliff, having
  // no partner, is dropped.
  for (size_t i = 0; i + 1 < tokens.size(); i += 2) pairs.push_back({std::move(tokens[i]), std::move(tokens[i + 1])});
  return pairs;
}

bool IsTilePropertyKey(const std::string& key, const char* name) {
  size_t i = 0;
  for (; i < key.size(); ++i) {
    // Testing for the end of `name` first keeps a longer key from reading past it.
    if (name[i] == '\0' || TilePropertyLower(key[i]) != TilePropertyLower(name[i])) return false;
  }
  return name[i] == '\0';
}

orvane::s32 TilePropertyValue(const std::string& value) {
  size_t i = 0;
  while (i < value.size() && (value[i] == ' ' || value[i] == '\t')) ++i;
  bool negative = false;
  if (i < value.size() && (value[i] == '+' || value[i] == '-')) negative = value[i++] == '-';
  int64_t result = 0;
  constexpr int64_t kLimit = static_cast<int64_t>(std::numeric_limits<orvane::s32>::max()) + 1;
  for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
    result = result * 10 + (value[i] - '0');
    // Clamping at every digit keeps the 64-bit sum from overflowing, however long the value is.
    // The limit is 2147483648: negated it is the lowest 32-bit integer, while a positive result is
    // cut to 2147483647.
    if (result > kLimit) result = kLimit;
  }
  if (negative) return static_cast<orvane::s32>(-result);
  return static_cast<orvane::s32>(result >= kLimit ? kLimit - 1 : result);
}

void AddTilePropertyDigits(const std::string& value, int highestDigit, orvane::u8& mask) {
  const int highest = highestDigit < 8 ? highestDigit : 8;
  // Held in 64 bits so that the lowest 32-bit integer can be negated. For example, "134" yields
  // the digits 4, 3 and 1, which set bits 3, 2 and 0: mask 13.
  int64_t number = TilePropertyValue(value);
  if (number < 0) number = -number;
  for (; number > 0; number /= 10) {
    const int digit = static_cast<int>(number % 10);
    if (digit >= 1 && digit <= highest) mask = static_cast<orvane::u8>(mask | (1u << (digit - 1)));
  }
}
