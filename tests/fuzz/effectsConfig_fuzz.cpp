// libFuzzer target for the effects editor's settings file: the input is
// stored as "eff_config.xml" and read into fresh settings, which write their
// file again; a second set of settings reading that file must write the same
// bytes. The files live in a folder of the run's own, the working folder
// while an input runs.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include "ParticleSystem_CQE/EffectsConfig.h"
#include "platform/files.h"

namespace {

// The folder's name outlives the exit handler that removes it with its file.
char gFuzzFolder[] = "/tmp/effectsConfig_fuzz.XXXXXX";

const std::string& EffectsConfigFuzzFolder() {
  static const std::string folder = [] {
    if (mkdtemp(gFuzzFolder) == nullptr) std::abort();
    std::atexit([] {
      unlink((std::string(gFuzzFolder) + "/eff_config.xml").c_str());
      rmdir(gFuzzFolder);
    });
    return std::string(gFuzzFolder);
  }();
  return folder;
}

// The settings are read and written in the working folder; libFuzzer reads
// and writes the corpus by the paths it was given, relative ones from the
// folder it started in, so every input ends there.
struct SInFuzzFolder {
  SInFuzzFolder() {
    if (!platform::files::SetCurrentDirectory(EffectsConfigFuzzFolder())) std::abort();
  }
  ~SInFuzzFolder() { platform::files::SetCurrentDirectory(started); }
  std::string started = platform::files::GetCurrentDirectory();
};

std::string ReadEffectsConfigFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const SInFuzzFolder inFolder;
  const std::string path = EffectsConfigFuzzFolder() + "/eff_config.xml";
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  CEffectsConfig first;
  first.Load(nullptr);
  if (!first.Save(nullptr)) std::abort();
  const std::string written = ReadEffectsConfigFile(path);
  CEffectsConfig second;
  second.Load(nullptr);
  if (!second.Save(nullptr)) std::abort();
  if (ReadEffectsConfigFile(path) != written) std::abort();
  return 0;
}
