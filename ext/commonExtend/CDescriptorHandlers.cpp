// The descriptor handlers. A value that breaks its descriptor's rules (too few
// or too many tokens, a setter nobody registered, a size that is no power of
// two) is refused with one warning and nothing is stored for it.
#include "commonExtend/CDescriptorHandlers.h"

#include <charconv>
#include <cstdint>
#include <memory>

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>

#include "commonExtend/CRegexObject.h"
#include "commonExtend/RenderTargetEnums.h"

namespace comext {

using cpputils::CParamMap;

// An empty text still gives one empty token, so callers may read the first token without a size
// check. Separators at the ends survive the compression as empty tokens: "Set,a," gives "Set", "a"
// and "".
std::vector<std::string> splitDescriptorTokens(const std::string& text) {
  std::vector<std::string> tokens;
  boost::split(tokens, text, boost::is_any_of(", \t"), boost::token_compress_on);
  return tokens;
}

// An empty text gives one empty piece here as well, which is how RTO meets an empty name and
// STR_TOKENS stores a list of one empty string.
std::vector<std::string> splitDescriptorList(const std::string& text) {
  std::vector<std::string> pieces;
  boost::split(pieces, text, boost::is_any_of(", \t"), boost::token_compress_off);
  return pieces;
}

namespace {

// The value slot of the type under the key, or null (warned) when the key
// holds another type.
template <orvane::s32 Id>
typename cpputils::ParamValueOf<Id>::type* slotFor(CParamMap& map, const FixedString& key) {
  // The type check comes before setSlot so that a key already holding another type keeps its
  // value. Callers must treat null as a refusal and return false.
  if (!cpputils::canStore(map, key, Id)) return nullptr;
  // The slot comes back untyped; the cast holds because the same Id selects both the slot and the
  // value type.
  return static_cast<typename cpputils::ParamValueOf<Id>::type*>(map.setSlot(key, Id));
}

// The format methods read through this, so a handle whose value has another type is written as an
// empty string instead of being read as the wrong type.
template <orvane::s32 Id>
const typename cpputils::ParamValueOf<Id>::type* storedAt(const CParamMap& map, CParamMap::Handle handle) {
  return map.getType(handle) == Id ? map.getValue<Id>(handle) : nullptr;
}

// Clearing the lowest set bit leaves zero for a power of two: 64 & 63 is 0, while 96 & 95 is 64.
// Zero would pass that test too and is excluded first.
bool isPowerOfTwo(std::uint64_t value) { return value != 0 && (value & (value - 1)) == 0; }

// The pieces of the text between the separator, empty ones dropped.
std::vector<std::string> splitDroppingEmpty(const std::string& text, char separator) {
  std::vector<std::string> pieces;
  boost::split(
      pieces, text, [separator](char c) { return c == separator; }, boost::token_compress_on);
  // Compression merges inner runs only; a separator at either end still leaves an empty piece,
  // removed here. "x256x128" therefore reads like "256x128".
  std::erase(pieces, std::string());
  return pieces;
}

// A decimal power of two that fits in 32 bits.
bool readSide(const std::string& text, orvane::u32& side) {
  // Parsed in 64 bits so that a number too large for 32 bits is seen and refused instead of
  // wrapping. The largest side accepted is 2147483648.
  std::uint64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // The whole text must be digits: "256px" stops before its end and is refused, and from_chars
  // takes neither a leading blank nor a plus sign. The output is written only on success.
  if (error != std::errc() || stop != end || value > UINT32_MAX || !isPowerOfTwo(value)) return false;
  side = static_cast<orvane::u32>(value);
  return true;
}

// "WxH" with both sides decimal powers of two.
bool readSize(const std::string& text, orvane::u32& width, orvane::u32& height) {
  // "1024x512" gives width 1024 and height 512. The width may be written already when the height
  // is refused, so callers must drop both on false.
  const std::vector<std::string> sides = splitDroppingEmpty(text, 'x');
  return sides.size() == 2 && readSide(sides[0], width) && readSide(sides[1], height);
}

// "TYPE+FORMAT", both looked up in the render-target enum table.
bool readAttachment(const std::string& text, orvane::u32& type, orvane::u32& format) {
  const std::vector<std::string> names = splitDroppingEmpty(text, '+');
  // Only the number of names decides the result; the looked-up numbers are passed on as they come.
  if (names.size() != 2) return false;
  type = static_cast<orvane::u32>(getRenderEnumValue(names[0]));
  format = static_cast<orvane::u32>(getRenderEnumValue(names[1]));
  return true;
}

}  // namespace

bool CParamHandler_MTL_SETTER::parse(const std::string& text, CParamMap& map, const FixedString& key) {
  const std::vector<std::string> tokens = splitDescriptorTokens(text);
  // Five tokens are the setter name and its four arguments. A trailing separator counts as one
  // more, empty, token.
  if (tokens.size() > 5) {
    cpputils::warnParam(key, "MTL_SETTER takes at most four arguments: \"" + text + "\"");
    return false;
  }
  // The setter is looked up now and copied into the value, so it has to be registered before the
  // text is parsed. Without a registry every name is refused like an unknown one.
  const SMaterialSetter setter = mRegistry ? mRegistry->findSetter(tokens[0]) : SMaterialSetter();
  if (!setter.function) {
    cpputils::warnParam(key, "no material setter is registered under \"" + tokens[0] + "\"");
    return false;
  }
  auto* value = slotFor<cpputils::EPT_MTL_SETTER>(map, key);
  if (!value) return false;
  value->text = "MTL_SETTER(" + text + ")";
  value->setter = setter;
  // All four arguments are written, so a reused slot keeps none of its former ones. "Set,a,b"
  // stores "a", "b" and two empty strings.
  for (size_t i = 0; i < 4; ++i)
    value->arguments[i] = i + 1 < tokens.size() ? FixedString(tokens[i + 1]) : FixedString();
  return true;
}

std::string CParamHandler_MTL_SETTER::format(const CParamMap& map, CParamMap::Handle handle) const {
  const auto* value = storedAt<cpputils::EPT_MTL_SETTER>(map, handle);
  return value ? value->text : std::string();
}

bool CParamHandler_MTL::parse(const std::string& text, CParamMap& map, const FixedString& key) {
  const std::vector<std::string> tokens = splitDescriptorTokens(text);
  if (tokens.size() < 2) {
    cpputils::warnParam(key, "MTL needs a name and a material descriptor: \"" + text + "\"");
    return false;
  }
  // The first token names the material and the rest are joined again with single commas: "Glow,
  // fx.bdae#main add" asks for "fx.bdae#main,add" under the name "Glow".
  std::string descriptor = tokens[1];
  for (size_t i = 2; i < tokens.size(); ++i) descriptor += "," + tokens[i];
  // Checked before the material is made, so that no material is created for a key that cannot hold
  // it.
  if (!cpputils::canStore(map, key, cpputils::EPT_MTL)) return false;
  orvane::video::CMaterialPtr material;
  if (mCreater) material = mCreater->createMaterial(mDriver, descriptor.c_str(), tokens[0].c_str());
  auto* value = slotFor<cpputils::EPT_MTL>(map, key);
  if (!value) return false;
  value->text = "MTL(" + text + ")";
  // The material may be null when there is no creater or it returned none; the value is stored all
  // the same and its text can still be written back.
  value->material = std::move(material);
  return true;
}

std::string CParamHandler_MTL::format(const CParamMap& map, CParamMap::Handle handle) const {
  const auto* value = storedAt<cpputils::EPT_MTL>(map, handle);
  return value ? value->text : std::string();
}

bool CParamHandler_MTL_PARAM::parse(const std::string& text, CParamMap& map, const FixedString& key) {
  auto* value = slotFor<cpputils::EPT_PARAM>(map, key);
  if (!value) return false;
  // The text is one name, blanks and commas included; it is not split.
  value->name = text;
  return true;
}

std::string CParamHandler_MTL_PARAM::format(const CParamMap& map, CParamMap::Handle handle) const {
  const auto* value = storedAt<cpputils::EPT_PARAM>(map, handle);
  return value ? "PARAM(" + value->name + ")" : std::string();
}

bool CParamHandler_PASS::parse(const std::string& text, CParamMap& map, const FixedString& key) {
  if (!cpputils::canStore(map, key, cpputils::EPT_STRING)) return false;
  // The value becomes an ordinary string and the PASS tag is not recorded, so format returns the
  // bare name.
  return map.set(key, orvane::core::stringc(text));
}

std::string CParamHandler_PASS::format(const CParamMap& map, CParamMap::Handle handle) const {
  const auto* value = storedAt<cpputils::EPT_STRING>(map, handle);
  return value ? *value : std::string();
}

bool CParamHandler_PRET::parse(const std::string& text, CParamMap& map, const FixedString& key) {
  const std::vector<std::string> tokens = splitDescriptorList(text);
  // "blur,colour" is accepted, while "blur, colour" has an empty piece in the middle, makes three
  // and is refused.
  if (tokens.size() != 2) {
    cpputils::warnParam(key,
                        "PRET needs a pass name and a component, written without blanks: \"" + text + "\"");
    return false;
  }
  auto* value = slotFor<cpputils::EPT_PRET>(map, key);
  if (!value) return false;
  value->text = "PRET(" + text + ")";
  value->pass = tokens[0];
  value->component = FixedString(tokens[1]);
  return true;
}

std::string CParamHandler_PRET::format(const CParamMap& map, CParamMap::Handle handle) const {
  const auto* value = storedAt<cpputils::EPT_PRET>(map, handle);
  return value ? value->text : std::string();
}

bool CParamHandler_STR_TOKENS::parse(const std::string& text, CParamMap& map, const FixedString& key) {
  auto* value = slotFor<cpputils::EPT_STR_TOKENS>(map, key);
  if (!value) return false;
  const std::vector<std::string> tokens = splitDescriptorList(text);
  value->assign(tokens.begin(), tokens.end());
  return true;
}

std::string CParamHandler_STR_TOKENS::format(const CParamMap& map, CParamMap::Handle handle) const {
  const auto* value = storedAt<cpputils::EPT_STR_TOKENS>(map, handle);
  if (!value) return std::string();
  std::string text = "STR_TOKENS(";
  // Empty pieces are written too, so the list survives a round trip: "a, b" is stored as "a", ""
  // and "b", written as "a,,b" and split into the same three again.
  for (size_t i = 0; i < value->size(); ++i) text += (i ? "," : "") + (*value)[i];
  return text + ")";
}

bool CParamHandler_REGEX::parse(const std::string& text, CParamMap& map, const FixedString& key) {
  auto regex = std::make_shared<CRegexObject>(text);
  if (!regex->isValid())
    cpputils::warnParam(key, "REGEX pattern does not compile and matches nothing: \"" + text + "\"");
  auto* value = slotFor<cpputils::EPT_REGEX>(map, key);
  if (!value) return false;
  // The pointer is replaced and the former regex left untouched, so copies of the old value go on
  // using the pattern they share.
  value->regex = std::move(regex);
  return true;
}

std::string CParamHandler_REGEX::format(const CParamMap& map, CParamMap::Handle handle) const {
  const auto* value = storedAt<cpputils::EPT_REGEX>(map, handle);
  if (!value) return std::string();
  return "REGEX(" + (value->regex ? value->regex->getPattern() : std::string()) + ")";
}

bool CParamHandler_RTA::parse(const std::string& text, CParamMap& map, const FixedString& key) {
  if (text.empty()) {
    cpputils::warnParam(key, "RTA needs an attachment name");
    return false;
  }
  auto* value = slotFor<cpputils::EPT_RTA>(map, key);
  if (!value) return false;
  value->text = "RTA(" + text + ")";
  value->name = FixedString(text);
  return true;
}

std::string CParamHandler_RTA::format(const CParamMap& map, CParamMap::Handle handle) const {
  const auto* value = storedAt<cpputils::EPT_RTA>(map, handle);
  return value ? value->text : std::string();
}

bool CParamHandler_RTO::parse(const std::string& text, CParamMap& map, const FixedString& key) {
  const std::vector<std::string> tokens = splitDescriptorList(text);
  // Parsed into a local value first, so a refusal halfway leaves the map as it was.
  cpputils::SParamRTO parsed;
  parsed.text = "RTO(" + text + ")";
  if (tokens.size() == 1) {
    if (tokens[0].empty()) {
      cpputils::warnParam(key, "RTO needs a render-target name");
      return false;
    }
    parsed.name = FixedString(tokens[0]);
  } else {
    // words: width, height, colour type, depth type, colour format, depth format.
    if (tokens.size() < 3 || tokens[0] != "_TEMP_" ||
        !readSize(tokens[1], parsed.words[0], parsed.words[1]) ||
        !readAttachment(tokens[2], parsed.words[2], parsed.words[4]) ||
        (tokens.size() > 3 && !readAttachment(tokens[3], parsed.words[3], parsed.words[5]))) {
      cpputils::warnParam(key,
                          "RTO should be <name> or _TEMP_,<width>x<height>,<type>+<format>[,<type>+<format>] "
                          "without blanks, sides powers of two: \"" +
                              text + "\"");
      return false;
    }
    // "_TEMP_,512x256,T+F" fills words 0 and 1 with 512 and 256, word 2 with the number of T and
    // word 4 with that of F. Without a depth piece, words 3 and 5 keep their initial values.
    parsed.temporary = true;
  }
  auto* value = slotFor<cpputils::EPT_RTO>(map, key);
  if (!value) return false;
  *value = std::move(parsed);
  return true;
}

std::string CParamHandler_RTO::format(const CParamMap& map, CParamMap::Handle handle) const {
  const auto* value = storedAt<cpputils::EPT_RTO>(map, handle);
  return value ? value->text : std::string();
}

void CParamHandler_MTL_Register::registerHandlers(cpputils::IParamHandlerProvider* provider) {
  if (!provider) return;
  // New handlers are made on each call because each provider owns those it is given; one delegate
  // can thus serve several parameter sets.
  provider->addHandler(new CParamHandler_MTL(mDriver, mCreater), true);
  provider->addHandler(new CParamHandler_MTL_PARAM, true);
}

}  // namespace comext
