// The engine's profiler categories exist from start-up with their start values.
#include "orvane/core/profilerCategories.h"

#include <gtest/gtest.h>

TEST(EngineProfilerCategories, ExistFromStartUpWithOnlyParticleSystemOff) {
  // The order of the rows matters: the loop expects each category's id to be greater than the one
  // before it.
  const struct {
    const char* name;
    bool enabled;
  } expected[] = {
      {"orvane/Memory", true},         {"orvane/Scene", true},         {"orvane/Scene/Streaming", true},
      {"orvane/Scene/Particle System", false}, {"orvane/Driver", true}, {"orvane/Driver/Render", true},
      {"orvane/Driver/Resource", true}, {"orvane/Driver/Culling", true},
  };
  tbx::debugger::Profiler& profiler = tbx::debugger::Profiler::GetInstance();
  // Starting below zero lets the first category have id 0.
  int previousId = -1;
  for (const auto& category : expected) {
    tbx::debugger::ProfilerCategory* found = profiler.FindCategory(category.name);
    // A missing category ends the test here, since the following lines use the pointer.
    ASSERT_NE(found, nullptr) << category.name;
    EXPECT_EQ(found->IsEnabled(), category.enabled) << category.name;
    EXPECT_GT(found->GetId(), previousId) << category.name;
    previousId = found->GetId();
  }
  EXPECT_TRUE(profiler.FindCategory("<default>")->IsEnabled());
}
