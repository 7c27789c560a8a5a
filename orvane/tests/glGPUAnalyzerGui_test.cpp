// The GPU analyzer on a real context (Mesa's software renderer in a 320 x 240
// window): a frame of three quads analysed in the colour and in the stencil
// mode, the sample counts and pixel owners against the quads' geometry, the
// occlusion query against one made around the same draw, the vertices
// transform feedback caught of quads on and off the screen, and the driver's
// state and picture after the capture against a frame drawn without one.
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "glDrawSupport.h"
#include "glIsolatedRun.h"
#include "orvane/debugger/CGPUAnalyzer.h"
#include "orvane/debugger/viewOptions.h"
#include "platform/gl.h"

namespace orvane::video::test {
namespace {

using debugger::CGPUAnalyzer;

constexpr s32 WIDTH = 320;
constexpr s32 HEIGHT = 240;
// The driver's feature bit of transform-feedback objects.
constexpr u32 TRANSFORM_FEEDBACK_FEATURE = 60;

// A quad of two triangles over clip-space x from x0 to x1, the full height,
// at depth z, in one colour.
struct SQuad {
  f32 X0, X1, Z;
  f32 Colour[4];
  // Window pixels covered: the clip range scaled to the window's width, by
  // pixel centres.
  s32 pixels() const { return s32((X1 - X0) / 2.0f * WIDTH) * HEIGHT; }
};

// A: red, x -1..0.5; B: green, x 0..1, in front of A; C: blue, x -0.5..0,
// behind A and so hidden by it.
const SQuad QUAD_A{-1.0f, 0.5f, 0.0f, {1, 0, 0, 1}};
const SQuad QUAD_B{0.0f, 1.0f, -0.5f, {0, 1, 0, 1}};
const SQuad QUAD_C{-0.5f, 0.0f, 0.5f, {0, 0, 1, 1}};

CVertexStreamsPtr makeQuad(IVideoDriver& driver, const SQuad& quad) {
  const f32 x0 = quad.X0, x1 = quad.X1, z = quad.Z;
  const std::vector<f32> positions = {x0, -1, z, x1, -1, z, x1, 1, z, x0, -1, z, x1, 1, z, x0, 1, z};
  std::vector<f32> colours;
  for (int i = 0; i < 6; ++i) colours.insert(colours.end(), quad.Colour, quad.Colour + 4);
  const IBufferPtr position = makeDataBuffer(driver, EBK_VERTEX_DATA, EBU_STATIC, positions);
  const IBufferPtr colour = makeDataBuffer(driver, EBK_VERTEX_DATA, EBU_STATIC, colours);
  return makeStreams(6, describeStream(position, EVAVT_FLOAT, 3, 12),
                     {{EVA_COLOR0, describeStream(colour, EVAVT_FLOAT, 4, 16)}});
}

struct SScene {
  explicit SScene(IVideoDriver& driver)
      : Material(makeProgramMaterial(driver, vertexColorProgram(driver))),
        Quads{makeQuad(driver, QUAD_A), makeQuad(driver, QUAD_B), makeQuad(driver, QUAD_C)} {}
  CMaterialPtr Material;
  CVertexStreamsPtr Quads[3];
};

struct SFrameResult {
  std::vector<u8> Pixels;
  std::vector<u8> Stencil;
  SRenderState RenderState;
  SFramebufferState FramebufferState;
  u32 ShaderVariant = 0;
  bool AnalyzerOption = false;
  core::rect<s32> Viewport;
  // What OpenGL has bound for transform feedback: the object and the
  // buffer.
  GLint FeedbackObject = -1;
  GLint FeedbackBuffer = -1;
};

// One frame of the three quads on a black, cleared window; `analyse`
// starts a capture of the given mode after the scene began (0: none).
SFrameResult drawFrame(IVideoDriver& driver, const SScene& scene, u32 analyse, u32 flags) {
  SFrameResult result;
  if (!driver.beginScene(0)) {
    ADD_FAILURE() << "no scene";
    return result;
  }
  if (analyse != 0) {
    CGPUAnalyzer::SFrameDesc desc;
    desc.Name = "FB";
    desc.Size = core::dimension2d<s32>(WIDTH, HEIGHT);
    desc.SubId = 0;
    driver.getGPUAnalyzer()->beginCapture(desc, analyse, flags);
  }
  setIdentityTransforms(driver);
  driver.setClearColor(SColor(255, 0, 0, 0));
  driver.clearBuffers(ECB_COLOR | ECB_DEPTH | ECB_STENCIL);
  driver.setMaterial(scene.Material);
  for (const CVertexStreamsPtr& quad : scene.Quads) driver.drawPrimitives(quad.get(), CPrimitiveStream(0, 6, EPT_TRIANGLES));
  driver.flush(1);
  glFinish();
  result.Pixels.resize(size_t(WIDTH) * HEIGHT * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, WIDTH, HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, result.Pixels.data());
  result.Stencil.resize(size_t(WIDTH) * HEIGHT);
  glReadPixels(0, 0, WIDTH, HEIGHT, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, result.Stencil.data());
  driver.endScene();
  result.RenderState = driver.getRenderState();
  result.FramebufferState = *driver.getFramebufferState();
  result.ShaderVariant = debugger::getShaderVariantSelector();
  result.AnalyzerOption = driver.getOption(EVDO_ANALYZER_CAPTURE);
  result.Viewport = driver.getViewPort();
  glGetIntegerv(GL_TRANSFORM_FEEDBACK_BINDING, &result.FeedbackObject);
  glGetIntegerv(GL_TRANSFORM_FEEDBACK_BUFFER_BINDING, &result.FeedbackBuffer);
  return result;
}

s32 counter(CGPUAnalyzer& analyzer, const CGPUAnalyzer::CDrawCall& drawCall, const char* name) {
  return drawCall.getValue(analyzer.registerCounter(name));
}

const u32 FLAGS = debugger::EGAF_TRIANGLES | debugger::EGAF_READ_FRAME_BUFFER;

void checkAnalysedFrame(u32 mode) {
  RunOnWindow([mode](CGLWindowWorld&, COpenGLDriver& driver, orvane::test::LogCapture&) {
    if (mode == 3) ASSERT_GT(driver.getDriverCaps().stencilBits, 2) << "the stencil mode needs three bits";
    const SScene scene(driver);
    ASSERT_NE(scene.Material, nullptr);
    const SFrameResult plain = drawFrame(driver, scene, 0, 0);
    const SFrameResult analysed = drawFrame(driver, scene, mode, FLAGS);
    std::printf("screenshot: %s\n", saveScreenshot("glGPUAnalyzer_mode" + std::to_string(mode) + ".ppm", WIDTH, HEIGHT).c_str());
    CGPUAnalyzer& analyzer = *driver.getGPUAnalyzer();
    ASSERT_EQ(analyzer.getState(), 2u);
    ASSERT_EQ(analyzer.getDrawCalls().size(), 3u);
    ASSERT_EQ(analyzer.getFrameBuffers().size(), 1u);
    EXPECT_EQ(analyzer.getFrameBuffers()[0]->getMode(), mode);

    struct SExpected {
      s32 Generated, Processed, Passed, Filled;
    };
    const s32 overlapAB = QUAD_A.pixels() + QUAD_B.pixels() - SQuad{-1, 1, 0, {}}.pixels();
    const SExpected expected[3] = {
        // A: drawn first on a cleared depth buffer; B takes the overlap.
        {QUAD_A.pixels(), QUAD_A.pixels(), QUAD_A.pixels(), QUAD_A.pixels() - overlapAB},
        // B: in front of everything.
        {QUAD_B.pixels(), QUAD_B.pixels(), QUAD_B.pixels(), QUAD_B.pixels()},
        // C: generated, then hidden by A's depth.
        {QUAD_C.pixels(), 0, 0, 0}};
    for (size_t i = 0; i < 3; ++i) {
      const CGPUAnalyzer::CDrawCall& drawCall = *analyzer.getDrawCalls()[i];
      SCOPED_TRACE("draw " + std::to_string(i + 1));
      EXPECT_EQ(counter(analyzer, drawCall, "fb_enable"), 1);
      EXPECT_EQ(counter(analyzer, drawCall, "fb_sample_generated"), expected[i].Generated);
      EXPECT_EQ(counter(analyzer, drawCall, "fb_sample_processed"), expected[i].Processed);
      EXPECT_EQ(counter(analyzer, drawCall, "fb_sample_passed"), expected[i].Passed);
      EXPECT_EQ(counter(analyzer, drawCall, "fb_sample_filled"), expected[i].Filled);
      EXPECT_EQ(counter(analyzer, drawCall, "cpu_primitive_count"), 2);
      EXPECT_EQ(counter(analyzer, drawCall, "cpu_viewport_w"), WIDTH);
      EXPECT_EQ(counter(analyzer, drawCall, "cpu_viewport_h"), HEIGHT);
      if (driver.queryFeature(EVDF_QUERY_TYPE0 + u32{EQT_SAMPLES_PASSED})) {
        EXPECT_EQ(counter(analyzer, drawCall, "gpu_sample_passed"), expected[i].Passed);
      }
      // Each quad lies wholly on the screen: both triangles' vertices are
      // caught and unclipped, C's too, though the depth test hides it.
      EXPECT_EQ(counter(analyzer, drawCall, "tfb_enable"), 1);
      EXPECT_EQ(counter(analyzer, drawCall, "gpu_primitive_written"), 2);
      EXPECT_EQ(counter(analyzer, drawCall, "tfb_vertex_written"), 6);
      EXPECT_EQ(counter(analyzer, drawCall, "tfb_vertex_unclipped"), 6);
    }
    // The screen's final image is the frame's picture.
    const CGPUAnalyzer::CFrameBuffer::SPlane& image = analyzer.getFrameBuffers()[0]->getPlane(0);
    ASSERT_EQ(image.Pixels.size(), analysed.Pixels.size());

    // The capture left the driver and the picture as a frame without it.
    EXPECT_EQ(analysed.Pixels, plain.Pixels);
    EXPECT_EQ(analysed.Stencil, plain.Stencil) << "the replays' stencil marks were taken back";
    EXPECT_TRUE(analysed.RenderState == plain.RenderState);
    EXPECT_TRUE(analysed.FramebufferState == plain.FramebufferState);
    EXPECT_EQ(analysed.ShaderVariant, plain.ShaderVariant);
    EXPECT_EQ(analysed.AnalyzerOption, plain.AnalyzerOption);
    EXPECT_EQ(analysed.Viewport, plain.Viewport);
    EXPECT_EQ(analysed.FeedbackObject, 0);
    EXPECT_EQ(analysed.FeedbackBuffer, 0);
    EXPECT_EQ(analysed.FeedbackObject, plain.FeedbackObject);
    EXPECT_EQ(analysed.FeedbackBuffer, plain.FeedbackBuffer);
    analyzer.reset();
    const SFrameResult after = drawFrame(driver, scene, 0, 0);
    EXPECT_EQ(after.Pixels, plain.Pixels);
  });
}

TEST(GLGPUAnalyzerGui, ColourModeCountsTheQuadsPixels) { checkAnalysedFrame(2); }

TEST(GLGPUAnalyzerGui, StencilModeCountsTheQuadsPixels) { checkAnalysedFrame(3); }

TEST(GLGPUAnalyzerGui, OcclusionQueryOfTheDrawMatchesTheAnalysis) {
  RunOnWindow([](CGLWindowWorld&, COpenGLDriver& driver, orvane::test::LogCapture&) {
    ASSERT_TRUE(driver.queryFeature(EVDF_QUERY_TYPE0 + u32{EQT_SAMPLES_PASSED}));
    const SScene scene(driver);
    ASSERT_NE(scene.Material, nullptr);
    // The request path: the scene's own mode and flags.
    EXPECT_TRUE(driver.requestGPUAnalysis(debugger::EGAF_TRIANGLES));
    drawFrame(driver, scene, 0, 0);
    CGPUAnalyzer& analyzer = *driver.getGPUAnalyzer();
    ASSERT_EQ(analyzer.getState(), 2u);
    ASSERT_EQ(analyzer.getDrawCalls().size(), 3u);
    const s32 analysed = counter(analyzer, *analyzer.getDrawCalls()[0], "gpu_sample_passed");
    EXPECT_EQ(counter(analyzer, *analyzer.getDrawCalls()[0], "fb_enable"), 0) << "no read_frame_buffer";
    EXPECT_EQ(counter(analyzer, *analyzer.getDrawCalls()[0], "tfb_enable"), 0) << "queries only: nothing caught";

    // The same first draw, on its own inside a query of the test's.
    ASSERT_TRUE(driver.beginScene(0));
    setIdentityTransforms(driver);
    driver.clearBuffers(ECB_COLOR | ECB_DEPTH | ECB_STENCIL);
    driver.setMaterial(scene.Material);
    IQueryPtr query;
    ASSERT_TRUE(driver.createQuery(query, EQT_SAMPLES_PASSED));
    driver.beginQuery(query.get());
    driver.drawPrimitives(scene.Quads[0].get(), CPrimitiveStream(0, 6, EPT_TRIANGLES));
    driver.endQuery(query.get());
    driver.endScene();
    EXPECT_EQ(analysed, s32(query->getResult()));
    EXPECT_EQ(analysed, QUAD_A.pixels());
  });
}

// A quad over clip space from (X0, Y0) to (X1, Y1) at depth 0, cut along
// the diagonal from (X1, Y0) to (X0, Y1): the first triangle holds the
// corner (X0, Y0), the second the corner (X1, Y1).
struct SCornerQuad {
  const char* Name;
  f32 X0, Y0, X1, Y1;
  s32 Unclipped;
};

CVertexStreamsPtr makeCornerQuad(IVideoDriver& driver, const SCornerQuad& quad) {
  const f32 x0 = quad.X0, y0 = quad.Y0, x1 = quad.X1, y1 = quad.Y1;
  const std::vector<f32> positions = {x0, y0, 0, x1, y0, 0, x0, y1, 0, x1, y0, 0, x1, y1, 0, x0, y1, 0};
  const std::vector<f32> colours(6 * 4, 1.0f);
  const IBufferPtr position = makeDataBuffer(driver, EBK_VERTEX_DATA, EBU_STATIC, positions);
  const IBufferPtr colour = makeDataBuffer(driver, EBK_VERTEX_DATA, EBU_STATIC, colours);
  return makeStreams(6, describeStream(position, EVAVT_FLOAT, 3, 12),
                     {{EVA_COLOR0, describeStream(colour, EVAVT_FLOAT, 4, 16)}});
}

// A vertex is unclipped when none of x, y, z is beyond |w| (w is 1 here); a
// triangle with one such vertex counts all three.
const SCornerQuad CORNER_QUADS[] = {
    {"on the screen", -0.5f, -0.5f, 0.5f, 0.5f, 6},
    // (0, 0) is on the screen; (3, 0), (3, 3) and (0, 3) are beyond it.
    {"over the upper right corner", 0.0f, 0.0f, 3.0f, 3.0f, 3},
    {"beyond the right edge", 1.5f, -0.5f, 3.0f, 0.5f, 0},
    // Only the upper bounds are tested: x = -3 is not beyond them.
    {"beyond the left edge", -3.0f, -0.5f, -1.5f, 0.5f, 6},
};

TEST(GLGPUAnalyzerGui, TransformFeedbackCatchesTheQuadsVerticesOnAndOffTheScreen) {
  RunOnWindow([](CGLWindowWorld&, COpenGLDriver& driver, orvane::test::LogCapture&) {
    ASSERT_TRUE(driver.queryFeature(TRANSFORM_FEEDBACK_FEATURE)) << "a 4.5 context has feedback objects";
    const CMaterialPtr material = makeProgramMaterial(driver, vertexColorProgram(driver));
    ASSERT_NE(material, nullptr);
    std::vector<CVertexStreamsPtr> quads;
    for (const SCornerQuad& quad : CORNER_QUADS) quads.push_back(makeCornerQuad(driver, quad));

    ASSERT_TRUE(driver.beginScene(0));
    CGPUAnalyzer::SFrameDesc desc;
    desc.Name = "FB";
    desc.Size = core::dimension2d<s32>(WIDTH, HEIGHT);
    desc.SubId = 0;
    driver.getGPUAnalyzer()->beginCapture(desc, 2, FLAGS);
    setIdentityTransforms(driver);
    driver.setClearColor(SColor(255, 0, 0, 0));
    driver.clearBuffers(ECB_COLOR | ECB_DEPTH | ECB_STENCIL);
    driver.setMaterial(material);
    for (const CVertexStreamsPtr& quad : quads) driver.drawPrimitives(quad.get(), CPrimitiveStream(0, 6, EPT_TRIANGLES));
    driver.flush(1);
    std::printf("screenshot: %s\n", saveScreenshot("glGPUAnalyzer_feedback.ppm", WIDTH, HEIGHT).c_str());
    driver.endScene();

    CGPUAnalyzer& analyzer = *driver.getGPUAnalyzer();
    ASSERT_EQ(analyzer.getDrawCalls().size(), std::size(CORNER_QUADS));
    for (size_t i = 0; i < std::size(CORNER_QUADS); ++i) {
      const SCornerQuad& quad = CORNER_QUADS[i];
      const CGPUAnalyzer::CDrawCall& drawCall = *analyzer.getDrawCalls()[i];
      SCOPED_TRACE(quad.Name);
      EXPECT_EQ(counter(analyzer, drawCall, "tfb_enable"), 1);
      // Transform feedback catches the primitives before they are clipped.
      EXPECT_EQ(counter(analyzer, drawCall, "gpu_primitive_written"), 2);
      EXPECT_EQ(counter(analyzer, drawCall, "tfb_vertex_written"), 6);
      EXPECT_EQ(counter(analyzer, drawCall, "tfb_vertex_unclipped"), quad.Unclipped);
    }
    GLint object = -1;
    glGetIntegerv(GL_TRANSFORM_FEEDBACK_BINDING, &object);
    EXPECT_EQ(object, 0);
  });
}

TEST(GLGPUAnalyzerGui, AContextWithoutTransformFeedbackObjectsCatchesNothing) {
  RunIsolated([] {
    // An OpenGL 3.3 context: transform feedback, but no feedback objects.
    struct SVersionOverride {
      SVersionOverride() { setenv("MESA_GL_VERSION_OVERRIDE", "3.3COMPAT", 1); }
      ~SVersionOverride() { unsetenv("MESA_GL_VERSION_OVERRIDE"); }
    } version;
    {
      orvane::test::LogCapture log;
      CGLWindowWorld world(WIDTH, HEIGHT);
      COpenGLDriver* driver = world.driver();
      ASSERT_NE(driver, nullptr);
      ASSERT_FALSE(driver->queryFeature(TRANSFORM_FEEDBACK_FEATURE));
      const SScene scene(*driver);
      ASSERT_NE(scene.Material, nullptr);
      const SFrameResult plain = drawFrame(*driver, scene, 0, 0);
      const SFrameResult analysed = drawFrame(*driver, scene, 2, FLAGS);
      CGPUAnalyzer& analyzer = *driver->getGPUAnalyzer();
      ASSERT_EQ(analyzer.getDrawCalls().size(), 3u);
      const s32 written = analyzer.registerCounter("tfb_vertex_written");
      for (const CGPUAnalyzer::CDrawCallPtr& drawCall : analyzer.getDrawCalls()) {
        EXPECT_EQ(counter(analyzer, *drawCall, "tfb_enable"), 0);
        EXPECT_LE(drawCall->getValues().size(), size_t(written)) << "no tfb_vertex_written value";
        EXPECT_EQ(drawCall->peekTransformFeedbackBuffer(), nullptr);
      }
      EXPECT_EQ(counter(analyzer, *analyzer.getDrawCalls()[1], "fb_sample_passed"), QUAD_B.pixels());
      EXPECT_EQ(analysed.Pixels, plain.Pixels);
    }
  });
}

}  // namespace
}  // namespace orvane::video::test
