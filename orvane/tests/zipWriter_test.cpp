// The zip archive writer: the stored entries' bytes field by field, the
// central directory, the format's limits, failed writes, and archives that
// the engine's reader, unzip and Python's zipfile all read back.
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "orvane/io/CMemoryReadFile.h"
#include "orvane/io/CMemoryWriteFile.h"
#include "orvane/io/CZipReader.h"
#include "orvane/io/CZipWriter.h"
#include "testSupport.h"

namespace {

using orvane::u16;
using orvane::u32;
using orvane::u8;
using orvane::io::CMemoryWriteFile;
using orvane::io::CZipReader;
using orvane::io::CZipWriter;

// Serves both as what a test adds and as what a reader gives back, so the two sides can be
// compared as whole vectors.
struct SZipWriterEntry {
  std::string name;
  std::string bytes;
};

bool operator==(const SZipWriterEntry& a, const SZipWriterEntry& b) { return a.name == b.name && a.bytes == b.bytes; }

// Copies the bytes, so the result outlives the file. Null data gives an empty string, because a
// std::string must not be built from a null pointer.
std::string ZipWriterFileBytes(const CMemoryWriteFile& file) {
  const auto* data = reinterpret_cast<const char*>(file.getData());
  return data == nullptr ? std::string() : std::string(data, file.getSize());
}

// The archive of the entries, written into memory and finished by the
// writer's destruction.
std::string ZipWriterArchive(const std::vector<SZipWriterEntry>& entries) {
  // Declared outside the inner scope so that it is still held after the writer is gone. Its bytes
  // may only be copied then, since the directory and end record are missing until the writer
  // finishes.
  const boost::intrusive_ptr<CMemoryWriteFile> out = new CMemoryWriteFile();
  {
    const boost::intrusive_ptr<CZipWriter> writer = new CZipWriter(out);
    for (const SZipWriterEntry& entry : entries) {
      // EXPECT, not ASSERT: the ASSERT macros return without a value, which a function returning a
      // string cannot do.
      EXPECT_TRUE(writer->addFile(entry.name, entry.bytes.data(), static_cast<u32>(entry.bytes.size())));
    }
  }
  return ZipWriterFileBytes(*out);
}

// Reads the low byte first: C2 41 gives 0x41C2. The casts to u8 keep bytes from 0x80 up from being
// sign-extended, and at() throws when a broken archive is too short.
u32 ZipWriterU16(const std::string& bytes, size_t at) {
  return static_cast<u8>(bytes.at(at)) | static_cast<u8>(bytes.at(at + 1)) << 8;
}

// The low half comes first: C2 41 24 35 gives 0x41C2 and 0x3524, together 0x352441C2.
u32 ZipWriterU32(const std::string& bytes, size_t at) {
  return ZipWriterU16(bytes, at) | ZipWriterU16(bytes, at + 2) << 16;
}

// Computed by zlib directly, so the writer's CRC is checked against a separate result. Empty bytes
// give 0.
u32 ZipWriterZlibCrc(const std::string& bytes) {
  return static_cast<u32>(
      crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// Takes a copy, so the caller's order of addition stays intact. Equal names are ordered by their
// bytes, otherwise two entries called "same" could compare unequal by chance of order.
std::vector<SZipWriterEntry> ZipWriterSorted(std::vector<SZipWriterEntry> entries) {
  std::sort(entries.begin(), entries.end(), [](const SZipWriterEntry& a, const SZipWriterEntry& b) {
    return a.name != b.name ? a.name < b.name : a.bytes < b.bytes;
  });
  return entries;
}

// Names and bytes as the engine's zip reader finds them (its table is sorted
// by name), sorted by name and bytes.
std::vector<SZipWriterEntry> ZipWriterReadBack(const std::string& archive) {
  u8* block = new u8[archive.size() + 1];
  std::copy(archive.begin(), archive.end(), block);
  const boost::intrusive_ptr<CZipReader> reader = new CZipReader(
      orvane::io::createMemoryReadFile(block, static_cast<u32>(archive.size()), "written.zip", true), false, false);
  EXPECT_TRUE(reader->isValid());
  std::vector<SZipWriterEntry> entries;
  for (u32 i = 0; i < reader->getFileCount(); ++i) {
    const orvane::io::IReadFilePtr file = reader->openFile(static_cast<orvane::s32>(i));
    EXPECT_TRUE(file);
    // The failure is already recorded; skipping the entry avoids a null dereference and leaves the
    // list short, so the caller's comparison fails as well.
    if (!file) continue;
    std::string bytes(static_cast<size_t>(file->getSize()), '\0');
    if (!bytes.empty()) {
      EXPECT_EQ(file->read(bytes.data(), static_cast<u32>(bytes.size())), file->getSize());
    }
    // The same index gives the name and the opened file, so each of two entries with one name
    // keeps its own bytes.
    entries.push_back({reader->getEntry(i).fullName, bytes});
  }
  return ZipWriterSorted(entries);
}

// Appends by count, so zero bytes in the output survive. The status is what pclose returns, a wait
// status and not the bare exit code: on Linux exit code 1 arrives as 256, and callers should only
// compare it with 0. Only standard output is captured unless the command redirects the rest.
std::string ZipWriterRun(const std::string& command, int* status) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    *status = -1;
    return output;
  }
  char buffer[4096];
  size_t got = 0;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
  *status = pclose(pipe);
  return output;
}

// Python's zipfile: every entry's CRC checked, then each name and its bytes
// printed, each followed by a zero byte.
std::string ZipWriterPythonListing(const std::string& path, int* status) {
  // The path is placed between single quotes and so must not contain one. Reading by the entry
  // object and not by its name matters for duplicates, as a name would find just one of them. A
  // failed assert ends Python with a nonzero status.
  return ZipWriterRun(
      "PATH=\"/usr/bin:$PATH\" python3 -c 'import sys, zipfile\n"
      "z = zipfile.ZipFile(sys.argv[1])\n"
      "assert z.testzip() is None\n"
      "for i in z.infolist():\n"
      "    sys.stdout.buffer.write(i.filename.encode() + b\"\\0\" + z.read(i) + b\"\\0\")\n' '" +
          path + "'",
      status);
}

// The literals hold zero bytes, so each is built with an explicit length. The local part is 30 + 5
// + 3 = 38 bytes (0x26), the directory 46 + 5 = 51 (0x33) and the end record 22, which makes 111.
TEST(ZipWriter, OneEntryOfThreeBytesIsTheGoldenArchive) {
  // CRC-32 of "abc" is 0x352441C2.
  const std::string local = std::string("PK\x03\x04\x0A\0\0\0\0\0\0\0\0\0\xC2\x41\x24\x35\x03\0\0\0\x03\0\0\0\x05\0\0\0", 30) +
                            "a.txt" + "abc";
  const std::string central =
      std::string("PK\x01\x02\x0A\0\x0A\0\0\0\0\0\0\0\0\0\xC2\x41\x24\x35\x03\0\0\0\x03\0\0\0\x05\0\0\0\0\0\0\0\0\0\0\0\0\0"
                  "\0\0\0\0",
                  46) +
      "a.txt";
  const std::string end("PK\x05\x06\0\0\0\0\x01\0\x01\0\x33\0\0\0\x26\0\0\0\0\0", 22);
  const std::string archive = ZipWriterArchive({{"a.txt", "abc"}});
  EXPECT_EQ(archive.size(), 111u);
  EXPECT_EQ(archive, local + central + end);
  EXPECT_EQ(ZipWriterU32(archive, archive.size() - 6), 38u);   // directory offset
  EXPECT_EQ(ZipWriterU32(archive, archive.size() - 10), 51u);  // directory size
  EXPECT_EQ(ZipWriterU32(archive, 14), ZipWriterZlibCrc("abc"));
}

TEST(ZipWriter, AnArchiveWithNoEntriesIsTheEndRecordAlone) {
  // No addFile call is made, so destroying an unused writer must still produce the record.
  EXPECT_EQ(ZipWriterArchive({}), std::string("PK\x05\x06\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 22));
}

TEST(ZipWriter, TheDirectoryKeepsTheOrderOfAdditionAndPointsAtTheLocalHeaders) {
  std::string binary;
  // The cast wraps at 256, and since 7 is odd the first 256 bytes take every value once, zero
  // included.
  for (int i = 0; i < 300; ++i) binary += static_cast<char>(i * 7);
  const std::vector<SZipWriterEntry> entries = {
      {"version.txt", "7"}, {"empty.bin", ""}, {"lod/lod_data.bin", binary}, {"_materials.bdae", "zz"}};
  const std::string archive = ZipWriterArchive(entries);
  // With no archive comment the end record is the last 22 bytes, so its fields can be addressed
  // from the end: the total count at -12, this disk's count at -14, the directory's offset at -6.
  const u32 count = ZipWriterU16(archive, archive.size() - 12);
  const u32 directory = ZipWriterU32(archive, archive.size() - 6);
  ASSERT_EQ(count, entries.size());
  EXPECT_EQ(ZipWriterU16(archive, archive.size() - 14), count);
  size_t at = directory;
  for (const SZipWriterEntry& entry : entries) {
    SCOPED_TRACE(entry.name);
    // ASSERT, because a wrong signature means that every later offset in the walk is meaningless.
    // The value is "PK\x01\x02" read low byte first.
    ASSERT_EQ(ZipWriterU32(archive, at), 0x02014B50u);
    const u32 nameLength = ZipWriterU16(archive, at + 28);
    EXPECT_EQ(archive.substr(at + 46, nameLength), entry.name);
    EXPECT_EQ(ZipWriterU16(archive, at + 12), 0u);  // time
    EXPECT_EQ(ZipWriterU16(archive, at + 14), 0u);  // date
    EXPECT_EQ(ZipWriterU32(archive, at + 16), ZipWriterZlibCrc(entry.bytes));
    // Compressed and uncompressed sizes are equal because the data is stored as it is.
    EXPECT_EQ(ZipWriterU32(archive, at + 20), entry.bytes.size());
    EXPECT_EQ(ZipWriterU32(archive, at + 24), entry.bytes.size());
    const size_t local = ZipWriterU32(archive, at + 42);
    ASSERT_EQ(ZipWriterU32(archive, local), 0x04034B50u);
    EXPECT_EQ(ZipWriterU16(archive, local + 10), 0u);  // time
    EXPECT_EQ(ZipWriterU16(archive, local + 12), 0u);  // date
    EXPECT_EQ(ZipWriterU32(archive, local + 14), ZipWriterZlibCrc(entry.bytes));
    EXPECT_EQ(archive.substr(local + 30, nameLength), entry.name);
    // The data must follow the name at once, with no extra field between them.
    EXPECT_EQ(archive.substr(local + 30 + nameLength, entry.bytes.size()), entry.bytes);
    if (entry.bytes.empty()) {
      EXPECT_EQ(ZipWriterU32(archive, at + 16), 0u);
      EXPECT_EQ(ZipWriterU32(archive, local + 18), 0u);
      EXPECT_EQ(ZipWriterU32(archive, local + 22), 0u);
    }
    // A record is 46 bytes plus its name, 57 for "version.txt". An extra field or comment would
    // make the next signature check or the final size check fail.
    at += 46 + nameLength;
  }
  EXPECT_EQ(at - directory, ZipWriterU32(archive, archive.size() - 10));
}

TEST(ZipWriter, TheEngineUnzipAndPythonReadEveryArchiveBack) {
  std::string binary;
  // 70,000 bytes make the sizes and following offsets need more than 16 bits.
  for (int i = 0; i < 70000; ++i) binary += static_cast<char>((i * 131) ^ (i >> 5));
  const std::vector<std::vector<SZipWriterEntry>> archives = {
      {},
      {{"a.txt", "abc"}},
      {{"empty.bin", ""}},
      {{"bih_data.bin", binary}, {"batch_info.bin", std::string(5, '\0')}, {"version.txt", "1\n"}},
      {{"same", "one"}, {"same", "two"}},
  };
  const lanthorn::test::ScopedTempDir folder("zip-writer");
  int number = 0;
  for (const std::vector<SZipWriterEntry>& entries : archives) {
    SCOPED_TRACE(number);
    const std::string archive = ZipWriterArchive(entries);
    // Both sides are sorted because the reader's order is not the order of addition. The Python
    // check below compares in the order of addition.
    EXPECT_EQ(ZipWriterReadBack(archive), ZipWriterSorted(entries));

    // The number advances here, after the trace above has taken its value, so trace and file name
    // agree.
    const std::string path = (folder.path() / ("archive" + std::to_string(number++) + ".zip")).string();
    lanthorn::test::WriteAll(path, archive);
    int status = 0;
    const std::string unzip = ZipWriterRun("unzip -tqq '" + path + "' 2>&1", &status);
    // unzip warns (status 1) about an archive with no entries.
    if (entries.empty()) {
      EXPECT_NE(unzip.find("zipfile is empty"), std::string::npos) << unzip;
    } else {
      EXPECT_EQ(status, 0) << unzip;
    }
    std::string expected;
    for (const SZipWriterEntry& entry : entries) expected += entry.name + '\0' + entry.bytes + '\0';
    EXPECT_EQ(ZipWriterPythonListing(path, &status), expected);
    EXPECT_EQ(status, 0);
  }
}

// The output takes bytes up to a limit and then no more.
class CZipWriterShortFile : public CMemoryWriteFile {
 public:
  explicit CZipWriterShortFile(u32 limit) : mLimit(limit) {}
  // Returns the shortened count as a real short write would: with a limit of 50 and 38 bytes
  // written, a write of 30 takes 12. The position is compared first so the unsigned subtraction
  // cannot wrap.
  orvane::s32 write(const void* buffer, u32 size) override {
    const orvane::u64 room = getPosition() >= mLimit ? 0 : mLimit - getPosition();
    return CMemoryWriteFile::write(buffer, static_cast<u32>(std::min<orvane::u64>(size, room)));
  }
  void lift() { mLimit = 0xFFFFFFFFu; }

 private:
  orvane::u64 mLimit;
};

TEST(ZipWriter, AnEntryTheOutputCannotTakeIsLeftOutAndTheArchiveStaysReadable) {
  // Room for the first entry (30 + 5 + 3) and part of the second.
  const boost::intrusive_ptr<CZipWriterShortFile> out = new CZipWriterShortFile(50);
  const boost::intrusive_ptr<CZipWriter> writer = new CZipWriter(out);
  EXPECT_TRUE(writer->addFile("a.txt", "abc", 3));
  EXPECT_FALSE(writer->addFile("b.txt", "defgh", 5));
  EXPECT_EQ(writer->getEntryCount(), 1u);
  // The directory cannot be written either: finish answers so, twice.
  EXPECT_FALSE(writer->finish());
  EXPECT_FALSE(writer->finish());

  // The same failure again, but with room restored before finish: the directory must then list the
  // first entry alone, whatever the failed one left behind.
  const boost::intrusive_ptr<CZipWriterShortFile> roomy = new CZipWriterShortFile(50);
  const boost::intrusive_ptr<CZipWriter> second = new CZipWriter(roomy);
  EXPECT_TRUE(second->addFile("a.txt", "abc", 3));
  EXPECT_FALSE(second->addFile("b.txt", "defgh", 5));
  roomy->lift();
  EXPECT_TRUE(second->finish());
  EXPECT_TRUE(second->finish());
  EXPECT_EQ(ZipWriterReadBack(ZipWriterFileBytes(*roomy)), (std::vector<SZipWriterEntry>{{"a.txt", "abc"}}));
  // A finished archive takes no more entries, even though the output now has room.
  EXPECT_FALSE(second->addFile("c.txt", "x", 1));
}

struct SZipWriterRefusal {
  const char* name;
  std::string entryName;
  u32 length;  // refused before a byte of the data is read
};

TEST(ZipWriter, EntriesPastTheFormatsFieldsAreRefusedBeforeAnythingIsWritten) {
  const char data[4] = {'w', 'x', 'y', 'z'};
  // The third case fits its own 32-bit size field. With the first entry, the local parts would end
  // 101 bytes below 4 GiB; the directory (51 + 53) and end record (22) carry the total 25 bytes
  // past it. The writer therefore has to count those when an entry is added, not at finish.
  const SZipWriterRefusal refusals[] = {
      {"name of 65,536 bytes", std::string(65536, 'n'), 4},
      {"name holding a zero byte", std::string("a\0b", 3), 4},
      {"an archive that passes 4 GiB", "big.bin", 0xFFFFFF50u},
      {"data of 4 GiB", "big.bin", 0xFFFFFFFFu},
  };
  for (const SZipWriterRefusal& refusal : refusals) {
    SCOPED_TRACE(refusal.name);
    const boost::intrusive_ptr<CMemoryWriteFile> out = new CMemoryWriteFile();
    const boost::intrusive_ptr<CZipWriter> writer = new CZipWriter(out);
    ASSERT_TRUE(writer->addFile("a.txt", "abc", 3));
    const u32 before = out->getSize();
    // The buffer holds just 4 bytes while the length may claim almost 4 GiB, so a writer that
    // touched the data before refusing would read out of bounds.
    EXPECT_FALSE(writer->addFile(refusal.entryName, data, refusal.length));
    EXPECT_EQ(out->getSize(), before);
    // A refusal must leave the writer usable and its earlier entry intact.
    ASSERT_TRUE(writer->finish());
    EXPECT_EQ(ZipWriterReadBack(ZipWriterFileBytes(*out)), (std::vector<SZipWriterEntry>{{"a.txt", "abc"}}));
  }

  // The longest name the field holds is taken (the engine's reader leaves
  // such names out: Python's zipfile reads it back).
  const std::string longest(65535, 'l');
  const std::string archive = ZipWriterArchive({{longest, "abc"}});
  EXPECT_EQ(ZipWriterU16(archive, 26), 65535u);
  const lanthorn::test::ScopedTempDir folder("zip-writer");
  const std::string path = (folder.path() / "longest.zip").string();
  lanthorn::test::WriteAll(path, archive);
  int status = 0;
  EXPECT_EQ(ZipWriterPythonListing(path, &status), longest + '\0' + "abc" + '\0');
  EXPECT_EQ(status, 0);
}

TEST(ZipWriter, The65536thEntryIsRefused) {
  const boost::intrusive_ptr<CMemoryWriteFile> out = new CMemoryWriteFile();
  const boost::intrusive_ptr<CZipWriter> writer = new CZipWriter(out);
  // 65,535 is the largest count the end record's 16-bit field holds. Null data is passed with
  // length 0, which the writer must accept.
  for (u32 i = 0; i < 65535; ++i) {
    ASSERT_TRUE(writer->addFile(std::to_string(i), nullptr, 0)) << i;
  }
  const u32 before = out->getSize();
  EXPECT_FALSE(writer->addFile("65535", "x", 1));
  EXPECT_EQ(out->getSize(), before);
  ASSERT_TRUE(writer->finish());
  const std::string archive = ZipWriterFileBytes(*out);
  EXPECT_EQ(ZipWriterU16(archive, archive.size() - 12), 65535u);
  const std::vector<SZipWriterEntry> entries = ZipWriterReadBack(archive);
  ASSERT_EQ(entries.size(), 65535u);
  // Searched for, not taken from the end: the names sort as text, so "9999" comes after "65534",
  // the last one added.
  EXPECT_TRUE(std::any_of(entries.begin(), entries.end(),
                          [](const SZipWriterEntry& entry) { return entry.name == "65534"; }));
}

}  // namespace
