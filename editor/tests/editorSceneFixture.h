// The render device's scene on a recording driver, for the editor nodes'
// tests: the engine services up, a render device in a temporary working
// folder (its framework writes "log.txt" there), a recording driver with an
// 800 x 600 window, an editor scene manager with the editor culler, and the
// driver's built-in effects 0 and 1 stood in for by a plain and a blended
// test renderer (the real ones need the shader programs of a GL driver), and
// the editor's collada factory, which the scene loaders need.
#pragma once

#include <gtest/gtest.h>

#include "Orvane/CustomColladaFactory.h"
#include "Orvane/CustomSceneManager.h"
#include "Orvane/MainOrvaneDevice.h"
#include "orvane/engineStartCounting.h"
#include "orvane/io/CTbxFileSystem.h"
#include "support/recordingDriver.h"
#include "testSupport.h"

namespace lanthorn::test {

// The scene alone, for fixtures that already derive from another one.
class CEditorScene {
 public:
  CEditorScene() : CEditorScene([] { return new orvane::test::CSceneRecordingDriver(); }) {}
  // On a recording driver of the test's own (one that keeps more of what it
  // draws), made once the engine services are up.
  explicit CEditorScene(orvane::test::CSceneRecordingDriver* (*makeDriver)())
      : m_device(1, m_argv), m_driver(makeDriver()), m_scene(new CCustomSceneManager(m_driver, nullptr, new CEditorCuller())) {
    m_driver->pushRenderTarget(m_driver->makeTarget(800, 600));
    InstallBuiltin(orvane::video::EBMR_UNLIT_NON_TEXTURED, orvane::test::ETestMaterialKind::SOLID);
    InstallBuiltin(orvane::video::EBMR_UNLIT_NON_TEXTURED_BLEND, orvane::test::ETestMaterialKind::BLENDED);
    m_device.SetVideoDriver(m_driver);
    m_device.SetSceneManager(m_scene);
    m_driver->SceneManager = m_scene.get();
  }
  ~CEditorScene() {
    m_driver->SceneManager = nullptr;
    m_device.SetSceneManager(nullptr);
    m_device.SetVideoDriver(nullptr);
  }

  // A camera at position looking at target, Z up, made the active one.
  orvane::scene::CCameraSceneNodePtr AddCamera(const orvane::core::vector3df& position,
                                              const orvane::core::vector3df& target) {
    orvane::scene::CCameraSceneNodePtr camera(new orvane::scene::CCameraSceneNode(-1, position, target));
    camera->setUpVector(orvane::core::vector3df(0.0f, 0.0f, 1.0f));
    m_scene->getRootSceneNode()->addChild(camera.get());
    m_scene->setActiveCamera(camera);
    return camera;
  }

 private:
  struct SEngine {
    SEngine() { orvane::startEngine(); }
    ~SEngine() { orvane::stopEngine(); }
  };
  void InstallBuiltin(orvane::video::E_BUILTIN_MATERIAL_RENDERER index, orvane::test::ETestMaterialKind kind) {
    const orvane::video::CMaterialPtr material =
        orvane::test::makeTestMaterial(m_driver.get(), orvane::video::getBuiltinMaterialRendererName(index), kind);
    ASSERT_TRUE(material);
    m_driver->getMaterialRendererManager()->setBuiltinMaterialRenderer(index, material->getMaterialRenderer());
  }

  SEngine m_engine;
  ScopedTempDir m_folder{"lanthorn-editor-scene"};
  ScopedWorkingDirectory m_workingDirectory{m_folder.path()};
  char m_arg0[9] = "lanthorn";
  char* m_argv[2] = {m_arg0, nullptr};

 protected:
  CMainOrvaneDevice m_device;
  orvane::test::CSceneRecordingDriverPtr m_driver;
  CCustomSceneManagerPtr m_scene;
  boost::intrusive_ptr<orvane::io::CTbxFileSystem> m_colladaFileSystem{new orvane::io::CTbxFileSystem()};
  CCustomColladaFactory m_colladaFactory{m_colladaFileSystem.get()};
};

class CEditorSceneFixture : public ::testing::Test, public CEditorScene {
 protected:
  CEditorSceneFixture() = default;
  explicit CEditorSceneFixture(orvane::test::CSceneRecordingDriver* (*makeDriver)()) : CEditorScene(makeDriver) {}
};

}  // namespace lanthorn::test
