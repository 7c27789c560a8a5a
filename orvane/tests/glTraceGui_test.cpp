// Which GL calls the render state sends: a small program applies render
// states scene by scene under apitrace, and the calls of each scene are read
// from `apitrace dump`.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "glTraceSupport.h"
#include "buildPaths.h"

namespace {

using orvane::test::namesOf;
using orvane::test::SceneCalls;
using orvane::test::STracedCall;

class RenderStateTraceGui : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { sProblem = orvane::test::traceScenes(LANTHORN_GL_TRACE_PROGRAM, sScenes); }

  void SetUp() override {
    if (!sProblem.empty()) FAIL() << sProblem;
  }

  static const std::vector<STracedCall>& scene(const std::string& name) {
    return orvane::test::findScene(sScenes, name);
  }

  static SceneCalls sScenes;
  static std::string sProblem;
};

SceneCalls RenderStateTraceGui::sScenes;
std::string RenderStateTraceGui::sProblem;

TEST_F(RenderStateTraceGui, SecondOfTwoEqualPassesSendsNothing) { EXPECT_TRUE(scene("equal-passes").empty()); }

// The function changed while the test was off: it is sent with the switch;
// the mask OpenGL already holds is not.
TEST_F(RenderStateTraceGui, DepthTestSwitchedOnAgainSendsWhatChangedMeanwhile) {
  const std::vector<std::string> expected = {"glEnable(cap = GL_DEPTH_TEST)", "glDepthFunc(func = GL_GREATER)"};
  EXPECT_EQ(namesOf(scene("depth-on-again")), expected);
}

// OpenGL holds the offset the start-up sent.
TEST_F(RenderStateTraceGui, PolygonOffsetSwitchedOnSendsOnlyTheSwitch) {
  EXPECT_EQ(namesOf(scene("polygon-offset-fill")), std::vector<std::string>{"glEnable(cap = GL_POLYGON_OFFSET_FILL)"});
}

TEST_F(RenderStateTraceGui, BlendColourBytesReachOpenGLOverTwoHundredFiftyFive) {
  const std::vector<std::string> expected = {"glEnable(cap = GL_BLEND)",
                                             "glBlendColor(red = 0, green = 0, blue = 1, alpha = 0.5019608)"};
  EXPECT_EQ(namesOf(scene("blend-color")), expected);
}

// Blending switched off and on again with the values OpenGL holds: the
// switch alone, as a frame that ends with blending and starts without it.
TEST_F(RenderStateTraceGui, AGroupSwitchedOnAgainWithItsValuesSendsOnlyTheSwitch) {
  EXPECT_EQ(namesOf(scene("blend-on-again")), std::vector<std::string>{"glEnable(cap = GL_BLEND)"});
  EXPECT_TRUE(scene("blend-same-again").empty());
}

TEST_F(RenderStateTraceGui, FlippedWindingSendsClockwiseForCounterClockwise) {
  EXPECT_EQ(namesOf(scene("flipped-front-face")), std::vector<std::string>{"glFrontFace(mode = GL_CW)"});
}

TEST_F(RenderStateTraceGui, RestoringSendsEveryGroupAndDisablesEveryVertexAttribute) {
  const std::vector<STracedCall>& calls = scene("restore");
  std::map<std::string, int> counts;
  for (const STracedCall& call : calls) ++counts[call.name];
  for (const char* name : {"glBlendFuncSeparate", "glBlendColor", "glColorMask", "glClearColor", "glCullFace",
                           "glFrontFace", "glDepthFunc", "glDepthMask", "glClearDepth", "glDepthRange",
                           "glLineWidth", "glPointSize", "glPolygonOffset", "glSampleCoverage", "glScissor",
                           "glStencilFunc", "glStencilOp", "glStencilMask", "glClearStencil", "glActiveTexture"})
    EXPECT_EQ(counts[name], 1) << name;
  EXPECT_EQ(counts["glPolygonMode"], 2);
  EXPECT_EQ(counts["glBindBuffer"], 4);
  EXPECT_EQ(counts["glEnableVertexAttribArray"], 0);
  EXPECT_GE(counts["glDisableVertexAttribArray"], 16);
  int index = 0;
  for (const STracedCall& call : calls) {
    if (call.name == "glDisableVertexAttribArray") {
      EXPECT_EQ(call.arguments, "index = " + std::to_string(index++));
    }
  }
}

TEST_F(RenderStateTraceGui, ViewportsAndScissorsCountFromTheWindowsBottomAndAreNotRepeated) {
  EXPECT_EQ(namesOf(scene("viewport")),
            std::vector<std::string>{"glViewport(x = 10, y = 170, width = 100, height = 50)"});
  EXPECT_TRUE(scene("same-viewport").empty());
  EXPECT_TRUE(scene("empty-viewport").empty());
  const std::vector<std::string> scissor = {"glEnable(cap = GL_SCISSOR_TEST)",
                                            "glScissor(x = 10, y = 170, width = 100, height = 50)"};
  EXPECT_EQ(namesOf(scene("scissor")), scissor);
  EXPECT_TRUE(scene("same-scissor").empty());
}

// A thousand passes alternating two states that differ in one group: one
// call a pass (none for the first, which OpenGL already holds).
TEST_F(RenderStateTraceGui, ShadowSendsFarFewerCallsThanSendingEveryValue) {
  const std::vector<STracedCall>& shadowed = scene("alternating");
  EXPECT_EQ(shadowed.size(), 999u);
  for (const STracedCall& call : shadowed) EXPECT_EQ(call.name, "glDepthFunc");
  const double everything = scene("every-value").size() / 1000.0;
  std::cout << "GL calls per pass: " << shadowed.size() / 1000.0 << " through the shadow, " << everything
            << " sending every value\n";
  EXPECT_GE(everything, 5 * shadowed.size() / 1000.0);
}

TEST_F(RenderStateTraceGui, SecondEqualShaderRequestMakesNoGLCalls) {
  std::vector<std::string> first;
  for (const STracedCall& call : scene("shader-first-request")) first.push_back(call.name);
  EXPECT_NE(std::find(first.begin(), first.end(), "glLinkProgram"), first.end());
  EXPECT_NE(std::find(first.begin(), first.end(), "glCompileShader"), first.end());
  EXPECT_TRUE(scene("shader-second-request").empty());
}

}  // namespace
