// Finding and running the outside COLLADA converter. The converter gets an
// argument vector, never a command text for a shell, so paths with blanks or
// quotes reach it as they are.
#include "orvane/collada/colladaConverter.h"

#include <mutex>
#include <vector>

#include "orvane/io/CConversionCache.h"
#include "orvane/os.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "tbx/io/paths.h"

namespace orvane::collada {
namespace {

constexpr const char* kConverterKey = "Software\\Hollenby\\Lanthorn\\ColladaConverter";
constexpr const char* kDefaultOptions = "-little_endian -quantized";

std::mutex& pathMutex() {
  static std::mutex mutex;
  return mutex;
}

std::string& keptPath() {
  static std::string path;
  return path;
}

int runConverter(const char* input, const char* output, const char* options) {
  os::logf(ELL_INFORMATION, "Converting %s... (this may take a while)", input);
  std::vector<std::string> arguments{"-i", input, "-o", output};
  for (std::string& option : platform::process::SplitArguments(options ? options : kDefaultOptions))
    arguments.push_back(std::move(option));
  const platform::process::RunResult result = platform::process::Run(getColladaConverterPath(), arguments);
  if (!result.started) {
    os::logf(ELL_ERROR, "DAE Convertion failed (%d)\n", result.errorCode);
    return -1;
  }
  return 0;
}

}  // namespace

std::string getColladaConverterPath() {
  std::lock_guard<std::mutex> lock(pathMutex());
  if (!keptPath().empty()) return keptPath();
  std::string value;
  switch (platform::registry::GetString(kConverterKey, "Path", value)) {
    case platform::registry::Status::kOk:
      break;
    case platform::registry::Status::kNoValue:
      os::log("Could not get the event message file.", ELL_ERROR);
      return {};
    default:
      os::log("Could not open the registry key.", ELL_ERROR);
      return {};
  }
  tbx::NormalizeSeparators(value);
  keptPath() = value;
  return value;
}

int convertColladaFile(const char* input, const char* output, const char* options, bool useCache) {
  if (!input || !output) return -1;
  if (!useCache) return runConverter(input, output, options);

  const char* used = options ? options : kDefaultOptions;
  io::CConversionCache cache;
  // The converter program is an input: a rebuilt converter invalidates its entries.
  cache.addOption(used).addInputFile(input).addInputFile(getColladaConverterPath());
  if (cache.fetch(output)) return 0;
  if (runConverter(input, output, used) != 0) return -1;
  cache.store(output);
  return 0;
}

}  // namespace orvane::collada
