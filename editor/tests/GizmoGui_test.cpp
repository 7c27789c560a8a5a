// The canvas tripod and the translation gizmo drawn over the scene on a real
// canvas (OpenGL, Mesa's software renderer) with their models from the
// editor's data folder, each with a part under the mouse; read back and
// saved as a screenshot.
#include <filesystem>

#include "LevelManager/SelectionManager.h"
#include "LevelWindow/Controls/ControlCanvas.h"
#include "LevelWindow/Controls/ControlTranslation.h"
#include "LogManager/LogManager.h"
#include "MainWindow/EditorProperties.h"
#include "Utils/Utils.h"
#include "bdaeWriter.h"
#include "gizmoModels.h"
#include "orvane/scene/CCameraSceneNode.h"
#include "renderDeviceWindow.h"
#include "tbx/core/event.h"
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
  {
    lanthorn::test::SRenderDeviceWindow window("lanthorn-gizmo-gui", "Gizmos", 1, kWidth, kHeight);
    const fs::path data = window.folder.path() / "editor_data";
    ASSERT_TRUE(lanthorn::test::bdae::WriteGizmoModelFiles(data.string()));
    ASSERT_TRUE(lanthorn::test::bdae::WriteFile((data / "ConeRed.bdae").string(),
                                                lanthorn::test::bdae::GizmoConeDocument(0)));
    wxGLCanvas* canvas = window.canvases[0];
    ASSERT_EQ(window.device->CreateDevice(canvas), 0);
    orvane::scene::CSceneManager* scene = window.device->GetSceneManager();
    ASSERT_NE(scene, nullptr);
    const vector3df eye(0.f, -250.f, 200.f);
    orvane::scene::CCameraSceneNodePtr camera(
        new orvane::scene::CCameraSceneNode(-1, eye, vector3df(0.f, 0.f, 0.f)));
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
      window.device->Draw(canvas, nullptr, nullptr, nullptr, orvane::video::SColor(255, 80, 80, 80));
      const float tripodScale = eye.getDistanceFrom(left) * 0.002f;
      tripod.OnMouse(MoveTo(left + vector3df(3.f, 3.f, 0.f) * tripodScale), eye);
      EXPECT_TRUE(tripod.IsPartHovered(CControlCanvas::kSquareXY));
      const float arrowsScale = eye.getDistanceFrom(right) * 0.002f;
      arrows.OnMouse(MoveTo(right + vector3df(0.f, 0.f, 60.f) * arrowsScale), eye);
      EXPECT_TRUE(arrows.IsPartHighlighted(CControlTranslation::kAxisZ));

      window.device->Draw(canvas, nullptr, nullptr, &DrawGizmos, orvane::video::SColor(255, 80, 80, 80));
      lanthorn::test::Pixels pixels(kWidth, kHeight);
      ASSERT_TRUE(pixels.Read(*window.device->GetVideoDriver()));
      pixels.Save("GizmoGui.HoveredPartsTurnYellowOverTheScene.ppm");
      int red = 0, green = 0, blue = 0, yellow = 0;
      for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
          const lanthorn::test::Rgb c = pixels.At(x, y);
          red += c.r > 200 && c.g < 60 && c.b < 60;
          green += c.r < 60 && c.g > 200 && c.b < 60;
          blue += c.r < 60 && c.g < 60 && c.b > 200;
          yellow += c.r > 200 && c.g > 200 && c.b < 60;
        }
      }
      // The translation gizmo's X arrow red and its Y arrow green; the
      // tripod's Z arrow and box blue; the tripod's X and Y and the
      // translation gizmo's Z arrow yellow.
      EXPECT_GT(red, 50);
      EXPECT_GT(green, 20);
      EXPECT_GT(blue, 50);
      EXPECT_GT(yellow, 100);
      canvas->SwapBuffers();
      sGizmos[0] = sGizmos[1] = nullptr;
    }
    scene->setActiveCamera(nullptr);
    camera->remove();
  }
  StopWindows();
}

}  // namespace
