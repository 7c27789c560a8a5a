// Colours made from hue, saturation and value: the three primaries, grey
// without saturation, a full turn of hue and alpha.
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "orvane/core/SColor.h"

namespace hsv_colour_test {

using orvane::f32;
using orvane::video::SColor;

struct SHsvCase {
  // Becomes the suffix of the generated test's name, so it must be unique in the list and hold
  // only characters GoogleTest accepts there: letters, digits and underscores.
  const char* name;
  // Hue is in degrees and may lie outside one turn; the other three run from 0 to 1.
  f32 hue, saturation, value, alpha;
  // Alpha comes first here, though it is the last input: half alpha on red is SColor(127, 255, 0,
  // 0).
  SColor expected;
};

class HsvColours : public testing::TestWithParam<SHsvCase> {};

TEST_P(HsvColours, BecomeTheirRedGreenAndBlue) {
  const SHsvCase& c = GetParam();
  EXPECT_EQ(orvane::video::convertHSVToRGBA(c.hue, c.saturation, c.value, c.alpha), c.expected);
}

// Hues wrap by whole turns: 840 - 720 = 120 gives green, and -120 + 360 = 240 gives blue. Channels
// are expected to truncate, not round: 0.5 * 255 = 127.5 becomes 127.
INSTANTIATE_TEST_SUITE_P(
    Cases, HsvColours,
    testing::Values(SHsvCase{"Red", 0.0f, 1.0f, 1.0f, 1.0f, SColor(255, 255, 0, 0)},
                    SHsvCase{"Green", 120.0f, 1.0f, 1.0f, 1.0f, SColor(255, 0, 255, 0)},
                    SHsvCase{"Blue", 240.0f, 1.0f, 1.0f, 1.0f, SColor(255, 0, 0, 255)},
                    SHsvCase{"FullTurnIsRedAgain", 360.0f, 1.0f, 1.0f, 1.0f, SColor(255, 255, 0, 0)},
                    SHsvCase{"TwoTurnsAndGreen", 840.0f, 1.0f, 1.0f, 1.0f, SColor(255, 0, 255, 0)},
                    SHsvCase{"BelowZeroTurnsBack", -120.0f, 1.0f, 1.0f, 1.0f, SColor(255, 0, 0, 255)},
                    SHsvCase{"NoSaturationIsGreyOfTheValue", 200.0f, 0.0f, 0.5f, 1.0f,
                             SColor(255, 127, 127, 127)},
                    SHsvCase{"YellowHalfwayToGreen", 60.0f, 1.0f, 1.0f, 0.0f, SColor(0, 255, 255, 0)},
                    SHsvCase{"HalfAlpha", 0.0f, 1.0f, 1.0f, 0.5f, SColor(127, 255, 0, 0)},
                    SHsvCase{"NotANumberHueIsRed", std::numeric_limits<f32>::quiet_NaN(), 1.0f, 1.0f, 1.0f,
                             SColor(255, 255, 0, 0)}),
    [](const testing::TestParamInfo<SHsvCase>& info) { return std::string(info.param.name); });

}  // namespace hsv_colour_test
