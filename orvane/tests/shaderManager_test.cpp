// The shader manager base: shaders registered by name and id, removal of the
// unused ones, companions, device-object release and search directories.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "orvane/video/CMaterial.h"
#include "orvane/video/CMaterialRenderer.h"
#include "orvane/video/CMaterialRendererManager.h"
#include "orvane/video/CNullDriver.h"
#include "orvane/video/CPlaceholderShader.h"
#include "orvane/io/CAttributes.h"
#include "orvane/video/SVertexStream.h"
#include "logCapture.h"
#include "video/CGLSLShader.h"
#include "orvane/video/IShaderManager.h"
#include "assertCapture.h"
#include "quietAsserts.h"

namespace orvane::video {
namespace {

// Counts release calls in Releases and frees nothing, so a test can tell how often the manager
// reached the shader. The inherited constructors let addShader build it from the same id, name and
// driver as a plain IShader.
class CCountingShader : public IShader {
 public:
  using IShader::IShader;
  void releaseDeviceObjects() override { ++Releases; }
  int Releases = 0;
};

class ShaderManager : public testing::Test {
 protected:
  // driver is declared before manager, so it is initialised first and can be asked for its manager
  // here. manager is a plain pointer obtained from the driver, to be used only while the driver
  // lives. GoogleTest builds a new fixture for each test, so ids start at 0 again.
  ShaderManager() : driver(new CNullDriver(nullptr)), manager(driver->getShaderManager()) {}

  // Asks for the next free id before constructing, so the id the manager returns must equal the
  // shader's own. The returned pointer is a reference beside the table's; a caller that drops it
  // leaves the manager as the holder. The object is really a CCountingShader, which the
  // device-object test relies on when it casts.
  IShaderPtr addShader(const char* name) {
    IShaderPtr shader = new CCountingShader(manager->getNextShaderId(), name, driver.get());
    EXPECT_EQ(shader->getID(), manager->addShader(shader)) << name;
    return shader;
  }

  boost::intrusive_ptr<CNullDriver> driver;
  IShaderManager* manager;
};

TEST_F(ShaderManager, RegistersShadersByNameAndId) {
  const IShaderPtr lit = addShader("lit.vert|lit.frag");
  const IShaderPtr sky = addShader("sky.vert|sky.frag");
  EXPECT_EQ(0, lit->getID());
  EXPECT_EQ(1, sky->getID());
  EXPECT_EQ(sky, manager->findShader("sky.vert|sky.frag"));
  EXPECT_EQ(lit, manager->getShader(0));
  EXPECT_EQ(nullptr, manager->findShader("missing"));
  EXPECT_EQ(nullptr, manager->getShader(7));

  lanthorn::test::QuietAsserts quiet;
  // Id 2 is the next free one, so it is the taken name that causes the refusal. The manager
  // answers 0xFFFF instead of an id, and the count stays at 2.
  const IShaderPtr again = new IShader(2, "lit.vert|lit.frag", driver.get());
  EXPECT_EQ(0xFFFF, manager->addShader(again));
  EXPECT_EQ(2u, manager->getShaderCount());
}

TEST_F(ShaderManager, GetOrCreateShaderMakesOnePlaceholderPerNameAndReturnsRegisteredShaders) {
  addShader("lit.vert|lit.frag");
  ICodeShaderManager& shaders = *driver->getShaderManager();
  // "NULL" is an ordinary name here, not a null pointer. The lit shader already holds id 0, so the
  // placeholder gets id 1.
  const IShaderPtr first = shaders.getOrCreateShader("NULL");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(1, first->getID());
  EXPECT_EQ(first, manager->findShader("NULL")) << "registered under its name";
  EXPECT_EQ(2, first->getReferenceCount()) << "the table and the caller";
  const IShaderPtr second = shaders.getOrCreateShader("NULL");
  EXPECT_EQ(first, second) << "the second request only adds a reference";
  EXPECT_EQ(3, first->getReferenceCount());
  EXPECT_EQ(1, second->getID());
  EXPECT_EQ(2u, manager->getShaderCount());

  const auto* placeholder = dynamic_cast<const CPlaceholderShader*>(first.get());
  ASSERT_NE(placeholder, nullptr);
  // The handle is 1 because it repeats the shader id, while the program object is 0 because no GL
  // program stands behind a placeholder.
  EXPECT_EQ(1u, placeholder->getProgramHandle());
  EXPECT_EQ(0u, placeholder->getProgramObject());
  EXPECT_EQ(1u, first->getVertexAttributeMask()) << "the first vertex attribute only";
  EXPECT_TRUE(first->isLinked()) << "nothing to link: the driver binds it";
  EXPECT_FALSE(first->hasAlphaTest());
  EXPECT_EQ(7, first->getAlphaFunc());

  const IShaderPtr registered = shaders.getOrCreateShader("lit.vert|lit.frag");
  EXPECT_EQ(manager->getShader(0), registered);
  EXPECT_EQ(nullptr, dynamic_cast<const CPlaceholderShader*>(registered.get())) << "not a placeholder";
}

// A GLSL program made without a context (no GL object is created).
TEST_F(ShaderManager, GetOrCreateShaderReturnsTheGLSLProgramOfTheName) {
  const IShaderPtr program = new CGLSLShader(manager->getNextShaderId(), "sky.vert|sky.frag", nullptr, nullptr,
                                             false, 7, nullptr);
  // Registration has to come before the request below: for a name it does not find,
  // getOrCreateShader makes a placeholder, and both the identity and the class check would fail.
  ASSERT_EQ(program->getID(), manager->addShader(program));
  const IShaderPtr got = driver->getShaderManager()->getOrCreateShader("sky.vert|sky.frag");
  EXPECT_EQ(program, got);
  EXPECT_NE(nullptr, dynamic_cast<const CGLSLShader*>(got.get()));
  EXPECT_EQ(1u, manager->getShaderCount()) << "no placeholder made";
}

// A driver without shader support takes a placeholder as its pink fallback:
// a renderer that defines nothing becomes the pink wireframe, no assertion.
TEST_F(ShaderManager, NullDriverFallsBackToAPlaceholderShader) {
  // Starts before the first fallback request, so the check at the end covers the making of the
  // shader as well as that of the renderer.
  orvane::test::AssertCapture asserts;
  const IShaderPtr pink = CMaterialRendererManager::getFallbackShader(driver.get());
  ASSERT_NE(pink, nullptr);
  EXPECT_STREQ(CMaterialRendererManager::FALLBACK_SHADER_NAME, pink->getName());
  EXPECT_NE(nullptr, dynamic_cast<const CPlaceholderShader*>(pink.get()));
  EXPECT_EQ(pink, CMaterialRendererManager::getFallbackShader(driver.get())) << "made once, then found";

  CMaterialRendererManager& renderers = *driver->getMaterialRendererManager();
  const CMaterialRendererPtr wireframe = renderers.createPinkWireframeRenderer(driver.get(), "Material PinkWireFrame");
  ASSERT_NE(wireframe, nullptr);
  // A fatal check, since getPass(0, 0) below needs a technique at index 0.
  ASSERT_EQ(1, wireframe->getTechniqueCount());
  EXPECT_EQ(pink, wireframe->getPass(0, 0).Shader);
  EXPECT_TRUE(asserts.empty()) << asserts.reports().front();
}

TEST_F(ShaderManager, APlaceholdersProgramHandleIsItsShaderId) {
  // This placeholder is never added to the manager, so the handle 12 can come only from the id
  // given to the constructor, not from a place in the table.
  const boost::intrusive_ptr<CPlaceholderShader> placeholder = new CPlaceholderShader(12, "placeholder", driver.get());
  EXPECT_EQ(12u, placeholder->getProgramHandle());
  EXPECT_FALSE(placeholder->isHandleDirty());
  // Marking the handle dirty does not change its value. The flag is cleared by the next read,
  // which takes the handle from the id again, so the order of the flag checks and the reads
  // matters in this test.
  placeholder->markHandleDirty();
  EXPECT_TRUE(placeholder->isHandleDirty());
  EXPECT_EQ(12u, placeholder->getProgramHandle());
  EXPECT_FALSE(placeholder->isHandleDirty()) << "taken again at the reading";
  placeholder->markHandleDirty();
  EXPECT_EQ(0u, placeholder->getProgramObject());
  EXPECT_FALSE(placeholder->isHandleDirty()) << "the program object's reading refreshes too";
  placeholder->releaseDeviceObjects();
  EXPECT_EQ(12u, placeholder->getProgramHandle()) << "nothing to release";
}

// A placeholder writes what any shader writes and, read back, takes its
// handle from its id at once.
TEST_F(ShaderManager, APlaceholdersAttributesAreTheShadersAndReadBackWithTheHandleRefreshed) {
  const boost::intrusive_ptr<CPlaceholderShader> placeholder = new CPlaceholderShader(12, "placeholder", driver.get());
  const IShaderPtr plain = new IShader(12, "placeholder", driver.get());
  // A plain shader starts without the attribute that a placeholder brings along, so it is given a
  // position here. With that, both should write mask 1, which is bit 0 alone.
  std::vector<SShaderVertexAttribute> position(1);
  position[0].Type = EVA_POSITION;
  plain->setVertexAttributes(std::move(position));
  io::CAttributes written, expected;
  placeholder->serializeAttributes(&written);
  plain->serializeAttributes(&expected);
  // Fatal, because the loop reads both lists by the same index and would run past the shorter one.
  ASSERT_EQ(expected.getAttributeCount(), written.getAttributeCount());
  for (s32 i = 0; i < s32(expected.getAttributeCount()); ++i) {
    EXPECT_STREQ(expected.getAttributeName(i), written.getAttributeName(i));
    EXPECT_EQ(expected.getAttributeAsString(i), written.getAttributeAsString(i)) << expected.getAttributeName(i);
  }
  // The comparison above would also pass if both shaders wrote the same wrong value, so the main
  // ones are pinned here. "always" is the written form of the alpha function 7 that a new
  // placeholder reports.
  EXPECT_EQ(12, written.getAttributeAsInt("ShaderId"));
  EXPECT_EQ(1, written.getAttributeAsInt("VertexAttributeMask"));
  EXPECT_FALSE(written.getAttributeAsBool("HasAlphaTest"));
  EXPECT_FALSE(written.getAttributeAsBool("HasDiscard"));
  EXPECT_STREQ("always", written.getAttributeAsEnumeration("AlphaFunc"));
  ASSERT_EQ(expected.getGroupCount(), written.getGroupCount());
  // Groups are not covered by the attribute loop. Each is closed before the next is opened, so the
  // three names are looked up side by side and not inside one another.
  for (const char* group : {"Vertex Attributes", "Stage 0", "Stage 1"}) {
    written.beginGroup(group);
    EXPECT_STREQ(group, written.getGroupName());
    written.endGroup();
  }

  written.setAttribute("Name", "renamed");
  const boost::intrusive_ptr<CPlaceholderShader> read = new CPlaceholderShader(12, "blank", driver.get());
  // The flag is set by hand so that only deserializeAttributes can have cleared it. It must be
  // checked before getProgramHandle, because that read would clear it too and hide a missing
  // refresh.
  read->markHandleDirty();
  read->deserializeAttributes(&written);
  EXPECT_FALSE(read->isHandleDirty());
  EXPECT_EQ(12u, read->getProgramHandle());
  EXPECT_STREQ("renamed", read->getName());
  EXPECT_EQ(1u, read->getVertexAttributeMask());
}

// Id 0xFFFF means "absent": once every other id is taken, a new name gets no
// placeholder (and the error says so) rather than that id.
TEST_F(ShaderManager, AFullShaderTableMakesNoPlaceholder) {
  ICodeShaderManager& shaders = *driver->getShaderManager();
  // Fills ids 0 to 0xFFFE, which makes 65535 shaders: "s0" gets id 0 and "s65534" gets 0xFFFE. The
  // returned pointers are dropped at once, so the table alone keeps the placeholders alive.
  for (u32 i = 0; i < 0xFFFFu; ++i) {
    const std::string name = "s" + std::to_string(i);
    ASSERT_NE(nullptr, shaders.getOrCreateShader(name.c_str())) << name;
  }
  EXPECT_EQ(0xFFFFu, manager->getShaderCount());
  EXPECT_EQ(0xFFFF, manager->getNextShaderId());
  // Both captures start after the table is full, so they see only the one request that must fail.
  // It has to log a single error, raise no assertion and leave the table as it was.
  orvane::test::LogCapture log;
  orvane::test::AssertCapture asserts;
  EXPECT_EQ(nullptr, shaders.getOrCreateShader("one more"));
  EXPECT_EQ(1, log.count("shader \"one more\": the shader table is full, no placeholder made", ELL_ERROR));
  EXPECT_TRUE(asserts.empty());
  EXPECT_EQ(nullptr, manager->findShader("one more"));
  EXPECT_EQ(0xFFFFu, manager->getShaderCount());
  // Names it has still answer.
  EXPECT_EQ(0xFFFE, shaders.getOrCreateShader("s65534")->getID());
}

TEST_F(ShaderManager, RemoveUnusedShadersKeepsAShaderAMaterialHolds) {
  // Lives outside the block below, so when the block ends it is the one reference of the test that
  // still leads to the shader: material to renderer, renderer to pass, pass to "held".
  CMaterialPtr material;
  {
    IShaderPtr held = addShader("held");
    addShader("unused");
    CMaterialRendererManager& renderers = *driver->getMaterialRendererManager();
    CMaterialRendererManager::SCreationContext context;
    renderers.beginMaterialRenderer(driver.get(), "Lit", nullptr, true, context);
    context.beginTechnique("default");
    context.addRenderPass(held, SRenderState());
    context.endTechnique();
    const CMaterialRendererPtr renderer = renderers.endMaterialRenderer(context);
    material = CMaterial::allocate(renderer, "stone");
  }
  // All local shader pointers are gone by now. "unused" is referenced by the table alone and goes;
  // "held" stays because the renderer's pass still refers to it.
  EXPECT_EQ(1, manager->removeUnusedShaders());
  EXPECT_NE(nullptr, manager->findShader("held"));
  EXPECT_EQ(nullptr, manager->findShader("unused"));

  // The registry holds the renderer until the clean-up lets it go, shaders after renderers.
  material = nullptr;
  // Has to run before the shader clean-up. While the renderer exists its pass holds "held", and
  // removeUnusedShaders would keep the shader and return 0.
  driver->getMaterialRendererManager()->removeUnused();
  EXPECT_EQ(1, manager->removeUnusedShaders());
  EXPECT_EQ(0u, manager->getShaderCount());
  // With the table empty, numbering starts from 0 again.
  EXPECT_EQ(0, manager->getNextShaderId());
}

TEST_F(ShaderManager, CompanionsAreMadeOnceAndReleasedWhenUnused) {
  IShaderPtr shader = new IShader(manager->getNextShaderId(), "instanced", driver.get());
  std::vector<SShaderParameterDef> parameters;
  // 255 and 0xFFFF are the values of a sub id and an extra that are not set; they are spelled out
  // only to reach the flags argument, which makes the parameter instanciable.
  parameters.emplace_back("offset", ESPT_CONSTANT, ESPVT_FLOAT_VECTOR_4, 1, 0, 255, 0xFFFF, ESPF_INSTANCIABLE);
  shader->setParameters(ESS_VERTEX, ESPS_MAIN, std::move(parameters), 0);
  const u16 id = manager->addShader(shader);
  addShader("plain");

  CShaderCompanionPtr companion = shader->getCompanion();
  ASSERT_NE(nullptr, companion);
  EXPECT_EQ(shader.get(), companion->getShader());
  EXPECT_TRUE(companion->hasInstanciableParameters());
  EXPECT_EQ(companion, manager->getShaderCompanion(id));
  // This call also makes the plain shader's companion. The temporary pointer ends with the
  // statement, which leaves the manager as the sole holder for the release below.
  EXPECT_FALSE(manager->getShaderCompanion(1)->hasInstanciableParameters());
  EXPECT_EQ(nullptr, manager->getShaderCompanion(9));

  // The plain shader's companion is held by nothing but the manager.
  EXPECT_EQ(1, manager->releaseUnusedShaderCompanions());
  // The first release spared this companion because the test held it. Once the pointer is dropped
  // the second release takes it, and the third finds nothing left.
  companion = nullptr;
  EXPECT_EQ(1, manager->releaseUnusedShaderCompanions());
  EXPECT_EQ(0, manager->releaseUnusedShaderCompanions());
  const CShaderCompanionPtr fresh = manager->getShaderCompanion(id);
  ASSERT_NE(nullptr, fresh);
  // The two references are the manager's and this pointer. The shader keeps none of its own, or
  // the companion could not have been released above.
  EXPECT_EQ(2, fresh->getReferenceCount());
}

TEST_F(ShaderManager, ReleasesDeviceObjectsOfEveryShaderAndKeepsThem) {
  const IShaderPtr a = addShader("a");
  const IShaderPtr b = addShader("b");
  manager->releaseAllDeviceObjects();
  // The cast is valid because addShader makes CCountingShader objects. A count of 1 shows that the
  // shader was reached, and not twice.
  EXPECT_EQ(1, static_cast<CCountingShader&>(*a).Releases);
  EXPECT_EQ(1, static_cast<CCountingShader&>(*b).Releases);
  EXPECT_EQ(2u, manager->getShaderCount());
}

TEST_F(ShaderManager, SearchDirectoriesAreListedOnce) {
  manager->setDriver(driver.get(), true);
  EXPECT_EQ(".", manager->getWorkingDirectory());
  manager->addSearchDirectory("shaders");
  manager->addSearchDirectory("common", true);
  manager->addSearchDirectory("shaders", true);
  manager->addSearchDirectory("common");
  // A true flag puts a new directory in front, and a directory already listed keeps its place.
  // With "." present from setDriver, the list grows to ".", "shaders", then "common", ".",
  // "shaders"; the last three calls change nothing, whatever their flag.
  manager->addSearchDirectory(".", true);
  EXPECT_EQ((std::vector<std::string>{"common", ".", "shaders"}), manager->getSearchDirectories());
}

}  // namespace
}  // namespace orvane::video
