// Engine read and write files: framework-stream files, windows onto other
// files, memory files and write files.
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "orvane/io/CLimitReadFile.h"
#include "orvane/io/CMemoryReadFile.h"
#include "orvane/io/CTbxReadFile.h"
#include "orvane/io/CWriteFile.h"
#include "tbx/io/checksumRegistry.h"
#include "tbx/io/fs.h"
#include "testSupport.h"
#include "zipTestSupport.h"

namespace {

using namespace orvane;
using namespace orvane::io;
using lanthorn::test::ReadAll;
using lanthorn::test::ScopedTempDir;
using lanthorn::test::WriteAll;

std::string Digits(size_t count) {
  std::string text;
  for (size_t i = 0; i < count; ++i) text += static_cast<char>('0' + i % 10);
  return text;
}

class ReadFileTest : public testing::Test {
 protected:
  void SetUp() override {
    mPath = (mDir.path() / "digits.bin").string();
    WriteAll(mPath, Digits(100));
  }

  tbx::Fs mFs;
  ScopedTempDir mDir;
  std::string mPath;
};

TEST_F(ReadFileTest, MissingFileLogsOnceAndGivesNull) {
  test::LogCapture log;
  const std::string missing = (mDir.path() / "missing.bin").string();
  EXPECT_EQ(createReadFile(missing.c_str()), nullptr);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].text, "Cannot open file " + missing);
  EXPECT_EQ(log.lines()[0].level, ELL_ERROR);
}

TEST_F(ReadFileTest, FileWithoutStreamAnswersNothing) {
  test::LogCapture log;
  CTbxReadFile file((mDir.path() / "missing.bin").c_str());
  char buffer[4];
  EXPECT_FALSE(file.isOpen());
  EXPECT_EQ(file.read(buffer, 4), 0);
  EXPECT_FALSE(file.seek(1));
  EXPECT_EQ(file.getSize(), 0);
  EXPECT_EQ(file.getPos(), 0);
  EXPECT_FALSE(file.readAsync(buffer, 4, 0u, nullptr, nullptr));
}

TEST_F(ReadFileTest, ReadsSeeksAndNamesTheFile) {
  IReadFilePtr file = createReadFile(mPath.c_str());
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->getSize(), 100);
  EXPECT_STREQ(file->getFileName(), mPath.c_str());
  EXPECT_STREQ(file->getFullPath(), mPath.c_str());
  char buffer[8] = {};
  ASSERT_TRUE(file->seek(95));
  EXPECT_EQ(file->read(buffer, 8), 5);
  EXPECT_EQ(std::string(buffer, 5), "56789");
  ASSERT_TRUE(file->seek(-10, true));
  EXPECT_EQ(file->getPos(), 90);
}

TEST_F(ReadFileTest, CloneKeepingThePositionReadsOnItsOwn) {
  IReadFilePtr file = createReadFile(mPath.c_str());
  ASSERT_NE(file, nullptr);
  file->seek(20);
  IReadFilePtr copy = file->clone(true);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, file);
  EXPECT_EQ(copy->getPos(), 20);
  char buffer[10];
  EXPECT_EQ(copy->read(buffer, 10), 10);
  EXPECT_EQ(copy->getPos(), 30);
  EXPECT_EQ(file->getPos(), 20);
  EXPECT_EQ(file->clone(false)->getPos(), 0);
}

TEST_F(ReadFileTest, FolderReadFileAnswersToItsDisplayName) {
  boost::intrusive_ptr<CFolderReadFile> file(new CFolderReadFile(mPath.c_str(), "digits.bin"));
  ASSERT_TRUE(file->isOpen());
  EXPECT_STREQ(file->getFileName(), "digits.bin");
  IReadFilePtr copy = file->clone(true);
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy->getFileName(), mPath.c_str());
}

struct AsyncResult {
  std::atomic<bool> done{false};
  u32 bytes = 0;
  bool shortRead = false;
  IReadFile* file = nullptr;
};

void OnRead(u32 bytes, bool shortRead, IReadFile* file, void* user) {
  AsyncResult* result = static_cast<AsyncResult*>(user);
  result->bytes = bytes;
  result->shortRead = shortRead;
  result->file = file;
  result->done.store(true);
}

void WaitFor(const AsyncResult& result) {
  for (int i = 0; i < 2000 && !result.done.load(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST_F(ReadFileTest, AsyncReadCompletesWithTheBytesAndTheFile) {
  IReadFilePtr file = createReadFile(mPath.c_str());
  ASSERT_NE(file, nullptr);
  char buffer[20] = {};
  AsyncResult full;
  ASSERT_TRUE(file->readAsync(buffer, 10, 40u, &OnRead, &full));
  WaitFor(full);
  ASSERT_TRUE(full.done.load());
  EXPECT_EQ(full.bytes, 10u);
  EXPECT_FALSE(full.shortRead);
  EXPECT_EQ(full.file, file.get());
  EXPECT_EQ(std::string(buffer, 10), "0123456789");

  AsyncResult cut;
  ASSERT_TRUE(file->readAsync(buffer, 20, 90u, &OnRead, &cut));
  WaitFor(cut);
  ASSERT_TRUE(cut.done.load());
  EXPECT_TRUE(cut.shortRead);
  EXPECT_FALSE(static_cast<CTbxReadFile*>(file.get())->isAsyncPending());
}

TEST_F(ReadFileTest, DroppingAFileWaitsForItsAsyncRead) {
  IReadFilePtr file = createReadFile(mPath.c_str());
  ASSERT_NE(file, nullptr);
  char buffer[100];
  AsyncResult result;
  ASSERT_TRUE(file->readAsync(buffer, 100, 0u, &OnRead, &result));
  file = nullptr;
  EXPECT_TRUE(result.done.load());
  EXPECT_EQ(result.bytes, 100u);
}

// Windows onto a file ----------------------------------------------------

TEST_F(ReadFileTest, LimitFileReadsOnlyItsWindow) {
  IReadFilePtr file = createReadFile(mPath.c_str());
  file->seek(50);
  IReadFilePtr window = createLimitReadFile(file, 10, "window");
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->getPos(), 0);
  EXPECT_EQ(window->getSize(), 10);
  EXPECT_EQ(window->getFullPath(), mPath + "/window");
  char buffer[100];
  EXPECT_EQ(window->read(buffer, 100), 10);
  EXPECT_EQ(std::string(buffer, 10), "0123456789");
  EXPECT_EQ(window->read(buffer, 100), 0);
  EXPECT_EQ(file->getPos(), 50) << "the window reads through a clone";
}

TEST_F(ReadFileTest, LimitFileSeeksStayInsideTheWindow) {
  IReadFilePtr file = createReadFile(mPath.c_str());
  file->seek(30);
  IReadFilePtr window(new CLimitReadFile(file, 10, "w", "full"));
  EXPECT_STREQ(window->getFullPath(), "full");

  struct Case {
    s32 offset;
    bool relative;
    bool ok;
    s32 position;
  };
  const Case cases[] = {
      {10, false, true, 10},   // to the size
      {11, false, false, 10},  // past it: refused, position kept
      {-1, false, false, 10}, {3, false, true, 3},
      {20, true, true, 10},                          // relative past the end stops at the end
      {-4, true, true, 6},    {-7, true, false, 6},  // before the window's start
  };
  for (const Case& c : cases) {
    EXPECT_EQ(window->seek(c.offset, c.relative), c.ok) << c.offset << (c.relative ? " relative" : "");
    EXPECT_EQ(window->getPos(), c.position) << c.offset;
  }
  char byte = 0;
  ASSERT_EQ(window->read(&byte, 1), 1);
  EXPECT_EQ(byte, '6');
}

TEST_F(ReadFileTest, LimitFileCloneHasItsOwnPosition) {
  IReadFilePtr file = createReadFile(mPath.c_str());
  file->seek(10);
  IReadFilePtr window = createLimitReadFile(file, 20, "w");
  window->seek(5);
  IReadFilePtr kept = window->clone(true);
  IReadFilePtr fresh = window->clone(false);
  EXPECT_EQ(kept->getPos(), 5);
  EXPECT_EQ(fresh->getPos(), 0);
  char buffer[4];
  kept->read(buffer, 4);
  EXPECT_EQ(window->getPos(), 5);
  EXPECT_EQ(kept->getSize(), 20);
}

TEST_F(ReadFileTest, LimitFileAsyncReadIsCutToTheWindow) {
  IReadFilePtr file = createReadFile(mPath.c_str());
  file->seek(60);
  IReadFilePtr window = createLimitReadFile(file, 10, "w");
  char buffer[32] = {};
  AsyncResult result;
  ASSERT_TRUE(window->readAsync(buffer, 32, 4u, &OnRead, &result));
  WaitFor(result);
  EXPECT_EQ(result.bytes, 6u);
  EXPECT_EQ(std::string(buffer, 6), "456789");
  EXPECT_EQ(window->getPos(), 10);
  EXPECT_FALSE(window->readAsync(buffer, 1, 10u, &OnRead, &result));
}

// Memory files -----------------------------------------------------------

TEST(MemoryReadFile, ReadsUpToTheEndOfTheBlock) {
  std::string bytes = Digits(100);
  IReadFilePtr file = createMemoryReadFile(bytes.data(), 100, "mem", false);
  ASSERT_TRUE(file->isMemoryFile());
  char buffer[10];
  ASSERT_TRUE(file->seek(95));
  EXPECT_EQ(file->read(buffer, 10), 5);
  EXPECT_EQ(file->getPos(), 100);
  EXPECT_EQ(file->read(buffer, 10), 0);
  s32 position = -1;
  EXPECT_EQ(file->getMemory(&position), bytes.data());
  EXPECT_EQ(position, 100);
}

TEST(MemoryReadFile, SeeksOutsideTheBlockFail) {
  char bytes[100] = {};
  IReadFilePtr file = createMemoryReadFile(bytes, 100, "mem", false);
  EXPECT_TRUE(file->seek(100));
  EXPECT_FALSE(file->seek(101));
  EXPECT_EQ(file->getPos(), 100);
  EXPECT_FALSE(file->seek(-101, true));
  EXPECT_EQ(file->getPos(), 100);
  EXPECT_TRUE(file->seek(-100, true));
  EXPECT_EQ(file->getPos(), 0);
}

TEST(MemoryReadFile, CloneKeepsAnOwnedBlockAlive) {
  u8* block = new u8[4]{1, 2, 3, 4};
  IReadFilePtr file = createMemoryReadFile(block, 4, "owned", true);
  file->seek(2);
  IReadFilePtr copy = file->clone(false);
  EXPECT_EQ(copy->getPos(), 0);
  EXPECT_EQ(file->clone(true)->getPos(), 2);
  file = nullptr;
  u8 buffer[4] = {};
  EXPECT_EQ(copy->read(buffer, 4), 4);
  EXPECT_EQ(buffer[3], 4);
}

TEST(MemoryReadFile, AsyncReadOfNothingReportsAShortRead) {
  char bytes[8] = {};
  IReadFilePtr file = createMemoryReadFile(bytes, 8, "mem", false);
  AsyncResult result;
  char buffer[4];
  EXPECT_TRUE(file->readAsync(buffer, 4, 8u, &OnRead, &result));
  EXPECT_TRUE(result.done.load());
  EXPECT_EQ(result.bytes, 0u);
  EXPECT_TRUE(result.shortRead);
  EXPECT_EQ(createMemoryReadFile(nullptr, 4, "none", false), nullptr);
}

// Write files ------------------------------------------------------------

TEST_F(ReadFileTest, WriteFileCreatesTruncatesAndAppends) {
  const std::string path = (mDir.path() / "out.txt").string();
  {
    IWriteFilePtr file = createWriteFile(path.c_str(), false, false);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->write("hello", 5), 5);
    EXPECT_EQ(file->getPos(), 5);
    EXPECT_STREQ(file->getFileName(), path.c_str());
  }
  {
    IWriteFilePtr file = createWriteFile(path.c_str(), true, false);
    ASSERT_NE(file, nullptr);
    file->write(" world", 6);
  }
  EXPECT_EQ(ReadAll(path), "hello world");
  {
    IWriteFilePtr file = createWriteFile(path.c_str(), false, false);
    file->write("x", 1);
  }
  EXPECT_EQ(ReadAll(path), "x");
  const std::string appended = (mDir.path() / "new.txt").string();
  ASSERT_NE(createWriteFile(appended.c_str(), true, false), nullptr) << "appending creates a missing file";
}

TEST_F(ReadFileTest, WriteFileOnAnEmptyNameIsNotOpen) {
  CWriteFile file("", false);
  EXPECT_FALSE(file.isOpen());
  EXPECT_EQ(file.write("x", 1), 0);
  EXPECT_FALSE(file.seek(0));
  EXPECT_EQ(createWriteFile("", false, false), nullptr);
}

TEST_F(ReadFileTest, WriteFileThatCannotOpenLogs) {
  test::LogCapture log;
  const std::string path = (mDir.path() / "no-such-folder" / "out.txt").string();
  EXPECT_EQ(createWriteFile(path.c_str(), false, false), nullptr);
  EXPECT_EQ(log.count("Cannot open file " + path), 1);
}

TEST_F(ReadFileTest, ChecksumWriteFileKeepsItsDynamicEntry) {
  const std::string path = (mDir.path() / "tracked.bin").string();
  {
    IWriteFilePtr file = createWriteFile(path.c_str(), false, true);
    ASSERT_NE(file, nullptr);
    file->write("abc", 3);
    file->write("def", 3);
  }
  ASSERT_TRUE(tbx::ChecksumRegistry::Contains(path.c_str()));
  EXPECT_TRUE(tbx::ChecksumRegistry::Verify(path.c_str(), "abcdef", 6));
  EXPECT_FALSE(tbx::ChecksumRegistry::Verify(path.c_str(), "abcdeX", 6));
}

}  // namespace
