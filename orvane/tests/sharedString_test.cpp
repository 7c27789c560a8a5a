// Shared strings: interning with and without insertion, the static empty
// record, record block sizes, the pinned hash, the debugger dump and its
// bound, a failed record allocation, and many threads taking and dropping the
// same names.
#include <array>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "orvane/core/SSharedString.h"
#include "support/testEngine.h"

namespace orvane::core {
namespace {

// Takes the record and not a handle, so that reading the count does not itself add a reference.
s32 countOf(const SSharedStringRecord* record) { return record->ReferenceCount.load(); }

TEST(SharedStringHeap, HashesBytesAsSignedValues) {
  // The byte 0xE9 is -23 as a signed value: 0x9E3779B9 - 0x17 = 0x9E3779A2. Read as 233 it would
  // give 0x9E377AA2.
  EXPECT_EQ(0x9E3779A2u, CSharedStringHeap::hash("\xE9"));
  // Without bytes the seed stays at its start value 0.
  EXPECT_EQ(0u, CSharedStringHeap::hash(""));
}

TEST(SharedStringHeap, GetWithoutInsertFindsOnlyInternedTexts) {
  // The table is shared by the whole process, so the test compares with the count it found and
  // does not expect 0.
  const u32 before = CSharedStringHeap::getCount();
  EXPECT_EQ(nullptr, CSharedStringHeap::get("abc", false));
  EXPECT_EQ(before, CSharedStringHeap::getCount());

  SSharedStringRecord* inserted = CSharedStringHeap::get("abc", true);
  ASSERT_NE(nullptr, inserted);
  EXPECT_STREQ("abc", inserted->getText());
  // The reference counted here belongs to the caller of get. A raw record has no handle to return
  // it, so each successful get needs its own drop.
  EXPECT_EQ(1, countOf(inserted));
  EXPECT_EQ(before + 1, CSharedStringHeap::getCount());

  SSharedStringRecord* found = CSharedStringHeap::get("abc", false);
  EXPECT_EQ(inserted, found);
  EXPECT_EQ(2, countOf(inserted));

  CSharedStringHeap::drop(found);
  CSharedStringHeap::drop(inserted);
  EXPECT_EQ(before, CSharedStringHeap::getCount());
}

TEST(SharedStringHeap, EmptyTextIsTheStaticRecordAndNeverCounted) {
  const u32 before = CSharedStringHeap::getCount();
  SSharedStringRecord* empty = CSharedStringHeap::getEmptyRecord();
  // The static record may already be referenced from elsewhere, so only the change in its count is
  // checked.
  const s32 count = countOf(empty);
  // The empty text is found even without insertion, unlike any other text that was not interned
  // before.
  EXPECT_EQ(empty, CSharedStringHeap::get("", false));
  EXPECT_EQ(empty, CSharedStringHeap::get("", true));
  EXPECT_EQ(count + 2, countOf(empty));
  EXPECT_EQ(before, CSharedStringHeap::getCount());
  EXPECT_STREQ("", empty->getText());
  CSharedStringHeap::drop(empty);
  CSharedStringHeap::drop(empty);
  EXPECT_EQ(count, countOf(empty));
  // A null text is not an empty one: it gives no record, even when insertion is asked for.
  EXPECT_EQ(nullptr, CSharedStringHeap::get(static_cast<const char*>(nullptr), true));
}

TEST(SharedStringHeap, TextsDifferingInCaseAreTwoRecords) {
  SSharedString lower("abc");
  SSharedString upper("aBc");
  EXPECT_NE(lower, upper);
  EXPECT_NE(lower.getRecord(), upper.getRecord());
}

TEST(SharedStringHeap, RecordBlockIsTextLengthPlusFiveAndAtLeastEight) {
  struct SCase {
    const char* text;
    size_t blockSize;
  };
  // The texts lie around the minimum: "a" would need 6 bytes and is raised to 8, "abc" needs
  // exactly 8, "abcd" 9 and ten letters 15.
  for (const SCase& c : {SCase{"a", 8}, SCase{"abc", 8}, SCase{"abcd", 9}, SCase{"abcdefghij", 15}}) {
    SSharedString name(c.text);
    // Read right after the handle is made, since a later engine allocation would take its place.
    // The text must not be interned already, or the handle would allocate no record.
    const test::SEngineAllocation allocation = test::lastEngineAllocation();
    EXPECT_EQ(c.blockSize, allocation.Size) << c.text;
    EXPECT_EQ(8192u, allocation.Hint) << c.text;
  }
}

TEST(SharedStringHeap, DroppingTheLastHandleRemovesTheRecord) {
  const u32 before = CSharedStringHeap::getCount();
  {
    SSharedString first("abc");
    SSharedString second = first;
    // The copy shares the record: its reference count rises while the table grows by one entry
    // only.
    EXPECT_EQ(2, countOf(first.getRecord()));
    EXPECT_EQ(before + 1, CSharedStringHeap::getCount());
  }
  EXPECT_EQ(before, CSharedStringHeap::getCount());
  EXPECT_TRUE(SSharedString::find("abc").isNull());
  SSharedString again("abc");
  EXPECT_EQ(1, countOf(again.getRecord()));
}

TEST(SharedStringHeap, FailedRecordAllocationLeavesTheTableAsItWas) {
  const u32 before = CSharedStringHeap::getCount();
  // The failure is armed directly before the call that is meant to meet it, and it strikes once:
  // the same text is interned normally at the end of the test.
  test::failNextEngineAllocation(CSharedStringHeap::RECORD_ALLOCATION_HINT);
  EXPECT_EQ(nullptr, CSharedStringHeap::get("never stored", true));
  EXPECT_EQ(before, CSharedStringHeap::getCount());
  // A lookup without insertion shows that no half-made entry stayed behind under this text.
  EXPECT_EQ(nullptr, CSharedStringHeap::get("never stored", false));
  SSharedString later("never stored");
  EXPECT_STREQ("never stored", later.c_str());
}

TEST(SharedStringHeap, DumpOfOneTwoLetterText) {
  // The dump covers the whole table, so the exact sizes below hold only if no other text is
  // interned.
  ASSERT_EQ(0u, CSharedStringHeap::getCount()) << "another test left shared strings behind";
  SSharedString ab("ab");
  // One entry is a 4-byte length, the text with its terminator and a 4-byte count: 4 + 3 + 4 = 11.
  ASSERT_EQ(11u, CSharedStringHeap::getDumpSize());
  std::array<unsigned char, 11> bytes{};
  EXPECT_EQ(11u, CSharedStringHeap::dump(bytes.data(), static_cast<u32>(bytes.size())));
  u32 length = 0;
  s32 count = 0;
  std::memcpy(&length, bytes.data(), 4);
  // The count follows the text without padding, here at offset 7, so it is copied out bytewise and
  // not read through a pointer.
  std::memcpy(&count, bytes.data() + 7, 4);
  EXPECT_EQ(3u, length);
  EXPECT_EQ(0, std::memcmp(bytes.data() + 4, "ab", 3));
  EXPECT_EQ(1, count);
}

TEST(SharedStringHeap, DumpNeverWritesPastTheBufferItIsGiven) {
  ASSERT_EQ(0u, CSharedStringHeap::getCount()) << "another test left shared strings behind";
  SSharedString ab("ab");
  const u32 size = CSharedStringHeap::getDumpSize();
  // The table grows between the size and the dump.
  SSharedString grown("a longer text that came later");
  // The 16 bytes past the stated size are guards: any that loses its 0xCD was overwritten.
  std::vector<unsigned char> buffer(size + 16, 0xCD);
  const u32 written = CSharedStringHeap::dump(buffer.data(), size);
  // Only a bound is checked. The longer text alone needs 4 + 30 + 4 = 38 bytes and cannot fit into
  // 11.
  EXPECT_LE(written, size);
  for (size_t i = size; i < buffer.size(); ++i) EXPECT_EQ(0xCD, buffer[i]) << i;
  // Whole entries only: a buffer one byte short of an entry holds none.
  EXPECT_EQ(0u, CSharedStringHeap::dump(buffer.data(), 10));
}

TEST(SharedString, HandlesCompareByRecordAndKeepTheirText) {
  SSharedString a("diffuse");
  // Built through a temporary string, so the text comes from another address than the literal. The
  // handles can be equal only by sharing a record.
  SSharedString b(std::string("diffuse").c_str());
  SSharedString c("specular");
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  EXPECT_STREQ("diffuse", a.c_str());
  EXPECT_EQ(nullptr, SSharedString().c_str());
  EXPECT_TRUE(SSharedString().empty());
  EXPECT_TRUE(SSharedString("").empty());
  EXPECT_FALSE(SSharedString("").isNull());

  // Assigning a text the handle already holds keeps the record alive.
  const SSharedStringRecord* record = a.getRecord();
  // Leaves a as the only holder. If the assignment released the old record before taking the new
  // one, the count would reach 0 on the way.
  b.reset();
  a = "diffuse";
  EXPECT_EQ(record, a.getRecord());
  EXPECT_EQ(1, countOf(a.getRecord()));
  EXPECT_EQ(a, SSharedString::find("diffuse"));
  EXPECT_TRUE(SSharedString::find("never interned").isNull());
}

TEST(SharedStringHeap, ThreadsTakingAndDroppingNamesLeaveACorrectCount) {
  const u32 before = CSharedStringHeap::getCount();
  std::vector<std::string> names;
  for (int i = 0; i < 16; ++i) names.push_back("name" + std::to_string(i));
  // Half the names stay held for the whole run; the other half keep falling to
  // no reference and being interned again while other threads look them up.
  std::vector<SSharedString> held;
  for (int i = 0; i < 16; i += 2) held.emplace_back(names[i].c_str());

  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&names, t] {
      for (int i = 0; i < 100000; ++i) {
        const std::string& name = names[static_cast<size_t>(i + t) % names.size()];
        // As 3 and 16 have no common factor, each thread comes to look up every name as well as to
        // take it.
        if (i % 3 == 0) {
          SSharedString found = SSharedString::find(name.c_str());
          // Finding nothing is a valid outcome, since another thread may just have dropped the
          // last reference. Finding a record with a different text is not.
          if (!found.isNull() && std::strcmp(found.c_str(), name.c_str()) != 0) std::abort();
        } else {
          SSharedString taken(name.c_str());
          SSharedString copy = taken;
          if (std::strcmp(copy.c_str(), name.c_str()) != 0) std::abort();
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();

  EXPECT_EQ(before + held.size(), CSharedStringHeap::getCount());
  // With the threads gone only the handles in held remain, so a lost or doubled count change shows
  // as a number other than 1.
  for (const SSharedString& name : held) EXPECT_EQ(1, countOf(name.getRecord())) << name.c_str();
  held.clear();
  EXPECT_EQ(before, CSharedStringHeap::getCount());
}

}  // namespace
}  // namespace orvane::core
