// The attribute kinds and the interface's text defaults.
#include "orvane/io/CAttributeImpl.h"

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "attributeText.h"
#include "tbx/core/numberFormat.h"

namespace orvane::io {

using namespace attribute_text;

// Interface defaults that need more than one line

std::string IAttribute::getString() const { return narrow(getStringW()); }

// Serves the kinds that have no wide version of their own: the text is narrowed and handed to the
// narrow setString. Null is passed on as null, so each kind decides what it means and narrow is
// not called with it.
void IAttribute::setString(const wchar_t* text) {
  if (!text) {
    setString(static_cast<const char*>(nullptr));
    return;
  }
  setString(narrow(text).c_str());
}

core::triangle3df IAttribute::getTriangle() const {
  return core::triangle3df(core::vector3df(0, 0, 0), core::vector3df(0, 0, 0), core::vector3df(0, 0, 0));
}

// The minimum lies above the maximum on all three axes, so this default box contains no point.
core::aabbox3df IAttribute::getBox3d() const {
  return core::aabbox3df(FLT_MAX, FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX, -FLT_MAX);
}

// int

CIntAttribute::CIntAttribute(const char* name, s32 value, bool creationFlag)
    : IAttribute(name, creationFlag), mValue(value) {}

s32 CIntAttribute::getInt() const { return mValue; }
// A float has 24 bits of precision, so large values may be rounded: 16777217 comes back as
// 16777216.
f32 CIntAttribute::getFloat() const { return static_cast<f32>(mValue); }
bool CIntAttribute::getBool() const { return mValue != 0; }
std::string CIntAttribute::getString() const { return formatInt(mValue); }
std::wstring CIntAttribute::getStringW() const { return widen(formatInt(mValue)); }
void CIntAttribute::setInt(s32 value) { mValue = value; }
void CIntAttribute::setFloat(f32 value) { mValue = truncateToInt(value); }
void CIntAttribute::setString(const char* text) { mValue = parseInt(text); }

// float

CFloatAttribute::CFloatAttribute(const char* name, f32 value, bool creationFlag)
    : IAttribute(name, creationFlag), mValue(value) {}

s32 CFloatAttribute::getInt() const { return truncateToInt(mValue); }
f32 CFloatAttribute::getFloat() const { return mValue; }
bool CFloatAttribute::getBool() const { return mValue != 0.0f; }
std::string CFloatAttribute::getString() const { return formatFloat(mValue); }
std::wstring CFloatAttribute::getStringW() const { return widen(formatFloat(mValue)); }
void CFloatAttribute::setInt(s32 value) { mValue = static_cast<f32>(value); }
void CFloatAttribute::setFloat(f32 value) { mValue = value; }
void CFloatAttribute::setString(const char* text) { mValue = parseFloat(text); }

// bool

CBoolAttribute::CBoolAttribute(const char* name, bool value, bool creationFlag)
    : IAttribute(name, creationFlag), mValue(value) {}

s32 CBoolAttribute::getInt() const { return mValue ? 1 : 0; }
f32 CBoolAttribute::getFloat() const { return mValue ? 1.0f : 0.0f; }
bool CBoolAttribute::getBool() const { return mValue; }
std::string CBoolAttribute::getString() const { return mValue ? "true" : "false"; }
std::wstring CBoolAttribute::getStringW() const { return mValue ? L"true" : L"false"; }
void CBoolAttribute::setInt(s32 value) { mValue = value != 0; }
// Any value but zero sets true. Negative zero equals zero and gives false; NaN equals nothing and
// gives true.
void CBoolAttribute::setFloat(f32 value) { mValue = !(value == 0.0f); }
void CBoolAttribute::setBool(bool value) { mValue = value; }
// Only the exact lower case word counts. "True", "1" and null all set false, whereas
// CStringAttribute::getBool ignores case.
void CBoolAttribute::setString(const char* text) { mValue = text && std::strcmp(text, "true") == 0; }

// string and binary

CStringAttribute::CStringAttribute(const char* name, const char* value, bool creationFlag)
    : IAttribute(name, creationFlag), mIsWide(false), mValue(value ? value : "") {}

CStringAttribute::CStringAttribute(const char* name, const wchar_t* value, bool creationFlag)
    : IAttribute(name, creationFlag), mIsWide(true), mValueW(value ? value : L"") {}

CStringAttribute::CStringAttribute(const char* name, const void* data, s32 length, bool creationFlag)
    : IAttribute(name, creationFlag), mIsWide(false) {
  // Binary data is kept as hexadecimal text in the narrow string, which is why mIsWide is false
  // for this constructor.
  setBinary(data, length);
}

// mIsWide says which of the two strings holds the text. The constructor chooses it and the methods
// here leave it alone, converting when the other width is asked for.
std::string CStringAttribute::getString() const { return mIsWide ? narrow(mValueW) : mValue; }
std::wstring CStringAttribute::getStringW() const { return mIsWide ? mValueW : widen(mValue); }
s32 CStringAttribute::getInt() const { return parseInt(getString().c_str()); }
f32 CStringAttribute::getFloat() const { return parseFloat(getString().c_str()); }
bool CStringAttribute::getBool() const { return equalsIgnoreCase(getString(), "true"); }

// The text goes into whichever string is in use; filling the other one would leave the getters
// with the old value. Null is stored as empty text.
void CStringAttribute::setString(const char* text) {
  if (!text) text = "";
  if (mIsWide)
    mValueW = widen(text);
  else
    mValue = text;
}

void CStringAttribute::setString(const wchar_t* text) {
  if (!text) text = L"";
  if (mIsWide)
    mValueW = text;
  else
    mValue = narrow(text);
}

// Numbers are stored as their formatted text and parsed again by getInt and getFloat.
void CStringAttribute::setInt(s32 value) { setString(formatInt(value).c_str()); }
void CStringAttribute::setFloat(f32 value) { setString(formatFloat(value).c_str()); }

// Writes two lower case digits for each byte, high half first: the bytes 0x1F and 0xA0 become
// "1fa0". Null data or a length of 0 or less leaves the text empty.
void CStringAttribute::setBinary(const void* data, s32 length) {
  static const char kDigits[] = "0123456789abcdef";
  mValue.clear();
  if (!data || length <= 0) return;
  const auto* bytes = static_cast<const unsigned char*>(data);
  // The length is widened before it is doubled, so a large s32 does not overflow.
  mValue.reserve(static_cast<size_t>(length) * 2);
  for (s32 i = 0; i < length; ++i) {
    mValue.push_back(kDigits[bytes[i] >> 4]);
    mValue.push_back(kDigits[bytes[i] & 0x0F]);
  }
}

// Reverses setBinary for at most maxLength bytes, which outData must have room for. The buffer is
// zeroed first, so bytes beyond the text are 0: "1fa0" read into three bytes gives 0x1F, 0xA0,
// 0x00.
void CStringAttribute::getBinary(void* outData, s32 maxLength) const {
  if (!outData || maxLength <= 0) return;
  auto* out = static_cast<unsigned char*>(outData);
  std::memset(out, 0, static_cast<size_t>(maxLength));
  // Accepts the digits that setBinary writes; any other character counts as 0.
  auto digit = [](char c) -> unsigned {
    if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
    return 0;
  };
  const char* p = mValue.c_str();
  for (s32 i = 0; i < maxLength && *p; ++i) {
    unsigned byte = digit(*p++) << 4;
    // With an odd number of digits the last one becomes the high half of its byte. The test also
    // keeps p from stepping past the terminator.
    if (*p) byte |= digit(*p++);
    out[i] = static_cast<unsigned char>(byte);
  }
}

CBinaryAttribute::CBinaryAttribute(const char* name, const void* data, s32 length, bool creationFlag)
    : CStringAttribute(name, data, length, creationFlag) {}

// texture

CTextureAttribute::CTextureAttribute(const char* name, const video::ITexturePtr& texture,
                                     video::ITextureLookupPtr textures, bool creationFlag)
    : IAttribute(name, creationFlag), mTexture(texture), mTextures(std::move(textures)) {}

video::ITexturePtr CTextureAttribute::getTexture() const { return mTexture; }
void CTextureAttribute::setTexture(const video::ITexturePtr& texture) { mTexture = texture; }
bool CTextureAttribute::getBool() const { return mTexture != nullptr; }

// The lookup in mTextures is handed to the formatter here and to the parser in setString, so both
// directions work with the same set of textures.
std::string CTextureAttribute::getString() const {
  std::string text;
  video::formatTextureReference(text, mTexture.get(), mTextures.get());
  return text;
}

std::wstring CTextureAttribute::getStringW() const { return widen(getString()); }

void CTextureAttribute::setString(const char* text) {
  // Null or empty text clears the texture without asking the lookup.
  setTexture(text && *text ? video::getTextureFromReference(text, mTextures.get()) : nullptr);
}

// light

CLightAttribute::CLightAttribute(const char* name, const video::SLightPtr& light,
                                 video::ITextureLookupPtr textures, bool creationFlag)
    : IAttribute(name, creationFlag), mLight(light), mTextures(std::move(textures)) {}

video::SLightPtr CLightAttribute::getLight() const { return mLight; }
void CLightAttribute::setLight(const video::SLightPtr& light) { mLight = light; }
bool CLightAttribute::getBool() const { return mLight != nullptr; }
std::string CLightAttribute::getString() const { return "light"; }
std::wstring CLightAttribute::getStringW() const { return mLight ? L"light" : L""; }

// user pointer

CUserPointerAttribute::CUserPointerAttribute(const char* name, void* value, bool creationFlag)
    : IAttribute(name, creationFlag), mValue(value) {}

void* CUserPointerAttribute::getUserPointer() const { return mValue; }
void CUserPointerAttribute::setUserPointer(void* value) { mValue = value; }
// Keeps the low 32 bits of the address. On a 64-bit platform 0x1122334455667788 gives 0x55667788,
// so the pointer cannot be rebuilt from this number; getString writes all of it.
s32 CUserPointerAttribute::getInt() const {
  return static_cast<s32>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(mValue)));
}
bool CUserPointerAttribute::getBool() const { return mValue != nullptr; }

std::string CUserPointerAttribute::getString() const {
  // The longest text is "0x", 16 digits and the terminator, 19 bytes in all.
  char buffer[32];
  std::snprintf(buffer, sizeof(buffer), "0x%llx",
                static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(mValue)));
  return buffer;
}

// Reads the form that getString writes, so "0x1f" gives address 31. Text without a lower case "0x"
// prefix, or with no digits after it, leaves the old pointer in place.
void CUserPointerAttribute::setString(const char* text) {
  // The second character is looked at only when the first is '0', so empty text is not read past
  // its end.
  if (!text || text[0] != '0' || text[1] != 'x') return;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text + 2, &end, 16);
  if (end == text + 2) return;
  mValue = reinterpret_cast<void*>(static_cast<uintptr_t>(value));
}

// number lists

CNumberListAttribute::CNumberListAttribute(const char* name, u32 count, bool isFloat, bool creationFlag)
    : IAttribute(name, creationFlag), mCount(count), mIsFloat(isFloat) {
  // Just one of the two vectors is given elements, chosen by mIsFloat, and the other stays empty.
  // Any direct access must test mIsFloat first or it would index the empty one.
  if (mIsFloat)
    mFloats.assign(count, 0.0f);
  else
    mInts.assign(count, 0);
}

// Reading past the end gives 0, so a getter may ask for more values than the list has: getVector4d
// on a list of two returns its two values followed by 0 and 0.
f32 CNumberListAttribute::floatAt(u32 i) const {
  if (i >= mCount) return 0.0f;
  return mIsFloat ? mFloats[i] : static_cast<f32>(mInts[i]);
}

s32 CNumberListAttribute::intAt(u32 i) const {
  if (i >= mCount) return 0;
  return mIsFloat ? truncateToInt(mFloats[i]) : mInts[i];
}

// Writes past the end are dropped, which lets the setters offer all their values to a shorter
// list.
void CNumberListAttribute::putFloat(u32 i, f32 value) {
  if (i >= mCount) return;
  if (mIsFloat)
    mFloats[i] = value;
  else
    mInts[i] = truncateToInt(value);
}

void CNumberListAttribute::putInt(u32 i, s32 value) {
  if (i >= mCount) return;
  if (mIsFloat)
    mFloats[i] = static_cast<f32>(value);
  else
    mInts[i] = value;
}

// Sets all values to zero and keeps the length, which stays at mCount for the life of the
// attribute.
void CNumberListAttribute::reset() {
  if (mIsFloat)
    mFloats.assign(mCount, 0.0f);
  else
    mInts.assign(mCount, 0);
}

// Clears first, so positions without a new value do not keep an old one: a list of four given (5,
// 6) becomes 5, 6, 0, 0. The caller must supply at least count readable values.
void CNumberListAttribute::putFloats(const f32* values, u32 count) {
  reset();
  for (u32 i = 0; i < count; ++i) putFloat(i, values[i]);
}

void CNumberListAttribute::putInts(const s32* values, u32 count) {
  reset();
  for (u32 i = 0; i < count; ++i) putInt(i, values[i]);
}

s32 CNumberListAttribute::getInt() const { return intAt(0); }
f32 CNumberListAttribute::getFloat() const { return floatAt(0); }

// True as soon as one value differs from zero.
bool CNumberListAttribute::getBool() const {
  for (u32 i = 0; i < mCount; ++i)
    if (mIsFloat ? mFloats[i] != 0.0f : mInts[i] != 0) return true;
  return false;
}

// Gives every element the same value, unlike getInt, which reads just the first.
void CNumberListAttribute::setInt(s32 value) {
  for (u32 i = 0; i < mCount; ++i) putInt(i, value);
}

void CNumberListAttribute::setFloat(f32 value) {
  for (u32 i = 0; i < mCount; ++i) putFloat(i, value);
}

void CNumberListAttribute::setBool(bool value) { setInt(value ? 1 : 0); }

// Floats go through formatFloatPrecise here but through formatFloat in getString, so the wide and
// the narrow text of one list can differ in their digits.
std::wstring CNumberListAttribute::getStringW() const {
  std::string text;
  for (u32 i = 0; i < mCount; ++i) {
    // The separator goes before every value but the first. setString skips it as text that starts
    // no number.
    if (i) text += ", ";
    text += mIsFloat ? formatFloatPrecise(mFloats[i]) : formatInt(mInts[i]);
  }
  return widen(text);
}

std::string CNumberListAttribute::getString() const {
  std::string text;
  for (u32 i = 0; i < mCount; ++i) {
    if (i) text += ", ";
    text += mIsFloat ? formatFloat(mFloats[i]) : formatInt(mInts[i]);
  }
  return text;
}

namespace {

// C strtol in base 10 at a "-" or a digit, with the 32-bit long of the
// original platform: saturates, and reads nothing (end = text) when no digit
// follows the sign.
s32 readInt(const char* text, const char** end) {
  const char* p = text;
  const bool negative = *p == '-';
  if (negative) ++p;
  if (*p < '0' || *p > '9') {
    *end = text;
    return 0;
  }
  s64 value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + (*p - '0');
    // Holding the value at 2147483648 keeps the next multiplication by ten well inside 64 bits,
    // however many digits follow. It is one more than INT32_MAX so that its negative is exactly
    // the lowest s32.
    if (value > static_cast<s64>(INT32_MAX) + 1) value = static_cast<s64>(INT32_MAX) + 1;
  }
  *end = p;
  if (negative) value = -value;
  // Only a positive value can still be one too large here: "9999999999" gives 2147483647, and
  // "-9999999999" gives -2147483648.
  if (value > INT32_MAX) value = INT32_MAX;
  return static_cast<s32>(value);
}

}  // namespace

// Fills the list from the numbers in the text, treating everything that is neither a digit nor "-"
// as a separator. Values without a number stay 0, and numbers beyond mCount are ignored. In an
// integer list the decimal point separates too: "1.5, 2" gives 1, 5, 2.
void CNumberListAttribute::setString(const char* text) {
  reset();
  if (!text) return;
  const char* p = text;
  for (u32 i = 0; i < mCount && *p; ++i) {
    while (*p && *p != '-' && (*p < '0' || *p > '9')) ++p;
    if (!*p) break;
    // A "-" that starts no number reads as 0 and leaves the position where it
    // was, so it is met again for the next value.
    const char* end = p;
    if (mIsFloat)
      mFloats[i] = static_cast<f32>(tbx::ParseDouble(p, &end));
    else
      mInts[i] = readInt(p, &end);
    p = end;
  }
}

// A colour is kept as red, green, blue, alpha. Float lists hold the components as they are;
// integer lists hold them on a scale of 0 to 255, so 255 becomes 1.0. A list of three has no alpha
// and reports 0 for it.
video::SColorf CNumberListAttribute::getColorf() const {
  if (mIsFloat) return video::SColorf(floatAt(0), floatAt(1), floatAt(2), floatAt(3));
  return video::SColorf(static_cast<f32>(intAt(0) / 255.0), static_cast<f32>(intAt(1) / 255.0),
                        static_cast<f32>(intAt(2) / 255.0), static_cast<f32>(intAt(3) / 255.0));
}

// Goes through getColorf so that both list types share one conversion. A component of 0.5 gives
// 127.5 and then 127. The low eight bits are kept, with no clamping: 2.0 gives 510 and then 254.
video::SColor CNumberListAttribute::getColor() const {
  const video::SColorf c = getColorf();
  auto byte = [](f32 component) {
    return static_cast<u32>(truncateToInt(static_cast<f64>(component) * 255.0)) & 0xFFu;
  };
  // SColor takes alpha first, while the list keeps it last.
  return video::SColor(byte(c.a), byte(c.r), byte(c.g), byte(c.b));
}

// Puts the bytes into list order, alpha last, and divides them by 255 for a float list. A list of
// three simply loses the alpha.
void CNumberListAttribute::setColor(video::SColor color) {
  const u32 bytes[4] = {color.getRed(), color.getGreen(), color.getBlue(), color.getAlpha()};
  reset();
  for (u32 i = 0; i < 4; ++i) {
    if (mIsFloat)
      putFloat(i, static_cast<f32>(bytes[i] / 255.0));
    else
      putInt(i, static_cast<s32>(bytes[i]));
  }
}

// The counterpart of getColorf: an integer list stores each component times 255, so 0.5 becomes
// 127.
void CNumberListAttribute::setColorf(video::SColorf color) {
  const f32 components[4] = {color.r, color.g, color.b, color.a};
  reset();
  for (u32 i = 0; i < 4; ++i) {
    if (mIsFloat)
      putFloat(i, components[i]);
    else
      putInt(i, truncateToInt(static_cast<f64>(components[i]) * 255.0));
  }
}

core::vector2df CNumberListAttribute::getVector2d() const { return core::vector2df(floatAt(0), floatAt(1)); }
core::vector3df CNumberListAttribute::getVector3d() const {
  return core::vector3df(floatAt(0), floatAt(1), floatAt(2));
}
core::vector4df CNumberListAttribute::getVector4d() const {
  return core::vector4df(floatAt(0), floatAt(1), floatAt(2), floatAt(3));
}
core::vector2di CNumberListAttribute::getVector2di() const { return core::vector2di(intAt(0), intAt(1)); }
core::vector3di CNumberListAttribute::getVector3di() const {
  return core::vector3di(intAt(0), intAt(1), intAt(2));
}
core::vector4di CNumberListAttribute::getVector4di() const {
  return core::vector4di(intAt(0), intAt(1), intAt(2), intAt(3));
}

core::rect<s32> CNumberListAttribute::getRect() const {
  const s32 left = intAt(0);
  const s32 top = intAt(1);
  // A list too short for the second corner repeats the first one. The pair 10, 20 gives an empty
  // rectangle at (10, 20) instead of one that stretches back to 0.
  const s32 right = mCount < 3 ? left : intAt(2);
  const s32 bottom = mCount < 4 ? top : intAt(3);
  return core::rect<s32>(left, top, right, bottom);
}

core::quaternion CNumberListAttribute::getQuaternion() const {
  return core::quaternion(floatAt(0), floatAt(1), floatAt(2), floatAt(3));
}

core::matrix2 CNumberListAttribute::getMatrix2() const {
  core::matrix2 m;
  // Elements beyond the list keep the values of a default matrix, not 0 as in the vector getters.
  // The two larger matrix getters work the same way.
  for (u32 i = 0; i < 4 && i < mCount; ++i) m.M[i] = floatAt(i);
  return m;
}

core::matrix3 CNumberListAttribute::getMatrix3() const {
  core::matrix3 m;
  for (u32 i = 0; i < 9 && i < mCount; ++i) m.M[i] = floatAt(i);
  return m;
}

core::matrix4 CNumberListAttribute::getMatrix() const {
  core::matrix4 m;
  for (u32 i = 0; i < 16 && i < mCount; ++i) m.M[i] = floatAt(i);
  return m;
}

core::triangle3df CNumberListAttribute::getTriangle() const {
  return core::triangle3df(core::vector3df(floatAt(0), floatAt(1), floatAt(2)),
                           core::vector3df(floatAt(3), floatAt(4), floatAt(5)),
                           core::vector3df(floatAt(6), floatAt(7), floatAt(8)));
}

core::line2df CNumberListAttribute::getLine2d() const {
  return core::line2df(floatAt(0), floatAt(1), floatAt(2), floatAt(3));
}

core::line3df CNumberListAttribute::getLine3d() const {
  return core::line3df(floatAt(0), floatAt(1), floatAt(2), floatAt(3), floatAt(4), floatAt(5));
}

core::plane3df CNumberListAttribute::getPlane() const {
  return core::plane3df(floatAt(0), floatAt(1), floatAt(2), floatAt(3));
}

core::aabbox3df CNumberListAttribute::getBox3d() const {
  return core::aabbox3df(floatAt(0), floatAt(1), floatAt(2), floatAt(3), floatAt(4), floatAt(5));
}

// The setters from here on flatten a value into the order in which the getter of the same shape
// reads it. Changing the order on one side alone would mix up the components.
void CNumberListAttribute::setVector2d(const core::vector2df& v) {
  const f32 values[] = {v.X, v.Y};
  putFloats(values, 2);
}
void CNumberListAttribute::setVector3d(const core::vector3df& v) {
  const f32 values[] = {v.X, v.Y, v.Z};
  putFloats(values, 3);
}
void CNumberListAttribute::setVector4d(const core::vector4df& v) {
  const f32 values[] = {v.X, v.Y, v.Z, v.W};
  putFloats(values, 4);
}
void CNumberListAttribute::setVector2di(const core::vector2di& v) {
  const s32 values[] = {v.X, v.Y};
  putInts(values, 2);
}
void CNumberListAttribute::setVector3di(const core::vector3di& v) {
  const s32 values[] = {v.X, v.Y, v.Z};
  putInts(values, 3);
}
void CNumberListAttribute::setVector4di(const core::vector4di& v) {
  const s32 values[] = {v.X, v.Y, v.Z, v.W};
  putInts(values, 4);
}
// The order is left, top, right, bottom, as getRect expects.
void CNumberListAttribute::setRect(const core::rect<s32>& r) {
  const s32 values[] = {r.UpperLeftCorner.X, r.UpperLeftCorner.Y, r.LowerRightCorner.X, r.LowerRightCorner.Y};
  putInts(values, 4);
}
void CNumberListAttribute::setQuaternion(const core::quaternion& q) {
  const f32 values[] = {q.X, q.Y, q.Z, q.W};
  putFloats(values, 4);
}
// The matrix setters hand over M itself, so the count must not exceed the elements of that matrix:
// 4, 9 and 16.
void CNumberListAttribute::setMatrix2(const core::matrix2& m) { putFloats(m.M, 4); }
void CNumberListAttribute::setMatrix3(const core::matrix3& m) { putFloats(m.M, 9); }
void CNumberListAttribute::setMatrix(const core::matrix4& m) { putFloats(m.M, 16); }
void CNumberListAttribute::setTriangle(const core::triangle3df& t) {
  const f32 values[] = {t.pointA.X, t.pointA.Y, t.pointA.Z, t.pointB.X, t.pointB.Y,
                        t.pointB.Z, t.pointC.X, t.pointC.Y, t.pointC.Z};
  putFloats(values, 9);
}
void CNumberListAttribute::setLine2d(const core::line2df& l) {
  const f32 values[] = {l.start.X, l.start.Y, l.end.X, l.end.Y};
  putFloats(values, 4);
}
void CNumberListAttribute::setLine2di(const core::line2di& l) {
  const s32 values[] = {l.start.X, l.start.Y, l.end.X, l.end.Y};
  putInts(values, 4);
}
void CNumberListAttribute::setLine3d(const core::line3df& l) {
  const f32 values[] = {l.start.X, l.start.Y, l.start.Z, l.end.X, l.end.Y, l.end.Z};
  putFloats(values, 6);
}
// The normal comes first and the distance last, in the fourth place.
void CNumberListAttribute::setPlane(const core::plane3df& p) {
  const f32 values[] = {p.Normal.X, p.Normal.Y, p.Normal.Z, p.D};
  putFloats(values, 4);
}
// The minimum corner takes the first three places and the maximum corner the last three.
void CNumberListAttribute::setBox3d(const core::aabbox3df& b) {
  const f32 values[] = {b.MinCorner.X, b.MinCorner.Y, b.MinCorner.Z,
                        b.MaxCorner.X, b.MaxCorner.Y, b.MaxCorner.Z};
  putFloats(values, 6);
}
// Width and Height are unsigned, so a float list converts them directly. Passing them through s32,
// as putInts would need, could make a size such as 3000000000 negative.
void CNumberListAttribute::setDimension2d(const core::dimension2du& d) {
  reset();
  if (mIsFloat) {
    putFloat(0, static_cast<f32>(d.Width));
    putFloat(1, static_cast<f32>(d.Height));
  } else {
    putInt(0, static_cast<s32>(d.Width));
    putInt(1, static_cast<s32>(d.Height));
  }
}

std::vector<f32> CNumberListAttribute::getFloatList() const {
  std::vector<f32> values(mCount);
  for (u32 i = 0; i < mCount; ++i) values[i] = floatAt(i);
  return values;
}

std::vector<s32> CNumberListAttribute::getIntList() const {
  std::vector<s32> values(mCount);
  for (u32 i = 0; i < mCount; ++i) values[i] = intAt(i);
  return values;
}

void CNumberListAttribute::setFloatList(const std::vector<f32>& values) {
  // The smaller of the two lengths is used, so neither a short vector is read past its end nor a
  // long one written past the list. Places left over become 0 and the list keeps its length.
  putFloats(values.data(), static_cast<u32>(std::min<size_t>(values.size(), mCount)));
}

void CNumberListAttribute::setIntList(const std::vector<s32>& values) {
  putInts(values.data(), static_cast<u32>(std::min<size_t>(values.size(), mCount)));
}

// colours

CColorfAttribute::CColorfAttribute(const char* name, video::SColorf value, bool creationFlag)
    : CNumberListAttribute(name, 4, true, creationFlag) {
  setColorf(value);
}

s32 CColorfAttribute::getInt() const {
  const video::SColor c = getColor();
  // Packs alpha into the lowest byte, then red, green and blue. Alpha 0x11, red 0x22, green 0x33
  // and blue 0x44 give 0x44332211.
  return static_cast<s32>(c.getAlpha() | (c.getRed() << 8) | (c.getGreen() << 16) | (c.getBlue() << 24));
}

// Goes through u32 because a blue of 128 or more sets the sign bit, which would make the result
// negative. A float cannot hold all 32 bits, so the lowest ones may be rounded away.
f32 CColorfAttribute::getFloat() const { return static_cast<f32>(static_cast<u32>(getInt())); }

void CColorfAttribute::setInt(s32 value) {
  // Unpacks in the byte order of getInt. The value is made unsigned first so that the shifts bring
  // in zeros.
  const u32 x = static_cast<u32>(value);
  setColor(video::SColor(x & 0xFF, (x >> 8) & 0xFF, (x >> 16) & 0xFF, (x >> 24) & 0xFF));
}

void CColorfAttribute::setFloat(f32 value) { setInt(truncateToInt(value)); }

CColorAttribute::CColorAttribute(const char* name, video::SColor value, bool creationFlag)
    : CColorfAttribute(name, video::SColorf(0, 0, 0, 0), creationFlag) {
  // The base is built with a zero colour and the real one is stored here, converted from bytes to
  // the float components the list holds.
  setColor(value);
}

// Writes eight hexadecimal digits in the order alpha, red, green, blue, the order that setString
// reads. Opaque black is "ff000000".
std::wstring CColorAttribute::getStringW() const {
  const video::SColor c = getColor();
  char buffer[16];
  std::snprintf(buffer, sizeof(buffer), "%02x%02x%02x%02x", c.getAlpha(), c.getRed(), c.getGreen(),
                c.getBlue());
  return widen(buffer);
}

// "ff8000" reads as alpha 255, red 128 and green 0, with blue left at 0 because the text has
// ended. Null text sets all four to 0.
void CColorAttribute::setString(const char* text) {
  // Fields as a "%02x" scan reads them: white space skipped, then one or two
  // hexadecimal digits. The first field that cannot be read ends the scan.
  u32 fields[4] = {0, 0, 0, 0};
  const char* p = text ? text : "";
  for (u32 f = 0; f < 4; ++f) {
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r') ++p;
    u32 value = 0;
    int digits = 0;
    // Two digits at most belong to one field, so fields can follow each other without spaces; a
    // single digit before a space is a field as well.
    for (; digits < 2; ++digits, ++p) {
      const char c = *p;
      if (c >= '0' && c <= '9')
        value = value * 16 + static_cast<u32>(c - '0');
      else if (c >= 'a' && c <= 'f')
        value = value * 16 + static_cast<u32>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F')
        value = value * 16 + static_cast<u32>(c - 'A' + 10);
      else
        break;
    }
    // Fields after this point keep their 0, and the ones already read are still used.
    if (digits == 0) break;
    fields[f] = value;
  }
  setColor(video::SColor(fields[0], fields[1], fields[2], fields[3]));
}

// vectors

CVector2dAttribute::CVector2dAttribute(const char* name, const core::vector2df& value, bool creationFlag)
    : CNumberListAttribute(name, 2, true, creationFlag) {
  setVector2d(value);
}

// Puts the vector into the last two elements of an otherwise default matrix. The general getter
// would copy it into the first two.
core::matrix2 CVector2dAttribute::getMatrix2() const {
  core::matrix2 m;
  m.M[2] = floatAt(0);
  m.M[3] = floatAt(1);
  return m;
}

// Here the vector starts the last group of three, and M[8] keeps its default value.
core::matrix3 CVector2dAttribute::getMatrix3() const {
  core::matrix3 m;
  m.M[6] = floatAt(0);
  m.M[7] = floatAt(1);
  return m;
}

// Returns a default matrix, since the general getter would spread the two values over the first
// elements.
core::matrix4 CVector2dAttribute::getMatrix() const { return core::matrix4(); }

CVector3dAttribute::CVector3dAttribute(const char* name, const core::vector3df& value, bool creationFlag)
    : CNumberListAttribute(name, 3, true, creationFlag) {
  setVector3d(value);
}

core::matrix2 CVector3dAttribute::getMatrix2() const { return core::matrix2(); }

core::matrix3 CVector3dAttribute::getMatrix3() const {
  core::matrix3 m;
  m.M[6] = floatAt(0);
  m.M[7] = floatAt(1);
  m.M[8] = floatAt(2);
  return m;
}

// The vector starts the last group of four, and M[15] keeps its default value.
core::matrix4 CVector3dAttribute::getMatrix() const {
  core::matrix4 m;
  m.M[12] = floatAt(0);
  m.M[13] = floatAt(1);
  m.M[14] = floatAt(2);
  return m;
}

CVector4dAttribute::CVector4dAttribute(const char* name, const core::vector4df& value, bool creationFlag)
    : CNumberListAttribute(name, 4, true, creationFlag) {
  setVector4d(value);
}

core::matrix2 CVector4dAttribute::getMatrix2() const { return core::matrix2(); }
core::matrix3 CVector4dAttribute::getMatrix3() const { return core::matrix3(); }

// All four values fill the last group, so the fourth one replaces the default value of M[15].
core::matrix4 CVector4dAttribute::getMatrix() const {
  core::matrix4 m;
  m.M[12] = floatAt(0);
  m.M[13] = floatAt(1);
  m.M[14] = floatAt(2);
  m.M[15] = floatAt(3);
  return m;
}

CVector2diAttribute::CVector2diAttribute(const char* name, const core::vector2di& value, bool creationFlag)
    : CNumberListAttribute(name, 2, false, creationFlag) {
  setVector2di(value);
}

// Places the values as the float vector does; floatAt converts the stored integers.
core::matrix2 CVector2diAttribute::getMatrix2() const {
  core::matrix2 m;
  m.M[2] = floatAt(0);
  m.M[3] = floatAt(1);
  return m;
}

core::matrix3 CVector2diAttribute::getMatrix3() const {
  core::matrix3 m;
  m.M[6] = floatAt(0);
  m.M[7] = floatAt(1);
  return m;
}

core::matrix4 CVector2diAttribute::getMatrix() const { return core::matrix4(); }

CVector3diAttribute::CVector3diAttribute(const char* name, const core::vector3di& value, bool creationFlag)
    : CNumberListAttribute(name, 3, false, creationFlag) {
  setVector3di(value);
}

core::matrix2 CVector3diAttribute::getMatrix2() const { return core::matrix2(); }

core::matrix3 CVector3diAttribute::getMatrix3() const {
  core::matrix3 m;
  m.M[6] = floatAt(0);
  m.M[7] = floatAt(1);
  m.M[8] = floatAt(2);
  return m;
}

// The integer vector gives a default matrix here, whereas the float vector of three puts its
// values into elements 12 to 14.
core::matrix4 CVector3diAttribute::getMatrix() const { return core::matrix4(); }

CVector4diAttribute::CVector4diAttribute(const char* name, const core::vector4di& value, bool creationFlag)
    : CNumberListAttribute(name, 4, false, creationFlag) {
  setVector4di(value);
}

core::matrix2 CVector4diAttribute::getMatrix2() const { return core::matrix2(); }
core::matrix3 CVector4diAttribute::getMatrix3() const { return core::matrix3(); }
core::matrix4 CVector4diAttribute::getMatrix() const { return core::matrix4(); }

// shapes and matrices

CRectAttribute::CRectAttribute(const char* name, const core::rect<s32>& value, bool creationFlag)
    : CNumberListAttribute(name, 4, false, creationFlag) {
  setRect(value);
}

CMatrix2Attribute::CMatrix2Attribute(const char* name, const core::matrix2& value, bool creationFlag)
    : CNumberListAttribute(name, 4, true, creationFlag) {
  setMatrix2(value);
}

CMatrix3Attribute::CMatrix3Attribute(const char* name, const core::matrix3& value, bool creationFlag)
    : CNumberListAttribute(name, 9, true, creationFlag) {
  setMatrix3(value);
}

CMatrixAttribute::CMatrixAttribute(const char* name, const core::matrix4& value, bool creationFlag)
    : CNumberListAttribute(name, 16, true, creationFlag) {
  setMatrix(value);
}

// Derives the rotation from the whole matrix by assigning it to the quaternion. The general getter
// would take the first four matrix elements as X, Y, Z and W.
core::quaternion CMatrixAttribute::getQuaternion() const {
  core::quaternion q;
  q = getMatrix();
  return q;
}

CQuaternionAttribute::CQuaternionAttribute(const char* name, const core::quaternion& value, bool creationFlag)
    : CNumberListAttribute(name, 4, true, creationFlag) {
  setQuaternion(value);
}

// Converts the rotation into a matrix, where the general getter would copy the four components
// into its first elements.
core::matrix4 CQuaternionAttribute::getMatrix() const { return getQuaternion().getMatrix(); }

CBox3dAttribute::CBox3dAttribute(const char* name, const core::aabbox3df& value, bool creationFlag)
    : CNumberListAttribute(name, 6, true, creationFlag) {
  setBox3d(value);
}

CPlaneAttribute::CPlaneAttribute(const char* name, const core::plane3df& value, bool creationFlag)
    : CNumberListAttribute(name, 4, true, creationFlag) {
  setPlane(value);
}

CTriangleAttribute::CTriangleAttribute(const char* name, const core::triangle3df& value, bool creationFlag)
    : CNumberListAttribute(name, 9, true, creationFlag) {
  setTriangle(value);
}

// Computes the plane through the three corners, as the general getter would take the first four
// coordinates for a normal and a distance. For (0,0,2), (1,0,2), (0,1,2) the normal is (0,0,1) and
// D is -2, so that normal times point plus D is 0 on the plane. Swapping two corners turns the
// normal round.
core::plane3df CTriangleAttribute::getPlane() const {
  const core::triangle3df t = getTriangle();
  core::vector3df normal = (t.pointB - t.pointA).crossProduct(t.pointC - t.pointA);
  // Corners on one line give a normal of length zero, which has no direction to normalise; the
  // plane then has a zero normal and a zero distance.
  if (normal.getLengthSQ() != 0.0f) normal.normalize();
  return core::plane3df(normal, -normal.dotProduct(t.pointA));
}

CLine2dAttribute::CLine2dAttribute(const char* name, const core::line2df& value, bool creationFlag)
    : CNumberListAttribute(name, 4, true, creationFlag) {
  setLine2d(value);
}

CLine3dAttribute::CLine3dAttribute(const char* name, const core::line3df& value, bool creationFlag)
    : CNumberListAttribute(name, 6, true, creationFlag) {
  setLine3d(value);
}

}  // namespace orvane::io
