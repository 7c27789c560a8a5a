// Which GL calls a draw sends: a small program draws scene by scene under
// apitrace, and the calls of each scene are read from `apitrace dump`.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "glTraceSupport.h"
#include "buildPaths.h"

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

  // The names of the scene's calls.
  static std::vector<std::string> names(const std::string& name) {
    std::vector<std::string> out;
    for (const STracedCall& call : scene(name)) out.push_back(call.name);
    return out;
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

// What a draw costs when nothing changed since the last one: the draw call
// alone, the program's uniforms and the position array being what OpenGL
// holds already.
TEST_F(DrawTraceGui, AnUnchangedDrawSendsOnlyTheDrawCall) {
  EXPECT_EQ(names("unchanged-draw"), std::vector<std::string>{"glDrawArrays"});
}

// The state each draw needs, sent only where it differs from what OpenGL
// holds: another material with the same program and values sends nothing
// more; a moved draw sends its matrix; a material of another program
// replaced by one of the program OpenGL uses before any draw sends nothing
// but the draw, and nothing at all without one.
TEST_F(DrawTraceGui, DrawsSendOnlyTheStateThatChanged) {
  EXPECT_EQ(names("twin-material-draw"), std::vector<std::string>{"glDrawArrays"});
  EXPECT_EQ(names("moved-draw"), (std::vector<std::string>{"glUniformMatrix4fv", "glDrawArrays"}));
  EXPECT_EQ(names("replaced-before-draw"), std::vector<std::string>{"glDrawArrays"});
  EXPECT_TRUE(names("switched-and-back").empty());
}

}  // namespace
