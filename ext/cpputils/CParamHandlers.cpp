// The basic parameter handlers and the texture handler. Numbers are read the
// way a classic-locale stream reads them (leading blanks skipped, reading
// stops at the first character that cannot continue the number), without a
// stream's locale look-ups, and written
// in the C locale; floats in "%g" form through the framework's number
// formatting, so very small and very large values carry three exponent digits.
#include "cpputils/CParamHandlers.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <type_traits>
#include <vector>

#include "orvane/os.h"
#include "orvane/video/CTextureManager.h"
#include "orvane/video/IVideoDriver.h"
#include "tbx/core/numberFormat.h"

namespace cpputils {

using orvane::f32;
using orvane::video::SColor;

// Decides whether a value of the type may go under the key: yes when the key is new or already
// holds that type. A key never changes its type through the handlers; the refusal is logged with
// both type names.
bool canStore(const CParamMap& map, const FixedString& key, s32 type) {
  // A negative type is taken to mean that the key has no entry yet.
  const s32 held = map.getType(map.find(key));
  if (held < 0 || held == type) return true;
  std::string typeName, tag, heldName, heldTag;
  getParamTypeNames(type, typeName, tag);
  getParamTypeNames(held, heldName, heldTag);
  warnParam(key, "parameter holds type " + heldName + (heldTag.empty() ? "" : " " + heldTag) + ", not type " +
                     typeName + (tag.empty() ? "" : " " + tag));
  return false;
}

void warnParam(const FixedString& key, const std::string& message) {
  orvane::os::logWithHint(message.c_str(), key.GetString().c_str(), orvane::ELL_WARNING);
}

namespace {

// The tag must be empty, which keeps a "string" value tagged "TEX" away from the plain string
// handler and leaves it to the texture handler.
bool isBasicPair(const std::string& typeName, const std::string& tag, const char* name) {
  return tag.empty() && typeName == name;
}

// Reads one number of type T from the start of the text as a classic-locale
// stream would: leading blanks skipped, an optional sign, hexadecimal digits
// with an optional "0x" when asked; whatever follows the number is ignored.
// False (value untouched) when no number starts there or it is out of the
// type's range.
template <class T>
bool readNumber(const std::string& text, T& value, bool hex = false) {
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end && (*p == ' ' || (*p >= '\t' && *p <= '\r'))) ++p;
  // The sign is taken off by hand because std::from_chars does not accept a leading "+".
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  // std::from_chars does not accept a "0x" prefix even in base 16, so it is stepped over here.
  if (hex && end - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) p += 2;
  T read{};
  std::from_chars_result result{};
  if constexpr (std::is_floating_point_v<T>) {
    // Streams read no "inf" or "nan".
    if (p == end || !((*p >= '0' && *p <= '9') || *p == '.')) return false;
    result = std::from_chars(p, end, read, std::chars_format::general);
    if (negative) read = -read;
  } else if constexpr (std::is_signed_v<T>) {
    // Read in 64 bits so that the sign can be applied before the range check. For a 32-bit type,
    // "-2147483648" is first read as 2147483648, which would not fit, and fits once negated.
    std::int64_t wide = 0;
    result = std::from_chars(p, end, wide, hex ? 16 : 10);
    if (negative) wide = -wide;
    // A number too long even for 64 bits leaves wide at 0 and passes this check; the error code
    // tested at the end turns it away.
    if (wide < std::numeric_limits<T>::min() || wide > std::numeric_limits<T>::max()) return false;
    read = static_cast<T>(wide);
  } else {
    // A negative text is refused for an unsigned type rather than wrapped round to a large value.
    if (negative) return false;
    result = std::from_chars(p, end, read, hex ? 16 : 10);
  }
  // Only a failed or empty read counts as an error. Characters left over do not, so "12abc" gives
  // 12. The caller's value is written after this point only, which is what lets callers preset a
  // fallback.
  if (result.ec != std::errc() || result.ptr == p) return false;
  value = read;
  return true;
}

// Six significant digits, so 1234.567 is written as 1234.57 and a value that goes through text can
// lose precision.
std::string formatFloat(f32 value) { return tbx::FormatG(value, 6); }

template <class T>
bool store(CParamMap& map, const FixedString& key, const T& value) {
  // The type id follows from the C++ type of the value, so each parse method has to pass exactly
  // the type its parameter is stored as.
  if (!canStore(map, key, ParamTypeId<T>::value)) return false;
  return map.set(key, value);
}

// Callers name T explicitly, because a lambda converts to the function pointer only when T does
// not have to be deduced from it. The result is an empty text when the map does not give out the
// value.
template <class T>
std::string formatStored(const CParamMap& map, CParamMap::Handle handle, std::string (*toText)(const T&)) {
  T value{};
  if (!map.get(handle, value)) return std::string();
  return toText(value);
}

// The components of a vector text: pieces split at every ",", empty ones
// counted; a component without a readable piece keeps its starting value
// (x 12345.6, the others 0).
template <size_t N>
void readComponents(const std::string& text, f32 (&components)[N], const FixedString& key) {
  // Only the first component starts at the conspicuous value. An empty text therefore stores x
  // 12345.6 with the others 0, and logs nothing.
  components[0] = PARAM_FLOAT_UNREAD;
  for (size_t i = 1; i < N; ++i) components[i] = 0.0f;
  size_t begin = 0;
  bool unread = false;
  // Pieces beyond the last component are never looked at: "1,2,3" read as two components gives 1
  // and 2 without a warning.
  for (size_t i = 0; i < N; ++i) {
    const size_t comma = text.find(',', begin);
    const std::string piece = text.substr(begin, comma == std::string::npos ? std::string::npos : comma - begin);
    // An empty piece is a component left out on purpose ("1,,3").
    if (!readNumber(piece, components[i]) && !piece.empty()) unread = true;
    // The text ran out early, so the remaining components stay 0: "5" read as three components
    // gives 5, 0, 0.
    if (comma == std::string::npos) break;
    begin = comma + 1;
  }
  // One warning covers the whole text, however many components failed; the components that did
  // read are kept.
  if (unread) warnParam(key, "vector component does not read as a number: \"" + text + "\"");
}

}  // namespace

bool CParamHandler_bool::canHandle(const std::string& typeName, const std::string& tag) const {
  return isBasicPair(typeName, tag, "bool");
}

bool CParamHandler_bool::parse(const std::string& text, CParamMap& map, const FixedString& key) {
  // Only the word "true" is true: not "1", not "True".
  return store(map, key, text == "true");
}

std::string CParamHandler_bool::format(const CParamMap& map, CParamMap::Handle handle) const {
  return formatStored<bool>(map, handle, [](const bool& v) { return std::string(v ? "true" : "false"); });
}

bool CParamHandler_int::canHandle(const std::string& typeName, const std::string& tag) const {
  return isBasicPair(typeName, tag, "int");
}

bool CParamHandler_int::parse(const std::string& text, CParamMap& map, const FixedString& key) {
  // readNumber leaves this value alone when it fails, so the marker is what gets stored.
  s32 value = PARAM_INT_UNREAD;
  // The warning does not stop the store, so the result says whether the value was stored, not
  // whether the text was readable. "3.7" counts as readable: reading stops at the point and stores
  // 3.
  if (!readNumber(text, value)) warnParam(key, "int value does not read: \"" + text + "\"");
  return store(map, key, value);
}

std::string CParamHandler_int::format(const CParamMap& map, CParamMap::Handle handle) const {
  return formatStored<s32>(map, handle, [](const s32& v) { return std::to_string(v); });
}

bool CParamHandler_float::canHandle(const std::string& typeName, const std::string& tag) const {
  return isBasicPair(typeName, tag, "float");
}

bool CParamHandler_float::parse(const std::string& text, CParamMap& map, const FixedString& key) {
  // Stays in place when the text is no number or lies outside the float range, such as "1e50".
  f32 value = PARAM_FLOAT_UNREAD;
  if (!readNumber(text, value)) warnParam(key, "float value does not read: \"" + text + "\"");
  return store(map, key, value);
}

std::string CParamHandler_float::format(const CParamMap& map, CParamMap::Handle handle) const {
  return formatStored<f32>(map, handle, [](const f32& v) { return formatFloat(v); });
}

bool CParamHandler_vector2d::canHandle(const std::string& typeName, const std::string& tag) const {
  return isBasicPair(typeName, tag, "vector2d");
}

bool CParamHandler_vector2d::parse(const std::string& text, CParamMap& map, const FixedString& key) {
  f32 c[2];
  readComponents(text, c, key);
  return store(map, key, orvane::core::vector2df(c[0], c[1]));
}

std::string CParamHandler_vector2d::format(const CParamMap& map, CParamMap::Handle handle) const {
  // The components are joined by bare commas, the form readComponents splits, so the text can be
  // parsed again.
  return formatStored<orvane::core::vector2df>(
      map, handle, [](const orvane::core::vector2df& v) { return formatFloat(v.X) + "," + formatFloat(v.Y); });
}

bool CParamHandler_vector3d::canHandle(const std::string& typeName, const std::string& tag) const {
  return isBasicPair(typeName, tag, "vector3d");
}

bool CParamHandler_vector3d::parse(const std::string& text, CParamMap& map, const FixedString& key) {
  f32 c[3];
  readComponents(text, c, key);
  return store(map, key, orvane::core::vector3df(c[0], c[1], c[2]));
}

std::string CParamHandler_vector3d::format(const CParamMap& map, CParamMap::Handle handle) const {
  return formatStored<orvane::core::vector3df>(map, handle, [](const orvane::core::vector3df& v) {
    return formatFloat(v.X) + "," + formatFloat(v.Y) + "," + formatFloat(v.Z);
  });
}

bool CParamHandler_vector4d::canHandle(const std::string& typeName, const std::string& tag) const {
  return isBasicPair(typeName, tag, "vector4d");
}

bool CParamHandler_vector4d::parse(const std::string& text, CParamMap& map, const FixedString& key) {
  f32 c[4];
  readComponents(text, c, key);
  return store(map, key, orvane::core::vector4df(c[0], c[1], c[2], c[3]));
}

std::string CParamHandler_vector4d::format(const CParamMap& map, CParamMap::Handle handle) const {
  return formatStored<orvane::core::vector4df>(map, handle, [](const orvane::core::vector4df& v) {
    return formatFloat(v.X) + "," + formatFloat(v.Y) + "," + formatFloat(v.Z) + "," + formatFloat(v.W);
  });
}

bool CParamHandler_color::canHandle(const std::string& typeName, const std::string& tag) const {
  return isBasicPair(typeName, tag, "color");
}

bool CParamHandler_color::parse(const std::string& text, CParamMap& map, const FixedString& key) {
  // AARRGGBB; a text that does not read stores the type's default, fully
  // transparent black.
  orvane::u32 argb = 0;
  // Leading zeros may be left out: "ff0000" is read as 00ff0000, a red with alpha 0, not an opaque
  // one. More than eight significant digits overflow and count as unreadable.
  if (!readNumber(text, argb, true)) warnParam(key, "color value does not read as AARRGGBB: \"" + text + "\"");
  // The top byte is alpha: "80ff0000" gives alpha 128, red 255, green 0 and blue 0.
  return store(map, key, SColor(argb >> 24, (argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF));
}

std::string CParamHandler_color::format(const CParamMap& map, CParamMap::Handle handle) const {
  return formatStored<SColor>(map, handle, [](const SColor& c) {
    char text[16];
    // Leading zeros are not written, so a colour with alpha 0 has fewer than eight digits. Parsing
    // fills them in again, so the value survives.
    std::snprintf(text, sizeof(text), "%x",
                  (c.getAlpha() << 24) | (c.getRed() << 16) | (c.getGreen() << 8) | c.getBlue());
    return std::string(text);
  });
}

bool CParamHandler_string::canHandle(const std::string& typeName, const std::string& tag) const {
  return isBasicPair(typeName, tag, "string");
}

bool CParamHandler_string::parse(const std::string& text, CParamMap& map, const FixedString& key) {
  // The text is taken as it is, blanks included, so unlike the number types there is no unreadable
  // case.
  return store(map, key, orvane::core::stringc(text));
}

std::string CParamHandler_string::format(const CParamMap& map, CParamMap::Handle handle) const {
  return formatStored<orvane::core::stringc>(map, handle, [](const orvane::core::stringc& v) { return v; });
}

namespace {

using orvane::video::ITexture;

// The result has at least one piece, since an empty text gives one empty piece; callers may use
// the first without checking. Empty pieces are kept, so "a,,b" gives three.
std::vector<std::string> splitAt(const std::string& text, char separator) {
  std::vector<std::string> pieces;
  size_t begin = 0;
  for (;;) {
    const size_t at = text.find(separator, begin);
    pieces.push_back(text.substr(begin, at == std::string::npos ? std::string::npos : at - begin));
    if (at == std::string::npos) return pieces;
    begin = at + 1;
  }
}

void applyFilter(ITexture* texture, bool linear) {
  // A texture with a single level counts as having no mipmaps.
  const bool mipmapped = texture->getMipmapCount() >= 2;
  // Magnification has no mipmap variants, so only the min filter below depends on the level count.
  texture->setMagFilter(linear ? orvane::video::ETFT_LINEAR : orvane::video::ETFT_NEAREST);
  if (linear)
    texture->setMinFilter(mipmapped ? orvane::video::ETFT_LINEAR_MIPMAP_LINEAR : orvane::video::ETFT_LINEAR);
  else
    texture->setMinFilter(mipmapped ? orvane::video::ETFT_NEAREST_MIPMAP_NEAREST : orvane::video::ETFT_NEAREST);
}

bool isLinear(orvane::u32 filter) {
  return filter == orvane::video::ETFT_LINEAR || filter == orvane::video::ETFT_LINEAR_MIPMAP_NEAREST ||
         filter == orvane::video::ETFT_LINEAR_MIPMAP_LINEAR;
}

// Mirrored repeat counts as repeating, so format writes it as plain REPEAT.
bool repeats(orvane::u32 wrap) { return wrap == orvane::video::ETC_REPEAT || wrap == orvane::video::ETC_MIRROR; }

}  // namespace

bool CParamHandler_TEX::canHandle(const std::string& typeName, const std::string& tag) const {
  return typeName == "string" && tag == "TEX";
}

bool CParamHandler_TEX::parse(const std::string& text, CParamMap& map, const FixedString& key) {
  // Asked before anything else, because the steps below can load a texture and change sampling
  // state that its other holders share. A refused key must leave both untouched.
  if (!canStore(map, key, EPT_TEX)) return false;
  const std::vector<std::string> pieces = splitAt(text, ',');
  if (pieces[0].empty()) {
    warnParam(key, "format should be <textureFileName>,[OPTIONS], where OPTIONS is OPT=VALUE[,OPT=VALUE]");
    return false;
  }
  // The texture is asked for by its lower-cased base name with extension;
  // its name is that without the extension.
  std::string path = pieces[0];
  // Both kinds of slash end a directory: "Textures/Rock.tga" becomes "rock.tga" after
  // lower-casing, and the name becomes "rock".
  const size_t separator = path.find_last_of("/\\");
  if (separator != std::string::npos) path.erase(0, separator + 1);
  orvane::core::makeLower(path);
  // Only the last dot starts the extension, so "a.b.tga" has the name "a.b". Without a dot, the
  // name and the path are the same.
  const size_t dot = path.rfind('.');
  const std::string name = dot == std::string::npos ? path : path.substr(0, dot);

  // The null texture's own text reads back as the null texture, without
  // asking the manager for a file of that name.
  orvane::video::ITexturePtr texture;
  // Without a driver or a texture manager the pointer stays null and is stored as the null
  // texture. The options are then not looked at, so mistakes in them are not reported.
  if (name != "texture-not-found" && mDriver && mDriver->getTextureManager())
    texture = mDriver->getTextureManager()->getTexture(path.c_str(), name.c_str());
  if (texture) {
    bool filtered = false;
    for (size_t i = 1; i < pieces.size(); ++i) {
      std::string option = pieces[i];
      // Names and values of options match in any letter case. Blanks are not trimmed, so an option
      // with a blank before its name is not recognised.
      orvane::core::makeUpper(option);
      const std::vector<std::string> parts = splitAt(option, '=');
      // "WRAP" alone gives one part and "A=B=C" three, and both are reported; so is the empty
      // piece after a trailing comma. An unknown name or value in the right form is ignored
      // without a word.
      if (parts.size() != 2) {
        warnParam(key, "Option should be NAME=OPT: \"" + pieces[i] + "\"");
        continue;
      }
      if (parts[0] == "WRAP") {
        if (parts[1] == "CLAMP" || parts[1] == "REPEAT") {
          const orvane::u32 mode = parts[1] == "CLAMP" ? orvane::video::ETC_CLAMP : orvane::video::ETC_REPEAT;
          // The mode goes to all three axes. Without a WRAP option the texture keeps the wrapping
          // it has.
          for (orvane::u32 axis = 0; axis < 3; ++axis) texture->setWrap(axis, mode);
        }
      } else if (parts[0] == "FILTER") {
        // Any value counts as a filter option; only these two apply one.
        filtered = true;
        if (parts[1] == "LINEAR" || parts[1] == "NEAREST") applyFilter(texture.get(), parts[1] == "LINEAR");
      }
    }
    // Unlike wrapping, filtering has a default: with no filter option the texture is set to
    // linear, even if another parameter had set the same texture to nearest.
    if (!filtered) applyFilter(texture.get(), true);
  }
  // Set directly, since the type was checked on entry. A null texture is stored as well, so a file
  // that was not found still leaves an entry under the key.
  return map.set(key, texture);
}

std::string CParamHandler_TEX::format(const CParamMap& map, CParamMap::Handle handle) const {
  orvane::video::ITexturePtr texture;
  if (!map.get(handle, texture)) return std::string();
  // This name has to stay the one parse compares with, or the null texture would be looked up as a
  // file. Parse takes only what stands between the parentheses.
  if (!texture) return "TEX(texture-not-found)";
  std::string text = "TEX(" + texture->getName();
  // Both of the first two axes must repeat to be written as REPEAT; a mix is written as CLAMP. The
  // third axis is not consulted.
  text += repeats(texture->getWrap(0)) && repeats(texture->getWrap(1)) ? ",WRAP=REPEAT" : ",WRAP=CLAMP";
  // One linear filter of the two is enough, so a texture that mixes linear and nearest is written
  // as LINEAR, and parsing that text makes both linear.
  text += isLinear(texture->getMinFilter()) || isLinear(texture->getMagFilter()) ? ",FILTER=LINEAR"
                                                                                   : ",FILTER=NEAREST";
  return text + ")";
}

IParamHandler* const* getBasicParamHandlers() {
  // Providers only borrow these; they live until the process ends.
  static CParamHandler_bool boolHandler;
  static CParamHandler_int intHandler;
  static CParamHandler_float floatHandler;
  static CParamHandler_vector2d vector2dHandler;
  static CParamHandler_vector3d vector3dHandler;
  static CParamHandler_vector4d vector4dHandler;
  static CParamHandler_color colorHandler;
  static CParamHandler_string stringHandler;
  // The array has a fixed size, so the count constant must change together with this list: with
  // fewer entries than the count, the last pointers would be null.
  static IParamHandler* const handlers[BASIC_PARAM_HANDLER_COUNT] = {
      &boolHandler,     &intHandler,      &floatHandler, &vector2dHandler,
      &vector3dHandler, &vector4dHandler, &colorHandler, &stringHandler};
  return handlers;
}

}  // namespace cpputils
