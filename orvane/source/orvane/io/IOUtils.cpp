// Temporary file names and the engine folders kept in the current user's
// registry.
#include "orvane/io/IOUtils.h"

#include <cerrno>
#include <cstring>

#include "orvane/core/makeRandomName.h"
#include "orvane/os.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "tbx/core/assert.h"

namespace orvane::io {
namespace {

constexpr const char* kEngineKey = "Software\\Hollenby\\Lanthorn";
// Registry strings were read into a buffer of this size, terminator included;
// callers still size their copies by it.
constexpr size_t kMaxValueBytes = 260;
constexpr u32 kRandomLetters = 14;

std::string readEngineValue(const char* name) {
  std::string value;
  std::string error;
  switch (platform::registry::GetString(kEngineKey, name, value, &error)) {
    case platform::registry::Status::kOk:
      if (value.size() < kMaxValueBytes) return value;
      break;
    case platform::registry::Status::kNoKey:
      os::log("Could not open the registry key.", ELL_ERROR);
      return "";
    case platform::registry::Status::kUnreadable:
    case platform::registry::Status::kWriteFailed:
      os::log("Could not open the registry key.", ELL_ERROR);
      os::log(error.c_str(), ELL_ERROR);
      return "";
    case platform::registry::Status::kNoValue:
      break;
  }
  os::log("Could not get the event message file.", ELL_ERROR);
  return "";
}

}  // namespace

std::string getTemporaryFileName(const std::string& suffix) {
  const std::string folder = platform::files::GetTempFolder();
  TBX_ASSERT(!folder.empty());
  if (folder.empty()) return "";
  const std::string prefix = (folder.back() == '/' ? folder : folder + "/") + "tmp";
  // The name generator restarts from the same state in every process, so
  // names left by earlier runs come up again: those are skipped, and the
  // exclusive create makes sure two processes never share one.
  for (;;) {
    const std::string candidate = prefix + core::makeRandomName(kRandomLetters) + suffix;
    const platform::files::FileHandle file =
        platform::files::OpenFile(candidate, platform::files::kOpenWrite | platform::files::kOpenCreate |
                                                 platform::files::kOpenExclusive);
    if (file != platform::files::kInvalidFile) {
      platform::files::CloseFile(file);
      return candidate;
    }
    // OpenFile leaves the reason of open(2) in errno.
    if (errno != EEXIST) {
      os::logf(ELL_ERROR, "Could not create a temporary file \"%s\".", candidate.c_str());
      return "";
    }
  }
}

std::string getEnginePath() { return readEngineValue("Path"); }

std::string getEngineConfigPath() { return readEngineValue("OrvaneConfigPath"); }

bool makeDirectoryPath(const char* name, std::string& path) {
  const size_t length = name ? std::strlen(name) : 0;
  if (length == 0 || name[length - 1] == '/') return false;
  const size_t kept = name[length - 1] == '\\' ? length - 1 : length;
  path.assign(name, kept);
  path += '/';
  return true;
}

}  // namespace orvane::io
