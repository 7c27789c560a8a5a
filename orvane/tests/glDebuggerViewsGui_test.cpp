// The engine debugger's GPU views on a real context (Mesa's software
// renderer in a 64 x 64 window), set by a loopback client: the white clear
// before the first draw of the drawing modes, the wireframe of mode 4, the
// one-pixel viewport, the skipped draw of a draw range, and the compiler's
// log of the debug shader. Every test runs in a child process of its own.
#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engineEventsClient.h"
#include "glDrawSupport.h"
#include "glIsolatedRun.h"
#include "orvane/debugger/viewOptions.h"
#include "platform/gl.h"

namespace orvane::video::test {
namespace {

constexpr s32 VIEWS_SIZE = 64;
using ViewPixel = std::array<u8, 4>;
constexpr ViewPixel WHITE_PIXEL = {255, 255, 255, 255};
constexpr ViewPixel BLACK_PIXEL = {0, 0, 0, 255};
constexpr ViewPixel RED_PIXEL = {255, 0, 0, 255};

std::vector<u8> viewWords(std::initializer_list<u32> values) {
  std::vector<u8> out;
  for (u32 value : values) tbx_test::PutLe32(out, value);
  return out;
}

void putViewText(std::vector<u8>& out, const std::string& text) {
  out.insert(out.end(), text.begin(), text.end());
  out.push_back(0);
}

// A window's driver read by an engine debugger whose loopback client
// completed the handshake.
class CViewsWindow {
 public:
  CViewsWindow() : mWorld(VIEWS_SIZE, VIEWS_SIZE) {
    if (COpenGLDriver* driver = mWorld.driver()) {
      mDriver = driver;
      mEvents.engineDebugger().useEngine(driver, nullptr);
      mMaterial = makeProgramMaterial(*driver, vertexColorProgram(*driver));
    }
  }
  ~CViewsWindow() { getDebugger().useEngine(nullptr, nullptr); }
  CViewsWindow(const CViewsWindow&) = delete;
  CViewsWindow& operator=(const CViewsWindow&) = delete;

  bool ready() const { return mDriver && mMaterial; }
  COpenGLDriver& driver() { return *mDriver; }
  debugger::CDebugger& getDebugger() { return mEvents.engineDebugger(); }
  std::vector<tbx_test::Frame> send(u32 command, const std::vector<u8>& body = {}) {
    return tbx_test::Exchange(mEvents.client(), {tbx_test::MakeFrame("ORVANE", command, body)});
  }
  // Command 20: the default view with its draw range, no scope filter.
  void setDefaultView(u32 mode, bool noDraw, bool noRaster, u32 firstDraw = 0, u32 lastDraw = 1000000) {
    send(20, viewWords({mode, 0, noDraw, noRaster, 0, firstDraw, lastDraw, 0, 0}));
  }
  // A frame begins: the debugger's update, then the scene cleared black.
  void beginFrame() {
    getDebugger().Update();
    ASSERT_TRUE(mDriver->beginScene(0));
    mDriver->setClearColor(SColor(255, 0, 0, 0));
    mDriver->clearBuffers(ECB_COLOR | ECB_DEPTH);
    setIdentityTransforms(*mDriver);
    mDriver->setMaterial(mMaterial);
  }
  // Rectangles of clip-space corners (x0, y0, x1, y1), each its own draw,
  // in one colour.
  void drawRectangle(f32 x0, f32 y0, f32 x1, f32 y1, SColor colour = SColor(255, 255, 0, 0)) {
    const std::vector<f32> positions = {x0, y0, 0, x1, y0, 0, x1, y1, 0, x0, y0, 0, x1, y1, 0, x0, y1, 0};
    std::vector<u8> colours;
    for (int v = 0; v < 6; ++v)
      colours.insert(colours.end(), {u8(colour.getRed()), u8(colour.getGreen()), u8(colour.getBlue()), u8(255)});
    const IBufferPtr positionBuffer = makeDataBuffer(*mDriver, EBK_VERTEX_DATA, EBU_STATIC, positions);
    const IBufferPtr colourBuffer = makeDataBuffer(*mDriver, EBK_VERTEX_DATA, EBU_STATIC, colours);
    const CVertexStreamsPtr streams = makeStreams(6, describeStream(positionBuffer, EVAVT_FLOAT, 3, 12),
                                                  {{EVA_COLOR0, describeStream(colourBuffer, EVAVT_UBYTE, 4, 4)}});
    mDriver->drawPrimitives(streams.get(), CPrimitiveStream(0, 6, EPT_TRIANGLES));
  }
  void finish(const std::string& screenshot) {
    mDriver->flush(1);
    glFinish();
    saveScreenshot(screenshot, VIEWS_SIZE, VIEWS_SIZE);
  }

 private:
  CGLWindowWorld mWorld;
  COpenGLDriver* mDriver = nullptr;
  orvane::test::CEngineEventsClient mEvents;
  CMaterialPtr mMaterial;
};

// (x, y) in GL's window coordinates, row 0 at the bottom.
ViewPixel viewPixelAt(s32 x, s32 y) {
  ViewPixel pixel{};
  glFinish();
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
  return pixel;
}

// The window pixel under a clip-space point.
ViewPixel viewPixelAtClip(f32 x, f32 y) {
  return viewPixelAt(s32((x + 1.0f) * 0.5f * VIEWS_SIZE), s32((y + 1.0f) * 0.5f * VIEWS_SIZE));
}

std::vector<ViewPixel> allViewPixels() {
  std::vector<u8> bytes(size_t(VIEWS_SIZE) * VIEWS_SIZE * 4);
  glFinish();
  glReadPixels(0, 0, VIEWS_SIZE, VIEWS_SIZE, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
  std::vector<ViewPixel> pixels(size_t(VIEWS_SIZE) * VIEWS_SIZE);
  std::memcpy(pixels.data(), bytes.data(), bytes.size());
  return pixels;
}

template <typename Body>
void runOnViewsWindow(Body body) {
  RunIsolated([&] {
    // Mesa answers a compile of a text it has cached as a success, whatever
    // the stage: every compile here is a real one.
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    CViewsWindow window;
    ASSERT_TRUE(window.ready()) << "no OpenGL driver or vertex-colour program on the window";
    body(window);
    // The next frame puts every switch back.
    window.setDefaultView(0, false, false);
    window.getDebugger().Update();
  });
}

TEST(GLDebuggerViewsGui, ModesOneToFourClearTheTargetToWhiteBeforeItsFirstDraw) {
  runOnViewsWindow([](CViewsWindow& window) {
    COpenGLDriver& driver = window.driver();
    for (u32 mode : {0u, 1u, 2u, 3u, 4u}) {
      window.setDefaultView(mode, false, false);
      window.beginFrame();
      window.drawRectangle(-0.3f, -0.3f, 0.3f, 0.3f);
      window.finish("GLDebuggerViewsGui.Mode" + std::to_string(mode) + ".ppm");
      // The corner no draw touched shows the clear: black as the frame
      // cleared it without a drawing mode, white before the first draw of one.
      EXPECT_EQ(viewPixelAt(0, 0), mode == 0 ? BLACK_PIXEL : WHITE_PIXEL) << "mode " << mode;
      driver.endScene();
    }
  });
}

TEST(GLDebuggerViewsGui, TheWhiteClearComesOnlyBeforeTheFirstDrawOfEachTarget) {
  runOnViewsWindow([](CViewsWindow& window) {
    COpenGLDriver& driver = window.driver();
    // Mode 2 multiplies what lies under a draw by (204, 0, 0).
    window.setDefaultView(2, false, false);
    window.beginFrame();
    window.drawRectangle(-0.9f, -0.3f, -0.3f, 0.3f);
    window.drawRectangle(0.3f, -0.3f, 0.9f, 0.3f);
    window.finish("GLDebuggerViewsGui.TwoDrawsInModeTwo.ppm");
    EXPECT_EQ(viewPixelAtClip(-0.6f, 0.0f), (ViewPixel{204, 0, 0, 0})) << "the second draw cleared nothing";
    EXPECT_EQ(viewPixelAtClip(0.6f, 0.0f), (ViewPixel{204, 0, 0, 0}));
    EXPECT_EQ(viewPixelAt(0, 0), WHITE_PIXEL);

    // A pushed target gets its own clear before its first draw.
    IRenderTargetPtr target;
    ASSERT_TRUE(driver.createRenderTarget(target, core::dimension2d<s32>(16, 16), EPF_R8G8B8A8, EMM_NONE));
    driver.pushRenderTarget(target);
    driver.setClearColor(SColor(255, 0, 0, 0));
    driver.clearBuffers(ECB_COLOR);
    window.drawRectangle(-0.3f, -0.3f, 0.3f, 0.3f);
    driver.flush(1);
    EXPECT_EQ(viewPixelAt(0, 0), WHITE_PIXEL) << "the pushed target's corner";
    EXPECT_EQ(viewPixelAt(8, 8), (ViewPixel{204, 0, 0, 0}));
    driver.popRenderTarget();
    driver.endScene();
  });
}

TEST(GLDebuggerViewsGui, ModeFourDrawsWireframeWithBothPolygonModesLine) {
  runOnViewsWindow([](CViewsWindow& window) {
    COpenGLDriver& driver = window.driver();
    window.setDefaultView(4, false, false);
    window.beginFrame();
    window.drawRectangle(-0.8f, -0.8f, 0.8f, 0.8f);
    driver.flush(1);
    // The state of the draw is still OpenGL's: both faces drawn as lines.
    GLint modes[2] = {0, 0};
    glGetIntegerv(GL_POLYGON_MODE, modes);
    EXPECT_EQ(modes[0], GL_LINE);
    EXPECT_EQ(modes[1], GL_LINE);
    window.finish("GLDebuggerViewsGui.ModeFourWireframe.ppm");
    // The inside of each triangle stays as cleared; only the edges (and the
    // diagonal the two share) are drawn.
    EXPECT_EQ(viewPixelAtClip(-0.4f, 0.3f), WHITE_PIXEL);
    EXPECT_EQ(viewPixelAtClip(0.4f, -0.3f), WHITE_PIXEL);
    size_t drawn = 0;
    for (const ViewPixel& pixel : allViewPixels()) drawn += pixel != WHITE_PIXEL ? 1 : 0;
    // The filled rectangle would cover 51 x 51 pixels; its outline (and the
    // diagonal of its two triangles) a few hundred.
    EXPECT_GT(drawn, 150u);
    EXPECT_LT(drawn, 600u);
    driver.endScene();
  });
}

TEST(GLDebuggerViewsGui, NoRasterDrawsIntoOnePixelAtTheViewportOrigin) {
  runOnViewsWindow([](CViewsWindow& window) {
    COpenGLDriver& driver = window.driver();
    window.setDefaultView(0, false, true);
    window.beginFrame();
    window.drawRectangle(-0.8f, -0.8f, 0.8f, 0.8f);
    window.finish("GLDebuggerViewsGui.NoRaster.ppm");
    size_t red = 0;
    for (const ViewPixel& pixel : allViewPixels()) red += pixel == RED_PIXEL ? 1 : 0;
    EXPECT_EQ(red, 1u);
    // The viewport's origin is its upper-left corner: GL's top row.
    EXPECT_EQ(viewPixelAt(0, VIEWS_SIZE - 1), RED_PIXEL);
    driver.endScene();

    // Without the switch the next frame draws the whole rectangle again.
    window.setDefaultView(0, false, false);
    window.beginFrame();
    window.drawRectangle(-0.8f, -0.8f, 0.8f, 0.8f);
    window.finish("GLDebuggerViewsGui.RasterBack.ppm");
    EXPECT_EQ(viewPixelAtClip(0.0f, 0.0f), RED_PIXEL);
    EXPECT_EQ(viewPixelAtClip(0.5f, -0.5f), RED_PIXEL);
    driver.endScene();
  });
}

TEST(GLDebuggerViewsGui, ADrawRangeOfFiveWithNoDrawSkipsTheSixthDraw) {
  runOnViewsWindow([](CViewsWindow& window) {
    COpenGLDriver& driver = window.driver();
    window.setDefaultView(0, true, false, 5, 5);
    for (int frame = 0; frame < 2; ++frame) {
      window.beginFrame();
      for (int i = 0; i < 10; ++i) window.drawRectangle(-0.95f + 0.19f * i, -0.5f, -0.8f + 0.19f * i, 0.5f);
      window.finish("GLDebuggerViewsGui.SixthDrawSkipped.ppm");
      for (int i = 0; i < 10; ++i)
        EXPECT_EQ(viewPixelAtClip(-0.875f + 0.19f * i, 0.0f), i == 5 ? BLACK_PIXEL : RED_PIXEL)
            << "draw " << i << " of frame " << frame;
      driver.endScene();
    }
  });
}

// ---- the debug shader ----

// Each compiles as its own stage only: derivatives are the fragment
// stage's, attributes the vertex stage's.
constexpr const char* FRAGMENT_SOURCE = "void main() { gl_FragColor = vec4(dFdx(gl_FragCoord.x)); }\n";
constexpr const char* VERTEX_SOURCE = "attribute vec4 position;\nvoid main() { gl_Position = position; }\n";

TEST(GLDebuggerViewsGui, Command28CompilesForTheProfileStageAndAnswersTheCompilerLog) {
  runOnViewsWindow([](CViewsWindow& window) {
    const struct {
      const char* profile;
      const char* source;
      bool compiles;
    } cases[] = {
        {"GLSL ES Fragment", FRAGMENT_SOURCE, true}, {"GLSL ES Fragment", VERTEX_SOURCE, false},
        {"ps_2_0", FRAGMENT_SOURCE, true},           {"vs_2_0", VERTEX_SOURCE, true},
        {"vs_2_0", FRAGMENT_SOURCE, false},          {"GLSL ES Vertex", "void main() { oops }\n", false},
    };
    u32 request = 40;
    for (const auto& c : cases) {
      std::vector<u8> body = viewWords({++request});
      putViewText(body, c.profile);
      putViewText(body, c.source);
      const std::vector<tbx_test::Frame> sent = window.send(28, body);
      ASSERT_EQ(sent.size(), 1u) << c.profile;
      EXPECT_EQ(sent[0].type, 67u);
      tbx::debugger::PacketReader reader(sent[0].body.data(), u32(sent[0].body.size()));
      EXPECT_EQ(reader.ReadUInt32(), request);
      const std::string log = reader.ReadString();
      EXPECT_EQ(reader.Available(), 0u);
      // A failed compile says why; a clean one has nothing to say of errors.
      if (c.compiles)
        EXPECT_EQ(log.find("error"), std::string::npos) << c.profile << ": " << log;
      else
        EXPECT_NE(log.find("error"), std::string::npos) << c.profile << ": " << log;
    }
  });
}

}  // namespace
}  // namespace orvane::video::test
