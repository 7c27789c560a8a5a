// The parametric controllers over two and three dimensions: triangulated
// samples in a plane (type 2) or on the sphere's octahedron faces (type 3),
// and tetrahedra in a grid (type 4) or in cylindrical coordinates (type 5).
// Every record an index names is looked up in the document first: what does
// not lie there gives no result and an error line.
#include "orvane/collada/CColladaParametricController.h"

#include <cmath>
#include <limits>

#include "orvane/collada/SCollada.h"
#include "orvane/os.h"

namespace orvane::collada {
namespace {

// One full turn in radians, used to shift an angle into the neighbouring period.
constexpr f32 kTurn = 6.2831853f;
constexpr f32 kVariantEpsilon = CColladaParametricControllerBase::kWeightEpsilon;

core::vector3df readParametricVector(const u8* at) {
  return {res::readF32(at), res::readF32(at + 4), res::readF32(at + 8)};
}

bool finite(const core::vector3df& v) {
  return std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z);
}

// The vector scaled to length 1; the zero vector stays as it is.
core::vector3df normalised(const core::vector3df& v) {
  const f32 length = std::sqrt(v.dotProduct(v));
  return length > 0.0f ? v * (1.0f / length) : v;
}

// Record `index` of `size` bytes in the table the field references, or null.
const u8* indexedRecord(const res::view& view, const u8* field, u64 index, u32 size) {
  // The lookup has two stages: the reference must resolve with room for one record, then the
  // wanted record itself must lie in the document.
  const u8* table = view.reference(field, size);
  if (!table) return nullptr;
  const u64 offset = index * size;
  if (index > 0xFFFFFFFFull || offset > 0x7FFFFFFFull) return nullptr;
  // The address is formed as an integer because the record may still lie outside the document
  // here; holds() decides that before anything is read through it.
  const u8* record = reinterpret_cast<const u8*>(reinterpret_cast<uintptr_t>(table) + offset);
  return view.holds(record, size) ? record : nullptr;
}

// A divisor that gives a usable quotient: finite and above 0.
bool usableDivisor(f32 value) { return std::isfinite(value) && value > 0.0f; }

// The integer part of value / size when it lies below `count`; false
// otherwise (negative and non-finite quotients included).
bool cellIndex(f32 value, f32 size, u32 count, u64& index) {
  const f64 quotient = static_cast<f64>(value) / static_cast<f64>(size);
  // Written as a negated comparison so that NaN fails too. The upper edge is excluded: with size 2
  // and count 4, the value 7.5 gives 3.75 and cell 3, while 8.0 gives 4 and is refused. A count of
  // 0 refuses everything.
  if (!(quotient >= 0.0) || quotient >= static_cast<f64>(count)) return false;
  index = static_cast<u64>(quotient);
  return index < count;
}

// Entries from values whose clip ids come from a set: a clip already
// entered adds its value; a new one needs a value above the threshold.
u32 addWeights(const s32* clips, const f32* values, u32 count, SParametricWeight* entries) {
  u32 n = 0;
  for (u32 j = 0; j < count; ++j) {
    u32 k = 0;
    while (k < n && entries[k].clip != clips[j]) ++k;
    if (k < n) {
      entries[k].weight += values[j];
    } else if (std::fabs(values[j]) > kVariantEpsilon) {
      entries[n++] = {clips[j], values[j]};
    }
  }
  return n;
}

}  // namespace

// Solves for the weights of a and b by Cramer's rule with c as the origin; the weight of c is what
// remains to 1. For a = (1, 0), b = (0, 1), c = (0, 0) and p = (0.25, 0.5), d is 1 and the result
// is {0.25, 0.5, 0.25}. Outside the triangle at least one weight is negative.
void parametricBarycentric2D(f32 px, f32 py, f32 ax, f32 ay, f32 bx, f32 by, f32 cx, f32 cy, f32 out[3]) {
  const f32 pX = px - cx, pY = py - cy;
  const f32 aX = ax - cx, aY = ay - cy;
  const f32 bX = bx - cx, bY = by - cy;
  // Twice the signed area of the triangle. The corners must not lie on one line, since d is then 0
  // and the quotients are not finite. Either winding works, because the sign cancels in the
  // divisions.
  const f32 d = aX * bY - aY * bX;
  out[0] = (pX * bY - pY * bX) / d;
  out[1] = (aX * pY - aY * pX) / d;
  out[2] = 1.0f - out[0] - out[1];
}

// Measures p inside the flat triangle through the three corners, not along the sphere's surface.
// The corners and the projected point are expressed in a two-axis basis of that plane and handed
// to the planar version.
void parametricBarycentricSpherical(const core::vector3df& p, const core::vector3df& p0,
                                    const core::vector3df& p1, const core::vector3df& p2, f32 out[3]) {
  const core::vector3df e1 = normalised(p1 - p0);
  const core::vector3df n = normalised((p2 - p0).crossProduct(e1));
  const core::vector3df e2 = e1.crossProduct(n);
  // Slides p along its ray from the origin until it meets the triangle's plane. The length of p
  // cancels out, so it need not be a unit vector, but its ray must not run parallel to the plane.
  const core::vector3df projected = p * (p0.dotProduct(n) / n.dotProduct(p));
  parametricBarycentric2D(projected.dotProduct(e1), projected.dotProduct(e2), p0.dotProduct(e1),
                          p0.dotProduct(e2), p1.dotProduct(e1), p1.dotProduct(e2), p2.dotProduct(e1),
                          p2.dotProduct(e2), out);
}

// --- two-dimensional types -------------------------------------------------

const u8* CColladaParametricController2DBase::tableRecord(u32 field, u64 index, u32 size) const {
  return indexedRecord(View, Data + field, index, size);
}

bool CColladaParametricController2DBase::samplePoint(u32 index, core::vector3df& point) const {
  const u8* record = tableRecord(SParametricTriangulatedData::kPoints, index, 12);
  if (!record) {
    os::logf(ELL_ERROR, "parametric controller \"%s\": sample point %u lies outside the document",
             Name.c_str(), index);
    return false;
  }
  point = readParametricVector(record);
  return true;
}

// Corners are stored in slot order, the order that the boundary edges' slot numbers and the
// barycentric weights refer to. On failure some of `points` may already be written.
bool CColladaParametricController2DBase::trianglePoints(s32 triangle, core::vector3df points[3]) const {
  // A negative id is caught before the cast, which would turn it into a huge unsigned index.
  const u8* record = triangle < 0 ? nullptr
                                  : tableRecord(SParametricTriangulatedData::kTriangles,
                                                static_cast<u64>(triangle), SParametricTriangle::kSize);
  if (!record) {
    os::logf(ELL_ERROR, "parametric controller \"%s\": triangle %d lies outside the document", Name.c_str(),
             triangle);
    return false;
  }
  for (u32 k = 0; k < 3; ++k)
    if (!samplePoint(res::read32(record + SParametricTriangle::kPoints + 4 * k), points[k])) return false;
  return true;
}

u32 CColladaParametricController2DBase::boundaryEdgeCount() const {
  const u32 count = res::read32(Data + SParametricTriangulatedData::kEdgeCount);
  // Widened before multiplying, so a large count cannot wrap to a small byte size and pass the
  // range check.
  const u64 bytes = static_cast<u64>(count) * SParametricBoundaryEdge::kSize;
  if (count == 0) return 0;
  // The whole table lies in the document, or none of it is read.
  if (bytes > 0x7FFFFFFFull || !View.reference(Data + SParametricTriangulatedData::kEdges, bytes)) {
    os::logf(ELL_ERROR, "parametric controller \"%s\": its %u boundary edges lie outside the document",
             Name.c_str(), count);
    return 0;
  }
  return count;
}

bool CColladaParametricController2DBase::boundaryEdge(u32 index, s32& triangle, u32& first,
                                                      u32& second) const {
  const u8* record = tableRecord(SParametricTriangulatedData::kEdges, index, SParametricBoundaryEdge::kSize);
  if (!record) {
    os::logf(ELL_ERROR, "parametric controller \"%s\": boundary edge %u lies outside the document",
             Name.c_str(), index);
    return false;
  }
  triangle = res::readS32(record + SParametricBoundaryEdge::kTriangle);
  first = res::read32(record + SParametricBoundaryEdge::kFirstSlot);
  second = res::read32(record + SParametricBoundaryEdge::kSecondSlot);
  // Callers use both slots to index arrays of three corners, so a larger value must not get out of
  // here. The output arguments are already written by then and mean nothing when the result is
  // false.
  if (first > 2 || second > 2) {
    os::logf(ELL_ERROR,
             "parametric controller \"%s\": boundary edge %u names corner slot %u of a triangle, skipped",
             Name.c_str(), index, first > 2 ? first : second);
    return false;
  }
  return true;
}

// Finds the triangle of one grid that contains the parameter and fills in its barycentric weights.
// The result is -1 both when no triangle matches and when a record cannot be read; the second case
// also logs. `barycentric` is written only on a match.
s32 CColladaParametricController2DBase::locate(u32 grid, const core::vector3df& parameter,
                                               f32 barycentric[3]) const {
  const u8* record = tableRecord(SParametricTriangulatedData::kGrids, grid, SParametricGrid::kSize);
  if (!record) {
    os::logf(ELL_ERROR, "parametric controller \"%s\": grid %u lies outside the document", Name.c_str(),
             grid);
    return -1;
  }
  const u32 columns = res::read32(record + SParametricGrid::kColumns);
  const u32 rows = res::read32(record + SParametricGrid::kRows);
  const u32 triangleCount = res::read32(record + SParametricGrid::kTriangleCount);
  const u32 cellCount = res::read32(record + SParametricGrid::kCellCount);
  if (triangleCount == 0 || cellCount == 0) return -1;
  const f32 originU = res::readF32(record + SParametricGrid::kOrigin);
  const f32 originV = res::readF32(record + SParametricGrid::kOrigin + 4);
  const f32 extentU = res::readF32(record + SParametricGrid::kExtent);
  const f32 extentV = res::readF32(record + SParametricGrid::kExtent + 4);
  const f32 cellU = res::readF32(record + SParametricGrid::kCellSize);
  const f32 cellV = res::readF32(record + SParametricGrid::kCellSize + 4);
  // These four values divide below, so zero, negative and non-finite ones are refused before use.
  if (!usableDivisor(extentU) || !usableDivisor(extentV) || !usableDivisor(cellU) || !usableDivisor(cellV)) {
    os::logf(ELL_ERROR, "parametric controller \"%s\": grid %u has an empty or unbounded cell or extent",
             Name.c_str(), grid);
    return -1;
  }
  const SPoint2 point = toSampleSpace(grid, parameter);
  const f32 du = point.u - originU;
  const f32 dv = point.v - originV;
  u64 column = 0, row = 0;
  // A point outside the grid's cells is an ordinary miss and logs nothing.
  if (!cellIndex(du, cellU, columns, column) || !cellIndex(dv, cellV, rows, row)) return -1;
  // Cells are stored row by row: with 4 columns, row 2 and column 3 give cell 11. The index must
  // also be below the stored cell count, which is a separate field from columns and rows.
  const u64 cell = row * columns + column;
  const u8* cellRecord = cell < cellCount ? indexedRecord(View, record + SParametricGrid::kCells, cell,
                                                          SParametricGridCell::kSize)
                                          : nullptr;
  if (!cellRecord) {
    os::logf(ELL_ERROR, "parametric controller \"%s\": cell %llu of grid %u lies outside the document",
             Name.c_str(), static_cast<unsigned long long>(cell), grid);
    return -1;
  }
  // The triangles' coefficients expect offsets as a fraction of the whole grid's extent, not of a
  // cell.
  const f32 nu = du / extentU;
  const f32 nv = dv / extentV;
  // A cell names a run in the grid's shared list of 16-bit triangle indices. Both values are
  // widened so that first + i cannot wrap.
  const u64 first = res::read32(cellRecord + SParametricGridCell::kFirst);
  const u64 count = res::read32(cellRecord + SParametricGridCell::kCount);
  for (u64 i = 0; i < count; ++i) {
    const u8* listed = indexedRecord(View, record + SParametricGrid::kIndices, first + i, 2);
    // An unreadable list entry becomes triangleCount, which fails the next range test, so both
    // failures end in the same error branch.
    const u32 index = listed ? res::read16(listed) : triangleCount;
    const u8* triangle = index < triangleCount ? indexedRecord(View, record + SParametricGrid::kTriangles,
                                                               index, SParametricGridTriangle::kSize)
                                               : nullptr;
    if (!triangle) {
      os::logf(ELL_ERROR, "parametric controller \"%s\": grid %u lists a triangle outside the document",
               Name.c_str(), grid);
      return -1;
    }
    f32 b[3];
    bool inside = true;
    for (u32 k = 0; k < 3; ++k) {
      // Each weight is a linear function of the position, a base plus a slope for each axis, so no
      // corner has to be read. A base of 1 with slopes -2 and 0 at nu = 0.25 gives 0.5.
      b[k] = res::readF32(triangle + SParametricGridTriangle::kBase + 4 * k) +
             res::readF32(triangle + SParametricGridTriangle::kU + 4 * k) * nu +
             res::readF32(triangle + SParametricGridTriangle::kV + 4 * k) * nv;
      // The small tolerance keeps a point on a shared edge from falling between two triangles
      // through rounding. Accepted weights may therefore be slightly negative. If several
      // triangles qualify, the first listed one wins.
      inside = inside && b[k] >= -kVariantEpsilon;
    }
    if (!inside) continue;
    for (u32 k = 0; k < 3; ++k) barycentric[k] = b[k];
    // This is the triangle's id in the controller's own table, not its index within the grid.
    // trianglePoints() and triangleWeights() expect this id.
    return res::readS32(triangle + SParametricGridTriangle::kId);
  }
  return -1;
}

// Turns a position in a triangle into clip weights. The triangle names a set of three clips and a
// set of three vertices, and each vertex selects a row with one weight per clip. The result is the
// number of entries written, 0 if a record cannot be read.
u32 CColladaParametricController2DBase::triangleWeights(s32 triangle, const f32 barycentric[3],
                                                        SParametricWeight* entries) const {
  const u8* record = triangle < 0 ? nullptr
                                  : tableRecord(SParametricTriangulatedData::kTriangles,
                                                static_cast<u64>(triangle), SParametricTriangle::kSize);
  const u8* clipSet = record ? tableRecord(SParametricTriangulatedData::kClipSets,
                                           res::read32(record + SParametricTriangle::kClipSet),
                                           SParametricTriangulatedData::kTripleSize)
                             : nullptr;
  const u8* vertexSet = record ? tableRecord(SParametricTriangulatedData::kVertexSets,
                                             res::read32(record + SParametricTriangle::kVertexSet),
                                             SParametricTriangulatedData::kTripleSize)
                               : nullptr;
  const u8* rows[3] = {};
  for (u32 k = 0; vertexSet && k < 3; ++k)
    rows[k] = tableRecord(SParametricTriangulatedData::kWeightRows, res::read32(vertexSet + 4 * k),
                          SParametricTriangulatedData::kTripleSize);
  // Lookups that depend on a missing record leave null here, so this one test covers the whole
  // chain before any weight is read.
  if (!clipSet || !rows[0] || !rows[1] || !rows[2]) {
    os::logf(ELL_ERROR, "parametric controller \"%s\": the sets of triangle %d lie outside the document",
             Name.c_str(), triangle);
    return 0;
  }
  s32 clips[3];
  f32 values[3];
  for (u32 j = 0; j < 3; ++j) {
    clips[j] = res::readS32(clipSet + 4 * j);
    // Blends one clip's weight over the corners: position weights {0.5, 0.25, 0.25} and corner
    // values {1, 0, 0.4} give 0.5 + 0 + 0.1 = 0.6.
    values[j] = barycentric[0] * res::readF32(rows[0] + 4 * j) +
                barycentric[1] * res::readF32(rows[1] + 4 * j) +
                barycentric[2] * res::readF32(rows[2] + 4 * j);
  }
  return addWeights(clips, values, 3, entries);
}

CColladaParametricControllerPlanar::CColladaParametricControllerPlanar(const CColladaDatabase& database,
                                                                       const u8* descriptor, const u8* data,
                                                                       const IAnimationPackagePtr& package)
    : CColladaParametricController2DBase(2, database, descriptor, package, data) {
  if (const u8* axes = at(data + SParametricTriangulatedData::kAxes, 24)) {
    U = readParametricVector(axes);
    V = readParametricVector(axes + 12);
  } else {
    os::logf(ELL_ERROR, "parametric controller \"%s\": its plane's axes lie outside the document",
             Name.c_str());
  }
}

// Keeps only the components along U and V; whatever points out of the plane is dropped.
// fromSampleSpace() restores the in-plane part exactly when U and V are perpendicular unit
// vectors.
CColladaParametricController2DBase::SPoint2 CColladaParametricControllerPlanar::toSampleSpace(
    u32, const core::vector3df& parameter) const {
  return {parameter.dotProduct(U), parameter.dotProduct(V)};
}

core::vector3df CColladaParametricControllerPlanar::fromSampleSpace(u32, SPoint2 point) const {
  return U * point.u + V * point.v;
}

core::vector3df CColladaParametricControllerPlanar::toDomain(const core::vector3df& parameter) const {
  return fromSampleSpace(0, toSampleSpace(0, parameter));
}

// Looks the parameter up in grid 0 and, on a miss, moves it to the nearest point of the boundary.
// A non-finite parameter gives no entries and leaves outParameter untouched. On a direct hit
// outParameter receives the parameter as passed, without projection to the plane.
u32 CColladaParametricControllerPlanar::computeWeights(const core::vector3df& parameter,
                                                       SParametricWeight* entries,
                                                       core::vector3df* outParameter) const {
  if (!finite(parameter)) return 0;
  f32 barycentric[3];
  const s32 found = locate(0, parameter, barycentric);
  if (found >= 0) {
    if (outParameter) *outParameter = parameter;
    return triangleWeights(found, barycentric, entries);
  }
  // The nearest point of the boundary: the first of equally near ones.
  const core::vector3df p = toDomain(parameter);
  f32 best = std::numeric_limits<f32>::infinity();
  s32 bestTriangle = -1;
  u32 bestFirst = 0, bestSecond = 0;
  f32 bestD = 0.0f;
  core::vector3df bestA, bestB;
  const u32 edges = boundaryEdgeCount();
  for (u32 i = 0; i < edges; ++i) {
    s32 triangle = -1;
    u32 first = 0, second = 0;
    core::vector3df points[3];
    // An unreadable edge is skipped and the rest still compete.
    if (!boundaryEdge(i, triangle, first, second) || !trianglePoints(triangle, points)) continue;
    const core::vector3df a = points[first];
    const core::vector3df ab = points[second] - a;
    const f32 length = ab.dotProduct(ab);
    // The position along the edge as a fraction, clamped to its ends below. For a = (0, 0, 0), b =
    // (4, 0, 0) and p = (1, 3, 0), d is 4 / 16 = 0.25, the nearest point is (1, 0, 0) and the
    // squared distance is 9. An edge of no length falls back to its first corner.
    f32 d = length > 0.0f ? (p - a).dotProduct(ab) / length : 0.0f;
    // The negated test also sends NaN to 0.
    if (!(d > 0.0f)) d = 0.0f;
    if (d > 1.0f) d = 1.0f;
    const core::vector3df nearest = a + ab * d;
    const f32 distance = (nearest - p).dotProduct(nearest - p);
    if (distance < best) {
      best = distance;
      bestTriangle = triangle;
      bestFirst = first;
      bestSecond = second;
      bestD = d;
      bestA = a;
      bestB = points[second];
    }
  }
  if (bestTriangle < 0) return 0;
  // The point lies on an edge, so the opposite corner keeps weight 0. With slots 2 and 0 and d =
  // 0.25 the weights are {0.25, 0, 0.75}.
  f32 coordinates[3] = {0.0f, 0.0f, 0.0f};
  coordinates[bestFirst] = 1.0f - bestD;
  coordinates[bestSecond] = bestD;
  if (outParameter) *outParameter = bestA * (1.0f - bestD) + bestB * bestD;
  return triangleWeights(bestTriangle, coordinates, entries);
}

// Builds a frame for one octahedron face. The three low bits of the index choose the signs of the
// normal: 4 for X, 2 for Y and 1 for Z, so index 5 gives (+, -, +). `first` and `second` are
// perpendicular unit vectors lying in the face.
void CColladaParametricControllerSpherical::face(u32 index, core::vector3df& normal, core::vector3df& first,
                                                 core::vector3df& second) {
  // 1 / sqrt(3) and 1 / sqrt(2), which give the normal and `first` unit length.
  constexpr f32 s = 0.57735026f;
  constexpr f32 h = 0.70710677f;
  normal = {index & 4 ? s : -s, index & 2 ? s : -s, index & 1 ? s : -s};
  // True where the Y and Z signs of the normal agree. `first` then needs opposite signs in Y and
  // Z, and equal signs otherwise, to be perpendicular to the normal. For index 5 the product is h
  // * (-s + s) = 0.
  const bool falling = index == 0 || index == 3 || index == 4 || index == 7;
  first = {0.0f, h, falling ? -h : h};
  second = normal.crossProduct(first);
}

CColladaParametricControllerSpherical::CColladaParametricControllerSpherical(
    const CColladaDatabase& database, const u8* descriptor, const u8* data,
    const IAnimationPackagePtr& package)
    : CColladaParametricController2DBase(3, database, descriptor, package, data) {
  FaceCount = res::read32(data + SParametricTriangulatedData::kFaceCount);
  // face() looks at three bits only, so a larger index would repeat an earlier face. The excess is
  // logged and dropped, and the remaining faces stay usable.
  if (FaceCount > kFaceCount) {
    os::logf(ELL_ERROR, "parametric controller \"%s\": %u faces carry a grid, an octahedron has %u",
             Name.c_str(), FaceCount, kFaceCount);
    FaceCount = kFaceCount;
  }
}

// Projects from the sphere's centre onto the plane that touches it at the face normal, then reads
// the offset from that point along the two face axes. The parameter's length cancels: twice the
// normal gives (0, 0), just as the normal does. Its product with the normal must be above 0, which
// computeWeights() checks beforehand.
CColladaParametricController2DBase::SPoint2 CColladaParametricControllerSpherical::toSampleSpace(
    u32 index, const core::vector3df& parameter) const {
  core::vector3df n, u, v;
  face(index, n, u, v);
  const f32 r = 1.0f / n.dotProduct(parameter);
  const core::vector3df q = parameter * r - n;
  return {u.dotProduct(q), v.dotProduct(q)};
}

core::vector3df CColladaParametricControllerSpherical::fromSampleSpace(u32 index, SPoint2 point) const {
  core::vector3df n, u, v;
  face(index, n, u, v);
  // Reverses the projection up to length: the point on the touching plane is pulled back to the
  // unit sphere.
  return normalised(n + u * point.u + v * point.v);
}

core::vector3df CColladaParametricControllerSpherical::toDomain(const core::vector3df& parameter) const {
  // The zero vector has no direction, so the X axis stands in for it and the boundary search has a
  // unit vector to work with.
  if (parameter.X == 0.0f && parameter.Y == 0.0f && parameter.Z == 0.0f) return {1.0f, 0.0f, 0.0f};
  return normalised(parameter);
}

// Tries the grid of each face that looks towards the parameter, then falls back to the nearest
// boundary arc. A direct hit reports the parameter at its original length, while the fallback
// reports a point on the boundary.
u32 CColladaParametricControllerSpherical::computeWeights(const core::vector3df& parameter,
                                                          SParametricWeight* entries,
                                                          core::vector3df* outParameter) const {
  if (!finite(parameter)) return 0;
  for (u32 i = 0; i < FaceCount; ++i) {
    core::vector3df n, u, v;
    face(i, n, u, v);
    // Faces turned away, or edge-on, are passed over, since the projection would divide by zero or
    // mirror the point. The zero vector fails here for each face and so reaches the boundary
    // search.
    if (!(n.dotProduct(parameter) > 0.0f)) continue;
    f32 planar[3];
    const s32 found = locate(i, parameter, planar);
    if (found < 0) continue;
    core::vector3df points[3];
    if (!trianglePoints(found, points)) return 0;
    // The grid's own weights serve only to find the triangle. The blend uses weights measured in
    // the plane of the three corners, the same way as the fallback below.
    f32 barycentric[3];
    parametricBarycentricSpherical(parameter, points[0], points[1], points[2], barycentric);
    if (outParameter) *outParameter = parameter;
    return triangleWeights(found, barycentric, entries);
  }
  // The nearest point of the boundary's arcs.
  const core::vector3df p = toDomain(parameter);
  f32 best = std::numeric_limits<f32>::infinity();
  s32 bestTriangle = -1;
  core::vector3df bestPoint;
  core::vector3df bestCorners[3];
  const u32 edges = boundaryEdgeCount();
  for (u32 i = 0; i < edges; ++i) {
    s32 triangle = -1;
    u32 first = 0, second = 0;
    core::vector3df points[3];
    if (!boundaryEdge(i, triangle, first, second) || !trianglePoints(triangle, points)) continue;
    const core::vector3df a = points[first];
    const core::vector3df b = points[second];
    // Normal of the plane through the origin and both ends, the plane of the great circle carrying
    // the arc. Taking p's component along it away and rescaling gives the circle's point nearest
    // to p.
    const core::vector3df n = normalised(a.crossProduct(b));
    const core::vector3df q = normalised(p - n * n.dotProduct(p));
    // One minus the cosine serves as the distance; between unit vectors it grows with the angle,
    // so no arc cosine is needed.
    const f32 dA = 1.0f - q.dotProduct(a);
    const f32 dB = 1.0f - q.dotProduct(b);
    const f32 dAB = 1.0f - a.dotProduct(b);
    // The point counts as on the arc when it is no farther from either end than the ends are from
    // each other; otherwise the closer end is taken. With ends 90 degrees apart, dAB is 1. A point
    // 30 degrees in from a has 0.13 and 0.5 and stays, one 30 degrees before a has 1.5 to b and
    // becomes a.
    const core::vector3df candidate = dA <= dAB && dB <= dAB ? q : (dA < dB ? a : b);
    const f32 distance = 1.0f - candidate.dotProduct(p);
    if (distance < best) {
      best = distance;
      bestTriangle = triangle;
      bestPoint = candidate;
      // The corners are kept with the winner because its weights are worked out only after the
      // loop.
      for (u32 k = 0; k < 3; ++k) bestCorners[k] = points[k];
    }
  }
  if (bestTriangle < 0) return 0;
  if (outParameter) *outParameter = bestPoint;
  f32 barycentric[3];
  parametricBarycentricSpherical(bestPoint, bestCorners[0], bestCorners[1], bestCorners[2], barycentric);
  return triangleWeights(bestTriangle, barycentric, entries);
}

// --- three-dimensional types -----------------------------------------------

CColladaParametricControllerVolume::CColladaParametricControllerVolume(const CColladaDatabase& database,
                                                                       const u8* descriptor, const u8* data,
                                                                       const IAnimationPackagePtr& package)
    : CColladaParametricControllerVolume(4, database, descriptor, data, package) {}

// Takes the type as an argument so that the cylindrical controller can share the grid search and
// the tetrahedron tables under type 5.
CColladaParametricControllerVolume::CColladaParametricControllerVolume(s32 type,
                                                                       const CColladaDatabase& database,
                                                                       const u8* descriptor, const u8* data,
                                                                       const IAnimationPackagePtr& package)
    : CColladaParametricControllerBase(type, database, descriptor, package), Data(data) {}

const u8* CColladaParametricControllerVolume::tableRecord(u32 field, u64 index, u32 size) const {
  return indexedRecord(View, Data + field, index, size);
}

// The three-dimensional counterpart of the planar search: one grid of cells, each listing
// candidate tetrahedra. `point` must already be in sample space, which for the cylindrical type
// means radius, angle and height. A miss or an unreadable record gives -1.
s32 CColladaParametricControllerVolume::locate(const core::vector3df& point, f32 barycentric[4]) const {
  const core::vector3df origin = readParametricVector(Data + SParametricVolumeData::kOrigin);
  const core::vector3df extent = readParametricVector(Data + SParametricVolumeData::kExtent);
  const core::vector3df size = readParametricVector(Data + SParametricVolumeData::kCellSize);
  const u32 counts[3] = {res::read32(Data + SParametricVolumeData::kCellCounts),
                         res::read32(Data + SParametricVolumeData::kCellCounts + 4),
                         res::read32(Data + SParametricVolumeData::kCellCounts + 8)};
  if (!usableDivisor(size.X) || !usableDivisor(size.Y) || !usableDivisor(size.Z) ||
      !usableDivisor(extent.X) || !usableDivisor(extent.Y) || !usableDivisor(extent.Z)) {
    os::logf(ELL_ERROR, "parametric controller \"%s\": its grid has an empty or unbounded cell or extent",
             Name.c_str());
    return -1;
  }
  const core::vector3df d = point - origin;
  u64 ix = 0, iy = 0, iz = 0;
  if (!cellIndex(d.X, size.X, counts[0], ix) || !cellIndex(d.Y, size.Y, counts[1], iy) ||
      !cellIndex(d.Z, size.Z, counts[2], iz))
    return -1;
  // X runs fastest, then Y, then Z: with counts 4, 3, 2 the cell (1, 2, 1) is 1 + 4 * (2 + 3 * 1)
  // = 21.
  const u64 cell = ix + static_cast<u64>(counts[0]) * (iy + static_cast<u64>(counts[1]) * iz);
  const u8* cellRecord = tableRecord(SParametricVolumeData::kCells, cell, SParametricGridCell::kSize);
  if (!cellRecord) {
    os::logf(ELL_ERROR, "parametric controller \"%s\": cell %llu lies outside the document", Name.c_str(),
             static_cast<unsigned long long>(cell));
    return -1;
  }
  const f32 n[3] = {d.X / extent.X, d.Y / extent.Y, d.Z / extent.Z};
  const u64 first = res::read32(cellRecord + SParametricGridCell::kFirst);
  const u64 count = res::read32(cellRecord + SParametricGridCell::kCount);
  for (u64 i = 0; i < count; ++i) {
    const u8* listed = tableRecord(SParametricVolumeData::kIndices, first + i, 2);
    const u8* tetrahedron = listed ? tableRecord(SParametricVolumeData::kTetrahedra, res::read16(listed),
                                                 SParametricTetrahedron::kSize)
                                   : nullptr;
    if (!tetrahedron) {
      os::logf(ELL_ERROR, "parametric controller \"%s\": cell %llu lists a tetrahedron outside the document",
               Name.c_str(), static_cast<unsigned long long>(cell));
      return -1;
    }
    // Sixteen floats in four groups of four: the constants, then the slopes for X, Y and Z. Within
    // a group there is one value per corner, which is why the offsets step by 16 bytes.
    const u8* terms = tetrahedron + SParametricTetrahedron::kTerms;
    f32 b[4];
    bool inside = true;
    for (u32 k = 0; k < 4; ++k) {
      b[k] = res::readF32(terms + 4 * k) + res::readF32(terms + 16 + 4 * k) * n[0] +
             res::readF32(terms + 32 + 4 * k) * n[1] + res::readF32(terms + 48 + 4 * k) * n[2];
      // The same tolerance as in the planar search, so points on a shared face are not lost to
      // rounding. The first listed match wins.
      inside = inside && b[k] >= -kVariantEpsilon;
    }
    if (!inside) continue;
    for (u32 k = 0; k < 4; ++k) barycentric[k] = b[k];
    // The list entry is the tetrahedron's index in the table and is returned directly; as a 16-bit
    // value it is never negative, so it cannot be mistaken for a miss.
    return static_cast<s32>(res::read16(listed));
  }
  return -1;
}

// Works like triangleWeights() with four corners and four clips. `tetrahedron` must come from a
// successful locate(), since a negative value is not tested for separately.
u32 CColladaParametricControllerVolume::tetrahedronWeights(s32 tetrahedron, const f32 barycentric[4],
                                                           SParametricWeight* entries) const {
  const u8* record = tableRecord(SParametricVolumeData::kTetrahedra, static_cast<u64>(tetrahedron),
                                 SParametricTetrahedron::kSize);
  const u8* clipSet = record ? tableRecord(SParametricVolumeData::kClipSets,
                                           res::read32(record + SParametricTetrahedron::kClipSet),
                                           SParametricVolumeData::kQuadSize)
                             : nullptr;
  const u8* cornerSet = record ? tableRecord(SParametricVolumeData::kCornerSets,
                                             res::read32(record + SParametricTetrahedron::kCornerSet),
                                             SParametricVolumeData::kQuadSize)
                               : nullptr;
  const u8* rows[4] = {};
  bool rowsFound = cornerSet != nullptr;
  for (u32 k = 0; cornerSet && k < 4; ++k) {
    rows[k] = tableRecord(SParametricVolumeData::kWeightRows, res::read32(cornerSet + 4 * k),
                          SParametricVolumeData::kQuadSize);
    // The flag gathers the result over all four rows, so no weight is read unless each row was
    // found.
    rowsFound = rowsFound && rows[k];
  }
  if (!clipSet || !rowsFound) {
    os::logf(ELL_ERROR, "parametric controller \"%s\": the sets of tetrahedron %d lie outside the document",
             Name.c_str(), tetrahedron);
    return 0;
  }
  s32 clips[4];
  f32 values[4];
  for (u32 j = 0; j < 4; ++j) {
    clips[j] = res::readS32(clipSet + 4 * j);
    values[j] = 0.0f;
    for (u32 k = 0; k < 4; ++k) values[j] += barycentric[k] * res::readF32(rows[k] + 4 * j);
  }
  return addWeights(clips, values, 4, entries);
}

// There is no boundary fallback here: a point outside the tetrahedra gives 0 entries. outParameter
// is set before the search, so it holds the unchanged parameter even then.
u32 CColladaParametricControllerVolume::computeWeights(const core::vector3df& parameter,
                                                       SParametricWeight* entries,
                                                       core::vector3df* outParameter) const {
  if (!finite(parameter)) return 0;
  if (outParameter) *outParameter = parameter;
  f32 barycentric[4];
  const s32 found = locate(toSampleSpace(parameter), barycentric);
  return found < 0 ? 0 : tetrahedronWeights(found, barycentric, entries);
}

CColladaParametricControllerCylindrical::CColladaParametricControllerCylindrical(
    const CColladaDatabase& database, const u8* descriptor, const u8* data,
    const IAnimationPackagePtr& package)
    : CColladaParametricControllerVolume(5, database, descriptor, data, package) {
  if (const u8* axes = at(data + SParametricVolumeData::kAxes, 24)) {
    A = readParametricVector(axes);
    B = readParametricVector(axes + 12);
    // The order of the product fixes the direction in which angles grow, from A towards this axis.
    // Swapping the operands would mirror each sample's angle.
    CrossAxis = B.crossProduct(A);
  } else {
    os::logf(ELL_ERROR, "parametric controller \"%s\": its axes lie outside the document", Name.c_str());
  }
}

// Gives radius, angle and height: the distance from the axis B, the angle from A towards
// CrossAxis, and the component along B. With perpendicular unit axes, 2 * A + 3 * B becomes (2, 0,
// 3).
core::vector3df CColladaParametricControllerCylindrical::toSampleSpace(
    const core::vector3df& parameter) const {
  const f32 a = parameter.dotProduct(A);
  const f32 c = parameter.dotProduct(CrossAxis);
  // atan2 yields angles from minus half a turn to half a turn, so samples stored beyond that range
  // are reached only by the second search in computeWeights().
  return {std::sqrt(a * a + c * c), std::atan2(c, a), parameter.dotProduct(B)};
}

// The inverse for perpendicular unit axes: (2, a quarter turn, 3) gives 2 * CrossAxis + 3 * B.
core::vector3df CColladaParametricControllerCylindrical::fromSampleSpace(const core::vector3df& point) const {
  return (A * std::cos(point.Y) + CrossAxis * std::sin(point.Y)) * point.X + B * point.Z;
}

u32 CColladaParametricControllerCylindrical::computeWeights(const core::vector3df& parameter,
                                                            SParametricWeight* entries,
                                                            core::vector3df* outParameter) const {
  if (!finite(parameter)) return 0;
  if (outParameter) *outParameter = parameter;
  core::vector3df point = toSampleSpace(parameter);
  f32 barycentric[4];
  s32 found = locate(point, barycentric);
  if (found < 0) {
    // The angle one turn over: cells may hold the point only there.
    point.Y += point.Y > 0.0f ? -kTurn : kTurn;
    found = locate(point, barycentric);
  }
  return found < 0 ? 0 : tetrahedronWeights(found, barycentric, entries);
}

}  // namespace orvane::collada
