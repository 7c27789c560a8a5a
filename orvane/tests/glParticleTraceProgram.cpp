// A small program for tracing particle draws: it starts the OpenGL driver in
// a window and draws billboard systems scene by scene, each scene between two
// debug markers ("begin <scene>", "end <scene>"), so that a trace of its GL
// calls shows the draw calls each way of drawing particles sends. Exit status
// 0 when every scene ran.
#include <memory>
#include <vector>

#include "glDrawSupport.h"
#include "glTraceMarkers.h"
#include "glWindowSupport.h"
#include "orvane/engineStartCounting.h"
#include "particleSystemTestSupport.h"
#include "tbx/core/assert.h"

namespace {

using orvane::collada::ps::CRenderDataStep;
using orvane::collada::ps::SParticle;
using orvane::collada::ps::test::CParticleSystemDriver;

orvane::test::CTraceMarkers sMarkers;

constexpr orvane::u32 kPosTexColor =
    (1u << orvane::video::EVA_POSITION) | (1u << orvane::video::EVA_TEXCOORD0) | (1u << orvane::video::EVA_COLOR0);
// Billboards with a centre vertex: another vertex format.
constexpr orvane::u32 kWithNormal = kPosTexColor | (1u << orvane::video::EVA_NORMAL);

// A billboard system of that format drawing with the material, batched or
// not, with n particles in a row at height y.
std::unique_ptr<CParticleSystemDriver> makeSystem(orvane::u32 mask, const orvane::video::CMaterialPtr& material,
                                                  bool batching, orvane::u32 n, float y) {
  auto d = std::make_unique<CParticleSystemDriver>();
  d->param<orvane::video::CMaterialPtr>(91) = material;
  d->param<orvane::s32>(3) = 0;
  d->param<orvane::u32>(96) = mask;
  d->param<orvane::u32>(14) = n;
  d->param<orvane::u8>(94) = batching ? 1 : 0;
  d->param<orvane::s32>(2) = 0;  // drawn in list order
  d->system->reset();
  orvane::collada::ps::CParticleSystemManager::getInstance().reserveCapacity(d->system, n);
  d->system->setParticleCount(n);
  for (orvane::u32 i = 0; i < n; ++i) {
    SParticle& p = *d->system->particles[i];
    p = SParticle();
    p.position.set(-0.8f + 0.2f * static_cast<float>(i), y, 0);
    p.size.set(0.05f, 0.05f, 1);
  }
  return d;
}

// A system without batching, drawn from its own streams.
bool drawOwnStreams(orvane::video::IVideoDriver& driver, CRenderDataStep& step) {
  if (step.beginDraw() != CRenderDataStep::kDrawable || !step.bakeForDraw()) return false;
  driver.setMaterial(step.material);
  driver.drawPrimitives(step.vertexStreams.get(), step.primitiveStream);
  step.endDraw();
  return true;
}

int run() {
  using namespace orvane::video;
  test::CGLWindowWorld world(64, 64);
  COpenGLDriver* driver = world.driver();
  if (!driver) return 2;
  if (!sMarkers.load()) return 3;
  const CMaterialPtr material = test::makeProgramMaterial(*driver, test::vertexColorProgram(*driver));
  if (!material) return 4;

  // Two batched systems of one format and material, then the same two and a
  // system of another format drawn between them.
  const auto lower = makeSystem(kPosTexColor, material, true, 5, -0.5f);
  const auto upper = makeSystem(kPosTexColor, material, true, 5, 0.5f);
  const auto between = makeSystem(kWithNormal, material, true, 5, 0.0f);
  if (lower->system->poolEntry < 0 || lower->system->poolEntry != upper->system->poolEntry ||
      between->system->poolEntry == lower->system->poolEntry)
    return 5;
  // Two systems without batching, each with its dedicated buffer.
  const auto left = makeSystem(kPosTexColor, material, false, 3, -0.25f);
  const auto right = makeSystem(kPosTexColor, material, false, 3, 0.25f);
  if (!left->system->dedicatedBuffer || !right->system->dedicatedBuffer) return 6;

  if (!driver->beginScene(0)) return 7;
  test::setIdentityTransforms(*driver);
  int status = 0;
  sMarkers.scene("two-batched-systems", [&] {
    if (!orvane::collada::ps::test::drawParticleFrame({lower->system, upper->system})) status = 8;
  });
  sMarkers.scene("another-format-between", [&] {
    if (!orvane::collada::ps::test::drawParticleFrame({lower->system, between->system, upper->system})) status = 9;
  });
  sMarkers.scene("batching-off", [&] {
    if (!drawOwnStreams(*driver, *left->system) || !drawOwnStreams(*driver, *right->system)) status = 10;
  });
  driver->endScene();
  return status;
}

}  // namespace

int main() {
  tbx::SetAssertBehaviour(tbx::ASSERT_BEHAVIOUR_NO_DIALOG);
  orvane::startEngine();
  const int status = run();
  orvane::stopEngine();
  return status;
}
