// The gizmos on the level view's recording scene: a driver that keeps every
// gizmo part drawn (a line or a mesh, its world matrix, the colour of the
// material it was drawn with and the depth-test state), a colour material
// for the built-in renderer the gizmos use, the gizmo models written into
// the working folder, a camera, and mouse events.
#pragma once

#include <string>
#include <vector>

#include "LevelWindow/SnapManager.h"
#include "Utils/Utils.h"
#include "bdaeWriter.h"
#include "gizmoModels.h"
#include "levelViewFixture.h"
#include "orvane/collada/CColladaResFileManager.h"
#include "orvane/io/CTbxFileSystem.h"
#include "tbx/core/event.h"

namespace lanthorn::test {

// One part of a gizmo as the driver received it.
struct SGizmoDraw {
  bool line = false;
  orvane::core::vector3df from, to;
  orvane::core::matrix4 world;
  orvane::core::vector4df colour;
  bool depthTest = true;
  orvane::video::SColor vertexColour;
};

class CGizmoRecordingDriver : public orvane::test::CSceneRecordingDriver {
 public:
  void draw3DLine(const orvane::core::vector3df& start, const orvane::core::vector3df& end,
                  orvane::video::SColor startColor, orvane::video::SColor endColor) override {
    SGizmoDraw draw = Current(true);
    draw.from = start;
    draw.to = end;
    draw.vertexColour = startColor;
    Draws.push_back(draw);
    m_inLine = true;
    CSceneRecordingDriver::draw3DLine(start, end, startColor, endColor);
    m_inLine = false;
  }
  std::vector<SGizmoDraw> Draws;

 protected:
  void drawImpl(const orvane::video::CVertexStreams* streams, const orvane::video::CPrimitiveStream& primitives,
                orvane::u32 instances, const orvane::video::CMaterialVertexAttributeMap* map) override {
    if (!m_inLine) Draws.push_back(Current(false));
    CSceneRecordingDriver::drawImpl(streams, primitives, instances, map);
  }

 private:
  SGizmoDraw Current(bool line) const {
    SGizmoDraw draw;
    draw.line = line;
    draw.world = getTransform(orvane::video::ETS_WORLD);
    draw.depthTest = getDepthTestEnable();
    if (const orvane::video::CMaterialPtr& material = getCurrentMaterial()) {
      const orvane::u16 id = material->getMaterialRenderer()->findParameterOfType(orvane::video::ESPT_DIFFUSE_COLOR);
      if (id != 0xFFFF) material->getParameter(id, 0, draw.colour);
    }
    return draw;
  }
  bool m_inLine = false;
};

class CGizmoFixture : public CLevelViewFixture {
 protected:
  // Gizmo colours as red, green, blue, alpha.
  static inline const orvane::core::vector4df kRed{1, 0, 0, 1};
  static inline const orvane::core::vector4df kGreen{0, 1, 0, 1};
  static inline const orvane::core::vector4df kBlue{0, 0, 1, 1};
  static inline const orvane::core::vector4df kYellow{1, 1, 0, 1};

  CGizmoFixture() : mGizmoDriver(new CGizmoRecordingDriver()) {
    mGizmoDriver->pushRenderTarget(mGizmoDriver->makeTarget(800, 600));
    // The gizmos' built-in renderer, with the diffuse colour parameter the
    // gizmos set; the plain material the scene uses.
    const orvane::video::CMaterialRendererPtr colour = orvane::video::test::defineRenderer(
        mGizmoDriver.get(),
        orvane::video::getBuiltinMaterialRendererName(orvane::video::EBMR_UNLIT_NON_TEXTURED_BLEND_MATERIAL_COLOR),
        nullptr, {{"main", 1, 950}},
        {{"DiffuseColor", orvane::video::ESPT_DIFFUSE_COLOR, orvane::video::ESPVT_FLOAT_VECTOR_4}});
    mGizmoDriver->getMaterialRendererManager()->setBuiltinMaterialRenderer(
        orvane::video::EBMR_UNLIT_NON_TEXTURED_BLEND_MATERIAL_COLOR, colour);
    m_device.SetVideoDriver(mGizmoDriver);
    m_files = new orvane::collada::CResFileManager(m_fileSystem);
    mSettings.SetSnapMovement(false);
  }
  ~CGizmoFixture() override {
    mMain.DestroyControls();
    m_files->unloadAll();
  }

  // The gizmo models in the working folder, but the one named.
  static void WriteModels(const std::string& missing = "") {
    for (int axis = 0; axis < 3; ++axis) {
      if (missing != bdae::GizmoConeFileName(axis)) {
        ASSERT_TRUE(bdae::WriteFile(bdae::GizmoConeFileName(axis), bdae::GizmoConeDocument(axis)));
      }
    }
    if (missing != bdae::kGizmoBoxFileName) {
      ASSERT_TRUE(bdae::WriteFile(bdae::kGizmoBoxFileName, bdae::GizmoBoxDocument()));
    }
  }

  // A camera with a narrow view, so that the gizmo's handful of pixels
  // become dozens.
  orvane::scene::CCameraSceneNodePtr LookNarrow(const orvane::core::vector3df& eye,
                                                const orvane::core::vector3df& target, float fovy = 0.3f) {
    orvane::scene::CCameraSceneNodePtr camera = Look(eye, target);
    camera->setFOV(fovy);
    camera->updateViewAndFrustum();
    return camera;
  }
  // The pixel of a world point through the active camera.
  static orvane::core::position2di Pixel(const orvane::core::vector3df& point) {
    orvane::core::vector2df screen;
    EXPECT_TRUE(ProjectToScreen(point, screen));
    return orvane::core::position2di(static_cast<int>(screen.X + 0.5f), static_cast<int>(screen.Y + 0.5f));
  }
  static tbx::MouseEvent Mouse(uint16_t type, int button, const orvane::core::position2di& at = {0, 0}) {
    tbx::MouseEvent event(type);
    event.mButton = button;
    event.mPosition = tbx::Point16(static_cast<int16_t>(at.X), static_cast<int16_t>(at.Y));
    return event;
  }
  static tbx::MouseEvent Move(const orvane::core::position2di& at) { return Mouse(tbx::IET_MOUSE_MOVED, -1, at); }

  std::vector<SGizmoDraw> Lines() const {
    std::vector<SGizmoDraw> out;
    for (const SGizmoDraw& draw : mGizmoDriver->Draws)
      if (draw.line) out.push_back(draw);
    return out;
  }
  std::vector<SGizmoDraw> Meshes() const {
    std::vector<SGizmoDraw> out;
    for (const SGizmoDraw& draw : mGizmoDriver->Draws)
      if (!draw.line) out.push_back(draw);
    return out;
  }
  bool Logged(const wxString& text) const { return CBuiltinFixture::Logged(SLogEntry::KIND_ERROR, text); }

  boost::intrusive_ptr<CGizmoRecordingDriver> mGizmoDriver;
  boost::intrusive_ptr<orvane::io::CTbxFileSystem> m_fileSystem{new orvane::io::CTbxFileSystem()};
  boost::intrusive_ptr<orvane::collada::CResFileManager> m_files;
};

}  // namespace lanthorn::test
