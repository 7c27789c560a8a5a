// The grid node: the fixed grid, the view grid that follows the camera, and
// drawing them as one line list.
#include "Orvane/SceneNodes/GridSceneNode.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Orvane/MainOrvaneDevice.h"
#include "Orvane/SceneNodes/EditorNodeGeometry.h"
#include "orvane/core/plane3d.h"
#include "orvane/os.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/video/CMaterialRendererManager.h"
#include "orvane/video/IVideoDriver.h"

using orvane::s64;
using orvane::u32;
using orvane::u64;
using orvane::core::vector3df;
using orvane::video::SColor;

// The lines of one build: two families of segments, each vertex pair one
// colour, written straight into the block the vertex buffer takes over.
struct CGridSceneNode::SLineFamilies {
  // The capacity counts vertices, two per line. The memory is left uninitialised, so just the
  // first Count vertices are meaningful. Vertices is computed from Block, which works because
  // Block is declared, and so initialised, first.
  explicit SLineFamilies(u64 capacity)
      : Block(new orvane::u8[capacity * sizeof(SColoredVertex)]),
        Vertices(reinterpret_cast<SColoredVertex*>(Block)) {}
  // A copy would share the block and delete it twice.
  SLineFamilies(const SLineFamilies&) = delete;
  SLineFamilies& operator=(const SLineFamilies&) = delete;
  ~SLineFamilies() { delete[] Block; }

  // Has no bounds check: the builder must have counted its lines correctly when it chose the
  // capacity.
  void Line(const vector3df& from, const vector3df& to, SColor color) {
    Vertices[Count++] = SColoredVertex{from, color};
    Vertices[Count++] = SColoredVertex{to, color};
  }
  // The block for the buffer to own; the lines keep none.
  orvane::u8* Release() {
    // Vertices still points into the released block, so no line may be added after this. The
    // destructor then deletes a null pointer, which does nothing.
    orvane::u8* block = Block;
    Block = nullptr;
    return block;
  }

  orvane::u8* Block;
  SColoredVertex* Vertices;
  u64 Count = 0;
  // Filled in by the builder before Upload(), which passes it on to the node.
  orvane::core::aabbox3df Box;
};

namespace {

// Cell and group sizes are used as divisors, so 0 is raised to 1.
u32 AtLeastOne(u32 value) { return value == 0 ? 1 : value; }

// The remainder in 0 .. divisor - 1, also for negative values.
s64 PositiveRemainder(s64 value, s64 divisor) {
  // C++ remainders take the sign of the value: -3 % 10 is -3, which becomes 7 here.
  const s64 remainder = value % divisor;
  return remainder < 0 ? remainder + divisor : remainder;
}

}  // namespace

CGridSceneNode::CGridSceneNode(orvane::s32 id)
    : orvane::scene::ISceneNode(id, vector3df(0.0f, 0.0f, 0.0f), orvane::core::quaternion(0.0f, 0.0f, 0.0f, 1.0f),
                                vector3df(1.0f, 1.0f, 1.0f)),
      m_unitScale(1.0f),
      m_cellSize(1),
      m_size(0),
      m_groupSize(1),
      m_box(vector3df(0.0f, 0.0f, 0.0f)),
      m_hideSmallCells(false),
      m_showFull(false),
      m_reportedTooLarge(false),
      m_primitives(0, 0, orvane::video::EPT_LINES) {}

CGridSceneNode::~CGridSceneNode() {
  m_streams = nullptr;
  m_vertices = nullptr;
  m_primitives = orvane::video::CPrimitiveStream();
  m_material = nullptr;
}

// Creates the material and the buffers that the other setters rely on. Until this has run with a
// video driver, they store their value and BuildGrid() returns at once. Calling it also puts the
// unit scale back to 1.
void CGridSceneNode::SetGrid(u32 cellSize, u32 size, SColor subdivisionColor, u32 groupSize, SColor groupColor) {
  m_cellSize = AtLeastOne(cellSize);
  m_size = size;
  m_subdivisionColor = subdivisionColor;
  m_groupSize = AtLeastOne(groupSize);
  m_groupColor = groupColor;
  m_unitScale = 1.0f;
  orvane::video::IVideoDriver* driver = m_sceneManager != nullptr ? m_sceneManager->getVideoDriver() : nullptr;
  if (driver != nullptr) {
    setMaterial(driver->getMaterialRendererManager()->createMaterialInstance(
        driver, orvane::video::EBMR_UNLIT_NON_TEXTURED, 0, "Unlit Non Textured"));
    // Zero vertices, because Upload() supplies a complete block for each build.
    m_streams = CreateColoredVertexStreams(*driver, 0, m_vertices);
  }
  BuildGrid();
}

void CGridSceneNode::SetCellSize(u32 cellSize) {
  m_cellSize = AtLeastOne(cellSize);
  BuildGrid();
}

void CGridSceneNode::SetSize(u32 size) {
  m_size = size;
  BuildGrid();
}

void CGridSceneNode::SetGroupSize(u32 groupSize) {
  m_groupSize = AtLeastOne(groupSize);
  BuildGrid();
}

void CGridSceneNode::SetUnitScale(float unitScale) {
  // Written as a negated comparison so that NaN is refused too. A refused value keeps the old
  // scale and the old lines.
  if (!(unitScale > 0.0f) || !std::isfinite(unitScale)) return;
  m_unitScale = unitScale;
  BuildGrid();
}

void CGridSceneNode::SetShowFull(bool showFull) {
  m_showFull = showFull;
  // The view grid moved the node to the middle of what the camera saw; the
  // fixed grid's centre lines belong on the origin.
  if (!showFull && getPosition() != vector3df(0.0f, 0.0f, 0.0f)) {
    setPosition(vector3df(0.0f, 0.0f, 0.0f));
    updateAbsoluteTransformation();
  }
  // Also builds the fixed grid when the view grid is switched on; it stays until the next
  // registration replaces it.
  BuildGrid();
}

void CGridSceneNode::SetHideSmallCells(bool hide) {
  m_hideSmallCells = hide;
  BuildGrid();
}

void CGridSceneNode::setBoundingBox(const orvane::core::aabbox3df& box) {
  m_box = box;
  raiseFlags(orvane::scene::ESNF_BOX_DIRTY);
}

void CGridSceneNode::ReportTooLarge() {
  // The view grid is rebuilt at each registration, so without the flag a camera at the horizon
  // would log a warning every time.
  if (m_reportedTooLarge) return;
  m_reportedTooLarge = true;
  orvane::os::logf(orvane::ELL_WARNING,
                   "The grid would need more than %llu vertices: its previous lines are kept.",
                   static_cast<unsigned long long>(MAX_VERTICES));
}

// Hands the block to the vertex buffer and brings the stream's vertex count, the primitive range
// and the bounding box into line with it. The builders have already checked the count against
// MAX_VERTICES.
bool CGridSceneNode::Upload(SLineFamilies& lines) {
  const u64 count = lines.Count;
  const u32 bytes = static_cast<u32>(count * sizeof(SColoredVertex));
  m_vertices->reset(bytes, lines.Release(), true);
  m_streams->setVertexCount(static_cast<u32>(count));
  m_primitives = orvane::video::CPrimitiveStream(0, static_cast<u32>(count), orvane::video::EPT_LINES);
  setBoundingBox(lines.Box);
  return true;
}

// Builds a square grid centred on the node. With cell size 10, size 20, group size 5 and scale 1,
// the extent is 200 and the 20 intervals give 21 lines each way from -100 to 100, 84 vertices in
// total. Hiding small cells makes the step 50, leaving 4 intervals and 20 vertices.
void CGridSceneNode::BuildGrid() {
  if (!m_vertices || !m_streams) return;
  const u64 group = AtLeastOne(m_groupSize);
  // The products are formed in 64 bits, since two 32-bit factors can exceed 32 bits.
  const u64 step = u64(AtLeastOne(m_cellSize)) * (m_hideSmallCells ? group : 1);
  const u64 extent = u64(AtLeastOne(m_cellSize)) * m_size;
  const u64 intervals = extent / step;
  // There are intervals + 1 lines in each of two directions, with two vertices a line. The test
  // comes before the allocation, so a refused grid leaves the previous one in use.
  if (4 * intervals + 4 > MAX_VERTICES) {
    ReportTooLarge();
    return;
  }
  const double half = static_cast<double>(extent) * m_unitScale / 2;
  const double stepWorld = static_cast<double>(step) * m_unitScale;
  const u64 centre = intervals / 2;
  const float h = static_cast<float>(half);

  SLineFamilies lines(4 * intervals + 4);
  const auto colorOf = [&](u64 i) {
    // Tested first, so the centre line keeps its colour even where it is also a group line.
    if (i == centre) return CENTRE_COLOR;
    return (i % group != 0 && !m_hideSmallCells) ? m_subdivisionColor : m_groupColor;
  };
  for (u64 i = 0; i <= intervals; ++i) {
    // Each position is computed from its index rather than by adding steps up, so rounding errors
    // do not accumulate across the grid.
    const float y = static_cast<float>(-half + static_cast<double>(i) * stepWorld);
    lines.Line(vector3df(-h, y, 0.0f), vector3df(h, y, 0.0f), colorOf(i));
  }
  for (u64 i = 0; i <= intervals; ++i) {
    const float x = static_cast<float>(-half + static_cast<double>(i) * stepWorld);
    lines.Line(vector3df(x, -h, 0.0f), vector3df(x, h, 0.0f), colorOf(i));
  }
  // The lines lie flat at Z = 0; half a unit either way gives the box some thickness.
  lines.Box = orvane::core::aabbox3df(-h, -h, -0.5f, h, h, 0.5f);
  Upload(lines);
}

// Finds the part of the Z = 0 plane seen through the viewport corners, picks a cell size that
// suits the zoom, and moves the node to the middle of that area. Each early return keeps the
// previous lines and position.
void CGridSceneNode::BuildViewGrid() {
  CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton();
  if (device == nullptr || !device->GetSceneManager() || device->GetVideoDriver() == nullptr) return;
  if (!m_vertices || !m_streams) return;
  orvane::scene::CSceneManager& scene = *device->GetSceneManager();
  const orvane::scene::CCameraSceneNodePtr& camera = scene.getActiveCamera();
  if (!camera) return;
  const orvane::core::rect<orvane::s32> viewport = device->GetVideoDriver()->getViewPort();
  const orvane::s32 width = viewport.getWidth();
  const orvane::s32 height = viewport.getHeight();
  const orvane::core::position2di corners[4] = {{0, 0}, {width, 0}, {0, height}, {width, height}};

  const orvane::core::plane3df ground(vector3df(0.0f, 0.0f, 0.0f), vector3df(0.0f, 0.0f, 1.0f));
  // Started the wrong way round so that the first hit replaces them. If no corner hits the plane,
  // the minimum stays above the maximum and the range test below refuses the build.
  double minX = std::numeric_limits<float>::max(), minY = minX;
  double maxX = std::numeric_limits<float>::lowest(), maxY = maxX;
  vector3df points[4];
  vector3df point(0.0f, 0.0f, 0.0f);
  for (int k = 0; k < 4; ++k) {
    const orvane::core::line3df ray = scene.getSceneCollisionManager()->getRayFromScreen(corners[k], camera.get());
    vector3df hit;
    if (ground.getIntersectionWithLine(ray.start, ray.end - ray.start, hit)) {
      point = hit;
      minX = std::min<double>(minX, hit.X);
      minY = std::min<double>(minY, hit.Y);
      maxX = std::max<double>(maxX, hit.X);
      maxY = std::max<double>(maxY, hit.Y);
    }
    // A corner that misses the plane repeats the previous hit, or the origin if there was none,
    // and does not widen the range.
    points[k] = point;
  }
  // Distance on the ground between the first two corners, which span the viewport's width. It is 0
  // when neither hits, and the cell size is then not adapted.
  const double seenWidth = (points[0] - points[1]).getLength();

  bool hide = m_hideSmallCells;
  SColor subdivision = m_subdivisionColor;
  SColor groupColor = m_groupColor;
  const u64 group = AtLeastOne(m_groupSize);
  double step = static_cast<double>(AtLeastOne(m_cellSize)) * (hide ? group : 1);
  const double sub = static_cast<double>(m_unitScale) / group;
  if (seenWidth > 0.0) {
    const double m = group > 1 ? static_cast<double>(group) : 4.0;
    // Smallest spacing aimed for, in pixels: a group of 10 gives 36 * 0.5 + 4 = 22, and a group of
    // 1 counts as 4 and gives 10.
    const double targetPixels = (4 * m - 4) * 0.5 + 4;
    const double pixelsPerUnit = width / seenWidth;
    const double level = std::trunc(targetPixels / (pixelsPerUnit * sub * step));
    // Checked before the cast, because converting a double that is not finite or does not fit the
    // integer type is undefined.
    if (!std::isfinite(level) || level > static_cast<double>(std::numeric_limits<u32>::max())) {
      ReportTooLarge();
      return;
    }
    u64 whole = level > 0 ? static_cast<u64>(level) : 0;
    // Rounds down to a multiple of the group size, so coarse lines fall on former group lines.
    // With a group of 10, a cell of 10 units and 1000 pixels showing 16000 units, a cell is 0.625
    // pixels wide, the level is 35 and the factor 30. A level of 7 rounds to 0 and is raised to 1,
    // the normal cell.
    whole = (whole / group) * group;
    if (whole < 1) whole = 1;
    if (whole > 1) {
      subdivision = COARSE_SUBDIVISION_COLOR;
      groupColor = COARSE_GROUP_COLOR;
      // The enlarged cells are told apart by colour again, even if small cells are hidden.
      hide = false;
    }
    step *= static_cast<double>(whole);
  }
  const double cell = step * sub;
  // Line numbers count cells from the world origin, rounded towards zero: a range of -37 to 52
  // with cells of 10 gives lines -3 to 5.
  const double firstX = std::trunc(minX / cell), lastX = std::trunc(maxX / cell);
  const double firstY = std::trunc(minY / cell), lastY = std::trunc(maxY / cell);
  // Camera at the horizon: the area seen has no bound.
  const double spanCells = (lastX - firstX) + (lastY - firstY);
  // The negated comparisons also catch NaN. The vertex count is two per line: X from -3 to 5 and Y
  // from 0 to 4 give a span of 12, so 14 lines and 28 vertices.
  if (!std::isfinite(spanCells) || !(lastX >= firstX) || !(lastY >= firstY) ||
      2 * (spanCells + 1) + 2 > static_cast<double>(MAX_VERTICES)) {
    ReportTooLarge();
    return;
  }

  setPosition(vector3df(static_cast<float>((firstX + lastX) * cell / 2), static_cast<float>((firstY + lastY) * cell / 2),
                        0.0f));
  updateAbsoluteTransformation();
  const double halfX = (lastX - firstX) * cell / 2;
  const double halfY = (lastY - firstY) * cell / 2;
  const auto colorOf = [&](s64 i) {
    // Colours go by the world line number, so they stay on the same ground lines while the camera
    // moves, and 0 marks the world axis.
    if (i == 0) return CENTRE_COLOR;
    return (PositiveRemainder(i, static_cast<s64>(group)) != 0 && !hide) ? subdivision : groupColor;
  };
  const s64 first[2] = {static_cast<s64>(firstX), static_cast<s64>(firstY)};
  const s64 last[2] = {static_cast<s64>(lastX), static_cast<s64>(lastY)};
  // Two vertices for each line of either family.
  SLineFamilies lines(static_cast<u64>(2 * ((last[0] - first[0] + 1) + (last[1] - first[1] + 1))));
  const float hx = static_cast<float>(halfX);
  const float hy = static_cast<float>(halfY);
  for (s64 i = first[0]; i <= last[0]; ++i) {
    const float x = static_cast<float>(-halfX + static_cast<double>(i - first[0]) * cell);
    lines.Line(vector3df(x, -hy, 0.0f), vector3df(x, hy, 0.0f), colorOf(i));
  }
  for (s64 j = first[1]; j <= last[1]; ++j) {
    const float y = static_cast<float>(-halfY + static_cast<double>(j - first[1]) * cell);
    lines.Line(vector3df(-hx, y, 0.0f), vector3df(hx, y, 0.0f), colorOf(j));
  }
  lines.Box = orvane::core::aabbox3df(-hx, -hy, -0.5f, hx, hy, 0.5f);
  Upload(lines);
}

bool CGridSceneNode::onRegisterSceneNode(void* context) {
  if (isTrulyVisible() && m_sceneManager != nullptr) {
    orvane::video::CMaterialPtr material = m_material;
    m_sceneManager->drawNodeBuffer(this, nullptr, material, 0, orvane::scene::ESNRP_BY_MATERIAL, nullptr,
                                   orvane::scene::NO_LAYER_OVERRIDE);
  }
  // Runs after the node is queued, yet render() reads the streams and primitives at the time it is
  // called, so a later render() draws the new lines.
  if (m_showFull) BuildViewGrid();
  return orvane::scene::ISceneNode::onRegisterSceneNode(context);
}

void CGridSceneNode::render(void*) {
  orvane::video::IVideoDriver* driver = m_sceneManager != nullptr ? m_sceneManager->getVideoDriver() : nullptr;
  // The primitive count is 0 until a first build has been uploaded.
  if (driver == nullptr || !m_streams || m_primitives.getCount() == 0) return;
  driver->setMaterial(getMaterial(0));
  driver->setTransform(orvane::video::ETS_WORLD, getAbsoluteTransformation());
  driver->drawPrimitives(m_streams.get(), m_primitives);
}
