// The level view of the running main window over a copy of the harbour
// sample under a window manager, its solution given a "post_process"
// element naming a render-target configuration declaring "Scene" and a define file "Look.xml"
// whose chain "Look" has one pass that notes when it runs: each frame draws the scene into "Scene", then runs the
// define with "Scene" no longer the current target, and the manager's
// screen size follows the viewport. The view goes to
// screenshots/postProcessView.png.
#include <fstream>
#include <string>

#include "commonExtend/CRTMgr.h"
#include "commonExtend/CXMLCompositorSet.h"
#include "openboxSession.h"
#include "orvane/video/IVideoDriver.h"
#include "sampleViewFixture.h"

namespace post_process_view_gui {

// What the noting pass saw.
struct SNoted {
  int runs = 0;
  bool sceneWasCurrent = false;
};
SNoted sNoted;

void NotePostProcessPass(orvane::video::IVideoDriver* driver, comext::CXMLCompositorSet*, const FixedString&, void*) {
  ++sNoted.runs;
  const orvane::video::IRenderTargetPtr scene = comext::CRTMgr::getSingleton()->getRenderTarget("Scene");
  sNoted.sceneWasCurrent |= scene && driver->getCurrentRenderTarget() == scene.get();
}

// The ASCII text as a parameter-set file's UTF-16LE bytes.
std::string PostProcessSetFile(const std::string& body) {
  const std::string text = "<?xml version=\"1.0\"?>\r\n<attributes>\r\n" + body + "</attributes>\r\n";
  std::string bytes("\xFF\xFE", 2);
  for (char c : text) {
    bytes.push_back(c);
    bytes.push_back('\0');
  }
  return bytes;
}

std::string StringParam(const char* name, const char* value) {
  return std::string("<string name=\"") + name + "\" value=\"" + value + "\" />";
}

class PostProcessViewGui : public lanthorn::test::sample_view::CSampleViewFixture {
 protected:
  void SetUp() override {
    if (!StartWindows()) GTEST_SKIP() << "no display";
    ASSERT_NO_FATAL_FAILURE(m_windowManager.Start(mFolder.path() / "openbox"));
    sNoted = SNoted();
  }
  void TearDown() override {
    CSampleViewFixture::TearDown();
    m_windowManager.End(mFolder.path() / "borders",
                        [this](const std::function<bool()>& done) { return PumpUntil(done); });
  }
  // The copy of the sample's solution gains a post_process element naming
  // files written beside it.
  void AddPostProcessToTheSample() {
    const std::filesystem::path folder = mFolder.path() / "harbour";
    const auto write = [&](const char* name, const std::string& bytes) {
      std::ofstream(folder / name, std::ios::binary) << bytes;
    };
    write("Targets.xml",
          PostProcessSetFile("<group name=\"RTA_SceneColor\">" + StringParam("RTA_SizeLayout", "EST_ScreenSize") +
                             StringParam("RTA_PixelFormat", "EPF_R8G8B8A8") + StringParam("RTA_Type", "ERTAT_TEXTURE") +
                             StringParam("RTA_Clamp", "ETC_CLAMP_TO_EDGE") + StringParam("RTA_MinFilter", "ETFT_LINEAR") +
                             StringParam("RTA_MaxFilter", "ETFT_LINEAR") + "</group><group name=\"RTO_Scene\">" +
                             StringParam("RTO_ColorName", "RTA(SceneColor)") + "</group>"));
    write("Look.xml", PostProcessSetFile(StringParam("Look", "STR_TOKENS(look)") + "<group name=\"look\">" +
                                         StringParam("Delegate", "Noting") + "</group>"));
    write("Params.xml", PostProcessSetFile(""));
    write("Factory.xml", PostProcessSetFile(""));
    write("Sequence.xml", PostProcessSetFile(""));
    const std::filesystem::path solution = folder / "harbour.lvs";
    std::string text = lanthorn::test::ReadAll(solution);
    const size_t end = text.rfind("</solution>");
    ASSERT_NE(end, std::string::npos);
    text.insert(end,
                "<post_process><define name=\"Look.xml\"/><params name=\"Params.xml\"/>"
                "<sequence name=\"Sequence.xml\"/><cfcfg name=\"Factory.xml\"/><rtcfg name=\"Targets.xml\"/>"
                "</post_process>\n");
    std::ofstream(solution, std::ios::binary) << text;
  }

  lanthorn::test::COpenboxSession m_windowManager;
};

TEST_F(PostProcessViewGui, TheViewDrawsIntoSceneThenRunsTheDefineAndFollowsTheViewportsSize) {
  ASSERT_NO_FATAL_FAILURE(AddPostProcessToTheSample());
  OpenTheSample();
  ASSERT_FALSE(HasFatalFailure());
  comext::CXMLCompositorSet* compositors = comext::CXMLCompositorSet::getSingleton();
  ASSERT_NE(compositors, nullptr);
  ASSERT_TRUE(compositors->isEnabled()) << mWorld.Entries();
  compositors->registerPassDelegate("Noting", &NotePostProcessPass, nullptr);
  ASSERT_TRUE(DrawLaidOut(2));

  Perspective()->RequestDraw();
  ASSERT_TRUE(DrawUntil([] { return sNoted.runs > 0; })) << mWorld.Entries();
  EXPECT_TRUE(comext::CRTMgr::getSingleton()->getRenderTarget("Scene"));
  EXPECT_FALSE(sNoted.sceneWasCurrent) << "the define runs once \"Scene\" is popped";
  const wxSize before = Perspective()->GetClientSize();
  EXPECT_EQ(comext::CRTMgr::getSingleton()->getScreenSize(),
            orvane::core::dimension2d<orvane::s32>(before.x, before.y));
  SaveScreenshot(mWindow, "postProcessView.png");

  // A smaller main window: the manager takes the viewport's new size.
  mWindow->SetSize(wxSize(900, 700));
  ASSERT_TRUE(PumpUntil([&] { return Perspective()->GetClientSize() != before; }));
  const int runs = sNoted.runs;
  Perspective()->RequestDraw();
  ASSERT_TRUE(DrawUntil([&] { return sNoted.runs > runs; }));
  const wxSize after = Perspective()->GetClientSize();
  EXPECT_EQ(comext::CRTMgr::getSingleton()->getScreenSize(), orvane::core::dimension2d<orvane::s32>(after.x, after.y));
  EXPECT_FALSE(sNoted.sceneWasCurrent);
  ASSERT_TRUE(mWorld.mLevel.Save(false)) << mWorld.Entries();
  EXPECT_EQ(mWorld.ErrorEntries(), "");
}

}  // namespace post_process_view_gui
