// Attribute values and documents of the settings-style XML files.
#include "MainWindow/SettingsXml.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include <tinyxml.h>
#include <wx/gdicmn.h>
#include <wx/strconv.h>

#include "platform/files.h"
#include "tbx/core/numberFormat.h"

namespace settings_xml {

namespace {

// The toolkit's own database is created with its GUI; the settings are read
// before any window exists (and in tests without a display), so they keep a
// database of their own with the same table.
wxColourDatabase& ColourNames() {
  static wxColourDatabase database;
  return database;
}

}  // namespace

int ParseInt(const char* text) {
  if (text == nullptr) return 0;
  const long value = std::strtol(text, nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

double ParseDecimal(const char* text) { return text == nullptr ? 0.0 : tbx::ParseDouble(text); }

int TruncateToInt(double value) {
  if (std::isnan(value)) return 0;
  if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(value);
}

std::string ToFileText(const wxString& text) {
  const wxScopedCharBuffer utf8 = text.utf8_str();
  return std::string(utf8.data(), utf8.length());
}

wxString FromFileText(const char* text) {
  if (text == nullptr || *text == '\0') return wxString();
  const wxString utf8 = wxString::FromUTF8(text);
  if (!utf8.empty()) return utf8;
  return wxString(text, wxConvISO8859_1);
}

wxString ColourToText(const wxColour& colour) {
  if (!colour.IsOk()) return wxString();
  if (colour.Alpha() == wxALPHA_OPAQUE) {
    wxString name = ColourNames().FindName(wxColour(colour.Red(), colour.Green(), colour.Blue()));
    if (!name.empty()) return name.MakeLower();
  }
  return colour.GetAsString(wxC2S_CSS_SYNTAX);
}

wxColour ColourFromText(const wxString& text) {
  if (text.empty()) return wxColour();
  // The rgb, rgba and "#rrggbb" forms are parsed by wxColour itself without
  // the database; everything else is a name.
  if (text.Lower().StartsWith("rgb") || (text[0] == '#' && text.length() == 7)) {
    wxColour colour;
    if (colour.Set(text)) return colour;
    return wxColour();
  }
  return ColourNames().Find(text);
}

bool ReadInt(const TiXmlElement* element, const char* name, int& value) {
  const char* text = element->Attribute(name);
  if (text == nullptr) return false;
  value = ParseInt(text);
  return true;
}

bool ReadFlag(const TiXmlElement* element, const char* name, bool& value) {
  int number = 0;
  if (!ReadInt(element, name, number)) return false;
  value = number != 0;
  return true;
}

bool ReadFloat(const TiXmlElement* element, const char* name, float& value) {
  const char* text = element->Attribute(name);
  if (text == nullptr) return false;
  value = static_cast<float>(ParseDecimal(text));
  return true;
}

bool ReadText(const TiXmlElement* element, const char* name, wxString& value) {
  const char* text = element->Attribute(name);
  if (text == nullptr) return false;
  value = FromFileText(text);
  return true;
}

bool ReadColour(const TiXmlElement* element, const char* name, wxColour& value) {
  const char* text = element->Attribute(name);
  if (text == nullptr) return false;
  value = ColourFromText(FromFileText(text));
  return true;
}

void WriteInt(TiXmlElement* element, const char* name, int value) { element->SetAttribute(name, value); }

void WriteFlag(TiXmlElement* element, const char* name, bool value) {
  element->SetAttribute(name, value ? 1 : 0);
}

void WriteDecimal(TiXmlElement* element, const char* name, double value) {
  element->SetAttribute(name, tbx::FormatF(value, 6).c_str());
}

void WriteText(TiXmlElement* element, const char* name, const wxString& value) {
  element->SetAttribute(name, ToFileText(value).c_str());
}

void WriteColour(TiXmlElement* element, const char* name, const wxColour& value) {
  WriteText(element, name, ColourToText(value));
}

namespace {

// TinyXML parses nested elements by recursion: a document nested deeper than
// any settings-style file is refused before it can exhaust the stack. The
// count is of start tags not yet closed; comments, declarations, CDATA and
// quoted attribute values are skipped.
constexpr int kSettingsXmlMaxDepth = 1000;

bool IsAscii(const std::string& text) {
  unsigned char any = 0;
  for (const char c : text) any |= static_cast<unsigned char>(c);
  return any < 0x80;
}

bool IsNestedTooDeep(const std::string& text) {
  int depth = 0;
  size_t at = 0;
  const auto skipPast = [&](const char* end) {
    const size_t found = text.find(end, at);
    at = found == std::string::npos ? text.size() : found + std::char_traits<char>::length(end);
  };
  while ((at = text.find('<', at)) != std::string::npos) {
    if (text.compare(at, 4, "<!--") == 0) {
      skipPast("-->");
    } else if (text.compare(at, 9, "<![CDATA[") == 0) {
      skipPast("]]>");
    } else if (text.compare(at, 2, "<?") == 0 || text.compare(at, 2, "<!") == 0) {
      skipPast(">");
    } else if (text.compare(at, 2, "</") == 0) {
      --depth;
      skipPast(">");
    } else {
      char quote = 0;
      size_t end = at + 1;
      for (; end < text.size(); ++end) {
        const char c = text[end];
        if (quote != 0) {
          if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
          quote = c;
        } else if (c == '>') {
          break;
        }
      }
      if (end >= text.size() || text[end - 1] != '/') ++depth;
      if (depth > kSettingsXmlMaxDepth) return true;
      at = end;
    }
  }
  return false;
}

}  // namespace

bool LoadDocument(TiXmlDocument& document, const std::string& path) {
  const platform::files::FileHandle file = platform::files::OpenFile(path, platform::files::kOpenRead);
  if (file == platform::files::kInvalidFile) return false;
  const int64_t size = platform::files::GetFileSize(file);
  std::string bytes;
  bool read = size >= 0;
  if (read) {
    bytes.resize(static_cast<size_t>(size));
    read = platform::files::ReadFileAt(file, bytes.data(), bytes.size(), 0) == size;
  }
  platform::files::CloseFile(file);
  if (!read) return false;

  // TinyXML stops at a NUL; a file holding one is not a settings file.
  if (std::memchr(bytes.data(), '\0', bytes.size()) != nullptr) return false;
  // Line ends become "\n" before parsing, as TinyXML's own file loading does.
  std::string text;
  const char* const data = bytes.data();
  const size_t count = bytes.size();
  if (std::memchr(data, '\r', count) == nullptr) {
    text = std::move(bytes);
  } else {
    text.reserve(count);
    for (size_t at = 0; at < count;) {
      const char* found = static_cast<const char*>(std::memchr(data + at, '\r', count - at));
      const size_t end = found != nullptr ? static_cast<size_t>(found - data) : count;
      text.append(data + at, end - at);
      if (found == nullptr) break;
      text += '\n';
      at = end + 1;
      if (at < count && data[at] == '\n') ++at;
    }
  }
  // A file written in a Windows code page is not UTF-8: TinyXML's UTF-8
  // reading would take a lead byte and the quote after it for one character,
  // so such a file is parsed byte by byte. Plain ASCII needs no closer look.
  const bool utf8 =
      IsAscii(text) || wxConvUTF8.ToWChar(nullptr, 0, text.data(), text.size()) != wxCONV_FAILED;
  document.Clear();
  if (IsNestedTooDeep(text)) return false;
  document.Parse(text.c_str(), nullptr, utf8 ? TIXML_ENCODING_UTF8 : TIXML_ENCODING_LEGACY);
  return !document.Error();
}

std::string PrintDocument(const TiXmlDocument& document) {
  TiXmlPrinter printer;
  document.Accept(&printer);
  return printer.Str();
}

bool SaveDocument(const TiXmlDocument& document, const std::string& path) {
  const std::string text = PrintDocument(document);
  return platform::files::ReplaceFile(path, text.data(), text.size());
}

}  // namespace settings_xml
