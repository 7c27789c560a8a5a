// Directory names in the form archives store them: one '/' at the end.
#include <string>

#include <gtest/gtest.h>

#include "orvane/io/IOUtils.h"

namespace orvane::io {
namespace {

TEST(DirectoryPath, EndsWithExactlyOneSlash) {
  struct Case {
    const char* name;
    bool made;
    const char* path;  // "untouched" where the buffer keeps its text
  };
  const Case cases[] = {
      {"a\\", true, "a/"},      {"a", true, "a/"},          {"textures\\maps", true, "textures\\maps/"},
      {"a/", false, "untouched"}, {"", false, "untouched"}, {nullptr, false, "untouched"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name ? c.name : "null");
    std::string path = "untouched";
    EXPECT_EQ(makeDirectoryPath(c.name, path), c.made);
    EXPECT_EQ(path, c.path);
  }
}

}  // namespace
}  // namespace orvane::io
