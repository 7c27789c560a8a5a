// Call stacks and symbols: captured frames in order, names from the module's
// tables or the dynamic linker, source lines through addr2line (looked up
// once per address), and what is answered when a look-up cannot succeed.
#include "platform/symbols.h"

#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "testSupport.h"

namespace symbols_test {


// Kept out of line, and each does work after its call, so every one of them
// is a frame of its own.
[[gnu::noinline]] int Innermost(void** frames, int skip) {
  const int stored = platform::symbols::CaptureStackBackTrace(frames, skip, 8);
  asm volatile("" ::: "memory");
  return stored;
}
[[gnu::noinline]] int Middle(void** frames, int skip) {
  const int stored = Innermost(frames, skip);
  asm volatile("" ::: "memory");
  return stored;
}
[[gnu::noinline]] int Outer(void** frames, int skip) {
  const int stored = Middle(frames, skip);
  asm volatile("" ::: "memory");
  return stored;
}

// The function sits on the line that records its number.
constexpr unsigned kTargetLine = __LINE__; [[gnu::noinline]] int LineTarget(int v) { return v * 3 + 1; }

std::string NameAt(const void* address) {
  std::string name;
  return platform::symbols::FindFunctionName(address, name) ? name : "<none>";
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Restores the default line tool however the test ends.
struct DefaultLineTool {
  ~DefaultLineTool() { platform::symbols::SetLineTool(""); }
};

}  // namespace symbols_test

TEST(Symbols, CapturedFramesRunFromTheCallerOutwardsAfterTheSkippedOnes) {
  using namespace symbols_test;
  void* frames[8] = {};
  ASSERT_GE(Outer(frames, 0), 3);
  EXPECT_NE(NameAt(frames[0]).find("Innermost"), std::string::npos) << NameAt(frames[0]);
  EXPECT_NE(NameAt(frames[1]).find("Middle"), std::string::npos) << NameAt(frames[1]);
  EXPECT_NE(NameAt(frames[2]).find("Outer"), std::string::npos) << NameAt(frames[2]);

  void* skipped[8] = {};
  ASSERT_GE(Outer(skipped, 2), 1);
  EXPECT_NE(NameAt(skipped[0]).find("Outer"), std::string::npos) << NameAt(skipped[0]);
  EXPECT_EQ(platform::symbols::CaptureStackBackTrace(frames, 0, 0), 0);
  EXPECT_EQ(platform::symbols::CaptureStackBackTrace(nullptr, 0, 4), 0);
}

TEST(Symbols, DemanglesCxxNamesAndKeepsOthers) {
  const struct {
    const char* name;
    const char* expected;
  } cases[] = {
      {"_ZSt9terminatev", "std::terminate()"},
      {"_ZN3foo3barEi", "foo::bar(int)"},
      {"main", "main"},
      {"_Z", "_Z"},  // not a complete mangled name
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::symbols::Demangle(c.name), c.expected) << c.name;
  EXPECT_EQ(platform::symbols::Demangle(nullptr), "");
}

TEST(Symbols, LocalFunctionsHaveTheirNameFileAndLine) {
  using namespace symbols_test;
  const void* address = reinterpret_cast<const void*>(&LineTarget);
  EXPECT_NE(NameAt(address).find("symbols_test::LineTarget"), std::string::npos) << NameAt(address);
  platform::symbols::SourceLine line;
  std::string error = "stale";
  ASSERT_TRUE(platform::symbols::FindSourceLine(address, line, &error)) << error;
  EXPECT_TRUE(EndsWith(line.file, "symbols_test.cpp")) << line.file;
  EXPECT_EQ(line.line, kTargetLine);
  EXPECT_EQ(error, "");
}

TEST(Symbols, ExportedFunctionsOfLibrariesAreNamedByTheDynamicLinker) {
  // Without the line tool only the dynamic linker's names are left.
  symbols_test::DefaultLineTool restore;
  platform::symbols::SetLineTool("/nonexistent/addr2line");
  const void* address = reinterpret_cast<const void*>(&std::terminate);
  EXPECT_EQ(symbols_test::NameAt(address), "std::terminate()");
  platform::symbols::SourceLine line;
  std::string error;
  EXPECT_FALSE(platform::symbols::FindSourceLine(address, line, &error));
  EXPECT_NE(error.find("not installed"), std::string::npos) << error;
}

TEST(Symbols, AddressesOutsideEveryModuleHaveNoSymbol) {
  const auto heap = std::make_unique<int>(7);
  std::string name = "untouched";
  EXPECT_FALSE(platform::symbols::FindFunctionName(heap.get(), name));
  EXPECT_EQ(name, "untouched");
  platform::symbols::SourceLine line;
  std::string error = "stale";
  EXPECT_FALSE(platform::symbols::FindSourceLine(heap.get(), line, &error));
  EXPECT_EQ(line.line, 0u);
  EXPECT_EQ(error, "");
}

TEST(Symbols, EachAddressIsLookedUpOnceUntilTheToolChanges) {
  namespace stdfs = std::filesystem;
  symbols_test::DefaultLineTool restore;
  lanthorn::test::ScopedTempDir dir("lanthorn-symbols");
  const stdfs::path count = dir.path() / "count";
  const stdfs::path tool = dir.path() / "lines";
  // A line tool that answers every address alike and counts its runs; "??"
  // stands for an unknown function, as addr2line writes it.
  std::ofstream(tool) << "#!/bin/sh\necho run >> \"" << count.string()
                      << "\"\nprintf '??\\n/src/a b.cpp:42 (discriminator 3)\\n'\n";
  stdfs::permissions(tool, stdfs::perms::owner_all);
  platform::symbols::SetLineTool(tool.string());
  const void* address = reinterpret_cast<const void*>(&symbols_test::Middle);
  for (int i = 0; i < 3; ++i) {
    platform::symbols::SourceLine line;
    ASSERT_TRUE(platform::symbols::FindSourceLine(address, line));
    EXPECT_EQ(line.file, "/src/a b.cpp");
    EXPECT_EQ(line.line, 42u);
    EXPECT_EQ(line.function, "");
  }
  EXPECT_EQ(lanthorn::test::ReadAll(count), "run\n");
  platform::symbols::SetLineTool(tool.string());
  platform::symbols::SourceLine line;
  platform::symbols::FindSourceLine(address, line);
  EXPECT_EQ(lanthorn::test::ReadAll(count), "run\nrun\n");
}
