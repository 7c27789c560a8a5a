// Paths of the virtual file system: decomposition, iteration, comparison,
// joining and the error codes of the file layers.
#include "tbx/fs2/path.h"

#include <cerrno>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tbx/fs2/errorCategory.h"

using tbx::fs2::Path;

namespace {

// One path and the parts it must split into. An empty string means that the path lacks that part.
struct PartsCase {
  const char* name;
  const char* path;
  const char* rootName;
  const char* rootDirectory;
  const char* relativePath;
  const char* parentPath;
  const char* filename;
  const char* stem;
  const char* extension;
};

class PathParts : public testing::TestWithParam<PartsCase> {};

TEST_P(PathParts, SplitsAsTheTableSays) {
  const PartsCase& c = GetParam();
  const Path p(c.path);
  EXPECT_EQ(p.GetRootName().GetString(), c.rootName);
  EXPECT_EQ(p.GetRootDirectory().GetString(), c.rootDirectory);
  EXPECT_EQ(p.GetRelativePath().GetString(), c.relativePath);
  EXPECT_EQ(p.GetParentPath().GetString(), c.parentPath);
  EXPECT_EQ(p.GetFilename().GetString(), c.filename);
  EXPECT_EQ(p.GetStem().GetString(), c.stem);
  EXPECT_EQ(p.GetExtension().GetString(), c.extension);
}

// A trailing separator counts as a last element ".", so "/a/" has the filename "." and the parent
// "/a". "c:a" has a drive but no root directory. The extension starts at the last dot, so
// "a.tar.gz" keeps "a.tar" as its stem, and ".profile" is all extension with an empty stem.
INSTANTIATE_TEST_SUITE_P(
    Examples, PathParts,
    testing::Values(PartsCase{"DriveFile", "c:/a/b.txt", "c:", "/", "a/b.txt", "c:/a", "b.txt", "b", ".txt"},
                    PartsCase{"Network", "//host/share/x", "//host", "/", "share/x", "//host/share", "x", "x", ""},
                    PartsCase{"TrailingSeparator", "/a/", "", "/", "a/", "/a", ".", ".", ""},
                    PartsCase{"TwoDots", "a.tar.gz", "", "", "a.tar.gz", "", "a.tar.gz", "a.tar", ".gz"},
                    PartsCase{"DriveRelative", "c:a", "c:", "", "a", "c:", "a", "a", ""},
                    PartsCase{"DotFile", ".profile", "", "", ".profile", "", ".profile", "", ".profile"}),
    [](const testing::TestParamInfo<PartsCase>& info) { return std::string(info.param.name); });

std::vector<std::string> Forward(const Path& p) {
  std::vector<std::string> elements;
  for (Path::Iterator it = p.Begin(); it != p.End(); ++it) elements.push_back(it->ToString());
  return elements;
}

// Steps back before reading, because End() stands past the last element, and inserts at the front,
// so the result can be compared directly with Forward's. It ends only if the steps land exactly on
// Begin().
std::vector<std::string> Backward(const Path& p) {
  std::vector<std::string> elements;
  for (Path::Iterator it = p.End(); it != p.Begin();) {
    --it;
    elements.insert(elements.begin(), it->ToString());
  }
  return elements;
}

TEST(Fs2Path, IteratesBothWaysWithRootAndTrailingDot) {
  const Path p("c:/a//b/");
  // The doubled separator yields no empty element, and the one at the end yields ".".
  const std::vector<std::string> expected{"c:", "/", "a", "b", "."};
  EXPECT_EQ(Forward(p), expected);
  EXPECT_EQ(Backward(p), expected);
}

TEST(Fs2Path, WalksBackFromLeadingSeparatorRunsToTheBeginning) {
  // Three or more leading separators count as one root "/". Exactly two are kept as "//", since
  // that is how a network name begins.
  const std::vector<std::vector<std::string>> expected{{"/"}, {"/", "a"}, {"//"}};
  const char* texts[] = {"///", "///a", "//"};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(texts[i]);
    EXPECT_EQ(Forward(Path(texts[i])), expected[i]);
    EXPECT_EQ(Backward(Path(texts[i])), expected[i]);
  }
}

TEST(Fs2Path, TellsRootSeparatorsWithoutLookingPastThePosition) {
  EXPECT_TRUE(tbx::fs2::IsRootSeparator("/a", 0));
  EXPECT_TRUE(tbx::fs2::IsRootSeparator("c:/a", 2));
  // In "//host/x" position 6 is the separator right after the host, which is the root. In
  // "//host/x/y" position 8 is the next one and merely divides elements.
  EXPECT_TRUE(tbx::fs2::IsRootSeparator("//host/x", 6));
  EXPECT_FALSE(tbx::fs2::IsRootSeparator("//host/x/y", 8));
  EXPECT_FALSE(tbx::fs2::IsRootSeparator("a/b", 1));
  // A position that holds no separator, in a network name with none after it.
  const char text[4] = {'/', '/', '+', '@'};
  // The array has four characters and no terminator, so a search for a separator beyond position 3
  // would read outside it.
  EXPECT_FALSE(tbx::fs2::IsRootSeparator(text, 3));
}

// The results are exactly -1, 0 or 1. "a/b/" has one more element than "a/b", the final ".", so
// the shorter path comes first.
TEST(Fs2Path, ComparesIgnoringCaseAndDoubledSeparators) {
  EXPECT_EQ(Path("A/B.txt").Compare(Path("a//b.TXT")), 0);
  EXPECT_EQ(Path("a/b").Compare(Path("a/b/")), -1);
  EXPECT_EQ(Path("a").Compare(Path("ab")), -1);
  EXPECT_EQ(Path("ab").Compare(Path("a")), 1);
}

TEST(Fs2Path, AppendsWithASeparatorOnlyWhereNeeded) {
  EXPECT_EQ(Path("a/").Append(Path("b")).GetString(), "a/b");
  // A separator here would turn "c:b", which is relative to the drive's current folder, into the
  // absolute "c:/b".
  EXPECT_EQ(Path("c:").Append(Path("b")).GetString(), "c:b");
  EXPECT_EQ(Path().Append(Path("b")).GetString(), "b");
  EXPECT_EQ(Path("a").Append(Path("/b")).GetString(), "a/b");
  Path self("x");
  // Source and target are the same object, so Append must not read its argument after its own
  // string has grown or moved.
  self.Append(self);
  EXPECT_EQ(self.GetString(), "x/x");
}

TEST(Fs2Path, ConvertsBackslashesExceptInAppendedCStrings) {
  Path p("a\\b\\c");
  EXPECT_EQ(p.GetString(), "a/b/c");
  // The overload for C strings takes its text as it is, whereas the constructor turned the
  // backslashes round; a caller who needs "/" must pass a Path.
  p.Append("d\\e");
  EXPECT_EQ(p.GetString(), "a/b/c/d\\e");
}

TEST(Fs2Path, ReplacesExtensions) {
  EXPECT_EQ(Path("a.bin").ReplaceExtension(Path("txt")).GetString(), "a.txt");
  EXPECT_EQ(Path("a.bin").ReplaceExtension(Path(".txt")).GetString(), "a.txt");
  EXPECT_EQ(Path("a.bin").ReplaceExtension().GetString(), "a");
}

TEST(Fs2Path, FindsTheFilenameOfRoots) {
  EXPECT_EQ(Path("c:/").GetFilename().GetString(), "/");
  EXPECT_EQ(Path("c:").GetFilename().GetString(), "c:");
  EXPECT_EQ(Path().GetFilename().GetString(), "");
}

TEST(Fs2Path, PlacesTheRootDirectoryOfLongPaths) {
  const std::string text = "//?/c:/a";
  // The separator at 3 belongs to the "//?/" prefix. The root directory is the one after the
  // drive, at 6.
  EXPECT_EQ(tbx::fs2::RootDirectoryStart(text.data(), text.size()), 6u);
  EXPECT_TRUE(Path(text).HasRootDirectory());
}

TEST(Fs2Path, StripsAPrefixOnlyAtAnElementBoundary) {
  EXPECT_EQ(Path("data/x/y").StripPrefix(Path("data")).GetString(), "x/y");
  // "database" begins with the letters of "data", but the next character is no separator, so
  // nothing is stripped.
  EXPECT_EQ(Path("database/x").StripPrefix(Path("data")).GetString(), "database/x");
  EXPECT_EQ(Path("data").StripPrefix(Path("data")).GetString(), "");
  EXPECT_EQ(Path("other/x").StripPrefix(Path("data")).GetString(), "other/x");
}

TEST(Fs2Path, NormalisesDotsAndKeepsTheRoot) {
  EXPECT_EQ(tbx::fs2::Normalize(Path("a/./b/../c")).GetString(), "a/c");
  // The inner "a/.." cancels out, but the leading ".." has nothing to cancel and stays, as does
  // the last one, giving "../..". Below a root, a ".." that would climb above it is dropped.
  EXPECT_EQ(tbx::fs2::Normalize(Path("../a/../..")).GetString(), "../..");
  EXPECT_EQ(tbx::fs2::Normalize(Path("c:/a/..")).GetString(), "c:/");
  EXPECT_EQ(tbx::fs2::Normalize(Path("/..")).GetString(), "/");
}

TEST(Fs2Path, RemovesTheFilename) {
  EXPECT_EQ(Path("a/b/c").RemoveFilename().GetString(), "a/b");
  // A path made of separators alone has no filename to remove and comes back unchanged.
  EXPECT_EQ(Path("////").RemoveFilename().GetString(), "////");
}

TEST(LimitString, ComparesWithinItsLengthOnly) {
  // There is no terminator and an "X" follows, so a comparison that read past the given length of
  // 2 would see a different text.
  const char text[] = {'a', 'b', 'X'};
  const tbx::LimitString ab(text, 2);
  EXPECT_EQ(ab.Compare(tbx::LimitString("ab")), 0);
  EXPECT_EQ(ab.ICompare(tbx::LimitString("AB")), 0);
  EXPECT_EQ(ab.Compare(tbx::LimitString("abc")), -1);
  // Ignoring case, "a" comes before "b". By character code 'a' (97) would follow 'B' (66), so a
  // comparison that forgot to fold the case would give the opposite sign.
  EXPECT_EQ(ab.ICompare(tbx::LimitString("B")), -1);
}

struct ErrnoCase {
  const char* name;
  int code;
  int generic;
};

class SystemErrorToGeneric : public testing::TestWithParam<ErrnoCase> {};

TEST_P(SystemErrorToGeneric, MapsAsTheTableSays) {
  EXPECT_EQ(tbx::fs2::GetSystemCategory().ToGeneric(GetParam().code), GetParam().generic);
}

// Several system codes share one generic code: both "not found" kinds give 1 and both refusals
// give 65. Success stays 0, and a code without a counterpart, such as EEXIST, gives -1.
INSTANTIATE_TEST_SUITE_P(Codes, SystemErrorToGeneric,
                         testing::Values(ErrnoCase{"NoEntry", ENOENT, 1}, ErrnoCase{"NotADirectory", ENOTDIR, 1},
                                         ErrnoCase{"NotSupported", ENOTSUP, 2}, ErrnoCase{"Access", EACCES, 65},
                                         ErrnoCase{"Permission", EPERM, 65}, ErrnoCase{"Success", 0, 0},
                                         ErrnoCase{"Exists", EEXIST, -1}),
                         [](const testing::TestParamInfo<ErrnoCase>& info) { return std::string(info.param.name); });

TEST(Fs2ErrorCategory, SystemMessagesAreContextColonText) {
  const auto& system = tbx::fs2::GetSystemCategory();
  EXPECT_EQ(system.GetMessage(ENOENT, "tbx::fs2::FileSystemPosix::Mkdir"),
            "tbx::fs2::FileSystemPosix::Mkdir: No such file or directory");
  // Code 0 is success and gives no text at all, not even the context. The generic category returns
  // the context alone, without a colon.
  EXPECT_EQ(system.GetMessage(0, "tbx::fs2::FileSystemPosix::Mkdir"), "");
  EXPECT_EQ(tbx::fs2::GetGenericCategory().GetMessage(2, "tbx::fs2::FileSystem::Move"),
            "tbx::fs2::FileSystem::Move");
}

}  // namespace
