// The heightmap terrain node: loading the grid from an image (heights,
// texture coordinates, normals, smoothing), its transformation and patch
// layout, attributes and cloning, and per frame the levels of detail, the
// stitched index pass and the draw.
#include "orvane/scene/CHeightmapTerrainSceneNode.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "orvane/io/CAttributes.h"
#include "orvane/io/IReadFile.h"
#include "orvane/os.h"
#include "orvane/scene/CCameraSceneNode.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/video/CImage.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CMaterialVertexAttributeMap.h"
#include "orvane/video/CTextureManager.h"
#include "orvane/video/IVideoDriver.h"
#include "tbx/core/assert.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orvane::scene {

namespace {

// Usage value of both vertex buffers and of the index buffer.
constexpr u8 TERRAIN_BUFFER_USAGE = 4;
constexpr const char* LOAD_FAILED = "Unable to load heightmap.";

// The vertex streams of a buffer, mapped for one pass over the grid; the
// views absent from the buffer stay unmapped.
struct SGridStreams {
  video::SMappedVertexStream Position, TexCoord0, TexCoord1, Normal, Colour;

  // With `all` false only the positions are mapped, which is enough for the passes that just read
  // or move vertices. The position view is mapped without a lookup, while the other attributes
  // depend on the mask the buffer was created with.
  SGridStreams(const CMeshBuffer& buffer, video::E_BUFFER_ACCESS access, bool all) {
    const video::CVertexStreamsPtr& streams = buffer.getVertexStreams();
    Position.map(&streams->getPositionStream(), access);
    if (!all) return;
    const auto mapOptional = [&](video::SMappedVertexStream& view, u32 attribute) {
      const video::SVertexStreamEntry* stream = streams->cfind(attribute);
      if (stream != streams->end()) view.map(stream, access);
    };
    mapOptional(TexCoord0, video::EVA_TEXCOORD0);
    mapOptional(TexCoord1, video::EVA_TEXCOORD0 + 1);
    mapOptional(Normal, video::EVA_NORMAL);
    mapOptional(Colour, video::EVA_COLOR0);
  }
  // Steps by the stream's own stride, so interleaved attributes work: with a stride of 32, vertex
  // 10 starts 320 bytes in. The null for an unmapped view is how the grid loops skip optional
  // attributes; positions are used without that test.
  static f32* at(const video::SMappedVertexStream& view, u64 vertex) {
    return view.isMapped() ? reinterpret_cast<f32*>(view.get() + vertex * view.getStream()->Stride) : nullptr;
  }
};

// The grid loops read and write positions as p[0] to p[2] through a plain f32 pointer, so any
// other format would be misread or overrun. buildFromHeightmap checks both buffers with this
// before it writes.
bool isThreeFloats(const video::SVertexStream& stream) {
  return stream.ValueType == video::EVAVT_FLOAT && stream.ArraySize == 3;
}

// The most levels a patch side allows: the sides the engine has always
// known keep their values, every other side gets floor(log2 q) + 1 so that
// 2^level stays within the patch.
s32 maxLodCount(s32 patchSide) {
  switch (patchSide) {
    case 9: return 3;
    case 17: return 4;
    case 33: return 5;
    case 65: return 6;
    case 129: return 7;
    default: break;
  }
  // For a side of 12, q runs 11, 5, 2, 1 and gives 4 levels; the coarsest, level 3, steps by 8 and
  // still fits in 11 quads. A side of 2 gets a single level.
  s32 levels = 1;
  for (s32 q = patchSide - 1; q > 1; q >>= 1) ++levels;
  return levels;
}

bool createTerrainBuffer(video::IBufferPtr& out, video::IVideoDriver* driver, u16 kind) {
  video::SBufferDescription description;
  description.Kind = kind;
  description.Usage = TERRAIN_BUFFER_USAGE;
  return driver->createBuffer(out, description) && out;
}

// New owned memory of the given sizes for the buffers, all or none: a
// buffer keeps its data unless every block could be had.
bool resizeBuffers(const std::initializer_list<std::pair<video::IBufferPtr, u64>>& sizes) {
  // The blocks are all allocated before the first buffer is touched. If one fails, the early
  // return frees those already made and the buffers keep their old memory.
  std::vector<std::unique_ptr<u8[]>> blocks;
  for (const auto& [buffer, bytes] : sizes) {
    blocks.emplace_back(bytes != 0 ? new (std::nothrow) u8[bytes] : nullptr);
    if (bytes != 0 && !blocks.back()) return false;
  }
  size_t i = 0;
  // Ownership of each block passes to its buffer here. The size is narrowed to u32, so the caller
  // must have checked it against the 32-bit limit, as buildFromHeightmap does.
  for (const auto& [buffer, bytes] : sizes) buffer->reset(static_cast<u32>(bytes), blocks[i++].release(), true);
  return true;
}

// The stride setupStreams lays the set's attributes out with, without
// touching the set.
u64 interleavedStride(const video::CVertexStreams& streams) {
  // Lets buildFromHeightmap work out the byte size of the vertices, and refuse one that is too
  // large, before any buffer exists.
  u64 stride = 0;
  for (const video::SVertexStreamEntry& entry : streams) {
    u16 valueType = 0;
    u8 arraySize = 0;
    video::getDefaultVertexAttributeFormat(static_cast<u8>(entry.AttributeId), valueType, arraySize);
    stride += u64(video::getVertexAttributeValueTypeSize(valueType)) * arraySize;
  }
  return stride;
}

}  // namespace

// Gives pitch and heading in degrees from 0 up to 360. A direction along +z gives (0, 0), one
// along +x a heading of 90; straight up gives a pitch of 0 - 90, wrapped to 270, and straight down
// gives 90. The length of the direction does not matter.
core::vector3df directionToAngles(const core::vector3df& direction) {
  constexpr f64 DEGREES = 57.29577951308232;
  // The second test is needed after the first: a tiny negative angle plus 360 can round to exactly
  // 360, which must become 0.
  const auto wrap = [](f64 angle) {
    if (angle < 0.0) angle += 360.0;
    if (angle >= 360.0) angle -= 360.0;
    return static_cast<f32>(angle);
  };
  const f64 x = direction.X, y = direction.Y, z = direction.Z;
  const f32 heading = wrap(std::atan2(x, z) * DEGREES);
  const f32 pitch = wrap(std::atan2(std::sqrt(x * x + z * z), y) * DEGREES - 90.0);
  return core::vector3df(pitch, heading, 0.0f);
}

// Only settings are stored and two empty mesh buffers made, one for the source grid and one for
// the world-space vertices that are drawn. Both use the same attribute mask, which later lets
// buildFromHeightmap copy one to the other byte for byte. Video buffers wait until a load, when a
// driver is at hand.
CHeightmapTerrainSceneNode::CHeightmapTerrainSceneNode(const io::IFileSystemPtr& fileSystem, s32 id,
                                                       u32 vertexAttributeMask, s32 lodCount, s32 patchSide,
                                                       const core::vector3df& position,
                                                       const core::quaternion& rotation,
                                                       const core::vector3df& scale)
    // The drawn vertices are in world space already: the scene-node part
    // keeps the identity so that cullers see the box where it is.
    : ISceneNode(id),
      mMesh(new CSimpleMesh),
      mFileSystem(fileSystem) {
  mGrid.Position = position;
  mGrid.Rotation = rotation;
  mGrid.Scale = scale;
  mGrid.PatchSide = patchSide;
  mGrid.QuadsPerPatch = patchSide - 1;
  mGrid.LodCount = lodCount;
  const video::CPrimitiveStream none(nullptr, 0, 0, 0, 0, video::EIT_NONE, video::EPT_TRIANGLES);
  mMesh->addMeshBuffer(new CMeshBuffer(video::CVertexStreams::createFromMask(vertexAttributeMask), none));
  mWorldBuffer = new CMeshBuffer(video::CVertexStreams::createFromMask(vertexAttributeMask), none);
  // A side below 2 leaves QuadsPerPatch below 1, which buildFromHeightmap refuses; this also keeps
  // the divisions by QuadsPerPatch from dividing by zero.
  if (patchSide < 2)
    os::logf(ELL_WARNING, "Heightmap terrain patch side %d is below 2: the terrain stays empty.", patchSide);
}

CHeightmapTerrainSceneNode::~CHeightmapTerrainSceneNode() = default;

// Can be called for every load: buffers that already exist are kept. The two vertex buffers are
// attached only after both were created, so after a failure the position stream still has no
// buffer and the next call tries again.
bool CHeightmapTerrainSceneNode::createBuffers(video::IVideoDriver* driver) {
  CMeshBuffer& source = *getSourceBuffer();
  if (!source.getVertexStreams()->getPositionStream().Buffer) {
    video::IBufferPtr sourceVertices, worldVertices;
    if (!createTerrainBuffer(sourceVertices, driver, video::EBK_VERTEX_DATA) ||
        !createTerrainBuffer(worldVertices, driver, video::EBK_VERTEX_DATA))
      return false;
    const video::CVertexStreamsPtr& sourceStreams = source.getVertexStreams();
    sourceStreams->setupStreams(sourceVertices, sourceStreams->getAttributeMask());
    const video::CVertexStreamsPtr& worldStreams = mWorldBuffer->getVertexStreams();
    worldStreams->setupStreams(worldVertices, worldStreams->getAttributeMask());
  }
  // The 16-bit type and the zero counts are placeholders; buildFromHeightmap sets the real type
  // and range once the grid size is known.
  if (!mWorldBuffer->getPrimitiveStream().getIndexBuffer()) {
    video::IBufferPtr indices;
    if (!createTerrainBuffer(indices, driver, video::EBK_INDEX_DATA)) return false;
    mWorldBuffer->setPrimitiveStream(
        video::CPrimitiveStream(indices, 0, 0, 0, 0, video::EIT_16BIT, video::EPT_TRIANGLES));
  }
  return true;
}

// Loads the image into the source grid, derives smoothing, normals and world vertices, then the
// patches. Whatever can refuse the load comes before mHeightmapName is set, so a failed load keeps
// the earlier name, grid values and vertex data. The image width alone sets the grid size on both
// axes.
bool CHeightmapTerrainSceneNode::buildFromHeightmap(io::IReadFile* file, video::SColor vertexColour,
                                                    s32 smoothingPasses) {
  if (file == nullptr || mGrid.QuadsPerPatch < 1) return false;
  const u32 start = os::getRealTime();
  video::IVideoDriver* driver = m_sceneManager != nullptr ? m_sceneManager->getVideoDriver() : nullptr;
  video::CImagePtr image =
      driver != nullptr ? driver->getTextureManager()->createImageFromFile(file) : nullptr;
  // A grid needs two vertices a side (texture coordinates step by
  // 1 / (size - 1)), and every count must fit the 32-bit sizes of a buffer.
  const s64 size = image ? static_cast<s64>(image->getDimension().Width) : 0;
  // The clamped level count stays local until the load is certain to succeed. A patch side of 17
  // with 6 levels asked for gets 4.
  const s32 lodCount = std::min(mGrid.LodCount, maxLodCount(mGrid.PatchSide));
  const s64 quads = mGrid.QuadsPerPatch;
  // Quads that do not fill a whole patch are left out of the drawn area: a size of 100 with 16
  // quads a patch gives 99 / 16 = 6 patches a side, covering 96 of the 99 quads.
  const s64 patches = size > 1 ? (size - 1) / quads : 0;
  const u64 vertexCount = static_cast<u64>(size * size);
  const u64 stride = interleavedStride(*getSourceBuffer()->getVertexStreams());
  // A size of 255 has 65025 vertices and fits 16-bit indices; 256 has 65536 and needs 32-bit ones.
  const video::E_INDEX_TYPE indexType = vertexCount < 0xFFFF ? video::EIT_16BIT : video::EIT_32BIT;
  // This is the count with every patch drawn at level 0. Coarser levels have no more quads, so
  // buildIndices never needs more room than this.
  const u64 indexCount = static_cast<u64>(6 * quads * quads * patches * patches);
  const u64 indexBytes = indexCount * (indexType == video::EIT_16BIT ? 2 : 4);
  constexpr u64 LIMIT = std::numeric_limits<u32>::max();
  // The order of the tests matters: an image exists only if there was a driver, so createBuffers
  // is reached with a non-null driver. It also comes last so that a bad image or an oversized grid
  // creates no buffers.
  if (!image || size < 2 || vertexCount * stride > LIMIT || indexBytes > LIMIT || !createBuffers(driver)) {
    os::log(LOAD_FAILED, ELL_INFORMATION);
    return false;
  }
  CMeshBuffer& source = *getSourceBuffer();
  const video::CVertexStreamsPtr& sourceStreams = source.getVertexStreams();
  const video::CVertexStreamsPtr& worldStreams = mWorldBuffer->getVertexStreams();
  if (!isThreeFloats(sourceStreams->getPositionStream()) || !isThreeFloats(worldStreams->getPositionStream())) {
    os::log("Heightmap terrain: the position stream is not three f32 values (fatal); the load is refused.",
            ELL_ERROR);
    return false;
  }
  const video::IBufferPtr sourceVertices = sourceStreams->getPositionStream().Buffer;
  const video::IBufferPtr worldVertices = worldStreams->getPositionStream().Buffer;
  const video::IBufferPtr indices = mWorldBuffer->getPrimitiveStream().getIndexBuffer();
  if (!resizeBuffers({{sourceVertices, vertexCount * stride}, {worldVertices, vertexCount * stride},
                      {indices, indexBytes}})) {
    os::log(LOAD_FAILED, ELL_INFORMATION);
    return false;
  }

  mHeightmapName = file->getFileName();
  mGrid.Size = static_cast<s32>(size);
  mGrid.LodCount = lodCount;
  const u32 n = static_cast<u32>(vertexCount);
  sourceStreams->setVertexCount(n);
  worldStreams->setVertexCount(n);
  {
    // The views live only inside these braces, so this write mapping is over before smoothHeights
    // maps the same buffer again.
    SGridStreams grid(source, video::EBA_WRITE, true);
    const f32 t = 1.0f / static_cast<f32>(size - 1);
    // The weights add up to about 1, so a grey pixel of 200 becomes a height of about 200 before
    // scaling.
    const f64 redWeight = 0.3f, greenWeight = 0.59f, blueWeight = 0.11f;
    f32 rowFactor = 0.0f;
    for (s64 r = 0; r < size; ++r, rowFactor += t) {
      f32 columnFactor = 0.0f;
      for (s64 c = 0; c < size; ++c, columnFactor += t) {
        const u64 v = static_cast<u64>(r * size + c);
        // Outside the image (a grid column past its height) reads black.
        const video::SColor pixel = image->getPixel(static_cast<u32>(size - 1 - r), static_cast<u32>(c));
        const f64 height = greenWeight * pixel.getGreen() + redWeight * pixel.getRed() + blueWeight * pixel.getBlue();
        f32* p = SGridStreams::at(grid.Position, v);
        // Rows of the grid run along x and columns along z, and the vertex number is row * size +
        // column. Row 0 was read from the image column at size - 1, so the image is walked
        // backwards along x.
        p[0] = static_cast<f32>(r);
        p[1] = static_cast<f32>(height);
        p[2] = static_cast<f32>(c);
        for (const video::SMappedVertexStream* view : {&grid.TexCoord0, &grid.TexCoord1})
          if (f32* uv = SGridStreams::at(*view, v)) {
            // The falling first coordinate matches that backward walk: row r reads image column
            // size - 1 - r, and 1 - r / (size - 1) is that column's place across the image.
            uv[0] = 1.0f - rowFactor;
            uv[1] = columnFactor;
          }
        if (f32* normal = SGridStreams::at(grid.Normal, v)) {
          normal[0] = 0.0f;
          normal[1] = 1.0f;
          normal[2] = 0.0f;
        }
        if (f32* colour = SGridStreams::at(grid.Colour, v)) std::memcpy(colour, &vertexColour, sizeof(vertexColour));
      }
    }
  }
  image = nullptr;
  // Smoothing has to come before the normals, because computeNormals derives them from the final
  // heights.
  smoothHeights(smoothingPasses);
  computeNormals();

  // The whole copy carries texture coordinates, normals and colours over to the drawn buffer; the
  // loop after it then replaces only the positions.
  std::memcpy(worldVertices->getData(), sourceVertices->getData(), static_cast<size_t>(vertexCount * stride));
  {
    SGridStreams from(source, video::EBA_READ, false);
    SGridStreams to(*mWorldBuffer, video::EBA_WRITE, false);
    for (u32 v = 0; v < n; ++v) {
      const f32* p = SGridStreams::at(from.Position, v);
      f32* w = SGridStreams::at(to.Position, v);
      // Rotation is left out on purpose at this stage: the bounds of the unrotated grid are needed
      // first, to find the point to turn about.
      w[0] = p[0] * mGrid.Scale.X + mGrid.Position.X;
      w[1] = p[1] * mGrid.Scale.Y + mGrid.Position.Y;
      w[2] = p[2] * mGrid.Scale.Z + mGrid.Position.Z;
    }
  }
  // The order is fixed: allocatePatches sizes the array that computePatchBounds fills, and
  // computePatchBounds finds the centre.
  computeLodThresholds();
  allocatePatches();
  computePatchBounds();
  // The pivot is the centre of the unrotated box, so setRotation turns the terrain about its own
  // middle. That call goes through transformVertices, which rewrites the world positions and takes
  // the bounds again from the turned vertices.
  mGrid.Pivot = mGrid.Center;
  setRotation(mGrid.Rotation);

  // The index type set here is what buildIndices reads to choose between 16 and 32 bits. The range
  // covers the full buffer until the first index pass replaces it with the count it wrote.
  mWorldBuffer->setPrimitiveStream(video::CPrimitiveStream(indices, 0, static_cast<u32>(indexCount), 0, n,
                                                           indexType, video::EPT_TRIANGLES));
  const u32 elapsed = os::getRealTime() - start;
  os::logf(ELL_INFORMATION, "Generated terrain data (%dx%d) in %.4f seconds", mGrid.Size, mGrid.Size,
           elapsed / 1000.0);
  return true;
}

// Replaces each inner height by the mean of its four direct neighbours; its own old height has no
// part in it, and the border rows and columns keep their values. A grid below 3 a side has no
// inner vertices.
void CHeightmapTerrainSceneNode::smoothHeights(s32 passes) {
  const s64 size = mGrid.Size;
  if (size < 3) return;
  SGridStreams grid(*getSourceBuffer(), video::EBA_READ_WRITE, false);
  const auto height = [&](s64 r, s64 c) -> f32& {
    return SGridStreams::at(grid.Position, static_cast<u64>(r * size + c))[1];
  };
  for (s32 pass = 0; pass < passes; ++pass)
    for (s64 r = 1; r < size - 1; ++r)
      for (s64 c = 1; c < size - 1; ++c) {
        // Works in place, so neighbours above and to the left already hold this pass's values.
        // With only height(1, 2) = 8 on a flat 4 by 4 grid, (1, 1) becomes 2, and (1, 2) then
        // becomes 2 / 4 = 0.5.
        const f64 sum = static_cast<f64>(height(r, c - 1)) + height(r, c + 1) + height(r - 1, c) + height(r + 1, c);
        height(r, c) = static_cast<f32>(0.25 * sum);
      }
}

// Each vertex sums the unit normals of two triangles for every quad that touches it, up to eight,
// then normalises the sum, so a triangle's area has no weight. It reads the unscaled source
// positions, and returns at once when the buffer has no normal stream.
void CHeightmapTerrainSceneNode::computeNormals() {
  CMeshBuffer& source = *getSourceBuffer();
  if (!source.getVertexStreams()->hasAttribute(video::EVA_NORMAL)) return;
  const s64 size = mGrid.Size;
  SGridStreams grid(source, video::EBA_READ_WRITE, true);
  const auto position = [&](s64 r, s64 c) {
    const f32* p = SGridStreams::at(grid.Position, static_cast<u64>(r * size + c));
    return core::vector3df(p[0], p[1], p[2]);
  };
  // Dividing only when the length is not zero lets a degenerate triangle add nothing, where a
  // division would spread NaN into the vertex normal.
  const auto face = [](const core::vector3df& a, const core::vector3df& b, const core::vector3df& c) {
    core::vector3df normal = (b - a).crossProduct(c - a);
    const f32 length = normal.getLength();
    return length != 0.0f ? normal / length : normal;
  };
  for (s64 r = 0; r < size; ++r)
    for (s64 c = 0; c < size; ++c) {
      core::vector3df sum(0.0f, 0.0f, 0.0f);
      bool any = false;
      // Every triangle is wound so that a flat grid faces +y: in the upper
      // left and lower right quads the two triangles would otherwise face
      // opposite ways and cancel, leaving the corner vertices without a
      // normal and the others with only half of theirs.
      if (r > 0 && c > 0) {
        sum += face(position(r - 1, c - 1), position(r - 1, c), position(r, c));
        sum += face(position(r - 1, c - 1), position(r, c), position(r, c - 1));
        any = true;
      }
      if (r > 0 && c < size - 1) {
        sum += face(position(r - 1, c), position(r - 1, c + 1), position(r, c + 1));
        sum += face(position(r - 1, c), position(r, c + 1), position(r, c));
        any = true;
      }
      if (r < size - 1 && c < size - 1) {
        sum += face(position(r, c + 1), position(r + 1, c + 1), position(r, c));
        sum += face(position(r, c + 1), position(r + 1, c + 1), position(r + 1, c));
        any = true;
      }
      if (r < size - 1 && c > 0) {
        sum += face(position(r, c - 1), position(r, c), position(r + 1, c));
        sum += face(position(r, c - 1), position(r + 1, c), position(r + 1, c - 1));
        any = true;
      }
      const f32 length = sum.getLength();
      if (!any) sum = core::vector3df(0.0f, 1.0f, 0.0f);
      else if (length != 0.0f) sum /= length;
      f32* normal = SGridStreams::at(grid.Normal, static_cast<u64>(r * size + c));
      normal[0] = sum.X;
      normal[1] = sum.Y;
      normal[2] = sum.Z;
    }
}

// Writes the texture coordinates of the drawn buffer only; the source grid keeps its 0 to 1 range.
// With a size of 5 and scale1 of 8 the step is 2, so the columns get 0, 2, 4, 6 and 8 while the
// first coordinate falls from 1 to -7.
void CHeightmapTerrainSceneNode::setTextureScales(f32 scale1, f32 scale2) {
  const video::CVertexStreamsPtr& streams = mWorldBuffer->getVertexStreams();
  // Without a texture coordinate stream the call does nothing, and the scales are not stored
  // either. With one, they are stored even while no grid is loaded.
  if (streams->getTexCoordStreamCount() == 0) return;
  mTextureScale1 = scale1;
  mTextureScale2 = scale2;
  const s64 size = mGrid.Size;
  if (size < 2) return;
  SGridStreams grid(*mWorldBuffer, video::EBA_WRITE, true);
  const f32 u1 = scale1 / static_cast<f32>(size - 1);
  const f32 u2 = scale2 / static_cast<f32>(size - 1);
  f32 row1 = 0.0f, row2 = 0.0f;
  for (s64 r = 0; r < size; ++r, row1 += u1, row2 += u2) {
    f32 column1 = 0.0f, column2 = 0.0f;
    for (s64 c = 0; c < size; ++c, column1 += u1, column2 += u2) {
      const u64 v = static_cast<u64>(r * size + c);
      if (f32* uv = SGridStreams::at(grid.TexCoord0, v)) {
        uv[0] = 1.0f - row1;
        uv[1] = column1;
      }
      if (f32* uv = SGridStreams::at(grid.TexCoord1, v)) {
        // A second scale of 0 means that the second set repeats the first, instead of collapsing
        // to a single point.
        uv[0] = scale2 == 0.0f ? 1.0f - row1 : 1.0f - row2;
        uv[1] = scale2 == 0.0f ? column1 : column2;
      }
    }
  }
}

// Recomputes the world positions from the source grid, never from the previous world positions, so
// repeated moves do not pile up rounding errors. Thresholds and patch bounds follow because they
// depend on the scale and on the new vertices. Before a load the vertex count is 0 and the loop is
// skipped.
bool CHeightmapTerrainSceneNode::transformVertices() {
  if (mMesh->getMeshBufferCount() == 0) return false;
  const u32 n = mWorldBuffer->getVertexCount();
  if (n != 0) {
    const core::matrix4 m = mGrid.Rotation.getMatrix();
    const core::vector3df offset = mGrid.Position - mGrid.Pivot;
    SGridStreams from(*getSourceBuffer(), video::EBA_READ, false);
    SGridStreams to(*mWorldBuffer, video::EBA_WRITE, false);
    for (u32 v = 0; v < n; ++v) {
      const f32* s = SGridStreams::at(from.Position, v);
      // The pivot is taken off before the rotation and added back after it. With no rotation it
      // cancels: source 5, scale 2, position 10 and pivot 20 give 10 - 10 = 0, then 0 + 20 = 20,
      // the same as 5 * 2 + 10.
      const core::vector3df p(s[0] * mGrid.Scale.X + offset.X, s[1] * mGrid.Scale.Y + offset.Y,
                              s[2] * mGrid.Scale.Z + offset.Z);
      f32* w = SGridStreams::at(to.Position, v);
      w[0] = m[0] * p.X + m[1] * p.Y + m[2] * p.Z + mGrid.Pivot.X;
      w[1] = m[4] * p.X + m[5] * p.Y + m[6] * p.Z + mGrid.Pivot.Y;
      w[2] = m[8] * p.X + m[9] * p.Y + m[10] * p.Z + mGrid.Pivot.Z;
    }
  }
  computeLodThresholds();
  computePatchBounds();
  return true;
}

void CHeightmapTerrainSceneNode::setPosition(const core::vector3df& position) {
  mGrid.Position = position;
  transformVertices();
  // computePatchBounds has just reset the patch levels to 0, and a still camera would make
  // updatePatchLods return early; the flag forces the levels to be chosen anew.
  mLodRefreshPending = true;
}

void CHeightmapTerrainSceneNode::setRotation(const core::quaternion& rotation) {
  mGrid.Rotation = rotation;
  transformVertices();
  mLodRefreshPending = true;
}

void CHeightmapTerrainSceneNode::setScale(const core::vector3df& scale) {
  mGrid.Scale = scale;
  transformVertices();
  mLodRefreshPending = true;
}

// The thresholds are squared distances, so updatePatchLods can compare without a square root. They
// depend on the horizontal scales and the patch side, which is why transformVertices refreshes
// them after a change of scale.
void CHeightmapTerrainSceneNode::computeLodThresholds() {
  mGrid.LodThresholds.clear();
  const f64 side = mGrid.PatchSide;
  const f64 patchArea = side * side * static_cast<f64>(mGrid.Scale.X) * static_cast<f64>(mGrid.Scale.Z);
  for (s32 i = 0; i < mGrid.LodCount; ++i) {
    // The integer division makes k run 1, 2, 4, 5, 7. For a side of 17 and scales of 1 the
    // thresholds are 289, 1156, 4624 and 7225, the squares of 17, 34, 68 and 85.
    const f64 k = i + 1 + i / 2;
    mGrid.LodThresholds.push_back(k * k * patchArea);
  }
}

// Replaces the whole array with default patches, so earlier pointers to patches no longer hold;
// computePatchBounds must run afterwards to link the neighbours again. A size of 129 with 16 quads
// a patch gives 8 a side, 64 in all.
void CHeightmapTerrainSceneNode::allocatePatches() {
  mGrid.PatchesPerSide = (mGrid.Size - 1) / mGrid.QuadsPerPatch;
  mGrid.Patches.assign(static_cast<size_t>(mGrid.PatchesPerSide) * static_cast<size_t>(mGrid.PatchesPerSide),
                       SHeightmapTerrainPatch());
}

// Builds each patch's box from the world vertices, joins them into the terrain's box and links the
// neighbours. It also resets every level to 0, so a caller that runs after the first frame has to
// ask for a level refresh.
void CHeightmapTerrainSceneNode::computePatchBounds() {
  // The box starts inside out, with minimum above maximum, so the first point added sets both
  // corners.
  mGrid.BoundingBox = core::aabbox3df(999999.9f, 999999.9f, 999999.9f, -999999.9f, -999999.9f, -999999.9f);
  const s32 side = mGrid.PatchesPerSide;
  const s64 q = mGrid.QuadsPerPatch;
  const s64 size = mGrid.Size;
  if (side > 0) {
    SGridStreams grid(*mWorldBuffer, video::EBA_READ, false);
    for (s32 pr = 0; pr < side; ++pr)
      for (s32 pc = 0; pc < side; ++pc) {
        SHeightmapTerrainPatch& patch = mGrid.Patches[static_cast<size_t>(pr * side + pc)];
        patch.LodLevel = 0;
        patch.BoundingBox = core::aabbox3df(1e30f, 1e30f, 1e30f, -1e30f, -1e30f, -1e30f);
        // Both ends are included: neighbouring patches share their border row or column of
        // vertices, so a patch of q quads spans q + 1 of them and the boxes leave no gap.
        for (s64 r = pr * q; r <= (pr + 1) * q; ++r)
          for (s64 c = pc * q; c <= (pc + 1) * q; ++c) {
            const f32* p = SGridStreams::at(grid.Position, static_cast<u64>(r * size + c));
            patch.BoundingBox.addInternalPoint(p[0], p[1], p[2]);
          }
        mGrid.BoundingBox.addInternalPoint(patch.BoundingBox.MaxCorner);
        mGrid.BoundingBox.addInternalPoint(patch.BoundingBox.MinCorner);
        patch.Center = (patch.BoundingBox.MinCorner + patch.BoundingBox.MaxCorner) * 0.5f;
        // The links are plain pointers into mGrid.Patches and hold until that array is assigned
        // again. At the rim of the terrain they are null, which the edge stitching tests for.
        const auto at = [&](s32 row, s32 column) -> SHeightmapTerrainPatch* {
          if (row < 0 || column < 0 || row >= side || column >= side) return nullptr;
          return &mGrid.Patches[static_cast<size_t>(row * side + column)];
        };
        patch.Top = at(pr - 1, pc);
        patch.Bottom = at(pr + 1, pc);
        patch.Left = at(pr, pc - 1);
        patch.Right = at(pr, pc + 1);
      }
  }
  mGrid.Center = mGrid.BoundingBox.getCenter();
  // The pivot follows the box, so the next transformVertices turns about the centre the terrain
  // has now.
  mGrid.Pivot = mGrid.Center;
}

// ---- per frame ----

bool CHeightmapTerrainSceneNode::onRegisterSceneNode(void* context) {
  (void)context;
  if (m_sceneManager == nullptr || !m_sceneManager->getActiveCamera()) return true;
  // Levels come first, because buildIndices reads the level of each patch and of its neighbours.
  // The refresh flag is cleared only after both, and without an active camera it stays set for a
  // later frame.
  updatePatchLods();
  buildIndices();
  mLodRefreshPending = false;
  return true;
}

void CHeightmapTerrainSceneNode::updatePatchLods() {
  video::CMaterialPtr material = mMesh->getMaterial(0);
  // The node is submitted before the still-camera test below, since it has to be drawn in each
  // frame, also when the levels are not recomputed.
  m_sceneManager->drawNodeBuffer(this, nullptr, material, 1, ESNRP_BY_MATERIAL, nullptr, NO_LAYER_OVERRIDE);
  const ICameraSceneNode& camera = *m_sceneManager->getActiveCamera();
  const core::vector3df position = camera.getAbsolutePosition();
  const core::vector3df angles = directionToAngles(camera.getTarget() - position);
  const f32 fov = camera.getFOV();
  // The comparisons are strict, so a threshold of 0 makes every frame recompute. A heading that
  // passes from 359.9 to 0.1 counts as a large turn, which costs one extra update and nothing
  // else.
  const bool still = std::fabs(angles.X - mLastCameraAngles.X) < mTurnThreshold &&
                     std::fabs(angles.Y - mLastCameraAngles.Y) < mTurnThreshold &&
                     std::fabs(position.X - mLastCameraPosition.X) < mMoveThreshold &&
                     std::fabs(position.Y - mLastCameraPosition.Y) < mMoveThreshold &&
                     std::fabs(position.Z - mLastCameraPosition.Z) < mMoveThreshold &&
                     std::fabs(fov - mLastCameraFov) < mZoomThreshold;
  if (!mLodRefreshPending && still) return;
  // The camera state is remembered only when the levels are recomputed. A slow drift is thus
  // measured from the last camera state used and will in time pass the threshold, which a
  // comparison with the previous frame might never do.
  mLastCameraPosition = position;
  mLastCameraAngles = angles;
  mLastCameraFov = fov;

  // Thresholds that never fall from one level to the next (as they come from
  // any scale but a negative one) make the levels a distance reaches a run
  // from level 0: the highest of them is the run's length less one, counted
  // without a branch for each level.
  const f64* thresholds = mGrid.LodThresholds.data();
  // No thresholds before a heightmap loads.
  const s32 lodCount = std::min(mGrid.LodCount, static_cast<s32>(mGrid.LodThresholds.size()));
  bool rising = true;
  for (s32 i = 1; i < lodCount; ++i) rising = rising && thresholds[i - 1] <= thresholds[i];

  const core::aabbox3df& view = camera.getViewFrustum().m_boundingBox;
  for (SHeightmapTerrainPatch& patch : mGrid.Patches) {
    const core::aabbox3df& box = patch.BoundingBox;
    // Compares the patch box with the box around the frustum, not with its planes. A patch near a
    // corner may therefore be kept although it is out of view, but one that reaches into the
    // frustum is not dropped. Boxes that merely touch count as overlapping.
    const bool touches = view.MinCorner.X <= box.MaxCorner.X && box.MinCorner.X <= view.MaxCorner.X &&
                         view.MinCorner.Y <= box.MaxCorner.Y && box.MinCorner.Y <= view.MaxCorner.Y &&
                         view.MinCorner.Z <= box.MaxCorner.Z && box.MinCorner.Z <= view.MaxCorner.Z;
    if (!touches) {
      // Level -1 makes buildIndices leave the patch out, and it is never coarser than a drawn
      // neighbour, so it causes no stitching.
      patch.LodLevel = -1;
      continue;
    }
    const f64 dx = static_cast<f64>(position.X) - patch.Center.X;
    const f64 dy = static_cast<f64>(position.Y) - patch.Center.Y;
    const f64 dz = static_cast<f64>(position.Z) - patch.Center.Z;
    const f32 distance = static_cast<f32>(dx * dx + dy * dy + dz * dz);
    if (rising) {
      // With thresholds 289, 1156, 4624 and 7225, a squared distance of 5000 reaches three and
      // gives level 2. A distance of 100 reaches none and one of 300 reaches one; both give level
      // 0.
      s32 reached = 0;
      for (s32 i = 0; i < lodCount; ++i) reached += distance >= thresholds[i] ? 1 : 0;
      patch.LodLevel = reached > 0 ? reached - 1 : 0;
      continue;
    }
    patch.LodLevel = 0;
    // When the thresholds are not in rising order, the count of those reached says nothing about
    // the highest one, so the search goes down from the top and stops at the first hit.
    for (s32 i = lodCount - 1; i >= 0; --i)
      if (distance >= thresholds[i]) {
        patch.LodLevel = i;
        break;
      }
  }
}

namespace {

// Low bits an edge offset loses towards each neighbour: those of the
// neighbour's step when it is coarser, none otherwise (a culled neighbour,
// level -1, is never coarser).
struct SEdgeSnap {
  // Each value is a bit mask that stitchedIndex clears from the offset running along that edge; 0
  // leaves the offset as it is.
  s32 Top, Bottom, Left, Right;

  explicit SEdgeSnap(const SHeightmapTerrainPatch& patch) {
    // Beside a level 2 neighbour a level 0 patch gets the mask 3, so edge offsets 5, 6 and 7 all
    // become 4. The finer edge then uses only vertices that the coarser one has too, which closes
    // the cracks; some triangles there shrink to nothing.
    const auto snap = [&](const SHeightmapTerrainPatch* neighbour) {
      return neighbour != nullptr && patch.LodLevel < neighbour->LodLevel ? (1 << neighbour->LodLevel) - 1 : 0;
    };
    Top = snap(patch.Top);
    Bottom = snap(patch.Bottom);
    Left = snap(patch.Left);
    Right = snap(patch.Right);
  }
};

// The grid index of offset (x, z) of the patch whose first vertex is `base`.
inline u32 stitchedIndex(const SEdgeSnap& snap, s64 base, s32 q, s32 patchSide, s64 size, s32 x, s32 z) {
  // Only the offset along an edge moves, never the one across it, so a border vertex stays on its
  // border. A vertex inside the patch passes through both tests unchanged.
  if (z == 0)
    x &= ~snap.Top;
  else if (z == q)
    x &= ~snap.Bottom;
  if (x == 0)
    z &= ~snap.Left;
  else if (x == q)
    z &= ~snap.Right;
  // When the step does not divide q, the last step runs past the patch and is pulled back to its
  // border: with q = 10 and a step of 4 the offsets are 0, 4, 8, 12, and 12 becomes 10.
  if (z >= patchSide) z = q;
  if (x >= patchSide) x = q;
  // In the index pass x counts columns and z counts rows of the grid, so z is the offset that
  // moves along the world x axis before rotation. With a size of 129, x = 3 and z = 2 add 2 * 129
  // + 3 = 261 to the base.
  return static_cast<u32>(base + x + s64(z) * size);
}

// The grid that an index pass walks.
struct SIndexGrid {
  s32 QuadsPerPatch;
  s32 PatchSide;
  s64 Size;
};

// Quads along one side of a patch drawn at that level.
inline s32 quadsAlongAt(s32 q, s32 level) { return (q + (1 << level) - 1) >> level; }

// The two triangles of each quad of one patch, row by row, starting at
// `out`; `rows` has room for two rows of grid indices. Returns how many
// indices it wrote.
template <class Index>
u32 writePatchIndices(Index* out, const SHeightmapTerrainPatch& patch, s64 base, const SIndexGrid& grid, u32* rows) {
  const s32 q = grid.QuadsPerPatch;
  // The level must be 0 or more here, since a shift by -1 is undefined; buildIndices skips culled
  // patches before it calls this.
  const s32 step = 1 << patch.LodLevel;
  const SEdgeSnap snap(patch);
  // One row of grid indices at a time, each vertex stitched once; vertices
  // off the patch border follow from the grid directly.
  const s32 count = quadsAlongAt(q, patch.LodLevel) + 1;
  // Each row takes `count` entries, at most q + 1 at level 0, which is why buildIndices sizes
  // mStitchRows to 2 * (q + 1).
  u32* previous = rows;
  u32* current = previous + count;
  const auto fillRow = [&](u32* row, s32 z) {
    // The inner vertices skip the stitching tests. Offsets equal to q or beyond it count as
    // border, so that stitchedIndex can clamp them.
    const bool inner = z > 0 && z < q;
    for (s32 k = 0; k < count; ++k) {
      const s32 x = k * step;
      row[k] = inner && x > 0 && x < q ? static_cast<u32>(base + x + s64(z) * grid.Size)
                                       : stitchedIndex(snap, base, q, grid.PatchSide, grid.Size, x, z);
    }
  };
  u32 written = 0;
  fillRow(previous, 0);
  for (s32 z = 0; z < q; z += step) {
    fillRow(current, z + step);
    // The corners are read before the quad is written and carried to the
    // next quad: the output may alias the rows for all the compiler knows,
    // which would read each of them again after every store.
    Index* o = out + written;
    Index currentLeft = static_cast<Index>(current[0]);
    Index previousLeft = static_cast<Index>(previous[0]);
    for (s32 k = 0; k + 1 < count; ++k, o += 6) {
      const Index currentRight = static_cast<Index>(current[k + 1]);
      const Index previousRight = static_cast<Index>(previous[k + 1]);
      // Both triangles share the edge from previousLeft to currentRight and run round in the same
      // direction, so the two halves of a quad face the same way.
      o[0] = currentLeft;
      o[1] = previousLeft;
      o[2] = currentRight;
      o[3] = currentRight;
      o[4] = previousLeft;
      o[5] = previousRight;
      currentLeft = currentRight;
      previousLeft = previousRight;
    }
    written += 6 * static_cast<u32>(count - 1);
    // The row just used as the far side of the quads becomes the near side of the next ones, so it
    // is not computed twice.
    std::swap(previous, current);
  }
  return written;
}

// A patch's list of indices relative to its first vertex, with that vertex
// added: the same indices writePatchIndices gives with that base (index
// arithmetic wraps alike).
template <class Index>
void writeWithBase(Index* out, const Index* from, u32 count, u32 base) {
  // The vector loops take eight indices at a time and leave `i` at the first one not done; the
  // plain loop at the end finishes the rest, or does everything without SSE2. A list of 54 indices
  // takes six rounds and leaves 6. Loads and stores are the unaligned kind because patches start
  // at arbitrary places in the buffer.
  u32 i = 0;
#if defined(__SSE2__)
  if constexpr (sizeof(Index) == 4) {
    const __m128i add = _mm_set1_epi32(static_cast<int>(base));
    for (; i + 8 <= count; i += 8) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i + 4));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_add_epi32(a, add));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 4), _mm_add_epi32(b, add));
    }
  } else {
    // Passing the base through a short keeps its low 16 bits, and the lane-wise addition wraps at
    // 65536 just as the cast in the plain loop does.
    const __m128i add = _mm_set1_epi16(static_cast<short>(base));
    for (; i + 8 <= count; i += 8) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_add_epi16(a, add));
    }
  }
#endif
  for (; i < count; ++i) out[i] = static_cast<Index>(base + from[i]);
}

// Levels up to this count keep patch lists: one slot for each level and four
// edge levels, 8^5 at most.
constexpr s32 MAX_LISTED_LOD_COUNT = 8;

// The slot of the patch's list: its level and, for each edge, the level of a
// coarser neighbour (0 when it is not coarser), which decide every snap. -1
// when a level lies outside the count.
inline s32 patchListSlot(const SHeightmapTerrainPatch& patch, s32 lodCount) {
  const s32 level = patch.LodLevel;
  const auto coarser = [level](const SHeightmapTerrainPatch* neighbour) {
    const s32 other = neighbour != nullptr ? neighbour->LodLevel : -1;
    // A coarser neighbour is at least level 1, so 0 is free to stand for no neighbour, a culled
    // one or one that is no coarser. Patches whose edges need no snapping thus share a slot.
    return other > level ? other : 0;
  };
  const s32 top = coarser(patch.Top);
  const s32 bottom = coarser(patch.Bottom);
  const s32 left = coarser(patch.Left);
  const s32 right = coarser(patch.Right);
  // Keeps each digit below lodCount, so that the slot stays below lodCount to the fifth power, the
  // length of lists.Starts.
  if (std::max(std::max(level, top), std::max(std::max(bottom, left), right)) >= lodCount) return -1;
  // The five levels are the digits of a number in base lodCount, with the patch's own level as the
  // lowest. With 4 levels, a level 1 patch whose right neighbour is at level 3 gets 3 * 256 + 1 =
  // 769.
  return (((right * lodCount + left) * lodCount + bottom) * lodCount + top) * lodCount + level;
}

}  // namespace

// Column and row give the first vertex, while patchIndex gives the level and neighbours, so the
// three must name the same patch. The index is not checked against the array.
u32 CHeightmapTerrainSceneNode::stitchedVertexIndex(s32 patchColumn, s32 patchRow, s32 patchIndex, s32 x,
                                                    s32 z) const {
  const s32 q = mGrid.QuadsPerPatch;
  const s64 base = s64(patchColumn) * q + s64(patchRow) * q * mGrid.Size;
  return stitchedIndex(SEdgeSnap(mGrid.Patches[static_cast<size_t>(patchIndex)]), base, q, mGrid.PatchSide,
                       mGrid.Size, x, z);
}

// Writes the triangles of the visible patches one after another into the index buffer and sets the
// drawn range to match. Since equal levels and edges give the same pattern, it keeps each pattern
// once, relative to the patch's first vertex, and copies it with the base added. The primitive
// stream is a local copy that has to be set back to take effect.
void CHeightmapTerrainSceneNode::buildIndices() {
  video::CPrimitiveStream primitives = mWorldBuffer->getPrimitiveStream();
  mWrittenIndexCount = 0;
  const video::IBufferPtr& indices = primitives.getIndexBuffer();
  // Without a buffer or patches the range is set to zero, so that no indices from an earlier pass
  // remain in use.
  if (!indices || mGrid.Patches.empty()) {
    primitives.setIndexRange(0, 0);
    mWorldBuffer->setPrimitiveStream(primitives);
    return;
  }
  const bool wide = primitives.getIndexType() == video::EIT_32BIT;
  TBX_ASSERT_MSG(wide || primitives.getIndexType() == video::EIT_16BIT, "terrain indices of type %u",
                 u32(primitives.getIndexType()));
  const SIndexGrid grid{mGrid.QuadsPerPatch, mGrid.PatchSide, mGrid.Size};
  const s32 q = grid.QuadsPerPatch;
  const s32 side = mGrid.PatchesPerSide;
  const s32 lodCount = mGrid.LodCount;
  mStitchRows.resize(2 * static_cast<size_t>(q + 1));

  // Lists made for another grid or index type are dropped.
  SPatchLists& lists = mPatchLists;
  // The stored indices contain row steps of grid.Size, so they hold for one grid layout and index
  // width only. Moving, turning or scaling the terrain leaves them valid.
  if (lists.Size != grid.Size || lists.QuadsPerPatch != q || lists.PatchSide != grid.PatchSide ||
      lists.LodCount != lodCount || lists.Wide != wide) {
    lists = SPatchLists();
    lists.Size = grid.Size;
    lists.QuadsPerPatch = q;
    lists.PatchSide = grid.PatchSide;
    lists.LodCount = lodCount;
    lists.Wide = wide;
    // Outside this range Starts stays empty, and writeAll then writes each patch directly. With 4
    // levels there are 4^5 = 1024 slots, all 0, meaning not yet made.
    if (lodCount >= 1 && lodCount <= MAX_LISTED_LOD_COUNT) {
      s32 slots = 1;
      for (s32 i = 0; i < 5; ++i) slots *= lodCount;
      lists.Starts.assign(static_cast<size_t>(slots), 0);
    }
  }
  // The lists together hold at most what the index buffer holds.
  const size_t room = 6 * size_t(q) * size_t(q) * mGrid.Patches.size();
  // The length of a list of each level.
  u32 listLengths[MAX_LISTED_LOD_COUNT] = {};
  if (!lists.Starts.empty())
    for (s32 level = 0; level < lodCount; ++level) {
      const u32 quads = static_cast<u32>(quadsAlongAt(q, level));
      // With 16 quads a side, level 2 has 4 quads a side and 6 * 4 * 4 = 96 indices. Stitching
      // collapses triangles but does not remove them, so the length depends on the level alone.
      listLengths[level] = 6 * quads * quads;
    }

  // Generic so that the same pass serves both index widths; the type of the mapped pointer and
  // that of the stored lists must agree.
  const auto writeAll = [&](auto* out, auto& listed) {
    using Index = std::remove_pointer_t<decltype(out)>;
    u32 written = 0;
    for (s32 pr = 0; pr < side; ++pr)
      for (s32 pc = 0; pc < side; ++pc) {
        const SHeightmapTerrainPatch& patch = mGrid.Patches[static_cast<size_t>(pr * side + pc)];
        if (patch.LodLevel < 0) continue;
        const s64 base = s64(pc) * q + s64(pr) * q * grid.Size;
        const s32 slot = lists.Starts.empty() ? -1 : patchListSlot(patch, lodCount);
        if (slot < 0) {
          written += writePatchIndices(out + written, patch, base, grid, mStitchRows.data());
          continue;
        }
        const u32 count = listLengths[patch.LodLevel];
        u32& start = lists.Starts[static_cast<size_t>(slot)];
        if (start == 0) {
          // Once the lists would outgrow their room, a new pattern is written directly and its
          // slot stays 0. Lists made earlier remain in use, so the result is the same and only the
          // shortcut is lost.
          if (listed.size() + count > room) {
            written += writePatchIndices(out + written, patch, base, grid, mStitchRows.data());
            continue;
          }
          const size_t at = listed.size();
          listed.resize(at + count);
          // A base of 0 makes the list relative to the patch's first vertex. The list must match
          // listLengths exactly, because later patches copy that many indices from it.
          [[maybe_unused]] const u32 made = writePatchIndices(listed.data() + at, patch, 0, grid, mStitchRows.data());
          TBX_ASSERT(made == count);
          // Stored as the offset plus one, so that the first list, at offset 0, differs from a
          // slot not yet filled. An offset is used because the resize above may move the memory.
          start = static_cast<u32>(at) + 1;
        }
        writeWithBase<Index>(out + written, listed.data() + (start - 1), count, static_cast<u32>(base));
        written += count;
      }
    return written;
  };
  {
    // The scope ends the mapping before the stream is set back. If the buffer cannot be mapped,
    // mWrittenIndexCount keeps the 0 set at the start and the range comes out empty.
    video::SMappedBuffer mapping(indices, video::EBA_WRITE);
    if (void* data = mapping.getData())
      mWrittenIndexCount = wide ? writeAll(static_cast<u32*>(data), lists.Wide32)
                                : writeAll(static_cast<u16*>(data), lists.Narrow);
  }
  primitives.setIndexRange(0, mWrittenIndexCount);
  mWorldBuffer->setPrimitiveStream(primitives);
}

// Draws the whole terrain in one call, with the vertices of mWorldBuffer and the indices that
// buildIndices wrote for this camera. The material comes from mMesh, whose own buffer holds the
// source grid and is not drawn.
void CHeightmapTerrainSceneNode::render(void* context) {
  if (!isTrulyVisible() || m_sceneManager == nullptr || !m_sceneManager->getActiveCamera() ||
      mMesh->getMeshBufferCount() == 0)
    return;
  video::IVideoDriver* driver = m_sceneManager->getVideoDriver();
  if (driver == nullptr) return;
  // The vertices already include position, rotation and scale, so any transform left from another
  // node must be replaced by the identity.
  driver->setTransform(video::ETS_WORLD, core::matrix4());
  if (renderArgumentFromContext(context) == 0) return;
  driver->setMaterial(mMesh->getMaterial(0), mMesh->getMaterialVertexAttributeMap(0));
  driver->drawMeshBuffer(mWorldBuffer);
}

video::CMaterialPtr CHeightmapTerrainSceneNode::getMaterial(u32 index) {
  return index < mMesh->getMeshBufferCount() ? mMesh->getMaterial(index) : nullptr;
}

// ---- attributes and cloning ----

void CHeightmapTerrainSceneNode::serializeAttributes(io::CAttributes* out,
                                                     const io::SAttributeExchangeOptions* options) const {
  if (out == nullptr) return;
  ISceneNode::serializeAttributes(out, options);
  out->addString("Heightmap", mHeightmapName.c_str());
  out->addFloat("TextureScale1", mTextureScale1);
  out->addFloat("TextureScale2", mTextureScale2);
}

// The heightmap is loaded only when the name is given and differs from the current one. It comes
// before the texture scales, because setTextureScales spreads the coordinates over the size of the
// loaded grid and a load writes fresh coordinates. A file that cannot be opened is logged and the
// current grid stays.
void CHeightmapTerrainSceneNode::deserializeAttributes(io::CAttributes* in,
                                                       const io::SAttributeExchangeOptions* options) {
  if (in == nullptr) return;
  const std::string name = in->getAttributeAsString("Heightmap");
  f32 scale1 = in->getAttributeAsFloat("TextureScale1");
  f32 scale2 = in->getAttributeAsFloat("TextureScale2");
  if (!name.empty() && name != mHeightmapName) {
    io::IReadFilePtr file = mFileSystem ? mFileSystem->createAndOpenFile(name.c_str()) : nullptr;
    if (file)
      buildFromHeightmap(file.get(), video::SColor(255, 255, 255, 255), 0);
    else
      os::logWithHint("could not open heightmap", name.c_str(), ELL_INFORMATION);
  }
  // A scale of 0 would put one texel on the whole terrain, so values within 1e-6 of zero are read
  // as 1.
  if (std::fabs(scale1) <= 1e-6f) scale1 = 1.0f;
  if (std::fabs(scale2) <= 1e-6f) scale2 = 1.0f;
  if (std::fabs(scale1 - mTextureScale1) > 1e-6f || std::fabs(scale2 - mTextureScale2) > 1e-6f)
    setTextureScales(scale1, scale2);
  ISceneNode::deserializeAttributes(in, options);
}

// The copy loads its heights again from the named file instead of copying vertices. If there is no
// name or the file does not open, it has no grid but still receives the texture scales and
// materials.
ISceneNodePtr CHeightmapTerrainSceneNode::clone() {
  CHeightmapTerrainSceneNodePtr copy(new CHeightmapTerrainSceneNode(
      mFileSystem, getID(), mWorldBuffer->getVertexStreams()->getAttributeMask(), 4, 17, mGrid.Position,
      mGrid.Rotation, mGrid.Scale));
  copy->cloneMembers(*this);
  io::IReadFilePtr file =
      mFileSystem && !mHeightmapName.empty() ? mFileSystem->createAndOpenFile(mHeightmapName.c_str()) : nullptr;
  if (file) {
    // The copy reaches the video driver through this node's scene manager
    // only while it loads; it stays unattached.
    copy->m_sceneManager = m_sceneManager;
    copy->buildFromHeightmap(file.get(), video::SColor(255, 255, 255, 255), 0);
    copy->m_sceneManager = nullptr;
  }
  // Has to follow the load, which writes coordinates from 0 to 1 into the copy's drawn buffer.
  copy->setTextureScales(mTextureScale1, mTextureScale2);
  const u32 count = std::min(mMesh->getMeshBufferCount(), copy->mMesh->getMeshBufferCount());
  for (u32 i = 0; i < count; ++i)
    if (mMesh->getMeshBuffer(i) != nullptr && copy->mMesh->getMeshBuffer(i) != nullptr)
      copy->mMesh->setMaterial(i, mMesh->getMaterial(i), mMesh->getMaterialVertexAttributeMap(i));
  return copy;
}

}  // namespace orvane::scene
