// Billboards: one quad per live particle, from the camera's, the system's
// or the particle's own axes.
#include "orvane/collada/particlesystem/CColladaParticleSystemBillboardBaker.h"

#include <algorithm>
#include <cmath>

#include "orvane/collada/particlesystem/CColladaParticleSystem.h"
#include "orvane/core/profilerCategories.h"
#include "orvane/scene/CDynamicBufferPool.h"
#include "tbx/debugger/profiler.h"

namespace orvane::collada::ps {

namespace {

using W = IParticleSystemBaker::SVertexWriter;

// Modes outside 0 to 5 face the camera.
s32 orientationModeOf(const CColladaParticleSystem& system) {
  const s32 mode = system.orientationMode;
  return mode >= 0 && mode <= 5 ? mode : 0;
}

// Used for a null camera view, and in bake also for a null emitter transform. With it the camera
// axes come out as right (1, 0, 0), up (0, 1, 0) and forward (0, 0, 1).
const f32 kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The camera's forward direction from a view matrix.
core::vector3df cameraForward(const f32* view) {
  // The matrix keeps translation in elements 12 to 14, so a camera axis is read with a stride of
  // four: 0, 4, 8 is right, 1, 5, 9 is up and 2, 6, 10 is forward.
  return IParticleSystemBaker::unit(core::vector3df(view[2], view[6], view[10]));
}

// x + 2w(q × x) + 2 q × (q × x): x turned by the unit quaternion (q, w).
core::vector3df turnedByQuaternion(const core::vector3df& x, const core::vector3df& q, f32 w) {
  // With x = (1, 0, 0) and a quarter turn about Z, q is (0, 0, 0.707) and w is 0.707. The two
  // added terms are (0, 1, 0) and (-1, 0, 0), which gives (0, 1, 0). A q and w that are not of
  // unit length together would distort x.
  const core::vector3df qx = q.crossProduct(x);
  return x + qx * (2.0f * w) + q.crossProduct(qx) * 2.0f;
}

}  // namespace

// The flag picks both the shared index buffer's key and the table in buildIndexPattern, so the two
// must change together.
CParticleSystemBillboardBaker::CParticleSystemBillboardBaker(CColladaParticleSystem* system, bool centreVertex)
    : IParticleSystemBaker(system),
      hasCentreVertex(centreVertex),
      indexBufferKey(centreVertex ? ESIB_QUADS_WITH_CENTRE : ESIB_QUADS) {}

CParticleSystemBillboardBaker::~CParticleSystemBillboardBaker() {
  if (particleSystem) unregisterSharedIndexBuffer(indexBufferKey, particleSystem);
}

u32 CParticleSystemBillboardBaker::buildIndexPattern(const scene::CMeshBuffer*) {
  // Corners run top left, bottom left, bottom right, top right, the order in which bake writes
  // them. In the fan, vertex 0 is the centre and the corners move up to 1 to 4, with the last
  // triangle closing back on corner 1.
  static const u16 kQuad[] = {0, 1, 2, 0, 2, 3};
  static const u16 kFan[] = {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1};
  // The count must not exceed the chosen table, 6 entries for the quad and 12 for the fan, because
  // copy_n does not check it.
  const u32 count = getIndexCountPerParticle();
  indexPattern = std::make_unique<u16[]>(count);
  std::copy_n(hasCentreVertex ? kFan : kQuad, count, indexPattern.get());
  return hasCentreVertex ? 4 : 2;
}

void CParticleSystemBillboardBaker::bindIndexBuffer(CColladaParticleSystem* system, const scene::CMeshBuffer*,
                                                    video::CPrimitiveStream& primitives) {
  // The primitive type stays what the render data set.
  bindSharedIndexBuffer(indexBufferKey, particleSystem, system, primitives, primitives.getPrimitiveType());
}

// Yields half-length axes that hold for a whole bake in modes 0 to 3. Modes 4 and 5 depend on each
// particle's velocity, so they leave here with zero axes and bake fills in its own.
void CParticleSystemBillboardBaker::computeCameraAxes(const CColladaParticleSystem& system, core::vector3df& right,
                                                      core::vector3df& up) const {
  right.set(0, 0, 0);
  up.set(0, 0, 0);
  const f32* v = system.cameraView ? system.cameraView : kIdentity;
  const f32* m = system.emitterTransform;
  const bool local = system.orientationInEmitterFrame != 0;
  const core::vector3df forward = cameraForward(v);
  // Normalised after the transform, since an emitter that scales would otherwise change the quad's
  // size.
  const auto axis = [&](const core::vector3df& stored) { return unit(local ? direction(m, stored) : stored); };
  switch (orientationModeOf(system)) {
    case 0:
      right = unit(core::vector3df(v[0], v[4], v[8]));
      up = unit(core::vector3df(v[1], v[5], v[9]));
      break;
    // Modes 1 and 2 hold one axis fixed and take the other perpendicular to it and to the view, so
    // the quad swings about the fixed axis towards the camera. The operand order keeps the
    // handedness of mode 0: up (0, 1, 0) with forward (0, 0, 1) gives right (1, 0, 0).
    case 1:
      right = axis(system.orientationAxis0);
      up = unit(forward.crossProduct(right));
      break;
    case 2:
      up = axis(system.orientationAxis1);
      right = unit(up.crossProduct(forward));
      break;
    // The camera plays no part here. The two axes are not made perpendicular, so slanted ones give
    // a slanted quad.
    case 3:
      right = axis(system.orientationAxis0);
      up = axis(system.orientationAxis1);
      break;
    default:
      return;
  }
  // Corners are the centre plus or minus each axis, so half lengths make a size of 2 come out 2
  // units wide.
  right *= 0.5f;
  up *= 0.5f;
}

// Returns the number of particles written, not vertices. Skipped particles, or a failure to make
// room, make it smaller than the particle list.
u32 CParticleSystemBillboardBaker::bake(CColladaParticleSystem* system, const scene::CMeshBuffer*,
                                        video::CVertexStreams* streams, u32 firstVertex,
                                        scene::CDynamicBuffer* dynamicBuffer) {
  tbx::debugger::ProfilerScope scope("[Orvane] ps - billboard baker", nullptr, ParticleSystemCategory());
  if (!system || !streams || system->particles.empty()) return 0;
  const std::vector<SParticle*>& particles = system->particles;
  const u32 k = getVertexCountPerParticle();

  W writer;
  // Normals are required only with a centre vertex, the one layout for which they are written. The
  // custom slot is requested but optional.
  const u32 required = W::bit(W::POSITION) | W::bit(W::TEXCOORD) | W::bit(W::COLOR) |
                       (hasCentreVertex ? W::bit(W::NORMAL) : 0);
  if (!writer.select(*streams, required | W::bit(W::CUSTOM), required, "billboard baker")) return 0;
  if (!beginBake(writer, dynamicBuffer, firstVertex, k, particles.size())) return 0;

  prepareAtlasRemap(system);
  core::vector3df cameraRight, cameraUp;
  computeCameraAxes(*system, cameraRight, cameraUp);
  const s32 mode = orientationModeOf(*system);
  core::vector3df nC, nTL, nBL, nBR, nTR;
  // In these modes the particles share their axes, so one set of normals serves the whole bake.
  // The centre's is perpendicular to the quad and the corners' point outwards along its diagonals,
  // which is why opposite corners are negatives of each other.
  if (hasCentreVertex && mode < 4) {
    nC = unit(cameraRight.crossProduct(cameraUp));
    nTL = unit(cameraUp - cameraRight);
    nBL = unit(-cameraRight - cameraUp);
    nBR = -nTL;
    nTR = -nBL;
  }

  const bool localPosition = system->emitInLocalSpace != 0;
  const bool translateOnly = system->translateOnly != 0;
  const f32* view = system->cameraView ? system->cameraView : kIdentity;
  const core::vector3df forward = cameraForward(view);
  const f32* m = system->emitterTransform ? system->emitterTransform : kIdentity;
  const bool skipTransparent = system->skipTransparentParticles != 0;
  const bool axesLocal = system->orientationInEmitterFrame != 0;
  const core::vector3df firstAxis = system->orientationAxis0;

  u32 w = 0;  // the next vertex in the mapping
  u32 n = 0;
  for (size_t i = 0; i < particles.size(); ++i) {
    const SParticle& p = *particles[i];
    // Neither w nor n advances for a skipped particle, so the written quads stay packed without
    // gaps.
    if (skipTransparent && p.color[3] == 0) continue;
    // Stopping here keeps the particles already written, and n still counts them.
    if (!makeRoom(writer, dynamicBuffer, w, k, particles.size() - i)) break;

    core::vector3df right = cameraRight;
    core::vector3df up = cameraUp;
    if (mode >= 4) {
      core::vector3df d(0, 1, 0);
      // A particle at rest has no direction to normalise, so it keeps the upright default. The
      // velocity is turned by the emitter only when the position below gets the full transform
      // too, which keeps both in one frame.
      if (p.velocity.X != 0.0f || p.velocity.Y != 0.0f || p.velocity.Z != 0.0f)
        d = unit(localPosition && !translateOnly ? direction(m, p.velocity) : p.velocity);
      up = d * 0.5f;
      if (mode == 4) {
        right = unit(d.crossProduct(forward)) * 0.5f;
      } else {
        // The side vector is horizontal and perpendicular to the motion. For nearly vertical
        // motion it would shrink to zero, so X stands in. Motion along (1, 0, 0) gives side (0, 0,
        // 1) and third (0, 1, 0).
        const core::vector3df side = std::fabs(d.Z) < 0.0001f && std::fabs(d.X) < 0.0001f
                                         ? core::vector3df(1, 0, 0)
                                         : unit(core::vector3df(-d.Z, 0, d.X));
        const core::vector3df third = side.crossProduct(d);
        // The flag that means the emitter's frame in computeCameraAxes selects the particle's own
        // frame here: the stored axis is read as amounts of side, motion and third.
        const core::vector3df width =
            axesLocal ? side * firstAxis.X + d * firstAxis.Y + third * firstAxis.Z : firstAxis;
        right = unit(width) * 0.5f;
      }
    }
    // Doubling undoes the half lengths, and the size is applied only later, so the pivot is in
    // plain units: an X pivot of 3 moves the centre by 3 whatever the size.
    core::vector3df offset = (right * p.pivotOffset.X + up * p.pivotOffset.Y) * 2.0f;
    if (p.angle != 0.0f) {
      // The quad spins in its own plane. Of the particle's rotation axis only the sign of X
      // counts, and zero turns the same way as negative.
      core::vector3df axis = unit(right.crossProduct(up));
      if (!(p.rotationAxis.X > 0.0f)) axis = -axis;
      const core::vector3df q = axis * std::sin(p.angle * 0.5f);
      const f32 qw = std::cos(p.angle * 0.5f);
      right = turnedByQuaternion(right, q, qw);
      up = turnedByQuaternion(up, q, qw);
      // Turning the offset as well makes the quad swing about the particle's position instead of
      // its own centre.
      offset = turnedByQuaternion(offset, q, qw);
    }
    core::vector3df position = p.position;
    if (localPosition)
      position = translateOnly ? position + core::vector3df(m[12], m[13], m[14]) : point(m, position);
    const core::vector3df centre = position + offset;
    right *= p.size.X;
    up *= p.size.Y;

    f32 ua, va, ub, vb;
    texCorners(p, ua, va, ub, vb);
    u32 vertex = w;
    if (hasCentreVertex) {
      writer.writePosition(vertex, centre);
      writer.writeTexCoord(vertex, (ua + ub) / 2.0f, (va + vb) / 2.0f);
      ++vertex;
    }
    writer.writePosition(vertex, centre - right + up);
    writer.writeTexCoord(vertex, ua, va);
    writer.writePosition(vertex + 1, centre - right - up);
    writer.writeTexCoord(vertex + 1, ua, vb);
    writer.writePosition(vertex + 2, centre + right - up);
    writer.writeTexCoord(vertex + 2, ub, vb);
    writer.writePosition(vertex + 3, centre + right + up);
    writer.writeTexCoord(vertex + 3, ub, va);
    if (hasCentreVertex) {
      // These axes differ per particle and already carry its size, so the normals are worked out
      // again and normalised.
      if (mode >= 4) {
        writer.writeNormal(w, unit(right.crossProduct(up)));
        writer.writeNormal(w + 1, unit(up - right));
        writer.writeNormal(w + 2, unit(-right - up));
        writer.writeNormal(w + 3, unit(right - up));
        writer.writeNormal(w + 4, unit(right + up));
      } else {
        writer.writeNormal(w, nC);
        writer.writeNormal(w + 1, nTL);
        writer.writeNormal(w + 2, nBL);
        writer.writeNormal(w + 3, nBR);
        writer.writeNormal(w + 4, nTR);
      }
    }
    writer.writeShared(w, k, p);
    w += k;
    ++n;
  }
  writer.unmap();
  return n;
}

}  // namespace orvane::collada::ps
