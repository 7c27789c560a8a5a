// Models, material, screen size and picking of the gizmos.
#include "LevelWindow/Controls/GizmoParts.h"

#include <vector>

#include <wx/string.h>

#include "LogManager/LogManager.h"
#include "Orvane/CustomColladaFactory.h"
#include "Orvane/MainOrvaneDevice.h"
#include "Utils/Utils.h"
#include "orvane/core/quaternion.h"
#include "orvane/core/triangle3d.h"
#include "orvane/scene/CCameraSceneNode.h"
#include "orvane/scene/CMeshSceneNode.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/scene/CScenePicker.h"
#include "orvane/video/CMaterialRendererManager.h"
#include "orvane/video/IVideoDriver.h"

using orvane::core::matrix4;
using orvane::core::vector3df;
using orvane::core::vector4df;

namespace {

// Loads the gizmos' models, draws their parts in one flat colour each and tests which part a
// pixel's ray crosses. LoadCones fills the arrows' meshes through LoadGizmoModel, Turn or
// ResetAxes sets their directions, and Draw hands lines and cones to a CGizmoPainter that lives
// for one draw. For hovering, GetGizmoPickRay builds a ray once and the square and triangle tests
// reuse it. Sizes and rays depend on the scene manager's active camera, looked up anew at each
// call, so the viewport's camera has to be active first. At a distance of 500 the factor below
// gives a scale of 1.
constexpr float kScreenSizeFactor = 0.002f;

orvane::scene::CSceneManager* SceneManager() {
  CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton();
  return device ? device->GetSceneManager() : nullptr;
}

// Depth first from the node, each node before its children.
orvane::scene::IMeshSceneNode* FindColladaMeshNode(orvane::scene::ISceneNode* root) {
  std::vector<orvane::scene::ISceneNode*> pending{root};
  while (!pending.empty()) {
    orvane::scene::ISceneNode* node = pending.back();
    pending.pop_back();
    if (node == nullptr) continue;
    // A node that reports the type but fails the cast does not end the search: its children are
    // still visited.
    if (node->getType() == orvane::scene::ESNT_COLLADA_MESH)
      if (auto* meshNode = dynamic_cast<orvane::scene::IMeshSceneNode*>(node)) return meshNode;
    auto& children = node->getChildren();
    // Pushed last to first, because the stack pops the newest entry: the first child and its whole
    // subtree are searched before the second child.
    for (auto it = children.rbegin(); it != children.rend(); ++it) pending.push_back(&*it);
  }
  return nullptr;
}

}  // namespace

// The scene stays in the model even when no mesh is found in it, so callers test the mesh, not the
// scene, before drawing.
void LoadGizmoModel(const char* fileName, SGizmoModel& model) {
  model.scene = LoadColladaScene(fileName);
  // Cleared before the checks below, so a model loaded a second time cannot keep the mesh of its
  // earlier scene when the new load fails.
  model.mesh = nullptr;
  CLogManager* log = CLogManager::GetSingleton();
  if (!model.scene) {
    if (log) log->LogError(wxString::Format("Loading: Can not load file \"%s\" file", fileName));
    return;
  }
  orvane::scene::IMeshSceneNode* node = FindColladaMeshNode(model.scene.get());
  if (node == nullptr || node->getMesh() == nullptr) {
    if (log) log->LogError(wxString::Format("Loading: \"%s\"has not mesh", fileName));
    return;
  }
  model.mesh = node->getMesh();
}

const vector3df SGizmoArrows::kWorldAxes[3] = {vector3df(1.0f, 0.0f, 0.0f), vector3df(0.0f, 1.0f, 0.0f),
                                               vector3df(0.0f, 0.0f, 1.0f)};

SGizmoArrows::SGizmoArrows() { ResetAxes(); }

void SGizmoArrows::LoadCones() {
  static const char* const files[3] = {"ConeRed.bdae", "ConeGreen.bdae", "ConeBleu.bdae"};
  for (int axis = 0; axis < 3; ++axis) LoadGizmoModel(files[axis], cones[axis]);
  // The height is measured along Z, which is the pointing direction of the blue cone only; the red
  // and green cones point along X and Y, so their Z extent would be a width.
  coneLength = GetGizmoMeshHeight(cones[2].mesh.get());
}

// Starts from the world axes, not from the current ones, so repeated calls replace the turn and do
// not add up.
void SGizmoArrows::Turn(const matrix4& rotation) {
  for (int axis = 0; axis < 3; ++axis) rotation.rotateVect(axes[axis], kWorldAxes[axis]);
}

void SGizmoArrows::ResetAxes() {
  for (int axis = 0; axis < 3; ++axis) axes[axis] = kWorldAxes[axis];
}

void SGizmoArrows::Draw(CGizmoPainter& painter, const matrix4& world, float length, float coneScale,
                        const bool (&highlighted)[3]) const {
  const float lengths[3] = {length, length, length};
  Draw(painter, world, lengths, coneScale, highlighted);
}

void SGizmoArrows::Draw(CGizmoPainter& painter, const matrix4& world, const float (&lengths)[3], float coneScale,
                        const bool (&highlighted)[3]) const {
  static const vector4df colours[3] = {gizmo_colour::kRed, gizmo_colour::kGreen, gizmo_colour::kBlue};
  for (int axis = 0; axis < 3; ++axis) {
    // Relative to `world`, as the line and the cone both apply that matrix themselves.
    const vector3df end = axes[axis] * lengths[axis];
    const vector4df& colour = highlighted[axis] ? gizmo_colour::kYellow : colours[axis];
    painter.DrawLine(world, vector3df(), end, colour);
    if (cones[axis].mesh)
      painter.DrawMesh(CGizmoPainter::ConeTransform(world, end, coneScale, kWorldAxes[axis], axes[axis]),
                       cones[axis].mesh.get(), colour);
  }
}

// Square k spans axes k and k + 1, wrapping round, so an axis belongs to the square of its own
// number and to the one before it. For X (0) these are flags 3 (XY) and 3 + 2 = 5 (ZX); for Y (1),
// flags 4 (YZ) and 3 (XY).
bool IsGizmoAxisHighlighted(const bool (&flags)[6], int axis) {
  // The squares XY, YZ, ZX hold the axes X and Y, Y and Z, Z and X.
  return flags[axis] || flags[3 + axis] || flags[3 + (axis + 2) % 3];
}

// The order of the squares decides, not the distance: where two overlap on screen, the lower
// number wins even if the other is nearer to the camera.
int FindGizmoSquare(const SGizmoRay& ray, const vector3df& p, const vector3df (&axes)[3], float size) {
  for (int square = 0; square < 3; ++square)
    if (RayHitsGizmoSquare(ray, p, axes[square] * size, axes[(square + 1) % 3] * size)) return square;
  return -1;
}

float GetGizmoMeshHeight(const orvane::scene::IMesh* mesh) {
  if (mesh == nullptr) return 0.0f;
  const orvane::core::aabbox3df& box = mesh->getBoundingBox();
  return box.MaxCorner.Z - box.MinCorner.Z;
}

CGizmoPainter::CGizmoPainter() : m_driver(RenderDriver()) {
  if (m_driver == nullptr) return;
  // Read before any part is drawn, since Apply switches the test off and the destructor needs the
  // state from before that.
  m_depthTest = m_driver->getDepthTestEnable();
  m_material = m_driver->getMaterialRendererManager()->createMaterialInstance(
      m_driver, orvane::video::EBMR_UNLIT_NON_TEXTURED_BLEND_MATERIAL_COLOR, 0,
      "Unlit Non Textured Blend Material Color");
  if (m_material)
    m_colourParameter = m_material->getMaterialRenderer()->findParameterOfType(orvane::video::ESPT_DIFFUSE_COLOR);
}

// Only the depth test is put back; the material and the world transform stay as the last part
// drawn left them.
CGizmoPainter::~CGizmoPainter() {
  if (m_driver != nullptr) m_driver->setDepthTestEnable(m_depthTest);
}

// Callers check the driver first, as it is used here unchecked. Without a material the driver
// keeps the one it has, and the colour has no effect.
void CGizmoPainter::Apply(const vector4df& colour) {
  if (m_material) {
    if (m_colourParameter != 0xFFFF) m_material->setParameter(m_colourParameter, 0, colour);
    m_driver->setMaterial(m_material);
  }
  m_driver->setDepthTestEnable(false);
}

void CGizmoPainter::DrawLine(const matrix4& world, const vector3df& from, const vector3df& to,
                             const vector4df& colour) {
  if (m_driver == nullptr) return;
  m_driver->setTransform(orvane::video::ETS_WORLD, world);
  Apply(colour);
  m_driver->draw3DLine(from, to, orvane::video::SColor(255, 255, 255, 255));
}

void CGizmoPainter::DrawArc(const SRing& ring, const vector3df& start, float sweep, const vector4df& colour) {
  if (m_driver == nullptr) return;
  // The identity matrix replaces whatever an earlier line or mesh set, because the ring's points
  // are already in world coordinates.
  m_driver->setTransform(orvane::video::ETS_WORLD, matrix4());
  Apply(colour);
  ring.DrawArc(*m_driver, start, sweep);
}

void CGizmoPainter::DrawTriangle(const orvane::core::triangle3df& triangle, const vector4df& colour) {
  if (m_driver == nullptr) return;
  m_driver->setTransform(orvane::video::ETS_WORLD, matrix4());
  Apply(colour);
  m_driver->draw3DTriangle(triangle, orvane::video::SColor(255, 255, 255, 255));
}

void CGizmoPainter::DrawMesh(const matrix4& world, const orvane::scene::IMesh* mesh, const vector4df& colour) {
  // The buffer count is tested because buffer 0 is fetched below; a model split over several
  // buffers would show only its first.
  if (m_driver == nullptr || mesh == nullptr || mesh->getMeshBufferCount() == 0) return;
  Apply(colour);
  m_driver->setTransform(orvane::video::ETS_WORLD, world);
  m_driver->drawMeshBuffer(mesh->getMeshBuffer(0));
}

// Read from right to left, the product turns the cone about its own origin, scales it, moves it to
// `end` and then applies `base`. The scale does not touch the move: with scale 2 and `end` at
// (100, 0, 0), the cone's origin lands at 100, not 200.
matrix4 CGizmoPainter::ConeTransform(const matrix4& base, const vector3df& end, float scale,
                                     const vector3df& worldAxis, const vector3df& axis) {
  matrix4 place;
  place.setScale(vector3df(scale, scale, scale));
  place.setTranslation(end);
  orvane::core::quaternion turn;
  turn.rotationFromTo(worldAxis, axis);
  return base * (place * turn.getMatrix());
}

vector3df GetActiveCameraPosition() {
  orvane::scene::CSceneManager* scene = SceneManager();
  orvane::scene::CCameraSceneNode* camera = scene ? scene->getActiveCamera().get() : nullptr;
  return camera ? camera->getAbsolutePosition() : vector3df();
}

float GetGizmoScreenScale(const vector3df& cameraPosition, const vector3df& gizmoPosition) {
  orvane::scene::CSceneManager* scene = SceneManager();
  orvane::scene::CCameraSceneNode* camera = scene ? scene->getActiveCamera().get() : nullptr;
  // In an orthographic view distance does not change the apparent size, so the view's height is
  // used and both positions are ignored. A half height of 300 gives 0.6, which makes an arrow of
  // nominal length 100 60 units long, a fifth of the half height.
  if (camera != nullptr && camera->isOrthogonal()) return camera->getOrthoHalfHeight() * kScreenSizeFactor;
  return cameraPosition.getDistanceFrom(gizmoPosition) * kScreenSizeFactor;
}

// As nothing is divided by depth, `point` cancels out of the difference apart from rounding, and
// the result depends on the direction and the camera. Its length is not in pixels.
orvane::core::vector2df GetGizmoScreenDirection(const vector3df& point, const vector3df& direction) {
  orvane::scene::CSceneManager* scene = SceneManager();
  orvane::scene::CCameraSceneNode* camera = scene ? scene->getActiveCamera().get() : nullptr;
  if (camera == nullptr) return orvane::core::vector2df(0.0f, 0.0f);
  const matrix4 m = camera->getProjectionMatrix() * camera->getViewMatrix();
  vector3df a;
  vector3df b;
  m.transformVect(a, point);
  m.transformVect(b, point + direction);
  return orvane::core::vector2df(b.X - a.X, a.Y - b.Y);
}

SGizmoRay GetGizmoPickRay(int x, int y) {
  SGizmoRay ray;
  orvane::scene::CSceneManager* scene = SceneManager();
  orvane::scene::CScenePicker* picker = scene ? scene->getSceneCollisionManager() : nullptr;
  if (picker == nullptr || !scene->getActiveCamera()) return ray;
  ray.line = picker->getRayFromScreen(orvane::core::position2di(x, y));
  ray.length = ray.line.getLength();
  // Guards the division below; a ray returned early keeps valid false, and the hit tests then
  // report no hit.
  if (ray.length <= 0.0f) return ray;
  ray.direction = ray.line.getVector() / ray.length;
  // The box is first collapsed onto the start point, so that it spans exactly the segment and
  // nothing of its default extent.
  ray.box.reset(ray.line.start);
  ray.box.addInternalPoint(ray.line.end);
  ray.valid = true;
  return ray;
}

bool RayHitsGizmoTriangle(const SGizmoRay& ray, const vector3df& a, const vector3df& b, const vector3df& c) {
  if (!ray.valid) return false;
  const orvane::core::triangle3df triangle(a, b, c);
  vector3df hit;
  return triangle.intersectSegment(ray.line, ray.length, ray.direction, ray.box, hit);
}

// The two triangles share the diagonal from p + a to p + b and wind the same way. With p at the
// origin, a = (40, 0, 0) and b = (0, 40, 0), a ray through (30, 30, 0) meets the first and one
// through (10, 10, 0) the second.
bool RayHitsGizmoSquare(const SGizmoRay& ray, const vector3df& p, const vector3df& a, const vector3df& b) {
  return RayHitsGizmoTriangle(ray, p + a, p + a + b, p + b) || RayHitsGizmoTriangle(ray, p + b, p, p + a);
}
