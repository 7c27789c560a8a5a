// The byte size of one value of each shader-parameter type code, and codes
// outside the table from archive data.
#include <gtest/gtest.h>

#include "orvane/collada/shaderParameterValueSize.h"

namespace orvane::test {
namespace {

TEST(ShaderParameterValueSize, EveryCodeHasItsSize) {
  // Code 0, then nine families of six codes (component size x 1, 2, 3, 4,
  // 8, 16 components), then 55 to 60.
  const u8 expected[61] = {
      1,                                     // 0
      1,  2,  3,  4,  8,  16,                // 1 to 6
      1,  2,  3,  4,  8,  16,                // 7 to 12
      2,  4,  6,  8,  16, 32,                // 13 to 18
      2,  4,  6,  8,  16, 32,                // 19 to 24
      4,  8,  12, 16, 32, 64,                // 25 to 30
      4,  8,  12, 16, 32, 64,                // 31 to 36
      8,  16, 24, 32, 64, 128,               // 37 to 42
      8,  16, 24, 32, 64, 128,               // 43 to 48
      4,  8,  12, 16, 32, 64,                // 49 to 54
      16, 36, 64,                            // 55 to 57
      4,  4,  4,                             // 58 to 60
  };
  for (u32 code = 0; code < 61; ++code)
    EXPECT_EQ(collada::getShaderParameterValueSize(code), expected[code]) << "code " << code;
}

TEST(ShaderParameterValueSize, CodesPastTheTableHaveNoSize) {
  for (u32 code : {61u, 62u, 100u, 255u, 256u, 0xFFFFFFFFu})
    EXPECT_EQ(collada::getShaderParameterValueSize(code), 0) << "code " << code;
}

}  // namespace
}  // namespace orvane::test
