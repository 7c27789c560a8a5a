// Starting the outside texture converter through the platform's process layer
// with an argument vector, and waiting for it.
#include "orvane/video/textureConverter.h"

#include <cerrno>
#include <vector>

#include "orvane/io/IOUtils.h"
#include "orvane/os.h"
#include "platform/files.h"
#include "platform/process.h"

namespace orvane::video {

std::string getTextureConverterScriptPath() {
  return io::getEnginePath() + "/tools/TextureConverter/TextureConverter.py";
}

bool runTextureConverter(const std::string& scriptPath, const std::string& outputPath, const std::string& type,
                         const std::string& format, const std::string& inputPath, bool mipmaps) {
  // The interpreter would start and only then fail to open the script: a
  // missing script is refused at once, like a missing interpreter.
  if (!platform::files::Exists(scriptPath) || platform::files::IsDirectory(scriptPath)) {
    os::logf(ELL_ERROR, "Texture conversion failed (%d)\n", ENOENT);
    return false;
  }
  std::vector<std::string> arguments{scriptPath, "-o", outputPath, "-t", type, "-f", format, inputPath};
  if (mipmaps) arguments.push_back("-m");
  const platform::process::RunResult result = platform::process::Run("python3", arguments);
  if (!result.started) {
    os::logf(ELL_ERROR, "Texture conversion failed (%d)\n", result.errorCode);
    return false;
  }
  // A converter that failed may have left part of its output: its status counts.
  return result.Succeeded();
}

}  // namespace orvane::video
