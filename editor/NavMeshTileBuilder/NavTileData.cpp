// Conversion of navigation tiles between the version-4 layout of the tile
// files and the version-7 layout of the installed Detour. Polygons, links,
// vertices, detail vertices and triangles and BV nodes have the same bytes in
// both; the header, the detail meshes and the off-mesh connections differ.
#include "NavMeshTileBuilder/NavTileData.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include "LogManager/LogManager.h"

// Headers and whole sections are copied as raw bytes, so a Detour with other record sizes has to
// stop the compilation instead of shifting the data.
static_assert(sizeof(dtMeshHeader) == 100, "Detour's version-7 header");
static_assert(sizeof(dtPoly) == 32 && sizeof(dtLink) == 12 && sizeof(dtBVNode) == 16, "Detour's shared records");
static_assert(sizeof(dtPolyDetail) == 12 && sizeof(dtOffMeshConnection) == 36, "Detour's version-7 records");

namespace {

constexpr int kVersion7 = 7;
// Four 16-bit fields, where version 7 has two 32-bit bases, two 8-bit counts and two bytes of
// padding.
constexpr int64_t kDetailMesh4Size = 8;
constexpr int64_t kOffMeshCon4Size = 32;

// The counts of a tile's header, whichever the version.
struct STileCounts {
  int polyCount;
  int vertCount;
  int maxLinkCount;
  int detailMeshCount;
  int detailVertCount;
  int detailTriCount;
  int bvNodeCount;
  int offMeshConCount;
};

// Byte offsets of a tile's sections behind its header, and the total size.
struct STileSections {
  // The offsets are 64-bit because a count near the 32-bit limit times a record size would
  // overflow an int before it could be compared with the data size.
  int64_t verts, polys, links, detailMeshes, detailVerts, detailTris, bvTree, offMeshCons, end;
};

// Has to pass before the offsets are used: a negative count would place a section ahead of the one
// before it, and the end could still match the data size.
bool CountsAreSane(const STileCounts& c) {
  return c.polyCount >= 0 && c.vertCount >= 0 && c.maxLinkCount >= 0 && c.detailMeshCount >= 0 &&
         c.detailVertCount >= 0 && c.detailTriCount >= 0 && c.bvNodeCount >= 0 && c.offMeshConCount >= 0;
}

// The sections follow one another without gaps, as their record sizes are multiples of 4. In
// version 7, with 4 vertices, 1 polygon, 4 links, 1 detail mesh, 2 detail triangles and 2 BV
// nodes, they start at 100, 148, 180, 228, 240 (detail vertices, none), 240 and 248; the tile ends
// at 280.
STileSections Sections(const STileCounts& c, int64_t headerSize, int64_t detailMeshSize, int64_t offMeshConSize) {
  STileSections s;
  s.verts = headerSize;
  s.polys = s.verts + 12 * int64_t{c.vertCount};
  s.links = s.polys + 32 * int64_t{c.polyCount};
  s.detailMeshes = s.links + 12 * int64_t{c.maxLinkCount};
  s.detailVerts = s.detailMeshes + detailMeshSize * c.detailMeshCount;
  s.detailTris = s.detailVerts + 12 * int64_t{c.detailVertCount};
  s.bvTree = s.detailTris + 4 * int64_t{c.detailTriCount};
  s.offMeshCons = s.bvTree + 16 * int64_t{c.bvNodeCount};
  s.end = s.offMeshCons + offMeshConSize * c.offMeshConCount;
  return s;
}

STileSections Sections4(const STileCounts& c) {
  return Sections(c, kNavTileFileHeaderSize, kDetailMesh4Size, kOffMeshCon4Size);
}

STileSections Sections7(const STileCounts& c) {
  return Sections(c, sizeof(dtMeshHeader), sizeof(dtPolyDetail), sizeof(dtOffMeshConnection));
}

// Little-endian fields of the version-4 records.
uint32_t GetU32(const unsigned char* p) {
  // Reading byte by byte works at any alignment, which a cast of the pointer would not.
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
uint16_t GetU16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
int32_t GetI32(const unsigned char* p) { return static_cast<int32_t>(GetU32(p)); }
float GetF32(const unsigned char* p) {
  const uint32_t bits = GetU32(p);
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}
void PutU32(unsigned char* p, uint32_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
  p[2] = static_cast<unsigned char>(v >> 16);
  p[3] = static_cast<unsigned char>(v >> 24);
}
void PutU16(unsigned char* p, uint16_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}
void PutF32(unsigned char* p, float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  PutU32(p, bits);
}

// Only logs; the caller still has to return its failure value.
void Refuse(const std::string& name, const wxString& why) {
  EditorLogError("Navigation tile '" + wxString::FromUTF8(name) + "' refused: " + why);
}

// The per-record checks that keep Detour inside the tile's arrays: polygons
// name existing vertices and neighbours, detail meshes and triangles stay in
// the detail arrays, BV nodes name polygons and escape within the tree,
// off-mesh connections name their polygons.
// Distances between points of the tile must stay finite in Detour's single
// precision; the grid spans 10,000 units each way.
constexpr float kMaxCoordinate = 1e6f;

// The negated comparison also catches NaN, for which every ordered comparison is false; a plain
// "greater than" would let it through.
bool CoordinatesInRange(const float* v, int count) {
  for (int i = 0; i < count * 3; ++i)
    if (!(std::fabs(v[i]) <= kMaxCoordinate)) return false;
  return true;
}

// Works on the converted version-7 arrays, whose sections must already be known to lie within the
// buffer. It stops at the first bad record, and later checks rely on earlier ones.
bool CheckRecords(const dtMeshHeader& h, const float* verts, const dtPoly* polys, const dtPolyDetail* details,
                  const float* detailVerts, const unsigned char* tris, const dtBVNode* nodes,
                  const dtOffMeshConnection* cons, const std::string& name) {
  if (!CoordinatesInRange(verts, h.vertCount) || !CoordinatesInRange(detailVerts, h.detailVertCount)) {
    Refuse(name, "a vertex lies outside the navigation space or is not a number.");
    return false;
  }
  if (h.maxLinkCount < 1 && h.polyCount > 0) {
    Refuse(name, "it has polygons but no room for links.");
    return false;
  }
  // Off-mesh polygons sit from this base on, and polygon i belongs to connection i - offMeshBase.
  // A base equal to the polygon count is allowed: it leaves no such polygons.
  if (h.offMeshBase < 0 || h.offMeshBase > h.polyCount) {
    Refuse(name, wxString::Format("off-mesh base %d is outside its %d polygons.", h.offMeshBase, h.polyCount));
    return false;
  }
  for (int i = 0; i < h.polyCount; ++i) {
    const dtPoly& p = polys[i];
    const int type = p.getType();
    const bool ground = type == DT_POLYTYPE_GROUND;
    if (!ground && type != DT_POLYTYPE_OFFMESH_CONNECTION) {
      Refuse(name, wxString::Format("polygon %d has the unknown type %d.", i, type));
      return false;
    }
    // An off-mesh polygon is the segment between its two end points. The upper limit for ground
    // polygons also keeps the loop below inside the fixed verts and neis arrays.
    if (ground ? (p.vertCount < 3 || p.vertCount > DT_VERTS_PER_POLYGON) : p.vertCount != 2) {
      Refuse(name, wxString::Format("polygon %d has %d vertices.", i, p.vertCount));
      return false;
    }
    // With base 10 and 2 connections, polygons 10 and 11 pass and polygon 12 is refused.
    if (!ground && (i < h.offMeshBase || i - h.offMeshBase >= h.offMeshConCount)) {
      Refuse(name, wxString::Format("off-mesh polygon %d has no connection.", i));
      return false;
    }
    // Detail meshes are looked up by the polygon's own number, so this has to hold before
    // details[i] is read.
    if (ground && i >= h.detailMeshCount) {
      Refuse(name, wxString::Format("polygon %d has no detail mesh.", i));
      return false;
    }
    for (int j = 0; j < p.vertCount; ++j) {
      if (p.verts[j] >= h.vertCount) {
        Refuse(name, wxString::Format("polygon %d names vertex %d of %d.", i, p.verts[j], h.vertCount));
        return false;
      }
      // Without the external flag the code is 0 for no neighbour or the neighbour's number plus
      // one, so the polygon count itself is valid: with 5 polygons, 5 names polygon 4 and 6 is
      // refused. With the flag the rest is one of the tile's eight sides, 0 to 7: 0x8004 passes,
      // 0x8008 does not.
      const int nei = p.neis[j];
      const bool bad = (nei & DT_EXT_LINK) != 0 ? (nei & ~DT_EXT_LINK) > 7 : nei > h.polyCount;
      if (bad) {
        Refuse(name, wxString::Format("polygon %d has the neighbour code %d.", i, nei));
        return false;
      }
    }
    // Off-mesh polygons have no detail mesh to look at.
    if (!ground) continue;
    const dtPolyDetail& d = details[i];
    // The sums are 64-bit so that a large base cannot wrap round and pass. Base 10 with 3 vertices
    // needs 13, which is refused when the tile has 12.
    if (int64_t{d.vertBase} + d.vertCount > h.detailVertCount || int64_t{d.triBase} + d.triCount > h.detailTriCount) {
      Refuse(name, wxString::Format("the detail mesh of polygon %d lies past the detail data.", i));
      return false;
    }
    // Detour finds the nearest point outside a polygon on the boundary edges
    // of its detail triangles, and fails hard when there is none.
    bool boundary = false;
    for (unsigned t = 0; t < d.triCount; ++t) {
      // Four bytes a triangle: three corner numbers, then the edge flags, two bits per edge.
      const unsigned char* tri = &tris[(size_t{d.triBase} + t) * 4];
      for (int k = 0; k < 3; ++k) {
        // Corner numbers first run through the polygon's own vertices and then through its detail
        // vertices. With 4 and 2 of them, 0 to 3 are polygon corners, 4 and 5 are detail vertices,
        // and 6 is refused.
        if (tri[k] >= p.vertCount + d.vertCount) {
          Refuse(name, wxString::Format("a detail triangle of polygon %d names vertex %d.", i, tri[k]));
          return false;
        }
        boundary = boundary || (dtGetDetailTriEdgeFlags(tri[3], k) & DT_DETAIL_EDGE_BOUNDARY) != 0;
      }
    }
    // A ground polygon without any detail triangles ends here too.
    if (!boundary) {
      Refuse(name, wxString::Format("the detail mesh of polygon %d has no boundary edge.", i));
      return false;
    }
  }
  for (int n = 0; n < h.bvNodeCount; ++n) {
    const int64_t i = nodes[n].i;
    // A negative index is an escape offset, and n - i is the node where the walk continues. With 7
    // nodes, node 4 may hold -3, which leads to 7 and ends the walk; -4 would lead to 8, past the
    // end.
    if (i >= 0 ? i >= h.polyCount : n - i > h.bvNodeCount) {
      Refuse(name, wxString::Format("BV node %d has the index %d.", n, nodes[n].i));
      return false;
    }
  }
  for (int c = 0; c < h.offMeshConCount; ++c) {
    // The field is unsigned, so only the upper limit needs a check.
    if (cons[c].poly >= h.polyCount) {
      Refuse(name, wxString::Format("off-mesh connection %d names polygon %d.", c, cons[c].poly));
      return false;
    }
  }
  return true;
}

}  // namespace

// The caller owns the returned bytes. All refusals come before the first byte is written, and size
// stays 0 unless the whole tile was converted.
std::unique_ptr<unsigned char[]> ConvertNavTileToVersion4(const unsigned char* data, int dataSize, int& size,
                                                          const std::string& name) {
  size = 0;
  dtMeshHeader h;
  if (data == nullptr || dataSize < static_cast<int>(sizeof(h))) {
    Refuse(name, wxString::Format("%d bytes hold no version-%d header.", dataSize, kVersion7));
    return nullptr;
  }
  // Copied out because a byte buffer need not be aligned for the header type.
  std::memcpy(&h, data, sizeof(h));
  if (h.magic != DT_NAVMESH_MAGIC || h.version != kVersion7) {
    Refuse(name, wxString::Format("magic 0x%08X version %d is not a version-%d tile.", static_cast<unsigned>(h.magic),
                                  h.version, kVersion7));
    return nullptr;
  }
  const STileCounts c{h.polyCount,       h.vertCount,      h.maxLinkCount, h.detailMeshCount,
                      h.detailVertCount, h.detailTriCount, h.bvNodeCount,  h.offMeshConCount};
  // Bytes behind the last section are accepted here and left out of the result, while the
  // conversion to version 7 wants the exact size.
  if (!CountsAreSane(c) || Sections7(c).end > dataSize) {
    Refuse(name, "its counts run past its data.");
    return nullptr;
  }
  // The version-4 header has no layer field, and reading sets the layer to 0, so any other value
  // would be lost.
  if (h.layer != 0) {
    Refuse(name, wxString::Format("layer %d cannot be written in version %d.", h.layer, kNavTileFileVersion));
    return nullptr;
  }
  const STileSections s7 = Sections7(c);
  const STileSections s4 = Sections4(c);
  for (int i = 0; i < c.detailMeshCount; ++i) {
    dtPolyDetail d;
    std::memcpy(&d, data + s7.detailMeshes + int64_t{i} * sizeof(d), sizeof(d));
    // The bases shrink from 32 to 16 bits: 65535 still fits, while 65536 would be stored as 0 and
    // point at the wrong detail data.
    if (d.vertBase > 0xFFFF || d.triBase > 0xFFFF) {
      Refuse(name, wxString::Format("detail mesh %d starts at vertex %u, triangle %u: past 16 bits.", i, d.vertBase,
                                    d.triBase));
      return nullptr;
    }
  }

  std::unique_ptr<unsigned char[]> out(new (std::nothrow) unsigned char[static_cast<size_t>(s4.end)]);
  if (!out) {
    Refuse(name, "out of memory.");
    return nullptr;
  }
  unsigned char* o = out.get();
  std::memset(o, 0, static_cast<size_t>(s4.end));
  // The order is the file layout and must match the reads in ConvertNavTileToVersion7. It is the
  // version-7 order without the layer, which would stand between y and the user id.
  const int32_t ints[] = {h.magic,        kNavTileFileVersion, h.x,
                          h.y,            static_cast<int32_t>(h.userId), h.polyCount,
                          h.vertCount,    h.maxLinkCount,      h.detailMeshCount,
                          h.detailVertCount, h.detailTriCount, h.bvNodeCount,
                          h.offMeshConCount, h.offMeshBase};
  unsigned char* p = o;
  for (int32_t v : ints) PutU32(p, static_cast<uint32_t>(v)), p += 4;
  // p carries on behind the 14 integers, so the floats fill bytes 56 to 95.
  const float floats[] = {h.walkableHeight, h.walkableRadius, h.walkableClimb, h.bmin[0], h.bmin[1],
                          h.bmin[2],        h.bmax[0],        h.bmax[1],       h.bmax[2], h.bvQuantFactor};
  for (float v : floats) PutF32(p, v), p += 4;

  // Vertices, polygons and links go over in one block: their records are the same and the counts
  // are shared, so the block is equally long in both layouts.
  std::memcpy(o + s4.verts, data + s7.verts, static_cast<size_t>(s7.detailMeshes - s7.verts));
  for (int i = 0; i < c.detailMeshCount; ++i) {
    dtPolyDetail d;
    std::memcpy(&d, data + s7.detailMeshes + int64_t{i} * sizeof(d), sizeof(d));
    unsigned char* r = o + s4.detailMeshes + i * kDetailMesh4Size;
    // The field order changes as well as the widths: version 4 keeps each base next to its count,
    // version 7 has both bases first.
    PutU16(r, static_cast<uint16_t>(d.vertBase));
    PutU16(r + 2, d.vertCount);
    PutU16(r + 4, static_cast<uint16_t>(d.triBase));
    PutU16(r + 6, d.triCount);
  }
  // The second block of equal bytes: detail vertices, detail triangles and BV nodes.
  std::memcpy(o + s4.detailVerts, data + s7.detailVerts, static_cast<size_t>(s7.offMeshCons - s7.detailVerts));
  // Version 4 has no user id per connection: the first 32 bytes go over.
  for (int i = 0; i < c.offMeshConCount; ++i)
    std::memcpy(o + s4.offMeshCons + i * kOffMeshCon4Size, data + s7.offMeshCons + int64_t{i} * 36, kOffMeshCon4Size);
  size = static_cast<int>(s4.end);
  return out;
}

// The input may lie at any alignment and can be freed after the call, as the result is a full
// copy. Null comes back with a size of 0 and a line in the log.
DetourTileData ConvertNavTileToVersion7(const unsigned char* data, int dataSize, int& size, const std::string& name) {
  size = 0;
  if (data == nullptr || dataSize < kNavTileFileHeaderSize) {
    Refuse(name, wxString::Format("%d bytes are shorter than the %d-byte header.", dataSize, kNavTileFileHeaderSize));
    return nullptr;
  }
  const uint32_t magic = GetU32(data);
  const int32_t version = GetI32(data + 4);
  if (magic != static_cast<uint32_t>(DT_NAVMESH_MAGIC) || version != kNavTileFileVersion) {
    Refuse(name, wxString::Format("magic 0x%08X version %d is not a version-%d tile.", magic, version,
                                  kNavTileFileVersion));
    return nullptr;
  }
  dtMeshHeader h;
  // Clears the whole struct before its fields are set one by one, since it is later copied into
  // the tile as raw bytes.
  std::memset(&h, 0, sizeof(h));
  h.magic = DT_NAVMESH_MAGIC;
  h.version = kVersion7;
  h.x = GetI32(data + 8);
  h.y = GetI32(data + 12);
  h.layer = 0;
  h.userId = GetU32(data + 16);
  int* counts[] = {&h.polyCount,       &h.vertCount,   &h.maxLinkCount,    &h.detailMeshCount, &h.detailVertCount,
                   &h.detailTriCount,  &h.bvNodeCount, &h.offMeshConCount, &h.offMeshBase};
  // Magic, version, x, y and user id take the first 20 bytes. The nine integers read next end at
  // byte 56, where the floats begin.
  const unsigned char* q = data + 20;
  for (int* c : counts) *c = GetI32(q), q += 4;
  float* floats[] = {&h.walkableHeight, &h.walkableRadius, &h.walkableClimb, &h.bmin[0],      &h.bmin[1],
                     &h.bmin[2],        &h.bmax[0],        &h.bmax[1],       &h.bmax[2],      &h.bvQuantFactor};
  for (float* f : floats) *f = GetF32(q), q += 4;

  const STileCounts c{h.polyCount,       h.vertCount,      h.maxLinkCount, h.detailMeshCount,
                      h.detailVertCount, h.detailTriCount, h.bvNodeCount,  h.offMeshConCount};
  // The size must match exactly, so a file cut short is refused and so is one with bytes left
  // over.
  if (!CountsAreSane(c) || Sections4(c).end != dataSize) {
    // With a negative count the needed size has no meaning, so the message shows -1 instead.
    Refuse(name, wxString::Format("its counts need %lld bytes, the file has %d.",
                                  CountsAreSane(c) ? static_cast<long long>(Sections4(c).end) : -1LL, dataSize));
    return nullptr;
  }
  const STileSections s4 = Sections4(c);
  const STileSections s7 = Sections7(c);
  // Version 7 takes 4 bytes more for each detail mesh and each connection, so a file whose size
  // fits an int can still grow past it.
  if (s7.end > INT32_MAX) {
    Refuse(name, "it is too large.");
    return nullptr;
  }

  // AddNavTile hands this buffer to Detour with DT_TILE_FREE_DATA, and Detour frees such data with
  // dtFree. It therefore has to come from dtAlloc, not from new.
  DetourTileData out(static_cast<unsigned char*>(dtAlloc(static_cast<size_t>(s7.end), DT_ALLOC_PERM)));
  if (!out) {
    Refuse(name, "out of memory.");
    return nullptr;
  }
  unsigned char* o = out.get();
  std::memset(o, 0, static_cast<size_t>(s7.end));
  std::memcpy(o, &h, sizeof(h));
  std::memcpy(o + s7.verts, data + s4.verts, static_cast<size_t>(s4.detailMeshes - s4.verts));
  for (int i = 0; i < c.detailMeshCount; ++i) {
    const unsigned char* r = data + s4.detailMeshes + i * kDetailMesh4Size;
    const uint16_t vertCount = GetU16(r + 2);
    const uint16_t triCount = GetU16(r + 6);
    // Version 7 keeps these counts in 8 bits: 255 fits, 256 would turn into 0. Returning here
    // frees the half-filled tile.
    if (vertCount > 0xFF || triCount > 0xFF) {
      Refuse(name, wxString::Format("detail mesh %d holds %u vertices and %u triangles: past 8 bits.", i, vertCount,
                                    triCount));
      return nullptr;
    }
    // The record's two padding bytes go over as well: cleared, so the tile's
    // bytes depend on its content only.
    dtPolyDetail d;
    std::memset(&d, 0, sizeof(d));
    d.vertBase = GetU16(r);
    d.triBase = GetU16(r + 4);
    d.vertCount = static_cast<unsigned char>(vertCount);
    d.triCount = static_cast<unsigned char>(triCount);
    std::memcpy(o + s7.detailMeshes + int64_t{i} * sizeof(d), &d, sizeof(d));
  }
  std::memcpy(o + s7.detailVerts, data + s4.detailVerts, static_cast<size_t>(s4.offMeshCons - s4.detailVerts));
  // The last 4 bytes of each version-7 connection, its user id, stay at the zero the buffer was
  // cleared to.
  for (int i = 0; i < c.offMeshConCount; ++i)
    std::memcpy(o + s7.offMeshCons + int64_t{i} * sizeof(dtOffMeshConnection),
                data + s4.offMeshCons + i * kOffMeshCon4Size, kOffMeshCon4Size);

  // The records are viewed in the new buffer, not in the input: only there do they have Detour's
  // layout, at offsets that are multiples of 4.
  const auto* polys = reinterpret_cast<const dtPoly*>(o + s7.polys);
  const auto* details = reinterpret_cast<const dtPolyDetail*>(o + s7.detailMeshes);
  const auto* nodes = reinterpret_cast<const dtBVNode*>(o + s7.bvTree);
  const auto* cons = reinterpret_cast<const dtOffMeshConnection*>(o + s7.offMeshCons);
  const auto* verts = reinterpret_cast<const float*>(o + s7.verts);
  const auto* detailVerts = reinterpret_cast<const float*>(o + s7.detailVerts);
  // The size is set only after this check, so a refused tile leaves it at 0.
  if (!CheckRecords(h, verts, polys, details, detailVerts, o + s7.detailTris, nodes, cons, name)) return nullptr;
  size = static_cast<int>(s7.end);
  return out;
}

bool InitTileNavMesh(dtNavMesh& mesh, const float origin[3], float tileSize, int maxTiles, int maxPolysPerTile) {
  dtNavMeshParams params;
  std::memset(&params, 0, sizeof(params));
  params.orig[0] = origin[0];
  params.orig[1] = origin[1];
  params.orig[2] = origin[2];
  params.tileWidth = tileSize;
  params.tileHeight = tileSize;
  // Detour packs tile number, polygon number and a salt of at least 10 bits into a reference, and
  // init fails when they do not fit. With 32-bit references, 10,000 tiles take 14 bits, which
  // leaves 8 bits or 256 polygons a tile.
  params.maxTiles = maxTiles;
  params.maxPolys = maxPolysPerTile;
  const dtStatus status = mesh.init(&params);
  if (dtStatusFailed(status)) {
    EditorLogError(wxString::Format("The navigation mesh cannot be set up for %d tiles of %d polygons (status 0x%08X).",
                                    maxTiles, maxPolysPerTile, status));
    return false;
  }
  return true;
}

// Takes the tile by value, so each early return frees it. A result of 0 means that nothing was
// added.
dtTileRef AddNavTile(dtNavMesh& mesh, DetourTileData tile, int size, const std::string& name) {
  // This case returns without a log line, unlike the refusals below.
  if (!tile || size < static_cast<int>(sizeof(dtMeshHeader))) return 0;
  dtMeshHeader h;
  std::memcpy(&h, tile.get(), sizeof(h));
  const int maxPolys = mesh.getParams()->maxPolys;
  // The polygon's number is part of its reference, with a width derived from maxPolys; a larger
  // number would spill into the bits of the tile number.
  if (h.polyCount > maxPolys) {
    Refuse(name, wxString::Format("its %d polygons do not fit the navigation mesh's %d a tile.", h.polyCount,
                                  maxPolys));
    return 0;
  }
  dtTileRef ref = 0;
  // Detour takes over the data only when this succeeds. The last reference of 0 lets it choose a
  // free slot itself.
  const dtStatus status = mesh.addTile(tile.get(), size, DT_TILE_FREE_DATA, 0, &ref);
  if (dtStatusFailed(status)) {
    wxString why = "the navigation mesh did not take it";
    if (dtStatusDetail(status, DT_ALREADY_OCCUPIED))
      why = wxString::Format("tile %d x %d is already loaded", h.x, h.y);
    else if (dtStatusDetail(status, DT_OUT_OF_MEMORY))
      why = wxString::Format("the navigation mesh holds no more than %d tiles", mesh.getMaxTiles());
    Refuse(name, why + ".");
    return 0;
  }
  // Has to follow the success check: released earlier, a refused tile would leak; not released at
  // all, it would be freed twice.
  tile.release();  // the navigation mesh frees it with the tile
  return ref;
}

// The input stays with the caller, since the mesh receives the converted copy. A conversion that
// fails has logged its reason already, so 0 is returned without another line.
dtTileRef AddNavTileFromFile(dtNavMesh& mesh, const unsigned char* data, int dataSize, const std::string& name) {
  int size = 0;
  DetourTileData tile = ConvertNavTileToVersion7(data, dataSize, size, name);
  if (!tile) return 0;
  return AddNavTile(mesh, std::move(tile), size, name);
}
