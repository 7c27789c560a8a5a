// libFuzzer target for what the OpenGL driver reads from a context's strings:
// the bytes become a version text, a shading-language text and an extension
// list (split at the first two line feeds); the version reader, the
// extension scan with its log lines and the driver's start-up decisions run
// over them against a scripted context, and must end quietly.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "orvane/ILogger.h"
#include "orvane/os.h"
#include "video/COpenGLDriver.h"
#include "video/glExtensions.h"

namespace {

using namespace orvane;
using namespace orvane::video;

// Reads every logged line to its end, so that a line built past its buffer
// is seen.
class CReadingLogger : public ILogger {
 public:
  ELOG_LEVEL getLogLevel() const override { return ELL_DEBUG; }
  void setLogLevel(ELOG_LEVEL) override {}
  s32 logWithHint(const char* text, const char* hint, ELOG_LEVEL) override {
    return static_cast<s32>((text ? std::strlen(text) : 0) + (hint ? std::strlen(hint) : 0));
  }
  s32 log(const char* text, ELOG_LEVEL level) override { return logWithHint(text, nullptr, level); }
  s32 logv(ELOG_LEVEL level, const char* format, va_list args) override {
    char line[2048];
    std::vsnprintf(line, sizeof(line), format, args);
    return log(line, level);
  }
};

class CScriptedContext : public IGLInfoSource {
 public:
  const char* getString(u32 name) override {
    if (name == GL_VERSION) return version;
    if (name == GL_SHADING_LANGUAGE_VERSION) return glsl;
    if (name == GL_EXTENSIONS) return extensions;
    if (name == GL_RENDERER) return extensions;
    return nullptr;
  }
  s32 getInteger(u32 name) override { return static_cast<s32>(name * 2654435761u) >> (name & 15); }
  f32 getFloat(u32) override { return 16.0f; }
  void* getProcAddress(const char*) override { return reinterpret_cast<void*>(uintptr_t(0x1000)); }
  u32 getError() override { return 0; }

  const char* version = nullptr;
  const char* glsl = nullptr;
  const char* extensions = nullptr;
};

class CScriptedDriver : public COpenGLDriver {
 public:
  CScriptedDriver(CScriptedContext& context, u32 type) : COpenGLDriver(nullptr, &context), mType(type) {}
  u32 getDriverType() const override { return mType; }

 private:
  u32 mType;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ILogger* logger = [] {
    ILogger* installed = new CReadingLogger();
    installed->grab();
    os::setLogger(installed);
    return installed;
  }();
  (void)logger;

  // Three texts, each its own allocation, so that reading past one is seen.
  const std::string all(reinterpret_cast<const char*>(data), size);
  const size_t first = all.find('\n');
  const size_t second = first == std::string::npos ? std::string::npos : all.find('\n', first + 1);
  const std::string version = all.substr(0, first);
  const std::string glsl = first == std::string::npos ? std::string() : all.substr(first + 1, second - first - 1);
  const std::string extensions = second == std::string::npos ? std::string() : all.substr(second + 1);

  const u32 parsed = parseGLVersion(version.c_str());
  (void)skipToFirstDigit(glsl.c_str());
  (void)findExtension(extensions.c_str());
  CGLExtensionSet set;
  set.initExtensions(extensions.c_str(), parsed, (size & 1) != 0);

  CScriptedContext context;
  context.version = first == std::string::npos && size % 3 == 0 ? nullptr : version.c_str();
  context.glsl = glsl.c_str();
  context.extensions = size % 5 == 0 ? nullptr : extensions.c_str();
  const u32 type = size % 7 == 0 ? 2u : 32u;
  boost::intrusive_ptr<CScriptedDriver> driver(new CScriptedDriver(context, type));
  driver->discoverCapabilities();
  return 0;
}
