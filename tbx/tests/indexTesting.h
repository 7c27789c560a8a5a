// Directory indexes for the index tests and the loader's fuzz seeds: a small
// tree, and index files written field by field.
#pragma once

#include <cstdint>
#include <string>

#include "tbx/fs2/indexData.h"

namespace tbx_test {

// a/b/c.txt, a/b/d.txt and x.txt under the root.
// Finalize's order bits are replaced by the flags given, as the builders do,
// unless they are kept.
inline tbx::intrusive_ptr<tbx::fs2::IndexData> SmallIndex(uint32_t flags, bool keepOrderBits = false) {
  using tbx::fs2::Path;
  tbx::intrusive_ptr<tbx::fs2::IndexData> index(new tbx::fs2::IndexData(Path(), flags));
  const int32_t a = index->AddDir(flags, 0, "a", nullptr, Path());
  const int32_t b = index->AddDir(flags, static_cast<uint32_t>(a), "b", nullptr, Path());
  index->AddFile(flags, 0, "x.txt", nullptr, Path(), 7);
  index->AddFile(flags, static_cast<uint32_t>(b), "c.txt", nullptr, Path(), 600);
  index->AddFile(flags, static_cast<uint32_t>(b), "d.txt", nullptr, Path(), 5);
  index->Finalize();
  if (!keepOrderBits) index->SetFlags(flags);
  return index;
}

// Appends a little-endian number of the width (bytes).
inline void AppendLe(std::string& bytes, uint64_t value, int width) {
  for (int i = 0; i < width; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A fuzzer's input: 1,677,725,796 entries, no per-entry array, and the root
// claiming 134,217,728 files from entry 199 on. Loaded, the look-ups over
// those files took more than 25 s.
inline std::string UnbackedIndexFile() {
  std::string bytes = "FsCd";
  for (uint32_t field : {0x1000u, 0u, 0x3A00u, 0x64001064u, 1u}) AppendLe(bytes, field, 4);
  for (int i = 0; i < 5; ++i) AppendLe(bytes, 0, 4);  // source paths, name pool, source indexes, name offsets
  AppendLe(bytes, 2, 4);                               // folders
  for (uint32_t field : {0u, 0x08000000u, 199u, 0u, 0u, 0u}) AppendLe(bytes, field, 4);
  for (int i = 0; i < 9; ++i) AppendLe(bytes, 0, 4);  // parents .. lower-case path hashes
  return bytes + std::string("\0\0FsC", 5);
}

}  // namespace tbx_test
