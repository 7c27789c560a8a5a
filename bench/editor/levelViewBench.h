// The level view of the editor benchmarks: the render device over a
// recording driver (800 x 600, the built-in unlit materials), the editor's
// scene manager with a camera, and the managers a level needs, with an empty
// level and its root object.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>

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
#include "benchSetUp.h"
#include "orvane/engineStartCounting.h"
#include "orvane/scene/CScenePicker.h"
#include "orvane/video/CMaterialRendererManager.h"
#include "support/recordingDriver.h"

struct SLevelViewBench : lanthorn::bench::SBenchSetUp {
  struct SEngine {
    explicit SEngine(const char* folder) {
      orvane::startEngine();
      if (folder == nullptr) return;
      const std::filesystem::path work = std::filesystem::temp_directory_path() / folder;
      std::filesystem::create_directories(work);
      std::filesystem::current_path(work);
    }
    ~SEngine() { orvane::stopEngine(); }
  };

  // A built-in material the driver gets, and how its test material draws.
  using SBuiltinMaterial = std::pair<orvane::video::E_BUILTIN_MATERIAL_RENDERER, orvane::test::ETestMaterialKind>;

  // folder: the working folder under the temporary one (null keeps the
  // current one); objects: how many ids the level may give out; materials:
  // the built-in materials the driver gets (unlit solid and blended unless
  // given).
  SLevelViewBench(const char* folder, int objects,
                  std::initializer_list<SBuiltinMaterial> materials = {
                      {orvane::video::EBMR_UNLIT_NON_TEXTURED, orvane::test::ETestMaterialKind::SOLID},
                      {orvane::video::EBMR_UNLIT_NON_TEXTURED_BLEND, orvane::test::ETestMaterialKind::BLENDED}})
      : engine(folder), device(1, argv), undo(1u << 16) {
    driver = new orvane::test::CSceneRecordingDriver();
    driver->pushRenderTarget(driver->makeTarget(800, 600));
    for (auto [index, kind] : materials) {
      const orvane::video::CMaterialPtr material = orvane::test::makeTestMaterial(
          driver.get(), orvane::video::getBuiltinMaterialRendererName(index), kind);
      driver->getMaterialRendererManager()->setBuiltinMaterialRenderer(index, material->getMaterialRenderer());
    }
    scene = new CCustomSceneManager(driver, nullptr, new CEditorCuller());
    device.SetVideoDriver(driver);
    device.SetSceneManager(scene);
    log.EnableConsole(false);
    settings.GetConfiguredIdMin() = 1000;
    settings.GetConfiguredIdMax() = 1000 + 2 * objects;
    level.ClearLevel();
    root = level.CreateRoot();
  }
  ~SLevelViewBench() {
    level.ClearLevel();
    device.SetSceneManager(nullptr);
    device.SetVideoDriver(nullptr);
  }
  SLevelViewBench(const SLevelViewBench&) = delete;
  SLevelViewBench& operator=(const SLevelViewBench&) = delete;

  // The active camera at eye looking at target, up along +Y, its matrices
  // current.
  void Look(const orvane::core::vector3df& eye, const orvane::core::vector3df& target, float farValue) {
    camera = new orvane::scene::CCameraSceneNode(-1, eye, target);
    camera->setUpVector(orvane::core::vector3df(0.0f, 1.0f, 0.0f));
    camera->setAspectRatio(800.0f / 600.0f);
    camera->setFarValue(farValue);
    scene->getRootSceneNode()->addChild(camera.get());
    scene->setActiveCamera(camera);
    camera->refreshAbsoluteTransformation();
    camera->updateViewAndFrustum();
  }

  SEngine engine;
  char arg0[9] = "lanthorn";
  char* argv[2] = {arg0, nullptr};
  CMainOrvaneDevice device;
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
  CLevelObject* root = nullptr;
};
