// A scripted OpenGL context for the driver's start-up decisions (strings,
// integers, an error queue and an entry-point look-up that hands out an
// address for any name, as Mesa does), and a driver started against it.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "video/COpenGLDriver.h"
#include "video/glContext.h"

namespace orvane::video::test {

class CFakeGLContext : public IGLInfoSource {
 public:
  // A desktop OpenGL context of the given version texts, without extensions.
  explicit CFakeGLContext(const char* version = "2.1 Fake", const char* glsl = "1.20") {
    if (version) strings[GL_VERSION] = version;
    if (glsl) strings[GL_SHADING_LANGUAGE_VERSION] = glsl;
    strings[GL_EXTENSIONS] = "";
    integers[GL_MAX_TEXTURE_IMAGE_UNITS] = 16;
    integers[GL_MAX_TEXTURE_SIZE] = 4096;
  }

  const char* getString(u32 name) override {
    stringsAsked.push_back(name);
    const auto it = strings.find(name);
    return it == strings.end() ? nullptr : it->second.c_str();
  }
  s32 getInteger(u32 name) override {
    const auto it = integers.find(name);
    return it == integers.end() ? 0 : it->second;
  }
  f32 getFloat(u32 name) override {
    const auto it = floats.find(name);
    return it == floats.end() ? 0.0f : it->second;
  }
  // An address of its own for every name asked (unless the name is in
  // missing), or the function a test put in functions.
  void* getProcAddress(const char* name) override {
    asked.push_back(name);
    if (missing.count(name)) return nullptr;
    if (exportedOnly && !exported.count(name) && !functions.count(name)) return nullptr;
    const auto function = functions.find(name);
    if (function != functions.end()) return function->second;
    for (size_t i = 0; i < handedOut.size(); ++i)
      if (handedOut[i] == name) return addressOf(i);
    handedOut.push_back(name);
    return addressOf(handedOut.size() - 1);
  }
  u32 getError() override {
    if (errors.empty()) return 0;
    const u32 error = errors.front();
    errors.pop_front();
    return error;
  }

  // The name an address was handed out for; "" for null, "?" for others.
  std::string nameOf(const void* address) const {
    if (!address) return "";
    for (const auto& [name, function] : functions)
      if (function == address) return name;
    for (size_t i = 0; i < handedOut.size(); ++i)
      if (addressOf(i) == address) return handedOut[i];
    return "?";
  }
  template <typename Pointer>
  std::string nameOf(Pointer pointer) const {
    return nameOf(reinterpret_cast<const void*>(pointer));
  }

  void setExtensions(const std::string& names) { strings[GL_EXTENSIONS] = names; }

  std::map<u32, std::string> strings;
  std::map<u32, s32> integers;
  std::map<u32, f32> floats;
  std::deque<u32> errors;
  std::set<std::string> missing;
  // With exportedOnly, only these names (and functions) resolve.
  bool exportedOnly = false;
  std::set<std::string> exported;
  std::map<std::string, void*> functions;
  std::vector<std::string> asked;
  std::vector<u32> stringsAsked;

 private:
  // Never called: distinct, recognisable, never null.
  static void* addressOf(size_t index) { return reinterpret_cast<void*>(uintptr_t(0x10000) + index * 16); }
  std::vector<std::string> handedOut;
};

// An OpenGL driver of any driver type whose start-up reads a scripted context.
class CFakeContextDriver : public COpenGLDriver {
 public:
  CFakeContextDriver(CFakeGLContext& context, u32 driverType = 32)
      : COpenGLDriver(nullptr, &context), mDriverType(driverType) {}
  u32 getDriverType() const override { return mDriverType; }
  using IVideoDriver::setFeature;

 private:
  u32 mDriverType;
};

using CFakeContextDriverPtr = boost::intrusive_ptr<CFakeContextDriver>;

}  // namespace orvane::video::test
