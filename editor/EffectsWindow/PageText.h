// Numbers typed into the effects property pages' text fields. A field
// applies the number its text begins with and ignores the rest; a text that
// begins with no number leaves the edited value as it was.
#pragma once

class wxTextCtrl;

namespace effects_pages {

// The number (C locale, as strtod reads it) the field's text begins with;
// false when it begins with none.
bool ReadLeadingNumber(const wxTextCtrl* field, double& value);
// The base-10 integer the field's text begins with; false when it begins
// with none or the number does not fit a long.
bool ReadLeadingInteger(const wxTextCtrl* field, long& value);

}  // namespace effects_pages
