// The navigation-space node: cell markers and the lattice built in one pass
// each into arrays the buffers take over, registration of both passes and
// drawing of the lattice with the driver's polygon mode turned to lines.
#include "Orvane/SceneNodes/NavSpaceSceneNode.h"

#include <cstring>
#include <memory>

#include "LogManager/LogManager.h"
#include "Memory/Memory.h"
#include "Utils/SceneChangeCount.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/video/CMaterialRendererManager.h"
#include "orvane/video/IVideoDriver.h"
#include "tbx/core/assert.h"

using orvane::s32;
using orvane::u32;
using orvane::u8;
using orvane::core::vector3df;
using orvane::video::SColor;

namespace {

// Turns a grid of one-byte cell codes into two sets of geometry, small cubes for the shown cells
// and a line lattice over the whole grid, and draws them with one shared material. Init must come
// first, since it makes the empty streams and buffers that Build later fills. Build counts and
// checks everything before it touches the node, so a refused grid leaves the earlier geometry in
// place. Registration queues the two passes under the buffer numbers below, and render reads that
// number back from its context to choose what to draw.
constexpr u32 kNavSpaceMarkerBuffer = 1;
constexpr u32 kNavSpaceLineBuffer = 2;

// Counter-clockwise seen from outside, relative to a marker's first vertex.
constexpr u32 kNavSpaceMarkerIndices[36] = {1, 0, 2, 2, 0, 3, 6, 4, 5, 7, 4, 6, 4, 0, 1, 5, 4, 1,
                                            5, 1, 2, 6, 5, 2, 6, 2, 3, 7, 6, 3, 4, 3, 0, 7, 3, 4};

// The trailing parentheses zero the bytes. The caller owns the array; Build keeps it in a
// unique_ptr until a buffer is given it.
u8* NavSpaceNewBytes(uint64_t size) { return EDITOR_NEW u8[size](); }

}  // namespace

// Sets an identity transformation and opaque white lines only. Until Init has made the buffers,
// Build returns false and both vertex counts read 0.
CNavSpaceSceneNode::CNavSpaceSceneNode(s32 id)
    : orvane::scene::ISceneNode(id, vector3df(0.0f, 0.0f, 0.0f),
                                orvane::core::quaternion(0.0f, 0.0f, 0.0f, 1.0f),
                                vector3df(1.0f, 1.0f, 1.0f)),
      m_lineColor(255, 255, 255, 255) {}

// Releases the references in reverse order of declaration, which is also the order in which the
// members would be destroyed: buffers, then streams, then the material.
CNavSpaceSceneNode::~CNavSpaceSceneNode() {
  m_lineIndices = nullptr;
  m_markerIndices = nullptr;
  m_lineVertices = nullptr;
  m_markerVertices = nullptr;
  m_lineStreams = nullptr;
  m_markerStreams = nullptr;
  m_material = nullptr;
}

// Build calls this both to count the shown cells and to fill them, so the two passes agree on
// which cells get a marker. On false the colour argument is left untouched.
bool CNavSpaceSceneNode::GetCodeColor(uint8_t code, SColor& color) {
  static const SColor kColors[7] = {
      SColor(63, 0, 127, 0),  SColor(255, 204, 204, 0),   SColor(255, 127, 0, 0),  SColor(0, 0, 0, 0),
      SColor(255, 0, 0, 127), SColor(255, 204, 204, 127), SColor(255, 127, 0, 127)};
  // Code 3 has an entry in the table only to keep the later codes at their own index; it is turned
  // away here together with everything from 7 up.
  if (code == 3 || code >= 7) return false;
  color = kColors[code];
  return true;
}

// Calling this again replaces the buffers with empty ones, so the geometry is gone until the next
// Build.
void CNavSpaceSceneNode::Init(bool translucent) {
  orvane::video::IVideoDriver* driver =
      m_sceneManager != nullptr ? m_sceneManager->getVideoDriver() : nullptr;
  TBX_ASSERT_MSG(driver != nullptr, "a navigation space node is initialised in a scene with a video driver");
  if (driver == nullptr) return;
  const orvane::video::E_BUILTIN_MATERIAL_RENDERER effect =
      translucent ? orvane::video::EBMR_UNLIT_NON_TEXTURED_BLEND : orvane::video::EBMR_UNLIT_NON_TEXTURED;
  m_material = driver->getMaterialRendererManager()->createMaterialInstance(
      driver, effect, 0, orvane::video::getBuiltinMaterialRendererName(effect));
  // Both streams start with a vertex count of 0, which keeps the node from registering any pass
  // before a Build with shown cells.
  m_markerStreams = CreateColoredVertexStreams(*driver, 0, m_markerVertices);
  m_lineStreams = CreateColoredVertexStreams(*driver, 0, m_lineVertices);
  m_markerIndices = CreateEmptyBuffer(*driver, orvane::video::EBK_INDEX_DATA);
  m_lineIndices = CreateEmptyBuffer(*driver, orvane::video::EBK_INDEX_DATA);
}

bool CNavSpaceSceneNode::Build(const vector3df& origin, float c, uint32_t nx, uint32_t ny, uint32_t nz,
                               const std::vector<uint8_t>& codes) {
  // Every count in 64 bits: a product of three 16-bit sizes, and eight or
  // 36 times it, pass 32 bits.
  const uint64_t cells = uint64_t{nx} * ny * nz;
  // Each lattice line has two vertices of its own. The lines along X number (nz+1)(ny+1), along Y
  // (nz+1)(nx+1) and along Z (ny+1)(nx+1); the first two share the factor nz+1. One cell gives 2 *
  // (2 * 4 + 4) = 24 vertices, the 12 edges of a cube.
  const uint64_t lines =
      2 * ((uint64_t{nz} + 1) * (uint64_t{nx} + ny + 2) + (uint64_t{nx} + 1) * (uint64_t{ny} + 1));
  if (cells > MAX_CELLS) {
    EditorLogWarning(wxString::Format("Navigation space of %u x %u x %u cells not shown: at most %llu cells.",
                                      nx, ny, nz, static_cast<unsigned long long>(MAX_CELLS)));
    return false;
  }
  // Must precede the counting loop, which reads one code for each cell. Codes beyond the last cell
  // are ignored.
  if (codes.size() < cells) {
    EditorLogWarning(wxString::Format(
        "Navigation space of %u x %u x %u cells not shown: %zu cell codes given.", nx, ny, nz, codes.size()));
    return false;
  }
  uint64_t shown = 0;
  SColor unused;
  for (uint64_t i = 0; i < cells; ++i) shown += GetCodeColor(codes[i], unused) ? 1 : 0;
  // At most 2,097,152 markers pass, for instance a full 128 x 128 x 128 grid. The lattice needs
  // its own test because a long thin grid has few cells but many lines: 4,000,000 x 1 x 1 needs
  // 32,000,016 vertices. These limits also keep the later casts of byte sizes to u32 from losing
  // bits.
  if (8 * shown > MAX_VERTICES || lines > MAX_VERTICES) {
    EditorLogWarning(wxString::Format(
        "Navigation space of %u x %u x %u cells not shown: %llu marker and %llu "
        "lattice vertices pass the %llu that can be drawn.",
        nx, ny, nz, static_cast<unsigned long long>(8 * shown), static_cast<unsigned long long>(lines),
        static_cast<unsigned long long>(MAX_VERTICES)));
    return false;
  }
  // Reached without Init; unlike the refusals above, this one writes no log line.
  if (!m_markerStreams || !m_lineStreams || !m_markerIndices || !m_lineIndices) return false;

  const uint64_t markerVertexCount = 8 * shown;
  const uint64_t markerIndexCount = 36 * shown;
  // All four arrays are allocated and filled before any member changes, and the unique_ptrs free
  // them if a later allocation throws.
  std::unique_ptr<u8[]> markerBytes(NavSpaceNewBytes(markerVertexCount * sizeof(SColoredVertex)));
  std::unique_ptr<u8[]> markerIndexBytes(NavSpaceNewBytes(markerIndexCount * sizeof(u32)));
  auto* markers = reinterpret_cast<SColoredVertex*>(markerBytes.get());
  auto* markerIndices = reinterpret_cast<u32*>(markerIndexBytes.get());
  // Half the edge of a marker, so a cube is a tenth of a cell wide: with cells of 100 it reaches 5
  // to each side of the centre.
  const float h = 0.05f * c;
  const uint64_t layer = uint64_t{nx} * ny;
  u32 written = 0;
  u32* nextIndex = markerIndices;
  // Testing before the decrement lets an unsigned counter run from nz-1 down to 0 and skips an
  // empty dimension. Cells are written last to first: in a 2 x 1 x 1 grid with both shown, x = 1
  // takes vertices 0 to 7 and x = 0 takes 8 to 15.
  for (uint32_t z = nz; z-- > 0;) {
    for (uint32_t y = ny; y-- > 0;) {
      // X runs fastest, then Y, then Z: in a 4 x 3 x 2 grid the cell (1, 2, 1) has its code at 1 *
      // 12 + 2 * 4 + 1 = 21.
      const uint8_t* row = codes.data() + z * layer + uint64_t{y} * nx;
      for (uint32_t x = nx; x-- > 0;) {
        SColor color;
        if (!GetCodeColor(row[x], color)) continue;
        const vector3df m = origin + vector3df(c * (x + 0.5f), c * (y + 0.5f), c * (z + 0.5f));
        SColoredVertex* out = markers + written;
        out[0] = SColoredVertex{m + vector3df(-h, -h, -h), color};
        out[1] = SColoredVertex{m + vector3df(h, -h, -h), color};
        out[2] = SColoredVertex{m + vector3df(h, h, -h), color};
        out[3] = SColoredVertex{m + vector3df(-h, h, -h), color};
        out[4] = SColoredVertex{m + vector3df(-h, -h, h), color};
        out[5] = SColoredVertex{m + vector3df(h, -h, h), color};
        out[6] = SColoredVertex{m + vector3df(h, h, h), color};
        out[7] = SColoredVertex{m + vector3df(-h, h, h), color};
        // The table counts from the marker's first vertex, so written may only advance after the
        // indices are out.
        for (u32 index : kNavSpaceMarkerIndices) *nextIndex++ = written + index;
        written += 8;
      }
    }
  }

  std::unique_ptr<u8[]> lineBytes(NavSpaceNewBytes(lines * sizeof(SColoredVertex)));
  std::unique_ptr<u8[]> lineIndexBytes(NavSpaceNewBytes(lines * sizeof(u32)));
  auto* lattice = reinterpret_cast<SColoredVertex*>(lineBytes.get());
  auto* latticeIndices = reinterpret_cast<u32*>(lineIndexBytes.get());
  u32 l = 0;
  // Vertices are not shared between lines, so each index equals the position of its vertex.
  const auto line = [&](const vector3df& from, const vector3df& to) {
    lattice[l] = SColoredVertex{from, m_lineColor};
    latticeIndices[l] = l;
    ++l;
    lattice[l] = SColoredVertex{to, m_lineColor};
    latticeIndices[l] = l;
    ++l;
  };
  const vector3df extent(c * nx, c * ny, c * nz);
  // The bounds are inclusive because n cells have n + 1 borders. Coordinates are multiplied out
  // from the origin, not summed step by step, so rounding errors do not pile up along the grid.
  for (uint32_t k = 0; k <= nz; ++k)
    for (uint32_t j = 0; j <= ny; ++j) {
      const float y = origin.Y + c * j;
      const float z = origin.Z + c * k;
      line(vector3df(origin.X, y, z), vector3df(origin.X + extent.X, y, z));
    }
  for (uint32_t k = 0; k <= nz; ++k)
    for (uint32_t i = 0; i <= nx; ++i) {
      const float x = origin.X + c * i;
      const float z = origin.Z + c * k;
      line(vector3df(x, origin.Y, z), vector3df(x, origin.Y + extent.Y, z));
    }
  for (uint32_t j = 0; j <= ny; ++j)
    for (uint32_t i = 0; i <= nx; ++i) {
      const float x = origin.X + c * i;
      const float y = origin.Y + c * j;
      line(vector3df(x, y, origin.Z), vector3df(x, y, origin.Z + extent.Z));
    }
  // The arrays were sized from the counts above; a change to the loops, the index table or the
  // line formula has to keep all of them in step.
  TBX_ASSERT_MSG(written == markerVertexCount && nextIndex == markerIndices + markerIndexCount && l == lines,
                 "navigation space geometry of the sizes counted");

  // The box spans the whole grid, not just the shown cells, and setting it also reports the scene
  // change.
  setBoundingBox(orvane::core::aabbox3df(origin, origin + extent));
  m_markerStreams->setVertexCount(static_cast<u32>(markerVertexCount));
  m_lineStreams->setVertexCount(static_cast<u32>(lines));
  // release() ends the unique_ptr's ownership in the same call that hands the array to the buffer,
  // so it is not freed twice.
  GiveBufferData(m_markerVertices, markerBytes.release(),
                 static_cast<u32>(markerVertexCount * sizeof(SColoredVertex)));
  GiveBufferData(m_markerIndices, markerIndexBytes.release(),
                 static_cast<u32>(markerIndexCount * sizeof(u32)));
  GiveBufferData(m_lineVertices, lineBytes.release(), static_cast<u32>(lines * sizeof(SColoredVertex)));
  GiveBufferData(m_lineIndices, lineIndexBytes.release(), static_cast<u32>(lines * sizeof(u32)));
  return true;
}

// The colour is stored first, so it reaches the next Build even when there is no lattice to
// recolour yet.
void CNavSpaceSceneNode::SetLineColor(SColor color) {
  m_lineColor = color;
  if (!m_lineVertices) return;
  auto* vertices = static_cast<SColoredVertex*>(m_lineVertices->getData());
  if (vertices == nullptr) return;
  const u32 count = m_lineVertices->getSize() / sizeof(SColoredVertex);
  for (u32 i = 0; i < count; ++i) vertices[i].Color = color;
}

// Raises the dirty flag and notes a scene change on every call, even when the box is the same as
// before.
void CNavSpaceSceneNode::setBoundingBox(const orvane::core::aabbox3df& box) {
  m_box = box;
  raiseFlags(orvane::scene::ESNF_BOX_DIRTY);
  NoteSceneChange();
}

// The element count comes from the buffer's size in bytes, and a node without buffers yields an
// empty vector.
std::vector<SColoredVertex> CNavSpaceSceneNode::GetMarkerVertices() const {
  return ReadBufferValues<SColoredVertex>(
      m_markerVertices, m_markerVertices ? m_markerVertices->getSize() / u32(sizeof(SColoredVertex)) : 0);
}
std::vector<u32> CNavSpaceSceneNode::GetMarkerIndices() const {
  return ReadBufferValues<u32>(m_markerIndices,
                               m_markerIndices ? m_markerIndices->getSize() / u32(sizeof(u32)) : 0);
}
std::vector<SColoredVertex> CNavSpaceSceneNode::GetLineVertices() const {
  return ReadBufferValues<SColoredVertex>(
      m_lineVertices, m_lineVertices ? m_lineVertices->getSize() / u32(sizeof(SColoredVertex)) : 0);
}
std::vector<u32> CNavSpaceSceneNode::GetLineIndices() const {
  return ReadBufferValues<u32>(m_lineIndices,
                               m_lineIndices ? m_lineIndices->getSize() / u32(sizeof(u32)) : 0);
}
// Reads the count that Build set on the stream, not the size of the buffer.
u32 CNavSpaceSceneNode::GetMarkerVertexCount() const {
  return m_markerStreams ? m_markerStreams->getVertexCount() : 0;
}
u32 CNavSpaceSceneNode::GetLineVertexCount() const {
  return m_lineStreams ? m_lineStreams->getVertexCount() : 0;
}

bool CNavSpaceSceneNode::onRegisterSceneNode(void* context) {
  orvane::scene::CSceneManager* scene = getSceneManager();
  // A grid without any shown cell queues neither pass, although Build has made its lattice.
  if (GetMarkerVertexCount() != 0 && scene != nullptr) {
    for (u32 buffer : {kNavSpaceMarkerBuffer, kNavSpaceLineBuffer}) {
      orvane::video::CMaterialPtr material = m_material;
      scene->drawNodeBuffer(this, nullptr, material, buffer, orvane::scene::ESNRP_BY_MATERIAL, nullptr,
                            orvane::scene::NO_LAYER_OVERRIDE);
    }
  }
  return orvane::scene::ISceneNode::onRegisterSceneNode(context);
}

void CNavSpaceSceneNode::render(void* context) {
  orvane::video::IVideoDriver* driver =
      m_sceneManager != nullptr ? m_sceneManager->getVideoDriver() : nullptr;
  if (driver == nullptr || !m_markerStreams || !m_lineStreams) return;
  const u32 buffer = orvane::scene::renderArgumentFromContext(context);
  driver->setTransform(orvane::video::ETS_WORLD, getAbsoluteTransformation());
  driver->setMaterial(m_material);
  // The size is in bytes and an index takes four, so one marker's 144 bytes give 36 indices.
  if ((buffer == 0 || buffer == kNavSpaceMarkerBuffer) && m_markerIndices->getSize() > 0)
    driver->drawPrimitives(
        m_markerStreams.get(),
        orvane::video::CPrimitiveStream(m_markerIndices, 0, m_markerIndices->getSize() / 4, 0,
                                        m_markerStreams->getVertexCount(), orvane::video::EIT_32BIT,
                                        orvane::video::EPT_TRIANGLES));
  if ((buffer == 0 || buffer == kNavSpaceLineBuffer) && m_lineIndices->getSize() > 0) {
    // The polygon mode belongs to the driver, so it is saved and put back; otherwise later draws
    // would inherit the line mode.
    const u32 mode = driver->getPolygonModeFront();
    driver->setPolygonModeFront(1);
    driver->drawPrimitives(m_lineStreams.get(), orvane::video::CPrimitiveStream(
                                                    m_lineIndices, 0, m_lineIndices->getSize() / 4, 0,
                                                    m_lineStreams->getVertexCount(), orvane::video::EIT_32BIT,
                                                    orvane::video::EPT_LINES));
    driver->setPolygonModeFront(mode);
  }
}
