// The cylinder node: geometry, registration, drawing and triangle collection.
#include "Orvane/SceneNodes/CylinderSceneNode.h"

#include <algorithm>
#include <cmath>

#include "Orvane/SceneNodes/EditorNodeGeometry.h"
#include "Utils/SceneChangeCount.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/video/IVideoDriver.h"
#include "tbx/core/assert.h"

using orvane::s32;
using orvane::u16;
using orvane::u32;
using orvane::u8;
using orvane::core::vector3df;
using orvane::video::SColor;

namespace {
// These match the list + 1 that QueueEditorNodeLists passes when it queues a list, which leaves 0
// free to mean both lists in render(). Change the numbering in both places together.
constexpr u32 kCylinderOpaqueBuffer = 1;
constexpr u32 kCylinderTranslucentBuffer = 2;
constexpr float kCylinderPi = 3.14159265358979f;

// Decides which list a triangle joins: alpha 255 goes to the opaque list, while 254 already counts
// as translucent.
bool Opaque(SColor color) { return color.getAlpha() == 255; }
}  // namespace

// With no sectors, zero index counts and capacities of -1 there is nothing to draw or collect
// until Init() has run.
CCylinderSceneNode::CCylinderSceneNode(s32 id)
    : orvane::scene::ISceneNode(id, vector3df(0.0f, 0.0f, 0.0f), orvane::core::quaternion(0.0f, 0.0f, 0.0f, 1.0f),
                                vector3df(1.0f, 1.0f, 1.0f)),
      m_topMode(0),
      m_bottomMode(0),
      m_sidesMode(0),
      m_collisionType(0),
      m_soundType(0),
      m_closed(false),
      m_radius(0.0f),
      m_height(0.0f),
      m_sectors(0),
      m_enabledSectors(0),
      m_box(vector3df(0.0f, 0.0f, 0.0f)),
      m_vertexCount(0),
      m_indexCounts{0, 0},
      m_capacities{-1, -1, -1} {}

// Releases the streams before the vertex buffer they describe. Left to the members' own
// destructors, the order would be the reverse of their declaration.
CCylinderSceneNode::~CCylinderSceneNode() {
  m_materials[0] = nullptr;
  m_materials[1] = nullptr;
  m_streams = nullptr;
  m_vertices = nullptr;
  m_indices[0] = nullptr;
  m_indices[1] = nullptr;
}

void CCylinderSceneNode::Init() {
  orvane::video::IVideoDriver* driver = m_sceneManager != nullptr ? m_sceneManager->getVideoDriver() : nullptr;
  TBX_ASSERT_MSG(driver != nullptr, "a cylinder node is initialised in a scene with a video driver");
  // Returns with the constructor's values still in place, so the node stays empty.
  if (driver == nullptr) return;
  CreateEditorNodeMaterials(*driver, m_materials);
  m_topColor = SColor(255, 0, 0, 255);
  m_bottomColor = SColor(255, 0, 0, 255);
  m_evenSidesColor = SColor(255, 255, 0, 255);
  m_oddSidesColor = SColor(255, 0, 255, 255);
  m_topMode = m_bottomMode = m_sidesMode = 1;
  m_collisionType = 1;
  m_soundType = 0;
  m_closed = false;
  m_radius = 50.0f;
  m_height = 100.0f;
  m_sectors = 8;
  m_enabledSectors = m_sectors;
  // Forces the fills below to create buffers of the new size, even when Init() runs a second time
  // on a node that already has some.
  m_capacities[0] = m_capacities[1] = m_capacities[2] = -1;
  RefillAll();
  CreateBuffers();
  IWireframeBox::SetSize(2 * m_radius, 2 * m_radius, m_height);
}

SColor CCylinderSceneNode::SectorColor(s32 sector) const {
  return sector % 2 == 0 ? m_evenSidesColor : m_oddSidesColor;
}

// Colours need this full refill because they are stored in the vertices and their alpha also picks
// the list. Changing the top colour from alpha 255 to 128 moves the top triangles from the opaque
// list to the translucent one.
void CCylinderSceneNode::RefillAll() {
  FillVertices();
  FillIndices();
  UpdateBoundingBox();
}

void CCylinderSceneNode::RefillIndices() {
  FillIndices();
  UpdateBoundingBox();
}

// The index lists stay as they are: radius and height move vertices without changing how they are
// joined or which list they belong to.
void CCylinderSceneNode::RefillShape() {
  FillVertices();
  UpdateBoundingBox();
  IWireframeBox::SetSize(2 * m_radius, 2 * m_radius, m_height);
}

void CCylinderSceneNode::SetTopColor(SColor color) {
  m_topColor = color;
  RefillAll();
}

void CCylinderSceneNode::SetBottomColor(SColor color) {
  m_bottomColor = color;
  RefillAll();
}

void CCylinderSceneNode::SetEvenSidesColor(SColor color) {
  m_evenSidesColor = color;
  RefillAll();
}

void CCylinderSceneNode::SetOddSidesColor(SColor color) {
  m_oddSidesColor = color;
  RefillAll();
}

void CCylinderSceneNode::SetTopMode(s32 mode) {
  m_topMode = mode;
  RefillIndices();
}

void CCylinderSceneNode::SetBottomMode(s32 mode) {
  m_bottomMode = mode;
  RefillIndices();
}

void CCylinderSceneNode::SetSidesMode(s32 mode) {
  m_sidesMode = mode;
  RefillIndices();
}

void CCylinderSceneNode::SetEnabledSectors(s32 sectors) {
  // std::clamp needs a lower bound no greater than the upper one, which the inner max guarantees.
  // With 8 sectors, 12 becomes 8 and -1 becomes 0.
  m_enabledSectors = std::clamp(sectors, 0, std::max(m_sectors, 0));
  RefillIndices();
}

void CCylinderSceneNode::SetClosed(bool closed) {
  m_closed = closed;
  RefillIndices();
}

void CCylinderSceneNode::SetRadius(float radius) {
  m_radius = radius;
  RefillShape();
}

void CCylinderSceneNode::SetHeight(float height) {
  m_height = height;
  RefillShape();
}

void CCylinderSceneNode::SetSectors(s32 sectors) {
  // A larger count would need vertex indices beyond 16 bits.
  m_sectors = std::clamp(sectors, 0, MAX_SECTORS);
  // Raising the sector count does not enable the added sectors: going from 8 of 8 to 12 leaves 8
  // of 12, an open wedge.
  m_enabledSectors = std::min(m_enabledSectors, m_sectors);
  // Buffer sizes follow the sector count, so the three buffers are marked for reallocation before
  // the refill.
  m_capacities[0] = m_capacities[1] = m_capacities[2] = -1;
  RefillAll();
}

// Writes the vertices in a fixed layout that FillIndices() repeats: top centre, S top rim points,
// bottom centre, S bottom rim points, then four corners for each side sector. With S = 8 that
// makes 50 vertices: 0, 1 to 8, 9, 10 to 17, and sides from 18 to 49. Rim points are stored again
// for the sides because caps and sides have different colours.
void CCylinderSceneNode::FillVertices() {
  const s32 count = 6 * m_sectors + 2;
  // Set before the early return, so the count can be positive while no buffer exists.
  // CollectTriangles() therefore checks the capacity as well.
  m_vertexCount = count;
  if (count <= 0 || m_sceneManager == nullptr || m_sceneManager->getVideoDriver() == nullptr) return;
  if (m_capacities[0] == -1) {
    m_streams = CreateColoredVertexStreams(*m_sceneManager->getVideoDriver(), static_cast<u32>(count), m_vertices);
    m_capacities[0] = count;
  }
  orvane::video::SMappedBuffer mapping(m_vertices, orvane::video::EBA_WRITE, 0,
                                       static_cast<u32>(count) * sizeof(SColoredVertex));
  auto* out = static_cast<SColoredVertex*>(mapping.getData());
  if (out == nullptr) return;
  const s32 S = m_sectors;
  const auto rim = [&](s32 j, float z) {
    // The modulo brings the last sector's far edge back to angle 0, so it gets exactly the
    // coordinates of the first edge and leaves no rounding gap. S is not 0 here, as the loops that
    // call this do not run without sectors.
    const float angle = static_cast<float>(j % S) * 2.0f * kCylinderPi / static_cast<float>(S);
    return vector3df(m_radius * std::cos(angle), m_radius * std::sin(angle), z);
  };
  out[0] = SColoredVertex{vector3df(0.0f, 0.0f, m_height), m_topColor};
  for (s32 j = 0; j < S; ++j) out[1 + j] = SColoredVertex{rim(j, m_height), m_topColor};
  out[S + 1] = SColoredVertex{vector3df(0.0f, 0.0f, 0.0f), m_bottomColor};
  for (s32 j = 0; j < S; ++j) out[S + 2 + j] = SColoredVertex{rim(j, 0.0f), m_bottomColor};
  for (s32 i = 0; i < S; ++i) {
    // Corner order is top near, top far, bottom far, bottom near, where near is the edge at the
    // sector's smaller angle. FillIndices() depends on it.
    const s32 b = 2 * S + 2 + 4 * i;
    const SColor color = SectorColor(i);
    out[b] = SColoredVertex{rim(i, m_height), color};
    out[b + 1] = SColoredVertex{rim(i + 1, m_height), color};
    out[b + 2] = SColoredVertex{rim(i + 1, 0.0f), color};
    out[b + 3] = SColoredVertex{rim(i, 0.0f), color};
  }
}

// Rebuilds both lists from the modes, colours and enabled sectors, using the vertex numbering of
// FillVertices(). Disabled sectors keep their vertices and are simply not indexed, which is why
// changing the enabled count needs no vertex refill.
void CCylinderSceneNode::FillIndices() {
  // Room for the worst case in one list: each sector has one triangle per cap and two for its
  // side, doubled by mode 3, so 8 triangles or 24 indices. The closing walls add up to 24 more,
  // but they exist only when at least one sector is disabled. With 7 of 8 sectors, 168 + 24 = 192
  // = 24 * 8.
  const s32 capacity = 24 * m_sectors;
  // Cleared ahead of the early returns, so a failed mapping leaves empty lists rather than counts
  // that refer to old contents.
  m_indexCounts[0] = m_indexCounts[1] = 0;
  if (capacity < 1 || m_sceneManager == nullptr || m_sceneManager->getVideoDriver() == nullptr) return;
  for (int list = 0; list < 2; ++list) {
    if (m_capacities[1 + list] != -1) continue;
    m_indices[list] = CreateIndexBuffer(*m_sceneManager->getVideoDriver(), static_cast<u32>(capacity));
    m_capacities[1 + list] = capacity;
  }
  orvane::video::SMappedBuffer opaque(m_indices[0], orvane::video::EBA_WRITE, 0,
                                      static_cast<u32>(capacity) * sizeof(u16));
  orvane::video::SMappedBuffer translucent(m_indices[1], orvane::video::EBA_WRITE, 0,
                                           static_cast<u32>(capacity) * sizeof(u16));
  u16* lists[2] = {static_cast<u16*>(opaque.getData()), static_cast<u16*>(translucent.getData())};
  if (lists[0] == nullptr || lists[1] == nullptr) return;
  const auto triangle = [&](bool toOpaque, s32 a, s32 b, s32 c) {
    const int list = toOpaque ? LIST_OPAQUE : LIST_TRANSLUCENT;
    lists[list][m_indexCounts[list]++] = static_cast<u16>(a);
    lists[list][m_indexCounts[list]++] = static_cast<u16>(b);
    lists[list][m_indexCounts[list]++] = static_cast<u16>(c);
  };
  const auto inward = [](s32 mode) { return mode == 2 || mode == 3; };
  const auto outward = [](s32 mode) { return mode == 1 || mode == 3; };
  const s32 S = m_sectors;
  const s32 E = m_enabledSectors;
  if (m_topMode != 0) {
    for (s32 i = 0; i < E; ++i) {
      const s32 v = 1 + i;
      // After the last sector of a full cylinder the next rim point is the first one again: with S
      // = 8, i = 7 joins vertex 8 to vertex 1.
      const s32 n = i == S - 1 ? 1 : v + 1;
      if (inward(m_topMode)) triangle(Opaque(m_topColor), 0, n, v);
      if (outward(m_topMode)) triangle(Opaque(m_topColor), 0, v, n);
    }
  }
  if (m_bottomMode != 0) {
    const s32 c = S + 1;
    for (s32 i = 0; i < E; ++i) {
      const s32 v = S + 2 + i;
      const s32 n = i == S - 1 ? S + 2 : v + 1;
      if (inward(m_bottomMode)) triangle(Opaque(m_bottomColor), c, v, n);
      // The corner order is the mirror of the top cap's, because this cap faces down.
      if (outward(m_bottomMode)) triangle(Opaque(m_bottomColor), c, n, v);
    }
  }
  for (s32 i = 0; i < E; ++i) {
    const s32 b = 2 * S + 2 + 4 * i;
    const bool opaqueSide = Opaque(SectorColor(i));
    if (inward(m_sidesMode)) triangle(opaqueSide, b, b + 1, b + 2);
    if (outward(m_sidesMode)) triangle(opaqueSide, b, b + 2, b + 1);
    if (inward(m_sidesMode)) triangle(opaqueSide, b + 2, b + 3, b);
    if (outward(m_sidesMode)) triangle(opaqueSide, b + 2, b, b + 3);
  }
  // A full cylinder has no cut to close, and with no enabled sector there is nothing to close.
  if (m_closed && E > 0 && E < S) {
    // A wall borrows vertices from both cap centres and a side sector, so it blends three colours
    // and is opaque only if all three are.
    const bool caps = Opaque(m_topColor) && Opaque(m_bottomColor);
    // The wall at the end of the last enabled sector uses that sector's far corners, b + 1 and b +
    // 2. Walls follow the sides' mode, so hidden sides hide them too.
    s32 b = 2 * S + 2 + 4 * (E - 1);
    bool wallOpaque = caps && Opaque(SectorColor(E - 1));
    if (inward(m_sidesMode)) triangle(wallOpaque, b + 1, 0, b + 2);
    if (outward(m_sidesMode)) triangle(wallOpaque, b + 1, b + 2, 0);
    if (inward(m_sidesMode)) triangle(wallOpaque, 0, S + 1, b + 2);
    if (outward(m_sidesMode)) triangle(wallOpaque, 0, b + 2, S + 1);
    // The wall at angle 0 uses the near corners of sector 0, b and b + 3. Sector 0 is even, hence
    // the even colour in the opacity test.
    b = 2 * S + 2;
    wallOpaque = caps && Opaque(m_evenSidesColor);
    if (inward(m_sidesMode)) triangle(wallOpaque, b, b + 3, 0);
    if (outward(m_sidesMode)) triangle(wallOpaque, b, 0, b + 3);
    if (inward(m_sidesMode)) triangle(wallOpaque, 0, b + 3, S + 1);
    if (outward(m_sidesMode)) triangle(wallOpaque, 0, S + 1, b + 3);
  }
}

void CCylinderSceneNode::UpdateBoundingBox() {
  // The box covers the full cylinder even when a wedge is shown, so changing the enabled sectors
  // does not alter it.
  setBoundingBox(orvane::core::aabbox3df(-m_radius, -m_radius, 0.0f, m_radius, m_radius, m_height));
}

void CCylinderSceneNode::setBoundingBox(const orvane::core::aabbox3df& box) {
  m_box = box;
  raiseFlags(orvane::scene::ESNF_BOX_DIRTY);
  NoteSceneChange();
}

std::vector<u16> CCylinderSceneNode::GetIndices(EList list) const {
  std::vector<u16> out;
  if (m_capacities[1 + list] <= 0) return out;
  orvane::video::SMappedConstBuffer mapping(m_indices[list], 0,
                                            static_cast<u32>(m_capacities[1 + list]) * sizeof(u16));
  const auto* indices = static_cast<const u16*>(mapping.getData());
  // Copies the filled part only; the buffer is normally larger than the count.
  if (indices != nullptr) out.assign(indices, indices + m_indexCounts[list]);
  return out;
}

// Works from the index lists, so a hidden cap contributes no triangles and a part in mode 3
// contributes both windings. The three output vectors grow in step, one entry per triangle, and
// existing entries are kept.
void CCylinderSceneNode::CollectTriangles(std::vector<orvane::core::triangle3df>& triangles, std::vector<u8>& types,
                                          std::vector<u8>& soundTypes, bool inWorldSpace) {
  if (m_vertexCount <= 0 || m_capacities[0] <= 0) return;
  const orvane::core::matrix4 matrix = inWorldSpace ? getAbsoluteTransformation() : orvane::core::matrix4();
  orvane::video::SMappedConstBuffer vertexMapping(m_vertices, 0,
                                                  static_cast<u32>(m_vertexCount) * sizeof(SColoredVertex));
  const auto* vertices = static_cast<const SColoredVertex*>(vertexMapping.getData());
  if (vertices == nullptr) return;
  for (int list = 0; list < 2; ++list) {
    const std::vector<u16> indices = GetIndices(static_cast<EList>(list));
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
      vector3df a, b, c;
      matrix.transformVect(a, vertices[indices[i]].Position);
      matrix.transformVect(b, vertices[indices[i + 1]].Position);
      matrix.transformVect(c, vertices[indices[i + 2]].Position);
      triangles.push_back(list == LIST_OPAQUE ? orvane::core::triangle3df(a, b, c)
                                              : orvane::core::triangle3df(c, b, a));
      types.push_back(m_collisionType);
      soundTypes.push_back(m_soundType);
    }
  }
}

// Queues the lists first, then lets the base class continue the registration.
bool CCylinderSceneNode::onRegisterSceneNode(void* context) {
  QueueEditorNodeLists(*this, m_materials, m_indexCounts);
  return orvane::scene::ISceneNode::onRegisterSceneNode(context);
}

void CCylinderSceneNode::DrawList(orvane::video::IVideoDriver& driver, EList list) {
  DrawEditorNodeList(driver, m_materials[list], m_streams.get(), m_indices[list], m_indexCounts[list],
                     static_cast<u32>(m_vertexCount));
}

// Draws the list named by the context's argument, or both for 0, opaque first so that the
// translucent one blends over it. The world transform is set before any drawing.
void CCylinderSceneNode::render(void* context) {
  orvane::video::IVideoDriver* driver = m_sceneManager != nullptr ? m_sceneManager->getVideoDriver() : nullptr;
  if (driver == nullptr) return;
  const u32 buffer = orvane::scene::renderArgumentFromContext(context);
  driver->setTransform(orvane::video::ETS_WORLD, getAbsoluteTransformation());
  if ((buffer == 0 || buffer == kCylinderOpaqueBuffer) && m_indexCounts[LIST_OPAQUE] > 0) DrawList(*driver, LIST_OPAQUE);
  if ((buffer == 0 || buffer == kCylinderTranslucentBuffer) && m_indexCounts[LIST_TRANSLUCENT] > 0)
    DrawList(*driver, LIST_TRANSLUCENT);
  // A separate function from this method despite the name, so there is no recursion.
  Render();
}
