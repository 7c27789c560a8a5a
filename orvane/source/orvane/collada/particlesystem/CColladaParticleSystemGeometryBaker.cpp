// Geometry particles: a copy of the particle mesh per live particle.
#include "orvane/collada/particlesystem/CColladaParticleSystemGeometryBaker.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "orvane/collada/particlesystem/CColladaParticleSystem.h"
#include "orvane/core/matrix4.h"
#include "orvane/core/profilerCategories.h"
#include "orvane/core/quaternion.h"
#include "orvane/os.h"
#include "orvane/scene/CDynamicBufferPool.h"
#include "orvane/scene/CMeshBuffer.h"
#include "orvane/video/IVideoDriver.h"
#include "tbx/debugger/profiler.h"

namespace orvane::collada::ps {

namespace {

using W = IParticleSystemBaker::SVertexWriter;

// The decoded vertices of the particle mesh that a bake copies.
struct SMeshVertices {
  // Positions are filled for every bake. Normals and texture coordinates are read only when the
  // particle streams take them, so the copy loop must test the writer's slot before indexing them.
  std::vector<core::vector3df> Positions;
  std::vector<core::vector3df> Normals;
  std::vector<f32> TexCoords;  // u, v pairs
};

// Reads `count` elements of an attribute as floats (decoded when the
// attribute is quantized); false when the stream cannot be read.
bool readAttribute(const video::CVertexStreams& source, u32 attribute, u32 components, u32 count,
                   std::vector<f32>& out) {
  const video::SVertexStreamEntry* entry = source.cfind(attribute);
  // An attribute may have more components than asked for; the extra ones are ignored.
  if (entry == source.end() || entry->ArraySize < components) return false;
  video::SMappedVertexStream mapped;
  if (!mapped.mapElements(entry, video::EBA_READ, 0, count)) return false;
  const video::SScaleOffset* decode = source.getAttributeScaleOffset(attribute);
  out.resize(size_t(count) * components);
  for (u32 i = 0; i < count; ++i) {
    // Elements are a stride apart, which may be more than their own size when attributes are
    // interleaved.
    const u8* element = mapped.get() + size_t(i) * entry->Stride;
    for (u32 c = 0; c < components; ++c) {
      f32 value = video::readVertexComponent(element, entry->ValueType, c);
      // Scale, then offset: a stored 4 with scale 0.5 and offset 1 decodes to 3. The components
      // are indexed from X, so c has to stay within the vector; the callers here ask for two or
      // three.
      if (decode) value = (&decode->Scale.X)[c] * value + (&decode->Offset.X)[c];
      out[size_t(i) * components + c] = value;
    }
  }
  return true;
}

std::vector<core::vector3df> asVectors(const std::vector<f32>& values) {
  std::vector<core::vector3df> out(values.size() / 3);
  for (size_t i = 0; i < out.size(); ++i) out[i].set(values[3 * i], values[3 * i + 1], values[3 * i + 2]);
  return out;
}

// Row-vector product x · C of the upper 3×3 part.
core::vector3df times(const f32 (&c)[9], const core::vector3df& x) {
  // Row r of the matrix is where axis r ends up. There is no translation, so the same product
  // serves positions and normals.
  return core::vector3df(x.X * c[0] + x.Y * c[3] + x.Z * c[6], x.X * c[1] + x.Y * c[4] + x.Z * c[7],
                         x.X * c[2] + x.Y * c[5] + x.Z * c[8]);
}

// The particle's own turn by `angle` about its axis (clockwise seen from the
// axis's tip), then the emitter's rotation E.
void particleRotation(const SParticle& p, const core::matrix4& e, f32 (&c)[9]) {
  // Stays the identity for a zero angle, leaving the emitter's rotation alone.
  f32 q[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  if (p.angle != 0.0f) {
    const f32 s = std::sin(p.angle / 2.0f);
    const f32 w = std::cos(p.angle / 2.0f);
    // The minus signs make the turn clockwise. A quarter turn about (0, 0, 1) makes the first row
    // (0, -1, 0), so X goes to -Y. The rotation axis must have unit length, or the result is no
    // pure rotation.
    const f32 x = -p.rotationAxis.X * s;
    const f32 y = -p.rotationAxis.Y * s;
    const f32 z = -p.rotationAxis.Z * s;
    q[0] = 1 - 2 * (y * y + z * z);
    q[1] = 2 * (x * y + z * w);
    q[2] = 2 * (x * z - y * w);
    q[3] = 2 * (x * y - z * w);
    q[4] = 1 - 2 * (x * x + z * z);
    q[5] = 2 * (y * z + x * w);
    q[6] = 2 * (x * z + y * w);
    q[7] = 2 * (y * z - x * w);
    q[8] = 1 - 2 * (x * x + y * y);
  }
  // With row vectors the left factor acts first, so the particle's turn comes before the
  // emitter's. E is a 4×4 matrix, hence the step of four between its rows.
  for (u32 r = 0; r < 3; ++r)
    for (u32 col = 0; col < 3; ++col)
      c[r * 3 + col] = q[r * 3] * e[col] + q[r * 3 + 1] * e[4 + col] + q[r * 3 + 2] * e[8 + col];
}

}  // namespace

CParticleSystemGeometryBaker::CParticleSystemGeometryBaker(CColladaParticleSystem* system)
    : IParticleSystemBaker(system) {}

CParticleSystemGeometryBaker::~CParticleSystemGeometryBaker() = default;

// Checks the mesh and copies its indices. The counts are cleared first and set again only after
// every check has passed, so a refused mesh leaves both at zero, which makes bake return 0 and
// bindIndexBuffer leave the stream without a buffer.
u32 CParticleSystemGeometryBaker::buildIndexPattern(const scene::CMeshBuffer* mesh) {
  verticesPerParticle = 0;
  indicesPerParticle = 0;
  indexPattern.reset();
  const char* refusal = nullptr;
  const video::CVertexStreams* source = mesh ? mesh->getVertexStreams().get() : nullptr;
  const u32 vertexCount = mesh ? mesh->getVertexCount() : 0;
  const video::CPrimitiveStream* primitives = mesh ? &mesh->getPrimitiveStream() : nullptr;
  // The order matters: the first test catches a null mesh or null streams before later ones
  // dereference them, and the first failure is the one logged.
  if (!source || vertexCount == 0)
    refusal = "it has no vertices";
  else if (vertexCount > kSegmentVertices)
    refusal = "it has more than 65536 vertices";
  else if (!source->hasAttribute(video::EVA_POSITION))
    refusal = "it has no positions";
  else if (!primitives->getIndexBuffer() || primitives->getIndexType() != video::EIT_16BIT)
    refusal = "it has no 16-bit indices";
  else if (primitives->getIndexCount() == 0)
    refusal = "it has no indices";
  const u32 first = primitives ? primitives->getFirstIndex() : 0;
  const u32 count = primitives ? primitives->getIndexCount() : 0;
  // Summed in 64 bits so that a large first index cannot wrap past the test. Indices take 2 bytes:
  // first 6 and count 12 need a buffer of at least 36 bytes.
  if (!refusal && 2ull * (u64(first) + count) > primitives->getIndexBuffer()->getSize())
    refusal = "its indices lie past its index buffer";
  std::unique_ptr<u16[]> pattern;
  if (!refusal) {
    video::SMappedConstBuffer indices(primitives->getIndexBuffer(), 2 * first, 2 * count);
    const u16* in = static_cast<const u16*>(indices.getData());
    if (!in) {
      refusal = "its indices cannot be read";
    } else {
      pattern = std::make_unique<u16[]>(count);
      for (u32 i = 0; i < count && !refusal; ++i) {
        // bake copies exactly vertexCount vertices per particle, so a larger index would reach
        // into the next particle's copy.
        if (in[i] >= vertexCount) refusal = "an index lies past its vertices";
        pattern[i] = in[i];
      }
    }
  }
  if (refusal) {
    os::logf(ELL_ERROR, "the particle mesh cannot be drawn per particle: %s.", refusal);
    return 0;
  }
  indexPattern = std::move(pattern);
  verticesPerParticle = vertexCount;
  indicesPerParticle = count;
  return count;
}

void CParticleSystemGeometryBaker::bindIndexBuffer(CColladaParticleSystem* system, const scene::CMeshBuffer* mesh,
                                                   video::CPrimitiveStream& primitives) {
  const video::E_PRIMITIVE_TYPE type = primitives.getPrimitiveType();
  // Emptied before anything can fail, with only the primitive type kept. An early return below
  // therefore leaves no stale index buffer bound.
  primitives = video::CPrimitiveStream(nullptr, 0, 0, 0, 0, video::EIT_16BIT, type);
  if (!system || !mesh || indicesPerParticle == 0) return;
  video::IVideoDriver* driver = system->videoDriver;
  if (!driver) {
    os::logf(ELL_ERROR, "particle system \"%s\" has no video driver for its mesh indices.", system->name.c_str());
    return;
  }
  const u64 particles = system->maximumParticles;
  // Room for the system's maximum, not its live particles. The product is taken in 64 bits and
  // checked because the buffer's size is passed on as 32 bits: 36 indices for 1000 particles take
  // 72000 bytes.
  const u64 bytes = 2ull * indicesPerParticle * particles;
  if (bytes > 0xFFFFFFFFull) {
    os::logf(ELL_ERROR, "particle system \"%s\": %llu particles of %u mesh indices need more than one index buffer.",
             system->name.c_str(), static_cast<unsigned long long>(particles), indicesPerParticle);
    return;
  }
  video::SBufferDescription description;
  description.Kind = video::EBK_INDEX_DATA;
  description.TakeOwnership = 1;
  description.HostBufferCount = 1;
  video::IBufferPtr buffer;
  if (!driver->createBuffer(buffer, description) || !buffer) return;
  buffer->reset(static_cast<u32>(bytes), bytes ? new u8[bytes] : nullptr, true);
  // The inner block ends the mapping before the buffer is bound below. A maximum of zero particles
  // skips the fill.
  if (bytes) {
    video::SMappedBuffer mapped(buffer, video::EBA_WRITE, 0, static_cast<u32>(bytes));
    u16* out = static_cast<u16*>(mapped.getData());
    if (!out) return;
    for (u64 t = 0; t < particles; ++t)
      for (u32 i = 0; i < indicesPerParticle; ++i)
        *out++ = static_cast<u16>((indexPattern[i] + t * verticesPerParticle) % 65536u);
  }
  buffer->bind(2, 0);
  if (buffer->getType() != video::EBK_INDEX_DATA) return;
  primitives = video::CPrimitiveStream(buffer, 0, 0, 0, 0, video::EIT_16BIT, type);
}

u32 CParticleSystemGeometryBaker::bake(CColladaParticleSystem* system, const scene::CMeshBuffer* mesh,
                                       video::CVertexStreams* streams, u32 firstVertex,
                                       scene::CDynamicBuffer* dynamicBuffer) {
  tbx::debugger::ProfilerScope scope("[Orvane] ps - geometry baker", nullptr, ParticleSystemCategory());
  const u32 k = verticesPerParticle;
  // A zero k means that buildIndexPattern has not accepted a mesh.
  if (!system || !streams || !mesh || k == 0 || system->particles.empty()) return 0;
  const video::CVertexStreams* source = mesh->getVertexStreams().get();
  // The mesh given here need not be the one the pattern was built from, so its size is checked
  // before k vertices are read.
  if (!source || source->getVertexCount() < k) return 0;

  W writer;
  const u32 all = W::bit(W::POSITION) | W::bit(W::TEXCOORD) | W::bit(W::COLOR) | W::bit(W::NORMAL) |
                  W::bit(W::CUSTOM);
  // Only positions are required of the particle streams; other attributes are written where a slot
  // exists.
  if (!writer.select(*streams, all, W::bit(W::POSITION), "geometry baker")) return 0;

  SMeshVertices vertices;
  std::vector<f32> values;
  bool readable = readAttribute(*source, video::EVA_POSITION, 3, k, values);
  vertices.Positions = asVectors(values);
  // An attribute the particle streams take but the mesh lacks ends the whole bake, while one that
  // the streams leave out is not read at all.
  if (readable && (writer.Slots & W::bit(W::NORMAL))) {
    readable = readAttribute(*source, video::EVA_NORMAL, 3, k, values);
    vertices.Normals = asVectors(values);
  }
  if (readable && (writer.Slots & W::bit(W::TEXCOORD)))
    readable = readAttribute(*source, video::EVA_TEXCOORD0, 2, k, vertices.TexCoords);
  if (!readable) {
    os::logf(ELL_ERROR, "geometry baker: the particle mesh lacks an attribute the particle vertices need.");
    return 0;
  }

  const std::vector<SParticle*>& particles = system->particles;
  // Begun only after the mesh has been read, so a failed read returns with no bake started.
  if (!beginBake(writer, dynamicBuffer, firstVertex, k, particles.size())) return 0;
  prepareAtlasRemap(system);

  // The emitter's rotation alone: translation dropped, through a quaternion.
  core::matrix4 rotation;
  if (system->emitterTransform) rotation = core::quaternion(core::matrix4(system->emitterTransform)).getMatrix();
  const bool skipTransparent = system->skipTransparentParticles != 0;
  // An axis without extent scales by the particle's size as it is.
  const core::vector3df& extent = system->referenceExtent;
  const core::vector3df g(extent.X != 0.0f ? 1.0f / extent.X : 1.0f, extent.Y != 0.0f ? 1.0f / extent.Y : 1.0f,
                          extent.Z != 0.0f ? 1.0f / extent.Z : 1.0f);

  u32 w = 0;
  u32 n = 0;
  for (size_t i = 0; i < particles.size(); ++i) {
    const SParticle& p = *particles[i];
    if (skipTransparent && p.color[3] == 0) continue;
    // On failure the loop ends, but the copies already written stay and are counted.
    if (!makeRoom(writer, dynamicBuffer, w, k, particles.size() - i)) break;
    f32 c[9];
    particleRotation(p, rotation, c);
    // Dividing by the extent makes the particle's size the size of the result: size 6 on an extent
    // of 4 scales by 1.5, so x = 2 becomes 3.
    const core::vector3df s(p.size.X * g.X, p.size.Y * g.Y, p.size.Z * g.Z);
    for (u32 j = 0; j < k; ++j) {
      const core::vector3df& x = vertices.Positions[j];
      // The pivot is subtracted after scaling and before rotation, so it is in scaled units and
      // becomes the point the mesh turns about. Billboards add their offset instead.
      const core::vector3df local(x.X * s.X - p.pivotOffset.X, x.Y * s.Y - p.pivotOffset.Y,
                                  x.Z * s.Z - p.pivotOffset.Z);
      writer.writePosition(w + j, p.position + times(c, local));
      // Normals take the rotation without the scale or pivot; a rotation keeps their length, so
      // they are not normalised again.
      if (writer.has(W::NORMAL)) writer.writeNormal(w + j, times(c, vertices.Normals[j]));
      if (writer.has(W::TEXCOORD)) {
        // Local copies, because remapTexCoord changes them in place and the next particle needs
        // the mesh's own values.
        f32 u = vertices.TexCoords[2 * j];
        f32 v = vertices.TexCoords[2 * j + 1];
        remapTexCoord(u, v, 0.0f);
        writer.writeTexCoord(w + j, u, v);
      }
    }
    writer.writeShared(w, k, p);
    // Advances only for written particles, so copy n starts at vertex n times k within a mapping
    // and lines up with the repeated index pattern.
    w += k;
    ++n;
  }
  writer.unmap();
  return n;
}

}  // namespace orvane::collada::ps
