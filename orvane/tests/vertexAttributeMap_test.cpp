// Vertex attribute maps filled from (attribute, stream semantic) pairs over a
// vertex-stream set: the first stream of a semantic, sequential searches,
// copies, and pairs from documents that are refused whole.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "logCapture.h"
#include "orvane/video/CVertexAttributeMap.h"
#include "orvane/video/CVertexStreams.h"

namespace orvane::video::test {
namespace {

// A set whose streams carry the semantics of the mask, in ascending order.
CVertexStreamsPtr StreamsOf(std::initializer_list<u32> semantics) {
  u32 mask = 0;
  for (u32 semantic : semantics) mask |= 1u << semantic;
  return CVertexStreams::create(0, mask, 0, static_cast<u8>(semantics.size()), nullptr, nullptr);
}

int ErrorLines(const orvane::test::LogCapture& log) {
  int n = 0;
  for (const auto& line : log.lines()) n += line.level == ELL_ERROR;
  return n;
}

void ExpectEntries(const CVertexAttributeMap& map, const std::vector<std::pair<u32, s8>>& set,
                   const std::string& label) {
  for (u32 attribute = 0; attribute < EVA_COUNT; ++attribute) {
    s8 expected = CVertexAttributeMap::NO_STREAM;
    for (const auto& [a, stream] : set)
      if (a == attribute) expected = stream;
    EXPECT_EQ(map.getStreamIndex(attribute), expected) << label << ", attribute " << attribute;
  }
}

TEST(VertexAttributeMap, PairsMapAttributesToTheFirstStreamOfTheirSemantic) {
  const CVertexStreamsPtr streams = StreamsOf({0, 5, 9});
  const CVertexStreamsPtr empty = StreamsOf({});
  const SAttributeStreamPair shared[] = {{3, 5}, {7, 5}};
  const SAttributeStreamPair absent[] = {{2, 6}, {4, 0}};
  const SAttributeStreamPair descending[] = {{1, 9}, {2, 5}};
  struct Case {
    const char* label;
    const CVertexStreams* streams;
    std::vector<SAttributeStreamPair> pairs;
    bool sequential;
    std::vector<std::pair<u32, s8>> entries;
  } cases[] = {
      {"empty stream set", empty.get(), {shared[0], shared[1]}, false, {}},
      {"two attributes of one semantic", streams.get(), {shared[0], shared[1]}, false, {{3, 1}, {7, 1}}},
      {"two attributes of one semantic, sequential",
       streams.get(),
       {shared[0], shared[1]},
       true,
       {{3, 1}, {7, 1}}},
      {"absent semantic", streams.get(), {absent[0], absent[1]}, false, {{4, 0}}},
      {"descending pairs", streams.get(), {descending[0], descending[1]}, false, {{1, 2}, {2, 1}}},
      {"descending pairs, sequential", streams.get(), {descending[0], descending[1]}, true, {{1, 2}}},
      {"no stream set", nullptr, {shared[0]}, false, {}},
  };
  for (const Case& c : cases) {
    const CVertexAttributeMap map(c.streams, static_cast<u32>(c.pairs.size()), c.pairs.data(), c.sequential);
    ExpectEntries(map, c.entries, c.label);
  }
}

TEST(VertexAttributeMap, ACopyIsUncountedWithTheSameEntries) {
  const CVertexStreamsPtr streams = StreamsOf({0, 5, 9});
  const SAttributeStreamPair pairs[] = {{3, 5}, {29, 9}};
  const CVertexAttributeMapPtr original = new CVertexAttributeMap(streams.get(), 2, pairs, false);
  const CVertexAttributeMap copy(*original);
  EXPECT_EQ(copy.getReferenceCount(), 0);
  ExpectEntries(copy, {{3, 1}, {29, 2}}, "copy");
}

TEST(VertexAttributeMap, BadPairsFromDocumentsChangeNothingAndSaySo) {
  orvane::test::LogCapture log;
  const CVertexStreamsPtr streams = StreamsOf({0, 5, 9});
  const SAttributeStreamPair good = {3, 5};
  struct Case {
    const char* label;
    const CVertexStreams* streams;
    u32 count;
    std::vector<SAttributeStreamPair> pairs;  // none: a null pair pointer
  } cases[] = {
      {"attribute 30", streams.get(), 2, {good, {30, 0}}},
      {"semantic 30", streams.get(), 2, {good, {4, 30}}},
      {"attribute 255", streams.get(), 2, {good, {255, 9}}},
      {"null stream set with pairs", nullptr, 1, {good}},
      {"null pairs", streams.get(), 1, {}},
  };
  for (const Case& c : cases) {
    CVertexAttributeMap map;
    map.setStreamIndex(1, 2);
    log.clear();
    EXPECT_FALSE(map.fill(c.streams, c.count, c.pairs.empty() ? nullptr : c.pairs.data(), false)) << c.label;
    ExpectEntries(map, {{1, 2}}, c.label);
    EXPECT_EQ(ErrorLines(log), 1) << c.label;
  }
  CVertexAttributeMap map;
  EXPECT_TRUE(map.fill(streams.get(), 0, nullptr, false)) << "no pairs";
}

}  // namespace
}  // namespace orvane::video::test
