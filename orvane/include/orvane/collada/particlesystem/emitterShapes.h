// The shapes newborn particles start from: a box, a ball, a cylinder, a
// point, a normal distribution, a cone, a segment and the triangles of a
// mesh. Each is placed by the emitter transform (16 floats, translation in
// elements 12 to 14) and can spread the samples of one update along the way
// it moved since its previous placement.
#pragma once

#include <memory>
#include <optional>

#include <boost/intrusive_ptr.hpp>

#include "orvane/collada/particlesystem/CRandom.h"
#include "orvane/core/orvaneTypes.h"
#include "orvane/core/vector3d.h"
#include "orvane/scene/IMesh.h"
#include "orvane/video/IBuffer.h"
#include "orvane/video/SVertexStream.h"

namespace orvane::collada::ps {

class IEmitterShape {
 public:
  IEmitterShape() = default;
  virtual ~IEmitterShape() = default;
  IEmitterShape(const IEmitterShape&) = delete;
  IEmitterShape& operator=(const IEmitterShape&) = delete;

  // Open and close a batch of samples.
  virtual void beginSampling() {}
  virtual void endSampling() {}
  // A random point of the shape where it is placed now.
  virtual core::vector3df samplePosition(CRandom& random) = 0;
  // The same with the placement between the previous (t = 0) and the
  // current one (t = 1).
  virtual core::vector3df samplePositionAt(CRandom& random, f32 t) = 0;
  // The current placement becomes the previous one; the matrix places the
  // shape anew.
  virtual void setTransform(const f32* m) = 0;
  // The previous placement becomes the current one.
  virtual void restart() = 0;
  virtual s32 getType() const = 0;
};

// Creates the shape of an emitter's kind number over its three size values
// (A, B, C; read at every placement) and its mesh. An unknown kind gives a
// point, with a warning.
std::unique_ptr<IEmitterShape> createEmitterShape(s32 kind, const f32* sizes,
                                                  const boost::intrusive_ptr<IReferenceCounted>& mesh);

class CBoxEmitterShape : public IEmitterShape {
 public:
  CBoxEmitterShape(const f32* b, const f32* c, const f32* a);
  core::vector3df samplePosition(CRandom& random) override { return sampleFrom(random, mCorner); }
  core::vector3df samplePositionAt(CRandom& random, f32 t) override {
    return sampleFrom(random, mPreviousCorner + (mCorner - mPreviousCorner) * t);
  }
  void setTransform(const f32* m) override;
  void restart() override { mPreviousCorner = mCorner; }
  s32 getType() const override { return 0; }

 private:
  core::vector3df sampleFrom(CRandom& random, const core::vector3df& corner) const;

  const f32* mB;
  const f32* mC;
  const f32* mA;
  core::vector3df mCorner;
  core::vector3df mPreviousCorner;
  core::vector3df mEdges[3];
};

class CSphereEmitterShape : public IEmitterShape {
 public:
  explicit CSphereEmitterShape(const f32* a);
  core::vector3df samplePosition(CRandom& random) override { return sampleFrom(random, mCentre); }
  core::vector3df samplePositionAt(CRandom& random, f32 t) override {
    return sampleFrom(random, mPreviousCentre + (mCentre - mPreviousCentre) * t);
  }
  void setTransform(const f32* m) override;
  void restart() override { mPreviousCentre = mCentre; }
  s32 getType() const override { return 1; }
  f32 getEffectiveRadius() const { return mRadius; }

 private:
  core::vector3df sampleFrom(CRandom& random, const core::vector3df& centre) const;

  core::vector3df mCentre{0, 0, 0};
  core::vector3df mPreviousCentre{0, 0, 0};
  const f32* mA;
  f32 mRadius;
  const core::vector3df* mDirections;
};

// A base point, an axis from it and two unit vectors across the axis: the
// frame of the cylinder and of the cone.
struct SAxisFrame {
  // Placed from the local base and axis by the matrix (null: unplaced).
  void place(const core::vector3df& base, const core::vector3df& axis, const f32* m);

  core::vector3df base{0, 0, 0};
  core::vector3df axis{0, 0, 0};
  core::vector3df e1{1, 0, 0};
  core::vector3df e2{0, 0, 1};
};

class CCylinderEmitterShape : public IEmitterShape {
 public:
  CCylinderEmitterShape(const f32* a, const f32* c);
  core::vector3df samplePosition(CRandom& random) override { return sampleFrom(random, mFrame.base); }
  core::vector3df samplePositionAt(CRandom& random, f32 t) override {
    return sampleFrom(random, mPreviousBase + (mFrame.base - mPreviousBase) * t);
  }
  void setTransform(const f32* m) override;
  void restart() override { mPreviousBase = mFrame.base; }
  s32 getType() const override { return 2; }

 private:
  core::vector3df sampleFrom(CRandom& random, const core::vector3df& base) const;

  SAxisFrame mFrame;
  core::vector3df mPreviousBase;
  const f32* mA;
  const f32* mC;
};

class CPointEmitterShape : public IEmitterShape {
 public:
  core::vector3df samplePosition(CRandom&) override { return mPoint; }
  core::vector3df samplePositionAt(CRandom&, f32 t) override { return mPrevious + (mPoint - mPrevious) * t; }
  void setTransform(const f32* m) override;
  void restart() override { mPrevious = mPoint; }
  s32 getType() const override { return 3; }

 private:
  core::vector3df mPoint{0, 0, 0};
  core::vector3df mPrevious{0, 0, 0};
};

class CGaussianEmitterShape : public IEmitterShape {
 public:
  explicit CGaussianEmitterShape(const f32* a) : mA(a) {}
  core::vector3df samplePosition(CRandom& random) override { return mCentre + random.gaussianVector(*mA); }
  core::vector3df samplePositionAt(CRandom& random, f32 t) override {
    return mPreviousCentre + (mCentre - mPreviousCentre) * t + random.gaussianVector(*mA);
  }
  void setTransform(const f32* m) override;
  void restart() override { mPreviousCentre = mCentre; }
  s32 getType() const override { return 6; }

 private:
  core::vector3df mCentre{0, 0, 0};
  core::vector3df mPreviousCentre{0, 0, 0};
  const f32* mA;
};

class CConeEmitterShape : public IEmitterShape {
 public:
  CConeEmitterShape(const f32* c, const f32* b, const f32* a);
  core::vector3df samplePosition(CRandom& random) override { return sampleFrom(random, mFrame.base); }
  core::vector3df samplePositionAt(CRandom& random, f32 t) override {
    return sampleFrom(random, mPreviousApex + (mFrame.base - mPreviousApex) * t);
  }
  void setTransform(const f32* m) override;
  void restart() override { mPreviousApex = mFrame.base; }
  s32 getType() const override { return 5; }

 private:
  core::vector3df sampleFrom(CRandom& random, const core::vector3df& apex) const;

  SAxisFrame mFrame;  // base: the apex; axis: apex to the base centre
  core::vector3df mPreviousApex;
  const f32* mC;
  const f32* mB;
  const f32* mA;
  f32 mRadiusSpread = 0.0f;
};

class CLineEmitterShape : public IEmitterShape {
 public:
  explicit CLineEmitterShape(const f32* a);
  core::vector3df samplePosition(CRandom& random) override { return mStart + mSegment * random.uniform01(); }
  core::vector3df samplePositionAt(CRandom& random, f32 t) override {
    return mPreviousStart + (mStart - mPreviousStart) * t + mSegment * random.uniform01();
  }
  void setTransform(const f32* m) override;
  void restart() override { mPreviousStart = mStart; }
  s32 getType() const override { return 4; }

 private:
  core::vector3df mStart{0, 0, 0};
  core::vector3df mSegment{0, 0, 0};
  core::vector3df mPreviousStart{0, 0, 0};
  const f32* mA;
};

class CMeshEmitterShape : public IEmitterShape {
 public:
  CMeshEmitterShape();
  ~CMeshEmitterShape() override;

  // Takes a mesh of one buffer of 16-bit indexed triangles whose vertex
  // streams hold their own data; any other mesh is refused with an error
  // line and the shape samples its origin.
  void setMesh(const boost::intrusive_ptr<scene::IMesh>& mesh);
  const boost::intrusive_ptr<scene::IMesh>& getMesh() const { return mMesh; }

  void beginSampling() override;
  void endSampling() override;
  core::vector3df samplePosition(CRandom& random) override;
  core::vector3df samplePositionAt(CRandom& random, f32 t) override;
  void setTransform(const f32* m) override;
  void restart() override;
  s32 getType() const override { return 7; }

 private:
  core::vector3df sampleLocal(CRandom& random) const;
  core::vector3df position(u32 index) const;

  f32 mMatrix[16];
  f32 mPreviousMatrix[16];
  boost::intrusive_ptr<scene::IMesh> mMesh;
  std::optional<video::SMappedConstBuffer> mIndices;
  video::SMappedVertexStream mPositions;
  u16 mStride = 0;
  u32 mIndexCount = 0;
  u32 mFirstIndex = 0;
  u32 mVertexCount = 0;
};

// The engine's table of directions the sphere draws from: 10000 unit
// vectors covering the sphere evenly, built once.
inline constexpr u32 kSphereDirectionCount = 10000;
void buildSphereDirectionTable();
const core::vector3df* getSphereDirectionTable();

}  // namespace orvane::collada::ps
