// The compositor set on a null driver that records its draws, with the
// render-target manager behind a delegate that notes temporaries taken and
// given back: set-up, chains, the blit, the full-screen quad, the
// downscaling blur, pass results read by materials, and hostile pass files.
#include "commonExtend/CXMLCompositorSet.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commonExtend/CDescriptorHandlers.h"
#include "commonExtend/CMaterialParams.h"
#include "commonExtend/CRTMgr.h"
#include "commonExtend/IMaterialCreater.h"
#include "extTestSupport.h"
#include "logCapture.h"
#include "materialRendererTestSupport.h"
#include "orvane/video/CPrimitiveStream.h"
#include "orvane/video/CVertexStreams.h"

namespace compositor_set_test {

using comext::CXMLCompositorSet;
using orvane::s32;
using orvane::u32;
using orvane::video::CMaterialPtr;
using orvane::video::ITexturePtr;
using Size = orvane::core::dimension2d<s32>;

// One draw as the driver saw it.
struct SQuadDraw {
  std::vector<float> vertices;  // five floats a vertex
  u32 stride = 0, vertexCount = 0;
  // Kept as a raw pointer for comparing addresses, which shows whether two draws came from one
  // buffer. It does not keep the buffer alive, so the vertex data is copied separately.
  const orvane::video::IBuffer* buffer = nullptr;
  orvane::video::E_PRIMITIVE_TYPE type = orvane::video::EPT_POINTS;
  CMaterialPtr material;
  orvane::u8 technique = 0;
  orvane::video::IRenderTarget* target = nullptr;
  orvane::core::matrix4 projection;
  bool in2D = false;
  ITexturePtr texture;  // the material's "texture0", when it has one
};

// Takes a snapshot of the driver's state inside the draw call. The tests look at the draws after a
// whole chain has run, when target, technique, projection and buffer contents have long moved on,
// so reading them from the driver then would show the last draw's values.
class CQuadDriver : public ext_test::CTestDriver {
 public:
  void begin2D() override {
    CTestDriver::begin2D();
    // The flag goes up after the base class has begun 2D and comes down before it ends, so a draw
    // recorded with in2D true lies between the two calls.
    in2D = true;
  }
  void end2D() override {
    in2D = false;
    CTestDriver::end2D();
  }
  std::vector<SQuadDraw> draws;
  std::vector<orvane::video::SColor> clears;
  bool in2D = false;

 protected:
  void drawImpl(const orvane::video::CVertexStreams* streams, const orvane::video::CPrimitiveStream& primitives,
                u32 instances, const orvane::video::CMaterialVertexAttributeMap* map) override {
    SQuadDraw draw;
    const orvane::video::SVertexStreamEntry& position = streams->getPositionStream();
    draw.stride = position.Stride;
    // The count comes from the primitive range, while the copy below starts at the beginning of
    // the buffer. The record therefore fits draws that start at vertex 0 with five tightly packed
    // floats a vertex: a quad of 4 vertices gives 20 floats.
    draw.vertexCount = primitives.getVertexEnd() - primitives.getFirstVertex();
    draw.buffer = position.Buffer.get();
    if (const auto* bytes = static_cast<const float*>(position.Buffer->getData()))
      draw.vertices.assign(bytes, bytes + 5 * draw.vertexCount);
    draw.type = primitives.getPrimitiveType();
    draw.material = getCurrentMaterial();
    // Stored by value, because the blur draws with both techniques of one material. The material
    // pointer alone would show whichever technique was set last.
    draw.technique = draw.material ? draw.material->getBaseTechnique() : 0;
    draw.target = getCurrentRenderTarget();
    draw.projection = getTransform(orvane::video::ETS_PROJECTION);
    draw.in2D = in2D;
    if (draw.material && draw.material->getMaterialRenderer()) {
      // The id belongs to the renderer, so it is looked up for the material of this draw. A
      // renderer without "texture0" leaves the recorded texture null.
      const orvane::u16 id = draw.material->getMaterialRenderer()->getParameterID("texture0");
      if (id != orvane::video::CMaterialRenderer::INVALID_PARAMETER_ID) draw.material->getParameter(id, 0, draw.texture);
    }
    draws.push_back(draw);
    CTestDriver::drawImpl(streams, primitives, instances, map);
  }
  void clearBuffersImpl(u32 mask) override {
    // Depth or stencil clears without the colour bit are not noted, so the list can be counted as
    // colour clears. The colour is read from the framebuffer state in force at the clear.
    if (mask & orvane::video::ECB_COLOR) clears.push_back(getFramebufferState()->ClearColor);
    CTestDriver::clearBuffersImpl(mask);
  }
};

// The manager's delegate, noting temporaries.
class CNotingTargets : public comext::IRTDelegate {
 public:
  // Keeps a reference, so the manager must outlive this object. The fixture ensures it by
  // declaring the manager first.
  explicit CNotingTargets(comext::CRTMgr& manager) : mManager(manager) {}
  struct SAcquired {
    Size size;
    // Colour type, colour format, depth type, depth format: the order of the acquireTempRTO
    // parameters. The words of a parsed RTO descriptor are ordered differently, with both types
    // before both formats.
    u32 codes[4];
    FixedString name;
  };
  // Both lists are histories: giving a target back adds to the second and removes nothing from the
  // first. A pooled name that is taken again appears again.
  std::vector<SAcquired> acquired;
  std::vector<FixedString> released;

  ITexturePtr getRTATexture(const FixedString& name) override { return mManager.getRTATexture(name); }
  ITexturePtr getTextureFrom(const FixedString& output, const FixedString& selector) override {
    return mManager.getTextureFrom(output, selector);
  }
  orvane::video::IRenderTargetPtr getRTOFrameBuffer(const FixedString& name) override {
    return mManager.getRTOFrameBuffer(name);
  }
  orvane::video::IRenderTargetPtr acquireTempRTO(const Size& size, u32 colorType, u32 colorFormat, u32 depthType,
                                                 u32 depthFormat, FixedString& name) override {
    orvane::video::IRenderTargetPtr target =
        mManager.acquireTempRTO(size, colorType, colorFormat, depthType, depthFormat, name);
    // Noted after the manager's call, because name is an output and holds the temporary's name
    // only then. The entry is added whatever target came back.
    acquired.push_back({size, {colorType, colorFormat, depthType, depthFormat}, name});
    return target;
  }
  void releaseTempRTO(const FixedString& name) override {
    released.push_back(name);
    mManager.releaseTempRTO(name);
  }
  // Passed on without a note, so held() does not see targets given back this way.
  void releaseAllTempRTOs() override { mManager.releaseAllTempRTOs(); }
  // Temporaries taken and not given back.
  size_t held() const {
    // Each noted release takes off one if its name was ever acquired. The break matters because
    // pooled names repeat: with A taken, given back and taken again, the count is 2 - 1 = 1,
    // whereas without the break the one release would match both entries and give 0.
    size_t count = acquired.size();
    for (const FixedString& name : released)
      for (const SAcquired& a : acquired)
        if (a.name == name) {
          --count;
          break;
        }
    return count;
  }

 private:
  comext::CRTMgr& mManager;
};

// Makes blur materials of a two-technique renderer with "texture0".
class CBlurCreater : public comext::IMaterialCreater {
 public:
  CMaterialPtr createMaterial(orvane::video::IVideoDriver* driver, const char* descriptor, const char* name) override {
    // Written as descriptor, bar, name, so one string comparison checks both what was asked for
    // and which pass asked. The list grows over the fixture's whole life, so tests compare against
    // an earlier size.
    asked.push_back(std::string(descriptor) + "|" + name);
    // The renderer is defined on the first request and then shared, so materials from this creater
    // have the same parameter ids and technique order: 0 horizontal, 1 vertical. If the definition
    // fails, the caller gets a null material.
    if (!renderer)
      renderer = orvane::video::test::defineRenderer(
          driver, "gauss test", nullptr, {{"horizontal", 1, 2901}, {"vertical", 1, 2903}},
          {{"texture0", orvane::video::ESPT_TEXTURE, orvane::video::ESPVT_SAMPLER_2D}});
    return renderer ? orvane::video::CMaterial::allocate(renderer, name) : nullptr;
  }
  std::vector<std::string> asked;
  orvane::video::CMaterialRendererPtr renderer;
};

// Notes the setters registered.
class CSetterRegistry : public comext::IMaterialSetter {
 public:
  void registerSetter(const std::string& name, comext::MaterialSetterFunction function, void* user) override {
    setters[name] = {function, user};
  }
  comext::SMaterialSetter findSetter(const std::string& name) const override {
    const auto found = setters.find(name);
    // An unregistered name gives a default-constructed setter, which the tests tell apart by its
    // empty function.
    return found != setters.end() ? found->second : comext::SMaterialSetter();
  }
  std::map<std::string, comext::SMaterialSetter> setters;
};

// The value goes in unescaped, so it must not contain quotes or angle brackets. The type becomes
// the element name, which is how one helper serves strings, ints and vectors.
std::string param(const char* type, const char* name, const std::string& value) {
  return std::string("<") + type + " name=\"" + name + "\" value=\"" + value + "\" />";
}
std::string text(const char* name, const std::string& value) { return param("string", name, value); }
// The group name is the pass name that chains, PRET sources and getResult refer to.
std::string group(const std::string& name, const std::string& params) {
  return "<group name=\"" + name + "\">" + params + "</group>";
}
// Passes must be joined by commas without blanks. The list splits at each separator, so "a, b"
// would put an empty pass name between a and b.
std::string chain(const char* name, const std::string& passes) { return text(name, "STR_TOKENS(" + passes + ")"); }

// The passes a delegate of the test ran, in order.
std::vector<std::string> sRan;
// Pass delegates are plain functions, so what they record has to live at namespace scope. The
// fixture's constructor empties it, or one test would see the passes of another.
void notePass(orvane::video::IVideoDriver*, CXMLCompositorSet*, const FixedString& pass, void*) {
  sRan.push_back(pass.GetString());
}

int sApplied = 0;
void countApply(orvane::video::CMaterial*) { ++sApplied; }

class CompositorSetTest : public testing::Test {
 protected:
  // Members are built in declaration order, which this relies on: the manager takes the driver,
  // and the noting delegate takes the manager.
  CompositorSetTest() : mDriver(new CQuadDriver), mManager(mDriver.get()), mTargets(mManager) {
    // Driver and manager are given the same screen size. Passes without a target are expected to
    // draw at exactly this 1024 by 512.
    mDriver->onResize(Size(1024, 512));
    mManager.setScreenSize(1024, 512);
    sRan.clear();
    sApplied = 0;
  }
  // The set over a pass file of the body, the render-target manager's and
  // the material handlers registered; enabled unless asked otherwise.
  bool Init(const std::string& body, bool enable = true) {
    comext::CParamHandler_MTL_Register materials(mDriver.get(), &mCreater);
    // The list of delegates ends with a null pointer. The manager is passed directly here, whereas
    // the set gets its targets through mTargets, so acquisitions during rendering are noted.
    cpputils::IParamHandlerDelegate* delegates[] = {&mManager, &materials, nullptr};
    const bool done =
        mSet.init(ext_test::readFileOf(ext_test::paramSetFileOf(body), "Passes.xml"), &mTargets, &mCreater, delegates);
    // Registered after the file has been read, so a pass naming "Note" is resolved when it runs
    // and not while loading. It happens whatever init returned.
    mSet.registerPassDelegate("Note", &notePass, nullptr);
    if (enable) mSet.enable();
    return done;
  }
  // A render target of the manager named name, with a colour texture.
  void MakeOutput(const char* name, Size size) {
    // One call gives two names to use in pass files: "Scene" is the target to draw into, as in
    // RTO(Scene), and "Scene_color" the texture to read, as in RTA(Scene_color). Format 10 is
    // EPF_R8G8B8, and the remaining attachments stay unnamed.
    const FixedString color(std::string(name) + "_color");
    mManager.createRTA(color, size, 10, comext::ERTAT_TEXTURE, 2, 1, 1);
    mManager.createRTO(FixedString(name), color, FixedString(), FixedString(), FixedString());
  }
  // Goes through the same creater as the pass materials, so it also adds an entry to
  // mCreater.asked and shares their renderer.
  CMaterialPtr PlainMaterial(const char* name) { return mCreater.createMaterial(mDriver.get(), "plain.bdae", name); }

  orvane::test::LogCapture mLog;
  // The set is declared last and so destroyed first, while the creater, the noting delegate, the
  // manager and the driver it was given still exist. Keep this order when adding members.
  boost::intrusive_ptr<CQuadDriver> mDriver;
  comext::CRTMgr mManager;
  CNotingTargets mTargets;
  CBlurCreater mCreater;
  CXMLCompositorSet mSet;
};

TEST_F(CompositorSetTest, InitRegistersTheBuiltInsOnceAndTheSetters) {
  // The pass "a" has no group in the file, yet init succeeds: a chain's passes are not required to
  // exist until it is rendered.
  ASSERT_TRUE(Init(chain("Bloom", "a")));
  EXPECT_TRUE(mSet.getPassDelegate("BuiltIn_Blit").function);
  EXPECT_TRUE(mSet.getPassDelegate("BuiltIn_GaussianBlur").function);
  EXPECT_FALSE(mSet.getPassDelegate("Nobody").function);
  EXPECT_FALSE(mSet.init(ext_test::readFileOf(ext_test::paramSetFileOf(""), "Other.xml"), &mTargets, &mCreater,
                         nullptr));
  EXPECT_EQ(mLog.count("CXMLCompositorSet: Already initialized."), 1);
  // A second set is needed here, because mSet would refuse any further init for already being
  // initialised and the null file would go untested.
  CXMLCompositorSet fresh;
  EXPECT_FALSE(fresh.init(nullptr, &mTargets, &mCreater, nullptr));
  CSetterRegistry registry;
  mSet.registerSetters(&registry);
  EXPECT_TRUE(registry.findSetter("Compositor_getSource").function);
  EXPECT_TRUE(registry.findSetter("Compositor_getResult").function);
  // The set registers itself as the user pointer. That is how a plain setter function finds the
  // set whose results it should read.
  EXPECT_EQ(registry.findSetter("Compositor_getResult").user, &mSet);
}

TEST_F(CompositorSetTest, AChainRunsItsPassesInOrderSkippingWhatCannotRun) {
  // The chain's order differs from the order of the groups, so the expected third, first, second
  // can come only from the chain. The pass "second" writes its delegate as PASS(Note), which reads
  // as the plain string Note.
  ASSERT_TRUE(Init(chain("Bloom", "third,first,unknown,nodelegate,missing,second") +
                       group("first", text("Delegate", "Note")) + group("second", text("Delegate", "PASS(Note)")) +
                       group("third", text("Delegate", "Note")) + group("unknown", text("Delegate", "NoSuchOne")) +
                       group("nodelegate", text("Other", "x")),
                   false));
  // Rendering a set that is not enabled returns without running a pass. It logs nothing counted
  // below either, since the error counts after the enabled run are exactly 1.
  mSet.render(mDriver.get(), FixedString("Bloom"));
  EXPECT_TRUE(sRan.empty()) << "before enable";
  mSet.enable();
  mSet.render(mDriver.get(), FixedString("Bloom"));
  EXPECT_EQ(sRan, (std::vector<std::string>{"third", "first", "second"}));
  EXPECT_EQ(mLog.count("CXMLCompositorSet: chain \"Bloom\", pass \"nodelegate\": the pass names no \"Delegate\".", orvane::ELL_ERROR), 1);
  EXPECT_EQ(mLog.count("CXMLCompositorSet: chain \"Bloom\", pass \"missing\": the pass is not in the file.", orvane::ELL_ERROR), 1);
  EXPECT_EQ(mLog.count("NoSuchOne"), 0);
  // applyDefine runs the same chain and adds to the same list, so the list is emptied first to
  // make the 3 its own.
  sRan.clear();
  EXPECT_TRUE(mSet.applyDefine("Bloom", mDriver.get()));
  EXPECT_EQ(sRan.size(), 3u);
  // For an unknown chain applyDefine reports failure through its return value. The single error
  // expected after the next call covers both calls together.
  EXPECT_FALSE(mSet.applyDefine("Glow", mDriver.get()));
  mSet.render(mDriver.get(), FixedString("Glow"));
  EXPECT_EQ(mLog.count("CXMLCompositorSet: chain \"Glow\" is not in the pass file.", orvane::ELL_ERROR), 1);
}

TEST_F(CompositorSetTest, TheQuadIsAStripOfFourFromOneBufferUnderAnOrthographicProjection) {
  // The viewport is made different from both quads and from the screen, so the projection check
  // below proves that the projection follows the viewport and not the quad's size.
  mDriver->setViewPort(orvane::core::rect<s32>(0, 0, 320, 200));
  const CMaterialPtr material = PlainMaterial("quad");
  comext::drawFullScreenQuad(mDriver.get(), 64, 32, material);
  comext::drawFullScreenQuad(mDriver.get(), 8, 4, material);
  ASSERT_EQ(mDriver->draws.size(), 2u);
  const SQuadDraw& first = mDriver->draws[0];
  EXPECT_EQ(first.type, orvane::video::EPT_TRIANGLE_STRIP);
  EXPECT_EQ(first.vertexCount, 4u);
  // Five floats of four bytes: x, y, z, u, v.
  EXPECT_EQ(first.stride, 20u);
  EXPECT_TRUE(first.in2D);
  EXPECT_EQ(first.material, material);
  // The first vertex is the corner at (width, height) with texture coordinates (1, 1). This is why
  // other tests read vertices[0] and vertices[1] as the size of a quad.
  EXPECT_EQ(first.vertices, (std::vector<float>{64, 32, 0, 1, 1, 64, 0, 0, 1, 0, 0, 32, 0, 0, 1, 0, 0, 0, 0, 0}));
  // Both quads pass through one buffer, whose contents are replaced by the second. The first
  // draw's values can still be checked because the driver copied them.
  EXPECT_EQ(mDriver->draws[1].buffer, first.buffer);
  EXPECT_EQ(mDriver->draws[1].vertices[0], 8.0f);
  const orvane::core::matrix4 expected = orvane::core::makeOrthographicProjection(0, 320, 200, 0, -1, 1);
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(first.projection[i], expected[i]) << i;
  EXPECT_FALSE(mDriver->in2D);
}

TEST_F(CompositorSetTest, TheBlitDrawsIntoItsTargetAndRecordsTheResult) {
  MakeOutput("Named", Size(128, 64));
  // Four ways to choose target and size: a 32 by 16 temporary, a named target at its own 128 by
  // 64, no target at all, and a named target whose size is overridden by RenderSize. The last two
  // numbers of RenderSize are the width and height.
  ASSERT_TRUE(Init(chain("Chain", "temporary,named,current,sized") +
                   group("temporary", text("Delegate", "BuiltIn_Blit") + text("Target", "RTO(_TEMP_,32x16,ERTAT_TEXTURE+EPF_R8G8B8)") +
                                          text("Material", "MTL(blit,plain.bdae)")) +
                   group("named", text("Delegate", "BuiltIn_Blit") + text("Target", "RTO(Named)")) +
                   group("current", text("Delegate", "BuiltIn_Blit")) +
                   group("sized", text("Delegate", "BuiltIn_Blit") + text("Target", "RTO(Named)") +
                                      param("vector4d", "RenderSize", "0,0,256,128"))));
  // The material of a post-process group applies its values first.
  const CMaterialPtr blit = mSet.getPasses().findParams("temporary")->getValue<cpputils::EPT_MTL>(
      mSet.getPasses().findParams("temporary")->find(FixedString("Material")))->material;
  // The material already exists before the first render, because reading the MTL descriptor during
  // init asked the creater for it.
  ASSERT_TRUE(blit);
  auto* data = new comext::SMaterialUserData;
  data->apply = &countApply;
  blit->setUserData(data);
  orvane::video::IRenderTarget* screen = mDriver->getCurrentRenderTarget();
  ASSERT_NE(screen, nullptr);
  ASSERT_EQ(screen->getSize(), Size(1024, 512));
  mSet.render(mDriver.get(), FixedString("Chain"));

  // One of the four passes uses the material that carries the callback, so a count of 1 shows it
  // was applied once for that draw and for no other pass.
  EXPECT_EQ(sApplied, 1);
  ASSERT_EQ(mTargets.acquired.size(), 1u);
  EXPECT_EQ(mTargets.acquired[0].size, Size(32, 16));
  // The descriptor gives ERTAT_TEXTURE, 1, and EPF_R8G8B8, 10. It names no depth part, which comes
  // through as the unknown type 3 and the unknown format 62.
  EXPECT_EQ(std::vector<u32>(mTargets.acquired[0].codes, mTargets.acquired[0].codes + 4),
            (std::vector<u32>{1, 10, 3, 62}));
  // A result is the name of a render target, not a texture. A temporary gives the name the manager
  // chose, a named target its own name, and a pass drawing into the current target leaves an empty
  // name.
  EXPECT_EQ(mSet.getResult(FixedString("temporary")), mTargets.acquired[0].name);
  EXPECT_EQ(mSet.getResult(FixedString("named")), FixedString("Named"));
  EXPECT_TRUE(mSet.getResult(FixedString("current")).IsEmpty());
  ASSERT_EQ(mDriver->draws.size(), 4u);
  EXPECT_EQ(mDriver->draws[0].target, mManager.getRTOFrameBuffer(mTargets.acquired[0].name).get());
  EXPECT_EQ(mDriver->draws[0].material, blit);
  EXPECT_EQ(mDriver->draws[0].vertices[0], 32.0f);
  EXPECT_EQ(mDriver->draws[1].target, mManager.getRenderTarget("Named").get());
  EXPECT_EQ(mDriver->draws[1].vertices[0], 128.0f);
  EXPECT_EQ(mDriver->draws[1].vertices[1], 64.0f);
  // Without a target: the current one, at its size.
  EXPECT_EQ(mDriver->draws[2].target, screen);
  EXPECT_EQ(mDriver->draws[2].vertices[0], 1024.0f);
  EXPECT_EQ(mDriver->draws[2].vertices[1], 512.0f);
  // RenderSize wins over the target's 128 by 64, though the target itself is still Named.
  EXPECT_EQ(mDriver->draws[3].vertices[0], 256.0f);
  EXPECT_EQ(mDriver->draws[3].vertices[1], 128.0f);
  EXPECT_EQ(mDriver->getCurrentRenderTarget(), screen) << "every pushed target is popped";
  // Each pass clears its target to opaque black (the manager clears a new
  // temporary to transparent black).
  EXPECT_EQ(std::count_if(mDriver->clears.begin(), mDriver->clears.end(),
                          [](const orvane::video::SColor& clear) { return clear.color == 0xFF000000u; }),
            4);
}

// The cases show the size rule: both sides are shifted right by the step at each iteration, a side
// below the target is raised to it, and the run ends once a side has reached the target. With step
// 2, 1024x512 gives 256x128, then 64x32 raised to 64x64. With step 1 it stops at 128x64, as the
// height has arrived.
TEST_F(CompositorSetTest, TheBlurHalvesToTheTargetSizeTwoTemporariesAnIteration) {
  struct SCase {
    const char* name;
    Size source;
    const char* targetSize;
    const char* step;  // null: none
    std::vector<Size> iterations;
  };
  // The unusual steps: 32 shifts nothing, so it acts like no step and runs once at full size. A
  // step of -1 acts as 31, which takes 1024 to 0, raised to 64. With a target of 0,0 the floor is
  // 1, so 4x2 gives 2x1 and then 1x1.
  const SCase cases[] = {
      {"step 1", {1024, 512}, "64,64", "1", {{512, 256}, {256, 128}, {128, 64}}},
      {"step 2", {1024, 512}, "64,64", "2", {{256, 128}, {64, 64}}},
      {"smaller than the target", {32, 16}, "64,64", "1", {{64, 64}}},
      {"no step", {1024, 512}, "64,64", nullptr, {{1024, 512}}},
      {"step 32", {1024, 512}, "64,64", "32", {{1024, 512}}},
      {"step -1 (31)", {1024, 512}, "64,64", "-1", {{64, 64}}},
      {"no target size", {4, 2}, "0,0", "1", {{2, 1}, {1, 1}}},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The records are emptied for each case so that index 2 * i always refers to iteration i of
    // this case.
    mDriver->draws.clear();
    mTargets.acquired.clear();
    mTargets.released.clear();
    // A set can be initialised once, so each case needs its own.
    CXMLCompositorSet set;
    comext::CParamHandler_MTL_Register materials(mDriver.get(), &mCreater);
    cpputils::IParamHandlerDelegate* delegates[] = {&mManager, &materials, nullptr};
    MakeOutput(("Src" + std::to_string(c.source.Width) + "x" + std::to_string(c.source.Height)).c_str(), c.source);
    const std::string source = "RTA(Src" + std::to_string(c.source.Width) + "x" + std::to_string(c.source.Height) +
                               "_color)";
    const std::string body =
        chain("Blur", "blur") +
        group("blur", text("Delegate", "BuiltIn_GaussianBlur") + text("Source", source) +
                          param("vector2d", "TargetSize", c.targetSize) +
                          (c.step ? param("int", "DownscalingStep", c.step) : std::string()));
    ASSERT_TRUE(set.init(ext_test::readFileOf(ext_test::paramSetFileOf(body), "Blur.xml"), &mTargets, &mCreater,
                         delegates));
    set.enable();
    // The creater is shared by all cases, so the check is for one more request than before and not
    // for a fixed number.
    const size_t asked = mCreater.asked.size();
    set.render(mDriver.get(), FixedString("Blur"));
    ASSERT_EQ(mCreater.asked.size(), asked + 1);
    // The pass names no "Material", so the blur asks for its default descriptor and names the
    // material after the pass.
    EXPECT_EQ(mCreater.asked.back(), "gauss_5x5_faked.bdae|blur");
    ASSERT_EQ(mTargets.acquired.size(), 2 * c.iterations.size());
    ASSERT_EQ(mDriver->draws.size(), 2 * c.iterations.size());
    for (size_t i = 0; i < c.iterations.size(); ++i) {
      // Acquisitions come in pairs: entry 2 * i is A and 2 * i + 1 is B. For i = 1 these are
      // entries 2 and 3, and the B of the iteration before is entry 2 * 1 - 1 = 1.
      const auto& a = mTargets.acquired[2 * i];
      const auto& b = mTargets.acquired[2 * i + 1];
      EXPECT_EQ(a.size, c.iterations[i]) << i;
      EXPECT_EQ(b.size, c.iterations[i]) << i;
      EXPECT_EQ(std::vector<u32>(a.codes, a.codes + 4), (std::vector<u32>{1, 10, 3, 62}));
      // Technique 0 into A, technique 1 into B from A's colour.
      EXPECT_EQ(mDriver->draws[2 * i].technique, 0);
      // By now A has gone back to the pool, but its name still leads to the same framebuffer, so
      // the recorded pointer can be compared.
      EXPECT_EQ(mDriver->draws[2 * i].target, mManager.getRTOFrameBuffer(a.name).get());
      EXPECT_EQ(mDriver->draws[2 * i + 1].technique, 1);
      EXPECT_EQ(mDriver->draws[2 * i + 1].target, mManager.getRTOFrameBuffer(b.name).get());
      EXPECT_EQ(mDriver->draws[2 * i + 1].texture, mManager.getTextureFrom(a.name, FixedString("Color")));
      EXPECT_EQ(mDriver->draws[2 * i].vertices[0], static_cast<float>(c.iterations[i].Width));
      // A goes back at once; the iteration before's B once drawn from.
      EXPECT_NE(std::find(mTargets.released.begin(), mTargets.released.end(), a.name), mTargets.released.end());
      if (i > 0) {
        EXPECT_EQ(mDriver->draws[2 * i].texture,
                  mManager.getTextureFrom(mTargets.acquired[2 * i - 1].name, FixedString("Color")));
        EXPECT_NE(std::find(mTargets.released.begin(), mTargets.released.end(), mTargets.acquired[2 * i - 1].name),
                  mTargets.released.end());
      }
    }
    // The last temporary acquired is the B of the final iteration. It has to stay out of the pool,
    // since later passes and materials read it by this name.
    EXPECT_EQ(set.getResult(FixedString("blur")), mTargets.acquired.back().name);
    EXPECT_EQ(mTargets.held(), 1u) << "only the result is kept";
    // The material made once is kept as the pass's "Material".
    set.render(mDriver.get(), FixedString("Blur"));
    EXPECT_EQ(mCreater.asked.size(), asked + 1);
    EXPECT_EQ(mTargets.held(), 1u) << "the run before's result went back first";
    // Gives back the result this case still holds before the next case starts. The call goes
    // straight to the manager and is not noted, which does no harm because the lists are emptied
    // at the top of the loop.
    mManager.releaseAllTempRTOs();
  }
}

TEST_F(CompositorSetTest, SourcesAndResultsReachMaterialsThroughTheSetters) {
  MakeOutput("Scene", Size(64, 32));
  // The groups "self" and "nowhere" are left out of the chain on purpose: they never run, so their
  // PRET sources have no result to find.
  ASSERT_TRUE(Init(chain("Bloom", "copy,Blur,read") +
                   group("copy", text("Delegate", "BuiltIn_Blit") + text("Source", "RTA(Scene_color)") +
                                     text("Target", "RTO(_TEMP_,64x32,ERTAT_TEXTURE+EPF_R8G8B8)")) +
                   group("Blur", text("Delegate", "BuiltIn_GaussianBlur") + text("Source", "PRET(copy,Color)") +
                                     param("vector2d", "TargetSize", "16,16") + param("int", "DownscalingStep", "1")) +
                   group("read", text("Delegate", "Note") + text("Source", "PRET(Blur,Color)")) +
                   group("self", text("Delegate", "Note") + text("Source", "PRET(self,Color)")) +
                   group("nowhere", text("Delegate", "Note") + text("Source", "PRET(absent,Color)"))));
  // An RTA source resolves before any pass has run. A PRET source depends on a result that the
  // named pass must have recorded first.
  EXPECT_EQ(mSet.getSource(FixedString("copy")), mManager.getRTATexture(FixedString("Scene_color")));
  mSet.render(mDriver.get(), FixedString("Bloom"));
  const FixedString copied = mSet.getResult(FixedString("copy"));
  ASSERT_FALSE(copied.IsEmpty());
  // The blur's first iteration reads the blit's result.
  ASSERT_GE(mDriver->draws.size(), 3u);
  // Draw 0 is the blit, and draws 1 and 2 are the blur's two techniques. The blur needs one
  // iteration here: 64x32 becomes 32x16, whose height meets the target of 16.
  EXPECT_EQ(mDriver->draws[1].texture, mManager.getTextureFrom(copied, FixedString("Color")));
  const FixedString blurred = mSet.getResult(FixedString("Blur"));
  ASSERT_FALSE(blurred.IsEmpty());
  EXPECT_EQ(mSet.getSource(FixedString("read")), mManager.getTextureFrom(blurred, FixedString("Color")));

  CSetterRegistry registry;
  mSet.registerSetters(&registry);
  const CMaterialPtr material = PlainMaterial("reader");
  const orvane::u16 id = material->getMaterialRenderer()->getParameterID("texture0");
  // Setters take an array of four arguments, with unused places left empty. The result setter
  // needs a pass and a component, while the source setter used further down needs the pass name
  // alone.
  const FixedString arguments[4] = {FixedString("Blur"), FixedString("Color"), FixedString(), FixedString()};
  const comext::SMaterialSetter result = registry.findSetter("Compositor_getResult");
  result.function(material.get(), id, arguments, result.user);
  ITexturePtr bound;
  ASSERT_TRUE(material->getParameter(id, 0, bound));
  EXPECT_EQ(bound, mManager.getTextureFrom(blurred, FixedString("Color")));
  const FixedString source[4] = {FixedString("copy"), FixedString(), FixedString(), FixedString()};
  const comext::SMaterialSetter getSource = registry.findSetter("Compositor_getSource");
  getSource.function(material.get(), id, source, getSource.user);
  ASSERT_TRUE(material->getParameter(id, 0, bound));
  // Both setters write to the same parameter, so finding the scene texture where the blurred one
  // was shows that the second call took effect.
  EXPECT_EQ(bound, mManager.getRTATexture(FixedString("Scene_color")));

  // A PRET naming itself before it ran, or naming no pass, finds nothing.
  EXPECT_FALSE(mSet.getSource(FixedString("self")));
  EXPECT_FALSE(mSet.getSource(FixedString("nowhere")));
  EXPECT_EQ(mLog.countContaining(": no PPRET found!", orvane::ELL_ERROR), 2);
}

TEST_F(CompositorSetTest, EachRunOfAChainGivesBackTheTemporariesOfTheRunBefore) {
  MakeOutput("Scene", Size(256, 128));
  ASSERT_TRUE(Init(chain("Bloom", "copy,blur") +
                   group("copy", text("Delegate", "BuiltIn_Blit") + text("Source", "RTA(Scene_color)") +
                                     text("Target", "RTO(_TEMP_,256x128,ERTAT_TEXTURE+EPF_R8G8B8)")) +
                   group("blur", text("Delegate", "BuiltIn_GaussianBlur") + text("Source", "PRET(copy,Color)") +
                                     param("vector2d", "TargetSize", "64,64") + param("int", "DownscalingStep", "1"))));
  mSet.render(mDriver.get(), FixedString("Bloom"));
  const size_t held = mTargets.held();
  // A run takes three temporaries: the blit's 256x128 and a pair of 128x64 for the blur's one
  // iteration. The blur gives back the first of its pair, leaving two.
  EXPECT_EQ(held, 2u) << "the blit's target and the blur's result";
  std::set<std::string> names;
  for (const auto& a : mTargets.acquired) names.insert(a.name.GetString());
  for (int frame = 0; frame < 5; ++frame) {
    mSet.render(mDriver.get(), FixedString("Bloom"));
    // The count stays level only if the old results go back on every run. Keeping them would add
    // two a frame, reaching 12 after the last one.
    EXPECT_EQ(mTargets.held(), held);
  }
  // Every later frame reuses the pool's targets: no new one is made.
  std::set<std::string> later;
  for (const auto& a : mTargets.acquired) later.insert(a.name.GetString());
  // The acquired list is never emptied here, so these names cover all six runs. Comparing them as
  // sets ignores repeats and fails on any name the first run did not use.
  EXPECT_EQ(later, names);
}

TEST_F(CompositorSetTest, HostilePassFilesLoadWhatTheyCanAndRenderWithoutHarm) {
  MakeOutput("Scene", Size(64, 64));
  // Two of the groups hold descriptors that their handlers refuse: 30x17 is no power of two, and
  // MTL(broken) lacks a descriptor after the name. Init must still return true, as a bad value may
  // not cost the rest of the file.
  ASSERT_TRUE(Init(chain("Bad", "noDelegate,noSource,noTarget,selfPret,odd,zeroStep,wideStep,negativeStep,blurless") +
                   group("noDelegate", text("Source", "RTA(Scene_color)")) +
                   group("noSource", text("Delegate", "BuiltIn_GaussianBlur")) +
                   group("noTarget", text("Delegate", "BuiltIn_Blit") + text("Target", "RTO(Absent)")) +
                   group("selfPret", text("Delegate", "BuiltIn_GaussianBlur") + text("Source", "PRET(selfPret,Color)")) +
                   group("odd", text("Delegate", "BuiltIn_Blit") + text("Target", "RTO(_TEMP_,30x17,ERTAT_TEXTURE+EPF_R8G8B8)")) +
                   group("zeroStep", text("Delegate", "BuiltIn_GaussianBlur") + text("Source", "RTA(Scene_color)") +
                                         param("int", "DownscalingStep", "0")) +
                   group("wideStep", text("Delegate", "BuiltIn_GaussianBlur") + text("Source", "RTA(Scene_color)") +
                                         param("int", "DownscalingStep", "32")) +
                   group("negativeStep", text("Delegate", "BuiltIn_GaussianBlur") + text("Source", "RTA(Scene_color)") +
                                             param("int", "DownscalingStep", "-1")) +
                   group("blurless", text("Delegate", "BuiltIn_GaussianBlur") + text("Source", "RTA(Scene_color)") +
                                         text("Material", "MTL(broken)"))));
  orvane::video::IRenderTarget* screen = mDriver->getCurrentRenderTarget();
  mSet.render(mDriver.get(), FixedString("Bad"));
  // The failing passes come first in the chain and the blurs that work come later, so the results
  // checked below also prove that an error ends its own pass and not the chain.
  EXPECT_EQ(mLog.count("CXMLCompositorSet: chain \"Bad\", pass \"noDelegate\": the pass names no \"Delegate\".", orvane::ELL_ERROR), 1);
  EXPECT_EQ(mLog.count("CXMLCompositorSet: chain \"Bad\", pass \"noTarget\": its render target \"Absent\" is not found.",
                       orvane::ELL_ERROR),
            1);
  EXPECT_EQ(mLog.count("CXMLCompositorSet: chain \"Bad\", pass \"noSource\": the blur has no source texture.", orvane::ELL_ERROR), 1);
  EXPECT_EQ(mLog.count("CXMLCompositorSet: chain \"Bad\", pass \"selfPret\": the blur has no source texture.", orvane::ELL_ERROR), 1);
  // The steps that shift nothing run once; -1 shifts by 31.
  EXPECT_FALSE(mSet.getResult(FixedString("zeroStep")).IsEmpty());
  EXPECT_FALSE(mSet.getResult(FixedString("wideStep")).IsEmpty());
  EXPECT_FALSE(mSet.getResult(FixedString("negativeStep")).IsEmpty());
  // Passes that fail must leave the target stack balanced too, or whatever is drawn next would go
  // to the wrong target.
  EXPECT_EQ(mDriver->getCurrentRenderTarget(), screen);
}

}  // namespace compositor_set_test
