// libFuzzer target of the packed render-state decoder: the input is one record
// with exactly its bytes available. A record the decoder accepts must end
// within them; a refused one must leave every output as it was.
#include <cstdint>
#include <cstdlib>

#include "collada/packedRenderState.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orvane;
  const u32 available = size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<u32>(size);
  video::SRenderState state;
  const video::SRenderState before = state;
  bool flag = false;
  u32 value = 0x12345678;
  u32 length = 0;
  collada::SRenderStateWords words;
  if (collada::decodeRenderState(data, available, state, flag, value, &words, &length)) {
    if (length < 8 || length > available || words.First != 0) std::abort();
  } else if (!(state == before) || flag || value != 0x12345678 || length != 0) {
    std::abort();
  }
  return 0;
}
