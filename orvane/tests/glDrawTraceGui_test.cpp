// Which GL calls a draw sends: a small program draws scene by scene under
// apitrace, and the calls of each scene are read from `apitrace dump`.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "glTraceSupport.h"

namespace {

using orvane::test::SceneCalls;
using orvane::test::STracedCall;

class DrawTraceGui : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { sProblem = orvane::test::traceScenes(LANTHORN_GL_DRAW_TRACE_PROGRAM, sScenes); }

  void SetUp() override {
    if (!sProblem.empty()) FAIL() << sProblem;
  }

  static const std::vector<STracedCall>& scene(const std::string& name) {
    return orvane::test::findScene(sScenes, name);
  }

  // The scene's calls whose names begin with "glDraw".
  static std::vector<std::string> draws(const std::string& name) {
    std::vector<std::string> found;
    for (const STracedCall& call : scene(name))
      if (call.name.rfind("glDraw", 0) == 0) found.push_back(call.name + "(" + call.arguments + ")");
    return found;
  }

  static SceneCalls sScenes;
  static std::string sProblem;
};

SceneCalls DrawTraceGui::sScenes;
std::string DrawTraceGui::sProblem;

TEST_F(DrawTraceGui, OneInstanceUsesThePlainCall) {
  const std::vector<std::string> expected = {"glDrawArrays(mode = GL_TRIANGLES, first = 0, count = 3)"};
  EXPECT_EQ(expected, draws("one-instance"));
}

TEST_F(DrawTraceGui, ThreeInstancesUseTheInstancedCall) {
  const std::vector<std::string> expected = {
      "glDrawArraysInstanced(mode = GL_TRIANGLES, first = 0, count = 3, instancecount = 3)"};
  EXPECT_EQ(expected, draws("three-instances"));
}

TEST_F(DrawTraceGui, IndicesFromABufferPassTheirOffsetAsThePointer) {
  // Three 16-bit indices from the fourth on: 6 bytes into the bound buffer.
  const std::vector<std::string> expected = {
      "glDrawElements(mode = GL_TRIANGLES, count = 3, type = GL_UNSIGNED_SHORT, indices = 0x6)"};
  EXPECT_EQ(expected, draws("indexed-from-buffer"));
}

TEST_F(DrawTraceGui, SkippedDrawsSendNoDrawCall) { EXPECT_TRUE(draws("skip-draws").empty()); }

TEST_F(DrawTraceGui, ValidationRefusesStreamsShorterThanTheDraw) {
  EXPECT_TRUE(draws("refused-by-validation").empty());
  EXPECT_EQ(1u, draws("accepted-by-validation").size());
}

// What a draw costs when nothing changed since the last one.
TEST_F(DrawTraceGui, AnUnchangedDrawSendsOneDrawCall) {
  const std::vector<STracedCall>& calls = scene("unchanged-draw");
  EXPECT_EQ(1u, draws("unchanged-draw").size());
  std::string names;
  for (const STracedCall& call : calls) names += " " + call.name;
  RecordProperty("GLCallsPerUnchangedDraw", static_cast<int>(calls.size()));
  std::printf("GL calls of an unchanged draw: %zu:%s\n", calls.size(), names.c_str());
}

}  // namespace
