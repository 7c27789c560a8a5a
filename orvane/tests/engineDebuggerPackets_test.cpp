// What the engine debugger "ORVANE" sends about the engine, as a loopback
// client on the null driver sees it: the render state of a captured event
// and the details asked for as XML attribute documents, the pass
// descriptions of the cost views, the screenshots of a break, the scope
// depth of the selected scopes and how a frame fares with slow or extra
// clients.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <future>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "../../tbx/tests/debuggerClient.h"
#include "materialRendererTestSupport.h"
#include "orvane/debugger/CDebugger.h"
#include "orvane/debugger/CGPUAnalyzer.h"
#include "orvane/io/CAttributes.h"
#include "orvane/scene/CDynamicBufferPool.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CPrimitiveStream.h"
#include "orvane/video/CVertexStreams.h"
#include "orvane/video/IBuffer.h"
#include "orvane/video/SLight.h"
#include "platform/sockets.h"
#include "tbx/debugger/common.h"
#include "tbx/debugger/debugger.h"
#include "tbx/io/perfCounters.h"

namespace engine_debugger_packets_test {

using namespace orvane;
using namespace orvane::debugger;
using namespace orvane::video;
using tbx::debugger::PacketReader;
using tbx_test::Frame;

// Command bodies and expected answer bodies both go through this one helper, so a comparison of
// bytes compares like with like.
constexpr auto& words = tbx_test::Words;

// Builds the five-word body of command 3. The scale travels as the bit pattern of the float, so
// 1.0f goes out as 0x3F800000; converting it to u32 by value would send 1 instead.
std::vector<u8> captureBody(u32 breakAtEnd, u32 drawMode, u32 stateMode, f32 scale = 1.0f) {
  u32 bits;
  std::memcpy(&bits, &scale, sizeof bits);
  return words({1, breakAtEnd, drawMode, stateMode, bits});
}

// The text of a UTF-16 little-endian document after its byte-order mark;
// the tests' documents are ASCII.
std::string textOf(const std::vector<u8>& body) {
  // The loop starts at 2 to step over the byte-order mark and takes one byte pair per character,
  // so FF FE 3C 00 gives "<". A pair with a non-zero high byte becomes '?', and a lone last byte
  // is dropped without notice.
  std::string text;
  for (size_t i = 2; i + 1 < body.size(); i += 2) text.push_back(body[i + 1] == 0 ? char(body[i]) : '?');
  return text;
}

// Packets of any other module are raised by 1000 so one list can show both kinds in order of
// arrival: 1006 is type 6 of a module that is not ORVANE.
std::vector<u32> typesOf(const std::vector<Frame>& frames) {
  std::vector<u32> types;
  for (const Frame& frame : frames) types.push_back(frame.module == "ORVANE" ? frame.type : 1000 + frame.type);
  return types;
}

// A debugger reading a driver, whose loopback client completed the
// handshake; a break's call stack carries no frames (resolving this large
// program's symbols is slow, and the texts are what is checked).
class CLoopbackDebugger {
 public:
  explicit CLoopbackDebugger(IVideoDriver* driver) {
    debugger.init(nullptr);
    debugger.useEngine(driver, nullptr);
    tbx::debugger::Debugger::GetInstance()->CompleteHandshake();
    common->SetCaptureFunction(nullptr);
  }
  // The last Update runs while client and debugger still exist, since members are destroyed after
  // this body. The capture function belongs to a shared instance, so it has to be put back for
  // whatever runs next.
  ~CLoopbackDebugger() {
    debugger.Update();
    common->SetCaptureFunction(savedCapture);
  }
  // A copy would run the destructor's restore a second time.
  CLoopbackDebugger(const CLoopbackDebugger&) = delete;
  CLoopbackDebugger& operator=(const CLoopbackDebugger&) = delete;

  // The command's answer, after whatever was sent before it.
  std::vector<Frame> send(u32 command, const std::vector<u8>& body = {}) {
    // One exchange sends the frame and collects what the client received, so packets still waiting
    // from earlier steps come first in the result. Tests that need just the answer call drain
    // beforehand.
    return tbx_test::Exchange(client, {tbx_test::MakeFrame("ORVANE", command, body)});
  }
  std::vector<Frame> drain() { return tbx_test::Exchange(client, {}); }

  // Declaration order matters: the sockets are built before client and debugger and destroyed
  // after them.
  tbx_test::DebuggerSockets sockets;
  tbx_test::DebuggerClient client;
  CDebugger debugger;
  tbx::debugger::CommonModule* common = tbx::debugger::CommonModule::GetInstance();
  // Read by the member initialiser, which runs before the constructor body sets the function to
  // null. Reading it in the body after that call would save null and lose the original.
  tbx::debugger::CommonModule::CaptureFunction savedCapture = common->GetCaptureFunction();
};

// A null driver with shaders and renderers, two light slots and an 8 x 4
// window, read by a debugger with a client.
class EngineDebuggerPackets : public video::test::CRendererTest {
 protected:
  // The analysis tests below count on this size: their viewport values are 8 and 4, and their
  // blank image is 8 * 4 * 4 = 128 bytes.
  EngineDebuggerPackets() { driver->onResize(core::dimension2d<s32>(8, 4)); }

  std::vector<Frame> send(u32 command, const std::vector<u8>& body = {}) { return link.send(command, body); }
  std::vector<Frame> drain() { return link.drain(); }

  // A renderer with one two-pass technique "lit" and an empty 2D texture
  // parameter, and a material of it made current.
  CMaterialPtr useTwoPassMaterial() {
    // The technique table names its first shader by id, so the next free id is fetched before the
    // renderer is defined.
    const u16 firstShader = driver->getShaderManager()->getNextShaderId();
    renderer = video::test::defineRenderer(driver.get(), "twoPass", nullptr, {{"lit", 2, firstShader}},
                                    {{"diffuseMap", ESPT_TEXTURE, ESPVT_SAMPLER_2D}});
    EXPECT_TRUE(renderer);
    // The fatal ASSERT macros need a function returning void, so this returns null and the
    // caller's ASSERT_TRUE ends the test.
    if (!renderer) return nullptr;
    CMaterialPtr material = CMaterial::allocate(renderer, "stone");
    driver->setMaterial(material);
    EXPECT_EQ(driver->getCurrentMaterial(), material);
    return material;
  }

  // The driver comes from the base class, which is constructed before this member and destroyed
  // after it, so the debugger has a driver for its whole life.
  CLoopbackDebugger link{driver.get()};
  CDebugger& debugger = link.debugger;
  // Kept in the fixture so that tests can ask for the id after useTwoPassMaterial has returned.
  CMaterialRendererPtr renderer;
};

// Every XML body is a whole UTF-16 document: the byte-order mark and "<?"
// first, the line break after the closing tag last, no terminator.
void expectDocument(const Frame& frame) {
  const std::vector<u8>& body = frame.body;
  // Checked first because the comparison below takes six bytes from the start. A failed ASSERT
  // leaves just this helper; the calling test carries on.
  ASSERT_GE(body.size(), 10u) << frame.type;
  EXPECT_EQ(std::vector<u8>(body.begin(), body.begin() + 6), (std::vector<u8>{0xFF, 0xFE, 0x3C, 0x00, 0x3F, 0x00}))
      << frame.type;
  const std::string text = textOf(body);
  EXPECT_TRUE(text.starts_with("<?xml version=\"1.0\"?>\r\n")) << text;
  EXPECT_TRUE(text.ends_with("</attributes>\r\n")) << frame.type << ": " << text;
  // textOf ignores an odd last byte, so a body cut in the middle of a character would pass the
  // text checks above and is caught here.
  EXPECT_EQ(body.size() % 2, 0u);
}

TEST_F(EngineDebuggerPackets, AStateCaptureWithoutAMaterialSendsTheDriverAndAnEmptyLightDocument) {
  send(3, captureBody(0, 0, 2));
  { SScopedEvent run(EDE_RUN); }
  const std::vector<Frame> sent = drain();
  ASSERT_EQ(typesOf(sent), (std::vector<u32>{44, 56, 49, 55}));
  // The XML documents begin at index 2, behind packets 44 and 56.
  for (size_t i = 2; i < 4; ++i) expectDocument(sent[i]);
  EXPECT_NE(textOf(sent[2].body).find("Matrices"), std::string::npos);
  // No lights: the element holds nothing.
  const std::string lights = textOf(sent[3].body);
  const size_t open = lights.find("<attributes>");
  ASSERT_NE(open, std::string::npos) << lights;
  // 12 is the length of "<attributes>", so the cut begins right behind the opening tag and ends
  // before the closing one.
  const std::string inside = lights.substr(open + 12, lights.find("</attributes>") - open - 12);
  // npos means that no character other than white space was found, which also holds for an empty
  // string.
  EXPECT_EQ(inside.find_first_not_of(" \t\r\n"), std::string::npos) << lights;
}

TEST_F(EngineDebuggerPackets, AStateCaptureWithAMaterialDescribesItsPassesTheMaterialAndEachLight) {
  ASSERT_TRUE(useTwoPassMaterial());
  driver->addDynamicLight(new SLight());
  driver->addDynamicLight(new SLight());
  send(3, captureBody(0, 0, 2));
  { SScopedEvent run(EDE_RUN); }
  const std::vector<Frame> sent = drain();
  // Compared with a capture without a material, 50 and 51 are added between 49 and 55: the
  // technique with its passes, then the material itself.
  ASSERT_EQ(typesOf(sent), (std::vector<u32>{44, 56, 49, 50, 51, 55}));
  for (size_t i = 2; i < sent.size(); ++i) expectDocument(sent[i]);

  const std::string technique = textOf(sent[3].body);
  const size_t lit = technique.find("\"lit\"");
  // The quotes are part of the search, so the whole attribute value has to match and not a longer
  // name that contains it.
  const size_t pass0 = technique.find("\"Pass 0\"");
  const size_t pass1 = technique.find("\"Pass 1\"");
  ASSERT_NE(lit, std::string::npos) << technique;
  ASSERT_NE(pass0, std::string::npos) << technique;
  ASSERT_NE(pass1, std::string::npos) << technique;
  EXPECT_LT(lit, pass0);
  EXPECT_LT(pass0, pass1);
  EXPECT_NE(technique.find("Render States"), std::string::npos);

  // The empty sampler names the not-found placeholder of its kind.
  const std::string material = textOf(sent[4].body);
  EXPECT_NE(material.find("stone"), std::string::npos) << material;
  EXPECT_NE(material.find("orvane::texture-not-found-2d"), std::string::npos) << material;

  const std::string lights = textOf(sent[5].body);
  const size_t light0 = lights.find("\"Light 0\"");
  const size_t light1 = lights.find("\"Light 1\"");
  ASSERT_NE(light0, std::string::npos) << lights;
  ASSERT_NE(light1, std::string::npos) << lights;
  EXPECT_LT(light0, light1);
  EXPECT_NE(lights.find("DiffuseColor"), std::string::npos);
}

TEST_F(EngineDebuggerPackets, DetailCommandsDescribeTheRendererOrShaderOfAnIdAndNothingForAnUnknownOne) {
  ASSERT_TRUE(useTwoPassMaterial());
  const u16 rendererId = renderer->getID();
  // Command 14 takes a renderer id and is answered by packet 60; command 16 below takes a shader
  // id and is answered by packet 62.
  std::vector<Frame> sent = send(14, words({rendererId}));
  ASSERT_EQ(typesOf(sent), (std::vector<u32>{60}));
  expectDocument(sent[0]);
  EXPECT_NE(textOf(sent[0].body).find("twoPass"), std::string::npos);
  // Ids keep their low 16 bits.
  EXPECT_EQ(typesOf(send(14, words({0x10000u + rendererId}))), (std::vector<u32>{60}));

  sent = send(16, words({pink->getID()}));
  ASSERT_EQ(typesOf(sent), (std::vector<u32>{62}));
  expectDocument(sent[0]);
  EXPECT_NE(textOf(sent[0].body).find("ShaderId"), std::string::npos);

  // An id that nothing has gives no packet at all, not an empty document.
  EXPECT_TRUE(send(14, words({0xFFFE})).empty());
  EXPECT_TRUE(send(16, words({0xFFFE})).empty());
  // The packet lock is free again: another thread can take it.
  std::future<void> other = std::async(std::launch::async, [this] {
    // The call is made for its locking. It has to come from another thread, because a lock that
    // its owner may take again would let this thread through even if a command had left it held.
    debugger.registerBuffer(nullptr);
    (void)debugger.getRegisteredBufferCount();
  });
  // With launch::async the task has its own thread, so the status can be ready or timeout but not
  // deferred. The limit turns a lock that is still held into a failed check.
  EXPECT_EQ(other.wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

// ---- pass descriptions ----

// The pass-description groups of a packet 72 or 76, in order.
std::vector<std::string> groupsOf(const Frame& frame) {
  const std::string text = textOf(frame.body);
  std::vector<std::string> names;
  // Takes each quoted string that starts with R and keeps those with both a capital T and a
  // capital P. "R12T0P1" stays, while "Render States" has neither letter and is dropped.
  for (size_t at = text.find("\"R"); at != std::string::npos; at = text.find("\"R", at + 1)) {
    const size_t end = text.find('"', at + 1);
    const std::string name = text.substr(at + 1, end - at - 1);
    if (name.find('T') != std::string::npos && name.find('P') != std::string::npos) names.push_back(name);
  }
  return names;
}

TEST_F(EngineDebuggerPackets, ANewPassIsDescribedOnceAndNeverAgainOnceCosted) {
  ASSERT_TRUE(useTwoPassMaterial());
  const u16 id = renderer->getID();
  const u32 key = CDebugger::makeMaterialKey(id, 0, 1);
  // The key stands twice in the first call and is sent again in a second one, so the single packet
  // with a single group shows that repeats are filtered within a call and between calls.
  const u32 keys[] = {key, key};
  debugger.sendPassDescriptions(keys, 2);
  debugger.sendPassDescriptions(keys, 1);
  std::vector<Frame> sent = drain();
  ASSERT_EQ(typesOf(sent), (std::vector<u32>{76}));
  expectDocument(sent[0]);
  EXPECT_EQ(groupsOf(sent[0]), (std::vector<std::string>{"R" + std::to_string(id) + "T0P1"}));
  const std::string text = textOf(sent[0].body);
  for (const char* name : {"\"is_transparent\"", "\"has_discard\"", "\"technique\"", "\"pass\"", "twoPass", "lit"})
    EXPECT_NE(text.find(name), std::string::npos) << name;

  // Costed: nothing more; the other stage is all zero.
  send(38, words({id, 0, 1, 1, 5, 6, 7}));
  // The costs took the key out of the described set, yet the next request still sends nothing. The
  // cost record is therefore enough to keep a pass from being described again.
  EXPECT_FALSE(debugger.isPassDescribed(key));
  debugger.sendPassDescriptions(&key, 1);
  EXPECT_TRUE(drain().empty());
  const SPassCosts* costs = debugger.findPassCosts(key);
  ASSERT_NE(costs, nullptr);
  // The body was renderer, technique, pass, stage and three values, so stage 1 holds 5 + 6 + 7 =
  // 18.
  EXPECT_EQ(costs->stages[1].value0 + costs->stages[1].value1 + costs->stages[1].value2, 18u);
  // The OR of the three values is zero just when each of them is zero.
  EXPECT_EQ(costs->stages[0].value0 | costs->stages[0].value1 | costs->stages[0].value2, 0u);
}

TEST_F(EngineDebuggerPackets, CostsForANeverDescribedPassMakeARecordAndLeaveTheDescribedSetAlone) {
  ASSERT_TRUE(useTwoPassMaterial());
  const u32 key = CDebugger::makeMaterialKey(renderer->getID(), 0, 0);
  // Here the costs arrive before any description. Stage 0 receives 1, 2 and 3, so its value2 is 3.
  send(38, words({renderer->getID(), 0, 0, 0, 1, 2, 3}));
  ASSERT_NE(debugger.findPassCosts(key), nullptr);
  EXPECT_EQ(debugger.findPassCosts(key)->stages[0].value2, 3u);
  EXPECT_FALSE(debugger.isPassDescribed(key));
}

TEST_F(EngineDebuggerPackets, APassOutsideItsTechniqueIsNotDescribedNorAskedAgain) {
  ASSERT_TRUE(useTwoPassMaterial());
  const u16 id = renderer->getID();
  // The renderer has one technique with passes 0 and 1, so pass 2 and technique 1 are the first
  // values out of range.
  struct Case {
    const char* what;
    u32 key;
  } cases[] = {
      {"pass = pass count", CDebugger::makeMaterialKey(id, 0, 2)},
      {"technique = technique count", CDebugger::makeMaterialKey(id, 1, 0)},
      {"no such renderer", CDebugger::makeMaterialKey(0xFFFE, 0, 0)},
  };
  for (const Case& c : cases) {
    debugger.sendPassDescriptions(&c.key, 1);
    EXPECT_TRUE(drain().empty()) << c.what;
    // The key enters the described set although nothing was sent. Without that, a key that can't
    // be resolved would be looked up again at each request.
    EXPECT_TRUE(debugger.isPassDescribed(c.key)) << c.what;
  }
}

TEST_F(EngineDebuggerPackets, Command33DescribesWhatItNamesWithoutFiltering) {
  ASSERT_TRUE(useTwoPassMaterial());
  const u16 id = renderer->getID();
  const u32 key = CDebugger::makeMaterialKey(id, 0, 0);
  debugger.sendPassDescriptions(&key, 1);
  // Takes the first description's packet 76 off the line, so that the answer checked below holds
  // packet 72 alone.
  drain();
  // Described before, named twice, and one that does not exist.
  std::vector<Frame> sent = send(33, words({3, id, 0, 0, id, 0, 1, id, 0, 9}));
  ASSERT_EQ(typesOf(sent), (std::vector<u32>{72}));
  expectDocument(sent[0]);
  const std::string prefix = "R" + std::to_string(id);
  // The body is a count and then triples of renderer, technique and pass. Of the three triples,
  // pass 9 does not exist and leaves no group, and the other two keep their order.
  EXPECT_EQ(groupsOf(sent[0]), (std::vector<std::string>{prefix + "T0P0", prefix + "T0P1"}));
  // A count far beyond the body takes the triples the body holds.
  sent = send(33, words({0xFFFFFFFF, id, 0, 1}));
  ASSERT_EQ(typesOf(sent), (std::vector<u32>{72}));
  EXPECT_EQ(groupsOf(sent[0]), (std::vector<std::string>{prefix + "T0P1"}));
  // No packet goes out when there is nothing to describe, be it a count of 0 or, as in the next
  // check, a renderer that does not exist.
  EXPECT_TRUE(send(33, words({0})).empty());
  EXPECT_TRUE(send(33, words({1, 0xFFFE, 0, 0})).empty());
}

TEST_F(EngineDebuggerPackets, RendererThreeHundredTechniqueTwoPassZeroIsR300T2P0) {
  // Renderers until the next one gets id 300.
  const IShaderPtr shader = this->shader("plain", {{"alpha", ESPT_CONSTANT, ESPVT_FLOAT}});
  u16 last = 0;
  // Stops once an id of 299 has been given out, so that the renderer defined next gets 300. The
  // bound of 400 ends the loop if ids do not advance as expected.
  for (int i = 0; i < 400 && last < 299; ++i) {
    const CMaterialRendererPtr filler = defineWith(("filler" + std::to_string(i)).c_str(), shader);
    ASSERT_TRUE(filler);
    last = filler->getID();
  }
  ASSERT_EQ(last, 299);
  const u16 firstShader = driver->getShaderManager()->getNextShaderId();
  CMaterialRendererPtr three =
      video::test::defineRenderer(driver.get(), "three", nullptr, {{"a", 1, firstShader}, {"b", 1, u16(firstShader + 1)},
                                                            {"c", 1, u16(firstShader + 2)}}, {});
  ASSERT_TRUE(three);
  ASSERT_EQ(three->getID(), 300);
  const u32 key = CDebugger::makeMaterialKey(300, 2, 0);
  // The renderer id fills the low 16 bits, the technique the next 8 and the pass the top 8. 300
  // does not fit in 8 bits, so a key with a narrower renderer field would fail here: 300 + 2 *
  // 65536 = 131372.
  EXPECT_EQ(key, 300u | (2u << 16) | (0u << 24));
  debugger.sendPassDescriptions(&key, 1);
  const std::vector<Frame> sent = drain();
  ASSERT_EQ(typesOf(sent), (std::vector<u32>{76}));
  EXPECT_EQ(groupsOf(sent[0]), (std::vector<std::string>{"R300T2P0"}));
  // The name and "id" carry the full value asked for; the lookup its low 16 bits.
  io::CAttributes attributes(nullptr, true);
  // 0x10000 + 300 is 65836, the number in the group name below. Its low 16 bits are 300, which
  // finds the renderer "three", whose techniques 0 to 2 include the one asked for.
  EXPECT_TRUE(debugger.writePassDescription(attributes, 0x10000 + 300, 2, 0));
  attributes.beginGroup("R65836T2P0");
  EXPECT_EQ(attributes.getAttributeAsInt("id"), 0x10000 + 300);
}

// ---- screenshots ----

// A null driver whose targets hold a known picture: pixel (x, y) is
// (x, y, 7, 255) in colour, 0.5 in depth and 3 in stencil.
class CPictureDriver : public CNullDriver {
 public:
  CPictureDriver() : CNullDriver(nullptr) {}
  // Writes the area row by row without padding, and the lower right corner is not included. The
  // destination must hold four bytes per pixel for colour and depth and one for stencil.
  bool readPixels(const core::rect<s32>& area, u8 format, s32, u32, u32, void* destination) override {
    ++reads;
    u8* out = static_cast<u8*>(destination);
    for (s32 y = area.UpperLeftCorner.Y; y < area.LowerRightCorner.Y; ++y)
      for (s32 x = area.UpperLeftCorner.X; x < area.LowerRightCorner.X; ++x) {
        // Format 15 gets four colour bytes, 61 one stencil byte and any other format a four-byte
        // depth value. Coordinates wrap at 256, so x = 300 is stored as 44.
        if (format == 15) {
          *out++ = u8(x);
          *out++ = u8(y);
          *out++ = 7;
          *out++ = 255;
        } else if (format == 61) {
          *out++ = 3;
        } else {
          const f32 depth = 0.5f;
          std::memcpy(out, &depth, 4);
          out += 4;
        }
      }
    return true;
  }
  int reads = 0;
};

// A decoded screenshot packet. The pixels are held uncompressed whether or not the packet was
// compressed, and are empty if it carried none.
struct Screenshot {
  s32 width = 0;
  s32 height = 0;
  s32 bytesPerPixel = 0;
  bool compressed = false;
  std::vector<u8> pixels;
};

// Reads width, height, bytes per pixel, a compression flag of one byte and then the pixels. The
// caller has to say whether it is a depth packet, as nothing read here tells.
Screenshot readScreenshot(const Frame& frame, bool depth) {
  Screenshot shot;
  PacketReader reader(frame.body.data(), u32(frame.body.size()));
  shot.width = s32(reader.ReadUInt32());
  shot.height = s32(reader.ReadUInt32());
  shot.bytesPerPixel = s32(reader.ReadUInt32());
  // Depth packets carry two more words before the flag. Unless they are skipped, the flag and all
  // pixels would be read from the wrong place.
  if (depth) {
    reader.ReadUInt32();
    reader.ReadUInt32();
  }
  shot.compressed = reader.ReadUInt8() != 0;
  std::vector<u8> rest(reader.Available());
  if (!rest.empty()) reader.Read(rest.data(), u32(rest.size()));
  if (!shot.compressed) {
    shot.pixels = rest;
    return shot;
  }
  // The packet has no field for the unpacked size, so it is worked out from the header: 400 * 300
  // * 4 = 480000 bytes for the half-scale picture.
  uLongf size = uLongf(shot.width) * uLongf(shot.height) * uLongf(shot.bytesPerPixel);
  shot.pixels.resize(size);
  EXPECT_EQ(uncompress(shot.pixels.data(), &size, rest.data(), uLong(rest.size())), Z_OK);
  // uncompress has put the true length in size. Shrinking to it lets a picture that is too short
  // fail the callers' size checks instead of passing with zeros at its end.
  shot.pixels.resize(size);
  return shot;
}

class EngineDebuggerScreenshots : public testing::Test {
 protected:
  EngineDebuggerScreenshots() { driver->onResize(core::dimension2d<s32>(800, 600)); }

  std::vector<Frame> send(u32 command, const std::vector<u8>& body = {}) { return link.send(command, body); }
  // A break at a draw, resumed at once: what the client received.
  std::vector<Frame> breakAtDraw(f32 scale) {
    send(4, {0, 0, 0, 0, 0, 1});
    send(3, captureBody(0, 0, 0, scale));
    // The resume is sent before the draw starts. Client and engine share this thread, so once the
    // draw is waiting in its break nobody would be left to send it.
    link.client.SendFrame("ORVANE", 5);
    { SScopedEvent draw(EDE_DRAW); }
    return link.drain();
  }

  // Declared before link, so it is constructed first and outlives the debugger that reads it.
  boost::intrusive_ptr<CPictureDriver> driver = new CPictureDriver();
  CLoopbackDebugger link{driver.get()};
  CDebugger& debugger = link.debugger;
  tbx::debugger::CommonModule* common = link.common;
};

// The result refers into the caller's vector, so that vector must be a named one that lives on,
// not a temporary.
const Frame& frameOf(const std::vector<Frame>& frames, u32 type) {
  // Static, so the reference returned for a missing packet stays valid after the call.
  static const Frame none;
  for (const Frame& frame : frames)
    if (frame.module == "ORVANE" && frame.type == type) return frame;
  ADD_FAILURE() << "no packet " << type;
  return none;
}

TEST_F(EngineDebuggerScreenshots, HalfScaleOn800By600Gives400By300PixelsOfTheNearestSource) {
  const std::vector<Frame> sent = breakAtDraw(0.5f);
  ASSERT_EQ(typesOf(sent), (std::vector<u32>{44, 43, 46, 47, 48, 1006}));
  const Screenshot colour = readScreenshot(frameOf(sent, 46), false);
  EXPECT_TRUE(colour.compressed);
  EXPECT_EQ(colour.width, 400);
  EXPECT_EQ(colour.height, 300);
  EXPECT_EQ(colour.bytesPerPixel, 4);
  ASSERT_EQ(colour.pixels.size(), 400u * 300u * 4u);
  // Destination (j, k) takes source (2j, 2k).
  for (const auto& [j, k] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{100, 7}, std::pair{399, 299}}) {
    // Rows are 400 pixels wide after scaling. The last sample (399, 299) starts at byte (299 * 400
    // + 399) * 4 = 479996 and comes from source (798, 598), whose stored bytes are 30 and 86.
    const u8* pixel = &colour.pixels[(size_t(k) * 400 + size_t(j)) * 4];
    EXPECT_EQ(pixel[0], u8(2 * j)) << j << "," << k;
    EXPECT_EQ(pixel[1], u8(2 * k)) << j << "," << k;
    EXPECT_EQ(pixel[2], 7);
  }
  const Screenshot depth = readScreenshot(frameOf(sent, 47), true);
  EXPECT_EQ(depth.width, 400);
  ASSERT_EQ(depth.pixels.size(), 400u * 300u * 4u);
  f32 value = 0.0f;
  // The pixels are plain bytes, so the float is copied out instead of being read through a cast
  // pointer.
  std::memcpy(&value, depth.pixels.data(), 4);
  EXPECT_EQ(value, 0.5f);
  const Screenshot stencil = readScreenshot(frameOf(sent, 48), false);
  EXPECT_EQ(stencil.bytesPerPixel, 1);
  ASSERT_EQ(stencil.pixels.size(), 400u * 300u);
  EXPECT_EQ(stencil.pixels[1234], 3);
}

TEST_F(EngineDebuggerScreenshots, TheDepthScreenshotIsLeftOutWhenTheViewHasNoInverse) {
  // A matrix of zeros has determinant 0 and so no inverse. Packet 47 then drops out of the list,
  // while colour (46) and stencil (48) are still sent.
  core::matrix4 singular;
  singular.makeZero();
  driver->setTransform(ETS_VIEW, singular);
  EXPECT_EQ(typesOf(breakAtDraw(1.0f)), (std::vector<u32>{44, 43, 46, 48, 1006}));
}

TEST_F(EngineDebuggerScreenshots, Command25SendsTheColourPlaneAndCommonsImagesShowTheLastScreenshots) {
  driver->onResize(core::dimension2d<s32>(6, 2));
  const std::vector<Frame> sent = send(25);
  ASSERT_EQ(typesOf(sent), (std::vector<u32>{66}));
  const Screenshot colour = readScreenshot(sent[0], false);
  ASSERT_EQ(colour.pixels.size(), 6u * 2u * 4u);
  // Byte 20 is the first byte of pixel 5 in row 0, which holds its x.
  EXPECT_EQ(colour.pixels[4 * 5], 5);

  // COMMON's colour image is that picture, uncompressed.
  common->SendImage(false);
  const std::vector<Frame> images = link.drain();
  ASSERT_EQ(typesOf(images), (std::vector<u32>{1007}));
  PacketReader reader(images[0].body.data(), u32(images[0].body.size()));
  // COMMON's image has the same three leading words but no compression flag, so the pixels follow
  // at once and readScreenshot can't be used on it.
  EXPECT_EQ(reader.ReadUInt32(), 6u);
  EXPECT_EQ(reader.ReadUInt32(), 2u);
  EXPECT_EQ(reader.ReadUInt32(), 4u);
  std::vector<u8> pixels(reader.Available());
  reader.Read(pixels.data(), u32(pixels.size()));
  EXPECT_EQ(pixels, colour.pixels);
}

TEST_F(EngineDebuggerScreenshots, AFailedReadSendsAnEmptyImage) {
  // A null driver reads nothing.
  CNullDriverPtr blind = new CNullDriver(nullptr);
  blind->onResize(core::dimension2d<s32>(16, 16));
  debugger.useEngine(blind.get(), nullptr);
  const std::vector<Frame> sent = send(25);
  ASSERT_EQ(typesOf(sent), (std::vector<u32>{66}));
  const Screenshot colour = readScreenshot(sent[0], false);
  // The header still gives the size of the window; just the pixel data is missing.
  EXPECT_EQ(colour.width, 16);
  EXPECT_TRUE(colour.pixels.empty());
  debugger.useEngine(driver.get(), nullptr);
}

// ---- scopes ----

TEST_F(EngineDebuggerPackets, ASelectedScopeSetsTheScopeDepthToZeroAndItsEndRestoresOutside) {
  SDebugView& view = debugger.getDefaultView();
  view.filterByScope = true;
  view.scopes = {"shadows"};
  // -1000000 is the value for being outside the selected scopes.
  EXPECT_EQ(debugger.getCurrentView().scopeDepth, -1000000);
  {
    SScopedEvent shadows("shadows");
    EXPECT_EQ(debugger.getCurrentView().scopeDepth, 0);
    {
      SScopedEvent draw(EDE_DRAW);
      // Depth counts from the selected scope, which is 0 itself, so an event directly inside it is
      // at 1.
      EXPECT_EQ(debugger.getCurrentView().scopeDepth, 1);
    }
    EXPECT_EQ(debugger.getCurrentView().scopeDepth, 0);
  }
  EXPECT_EQ(debugger.getCurrentView().scopeDepth, -1000000);
  {
    SScopedEvent other("reflections");
    // The value stays exactly -1000000 and does not become -999999: events outside a selected
    // scope are not counted.
    EXPECT_EQ(debugger.getCurrentView().scopeDepth, -1000000);
  }
  EXPECT_EQ(debugger.getCurrentView().scopeDepth, -1000000);
  // Names are collected whether or not they are selected, so "reflections" is there too.
  EXPECT_EQ(debugger.getScopeNames().count("shadows"), 1u);
  EXPECT_EQ(debugger.getScopeNames().count("reflections"), 1u);
  // Events of another thread leave the view alone.
  {
    SScopedEvent shadows("shadows");
    // The thread is joined before the check, so both the start and the end of its event have
    // happened by then.
    std::thread([] { SScopedEvent elsewhere("shadows"); }).join();
    EXPECT_EQ(debugger.getCurrentView().scopeDepth, 0);
  }
  view.filterByScope = false;
  view.scopes.clear();
}

TEST_F(EngineDebuggerPackets, EachUpdatePublishesThePoolsResizeKindAndSetsItBackToOne) {
  scene::CDynamicBufferPool& pool = scene::CDynamicBufferPool::getInstance();
  // Read before Update, which sets it to 1. The pool is a shared instance, so its kind at this
  // point is not taken for granted.
  const u8 kind = pool.getLastResizeKind();
  debugger.Update();
  // Starts at -1 so that a counter that was found but not written would not look like a real kind.
  int32_t value = -1;
  ASSERT_TRUE(tbx::GetPerfCounters()->GetLatest("ParticleSystem.BufferResize", value));
  EXPECT_EQ(value, kind);
  EXPECT_EQ(pool.getLastResizeKind(), 1);
}

// ---- connections ----

TEST_F(EngineDebuggerPackets, ASecondClientWaitsWhileTheFirstCapturesAndNoFrameWaitsForIt) {
  send(3, captureBody(0, 2, 0));
  platform::sockets::Handle second = platform::sockets::kNoSocket;
  platform::sockets::Connect("127.0.0.1", tbx::debugger::Debugger::GetInstance()->GetPort(), second);
  CPrimitiveStream primitives(0, 3, EPT_TRIANGLES);
  SDrawCallInfo info;
  info.primitiveStream = &primitives;
  for (int frame = 0; frame < 3; ++frame) {
    { SScopedEvent draw(EDE_DRAW, info); }
    // Still 1 in each of the three rounds, because Update sends the frame's events and starts
    // afresh; without it they would add up to 2 and 3.
    EXPECT_EQ(debugger.getEvents().size(), 1u);
    tbx::debugger::Debugger::GetInstance()->Poll();
    debugger.Update();
  }
  // One packet 44 per Update: the waiting connection neither held a frame back nor took the first
  // client's place.
  EXPECT_EQ(typesOf(drain()), (std::vector<u32>{44, 44, 44}));
  EXPECT_TRUE(tbx::debugger::Debugger::GetInstance()->HasClient());
  platform::sockets::Close(second);
}

TEST_F(EngineDebuggerPackets, AClientThatStopsReadingIsDroppedByTheWriteTimeOutAndFramesGoOn) {
  // A megabyte in each draw's capture: the socket fills within a few frames.
  std::vector<u8> contents(1u << 20, 0x5A);
  SBufferDescription description;
  description.Size = u32(contents.size());
  description.ClientData = contents.data();
  IBufferPtr big;
  driver->createBuffer(big, description);
  ASSERT_TRUE(big);
  CVertexStreamsPtr streams = CVertexStreams::createFromMask(1u << EVA_POSITION);
  streams->setVertexCount(3);
  SVertexStream stream;
  stream.Buffer = big;
  stream.ValueType = EVAVT_FLOAT;
  stream.ArraySize = 3;
  // Three floats of four bytes each, packed without gaps.
  stream.Stride = 12;
  streams->setStream(0, stream);
  const CPrimitiveStream primitives(0, 3, EPT_TRIANGLES);
  SDrawCallInfo info;
  info.vertexStreams = streams.get();
  info.primitiveStream = &primitives;
  send(3, captureBody(0, 2, 0));
  // The client reads nothing from here on.
  int frames = 0;
  // The frame limit ends the loop if the client is never dropped, and the check for fewer than 200
  // frames then tells that case from a real drop.
  while (tbx::debugger::Debugger::GetInstance()->HasClient() && frames < 200) {
    { SScopedEvent draw(EDE_DRAW, info); }
    tbx::debugger::Debugger::GetInstance()->Poll();
    debugger.Update();
    ++frames;
  }
  EXPECT_FALSE(tbx::debugger::Debugger::GetInstance()->HasClient());
  EXPECT_LT(frames, 200);
  EXPECT_FALSE(debugger.isCapturing());
  // Later frames record nothing and wait for nobody.
  { SScopedEvent draw(EDE_DRAW, info); }
  EXPECT_TRUE(debugger.getEvents().empty());
}

}  // namespace engine_debugger_packets_test

namespace engine_debugger_packets_test {

// ---- GPU analysis ----

struct SOption {
  const char* Name;
  u32 Value;
};

// The count is passed apart from the options so that a test can announce more than the body holds.
// Each option is a zero-terminated name followed by its value.
std::vector<u8> optionsBody(u32 count, std::initializer_list<SOption> options) {
  std::vector<u8> out;
  tbx_test::PutLe32(out, count);
  for (const SOption& option : options) {
    out.insert(out.end(), option.Name, option.Name + std::strlen(option.Name) + 1);
    tbx_test::PutLe32(out, option.Value);
  }
  return out;
}

// The + 1 takes the terminating zero along, as the result packet ends its names with it.
void putString(std::vector<u8>& out, const char* text) { out.insert(out.end(), text, text + std::strlen(text) + 1); }

// A frame analysed through the driver's analyzer with `draws` triangle draw
// calls over the 8 x 4 window, the way the OpenGL driver records them.
void analyseFrame(IVideoDriver& driver, u32 draws) {
  // The request must have been made before this call: beginScene is where the analyzer enters
  // state 1, in which it accepts draw calls, and endScene closes the frame.
  ASSERT_TRUE(driver.beginScene(0));
  CGPUAnalyzer* analyzer = driver.findGPUAnalyzer();
  ASSERT_NE(analyzer, nullptr);
  ASSERT_EQ(analyzer->getState(), 1u);
  for (u32 i = 0; i < draws; ++i) {
    // The key 0x02030005 is renderer 5, technique 3 and pass 2. The last four arguments are
    // primitive type 6, 2 primitives, 4 vertices and 6 indices, and all of these come back as
    // counter values in the result.
    ASSERT_TRUE(analyzer->beginDrawCall(0x100u + i, 0x02030005u, 0, core::rect<s32>(0, 0, 8, 4), 6, 2, 4, 6));
    analyzer->endDrawCall();
  }
  driver.endScene();
}

TEST_F(EngineDebuggerPackets, AnalysisOfTwoDrawsSendsProgressThenTheResult) {
  // Unknown options are ignored; a count beyond the body reads what is there.
  send(32, optionsBody(1000, {{"add_triangles", 1}, {"no_such_option", 1}, {"add_lines", 0}}));
  EXPECT_TRUE(debugger.isAnalyzerRequested());
  ASSERT_TRUE(driver->isGPUAnalysisRequested());
  analyseFrame(*driver, 2);
  debugger.Update();
  const std::vector<Frame> sent = drain();
  // One packet 73 for each draw, with a count that goes up from 1, and then the result as packet
  // 71.
  ASSERT_EQ(typesOf(sent), (std::vector<u32>{73, 73, 71}));
  EXPECT_EQ(sent[0].body, words({1}));
  EXPECT_EQ(sent[1].body, words({2}));

  std::vector<u8> golden;
  const auto put = [&golden](u32 value) { tbx_test::PutLe32(golden, value); };
  // The order of these 17 names is also the order of the values in each draw's record, so a
  // counter added or moved here needs the same change in the value list below.
  const char* const names[] = {"cpu_draw_rank", "cpu_draw_uid", "cpu_primitive_type", "cpu_primitive_count",
                               "cpu_vertex_count", "cpu_index_count", "cpu_vertex_count_per_primitive",
                               "cpu_material_renderer_id", "cpu_technique_id", "cpu_pass_id",
                               "cpu_is_transparent", "cpu_viewport_x", "cpu_viewport_y", "cpu_viewport_w",
                               "cpu_viewport_h", "fb_sample_filled", "tfb_enable"};
  put(17);
  for (const char* name : names) putString(golden, name);
  // The screen: "FB", 8 x 4, screen 0, not turned; its final image, which
  // the null driver cannot read, is the plane's zeros.
  put(1);
  putString(golden, "FB");
  for (u32 value : {8u, 4u, 0u, 0u}) put(value);
  put(4);
  golden.insert(golden.end(), 8 * 4 * 4, 0);
  put(2);
  for (u32 draw = 0; draw < 2; ++draw) {
    put(0);   // frame buffer 0
    put(17);  // counter values
    // For the second draw this gives rank 2, uid 0x101, the four numbers passed to beginDrawCall,
    // 3 vertices per primitive, the key split into 5, 3 and 2, not transparent, the viewport 0, 0,
    // 8, 4 and two zeros.
    for (u32 value : {draw + 1, 0x100u + draw, 6u, 2u, 4u, 6u, 3u, 5u, 3u, 2u, 0u, 0u, 0u, 8u, 4u, 0u, 0u}) put(value);
    put(1);  // "fb_sample_filled" is linked to the draw call's owner mask
    // The position of "fb_sample_filled" among the names, counted from 0.
    put(15);
    // The position of this draw's mask in the list of masks that follows the draws.
    put(draw);
  }
  put(2);
  for (u32 mask = 0; mask < 2; ++mask) {
    put(mask);  // its draw call's position
    for (u32 value : {0u, 0u, 0u, 0u, 0u}) put(value);
    put(2);
    put(0);
    put(0);
  }
  EXPECT_EQ(sent[2].body, golden);
  // Sent once; the analyzer forgot the frame.
  EXPECT_FALSE(debugger.isAnalyzerRequested());
  // State 0 is the idle state after the result has gone out, so the Update below has nothing left
  // to send.
  EXPECT_EQ(driver->findGPUAnalyzer()->getState(), 0u);
  debugger.Update();
  EXPECT_TRUE(drain().empty());
}

TEST_F(EngineDebuggerPackets, EveryRecordedDrawIsCountedBeforeTheResult) {
  send(32, optionsBody(1, {{"add_triangles", 1}}));
  const u32 draws = 5;
  analyseFrame(*driver, draws);
  debugger.Update();
  const std::vector<Frame> sent = drain();
  // Checked with ASSERT because the loop below indexes the vector by the number of draws.
  ASSERT_EQ(sent.size(), draws + 1);
  for (u32 i = 0; i < draws; ++i) {
    EXPECT_EQ(sent[i].type, 73u);
    EXPECT_EQ(sent[i].body, words({i + 1}));
  }
  EXPECT_EQ(sent[draws].type, 71u);
}

TEST_F(EngineDebuggerPackets, ARequestDuringACaptureStartsOver) {
  send(32, optionsBody(1, {{"add_triangles", 1}}));
  ASSERT_TRUE(driver->beginScene(0));
  CGPUAnalyzer* analyzer = driver->findGPUAnalyzer();
  ASSERT_TRUE(analyzer->beginDrawCall(1, 0, 0, core::rect<s32>(0, 0, 8, 4), 6, 1, 3, 3));
  analyzer->endDrawCall();
  driver->endScene();
  // A second request before the result went out: the next frame is the one
  // sent, with its own draws only.
  send(32, optionsBody(1, {{"add_points", 1}}));
  analyseFrame(*driver, 0);
  // The flags hold points alone: the triangles option of the first request was replaced, not added
  // to.
  EXPECT_EQ(analyzer->getFlags(), u32(EGAF_POINTS));
  debugger.Update();
  const std::vector<Frame> sent = drain();
  ASSERT_FALSE(sent.empty());
  // Just the last packet is checked, so progress packets may come before it.
  EXPECT_EQ(sent.back().type, 71u);
  EXPECT_EQ(analyzer->getState(), 0u);
}

TEST_F(EngineDebuggerPackets, SkipListCommandsReplaceTheAnalyzersSets) {
  send(34, words({2, 7, 9}));
  CGPUAnalyzer* analyzer = driver->findGPUAnalyzer();
  ASSERT_NE(analyzer, nullptr);
  EXPECT_TRUE(analyzer->isUidSkipped(7));
  EXPECT_TRUE(analyzer->isUidSkipped(9));
  EXPECT_FALSE(analyzer->isUidSkipped(8));
  // Renderer, technique and pass, truncated to 16, 8 and 8 bits.
  send(35, words({1, 0x10005, 0x103, 2}));
  // 0x10005 is cut to 5 and 0x103 to 3, and the parts are packed in the same layout as
  // makeMaterialKey uses.
  EXPECT_TRUE(analyzer->isMaterialKeySkipped(5u | (3u << 16) | (2u << 24)));
  EXPECT_TRUE(driver->hasGPUAnalyzerSkipLists());
  // A count past the body takes what is there; a count of 0 clears.
  send(34, words({1000000, 4}));
  EXPECT_TRUE(analyzer->isUidSkipped(4));
  // Uid 7 came from the earlier list and is gone, so a new list replaces the old one and does not
  // extend it.
  EXPECT_FALSE(analyzer->isUidSkipped(7));
  send(34, words({0}));
  send(35, words({0}));
  // Both lists are emptied before this check, as it asks about uids and material keys together.
  EXPECT_FALSE(driver->hasGPUAnalyzerSkipLists());
}

}  // namespace engine_debugger_packets_test
