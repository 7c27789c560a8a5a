// The virtual file system over its POSIX back end: search paths, root-relative
// paths, mount points, the back end's operations, io2 files with mapping and
// suspension, the file manager, the standard stream buffer and directory
// indexes with their file.
#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fileSystemTesting.h"
#include "profilerEvents.h"
#include "quietAsserts.h"
#include "recordingLogOutput.h"
#include "tbx/app/globals.h"
#include "tbx/core/thread.h"
#include "tbx/fs2/fileSystemPosix.h"
#include "tbx/fs2/indexData.h"
#include "tbx/io/fileStream.h"
#include "tbx/io/fs.h"
#include "tbx/io2/fileMgr.h"
#include "tbx/std/filebuf.h"
#include "testSupport.h"

namespace stdfs = std::filesystem;
using lanthorn::test::QuietAsserts;
using lanthorn::test::ReadAll;
using lanthorn::test::ScopedTempDir;
using lanthorn::test::WriteAll;
using tbx::intrusive_ptr;
using tbx::fs2::FileSystem;
using tbx::fs2::Path;

namespace {

// Creates the missing parent folders first, so a test can name a file in a folder that does not
// exist yet. A file already there gets the new bytes.
void Put(const stdfs::path& path, const std::string& bytes) {
  stdfs::create_directories(path.parent_path());
  WriteAll(path, bytes);
}

// Makes a single Read of up to 4096 bytes from the device's current position and moves that
// position on. A negative count becomes an empty string, so a failed read and an empty file look
// the same to the caller.
std::string ReadDevice(tbx::io2::Device& device) {
  std::string bytes(4096, '\0');
  const int64_t n = device.Read(bytes.data(), static_cast<int64_t>(bytes.size()));
  bytes.resize(n < 0 ? 0 : static_cast<size_t>(n));
  return bytes;
}

// Members are destroyed in reverse order, so mMade drops its search paths and file systems before
// mDir goes. Keep mDir declared first.
class Fs2 : public testing::Test {
 protected:
  // File systems rooted here go through mMade, so that search paths naming their own file system
  // are cleared when the test ends.
  intrusive_ptr<FileSystem> Posix(const stdfs::path& root) { return mMade.Posix(root); }
  // Gives a full system path below the test's folder. Tests pass a bare Path instead where the
  // name should be searched for or taken relative to the root.
  Path In(const char* relative) const { return Path((mDir.path() / relative).string()); }

  ScopedTempDir mDir;
  tbx_test::MadeFileSystems mMade;
};

TEST_F(Fs2, ThreadSearchPathsComeBeforeSharedOnes) {
  Put(mDir.path() / "shared/x.txt", "shared");
  Put(mDir.path() / "thread/x.txt", "thread");
  intrusive_ptr<FileSystem> fs = Posix(mDir.path());
  fs->GetSharedSearchPaths()->PushBack(tbx::fs2::MountPoint(In("shared"), fs.get()));
  // The same name is opened before and after the thread's path is added. The shared path was added
  // first, so the second result shows that the kind of list decides, not the order of adding.
  EXPECT_EQ(ReadDevice(*fs->Open(Path("x.txt"), 1)), "shared");
  fs->GetThreadSearchPaths()->PushBack(tbx::fs2::MountPoint(In("thread"), fs.get()));
  EXPECT_EQ(ReadDevice(*fs->Open(Path("x.txt"), 1)), "thread");
}

TEST_F(Fs2, WritesNeverSearchTheSearchPaths) {
  Put(mDir.path() / "shared/x.txt", "kept");
  stdfs::create_directories(mDir.path() / "work");
  // The working directory and the file system's root are the same folder, so a relative name that
  // skips the search paths lands in "work" whichever of the two it is resolved against.
  lanthorn::test::ScopedWorkingDirectory cwd(mDir.path() / "work");
  intrusive_ptr<FileSystem> fs = Posix(mDir.path() / "work");
  fs->GetSharedSearchPaths()->PushBack(tbx::fs2::MountPoint(In("shared"), fs.get()));
  intrusive_ptr<tbx::io2::File> file = fs->Open(Path("x.txt"), 2);
  ASSERT_TRUE(file);
  file->Write("new", 3);
  // Closes the file before its contents are read back from disk.
  file.reset();
  EXPECT_EQ(ReadAll(mDir.path() / "shared/x.txt"), "kept");
  EXPECT_EQ(ReadAll(mDir.path() / "work/x.txt"), "new");
}

TEST_F(Fs2, LocatesTheHolderThroughSearchPathsIndexesAndItself) {
  Put(mDir.path() / "one/x.txt", "x");
  Put(mDir.path() / "y.txt", "y");
  Put(mDir.path() / "elsewhere/pack/z.txt", "z");
  intrusive_ptr<FileSystem> fs = Posix(mDir.path());
  intrusive_ptr<FileSystem> other = Posix(mDir.path() / "elsewhere");
  // The search path is root-relative here, which is why the located path below is "one/x.txt" and
  // not a full path.
  fs->GetThreadSearchPaths()->PushBack(tbx::fs2::MountPoint(Path("one"), fs.get()));
  intrusive_ptr<tbx::fs2::IndexData> index(
      new tbx::fs2::IndexData(Path(), tbx::fs2::IndexData::kNames | tbx::fs2::IndexData::kParents |
                                          tbx::fs2::IndexData::kSources));
  // The entry z.txt names another file system as its source and "pack" as its folder there. Locate
  // must return that file system with "pack/z.txt", which is elsewhere/pack/z.txt on disk.
  index->AddFile(index->GetFlags(), 0, "z.txt", other.get(), Path("pack"));
  index->Finalize();
  fs->AddIndex(index);

  Path located;
  EXPECT_EQ(fs->Locate(Path("x.txt"), true, located).get(), fs.get());
  EXPECT_EQ(located.GetString(), "one/x.txt");
  // The thread's search paths left out.
  EXPECT_EQ(fs->Locate(Path("x.txt"), false, located).get(), nullptr);
  EXPECT_EQ(fs->Locate(Path("y.txt"), true, located).get(), fs.get());
  EXPECT_EQ(located.GetString(), "y.txt");
  // A full path comes back as it was given and is not shortened to the root-relative "y.txt".
  EXPECT_EQ(fs->Locate(In("y.txt"), true, located).get(), fs.get());
  EXPECT_EQ(located, In("y.txt"));
  // The index hands out its entry's source and source path.
  EXPECT_EQ(fs->Locate(Path("z.txt"), true, located).get(), other.get());
  EXPECT_EQ(located.GetString(), "pack/z.txt");
  EXPECT_EQ(fs->Locate(Path("missing.txt"), true, located).get(), nullptr);
}

TEST_F(Fs2, CanonicalPathsAreRootRelativeAfterTheSearchPaths) {
  Put(mDir.path() / "one/x.txt", "x");
  intrusive_ptr<FileSystem> fs = Posix(mDir.path());
  fs->GetSharedSearchPaths()->PushBack(tbx::fs2::MountPoint(Path("one"), fs.get()));
  // The name is found below the search path "one", so the canonical path includes that folder.
  EXPECT_EQ(fs->GetCanonicalPath(Path("x.txt")).GetString(), "one/x.txt");
  // Nothing is found for this name, so it is only normalised: "a/.." cancels out, although no
  // folder "a" exists.
  EXPECT_EQ(fs->GetCanonicalPath(Path("a/../missing.txt")).GetString(), "missing.txt");
  EXPECT_EQ(fs->GetCanonicalPath(In("one/../y.txt")).GetString(), "y.txt");
  // A name that no search path holds falls back to the root, and the result is a full path, unlike
  // the root-relative canonical ones above.
  EXPECT_EQ(fs->FindInSearchPaths(Path("missing.txt")), In("missing.txt"));
}

TEST_F(Fs2, FullSystemPathsNeverGoThroughSearchPaths) {
  // The leading slash is cut off where this is joined to "one", because std::filesystem discards
  // the left side when the right side is absolute, and the decoy file would then land on x.txt
  // itself.
  const std::string full = In("x.txt").GetString();
  // Where joining the search path "one" with the full path would lead.
  Put(mDir.path() / "one" / full.substr(1), "joined");
  Put(mDir.path() / "x.txt", "right");
  intrusive_ptr<FileSystem> fs = Posix(mDir.path());
  fs->GetThreadSearchPaths()->PushBack(tbx::fs2::MountPoint(Path("one"), fs.get()));
  EXPECT_EQ(ReadDevice(*fs->Open(In("x.txt"), 1)), "right");
  intrusive_ptr<FileSystem> holder;
  // The size tells the two files apart: "right" has 5 bytes, the decoy "joined" has 6.
  EXPECT_EQ(fs->GetStatus(In("x.txt"), holder).size, 5);
  EXPECT_EQ(fs->FindInSearchPaths(In("x.txt")), In("x.txt"));
}

TEST_F(Fs2, TheRootItselfIsTheEmptyRootRelativePath) {
  intrusive_ptr<FileSystem> fs = Posix(mDir.path());
  EXPECT_EQ(fs->GetStatusV(Path()).type, tbx::fs2::kTypeDirectory);
  EXPECT_TRUE(fs->IsDirectory(Path(mDir.path().string())));
}

TEST_F(Fs2, TracesBackEndCallsOnlyWhileTheStreamCategoryIsOn) {
  Put(mDir.path() / "x.txt", "hello");
  Put(mDir.path() / "sub/f.txt", "f");
  intrusive_ptr<FileSystem> fs = Posix(mDir.path());
  tbx::fs2::TraceCloseDir("");  // the first trace makes sure the category exists
  {
    // Records with the category switched off. The inner scope ends this recorder before the next
    // one is made, so the two never overlap.
    tbx_test::ProfilerEventRecorder off("tbx/Stream", false);
    ASSERT_TRUE(off.Found());
    fs->GetStatusV(Path("x.txt"));
    EXPECT_TRUE(off.Events().empty());
  }
  tbx_test::ProfilerEventRecorder events("tbx/Stream");
  // Index of the first event not yet handed out. The lambda below captures it by reference and
  // moves it to the end on each call, so each check sees just the events of the calls made since
  // the previous one.
  size_t seen = 0;
  // The events since the last call.
  auto next = [&] {
    std::vector<tbx_test::SeenEvent> all = events.Events();
    std::vector<std::string> lines;
    for (size_t i = seen; i < all.size(); ++i) lines.push_back(all[i].label + " | " + all[i].description);
    seen = all.size();
    return lines;
  };
  using Lines = std::vector<std::string>;
  fs->GetStatusV(Path("x.txt"));
  fs->GetStatusV(Path("missing"));
  EXPECT_EQ(next(), (Lines{"[tbx/fs2] Stat | x.txt: success", "[tbx/fs2] Stat | missing: failed"}));

  // Events of fs2 carry the path as the caller passed it, while the Open and Read events of io2
  // carry the full system path.
  const std::string osPath = In("x.txt").GetString();
  intrusive_ptr<tbx::io2::File> file = fs->OpenV(Path("x.txt"), 1);
  ASSERT_TRUE(file);
  EXPECT_EQ(next(), (Lines{"[tbx/io2] Open | " + osPath + ": success"}));
  char bytes[5];
  EXPECT_EQ(file->Read(bytes, 5), 5);
  EXPECT_EQ(next(), (Lines{"[tbx/io2] Read | " + osPath + ": read 5 bytes"}));
  file->Seek(0, 0);
  EXPECT_EQ(next(), (Lines{"[tbx/io2] Seek | "}));
  file.reset();
  EXPECT_EQ(next(), Lines{});  // closing traces nothing

  EXPECT_TRUE(fs->Move(Path("x.txt"), Path("y.txt")));
  EXPECT_TRUE(fs->Remove(Path("y.txt"), false));
  EXPECT_EQ(next(), (Lines{"[tbx/fs2] Move | x.txt -> y.txt: success", "[tbx/fs2] Remove | y.txt: success"}));

  intrusive_ptr<tbx::fs2::Dir> dir = fs->OpenDirV(Path("sub"), tbx::fs2::kDirFiles, 0);
  ASSERT_TRUE(dir);
  dir.reset();
  // Listing a folder may trace more than opening and closing, so only the presence of the OpenDir
  // event and the last place of the CloseDir event are checked.
  const Lines listing = next();
  EXPECT_NE(std::find(listing.begin(), listing.end(), "[tbx/fs2] OpenDir | sub: success"), listing.end());
  ASSERT_FALSE(listing.empty());
  EXPECT_EQ(listing.back(), "[tbx/fs2] CloseDir | sub");
}

TEST_F(Fs2, ClonesReadTheSameFileAtTheirOwnPositionAndNeverEmptyIt) {
  Put(mDir.path() / "digits.txt", "0123456789");
  intrusive_ptr<FileSystem> fs = Posix(mDir.path());
  intrusive_ptr<tbx::io2::File> file = fs->Open(In("digits.txt"), 1);
  ASSERT_TRUE(file);
  char four[4];
  ASSERT_EQ(file->Read(four, 4), 4);
  // Clone(true) starts at the source's position, here 4, and Clone(false) starts at 0. Each has a
  // position of its own: reading both to the end leaves the source at 4, as the later Tell shows.
  intrusive_ptr<tbx::io2::Device> kept = file->Clone(true);
  intrusive_ptr<tbx::io2::Device> fresh = file->Clone(false);
  ASSERT_TRUE(kept);
  ASSERT_TRUE(fresh);
  EXPECT_EQ(kept->Tell(), 4);
  EXPECT_EQ(ReadDevice(*kept), "456789");
  EXPECT_EQ(ReadDevice(*fresh), "0123456789");
  EXPECT_EQ(file->Tell(), 4);
  EXPECT_EQ(ReadDevice(*file), "456789");

  // A file made by a write-only open (which empties) keeps what it holds.
  intrusive_ptr<tbx::io2::File> written = fs->Open(In("made.txt"), 2);
  ASSERT_TRUE(written);
  written->Write("first", 5);
  // Mode 2 empties a file on opening, so a clone that simply repeated that open would lose
  // "first". The clone must also start at offset 5 for "+more" to follow it.
  intrusive_ptr<tbx::io2::Device> writer = written->Clone(true);
  ASSERT_TRUE(writer);
  writer->Write("+more", 5);
  writer.reset();
  written.reset();
  EXPECT_EQ(ReadAll(mDir.path() / "made.txt"), "first+more");

  // A closed file has nothing left to clone, and Clone answers with null.
  file->Close();
  EXPECT_FALSE(file->Clone(true));
}

TEST_F(Fs2, DeveloperAssertionFiresOnAFileStreamOnlyWhileFs2IsInitialised) {
  // The globals rotate their log file in the working directory.
  lanthorn::test::ScopedWorkingDirectory cwd(mDir.path());
  Put(mDir.path() / "f.txt", "f");
  tbx::Globals globals;
  tbx::SetGlobals(&globals);
  // The stream below opens "f.txt" by its location in the data folder, so the data root has to be
  // the test's folder.
  tbx::GetFs()->SetDataRoot(mDir.path().c_str());
  const int behaviour = tbx::GetAssertBehaviour();
  // Without a dialog, an assertion that fires goes to the log, where the capture finds it, and
  // does not hold up the run.
  tbx::SetAssertBehaviour(tbx::ASSERT_BEHAVIOUR_NO_DIALOG);
  const char* kCheck = "!(IsTbxDevelopper() && fs2::IsInit())";
  // Whether opening f.txt reported the check.
  auto reported = [&] {
    // Made anew on every call, so a report from an earlier call is not counted again.
    tbx_test::LogCapture capture;
    tbx::FileStream stream("f.txt", tbx::LocationData | tbx::Read);
    EXPECT_TRUE(stream.IsOpened());
    return capture.AssertLogged(kCheck);
  };
  {
    // The check needs both a developer and an initialised fs2. The three calls cover a developer
    // before Init, a developer after Init, and another user after Init; only the middle one may
    // report.
    lanthorn::test::ScopedEnv user("USER", "tbxdev");
    EXPECT_FALSE(reported());
    tbx::fs2::Init(Path(mDir.path().string()));
    EXPECT_TRUE(reported());
  }
  {
    lanthorn::test::ScopedEnv user("USER", "alice");
    EXPECT_FALSE(reported());
  }
  // Puts process-wide state back for the tests that follow. The checks above are EXPECTs, which do
  // not leave the test, so these lines run even after one has failed.
  tbx::fs2::Shutdown();
  tbx::SetAssertBehaviour(behaviour);
  tbx::SetGlobals(nullptr);
}

TEST(Fs2Paths, MakesPathsRootRelative) {
  intrusive_ptr<FileSystem> fs(new FileSystem(Path("C:/game")));
  EXPECT_EQ(fs->MakeRootRelative(Path("data/x.txt")).GetString(), "data/x.txt");
  // Normalising comes first: "C:/game/data/../y" is "C:/game/y", which is "y" below the root.
  EXPECT_EQ(fs->MakeRootRelative(Path("C:/game/data/../y")).GetString(), "y");
  // A path beside the root is reached by stepping up from it. One on another drive, as in the next
  // check, has no relative form and stays as it is.
  EXPECT_EQ(fs->MakeRootRelative(Path("C:/other/z")).GetString(), "../other/z");
  EXPECT_EQ(fs->MakeRootRelative(Path("D:/foo")).GetString(), "D:/foo");
}

TEST(Fs2Paths, LowerCasesUnlessBothDocumentsAndLibraryOccur) {
  intrusive_ptr<FileSystem> fs(new FileSystem());
  fs->SetLowerCasePaths(true);
  EXPECT_EQ(fs->PreprocessPath(Path("Data/Textures/A.PNG")).GetString(), "data/textures/a.png");
  EXPECT_EQ(fs->PreprocessPath(Path("Documents/Library/A.PNG")).GetString(), "Documents/Library/A.PNG");
  // One of the two names alone does not protect the path, so this is lower-cased like any other.
  EXPECT_EQ(fs->PreprocessPath(Path("Documents/A.PNG")).GetString(), "documents/a.png");
}

TEST_F(Fs2, RefusesDuplicateAliasesAndMissingTargets) {
  stdfs::create_directories(mDir.path() / "target");
  Put(mDir.path() / "target/f.txt", "f");
  intrusive_ptr<FileSystem> fs = Posix(mDir.path());
  QuietAsserts quiet;
  // The file system mounts one of its own folders under an alias. There is no folder "data" on
  // disk, so finding data/f.txt below proves that the alias was mapped to "target".
  EXPECT_TRUE(fs->AddMountPoint("data", fs.get(), In("target")));
  EXPECT_FALSE(fs->AddMountPoint("data", fs.get(), In("target")));
  EXPECT_FALSE(fs->AddMountPoint("other", fs.get(), In("missing")));
  EXPECT_EQ(fs->GetMountPoints().size(), 1u);
  EXPECT_TRUE(fs->Exists(Path("data/f.txt")));
  // The alias maps whole elements only.
  Path mapped;
  // "database" begins with the letters of the alias "data" but is a different path element, so a
  // plain prefix comparison would wrongly match here.
  EXPECT_EQ(fs->FindMountPoint(Path("database/f.txt"), mapped), nullptr);
}

TEST(Fs2Time, ConvertsBetweenUnixSecondsAndFileTime) {
  // File time counts steps of 100 nanoseconds from 1601 and Unix time counts seconds from 1970.
  // The epochs lie 11644473600 seconds apart, which times 10000000 gives this value for Unix time
  // 0.
  EXPECT_EQ(tbx::fs2::ConvertTime(0, 1, 2), 116444736000000000LL);
  EXPECT_EQ(tbx::fs2::ConvertTime(116444736000000000LL, 2, 1), 0);
  // Equal source and target formats return the value untouched, with no epoch shift.
  EXPECT_EQ(tbx::fs2::ConvertTime(5, 2, 2), 5);
}

TEST(Fs2Base, MkdirIsNotSupported) {
  intrusive_ptr<FileSystem> fs(new FileSystem());
  EXPECT_FALSE(fs->Mkdir(Path("a")));
  const tbx::fs2::LastError error = fs->GetLastError();
  EXPECT_EQ(error.code, 2);
  EXPECT_STREQ(error.operation, "tbx::fs2::FileSystem::Mkdir");
  // No text was recorded beyond the operation, so the message is the operation's name alone.
  EXPECT_EQ(error.GetMessage(), "tbx::fs2::FileSystem::Mkdir");
}

TEST_F(Fs2, OpenTempNamesArePrefixSixteenLettersAndSuffix) {
  // Points the temporary folder at the test's own, so the file made below does not stay behind in
  // the system's.
  lanthorn::test::ScopedEnv tmp("TMPDIR", mDir.path().c_str());
  intrusive_ptr<FileSystem> fs = Posix(mDir.path());
  intrusive_ptr<tbx::io2::File> file = fs->OpenTemp(3, "pre_", ".tmp");
  ASSERT_TRUE(file);
  const std::string name = Path(file->GetPath()).GetFilename().GetString();
  // The name has 4 + 16 + 4 = 24 characters, so the suffix begins at index 20.
  ASSERT_EQ(name.size(), 4u + 16u + 4u);
  EXPECT_EQ(name.substr(0, 4), "pre_");
  EXPECT_EQ(name.substr(20), ".tmp");
  const std::string alphabet = "_0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  EXPECT_EQ(name.substr(4, 16).find_first_not_of(alphabet), std::string::npos);
}

// A back end whose every name exists: OpenTemp finds no free name.
class EverythingExists : public FileSystem {
 public:
  tbx::fs2::FileStatus GetStatusV(const Path&) override {
    tbx::fs2::FileStatus status;
    status.type = tbx::fs2::kTypeRegular;
    return status;
  }
};

// Each name tried looks taken, so without a limit on the number of tries this call would never
// return.
TEST(Fs2Base, OpenTempGivesUpAfterAHundredNames) {
  intrusive_ptr<FileSystem> fs(new EverythingExists());
  EXPECT_FALSE(fs->OpenTemp(3, "p", "s"));
}

// A back end that counts its ends.
class CountedEnd : public FileSystem {
 public:
  explicit CountedEnd(std::atomic<int>& ended) : mEnded(ended) {}
  ~CountedEnd() override { ++mEnded; }

 private:
  std::atomic<int>& mEnded;
};

// Thread search paths that name their own file system hold the last
// references when the thread ends: its end releases them, and each file
// system that ends then forgets its records in the same per-thread state.
TEST(Fs2Base, AThreadsEndReleasesFileSystemsHeldOnlyByItsSearchPaths) {
  std::atomic<int> ended{0};
  struct Body : tbx::ThreadRunnable {
    explicit Body(std::atomic<int>& count) : ended(count) {}
    void Run() override {
      for (int i = 0; i < 3; ++i) {
        // This local reference goes at the end of each round. The search path pushed below then
        // holds the only one left, so the three file systems live on until the thread ends.
        intrusive_ptr<FileSystem> fs(new CountedEnd(ended));
        fs->GetThreadSearchPaths()->PushBack(tbx::fs2::MountPoint(fs.get()));
        // Gives each file system an error record in the thread's state, so that its destructor has
        // something to forget while that state is itself being torn down.
        fs->SetLastError(1, tbx::fs2::GetGenericCategory(), "kept");
      }
    }
    std::atomic<int>& ended;
  } body(ended);
  tbx::Thread thread;
  ASSERT_TRUE(thread.Start(&body, 0));
  thread.Join();
  // Read only after Join, since the releases happen as the thread ends and not while Run is
  // executing.
  EXPECT_EQ(ended.load(), 3);
}

// ---------------------------------------------------------------------------
// io2

TEST_F(Fs2, MapsAlignedViewsAndUnmapsOnce) {
  Put(mDir.path() / "m.bin", std::string(100, 'x') + "0123456789");
  intrusive_ptr<FileSystem> fs = Posix(mDir.path());
  intrusive_ptr<tbx::io2::File> file = fs->Open(In("m.bin"), 1);
  ASSERT_TRUE(file);
  // The system maps files from page boundaries only, and 100 is not one. The view must therefore
  // start earlier, with the returned pointer set forward to byte 100, and Unmap has to find the
  // real start from that pointer.
  char* view = static_cast<char*>(file->Map(100, 10));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(std::string(view, 10), "0123456789");
  // A read-only view is private: writing into it never reaches the file.
  view[0] = 'Z';
  EXPECT_TRUE(file->Unmap(view));
  // The first Unmap has forgotten the view, so the same pointer is refused and not unmapped twice.
  EXPECT_FALSE(file->Unmap(view));
  EXPECT_EQ(ReadAll(mDir.path() / "m.bin").substr(100), "0123456789");
  // Views past the end are refused.
  EXPECT_EQ(file->Map(100, 4096), nullptr);
  // Once mapped, never suspended.
  EXPECT_FALSE(file->Suspend());
}

TEST(Io2Modes, LooksUpTheTable) {
  EXPECT_EQ(tbx::io2::ModeFromStdOpenMode(0x21), 0x01u);
  EXPECT_STREQ(tbx::io2::StringFromStdOpenMode(0x06), "w");
  EXPECT_EQ(tbx::io2::ModeFromStdOpenMode(0x40), 0u);
  EXPECT_EQ(tbx::io2::ModeFromStdOpenMode(0), 0x11u);
  EXPECT_STREQ(tbx::io2::StringFromMode(0x12), "w");
  // Values already on a boundary, 0 included, stay put. 17 goes up to 32 and down to 16.
  EXPECT_EQ(tbx::io2::AlignUp(0, 16), 0u);
  EXPECT_EQ(tbx::io2::AlignUp(17, 16), 32u);
  EXPECT_EQ(tbx::io2::AlignDown(17, 16), 16u);
}

TEST_F(Fs2, OpenModesOnDisk) {
  Put(mDir.path() / "full.txt", "content");
  intrusive_ptr<FileSystem> fs = Posix(mDir.path());
  // The returned file is a temporary, closed at the end of the statement, so the next line reads
  // the finished result. Opening with mode 2 is enough to empty it, with no write.
  EXPECT_TRUE(fs->Open(In("full.txt"), 2));
  EXPECT_EQ(ReadAll(mDir.path() / "full.txt"), "");
  EXPECT_FALSE(fs->Open(In("missing.txt"), 1));
  // Mode 3 does not create a missing file, unlike mode 2.
  EXPECT_FALSE(fs->Open(In("missing.txt"), 3));
  Put(mDir.path() / "full.txt", "content");
  // Adding 8 makes a read-write open empty the file.
  EXPECT_TRUE(fs->Open(In("full.txt"), 3 | 8));
  EXPECT_EQ(ReadAll(mDir.path() / "full.txt"), "");
}

TEST_F(Fs2, PeeksWithoutMovingAndTellsASuspendedFileWithoutReopening) {
  Put(mDir.path() / "p.txt", "0123456789abcdefgh");
  intrusive_ptr<FileSystem> fs = Posix(mDir.path());
  intrusive_ptr<tbx::io2::File> file = fs->Open(In("p.txt"), 1);
  ASSERT_TRUE(file->Seek(10, 0));
  char four[4];
  EXPECT_EQ(file->Peek(four, 4), 4);
  EXPECT_EQ(std::string(four, 4), "abcd");
  EXPECT_EQ(file->Tell(), 10);
  ASSERT_TRUE(file->Suspend());
  // Tell answers from the remembered position, and the file is still suspended afterwards.
  EXPECT_EQ(file->Tell(), 10);
  EXPECT_TRUE(file->IsSuspended());
  // Reading reopens the file and must return to offset 10 first: of the 18 bytes, the last 8
  // remain.
  EXPECT_EQ(ReadDevice(*file), "abcdefgh");
  EXPECT_FALSE(file->IsSuspended());
  EXPECT_TRUE(file->Seek(0, 2));
  EXPECT_TRUE(file->IsEOF());
}

TEST_F(Fs2, ResumeNeverEmptiesAWrittenFile) {
  intrusive_ptr<FileSystem> fs = Posix(mDir.path());
  intrusive_ptr<tbx::io2::File> file = fs->Open(In("w.txt"), 2);
  ASSERT_EQ(file->Write("first", 5), 5);
  ASSERT_TRUE(file->Suspend());
  // Writing resumes the file. Reopening it with the original mode 2 would empty it, and starting
  // at offset 0 would overwrite "first"; both would show in the 12 bytes expected below.
  ASSERT_EQ(file->Write("+second", 7), 7);
  file.reset();
  EXPECT_EQ(ReadAll(mDir.path() / "w.txt"), "first+second");
}

TEST_F(Fs2, ReportsTheCaseOfASingleCaseInsensitiveMatch) {
  Put(mDir.path() / "data/foo.txt", "foo");
  intrusive_ptr<FileSystem> fs = Posix(mDir.path());
  tbx::fs2::SetOptions(2);
  testing::internal::CaptureStdout();
  intrusive_ptr<tbx::io2::File> file = fs->Open(In("data/Foo.txt"), 1);
  const std::string report = testing::internal::GetCapturedStdout();
  // The option is process-wide, so it is reset before the ASSERT below, which may leave the test
  // early. The output capture is ended before that for the same reason.
  tbx::fs2::SetOptions(0);
  ASSERT_TRUE(file);
  EXPECT_EQ(ReadDevice(*file), "foo");
  const std::string requested = In("data/Foo.txt").GetString();
  const std::string actual = In("data/foo.txt").GetString();
  // The report's caret line starts with two spaces, and the path above it with one quote.
  // "Foo.txt" has 7 characters, so its 'F' stands in column 1 + size - 7 = size - 6, which is
  // index size - 8 after the two spaces.
  std::string carets(requested.size() - 1, ' ');
  carets[requested.size() - 8] = '^';  // under the 'F'
  EXPECT_EQ(report, "wrong case opening file. normalized file is different from original:\n\"" + requested +
                        "\"\n\"" + actual + "\"\n  " + carets + "\n");
  // Two matches: no guess.
  Put(mDir.path() / "data/FOO.txt", "FOO");
  EXPECT_FALSE(fs->Open(In("data/fOo.txt"), 1));
}

// The file manager is shared by the whole process, so the limit a test sets is put back
// afterwards.
class FileMgrLimit : public Fs2 {
 protected:
  void SetUp() override { mPrevious = tbx::io2::FileMgr::Get().GetMaxActive(); }
  void TearDown() override { tbx::io2::FileMgr::Get().SetMaxActive(mPrevious); }
  int32_t mPrevious = 20;
};

TEST_F(FileMgrLimit, KeepsTwentyActiveAndResumesOnUse) {
  intrusive_ptr<FileSystem> fs = Posix(mDir.path());
  tbx::io2::FileMgr& mgr = tbx::io2::FileMgr::Get();
  mgr.SetMaxActive(20);
  const int32_t before = mgr.GetActiveCount();
  // The counts below are exact, so a file left open elsewhere would shift them all.
  ASSERT_EQ(before, 0) << "files of other tests are still open";
  std::vector<intrusive_ptr<tbx::io2::File>> files;
  // One file more than the limit: opening f20 suspends f0, the one unused for longest.
  for (int i = 0; i < 21; ++i) {
    const std::string name = "f" + std::to_string(i);
    Put(mDir.path() / name, name);
    files.push_back(fs->Open(In(name.c_str()), 1));
  }
  EXPECT_EQ(mgr.GetActiveCount(), 20);
  EXPECT_TRUE(files[0]->IsSuspended());
  // Reading f0 resumes it, and f1, now the longest unused, is suspended to make room.
  EXPECT_EQ(ReadDevice(*files[0]), "f0");
  EXPECT_FALSE(files[0]->IsSuspended());
  EXPECT_TRUE(files[1]->IsSuspended());
  mgr.Reserve(5);
  EXPECT_EQ(mgr.GetActiveCount(), 20);  // 15 files + 5 reserved
  mgr.Unreserve(5);
  // A mapped file stays active whatever the limit.
  ASSERT_NE(files[0]->Map(0, 2), nullptr);
  // With limit 0 the other files are all suspended. f0 is kept by its mapping, so one remains
  // active.
  mgr.SetMaxActive(0);
  EXPECT_FALSE(files[0]->IsSuspended());
  EXPECT_EQ(mgr.GetActiveCount(), 1);
  // Limit 0: activating a file does not suspend it again on its way in.
  EXPECT_EQ(ReadDevice(*files[5]), "f5");
}

// ---------------------------------------------------------------------------
// Back end

TEST_F(Fs2, MkdirMakesMissingParentsAndRefusesExistingFolders) {
  stdfs::create_directories(mDir.path() / "a");
  intrusive_ptr<FileSystem> fs = Posix(mDir.path());
  // Only "a" exists beforehand; "b" and "c" are both made by this one call.
  EXPECT_TRUE(fs->Mkdir(In("a/b/c")));
  EXPECT_EQ(fs->GetLastError().code, 0);
  EXPECT_TRUE(stdfs::is_directory(mDir.path() / "a/b/c"));
  EXPECT_FALSE(fs->Mkdir(In("a/b")));
  EXPECT_EQ(fs->GetLastError().code, EEXIST);
  EXPECT_FALSE(fs->Mkdir(Path()));
}

TEST_F(Fs2, RemovesFoldersOnlyWithRecursionAndNeverFollowsLinks) {
  Put(mDir.path() / "d/e/f.txt", "f");
  Put(mDir.path() / "keep/k.txt", "k");
  // The link sits inside the folder to be removed and points outside it. Recursive removal must
  // delete the link itself; following it would take keep/k.txt along.
  stdfs::create_directory_symlink(mDir.path() / "keep", mDir.path() / "d/link");
  intrusive_ptr<FileSystem> fs = Posix(mDir.path());
  EXPECT_FALSE(fs->Remove(In("d"), false));
  EXPECT_TRUE(fs->Remove(In("d"), true));
  EXPECT_FALSE(stdfs::exists(mDir.path() / "d"));
  EXPECT_EQ(ReadAll(mDir.path() / "keep/k.txt"), "k");
  EXPECT_FALSE(fs->Remove(In("nothing"), false));
  // ToGeneric turns the system's own error code into a generic one, which is 1 for a missing file.
  EXPECT_EQ(fs->GetLastError().ToGeneric(), 1);
}

TEST_F(Fs2, CopiesOverFilesButNotOntoFolders) {
  Put(mDir.path() / "a.txt", "new");
  Put(mDir.path() / "b.txt", "old");
  Put(mDir.path() / "src/x/y.txt", "y");
  stdfs::create_directories(mDir.path() / "dst");
  intrusive_ptr<FileSystem> fs = Posix(mDir.path());
  EXPECT_TRUE(fs->Copy(In("a.txt"), In("b.txt"), false));
  EXPECT_EQ(ReadAll(mDir.path() / "b.txt"), "new");
  // An existing target folder is refused even when empty and with recursion on, and nothing is
  // copied into it. The same copy to a name not yet taken succeeds below.
  EXPECT_FALSE(fs->Copy(In("src"), In("dst"), true));
  EXPECT_FALSE(stdfs::exists(mDir.path() / "dst/x"));
  EXPECT_TRUE(fs->Copy(In("src"), In("copy"), true));
  EXPECT_EQ(ReadAll(mDir.path() / "copy/x/y.txt"), "y");
}

TEST_F(Fs2, MoveNeverReplaces) {
  Put(mDir.path() / "a.txt", "a");
  Put(mDir.path() / "b.txt", "b");
  intrusive_ptr<FileSystem> fs = Posix(mDir.path());
  // The POSIX rename call replaces an existing target file without complaint, so the refusal has
  // to come from Move.
  EXPECT_FALSE(fs->Move(In("a.txt"), In("b.txt")));
  EXPECT_EQ(ReadAll(mDir.path() / "b.txt"), "b");
  EXPECT_TRUE(fs->Move(In("a.txt"), In("c.txt")));
}

// Collects into a set because folders are listed in no fixed order. A null Dir gives an empty set,
// just like an empty folder, and a name listed twice shows up once.
std::set<std::string> Names(intrusive_ptr<tbx::fs2::Dir> dir) {
  std::set<std::string> names;
  while (dir && dir->IsValid()) {
    names.insert(dir->GetEntry()->name);
    dir->Advance();
  }
  return names;
}

TEST_F(Fs2, ListsDotsOnlyWhenAsked) {
  Put(mDir.path() / "l/f.txt", "f");
  intrusive_ptr<FileSystem> fs = Posix(mDir.path());
  EXPECT_EQ(Names(fs->OpenDir(In("l"), 3)), (std::set<std::string>{"f.txt"}));
  // The same flags as above, 3, with 0x6000 added to let "." and ".." through.
  EXPECT_EQ(Names(fs->OpenDir(In("l"), 0x6003)), (std::set<std::string>{".", "..", "f.txt"}));
}

TEST_F(Fs2, ListsRecursivelyAndMergedOverSearchPaths) {
  Put(mDir.path() / "r/a/b.txt", "b");
  Put(mDir.path() / "r/c.txt", "c");
  Put(mDir.path() / "one/dir/x.txt", "x");
  Put(mDir.path() / "two/dir/y.txt", "y");
  // This search path has no "dir" below it and comes first, so the merged listing must pass over
  // it and go on to the next ones.
  stdfs::create_directories(mDir.path() / "zero");
  intrusive_ptr<FileSystem> fs = Posix(mDir.path());
  std::vector<tbx::fs2::DirEntry> folders;
  std::vector<tbx::fs2::DirEntry> files;
  fs->ListDirectory(In("r"), 3 | 16, folders, files);
  std::set<std::string> names;
  // Folders are marked with '+', so that one set can check both lists and which of them each name
  // came from.
  for (const auto& e : folders) names.insert(std::string("+") + e.name);
  for (const auto& e : files) names.insert(e.name);
  EXPECT_EQ(names, (std::set<std::string>{"+a", "a/b.txt", "c.txt"}));
  auto shared = fs->GetSharedSearchPaths();
  shared->PushBack(tbx::fs2::MountPoint(In("zero"), fs.get()));
  shared->PushBack(tbx::fs2::MountPoint(In("one"), fs.get()));
  shared->PushBack(tbx::fs2::MountPoint(In("two"), fs.get()));
  // Lets go of the search paths before OpenDir goes through them.
  shared.reset();
  // Merged entries carry the requested folder in their names, hence "dir/x.txt" and not "x.txt".
  EXPECT_EQ(Names(fs->OpenDir(Path("dir"), 2 | 32)), (std::set<std::string>{"dir/x.txt", "dir/y.txt"}));
}

TEST(Fs2Locations, ProgramNameStopsBeforeTheFirstExe) {
  // The name is cut at the first ".exe" and not at the last, so "tool.exe.bak.exe" gives "tool".
  EXPECT_EQ(tbx::fs2::GetProgramName(Path("D:/tools/tool.exe.bak.exe")), "tool");
  EXPECT_EQ(tbx::fs2::GetProgramName(Path("/usr/bin/tbx_tests")), "tbx_tests");
  // Fixes the data folder, so the result does not depend on the home folder of whoever runs the
  // test.
  lanthorn::test::ScopedEnv data("XDG_DATA_HOME", "/data/home");
  EXPECT_EQ(tbx::fs2::GetAppDataRoot().GetString(), "/data/home/hollenby/tbx_tests");
}

TEST_F(Fs2, InitInstallsTheGlobalFileSystemOnce) {
  // Changes nothing on entry. It is here for its end, which restores the working directory that
  // Init moves to the given root.
  lanthorn::test::ScopedWorkingDirectory cwd(stdfs::current_path());
  tbx_test::LogCapture capture;
  EXPECT_FALSE(tbx::fs2::IsInit());
  tbx::fs2::Init(Path(mDir.path().string()));
  EXPECT_TRUE(tbx::fs2::IsInit());
  EXPECT_EQ(stdfs::current_path(), mDir.path());
  // A second Init is ignored apart from one log record: the working directory stays at the first
  // root.
  tbx::fs2::Init(Path("/"));
  EXPECT_EQ(stdfs::current_path(), mDir.path());
  const auto records = capture.Output().RecordsOn("fs2");
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].text, "fs2 is already initialized\n");
  EXPECT_EQ(records[0].level, 1);

  // The file streams' road through fs2.
  std::stringstream out;
  // A missing file gives -1 and an empty one 0, so callers can tell them apart. Otherwise the
  // result is the byte count, 10 for "round trip".
  EXPECT_EQ(tbx::LoadFile("missing.txt", 0x1800, out), -1);
  Put(mDir.path() / "empty.txt", "");
  EXPECT_EQ(tbx::LoadFile("empty.txt", 0x1800, out), 0);
  EXPECT_EQ(tbx::SaveFile("saved.txt", 0x1800, "round trip"), 10);
  std::stringstream back;
  EXPECT_EQ(tbx::LoadFile("saved.txt", 0x1800, back), 10);
  EXPECT_EQ(back.str(), "round trip");
  // Loading must work with read permission alone, so it may not ask for write access when it opens
  // the file.
  stdfs::permissions(mDir.path() / "saved.txt", stdfs::perms::owner_read);
  std::stringstream readOnly;
  EXPECT_EQ(tbx::LoadFile("saved.txt", 0x1800, readOnly), 10);

  // Other tests expect fs2 to be uninitialised when they begin, so the global file system may not
  // outlive this one.
  tbx::fs2::Shutdown();
  EXPECT_FALSE(tbx::fs2::IsInit());
}

// ---------------------------------------------------------------------------
// Stream buffer

TEST_F(Fs2, StreamBufferReadsBlocksAndCharacters) {
  // The byte 0xFF held in a signed char is -1, the value of EOF. The first get must return 255, or
  // the stream would seem to end at once.
  Put(mDir.path() / "ff.bin", std::string(1, '\xFF') + std::string(599, 'a'));
  intrusive_ptr<FileSystem> fs = Posix(mDir.path());
  {
    tbx::FileIStream in(fs.get(), In("ff.bin").c_str(), std::ios_base::in | std::ios_base::binary);
    EXPECT_EQ(in.get(), 255);
  }
  {
    tbx::FileIStream in(fs.get(), In("ff.bin").c_str(), std::ios_base::in | std::ios_base::binary);
    std::string buffer(1000, '\0');
    // Asks for more than the 600 bytes there are: the short count is kept in gcount, and both eof
    // and fail are set.
    in.read(buffer.data(), 1000);
    EXPECT_EQ(in.gcount(), 600);
    EXPECT_TRUE(in.eof());
    EXPECT_TRUE(in.fail());
  }
  {
    tbx::FileOStream out(fs.get(), In("o.txt").c_str(), std::ios_base::out | std::ios_base::binary);
    QuietAsserts quiet;
    // Writing a single character fails the stream, while the block write in the next scope
    // succeeds. Output through this buffer therefore has to use write.
    out.put('x');
    EXPECT_TRUE(out.bad() || out.fail());
  }
  {
    tbx::FileOStream out(fs.get(), In("o.txt").c_str(), std::ios_base::out | std::ios_base::binary);
    out.write("x", 1);
    EXPECT_TRUE(out.good());
  }
  // Both output streams have left their scopes and are closed by now, so the file holds just the
  // one block written.
  EXPECT_EQ(ReadAll(mDir.path() / "o.txt"), "x");
  tbx::FileIStream missing(fs.get(), In("none").c_str());
  // A failed open shows in the stream's state from the constructor on; there is no null or
  // exception to check for.
  EXPECT_FALSE(missing.is_open());
  EXPECT_TRUE(missing.fail());
}

}  // namespace
