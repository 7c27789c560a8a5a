// Engine read and write files: framework-stream files, windows onto other
// files, memory files and write files.
#include <algorithm>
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

// The byte at offset p is the digit p % 10, so the text a read returns tells where it began: a
// read at 95 starts with 5. Offsets ten apart look alike, which is why the tests check getPos as
// well.
std::string Digits(size_t count) {
  std::string text;
  for (size_t i = 0; i < count; ++i) text += static_cast<char>('0' + i % 10);
  return text;
}

// Gives each test a folder of its own holding a 100-byte digit file at mPath. Most expected
// numbers in the tests below follow from that length and from the digit pattern.
class ReadFileTest : public testing::Test {
 protected:
  void SetUp() override {
    mPath = (mDir.path() / "digits.bin").string();
    WriteAll(mPath, Digits(100));
  }

  // Declared first, so it is constructed before the folder and the path and destroyed after them.
  tbx::Fs mFs;
  ScopedTempDir mDir;
  std::string mPath;
};

TEST_F(ReadFileTest, MissingFileLogsOnceAndGivesNull) {
  test::LogCapture log;
  const std::string missing = (mDir.path() / "missing.bin").string();
  EXPECT_EQ(createReadFile(missing.c_str()), nullptr);
  // Asserted rather than expected, because the next lines index the first entry and an empty log
  // would be read out of bounds.
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].text, "Cannot open file " + missing);
  EXPECT_EQ(log.lines()[0].level, ELL_ERROR);
}

TEST_F(ReadFileTest, FileWithoutStreamAnswersNothing) {
  test::LogCapture log;
  // Built directly because createReadFile gives null for a path it cannot open. This is the way to
  // hold a file object that has no stream behind it.
  CTbxReadFile file((mDir.path() / "missing.bin").c_str());
  char buffer[4];
  EXPECT_FALSE(file.isOpen());
  EXPECT_EQ(file.read(buffer, 4), 0);
  EXPECT_FALSE(file.seek(1));
  EXPECT_EQ(file.getSize(), 0);
  EXPECT_EQ(file.getPos(), 0);
  // The request is refused by its return value, so neither a callback nor a result is needed here.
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
  // Only 5 of the 8 bytes asked for are left after offset 95, and the count returned is what was
  // read. The position is then 100, so the relative seek of -10 below lands on 90.
  EXPECT_EQ(file->read(buffer, 8), 5);
  EXPECT_EQ(std::string(buffer, 5), "56789");
  ASSERT_TRUE(file->seek(-10, true));
  EXPECT_EQ(file->getPos(), 90);
}

// The full path is the file as it was opened: a new name leaves it, and a
// name the framework rewrites to open (separators) keeps the name as given.
TEST_F(ReadFileTest, FullPathIsThePathOpenedWhateverTheName) {
  IReadFilePtr renamed = createReadFile(mPath.c_str());
  ASSERT_NE(renamed, nullptr);
  renamed->setFileName("shown.bin");
  EXPECT_STREQ(renamed->getFileName(), "shown.bin");
  EXPECT_STREQ(renamed->getFullPath(), mPath.c_str());
  // A null name is accepted and is kept as an empty string.
  renamed->setFileName(nullptr);
  EXPECT_STREQ(renamed->getFileName(), "");
  EXPECT_STREQ(renamed->getFullPath(), mPath.c_str());

  std::string backslashed = mPath;
  // Gives the file a name that differs from the path opened. The name comes back with its
  // backslashes, while the full path comes back with the slashes of mPath.
  std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
  IReadFilePtr rewritten = createReadFile(backslashed.c_str());
  ASSERT_NE(rewritten, nullptr);
  EXPECT_STREQ(rewritten->getFileName(), backslashed.c_str());
  EXPECT_STREQ(rewritten->getFullPath(), mPath.c_str());
}

// What the image readers do with a file: header probes from the start, the
// footer from the end, the body after the header, and reads past the end.
TEST_F(ReadFileTest, ProbesAndBodyReadsGiveTheFileBytesSmallOrLarge) {
  struct Case {
    const char* name;
    size_t size;
  } cases[] = {{"small", 100},
               {"held, but larger than what is read as it opens", 200 * 1024},
               {"larger than what is held", 300 * 1024}};
  for (const Case& c : cases) {
    const std::string path = (mDir.path() / "probed.bin").string();
    const std::string bytes = Digits(c.size);
    WriteAll(path, bytes);
    IReadFilePtr file = createReadFile(path.c_str());
    ASSERT_NE(file, nullptr) << c.name;
    // Eight bytes larger than the file, since the body read asks for c.size bytes from offset 18
    // and a reader that ignored the end of the file should have somewhere to write.
    std::string buffer(c.size + 8, '\0');
    // For the 100-byte case these are 52 and 4 bytes at 0, the last 26 at 74, 18 at 0, 100 at 18
    // of which 82 exist, and 4 at 105 where nothing is left. They run on one open file, so each
    // read also follows the position and buffering left by the one before.
    struct Read {
      s32 position;
      u32 size;
    } reads[] = {{0, 52}, {0, 4}, {static_cast<s32>(c.size) - 26, 26}, {0, 18}, {18, static_cast<u32>(c.size)},
                 {static_cast<s32>(c.size) + 5, 4}};
    for (const Read& r : reads) {
      ASSERT_TRUE(file->seek(r.position)) << c.name;
      // The start is cut to the file size before subtracting. Without that, a seek to size + 5
      // would make c.size - from wrap round to a huge unsigned count.
      const size_t from = std::min<size_t>(static_cast<size_t>(r.position), c.size);
      const size_t expected = std::min<size_t>(r.size, c.size - from);
      EXPECT_EQ(file->read(buffer.data(), r.size), static_cast<s32>(expected)) << c.name << " at " << r.position;
      EXPECT_EQ(buffer.substr(0, expected), bytes.substr(from, expected)) << c.name << " at " << r.position;
      // A read that gets nothing past the end leaves the position where the seek put it. In the
      // 100-byte file a seek to 105 gives max(100 + 0, 105) = 105, while the body read gives
      // max(18 + 82, 18) = 100.
      EXPECT_EQ(file->getPos(), static_cast<s32>(std::max<size_t>(from + expected, r.position))) << c.name;
    }
  }
}

// A small file is read whole as it opens (at the latest at its first read):
// the readers' probes and reads cost no further transfer, so a change on the
// disk after that is not seen through the open file.
TEST_F(ReadFileTest, SmallFileIsReadWholeAtTheFirstRead) {
  IReadFilePtr file = createReadFile(mPath.c_str());
  ASSERT_NE(file, nullptr);
  char probe[4] = {};
  // This first read is the latest moment at which the file is taken into memory, so it has to come
  // before the overwrite below.
  ASSERT_EQ(file->read(probe, 4), 4);
  // The new contents have the same length, so only the bytes can tell whether the open file went
  // back to the disk.
  WriteAll(mPath, std::string(100, 'x'));
  std::string rest(96, '\0');
  EXPECT_EQ(file->read(rest.data(), 96), 96);
  EXPECT_EQ(std::string(probe, 4) + rest, Digits(100));
  // A file opened again reads what the disk holds now.
  IReadFilePtr again = createReadFile(mPath.c_str());
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->read(probe, 4), 4);
  EXPECT_EQ(std::string(probe, 4), "xxxx");
}

// Seeks answer alike whether the file is held in memory (small, after its
// first read) or read from the disk as it goes (large): never refused,
// clamped at 0, free to go past the end.
TEST_F(ReadFileTest, SeeksAnswerAlikeHeldOrNot) {
  // The seeks run in order, each from the position the last one left: 40, then 40 - 15 = 25, then
  // 25 - 100 stopped at 0. The last pair shows that a position past the end is kept as it is:
  // 5000000 - 4999990 = 10, where a position cut to the file size would have ended at 0.
  struct Seek {
    s32 offset;
    bool relative;
    s32 position;
  } seeks[] = {{40, false, 40}, {-15, true, 25}, {-100, true, 0}, {-3, false, 0},
               {10, true, 10},  {5000000, false, 5000000}, {-4999990, true, 10}};
  for (size_t size : {size_t(100), size_t(200 * 1024), size_t(300 * 1024)}) {
    const std::string path = (mDir.path() / "seeks.bin").string();
    WriteAll(path, Digits(size));
    IReadFilePtr file = createReadFile(path.c_str());
    ASSERT_NE(file, nullptr);
    char digit = 0;
    // Puts a small file into its held state before the seeks. The position it leaves does not
    // matter, because the first seek is absolute.
    ASSERT_EQ(file->read(&digit, 1), 1);
    for (const Seek& s : seeks) {
      EXPECT_TRUE(file->seek(s.offset, s.relative)) << size << " bytes, seek " << s.offset;
      EXPECT_EQ(file->getPos(), s.position) << size << " bytes, seek " << s.offset;
    }
    ASSERT_EQ(file->read(&digit, 1), 1);
    EXPECT_EQ(digit, '0') << "position 10 of " << size;
  }
}

// A small file shows its bytes in place; a large one is not held.
TEST_F(ReadFileTest, SmallFilesShowTheirContentsInPlace) {
  IReadFilePtr file = createReadFile(mPath.c_str());
  ASSERT_NE(file, nullptr);
  // Moves off the start to show that the view covers the whole file from its first byte, whatever
  // the position is.
  ASSERT_TRUE(file->seek(7));
  u32 size = 0;
  const u8* contents = file->viewContents(size);
  ASSERT_NE(contents, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(contents), size), Digits(100));
  EXPECT_EQ(file->getPos(), 7) << "the position stays";
  const std::string large = (mDir.path() / "large.bin").string();
  WriteAll(large, Digits(300 * 1024));
  IReadFilePtr big = createReadFile(large.c_str());
  ASSERT_NE(big, nullptr);
  // The size still holds 100 from the small file, so the 0 checked below shows that a refused view
  // writes the size too.
  EXPECT_EQ(big->viewContents(size), nullptr);
  EXPECT_EQ(size, 0u);
}

// A clone has a position of its own. Started at 20, it reads ten bytes and stands at 30 while the
// original stays at 20; clone(false) starts at 0.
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
  // The first argument is the path that gets opened, the second the name the file answers to.
  boost::intrusive_ptr<CFolderReadFile> file(new CFolderReadFile(mPath.c_str(), "digits.bin"));
  ASSERT_TRUE(file->isOpen());
  EXPECT_STREQ(file->getFileName(), "digits.bin");
  IReadFilePtr copy = file->clone(true);
  ASSERT_NE(copy, nullptr);
  // The display name is not carried over: the clone answers to the path that was opened.
  EXPECT_STREQ(copy->getFileName(), mPath.c_str());
}

// Where OnRead leaves its answer. It is passed as the user pointer, so it has to outlive the read.
// Only the flag is atomic; the plain fields may be read once done has been seen as true.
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
  // Stored last on purpose. A thread that sees true here also sees the three fields written above;
  // stored earlier, the test could read them half filled.
  result->done.store(true);
}

// Polls up to 2000 times with a pause of a millisecond, so a read that never completes costs a few
// seconds instead of hanging the test. Running out of tries is not reported, so the caller has to
// check the result itself.
void WaitFor(const AsyncResult& result) {
  for (int i = 0; i < 2000 && !result.done.load(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST_F(ReadFileTest, AsyncReadCompletesWithTheBytesAndTheFile) {
  IReadFilePtr file = createReadFile(mPath.c_str());
  ASSERT_NE(file, nullptr);
  char buffer[20] = {};
  AsyncResult full;
  // Ten bytes from offset 40. The offset is given with the call, so no seek comes before it. The
  // buffer and the result must stay alive until the callback has run.
  ASSERT_TRUE(file->readAsync(buffer, 10, 40u, &OnRead, &full));
  WaitFor(full);
  ASSERT_TRUE(full.done.load());
  EXPECT_EQ(full.bytes, 10u);
  EXPECT_FALSE(full.shortRead);
  EXPECT_EQ(full.file, file.get());
  EXPECT_EQ(std::string(buffer, 10), "0123456789");

  AsyncResult cut;
  // Twenty bytes are asked for at 90 and only ten exist, which makes this a short read. The call
  // itself still succeeds; the shortage is told through the callback.
  ASSERT_TRUE(file->readAsync(buffer, 20, 90u, &OnRead, &cut));
  WaitFor(cut);
  ASSERT_TRUE(cut.done.load());
  EXPECT_TRUE(cut.shortRead);
  // The cast relies on createReadFile handing out a CTbxReadFile. Once the callback has been seen,
  // the file must no longer count the read as pending.
  EXPECT_FALSE(static_cast<CTbxReadFile*>(file.get())->isAsyncPending());
}

TEST_F(ReadFileTest, DroppingAFileWaitsForItsAsyncRead) {
  IReadFilePtr file = createReadFile(mPath.c_str());
  ASSERT_NE(file, nullptr);
  char buffer[100];
  AsyncResult result;
  ASSERT_TRUE(file->readAsync(buffer, 100, 0u, &OnRead, &result));
  // Gives up the test's only reference while the read may still be running. The buffer and the
  // result live on this stack, so the release must not return before the read has finished with
  // them.
  file = nullptr;
  // There is no WaitFor before this check, because waiting would hide a release that came back too
  // early.
  EXPECT_TRUE(result.done.load());
  EXPECT_EQ(result.bytes, 100u);
}

// Windows onto a file ----------------------------------------------------

TEST_F(ReadFileTest, LimitFileReadsOnlyItsWindow) {
  IReadFilePtr file = createReadFile(mPath.c_str());
  file->seek(50);
  // The window starts at the file's current position, so it covers bytes 50 to 59 and its own
  // position 0 is byte 50 of the file.
  IReadFilePtr window = createLimitReadFile(file, 10, "window");
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->getPos(), 0);
  EXPECT_EQ(window->getSize(), 10);
  // The full path is the path of the file underneath, a slash and the window's name.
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
  // The constructor takes the full path as given, where createLimitReadFile derives it from the
  // file underneath. The window covers bytes 30 to 39.
  IReadFilePtr window(new CLimitReadFile(file, 10, "w", "full"));
  EXPECT_STREQ(window->getFullPath(), "full");

  struct Case {
    s32 offset;
    bool relative;
    bool ok;
    s32 position;
  };
  // The rows run in order on one window and each starts from the position the last one left. After
  // the seek to 3, 20 forward would be 23 and stops at 10; 4 back gives 6; 7 back would be -1, so
  // it is refused and 6 stays.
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
  // Position 6 of the window is byte 36 of the file, which is the digit 6.
  EXPECT_EQ(byte, '6');
}

TEST_F(ReadFileTest, LimitFileCloneHasItsOwnPosition) {
  IReadFilePtr file = createReadFile(mPath.c_str());
  file->seek(10);
  IReadFilePtr window = createLimitReadFile(file, 20, "w");
  window->seek(5);
  // Both clones are taken while the window stands at 5; only clone(true) takes that position over.
  IReadFilePtr kept = window->clone(true);
  IReadFilePtr fresh = window->clone(false);
  EXPECT_EQ(kept->getPos(), 5);
  EXPECT_EQ(fresh->getPos(), 0);
  char buffer[4];
  // Moves the clone from 5 to 9. The window has to stay at 5, so the two cannot share a position.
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
  // The offset counts from the window's start: 4 is byte 64 of the file. Of the 32 bytes asked
  // for, the 6 up to the window's end are read, that is bytes 64 to 69.
  ASSERT_TRUE(window->readAsync(buffer, 32, 4u, &OnRead, &result));
  WaitFor(result);
  EXPECT_EQ(result.bytes, 6u);
  EXPECT_EQ(std::string(buffer, 6), "456789");
  // The asynchronous read moves the window's position to the end of what it read, 4 + 6 = 10.
  EXPECT_EQ(window->getPos(), 10);
  // An offset at the window's size is refused outright, so no callback follows and there is
  // nothing to wait for.
  EXPECT_FALSE(window->readAsync(buffer, 1, 10u, &OnRead, &result));
}

// Memory files -----------------------------------------------------------

TEST(MemoryReadFile, ReadsUpToTheEndOfTheBlock) {
  std::string bytes = Digits(100);
  // With false as the last argument the block stays with the caller. The string has to outlive the
  // file, because the file reads from the string's own memory.
  IReadFilePtr file = createMemoryReadFile(bytes.data(), 100, "mem", false);
  ASSERT_TRUE(file->isMemoryFile());
  char buffer[10];
  ASSERT_TRUE(file->seek(95));
  EXPECT_EQ(file->read(buffer, 10), 5);
  EXPECT_EQ(file->getPos(), 100);
  EXPECT_EQ(file->read(buffer, 10), 0);
  s32 position = -1;
  // This is the address of the caller's block, not of a copy, and the position is handed out
  // through the pointer.
  EXPECT_EQ(file->getMemory(&position), bytes.data());
  EXPECT_EQ(position, 100);
}

// A position may equal the size but not pass it, and a refused seek leaves it unchanged. From 100,
// -101 would give -1 and is refused. Unlike a limit file, which stops a relative seek at its end,
// and a stream file, which refuses none, a memory file here fails the seek.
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
  // With true the file takes over the block, so the test does not delete it.
  IReadFilePtr file = createMemoryReadFile(block, 4, "owned", true);
  file->seek(2);
  IReadFilePtr copy = file->clone(false);
  EXPECT_EQ(copy->getPos(), 0);
  EXPECT_EQ(file->clone(true)->getPos(), 2);
  // Drops the file the block was handed to. The clone must keep the memory alive by itself, or the
  // read below would touch freed bytes.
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
  // Offset 8 is the end of the block. The request is accepted and answered with 0 bytes, where a
  // limit file refuses an offset at its end. The callback has run by the time the call returns, so
  // there is no wait.
  EXPECT_TRUE(file->readAsync(buffer, 4, 8u, &OnRead, &result));
  EXPECT_TRUE(result.done.load());
  EXPECT_EQ(result.bytes, 0u);
  EXPECT_TRUE(result.shortRead);
  // Without a block there is no file, even though a size of 4 is given.
  EXPECT_EQ(createMemoryReadFile(nullptr, 4, "none", false), nullptr);
}

// Write files ------------------------------------------------------------

TEST_F(ReadFileTest, WriteFileCreatesTruncatesAndAppends) {
  const std::string path = (mDir.path() / "out.txt").string();
  {
    // The second argument chooses appending. Each write file lives in a scope of its own, so that
    // it is closed before the next one opens the path or ReadAll reads it.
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
    // Opened without appending, the file loses its eleven old bytes; otherwise the single write
    // would leave more than the x.
    IWriteFilePtr file = createWriteFile(path.c_str(), false, false);
    file->write("x", 1);
  }
  EXPECT_EQ(ReadAll(path), "x");
  const std::string appended = (mDir.path() / "new.txt").string();
  ASSERT_NE(createWriteFile(appended.c_str(), true, false), nullptr) << "appending creates a missing file";
}

TEST_F(ReadFileTest, WriteFileOnAnEmptyNameIsNotOpen) {
  // Built directly to look at the unopened object, as createWriteFile gives null for an empty
  // name.
  CWriteFile file("", false);
  EXPECT_FALSE(file.isOpen());
  EXPECT_EQ(file.write("x", 1), 0);
  EXPECT_FALSE(file.seek(0));
  EXPECT_EQ(createWriteFile("", false, false), nullptr);
}

TEST_F(ReadFileTest, WriteFileThatCannotOpenLogs) {
  test::LogCapture log;
  // The folder in the middle of the path does not exist, and opening the file does not create it.
  const std::string path = (mDir.path() / "no-such-folder" / "out.txt").string();
  EXPECT_EQ(createWriteFile(path.c_str(), false, false), nullptr);
  EXPECT_EQ(log.count("Cannot open file " + path), 1);
}

TEST_F(ReadFileTest, ChecksumWriteFileKeepsItsDynamicEntry) {
  const std::string path = (mDir.path() / "tracked.bin").string();
  {
    // True as the third argument makes the file keep a checksum entry under its path.
    IWriteFilePtr file = createWriteFile(path.c_str(), false, true);
    ASSERT_NE(file, nullptr);
    // Written in two pieces, so the entry has to cover the bytes of both writes joined together.
    file->write("abc", 3);
    file->write("def", 3);
  }
  // Looked up after the file is gone: the entry outlives the object that made it.
  ASSERT_TRUE(tbx::ChecksumRegistry::Contains(path.c_str()));
  EXPECT_TRUE(tbx::ChecksumRegistry::Verify(path.c_str(), "abcdef", 6));
  EXPECT_FALSE(tbx::ChecksumRegistry::Verify(path.c_str(), "abcdeX", 6));
}

}  // namespace
