// The batch-streaming archive: its entries in the loader's order, stored
// with their CRCs (checked by Python's zipfile), the optional LOD entries,
// the materials entry's base name, and a failed write that leaves the
// earlier archive in place.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "logCapture.h"
#include "orvane/scene/SStreamedBatchPackage.h"
#include "testSupport.h"

namespace orvane::scene {
namespace {

namespace fs = std::filesystem;

// Empty text skips the write but still gives a file object, so a test can tell an entry that
// exists with no bytes from a null pointer.
io::CMemoryWriteFilePtr packageEntry(const std::string& text) {
  io::CMemoryWriteFilePtr file = new io::CMemoryWriteFile;
  if (!text.empty()) file->write(text.data(), static_cast<u32>(text.size()));
  return file;
}

// The texts all differ in length, from 4 bytes for "grid" to 19 for "segments and blocks", so two
// swapped entries show up in the size column of the listing.
SStreamedBatchPackage fullPackage() {
  SStreamedBatchPackage package;
  const std::string materials = "materials archive";
  package.Materials.assign(materials.begin(), materials.end());
  package.BihData = packageEntry("segments and blocks");
  package.BihStruct = packageEntry("grid");
  package.BatchInfo = packageEntry("records");
  package.StreamInfo = packageEntry("box and sizes");
  package.LodTable = packageEntry("groups");
  package.LodData = packageEntry("payloads");
  package.LodSelector = packageEntry("selectors");
  return package;
}

// A file that cannot be opened reads as an empty string, so a comparison with expected text fails
// without a separate check.
std::string readPackageFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Python's zipfile on the archive: "name method version size" per entry in
// archive order, the text of "version.txt", then the result of testzip ("ok"
// when every CRC matches).
std::string pythonZipListing(const fs::path& archive) {
  // The script stands in double quotes and so uses single quotes for its own strings; its line
  // breaks matter, since the for loop needs a line to itself. The path follows in single quotes as
  // sys.argv[1] and must not hold one.
  const std::string command =
      "python3 -c \"import sys, zipfile\n"
      "z = zipfile.ZipFile(sys.argv[1])\n"
      "for i in z.infolist(): print(i.filename, i.compress_type, i.extract_version, i.file_size)\n"
      "print(z.read('version.txt').decode())\n"
      "print('ok' if z.testzip() is None else 'bad')\" '" +
      archive.string() + "'";
  // When popen gives null, the deleter is not run and the loop below is skipped; the empty listing
  // then fails the caller's comparison.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string out;
  char buffer[256];
  while (pipe && fgets(buffer, sizeof(buffer), pipe.get())) out += buffer;
  return out;
}

class StreamedBatchPackageTest : public testing::Test {
 protected:
  lanthorn::test::ScopedTempDir mDir{"lanthorn-package"};
  test::LogCapture mLog;
};

TEST_F(StreamedBatchPackageTest, EntriesAreStoredInTheLoadersOrderWithTheirCrcs) {
  const fs::path archive = mDir.path() / "city.zip";
  ASSERT_TRUE(writeStreamedBatchPackage(archive.string(), fullPackage()));
  // Method 0 means stored and extract version 10 means ZIP 1.0. The first name takes "city" from
  // the archive's own name; version.txt has 3 bytes because the line break after 2.0 comes from
  // print.
  EXPECT_EQ(pythonZipListing(archive),
            "city_materials.bdae 0 10 17\n"
            "bih_data.bin 0 10 19\n"
            "bih_struct.bin 0 10 4\n"
            "batch_info.bin 0 10 7\n"
            "stream_info.bin 0 10 13\n"
            "lod_table.bin 0 10 6\n"
            "lod_data.bin 0 10 8\n"
            "lod_selector.bin 0 10 9\n"
            "version.txt 0 10 3\n"
            "2.0\n"
            "ok\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(mDir.path()), fs::directory_iterator()), 1)
      << "only the archive is left in the folder";
}

TEST_F(StreamedBatchPackageTest, EmptyLodEntriesAreLeftOutAndEmptyGridEntriesKept) {
  // LodData becomes empty and LodSelector null, two ways to have no entry, while LodTable stays
  // filled to show that each LOD entry is judged by itself.
  SStreamedBatchPackage package = fullPackage();
  package.LodData = packageEntry("");
  package.LodSelector = nullptr;
  package.BihData = packageEntry("");
  package.BihStruct = packageEntry("");
  const fs::path archive = mDir.path() / "city.zip";
  ASSERT_TRUE(writeStreamedBatchPackage(archive.string(), package));
  EXPECT_EQ(pythonZipListing(archive),
            "city_materials.bdae 0 10 17\n"
            "bih_data.bin 0 10 0\n"
            "bih_struct.bin 0 10 0\n"
            "batch_info.bin 0 10 7\n"
            "stream_info.bin 0 10 13\n"
            "lod_table.bin 0 10 6\n"
            "version.txt 0 10 3\n"
            "2.0\n"
            "ok\n");
}

TEST(StreamedBatchPackageName, BaseNameIsTheFileNameUpToItsLastDot) {
  // Both kinds of slash end a folder name. The dot in "a.b/city" lies in the folder and cuts
  // nothing, while ".zip" starts with its last dot and leaves an empty name.
  const std::pair<const char*, const char*> cases[] = {
      {"c:\\x/y\\city.zip", "city"}, {"city", "city"},  {"scene/city.v2.zip", "city.v2"},
      {"a.b/city", "city"},          {"a/b\\.zip", ""}, {"", ""},
  };
  for (const auto& [path, base] : cases) EXPECT_EQ(getStreamedPackageBaseName(path), base) << path;
}

TEST_F(StreamedBatchPackageTest, AFailedWriteKeepsTheEarlierArchiveAndLeavesNoPartialFile) {
  // The target is a folder holding a file: the rename cannot replace it.
  const fs::path blocked = mDir.path() / "blocked.zip";
  fs::create_directories(blocked);
  { std::ofstream(blocked / "keep.txt") << "kept"; }
  EXPECT_FALSE(writeStreamedBatchPackage(blocked.string(), fullPackage()));
  EXPECT_EQ(readPackageFile(blocked / "keep.txt"), "kept");
  // The folder of the target does not exist.
  EXPECT_FALSE(writeStreamedBatchPackage((mDir.path() / "missing" / "city.zip").string(), fullPackage()));
  // No materials: nothing to package, the earlier archive stays.
  const fs::path archive = mDir.path() / "city.zip";
  ASSERT_TRUE(writeStreamedBatchPackage(archive.string(), fullPackage()));
  const std::string before = readPackageFile(archive);
  // Built from the full package so that the missing materials are the one reason to refuse.
  SStreamedBatchPackage empty = fullPackage();
  empty.Materials.clear();
  EXPECT_FALSE(writeStreamedBatchPackage(archive.string(), empty));
  EXPECT_EQ(readPackageFile(archive), before);

  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(mDir.path()))
    names.push_back(entry.path().filename().string());
  // Directory iteration has no set order, so the names are sorted before they are compared.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"blocked.zip", "city.zip"}));
  int errors = 0;
  for (const auto& line : mLog.lines()) errors += line.level == ELL_ERROR;
  // Three writes failed above and each may log more than one line, hence a lower bound.
  EXPECT_GE(errors, 3);
}

}  // namespace
}  // namespace orvane::scene
