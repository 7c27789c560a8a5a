// The sprite selection window's preview drawn on a recording driver: the
// background, the green grid and its zoom, the selected module or frame
// centred under the sprite clip of the whole canvas, and the size label in
// the skin's font, black and then red one pixel up and left.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/clrpicker.h>

#include "Lib2D/src/Lib2D/Sprite/Sprite.h"
#include "LogManager/LogManager.h"
#include "Orvane/MainOrvaneDevice.h"
#include "SpriteManager/SpriteManager.h"
#include "SpriteManager/SpriteManagerWindow.h"
#include "orvane/gui/IGUIEnvironment.h"
#include "orvane/gui/IGUIFont.h"
#include "orvane/gui/IGUISkin.h"
#include "orvane/io/CTbxFileSystem.h"
#include "orvane/video/CTextureManager.h"
#include "spriteTestSupport.h"
#include "testSupport.h"
#include "wxGuiTest.h"

namespace sprite_window_preview_test {

struct SLine {
  int x0, y0, x1, y1;
  orvane::u32 colour;
  bool operator==(const SLine&) const = default;
};

struct SText {
  std::wstring text;
  orvane::core::rect<orvane::s32> area;
  orvane::u32 colour;
};

// The sprite driver that also keeps the 2D lines and its 2D state.
class CPreviewRecordingDriver : public sprite_test::CSpriteRecordingDriver {
 public:
  void draw2DLine(const orvane::core::position2d<orvane::s32>& start,
                  const orvane::core::position2d<orvane::s32>& end, orvane::video::SColor color) override {
    Lines.push_back({start.X, start.Y, end.X, end.Y, color.color});
  }
  // Counts and then calls the base, so the state the sprite driver keeps still follows each begin.
  // Equal Begins and Ends tell that the pairs are complete.
  void begin2D() override {
    ++Begins;
    CSpriteRecordingDriver::begin2D();
  }
  void end2D() override {
    ++Ends;
    CSpriteRecordingDriver::end2D();
  }
  std::vector<SLine> Lines;
  int Begins = 0, Ends = 0;
};

// A font of 6 x 10 pixels a character that keeps what it was asked to draw.
class CRecordingFont : public orvane::gui::IGUIFont {
 public:
  // The two flags and the clip are dropped, so a test sees where the preview asked for the text
  // and not where a real font would have placed it.
  void draw(const wchar_t* text, const orvane::core::rect<orvane::s32>& position, orvane::video::SColor color,
            bool, bool, const orvane::core::rect<orvane::s32>*) override {
    Texts.push_back({text, position, color.color});
  }
  // The fixed size makes label areas predictable: "(16,8)" has six characters, so it measures 36 x
  // 10 and a label put at (10, 10) ends at (46, 20).
  orvane::core::dimension2d<orvane::u32> getDimension(const wchar_t* text) const override {
    return {static_cast<orvane::u32>(6 * std::wstring(text).size()), 10};
  }
  orvane::s32 getCharacterIndexAt(const wchar_t*, orvane::s32) const override { return -1; }
  std::vector<SText> Texts;
};

// Wires a device, a recording driver, a file system and a GUI by hand, so that the window draws
// into lists the tests can read. Each test calls Open first, since Draw and Canvas need the window
// it stores.
class SpriteWindowPreview : public WxGuiTest {
 protected:
  void SetUp() override {
    // GTEST_SKIP returns from SetUp, but GoogleTest still runs TearDown, so mStarted is set only
    // after the windows have started and tells TearDown whether there is anything to undo.
    if (!StartWindows()) GTEST_SKIP() << "no display";
    mStarted = true;
    mLog.EnableConsole(false);
    mDriver->getTextureManager()->setFileSystem(mFiles);
    mDevice.SetVideoDriver(mDriver);
    mDevice.SetFileSystem(mFiles);
    mGui = orvane::gui::createGUIEnvironment(nullptr);
    mGui->getSkin()->setFont(mFont, orvane::gui::EGDF_MENU);
    mDevice.SetGUIEnvironment(mGui.get());
    mSpriteFile = (mFolder.path() / "hero.bsprite").string();
    sprite_test::ThreeFrameSprite().Write(mSpriteFile);
    sprite_test::WriteTga(mFolder.path() / "hero.tga", 32, 16, orvane::video::SColor(255, 255, 0, 0));
  }
  void TearDown() override {
    // A skipped test made nothing, and may have no toolkit to yield to.
    if (!mStarted) return;
    // wxWidgets may put off deleting a top-level window until events are handled, so the yield
    // comes before the device loses its GUI, files and driver; the window's own clean-up then
    // still finds them.
    if (mWindow) mWindow->Destroy();
    YieldToToolkit();
    mDevice.SetGUIEnvironment(nullptr);
    mDevice.SetFileSystem(nullptr);
    mDevice.SetVideoDriver(nullptr);
    mDriver->getTextureManager()->removeAll();
    StopWindows();
  }

  // Entry 0, modules "m0".."m2", frames "f0".."f2", animation "a0", file.
  CSpriteManagerWindow* Open() {
    // An entry's place in this list is what GetSelection reports: 0 for none, 1 to 3 for modules,
    // 4 to 6 for frames, 7 for the animation. The sprite's path comes last.
    wxArrayString choices;
    for (const char* name : {"none", "m0", "m1", "m2", "f0", "f1", "f2", "a0"}) choices.Add(name);
    choices.Add(wxString::FromUTF8(mSpriteFile));
    mWindow = new CSpriteManagerWindow(nullptr, wxID_ANY, "Frame", choices);
    mWindow->Show();
    wxTheApp->Yield(true);
    EXPECT_NE(mWindow->GetSprite(), nullptr);
    return mWindow;
  }
  // The row's list item selected, as a click does.
  static void Select(CSpriteManagerWindow* window, int page, long row) {
    // Page 0 lists the none entry and then the modules, page 1 the frames and page 2 the
    // animations, so row 1 of page 1 is entry 5.
    window->GetNotebook()->SetSelection(static_cast<size_t>(page));
    window->GetList(page)->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    wxTheApp->Yield(true);
  }
  void Draw() {
    // Empties the lists so that a test sees one preview only. Begins and Ends are left running, so
    // comparing them covers every draw of the test so far.
    mDriver->Quads.clear();
    mDriver->Lines.clear();
    mFont->Texts.clear();
    mWindow->DrawPreview();
  }
  wxSize Canvas() const { return mWindow->GetCanvas()->GetClientSize(); }
  // The quads drawn with the sprite's texture.
  std::vector<sprite_test::SQuad> SpriteQuads() const {
    std::vector<sprite_test::SQuad> quads;
    for (const sprite_test::SQuad& quad : mDriver->Quads)
      if (quad.Texture != nullptr) quads.push_back(quad);
    return quads;
  }
  std::vector<SLine> Lines(bool vertical) const {
    std::vector<SLine> lines;
    for (const SLine& line : mDriver->Lines)
      if ((line.x0 == line.x1) == vertical) lines.push_back(line);
    return lines;
  }

  lanthorn::test::ScopedTempDir mFolder{"lanthorn-sprite-preview"};
  CLogManager mLog;
  char mArg0[9] = "lanthorn";
  char* mArgv[2] = {mArg0, nullptr};
  CMainOrvaneDevice mDevice{1, mArgv};
  boost::intrusive_ptr<orvane::io::CTbxFileSystem> mFiles{new orvane::io::CTbxFileSystem()};
  boost::intrusive_ptr<CPreviewRecordingDriver> mDriver{new CPreviewRecordingDriver()};
  boost::intrusive_ptr<CRecordingFont> mFont{new CRecordingFont()};
  orvane::gui::IGUIEnvironmentPtr mGui;
  CSpriteManager mSprites;
  std::string mSpriteFile;
  CSpriteManagerWindow* mWindow = nullptr;
  bool mStarted = false;
};

const orvane::u32 kGreen = orvane::video::SColor(255, 0, 255, 0).color;

TEST_F(SpriteWindowPreview, EntryZeroDrawsTheBackgroundAndGridOnly) {
  CSpriteManagerWindow* window = Open();
  Select(window, 0, 0);
  EXPECT_EQ(window->GetSelection(), 0);
  Draw();
  EXPECT_EQ(mDriver->Begins, mDriver->Ends);
  EXPECT_TRUE(SpriteQuads().empty());
  EXPECT_TRUE(mFont->Texts.empty());
  // The background: one untextured quad over the whole canvas in the
  // picker's grey, opaque.
  ASSERT_EQ(mDriver->Quads.size(), 1u);
  const sprite_test::SQuad& background = mDriver->Quads[0];
  EXPECT_EQ(background.Texture, nullptr);
  EXPECT_EQ(background.Destination, orvane::core::rect<orvane::s32>(0, 0, Canvas().x, Canvas().y));
  for (const orvane::video::SColor& corner : background.Colors) EXPECT_EQ(corner.color, 0xFFC0C0C0u);

  window->GetColourPicker()->SetColour(wxColour(10, 20, 30));
  Draw();
  EXPECT_EQ(mDriver->Quads[0].Colors[0].color, orvane::video::SColor(255, 10, 20, 30).color);
}

TEST_F(SpriteWindowPreview, GridLinesAreGreenAtTheZoomedSpacingFromTheCentre) {
  CSpriteManagerWindow* window = Open();
  const int w = Canvas().x, h = Canvas().y;
  ASSERT_GT(w, 100);
  ASSERT_GT(h, 100);
  struct Case {
    int wheelNotches;  // forward, one notch = rotation of one delta
    int zoomSteps;
    int spacing;
  };
  // 20 x z with z = 1 / (steps x 0.1 + 1): 20 at 0, int(20 / 0.9) = 22 at
  // -1, int(20 / 0.8) = 25 at -2, int(20 / 1.5) = 13 at 5.
  const Case cases[] = {{0, 0, 20}, {1, -1, 22}, {1, -2, 25}, {-7, 5, 13}};
  // The steps add up over the cases, and a forward notch takes one off: 0, -1, -2, then seven
  // notches back give -2 + 7 = 5. The first case sends a rotation of 0, which must change nothing.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zoomSteps);
    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    wheel.m_wheelDelta = 120;
    wheel.m_wheelRotation = 120 * c.wheelNotches;
    window->ProcessWindowEvent(wheel);
    EXPECT_EQ(window->GetZoomSteps(), c.zoomSteps);
    Draw();
    std::vector<int> xs, ys;
    for (const SLine& line : Lines(true)) {
      EXPECT_EQ(line.colour, kGreen);
      EXPECT_EQ(line.y0, 0);
      EXPECT_EQ(line.y1, h);
      xs.push_back(line.x0);
    }
    for (const SLine& line : Lines(false)) {
      EXPECT_EQ(line.colour, kGreen);
      EXPECT_EQ(line.x0, 0);
      EXPECT_EQ(line.x1, w);
      ys.push_back(line.y0);
    }
    std::vector<int> expectedXs, expectedYs;
    // The centre line is counted once, and a line falling exactly on half the side is left out.
    // For a side of 200 at spacing 25 the offsets are 0, 25, 50 and 75, giving lines from 25 to
    // 175.
    for (int i = 0; i * c.spacing < w / 2; ++i) {
      expectedXs.push_back(w / 2 - i * c.spacing);
      if (i != 0) expectedXs.push_back(w / 2 + i * c.spacing);
    }
    for (int i = 0; i * c.spacing < h / 2; ++i) {
      expectedYs.push_back(h / 2 - i * c.spacing);
      if (i != 0) expectedYs.push_back(h / 2 + i * c.spacing);
    }
    // Sorting takes the drawing order out of the comparison, while a line drawn twice or left out
    // still makes the lists differ.
    std::sort(xs.begin(), xs.end());
    std::sort(ys.begin(), ys.end());
    std::sort(expectedXs.begin(), expectedXs.end());
    std::sort(expectedYs.begin(), expectedYs.end());
    EXPECT_EQ(xs, expectedXs);
    EXPECT_EQ(ys, expectedYs);
  }
}

TEST_F(SpriteWindowPreview, TheWheelOverThePreviewZoomsByItsNotches) {
  CSpriteManagerWindow* window = Open();
  SpriteCanvas* canvas = window->GetCanvas();
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(canvas->GetId(), 6299);
  EXPECT_EQ(canvas->GetName(), "Sprite Editor");
  struct Case {
    int rotation;
    int zoomSteps;
  };
  // One notch forward, two back, then half a notch (no whole step).
  const Case cases[] = {{120, -1}, {-240, 1}, {60, 1}};
  // The steps carry over from case to case: 0 - 1 = -1, then -1 + 2 = 1, and the half notch leaves
  // 1.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rotation);
    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    wheel.SetEventObject(canvas);
    wheel.m_wheelDelta = 120;
    wheel.m_wheelRotation = c.rotation;
    wheel.m_x = 20;
    wheel.m_y = 20;
    canvas->ProcessWindowEvent(wheel);
    EXPECT_EQ(window->GetZoomSteps(), c.zoomSteps);
  }
}

TEST_F(SpriteWindowPreview, ALongWheelRunKeepsTheZoomFinite) {
  CSpriteManagerWindow* window = Open();
  // The factor is 1 / (steps x 0.1 + 1), which divides by zero at -10 and turns negative below it.
  // Fifty steps forward would go far past that, so the steps have to stop at -9 at the latest,
  // where the factor is about 10.
  for (int notch = 0; notch < 50; ++notch) window->ChangeZoom(1);
  EXPECT_GT(window->GetZoomSteps(), -10);
  const double zoom = CSpriteManagerWindow::ZoomFactor(window->GetZoomSteps());
  EXPECT_TRUE(std::isfinite(zoom));
  EXPECT_GT(zoom, 0.0);
  Draw();
  // The spacing is at most half the canvas, and every line on it.
  for (const SLine& line : mDriver->Lines) {
    EXPECT_GE(line.x0, 0);
    EXPECT_LE(line.x0, Canvas().x);
  }
  // A huge run the other way. Past 190 steps int(20 / (steps x 0.1 + 1)) would be 0, and a grid
  // stepping by 0 would never reach the edge, hence the lower bound of 1 on the spacing.
  window->ChangeZoom(-1000000000);
  window->ChangeZoom(-1000000000);
  EXPECT_GT(window->GetZoomSteps(), 0);
  Draw();
  EXPECT_GE(CSpriteManagerWindow::GridSpacing(window->GetZoomSteps(), Canvas().x), 1);
  // int(20 / 0.9) = 22 is under half of 1000 and stands. At -9 the plain spacing would be about
  // 200, so half of the 100 pixel canvas is taken, 50.
  EXPECT_EQ(CSpriteManagerWindow::GridSpacing(-1, 1000), 22);
  EXPECT_EQ(CSpriteManagerWindow::GridSpacing(-9, 100), 50);
}

TEST_F(SpriteWindowPreview, AModuleIsCentredWithItsSizeLabelledBlackThenRed) {
  CSpriteManagerWindow* window = Open();
  Select(window, 0, 1);
  EXPECT_EQ(window->GetSelection(), 1);
  EXPECT_EQ(window->GetSelectionLabel(), "m0");
  // SetClip takes a position and a size, so (1, 2, 3, 4) reads back as the rectangle from (1, 2)
  // to (4, 6). The odd values make a clip that was not put back easy to tell.
  CSprite::SetClip(1, 2, 3, 4);
  Draw();
  const int w = Canvas().x, h = Canvas().y;
  const std::vector<sprite_test::SQuad> quads = SpriteQuads();
  ASSERT_EQ(quads.size(), 1u);
  // Module 0 is 16 x 8.
  EXPECT_EQ(quads[0].Destination,
            orvane::core::rect<orvane::s32>((w - 16) / 2, (h - 8) / 2, (w - 16) / 2 + 16, (h - 8) / 2 + 8));
  EXPECT_EQ(quads[0].Source, orvane::core::rect<orvane::s32>(0, 0, 16, 8));
  // The sprite clip is the whole canvas while it draws, and the old one
  // afterwards.
  EXPECT_TRUE(quads[0].Clipped);
  EXPECT_EQ(quads[0].Clip, orvane::core::rect<orvane::s32>(0, 0, w, h));
  EXPECT_EQ(CSprite::GetClip(), orvane::core::rect<orvane::s32>(1, 2, 4, 6));

  // Black comes first, so the red copy at (9, 9) lands over it and leaves the black as a shadow
  // below and to the right.
  ASSERT_EQ(mFont->Texts.size(), 2u);
  EXPECT_EQ(mFont->Texts[0].text, L"(16,8)");
  EXPECT_EQ(mFont->Texts[0].colour, orvane::video::SColor(255, 0, 0, 0).color);
  EXPECT_EQ(mFont->Texts[0].area, orvane::core::rect<orvane::s32>(10, 10, 46, 20));
  EXPECT_EQ(mFont->Texts[1].text, L"(16,8)");
  EXPECT_EQ(mFont->Texts[1].colour, orvane::video::SColor(255, 255, 0, 0).color);
  EXPECT_EQ(mFont->Texts[1].area, orvane::core::rect<orvane::s32>(9, 9, 45, 19));

  // Zoomed in one step the module's corner moves by int(16 / 0.9) = 17.
  window->ChangeZoom(1);
  // The height gives int(8 / 0.9) = 8, so y keeps its value while x is worked out from 17 in place
  // of 16.
  Draw();
  ASSERT_EQ(SpriteQuads().size(), 1u);
  EXPECT_EQ(SpriteQuads()[0].Destination.UpperLeftCorner,
            orvane::core::position2d<orvane::s32>((w - 17) / 2, (h - 8) / 2));
}

TEST_F(SpriteWindowPreview, AFrameIsPlacedByItsRectangle) {
  CSpriteManagerWindow* window = Open();
  // Frame 1: module 0 (16 x 8) at (2, 3) and module 1 (10 x 12) at (-5, 1),
  // so its rectangle runs from (-5, 1) to (18, 13): 23 x 12.
  Select(window, 1, 1);
  EXPECT_EQ(window->GetSelection(), 5);
  Draw();
  const int w = Canvas().x, h = Canvas().y;
  // The frame's origin is not its corner: half the free space is where the rectangle starts, and
  // taking off its corner (-5, 1) gives the origin that the modules' offsets are added to. Module
  // 1 thus starts exactly at (w - 23) / 2.
  const int x = (w - 23) / 2 + 5, y = (h - 12) / 2 - 1;
  const std::vector<sprite_test::SQuad> quads = SpriteQuads();
  ASSERT_EQ(quads.size(), 2u);
  EXPECT_EQ(quads[0].Destination.UpperLeftCorner, orvane::core::position2d<orvane::s32>(x + 2, y + 3));
  EXPECT_EQ(quads[1].Destination.UpperLeftCorner, orvane::core::position2d<orvane::s32>(x - 5, y + 1));
  ASSERT_EQ(mFont->Texts.size(), 2u);
  EXPECT_EQ(mFont->Texts[0].text, L"(23,12)");

  // An animation draws nothing and has no label.
  Select(window, 2, 0);
  EXPECT_EQ(window->GetSelection(), 7);
  Draw();
  EXPECT_TRUE(SpriteQuads().empty());
  EXPECT_TRUE(mFont->Texts.empty());
}

TEST_F(SpriteWindowPreview, WithoutASkinFontTheLabelIsLeftOut) {
  CSpriteManagerWindow* window = Open();
  // Without a skin no font can be had, yet the module is still drawn and begin2D and end2D still
  // pair up, so leaving out the label must not break off the drawing.
  mGui->setSkin(nullptr);
  Select(window, 0, 1);
  Draw();
  EXPECT_EQ(SpriteQuads().size(), 1u);
  EXPECT_TRUE(mFont->Texts.empty());
  EXPECT_EQ(mDriver->Begins, mDriver->Ends);
}

}  // namespace sprite_window_preview_test
