// Writes the seed files of fs2IndexLoad_fuzz into a folder:
//   fs2IndexLoad_seeds <folder>
// Index files saved from small trees (walked, hashed, looked up by name),
// and inputs the loader must refuse at once.
#include <cstdint>
#include <sstream>
#include <string>

#include "indexTesting.h"
#include "seedFiles.h"
#include "tbx/fs2/indexData.h"

namespace {

using tbx::fs2::IndexData;

// The small tree, saved with the flags.
std::string Saved(uint32_t flags) {
  std::ostringstream out;
  tbx_test::SmallIndex(flags, true)->SaveToStream(out);
  return out.str();
}

}  // namespace

int main(int argc, char** argv) {
  constexpr uint32_t kWalked = IndexData::kNames | IndexData::kParents | IndexData::kFileRanges |
                               IndexData::kSizes | IndexData::kSources | IndexData::kTypes | IndexData::kTimes |
                               IndexData::kPermissions;
  return lanthorn::fuzz::WriteSeeds(
      argc, argv,
      {
          {"walked", Saved(kWalked)},
          {"name-hashes", Saved(kWalked | IndexData::kNameHashes | IndexData::kLowerNameHashes)},
          {"path-hashes", Saved(kWalked | IndexData::kPathHashes | IndexData::kLowerPathHashes)},
          {"by-name", Saved(IndexData::kNames | IndexData::kParents | IndexData::kFindByName)},
          {"unbacked-entries", tbx_test::UnbackedIndexFile()},
      });
}
