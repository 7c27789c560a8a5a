// Values of the settings-style XML files ("config.xml", "id_config.xml",
// "eff_config.xml"): every value an attribute, flags as 0 or 1, integers in
// decimal, decimals with six decimals, always in the C locale; and the
// reading and atomic writing of such documents.
#pragma once

#include <string>

#include <wx/colour.h>
#include <wx/string.h>

class TiXmlDocument;
class TiXmlElement;

namespace settings_xml {

// The leading decimal integer of the text (after blanks, with a sign), or 0
// when it starts with none; values beyond int are clamped.
int ParseInt(const char* text);
// The leading decimal number of the text in the C locale, or 0.
double ParseDecimal(const char* text);
// A float truncated toward zero, clamped to int (NaN gives 0).
int TruncateToInt(double value);

// Texts are UTF-8 in the files; a text that is not UTF-8 (a file written in
// a Windows code page) is taken as Latin-1 rather than dropped.
std::string ToFileText(const wxString& text);
wxString FromFileText(const char* text);

// The toolkit's colour text: the lower-case colour-database name where there
// is one for an opaque colour, else "rgb(r, g, b)", or "rgba(r, g, b, a)" for
// one that is not opaque; empty for an invalid colour.
wxString ColourToText(const wxColour& colour);
// Names, "rgb(...)", "rgba(...)" and "#rrggbb"; an invalid colour for any
// other text.
wxColour ColourFromText(const wxString& text);

// Readers: false (and `value` untouched) when the attribute is absent.
bool ReadInt(const TiXmlElement* element, const char* name, int& value);
bool ReadFlag(const TiXmlElement* element, const char* name, bool& value);
bool ReadFloat(const TiXmlElement* element, const char* name, float& value);
bool ReadText(const TiXmlElement* element, const char* name, wxString& value);
bool ReadColour(const TiXmlElement* element, const char* name, wxColour& value);

void WriteInt(TiXmlElement* element, const char* name, int value);
void WriteFlag(TiXmlElement* element, const char* name, bool value);
// "%f": six decimals.
void WriteDecimal(TiXmlElement* element, const char* name, double value);
void WriteText(TiXmlElement* element, const char* name, const wxString& value);
void WriteColour(TiXmlElement* element, const char* name, const wxColour& value);

// Parses the file into the document; false when it cannot be read, is not
// well-formed or nests its elements deeper than any settings file does.
bool LoadDocument(TiXmlDocument& document, const std::string& path);
// Writes the document's text through the atomic file replacement; false (old
// file untouched) when it could not be written.
bool SaveDocument(const TiXmlDocument& document, const std::string& path);
// The document's text as saved: four blanks a level, "\n" line ends.
std::string PrintDocument(const TiXmlDocument& document);

}  // namespace settings_xml
