// The engine debugger's replacement textures and resource breakpoints over
// a null driver: the 1 x 1 texture of each texture kind, the override a
// client puts on one texture with command 18, what the driver is told to
// bind in a texture's place, and the draws that break because their
// material samples a listed texture or is drawn by a listed renderer.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../../tbx/tests/debuggerClient.h"
#include "materialRendererTestSupport.h"
#include "textureTestSupport.h"
#include "orvane/debugger/CDebugger.h"
#include "orvane/debugger/viewOptions.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CNullTexture.h"
#include "orvane/video/CTextureManager.h"
#include "tbx/debugger/common.h"
#include "tbx/debugger/packet.h"

namespace engine_debugger_textures_test {

using namespace orvane;
using namespace orvane::debugger;
using tbx_test::Frame;
using video::ITexture;
using video::ITexturePtr;

// A reference to the shared helper, so calls go straight to it without a wrapper.
constexpr auto& words = tbx_test::Words;

// A command as the dispatcher receives it.
void command(CDebugger& debugger, u32 type, const std::vector<u8>& body) {
  // The reader works on the caller's bytes, and the command reaches the debugger directly, with no
  // socket or client involved.
  tbx::debugger::PacketReader reader(body.data(), u32(body.size()));
  debugger.OnPacket(type, reader);
}

// A debugger over a null driver with a texture of each kind in its manager.
class DebugTextures : public testing::Test {
 protected:
  DebugTextures() : driver(new video::test::CTextureTestDriver()) {
    debugger.useEngine(driver.get(), nullptr);
  }
  // A test may have made a view on its own stack active. The active view is not part of this
  // fixture, so it is cleared here to keep a dead pointer from reaching the next test.
  ~DebugTextures() override { setActiveView(nullptr); }

  // The default size of 4 keeps these textures distinct from the debugger's 1 x 1 ones.
  ITexturePtr addTexture(const char* name, u32 kind, u32 size = 4) {
    video::STextureDesc desc;
    desc.Type = kind;
    desc.Width = desc.Height = size;
    return driver->getTextureManager()->addTexture(name, desc, false);
  }
  // The four bytes of a face of level 0, as the texture keeps them.
  static std::vector<u8> texel(ITexture& texture, u32 face) {
    const u8* data = static_cast<const u8*>(texture.getClientData(face, 0));
    // Missing data gives an empty vector, so a comparison with four expected bytes fails instead
    // of reading through null.
    return data ? std::vector<u8>(data, data + 4) : std::vector<u8>();
  }

  // Declared before the debugger and therefore released after it, so the fixture's reference keeps
  // the driver alive while the debugger is destroyed.
  boost::intrusive_ptr<video::test::CTextureTestDriver> driver;
  CDebugger debugger;
};

// One row of expectations: the kind number passed to the debugger, and the name and face count its
// texture must have.
struct SKindCase {
  u32 kind;
  const char* name;
  u32 faces;
};

TEST_F(DebugTextures, EachKindHasItsOneByOneTextureMadeOnceWithTheQuarterAlphaTexelAndNearestFilters) {
  // The kinds are written as plain numbers, which also pins their values. Kind 3 alone has six
  // faces; the shadow cube of kind 6 has one.
  const SKindCase cases[] = {
      {0, "debugger_tex1x1_1d", 1},          {1, "debugger_tex1x1_2d", 1},
      {2, "debugger_tex1x1_3d", 1},          {3, "debugger_tex1x1_cube_map", 6},
      {4, "debugger_tex1x1_rectangle", 1},   {5, "debugger_tex1x1_shadow_2d", 1},
      {6, "debugger_tex1x1_shadow_cube", 1}, {7, "debugger_tex1x1_projection", 1},
  };
  for (const SKindCase& c : cases) {
    SCOPED_TRACE(c.name);
    // findDebugTexture looks without creating and getDebugTexture creates when needed, so this
    // check has to come before the request below.
    EXPECT_EQ(debugger.findDebugTexture(c.kind), nullptr) << "made on first request only";
    ITexture* texture = debugger.getDebugTexture(c.kind);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getName(), c.name);
    EXPECT_EQ(u32(texture->getType()), c.kind);
    EXPECT_EQ(texture->getPixelFormat(), 15u) << "R8G8B8A8";
    EXPECT_EQ(texture->getWidth(), 1);
    EXPECT_EQ(texture->getHeight(), 1);
    EXPECT_EQ(texture->getFaceCount(), c.faces);
    EXPECT_EQ(texture->getMipmapCount(), 1u);
    // Every face is checked, so a cube map with just its first face filled would fail. The alpha
    // 0x40 is 64 of 255, about a quarter.
    for (u32 face = 0; face < c.faces; ++face)
      EXPECT_EQ(texel(*texture, face), (std::vector<u8>{0xFF, 0xFF, 0xFF, 0x40})) << "face " << face;
    EXPECT_EQ(u32(texture->getMinFilter()), 0u);
    EXPECT_EQ(u32(texture->getMagFilter()), 0u);
    EXPECT_EQ(debugger.getDebugTexture(c.kind), texture) << "later requests reuse it";
  }
  EXPECT_EQ(debugger.getDebugTexture(8), nullptr) << "no ninth kind";
}

TEST_F(DebugTextures, AKindTheDriverRefusesGivesNullAndIsAskedForAgain) {
  // The feature of a kind is found by adding the kind's number to that of the 1D feature, which
  // relies on both enumerations keeping the same order.
  driver->setFeature(video::EVDF_TEXTURE_1D + video::ETT_3D, false);
  EXPECT_EQ(debugger.getDebugTexture(video::ETT_3D), nullptr);
  // The refusal leaves nothing stored for the kind, which is what lets the request below succeed
  // once the feature is back.
  EXPECT_EQ(debugger.findDebugTexture(video::ETT_3D), nullptr);
  driver->setFeature(video::EVDF_TEXTURE_1D + video::ETT_3D, true);
  ASSERT_NE(debugger.getDebugTexture(video::ETT_3D), nullptr) << "the next request tries again";
  EXPECT_EQ(debugger.getDebugTexture(video::ETT_3D)->getName(), "debugger_tex1x1_3d");
}

TEST_F(DebugTextures, ADriverThatGoesTakesItsOneByOneTexturesAndLeavesAnotherDriversOnes) {
  boost::intrusive_ptr<video::test::CTextureTestDriver> other(new video::test::CTextureTestDriver());
  debugger.useEngine(other.get(), nullptr);
  ASSERT_NE(debugger.getDebugTexture(video::ETT_2D), nullptr);
  // Changing drivers does not by itself drop the 2D texture made on the other one. The debugger
  // now holds textures of two drivers, one of each kind.
  debugger.useEngine(driver.get(), nullptr);
  ITexture* kept = debugger.getDebugTexture(video::ETT_CUBE_MAP);
  ASSERT_NE(kept, nullptr);

  // This drops the test's own reference and the other driver goes with it, while the debugger is
  // already using the fixture's driver.
  other = nullptr;
  EXPECT_EQ(debugger.findDebugTexture(video::ETT_2D), nullptr) << "the gone driver's 1 x 1 texture is let go";
  EXPECT_EQ(debugger.findDebugTexture(video::ETT_CUBE_MAP), kept) << "the other driver's stays";
  ITexture* again = debugger.getDebugTexture(video::ETT_2D);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->getDriver(), driver.get()) << "the next request makes it on the driver in use";
}

TEST_F(DebugTextures, Command18Modes2Then0Then2SetRemoveAndReuseTheTwoDTexture) {
  const ITexturePtr wall = addTexture("wall", video::ETT_2D);
  ASSERT_TRUE(wall);
  // The body is the texture id followed by a mode; 2 puts the replacement on and 0 takes it off.
  command(debugger, 18, words({wall->getID(), 2}));
  ITexture* replacement = wall->getDebugReplacement().get();
  ASSERT_NE(replacement, nullptr);
  EXPECT_EQ(replacement->getName(), "debugger_tex1x1_2d");
  EXPECT_EQ(getTextureOverride(wall.get(), video::ETT_2D), replacement) << "the driver binds it in the wall's place";

  command(debugger, 18, words({wall->getID(), 0}));
  EXPECT_EQ(wall->getDebugReplacement(), nullptr);
  // A null override means that the texture itself is bound, so null is the normal answer here and
  // not an error.
  EXPECT_EQ(getTextureOverride(wall.get(), video::ETT_2D), nullptr) << "the wall is bound again";

  command(debugger, 18, words({wall->getID(), 2}));
  // Mode 0 took the texture off the wall but did not discard it; the debugger hands out the one it
  // made for the kind.
  EXPECT_EQ(wall->getDebugReplacement().get(), replacement) << "the same 1 x 1 texture";
}

TEST_F(DebugTextures, Command18UsesTheTexturesOwnKindAndIgnoresUnknownIdsAndModes) {
  const ITexturePtr sky = addTexture("sky", video::ETT_CUBE_MAP);
  const ITexturePtr wall = addTexture("wall", video::ETT_2D);
  ASSERT_TRUE(sky && wall);
  // The command carries no kind, so the cube map replacement must have been chosen from the sky
  // texture itself.
  command(debugger, 18, words({sky->getID(), 2}));
  ASSERT_TRUE(sky->getDebugReplacement());
  EXPECT_EQ(sky->getDebugReplacement()->getName(), "debugger_tex1x1_cube_map");

  // An id of no texture, the id's upper bits and modes other than 0 to 2.
  command(debugger, 18, words({0xFFFE, 2}));
  // With a wall id of 5 this sends 0x10005. Mode 7 is unknown as well, so the wall gets no
  // replacement whichever way the upper bits are treated.
  command(debugger, 18, words({0x10000u | wall->getID(), 7}));
  command(debugger, 18, words({wall->getID(), 3}));
  EXPECT_EQ(wall->getDebugReplacement(), nullptr);
  EXPECT_TRUE(sky->getDebugReplacement()) << "other textures keep theirs";
}

TEST_F(DebugTextures, Mode2ForAKindTheDriverCannotMakeTakesAnEarlierOverrideOff) {
  const ITexturePtr volume = addTexture("volume", video::ETT_3D);
  const ITexturePtr stone = addTexture("stone", video::ETT_3D);
  ASSERT_TRUE(volume && stone);
  // The override is set directly, so there is something to take off when the command cannot supply
  // its own texture.
  CDebugger::setTextureReplacement(volume.get(), stone.get());
  // The feature goes off after volume and stone exist, so what gets refused is the debugger's 1 x
  // 1 texture.
  driver->setFeature(video::EVDF_TEXTURE_1D + video::ETT_3D, false);
  command(debugger, 18, words({volume->getID(), 2}));
  // The result is null and not stone: a request that cannot be met acts like a removal and leaves
  // no stale override.
  EXPECT_EQ(volume->getDebugReplacement(), nullptr);
}

// A texture that says when it goes.
class CWatchedTexture : public video::CNullTexture {
 public:
  // The flag is held by reference and written by the destructor, so it has to exist for as long as
  // the texture does.
  CWatchedTexture(bool& gone) : CNullTexture("watched"), mGone(gone) {}
  ~CWatchedTexture() override { mGone = true; }

 private:
  bool& mGone;
};

TEST_F(DebugTextures, SettingTheReplacementATextureAlreadyHasKeepsItAlive) {
  const ITexturePtr wall = addTexture("wall", video::ETT_2D);
  bool gone = false;
  ITexture* watched = nullptr;
  {
    // This reference ends with the block. The raw pointer kept outside adds none, so the wall's
    // replacement is all that holds the texture afterwards.
    const ITexturePtr made(new CWatchedTexture(gone));
    watched = made.get();
    CDebugger::setTextureReplacement(wall.get(), watched);
  }
  ASSERT_FALSE(gone);
  ASSERT_EQ(watched->getReferenceCount(), 1) << "the wall holds the only reference";
  // With a count of 1, releasing the old replacement before taking the new one would destroy the
  // very texture being set.
  CDebugger::setTextureReplacement(wall.get(), watched);
  EXPECT_FALSE(gone);
  EXPECT_EQ(watched->getReferenceCount(), 1);
  CDebugger::setTextureReplacement(wall.get(), nullptr);
  EXPECT_TRUE(gone) << "dropped with the last reference";
}

TEST_F(DebugTextures, AViewWithoutTextureFetchesBindsTheKindsTextureOverAnyReplacement) {
  const ITexturePtr wall = addTexture("wall", video::ETT_2D);
  const ITexturePtr sky = addTexture("sky", video::ETT_CUBE_MAP);
  const ITexturePtr stone = addTexture("stone", video::ETT_2D);
  CDebugger::setTextureReplacement(wall.get(), stone.get());
  EXPECT_EQ(getTextureOverride(wall.get(), video::ETT_2D), stone.get()) << "no view: the replacement";

  SDebugView view;
  view.noTextureFetch = true;
  // The view is passed by address, so later changes to this local object are seen without
  // activating it again.
  setActiveView(&view);
  // Activating the view makes no textures; they appear when a bind first asks for one.
  EXPECT_EQ(debugger.findDebugTexture(video::ETT_CUBE_MAP), nullptr);
  // The first draw that binds a cube map makes its texture; later ones reuse it.
  ITexture* cube = getTextureOverride(sky.get(), video::ETT_CUBE_MAP);
  ASSERT_NE(cube, nullptr);
  EXPECT_EQ(cube->getName(), "debugger_tex1x1_cube_map");
  EXPECT_EQ(cube->getFaceCount(), 6u);
  EXPECT_EQ(getTextureOverride(sky.get(), video::ETT_CUBE_MAP), cube);
  ITexture* flat = getTextureOverride(wall.get(), video::ETT_2D);
  ASSERT_NE(flat, nullptr);
  EXPECT_EQ(flat->getName(), "debugger_tex1x1_2d") << "the 1 x 1 texture, not the wall's replacement";
  // With no texture to ask, the kind argument decides which 1 x 1 texture is given.
  EXPECT_EQ(getTextureOverride(nullptr, video::ETT_2D), flat) << "an empty sampler too";

  view.noTextureFetch = false;
  // The view hid the wall's replacement without removing it, so it takes effect again as soon as
  // the flag is off.
  EXPECT_EQ(getTextureOverride(wall.get(), video::ETT_2D), stone.get());
  EXPECT_EQ(getTextureOverride(sky.get(), video::ETT_CUBE_MAP), nullptr);
}

// Views apply only while a client records (the views' own tests show the
// frame step making the current view active then): without one, a default
// view without texture fetches replaces no texture.
TEST_F(DebugTextures, WithoutAClientTheFrameStepActivatesNoViewAndTexturesStayTheirOwn) {
  debugger.getDefaultView().noTextureFetch = true;
  // No handshake took place in this fixture, so the frame step has no client to record for.
  debugger.Update();
  EXPECT_EQ(getActiveView(), nullptr);
  const ITexturePtr wall = addTexture("wall", video::ETT_2D);
  EXPECT_EQ(getTextureOverride(wall.get(), video::ETT_2D), nullptr);
}

// ---- resource breakpoints ----

// A renderer of two texture parameters ("diffuse" and "detail") and a
// material of it, current on the driver, with a listening client.
class ResourceBreakpoints : public video::test::CRendererTest {
 protected:
  void SetUp() override {
    debugger.init(nullptr);
    debugger.useEngine(driver.get(), nullptr);
    tbx::debugger::Debugger::GetInstance()->CompleteHandshake();
    // Cleared for the length of the test; savedCapture holds the previous function, which TearDown
    // puts back.
    common->SetCaptureFunction(nullptr);
    video::test::CExplicitFactory factory({});
    renderer = video::test::defineRenderer(
        driver.get(), "twoMaps", &factory, {{"main", 1, 40}},
        {{"diffuse", video::ESPT_TEXTURE, video::ESPVT_SAMPLER_2D}, {"detail", video::ESPT_TEXTURE, video::ESPVT_SAMPLER_2D}});
    ASSERT_TRUE(renderer);
    other = defineSimple("other");
    material = video::CMaterial::allocate(renderer, "stones");
    ASSERT_TRUE(material);
    video::STextureDesc desc;
    desc.Width = desc.Height = 4;
    sand = driver->getTextureManager()->addTexture("sand", desc, false);
    moss = driver->getTextureManager()->addTexture("moss", desc, false);
    // Just "detail" gets a texture. "diffuse" stays empty, so the tests can cover both a set and
    // an unset parameter.
    material->setParameter(renderer->getParameterID("detail"), 0, moss);
    driver->setCurrentMaterial(material, 0, nullptr);
  }
  void TearDown() override {
    // The material is taken off the driver while the fixture's references to it and its textures
    // still exist.
    driver->setCurrentMaterial(nullptr, 0xFF, nullptr);
    debugger.Update();
    common->SetCaptureFunction(savedCapture);
    CRendererTest::TearDown();
  }
  // The body is a count followed by pairs of kind and id: {{1, 5}} is sent as the words 1, 1, 5.
  // An empty list would send a lone 0.
  void breakpoints(const std::vector<std::pair<u32, u32>>& entries) {
    std::vector<u8> body = words({u32(entries.size())});
    for (const auto& [kind, id] : entries) {
      const std::vector<u8> pair = words({kind, id});
      body.insert(body.end(), pair.begin(), pair.end());
    }
    command(debugger, 17, body);
  }
  u16 rendererId() const { return renderer->getID(); }

  tbx_test::DebuggerSockets sockets;
  tbx_test::DebuggerClient client;
  CDebugger debugger;
  tbx::debugger::CommonModule* common = tbx::debugger::CommonModule::GetInstance();
  // Initialized when the fixture is constructed, before SetUp clears the function. It reads
  // common, so it must be declared after it.
  tbx::debugger::CommonModule::CaptureFunction savedCapture = common->GetCaptureFunction();
  video::CMaterialRendererPtr renderer;
  video::CMaterialRendererPtr other;
  video::CMaterialPtr material;
  ITexturePtr sand;
  ITexturePtr moss;
};

TEST_F(ResourceBreakpoints, TheCurrentRendererBreaksEveryDrawRequestAndNoOtherEvent) {
  // Kind 1 lists a renderer by id, kind 0 a texture.
  breakpoints({{1, rendererId()}});
  const struct {
    u32 type;
    bool hits;
  } cases[] = {
      {EDE_DRAW, true},          {EDE_REDRAW, true},           {EDE_DRAW_INSTANCED, true},
      {EDE_REDRAW_INSTANCED, true}, {EDE_DRAW_IMPL, false},    {EDE_DRAW_IMPL_INSTANCED, false},
      {EDE_SCOPE, false},        {EDE_CLEAR, false},           {EDE_TEX_BIND, false},
      {EDE_NONE, false},
  };
  // The draw requests count as hits but their nested implementation events do not, otherwise one
  // draw would break twice.
  for (const auto& c : cases) EXPECT_EQ(debugger.hitsResourceBreakpoint(c.type), c.hits) << getEventName(c.type);
  // The new list replaces the old one: the entry for the current renderer is gone, and listing its
  // id under kind 7 does not bring it back.
  breakpoints({{1, other->getID()}, {7, rendererId()}});
  EXPECT_FALSE(debugger.hitsResourceBreakpoint(EDE_DRAW)) << "another renderer; kind 7 never matches";
  driver->setCurrentMaterial(nullptr, 0xFF, nullptr);
  breakpoints({{1, rendererId()}});
  EXPECT_FALSE(debugger.hitsResourceBreakpoint(EDE_DRAW)) << "no current material";
}

TEST_F(ResourceBreakpoints, ATextureOnTheSecondParameterBreaksAndAnEmptyOneIsTheNotFoundPlaceholder) {
  // Moss sits on the second parameter and the first is empty, so the search must carry on past a
  // parameter that does not match.
  breakpoints({{0, moss->getID()}});
  EXPECT_TRUE(debugger.hitsResourceBreakpoint(EDE_DRAW));
  breakpoints({{0, sand->getID()}});
  EXPECT_FALSE(debugger.hitsResourceBreakpoint(EDE_DRAW)) << "sand is on no parameter";

  const video::SShaderParameterDef* diffuse = renderer->getParameterDef(renderer->getParameterID("diffuse"));
  const video::SShaderParameterDef* detail = renderer->getParameterDef(renderer->getParameterID("detail"));
  ASSERT_TRUE(diffuse && detail);
  // Default texture 0 stands in for a texture that is not there, and 1, used further down, for one
  // that failed to bind.
  const ITexturePtr notFound = driver->getTextureManager()->getDefaultTexture(0, video::ETT_2D);
  EXPECT_EQ(CDebugger::resolveSamplerTexture(material->getParameterBlock(), *diffuse, driver.get()), notFound.get());
  EXPECT_EQ(CDebugger::resolveSamplerTexture(material->getParameterBlock(), *detail, driver.get()), moss.get());
  // A texture that failed to bind stands for the bind-failed placeholder.
  moss->setFlags(video::ETF_BIND_FAILED, true);
  const ITexturePtr bindFailed = driver->getTextureManager()->getDefaultTexture(1, video::ETT_2D);
  EXPECT_EQ(CDebugger::resolveSamplerTexture(material->getParameterBlock(), *detail, driver.get()), bindFailed.get());
  // The breakpoint compares the texture that is really sampled. That is now the placeholder, so
  // moss's own id no longer matches although the parameter still refers to it.
  breakpoints({{0, moss->getID()}});
  EXPECT_FALSE(debugger.hitsResourceBreakpoint(EDE_DRAW));
}

TEST_F(ResourceBreakpoints, AMissingTextureEndsTheTestBeforeTheEntriesAfterIt) {
  // The id is read first, because the pointer it comes from is cleared two lines later.
  const u16 gone = sand->getID();
  driver->getTextureManager()->removeTexture(sand.get());
  sand = nullptr;
  // Makes sure the id finds nothing; with a live texture the entry would be a plain mismatch and
  // the test would go on to the next entry.
  ASSERT_FALSE(driver->getTextureManager()->getTexture(gone));
  breakpoints({{0, gone}, {1, rendererId()}});
  EXPECT_FALSE(debugger.hitsResourceBreakpoint(EDE_DRAW));
  // Entries are tested in order. Here the renderer matches before the missing texture is reached,
  // so the same two entries give the opposite answer.
  breakpoints({{1, rendererId()}, {0, gone}});
  EXPECT_TRUE(debugger.hitsResourceBreakpoint(EDE_DRAW));
}

TEST_F(ResourceBreakpoints, AHitHaltsTheDrawLikeATypeBreakAndTheDrawImplementationRunsOn) {
  breakpoints({{1, rendererId()}});
  // Capture on, no draw captures, state packets for flagged events.
  std::vector<u8> body = words({1, 0, 0, 1});
  const f32 one = 1.0f;
  u32 bits;
  // The scale travels as the bits of a float. Copying them gives 0x3F800000 for 1.0, where a
  // conversion to u32 would give 1.
  std::memcpy(&bits, &one, sizeof bits);
  const std::vector<u8> scale = words({bits});
  body.insert(body.end(), scale.begin(), scale.end());
  tbx_test::Exchange(client, {tbx_test::MakeFrame("ORVANE", 3, body)});
  // The resume is on its way before the draw halts.
  client.SendFrame("ORVANE", 5);
  {
    // The draw halts on this thread. The resume command must already be queued, or nothing here
    // could send it while the test waits.
    SScopedEvent draw(EDE_DRAW);
    // Nested in the draw and closed before it, as a real draw's implementation would be; it should
    // add neither a capture nor a second halt.
    SScopedEvent implementation(EDE_DRAW_IMPL);
  }
  EXPECT_TRUE(debugger.isRunning());
  std::vector<u32> types;
  // Exchange with an empty list sends nothing and just collects the frames the debugger has sent.
  for (const Frame& frame : tbx_test::Exchange(client, {})) types.push_back(frame.type);
  // Asserted because front() on an empty vector is undefined.
  ASSERT_FALSE(types.empty());
  EXPECT_EQ(types.front(), 44u) << "the frame start";
  EXPECT_EQ(std::count(types.begin(), types.end(), 56u), 1) << "one event captured: the draw, not its implementation";
  EXPECT_EQ(std::count(types.begin(), types.end(), 43u), 1) << "one halt";
}

}  // namespace engine_debugger_textures_test
