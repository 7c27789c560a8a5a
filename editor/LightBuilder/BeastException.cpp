// The lightmapper's exception and status check.
#include "LightBuilder/BeastException.h"

namespace bex {

Exception::Exception(int32_t status) : std::runtime_error("Beast exception"), m_Status(status) {}

void ThrowOnError(int32_t status) {
  if (status != 0) throw Exception(status);
}

}  // namespace bex
