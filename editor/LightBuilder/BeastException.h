// The lightmapper's status check: every call into the lightmapping library is
// wrapped in bex::ThrowOnError, which turns a failed status into
// bex::Exception for the baking steps to catch.
#pragma once

#include <cstdint>
#include <stdexcept>

namespace bex {

// A failed lightmapper call: the text "Beast exception" and the call's status.
class Exception : public std::runtime_error {
 public:
  explicit Exception(int32_t status);

  int32_t GetStatus() const { return m_Status; }

 private:
  int32_t m_Status;
};

// Returns for status 0; throws Exception carrying any other status.
void ThrowOnError(int32_t status);

}  // namespace bex
