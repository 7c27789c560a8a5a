// FixedString: the pinned golden-ratio hash, the pool's texts for unknown and
// empty hashes, and texts of one hash that each keep a key of their own.
#include "cpputils/FixedString.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "quietAsserts.h"
#include "recordingLogOutput.h"
#include "sanitizers.h"

#if LANTHORN_ADDRESS_SANITIZER || LANTHORN_THREAD_SANITIZER
// The sanitizer runtimes' count of the heap's bytes in use.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace {

// The formula written out once more: seed 0; for each character c taken as
// a signed byte, seed ^= c + 0x9E3779B9 + (seed << 6) + (seed >> 2).
size_t fixedStringHeapInUse() {
#if LANTHORN_ADDRESS_SANITIZER || LANTHORN_THREAD_SANITIZER
  return __sanitizer_get_current_allocated_bytes();
#else
  // Large blocks are mapped apart from the heap's arena and counted apart.
  const struct mallinfo2 heap = mallinfo2();
  return heap.uordblks + heap.hblkhd;
#endif
}

uint32_t formula(const std::string& text) {
  uint32_t seed = 0;
  for (char c : text)
    seed ^= static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c))) + 0x9E3779B9u + (seed << 6) +
            (seed >> 2);
  return seed;
}

TEST(FixedString, HashesByTheGoldenRatioCombineOverSignedBytes) {
  struct Case {
    const char* text;
    uint32_t hash;
  };
  const Case cases[] = {{"", 0u}, {"a", 0x9E377A1Au}, {"Lights", 0x68B64017u}, {"Fog", 0xFB51A91Eu}};
  for (const Case& c : cases) {
    EXPECT_EQ(formula(c.text), c.hash) << c.text;
    // The empty text is interned only by the test of the empty hash.
    if (*c.text) {
      EXPECT_EQ(FixedString(c.text).GetHash(), c.hash) << c.text;
    }
  }
  // Bytes above 0x7F count as negative.
  const std::string accented = "\xC3\xA9t\xC3\xA9";
  EXPECT_EQ(FixedString(accented).GetHash(), formula(accented));
}

TEST(FixedString, InterningTwiceKeepsOneTextAndEqualHandles) {
  const FixedString a("DiffuseColor");
  const FixedString b(std::string("DiffuseColor"));
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.GetString(), "DiffuseColor");
  EXPECT_EQ(&a.GetString(), &b.GetString());
}

TEST(FixedString, UnknownAndEmptyHashesNameThemselves) {
  EXPECT_EQ(FixedString::FromHash(0x12345u).GetString(), "FixedString not cached in pool");
  // No other test interns the empty text.
  EXPECT_EQ(FixedString().GetString(), "FixedString is empty");
  const FixedString empty("");
  EXPECT_EQ(empty.GetHash(), 0u);
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_EQ(FixedString().GetString(), "");
}

TEST(FixedString, OrdersByTheHashAsUnsigned) {
  const FixedString low = FixedString::FromHash(1u);
  const FixedString high = FixedString::FromHash(0x80000000u);
  EXPECT_TRUE(low < high);
  EXPECT_FALSE(high < low);
}

TEST(FixedString, TextsOfOneHashEachKeepTheirOwnKey) {
  // Two texts of one hash, found by a search over four-letter texts.
  const std::string first = "aacR", second = "aant";
  ASSERT_EQ(formula(first), formula(second));
  ASSERT_EQ(formula(first), 0x4A3057EFu);
  tbx_test::LogCapture capture;
  lanthorn::test::QuietAsserts quiet;
  tbx::SetAssertBehaviour(tbx::ASSERT_BEHAVIOUR_NO_DIALOG);
  const FixedString kept(first);
  const FixedString other(second);
  EXPECT_TRUE(capture.Asserts().empty());
  EXPECT_NE(other, kept);
  EXPECT_EQ(kept.GetHash(), formula(first)) << "the first text keeps its hash";
  EXPECT_EQ(kept.GetString(), first);
  EXPECT_EQ(other.GetString(), second);
  // Made again, in either order, each text finds its own key.
  EXPECT_EQ(FixedString(second), other);
  EXPECT_EQ(FixedString(first), kept);
}

TEST(FixedString, PoolTakesTextsFromSeveralThreads) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < 200; ++i) {
        const std::string text = "worker" + std::to_string(t) + "_" + std::to_string(i);
        EXPECT_EQ(FixedString(text).GetString(), text);
      }
    });
  for (std::thread& thread : threads) thread.join();
}

TEST(FixedString, EveryNameOfALargePoolKeepsItsTextAndKey) {
  // Enough names for the pool to grow many times over; each is looked up
  // again by text and by its bare key after all are in.
  std::vector<std::string> texts;
  std::vector<FixedString> handles;
  for (int i = 0; i < 50000; ++i) {
    texts.push_back("LargePoolName" + std::to_string(i));
    handles.emplace_back(texts.back());
  }
  for (size_t i = 0; i < texts.size(); ++i) {
    ASSERT_EQ(FixedString(texts[i]), handles[i]) << texts[i];
    ASSERT_EQ(FixedString::FromHash(handles[i].GetHash()).GetString(), texts[i]);
  }
  // References handed out stay put while later names go in.
  const std::string* first = &handles.front().GetString();
  for (int i = 0; i < 5000; ++i) FixedString("LaterPoolName" + std::to_string(i));
  EXPECT_EQ(&handles.front().GetString(), first);
  EXPECT_EQ(*first, texts.front());
}

TEST(FixedString, ANewShortNameKeepsLessHeapThanATreeNode) {
  // Names are kept for the whole run, so what each costs is what a long run
  // pays. A tree node per name (links, key and string: 80 heap bytes) is
  // the cost to stay under. The names go in as eight blocks and the middle
  // block's cost is taken: the pool's lookup table doubles now and then,
  // which lands its whole new size in one block (at most three of them).
  std::vector<double> perName;
  for (int block = 0; block < 8; ++block) {
    std::vector<std::string> texts;
    for (int i = 0; i < 2500; ++i) texts.push_back("ShortName" + std::to_string(block * 2500 + i));
    const size_t before = fixedStringHeapInUse();
    for (const std::string& text : texts) FixedString handle(text);
    perName.push_back(static_cast<double>(fixedStringHeapInUse() - before) / static_cast<double>(texts.size()));
  }
  std::sort(perName.begin(), perName.end());
  EXPECT_LE(perName[perName.size() / 2], 56.0);
}

}  // namespace
