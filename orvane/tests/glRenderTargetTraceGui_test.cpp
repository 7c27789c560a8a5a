// Which GL calls render targets make as they are built, bound, wound and
// resolved: a small program binds targets scene by scene under apitrace, and
// the calls of each scene are read from `apitrace dump`.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "glTraceSupport.h"
#include "buildPaths.h"

namespace {

using orvane::test::SceneCalls;
using orvane::test::STracedCall;

// Runs the traced program once for the whole suite and keeps its calls by scene in sScenes, which
// framebufferCalls and named filter for the tests. A failed run is kept as text in sProblem, and
// SetUp then fails each test with that text before its body runs.
class RenderTargetTraceGui : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    sProblem = orvane::test::traceScenes(LANTHORN_GL_RENDER_TARGET_TRACE_PROGRAM, sScenes);
  }

  void SetUp() override {
    if (!sProblem.empty()) FAIL() << sProblem;
  }

  // Gives the form the expected strings are written in, such as "glFrontFace(mode = GL_CW)". The
  // call's result is not part of it.
  static std::string text(const STracedCall& call) { return call.name + "(" + call.arguments + ")"; }

  // The scene's calls on frame buffers and their draw and read buffers, in order.
  static std::vector<STracedCall> framebufferCalls(const std::string& scene) {
    std::vector<STracedCall> found;
    // The substring also takes in names with more around it, such as glGenFramebuffers and
    // glFramebufferRenderbuffer, while a call on render buffers alone, such as glBindRenderbuffer,
    // stays out.
    for (const STracedCall& call : orvane::test::findScene(sScenes, scene))
      if (call.name.find("Framebuffer") != std::string::npos || call.name == "glDrawBuffers" ||
          call.name == "glReadBuffer")
        found.push_back(call);
    return found;
  }

  // Compares the whole function name and keeps the order of the trace, so a test that compares the
  // list checks the number of calls as well as their arguments.
  static std::vector<std::string> named(const std::string& scene, const std::string& function) {
    std::vector<std::string> found;
    for (const STracedCall& call : orvane::test::findScene(sScenes, scene))
      if (call.name == function) found.push_back(text(call));
    return found;
  }

  // Static because SetUpTestSuite fills them before the first fixture object exists, and
  // googletest makes a new object for each test.
  static SceneCalls sScenes;
  static std::string sProblem;
};

SceneCalls RenderTargetTraceGui::sScenes;
std::string RenderTargetTraceGui::sProblem;

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The value of one "name = value" argument; a list in braces whole.
std::string argument(const STracedCall& call, const std::string& name) {
  // The leading ", " makes the first argument look like the rest, so that only whole names match:
  // a search for "renderbuffer" passes over "renderbuffertarget".
  const std::string all = ", " + call.arguments;
  const size_t at = all.find(", " + name + " = ");
  if (at == std::string::npos) return "";
  // The 5 is the ", " before the name and the " = " after it: for "mask" found at 0, the value
  // begins at 9.
  const size_t begin = at + name.size() + 5;
  // A list has ", " between its own items, so it ends at its brace and not at the next comma. The
  // last argument has no comma after it and runs to the end of the text.
  const size_t end = all[begin] == '{' ? all.find('}', begin) + 1 : all.find(", ", begin);
  return all.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

TEST_F(RenderTargetTraceGui, FirstBindBuildsTheFrameBufferWithColourAndDepth) {
  const std::vector<STracedCall> calls = framebufferCalls("first-bind");
  std::vector<std::string> names;
  for (const STracedCall& call : calls) names.push_back(call.name);
  // Fixes both the set and the order of the calls. It is an ASSERT because the checks below index
  // calls[1] to calls[5].
  ASSERT_EQ(names, (std::vector<std::string>{"glGenFramebuffers", "glBindFramebuffer",
                                             "glFramebufferTexture2D", "glDrawBuffers",
                                             "glFramebufferRenderbuffer", "glCheckFramebufferStatus"}));
  EXPECT_EQ(argument(calls[1], "target"), "GL_FRAMEBUFFER");
  // Name 0 is the window's own frame buffer, so a texture target has to bind another.
  EXPECT_NE(argument(calls[1], "framebuffer"), "0");
  EXPECT_EQ(argument(calls[2], "attachment"), "GL_COLOR_ATTACHMENT0");
  EXPECT_EQ(text(calls[3]), "glDrawBuffers(n = 1, bufs = &GL_COLOR_ATTACHMENT0)");
  EXPECT_EQ(argument(calls[4], "attachment"), "GL_DEPTH_ATTACHMENT");
  EXPECT_EQ(argument(calls[4], "renderbuffertarget"), "GL_RENDERBUFFER");
  EXPECT_NE(argument(calls[4], "renderbuffer"), "0");
  EXPECT_EQ(calls[5].result, "GL_FRAMEBUFFER_COMPLETE");
}

TEST_F(RenderTargetTraceGui, NextBindOnlyBindsTheFrameBuffersName) {
  const std::vector<STracedCall> first = framebufferCalls("first-bind");
  ASSERT_GE(first.size(), 2u);
  const std::vector<STracedCall> next = framebufferCalls("next-bind");
  // One call means that nothing is attached again and that neither the draw buffers nor the
  // completeness check are repeated.
  ASSERT_EQ(next.size(), 1u) << testing::PrintToString(orvane::test::namesOf(next));
  EXPECT_EQ(text(next[0]), text(first[1])) << "the name built on the first bind";
}

// Each scene starts from the window with a counter-clockwise state, which the program checks at
// its start. A second flip in "two-targets" would make its list longer than the one expected call.
TEST_F(RenderTargetTraceGui, TextureTargetsWindACounterClockwiseStateClockwiseOnce) {
  const struct {
    const char* scene;
    std::vector<std::string> frontFaces;
  } cases[] = {
      {"first-bind", {"glFrontFace(mode = GL_CW)"}},
      // The second target finds the faces flipped already.
      {"two-targets", {"glFrontFace(mode = GL_CW)"}},
  };
  for (const auto& c : cases) EXPECT_EQ(named(c.scene, "glFrontFace"), c.frontFaces) << c.scene;
}

TEST_F(RenderTargetTraceGui, TargetWithoutColourDrawsAndReadsNoBuffer) {
  // The dump names the value 0 GL_ZERO, which GL_NONE is as well.
  EXPECT_EQ(named("no-color", "glDrawBuffers"),
            std::vector<std::string>{"glDrawBuffers(n = 4, bufs = {GL_ZERO, GL_ZERO, GL_ZERO, GL_ZERO})"});
  EXPECT_EQ(named("no-color", "glReadBuffer"), std::vector<std::string>{"glReadBuffer(mode = GL_ZERO)"});
}

// The program draws into the 64 x 64 target before the scene opens, so the scene holds just the
// calls made by popping it and binding the window.
TEST_F(RenderTargetTraceGui, ResolveBlitsColourAndDiscardsTheDiscardableDepth) {
  const std::vector<STracedCall> calls = framebufferCalls("resolve");
  std::vector<STracedCall> blits, invalidates;
  for (const STracedCall& call : calls) {
    if (call.name == "glBlitFramebuffer") blits.push_back(call);
    if (call.name == "glInvalidateFramebuffer") invalidates.push_back(call);
  }
  ASSERT_EQ(blits.size(), 1u) << testing::PrintToString(orvane::test::namesOf(calls));
  EXPECT_EQ(argument(blits[0], "mask"), "GL_COLOR_BUFFER_BIT") << "the discardable depth is not blitted";
  // The far corners are equal on both sides, 64 being the size the program gave the target.
  for (const char* corner : {"srcX1", "srcY1", "dstX1", "dstY1"})
    EXPECT_EQ(argument(blits[0], corner), "64") << corner;
  ASSERT_EQ(invalidates.size(), 1u) << testing::PrintToString(orvane::test::namesOf(calls));
  // The attachments may come as a list in braces, so the depth attachment is looked for inside the
  // text.
  EXPECT_TRUE(contains(argument(invalidates[0], "attachments"), "GL_DEPTH_ATTACHMENT"))
      << text(invalidates[0]);
  // The blit reads what the invalidation then gives up.
  EXPECT_LT(std::find_if(calls.begin(), calls.end(),
                         [](const STracedCall& c) { return c.name == "glBlitFramebuffer"; }),
            std::find_if(calls.begin(), calls.end(),
                         [](const STracedCall& c) { return c.name == "glInvalidateFramebuffer"; }));
}

}  // namespace
