// The OpenGL driver's start-up decisions against a scripted context: version
// texts, the extension scan and its log, the limits and feature bits, which
// entry points are taken under which names, the pixel-format table, and the
// error report.
#include <algorithm>
#include <fstream>
#include <memory>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../../tests/support/quietAsserts.h"
#include "glTestSupport.h"
#include "logCapture.h"
#include "video/createOpenGLDriver.h"
#include "video/glPixelFormatTable.h"
#include "buildPaths.h"

namespace orvane::video::test {
namespace {

using orvane::test::LogCapture;

// Drops the log level, so a whole log can be compared with a plain list of strings in one
// EXPECT_EQ. Tests that care about levels loop over log.lines() themselves.
std::vector<std::string> textsOf(const LogCapture& log) {
  std::vector<std::string> texts;
  for (const auto& line : log.lines()) texts.push_back(line.text);
  return texts;
}

// ---- version texts ----

TEST(GLVersion, ReadsMajorAndMinorFromTheFirstDigit) {
  // The result is major * 100 plus a two-digit minor. A one-digit minor counts as tens, so "4.3.0"
  // and "4.30" both give 430, while "4.10" gives 410. Text before the first digit is skipped,
  // which lets "OpenGL ES 3.0 ..." give 300. A missing or non-numeric minor counts as 0 ("4.x"
  // gives 400), and null or digit-free text gives 0, which the start-up checks then treat as too
  // old.
  struct Case {
    const char* text;
    u32 version;
  } cases[] = {
      {"4.6.0 NVIDIA 390.77", 460},
      {"OpenGL ES 3.0 V@66.0 AU@  (GIT@I0b2b4f1d4f)", 300},
      {"1.5.0", 150},
      {"4.5 (Compatibility Profile) Mesa 22.3.6", 450},
      {"2.1", 210},
      {"3.3", 330},
      {"4.3.0", 430},
      {"4.30", 430},
      {"4.10", 410},
      {"4.50", 450},
      {"1.20", 120},
      {"OpenGL ES GLSL ES 1.00", 100},
      {"4", 400},
      {"4.", 400},
      {"4.x", 400},
      {"", 0},
      {"no digit at all", 0},
      {nullptr, 0},
  };
  // The null case needs its own word in the message, because a null char pointer must not be
  // streamed.
  for (const Case& c : cases) EXPECT_EQ(parseGLVersion(c.text), c.version) << (c.text ? c.text : "null");
}

TEST(GLVersion, HugeNumbersStayBounded) {
  // Twenty nines do not fit in 32 bits, so the parser has to cap the major number while reading
  // it. The upper bound is 1,000,000 * 100 + 99 = 100,000,099, which still fits a u32. The lower
  // bound makes sure the capped value has not wrapped round to something that looks like an old
  // version.
  const u32 version = parseGLVersion("99999999999999999999.99");
  EXPECT_GE(version, 100000u);
  EXPECT_LE(version, 100000099u);
}

// ---- the extension scan ----

TEST(GLExtensions, NamesAndFlagsFollowTheTable) {
  // A flag's number is its position in the name table, so inserting or removing a name shifts the
  // flags after it and breaks these numbers. The names end at 611. From 612 to 614 follow derived
  // abilities, which have no extension name of their own, hence the null from
  // getExtensionName(612).
  EXPECT_EQ(u32(EGLEXT_ARB_multitexture), 0u);
  EXPECT_EQ(u32(EGLEXT_EXT_framebuffer_blit), 355u);
  EXPECT_EQ(findExtension("GL_EXT_framebuffer_blit"), 355);
  // Lookup ignores letter case but compares the whole name: one letter short ("..._bli") or one
  // too many ("..._blitz") is not found. A prefix match would confuse extensions whose names begin
  // alike.
  EXPECT_EQ(findExtension("gl_ext_FRAMEBUFFER_blit"), 355);
  EXPECT_EQ(findExtension("GLX_EXT_buffer_age"), 451);
  EXPECT_EQ(findExtension("GL_IMG_texture_npot"), 611);
  EXPECT_EQ(findExtension("GL_EXT_framebuffer_bli"), GL_EXTENSION_NOT_FOUND);
  EXPECT_EQ(findExtension("GL_EXT_framebuffer_blitz"), GL_EXTENSION_NOT_FOUND);
  EXPECT_EQ(findExtension(nullptr), GL_EXTENSION_NOT_FOUND);
  EXPECT_STREQ(getExtensionName(611), "GL_IMG_texture_npot");
  EXPECT_EQ(getExtensionName(612), nullptr);
  EXPECT_EQ(u32(EGLF_DRAW_BUFFERS), 612u);
  EXPECT_EQ(u32(EGLF_INVALIDATE_FRAMEBUFFER), 614u);
}

TEST(GLExtensions, ScanSetsKnownNamesAndListsEveryName) {
  struct Case {
    const char* what;
    const char* text;
    std::vector<u32> flags;
    // Expected listing lines keep the spelling the context reported, not the table's spelling, and
    // include names the table does not know. Two blanks in a row produce an empty name, listed as
    // a lone tab, and it sets no flag.
    std::vector<std::string> lines;  // after the header
  } cases[] = {
      {"known, unknown, final blank", "GL_ARB_multitexture GL_FOO_unknown ", {0}, {"\tGL_ARB_multitexture", "\tGL_FOO_unknown"}},
      {"last name without a blank", "GL_ARB_multitexture", {0}, {"\tGL_ARB_multitexture"}},
      {"letter case ignored", "gl_arb_MULTITEXTURE ", {0}, {"\tgl_arb_MULTITEXTURE"}},
      {"two blanks make an empty name", "GL_ARB_shadow  GL_NV_fence", {15, 284}, {"\tGL_ARB_shadow", "\t", "\tGL_NV_fence"}},
      {"empty text", "", {}, {}},
  };
  for (const Case& c : cases) {
    LogCapture log;
    CGLExtensionSet set;
    // Version 210 on desktop earns no derived ability by itself, so whatever is set here comes
    // from the text.
    set.initExtensions(c.text, 210, false);
    // The header is logged even when the text is empty. Null text is the different case: the test
    // below expects no header either.
    std::vector<std::string> expected = {"Available OpenGL extensions:"};
    expected.insert(expected.end(), c.lines.begin(), c.lines.end());
    EXPECT_EQ(textsOf(log), expected) << c.what;
    std::vector<u32> flags;
    // Walks the flag range instead of testing just the expected flags, so a name that switched on
    // a wrong neighbour would show up as an extra entry. The flags are collected in ascending
    // order, and the expected lists must be written that way too.
    for (u32 flag = 0; flag < EGLEXT_COUNT; ++flag)
      if (set.hasExtension(flag)) flags.push_back(flag);
    EXPECT_EQ(flags, c.flags) << c.what;
    for (const auto& line : log.lines()) EXPECT_EQ(line.level, ELL_INFORMATION);
  }
}

TEST(GLExtensions, NullTextSetsAndLogsNothing) {
  LogCapture log;
  CGLExtensionSet set;
  // Version 450 would normally bring the draw-buffers ability with it. Null text ends the scan
  // before the derived abilities are worked out, so even that flag stays off.
  set.initExtensions(nullptr, 450, false);
  EXPECT_TRUE(log.lines().empty());
  EXPECT_TRUE(set.isEmpty());
  EXPECT_FALSE(set.hasExtension(EGLF_DRAW_BUFFERS));
}

// A name longer than the 1,024-character listing line is shown cut, never
// read or written past.
TEST(GLExtensions, OverlongNameIsListedCut) {
  const std::string longName(3000, 'x');
  LogCapture log;
  CGLExtensionSet set;
  // The long name sits between two known ones, so the test also shows that the scan picks up again
  // at the right blank after cutting the listing.
  set.initExtensions(("GL_ARB_shadow " + longName + " GL_NV_fence").c_str(), 210, false);
  const auto texts = textsOf(log);
  ASSERT_EQ(texts.size(), 4u);
  // The tab and 1,022 letters make 1,023 characters, which leaves the last place of the 1,024 for
  // the terminator.
  EXPECT_EQ(texts[2], "\t" + longName.substr(0, 1022));
  EXPECT_TRUE(set.hasExtension(EGLEXT_ARB_shadow));
  EXPECT_TRUE(set.hasExtension(EGLEXT_NV_fence));
}

// An ability is derived from the version or from an extension that provides it. On desktop the
// steps are 300 for draw buffers, 420 for texture storage and 430 for invalidation, whereas ES
// gets the three together at 300. The ES flag therefore matters as much as the number: 300 on
// desktop gives draw buffers alone.
TEST(GLExtensions, DerivedAbilities) {
  struct Case {
    const char* what;
    const char* version;
    bool es;
    const char* extensions;
    bool drawBuffers, textureStorage, invalidate;
  } cases[] = {
      {"desktop 2.1, nothing", "2.1", false, "", false, false, false},
      {"desktop 3.0", "3.0", false, "", true, false, false},
      {"desktop 4.2", "4.2", false, "", true, true, false},
      {"desktop 4.3.0", "4.3.0", false, "", true, true, true},
      {"desktop 4.30", "4.30", false, "", true, true, true},
      {"ES 3.0", "OpenGL ES 3.0", true, "", true, true, true},
      {"ES 2.0", "OpenGL ES 2.0", true, "", false, false, false},
      {"2.1 with the ARB extensions", "2.1", false,
       "GL_ARB_draw_buffers GL_ARB_texture_storage GL_ARB_invalidate_subdata", true, true, true},
      {"ES 2.0 with the NV and EXT extensions", "OpenGL ES 2.0", true,
       "GL_NV_draw_buffers GL_EXT_texture_storage GL_EXT_discard_framebuffer", true, true, true},
  };
  for (const Case& c : cases) {
    LogCapture log;
    CGLExtensionSet set;
    set.initExtensions(c.extensions, parseGLVersion(c.version), c.es);
    EXPECT_EQ(set.hasExtension(EGLF_DRAW_BUFFERS), c.drawBuffers) << c.what;
    EXPECT_EQ(set.hasExtension(EGLF_TEXTURE_STORAGE), c.textureStorage) << c.what;
    EXPECT_EQ(set.hasExtension(EGLF_INVALIDATE_FRAMEBUFFER), c.invalidate) << c.what;
  }
}

TEST(GLExtensions, FlagsOutOfRangeAreRefused) {
  lanthorn::test::QuietAsserts quiet;
  CGLExtensionSet set;
  // 615 is the first number past the last derived ability, 614. The write must be dropped and the
  // read must answer false, without touching memory beyond the set.
  set.setExtension(615, true);
  EXPECT_FALSE(set.hasExtension(615));
  EXPECT_TRUE(set.isEmpty());
}

// ---- start-up against a scripted context ----

CFakeGLContext mesaLikeContext() {
  // A complete, plausible desktop context that tests copy and then alter. Changes to the limits
  // have to be made before discoverCapabilities() runs, since that is when the driver reads them.
  CFakeGLContext context("4.5 (Compatibility Profile) Mesa 22.3.6", "4.50");
  context.strings[GL_RENDERER] = "llvmpipe (LLVM 15.0.6, 256 bits)";
  context.strings[GL_VENDOR] = "Mesa/X.org";
  // GL_ARB_framebuffer_object is there for more than the listing: framebuffer support is what
  // makes the driver read the attachment limits that LimitsComeFromTheContext checks.
  context.setExtensions("GL_ARB_multitexture GL_EXT_texture_filter_anisotropic GL_ARB_framebuffer_object ");
  context.integers[GL_MAX_TEXTURE_IMAGE_UNITS] = 32;
  context.integers[GL_MAX_TEXTURE_SIZE] = 16384;
  context.integers[GL_STENCIL_BITS] = 8;
  context.integers[GL_MAX_COLOR_ATTACHMENTS] = 8;
  context.integers[GL_MAX_SAMPLES] = 4;
  context.floats[GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT] = 16.0f;
  return context;
}

TEST(GLStartup, LogsVersionsExtensionsAndDriverInformationInOrder) {
  CFakeGLContext context = mesaLikeContext();
  CFakeContextDriverPtr driver(new CFakeContextDriver(context));
  // The capture starts after the driver has been constructed, so the expected list covers
  // discoverCapabilities() alone.
  LogCapture log;
  ASSERT_TRUE(driver->discoverCapabilities());
  const std::vector<std::string> expected = {
      "    GLSL version: 4.50",
      "    OpenGL driver version is 2.0 or better.",
      "Available OpenGL extensions:",
      "\tGL_ARB_multitexture",
      "\tGL_EXT_texture_filter_anisotropic",
      "\tGL_ARB_framebuffer_object",
      "Driver informations:",
      "    Driver : OpenGL 4.5 (Compatibility Profile) Mesa 22.3.6",
      "    Renderer : llvmpipe (LLVM 15.0.6, 256 bits)",
      "    Vendor  Mesa/X.org",
  };
  // Comparing the whole log fixes the order as well as the wording: shading-language version, the
  // 2.0 check, the extension scan, then the driver information. The version string "4.5 ..." does
  // not mention OpenGL, so the driver puts "OpenGL " in front, and getName() returns that same
  // text.
  EXPECT_EQ(textsOf(log), expected);
  for (const auto& line : log.lines()) EXPECT_EQ(line.level, ELL_INFORMATION) << line.text;
  EXPECT_EQ(driver->getGLVersion(), 450u);
  EXPECT_EQ(driver->getShaderHandler().glslVersion, 450u);
  EXPECT_STREQ(driver->getName(), "OpenGL 4.5 (Compatibility Profile) Mesa 22.3.6");
  EXPECT_EQ(driver->getDriverType(), 32u);
  EXPECT_EQ(driver->getMaxAnisotropy(), 16.0f);
}

TEST(GLStartup, VersionLineAlreadyNamingOpenGLIsKeptAndMissingStringsAreSkipped) {
  // Neither a renderer nor a vendor is scripted, so the Driver line is the last one logged. The
  // version text already begins with "OpenGL" and gets no second prefix. The shading-language line
  // shows just "3.00", because the words before the first digit are cut.
  CFakeGLContext context("OpenGL ES 3.0 build 1234", "OpenGL ES GLSL ES 3.00");
  CFakeContextDriverPtr driver(new CFakeContextDriver(context));
  LogCapture log;
  ASSERT_TRUE(driver->discoverCapabilities());
  const auto texts = textsOf(log);
  // Stops here if the log is too short, because texts[0] and texts.back() below need entries to
  // read.
  ASSERT_GE(texts.size(), 2u);
  EXPECT_EQ(texts[0], "    GLSL version: 3.00");
  EXPECT_EQ(texts.back(), "    Driver : OpenGL ES 3.0 build 1234");
  EXPECT_EQ(driver->getGLVersion(), 300u);
  EXPECT_EQ(log.count("    Renderer : "), 0);
}

TEST(GLStartup, RefusesContextsBelowOpenGL2OrWithoutShadingLanguage) {
  struct Case {
    const char* what;
    const char* version;
    const char* glsl;
    // Tells which check did the refusing. The OpenGL version is tested first, and if it is below
    // 200 (150 for "1.5.0", 0 for null or "unknown") the shading-language string is not even asked
    // for. Otherwise it is read and must reach 100: "0.99" parses to 99 and is refused.
    bool glslRead;
  } cases[] = {
      {"OpenGL 1.5", "1.5.0", "1.10", false},
      {"no version string", nullptr, "1.10", false},
      {"a version without a digit", "unknown", "1.10", false},
      {"no shading-language string", "2.1", nullptr, true},
      {"a shading language without a digit", "2.1", "none", true},
      {"a shading language below 1.00", "2.1", "0.99", true},
  };
  for (const Case& c : cases) {
    CFakeGLContext context(c.version, c.glsl);
    // Captures from before construction, unlike the test of the log order, so that a refused
    // context is shown to leave no line from the constructor either.
    LogCapture log;
    CFakeContextDriverPtr driver(new CFakeContextDriver(context));
    EXPECT_FALSE(driver->discoverCapabilities()) << c.what;
    EXPECT_TRUE(log.lines().empty()) << c.what;
    const bool glslRead = std::count(context.stringsAsked.begin(), context.stringsAsked.end(),
                                     u32(GL_SHADING_LANGUAGE_VERSION)) > 0;
    EXPECT_EQ(glslRead, c.glslRead) << c.what;
  }
  // The factory releases such a driver and answers none.
  CFakeGLContext old("1.5.0", "1.10");
  EXPECT_EQ(createOpenGLDriver(nullptr, &old), nullptr);
}

TEST(GLStartup, LimitsComeFromTheContext) {
  struct Case {
    const char* what;
    s32 units, attachments, stencil;
    // The limits are clamped, not copied. Texture units stop at 32, so 80 becomes 32. Colour
    // attachments are kept between 1 and 4, so 8 becomes 4 and 0 becomes 1. Stencil bits keep
    // their low byte: 0x108 becomes 8.
    u32 expectedUnits, expectedAttachments, expectedStencil;
  } cases[] = {
      {"16 units, 8 attachments", 16, 8, 8, 16, 4, 8},
      {"80 units, no attachment", 80, 0, 0x108, 32, 1, 8},
      {"1 unit, 3 attachments", 1, 3, 1, 1, 3, 1},
  };
  for (const Case& c : cases) {
    CFakeGLContext context = mesaLikeContext();
    context.integers[GL_MAX_TEXTURE_IMAGE_UNITS] = c.units;
    context.integers[GL_MAX_COLOR_ATTACHMENTS] = c.attachments;
    context.integers[GL_STENCIL_BITS] = c.stencil;
    LogCapture log;
    CFakeContextDriverPtr driver(new CFakeContextDriver(context));
    ASSERT_TRUE(driver->discoverCapabilities());
    const SDriverCaps& caps = driver->getDiscoveredCaps();
    EXPECT_EQ(caps.maxTextureUnits, c.expectedUnits) << c.what;
    EXPECT_EQ(caps.maxColorAttachments, c.expectedAttachments) << c.what;
    EXPECT_EQ(caps.stencilBits, c.expectedStencil) << c.what;
    // With framebuffer objects available, this limit follows the clamped unit count rather than
    // the raw one, so the 80-unit case expects 32 here as well.
    EXPECT_EQ(caps.fboTextureUnits, c.expectedUnits) << c.what;
    EXPECT_EQ(caps.maxLights, 8u);
    EXPECT_EQ(caps.maxDynamicLights, 8u);
    EXPECT_EQ(caps.maxSamples, 4u);
    EXPECT_EQ(caps.maxTextureSize.Width, 16384u);
    EXPECT_EQ(caps.maxTextureSize.Height, 16384u);
  }
}

TEST(GLStartup, WithoutFramebufferObjectsTheAttachmentLimitsStayAtTheirDefaults) {
  CFakeGLContext context;
  // The context would answer 8, but the default context is desktop 2.1 without extensions, so the
  // driver must not use the value. The limits stay at 1 attachment, 0 framebuffer texture units
  // and 0 samples.
  context.integers[GL_MAX_COLOR_ATTACHMENTS] = 8;
  LogCapture log;
  CFakeContextDriverPtr driver(new CFakeContextDriver(context));
  ASSERT_TRUE(driver->discoverCapabilities());
  EXPECT_EQ(driver->getDiscoveredCaps().maxColorAttachments, 1u);
  EXPECT_EQ(driver->getDiscoveredCaps().fboTextureUnits, 0u);
  EXPECT_EQ(driver->getDiscoveredCaps().maxSamples, 0u);
}

TEST(GLStartup, BackBufferFormatFromTheChannelSizes) {
  struct Case {
    s32 red, green, blue, alpha;
    // The four channel sizes must match a known format together: 8-8-8 is R8G8B8A8 or R8G8B8
    // depending on alpha alone. A combination with no entry, such as 10-10-10-2, gives
    // EPF_UNKNOWN, and initContext() still succeeds.
    u32 format;
  } cases[] = {
      {8, 8, 8, 8, EPF_R8G8B8A8}, {8, 8, 8, 0, EPF_R8G8B8},   {4, 4, 4, 4, EPF_R4G4B4A4},
      {5, 6, 5, 0, EPF_R5G6B5},   {5, 5, 5, 1, EPF_R5G5B5A1}, {10, 10, 10, 2, EPF_UNKNOWN},
  };
  for (const Case& c : cases) {
    CFakeGLContext context;
    context.integers[GL_RED_BITS] = c.red;
    context.integers[GL_GREEN_BITS] = c.green;
    context.integers[GL_BLUE_BITS] = c.blue;
    context.integers[GL_ALPHA_BITS] = c.alpha;
    CFakeContextDriverPtr driver(new CFakeContextDriver(context));
    EXPECT_TRUE(driver->initContext(nullptr));
    EXPECT_EQ(driver->getBackBufferFormat(), c.format) << c.red << c.green << c.blue << c.alpha;
    EXPECT_EQ(driver->getColorFormat(), c.format);
  }
}

// ---- feature bits ----

using Setup = std::function<void(CFakeGLContext&, u32& driverType)>;

// Builds a setup step that installs the given extension text. The text may hold several names
// separated by blanks, which makes one condition that needs them together. The lambda keeps the
// pointer, not a copy, so callers must pass string literals or text that lives as long as the
// table.
Setup extension(const char* name) {
  return [name](CFakeGLContext& context, u32&) { context.setExtensions(std::string(name) + " "); };
}
Setup version(const char* text) {
  return [text](CFakeGLContext& context, u32&) { context.strings[GL_VERSION] = text; };
}
// Changes the driver type along with the text. Type 2 belongs to the ES family, and the number
// alone cannot tell the families apart: "OpenGL ES 3.3" and "3.3" both parse to 330, yet bits 56
// to 58 are expected for the desktop one alone.
Setup glesVersion(const char* text) {
  return [text](CFakeGLContext& context, u32& type) {
    context.strings[GL_VERSION] = text;
    type = 2;
  };
}

// One expected rule for a group of feature bits, which are set together. The conditions are
// alternatives, and each is run on a fresh driver.
struct SFeatureRow {
  const char* what;
  std::vector<u32> bits;
  // What happens to the bits when the row fails. True means the row writes its result either way,
  // so a bit that was on is turned off. False means the row can switch bits on but leaves them as
  // they were otherwise.
  bool setOrCleared;
  std::vector<Setup> conditions;  // each alone makes the row hold
  Setup failing;                  // the row fails: set-only bits keep their value
};

// Leaves the default context untouched: desktop 2.1, driver type 32, no extensions. As a condition
// it stands for a row that needs nothing, as a failing setup for the plain lack of support.
const Setup BASELINE = [](CFakeGLContext&, u32&) {};

// Two names inside one extension() call are needed together, while separate entries are
// alternatives. The failing setups sit just short of a rule where they can, such as 3.1 for fences
// that need 3.2. Bit 54 is the odd one: GL_EXT_occlusion_query_boolean alone sets it, but adding
// GL_ARB_occlusion_query without GL_ARB_occlusion_query2 makes it fail. Bit 32 is missing from the
// unconditional row because it depends on the renderer name.
const std::vector<SFeatureRow> FEATURE_ROWS = {
    {"always set", {0, 1, 3, 6, 11, 15, 20, 25, 29, 31, 33, 34, 36, 38, 39, 40, 41, 42, 43, 44, 45, 46, 51},
     false, {BASELINE}, nullptr},
    {"two texture units", {2}, false,
     {[](CFakeGLContext& c, u32&) { c.integers[GL_MAX_TEXTURE_IMAGE_UNITS] = 2; }},
     [](CFakeGLContext& c, u32&) { c.integers[GL_MAX_TEXTURE_IMAGE_UNITS] = 1; }},
    {"3D textures", {5}, false, {extension("GL_EXT_texture3D"), extension("GL_OES_texture_3D")}, BASELINE},
    {"rectangle textures", {7}, false,
     {extension("GL_ARB_texture_rectangle"), extension("GL_NV_texture_rectangle")}, BASELINE},
    {"non-power-of-two textures", {12, 13, 19}, false,
     {extension("GL_ARB_texture_non_power_of_two"), extension("GL_APPLE_texture_2D_limited_npot")}, BASELINE},
    {"anisotropic filtering", {18}, false, {extension("GL_EXT_texture_filter_anisotropic")}, BASELINE},
    {"depth textures", {21}, false, {extension("GL_OES_depth_texture"), extension("GL_ARB_depth_texture")},
     BASELINE},
    {"row 22", {22}, false,
     {version("3.0"), extension("GL_EXT_gpu_shader4"), extension("GL_OES_depth_texture_cube_map")}, BASELINE},
    {"float textures", {23}, false,
     {version("3.0"), extension("GL_OES_texture_float"), extension("GL_OES_texture_half_float"),
      extension("GL_ARB_texture_float")},
     BASELINE},
    {"sRGB textures stored as themselves", {24}, true,
     {version("3.0"), extension("GL_EXT_texture_sRGB GL_EXT_framebuffer_sRGB"), extension("GL_EXT_sRGB")},
     BASELINE},
    {"frame-buffer objects", {26, 27, 28, 48}, false,
     {extension("GL_EXT_framebuffer_object"), extension("GL_ARB_framebuffer_object"),
      extension("GL_OES_framebuffer_object")},
     BASELINE},
    {"coverage samples", {47}, true,
     {[](CFakeGLContext& c, u32&) {
       c.setExtensions("GL_NV_coverage_sample");
       c.integers[GL_COVERAGE_SAMPLES_NV] = 4;
       c.integers[GL_SAMPLES] = 1;
     }},
     [](CFakeGLContext& c, u32&) {
       // The failing setup must still offer the extension. Without it the row is not evaluated at
       // all and the bit keeps its value instead of being cleared.
       c.setExtensions("GL_NV_coverage_sample");
       c.integers[GL_COVERAGE_SAMPLES_NV] = 4;
       c.integers[GL_SAMPLES] = 0;
     }},
    {"multisampled render targets", {49}, true,
     {[](CFakeGLContext& c, u32&) {
        c.strings[GL_VERSION] = "3.0";
        c.integers[GL_MAX_SAMPLES] = 4;
      },
      [](CFakeGLContext& c, u32&) {
        c.setExtensions("GL_APPLE_framebuffer_multisample");
        c.integers[GL_MAX_SAMPLES] = 2;
      }},
     [](CFakeGLContext& c, u32&) {
       // One sample is no multisampling, so the row fails here, whereas the limit of 2 above
       // passes. The extension has to be present for the row to be evaluated and the bit cleared.
       c.setExtensions("GL_EXT_framebuffer_multisample");
       c.integers[GL_MAX_SAMPLES] = 1;
     }},
    {"occlusion queries", {53}, false, {extension("GL_ARB_occlusion_query")}, BASELINE},
    {"boolean occlusion queries", {55}, false, {extension("GL_EXT_occlusion_query_boolean")}, BASELINE},
    {"desktop 3.3", {56, 57, 58}, false, {version("3.3")}, glesVersion("OpenGL ES 3.3")},
    {"any query", {52}, true,
     {extension("GL_ARB_occlusion_query"), extension("GL_EXT_occlusion_query_boolean"), version("3.3")},
     BASELINE},
    {"any samples passed", {54}, true,
     {extension("GL_EXT_occlusion_query_boolean"), extension("GL_ARB_occlusion_query GL_ARB_occlusion_query2"),
      version("3.3")},
     extension("GL_EXT_occlusion_query_boolean GL_ARB_occlusion_query")},
    {"fences", {59}, true,
     {version("3.2"), glesVersion("OpenGL ES 3.0"), extension("GL_ARB_sync"), extension("GL_APPLE_sync"),
      extension("GL_OES_EGL_sync"), extension("GL_NV_fence"), extension("GL_APPLE_fence")},
     version("3.1")},
    {"OpenGL 4", {60}, true, {version("4.0")}, version("3.3")},
    {"instanced drawing", {EVDF_DRAW_INSTANCED}, true,
     {version("3.1"), version("3.3"), glesVersion("OpenGL ES 3.0"), extension("GL_ARB_draw_instanced"),
      extension("GL_EXT_draw_instanced"), extension("GL_NV_draw_instanced")},
     version("3.0")},
    {"instanced arrays", {EVDF_DRAW_INSTANCED_ARRAYS}, true,
     {version("3.3"), glesVersion("OpenGL ES 3.0"), extension("GL_ARB_instanced_arrays"),
      extension("GL_EXT_instanced_arrays"), extension("GL_NV_instanced_arrays")},
     version("3.0")},
};

// A driver started on the baseline context (desktop 2.1, no extensions)
// with the setup applied and the row's bits set to `preset` beforehand.
struct SStarted {
  // The driver refers to this context instead of copying it, so the context must stay at one
  // address and outlive the driver. Holding it by pointer keeps the address when the struct is
  // moved, and declaring it ahead of the driver means it is destroyed after it.
  std::unique_ptr<CFakeGLContext> context = std::make_unique<CFakeGLContext>();
  CFakeContextDriverPtr driver;
  CFakeContextDriver* operator->() const { return driver.get(); }
};

SStarted startWith(const Setup& setup, const std::vector<u32>& bits, bool preset) {
  SStarted started;
  u32 type = 32;
  // Runs before the driver is built, because a setup may change the driver type as well as the
  // context, and the type is passed to the constructor.
  setup(*started.context, type);
  started.driver = new CFakeContextDriver(*started.context, type);
  // The bits are written before discovery so that the caller can tell a row that sets or clears
  // them from one that leaves them alone.
  for (u32 bit : bits) started->setFeature(bit, preset);
  LogCapture log;
  // EXPECT instead of ASSERT, because the fatal form returns without a value and cannot be used in
  // a function that returns one.
  EXPECT_TRUE(started->discoverCapabilities());
  return started;
}

TEST(GLStartup, EveryFeatureRowSetsItsBits) {
  for (const SFeatureRow& row : FEATURE_ROWS) {
    for (size_t i = 0; i < row.conditions.size(); ++i) {
      // The bits start cleared, so finding one set proves that discovery set it. A new driver for
      // each condition keeps one alternative from hiding the failure of another.
      SStarted driver = startWith(row.conditions[i], row.bits, false);
      for (u32 bit : row.bits) EXPECT_TRUE(driver->queryFeature(bit)) << row.what << ", condition " << i << ", bit " << bit;
    }
  }
}

// Starts with the bits on and makes the row fail. With one texture unit, bit 2 stays on because
// its row is set-only; with version 3.3, bit 60 is turned off because its row writes both ways.
TEST(GLStartup, FailingRowsClearOnlyTheirSetOrClearedBits) {
  for (const SFeatureRow& row : FEATURE_ROWS) {
    // The unconditional row has a null setup, which gives an empty std::function that tests false.
    // There is no context in which that row could fail.
    if (!row.failing) continue;
    SStarted driver = startWith(row.failing, row.bits, true);
    for (u32 bit : row.bits)
      EXPECT_EQ(driver->queryFeature(bit), !row.setOrCleared) << row.what << ", bit " << bit;
  }
}

// Rows evaluated only when their extension (or version) is there leave the
// bits alone otherwise.
TEST(GLStartup, RowsNotEvaluatedKeepTheirBits) {
  // Both starting values are needed: with one of them alone, a row that wrote a fixed value could
  // pass by coincidence. Bits 47 and 49 stay as they were because the default context has neither
  // version 3.0 nor the extensions of these rows.
  for (bool preset : {false, true}) {
    SStarted driver = startWith(BASELINE, {47, 49}, preset);
    EXPECT_EQ(driver->queryFeature(47), preset);
    EXPECT_EQ(driver->queryFeature(49), preset);
    EXPECT_FALSE(driver->getMSAANeedsResolve());
  }
}

TEST(GLStartup, MultisampleRowFillsTheSampleLimitAndTheResolveFlag) {
  // No bits are preset, since the resolve flag alone is of interest. At version 3.0 a multisampled
  // target has to be resolved in a separate step. With GL_EXT_multisampled_render_to_texture the
  // samples are resolved into the texture implicitly, so the flag stays off.
  SStarted resolving = startWith(version("3.0"), {}, false);
  EXPECT_TRUE(resolving->getMSAANeedsResolve());
  SStarted direct = startWith(extension("GL_EXT_multisampled_render_to_texture"), {}, false);
  EXPECT_FALSE(direct->getMSAANeedsResolve());
}

TEST(GLStartup, PowerVRRenderersLoseBit32) {
  for (const char* renderer : {"PowerVR SGX 535", "Imagination PowerVR Rogue", "llvmpipe", ""}) {
    CFakeGLContext context;
    context.strings[GL_RENDERER] = renderer;
    CFakeContextDriverPtr driver(new CFakeContextDriver(context));
    LogCapture log;
    ASSERT_TRUE(driver->discoverCapabilities());
    // The name counts wherever it stands in the renderer string, as the second entry shows, and an
    // empty string leaves the bit on. Computing the expectation with find() saves a column of
    // expected values.
    EXPECT_EQ(driver->queryFeature(32), std::string(renderer).find("PowerVR") == std::string::npos) << renderer;
  }
  CFakeGLContext context;  // no renderer string: nothing searched
  CFakeContextDriverPtr driver(new CFakeContextDriver(context));
  LogCapture log;
  ASSERT_TRUE(driver->discoverCapabilities());
  EXPECT_TRUE(driver->queryFeature(32));
}

// ---- entry points ----

CCommonGLFunctionPointerSet loadSet(CFakeGLContext& context, u32 type, const char* versionText,
                                    const std::string& extensions) {
  // Mirrors the start-up order: the extension scan comes first, because load() consults the set to
  // decide which names it may ask the context for. The set is local to this call; the loaded
  // pointers are what the caller gets.
  CGLExtensionSet set;
  {
    // The inner scope ends the capture once the scan has been logged, so messages from load() are
    // not swallowed.
    LogCapture log;
    set.initExtensions(extensions.c_str(), parseGLVersion(versionText), isGLESFamily(type));
  }
  CCommonGLFunctionPointerSet functions;
  functions.load({type, parseGLVersion(versionText), &set}, context);
  return functions;
}

TEST(GLEntryPoints, DesktopThreeThreeTakesCoreNames) {
  CFakeGLContext context;
  // With an empty extension list, what is found here rests on the version alone.
  const CCommonGLFunctionPointerSet gl = loadSet(context, 32, "3.3", "");
  EXPECT_EQ(context.nameOf(gl.pGlBindFramebuffer), "glBindFramebuffer");
  EXPECT_EQ(context.nameOf(gl.pGlGenerateMipmap), "glGenerateMipmap");
  EXPECT_EQ(context.nameOf(gl.pGlFenceSync), "glFenceSync");
  EXPECT_EQ(context.nameOf(gl.pGlGetSynciv), "glGetSynciv");
  // Stays null although sync objects were found.
  EXPECT_EQ(gl.pGlFenceSyncReserved, nullptr);
  EXPECT_EQ(context.nameOf(gl.pGlBeginTransformFeedback), "glBeginTransformFeedback");
  EXPECT_EQ(context.nameOf(gl.pGlEndTransformFeedback), "glEndTransformFeedback");
  // Begin and end of transform feedback are taken at 3.3 but the feedback objects are not; the 4.5
  // test below is where they appear. Code that uses the objects must check these pointers
  // separately.
  EXPECT_EQ(gl.pGlGenTransformFeedbacks, nullptr);
  EXPECT_EQ(gl.pGlBindTransformFeedback, nullptr);
  EXPECT_EQ(context.nameOf(gl.pGlDrawArraysInstanced), "glDrawArraysInstanced");
  EXPECT_EQ(context.nameOf(gl.pGlDrawElementsInstanced), "glDrawElementsInstanced");
  EXPECT_EQ(context.nameOf(gl.pGlRenderbufferStorageMultisample), "glRenderbufferStorageMultisample");
  EXPECT_EQ(context.nameOf(gl.pGlBlitFramebuffer), "glBlitFramebuffer");
  EXPECT_EQ(gl.pGlInvalidateFramebuffer, nullptr);  // 4.3
  EXPECT_EQ(gl.pGlTexStorage2D, nullptr);           // 4.2
  // Fence names are a substitute for sync objects, and glFenceSync was already found.
  EXPECT_EQ(gl.pGlGenFences, nullptr);
}

TEST(GLEntryPoints, DesktopFourFiveTakesTheObjectsToo) {
  CFakeGLContext context;
  const CCommonGLFunctionPointerSet gl = loadSet(context, 32, "4.5", "");
  EXPECT_EQ(context.nameOf(gl.pGlGenTransformFeedbacks), "glGenTransformFeedbacks");
  EXPECT_EQ(context.nameOf(gl.pGlInvalidateFramebuffer), "glInvalidateFramebuffer");
  EXPECT_EQ(context.nameOf(gl.pGlTexStorage1D), "glTexStorage1D");
  EXPECT_EQ(context.nameOf(gl.pGlTexStorage3D), "glTexStorage3D");
}

// GLX hands out addresses for names the context does not have: only the
// version or an extension makes a name trusted.
TEST(GLEntryPoints, NamesAreTrustedOnlyWithTheirVersionOrExtension) {
  CFakeGLContext context;
  const CCommonGLFunctionPointerSet gl = loadSet(context, 32, "2.1", "");
  EXPECT_EQ(gl.pGlBindFramebuffer, nullptr);
  EXPECT_EQ(gl.pGlRenderbufferStorageMultisample, nullptr);
  EXPECT_EQ(gl.pGlBlitFramebuffer, nullptr);
  EXPECT_EQ(gl.pGlFenceSync, nullptr);
  EXPECT_EQ(gl.pGlDrawArraysInstanced, nullptr);
  EXPECT_EQ(gl.pGlBeginTransformFeedback, nullptr);
  // From here on the entry points belong to core desktop 2.1, so they are taken without an
  // extension.
  EXPECT_NE(gl.pGlTexImage3D, nullptr);
  EXPECT_EQ(context.nameOf(gl.pGlBlendColor), "glBlendColor");
  EXPECT_EQ(context.nameOf(gl.pGlGenBuffers), "glGenBuffers");
  EXPECT_EQ(context.nameOf(gl.pGlAlphaFunc), "glAlphaFunc");
  // A null pointer could also mean that a lookup was made and its result discarded. The record of
  // requested names shows that the framebuffer names were not requested in the first place.
  for (const std::string& name : context.asked)
    EXPECT_TRUE(name.find("Framebuffer") == std::string::npos) << name << " was looked up untrusted";
}

TEST(GLEntryPoints, ExtFramebufferNamesBeforeOpenGL3) {
  CFakeGLContext context;
  // Below 3.0 the support comes from GL_EXT_framebuffer_object, whose functions carry the EXT
  // suffix. Asking for the core names here could yield an address that does not work.
  const CCommonGLFunctionPointerSet gl = loadSet(context, 32, "2.1", "GL_EXT_framebuffer_object");
  EXPECT_EQ(context.nameOf(gl.pGlBindFramebuffer), "glBindFramebufferEXT");
  EXPECT_EQ(context.nameOf(gl.pGlCheckFramebufferStatus), "glCheckFramebufferStatusEXT");
  EXPECT_EQ(context.nameOf(gl.pGlGenerateMipmap), "glGenerateMipmapEXT");
  EXPECT_EQ(gl.pGlFenceSync, nullptr);
  // GL ES 2 (type bit 8) takes the core names.
  CFakeGLContext es;
  const CCommonGLFunctionPointerSet esGl = loadSet(es, 8, "OpenGL ES 2.0", "");
  EXPECT_EQ(es.nameOf(esGl.pGlBindFramebuffer), "glBindFramebuffer");
}

TEST(GLEntryPoints, SyncObjectsFallBackToAppleNamesAndFences) {
  // One rung of the ladder per row: core names, Apple sync, NV fences, Apple fences, then nothing.
  // Where both fence extensions are present, NV wins. An empty string means a null pointer. The
  // two set-fence functions have separate pointers because the NV one takes a condition argument
  // and the Apple one does not.
  struct Case {
    const char* extensions;
    const char* fenceSync;
    const char* genFences;
    const char* setFenceNV;
    const char* setFenceAPPLE;
  } cases[] = {
      {"GL_ARB_sync", "glFenceSync", "", "", ""},
      {"GL_APPLE_sync", "glFenceSyncAPPLE", "", "", ""},
      {"GL_NV_fence GL_APPLE_fence", "", "glGenFencesNV", "glSetFenceNV", ""},
      {"GL_APPLE_fence", "", "glGenFencesAPPLE", "", "glSetFenceAPPLE"},
      {"", "", "", "", ""},
  };
  for (const Case& c : cases) {
    CFakeGLContext context;
    const CCommonGLFunctionPointerSet gl = loadSet(context, 32, "2.1", c.extensions);
    EXPECT_EQ(context.nameOf(gl.pGlFenceSync), c.fenceSync) << c.extensions;
    EXPECT_EQ(context.nameOf(gl.pGlGenFences), c.genFences) << c.extensions;
    EXPECT_EQ(context.nameOf(gl.pGlSetFenceNV), c.setFenceNV) << c.extensions;
    EXPECT_EQ(context.nameOf(gl.pGlSetFenceAPPLE), c.setFenceAPPLE) << c.extensions;
  }
}

TEST(GLEntryPoints, FallbackNamesAreTriedInOrder) {
  struct Case {
    const char* what;
    const char* extensions;
    std::set<std::string> exported;
    // The entry points have different function types, so each row converts its own pointer to
    // const void*, which lets one loop compare them all by name.
    std::function<const void*(const CCommonGLFunctionPointerSet&)> pointer;
    const char* expected;
  } cases[] = {
      {"multisample storage from IMG", "GL_IMG_multisampled_render_to_texture GL_ANGLE_framebuffer_multisample",
       {"glRenderbufferStorageMultisampleIMG", "glRenderbufferStorageMultisampleANGLE"},
       [](const CCommonGLFunctionPointerSet& gl) { return reinterpret_cast<const void*>(gl.pGlRenderbufferStorageMultisample); },
       "glRenderbufferStorageMultisampleIMG"},
      {"texture multisample from IMG", "GL_IMG_multisampled_render_to_texture",
       {"glFramebufferTexture2DMultisampleIMG"},
       [](const CCommonGLFunctionPointerSet& gl) { return reinterpret_cast<const void*>(gl.pGlFramebufferTexture2DMultisample); },
       "glFramebufferTexture2DMultisampleIMG"},
      {"blit from NV", "GL_NV_framebuffer_blit GL_ANGLE_framebuffer_blit",
       {"glBlitFramebufferNV", "glBlitFramebufferANGLE"},
       [](const CCommonGLFunctionPointerSet& gl) { return reinterpret_cast<const void*>(gl.pGlBlitFramebuffer); },
       "glBlitFramebufferNV"},
      {"discard in place of invalidate", "GL_EXT_discard_framebuffer", {"glDiscardFramebufferEXT"},
       [](const CCommonGLFunctionPointerSet& gl) { return reinterpret_cast<const void*>(gl.pGlInvalidateFramebuffer); },
       "glDiscardFramebufferEXT"},
      {"texture storage from EXT", "GL_EXT_texture_storage", {"glTexStorage2DEXT"},
       [](const CCommonGLFunctionPointerSet& gl) { return reinterpret_cast<const void*>(gl.pGlTexStorage2D); },
       "glTexStorage2DEXT"},
  };
  for (const Case& c : cases) {
    CFakeGLContext context;
    // The fake context now resolves just the names listed as exported. Rows with two exported
    // names show which is preferred (IMG before ANGLE, NV before ANGLE); rows with one show that
    // it is reached when the names tried earlier are missing.
    context.exportedOnly = true;
    context.exported = c.exported;
    const CCommonGLFunctionPointerSet gl = loadSet(context, 32, "2.1", c.extensions);
    EXPECT_EQ(context.nameOf(c.pointer(gl)), c.expected) << c.what;
  }
}

// A pair of instancing entry points is chosen by its arrays name alone.
TEST(GLEntryPoints, InstancingPairsFollowTheArraysName) {
  CFakeGLContext onlyExt;
  onlyExt.exportedOnly = true;
  // Both extensions are reported, but the ARB functions do not resolve, so the choice has to move
  // on to the EXT pair.
  onlyExt.exported = {"glDrawArraysInstancedEXT", "glDrawElementsInstancedEXT"};
  const CCommonGLFunctionPointerSet ext =
      loadSet(onlyExt, 32, "2.1", "GL_EXT_draw_instanced GL_ARB_draw_instanced");
  EXPECT_EQ(onlyExt.nameOf(ext.pGlDrawArraysInstanced), "glDrawArraysInstancedEXT");
  EXPECT_EQ(onlyExt.nameOf(ext.pGlDrawElementsInstanced), "glDrawElementsInstancedEXT");

  CFakeGLContext halfPair;
  halfPair.exportedOnly = true;
  // The arrays name exists under NV and the elements name under ARB. The arrays name settles the
  // choice on NV, so the elements pointer stays null instead of being filled from another vendor's
  // pair. A caller cannot assume that one pointer implies the other.
  halfPair.exported = {"glDrawArraysInstancedNV", "glDrawElementsInstancedARB"};
  const CCommonGLFunctionPointerSet nv =
      loadSet(halfPair, 32, "2.1", "GL_NV_draw_instanced GL_ARB_draw_instanced");
  EXPECT_EQ(halfPair.nameOf(nv.pGlDrawArraysInstanced), "glDrawArraysInstancedNV");
  EXPECT_EQ(nv.pGlDrawElementsInstanced, nullptr);
}

TEST(GLEntryPoints, ProgramEntryPointsAndTheDivisorFallbacks) {
  CFakeGLContext context;
  context.integers[GL_MAX_VERTEX_ATTRIBS] = 16;
  context.exportedOnly = true;
  // Exporting a name is not enough to have it taken: glBindProgram and glTransformFeedbackVaryings
  // are offered here, and both pointers are still expected to be null. For the second the version
  // is the reason, 210 being below 300.
  context.exported = {"glCreateProgram", "glUseProgram", "glBindProgram", "glVertexAttribDivisorNV",
                      "glTransformFeedbackVaryings"};
  CGLExtensionSet set;
  {
    LogCapture log;
    set.initExtensions("GL_NV_instanced_arrays", 210, false);
  }
  CGLSLShaderHandler handler;
  // Loading succeeds although glLinkProgram and others are missing, so a true result does not mean
  // that every pointer is set.
  EXPECT_TRUE(handler.loadProgramFunctions({32, 210, &set}, context));
  EXPECT_EQ(handler.maxVertexAttribs, 16);
  EXPECT_EQ(context.nameOf(handler.pGlCreateProgram), "glCreateProgram");
  EXPECT_EQ(context.nameOf(handler.pGlUseProgram), "glUseProgram");
  EXPECT_EQ(handler.pGlBindProgram, nullptr);                 // no context provides it
  EXPECT_EQ(handler.pGlTransformFeedbackVaryings, nullptr);  // 3.0
  EXPECT_EQ(handler.pGlLinkProgram, nullptr);                // not exported
  EXPECT_EQ(context.nameOf(handler.pGlVertexAttribDivisor), "glVertexAttribDivisorNV");
}

TEST(GLEntryPoints, MissingPointersAreReportedAndSkipped) {
  lanthorn::test::QuietAsserts quiet;
  // A default-constructed set has null pointers throughout. The wrappers must check before calling
  // through them, and there is no result to compare: reaching SUCCEED() without a crash is the
  // proof.
  const CCommonGLFunctionPointerSet empty;
  empty.drawArraysInstanced(GL_TRIANGLES, 0, 3, 2);
  empty.drawElementsInstanced(GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, nullptr, 2);
  empty.blendColor(0, 0, 0, 0);
  CGLSLShaderHandler handler;
  handler.vertexAttribDivisor(0, 1);
  SUCCEED();
}

// NV fences stand in for sync objects: a fence name set with
// GL_ALL_COMPLETED_NV, tested without waiting when the timeout is 0.
namespace fence {
// The functions below are handed over as plain C function pointers and cannot capture anything, so
// they share their state with the test through these variables. The values last as long as the
// process: the first name given out is 41, the next would be 42.
GLuint nextName = 41;
GLenum setCondition = 0;
GLboolean passed = GL_FALSE;
u32 finished = 0;
void APIENTRY genFences(GLsizei count, GLuint* names) {
  for (GLsizei i = 0; i < count; ++i) names[i] = nextName++;
}
void APIENTRY setFence(GLuint, GLenum condition) { setCondition = condition; }
GLboolean APIENTRY testFence(GLuint) { return passed; }
void APIENTRY finishFence(GLuint) { ++finished; }
}  // namespace fence

TEST(GLEntryPoints, NVFencesStandInForSyncObjects) {
  CFakeGLContext context;
  context.exportedOnly = true;
  // The names resolve to the local functions here, so calls made through the loaded set really run
  // and can be observed.
  context.functions = {{"glGenFencesNV", reinterpret_cast<void*>(&fence::genFences)},
                       {"glSetFenceNV", reinterpret_cast<void*>(&fence::setFence)},
                       {"glTestFenceNV", reinterpret_cast<void*>(&fence::testFence)},
                       {"glFinishFenceNV", reinterpret_cast<void*>(&fence::finishFence)}};
  const CCommonGLFunctionPointerSet gl = loadSet(context, 32, "2.1", "GL_NV_fence");
  // The sync condition passed by the caller is not forwarded. The wrapper generates one name, sets
  // that fence with the NV condition, and returns the name widened to 64 bits as the handle.
  const u64 handle = gl.fenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  EXPECT_EQ(handle, 41u);
  EXPECT_EQ(fence::setCondition, GLenum(GL_ALL_COMPLETED_NV));
  EXPECT_EQ(gl.clientWaitSync(handle, 0, 0), GLenum(GL_TIMEOUT_EXPIRED));
  // With a timeout of 0 the wrapper merely tests the fence: first unfinished, which reads as an
  // expired timeout, then passed, which reads as satisfied. The finish counter still at 0 shows
  // that neither call blocked.
  fence::passed = GL_TRUE;
  EXPECT_EQ(gl.clientWaitSync(handle, 0, 0), GLenum(GL_CONDITION_SATISFIED));
  EXPECT_EQ(fence::finished, 0u);
  // A non-zero timeout goes to the finish call, even though the fence already tests as passed.
  // That call takes no timeout, so 1000 selects waiting but does not limit how long it lasts.
  EXPECT_EQ(gl.clientWaitSync(handle, 0, 1000), GLenum(GL_CONDITION_SATISFIED));
  EXPECT_EQ(fence::finished, 1u);
}

// ---- the pixel-format table ----

const std::pair<u32, const char*> GL_NAMES[] = {
#define NAME(e) {e, #e}
    NAME(GL_3DC_XY_AMD), NAME(GL_3DC_X_AMD), NAME(GL_ALPHA), NAME(GL_ALPHA8), NAME(GL_ATC_RGBA_EXPLICIT_ALPHA_AMD),
    NAME(GL_ATC_RGBA_INTERPOLATED_ALPHA_AMD), NAME(GL_ATC_RGB_AMD), NAME(GL_BGR), NAME(GL_BGRA), NAME(GL_BGRA8_EXT),
    NAME(GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG), NAME(GL_COMPRESSED_RGBA_PVRTC_2BPPV2_IMG),
    NAME(GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG), NAME(GL_COMPRESSED_RGBA_PVRTC_4BPPV2_IMG),
    NAME(GL_COMPRESSED_RGBA_S3TC_DXT1_EXT), NAME(GL_COMPRESSED_RGBA_S3TC_DXT3_EXT),
    NAME(GL_COMPRESSED_RGBA_S3TC_DXT5_EXT), NAME(GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG),
    NAME(GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG), NAME(GL_COMPRESSED_RGB_S3TC_DXT1_EXT),
    NAME(GL_COMPRESSED_SRGB_ALPHA_PVRTC_2BPPV1_EXT), NAME(GL_COMPRESSED_SRGB_ALPHA_PVRTC_2BPPV2_IMG),
    NAME(GL_COMPRESSED_SRGB_ALPHA_PVRTC_4BPPV1_EXT), NAME(GL_COMPRESSED_SRGB_ALPHA_PVRTC_4BPPV2_IMG),
    NAME(GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT1_EXT), NAME(GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT),
    NAME(GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT), NAME(GL_COMPRESSED_SRGB_PVRTC_2BPPV1_EXT),
    NAME(GL_COMPRESSED_SRGB_PVRTC_4BPPV1_EXT), NAME(GL_COMPRESSED_SRGB_S3TC_DXT1_EXT), NAME(GL_DEPTH24_STENCIL8),
    NAME(GL_DEPTH_COMPONENT), NAME(GL_DEPTH_COMPONENT16), NAME(GL_DEPTH_COMPONENT16_NONLINEAR_NV),
    NAME(GL_DEPTH_COMPONENT24), NAME(GL_DEPTH_COMPONENT32), NAME(GL_DEPTH_COMPONENT32F), NAME(GL_DEPTH_STENCIL),
    NAME(GL_ETC1_RGB8_OES), NAME(GL_FLOAT), NAME(GL_HALF_FLOAT), NAME(GL_HALF_FLOAT_OES), NAME(GL_INT),
    NAME(GL_LUMINANCE), NAME(GL_LUMINANCE16), NAME(GL_LUMINANCE32F_ARB), NAME(GL_LUMINANCE8),
    NAME(GL_LUMINANCE8_ALPHA8), NAME(GL_LUMINANCE_ALPHA), NAME(GL_RGB), NAME(GL_RGB10_A2), NAME(GL_RGB16F),
    NAME(GL_RGB32F), NAME(GL_RGB5), NAME(GL_RGB565), NAME(GL_RGB5_A1), NAME(GL_RGB8), NAME(GL_RGBA),
    NAME(GL_RGBA16F), NAME(GL_RGBA32F), NAME(GL_RGBA32I), NAME(GL_RGBA4), NAME(GL_RGBA8), NAME(GL_RGBA_INTEGER),
    NAME(GL_SRGB), NAME(GL_SRGB8), NAME(GL_SRGB8_ALPHA8), NAME(GL_SRGB_ALPHA), NAME(GL_STENCIL_INDEX),
    NAME(GL_STENCIL_INDEX1), NAME(GL_STENCIL_INDEX4), NAME(GL_STENCIL_INDEX8), NAME(GL_UNSIGNED_BYTE),
    NAME(GL_UNSIGNED_INT), NAME(GL_UNSIGNED_INT_24_8), NAME(GL_UNSIGNED_INT_2_10_10_10_REV),
    NAME(GL_UNSIGNED_INT_8_8_8_8), NAME(GL_UNSIGNED_SHORT), NAME(GL_UNSIGNED_SHORT_1_5_5_5_REV),
    NAME(GL_UNSIGNED_SHORT_4_4_4_4), NAME(GL_UNSIGNED_SHORT_4_4_4_4_REV), NAME(GL_UNSIGNED_SHORT_5_5_5_1),
    NAME(GL_UNSIGNED_SHORT_5_6_5),
#undef NAME
};

// Turns a GL value into the text used in the golden file. Zero means no value and prints as "0". A
// value absent from GL_NAMES prints in hexadecimal, so a new format should be added to that list
// to keep its line readable. The first match wins, which would matter if two names shared a value.
std::string glName(u32 value) {
  if (value == 0) return "0";
  for (const auto& [known, name] : GL_NAMES)
    if (known == value) return name;
  std::ostringstream unknown;
  unknown << "0x" << std::hex << value;
  return unknown.str();
}

std::string dumpTable(const char* title, u32 type, const char* versionText, const char* extensions) {
  CGLExtensionSet set;
  {
    LogCapture log;
    set.initExtensions(extensions, parseGLVersion(versionText), isGLESFamily(type));
  }
  // EPF_UNKNOWN doubles as the number of real formats and the mark for none, so the valid indices
  // run from 0 to EPF_UNKNOWN - 1. A storage or render column equal to EPF_UNKNOWN means the
  // context has no such format.
  SGLFormatRecord table[EPF_UNKNOWN];
  buildPixelFormatTable(table, type, parseGLVersion(versionText), set);
  std::ostringstream out;
  out << "# " << title << "\n";
  for (u32 format = 0; format < EPF_UNKNOWN; ++format) {
    const SGLFormatRecord& r = table[format];
    // The golden file is compared as text, so the words, spacing and order of the columns are part
    // of the format. Changing them here means changing the file as well.
    out << format << " " << pixel_format::getName(format) << " storage " << r.StorageFormat << " render "
        << r.RenderFormat << " internal " << glName(r.InternalFormat) << " sized " << glName(r.SizedInternalFormat)
        << " format " << glName(r.UploadFormat) << " type " << glName(r.UploadType) << " renderbuffer "
        << glName(r.RenderBufferFormat) << "\n";
  }
  return out.str();
}

TEST(GLPixelFormatTable, ThreeContextsMatchTheGoldenFile) {
  std::ifstream file(std::string(LANTHORN_TEST_DATA_DIR) + "/video/glPixelFormats.golden");
  // Fatal, so that a missing file is reported once by name and not as a difference in its first
  // line.
  ASSERT_TRUE(file) << "golden file missing";
  std::stringstream golden;
  golden << file.rdbuf();
  const std::string dump =
      "# The pixel-format table of three contexts, one line per format: storage and render formats,\n"
      "# then internal, sized internal, upload format, upload type and render-buffer format (0: none).\n" +
      dumpTable("desktop OpenGL 2.1 without extensions (driver type 32)", 32, "2.1", "") +
      dumpTable("desktop OpenGL 3.0 without extensions (driver type 32)", 32, "3.0", "") +
      dumpTable("OpenGL ES 2.0 with GL_OES_depth_texture only (driver type 2)", 2, "OpenGL ES 2.0",
                "GL_OES_depth_texture");
  // Line by line, so that a difference names its row.
  std::istringstream expected(golden.str());
  std::istringstream actual(dump);
  std::string expectedLine;
  std::string actualLine;
  u32 line = 0;
  // The golden file drives the loop. A dump that is too short stops at the assertion, and one that
  // is too long is caught by the check after the loop. An empty golden file fails there too, since
  // the dump has lines left.
  while (std::getline(expected, expectedLine)) {
    ++line;
    ASSERT_TRUE(std::getline(actual, actualLine)) << "dump ends before line " << line;
    EXPECT_EQ(actualLine, expectedLine) << "line " << line;
  }
  EXPECT_FALSE(std::getline(actual, actualLine)) << "dump goes on after line " << line;
}

struct STableCase {
  const char* what;
  u32 type;
  const char* version;
  const char* extensions;
  u32 format;
  // Storage and render are engine formats, with EPF_UNKNOWN for none. The render-buffer value is a
  // GL constant, with 0 for none.
  u32 storage, render, renderBuffer;
};

TEST(GLPixelFormatTable, RowsAtTheirEdges) {
  // Storage and render fall back separately. With half-float colour buffers alone, RGB16F can be
  // rendered to but is stored as R8G8B8A8; adding float textures moves the storage to RGB32F and
  // leaves rendering alone. Without BGRA, B8G8R8A8 is stored as R8G8B8A8 but rendered as R4G4B4A4.
  const STableCase cases[] = {
      {"R5G6B5 below 4.20 is GL_RGB5", 32, "4.1", "", EPF_R5G6B5, EPF_R5G6B5, EPF_R8G8B8A8, 0},
      {"ES with half-float render buffers only", 2, "OpenGL ES 2.0", "GL_EXT_color_buffer_half_float",
       EPF_RGB16F, EPF_R8G8B8A8, EPF_RGB16F, GL_RGB16F},
      {"ES with float textures", 2, "OpenGL ES 2.0", "GL_OES_texture_float GL_EXT_color_buffer_half_float",
       EPF_RGB16F, EPF_RGB32F, EPF_RGB16F, GL_RGB16F},
      {"ES stencil 8 falls back to 4", 2, "OpenGL ES 2.0", "GL_OES_stencil4", EPF_STENCIL8, EPF_UNKNOWN,
       EPF_STENCIL4, 0},
      {"ES without BGRA", 2, "OpenGL ES 2.0", "", EPF_B8G8R8A8, EPF_R8G8B8A8, EPF_R4G4B4A4, 0},
      {"ETC1 without its extension", 32, "4.5", "", EPF_COMPRESSED_RGB8_ETC, EPF_R8G8B8, EPF_R8G8B8A8, 0},
      {"DXT5 with S3TC", 32, "4.5", "GL_EXT_texture_compression_s3tc", EPF_COMPRESSED_RGBA_S3TC_DXT5,
       EPF_COMPRESSED_RGBA_S3TC_DXT5, EPF_R8G8B8A8, 0},
  };
  for (const STableCase& c : cases) {
    CGLExtensionSet set;
    {
      LogCapture log;
      set.initExtensions(c.extensions, parseGLVersion(c.version), isGLESFamily(c.type));
    }
    SGLFormatRecord table[EPF_UNKNOWN];
    buildPixelFormatTable(table, c.type, parseGLVersion(c.version), set);
    EXPECT_EQ(table[c.format].StorageFormat, c.storage) << c.what;
    EXPECT_EQ(table[c.format].RenderFormat, c.render) << c.what;
    EXPECT_EQ(table[c.format].RenderBufferFormat, c.renderBuffer) << c.what;
  }
  // Mesa's 4.5: GL_RGB565 from 4.20 on; half floats go up as GL_HALF_FLOAT.
  CGLExtensionSet none;
  SGLFormatRecord table[EPF_UNKNOWN];
  // The set has not been through a scan, so it holds neither extensions nor derived abilities, and
  // these results follow from the version number alone.
  buildPixelFormatTable(table, 32, 450, none);
  EXPECT_EQ(table[EPF_R5G6B5].InternalFormat, u32(GL_RGB565));
  EXPECT_EQ(table[EPF_RGB16F].UploadType, u32(GL_HALF_FLOAT));
  EXPECT_EQ(table[EPF_RGBA16F].UploadType, u32(GL_HALF_FLOAT));
}

// ---- the error report ----

TEST(GLErrors, EachPendingErrorIsOneErrorLine) {
  lanthorn::test::QuietAsserts quiet;  // no context is current here
  CFakeGLContext context;
  CFakeContextDriverPtr driver(new CFakeContextDriver(context));
  LogCapture log;
  EXPECT_FALSE(driver->reportGLErrors());
  EXPECT_TRUE(log.lines().empty());

  // Filled after the driver was built; the driver reads errors from this same context object. One
  // call must drain the queue, write one line per error in the order they arrived, and return true
  // because there was at least one.
  context.errors = {GL_INVALID_VALUE, GL_OUT_OF_MEMORY};
  EXPECT_TRUE(driver->reportGLErrors());
  ASSERT_EQ(log.lines().size(), 2u);
  EXPECT_EQ(log.lines()[0].text, "GL_INVALID_VALUE");
  EXPECT_EQ(log.lines()[1].text, "GL_OUT_OF_MEMORY");
  for (const auto& line : log.lines()) EXPECT_EQ(line.level, ELL_ERROR);

  // The capture keeps adding lines, so the first report has to be cleared before the next is
  // compared as a whole.
  log.clear();
  // The last value has no name in the report, so it is written in hexadecimal without leading
  // zeros: 0x0507 becomes "0x507".
  context.errors = {GL_INVALID_ENUM, GL_INVALID_OPERATION, GL_STACK_OVERFLOW, GL_STACK_UNDERFLOW,
                    GL_INVALID_FRAMEBUFFER_OPERATION, 0x0507};
  EXPECT_TRUE(driver->reportGLErrors());
  const std::vector<std::string> expected = {"GL_INVALID_ENUM",    "GL_INVALID_OPERATION",
                                             "GL_STACK_OVERFLOW",  "GL_STACK_UNDERFLOW",
                                             "GL_INVALID_FRAMEBUFFER_OPERATION", "GL Unknown error 0x507"};
  EXPECT_EQ(textsOf(log), expected);
}

TEST(GLErrors, AQueueThatNeverEmptiesEndsTheReport) {
  lanthorn::test::QuietAsserts quiet;
  CFakeGLContext context;
  // glGetError can keep returning an error, for instance when no context is current, and a loop
  // that waits for GL_NO_ERROR would then hang. The report must give up before it has written
  // 1,000 lines and still return true. The exact limit is left open here.
  context.errors.assign(1000, GL_INVALID_OPERATION);
  CFakeContextDriverPtr driver(new CFakeContextDriver(context));
  LogCapture log;
  EXPECT_TRUE(driver->reportGLErrors());
  EXPECT_LT(log.lines().size(), 1000u);
}

}  // namespace
}  // namespace orvane::video::test
