// The engine debugger's texture inspection and resource listings as a
// loopback client sees them on the null driver: texture records, tiles of a
// mip level, LOD template textures from TGA files under the engine path,
// sampler state, reload paths, the scene graph, node attributes, resource
// files, the string heap, renderers, shaders, the allocation snapshot and
// the animator watch.
#include <chrono>
#include <cstring>
#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "../../tbx/tests/debuggerClient.h"
#include "animationPlaybackSupport.h"
#include "colladaTestSupport.h"
#include "orvane/collada/CRootSceneNode.h"
#include "orvane/collada/CSceneNodeAnimatorBlender.h"
#include "orvane/collada/CSceneNodeAnimatorSet.h"
#include "orvane/collada/CSceneNodeAnimatorTrackBlender.h"
#include "orvane/core/CSharedStringHeap.h"
#include "orvane/debugger/CDebugger.h"
#include "orvane/scene/CEmptySceneNode.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/video/CImage.h"
#include "orvane/video/CNullDriver.h"
#include "orvane/video/CTextureManager.h"
#include "orvane/video/ITexture.h"
#include "platform/registry.h"
#include "tbx/debugger/common.h"
#include "tbx/debugger/debugger.h"
#include "tbx/debugger/memoryMonitor.h"

namespace engine_debugger_inspection_test {

using namespace orvane;
using namespace orvane::debugger;
using tbx::debugger::PacketReader;
using tbx_test::Frame;

constexpr auto& words = tbx_test::Words;

// Copies the float's bit pattern into an integer so it can travel in a words() body. The memcpy
// avoids reading a float through a u32 pointer, which the language does not allow.
u32 bitsOf(f32 value) {
  u32 bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// Builds a body with a zero-terminated string in it: head, text, one 0 byte, tail. A reload
// request is words({id}) as head and the path as text; an animator selection has an empty head, a
// name, and the id as tail.
std::vector<u8> withString(std::vector<u8> head, const std::string& text, const std::vector<u8>& tail = {}) {
  head.insert(head.end(), text.begin(), text.end());
  head.push_back(0);
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

// Filters on module as well as type, because another module may use the same type number for
// something else.
std::vector<Frame> ofType(const std::vector<Frame>& frames, u32 type) {
  std::vector<Frame> out;
  for (const Frame& frame : frames)
    if (frame.module == "ORVANE" && frame.type == type) out.push_back(frame);
  return out;
}

// Frames of other modules are kept but shifted by 1000, so a foreign type 39 becomes 1039. A
// comparison with {39} therefore fails on any stray frame instead of overlooking it.
std::vector<u32> typesOf(const std::vector<Frame>& frames) {
  std::vector<u32> types;
  for (const Frame& frame : frames) types.push_back(frame.module == "ORVANE" ? frame.type : 1000 + frame.type);
  return types;
}

// The fields the framework reader has no call for, little-endian.
u16 readU16(PacketReader& reader) {
  u8 bytes[2] = {};
  // With fewer than two bytes left nothing is consumed and the result is 0, so a truncated packet
  // shows up as a wrong value in the test.
  if (reader.Available() >= 2) reader.Read(bytes, 2);
  return u16(bytes[0] | (bytes[1] << 8));
}
u64 readU64(PacketReader& reader) {
  // The low word is read in a statement of its own. In a single expression the compiler could
  // evaluate the two reads in either order and swap the halves.
  const u64 low = reader.ReadUInt32();
  return low | (u64(reader.ReadUInt32()) << 32);
}
f32 readF32(PacketReader& reader) {
  const u32 bits = reader.ReadUInt32();
  f32 value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// The reader gets a pointer into the frame's body, so the callers keep the frame alive for as long
// as they read from it.
PacketReader readerOf(const Frame& frame) { return PacketReader(frame.body.data(), u32(frame.body.size())); }

// A 32-bit uncompressed TGA of one colour (r, g, b, a), rows top first.
void writeTga(const std::string& path, u32 width, u32 height, const u8 (&rgba)[4]) {
  // The 18-byte TGA header: type 2 is uncompressed true colour, width and height are
  // little-endian, 32 is the bits per pixel, and 0x28 means 8 alpha bits with the first row at the
  // top.
  std::vector<u8> bytes = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, u8(width), u8(width >> 8), u8(height),
                           u8(height >> 8), 32, 0x28};
  // TGA stores pixels as blue, green, red, alpha, hence the swapped indices.
  for (u32 i = 0; i < width * height; ++i) bytes.insert(bytes.end(), {rgba[2], rgba[1], rgba[0], rgba[3]});
  // The stream is a temporary, so it is flushed and closed at the end of this statement and the
  // file is complete when the function returns.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The null driver with the collada test's file system, a scene manager, and
// a debugger over both whose loopback client completed the handshake.
class EngineDebuggerInspection : public test::ColladaDriverTest {
 protected:
  // The order matters: the driver comes from the base fixture, the scene needs the driver, and the
  // debugger is given both before the handshake completes, so the first command a test sends finds
  // an engine to inspect.
  void SetUp() override {
    test::ColladaDriverTest::SetUp();
    mDriver->getTextureManager()->setFileSystem(mFileSystem);
    scene = new scene::CSceneManager(nullptr, mDriver.get());
    debugger = std::make_unique<CDebugger>();
    debugger->init(nullptr);
    debugger->useEngine(mDriver.get(), scene.get());
    tbx::debugger::Debugger::GetInstance()->CompleteHandshake();
  }
  // The debugger was handed plain pointers to the driver and the scene, so it is destroyed first,
  // then the scene, and the driver last with the base fixture.
  void TearDown() override {
    debugger->Update();
    debugger.reset();
    scene = nullptr;
    test::ColladaDriverTest::TearDown();
  }

  // Sends one engine command and returns what came back. The result is not filtered by type, so
  // tests that compare it whole also prove that nothing else was sent.
  std::vector<Frame> send(u32 command, const std::vector<u8>& body = {}) {
    return tbx_test::Exchange(client, {tbx_test::MakeFrame("ORVANE", command, body)});
  }
  // An exchange without a request: it collects what the debugger sent on its own, such as animator
  // states after Update or a new list after an animator went away.
  std::vector<Frame> drain() { return tbx_test::Exchange(client, {}); }

  // Creates a texture through the manager so that it gets an id the commands can address. By
  // default it has one level, which the filter and level count checks rely on.
  video::ITexturePtr texture(const char* name, u32 width, u32 height, u32 type = video::ETT_2D, bool mips = false) {
    video::STextureDesc desc;
    desc.Type = type;
    desc.PixelFormat = 15;
    desc.Width = width;
    desc.Height = height;
    // Only a 3D texture gets a depth above 1; the other types here are one layer deep.
    desc.Depth = type == video::ETT_3D ? 4 : 1;
    desc.HasMipmaps = mips ? 1 : 0;
    video::ITexturePtr made = mDriver->getTextureManager()->addTexture(name, desc, false);
    // EXPECT and not ASSERT, because ASSERT returns without a value and so cannot be used in a
    // function that returns one.
    EXPECT_TRUE(made) << name;
    return made;
  }

  // Members are destroyed in reverse order, so the client goes before the sockets declared ahead
  // of it.
  tbx_test::DebuggerSockets sockets;
  tbx_test::DebuggerClient client;
  scene::CSceneManagerPtr scene;
  std::unique_ptr<CDebugger> debugger;
};

// ---- textures ----

TEST_F(EngineDebuggerInspection, Command0SendsTheListStartThenOneRecordPerTextureWithItsFieldsInOrder) {
  const video::ITexturePtr stone = texture("stone", 300, 200);
  const std::vector<Frame> sent = send(0, words({0}));
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent[0].type, 39u);
  EXPECT_TRUE(sent[0].body.empty());
  const std::vector<Frame> records = ofType(sent, 40);
  // There must be one record per texture the manager holds, not just the one made here, so the
  // loop below searches for it by name.
  ASSERT_EQ(records.size(), mDriver->getTextureManager()->getAllTextures().size());
  bool found = false;
  for (const Frame& record : records) {
    PacketReader reader = readerOf(record);
    const u32 handle = reader.ReadUInt32();
    const u32 references = reader.ReadUInt32();
    const u16 id = readU16(reader);
    const std::string name = reader.ReadString();
    if (name != "stone") continue;
    found = true;
    EXPECT_NE(handle, 0u);
    // Both sides include the reference this test holds through stone; the record must report the
    // live count at the time of sending.
    EXPECT_EQ(references, u32(stone->getReferenceCount()));
    EXPECT_EQ(id, stone->getID());
    EXPECT_EQ(reader.ReadString(), "?");  // no file
    EXPECT_EQ(s32(reader.ReadUInt32()), 300);
    EXPECT_EQ(s32(reader.ReadUInt32()), 200);
    // Fields are read strictly in sequence, so those without an expected value still have to be
    // consumed to keep the later ones aligned.
    reader.ReadUInt32();
    reader.ReadUInt32();
    EXPECT_EQ(reader.ReadUInt8(), 0u);              // one level
    EXPECT_EQ(s32(reader.ReadUInt32()), 0);         // no override
    EXPECT_EQ(reader.ReadString(), "R8G8B8A8");
    EXPECT_EQ(reader.ReadString(), "R8G8B8A8");
    reader.ReadUInt8();
    EXPECT_EQ(s32(reader.ReadUInt32()), 0);  // no preview
    EXPECT_EQ(s32(reader.ReadUInt32()), 0);
    EXPECT_EQ(s32(reader.ReadUInt32()), 4);
    // Nothing may be left over: an extra or wider field would show here even if all values before
    // it matched.
    EXPECT_EQ(reader.Available(), 0u);
  }
  EXPECT_TRUE(found);
}

// One request and its expected answer: w and h are the size of the whole level, while each entry
// of tiles is the rectangle one packet covers.
struct STileCase {
  u32 width, height, level;
  std::vector<std::array<s32, 4>> tiles;  // x, y, tw, th
  s32 w, h;
};

TEST_F(EngineDebuggerInspection, Command12SendsTheMipLevelInTilesOf256) {
  // A level's side is the texture's side halved once per level, at least 1: 300 x 200 at level 1
  // is 150 x 100. Tiles run left to right, then down, and the last one in a row or column takes
  // the rest: 600 is 256 + 256 + 88 and 300 is 256 + 44, giving 3 x 2 = 6 tiles. Level 40 exceeds
  // the width of a 32-bit shift and must still give 1 x 1.
  const STileCase cases[] = {
      {300, 200, 0, {{0, 0, 256, 200}, {256, 0, 44, 200}}, 300, 200},
      {300, 200, 1, {{0, 0, 150, 100}}, 150, 100},
      {1, 1, 3, {{0, 0, 1, 1}}, 1, 1},
      // Levels past the texture's own are 1 x 1.
      {4, 4, 40, {{0, 0, 1, 1}}, 1, 1},
      {600, 300, 0, {{0, 0, 256, 256}, {256, 0, 256, 256}, {512, 0, 88, 256}, {0, 256, 256, 44},
                     {256, 256, 256, 44}, {512, 256, 88, 44}}, 600, 300},
  };
  int n = 0;
  for (const STileCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " level " + std::to_string(c.level));
    // A fresh name per case, so that no case is handed the texture of an earlier one.
    const video::ITexturePtr made = texture(("tiles" + std::to_string(n++)).c_str(), c.width, c.height);
    const std::vector<Frame> tiles = ofType(send(12, words({made->getID(), c.level})), 58);
    ASSERT_EQ(tiles.size(), c.tiles.size());
    for (size_t i = 0; i < tiles.size(); ++i) {
      PacketReader reader = readerOf(tiles[i]);
      // The request carries id and level as 32-bit words, but the answer has them as 16-bit
      // fields.
      EXPECT_EQ(readU16(reader), made->getID());
      EXPECT_EQ(readU16(reader), u16(c.level));
      EXPECT_EQ(s32(reader.ReadUInt32()), c.w);
      EXPECT_EQ(s32(reader.ReadUInt32()), c.h);
      // The four values come in the order of STileCase's tiles: x, y, width, height.
      for (s32 value : c.tiles[i]) EXPECT_EQ(s32(reader.ReadUInt32()), value);
      EXPECT_EQ(s32(reader.ReadUInt32()), 4);
      // The null driver reads nothing back: the header comes without pixels.
      EXPECT_EQ(reader.Available(), 0u);
    }
  }
}

TEST_F(EngineDebuggerInspection, WhileHaltedTheListIsItsStartOnlyAndPixelsAreNotSent) {
  const video::ITexturePtr made = texture("halted", 8, 8);
  // Command 6 halts and command 5 further down resumes. Between them, requests are still accepted
  // but answered with less.
  send(6);
  EXPECT_EQ(typesOf(send(0, words({1}))), (std::vector<u32>{39}));
  EXPECT_TRUE(send(12, words({made->getID(), 0})).empty());
  send(5);
  // After resuming, records follow the list start again, which shows that the short answer came
  // from the halt and not from an empty manager.
  EXPECT_FALSE(ofType(send(0, words({0})), 40).empty());
}

TEST_F(EngineDebuggerInspection, SamplerStateGoesThroughTheTexturesSetters) {
  const video::ITexturePtr made = texture("sampled", 64, 64);
  // Taken before the change, because the requested filter is expected to be ignored and this value
  // to survive.
  const u32 minFilterBefore = made->getMinFilter();
  std::vector<u8> body = words({made->getID(), video::ETFT_LINEAR_MIPMAP_LINEAR, 1, 2, 1, 0});
  // The request is not made of words alone: six words, one byte, then five words, 45 bytes in
  // total. That is why the body is put together in three steps.
  body.push_back(1);
  const std::vector<u8> rest = words({3, bitsOf(0.5f), bitsOf(0.25f), bitsOf(1.0f), bitsOf(4.0f)});
  body.insert(body.end(), rest.begin(), rest.end());
  // Setting the state is not acknowledged, so the test has to ask for it with command 36.
  EXPECT_TRUE(send(37, body).empty());
  const std::vector<Frame> sent = send(36, words({made->getID()}));
  ASSERT_EQ(typesOf(sent), (std::vector<u32>{75}));
  PacketReader reader = readerOf(sent[0]);
  EXPECT_EQ(reader.ReadUInt32(), made->getID());
  // A mipmapping filter on a texture of one level is ignored.
  EXPECT_EQ(reader.ReadUInt32(), minFilterBefore);
  EXPECT_EQ(reader.ReadUInt32(), 1u);
  EXPECT_EQ(reader.ReadUInt32(), 2u);
  EXPECT_EQ(reader.ReadUInt32(), 1u);
  EXPECT_EQ(reader.ReadUInt32(), 0u);
  EXPECT_EQ(reader.ReadUInt8(), 1u);
  EXPECT_EQ(reader.ReadUInt32(), 3u);
  // An anisotropy below 1.0 becomes 1.0.
  EXPECT_EQ(readF32(reader), 1.0f);
  EXPECT_EQ(readF32(reader), 0.25f);
  EXPECT_EQ(readF32(reader), 1.0f);
  EXPECT_EQ(readF32(reader), 4.0f);
  EXPECT_TRUE(send(36, words({0xFFF0})).empty()) << "an id of no texture answers nothing";

  // Values outside each field's range are refused by the setters: the state
  // read back is the one before.
  const std::vector<u8> before = send(36, words({made->getID()})).at(0).body;
  // Every integer here is out of range. Of the floats, -3.0 is raised to 1.0, which is the value
  // already set, and the other three repeat the current ones, so the state must come back byte for
  // byte the same.
  std::vector<u8> wild = words({made->getID(), 9, 5, 7, 8, 6});
  wild.push_back(200);
  const std::vector<u8> wildRest = words({9, bitsOf(-3.0f), bitsOf(0.25f), bitsOf(1.0f), bitsOf(4.0f)});
  wild.insert(wild.end(), wildRest.begin(), wildRest.end());
  send(37, wild);
  const std::vector<u8> after = send(36, words({made->getID()})).at(0).body;
  EXPECT_EQ(after, before);
}

TEST_F(EngineDebuggerInspection, Command27RefusesPathsOutsideTheEngineFoldersWithALogLine) {
  const video::ITexturePtr made = texture("reloaded", 4, 4);
  // The paths cover an absolute path, a leading parent step, one hidden behind a folder, a
  // backslash and a drive letter. "maps/../../outside.tga" goes down one level and up two, so
  // looking at its start alone would let it through.
  for (const char* path : {"/etc/passwd", "../outside.tga", "maps/../../outside.tga", "..\\up.tga", "C:\\x.tga"}) {
    SCOPED_TRACE(path);
    mLog.clear();
    send(27, withString(words({made->getID()}), path));
    // Exactly one line per path: the log was cleared at the top of the loop.
    EXPECT_EQ(mLog.countContaining("leaves the engine's folders", ELL_WARNING), 1);
  }
  // A name inside the folders gets to the texture manager (the file does not
  // exist: nothing is reloaded, and nothing refused).
  mLog.clear();
  send(27, withString(words({made->getID()}), "maps/absent.tga"));
  EXPECT_EQ(mLog.countContaining("leaves the engine's folders", ELL_WARNING), 0);
}

// ---- LOD templates ----

class EngineDebuggerLodTemplates : public EngineDebuggerInspection {
 protected:
  // Points the engine path at a temporary folder holding template files. The debugger was already
  // initialised by the base SetUp, so these tests depend on the path being looked up after that,
  // when a template is needed.
  void SetUp() override {
    EngineDebuggerInspection::SetUp();
    const std::string engine = Path("engine");
    const std::string folder = engine + "/media/Kestrine/LodTemplates/";
    std::filesystem::create_directories(folder);
    // Without this entry the templates would not be found and every mode 1 request would merely
    // clear the override, so the setup stops if it cannot be written.
    ASSERT_EQ(platform::registry::SetString("Software\\Hollenby\\Lanthorn", "Path", engine.c_str()),
              platform::registry::Status::kOk);
    // Level files 0, 1 and 3; level 2's is missing.
    writeTga(folder + "lod_0_32x32.tga", 32, 32, RED);
    writeTga(folder + "lod_1_32x32.tga", 32, 32, GREEN);
    writeTga(folder + "lod_3_32x32.tga", 32, 32, BLUE);
  }
  // Each file has a colour of its own, so a single pixel tells which file a level was filled from.
  static constexpr u8 RED[4] = {255, 0, 0, 255};
  static constexpr u8 GREEN[4] = {0, 255, 0, 255};
  static constexpr u8 BLUE[4] = {0, 0, 255, 255};
};

TEST_F(EngineDebuggerLodTemplates, Mode1TilesEachLevelAndAMissingFileLeavesItsLevelsAsCreated) {
  const video::ITexturePtr made = texture("ground", 64, 64);
  // Command 18 takes a texture id and a mode: 1 replaces the texture with a LOD template for
  // debugging, 0 removes the replacement.
  send(18, words({made->getID(), 1}));
  const video::ITexturePtr lod = made->getDebugReplacement();
  ASSERT_TRUE(lod);
  EXPECT_EQ(lod->getName(), "lod_tex_64x64");
  EXPECT_EQ(lod->getWidth(), 64);
  // The checks below read levels 0 to 3, so fewer than four levels must end the test here.
  ASSERT_GE(lod->getMipmapCount(), 4u);
  const auto pixel = [&](u32 level, u32 x, u32 y) {
    const u8* data = static_cast<const u8*>(lod->getClientData(0, level));
    // Rows are as long as the level is wide: 64 at level 0, 32 at level 1, 8 at level 3. Pixel
    // (63, 63) of level 0 is thus at byte (63 * 64 + 63) * 4 = 16380, the last of the level.
    const u32 side = std::max(64u >> level, 1u);
    std::array<u8, 4> out{};
    // If a level has no data the result stays all zero, which matches none of the expected
    // colours, so the test fails instead of reading through null.
    if (data) std::memcpy(out.data(), data + (size_t(y) * side + x) * 4, 4);
    return out;
  };
  EXPECT_EQ(pixel(0, 0, 0), (std::array<u8, 4>{255, 0, 0, 255}));
  // The file is 32 x 32 and the level 64 x 64, so the far corner is red only if the file was
  // repeated across and down.
  EXPECT_EQ(pixel(0, 63, 63), (std::array<u8, 4>{255, 0, 0, 255}));
  EXPECT_EQ(pixel(1, 31, 0), (std::array<u8, 4>{0, 255, 0, 255}));
  // Level 2 has no file: as the image made it (level i holds the byte
  // 15 x (i - 1)); level 3 tries the same missing name again, not file 3.
  EXPECT_EQ(pixel(2, 5, 5), (std::array<u8, 4>{15, 15, 15, 15}));
  EXPECT_EQ(pixel(3, 0, 0), (std::array<u8, 4>{30, 30, 30, 30}));

  // The record reports a LOD template as "any other override".
  for (const Frame& record : ofType(send(0, words({0})), 40)) {
    // Walks past the fields ahead of the override value: two words, the id, two strings, four
    // words and the level count byte.
    PacketReader reader = readerOf(record);
    reader.ReadUInt32();
    reader.ReadUInt32();
    if (readU16(reader) != made->getID()) continue;
    for (int i = 0; i < 2; ++i) reader.ReadString();
    for (int i = 0; i < 4; ++i) reader.ReadUInt32();
    reader.ReadUInt8();
    EXPECT_EQ(s32(reader.ReadUInt32()), 1);
  }
  send(18, words({made->getID(), 0}));
  EXPECT_FALSE(made->getDebugReplacement());
}

TEST_F(EngineDebuggerLodTemplates, ASecondTextureOfTheSameSizeReusesTheTemplate) {
  const video::ITexturePtr first = texture("first", 512, 512);
  const video::ITexturePtr second = texture("second", 512, 512);
  send(18, words({first->getID(), 1}));
  send(18, words({second->getID(), 1}));
  ASSERT_TRUE(first->getDebugReplacement());
  EXPECT_EQ(first->getDebugReplacement()->getName(), "lod_tex_512x512");
  // The same object, not just an equal one: templates are shared by size, so 512 x 512 is built
  // once.
  EXPECT_EQ(second->getDebugReplacement(), first->getDebugReplacement());
  EXPECT_EQ(debugger->getLodTemplateCount(), 1u);
  // A second template of that size would have needed another name; none with a suffix may exist.
  EXPECT_FALSE(mDriver->getTextureManager()->getTexture("lod_tex_512x512_1"));
}

TEST_F(EngineDebuggerLodTemplates, Mode1ClearsTheOverrideOfACubeMapAndLeavesA3DTextureAlone) {
  const video::ITexturePtr cube = texture("sky", 16, 16, video::ETT_CUBE_MAP);
  const video::ITexturePtr volume = texture("fog", 16, 16, video::ETT_3D);
  const video::ITexturePtr other = texture("other", 8, 8);
  // Both textures start with an override, because otherwise "cleared" and "left alone" would look
  // the same for one that had none.
  cube->setDebugReplacement(other.get());
  volume->setDebugReplacement(other.get());
  send(18, words({cube->getID(), 1}));
  send(18, words({volume->getID(), 1}));
  EXPECT_FALSE(cube->getDebugReplacement());
  EXPECT_EQ(volume->getDebugReplacement(), other);
  // Neither type may cause a template to be built, even though both are 16 x 16 in size.
  EXPECT_EQ(debugger->getLodTemplateCount(), 0u);
}

// Uses the base fixture, which sets no engine path and writes no template files, so level 0 cannot
// be loaded.
TEST_F(EngineDebuggerInspection, WithoutTheLevel0TemplateMode1ClearsTheOverride) {
  const video::ITexturePtr made = texture("plain", 32, 32);
  const video::ITexturePtr kept = texture("kept", 2, 2);
  // An override is in place beforehand, so that a failed template load is seen to remove it and
  // not merely to add nothing.
  made->setDebugReplacement(kept.get());
  send(18, words({made->getID(), 1}));
  EXPECT_FALSE(made->getDebugReplacement());
}

// ---- listings ----

TEST_F(EngineDebuggerInspection, Packet41ListsTheTreeInPreOrderWithChildCountsAndTypeCodes) {
  scene::ISceneNode* root = scene->getRootSceneNode();
  const scene::ISceneNodePtr left = new scene::CEmptySceneNode();
  const scene::ISceneNodePtr right = new scene::CEmptySceneNode();
  left->setName("left");
  right->setName("right");
  root->addChildImmediate(left.get());
  root->addChildImmediate(right.get());
  const std::vector<Frame> sent = send(1);
  ASSERT_EQ(typesOf(sent), (std::vector<u32>{41}));
  PacketReader reader = readerOf(sent[0]);
  struct SRecord {
    std::string source, type, name;
    u32 children;
  };
  std::vector<SRecord> records;
  // The packet has no record count up front, so records are read until the body is used up.
  while (reader.Available() > 0) {
    SRecord record;
    record.source = reader.ReadString();
    record.type = reader.ReadString();
    record.name = reader.ReadString();
    record.children = reader.ReadUInt32();
    records.push_back(record);
  }
  // The root comes first, followed by its two children in the order they were added.
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].children, 2u);
  EXPECT_EQ(records[1].name, "left");
  EXPECT_EQ(records[1].children, 0u);
  EXPECT_EQ(records[2].name, "right");
  EXPECT_EQ(records[2].children, 0u);
  const u32 code = left->getType();
  // The type is a four-character code sent as text, lowest byte first: a code of 0x64636261 would
  // read "abcd".
  EXPECT_EQ(records[1].type, std::string({char(code), char(code >> 8), char(code >> 16), char(code >> 24)}));
  EXPECT_EQ(records[1].source, "");
}

TEST_F(EngineDebuggerInspection, Packet42IsTheNodesAttributesAsXmlAndAnUnknownNameSendsNothing) {
  const scene::ISceneNodePtr node = new scene::CEmptySceneNode();
  node->setName("lamp post");
  scene->getRootSceneNode()->addChildImmediate(node.get());
  const std::vector<Frame> sent = send(2, withString({}, "lamp post"));
  ASSERT_EQ(typesOf(sent), (std::vector<u32>{42}));
  const std::vector<u8>& body = sent[0].body;
  // The XML is UTF-16, and FF FE is its little-endian byte order mark. The length is checked first
  // so that the two indexed reads stay inside the body.
  ASSERT_GE(body.size(), 4u);
  EXPECT_EQ(body[0], 0xFF);
  EXPECT_EQ(body[1], 0xFE);
  std::string text;
  // Keeps the low byte of each 16-bit unit, starting after the mark. That is enough for the ASCII
  // text searched for, and the i + 1 bound leaves out an odd last byte.
  for (size_t i = 2; i + 1 < body.size(); i += 2) text.push_back(char(body[i]));
  EXPECT_NE(text.find("<attributes>"), std::string::npos);
  EXPECT_NE(text.find("lamp post"), std::string::npos);
  EXPECT_TRUE(send(2, withString({}, "no such node")).empty());
}

TEST_F(EngineDebuggerInspection, Packet52ListsTheLoadedResourceFiles) {
  const test::SPlayedDocument d{{"mover"}, {test::Keyed("mover", 1, 3, {0, 1000}, {0, 0, 0, 10, 20, 30})}};
  const std::string path = Write("listed.bdae", test::PlayedDocument(d));
  // The pointer is held for the whole test so that the file is still loaded when the list is
  // requested.
  const collada::CResFilePtr file = mManager->load(path.c_str(), 0);
  ASSERT_TRUE(file);
  const std::vector<Frame> sent = send(8);
  ASSERT_EQ(typesOf(sent), (std::vector<u32>{52}));
  PacketReader reader = readerOf(sent[0]);
  ASSERT_EQ(reader.ReadUInt32(), 1u);
  EXPECT_EQ(reader.ReadString(), file->getName());
  EXPECT_EQ(reader.ReadUInt8(), 1u);
  const u32 size = reader.ReadUInt32();
  // The reported size is the file's size on disk; the value after it may be smaller but not
  // larger.
  EXPECT_EQ(size, u32(std::filesystem::file_size(path)));
  EXPECT_LE(reader.ReadUInt32(), size);
  EXPECT_GE(reader.ReadUInt32(), 1u);
  EXPECT_EQ(reader.Available(), 0u);
}

TEST_F(EngineDebuggerInspection, Packet53CarriesTheStringHeapsCountSizeAndDump) {
  // The heap is shared by the whole process. It is created only if there is none, and made records
  // that, so the test later destroys only a heap of its own.
  const bool made = !core::CSharedStringHeap::exists() && core::CSharedStringHeap::create();
  core::SSharedStringRecord* record = core::CSharedStringHeap::get("debugger heap text", true);
  const std::vector<Frame> sent = send(9);
  ASSERT_EQ(typesOf(sent), (std::vector<u32>{53}));
  PacketReader reader = readerOf(sent[0]);
  const u32 count = reader.ReadUInt32();
  const u32 size = reader.ReadUInt32();
  EXPECT_EQ(count, core::CSharedStringHeap::getCount());
  EXPECT_EQ(size, core::CSharedStringHeap::getDumpSize());
  // The dump is the last field and fills the rest of the packet exactly.
  EXPECT_EQ(reader.Available(), size);
  std::vector<u8> dump(size);
  // An empty vector's data() may be null, so nothing is read when the dump is empty.
  if (size) reader.Read(dump.data(), size);
  const std::string text(dump.begin(), dump.end());
  // The text has 18 characters and the 19th is its terminator. The length is given explicitly
  // because a string built from the literal alone would end before the zero.
  EXPECT_NE(text.find(std::string("debugger heap text\0", 19)), std::string::npos);
  // The record is given back only after the dump was taken, and before the heap that owns it may
  // be destroyed.
  core::CSharedStringHeap::drop(record);
  if (made) core::CSharedStringHeap::destroy();
}

TEST_F(EngineDebuggerInspection, Packets59And61ListTheRenderersAndShadersInTableOrder) {
  const std::vector<Frame> renderers = send(13);
  ASSERT_EQ(typesOf(renderers), (std::vector<u32>{59}));
  PacketReader r = readerOf(renderers[0]);
  const u32 rendererCount = r.ReadUInt32();
  u32 lastId = 0;
  for (u32 i = 0; i < rendererCount; ++i) {
    EXPECT_NE(r.ReadUInt32(), 0u);
    r.ReadUInt32();
    const u32 id = r.ReadUInt32();
    // The first id may be 0, which is also what lastId starts with, so the comparison begins with
    // the second record. From there on ids must rise strictly, which is what table order means
    // here.
    if (i > 0) {
      EXPECT_GT(id, lastId);
    }
    lastId = id;
    // Looks the name up by the id just read, so a record that pairs an id with another renderer's
    // name fails.
    EXPECT_EQ(r.ReadString(), mDriver->getMaterialRendererManager()->getMaterialRenderer(u16(id))->getName());
    r.ReadUInt32();
  }
  EXPECT_EQ(r.Available(), 0u);

  // Takes the first shader, because its record is the first in the packet and the only one read
  // below. The driver must have at least one, as front() on an empty list is undefined.
  video::IShaderPtr shader = mDriver->getShaderManager()->getShaders().front();
  send(19, words({shader->getID(), 2}));
  // The value 3 is refused, so the 2 set just before is what the record must report.
  send(19, words({shader->getID(), 3}));  // out of range: kept
  const std::vector<Frame> shaders = send(15);
  ASSERT_EQ(typesOf(shaders), (std::vector<u32>{61}));
  PacketReader s = readerOf(shaders[0]);
  ASSERT_EQ(s.ReadUInt32(), mDriver->getShaderManager()->getShaderCount());
  EXPECT_NE(s.ReadUInt32(), 0u);
  EXPECT_GE(s.ReadUInt32(), 1u);
  EXPECT_EQ(s.ReadUInt32(), shader->getID());
  EXPECT_EQ(s.ReadString(), shader->getName());
  EXPECT_EQ(s32(s.ReadUInt32()), 2);
}

TEST_F(EngineDebuggerInspection, Packet65IsTheEmptyTrackerSnapshotAndAHeldTrackerAnswersEmptyAfterTheWait) {
  CAllocationTracker& tracker = CAllocationTracker::getInstance();
  // The tracker is a singleton, so entries left by earlier tests would spoil the counts.
  tracker.clear();
  EXPECT_EQ(send(23).at(0).body, words({0, 0}));

  // A recorded allocation: its tag's first word, its addresses as handles.
  static const u32 tagWord = 0x4C415453;
  int frames[2];
  const void* addresses[] = {&frames[0], &frames[1], nullptr};
  // The time is the monitor's start plus 5, and the snapshot reports it relative to that start,
  // hence 5. Three addresses are passed but the null one ends the list, so two are reported.
  tracker.record(&tagWord, tbx::debugger::MemoryMonitor::GetInstance()->GetStartTime() + 5, addresses, 3);
  const std::vector<Frame> one = send(23);
  PacketReader reader = readerOf(one.at(0));
  EXPECT_EQ(reader.ReadUInt32(), 1u);
  // The tag's handle links the two parts of the snapshot: it appears in the allocation here and
  // again in the tag table that follows, next to the tag's name and first word.
  const u32 tag = reader.ReadUInt32();
  EXPECT_EQ(readU64(reader), 5u);
  EXPECT_EQ(reader.ReadUInt32(), 2u);
  reader.ReadUInt32();
  reader.ReadUInt32();
  EXPECT_EQ(reader.ReadUInt32(), 1u);
  EXPECT_EQ(reader.ReadUInt32(), tag);
  EXPECT_EQ(reader.ReadString(), "?");
  EXPECT_EQ(reader.ReadUInt32(), tagWord);
  tracker.clear();

  // A writer holding the mutex past the wait: an empty snapshot, logged.
  const auto savedWait = tracker.getSnapshotWait();
  tracker.setSnapshotWait(std::chrono::milliseconds(20));
  // Something is recorded before the lock is taken, so the empty answer below can come only from
  // the wait running out, not from an empty tracker.
  tracker.record(&tagWord, 0, addresses, 1);
  {
    std::lock_guard<std::timed_mutex> writer(tracker.getMutex());
    mLog.clear();
    EXPECT_EQ(send(23).at(0).body, words({0, 0}));
    EXPECT_EQ(mLog.countContaining("allocation tracker stayed locked", ELL_WARNING), 1);
  }
  tracker.setSnapshotWait(savedWait);
  tracker.clear();
  EXPECT_FALSE(tracker.isBusy());
}

// ---- the animator watch ----

class EngineDebuggerAnimators : public EngineDebuggerInspection {
 protected:
  // Builds a scene from a document with one animated node and keeps its animation set, but strips
  // the animators it came with. Each test then attaches its own and knows exactly what should be
  // listed.
  void SetUp() override {
    EngineDebuggerInspection::SetUp();
    const test::SPlayedDocument d{{"mover"}, {test::Keyed("mover", 1, 3, {0, 1000}, {0, 0, 0, 10, 20, 30})}};
    collada::CColladaDatabase db(Write("watched.bdae", test::PlayedDocument(d)).c_str(), 0, nullptr);
    root = db.constructScene(mDriver.get(), 0x40);
    ASSERT_TRUE(root);
    ASSERT_FALSE(root->getAnimators().empty());
    // The set is fetched before the animators are removed, since they may be what keeps it alive.
    // The cast's result is used at once, so the first animator has to be of this interface.
    set = dynamic_cast<collada::IColladaSceneNodeAnimator*>(root->getAnimators().front().get())->getAnimationSet();
    root->removeAnimators();
    // The listing covers animators of the scene, so the root must hang below the scene manager's
    // own root.
    scene->getRootSceneNode()->addChildImmediate(root.get());
  }
  void TearDown() override {
    // TearDown also runs when an assertion in SetUp failed, in which case there may be no root.
    if (root) {
      root->removeAnimators();
      root->remove();
    }
    // Root and set are released here because the base TearDown destroys the debugger, the scene
    // and the driver they were used with.
    root = nullptr;
    set = nullptr;
    EngineDebuggerInspection::TearDown();
  }
  // The ids and names packet 68 lists.
  static std::vector<std::pair<std::string, u32>> listed(const Frame& frame) {
    std::vector<std::pair<std::string, u32>> out;
    PacketReader reader = readerOf(frame);
    const u32 count = reader.ReadUInt32();
    for (u32 i = 0; i < count; ++i) {
      // The name is read in its own statement, because two reads in one argument list could be
      // evaluated in either order.
      std::string name = reader.ReadString();
      out.emplace_back(name, reader.ReadUInt32());
    }
    return out;
  }
  boost::intrusive_ptr<collada::CRootSceneNode> root;
  collada::CAnimationSetPtr set;
};

TEST_F(EngineDebuggerAnimators, AttachedAnimatorsAreListedUnderHandlesAndAHiddenNodesOnesOnlyBySelection) {
  const collada::CSceneNodeAnimatorSetPtr animator = new collada::CSceneNodeAnimatorSet(set);
  root->addAnimator(animator.get());
  const u32 id = debugger->getAnimatorId(animator.get());
  // An id of 0 stands for an animator the debugger does not know.
  EXPECT_NE(id, 0u);
  const std::vector<Frame> list = send(29);
  ASSERT_EQ(typesOf(list), (std::vector<u32>{68}));
  EXPECT_EQ(listed(list[0]), (std::vector<std::pair<std::string, u32>>{{animator->getName(), id}}));

  root->setVisible(false);
  // Hiding the node only takes its animator off the list; the id stays valid and can still be
  // selected, as the next request shows.
  EXPECT_TRUE(listed(send(29).at(0)).empty());
  // The string in the request plays no part in the choice: the id after it decides. A successful
  // selection is answered with packet 69, the animator's description.
  const std::vector<Frame> selected = send(30, withString({}, "ignored", words({id})));
  EXPECT_EQ(typesOf(selected), (std::vector<u32>{69}));
  EXPECT_EQ(debugger->getSelectedAnimator(), animator.get());
  // An id of no animator clears the selection and lists again.
  EXPECT_EQ(typesOf(send(30, withString({}, "", words({id + 1000})))), (std::vector<u32>{68}));
  EXPECT_EQ(debugger->getSelectedAnimator(), nullptr);
}

TEST_F(EngineDebuggerAnimators, FramesMinusOneSendEveryFrameAndThreeSendExactlyThree) {
  const collada::CSceneNodeAnimatorSetPtr animator = new collada::CSceneNodeAnimatorSet(set);
  root->addAnimator(animator.get());
  const u32 id = debugger->getAnimatorId(animator.get());
  send(30, withString({}, "", words({id})));
  const struct {
    s32 frames;
    // Each case runs six updates: a count of 3 is used up after three of them, -1 never runs out
    // and gives 6, and 0 gives none. With 0 placed after -1, the last case also shows that it
    // stops endless sending.
    size_t expected;
  } cases[] = {{3, 3}, {-1, 6}, {0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frames);
    // The count is signed but travels as an unsigned word, so -1 is sent as 0xFFFFFFFF.
    send(31, words({u32(c.frames)}));
    for (int i = 0; i < 6; ++i) debugger->Update();
    const std::vector<Frame> states = ofType(drain(), 70);
    EXPECT_EQ(states.size(), c.expected);
    for (const Frame& state : states) {
      PacketReader reader = readerOf(state);
      readU64(reader);
      EXPECT_EQ(reader.ReadUInt8(), 1u);  // the root is active at weight 1
      EXPECT_EQ(readF32(reader), 1.0f);
    }
  }
}

TEST_F(EngineDebuggerAnimators, ABlendChildOfWeightZeroIsInactive) {
  const boost::intrusive_ptr<collada::CSceneNodeAnimatorBlender> blender = new collada::CSceneNodeAnimatorBlender();
  ASSERT_TRUE(blender->addAnimator(new collada::CSceneNodeAnimatorSet(set)));
  ASSERT_TRUE(blender->addAnimator(new collada::CSceneNodeAnimatorSet(set)));
  // The weights differ only in being zero or not, which is what decides whether a child counts as
  // active.
  blender->setWeight(0, 1.0f);
  blender->setWeight(1, 0.0f);
  root->addAnimator(blender.get());
  const u32 id = debugger->getAnimatorId(blender.get());
  ASSERT_NE(id, 0u);
  const std::vector<Frame> description = send(30, withString({}, "", words({id})));
  ASSERT_EQ(typesOf(description), (std::vector<u32>{69}));
  send(31, words({1}));
  debugger->Update();
  const std::vector<Frame> states = ofType(drain(), 70);
  // One frame was requested, so one update yields one state packet for the whole tree, not one per
  // animator.
  ASSERT_EQ(states.size(), 1u);
  PacketReader reader = readerOf(states[0]);
  readU64(reader);
  // The blender: active, 1.0, -1, -1, flag, time, mode, two children.
  EXPECT_EQ(reader.ReadUInt8(), 1u);
  EXPECT_EQ(readF32(reader), 1.0f);
  EXPECT_EQ(s32(reader.ReadUInt32()), -1);
  EXPECT_EQ(s32(reader.ReadUInt32()), -1);
  reader.ReadUInt8();
  readF32(reader);
  reader.ReadUInt32();
  ASSERT_EQ(reader.ReadUInt32(), 2u);
  // Reads one child's record through the shared reader, so every call moves it on and the calls
  // must follow the children's order. The layout is the blender's own; the final 0 is the child
  // count, as these animators have no children.
  const auto child = [&](bool active, f32 weight) {
    EXPECT_EQ(reader.ReadUInt8() != 0, active);
    EXPECT_EQ(readF32(reader), weight);
    for (int i = 0; i < 2; ++i) reader.ReadUInt32();
    reader.ReadUInt8();
    readF32(reader);
    EXPECT_EQ(reader.ReadUInt32(), 0u);
    EXPECT_EQ(reader.ReadUInt32(), 0u);
  };
  child(true, 1.0f);
  child(false, 0.0f);
  // The packet closes with the number of records in it: the blender and its two children.
  EXPECT_EQ(reader.ReadUInt32(), 3u);  // records
  EXPECT_EQ(reader.Available(), 0u);
}

TEST_F(EngineDebuggerAnimators, UnregisteringTheSelectedAnimatorStopsTheStateAndListsAgain) {
  collada::CSceneNodeAnimatorSetPtr animator = new collada::CSceneNodeAnimatorSet(set);
  root->addAnimator(animator.get());
  const u32 id = debugger->getAnimatorId(animator.get());
  send(30, withString({}, "", words({id})));
  // Sending is set to endless, so the silence checked further down can come only from the lost
  // selection, not from a count that ran out.
  send(31, words({u32(-1)}));
  root->removeAnimators();
  // The node's reference went with removeAnimators, and this drops the test's own. No call tells
  // the debugger directly; it has to learn of it through the animator going away.
  animator = nullptr;
  const std::vector<Frame> after = drain();
  // Exactly one new list is sent unasked, with no state or description along with it.
  EXPECT_EQ(typesOf(after), (std::vector<u32>{68}));
  debugger->Update();
  EXPECT_TRUE(ofType(drain(), 70).empty());
  EXPECT_EQ(debugger->getSelectedAnimator(), nullptr);
  // Selecting by the old id is answered with the list (68) instead of a description (69), as for
  // any unknown id.
  EXPECT_EQ(typesOf(send(30, withString({}, "", words({id})))), (std::vector<u32>{68})) << "the id is gone";
}

TEST_F(EngineDebuggerAnimators, ARootThatGoesTakesItsAnimatorsOutOfTheWatch) {
  const collada::CSceneNodeAnimatorSetPtr animator = new collada::CSceneNodeAnimatorSet(set);
  root->addAnimator(animator.get());
  const u32 id = debugger->getAnimatorId(animator.get());
  send(30, withString({}, "", words({id})));
  // The animator itself stays alive through the test's pointer, so here it is the node's removal
  // alone that must end the selection and take away the id.
  debugger->unregisterNode(root.get());
  EXPECT_EQ(typesOf(drain()), (std::vector<u32>{68}));
  EXPECT_EQ(debugger->getAnimatorId(animator.get()), 0u);
  // The list stays empty although the root is still attached to the scene and still has its
  // animator.
  EXPECT_TRUE(listed(send(29).at(0)).empty());
}

}  // namespace engine_debugger_inspection_test
