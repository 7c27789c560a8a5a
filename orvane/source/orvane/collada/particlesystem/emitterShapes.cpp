// The emitter shapes, their placement and sampling, and the table of
// directions the sphere draws from.
#include "orvane/collada/particlesystem/emitterShapes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "orvane/os.h"
#include "orvane/scene/CMeshBuffer.h"
#include "orvane/video/CPrimitiveStream.h"
#include "orvane/video/CVertexStreams.h"
#include "tbx/core/msRandom.h"

namespace orvane::collada::ps {

namespace {

constexpr f32 kShapeTwoPi = 6.2831855f;

// Column-major matrix with the translation in elements 12 to 14: a translation of (5, 0, 0) takes
// (1, 2, 3) to (6, 2, 3). Elements 3, 7, 11 and 15 are not read, so there is no perspective
// divide.
core::vector3df placed(const f32* m, const core::vector3df& p) {
  return core::vector3df(m[0] * p.X + m[4] * p.Y + m[8] * p.Z + m[12], m[1] * p.X + m[5] * p.Y + m[9] * p.Z + m[13],
                         m[2] * p.X + m[6] * p.Y + m[10] * p.Z + m[14]);
}

// Like placed() but without the translation, for edges and axes. Scale is kept, so a turned edge
// has its full placed length.
core::vector3df turnedBy(const f32* m, const core::vector3df& d) {
  return core::vector3df(m[0] * d.X + m[4] * d.Y + m[8] * d.Z, m[1] * d.X + m[5] * d.Y + m[9] * d.Z,
                         m[2] * d.X + m[6] * d.Y + m[10] * d.Z);
}

core::vector3df translationOf(const f32* m) { return core::vector3df(m[12], m[13], m[14]); }

const f32 kShapeIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Filled once under gSphereDirectionsBuilt and read-only afterwards. getSphereDirectionTable() is
// the way in, as it fills the table first.
core::vector3df gSphereDirections[kSphereDirectionCount];
std::once_flag gSphereDirectionsBuilt;

}  // namespace

// ---------------------------------------------------------------------------
// Box.

CBoxEmitterShape::CBoxEmitterShape(const f32* b, const f32* c, const f32* a) : mB(b), mC(c), mA(a) {
  setTransform(kShapeIdentity);
  restart();
}

// Sizes are read through the pointers on each call, so a changed size takes effect at the next
// placement. With sizes 2, 4, 6 for x, y, z and the identity, the corner is (-1, -2, -3) and the
// edges are (2, 0, 0), (0, 4, 0) and (0, 0, 6).
void CBoxEmitterShape::setTransform(const f32* m) {
  // Saved before the next line overwrites it.
  mPreviousCorner = mCorner;
  mCorner = placed(m, core::vector3df(-*mB / 2, -*mC / 2, -*mA / 2));
  mEdges[0] = turnedBy(m, core::vector3df(*mB, 0, 0));
  mEdges[1] = turnedBy(m, core::vector3df(0, *mC, 0));
  mEdges[2] = turnedBy(m, core::vector3df(0, 0, *mA));
}

// The corner is passed in so that a point can be taken for another position than the current one;
// the edges are the current ones in any case. A draw of (0.5, 0.5, 0.5) gives the centre of the
// box.
core::vector3df CBoxEmitterShape::sampleFrom(CRandom& random, const core::vector3df& corner) const {
  const core::vector3df v = random.uniformVector();
  return corner + mEdges[0] * v.X + mEdges[1] * v.Y + mEdges[2] * v.Z;
}

// ---------------------------------------------------------------------------
// Sphere.

CSphereEmitterShape::CSphereEmitterShape(const f32* a)
    : mA(a), mRadius(*a), mDirections(getSphereDirectionTable()) {}

void CSphereEmitterShape::setTransform(const f32* m) {
  mPreviousCentre = mCentre;
  mCentre = translationOf(m);
  const f32 rows = core::vector3df(m[0], m[1], m[2]).getLength() + core::vector3df(m[4], m[5], m[6]).getLength() +
                   core::vector3df(m[8], m[9], m[10]).getLength();
  // The mean length of the three matrix axes scales the radius, so the shape stays a sphere under
  // uneven scale: (1, 1, 4) gives a factor of 2.
  mRadius = *mA * rows * 0.33333334f;
}

core::vector3df CSphereEmitterShape::sampleFrom(CRandom& random, const core::vector3df& centre) const {
  // The last entry is never chosen.
  const u32 i = static_cast<u32>(random.uniform01() * static_cast<f32>(kSphereDirectionCount - 1));
  const core::vector3df& d = mDirections[i];
  // The distance is drawn evenly along the radius, not over the volume: half the points lie within
  // half the radius, so they are denser towards the centre. The directions have unit length.
  return centre + d * (random.uniform01() * mRadius);
}

// ---------------------------------------------------------------------------
// Cylinder and cone.

void SAxisFrame::place(const core::vector3df& localBase, const core::vector3df& localAxis, const f32* m) {
  // Local axes run along y: x and z lie across.
  base = placed(m, localBase);
  // Runs from the base to the far end, so base + axis * 1 is the other cap. e1 and e2 carry the
  // matrix scale, which is why radii are applied to them unscaled.
  axis = turnedBy(m, localAxis);
  e1 = turnedBy(m, core::vector3df(1, 0, 0));
  e2 = turnedBy(m, core::vector3df(0, 0, 1));
}

CCylinderEmitterShape::CCylinderEmitterShape(const f32* a, const f32* c) : mA(a), mC(c) {
  setTransform(kShapeIdentity);
  restart();
}

// Centred on the local origin: a height of 4 puts the base at y = -2 with the axis (0, 4, 0).
void CCylinderEmitterShape::setTransform(const f32* m) {
  mPreviousBase = mFrame.base;
  mFrame.place(core::vector3df(0, -*mC / 2, 0), core::vector3df(0, *mC, 0), m);
}

core::vector3df CCylinderEmitterShape::sampleFrom(CRandom& random, const core::vector3df& base) const {
  const f32 along = random.uniform01();
  const f32 angle = random.uniform01() * kShapeTwoPi;
  // The square root spreads points evenly over the disc. A draw of 0.25 gives half the radius, and
  // the inner half of the radius holds a quarter of the area.
  const f32 r = std::sqrt(random.uniform01()) * *mA;
  return base + mFrame.axis * along + mFrame.e1 * (std::cos(angle) * r) + mFrame.e2 * (std::sin(angle) * r);
}

CConeEmitterShape::CConeEmitterShape(const f32* c, const f32* b, const f32* a) : mC(c), mB(b), mA(a) {
  setTransform(kShapeIdentity);
  restart();
}

void CConeEmitterShape::setTransform(const f32* m) {
  mPreviousApex = mFrame.base;
  // The frame's base is the apex here, at y = height, and the axis points down to y = 0.
  // mPreviousApex is therefore taken from mFrame.base.
  mFrame.place(core::vector3df(0, *mC, 0), core::vector3df(0, -*mC, 0), m);
  mRadiusSpread = *mB - *mA;
}

core::vector3df CConeEmitterShape::sampleFrom(CRandom& random, const core::vector3df& apex) const {
  // f is the fraction of the way from the apex to the wide end; the root moves points towards that
  // end. The ring radius shrinks with f too. With *mA = 1 and *mB = 3, a ring draw of 0.5 gives 2
  // at the wide end and 1 at f = 0.5. A non-zero *mA leaves the middle empty.
  const f32 f = std::sqrt(random.uniform01());
  const f32 angle = random.uniform01() * kShapeTwoPi;
  const f32 ring = random.uniform01() * mRadiusSpread + *mA;
  return apex + mFrame.axis * f + mFrame.e1 * (std::cos(angle) * ring * f) + mFrame.e2 * (std::sin(angle) * ring * f);
}

// ---------------------------------------------------------------------------
// Point, Gaussian and line.

void CPointEmitterShape::setTransform(const f32* m) {
  mPrevious = mPoint;
  mPoint = translationOf(m);
}

void CGaussianEmitterShape::setTransform(const f32* m) {
  mPreviousCentre = mCentre;
  mCentre = translationOf(m);
}

CLineEmitterShape::CLineEmitterShape(const f32* a) : mA(a) {
  setTransform(kShapeIdentity);
  restart();
}

// The line starts at the local origin and runs along z; unlike the box and the cylinder it is not
// centred.
void CLineEmitterShape::setTransform(const f32* m) {
  mPreviousStart = mStart;
  mStart = placed(m, core::vector3df(0, 0, 0));
  mSegment = turnedBy(m, core::vector3df(0, 0, *mA));
}

// ---------------------------------------------------------------------------
// Mesh.

CMeshEmitterShape::CMeshEmitterShape() {
  std::memcpy(mMatrix, kShapeIdentity, sizeof(mMatrix));
  std::memcpy(mPreviousMatrix, kShapeIdentity, sizeof(mPreviousMatrix));
}

// Unmaps while mMesh still holds the buffers, as members are destroyed after this body.
CMeshEmitterShape::~CMeshEmitterShape() { endSampling(); }

// Accepts a mesh or leaves the shape empty. mMesh is set only after all tests pass, so a refused
// mesh makes beginSampling() do nothing and samples fall on the matrix's translation.
void CMeshEmitterShape::setMesh(const boost::intrusive_ptr<scene::IMesh>& mesh) {
  // The mappings belong to the old mesh's buffers, so they are released before the mesh is.
  endSampling();
  mMesh = nullptr;
  mIndexCount = 0;
  if (!mesh) return;
  const scene::CMeshBuffer* buffer = mesh->getMeshBufferCount() == 1 ? mesh->getMeshBuffer(0) : nullptr;
  const video::CVertexStreams* streams = buffer ? buffer->getVertexStreams().get() : nullptr;
  const bool suitable = streams && streams->getStreamCount() > 0 &&
                        buffer->getPrimitiveStream().getType() == video::EPT_TRIANGLES &&
                        buffer->getPrimitiveStream().getIndexType() == video::EIT_16BIT &&
                        streams->getPositionStream().getValueType() == video::EVAVT_FLOAT &&
                        streams->getPositionStream().getArraySize() >= 3;
  // Meshes come from archives: unsuitable geometry is refused, not fatal.
  if (!suitable) {
    os::logf(ELL_ERROR,
             "a mesh used as an emitter's shape must be one buffer of 16-bit indexed triangles with float "
             "positions. This emitter will not work.");
    return;
  }
  if (!(streams->getFlags() & video::EVSF_ALL_CLIENT_DATA)) {
    os::logf(ELL_ERROR,
             "a mesh used as an emitter's shape doesn't own its geometry. This emitter will not work. Override "
             "CColladaFactory::isSharingProcessBuffer for controllers to correct this.");
    return;
  }
  mMesh = mesh;
  mIndexCount = buffer->getPrimitiveStream().getIndexCount();
}

// Maps indices and positions for a batch of samples; endSampling() closes it. Without this call
// sampleLocal() returns the local origin.
void CMeshEmitterShape::beginSampling() {
  endSampling();
  if (!mMesh || mIndexCount == 0) return;
  const scene::CMeshBuffer* buffer = mMesh->getMeshBuffer(0);
  const video::CPrimitiveStream& primitives = buffer->getPrimitiveStream();
  const video::SVertexStreamEntry& positions = buffer->getVertexStreams()->getPositionStream();
  if (!primitives.getIndexBuffer()) return;
  mIndices.emplace(primitives.getIndexBuffer());
  mPositions.map(&positions, video::EBA_READ);
  if (!mIndices->getData() || !mPositions.isMapped()) {
    endSampling();
    return;
  }
  // A stride of 0 means tightly packed positions, so the element size takes its place.
  mStride = positions.getStride() != 0 ? positions.getStride() : static_cast<u16>(positions.getElementSize());
  mFirstIndex = primitives.getFirstIndex();
  // Never past the indices the buffer holds, nor the positions the stream holds.
  const u64 held = primitives.getIndexBuffer()->getSize() / 2u;
  // A buffer of 600 bytes holds 300 indices; with a first index of 60, 240 are usable. A first
  // index beyond the end gives 0 instead of wrapping.
  const u64 usable = held > mFirstIndex ? held - mFirstIndex : 0u;
  mIndexCount = static_cast<u32>(std::min<u64>(primitives.getIndexCount(), usable));
  mVertexCount = std::min(buffer->getVertexCount(), positions.getHeldVertexCount());
}

void CMeshEmitterShape::endSampling() {
  mIndices.reset();
  mPositions.unmap();
  // With a count of 0, position() returns the origin and never reads through the released mapping.
  mVertexCount = 0;
}

core::vector3df CMeshEmitterShape::position(u32 index) const {
  core::vector3df p(0, 0, 0);
  // Indices come from the mesh data, so one beyond the mapped vertices gives the origin instead of
  // a read outside the stream.
  if (index >= mVertexCount) return p;
  const u8* at = mPositions.get() + static_cast<size_t>(index) * mStride;
  f32 xyz[3];
  std::memcpy(xyz, at, sizeof(xyz));
  return core::vector3df(xyz[0], xyz[1], xyz[2]);
}

core::vector3df CMeshEmitterShape::sampleLocal(CRandom& random) const {
  // Leftover indices are dropped: 8 indices make 2 triangles. Triangles are chosen by number and
  // not by area, so small ones get as many points as large ones.
  const u32 triangles = mIndexCount / 3;
  if (!mIndices || triangles == 0) return core::vector3df(0, 0, 0);
  const u32 triangle = random.next() % triangles;
  const u8* indices = static_cast<const u8*>(mIndices->getData()) + (static_cast<size_t>(mFirstIndex) + triangle * 3u) * 2u;
  u16 corner[3];
  std::memcpy(corner, indices, sizeof(corner));
  const core::vector3df p0 = position(corner[0]);
  const core::vector3df v = random.uniformVector();
  // Dividing by the sum makes the weights add up to 1, which keeps the point inside the triangle:
  // (0.8, 0.4, 0.4) becomes (0.5, 0.25, 0.25). A sum of 0 cannot be divided by, so the first
  // corner is returned.
  const f32 s = v.X + v.Y + v.Z;
  if (!(s > 0.0f)) return p0;
  return p0 * (v.X / s) + position(corner[1]) * (v.Y / s) + position(corner[2]) * (v.Z / s);
}

core::vector3df CMeshEmitterShape::samplePosition(CRandom& random) { return placed(mMatrix, sampleLocal(random)); }

// One local point goes through both matrices and is blended, t = 0 being the previous placement
// and 1 the current one. If the mesh moved from x = 0 to x = 10, t = 0.25 shifts the point by 2.5.
// Two separate local samples would not follow the motion.
core::vector3df CMeshEmitterShape::samplePositionAt(CRandom& random, f32 t) {
  const core::vector3df local = sampleLocal(random);
  const core::vector3df previous = placed(mPreviousMatrix, local);
  return previous + (placed(mMatrix, local) - previous) * t;
}

void CMeshEmitterShape::setTransform(const f32* m) {
  std::memcpy(mPreviousMatrix, mMatrix, sizeof(mMatrix));
  std::memcpy(mMatrix, m, sizeof(mMatrix));
}

// With both matrices equal, samplePositionAt() gives the same place for any t, so no motion from
// before the restart is blended in.
void CMeshEmitterShape::restart() { std::memcpy(mPreviousMatrix, mMatrix, sizeof(mMatrix)); }

// ---------------------------------------------------------------------------
// Creation and the direction table.

std::unique_ptr<IEmitterShape> createEmitterShape(s32 kind, const f32* sizes,
                                                  const boost::intrusive_ptr<IReferenceCounted>& mesh) {
  // The shapes keep these pointers, not the values, so `sizes` must have three elements and
  // outlive the shape.
  const f32* a = &sizes[0];
  const f32* b = &sizes[1];
  const f32* c = &sizes[2];
  switch (kind) {
    case 0:
      return std::make_unique<CBoxEmitterShape>(b, c, a);
    case 1:
      return std::make_unique<CSphereEmitterShape>(a);
    case 2:
      return std::make_unique<CCylinderEmitterShape>(a, c);
    case 3:
      return std::make_unique<CPointEmitterShape>();
    case 4:
      return std::make_unique<CGaussianEmitterShape>(a);
    case 5:
      return std::make_unique<CConeEmitterShape>(c, b, a);
    case 6:
      return std::make_unique<CLineEmitterShape>(a);
    case 7: {
      auto shape = std::make_unique<CMeshEmitterShape>();
      // A null or non-mesh object casts to null. setMesh() then leaves the shape empty, and it is
      // still returned.
      shape->setMesh(boost::intrusive_ptr<scene::IMesh>(dynamic_cast<scene::IMesh*>(mesh.get())));
      return shape;
    }
    default:
      os::logf(ELL_WARNING, "unknown emitter shape, using point emitter.");
      return std::make_unique<CPointEmitterShape>();
  }
}

void buildSphereDirectionTable() {
  // Runs once per process, even if several threads ask for the table at the same time; the others
  // wait until it is filled.
  std::call_once(gSphereDirectionsBuilt, [] {
    CRandom random;
    random.seed(CRandom::kDefaultSeed);
    random.seed(static_cast<u32>(tbx::MsRand()) + 1u);
    const f32 step = 0.01f;
    // One jittered direction per cell of a 100 by 100 grid, which covers the sphere more evenly
    // than 10000 free draws. The two loops must fill exactly kSphereDirectionCount entries.
    for (u32 a = 0; a < 100; ++a) {
      for (u32 b = 0; b < 100; ++b) {
        const f32 r1 = random.uniform01();
        const f32 r2 = random.uniform01();
        const f32 u = (static_cast<f32>(a) + r1) * step;
        const f32 w = (static_cast<f32>(b) + r2) * step;
        // This gives cos(theta) = 1 - 2u, so heights are evenly spread and equal areas get equal
        // shares: u = 0 is the pole at z = 1, u = 0.5 the equator. The max keeps rounding from
        // passing a negative value to the root, which would give NaN.
        const f32 theta = 2.0f * std::acos(std::sqrt(std::max(1.0f - u, 0.0f)));
        const f32 phi = w * kShapeTwoPi;
        gSphereDirections[100 * a + b] =
            core::vector3df(std::cos(phi) * std::sin(theta), std::sin(phi) * std::sin(theta), std::cos(theta));
      }
    }
  });
}

const core::vector3df* getSphereDirectionTable() {
  buildSphereDirectionTable();
  return gSphereDirections;
}

}  // namespace orvane::collada::ps
