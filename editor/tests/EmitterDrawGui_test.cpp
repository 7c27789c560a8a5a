// An emitter of quads simulated and drawn by an editor scene manager on the
// OpenGL driver (Mesa's software renderer in the engine's test window) with
// the built-in "Unlit Textured Blend": one draw call in the driver's frame
// statistics, and every particle where the read-back shows green.
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Orvane/CustomSceneManager.h"
#include "ParticlesSystem/EmitterInstance.h"
#include "emitterTestSupport.h"
#include "glWindowSupport.h"
#include "buildPaths.h"

namespace emitter_draw_gui_test {

using orvane::core::vector3df;

// Must match the viewport and the frame size passed to the draw, because WindowPixelOf scales by
// these values.
constexpr int kWidth = 320;
constexpr int kHeight = 240;

// The window pixel (from the bottom-left) a world point lands on.
std::array<int, 2> WindowPixelOf(const orvane::scene::CCameraSceneNode& camera, const vector3df& point) {
  // Dividing by w gives -1 to 1 across the view, which is then scaled to pixels: x / w = 0 lands
  // on column 160, and -1 on column 0. The cast drops the fraction. The point must lie in front of
  // the camera and inside the view, since exactly 1 would already give column 320, one past the
  // last.
  float clip[4];
  camera.getViewFrustum().m_matrices[orvane::scene::SViewFrustum::ETS_VIEW_PROJECTION].transformVect(clip,
                                                                                                     point);
  return {static_cast<int>((clip[0] / clip[3] + 1) / 2 * kWidth),
          static_cast<int>((clip[1] / clip[3] + 1) / 2 * kHeight)};
}

// glReadPixels counts rows from the bottom, as WindowPixelOf does, so no flip is needed. Alpha is
// read but left out of the result.
std::array<unsigned char, 3> ReadWindowPixel(const std::array<int, 2>& at) {
  unsigned char pixel[4] = {};
  glReadPixels(at[0], at[1], 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  return {pixel[0], pixel[1], pixel[2]};
}

// A 2 x 2 texture of opaque green.
orvane::video::ITexturePtr MakeGreenTexture(orvane::video::IVideoDriver& driver) {
  orvane::video::STextureDesc desc;
  desc.PixelFormat = orvane::video::EPF_R8G8B8A8;
  desc.Width = 2;
  desc.Height = 2;
  orvane::video::ITexturePtr texture = driver.createTexture("green", desc);
  if (!texture) return nullptr;
  // Four texels of four bytes each. As they are all alike, neither filtering nor the orientation
  // of the texture coordinates can change the sampled colour.
  const unsigned char texels[16] = {0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255};
  void* level = texture->lock(1, 0, 0);
  if (level == nullptr) return nullptr;
  std::memcpy(level, texels, sizeof(texels));
  texture->unlock();
  return texture;
}

TEST(EmitterDrawGui, QuadsOfAnEmitterShowWithOneDrawCall) {
  orvane::video::test::runOnGLWindow([](orvane::video::COpenGLDriver& driver, orvane::test::LogCapture&,
                                        orvane::video::test::CGLWindowWorld&) {
    // A failed ASSERT returns from this lambda only, which skips the rest of the body.
    ASSERT_TRUE(driver.getDevice()->getFileSystem()->addZipFileArchive(LANTHORN_SHADER_PAK));
    CCustomSceneManagerPtr scene(new CCustomSceneManager(&driver, nullptr, new CEditorCuller()));
    orvane::scene::CCameraSceneNodePtr camera(
        new orvane::scene::CCameraSceneNode(-1, vector3df(0.0f, -10.0f, 0.0f), vector3df(0.0f, 0.0f, 0.0f)));
    // The camera looks along +Y, so an up vector on the Y axis would be parallel to the view; Z up
    // makes X and Z the screen axes.
    camera->setUpVector(vector3df(0.0f, 0.0f, 1.0f));
    scene->getRootSceneNode()->addChild(camera.get());
    scene->setActiveCamera(camera);

    // Still particles of 0.3 x 0.3 spread over a wall 6 wide and 4 high facing the camera.
    const cindel::CEmitterInstancePtr emitter = emitter_test_support::MakeEditorEmitter();
    scene->getRootSceneNode()->addChild(emitter.get());
    emitter->createRenderData();
    const orvane::video::CMaterialPtr material = emitter->getMaterial(0);
    ASSERT_TRUE(material);
    EXPECT_STREQ(material->getMaterialRenderer()->getName(), "Unlit Textured Blend");
    const orvane::video::ITexturePtr green = MakeGreenTexture(driver);
    ASSERT_TRUE(green);
    ASSERT_TRUE(material->setParameter(material->getParameterID("DiffuseMap"), 0, green));
    // The box has no depth in Y, so particles are born in the plane through the camera's target,
    // 10 units from the eye.
    emitter->setShape(cindel::IEmitterShapePtr(
        new cindel::CEmitter_Box(orvane::core::aabbox3df(-3.0f, 0.0f, -2.0f, 3.0f, 0.0f, 2.0f))));
    emitter->setDirection(vector3df(0.0f, 0.0f, 0.0f));
    emitter->setParticleWidth(0.3f);
    emitter->setParticleHeight(0.3f);
    // Equal minimum and maximum leave no spread in the rate. Ten steps of 16 ms at 300 a second
    // come to about 48 particles, well above the 20 required below, and a life of 60000 ms
    // outlasts the 160 ms simulated.
    emitter->setMinParticlesPerSecond(300);
    emitter->setMaxParticlesPerSecond(300);
    emitter->setMinLifeTime(60000);
    emitter->setMaxLifeTime(60000);
    for (int frame = 0; frame < 10; ++frame) emitter->onAnimate(16.0f);
    ASSERT_GE(emitter->getParticleCount(), 20);
    scene->getRootSceneNode()->refreshAbsoluteTransformation(true, true);

    driver.setViewPort(orvane::core::rect<orvane::s32>(0, 0, kWidth, kHeight));
    ASSERT_TRUE(orvane::video::test::drawClearedFrame(
        driver, [&] { scene->drawAll(); }, "EmitterDrawGui.QuadsOfAnEmitter.ppm", kWidth, kHeight));
    const std::array<unsigned char, 3> greenPixel = {0, 255, 0};
    const std::array<unsigned char, 3> black = {0, 0, 0};
    for (int i = 0; i < emitter->getParticleCount(); ++i) {
      // Nothing animates the emitter after the draw, so these are still the drawn positions.
      // Overlapping quads do no harm, as each is the same green.
      const vector3df at = emitter->getParticles()[i].position;
      EXPECT_EQ(ReadWindowPixel(WindowPixelOf(*camera, at)), greenPixel)
          << "particle " << i << " at " << at.X << ", " << at.Y << ", " << at.Z;
    }
    // Beyond the wall nothing is drawn.
    EXPECT_EQ(ReadWindowPixel({2, 2}), black);
    // The topmost quad can reach only z = 2 + 0.15, so z = 3 is clear of the wall.
    EXPECT_EQ(ReadWindowPixel(WindowPixelOf(*camera, vector3df(0.0f, 0.0f, 3.0f))), black);
    // The frame is closed only after the pixel reads, since a buffer swap may leave the back
    // buffer undefined.
    ASSERT_TRUE(driver.endScene());
    EXPECT_EQ(driver.getDrawCallCount(0xF), 1u) << "every particle in one draw call";
  });
}

}  // namespace emitter_draw_gui_test
