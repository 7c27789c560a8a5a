// The draw compiler and the proxy video driver it is built on: what a
// compilation records for each draw, the batching option around it, the
// order of the passes, and that nothing is drawn.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "assertCapture.h"
#include "logCapture.h"
#include "materialRendererTestSupport.h"
#include "orvane/scene/CEmptySceneNode.h"
#include "orvane/scene/CMeshBuffer.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/scene/SDrawCompiler.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CMaterialRenderer.h"
#include "videoDriverTestSupport.h"

namespace orvane::scene {
namespace {

using video::CMaterialPtr;
using video::CPrimitiveStream;
using video::CVertexStreams;

// A solid node, registered with the argument 7, whose rendering runs the
// test's draws.
class CDrawingNode : public CEmptySceneNode {
 public:
  explicit CDrawingNode(ISceneNode* parent) : CEmptySceneNode(-1, parent) {}
  bool onRegisterSceneNode(void* context) override {
    video::CMaterialPtr none;
    // Registers with an empty material, so the material in a request comes from what the test sets
    // on the compiler. The 7 has to turn up again as the request's RenderArgument.
    getSceneManager()->registerNode(this, context, none, 7, ESNRP_SOLID, nullptr, NO_LAYER_OVERRIDE);
    return true;
  }
  // The hook issues its draws while the compiler is visiting this node, which is how a request
  // comes to carry the node and its argument.
  void render(void* context) override {
    Arguments.push_back(renderArgumentFromContext(context));
    if (Draw) Draw();
  }
  std::function<void()> Draw;
  std::vector<u32> Arguments;
};

// A compiler that logs its draws, flushes and finalization in order.
struct CLoggingCompiler : SDrawCompiler {
  CLoggingCompiler(CSceneManager* sceneManager, const video::IVideoDriverPtr& driver, std::vector<std::string>* log)
      : SDrawCompiler(sceneManager, driver), Log(log) {}
  // The overrides log before they call the base class, so an entry marks the start of a step and
  // whatever that step sets off is logged after it.
  void drawPrimitivesImpl(const CVertexStreams* streams, const CPrimitiveStream& primitives, u32 instances,
                          const video::CMaterialVertexAttributeMap* map, IMeshBufferAttachment** attachment,
                          IReferenceCounted* source) override {
    Log->push_back("draw");
    SDrawCompiler::drawPrimitivesImpl(streams, primitives, instances, map, attachment, source);
  }
  u32 flush(u32 what) override {
    Log->push_back("flush(" + std::to_string(what) + ")");
    return SDrawCompiler::flush(what);
  }
  void finalize() override {
    Log->push_back("finalize");
    SDrawCompiler::finalize();
  }
  // Borrowed from the test, which declares it ahead of the compiler so that it lives longer.
  std::vector<std::string>* Log;
};

// Logs each call with the number of requests it saw.
class CLoggingPass : public IDrawCompilationPass {
 public:
  CLoggingPass(std::string name, std::vector<std::string>* log) : mName(std::move(name)), mLog(log) {}
  // An entry such as "A.compile 2 0" gives the pass, the length of the whole request list and the
  // user value. The length includes requests left by earlier compilations.
  void compile(CSceneManager*, std::vector<SDrawInfo>& infos, u32 userValue) override {
    mLog->push_back(mName + ".compile " + std::to_string(infos.size()) + " " + std::to_string(userValue));
  }
  void postCompile(CSceneManager*, std::vector<SDrawInfo>& infos, u32) override {
    mLog->push_back(mName + ".postCompile " + std::to_string(infos.size()));
  }
  void endCompile() override { mLog->push_back(mName + ".endCompile"); }

 private:
  std::string mName;
  std::vector<std::string>* mLog;
};

// One scene with a single drawing node, and a compiler on top of a null driver. A test fills in
// node->Draw, runs compileScene() and reads the requests from DrawInfos.
class DrawCompiler : public ::testing::Test {
 protected:
  DrawCompiler() : driver(new video::CNullDriver(nullptr)), sceneManager(new CSceneManager(nullptr, driver.get())) {
    renderer = video::test::defineRenderer(driver.get(), "Compiled", nullptr, {{"main", 1, 100}}, {});
    material = video::CMaterial::allocate(renderer, "stone");
    // Just these two attributes: the attribute map test counts on position being stream 0, texture
    // coordinates stream 1, and normals having no stream.
    streams = CVertexStreams::createFromMask((1u << video::EVA_POSITION) | (1u << video::EVA_TEXCOORD0));
    streams->setVertexCount(30);
    node = new CDrawingNode(sceneManager->getRootSceneNode());
    // Placed off the origin so that a bounding box recorded without the node's transformation
    // would not match the transformed one.
    node->setPosition(core::vector3df(10, 0, 0));
    node->updateAbsoluteTransformation();
    compiler = new SDrawCompiler(sceneManager.get(), driver);
  }
  void TearDown() override {
    // A captured assert does not stop the test, so without this check it could go unnoticed. Tests
    // that provoke one set expectAsserts and check the reports themselves.
    if (!expectAsserts) {
      EXPECT_TRUE(asserts.empty()) << (asserts.empty() ? "" : asserts.reports()[0]);
    }
  }

  // A draw of `triangles` triangles of the streams.
  void draw(video::IVideoDriver* target, u32 triangles) {
    // A triangle takes three indices, so two triangles give a stream of 6. The tests tell their
    // requests apart by this number.
    target->drawPrimitives(streams.get(), CPrimitiveStream(0, triangles * 3, video::EPT_TRIANGLES));
  }
  // The array names no node, its one entry being null, yet the drawing node below the root is
  // compiled. The tests rely on that.
  void compileScene(SDrawCompiler* with) { with->compile(SSceneNodeArray{nullptr}); }

  orvane::test::AssertCapture asserts;
  orvane::test::LogCapture log;
  bool expectAsserts = false;
  // Must stay above sceneManager and compiler, which are built from it: members are initialised in
  // the order of their declaration.
  video::CNullDriverPtr driver;
  CSceneManagerPtr sceneManager;
  video::CMaterialRendererPtr renderer;
  CMaterialPtr material;
  video::CVertexStreamsPtr streams;
  boost::intrusive_ptr<CDrawingNode> node;
  SDrawCompilerPtr compiler;
};

TEST_F(DrawCompiler, ThreeDrawsOfOneNodeGiveThreeRequestsInOrder) {
  node->Draw = [&] {
    compiler->setMaterial(material);
    // The draws differ in size so that their order shows: the requests must hold 3, 6 and 9
    // indices, which is (i + 1) * 3 for i from 0 to 2.
    for (u32 triangles : {1u, 2u, 3u}) draw(compiler.get(), triangles);
  };
  compileScene(compiler.get());
  ASSERT_EQ(3u, compiler->DrawInfos.size());
  for (u32 i = 0; i < 3; ++i) {
    const SDrawInfo& info = compiler->DrawInfos[i];
    EXPECT_EQ(node.get(), info.Node);
    EXPECT_EQ(7u, info.RenderArgument);
    EXPECT_EQ(node->getRenderingLayer(), info.RenderKey) << "the solid entry's layer";
    EXPECT_EQ((i + 1) * 3, info.Primitives.getIndexCount()) << "in draw order";
    EXPECT_EQ(material, info.Material);
    EXPECT_EQ(0, info.Technique);
    EXPECT_EQ(streams, info.VertexStreams);
    EXPECT_EQ(1u, info.Context) << "the draw's instance count";
    EXPECT_EQ(0, info.PassMark);
    EXPECT_EQ(node->getTransformedBoundingBox().MinCorner, info.BoundingBox.MinCorner);
    EXPECT_EQ(node->getTransformedBoundingBox().MaxCorner, info.BoundingBox.MaxCorner);
  }
}

TEST_F(DrawCompiler, ADrawWithoutAttributeMapGetsOneForTheRendererAndTheDrawsStreams) {
  const video::CMaterialVertexAttributeMapPtr given = new video::CMaterialVertexAttributeMap(1);
  node->Draw = [&] {
    compiler->setMaterial(material);
    draw(compiler.get(), 1);
    compiler->setMaterial(material, given);
    draw(compiler.get(), 1);
  };
  compileScene(compiler.get());
  ASSERT_EQ(2u, compiler->DrawInfos.size());
  const video::CMaterialVertexAttributeMapPtr& made = compiler->DrawInfos[0].MaterialVertexAttributeMap;
  ASSERT_NE(nullptr, made);
  EXPECT_EQ(renderer->getPassCount(), made->getPassCount());
  // The indices follow the fixture's vertex streams, where position comes first and texture
  // coordinates second. An attribute the streams lack is marked UNUSED.
  EXPECT_EQ(0, made->getStreamIndex(0, video::EVA_POSITION));
  EXPECT_EQ(1, made->getStreamIndex(0, video::EVA_TEXCOORD0));
  EXPECT_EQ(video::CMaterialVertexAttributeMap::UNUSED, made->getStreamIndex(0, video::EVA_NORMAL));
  EXPECT_EQ(0, compiler->DrawInfos[0].PassIndex);
  EXPECT_EQ(given, compiler->DrawInfos[1].MaterialVertexAttributeMap) << "the caller's map is kept";
}

TEST_F(DrawCompiler, PlainDrawsRecordNoSourceMeshBufferDrawsTheBuffer) {
  // Six indices against the three of the plain draw, so the two requests cannot be mistaken for
  // each other.
  const CMeshBufferPtr meshBuffer = new CMeshBuffer(streams, CPrimitiveStream(0, 6, video::EPT_TRIANGLES));
  node->Draw = [&] {
    compiler->setMaterial(material);
    draw(compiler.get(), 1);
    compiler->drawMeshBuffer(meshBuffer);
  };
  compileScene(compiler.get());
  ASSERT_EQ(2u, compiler->DrawInfos.size());
  EXPECT_EQ(nullptr, compiler->DrawInfos[0].Source);
  EXPECT_EQ(meshBuffer.get(), compiler->DrawInfos[1].Source.get());
  // The buffer's primitives cover vertices 0 to 5, so the end, one past the last, is 6.
  EXPECT_EQ(6u, compiler->DrawInfos[1].Primitives.getVertexEnd());
}

TEST_F(DrawCompiler, EachDrawKeepsTheWorldMatrixInForceWhenItArrived) {
  core::matrix4 first, second;
  first.setTranslation(core::vector3df(1, 2, 3));
  second.setTranslation(core::vector3df(-4, 5, 6));
  node->Draw = [&] {
    compiler->setMaterial(material);
    compiler->setTransform(video::ETS_WORLD, first);
    draw(compiler.get(), 1);
    // Changes the matrix after the first draw was taken in. A request must hold its own copy,
    // since reading the matrix at the end of the compilation would give the second one for both.
    compiler->setTransform(video::ETS_WORLD, second);
    draw(compiler.get(), 1);
  };
  compileScene(compiler.get());
  ASSERT_EQ(2u, compiler->DrawInfos.size());
  EXPECT_EQ(first, compiler->DrawInfos[0].Transformation);
  EXPECT_EQ(second, compiler->DrawInfos[1].Transformation);
}

TEST_F(DrawCompiler, BatchingIsOnWhileCompilingAndPutBackAfterwards) {
  // Both starting values are needed: with one of them alone, a compiler that left batching on, or
  // one that switched it off at the end, would pass.
  for (const bool before : {false, true}) {
    SCOPED_TRACE(before ? "batching on before" : "batching off before");
    // A new compiler for each round, so that DrawInfos starts empty and the count of one holds the
    // second time too.
    const SDrawCompilerPtr fresh = new SDrawCompiler(sceneManager.get(), driver);
    fresh->setOption(video::EVDO_BATCHING, before);
    bool during = false;
    node->Draw = [&] {
      // Read from inside the node's rendering, because the old value is already back once
      // compileScene() returns.
      during = fresh->getOption(video::EVDO_BATCHING);
      fresh->setMaterial(material);
      draw(fresh.get(), 1);
    };
    compileScene(fresh.get());
    EXPECT_TRUE(during);
    EXPECT_EQ(before, fresh->getOption(video::EVDO_BATCHING));
    ASSERT_EQ(1u, fresh->DrawInfos.size());
    EXPECT_EQ(material, fresh->DrawInfos[0].Material) << "the material the node asked for";
  }
}

TEST_F(DrawCompiler, FlushesTheBatchOnceAfterTheDrawsAndBeforeFinalizing) {
  std::vector<std::string> calls;
  const boost::intrusive_ptr<CLoggingCompiler> logging = new CLoggingCompiler(sceneManager.get(), driver, &calls);
  // Set before the compilation: a material change inside the scene would
  // flush the batch of the previous material as well.
  logging->setMaterial(material);
  // Both draws use the material set above, so no change of material can cause a flush between
  // them.
  node->Draw = [&] {
    draw(logging.get(), 1);
    draw(logging.get(), 1);
  };
  compileScene(logging.get());
  // The whole sequence is compared, so an extra flush, or one that comes after finalize, fails the
  // test as well.
  EXPECT_EQ((std::vector<std::string>{"draw", "draw", "flush(1)", "finalize"}), calls);
}

TEST_F(DrawCompiler, PassesCompileFirstThenPostCompileAndEndCompileOneByOne) {
  std::vector<std::string> calls;
  CLoggingPass a("A", &calls), b("B", &calls);
  // Passes run in the order they were added, so the entries of the first come ahead of those of
  // the second within each stage.
  compiler->addPass(&a);
  compiler->addPass(&b);
  node->Draw = [&] {
    compiler->setMaterial(material);
    draw(compiler.get(), 1);
    draw(compiler.get(), 1);
  };
  compileScene(compiler.get());
  // The compile calls of both passes come before the first postCompile, so a postCompile sees the
  // list after both have worked on it. From there on, one pass finishes with endCompile before the
  // next begins.
  EXPECT_EQ((std::vector<std::string>{"A.compile 2 0", "B.compile 2 0", "A.postCompile 2", "A.endCompile",
                                      "B.postCompile 2", "B.endCompile"}),
            calls);

  // A second compilation appends to the requests of the first.
  calls.clear();
  compileScene(compiler.get());
  // The two new requests join the two kept ones, which makes 4. Using at() makes an empty log
  // throw instead of being read past its end.
  EXPECT_EQ("A.compile 4 0", calls.at(0));
}

TEST_F(DrawCompiler, NothingReachesTheRealDriverOrARenderTarget) {
  // Compared with the count after the compilation, so draws counted before this point do not
  // matter. Both readings must use the same mask.
  const u32 drawsBefore = driver->getDrawCount(0x7FF);
  node->Draw = [&] {
    compiler->setMaterial(material);
    draw(compiler.get(), 1);
    // A flush asked for from inside the scene must not draw either, and it must leave the one
    // recorded request as it is.
    compiler->flush(1);
  };
  compileScene(compiler.get());
  EXPECT_EQ(1u, compiler->DrawInfos.size());
  EXPECT_EQ(drawsBefore, driver->getDrawCount(0x7FF));
  // The compiler's own count stays at zero too: a recorded draw does not count as a drawn one.
  EXPECT_EQ(0u, compiler->getDrawCount(0x7FF));
  EXPECT_EQ(nullptr, compiler->getCurrentRenderTarget());
  video::IRenderTargetPtr target;
  // The refusal has to show both ways, in the answer and in the output pointer, which stays null.
  EXPECT_FALSE(compiler->createRenderTarget(target, core::dimension2d<s32>(4, 4), 0, video::EMM_NONE));
  EXPECT_EQ(nullptr, target);
}

TEST_F(DrawCompiler, ADrawWithoutMaterialIsReportedAndDropped) {
  expectAsserts = true;
  node->Draw = [&] {
    // Set to null explicitly, so the first draw has no material whatever was set before.
    compiler->setMaterial(nullptr);
    draw(compiler.get(), 1);
    // A good draw follows the bad one to show that the compilation carries on after dropping a
    // request.
    compiler->setMaterial(material);
    draw(compiler.get(), 2);
  };
  compileScene(compiler.get());
  EXPECT_EQ(1, asserts.count("Trying to draw a mesh with a null material."));
  ASSERT_EQ(1u, compiler->DrawInfos.size()) << "every recorded request has a material";
  // Six indices are the two triangles of the second draw. The dropped one would have had 3.
  EXPECT_EQ(6u, compiler->DrawInfos[0].Primitives.getIndexCount());
  bool logged = false;
  // Searches all lines for a part of the message, since other messages may be in the log as well.
  for (const auto& line : log.lines()) logged |= line.text.find("without a material was dropped") != std::string::npos;
  EXPECT_TRUE(logged);
}

TEST_F(DrawCompiler, ReplayingARecordedDrawIsAProgrammingError) {
  expectAsserts = true;
  // Called outside a compilation with an empty request. The call itself has to raise the one
  // assert, and nothing may be recorded.
  compiler->drawRecorded(SDrawInfo());
  EXPECT_EQ(1u, asserts.reports().size());
  EXPECT_TRUE(compiler->DrawInfos.empty());
}

TEST(ProxyVideoDriver, SharesTheRealDriversManagersAndKeepsItAlive) {
  const video::CNullDriverPtr real = new video::CNullDriver(nullptr);
  // Later counts are compared with this one, so it does not matter how many references the driver
  // starts with.
  const s32 references = real->getReferenceCount();
  {
    // No scene is compiled here, so the proxy is made without a scene manager.
    const SDrawCompilerPtr proxy = new SDrawCompiler(nullptr, real);
    EXPECT_EQ(references + 1, real->getReferenceCount());
    EXPECT_EQ(real, proxy->getRealDriver());
    EXPECT_EQ(real->getMaterialRendererManager(), proxy->getMaterialRendererManager());
    EXPECT_EQ(real->getTextureManager(), proxy->getTextureManager());
    EXPECT_EQ(real->getShaderManager(), proxy->getShaderManager());
    EXPECT_EQ(real->getSceneAmbientLightId(), proxy->getSceneAmbientLightId());

    // Declared inside the braces so that it is released before the reference count is checked
    // again. A buffer still alive could hold its driver.
    video::IBufferPtr buffer;
    video::SBufferDescription description;
    description.Kind = video::EBK_VERTEX_DATA;
    ASSERT_TRUE(proxy->createBuffer(buffer, description));
    EXPECT_EQ(real.get(), buffer->getDriver()) << "the buffer belongs to the real driver";
  }
  // The proxy gave back the one reference it took, so the count is where it started.
  EXPECT_EQ(references, real->getReferenceCount());
  // The proxy shares the shader manager, so its destruction must not take the real driver's
  // registration away.
  EXPECT_TRUE(real->getShaderManager()->isDriverRegistered(real.get())) << "the real driver keeps its managers";
}

}  // namespace
}  // namespace orvane::scene
