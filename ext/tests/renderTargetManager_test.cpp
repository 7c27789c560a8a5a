// The render-target manager on a null driver that records what is drawn:
// declared attachments and outputs from a set file, screen-size rebuilds,
// pooled temporaries and the display event.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "assertCapture.h"
#include "commonExtend/CRTMgr.h"
#include "extTestSupport.h"
#include "logCapture.h"
#include "orvane/video/CTextureManager.h"

namespace render_target_manager_test {

using comext::CRTMgr;
using orvane::s32;
using orvane::u32;
using orvane::video::IFramebufferRenderTarget;
using Size = orvane::core::dimension2d<s32>;

// Records the 2D frame and rectangle the manager clears a new output with,
// and which target was current for each.
class CRecordingDriver : public ext_test::CTestDriver {
 public:
  // The base call comes first, so the target noted here is the one current once the 2D frame is
  // open. end2D notes its call before it forwards, which keeps the recorded order begin,
  // rectangle, end.
  void begin2D() override {
    CTestDriver::begin2D();
    calls.push_back("begin");
    targets.push_back(getCurrentRenderTarget());
  }
  void end2D() override {
    calls.push_back("end");
    CTestDriver::end2D();
  }
  // Records without forwarding to the base class. One rectangle adds four entries to colors, in
  // the order left up, right up, left down, right down, so a single clear leaves exactly four.
  void draw2DRectangle(const orvane::core::rect<s32>& position, const orvane::core::rect<s32>&,
                       orvane::video::SColor leftUp, orvane::video::SColor rightUp,
                       orvane::video::SColor leftDown, orvane::video::SColor rightDown) override {
    calls.push_back("rectangle");
    rectangles.push_back(position);
    for (const orvane::video::SColor& corner : {leftUp, rightUp, leftDown, rightDown})
      colors.push_back(corner.color);
  }
  // Goes into the same list as the drawing calls, so a test can check by calls.back() that nothing
  // was recorded after it.
  void afterTextureReplacement() override { calls.push_back("afterTextureReplacement"); }

  std::vector<std::string> calls;
  // Plain pointers without ownership, compared by address and not dereferenced.
  std::vector<orvane::video::IRenderTarget*> targets;
  std::vector<orvane::core::rect<s32>> rectangles;
  std::vector<u32> colors;
};

class RenderTargetManagerTest : public testing::Test {
 protected:
  // The manager takes a plain pointer to the driver, so mDriver has to be declared before
  // mManager: it is then made first and released last.
  RenderTargetManagerTest() : mDriver(new CRecordingDriver), mManager(mDriver.get()) {}

  // Writes the body into a parameter-set file and hands the read file to the manager. A true
  // result does not mean that each group was made: a set with refused groups loads with true as
  // well.
  bool load(const std::string& body) {
    return mManager.loadConfiguration(
        ext_test::readFileOf(ext_test::paramSetFileOf(body), "RenderTargets.xml"));
  }
  // Name and value are put in without escaping, so they must not hold quotes, ampersands or angle
  // brackets.
  static std::string stringParam(const char* name, const char* value) {
    return std::string("<string name=\"") + name + "\" value=\"" + value + "\" />";
  }
  static std::string group(const char* name, const std::string& params) {
    return std::string("<group name=\"") + name + "\">" + params + "</group>";
  }
  // Makes a complete texture attachment in which just the size varies. The caller picks the
  // parameter that gives it: RTA_SizeLayout with a share of the screen such as EST_HalfScreenSize,
  // or RTA_SizeNumber with two numbers such as "512,512".
  static std::string textureGroup(const char* name, const char* sizeParam, const char* sizeValue) {
    return group(
        name, stringParam(sizeParam, sizeValue) + stringParam("RTA_PixelFormat", "EPF_R8G8B8A8") +
                  stringParam("RTA_Type", "ERTAT_TEXTURE") + stringParam("RTA_Clamp", "ETC_CLAMP_TO_EDGE") +
                  stringParam("RTA_MinFilter", "ETFT_LINEAR") + stringParam("RTA_MaxFilter", "ETFT_LINEAR"));
  }
  // Gives (-1, -1) when the attachment is unknown or holds no texture. No real texture has that
  // size, so a missing one fails the comparison instead of being read through a null pointer.
  Size textureSize(const char* name) const {
    const orvane::video::ITexturePtr texture = mManager.findRTA(FixedString(name)).texture;
    if (!texture) return Size(-1, -1);
    const orvane::video::STextureDesc desc = texture->getDescription();
    return Size(static_cast<s32>(desc.Width), static_cast<s32>(desc.Height));
  }
  // The pointer outlives the temporary reference because the manager holds the output. It has to
  // be fetched again after a rebuild, which puts another target in its place. An unknown name
  // gives null, since the cast passes null through.
  IFramebufferRenderTarget* frameBuffer(const char* name) {
    return dynamic_cast<IFramebufferRenderTarget*>(mManager.getRTOFrameBuffer(FixedString(name)).get());
  }

  // Both captures stand before the manager, so they already listen while it is constructed and
  // still listen while it is destroyed.
  orvane::test::LogCapture mLog;
  orvane::test::AssertCapture mAsserts;
  boost::intrusive_ptr<CRecordingDriver> mDriver;
  CRTMgr mManager;
};

TEST_F(RenderTargetManagerTest, ScreenSizedAttachmentsFollowTheScreenAndFixedOnesStay) {
  // The screen size has to be known before the load, since a screen-sized attachment is refused
  // without one.
  mManager.setScreenSize(1280, 720);
  // The three groups cover a share of the screen, a size in numbers, and a fixed layout for which
  // no numbers are given. The last is looked up below and has size (0, 0).
  ASSERT_TRUE(load(textureGroup("RTA_glow", "RTA_SizeLayout", "EST_HalfScreenSize") +
                   textureGroup("RTA_fixed", "RTA_SizeNumber", "512,512") +
                   textureGroup("RTA_none", "RTA_SizeLayout", "EST_FixedSize")));
  // Half of 1280 x 720. The lookup name is the group name without its "RTA_" prefix.
  EXPECT_EQ(textureSize("glow"), Size(640, 360));
  EXPECT_EQ(textureSize("fixed"), Size(512, 512));
  EXPECT_EQ(mManager.findRTA(FixedString("none")).size, Size(0, 0));
  orvane::video::ITexturePtr first = mManager.findRTA(FixedString("glow")).texture;
  // The texture itself keeps the whole group name, prefix included, until a rebuild gives it a new
  // one.
  EXPECT_EQ(first->getName(), "RTA_glow");
  EXPECT_EQ(first->getMinFilter(), 1);
  // The test lets go of the old texture before the rebuild, because the lookup at the end expects
  // it to be gone from the texture manager.
  first = nullptr;
  // This reference is kept on purpose: the pointer comparison after the resize shows that the
  // fixed attachment was not made again.
  const orvane::video::ITexturePtr fixed = mManager.findRTA(FixedString("fixed")).texture;

  mManager.setScreenSize(1024, 768);
  mManager.onScreenResize();
  // Half of 1024 x 768.
  EXPECT_EQ(textureSize("glow"), Size(512, 384));
  const std::string renamed = mManager.findRTA(FixedString("glow")).texture->getName();
  // The rebuilt texture gets a made-up name: the four characters "RTA_" and five more, which makes
  // nine. The test checks the pattern, as the five characters are not known beforehand.
  ASSERT_EQ(renamed.size(), 9u);
  EXPECT_EQ(renamed.substr(0, 4), "RTA_");
  // The search starts behind the prefix at index 4, and npos means that it met nothing but letters
  // and digits there.
  EXPECT_EQ(renamed.find_first_not_of("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 4),
            std::string::npos);
  EXPECT_EQ(mManager.findRTA(FixedString("glow")).texture->getMinFilter(), 1);
  EXPECT_EQ(mManager.findRTA(FixedString("fixed")).texture, fixed);
  // The replaced texture left the texture manager.
  EXPECT_EQ(mDriver->getTextureManager()->getTextureId("RTA_glow"), 0xFFFF);
  // The new texture is registered under its made-up name, so a lookup by "RTA_glow" no longer
  // reaches this attachment's texture.
  EXPECT_NE(mDriver->getTextureManager()->getTextureId(renamed.c_str()), 0xFFFF);
  // The driver hears of the replacement after the other recorded work of the rebuild.
  EXPECT_EQ(mDriver->calls.back(), "afterTextureReplacement");
}

TEST_F(RenderTargetManagerTest, ALaterLoadReadsNothingAndFollowsTheNewScreenSize) {
  mManager.setScreenSize(1280, 720);
  ASSERT_TRUE(load(textureGroup("RTA_glow", "RTA_SizeLayout", "EST_QuarterScreenSize")));
  EXPECT_EQ(textureSize("glow"), Size(320, 180));
  mManager.setScreenSize(800, 600);
  // The second load answers true although it makes nothing from its body: "other" stays unknown.
  EXPECT_TRUE(load(textureGroup("RTA_other", "RTA_SizeLayout", "EST_ScreenSize")));
  EXPECT_FALSE(mManager.findRTA(FixedString("other")).valid);
  // The load itself brings the existing attachment to a quarter of 800 x 600, without a call of
  // onScreenResize.
  EXPECT_EQ(textureSize("glow"), Size(200, 150));
  EXPECT_TRUE(mAsserts.empty());
}

TEST_F(RenderTargetManagerTest, ABrokenSetFileMakesWhatItCanWithOneLinePerRefusedGroup) {
  mManager.setScreenSize(640, 480);
  // Two good groups stand among the bad ones, the attachment "good" first and the output "fine"
  // last, to show that a refused group does not end the load. RTO_wrongkind names an output where
  // an attachment reference, RTA(...), is expected.
  const std::string body = textureGroup("RTA_good", "RTA_SizeNumber", "64,64") +
                           textureGroup("RTA_my_glow", "RTA_SizeNumber", "64,64") +
                           textureGroup("XYZ_a", "RTA_SizeNumber", "64,64") +
                           textureGroup("RTA_onenumber", "RTA_SizeNumber", "64") +
                           textureGroup("RTA_negative", "RTA_SizeNumber", "-4,64") +
                           textureGroup("RTA_zero", "RTA_SizeNumber", "0,64") +
                           textureGroup("RTA_words", "RTA_SizeNumber", "wide,high") + group("RTA_empty", "") +
                           group("RTO_nothing", "") +
                           group("RTO_missing", stringParam("RTO_ColorName", "RTA(absent)")) +
                           group("RTO_wrongkind", stringParam("RTO_ColorName", "RTO(Scene)")) +
                           group("RTO_fine", stringParam("RTO_ColorName", "RTA(good)"));
  ASSERT_TRUE(load(body));
  EXPECT_TRUE(mManager.findRTA(FixedString("good")).valid);
  EXPECT_TRUE(mManager.findRTO(FixedString("fine")).valid);
  // Both halves of "my_glow" are tried, so a name cut at its second underscore would be noticed
  // under either part.
  for (const char* name : {"my", "glow", "a", "onenumber", "negative", "zero", "words", "empty"})
    EXPECT_FALSE(mManager.findRTA(FixedString(name)).valid) << name;
  for (const char* name : {"nothing", "missing", "wrongkind"})
    EXPECT_FALSE(mManager.findRTO(FixedString(name)).valid) << name;
  // The comparison yields 0 or 1, so the sum is the number of log lines with the phrase.
  int skipped = 0;
  for (const auto& line : mLog.lines()) skipped += line.text.find("is skipped") != std::string::npos;
  // my_glow, onenumber, negative, zero, words, empty (no size), nothing,
  // missing and wrongkind; XYZ_a is no render-target group.
  EXPECT_EQ(skipped, 9);
  // The total of nine could also come from one group reported twice and another not at all.
  // Matching the quoted group name shows one line for each of them.
  for (const char* group : {"RTA_my_glow", "RTA_onenumber", "RTA_negative", "RTA_zero", "RTA_words",
                            "RTA_empty", "RTO_nothing", "RTO_missing", "RTO_wrongkind"}) {
    int lines = 0;
    for (const auto& line : mLog.lines())
      lines += line.text.find("group \"" + std::string(group) + "\" is skipped") != std::string::npos;
    EXPECT_EQ(lines, 1) << group;
  }
}

TEST_F(RenderTargetManagerTest, AnAttachmentMadeTwiceIsTheFirst) {
  const auto first =
      mManager.createRTA(FixedString("twice"), Size(64, 32), 15, comext::ERTAT_TEXTURE, 2, 1, 1);
  ASSERT_TRUE(first.valid);
  // Size, pixel format, type, clamp and filters all differ from the first call, so whatever comes
  // back equal can only stem from the first attachment.
  const auto second =
      mManager.createRTA(FixedString("twice"), Size(128, 128), 53, comext::ERTAT_RENDER_BUFFER, 0, 0, 0);
  // Asking again for a known name is no failure. The answer is valid and describes what exists,
  // here still a 64 x 32 texture and not a render buffer.
  EXPECT_TRUE(second.valid);
  EXPECT_EQ(second.texture, first.texture);
  EXPECT_EQ(second.attachmentType, static_cast<u32>(comext::ERTAT_TEXTURE));
  EXPECT_EQ(second.size, Size(64, 32));
}

TEST_F(RenderTargetManagerTest, ScreenAttachmentsWaitForTheScreenSizeAndNeverBecomeEmpty) {
  // No screen size has been set yet, so the call gives an invalid result and leaves nothing under
  // the name. The lookup below confirms the second part.
  EXPECT_FALSE(
      mManager
          .createScreenRTA(FixedString("early"), comext::EST_ScreenSize, 15, comext::ERTAT_TEXTURE, 2, 1, 1)
          .valid);
  EXPECT_FALSE(mManager.findRTA(FixedString("early")).valid);

  // A quarter of 3 is 0 in whole numbers. The expected size (1, 1) shows that each side is raised
  // to at least one.
  mManager.setScreenSize(3, 3);
  ASSERT_TRUE(mManager
                  .createScreenRTA(FixedString("quarter"), comext::EST_QuarterScreenSize, 53,
                                   comext::ERTAT_RENDER_BUFFER, 2, 1, 1)
                  .valid);
  EXPECT_EQ(mManager.findRTA(FixedString("quarter")).renderBuffer->getSize(), Size(1, 1));

  // A minimised window keeps what there is.
  const auto before = mManager.findRTA(FixedString("quarter")).renderBuffer;
  // The reference in "before" keeps the old buffer alive, so a newly made buffer could not sit at
  // the same address and pass the comparison by chance.
  mManager.setScreenSize(0, 0);
  mManager.onScreenResize();
  EXPECT_EQ(mManager.findRTA(FixedString("quarter")).renderBuffer, before);

  // A usable size after the empty one makes the rebuild work again: a quarter of 400 x 200 is 100
  // x 50.
  mManager.setScreenSize(400, 200);
  mManager.onScreenResize();
  EXPECT_EQ(mManager.findRTA(FixedString("quarter")).renderBuffer->getSize(), Size(100, 50));
  // The pixel format given at creation is kept with the attachment and used again for the new
  // buffer.
  EXPECT_EQ(mManager.findRTA(FixedString("quarter")).renderBuffer->getPixelFormat(), 53);
}

TEST_F(RenderTargetManagerTest, ANewOutputIsAttachedAndClearedToBlackOnItsOwnTarget) {
  // Four attachments of one size for the four places of createRTO, which follow the output's name
  // in this order: colour, depth, stencil, depth-stencil. An empty name leaves a place unused.
  mManager.createRTA(FixedString("c"), Size(64, 64), 15, comext::ERTAT_TEXTURE, 2, 1, 1);
  mManager.createRTA(FixedString("d"), Size(64, 64), 53, comext::ERTAT_RENDER_BUFFER, 2, 1, 1);
  mManager.createRTA(FixedString("s"), Size(64, 64), 53, comext::ERTAT_RENDER_BUFFER, 2, 1, 1);
  mManager.createRTA(FixedString("ds"), Size(64, 64), 55, comext::ERTAT_RENDER_BUFFER, 2, 1, 1);
  // Compared again after the output is made: the manager has to take its own target off the stack
  // after clearing it.
  const u32 stackBefore = mDriver->getRenderTargetStackSize();

  const auto output = mManager.createRTO(FixedString("Scene"), FixedString("c"), FixedString("d"),
                                         FixedString(), FixedString());
  ASSERT_TRUE(output.valid);
  IFramebufferRenderTarget* target = frameBuffer("Scene");
  ASSERT_NE(target, nullptr);
  // The output shares the attachment's texture and holds no copy, so drawing into the output fills
  // what findRTA hands out.
  EXPECT_EQ(target->getAttachment(orvane::video::EAT_COLOR)->Texture,
            mManager.findRTA(FixedString("c")).texture);
  EXPECT_EQ(target->getAttachment(orvane::video::EAT_DEPTH)->RenderBuffer,
            mManager.findRTA(FixedString("d")).renderBuffer);
  EXPECT_EQ(target->getMultisamplingMode(), mDriver->validateMultisampling(orvane::video::EMM_INHERITED));
  // The whole list is compared, so making the attachments recorded nothing and the clear is
  // exactly one 2D frame with one rectangle.
  EXPECT_EQ(mDriver->calls, (std::vector<std::string>{"begin", "rectangle", "end"}));
  // The target current inside that frame is the new output itself, not the one that was current
  // before the call.
  EXPECT_EQ(mDriver->targets, (std::vector<orvane::video::IRenderTarget*>{target}));
  ASSERT_EQ(mDriver->rectangles.size(), 1u);
  // The rectangle lies at negative coordinates, outside the 64 x 64 output.
  EXPECT_EQ(mDriver->rectangles[0], orvane::core::rect<s32>(-2, -2, -1, -1));
  // One opaque black entry for each corner of the single rectangle.
  EXPECT_EQ(mDriver->colors, (std::vector<u32>(4, 0xFF000000u)));
  EXPECT_EQ(mDriver->getRenderTargetStackSize(), stackBefore);

  // A stencil beside a depth-stencil attachment is reported; the output keeps
  // what was attached before it.
  ASSERT_TRUE(mManager
                  .createRTO(FixedString("both"), FixedString("c"), FixedString(), FixedString("s"),
                             FixedString("ds"))
                  .valid);
  EXPECT_EQ(mAsserts.count("RR: RTO Stencil presented."), 1);
  // The stencil was refused and is not attached, while the colour attachment stays, and the output
  // still counts as valid.
  EXPECT_EQ(frameBuffer("both")->hasAttachment(orvane::video::EAT_STENCIL), 0u);
  EXPECT_EQ(frameBuffer("both")->getColorAttachmentCount(), 1);
  ASSERT_TRUE(mManager
                  .createRTO(FixedString("depthToo"), FixedString(), FixedString("d"), FixedString(),
                             FixedString("ds"))
                  .valid);
  // Depth beside depth-stencil has a message of its own, separate from the stencil one.
  EXPECT_EQ(mAsserts.count("RR: RTO Depth presented."), 1);

  // An output without a single attachment name is reported and not registered.
  EXPECT_FALSE(
      mManager.createRTO(FixedString("empty"), FixedString(), FixedString(), FixedString(), FixedString())
          .valid);
  EXPECT_EQ(mAsserts.count("RTO Missing Attachement Spec..."), 1);
  EXPECT_FALSE(mManager.findRTO(FixedString("empty")).valid);

  // A second output of the name is the first.
  EXPECT_EQ(
      mManager.createRTO(FixedString("Scene"), FixedString("ds"), FixedString(), FixedString(), FixedString())
          .renderTarget,
      output.renderTarget);
}

TEST_F(RenderTargetManagerTest, AnAttachmentThatDoesNotFitLeavesNoOutput) {
  // Colour and depth are made with different sizes, 64 and 32, each valid by itself. It is their
  // combination in one output that fails.
  mManager.createRTA(FixedString("big"), Size(64, 64), 15, comext::ERTAT_TEXTURE, 2, 1, 1);
  mManager.createRTA(FixedString("small"), Size(32, 32), 53, comext::ERTAT_RENDER_BUFFER, 2, 1, 1);
  EXPECT_FALSE(mManager
                   .createRTO(FixedString("odd"), FixedString("big"), FixedString("small"), FixedString(),
                              FixedString())
                   .valid);
  EXPECT_FALSE(mManager.findRTO(FixedString("odd")).valid);
  // The failed output is not kept half made: neither lookup knows the name afterwards.
  EXPECT_EQ(mManager.getRTOFrameBuffer(FixedString("odd")), nullptr);
}

TEST_F(RenderTargetManagerTest, TemporariesArePooledByTheirKey) {
  const Size size(256, 256);
  // The key is the size followed by the four numbers written without a separator: 1, 15, 0 and 53
  // become "115053".
  EXPECT_EQ(CRTMgr::makeTempPoolKey(size, 1, 15, 0, 53), "TEMP_RTO_256x256_115053");
  FixedString first, second, third;
  // The last argument receives the name of the output handed out: the pool key, a bar and a
  // running number.
  const auto firstTarget = mManager.acquireTempRTO(size, 1, 15, 0, 53, first);
  // The first one is still in use, so a request with the same key has to make another.
  mManager.acquireTempRTO(size, 1, 15, 0, 53, second);
  ASSERT_NE(firstTarget, nullptr);
  const std::string prefix = "TEMP_RTO_256x256_115053|";
  // Checked with ASSERT because the next line parses what follows the prefix, and std::stoul
  // throws when there is no number.
  ASSERT_EQ(first.GetString().substr(0, prefix.size()), prefix);
  const unsigned long number = std::stoul(first.GetString().substr(prefix.size()));
  // The test compares the two numbers with each other and does not assume where the count starts.
  EXPECT_EQ(second.GetString(), prefix + std::to_string(number + 1));
  EXPECT_NE(mManager.getTextureFrom(first, FixedString("Color")), nullptr);
  // A temporary's depth attachment is registered under the output's full name with "_depth" added.
  EXPECT_EQ(mManager.findRTA(FixedString(first.GetString() + "_depth")).renderBuffer->getPixelFormat(), 53);

  // Once released, the same target goes to the next request with an equal key, and it comes back
  // under its old name.
  mManager.releaseTempRTO(first);
  EXPECT_EQ(mManager.acquireTempRTO(size, 1, 15, 0, 53, third), firstTarget);
  EXPECT_EQ(third, first);

  // Ends the use of both temporaries at once, without naming them. The next two requests get them
  // back in the order in which they were made.
  mManager.endScenePass();
  FixedString again[2];
  mManager.acquireTempRTO(size, 1, 15, 0, 53, again[0]);
  mManager.acquireTempRTO(size, 1, 15, 0, 53, again[1]);
  EXPECT_EQ(again[0], first);
  EXPECT_EQ(again[1], second);
  // This also returns the outputs to the pool and keeps their names, so the first one is handed
  // out again.
  mManager.releaseAllTempRTOs();
  mManager.acquireTempRTO(size, 1, 15, 0, 53, third);
  EXPECT_EQ(third, first);

  // Without depth, the depth selector gives nothing.
  FixedString colorOnly;
  mManager.acquireTempRTO(Size(64, 64), 1, 15, 3, 62, colorOnly);
  EXPECT_EQ(mManager.getTextureFrom(colorOnly, FixedString("Depth")), nullptr);
  // Asking a colour-only output for its depth is quiet, unlike an unknown output or an unknown
  // selector, which each raise an assertion.
  EXPECT_TRUE(mAsserts.empty());
  // Unknown names change nothing.
  mManager.releaseTempRTO(FixedString("TEMP_RTO_1x1_0000|7"));
  // A name without a bar has no running number at the end, while the one above is well formed but
  // was not handed out.
  mManager.releaseTempRTO(FixedString("nobar"));
}

TEST_F(RenderTargetManagerTest, MissingOutputsAndSelectorsGiveNoTexture) {
  // The two failures can be told apart by their messages: here the output is unknown, while
  // further down it exists and the selector "Normal" is not understood.
  EXPECT_EQ(mManager.getTextureFrom(FixedString("Nowhere"), FixedString("Color")), nullptr);
  EXPECT_EQ(mAsserts.count("comext::CRTMgr::getTextureFrom : RTO not found!"), 1);
  mManager.createRTA(FixedString("c"), Size(8, 8), 15, comext::ERTAT_TEXTURE, 2, 1, 1);
  mManager.createRTO(FixedString("Out"), FixedString("c"), FixedString(), FixedString(), FixedString());
  EXPECT_EQ(mManager.getTextureFrom(FixedString("Out"), FixedString("Normal")), nullptr);
  EXPECT_EQ(mAsserts.count("Unsupport RTT"), 1);
  // The selector leads to the very texture of the attachment, not to a copy.
  EXPECT_EQ(mManager.getTextureFrom(FixedString("Out"), FixedString("Color")),
            mManager.getRTATexture(FixedString("c")));
  EXPECT_EQ(mManager.getRenderTarget("Out"), mManager.getRTOFrameBuffer(FixedString("Out")));
  EXPECT_EQ(mManager.getRenderTarget("Nowhere"), nullptr);
}

TEST_F(RenderTargetManagerTest, OnlyADisplayEventOfKindFourRebuilds) {
  mManager.setScreenSize(100, 100);
  mManager.createScreenRTA(FixedString("screen"), comext::EST_ScreenSize, 53, comext::ERTAT_RENDER_BUFFER, 2,
                           1, 1);
  // Setting the size does not rebuild by itself. The buffer remains at 100 x 100 until the right
  // event arrives, which is what makes the two wrong events below visible.
  mManager.setScreenSize(200, 100);
  EXPECT_FALSE(mManager.OnEvent(tbx::DisplayEvent(3)));
  // A system event with the same number 4 changes nothing, so the class of the event counts as
  // well as its kind.
  EXPECT_FALSE(mManager.OnEvent(tbx::SystemEvent(4)));
  EXPECT_EQ(mManager.findRTA(FixedString("screen")).renderBuffer->getSize(), Size(100, 100));
  // OnEvent answers false even when it does rebuild, so the return value does not tell whether the
  // event was acted on.
  EXPECT_FALSE(mManager.OnEvent(tbx::DisplayEvent(4)));
  EXPECT_EQ(mManager.findRTA(FixedString("screen")).renderBuffer->getSize(), Size(200, 100));
}

TEST_F(RenderTargetManagerTest, ARebuiltOutputHoldsTheNewAttachments) {
  mManager.setScreenSize(128, 128);
  mManager.createScreenRTA(FixedString("c"), comext::EST_HalfScreenSize, 15, comext::ERTAT_TEXTURE, 2, 1, 1);
  mManager.createScreenRTA(FixedString("d"), comext::EST_HalfScreenSize, 53, comext::ERTAT_RENDER_BUFFER, 2,
                           1, 1);
  mManager.createRTO(FixedString("Scene"), FixedString("c"), FixedString("d"), FixedString(), FixedString());
  // Holding the old target prevents its address from being used again, which keeps the inequality
  // below meaningful.
  const auto old = mManager.getRTOFrameBuffer(FixedString("Scene"));
  mManager.setScreenSize(256, 64);
  mManager.onScreenResize();
  IFramebufferRenderTarget* target = frameBuffer("Scene");
  ASSERT_NE(target, nullptr);
  EXPECT_NE(target, old.get());
  // The rebuilt output has to point at the attachment's new texture. With the old one it would go
  // on drawing into something that findRTA no longer hands out.
  EXPECT_EQ(target->getAttachment(orvane::video::EAT_COLOR)->Texture,
            mManager.getRTATexture(FixedString("c")));
  // Half of 256 x 64.
  EXPECT_EQ(target->getSize(), Size(128, 32));
}

TEST(RenderTargetManager, IsTheSingleInstanceWhileItLives) {
  boost::intrusive_ptr<ext_test::CTestDriver> driver(new ext_test::CTestDriver);
  {
    // The inner block ends the manager's life before the driver's, and the lookup after it shows
    // that the destructor clears the single instance.
    CRTMgr manager(driver.get());
    EXPECT_EQ(CRTMgr::getSingleton(), &manager);
  }
  EXPECT_EQ(CRTMgr::getSingleton(), nullptr);
}

}  // namespace render_target_manager_test
