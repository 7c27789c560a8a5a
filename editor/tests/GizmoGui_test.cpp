// The canvas tripod and the translation gizmo drawn over the scene on a real
// canvas (OpenGL, Mesa's software renderer) with their models from the
// editor's data folder, each with a part under the mouse; read back and
// saved as a screenshot.
#include <wx/frame.h>
#include <wx/glcanvas.h>
#include <wx/sizer.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "LevelManager/SelectionManager.h"
#include "LevelWindow/Controls/ControlCanvas.h"
#include "LevelWindow/Controls/ControlTranslation.h"
#include "LogManager/LogManager.h"
#include "MainWindow/EditorProperties.h"
#include "Orvane/MainOrvaneDevice.h"
#include "Utils/Utils.h"
#include "bdaeWriter.h"
#include "gizmoModels.h"
#include "orvane/scene/CCameraSceneNode.h"
#include "orvane/video/IVideoDriver.h"
#include "platform/files.h"
#include "tbx/core/event.h"
#include "video/texturePixelFormat.h"
#include "testSupport.h"
#include "wxGuiTest.h"

namespace {

namespace fs = std::filesystem;
using orvane::core::vector3df;

constexpr int kWidth = 480;
constexpr int kHeight = 360;

IControlTransformation* sGizmos[2] = {nullptr, nullptr};

void DrawGizmos(wxGLCanvas*) {
  for (IControlTransformation* gizmo : sGizmos) gizmo->Draw();
}

tbx::MouseEvent MoveTo(const vector3df& point) {
  orvane::core::vector2df screen;
  EXPECT_TRUE(ProjectToScreen(point, screen));
  tbx::MouseEvent event(tbx::IET_MOUSE_MOVED);
  event.mPosition = tbx::Point16(static_cast<int16_t>(screen.X + 0.5f), static_cast<int16_t>(screen.Y + 0.5f));
  return event;
}

class GizmoGui : public WxGuiTest {};

TEST_F(GizmoGui, HoveredPartsTurnYellowOverTheScene) {
  if (!StartWindows()) GTEST_SKIP() << "no display";
  lanthorn::test::ScopedTempDir folder("lanthorn-gizmo-gui");
  lanthorn::test::ScopedWorkingDirectory cwd(folder.path());
  fs::create_directories(folder.path() / "editor_data");
  fs::copy_file(LANTHORN_SHADER_PAK, folder.path() / "Shaders.zip");
  fs::copy_file(LANTHORN_DEFAULT_EFFECTS, folder.path() / "DefaultEffects.bdae");
  ASSERT_TRUE(lanthorn::test::bdae::WriteGizmoModelFiles((folder.path() / "editor_data").string()));
  ASSERT_TRUE(lanthorn::test::bdae::WriteFile((folder.path() / "editor_data" / "ConeRed.bdae").string(),
                                              lanthorn::test::bdae::GizmoConeDocument(0)));

  char name[] = "lanthorn";
  char* argv[] = {name, nullptr};
  auto* device = new CMainOrvaneDevice(1, argv);
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "Gizmos", wxDefaultPosition, wxDefaultSize);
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
  orvane::scene::CSceneManager* scene = device->GetSceneManager();
  ASSERT_NE(scene, nullptr);
  const vector3df eye(0.f, -250.f, 200.f);
  orvane::scene::CCameraSceneNodePtr camera(new orvane::scene::CCameraSceneNode(-1, eye, vector3df(0.f, 0.f, 0.f)));
  camera->setUpVector(vector3df(0.f, 0.f, 1.f));
  scene->getRootSceneNode()->addChild(camera.get());
  scene->setActiveCamera(camera);

  {
    CLogManager log;
    log.EnableConsole(false);
    CEditorProperties settings;
    CSelectionManager selection;
    CControlCanvas tripod;
    CControlTranslation arrows;
    EXPECT_TRUE(log.GetEntries().empty());
    const vector3df left(-100.f, 0.f, 0.f);
    const vector3df right(100.f, 0.f, 0.f);
    tripod.SetPosition(left);
    arrows.SetPosition(right);
    arrows.SetVisible(true);
    sGizmos[0] = &tripod;
    sGizmos[1] = &arrows;
    // A first frame makes the camera's matrices current for the pick rays.
    device->Draw(canvas, nullptr, nullptr, nullptr, orvane::video::SColor(255, 80, 80, 80));
    const float tripodScale = eye.getDistanceFrom(left) * 0.002f;
    tripod.OnMouse(MoveTo(left + vector3df(3.f, 3.f, 0.f) * tripodScale), eye);
    EXPECT_TRUE(tripod.IsPartHovered(CControlCanvas::kSquareXY));
    const float arrowsScale = eye.getDistanceFrom(right) * 0.002f;
    arrows.OnMouse(MoveTo(right + vector3df(0.f, 0.f, 60.f) * arrowsScale), eye);
    EXPECT_TRUE(arrows.IsPartHighlighted(CControlTranslation::kAxisZ));

    device->Draw(canvas, nullptr, nullptr, &DrawGizmos, orvane::video::SColor(255, 80, 80, 80));
    std::vector<unsigned char> pixels(static_cast<size_t>(kWidth) * kHeight * 4);
    ASSERT_TRUE(device->GetVideoDriver()->readPixels(orvane::core::rect<orvane::s32>(0, 0, kWidth, kHeight),
                                                     orvane::video::EPF_R8G8B8A8, 0, 0, 1, pixels.data()));
    const fs::path shots = fs::path(platform::files::GetExecutableFolder()) / "screenshots";
    fs::create_directories(shots);
    if (FILE* file = std::fopen((shots / "GizmoGui.HoveredPartsTurnYellowOverTheScene.ppm").c_str(), "wb")) {
      std::fprintf(file, "P6\n%d %d\n255\n", kWidth, kHeight);
      for (size_t i = 0; i < pixels.size(); i += 4) std::fwrite(&pixels[i], 1, 3, file);
      std::fclose(file);
    }
    int red = 0, green = 0, blue = 0, yellow = 0;
    for (size_t i = 0; i < pixels.size(); i += 4) {
      const bool r = pixels[i] > 200, g = pixels[i + 1] > 200, b = pixels[i + 2] > 200;
      const bool r0 = pixels[i] < 60, g0 = pixels[i + 1] < 60, b0 = pixels[i + 2] < 60;
      red += r && g0 && b0;
      green += r0 && g && b0;
      blue += r0 && g0 && b;
      yellow += r && g && b0;
    }
    // Both X arrows and both cones red; the arrows' Y arrow green; the
    // tripod's Z and the box blue; the tripod's X and Y and the Z arrow of
    // the translation gizmo yellow.
    EXPECT_GT(red, 50);
    EXPECT_GT(green, 20);
    EXPECT_GT(blue, 50);
    EXPECT_GT(yellow, 100);
    canvas->SwapBuffers();
    sGizmos[0] = sGizmos[1] = nullptr;
  }
  scene->setActiveCamera(nullptr);
  camera->remove();
  camera = nullptr;
  delete device;
  frame->Destroy();
  wxTheApp->Yield(true);
  StopWindows();
}

}  // namespace
