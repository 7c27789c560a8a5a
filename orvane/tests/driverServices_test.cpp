// Driver services checked against the features, on a recording null driver:
// hardware queries and their fallbacks, instanced draws, the texture creation
// checks, forced shader and texture commits (also from another thread) and
// the order of removeUnused.
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "assertCapture.h"
#include "renderTaskSupport.h"
#include "orvane/CTaskHandler.h"
#include "orvane/video/CDriverRegistry.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CMaterialRenderer.h"
#include "orvane/video/CMaterialRendererManager.h"
#include "orvane/video/CNullTexture.h"
#include "tbx/core/thread.h"
#include "tbx/task/task.h"
#include "tbx/task/taskManager.h"
#include "materialRendererTestSupport.h"
#include "tableRendererSupport.h"
#include "videoDriverTestSupport.h"

namespace orvane::video::test {
namespace {

using orvane::test::AssertCapture;

// The rows together pin the fallback order. Without feature 52 nothing is made; type 0 goes with
// feature 53 and type 1 with 54, and each stands in for the other when its own feature is off.
// Type 2 tries 1 before 0: with 52, 53 and 54 it yields 1, with 52 and 53 alone it yields 0.
TEST(HardwareQueries, FallBackWhereThePartAllowsAndAnswerNullOtherwise) {
  struct Case {
    const char* name;
    std::vector<u32> features;
    u8 type;
    int made;  // type of the query made, -1 for none
    // Null skips the log check, so the last two rows check just that no query is made.
    const char* log;
    ELOG_LEVEL level;
  };
  const Case cases[] = {
      {"no queries", {}, 0, -1, "Hardware Queries not supported", ELL_ERROR},
      {"supported", {52, 53}, 0, 0, nullptr, ELL_NONE},
      {"1 falls back to 0", {52, 53}, 1, 0, "Query of type \"Any Samples Passed\" not supported; falling back to \"Samples Passed\"",
       ELL_WARNING},
      {"0 falls back to 1", {52, 54}, 0, 1, "Query of type \"Samples Passed\" not supported; falling back to \"Any Samples Passed\"",
       ELL_WARNING},
      {"2 falls back to 1", {52, 53, 54}, 2, 1,
       "Query of type \"Any Samples Passed Conservative\" not supported; falling back to \"Any Samples Passed\"", ELL_WARNING},
      {"2 falls back to 0", {52, 53}, 2, 0,
       "Query of type \"Any Samples Passed Conservative\" not supported; falling back to \"Samples Passed\"", ELL_WARNING},
      {"elapsed time unsupported", {52, 53}, 5, -1, nullptr, ELL_NONE},
      {"type 7", {52, 53}, 7, -1, nullptr, ELL_NONE},
  };
  for (const Case& c : cases) {
    // A new driver for each row, because a feature switched on for one row would still be on in
    // the next.
    boost::intrusive_ptr<CRecordingDriver> driver = new CRecordingDriver();
    for (u32 feature : c.features) driver->setFeature(feature, true);
    CLogCapture log;
    AssertCapture asserts;
    IQueryPtr query;
    const bool made = driver->createQuery(query, c.type);
    // A made of -1 turns into an expected false here and an expected null pointer below, so the
    // return value and the out parameter must agree.
    EXPECT_EQ(made, c.made >= 0) << c.name;
    EXPECT_EQ(query != nullptr, c.made >= 0) << c.name;
    // EXPECT does not stop the test, so a query that was wrongly refused must not be dereferenced
    // here.
    if (query) {
      EXPECT_EQ(query->getType(), c.made) << c.name;
    }
    if (c.log) {
      // Exactly one message: a fallback that logs twice fails as well as one that stays silent.
      EXPECT_EQ(log.count(c.log, c.level), 1) << c.name;
    }
  }
}

TEST(InstancedDrawing, DrawsOnlyWhenSupportedWithBatchingOff) {
  struct Case {
    const char* name;
    bool instancing, batching;
    u32 instances;
    bool drawn;
  };
  // Each refused row differs from the accepted one in a single field, so a failure points at the
  // condition that was lost.
  const Case cases[] = {{"supported", true, false, 5, true},
                        {"batching on", true, true, 5, false},
                        {"unsupported", false, false, 5, false},
                        {"no instances", true, false, 0, false}};
  for (const Case& c : cases) {
    boost::intrusive_ptr<CRecordingDriver> driver = new CRecordingDriver();
    driver->setFeature(EVDF_DRAW_INSTANCED, c.instancing);
    driver->setOption(EVDO_BATCHING, c.batching);
    // The set has a vertex count but no buffer: the test asks whether the draw is recorded, not
    // what it reads.
    CVertexStreamsPtr streams = CVertexStreams::createFromMask(1);
    streams->setVertexCount(3);
    AssertCapture asserts;
    driver->drawInstanced(streams.get(), CPrimitiveStream(0, 3, EPT_TRIANGLES), c.instances);
    // Fatal on a mismatch, since the next check indexes the first draw.
    ASSERT_EQ(driver->Draws.size(), c.drawn ? 1u : 0u) << c.name;
    if (c.drawn) {
      EXPECT_EQ(driver->Draws[0].Instances, c.instances) << c.name;
    }
  }
}

TEST(TextureCreation, ChecksFollowTheFeatures) {
  struct Case {
    const char* name;
    // Features switched off for the row. With an empty list the row runs on what the recording
    // driver starts with.
    std::vector<u32> cleared;
    u32 type, format, width, height, depth;
    const char* refusal;  // null: accepted
  };
  // Some rows come in pairs that isolate one rule. 100x100 is refused as a 2D texture with feature
  // 12 off, but the same size and format pass as a rectangle. With 4x4 blocks 6x6 is refused, as 6
  // leaves a remainder of 2, while 8x8 passes.
  const Case cases[] = {
      {"100x100 without NPOT", {12}, ETT_2D, 13, 100, 100, 1,
       "adding texture t: non power-of-two dimension not supported (provided: 100x100x1)"},
      {"rectangle 100x100", {12}, ETT_RECTANGLE, 13, 100, 100, 1, nullptr},
      {"6x6 of 4x4 blocks", {}, ETT_2D, 20, 6, 6, 1,
       "adding texture t: texture size is not a multiple of its pixel format's (COMPRESSED_RGB_S3TC_DXT1) block size (4x4x1)"},
      {"8x8 of 4x4 blocks", {}, ETT_2D, 20, 8, 8, 1, nullptr},
      {"no 3D textures", {5}, ETT_3D, 13, 4, 4, 4, "adding texture t: 3D type not supported"},
      {"zero width", {}, ETT_2D, 13, 0, 4, 1, "adding texture t: null dimension not supported (provided: 0x4x1)"},
      {"non-square cube", {}, ETT_CUBE_MAP, 13, 8, 4, 1,
       "adding texture t: non square dimension for Cube Map type not supported (provided: 8x4x1)"},
      {"non-square without the feature", {11}, ETT_2D, 13, 8, 4, 1,
       "adding texture t: non square dimension for 2D type not supported (provided: 8x4x1)"},
      {"depth in 3D", {}, ETT_3D, 53, 4, 4, 4, "adding texture t: pixel format DEPTH16 is not supported"},
      {"depth cube without the feature", {22}, ETT_CUBE_MAP, 53, 4, 4, 1,
       "adding texture t: pixel format DEPTH16 is not supported"},
      {"float without the feature", {23}, ETT_2D, 49, 4, 4, 1, "adding texture t: pixel format RGBA16F is not supported"},
  };
  for (const Case& c : cases) {
    boost::intrusive_ptr<CRecordingDriver> driver = new CRecordingDriver();
    for (u32 feature : c.cleared) driver->setFeature(feature, false);
    STextureDesc desc;
    desc.Type = c.type;
    desc.PixelFormat = c.format;
    desc.Width = c.width;
    desc.Height = c.height;
    desc.Depth = c.depth;
    CLogCapture log;
    // The check must accept exactly the rows that have no refusal text.
    EXPECT_EQ(driver->checkTextureCreation("t", desc), c.refusal == nullptr) << c.name;
    if (c.refusal) {
      // Counted before addTexture runs, so that a message logged by that second call cannot change
      // the count.
      EXPECT_EQ(log.count(c.refusal, ELL_ERROR), 1) << c.name;
      EXPECT_EQ(driver->addTexture("t", desc), nullptr) << c.name;
    }
  }
}

using orvane::test::runRenderTasks;


// Fixture with a driver on which both forced commits are enabled. Tests compare the recorded
// draws, and the driver's state before and after a commit.
class ForcedCommitTest : public testing::Test {
 protected:
  void SetUp() override {
    // The test thread owns the rendering context.
    tbx::ThreadMgr::Get()->SetMainThread();
    // The driver is built first and init is called by hand at the end, so the type and both
    // features are already set when init runs.
    mDriver = new CRecordingDriver(false);
    // Any commit test needs a type other than zero, because on type zero the shader commit draws
    // nothing.
    mDriver->DriverType = 32;
    mDriver->setFeature(EVDF_FORCE_COMMIT_TEXTURE, true);
    mDriver->setFeature(EVDF_FORCE_COMMIT_SHADER, true);
    // A fatal failure in SetUp makes the test framework skip the test body, so no test runs on a
    // driver that failed to start.
    ASSERT_TRUE(mDriver->init());
  }

  // The eight techniques are two base techniques times the four combinations of two modifiers,
  // with the index formed as base shifted left by two, plus the modifier bits. The material starts
  // at base 1 with modifiers 2, which is technique 6. A commit walking 0 to 7 ends on 7, so a
  // missing restore would show.
  CMaterialPtr makeMaterial() {
    std::vector<STableTechnique> techniques(8);
    for (u32 t = 0; t < 8; ++t)
      techniques[t] = {"t" + std::to_string(t), {{makeTableShader(static_cast<u16>(20 + t), "s")}}};
    CMaterialRendererPtr renderer = makeTableRenderer(mDriver.get(), "fx", techniques, {}, &mModifiers);
    CMaterialPtr material = CMaterial::allocate(renderer, "m", 1);
    material->setTechniqueModifiers(2);
    return material;
  }

  // Counts triangle draws alone, so a draw of another type does not add to the total.
  u32 triangleDraws() const {
    u32 n = 0;
    for (const auto& draw : mDriver->Draws) n += draw.Primitives.getType() == EPT_TRIANGLES;
    return n;
  }

  boost::intrusive_ptr<CRecordingDriver> mDriver;
  // Handed to the renderer by address, so it is a member and outlives the call to makeMaterial.
  CExplicitFactory mModifiers{{"fog", "skin"}};
};

TEST_F(ForcedCommitTest, ShaderCommitDrawsEveryTechniqueAndModifierCombination) {
  CMaterialPtr material = makeMaterial();
  // Batching and a technique map are set beforehand to values the commit has to put back; the last
  // checks read them again.
  mDriver->setOption(EVDO_BATCHING, true);
  mDriver->setCurrentTechniqueMap(1);
  std::vector<u8> techniques;
  mDriver->forceCommitShader(material);
  for (const auto& draw : mDriver->Draws) techniques.push_back(draw.Technique);
  EXPECT_EQ(triangleDraws(), 8u);
  // The list is built from all recorded draws, so it also proves that nothing besides the eight
  // was drawn and that they came in index order.
  EXPECT_EQ(techniques, (std::vector<u8>{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(material->getTechniqueByte(), (1 << 2) | 2) << "base technique and modifiers put back";
  // No material was set before the commit, so none may be left set after it.
  EXPECT_EQ(mDriver->getCurrentMaterial(), nullptr);
  EXPECT_EQ(mDriver->getCurrentTechniqueMap(), 1);
  EXPECT_TRUE(mDriver->getOption(EVDO_BATCHING));
}

TEST_F(ForcedCommitTest, ShaderCommitDoesNothingWithoutItsFeatureOrOnTypeZero) {
  CMaterialPtr material = makeMaterial();
  mDriver->DriverType = 0;
  mDriver->forceCommitShader(material);
  // The type is put back before the option is switched off, so that the option alone stops the
  // second commit. The option is on after SetUp: the test above commits without touching it.
  mDriver->DriverType = 32;
  mDriver->setOption(EVDO_FORCE_COMMIT_SHADER, false);
  mDriver->forceCommitShader(material);
  mDriver->forceCommitShader(nullptr);
  EXPECT_TRUE(mDriver->Draws.empty());
}

TEST_F(ForcedCommitTest, TextureCommitDrawsOnePointWithTheCommitMaterialAndRestoresState) {
  const IShaderPtr commit = makeTableShader(40, "commit");
  // All five techniques share one shader, so the recorded technique index is what tells which one
  // the commit chose.
  CMaterialRendererPtr commitRenderer =
      makeTableRenderer(mDriver.get(), "commit", std::vector<STableTechnique>(5, {"", {{commit}}}),
                        {{"texture1d", 2, ESPVT_SAMPLER_1D}, {"texture2d", 2, ESPVT_SAMPLER_2D}});
  // Registers the renderer in the built-in slot that the texture commit draws with.
  ASSERT_TRUE(mDriver->getMaterialRendererManager()->setBuiltinMaterialRenderer(EBMR_FORCE_COMMIT_TEXTURE, commitRenderer));

  CMaterialPtr current = makeMaterial();
  // A current material is set and its technique noted, so that the commit has something to
  // restore.
  mDriver->setMaterial(current);
  const u8 technique = mDriver->getCurrentTechnique();
  STextureDesc desc;
  desc.Width = desc.Height = 4;
  ITexturePtr texture = mDriver->createTexture("t", desc);
  mDriver->forceCommitTexture(texture);

  ASSERT_EQ(mDriver->Draws.size(), 1u);
  const auto& draw = mDriver->Draws[0];
  EXPECT_EQ(draw.Primitives.getType(), EPT_POINTS);
  EXPECT_EQ(draw.Primitives.getCount(), 1u);
  EXPECT_EQ(draw.Material->getMaterialRenderer(), commitRenderer);
  EXPECT_EQ(draw.Technique, ETT_2D) << "the technique is the texture's type";
  ITexture* bound = nullptr;
  // Parameter 1 is texture2d, the second of the two samplers declared above, which matches a 2D
  // texture.
  EXPECT_TRUE(draw.Material->getParameter(1, 0, bound));
  EXPECT_EQ(bound, texture.get());
  EXPECT_EQ(mDriver->getCurrentMaterial(), current);
  EXPECT_EQ(mDriver->getCurrentTechnique(), technique);

  STextureDesc shadow;
  shadow.Type = ETT_SHADOW_2D;
  mDriver->forceCommitTexture(mDriver->createTexture("s", shadow));
  // The count is still the one draw of the first commit.
  EXPECT_EQ(mDriver->Draws.size(), 1u) << "shadow textures are never committed this way";
}

TEST_F(ForcedCommitTest, OffTheRenderThreadCommitsAreQueuedForIt) {
  CMaterialPtr material = makeMaterial();
  // Empties the queue of anything SetUp and makeMaterial may have left, so that the count of 1
  // below stands for the commit alone.
  runRenderTasks();
  std::thread other([&] { mDriver->forceCommitShader(material); });
  // Joining first means the commit call has returned before the draws are read, and the lambda's
  // references stay valid while it runs.
  other.join();
  EXPECT_TRUE(mDriver->Draws.empty()) << "no API work off the render thread";
  // The whole commit is one task, although it makes eight draws.
  EXPECT_EQ(runRenderTasks(), 1u);
  EXPECT_EQ(triangleDraws(), 8u);
}

// Records the state of the other managers at each of its clean-up calls.
class CRecordingShaderManager : public CNullShaderManager {
 public:
  CRecordingShaderManager() : CNullShaderManager(nullptr) {}
  // Records the step and returns zero without calling the base class, so shaders are not really
  // cleaned here.
  u16 removeUnusedShaders() override {
    Steps.push_back(describe("shaders"));
    return 0;
  }
  void releaseUnusedCodes() override { Steps.push_back(describe("codes")); }
  // Names the step, then adds a word for each thing that still exists at that moment. A missing
  // word means that part has already been cleaned.
  std::string describe(const char* step) const {
    return std::string(step) + (Driver->getCurrentMaterial() ? " material" : "") +
           (Driver->getMaterialRendererManager()->getMaterialRenderer(RendererId) ? " renderer" : "") +
           (Driver->getDriverRegistry()->getSize() ? " registry" : "");
  }
  // Set after construction, because the driver takes this manager in its own constructor. describe
  // uses it unchecked, so it must be set before the first clean-up call.
  IVideoDriver* Driver = nullptr;
  u16 RendererId = 0xFFFF;
  std::vector<std::string> Steps;
};

// Passes the recording manager on to the null driver, which makes removeUnused report its steps to
// it.
class CCleanedDriver : public CNullDriver {
 public:
  explicit CCleanedDriver(CRecordingShaderManager* shaders) : CNullDriver(nullptr, true, shaders) {}
};

TEST(RemoveUnused, UnsetsTheMaterialThenCleansShadersRenderersCodesAndTheRegistryInOrder) {
  tbx::ThreadMgr::Get()->SetMainThread();
  auto* shaders = new CRecordingShaderManager();
  boost::intrusive_ptr<CCleanedDriver> driver = new CCleanedDriver(shaders);
  shaders->Driver = driver.get();
  {
    // Only the driver's current material holds the renderer.
    const CMaterialRendererPtr unused = defineRenderer(driver.get(), "unused", nullptr, {{"t", 1, 1}}, {});
    ASSERT_NE(unused, nullptr);
    shaders->RendererId = unused->getID();
    // The material is a temporary, and the local renderer pointer ends with this block. Unsetting
    // the driver's material therefore drops the last hold on the renderer from outside its
    // manager.
    driver->setMaterial(CMaterial::allocate(unused, "m"));
  }
  // The test keeps no pointer to this entry, so it counts as unused.
  driver->getDriverRegistry()->add(5, new CNullShaderManager(nullptr));
  driver->removeUnused();
  // The first step has no material but still the renderer and the registry entry; by the second
  // the renderer has gone. The registry is emptied after both, as the size of zero below shows.
  EXPECT_EQ(shaders->Steps, (std::vector<std::string>{"shaders renderer registry", "codes registry"}));
  EXPECT_EQ(driver->getDriverRegistry()->getSize(), 0u);
  EXPECT_EQ(driver->getMaterialRendererManager()->getMaterialRenderer(shaders->RendererId), nullptr);
}

}  // namespace
}  // namespace orvane::video::test
