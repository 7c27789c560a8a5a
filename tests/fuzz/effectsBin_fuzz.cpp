// libFuzzer target for binary effects files: the bytes are written to a file
// and imported whole, header, directory, body stream and every emitter
// record. A file is either refused or read into effects that export again;
// no reader may read past the data or allocate without limit.
// Seeds kept in the tree: tests/fuzz/findings/effectsBin-*.bin (a 23-byte
// file whose directory asks for 2^31 entries): copied into the corpus
// folder they start a run, given alone each is run once:
//   build-fuzz/tests/fuzz/effectsBin_fuzz tests/fuzz/findings/effectsBin-*.bin
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "LogManager/LogManager.h"
#include "ParticleSystem_CQE/EffectsManagerCQE.h"
#include "ParticlesSystem/CPSEffect.h"
#include "ParticlesSystem/EffectsManager.h"
#include "orvane/io/CTbxFileSystem.h"
#include "orvane/scene/CEmptySceneNode.h"

namespace {

struct SEffectsBinFuzz {
  SEffectsBinFuzz() {
    log.EnableConsole(false);
    manager.SetSceneManager(new orvane::scene::CSceneManager(nullptr, nullptr, fileSystem.get()));
    path = (std::filesystem::temp_directory_path() / "lanthorn-effectsBin-fuzz.bin").string();
  }
  CLogManager log;
  boost::intrusive_ptr<orvane::io::CTbxFileSystem> fileSystem{new orvane::io::CTbxFileSystem()};
  CEffectsManagerCQE manager;
  orvane::scene::CEmptySceneNodePtr parent{new orvane::scene::CEmptySceneNode()};
  std::string path;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static SEffectsBinFuzz* fuzz = new SEffectsBinFuzz();
  std::ofstream(fuzz->path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  fuzz->log.Clear();
  std::vector<std::unique_ptr<CPSEffect>> effects;
  if (fuzz->manager.Import(fuzz->path, fuzz->parent, effects) != 0) {
    if (!effects.empty()) std::abort();
    return 0;
  }
  std::vector<const CPSEffect*> view;
  for (const auto& effect : effects) view.push_back(effect.get());
  const std::vector<unsigned char> image = CEffectsManager::ExportImage(view, "");
  if (image.size() < 29) std::abort();
  return 0;
}
