// Path folding and joining, separators, and the directory enumerator.
#include "tbx/io/paths.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "testSupport.h"

namespace stdfs = std::filesystem;

namespace {

// One row of the folding table that the first two tests share. The expected text has to fit a
// 64-byte buffer with its zero byte, since both tests use buffers of that size.
struct ResolveCase {
  const char* source;
  const char* expected;
};

// A ".." removes the name before it; with no name left it stays in a relative path and vanishes at
// the root. So in "a/b/../../.." the first two remove b and a, and the third remains as "..". Two
// leading slashes protect the server name, while three count as one. An empty source gives ".",
// yet "." itself folds to an empty text.
const ResolveCase kResolveCases[] = {
    {"a/./b/../c", "a/c"},
    {"../../a", "../../a"},
    {"/../a", "/a"},
    {"//server/share/../x", "//server/x"},
    {"///a", "/a"},
    {"a//b/", "a/b"},
    {"a/..", ""},
    {"", "."},
    {".", ""},
    {"/", "/"},
    {"a/b/../../..", ".."},
    {"../a/../../b", "../../b"},
    {"a\\b/../c", "c"},  // "\" is an ordinary character here
    {"./x/./y/", "x/y"},
};

// Bytes past the size given to a call must never change.
constexpr char kCanary = '#';

}  // namespace

TEST(ResolvePath, FoldsDotsAsDocumented) {
  for (const ResolveCase& c : kResolveCases) {
    SCOPED_TRACE(c.source);
    char buffer[64];
    const size_t size = tbx::ResolvePath(buffer, sizeof(buffer), c.source);
    EXPECT_STREQ(buffer, c.expected);
    // The returned size includes the zero byte: "a/c" answers 4.
    EXPECT_EQ(size, std::strlen(c.expected) + 1);
    // A null buffer with size 0 is the way to ask for the needed size, so it must agree with the
    // call that writes.
    EXPECT_EQ(tbx::ResolvePath(nullptr, 0, c.source), size);
  }
}

TEST(ResolvePath, NeverWritesPastTheGivenSize) {
  for (const ResolveCase& c : kResolveCases) {
    SCOPED_TRACE(c.source);
    const size_t needed = tbx::ResolvePath(nullptr, 0, c.source);
    // The last round gives exactly the needed size. For "a/c" the sizes run from 0 to 4, and 4 is
    // the one that yields the path.
    for (size_t given = 0; given <= needed; ++given) {
      char buffer[64];
      std::memset(buffer, kCanary, sizeof(buffer));
      EXPECT_EQ(tbx::ResolvePath(buffer, given, c.source), needed);
      // Checking starts at the given size, so with size 0 the whole buffer must be untouched. The
      // assertion leaves the test at the first changed byte instead of reporting each one.
      for (size_t i = given; i < sizeof(buffer); ++i) ASSERT_EQ(buffer[i], kCanary) << "given " << given;
      if (given == needed) {
        EXPECT_STREQ(buffer, c.expected);
      } else if (given > 0) {
        EXPECT_STREQ(buffer, "");  // a cut path would name another file
      }
    }
  }
}

// Builds "d0/d1/.../d99/x/..", which has 101 names open at its deepest point, and expects the
// first hundred back.
TEST(ResolvePath, HandlesMoreComponentsThanAFixedList) {
  std::string source;
  std::string expected;
  for (int i = 0; i < 100; ++i) {
    const std::string name = "d" + std::to_string(i);
    source += name + "/";
    expected += (i ? "/" : "") + name;
  }
  // The closing ".." must remove "x" and nothing else, which shows that names late in a long path
  // are still tracked one by one.
  source += "x/..";
  std::vector<char> buffer(source.size() + 1);
  EXPECT_EQ(tbx::ResolvePath(buffer.data(), buffer.size(), source.c_str()), expected.size() + 1);
  EXPECT_EQ(std::string(buffer.data()), expected);
}

TEST(JoinPaths, JoinsWithOneSeparatorAndDropsAFinalOne) {
  // The parts are plain pointers so that a row can hold null entries, which are skipped like empty
  // ones.
  struct Case {
    std::vector<const char*> parts;
    const char* expected;
  };
  // Separators that meet at a joint become one: "a/" and "/b" give "a/b". Skipped parts add no
  // separator, so the row with two nulls and an empty text still gives "a/b".
  const Case cases[] = {
      {{"a/", "/b", "c"}, "a/b/c"},
      {{"a", "b/"}, "a/b"},
      {{"a/"}, "a"},
      {{"a", "/b"}, "a/b"},
      {{"a/", "b"}, "a/b"},
      {{nullptr, "", "a", nullptr, "b"}, "a/b"},
      {{"a/", ""}, "a/"},  // only a non-empty last part drops the final "/"
      {{"/"}, "/"},        // the root folder stays the root
      {{"/", "x"}, "/x"},
      {{"", ""}, ""},
      {{"./", "x"}, "./x"},
      {{"a\\", "b"}, "a\\/b"},  // only "/" counts here
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    char buffer[64];
    EXPECT_TRUE(tbx::JoinPathList(buffer, sizeof(buffer), c.parts.data(), static_cast<int>(c.parts.size())));
    EXPECT_STREQ(buffer, c.expected);
  }
}

TEST(JoinPaths, VariadicAndArrayFormsAgree) {
  char counted[32];
  // This form is told the buffer size and the number of parts; the one below gets neither and
  // takes the size from the array's type.
  ASSERT_TRUE(tbx::JoinPaths(counted, sizeof(counted), 3, "a/", "/b", "c"));
  EXPECT_STREQ(counted, "a/b/c");
  char array[32];
  // The temporary string lives until the end of the full expression, so its pointer stays valid
  // during the call.
  ASSERT_TRUE(tbx::JoinPaths(array, "a/", "/b", std::string("c").c_str()));
  EXPECT_STREQ(array, "a/b/c");
}

namespace {

// Every buffer size up to the one that fits: only the whole path is written,
// else an empty text, and never a byte past the size.
void ExpectJoinWritesOnlyWithin(const char* const* parts, int count, const std::string& expected) {
  // The last size is the exact fit. "folder/sub/name.txt" has 19 characters, so sizes 0 to 19 must
  // fail and 20 must succeed. The expected text must stay under 64 characters to fit the local
  // buffer.
  for (size_t given = 0; given <= expected.size() + 1; ++given) {
    SCOPED_TRACE(given);
    char buffer[64];
    std::memset(buffer, kCanary, sizeof(buffer));
    const bool fits = tbx::JoinPathList(buffer, given, parts, count);
    EXPECT_EQ(fits, given == expected.size() + 1);
    for (size_t i = given; i < sizeof(buffer); ++i) ASSERT_EQ(buffer[i], kCanary);
    if (fits) {
      EXPECT_EQ(std::string(buffer), expected);
    } else if (given > 0) {
      EXPECT_STREQ(buffer, "");
    }
  }
}

}  // namespace

TEST(JoinPaths, NeverWritesPastTheGivenSize) {
  const char* parts[] = {"folder/", "/sub", "name.txt"};
  ExpectJoinWritesOnlyWithin(parts, 3, "folder/sub/name.txt");
  // "abc/d" needs 6 bytes. The first part with its zero byte would just fill these 4, so the empty
  // text shows that no partial join is left behind.
  char tiny[4];
  EXPECT_FALSE(tbx::JoinPaths(tiny, "abc", "d"));
  EXPECT_STREQ(tiny, "");
}

TEST(JoinPaths, OnePartIsThePathLessOneFinalSeparator) {
  // The part, then the joined path.
  const std::pair<const char*, const char*> cases[] = {
      {"/tmp/textures/wall.tga", "/tmp/textures/wall.tga"},
      {"a/b/", "a/b"},
      {"a//", "a/"},  // one separator goes, as when joining
      {"//", "/"},
      {"/", "/"},
      {"", ""},
      {"x", "x"},
      {"a\\", "a\\"},
      {"./", "."},
  };
  for (const auto& [part, expected] : cases) {
    SCOPED_TRACE(part);
    char listed[64];
    // A single pointer serves as a list of one, so its address can be passed as the array of
    // parts.
    EXPECT_TRUE(tbx::JoinPathList(listed, sizeof(listed), &part, 1));
    EXPECT_STREQ(listed, expected);
    char counted[64];
    EXPECT_TRUE(tbx::JoinPaths(counted, sizeof(counted), 1, part));
    EXPECT_STREQ(counted, expected);
  }
}

TEST(JoinPaths, OnePartNeverWritesPastTheGivenSize) {
  const char* part = "folder/name.txt/";
  // The needed size is that of the result, not of the part: the final "/" is dropped first, so 16
  // bytes are enough for this part of 16 characters.
  ExpectJoinWritesOnlyWithin(&part, 1, "folder/name.txt");
  // A null buffer is refused even though 16 would be the fitting size. Unlike ResolvePath, the
  // join offers no size query here.
  EXPECT_FALSE(tbx::JoinPathList(nullptr, 16, &part, 1));
}

TEST(JoinPaths, CountedFormTakesAnyNumberOfParts) {
  char none[8];
  // Filled beforehand, so the empty text checked below can only come from the call itself.
  std::memset(none, kCanary, sizeof(none));
  // Joining no parts is a success that writes just the zero byte.
  EXPECT_TRUE(tbx::JoinPaths(none, sizeof(none), 0));
  EXPECT_STREQ(none, "");
  char many[64];
  // The count covers the empty part too: ten parts are passed and nine names come out.
  ASSERT_TRUE(tbx::JoinPaths(many, sizeof(many), 10, "a", "b/", "/c", "d", "", "e", "f", "g", "h", "i/"));
  EXPECT_STREQ(many, "a/b/c/d/e/f/g/h/i");
}

TEST(AppendPath, PutsOneSeparatorOfEitherKindBetween) {
  struct Case {
    const char* path;
    const char* part;
    const char* expected;
  };
  // AppendPath accepts "\" as a separator as well, where the joins above count "/" alone. An
  // existing separator keeps its kind, and a missing one is added as "/". An empty part still ends
  // the path with "/", but an empty path gets no separator in front.
  const Case cases[] = {
      {"a\\", "\\b", "a\\b"}, {"a", "", "a/"},   {"", "x", "x"},      {"a/", "b", "a/b"},
      {"a", "\\b", "a\\b"},   {"a", "b", "a/b"}, {"a/", "/b", "a/b"}, {"", "", ""},
  };
  for (const Case& c : cases) {
    std::string path = c.path;
    tbx::AppendPath(path, c.part);
    EXPECT_EQ(path, c.expected) << c.path << " + " << c.part;
  }
  EXPECT_EQ(tbx::JoinPath("a"), "a");
  EXPECT_EQ(tbx::JoinPath("a", "b"), "a/b");
  EXPECT_EQ(tbx::JoinPath("a/", "/b", "c"), "a/b/c");
}

TEST(NormalizeSeparators, TurnsBackslashesIntoSlashes) {
  // Each backslash is replaced in place and none are merged, so the doubled one becomes "//".
  std::string text = "a\\b/c\\\\d";
  tbx::NormalizeSeparators(text);
  EXPECT_EQ(text, "a/b/c//d");
  // An array rather than a pointer to the literal, because the call writes into the text.
  char buffer[] = "x\\y";
  tbx::NormalizeSeparators(buffer);
  EXPECT_STREQ(buffer, "x/y");
  // The cast selects the character buffer form. There is no result to check: the call only has to
  // return.
  tbx::NormalizeSeparators(static_cast<char*>(nullptr));
}

namespace {

// Builds a fresh folder tree for each test, with visible, hidden, empty and nested entries. The
// tests depend on these exact names, so a new file in the root changes the expected lists.
class DirectoryEnumeratorTest : public testing::Test {
 protected:
  void SetUp() override {
    // The five bytes are the size that DescribesTheCurrentEntry expects.
    WriteFile(mRoot / "a.txt", "12345");
    WriteFile(mRoot / "b.txt", "");
    WriteFile(mRoot / ".hidden", "h");
    WriteFile(mRoot / "sub" / "c.txt", "c");
    WriteFile(mRoot / "sub" / "deeper" / "d.txt", "d");
  }

  void WriteFile(const stdfs::path& path, const std::string& bytes) {
    stdfs::create_directories(path.parent_path());
    // The temporary stream closes at the end of the statement, so the file is complete when this
    // returns.
    std::ofstream(path, std::ios::binary) << bytes;
  }

  // Collects the names from the current entry onward. The caller passes the answer of the call
  // that started the search, because GetName is read before the first FindNext. A set is used so
  // that the listing order doesn't matter.
  static std::set<std::string> Names(tbx::DirectoryEnumerator& e, bool found) {
    std::set<std::string> names;
    for (; found; found = e.FindNext()) names.insert(e.GetName());
    return names;
  }

  // Members are initialized in the order of declaration, and each of these three is made from the
  // one before, so the order must stay.
  lanthorn::test::ScopedTempDir mDir{"lanthorn-enum"};
  const stdfs::path mRoot = mDir.path();
  const std::string mFolder = mRoot.string();
};

}  // namespace

TEST_F(DirectoryEnumeratorTest, FiltersDecideWhatIsListed) {
  using tbx::ListDirectories;
  using tbx::ListFiles;
  using tbx::ListHidden;
  struct Case {
    uint32_t flags;
    std::set<std::string> expected;
  };
  // ListHidden only widens what the other flags select: alone it lists nothing, just like 0.
  const Case cases[] = {
      {ListFiles, {"a.txt", "b.txt"}},
      {ListDirectories, {"sub"}},
      {ListFiles | ListDirectories, {"a.txt", "b.txt", "sub"}},
      {ListFiles | ListHidden, {"a.txt", "b.txt", ".hidden"}},
      {ListHidden, {}},
      {0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    tbx::DirectoryEnumerator e;
    const bool found = e.FindFirst(mFolder.c_str(), c.flags);
    EXPECT_EQ(found, !c.expected.empty());
    EXPECT_EQ(Names(e, found), c.expected);
    // The same error is expected whether the walk ran to its end or FindFirst found nothing to
    // list.
    EXPECT_EQ(e.GetLastError(), tbx::DirectoryEnumerator::ErrorNoMoreEntries);
  }
}

TEST_F(DirectoryEnumeratorTest, DescribesTheCurrentEntry) {
  // This constructor starts the search itself, so the loop below learns from GetLastError whether
  // there is a first entry.
  tbx::DirectoryEnumerator e(mFolder.c_str(), tbx::ListFiles | tbx::ListDirectories);
  // Entries may come in any order, and a loop that never ran would pass its checks; these flags
  // prove that both entries were seen.
  bool sawFile = false;
  bool sawFolder = false;
  for (bool found = e.GetLastError() == 0; found; found = e.FindNext()) {
    EXPECT_EQ(e.GetFullPath(), mFolder + "/" + e.GetName());
    EXPECT_EQ(e.GetDirectory(), mFolder);
    EXPECT_FALSE(e.IsHidden());
    if (e.GetName() == "a.txt") {
      sawFile = true;
      EXPECT_EQ(e.GetSize(), 5u);
      EXPECT_FALSE(e.IsDirectory());
      EXPECT_GT(e.GetLastWriteTime(), 0);
    }
    if (e.GetName() == "sub") {
      sawFolder = true;
      EXPECT_TRUE(e.IsDirectory());
    }
  }
  EXPECT_TRUE(sawFile);
  EXPECT_TRUE(sawFolder);
}

TEST_F(DirectoryEnumeratorTest, FolderOfHiddenFilesOnlyAnswersFalseAtOnce) {
  WriteFile(mRoot / "onlyHidden" / ".a", "a");
  WriteFile(mRoot / "onlyHidden" / ".b", "b");
  tbx::DirectoryEnumerator e;
  // Both entries are files but hidden, so FindFirst must skip past them to the end by itself
  // rather than stop on an entry that is filtered out.
  EXPECT_FALSE(e.FindFirst((mRoot / "onlyHidden").string().c_str(), tbx::ListFiles | tbx::ListDirectories));
  EXPECT_EQ(e.GetLastError(), tbx::DirectoryEnumerator::ErrorNoMoreEntries);
}

TEST_F(DirectoryEnumeratorTest, ReportsMissingFoldersFilesAndIdleUse) {
  struct Case {
    std::string path;
  };
  // A path that doesn't exist and one that names a file are both reported as not found.
  const Case cases[] = {{mFolder + "/missing"}, {mFolder + "/a.txt"}};
  for (const Case& c : cases) {
    tbx::DirectoryEnumerator e;
    EXPECT_FALSE(e.FindFirst(c.path.c_str(), tbx::ListFiles)) << c.path;
    EXPECT_EQ(e.GetLastError(), tbx::DirectoryEnumerator::ErrorNotFound);
    // A failed FindFirst leaves nothing open, so going on replaces the first error with
    // ErrorNotOpened.
    EXPECT_FALSE(e.FindNext());
    EXPECT_EQ(e.GetLastError(), tbx::DirectoryEnumerator::ErrorNotOpened);
  }
  tbx::DirectoryEnumerator idle;
  EXPECT_EQ(idle.GetLastError(), 0);
  EXPECT_FALSE(idle.FindNext());
  EXPECT_EQ(idle.GetLastError(), tbx::DirectoryEnumerator::ErrorNotOpened);
  // Closing an enumerator that was never opened keeps its last error, whereas closing an open
  // search resets it to 0, as the next test shows.
  idle.Close();
  EXPECT_EQ(idle.GetLastError(), tbx::DirectoryEnumerator::ErrorNotOpened);
}

TEST_F(DirectoryEnumeratorTest, ExhaustedSearchStaysOpenUntilClosed) {
  tbx::DirectoryEnumerator e;
  Names(e, e.FindFirst(mFolder.c_str(), tbx::ListFiles));
  // Asking again at the end repeats the same error; ErrorNotOpened appears only after Close.
  EXPECT_FALSE(e.FindNext());
  EXPECT_EQ(e.GetLastError(), tbx::DirectoryEnumerator::ErrorNoMoreEntries);
  e.Close();
  EXPECT_EQ(e.GetLastError(), 0);
  EXPECT_FALSE(e.FindNext());
  EXPECT_EQ(e.GetLastError(), tbx::DirectoryEnumerator::ErrorNotOpened);
}

TEST_F(DirectoryEnumeratorTest, RecursiveWalkListsChildrenWithTheParentsFlags) {
  std::set<std::string> files;
  // Held in a std::function captured by reference, since a lambda cannot name itself to recurse.
  std::function<void(tbx::DirectoryEnumerator&, bool)> walk = [&](tbx::DirectoryEnumerator& e, bool found) {
    for (; found; found = e.FindNext()) {
      if (e.IsDirectory()) {
        // Each level has its own enumerator, so the parent keeps its place while the child is
        // walked.
        tbx::DirectoryEnumerator child;
        walk(child, child.FindFirstIn(e, e.GetName().c_str(), e.GetFlags()));
      } else {
        files.insert(stdfs::relative(e.GetFullPath(), mRoot).string());
      }
    }
  };
  tbx::DirectoryEnumerator top;
  walk(top, top.FindFirst(mFolder.c_str(), tbx::ListFiles | tbx::ListDirectories));
  EXPECT_EQ(files, (std::set<std::string>{"a.txt", "b.txt", "sub/c.txt", "sub/deeper/d.txt"}));

  // The walk has exhausted top, but it is still open and can serve as the parent of a new search.
  tbx::DirectoryEnumerator sub(top, "sub", tbx::ListFiles);
  EXPECT_EQ(sub.GetDirectory(), mFolder + "/sub");
  EXPECT_EQ(sub.GetName(), "c.txt");
}

TEST_F(DirectoryEnumeratorTest, RemoveFolderContentsEmptiesAndKeepsTheFolder) {
  EXPECT_TRUE(tbx::RemoveFolderContents(mFolder.c_str()));
  EXPECT_TRUE(stdfs::is_directory(mRoot));
  // The hidden file and the nested folders must be gone too, since is_empty counts them.
  EXPECT_TRUE(stdfs::is_empty(mRoot));
  EXPECT_FALSE(tbx::RemoveFolderContents((mFolder + "/missing").c_str()));
  EXPECT_FALSE(tbx::RemoveFolderContents(nullptr));
}
