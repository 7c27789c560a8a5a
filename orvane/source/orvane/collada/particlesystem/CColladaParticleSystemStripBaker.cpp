// Strips: the particles as the spine of one ribbon.
#include "orvane/collada/particlesystem/CColladaParticleSystemStripBaker.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "orvane/collada/particlesystem/CColladaParticleSystem.h"
#include "orvane/core/profilerCategories.h"
#include "orvane/os.h"
#include "tbx/debug/console.h"
#include "tbx/debugger/profiler.h"

namespace orvane::collada::ps {

namespace {

using W = IParticleSystemBaker::SVertexWriter;

// This stands in for a missing camera view in bakeRibbon, where its elements 2, 6 and 10 give the
// forward axis (0, 0, 1).
const f32 kStripIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

std::once_flag gTrailsUnbakedSaid;

}  // namespace

// With no system, or with a single ribbon, trails stays empty and getFreeTrail answers kNoTrail.
CParticleSystemStripBaker::CParticleSystemStripBaker(CColladaParticleSystem* system) : IParticleSystemBaker(system) {
  if (!system || system->singleRibbon) return;
  // Trails are numbered below 0xFFFF, the number that means none; a larger
  // maximum from a file must not reserve more.
  trails.resize(std::min<u32>(system->maximumParticles, kNoTrail));
  // Trails grow as they are drawn; only a short one is reserved ahead.
  const size_t points = static_cast<size_t>(std::clamp(system->trailLength, 0, kReservedTrailPoints));
  for (std::vector<STrailPoint>& trail : trails) trail.reserve(points);
}

CParticleSystemStripBaker::~CParticleSystemStripBaker() {
  if (particleSystem) unregisterSharedIndexBuffer(ESIB_STRIPS, particleSystem);
}

// One particle contributes the vertex pair 0, 1. Drawn as a triangle strip, the pairs of
// neighbouring particles join by themselves: 0, 1, 2, 3 is the quad between the first two.
u32 CParticleSystemStripBaker::buildIndexPattern(const scene::CMeshBuffer*) {
  indexPattern = std::make_unique<u16[]>(2);
  indexPattern[0] = 0;
  indexPattern[1] = 1;
  return 1;
}

void CParticleSystemStripBaker::bindIndexBuffer(CColladaParticleSystem* system, const scene::CMeshBuffer*,
                                                video::CPrimitiveStream& primitives) {
  bindSharedIndexBuffer(ESIB_STRIPS, particleSystem, system, primitives, video::EPT_TRIANGLE_STRIP);
}

// A trail counts as free while it has no points, so a caller that takes one must add a point
// before it asks again, or it gets the same number.
u32 CParticleSystemStripBaker::getFreeTrail() const {
  for (size_t i = 0; i < trails.size(); ++i)
    if (trails[i].empty()) return static_cast<u32>(i);
  return kNoTrail;
}

// Returns the number of particles written, not of vertices. Every reason to draw nothing gives 0:
// no system or streams, separate trails, unsuitable streams, fewer than two particles or a failed
// mapping.
u32 CParticleSystemStripBaker::bake(CColladaParticleSystem* system, const scene::CMeshBuffer*,
                                    video::CVertexStreams* streams, u32, scene::CDynamicBuffer*) {
  tbx::debugger::ProfilerScope scope("[Orvane] ps - strip baker", nullptr, ParticleSystemCategory());
  if (!system || !streams) return 0;
  prepareAtlasRemap(system);
  if (!system->singleRibbon) {
    std::call_once(gTrailsUnbakedSaid, [] {
      tbx::Console::PrintLine("%s(%d): %s - %s", __FILE__, 134, "orvane::collada::ps::CParticleSystemStripBaker::bake",
                              "CParticleSystemStripBaker::bake");
    });
    return 0;
  }
  W writer;
  const u32 required = W::bit(W::POSITION) | W::bit(W::TEXCOORD) | W::bit(W::COLOR);
  // The custom attribute is asked for when the system's mask has its bit, but it stays out of the
  // required set.
  const u32 wanted = required | ((system->vertexAttributeMask >> video::EVA_CUSTOM) & 1u ? W::bit(W::CUSTOM) : 0);
  if (!writer.select(*streams, wanted, required, "strip baker")) return 0;
  const size_t count = system->particles.size();
  // A lone particle has no neighbour to span a segment to.
  if (count < 2) return 0;
  // The flag keeps the warning to one per baker, since bake can meet the same long ribbon again
  // and again.
  if (count > kMaxRibbonParticles && !mRibbonCutReported) {
    mRibbonCutReported = true;
    os::logf(ELL_WARNING, "particle system \"%s\": its ribbon stops after %u of its %zu particles.",
             system->name.c_str(), kMaxRibbonParticles, count);
  }
  // The count is clamped before it is doubled and narrowed, so a huge one can't overflow. Three
  // particles map six vertices; transparent ones are included here, so bakeRibbon may fill fewer
  // than are mapped.
  const u32 vertices = static_cast<u32>(2 * std::min<size_t>(count, kMaxRibbonParticles));
  if (!writer.map(0, vertices, 1)) return 0;
  const u32 n = bakeRibbon(*system, writer);
  writer.unmap();
  return n;
}

// Finds a width vector for each drawn particle and places its two vertices at the position plus
// and minus that vector. The index i walks the particles while n counts the drawn ones, so skipped
// particles leave no gap in the vertices.
u32 CParticleSystemStripBaker::bakeRibbon(CColladaParticleSystem& system, const SVertexWriter& writer) {
  const std::vector<SParticle*>& particles = system.particles;
  const f32* view = system.cameraView ? system.cameraView : kStripIdentity;
  const core::vector3df forward(view[2], view[6], view[10]);
  const f32* m = system.emitterTransform;
  const core::vector3df a = unit(system.orientationAxis0);
  const s32 mode = system.orientationMode;
  const bool axesLocal = system.orientationInEmitterFrame != 0;
  const bool skipTransparent = system.skipTransparentParticles != 0;
  // Holds the segment that led to the current particle. It starts at zero because nothing leads to
  // the first one.
  core::vector3df previous(0, 0, 0);
  u32 n = 0;
  for (size_t i = 0; i < particles.size(); ++i) {
    const SParticle& p = *particles[i];
    if (skipTransparent && p.color[3] == 0) continue;
    // Each particle takes two vertices; the mapping ends the ribbon.
    if (2 * (n + 1) > writer.Count) break;
    const SParticle* next = i + 1 < particles.size() ? particles[i + 1] : nullptr;
    // Half the size, because the width is applied to both sides: a size of 4 puts the two edges 4
    // apart.
    const f32 h = p.size.X / 2.0f;
    core::vector3df width;
    // In these two modes the width follows a fixed axis, turned by the emitter matrix if it is
    // local, and the course of the ribbon plays no part.
    if (mode == 1 || mode == 3) {
      width = (axesLocal ? direction(m, a) : a) * h;
    } else {
      const core::vector3df d = next ? next->position - p.position : core::vector3df(0, 0, 0);
      // The sum of the incoming and outgoing segments gives a direction averaged over the joint.
      // For particles at x = 0, 1 and 3 the segments are 1, 2 and 0, and the sums 1, 3 and 2, so
      // both ends follow their one segment.
      const core::vector3df spine = previous + d;
      previous = d;
      if (mode == 5) {
        if (axesLocal) {
          // The side is horizontal and at right angles to the spine. A nearly vertical spine
          // leaves no such direction to normalise, so the X axis is taken instead.
          const core::vector3df side = std::fabs(spine.Z) < 0.0001f && std::fabs(spine.X) < 0.0001f
                                           ? core::vector3df(1, 0, 0)
                                           : unit(core::vector3df(spine.Z, 0, -spine.X));
          const core::vector3df third = side.crossProduct(spine);
          width = (side * a.X + spine * a.Y + third * a.Z) * h;
        } else {
          width = a * h;
        }
      } else {
        // The cross product is at right angles to both the view axis and the spine, which turns
        // the flat of the ribbon towards the camera.
        width = unit(forward.crossProduct(spine)) * h;
      }
    }
    f32 ua, va, ub, vb;
    texCorners(p, ua, va, ub, vb);
    // The plus side is always the even vertex and the minus side the odd one; swapping them for
    // one particle would twist the strip there.
    const u32 vertex = 2 * n;
    writer.writePosition(vertex, p.position + width);
    writer.writeTexCoord(vertex, ua, va);
    writer.writePosition(vertex + 1, p.position - width);
    writer.writeTexCoord(vertex + 1, ub, vb);
    writer.writeShared(vertex, 2, p);
    ++n;
  }
  return n;
}

}  // namespace orvane::collada::ps
