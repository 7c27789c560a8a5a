// The checked numeric conversion: the converted value is always returned, and
// a conversion that does not survive the round trip is reported.
#include "tbx/core/inlines.h"

#include <cstdint>
#include <ios>

#include <gtest/gtest.h>

#include "recordingLogOutput.h"

namespace {

class SafeConversion : public testing::Test {
 protected:
  void SetUp() override {
    mBehaviour = tbx::GetAssertBehaviour();
    tbx::SetAssertBehaviour(tbx::ASSERT_BEHAVIOUR_NO_DIALOG);
  }
  void TearDown() override { tbx::SetAssertBehaviour(mBehaviour); }

  // Number of assertions reported while `convert` ran.
  template <typename Fn>
  size_t Fired(Fn convert) {
    tbx_test::LogCapture capture;
    convert();
    return capture.Asserts().size();
  }

  int mBehaviour = 0;
};

TEST_F(SafeConversion, SixtyFourToThirtyTwoBitCountFiresWhenHighHalfIsNotSignExtension) {
  int32_t result = 0;
  EXPECT_EQ(Fired([&] { result = tbx::safe_conversion<int32_t>(int64_t{(1LL << 32) + 5}); }), 1u);
  EXPECT_EQ(result, 5);
  EXPECT_EQ(Fired([&] { result = tbx::safe_conversion<int32_t>(int64_t{-1}); }), 0u);
  EXPECT_EQ(result, -1);
  EXPECT_EQ(Fired([&] { result = tbx::safe_conversion<int32_t>(int64_t{INT32_MIN}); }), 0u);
  EXPECT_EQ(Fired([&] { result = tbx::safe_conversion<int32_t>(int64_t{INT32_MAX} + 1); }), 1u);
}

TEST_F(SafeConversion, ToUnsigned16FiresOutsideItsRange) {
  struct Case {
    int32_t value;
    uint16_t expected;
    size_t fired;
  };
  const Case cases[] = {{65535, 65535, 0}, {65536, 0, 1}, {-1, 65535, 1}, {0, 0, 0}};
  for (const Case& c : cases) {
    uint16_t result = 1;
    EXPECT_EQ(Fired([&] { result = tbx::safe_conversion<uint16_t>(c.value); }), c.fired) << c.value;
    EXPECT_EQ(result, c.expected) << c.value;
  }
}

TEST_F(SafeConversion, ToUnsigned8FiresOutsideItsRange) {
  uint8_t result = 1;
  EXPECT_EQ(Fired([&] { result = tbx::safe_conversion<uint8_t>(int32_t{256}); }), 1u);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(Fired([&] { result = tbx::safe_conversion<uint8_t>(int32_t{255}); }), 0u);
  EXPECT_EQ(result, 255);
}

TEST_F(SafeConversion, SixtyFourToThirtyTwoBitSizeFiresWhenHighHalfIsSet) {
  uint32_t result = 0;
  EXPECT_EQ(Fired([&] { result = tbx::safe_conversion<uint32_t>(uint64_t{0xFFFFFFFFu}); }), 0u);
  EXPECT_EQ(result, 0xFFFFFFFFu);
  EXPECT_EQ(Fired([&] { result = tbx::safe_conversion<uint32_t>(uint64_t{0x100000002ull}); }), 1u);
  EXPECT_EQ(result, 2u);
}

TEST_F(SafeConversion, StreamPositionsOutsideThirtyTwoBitsFire) {
  std::streampos result;
  EXPECT_EQ(Fired([&] { result = tbx::safe_conversion<std::streampos>(int64_t{1234}); }), 0u);
  EXPECT_EQ(static_cast<std::streamoff>(result), 1234);
  EXPECT_EQ(Fired([&] { (void)tbx::safe_conversion<int64_t>(std::streampos(77)); }), 0u);
}

TEST_F(SafeConversion, SameWidthConversionsNeverFire) {
  EXPECT_EQ(Fired([] { (void)tbx::safe_conversion<int64_t>(int32_t{-7}); }), 0u);
  EXPECT_EQ(Fired([] { (void)tbx::safe_conversion<uint16_t>(uint16_t{65535}); }), 0u);
  EXPECT_EQ(Fired([] { (void)tbx::safe_conversion<int32_t>(int32_t{INT32_MIN}); }), 0u);
}

TEST_F(SafeConversion, ReportsTheConversionOnTheAssertChannel) {
  tbx_test::LogCapture capture;
  (void)tbx::safe_conversion<uint8_t>(int32_t{300});
  const auto asserts = capture.Asserts();
  ASSERT_EQ(asserts.size(), 1u);
  EXPECT_EQ(asserts[0].level, tbx::LOG_ERROR);
  EXPECT_NE(asserts[0].text.find("safe_conversion<T1>(value)"), std::string::npos) << asserts[0].text;
}

TEST(Sqrt, FloorOfTheRootBelowTwoToThe30ThenCappedAndZeroForNegatives) {
  const std::pair<int32_t, int32_t> cases[] = {
      {0, 0},          {1, 1},          {2, 1},          {3, 1},          {4, 2},
      {15, 3},         {16, 4},         {17, 4},         {1073741823, 32767},
      {1073741824, 32767}, {2147483647, 32767}, {-1, 0},  {INT32_MIN, 0},
  };
  for (const auto& [value, root] : cases) EXPECT_EQ(tbx::Sqrt(value), root) << value;
}

}  // namespace
