// What the gizmos share: their models (a cone or box loaded from a ".bdae"
// file), the colour material they are drawn with over the scene, their
// constant screen size, the pick ray through a pixel and the hover test of
// their plane squares.
#pragma once

#include <cmath>

#include "TerrainBuilder/TerrainPicking.h"
#include "orvane/collada/CRootSceneNode.h"
#include "orvane/core/aabbox3d.h"
#include "orvane/core/line3d.h"
#include "orvane/core/matrix4.h"
#include "orvane/core/triangle3d.h"
#include "orvane/core/vector2d.h"
#include "orvane/core/vector3d.h"
#include "orvane/scene/IMesh.h"
#include "orvane/video/CMaterial.h"

namespace orvane::video {
class IVideoDriver;
}

// A loaded model: the root of its scene (not added to any level scene) and
// the mesh of its first collada mesh node; either may be null.
struct SGizmoModel {
  boost::intrusive_ptr<orvane::collada::CRootSceneNode> scene;
  orvane::scene::IMeshPtr mesh;
};

// Loads the model by its relative name through the engine's file system.
// A file that does not load, or holds no collada mesh node, is logged as an
// error and leaves the mesh null.
void LoadGizmoModel(const char* fileName, SGizmoModel& model);
// The mesh's extent along Z; 0 without a mesh.
float GetGizmoMeshHeight(const orvane::scene::IMesh* mesh);

// Gizmo colours, as red, green, blue, alpha.
namespace gizmo_colour {
inline const orvane::core::vector4df kRed(1.0f, 0.0f, 0.0f, 1.0f);
inline const orvane::core::vector4df kGreen(0.0f, 1.0f, 0.0f, 1.0f);
inline const orvane::core::vector4df kBlue(0.0f, 0.0f, 1.0f, 1.0f);
inline const orvane::core::vector4df kYellow(1.0f, 1.0f, 0.0f, 1.0f);
inline const orvane::core::vector4df kGrey(0.8f, 0.8f, 0.8f, 1.0f);
}  // namespace gizmo_colour

// One gizmo draw: the built-in colour material is made, every part is drawn
// with the depth test off, and the depth-test state found at the start is
// put back when the painter goes.
class CGizmoPainter {
 public:
  CGizmoPainter();
  ~CGizmoPainter();
  CGizmoPainter(const CGizmoPainter&) = delete;
  CGizmoPainter& operator=(const CGizmoPainter&) = delete;

  // False without a video driver: nothing can be drawn.
  bool IsReady() const { return m_driver != nullptr; }
  // A line in white vertex colour: the material colour is what shows.
  void DrawLine(const orvane::core::matrix4& world, const orvane::core::vector3df& from,
                const orvane::core::vector3df& to, const orvane::core::vector4df& colour);
  // The ring's arc from `start` over `sweep` radians in world coordinates
  // (SRing::DrawArc).
  void DrawArc(const SRing& ring, const orvane::core::vector3df& start, float sweep,
               const orvane::core::vector4df& colour);
  // The triangle, filled, in world coordinates.
  void DrawTriangle(const orvane::core::triangle3df& triangle, const orvane::core::vector4df& colour);
  orvane::video::IVideoDriver* GetDriver() const { return m_driver; }
  // The first mesh buffer of the mesh; nothing without one.
  void DrawMesh(const orvane::core::matrix4& world, const orvane::scene::IMesh* mesh,
                const orvane::core::vector4df& colour);
  // The world transform of a cone model that points along worldAxis, put at
  // `end` (relative to `base`), scaled by `scale` and turned onto `axis`.
  static orvane::core::matrix4 ConeTransform(const orvane::core::matrix4& base, const orvane::core::vector3df& end,
                                             float scale, const orvane::core::vector3df& worldAxis,
                                             const orvane::core::vector3df& axis);

 private:
  void Apply(const orvane::core::vector4df& colour);

  orvane::video::IVideoDriver* m_driver;
  bool m_depthTest = true;
  orvane::video::CMaterialPtr m_material;
  orvane::u16 m_colourParameter = 0xFFFF;
};

// The world position of the scene manager's active camera; the origin
// without one.
orvane::core::vector3df GetActiveCameraPosition();
// The constant screen size of a gizmo: 0.002 x the half height of the view
// when the active camera is orthographic, otherwise 0.002 x the distance
// from the camera to the gizmo.
float GetGizmoScreenScale(const orvane::core::vector3df& cameraPosition, const orvane::core::vector3df& gizmoPosition);

// All three components are finite.
inline bool IsFiniteGizmoVector(const orvane::core::vector3df& v) {
  return std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z);
}

// The screen direction of `direction` at `point` through the active
// camera's projection x view, without perspective division, y growing
// downwards: (B.x - A.x, A.y - B.y) for A = M point, B = M (point +
// direction); not normalised. (0, 0) without a camera.
orvane::core::vector2df GetGizmoScreenDirection(const orvane::core::vector3df& point,
                                                const orvane::core::vector3df& direction);

// The pick ray through a pixel of the active camera, with what the square
// test precomputes: its length, unit direction and box.
struct SGizmoRay {
  orvane::core::line3df line;
  float length = 0.0f;
  orvane::core::vector3df direction;
  orvane::core::aabbox3df box;
  bool valid = false;
};
SGizmoRay GetGizmoPickRay(int x, int y);

// The square with corners P, P + a, P + a + b, P + b, as the two triangles
// (P + a, P + a + b, P + b) and (P + b, P, P + a): true when the ray segment
// crosses one of them.
bool RayHitsGizmoSquare(const SGizmoRay& ray, const orvane::core::vector3df& p, const orvane::core::vector3df& a,
                        const orvane::core::vector3df& b);

// The ray segment crosses the triangle (a, b, c).
bool RayHitsGizmoTriangle(const SGizmoRay& ray, const orvane::core::vector3df& a, const orvane::core::vector3df& b,
                          const orvane::core::vector3df& c);

// The three arrows of a gizmo: their directions (the world axes turned by
// the gizmo's transform) and the cone models of their tips, red X, green Y,
// blue Z.
struct SGizmoArrows {
  static const orvane::core::vector3df kWorldAxes[3];

  SGizmoArrows();
  // Loads "ConeRed.bdae", "ConeGreen.bdae" and "ConeBleu.bdae" in this
  // order. The cone length is the blue cone's extent along Z; without that
  // mesh it is 0, and the tips shrink to nothing.
  void LoadCones();
  // The axes turned by the rotation matrix, or back to the world axes.
  void Turn(const orvane::core::matrix4& rotation);
  void ResetAxes();
  // Each arrow: a line from the origin of `world` to axis x length, then
  // its cone there (when loaded), scaled by coneScale, yellow when
  // highlighted.
  void Draw(CGizmoPainter& painter, const orvane::core::matrix4& world, float length, float coneScale,
            const bool (&highlighted)[3]) const;
  // The same with a length of its own for each arrow.
  void Draw(CGizmoPainter& painter, const orvane::core::matrix4& world, const float (&lengths)[3], float coneScale,
            const bool (&highlighted)[3]) const;

  SGizmoModel cones[3];
  orvane::core::vector3df axes[3];
  float coneLength = 0.0f;
};

// Whether an arrow shows highlighted from the six hover flags of a gizmo
// (X, Y, Z, then the XY, YZ and ZX squares): its own flag, or that of a
// square that holds it.
bool IsGizmoAxisHighlighted(const bool (&flags)[6], int axis);
// The first of the squares XY, YZ, ZX (0, 1, 2) of side `size` along the
// axes from p that the ray crosses; -1 for none.
int FindGizmoSquare(const SGizmoRay& ray, const orvane::core::vector3df& p,
                    const orvane::core::vector3df (&axes)[3], float size);
