// The write file over a buffer in memory: writes at the position, over the
// bytes already there and then past their end.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "orvane/io/CMemoryWriteFile.h"

namespace {

using orvane::io::CMemoryWriteFile;

std::string MemoryWriteFileBytes(const CMemoryWriteFile& file) {
  const auto* data = reinterpret_cast<const char*>(file.getData());
  return data == nullptr ? std::string() : std::string(data, file.getSize());
}

struct SMemoryWriteStep {
  int seekTo;  // -1: write where the last write ended
  const char* text;
};

struct SMemoryWriteCase {
  const char* name;
  std::vector<SMemoryWriteStep> steps;
  const char* bytes;
  int position;
};

TEST(MemoryWriteFile, WritesOverTheBytesThereAndGrowsPastTheirEnd) {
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
  file.reserve(1 << 20);
  EXPECT_EQ(file.getSize(), 0u);
  EXPECT_EQ(file.getData(), nullptr);
  EXPECT_EQ(file.write(nullptr, 4), 0);
  EXPECT_EQ(file.write("a", 0), 0);
  EXPECT_EQ(file.getSize(), 0u);
  EXPECT_FALSE(file.seek(1));
  EXPECT_EQ(file.write("ab", 2), 2);
  EXPECT_FALSE(file.seek(3));
  EXPECT_FALSE(file.seek(-1));
  EXPECT_TRUE(file.seek(-1, true));
  EXPECT_EQ(file.write("c", 1), 1);
  EXPECT_EQ(MemoryWriteFileBytes(file), "ac");
}

}  // namespace
