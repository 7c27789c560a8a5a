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
  const CAnimationPackagePtr& getPackage() const { return Package; }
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
                                   const CAnimationPackagePtr& package);
  ~CColladaParametricControllerBase() override = default;
  // The data block's field as a reference to `size` bytes of the document.
  const u8* at(const u8* field, u32 size) const { return View.reference(field, size); }

  s32 Type;
  CAnimationPackagePtr Package;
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
                                     const CAnimationPackagePtr& package, const u8* data)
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
                                     const CAnimationPackagePtr& package);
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
                                     const CAnimationPackagePtr& package);
  f32 toScalar(const core::vector3df& parameter) const override;
  core::vector3df fromScalar(f32 value) const override;
  u32 computeWeights(const core::vector3df& parameter, SParametricWeight* entries,
                     core::vector3df* outParameter) const override;

 private:
  bool segmentWeights(u16 segment, f32 t, SParametricWeight* entries) const;

  core::vector3df FirstAxis;
  core::vector3df SecondAxis;
};

// The controller of a descriptor: type 0 or 1; another type, or a data
// block outside the document, is not created (error line).
CColladaParametricControllerPtr createParametricController(const CColladaDatabase& database,
                                                           const u8* descriptor,
                                                           const CAnimationPackagePtr& package);

}  // namespace orvane::collada
