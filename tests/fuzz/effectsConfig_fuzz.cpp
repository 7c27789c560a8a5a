// libFuzzer target for the effects editor's settings file: the input is
// stored as "eff_config.xml" and read into fresh settings, which write their
// file again; a second set of settings reading that file must write the same
// bytes. The files live in a folder of the run's own, the working folder
// while an input is read; libFuzzer reads and writes the corpus by the paths
// it was given, relative ones from the folder it started in, so each input
// goes back there.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include "ParticleSystem_CQE/EffectsConfig.h"

namespace {

// The folder's name outlives the exit handler that removes it.
char gEffectsConfigFuzzFolder[] = "/tmp/effectsConfig_fuzz.XXXXXX";

const char* EffectsConfigFuzzFolder() {
  static const bool made = [] {
    if (mkdtemp(gEffectsConfigFuzzFolder) == nullptr) std::abort();
    // The folder goes when the run ends.
    std::atexit([] {
      unlink((std::string(gEffectsConfigFuzzFolder) + "/eff_config.xml").c_str());
      rmdir(gEffectsConfigFuzzFolder);
    });
    return true;
  }();
  (void)made;
  return gEffectsConfigFuzzFolder;
}

// The working folder is the fuzz folder while it lives.
class CInEffectsConfigFuzzFolder {
 public:
  CInEffectsConfigFuzzFolder() {
    if (getcwd(mStart, sizeof mStart) == nullptr || chdir(EffectsConfigFuzzFolder()) != 0) std::abort();
  }
  ~CInEffectsConfigFuzzFolder() {
    if (chdir(mStart) != 0) std::abort();
  }
  CInEffectsConfigFuzzFolder(const CInEffectsConfigFuzzFolder&) = delete;
  CInEffectsConfigFuzzFolder& operator=(const CInEffectsConfigFuzzFolder&) = delete;

 private:
  char mStart[4096];
};

std::string ReadEffectsConfigFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const CInEffectsConfigFuzzFolder inFolder;
  const std::string path = std::string(EffectsConfigFuzzFolder()) + "/eff_config.xml";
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
