// Animation channels and their track handlers: key decoding, the choice of a
// channel's handler, the key-time search with its cache, the key kernels of
// every handler and the rotation blends.
#include <atomic>
#include <cmath>
#include <cstring>
#include <set>
#include <thread>
#include <vector>
#include <utility>

#include <gtest/gtest.h>

#include "channelTestSupport.h"
#include "orvane/collada/CTrackHandler.h"
#include "orvane/core/quaternion.h"

namespace orvane::test {
namespace {

using namespace collada;

// Lets a case write a braced list of 16-bit components: {256, 0, 0} becomes six key bytes, and
// with scale 1/256 the first component decodes to exactly 1.
std::vector<u8> s16s(const std::vector<s16>& v) { return bytesOf(v); }

// Decodes one key through the handler into floats. getValueSize counts bytes, and the rounding up
// keeps the buffer large enough when it isn't a multiple of four: 12 bytes give 3 floats, 16 give
// 4, 3 give 1.
std::vector<f32> keyValue(const CChannelImage& image, const CTrackHandler& handler, int key) {
  std::vector<f32> out(static_cast<size_t>(handler.getValueSize() + 3) / 4);
  handler.getKeyValue(image.track(), key, out.data());
  return out;
}

// ---------------------------------------------------------------------------

struct SDecodeCase {
  const char* name;
  SChannelDesc desc;
  // Holds one float per decoded component, so its length must equal the handler's value size
  // divided by four. A rotation stored without w still expects four entries.
  std::vector<f32> expected;
};

// Builds a one-channel image per case and decodes key 0. Integer keys decode as stored value times
// scale plus offset, component by component. The 0x10 bit in the encoding word marks a rotation
// stored without w, which is rebuilt from x, y and z.
TEST(ChannelKeys, DecodeEveryEncodingEdge) {
  // The w that belongs to z = 0.25 with x and y 0. Both 16-bit z cases reach it: 00 01 is 256, and
  // 256 / 1024 = 0.25. 01 01 is 257, whose low bit only negates w and is dropped before scaling,
  // so z is still 0.25.
  const f32 w15 = std::sqrt(1.0f - 0.25f * 0.25f);
  const std::vector<SDecodeCase> cases = {
      {"raw floats without an encoding record",
       {.kind = 1, .valueBytes = bytesOf<f32>({1.5f, -2.0f, 3.0f}), .stride = 12},
       {1.5f, -2.0f, 3.0f}},
      {"24-bit FF FF FF is unsigned",
       {.kind = 1, .encoded = true, .encodingWord = EKE_UINT24, .scale = {1.0f / 256, 1, 1}, .offset = {2, 0, 0},
        .valueBytes = {0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0}, .stride = 9},
       {16777215.0f / 256 + 2, 0, 0}},
      {"16-bit 00 80 is signed",
       {.kind = 1, .encoded = true, .encodingWord = EKE_INT16, .scale = {0.5f, 1, 1}, .offset = {1, 0, 0},
        .valueBytes = {0x00, 0x80, 0, 0, 0, 0}, .stride = 6},
       {-32768.0f * 0.5f + 1, 0, 0}},
      {"w is 0 when x^2 + y^2 + z^2 reaches 1",
       {.kind = 5, .encoded = true, .encodingWord = 0x10 | EKE_INT16, .scale = {1.0f / 256, 1, 1},
        .offset = {0, 0, 0}, .valueBytes = s16s({256, 0, 0}), .stride = 6},
       {1, 0, 0, 0}},
      {"z 1 alone is the sign of w",
       {.kind = 5, .encoded = true, .encodingWord = 0x10 | EKE_INT8, .scale = {1, 1, 1}, .offset = {0, 0, 0},
        .valueBytes = {0, 0, 1}, .stride = 3},
       {0, 0, 0, -1}},
      {"16-bit z 00 01",
       {.kind = 5, .encoded = true, .encodingWord = 0x10 | EKE_INT16, .scale = {1, 1, 1.0f / 1024},
        .offset = {0, 0, 0}, .valueBytes = {0, 0, 0, 0, 0x00, 0x01}, .stride = 6},
       {0, 0, 0.25f, w15}},
      {"16-bit z 01 01: same z, w negative",
       {.kind = 5, .encoded = true, .encodingWord = 0x10 | EKE_INT16, .scale = {1, 1, 1.0f / 1024},
        .offset = {0, 0, 0}, .valueBytes = {0, 0, 0, 0, 0x01, 0x01}, .stride = 6},
       {0, 0, 0.25f, -w15}},
      {"raw-float rotation a rounding error past unit length: w 0, not NaN",
       {.kind = 5, .encoded = true, .encodingWord = 0x10 | EKE_FLOAT, .valueBytes = bytesOf<f32>({0.6f, 0.8f, 0.01f}),
        .stride = 12},
       {0.6f, 0.8f, 0.01f, 0}},
      {"byte offset inside the key record",
       {.kind = 1, .valueBytes = bytesOf<f32>({9, 1, 2, 3}), .byteOffset = 4, .stride = 16},
       {1, 2, 3}},
  };
  for (const SDecodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    CChannelImage image(c.desc);
    const CTrackHandler* handler = getTrackHandler(image.channel());
    // The handler is dereferenced below, so a null one has to end the test here instead of being
    // counted as an ordinary failure.
    ASSERT_NE(handler, nullptr);
    const std::vector<f32> value = keyValue(image, *handler, 0);
    // The loop indexes both vectors by the decoded size, so unequal lengths must stop the test
    // first.
    ASSERT_EQ(value.size(), c.expected.size());
    for (size_t i = 0; i < value.size(); ++i) EXPECT_FLOAT_EQ(value[i], c.expected[i]) << "component " << i;
  }
}

TEST(ChannelKeys, KeyPairIsOneStrideApart) {
  // Three records of 20 bytes with the value 4 bytes into each. Key k is therefore at 4 + 20k: key
  // 1 at 24, its partner at 44, which is also where getKey(2) must point.
  CChannelImage image({.kind = 1, .valueBytes = std::vector<u8>(60), .byteOffset = 4, .stride = 20});
  const STrack track = image.track();
  const u8* first;
  const u8* second;
  track.getKeyPair(1, 0, &first, &second);
  EXPECT_EQ(first, image.values() + 24);
  EXPECT_EQ(second - first, 20);
  EXPECT_EQ(track.getKey(2), image.values() + 44);
}

// ---------------------------------------------------------------------------

struct SSelectCase {
  const char* name;
  SChannelDesc desc;
  // Compared by address, and nullptr means that the channel must be left without a handler.
  const CTrackHandler* expected;
};

// Selection reads the channel's records but decodes no key, so the cases built here need no key
// bytes.
SChannelDesc encodedKind(s32 kind, u32 word) { return {.kind = kind, .encoded = true, .encodingWord = word}; }
// Describes a kind 118 channel. For these the handler depends on the value type, the number of
// components per key and, when one component is keyed, on the default's component count and the
// mask of driven components.
SChannelDesc material(u32 valueType, u32 perKey, bool defaulted, u32 count = 0, u32 mask = 15) {
  return {.kind = 118, .defaulted = defaulted, .mask = mask, .count = count, .valueType = valueType,
          .perKey = perKey};
}

TEST(TrackHandlerSelection, ChannelsChooseTheirHandler) {
  const auto m = getTrackHandlerMember;
  // The byte cases with one component a key show the rule: the default must have four components,
  // and the mask must be 15 or a single bit. Mask 1 gives member 75 and mask 8 member 78, while
  // mask 3 or a three-byte default gives no handler.
  std::vector<SSelectCase> cases = {
      {"position without an encoding record", {.kind = 1}, m(12)},
      {"position, 8-bit keys", encodedKind(1, EKE_INT8), m(15)},
      {"position, encoding 5", encodedKind(1, 5), nullptr},
      {"rotation without w, 24-bit keys", encodedKind(5, 0x10 | EKE_UINT24), m(1)},
      {"rotation, 24-bit keys", encodedKind(5, EKE_UINT24), m(5)},
      {"scale, 16-bit keys", encodedKind(10, EKE_INT16), m(30)},
      {"visibility", {.kind = 28}, getVisibilityTrackHandler()},
      {"a float kind", {.kind = 66}, getFloatTrackHandler()},
      {"texture transform", {.kind = 121}, getTextureTransformTrackHandler()},
      {"camera far value", {.kind = 17}, m(47)},
      {"record colour", {.kind = 20}, m(49)},
      {"record float 84", {.kind = 24}, m(52)},
      {"vector y", {.kind = 56}, m(54)},
      {"vector z", {.kind = 101}, m(56)},
      {"kind 81", {.kind = 81}, m(58)},
      {"kind 87", {.kind = 87}, m(57)},
      {"vector4 w", {.kind = 96}, m(63)},
      {"node binding", {.kind = 124}, m(80)},
      {"material floats without a default", material(6, 1, false), m(64)},
      {"material two floats a key", material(6, 2, true, 1, 1), m(65)},
      {"material three floats a key", material(6, 3, false), m(68)},
      {"material four floats a key", material(6, 4, false), m(70)},
      {"material five floats a key", material(6, 5, false), nullptr},
      {"material bytes, three a key", material(1, 3, false), m(79)},
      {"material bytes, four a key", material(1, 4, false), m(57)},
      {"material bytes, one a key, mask 15", material(1, 1, true, 4, 15), m(57)},
      {"material bytes, one a key, mask 1", material(1, 1, true, 4, 1), m(75)},
      {"material bytes, one a key, mask 8", material(1, 1, true, 4, 8), m(78)},
      {"material bytes, one a key, mask 3", material(1, 1, true, 4, 3), nullptr},
      {"material bytes, one a key, three-byte default", material(1, 1, true, 3, 1), nullptr},
      {"material bytes, one a key, no default", material(1, 1, false), nullptr},
      {"material shorts", material(3, 1, false), nullptr},
  };
  // The four angle kinds share one handler per encoding. With 16-bit keys that is member 10.
  for (const s32 kind : {6, 7, 8, 9}) cases.push_back({"angle about an axis", encodedKind(kind, EKE_INT16), m(10)});
  // The list includes a negative kind, since the kind is a signed number and a value outside the
  // known range must end in nullptr too.
  for (const s32 kind : {0, 25, 26, 27, 125, 30, 110, -3})
    cases.push_back({"a kind without a handler", {.kind = kind}, nullptr});
  // The float, one-component table by count and mask (other, 1, 2, 4, 8):
  // components 1 and 2 of three have handlers of their own.
  const int table[4][5] = {{64, 64, -1, -1, -1}, {65, 66, 67, -1, -1}, {68, 69, 81, 82, -1}, {70, 71, 72, 73, 74}};
  // Column order of the table above. Mask 6 stands for the first column, masks that are not a
  // single bit. Three components with mask 2 read table[2][2], member 81.
  const u32 masks[5] = {6, 1, 2, 4, 8};
  // The row is the default's component count less one. Entries of -1 go through
  // getTrackHandlerMember as well, so those cases expect whatever it returns for -1.
  for (u32 n = 1; n <= 4; ++n)
    for (int i = 0; i < 5; ++i)
      cases.push_back({"material float table", material(6, 1, true, n, masks[i]), m(table[n - 1][i])});
  // Mask 1 selects a member for two to four components, but a default of five lies beyond the
  // table and must give no handler.
  cases.push_back({"material float, five-component default", material(6, 1, true, 5, 1), nullptr});
  for (const SSelectCase& c : cases) {
    CChannelImage image(c.desc);
    EXPECT_EQ(getTrackHandler(image.channel()), c.expected)
        << c.name << " (kind " << c.desc.kind << ", count " << c.desc.count << ", mask " << c.desc.mask << ")";
  }
  // A null channel is a valid argument and has no handler.
  EXPECT_EQ(getTrackHandler(nullptr), nullptr);
}

// The selection tests compare handlers by address, which only means something if a member number
// gives the same object on each call and no two numbers share one.
TEST(TrackHandlerSelection, OneInstancePerHandler) {
  std::set<const CTrackHandler*> seen;
  for (int member = 0; member <= 82; ++member) {
    const CTrackHandler* handler = getTrackHandlerMember(member);
    ASSERT_NE(handler, nullptr) << member;
    EXPECT_EQ(getTrackHandlerMember(member), handler) << member;
    // insert reports false in its second part when the address is already in the set, which would
    // mean that an earlier member returned the same object.
    EXPECT_TRUE(seen.insert(handler).second) << "member " << member << " shares an instance";
  }
  // The three handlers with getters of their own go into the same set, so they must also differ
  // from members 0 to 82.
  for (const CTrackHandler* handler :
       {getVisibilityTrackHandler(), getFloatTrackHandler(), getTextureTransformTrackHandler()})
    EXPECT_TRUE(seen.insert(handler).second);
  // Member 82 is the last one, and the first number past it must give nullptr.
  EXPECT_EQ(getTrackHandlerMember(83), nullptr);
  // Value sizes are in bytes: 16 is four floats, 3 is three byte components and 20 is five floats.
  // Callers size their output buffers by this.
  EXPECT_EQ(getTrackHandlerMember(0)->getValueSize(), 16);
  EXPECT_EQ(getTrackHandlerMember(49)->getValueSize(), 3);
  EXPECT_EQ(getTrackHandlerMember(58)->getValueSize(), 20);
  EXPECT_EQ(getTrackHandlerMember(3)->getTargetCategory(), 64);
  EXPECT_EQ(getTrackHandlerMember(15)->getTargetCategory(), 7);
  EXPECT_EQ(getTrackHandlerMember(43)->getTargetCategory(), 56);
  EXPECT_EQ(getTrackHandlerMember(80)->getTargetCategory(), 57);
  // The argument is a value type number and the result a size in bytes. A number without a size,
  // here 10, gives 0.
  EXPECT_EQ(getTrackComponentSize(6), 4);
  EXPECT_EQ(getTrackComponentSize(3), 2);
  EXPECT_EQ(getTrackComponentSize(9), 8);
  EXPECT_EQ(getTrackComponentSize(10), 0);
}

// ---------------------------------------------------------------------------

struct SSearchCase {
  const char* name;
  // Selects the stored width of the key times: 1 for 8-bit frames, 3 for 16-bit frames, 4 for
  // 32-bit milliseconds. Three frames make 100 ms.
  u32 timeType;
  std::vector<s32> keys;
  // The searched time in milliseconds, whatever unit the keys are stored in.
  f32 time;
  // The key index from which the search starts. It may be wrong or out of range and must not
  // change the answer.
  s32 hint;
  s32 key;
  bool between;
  // Checked only when between is true. The other cases carry -1 as a filler.
  f32 fraction;
  // False makes a stepped channel, which reports the key reached and never a position between two
  // keys.
  bool interpolated = true;
};

// Packs key times as the searches read them, low byte first for the 16-bit type. Keys are cut to
// the stored width, so 8-bit cases must stay within 0 to 255. A time type other than 1, 3 or 4
// yields no bytes.
std::vector<u8> timeBytes(u32 timeType, const std::vector<s32>& keys) {
  std::vector<u8> bytes;
  for (const s32 k : keys) {
    if (timeType == 1) bytes.push_back(static_cast<u8>(k));
    if (timeType == 3) {
      const u16 v = static_cast<u16>(k);
      bytes.insert(bytes.end(), {static_cast<u8>(v), static_cast<u8>(v >> 8)});
    }
    if (timeType == 4) {
      const std::vector<u8> b = bytesOf<s32>({k});
      bytes.insert(bytes.end(), b.begin(), b.end());
    }
  }
  return bytes;
}

// Runs the search with its fraction. At 150 ms in 16-bit frames 0, 3, 6 the keys lie at 0, 100 and
// 200 ms, so the answer is key 1 with fraction (150 - 100) / 100 = 0.5.
TEST(KeySearch, FindsKeyAndFraction) {
  // Keys at 0, 100, ... 900 ms, long enough for hints that are near, far and outside. 450 ms is
  // halfway between keys 4 and 5.
  const std::vector<s32> ten = {0, 3, 6, 9, 12, 15, 18, 21, 24, 27};
  // The result at the ends is a key and never a blend: before the first key it is key 0, after the
  // last the last key. 33.2 ms lies just short of frame 1, at 33.33 ms, yet must be reported as
  // key 1 itself and not as key 0 with a fraction near 1.
  const std::vector<SSearchCase> cases = {
      {"16-bit frames, between", 3, {0, 3, 6}, 150, 0, 1, true, 0.5f},
      {"16-bit frames, on a key", 3, {0, 3, 6}, 100, 0, 1, false, -1},
      {"16-bit frames, after the last", 3, {0, 3, 6}, 250, 0, 2, false, -1},
      {"8-bit frames, on key 1", 1, {0, 30, 60}, 1000, 0, 1, false, -1},
      {"8-bit frames, between 1 and 2", 1, {0, 30, 60}, 1500, 0, 1, true, 0.5f},
      {"before the second key", 1, {0, 30, 60}, 250, 2, 0, true, 0.25f},
      {"before the first key", 4, {100, 200}, 50, 0, 0, false, -1},
      {"milliseconds", 4, {0, 100, 300}, 200, 0, 1, true, 0.5f},
      {"a fraction reaching 1 is the next key", 3, {0, 1, 2}, 33.2f, 0, 1, false, -1},
      {"equal rounded keys", 4, {0, 0, 10}, -5, 0, 0, false, -1},
      {"a far hint", 3, ten, 450, 9, 4, true, 0.5f},
      {"a hint below 0", 3, ten, 450, -7, 4, true, 0.5f},
      {"a hint past the end", 3, ten, 850, 40, 8, true, 0.5f},
      {"a hint one key early", 3, ten, 450, 3, 4, true, 0.5f},
      {"a hint two keys early", 3, ten, 450, 2, 4, true, 0.5f},
      {"stepped", 3, {0, 3, 6}, 150, 0, 1, false, -1, false},
      {"one key", 3, {6}, 1000, 0, 0, false, -1},
      {"no keys", 3, {}, 1000, 3, 0, false, -1},
  };
  for (const SSearchCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<u8> bytes = timeBytes(c.timeType, c.keys);
    // The case without keys passes a null pointer on purpose: with a count of 0 the search must
    // answer key 0 without reading any time.
    const u8* times = bytes.empty() ? nullptr : bytes.data();
    const s32 count = static_cast<s32>(c.keys.size());
    // No search can return -99, so a key that was left unwritten shows up as a failure.
    s32 key = -99;
    f32 fraction = -1;
    bool between = false;
    if (c.timeType == 1) between = computeKeyFactor<u8>(times, count, c.interpolated, c.time, &key, &fraction, c.hint);
    if (c.timeType == 3) between = computeKeyFactor<u16>(times, count, c.interpolated, c.time, &key, &fraction, c.hint);
    if (c.timeType == 4) between = computeKeyFactor<s32>(times, count, c.interpolated, c.time, &key, &fraction, c.hint);
    EXPECT_EQ(key, c.key);
    EXPECT_EQ(between, c.between);
    // Without a position between two keys the fraction has no agreed value, so it is left
    // unchecked.
    if (c.between) {
      EXPECT_FLOAT_EQ(fraction, c.fraction);
    }
  }
}

// Keys every 100 ms from 0 to 400 in each encoding. The search from a hint
// must give the binary search's answer whatever the hint: the last key not
// later than the time, "between" only strictly between two keys, never at or
// after the last key.
TEST(KeySearch, EveryHintGivesTheBinarySearchAnswer) {
  // The same five times in three encodings, which lets one table of expected answers serve them
  // all.
  const std::vector<std::pair<u32, std::vector<s32>>> encodings = {
      {1, {0, 3, 6, 9, 12}},
      {3, {0, 3, 6, 9, 12}},
      {4, {0, 100, 200, 300, 400}},
  };
  struct STimeCase {
    f32 time;
    s32 key;
    bool between;
  };
  // Covers each key, each gap and the range past the end. 400.5 ms is barely beyond the last key
  // and must count as after it, not as between.
  const std::vector<STimeCase> times = {
      {0, 0, false},    {100, 1, false},  {200, 2, false}, {300, 3, false}, {400, 4, false},
      {50, 0, true},    {150, 1, true},   {250, 2, true},  {350, 3, true},  {450, 4, false},
      {1000, 4, false}, {400.5f, 4, false},
  };
  for (const auto& [timeType, keys] : encodings) {
    const std::vector<u8> bytes = timeBytes(timeType, keys);
    const s32 count = static_cast<s32>(keys.size());
    for (const STimeCase& t : times) {
      // Starts below the first index and ends past the last: with five keys the hints run from -1
      // to 6. That makes 3 encodings, 12 times and 8 hints, 288 searches in all.
      for (s32 hint = -1; hint <= count + 1; ++hint) {
        SCOPED_TRACE(::testing::Message() << "time type " << timeType << ", time " << t.time << ", hint " << hint);
        s32 key = -99;
        bool between = true;
        // findKey gives only the key and whether the time lies between two keys. The fraction and
        // the stepped case are added by computeKeyFactor, tested above.
        if (timeType == 1) between = findKey<u8>(bytes.data(), count, t.time, &key, hint);
        if (timeType == 3) between = findKey<u16>(bytes.data(), count, t.time, &key, hint);
        if (timeType == 4) between = findKey<s32>(bytes.data(), count, t.time, &key, hint);
        EXPECT_EQ(key, t.key);
        EXPECT_EQ(between, t.between);
      }
    }
  }
}

// Keys 0, 3, 6, 9 frames of 3-float positions 10 × key index.
SChannelDesc positionTrack(u32 interpolation = 1) {
  std::vector<f32> values;
  for (int k = 0; k < 4; ++k) values.insert(values.end(), {10.0f * k, 1, 2});
  return {.kind = 1, .interpolation = interpolation, .timeType = 3, .timeBytes = timeBytes(3, {0, 3, 6, 9}),
          .valueBytes = bytesOf(values), .stride = 12};
}

// Changes the key times behind the cache's back, so that a remembered answer and a fresh search
// give different results and the test can tell which one it got.
TEST(KeySearch, CacheAnswersARepeatedTimeWithoutSearching) {
  CChannelImage image(positionTrack());
  STrackSampleCache cache;
  STrack track = image.track(&cache);
  s32 key = -1;
  f32 fraction = -1;
  EXPECT_TRUE(findKeyCached(track, 150, &key, &fraction, 0));
  EXPECT_EQ(key, 1);
  // Move key 1 past the time: the cache does not look at the keys again.
  const u16 late = 5;
  // Key times are two bytes wide, so key 1 is at byte 2. Frame 5 is 167 ms in whole milliseconds,
  // which puts 150 ms before key 1 instead of after it.
  std::memcpy(image.times() + 2, &late, 2);
  EXPECT_TRUE(findKeyCached(track, 150, &key, &fraction, 0));
  EXPECT_EQ(key, 1);
  EXPECT_FLOAT_EQ(fraction, 0.5f);
  // A disabled cache searches again (and is left as it was).
  cache.enabled = false;
  // The fresh search sees the moved key: 150 ms now lies between key 0 at 0 ms and key 1 at 167
  // ms.
  EXPECT_TRUE(findKeyCached(track, 150, &key, &fraction, 0));
  EXPECT_EQ(key, 0);
  EXPECT_FLOAT_EQ(fraction, 150.0f / 167.0f);
  // The disabled search found key 0 but must not store it, so the cache still holds key 1 from the
  // first call.
  EXPECT_EQ(cache.lastKey, 1);
  // A new time searches.
  cache.enabled = true;
  // 151 ms differs from the remembered 150 ms, so the enabled cache has to search again and finds
  // key 0.
  EXPECT_TRUE(findKeyCached(track, 151, &key, &fraction, 0));
  EXPECT_EQ(key, 0);
}

TEST(KeySearch, SamplingGivesKeysAndValuesBetween) {
  CChannelImage image(positionTrack());
  STrackSampleCache cache;
  const STrack track = image.track(&cache);
  // The reference is taken without a null check, which relies on kind 1 having a handler, as the
  // selection test establishes.
  const CTrackHandler& handler = *getTrackHandler(image.channel());
  f32 value[3];
  handler.sample(track, 250, value, false);  // between keys 2 and 3
  EXPECT_EQ(value[0], 20.0f);
  // Same track, cache and time as the call before, but now with blending. An answer remembered
  // from the unblended call must still lead to 20 + 0.5 * 10 = 25.
  handler.sample(track, 250, value, true);
  EXPECT_FLOAT_EQ(value[0], 25.0f);
  EXPECT_EQ(value[1], 1.0f);
  // Far past the last key the value holds at that key and is not extrapolated, even with blending
  // on.
  handler.sample(track, 5000, value, true);
  EXPECT_EQ(value[0], 30.0f);

  // The hint goes both ways: it starts the search and receives the key found, ready for the next
  // sample of the same track.
  int hint = 0;
  handler.sampleWithHint(track, 150, value, &hint, false);
  EXPECT_EQ(hint, 1);
  EXPECT_EQ(value[0], 10.0f);
  handler.sampleWithHint(track, 200, value, &hint, true);  // on key 2
  EXPECT_EQ(hint, 2);
  EXPECT_EQ(value[0], 20.0f);
  // Time runs backwards here, from key 2 to the first gap, so the search must go back from its
  // hint. x is half of 10.
  handler.sampleWithHint(track, 50, value, &hint, true);
  EXPECT_EQ(hint, 0);
  EXPECT_FLOAT_EQ(value[0], 5.0f);

  // Interpolation 0 on the channel outweighs the caller's wish to blend: at 250 ms the value stays
  // at key 2, 20 and not 25.
  CChannelImage stepped(positionTrack(0));
  getTrackHandler(stepped.channel())->sampleWithHint(stepped.track(), 250, value, &hint, true);
  EXPECT_EQ(value[0], 20.0f);
}

TEST(KeySearch, FindSegmentOverRecordsSortedByStart) {
  // Segments start at 0, 100 and 200 ms.
  std::vector<u8> records(72, 0);
  const s32 starts[3] = {0, 100, 200};
  // Each record takes 24 bytes and holds its start time as a 32-bit number at byte 8. The other
  // bytes stay 0, so the answer can only come from the start times.
  for (int i = 0; i < 3; ++i) std::memcpy(&records[static_cast<size_t>(i) * 24 + 8], &starts[i], 4);
  const struct {
    f32 time;
    u32 segment;
  } cases[] = {{-5, 0}, {0, 0}, {50, 0}, {100, 1}, {150, 1}, {200, 2}, {900, 2}};
  // The answer is the last segment whose start is not later than the time. Times before the first
  // start are clamped to segment 0, and the last segment has no end, so 900 gives 2.
  for (const auto& c : cases) EXPECT_EQ(findSegment(records.data(), 3, c.time), c.segment) << c.time;
  // With no segments the result is index 0 as well, so a caller must check the count before using
  // it.
  EXPECT_EQ(findSegment(nullptr, 0, 50), 0u);
}

// ---------------------------------------------------------------------------

// Two keys 0 and 3 frames of a channel.
SChannelDesc twoKeys(SChannelDesc d, std::vector<u8> values, u16 stride) {
  // Overwrites the time and value fields of the description and keeps the rest. The values must
  // hold two records of the given stride. The kernels below receive key indices and a fraction, so
  // the key times don't enter their results.
  d.timeType = 3;
  d.timeBytes = timeBytes(3, {0, 3});
  d.valueBytes = std::move(values);
  d.stride = stride;
  return d;
}

// Calls members directly by number, past the selection and the time search, with numbers chosen so
// that a wrong rounding, sign or component shows in the result.
TEST(KeyKernels, EdgeCases) {
  f32 out[4];
  {  // Pattern 3: component 1 driven, default (1, 2, 3).
    // Mask 2 is bit 1, so only y is keyed: 10 + 0.25 * (20 - 10) = 12.5. x and z must come from
    // the default unchanged.
    CChannelImage image(twoKeys({.kind = 3, .defaulted = true, .mask = 2, .count = 3,
                                 .defaultBytes = bytesOf<f32>({1, 2, 3})},
                                bytesOf<f32>({10, 20}), 4));
    getTrackHandlerMember(20)->interpolateKeys(image.track(), 0, 1, 0.25f, out);
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_FLOAT_EQ(out[1], 12.5f);
    EXPECT_EQ(out[2], 3.0f);
  }
  {  // Pattern 4: 8-bit keys -128 and 127, scale 0.5.
    // The bytes decode to -64 and 63.5, whose middle is -0.25. Read as unsigned, 0x80 would be 64
    // and the middle would come out positive.
    CChannelImage image(twoKeys({.kind = 2, .encoded = true, .encodingWord = EKE_INT8, .scale = {0.5f},
                                 .offset = {0}, .defaulted = true, .count = 3, .defaultBytes = bytesOf<f32>({0, 7, 8})},
                                {0x80, 0x7F}, 1));
    getTrackHandlerMember(19)->interpolateKeys(image.track(), 0, 1, 0.5f, out);
    EXPECT_FLOAT_EQ(out[0], -0.25f);
    EXPECT_EQ(out[1], 7.0f);
  }
  {  // Pattern 6: axis (0, 0, 2) as stored, angle pi.
    // An angle of pi has a half angle of pi / 2, so the sine is 1 and z equals the axis component.
    // The result 2 shows that the axis is used as stored and not normalized.
    const f32 pi = 3.14159265f;
    CChannelImage image(twoKeys({.kind = 6, .defaulted = true, .count = 3, .defaultBytes = bytesOf<f32>({0, 0, 2})},
                                bytesOf<f32>({pi, 0}), 4));
    getTrackHandlerMember(8)->getKeyValue(image.track(), 0, out);
    EXPECT_FLOAT_EQ(out[0], 0.0f);
    EXPECT_FLOAT_EQ(out[2], 2.0f);
    EXPECT_FLOAT_EQ(out[3], std::cos(pi / 2));
  }
  // Byte handlers write one byte per component, so they get a byte buffer, large enough for the
  // four components of member 75.
  u8 bytes[4];
  {  // Pattern 7: the fraction is cut off.
    // Halfway from 0 to 255 is 127.5, and the expected byte is 127. Rounding to nearest would give
    // 128.
    CChannelImage image(twoKeys({.kind = 20, .valueType = 1}, {0, 0, 0, 255, 255, 255}, 3));
    getTrackHandlerMember(49)->interpolateKeys(image.track(), 0, 1, 0.5f, bytes);
    EXPECT_EQ(bytes[0], 127);
  }
  {  // Pattern 8: the signed difference.
    // The keys fall from 200 to 100, so the difference must be kept as -100: 200 - 50 = 150.
    // Wrapped to a byte it would be 156 and lead to a wrong value. Only component 0 is keyed, the
    // others keep the default.
    CChannelImage image(twoKeys({.kind = 118, .defaulted = true, .mask = 1, .count = 4, .defaultBytes = {1, 2, 3, 4},
                                 .valueType = 1},
                                {200, 100}, 1));
    getTrackHandlerMember(75)->interpolateKeys(image.track(), 0, 1, 0.5f, bytes);
    EXPECT_EQ(bytes[0], 150);
    EXPECT_EQ(bytes[1], 2);
    EXPECT_EQ(bytes[3], 4);
  }
  {  // Pattern 1 at fractions 0 and 1 gives the keys exactly.
    // Compared for exact equality, because a blend written as first + (second - first) * fraction
    // can miss the second key by a rounding error at fraction 1.
    CChannelImage image(twoKeys({.kind = 1}, bytesOf<f32>({0.1f, 0.2f, 0.3f, 0.7f, 0.8f, 0.9f}), 12));
    getTrackHandlerMember(12)->interpolateKeys(image.track(), 0, 1, 0.0f, out);
    EXPECT_EQ(out[2], 0.3f);
    getTrackHandlerMember(12)->interpolateKeys(image.track(), 0, 1, 1.0f, out);
    EXPECT_EQ(out[2], 0.9f);
  }
}

// How a member reads its keys: pattern, encoding, vector size, driven
// component.
struct SMember {
  int member;
  char pattern;  // W whole, O one component, Q rotation without w, R rotation, A angle, B bytes, C byte channel
  // One of the EKE values for float and quantized members. The byte patterns leave it at 0 and
  // don't use it.
  u32 encoding;
  // The number of components in the result, not in the stored key: a single-component member still
  // writes its whole vector.
  int size;
  // The index of the component that the key drives in patterns O and C. Elsewhere it is 0 and has
  // no effect.
  int component;
};

// Lists members 0 to 82 once each. A handler added to the library needs an entry here, and the
// expected count in the test that uses the list must grow with it.
std::vector<SMember> family() {
  std::vector<SMember> members;
  // The order is part of the numbering: in each group of four, the member is the group's base plus
  // the index in this array. For example 12 + 3 = 15 is the position handler for 8-bit keys.
  const u32 encodings[4] = {EKE_FLOAT, EKE_UINT24, EKE_INT16, EKE_INT8};
  for (int e = 0; e < 4; ++e) {
    members.push_back({0 + e, 'Q', encodings[e], 4, 0});
    members.push_back({4 + e, 'R', encodings[e], 4, 0});
    members.push_back({8 + e, 'A', encodings[e], 4, 0});
    members.push_back({12 + e, 'W', encodings[e], 3, 0});
    members.push_back({28 + e, 'W', encodings[e], 3, 0});
    // Each component has four members in a row, one per encoding. Component 1 with 8-bit keys is
    // 16 + 4 * 1 + 3 = 23 in the first group and 39 in the second.
    for (int c = 0; c < 3; ++c) {
      members.push_back({16 + 4 * c + e, 'O', encodings[e], 3, c});
      members.push_back({32 + 4 * c + e, 'O', encodings[e], 3, c});
    }
  }
  for (const int m : {44, 45, 46, 47, 48, 50, 51, 52, 64, 80}) members.push_back({m, 'W', EKE_FLOAT, 1, 0});
  for (const int m : {53, 68}) members.push_back({m, 'W', EKE_FLOAT, 3, 0});
  for (const int m : {59, 70}) members.push_back({m, 'W', EKE_FLOAT, 4, 0});
  members.push_back({65, 'W', EKE_FLOAT, 2, 0});
  members.push_back({58, 'W', EKE_FLOAT, 5, 0});
  for (int c = 0; c < 3; ++c) members.push_back({54 + c, 'O', EKE_FLOAT, 3, c});
  for (int c = 0; c < 4; ++c) members.push_back({60 + c, 'O', EKE_FLOAT, 4, c});
  for (int c = 0; c < 4; ++c) members.push_back({71 + c, 'O', EKE_FLOAT, 4, c});
  members.push_back({66, 'O', EKE_FLOAT, 2, 0});
  members.push_back({67, 'O', EKE_FLOAT, 2, 1});
  members.push_back({69, 'O', EKE_FLOAT, 3, 0});
  members.push_back({81, 'O', EKE_FLOAT, 3, 1});
  members.push_back({82, 'O', EKE_FLOAT, 3, 2});
  members.push_back({49, 'B', 0, 3, 0});
  members.push_back({79, 'B', 0, 3, 0});
  members.push_back({57, 'B', 0, 4, 0});
  for (int c = 0; c < 4; ++c) members.push_back({75 + c, 'C', 0, 4, c});
  return members;
}

// Stored component q (an integer, or a float for float keys) in `bytes`.
void putComponent(std::vector<u8>& bytes, u32 encoding, f32 q) {
  if (encoding == EKE_FLOAT) {
    const std::vector<u8> b = bytesOf<f32>({q});
    bytes.insert(bytes.end(), b.begin(), b.end());
    return;
  }
  const s32 v = static_cast<s32>(q);
  const int width = encoding == EKE_INT8 ? 1 : encoding == EKE_INT16 ? 2 : 3;
  for (int i = 0; i < width; ++i) bytes.push_back(static_cast<u8>(v >> (8 * i)));
}

// Writes two keys per member, then compares getKeyValue on key 1 and interpolateKeys at one half
// with values worked out here from the same scale and offset.
TEST(KeyKernels, EveryMemberAgainstKeysDecodedByHand) {
  const std::vector<SMember> members = family();
  // 44 members come from the four encodings and 39 from the lists after them, which together cover
  // the numbers 0 to 82.
  ASSERT_EQ(members.size(), 83u);
  for (const SMember& m : members) {
    SCOPED_TRACE(m.member);
    const CTrackHandler& handler = *getTrackHandlerMember(m.member);
    const bool quantized = m.encoding != EKE_FLOAT;
    const bool bytes = m.pattern == 'B' || m.pattern == 'C';
    // How many components one key stores: the full vector for W and B, three for a rotation
    // without w, four for a whole rotation and one for the rest.
    const int stored = m.pattern == 'W' || m.pattern == 'B' ? m.size : m.pattern == 'Q' ? 3 : m.pattern == 'R' ? 4 : 1;
    // Component i of key k stores 2 + 4k + i (quantized, scale 0.5 + i,
    // offset i) or 0.1 (1 + i) + 0.3 k (floats); rotations a tenth of that.
    const f32 tenth = m.pattern == 'Q' || m.pattern == 'R' ? 0.1f : 1.0f;
    std::vector<f32> scale, offset;
    for (int i = 0; i < stored; ++i) {
      // Component 1 of key 1 stores 2 + 4 + 1 = 7. Outside rotations its scale is 0.15 and its
      // offset 0.01, so it decodes to 1.06. Scales differ by component, so mixing them up changes
      // the result.
      scale.push_back((0.5f + static_cast<f32>(i)) * tenth * 0.1f);
      offset.push_back(static_cast<f32>(i) * 0.01f);
    }
    const auto storedValue = [&](int k, int i) {
      // The step of 4 between keys keeps the stored z of a rotation even, 4 and then 8. Its low
      // bit is the sign of w when w is left out, so an odd value would turn w negative and shift
      // z.
      return quantized ? static_cast<f32>(2 + 4 * k + i) : (0.1f * static_cast<f32>(1 + i) + 0.3f * k) * tenth;
    };
    const auto decoded = [&](int k, int i) {
      return quantized ? storedValue(k, i) * scale[static_cast<size_t>(i)] + offset[static_cast<size_t>(i)]
                       : storedValue(k, i);
    };
    std::vector<u8> values;
    for (int k = 0; k < 2; ++k)
      for (int i = 0; i < stored; ++i) {
        if (bytes)
          values.push_back(static_cast<u8>(40 + 100 * k + i));
        else
          putComponent(values, m.encoding, storedValue(k, i));
      }
    // The buffer holds exactly two keys without padding, so half of it is the record size.
    const u16 stride = static_cast<u16>(values.size() / 2);
    // The kind stays 1 for every member because the handler is taken by number. Mask 15 names no
    // single component, so a single-component member must know its own component and not take it
    // from the mask.
    SChannelDesc d{.kind = 1, .encoded = quantized, .encodingWord = m.encoding, .scale = scale, .offset = offset,
                   .defaulted = true, .mask = 15, .count = 4};
    // The float defaults are negative while the keyed values are positive, so a component taken
    // from the wrong source can't pass by chance.
    d.defaultBytes = bytes ? std::vector<u8>{1, 2, 3, 4} : bytesOf<f32>({-1, -2, -3, -4});
    // Angle members take their axis from the first three default components, here a unit vector
    // off the coordinate axes.
    if (m.pattern == 'A') d.defaultBytes = bytesOf<f32>({0, 0.6f, 0.8f, 0});
    CChannelImage image(twoKeys(d, values, stride));
    // Results are held as bytes in exactly the handler's value size, which serves float and byte
    // members alike.
    std::vector<u8> out(static_cast<size_t>(handler.getValueSize()));
    handler.getKeyValue(image.track(), 1, out.data());
    std::vector<u8> between(out.size());
    handler.interpolateKeys(image.track(), 0, 1, 0.5f, between.data());
    const auto f = [](const std::vector<u8>& v, int i) { return res::readF32(&v[static_cast<size_t>(i) * 4]); };
    switch (m.pattern) {
      case 'W':
        for (int i = 0; i < m.size; ++i) {
          EXPECT_FLOAT_EQ(f(out, i), decoded(1, i)) << i;
          EXPECT_FLOAT_EQ(f(between, i), 0.5f * decoded(0, i) + 0.5f * decoded(1, i)) << i;
        }
        break;
      case 'O':
        for (int i = 0; i < m.size; ++i) {
          // The default at index i, which the components without a key must keep both at a key and
          // between keys.
          const f32 other = -1.0f - static_cast<f32>(i);
          EXPECT_FLOAT_EQ(f(out, i), i == m.component ? decoded(1, 0) : other) << i;
          EXPECT_FLOAT_EQ(f(between, i), i == m.component ? (decoded(0, 0) + decoded(1, 0)) / 2 : other) << i;
        }
        break;
      case 'Q':
      case 'R': {
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(f(out, i), decoded(1, i), 1e-6f) << i;
        // Needed only where w is not stored: the expected w is the positive root of what is left
        // to unit length.
        const f32 sum = decoded(1, 0) * decoded(1, 0) + decoded(1, 1) * decoded(1, 1) + decoded(1, 2) * decoded(1, 2);
        EXPECT_NEAR(f(out, 3), m.pattern == 'R' ? decoded(1, 3) : std::sqrt(1 - sum), 1e-6f);
        // Halfway between two rotations: both keys weigh alike, so the
        // result's vector part lies between theirs.
        for (int i = 0; i < 3; ++i) {
          // A rotation blend is not a plain average of components, so only bounds are checked. The
          // tenth of slack widens the range on both sides because these components are positive.
          EXPECT_GT(f(between, i), std::min(decoded(0, i), decoded(1, i)) * 0.9f) << i;
          EXPECT_LT(f(between, i), std::max(decoded(0, i), decoded(1, i)) * 1.1f) << i;
        }
        break;
      }
      case 'A': {
        // The only stored component is the angle, and the rotation is axis times sine and cosine
        // of its half.
        const f32 angle = decoded(1, 0);
        EXPECT_FLOAT_EQ(f(out, 1), 0.6f * std::sin(angle / 2));
        EXPECT_FLOAT_EQ(f(out, 2), 0.8f * std::sin(angle / 2));
        EXPECT_FLOAT_EQ(f(out, 3), std::cos(angle / 2));
        // The angles are averaged first and turned into a rotation afterwards, so w is the cosine
        // of half the middle angle and not a mean of two cosines.
        const f32 middle = (decoded(0, 0) + decoded(1, 0)) / 2;
        EXPECT_FLOAT_EQ(f(between, 3), std::cos(middle / 2));
        break;
      }
      case 'B':
        for (int i = 0; i < m.size; ++i) {
          EXPECT_EQ(out[static_cast<size_t>(i)], 140 + i) << i;
          EXPECT_EQ(between[static_cast<size_t>(i)], 90 + i) << i;
        }
        break;
      case 'C':
        for (int i = 0; i < 4; ++i) {
          EXPECT_EQ(out[static_cast<size_t>(i)], i == m.component ? 140 : 1 + i) << i;
          EXPECT_EQ(between[static_cast<size_t>(i)], i == m.component ? 90 : 1 + i) << i;
        }
        break;
    }
  }
}

// ---------------------------------------------------------------------------

void expectQuat(const f32* q, const core::quaternion& e) {
  EXPECT_NEAR(q[0], e.X, 1e-6f);
  EXPECT_NEAR(q[1], e.Y, 1e-6f);
  EXPECT_NEAR(q[2], e.Z, 1e-6f);
  EXPECT_NEAR(q[3], e.W, 1e-6f);
}

TEST(QuaternionBlends, BlendComposeAndDifference) {
  // Sine and cosine of 45 degrees, which makes b a turn of 90 degrees about z and c one of 90
  // degrees about x. a is the identity.
  const f32 h = std::sqrt(0.5f);
  const core::quaternion a(0, 0, 0, 1), b(0, 0, h, h), c(h, 0, 0, h);
  // The blends read packed groups of four floats, so values + 4 starts at b and a count of 2 from
  // there covers b and c.
  const f32 values[12] = {a.X, a.Y, a.Z, a.W, b.X, b.Y, b.Z, b.W, c.X, c.Y, c.Z, c.W};
  f32 out[4];
  {  // One value whatever its weight.
    const f32 w[1] = {0.3f};
    blendQuaternions(values + 4, w, 1, out);
    expectQuat(out, b);
  }
  {  // Two at 0.5 / 0.5: 45 degrees about z.
    // The identity and 90 degrees at equal weights meet at 45 degrees, whose half angle is PI / 8.
    const f32 w[2] = {0.5f, 0.5f};
    blendQuaternions(values, w, 2, out);
    expectQuat(out, core::quaternion(0, 0, std::sin(core::PI / 8), std::cos(core::PI / 8)));
  }
  {  // A running total of 0 leaves the blend as it was.
    // After the second weight the total is 0.5 - 0.5 = 0, which can't be divided by, so that step
    // is skipped and a remains. The third weight brings the total to 1, so c gets a share of 1 / 1
    // and replaces the result.
    const f32 w[3] = {0.5f, -0.5f, 1.0f};
    blendQuaternions(values, w, 2, out);
    expectQuat(out, a);
    blendQuaternions(values, w, 3, out);
    for (const f32 v : out) EXPECT_FALSE(std::isnan(v));
    expectQuat(out, c);
  }
  {  // Weights 1, 2, -1 on b: 90, 180 and -90 degrees about z, in turn.
    // Here a weight multiplies the angle and is not a share of a total, so a single value does
    // change with it, unlike in blendQuaternions.
    const f32 w1[1] = {1}, w2[1] = {2}, wm[1] = {-1};
    composeQuaternions(values + 4, w1, 1, out);
    expectQuat(out, b);
    composeQuaternions(values + 4, w2, 1, out);
    expectQuat(out, core::quaternion(0, 0, 1, std::cos(core::PI / 2)));
    composeQuaternions(values + 4, wm, 1, out);
    expectQuat(out, core::quaternion(0, 0, -h, h));
    // Composing nothing gives the identity, the neutral start of the product.
    composeQuaternions(values, w1, 0, out);
    expectQuat(out, a);
    const f32 both[2] = {1, 1};
    // The product runs in input order, b and then c. Quaternion products don't commute, so c * b
    // would be another rotation.
    composeQuaternions(values + 4, both, 2, out);
    expectQuat(out, b * c);
  }
  {  // Differences.
    // The second value enters as its conjugate, so a rotation less itself leaves the identity.
    const f32 same[8] = {b.X, b.Y, b.Z, b.W, b.X, b.Y, b.Z, b.W};
    diffQuaternions(same, 2, 'U', out);
    expectQuat(out, a);
    // Over longer input the values at odd positions are conjugated and those at even positions are
    // not, with the products taken from left to right.
    const f32 four[16] = {b.X, b.Y, b.Z, b.W, c.X, c.Y, c.Z, c.W, c.X, c.Y, c.Z, c.W, b.X, b.Y, b.Z, b.W};
    diffQuaternions(four, 4, 'U', out);
    expectQuat(out, b * c.getConjugate() * c * b.getConjugate());
  }
}

}  // namespace
}  // namespace orvane::test

namespace orvane::test {
namespace {

using namespace collada;

// ---------------------------------------------------------------------------

struct SCheckCase {
  const char* name;
  SChannelDesc desc;
  // True when neither the key check nor the source check may report a fault. The record check must
  // pass in both kinds of case.
  bool sound;
};

// Two 16-bit key times with 3-float positions.
SChannelDesc soundPosition() {
  // The time bytes are the 16-bit frames 0 and 3, and 24 value bytes are two records of 12. There
  // is nothing to spare, so one byte less or a shifted value already runs past the end.
  return {.kind = 1, .timeType = 3, .timeBytes = {0, 0, 3, 0}, .valueBytes = std::vector<u8>(24), .stride = 12};
}

// Applies one change to a copy of a description, so each case states just how it differs from the
// sound channel.
template <typename Change>
SChannelDesc changed(SChannelDesc d, Change change) {
  change(d);
  return d;
}

TEST(ChannelCheck, RefusesChannelsWhoseKeysLieOutsideTheirData) {
  const std::vector<SCheckCase> cases = {
      {"sound", soundPosition(), true},
      {"value past its record", changed(soundPosition(), [](SChannelDesc& d) { d.byteOffset = 4; }), false},
      {"unknown time type", changed(soundPosition(), [](SChannelDesc& d) { d.timeType = 2; }), false},
      {"no key times", changed(soundPosition(), [](SChannelDesc& d) { d.timeBytes.clear(); }), false},
      {"fewer values than times", changed(soundPosition(), [](SChannelDesc& d) { d.valueBytes.resize(23); }), false},
      {"8-bit times",
       changed(soundPosition(),
               [](SChannelDesc& d) {
                 // The type and the bytes change together: two single bytes keep two keys for the
                 // two value records.
                 d.timeType = 1;
                 d.timeBytes = {0, 3};
               }),
       true},
      {"32-bit times: one key", changed(soundPosition(), [](SChannelDesc& d) { d.timeType = 4; }), true},
      {"quantized keys with their scale and offset",
       changed(soundPosition(),
               [](SChannelDesc& d) {
                 // Three 16-bit components take 6 bytes and fit the 12-byte record. Each component
                 // needs its own scale and offset entry.
                 d.encoded = true;
                 d.encodingWord = EKE_INT16;
                 d.scale = {1, 1, 1};
                 d.offset = {0, 0, 0};
               }),
       true},
      {"one component without a default", changed(soundPosition(), [](SChannelDesc& d) { d.kind = 2; }), false},
      {"one component with a short default",
       changed(soundPosition(),
               [](SChannelDesc& d) {
                 // A kind that keys one component takes the others from the default, and this one
                 // writes three. A default of two leaves the last without a source.
                 d.kind = 2;
                 d.defaulted = true;
                 d.count = 2;
                 d.defaultBytes = bytesOf<f32>({1, 2});
               }),
       false},
      {"one component with its default",
       changed(soundPosition(),
               [](SChannelDesc& d) {
                 // Three components are exactly what the handler writes, so this is the shortest
                 // default that passes.
                 d.kind = 2;
                 d.defaulted = true;
                 d.count = 3;
                 d.defaultBytes = bytesOf<f32>({1, 2, 3});
               }),
       true},
      {"a default of five components",
       changed(soundPosition(),
               [](SChannelDesc& d) {
                 // The five values are really there, yet the channel must be refused: more bytes
                 // than needed don't make the component count acceptable.
                 d.kind = 2;
                 d.defaulted = true;
                 d.count = 5;
                 d.defaultBytes = bytesOf<f32>({1, 2, 3, 4, 5});
               }),
       false},
  };
  for (const SCheckCase& c : cases) {
    SCOPED_TRACE(c.name);
    CChannelImage image(c.desc);
    // The records come first because getTrackHandler reads them to choose. Only then can the key
    // check use the handler to learn how much a key occupies.
    ASSERT_EQ(checkChannelRecords(image.view(), image.channel()), nullptr);
    const CTrackHandler* handler = getTrackHandler(image.channel());
    ASSERT_NE(handler, nullptr);
    const char* fault = checkChannelKeys(image.view(), image.channel(), *handler);
    // Runs only when the keys themselves passed, so the message printed on failure is that of the
    // first fault. The 2 is the length of the key table that the source indices must stay within.
    if (!fault) fault = checkKeySources(image.view(), image.channel(), image.keySources(), 2);
    EXPECT_EQ(fault == nullptr, c.sound) << (fault ? fault : "");
  }
  // A source index past the key table, and records outside the file.
  CChannelImage image(soundPosition());
  // The same sources were acceptable with a table of two keys. With a length of 1, one of the
  // indices lies past the end.
  EXPECT_NE(checkKeySources(image.view(), image.channel(), image.keySources(), 1), nullptr);
  CChannelImage quantized(changed(soundPosition(), [](SChannelDesc& d) {
    d.encoded = true;
    d.encodingWord = EKE_INT8;
    d.scale = {1, 1, 1};
    d.offset = {0, 0, 0};
  }));
  const u8* encoding = CChannelKeyReader::follow(quantized.channel() + SAnimationChannel::kEncoding);
  // Points the scale reference far beyond the small image, so the key check must test where the
  // reference leads before reading a scale. The cast is allowed because the bytes belong to this
  // test's own image.
  res::write32(const_cast<u8*>(encoding) + SChannelEncoding::kScale, 0x100000);
  EXPECT_NE(checkChannelKeys(quantized.view(), quantized.channel(), *getTrackHandler(quantized.channel())), nullptr);
  // Redirects the target outside the image. The change stays in place from here on, so a check
  // that needs the sound channel has to come earlier.
  res::write32(image.channel() + SAnimationChannel::kTarget, 0x100000);
  EXPECT_NE(checkChannelRecords(image.view(), image.channel()), nullptr);
  res::write32(image.channel() + SAnimationChannel::kSamplers, 0);
  EXPECT_NE(checkChannelRecords(image.view(), image.channel()), nullptr);
}

}  // namespace
}  // namespace orvane::test

namespace orvane::test {
namespace {

// Scenes are built on the main thread and a worker: handlers first asked for
// on several threads at once are still made once each.
TEST(TrackHandlerSelection, HandlersFirstAskedForOnSeveralThreadsAreMadeOnce) {
  constexpr int kThreads = 4;
  // Sized before the threads start, and each thread appends only to its own entry, so the results
  // need no lock.
  std::vector<std::vector<const collada::CTrackHandler*>> seen(kThreads);
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  // Three components with mask 4 drive the last one, which selects member 82 in the table of
  // material floats.
  CChannelImage material({.kind = 118, .defaulted = true, .mask = 4, .count = 3});
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      // Each thread reports in and then waits for the others, so that their first requests overlap
      // instead of running one after another.
      ready.fetch_add(1);
      while (ready.load() < kThreads) std::this_thread::yield();
      // 83 is prime, so the multiples of 7 * (t + 1) visit each member once, in a different order
      // per thread: 0, 7, 14 for the first and 0, 14, 28 for the second. All start at member 0,
      // which makes them meet there.
      for (int i = 0; i <= 82; ++i) seen[t].push_back(collada::getTrackHandlerMember((i * (t + 1) * 7) % 83));
      seen[t].push_back(collada::getTrackHandler(material.channel()));
    });
  // The vectors may be read only after their threads have ended. Joining also makes their writes
  // visible here.
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) {
    // Repeats the thread's own order to match index i with its member. Equality with the address
    // seen now means that no thread was given an instance of its own.
    for (int i = 0; i <= 82; ++i)
      EXPECT_EQ(seen[t][static_cast<size_t>(i)], collada::getTrackHandlerMember((i * (t + 1) * 7) % 83));
    // The last entry came through the channel selection and not by number, and both ways must lead
    // to the same object.
    EXPECT_EQ(seen[t].back(), collada::getTrackHandlerMember(82));
  }
}

}  // namespace
}  // namespace orvane::test
