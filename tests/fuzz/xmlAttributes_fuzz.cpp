// libFuzzer target for attribute sets read from XML: any bytes go through the
// engine's reader into an attribute set (every kind's text form parsed), and
// the set is written back out. Nothing may crash or read out of bounds.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "orvane/io/CAttributes.h"
#include "orvane/io/CMemoryReadFile.h"
#include "orvane/io/CXMLAttributesReader.h"
#include "orvane/io/CXMLAttributesWriter.h"
#include "orvane/io/CXMLWriter.h"
#include "orvane/io/IWriteFile.h"
#include "tbx/core/assert.h"

namespace {

class NullWriteFile : public orvane::io::IWriteFile {
 public:
  int32_t write(const void*, uint32_t size) override {
    mPos += size;
    return static_cast<int32_t>(size);
  }
  void flush() override {}
  bool seek(int32_t, bool) override { return false; }
  int32_t getPos() const override { return mPos; }
  const char* getFileName() const override { return "fuzz.xml"; }

 private:
  int32_t mPos = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Malformed values report assertions; their reports would only slow the run.
  static const bool quiet = (tbx::SetAssertsEnabled(false), true);
  (void)quiet;
  if (size > (1u << 20)) return 0;

  auto* copy = new orvane::u8[size + 1];
  if (size > 0) std::memcpy(copy, data, size);
  auto reader = orvane::io::createWideXMLReader(
      orvane::io::createMemoryReadFile(copy, static_cast<orvane::u32>(size), "fuzz.xml", true));
  if (!reader) return 0;

  boost::intrusive_ptr<orvane::io::CAttributes> attributes(new orvane::io::CAttributes());
  orvane::io::CXMLAttributesReader attributesReader(reader, false);
  if (!attributesReader.read(attributes.get())) return 0;

  boost::intrusive_ptr<NullWriteFile> file(new NullWriteFile);
  orvane::io::CXMLAttributesWriter writer(new orvane::io::CXMLWriter(file, false), true);
  writer.write(attributes.get());
  return 0;
}
