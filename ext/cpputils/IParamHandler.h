// The parameter handler family: a handler turns the text of one parameter
// type into the typed value of a parameter map and back; a provider finds the
// handler of a (storage type name, tag) pair; a delegate adds its handlers to
// a provider.
#pragma once

#include <string>

#include "cpputils/CParamMap.h"

namespace cpputils {

class IParamHandler {
 public:
  virtual ~IParamHandler() = default;
  // Whether the handler serves the pair; both compared exactly.
  virtual bool canHandle(const std::string& typeName, const std::string& tag) const = 0;
  // Parses the text and stores the value under the key. False, with nothing
  // stored and the reason logged as a warning, when the text breaks the
  // type's rules or the key already holds another type.
  virtual bool parse(const std::string& text, CParamMap& map, const FixedString& key) = 0;
  // The text of the stored value, such that parse gives the value back.
  virtual std::string format(const CParamMap& map, CParamMap::Handle handle) const = 0;
};

class IParamHandlerProvider {
 public:
  virtual ~IParamHandlerProvider() = default;
  virtual void addHandler(IParamHandler* handler, bool takeOwnership) {
    (void)handler;
    (void)takeOwnership;
  }
  virtual IParamHandler* findHandler(const std::string& typeName, const std::string& tag) const {
    (void)typeName;
    (void)tag;
    return nullptr;
  }
};

class IParamHandlerDelegate {
 public:
  virtual ~IParamHandlerDelegate() = default;
  // Adds the delegate's own handlers, normally as owned objects made for the call.
  virtual void registerHandlers(IParamHandlerProvider* provider) = 0;
};

// Reports, as a warning naming the key, that a parameter cannot take a value
// of the type, and answers whether it can: a key keeps the type of its first
// value. Handlers check before they store, so that the text of a file never
// reaches the map's own assertion.
bool canStore(const CParamMap& map, const FixedString& key, s32 type);

// Logs a handler's refusal of a value as one warning: "<message>" with the
// key's name as the hint.
void warnParam(const FixedString& key, const std::string& message);

}  // namespace cpputils
