// The object-properties text that the modelling tool exports for a node:
// key and value tokens separated by any of '=', CR and LF, taken in pairs.
#pragma once

#include <string>
#include <vector>

#include "orvane/core/orvaneTypes.h"

struct STileProperty {
  std::string key;
  std::string value;
};

// The (key, value) pairs of the text in order; empty tokens are skipped and
// a key without a value is dropped. Null reads as no pairs.
std::vector<STileProperty> ParseTileProperties(const char* text);
// Key comparison without regard to ASCII case.
bool IsTilePropertyKey(const std::string& key, const char* name);
// The decimal integer of the value's leading digits (after blanks and a
// sign), 0 without digits, saturated to the 32-bit range.
orvane::s32 TilePropertyValue(const std::string& value);
// Sets bit d - 1 of the mask for each decimal digit d of the value (read as
// above, its sign dropped); digits 0 and those above `highestDigit` (at most
// 8) set nothing.
void AddTilePropertyDigits(const std::string& value, int highestDigit, orvane::u8& mask);
