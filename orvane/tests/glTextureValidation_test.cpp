// The OpenGL driver's texture creation checks against a scripted context: what
// is refused, what is substituted and which message says so.
#include <string>

#include <gtest/gtest.h>

#include "glTestSupport.h"
#include "logCapture.h"
#include "video/texturePixelFormat.h"

namespace orvane::video::test {
namespace {

using orvane::test::LogCapture;

// Runs a table of texture requests through a driver whose capabilities come from a scripted
// context, and checks verdict, log output and substituted values for each. A row names a request
// and its expected outcome; the test hands it to validateTextureDesc, then gives the same request
// to createTexture, which has to agree. Each row gets a fresh context and driver, so no state
// passes from one case to the next.
struct SValidationCase {
  const char* name;
  u32 type;
  u32 format;
  u32 width, height, depth;
  u32 layout;
  // Decides which later fields count: usedFormat and usedLayout are compared only for accepted
  // rows, so refused rows put 0 there.
  bool accepted;
  // The one line logged, at this level; none when empty.
  const char* message;
  // Compared only when message is not empty; silent rows carry ELL_NONE as a filler.
  ELOG_LEVEL level;
  u32 usedFormat;
  u32 usedLayout;
};

// GoogleTest takes this as the suffix of the test's name, so row names must be unique and hold no
// spaces or punctuation.
std::string caseName(const testing::TestParamInfo<SValidationCase>& info) { return info.param.name; }

// GoogleTest finds this by argument-dependent lookup; without it a failing row would be printed as
// raw bytes.
void PrintTo(const SValidationCase& c, std::ostream* out) { *out << c.name; }

class TextureValidation : public testing::TestWithParam<SValidationCase> {};

// A desktop 2.1 context with limited non-power-of-two support, 3D, cube and
// depth textures; no PVRTC.
CFakeContextDriverPtr makeDriver(CFakeGLContext& context) {
  // Has to come before discoverCapabilities, since the context starts with an empty extension
  // string.
  context.setExtensions(
      "GL_APPLE_texture_2D_limited_npot GL_EXT_texture3D GL_ARB_depth_texture GL_EXT_texture_filter_anisotropic");
  CFakeContextDriverPtr driver(new CFakeContextDriver(context));
  // EXPECT rather than ASSERT, because an ASSERT returns without a value and would not compile in
  // a function that returns the driver.
  EXPECT_TRUE(driver->discoverCapabilities());
  return driver;
}

TEST_P(TextureValidation, RefusesOrSubstitutesWithItsMessage) {
  const SValidationCase& c = GetParam();
  CFakeGLContext context("2.1 Fake", "1.20");
  // The driver is given the context's address, so the context is declared first and destroyed
  // last.
  CFakeContextDriverPtr driver = makeDriver(context);
  STextureDesc in;
  in.Type = c.type;
  in.PixelFormat = c.format;
  in.Width = c.width;
  in.Height = c.height;
  in.Depth = c.depth;
  in.Layout = c.layout;
  // Capturing starts after the driver's start-up, so that only lines from validation are counted.
  LogCapture log;
  STextureDesc out;
  EXPECT_EQ(driver->validateTextureDesc(out, "tex", in), c.accepted);
  // Taken before createTexture runs below, so anything that call logs stays out of the one-line
  // check.
  const auto lines = log.lines();
  if (c.message[0]) {
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, c.message);
    EXPECT_EQ(lines[0].level, c.level);
  } else {
    // The streamed text is evaluated only when the check fails, so lines[0] is not touched while
    // the list is empty.
    EXPECT_TRUE(lines.empty()) << lines[0].text;
  }
  if (c.accepted) {
    EXPECT_EQ(out.PixelFormat, c.usedFormat);
    EXPECT_EQ(out.Layout, c.usedLayout);
    // Passes the original request, not the corrected out, so creation must cope with the
    // unsupported format or layout itself.
    EXPECT_NE(driver->createTexture("tex", in), nullptr);
  } else {
    EXPECT_EQ(driver->createTexture("tex", in), nullptr);
  }
}

constexpr u32 RGBA8 = EPF_R8G8B8A8;

// Rows isolate one cause each: the depth format on 3D uses depth 4, a power of two, so size cannot
// be what refuses it, and 256x100 fails for its swizzled layout, as a linear 100x64 passes. The
// largest row needs 65536 * 65536 * 4 = 17179869184 bytes, which is 2^34 and would wrap to 0 in 32
// bits, so the expected message also proves the size is computed in a wider type.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextureValidation,
    testing::Values(
        SValidationCase{"PlainFormatPassesSilently", ETT_2D, RGBA8, 64, 64, 1, ETL_LINEAR, true, "", ELL_NONE, RGBA8,
                        ETL_LINEAR},
        SValidationCase{"NonPowerOfTwo2DIsAccepted", ETT_2D, RGBA8, 100, 64, 1, ETL_LINEAR, true, "", ELL_NONE, RGBA8,
                        ETL_LINEAR},
        SValidationCase{"NonPowerOfTwoCubeIsRefused", ETT_CUBE_MAP, RGBA8, 100, 64, 1, ETL_LINEAR, false,
                        "creating tex: Cube Map NPOT (100x64x1) texture not supported", ELL_ERROR, 0, 0},
        SValidationCase{"DepthThreeCountsAsNonPowerOfTwo", ETT_3D, RGBA8, 64, 64, 3, ETL_LINEAR, false,
                        "creating tex: 3D NPOT (64x64x3) texture not supported", ELL_ERROR, 0, 0},
        SValidationCase{"DepthFormatOn3DIsRefused", ETT_3D, EPF_DEPTH24, 64, 64, 4, ETL_LINEAR, false,
                        "creating tex: DEPTH24 formats can only be used with 2D textures", ELL_ERROR, 0, 0},
        SValidationCase{"DepthFormatOnCubeIsAccepted", ETT_CUBE_MAP, EPF_DEPTH24, 64, 64, 1, ETL_LINEAR, true, "",
                        ELL_NONE, EPF_DEPTH24, ETL_LINEAR},
        SValidationCase{"UnsupportedFormatIsRefused", ETT_2D, EPF_COMPRESSED_ATC_RGB, 64, 64, 1, ETL_LINEAR, false,
                        "creating tex: pixel format COMPRESSED_ATC_RGB not supported", ELL_ERROR, 0, 0},
        SValidationCase{"PvrtcIsSubstitutedAndMadeLinear", ETT_2D, EPF_COMPRESSED_RGBA_PVRTC_4BPP, 64, 64, 1,
                        ETL_SWIZZLED, true,
                        "creating tex: COMPRESSED_RGBA_PVRTC_4BPP is not a supported texture pixel format; using "
                        "R8G8B8A8 instead",
                        ELL_WARNING, RGBA8, ETL_LINEAR},
        SValidationCase{"Tiled32IsRefused", ETT_2D, RGBA8, 64, 64, 1, ETL_TILED_32, false,
                        "creating tex: Tiled 32 layout not supported", ELL_ERROR, 0, 0},
        SValidationCase{"SwizzledPowerOfTwoBecomesLinear", ETT_2D, RGBA8, 256, 256, 1, ETL_SWIZZLED, true,
                        "creating tex: Swizzled layout not supported (will convert to linear)", ELL_WARNING, RGBA8,
                        ETL_LINEAR},
        SValidationCase{"SwizzledNonPowerOfTwoIsRefused", ETT_2D, RGBA8, 256, 100, 1, ETL_SWIZZLED, false,
                        "creating tex: swizzled textures must have power-of-two size (provided: 256x100x1)",
                        ELL_ERROR, 0, 0},
        SValidationCase{"ZeroSizeIsRefused", ETT_2D, RGBA8, 0, 64, 1, ETL_LINEAR, false,
                        "creating tex: null dimension not supported (provided: 0x64x1)", ELL_ERROR, 0, 0},
        SValidationCase{"ByteCountBeyond32BitsIsRefused", ETT_2D, RGBA8, 65536, 65536, 1, ETL_LINEAR, false,
                        "creating tex: texture too large (65536x65536x1 R8G8B8A8 needs 17179869184 bytes)",
                        ELL_ERROR, 0, 0}),
    caseName);

}  // namespace
}  // namespace orvane::video::test
