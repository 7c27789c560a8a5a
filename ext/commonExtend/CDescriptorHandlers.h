// Handlers of the descriptor values that describe materials and post-process
// set-ups: MTL_SETTER, MTL, PARAM, PASS, PRET, STR_TOKENS, REGEX, RTA and RTO, and
// the delegate that installs the material handlers into a parameter set.
#pragma once

#include <string>
#include <vector>

#include "commonExtend/IMaterialCreater.h"
#include "commonExtend/IMaterialSetter.h"
#include "cpputils/IParamHandler.h"

namespace comext {

// The tokens of a descriptor argument list: split at "," and blanks, a run of
// separators counting as one; a leading separator gives an empty first token.
// MTL and MTL_SETTER read their arguments so.
std::vector<std::string> splitDescriptorTokens(const std::string& text);
// The pieces of a PRET, STR_TOKENS or RTO list: split at every "," and every
// blank, each a separator by itself, keeping empty pieces ("a, b" gives a, ""
// and b). Such lists are written without blanks.
std::vector<std::string> splitDescriptorList(const std::string& text);

// Serves ("string", tag) only.
class CTaggedParamHandler : public cpputils::IParamHandler {
 public:
  explicit CTaggedParamHandler(const char* tag) : mTag(tag) {}
  bool canHandle(const std::string& typeName, const std::string& tag) const override {
    return typeName == "string" && tag == mTag;
  }
  const char* getTag() const { return mTag; }

 private:
  const char* mTag;
};

// MTL_SETTER(setterName[, up to four arguments]): a registered setter and its
// arguments.
class CParamHandler_MTL_SETTER : public CTaggedParamHandler {
 public:
  explicit CParamHandler_MTL_SETTER(IMaterialSetter* registry)
      : CTaggedParamHandler("MTL_SETTER"), mRegistry(registry) {}
  bool parse(const std::string& text, cpputils::CParamMap& map, const FixedString& key) override;
  std::string format(const cpputils::CParamMap& map, cpputils::CParamMap::Handle handle) const override;

 private:
  IMaterialSetter* mRegistry;  // not owned
};

// MTL(name, descriptor...): a material made by the material factory.
class CParamHandler_MTL : public CTaggedParamHandler {
 public:
  CParamHandler_MTL(orvane::video::IVideoDriver* driver, IMaterialCreater* creater)
      : CTaggedParamHandler("MTL"), mDriver(driver), mCreater(creater) {}
  bool parse(const std::string& text, cpputils::CParamMap& map, const FixedString& key) override;
  std::string format(const cpputils::CParamMap& map, cpputils::CParamMap::Handle handle) const override;

 private:
  orvane::video::IVideoDriver* mDriver;  // not owned
  IMaterialCreater* mCreater;            // not owned
};

// PARAM(name): a material parameter name.
class CParamHandler_MTL_PARAM : public CTaggedParamHandler {
 public:
  CParamHandler_MTL_PARAM() : CTaggedParamHandler("PARAM") {}
  bool parse(const std::string& text, cpputils::CParamMap& map, const FixedString& key) override;
  std::string format(const cpputils::CParamMap& map, cpputils::CParamMap::Handle handle) const override;
};

// PASS(name): stored and written back as a plain string.
class CParamHandler_PASS : public CTaggedParamHandler {
 public:
  CParamHandler_PASS() : CTaggedParamHandler("PASS") {}
  bool parse(const std::string& text, cpputils::CParamMap& map, const FixedString& key) override;
  std::string format(const cpputils::CParamMap& map, cpputils::CParamMap::Handle handle) const override;
};

// PRET(pass,component): a pass result reference; exactly two pieces.
class CParamHandler_PRET : public CTaggedParamHandler {
 public:
  CParamHandler_PRET() : CTaggedParamHandler("PRET") {}
  bool parse(const std::string& text, cpputils::CParamMap& map, const FixedString& key) override;
  std::string format(const cpputils::CParamMap& map, cpputils::CParamMap::Handle handle) const override;
};

// STR_TOKENS(a,b,...): a list of strings, written back joined by ",".
class CParamHandler_STR_TOKENS : public CTaggedParamHandler {
 public:
  CParamHandler_STR_TOKENS() : CTaggedParamHandler("STR_TOKENS") {}
  bool parse(const std::string& text, cpputils::CParamMap& map, const FixedString& key) override;
  std::string format(const cpputils::CParamMap& map, cpputils::CParamMap::Handle handle) const override;
};

// REGEX(pattern): a compiled name pattern shared by every copy of the value.
// A pattern that does not compile is kept (with a warning) so that it is
// written back as the user wrote it; it matches nothing.
class CParamHandler_REGEX : public CTaggedParamHandler {
 public:
  CParamHandler_REGEX() : CTaggedParamHandler("REGEX") {}
  bool parse(const std::string& text, cpputils::CParamMap& map, const FixedString& key) override;
  std::string format(const cpputils::CParamMap& map, cpputils::CParamMap::Handle handle) const override;
};

// RTA(name): a render-target attachment of the render-target manager.
class CParamHandler_RTA : public CTaggedParamHandler {
 public:
  CParamHandler_RTA() : CTaggedParamHandler("RTA") {}
  bool parse(const std::string& text, cpputils::CParamMap& map, const FixedString& key) override;
  std::string format(const cpputils::CParamMap& map, cpputils::CParamMap::Handle handle) const override;
};

// RTO(name), or a temporary render target
// RTO(_TEMP_,WxH,COLOURTYPE+COLOURFORMAT[,DEPTHTYPE+DEPTHFORMAT]) whose names
// are read through the render-target enum table into the value's words.
class CParamHandler_RTO : public CTaggedParamHandler {
 public:
  CParamHandler_RTO() : CTaggedParamHandler("RTO") {}
  bool parse(const std::string& text, cpputils::CParamMap& map, const FixedString& key) override;
  std::string format(const cpputils::CParamMap& map, cpputils::CParamMap::Handle handle) const override;
};

// Adds, owned by the provider, an MTL and then a PARAM handler.
class CParamHandler_MTL_Register : public cpputils::IParamHandlerDelegate {
 public:
  CParamHandler_MTL_Register(orvane::video::IVideoDriver* driver, IMaterialCreater* creater)
      : mDriver(driver), mCreater(creater) {}
  void registerHandlers(cpputils::IParamHandlerProvider* provider) override;

 private:
  orvane::video::IVideoDriver* mDriver;  // not owned
  IMaterialCreater* mCreater;            // not owned
};

}  // namespace comext
