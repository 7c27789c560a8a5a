// The descriptor handlers. A value that breaks its descriptor's rules (too few
// or too many tokens, a setter nobody registered, a size that is no power of
// two) is refused with one warning and nothing is stored for it.
#include "commonExtend/CDescriptorHandlers.h"

#include <memory>

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>

#include "commonExtend/CRegexObject.h"

namespace comext {

using cpputils::CParamMap;

std::vector<std::string> splitDescriptorTokens(const std::string& text) {
  std::vector<std::string> tokens;
  boost::split(tokens, text, boost::is_any_of(", \t"), boost::token_compress_on);
  return tokens;
}

namespace {

// The value slot of the type under the key, or null (warned) when the key
// holds another type.
template <orvane::s32 Id>
typename cpputils::ParamValueOf<Id>::type* slotFor(CParamMap& map, const FixedString& key) {
  if (!cpputils::canStore(map, key, Id)) return nullptr;
  return static_cast<typename cpputils::ParamValueOf<Id>::type*>(map.setSlot(key, Id));
}

template <orvane::s32 Id>
const typename cpputils::ParamValueOf<Id>::type* storedAt(const CParamMap& map, CParamMap::Handle handle) {
  return map.getType(handle) == Id ? map.getValue<Id>(handle) : nullptr;
}

bool isPowerOfTwo(unsigned long value) { return value != 0 && (value & (value - 1)) == 0; }

// "WxH" with both parts decimal powers of two.
bool readSize(const std::string& text, orvane::u32& width, orvane::u32& height) {
  const size_t x = text.find_first_of("xX");
  if (x == std::string::npos || x == 0 || x + 1 >= text.size()) return false;
  const std::string w = text.substr(0, x), h = text.substr(x + 1);
  if (w.find_first_not_of("0123456789") != std::string::npos || h.find_first_not_of("0123456789") != std::string::npos ||
      w.size() > 9 || h.size() > 9)
    return false;
  const unsigned long wv = std::stoul(w), hv = std::stoul(h);
  if (!isPowerOfTwo(wv) || !isPowerOfTwo(hv)) return false;
  width = static_cast<orvane::u32>(wv);
  height = static_cast<orvane::u32>(hv);
  return true;
}

}  // namespace

bool CParamHandler_MTL_SETTER::parse(const std::string& text, CParamMap& map, const FixedString& key) {
  const std::vector<std::string> tokens = splitDescriptorTokens(text);
  if (tokens.size() > 5) {
    cpputils::warnParam(key, "MTL_SETTER takes at most four arguments: \"" + text + "\"");
    return false;
  }
  const SMaterialSetter setter = mRegistry ? mRegistry->findSetter(tokens[0]) : SMaterialSetter();
  if (!setter.function) {
    cpputils::warnParam(key, "no material setter is registered under \"" + tokens[0] + "\"");
    return false;
  }
  auto* value = slotFor<cpputils::EPT_MTL_SETTER>(map, key);
  if (!value) return false;
  value->text = "MTL_SETTER(" + text + ")";
  value->setter = setter;
  for (size_t i = 0; i < 4; ++i) value->arguments[i] = i + 1 < tokens.size() ? FixedString(tokens[i + 1]) : FixedString();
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
  std::string descriptor = tokens[1];
  for (size_t i = 2; i < tokens.size(); ++i) descriptor += "," + tokens[i];
  if (!cpputils::canStore(map, key, cpputils::EPT_MTL)) return false;
  orvane::video::CMaterialPtr material;
  if (mCreater) material = mCreater->createMaterial(mDriver, descriptor.c_str(), tokens[0].c_str());
  auto* value = slotFor<cpputils::EPT_MTL>(map, key);
  if (!value) return false;
  value->text = "MTL(" + text + ")";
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
  value->name = text;
  return true;
}

std::string CParamHandler_MTL_PARAM::format(const CParamMap& map, CParamMap::Handle handle) const {
  const auto* value = storedAt<cpputils::EPT_PARAM>(map, handle);
  return value ? "PARAM(" + value->name + ")" : std::string();
}

bool CParamHandler_PASS::parse(const std::string& text, CParamMap& map, const FixedString& key) {
  if (!cpputils::canStore(map, key, cpputils::EPT_STRING)) return false;
  return map.set(key, orvane::core::stringc(text));
}

std::string CParamHandler_PASS::format(const CParamMap& map, CParamMap::Handle handle) const {
  const auto* value = storedAt<cpputils::EPT_STRING>(map, handle);
  return value ? *value : std::string();
}

bool CParamHandler_PRET::parse(const std::string& text, CParamMap& map, const FixedString& key) {
  const std::vector<std::string> tokens = splitDescriptorTokens(text);
  if (tokens.size() != 2) {
    cpputils::warnParam(key, "PRET needs a pass name and a component: \"" + text + "\"");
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
  const std::vector<std::string> tokens = splitDescriptorTokens(text);
  value->assign(tokens.begin(), tokens.end());
  return true;
}

std::string CParamHandler_STR_TOKENS::format(const CParamMap& map, CParamMap::Handle handle) const {
  const auto* value = storedAt<cpputils::EPT_STR_TOKENS>(map, handle);
  if (!value) return std::string();
  std::string text = "STR_TOKENS(";
  for (size_t i = 0; i < value->size(); ++i) text += (i ? "," : "") + (*value)[i];
  return text + ")";
}

bool CParamHandler_REGEX::parse(const std::string& text, CParamMap& map, const FixedString& key) {
  auto regex = std::make_shared<CRegexObject>(text);
  if (!regex->isValid()) {
    cpputils::warnParam(key, "REGEX pattern does not compile: \"" + text + "\"");
    return false;
  }
  auto* value = slotFor<cpputils::EPT_REGEX>(map, key);
  if (!value) return false;
  value->regex = std::move(regex);
  return true;
}

std::string CParamHandler_REGEX::format(const CParamMap& map, CParamMap::Handle handle) const {
  const auto* value = storedAt<cpputils::EPT_REGEX>(map, handle);
  return value && value->regex ? "REGEX(" + value->regex->getText() + ")" : std::string();
}

bool CParamHandler_RTO::parse(const std::string& text, CParamMap& map, const FixedString& key) {
  const std::vector<std::string> tokens = splitDescriptorTokens(text);
  cpputils::SParamRTO parsed;
  parsed.text = "RTO(" + text + ")";
  if (tokens.size() == 1) {
    if (tokens[0].empty()) {
      cpputils::warnParam(key, "RTO needs a render-target name");
      return false;
    }
    parsed.name = FixedString(tokens[0]);
  } else {
    const size_t plus = tokens.size() >= 3 ? tokens[2].find('+') : std::string::npos;
    if (tokens.size() < 3 || tokens[0] != "_TEMP_" || !readSize(tokens[1], parsed.words[0], parsed.words[1]) ||
        plus == std::string::npos || plus == 0 || plus + 1 == tokens[2].size()) {
      cpputils::warnParam(key, "RTO should be <name> or _TEMP_,<width>x<height>,<format>+<format>: \"" + text + "\"");
      return false;
    }
    parsed.temporary = true;
    parsed.formats[0] = tokens[2].substr(0, plus);
    parsed.formats[1] = tokens[2].substr(plus + 1);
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
  provider->addHandler(new CParamHandler_MTL(mDriver, mCreater), true);
  provider->addHandler(new CParamHandler_MTL_PARAM, true);
}

}  // namespace comext
