// A small program for tracing: it starts the OpenGL driver in a window and
// applies render states scene by scene, each scene between two debug markers
// ("begin <scene>", "end <scene>") so that a trace of its GL calls can be
// cut into the calls of each scene. Exit status 0 when every scene ran.
#include "glTraceMarkers.h"
#include "glWindowSupport.h"
#include "orvane/io/CMemoryReadFile.h"
#include "platform/gl.h"
#include "video/CGLSLShaderManager.h"

namespace {

using orvane::video::COpenGLDriver;
using orvane::video::SColor;
using orvane::video::SRenderState;

orvane::test::CTraceMarkers sMarkers;

template <typename Scene>
void scene(const char* name, Scene&& body) {
  sMarkers.scene(name, body);
}

}  // namespace

int main() {
  using namespace orvane::video;
  test::CGLWindowWorld world;
  COpenGLDriver* driver = world.driver();
  if (!driver) return 2;
  if (!sMarkers.load()) return 3;
  const SRenderState base;
  driver->applyRenderState(base);

  SRenderState busy = base;
  busy.BlendEnable = 1;
  busy.CullFaceEnable = 1;
  busy.StencilTestEnable = 1;
  busy.PolygonOffsetLineEnable = 1;
  busy.LineWidth = 2.0f;
  driver->applyRenderState(busy);
  scene("equal-passes", [&] { driver->applyRenderState(busy); });

  SRenderState depth = base;
  driver->applyRenderState(depth);
  depth.DepthTestEnable = 0;
  driver->applyRenderState(depth);
  depth.DepthFunc = ECF_GREATER;
  driver->applyRenderState(depth);
  depth.DepthTestEnable = 1;
  scene("depth-on-again", [&] { driver->applyRenderState(depth); });

  SRenderState offset = base;
  driver->applyRenderState(offset);
  offset.PolygonOffsetFillEnable = 1;
  scene("polygon-offset-fill", [&] { driver->applyRenderState(offset); });

  SRenderState blend = base;
  driver->applyRenderState(blend);
  blend.BlendEnable = 1;
  // Bytes from the lowest: red 0, green 0, blue 255, alpha 128.
  blend.BlendColor = SColor(0x80FF0000u);
  scene("blend-color", [&] { driver->applyRenderState(blend); });
  blend.BlendFactorSrcRGB = EBF_SRC_ALPHA;
  blend.BlendFactorDestRGB = EBF_ONE_MINUS_SRC_ALPHA;
  driver->applyRenderState(blend);
  driver->applyRenderState(base);
  scene("blend-on-again", [&] { driver->applyRenderState(blend); });
  scene("blend-same-again", [&] { driver->applyRenderState(blend); });
  driver->applyRenderState(base);

  SRenderState winding = base;
  winding.FrontFace = EFF_CW;
  driver->applyRenderState(winding);
  driver->setFlipFrontFace(true);
  winding.FrontFace = EFF_CCW;
  scene("flipped-front-face", [&] { driver->applyRenderState(winding); });
  driver->setFlipFrontFace(false);

  scene("restore", [&] { driver->restoreShadowState(); });

  // Rectangles of the 320 x 240 window: y counted from its bottom; the same
  // rectangle again, or an empty one, sends nothing.
  const orvane::core::rect<orvane::s32> area(10, 20, 110, 70);
  scene("viewport", [&] { driver->setViewPort(area); });
  scene("same-viewport", [&] { driver->setViewPort(area); });
  scene("empty-viewport", [&] { driver->setViewPort(orvane::core::rect<orvane::s32>(30, 30, 30, 90)); });
  scene("scissor", [&] { driver->setScissor(true, area); });
  scene("same-scissor", [&] { driver->setScissor(true, area); });
  driver->setScissor(false, area);

  // A thousand passes alternating two states that differ in the depth
  // function, through the shadow and sent whole.
  SRenderState first = base;
  SRenderState second = base;
  second.DepthFunc = ECF_LESS;
  driver->applyRenderState(first);
  scene("alternating", [&] {
    for (int pass = 0; pass < 1000; ++pass) driver->applyRenderState(pass % 2 ? second : first);
  });
  scene("every-value", [&] {
    for (int pass = 0; pass < 1000; ++pass)
      test::sendEveryRenderStateValue(driver->getFunctions(), pass % 2 ? second : first);
  });
  glFinish();
  // The same program asked for twice: the second request finds it cached.
  {
    static const char VERTEX[] =
        "attribute vec4 Vertex;\nuniform mat4 WorldViewProjectionMatrix;\n"
        "void main() { gl_Position = WorldViewProjectionMatrix * Vertex; }\n";
    static const char FRAGMENT[] = "void main() { gl_FragColor = vec4(1.0); }\n";
    orvane::io::IReadFilePtr vertexFile =
        new orvane::io::CMemoryReadFile(const_cast<char*>(VERTEX), sizeof(VERTEX) - 1, "t.vert", false);
    orvane::io::IReadFilePtr fragmentFile =
        new orvane::io::CMemoryReadFile(const_cast<char*>(FRAGMENT), sizeof(FRAGMENT) - 1, "t.frag", false);
    ICodeShaderManager::SCodeDescription vertex;
    vertex.SourceFile = "t.vert";
    ICodeShaderManager::SCodeDescription fragment;
    fragment.SourceFile = "t.frag";
    ICodeShaderManager* shaders = driver->getShaderManager();
    IShaderPtr first;
    IShaderPtr second;
    scene("shader-first-request",
          [&] { first = shaders->getShader(vertex, fragment, false, 7, vertexFile.get(), fragmentFile.get()); });
    scene("shader-second-request",
          [&] { second = shaders->getShader(vertex, fragment, false, 7, vertexFile.get(), fragmentFile.get()); });
    if (!first || first != second) return 4;
  }
  return 0;
}
