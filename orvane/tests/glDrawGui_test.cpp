// Draws of the OpenGL driver on a real context (Mesa's software renderer in a
// 64 x 64 SDL window): the per-pass loop, vertex attributes and their
// constants, the client-memory hints, clears with their write masks, and
// pixels read back. Every test runs in a child process of its own, since the
// framework application ends with its process's threads.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "assertCapture.h"
#include "engineEventsClient.h"
#include "glDrawSupport.h"
#include "glWindowSupport.h"
#include "logCapture.h"
#include "orvane/core/profilerCategories.h"
#include "orvane/debugger/viewOptions.h"
#include "platform/gl.h"
#include "tbx/debugger/profiler.h"
#include "buildPaths.h"

namespace orvane::video::test {
namespace {

using orvane::test::AssertCapture;
using orvane::test::LogCapture;

// Both sides of the window in pixels; the pixel positions below are derived from it.
constexpr s32 SIZE = 64;

// The driver the tests draw with: the window's driver type, counting the
// pass commits and attribute bindings it makes.
class CCountingDriver : public COpenGLDriver {
 public:
  // The device comes from the window's world, so the driver draws through the same context.
  explicit CCountingDriver(IDevice* device) : COpenGLDriver(device) {}
  // Counts the call and then forwards it, so the draw itself goes on as in the base driver.
  void commitPass(u8 pass, const CVertexStreams* streams, const CMaterialVertexAttributeMap* map) override {
    ++Commits;
    COpenGLDriver::commitPass(pass, streams, map);
  }
  u32 setVertexAttributes(const IShader* program, const CVertexStreams* streams,
                          const CMaterialVertexAttributeMap* map, u8 pass) override {
    ++Bindings;
    return COpenGLDriver::setVertexAttributes(program, streams, map, pass);
  }
  using IVideoDriver::getFrameStatistics;
  using IVideoDriver::setFeature;
  // Both counts run from the driver's construction and are not reset. They start at zero in each
  // test because runOnDrawWindow builds a new driver.
  u32 Commits = 0;
  u32 Bindings = 0;
};

// Runs the body with a new window and driver in a child process. The parent can't see the child's
// failures, so the child turns them into its exit code. An ASSERT in the body leaves just the
// body; the log and the exit code still follow.
template <typename Body>
void runOnDrawWindow(Body body) {
  const auto run = [&] {
    // Made before the window, so that messages from creating the window and the driver are caught
    // too.
    LogCapture log;
    CGLWindowWorld world(SIZE, SIZE);
    // Declared after the world, so it is released first, while the window and its context still
    // exist.
    boost::intrusive_ptr<CCountingDriver> driver;
    // The world's own driver only tells whether OpenGL works here; the tests draw with this second
    // one on the same device.
    if (world.driver()) driver = new CCountingDriver(world.device());
    if (!driver || !driver->init()) {
      ADD_FAILURE() << "no OpenGL driver on the window";
    } else {
      body(*driver, world);
    }
    // The captured log is printed only after a failure, which keeps passing runs quiet.
    if (::testing::Test::HasFailure())
      for (const auto& line : log.lines()) std::printf("log %d: %s\n", int(line.level), line.text.c_str());
  };
  // For a debugger or a failure's details: runs in this process (one test at a time then).
  if (std::getenv("LANTHORN_GL_TEST_INLINE")) {
    run();
    return;
  }
  // In this style the child starts the test program anew and runs the one test up to the statement
  // below, instead of going on from a fork of a process that may have threads. Code in a test
  // before this point therefore runs in both processes.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // _Exit ends the child without static destructors or exit handlers, so nothing at shutdown can
  // change the result. Exit code 1 makes the expectation fail in the parent.
  EXPECT_EXIT(
      {
        run();
        std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

// One triangle of three float positions (and nothing else) in a buffer
// object, covering the window's centre.
CVertexStreamsPtr makeTriangle(IVideoDriver& driver, std::vector<std::pair<u8, SVertexStream>> others = {}) {
  // Three floats a vertex give the stride of 12 below. The window's centre lies inside the
  // triangle and the window's four corners outside, which the pixel tests rely on.
  const std::vector<f32> positions = {-0.9f, -0.9f, 0.0f, 0.9f, -0.9f, 0.0f, 0.0f, 0.9f, 0.0f};
  const IBufferPtr buffer = makeDataBuffer(driver, EBK_VERTEX_DATA, EBU_STATIC, positions);
  return makeStreams(3, describeStream(buffer, EVAVT_FLOAT, 3, 12), others);
}

// Reads one pixel with row 0 at the bottom, so (0, SIZE - 1) is the upper-left corner. glFinish
// makes sure that the commands already issued have completed.
std::array<u8, 4> drawnPixelAt(s32 x, s32 y) {
  std::array<u8, 4> pixel{};
  glFinish();
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
  return pixel;
}

using Pixel = std::array<u8, 4>;

// ---- the per-pass loop ----

TEST(GLDrawGui, ThreePassesCommitBindAndDrawThreeTimesAndCountOnce) {
  runOnDrawWindow([](CCountingDriver& driver, CGLWindowWorld&) {
    const IShaderPtr program = vertexColorProgram(driver);
    ASSERT_NE(program, nullptr);
    // One render state makes one pass, so three default states give a technique of three equal
    // passes.
    const CMaterialPtr material = makeProgramMaterial(driver, program, {SRenderState(), SRenderState(), SRenderState()});
    ASSERT_NE(material, nullptr);
    ASSERT_TRUE(driver.beginScene(0));
    driver.setMaterial(material);
    const CVertexStreamsPtr streams = makeTriangle(driver);
    // Taken before the draw, so that the check below measures what this draw adds.
    const u32 primitivesBefore = driver.getFrameStatistics().Counters[0];
    driver.drawPrimitives(streams.get(), CPrimitiveStream(0, 3, EPT_TRIANGLES));
    EXPECT_EQ(3u, driver.Commits);
    EXPECT_EQ(3u, driver.Bindings);
    // The triangle counts as one primitive although three passes draw it.
    EXPECT_EQ(primitivesBefore + 1, driver.getFrameStatistics().Counters[0]);
    // One draw call outside 2D mode, unblended.
    EXPECT_EQ(1u, driver.getFrameStatistics().Counters[3]);
    driver.endScene();
  });
}

TEST(GLDrawGui, RedrawRepeatsAOnePassDrawWithoutNewCommits) {
  runOnDrawWindow([](CCountingDriver& driver, CGLWindowWorld&) {
    const CMaterialPtr material = makeProgramMaterial(driver, vertexColorProgram(driver));
    ASSERT_NE(material, nullptr);
    ASSERT_TRUE(driver.beginScene(0));
    driver.setMaterial(material);
    const CVertexStreamsPtr streams = makeTriangle(driver);
    driver.drawPrimitives(streams.get(), CPrimitiveStream(0, 3, EPT_TRIANGLES));
    const u32 calls = driver.getFrameStatistics().Counters[3];
    // The redraw relies on the program, state and attributes that the draw before it left in
    // place, so it has to follow directly.
    driver.redrawImpl(CPrimitiveStream(0, 3, EPT_TRIANGLES), 1);
    EXPECT_EQ(1u, driver.Commits);
    EXPECT_EQ(1u, driver.Bindings);
    EXPECT_EQ(calls + 1, driver.getFrameStatistics().Counters[3]);
    // Unlike further passes, a redraw does count its primitives again: one from the draw and one
    // from the redraw.
    EXPECT_EQ(2u, driver.getFrameStatistics().Counters[0]);
    driver.endScene();
  });
}

TEST(GLDrawGui, RedrawOfTwoPassesIsAProgrammingError) {
  runOnDrawWindow([](CCountingDriver& driver, CGLWindowWorld&) {
    const CMaterialPtr material =
        makeProgramMaterial(driver, vertexColorProgram(driver), {SRenderState(), SRenderState()});
    ASSERT_NE(material, nullptr);
    driver.setMaterial(material);
    const CVertexStreamsPtr streams = makeTriangle(driver);
    // A full draw comes first and commits both passes, which accounts for the 2 expected at the
    // end.
    driver.drawPrimitives(streams.get(), CPrimitiveStream(0, 3, EPT_TRIANGLES));
    // Starts after the legal draw, so the count holds reports of the redraw alone.
    AssertCapture asserts;
    driver.redrawImpl(CPrimitiveStream(0, 3, EPT_TRIANGLES), 1);
    EXPECT_EQ(1, asserts.count("redrawImpl of a technique with 2 passes"));
    EXPECT_EQ(2u, driver.Commits) << "a refused redraw commits nothing";
  });
}

// ---- vertex attributes ----

struct SAttributeState {
  // What OpenGL itself reports for one attribute, as opposed to the driver's own masks. Current is
  // the constant a shader reads while the attribute's array is off.
  GLint Enabled = 0;
  GLint Normalized = 0;
  GLint Divisor = 0;
  f32 Current[4] = {};
};

// Finds the program's attribute with this semantic and asks OpenGL about the index it is bound to.
// The driver's context must be current, and the answer describes the last draw's setup.
SAttributeState readAttribute(const IShader& program, u8 semantic) {
  SAttributeState state;
  for (u8 i = 0; i < program.getVertexAttributeCount(); ++i) {
    const SShaderVertexAttribute& attribute = program.getVertexAttribute(i);
    if (attribute.Type != semantic) continue;
    // The entry points are looked up at run time, which also needs the current context.
    auto getiv = reinterpret_cast<PFNGLGETVERTEXATTRIBIVPROC>(platform::gl::GetProcAddress("glGetVertexAttribiv"));
    auto getfv = reinterpret_cast<PFNGLGETVERTEXATTRIBFVPROC>(platform::gl::GetProcAddress("glGetVertexAttribfv"));
    getiv(attribute.Index, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &state.Enabled);
    getiv(attribute.Index, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &state.Normalized);
    getiv(attribute.Index, GL_VERTEX_ATTRIB_ARRAY_DIVISOR, &state.Divisor);
    getfv(attribute.Index, GL_CURRENT_VERTEX_ATTRIB, state.Current);
    return state;
  }
  // The failure is needed because the zeroed state returned here would pass a check for GL_FALSE.
  ADD_FAILURE() << "the program reads no attribute " << int(semantic);
  return state;
}

// A program reading a colour (semantic 16) and texture coordinate 4
// (semantic 5), both as four components.
IShaderPtr twoAttributeProgram(COpenGLDriver& driver) {
  // The sum puts both attributes into the output. A GLSL linker may drop an attribute without
  // effect, and readAttribute would then not find it.
  return makeGLSLProgram(driver, "two attributes",
                         "attribute vec4 Vertex;\nattribute vec4 Color;\nattribute vec4 TexCoord4;\n"
                         "varying vec4 v;\nuniform mat4 WorldViewProjectionMatrix;\n"
                         "void main() { v = Color + TexCoord4; gl_Position = WorldViewProjectionMatrix * Vertex; }\n",
                         "varying vec4 v;\nvoid main() { gl_FragColor = v; }\n", 7);
}

// The component types fed to the two attributes and the normalisation flag OpenGL should hold for
// each after the draw.
struct SNormalisationCase {
  const char* Name;
  u16 ColorType;
  u16 TexCoordType;
  GLint ColorNormalized;
  GLint TexCoordNormalized;
};

class GLDrawAttributesGui : public ::testing::TestWithParam<SNormalisationCase> {};

TEST_P(GLDrawAttributesGui, IntegerDataIsNormalisedOnlyForTheMasksSemantics) {
  // Copied here and captured by value, so the body doesn't depend on the test fixture.
  const SNormalisationCase c = GetParam();
  runOnDrawWindow([c](CCountingDriver& driver, CGLWindowWorld&) {
    const IShaderPtr program = twoAttributeProgram(driver);
    ASSERT_TRUE(program && program->isLinked());
    // Enough for three vertices at the widest stride used, 3 * 16 = 48 bytes. The test looks at
    // flags and masks and not at the colours drawn.
    const std::vector<u8> bytes(64, 255);
    const IBufferPtr data = makeDataBuffer(driver, EBK_VERTEX_DATA, EBU_STATIC, bytes.data(), 64);
    const u8 colorSize = c.ColorType == EVAVT_FLOAT ? 16 : 4;
    const u8 texSize = c.TexCoordType == EVAVT_FLOAT ? 16 : 4;
    // Texture coordinate 4 exists only if five sets are asked for. Sets 0 to 3 stay without data,
    // and the program doesn't read them.
    CVertexStreamsPtr streams = CVertexStreams::createFromTexCoordCount(5, 1u << EVA_COLOR0);
    streams->setVertexCount(3);
    const std::vector<f32> positions = {-0.9f, -0.9f, 0.0f, 0.9f, -0.9f, 0.0f, 0.0f, 0.9f, 0.0f};
    streams->setStream(0, describeStream(makeDataBuffer(driver, EBK_VERTEX_DATA, EBU_STATIC, positions),
                                         EVAVT_FLOAT, 3, 12));
    // A stream's place in the list is not its semantic's number, so the index has to be looked up.
    streams->setStream(streams->getStreamIndex(EVA_TEXCOORD0 + 4), describeStream(data, c.TexCoordType, 4, texSize));
    streams->setStream(streams->getStreamIndex(EVA_COLOR0), describeStream(data, c.ColorType, 4, colorSize));
    driver.setMaterial(makeProgramMaterial(driver, program));
    driver.drawPrimitives(streams.get(), CPrimitiveStream(0, 3, EPT_TRIANGLES));
    // A normalised unsigned byte of 255 reaches the shader as 1.0. The texture coordinate is not
    // normalised, so the same byte arrives there as 255.0.
    EXPECT_EQ(c.ColorNormalized, readAttribute(*program, EVA_COLOR0).Normalized);
    EXPECT_EQ(c.TexCoordNormalized, readAttribute(*program, EVA_TEXCOORD0 + 4).Normalized);
    // Bit 16 for the colour, bit 5 for texture coordinate 4 and bit 0 for the position, 0x10021 in
    // all.
    EXPECT_EQ(u32(1) << EVA_COLOR0 | u32(1) << (EVA_TEXCOORD0 + 4) | 1u, driver.getBufferAttributeMask());
    EXPECT_EQ(0u, driver.getClientAttributeMask());
  });
}

// The shorts case mixes signed colours with unsigned coordinates, so it covers both kinds of
// 16-bit data. GoogleTest puts each name into the test's name, so the names must be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Types, GLDrawAttributesGui,
    ::testing::Values(SNormalisationCase{"UnsignedBytes", EVAVT_UBYTE, EVAVT_UBYTE, GL_TRUE, GL_FALSE},
                      SNormalisationCase{"Floats", EVAVT_FLOAT, EVAVT_FLOAT, GL_FALSE, GL_FALSE},
                      SNormalisationCase{"Shorts", EVAVT_SHORT, EVAVT_USHORT, GL_TRUE, GL_FALSE}),
    [](const ::testing::TestParamInfo<SNormalisationCase>& info) { return std::string(info.param.Name); });

TEST(GLDrawGui, AnAttributeNoStreamFeedsTakesItsConstantWithItsArrayOff) {
  runOnDrawWindow([](CCountingDriver& driver, CGLWindowWorld&) {
    const IShaderPtr program = twoAttributeProgram(driver);
    ASSERT_TRUE(program && program->isLinked());
    driver.setMaterial(makeProgramMaterial(driver, program));
    // Feeds the position alone, so both other attributes have to fall back to constants.
    const CVertexStreamsPtr streams = makeTriangle(driver);
    driver.drawPrimitives(streams.get(), CPrimitiveStream(0, 3, EPT_TRIANGLES));
    const SAttributeState color = readAttribute(*program, EVA_COLOR0);
    EXPECT_EQ(GL_FALSE, color.Enabled);
    // The constant depends on the semantic: white for a colour, (0, 0, 0, 1) for a texture
    // coordinate.
    EXPECT_EQ((std::vector<f32>{1, 1, 1, 1}), std::vector<f32>(color.Current, color.Current + 4));
    const SAttributeState texCoord = readAttribute(*program, EVA_TEXCOORD0 + 4);
    EXPECT_EQ((std::vector<f32>{0, 0, 0, 1}), std::vector<f32>(texCoord.Current, texCoord.Current + 4));
    // The position is absent from this mask because a stream feeds it.
    EXPECT_EQ(u32(1) << EVA_COLOR0 | u32(1) << (EVA_TEXCOORD0 + 4), driver.getConstantAttributeMask());
  });
}

TEST(GLDrawGui, AnInstancedStreamWithoutInstancedArraysTakesTheConstant) {
  runOnDrawWindow([](CCountingDriver& driver, CGLWindowWorld&) {
    const IShaderPtr program = twoAttributeProgram(driver);
    ASSERT_TRUE(program && program->isLinked());
    // Two instances' worth of a half-grey colour, which differs from the white constant expected
    // later.
    const std::vector<f32> colors(8, 0.5f);
    const IBufferPtr data = makeDataBuffer(driver, EBK_VERTEX_DATA, EBU_STATIC, colors);
    const CVertexStreamsPtr streams =
        makeTriangle(driver, {{EVA_COLOR0, describeStream(data, EVAVT_FLOAT, 4, 16, 0, 1)}});
    driver.setMaterial(makeProgramMaterial(driver, program));
    // The feature is on for the first draw, so that the second one must switch off an array that
    // is really enabled.
    driver.setFeature(EVDF_DRAW_INSTANCED_ARRAYS, true);
    driver.drawPrimitives(streams.get(), CPrimitiveStream(0, 3, EPT_TRIANGLES));
    EXPECT_EQ(GL_TRUE, readAttribute(*program, EVA_COLOR0).Enabled);
    // The divisor of 1 comes from the stream's description and makes the colour advance once per
    // instance.
    EXPECT_EQ(1, readAttribute(*program, EVA_COLOR0).Divisor);
    // The streams and the material stay the same; the feature alone decides between the array and
    // the constant.
    driver.setFeature(EVDF_DRAW_INSTANCED_ARRAYS, false);
    driver.drawPrimitives(streams.get(), CPrimitiveStream(0, 3, EPT_TRIANGLES));
    const SAttributeState color = readAttribute(*program, EVA_COLOR0);
    EXPECT_EQ(GL_FALSE, color.Enabled);
    EXPECT_EQ((std::vector<f32>{1, 1, 1, 1}), std::vector<f32>(color.Current, color.Current + 4));
  });
}

// ---- client-memory hints ----

struct SHintCase {
  // Says where each part of the draw's data lies: positions in client memory, colours in a buffer
  // object, indices in client memory.
  const char* Name;
  bool ClientVertices;
  bool BufferVertices;
  bool ClientIndices;
  const char* Marker;  // null: none
};

class GLDrawHintsGui : public ::testing::TestWithParam<SHintCase> {};

// The profiler's callback is a lambda without captures and reaches the list through this pointer.
// It points to a local of the running body, so it may be used only while that body's callbacks are
// installed.
std::vector<std::string>* sLabels = nullptr;

TEST_P(GLDrawHintsGui, ClientDataEarnsItsMarker) {
  const SHintCase c = GetParam();
  runOnDrawWindow([c](CCountingDriver& driver, CGLWindowWorld&) {
    // The markers are the engine's typed events: a client is there.
    orvane::test::CEngineEventsClient recorded;
    std::vector<std::string> labels;
    sLabels = &labels;
    tbx::debugger::Profiler::GetInstance().SetCallbacks(
        [](const tbx::debugger::ProfilerEvent& event, int, void*) { sLabels->push_back(event.label); },
        [](int, void*) {}, nullptr);
    DriverRenderCategory().SetEnabled(true);
    const CMaterialPtr material = makeProgramMaterial(driver, vertexColorProgram(driver));
    ASSERT_NE(material, nullptr);
    driver.setMaterial(material);
    const std::vector<u16> indices = {0, 1, 2};
    // EBU_NONE leaves the indices in client memory, while EBU_STATIC puts them into a buffer
    // object.
    const IBufferPtr indexBuffer =
        makeDataBuffer(driver, EBK_INDEX_DATA, c.ClientIndices ? EBU_NONE : EBU_STATIC, indices);
    const CPrimitiveStream primitives(indexBuffer, 0, 3, 0, 3, EIT_16BIT, EPT_TRIANGLES);
    // The draw below takes this base for its indices, so the buffer has to be prepared first.
    const void* base = driver.prepareBuffer(indexBuffer.get());
    // The masks are handed to the draw directly, without streams: bit 0 marks the position as
    // client data, and the colour's bit below marks buffer data.
    const u32 client = c.ClientVertices ? 1u : 0u;
    const u32 buffered = c.BufferVertices ? 1u << EVA_COLOR0 : 0u;
    // Drops what the setup above may have recorded, leaving the labels of the draw alone.
    labels.clear();
    driver.drawPrimitives(primitives, 0, client, buffered, base, 1);
    // The draw's own label comes first and the marker, if there is one, second. The vectors are
    // compared whole, so an extra label fails the test as well.
    std::vector<std::string> expected = {"[Orvane] drawPrimitives"};
    if (c.Marker) expected.push_back(c.Marker);
    EXPECT_EQ(expected, labels);
    // Removed before the list goes out of scope, since a later event would otherwise write through
    // a dangling pointer.
    tbx::debugger::Profiler::GetInstance().SetCallbacks(nullptr, nullptr, nullptr);
  });
}

// Both vertex masks set give the mixed marker, to which client indices add their own part. Client
// vertices alone are named by where the indices lie: "vertex client only" with an index buffer,
// "all client only" without. Vertices and indices in buffers earn no marker.
INSTANTIATE_TEST_SUITE_P(
    Streams, GLDrawHintsGui,
    ::testing::Values(
        SHintCase{"BuffersOnly", false, true, false, nullptr},
        SHintCase{"ClientIndex", false, true, true, "[Orvane] perf warning: client index"},
        SHintCase{"Mixed", true, true, false, "[Orvane] perf warning: mix client/buffer vertex"},
        SHintCase{"MixedAndClientIndex", true, true, true,
                  "[Orvane] perf warning: mix client/buffer vertex | client index"},
        SHintCase{"VertexClientOnly", true, false, false, "[Orvane] perf warning: vertex client only"},
        SHintCase{"AllClient", true, false, true, "[Orvane] perf warning: all client only"}),
    [](const ::testing::TestParamInfo<SHintCase>& info) { return std::string(info.param.Name); });

TEST(GLDrawGui, ClientStreamsOfADrawAreRecordedAsClient) {
  runOnDrawWindow([](CCountingDriver& driver, CGLWindowWorld&) {
    const std::vector<f32> positions = {-0.9f, -0.9f, 0.0f, 0.9f, -0.9f, 0.0f, 0.0f, 0.9f, 0.0f};
    // EBU_NONE keeps the positions in client memory, so the draw has no buffer object at all.
    const IBufferPtr client = makeDataBuffer(driver, EBK_VERTEX_DATA, EBU_NONE, positions);
    const CVertexStreamsPtr streams = makeStreams(3, describeStream(client, EVAVT_FLOAT, 3, 12));
    driver.setMaterial(makeProgramMaterial(driver, vertexColorProgram(driver)));
    driver.drawPrimitives(streams.get(), CPrimitiveStream(0, 3, EPT_TRIANGLES));
    // The client, buffer and constant masks divide the program's attributes among them: the
    // position is client data, and the colour, which has no stream, is a constant.
    EXPECT_EQ(1u, driver.getClientAttributeMask());
    EXPECT_EQ(0u, driver.getBufferAttributeMask());
    EXPECT_EQ(1u << EVA_COLOR0, driver.getConstantAttributeMask());
  });
}

// ---- clears ----

TEST(GLDrawGui, DepthClearWithDepthWritesOffClearsAndLeavesTheMaskOff) {
  runOnDrawWindow([](CCountingDriver& driver, CGLWindowWorld&) {
    SRenderState noWrites;
    // glClear obeys the depth write mask. With writes off, the driver has to turn them on for the
    // clear and off again afterwards, and the test checks both halves.
    noWrites.DepthTestEnable = 1;
    noWrites.DepthMask = 0;
    driver.applyRenderState(noWrites);
    driver.setClearDepth(0.25f);
    driver.clearBuffers(ECB_DEPTH);
    core::rect<s32> area(0, 0, SIZE, SIZE);
    // Called before the raw OpenGL queries, which go past the driver.
    driver.prepareReadBack(area);
    GLboolean mask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    EXPECT_EQ(GL_FALSE, mask);
    f32 depth = 0.0f;
    glReadPixels(SIZE / 2, SIZE / 2, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    // A fixed-point depth buffer can't hold 0.25 exactly. Even with 16 bits the rounding error
    // stays below 0.00001.
    EXPECT_NEAR(0.25f, depth, 1e-5f);
  });
}

TEST(GLDrawGui, StencilClearWritesEveryBitAndRestoresTheMask) {
  runOnDrawWindow([](CCountingDriver& driver, CGLWindowWorld&) {
    // Were this mask in force during the clear, just the low four bits of 0xA5 could be written
    // and the upper half, 0xA0, would be lost.
    driver.setStencilWriteMask(0x0F);
    driver.setClearStencil(0xA5);
    driver.clearBuffers(ECB_STENCIL);
    core::rect<s32> area(0, 0, SIZE, SIZE);
    driver.prepareReadBack(area);
    GLint mask = 0;
    glGetIntegerv(GL_STENCIL_WRITEMASK, &mask);
    // Compares the low eight bits, the width of the stencil value read below, since OpenGL's mask
    // can be wider.
    EXPECT_EQ(0x0F, mask & 0xFF);
    u8 stencil = 0;
    glReadPixels(SIZE / 2, SIZE / 2, 1, 1, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, &stencil);
    EXPECT_EQ(0xA5, stencil);
  });
}

// ---- pixels ----

// The window's pixels after the scene, saved beside the test program.
void finishScene(IVideoDriver& driver, const std::string& screenshot) {
  // Issues draws the driver may still hold back, such as a batch, before the picture is taken. The
  // tests call this and read their pixels before endScene, while the frame is still there to read.
  driver.flush(1);
  glFinish();
  saveScreenshot(screenshot, SIZE, SIZE);
}

TEST(GLDrawPixelsGui, RedTriangleOverTheVertexColourProgram) {
  runOnDrawWindow([](CCountingDriver& driver, CGLWindowWorld&) {
    const CMaterialPtr material = makeProgramMaterial(driver, vertexColorProgram(driver));
    ASSERT_NE(material, nullptr);
    // Four bytes a vertex, red, green, blue and alpha, matching the stream's four components and
    // stride of 4.
    const std::vector<u8> red = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
    const IBufferPtr colors = makeDataBuffer(driver, EBK_VERTEX_DATA, EBU_STATIC, red);
    const CVertexStreamsPtr streams = makeTriangle(driver, {{EVA_COLOR0, describeStream(colors, EVAVT_UBYTE, 4, 4)}});
    ASSERT_TRUE(driver.beginScene(0));
    // SColor takes alpha first, so this is an opaque dark blue, read back as (0, 0, 80, 255).
    driver.setClearColor(SColor(255, 0, 0, 80));
    driver.clearBuffers(ECB_COLOR | ECB_DEPTH);
    setIdentityTransforms(driver);
    driver.setMaterial(material);
    driver.drawPrimitives(streams.get(), CPrimitiveStream(0, 3, EPT_TRIANGLES));
    finishScene(driver, "GLDrawPixelsGui.RedTriangle.ppm");
    EXPECT_EQ((Pixel{255, 0, 0, 255}), drawnPixelAt(SIZE / 2, SIZE / 2));
    EXPECT_EQ((Pixel{0, 0, 80, 255}), drawnPixelAt(0, SIZE - 1)) << "a corner keeps the clear colour";
    driver.endScene();
  });
}

// The debugger's mode 2 multiplies what lies under a draw by (204, 0, 0):
// a white triangle over white comes out that red, the rest stays white.
TEST(GLDrawPixelsGui, DebugViewModeTwoTintsAWhiteTriangleRed) {
  runOnDrawWindow([](CCountingDriver& driver, CGLWindowWorld&) {
    const CMaterialPtr material = makeProgramMaterial(driver, vertexColorProgram(driver));
    ASSERT_NE(material, nullptr);
    // Three vertices of four bytes, all white and opaque.
    const std::vector<u8> white(12, 255);
    const IBufferPtr colors = makeDataBuffer(driver, EBK_VERTEX_DATA, EBU_STATIC, white);
    const CVertexStreamsPtr streams = makeTriangle(driver, {{EVA_COLOR0, describeStream(colors, EVAVT_UBYTE, 4, 4)}});
    ASSERT_TRUE(driver.beginScene(0));
    driver.setClearColor(SColor(255, 255, 255, 255));
    driver.clearBuffers(ECB_COLOR | ECB_DEPTH);
    setIdentityTransforms(driver);
    driver.setMaterial(material);
    // Set after the clear, so that the white background is there to be multiplied. This state is
    // global and not the driver's, so it has to be put back for later draws.
    debugger::setDebugViewState({2, 0});
    driver.drawPrimitives(streams.get(), CPrimitiveStream(0, 3, EPT_TRIANGLES));
    // The draw above has already taken the mode, so resetting it before finishScene flushes
    // doesn't lose the tint.
    debugger::setDebugViewState({});
    finishScene(driver, "GLDrawPixelsGui.DebugViewModeTwo.ppm");
    // The tint's alpha is 0, and so is what it leaves of the alpha below.
    EXPECT_EQ((Pixel{204, 0, 0, 0}), drawnPixelAt(SIZE / 2, SIZE / 2));
    EXPECT_EQ((Pixel{255, 255, 255, 255}), drawnPixelAt(0, SIZE - 1));
    // The draw's own blending is back for the next one.
    driver.drawPrimitives(streams.get(), CPrimitiveStream(0, 3, EPT_TRIANGLES));
    glFinish();
    // Without blending the white triangle replaces the tinted pixel. Had the tint stayed on, the
    // pixel would not be white.
    EXPECT_EQ((Pixel{255, 255, 255, 255}), drawnPixelAt(SIZE / 2, SIZE / 2));
    driver.endScene();
  });
}

TEST(GLDrawPixelsGui, MissingColourStreamDrawsWhite) {
  runOnDrawWindow([](CCountingDriver& driver, CGLWindowWorld&) {
    const CMaterialPtr material = makeProgramMaterial(driver, vertexColorProgram(driver));
    ASSERT_NE(material, nullptr);
    // Has no colour stream, so the program reads the constant white.
    const CVertexStreamsPtr streams = makeTriangle(driver);
    ASSERT_TRUE(driver.beginScene(0));
    driver.setClearColor(SColor(255, 0, 0, 0));
    driver.clearBuffers(ECB_COLOR | ECB_DEPTH);
    setIdentityTransforms(driver);
    driver.setMaterial(material);
    driver.drawPrimitives(streams.get(), CPrimitiveStream(0, 3, EPT_TRIANGLES));
    finishScene(driver, "GLDrawPixelsGui.MissingColour.ppm");
    EXPECT_EQ((Pixel{255, 255, 255, 255}), drawnPixelAt(SIZE / 2, SIZE / 2));
    // The black corner shows that the white at the centre comes from the triangle and not from the
    // clear.
    EXPECT_EQ((Pixel{0, 0, 0, 255}), drawnPixelAt(SIZE - 1, SIZE - 1));
    driver.endScene();
  });
}

TEST(GLDrawPixelsGui, OneTextureProgramShowsEachTexelInItsQuadrant) {
  runOnDrawWindow([](CCountingDriver& driver, CGLWindowWorld&) {
    const IShaderPtr program = loadBuiltinProgram(driver, LANTHORN_SHADER_PAK, "Unlit Textured");
    const CMaterialPtr material = makeProgramMaterial(driver, program);
    ASSERT_NE(material, nullptr);
    STextureDesc desc;
    desc.Type = ETT_2D;
    desc.PixelFormat = EPF_R8G8B8A8;
    desc.Width = 2;
    desc.Height = 2;
    ITexturePtr texture = driver.createTexture("quadrants", desc);
    ASSERT_NE(texture, nullptr);
    // Rows from texture coordinate v = 0: red, green; blue, white.
    const std::vector<u8> texels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    // The whole level is copied at once, which takes for granted that its rows of 2 * 4 = 8 bytes
    // lie without padding between them.
    u8* level = static_cast<u8*>(texture->lock(1, 0, 0));
    ASSERT_NE(level, nullptr);
    std::memcpy(level, texels.data(), texels.size());
    texture->unlock();
    // Nearest filtering gives each quadrant one exact texel colour. Linear filtering would blend
    // neighbouring texels and break the exact comparisons.
    texture->setMinFilter(ETFT_NEAREST);
    texture->setMagFilter(ETFT_NEAREST);
    ASSERT_TRUE(material->setParameter(material->getParameterID("DiffuseMap"), 0, texture));

    // A square over the whole window, its corners listed around the edge from the lower left; the
    // indices cut it into two triangles along a diagonal.
    const std::vector<f32> positions = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
    const std::vector<f32> coords = {0, 0, 1, 0, 1, 1, 0, 1};
    const std::vector<u16> indices = {0, 1, 2, 0, 2, 3};
    const IBufferPtr positionBuffer = makeDataBuffer(driver, EBK_VERTEX_DATA, EBU_STATIC, positions);
    const IBufferPtr coordBuffer = makeDataBuffer(driver, EBK_VERTEX_DATA, EBU_STATIC, coords);
    // One texture coordinate set and no further attributes, so stream 0 is the position and stream
    // 1 the coordinates.
    CVertexStreamsPtr streams = CVertexStreams::createFromTexCoordCount(1, 0);
    streams->setVertexCount(4);
    streams->setStream(0, describeStream(positionBuffer, EVAVT_FLOAT, 3, 12));
    streams->setStream(1, describeStream(coordBuffer, EVAVT_FLOAT, 2, 8));
    const IBufferPtr indexBuffer = makeDataBuffer(driver, EBK_INDEX_DATA, EBU_STATIC, indices);

    ASSERT_TRUE(driver.beginScene(0));
    driver.clearBuffers(ECB_COLOR | ECB_DEPTH);
    setIdentityTransforms(driver);
    driver.setMaterial(material);
    driver.drawPrimitives(streams.get(), CPrimitiveStream(indexBuffer, 0, 6, 0, 4, EIT_16BIT, EPT_TRIANGLES));
    finishScene(driver, "GLDrawPixelsGui.TextureQuadrants.ppm");
    // 16 and 48, the middles of the halves, well away from the edges between texels.
    const s32 low = SIZE / 4, high = 3 * SIZE / 4;
    // Coordinate (0, 0) sits at the lower-left corner and OpenGL counts rows from the bottom, so
    // the texture's first row fills the lower half.
    EXPECT_EQ((Pixel{255, 0, 0, 255}), drawnPixelAt(low, low));
    EXPECT_EQ((Pixel{0, 255, 0, 255}), drawnPixelAt(high, low));
    EXPECT_EQ((Pixel{0, 0, 255, 255}), drawnPixelAt(low, high));
    EXPECT_EQ((Pixel{255, 255, 255, 255}), drawnPixelAt(high, high));
    driver.endScene();
  });
}

// Four small triangles of their own colours, each moved by its world
// transform; the window's pixels afterwards.
std::vector<u8> drawFourTriangles(CCountingDriver& driver, bool batching, const std::string& screenshot) {
  const CMaterialPtr material = makeProgramMaterial(driver, vertexColorProgram(driver));
  EXPECT_NE(material, nullptr);
  // An ASSERT can't be used in a function that returns a value, so the failure is recorded above
  // and an empty list returned.
  if (!material) return {};
  // Set before the scene begins, so the whole scene is drawn in one way.
  driver.setOption(EVDO_BATCHING, batching);
  EXPECT_TRUE(driver.beginScene(0));
  driver.setClearColor(SColor(255, 0, 0, 0));
  driver.clearBuffers(ECB_COLOR | ECB_DEPTH);
  setIdentityTransforms(driver);
  driver.setMaterial(material);
  const std::vector<f32> positions = {-0.2f, -0.2f, 0.0f, 0.2f, -0.2f, 0.0f, 0.0f, 0.2f, 0.0f};
  const IBufferPtr positionBuffer = makeDataBuffer(driver, EBK_VERTEX_DATA, EBU_STATIC, positions);
  for (u32 i = 0; i < 4; ++i) {
    // The four colours are (60, 30, 0), (255, 30, 40), (60, 255, 80) and (255, 255, 120). They all
    // differ, so swapped triangles would show, and none is black, so each stands out from the
    // clear.
    const u8 r = i & 1 ? 255 : 60, g = i & 2 ? 255 : 30, b = static_cast<u8>(40 * i);
    const std::vector<u8> colors = {r, g, b, 255, r, g, b, 255, r, g, b, 255};
    const IBufferPtr colorBuffer = makeDataBuffer(driver, EBK_VERTEX_DATA, EBU_STATIC, colors);
    const CVertexStreamsPtr streams =
        makeStreams(3, describeStream(positionBuffer, EVAVT_FLOAT, 3, 12),
                    {{EVA_COLOR0, describeStream(colorBuffer, EVAVT_UBYTE, 4, 4)}});
    core::matrix4 world;
    // Elements 12 and 13 hold the translation in x and y. The centres lie at x = -0.6, -0.2, 0.2
    // and 0.6 and alternate between y = -0.3 and 0.3, so the triangles don't overlap and their
    // order can't affect the picture.
    world[12] = -0.6f + 0.4f * f32(i);
    world[13] = i % 2 ? 0.3f : -0.3f;
    driver.setTransform(ETS_WORLD, world);
    // The world transform differs from draw to draw, so a batch has to apply each triangle's own
    // one.
    driver.drawPrimitives(streams.get(), CPrimitiveStream(0, 3, EPT_TRIANGLES));
  }
  finishScene(driver, screenshot);
  std::vector<u8> pixels(SIZE * SIZE * 4);
  glReadPixels(0, 0, SIZE, SIZE, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  driver.endScene();
  return pixels;
}

TEST(GLDrawPixelsGui, BatchedAndUnbatchedScenesReadBackEqualPixels) {
  runOnDrawWindow([](CCountingDriver& driver, CGLWindowWorld&) {
    const std::vector<u8> unbatched = drawFourTriangles(driver, false, "GLDrawPixelsGui.Unbatched.ppm");
    // Read before the second scene, whose own count replaces this one.
    const u32 unbatchedCalls = driver.getDrawCallCount(0xF);
    const std::vector<u8> batched = drawFourTriangles(driver, true, "GLDrawPixelsGui.Batched.ppm");
    const u32 batchedCalls = driver.getDrawCallCount(0xF);
    // Also stops the comparison below from running past the end if one of the scenes returned no
    // pixels.
    ASSERT_EQ(unbatched.size(), batched.size());
    size_t lit = 0, differing = 0;
    for (size_t i = 0; i < batched.size(); i += 4) {
      // Alpha is left out, because the clear sets it to 255 everywhere and each pixel would count
      // as lit.
      lit += unbatched[i] || unbatched[i + 1] || unbatched[i + 2];
      differing += !std::equal(&batched[i], &batched[i] + 4, &unbatched[i]);
    }
    // A triangle is about 12.8 pixels wide and high and so covers about 80 pixels. Asking for 20
    // each leaves room for edge rules but catches an empty picture, which would otherwise compare
    // as equal.
    EXPECT_GT(lit, 4u * 20u) << "four triangles are drawn";
    EXPECT_EQ(0u, differing);
    EXPECT_EQ(4u, unbatchedCalls);
    // All four triangles go out in a single call, which proves that the second scene was really
    // batched.
    EXPECT_EQ(1u, batchedCalls);
  });
}

}  // namespace
}  // namespace orvane::video::test
