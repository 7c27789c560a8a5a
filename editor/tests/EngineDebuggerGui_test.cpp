// The engine debugger in the running editor, under a window manager, over
// the harbour sample's day level: a desktop client on the loopback
// connects to the editor's debugger port, shakes hands, finds "ORVANE" in
// the module list and asks for every draw; the level view's next frame
// sends the frame start and then one draw-call capture per draw with
// vertex streams, command 11 answers the event types, and once the client
// has gone the view draws the same picture as before it came. The client
// sees packets, not a window: no screenshot is taken.
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "../../tbx/tests/debuggerClient.h"
#include "openboxSession.h"
#include "orvane/debugger/CDebugger.h"
#include "orvane/video/CTextureManager.h"
#include "orvane/video/IVideoDriver.h"
#include "sampleViewFixture.h"
#include "tbx/debugger/common.h"
#include "tbx/debugger/debugger.h"
#include "tbx/debugger/packet.h"

namespace engine_debugger_gui {

using orvane::debugger::CDebugger;
using tbx::debugger::PacketReader;
using tbx_test::Frame;

std::vector<uint8_t> Words(std::initializer_list<uint32_t> values) {
  std::vector<uint8_t> out;
  for (uint32_t value : values) tbx_test::PutLe32(out, value);
  return out;
}

// A desktop client on a port of the test's own, connected and past the
// handshake; COMMON is registered for it when the framework's start-up did
// not (the test programs keep it from opening the debugger).
class CConnectedClient {
 public:
  CConnectedClient()
      : mSockets(tbx::debugger::NetworkSettings{.port = 0}), mRemote(tbx::debugger::Debugger::GetInstance()) {
    mRegisteredCommon = mRemote->FindModule("COMMON") == nullptr;
    if (mRegisteredCommon) mRemote->RegisterModule(tbx::debugger::CommonModule::GetInstance());
    mClient.emplace();
  }
  ~CConnectedClient() {
    Close();
    if (mRegisteredCommon) mRemote->UnregisterModule(tbx::debugger::CommonModule::GetInstance());
  }
  tbx_test::DebuggerClient& client() { return *mClient; }
  std::vector<Frame> Send(const std::string& module, uint32_t type, const std::vector<uint8_t>& body = {}) {
    return tbx_test::Exchange(*mClient, {tbx_test::MakeFrame(module, type, body)});
  }
  // The handshake; the names of the modules the program lists.
  void Handshake(std::vector<std::string>& names) {
    ASSERT_GT(mRemote->GetPort(), 0);
    std::vector<Frame> replies = tbx_test::Exchange(
        *mClient, {tbx_test::MakeFrame("COMMON", 3, {}), tbx_test::MakeFrame("COMMON", 2, {})});
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].module, "COMMON");
    ASSERT_EQ(replies[0].type, 10u);
    PacketReader modules(replies[0].body.data(), uint32_t(replies[0].body.size()));
    for (uint32_t i = modules.ReadUInt32(); i > 0 && modules.Available() > 0; --i) {
      names.push_back(modules.ReadString());
      modules.ReadString();
    }
  }
  // Closes the connection and waits until the debugger has seen it go.
  void Close() {
    if (!mClient) return;
    mClient->Close();
    EXPECT_TRUE(tbx_test::PollUntil([] { return !tbx::debugger::Debugger::GetInstance()->HasClient(); }));
    mClient.reset();
  }

 private:
  tbx_test::DebuggerSockets mSockets;
  tbx::debugger::Debugger* mRemote;
  bool mRegisteredCommon = false;
  std::optional<tbx_test::DebuggerClient> mClient;
};

class EngineDebuggerGui : public lanthorn::test::sample_view::CSampleViewFixture {
 protected:
  void SetUp() override {
    if (!StartWindows()) GTEST_SKIP() << "no display";
    ASSERT_NO_FATAL_FAILURE(m_windowManager.Start(mFolder.path() / "openbox"));
  }
  void TearDown() override {
    CSampleViewFixture::TearDown();
    m_windowManager.End(mFolder.path() / "borders",
                        [this](const std::function<bool()>& done) { return PumpUntil(done); });
  }
  // One frame as the editor's idle step runs it: the device's step (the
  // framework and the remote debugger), then the main window's, with the
  // perspective viewport out of date.
  void Step() {
    FocusPerspective();
    mDevice.Run();
    Perspective()->RequestDraw();
    mWindow->UpdateFrame();
    wxTheApp->Yield(true);
  }
  void FocusPerspective() {
    lanthorn::test::sample_view::sFocused = Perspective();
    MainWindow::SetFrameClock(&lanthorn::test::sample_view::TestClock);
    MainWindow::SetFocusSource(&lanthorn::test::sample_view::TestFocus);
  }
  std::vector<lanthorn::test::Rgb> Picture() {
    Step();
    Step();
    return lanthorn::test::sample_view::CanvasPixels(Perspective());
  }

  lanthorn::test::COpenboxSession m_windowManager;
};

TEST_F(EngineDebuggerGui, AClientCapturesEveryDrawOfTheLevelViewAndLeavesItDrawingAsBefore) {
  ASSERT_NO_FATAL_FAILURE(OpenTheSample());
  ASSERT_TRUE(DrawLaidOut(2));
  CDebugger* debugger = CDebugger::getInstance();
  ASSERT_NE(debugger, nullptr) << "the editor's device makes the engine debugger";
  const std::vector<lanthorn::test::Rgb> before = Picture();
  ASSERT_FALSE(before.empty());

  {
    // A port of the test's own, read back as a client would find it.
    CConnectedClient connected;
    tbx_test::DebuggerClient& client = connected.client();
    std::vector<std::string> names;
    ASSERT_NO_FATAL_FAILURE(connected.Handshake(names));
    EXPECT_NE(std::find(names.begin(), names.end(), "ORVANE"), names.end());

    // Capture on, every draw sent, no render-state packets, full-size
    // screenshots.
    const float one = 1.0f;
    uint32_t oneBits;
    std::memcpy(&oneBits, &one, sizeof oneBits);
    EXPECT_TRUE(tbx_test::Exchange(client, {tbx_test::MakeFrame("ORVANE", 3, Words({1, 0, 2, 0, oneBits}))}).empty());
    EXPECT_EQ(debugger->getDrawCaptureMode(), 2u);

    Step();
    // What the frame sent, then the answer to command 11.
    const std::vector<Frame> sent = tbx_test::Exchange(client, {tbx_test::MakeFrame("ORVANE", 11, {})});
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent.front().module, "ORVANE");
    EXPECT_EQ(sent.front().type, 44u);
    EXPECT_EQ(sent.back().type, 57u);
    // The frame's draws that had vertex streams, in order.
    const std::vector<orvane::debugger::SEvent>& events = debugger->getEvents();
    std::vector<uint32_t> expected;
    for (uint32_t i = 0; i < events.size(); ++i) {
      const uint32_t type = events[i].type;
      if ((type == orvane::debugger::EDE_DRAW || type == orvane::debugger::EDE_DRAW_INSTANCED) &&
          events[i].drawIndex >= 0)
        expected.push_back(i);
    }
    std::vector<uint32_t> captured;
    for (size_t i = 1; i + 1 < sent.size(); ++i) {
      EXPECT_EQ(sent[i].module, "ORVANE");
      EXPECT_EQ(sent[i].type, 45u) << i;
      PacketReader draw(sent[i].body.data(), uint32_t(sent[i].body.size()));
      captured.push_back(draw.ReadUInt32());
      // The level view's camera is active.
      EXPECT_EQ(draw.ReadUInt8(), 1u);
    }
    EXPECT_FALSE(captured.empty()) << "the level view drew nothing with vertex streams";
    // Every capture names a draw of the frame, each once, in order; each
    // draw the frame made sent one.
    EXPECT_TRUE(std::is_sorted(captured.begin(), captured.end()));
    EXPECT_EQ(std::adjacent_find(captured.begin(), captured.end()), captured.end());
    for (uint32_t index : captured)
      EXPECT_NE(std::find(expected.begin(), expected.end(), index), expected.end()) << index;
    EXPECT_EQ(captured.size(), expected.size());

    PacketReader types(sent.back().body.data(), uint32_t(sent.back().body.size()));
    EXPECT_EQ(types.ReadUInt32(), 25u);
    EXPECT_EQ(types.ReadString(), "[Orvane] scope");

    connected.Close();
  }
  EXPECT_FALSE(debugger->isCapturing());
  EXPECT_EQ(debugger->getDrawCaptureMode(), 1u);
  const std::vector<lanthorn::test::Rgb> after = Picture();
  ASSERT_EQ(after.size(), before.size());
  EXPECT_TRUE(after == before) << "the view draws another picture after the client left";
}

// The level's textures that may show in the view: 2D textures loaded from
// the sample's files, the ground's first.
std::vector<orvane::video::ITexturePtr> LevelTextures(orvane::video::IVideoDriver* driver) {
  std::vector<orvane::video::ITexturePtr> found;
  for (uint32_t id = 0; id < orvane::video::ITexture::INVALID_ID; ++id) {
    const orvane::video::ITexturePtr texture = driver->getTextureManager()->getTexture(uint16_t(id));
    if (!texture || texture->getType() != orvane::video::ETT_2D || texture->getSourcePath().empty()) continue;
    const bool ground = texture->getName().find("harbour_ground") != std::string::npos;
    found.insert(ground ? found.begin() : found.end(), texture);
  }
  return found;
}

TEST_F(EngineDebuggerGui, Command18PutsTheOneByOneTextureWhereALevelTextureWasAndMode0BringsItBack) {
  ASSERT_NO_FATAL_FAILURE(OpenTheSample());
  ASSERT_TRUE(DrawLaidOut(2));
  CDebugger* debugger = CDebugger::getInstance();
  ASSERT_NE(debugger, nullptr);
  orvane::video::IVideoDriver* driver = mDevice.GetVideoDriver();
  ASSERT_NE(driver, nullptr);
  const std::vector<lanthorn::test::Rgb> before = Picture();
  ASSERT_FALSE(before.empty());

  // What the view must show: a 1 x 1 texture of the texel FF FF FF 40,
  // made here, bound where the texture was.
  orvane::video::STextureDesc desc;
  desc.PixelFormat = 15;
  orvane::video::ITexturePtr expected = driver->getTextureManager()->addTexture("test_expected_1x1", desc, false);
  ASSERT_TRUE(expected);
  const uint8_t texel[4] = {0xFF, 0xFF, 0xFF, 0x40};
  std::memcpy(expected->lock(1, 0, 0), texel, 4);
  expected->unlock();
  expected->setMinFilter(0);
  expected->setMagFilter(0);

  // A client that has made its handshake: views apply only while one records.
  CConnectedClient connected;
  std::vector<std::string> names;
  ASSERT_NO_FATAL_FAILURE(connected.Handshake(names));
  orvane::video::ITexturePtr shown;
  std::vector<lanthorn::test::Rgb> replaced;
  for (const orvane::video::ITexturePtr& texture : LevelTextures(driver)) {
    EXPECT_TRUE(connected.Send("ORVANE", 18, Words({texture->getID(), 2})).empty()) << "command 18 answers nothing";
    replaced = Picture();
    if (replaced != before) {
      shown = texture;
      break;
    }
    connected.Send("ORVANE", 18, Words({texture->getID(), 0}));
  }
  ASSERT_TRUE(shown) << "no texture of the level shows in the view";
  SaveScreenshot(mWindow, "EngineDebuggerGui_Command18OneByOneTexture.png");
  orvane::video::ITexture* oneByOne = shown->getDebugReplacement().get();
  ASSERT_NE(oneByOne, nullptr);
  EXPECT_EQ(oneByOne->getName(), "debugger_tex1x1_2d");
  // Drawn in the texture's place, it samples as the texture does.
  for (uint32_t axis = 0; axis < 2; ++axis) EXPECT_EQ(oneByOne->getWrap(axis), shown->getWrap(axis)) << axis;
  EXPECT_EQ(oneByOne->getMagFilter(), shown->getMagFilter());

  // The same picture as the test's own 1 x 1 texture in the texture's place.
  CDebugger::setTextureReplacement(shown.get(), expected.get());
  EXPECT_TRUE(Picture() == replaced) << "the view does not show the 1 x 1 texture where " << shown->getName() << " was";

  // Mode 0 brings the texture back.
  connected.Send("ORVANE", 18, Words({shown->getID(), 0}));
  EXPECT_EQ(shown->getDebugReplacement(), nullptr);
  EXPECT_TRUE(Picture() == before) << "the view draws another picture after mode 0";

  // A view without texture fetches draws every texture as the 1 x 1 one,
  // a texture's replacement too.
  debugger->getDefaultView().noTextureFetch = true;
  const std::vector<lanthorn::test::Rgb> flat = Picture();
  EXPECT_TRUE(flat != before);
  // A red replacement now: it would show.
  const uint8_t red[4] = {0xFF, 0x00, 0x00, 0xFF};
  std::memcpy(expected->lock(1, 0, 0), red, 4);
  expected->unlock();
  CDebugger::setTextureReplacement(shown.get(), expected.get());
  EXPECT_TRUE(Picture() == flat) << "the replacement shows through a view without texture fetches";
  debugger->getDefaultView().noTextureFetch = false;
  CDebugger::setTextureReplacement(shown.get(), nullptr);
  EXPECT_TRUE(Picture() == before);
  connected.Close();
  driver->getTextureManager()->removeTexture(expected.get());
}

TEST_F(EngineDebuggerGui, AClientAnalysesOneFrameOfTheLevelViewDrawCallByDrawCall) {
  ASSERT_NO_FATAL_FAILURE(OpenTheSample());
  ASSERT_TRUE(DrawLaidOut(2));
  ASSERT_NE(CDebugger::getInstance(), nullptr);
  const std::vector<lanthorn::test::Rgb> before = Picture();
  ASSERT_FALSE(before.empty());
  {
    CConnectedClient connected;
    std::vector<std::string> names;
    ASSERT_NO_FATAL_FAILURE(connected.Handshake(names));
    // Command 32: triangles and the frame buffer's pixels.
    std::vector<uint8_t> options = Words({2});
    for (const char* name : {"add_triangles", "read_frame_buffer"}) {
      options.insert(options.end(), name, name + std::strlen(name) + 1);
      tbx_test::PutLe32(options, 1);
    }
    EXPECT_TRUE(connected.Send("ORVANE", 32, options).empty());
    EXPECT_TRUE(CDebugger::getInstance()->isAnalyzerRequested());

    // The analysed frame, then the step that sends its result.
    Step();
    Step();
    const std::vector<Frame> sent = tbx_test::Exchange(connected.client(), {});
    std::vector<uint32_t> progress;
    const Frame* result = nullptr;
    for (const Frame& frame : sent) {
      if (frame.module != "ORVANE") continue;
      if (frame.type == 73) {
        EXPECT_EQ(result, nullptr) << "progress after the result";
        PacketReader body(frame.body.data(), uint32_t(frame.body.size()));
        progress.push_back(body.ReadUInt32());
      } else if (frame.type == 71) {
        EXPECT_EQ(result, nullptr) << "a second result";
        result = &frame;
      }
    }
    ASSERT_NE(result, nullptr) << "no analysis result";
    ASSERT_FALSE(progress.empty()) << "the level view drew no triangles";
    for (size_t i = 0; i < progress.size(); ++i) EXPECT_EQ(progress[i], i + 1);

    // The result: the counter names, the frame buffers with their final
    // images, then one record per draw the frame made.
    PacketReader body(result->body.data(), uint32_t(result->body.size()));
    const uint32_t counters = body.ReadUInt32();
    ASSERT_GE(counters, 15u);
    std::vector<std::string> counterNames;
    for (uint32_t i = 0; i < counters; ++i) counterNames.push_back(body.ReadString());
    EXPECT_EQ(counterNames[0], "cpu_draw_rank");
    EXPECT_NE(std::find(counterNames.begin(), counterNames.end(), "fb_sample_passed"), counterNames.end());
    const uint32_t frameBuffers = body.ReadUInt32();
    ASSERT_GE(frameBuffers, 1u);
    for (uint32_t i = 0; i < frameBuffers; ++i) {
      const std::string name = body.ReadString();
      if (i == 0) EXPECT_EQ(name, "FB");
      const uint32_t width = body.ReadUInt32(), height = body.ReadUInt32();
      body.ReadUInt32();
      body.ReadUInt32();
      const uint32_t bytesPerPixel = body.ReadUInt32();
      if (i == 0) EXPECT_EQ(bytesPerPixel, 4u) << "the screen's final image";
      std::vector<uint8_t> skipped(size_t(width) * height * bytesPerPixel);
      ASSERT_EQ(body.Read(skipped.data(), uint32_t(skipped.size())), skipped.size());
    }
    const auto indexOf = [&](const char* name) {
      return size_t(std::find(counterNames.begin(), counterNames.end(), name) - counterNames.begin());
    };
    const size_t feedback = indexOf("tfb_enable"), feedbackWritten = indexOf("tfb_vertex_written");
    ASSERT_LT(feedbackWritten, counterNames.size());
    const uint32_t draws = body.ReadUInt32();
    EXPECT_EQ(draws, progress.size());
    for (uint32_t i = 0; i < draws; ++i) {
      body.ReadUInt32();
      const uint32_t values = body.ReadUInt32();
      ASSERT_GE(values, 15u);
      std::vector<uint32_t> row(values);
      for (uint32_t& value : row) value = body.ReadUInt32();
      EXPECT_EQ(row[0], i + 1) << "cpu_draw_rank";
      // Every triangle the draw made was caught by transform feedback:
      // vertices per primitive (3) times "cpu_primitive_count".
      ASSERT_GT(values, feedbackWritten) << "draw " << i + 1;
      EXPECT_EQ(row[feedback], 1u) << "draw " << i + 1;
      EXPECT_EQ(row[feedbackWritten], 3u * row[3]) << "draw " << i + 1;
      for (uint32_t links = body.ReadUInt32(); links > 0; --links) {
        body.ReadUInt32();
        body.ReadUInt32();
      }
    }
    EXPECT_EQ(CDebugger::getInstance()->isAnalyzerRequested(), false);
    connected.Close();
  }
  const std::vector<lanthorn::test::Rgb> after = Picture();
  ASSERT_EQ(after.size(), before.size());
  EXPECT_TRUE(after == before) << "the view draws another picture after the analysis";
}

}  // namespace engine_debugger_gui
