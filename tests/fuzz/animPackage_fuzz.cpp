// libFuzzer target of animation package sets: the input is loaded as a
// ".bdae" and every package set of its package-set library is built (its
// libraries by name beside it; an empty name is the input itself), every
// package is asked for names and entries and applied onto every other in
// every mode, and every controller the set creates is asked for weights over
// a grid of parameters (no numbers and huge ones among them) and applied to a
// synchronized blender. Nothing may crash or read outside the document.
//   build-fuzz/tests/fuzz/animPackage_seeds corpus && build-fuzz/tests/fuzz/animPackage_fuzz corpus
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "bdaeFuzzFiles.h"
#include "orvane/collada/CAnimationPackageSet.h"
#include "orvane/collada/CColladaDatabase.h"
#include "orvane/collada/CColladaResFileManager.h"
#include "orvane/collada/CSceneNodeAnimatorSynchronizedBlender.h"
#include "orvane/collada/SCollada.h"

namespace {

using namespace orvane;
using namespace orvane::collada;

std::string gPackageBytes;
constexpr const char* kPackageName = "fuzz.bdae";

void ExercisePackages(const CAnimationPackageSet& set) {
  const char* names[] = {nullptr, "", "a", "b", "walk", "zz"};
  for (const CAnimationPackagePtr& package : set.getPackages()) {
    for (const char* name : names) package->getAnimation(name);
    for (s32 i = -1; i <= static_cast<s32>(package->getEntries().size()); ++i) package->getAnimation(i);
    for (const CAnimationPackagePtr& other : set.getPackages())
      for (s32 mode = 0; mode <= 3; ++mode) package->applyPackage(IAnimationPackagePtr(other.get()), mode);
    package->applyPackage(static_cast<const char*>(nullptr), EPAM_RESTORE);
  }
}

void ExerciseControllers(const CColladaDatabase& db, const CAnimationPackageSet& set) {
  const CSceneNodeAnimatorSynchronizedBlenderPtr blender =
      set.getAnimationSet() ? new CSceneNodeAnimatorSynchronizedBlender(db, set.getAnimationSet()) : nullptr;
  std::vector<f32> values = {-1.5f, -0.5f, 0.0f, 0.25f, 0.5f, 1.0f, 1.5f};
  values.push_back(std::numeric_limits<f32>::quiet_NaN());
  values.push_back(std::numeric_limits<f32>::infinity());
  values.push_back(3.0e38f);
  for (const CColladaParametricControllerPtr& controller : set.getControllers()) {
    controller->getMaxClipCount();
    for (const f32 x : values)
      for (const f32 y : {0.0f, 0.5f, -1.0f})
        for (const f32 z : {0.0f, 1.0f, -0.25f}) {
          SParametricWeight entries[CColladaParametricControllerBase::kMaxEntries];
          core::vector3df out;
          controller->computeWeights({x, y, z}, entries, &out);
          if (blender) controller->apply(*blender, {x, y, z}, &out);
        }
  }
}

CResFileManager* PackageManager() {
  static CResFileManager* manager = MakeFuzzResFileManager(gPackageBytes, kPackageName);
  return manager;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  CResFileManager* manager = PackageManager();
  gPackageBytes.assign(reinterpret_cast<const char*>(data), size);
  {
    CColladaDatabase db(kPackageName, CResFileManager::ELF_ANIMATIONS | CResFileManager::ELF_PRELOAD,
                        nullptr);
    if (db.getResFile()) {
      const u32 count = db.getLibraryCount(SCollada::kAnimationPackageSets, SAnimationPackageSet::kSize);
      for (u32 i = 0; i < count && i < 4; ++i) {
        const CAnimationPackageSetPtr set = new CAnimationPackageSet(db, static_cast<s32>(i));
        ExercisePackages(*set);
        ExerciseControllers(db, *set);
      }
    }
  }
  manager->unloadAll();
  return 0;
}
