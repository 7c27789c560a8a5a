// The mesh scene node: registration buffer by buffer, drawing on the main
// thread, the world box from the vertex data, and the composed UID.
#include "orvane/scene/CMeshSceneNode.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <typeinfo>

#include "drawingDriver.h"
#include "orvane/CTaskHandler.h"
#include "orvane/collada/CColladaMesh.h"
#include "orvane/core/profilerCategories.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CMaterialVertexAttributeMap.h"
#include "orvane/video/IVideoDriver.h"
#include "orvane/video/vertexData.h"
#include "tbx/core/assert.h"
#include "tbx/core/thread.h"
#include "tbx/task/task.h"

namespace orvane::scene {

namespace {

// Prepare results: nothing to do; release due after the draw; not drawn
// this frame (release due as well).
constexpr u32 MESH_PREPARED_PLAIN = 16;
constexpr u32 MESH_PREPARED_RELEASE = 4;
constexpr u32 MESH_PREPARED_SKIP = 5;

// Guards the building of every node's composed UID.
std::mutex& uidLock() {
  static std::mutex lock;
  return lock;
}

// Adds the positions of vertices [first, end) of the buffer's position stream,
// transformed, to the box. Only 32-bit float positions count, and only
// vertices that lie inside the stream's buffer are read.
void addTransformedPositions(const CMeshBuffer& buffer, const core::matrix4& transformation, core::aabbox3df& box,
                             bool& empty) {
  const video::CVertexStreamsPtr& streams = buffer.getVertexStreams();
  if (!streams || streams->getStreamCount() == 0) return;
  const video::SVertexStreamEntry& positions = streams->getPositionStream();
  if (positions.ValueType != video::EVAVT_FLOAT || !positions.Buffer) return;
  const video::CPrimitiveStream& primitives = buffer.getPrimitiveStream();
  const u32 first = primitives.getFirstVertex();
  u32 end = primitives.getVertexEnd();
  // Vertices past the buffer's end are never read.
  if (!positions.coversVertices(first, end)) end = positions.getHeldVertexCount();
  if (end <= first) return;
  video::SMappedVertexStream mapped(&positions, video::EBA_READ);
  if (!mapped.isMapped()) return;
  f32 corners[6];
  const u8* firstPosition = mapped.get() + u64(first) * positions.Stride;
  if (!video::computeTransformedVertexBoundingBox(firstPosition, positions.ValueType, positions.ArraySize,
                                                  positions.Stride, end - first, corners, transformation))
    return;
  const core::vector3df low(corners[0], corners[1], corners[2]);
  const core::vector3df high(corners[3], corners[4], corners[5]);
  if (empty)
    box.reset(low);
  else
    box.includePoint(low);
  box.includePoint(high);
  empty = false;
}

// Where a mesh node's mesh member lies from the node's base, taken from the
// nodes made, so that a prefetch can form its address without reading the
// node (or knowing its class).
std::atomic<std::uintptr_t> gMeshMemberOffset{0};

void noteMeshMember(const ISceneNode* node, const void* member) {
  gMeshMemberOffset.store(reinterpret_cast<std::uintptr_t>(member) - reinterpret_cast<std::uintptr_t>(node),
                          std::memory_order_relaxed);
}

void prefetchLines(const void* object, int lines) {
  const char* bytes = static_cast<const char*>(object);
  for (int line = 0; line < lines; ++line) __builtin_prefetch(bytes + 64 * line);
}

}  // namespace

CMeshSceneNode::CMeshSceneNode(const IMeshPtr& mesh, ISceneNode* parent, s32 id, u32 type)
    : IMeshSceneNode(id), mMesh(mesh), Type(type) {
  noteMeshMember(this, &mMesh);
  if (parent != nullptr) parent->addChild(this);
}

CMeshSceneNode::CMeshSceneNode(const IMeshPtr& mesh, const char* source, s32 id,
                               const core::vector3df& position, const core::quaternion& rotation,
                               const core::vector3df& scale)
    : IMeshSceneNode(id, position, rotation, scale), mSource(source), mMesh(mesh), Type(ESNT_COLLADA_MESH) {
  noteMeshMember(this, &mMesh);
}

CMeshSceneNode::~CMeshSceneNode() { delete[] mUidCache.load(); }

bool CMeshSceneNode::onRegisterSceneNode(void* context) {
  video::IVideoDriver* driver = drawingDriverOf(m_sceneManager);
  if (!mMesh || driver == nullptr) return true;
  mMesh->onRegisterForRendering();
  const bool receiver = getCustomFlag();
  const u32 count = mMesh->getMeshBufferCount();
  for (u32 i = 0; i < count; ++i) {
    if (mMesh->getMeshBuffer(i) == nullptr) continue;
    video::CMaterialPtr material = mMesh->getMaterial(i);
    const u32 prepared = mMesh->prepareBuffer(0, driver, i);
    if (prepared == MESH_PREPARED_RELEASE || prepared == MESH_PREPARED_PLAIN) {
      m_sceneManager->drawNodeBuffer(this, context, material, i + 1, ESNRP_BY_MATERIAL, nullptr, NO_LAYER_OVERRIDE);
      if (receiver)
        m_sceneManager->drawNodeBuffer(this, context, material, i + 1, ESNRP_SHADOW_RECEIVER, nullptr,
                                       NO_LAYER_OVERRIDE);
    } else if (prepared == MESH_PREPARED_SKIP) {
      // Meshes that keep their box up to date lazily refresh it here.
      (void)mMesh->getBoundingBox();
    }
  }
  return true;
}

void CMeshSceneNode::render(void* context) {
  tbx::debugger::ProfilerCategory& category = DriverResourceCategory();
  char text[2048];
  const char* description = nullptr;
  if (category.IsEnabled() && tbx::debugger::Profiler::GetInstance().IsCapturing()) {
    std::snprintf(text, sizeof(text), "UID: %s", getUID());
    description = text;
  }
  tbx::debugger::ProfilerScope scope("[Orvane] CMeshSceneNode::renderInternal", description, category);

  video::IVideoDriver* driver = drawingDriverOf(m_sceneManager);
  if (!mMesh || driver == nullptr) return;
  const bool onMainThread = tbx::IsMainThread();
  if (onMainThread) applyTransformation(driver);

  // Render data outside 1 to the buffer count draws nothing.
  const u32 argument = renderArgumentFromContext(context);
  TBX_ASSERT_MSG(argument >= 1 && argument <= mMesh->getMeshBufferCount(),
                 "mesh scene node asked to draw render data %u of %u buffers", unsigned(argument),
                 unsigned(mMesh->getMeshBufferCount()));
  if (argument < 1 || argument > mMesh->getMeshBufferCount()) return;
  const u32 index = argument - 1;
  const CMeshBufferPtr buffer(mMesh->getMeshBuffer(index));
  if (!buffer) return;

  const u32 prepared = mMesh->isBufferPrepared(index) ? MESH_PREPARED_PLAIN : mMesh->prepareBuffer(1, driver, index);
  if (onMainThread) {
    const video::CMaterialPtr material = mMesh->getMaterial(index);
    const video::CMaterialVertexAttributeMapPtr attributeMap = mMesh->getMaterialVertexAttributeMap(index);
    driver->setMaterial(material, attributeMap);
    driver->drawMeshBuffer(buffer);
  } else {
    // Only the main thread talks to the driver and maps buffers (the world
    // box may read the vertex data): it sets the transformation and draws
    // while this thread waits.
    const boost::intrusive_ptr<CMeshSceneNode> self(this);
    tbx::Task task(
        [self, index] {
          video::IVideoDriver* mainDriver = drawingDriverOf(self->m_sceneManager);
          if (self->mMesh && mainDriver != nullptr) self->applyTransformation(mainDriver);
          self->drawBuffer(index);
        },
        false);
    pushTask(getRenderTaskManager(), &task);
    task.Wait();
  }
  if ((prepared & MESH_PREPARED_RELEASE) != 0) mMesh->releaseBuffer(driver, index);
}

void CMeshSceneNode::prefetchNode(const ISceneNode* node) {
  // Only addresses are formed: the node is not read, whatever its class.
  __builtin_prefetch(node);
  if (const std::uintptr_t offset = gMeshMemberOffset.load(std::memory_order_relaxed))
    __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(node) + offset));
}

void CMeshSceneNode::prefetchBufferData(const ISceneNode* node, u32 argument, u32 step) {
  // Subclasses may draw other meshes than their own: only this very class.
  if (node == nullptr || typeid(*node) != typeid(CMeshSceneNode)) return;
  const IMesh* mesh = static_cast<const CMeshSceneNode*>(node)->mMesh.get();
  if (mesh == nullptr || argument < 1) return;
  const u32 index = argument - 1;
  if (step == 0) {
    prefetchLines(mesh, 2);
  } else if (step == 1) {
    // A collada mesh keeps its buffers' entries in a block of their own.
    if (typeid(*mesh) == typeid(collada::CColladaMesh)) {
      const std::vector<collada::SMeshBufferEntry>& entries =
          static_cast<const collada::CColladaMesh*>(mesh)->getBuffers();
      if (index < entries.size()) __builtin_prefetch(&entries[index]);
    }
  } else if (index < mesh->getMeshBufferCount()) {
    if (const CMeshBuffer* buffer = mesh->getMeshBuffer(index)) prefetchLines(buffer, 2);
    if (typeid(*mesh) == typeid(collada::CColladaMesh)) {
      const collada::SMeshBufferEntry& entry =
          static_cast<const collada::CColladaMesh*>(mesh)->getBuffers()[index];
      if (entry.AttributeMap) __builtin_prefetch(entry.AttributeMap.get());
    }
  }
}

void CMeshSceneNode::applyTransformation(video::IVideoDriver* driver) {
  mMesh->applyTransformation(driver, getAbsoluteTransformation(), getTransformedBoundingBox());
}

void CMeshSceneNode::drawBuffer(u32 index) {
  TBX_ASSERT_MSG(tbx::IsMainThread(), "mesh scene node drawn off the main thread");
  video::IVideoDriver* driver = drawingDriverOf(m_sceneManager);
  if (!mMesh || driver == nullptr) return;
  const CMeshBufferPtr buffer(mMesh->getMeshBuffer(index));
  if (!buffer) return;
  driver->setMaterial(mMesh->getMaterial(index), mMesh->getMaterialVertexAttributeMap(index));
  driver->drawMeshBuffer(buffer);
}

void CMeshSceneNode::onAnimate(f32 time) {
  ISceneNode::onAnimate(time);
  if ((getFlags() & ESNF_ACTIVE) != 0 && mMesh) mMesh->onAnimate(time);
}

s32 CMeshSceneNode::reservedIndexQuery(u32 argument) {
  const CMeshBuffer* buffer = mMesh && argument >= 1 ? mMesh->getMeshBuffer(argument - 1) : nullptr;
  return buffer != nullptr ? static_cast<s32>(buffer->getVertexCount()) : -1;
}

const core::aabbox3df& CMeshSceneNode::getBoundingBox() const {
  static const core::aabbox3df none(core::vector3df(0.0f, 0.0f, 0.0f));
  return mMesh ? mMesh->getBoundingBox() : none;
}

const core::aabbox3df& CMeshSceneNode::getTransformedBoundingBox() {
  if ((getFlags() & ESNF_BOX_DIRTY) == 0) return m_transformedBoundingBox;
  if ((getFlags() & ESNF_POSITION_BY_BOX_CENTRE) == 0) return ISceneNode::getTransformedBoundingBox();
  // The box from the geometry: nodes whose vertices move (skinned meshes) set
  // the flag.
  const core::matrix4& transformation = getAbsoluteTransformation();
  core::aabbox3df box(core::vector3df(0.0f, 0.0f, 0.0f));
  bool empty = true;
  if (mMesh) {
    const u32 count = mMesh->getMeshBufferCount();
    for (u32 i = 0; i < count; ++i)
      if (const CMeshBuffer* buffer = mMesh->getMeshBuffer(i)) addTransformedPositions(*buffer, transformation, box, empty);
  }
  for (ISceneNode& child : m_children) {
    const core::aabbox3df childBox = child.getTransformedBoundingBox();
    box.includePoint(childBox.MinCorner);
    box.includePoint(childBox.MaxCorner);
  }
  m_transformedBoundingBox = box;
  dropFlags(ESNF_BOX_DIRTY);
  return m_transformedBoundingBox;
}

const char* CMeshSceneNode::getUID() const {
  if (mSource != nullptr) return mSource;
  const char* meshName = mMesh ? mMesh->getName() : "";
  if (m_parent == nullptr) return meshName;
  if (const char* cached = mUidCache.load(std::memory_order_acquire)) return cached;
  // The parent's UID is read before locking: a parent mesh node composes its
  // own under the same lock.
  const char* parentUid = m_parent->getUID();
  if (parentUid == nullptr) parentUid = "";
  std::lock_guard<std::mutex> lock(uidLock());
  if (const char* cached = mUidCache.load(std::memory_order_relaxed)) return cached;
  const size_t length = std::strlen(parentUid) + std::strlen(meshName) + 2;
  char* composed = new char[length];
  std::snprintf(composed, length, "%s_%s", parentUid, meshName);
  // Kept for the node's life, also after a move under another parent.
  mUidCache.store(composed, std::memory_order_release);
  return composed;
}

video::CMaterialPtr CMeshSceneNode::getMaterial(u32 index) { return mMesh ? mMesh->getMaterial(index) : nullptr; }

u32 CMeshSceneNode::getMaterialCount() const { return mMesh ? mMesh->getMeshBufferCount() : 0; }

ISceneNodePtr CMeshSceneNode::clone() {
  TBX_ASSERT_MSG(false, "CMeshSceneNode::clone is not supported");
  return nullptr;
}

void CMeshSceneNode::setMesh(const IMeshPtr&) { TBX_ASSERT_MSG(false, "CMeshSceneNode::setMesh is not supported"); }

void CMeshSceneNode::onTrulyVisibleChanged(bool) {}

IMesh* getNodeMesh(ISceneNode* node) {
  auto* meshNode = dynamic_cast<IMeshSceneNode*>(node);
  return meshNode != nullptr ? meshNode->getMesh() : nullptr;
}

}  // namespace orvane::scene
