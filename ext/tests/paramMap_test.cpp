// Parameter maps: typed slots under FixedString keys, their type kept for
// life, shared references on copy, and iteration in unsigned hash order.
#include "cpputils/CParamMap.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commonExtend/CRegexObject.h"
#include "extTestSupport.h"
#include "quietAsserts.h"
#include "recordingLogOutput.h"

namespace {

using cpputils::CParamMap;
using orvane::f32;
using orvane::s32;
using orvane::core::stringc;
using orvane::core::vector3df;
using orvane::video::ITexturePtr;

// Returns the hashes in the order the map's own iterator yields them. The tests compare this with
// a hand-sorted list, so nothing may be sorted here.
std::vector<uint32_t> keyOrder(const CParamMap& map) {
  std::vector<uint32_t> hashes;
  for (const auto& [key, handle] : map) hashes.push_back(key.GetHash());
  return hashes;
}

// Google Test builds a new fixture for every TEST_F, so each test starts with its own driver and
// its own textures, and the reference counts do not carry over from one test to the next.
class ParamMapTest : public testing::Test {
 public:
  boost::intrusive_ptr<ext_test::CTestDriver> mDriver{new ext_test::CTestDriver};
};

TEST_F(ParamMapTest, EdgeCases) {
  const FixedString a("Alpha"), b("Beta"), c("Gamma"), d("Delta");
  struct Case {
    const char* name;
    // A plain function pointer, which a lambda converts to only when it captures nothing. That is
    // why the fixture and the four keys come in as arguments.
    void (*check)(ParamMapTest& test, const FixedString& a, const FixedString& b, const FixedString& c,
                  const FixedString& d);
  };
  const Case cases[] = {
      {"setting a key twice keeps one slot and the second value",
       [](ParamMapTest&, const FixedString& a, const FixedString&, const FixedString&, const FixedString&) {
         CParamMap map;
         map.set(a, s32(1));
         // Measured after the first set. If the second set added a slot instead of reusing this
         // one, the byte count would grow even though the key is the same.
         const s32 used = map.getUsedBytes();
         map.set(a, s32(2));
         EXPECT_EQ(map.size(), 1u);
         EXPECT_EQ(map.getUsedBytes(), used);
         s32 value = 0;
         EXPECT_TRUE(map.tryGet(a, value));
         EXPECT_EQ(value, 2);
         EXPECT_EQ(map.getType(map.find(a)), cpputils::EPT_INT);
       }},
      {"a float set under an int key is refused and the int stays",
       [](ParamMapTest&, const FixedString& a, const FixedString&, const FixedString&, const FixedString&) {
         CParamMap map;
         map.set(a, s32(7));
         {
           // Both objects live until the closing brace, so they cover just the two calls that are
           // expected to fail. The checks on the surviving int run outside them.
           tbx_test::LogCapture capture;
           lanthorn::test::QuietAsserts quiet;
           EXPECT_FALSE(map.set(a, 1.5f));
           // The mismatch is refused in the reading direction too: asking an int slot for an f32
           // returns false instead of converting the 7.
           f32 wrong = 0;
           EXPECT_FALSE(map.get(map.find(a), wrong));
         }
         s32 value = 0;
         EXPECT_TRUE(map.tryGet(a, value));
         EXPECT_EQ(value, 7);
       }},
      {"a copied texture is shared; clearing one map releases only its reference",
       [](ParamMapTest& test, const FixedString& a, const FixedString&, const FixedString&, const FixedString&) {
         ITexturePtr texture = test.mDriver->makeTexture("shared");
         // The baseline already includes the local pointer and whatever the driver holds, so the
         // later checks count only what the maps add: one reference for first and one for second
         // make before + 2.
         const s32 before = texture->getReferenceCount();
         CParamMap first;
         first.set(a, texture);
         CParamMap second(first);
         EXPECT_EQ(texture->getReferenceCount(), before + 2);
         ITexturePtr got;
         EXPECT_TRUE(second.get(second.find(a), got));
         EXPECT_EQ(got, texture);
         // got holds a reference of its own. If it were still set after first.clear(), the count
         // would be before + 2 and the check for before + 1 would fail.
         got.reset();
         first.clear();
         EXPECT_EQ(texture->getReferenceCount(), before + 1);
         EXPECT_EQ(first.find(a), CParamMap::INVALID_HANDLE);
       }},
      {"copyFrom keeps extra keys and overwrites common ones",
       [](ParamMapTest&, const FixedString& a, const FixedString& b, const FixedString& c, const FixedString&) {
         CParamMap target, source;
         target.set(a, s32(1));
         target.set(b, stringc("kept"));
         source.set(a, s32(2));
         source.set(c, vector3df(1, 2, 3));
         // Merges by key: a exists on both sides and goes from 1 to 2, b exists only in target and
         // stays, and c exists only in source and is added with its own type.
         target.copyFrom(source);
         s32 value = 0;
         stringc text;
         vector3df vector;
         EXPECT_TRUE(target.tryGet(a, value));
         EXPECT_EQ(value, 2);
         EXPECT_TRUE(target.get(target.find(b), text));
         EXPECT_EQ(text, "kept");
         EXPECT_TRUE(target.tryGet(c, vector));
         EXPECT_EQ(vector, vector3df(1, 2, 3));
       }},
      {"iteration follows the unsigned hash, not the insertion order",
       [](ParamMapTest&, const FixedString& a, const FixedString& b, const FixedString& c, const FixedString& d) {
         CParamMap forward, backward;
         // The same four keys go in once forwards and once backwards. Only their order of arrival
         // differs, so equal results prove that iteration does not depend on it.
         for (const FixedString* key : {&a, &b, &c, &d}) forward.set(*key, true);
         for (const FixedString* key : {&d, &c, &b, &a}) backward.set(*key, true);
         std::vector<uint32_t> expected = {a.GetHash(), b.GetHash(), c.GetHash(), d.GetHash()};
         std::sort(expected.begin(), expected.end());
         EXPECT_EQ(keyOrder(forward), expected);
         EXPECT_EQ(keyOrder(backward), expected);
       }},
      {"a hash above 0x7FFFFFFF sorts after the smaller ones",
       [](ParamMapTest&, const FixedString&, const FixedString&, const FixedString&, const FixedString&) {
         CParamMap map;
         // As a signed 32-bit number 0x80000001 is negative, so a signed comparison would put it
         // before 5. It is also inserted first, so plain insertion order would fail the check as
         // well.
         map.set(FixedString::FromHash(0x80000001u), s32(1));
         map.set(FixedString::FromHash(5u), s32(2));
         EXPECT_EQ(keyOrder(map), (std::vector<uint32_t>{5u, 0x80000001u}));
       }},
      {"an absent key has handle -1 and type -1",
       [](ParamMapTest&, const FixedString& a, const FixedString&, const FixedString&, const FixedString&) {
         CParamMap map;
         // A recognisable start value: a failed tryGet must leave the caller's variable alone, so
         // it still has to be 5 at the end.
         s32 value = 5;
         EXPECT_EQ(map.find(a), CParamMap::INVALID_HANDLE);
         EXPECT_EQ(map.getType(CParamMap::INVALID_HANDLE), -1);
         EXPECT_FALSE(map.tryGet(a, value));
         EXPECT_EQ(value, 5);
       }},
      {"assignment clears, then copies; self-assignment does nothing",
       [](ParamMapTest&, const FixedString& a, const FixedString& b, const FixedString&, const FixedString&) {
         CParamMap target, source;
         target.set(a, s32(1));
         source.set(b, s32(2));
         // Unlike copyFrom, assignment does not merge: a, which only target had, is gone
         // afterwards and b has taken its place.
         target = source;
         EXPECT_EQ(target.find(a), CParamMap::INVALID_HANDLE);
         EXPECT_NE(target.find(b), CParamMap::INVALID_HANDLE);
         // A second name for target, so the next line assigns the map to itself. Clearing before
         // comparing the two addresses would empty the source as well and leave size 0 instead of
         // 1.
         const CParamMap& same = target;
         target = same;
         EXPECT_EQ(target.size(), 1u);
       }},
  };
  for (const Case& item : cases) {
    // Adds the case name to any failure reported inside the check, since the line number alone
    // would not show which table row was running.
    SCOPED_TRACE(item.name);
    item.check(*this, a, b, c, d);
  }
}

TEST(ParamTypes, NamesAndTagsOfTheTypeIds) {
  struct Case {
    s32 id;
    const char* typeName;
    const char* tag;
  };
  // Tagged types all report the type name "string", so only the tag tells a TEX from a REGEX.
  // Plain types have an empty tag.
  const Case cases[] = {{cpputils::EPT_BOOL, "bool", ""},         {cpputils::EPT_VECTOR2D, "vector2d", ""},
                        {cpputils::EPT_COLOR, "color", ""},       {cpputils::EPT_STRING, "string", ""},
                        {cpputils::EPT_TEX, "string", "TEX"},     {cpputils::EPT_MTL_SETTER, "string", "MTL_SETTER"},
                        {cpputils::EPT_REGEX, "string", "REGEX"}, {28, "string", "void_type_19"}};
  for (const Case& c : cases) {
    stringc typeName, tag;
    EXPECT_TRUE(cpputils::getParamTypeNames(c.id, typeName, tag)) << c.id;
    EXPECT_EQ(typeName, c.typeName) << c.id;
    EXPECT_EQ(tag, c.tag) << c.id;
  }
  // Both start non-empty to prove that a refused id clears the outputs; otherwise stale names from
  // an earlier call could pass for an answer.
  stringc typeName = "x", tag = "y";
  EXPECT_FALSE(cpputils::getParamTypeNames(cpputils::EPT_COUNT, typeName, tag));
  EXPECT_TRUE(typeName.empty() && tag.empty());
}

// Slots hold live objects, strings and reference-counted pointers, so growing the buffer has to
// move them as objects. Losing or doubling a reference on the way would show in the final count,
// and a damaged string in the comparison loop.
TEST_F(ParamMapTest, StringsAndTexturesStayIntactWhileTheBufferGrowsAThousandTimes) {
  ITexturePtr texture = mDriver->makeTexture("grown");
  CParamMap map;
  std::vector<FixedString> keys;
  // The index picks the content: multiples of 4 store "short", the other even numbers store 40
  // equal letters, and odd numbers store the texture. For i = 2 the text is 40 times 'c'. That
  // makes 250 short strings, 250 long ones and 500 texture references.
  for (int i = 0; i < 1000; ++i) {
    keys.emplace_back("grow" + std::to_string(i));
    // Long texts live on the heap, short ones inside the string object.
    if (i % 2 == 0)
      map.set(keys.back(), stringc(i % 4 == 0 ? "short" : std::string(40, static_cast<char>('a' + i % 26))));
    else
      map.set(keys.back(), texture);
  }
  EXPECT_EQ(map.size(), 1000u);
  for (int i = 0; i < 1000; ++i) {
    // Handles are looked up after the last insertion, so each read goes to the buffer in its final
    // place.
    const CParamMap::Handle handle = map.find(keys[static_cast<size_t>(i)]);
    if (i % 2 == 0) {
      stringc text;
      ASSERT_TRUE(map.get(handle, text));
      EXPECT_EQ(text, i % 4 == 0 ? "short" : std::string(40, static_cast<char>('a' + i % 26)));
    } else {
      ITexturePtr got;
      ASSERT_TRUE(map.get(handle, got));
      EXPECT_EQ(got, texture);
    }
  }
  // Must give back all 500 texture references. Each got has left its scope by now, so two holders
  // remain.
  map.clear();
  EXPECT_EQ(texture->getReferenceCount(), 2) << "the manager's and this test's";
}

TEST(ParamMap, TaggedValuesShareThePatternAndCopyTheirWords) {
  CParamMap map;
  const FixedString tokensKey("Tokens"), regexKey("Pattern"), rtoKey("Target");
  // setSlot creates the slot for the given type id and returns an untyped pointer to its content,
  // so the cast must name the struct that belongs to that id. Each pointer here is used before the
  // next setSlot call, because adding a slot can make the buffer grow and move.
  auto* tokens = static_cast<cpputils::SParamStrTokens*>(map.setSlot(tokensKey, cpputils::EPT_STR_TOKENS));
  ASSERT_NE(tokens, nullptr);
  tokens->assign({"a", std::string(32, 'b')});
  auto* regex = static_cast<cpputils::SParamRegex*>(map.setSlot(regexKey, cpputils::EPT_REGEX));
  ASSERT_NE(regex, nullptr);
  regex->regex = std::make_shared<comext::CRegexObject>("PP_.*");
  const auto* rto = static_cast<const cpputils::SParamRTO*>(map.setSlot(rtoKey, cpputils::EPT_RTO));
  ASSERT_NE(rto, nullptr);
  // Nothing has been written to this slot, so the six words are the values a new EPT_RTO slot
  // starts with.
  EXPECT_EQ(std::vector<orvane::u32>(rto->words, rto->words + 6), (std::vector<orvane::u32>{0, 0, 3, 3, 62, 62}));

  CParamMap copy(map);
  const auto* copied = copy.getValue<cpputils::EPT_REGEX>(copy.find(regexKey));
  ASSERT_NE(copied, nullptr);
  // One owner is the slot in map, the other the slot in copy: copying the map shares the pattern
  // object and does not compile it again. The temporary from make_shared was moved into the slot
  // and adds no owner.
  EXPECT_EQ(copied->regex.use_count(), 2);
  // match gives the position of the match, not a yes or no: PP_ starts at index 1 of XPP_Bloom.
  EXPECT_EQ(copied->regex->match("XPP_Bloom"), 1);
  const auto* copiedTokens = copy.getValue<cpputils::EPT_STR_TOKENS>(copy.find(tokensKey));
  ASSERT_NE(copiedTokens, nullptr);
  EXPECT_EQ(*copiedTokens, (cpputils::SParamStrTokens{"a", std::string(32, 'b')}));
}

}  // namespace
