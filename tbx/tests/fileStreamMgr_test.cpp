// The file stream manager: at most 224 open handles, the least recently used
// stream suspended and reopened at its position on its next use, with its
// data intact, also while the reader thread reads it.
#include "tbx/io/fileStreamMgr.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tbx/app/globals.h"
#include "tbx/core/time.h"
#include "tbx/io/fileStream.h"
#include "tbx/io/fs.h"
#include "testSupport.h"

namespace fs = std::filesystem;

namespace {

using lanthorn::test::ReadAll;
using lanthorn::test::WriteAll;

// Runs the handle manager against real files in a temporary folder. The tests put streams out of
// use either by opening more than the limit or by calling SuspendAll, then touch them again and
// check state, position, bytes and the manager's two counts. Streams never name the manager; they
// share it through the globals that SetUp installs, so these must be in place before the first
// stream is opened. Resuming a stream prints the counts, which is why standard output is captured
// around each step that resumes one.
class FileStreamMgrTest : public testing::Test {
 protected:
  // The data root is the temporary folder, so the bare names given to the streams lead to the
  // files that WriteAll puts there.
  void SetUp() override {
    tbx::SetGlobals(mGlobals.get());
    tbx::GetFs()->SetDataRoot(mRoot.c_str());
  }
  // Runs after the streams local to a test are destroyed and before mGlobals is, so streams close
  // with the globals installed and no pointer to dead globals stays behind.
  void TearDown() override { tbx::SetGlobals(nullptr); }

  tbx::FileStreamMgr& Mgr() { return *mGlobals->GetFileStreamMgr(); }

  // Files "f<i>.txt" holding "<i>:abcdefgh", opened for reading in order.
  std::vector<std::unique_ptr<tbx::FileStream>> OpenFiles(int first, int count) {
    // Opening in index order also sets the order of use: the stream of the lowest index is the
    // first to be suspended. Calls within a test need separate index ranges, as a repeated index
    // would rewrite a file already open.
    std::vector<std::unique_ptr<tbx::FileStream>> streams;
    for (int i = first; i < first + count; ++i) {
      const std::string name = "f" + std::to_string(i) + ".txt";
      WriteAll(fs::path(mRoot) / name, std::to_string(i) + ":abcdefgh");
      streams.push_back(std::make_unique<tbx::FileStream>(name.c_str(), tbx::Read));
      // An ASSERT macro needs a function returning void, so a failed open is recorded here and the
      // stream is still returned.
      EXPECT_TRUE(streams.back()->IsOpened()) << name;
    }
    return streams;
  }

  // Members are built in this order and destroyed in reverse: the folder exists before it becomes
  // the working directory, and the globals are created inside it and go first. mRoot reads
  // mFolder, so it must stay below it.
  lanthorn::test::ScopedTempDir mFolder{"lanthorn-filestreammgr"};
  lanthorn::test::ScopedWorkingDirectory mWorkingDirectory{mFolder.path()};
  std::unique_ptr<tbx::Globals> mGlobals = std::make_unique<tbx::Globals>();
  const std::string mRoot = mFolder.path().string();
};

}  // namespace

TEST_F(FileStreamMgrTest, SuspendsTheLeastRecentlyUsedAndResumesItAtItsPosition) {
  auto streams = OpenFiles(0, 1);
  char bytes[3];
  // Takes "0:" and leaves the position at 2, so the read after the resume must begin at "a".
  ASSERT_EQ(streams[0]->Read(bytes, 2), 2);
  auto others = OpenFiles(1, 224);  // the 225th stream opened
  EXPECT_EQ(Mgr().GetActiveCount(), tbx::FileStreamMgr::kMaxActive);
  EXPECT_EQ(Mgr().GetInactiveCount(), 1u);
  EXPECT_EQ(streams[0]->GetState(), tbx::FileStream::STATE_SUSPENDED);
  EXPECT_TRUE(streams[0]->IsOpened());
  // "0:abcdefgh" has 10 bytes. Neither this call nor IsOpened may resume the stream, or the line
  // captured below would already have been printed.
  EXPECT_EQ(streams[0]->GetSize(), 10u);

  testing::internal::CaptureStdout();
  ASSERT_EQ(streams[0]->Read(bytes, 3), 3);
  // The swap leaves the counts as they were: one stream comes back and another is suspended for
  // it, so 224 and 1 hold before and after.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "A: 224, I: 1\n");
  EXPECT_EQ(std::string(bytes, 3), "abc");
  EXPECT_EQ(streams[0]->GetState(), tbx::FileStream::STATE_OPENED);
  EXPECT_EQ(others[0]->GetState(), tbx::FileStream::STATE_SUSPENDED);  // now the least recently used
  EXPECT_EQ(others[1]->GetState(), tbx::FileStream::STATE_OPENED);
}

TEST_F(FileStreamMgrTest, TheMostRecentlyUsedStreamIsNotSuspended) {
  auto streams = OpenFiles(0, 224);
  // With exactly 224 streams nothing is suspended yet. Tell moves stream 0 behind the other 223,
  // which makes stream 1 the oldest when the next one opens.
  EXPECT_EQ(streams[0]->Tell(), 0u);  // a use
  auto extra = OpenFiles(224, 1);
  EXPECT_EQ(streams[0]->GetState(), tbx::FileStream::STATE_OPENED);
  EXPECT_EQ(streams[1]->GetState(), tbx::FileStream::STATE_SUSPENDED);
  EXPECT_EQ(Mgr().GetActiveCount(), 224u);
}

// A resumed stream reopens without Truncate, Create or Append: what was
// written stays, and writing goes on at the saved position.
TEST_F(FileStreamMgrTest, ResumedWritersKeepTheirDataAndPosition) {
  // Truncating empties the ten digits at the open, so A and B are all that remains; the other two
  // cases overwrite 0 and 1. A resume that truncated again would lose the A, and one that appended
  // would put the B at the end.
  struct Case {
    const char* name;
    uint32_t flags;
    const char* expected;
  } cases[] = {
      {"truncating", tbx::Write | tbx::Create | tbx::Truncate, "AB"},
      {"appending", tbx::Write | tbx::Append, "AB23456789"},
      {"updating", tbx::Read | tbx::Write | tbx::Create, "AB23456789"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteAll(fs::path(mRoot) / "w.txt", "0123456789");
    {
      tbx::FileStream stream("w.txt", c.flags);
      ASSERT_TRUE(stream.IsOpened());
      // Append only sets the starting position, so after this seek the A lands on byte 0 in that
      // case too.
      ASSERT_TRUE(stream.Seek(0, 0));
      ASSERT_EQ(stream.Write("A", 1), 1);
      testing::internal::CaptureStdout();
      // Suspends the stream without opening 224 others; the next Write resumes it.
      Mgr().SuspendAll();
      EXPECT_EQ(stream.GetState(), tbx::FileStream::STATE_SUSPENDED);
      EXPECT_EQ(stream.Write("B", 1), 1);
      testing::internal::GetCapturedStdout();
      EXPECT_EQ(stream.Tell(), 2u);
    }
    EXPECT_EQ(ReadAll(fs::path(mRoot) / "w.txt"), c.expected);
  }
}

TEST_F(FileStreamMgrTest, ResumeNeverRecreatesAVanishedFile) {
  tbx::FileStream stream("gone.txt", tbx::Write | tbx::Create);
  ASSERT_TRUE(stream.IsOpened());
  Mgr().SuspendAll();
  // The stream is suspended and holds no handle, so the file is really gone. A reopen that still
  // carried Create would bring it back empty.
  fs::remove(fs::path(mRoot) / "gone.txt");
  testing::internal::CaptureStdout();
  EXPECT_EQ(stream.Write("x", 1), -1);  // the reopen fails (and asserts)
  testing::internal::GetCapturedStdout();
  EXPECT_FALSE(fs::exists(fs::path(mRoot) / "gone.txt"));
  stream.Close();
  EXPECT_FALSE(stream.IsOpened());
}

TEST_F(FileStreamMgrTest, ClosingASuspendedStreamLeavesItClosed) {
  auto streams = OpenFiles(0, 2);
  Mgr().SuspendAll();
  EXPECT_EQ(Mgr().GetInactiveCount(), 2u);
  streams[0]->Close();
  EXPECT_FALSE(streams[0]->IsOpened());
  // Close takes the stream off the suspended ones, 2 to 1, without reopening it first.
  EXPECT_EQ(Mgr().GetInactiveCount(), 1u);
  char byte;
  EXPECT_EQ(streams[0]->Read(&byte, 1), -1);  // touching it reopens nothing
  EXPECT_EQ(streams[0]->GetState(), tbx::FileStream::STATE_CLOSED);
  EXPECT_EQ(Mgr().GetActiveCount(), 0u);
}

TEST_F(FileStreamMgrTest, AfterSuspendAllEveryStreamContinuesWhereItWas) {
  auto streams = OpenFiles(0, 5);
  char bytes[2];
  // Indexes 0 to 4 have one digit, so two bytes are exactly the prefix, such as "3:", and the next
  // two are "ab" in each file.
  for (auto& stream : streams) ASSERT_EQ(stream->Read(bytes, 2), 2);
  Mgr().SuspendAll();
  EXPECT_EQ(Mgr().GetActiveCount(), 0u);
  EXPECT_EQ(Mgr().GetInactiveCount(), 5u);
  testing::internal::CaptureStdout();
  for (auto& stream : streams) {
    ASSERT_EQ(stream->Read(bytes, 2), 2);
    EXPECT_EQ(std::string(bytes, 2), "ab");
  }
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(Mgr().GetActiveCount(), 5u);
}

// The reader thread reads a stream that keeps being suspended by streams
// opened on the main thread: every request must still get its own bytes.
TEST_F(FileStreamMgrTest, AsyncReadsSurviveSuspensionPressure) {
  constexpr uint32_t kSize = 1 << 20;
  constexpr int kRequests = 48;
  constexpr uint32_t kRequestSize = 20000;
  std::string bytes(kSize, '\0');
  // The product alone repeats every 256 bytes; the quotient shifts it, so data from a wrong offset
  // shows. Byte 0 is 0, while byte 4096 is 1.
  for (uint32_t i = 0; i < kSize; ++i) bytes[i] = static_cast<char>((i * 13 + i / 4093) & 0xFF);
  WriteAll(fs::path(mRoot) / "big.bin", bytes);

  testing::internal::CaptureStdout();
  // Six of the 230 are suspended already, and opening the big stream suspends a seventh.
  auto streams = OpenFiles(0, 230);
  tbx::FileStream big("big.bin", tbx::Read);
  ASSERT_TRUE(big.IsOpened());

  struct Request {
    std::vector<char> buffer = std::vector<char>(kRequestSize);
    // -2 means that no callback has run yet, which differs from a failure (-1) and from a byte
    // count.
    std::atomic<int32_t> result{-2};
  };
  // Sized once and never grown: an atomic cannot be moved, and the requests' addresses are handed
  // to the reader thread.
  std::vector<Request> requests(kRequests);
  auto done = [](int32_t result, tbx::Stream*, void* userData) {
    static_cast<Request*>(userData)->result.store(result);
  };
  for (int i = 0; i < kRequests; ++i) {
    // Gives 0, 21011, 42022 and so on up to 987517 for the last request. The modulus keeps offset
    // plus size within the file, so a full read is expected each time.
    const uint32_t offset = static_cast<uint32_t>(i) * 21011u % (kSize - kRequestSize);
    ASSERT_TRUE(big.ReadASync(requests[i].buffer.data(), kRequestSize, offset, done, &requests[i]));
  }
  // Meanwhile every other stream is used in turn, each use forcing a
  // suspension; the big stream, used only by the reader, is often the victim.
  auto allDone = [&requests] {
    for (const Request& request : requests)
      if (request.result.load() == -2) return false;
    return true;
  };
  char byte;
  const uint64_t start = tbx::GetMilliseconds();
  // The offsets 0 to 7 lie within each small file. Going round 230 streams with 224 handles means
  // that the next one needed has already been suspended. The time limit is checked once per round.
  for (int round = 0; !allDone() && tbx::GetMilliseconds() - start < 2000; ++round)
    for (auto& stream : streams) stream->ReadAt(&byte, 1, static_cast<uint32_t>(round % 8));
  // The buffers may be compared only after the last callback, so this waits for whatever the loop
  // left unserved.
  ASSERT_TRUE(big.WaitASync(2000));
  testing::internal::GetCapturedStdout();

  for (int i = 0; i < kRequests; ++i) {
    SCOPED_TRACE(i);
    const uint32_t offset = static_cast<uint32_t>(i) * 21011u % (kSize - kRequestSize);
    ASSERT_EQ(requests[i].result.load(), static_cast<int32_t>(kRequestSize));
    EXPECT_EQ(std::string(requests[i].buffer.data(), kRequestSize), bytes.substr(offset, kRequestSize));
  }
}
