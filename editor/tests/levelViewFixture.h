// The level view's editing services on the recording scene: the level
// singletons and the render device of the built-in tests, a camera, one
// level window (the active one, in a hidden frame), the main window's
// services, the objects explorer, a driver that keeps the 2D lines and
// rectangles drawn, and a font that keeps what it is asked to measure and
// write.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "LevelWindow/LevelCanvas.h"
#include "LevelWindow/LevelWindow.h"
#include "MainWindow/MainWindowServices.h"
#include "ObjectExplorer/ObjectsExplorerTree.h"
#include "Orvane/SceneNodes/BoxSceneNode.h"
#include "builtinFixture.h"
#include "orvane/gui/IGUIEnvironment.h"
#include "orvane/scene/CMeshSceneNode.h"
#include "orvane/scene/CSimpleMesh.h"
#include "platform/dialogs.h"
#include "typedSceneNode.h"
#include "videoDriverTestSupport.h"
#include "tbx/core/msRandom.h"
#include "testLevelWindow.h"

namespace lanthorn::test {

// Keeps the 2D drawing of the marker overlay.
class CMarkerRecordingDriver : public orvane::test::CSceneRecordingDriver {
 public:
  struct SLine {
    orvane::core::position2di from;
    orvane::core::position2di to;
    orvane::video::SColor color;
  };
  struct SRectangle {
    orvane::core::rect<orvane::s32> area;
    orvane::video::SColor color;
  };
  void draw2DLine(const orvane::core::position2di& from, const orvane::core::position2di& to,
                  orvane::video::SColor color) override {
    Lines.push_back({from, to, color});
  }
  void draw2DRectangle(const orvane::core::rect<orvane::s32>& area, const orvane::core::rect<orvane::s32>&,
                       orvane::video::SColor color, orvane::video::SColor, orvane::video::SColor,
                       orvane::video::SColor) override {
    Rectangles.push_back({area, color});
  }
  void begin2D() override {
    ++Passes;
    CSceneRecordingDriver::begin2D();
  }
  void end2D() override {
    ++ClosedPasses;
    CSceneRecordingDriver::end2D();
  }
  void draw3DLine(const orvane::core::vector3df& start, const orvane::core::vector3df& end,
                  orvane::video::SColor startColor, orvane::video::SColor endColor) override {
    ++Lines3D;
    CSceneRecordingDriver::draw3DLine(start, end, startColor, endColor);
  }
  std::vector<SLine> Lines;
  std::vector<SRectangle> Rectangles;
  int Passes = 0;
  int ClosedPasses = 0;
  int Lines3D = 0;
};

// A GUI environment whose skin has only a menu font, with glyphs of 6 x 10
// pixels; it keeps every text the font writes.
class CRecordingFont {
 public:
  struct SDraw {
    std::wstring text;
    orvane::core::rect<orvane::s32> area;
    orvane::video::SColor color;
    // With a driver watched: the 2D passes it had opened, whether one was
    // open, and the 3D lines it had drawn when the text was written.
    int pass = 0;
    bool in2D = false;
    int lines3D = 0;
  };

  // driver, when given, is watched at each text written.
  explicit CRecordingFont(const CMarkerRecordingDriver* driver = nullptr)
      : mEnvironment(orvane::gui::createGUIEnvironment(nullptr)) {
    mEnvironment->getSkin()->setFont(new CGlyphs(Draws, driver), orvane::gui::EGDF_MENU);
  }
  orvane::gui::IGUIEnvironment* Environment() const { return mEnvironment.get(); }

  std::vector<SDraw> Draws;

 private:
  class CGlyphs : public orvane::gui::IGUIFont {
   public:
    CGlyphs(std::vector<SDraw>& draws, const CMarkerRecordingDriver* driver) : mDraws(draws), mDriver(driver) {}
    orvane::core::dimension2d<orvane::u32> getDimension(const wchar_t* text) const override {
      return {static_cast<orvane::u32>(6 * std::wcslen(text)), 10u};
    }
    void draw(const wchar_t* text, const orvane::core::rect<orvane::s32>& area, orvane::video::SColor color, bool,
              bool, const orvane::core::rect<orvane::s32>*) override {
      SDraw draw{text, area, color};
      if (mDriver) {
        draw.pass = mDriver->Passes;
        draw.in2D = mDriver->Passes > mDriver->ClosedPasses;
        draw.lines3D = mDriver->Lines3D;
      }
      mDraws.push_back(draw);
    }
    orvane::s32 getCharacterIndexAt(const wchar_t*, orvane::s32) const override { return -1; }

   private:
    std::vector<SDraw>& mDraws;
    const CMarkerRecordingDriver* mDriver;
  };

  orvane::gui::IGUIEnvironmentPtr mEnvironment;
};

class CLevelViewFixture : public CBuiltinFixture {
 protected:
  CLevelViewFixture() : mDraw(new CMarkerRecordingDriver()) {
    mDraw->pushRenderTarget(mDraw->makeTarget(800, 600));
    // The marker overlay makes built-in material 0 current.
    const orvane::video::CMaterialPtr unlit = orvane::test::makeTestMaterial(
        mDraw.get(), orvane::video::getBuiltinMaterialRendererName(orvane::video::EBMR_UNLIT_NON_TEXTURED),
        orvane::test::ETestMaterialKind::SOLID);
    mDraw->getMaterialRendererManager()->setBuiltinMaterialRenderer(orvane::video::EBMR_UNLIT_NON_TEXTURED,
                                                                    unlit->getMaterialRenderer());
    m_device.SetVideoDriver(mDraw);
    // The first level window made is the active one.
    mMain.AddLevelWindow(mWindow);
    tbx::MsSrand(1);
  }
  ~CLevelViewFixture() override {
    mMain.DestroyControls();
    mLevel.ClearInsertPreview();
    mLevel.SetObjectsExplorer(nullptr);
    // The objects' nodes may hold materials made on this fixture's driver,
    // which goes before the level.
    mLevel.ClearLevel();
    m_device.SetGUIEnvironment(nullptr);
    m_device.SetVideoDriver(m_driver);
  }

  // The camera at eye looking at target, Z up, 800 x 600, its matrices
  // current.
  orvane::scene::CCameraSceneNodePtr Look(const orvane::core::vector3df& eye, const orvane::core::vector3df& target,
                                          float farValue = 3000.0f) {
    orvane::scene::CCameraSceneNodePtr camera = AddCamera(eye, target);
    camera->setAspectRatio(800.0f / 600.0f);
    camera->setFarValue(farValue);
    camera->refreshAbsoluteTransformation();
    camera->updateViewAndFrustum();
    return camera;
  }

  // An object of the level under parent (the root when null) with a box
  // node of the edge length at the position.
  CLevelObject* AddBox(const orvane::core::vector3df& position, float size = 10.0f, CLevelObject* parent = nullptr,
                       CGameObjectTemplate* tmpl = nullptr) {
    CLevelObject* object = mLevel.CreateObject(parent ? parent : mRoot, tmpl ? tmpl : BoxTemplate());
    boost::intrusive_ptr<CBoxSceneNode> node(new CBoxSceneNode(-1));
    m_scene->getRootSceneNode()->addChild(node.get());
    node->Init();
    node->SetSize(orvane::core::vector3df(size, size, size));
    object->SetSceneNode(node.get());
    object->SetPosition(position, true, true);
    return object;
  }
  CGameObjectTemplate* BoxTemplate() {
    if (mBoxTemplate == nullptr) mBoxTemplate = AddPlacedTemplate("Crate", "");
    return mBoxTemplate;
  }
  // A library template whose objects keep their transform in it.
  CGameObjectTemplate* AddPlacedTemplate(const char* name, const char* flags) {
    CGameObjectTemplate* tmpl = AddTemplate(name, flags, 0);
    tmpl->AddProperty(Make("Position", "vector3d", "0, 0, 0", "SYNC_POSITION"));
    tmpl->AddProperty(Make("Rotation", "vector3d", "0, 0, 0", "SYNC_ROTATION"));
    tmpl->AddProperty(Make("Scale", "vector3d", "1, 1, 1", "SYNC_SCALE"));
    return tmpl;
  }
  // The ids of a list of objects.
  static std::vector<int> Ids(std::initializer_list<const CLevelObject*> objects) {
    std::vector<int> ids;
    for (const CLevelObject* object : objects) ids.push_back(object->GetId());
    return ids;
  }
  // The gizmos made (without their model files) and the translation gizmo
  // shown at the object, which becomes the selection.
  void ShowTranslationGizmo(CLevelObject* object) {
    mMain.CreateControls();
    mSelection.ClearSelection();
    mSelection.Select(object);
    mSettings.SetTransformMode(2);
    mMain.UpdateActiveControl();
  }
  std::vector<int> SelectedIds() const {
    std::vector<int> ids;
    for (const SSelectionEntry& entry : mSelection.GetSelection()) ids.push_back(entry.object->GetId());
    return ids;
  }

  // A list of triangles over the positions with 16-bit indices, which may
  // pass the positions.
  orvane::scene::CMeshBufferPtr MakeTriangleBuffer(const std::vector<orvane::core::vector3df>& positions,
                                                   const std::vector<uint16_t>& indices) {
    return orvane::video::test::makeTriangleListBuffer(m_driver.get(), positions, indices);
  }
  // An object of the level whose node is a loaded model: a scene root over
  // one mesh node of the buffers, the mesh's box around all positions.
  CLevelObject* AddModel(const std::vector<orvane::scene::CMeshBufferPtr>& buffers, const orvane::core::aabbox3df& box,
                         CLevelObject* parent = nullptr) {
    auto* root = new CTypedSceneNode(orvane::scene::ESNT_COLLADA_ROOT, m_scene->getRootSceneNode());
    boost::intrusive_ptr<orvane::scene::CSimpleMesh> mesh(new orvane::scene::CSimpleMesh(0));
    for (const auto& buffer : buffers) mesh->addMeshBuffer(buffer);
    mesh->setBoundingBox(box);
    new orvane::scene::CMeshSceneNode(mesh, root, -1, orvane::scene::ESNT_COLLADA_MESH);
    CLevelObject* object = mLevel.CreateObject(parent ? parent : mRoot, BoxTemplate());
    object->SetSceneNode(root);
    root->refreshAbsoluteTransformation(true);
    return object;
  }

  // The level window needs a display: without one the test is skipped; with
  // one, a window that could not be made fails it (fatally, so that the test
  // body does not run).
  void SetUp() override {
    if (mWindow != nullptr) return;
    if (!platform::dialogs::HasDisplay()) GTEST_SKIP() << "no display for the level window";
    FAIL() << "a display, but the level window could not be made";
  }

  boost::intrusive_ptr<CMarkerRecordingDriver> mDraw;
  CMainWindowServices mMain;
  CTestLevelWindow mWindowHolder;
  CLevelWindow* mWindow = mWindowHolder.Get();
  CGameObjectTemplate* mBoxTemplate = nullptr;
};

}  // namespace lanthorn::test
