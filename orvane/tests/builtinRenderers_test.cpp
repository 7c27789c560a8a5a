// The built-in renderers on a null driver of the OpenGL family: the 17
// standard effects loaded together from "./DefaultEffects.bdae" on the first
// request and cached by index, loaded again one by one after removal, their
// render states, the pink wireframe renderer "Invalid" and the materials made
// from them. The programs are registered under the keys the shader pak's
// variants give, as the GLSL manager would link them.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "builtinProgramSupport.h"
#include "defaultEffectsFolder.h"
#include "materialRendererTestSupport.h"
#include "orvane/collada/CColladaResFileManager.h"
#include "orvane/io/CTbxFileSystem.h"

namespace orvane::video::test {
namespace {

// Effects become renderers on drivers of the OpenGL family (type bits 3-5).
class CEffectNullDriver : public CNullDriver {
 public:
  CEffectNullDriver() : CNullDriver(nullptr, false) {}
  // The value 32 is 1 << 5, the highest of the three family bits, so masking the type with 0x38
  // gives a nonzero result. A type such as 1 has none of these bits, and effects would not become
  // renderers on it.
  u32 getDriverType() const override { return 32; }
};

class BuiltinRenderers : public CRendererTest {
 public:
  // Members are constructed before this body runs, so the effects folder and the resource file
  // manager already exist when the driver is made. The pink shader and the programs are registered
  // here because the effects have to find them by key once a test asks for the first renderer.
  BuiltinRenderers() {
    driver = new CEffectNullDriver;
    SDriverCaps caps;
    caps.maxDynamicLights = 2;
    driver->init(caps);
    pink = addFallbackShader(driver.get());
    programs = registerBuiltinPrograms(driver.get());
  }

  u32 rendererCount() {
    u32 count = 0;
    // A slot may hold no renderer, for instance after a removal, so the non-null ones are counted
    // instead of trusting the slot count. This lets a test see 17 drop to 16.
    for (u32 id = 0; id < manager().getRendererSlotCount(); ++id) count += manager().getMaterialRenderer(u16(id)) != nullptr;
    return count;
  }

  // The order matters: programs[k] is the shader that the built-in renderer with index k must use
  // in its pass.
  std::vector<IShaderPtr> programs;
  orvane::test::SDefaultEffectsFolder effects;
  // The asset database reads "./DefaultEffects.bdae" through it.
  boost::intrusive_ptr<collada::CResFileManager> resFiles{new collada::CResFileManager(new io::CTbxFileSystem())};
};

TEST_F(BuiltinRenderers, TheFirstRequestMakesEveryStandardEffect) {
  // One request for a single index has to fill the cache for indices 0 to 16, which the loop below
  // verifies.
  const CMaterialRendererPtr five = manager().getBuiltinMaterialRenderer(driver.get(), 5);
  ASSERT_NE(nullptr, five);
  EXPECT_STREQ("Unlit Textured", five->getName());
  EXPECT_EQ(17u, rendererCount());
  for (u8 k = 0; k < 17; ++k) {
    const u16 id = manager().getBuiltinMaterialRendererID(k);
    // This check is fatal because the id is used for a lookup whose result is dereferenced
    // straight away.
    ASSERT_NE(CMaterialRendererManager::INVALID_ID, id) << int(k);
    const CMaterialRendererPtr renderer = manager().getMaterialRenderer(id);
    EXPECT_STREQ(getBuiltinMaterialRendererName(k), renderer->getName());
    ASSERT_EQ(1, renderer->getTechniqueCount());
    // Comparing pointers proves that the key built from effect k led to the program registered for
    // it. An effect that chose another variant would still have the right name but fail here.
    EXPECT_EQ(programs[k], renderer->getPass(0, 0).Shader) << renderer->getName();
  }
  // Loading the standard effects does not define "Invalid" with them, so its index still has no
  // id.
  EXPECT_EQ(CMaterialRendererManager::INVALID_ID, manager().getBuiltinMaterialRendererID(EBMR_INVALID));

  const CMaterialRendererPtr zero = manager().getBuiltinMaterialRenderer(driver.get(), 0);
  EXPECT_STREQ("Unlit Non Textured", zero->getName());
  EXPECT_EQ(17u, rendererCount()) << "nothing more is defined";
}

TEST_F(BuiltinRenderers, ARemovedEffectIsMadeAgainAlone) {
  // The result is dropped; the call is made for its side effect of loading the whole set.
  manager().getBuiltinMaterialRenderer(driver.get(), 5);
  // Raw pointers serve purely for identity comparison and hold no reference to the renderers.
  // After the removal below, before[3] must not be dereferenced.
  std::vector<CMaterialRenderer*> before;
  for (u8 k = 0; k < 17; ++k)
    before.push_back(manager().getMaterialRenderer(manager().getBuiltinMaterialRendererID(k)).get());
  const u16 three = manager().getBuiltinMaterialRendererID(3);
  ASSERT_TRUE(manager().removeMaterialRenderer(three));
  // Removal also has to clear the cached id. A stale id would make the next request for index 3
  // look up a renderer that is gone.
  EXPECT_EQ(CMaterialRendererManager::INVALID_ID, manager().getBuiltinMaterialRendererID(3));
  EXPECT_EQ(16u, rendererCount());

  const CMaterialRendererPtr again = manager().getBuiltinMaterialRenderer(driver.get(), 3);
  ASSERT_NE(nullptr, again);
  EXPECT_STREQ("Unlit Non Textured No Depth", again->getName());
  // The count goes from 16 back to 17, so one renderer was added. Together with the unchanged
  // pointers below, this shows that the other sixteen were not loaded a second time.
  EXPECT_EQ(17u, rendererCount());
  for (u8 k = 0; k < 17; ++k) {
    if (k == 3) continue;
    EXPECT_EQ(before[k], manager().getMaterialRenderer(manager().getBuiltinMaterialRendererID(k)).get()) << int(k);
  }
}

TEST_F(BuiltinRenderers, RenderStatesFollowTheEffectNames) {
  struct Case {
    u8 index;
    // Depth test and depth write are separate states. The no-depth row without blending keeps its
    // write mask on, although OpenGL writes no depth while the test is disabled.
    bool blend, depthTest, depthWrite, cull;
    u32 source, destination;
  };
  // In these rows blending goes with depth writes turned off, and opaque effects keep the factors
  // ONE and ZERO. The color filter multiplies: with DST_COLOR and ZERO, a source of 0.5 over a
  // destination of 0.8 gives 0.5 * 0.8 + 0.8 * 0 = 0.4.
  const Case cases[] = {
      {EBMR_UNLIT_NON_TEXTURED, false, true, true, true, EBF_ONE, EBF_ZERO},
      {EBMR_UNLIT_NON_TEXTURED_BLEND, true, true, false, true, EBF_SRC_ALPHA, EBF_ONE_MINUS_SRC_ALPHA},
      {EBMR_UNLIT_NON_TEXTURED_NO_DEPTH, false, false, true, true, EBF_ONE, EBF_ZERO},
      {EBMR_UNLIT_TEXTURED_ADDITIVE_BLEND_NO_DEPTH_NO_CULLING, true, false, false, false, EBF_ONE, EBF_ONE},
      {EBMR_UNLIT_TEXTURED_BLEND_TEXTURE_ALPHA_NO_CULLING, true, true, false, false, EBF_SRC_ALPHA,
       EBF_ONE_MINUS_SRC_ALPHA},
      {EBMR_UNLIT_TEXTURED_ON_FAR, false, true, true, true, EBF_ONE, EBF_ZERO},
      {EBMR_UNLIT_TEXTURED_BLEND_COLOR_FILTER, true, true, false, true, EBF_DST_COLOR, EBF_ZERO},
  };
  for (const Case& c : cases) {
    const CMaterialRendererPtr renderer = manager().getBuiltinMaterialRenderer(driver.get(), c.index);
    const SRenderState& state = renderer->getPass(0, 0).RenderState;
    SCOPED_TRACE(renderer->getName());
    // The comparison with zero turns the stored state into a bool, so it can be matched against
    // the table.
    EXPECT_EQ(c.blend, state.BlendEnable != 0);
    EXPECT_EQ(c.depthTest, state.DepthTestEnable != 0);
    EXPECT_EQ(c.depthWrite, state.DepthMask != 0);
    EXPECT_EQ(c.cull, state.CullFaceEnable != 0);
    // The face to cull stays at back even in the rows where culling is disabled.
    EXPECT_EQ(ECF_BACK, state.CullFace);
    EXPECT_EQ(c.source, state.BlendFactorSrcRGB);
    EXPECT_EQ(c.destination, state.BlendFactorDestRGB);
  }
}

TEST_F(BuiltinRenderers, InvalidIsOneWireframeTechnique) {
  const CMaterialRendererPtr invalid = manager().getBuiltinMaterialRenderer(driver.get(), EBMR_INVALID);
  ASSERT_NE(nullptr, invalid);
  EXPECT_STREQ("Invalid", invalid->getName());
  ASSERT_EQ(1, invalid->getTechniqueCount());
  EXPECT_STREQ("invalid", invalid->getTechniqueName(0));
  ASSERT_EQ(1, invalid->getPassCount(0));
  EXPECT_EQ(pink, invalid->getPass(0, 0).Shader);
  // Front and back have separate polygon modes, so both must be lines for a wireframe from either
  // side.
  EXPECT_EQ(EPM_LINE, invalid->getPass(0, 0).RenderState.PolygonModeFront);
  EXPECT_EQ(EPM_LINE, invalid->getPass(0, 0).RenderState.PolygonModeBack);
  EXPECT_EQ(1u, rendererCount()) << "the standard effects are not made for it";
  // A repeated request returns the same object, so "Invalid" is cached like the standard effects.
  EXPECT_EQ(invalid, manager().getBuiltinMaterialRenderer(driver.get(), EBMR_INVALID));
  // An index past the known range gives null and not the "Invalid" renderer.
  EXPECT_EQ(nullptr, manager().getBuiltinMaterialRenderer(driver.get(), 18));

  // A taken name gives the renderer that has it.
  const CMaterialRendererPtr simple = defineSimple("Taken");
  EXPECT_EQ(simple, manager().createPinkWireframeRenderer(driver.get(), "Taken"));
  EXPECT_STREQ("alpha", simple->getParameterDef(0)->Name.text()) << "left unchanged";
}

TEST_F(BuiltinRenderers, MaterialsOfBuiltinsAndTheTextureCommitParameter) {
  // No renderer was requested beforehand: creating the material loads the effects on demand.
  const CMaterialPtr material = manager().createMaterialInstance(driver.get(), EBMR_UNLIT_TEXTURED, 0, "crate");
  ASSERT_NE(nullptr, material);
  EXPECT_STREQ("crate", material->getName());
  EXPECT_EQ(0, material->getTechnique());
  EXPECT_STREQ("Unlit Textured", material->getMaterialRenderer()->getName());
  const CMaterialRendererPtr commit = manager().getBuiltinMaterialRenderer(driver.get(), EBMR_FORCE_COMMIT_TEXTURE);
  // Code that sets the texture finds the parameter by this name, so renaming it in the effect
  // would break the lookup.
  EXPECT_NE(CMaterialRenderer::INVALID_PARAMETER_ID, commit->getParameterID("texture2d"));
  // The id-based form still takes a technique.
  const CMaterialPtr byId = manager().createMaterialInstance(driver.get(), commit->getID(), u8(0), "c");
  EXPECT_EQ(commit, byId->getMaterialRenderer());
}

TEST_F(BuiltinRenderers, TwoMaterialsOfOneEffectShareOneRendererLoadedOnce) {
  const CMaterialPtr first = manager().createMaterialInstance(driver.get(), EBMR_UNLIT_NON_TEXTURED, 1, "first");
  const u16 id = manager().getBuiltinMaterialRendererID(EBMR_UNLIT_NON_TEXTURED);
  ASSERT_NE(CMaterialRendererManager::INVALID_ID, id);
  // The count is taken after the first material, so the check at the end measures just what the
  // second one adds.
  const u32 loaded = rendererCount();
  const CMaterialPtr second = manager().createMaterialInstance(driver.get(), EBMR_UNLIT_NON_TEXTURED, 1, "second");
  ASSERT_NE(nullptr, first);
  ASSERT_NE(nullptr, second);
  // The materials are separate objects with their own names; what they share is the renderer.
  EXPECT_NE(first, second);
  EXPECT_EQ(first->getMaterialRenderer(), second->getMaterialRenderer());
  EXPECT_STREQ("Unlit Non Textured", second->getMaterialRenderer()->getName());
  EXPECT_EQ(id, manager().getBuiltinMaterialRendererID(EBMR_UNLIT_NON_TEXTURED));
  EXPECT_EQ(loaded, rendererCount()) << "the second material loads nothing";
}

TEST_F(BuiltinRenderers, AFailedShaderIsDrawnWithInvalid) {
  const IShaderPtr broken = shader("broken", {{"alpha", ESPT_CONSTANT, ESPVT_FLOAT}});
  // Clearing this one bit makes the shader count as not linked, while its other flags keep their
  // values.
  broken->setFlags(broken->getFlags() & ~IShader::FLAG_LINKED);
  const CMaterialRendererPtr renderer = defineWith("Broken", broken);
  driver->setMaterial(CMaterial::allocate(renderer, "m"));
  ASSERT_NE(nullptr, driver->getCurrentMaterial());
  EXPECT_STREQ("Invalid", driver->getCurrentMaterial()->getMaterialRenderer()->getName());
  // The name tells the three candidates apart: the material was "m", the renderer "Broken" and the
  // shader "broken".
  EXPECT_STREQ("broken", driver->getCurrentMaterial()->getName()) << "named after the shader";
}

}  // namespace
}  // namespace orvane::video::test
