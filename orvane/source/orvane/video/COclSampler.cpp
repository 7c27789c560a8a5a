// The sampler factory: the twenty sampler classes, created by class number.
#include "COclSampler.h"

#include <array>
#include <utility>

namespace orvane::video {

namespace {

// Decodes the number that ClassNumber encodes: 17 gives filter 1, addressing 7 / 2 = 3 and, being
// odd, coordinates that are not normalized.
template <u32 Number>
using SamplerOfClass =
    COclSampler<EOFM_NEAREST + Number / 10, EOAM_NONE + (Number % 10) / 2, Number % 2 == 0>;

using Creator = IOclSampler* (*)();

template <u32... Numbers>
constexpr auto makeCreators(std::integer_sequence<u32, Numbers...>) {
  return std::array<Creator, sizeof...(Numbers)>{
      +[]() -> IOclSampler* { return new SamplerOfClass<Numbers>; }...};
}

constexpr auto CREATORS = makeCreators(std::make_integer_sequence<u32, 20>{});

static_assert(SamplerOfClass<17>::ClassNumber == 17);

}  // namespace

IOclSampler* createOclSampler(u8 normalizedCoordinates, u32 addressingMode, u32 filterMode) {
  // The subtractions are unsigned, so values below the first enumerator wrap to huge ones and the
  // single upper-bound test rejects them too.
  const u32 filter = filterMode - EOFM_NEAREST;
  const u32 addressing = addressingMode - EOAM_NONE;
  if (filter > 1 || addressing > 4) return nullptr;
  return CREATORS[10 * filter + 2 * addressing + (normalizedCoordinates ? 0 : 1)]();
}

}  // namespace orvane::video
