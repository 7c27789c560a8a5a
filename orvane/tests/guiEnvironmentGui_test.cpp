// The GUI environment drawn by the OpenGL driver on a window: a bordered,
// filled static text of three wrapped lines in the built-in font, and the
// tooltip the pointer resting over it launches. A screenshot shows them.
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "glIsolatedRun.h"
#include "glWindowSupport.h"
#include "gui/CGUIEnvironment.h"
#include "logCapture.h"
#include "orvane/gui/IGUIStaticText.h"
#include "orvane/os.h"
#include "buildPaths.h"

namespace orvane::gui {
namespace {

using Rect = core::rect<s32>;
using video::SColor;
using video::test::CGLWindowWorld;
using video::test::RunOnWindow;

const SColor ENVIRONMENT_CLEAR(255, 40, 40, 40);
const SColor FILL(255, 30, 60, 120);
const SColor INK(255, 255, 220, 0);

TEST(GUIEnvironmentGui, AWrappedStaticTextAndItsTooltipReachTheWindow) {
  RunOnWindow([](CGLWindowWorld&, video::COpenGLDriver& driver, orvane::test::LogCapture&) {
    ASSERT_TRUE(driver.getDevice()->getFileSystem()->addZipFileArchive(LANTHORN_SHADER_PAK));
    boost::intrusive_ptr<CGUIEnvironment> environment(new CGUIEnvironment(nullptr, &driver, nullptr));
    IGUIFontPtr font = environment->getBuiltInFont();
    ASSERT_TRUE(font);
    // Three words, each fitting the width alone and no two together.
    const wchar_t* const words[] = {L"Lanthorn", L"harbour", L"labels"};
    s32 widest = 0;
    for (const wchar_t* word : words) widest = std::max(widest, s32(font->getDimension(word).Width));
    const Rect box(20, 20, 20 + widest + 6 + 4, 90);
    IGUIStaticTextPtr text =
        environment->addStaticText(L"Lanthorn harbour labels", box, true, true, nullptr, 1, true);
    text->setBackgroundColor(FILL);
    text->setOverrideColor(INK);
    text->setToolTipText(L"Three lines in the built-in font");
    ASSERT_EQ(static_cast<CGUIStaticText*>(text.get())->getLines().size(), 3u);

    // The pointer rests in the text's lower part; a second later the
    // tooltip shows above it.
    os::setTime(10000);
    tbx::MouseEvent move(tbx::IET_MOUSE_MOVED);
    move.mPosition.x = 40;
    move.mPosition.y = 80;
    environment->OnEvent(move);
    os::setTime(11000);

    ASSERT_TRUE(driver.beginScene(0));
    driver.setClearColor(ENVIRONMENT_CLEAR);
    driver.clearBuffers(video::ECB_COLOR | video::ECB_DEPTH);
    driver.begin2D();
    environment->drawAll();
    ASSERT_TRUE(environment->getToolTip());
    // The tooltip is drawn from the next frame on, in front of the text.
    environment->drawAll();
    driver.end2D();
    std::vector<u32> pixels(320 * 240, 0xDEADBEEF);
    ASSERT_TRUE(driver.readPixels(Rect(0, 0, 320, 240), video::EPF_R8G8B8A8, 320 * 4, 0, 1, pixels.data()));
    video::test::saveScreenshot("GUIEnvironmentGui.StaticTextWithToolTip.ppm", 320, 240);
    driver.endScene();

    const auto at = [&pixels](s32 x, s32 y) { return SColor(pixels[y * 320 + x]).color & 0xFFFFFF; };
    const Rect tip = environment->getToolTip()->getAbsoluteRect();
    int ink = 0, tipInk = 0;
    for (s32 y = box.UpperLeftCorner.Y; y < box.LowerRightCorner.Y; ++y)
      for (s32 x = box.UpperLeftCorner.X; x < box.LowerRightCorner.X; ++x)
        if (!tip.isPointInside(core::position2d<s32>(x, y)) && at(x, y) == (INK.color & 0xFFFFFF)) ++ink;
    for (s32 y = tip.UpperLeftCorner.Y; y < tip.LowerRightCorner.Y; ++y)
      for (s32 x = tip.UpperLeftCorner.X; x < tip.LowerRightCorner.X; ++x)
        if (SColor(pixels[y * 320 + x]).getRed() < 80 && SColor(pixels[y * 320 + x]).getBlue() < 80) ++tipInk;
    EXPECT_GT(ink, 60) << "the glyphs of the wrapped lines";
    // Its dark text over its pale background, which covers the clear colour.
    EXPECT_GT(tipInk, 40) << "the tooltip's text";
    // The fill inside the border, where no glyph stands; the screen outside.
    EXPECT_EQ(at(box.LowerRightCorner.X - 3, box.LowerRightCorner.Y - 3), FILL.color & 0xFFFFFF);
    EXPECT_EQ(at(300, 200), ENVIRONMENT_CLEAR.color & 0xFFFFFF);
    // The tooltip stands above the pointer, inside the screen.
    EXPECT_LT(tip.LowerRightCorner.Y, 80);
    EXPECT_GE(tip.UpperLeftCorner.Y, 0);
  });
}

}  // namespace
}  // namespace orvane::gui
