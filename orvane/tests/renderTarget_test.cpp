// Render targets and their attachments: clamped viewports, one size and one
// colour format per target, packed depth-stencil formats, and the driver
// features that attachments need.
#include <gtest/gtest.h>

#include "videoDriverTestSupport.h"

namespace orvane::video::test {
namespace {

// Pixel formats travel as plain u8 numbers through texture descriptions and render buffers. The
// log texts expected below spell out the format names, so each number here has to agree with the
// name the engine gives it.
constexpr u8 R5G6B5 = 4;
constexpr u8 A8R8G8B8 = 13;
constexpr u8 R8G8B8A8 = 15;
constexpr u8 DEPTH16 = 53;
constexpr u8 DEPTH24_STENCIL8 = 58;
constexpr u8 STENCIL8 = 61;

// Fixture for the attachment tests. Each test starts with a target that has neither size nor
// attachments and no multisampling. The first attachment fixes the size that later ones must
// match, so tests that need another starting point create a target of their own. Refusals are
// checked twice: by the false result and by the text in the captured log.
class RenderTarget : public ::testing::Test {
 protected:
  void SetUp() override {
    driver = new CRecordingDriver();
    // Off from the start, so that attaching mipmap level 1 is refused until a test turns the
    // feature on.
    driver->setFeature(EVDF_RENDER_TO_MIPMAP_LEVEL, false);
    // googletest skips the test body after a fatal failure in SetUp, so no test runs with a null
    // `framebuffer`.
    ASSERT_TRUE(driver->createRenderTarget(target, EMM_NONE));
    framebuffer = static_cast<IFramebufferRenderTarget*>(target.get());
  }

  // The defaults give every attachment the same 128 x 128 size as renderBuffer does, so a test
  // that is not about sizes does not trip over the size rule.
  ITexturePtr texture(u8 format, u32 width = 128, u32 height = 128, u32 type = ETT_2D) {
    STextureDesc description;
    description.Type = type;
    description.PixelFormat = format;
    description.Width = width;
    description.Height = height;
    return driver->createTexture("attachment", description);
  }
  IRenderBufferPtr renderBuffer(u8 format, s32 size = 128) {
    IRenderBufferPtr out;
    driver->createRenderBuffer(out, format, core::dimension2d<s32>(size, size));
    return out;
  }

  boost::intrusive_ptr<CRecordingDriver> driver;
  IRenderTargetPtr target;
  // A plain pointer into the object that `target` owns. It dangles as soon as `target` is reset or
  // given another object.
  IFramebufferRenderTarget* framebuffer = nullptr;
  // Being a member, the capture is already running when SetUp creates the driver. Tests that count
  // lines clear it first; the others look at the last line.
  CLogCapture log;
};

TEST_F(RenderTarget, StartsWithoutSizeAndTakesTheFirstAttachments) {
  EXPECT_EQ(core::dimension2d<s32>(-1, -1), framebuffer->getSize());
  EXPECT_EQ(0u, framebuffer->hasAttachment(EAT_COLOR));
  // 255 is the answer for an empty slot, while hasAttachment gives a count and not a yes or no.
  EXPECT_EQ(255, framebuffer->getAttachmentKind(EAT_DEPTH));
  // The first attachment gives the target its size and opens the viewport and the scissor to the
  // whole of it.
  ASSERT_TRUE(framebuffer->setTexture(EAT_COLOR, texture(A8R8G8B8, 128, 64)));
  EXPECT_EQ(core::dimension2d<s32>(128, 64), framebuffer->getSize());
  EXPECT_EQ(core::rect<s32>(0, 0, 128, 64), framebuffer->getViewport());
  EXPECT_EQ(core::rect<s32>(0, 0, 128, 64), framebuffer->getScissor());
  EXPECT_EQ(1u, framebuffer->hasAttachment(EAT_COLOR));
  EXPECT_EQ(SAttachment::EK_TEXTURE, framebuffer->getAttachmentKind(EAT_COLOR, 0));
  // An index past the attached ones answers null, so callers can probe for a slot.
  EXPECT_EQ(nullptr, framebuffer->getAttachment(EAT_COLOR, 1));
  EXPECT_TRUE(framebuffer->needsRebind());
}

TEST_F(RenderTarget, PackedDepthStencilTextureFillsBothSlots) {
  ITexturePtr depthStencil = texture(DEPTH24_STENCIL8);
  // The baseline is taken after creation because other holders may already count. Only the
  // difference matters: plus two while attached, one reference for the depth slot and one for the
  // stencil slot.
  const s32 references = depthStencil->getReferenceCount();
  ASSERT_TRUE(framebuffer->setTexture(EAT_DEPTH_STENCIL, depthStencil));
  // One texture in both slots counts once for the combined type, although depth and stencil each
  // report it too.
  EXPECT_EQ(1u, framebuffer->hasAttachment(EAT_DEPTH_STENCIL));
  EXPECT_EQ(1u, framebuffer->hasAttachment(EAT_DEPTH));
  EXPECT_EQ(1u, framebuffer->hasAttachment(EAT_STENCIL));
  EXPECT_EQ(depthStencil, framebuffer->getAttachment(EAT_DEPTH)->Texture);
  EXPECT_EQ(depthStencil, framebuffer->getAttachment(EAT_STENCIL)->Texture);
  EXPECT_EQ(framebuffer->getAttachment(EAT_DEPTH), framebuffer->getAttachment(EAT_DEPTH_STENCIL));
  EXPECT_EQ(references + 2, depthStencil->getReferenceCount());

  // The target goes away here and `framebuffer` with it, so nothing after this line may use that
  // pointer.
  target = nullptr;
  EXPECT_EQ(references, depthStencil->getReferenceCount()) << "the target's references go with it";
}

TEST_F(RenderTarget, SeparateDepthAndStencilCountTwo) {
  ASSERT_TRUE(framebuffer->setRenderBuffer(EAT_DEPTH, renderBuffer(DEPTH16)));
  ASSERT_TRUE(framebuffer->setRenderBuffer(EAT_STENCIL, renderBuffer(STENCIL8)));
  // Two different buffers count as two, and the combined lookup below answers null because no
  // single attachment stands for both slots.
  EXPECT_EQ(2u, framebuffer->hasAttachment(EAT_DEPTH_STENCIL));
  EXPECT_EQ(nullptr, framebuffer->getAttachment(EAT_DEPTH_STENCIL));
  EXPECT_EQ(SAttachment::EK_RENDER_BUFFER, framebuffer->getAttachmentKind(EAT_STENCIL));
}

// Each case attaches `first`, then fails to attach `second` with `message`,
// leaving the first attachment in place.
struct SRefusal {
  const char* name;
  E_ATTACHMENT_TYPE firstType;
  u8 firstFormat;
  E_ATTACHMENT_TYPE secondType;
  u8 secondFormat;
  // Side length of the square second buffer. The first one is always 128, so any other value
  // provokes the size refusal.
  s32 secondSize;
  // Compared with the entire logged line, so wording and spelling must match the engine's exactly.
  const char* message;
};

TEST_F(RenderTarget, RefusedAttachmentsChangeNothing) {
  // Each row breaks one rule. A packed format offered as EAT_DEPTH also claims the stencil slot,
  // so it fails when a different stencil buffer is there. EAT_DEPTH_STENCIL needs both slots free,
  // so a lone depth buffer is enough to refuse it.
  const SRefusal cases[] = {
      {"size", EAT_COLOR, A8R8G8B8, EAT_COLOR, A8R8G8B8, 256,
       "Textures or render buffers attached to the same render target must have the same size (current size "
       "is "
       "128x128, trying to add one with size 256x256)"},
      {"colour format", EAT_COLOR, R8G8B8A8, EAT_COLOR, R5G6B5, 128,
       "Textures or render buffers attached to the same render target must have the same color format "
       "(current "
       "format is R8G8B8A8, trying to add one with format R5G6B5"},
      {"depth as colour", EAT_COLOR, A8R8G8B8, EAT_COLOR, DEPTH16, 128,
       "invalid pixel format (DEPTH16) for EAT_COLOR attachment"},
      {"colour as depth", EAT_COLOR, A8R8G8B8, EAT_DEPTH, A8R8G8B8, 128,
       "invalid pixel format (A8R8G8B8) for EAT_DEPTH attachment"},
      {"depth as stencil", EAT_COLOR, A8R8G8B8, EAT_STENCIL, DEPTH16, 128,
       "invalid pixel format (DEPTH16) for EAT_STENCIL attachment"},
      {"depth twice", EAT_DEPTH, DEPTH16, EAT_DEPTH, DEPTH16, 128, "Depth attachement already added"},
      {"packed over stencil", EAT_STENCIL, STENCIL8, EAT_DEPTH, DEPTH24_STENCIL8, 128,
       "invalid packed depth stencil attachment (does not match added Stencil attachment)"},
      {"depth-stencil twice", EAT_DEPTH, DEPTH16, EAT_DEPTH_STENCIL, DEPTH24_STENCIL8, 128,
       "depth or stencil attachment already added"},
      {"colour as depth-stencil", EAT_COLOR, A8R8G8B8, EAT_DEPTH_STENCIL, A8R8G8B8, 128,
       "wrong pixel format (A8R8G8B8) for attachment to EAT_DEPTH_STENCIL"},
  };
  for (const SRefusal& c : cases) {
    SCOPED_TRACE(c.name);
    IRenderTargetPtr fresh;
    // A new target for each row, since the attachment that succeeds stays in place and would
    // affect the next row.
    ASSERT_TRUE(driver->createRenderTarget(fresh, EMM_NONE));
    auto* fb = static_cast<IFramebufferRenderTarget*>(fresh.get());
    ASSERT_TRUE(fb->setRenderBuffer(c.firstType, renderBuffer(c.firstFormat)));
    // Leaves the refusal as the one line expected below; anything logged while setting up does not
    // count.
    log.clear();
    EXPECT_FALSE(fb->setRenderBuffer(c.secondType, renderBuffer(c.secondFormat, c.secondSize)));
    ASSERT_EQ(1u, log.lines().size());
    EXPECT_EQ(c.message, log.lines()[0].text);
    EXPECT_EQ(ELL_ERROR, log.lines()[0].level);
    // The size row offers 256 x 256, so this also shows that a refused attachment does not resize
    // the target.
    EXPECT_EQ(core::dimension2d<s32>(128, 128), fb->getSize());
    // Rows that begin with depth or stencil must still have no colour attachment; rows that begin
    // with colour must have exactly one, not two.
    EXPECT_EQ(c.firstType == EAT_COLOR ? 1u : 0u, fb->hasAttachment(EAT_COLOR));
    EXPECT_EQ(c.firstFormat, fb->getAttachment(c.firstType)->getPixelFormat());
  }
}

TEST_F(RenderTarget, FifthColourAttachmentOverflows) {
  // Without an index each call appends, filling the colour slots 0 to 3.
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(framebuffer->setTexture(EAT_COLOR, texture(A8R8G8B8))) << i;
  EXPECT_FALSE(framebuffer->setTexture(EAT_COLOR, texture(A8R8G8B8)));
  ASSERT_FALSE(log.lines().empty());
  EXPECT_EQ("Color attachment overflow", log.lines().back().text);
  EXPECT_EQ(4u, framebuffer->hasAttachment(EAT_COLOR));

  // Index 4 is the first one past the end. It fails with a different message from appending to a
  // full target.
  EXPECT_FALSE(framebuffer->setTexture(EAT_COLOR, texture(A8R8G8B8), 0, 0, 4));
  EXPECT_EQ("color attachment index out of bounds", log.lines().back().text);
  ITexturePtr replacement = texture(A8R8G8B8);
  // An explicit index replaces in place, so it works even though all four slots are taken.
  EXPECT_TRUE(framebuffer->setTexture(EAT_COLOR, replacement, 0, 0, 2));
  EXPECT_EQ(replacement, framebuffer->getAttachment(EAT_COLOR, 2)->Texture);
}

TEST_F(RenderTarget, ViewportIsClampedIntoTheTarget) {
  IRenderTargetPtr sized;
  ASSERT_TRUE(driver->createRenderTarget(sized, core::dimension2d<s32>(1024, 768), A8R8G8B8, EMM_NONE));
  // Each corner is clamped by itself: -10 becomes 0, and 5000 becomes 1024 across and 768 down.
  sized->setViewport(core::rect<s32>(-10, -10, 5000, 5000));
  EXPECT_EQ(core::rect<s32>(0, 0, 1024, 768), sized->getViewport());
  // Both x values lie beyond the right edge and become 1024. The y values are reversed, so the
  // near one is pulled back from 50 to the far one, 20. The result is an empty rectangle instead
  // of an inverted one.
  sized->setScissor(core::rect<s32>(2000, 50, 3000, 20));
  EXPECT_EQ(core::rect<s32>(1024, 20, 1024, 20), sized->getScissor()) << "never beyond the far corner";
}

TEST_F(RenderTarget, CurrentTargetHandsViewportAndScissorToTheDriver) {
  IRenderTargetPtr sized;
  ASSERT_TRUE(driver->createRenderTarget(sized, core::dimension2d<s32>(64, 64), A8R8G8B8, EMM_NONE));
  sized->setViewport(core::rect<s32>(0, 0, 8, 8));
  EXPECT_TRUE(driver->callsNamed("setViewport").empty()) << "not current";

  driver->pushRenderTarget(sized);
  ASSERT_TRUE(driver->beginScene(0));
  driver->Calls.clear();
  sized->setViewport(core::rect<s32>(0, 0, 16, 16));
  // The batch is flushed before the viewport changes, because what was queued so far has to be
  // drawn with the old one.
  ASSERT_EQ(2u, driver->Calls.size());
  EXPECT_EQ("flush", driver->Calls[0].Name);
  EXPECT_EQ("setViewport", driver->Calls[1].Name);

  driver->Calls.clear();
  sized->setScissorTest(true);
  // Unlike the viewport above, a scissor change goes to the driver only once the target is bound,
  // and no draw has bound it yet.
  EXPECT_TRUE(driver->callsNamed("setScissor").empty()) << "current but not yet bound";
  // The draw binds the target. The calls it makes are dropped next, so the single setScissor found
  // later comes from the direct change.
  driver->drawTriangle();
  driver->Calls.clear();
  sized->setScissor(core::rect<s32>(1, 1, 4, 4));
  const std::vector<SRecordedCall> scissors = driver->callsNamed("setScissor");
  ASSERT_EQ(1u, scissors.size());
  EXPECT_EQ(1u, scissors[0].Mask);
  EXPECT_EQ(core::rect<s32>(1, 1, 4, 4), scissors[0].Scissor);
  driver->endScene();
}

TEST_F(RenderTarget, TextureAttachmentRules) {
  EXPECT_FALSE(framebuffer->setTexture(EAT_COLOR, nullptr));
  EXPECT_FALSE(framebuffer->setTexture(EAT_COLOR, texture(A8R8G8B8, 16, 16, ETT_3D)));

  // The arguments after the texture are the face and then the mipmap level, so this asks for face
  // 0, level 1.
  EXPECT_FALSE(framebuffer->setTexture(EAT_COLOR, texture(A8R8G8B8), 0, 1));
  ASSERT_FALSE(log.lines().empty());
  EXPECT_EQ(
      "rendering to texture mipmap level 1 not supported because driver does not support rendering to "
      "texture "
      "mipmap levels",
      log.lines().back().text);

  // Face 3 is Negative Y. The same face number is refused for a 2D texture and accepted for a cube
  // map two lines further on.
  EXPECT_FALSE(framebuffer->setTexture(EAT_COLOR, texture(A8R8G8B8), 3));
  EXPECT_EQ("can not render to texture face Negative Y on non cube map texture", log.lines().back().text);
  EXPECT_TRUE(framebuffer->setTexture(EAT_COLOR, texture(A8R8G8B8, 128, 128, ETT_CUBE_MAP), 3));
  EXPECT_EQ(3, framebuffer->getAttachment(EAT_COLOR)->Face);

  driver->setFeature(EVDF_RENDER_TO_MIPMAP_LEVEL, true);
  // Index 0 replaces the cube map attached above instead of adding a second colour attachment.
  EXPECT_TRUE(framebuffer->setTexture(EAT_COLOR, texture(A8R8G8B8), 0, 1, 0));
  EXPECT_EQ(1, framebuffer->getAttachment(EAT_COLOR)->Level);
}

TEST_F(RenderTarget, WithoutFramebufferObjectsOnlyOneColourTextureAttaches) {
  // Switched off after the target was created, which shows that the feature is looked up on each
  // attach.
  driver->setFeature(EVDF_FRAMEBUFFER_OBJECT, false);
  EXPECT_TRUE(framebuffer->setTexture(EAT_COLOR, texture(A8R8G8B8)));
  EXPECT_FALSE(framebuffer->setTexture(EAT_COLOR, texture(A8R8G8B8)));
  EXPECT_EQ(
      "rendering to attachment type Color not supported because driver does not support framebuffer objects "
      "and "
      "only one color attachment is su",
      log.lines().back().text);
  EXPECT_FALSE(framebuffer->setTexture(EAT_DEPTH, texture(DEPTH16)));
  EXPECT_EQ(
      "rendering to attachment type Depth not supported because driver does not support framebuffer objects",
      log.lines().back().text);
  // Render buffers are refused whatever the slot, while a single colour texture is still allowed.
  EXPECT_FALSE(framebuffer->setRenderBuffer(EAT_COLOR, renderBuffer(A8R8G8B8)));
  EXPECT_EQ("can not set render buffer, video driver does not support frame buffer objects",
            log.lines().back().text);
  // The one accepted texture is still there; the three refusals in between changed nothing.
  EXPECT_EQ(1u, framebuffer->hasAttachment(EAT_COLOR));
}

TEST_F(RenderTarget, RenderBufferRules) {
  driver->setRenderTargetLimits(4, 8);
  // Needed for 4X to be granted; otherwise the target would fall back to None and the
  // multisampling rule below would not apply.
  driver->setFeature(EVDF_RENDER_TARGET_MULTISAMPLING, true);
  IRenderTargetPtr multisampled;
  ASSERT_TRUE(driver->createRenderTarget(multisampled, EMM_4X));
  auto* fb = static_cast<IFramebufferRenderTarget*>(multisampled.get());
  EXPECT_FALSE(fb->setRenderBuffer(EAT_DEPTH, renderBuffer(DEPTH16)));
  EXPECT_EQ(
      "can not assign non-discardable render buffer for Depth because video driver does not support "
      "multisampling depth/stencil as output",
      log.lines().back().text);
  // The last argument marks the buffer as discardable. Its contents need not be kept, so the
  // missing multisampled depth output no longer matters.
  EXPECT_TRUE(fb->setRenderBuffer(EAT_DEPTH, renderBuffer(DEPTH16), IFramebufferRenderTarget::APPEND, true));
  EXPECT_EQ(1, fb->getAttachment(EAT_DEPTH)->Discardable);

  EXPECT_TRUE(fb->setRenderBuffer(EAT_COLOR, renderBuffer(A8R8G8B8), IFramebufferRenderTarget::APPEND, true));
  // Leaving out the last argument means not discardable, which clashes with the colour buffer
  // already attached; colour attachments must agree on this.
  EXPECT_FALSE(fb->setRenderBuffer(EAT_COLOR, renderBuffer(A8R8G8B8)));
  EXPECT_EQ("render target color attachments discard setting mismatch", log.lines().back().text);
  // Index 0 replaces the only colour buffer, so none is left to disagree with the new discard
  // setting.
  EXPECT_TRUE(fb->setRenderBuffer(EAT_COLOR, renderBuffer(A8R8G8B8), 0, false)) << "replacing the only one";
  EXPECT_FALSE(framebuffer->setRenderBuffer(EAT_COLOR, nullptr));
}

TEST(RenderTargetNames, TablesAndConversions) {
  const char* const modes[] = {"None", "2X", "4X", "4XR", "8X", "16X", "Inherited"};
  // One entry shorter than the names, because Inherited stands for no sample count of its own. 4X
  // and 4XR both mean four samples.
  const u32 samples[] = {0, 2, 4, 4, 8, 16};
  for (u32 mode = 0; mode < 7; ++mode) EXPECT_STREQ(modes[mode], getMultisamplingModeName(mode));
  for (u32 mode = 0; mode < 6; ++mode) EXPECT_EQ(samples[mode], getMultisamplingSamples(mode));
  EXPECT_STREQ("unknown", getMultisamplingModeName(255));
  EXPECT_EQ(EMM_16X, toMultisamplingMode(5));
  // 6 is the position of Inherited in the name table, yet the conversion from a number stops at
  // 16X. It and negative numbers become unknown.
  EXPECT_EQ(EMM_UNKNOWN, toMultisamplingMode(6));
  EXPECT_EQ(EMM_UNKNOWN, toMultisamplingMode(-1));
  EXPECT_STREQ("Depth+Stencil", getAttachmentTypeName(EAT_DEPTH_STENCIL));
  EXPECT_STREQ("unknown", getAttachmentTypeName(255));
  EXPECT_STREQ("Position X", getCubeFaceName(0));
  EXPECT_STREQ("Negative Z", getCubeFaceName(5));
  EXPECT_STREQ("unknown", getCubeFaceName(255));
}

}  // namespace
}  // namespace orvane::video::test
