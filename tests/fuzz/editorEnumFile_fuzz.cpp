// libFuzzer target for the reader of enum values from text files: the first
// line of the input is the pattern, the byte after it the sub-match index, the
// rest the file's text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <wx/string.h>

#include "GameObjects/EnumDefinition.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t lineEnd = input.find('\n');
  if (lineEnd == std::string::npos || lineEnd + 1 >= input.size()) return 0;
  const wxString pattern = wxString::FromUTF8(input.substr(0, lineEnd));
  const int index = static_cast<int8_t>(input[lineEnd + 1]);
  std::vector<wxString> values;
  ReadEnumFileValues(input.substr(lineEnd + 2), pattern, index, values);
  return 0;
}
