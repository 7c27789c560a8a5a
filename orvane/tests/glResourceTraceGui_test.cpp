// Which GL calls texture and buffer uploads make: a small program uploads
// scene by scene under apitrace, and the calls of each scene are read from
// `apitrace dump`.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "glTraceSupport.h"
#include "buildPaths.h"

namespace {

using orvane::test::namesOf;
using orvane::test::SceneCalls;
using orvane::test::STracedCall;

// Traces the upload program once for all its tests and holds the outcome in two statics: sScenes
// with the calls by scene, or sProblem with the reason there are none. The tests read the scenes
// through calls, which drops the driver's queries, and named, which picks one function out of what
// is left.
class ResourceTraceGui : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { sProblem = orvane::test::traceScenes(LANTHORN_GL_RESOURCE_TRACE_PROGRAM, sScenes); }

  void SetUp() override {
    // A fatal failure in SetUp keeps googletest from running the test's body, so no test looks at
    // scenes that were not recorded.
    if (!sProblem.empty()) FAIL() << sProblem;
  }

  // The calls of a scene, glGetError left out.
  static std::vector<std::string> calls(const std::string& name) {
    const auto it = sScenes.find(name);
    // An EXPECT with an early return stands here because ASSERT works only in functions that
    // return void. A missing scene fails the test and gives an empty list.
    EXPECT_NE(it, sScenes.end()) << "no scene " << name << " in the trace";
    std::vector<std::string> names;
    if (it == sScenes.end()) return names;
    // The glGetIntegerv queries are left out as well. Both are matched at the start of the text,
    // since each entry carries its arguments after the name.
    for (const std::string& call : namesOf(it->second))
      if (call.rfind("glGetError", 0) != 0 && call.rfind("glGetIntegerv", 0) != 0) names.push_back(call);
    return names;
  }

  static std::vector<std::string> named(const std::string& scene, const std::string& function) {
    std::vector<std::string> matching;
    // The added "(" ends the name, so that "glMapBuffer" would not match a glMapBufferRange call.
    for (const std::string& call : calls(scene))
      if (call.rfind(function + "(", 0) == 0) matching.push_back(call);
    return matching;
  }

  static SceneCalls sScenes;
  static std::string sProblem;
};

SceneCalls ResourceTraceGui::sScenes;
std::string ResourceTraceGui::sProblem;

bool traceContains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The program commits the whole chain in "first-upload", then rewrites level 2 alone and commits
// again. The missing glTexStorage2D shows that the texture keeps the storage it has.
TEST_F(ResourceTraceGui, OnlyTheDirtyLevelIsUploadedAgain) {
  const std::vector<std::string> uploads = named("level-2", "glTexSubImage2D");
  ASSERT_EQ(uploads.size(), 1u) << testing::PrintToString(calls("level-2"));
  EXPECT_TRUE(traceContains(uploads[0], "level = 2,")) << uploads[0];
  EXPECT_TRUE(named("level-2", "glTexStorage2D").empty());
}

TEST_F(ResourceTraceGui, FirstUploadAllocatesWithAMipmapFilterThenRestoresTheTexturesOwn) {
  const std::vector<std::string> all = calls("first-upload");
  const std::vector<std::string> storage = named("first-upload", "glTexStorage2D");
  ASSERT_EQ(storage.size(), 1u);
  // A 16 x 16 texture has the levels 16, 8, 4, 2 and 1, and each takes one upload below.
  EXPECT_TRUE(traceContains(storage[0], "levels = 5")) << storage[0];
  EXPECT_EQ(named("first-upload", "glTexSubImage2D").size(), 5u);
  const std::vector<std::string> filters = named("first-upload", "glTexParameteri");
  std::vector<std::string> minFilters;
  for (const std::string& call : filters)
    if (traceContains(call, "GL_TEXTURE_MIN_FILTER")) minFilters.push_back(call);
  // Exactly two settings are expected, the temporary filter and then the one the program chose,
  // which the next checks rely on by index.
  ASSERT_EQ(minFilters.size(), 2u) << testing::PrintToString(all);
  EXPECT_TRUE(traceContains(minFilters[0], "GL_NEAREST_MIPMAP_NEAREST")) << minFilters[0];
  EXPECT_TRUE(traceContains(minFilters[1], "param = GL_LINEAR")) << minFilters[1];
  // The temporary filter precedes the storage, the texture's own follows the uploads.
  const auto position = [&](const std::string& call) { return std::find(all.begin(), all.end(), call) - all.begin(); };
  // Positions are found by the text of a call. That works because the two filter calls differ in
  // their value and the uploads in their level.
  EXPECT_LT(position(minFilters[0]), position(storage[0]));
  EXPECT_GT(position(minFilters[1]), position(named("first-upload", "glTexSubImage2D").back()));
}

// A row of 101 texels at 3 bytes is 303 bytes, which is odd and allows only 1. A row of 102 is 306
// bytes, which 2 divides and 4 does not. The third scene has the same pitch as the second and
// finds the value still set, so the order of the scenes matters.
TEST_F(ResourceTraceGui, UnpackAlignmentFollowsTheRowPitchAndIsNotRepeated) {
  EXPECT_EQ(named("pitch-303", "glPixelStorei"),
            std::vector<std::string>{"glPixelStorei(pname = GL_UNPACK_ALIGNMENT, param = 1)"});
  EXPECT_EQ(named("pitch-306", "glPixelStorei"),
            std::vector<std::string>{"glPixelStorei(pname = GL_UNPACK_ALIGNMENT, param = 2)"});
  EXPECT_TRUE(named("pitch-306-again", "glPixelStorei").empty());
}

// The program writes bytes 100 to 199 before the scene opens, so the scene shows only what
// prepareBuffer sends. No glBufferData means that the storage is not allocated again.
TEST_F(ResourceTraceGui, WrittenRangeIsUploadedExactly) {
  const std::vector<std::string> uploads = named("buffer-range", "glBufferSubData");
  ASSERT_EQ(uploads.size(), 1u) << testing::PrintToString(calls("buffer-range"));
  EXPECT_TRUE(traceContains(uploads[0], "target = GL_ARRAY_BUFFER, offset = 100, size = 100,")) << uploads[0];
  EXPECT_TRUE(named("buffer-range", "glBufferData").empty());
}

TEST_F(ResourceTraceGui, MapFlagsReachMapBufferRange) {
  const std::vector<std::string> maps = named("map-flags", "glMapBufferRange");
  ASSERT_EQ(maps.size(), 1u) << testing::PrintToString(calls("map-flags"));
  EXPECT_TRUE(traceContains(maps[0], "offset = 64, length = 128,")) << maps[0];
  // Each bit is looked for by itself, so the check does not depend on the order in which the dump
  // lists them.
  for (const char* bit : {"GL_MAP_WRITE_BIT", "GL_MAP_INVALIDATE_RANGE_BIT", "GL_MAP_UNSYNCHRONIZED_BIT",
                          "GL_MAP_FLUSH_EXPLICIT_BIT"})
    EXPECT_TRUE(traceContains(maps[0], bit)) << maps[0];
  // The program flushes one range by hand, and unmapping adds no second flush.
  EXPECT_EQ(named("map-flags", "glFlushMappedBufferRange").size(), 1u);
}

}  // namespace
