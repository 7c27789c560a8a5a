// The engine's platform services: the clipboard text (an empty text changes
// nothing), the processor speed and the memory in KiB.
#include <gtest/gtest.h>

#include "orvane/CPlatformServices.h"
#include "platform/clipboard.h"
#include "platform/sysinfo.h"

namespace orvane {
namespace {

TEST(PlatformServices, EmptyTextLeavesTheClipboardAndACopiedTextReadsBack) {
  platform::clipboard::SetProvider(nullptr);
  CPlatformServicesPtr services = new CPlatformServices(L"win32 - TBX");
  services->copyTextToClipboard("first");
  // Neither the empty text nor the null pointer below may clear the clipboard, so callers cannot
  // use this method to empty it.
  services->copyTextToClipboard("");
  services->copyTextToClipboard(nullptr);
  const char* text = services->getClipboardText();
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "first");
}

// Memory as a machine of a known size reports it.
class CFixedMemoryServices : public CPlatformServices {
 public:
  CFixedMemoryServices(u64 total, u64 available) : CPlatformServices(L""), mTotal(total), mAvailable(available) {}

 protected:
  // Stands in for the system query, so the conversion to KiB in getMemorySize() can be tested with
  // sizes the test machine does not have.
  bool queryMemory(u64& totalBytes, u64& availableBytes) override {
    totalBytes = mTotal;
    availableBytes = mAvailable;
    return true;
  }

 private:
  u64 mTotal, mAvailable;
};

TEST(PlatformServices, MemoryIsReportedInKiB) {
  struct Case {
    u64 total, available;
    u32 totalKiB, availableKiB;
  };
  // The first row rounds down: 512 MiB plus 1023 bytes is still 524288 KiB. In the second, 8 TiB
  // are 2 to the power of 33 KiB, which no u32 holds, so the result stops at 0xFFFFFFFF instead of
  // wrapping to 0.
  const Case cases[] = {
      {u64(2) << 30, (u64(512) << 20) + 1023, 2097152, 524288},
      {u64(8) << 40, 0, 0xFFFFFFFFu, 0},
  };
  for (const Case& c : cases) {
    boost::intrusive_ptr<CFixedMemoryServices> services = new CFixedMemoryServices(c.total, c.available);
    // Starting at 1 shows that an available size of 0 is really written.
    u32 total = 1, available = 1;
    EXPECT_TRUE(services->getMemorySize(&total, &available));
    EXPECT_EQ(total, c.totalKiB);
    EXPECT_EQ(available, c.availableKiB);
    EXPECT_TRUE(services->getMemorySize(&total, nullptr)) << "either output may be left out";
  }
}

TEST(PlatformServices, MachineFactsComeFromThePlatformLayer) {
  CPlatformServicesPtr services = new CPlatformServices(L"win32 - TBX");
  u32 total = 0;
  ASSERT_TRUE(services->getMemorySize(&total, nullptr));
  platform::sysinfo::MemoryStatus status;
  ASSERT_TRUE(platform::sysinfo::GetMemoryStatus(status));
  EXPECT_EQ(total, static_cast<u32>(status.totalBytes >> 10));
  uint32_t expected = 0;
  // A marker that tells whether the call wrote a speed. If it is still there, only the two return
  // values are compared.
  u32 mhz = 12345;
  EXPECT_EQ(services->getProcessorSpeed(&mhz), platform::sysinfo::GetProcessorSpeed(expected));
  if (mhz != 12345) {
    EXPECT_EQ(mhz, expected);
  }
}

}  // namespace
}  // namespace orvane
