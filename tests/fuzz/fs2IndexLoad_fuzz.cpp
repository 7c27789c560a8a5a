// libFuzzer target for the directory index file ("FsCd"): arbitrary bytes
// are loaded from memory; whatever loads is then queried (Find of every
// entry's full path and of odd paths, status, full paths, the dump), and
// every answer must name an entry of the index or none.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tbx/core/assert.h"
#include "tbx/fs2/indexData.h"

namespace {

using tbx::intrusive_ptr;
using tbx::fs2::IndexData;
using tbx::fs2::Path;

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckEntry(const IndexData& index, int32_t entry) {
  Check(entry >= -1 && (entry < 0 || static_cast<uint32_t>(entry) < index.GetEntryCount()));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The dump prints the tree on standard output; libFuzzer reports on
  // standard error.
  if (!std::freopen("/dev/null", "w", stdout)) return 1;
  // Inconsistent hashes report assertions; their reports would only slow the run.
  tbx::SetAssertsEnabled(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  intrusive_ptr<IndexData> index(new IndexData(Path(), 0));
  const uint32_t before = index->GetEntryCount();
  if (!index->LoadFromMemory(reinterpret_cast<const char*>(data), size)) {
    Check(index->GetEntryCount() == before);
    return 0;
  }
  const uint32_t entries = index->GetEntryCount();
  const uint32_t bounded = entries < 512 ? entries : 512;
  for (uint32_t entry = 0; entry < bounded; ++entry) {
    const Path full = index->GetFullpath(entry);
    CheckEntry(*index, index->Find(full));
    (void)index->GetStatusV(full);
    (void)index->GetEntryType(entry);
    (void)index->GetEntrySize(entry);
    (void)index->GetSourcePath(entry);
  }
  for (const char* odd : {"", ".", "..", "/", "a/../..", "x/y/c.txt", "A/B/C.TXT", "c:/a//b/"}) {
    CheckEntry(*index, index->Find(Path(odd)));
    (void)index->GetStatusV(Path(odd));
  }
  for (uint32_t folder = 0; folder < index->GetFolderCount() && folder < 64; ++folder) {
    CheckEntry(*index, index->FindFile(folder, tbx::LimitString("c.txt")));
    const int32_t sub = index->FindSubfolder(folder, tbx::LimitString("a"));
    Check(sub >= -1 && (sub < 0 || static_cast<uint32_t>(sub) < index->GetFolderCount()));
  }
  if (index->GetFolderCount() > 0) index->Dump(0, 0);
  (void)index->GetHeapSize();
  return 0;
}
