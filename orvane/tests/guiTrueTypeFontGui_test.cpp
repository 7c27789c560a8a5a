// TrueType fonts drawn by the OpenGL driver on a window: a GUI file's two
// static texts in DejaVu Sans at 13 pixels from the environment's font
// cache, one of them outlined, and a line drawn into a texture, each read
// back against FreeType's own bitmaps at the positions the glyphs belong.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "glIsolatedRun.h"
#include "glWindowSupport.h"
#include "gui/CGUIEnvironment.h"
#include "gui/CGUITrueTypeFont.h"
#include "orvane/gui/IGUIStaticText.h"
#include "orvane/io/IFileSystem.h"
#include "orvane/video/CTextureManager.h"
#include "testSupport.h"
#include "trueTypeTestSupport.h"
#include "buildPaths.h"

namespace orvane::gui::ttf_test {
namespace {

using Rect = core::rect<s32>;
using video::SColor;
using video::test::CGLWindowWorld;
using video::test::RunOnWindow;

constexpr s32 WIDTH = 320, HEIGHT = 240;
const SColor CLEAR(255, 40, 40, 40);
const SColor INK(255, 255, 220, 0);
const SColor OUTLINE(255, 200, 0, 0);

// Where FreeType's bitmaps put ink: the largest coverage of the main and of
// the outline glyphs at each pixel of an area.
struct SCoverageMap {
  s32 Width, Height;
  std::vector<u8> Main, Outline;
  SCoverageMap(s32 width, s32 height)
      : Width(width), Height(height), Main(static_cast<size_t>(width) * height), Outline(Main) {}
  static void stamp(std::vector<u8>& map, s32 width, s32 height, const SReferenceGlyph& g, s32 x, s32 y) {
    for (s32 r = 0; r < g.Rows; ++r)
      for (s32 c = 0; c < g.Width; ++c) {
        const s32 px = x + c, py = y + r;
        if (px < 0 || py < 0 || px >= width || py >= height) continue;
        u8& v = map[static_cast<size_t>(py) * width + px];
        v = std::max(v, g.at(c, r));
      }
  }
  // The glyphs of the text from (x, y) as the font lays them out: each
  // advances by left + width, drawn at its bearing below the size line; an
  // outline glyph is centred on its glyph by half the growth.
  void addText(const CReferenceFace& face, const std::u32string& text, s32 x, s32 y, u32 size, s32 strength) {
    for (const char32_t c : text) {
      const SReferenceGlyph g = face.glyph(c, size);
      if (strength != 0) {
        const SReferenceGlyph bold = face.glyph(c, size, strength);
        stamp(Outline, Width, Height, bold, x - ((bold.Width - g.Width) >> 1) + bold.Left,
              y - ((bold.Rows - g.Rows) >> 1) + static_cast<s32>(size) - bold.Top);
      }
      stamp(Main, Width, Height, g, x + g.Left, y + static_cast<s32>(size) - g.Top);
      x += g.Left + g.Width > 0 ? g.Left + g.Width : static_cast<s32>(size) / 2;
    }
  }
};

// Counts pixels (R, G, B, A bytes, top row first) that do not show what the
// map says: fully inked, fully outlined, untouched, or where a glyph alone
// covers part of the pixel, the ink blended over the background by the
// coverage.
struct SCoverageCheck {
  int inked = 0, outlined = 0, untouched = 0, partial = 0, wrong = 0;
};

SCoverageCheck checkPixels(const SCoverageMap& map, const std::vector<u8>& rgba, SColor ink, SColor outline,
                           SColor background, bool alphaToo) {
  SCoverageCheck check;
  // The alpha a blend leaves depends on the blend's alpha factors: partly
  // covered pixels compare colours only.
  const auto near = [&](size_t i, SColor want, bool alpha = true) {
    const int channels[4] = {int(want.getRed()), int(want.getGreen()), int(want.getBlue()), int(want.getAlpha())};
    for (int k = 0; k < (alphaToo && alpha ? 4 : 3); ++k)
      if (std::abs(int(rgba[i * 4 + k]) - channels[k]) > 2) return false;
    return true;
  };
  for (size_t i = 0; i < map.Main.size(); ++i) {
    const u8 main = map.Main[i], bold = map.Outline[i];
    if (main == 255) {
      ++check.inked;
      if (!near(i, ink)) ++check.wrong;
    } else if (main == 0 && bold == 255) {
      ++check.outlined;
      if (!near(i, outline)) ++check.wrong;
    } else if (main == 0 && bold == 0) {
      ++check.untouched;
      if (!near(i, background)) ++check.wrong;
    } else if (bold == 0) {
      ++check.partial;
      const auto mix = [main](u32 over, u32 under) { return (over * main + under * (255 - main) + 127) / 255; };
      const SColor blended(255, mix(ink.getRed(), background.getRed()), mix(ink.getGreen(), background.getGreen()),
                           mix(ink.getBlue(), background.getBlue()));
      if (!near(i, blended, false)) ++check.wrong;
    }
  }
  return check;
}

// Two static texts whose names are the font file they are drawn in
// ("@FONT@" stands for its path).
const char* const LABELS_FILE =
    "<?xml version=\"1.0\"?>\n<orvane_gui>\n"
    "<element type=\"staticText\">\n<attributes>\n"
    "<string name=\"Name\" value=\"@FONT@\" />\n<string name=\"Caption\" value=\"Lanthorn harbour\" />\n"
    "<rect name=\"Rect\" value=\"10, 20, 310, 50\" />\n<vector2di name=\"MinSize\" value=\"1, 1\" />\n"
    "<bool name=\"Visible\" value=\"true\" />\n<bool name=\"Enabled\" value=\"true\" />\n"
    "<bool name=\"OverrideColorEnabled\" value=\"true\" />\n<color name=\"OverrideColor\" value=\"ffffdc00\" />\n"
    "<bool name=\"WordWrap\" value=\"false\" />\n</attributes>\n</element>\n"
    "<element type=\"staticText\">\n<attributes>\n"
    "<string name=\"Name\" value=\"@FONT@\" />\n<string name=\"Caption\" value=\"Outlined quays\" />\n"
    "<rect name=\"Rect\" value=\"10, 70, 310, 100\" />\n<vector2di name=\"MinSize\" value=\"1, 1\" />\n"
    "<bool name=\"Visible\" value=\"true\" />\n<bool name=\"Enabled\" value=\"true\" />\n"
    "<bool name=\"OverrideColorEnabled\" value=\"true\" />\n<color name=\"OverrideColor\" value=\"ffffdc00\" />\n"
    "<bool name=\"WordWrap\" value=\"false\" />\n</attributes>\n</element>\n"
    "</orvane_gui>\n";

TEST(GUITrueTypeFontGui, TwoStaticTextsOfAGUIFileDrawTheirGlyphsFromTheCache) {
  RunOnWindow([](CGLWindowWorld&, video::COpenGLDriver& driver, orvane::test::LogCapture&) {
    const CReferenceFace reference;
    ASSERT_TRUE(reference.ok()) << "DejaVu Sans (fonts-dejavu-core) is missing";
    // A folder of the test's own holds the font and the GUI file.
    const lanthorn::test::ScopedTempDir folder("lanthorn-ttf");
    const std::string fontPath = (folder.path() / "DejaVuSans.ttf").string();
    std::filesystem::copy_file(DEJAVU_SANS, fontPath);
    std::string labels = LABELS_FILE;
    for (size_t at; (at = labels.find("@FONT@")) != std::string::npos;) labels.replace(at, 6, fontPath);
    const std::string labelsPath = (folder.path() / "labels.xml").string();
    std::ofstream(labelsPath, std::ios::binary) << labels;
    io::IFileSystem* files = driver.getDevice()->getFileSystem();
    ASSERT_TRUE(files->addZipFileArchive(LANTHORN_SHADER_PAK));
    boost::intrusive_ptr<CGUIEnvironment> environment(new CGUIEnvironment(files, &driver, nullptr));
    ASSERT_TRUE(environment->loadGUI(labelsPath.c_str()));
    ASSERT_EQ(environment->getChildren().size(), 2u);
    auto* plain = dynamic_cast<IGUIStaticText*>(environment->getChildren()[0].get());
    auto* outlined = dynamic_cast<IGUIStaticText*>(environment->getChildren()[1].get());
    ASSERT_TRUE(plain && outlined);

    // The first text's font by its name; the outlined one by the opened file,
    // a font of its own over the same face.
    IGUIFontPtr font = environment->getTrueTypeFont(plain->getName(), 13);
    ASSERT_TRUE(font);
    std::string otherCase = fontPath;
    otherCase.replace(otherCase.size() - 14, 14, "dejavusans.TTF");
    EXPECT_EQ(environment->getTrueTypeFont(otherCase.c_str(), 13), font);
    io::IReadFilePtr file = files->createAndOpenFile(outlined->getName());
    ASSERT_TRUE(file);
    IGUIFontPtr outlineFont = environment->getTrueTypeFont(file, 13);
    ASSERT_TRUE(outlineFont);
    ASSERT_NE(outlineFont, font);
    EXPECT_EQ(static_cast<CGUITrueTypeFont*>(outlineFont.get())->getFace(),
              static_cast<CGUITrueTypeFont*>(font.get())->getFace());
    outlineFont->setOutline(10.0f, OUTLINE);
    plain->setOverrideFont(font);
    outlined->setOverrideFont(outlineFont);

    ASSERT_TRUE(driver.beginScene(0));
    driver.setClearColor(CLEAR);
    driver.clearBuffers(video::ECB_COLOR | video::ECB_DEPTH);
    driver.begin2D();
    environment->drawAll();
    driver.end2D();
    std::vector<u8> pixels(static_cast<size_t>(WIDTH) * HEIGHT * 4, 0);
    ASSERT_TRUE(driver.readPixels(Rect(0, 0, WIDTH, HEIGHT), video::EPF_R8G8B8A8, WIDTH * 4, 0, 1, pixels.data()));
    video::test::saveScreenshot("GUITrueTypeFontGui.TwoStaticTexts.ppm", WIDTH, HEIGHT);
    driver.endScene();

    SCoverageMap map(WIDTH, HEIGHT);
    map.addText(reference, U"Lanthorn harbour", 10, 20, 13, 0);
    map.addText(reference, U"Outlined quays", 10, 70, 13, 130);
    const SCoverageCheck check = checkPixels(map, pixels, INK, OUTLINE, CLEAR, false);
    EXPECT_GT(check.inked, 50) << "fully covered pixels of the glyphs";
    EXPECT_GT(check.partial, 200) << "partly covered pixels of the plain text";
    EXPECT_GT(check.outlined, 100) << "pixels of the outline alone";
    EXPECT_EQ(check.wrong, 0) << "of " << check.inked << " inked, " << check.partial << " partly inked, "
                              << check.outlined << " outlined and " << check.untouched << " untouched pixels";
  });
}

TEST(GUITrueTypeFontGui, ALineDrawnIntoAClearedTextureCoversFreeTypesPixels) {
  RunOnWindow([](CGLWindowWorld&, video::COpenGLDriver& driver, orvane::test::LogCapture&) {
    const CReferenceFace reference;
    ASSERT_TRUE(reference.ok()) << "DejaVu Sans (fonts-dejavu-core) is missing";
    ASSERT_TRUE(driver.getDevice()->getFileSystem()->addZipFileArchive(LANTHORN_SHADER_PAK));
    CGUITrueTypeFacePtr face(new CGUITrueTypeFace());
    ASSERT_TRUE(face->load(DEJAVU_SANS));
    CGUITrueTypeFontPtr font(new CGUITrueTypeFont(&driver));
    ASSERT_TRUE(font->attach(face, 13));

    video::STextureDesc desc;
    desc.PixelFormat = video::EPF_R8G8B8A8;
    desc.Width = 128;
    desc.Height = 32;
    desc.IsRenderTarget = 1;
    video::ITexturePtr target = driver.getTextureManager()->addTexture("text target", desc, false);
    ASSERT_TRUE(target);
    video::IRenderTargetPtr clearing;
    ASSERT_TRUE(driver.createRenderTargetFromTexture(clearing, target));
    const SColor cleared(255, 0, 0, 90);
    ASSERT_TRUE(driver.beginScene(0));
    driver.pushRenderTarget(clearing);
    driver.setClearColor(cleared);
    driver.clearBuffers(video::ECB_COLOR | video::ECB_DEPTH);
    core::rect<s32> none(0, 0, 0, 0);
    driver.prepareReadBack(none);
    driver.popRenderTarget();
    const SColor white(255, 255, 255, 255);
    font->drawToTexture("Quay lights", target, Rect(3, 5, 128, 32), white);
    // Back on the window, which drawing into the texture left current.
    EXPECT_EQ(driver.getCurrentRenderTarget(), driver.getWindowTarget());

    std::vector<u8> texels(128 * 32 * 4, 0);
    ASSERT_TRUE(target->getImageData(video::EPF_R8G8B8A8, 0, 0, texels.data()));
    SCoverageMap map(128, 32);
    map.addText(reference, U"Quay lights", 3, 5, 13, 0);
    const SCoverageCheck check = checkPixels(map, texels, white, white, cleared, true);
    EXPECT_GT(check.inked, 15);
    EXPECT_GT(check.partial, 100);
    EXPECT_EQ(check.wrong, 0) << "of " << check.inked << " inked, " << check.partial << " partly inked and "
                              << check.untouched << " untouched texels";

    // The texture's own texels are the screenshot.
    const std::filesystem::path shots =
        std::filesystem::path(platform::files::GetExecutableFolder()) / "screenshots";
    std::filesystem::create_directories(shots);
    std::ofstream shot(shots / "GUITrueTypeFontGui.DrawnIntoATexture.ppm", std::ios::binary);
    shot << "P6\n128 32\n255\n";
    for (size_t i = 0; i < texels.size(); i += 4) shot.write(reinterpret_cast<const char*>(&texels[i]), 3);
    driver.endScene();
  });
}

}  // namespace
}  // namespace orvane::gui::ttf_test
