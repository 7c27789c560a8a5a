// A sprite file and its TGA texture loaded by the sprite manager through the
// render device's file system and the resource factory, and one frame drawn
// plain and mirrored by the OpenGL driver's 2D quads on a real canvas
// (Mesa's software renderer), read back pixel by pixel and saved.
#include <wx/frame.h>
#include <wx/glcanvas.h>
#include <wx/sizer.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Lib2D/src/Lib2D/Sprite/Sprite.h"
#include "Orvane/MainOrvaneDevice.h"
#include "SpriteManager/SpriteManager.h"
#include "orvane/video/IVideoDriver.h"
#include "platform/files.h"
#include "spriteTestSupport.h"
#include "video/texturePixelFormat.h"
#include "testSupport.h"
#include "wxGuiTest.h"
#include "buildPaths.h"

namespace sprite_draw_gui_test {

namespace fs = std::filesystem;

constexpr int kWidth = 320;
constexpr int kHeight = 240;

CSprite* sDrawnSprite = nullptr;

// Between the driver's 2D begin and end, frame 0 plain at (100, 40) and
// mirrored in x at (100, 100).
void DrawSpriteFrames(wxGLCanvas*) {
  orvane::video::IVideoDriver* driver = CMainOrvaneDevice::GetSingleton()->GetVideoDriver();
  driver->begin2D();
  {
    CSpriteClipScope clip(1, orvane::core::rect<orvane::s32>(0, 0, kWidth, kHeight));
    sDrawnSprite->PaintFrame(0, 100, 40, 0, 255);
    sDrawnSprite->PaintFrame(0, 100, 100, 1, 255);
  }
  driver->end2D();
}

class SpriteDrawGui : public WxGuiTest {};

TEST_F(SpriteDrawGui, MirroredFrameSamplesItsModuleRightToLeft) {
  if (!StartWindows()) GTEST_SKIP() << "no display";
  lanthorn::test::ScopedTempDir folder("lanthorn-sprite-gui");
  lanthorn::test::ScopedWorkingDirectory cwd(folder.path());
  fs::create_directories(folder.path() / "editor_data");
  fs::copy_file(LANTHORN_SHADER_PAK, folder.path() / "Shaders.zip");
  fs::copy_file(LANTHORN_DEFAULT_EFFECTS, folder.path() / "DefaultEffects.bdae");

  // A 32 x 16 sheet: columns 0-15 red, 16-31 blue. One module of 16 x 8
  // across the two halves (texels 8 to 23), placed 10 to the right in
  // frame 0.
  const std::string spriteFile = (folder.path() / "sheet.bsprite").string();
  sprite_test::WriteTgaPixels(folder.path() / "sheet.tga", 32, 16, [](int x, int) {
    return x < 16 ? orvane::video::SColor(255, 255, 0, 0) : orvane::video::SColor(255, 0, 0, 255);
  });
  sprite_test::SSpriteData data;
  data.Modules = {{0xFC, 0, 0, 8, 0, 16, 8}};
  data.FModules = {{0, 0, 10, 0}};
  data.Frames = {{1, 0, 0}};
  data.Write(spriteFile);

  char name[] = "lanthorn";
  char* argv[] = {name, nullptr};
  auto* device = new CMainOrvaneDevice(1, argv);
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "Sprite", wxDefaultPosition, wxDefaultSize);
  wxBoxSizer* sizer = new wxBoxSizer(wxHORIZONTAL);
  wxGLAttributes attributes;
  attributes.PlatformDefaults().RGBA().DoubleBuffer().MinRGBA(8, 8, 8, 0).Depth(16).Stencil(8).EndList();
  wxGLCanvas* canvas = new wxGLCanvas(frame, attributes, wxID_ANY, wxDefaultPosition, wxSize(kWidth, kHeight));
  canvas->SetMinSize(wxSize(kWidth, kHeight));
  sizer->Add(canvas, 0, wxALL, 0);
  frame->SetSizerAndFit(sizer);
  frame->Show();
  const wxLongLong deadline = wxGetLocalTimeMillis() + 10000;
  while (!canvas->IsShownOnScreen() && wxGetLocalTimeMillis() < deadline) {
    wxTheApp->Yield(true);
    wxMilliSleep(5);
  }
  ASSERT_EQ(device->CreateDevice(canvas), 0);

  std::vector<unsigned char> pixels(static_cast<size_t>(kWidth) * kHeight * 4);
  {
    CSpriteManager sprites;
    ASSERT_EQ(sprites.LoadSprite(spriteFile.c_str(), false, true, false), 1);
    sDrawnSprite = sprites.FindSprite(spriteFile.c_str());
    ASSERT_NE(sDrawnSprite, nullptr);
    ASSERT_TRUE(sDrawnSprite->HasTextures());
    device->Draw(canvas, nullptr, nullptr, &DrawSpriteFrames, orvane::video::SColor(255, 80, 80, 80));
    sDrawnSprite = nullptr;
    ASSERT_TRUE(device->GetVideoDriver()->readPixels(orvane::core::rect<orvane::s32>(0, 0, kWidth, kHeight),
                                                     orvane::video::EPF_R8G8B8A8, 0, 0, 1, pixels.data()));
    canvas->SwapBuffers();
  }
  const fs::path shots = fs::path(platform::files::GetExecutableFolder()) / "screenshots";
  fs::create_directories(shots);
  if (FILE* file = std::fopen((shots / "SpriteDrawGui.MirroredFrame.ppm").c_str(), "wb")) {
    std::fprintf(file, "P6\n%d %d\n255\n", kWidth, kHeight);
    for (size_t i = 0; i < pixels.size(); i += 4) std::fwrite(&pixels[i], 1, 3, file);
    std::fclose(file);
  }

  // Bytes red, green, blue, alpha; rows from the top.
  const auto rgb = [&](int x, int y) {
    const size_t at = (static_cast<size_t>(y) * kWidth + x) * 4;
    return std::array<int, 3>{pixels[at], pixels[at + 1], pixels[at + 2]};
  };
  const std::array<int, 3> red{255, 0, 0}, blue{0, 0, 255}, grey{80, 80, 80};
  struct Probe {
    int x, y;
    std::array<int, 3> colour;
  };
  // Plain at (100, 40): x 110 to 125, red texels on the left, blue on the
  // right. Mirrored at (100, 100): x 100 - 10 - 16 = 74 to 89, blue on the
  // left, red on the right.
  const Probe probes[] = {{111, 43, red}, {116, 44, red},  {119, 44, blue}, {124, 47, blue},  {75, 103, blue},
                          {80, 104, blue}, {83, 104, red}, {88, 107, red},  {109, 44, grey},  {126, 44, grey},
                          {110, 48, grey}, {73, 104, grey}, {90, 104, grey}, {100, 104, grey}};
  for (const Probe& probe : probes)
    EXPECT_EQ(rgb(probe.x, probe.y), probe.colour) << "at " << probe.x << ", " << probe.y;

  SaveScreenshot(frame, "SpriteDrawGui.MirroredFrame.png");
  delete device;
  frame->Destroy();
  wxTheApp->Yield(true);
  StopWindows();
}

}  // namespace sprite_draw_gui_test
