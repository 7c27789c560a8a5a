// libFuzzer target of the zip writer: the input is cut into entries (a
// length byte, a name, a 16-bit little-endian data length, the data), each
// added through CZipWriter into a memory write file; the engine's zip reader
// must then find every entry with the same bytes.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "orvane/io/CMemoryReadFile.h"
#include "orvane/io/CMemoryWriteFile.h"
#include "orvane/io/CZipReader.h"
#include "orvane/io/CZipWriter.h"
#include "tbx/core/assert.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (tbx::SetAssertsEnabled(false), true);
  (void)quiet;
  if (size > (1u << 20)) return 0;

  using namespace orvane;
  using namespace orvane::io;
  struct SEntry {
    std::string name;
    std::string bytes;
  };
  std::vector<SEntry> entries;
  size_t at = 0;
  while (at < size) {
    const size_t wanted = data[at++];
    const size_t nameLength = std::min(wanted, size - at);
    std::string name(reinterpret_cast<const char*>(data + at), nameLength);
    at += nameLength;
    size_t length = 0;
    if (at + 2 <= size) {
      length = data[at] | size_t(data[at + 1]) << 8;
      at += 2;
    }
    length = std::min(length, size - at);
    entries.push_back({name, std::string(reinterpret_cast<const char*>(data + at), length)});
    at += length;
  }

  const CMemoryWriteFilePtr out = new CMemoryWriteFile();
  {
    const CZipWriterPtr writer = new CZipWriter(out);
    // A name holding a zero byte is refused; every other entry is taken.
    std::vector<SEntry> taken;
    for (const SEntry& entry : entries) {
      const bool refused = entry.name.find('\0') != std::string::npos;
      if (writer->addFile(entry.name, entry.bytes.data(), static_cast<u32>(entry.bytes.size())) == refused)
        __builtin_trap();
      if (!refused) taken.push_back(entry);
    }
    entries.swap(taken);
    if (!writer->finish()) __builtin_trap();
  }

  u8* block = new u8[out->getSize() + 1];
  if (out->getSize() > 0) std::memcpy(block, out->getData(), out->getSize());
  const boost::intrusive_ptr<CZipReader> reader(
      new CZipReader(createMemoryReadFile(block, out->getSize(), "written.zip", true), false, false));
  if (!reader->isValid() || reader->getFileCount() != entries.size()) __builtin_trap();

  // Names may repeat: compare the bytes found under each name as multisets.
  std::multimap<std::string, std::string> written, read;
  for (const SEntry& entry : entries) written.emplace(entry.name, entry.bytes);
  for (u32 i = 0; i < reader->getFileCount(); ++i) {
    const IReadFilePtr file = reader->openFile(static_cast<s32>(i));
    if (!file) __builtin_trap();
    std::string bytes(static_cast<size_t>(file->getSize()), '\0');
    if (!bytes.empty() && file->read(bytes.data(), static_cast<u32>(bytes.size())) != file->getSize())
      __builtin_trap();
    read.emplace(reader->getEntry(i).fullName, bytes);
  }
  auto sorted = [](const std::multimap<std::string, std::string>& m) {
    std::vector<std::pair<std::string, std::string>> v(m.begin(), m.end());
    std::sort(v.begin(), v.end());
    return v;
  };
  if (sorted(written) != sorted(read)) __builtin_trap();
  return 0;
}
