// The video driver base on the null driver: defaults, collaborators,
// transforms, options, scenes and frame counters.
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "../../tests/support/quietAsserts.h"
#include "orvane/video/CFPSCounter.h"
#include "orvane/video/CGlobalMaterialParameterManager.h"
#include "orvane/video/CTextureManager.h"
#include "videoDriverTestSupport.h"

namespace orvane::video::test {
namespace {

using lanthorn::test::QuietAsserts;

// Constructed with a first argument alone, the null driver comes up already initialized: the flag
// is set, and window target 0 exists and is the current target without any scene having begun.
TEST(NullDriver, NamesItselfAndAnswersDriverTypeZero) {
  CNullDriverPtr driver = new CNullDriver(nullptr);
  EXPECT_STREQ("NullDriver", driver->getName());
  EXPECT_EQ(0u, driver->getDriverType());
  EXPECT_TRUE(driver->getFlags(EDF_INITIALIZED));
  EXPECT_NE(nullptr, driver->getWindowRenderTarget(0));
  EXPECT_EQ(driver->getWindowRenderTarget(0), driver->getCurrentRenderTarget());
}

TEST(NullDriver, FreshDriverHasTheDefaults) {
  // Passing false skips init(), so the checks below see the state the constructors leave, before
  // any window target exists. The init() call at the end then takes the target stack from 0 to 1.
  boost::intrusive_ptr<CRecordingDriver> driver = new CRecordingDriver(false);
  for (u32 state = 0; state < ETS_COUNT; ++state) EXPECT_TRUE(driver->getTransform(state).isIdentity());
  EXPECT_TRUE(driver->getOption(EVDO_TEXTURE_MIPMAPS));
  // Texture mipmaps are the one option of those checked here that starts switched on. Tests that
  // switch batching on and off rely on it being off at first.
  for (u32 option : {EVDO_BATCHING, EVDO_BATCH_RESTORE_MATERIAL, EVDO_FORCE_COMMIT_TEXTURE,
                     EVDO_FORCE_COMMIT_SHADER, EVDO_ANALYZER_CAPTURE, EVDO_VALIDATE_PRIMITIVES})
    EXPECT_FALSE(driver->getOption(option)) << option;
  const SFramebufferState* framebuffer = driver->getFramebufferState();
  EXPECT_EQ(0x1F00FFu, framebuffer->StencilAndColorMasks);
  EXPECT_EQ(0u, framebuffer->ClearColor.color);
  EXPECT_EQ(0.0f, framebuffer->DepthRangeNear);
  EXPECT_EQ(1.0f, framebuffer->DepthRangeFar);
  EXPECT_EQ(1.0f, framebuffer->ClearDepth);
  EXPECT_EQ(nullptr, driver->getCurrentRenderTarget());
  EXPECT_EQ(0u, driver->getRenderTargetStackSize());
  EXPECT_EQ(SRenderState(), driver->getRenderState());
  // The copy compares the raw bits of the state rather than its fields. In the second word,
  // 0xC0000EC0 has bit 30 set and bits 23-24 clear, which is depth test on and front polygon mode
  // 0, the values the setter tests further down start from.
  u32 words[10];
  std::memcpy(words, &driver->getRenderState(), sizeof(words));
  EXPECT_EQ(0xFF000101u, words[0]);
  EXPECT_EQ(0xC0000EC0u, words[1]);
  EXPECT_TRUE(driver->queryFeature(EVDF_TEXTURE_2D));
  // Features are asked for by number, and the numbers go past 31, so a single 32-bit word of flags
  // indexed by feature number could not answer for 32.
  EXPECT_TRUE(driver->queryFeature(30));
  EXPECT_TRUE(driver->queryFeature(32));
  EXPECT_FALSE(driver->queryFeature(EVDF_DRAW_INSTANCED));
  // With no material set, the technique is the NO_TECHNIQUE marker and its map is -1, so callers
  // have to check for both before using them as an index.
  EXPECT_EQ(IVideoDriver::NO_TECHNIQUE, driver->getCurrentTechnique());
  EXPECT_EQ(-1, driver->getCurrentTechniqueMap());
  // No frame has been counted yet, so the rate is the counter's starting value of 60, not a
  // measurement.
  EXPECT_EQ(60u, driver->getFPS(0));
  EXPECT_EQ(60u, driver->getFPS(1));

  EXPECT_TRUE(driver->init());
  EXPECT_EQ(1u, driver->getRenderTargetStackSize());
}

// The recorder hands its base a null first argument, and init() makes the managers that are
// lacking. Four of them have an ownership flag each, which tells managers the driver made from
// ones it was given.
TEST(NullDriver, CreatesAndOwnsTheMissingManagers) {
  boost::intrusive_ptr<CRecordingDriver> driver = new CRecordingDriver();
  EXPECT_NE(nullptr, driver->getMaterialRendererManager());
  EXPECT_NE(nullptr, driver->getDriverRegistry());
  EXPECT_NE(nullptr, driver->getGlobalMaterialParameterManager());
  ASSERT_NE(nullptr, driver->getTextureManager());
  // The links run both ways: the texture manager points back at this driver, and the shader
  // manager, checked last, lists the driver as registered.
  EXPECT_EQ(driver.get(), driver->getTextureManager()->getDriver());
  EXPECT_TRUE(driver->getFlags(EDF_OWNS_MATERIAL_RENDERER_MANAGER));
  EXPECT_TRUE(driver->getFlags(EDF_OWNS_TEXTURE_MANAGER));
  EXPECT_TRUE(driver->getFlags(EDF_OWNS_DRIVER_REGISTRY));
  EXPECT_TRUE(driver->getFlags(EDF_OWNS_GLOBAL_PARAMETER_MANAGER));
  EXPECT_NE(nullptr, driver->getDefaultLight());
  ASSERT_NE(nullptr, driver->getShaderManager());
  EXPECT_TRUE(driver->getShaderManager()->isDriverRegistered(driver.get()));
}

TEST(NullDriver, CreatesNullBuffersTexturesAndRenderBuffers) {
  CNullDriverPtr driver = new CNullDriver(nullptr);
  u8 bytes[4] = {1, 2, 3, 4};
  SBufferDescription description;
  description.Kind = EBK_INDEX_DATA;
  description.Size = sizeof(bytes);
  // TakeOwnership stays unset, so the buffer works directly on this stack array. The array has to
  // outlive the buffer, which holds here because the buffer is declared after it and so is
  // destroyed first.
  description.ClientData = bytes;
  IBufferPtr buffer;
  ASSERT_TRUE(driver->createBuffer(buffer, description));
  EXPECT_EQ(EBK_INDEX_DATA, buffer->getType());
  buffer->bind();
  EXPECT_FALSE(buffer->isBound()) << "the null driver makes no driver copy";
  // Offset 2 and size 2 select bytes[2] and bytes[3], so mapped[0] reads 3. Writing 9 there
  // changes bytes[2] itself, which a buffer with a private copy would not do.
  u8* mapped = static_cast<u8*>(buffer->map(EBA_READ_WRITE, 2, 2));
  ASSERT_NE(nullptr, mapped);
  EXPECT_EQ(3, mapped[0]);
  mapped[0] = 9;
  buffer->unmap();
  EXPECT_EQ(9, bytes[2]) << "client data the buffer does not own is used in place";

  STextureDesc textureDescription;
  textureDescription.Width = 16;
  textureDescription.Height = 8;
  ITexturePtr texture = driver->createTexture("t", textureDescription);
  ASSERT_NE(nullptr, texture);
  EXPECT_EQ("t", texture->getName());
  EXPECT_EQ(16, texture->getWidth());

  IRenderBufferPtr renderBuffer;
  ASSERT_TRUE(driver->createRenderBuffer(renderBuffer, 58, core::dimension2d<s32>(4, 4)));
  EXPECT_EQ(58, renderBuffer->getPixelFormat());
}

TEST(VideoDriver, WorldTransformNeverFlushesProjectionAndViewDo) {
  boost::intrusive_ptr<CRecordingDriver> driver = new CRecordingDriver();
  core::matrix4 m;
  m.makeIdentity();
  // Elements 12 to 14 hold the translation. setTransform takes no box, so the hook receives one
  // shrunk to that single point, with both corners at (1, 2, 3).
  m[12] = 1.0f;
  m[13] = 2.0f;
  m[14] = 3.0f;
  ASSERT_TRUE(driver->beginScene(0));
  // Starting the driver and the scene records calls of its own; emptying the list leaves just what
  // the transforms cause.
  driver->Calls.clear();
  driver->setTransform(ETS_WORLD, m);
  EXPECT_TRUE(driver->callsNamed("flush").empty());
  EXPECT_EQ(m, driver->getTransform(ETS_WORLD));
  EXPECT_EQ(core::vector3df(1, 2, 3), driver->LastTransformBox.MinCorner);
  EXPECT_EQ(core::vector3df(1, 2, 3), driver->LastTransformBox.MaxCorner);
  // Geometry already batched was meant for the old camera, so each of these two calls flushes once
  // before the change, two in all. The world transform above flushes nothing.
  driver->setTransform(ETS_PROJECTION, m);
  driver->setTransform(ETS_VIEW, m);
  EXPECT_EQ(2u, driver->callsNamed("flush").size());
  driver->endScene();

  driver->Calls.clear();
  driver->setTransform(ETS_VIEW, m);
  EXPECT_TRUE(driver->callsNamed("flush").empty()) << "outside a scene nothing is pending";
}

TEST(VideoDriver, TransformStateOutOfRangeIsRefused) {
  QuietAsserts quiet;
  boost::intrusive_ptr<CRecordingDriver> driver = new CRecordingDriver();
  core::matrix4 m;
  m.makeIdentity();
  // The matrix must differ from identity, otherwise a refused call could not be told from one that
  // wrote its matrix into some valid state.
  m[0] = 5.0f;
  driver->setTransform(3, m);
  driver->setTransformWithBox(7, m, core::aabbox3df());
  for (u32 state = 0; state < ETS_COUNT; ++state) EXPECT_TRUE(driver->getTransform(state).isIdentity());
}

TEST(VideoDriver, SwitchingBatchingOffMarksItEvenOutsideAScene) {
  boost::intrusive_ptr<CRecordingDriver> driver = new CRecordingDriver();
  // The mark records a change from on to off. Switching off what is already off must leave it
  // unset.
  driver->setOption(EVDO_BATCHING, false);
  EXPECT_FALSE(driver->getFlags(EDF_BATCHING_SWITCHED_OFF)) << "it was not on";

  driver->setOption(EVDO_BATCHING, true);
  EXPECT_TRUE(driver->getOption(EVDO_BATCHING));
  driver->setOption(EVDO_BATCHING, false);
  EXPECT_FALSE(driver->getOption(EVDO_BATCHING));
  EXPECT_TRUE(driver->getFlags(EDF_BATCHING_SWITCHED_OFF));
  // The list was not emptied since construction, so this covers init() and all three option
  // changes: none of them flushes outside a scene.
  EXPECT_TRUE(driver->callsNamed("flush").empty());

  driver->setOption(EVDO_BATCHING, true);
  ASSERT_TRUE(driver->beginScene(0));
  // Exactly one flush since construction means that beginScene adds none and that this switch
  // alone draws what is pending.
  driver->setOption(EVDO_BATCHING, false);
  EXPECT_EQ(1u, driver->callsNamed("flush").size()) << "inside a scene the pending batch is drawn first";
  driver->endScene();
}

TEST(VideoDriver, OptionsOutsideTheSupportedSetStayOff) {
  boost::intrusive_ptr<CRecordingDriver> driver = new CRecordingDriver();
  driver->setSupportedOptions(EVDO_TEXTURE_MIPMAPS | EVDO_BATCHING);
  // Options are bits, and one call can carry several. The unsupported bit is dropped without
  // rejecting the call, so the supported one beside it still takes effect.
  driver->setOption(EVDO_BATCHING | EVDO_FORCE_COMMIT_SHADER, true);
  EXPECT_TRUE(driver->getOption(EVDO_BATCHING));
  EXPECT_FALSE(driver->getOption(EVDO_FORCE_COMMIT_SHADER));
}

TEST(VideoDriver, SecondWindowNeedsItsSizeBeforeAScene) {
  boost::intrusive_ptr<CRecordingDriver> driver = new CRecordingDriver();
  // A negative index is refused outright, and window 1 is refused because it has no size yet.
  // Neither failure may leave the driver marked as in a scene.
  EXPECT_FALSE(driver->beginScene(-1));
  EXPECT_FALSE(driver->beginScene(1));
  EXPECT_FALSE(driver->getFlags(EDF_IN_SCENE));
  EXPECT_EQ(nullptr, driver->getWindowRenderTarget(1));

  // The second argument names the window. Once it has a size, beginScene(1) succeeds and makes
  // that window's target the current one, until a scene on window 0 switches back.
  driver->onResize(core::dimension2d<s32>(320, 240), 1);
  ASSERT_TRUE(driver->beginScene(1));
  EXPECT_TRUE(driver->getFlags(EDF_IN_SCENE));
  IRenderTarget* window1 = driver->getWindowRenderTarget(1);
  ASSERT_NE(nullptr, window1);
  EXPECT_EQ(window1, driver->getCurrentRenderTarget());
  EXPECT_EQ(core::dimension2d<s32>(320, 240), window1->getSize());
  EXPECT_TRUE(driver->endScene());
  EXPECT_FALSE(driver->getFlags(EDF_IN_SCENE));

  ASSERT_TRUE(driver->beginScene(0));
  EXPECT_EQ(driver->getWindowRenderTarget(0), driver->getCurrentRenderTarget());
  driver->endScene();
}

TEST(VideoDriver, ScenesCountPrimitivesAndDrawCalls) {
  boost::intrusive_ptr<CRecordingDriver> driver = new CRecordingDriver();
  ASSERT_TRUE(driver->beginScene(0));
  driver->drawTriangle();
  driver->drawTriangle();
  driver->endScene();
  // The first argument chooses the counter: 0 is the latest scene and 2 the running total. Both
  // read 2 after one scene of two triangles; after the empty scene below, 0 falls back to 0 while
  // 2 keeps its 2.
  EXPECT_EQ(2u, driver->getPrimitiveCountDrawn(0, 0));
  EXPECT_EQ(2u, driver->getPrimitiveCountDrawn(2, 0));
  EXPECT_EQ(2u, driver->getDrawCallCount(0x4, 0)) << "outside 2D mode, not blended";
  EXPECT_EQ(0u, driver->getTotalDrawCallCount(0)) << "none inside 2D mode";
  EXPECT_EQ(2u, driver->getDrawCount(0x7FF));
  EXPECT_EQ(0u, driver->getPrimitiveCountDrawn(0, 1));

  ASSERT_TRUE(driver->beginScene(0));
  driver->endScene();
  EXPECT_EQ(0u, driver->getPrimitiveCountDrawn(0, 0)) << "statistics restart with every scene";
  EXPECT_EQ(2u, driver->getPrimitiveCountDrawn(2, 0));
}

TEST(VideoDriver, UnpairedScenesAreReported) {
  QuietAsserts quiet;
  boost::intrusive_ptr<CRecordingDriver> driver = new CRecordingDriver();
  // An endScene without a scene, and a second beginScene inside one, still return true. Scenes do
  // not nest, so a single endScene closes both begins and clears the flag.
  EXPECT_TRUE(driver->endScene());
  EXPECT_FALSE(driver->getFlags(EDF_IN_SCENE));
  ASSERT_TRUE(driver->beginScene(0));
  EXPECT_TRUE(driver->beginScene(0));
  EXPECT_TRUE(driver->endScene());
  EXPECT_FALSE(driver->getFlags(EDF_IN_SCENE));
}

// The first registered frame only starts the window, so its time is the zero point. At 1400 ms the
// rate is still the starting 60; at 1500 ms it becomes 15 x 1000 / 1500 = 10.
TEST(FPSCounter, StaysAtSixtyUntilEnoughTimeWasCounted) {
  CFPSCounter counter;
  SFrameStatistics frame;
  frame.Counters[0] = 10;
  u32 time = 100000;
  counter.registerFrame(time, frame);
  for (int i = 0; i < 14; ++i) {
    time += 100;
    counter.registerFrame(time, frame);
    EXPECT_EQ(60u, counter.getFPS()) << i;
  }
  time += 100;  // 1500 ms after the first frame, 15 frames later
  counter.registerFrame(time, frame);
  EXPECT_EQ(10u, counter.getFPS());
  EXPECT_EQ(100u, counter.getPrimitivesPerSecond());
  // The total since the start includes the frame that opened the window: 16 frames of 10
  // primitives, while the rate above counts 15 of them.
  EXPECT_EQ(160u, counter.getPrimitivesSinceStart());
  EXPECT_EQ(10u, counter.getPrimitivesDrawnLastFrame());
}

TEST(FPSCounter, RoundsUpAndSurvivesTheClockWrapping) {
  CFPSCounter counter;
  SFrameStatistics frame;
  // This is 256 ms short of the 32-bit limit, so the first step of 300 wraps the time round to 44.
  // Unsigned subtraction still gives 300, where comparing the two times directly would see the
  // clock go backwards.
  u32 time = 0xFFFFFF00u;
  counter.registerFrame(time, frame);
  for (int i = 0; i < 7; ++i) counter.registerFrame(time += 300, frame);
  EXPECT_EQ(4u, counter.getFPS()) << "ceil(7 x 1000 / 2100)";
}

TEST(FPSCounter, RatesAreRoundedUpOverTheWindow) {
  struct Case {
    u32 frames, elapsedMs, fps;
  };
  // 91 frames in 1501 ms are 60.6 per second and become 61, while 90 in 1500 ms are exactly 60 and
  // stay there, so rounding up must not add one to a whole result.
  const Case cases[] = {{90, 1500, 60}, {91, 1501, 61}, {150, 1500, 100}, {3, 3000, 1}};
  for (const Case& c : cases) {
    CFPSCounter counter;
    SFrameStatistics frame;
    frame.Counters[0] = 2;
    counter.registerFrame(5000, frame);  // starts the window
    // Multiplying before dividing keeps the rounding from adding up: the last frame falls exactly
    // on 5000 + elapsedMs, whatever the steps between are.
    for (u32 i = 1; i <= c.frames; ++i) counter.registerFrame(5000 + c.elapsedMs * i / c.frames, frame);
    EXPECT_EQ(counter.getFPS(), c.fps) << c.frames << " frames in " << c.elapsedMs << " ms";
    // Primitive rates round up as well. For 91 frames of 2 primitives in 1501 ms, 121.25 becomes
    // 122, which is twice 61.
    EXPECT_EQ(counter.getPrimitivesPerSecond(), 2 * c.fps) << c.frames << " frames in " << c.elapsedMs << " ms";
  }
}

TEST(VideoDriver, DrawCallsAreSummedByKind) {
  boost::intrusive_ptr<CRecordingDriver> driver = new CRecordingDriver();
  ASSERT_TRUE(driver->beginScene(0));
  driver->drawTriangle();
  driver->begin2D();
  driver->drawTriangle();
  driver->drawTriangle();
  driver->end2D();
  driver->endScene();
  struct Case {
    u32 mask, calls;
  };
  // Each mask bit selects one kind of draw and the chosen kinds are added: 0x1 finds the two draws
  // made in 2D mode, 0x4 the one outside it, and 0x5 gives 2 + 1 = 3. Bits without draws add
  // nothing.
  for (const Case& c : {Case{0x1, 2}, Case{0x2, 0}, Case{0x3, 2}, Case{0x4, 1}, Case{0x5, 3}, Case{0xF, 3},
                        Case{0xF0, 0}})
    EXPECT_EQ(driver->getDrawCallCount(c.mask, 0), c.calls) << "mask " << c.mask;
  EXPECT_EQ(driver->getTotalDrawCallCount(0), 2u);
  EXPECT_EQ(driver->getDrawCallCount(0xF, 1), 0u);
  QuietAsserts quiet;
  // Index 1 above is valid but empty, while 2 is out of range; both answer 0, so the result alone
  // does not tell them apart.
  EXPECT_EQ(driver->getDrawCallCount(0xF, 2), 0u);
}

TEST(GlobalMaterialParameters, AddLookUpAndRemove) {
  CGlobalMaterialParameterManager globals(nullptr, 4);
  const u16 light = globals.addParameter("SceneAmbientLight", 5, 22, 1).Id;
  ASSERT_NE(CGlobalMaterialParameterManager::INVALID_ID, light);
  // The second call asks for type 8, but the first definition wins: the id is the same and the
  // stored type is still 22, as checked below.
  EXPECT_EQ(light, globals.addParameter("SceneAmbientLight", 5, 8, 1).Id) << "a known name answers its id";
  const u16 other = globals.addParameter("ColorMatrix", 0, 14, 1).Id;
  EXPECT_NE(light, other);
  EXPECT_EQ(other, globals.getId("ColorMatrix"));
  EXPECT_EQ(22, globals.getParameterDef(light)->ValueType);
  EXPECT_TRUE(globals.removeParameter(light));
  // Removing an id twice is harmless but answers false. The name is forgotten along with the
  // definition, and the other parameter keeps its place, leaving a count of 1.
  EXPECT_FALSE(globals.removeParameter(light));
  EXPECT_EQ(nullptr, globals.getParameterDef(light));
  EXPECT_EQ(CGlobalMaterialParameterManager::INVALID_ID, globals.getId("SceneAmbientLight"));
  EXPECT_EQ(1u, globals.getParameterCount());
}

// The checks sit on the edges of the name groups: texcoord13 at 14 is followed directly by normal
// at 15. 30 is the first number tried without a name, and 255 tests the far end.
TEST(VertexAttributes, Names) {
  EXPECT_STREQ("position", getVertexAttributeName(0));
  EXPECT_STREQ("texcoord13", getVertexAttributeName(14));
  EXPECT_STREQ("normal", getVertexAttributeName(15));
  EXPECT_STREQ("binormal3", getVertexAttributeName(25));
  EXPECT_STREQ("instance_id", getVertexAttributeName(29));
  EXPECT_STREQ("unknown", getVertexAttributeName(30));
  EXPECT_STREQ("unknown", getVertexAttributeName(255));
}

// Each case starts from a fresh driver with both dirty marks cleared; a
// setter marks the state only when it changes a value, and a NaN depth never
// equals anything, so it always counts as a change.
TEST(VideoDriver, RenderStateSettersMarkOnlyChanges) {
  const f32 nan = std::numeric_limits<f32>::quiet_NaN();
  struct Case {
    const char* name;
    // A plain function pointer accepts only lambdas that capture nothing, which is why the NaN row
    // makes its own NaN instead of using the local one.
    void (*act)(CRecordingDriver&);
    bool framebufferDirty;
    bool renderStateDirty;
  };
  // The unchanged rows repeat the defaults of a fresh driver, so they depend on those values. The
  // depth test and polygon mode setters also return whether they changed anything, which their
  // rows check inside the lambda.
  const Case cases[] = {
      {"clear colour unchanged", [](CRecordingDriver& d) { d.setClearColor(SColor(0, 0, 0, 0)); }, false, false},
      {"clear colour changed", [](CRecordingDriver& d) { d.setClearColor(SColor(255, 80, 80, 80)); }, true, false},
      {"clear depth unchanged", [](CRecordingDriver& d) { d.setClearDepth(1.0f); }, false, false},
      {"clear depth changed", [](CRecordingDriver& d) { d.setClearDepth(0.5f); }, true, false},
      {"clear depth NaN", [](CRecordingDriver& d) { d.setClearDepth(std::numeric_limits<f32>::quiet_NaN()); }, true,
       false},
      {"depth range unchanged", [](CRecordingDriver& d) { d.setDepthRange(0.0f, 1.0f); }, false, false},
      {"depth range changed", [](CRecordingDriver& d) { d.setDepthRange(0.999999f, 0.999999f); }, true, false},
      {"depth test unchanged", [](CRecordingDriver& d) { EXPECT_FALSE(d.setDepthTestEnable(true)); }, false, false},
      {"depth test off", [](CRecordingDriver& d) { EXPECT_TRUE(d.setDepthTestEnable(false)); }, false, true},
      {"polygon mode unchanged", [](CRecordingDriver& d) { EXPECT_FALSE(d.setPolygonModeFront(0)); }, false, false},
      {"polygon mode lines", [](CRecordingDriver& d) { EXPECT_TRUE(d.setPolygonModeFront(1)); }, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    boost::intrusive_ptr<CRecordingDriver> driver = new CRecordingDriver();
    // Both marks are cleared just before the setter runs, so a mark left by construction cannot
    // pass for one the setter made.
    driver->clearFramebufferStateDirty();
    driver->clearRenderStateDirty();
    c.act(*driver);
    EXPECT_EQ(c.framebufferDirty, driver->isFramebufferStateDirty());
    EXPECT_EQ(c.renderStateDirty, driver->isRenderStateDirty());
  }

  // A NaN depth stays a change when it is set again.
  boost::intrusive_ptr<CRecordingDriver> driver = new CRecordingDriver();
  // The first call stores the NaN and the clear removes its mark, so the mark found afterwards can
  // come only from setting NaN over NaN.
  driver->setClearDepth(nan);
  driver->clearFramebufferStateDirty();
  driver->setClearDepth(nan);
  EXPECT_TRUE(driver->isFramebufferStateDirty());
}

// The values land where the state words keep them: the depth range in the
// frame-buffer state, the depth-test switch in bit 30 and the front polygon
// mode in bits 23-24 of the render state's second word.
TEST(VideoDriver, RenderStateSettersStoreTheirValues) {
  boost::intrusive_ptr<CRecordingDriver> driver = new CRecordingDriver();
  // The words are copied afresh at each call, so every check sees the state after the setter
  // before it.
  const auto secondWord = [&] {
    u32 words[10];
    std::memcpy(words, &driver->getRenderState(), sizeof(words));
    return words[1];
  };
  driver->setClearColor(SColor(255, 80, 80, 80));
  EXPECT_EQ(SColor(255, 80, 80, 80), driver->getFramebufferState()->ClearColor);
  driver->setDepthRange(0.25f, 0.75f);
  // Starting from -1, which is never set here, shows that the getter really writes both values.
  f32 zNear = -1.0f, zFar = -1.0f;
  driver->getDepthRange(zNear, zFar);
  EXPECT_EQ(0.25f, zNear);
  EXPECT_EQ(0.75f, zFar);

  EXPECT_TRUE(driver->getDepthTestEnable());
  EXPECT_EQ(1u << 30, secondWord() & (1u << 30));
  driver->setPolygonModeFront(1);
  EXPECT_EQ(1u, driver->getPolygonModeFront());
  EXPECT_EQ(1u << 23, secondWord() & (3u << 23));
  EXPECT_TRUE(driver->getDepthTestEnable()) << "the polygon mode leaves the depth test alone";
  // Going from mode 1 to mode 2 has to clear bit 23 as well as set bit 24; merely OR-ing the new
  // mode in would leave 3 in the field.
  driver->setPolygonModeFront(2);
  EXPECT_EQ(2u << 23, secondWord() & (3u << 23));
  driver->setDepthTestEnable(false);
  EXPECT_EQ(0u, secondWord() & (1u << 30));
  EXPECT_EQ(2u, driver->getPolygonModeFront()) << "the depth test leaves the polygon mode alone";
}

}  // namespace
}  // namespace orvane::video::test
