// libFuzzer target for the engine XML reader: any bytes, read in both widths
// node by node with every query, must end quietly.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "orvane/io/CMemoryReadFile.h"
#include "orvane/io/IXMLReader.h"

namespace {

template <typename CharT>
void walk(orvane::io::IXMLReaderT<CharT>& reader) {
  static const CharT kName[] = {CharT('a'), CharT(0)};
  size_t sink = 0;
  while (reader.read()) {
    sink += static_cast<size_t>(reader.getNodeType());
    // The name is walked up to its zero without a null check, so the reader must give a terminated
    // string for every node type.
    const CharT* name = reader.getNodeName();
    while (*name) sink += static_cast<size_t>(*name++);
    sink += reader.isEmptyElement();
    const int32_t count = reader.getAttributeCount();
    // The index runs one past each end: with two attributes it takes -1, 0, 1 and 2. The name
    // lookup may return null there, while the value queries by index run regardless.
    for (int32_t i = -1; i <= count; ++i) {
      if (const CharT* attributeName = reader.getAttributeName(i)) {
        sink += reader.getAttributeValue(attributeName) != nullptr;
        sink += static_cast<size_t>(reader.getAttributeValueAsInt(attributeName));
      }
      sink += reader.getAttributeValue(i) != nullptr;
      sink += static_cast<size_t>(reader.getAttributeValueAsFloat(i) > 0.0f);
    }
    // Dereferenced at once, so a node without an attribute "a" must still yield a readable string.
    sink += *reader.getAttributeValueSafe(kName) == 0;
  }
  // Keeps the walk from being optimised away.
  if (sink == 0x5EED) reader.readToNextElement();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  for (int width = 0; width < 2; ++width) {
    // Each width needs its own copy, since the memory file takes the block over; the extra byte
    // keeps the allocation non-empty for empty input.
    auto* copy = new orvane::u8[size + 1];
    if (size) std::memcpy(copy, data, size);
    orvane::io::IReadFilePtr file =
        orvane::io::createMemoryReadFile(copy, static_cast<orvane::u32>(size), "fuzz.xml", true);
    if (width == 0) {
      if (auto reader = orvane::io::createNarrowXMLReader(file)) walk(*reader);
    } else {
      if (auto reader = orvane::io::createWideXMLReader(file)) walk(*reader);
    }
  }
  return 0;
}
