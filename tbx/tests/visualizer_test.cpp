// The "VISUALZR" module with a loopback client: the category list after the
// handshake, frames of registered and immediate objects only while
// streaming, categories switched by the client, parent chains and ids, the
// property encodings, and immediate objects drawn from two threads at once.
#include "tbx/debugger/visualizer.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "debuggerClient.h"
#include "packetBody.h"

namespace visualizer_test {

using tbx::debugger::PacketReader;
using tbx::debugger::PropertyWriter;
using tbx::debugger::Visualizable;
using tbx::debugger::Visualizer;
using tbx::debugger::VisualizerCategory;
using tbx::debugger::VisualizerGeometry;

using Bytes = tbx_test::PacketBody<>;

// An object that the tests merely construct and then look for in a frame. Neither the parent nor
// the category is owned, so both have to outlive the node; the tests get this by declaring them
// first, since locals are destroyed in reverse order.
class Node : public Visualizable {
 public:
  Node(const char* name, Visualizable* parent = nullptr, VisualizerCategory* category = nullptr)
      : Visualizable(category ? category : &tbx::debugger::DefaultVisualizerCategory()),
        mName(name),
        mParent(parent) {}
  Visualizable* GetParent() override { return mParent; }
  const char* GetName() override { return mName.c_str(); }
  // Writes a single text property, which is why the chain test expects the property list to be
  // exactly "Label".
  void Serialize(PropertyWriter& writer) override { writer.WriteText("Label", mName.c_str()); }

 private:
  std::string mName;
  Visualizable* mParent;
};

// One object as read back from a frame. The chain value counts the object itself, so 1 means no
// parent and a grandchild has 3. The property list keeps names; the payloads are skipped.
struct Record {
  uint32_t id, parent, chain;
  std::string name;
  std::vector<std::string> properties;
};

// Reads one property's payload by its tag; false for a tag it does not know.
bool SkipProperty(PacketReader& reader, uint8_t tag) {
  // Sized for the largest fixed read below, a matrix of 16 floats at 4 bytes each.
  uint8_t skip[64];
  switch (tag) {
    case PropertyWriter::TAG_TEXT:
      reader.ReadString();
      return true;
    case PropertyWriter::TAG_COLOR:
      return reader.Read(skip, 4) == 4;
    case PropertyWriter::TAG_MATRIX:
      // The flag given to WriteMatrix is one byte ahead of the floats.
      reader.ReadUInt8();
      return reader.Read(skip, 64) == 64;
    case PropertyWriter::TAG_GEOMETRY: {
      const uint8_t kind = reader.ReadUInt8();
      // Float counts indexed by kind. Kinds 0 and 1 have variable lengths and never use their
      // entries; kind 5 has 3 floats, so 12 bytes. The range check must come before the lookup.
      const uint32_t floats[] = {0, 0, 1, 2, 2, 3, 2};
      if (kind > 6) return false;
      if (kind <= 1) {
        const uint32_t n = reader.ReadUInt32();
        // The count is in vertices of three floats, so n = 2 skips six words. Kind 1 then adds its
        // own count of 16-bit indices.
        for (uint32_t i = 0; i < n * 3; ++i) reader.ReadUInt32();
        if (kind == 1) {
          const uint32_t m = reader.ReadUInt32();
          for (uint32_t i = 0; i < m; ++i) reader.Read(skip, 2);
        }
        return true;
      }
      return reader.Read(skip, floats[kind] * 4) == floats[kind] * 4;
    }
    default:
      return false;
  }
}

// The frame's time and its records; `whole` is false when a record is cut or
// malformed.
std::vector<Record> ReadFrame(const std::vector<uint8_t>& body, bool& whole) {
  PacketReader reader(body.data(), static_cast<uint32_t>(body.size()));
  uint8_t time[8];
  whole = reader.Read(time, 8) == 8;
  std::vector<Record> records;
  // A frame has no record count: records follow the 8 bytes of time until the body ends.
  while (whole && reader.Available() > 0) {
    Record record;
    // Three 32-bit values plus at least one byte for the name. A record cut here is dropped, while
    // one cut among its properties is still added to the result.
    if (reader.Available() < 13) {
      whole = false;
      break;
    }
    record.id = reader.ReadUInt32();
    record.parent = reader.ReadUInt32();
    record.chain = reader.ReadUInt32();
    record.name = reader.ReadString();
    for (;;) {
      // The property list has to end with an empty name, so a body that runs out before one is
      // cut.
      if (reader.Available() == 0) {
        whole = false;
        break;
      }
      const std::string name = reader.ReadString();
      if (name.empty()) break;
      record.properties.push_back(name);
      // The length of an unknown tag's payload is not known either, so nothing after it can be
      // located and reading stops.
      if (!SkipProperty(reader, reader.ReadUInt8())) {
        whole = false;
        break;
      }
    }
    records.push_back(record);
  }
  return records;
}

class VisualizerTest : public testing::Test {
 protected:
  // The visualizer is a shared instance that outlives each test, so state left in it reaches the
  // next one. The module is registered before the client exists and the handshake completes.
  VisualizerTest() : visualizer(Visualizer::GetInstance()) {
    tbx::debugger::Debugger::GetInstance()->RegisterModule(&visualizer);
    client = std::make_unique<tbx_test::DebuggerClient>();
    sockets->CompleteHandshake();
  }
  ~VisualizerTest() override {
    sockets->Disconnect();
    client.reset();
    tbx::debugger::Debugger::GetInstance()->UnregisterModule(&visualizer);
    // One test switches both built-in categories off; without this the later tests would not see
    // their objects.
    for (VisualizerCategory* category : {&tbx::debugger::DefaultVisualizerCategory(),
                                         &tbx::debugger::ImmediateVisualizerCategory()})
      category->SetEnabled(true);
  }

  // Requests are exchanged before Update, so a stream-on request already affects the frame of the
  // same call. The second exchange collects what Update sent. Frames of both exchanges are kept in
  // order and those of other modules dropped.
  std::vector<tbx_test::Frame> Frame(const std::vector<std::vector<uint8_t>>& requests = {}) {
    std::vector<tbx_test::Frame> frames;
    for (tbx_test::Frame& frame : tbx_test::Exchange(*client, requests))
      if (frame.module == "VISUALZR") frames.push_back(frame);
    visualizer.Update();
    for (tbx_test::Frame& frame : tbx_test::Exchange(*client, {}))
      if (frame.module == "VISUALZR") frames.push_back(frame);
    return frames;
  }
  static std::vector<uint8_t> Request(uint32_t type, const std::vector<uint8_t>& body = {}) {
    return tbx_test::MakeFrame("VISUALZR", type, body);
  }

  // Declared before the client, so the sockets are built before it and destroyed after it.
  tbx_test::DebuggerSockets sockets;
  Visualizer& visualizer;
  std::unique_ptr<tbx_test::DebuggerClient> client;
};

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
const uint8_t kRed[4] = {255, 0, 0, 128};

TEST_F(VisualizerTest, WithStreamingOffOnlyTheCategoryListGoesOut) {
  Node node("crate");
  VisualizerGeometry point;
  point.kind = 2;
  visualizer.DrawImmediate("flash", kIdentity, false, kRed, point);
  const auto frames = Frame();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].type, 4u);
  PacketReader reader(frames[0].body.data(), static_cast<uint32_t>(frames[0].body.size()));
  // The list is a count, then a name, an enabled byte and a number for each category. The two
  // built-in ones are expected first, numbered 0 and 1.
  EXPECT_EQ(reader.ReadUInt32(), visualizer.GetCategoryCount());
  EXPECT_EQ(reader.ReadString(), "<default>");
  EXPECT_EQ(reader.ReadUInt8(), 1u);
  EXPECT_EQ(reader.ReadUInt32(), 0u);
  EXPECT_EQ(reader.ReadString(), "<immediate>");
  EXPECT_EQ(reader.ReadUInt8(), 1u);
  EXPECT_EQ(reader.ReadUInt32(), 1u);
  EXPECT_TRUE(Frame().empty());  // sent once, until it changes
  // The immediate drawing went with the frame that was not sent.
  const auto streamed = Frame({Request(Visualizer::kMessageStreamOn)});
  ASSERT_EQ(streamed.size(), 1u);
  bool whole = false;
  for (const Record& record : ReadFrame(streamed[0].body, whole)) EXPECT_NE(record.name, "flash");
  EXPECT_TRUE(whole);
}

TEST_F(VisualizerTest, DisabledCategoryLeavesItsObjectsOutAndAnEmptyFrameHoldsItsTime) {
  // Starts disabled, so its node must be missing without any request from the client.
  VisualizerCategory hidden("visualizer test hidden", false);
  Node shown("shown");
  Node left("left out", nullptr, &hidden);
  // This result is dropped because it also carries the category list; the next call then returns
  // the object frame alone.
  Frame({Request(Visualizer::kMessageStreamOn)});
  auto frames = Frame();
  ASSERT_EQ(frames.size(), 1u);
  bool whole = false;
  std::vector<std::string> names;
  for (const Record& record : ReadFrame(frames[0].body, whole)) names.push_back(record.name);
  EXPECT_TRUE(whole);
  // Other records may share the frame, so the test looks for the names instead of comparing the
  // whole list.
  EXPECT_NE(std::find(names.begin(), names.end(), "shown"), names.end());
  EXPECT_EQ(std::find(names.begin(), names.end(), "left out"), names.end());

  // Everything switched off: only the time.
  Bytes off;
  // A switch request is a count followed by an index and a flag byte per category: 4 + 2 * 5 = 14
  // bytes here.
  off.U32(2).U32(tbx::debugger::DefaultVisualizerCategory().GetIndex()).Bool(false);
  off.U32(tbx::debugger::ImmediateVisualizerCategory().GetIndex()).Bool(false);
  frames = Frame({Request(Visualizer::kMessageSwitchCategories, off.Bytes())});
  // A single frame of type 3 also means that a switch made by the client is not answered with a
  // new category list.
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].type, 3u);
  EXPECT_EQ(frames[0].body.size(), 8u);
}

TEST_F(VisualizerTest, ChainsAndIdsAreHandles) {
  Node top("top");
  Node middle("middle", &top);
  Node bottom("bottom", &middle);
  // The id is asked for before streaming starts, and the record written later must carry the same
  // one.
  const uint32_t topId = visualizer.GetId(&top);
  EXPECT_NE(topId, 0u);
  EXPECT_NE(visualizer.GetId(&middle), topId);
  auto frames = Frame({Request(Visualizer::kMessageStreamOn)});
  // The category list goes out first after the handshake.
  frames.erase(std::remove_if(frames.begin(), frames.end(), [](const tbx_test::Frame& f) { return f.type != 3; }),
               frames.end());
  ASSERT_EQ(frames.size(), 1u);
  bool whole = false;
  for (const Record& record : ReadFrame(frames[0].body, whole)) {
    if (record.name == "bottom") {
      // Bottom, middle and top make 3. The parent field names the direct parent, not the root.
      EXPECT_EQ(record.chain, 3u);
      EXPECT_EQ(record.parent, visualizer.GetId(&middle));
      EXPECT_EQ(record.id, visualizer.GetId(&bottom));
      EXPECT_EQ(record.properties, (std::vector<std::string>{"Label"}));
    }
    if (record.name == "top") {
      EXPECT_EQ(record.chain, 1u);
      EXPECT_EQ(record.parent, 0u);
      EXPECT_EQ(record.id, topId);
    }
  }
  EXPECT_TRUE(whole);
}

TEST_F(VisualizerTest, ImmediateObjectsFromTwoThreadsAreWrittenWhole) {
  // Streaming has to be on before the threads draw, because drawings made while it is off never
  // reach a frame. This call also takes the category list out of the way.
  Frame({Request(Visualizer::kMessageStreamOn)});
  auto draw = [this](int thread) {
    VisualizerGeometry mesh;
    mesh.kind = 1;
    mesh.vertices = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    mesh.indices = {0, 1, 2};
    for (int i = 0; i < 300; ++i)
      visualizer.DrawImmediate(("t" + std::to_string(thread) + "-" + std::to_string(i)).c_str(), kIdentity, true,
                               kRed, mesh);
  };
  std::thread a(draw, 0), b(draw, 1);
  // Both threads must finish before Update runs, or the frame could miss some of their objects.
  a.join();
  b.join();
  const auto frames = Frame();
  ASSERT_EQ(frames.size(), 1u);
  bool whole = false;
  const std::vector<Record> records = ReadFrame(frames[0].body, whole);
  // Calls that mixed their bytes would break the record layout, so reading to the end without an
  // error is the main check.
  EXPECT_TRUE(whole);
  // Counts names such as "t1-42"; the root's name starts with "<" and is passed over. Two threads
  // with 300 calls each give 600.
  int immediate = 0;
  for (const Record& record : records)
    if (record.name[0] == 't') {
      ++immediate;
      EXPECT_EQ(record.chain, 2u);  // below the "<Immediate>" root
      EXPECT_EQ(record.properties, (std::vector<std::string>{"Matrix", "Color", "Geometry"}));
    }
  EXPECT_EQ(immediate, 600);
}

TEST_F(VisualizerTest, SwitchCountsTheBodyCannotHoldEndAtTheBody) {
  // Starts enabled, so the change made by the one whole entry can be seen.
  VisualizerCategory extra("visualizer test extra", true);
  Bytes partial;
  partial.U32(1000).U32(extra.GetIndex()).Bool(false).U32(0);  // one whole entry, then a cut one
  Frame({Request(Visualizer::kMessageSwitchCategories, partial.Bytes())});
  EXPECT_FALSE(extra.IsEnabled());
  // The cut entry holds 0, the number listed for "<default>", but no flag, so that category must
  // stay as it was.
  EXPECT_TRUE(tbx::debugger::DefaultVisualizerCategory().IsEnabled());
  Bytes outOfRange;
  // No category has this index. Nothing is compared afterwards; the request just has to be handled
  // without a crash.
  outOfRange.U32(1).U32(999999).Bool(false);
  Frame({Request(Visualizer::kMessageSwitchCategories, outOfRange.Bytes())});
}

TEST(VisualizerProperties, EncodingsMatchTheirBytes) {
  tbx::debugger::PacketWriter packet;
  packet.Begin(0);
  PropertyWriter writer(packet);
  writer.WriteText("T", "hi");
  writer.WriteColor("C", kRed);
  float matrix[16];
  // Sixteen different values make a changed order visible. The flag is true, yet the floats are
  // expected in the order given: it is passed on and the matrix is not transposed.
  for (int i = 0; i < 16; ++i) matrix[i] = static_cast<float>(i);
  writer.WriteMatrix("M", matrix, true);
  // One geometry serves all seven kinds, and each kind writes just the parts it uses. Six floats
  // are two vertices.
  VisualizerGeometry geometry;
  geometry.vertices = {1, 2, 3, 4, 5, 6};
  geometry.indices = {7, 8, 9};
  geometry.parameters[0] = 0.5f;
  geometry.parameters[1] = 1.5f;
  geometry.parameters[2] = 2.5f;
  for (uint8_t kind = 0; kind <= 6; ++kind) {
    geometry.kind = kind;
    writer.WriteGeometry("G", geometry);
  }
  Bytes expected;
  // A property is its name, a tag byte and the payload: 3 for text, 5 for a color, 10 for a
  // matrix, 11 for geometry.
  expected.Str("T").U8(3).Str("hi");
  expected.Str("C").U8(5).U8(255).U8(0).U8(0).U8(128);
  expected.Str("M").U8(10).Bool(true);
  for (int i = 0; i < 16; ++i) expected.F32(static_cast<float>(i));
  expected.Str("G").U8(11).U8(0).U32(2).F32(1).F32(2).F32(3).F32(4).F32(5).F32(6);
  expected.Str("G").U8(11).U8(1).U32(2).F32(1).F32(2).F32(3).F32(4).F32(5).F32(6).U32(3).U16(7).U16(8).U16(9);
  expected.Str("G").U8(11).U8(2).F32(0.5f);
  // From kind 2 on, the parameter counts are 1, 2, 2, 3 and 2, the same as in the table of
  // SkipProperty.
  expected.Str("G").U8(11).U8(3).F32(0.5f).F32(1.5f);
  expected.Str("G").U8(11).U8(4).F32(0.5f).F32(1.5f);
  expected.Str("G").U8(11).U8(5).F32(0.5f).F32(1.5f).F32(2.5f);
  expected.Str("G").U8(11).U8(6).F32(0.5f).F32(1.5f);
  EXPECT_EQ(std::vector<uint8_t>(packet.GetData(), packet.GetData() + packet.GetSize()), expected.Bytes());
}

}  // namespace visualizer_test
