// The draw compiler: records each draw that reaches it while the scene
// manager renders the subtrees it compiles, then runs its passes over them.
#include "orvane/scene/SDrawCompiler.h"

#include "orvane/os.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/scene/ISceneNode.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CMaterialRenderer.h"
#include "tbx/core/assert.h"

namespace orvane::scene {

SDrawCompiler::SDrawCompiler(CSceneManager* sceneManager, const video::IVideoDriverPtr& realDriver)
    : CProxyVideoDriver(realDriver), SceneManager(sceneManager) {}

SDrawCompiler::~SDrawCompiler() = default;

void SDrawCompiler::compile(const SSceneNodeArray& nodes) {
  // Put back however the compilation ends.
  struct SBatchingRestore {
    SDrawCompiler& Compiler;
    const bool Batching;
    ~SBatchingRestore() {
      if (Compiler.getOption(video::EVDO_BATCHING) != Batching) Compiler.setOption(video::EVDO_BATCHING, Batching);
    }
  } restore{*this, getOption(video::EVDO_BATCHING)};
  if (!restore.Batching) setOption(video::EVDO_BATCHING, true);
  SceneManager->compile(nodes, this);
}

void SDrawCompiler::drawPrimitivesImpl(const video::CVertexStreams* vertexStreams,
                                       const video::CPrimitiveStream& primitives, u32 instanceCount,
                                       const video::CMaterialVertexAttributeMap* attributeMap,
                                       IMeshBufferAttachment**, IReferenceCounted* source) {
  SDrawInfo info;
  info.Node = SceneManager ? SceneManager->getCurrentRenderedNode(&info.RenderArgument, &info.RenderKey) : nullptr;

  // While batching, the batch material stands in as the current one for the
  // material the node asked for.
  if (getOption(video::EVDO_BATCHING) && getBatchKey()) {
    info.Material = getBatchSourceMaterial();
    info.Technique = getBatchTechnique();
    info.MaterialVertexAttributeMap = getBatchAttributeMap();
  } else {
    info.Material = getCurrentMaterial();
    info.Technique = getCurrentTechnique();
    info.MaterialVertexAttributeMap = getCurrentAttributeMap();
  }
  if (attributeMap) info.MaterialVertexAttributeMap = const_cast<video::CMaterialVertexAttributeMap*>(attributeMap);

  TBX_ASSERT_MSG(info.Material.get() != 0, "Trying to draw a mesh with a null material.");
  if (!info.Material) {
    // Every pass relies on a request's material: the draw is not recorded.
    os::logf(ELL_WARNING, "draw compiler: a draw of node \"%s\" without a material was dropped",
             info.Node ? info.Node->getName() : "");
    return;
  }
  const video::CMaterialRenderer& renderer = *info.Material->getMaterialRenderer();
  // Without a map, every pass reads each attribute from the draw's stream
  // that carries it.
  if (!info.MaterialVertexAttributeMap)
    info.MaterialVertexAttributeMap =
        vertexStreams ? video::CMaterialVertexAttributeMap::create(info.Material->getMaterialRenderer(), *vertexStreams)
                      : video::CMaterialVertexAttributeMap::create(info.Material->getMaterialRenderer());
  TBX_ASSERT_MSG(info.MaterialVertexAttributeMap->getPassCount() == renderer.getPassCount(),
                 "The MaterialVertexAttributeMap does not match the Material (renderers are not compatible).");
  if (info.Technique < renderer.getTechniqueCount())
    info.PassIndex = static_cast<u8>(&renderer.getPass(info.Technique, 0) - &renderer.getPass(0, 0));

  if (info.Node) info.BoundingBox = info.Node->getTransformedBoundingBox();
  info.Context = instanceCount;
  info.Source = source;
  info.VertexStreams = const_cast<video::CVertexStreams*>(vertexStreams);
  info.Primitives = primitives;
  info.PassMark = 0;
  info.Transformation = getTransform(video::ETS_WORLD);
  DrawInfos.push_back(std::move(info));
}

void SDrawCompiler::drawRecorded(const SDrawInfo&) {
  TBX_ASSERT_MSG(false, "the draw compiler records draws, it does not replay them");
}

void SDrawCompiler::finalize() {
  for (IDrawCompilationPass* pass : Passes) pass->compile(SceneManager, DrawInfos, UserValue);
  for (IDrawCompilationPass* pass : Passes) {
    pass->postCompile(SceneManager, DrawInfos, UserValue);
    pass->endCompile();
  }
}

}  // namespace orvane::scene
