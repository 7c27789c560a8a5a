// libFuzzer target of the zip reader: the input is read as an archive (from
// memory), every entry in its table is opened and read whole, and a few
// names are looked up. Nothing may crash or read outside the input.
#include <cstdint>
#include <cstring>
#include <vector>

#include "orvane/io/CMemoryReadFile.h"
#include "orvane/io/CZipReader.h"
#include "tbx/core/assert.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Corrupt archives report assertions; their reports would only slow the run.
  static const bool quiet = (tbx::SetAssertsEnabled(false), true);
  (void)quiet;
  if (size > (1u << 24)) return 0;

  using namespace orvane;
  using namespace orvane::io;
  u8* block = new u8[size + 1];
  if (size > 0) std::memcpy(block, data, size);
  IReadFilePtr archive = createMemoryReadFile(block, static_cast<u32>(size), "fuzz.zip", true);

  // The last byte picks the lookup flags, so both name forms are exercised.
  const uint8_t flags = size > 0 ? data[size - 1] : 0;
  boost::intrusive_ptr<CZipReader> reader(new CZipReader(archive, flags & 1, flags & 2, flags & 4));

  std::vector<u8> buffer;
  for (u32 i = 0; i < reader->getFileCount(); ++i) {
    const SZipFileEntry& entry = reader->getEntry(i);
    if (reader->findFile(entry.lookupName.c_str()) < 0 && !(flags & 2)) __builtin_trap();
    IReadFilePtr file = reader->openFile(static_cast<s32>(i));
    if (!file) continue;
    const s32 fileSize = file->getSize();
    if (fileSize < 0 || static_cast<u32>(fileSize) != entry.header.UncompressedSize) __builtin_trap();
    buffer.resize(static_cast<size_t>(fileSize) + 16);
    const s32 read = file->read(buffer.data(), static_cast<u32>(buffer.size()));
    if (read != fileSize) __builtin_trap();
    file->seek(fileSize / 2);
    file->read(buffer.data(), 8);
    IReadFilePtr copy = file->clone(true);
    if (copy) copy->read(buffer.data(), 8);
  }
  reader->findFile("a/b\\c.txt");
  reader->findFile("");
  return 0;
}
