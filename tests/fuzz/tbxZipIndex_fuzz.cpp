// Feeds arbitrary bytes to the zip entry index: once as an archive whose local
// headers are walked, once as a prepared index file; then looks names up.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tbx/core/assert.h"
#include "tbx/io/archiveRegistry.h"
#include "tbx/io/memoryStream.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tbx::SetAssertBehaviour(tbx::ASSERT_BEHAVIOUR_NO_DIALOG | tbx::ASSERT_BEHAVIOUR_NO_LOG);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  tbx::MemoryStream archive(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
  tbx::ZipIndex walked(&archive, "fuzz.zip", (size & 1) != 0, (size & 2) != 0, true);
  uint32_t offset = 0, length = 0;
  for (const auto& [key, entry] : walked.GetEntries())
    if (walked.Find(entry.fullName.c_str(), &offset, &length)) {
      // Every entry found lies inside the archive.
      if (offset > size || length > size - offset) __builtin_trap();
    }

  tbx::MemoryStream indexFile(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
  tbx::ZipIndex loaded(nullptr, "fuzz.idx", false, false, false);
  loaded.LoadIndex(indexFile);
  std::vector<std::string> names;
  loaded.List("", names);
  const std::string path(reinterpret_cast<const char*>(data), size);
  (void)tbx::ArchiveRegistry::NormalizePath(path.c_str());
  return 0;
}
