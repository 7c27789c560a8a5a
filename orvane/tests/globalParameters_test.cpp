// Global shader parameters on the null driver: what initialisation registers
// (ids, defaults), the ids a shader's parameters resolve to, dynamic lights,
// registration failures and removal with the driver's resources.
#include <string>

#include <gtest/gtest.h>

#include "assertCapture.h"
#include "orvane/io/CAttributes.h"
#include "orvane/video/CGlobalMaterialParameterManager.h"
#include "orvane/video/CMaterialRenderer.h"
#include "orvane/video/IShader.h"
#include "videoDriverTestSupport.h"

namespace orvane::video::test {
namespace {

using orvane::test::AssertCapture;

// The capabilities set how many ids initialisation registers: one light slot per dynamic light and
// a colour and depth pair per frame-buffer texture unit. A failed init is only recorded, so the
// driver comes back either way.
boost::intrusive_ptr<CRecordingDriver> makeParametersDriver(u16 dynamicLights = 1, u8 framebufferTextures = 0) {
  boost::intrusive_ptr<CRecordingDriver> driver = new CRecordingDriver(false);
  SDriverCaps caps;
  caps.maxDynamicLights = dynamicLights;
  caps.fboTextureUnits = framebufferTextures;
  EXPECT_TRUE(driver->init(caps));
  return driver;
}

// A vertex-stage parameter: name, type, value type, sub id, array size.
SShaderParameterDef parameter(const char* name, u8 type, u8 valueType, u8 subId, u16 arraySize) {
  return SShaderParameterDef(name, type, valueType, arraySize, -1, subId);
}

// A shader of the parameters; with firstLight below 255 a per-light parameter
// of that light follows them, making it the shader's lowest light.
IShaderPtr shaderWith(std::vector<SShaderParameterDef> parameters, u8 firstLight = 255) {
  IShaderPtr shader = new IShader(3, "s", nullptr);
  // No program is linked on the null driver, so the linked flag is set by hand.
  shader->setFlags(shader->getFlags() | IShader::FLAG_LINKED);
  // Appended last on purpose: the caller's parameters keep their indices from 0, which the tests
  // then pass to getGlobalParameterID.
  if (firstLight != 255) parameters.push_back(parameter("lowestLight", ESPT_LIGHT_POSITION, ESPVT_FLOAT_VECTOR_3, firstLight, 1));
  shader->setParameters(ESS_VERTEX, ESPS_MAIN, std::move(parameters), 0);
  return shader;
}

TEST(GlobalParameters, InitialisationRegistersLightsFogAndFramebuffersWithDefaults) {
  auto driver = makeParametersDriver(4, 1);
  const CGlobalMaterialParameterManager& globals = *driver->getGlobalMaterialParameterManager();
  const u16 firstLight = driver->getFirstDynamicLightId();
  // 0xFFFF means no id. It has to stop the test here, because the ids below are made by adding to
  // this one.
  ASSERT_NE(firstLight, 0xFFFF);
  for (u16 u = 0; u < 4; ++u) {
    const SGlobalParameterDef* def = globals.getParameterDef(firstLight + u);
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->Name, "DynamicLight" + std::to_string(u));
    EXPECT_EQ(def->Semantic, 16);
    EXPECT_EQ(def->ValueType, ESPVT_LIGHT);
    EXPECT_EQ(def->UserValue, u);
    SLightPtr light;
    ASSERT_TRUE(globals.getParameter(firstLight + u, 0, light));
    // A slot nobody has filled holds the driver's default light itself, not a copy, so comparing
    // pointers is enough.
    EXPECT_EQ(light, driver->getDefaultLight());
  }
  EXPECT_EQ(globals.getParameterDef(driver->getSceneAmbientLightId())->Name, "SceneAmbientLight");
  EXPECT_EQ(globals.getParameterDef(driver->getColorMatrixId())->ValueType, ESPVT_FLOAT_MATRIX_4);

  // A fog set takes three ids in a row: colour, density, start-end. Set u begins at fog + 3 * u,
  // so the density of set 2 is fog + 7.
  const u16 fog = driver->getFirstFogId();
  for (u16 u = 0; u < 4; ++u) {
    SColor color;
    f32 density = 0;
    core::vector3df startEnd;
    EXPECT_TRUE(globals.getParameter(fog + 3 * u, 0, color));
    EXPECT_EQ(color.color, 0xFFFF8000u);
    EXPECT_TRUE(globals.getParameter(fog + 3 * u + 1, 0, density));
    EXPECT_EQ(density, 1.0f);
    EXPECT_TRUE(globals.getParameter(fog + 3 * u + 2, 0, startEnd));
    EXPECT_EQ(startEnd, core::vector3df(0.f, 1.f, 1.f));
    EXPECT_EQ(globals.getParameterDef(fog + 3 * u + 2)->Name, "FogStartEnd" + std::to_string(u));
  }
  // Colour and depth of one unit sit side by side, so with a single unit the two ids are the first
  // one and the next.
  EXPECT_EQ(globals.getParameterDef(driver->getFirstFramebufferId())->Name, "FramebufferColor0");
  EXPECT_EQ(globals.getParameterDef(driver->getFirstFramebufferId() + 1)->Name, "FramebufferDepth0");
}

TEST(GlobalParameters, ShaderParametersResolveToTheirGlobalIds) {
  auto driver = makeParametersDriver(4, 2);
  const u16 fog = driver->getFirstFogId();
  const u16 lights = driver->getFirstDynamicLightId();
  // firstLight goes to shaderWith and fixes the shader's lowest light, with 255 for none.
  // lightBase is the light offset handed to the driver with the request.
  struct Case {
    const char* name;
    SShaderParameterDef parameter;
    u8 firstLight, lightBase;
    u16 expected;
  };
  // The expected offsets follow the register layout. Fog set 3 start-end is 3 * 3 + 2 = 11, and
  // depth of unit 1 is 2 * 1 + 1 = 3. Light 3 lands on slot 1, which is 3 less the lowest light 1
  // and the base 1. With no per-light parameter nothing is taken off, so light 1 stays on slot 1.
  const Case cases[] = {
      {"fog 3 start-end", parameter("fogStartEnd", 41, ESPVT_FLOAT_VECTOR_3, 3, 1), 0, 0, u16(fog + 11)},
      {"fog 0 colour", parameter("fogColor", 39, ESPVT_COLOR, 0, 1), 0, 0, fog},
      {"light 3 from 1 with base 1", parameter("lightDir", 19, ESPVT_FLOAT_VECTOR_3, 3, 1), 1, 1, u16(lights + 1)},
      {"ambient", parameter("ambient", 37, ESPVT_COLORF, 0, 1), 0, 0, driver->getSceneAmbientLightId()},
      {"colour matrix", parameter("cm", 38, ESPVT_FLOAT_MATRIX_4, 0, 1), 0, 0, driver->getColorMatrixId()},
      {"frame-buffer depth 1", parameter("fbd", 43, ESPVT_SAMPLER_2D, 1, 1), 0, 0, u16(driver->getFirstFramebufferId() + 3)},
      {"plain constant", parameter("shine", 0, ESPVT_FLOAT, 0, 1), 0, 0, 0xFFFF},
      {"light 1, no per-light parameter", parameter("sun", 16, ESPVT_LIGHT, 1, 1), 255, 0, u16(lights + 1)},
  };
  for (const Case& c : cases) {
    IShaderPtr shader = shaderWith({c.parameter}, c.firstLight);
    EXPECT_EQ(driver->getGlobalParameterID(shader.get(), 0, ESS_VERTEX, c.lightBase), c.expected) << c.name;
  }
}

// The ids are consecutive, so an unchecked index would give the id of some other parameter.
// Density of fog set 4 would be fog + 3 * 4 + 1 = fog + 13, past the twelve fog ids.
TEST(GlobalParameters, FailedIndexChecksNeverAnswerANeighboursId) {
  auto driver = makeParametersDriver(2);
  struct Case {
    const char* name;
    SShaderParameterDef parameter;
  };
  const Case cases[] = {
      {"fog set 4", parameter("fog", 40, ESPVT_FLOAT, 4, 1)},
      {"light slot 2 of 2", parameter("light", 16, ESPVT_LIGHT, 2, 1)},
      {"frame buffer without any", parameter("fb", 42, ESPVT_SAMPLER_2D, 0, 1)},
  };
  for (const Case& c : cases) {
    // A fresh capture for each case, so an assertion raised by an earlier case cannot satisfy the
    // check below.
    AssertCapture asserts;
    IShaderPtr shader = shaderWith({c.parameter});
    EXPECT_EQ(driver->getGlobalParameterID(shader.get(), 0, ESS_VERTEX, 0), 0xFFFF) << c.name;
    EXPECT_FALSE(asserts.empty()) << c.name;
  }
  AssertCapture asserts;
  IShaderPtr shader = shaderWith({parameter("fog", 40, ESPVT_FLOAT, 0, 1)});
  EXPECT_EQ(shader->getParameter(1, ESS_VERTEX, ESPS_MAIN), nullptr) << "past the table";
  EXPECT_EQ(driver->getGlobalParameterID(shader.get(), 1, ESS_VERTEX, 0), 0xFFFF);
  // The same assertion is counted twice: once for the direct lookup of index 1 in a table of one
  // entry, once for the driver's own lookup on the way to the id.
  EXPECT_EQ(asserts.count("index < getParameterCount(stage, paramSet)"), 2);
}

TEST(GlobalParameters, ALightBelowTheBaseFallsBackToSlotZeroWithAMessage) {
  auto driver = makeParametersDriver(4);
  test::CLogCapture log;
  // Light 1 is also the shader's lowest light, and the base of 2 passed below puts the result
  // under zero. The parameter still gets a usable slot instead of 0xFFFF.
  IShaderPtr shader = shaderWith({parameter("lightColor", 24, ESPVT_COLORF, 1, 1)}, 1);
  EXPECT_EQ(driver->getGlobalParameterID(shader.get(), 0, ESS_VERTEX, 2), driver->getFirstDynamicLightId());
  EXPECT_EQ(log.count("lightColor: binding dynamic light with ID value less than IDs of lights in material instance",
                      ELL_WARNING),
            1);
}

TEST(GlobalParameters, GlobalPrefixRegistersOneParameterForEveryShader) {
  auto driver = makeParametersDriver();
  CGlobalMaterialParameterManager& globals = *driver->getGlobalMaterialParameterManager();
  // Counted before the first lookup, so the difference below is only what the prefixed name adds
  // to the parameters from initialisation.
  const u32 before = globals.getParameterCount();
  IShaderPtr first = shaderWith({parameter("global_x", 0, ESPVT_FLOAT_VECTOR_4, 0, 2)});
  // Here the shared parameter sits at index 1 behind an ordinary one, so equal ids must come from
  // the name and not from the position.
  IShaderPtr second = shaderWith({parameter("other", 0, ESPVT_FLOAT, 0, 1), parameter("global_x", 0, ESPVT_FLOAT_VECTOR_4, 0, 2)});
  const u16 id = driver->getGlobalParameterID(first.get(), 0, ESS_VERTEX, 0);
  ASSERT_NE(id, 0xFFFF);
  EXPECT_EQ(driver->getGlobalParameterID(second.get(), 1, ESS_VERTEX, 0), id);
  EXPECT_EQ(globals.getParameterCount(), before + 1);
  // The name is registered without its prefix: global_x is found as x.
  EXPECT_EQ(globals.getId("x"), id);
  EXPECT_EQ(globals.getParameterDef(id)->ArraySize, 2);

  // The shader asks for one vector of a light, type 19, yet what gets registered is a whole light
  // of semantic 16. Other fields of that light can then share the id.
  IShaderPtr light = shaderWith({parameter("global_sun", 19, ESPVT_FLOAT_VECTOR_3, 0, 1)});
  const u16 sun = driver->getGlobalParameterID(light.get(), 0, ESS_VERTEX, 0);
  EXPECT_EQ(globals.getParameterDef(sun)->Semantic, 16) << "light fields fold to the light";
  EXPECT_EQ(globals.getParameterDef(sun)->ValueType, ESPVT_LIGHT);
}

TEST(GlobalParameters, SecondInitialisationRegistersNothingButAppliesFeatureOptions) {
  boost::intrusive_ptr<CRecordingDriver> driver = new CRecordingDriver(false);
  ASSERT_TRUE(driver->init());
  const u32 count = driver->getGlobalMaterialParameterManager()->getParameterCount();
  EXPECT_EQ(driver->getRenderTargetStackSize(), 1u);
  driver->setFeature(EVDF_FORCE_COMMIT_TEXTURE, true);
  driver->setFeature(EVDF_FORCE_COMMIT_SHADER, true);
  // Setting a feature does not touch the matching option yet. The option changes only when
  // initialisation runs again.
  EXPECT_FALSE(driver->getOption(EVDO_FORCE_COMMIT_TEXTURE));
  EXPECT_TRUE(driver->reinitialize());
  EXPECT_TRUE(driver->getOption(EVDO_FORCE_COMMIT_TEXTURE));
  EXPECT_TRUE(driver->getOption(EVDO_FORCE_COMMIT_SHADER));
  EXPECT_EQ(driver->getGlobalMaterialParameterManager()->getParameterCount(), count);
  // The window target must not be pushed a second time, or the stack would grow with each
  // initialisation.
  EXPECT_EQ(driver->getRenderTargetStackSize(), 1u);
}

// A name that is already taken with a different value type makes the whole initialisation fail,
// and the driver stays without its initialised flag.
TEST(GlobalParameters, AFailedRegistrationFailsInitialisation) {
  boost::intrusive_ptr<CRecordingDriver> driver = new CRecordingDriver(false);
  // Taken with another value type, so the fog parameter cannot be registered.
  driver->getGlobalMaterialParameterManager()->addParameter("FogDensity1", 40, ESPVT_INT, 1);
  test::CLogCapture log;
  EXPECT_FALSE(driver->init());
  EXPECT_FALSE(driver->getFlags(EDF_INITIALIZED));
  EXPECT_EQ(driver->getRenderTargetStackSize(), 0u) << "no window target without the parameters";
  EXPECT_EQ(log.count("registering global shader parameter FogDensity1 failed", ELL_ERROR), 1);
}

TEST(GlobalParameters, DynamicLightsAreBoundInOrderUpToTheCount) {
  auto driver = makeParametersDriver(2);
  // Three lights for two slots: the third is dropped, and the first two keep their places.
  SLightPtr a = new SLight(), b = new SLight(), c = new SLight();
  driver->addDynamicLight(a);
  driver->addDynamicLight(b);
  driver->addDynamicLight(c);
  EXPECT_EQ(driver->getBoundDynamicLightCount(), 2);
  EXPECT_EQ(driver->getDynamicLight(0), a);
  EXPECT_EQ(driver->getDynamicLight(1), b);
  // Slots 2 and 5 are both past the end. They give one and the same non-null light.
  const SLightPtr empty = driver->getDynamicLight(2);
  EXPECT_NE(empty, nullptr);
  EXPECT_EQ(driver->getDynamicLight(5), empty) << "one shared empty value";
  driver->clearDynamicLights();
  EXPECT_EQ(driver->getBoundDynamicLightCount(), 0);
  // Starts out null, so a failed getParameter would also fail the comparison below. Clearing must
  // put the default light back into slot 1 in place of b.
  SLightPtr bound;
  driver->getGlobalMaterialParameterManager()->getParameter(driver->getFirstDynamicLightId() + 1, 0, bound);
  EXPECT_EQ(bound, driver->getDefaultLight());

  // The values are moved off their defaults first, so that the reset has something to undo.
  driver->getDefaultLight()->Radius = 9.f;
  driver->getDefaultLight()->setCastShadows(true);
  driver->getDefaultLight()->Transformation.getWritable()->setTranslation(core::vector3df(1.f, 2.f, 3.f));
  driver->resetDefaultLight();
  // Fetched again after the reset, so the checks hold whether the light is changed in place or
  // replaced.
  const SLight& light = *driver->getDefaultLight();
  EXPECT_EQ(light.Radius, 1.0f);
  EXPECT_EQ(light.Type, ELT_AMBIENT);
  EXPECT_FALSE(light.castsShadows());
  EXPECT_EQ(light.DiffuseColor.a, 0.f) << "black";
  EXPECT_TRUE(light.getTransformation().isIdentity());
}

TEST(GlobalParameters, ReleasingResourcesRemovesTheRegistrations) {
  auto driver = makeParametersDriver(2);
  CGlobalMaterialParameterManager& globals = *driver->getGlobalMaterialParameterManager();
  // Kept from before the release, since the driver answers 0xFFFF afterwards. The old id must then
  // find no definition.
  const u16 fog = driver->getFirstFogId();
  driver->releaseResources();
  EXPECT_EQ(driver->getFirstFogId(), 0xFFFF);
  EXPECT_EQ(driver->getFirstDynamicLightId(), 0xFFFF);
  EXPECT_EQ(globals.getParameterDef(fog), nullptr);
  EXPECT_EQ(globals.getParameterCount(), 0u);
  EXPECT_EQ(driver->getCurrentBatch(), nullptr);
}

}  // namespace
}  // namespace orvane::video::test
