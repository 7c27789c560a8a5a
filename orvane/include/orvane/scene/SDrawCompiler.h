// The draw compiler: a video driver in front of the real one that records
// every draw of the subtrees it compiles as a draw request (node, material,
// technique, attribute map, streams, world matrix) instead of drawing it, and
// then runs its compilation passes over the complete list of requests.
#pragma once

#include <list>
#include <vector>

#include "orvane/core/aabbox3d.h"
#include "orvane/core/matrix4.h"
#include "orvane/scene/IBatchCompiler.h"
#include "orvane/scene/ICuller.h"
#include "orvane/video/CProxyVideoDriver.h"

namespace orvane::scene {

class CSceneManager;
class ISceneNode;

// One recorded draw.
struct SDrawInfo {
  // The node being rendered when the draw arrived; not referenced.
  ISceneNode* Node = nullptr;
  // The render argument and key the scene manager reported with Node.
  u32 RenderArgument = 0;
  video::CMaterialPtr Material;
  // How the material's pass inputs map onto VertexStreams.
  video::CMaterialVertexAttributeMapPtr MaterialVertexAttributeMap;
  // The pass of MaterialVertexAttributeMap that pass 0 of Technique reads:
  // its index in the renderer's passes, all techniques in order.
  u8 PassIndex = 0;
  // Node's world-space box when the draw arrived; empty without a node.
  core::aabbox3df BoundingBox{3.4028235e38f, 3.4028235e38f, 3.4028235e38f,
                              -3.4028235e38f, -3.4028235e38f, -3.4028235e38f};
  // The draw's instance count, passed through.
  u32 Context = 0;
  // The object drawn: the mesh buffer of drawMeshBuffer, else null.
  boost::intrusive_ptr<IReferenceCounted> Source;
  video::CVertexStreamsPtr VertexStreams;
  video::CPrimitiveStream Primitives;
  s32 RenderKey = 0;
  // The driver's world matrix when the draw arrived.
  core::matrix4 Transformation;
  u8 Technique = 0;
  // Kept for the passes; 0 when recorded.
  u8 PassMark = 0;
};

// A pass over the recorded requests. Every pass's compile sees the complete
// list before any pass's postCompile runs; a pass's postCompile and
// endCompile run before the next pass's postCompile.
class IDrawCompilationPass {
 public:
  virtual ~IDrawCompilationPass() = default;
  virtual void compile(CSceneManager* sceneManager, std::vector<SDrawInfo>& drawInfos, u32 userValue) = 0;
  virtual void postCompile(CSceneManager* sceneManager, std::vector<SDrawInfo>& drawInfos, u32 userValue) {
    (void)sceneManager;
    (void)drawInfos;
    (void)userValue;
  }
  virtual void endCompile() {}
};

struct SDrawCompiler : public video::CProxyVideoDriver, public IBatchCompiler {
  SDrawCompiler(CSceneManager* sceneManager, const video::IVideoDriverPtr& realDriver);

  // The caller keeps the pass alive while the compiler may run it; a pass
  // added twice runs twice.
  void addPass(IDrawCompilationPass* pass) { Passes.push_back(pass); }
  // Renders the subtrees of the nodes (a null entry stands for the scene's
  // root) into this driver through the scene manager and runs the passes.
  // Batching is switched on for the compilation and put back afterwards.
  // Requests are kept from one compile to the next.
  void compile(const SSceneNodeArray& nodes);

  // Records the draw; nothing is drawn. A draw without a material is
  // reported and dropped.
  void drawPrimitivesImpl(const video::CVertexStreams* vertexStreams, const video::CPrimitiveStream& primitives,
                          u32 instanceCount, const video::CMaterialVertexAttributeMap* attributeMap,
                          IMeshBufferAttachment** attachment, IReferenceCounted* source) override;
  // The pending batch is never drawn: 1 when asked for it (bit 0), else 0.
  u32 flush(u32 what) override { return what & 1u; }
  void setStartOfBatchCallback(IStartOfBatchCallback*) override {}
  void setEndOfBatchCallback(IEndOfBatchCallback*) override {}
  void setSegmentCompileCallback(ISegmentCompileCallback*) override {}
  void setSegmentSplitCallback(ISegmentSplitCallback*) override {}
  // The compiler records, it does not replay: a call is a programming error.
  void drawRecorded(const SDrawInfo& draw) override;

  void compileSegment(const SSegmentCompileInfo&) override {}
  void onEndOfBatch(SBatchBuffer&, SBatchContext&) override {}
  void onStartOfBatch(SBatchContext&) override {}
  void finalize() override;
  video::IVideoDriver* getVideoDriver() override { return this; }

  // Handed to every pass call; 0.
  u32 UserValue = 0;
  CSceneManager* SceneManager;
  std::vector<SDrawInfo> DrawInfos;
  std::list<IDrawCompilationPass*> Passes;

 protected:
  ~SDrawCompiler() override;
};

using SDrawCompilerPtr = boost::intrusive_ptr<SDrawCompiler>;

}  // namespace orvane::scene
