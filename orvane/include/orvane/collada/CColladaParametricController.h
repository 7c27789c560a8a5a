// Parametric controllers: a parameter vector (a direction, a speed, an aim
// point) becomes a few clips with weights, which `apply` hands to a
// synchronized blender: its children take the clips (through the package
// that maps clip ids to library and clip) and the weights, so the clips play
// in step. A package set creates its controllers from their descriptors.
//
// The data blocks come from archives: every sample, segment, cell and index
// is checked against the document; what does not lie there gives no result
// (0 entries, an error line).
#pragma once

#include <string>

#include <boost/intrusive_ptr.hpp>

#include "orvane/IReferenceCounted.h"
#include "orvane/collada/CAnimationPackage.h"
#include "orvane/collada/CColladaDatabase.h"
#include "orvane/core/vector3d.h"
#include "resAccess.h"

namespace orvane::collada {

class CSceneNodeAnimatorSynchronizedBlender;

// A clip id of the controller's package and its weight.
struct SParametricWeight {
  s32 clip = -1;
  f32 weight = 0.0f;
};

class CColladaParametricControllerBase : public IReferenceCounted {
 public:
  // Weights at or below this are dropped.
  static constexpr f32 kWeightEpsilon = 1.1920929e-4f;
  static constexpr u32 kMaxEntries = 4;

  std::string getName() const { return Name; }
  s32 getType() const { return Type; }
  const IAnimationPackagePtr& getPackage() const { return Package; }
  // 2 for types 0 and 1, 3 for 2 and 3, 4 for 4 and 5.
  u32 getMaxClipCount() const;
  // Up to getMaxClipCount() entries; `outParameter` (may be null) receives
  // the parameter the weights represent.
  virtual u32 computeWeights(const core::vector3df& parameter, SParametricWeight* entries,
                             core::vector3df* outParameter) const = 0;
  // The blender's children take the clips and weights (more children at
  // weight 0); false, and the blender unchanged, when no clip is found or a
  // clip id lies outside the package.
  bool apply(CSceneNodeAnimatorSynchronizedBlender& blender, const core::vector3df& parameter,
             core::vector3df* outParameter) const;

 protected:
  CColladaParametricControllerBase(s32 type, const CColladaDatabase& database, const u8* descriptor,
                                   const IAnimationPackagePtr& package);
  ~CColladaParametricControllerBase() override = default;
  // The data block's field as a reference to `size` bytes of the document.
  const u8* at(const u8* field, u32 size) const { return View.reference(field, size); }

  s32 Type;
  IAnimationPackagePtr Package;
  std::string Name;
  CColladaDatabase Database;
  res::view View;
  const u8* Descriptor;
};

using CColladaParametricControllerPtr = boost::intrusive_ptr<CColladaParametricControllerBase>;

// The one-dimensional types: the parameter maps to a scalar and back.
class CColladaParametricController1DBase : public CColladaParametricControllerBase {
 public:
  virtual f32 toScalar(const core::vector3df& parameter) const = 0;
  virtual core::vector3df fromScalar(f32 value) const = 0;
  const u8* getData() const { return Data; }

 protected:
  CColladaParametricController1DBase(s32 type, const CColladaDatabase& database, const u8* descriptor,
                                     const IAnimationPackagePtr& package, const u8* data)
      : CColladaParametricControllerBase(type, database, descriptor, package), Data(data) {}

  // Sample i's clip and position; false (error line) when it does not lie
  // in the document.
  bool sample(u32 index, s32& clip, f32& position) const;

  const u8* Data;
  const u8* Samples = nullptr;
  u32 SampleCount = 0;
};

// Type 0: the parameter projected on an axis, between samples of ascending
// positions.
class CColladaParametricControllerLinear : public CColladaParametricController1DBase {
 public:
  CColladaParametricControllerLinear(const CColladaDatabase& database, const u8* descriptor, const u8* data,
                                     const IAnimationPackagePtr& package);
  f32 toScalar(const core::vector3df& parameter) const override { return parameter.dotProduct(Axis); }
  core::vector3df fromScalar(f32 value) const override { return Axis * value; }
  u32 computeWeights(const core::vector3df& parameter, SParametricWeight* entries,
                     core::vector3df* outParameter) const override;

 private:
  core::vector3df Axis;
};

// Type 1: the angle of the parameter in a plane, as a turn in [0, 1): 0
// and 1 are one point, and segments may wrap through it.
class CColladaParametricControllerCyclic : public CColladaParametricController1DBase {
 public:
  CColladaParametricControllerCyclic(const CColladaDatabase& database, const u8* descriptor, const u8* data,
                                     const IAnimationPackagePtr& package);
  f32 toScalar(const core::vector3df& parameter) const override;
  core::vector3df fromScalar(f32 value) const override;
  u32 computeWeights(const core::vector3df& parameter, SParametricWeight* entries,
                     core::vector3df* outParameter) const override;

 private:
  bool segmentWeights(u16 segment, f32 t, SParametricWeight* entries) const;

  core::vector3df FirstAxis;
  core::vector3df SecondAxis;
};

// Planar barycentric coordinates of p in the triangle (a, b, c): those of a
// and b by the cross-product ratios, that of c the rest to 1. A degenerate
// triangle gives values that are no finite number.
void parametricBarycentric2D(f32 px, f32 py, f32 ax, f32 ay, f32 bx, f32 by, f32 cx, f32 cy, f32 out[3]);
// Coordinates of a direction in the triangle of sample directions p0, p1,
// p2: the direction projected from the centre onto the triangle's plane,
// then planar coordinates in that plane.
void parametricBarycentricSpherical(const core::vector3df& p, const core::vector3df& p0,
                                    const core::vector3df& p1, const core::vector3df& p2, f32 out[3]);

// The two-dimensional types: the parameter is located among triangulated
// samples through the grids of the data block, and the triangle's weight
// rows give the clip weights; outside the triangulation the nearest point
// of its boundary is represented.
class CColladaParametricController2DBase : public CColladaParametricControllerBase {
 public:
  struct SPoint2 {
    f32 u = 0.0f;
    f32 v = 0.0f;
  };
  virtual SPoint2 toSampleSpace(u32 face, const core::vector3df& parameter) const = 0;
  virtual core::vector3df fromSampleSpace(u32 face, SPoint2 point) const = 0;
  // The parameter brought onto the type's domain.
  virtual core::vector3df toDomain(const core::vector3df& parameter) const = 0;
  const u8* getData() const { return Data; }

 protected:
  CColladaParametricController2DBase(s32 type, const CColladaDatabase& database, const u8* descriptor,
                                     const IAnimationPackagePtr& package, const u8* data)
      : CColladaParametricControllerBase(type, database, descriptor, package), Data(data) {}

  // The triangle of grid `grid` holding the parameter, with its barycentric
  // coordinates; -1 when none does (or the grid does not lie in the
  // document).
  s32 locate(u32 grid, const core::vector3df& parameter, f32 barycentric[3]) const;
  // The weights of data triangle `triangle` at those coordinates; 0 entries
  // (error line) when its records do not lie in the document.
  u32 triangleWeights(s32 triangle, const f32 barycentric[3], SParametricWeight* entries) const;
  // The three sample points of data triangle `triangle`.
  bool trianglePoints(s32 triangle, core::vector3df points[3]) const;
  bool samplePoint(u32 index, core::vector3df& point) const;
  // Boundary edge `index`: its triangle and corner slots (error line and
  // false when it does not lie in the document or a slot is above 2).
  bool boundaryEdge(u32 index, s32& triangle, u32& first, u32& second) const;
  u32 boundaryEdgeCount() const;
  // The record `index` of `size` bytes in the table the field references.
  const u8* tableRecord(u32 field, u64 index, u32 size) const;

  const u8* Data;
};

// Type 2: samples in a plane spanned by two axes U and V.
class CColladaParametricControllerPlanar : public CColladaParametricController2DBase {
 public:
  CColladaParametricControllerPlanar(const CColladaDatabase& database, const u8* descriptor, const u8* data,
                                     const IAnimationPackagePtr& package);
  SPoint2 toSampleSpace(u32 face, const core::vector3df& parameter) const override;
  core::vector3df fromSampleSpace(u32 face, SPoint2 point) const override;
  core::vector3df toDomain(const core::vector3df& parameter) const override;
  u32 computeWeights(const core::vector3df& parameter, SParametricWeight* entries,
                     core::vector3df* outParameter) const override;

 private:
  core::vector3df U;
  core::vector3df V;
};

// Type 3: directions on the unit sphere, cut into the eight faces of an
// octahedron, each face a plane touching the sphere at its normal with a
// grid of its own.
class CColladaParametricControllerSpherical : public CColladaParametricController2DBase {
 public:
  static constexpr u32 kFaceCount = 8;
  CColladaParametricControllerSpherical(const CColladaDatabase& database, const u8* descriptor, const u8* data,
                                        const IAnimationPackagePtr& package);
  SPoint2 toSampleSpace(u32 face, const core::vector3df& parameter) const override;
  core::vector3df fromSampleSpace(u32 face, SPoint2 point) const override;
  core::vector3df toDomain(const core::vector3df& parameter) const override;
  u32 computeWeights(const core::vector3df& parameter, SParametricWeight* entries,
                     core::vector3df* outParameter) const override;
  // Face i's normal and its two tangents.
  static void face(u32 index, core::vector3df& normal, core::vector3df& first, core::vector3df& second);

 private:
  u32 FaceCount = 0;
};

// Type 4: points in a grid of tetrahedra.
class CColladaParametricControllerVolume : public CColladaParametricControllerBase {
 public:
  CColladaParametricControllerVolume(const CColladaDatabase& database, const u8* descriptor, const u8* data,
                                     const IAnimationPackagePtr& package);
  virtual core::vector3df toSampleSpace(const core::vector3df& parameter) const { return parameter; }
  virtual core::vector3df fromSampleSpace(const core::vector3df& point) const { return point; }
  u32 computeWeights(const core::vector3df& parameter, SParametricWeight* entries,
                     core::vector3df* outParameter) const override;
  const u8* getData() const { return Data; }

 protected:
  CColladaParametricControllerVolume(s32 type, const CColladaDatabase& database, const u8* descriptor,
                                     const u8* data, const IAnimationPackagePtr& package);
  // The tetrahedron holding the point with its coordinates; -1 for none.
  s32 locate(const core::vector3df& point, f32 barycentric[4]) const;
  u32 tetrahedronWeights(s32 tetrahedron, const f32 barycentric[4], SParametricWeight* entries) const;
  const u8* tableRecord(u32 field, u64 index, u32 size) const;

  const u8* Data;
};

// Type 5: type 4 in cylindrical coordinates (radius, angle, height) about
// the axes A and B.
class CColladaParametricControllerCylindrical : public CColladaParametricControllerVolume {
 public:
  CColladaParametricControllerCylindrical(const CColladaDatabase& database, const u8* descriptor,
                                          const u8* data, const IAnimationPackagePtr& package);
  core::vector3df toSampleSpace(const core::vector3df& parameter) const override;
  core::vector3df fromSampleSpace(const core::vector3df& point) const override;
  u32 computeWeights(const core::vector3df& parameter, SParametricWeight* entries,
                     core::vector3df* outParameter) const override;

 private:
  core::vector3df A;
  core::vector3df B;
  core::vector3df CrossAxis;
};

// The controller of a descriptor, of types 0 to 5; another type, or a data
// block outside the document, is not created (error line).
CColladaParametricControllerPtr createParametricController(const CColladaDatabase& database,
                                                           const u8* descriptor,
                                                           const IAnimationPackagePtr& package);

}  // namespace orvane::collada
