// The render-target manager's outputs on a real context (Mesa's software
// renderer in an SDL window): a declared output with a texture colour
// attachment and a 16-bit depth render buffer is a complete frame buffer,
// also after the screen-size rebuild made new attachments for it.
#include <gtest/gtest.h>

#include "commonExtend/CRTMgr.h"
#include "extTestSupport.h"
#include "glWindowSupport.h"

namespace orvane::video::test {
namespace {

GLenum frameBufferStatusOf(COpenGLDriver& driver, const IRenderTargetPtr& target) {
  driver.pushRenderTarget(target);
  target->bind();
  const GLenum status = driver.getFunctions().pGlCheckFramebufferStatus(GL_FRAMEBUFFER);
  driver.popRenderTarget();
  driver.getWindowTarget()->bind();
  return status;
}

TEST(RenderTargetManagerGui, ADeclaredOutputIsACompleteFrameBufferAlsoAfterAResize) {
  runOnGLWindow([](COpenGLDriver& driver, orvane::test::LogCapture&, CGLWindowWorld&) {
    comext::CRTMgr manager(&driver);
    manager.setScreenSize(320, 240);
    const std::string body =
        "<group name=\"RTA_SceneColor\"><string name=\"RTA_SizeLayout\" value=\"EST_ScreenSize\" />"
        "<string name=\"RTA_PixelFormat\" value=\"EPF_R8G8B8A8\" /><string name=\"RTA_Type\" "
        "value=\"ERTAT_TEXTURE\" />"
        "<string name=\"RTA_Clamp\" value=\"ETC_CLAMP_TO_EDGE\" /><string name=\"RTA_MinFilter\" "
        "value=\"ETFT_LINEAR\" />"
        "<string name=\"RTA_MaxFilter\" value=\"ETFT_LINEAR\" /></group>"
        "<group name=\"RTA_SceneDepth\"><string name=\"RTA_SizeLayout\" value=\"EST_ScreenSize\" />"
        "<string name=\"RTA_PixelFormat\" value=\"EPF_DEPTH16\" />"
        "<string name=\"RTA_Type\" value=\"ERTAT_RENDER_BUFFER\" /></group>"
        "<group name=\"RTO_Scene\"><string name=\"RTO_ColorName\" value=\"RTA(SceneColor)\" />"
        "<string name=\"RTO_DepthName\" value=\"RTA(SceneDepth)\" /></group>";
    ASSERT_TRUE(
        manager.loadConfiguration(ext_test::readFileOf(ext_test::paramSetFileOf(body), "RenderTargets.xml")));
    const IRenderTargetPtr first = manager.getRenderTarget("Scene");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(frameBufferStatusOf(driver, first), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));

    manager.setScreenSize(200, 100);
    manager.onScreenResize();
    const IRenderTargetPtr rebuilt = manager.getRenderTarget("Scene");
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_NE(rebuilt, first);
    EXPECT_EQ(rebuilt->getSize(), core::dimension2d<s32>(200, 100));
    EXPECT_EQ(frameBufferStatusOf(driver, rebuilt), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
  });
}

}  // namespace
}  // namespace orvane::video::test
