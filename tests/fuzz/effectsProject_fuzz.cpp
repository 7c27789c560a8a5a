// libFuzzer target for effects project files: the bytes are written to a file
// and read whole as a project, version check, filters, effects and every
// emitter's attribute set. A file is either refused with nothing read, or
// read into effects that each belong under an item of the tree; no reader
// may read past the data or allocate without limit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "EffectsWindow/EffectsProjectTree.h"
#include "EffectsWindow/EffectsProjectXml.h"
#include "LogManager/LogManager.h"
#include "ParticleSystem_CQE/EffectsManagerCQE.h"
#include "ParticlesSystem/CPSEffect.h"
#include "orvane/scene/CSceneManager.h"

namespace {

struct SEffectsProjectFuzz {
  SEffectsProjectFuzz() {
    log.EnableConsole(false);
    manager.SetSceneManagers(new orvane::scene::CSceneManager());
    path = (std::filesystem::temp_directory_path() / "lanthorn-effectsProject-fuzz.xml").string();
  }
  CLogManager log;
  CEffectsManagerCQE manager;
  std::string path;
};

// Whether the item is the root or lies below it.
bool EffectsProjectFuzzInTree(const IEffectsProjectTree& tree, wxTreeItemId item) {
  for (; item.IsOk(); item = tree.GetItemParent(item))
    if (item == tree.GetRootItem()) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static SEffectsProjectFuzz* fuzz = new SEffectsProjectFuzz();
  std::ofstream(fuzz->path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  fuzz->log.Clear();
  CEffectsProjectItems tree;
  const int32_t result = CEffectsProjectXml::LoadProjectXml(fuzz->path.c_str(), tree);
  if (result != 0 && result != 1) std::abort();
  if (result == 1 && !fuzz->manager.Effects.empty()) std::abort();
  for (IEffectInterface* effect : fuzz->manager.Effects) {
    const auto* emitters = dynamic_cast<CPSEffect*>(effect);
    if (emitters == nullptr || !EffectsProjectFuzzInTree(tree, emitters->GetTreeParent())) std::abort();
  }
  fuzz->manager.ClearEffects();
  return 0;
}
