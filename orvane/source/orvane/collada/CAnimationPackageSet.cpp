/*
 * Builds the packages and parametric controllers of one package set record in a Collada document,
 * all around a single shared animation set. The constructor works in a fixed order: it loads the
 * libraries into the animation set, compiles the set, makes the packages, and makes the
 * controllers last because they look their package up by name. When the record is not found, the
 * constructor stops before any of this and the lists stay empty.
 */
#include "orvane/collada/CAnimationPackageSet.h"

#include <cstring>

#include "orvane/collada/SCollada.h"
#include "orvane/os.h"
#include "tbx/io/paths.h"

namespace orvane::collada {
namespace {

constexpr size_t kPackageSetPathSize = 1024;

}  // namespace

CAnimationPackageSet::CAnimationPackageSet(const CColladaDatabase& database, s32 index) : Database(database) {
  Record = Database.getLibraryEntry(SCollada::kAnimationPackageSets, SAnimationPackageSet::kSize, index);
  if (!Record) {
    os::logf(ELL_ERROR, "[Orvane / Animation Package] - %s holds no animation package set %d: the set is empty",
             Database.getFileName() ? Database.getFileName() : "", index);
    return;
  }
  const res::view view = Database.getView();
  AnimationSet = new CAnimationSet;
  Libraries = view.arrayOf(Record + SAnimationPackageSet::kLibraries, SAnimationPackageLibrary::kSize);
  LibraryIndices.reserve(Libraries.count);
  // LibraryIndices keeps one entry per library of the record, failed ones included, so a position
  // in the record stays a valid position here. Three libraries of which the second fails to load
  // give 0, -1, 1.
  for (u32 i = 0; i < Libraries.count; ++i) {
    const std::string path =
        resolveFileName(view.text(Libraries.at(i, SAnimationPackageLibrary::kSize) + SAnimationPackageLibrary::kName));
    // A file that does not load (reported by the animation set) has no index.
    LibraryIndices.push_back(path.empty() ? -1 : AnimationSet->addAnimationLibrary(path.c_str()));
  }
  // compile asserts on a set without libraries, so it is skipped when none loaded.
  if (!AnimationSet->Libraries.empty()) AnimationSet->compile();
  const res::array packages = view.arrayOf(Record + SAnimationPackageSet::kPackages, SAnimationPackageRecord::kSize);
  Packages.reserve(packages.count);
  for (u32 i = 0; i < packages.count; ++i) {
    const u8* record = packages.at(i, SAnimationPackageRecord::kSize);
    // A parent name names an earlier package; none of that name, or an
    // empty name, gives none, and an absent one the first package.
    const char* parentName = view.text(record + SAnimationPackageRecord::kParent);
    // findPackage sees only the packages pushed so far, so a record cannot become its own parent
    // and no parent loop can form. For the first record even an absent name gives no parent,
    // because the list is still empty.
    const CAnimationPackagePtr parent = parentName && !*parentName ? nullptr : findPackage(parentName);
    Packages.push_back(new CAnimationPackage(this, record, parent));
  }
  const res::array descriptors =
      view.arrayOf(Record + SAnimationPackageSet::kControllers, SParametricControllerDescriptor::kSize);
  for (u32 i = 0; i < descriptors.count; ++i) {
    const u8* descriptor = descriptors.at(i, SParametricControllerDescriptor::kSize);
    const char* package = view.text(descriptor + SParametricControllerDescriptor::kPackage);
    // Here an empty package name means the first package, just as an absent one does; for a parent
    // above, an empty name means none. A controller that cannot be made is left out, so positions
    // in Controllers may differ from those in the record.
    if (CColladaParametricControllerPtr controller = createParametricController(
            Database, descriptor, findPackage(package && *package ? package : nullptr)))
      Controllers.push_back(controller);
  }
}

CAnimationPackageSet::~CAnimationPackageSet() {
  // Packages and controllers hold no reference to the set, which outlives
  // them here.
  Controllers.clear();
  Packages.clear();
}

CAnimationPackagePtr CAnimationPackageSet::findPackage(const char* name) const {
  if (!name) return Packages.empty() ? nullptr : Packages.front();
  for (const CAnimationPackagePtr& package : Packages)
    if (std::strcmp(package->getName(), name) == 0) return package;
  return nullptr;
}

std::string CAnimationPackageSet::resolveFileName(const char* name) const {
  const char* own = Database.getFileName() ? Database.getFileName() : "";
  if (!name || !*name) return own;
  char joined[kPackageSetPathSize];
  char resolved[kPackageSetPathSize];
  // The ".." cancels the document's own file name, so names are relative to its folder: "a/set.x"
  // with "walk.x" leads to "a/walk.x".
  if (!tbx::JoinPaths(joined, own, "..", name)) return {};
  const size_t length = tbx::ResolvePath(resolved, sizeof resolved, joined);
  if (length == 0 || length > sizeof resolved) return {};
  return resolved;
}

}  // namespace orvane::collada
