// A click in a level of 10,000 box objects, all in view (a 100 x 100 lattice
// seen from high above): the level manager's SelectObjectAt (frustum
// collection, hit gathering on the boxes' triangles, hit choice) against a
// plain loop that tests the same picking segment on the objects' world boxes
// and sorts the hits. The aim is at most three times the plain loop.
#include <algorithm>
#include <filesystem>
#include <vector>

#include <benchmark/benchmark.h>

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
#include "Orvane/SceneNodes/BoxSceneNode.h"
#include "UndoRedo/UndoManager.h"
#include "Utils/Utils.h"
#include "orvane/engineStartCounting.h"
#include "orvane/scene/CScenePicker.h"
#include "support/recordingDriver.h"

namespace {

using orvane::core::aabbox3df;
using orvane::core::line3df;
using orvane::core::vector3df;

constexpr int kSide = 100;
constexpr float kSpacing = 20.0f;

struct SLevel {
  SLevel() : undo(1u << 16) {
    orvane::startEngine();
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "lanthorn-select-bench";
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    device = new CMainOrvaneDevice(1, argv);
    driver = new orvane::test::CSceneRecordingDriver();
    driver->pushRenderTarget(driver->makeTarget(800, 600));
    for (auto [index, kind] : {std::pair{orvane::video::EBMR_UNLIT_NON_TEXTURED, orvane::test::ETestMaterialKind::SOLID},
                               std::pair{orvane::video::EBMR_UNLIT_NON_TEXTURED_BLEND,
                                         orvane::test::ETestMaterialKind::BLENDED}}) {
      const orvane::video::CMaterialPtr material = orvane::test::makeTestMaterial(
          driver.get(), orvane::video::getBuiltinMaterialRendererName(index), kind);
      driver->getMaterialRendererManager()->setBuiltinMaterialRenderer(index, material->getMaterialRenderer());
    }
    scene = new CCustomSceneManager(driver, nullptr, new CEditorCuller());
    device->SetVideoDriver(driver);
    device->SetSceneManager(scene);
    log.EnableConsole(false);
    settings.GetConfiguredIdMin() = 1000;
    settings.GetConfiguredIdMax() = 1000 + 2 * kSide * kSide;
    level.ClearLevel();
    CLevelObject* root = level.CreateRoot();
    auto* crate = new CGameObjectTemplate("Crate", "");
    objects.AddTemplate(crate);

    const vector3df middle(kSide * kSpacing / 2, kSide * kSpacing / 2, 0.0f);
    camera = new orvane::scene::CCameraSceneNode(-1, middle + vector3df(0.0f, 0.0f, 3000.0f), middle);
    camera->setUpVector(vector3df(0.0f, 1.0f, 0.0f));
    camera->setAspectRatio(800.0f / 600.0f);
    camera->setFarValue(5000.0f);
    scene->getRootSceneNode()->addChild(camera.get());
    scene->setActiveCamera(camera);
    camera->refreshAbsoluteTransformation();
    camera->updateViewAndFrustum();
    for (int row = 0; row < kSide; ++row) {
      for (int column = 0; column < kSide; ++column) {
        CLevelObject* object = level.CreateObject(root, crate);
        CBoxSceneNodePtr box(new CBoxSceneNode(-1));
        scene->getRootSceneNode()->addChild(box.get());
        box->Init();
        box->SetSize(vector3df(10.0f, 10.0f, 10.0f));
        object->SetSceneNode(box.get());
        object->SetPosition(vector3df(column * kSpacing, row * kSpacing, 0.0f), true, false);
        aabbox3df world;
        GetSceneNodeBox(box.get(), world);
        worldBoxes.push_back(world);
      }
    }
    ray = scene->getSceneCollisionManager()->getRayFromScreenCoordinates(orvane::core::position2di(400, 300));
  }

  char arg0[9] = "lanthorn";
  char* argv[2] = {arg0, nullptr};
  CMainOrvaneDevice* device = nullptr;
  orvane::test::CSceneRecordingDriverPtr driver;
  CCustomSceneManagerPtr scene;
  orvane::scene::CCameraSceneNodePtr camera;
  CLogManager log;
  CEditorProperties settings;
  CGameObjectsManager objects;
  CUndoManager undo;
  CSelectionManager selection;
  CCollisionManager collisions;
  CLevelManager level;
  std::vector<aabbox3df> worldBoxes;
  line3df ray;
};

// Made once and kept for the whole run.
SLevel& Level() {
  static SLevel* level = new SLevel();
  return *level;
}

void BM_SelectObjectAt(benchmark::State& state) {
  SLevel& level = Level();
  for (auto _ : state) {
    level.level.SelectObjectAt(400, 300, false);
    benchmark::DoNotOptimize(level.level.GetPickHits().data());
  }
  state.counters["hits"] = static_cast<double>(level.level.GetPickHits().size());
}
BENCHMARK(BM_SelectObjectAt)->Unit(benchmark::kMicrosecond);

void BM_PlainRayLoop(benchmark::State& state) {
  SLevel& level = Level();
  std::vector<std::pair<float, int>> hits;
  for (auto _ : state) {
    hits.clear();
    for (size_t i = 0; i < level.worldBoxes.size(); ++i)
      if (level.worldBoxes[i].intersectsSegment(level.ray))
        hits.emplace_back(level.worldBoxes[i].getCenter().getDistanceFromSQ(level.ray.start), static_cast<int>(i));
    std::sort(hits.begin(), hits.end());
    benchmark::DoNotOptimize(hits.data());
  }
  state.counters["hits"] = static_cast<double>(hits.size());
}
BENCHMARK(BM_PlainRayLoop)->Unit(benchmark::kMicrosecond);

}  // namespace
