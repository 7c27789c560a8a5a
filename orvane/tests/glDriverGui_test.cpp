// The OpenGL driver on a real context (Mesa's software renderer in an SDL
// window): what start-up finds and logs, the shadow copy against the state
// read back from OpenGL, restoring it after OpenGL was changed behind the
// driver's back, and the error report. Every test runs in a child process of
// its own, since the framework application ends with its process's threads.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "glWindowSupport.h"
#include "orvane/video/IShader.h"
#include "logCapture.h"

namespace orvane::video::test {
namespace {

using orvane::test::LogCapture;

// An unset DISPLAY and an empty one both count as no display. The tests ask this before starting a
// child process, so a machine without a window system skips them instead of failing.
bool hasDisplay() {
  const char* display = std::getenv("DISPLAY");
  return display && display[0];
}

// The parent sees only the child's exit code, so failures recorded inside body are turned into
// exit code 1, which ExitedWithCode(0) rejects. A failed ASSERT in body only returns from body;
// the exit line after it still runs and reports it. The empty pattern accepts whatever the child
// prints.
template <typename Body>
void runDriverIsolated(Body body) {
  // In this style the child starts the test program afresh and runs the test from its beginning up
  // to EXPECT_EXIT, rather than continuing from a plain fork. Code a test places before that point
  // therefore runs in both processes.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        body();
        // Mesa's exit handlers are no business of the test.
        std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

// Runs body with the driver of a fresh window, in a child process, with the
// engine's log lines kept from before the device starts.
template <typename Body>
void runOnDriverWindow(Body body) {
  // Capturing by reference is enough here, because EXPECT_EXIT finishes with the child before
  // runDriverIsolated returns.
  runDriverIsolated([&] {
    // Locals are destroyed in reverse order, so the capture also outlives the window and the
    // driver.
    LogCapture log;
    CGLWindowWorld world;
    COpenGLDriver* driver = world.driver();
    // On failure this leaves only the lambda: body is not called, and the recorded failure becomes
    // the child's exit code 1.
    ASSERT_NE(driver, nullptr) << "no OpenGL driver on the window";
    body(*driver, log);
  });
}

// With position 0, rfind can match only at the very start, so the rest of a long text is not
// searched. An empty prefix matches any text.
bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// The names glxinfo lists under "OpenGL extensions:" (the compatibility
// context, like the window's).
std::set<std::string> glxinfoExtensions() {
  // The set stays empty when the pipe can't be opened, and also when glxinfo is not installed,
  // since its error output is discarded. The comparison in the start-up test then fails rather
  // than passing unnoticed.
  std::set<std::string> names;
  FILE* pipe = popen("glxinfo 2>/dev/null", "r");
  if (!pipe) return names;
  char buffer[4096];
  bool inside = false;
  while (std::fgets(buffer, sizeof(buffer), pipe)) {
    std::string line(buffer);
    // The whole line must match, newline included, so the similar headings of the core profile and
    // OpenGL ES lists don't start the reading.
    if (line == "OpenGL extensions:\n") {
      inside = true;
      continue;
    }
    if (!inside) continue;
    // The names stand on indented lines. The first line without indentation, such as the blank one
    // after the list, ends it.
    if (line.empty() || line[0] != ' ') break;
    std::stringstream items(line);
    std::string item;
    // A line ending in a comma yields one last item of just the newline: "    GL_A, GL_B,\n"
    // splits into "    GL_A", " GL_B" and "\n". Trimming empties the third, which is then not
    // inserted.
    while (std::getline(items, item, ',')) {
      item.erase(0, item.find_first_not_of(" \n"));
      // For an item with nothing left, find_last_not_of returns npos, and adding 1 wraps to 0, so
      // the erase starts at 0 and is valid on the empty string.
      item.erase(item.find_last_not_of(" \n") + 1);
      if (!item.empty()) names.insert(item);
    }
  }
  pclose(pipe);
  return names;
}

TEST(OpenGLDriverGui, StartsOnTheWindowContextAndLogsWhatItFound) {
  if (!hasDisplay()) GTEST_SKIP() << "needs an X display";
  runOnDriverWindow([](COpenGLDriver& window, LogCapture& log) {
    COpenGLDriver* driver = &window;

    std::vector<std::string> texts;
    for (const auto& line : log.lines()) texts.push_back(line.text);
    // The GLSL line is the anchor: the lines after it are checked by their distance from it, so
    // whatever was logged earlier doesn't matter.
    size_t at = 0;
    while (at < texts.size() && texts[at] != "    GLSL version: 4.50") ++at;
    // If the anchor is missing, at equals texts.size() and this stops the test before the indexed
    // reads below go out of range.
    ASSERT_LT(at + 3, texts.size()) << "no GLSL line";
    EXPECT_EQ(texts[at + 1], "    OpenGL driver version is 2.0 or better.");
    EXPECT_EQ(texts[at + 2], "Available OpenGL extensions:");
    std::set<std::string> listed;
    // Each extension is logged on its own line behind a tab, which substr(1) drops. The loop ends
    // on the first line without a tab, leaving at on the heading checked next.
    for (at += 3; at < texts.size() && startsWith(texts[at], "\t"); ++at) listed.insert(texts[at].substr(1));
    ASSERT_LT(at + 3, texts.size());
    EXPECT_EQ(texts[at], "Driver informations:");
    EXPECT_TRUE(startsWith(texts[at + 1], "    Driver : OpenGL 4.5 (Compatibility Profile) Mesa ")) << texts[at + 1];
    EXPECT_TRUE(startsWith(texts[at + 2], "    Renderer : llvmpipe")) << texts[at + 2];
    EXPECT_EQ(texts[at + 3], "    Vendor  Mesa/X.org");
    // A lower bound on the size keeps the next comparison from succeeding with two empty sets.
    EXPECT_GT(listed.size(), 100u);
    // Sets ignore order and repeats, so only a name missing from one side or extra on the other
    // fails.
    EXPECT_EQ(listed, glxinfoExtensions());
    EXPECT_TRUE(startsWith(driver->getName(), "OpenGL 4.5 (Compatibility Profile) Mesa "));

    EXPECT_EQ(driver->getDriverType(), 32u);
    // The version is held as one number: 4.5 reads as 450.
    EXPECT_EQ(driver->getGLVersion(), 450u);
    EXPECT_EQ(driver->getBackBufferFormat(), u32(EPF_R8G8B8A8));
    EXPECT_EQ(driver->getColorFormat(), u8(EPF_R8G8B8A8));
    const SDriverCaps& caps = driver->getDriverCaps();
    EXPECT_EQ(caps.maxTextureUnits, 32u);
    EXPECT_EQ(caps.maxColorAttachments, 4u) << "GL says 8";
    EXPECT_EQ(caps.maxSamples, 4u);
    EXPECT_EQ(caps.stencilBits, 8u);
    EXPECT_EQ(caps.maxLights, 8u);
    EXPECT_EQ(driver->getMaxColorAttachmentCount(), 4u);
    EXPECT_GE(driver->getMaxVertexAttributes(), 16u);

    // Every entry point the driver uses on this context resolved.
    const CCommonGLFunctionPointerSet& gl = driver->getFunctions();
    EXPECT_NE(gl.pGlBindFramebuffer, nullptr);
    EXPECT_NE(gl.pGlBlendFuncSeparate, nullptr);
    EXPECT_NE(gl.pGlFenceSync, nullptr);
    EXPECT_NE(gl.pGlGenTransformFeedbacks, nullptr);
    EXPECT_NE(gl.pGlAlphaFunc, nullptr);
    EXPECT_NE(driver->getShaderHandler().pGlVertexAttribDivisor, nullptr);
    EXPECT_EQ(driver->getShaderHandler().pGlBindProgram, nullptr);

    EXPECT_EQ(driver->getFormatRecord(EPF_R8G8B8A8_SRGB).StorageFormat, EPF_R8G8B8A8_SRGB);
    EXPECT_TRUE(driver->queryFeature(24));
    // The loop relies on the S3TC formats having consecutive enum values. Each must be its own
    // storage format, meaning the compressed data is kept as it is.
    for (u32 format = EPF_COMPRESSED_RGB_S3TC_DXT1; format <= EPF_COMPRESSED_SRGB_ALPHA_S3TC_DXT5; ++format)
      EXPECT_EQ(driver->getFormatRecord(format).StorageFormat, format) << pixel_format::getName(format);
    // ETC data has no storage of its own here, so its record names the uncompressed R8G8B8
    // instead. The formats in the list further down have no substitute and give EPF_UNKNOWN.
    EXPECT_EQ(driver->getFormatRecord(EPF_COMPRESSED_RGB8_ETC).StorageFormat, EPF_R8G8B8);
    EXPECT_EQ(driver->getFormatRecord(EPF_R5G6B5).InternalFormat, u32(GL_RGB565));
    for (u32 format : {EPF_B4G4R4A4, EPF_B8G8R8X8, EPF_COMPRESSED_SRGB8_ETC})
      EXPECT_EQ(driver->getFormatRecord(format).StorageFormat, EPF_UNKNOWN) << pixel_format::getName(format);
    EXPECT_TRUE(driver->queryFeature(EVDF_DRAW_INSTANCED));
    EXPECT_TRUE(driver->queryDetectedFeature(EVDF_DRAW_INSTANCED_ARRAYS));
    EXPECT_FALSE(driver->reportGLErrors()) << "start-up left an OpenGL error";

    // Start-up queued a clear of the colour buffer; one in a colour of our
    // own shows the window as the driver leaves it.
    driver->setClearColor(SColor(255, 40, 80, 120));
    driver->clearBuffers(ECB_COLOR);
    core::rect<s32> all(0, 0, 320, 240);
    driver->prepareReadBack(all);
    u8 pixel[4] = {};
    glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    // SColor takes alpha first, then red, green and blue, while GL_RGBA returns red first, so the
    // 40, 80 and 120 of the clear colour arrive in pixel[0] to pixel[2]. Alpha is not compared.
    EXPECT_EQ(pixel[0], 40);
    EXPECT_EQ(pixel[1], 80);
    EXPECT_EQ(pixel[2], 120);
    saveScreenshot("OpenGLDriverGui.ppm", 320, 240);
  });
}

// ---- the shadow against OpenGL ----

bool enabled(GLenum capability) { return glIsEnabled(capability) == GL_TRUE; }
// Only for state with a single value: OpenGL writes as many integers as the name has, so pairs and
// colours are read into arrays instead. If OpenGL rejects the name, the result stays 0 and the
// error stays queued for reportGLErrors.
s32 integer(GLenum name) {
  GLint value = 0;
  glGetIntegerv(name, &value);
  return value;
}
f32 real(GLenum name) {
  GLfloat value = 0;
  glGetFloatv(name, &value);
  return value;
}

// This table and the five after it translate the small numbers held in the shadow into OpenGL
// constants, so the order of the entries is what matters. A DepthFunc of 3, for example, means
// GL_LEQUAL. A value beyond a table's end would read outside it.
constexpr GLenum FUNCS[] = {GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
// Source and destination factors share this table, for colour and alpha alike: 4 is GL_SRC_ALPHA
// and 5 its complement.
constexpr GLenum FACTORS[] = {GL_ZERO, GL_ONE, GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR, GL_SRC_ALPHA,
                              GL_ONE_MINUS_SRC_ALPHA, GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR, GL_DST_ALPHA,
                              GL_ONE_MINUS_DST_ALPHA, GL_CONSTANT_COLOR, GL_ONE_MINUS_CONSTANT_COLOR,
                              GL_CONSTANT_ALPHA, GL_ONE_MINUS_CONSTANT_ALPHA, GL_SRC_ALPHA_SATURATE};
constexpr GLenum EQUATIONS[] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX};
// The wrapping variants sit directly behind their clamping ones, so 3 is GL_INCR, 4 GL_INCR_WRAP
// and 5 GL_DECR.
constexpr GLenum OPS[] = {GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_INCR_WRAP, GL_DECR, GL_DECR_WRAP, GL_INVERT};
constexpr GLenum CULL_MODES[] = {GL_BACK, GL_FRONT, GL_FRONT_AND_BACK};
constexpr GLenum MODES[] = {GL_FILL, GL_LINE, GL_POINT};

// The bytes are put in OpenGL's order of red, green, blue, alpha. The small tolerance allows for
// rounding when a byte becomes a float: 40 gives about 0.156863, and neighbouring bytes lie about
// 0.0039 apart, so a wrong byte is still caught.
void expectColor(const GLfloat (&channels)[4], SColor color, const char* what) {
  const u32 bytes[4] = {color.getRed(), color.getGreen(), color.getBlue(), color.getAlpha()};
  for (u32 i = 0; i < 4; ++i) EXPECT_NEAR(channels[i], bytes[i] / 255.0f, 1e-6f) << what << " channel " << i;
}

// OpenGL holds the shadow: every switch and the values of every group,
// switched on or off.
void expectOpenGLHoldsTheShadow(const CCommonGLDriver& driver, const std::string& when) {
  // Adds the given text to every failure below, which tells the step of a long loop that went
  // wrong.
  SCOPED_TRACE(when);
  const SRenderState& s = driver.getShadowRenderState();
  const SFramebufferState& f = driver.getShadowFramebufferState();

  EXPECT_EQ(enabled(GL_BLEND), s.BlendEnable != 0);
  EXPECT_EQ(integer(GL_BLEND_EQUATION_RGB), s32(EQUATIONS[s.BlendEquationRGB]));
  EXPECT_EQ(integer(GL_BLEND_EQUATION_ALPHA), s32(EQUATIONS[s.BlendEquationAlpha]));
  EXPECT_EQ(integer(GL_BLEND_SRC_RGB), s32(FACTORS[s.BlendFactorSrcRGB]));
  EXPECT_EQ(integer(GL_BLEND_DST_RGB), s32(FACTORS[s.BlendFactorDestRGB]));
  EXPECT_EQ(integer(GL_BLEND_SRC_ALPHA), s32(FACTORS[s.BlendFactorSrcAlpha]));
  EXPECT_EQ(integer(GL_BLEND_DST_ALPHA), s32(FACTORS[s.BlendFactorDestAlpha]));
  GLfloat color[4];
  glGetFloatv(GL_BLEND_COLOR, color);
  expectColor(color, s.BlendColor, "blend colour");
  EXPECT_EQ(enabled(GL_CULL_FACE), s.CullFaceEnable != 0);
  EXPECT_EQ(integer(GL_CULL_FACE_MODE), s32(CULL_MODES[s.CullFace]));
  EXPECT_EQ(enabled(GL_DEPTH_TEST), s.DepthTestEnable != 0);
  EXPECT_EQ(integer(GL_DEPTH_FUNC), s32(FUNCS[s.DepthFunc]));
  EXPECT_EQ(integer(GL_DEPTH_WRITEMASK), s32(s.DepthMask));
  EXPECT_EQ(enabled(GL_POLYGON_OFFSET_FILL), s.PolygonOffsetFillEnable != 0);
  EXPECT_EQ(enabled(GL_POLYGON_OFFSET_LINE), s.PolygonOffsetLineEnable != 0);
  EXPECT_EQ(enabled(GL_POLYGON_OFFSET_POINT), s.PolygonOffsetPointEnable != 0);
  // Exact comparison is meant here: the driver hands OpenGL a float and the same float should come
  // back.
  EXPECT_EQ(real(GL_POLYGON_OFFSET_FACTOR), s.PolygonOffsetFactor);
  EXPECT_EQ(real(GL_POLYGON_OFFSET_UNITS), s.PolygonOffsetUnits);
  EXPECT_EQ(enabled(GL_SAMPLE_COVERAGE), s.SampleCoverageEnable != 0);
  EXPECT_EQ(real(GL_SAMPLE_COVERAGE_VALUE), s.SampleCoverageValue);
  EXPECT_EQ(integer(GL_SAMPLE_COVERAGE_INVERT), s32(s.SampleCoverageInvert));
  EXPECT_EQ(enabled(GL_STENCIL_TEST), s.StencilTestEnable != 0);
  EXPECT_EQ(integer(GL_STENCIL_FUNC), s32(FUNCS[s.StencilFunc]));
  // OpenGL clamps the reference it returns to the range of the stencil buffer. With no stencil
  // bits it would read 0 whatever was sent, so the random test first asserts 8 bits.
  EXPECT_EQ(integer(GL_STENCIL_REF), s32(s.StencilFuncRef));
  EXPECT_EQ(integer(GL_STENCIL_VALUE_MASK), s32(s.StencilFuncMask));
  EXPECT_EQ(integer(GL_STENCIL_FAIL), s32(OPS[s.StencilOpFail]));
  EXPECT_EQ(integer(GL_STENCIL_PASS_DEPTH_FAIL), s32(OPS[s.StencilOpZFail]));
  EXPECT_EQ(integer(GL_STENCIL_PASS_DEPTH_PASS), s32(OPS[s.StencilOpZPass]));
  EXPECT_EQ(integer(GL_FRONT_FACE), s32(s.FrontFace ? GL_CW : GL_CCW));
  EXPECT_EQ(real(GL_LINE_WIDTH), s.LineWidth);
  EXPECT_EQ(real(GL_POINT_SIZE), s.PointSize);
  // This query writes two values, the front mode and the back mode, so the single-value helper
  // can't be used.
  GLint modes[2] = {};
  glGetIntegerv(GL_POLYGON_MODE, modes);
  EXPECT_EQ(modes[0], s32(MODES[s.PolygonModeFront]));
  EXPECT_EQ(modes[1], s32(MODES[s.PolygonModeBack]));
  EXPECT_EQ(enabled(GL_SAMPLE_ALPHA_TO_COVERAGE), s.SampleAlphaToCoverageEnable != 0);

  GLfloat range[2];
  glGetFloatv(GL_DEPTH_RANGE, range);
  EXPECT_EQ(range[0], f.DepthRangeNear);
  EXPECT_EQ(range[1], f.DepthRangeFar);
  // The low eight bits of the packed word are the stencil write mask; bit 20, read further down,
  // is the dither switch.
  EXPECT_EQ(integer(GL_STENCIL_WRITEMASK), s32(f.StencilAndColorMasks & 0xFF));
  GLboolean masks[4];
  glGetBooleanv(GL_COLOR_WRITEMASK, masks);
  // Bits 0 to 3 of the colour mask stand for red, green, blue and alpha, the order in which OpenGL
  // returns its four booleans.
  for (u32 i = 0; i < 4; ++i) EXPECT_EQ(masks[i] == GL_TRUE, ((f.getColorMask() >> i) & 1) != 0) << "mask " << i;
  GLfloat clear[4];
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
  expectColor(clear, f.ClearColor, "clear colour");
  EXPECT_EQ(real(GL_DEPTH_CLEAR_VALUE), f.ClearDepth);
  EXPECT_EQ(integer(GL_STENCIL_CLEAR_VALUE), s32(f.getClearStencil()));
  EXPECT_EQ(enabled(GL_DITHER), ((f.StencilAndColorMasks >> 20) & 1) != 0);
  EXPECT_EQ(enabled(GL_SCISSOR_TEST), driver.getShadowScissorEnable());
}

SFramebufferState makeRandomFramebufferState(std::mt19937& random) {
  SFramebufferState f;
  // Keeps bits 0 to 20, so the dither switch in bit 20 is randomised too and the bits above it
  // stay zero.
  f.StencilAndColorMasks = static_cast<u32>(random()) & 0x1FFFFF;
  f.ClearColor = SColor(static_cast<u32>(random()));
  // Near runs from 0 to 0.5 and far from 0.5 to 1 in steps of 0.05; a draw of 7, for example,
  // gives 0.35 and 0.85. OpenGL clamps depth values to 0..1, so anything outside would read back
  // changed and fail the exact comparison.
  f.DepthRangeNear = static_cast<f32>(random() % 11) / 20.0f;
  f.DepthRangeFar = 0.5f + static_cast<f32>(random() % 11) / 20.0f;
  f.ClearDepth = static_cast<f32>(random() % 101) / 100.0f;
  return f;
}

TEST(OpenGLDriverGui, ShadowMatchesOpenGLAfterRandomRenderStates) {
  if (!hasDisplay()) GTEST_SKIP() << "needs an X display";
  runOnDriverWindow([](COpenGLDriver& window, LogCapture&) {
    COpenGLDriver* driver = &window;
    ASSERT_EQ(driver->getDriverCaps().stencilBits, 8u) << "stencil references above 0 need a stencil buffer";
    expectOpenGLHoldsTheShadow(*driver, "after start-up");
    // A fixed seed gives the same sequence in each run, so a failure at "state 417" can be
    // repeated.
    std::mt19937 random(20240611);
    // Stops after the first state that fails, as later states would mostly repeat the same
    // mismatch.
    for (int i = 0; i < 1000 && !::testing::Test::HasFailure(); ++i) {
      driver->applyRenderState(makeRandomRenderState(random));
      // In the rounds between, the framebuffer state applied last has to survive the new render
      // states. Every fifteenth round, starting with 0, has both a new framebuffer state and a
      // clear.
      if (i % 3 == 0) driver->applyFrameBufferState(makeRandomFramebufferState(random));
      // A clear writes depth whatever the mask, and leaves OpenGL's mask as it was.
      if (i % 5 == 0) driver->clearBuffers(ECB_DEPTH | ECB_STENCIL);
      expectOpenGLHoldsTheShadow(*driver, "state " + std::to_string(i));
    }
    EXPECT_FALSE(driver->isRenderStateDirty());
    EXPECT_FALSE(driver->reportGLErrors());
  });
}

TEST(OpenGLDriverGui, RestoreShadowStateResendsWhatChangedBehindTheDriversBack) {
  if (!hasDisplay()) GTEST_SKIP() << "needs an X display";
  runOnDriverWindow([](COpenGLDriver& window, LogCapture&) {
    COpenGLDriver* driver = &window;
    std::mt19937 random(7);
    driver->applyRenderState(makeRandomRenderState(random));
    driver->applyFrameBufferState(makeRandomFramebufferState(random));
    // Units count from 0, so 3 is GL_TEXTURE3. The code below moves OpenGL to unit 5 without the
    // driver knowing, which lets the check after the restore tell the two apart.
    driver->setActiveTexture(3);
    EXPECT_EQ(integer(GL_ACTIVE_TEXTURE), s32(GL_TEXTURE3));

    // Someone else's GL code.
    const CCommonGLFunctionPointerSet& gl = driver->getFunctions();
    // These calls go straight to OpenGL, so the shadow keeps the old values. A driver that
    // compared new state only with its shadow would see nothing to send, which is why the restore
    // has to send regardless.
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDepthFunc(GL_NEVER);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_EQUAL, 3, 0x0F);
    glLineWidth(7.0f);
    glFrontFace(GL_CW);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    glColorMask(GL_FALSE, GL_TRUE, GL_FALSE, GL_TRUE);
    gl.blendColor(0.1f, 0.2f, 0.3f, 0.4f);
    gl.blendFuncSeparate(GL_DST_COLOR, GL_ZERO, GL_ONE, GL_ONE);
    glEnable(GL_SCISSOR_TEST);
    gl.activeTexture(GL_TEXTURE5);

    driver->restoreShadowState();
    // Compares every group, not just the values changed above, so a restore that disturbed
    // something else would fail too.
    expectOpenGLHoldsTheShadow(*driver, "after restoring");
    EXPECT_EQ(integer(GL_ACTIVE_TEXTURE), s32(GL_TEXTURE3));
    EXPECT_EQ(integer(GL_ARRAY_BUFFER_BINDING), 0);
    EXPECT_FALSE(driver->reportGLErrors());
  });
}

// Programs whose flags ask for the alpha test with "greater" and "less", and
// one without it.
struct SAlphaTestPrograms {
  explicit SAlphaTestPrograms(COpenGLDriver* driver)
      : Greater(new IShader(1, "greater", driver, true, ECF_GREATER)),
        Less(new IShader(2, "less", driver, true, ECF_LESS)),
        None(new IShader(3, "none", driver)) {}
  IShaderPtr Greater;
  IShaderPtr Less;
  IShaderPtr None;
};

// Runs the test on a driver window whose context has the fixed-function
// alpha test, with the three programs.
template <class Test>
void runWithAlphaTestPrograms(Test test) {
  runOnDriverWindow([&test](COpenGLDriver& driver, LogCapture&) {
    ASSERT_TRUE(driver.queryFeature(38)) << "the compatibility context has the fixed-function alpha test";
    // The programs are released when this lambda returns, while the window and its driver still
    // exist.
    const SAlphaTestPrograms programs(&driver);
    test(&driver, programs);
  });
}

// The fixed-function alpha test follows the bound program's flags: the test
// switched on with its function and reference, a new function sent, switched
// off by a program without it, and restored after outside changes.
TEST(OpenGLDriverGui, AlphaTestFollowsTheProgramsFlags) {
  if (!hasDisplay()) GTEST_SKIP() << "needs an X display";
  runWithAlphaTestPrograms([](COpenGLDriver* driver, const SAlphaTestPrograms& programs) {
    EXPECT_FALSE(enabled(GL_ALPHA_TEST)) << "start-up leaves the test off";

    driver->applyAlphaTest(programs.Greater.get(), 0.5f);
    EXPECT_TRUE(enabled(GL_ALPHA_TEST));
    EXPECT_EQ(integer(GL_ALPHA_TEST_FUNC), s32(GL_GREATER));
    EXPECT_FLOAT_EQ(real(GL_ALPHA_TEST_REF), 0.5f);
    EXPECT_TRUE(driver->getShadowAlphaTestEnable());
    EXPECT_EQ(driver->getShadowAlphaFunc(), u8(ECF_GREATER));

    // The reference is the same as before, so the changed function alone must cause a new
    // glAlphaFunc.
    driver->applyAlphaTest(programs.Less.get(), 0.5f);
    EXPECT_TRUE(enabled(GL_ALPHA_TEST));
    EXPECT_EQ(integer(GL_ALPHA_TEST_FUNC), s32(GL_LESS));
    EXPECT_EQ(driver->getShadowAlphaFunc(), u8(ECF_LESS));

    driver->applyAlphaTest(programs.None.get(), 0.5f);
    EXPECT_FALSE(enabled(GL_ALPHA_TEST));
    EXPECT_FALSE(driver->getShadowAlphaTestEnable());

    // The reference restored is the shadow render state's.
    SRenderState state;
    // The reference goes in twice, through the render state and through applyAlphaTest, so that
    // both agree on 0.25 before OpenGL is changed.
    state.AlphaRef = 0.25f;
    driver->applyRenderState(state);
    driver->applyAlphaTest(programs.Greater.get(), 0.25f);
    glDisable(GL_ALPHA_TEST);
    // Both planted values differ from the expected ones, so the checks below can pass only if the
    // restore sent the function and the reference again.
    glAlphaFunc(GL_NEVER, 0.75f);
    driver->restoreShadowState();
    EXPECT_TRUE(enabled(GL_ALPHA_TEST));
    EXPECT_EQ(integer(GL_ALPHA_TEST_FUNC), s32(GL_GREATER));
    EXPECT_FLOAT_EQ(real(GL_ALPHA_TEST_REF), 0.25f);
    EXPECT_FALSE(driver->reportGLErrors());
  });
}

// Switching the alpha test off and on again leaves OpenGL's function and
// reference as they are: the test switched back on with the values OpenGL
// holds sends no glAlphaFunc (a value planted behind the driver's back
// stays), while a changed reference or function is sent.
TEST(OpenGLDriverGui, AlphaTestSwitchedBackOnSendsOnlyAChangedFunction) {
  if (!hasDisplay()) GTEST_SKIP() << "needs an X display";
  runWithAlphaTestPrograms([](COpenGLDriver* driver, const SAlphaTestPrograms& programs) {
    driver->applyAlphaTest(programs.Greater.get(), 0.5f);
    driver->applyAlphaTest(programs.None.get(), 0.5f);
    EXPECT_FALSE(enabled(GL_ALPHA_TEST));
    // The planted pair works as a marker: any glAlphaFunc the driver sends overwrites it, so
    // finding it intact proves that none was sent.
    glAlphaFunc(GL_NEVER, 0.75f);
    driver->applyAlphaTest(programs.Greater.get(), 0.5f);
    EXPECT_TRUE(enabled(GL_ALPHA_TEST));
    EXPECT_EQ(integer(GL_ALPHA_TEST_FUNC), s32(GL_NEVER)) << "the unchanged function was sent again";
    EXPECT_FLOAT_EQ(real(GL_ALPHA_TEST_REF), 0.75f);

    // Each step changes one thing against what was last sent: the first the reference, from 0.5 to
    // 0.25 under GL_GREATER, the second the function, from GL_GREATER to GL_LESS at 0.25.
    struct SStep {
      const IShader* program;
      f32 ref;
      GLenum function;
    } steps[] = {{programs.Greater.get(), 0.25f, GL_GREATER}, {programs.Less.get(), 0.25f, GL_LESS}};
    for (const SStep& step : steps) {
      // The new reference is already passed while the test is switched off. If the driver noted it
      // as held by OpenGL at this point, the next call would find nothing changed and the planted
      // 0.75 would stay.
      driver->applyAlphaTest(programs.None.get(), step.ref);
      glAlphaFunc(GL_NEVER, 0.75f);
      driver->applyAlphaTest(step.program, step.ref);
      EXPECT_EQ(integer(GL_ALPHA_TEST_FUNC), s32(step.function));
      EXPECT_FLOAT_EQ(real(GL_ALPHA_TEST_REF), step.ref);
    }
    // The restore must end with the last step's values. This test applies no render state, so the
    // 0.25 came in through applyAlphaTest.
    driver->restoreShadowState();
    EXPECT_EQ(integer(GL_ALPHA_TEST_FUNC), s32(GL_LESS));
    EXPECT_FLOAT_EQ(real(GL_ALPHA_TEST_REF), 0.25f);
    EXPECT_FALSE(driver->reportGLErrors());
  });
}

TEST(OpenGLDriverGui, ReportsTheErrorsOpenGLRaised) {
  if (!hasDisplay()) GTEST_SKIP() << "needs an X display";
  runOnDriverWindow([](COpenGLDriver& window, LogCapture& log) {
    COpenGLDriver* driver = &window;
    // Drops the lines logged during start-up, so the count below covers just the error raised
    // here.
    log.clear();
    glEnable(0x7FFF);  // no such capability
    EXPECT_TRUE(driver->reportGLErrors());
    EXPECT_EQ(log.count("GL_INVALID_ENUM", ELL_ERROR), 1);
    // Reading an error from OpenGL also resets it, so a second report with no new error finds
    // nothing.
    EXPECT_FALSE(driver->reportGLErrors());
  });
}

}  // namespace
}  // namespace orvane::video::test
