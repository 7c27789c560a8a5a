// A baker writes the live particles of a particle system as vertices into
// vertex streams that the system's render data draws. The base keeps what
// the billboard, geometry and strip bakers share: the texture-atlas remap of
// texture coordinates, the system's own vertex streams, per-particle index
// patterns written into 16-bit index buffers split into segments of 65536
// vertices, the process-wide index buffers shared by all systems of one
// pattern, and the mapping of the particle vertex streams for a bake.
#pragma once

#include <memory>

#include "orvane/core/orvaneTypes.h"
#include "orvane/core/vector3d.h"
#include "orvane/video/CPrimitiveStream.h"
#include "orvane/video/CVertexStreams.h"

namespace orvane::scene {
class CMeshBuffer;
class CDynamicBuffer;
}  // namespace orvane::scene

namespace orvane::collada::ps {

class CColladaParticleSystem;
struct SParticle;

class IParticleSystemBaker {
 public:
  // Keys of the shared index buffers.
  enum E_SHARED_INDEX_BUFFER : u32 {
    ESIB_QUADS = 0,
    ESIB_QUADS_WITH_CENTRE = 1,
    ESIB_STRIPS = 2,
    ESIB_COUNT = 3,
  };
  // The most vertices a segment holds: 16-bit indices reach all of them.
  static constexpr u32 kSegmentVertices = 65536;

  explicit IParticleSystemBaker(CColladaParticleSystem* system);
  virtual ~IParticleSystemBaker();
  IParticleSystemBaker(const IParticleSystemBaker&) = delete;
  IParticleSystemBaker& operator=(const IParticleSystemBaker&) = delete;

  // Gives the render data's primitive stream its index buffer, index type
  // and primitive type.
  virtual void bindIndexBuffer(CColladaParticleSystem* system, const scene::CMeshBuffer* mesh,
                               video::CPrimitiveStream& primitives) = 0;
  // Writes the particles from vertex `firstVertex` of the streams, which
  // belong to the dynamic buffer's current segment when one is given; the
  // number of particles written. Never writes past its mappings.
  virtual u32 bake(CColladaParticleSystem* system, const scene::CMeshBuffer* mesh, video::CVertexStreams* streams,
                   u32 firstVertex, scene::CDynamicBuffer* dynamicBuffer) = 0;
  // Fills the index pattern of one particle.
  virtual u32 buildIndexPattern(const scene::CMeshBuffer* mesh) = 0;
  virtual u32 getVertexCountPerParticle() const = 0;
  // The length of the index pattern.
  virtual u32 getIndexCountPerParticle() const = 0;
  virtual u32 getFreeTrail() const = 0;

  // The flags every buffer mapping of a bake and of writeIndices is given.
  void setMapFlags(u32 flags) { mapFlags = flags; }
  u32 getMapFlags() const { return mapFlags; }
  // Null until buildIndexPattern.
  const u16* getIndexPattern() const { return indexPattern.get(); }

  // Reads where the particle texture (the first "texture" parameter of the
  // system's material) lies in its atlas.
  void prepareAtlasRemap(CColladaParticleSystem* system);
  bool isAtlasRemapped() const { return atlasRemap; }
  // Into the atlas, moved half a texel inward times `inset`; unchanged when
  // the texture is not part of an atlas.
  void remapTexCoord(f32& u, f32& v, f32 inset) const {
    if (!atlasRemap) return;
    u = atlasScale[0] * u + atlasOffset[0] + halfTexel[0] * inset;
    v = atlasScale[1] * v + atlasOffset[1] + halfTexel[1] * inset;
  }

  // A new vertex-stream set for the mask in `holder`, every stream laid out
  // interleaved over one shared buffer that has no storage yet.
  static void createVertexStreams(CColladaParticleSystem* system, const scene::CMeshBuffer* mesh,
                                  u32 attributeMask, video::CVertexStreamsPtr& holder);

  // Writes the index pattern for n particles of v vertices and k indices
  // each, from first vertex b at first index f, the vertex base restarting
  // at 0 (a new segment, recorded in the dynamic buffer when one is given)
  // before a particle would pass 65536. Stops where the buffer ends; answers
  // the particles written.
  u32 writeIndices(const video::IBufferPtr& buffer, u32 n, u32 v, u32 k, u32 b, u32 f,
                   scene::CDynamicBuffer* dynamicBuffer) const;

  // Counts the system (with its maximum particle count) among the users of
  // the shared index buffer of the key, which is made or grown to hold this
  // baker's pattern for the largest count.
  void registerSharedIndexBuffer(u32 key, CColladaParticleSystem* system);
  // Takes the system out; the buffer shrinks to the largest remaining count
  // or is dropped when nobody else holds it.
  void unregisterSharedIndexBuffer(u32 key, CColladaParticleSystem* system);
  static video::IBufferPtr getSharedIndexBuffer(u32 key);
  // The count the system is registered with; 0 when it is not.
  static u32 getRegisteredCount(u32 key, const CColladaParticleSystem* system);
  static u32 getRegisteredSystemCount(u32 key);

  // The particle vertex streams of one bake, each mapped over the same
  // vertex range.
  struct SVertexWriter {
    enum E_SLOT { POSITION, TEXCOORD, COLOR, NORMAL, CUSTOM, SLOT_COUNT };
    // Slot bits.
    static constexpr u32 bit(E_SLOT slot) { return 1u << slot; }

    // The buffer each slot's mapping was opened on (slots of one buffer
    // share one byte range, mapped once per slot).
    video::IBuffer* MappedBuffer[SLOT_COUNT] = {};
    const video::SVertexStreamEntry* Entry[SLOT_COUNT] = {};
    u8* Ptr[SLOT_COUNT] = {};
    u32 Stride[SLOT_COUNT] = {};
    // The wanted slots the streams have.
    u32 Slots = 0;
    u32 Wanted = 0;
    u32 Required = 0;
    // The streams of a segment taken over from the dynamic buffer.
    video::CVertexStreamsPtr Held;
    // Vertices [First, First + Count) are mapped.
    u32 First = 0;
    u32 Count = 0;

    // Takes the streams of the wanted slots; false, with an error line, when
    // a required one is missing or not in its format ("position" three
    // floats, "texcoord0" two, "color0" four bytes, "normal" three floats,
    // "custom" four floats).
    bool select(const video::CVertexStreams& streams, u32 wanted, u32 required, const char* baker);
    // How many vertices from `first` the selected streams' buffers hold.
    u32 heldFrom(u32 first) const;
    // Maps min(count, what the buffers hold, 65536 - first) vertices from
    // `first`: every stream of one buffer over the same byte range, the one
    // that holds all their elements. False (nothing mapped) when that is no
    // vertex or a buffer gives no pointer.
    bool map(u32 first, u32 count, u32 flags);
    void unmap();

    f32* floats(E_SLOT slot, u32 vertex) const { return reinterpret_cast<f32*>(Ptr[slot] + vertex * Stride[slot]); }
    u8* bytes(E_SLOT slot, u32 vertex) const { return Ptr[slot] + vertex * Stride[slot]; }
    bool has(E_SLOT slot) const { return Ptr[slot] != nullptr; }
    void writePosition(u32 vertex, const core::vector3df& p) const {
      f32* out = floats(POSITION, vertex);
      out[0] = p.X;
      out[1] = p.Y;
      out[2] = p.Z;
    }
    void writeNormal(u32 vertex, const core::vector3df& n) const {
      f32* out = floats(NORMAL, vertex);
      out[0] = n.X;
      out[1] = n.Y;
      out[2] = n.Z;
    }
    void writeTexCoord(u32 vertex, f32 u, f32 v) const {
      f32* out = floats(TEXCOORD, vertex);
      out[0] = u;
      out[1] = v;
    }
    // Colour and, when mapped, the custom attribute of k vertices from `vertex`.
    void writeShared(u32 vertex, u32 k, const SParticle& p) const;
  };

  // x divided by its length; a zero vector stays zero.
  static core::vector3df unit(const core::vector3df& x) {
    const f32 length = x.getLength();
    return length != 0.0f ? core::vector3df(x.X / length, x.Y / length, x.Z / length) : x;
  }
  // A direction and a point carried through a matrix of 16 floats in rows
  // (translation in elements 12 to 14); a null matrix is the identity.
  static core::vector3df direction(const f32* m, const core::vector3df& x) {
    if (!m) return x;
    return core::vector3df(x.X * m[0] + x.Y * m[4] + x.Z * m[8], x.X * m[1] + x.Y * m[5] + x.Z * m[9],
                           x.X * m[2] + x.Y * m[6] + x.Z * m[10]);
  }
  static core::vector3df point(const f32* m, const core::vector3df& x) {
    if (!m) return x;
    return direction(m, x) + core::vector3df(m[12], m[13], m[14]);
  }
  // The particle's two texture corners: the texture transform of its
  // rectangle, remapped into the atlas half a texel inward.
  void texCorners(const SParticle& p, f32& ua, f32& va, f32& ub, f32& vb) const;

  // Moves a bake on to the dynamic buffer's next segment, mapped from vertex
  // 0 for up to `vertices` vertices; false when there is no next segment or
  // it cannot be mapped.
  bool continueInNextSegment(SVertexWriter& writer, scene::CDynamicBuffer* dynamicBuffer, u32 vertices) const;
  // Maps the vertices of `particles` particles of k vertices from the first
  // vertex, or from vertex 0 of the next segment when the dynamic buffer's
  // current one is already full. False when nothing could be mapped.
  bool beginBake(SVertexWriter& writer, scene::CDynamicBuffer* dynamicBuffer, u32 firstVertex, u32 k,
                 size_t particles) const;
  // Whether a particle of k vertices fits at vertex w of the mapping; past
  // 65536 a dynamic buffer goes on in its next segment (w becomes 0, mapped
  // for the `remaining` particles), any other end of the mapping ends the bake.
  bool makeRoom(SVertexWriter& writer, scene::CDynamicBuffer* dynamicBuffer, u32& w, u32 k, size_t remaining) const;
  // Registers the system under the key, keeps it in `registered` (letting go
  // of another system held there) and gives the primitive stream the shared
  // buffer with 16-bit indices, empty ranges and the primitive type.
  void bindSharedIndexBuffer(u32 key, CColladaParticleSystem*& registered, CColladaParticleSystem* system,
                             video::CPrimitiveStream& primitives, video::E_PRIMITIVE_TYPE type);

 protected:

  bool atlasRemap = false;
  f32 atlasOffset[3] = {0, 0, 0};
  f32 atlasScale[3] = {1, 1, 1};
  f32 halfTexel[2] = {0, 0};
  u32 mapFlags = 1;
  std::unique_ptr<u16[]> indexPattern;
};

}  // namespace orvane::collada::ps
