// The draw calls particle systems send to OpenGL: a small program draws
// billboard systems batched into the dynamic buffer pool and from their own
// buffers under apitrace, and the calls of each scene are read from
// `apitrace dump`.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "glTraceSupport.h"
#include "buildPaths.h"

namespace {

class ParticleTraceGui : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    sParticleTraceProblem = orvane::test::traceScenes(LANTHORN_GL_PARTICLE_TRACE_PROGRAM, sParticleTraceScenes);
  }

  void SetUp() override {
    // A missing apitrace fails here, never skips: scripts/install-deps.sh
    // installs it.
    if (!sParticleTraceProblem.empty())
      FAIL() << sParticleTraceProblem << " (apitrace comes with scripts/install-deps.sh)";
  }

  // The scene's calls whose names begin with "glDraw".
  static std::vector<std::string> draws(const std::string& name) {
    std::vector<std::string> found;
    for (const orvane::test::STracedCall& call : orvane::test::findScene(sParticleTraceScenes, name))
      if (call.name.rfind("glDraw", 0) == 0) found.push_back(call.name + "(" + call.arguments + ")");
    return found;
  }

  // The buffers bound to GL_ARRAY_BUFFER in the scene, in order.
  static std::vector<std::string> arrayBuffersBound(const std::string& name) {
    std::vector<std::string> bound;
    for (const orvane::test::STracedCall& call : orvane::test::findScene(sParticleTraceScenes, name))
      if (call.name == "glBindBuffer" && call.arguments.find("GL_ARRAY_BUFFER") != std::string::npos)
        bound.push_back(call.arguments);
    return bound;
  }

  static orvane::test::SceneCalls sParticleTraceScenes;
  static std::string sParticleTraceProblem;
};

orvane::test::SceneCalls ParticleTraceGui::sParticleTraceScenes;
std::string ParticleTraceGui::sParticleTraceProblem;

TEST_F(ParticleTraceGui, TwoBatchedSystemsOfOneFormatShareOneDraw) {
  EXPECT_EQ(draws("two-batched-systems").size(), 1u) << testing::PrintToString(draws("two-batched-systems"));
}

TEST_F(ParticleTraceGui, ASystemOfAnotherFormatBetweenThemSplitsTheirDraw) {
  EXPECT_EQ(draws("another-format-between").size(), 3u) << testing::PrintToString(draws("another-format-between"));
}

TEST_F(ParticleTraceGui, WithoutBatchingEachSystemDrawsFromItsDedicatedBuffer) {
  EXPECT_EQ(draws("batching-off").size(), 2u) << testing::PrintToString(draws("batching-off"));
  const std::vector<std::string> bound = arrayBuffersBound("batching-off");
  ASSERT_EQ(bound.size(), 2u) << testing::PrintToString(bound);
  EXPECT_NE(bound[0], bound[1]);
}

}  // namespace
