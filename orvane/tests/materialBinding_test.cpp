// Binding materials on the video driver: what is committed when, the error
// material for shaders that failed, and unsetting.
#include <gtest/gtest.h>

#include "../../tests/support/quietAsserts.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CMaterialRenderer.h"
#include "orvane/video/CMaterialRendererManager.h"
#include "materialRendererTestSupport.h"
#include "videoDriverTestSupport.h"

namespace orvane::video::test {
namespace {

using lanthorn::test::QuietAsserts;

// Gives each test a new recording driver, a linked one-pass renderer, a material made from it and
// an attribute map. The tests call setMaterial and then compare the driver's current and last
// bindings with its counters, which tell a real commit from a skipped one. The members are
// destroyed in reverse order of declaration, so the driver reference goes last.
class MaterialBinding : public ::testing::Test {
 protected:
  // The order matters: the renderer is made on the driver and the material from the renderer. If
  // the material is null, the fatal assertion keeps the test body from running.
  void SetUp() override {
    driver = new CRecordingDriver();
    renderer = makeRenderer("Lit", true);
    material = CMaterial::allocate(renderer, "stone");
    ASSERT_NE(nullptr, material);
    map = new CMaterialVertexAttributeMap();
  }

  // One technique "default" of passCount passes (their stencil references
  // 0x40, 0x41 ...) whose shaders bind the parameter "Alpha".
  CMaterialRendererPtr makeRenderer(const char* name, bool linked, u8 passCount = 1) {
    // The name goes to the renderer and also to the shaders of its passes, which the error
    // material test relies on when it looks for "Broken".
    CMaterialRendererManager& manager = *driver->getMaterialRendererManager();
    CMaterialRendererManager::SCreationContext context;
    manager.beginMaterialRenderer(driver.get(), name, nullptr, false, context);
    CMaterialRendererManager::SMaterialParameterDesc* alpha =
        context.addParameter("Alpha", ESPT_CONSTANT, ESPVT_FLOAT, 1);
    context.beginTechnique("default");
    for (u8 i = 0; i < passCount; ++i) {
      SRenderState state;
      // A different value per pass lets a test see from the driver's render state which pass was
      // committed.
      state.StencilFuncRef = 0x40u + i;
      const IShaderPtr shader = makeShader(driver.get(), 1, name, {{"Alpha", ESPT_CONSTANT, ESPVT_FLOAT}});
      // Clearing the linked flag makes the shader count as failed without any source that really
      // fails to build.
      if (!linked) shader->setFlags(shader->getFlags() & ~IShader::FLAG_LINKED);
      context.addRenderPass(shader, state);
    }
    CMaterialRendererManager::STechniqueBuilder* technique = context.endTechnique();
    // Binding needs the builder that endTechnique returns, so it takes a second loop after the
    // technique is closed.
    for (u8 i = 0; i < passCount; ++i) context.bindParameter(alpha, ESPT_UNKNOWN, technique, i, "Alpha", ESS_VERTEX);
    return manager.endMaterialRenderer(context);
  }

  // A renderer whose technique has no pass, which no definition can make.
  CMaterialRendererPtr makePasslessRenderer() {
    SMaterialRendererTechniqueSource technique;
    technique.Name = core::SSharedString("default");
    SMaterialRendererSource source;
    source.Driver = driver.get();
    source.Name = "Empty";
    // The source only points at the local technique, so it can't be used after this method
    // returns.
    source.Techniques = &technique;
    source.TechniqueCount = 1;
    CMaterialRendererPtr renderer;
    // The local renderer hides the fixture's member of the same name, which keeps its "Lit"
    // renderer.
    CMaterialRenderer::allocate(renderer, source);
    return renderer;
  }

  // Returns a reference into the renderer, so a test that writes through it changes the very pass
  // the driver will bind.
  SRenderPass& firstPass() { return renderer->getTechnique(0).Passes[0]; }

  boost::intrusive_ptr<CRecordingDriver> driver;
  CMaterialRendererPtr renderer;
  CMaterialPtr material;
  CMaterialVertexAttributeMapPtr map;
};

TEST_F(MaterialBinding, FirstBindCommitsThePassRenderState) {
  driver->setMaterial(material, map);
  EXPECT_EQ(material, driver->getCurrentMaterial());
  EXPECT_EQ(material, driver->getLastMaterial());
  EXPECT_EQ(0, driver->getCurrentTechnique());
  EXPECT_EQ(0, driver->getLastTechnique());
  EXPECT_EQ(map, driver->getCurrentAttributeMap());
  EXPECT_EQ(firstPass().RenderState, driver->getRenderState());
  EXPECT_EQ(1u, driver->MaterialChanges);
  EXPECT_TRUE(driver->getFlags(EDF_MATERIAL_CHANGED));
  EXPECT_FALSE(material->isTechniqueDirty(0)) << "the driver refreshed the technique";
}

// Material, map and parameters are unchanged, so the second call leaves the counter at 1.
TEST_F(MaterialBinding, SameMaterialAgainCommitsNothing) {
  driver->setMaterial(material, map);
  driver->setMaterial(material, map);
  EXPECT_EQ(1u, driver->MaterialChanges);
  EXPECT_EQ(0, driver->getLastTechnique());
}

// Setting the parameter marks the technique dirty, and that is enough to commit the same material
// again. The commit clears the mark.
TEST_F(MaterialBinding, ChangedParameterCommitsAgain) {
  driver->setMaterial(material, map);
  ASSERT_TRUE(material->setParameter(renderer->getParameterID("Alpha"), 0, 0.5f));
  EXPECT_TRUE(material->isTechniqueDirty(0));
  driver->setMaterial(material, map);
  EXPECT_EQ(2u, driver->MaterialChanges);
  EXPECT_FALSE(material->isTechniqueDirty(0));
}

TEST_F(MaterialBinding, ChangedPassStateIsCopiedWithoutACommit) {
  driver->setMaterial(material, map);
  firstPass().RenderState.BlendColor = SColor(7);
  // The state was written straight into the pass, so the test raises the change flag itself. The
  // driver copies the state, lowers the flag and marks its own state dirty, while the commit
  // counter stays at 1.
  firstPass().RenderStateChanged = 1;
  driver->setMaterial(material, map);
  EXPECT_EQ(1u, driver->MaterialChanges);
  EXPECT_EQ(7u, driver->getRenderState().BlendColor.color);
  EXPECT_EQ(0, firstPass().RenderStateChanged);
  EXPECT_TRUE(driver->isRenderStateDirty());
}

// Nothing about the material has changed here, so the second commit comes from the forced flag
// alone.
TEST_F(MaterialBinding, ForcedFullCommitBindsTheSameMaterialAgain) {
  driver->setMaterial(material, map);
  driver->setForceFullCommit(true);
  driver->setMaterial(material, map);
  EXPECT_EQ(2u, driver->MaterialChanges);
}

TEST_F(MaterialBinding, NullMaterialUnsetsEverything) {
  driver->setMaterial(material, map);
  // The map passed along with a null material is not kept, as the reference count below confirms.
  driver->setMaterial(nullptr, map);
  EXPECT_EQ(nullptr, driver->getCurrentMaterial());
  EXPECT_EQ(nullptr, driver->getLastMaterial());
  EXPECT_EQ(IVideoDriver::NO_TECHNIQUE, driver->getCurrentTechnique());
  EXPECT_EQ(IVideoDriver::NO_TECHNIQUE, driver->getLastTechnique());
  EXPECT_EQ(nullptr, driver->getCurrentAttributeMap());
  EXPECT_EQ(1u, driver->MaterialUnsets);
  EXPECT_EQ(1, map->getReferenceCount()) << "only the test holds the map";

  driver->setCurrentAttributeMap(map);
  EXPECT_EQ(nullptr, driver->getCurrentAttributeMap()) << "no map without a material";
}

TEST_F(MaterialBinding, FailedShaderIsDrawnWithTheErrorMaterial) {
  const CMaterialRendererPtr error = makeRenderer("Error", true);
  // Has to be registered before the failing material is bound, because the driver looks for its
  // replacement during setMaterial.
  ASSERT_TRUE(driver->getMaterialRendererManager()->setBuiltinMaterialRenderer(EBMR_INVALID, error));
  CMaterialRendererPtr broken = makeRenderer("Broken", false);
  CMaterialPtr failing = CMaterial::allocate(broken, "failing");
  // Taken before binding and compared afterwards: the driver ends up holding the error material
  // and keeps no reference to the failing one.
  const s32 references = failing->getReferenceCount();

  driver->setMaterial(failing, map);
  const CMaterialPtr& bound = driver->getCurrentMaterial();
  ASSERT_NE(nullptr, bound);
  EXPECT_NE(failing, bound);
  EXPECT_EQ(error, bound->getMaterialRenderer());
  EXPECT_STREQ("Broken", bound->getName()) << "named after the failing shader";
  EXPECT_EQ(0, driver->getCurrentTechnique());
  EXPECT_EQ(references, failing->getReferenceCount());
}

// A recording driver of an OpenGL ES type, which has no fallback shader: no
// error renderer can be made on it.
class CESRecordingDriver : public CRecordingDriver {
 public:
  u32 getDriverType() const override { return 0x2; }
};

TEST_F(MaterialBinding, FailedShaderWithoutAnErrorRendererBindsNothing) {
  QuietAsserts quiet;
  // The material and renderer made on the old driver are let go before that driver is replaced.
  material = nullptr;
  renderer = nullptr;
  driver = new CESRecordingDriver();
  renderer = makeRenderer("Lit", true);
  material = CMaterial::allocate(renderer, "stone");
  driver->setMaterial(material, map);
  // With no replacement to draw with, the driver also drops "stone", which was bound just before.
  // That is the one unset counted below.
  driver->setMaterial(CMaterial::allocate(makeRenderer("Broken", false), "failing"), map);
  EXPECT_EQ(nullptr, driver->getCurrentMaterial());
  EXPECT_EQ(1u, driver->MaterialUnsets);
}

TEST_F(MaterialBinding, TechniqueWithoutPassesIsRefused) {
  QuietAsserts quiet;
  CMaterialPtr empty = CMaterial::allocate(makePasslessRenderer(), "empty");
  // Allocation succeeds even without passes, so the refusal tested here is that of setMaterial. It
  // leaves the earlier material bound.
  ASSERT_NE(nullptr, empty);
  driver->setMaterial(material, map);
  driver->setMaterial(empty, map);
  EXPECT_EQ(material, driver->getCurrentMaterial());
  EXPECT_EQ(1u, driver->MaterialChanges);
}

TEST_F(MaterialBinding, SettingAMaterialClearsBatchingSwitchedOffAndRestoresShadowState) {
  // Switching batching on and then off is what raises the switched-off flag, as the assertion
  // below checks.
  driver->setOption(EVDO_BATCHING, true);
  driver->setOption(EVDO_BATCHING, false);
  driver->setFlags(EDF_RESTORE_SHADOW_STATE, true);
  ASSERT_TRUE(driver->getFlags(EDF_BATCHING_SWITCHED_OFF));
  driver->setMaterial(material, map);
  EXPECT_FALSE(driver->getFlags(EDF_BATCHING_SWITCHED_OFF));
  EXPECT_FALSE(driver->getFlags(EDF_RESTORE_SHADOW_STATE));
  EXPECT_EQ(1u, driver->ShadowRestores);
  // The first bind cleared the restore flag, so a second one has nothing to restore and the
  // counter stays at 1.
  driver->setMaterial(material, map);
  EXPECT_EQ(1u, driver->ShadowRestores);
}

// Unlike a one-pass material, an unchanged two-pass one is committed on both calls. The driver is
// left with 0x40 from pass 0, not 0x41 from pass 1.
TEST_F(MaterialBinding, MultiPassTechniqueIsCommittedEveryTime) {
  CMaterialPtr twoPass = CMaterial::allocate(makeRenderer("TwoPass", true, 2), "two");
  driver->setMaterial(twoPass, map);
  driver->setMaterial(twoPass, map);
  EXPECT_EQ(2u, driver->MaterialChanges);
  EXPECT_EQ(0x40u, driver->getRenderState().StencilFuncRef) << "the first pass's state";
}

}  // namespace
}  // namespace orvane::video::test
