// The engine debugger's GPU views, camera override and shader tools as a
// loopback client on the null driver sees them: the default view and which
// draws it governs, the timed view list and its timings, the scope names,
// the camera's view under the override, and the shader attributes loaded
// from the client's text.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../../tbx/tests/debuggerClient.h"
#include "orvane/debugger/CDebugger.h"
#include "orvane/debugger/viewOptions.h"
#include "orvane/os.h"
#include "orvane/scene/CCameraSceneNode.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/video/CNullDriver.h"
#include "testShaderSupport.h"
#include "tbx/debugger/common.h"
#include "tbx/debugger/debugger.h"

namespace engine_debugger_views_test {

using namespace orvane;
using namespace orvane::debugger;
using tbx::debugger::PacketReader;
using tbx_test::Frame;

// The clock of the view timings: one frame is 1000 microseconds.
u64 gViewClockNow = 0;
// Reading it does not move the time. However often the debugger asks within a frame it gets the
// same value, so the length of a span depends just on how many times nextFrame ran.
u64 viewClock() { return gViewClockNow; }

// Bools passed in the list widen to whole words of 0 or 1. A size_t needs a cast first, because a
// braced list refuses narrowing.
void putWords(std::vector<u8>& out, std::initializer_list<u32> values) {
  for (u32 value : values) tbx_test::PutLe32(out, value);
}

// The closing zero is what ends the string for ReadString, so several texts can follow one another
// without lengths.
void putText(std::vector<u8>& out, const std::string& text) {
  out.insert(out.end(), text.begin(), text.end());
  out.push_back(0);
}

// Command 20's body: mode, an ignored word, the three switches, the draw
// range, the scope filter and the scope names.
std::vector<u8> defaultViewBody(u32 mode, bool noDraw, bool noRaster, bool noTextureFetch, u32 firstDraw,
                                u32 lastDraw, bool filterByScope, const std::vector<std::string>& scopes = {}) {
  std::vector<u8> body;
  // Nine words come ahead of the names. Mode 0 with noDraw and the range 5 to 5 gives 0, 0, 1, 0,
  // 0, 5, 5, 0, 0. The last word is the number of names, which Command21AnswersTheScopeNames sets
  // too high on purpose by building its body by hand.
  putWords(body, {mode, 0, noDraw, noRaster, noTextureFetch, firstDraw, lastDraw, filterByScope, u32(scopes.size())});
  for (const std::string& scope : scopes) putText(body, scope);
  return body;
}

// The driver's switches for a draw made now: skip, one pixel, 1 x 1 textures.
struct SDrawSwitches {
  bool noDraw = false;
  bool noRaster = false;
  bool noTextureFetch = false;
  bool operator==(const SDrawSwitches&) const = default;
};

// A null option table reads as three switches off. A test that must tell "no view applies" from "a
// view with nothing switched on" therefore asks getViewOptions itself.
SDrawSwitches switchesNow() {
  const u8* options = getViewOptions();
  if (!options) return {};
  return {options[VIEW_OPTION_SKIP_DRAWS] != 0, options[VIEW_OPTION_ONE_PIXEL_VIEWPORT] != 0,
          options[VIEW_OPTION_NO_TEXTURE_FETCH] != 0};
}

// Whether the driver skips the draw implementation made now.
bool drawSkipped() {
  // The event has to be open while the switches are read, and the return value is taken before its
  // destructor runs. Each call is one draw implementation to the debugger, so ten calls in a frame
  // are draws 0 to 9.
  const SScopedEvent draw(EDE_DRAW_IMPL);
  return switchesNow().noDraw;
}

// A null driver of the shader-running family (driver type 32).
class CShaderFamilyNullDriver : public video::CNullDriver {
 public:
  CShaderFamilyNullDriver() : CNullDriver(nullptr) {}
  // The shader tool tests rest on this number: command 26 loads attributes on this driver and
  // leaves the shader alone on a plain CNullDriver.
  u32 getDriverType() const override { return 32; }
};

// A debugger over a null driver, with a loopback client that completed the
// handshake and the view clock.
class EngineDebuggerViews : public testing::Test {
 protected:
  void SetUp() override {
    debugger.init(nullptr);
    debugger.useEngine(driver.get(), nullptr);
    debugger.setClock(viewClock);
    tbx::debugger::Debugger::GetInstance()->CompleteHandshake();
    // The clock is a global that outlives the fixture, so the value left by the test before has to
    // be cleared.
    gViewClockNow = 0;
  }
  void TearDown() override {
    // Goes before the resets below. A test may end in the middle of a timing run, and this step
    // then moves on to another view while the engine's time is still stopped.
    debugger.Update();
    // No test leaves the engine's time stopped or the camera overridden.
    os::setSpeed(1.0f);
    getCameraOverride() = SCameraOverride();
  }

  // Returns the frames that came back, so an empty result means the command was handled without an
  // answer.
  std::vector<Frame> send(u32 command, const std::vector<u8>& body = {}) {
    return tbx_test::Exchange(client, {tbx_test::MakeFrame("ORVANE", command, body)});
  }
  std::vector<Frame> drain() { return tbx_test::Exchange(client, {}); }
  static std::vector<u8> words(std::initializer_list<u32> values) {
    std::vector<u8> out;
    putWords(out, values);
    return out;
  }
  // One frame later on the view clock.
  void nextFrame() {
    // The clock moves before Update reads it, so the span that Update closes is exactly 1000 long.
    gViewClockNow += 1000;
    debugger.Update();
  }
  // Meets the scope names in a frame whose view filters by scope.
  void meetScopes(std::initializer_list<const char*> names) {
    // The filter has no names and no switch is on, so this view alters no draw. It stays the
    // default view afterwards, and the tests that go on to check draws or timings replace it with
    // their own command 20.
    send(20, defaultViewBody(0, false, false, false, 0, 1000000, true));
    nextFrame();
    // The event is the whole loop body and closes at the end of each pass, so the scopes follow
    // one another and are not nested.
    for (const char* name : names) SScopedEvent scope(name);
  }

  // Declared first and so destroyed last. The debugger is given a raw pointer to this driver and
  // is itself the last member, so it goes before the driver does.
  boost::intrusive_ptr<CShaderFamilyNullDriver> driver{new CShaderFamilyNullDriver()};
  tbx_test::DebuggerSockets sockets;
  tbx_test::DebuggerClient client;
  CDebugger debugger;
};

TEST_F(EngineDebuggerViews, ADefaultViewOfDrawFiveWithNoDrawSkipsExactlyTheSixthDrawImplementation) {
  // Both ends of the range are included and draws count from 0, so 5 to 5 is the sixth draw alone.
  send(20, defaultViewBody(0, true, false, false, 5, 5, false));
  for (int frame = 0; frame < 2; ++frame) {
    // Two frames show that the count starts over. If it ran on, the second frame would hold draws
    // 10 to 19 and none would be skipped.
    nextFrame();
    std::vector<bool> skipped;
    for (int i = 0; i < 10; ++i) skipped.push_back(drawSkipped());
    EXPECT_EQ(skipped, (std::vector<bool>{false, false, false, false, false, true, false, false, false, false}))
        << "frame " << frame;
  }
}

TEST_F(EngineDebuggerViews, TheDefaultViewHandsEachSwitchToTheDrawsItGoverns) {
  const struct {
    bool noDraw, noRaster, noTextureFetch;
  } cases[] = {{true, false, false}, {false, true, false}, {false, false, true}, {true, true, true}};
  for (const auto& c : cases) {
    send(20, defaultViewBody(0, c.noDraw, c.noRaster, c.noTextureFetch, 0, 1000000, false));
    nextFrame();
    // Kept open across the check, since the switches are compared while a draw is under way.
    const SScopedEvent draw(EDE_DRAW_IMPL);
    EXPECT_EQ(switchesNow(), (SDrawSwitches{c.noDraw, c.noRaster, c.noTextureFetch}))
        << c.noDraw << c.noRaster << c.noTextureFetch;
  }
  // Past the range no switch is on, until a swap brings the view back.
  send(20, defaultViewBody(0, true, false, false, 0, 0, false));
  nextFrame();
  // The range is 0 to 0: the first draw is number 0 and is governed, the second is number 1 and
  // lies past it.
  EXPECT_TRUE(drawSkipped());
  EXPECT_FALSE(drawSkipped());
  // Past the range the table itself is gone, which switchesNow alone could not show.
  EXPECT_EQ(getViewOptions(), nullptr);
  { SScopedEvent swap(EDE_SWAP); }
  // No draw is open here. After the swap the switches are already on for the draw that comes next.
  EXPECT_TRUE(switchesNow().noDraw);
}

TEST_F(EngineDebuggerViews, AViewFilteredByScopeGovernsOnlyTheDrawsInsideItsScopes) {
  // The names must be met first, because command 20 drops names it does not know. Without this
  // step "water" would be lost from the filter.
  meetScopes({"shadows", "water"});
  send(20, defaultViewBody(0, true, false, false, 0, 1000000, true, {"water"}));
  nextFrame();
  EXPECT_FALSE(drawSkipped());
  {
    SScopedEvent water("water");
    EXPECT_TRUE(drawSkipped());
    SScopedEvent nested("shadows");
    // The innermost scope is "shadows", which the filter does not name. The draw is still governed
    // because "water" is open around it.
    EXPECT_TRUE(drawSkipped());
  }
  EXPECT_FALSE(drawSkipped());
  {
    SScopedEvent shadows("shadows");
    // The same scope on its own is not governed, so the nested case above owed its result to
    // "water".
    EXPECT_FALSE(drawSkipped());
  }
}

TEST_F(EngineDebuggerViews, Command21AnswersTheScopeNamesInNameOrderAnd20DropsUnknownOnes) {
  // Scope names are met only while the view filters by scope.
  { SScopedEvent early("early"); }
  // "water" is opened twice and listed once. "early" was opened while the default view did not
  // filter, so it is missing from the three names below.
  meetScopes({"water", "Sky", "shadows", "water"});
  std::vector<Frame> sent = send(21);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].type, 63u);
  PacketReader reader(sent[0].body.data(), u32(sent[0].body.size()));
  EXPECT_EQ(reader.ReadUInt32(), 3u);
  // The order is by character code, in which capitals come before small letters: "Sky" precedes
  // "shadows".
  EXPECT_EQ(reader.ReadString(), "Sky");
  EXPECT_EQ(reader.ReadString(), "shadows");
  EXPECT_EQ(reader.ReadString(), "water");
  EXPECT_EQ(reader.Available(), 0u);

  // Unknown names, of any length, are dropped; a count past the names the
  // body holds reads the ones there are.
  std::vector<u8> body;
  // The last word announces 1000 names while four follow. Reading has to stop at the end of the
  // body.
  putWords(body, {0, 0, 0, 0, 0, 0, 1000000, 1, 1000});
  for (const std::string& name : {std::string("water"), std::string("early"), std::string(5000, 'x'), std::string("Sky")})
    putText(body, name);
  send(20, body);
  // Of the four names sent, two were met before. "early" and the 5000 letters are unknown and
  // leave no trace in the view.
  EXPECT_EQ(debugger.getDefaultView().scopes, (std::set<std::string>{"Sky", "water"}));
  EXPECT_TRUE(debugger.getDefaultView().filterByScope);
  // Names sent by a client do not join the met ones: there are still three.
  EXPECT_EQ(debugger.getScopeNames().size(), 3u);
}

// What packet 64 says of one view.
struct STimedView {
  std::string name;
  u64 duration = 0;
  bool noDraw = false, noRaster = false, noTextureFetch = false;
  u32 firstDraw = 0, lastDraw = 0;
  bool filterByScope = false;
};

// After its name and the closing zero a record takes 20 bytes: 8 of duration, 3 switches, two
// words of range and the filter flag. The repeat count is handed back through the reference.
std::vector<STimedView> readTimings(const Frame& frame, u32& repeats) {
  PacketReader reader(frame.body.data(), u32(frame.body.size()));
  repeats = reader.ReadUInt32();
  const u32 count = reader.ReadUInt32();
  std::vector<STimedView> views;
  // The second condition ends the loop when the body runs out, so a count that is too large gives
  // a short list instead of many empty views.
  for (u32 i = 0; i < count && reader.Available() > 0; ++i) {
    STimedView view;
    view.name = reader.ReadString();
    u8 duration[8];
    reader.Read(duration, 8);
    // The low byte comes first, so the loop starts at the high end. For 1000 the bytes are E8 03
    // and six zeros: after byte 1 the value is 3, and 3 * 256 + 232 is 1000.
    for (int b = 7; b >= 0; --b) view.duration = (view.duration << 8) | duration[b];
    view.noDraw = reader.ReadUInt8() != 0;
    view.noRaster = reader.ReadUInt8() != 0;
    view.noTextureFetch = reader.ReadUInt8() != 0;
    view.firstDraw = reader.ReadUInt32();
    view.lastDraw = reader.ReadUInt32();
    view.filterByScope = reader.ReadUInt8() != 0;
    views.push_back(view);
  }
  EXPECT_EQ(reader.Available(), 0u);
  return views;
}

// The experiments of the list in build order: name, switches, scope.
struct SExperiment {
  std::string name;
  bool noDraw, noRaster, noTextureFetch;
  bool byScope;
};

// Gives 4 experiments plus 3 for each scope. With 8 repeats that is 32 views for no scope and (4 +
// 3 * 3) * 8 = 104 for three. The scopes have to be passed in name order, which is the order the
// debugger builds them in.
std::vector<SExperiment> expectedExperiments(const std::vector<std::string>& scopes) {
  std::vector<SExperiment> experiments = {{"[All]", false, false, false, false},
                                          {"[All-draw]", true, false, false, false},
                                          {"[All-raster]", false, true, false, false},
                                          {"[All-textureFetch]", false, false, true, false}};
  for (const std::string& scope : scopes) {
    experiments.push_back({scope, true, false, false, true});
    experiments.push_back({scope, false, true, false, true});
    experiments.push_back({scope, false, false, true, true});
  }
  return experiments;
}

TEST_F(EngineDebuggerViews, Command22TimesOneFrameAViewWithTheClockStoppedAndSendsTheListInBuildOrder) {
  const struct {
    u32 withScopes;
    std::vector<std::string> scopes;
    size_t views;
  } cases[] = {{0, {}, 32}, {1, {"alpha", "beta", "gamma"}, 104}};
  meetScopes({"gamma", "alpha", "beta"});
  // Turns the scope filter off again. The names already met stay known, which the second case
  // needs.
  send(20, defaultViewBody(0, false, false, false, 0, 1000000, false));
  for (const auto& c : cases) {
    // With 0 the scope views are left out although three names are known by now.
    send(22, words({c.withScopes}));
    ASSERT_EQ(debugger.getViews().size(), c.views);
    // The index is already 0 while the default view is still current. The first timed view takes
    // over with the next Update.
    EXPECT_EQ(debugger.getViewTimingIndex(), 0);
    EXPECT_EQ(os::getSpeed(), 0.0f);
    // The frame after the command closes the default view's span; each
    // following frame is one view's.
    for (size_t frame = 0; frame < c.views; ++frame) {
      nextFrame();
      // Compares addresses: eight neighbours share a name and switches, so equal contents would
      // not show which view is current.
      EXPECT_EQ(&debugger.getCurrentView(), &debugger.getViews()[frame]);
      EXPECT_EQ(os::getSpeed(), 0.0f);
    }
    // The last view is current but its span is still open, so nothing may have been sent yet. It
    // takes one Update more than there are views.
    EXPECT_TRUE(drain().empty());
    nextFrame();
    const std::vector<Frame> sent = drain();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, 64u);
    EXPECT_EQ(&debugger.getCurrentView(), &debugger.getDefaultView());
    EXPECT_EQ(debugger.getViewTimingIndex(), -1);
    // The speed is back at 1 and the index at -1, so the next case starts from the same state.
    EXPECT_EQ(os::getSpeed(), 1.0f);

    u32 repeats = 0;
    const std::vector<STimedView> timed = readTimings(sent[0], repeats);
    EXPECT_EQ(repeats, 8u);
    ASSERT_EQ(timed.size(), c.views);
    const std::vector<SExperiment> experiments = expectedExperiments(c.scopes);
    for (size_t i = 0; i < timed.size(); ++i) {
      // The repeats of an experiment stand side by side: views 0 to 7 are "[All]", 8 to 15 are
      // "[All-draw]", and so on.
      const SExperiment& expected = experiments[i / 8];
      EXPECT_EQ(timed[i].name, expected.name) << i;
      EXPECT_EQ(timed[i].duration, 1000u) << i;
      EXPECT_EQ(timed[i].noDraw, expected.noDraw) << i;
      EXPECT_EQ(timed[i].noRaster, expected.noRaster) << i;
      EXPECT_EQ(timed[i].noTextureFetch, expected.noTextureFetch) << i;
      EXPECT_EQ(timed[i].firstDraw, 0u) << i;
      EXPECT_EQ(timed[i].lastDraw, 1000000u) << i;
      EXPECT_EQ(timed[i].filterByScope, expected.byScope) << i;
      // The packet tells that a view filters but not by which names, so the names are read from
      // the debugger's list, which is still there after the run.
      if (expected.byScope)
        EXPECT_EQ(debugger.getViews()[i].scopes, (std::set<std::string>{expected.name})) << i;
    }
  }
}

TEST_F(EngineDebuggerViews, ATimedViewGovernsTheDrawsOfItsFrame) {
  send(22, words({0}));
  nextFrame();  // the first "[All]" view
  // Moves from view 0 to view 8, the first repeat of the second experiment. The next eight frames
  // lead to view 16.
  for (int frame = 0; frame < 8; ++frame) nextFrame();
  ASSERT_EQ(debugger.getCurrentView().name, "[All-draw]");
  EXPECT_TRUE(drawSkipped());
  for (int frame = 0; frame < 8; ++frame) nextFrame();
  ASSERT_EQ(debugger.getCurrentView().name, "[All-raster]");
  const SScopedEvent draw(EDE_DRAW_IMPL);
  EXPECT_EQ(switchesNow(), (SDrawSwitches{false, true, false}));
}

TEST_F(EngineDebuggerViews, Command22WhileTimingReturnsToTheDefaultViewFirstThenRebuilds) {
  send(22, words({0}));
  // The first frame makes view 0 current, so three frames lead to view 2.
  for (int frame = 0; frame < 3; ++frame) nextFrame();
  ASSERT_EQ(&debugger.getCurrentView(), &debugger.getViews()[2]);
  send(22, words({0}));
  EXPECT_EQ(&debugger.getCurrentView(), &debugger.getDefaultView());
  // The view the draws go by has changed too, without waiting for an Update.
  EXPECT_EQ(getActiveView(), &debugger.getDefaultView());
  EXPECT_EQ(debugger.getViewTimingIndex(), 0);
  // The list is replaced and not added to, otherwise it would hold 64 views.
  ASSERT_EQ(debugger.getViews().size(), 32u);
  // The rebuilt list is timed whole: 32 frames, then its packet.
  for (int frame = 0; frame < 32; ++frame) nextFrame();
  EXPECT_TRUE(drain().empty());
  nextFrame();
  const std::vector<Frame> sent = drain();
  ASSERT_EQ(sent.size(), 1u);
  u32 repeats = 0;
  const std::vector<STimedView> timed = readTimings(sent[0], repeats);
  ASSERT_EQ(timed.size(), 32u);
  // A span carried over from the interrupted run would show here as another duration.
  for (const STimedView& view : timed) EXPECT_EQ(view.duration, 1000u) << view.name;
}

TEST_F(EngineDebuggerViews, WithoutAClientNoViewIsApplied) {
  send(20, defaultViewBody(0, true, false, false, 0, 1000000, false));
  nextFrame();
  EXPECT_TRUE(switchesNow().noDraw);
  client.Close();
  // The debugger notices the closed connection with some delay, so the test polls until recording
  // has stopped.
  ASSERT_TRUE(tbx_test::PollUntil([this] { return !debugger.isRecording(); }));
  EXPECT_EQ(getViewOptions(), nullptr);
  // A later frame does not bring back the view the client had sent.
  nextFrame();
  EXPECT_EQ(getViewOptions(), nullptr);
  EXPECT_EQ(getShaderVariantSelector(), 0u);
}

TEST(EngineDebuggerViewsAlone, ADebuggerThatGoesLeavesTheDriverNoViewAndTheCameraItsOwn) {
  {
    // The inner block ends the debugger's life before the checks that follow it. Inside it the
    // debugger is declared last, so it goes while the client is still connected.
    tbx_test::DebuggerSockets sockets;
    tbx_test::DebuggerClient client;
    CDebugger debugger;
    debugger.init(nullptr);
    tbx::debugger::Debugger::GetInstance()->CompleteHandshake();
    std::vector<u8> camera;
    // The words are an ignored 0, enabled and follow, then sixteen zeros for the matrix. Nothing
    // is rendered here, so its contents do not matter.
    putWords(camera, {0, 1, 1});
    for (u32 i = 0; i < 16; ++i) putWords(camera, {0});
    tbx_test::Exchange(client, {tbx_test::MakeFrame("ORVANE", 20, defaultViewBody(4, true, false, false, 0, 9, false)),
                                tbx_test::MakeFrame("ORVANE", 24, camera)});
    debugger.Update();
    // These three make sure there is something to clear. Without them the checks after the block
    // could pass on state that was never set.
    ASSERT_NE(getViewOptions(), nullptr);
    ASSERT_EQ(getShaderVariantSelector(), 4u);
    ASSERT_TRUE(getCameraOverride().enabled);
  }
  EXPECT_EQ(getViewOptions(), nullptr);
  EXPECT_EQ(getActiveView(), nullptr);
  EXPECT_EQ(getShaderVariantSelector(), 0u);
  EXPECT_EQ(getDebugViewState().mode, 0u);
  EXPECT_FALSE(getCameraOverride().enabled);
}

TEST_F(EngineDebuggerViews, AViewModeIsTheShaderVariantAndTheDebugViewOfTheDrawsItGoverns) {
  for (u32 mode : {1u, 2u, 3u, 4u, 5u}) {
    // The range 1 to 1 leaves the first draw of the frame alone and governs the second.
    send(20, defaultViewBody(mode, false, false, false, 1, 1, false));
    nextFrame();
    { SScopedEvent first(EDE_DRAW_IMPL); }
    EXPECT_EQ(getShaderVariantSelector(), 0u) << mode;
    EXPECT_EQ(getDebugViewState().mode, 0u) << mode;
    { SScopedEvent second(EDE_DRAW_IMPL); }
    // The draw event has already closed. What it set remains readable until something else changes
    // it.
    EXPECT_EQ(getShaderVariantSelector(), mode);
    EXPECT_EQ(getDebugViewState().mode, mode);
  }
  send(20, defaultViewBody(0, false, false, false, 0, 1000000, false));
  nextFrame();
  EXPECT_EQ(getShaderVariantSelector(), 0u);
  EXPECT_EQ(getDebugViewState().mode, 0u);
}

// ---- the camera override ----

std::vector<u8> cameraBody(bool enabled, bool follow, const core::matrix4& matrix) {
  std::vector<u8> body;
  putWords(body, {0, enabled, follow});
  for (u32 i = 0; i < 16; ++i) {
    u32 bits;
    // Copies the bit pattern and does not convert the number: 2.0f travels as 0x40000000, not as
    // 2.
    std::memcpy(&bits, &matrix[i], sizeof bits);
    putWords(body, {bits});
  }
  return body;
}

// R[4r + c] = sum over k of x[4r + k] * o[4k + c].
core::matrix4 combined(const core::matrix4& x, const core::matrix4& o) {
  // The camera's matrix stands on the left and the client's on the right. For element 12 this
  // gives x[12] * o[0] + x[13] * o[4] + x[14] * o[8] + x[15] * o[12].
  core::matrix4 result;
  for (u32 r = 0; r < 4; ++r)
    for (u32 c = 0; c < 4; ++c) {
      f32 sum = 0.0f;
      for (u32 k = 0; k < 4; ++k) sum += x[4 * r + k] * o[4 * k + c];
      result[4 * r + c] = sum;
    }
  return result;
}

class EngineDebuggerCamera : public EngineDebuggerViews {
 protected:
  void SetUp() override {
    EngineDebuggerViews::SetUp();
    scene->getRootSceneNode()->addChild(camera.get());
    scene->setActiveCamera(camera);
    camera->setPosition(core::vector3df(0.0f, 2.0f, -10.0f));
    camera->setTarget(core::vector3df(0.0f, 0.0f, 0.0f));
    // A shift in elements 12 and 13 and a factor in element 0. An override that was left out or
    // multiplied the other way round gives a different matrix.
    offset[12] = 3.0f;
    offset[13] = -1.0f;
    offset[0] = 2.0f;
  }
  void TearDown() override {
    camera->remove();
    EngineDebuggerViews::TearDown();
  }
  // The view the camera hands the driver in its render step.
  core::matrix4 renderedView() {
    // The order matters: the position goes into the absolute transformation, the view is built
    // from that, and render passes the view on. A camera moved since the last call shows its new
    // view after all three.
    camera->updateAbsoluteTransformation();
    camera->updateViewAndFrustum();
    camera->render(nullptr);
    // The override acts on what render gives the driver. The camera's own getViewMatrix stays as
    // it was, so tests can compare the two.
    return driver->getTransform(1);
  }

  scene::CSceneManagerPtr scene{new scene::CSceneManager(nullptr, driver.get())};
  scene::CCameraSceneNodePtr camera{new scene::CCameraSceneNode()};
  core::matrix4 offset;
};

TEST_F(EngineDebuggerCamera, TheOverrideCombinesTheCameraViewWithTheClientMatrix) {
  const core::matrix4 own = renderedView();
  EXPECT_EQ(own, camera->getViewMatrix());
  send(24, cameraBody(true, true, offset));
  EXPECT_EQ(renderedView(), combined(camera->getViewMatrix(), offset));
  // Following, the override moves with the camera.
  camera->setPosition(core::vector3df(5.0f, 2.0f, -10.0f));
  // Rendered into a variable first. The order in which arguments are evaluated is not fixed, and
  // getViewMatrix must be read after the moved camera has been updated.
  const core::matrix4 moved = renderedView();
  EXPECT_EQ(moved, combined(camera->getViewMatrix(), offset));
  EXPECT_NE(moved, combined(own, offset));
  // With enabled off the override ends, although follow is still set.
  send(24, cameraBody(false, true, offset));
  EXPECT_EQ(renderedView(), camera->getViewMatrix());
}

TEST_F(EngineDebuggerCamera, WithFollowOffMovingTheCameraDoesNotChangeTheView) {
  send(24, cameraBody(true, true, offset));
  // A render with follow on is needed before it is switched off, so that there is a view to hold
  // on to.
  renderedView();
  const core::matrix4 before = camera->getViewMatrix();
  send(24, cameraBody(true, false, offset));
  camera->setPosition(core::vector3df(-4.0f, 8.0f, 3.0f));
  camera->setTarget(core::vector3df(1.0f, 0.0f, 1.0f));
  const core::matrix4 view = renderedView();
  // Shows that the camera itself did move, so the match below can come from the saved view alone.
  EXPECT_NE(camera->getViewMatrix(), before);
  EXPECT_EQ(view, combined(before, offset));
  // What is saved is the camera's view without the offset. Saving the product would apply the
  // offset again in each render.
  EXPECT_EQ(getCameraOverride().savedView, before);
}

TEST_F(EngineDebuggerCamera, AClientThatGoesTakesItsOverrideWithIt) {
  send(24, cameraBody(true, true, offset));
  client.Close();
  ASSERT_TRUE(tbx_test::PollUntil([this] { return !debugger.isRecording(); }));
  EXPECT_EQ(renderedView(), camera->getViewMatrix());
}

// ---- the shader tools ----

constexpr const char* RENAMING_SHADER_XML =
    "<?xml version=\"1.0\"?>\n"
    "<attributes>\n"
    "  <string name=\"Name\" value=\"renamed\" />\n"
    "  <group name=\"Stage 0\"><int name=\"ParameterCount\" value=\"0\" /></group>\n"
    "  <group name=\"Stage 1\"><int name=\"ParameterCount\" value=\"0\" /></group>\n"
    "  <bool name=\"HasDiscard\" value=\"true\" />\n"
    "</attributes>\n";

std::vector<u8> shaderXmlBody(u32 id, const char* xml) {
  std::vector<u8> body;
  putWords(body, {id});
  putText(body, xml);
  return body;
}

TEST_F(EngineDebuggerViews, Command26LoadsTheShaderAttributesOfTheClientText) {
  video::ICodeShaderManager& shaders = *driver->getShaderManager();
  const video::IShaderPtr shader = video::test::makeShader(driver.get(), shaders.getNextShaderId(), "lamp", {});
  // Command 26 finds the shader by its id in the manager, so it has to be added there first.
  shaders.addShader(shader);
  ASSERT_FALSE(shader->hasDiscard());
  // An id of no shader changes nothing; ids keep their low 16 bits.
  EXPECT_TRUE(send(26, shaderXmlBody(u32(shader->getID()) + 1, RENAMING_SHADER_XML)).empty());
  EXPECT_STREQ(shader->getName(), "lamp");
  // 0x10000 plus the id differs from the id in the bits above the low 16, which are dropped, so
  // this reaches the same shader.
  EXPECT_TRUE(send(26, shaderXmlBody(0x10000u + shader->getID(), RENAMING_SHADER_XML)).empty());
  EXPECT_STREQ(shader->getName(), "renamed");
  EXPECT_TRUE(shader->hasDiscard());
}

TEST_F(EngineDebuggerViews, ShaderToolsDoNothingOnADriverWithoutShaders) {
  const boost::intrusive_ptr<video::CNullDriver> plain(new video::CNullDriver(nullptr));
  debugger.useEngine(plain.get(), nullptr);
  video::ICodeShaderManager& shaders = *plain->getShaderManager();
  const video::IShaderPtr shader = video::test::makeShader(plain.get(), shaders.getNextShaderId(), "lamp", {});
  shaders.addShader(shader);
  // The same text renames the shader in the test above, so it is the driver that makes the
  // difference.
  EXPECT_TRUE(send(26, shaderXmlBody(shader->getID(), RENAMING_SHADER_XML)).empty());
  EXPECT_STREQ(shader->getName(), "lamp");
  std::vector<u8> body;
  putWords(body, {7});
  putText(body, "GLSL ES Fragment");
  putText(body, "void main() { gl_FragColor = vec4(1.0); }");
  EXPECT_TRUE(send(28, body).empty());
  // The plain driver ends with this test body, while TearDown still calls Update. The debugger
  // must point at the fixture's driver again by then.
  debugger.useEngine(driver.get(), nullptr);
}

TEST_F(EngineDebuggerViews, Command28AnswersNothingForAnUnknownProfile) {
  std::vector<u8> body;
  putWords(body, {7});
  putText(body, "ps_9_9");
  putText(body, "void main() {}");
  // No reply at all is expected, not even one that reports an error.
  EXPECT_TRUE(send(28, body).empty());
  // Nor for a known one on a driver whose shader manager has no compiler.
  std::vector<u8> known;
  putWords(known, {7});
  putText(known, "vs_2_0");
  putText(known, "void main() {}");
  EXPECT_TRUE(send(28, known).empty());
}

}  // namespace engine_debugger_views_test
