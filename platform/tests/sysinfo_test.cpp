// Machine facts: the processor speed from the kernel's CPU information and
// the physical memory.
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/sysinfo.h"

namespace {

namespace fs = std::filesystem;

// Writes the given text to a file that lives as long as the object, so GetProcessorSpeed can be
// run on made-up CPU information. The process id in the name keeps parallel runs apart; two live
// objects in one process would share the path, so the cases take turns.
class CpuInfoFile {
 public:
  explicit CpuInfoFile(const std::string& text) {
    mPath = fs::temp_directory_path() / ("lanthorn-cpuinfo-" + std::to_string(::getpid()));
    // The unnamed stream closes at the end of this statement, so the text is flushed before a
    // reader opens the path.
    std::ofstream(mPath) << text;
  }
  ~CpuInfoFile() { fs::remove(mPath); }
  const char* path() const { return mPath.c_str(); }

 private:
  fs::path mPath;
};

TEST(SysInfo, ProcessorSpeedComesFromTheFirstCpuMhzLine) {
  struct Case {
    const char* name;
    const char* text;
    bool found;
    uint32_t mhz;
  };
  const Case cases[] = {
      {"two processors", "processor\t: 0\nmodel name\t: Test CPU\ncpu MHz\t\t: 2394.862\n\nprocessor\t: 1\ncpu MHz\t\t: 800.000\n",
       true, 2394},
      {"no clock line", "processor\t: 0\nBogoMIPS\t: 48.00\n", false, 7},
      {"unreadable value", "cpu MHz\t\t: fast\n", false, 7},
  };
  for (const Case& c : cases) {
    CpuInfoFile file(c.text);
    // 7 is a marker: the failing cases expect it back, which shows that a failed read leaves the
    // output alone.
    uint32_t mhz = 7;
    EXPECT_EQ(platform::sysinfo::GetProcessorSpeed(mhz, file.path()), c.found) << c.name;
    EXPECT_EQ(mhz, c.mhz) << c.name;
  }
  uint32_t mhz = 7;
  EXPECT_FALSE(platform::sysinfo::GetProcessorSpeed(mhz, "/nonexistent/cpuinfo"));
  EXPECT_EQ(mhz, 7u) << "untouched";
}

TEST(SysInfo, MemoryStatusIsTheMachines) {
  platform::sysinfo::MemoryStatus status;
  ASSERT_TRUE(platform::sysinfo::GetMemoryStatus(status));
  EXPECT_GT(status.totalBytes, 0u);
  EXPECT_LE(status.availableBytes, status.totalBytes);
  // The first line of /proc/meminfo holds the total, so one label and one number are enough.
  std::ifstream in("/proc/meminfo");
  unsigned long long kib = 0;
  std::string label;
  in >> label >> kib;
  ASSERT_EQ(label, "MemTotal:");
  // sysinfo(2) and /proc/meminfo count the same memory.
  EXPECT_EQ(status.totalBytes / 1024, kib);
}

}  // namespace
