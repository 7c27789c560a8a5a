// The LOD mesh scene node: the level choice per engine frame, the packed
// registration ids and the boxes of the current level.
#include "orvane/scene/CLodMeshSceneNode.h"

#include "drawingDriver.h"
#include "orvane/os.h"
#include "orvane/scene/CCameraSceneNode.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/scene/ICuller.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CMaterialRenderer.h"
#include "orvane/video/IVideoDriver.h"
#include "tbx/core/assert.h"

namespace orvane::scene {

namespace {

// Buffer-state answers of a mesh: drawn (release due after the draw), drawn,
// not drawn this frame.
constexpr u32 PREPARED_RELEASE = 4;
constexpr u32 PREPARED_PLAIN = 16;
constexpr u32 PREPARED_SKIP = 5;

// Level and mesh index fit in 8 bits below this; buffer indices stay below
// the limits of the two registrations.
constexpr u32 INDEX_LIMIT = 255;
constexpr u32 BUFFER_LIMIT = 254;
// The buffer part of an id has 16 bits, and the highest index registered under this limit, 65534,
// fits in it.
constexpr u32 DELEGATE_BUFFER_LIMIT = 65535;

// A registration id holds the level in its top 8 bits, the mesh index in the next 8 and the buffer
// index in the low 16. So 0x02010005 is level 2, mesh 1, buffer 5. These three readers must agree
// with makeRenderId.
u32 levelOf(u32 id) { return id >> 24; }
u32 meshOf(u32 id) { return (id >> 16) & 0xFF; }
u32 bufferArgumentOf(u32 id) { return id & 0xFFFF; }

// Transparent when the first pass of the technique the material uses blends.
u32 passFor(const video::CMaterial* material) {
  if (material == nullptr) return ESNRP_SOLID;
  const video::CMaterialRenderer* renderer = material->getMaterialRenderer().get();
  const u8 technique = material->getTechnique();
  // The order matters: the technique is checked against the count before its passes are counted,
  // and pass 0 is read below only if there is one.
  if (renderer == nullptr || technique >= renderer->getTechniqueCount() || renderer->getPassCount(technique) == 0)
    return ESNRP_SOLID;
  return renderer->getPass(technique, 0).RenderState.BlendEnable ? ESNRP_TRANSPARENT : ESNRP_SOLID;
}

}  // namespace

// The base class gets no mesh, because the current mesh is switched among those in LodMeshes.
// There is one mesh list per selector level, or a single one without a selector.
CLodMeshSceneNode::CLodMeshSceneNode(const ILodSelectorPtr& selector, const char* source, s32 id,
                                     const core::vector3df& position, const core::quaternion& rotation,
                                     const core::vector3df& scale)
    : CMeshSceneNode(nullptr, source, id, position, rotation, scale), Selector(selector) {
  TBX_ASSERT_MSG(selector, "LOD mesh scene node built without a selector");
  LodMeshes.resize(selector ? selector->getLodCount() : 1);
  setAnimatesEveryFrame();
}

CLodMeshSceneNode::~CLodMeshSceneNode() = default;

// Makes the mesh named by an id the current one, so that the base class, which works on one mesh,
// can act on it. If the id is out of range the current mesh is left alone and the caller must not
// go on.
bool CLodMeshSceneNode::selectMesh(u32 id) {
  const u32 level = levelOf(id);
  const u32 mesh = meshOf(id);
  if (level >= LodMeshes.size() || mesh >= LodMeshes[level].size()) {
    TBX_ASSERT_MSG(false, "LOD mesh scene node asked for mesh %u of level %u", unsigned(mesh), unsigned(level));
    return false;
  }
  setCurrentMesh(LodMeshes[level][mesh]);
  return true;
}

// The context carries the id packed in registerBuffer. The base class expects a plain buffer
// index, so the level and mesh parts are removed once they have chosen the mesh.
void CLodMeshSceneNode::render(void* context) {
  const u32 id = renderArgumentFromContext(context);
  if (!selectMesh(id)) return;
  CMeshSceneNode::render(renderArgumentToContext(bufferArgumentOf(id)));
}

// Works like render, but also stops when the chosen entry holds no mesh.
void CLodMeshSceneNode::renderThroughDelegate(void* context) {
  const u32 id = renderArgumentFromContext(context);
  if (!selectMesh(id) || getMesh() == nullptr) return;
  CMeshSceneNode::render(renderArgumentToContext(bufferArgumentOf(id)));
}

// Both entries carry the same id, so the shadow receiver pass draws the same buffer as the solid
// or transparent pass.
void CLodMeshSceneNode::registerBuffer(void* context, const IMeshPtr& mesh, u32 level, u32 index, u32 buffer,
                                       bool receiver) {
  video::CMaterialPtr material = mesh->getMaterial(buffer);
  const u32 id = makeRenderId(level, index, buffer);
  m_sceneManager->drawNodeBuffer(this, context, material, id, passFor(material.get()), nullptr, NO_LAYER_OVERRIDE);
  if (receiver)
    m_sceneManager->drawNodeBuffer(this, context, material, id, ESNRP_SHADOW_RECEIVER, nullptr, NO_LAYER_OVERRIDE);
}

// Registers the buffers of the current level only, and of those just the ones whose prepareBuffer
// answer says they are drawn this frame. The return value is true even when there is nothing to
// register.
bool CLodMeshSceneNode::onRegisterSceneNode(void* context) {
  video::IVideoDriver* driver = drawingDriverOf(m_sceneManager);
  if (driver == nullptr || CurrentLod >= LodMeshes.size()) return true;
  const std::vector<IMeshPtr>& meshes = LodMeshes[CurrentLod];
  const bool receiver = getCustomFlag();
  for (u32 m = 0; m < meshes.size(); ++m) {
    const IMeshPtr& mesh = meshes[m];
    if (!mesh) continue;
    const u32 count = mesh->getMeshBufferCount();
    TBX_ASSERT_MSG(CurrentLod < INDEX_LIMIT && m < INDEX_LIMIT && count <= BUFFER_LIMIT,
                   "LOD mesh scene node: level %u, mesh %u or %u buffers past the registration limits",
                   unsigned(CurrentLod), unsigned(m), unsigned(count));
    // The assertion only reports; this test is what keeps the indices within the 8 bits that
    // levelOf and meshOf read back.
    if (CurrentLod >= INDEX_LIMIT || m >= INDEX_LIMIT) break;
    for (u32 b = 0; b < count && b < BUFFER_LIMIT; ++b) {
      if (mesh->getMeshBuffer(b) == nullptr) continue;
      const u32 prepared = mesh->prepareBuffer(0, driver, b);
      if (prepared == PREPARED_RELEASE || prepared == PREPARED_PLAIN)
        registerBuffer(context, mesh, CurrentLod, m, b, receiver);
      else if (prepared == PREPARED_SKIP)
        (void)mesh->getBoundingBox();
    }
  }
  return true;
}

// Registers every level rather than the current one, without preparing buffers and without shadow
// receiver entries. The level inside each id lets renderThroughDelegate find the right mesh
// whatever CurrentLod is by then.
bool CLodMeshSceneNode::onRegisterThroughDelegate(void* context) {
  if (m_sceneManager == nullptr) return true;
  for (u32 level = 0; level < LodMeshes.size() && level < INDEX_LIMIT; ++level) {
    const std::vector<IMeshPtr>& meshes = LodMeshes[level];
    for (u32 m = 0; m < meshes.size(); ++m) {
      const IMeshPtr& mesh = meshes[m];
      if (!mesh) continue;
      const u32 count = mesh->getMeshBufferCount();
      TBX_ASSERT_MSG(m < INDEX_LIMIT && count <= DELEGATE_BUFFER_LIMIT,
                     "LOD mesh scene node: mesh %u or %u buffers past the registration limits", unsigned(m),
                     unsigned(count));
      if (m >= INDEX_LIMIT) break;
      for (u32 b = 0; b < count && b < DELEGATE_BUFFER_LIMIT; ++b)
        if (mesh->getMeshBuffer(b) != nullptr) registerBuffer(context, mesh, level, m, b, false);
    }
  }
  return true;
}

// Without a scene manager or an active camera the level stays as it is. The selector is given the
// world box of the level in use, so CurrentLod must not change before this returns.
u32 CLodMeshSceneNode::chooseLod() {
  if (m_sceneManager == nullptr || !m_sceneManager->getActiveCamera()) return CurrentLod;
  const ISceneNodePtr camera(m_sceneManager->getActiveCamera());
  const u32 level = Selector->selectLod(camera, getTransformedBoundingBox(), CurrentLod, -1.0f);
  TBX_ASSERT_MSG(level < LodMeshes.size(), "LOD selector chose level %u of %u", unsigned(level),
                 unsigned(LodMeshes.size()));
  // A level past the end is brought back to the last one: with 3 levels, an answer of 5 becomes 2.
  // Other methods index LodMeshes with CurrentLod unchecked and rely on this.
  return level < LodMeshes.size() ? level : static_cast<u32>(LodMeshes.size() - 1);
}

// The level is chosen once per tick count. Further calls in the same frame skip the choice and the
// cullers but still animate.
void CLodMeshSceneNode::onAnimate(f32 time) {
  const u32 frame = os::getTickCount();
  if (frame != LastSelectionFrame) {
    // The value 0xFFFFFFFF stands for no choice made yet. It has to be read before
    // LastSelectionFrame is overwritten below, and it makes the first choice mark the boxes even
    // if the level stays the same.
    const bool first = LastSelectionFrame == 0xFFFFFFFF;
    // This must come before the boxes are marked: chooseLod may rebuild the world box for the old
    // level and drop ESNF_BOX_DIRTY, which would lose a mark raised earlier.
    const u32 level = chooseLod();
    // A new level (or the first choice) marks both boxes; otherwise the marks
    // stay as they are.
    if (first || level != CurrentLod) {
      BoxDirty = true;
      raiseFlags(ESNF_BOX_DIRTY);
    }
    // Stored before the cullers are told, so that one asking for the node's box gets that of the
    // new level.
    CurrentLod = level;
    LastSelectionFrame = frame;
    if (m_sceneManager != nullptr) {
      // A copy: a culler may change the list it is called from.
      const std::vector<ICullerPtr> cullers = m_sceneManager->getCullers();
      for (const ICullerPtr& culler : cullers) culler->onNodeChanged(m_parent, this);
    }
  }
  // The animators run once; the meshes of the level each in turn.
  ISceneNode::onAnimate(time);
  // The flag is tested after the base call, so an inactive node still goes through
  // ISceneNode::onAnimate but leaves its meshes alone.
  if ((getFlags() & ESNF_ACTIVE) == 0) return;
  for (const IMeshPtr& mesh : LodMeshes[CurrentLod]) {
    setCurrentMesh(mesh);
    if (mesh) mesh->onAnimate(time);
  }
}

// Unpacks the argument like render does, but answers 0 for an index out of range instead of
// asserting.
s32 CLodMeshSceneNode::reservedIndexQuery(u32 argument) {
  const u32 level = levelOf(argument);
  const u32 mesh = meshOf(argument);
  if (level >= LodMeshes.size() || mesh >= LodMeshes[level].size()) return 0;
  setCurrentMesh(LodMeshes[level][mesh]);
  return CMeshSceneNode::reservedIndexQuery(bufferArgumentOf(argument));
}

// The local box covers the meshes of the current level, without the children. It is kept until
// BoxDirty is set again, and stays empty if no mesh has a box.
const core::aabbox3df& CLodMeshSceneNode::getBoundingBox() const {
  if (BoxDirty) {
    LodBox.reset();
    for (const IMeshPtr& mesh : LodMeshes[CurrentLod])
      if (mesh && !mesh->getBoundingBox().isEmpty()) LodBox.includeBox(mesh->getBoundingBox());
    BoxDirty = false;
  }
  return LodBox;
}

// Each mesh box is transformed by itself and then merged, and the children add their own world
// boxes. The result is reused until ESNF_BOX_DIRTY is raised, so a change of level has to raise
// it.
const core::aabbox3df& CLodMeshSceneNode::getTransformedBoundingBox() {
  if ((getFlags() & ESNF_BOX_DIRTY) == 0) return m_transformedBoundingBox;
  const core::matrix4& transformation = getAbsoluteTransformation();
  core::aabbox3df box;
  for (const IMeshPtr& mesh : LodMeshes[CurrentLod]) {
    // Empty boxes are left out before the transformation, so that they cannot widen the result.
    if (!mesh || mesh->getBoundingBox().isEmpty()) continue;
    core::aabbox3df meshBox = mesh->getBoundingBox();
    transformation.transformBoxEx(meshBox);
    box.includeBox(meshBox);
  }
  for (ISceneNode& child : m_children) box.includeBox(child.getTransformedBoundingBox());
  m_transformedBoundingBox = box;
  dropFlags(ESNF_BOX_DIRTY);
  return m_transformedBoundingBox;
}

// Tries the source first, then the current mesh, then the first mesh of the level. The current
// mesh changes during rendering and animation, so without a source the answer can change too.
const char* CLodMeshSceneNode::getUID() const {
  if (getSource() != nullptr) return getSource();
  if (getMesh() != nullptr) return getMesh()->getName();
  const std::vector<IMeshPtr>& meshes = LodMeshes[CurrentLod];
  if (!meshes.empty() && meshes.front()) return meshes.front()->getName();
  return "";
}

// The copy shares the selector, and its constructor sizes the level lists from it before
// cloneMembers runs.
ISceneNodePtr CLodMeshSceneNode::clone() {
  boost::intrusive_ptr<CLodMeshSceneNode> copy(
      new CLodMeshSceneNode(Selector, getSource(), getID(), m_position, m_rotation, m_scale));
  copy->cloneMembers(*this);
  return copy;
}

// The base class handles only the current mesh, so each mesh of the level is made current in turn.
// The last one stays current afterwards.
void CLodMeshSceneNode::onTrulyVisibleChanged(bool nowTrulyVisible) {
  for (const IMeshPtr& mesh : LodMeshes[CurrentLod]) {
    setCurrentMesh(mesh);
    CMeshSceneNode::onTrulyVisibleChanged(nowTrulyVisible);
  }
}

}  // namespace orvane::scene
