// The on-demand reader's file: the file itself for a region that covers it,
// an "onDemand" window of the region otherwise, and positioned reads that
// answer nothing when the position cannot be reached.
#include <algorithm>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "orvane/collada/CColladaOnDemandReader.h"
#include "orvane/collada/COnDemandFileSource.h"
#include "orvane/io/CMemoryReadFile.h"

namespace {

using namespace orvane;
using namespace orvane::collada;

const std::string kBytes = "0123456789abcdefghijklmnopqrstuv";

io::IReadFilePtr MemoryFile() {
  return io::createMemoryReadFile(const_cast<char*>(kBytes.data()), static_cast<u32>(kBytes.size()), "file.bdae",
                                  false);
}

std::string ReadAt(IOnDemandSource& source, u32 count, u32 position) {
  std::string out(count, '\0');
  out.resize(static_cast<size_t>(std::max(0, source.readAt(count, position, out.data()))));
  return out;
}

TEST(OnDemandSourceFile, ARegionCoveringTheWholeFileReadsFromTheFileItself) {
  const io::IReadFilePtr file = MemoryFile();
  CColladaOnDemandReader reader(nullptr, nullptr);
  reader.setSourceFile({0, static_cast<u32>(kBytes.size())}, file);
  EXPECT_EQ(reader.getSourceFile(), file);
  char buffer[4] = {};
  EXPECT_EQ(reader.read(4, 10, buffer), 4);
  EXPECT_EQ(std::string(buffer, 4), "abcd");
}

struct RegionCase {
  const char* name;
  u32 offset, size;
  u32 readSize, readPosition;
  const char* expected;
};

class OnDemandWindows : public testing::TestWithParam<RegionCase> {};

TEST_P(OnDemandWindows, AreLimitedToTheRegion) {
  const RegionCase& c = GetParam();
  const io::IReadFilePtr file = MemoryFile();
  CColladaOnDemandReader reader(nullptr, nullptr);
  reader.setSourceFile({c.offset, c.size}, file);
  const io::IReadFilePtr window = reader.getSourceFile();
  ASSERT_TRUE(window);
  EXPECT_NE(window, file);
  EXPECT_STREQ(window->getFileName(), "onDemand");
  EXPECT_EQ(window->getSize(), static_cast<s32>(c.size));
  std::string buffer(c.readSize, '\0');
  const int64_t got = reader.read(c.readSize, c.readPosition, buffer.data());
  EXPECT_EQ(buffer.substr(0, static_cast<size_t>(got)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Regions, OnDemandWindows,
    testing::Values(RegionCase{"AtZeroButShorter", 0, 8, 4, 2, "2345"},
                    RegionCase{"AtZeroReadCutAtTheRegionEnd", 0, 8, 6, 5, "567"},
                    RegionCase{"InsideTheFile", 10, 6, 3, 1, "bcd"},
                    RegionCase{"PositionPastTheRegion", 10, 6, 3, 7, ""}),
    [](const testing::TestParamInfo<RegionCase>& info) { return info.param.name; });

TEST(OnDemandSourceFile, ReadsAtTheGivenPositionAndNothingWhereItCannotSeek) {
  COnDemandFileSource source(MemoryFile());
  EXPECT_EQ(ReadAt(source, 3, 4), "456");
  EXPECT_EQ(ReadAt(source, 3, 0), "012");
  EXPECT_EQ(ReadAt(source, 5, 30), "uv");
  // A failed seek must not read from wherever the file stood.
  EXPECT_EQ(ReadAt(source, 3, 33), "");
  EXPECT_EQ(ReadAt(source, 3, 0x80000000u), "");
  std::string buffer(3, '\0');
  EXPECT_EQ(source.readAt(3, 7, buffer.data(), 1, nullptr), 3);
  EXPECT_EQ(buffer, "789");
}

}  // namespace
