// The io layer's Fs: location roots, path resolution, alternate roots and data
// directories, directory operations, file copies, the data-tree copy and the
// asset manifest with its checksum side files.
#include "tbx/io/fs.h"

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "recordingLogOutput.h"
#include "tbx/debug/console.h"
#include "tbx/io/checksumRegistry.h"
#include "tbx/io/fileStream.h"
#include "tbx/io/paths.h"
#include "testSupport.h"

namespace stdfs = std::filesystem;
using lanthorn::test::ScopedEnv;
using lanthorn::test::ScopedTempDir;
using lanthorn::test::ScopedWorkingDirectory;
using testing::HasSubstr;

namespace {

// Makes the missing parent folders first, as ofstream does not. The stream is a temporary that
// closes at the end of its statement, so the bytes have been written out when this returns.
void WriteFile(const stdfs::path& path, const std::string& bytes) {
  stdfs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Reads a whole file through the stream under test. Failures come back as marker texts instead of
// assertions, so a test can expect "<not opened>" as an ordinary result.
std::string ReadStream(const char* path, uint32_t flags) {
  tbx::FileStream stream(path, flags | tbx::Read);
  if (!stream.IsOpened()) return "<not opened>";
  std::string bytes(stream.GetSize(), '\0');
  if (stream.Read(bytes.data(), static_cast<uint32_t>(bytes.size())) != static_cast<int32_t>(bytes.size()))
    return "<not read>";
  return bytes;
}

// True only if the stream opened and took every byte; a short write counts as a failure.
bool WriteStream(const char* path, uint32_t flags, const std::string& bytes) {
  tbx::FileStream stream(path, flags | tbx::Write | tbx::Create | tbx::Truncate);
  return stream.IsOpened() && stream.Write(bytes.data(), static_cast<uint32_t>(bytes.size())) ==
                                  static_cast<int32_t>(bytes.size());
}

// Turns console printing on and collects what reaches standard output.
class ConsoleCapture {
 public:
  // The console's former setting is kept in mWasEnabled so that the destructor can put it back.
  ConsoleCapture() : mWasEnabled(tbx::Console::SetEnabled(true)) { testing::internal::CaptureStdout(); }
  ~ConsoleCapture() {
    // Googletest allows one capture of standard output at a time. If the test never called Take(),
    // the capture is ended here, or the next test to start one would abort.
    if (!mTaken) testing::internal::GetCapturedStdout();
    tbx::Console::SetEnabled(mWasEnabled);
  }
  // Call it at most once: reading the captured text also ends the capture, and mTaken tells the
  // destructor so.
  std::string Take() {
    mTaken = true;
    return testing::internal::GetCapturedStdout();
  }

 private:
  bool mWasEnabled;
  bool mTaken = false;
};

// Each test gets a fresh folder and its own Fs. Constructing mFs registers it as the single
// instance, so the free functions in namespace tbx act on it, and tests may mix them with calls on
// mFs.
class FsTest : public testing::Test {
 protected:
  // Returns the resolved path as a string. The flags that Fs::Resolve returns, which may hold more
  // than the caller passed, go to resolvedFlags if it is given.
  std::string Resolve(const char* path, uint32_t flags, uint32_t* resolvedFlags = nullptr) {
    char buffer[2048];
    const uint32_t result = mFs.Resolve(path, flags, buffer, sizeof(buffer));
    if (resolvedFlags) *resolvedFlags = result;
    return buffer;
  }

  // Must stay declared before mRoot, whose initialiser reads it; members are initialised in the
  // order of their declaration.
  ScopedTempDir mDir{"lanthorn-fs"};
  const stdfs::path mRoot = mDir.path();
  tbx::Fs mFs;
};

}  // namespace

// Uses the suite Fs and not the fixture, whose own mFs would already be registered when the first
// check expects none.
TEST(Fs, RegistersItselfAsTheSingleInstance) {
  ASSERT_EQ(tbx::GetFs(), nullptr);
  {
    tbx::Fs first;
    EXPECT_EQ(tbx::GetFs(), &first);
    tbx_test::LogCapture capture;
    {
      tbx::Fs second;  // reported, then takes over
      EXPECT_EQ(tbx::GetFs(), &second);
      ASSERT_EQ(capture.Asserts().size(), 1u);
      EXPECT_THAT(capture.Asserts()[0].text, HasSubstr("sFs == 0"));
    }
    // Destroying the second instance clears the registration; it does not hand it back to the
    // first, although that one still exists.
    EXPECT_EQ(tbx::GetFs(), nullptr);
  }
  EXPECT_EQ(tbx::GetFs(), nullptr);
}

// The variable changes between the calls, so a result kept from the first call would fail the
// second. The name must also match in case.
TEST(Fs, DeveloperCheckReadsTheUserAtEveryCall) {
  {
    ScopedEnv user("USER", "tbxdev");
    EXPECT_TRUE(tbx::IsTbxDevelopper());
  }
  {
    ScopedEnv user("USER", "TBXDEV");
    EXPECT_FALSE(tbx::IsTbxDevelopper());
  }
  ScopedEnv user("USER", nullptr);
  EXPECT_FALSE(tbx::IsTbxDevelopper());
  EXPECT_FALSE(tbx::fs2::IsInit());
}

TEST_F(FsTest, EachLocationHasItsRoot) {
  mFs.SetRoot(tbx::LocationData, "data");
  mFs.SetRoot(tbx::LocationHome, "home");
  mFs.SetRoot(tbx::LocationTemp, "temp");
  mFs.SetRoot(tbx::Location3, "three");
  mFs.SetRoot(tbx::Location4, "four");
  // These two location values have no root of their own: setting one is ignored, and asking for
  // one gives the data root, as the last two cases show. "data" must therefore survive both calls.
  mFs.SetRoot(0x1400, "ignored");
  mFs.SetRoot(0x1C00, "ignored");
  const struct {
    uint32_t flags;
    const char* root;
  } cases[] = {
      {tbx::LocationData | tbx::Read, "data"},
      {tbx::LocationHome, "home"},
      {tbx::LocationTemp, "temp"},
      {tbx::Location3, "three"},
      {tbx::Location4, "four"},
      {0x1400, "data"},
      {0x1C00, "data"},
  };
  for (const auto& c : cases) EXPECT_STREQ(mFs.GetRoot(c.flags), c.root) << c.flags;
  EXPECT_STREQ(tbx::GetHomeDir(), "home");
  EXPECT_STREQ(tbx::GetTempDir(), "temp");
  // A null root means that none was given and leaves the current one in place.
  mFs.SetDataRootIfGiven(nullptr);
  EXPECT_STREQ(mFs.GetDataRoot(), "data");
}

TEST_F(FsTest, CurrentDirectoryLocationFollowsTheProcess) {
  ScopedWorkingDirectory keep(stdfs::current_path());
  // Setting this root changes the working directory of the whole process, not just a field of mFs.
  // That is why keep is created first, with the directory that was current before.
  mFs.SetRoot(tbx::LocationCwd, mRoot.string().c_str());
  EXPECT_EQ(stdfs::current_path(), mRoot);
  EXPECT_EQ(std::string(mFs.GetRoot(tbx::LocationCwd)), stdfs::current_path().string());
  EXPECT_EQ(std::string(tbx::GetCurrentDir()), stdfs::current_path().string());
}

TEST_F(FsTest, ResolvesPathsAsDocumented) {
  mFs.SetDataRoot(".");
  mFs.SetHomeRoot("/r/home");
  // Names a first path component, its replacement and a flag that is added to the result whenever
  // the replacement is used.
  ASSERT_TRUE(mFs.AddAlternateRoot("dlc", "/p/dlc", 0x20000));
  // For "/dlc/a/b.txt" the first component is replaced by "/p/dlc" and the location's root goes in
  // front: "." + "/p/dlc" + "/a/b.txt". The shorter "/dl" matches as well, as a beginning of
  // "dlc", but "/dlc" with nothing behind it does not. Absolute paths, drive paths and names such
  // as ".cache" get no root in front, a trailing separator is dropped, and an empty or null path
  // gives the root itself.
  const struct {
    const char* path;
    uint32_t flags;
    const char* expected;
  } cases[] = {
      {"textures/a.png", tbx::LocationData, "./textures/a.png"},
      {"./textures/a.png", tbx::LocationData, "./textures/a.png"},
      {".cache/x", tbx::LocationData, ".cache/x"},
      {"C:/games/x", tbx::LocationData, "C:/games/x"},
      {"textures\\a.png", tbx::LocationData, "./textures/a.png"},  // stored paths may use "\"
      {"dir/", tbx::LocationData, "./dir"},
      {"save.bin", tbx::LocationHome, "/r/home/save.bin"},
      {"/r/home/x", tbx::LocationHome, "/r/home/x"},
      {"/dlc/a/b.txt", tbx::LocationData, "./p/dlc/a/b.txt"},
      {"/dlc/a/b.txt", tbx::LocationHome, "/r/home/p/dlc/a/b.txt"},
      {"/dl/a/b.txt", tbx::LocationData, "./p/dlc/a/b.txt"},
      {"\\dlc\\a\\b.txt", tbx::LocationData, "./p/dlc/a/b.txt"},
      {"/x/a", tbx::LocationData, "/x/a"},
      {"/dlc", tbx::LocationData, "/dlc"},
      {"//a/b", tbx::LocationData, "//a/b"},  // an empty first component names no alternate root
      {"", tbx::LocationData, "."},
      {nullptr, tbx::LocationHome, "/r/home"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path ? c.path : "(null)");
    uint32_t flags = 0;
    EXPECT_EQ(Resolve(c.path, c.flags, &flags), c.expected);
    // Derives the expected flags from the expected path: where "p/dlc" appears, the alternate root
    // was used, and its 0x20000 must have been added to the caller's flags.
    const bool viaAlternateRoot = std::strstr(c.expected, "p/dlc") != nullptr;
    EXPECT_EQ(flags, c.flags | (viaAlternateRoot ? 0x20000u : 0u));
  }
}

// Resolution works on a root of its own: a root set meanwhile on another
// thread gives either the old or the new result, never a mix or freed bytes.
TEST_F(FsTest, ResolvingWhileAnotherThreadSetsTheRootSeesOneWholeRoot) {
  // Longer than any short-string buffer, so that each setting reallocates.
  const std::string first = "/first/root/of/the/home/location";
  const std::string second = "/second/and/rather/longer/root/of/the/home/location";
  mFs.SetHomeRoot(first.c_str());
  std::atomic<bool> done{false};
  std::thread setter([&] {
    // Starts with second at i = 0, since first is already set, and then alternates, so each call
    // really changes the root.
    for (int i = 0; i < 4000; ++i) mFs.SetRoot(tbx::LocationHome, (i % 2 ? first : second).c_str());
    done = true;
  });
  int mixed = 0;
  int resolved = 0;
  // The second condition guarantees at least one resolution even if the setter finishes before
  // this loop starts.
  while (!done || resolved == 0) {
    const std::string path = Resolve("save.bin", tbx::LocationHome);
    // Mixed results are counted and checked once after the join, so a failure gives one message
    // instead of thousands.
    if (path != first + "/save.bin" && path != second + "/save.bin") ++mixed;
    ++resolved;
  }
  // Has to come before any way out of the test: the thread uses locals of this function, and
  // destroying a std::thread that was not joined ends the process.
  setter.join();
  EXPECT_EQ(mixed, 0) << "of " << resolved;
}

TEST_F(FsTest, LowerCaseFlagLowersBeforeResolving) {
  mFs.SetDataRoot(".");
  // The setting is made through a free function and is not part of mFs, so the test turns it off
  // again below; otherwise later tests would resolve lowered paths.
  tbx::SetLowerCasePaths(true);
  EXPECT_TRUE(tbx::GetLowerCasePaths());
  EXPECT_EQ(Resolve("Data/Tex.PNG", tbx::LocationData), "./data/tex.png");
  EXPECT_EQ(Resolve("Data\\Tex.PNG", tbx::LocationData), "./data/tex.png");
  tbx::SetLowerCasePaths(false);
  EXPECT_EQ(Resolve("Data/Tex.PNG", tbx::LocationData), "./Data/Tex.PNG");
}

TEST_F(FsTest, ResolutionNeverWritesPastTheCallersBuffer) {
  mFs.SetHomeRoot("/a/fairly/long/home/root");
  const std::string expected = "/a/fairly/long/home/root/save.bin";
  // The expected path has 33 characters and needs 34 bytes with its terminator. The loop tries
  // each size from 1 byte up to that.
  for (size_t given = 1; given <= expected.size() + 1; ++given) {
    // The buffer is larger than the size passed on and filled with "#", so a byte written at or
    // after position given shows up as a changed mark.
    std::vector<char> buffer(64, '#');
    tbx_test::LogCapture quiet;
    mFs.Resolve("save.bin", tbx::LocationHome, buffer.data(), given);
    for (size_t i = given; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], '#') << "given " << given;
    // A path that does not fit gives an empty string, never a shortened path that might name
    // another file. Even 33 bytes are too few, because the terminator counts.
    EXPECT_EQ(std::string(buffer.data()), given == expected.size() + 1 ? expected : "");
  }
}

TEST_F(FsTest, AlternateRootsKeepTheirEntriesWhenOthersAreRemoved) {
  mFs.SetDataRoot(".");
  EXPECT_FALSE(mFs.RemoveAlternateRoot("none"));  // empty table
  ASSERT_TRUE(tbx::AddAlternateRoot("one", "/1", 0));
  ASSERT_TRUE(tbx::AddAlternateRoot("two", "/2", 0));
  ASSERT_TRUE(tbx::AddAlternateRoot("three", "/3", 0));
  // With entries in the table an unknown name still returns true and removes nothing, unlike the
  // empty table above. The result therefore does not tell whether the name was there.
  EXPECT_TRUE(tbx::RemoveAlternateRoot("unknown"));

  // "t" matches the first of two and three in table order.
  EXPECT_EQ(Resolve("/t/x", tbx::LocationData), "./2/x");
  // The last entry moves into the gap: one, two, three becomes three, two. The order of the table
  // can change with a removal, and with it the winner for a shortened name such as "t".
  EXPECT_TRUE(tbx::RemoveAlternateRoot("one"));
  EXPECT_EQ(Resolve("/t/x", tbx::LocationData), "./3/x");  // the former third entry is first now
  EXPECT_EQ(tbx::GetAlternateRoot("one"), nullptr);

  ASSERT_TRUE(mFs.AddAlternateRoot("four", "/4", 0));
  EXPECT_STREQ(tbx::GetAlternateRoot("two"), "/2");
  EXPECT_STREQ(tbx::GetAlternateRoot("three"), "/3");
  EXPECT_STREQ(tbx::GetAlternateRoot("four"), "/4");

  // Three entries are in the table here, three, two and four, so counting starts at 3 and fills
  // the remaining places exactly. One more is refused and leaves no trace.
  for (int i = 3; i < tbx::Fs::kMaxAlternateRoots; ++i)
    ASSERT_TRUE(mFs.AddAlternateRoot(("r" + std::to_string(i)).c_str(), "/r", 0));
  EXPECT_FALSE(mFs.AddAlternateRoot("overflow", "/o", 0));
  EXPECT_EQ(mFs.GetAlternateRoot("overflow"), nullptr);
}

// No Fs is created here: these directories belong to the process and not to an instance. An index
// outside 0 to 7 gives an empty string and no null pointer.
TEST(AlternateDataDirs, StartWithTheCurrentFolderAndRefuseBadRequests) {
  EXPECT_EQ(tbx::GetAlternateDataDirCount(), 8);
  EXPECT_STREQ(tbx::GetAlternateDataDir(0), ".");
  EXPECT_STREQ(tbx::GetAlternateDataDir(1), "");
  EXPECT_STREQ(tbx::GetAlternateDataDir(8), "");
  EXPECT_STREQ(tbx::GetAlternateDataDir(-1), "");

  tbx_test::LogCapture capture;
  tbx::SetAlternateDataDir(8, "x");
  tbx::SetAlternateDataDir(-1, "x");
  // A name of 64 characters is refused whole, not shortened, while 63 are accepted below. Each of
  // the three bad requests raises one assertion and changes nothing.
  tbx::SetAlternateDataDir(3, std::string(64, 'd').c_str());
  EXPECT_EQ(capture.Asserts().size(), 3u);
  EXPECT_STREQ(tbx::GetAlternateDataDir(3), "");

  tbx::SetAlternateDataDir(3, std::string(63, 'd').c_str());
  EXPECT_EQ(std::string(tbx::GetAlternateDataDir(3)), std::string(63, 'd'));
  // The slot is emptied again because it would otherwise stay set for tests that run later in the
  // same process.
  tbx::SetAlternateDataDir(3, "");

  // Switching the directories off makes the count 0, so loops over them do nothing; switching them
  // on again brings the eight slots back.
  tbx::SetAlternateDataDirsEnabled(false);
  EXPECT_FALSE(tbx::AreAlternateDataDirsEnabled());
  EXPECT_EQ(tbx::GetAlternateDataDirCount(), 0);
  tbx::SetAlternateDataDirsEnabled(true);
  EXPECT_EQ(tbx::GetAlternateDataDirCount(), 8);
}

TEST_F(FsTest, FilesAreWrittenAndReadBackThroughHomeAndTemp) {
  const stdfs::path home = mRoot / "home";
  const stdfs::path temp = mRoot / "temp";
  stdfs::create_directories(home);
  stdfs::create_directories(temp);
  mFs.SetHomeRoot(home.string().c_str());
  mFs.SetTempRoot(temp.string().c_str());

  ASSERT_TRUE(WriteStream("save.bin", tbx::LocationHome, "saved bytes"));
  ASSERT_TRUE(WriteStream("scratch.bin", tbx::LocationTemp, "scratch"));
  // Reads straight from disk first, to prove that each file went to the folder of its location.
  // Reading back through the stream alone would also succeed if both directions used the same
  // wrong folder.
  EXPECT_EQ(lanthorn::test::ReadAll(home / "save.bin"), "saved bytes");
  EXPECT_EQ(lanthorn::test::ReadAll(temp / "scratch.bin"), "scratch");
  EXPECT_EQ(ReadStream("save.bin", tbx::LocationHome), "saved bytes");
  EXPECT_EQ(ReadStream("scratch.bin", tbx::LocationTemp), "scratch");
  EXPECT_TRUE(tbx::FileExists("save.bin", tbx::LocationHome));
  EXPECT_FALSE(tbx::FileExists("save.bin", tbx::LocationTemp));
}

TEST_F(FsTest, DefaultRootsFollowTheXdgDataAndTemporaryFolders) {
  // The variables have to be set before SetUpDefaultRoots, which builds the roots from them: the
  // home root below XDG_DATA_HOME, and the temporary one below TMPDIR with the program and the
  // user in its name.
  ScopedEnv data("XDG_DATA_HOME", (mRoot / "xdg").string().c_str());
  ScopedEnv tmp("TMPDIR", (mRoot / "tmp").string().c_str());
  ScopedEnv user("USER", "alice");
  stdfs::create_directories(mRoot / "tmp");

  mFs.SetUpDefaultRoots("lanthorn", 0);
  EXPECT_STREQ(mFs.GetDataRoot(), ".");
  EXPECT_EQ(std::string(tbx::GetHomeDir()), (mRoot / "xdg" / "hollenby" / "lanthorn").string());
  EXPECT_EQ(std::string(tbx::GetTempDir()), (mRoot / "tmp" / "lanthorn-alice").string());
  // The test never made the "xdg" folder, so the set-up has to create the whole chain of missing
  // folders, not just the last one.
  EXPECT_TRUE(stdfs::is_directory(tbx::GetHomeDir()));
  EXPECT_TRUE(stdfs::is_directory(tbx::GetTempDir()));

  ASSERT_TRUE(WriteStream("properties.bin", tbx::LocationHome, "p"));
  EXPECT_EQ(ReadStream("properties.bin", tbx::LocationHome), "p");
  ASSERT_TRUE(WriteStream("t.bin", tbx::LocationTemp, "t"));
  EXPECT_EQ(ReadStream("t.bin", tbx::LocationTemp), "t");
}

TEST_F(FsTest, DefaultRootsFallBackToTheWorkingDirectoryWhenAsked) {
  ScopedWorkingDirectory cwd(mRoot);
  // Read back from the process instead of using mRoot, because the system may report the same
  // folder under another spelling, for instance with symbolic links resolved.
  const std::string here = stdfs::current_path().string();
  // These option bits place both roots below the working directory, as "home" and "tmp", and the
  // folders are created there.
  mFs.SetUpDefaultRoots("lanthorn", 2 | 4);
  EXPECT_EQ(std::string(tbx::GetHomeDir()), here + "/home");
  EXPECT_EQ(std::string(tbx::GetTempDir()), here + "/tmp");
  EXPECT_TRUE(stdfs::is_directory(mRoot / "home"));
  EXPECT_TRUE(stdfs::is_directory(mRoot / "tmp"));
}

TEST_F(FsTest, DefaultRootsWithoutProgramOrUsableUserName) {
  ScopedEnv data("XDG_DATA_HOME", (mRoot / "xdg").string().c_str());
  ScopedEnv tmp("TMPDIR", (mRoot / "t").string().c_str());
  {
    ScopedEnv user("USER", nullptr);
    // Without a program name a fixed one takes its place, so the roots never end directly in the
    // shared folders. Without a user the temporary folder has no "-" and no suffix.
    mFs.SetUpDefaultRoots(nullptr, 0);
    EXPECT_EQ(std::string(tbx::GetHomeDir()), (mRoot / "xdg" / "hollenby" / "UnknownAppName").string());
    EXPECT_EQ(std::string(tbx::GetTempDir()), (mRoot / "t" / "UnknownAppName").string());
  }
  // Joined as it is, this value would turn the one folder name into several components with ".."
  // among them, and the path would lead somewhere else. The user part is left out instead, as if
  // no user were set.
  ScopedEnv user("USER", "../../elsewhere");  // a name with "/" is no folder name
  mFs.SetUpDefaultRoots("lanthorn", 0);
  EXPECT_EQ(std::string(tbx::GetTempDir()), (mRoot / "t" / "lanthorn").string());
}

// MakeDir makes a single level and fails if the folder exists or its parent does not.
// RemoveDirContents empties a folder and keeps it; RemoveDir deletes it together with what is in
// it. Both return false when there is no such folder.
TEST_F(FsTest, DirectoryOperationsWorkInLocationsAndReportFailures) {
  mFs.SetHomeRoot(mRoot.string().c_str());
  EXPECT_TRUE(tbx::MakeDir("a", tbx::LocationHome));
  EXPECT_FALSE(tbx::MakeDir("a", tbx::LocationHome));  // exists already
  EXPECT_FALSE(mFs.MakeDir("missing/b", tbx::LocationHome));
  WriteFile(mRoot / "a" / "sub" / "f.txt", "f");
  EXPECT_TRUE(mFs.Exists("a/sub", tbx::LocationHome));
  EXPECT_TRUE(mFs.Exists("a/sub/f.txt", tbx::LocationHome));

  EXPECT_TRUE(mFs.RemoveDirContents("a", tbx::LocationHome));
  EXPECT_TRUE(stdfs::is_empty(mRoot / "a"));
  WriteFile(mRoot / "a" / "g.txt", "g");
  EXPECT_TRUE(mFs.RemoveDir("a", tbx::LocationHome));
  EXPECT_FALSE(stdfs::exists(mRoot / "a"));
  EXPECT_FALSE(mFs.RemoveDir("a", tbx::LocationHome));  // nothing left to remove
  EXPECT_FALSE(mFs.RemoveDirContents("a", tbx::LocationHome));

  WriteFile(mRoot / "file", "x");
  EXPECT_FALSE(mFs.RemoveDir("file", tbx::LocationHome));  // a file is not a folder
  EXPECT_TRUE(stdfs::exists(mRoot / "file"));
  EXPECT_TRUE(tbx::RemoveFile((mRoot / "file").string().c_str()));
  EXPECT_FALSE(tbx::RemoveFile((mRoot / "file").string().c_str()));
}

TEST_F(FsTest, CopiesFilesWholeAndNeverWipesTheDestinationOfAMissingSource) {
  mFs.SetHomeRoot(mRoot.string().c_str());
  std::string big(5000, '\0');
  // Multiplying by 7 and cutting to a byte runs through all 256 values, zero among them, before it
  // repeats. A copy that stopped at a zero byte or treated the data as text would differ.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  WriteFile(mRoot / "src.bin", big);
  WriteFile(mRoot / "keep.bin", "keep");

  EXPECT_TRUE(mFs.CopyFile("src.bin", tbx::LocationHome, "dst.bin", tbx::LocationHome));
  EXPECT_EQ(lanthorn::test::ReadAll(mRoot / "dst.bin"), big);
  // The source has to be opened before the destination is created or truncated. In the other order
  // keep.bin would already be empty when the missing source is noticed.
  EXPECT_FALSE(mFs.CopyFile("none.bin", tbx::LocationHome, "keep.bin", tbx::LocationHome));
  EXPECT_EQ(lanthorn::test::ReadAll(mRoot / "keep.bin"), "keep");
  // CopyFile does not make missing folders for the destination, and a folder as the source is
  // refused too.
  EXPECT_FALSE(mFs.CopyFile("src.bin", tbx::LocationHome, "no/folder/dst.bin", tbx::LocationHome));
  stdfs::create_directory(mRoot / "folder");
  EXPECT_FALSE(mFs.CopyFile("folder", tbx::LocationHome, "copy.bin", tbx::LocationHome));
}

TEST_F(FsTest, DataTreeIsCopiedFoldersFirstAndRemovedAgain) {
  const stdfs::path data = mRoot / "data";
  const stdfs::path copy = mRoot / "copy";
  WriteFile(data / "a.txt", "a");
  WriteFile(data / "sub" / "b.txt", "b");
  WriteFile(data / "sub" / "deeper" / "c.txt", "c");
  // The data root is "." and so means whatever the working directory is; the copy starts from
  // there. The target folder lies beside the data and not inside it, so the walk does not meet its
  // own output.
  ScopedWorkingDirectory cwd(data);
  mFs.SetDataRoot(".");
  mFs.SetRoot(tbx::Location4, copy.string().c_str());

  ConsoleCapture console;
  mFs.CopyDataTree();
  const std::string printed = console.Take();

  EXPECT_EQ(lanthorn::test::ReadAll(copy / "a.txt"), "a");
  EXPECT_EQ(lanthorn::test::ReadAll(copy / "sub" / "b.txt"), "b");
  EXPECT_EQ(lanthorn::test::ReadAll(copy / "sub" / "deeper" / "c.txt"), "c");
  EXPECT_THAT(printed, HasSubstr("dir: ./sub\n"));
  EXPECT_THAT(printed, HasSubstr("copy ./sub/deeper/c.txt from data to home\n"));
  // A folder must be made before a file is written into it, and the printed order shows this. If
  // the folder's line were missing, find would return npos, the largest value, and the comparison
  // would fail as well.
  EXPECT_LT(printed.find("dir: ./sub/deeper"), printed.find("copy ./sub/deeper/c.txt"));

  // Removes the copied tree together with its top folder and leaves the source alone.
  mFs.RemoveCopiedData();
  EXPECT_FALSE(stdfs::exists(copy));
  EXPECT_TRUE(stdfs::exists(data / "sub" / "deeper" / "c.txt"));
}

namespace {

// A manifest folder: stored files with scrambled headers, the manifest and its
// side files. Each test uses its own logical names: the manifest map and the
// checksum registry live as long as the process.
class ManifestTest : public FsTest {
 protected:
  // The data root is the absolute folder of the test, so a name that no manifest maps resolves to
  // a path below mRoot.
  void SetUp() override { mFs.SetDataRoot(mRoot.string().c_str()); }

  // Stored as written by the packing tool: the first four bytes scrambled.
  void WriteStored(const std::string& name, std::string plain) {
    // Adds one amount to each of the first four bytes, and the cast cuts the sum back to a byte,
    // so it wraps at 256. A file shorter than four bytes has just the bytes it holds changed.
    for (size_t i = 0; i < 4 && i < plain.size(); ++i)
      plain[i] = static_cast<char>(static_cast<uint8_t>(plain[i]) + tbx::kHeaderScrambleAmounts[i]);
    WriteFile(mRoot / name, plain);
  }

  std::string WriteManifest(const std::string& name, std::string records, uint8_t key,
                            const char* trailer = tbx::Fs::kManifestTrailer) {
    // The trailer goes on before the scrambling, so it is scrambled with the rest. A reader with
    // the wrong key does not get it back, which is how such a manifest can be told. Passing ""
    // makes a manifest without it.
    records += trailer;
    tbx::Fs::EncodeManifest(records, key);
    WriteFile(mRoot / name, records);
    return (mRoot / name).string();
  }

  // The checksum as decimal text, the form used in the manifest and in the side file. It is taken
  // over the plain bytes, before WriteStored scrambles the header.
  static std::string Crc(const std::string& bytes) {
    return std::to_string(tbx::Crc32(0, bytes.data(), bytes.size()));
  }
};

}  // namespace

TEST(ManifestScramble, DecodeUndoesEncode) {
  std::string bytes;
  for (int i = 0; i < 600; ++i) bytes += static_cast<char>(i * 31);
  std::string scrambled = bytes;
  tbx::Fs::EncodeManifest(scrambled, 0x5C);
  // Without this check, an encoder and a decoder that both did nothing would pass the round trip.
  EXPECT_NE(scrambled, bytes);
  tbx::Fs::DecodeManifest(scrambled, 0x5C);
  EXPECT_EQ(scrambled, bytes);
}

TEST_F(ManifestTest, ListedFilesOpenUnderTheirStoredNamesAndAreVerified) {
  const std::string good = "good asset bytes";
  const std::string bad = "bytes the manifest does not expect";
  WriteStored("s1.dat", good);
  WriteStored("s2.dat", bad);
  WriteFile(mRoot / "m1.bin.crc", "mf1/good.bin mf1\\bad.bin");
  // A record holds the stored name, the logical name and the checksum. s2.dat gets the checksum of
  // another text, so it must fail verification. The logical names may use either separator, and
  // bad.bin is listed with "\" but opened with "/".
  const std::string manifest = WriteManifest(
      "m1.bin", "s1.dat mf1/good.bin " + Crc(good) + "\ns2.dat mf1\\bad.bin " + Crc("something else") + "\n",
      0x21);

  ASSERT_TRUE(mFs.LoadManifest(manifest.c_str(), 0x21));
  uint32_t flags = 0;
  EXPECT_EQ(Resolve("mf1/good.bin", tbx::LocationData, &flags), (mRoot / "s1.dat").string());
  // The caller passed neither flag. The manifest adds both, so the stream knows that it must
  // restore the header and compare the checksum.
  EXPECT_EQ(flags, tbx::ScrambledHeader | tbx::VerifyChecksum);
  // The same file given with the data root in front must lead to the same stored file.
  EXPECT_EQ(Resolve((mRoot / "mf1/good.bin").string().c_str(), tbx::LocationData),
            (mRoot / "s1.dat").string());

  EXPECT_EQ(ReadStream("mf1/good.bin", tbx::LocationData), good);

  ConsoleCapture console;
  tbx::FileStream corrupted("mf1/bad.bin", tbx::Read);
  // The checksum is compared while opening, so a caller never receives bytes from a corrupted
  // file. The message gives the logical name and not the stored one.
  EXPECT_FALSE(corrupted.IsOpened());
  EXPECT_EQ(corrupted.GetLastError(), tbx::ErrorCorrupted);
  EXPECT_THAT(console.Take(), HasSubstr("Corrupted file : mf1/bad.bin"));
}

TEST_F(ManifestTest, ChecksumSideFilesGuardFilesOpenedForVerification) {
  WriteFile(mRoot / "crc2" / "listed.bin", "listed bytes");
  WriteFile(mRoot / "crc2" / "dyn.bin", "dynamic bytes");
  WriteFile(mRoot / "crc2" / "dynbad.bin", "dynamic bytes");
  // This side file lists a name without a checksum, while the one ending in ".dyn.crc" gives a
  // checksum with each name. Both are found by adding their ending to the manifest's path.
  WriteFile(mRoot / "m2.bin.crc", "crc2/listed.bin");
  WriteFile(mRoot / "m2.bin.dyn.crc",
            "crc2/dyn.bin " + Crc("dynamic bytes") + "\ncrc2\\dynbad.bin " + Crc("other") + "\n");
  // The manifest itself has no records, just the trailer, and that is enough for it to load.
  WriteManifest("m2.bin", "", 0x42);
  ASSERT_TRUE(mFs.LoadManifest((mRoot / "m2.bin").string().c_str(), 0x42));

  const uint32_t verify = tbx::VerifyChecksum;
  EXPECT_EQ(ReadStream("crc2/dyn.bin", verify), "dynamic bytes");
  EXPECT_EQ(ReadStream("crc2/listed.bin", 0), "listed bytes");  // not asked to verify
  ConsoleCapture console;
  // Verification was asked for, but no checksum is known for this name, so the file is refused
  // rather than opened unchecked. The second file is refused because its bytes do not match the
  // listed value.
  EXPECT_EQ(ReadStream("crc2/listed.bin", verify), "<not opened>");
  EXPECT_EQ(ReadStream("crc2/dynbad.bin", verify), "<not opened>");
  const std::string printed = console.Take();
  EXPECT_THAT(printed, HasSubstr("Corrupted file : crc2/listed.bin"));
  EXPECT_THAT(printed, HasSubstr("Corrupted file : crc2/dynbad.bin"));
}

TEST_F(ManifestTest, ForeignOrBrokenManifestsAreRejected) {
  WriteFile(mRoot / "m3.bin.crc", "mf3/kept.bin");
  const std::string wrongKey = WriteManifest("m3.bin", "s3.dat mf3/kept.bin 0\n", 0x10);
  const std::string noTrailer = WriteManifest("m3b.bin", "s3.dat mf3/other.bin 0\n", 0x10, "");
  WriteFile(mRoot / "short.bin", "@MF");
  stdfs::create_directory(mRoot / "folder.bin");
  // The cases are a wrong key, a missing trailer, a file too short to hold one, a missing file and
  // a folder in place of a file. Each must return false.
  const struct {
    std::string path;
    uint8_t key;
  } cases[] = {
      {wrongKey, 0x11},
      {noTrailer, 0x10},
      {(mRoot / "short.bin").string(), 0x10},
      {(mRoot / "missing.bin").string(), 0x10},
      {(mRoot / "folder.bin").string(), 0x10},
  };
  for (const auto& c : cases) EXPECT_FALSE(mFs.LoadManifest(c.path.c_str(), c.key)) << c.path;
  EXPECT_FALSE(mFs.LoadManifest(nullptr, 0));

  // A rejected manifest must not map any name, even if some of its records could be read: both
  // names still resolve to ordinary paths below the data root.
  EXPECT_EQ(Resolve("mf3/kept.bin", tbx::LocationData), (mRoot / "mf3/kept.bin").string());
  EXPECT_EQ(Resolve("mf3/other.bin", tbx::LocationData), (mRoot / "mf3/other.bin").string());
  EXPECT_TRUE(tbx::ChecksumRegistry::Contains("mf3/kept.bin"));  // side files stay loaded
}

TEST_F(ManifestTest, ReadingStopsAtTheFirstBadRecord) {
  const std::string manifest = WriteManifest(
      "m4.bin", "s4a.dat mf4/a.bin 1\ns4b.dat mf4/b.bin notanumber\ns4c.dat mf4/c.bin 3\n", 0x77);
  // Loading still returns true although the second record has no number as its checksum. The
  // record before it stays in force; the third is dropped although it is well formed, since
  // reading does not go on past the bad one.
  ASSERT_TRUE(mFs.LoadManifest(manifest.c_str(), 0x77));
  EXPECT_EQ(Resolve("mf4/a.bin", tbx::LocationData), (mRoot / "s4a.dat").string());
  EXPECT_EQ(Resolve("mf4/b.bin", tbx::LocationData), (mRoot / "mf4/b.bin").string());
  EXPECT_EQ(Resolve("mf4/c.bin", tbx::LocationData), (mRoot / "mf4/c.bin").string());
}
