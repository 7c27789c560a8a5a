// The engine file system: mounted folder, zip and pak archives, lookups and
// their order, paths, the working directory, file lists and the factories.
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "orvane/io/CAttributes.h"
#include "orvane/io/CFileList.h"
#include "orvane/io/CTbxFileSystem.h"
#include "orvane/io/CZipReader.h"
#include "tbx/core/assert.h"
#include "tbx/io/checksumRegistry.h"
#include "tbx/io/fs.h"
#include "tbx/io/stream.h"
#include "testSupport.h"
#include "zipTestSupport.h"

namespace {

using namespace orvane;
using namespace orvane::io;
using lanthorn::test::ReadAll;
using lanthorn::test::ScopedTempDir;
using lanthorn::test::ScopedWorkingDirectory;
using lanthorn::test::WriteAll;
namespace stdfs = std::filesystem;

// The file is read in one call into a string sized from getSize(), so a short read leaves trailing
// null bytes and the comparison fails. The pointer is used unchecked: a caller that may get null
// has to test it first. An empty file skips the read.
std::string ReadWhole(const IReadFilePtr& file) {
  std::string bytes(static_cast<size_t>(file->getSize()), '\0');
  if (!bytes.empty()) file->read(bytes.data(), static_cast<u32>(bytes.size()));
  return bytes;
}

// Each test starts from a fresh folder tree and a file system with no archive mounted. Members are
// destroyed in reverse order, so mFileSystem, declared last, lets go of its archives before mDir
// goes and before mFs ends.
class FileSystemTest : public testing::Test {
 protected:
  void SetUp() override {
    mRoot = mDir.path().string();
    stdfs::create_directories(mDir.path() / "data" / "textures");
    WriteAll(mDir.path() / "data" / "textures" / "rock.tga", "folder rock");
    WriteAll(mDir.path() / "data" / "shared.txt", "from the folder");
    WriteAll(mDir.path() / "outside.txt", "outside the folder");
    // shared.txt is in this zip and in the data folder with different text, so the bytes read tell
    // which archive answered. The last number of each entry is the zip method: 8 is deflated, 0 is
    // stored.
    WriteAll(mDir.path() / "pack.zip", test::BuildZip({{"textures/grass.tga", "zip grass", 8},
                                                       {"shared.txt", "from the zip", 0},
                                                       {"maps/Level.XML", "zip level", 8}}));
    WriteAll(mDir.path() / "scrambled.zip",
             test::ScrambleZip(test::BuildZip({{"secret/Key.bin", "scrambled key", 8}})));
    mFileSystem = new CTbxFileSystem();
  }

  // Joins with a forward slash; the expected paths in the tests are built the same way and
  // compared as text.
  std::string Path(const std::string& relative) const { return mRoot + "/" + relative; }

  tbx::Fs mFs;
  ScopedTempDir mDir;
  std::string mRoot;
  boost::intrusive_ptr<CTbxFileSystem> mFileSystem;
};

TEST_F(FileSystemTest, FindsFilesInMountedFolderAndZipArchives) {
  ASSERT_TRUE(mFileSystem->addFolderFileArchive(Path("data").c_str()));
  ASSERT_TRUE(mFileSystem->addZipFileArchive(Path("pack.zip").c_str()));
  ASSERT_TRUE(mFileSystem->addZipFileArchive(Path("scrambled.zip").c_str()));
  EXPECT_EQ(mFileSystem->getFileArchiveCount(), 3u);

  struct Case {
    const char* name;
    const char* content;
  };
  // The names differ from the stored ones on purpose: in letter case, in the separator
  // (maps\level.xml), or in a directory the zip does not have. other/place/GRASS.tga still finds
  // textures/grass.tga and Key.bin finds secret/Key.bin, since zip entries match by their base
  // name. shared.txt is in two archives and the folder answers.
  const Case cases[] = {
      {"textures/rock.tga", "folder rock"},   {"Textures/Rock.TGA", "folder rock"},
      {"textures/grass.tga", "zip grass"},    {"Textures/Grass.TGA", "zip grass"},
      {"other/place/GRASS.tga", "zip grass"}, {"maps\\level.xml", "zip level"},
      {"Key.bin", "scrambled key"},           {"shared.txt", "from the folder"},
  };
  for (const Case& c : cases) {
    IReadFilePtr file = mFileSystem->createAndOpenFile(c.name);
    // The assertion returns from the test on null, before ReadWhole would use the pointer.
    ASSERT_NE(file, nullptr) << c.name;
    EXPECT_EQ(ReadWhole(file), c.content) << c.name;
    EXPECT_TRUE(mFileSystem->existFile(c.name)) << c.name;
  }
  EXPECT_FALSE(mFileSystem->existFile("nowhere.txt"));
}

TEST_F(FileSystemTest, MissingFileLogsCannotOpen) {
  test::LogCapture log;
  mFileSystem->addZipFileArchive(Path("pack.zip").c_str());
  EXPECT_EQ(mFileSystem->createAndOpenFile("nowhere.txt"), nullptr);
  // The name is looked for in the zip and then on disk, yet the failed open leaves a single line,
  // not one for each place asked.
  EXPECT_EQ(log.count("Cannot open file nowhere.txt"), 1);
}

TEST_F(FileSystemTest, DiskFilesOpenWithoutArchives) {
  IReadFilePtr file = mFileSystem->createAndOpenFile(Path("outside.txt").c_str());
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(ReadWhole(file), "outside the folder");
  // The expected value is taken from tbx::FileExists instead of being written out, so with no
  // archive mounted the two must agree, also for a directory such as data.
  for (const std::string& name : {Path("outside.txt"), Path("nowhere.txt"), Path("data")})
    EXPECT_EQ(mFileSystem->existFile(name), tbx::FileExists(name.c_str(), tbx::Read)) << name;
}

// A name exists exactly when opening it finds a file, wherever the open looks
// (here also an alternate data folder, which the disk check alone misses);
// asking logs nothing, as a probe for a file that is not there must not.
TEST_F(FileSystemTest, NameExistsExactlyWhenItsOpenFindsAFile) {
  // outside.txt and the alternate folder are given as relative names, so the process has to stand
  // in the temporary directory for both to be found.
  ScopedWorkingDirectory cwd(mDir.path());
  stdfs::create_directories(mDir.path() / "alternate");
  WriteAll(mDir.path() / "alternate" / "variant.pvx", "alternate variant");
  tbx::SetAlternateDataDir(1, "alternate");
  // The alternate folder is set through a free function and would outlast this test. A destructor
  // clears it even when an ASSERT returns early, and as reset is declared after cwd it runs before
  // the working directory is restored.
  struct AlternateReset {
    ~AlternateReset() { tbx::SetAlternateDataDir(1, ""); }
  } reset;
  ASSERT_TRUE(mFileSystem->addZipFileArchive(Path("pack.zip").c_str()));

  struct Case {
    const char* name;
    bool found;
  };
  const Case cases[] = {
      {"variant.pvx", true},        {"outside.txt", true},           {"textures/grass.tga", true},
      {"missing_variant.pvx", false}, {"data/textures/none.tga", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      // This capture has its own block so that it holds what existFile logs and nothing from the
      // open below, which does log a line for a missing name.
      test::LogCapture log;
      EXPECT_EQ(mFileSystem->existFile(c.name), c.found);
      EXPECT_TRUE(log.lines().empty());
    }
    test::LogCapture quiet;
    EXPECT_EQ(mFileSystem->createAndOpenFile(c.name) != nullptr, c.found);
  }
}

TEST_F(FileSystemTest, ArchiveAddedAfterOpensIsAskedFromThenOn) {
  ScopedWorkingDirectory cwd(mDir.path());
  EXPECT_EQ(ReadWhole(mFileSystem->createAndOpenFile("outside.txt")), "outside the folder");
  {
    test::LogCapture quiet;
    // The same name is asked for before and after the folder is mounted. A miss remembered from
    // this first open would make the later one fail too.
    EXPECT_EQ(mFileSystem->createAndOpenFile("shared.txt"), nullptr);
  }
  ASSERT_TRUE(mFileSystem->addFolderFileArchive(Path("data").c_str()));
  EXPECT_EQ(ReadWhole(mFileSystem->createAndOpenFile("shared.txt")), "from the folder");
  EXPECT_EQ(ReadWhole(mFileSystem->createAndOpenFile("outside.txt")), "outside the folder");
  // Removing the archives leaves the disk as the only place looked at.
  mFileSystem->removeAllFileArchives();
  test::LogCapture quiet;
  // Both files lie under data, not in the working directory itself, so the disk lookup cannot find
  // them by these names once the folder archive is gone.
  EXPECT_EQ(mFileSystem->createAndOpenFile("shared.txt"), nullptr);
  EXPECT_EQ(mFileSystem->createAndOpenFile("textures/rock.tga"), nullptr);
}

// The zip is mounted first, yet the folder answers the open, so kind decides here and not the
// order of mounting. Path lookups go the other way round.
TEST_F(FileSystemTest, FolderArchiveIsAskedBeforeZipArchivesButNotForPaths) {
  mFileSystem->addZipFileArchive(Path("pack.zip").c_str());
  mFileSystem->addFolderFileArchive(Path("data").c_str());
  EXPECT_EQ(ReadWhole(mFileSystem->createAndOpenFile("shared.txt")), "from the folder");
  // Both archives hold shared.txt. The result is the zip's entry name and not a path below data,
  // which shows that the zip was asked first. rock.tga is in the folder alone, so the next line
  // gets a full disk path with its backslash turned round.
  EXPECT_EQ(mFileSystem->getAbsolutePath("shared.txt"), "shared.txt");
  EXPECT_EQ(mFileSystem->getAbsolutePath("textures\\rock.tga"), Path("data/textures/rock.tga"));
}

TEST_F(FileSystemTest, AbsolutePathOfADiskName) {
  ScopedWorkingDirectory cwd(mDir.path());
  EXPECT_EQ(mFileSystem->getAbsolutePath("a\\b\\..\\c.txt"), stdfs::current_path().string() + "/a/c.txt");
  EXPECT_EQ(mFileSystem->getAbsolutePath(Path("x/./y.txt").c_str()), Path("x/y.txt"));
}

TEST_F(FileSystemTest, FolderArchiveNeverLeavesItsFolder) {
  boost::intrusive_ptr<CFolderArchive> folder(
      new CFolderArchive(mFileSystem.get(), Path("data").c_str(), true, true));
  // findFile gives 1 for a file that is there and -1 otherwise; textures/rock.tga also gives 1
  // further down, so the number is no position in a list.
  EXPECT_EQ(folder->findFile("shared.txt"), 1);
  // A name with a ".." step is refused even when it would end inside the folder, as
  // textures/../shared.txt does. Absolute names and the empty name are refused as well, by the
  // lookup and by the open alike.
  for (const std::string& name : {std::string("../outside.txt"), std::string("textures/../../outside.txt"),
                                  std::string("..\\outside.txt"), std::string("textures/../shared.txt"),
                                  Path("outside.txt"), std::string("")}) {
    EXPECT_EQ(folder->findFile(name.c_str()), -1) << name;
    EXPECT_EQ(folder->openFileInFolder(name.c_str()), nullptr) << name;
  }
}

TEST_F(FileSystemTest, FolderArchiveNeverGuessesBetweenTwoCaseMatches) {
  // The two names differ in case alone, so this needs a disk that tells case apart; on another one
  // the second write would replace the first file.
  WriteAll(mDir.path() / "data" / "Twin.txt", "upper");
  WriteAll(mDir.path() / "data" / "twin.TXT", "lower");
  boost::intrusive_ptr<CFolderArchive> folder(
      new CFolderArchive(mFileSystem.get(), Path("data").c_str(), true, false));
  EXPECT_EQ(folder->findFile("Twin.txt"), 1);
  // TWIN.txt equals neither name exactly and matches both when case is ignored, so the answer is
  // "not found". Twin.txt above is found because an exact match settles it.
  EXPECT_EQ(folder->findFile("TWIN.txt"), -1);
  // With the first flag false the case has to match: Textures/Rock.tga is no longer found,
  // textures/rock.tga still is.
  boost::intrusive_ptr<CFolderArchive> exact(
      new CFolderArchive(mFileSystem.get(), Path("data").c_str(), false, false));
  EXPECT_EQ(exact->findFile("Textures/Rock.tga"), -1);
  EXPECT_EQ(exact->findFile("textures/rock.tga"), 1);
}

TEST_F(FileSystemTest, ZipInsideAnotherArchiveIsMountedUnderItsOwnName) {
  const std::string inner = test::BuildZip({{"deep.txt", "inside inside", 8}});
  WriteAll(mDir.path() / "outer.zip", test::BuildZip({{"nested/inner.zip", inner, 0}}));
  // The outer zip has to be mounted first, since nested/inner.zip is no disk file and is opened
  // through the file system.
  mFileSystem->addZipFileArchive(Path("outer.zip").c_str());
  tbx::SetAssertsEnabled(false);  // the name differs: a warning is reported
  // The result is kept in a variable and checked after the asserts are on again. An ASSERT_TRUE
  // here would return on failure and leave them off for the tests that follow.
  const bool added = mFileSystem->addZipFileArchive("nested/inner.zip");
  tbx::SetAssertsEnabled(true);
  ASSERT_TRUE(added);
  EXPECT_EQ(ReadWhole(mFileSystem->createAndOpenFile("deep.txt")), "inside inside");
  // The mounted archive goes by its base name, so the name it was added with does not remove it
  // and inner.zip does.
  EXPECT_FALSE(mFileSystem->removeFileArchive("nested/inner.zip"));
  EXPECT_TRUE(mFileSystem->removeFileArchive("inner.zip"));
  EXPECT_EQ(mFileSystem->createAndOpenFile("deep.txt"), nullptr);
}

TEST_F(FileSystemTest, ArchivesThatCannotBeReadAreNotAdded) {
  test::LogCapture log;
  tbx::SetAssertsEnabled(false);
  // Three ways to fail: no such file, a text file opened as a zip, and the same text file opened
  // as a pak. None of them may leave a half-made archive in the count below.
  EXPECT_FALSE(mFileSystem->addZipFileArchive(Path("missing.zip").c_str()));
  EXPECT_FALSE(mFileSystem->addZipFileArchive(Path("outside.txt").c_str()));
  EXPECT_FALSE(mFileSystem->addPakFileArchive(Path("outside.txt").c_str()));
  tbx::SetAssertsEnabled(true);
  EXPECT_EQ(mFileSystem->getFileArchiveCount(), 0u);
  // A folder is accepted without being there, unlike a zip or pak, whose contents have to be read
  // on mounting.
  EXPECT_TRUE(mFileSystem->addFolderFileArchive(Path("no-such-folder").c_str()));
}

TEST_F(FileSystemTest, ArchivesAreNamedAndRemovedByTheirNames) {
  mFileSystem->addFolderFileArchive(Path("data").c_str());
  mFileSystem->addZipFileArchive(Path("pack.zip").c_str());
  ASSERT_EQ(mFileSystem->getFileArchiveCount(), 2u);
  // The folder was added first but is listed after the zip, so an index does not follow the order
  // of adding. The folder's name has gained a trailing slash.
  EXPECT_STREQ(mFileSystem->getFileArchiveName(0), Path("pack.zip").c_str());
  EXPECT_EQ(mFileSystem->getFileArchiveName(1), Path("data/"));
  tbx::SetAssertsEnabled(false);
  // Index 2 is one past the end: it is reported and gives an empty string, not null, so the result
  // can still be compared as text.
  EXPECT_STREQ(mFileSystem->getFileArchiveName(2), "");
  tbx::SetAssertsEnabled(true);

  // The trailing backslash is taken as a slash and matches the stored name data/. The next call
  // fails because the folder is already gone.
  EXPECT_TRUE(mFileSystem->removeFileArchive((Path("data") + "\\").c_str()));
  EXPECT_FALSE(mFileSystem->removeFileArchive(Path("data").c_str()));
  EXPECT_TRUE(mFileSystem->removeFileArchive(Path("pack.zip").c_str()));
  EXPECT_EQ(mFileSystem->getFileArchiveCount(), 0u);
  EXPECT_EQ(mFileSystem->releaseAllArchiveCaches(), 0u);
}

TEST_F(FileSystemTest, PakArchiveEntriesAreFoundWithIgnoredPaths) {
  std::string pak = "PAxx";
  // The directory offset is not known yet: zero holds its place at byte 4 until Set32 fills it in.
  // The 128 after it is the directory's size, two records of 64 bytes.
  test::Put32(pak, 0);
  test::Put32(pak, 128);
  const size_t dataOffset = pak.size();
  pak +=
      "level one"
      "level two!";
  // The header takes 12 bytes and the two contents 9 and 10, so the directory starts at byte 31.
  const size_t directory = pak.size();
  test::Set32(pak, 4, static_cast<uint32_t>(directory));
  for (const auto& [name, offset, size] :
       {std::tuple<std::string, size_t, size_t>{"maps/level1.bin", dataOffset, 9},
        {"maps/level2.bin", dataOffset + 9, 10}}) {
    std::string record = name;
    // A record is 64 bytes: the name padded with nulls to 56, then a 4-byte offset and a 4-byte
    // size.
    record.resize(56, '\0');
    test::Put32(record, static_cast<uint32_t>(offset));
    test::Put32(record, static_cast<uint32_t>(size));
    pak += record;
  }
  WriteAll(mDir.path() / "levels.pak", pak);
  ASSERT_TRUE(mFileSystem->addPakFileArchive(Path("levels.pak").c_str()));
  EXPECT_EQ(ReadWhole(mFileSystem->createAndOpenFile("level1.bin")), "level one");
  EXPECT_EQ(ReadWhole(mFileSystem->createAndOpenFile("data\\level2.bin")), "level two!");
  EXPECT_TRUE(mFileSystem->existFile("LEVEL1.BIN"));
  // The lookup ignores directories and case, but the path given back is the entry's stored name
  // with its directory.
  EXPECT_EQ(mFileSystem->getAbsolutePath("level2.bin"), "maps/level2.bin");
}

TEST_F(FileSystemTest, PathPartsFollowTheLastSeparator) {
  // Either separator counts, and the last one in the name decides. A name without one lies in ".".
  // The base name loses its extension from the last dot on, so b.c.txt becomes b.c.
  EXPECT_EQ(mFileSystem->getFileDir("a/b\\c.txt"), "a/b");
  EXPECT_EQ(mFileSystem->getFileDir("c.txt"), ".");
  EXPECT_EQ(mFileSystem->getFileBasename("a/b.c.txt", false), "b.c");
  EXPECT_EQ(mFileSystem->getFileBasename("a\\b.c.txt", true), "b.c.txt");
  EXPECT_EQ(mFileSystem->getFileBasename("noext", false), "noext");
}

TEST_F(FileSystemTest, WorkingDirectoryIsSharedAndClearedByANewFileSystem) {
  EXPECT_TRUE(mFileSystem->changeWorkingDirectoryTo("levels/forest"));
  EXPECT_STREQ(mFileSystem->getWorkingDirectory(), "levels/forest");
  // A path of 1024 characters is refused and the directory set before stays in force.
  EXPECT_FALSE(mFileSystem->changeWorkingDirectoryTo(std::string(1024, 'x').c_str()));
  EXPECT_STREQ(mFileSystem->getWorkingDirectory(), "levels/forest");
  // The first object reads back an empty string after the second is made, so the directory belongs
  // to all file systems together. Making another one in the middle of work loses the setting.
  boost::intrusive_ptr<CTbxFileSystem> second(new CTbxFileSystem());
  EXPECT_STREQ(mFileSystem->getWorkingDirectory(), "");
}

TEST_F(FileSystemTest, FileListOfTheWorkingDirectory) {
  stdfs::create_directories(mDir.path() / "list" / "A");
  // The files are written in the order b, a, so the list has to sort them itself to pass.
  WriteAll(mDir.path() / "list" / "b.txt", "b");
  WriteAll(mDir.path() / "list" / "a.txt", "a");
  mFileSystem->changeWorkingDirectoryTo(Path("list").c_str());
  boost::intrusive_ptr<CFileList> list = mFileSystem->createFileList();
  ASSERT_EQ(list->getFileCount(), 3u);
  EXPECT_STREQ(list->getFileName(0), "A");
  EXPECT_TRUE(list->isDirectory(0));
  EXPECT_STREQ(list->getFileName(1), "a.txt");
  EXPECT_STREQ(list->getFileName(2), "b.txt");
  EXPECT_EQ(std::string(list->getFullFileName(2)), Path("list/b.txt"));
  // An index past the end gives null for a name and, further down, false for isDirectory.
  EXPECT_EQ(list->getFileName(3), nullptr);
  ScopedWorkingDirectory cwd(mDir.path() / "list");
  // With an empty working directory the list is that of the process's own, and full names start
  // with "./".
  mFileSystem->changeWorkingDirectoryTo("");
  list = mFileSystem->createFileList();
  ASSERT_EQ(list->getFileCount(), 3u);
  EXPECT_STREQ(list->getFullFileName(1), "./a.txt");
  EXPECT_FALSE(list->isDirectory(3));
}

TEST_F(FileSystemTest, FileListMapsNamesAndSetsChecksums) {
  const std::string listPath = Path("files.lst");
  // The .crc file beside the list names the files that get a checksum. listed/d.bin is not in it,
  // so it is mapped but gets no registry entry.
  WriteAll(listPath + ".crc", "listed/b.bin\n");
  // Each line holds a stored name, the listed name and a number. The map runs from listed to
  // stored, so asking for listed/b.bin gives stored/a.bin.
  std::string text = "stored/a.bin listed/b.bin 1234\nstored/c.bin listed/d.bin 5\n";
  // The trailer has to be in place before EncodeManifest, which scrambles the whole text with the
  // key that addFileList is given later.
  text += tbx::Fs::kManifestTrailer;
  tbx::Fs::EncodeManifest(text, 0x5A);
  WriteAll(listPath, text);
  ASSERT_TRUE(mFileSystem->addFileList(listPath.c_str(), 0x5A));
  const auto map = CTbxFileSystem::getFileNameMap();
  ASSERT_TRUE(map.count("listed/b.bin"));
  EXPECT_EQ(map.at("listed/b.bin"), "stored/a.bin");
  EXPECT_EQ(map.at("listed/d.bin"), "stored/c.bin");
  EXPECT_FALSE(tbx::ChecksumRegistry::Contains("listed/d.bin"));
  ASSERT_TRUE(tbx::ChecksumRegistry::Contains("listed/b.bin"));
  tbx::ChecksumRegistry::SetEntry("listed/b.bin", tbx::Crc32(0, "x", 1),
                                  false);  // leave no expectation behind

  WriteAll(listPath, "not scrambled");
  EXPECT_FALSE(mFileSystem->addFileList(listPath.c_str(), 0x5A));
}

TEST_F(FileSystemTest, WriteFilesAndTheirFactories) {
  const std::string path = Path("written.xml");
  {
    // The block ends the writer's life, so the file is finished before a reader opens it.
    IXMLWriterPtr writer = mFileSystem->createXMLWriter(path.c_str());
    ASSERT_NE(writer, nullptr);
    writer->writeXMLHeader();
    writer->writeElement(L"root", true);
  }
  auto reader = mFileSystem->createXMLReader(path.c_str());
  ASSERT_NE(reader, nullptr);
  ASSERT_TRUE(reader->readToNextElement());
  EXPECT_STREQ(reader->getNodeName(), L"root");
  auto narrow = mFileSystem->createXMLReaderUTF8(path.c_str());
  ASSERT_NE(narrow, nullptr);
  ASSERT_TRUE(narrow->readToNextElement());
  EXPECT_STREQ(narrow->getNodeName(), "root");

  EXPECT_EQ(mFileSystem->createXMLReader(Path("nowhere.xml").c_str()), nullptr);
  EXPECT_EQ(mFileSystem->createXMLWriter(IWriteFilePtr()), nullptr);
  EXPECT_NE(mFileSystem->createEmptyAttributes(), nullptr);

  IWriteFilePtr temporary = mFileSystem->createTemporaryWriteFile(".bin");
  ASSERT_NE(temporary, nullptr);
  EXPECT_EQ(temporary->write("abc", 3), 3);
  // The name is taken while the file object still exists. Letting go of the object then closes the
  // file, so that the bytes can be read back by name.
  const std::string temporaryName = temporary->getFileName();
  temporary = nullptr;
  EXPECT_EQ(ReadAll(temporaryName), "abc");
  // The temporary file is not known to lie in the test's own folder, so it is deleted by hand.
  stdfs::remove(temporaryName);

  // The true passed below hands this block over to the read file, so it must come from new[] and
  // is not deleted here. It has no terminating null; the length 3 bounds it.
  char* block = new char[3]{'m', 'e', 'm'};
  IReadFilePtr memory = mFileSystem->createMemoryReadFile(block, 3, "memory", true);
  EXPECT_EQ(ReadWhole(memory), "mem");
  EXPECT_EQ(mFileSystem->createMemoryReadFile(nullptr, 3, "none", false), nullptr);
}

TEST_F(FileSystemTest, ThreadsOpenArchiveEntriesTogether) {
  mFileSystem->addZipFileArchive(Path("pack.zip").c_str());
  mFileSystem->addFolderFileArchive(Path("data").c_str());
  std::vector<std::thread> threads;
  // Each thread counts in its own element, so no lock is needed. The vector must not grow while
  // they run, and it is read after all threads are joined.
  std::vector<int> good(4, 0);
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([this, t, &good] {
      for (int i = 0; i < 20; ++i) {
        IReadFilePtr grass = mFileSystem->createAndOpenFile("textures/grass.tga");
        IReadFilePtr rock = mFileSystem->createAndOpenFile("textures/rock.tga");
        if (grass && rock && ReadWhole(grass) == "zip grass" && ReadWhole(rock) == "folder rock" &&
            mFileSystem->existFile("maps/level.xml"))
          ++good[t];
      }
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(good, std::vector<int>(4, 20));
}

}  // namespace
