// A curved link chain and the object markers drawn by the render device's
// post-draw hook on a real canvas (OpenGL, Mesa's software renderer), with
// the link arrow loaded from the editor's data folder; read back and saved.
#include <wx/frame.h>
#include <wx/glcanvas.h>
#include <wx/sizer.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Components/BaseProperty.h"
#include "Components/ScalarProperties.h"
#include "Components/TextProperties.h"
#include "GameObjects/GameObjectsManager.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/Collisions/CollisionManager.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "LevelManager/SelectionManager.h"
#include "LogManager/LogManager.h"
#include "MainWindow/EditorProperties.h"
#include "Orvane/CustomSceneManager.h"
#include "Orvane/MainOrvaneDevice.h"
#include "UndoRedo/UndoManager.h"
#include "bdaeWriter.h"
#include "linkArrowMesh.h"
#include "orvane/scene/CCameraSceneNode.h"
#include "platform/files.h"
#include "orvane/video/IVideoDriver.h"
#include "testSupport.h"
#include "video/texturePixelFormat.h"
#include "wxGuiTest.h"
#include "buildPaths.h"

namespace {

namespace fs = std::filesystem;
using orvane::core::vector3df;

constexpr int kLinksWidth = 320;
constexpr int kLinksHeight = 240;

// Passed to the device as a plain function pointer, so it can capture nothing: it ignores its
// canvas and reaches the test's level through the singleton. A CLevelManager must therefore exist
// while the device draws.
void DrawLinksAndMarkers(wxGLCanvas*) {
  CLevelManager* level = CLevelManager::GetSingleton();
  level->Render();
  // A selection band from (40, 30) to the cursor at (280, 210).
  level->DrawObjectMarkers(true, 40, 30, 280, 210);
}

class LevelLinksGui : public WxGuiTest {};

TEST_F(LevelLinksGui, CurvedChainAndMarkersOverTheScene) {
  if (!StartWindows()) GTEST_SKIP() << "no display";
  lanthorn::test::ScopedTempDir folder("lanthorn-links-gui");
  // Declared after the folder, so the old working directory is restored before the folder object
  // is destroyed.
  lanthorn::test::ScopedWorkingDirectory cwd(folder.path());
  fs::create_directories(folder.path() / "editor_data");
  fs::copy_file(LANTHORN_SHADER_PAK, folder.path() / "Shaders.zip");
  fs::copy_file(LANTHORN_DEFAULT_EFFECTS, folder.path() / "DefaultEffects.bdae");
  // The arrow mesh is generated here and must be on disk before LoadLinkMesh runs below.
  ASSERT_TRUE(lanthorn::test::bdae::WriteFile((folder.path() / "editor_data" / "ConeRed.bdae").string(),
                                              lanthorn::test::bdae::LinkArrowDocument()));

  char name[] = "lanthorn";
  char* argv[] = {name, nullptr};
  auto* device = new CMainOrvaneDevice(1, argv);
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "Links", wxDefaultPosition, wxDefaultSize);
  wxBoxSizer* sizer = new wxBoxSizer(wxHORIZONTAL);
  wxGLAttributes attributes;
  attributes.PlatformDefaults().RGBA().DoubleBuffer().MinRGBA(8, 8, 8, 0).Depth(16).Stencil(8).EndList();
  wxGLCanvas* canvas =
      new wxGLCanvas(frame, attributes, wxID_ANY, wxDefaultPosition, wxSize(kLinksWidth, kLinksHeight));
  canvas->SetMinSize(wxSize(kLinksWidth, kLinksHeight));
  sizer->Add(canvas, 0, wxALL, 0);
  frame->SetSizerAndFit(sizer);
  frame->Show();
  // The canvas has to be on screen before OpenGL can use it. The wait pumps events for at most ten
  // seconds, then goes on either way.
  const wxLongLong deadline = wxGetLocalTimeMillis() + 10000;
  while (!canvas->IsShownOnScreen() && wxGetLocalTimeMillis() < deadline) {
    wxTheApp->Yield(true);
    wxMilliSleep(5);
  }
  ASSERT_EQ(device->CreateDevice(canvas), 0);
  orvane::scene::CSceneManager* scene = device->GetSceneManager();
  ASSERT_NE(scene, nullptr);
  // Looks at (150, 0, 0), halfway along a chain that runs from x = 0 to 300, from about 390 units
  // away.
  orvane::scene::CCameraSceneNodePtr camera(
      new orvane::scene::CCameraSceneNode(-1, vector3df(150.f, -300.f, 250.f), vector3df(150.f, 0.f, 0.f)));
  camera->setUpVector(vector3df(0.f, 0.f, 1.f));
  scene->getRootSceneNode()->addChild(camera.get());
  scene->setActiveCamera(camera);

  {
    // The managers live in an inner block, so they are destroyed in reverse order, the level first
    // and the log last, while the device still exists.
    CLogManager log;
    log.EnableConsole(false);
    CEditorProperties settings;
    settings.GetConfiguredIdMin() = 1000;
    settings.GetConfiguredIdMax() = 1999;
    settings.SetShowWpLineWithDepthTest(true);
    CGameObjectsManager objects;
    CUndoManager undo(1u << 16);
    CSelectionManager selection;
    CCollisionManager collisions;
    CLevelManager level;
    level.ClearLevel();
    level.LoadLinkMesh();
    EXPECT_TRUE(level.HasLinkMesh());
    auto* tmpl = new CGameObjectTemplate("Waypoint", "");
    tmpl->AddProperty(CreateProperty("LinkCurveDisplayType", "enum", "Curve", "LABELS(Line;Curve)", "", "", ""));
    tmpl->AddProperty(CreateProperty("LinkCurveDisplayColor", "color", "", "", "", "", ""));
    // The last waypoint keeps the default -1, which lies outside the ids 1000 to 1999 set above,
    // so the chain ends there.
    tmpl->AddProperty(CreateProperty("Next", "object", "-1", "LINK_SELECTION", "", "", ""));
    objects.AddTemplate(tmpl);
    // A zigzag of five waypoints, red links.
    const vector3df points[] = {{0, 0, 0}, {75, 60, 0}, {150, 0, 0}, {225, 60, 0}, {300, 0, 0}};
    std::vector<CLevelObject*> path;
    for (const vector3df& point : points) {
      CLevelObject* object = level.CreateObject(level.CreateRoot(), tmpl);
      object->SetPosition(point, false, false);
      object->GetTemplate()->FindProperty("LinkCurveDisplayColor", "")->AsColor()->SetValue(
          orvane::video::SColor(255, 255, 0, 0));
      path.push_back(object);
    }
    // Five waypoints give four links, i running from 0 to 3. Writing i + 1 on the left avoids the
    // unsigned wrap that size() - 1 would have on an empty path.
    for (size_t i = 0; i + 1 < path.size(); ++i)
      path[i]->GetTemplate()->FindProperty("Next", "")->AsObject()->SetValue(path[i + 1]->GetId());
    level.RefreshLinks(nullptr);
    selection.Select(path.front());

    // The grey background, 80 in each channel, passes neither colour test below, so it adds
    // nothing to the counts.
    device->Draw(canvas, nullptr, nullptr, &DrawLinksAndMarkers, orvane::video::SColor(255, 80, 80, 80));
    std::vector<unsigned char> pixels(static_cast<size_t>(kLinksWidth) * kLinksHeight * 4);
    // Read before SwapBuffers, because the back buffer's content is undefined after a swap.
    ASSERT_TRUE(
        device->GetVideoDriver()->readPixels(orvane::core::rect<orvane::s32>(0, 0, kLinksWidth, kLinksHeight),
                                             orvane::video::EPF_R8G8B8A8, 0, 0, 1, pixels.data()));
    const fs::path shots = fs::path(platform::files::GetExecutableFolder()) / "screenshots";
    fs::create_directories(shots);
    // Written before the counts are checked, so a failing run leaves its picture too. P6 holds
    // three bytes a pixel, hence alpha is dropped; if the file can't be opened, the test goes on
    // without it.
    if (FILE* file = std::fopen((shots / "LevelLinksGui.CurvedChainAndMarkers.ppm").c_str(), "wb")) {
      std::fprintf(file, "P6\n%d %d\n255\n", kLinksWidth, kLinksHeight);
      for (size_t i = 0; i < pixels.size(); i += 4) std::fwrite(&pixels[i], 1, 3, file);
      std::fclose(file);
    }
    // Each comparison adds 0 or 1. Pure red (255, 0, 0) counts, but an edge pixel blended half
    // with the background, about (168, 40, 40), does not. The band spans 240 by 180 pixels, so its
    // outline alone is about 840 pixels long.
    int red = 0, green = 0;
    for (size_t i = 0; i < pixels.size(); i += 4) {
      red += pixels[i] > 200 && pixels[i + 1] < 60 && pixels[i + 2] < 60;
      green += pixels[i] < 60 && pixels[i + 1] > 200 && pixels[i + 2] < 60;
    }
    // The links: five pixels wide over some 300 units of curve.
    EXPECT_GT(red, 500);
    // The band's frame and the markers.
    EXPECT_GT(green, 200);
    canvas->SwapBuffers();
  }
  // The scene, the parent node and this pointer each let go of the camera before the device is
  // deleted.
  scene->setActiveCamera(nullptr);
  camera->remove();
  camera = nullptr;
  delete device;
  // Destroy only queues a frame for deletion, so events are pumped once more before the windows
  // are stopped. The device goes first because it was created on the frame's canvas.
  frame->Destroy();
  wxTheApp->Yield(true);
  StopWindows();
}

}  // namespace
