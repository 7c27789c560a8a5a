// The brush outline's node: rebuilt from the brush when it changed, drawn
// as indexed triangles with the terrain material.
#include "TerrainBuilder/TerrainBrushSceneNode.h"

#include <cstring>
#include <vector>

#include "Orvane/MainOrvaneDevice.h"
#include "TerrainBuilder/TerrainBrush.h"
#include "TerrainBuilder/TerrainBuilderManager.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/scene/INodeRegisterer.h"
#include "orvane/video/CPrimitiveStream.h"
#include "orvane/video/IVideoDriver.h"

namespace {

// Keeps the brush's outline on screen. SetBrush binds the brush once and makes the buffers; from
// then on onAnimate updates the brush's targets and, when there is something new to show, copies
// the outline BuildOutline returns into the two buffers and records their counts.
// onRegisterSceneNode queues the node while it is visible, and render draws with the counts of the
// last rebuild. The driver comes from the node's scene if it has one, otherwise from the main
// device, and may be null, so whatever depends on it has to cope with empty pointers.
orvane::video::IVideoDriver* BrushNodeDriver(const orvane::scene::CSceneManager* scene) {
  if (scene != nullptr && scene->getVideoDriver() != nullptr) return scene->getVideoDriver();
  const CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton();
  return device != nullptr ? device->GetVideoDriver() : nullptr;
}

// A null driver and a failed createBuffer both give an empty pointer, which the rest of the node
// takes as having no buffer. The buffer is dynamic because its contents are replaced at each
// rebuild.
orvane::video::IBufferPtr MakeBrushBuffer(orvane::video::IVideoDriver* driver, orvane::u16 kind) {
  if (driver == nullptr) return nullptr;
  orvane::video::SBufferDescription description;
  description.Kind = kind;
  description.Usage = orvane::video::EBU_DYNAMIC;
  orvane::video::IBufferPtr buffer;
  if (!driver->createBuffer(buffer, description)) return nullptr;
  return buffer;
}

// A copy of the block the buffer takes and frees itself.
template <typename T>
void FillBrushBuffer(const orvane::video::IBufferPtr& buffer, const std::vector<T>& items) {
  if (!buffer) return;
  const orvane::u32 bytes = static_cast<orvane::u32>(items.size() * sizeof(T));
  // An empty outline clears the buffer, so no bytes of the previous one remain.
  if (bytes == 0) {
    buffer->reset(0, nullptr, true);
    return;
  }
  auto* data = new orvane::u8[bytes];
  std::memcpy(data, items.data(), bytes);
  buffer->reset(bytes, data, true);
}

}  // namespace

// The outline follows the mouse, which moves nothing in the scene: the
// node works every frame, even in a pass that leaves quiet nodes out.
CTerrainBrushSceneNode::CTerrainBrushSceneNode(orvane::s32 id) : ISceneNode(id) { setAnimatesEveryFrame(); }

void CTerrainBrushSceneNode::SetBrush(CTerrainBrush* brush) {
  // The first brush that is not null stays for the node's life; a null argument leaves the node
  // free to be bound later.
  if (m_Brush != nullptr || brush == nullptr) return;
  m_Brush = brush;
  if (CTerrainBuilderManager* manager = CTerrainBuilderManager::GetSingleton())
    m_Material = manager->GetMaterial(0);
  orvane::video::IVideoDriver* driver = BrushNodeDriver(m_sceneManager);
  m_Streams = orvane::video::CVertexStreams::createFromMask(kOutlineAttributes);
  m_VertexBuffer = MakeBrushBuffer(driver, orvane::video::EBK_VERTEX_DATA);
  m_IndexBuffer = MakeBrushBuffer(driver, orvane::video::EBK_INDEX_DATA);
  if (m_Streams && m_VertexBuffer) m_Streams->setupStreams(m_VertexBuffer, kOutlineAttributes);
}

void CTerrainBrushSceneNode::onAnimate(orvane::f32 time) {
  if (m_Brush != nullptr) {
    STerrainBrushEvent event;
    event.x = m_Brush->GetMouseX();
    event.y = m_Brush->GetMouseY();
    // The update comes before the tests below, so IsDirty and GetHoveredTile are read after the
    // targets follow this frame's mouse point.
    m_Brush->UpdateTargets(event);
    if (m_Brush->IsDirty() && m_Brush->GetHoveredTile() != nullptr) {
      std::vector<STerrainBrushOutlineVertex> vertices;
      std::vector<uint16_t> indices;
      m_Brush->BuildOutline(vertices, indices, m_Box);
      FillBrushBuffer(m_VertexBuffer, vertices);
      FillBrushBuffer(m_IndexBuffer, indices);
      // A missing buffer counts as zero elements. With no index buffer the index count is 0, and
      // render leaves early.
      m_VertexCount = m_VertexBuffer ? static_cast<orvane::u32>(vertices.size()) : 0;
      m_IndexCount = m_IndexBuffer ? static_cast<orvane::u32>(indices.size()) : 0;
      if (m_Streams) m_Streams->setVertexCount(m_VertexCount);
      // BuildOutline has just rewritten m_Box, which getBoundingBox hands out, so the scene has to
      // be told that the old bounds no longer hold.
      setFlags(orvane::scene::ESNF_BOX_DIRTY, true);
    }
  }
  ISceneNode::onAnimate(time);
}

orvane::video::CMaterialPtr CTerrainBrushSceneNode::getMaterial(orvane::u32) {
  // The built-in stand-in for a missing terrain effect keeps technique 0.
  if (m_Material && m_Material->getBaseTechniqueCount() > 2) m_Material->setBaseTechnique(2);
  return m_Material;
}

bool CTerrainBrushSceneNode::onRegisterSceneNode(void* context) {
  // A node that is not visible is not queued, but the base class still gets its call.
  if (m_sceneManager != nullptr && isTrulyVisible(context)) {
    orvane::video::CMaterialPtr material = getMaterial(0);
    m_sceneManager->drawNodeBuffer(this, context, material, 1, orvane::scene::ESNRP_BY_MATERIAL, nullptr,
                                   0x7FFFFFFF);
  }
  return ISceneNode::onRegisterSceneNode(context);
}

void CTerrainBrushSceneNode::render(void*) {
  orvane::video::IVideoDriver* driver = BrushNodeDriver(m_sceneManager);
  if (driver == nullptr || m_IndexCount == 0 || !m_Streams || !m_IndexBuffer) return;
  orvane::video::CMaterialPtr material = getMaterial(0);
  if (!material) return;
  driver->setMaterial(material);
  // The outline is in the node's own space; the absolute transformation puts it over the terrain
  // it hangs under.
  driver->setTransform(orvane::video::ETS_WORLD, getAbsoluteTransformation());
  driver->drawPrimitives(m_Streams.get(), orvane::video::CPrimitiveStream(
                                              m_IndexBuffer, 0, m_IndexCount, 0, m_VertexCount,
                                              orvane::video::EIT_16BIT, orvane::video::EPT_TRIANGLES));
}
