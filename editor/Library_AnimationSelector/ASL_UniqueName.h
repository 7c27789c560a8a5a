// The numbering rule of the names the animation-selector library makes
// unique (states, tracks): an entry named exactly name asks for at least 0, an
// entry named name followed by decimal digits n for at least n + 1; the name
// takes the largest number asked for, and stays as it is when none was.
#pragma once

#include <algorithm>

#include <wx/string.h>

namespace asl {

// The number a name carries after the base when all that follows the base is
// decimal digits; false otherwise, or when it would not fit.
inline bool NumberAfter(const wxString& name, const wxString& base, long long& number) {
  if (name.length() <= base.length() || !name.StartsWith(base)) return false;
  number = 0;
  for (size_t i = base.length(); i < name.length(); ++i) {
    const wxUniChar c = name[i];
    if (c < '0' || c > '9') return false;
    if (number > 100000000000000000LL) return false;
    number = number * 10 + (c.GetValue() - '0');
  }
  return true;
}

// nameAt(i, out) writes the name of entry i of count into out.
template <class NameAt>
void MakeUniqueName(wxString& name, int count, NameAt nameAt) {
  long long required = -1;
  wxString each;
  for (int i = 0; i < count; ++i) {
    each.clear();
    nameAt(i, each);
    long long number = 0;
    if (each == name)
      required = std::max(required, 0LL);
    else if (NumberAfter(each, name, number))
      required = std::max(required, number + 1);
  }
  if (required >= 0) name << wxString::Format("%lld", required);
}

}  // namespace asl
