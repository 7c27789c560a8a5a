// A small program for tracing draws: it starts the OpenGL driver in a window
// and draws scene by scene, each scene between two debug markers ("begin
// <scene>", "end <scene>") so that a trace of its GL calls can be cut into
// the calls of each scene. Exit status 0 when every scene ran.
#include "glDrawSupport.h"
#include "glTraceMarkers.h"
#include "glWindowSupport.h"
#include "orvane/debugger/viewOptions.h"
#include "tbx/core/assert.h"
#include "buildPaths.h"

namespace {

orvane::test::CTraceMarkers sMarkers;

}  // namespace

int main() {
  using namespace orvane::video;
  // The refused draw reports its range; nothing may wait for an answer.
  tbx::SetAssertBehaviour(tbx::ASSERT_BEHAVIOUR_NO_DIALOG);
  test::CGLWindowWorld world(64, 64);
  COpenGLDriver* driver = world.driver();
  if (!driver) return 2;
  if (!sMarkers.load()) return 3;
  const IShaderPtr program = test::loadBuiltinProgram(*driver, LANTHORN_SHADER_PAK, "Unlit Non Textured");
  const CMaterialPtr material = test::makeProgramMaterial(*driver, program);
  if (!material) return 4;

  const std::vector<orvane::f32> positions = {-0.9f, -0.9f, 0, 0.9f, -0.9f, 0, 0, 0.9f, 0, 0, 0.9f, 0};
  const IBufferPtr positionBuffer = test::makeDataBuffer(*driver, EBK_VERTEX_DATA, EBU_STATIC, positions);
  const CVertexStreamsPtr streams = test::makeStreams(4, test::describeStream(positionBuffer, EVAVT_FLOAT, 3, 12));
  const std::vector<orvane::u16> indices = {0, 1, 2, 1, 2, 3};
  const IBufferPtr indexBuffer = test::makeDataBuffer(*driver, EBK_INDEX_DATA, EBU_STATIC, indices);
  const CPrimitiveStream triangle(0, 3, EPT_TRIANGLES);

  if (!driver->beginScene(0)) return 5;
  driver->setMaterial(material);
  driver->drawPrimitives(streams.get(), triangle);
  sMarkers.scene("unchanged-draw", [&] { driver->drawPrimitives(streams.get(), triangle); });
  // Another material of the same program and values, then a moved draw.
  const CMaterialPtr twin = test::makeProgramMaterial(*driver, program);
  sMarkers.scene("twin-material-draw", [&] {
    driver->setMaterial(twin);
    driver->drawPrimitives(streams.get(), triangle);
  });
  orvane::core::matrix4 moved;
  moved.setTranslation(orvane::core::vector3df(0.25f, 0, 0));
  sMarkers.scene("moved-draw", [&] {
    driver->setTransform(ETS_WORLD, moved);
    driver->drawPrimitives(streams.get(), triangle);
  });
  // A material set and replaced by another before any draw: OpenGL hears
  // of the second program only; then the first again with nothing drawn.
  const IShaderPtr textured = test::loadBuiltinProgram(*driver, LANTHORN_SHADER_PAK, "Unlit Textured");
  const CMaterialPtr other = test::makeProgramMaterial(*driver, textured);
  if (!other) return 6;
  sMarkers.scene("replaced-before-draw", [&] {
    driver->setMaterial(other);
    driver->setMaterial(material);
    driver->drawPrimitives(streams.get(), triangle);
  });
  sMarkers.scene("switched-and-back", [&] {
    driver->setMaterial(other);
    driver->setMaterial(material);
  });
  driver->setTransform(ETS_WORLD, orvane::core::matrix4());
  driver->drawPrimitives(streams.get(), triangle);
  sMarkers.scene("one-instance", [&] { driver->drawPrimitives(streams.get(), triangle, 1); });
  sMarkers.scene("three-instances", [&] { driver->drawPrimitives(streams.get(), triangle, 3); });
  sMarkers.scene("indexed-from-buffer", [&] {
    driver->drawPrimitives(streams.get(), CPrimitiveStream(indexBuffer, 3, 3, 0, 4, EIT_16BIT, EPT_TRIANGLES));
  });

  static const orvane::u8 SKIP_DRAWS[] = {1, 0};
  orvane::debugger::setViewOptions(SKIP_DRAWS);
  sMarkers.scene("skip-draws", [&] { driver->drawPrimitives(streams.get(), triangle); });
  orvane::debugger::setViewOptions(nullptr);

  // Three vertices read from a buffer of two.
  const IBufferPtr shortBuffer = test::makeDataBuffer(*driver, EBK_VERTEX_DATA, EBU_STATIC, positions.data(), 24);
  const CVertexStreamsPtr shortStreams = test::makeStreams(3, test::describeStream(shortBuffer, EVAVT_FLOAT, 3, 12));
  driver->setOption(EVDO_VALIDATE_PRIMITIVES, true);
  sMarkers.scene("refused-by-validation", [&] { driver->drawPrimitives(shortStreams.get(), triangle); });
  sMarkers.scene("accepted-by-validation", [&] { driver->drawPrimitives(streams.get(), triangle); });
  driver->setOption(EVDO_VALIDATE_PRIMITIVES, false);
  driver->endScene();
  return 0;
}
