// Integer, float, bool, vector, quaternion and colour properties: record,
// text forms and export of each value.
#include "Components/ScalarProperties.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

#include "IO/MemoryStream.h"

namespace {

// The value texts are written as ASCII into a buffer of kValueTextSize
// bytes, from which both text forms are taken.

// ".000" to ".999", the point and three digits of each count of thousandths.
constexpr std::array<std::array<char, 4>, 1000> MakeThousandths() {
  std::array<std::array<char, 4>, 1000> texts{};
  for (int i = 0; i < 1000; ++i)
    texts[i] = {'.', static_cast<char>('0' + i / 100), static_cast<char>('0' + i / 10 % 10),
                static_cast<char>('0' + i % 10)};
  return texts;
}
constexpr std::array<std::array<char, 4>, 1000> kThousandths = MakeThousandths();

// Values below 10,000 (the whole parts of coordinates, colour channels, most
// ids) from the digits of the table above, the rest by std::to_chars: a
// level's text writes several of them for each object.
char* WriteDecimal(char* out, int64_t value) {
  if (value < 0 || value >= 10000) return std::to_chars(out, out + 24, value).ptr;
  unsigned digits = static_cast<unsigned>(value);
  if (digits >= 1000) {
    *out++ = static_cast<char>('0' + digits / 1000);
    digits %= 1000;
  } else if (digits < 10) {
    *out = static_cast<char>('0' + digits);
    return out + 1;
  } else if (digits < 100) {
    std::memcpy(out, kThousandths[digits].data() + 2, 2);
    return out + 2;
  }
  std::memcpy(out, kThousandths[digits].data() + 1, 3);
  return out + 3;
}

// "%#.3f" in the C locale, with anything in (-0.001, 0] printed as 0 (at most
// 44 characters); answers the end of what was written.
//
// A float times 1000 is exact in a double (a 24-bit by a 7-bit mantissa), so
// the thousandths are rounded once, to the nearest and exact halves to even,
// as the C library rounds: done on integers, it costs a fraction of the
// general conversion, which is kept for what does not fit (and NaN). The
// magnitude is cut to an integer and the cut-off part, exact below 2^52,
// decides the rounding: no call into the maths library, and the same answer
// whatever the floating-point rounding mode.
char* WriteFloat(char* out, float value) {
  if (value > -0.001f && value <= 0.0f) value = 0.0f;
  double thousandths = double(value) * 1000.0;
  if (!(std::fabs(thousandths) < 4.0e15))
    return std::to_chars(out, out + 48, double(value), std::chars_format::fixed, 3).ptr;
  if (thousandths < 0.0) {
    *out++ = '-';
    thousandths = -thousandths;
  }
  int64_t count = static_cast<int64_t>(thousandths);
  const double rest = thousandths - static_cast<double>(count);
  if (rest > 0.5 || (rest == 0.5 && (count & 1) != 0)) ++count;
  const int64_t whole = count / 1000;
  out = WriteDecimal(out, whole);
  std::memcpy(out, kThousandths[static_cast<size_t>(count - whole * 1000)].data(), 4);
  return out + 4;
}

char* WriteSeparator(char* out) {
  *out++ = ',';
  *out++ = ' ';
  return out;
}

size_t FormatFloats(char* text, const float* values, int count) {
  char* end = text;
  for (int i = 0; i < count; ++i) {
    if (i > 0) end = WriteSeparator(end);
    end = WriteFloat(end, values[i]);
  }
  return static_cast<size_t>(end - text);
}

// Cuts text into exactly count parts at its commas: the last part runs to the
// end. False when there are too few commas.
bool SplitParts(std::string_view text, std::string_view* parts, int count) {
  size_t start = 0;
  for (int i = 0; i < count - 1; ++i) {
    const size_t comma = text.find(',', start);
    if (comma == std::string_view::npos) return false;
    parts[i] = text.substr(start, comma - start);
    start = comma + 1;
  }
  parts[count - 1] = text.substr(start);
  return true;
}

// All parts of an ASCII text or nothing, quietly: false, every value as it
// was, when a part is missing or not a number. `parse` reads one part
// (AsciiToFloat or AsciiToInt).
template <typename T, typename Parse>
bool ReadNumbers(std::string_view ascii, T* values, int count, Parse parse) {
  std::string_view parts[4];
  if (!SplitParts(ascii, parts, count)) return false;
  T parsed[4] = {};
  for (int i = 0; i < count; ++i)
    if (!parse(parts[i], parsed[i])) return false;
  for (int i = 0; i < count; ++i) values[i] = parsed[i];
  return true;
}

// The whole of a narrow text when every byte of it is ASCII.
bool AsciiOnly(const char* text, std::string_view& ascii) {
  size_t length = 0;
  for (; text[length] != '\0'; ++length)
    if (static_cast<unsigned char>(text[length]) >= 0x80) return false;
  ascii = std::string_view(text, length);
  return true;
}

// All parts or nothing: a part that is not a number leaves every value as it
// was. `parse` reads one part (AsciiToFloat or AsciiToInt).
template <typename T, typename Parse>
bool ParseNumbers(const wxString& text, T* values, int count, const wxString& name, Parse parse,
                  const char* what) {
  // Kept between calls: a level load reads a vector for nearly every object.
  thread_local std::string ascii;
  std::string_view parts[4];
  if (!AsciiText(text, ascii) || !SplitParts(ascii, parts, count)) {
    // A text with other than ASCII characters cannot be numbers: the message
    // depends on whether it has the commas.
    if (text.Freq(',') < count - 1) {
      LogPropertyError(
          wxString::Format("Property '%s': '%s' needs %d comma-separated values", name, text, count));
      return false;
    }
    LogPropertyError(wxString::Format("Property '%s': '%s' is not a list of %s", name, text, what));
    return false;
  }
  T parsed[4] = {};
  for (int i = 0; i < count; ++i) {
    if (!parse(parts[i], parsed[i])) {
      LogPropertyError(wxString::Format("Property '%s': '%s' is not a list of %s", name, text, what));
      return false;
    }
  }
  for (int i = 0; i < count; ++i) values[i] = parsed[i];
  return true;
}

bool ParseFloats(const wxString& text, float* values, int count, const wxString& name) {
  return ParseNumbers(text, values, count, name, AsciiToFloat, "numbers");
}

bool ParseInts(const wxString& text, int* values, int count, const wxString& name) {
  return ParseNumbers(text, values, count, name, AsciiToInt, "integers");
}

template <class Kind>
const Kind* SameKind(const CBaseProperty* source) {
  return source != nullptr && source->GetType() == Kind::kType ? static_cast<const Kind*>(source) : nullptr;
}

}  // namespace

// Both text forms of a kind, from its FormatValue.
#define IMPLEMENT_VALUE_TEXT(Class)                      \
  void Class::GetValueString(wxString& out) const {      \
    char text[kValueTextSize];                           \
    const size_t length = FormatValue(text);             \
    out.clear();                                         \
    AppendAscii(out, std::string_view(text, length));    \
  }                                                      \
  bool Class::AppendAsciiValue(std::string& out) const { \
    char text[kValueTextSize];                           \
    out.append(text, FormatValue(text));                 \
    return true;                                         \
  }                                                      \
  size_t Class::WriteAsciiValue(char* text) const { return FormatValue(text); }

// A UTF-8 value: an ASCII text the kind reads is set as it is; any other text
// takes SetValueString's way, with its messages.
#define IMPLEMENT_UTF8_VALUE(Class)                               \
  bool Class::SetValueUtf8(const char* text, wxString& scratch) { \
    NoteEdit();                                                   \
    std::string_view ascii;                                       \
    if (AsciiOnly(text, ascii) && ReadAscii(ascii)) return true;  \
    return SetValueString(AssignUtf8Text(scratch, text));         \
  }

// Each kind: a definition constructor applying the value text (an empty one
// leaves the default), a copy
// constructor taking the value from a source of the same kind.
#define IMPLEMENT_SCALAR_CONSTRUCTORS(Class, Default)                                                    \
  IMPLEMENT_PROPERTY_POOL(Class)                                                                         \
  Class::Class(const wxString& name, const wxString& value, const wxString& description)                 \
      : CBaseProperty(name, description), m_value(Default) {                                             \
    if (!value.empty()) SetValueString(value);                                                           \
  }                                                                                                      \
  Class::Class(const CBaseProperty* source, bool link) : CBaseProperty(source, link), m_value(Default) { \
    if (const Class* same = SameKind<Class>(source)) m_value = same->m_value;                            \
  }

// ---- int ----
IMPLEMENT_SCALAR_CONSTRUCTORS(CIntProperty, 0)

void CIntProperty::Serialize(CMemoryStream& stream) const {
  CBaseProperty::Serialize(stream);
  stream.WriteInt(m_value);
}
bool CIntProperty::Deserialize(CMemoryStream& stream) {
  if (!CBaseProperty::Deserialize(stream)) return false;
  m_value = stream.ReadInt();
  return !stream.HasError();
}
size_t CIntProperty::FormatValue(char* text) const { return static_cast<size_t>(WriteDecimal(text, m_value) - text); }
IMPLEMENT_VALUE_TEXT(CIntProperty)
IMPLEMENT_UTF8_VALUE(CIntProperty)
bool CIntProperty::ReadAscii(std::string_view text) {
  int value = 0;
  if (!AsciiToInt(text, value)) return false;
  m_value = value;
  return true;
}
bool CIntProperty::SetValueString(const wxString& text) {
  NoteEdit();
  int value = 0;
  if (StringToInt(text, value)) {
    m_value = value;
    return true;
  }
  LogPropertyError(wxString::Format("Property '%s': '%s' is not an integer", GetName(), text));
  return false;
}
void CIntProperty::ExportValue(CMemoryStream& stream, CGameObjectTemplate*, CGameObjectTemplate*) const {
  stream.WriteInt(m_value);
}

// ---- float ----
IMPLEMENT_SCALAR_CONSTRUCTORS(CFloatProperty, 0.0f)

void CFloatProperty::Serialize(CMemoryStream& stream) const {
  CBaseProperty::Serialize(stream);
  stream.WriteFloat(m_value);
}
bool CFloatProperty::Deserialize(CMemoryStream& stream) {
  if (!CBaseProperty::Deserialize(stream)) return false;
  m_value = stream.ReadFloat();
  return !stream.HasError();
}
size_t CFloatProperty::FormatValue(char* text) const { return FormatFloats(text, &m_value, 1); }
IMPLEMENT_VALUE_TEXT(CFloatProperty)
IMPLEMENT_UTF8_VALUE(CFloatProperty)
bool CFloatProperty::ReadAscii(std::string_view text) { return AsciiToFloat(text, m_value); }
bool CFloatProperty::SetValueString(const wxString& text) {
  NoteEdit();
  if (StringToFloat(text, m_value)) return true;
  LogPropertyError(wxString::Format("Property '%s': '%s' is not a number", GetName(), text));
  return false;
}
void CFloatProperty::ExportValue(CMemoryStream& stream, CGameObjectTemplate*, CGameObjectTemplate*) const {
  stream.WriteFloat(m_value);
}

// ---- bool ----
IMPLEMENT_SCALAR_CONSTRUCTORS(CBoolProperty, false)

void CBoolProperty::Serialize(CMemoryStream& stream) const {
  CBaseProperty::Serialize(stream);
  stream.WriteBool(m_value);
}
bool CBoolProperty::Deserialize(CMemoryStream& stream) {
  if (!CBaseProperty::Deserialize(stream)) return false;
  stream.ReadBool(m_value);
  return !stream.HasError();
}
size_t CBoolProperty::FormatValue(char* text) const {
  const std::string_view word = m_value ? "true" : "false";
  word.copy(text, word.size());
  return word.size();
}
IMPLEMENT_VALUE_TEXT(CBoolProperty)
IMPLEMENT_UTF8_VALUE(CBoolProperty)
bool CBoolProperty::ReadAscii(std::string_view text) {
  // As SetValueString: "true" in any case is true, every other text false.
  static constexpr std::string_view kTrue = "true";
  m_value =
      text.size() == kTrue.size() && std::equal(text.begin(), text.end(), kTrue.begin(), [](char a, char b) {
        return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
      });
  return true;
}
bool CBoolProperty::SetValueString(const wxString& text) {
  NoteEdit();
  m_value = text.length() == 4 && text.CmpNoCase(wxS("true")) == 0;
  return true;
}
void CBoolProperty::ExportValue(CMemoryStream& stream, CGameObjectTemplate*, CGameObjectTemplate*) const {
  stream.WriteUChar(m_value ? 1 : 0);
}

// ---- vector2d ----
IMPLEMENT_SCALAR_CONSTRUCTORS(CVector2dProperty, Value(0.0f, 0.0f))

void CVector2dProperty::Serialize(CMemoryStream& stream) const {
  CBaseProperty::Serialize(stream);
  stream.WriteFloat(m_value.X);
  stream.WriteFloat(m_value.Y);
}
bool CVector2dProperty::Deserialize(CMemoryStream& stream) {
  if (!CBaseProperty::Deserialize(stream)) return false;
  m_value.X = stream.ReadFloat();
  m_value.Y = stream.ReadFloat();
  return !stream.HasError();
}
size_t CVector2dProperty::FormatValue(char* text) const {
  const float v[2] = {m_value.X, m_value.Y};
  return FormatFloats(text, v, 2);
}
IMPLEMENT_VALUE_TEXT(CVector2dProperty)
IMPLEMENT_UTF8_VALUE(CVector2dProperty)
bool CVector2dProperty::ReadAscii(std::string_view text) {
  float v[2];
  if (!ReadNumbers(text, v, 2, AsciiToFloat)) return false;
  m_value = Value(v[0], v[1]);
  return true;
}
bool CVector2dProperty::SetValueString(const wxString& text) {
  NoteEdit();
  float v[2] = {m_value.X, m_value.Y};
  bool ok = ParseFloats(text, v, 2, GetName());
  m_value.X = v[0];
  m_value.Y = v[1];
  return ok;
}
void CVector2dProperty::ExportValue(CMemoryStream& stream, CGameObjectTemplate*, CGameObjectTemplate*) const {
  stream.WriteFloat(m_value.X);
  stream.WriteFloat(m_value.Y);
}

// ---- vector2di ----
IMPLEMENT_SCALAR_CONSTRUCTORS(CVector2diProperty, Value(0, 0))

void CVector2diProperty::Serialize(CMemoryStream& stream) const {
  CBaseProperty::Serialize(stream);
  stream.WriteInt(m_value.X);
  stream.WriteInt(m_value.Y);
}
bool CVector2diProperty::Deserialize(CMemoryStream& stream) {
  if (!CBaseProperty::Deserialize(stream)) return false;
  m_value.X = stream.ReadInt();
  m_value.Y = stream.ReadInt();
  return !stream.HasError();
}
size_t CVector2diProperty::FormatValue(char* text) const {
  char* end = WriteDecimal(text, m_value.X);
  end = WriteDecimal(WriteSeparator(end), m_value.Y);
  return static_cast<size_t>(end - text);
}
IMPLEMENT_VALUE_TEXT(CVector2diProperty)
IMPLEMENT_UTF8_VALUE(CVector2diProperty)
bool CVector2diProperty::ReadAscii(std::string_view text) {
  int v[2];
  if (!ReadNumbers(text, v, 2, AsciiToInt)) return false;
  m_value = Value(v[0], v[1]);
  return true;
}
bool CVector2diProperty::SetValueString(const wxString& text) {
  NoteEdit();
  int v[2] = {m_value.X, m_value.Y};
  bool ok = ParseInts(text, v, 2, GetName());
  m_value.X = v[0];
  m_value.Y = v[1];
  return ok;
}
void CVector2diProperty::ExportValue(CMemoryStream& stream, CGameObjectTemplate*,
                                     CGameObjectTemplate*) const {
  stream.WriteInt(m_value.X);
  stream.WriteInt(m_value.Y);
}

// ---- vector3d ----
IMPLEMENT_SCALAR_CONSTRUCTORS(CVector3dProperty, Value(0.0f, 0.0f, 0.0f))

void CVector3dProperty::Serialize(CMemoryStream& stream) const {
  CBaseProperty::Serialize(stream);
  stream.WriteFloat(m_value.X);
  stream.WriteFloat(m_value.Y);
  stream.WriteFloat(m_value.Z);
}
bool CVector3dProperty::Deserialize(CMemoryStream& stream) {
  if (!CBaseProperty::Deserialize(stream)) return false;
  m_value.X = stream.ReadFloat();
  m_value.Y = stream.ReadFloat();
  m_value.Z = stream.ReadFloat();
  return !stream.HasError();
}
size_t CVector3dProperty::FormatValue(char* text) const {
  const float v[3] = {m_value.X, m_value.Y, m_value.Z};
  return FormatFloats(text, v, 3);
}
IMPLEMENT_VALUE_TEXT(CVector3dProperty)
IMPLEMENT_UTF8_VALUE(CVector3dProperty)
bool CVector3dProperty::ReadAscii(std::string_view text) {
  float v[3];
  if (!ReadNumbers(text, v, 3, AsciiToFloat)) return false;
  m_value = Value(v[0], v[1], v[2]);
  return true;
}
bool CVector3dProperty::SetValueString(const wxString& text) {
  NoteEdit();
  float v[3] = {m_value.X, m_value.Y, m_value.Z};
  bool ok = ParseFloats(text, v, 3, GetName());
  m_value.X = v[0];
  m_value.Y = v[1];
  m_value.Z = v[2];
  return ok;
}
void CVector3dProperty::ExportValue(CMemoryStream& stream, CGameObjectTemplate*, CGameObjectTemplate*) const {
  stream.WriteFloat(m_value.X);
  stream.WriteFloat(m_value.Y);
  stream.WriteFloat(m_value.Z);
}

// ---- vector4d and quaternion: four floats X, Y, Z, W ----
#define IMPLEMENT_FOUR_FLOATS(Class)                                                                 \
  void Class::Serialize(CMemoryStream& stream) const {                                               \
    CBaseProperty::Serialize(stream);                                                                \
    stream.WriteFloat(m_value.X);                                                                    \
    stream.WriteFloat(m_value.Y);                                                                    \
    stream.WriteFloat(m_value.Z);                                                                    \
    stream.WriteFloat(m_value.W);                                                                    \
  }                                                                                                  \
  bool Class::Deserialize(CMemoryStream& stream) {                                                   \
    if (!CBaseProperty::Deserialize(stream)) return false;                                           \
    m_value.X = stream.ReadFloat();                                                                  \
    m_value.Y = stream.ReadFloat();                                                                  \
    m_value.Z = stream.ReadFloat();                                                                  \
    m_value.W = stream.ReadFloat();                                                                  \
    return !stream.HasError();                                                                       \
  }                                                                                                  \
  size_t Class::FormatValue(char* text) const {                                                      \
    const float v[4] = {m_value.X, m_value.Y, m_value.Z, m_value.W};                                 \
    return FormatFloats(text, v, 4);                                                                 \
  }                                                                                                  \
  IMPLEMENT_VALUE_TEXT(Class)                                                                        \
  IMPLEMENT_UTF8_VALUE(Class)                                                                        \
  bool Class::ReadAscii(std::string_view text) {                                                     \
    float v[4];                                                                                      \
    if (!ReadNumbers(text, v, 4, AsciiToFloat)) return false;                                        \
    m_value.X = v[0];                                                                                \
    m_value.Y = v[1];                                                                                \
    m_value.Z = v[2];                                                                                \
    m_value.W = v[3];                                                                                \
    return true;                                                                                     \
  }                                                                                                  \
  bool Class::SetValueString(const wxString& text) {                                                 \
    NoteEdit();                                                                                      \
    float v[4] = {m_value.X, m_value.Y, m_value.Z, m_value.W};                                       \
    bool ok = ParseFloats(text, v, 4, GetName());                                                    \
    m_value.X = v[0];                                                                                \
    m_value.Y = v[1];                                                                                \
    m_value.Z = v[2];                                                                                \
    m_value.W = v[3];                                                                                \
    return ok;                                                                                       \
  }                                                                                                  \
  void Class::ExportValue(CMemoryStream& stream, CGameObjectTemplate*, CGameObjectTemplate*) const { \
    stream.WriteFloat(m_value.X);                                                                    \
    stream.WriteFloat(m_value.Y);                                                                    \
    stream.WriteFloat(m_value.Z);                                                                    \
    stream.WriteFloat(m_value.W);                                                                    \
  }

IMPLEMENT_SCALAR_CONSTRUCTORS(CVector4dProperty, Value(0.0f, 0.0f, 0.0f, 0.0f))
IMPLEMENT_FOUR_FLOATS(CVector4dProperty)
IMPLEMENT_SCALAR_CONSTRUCTORS(CQuaternionProperty, Value(0.0f, 0.0f, 0.0f, 1.0f))
IMPLEMENT_FOUR_FLOATS(CQuaternionProperty)

// ---- color: bytes red, green, blue, alpha ----
IMPLEMENT_SCALAR_CONSTRUCTORS(CColorProperty, Value(0u))

void CColorProperty::Serialize(CMemoryStream& stream) const {
  CBaseProperty::Serialize(stream);
  ExportValue(stream, nullptr, nullptr);
}
bool CColorProperty::Deserialize(CMemoryStream& stream) {
  if (!CBaseProperty::Deserialize(stream)) return false;
  unsigned char rgba[4];
  for (unsigned char& byte : rgba) stream.ReadUChar(byte);
  m_value = Value(rgba[3], rgba[0], rgba[1], rgba[2]);
  return !stream.HasError();
}
size_t CColorProperty::FormatValue(char* text) const {
  const uint32_t channels[4] = {m_value.getRed(), m_value.getGreen(), m_value.getBlue(), m_value.getAlpha()};
  char* end = text;
  for (int i = 0; i < 4; ++i) {
    if (i > 0) end = WriteSeparator(end);
    end = WriteDecimal(end, channels[i]);
  }
  return static_cast<size_t>(end - text);
}
IMPLEMENT_VALUE_TEXT(CColorProperty)
IMPLEMENT_UTF8_VALUE(CColorProperty)
bool CColorProperty::ReadAscii(std::string_view text) {
  int v[4] = {0, 0, 0, 0};
  if (!ReadNumbers(text, v, 4, AsciiToInt)) return false;
  // Each channel keeps the low 8 bits of its integer.
  m_value = Value(uint32_t(v[3]) & 0xFF, uint32_t(v[0]) & 0xFF, uint32_t(v[1]) & 0xFF, uint32_t(v[2]) & 0xFF);
  return true;
}
bool CColorProperty::SetValueString(const wxString& text) {
  NoteEdit();
  int v[4] = {0, 0, 0, 0};
  if (!ParseInts(text, v, 4, GetName())) return false;
  // Each channel keeps the low 8 bits of its integer.
  m_value = Value(uint32_t(v[3]) & 0xFF, uint32_t(v[0]) & 0xFF, uint32_t(v[1]) & 0xFF, uint32_t(v[2]) & 0xFF);
  return true;
}
void CColorProperty::ExportValue(CMemoryStream& stream, CGameObjectTemplate*, CGameObjectTemplate*) const {
  stream.WriteUChar(static_cast<unsigned char>(m_value.getRed()));
  stream.WriteUChar(static_cast<unsigned char>(m_value.getGreen()));
  stream.WriteUChar(static_cast<unsigned char>(m_value.getBlue()));
  stream.WriteUChar(static_cast<unsigned char>(m_value.getAlpha()));
}
