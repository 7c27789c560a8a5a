// The write file over a buffer in memory: writes at the position, over the
// bytes already there and then past their end.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "orvane/io/CMemoryWriteFile.h"

namespace {

using orvane::io::CMemoryWriteFile;

// The length is passed along, so zero bytes in the middle survive. A file that holds nothing gives
// a null pointer, from which a string must not be built.
std::string MemoryWriteFileBytes(const CMemoryWriteFile& file) {
  const auto* data = reinterpret_cast<const char*>(file.getData());
  return data == nullptr ? std::string() : std::string(data, file.getSize());
}

struct SMemoryWriteStep {
  int seekTo;  // -1: write where the last write ended
  const char* text;
};

// The steps run in order on one file. The expected bytes are a C string, which is enough because
// these rows hold no zero bytes, and the position is where the last write ended.
struct SMemoryWriteCase {
  const char* name;
  std::vector<SMemoryWriteStep> steps;
  const char* bytes;
  int position;
};

TEST(MemoryWriteFile, WritesOverTheBytesThereAndGrowsPastTheirEnd) {
  // A write replaces what lies under it and extends the file only by what goes past the end.
  // Seeking to 1 in "abc" and writing four bytes ends at 5, so the size becomes 5, whereas "XY" at
  // 2 in "abcdef" leaves it at 6 with the position at 4.
  const SMemoryWriteCase cases[] = {
      {"appends", {{-1, "abc"}, {-1, "def"}}, "abcdef", 6},
      {"overwrites inside", {{-1, "abcdef"}, {2, "XY"}}, "abXYef", 4},
      {"overwrites and grows", {{-1, "abc"}, {1, "WXYZ"}}, "aWXYZ", 5},
      {"grows from the end", {{-1, "abc"}, {3, "de"}}, "abcde", 5},
      {"overwrites from the start", {{-1, "abc"}, {0, "xyz"}}, "xyz", 3},
  };
  for (const SMemoryWriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    CMemoryWriteFile file;
    for (const SMemoryWriteStep& step : c.steps) {
      if (step.seekTo >= 0) {
        // Stops the test if the seek fails, since later writes would land in the wrong place.
        ASSERT_TRUE(file.seek(step.seekTo));
      }
      const std::string text = step.text;
      EXPECT_EQ(file.write(text.data(), static_cast<orvane::u32>(text.size())), static_cast<orvane::s32>(text.size()));
    }
    EXPECT_EQ(MemoryWriteFileBytes(file), c.bytes);
    EXPECT_EQ(file.getPos(), c.position);
  }
}

TEST(MemoryWriteFile, ReservedRoomHoldsNoBytesAndNothingWritesNothing) {
  CMemoryWriteFile file;
  // Reserving room changes neither the size nor the data pointer, which stays null until there are
  // bytes.
  file.reserve(1 << 20);
  EXPECT_EQ(file.getSize(), 0u);
  EXPECT_EQ(file.getData(), nullptr);
  // A null source gives 0 even with a count of 4, and neither this call nor the empty write moves
  // the position.
  EXPECT_EQ(file.write(nullptr, 4), 0);
  EXPECT_EQ(file.write("a", 0), 0);
  EXPECT_EQ(file.getSize(), 0u);
  EXPECT_EQ(file.getPos(), 0);
  EXPECT_EQ(file.write("ab", 2), 2);
  // From position 2 this steps back to 1, so "c" replaces "b" and the size stays 2.
  EXPECT_TRUE(file.seek(-1, true));
  EXPECT_EQ(file.write("c", 1), 1);
  EXPECT_EQ(MemoryWriteFileBytes(file), "ac");
  // No bytes at the end change nothing either.
  EXPECT_EQ(file.write("d", 0), 0);
  EXPECT_EQ(file.getSize(), 2u);
  EXPECT_EQ(file.getPos(), 2);
}

TEST(MemoryWriteFile, FourBytesGiveSizeAndPositionFour) {
  CMemoryWriteFile file;
  EXPECT_EQ(file.write("wxyz", 4), 4);
  EXPECT_EQ(file.getSize(), 4u);
  EXPECT_EQ(file.getPos(), 4);
  // Checked first because the next line reads four bytes through this pointer.
  ASSERT_NE(file.getData(), nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.getData()), 4), "wxyz");
}

struct SMemorySeekCase {
  const char* name;
  int start;  // position before the seek, in a 4-byte file "abcd"
  int offset;
  bool relative;
  int position;
  // A std::string, because some rows contain zero bytes and need an explicit length.
  std::string bytes;
};

TEST(MemoryWriteFile, SeeksClampAtTheStartAndGrowPastTheEnd) {
  // A seek past the end creates the byte at the new position as well: going to 10 gives a size of
  // 11, with seven zeros at 4 to 10. Going to 4, the size itself, adds nothing. A relative seek
  // follows the same rule, so 3 + 3 = 6 gives a size of 7.
  const SMemorySeekCase cases[] = {
      {"past the end grows with zeros", 4, 10, false, 10, std::string("abcd\0\0\0\0\0\0\0", 11)},
      {"to the size changes nothing", 1, 4, false, 4, "abcd"},
      {"inside", 4, 1, false, 1, "abcd"},
      {"before the start lands at 0", 4, -3, false, 0, "abcd"},
      {"relative backwards", 3, -2, true, 1, "abcd"},
      {"relative past the end", 3, 3, true, 6, std::string("abcd\0\0\0", 7)},
  };
  for (const SMemorySeekCase& c : cases) {
    SCOPED_TRACE(c.name);
    CMemoryWriteFile file;
    ASSERT_EQ(file.write("abcd", 4), 4);
    ASSERT_TRUE(file.seek(c.start));
    EXPECT_TRUE(file.seek(c.offset, c.relative));
    EXPECT_EQ(file.getPos(), c.position);
    EXPECT_EQ(MemoryWriteFileBytes(file), c.bytes);
  }
}

TEST(MemoryWriteFile, AWriteAfterASeekPastTheEndLandsThere) {
  CMemoryWriteFile file;
  ASSERT_EQ(file.write("abcd", 4), 4);
  ASSERT_TRUE(file.seek(10));
  // The two bytes go to 10 and 11, and the first replaces the zero the seek put there. The size
  // therefore becomes 12 and not 13, and six zeros remain at 4 to 9.
  EXPECT_EQ(file.getSize(), 11u);
  EXPECT_EQ(file.write("XY", 2), 2);
  EXPECT_EQ(file.getSize(), 12u);
  EXPECT_EQ(file.getPos(), 12);
  EXPECT_EQ(MemoryWriteFileBytes(file), std::string("abcd\0\0\0\0\0\0XY", 12));
}

TEST(MemoryWriteFile, RelativeSeekBelowZeroLandsAtTheStart) {
  CMemoryWriteFile file;
  ASSERT_EQ(file.write("abcdefg", 7), 7);
  ASSERT_TRUE(file.seek(5));
  // 5 - 100 = -95 is raised to 0, and the seek still reports success.
  EXPECT_TRUE(file.seek(-100, true));
  EXPECT_EQ(file.getPos(), 0);
  // Writing there replaces bytes and keeps the size.
  EXPECT_EQ(file.write("XYZ", 3), 3);
  EXPECT_EQ(MemoryWriteFileBytes(file), "XYZdefg");
  EXPECT_EQ(file.getSize(), 7u);
}

TEST(MemoryWriteFile, BothNamesAreMemory) {
  CMemoryWriteFile file;
  // A buffer has no path, so both getters answer with the same fixed text.
  EXPECT_STREQ(file.getFileName(), "<memory>");
  EXPECT_STREQ(file.getFullPath(), "<memory>");
}

TEST(MemoryWriteFile, AWritePastFourGibibytesWritesNothing) {
  // The count is refused before anything is read from it: position 1 plus
  // 0xFFFFFFFF bytes passes the 32-bit size (and wraps in 32-bit sums).
  CMemoryWriteFile file;
  ASSERT_EQ(file.write("a", 1), 1);
  const char byte = 'b';
  // Only one byte stands behind this pointer, so copying any more would read past it. The answer
  // is 0 and not a partial count, and the byte already in the file stays as it was.
  EXPECT_EQ(file.write(&byte, 0xFFFFFFFFu), 0);
  EXPECT_EQ(file.getSize(), 1u);
  EXPECT_EQ(file.getPos(), 1);
  EXPECT_EQ(MemoryWriteFileBytes(file), "a");
}

}  // namespace
