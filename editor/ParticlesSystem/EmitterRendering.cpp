// The emitter's drawing: its material and buffers, their growth in steps of
// 64 particles, the camera data its particles read, the registration with
// the scene and the one draw call a frame.
#include <cstddef>
#include <cstdint>

#include "Orvane/SceneNodes/EditorNodeGeometry.h"
#include "ParticlesSystem/EmitterInstance.h"
#include "orvane/scene/CCameraSceneNode.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/scene/INodeRegisterer.h"
#include "orvane/video/CMaterialRendererManager.h"
#include "orvane/video/CPrimitiveStream.h"
#include "orvane/video/IVideoDriver.h"
#include "orvane/video/SVertexStream.h"
#include "tbx/debugger/profiler.h"

namespace cindel {

namespace {

using orvane::u16;
using orvane::u32;

// At or below this w a point lies at or behind the eye.
constexpr float kNearestW = 0.01f;

// One interleaved stream of the 24-byte particle vertex.
orvane::video::SVertexStream DescribeStream(const orvane::video::IBufferPtr& buffer, u32 offset,
                                            u16 valueType, orvane::u8 components) {
  // The stride is the whole vertex, so streams that differ only in offset, type and component
  // count can share one buffer.
  return DescribeInterleavedStream(buffer, offset, valueType, components, sizeof(SParticleVertex));
}

}  // namespace

void CEmitterInstance::createRenderData() {
  using namespace orvane::video;
  IVideoDriver* driver = m_sceneManager != nullptr ? m_sceneManager->getVideoDriver() : nullptr;
  if (driver == nullptr) return;
  if (CMaterialRendererManager* renderers = driver->getMaterialRendererManager()) {
    // A first material so that the emitter has one before any record is read; deserialize may
    // replace it.
    m_material = renderers->createMaterialInstance(driver, EBMR_UNLIT_TEXTURED_BLEND, 0, nullptr);
  }
  m_vertexStreams = CVertexStreams::createFromTexCoordCount(1, 1u << EVA_COLOR0);
  SBufferDescription vertexData;
  vertexData.Kind = EBK_VERTEX_DATA;
  vertexData.Usage = EBU_DYNAMIC;
  SBufferDescription indexData;
  indexData.Kind = EBK_INDEX_DATA;
  indexData.Usage = EBU_DYNAMIC;
  // All or nothing: if one part fails, all three are dropped, so the later methods need only test
  // m_vertexStreams.
  if (!m_vertexStreams || !driver->createBuffer(m_vertexBuffer, vertexData) || !m_vertexBuffer ||
      !driver->createBuffer(m_indexBuffer, indexData) || !m_indexBuffer) {
    m_vertexStreams = nullptr;
    m_vertexBuffer = nullptr;
    m_indexBuffer = nullptr;
    return;
  }
  m_vertexStreams->setStream(
      m_vertexStreams->getStreamIndex(EVA_POSITION),
      DescribeStream(m_vertexBuffer, offsetof(SParticleVertex, position), EVAVT_FLOAT, 3));
  m_vertexStreams->setStream(
      m_vertexStreams->getStreamIndex(EVA_COLOR0),
      DescribeStream(m_vertexBuffer, offsetof(SParticleVertex, color), EVAVT_UBYTE, 4));
  m_vertexStreams->setStream(m_vertexStreams->getStreamIndex(EVA_TEXCOORD0),
                             DescribeStream(m_vertexBuffer, offsetof(SParticleVertex, u), EVAVT_FLOAT, 2));
  // Both start at 0 so that the growing call below lays the buffers out for exactly one step, 64
  // particles.
  m_bufferCapacity = 0;
  m_bufferVerticesPerParticle = 0;
  ensureBufferCapacity(true, false);
}

// `grow` adds a step even when there is room; `force` lays the buffers out again at the present
// capacity. Without either, work is done only when the live particles do not fit or their vertex
// count has changed.
void CEmitterInstance::ensureBufferCapacity(bool grow, bool force) {
  if (!m_vertexStreams) return;
  const int count = m_particles.getCount();
  const u32 live = static_cast<u32>(count);
  int vertices = 4;
  int indices = 6;
  if (count > 0) {
    // The first particle speaks for the whole emitter, which holds because render gives every
    // particle the same type before calling this.
    vertices = m_particles[0].getVertexCount();
    indices = m_particles[0].getIndexCount();
  }
  // Particles that changed their kind would write past a layout made for
  // fewer vertices, or draw a pattern made for another kind.
  const bool otherKind = count > 0 && vertices != m_bufferVerticesPerParticle;
  if (live <= m_bufferCapacity && !grow && !force && !otherKind) return;
  // After this the capacity goes up in whole steps until all live particles fit: from 64 with 130
  // alive it becomes 128, then 192.
  if (grow) m_bufferCapacity += kBufferStep;
  while (live > m_bufferCapacity) m_bufferCapacity += kBufferStep;

  const u32 vertexCount = m_bufferCapacity * static_cast<u32>(vertices);
  const u32 vertexBytes = vertexCount * static_cast<u32>(sizeof(SParticleVertex));
  m_vertexStreams->setVertexCount(vertexCount);
  // The old contents are not carried over. That does no harm because render fills the vertices
  // anew each frame.
  m_vertexBuffer->reset(vertexBytes, vertexBytes > 0 ? new orvane::u8[vertexBytes]() : nullptr, true);
  m_bufferVerticesPerParticle = vertices;
  // Particles of three or fewer vertices are drawn without indices, and mesh particles have no
  // vertices here, so the index buffer is left as it is.
  if (vertices <= 3) return;

  const u32 indexCount = m_bufferCapacity * static_cast<u32>(indices);
  m_indexBuffer->reset(indexCount * sizeof(u16), new orvane::u8[indexCount * sizeof(u16)](), true);
  orvane::video::SMappedBuffer mapping(m_indexBuffer, orvane::video::EBA_WRITE);
  auto* out = static_cast<u16*>(mapping.getData());
  if (out == nullptr) return;
  // Two triangles a quad sharing the diagonal from its first to its third corner.
  u32 v = 0;
  // The second quad starts at vertex 4 and gets 4, 6, 5, 4, 7, 6. The k + 6 bound keeps the last
  // group of six inside the buffer.
  for (u32 k = 0; k + 6 <= indexCount; k += static_cast<u32>(indices), v += static_cast<u32>(vertices)) {
    out[k] = static_cast<u16>(v);
    out[k + 1] = static_cast<u16>(v + 2);
    out[k + 2] = static_cast<u16>(v + 1);
    out[k + 3] = static_cast<u16>(v);
    out[k + 4] = static_cast<u16>(v + 3);
    out[k + 5] = static_cast<u16>(v + 2);
  }
}

bool CEmitterInstance::onRegisterSceneNode(void* context) {
  // Hidden or empty emitters are not registered at all, so no draw is asked for them.
  if (!isTrulyVisible() || m_particles.getCount() == 0 || m_sceneManager == nullptr) return false;
  orvane::video::CMaterialPtr material = m_material;
  m_sceneManager->drawNodeBuffer(this, context, material, 1, orvane::scene::ESNRP_BY_MATERIAL, nullptr,
                                 orvane::scene::NO_LAYER_OVERRIDE);
  return ISceneNode::onRegisterSceneNode(context);
}

bool CEmitterInstance::projectToScreen(const orvane::core::vector3df& point,
                                       orvane::core::vector2df& out) const {
  float clip[4];
  m_viewProjection.transformVect(clip, point);
  // Written as a negated comparison so that a w that is not a number is refused too. `out` is then
  // left untouched.
  if (!(clip[3] >= kNearestW)) return false;
  // Clip space runs from -1 to 1 and the screen from 0: with a half width of 400, -1 gives 0 and 1
  // gives 800. The y line subtracts, because screen y grows downwards.
  out.X = static_cast<float>(m_halfViewportWidth) * (clip[0] / clip[3] + 1.0f);
  out.Y = static_cast<float>(m_halfViewportHeight) * (1.0f - clip[1] / clip[3]);
  return true;
}

void CEmitterInstance::render(void* context) {
  tbx::debugger::ProfilerScope scope("CEmitterInstance:render", nullptr, tbx::debugger::DefaultCategory());
  orvane::video::IVideoDriver* driver =
      m_sceneManager != nullptr ? m_sceneManager->getVideoDriver() : nullptr;
  if (driver == nullptr || !m_sceneManager->getActiveCamera()) return;
  const orvane::scene::CCameraSceneNode& camera = *m_sceneManager->getActiveCamera();

  // projectToScreen relies on these three members. They are refreshed only for directional
  // rotation, and must be set before buildVertices runs below.
  if (m_directionalRotation) {
    const orvane::core::rect<orvane::s32> viewport = driver->getViewPort();
    m_halfViewportWidth = viewport.getWidth() / 2;
    m_halfViewportHeight = viewport.getHeight() / 2;
    m_viewProjection = camera.getProjectionMatrix() * camera.getViewMatrix();
  }
  // Worked out anew each frame, as force fields can be added or removed between frames.
  m_spinFieldPresent = false;
  for (const IForceFieldPtr& field : m_forceFields)
    m_spinFieldPresent = m_spinFieldPresent || field->getType() == EFF_SPIN;
  m_cameraView = camera.getViewFrustum().m_matrices[orvane::scene::SViewFrustum::ETS_VIEW];
  // The third component of each axis in the view matrix, which together make the camera's viewing
  // direction in world space.
  m_cameraForward.set(m_cameraView[2], m_cameraView[6], m_cameraView[10]);

  const int count = m_particles.getCount();
  // Must come before ensureBufferCapacity: the type decides the vertex count, and a changed count
  // is what makes that method lay out the buffers again.
  for (int i = count - 1; i >= 0; --i) m_particles[i].setType(ParticlesType);
  ensureBufferCapacity(false, false);
  if (!m_vertexStreams) return;

  // Highest index first; nothing goes past the room the buffers were laid
  // out with, whatever a particle claims to write.
  const int vertices = count > 0 ? m_particles[0].getVertexCount() : 4;
  const int indices = count > 0 ? m_particles[0].getIndexCount() : 6;
  // Counted in vertices, not particles: 128 particles of 4 vertices give 512.
  const u32 room = m_bufferCapacity * static_cast<u32>(m_bufferVerticesPerParticle);
  u32 written = 0;
  if (vertices > 0 && count > 0) {
    orvane::video::SMappedBuffer mapping(m_vertexBuffer, orvane::video::EBA_WRITE);
    auto* out = static_cast<SParticleVertex*>(mapping.getData());
    u32 w = 0;
    // If the mapping gives no memory the loop does not run, `written` stays 0 and nothing is
    // drawn.
    for (int i = count - 1; out != nullptr && i >= 0; --i) {
      SParticle& particle = m_particles[i];
      const u32 own = static_cast<u32>(particle.getVertexCount());
      // Stops instead of skipping ahead, so the written vertices stay in one unbroken run from the
      // start of the buffer, as the draw calls below need.
      if (w + own > room) break;
      particle.buildVertices(out, static_cast<int>(w), *this);
      w += own;
      ++written;
    }
  } else {
    // Mesh particles place their own nodes.
    for (int i = count - 1; i >= 0; --i) m_particles[i].buildVertices(nullptr, 0, *this);
  }

  // Comes after the particles are built, so mesh particles have placed their nodes even when this
  // call is not to draw.
  if (orvane::scene::renderArgumentFromContext(context) == 0) return;
  // The identity, so the positions written by the particles are used unchanged as world positions.
  driver->setTransform(orvane::video::ETS_WORLD, orvane::core::matrix4());
  driver->setMaterial(m_material);
  if (m_material) m_material->setBaseTechnique(getMaterialTechnique());
  if (written == 0) return;
  if (vertices == 4) {
    // Only the filled front of the buffers is drawn: 3 quads take 18 indices over 12 vertices.
    driver->drawPrimitives(
        m_vertexStreams.get(),
        orvane::video::CPrimitiveStream(m_indexBuffer, 0, written * static_cast<u32>(indices), 0, written * 4,
                                        orvane::video::EIT_16BIT, orvane::video::EPT_TRIANGLES));
  } else if (vertices <= 3) {
    // Triangles straight from the vertex buffer, since no index pattern is laid out for this kind.
    driver->drawPrimitives(m_vertexStreams.get(),
                           orvane::video::CPrimitiveStream(0, written * static_cast<u32>(vertices),
                                                           orvane::video::EPT_TRIANGLES));
  }
}

}  // namespace cindel
