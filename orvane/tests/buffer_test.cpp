// Buffers on a recording driver: host buffer counts, client data rules,
// usages and their names, nested mappings and the range uploaded on
// unmapping, and the dirty-range sets with their shared node pool.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "assertCapture.h"
#include "logCapture.h"
#include "videoDriverTestSupport.h"

namespace orvane::video::test {
namespace {

using orvane::test::AssertCapture;
using orvane::test::LogCapture;
using SRange = IBuffer::CDirtyRangeSet::SRange;

// Feature bits of buffer mapping.
constexpr u32 kCanMap = 10;
// Tests that need a driver able to map switch the bit on themselves; SetUp starts each test with
// both bits off.
constexpr u32 kCanMapForReading = 11;

// Shared setup for buffers on a recording driver. With mapping switched off, a mapping is served
// from the buffer's client data, so tests compare returned pointers with their own arrays. Uploads
// and releases of the driver copy are noted in the buffer's Uploads and UnbindReasons instead of
// reaching a graphics library.
class BufferTest : public testing::Test {
 protected:
  // Creation goes through the driver, and the downcast holds only because this driver makes
  // recording buffers. With own set, data must come from new[] and belongs to the buffer from then
  // on; otherwise the caller's array has to outlive the buffer. The returned pointer takes its own
  // reference before the local one goes.
  boost::intrusive_ptr<CRecordingBuffer> make(u32 size, void* data = nullptr, bool own = false, u8 usage = EBU_STATIC,
                                              u8 hostBuffers = 1) {
    SBufferDescription description;
    description.Size = size;
    description.ClientData = data;
    description.TakeOwnership = own;
    description.Usage = usage;
    description.HostBufferCount = hostBuffers;
    IBufferPtr buffer;
    mDriver->createBuffer(buffer, description);
    return static_cast<CRecordingBuffer*>(buffer.get());
  }
  // The memory must be handed to a buffer that takes ownership, since nothing else here deletes
  // it.
  static u8* owned(u32 size, u8 fill) {
    u8* data = new u8[size];
    std::memset(data, fill, size);
    return data;
  }

  void SetUp() override {
    // Bits 10 and 11 also stand for texture types the null driver accepts.
    mDriver->setFeature(kCanMap, false);
    mDriver->setFeature(kCanMapForReading, false);
  }

  // The fixture is built anew for each test, so feature bits changed in one test do not reach the
  // next. Within a test the rows of a table share the driver.
  boost::intrusive_ptr<CRecordingDriver> mDriver = new CRecordingDriver();
};

// A requested count outside 1 to 3 is moved to the nearer end and reported once, while a valid
// count logs nothing.
TEST_F(BufferTest, HostBufferCountIsClampedWithAWarning) {
  struct Case {
    u8 requested, stored;
    const char* warning;
  };
  const Case cases[] = {
      {5, 3, "buffer count 5 clamped between 1 and ORVANE_MAX_HOST_BUFFER_COUNT (= 3)"},
      {0, 1, "buffer count 0 clamped between 1 and ORVANE_MAX_HOST_BUFFER_COUNT (= 3)"},
      {2, 2, nullptr},
  };
  for (const Case& c : cases) {
    LogCapture log;
    auto buffer = make(16, nullptr, false, EBU_STATIC, c.requested);
    EXPECT_EQ(buffer->getHostBufferCount(), c.stored);
    // The flags hold the count minus one from bit 4 up: a stored count of 3 reads back as 2, and 1
    // as 0.
    EXPECT_EQ((buffer->getFlags() & EBF_HOST_BUFFERS_MASK) >> 4, c.stored - 1u);
    if (c.warning)
      EXPECT_EQ(log.count(c.warning, ELL_WARNING), 1) << int(c.requested);
    else
      EXPECT_TRUE(log.lines().empty());
  }
}

// A name is the kind, followed by the hints in the fixed order R, W, W+ in brackets when there are
// some. An unknown kind gives just "unknown", even for 255, where the hint bits are set as well.
TEST_F(BufferTest, UsageNamesCoverEveryKindAndHintCombination) {
  struct Case {
    u8 usage;
    const char* name;
  };
  const Case cases[] = {{EBU_STATIC, "Static"},
                        {EBU_NONE, "None"},
                        {EBU_DYNAMIC | EBU_READ | EBU_WRITE, "Dynamic (R,W)"},
                        {EBU_STREAM | EBU_SYNC_HOST_BUFFERS, "Stream (W+)"},
                        {EBU_SYSTEM | EBU_WRITE | EBU_SYNC_HOST_BUFFERS, "System (W,W+)"},
                        {EBU_NONE | EBU_HINT_MASK, "None (R,W,W+)"},
                        {5, "unknown"},
                        {255, "unknown"}};
  for (const Case& c : cases) EXPECT_STREQ(IBuffer::getUsageName(c.usage), c.name) << int(c.usage);
}

// A nested mapping must lie inside the outer range and ask for no access the outer one lacks. Read
// and write covers a write, but a write mapping does not cover read and write.
TEST_F(BufferTest, WriteMapsNestInsideReadWriteMapsButNotTheReverse) {
  u8 bytes[64] = {};
  auto buffer = make(64, bytes);
  u8* outer = static_cast<u8*>(buffer->map(EBA_READ_WRITE, 16, 32));
  ASSERT_EQ(outer, bytes + 16);
  // Offsets count from the start of the buffer and not from the outer mapping: 20 lies 4 bytes
  // past the outer start of 16.
  EXPECT_EQ(buffer->map(EBA_WRITE, 20, 4), outer + 4);
  EXPECT_EQ(buffer->getMapNesting(), 2);
  buffer->unmap();

  auto writeOnly = make(64, bytes);
  ASSERT_NE(writeOnly->map(EBA_WRITE, 0, 64), nullptr);
  {
    AssertCapture asserts;
    EXPECT_EQ(writeOnly->map(EBA_READ_WRITE, 0, 8), nullptr);
    // 60 + 8 = 68 passes the outer end at 64.
    EXPECT_EQ(writeOnly->map(EBA_WRITE, 60, 8), nullptr) << "past the outer range";
    EXPECT_EQ(asserts.reports().size(), 2u);
  }
  // Refused mappings add no nesting, so they must not be paired with an unmap; the one below ends
  // the real mapping.
  EXPECT_EQ(writeOnly->getMapNesting(), 1);
  writeOnly->unmap();
  buffer->unmap();
  EXPECT_FALSE(buffer->isMapped());
}

// Three things decide an upload: the buffer is bound, the outermost mapping allowed writing, and
// that outermost mapping ends. The flags given to the mapping choose the upload flags, 0x10 or
// 0x100, and a plain mapping uploads with 0.
TEST_F(BufferTest, UnmappingAWriteMapOfABoundBufferUploadsExactlyThatRange) {
  struct Case {
    const char* name;
    bool bind;
    E_BUFFER_ACCESS access;
    u32 mapFlags;
    bool uploads;
    u32 uploadFlags;
  };
  const Case cases[] = {
      {"upload now", true, EBA_WRITE, EBMF_UPLOAD_NOW, true, 0x10},
      {"range dirty", true, EBA_READ_WRITE, EBMF_RANGE_DIRTY, true, 0x100},
      {"plain", true, EBA_WRITE, 0, true, 0},
      {"read", true, EBA_READ, EBMF_UPLOAD_NOW, false, 0},
      {"unbound", false, EBA_WRITE, EBMF_UPLOAD_NOW, false, 0},
      {"plain read", true, EBA_READ, 0, false, 0},
      {"plain read and write", true, EBA_READ_WRITE, 0, true, 0},
      {"plain unbound", false, EBA_WRITE, 0, false, 0},
      {"unbound, range dirty", false, EBA_READ_WRITE, EBMF_RANGE_DIRTY, false, 0},
  };
  for (const Case& c : cases) {
    u8 bytes[100] = {};
    auto buffer = make(100, bytes);
    if (c.bind) buffer->bind();
    ASSERT_EQ(buffer->isBound(), c.bind) << c.name;
    u8* p = static_cast<u8*>(buffer->map(c.access, 40, 24, c.mapFlags));
    ASSERT_EQ(p, bytes + 40) << c.name;
    // The nested range [44, 48) is smaller than the outer [40, 64), so an upload of the wrong
    // range would show below.
    ASSERT_NE(buffer->map(c.access, 44, 4), nullptr) << c.name;
    buffer->unmap();
    EXPECT_TRUE(buffer->Uploads.empty()) << c.name << ": only the outermost unmap uploads";
    buffer->unmap();
    ASSERT_EQ(buffer->Uploads.size(), c.uploads ? 1u : 0u) << c.name;
    if (c.uploads) {
      EXPECT_EQ(buffer->Uploads[0].Offset, 40u) << c.name;
      // The whole outer range goes up, 24 bytes from 40, whatever the nested mapping covered.
      EXPECT_EQ(buffer->Uploads[0].Size, 24u) << c.name;
      EXPECT_EQ(buffer->Uploads[0].Data, bytes + 40) << c.name;
      EXPECT_EQ(buffer->Uploads[0].Flags, c.uploadFlags) << c.name;
    }
    // Nothing of the mapping outlives it: the next plain write mapping of
    // the buffer, bound by then, nests a plain mapping and uploads without
    // flags.
    EXPECT_EQ(buffer->getFlags() & (EBF_READ_BACK | EBF_MAPPED_UPLOAD_NOW | EBF_MAPPED_RANGE_DIRTY), 0) << c.name;
    if (!c.bind) buffer->bind();
    // Drops the first upload so that the count below belongs to the second mapping alone.
    buffer->Uploads.clear();
    ASSERT_NE(buffer->map(EBA_WRITE, 0, 8), nullptr) << c.name;
    ASSERT_NE(buffer->map(EBA_WRITE, 0, 4), nullptr) << c.name;
    buffer->unmap();
    buffer->unmap();
    ASSERT_EQ(buffer->Uploads.size(), 1u) << c.name;
    EXPECT_EQ(buffer->Uploads[0].Flags, 0u) << c.name;
  }
  // A read-back mapping's mark ends with it too: a later plain mapping takes
  // a plain nested one.
  u8 bytes[16] = {};
  auto buffer = make(16, bytes);
  buffer->bind();
  ASSERT_NE(buffer->map(EBA_READ, 0, 16, EBMF_READ_BACK), nullptr);
  buffer->unmap();
  ASSERT_NE(buffer->map(EBA_READ, 0, 16), nullptr);
  AssertCapture asserts;
  EXPECT_NE(buffer->map(EBA_READ, 0, 8), nullptr);
  EXPECT_TRUE(asserts.reports().empty());
  buffer->unmap();
  buffer->unmap();
}

// The range check is offset + size against the buffer's 100 bytes. 99 + 1 and the empty range at
// 100 still fit; 99 + 2 does not, and neither does offset 101 with size 0. A refused mapping
// reports once, returns null and leaves the buffer unmapped.
TEST_F(BufferTest, AFirstMappingOfHostDataRecordsItsRangeAndAccess) {
  struct Case {
    const char* name;
    E_BUFFER_ACCESS access;
    u32 offset, size;
    bool mapped;
  };
  const Case cases[] = {
      {"read from the start", EBA_READ, 0, 100, true},
      {"write in the middle", EBA_WRITE, 40, 24, true},
      {"read and write to the end", EBA_READ_WRITE, 99, 1, true},
      {"empty range at the end", EBA_WRITE, 100, 0, true},
      {"one byte past the end", EBA_WRITE, 99, 2, false},
      {"offset past the end", EBA_READ, 101, 0, false},
      {"unknown access", static_cast<E_BUFFER_ACCESS>(3), 0, 4, false},
  };
  for (const Case& c : cases) {
    u8 bytes[100] = {};
    auto buffer = make(100, bytes);
    AssertCapture asserts;
    void* p = buffer->map(c.access, c.offset, c.size);
    EXPECT_EQ(asserts.reports().size(), c.mapped ? 0u : 1u) << c.name;
    if (!c.mapped) {
      EXPECT_EQ(p, nullptr) << c.name;
      EXPECT_FALSE(buffer->isMapped()) << c.name;
      // Nothing was mapped, so an unmap here would itself be reported.
      continue;
    }
    EXPECT_EQ(p, bytes + c.offset) << c.name;
    EXPECT_EQ(buffer->getMapNesting(), 1) << c.name;
    EXPECT_EQ(buffer->getMapAccess(), c.access) << c.name;
    EXPECT_EQ(buffer->getMapOffset(), c.offset) << c.name;
    EXPECT_EQ(buffer->getMapSize(), c.size) << c.name;
    buffer->unmap();
    EXPECT_FALSE(buffer->isMapped()) << c.name;
    // The last unmap also clears the recorded offset and size, so they mean something only while
    // the buffer is mapped.
    EXPECT_EQ(buffer->getMapOffset(), 0u) << c.name;
    EXPECT_EQ(buffer->getMapSize(), 0u) << c.name;
    EXPECT_TRUE(buffer->Uploads.empty()) << c.name << ": an unbound buffer sends nothing";
  }
  auto buffer = make(100, nullptr);
  AssertCapture asserts;
  buffer->unmap();
  EXPECT_EQ(asserts.reports().size(), 1u) << "unmapping what is not mapped";
}

// With no client data and no driver copy there is no memory to point to. The null result leaves no
// mapping open, so callers must check the pointer and skip the unmap.
TEST_F(BufferTest, MappingWithNeitherClientDataNorDriverCopyGivesNull) {
  auto buffer = make(32);
  EXPECT_EQ(buffer->getData(), nullptr);
  EXPECT_EQ(buffer->map(EBA_READ, 0, 32), nullptr);
  EXPECT_FALSE(buffer->isMapped());
}

// The return value tells whether the size changed. With the same size the driver copy stays bound
// and just the client pointer and its ownership are replaced; with a new size the driver copy no
// longer fits and is released once.
TEST_F(BufferTest, ResetWithTheSameSizeOnlyReplacesTheData) {
  u8* first = owned(8, 1);
  auto buffer = make(8, first, true);
  buffer->bind();
  u8 other[8] = {};
  // The array is borrowed, so ownership must go off together with the old pointer, or the buffer
  // would later delete stack memory.
  EXPECT_FALSE(buffer->reset(8, other, false));
  EXPECT_EQ(buffer->getData(), other);
  EXPECT_FALSE(buffer->ownsData());
  EXPECT_TRUE(buffer->isBound()) << "the driver copy stays";
  EXPECT_TRUE(buffer->UnbindReasons.empty());

  EXPECT_TRUE(buffer->reset(16, owned(16, 2), true));
  EXPECT_EQ(buffer->getSize(), 16u);
  EXPECT_FALSE(buffer->isBound());
  EXPECT_EQ(buffer->UnbindReasons, std::vector<u32>{6});
}

// A read hint needs bytes the host can read. If the driver cannot map for reading and there is no
// client data, the buffer allocates its own and warns; a bound buffer is also told that its
// content is lost. With read mapping available nothing is allocated.
TEST_F(BufferTest, StaticToStaticReadWithoutReadMappingAllocatesClientData) {
  struct Case {
    bool canMapForReading, bound;
    const char* warning;
  };
  const Case cases[] = {
      {false, false,
       "changing buffer usage from Static to Static (R) forced reallocation of client data because driver does not "
       "support mapping buffers in read mode"},
      {false, true,
       "changing buffer usage from Static to Static (R) forced reallocation of client data because driver does not "
       "support mapping buffers in read mode; host copy content is lost"},
      {true, false, nullptr},
  };
  for (const Case& c : cases) {
    // Set for each row, because the rows share one driver.
    mDriver->setFeature(kCanMapForReading, c.canMapForReading);
    auto buffer = make(12);
    if (c.bound) buffer->bind();
    // Capturing starts after creation and binding, so the log holds just what setUsage says.
    LogCapture log;
    // The result is the hint bit that changed. A change of kind alone, as in the next test,
    // returns 0.
    EXPECT_EQ(buffer->setUsage(EBU_STATIC | EBU_READ), EBU_READ);
    EXPECT_EQ(buffer->getUsage(), EBU_STATIC | EBU_READ);
    if (c.warning) {
      EXPECT_EQ(log.count(c.warning, ELL_WARNING), 1);
      ASSERT_NE(buffer->getData(), nullptr);
      EXPECT_TRUE(buffer->ownsData());
      EXPECT_TRUE(buffer->isBound() == c.bound) << "only the hints changed";
    } else {
      EXPECT_EQ(buffer->getData(), nullptr);
      EXPECT_TRUE(log.lines().empty());
    }
  }
}

// A hint change keeps the driver copy, but another kind of usage releases it. The buffer is then
// dirty, since its data has to be sent again to a new copy.
TEST_F(BufferTest, UsageKindChangeReleasesTheDriverCopy) {
  auto buffer = make(12, owned(12, 0), true);
  buffer->bind();
  EXPECT_EQ(buffer->setUsage(EBU_DYNAMIC), 0);
  EXPECT_FALSE(buffer->isBound());
  EXPECT_EQ(buffer->UnbindReasons, std::vector<u32>{6});
  EXPECT_TRUE(buffer->isDirty());
}

// With a write hint and no mapping support the buffer must not end up without client data, so
// setData(nullptr) is answered with an error and a fallback. Borrowed bytes are copied, owned
// bytes stay where they are, and with no bytes at all new memory is allocated. In each row the
// buffer owns the result, although the call passed false.
TEST_F(BufferTest, NullDataUnderAUsageThatNeedsClientDataKeepsOrMakesAHostCopy) {
  // No mapping at all: a write hint needs client data.
  const char* prefix = "can not assign null client data to buffer with usage Static (W) because driver does not "
                       "support mapping buffers; ";
  u8 caller[4] = {7, 7, 7, 7};
  struct Case {
    const char* name;
    int start;  // 0 none, 1 the caller's data, 2 owned data
    bool bind;
    const char* note;
  };
  const Case cases[] = {
      {"borrowed", 1, false, "created a copy of current client data for safety"},
      {"owned", 2, false, "current data kept"},
      {"none", 0, false, "forced allocation of client data"},
      {"none, bound", 0, true, "new client data allocated but host content is lost"},
  };
  for (const Case& c : cases) {
    // The conditional calls owned() just for the row that hands the memory over, so the other rows
    // leak nothing.
    u8* start = c.start == 1 ? caller : c.start == 2 ? owned(4, 3) : nullptr;
    auto buffer = make(4, start, c.start == 2, EBU_STATIC | EBU_WRITE);
    if (c.bind) {
      // Bound by a driver that could map, so binding itself made no host copy.
      mDriver->setFeature(kCanMap, true);
      buffer->bind();
      mDriver->setFeature(kCanMap, false);
    }
    // Started after the bind, so the count below covers setData alone.
    LogCapture log;
    buffer->setData(nullptr, false);
    EXPECT_EQ(log.count(std::string(prefix) + c.note, ELL_ERROR), 1) << c.name;
    ASSERT_NE(buffer->getData(), nullptr) << c.name;
    EXPECT_TRUE(buffer->ownsData()) << c.name;
    if (c.start == 1) {
      EXPECT_NE(buffer->getData(), caller) << c.name;
      // The copy has its own address but the caller's bytes, so the caller may free the array
      // afterwards.
      EXPECT_EQ(std::memcmp(buffer->getData(), caller, 4), 0) << c.name;
    }
    if (c.start == 2) {
      EXPECT_EQ(buffer->getData(), start) << c.name;
    }
  }
}

// Binding needs client data here because the usage has a write hint and the driver cannot map. The
// buffer allocates it, warns once and sets the ownership flag itself.
TEST_F(BufferTest, BindingWithoutNeededClientDataAllocatesItOwnedAndZeroed) {
  LogCapture log;
  // Made without ownership, so the flag is clear when bind allocates.
  auto buffer = make(8, nullptr, false, EBU_DYNAMIC | EBU_WRITE);
  EXPECT_FALSE(buffer->ownsData());
  buffer->bind();
  EXPECT_EQ(log.count("binding buffer with usage Dynamic (W) with no client data forced reallocation of client data "
                      "driver does not support mapping buffers",
                      ELL_WARNING),
            1);
  ASSERT_NE(buffer->getData(), nullptr);
  EXPECT_TRUE(buffer->ownsData()) << "nobody else would free it";
  const u8 zero[8] = {};
  // Zero filled, so a bind before the first write does not expose indeterminate bytes.
  EXPECT_EQ(std::memcmp(buffer->getData(), zero, 8), 0);
}

// Owned bytes are duplicated, because two buffers owning one array would delete it twice. Usage
// and host buffer count come along.
TEST_F(BufferTest, CloneTakesItsOwnCopyOfOwnedData) {
  auto buffer = make(4, owned(4, 5), true, EBU_DYNAMIC, 2);
  IBufferPtr copy = buffer->clone();
  ASSERT_TRUE(copy);
  EXPECT_NE(copy->getData(), buffer->getData());
  EXPECT_TRUE(copy->ownsData());
  EXPECT_EQ(std::memcmp(copy->getData(), buffer->getData(), 4), 0);
  EXPECT_EQ(copy->getUsage(), EBU_DYNAMIC);
  EXPECT_EQ(copy->getHostBufferCount(), 2);

  u8 borrowed[4] = {};
  auto sharing = make(4, borrowed);
  // A borrowed array is shared by the clone, so it has to outlive both buffers.
  EXPECT_EQ(sharing->clone()->getData(), borrowed);
}

// Type, size, usage and host buffer count come from the source buffer, the bytes from the caller.
// No size is passed, so the array must hold at least as many bytes as the source, here 4. The flag
// decides who deletes it, as at creation.
TEST_F(BufferTest, CloneOverTakesTheGivenBytesWithoutCopying) {
  auto buffer = make(4, owned(4, 5), true, EBU_DYNAMIC, 2);
  u8* bytes = owned(4, 9);
  IBufferPtr copy = buffer->cloneOver(bytes, true);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->getData(), bytes);
  EXPECT_TRUE(copy->ownsData());
  EXPECT_EQ(static_cast<const u8*>(copy->getData())[0], 9);
  EXPECT_EQ(static_cast<const u8*>(buffer->getData())[0], 5);
  EXPECT_EQ(copy->getType(), buffer->getType());
  EXPECT_EQ(copy->getSize(), 4u);
  EXPECT_EQ(copy->getUsage(), EBU_DYNAMIC);
  EXPECT_EQ(copy->getHostBufferCount(), 2);

  u8 borrowed[4] = {};
  IBufferPtr sharing = buffer->cloneOver(borrowed, false);
  ASSERT_TRUE(sharing);
  EXPECT_EQ(sharing->getData(), borrowed);
  EXPECT_FALSE(sharing->ownsData());
}

// A scoped mapping holds a reference and undoes its own mapping when it ends. One whose mapping
// was refused has null data and must not unmap, or it would end the outer mapping too early.
TEST_F(BufferTest, ScopedMappingsUnmapAndLetGoWhenTheyEnd) {
  u8 bytes[16] = {};
  IBufferPtr buffer = make(16, bytes);
  {
    SMappedBuffer write(buffer, EBA_WRITE, 4, 8);
    ASSERT_EQ(write.getData(), bytes + 4);
    // One reference is the test's and one the mapping's.
    EXPECT_EQ(buffer->getReferenceCount(), 2);
    AssertCapture asserts;
    SMappedConstBuffer read(buffer, 0, 16);
    EXPECT_EQ(read.getData(), nullptr) << "a read inside a write mapping is refused";
    EXPECT_EQ(asserts.count("incompatible nested buffer mapping"), 1);
    // The refused read left the write mapping as it was; the two scopes then end in reverse order.
    EXPECT_EQ(buffer->getMapNesting(), 1);
  }
  EXPECT_FALSE(buffer->isMapped());
  EXPECT_EQ(buffer->getReferenceCount(), 1);
}

// Without a range the scoped mapping covers the whole buffer. reset lets go of the held buffer,
// unmap and reference both, before the checks see the next one mapped; null just lets go.
TEST_F(BufferTest, WholeBufferMappingsFollowReset) {
  u8 first[16] = {};
  u8 second[8] = {};
  IBufferPtr a = make(16, first);
  IBufferPtr b = make(8, second);

  SMappedBuffer mapping(a, EBA_WRITE);
  EXPECT_EQ(mapping.getData(), first);
  EXPECT_EQ(a->getMapOffset(), 0u);
  EXPECT_EQ(a->getMapSize(), 16u);
  EXPECT_EQ(a->getMapAccess(), EBA_WRITE);

  // Passing the buffer already held changes nothing, not even the access: the mapping stays a
  // write mapping. Another access needs a reset to null first.
  mapping.reset(a, EBA_READ);
  EXPECT_EQ(a->getMapNesting(), 1) << "the buffer already held keeps its mapping";
  EXPECT_EQ(a->getMapAccess(), EBA_WRITE);

  mapping.reset(b, EBA_READ_WRITE);
  EXPECT_FALSE(a->isMapped());
  EXPECT_EQ(a->getReferenceCount(), 1);
  EXPECT_EQ(mapping.getBuffer(), b);
  EXPECT_EQ(mapping.getData(), second);
  EXPECT_EQ(b->getMapSize(), 8u);
  EXPECT_EQ(b->getMapAccess(), EBA_READ_WRITE);

  mapping.reset(nullptr, EBA_READ);
  EXPECT_FALSE(b->isMapped());
  EXPECT_EQ(b->getReferenceCount(), 1);
  EXPECT_EQ(mapping.getData(), nullptr);

  {
    SMappedConstBuffer read(b);
    EXPECT_EQ(read.getData(), second);
    EXPECT_EQ(b->getMapAccess(), EBA_READ);
    EXPECT_EQ(b->getMapSize(), 8u);
    read.reset(a);
    EXPECT_FALSE(b->isMapped());
    EXPECT_EQ(read.getData(), first);
  }
  EXPECT_FALSE(a->isMapped());
  EXPECT_EQ(a->getReferenceCount(), 1);
  // A direct mapping has no scope object to end it, hence the unmap below.
  EXPECT_EQ(a->map(EBA_READ, 0u), first) << "the buffer's own whole mapping";
  EXPECT_EQ(a->getMapSize(), 16u);
  a->unmap();
}

// ---- dirty ranges ----

std::vector<std::pair<u32, u32>> rangesOf(IBuffer::CDirtyRangeSet& set) {
  // drain hands the ranges over in a new array and leaves the set empty, so call this once and
  // read counts and totals beforehand. The pairs use an exclusive end: start 12 and size 8 become
  // {12, 20}.
  std::unique_ptr<SRange[]> out;
  const u32 n = set.drain(out);
  std::vector<std::pair<u32, u32>> pairs;
  for (u32 i = 0; i < n; ++i) pairs.emplace_back(out[i].Start, out[i].Start + out[i].Size);
  return pairs;
}

using Ranges = std::vector<std::pair<u32, u32>>;  // [start, end), newest first for add

// A gap is the largest number of clean bytes between two ranges that still lets them join. [0, 10)
// and [12, 20) are 2 apart, so gap 4 joins them and gap 1 does not. add compares with the newest
// range alone, which is why [11, 12) stays apart from [0, 10) once [50, 60) lies between them;
// coalesce sorts and joins throughout. After a plain add the ranges come newest first, after the
// other operations by rising start.
TEST(DirtyRangeSet, AddCoalesceMergeAndGather) {
  struct Case {
    const char* name;
    std::vector<Ranges> sets;  // ranges added, in order, to each set
    u32 gap;
    int operation;  // 0 add only, 1 coalesce, 2 merge set 1 into set 0, 3 gather all
    Ranges expected;
  };
  const Case cases[] = {
      {"gap 4 joins", {{{0, 10}, {12, 20}}}, 4, 0, {{0, 20}}},
      {"gap 1 keeps two", {{{0, 10}, {12, 20}}}, 1, 0, {{12, 20}, {0, 10}}},
      {"only the newest is joined", {{{0, 10}, {50, 60}, {11, 12}}}, 2, 0, {{11, 12}, {50, 60}, {0, 10}}},
      {"coalesce contained", {{{0, 100}, {10, 20}}}, 0, 1, {{0, 100}}},
      {"coalesce sorts and joins", {{{50, 60}, {0, 10}, {11, 20}, {80, 90}}}, 1, 1, {{0, 20}, {50, 60}, {80, 90}}},
      {"merge", {{{0, 10}, {40, 50}}, {{8, 20}, {60, 70}}}, 0, 2, {{0, 20}, {40, 50}, {60, 70}}},
      {"gather one", {{}, {{30, 40}, {0, 10}}, {}}, 0, 3, {{0, 10}, {30, 40}}},
      {"gather three", {{{0, 10}}, {{10, 15}, {100, 110}}, {{50, 60}, {108, 120}}}, 0, 3, {{0, 15}, {50, 60}, {100, 120}}},
  };
  for (const Case& c : cases) {
    // Rows with fewer than three range lists leave the remaining sets empty.
    IBuffer::CDirtyRangeSet sets[3];
    for (size_t s = 0; s < c.sets.size(); ++s)
      for (const auto& [start, end] : c.sets[s]) sets[s].add(start, end - start, c.gap);
    Ranges got;
    if (c.operation == 1) sets[0].coalesce(c.gap);
    if (c.operation == 2) {
      // Both sides are coalesced first, so that merge works on two lists in rising order. In the
      // row "merge", [0, 10) and [8, 20) overlap and become [0, 20).
      sets[0].coalesce(c.gap);
      sets[1].coalesce(c.gap);
      sets[0].merge(c.gap, sets[1]);
      EXPECT_EQ(sets[1].getRangeCount(), 2u) << c.name << ": the other set keeps its ranges";
    }
    if (c.operation == 3) {
      // gather builds the union in a new array and takes its inputs as const. In the last row [0,
      // 10) and [10, 15) touch and join even with gap 0, and [100, 110) with [108, 120) gives
      // [100, 120).
      for (auto& set : sets) set.coalesce(c.gap);
      const IBuffer::CDirtyRangeSet* all[3] = {&sets[0], &sets[1], &sets[2]};
      std::unique_ptr<SRange[]> out;
      const u32 n = IBuffer::CDirtyRangeSet::gather(all, 3, c.gap, out);
      for (u32 i = 0; i < n; ++i) got.emplace_back(out[i].Start, out[i].Start + out[i].Size);
    } else {
      got = rangesOf(sets[0]);
      EXPECT_TRUE(sets[0].isEmpty()) << c.name << ": drained";
    }
    EXPECT_EQ(got, c.expected) << c.name;
  }
  // Compared with plain zero, so no set that holds a block may be alive anywhere in the process at
  // this point.
  EXPECT_EQ(IBuffer::CDirtyRangeSet::getRecordsInUse(), 0u) << "every block was given back";
}

using RangeSet = IBuffer::CDirtyRangeSet;
// A set keeps this many ranges inside itself and takes a block from the shared pool for more.
// Records inside the set are not counted by getRecordsInUse.
constexpr u32 INLINE_RANGE_RECORDS = RangeSet::INLINE_RANGES;

// Ranges 20 bytes apart and 8 long: none joins another with a gap below 12.
Ranges spacedNewestFirst(u32 count) {
  Ranges ranges;
  // Inserting at the front gives the drain order: for 3 ranges {40, 48}, {20, 28}, {0, 8}.
  for (u32 i = 0; i < count; ++i) ranges.insert(ranges.begin(), {i * 20, i * 20 + 8});
  return ranges;
}

// Sets within their own records and sets that moved into a block drain the
// same way, and only blocks count as records in use.
TEST(DirtyRangeSet, LongSetsDrainNewestFirstAndGiveTheirBlockBack) {
  const u32 before = RangeSet::getRecordsInUse();
  // The counts lie on both sides of the inline limit and of 32, and go on to lengths that make a
  // block grow repeatedly.
  for (const u32 count : {1u, INLINE_RANGE_RECORDS, INLINE_RANGE_RECORDS + 1, 32u, 33u, 1000u, 20000u}) {
    RangeSet set;
    for (u32 i = 0; i < count; ++i) set.add(i * 20, 8, 0);
    EXPECT_EQ(set.getRangeCount(), count);
    EXPECT_EQ(set.getTotal(), count * 8);
    if (count <= INLINE_RANGE_RECORDS)
      EXPECT_EQ(RangeSet::getRecordsInUse(), before) << count;
    else
      EXPECT_GE(RangeSet::getRecordsInUse(), before + count) << count;
    EXPECT_EQ(rangesOf(set), spacedNewestFirst(count)) << count;
    // Draining gives the block back at once, while the set itself is still alive.
    EXPECT_EQ(RangeSet::getRecordsInUse(), before) << count;

    // Gap 12 joins them all into one run.
    for (u32 i = 0; i < count; ++i) set.add(i * 20, 8, 0);
    // Starts are 20 apart and ranges 8 long, which leaves 12 clean bytes between neighbours, just
    // within the gap. For 33 ranges the run is 32 * 20 + 8 = 648 bytes, and the total now counts
    // the joined bytes as well.
    set.coalesce(12);
    EXPECT_EQ(set.getTotal(), (count - 1) * 20 + 8) << count;
    EXPECT_EQ(rangesOf(set), (Ranges{{0, (count - 1) * 20 + 8}})) << count;
  }
}

// The upload path reads the ranges in place, oldest first, and empties the
// set without giving its block back: the next ranges reuse it.
TEST(DirtyRangeSet, ResetKeepsTheBlockForTheNextRanges) {
  const u32 before = RangeSet::getRecordsInUse();
  RangeSet set;
  for (u32 i = 0; i < 40; ++i) set.add(i * 20, 8, 0);
  const u32 held = RangeSet::getRecordsInUse();
  ASSERT_GT(held, before);
  // Points into the set's own storage, so it is read before the set changes. The order here is
  // oldest first, the reverse of drain.
  const RangeSet::SRange* ranges = set.getRanges();
  for (u32 i = 0; i < 40; ++i) {
    EXPECT_EQ(ranges[i].Start, i * 20) << i;
    EXPECT_EQ(ranges[i].Size, 8u) << i;
  }
  set.reset();
  EXPECT_TRUE(set.isEmpty());
  EXPECT_EQ(set.getTotal(), 0u);
  // reset keeps the block, unlike the drain at the end of the test, so a set refilled often does
  // not return to the pool each time.
  EXPECT_EQ(RangeSet::getRecordsInUse(), held);
  // After a reset nothing of the earlier ranges comes back, and the newest
  // range to join with is the new one.
  set.add(1000, 10, 0);
  // Touches the end of [1000, 1010) and joins it to [1000, 1015) even with gap 0. The range at 0
  // touches nothing and becomes a second one.
  set.add(1010, 5, 0);
  set.add(0, 4, 0);
  EXPECT_EQ(RangeSet::getRecordsInUse(), held);
  EXPECT_EQ(rangesOf(set), (Ranges{{0, 4}, {1000, 1015}}));
  EXPECT_EQ(RangeSet::getRecordsInUse(), before);
}

// A set within its own records merges with one in a block both ways round;
// the result needs a block either way.
TEST(DirtyRangeSet, MergeAcrossOwnRecordsAndABlock) {
  // [0, 8), [20, 28), ..., [780, 788): 40 ranges.
  Ranges spaced = spacedNewestFirst(40);
  // A merge leaves its result in rising order, so the expected list is turned round.
  std::reverse(spaced.begin(), spaced.end());
  Ranges expected = spaced;
  expected.emplace_back(1000, 1010);  // [5, 7) lies inside [0, 8)
  for (const bool smallIntoLarge : {false, true}) {
    RangeSet small;
    small.add(1000, 10, 0);
    small.add(5, 2, 0);
    RangeSet large;
    for (u32 i = 0; i < 40; ++i) large.add(i * 20, 8, 0);
    // Sorts the small set to [5, 7), [1000, 1010), the rising order in which both sides go into
    // the merge.
    small.coalesce(0);
    large.coalesce(0);
    RangeSet& into = smallIntoLarge ? large : small;
    RangeSet& other = smallIntoLarge ? small : large;
    into.merge(0, other);
    // 40 ranges of 8 bytes and one of 10 make 330; the two bytes of [5, 7) are already covered and
    // must not be counted twice.
    EXPECT_EQ(into.getTotal(), 40u * 8 + 10) << smallIntoLarge;
    EXPECT_EQ(rangesOf(into), expected) << smallIntoLarge;
    EXPECT_EQ(other.getRangeCount(), smallIntoLarge ? 2u : 40u) << "the other set keeps its ranges";
  }
}

// Sets filled and emptied on other threads than those that filled them give
// every block back, and each keeps exactly its ranges.
TEST(DirtyRangeSet, SetsFilledAndEmptiedOnSeveralThreadsGiveEveryBlockBack) {
  // Each set is used by one thread at a time; what the threads share is the pool behind the sets.
  // So this exercises taking blocks on one thread and giving them back on another.
  const u32 before = RangeSet::getRecordsInUse();
  constexpr u32 RANGES = 3000;
  // Sized before the threads start, because growing the vector would move sets that are being
  // filled.
  std::vector<RangeSet> sets(4);
  std::vector<std::thread> fillers;
  for (u32 t = 0; t < sets.size(); ++t)
    fillers.emplace_back([&sets, t] {
      for (u32 i = 0; i < RANGES; ++i) sets[t].add(i * 100 + t, 10, 0);
    });
  // The joins finish the writes before this thread reads the sets or others empty them.
  for (std::thread& filler : fillers) filler.join();
  EXPECT_GE(RangeSet::getRecordsInUse(), before + 4 * RANGES);
  for (u32 t = 0; t < sets.size(); ++t) {
    EXPECT_EQ(sets[t].getRangeCount(), RANGES);
    EXPECT_EQ(sets[t].getTotal(), RANGES * 10);
  }
  std::vector<std::thread> emptiers;
  // Shifted by one, so each set is emptied by a thread with a different index than the one that
  // filled it.
  for (u32 t = 0; t < sets.size(); ++t) emptiers.emplace_back([&sets, t] { sets[(t + 1) % 4].clear(); });
  for (std::thread& emptier : emptiers) emptier.join();
  EXPECT_EQ(RangeSet::getRecordsInUse(), before);
}

// Under a cap, threads adding at once never hold more records together than
// the cap allows, and no set loses a range: what could not be recorded
// widened the newest range.
TEST(DirtyRangeSet, ThreadsAddingAtOnceNeverPassTheRecordCapNorLoseARange) {
  // The four threads would need 4 * 400 = 1600 records, far above the cap, so running out is
  // certain.
  constexpr u32 CAP = 200;
  constexpr u32 RANGES = 400;
  const u32 inUse = RangeSet::getRecordsInUse();
  std::vector<RangeSet> sets(4);
  // The limit applies to the pool's total and not to a set, so records already in use are added to
  // it.
  RangeSet::setRecordLimit(inUse + CAP);
  std::atomic<u32> highest{0};
  std::vector<std::thread> fillers;
  for (u32 t = 0; t < sets.size(); ++t)
    fillers.emplace_back([&sets, &highest, t] {
      for (u32 i = 0; i < RANGES; ++i) {
        // 100 bytes apart: without a cap every range would be recorded apart.
        sets[t].add(i * 100, 10, 0);
        u32 seen = highest.load();
        // Keeps the highest count seen by any thread. A failed exchange reloads seen, and the loop
        // ends once the stored maximum is at least the current count.
        while (seen < RangeSet::getRecordsInUse() && !highest.compare_exchange_weak(seen, RangeSet::getRecordsInUse())) {
        }
      }
    });
  for (std::thread& filler : fillers) filler.join();
  // Lifted before the checks, since the limit is shared by all sets and a fatal failure below
  // would otherwise leave it on for later tests.
  RangeSet::setRecordLimit(RangeSet::NO_RECORD_LIMIT);
  EXPECT_LE(highest.load(), inUse + CAP);
  EXPECT_LE(RangeSet::getRecordsInUse(), inUse + CAP);
  u32 recorded = 0;
  for (RangeSet& set : sets) {
    // Read before rangesOf, which empties the set.
    recorded += set.getRangeCount();
    const Ranges ranges = rangesOf(set);
    for (u32 i = 0; i < RANGES; ++i) {
      // Containment is enough: a widened range covers more than what was added, which costs extra
      // upload bytes but loses none.
      const bool covered = std::any_of(ranges.begin(), ranges.end(),
                                       [i](const auto& r) { return r.first <= i * 100 && i * 100 + 10 <= r.second; });
      ASSERT_TRUE(covered) << "range " << i;
    }
  }
  EXPECT_LT(recorded, 4 * RANGES) << "the cap was reached";
  EXPECT_EQ(RangeSet::getRecordsInUse(), inUse);
}

// Two fallbacks when the pool gives nothing. An add stretches the newest range over the new one,
// and a merge whose result does not fit marks the whole buffer dirty. Both may cover clean bytes
// but never drop a dirty one.
TEST(DirtyRangeSet, ARangeNoBlockCanRecordWidensTheNewestAndAMergeMarksTheWholeBuffer) {
  RangeSet set;
  RangeSet::setRecordLimit(RangeSet::getRecordsInUse());  // no block can be had
  for (u32 i = 0; i < INLINE_RANGE_RECORDS; ++i) set.add(100 + i * 20, 8, 0);
  set.add(0, 10, 0);  // no room: widens the newest range [160, 168)
  EXPECT_EQ(set.getRangeCount(), INLINE_RANGE_RECORDS);
  // The total grows by the 10 bytes added, not by the bytes the widening covers: 4 * 8 + 10 = 42.
  EXPECT_EQ(set.getTotal(), INLINE_RANGE_RECORDS * 8 + 10) << "counted as recorded";
  const RangeSet::SRange newest = set.getRanges()[INLINE_RANGE_RECORDS - 1];
  EXPECT_EQ(newest.Start, 0u);
  // The newest range [160, 168) stretched down to 0 gives [0, 168), so a size of 168.
  EXPECT_EQ(newest.Size, 100 + (INLINE_RANGE_RECORDS - 1) * 20 + 8);

  // The union needs more records than a set holds by itself.
  RangeSet other;
  for (u32 i = 0; i < INLINE_RANGE_RECORDS; ++i) other.add(1000 + i * 20, 8, 0);
  // [0, 168) swallows the three older ranges, which leaves one. With the four of the other set the
  // union has five, one more than fits inside a set.
  set.coalesce(0);
  other.coalesce(0);
  set.merge(0, other);
  RangeSet::setRecordLimit(RangeSet::NO_RECORD_LIMIT);
  EXPECT_TRUE(set.isWholeBuffer());
  // Adding to a set already marked as the whole buffer changes nothing, and it drains as a single
  // range.
  set.add(70, 10, 0);
  EXPECT_EQ(rangesOf(set), (Ranges{{0, RangeSet::WHOLE_BUFFER_SIZE}}));
  // The list is written out for four inline ranges, so a change of INLINE_RANGES has to be
  // followed here.
  EXPECT_EQ(rangesOf(other), (Ranges{{1000, 1008}, {1020, 1028}, {1040, 1048}, {1060, 1068}}));
}

}  // namespace
}  // namespace orvane::video::test
