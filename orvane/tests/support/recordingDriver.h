// Scene-level test support: the null driver with one ordered record of the
// materials it commits, the transformations it is given and the draws it
// makes (each with the node the scene manager was rendering), a test node
// that registers itself into a render pass and draws one triangle or its mesh
// buffer (on any driver, the OpenGL one too), a culler that registers whole
// subtrees, and test materials of the three kinds the
// render lists tell apart (solid, blended, alpha-tested).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "../materialRendererTestSupport.h"
#include "orvane/scene/CMeshBuffer.h"
#include "orvane/scene/CSceneManager.h"
#include "../videoDriverTestSupport.h"

namespace orvane::test {

struct SSceneRecord {
  enum EKind { MATERIAL, TRANSFORM, DRAW };
  EKind Kind = DRAW;
  // MATERIAL and DRAW: the current material, technique and attribute map.
  video::CMaterialPtr Material;
  u8 Technique = video::IVideoDriver::NO_TECHNIQUE;
  video::CMaterialVertexAttributeMapPtr AttributeMap;
  // TRANSFORM: the state (0 projection, 1 view, 2 world) and matrix; DRAW:
  // the world matrix.
  u32 State = 0;
  core::matrix4 Matrix;
  // The scene manager's current rendered node, its argument and key.
  const scene::ISceneNode* Node = nullptr;
  u32 Argument = 0;
  s32 Key = 0;
};

class CSceneRecordingDriver : public video::test::CRecordingDriver {
 public:
  // The driver allows that many dynamic lights.
  explicit CSceneRecordingDriver(u16 dynamicLights = 1) : CRecordingDriver(false) {
    video::SDriverCaps caps;
    caps.maxDynamicLights = dynamicLights;
    init(caps);
  }

  // The draws' nodes, in order.
  std::vector<const scene::ISceneNode*> drawnNodes() const {
    std::vector<const scene::ISceneNode*> out;
    for (const SSceneRecord& record : Records)
      if (record.Kind == SSceneRecord::DRAW) out.push_back(record.Node);
    return out;
  }
  std::vector<SSceneRecord> recordsOf(SSceneRecord::EKind kind) const {
    std::vector<SSceneRecord> out;
    for (const SSceneRecord& record : Records)
      if (record.Kind == kind) out.push_back(record);
    return out;
  }

  // Whose current rendered node each record carries; may stay null.
  scene::CSceneManager* SceneManager = nullptr;
  std::vector<SSceneRecord> Records;
  // Off: nothing is recorded (benchmarks that measure the scene alone).
  bool Recording = true;

 protected:
  void setTransformImpl(u32 state, const core::matrix4& matrix, const core::aabbox3df& box, u32 flags) override {
    CRecordingDriver::setTransformImpl(state, matrix, box, flags);
    if (!Recording) return;
    SSceneRecord record = current(SSceneRecord::TRANSFORM);
    record.State = state;
    record.Matrix = matrix;
    Records.push_back(record);
  }
  void onMaterialChanged() override {
    CRecordingDriver::onMaterialChanged();
    if (Recording) Records.push_back(current(SSceneRecord::MATERIAL));
  }
  void drawImpl(const video::CVertexStreams* streams, const video::CPrimitiveStream& primitives, u32 instances,
                const video::CMaterialVertexAttributeMap* map) override {
    if (Recording) {
      SSceneRecord record = current(SSceneRecord::DRAW);
      record.State = video::ETS_WORLD;
      record.Matrix = getTransform(video::ETS_WORLD);
      Records.push_back(record);
    }
    video::CNullDriver::drawImpl(streams, primitives, instances, map);
  }

 private:
  SSceneRecord current(SSceneRecord::EKind kind) const {
    SSceneRecord record;
    record.Kind = kind;
    record.Material = getCurrentMaterial();
    record.Technique = getCurrentTechnique();
    record.AttributeMap = getCurrentAttributeMap();
    if (SceneManager != nullptr) record.Node = SceneManager->getCurrentRenderedNode(&record.Argument, &record.Key);
    return record;
  }
};

using CSceneRecordingDriverPtr = boost::intrusive_ptr<CSceneRecordingDriver>;

// A node that registers itself into Pass (with Material, Argument, the sort
// position and layer override when set) and, when rendered, logs its name,
// sets its world transformation and material and draws its mesh buffer
// through the driver, or one triangle without one. Without a material it
// only logs.
class CTestSceneNode : public scene::ISceneNode {
 public:
  CTestSceneNode(const char* name, u32 pass, const video::CMaterialPtr& material = nullptr,
                 std::vector<std::string>* log = nullptr)
      : Pass(pass), Material(material), Log(log), Box(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f) {
    setName(name);
  }

  bool onRegisterSceneNode(void* context) override {
    if (m_sceneManager != nullptr) {
      video::CMaterialPtr material = Material;
      Registered = m_sceneManager->drawNodeBuffer(this, context, material, Argument, Pass,
                                                  HasSortPosition ? &SortPosition : nullptr, LayerOverride);
    }
    return true;
  }
  void render(void* context) override {
    ++RenderCount;
    LastArgument = scene::renderArgumentFromContext(context);
    if (Log != nullptr) Log->push_back(getName());
    if (OnRender) OnRender(*this);
    video::IVideoDriver* driver = m_sceneManager != nullptr ? m_sceneManager->getCurrentDriver() : nullptr;
    if (driver == nullptr || !Material) return;
    driver->setTransform(video::ETS_WORLD, getAbsoluteTransformation());
    driver->setMaterial(Material);
    if (MeshBuffer) {
      driver->drawMeshBuffer(MeshBuffer);
      return;
    }
    if (!Streams) {
      Streams = video::CVertexStreams::createFromMask(1);
      Streams->setVertexCount(3);
    }
    driver->drawPrimitives(Streams.get(), video::CPrimitiveStream(0, 3, video::EPT_TRIANGLES));
  }
  const core::aabbox3df& getBoundingBox() const override { return Box; }
  scene::ISceneNodePtr clone() override { return nullptr; }
  s32 reservedIndexQuery(u32) override { return ReservedIndex; }

  u32 Pass;
  video::CMaterialPtr Material;
  // Drawn instead of the triangle when set.
  scene::CMeshBufferPtr MeshBuffer;
  std::vector<std::string>* Log;
  core::aabbox3df Box;
  u32 Argument = 0;
  bool HasSortPosition = false;
  core::vector3df SortPosition;
  s32 LayerOverride = scene::NO_LAYER_OVERRIDE;
  s32 ReservedIndex = -1;
  bool Registered = false;
  u32 RenderCount = 0;
  u32 LastArgument = 0;
  // Called from render, before the draw.
  std::function<void(CTestSceneNode&)> OnRender;

 private:
  video::CVertexStreamsPtr Streams;
};

using CTestSceneNodePtr = boost::intrusive_ptr<CTestSceneNode>;

// Registers every truly visible node below the start node through the
// manager's registerSubtree.
class CSubtreeCuller : public scene::ICullerBase {
 public:
  void cullNodes(scene::CSceneManager* sceneManager, scene::ISceneNode* start) override {
    ++CullCalls;
    sceneManager->registerSubtree(start);
  }
  void cullNodeList(scene::CSceneManager* sceneManager, const scene::SSceneNodeArray& startNodes) override {
    ++CullCalls;
    sceneManager->registerSubtrees(startNodes);
  }
  u32 CullCalls = 0;
};

// A one-pass material of its own renderer (named after the material): plain,
// blended (its first pass has BlendEnable) or alpha-tested (its shader is
// flagged for alpha testing).
enum class ETestMaterialKind { SOLID, BLENDED, ALPHA_TESTED };

inline video::CMaterialPtr makeTestMaterial(video::IVideoDriver* driver, const char* name,
                                            ETestMaterialKind kind = ETestMaterialKind::SOLID) {
  static u16 nextShaderId = 900;
  const u16 shaderId = nextShaderId++;
  video::CMaterialRendererPtr renderer =
      video::test::defineRenderer(driver, name, nullptr, {{"main", 1, shaderId}}, {});
  if (!renderer) return nullptr;
  video::SRenderPass& pass = renderer->getPass(0, 0);
  if (kind == ETestMaterialKind::BLENDED) {
    video::SRenderState state = pass.RenderState;
    state.BlendEnable = 1;
    pass.setRenderState(state);
  }
  if (kind == ETestMaterialKind::ALPHA_TESTED)
    pass.Shader->setFlags(pass.Shader->getFlags() | video::IShader::FLAG_HAS_ALPHA_TEST);
  return video::CMaterial::allocate(renderer, name);
}

}  // namespace orvane::test
