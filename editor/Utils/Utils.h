// Free functions shared by the editor: units of length, path and identifier
// texts, parsers of the texts stored in the libraries, debugger output and a
// 4x4 matrix inverse.
#pragma once

#include <string>

#include <wx/colour.h>
#include <wx/string.h>

#include "orvane/core/matrix4.h"
#include "orvane/core/vector3d.h"

// Units of length 0-6: inches, feet, miles, millimetres, centimetres, metres,
// kilometres. Any other unit is "unit unknown" with 0 metres per unit.
wxString GetUnitName(int unit);
float GetUnitScale(unsigned int unit);
// value x (metres of `from` x fromScale) / (metres of `to` x toScale); 1 when
// the divisor is 0.
float ConvertUnits(float value, int from, int to, float fromScale, float toScale);

float GetMaxFloat(float a, float b);

// The path of `target` relative to the folder `base`, lower-cased; "\" and "/"
// both separate, and the ".." steps are written with "\".
wxString MakeRelativePath(const wxString& base, const wxString& target);
// The text after the last "\" or "/"; the whole path when it has neither.
wxString GetFileName(const wxString& path);
// base + "\" + the folder part of `path` (the whole path when it has no
// separator).
wxString MakeFolderPath(const wxString& base, const wxString& path);
// An upper-case constant name: every upper-case letter after the first
// character and every space add "_" (fooBar -> FOO_BAR).
std::string MakeIdentifier(const wxString& text);

// "x,y,z": false, and `out` untouched, without two commas.
bool ParseVector3(orvane::core::vector3df& out, const wxString& text);
// False for an empty text, `out` untouched; otherwise `out` becomes whether
// the text is "true" in any letter case, and is returned.
bool ParseBool(const wxString& text, bool& out);
// A whole decimal integer in int range, leading blanks allowed; false and
// `out` untouched otherwise.
bool ParseInt(const wxString& text, int& out);
// "r,g,b,a", each the low byte of an integer; a part that is not one counts
// as 0. False, and `out` untouched, for an empty text or fewer than three
// commas.
bool ParseColor(const wxString& text, wxColour& out);

// A printf-formatted line for an attached debugger: at most 1021 characters,
// a line feed appended when missing.
void DebugOutput(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The line DebugOutput sends.
std::string FormatDebugOutput(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The inverse of m by cofactors in double precision; false, and `out`
// untouched, when |determinant| <= 1e-9.
bool InvertMatrix(const orvane::core::matrix4& m, orvane::core::matrix4& out);
