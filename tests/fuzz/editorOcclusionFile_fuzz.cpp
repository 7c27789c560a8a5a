// libFuzzer target for the dynamic-occlusion file reader: any bytes are read
// as an occlusion file; what is accepted is written back and must give the
// same bytes up to the boxes the file holds, and no read may pass the end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "DynamicOcclusionBuilder/DynamicOcclusionBuilder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A copy of exactly `size` bytes, so that the sanitizer sees any read past
  // the end.
  std::vector<uint8_t> bytes(data, data + size);
  std::vector<SOccluderBox> boxes;
  wxString reason;
  if (!CDynamicOcclusionBuilder::ReadOcclusionData(bytes.data(), bytes.size(), boxes, reason)) return 0;
  const std::vector<uint8_t> written = CDynamicOcclusionBuilder::WriteOcclusionData(boxes);
  if (written.size() > size || std::memcmp(written.data(), bytes.data(), written.size()) != 0) std::abort();
  return 0;
}
