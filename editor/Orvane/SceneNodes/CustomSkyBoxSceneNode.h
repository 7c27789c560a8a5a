// The editor node of the level's sky: a mesh scene loaded from the sky box
// object's file, kept to the node itself, animated by it and drawn in the
// sky pass around the active camera with the depth range pushed to the far
// end, so the sky never hides level geometry nor moves relative to the viewer.
#pragma once

#include <cstdint>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "orvane/scene/ISceneNode.h"

// Type code "sky_".
constexpr uint32_t ESNT_EDITOR_SKY_BOX = orvane::scene::MakeNodeType('s', 'k', 'y', '_');

class CCustomSkyBoxSceneNode : public orvane::scene::ISceneNode {
 public:
  // Loads a mesh scene file; null when it cannot.
  using SceneLoader = orvane::scene::ISceneNodePtr (*)(const char* fileName);

  // Loads the sky scene from the file; a file that cannot be loaded leaves
  // the node without one (it then draws nothing).
  CCustomSkyBoxSceneNode(const char* fileName, orvane::s32 id);

  // The loader the node uses; null restores the default, the editor's
  // COLLADA scene loading (`LoadColladaScene`).
  static void SetSceneLoader(SceneLoader loader);

  const orvane::scene::ISceneNodePtr& GetSkyScene() const { return m_skyScene; }

  // ---- engine node ----
  // Animates the sky scene; the node's own animators do not run.
  void onAnimate(orvane::f32 time) override;
  bool onRegisterSceneNode(void* context) override;
  void render(void* context) override;
  const orvane::core::aabbox3df& getBoundingBox() const override;
  void sendCullingData(orvane::scene::ICullingDataConsumer& consumer) override { consumer.consume(this, 0); }
  orvane::u32 getType() const override { return ESNT_EDITOR_SKY_BOX; }
  // Editor nodes are rebuilt by their owners, never copied.
  orvane::scene::ISceneNodePtr clone() override { return nullptr; }
  // Entering (or leaving) a scene is a scene change, whoever attaches the
  // node: a level object or anyone else.
  void onSceneManagerChanged() override;

 protected:
  ~CCustomSkyBoxSceneNode() override;

 private:
  void CollectMeshNodes(orvane::scene::ISceneNode* node);

  orvane::scene::ISceneNodePtr m_skyScene;
  orvane::core::aabbox3df m_box;
  std::vector<orvane::scene::ISceneNode*> m_meshNodes;
};

using CCustomSkyBoxSceneNodePtr = boost::intrusive_ptr<CCustomSkyBoxSceneNode>;
