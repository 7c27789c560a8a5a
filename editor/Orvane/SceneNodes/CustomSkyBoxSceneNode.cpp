// The sky node: its scene, its animation and its drawing around the camera.
#include "Orvane/SceneNodes/CustomSkyBoxSceneNode.h"

#include <algorithm>

#include "Orvane/CustomColladaFactory.h"
#include "Utils/SceneChangeCount.h"
#include "orvane/scene/CCameraSceneNode.h"
#include "orvane/scene/CMeshSceneNode.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/IVideoDriver.h"

using orvane::core::vector3df;

namespace {

// The sky sits at the far end of the depth range.
constexpr float kSkyDepth = 0.999999f;
// The answers of a mesh's buffer preparation: nothing to do, and the bit
// asking for the buffer's release after its draw.
constexpr orvane::u32 kSkyNothingToPrepare = 16;
constexpr orvane::u32 kSkyReleaseAfterDraw = 4;

// The editor's COLLADA scene loading, which reports a file it cannot load;
// a sky box without a file has no scene.
orvane::scene::ISceneNodePtr LoadSkyScene(const char* fileName) {
  if (fileName[0] == '\0') return nullptr;
  return LoadColladaScene(fileName);
}

CCustomSkyBoxSceneNode::SceneLoader sSkyBoxSceneLoader = LoadSkyScene;

}  // namespace

CCustomSkyBoxSceneNode::CCustomSkyBoxSceneNode(const char* fileName, orvane::s32 id)
    : orvane::scene::ISceneNode(id, vector3df(0.0f, 0.0f, 0.0f), orvane::core::quaternion(0.0f, 0.0f, 0.0f, 1.0f),
                                vector3df(1.0f, 1.0f, 1.0f)),
      m_box(vector3df(0.0f, 0.0f, 0.0f)) {
  setAnimatesEveryFrame();
  setAutomaticCulling(0);
  const char* file = fileName != nullptr ? fileName : "";
  m_skyScene = sSkyBoxSceneLoader(file);
  // The same file's clips animate the scene; the engine's animation clips
  // have no setting to switch on.
  if (m_skyScene && file[0] != '\0') {
    const std::shared_ptr<orvane::collada::CColladaDatabase> database = LoadColladaDatabase(file);
    const orvane::scene::ISceneNodeAnimatorPtr animator = database ? database->constructAnimator() : nullptr;
    if (animator) {
      m_skyScene->removeAnimators();
      m_skyScene->addAnimator(animator);
    }
  }
  m_meshNodes.clear();
  // The loaded scene gives the node its box.
  NoteSceneChange();
}

CCustomSkyBoxSceneNode::~CCustomSkyBoxSceneNode() {
  m_meshNodes.clear();
  m_skyScene = nullptr;
}

void CCustomSkyBoxSceneNode::SetSceneLoader(SceneLoader loader) {
  sSkyBoxSceneLoader = loader != nullptr ? loader : LoadSkyScene;
}

void CCustomSkyBoxSceneNode::onSceneManagerChanged() {
  orvane::scene::ISceneNode::onSceneManagerChanged();
  NoteSceneChange();
}

void CCustomSkyBoxSceneNode::onAnimate(orvane::f32 time) {
  if (m_skyScene) m_skyScene->onAnimate(time);
}

const orvane::core::aabbox3df& CCustomSkyBoxSceneNode::getBoundingBox() const {
  return m_skyScene ? m_skyScene->getBoundingBox() : m_box;
}

bool CCustomSkyBoxSceneNode::onRegisterSceneNode(void* context) {
  if (isTrulyVisible() && m_sceneManager != nullptr) {
    orvane::video::CMaterialPtr material = getMaterial(0);
    m_sceneManager->drawNodeBuffer(this, nullptr, material, 1, orvane::scene::ESNRP_SKY_BOX, nullptr,
                                   orvane::scene::NO_LAYER_OVERRIDE);
  }
  return orvane::scene::ISceneNode::onRegisterSceneNode(context);
}

void CCustomSkyBoxSceneNode::CollectMeshNodes(orvane::scene::ISceneNode* node) {
  if (node->getType() == orvane::scene::ESNT_COLLADA_MESH) m_meshNodes.push_back(node);
  for (orvane::scene::ISceneNode& child : node->getChildren()) CollectMeshNodes(&child);
}

void CCustomSkyBoxSceneNode::render(void* context) {
  (void)context;
  orvane::video::IVideoDriver* driver = m_sceneManager != nullptr ? m_sceneManager->getVideoDriver() : nullptr;
  if (driver == nullptr || !m_sceneManager->getActiveCamera() || !m_skyScene) return;
  const vector3df eye = m_sceneManager->getActiveCamera()->getAbsolutePosition();
  CollectMeshNodes(m_skyScene.get());
  if (m_meshNodes.empty()) return;
  float savedNear = 0.0f;
  float savedFar = 1.0f;
  driver->getDepthRange(savedNear, savedFar);
  driver->setDepthRange(kSkyDepth, kSkyDepth);
  std::stable_sort(m_meshNodes.begin(), m_meshNodes.end(),
                   [](const orvane::scene::ISceneNode* a, const orvane::scene::ISceneNode* b) {
                     return a->getRenderingLayer() < b->getRenderingLayer();
                   });
  for (orvane::scene::ISceneNode* node : m_meshNodes) {
    auto* meshNode = dynamic_cast<orvane::scene::CMeshSceneNode*>(node);
    orvane::scene::IMesh* mesh = meshNode != nullptr ? meshNode->getMesh() : nullptr;
    if (mesh == nullptr) continue;
    orvane::core::matrix4 world = node->getAbsoluteTransformation();
    world.setTranslation(eye);
    driver->setTransform(orvane::video::ETS_WORLD, world);
    for (orvane::u32 i = 0; i < mesh->getMeshBufferCount(); ++i) {
      orvane::scene::CMeshBuffer* buffer = mesh->getMeshBuffer(i);
      // 16: nothing to prepare; a prepared buffer needs no second step.
      orvane::u32 flags = kSkyNothingToPrepare;
      if (!mesh->isBufferPrepared(i)) flags = mesh->prepareBuffer(1, driver, i);
      driver->setMaterial(mesh->getMaterial(i), mesh->getMaterialVertexAttributeMap(i));
      if (buffer != nullptr) driver->drawMeshBuffer(buffer);
      if ((flags & kSkyReleaseAfterDraw) != 0) mesh->releaseBuffer(driver, i);
    }
  }
  m_meshNodes.clear();
  driver->setDepthRange(savedNear, savedFar);
}
