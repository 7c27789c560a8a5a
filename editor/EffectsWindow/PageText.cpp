// Numbers typed into the effects property pages' text fields.
#include "EffectsWindow/PageText.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include <wx/textctrl.h>

#include "tbx/core/numberFormat.h"

namespace effects_pages {

// Both readers convert the front of a field's text and compare the parser's end pointer with the
// start, which tells "no number" from a typed zero; the output is written only on success.
bool ReadLeadingNumber(const wxTextCtrl* field, double& value) {
  const std::string text = field->GetValue().utf8_string();
  const char* end = nullptr;
  const double read = tbx::ParseDouble(text.c_str(), &end);
  if (end == text.c_str()) return false;
  value = read;
  return true;
}

bool ReadLeadingInteger(const wxTextCtrl* field, long& value) {
  const std::string text = field->GetValue().utf8_string();
  char* end = nullptr;
  errno = 0;
  const long read = std::strtol(text.c_str(), &end, 10);
  // "12abc" gives 12; strtol reports overflow only through errno, hence the reset before it.
  if (end == text.c_str() || errno == ERANGE) return false;
  value = read;
  return true;
}

}  // namespace effects_pages
