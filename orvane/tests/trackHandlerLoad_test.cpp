// A loaded document's channels: the preparation of the file stores each
// channel's track handler in the channel, and a channel whose records do not
// fit the handler's keys gets none, with a warning naming file and target.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "colladaTestSupport.h"
#include "orvane/collada/CColladaDatabase.h"
#include "orvane/collada/CTrackHandler.h"
#include "orvane/collada/SCollada.h"

namespace {

using namespace orvane;
using namespace orvane::test;
namespace format = lanthorn::test::bdae::format;
using Channel = bdae::DocumentWriter::ChannelRecord;

// Copies the floats as they lie in memory, in the byte order of the machine running the test.
std::string floatBytes(const std::vector<float>& values) {
  return std::string(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(float));
}

TEST_F(ColladaTest, LoadingStoresEachChannelsHandlerAndRefusesBrokenChannels) {
  // The expected handler is compared by address, so the channel must hold exactly the object that
  // the getter returns.
  struct Case {
    Channel channel;
    collada::CTrackHandler* expected;
    bool warned;
  };
  // A missing handler alone is no reason for a warning: c4 gets none silently, while c5 to c8 are
  // refused with one. In c2 a single component is animated and the default supplies three floats,
  // 12 bytes. In c8 the default has three bytes but a key only one.
  const std::vector<Case> cases = {
      {{.id = "c0", .target = "walker", .kind = 1}, collada::getTrackHandlerMember(12), false},
      {{.id = "c1", .target = "walker", .kind = 5, .stride = 9, .encoded = true, .encodingWord = 0x12,
        .scale = {1, 1, 1}, .offset = {0, 0, 0}},
       collada::getTrackHandlerMember(1), false},
      {{.id = "c2", .target = "lamp", .kind = 118, .parameter = "tint", .componentsPerKey = 1, .stride = 4,
        .defaulted = true, .mask = 2, .count = 3, .defaultBytes = floatBytes({1, 2, 3})},
       collada::getTrackHandlerMember(81), false},
      {{.id = "c3", .target = "walker", .kind = 28, .stride = 4}, collada::getVisibilityTrackHandler(), false},
      {{.id = "c4", .target = "nobody", .kind = 25}, nullptr, false},
      // A 16-bit position's 6 bytes do not fit the last 2 of a 12-byte record.
      {{.id = "c5", .target = "broken-stride", .kind = 1, .byteOffset = 10, .encoded = true, .encodingWord = 1,
        .scale = {1, 1, 1}, .offset = {0, 0, 0}},
       nullptr, true},
      {{.id = "c6", .target = "broken-times", .kind = 1, .timeType = 2}, nullptr, true},
      {{.id = "c7", .target = "broken-default", .kind = 2}, nullptr, true},
      // One byte a key of a three-byte colour.
      {{.id = "c8", .target = "broken-colour", .kind = 118, .parameter = "tint", .valueType = 1,
        .componentsPerKey = 1, .stride = 1, .defaulted = true, .mask = 1, .count = 3, .defaultBytes = "abc"},
       nullptr, true},
  };
  bdae::DocumentWriter doc;
  std::vector<Channel> channels;
  // The channels are written in the order of the cases, and the loop below relies on this to match
  // record i with case i.
  for (const Case& c : cases) channels.push_back(c.channel);
  doc.channelRecords(channels);
  // Kept in a variable because the warnings are searched for this path.
  const std::string path = Write("channels.bdae", doc.finish());

  collada::CColladaDatabase database(path.c_str(), nullptr);
  ASSERT_TRUE(database.getResFile());
  const res::view view = database.getView();
  const res::array records = view.arrayOf(reinterpret_cast<const u8*>(database.getCollada()) + format::kRootChannels,
                                          collada::SAnimationChannel::kSize);
  // Stops the test on a mismatch, since the loop uses the record index to read the cases.
  ASSERT_EQ(records.count, cases.size());
  for (u32 i = 0; i < records.count; ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.channel.target + " " + c.channel.id);
    // Loading has already filled this slot in the record, so the test only reads it and looks
    // nothing up.
    const auto* handler =
        collada::runtimeSlot<collada::CTrackHandler>(records.at(i, collada::SAnimationChannel::kSize) + collada::SAnimationChannel::kHandler);
    EXPECT_EQ(handler, c.expected);
    // Counts the warnings that contain both the quoted target and the path. Each refused channel
    // has a target of its own, so its warning cannot be credited to another case. The three walker
    // channels share a name, and a warning for one would fail them all.
    int warnings = 0;
    for (const auto& line : mLog.lines())
      warnings += line.level == ELL_WARNING && line.text.find("\"" + c.channel.target + "\"") != std::string::npos &&
                          line.text.find(path) != std::string::npos
                      ? 1
                      : 0;
    EXPECT_EQ(warnings, c.warned ? 1 : 0);
  }
}

}  // namespace

namespace {

// The kind asked for need not equal the stored one: 5 finds the rotation of kind 9, and 119 finds
// the channel of kind 121. Where several channels share target and kind, the extra argument
// decides, and a value that none of them has finds nothing rather than the first.
TEST_F(ColladaTest, ChannelsAreFoundByTheirTarget) {
  bdae::DocumentWriter doc;
  doc.channelRecords({
      {.id = "x-of-a", .target = "a", .kind = 1},
      {.id = "y-of-a", .target = "a", .kind = 3},
      {.id = "rotation-of-a", .target = "a", .kind = 9},
      {.id = "fov-of-a-1", .target = "a", .kind = 14, .subId = 1},
      {.id = "fov-of-a-2", .target = "a", .kind = 14, .subId = 2},
      {.id = "tint-of-b", .target = "b", .kind = 118, .parameter = "tint"},
      {.id = "glow-of-b", .target = "b", .kind = 118, .parameter = "glow"},
      {.id = "five-of-b", .target = "b", .kind = 121},
  });
  collada::CColladaDatabase database(Write("targets.bdae", doc.finish()).c_str(), nullptr);
  ASSERT_TRUE(database.getResFile());
  const res::view view = database.getView();
  // Turns a result into its id, so that a failed check prints names and not addresses. A null
  // channel and one without an id text both read as "(none)".
  const auto id = [&](const u8* channel) -> std::string {
    const char* text = channel ? view.text(channel + collada::SAnimationChannel::kId) : nullptr;
    return text ? text : "(none)";
  };
  // What extra points to depends on the kind: a byte with the sub-id for kind 14, and for kind 118
  // a pointer to the name, so the address of the pointer is passed and not the text itself.
  const u8 one = 1, two = 2, three = 3;
  const char* glow = "glow";
  const char* shine = "shine";
  const struct {
    const char* name;
    s32 kind;
    const void* extra;
    const char* expected;
  } cases[] = {
      {"a", 3, nullptr, "x-of-a"},  // kinds 1 to 4 find each other; the first comes first
      {"a", 5, nullptr, "rotation-of-a"},
      {"a", 9, nullptr, "rotation-of-a"},
      {"a", 14, &two, "fov-of-a-2"},
      {"a", 14, &one, "fov-of-a-1"},
      {"a", 14, &three, "(none)"},
      {"b", 118, &glow, "glow-of-b"},
      {"b", 118, &shine, "(none)"},
      {"b", 119, nullptr, "five-of-b"},
      {"A", 1, nullptr, "(none)"},  // names are case-sensitive
      {"c", 1, nullptr, "(none)"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(id(database.findChannelByTarget(c.name, c.kind, c.extra)), c.expected) << c.name << " " << c.kind;
  // A channel's own target record finds the channel.
  const res::array channels = view.arrayOf(reinterpret_cast<const u8*>(database.getCollada()) + format::kRootChannels,
                                           collada::SAnimationChannel::kSize);
  // Records 4 and 6 are fov-of-a-2 and glow-of-b. Each comes second among channels of the same
  // target and kind, so a search that ignored the sub-id or the parameter would return record 3 or
  // 5 instead.
  for (const u32 i : {4u, 6u}) {
    const u8* channel = channels.at(i, collada::SAnimationChannel::kSize);
    EXPECT_EQ(database.findChannel(view.reference(channel + collada::SAnimationChannel::kTarget, 24)), channel) << i;
  }
  // A null target record is allowed and finds nothing.
  EXPECT_EQ(database.findChannel(nullptr), nullptr);
}

}  // namespace
