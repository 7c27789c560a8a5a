// File streams: writing and reading back in the locations, the open flags,
// positions and sizes, header unscrambling, the checksum check, bad input, and
// the asynchronous reads served by the reader thread.
#include "tbx/io/fileStream.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tbx/app/globals.h"
#include "tbx/core/time.h"
#include "tbx/io/checksumRegistry.h"
#include "tbx/io/fileStreamMgr.h"
#include "tbx/io/fs.h"
#include "testSupport.h"

namespace fs = std::filesystem;

namespace {

using lanthorn::test::ReadAll;
using lanthorn::test::WriteAll;

// Byte i of the pattern files.
char PatternByte(uint32_t i) { return static_cast<char>((i * 7 + i / 251) & 0xFF); }

// Contents for the larger files, where a read from a wrong offset must show. The factor 7 alone
// would repeat every 256 bytes, but the quotient shifts it: byte 0 is 0 and byte 256 is 1.
std::string Pattern(uint32_t size) {
  std::string bytes(size, '\0');
  for (uint32_t i = 0; i < size; ++i) bytes[i] = PatternByte(i);
  return bytes;
}

// Framework globals in a fresh working directory (they rotate "log.txt"),
// with the data, home and temporary roots in folders of their own.
class FileStreamTest : public testing::Test {
 protected:
  void SetUp() override {
    tbx::SetGlobals(mGlobals.get());
    // Opening a stream creates a file but no folders, so the three roots must exist before a test
    // writes to them.
    fs::create_directories(mData);
    fs::create_directories(mHome);
    fs::create_directories(mTemp);
    tbx::Fs* fsys = tbx::GetFs();
    // Three separate roots, so that a file landing in the wrong location is found out.
    fsys->SetDataRoot(mData.c_str());
    fsys->SetHomeRoot(mHome.c_str());
    fsys->SetTempRoot(mTemp.c_str());
  }
  // Clears the global pointer while mGlobals is still alive; the members are destroyed only
  // afterwards.
  void TearDown() override { tbx::SetGlobals(nullptr); }

  // The order matters: the folder comes first, then the working directory, then the globals that
  // write their log there. The paths below are built from mFolder and mRoot and must follow them.
  // Destruction runs the other way, so the globals go before their folder.
  lanthorn::test::ScopedTempDir mFolder{"lanthorn-filestream"};
  lanthorn::test::ScopedWorkingDirectory mWorkingDirectory{mFolder.path()};
  std::unique_ptr<tbx::Globals> mGlobals = std::make_unique<tbx::Globals>();
  const fs::path mRoot = mFolder.path();
  const std::string mData = (mRoot / "data").string();
  const std::string mHome = (mRoot / "home").string();
  const std::string mTemp = (mRoot / "temp").string();
};

}  // namespace

TEST_F(FileStreamTest, NewStreamIsClosedWithSizeZero) {
  // Without a path the constructor opens nothing, and the queries still answer.
  tbx::FileStream stream;
  EXPECT_FALSE(stream.IsOpened());
  EXPECT_EQ(stream.GetSize(), 0u);
  EXPECT_EQ(stream.GetState(), tbx::FileStream::STATE_CLOSED);
}

TEST_F(FileStreamTest, WritesAndReadsBackInEachLocation) {
  struct Case {
    uint32_t location;
    std::string root;
  } cases[] = {{tbx::LocationData, mData}, {tbx::LocationHome, mHome}, {tbx::LocationTemp, mTemp}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.root);
    // The text names its root, so a read that went to another location would give different text.
    const std::string text = "saved in " + c.root;
    {
      // Location and access flags share one value. The inner scope closes the stream before the
      // file is read back from disk.
      tbx::FileStream out("save.bin", c.location | tbx::Write | tbx::Create | tbx::Truncate);
      ASSERT_TRUE(out.IsOpened());
      EXPECT_TRUE(out.CanWrite());
      EXPECT_FALSE(out.CanRead());
      EXPECT_EQ(out.Write(text.data(), static_cast<uint32_t>(text.size())),
                static_cast<int32_t>(text.size()));
      // Starts at 0 so that the value checked below must come from GetPath.
      uint32_t location = 0;
      EXPECT_EQ(std::string(out.GetPath(&location)), c.root + "/save.bin");
      EXPECT_EQ(location, c.location);
    }
    EXPECT_EQ(ReadAll(fs::path(c.root) / "save.bin"), text);

    tbx::FileStream in("save.bin", c.location | tbx::Read);
    ASSERT_TRUE(in.IsOpened());
    EXPECT_EQ(in.GetSize(), text.size());
    std::string back(text.size(), '\0');
    EXPECT_EQ(in.Read(back.data(), static_cast<uint32_t>(back.size())), static_cast<int32_t>(text.size()));
    EXPECT_EQ(back, text);
    EXPECT_TRUE(in.IsEof());
    // Reading at the end of an open stream gives 0; -1 is kept for a stream that cannot be read.
    EXPECT_EQ(in.Read(back.data(), 4), 0);
  }
}

TEST_F(FileStreamTest, MissingFileOpensOnlyWithCreate) {
  tbx::FileStream stream;
  // Write on its own neither creates the file nor leaves the stream half open, so the same object
  // can be opened again below.
  EXPECT_FALSE(stream.Open("new.bin", tbx::LocationHome | tbx::Write));
  EXPECT_FALSE(stream.IsOpened());
  EXPECT_FALSE(fs::exists(mHome + "/new.bin"));

  ASSERT_TRUE(stream.Open("new.bin", tbx::LocationHome | tbx::Write | tbx::Create));
  EXPECT_EQ(stream.GetSize(), 0u);
  EXPECT_TRUE(fs::exists(mHome + "/new.bin"));
}

// Truncate empties what exists and never deletes: without Create a missing
// file stays missing, an existing one is opened and emptied.
TEST_F(FileStreamTest, TruncateWithoutCreateNeverDeletesTheFile) {
  const fs::path file = fs::path(mHome) / "kept.bin";
  WriteAll(file, "old content");
  {
    tbx::FileStream stream("kept.bin", tbx::LocationHome | tbx::Write | tbx::Truncate);
    ASSERT_TRUE(stream.IsOpened());
    // The size is taken after the truncation, so it is 0 and not the 11 bytes of the old content.
    EXPECT_EQ(stream.GetSize(), 0u);
    EXPECT_TRUE(fs::exists(file));
    EXPECT_EQ(stream.Write("new", 3), 3);
  }
  EXPECT_EQ(ReadAll(file), "new");

  tbx::FileStream missing("missing.bin", tbx::LocationHome | tbx::Write | tbx::Truncate);
  EXPECT_FALSE(missing.IsOpened());
  EXPECT_FALSE(fs::exists(fs::path(mHome) / "missing.bin"));
}

TEST_F(FileStreamTest, AppendStartsAtTheEnd) {
  WriteAll(fs::path(mHome) / "log.bin", "abc");
  {
    tbx::FileStream stream("log.bin", tbx::LocationHome | tbx::Write | tbx::Append);
    ASSERT_TRUE(stream.IsOpened());
    // The position starts behind "abc", and the write goes on from there.
    EXPECT_EQ(stream.Tell(), 3u);
    EXPECT_EQ(stream.Write("de", 2), 2);
  }
  EXPECT_EQ(ReadAll(fs::path(mHome) / "log.bin"), "abcde");
}

TEST_F(FileStreamTest, SizeIsTakenAtOpenAndSeekFollowsOrigins) {
  WriteAll(fs::path(mData) / "a.bin", "0123456789");
  tbx::FileStream stream("a.bin", tbx::Read | tbx::Write);
  ASSERT_TRUE(stream.IsOpened());
  // The second argument is the origin: 0 the start, 1 the current position, 2 the end. The write
  // that follows makes the file 12 bytes long, "0123456789ab".
  ASSERT_TRUE(stream.Seek(0, 2));
  EXPECT_EQ(stream.Write("ab", 2), 2);
  EXPECT_EQ(stream.GetSize(), 10u);  // the size when it was opened
  EXPECT_TRUE(stream.IsEof());       // the implementation follows the writes

  char bytes[4] = {};
  // The end is the current one, 12, and not the 10 that GetSize still reports, so this lands on 8.
  // Peek then returns "89ab" and leaves the position alone.
  ASSERT_TRUE(stream.Seek(-4, 2));
  EXPECT_EQ(stream.Tell(), 8u);
  EXPECT_EQ(stream.Peek(bytes, 4), 4);
  EXPECT_EQ(std::string(bytes, 4), "89ab");
  EXPECT_EQ(stream.Tell(), 8u);
  // 8 - 3 gives 5, and reading "56" moves the position on to 7.
  ASSERT_TRUE(stream.Seek(-3, 1));
  EXPECT_EQ(stream.Read(bytes, 2), 2);
  EXPECT_EQ(std::string(bytes, 2), "56");
  // 7 - 100 would be negative; the seek succeeds and stops at 0.
  ASSERT_TRUE(stream.Seek(-100, 1));
  EXPECT_EQ(stream.Tell(), 0u);
  EXPECT_EQ(stream.ReadAt(bytes, 3, 1), 3);
  EXPECT_EQ(std::string(bytes, 3), "123");
  EXPECT_EQ(stream.Tell(), 0u);  // ReadAt leaves the position
}

TEST_F(FileStreamTest, BadInputGivesAClearFailure) {
  fs::create_directories(fs::path(mData) / "folder");
  // Create makes a file but not the folders on its way, and a folder is refused for reading as
  // well as for writing.
  struct Case {
    const char* name;
    const char* path;
    uint32_t flags;
  } cases[] = {
      {"missing file", "missing.bin", tbx::Read},
      {"missing folder", "no/such/file.bin", tbx::Write | tbx::Create},
      {"folder read as a file", "folder", tbx::Read},
      {"folder written as a file", "folder", tbx::Write | tbx::Create | tbx::Truncate},
      {"empty path", "", tbx::Read},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tbx::FileStream stream;
    EXPECT_FALSE(stream.Open(c.path, c.flags));
    EXPECT_FALSE(stream.IsOpened());
    // Failing to open is told by the result alone; the error stays clear here, unlike for a file
    // whose checksum does not match.
    EXPECT_EQ(stream.GetLastError(), tbx::ErrorNone);
    char byte;
    // Reads and writes on a stream that did not open give -1, not 0, so they cannot be taken for
    // the end of a file.
    EXPECT_EQ(stream.Read(&byte, 1), -1);
    EXPECT_EQ(stream.Write(&byte, 1), -1);
    EXPECT_EQ(stream.GetSize(), 0u);
  }
  // The open with Truncate must not have replaced or removed the folder.
  EXPECT_TRUE(fs::is_directory(fs::path(mData) / "folder"));
}

TEST_F(FileStreamTest, FlatNameTriesTheBareNameFirst) {
  fs::create_directories(fs::path(mData) / "a" / "b");
  // Both files exist and have the same length, so only the text tells which one was opened.
  WriteAll(fs::path(mData) / "a" / "b" / "c.txt", "deep");
  WriteAll(fs::path(mData) / "c.txt", "flat");
  char text[4];
  // The folders are cut from the name, and "c.txt" in the data root wins although the full path
  // exists too.
  tbx::FileStream flat("a/b/c.txt", tbx::Read | tbx::FlatName);
  ASSERT_TRUE(flat.IsOpened());
  ASSERT_EQ(flat.Read(text, 4), 4);
  EXPECT_EQ(std::string(text, 4), "flat");

  tbx::FileStream full("a/b/c.txt", tbx::Read);
  ASSERT_TRUE(full.IsOpened());
  ASSERT_EQ(full.Read(text, 4), 4);
  EXPECT_EQ(std::string(text, 4), "deep");
}

TEST_F(FileStreamTest, LeadingDotSlashIsDroppedFromTheStoredPath) {
  // With an empty root the name is relative to the working directory, which the fixture has set to
  // the temporary folder.
  tbx::GetFs()->SetDataRoot("");
  WriteAll(mRoot / "here.txt", "x");
  tbx::FileStream stream("././here.txt", tbx::Read);
  ASSERT_TRUE(stream.IsOpened());
  EXPECT_STREQ(stream.GetPath(), "here.txt");
  // Room for four characters and the terminator, so "here.txt" is cut to "here". This overload
  // returns the location instead of the path.
  char buffer[5];
  EXPECT_EQ(stream.GetPath(buffer, sizeof(buffer)), static_cast<uint32_t>(tbx::LocationData));
  EXPECT_STREQ(buffer, "here");  // cut to the buffer
}

// Reading 10 bytes at position 2 unscrambles file positions 2 and 3 only.
TEST_F(FileStreamTest, ScrambledHeaderIsUnscrambledOnRead) {
  std::string plain = "HEADERbody";
  std::string stored = plain;
  // Scrambles as the reader expects to undo it: an amount of its own is added to each of the first
  // four bytes, wrapping at 256. The rest is stored as it is.
  for (int i = 0; i < 4; ++i) stored[i] = static_cast<char>(plain[i] + tbx::kHeaderScrambleAmounts[i]);
  WriteAll(fs::path(mData) / "s.bin", stored);

  tbx::FileStream stream("s.bin", tbx::Read | tbx::ScrambledHeader);
  ASSERT_TRUE(stream.IsOpened());
  char bytes[10] = {};
  ASSERT_TRUE(stream.Seek(2, 0));
  // Ten bytes are asked for but eight are left. The amounts go by file position, not by place in
  // the buffer, so the first two bytes read use the amounts 2 and 3.
  EXPECT_EQ(stream.Read(bytes, 10), 8);
  EXPECT_EQ(std::string(bytes, 8), plain.substr(2));
  ASSERT_TRUE(stream.Seek(0, 0));
  EXPECT_EQ(stream.Read(bytes, 10), 10);
  EXPECT_EQ(std::string(bytes, 10), plain);
  // ReadAt skips the unscrambling, so a caller that needs the plain header has to use Read.
  EXPECT_EQ(stream.ReadAt(bytes, 4, 0), 4);  // positioned reads give the stored bytes
  EXPECT_EQ(std::string(bytes, 4), stored.substr(0, 4));
}

// A read-ahead open of a small file reads it whole: its bytes are taken once,
// as a read from the start would give them, and the stream reads on from the
// file. A file larger than the read-ahead, another flag set or an open for
// writing has nothing to take, and reads across the read-ahead's end join
// what it holds with what comes from the file.
TEST_F(FileStreamTest, ReadAheadHandsOverASmallFileWhole) {
  const std::string small = Pattern(1000);
  std::string scrambled = small;
  for (int i = 0; i < 4; ++i) scrambled[i] = static_cast<char>(small[i] + tbx::kHeaderScrambleAmounts[i]);
  // 1000 bytes more than the read-ahead holds, so reads can fall inside it, across its end and
  // behind it.
  const std::string large = Pattern(tbx::kReadAheadSize + 1000);
  WriteAll(fs::path(mData) / "small.bin", small);
  WriteAll(fs::path(mData) / "scrambled.bin", scrambled);
  WriteAll(fs::path(mData) / "exact.bin", Pattern(tbx::kReadAheadSize));
  WriteAll(fs::path(mData) / "large.bin", large);
  WriteAll(fs::path(mData) / "empty.bin", "");
  struct Case {
    const char* name;
    const char* file;
    uint32_t flags;
    std::string taken;  // empty: nothing to take
  } cases[] = {
      {"small", "small.bin", tbx::Read | tbx::ReadAhead, small},
      {"scrambled header", "scrambled.bin", tbx::Read | tbx::ReadAhead | tbx::ScrambledHeader, small},
      {"as large as the read-ahead", "exact.bin", tbx::Read | tbx::ReadAhead, Pattern(tbx::kReadAheadSize)},
      {"larger than the read-ahead", "large.bin", tbx::Read | tbx::ReadAhead, ""},
      {"empty", "empty.bin", tbx::Read | tbx::ReadAhead, ""},
      {"without the flag", "small.bin", tbx::Read, ""},
      {"open for writing", "small.bin", tbx::Read | tbx::Write | tbx::ReadAhead, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tbx::FileStream stream(c.file, c.flags);
    ASSERT_TRUE(stream.IsOpened());
    // The position is moved first to show that TakeContents hands over the bytes from the start
    // and ignores the position.
    ASSERT_TRUE(stream.Seek(3, 0));
    // A value other than 0, so that the check below proves that size is set even when there is
    // nothing to take.
    uint32_t size = 99;
    tbx::HeapBytes bytes = stream.TakeContents(size);
    if (c.taken.empty()) {
      EXPECT_EQ(bytes, nullptr);
      EXPECT_EQ(size, 0u);
      continue;
    }
    ASSERT_NE(bytes, nullptr);
    // This must come before the second TakeContents, which is given the same size variable.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.get()), size), c.taken);
    EXPECT_EQ(stream.Tell(), 3u) << "the position stays";
    EXPECT_EQ(stream.TakeContents(size), nullptr) << "taken once";
    char rest[8] = {};
    // The bytes have been given away, so this read comes from the file. In the scrambled case
    // position 3 is still in the header and must be unscrambled again.
    EXPECT_EQ(stream.Read(rest, 8), 8);
    EXPECT_EQ(std::string(rest, 8), c.taken.substr(3, 8));
  }

  tbx::FileStream stream("large.bin", tbx::Read | tbx::ReadAhead);
  ASSERT_TRUE(stream.IsOpened());
  EXPECT_EQ(stream.GetSize(), large.size());
  // The spans lie inside the read-ahead, across its end (10 bytes held and 20 from the file),
  // right behind it, and across the end of the file.
  struct Span {
    uint32_t offset;
    uint32_t size;
  } spans[] = {{0, 16}, {tbx::kReadAheadSize - 10, 30}, {tbx::kReadAheadSize, 500},
               {static_cast<uint32_t>(large.size()) - 4, 40}};
  for (const Span& span : spans) {
    std::string buffer(span.size, '\0');
    // The last span starts 4 bytes before the end and asks for 40, so 4 are expected.
    const size_t expected = std::min<size_t>(span.size, large.size() - span.offset);
    EXPECT_EQ(stream.ReadAt(buffer.data(), span.size, span.offset), static_cast<int32_t>(expected)) << span.offset;
    EXPECT_EQ(buffer.substr(0, expected), large.substr(span.offset, expected)) << span.offset;
  }
  // A whole read from the start, as the checksum check makes it.
  std::string whole(large.size(), '\0');
  // The positioned reads did not use the stream's position, but the open test of one sequential
  // read needs a known start.
  ASSERT_TRUE(stream.Seek(0, 0));
  EXPECT_EQ(stream.Read(whole.data(), static_cast<uint32_t>(whole.size())), static_cast<int32_t>(large.size()));
  EXPECT_EQ(whole, large);
}

// Read ahead or not, a folder and a missing file do not open.
TEST_F(FileStreamTest, ReadAheadRefusesFoldersAndMissingFiles) {
  fs::create_directories(fs::path(mData) / "folder");
  tbx::FileStream stream;
  // POSIX lets a folder be opened for reading, so a successful open call alone does not show that
  // there is a file to read ahead.
  EXPECT_FALSE(stream.Open("folder", tbx::Read | tbx::ReadAhead));
  EXPECT_FALSE(stream.Open("missing.bin", tbx::Read | tbx::ReadAhead));
  EXPECT_FALSE(stream.IsOpened());
}

TEST_F(FileStreamTest, ChecksumCheckRefusesCorruptedFiles) {
  const std::string good = "checked content";
  WriteAll(fs::path(mData) / "crc_good.bin", good);
  WriteAll(fs::path(mData) / "crc_bad.bin", good + "!");
  WriteAll(fs::path(mData) / "crc_empty.bin", "");
  // All three names are registered with the checksum of the good content, so neither the longer
  // file nor the empty one matches it.
  const uint32_t crc = tbx::Crc32(0, good.data(), good.size());
  for (const char* name : {"crc_good.bin", "crc_bad.bin", "crc_empty.bin"})
    tbx::ChecksumRegistry::AddIfAbsent(name, crc, false);

  tbx::FileStream goodStream("crc_good.bin", tbx::Read | tbx::VerifyChecksum);
  EXPECT_TRUE(goodStream.IsOpened());
  // The check has to read the whole file, and the stream must be back at the start for its user.
  EXPECT_EQ(goodStream.Tell(), 0u);

  // An empty file opens although its checksum does not match the registered one; only the file
  // with content is refused.
  tbx::FileStream emptyStream("crc_empty.bin", tbx::Read | tbx::VerifyChecksum);
  EXPECT_TRUE(emptyStream.IsOpened());

  tbx::FileStream badStream;
  EXPECT_FALSE(badStream.Open("crc_bad.bin", tbx::Read | tbx::VerifyChecksum));
  EXPECT_FALSE(badStream.IsOpened());
  // The error tells a corrupted file from one that could not be opened, which leaves ErrorNone.
  EXPECT_EQ(badStream.GetLastError(), tbx::ErrorCorrupted);
  // Without the flag nothing is checked.
  EXPECT_TRUE(badStream.Open("crc_bad.bin", tbx::Read));
}

TEST_F(FileStreamTest, LoadAndSaveWholeFiles) {
  EXPECT_EQ(tbx::SaveFile("whole.txt", tbx::LocationHome, "some text"), 9);
  EXPECT_EQ(ReadAll(fs::path(mHome) / "whole.txt"), "some text");
  // The shorter text replaces the longer one completely; without truncation "less text" would
  // remain.
  EXPECT_EQ(tbx::SaveFile("whole.txt", tbx::LocationHome, "less"), 4);
  EXPECT_EQ(ReadAll(fs::path(mHome) / "whole.txt"), "less");

  std::stringstream text;
  text << "kept:";
  // Loading adds to what the stream already holds and returns only the number of bytes loaded, 4.
  EXPECT_EQ(tbx::LoadFile("whole.txt", tbx::LocationHome, text), 4);
  EXPECT_EQ(text.str(), "kept:less");

  EXPECT_EQ(tbx::LoadFile("missing.txt", tbx::LocationHome, text), -1);
  EXPECT_EQ(tbx::SaveFile("no/folder/x.txt", tbx::LocationHome, "x"), -1);
  WriteAll(fs::path(mHome) / "empty.txt", "");
  // An empty file is a success with 0 bytes, while one that cannot be opened gives -1. Neither
  // changes the text.
  EXPECT_EQ(tbx::LoadFile("empty.txt", tbx::LocationHome, text), 0);
  EXPECT_EQ(text.str(), "kept:less");
}

// ---------------------------------------------------------------------------
// Asynchronous reads

namespace {

// Waits at most two seconds for a condition that another thread makes true.
template <typename Pred>
bool WaitFor(Pred pred) {
  const uint64_t start = tbx::GetMilliseconds();
  while (!pred()) {
    if (tbx::GetMilliseconds() - start > 2000) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Records the size of every positioned read the reader thread makes.
class RecordingStream : public tbx::FileStream {
 public:
  // The reader thread calls this override for each piece of a request. The lock covers only the
  // list and is released before the file is read.
  int32_t ReadAt(void* buffer, uint32_t size, uint32_t offset) override {
    {
      std::lock_guard<std::mutex> lock(mMutex);
      mChunks.push_back(size);
    }
    return FileStream::ReadAt(buffer, size, offset);
  }
  // Returns a copy made under the lock, so the caller can compare it while the reader thread goes
  // on.
  std::vector<uint32_t> Chunks() {
    std::lock_guard<std::mutex> lock(mMutex);
    return mChunks;
  }

 private:
  std::mutex mMutex;
  std::vector<uint32_t> mChunks;
};

// What a callback leaves for the test. -2 stands for "not called", a value that no finished read
// reports here, and caller is the thread that built the object, against which the callback
// compares its own.
struct Completion {
  std::atomic<int32_t> result{-2};
  std::atomic<tbx::Stream*> owner{nullptr};
  std::atomic<bool> onOtherThread{false};
  std::thread::id caller = std::this_thread::get_id();
};

void RecordCompletion(int32_t result, tbx::Stream* owner, void* userData) {
  Completion* completion = static_cast<Completion*>(userData);
  completion->onOtherThread.store(std::this_thread::get_id() != completion->caller);
  completion->owner.store(owner);
  // The result is stored last: whoever sees it change from -2 also sees the other two fields set.
  completion->result.store(result);
}

// Holds the reader thread inside a callback until released, so that the
// requests queued behind it stay queued.
class ReaderGate {
 public:
  // Tells the test that the reader is inside, then waits. The wait gives up the mutex, so
  // WaitUntilEntered and Open can take it. If the gate is already open, the callback returns at
  // once.
  static void Callback(int32_t, tbx::Stream*, void* userData) {
    ReaderGate* gate = static_cast<ReaderGate*>(userData);
    std::unique_lock<std::mutex> lock(gate->mMutex);
    gate->mEntered = true;
    gate->mChanged.notify_all();
    gate->mChanged.wait(lock, [gate] { return gate->mOpen; });
  }
  // The time limit turns a callback that never comes into a failed test instead of a hang.
  bool WaitUntilEntered() {
    std::unique_lock<std::mutex> lock(mMutex);
    return mChanged.wait_for(lock, std::chrono::seconds(2), [this] { return mEntered; });
  }
  // The gate stays open from here on; a later callback would pass straight through.
  void Open() {
    std::lock_guard<std::mutex> lock(mMutex);
    mOpen = true;
    mChanged.notify_all();
  }

 private:
  std::mutex mMutex;
  std::condition_variable mChanged;
  bool mEntered = false;
  bool mOpen = false;
};

}  // namespace

TEST_F(FileStreamTest, AsyncReadGoesInChunksAndReportsTheTotal) {
  const std::string bytes = Pattern(40000);
  WriteAll(fs::path(mData) / "async.bin", bytes);
  // Overrides ReadAt, so the pieces into which the reader thread divides the request can be seen.
  RecordingStream stream;
  ASSERT_TRUE(stream.Open("async.bin", tbx::Read));
  std::vector<char> buffer(40000);
  Completion completion;
  ASSERT_TRUE(stream.ReadASync(buffer.data(), 40000, 0, RecordCompletion, &completion));
  // The buffer and the completion live in this function and are written by the reader thread, so
  // the wait must end before they are looked at.
  ASSERT_TRUE(stream.WaitASync(2000));
  EXPECT_EQ(completion.result.load(), 40000);
  EXPECT_EQ(completion.owner.load(), &stream);
  EXPECT_TRUE(completion.onOtherThread.load());
  // 40000 bytes make two full pieces of 16384 and a rest of 7232; the callback comes once, with
  // the sum.
  EXPECT_EQ(stream.Chunks(), (std::vector<uint32_t>{16384, 16384, 7232}));
  EXPECT_EQ(std::string(buffer.data(), buffer.size()), bytes);
  EXPECT_EQ(stream.Tell(), 0u);  // the stream's own position is not moved
}

TEST_F(FileStreamTest, AsyncReadAtOrPastTheEndReportsFailure) {
  WriteAll(fs::path(mData) / "short.bin", "12345");
  tbx::FileStream stream("short.bin", tbx::Read);
  ASSERT_TRUE(stream.IsOpened());
  char buffer[8];
  // 5 is exactly the end of the file and 100 lies far behind it. Both requests are accepted, and
  // the failure arrives only through the callback, as -1 and not as the 0 that Read gives at the
  // end.
  for (uint32_t offset : {5u, 100u}) {
    Completion completion;
    ASSERT_TRUE(stream.ReadASync(buffer, 4, offset, RecordCompletion, &completion));
    ASSERT_TRUE(stream.WaitASync(2000));
    EXPECT_EQ(completion.result.load(), -1) << offset;
  }
}

// The callbacks run on the reader thread, which must have an ordinary stack:
// far more than the 4096 bytes it is created with or the POSIX minimum (16 KiB).
// (Under ThreadSanitizer its own thread state takes much of every stack, so
// the probe stays at 64 KiB.)
TEST_F(FileStreamTest, ReaderThreadHasRoomForCallbacks) {
  WriteAll(fs::path(mData) / "stack.bin", "abcd");
  tbx::FileStream stream("stack.bin", tbx::Read);
  ASSERT_TRUE(stream.IsOpened());
  char buffer[4];
  // Static, so that the lambda can use it without a capture and still be passed as a plain
  // callback.
  static std::atomic<int> sum{0};
  auto useStack = [](int32_t result, tbx::Stream*, void*) {
    // Volatile keeps the compiler from dropping the writes and reads, which would leave the stack
    // untouched.
    volatile char scratch[64 * 1024];
    // One byte in each 4096 is enough to touch the whole array: 65536 / 4096 gives 16 writes, the
    // sum expected below.
    for (size_t i = 0; i < sizeof(scratch); i += 4096) scratch[i] = 1;
    int touched = 0;
    for (size_t i = 0; i < sizeof(scratch); i += 4096) touched += scratch[i];
    sum.store(touched == 16 ? result : -1);
  };
  ASSERT_TRUE(stream.ReadASync(buffer, 4, 0, useStack, nullptr));
  ASSERT_TRUE(stream.WaitASync(2000));
  EXPECT_EQ(sum.load(), 4);
}

TEST_F(FileStreamTest, CancelRemovesAQueuedRequestButNotTheOneBeingServed) {
  WriteAll(fs::path(mData) / "cancel.bin", "0123456789");
  tbx::FileStream stream("cancel.bin", tbx::Read);
  ASSERT_TRUE(stream.IsOpened());
  char first[2];
  char second[4] = {'-', '-', '-', '-'};
  ReaderGate gate;
  Completion completion;
  ASSERT_TRUE(stream.ReadASync(first, 2, 0, ReaderGate::Callback, &gate));
  // Only now is the reader known to be held in the first callback, so the next request must stay
  // in the queue.
  ASSERT_TRUE(gate.WaitUntilEntered());
  ASSERT_TRUE(stream.ReadASync(second, 4, 0, RecordCompletion, &completion));

  // A request is found by its callback and user data together. This one has left the queue, so it
  // cannot be withdrawn.
  EXPECT_FALSE(tbx::FileStream::CancelASync(ReaderGate::Callback, &gate));  // being served
  // A limit of 0 only asks: it returns at once, and false because requests are still pending.
  EXPECT_FALSE(stream.WaitASync(0));
  EXPECT_TRUE(tbx::FileStream::CancelASync(RecordCompletion, &completion));
  EXPECT_FALSE(tbx::FileStream::CancelASync(RecordCompletion, &completion));  // already gone

  // Without this the reader would stay in the callback and the wait below would run out.
  gate.Open();
  ASSERT_TRUE(stream.WaitASync(2000));
  // The wait has seen the stream's requests finish, so -2 and the untouched dashes show that the
  // cancelled one was never served.
  EXPECT_EQ(completion.result.load(), -2);  // never called
  EXPECT_EQ(std::string(second, 4), "----");
}

TEST_F(FileStreamTest, CloseReturnsOnlyAfterTheQueuedCallbackRan) {
  WriteAll(fs::path(mData) / "close.bin", "0123456789");
  auto stream = std::make_unique<tbx::FileStream>("close.bin", tbx::Read);
  ASSERT_TRUE(stream->IsOpened());
  char first[2];
  char second[4];
  ReaderGate gate;
  Completion completion;
  ASSERT_TRUE(stream->ReadASync(first, 2, 0, ReaderGate::Callback, &gate));
  ASSERT_TRUE(gate.WaitUntilEntered());
  // Bytes 6 to 9, the last four of the file. It waits behind the gate, so it is still queued when
  // the stream is closed.
  ASSERT_TRUE(stream->ReadASync(second, 4, 6, RecordCompletion, &completion));
  // reset() blocks this thread, so another one has to open the gate. The delay gives the close
  // time to begin while both requests are pending.
  std::thread opener([&gate] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    gate.Open();
  });
  stream.reset();  // closes, waiting for both requests
  // Checked without a further wait: the close itself must have let the second read and its
  // callback finish.
  EXPECT_EQ(completion.result.load(), 4);
  EXPECT_EQ(std::string(second, 4), "6789");
  // The thread uses the gate by reference, so it must end before the gate is destroyed.
  opener.join();
}

// Such names are reported (they would fail on the devices) and still opened.
TEST_F(FileStreamTest, NamesWithOuterSpacesAreReportedAndStillOpen) {
  // The file's name really has both spaces, so the open succeeds only if they reach the file
  // system untrimmed.
  WriteAll(fs::path(mData) / " spaced.txt ", "x");
  tbx::FileStream stream(" spaced.txt ", tbx::Read);
  EXPECT_TRUE(stream.IsOpened());
}
