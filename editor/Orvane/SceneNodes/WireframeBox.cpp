// The wireframe box mix-in of the box-like editor nodes.
#include "Orvane/SceneNodes/WireframeBox.h"

#include <atomic>
#include <cstring>

#include "Orvane/MainOrvaneDevice.h"
#include "Orvane/SceneNodes/EditorNodeGeometry.h"
#include "orvane/video/CPrimitiveStream.h"
#include "orvane/video/IVideoDriver.h"

namespace {

// One switch for all boxes, read at each Render, so a change needs no buffers rebuilt.
std::atomic<bool> sShowWireframe{false};

// The wireframe follows the render device's driver, whichever scene the node
// is in.
orvane::video::IVideoDriver* DeviceDriver() {
  // Null when the device, its scene manager or the driver is absent; callers treat all three
  // alike.
  CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton();
  if (device == nullptr || !device->GetSceneManager()) return nullptr;
  return device->GetSceneManager()->getVideoDriver();
}

constexpr orvane::u32 kCornerCount = 8;
constexpr orvane::u32 kEdgeIndexCount = 24;

}  // namespace

IWireframeBox::IWireframeBox() : m_wireframeColor(0), m_wireframeVisible(false) {}

IWireframeBox::~IWireframeBox() {
  m_wireframeIndices = nullptr;
  m_wireframeVertices = nullptr;
  m_wireframeStreams = nullptr;
}

void IWireframeBox::SetShowWireframe(bool show) { sShowWireframe = show; }
bool IWireframeBox::IsShowWireframe() { return sShowWireframe; }

// Must come before SetSize, which does nothing without a vertex buffer and copies the colour set
// here into each vertex. Calling it again replaces the buffers, so SetSize has to follow again; it
// also undoes an earlier SetVisible(false). Without a driver nothing changes.
void IWireframeBox::CreateBuffers() {
  orvane::video::IVideoDriver* driver = DeviceDriver();
  if (driver == nullptr) return;
  m_wireframeStreams = CreateColoredVertexStreams(*driver, kCornerCount, m_wireframeVertices);
  m_wireframeIndices = CreateIndexBuffer(*driver, kEdgeIndexCount);
  m_wireframeVisible = true;
  m_wireframeColor = orvane::video::SColor(255, 0, 255, 0);
  FillIndices();
}

void IWireframeBox::FillIndices() {
  // Corners 0 to 3 go round the top and 4 to 7 round the bottom in the same order, so corner i
  // stands above i + 4. The pairs are the top loop, the four uprights, then the bottom loop.
  static const orvane::u16 kEdges[kEdgeIndexCount] = {0, 1, 1, 2, 2, 3, 3, 0, 0, 4, 3, 7,
                                                      2, 6, 1, 5, 4, 5, 5, 6, 6, 7, 7, 4};
  orvane::video::SMappedBuffer indices(m_wireframeIndices, orvane::video::EBA_WRITE, 0, sizeof(kEdges));
  if (indices.get() != nullptr) std::memcpy(indices.get(), kEdges, sizeof(kEdges));
}

void IWireframeBox::SetSize(float width, float depth, float height) {
  if (!m_wireframeVertices) return;
  // The 0.01 margin keeps the lines from coinciding with the faces of the box. Width 2, depth 4
  // and height 3 give X from -1.01 to 1.01, Y from -2.01 to 2.01 and Z from -0.01 to 3.01.
  const float d = width / 2 + 0.01f;
  const float e = depth / 2 + 0.01f;
  const float t = height + 0.01f;
  const float b = -0.01f;
  const orvane::core::vector3df corners[kCornerCount] = {{-d, -e, t}, {-d, e, t}, {d, e, t}, {d, -e, t},
                                                         {-d, -e, b}, {-d, e, b}, {d, e, b}, {d, -e, b}};
  orvane::video::SMappedBuffer vertices(m_wireframeVertices, orvane::video::EBA_WRITE, 0,
                                        kCornerCount * sizeof(SColoredVertex));
  auto* out = static_cast<SColoredVertex*>(vertices.get());
  if (out == nullptr) return;
  for (orvane::u32 i = 0; i < kCornerCount; ++i) out[i] = SColoredVertex{corners[i], m_wireframeColor};
}

void IWireframeBox::Render() {
  orvane::video::IVideoDriver* driver = DeviceDriver();
  // The box's own visibility and the shared switch must both be on. The stream test covers a box
  // made visible through SetVisible without CreateBuffers.
  if (driver == nullptr || !m_wireframeVisible || !IsShowWireframe() || !m_wireframeStreams) return;
  driver->drawPrimitives(m_wireframeStreams.get(),
                         orvane::video::CPrimitiveStream(m_wireframeIndices, 0, kEdgeIndexCount, 0, kCornerCount,
                                                         orvane::video::EIT_16BIT, orvane::video::EPT_LINES));
}
