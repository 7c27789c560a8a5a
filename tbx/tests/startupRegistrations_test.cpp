// What exists from start-up: the framework's profiler categories with their
// start values, the loading list, the visualizer channels; and the profiler's
// category switching that captures and the set-all switch use.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "recordingLogOutput.h"
#include "tbx/debugger/common.h"
#include "tbx/debugger/profiler.h"
#include "tbx/debugger/visualizer.h"

using tbx::debugger::Profiler;
using tbx::debugger::ProfilerCategory;

namespace {

// A category's name and whether it is on before anything switches it.
struct StartValue {
  const char* name;
  bool enabled;
};

// The order of the rows matters: the test expects ids to rise from one row to the next, so a new
// category belongs at its place in the registration order.
const StartValue kFrameworkCategories[] = {
    {"<default>", true},
    {"tbx/Synchronization/Condition", false},
    {"tbx/Synchronization/Mutex", false},
    {"tbx/Synchronization/Semaphore", false},
    {"tbx/Thread", false},
    {"tbx/Stream", false},
    {"tbx/Loading", false},
};

}  // namespace

TEST(StartupRegistrations, FrameworkCategoriesExistWithTheirStartValues) {
  Profiler& profiler = Profiler::GetInstance();
  // Starts below 0 so that a first id of 0 passes too. Ids need only rise; gaps are allowed.
  int previousId = -1;
  for (const StartValue& expected : kFrameworkCategories) {
    ProfilerCategory* category = profiler.FindCategory(expected.name);
    ASSERT_NE(category, nullptr) << expected.name;
    EXPECT_EQ(category->IsEnabled(), expected.enabled) << expected.name;
    EXPECT_GT(category->GetId(), previousId) << expected.name;  // registered in table order
    previousId = category->GetId();
  }
  EXPECT_TRUE(tbx::debugger::GetDefaultEnable());
  EXPECT_EQ(tbx::debugger::LoadingCategories()[0], profiler.FindCategory("tbx/Loading"));
  // The list ends with a null pointer, and it is in this form that StartCapture receives it
  // further down.
  EXPECT_EQ(tbx::debugger::LoadingCategories()[1], nullptr);
  EXPECT_TRUE(tbx::debugger::GetToolsPath().empty());
  EXPECT_GT(tbx::debugger::GetProcessStartMicroseconds(), 0u);
}

TEST(StartupRegistrations, LaterCategoryOfTheSameNameSharesIdAndFlag) {
  ProfilerCategory* startup = Profiler::GetInstance().FindCategory("tbx/Thread");
  ASSERT_NE(startup, nullptr);
  const int count = Profiler::GetInstance().GetCategoryCount();
  // Asks for enabled, but the name is already registered as off. The existing flag wins, and the
  // count stays the same because no new entry is made.
  ProfilerCategory later("tbx/Thread", true);
  EXPECT_EQ(later.GetId(), startup->GetId());
  EXPECT_FALSE(later.IsEnabled());
  EXPECT_EQ(Profiler::GetInstance().GetCategoryCount(), count);
}

TEST(StartupRegistrations, VisualizerCategoriesExistEnabled) {
  tbx::debugger::Visualizer& visualizer = tbx::debugger::Visualizer::GetInstance();
  tbx::debugger::VisualizerCategory* fallback = visualizer.FindCategory("<default>");
  tbx::debugger::VisualizerCategory* immediate = visualizer.FindCategory("<immediate>");
  ASSERT_NE(fallback, nullptr);
  ASSERT_NE(immediate, nullptr);
  EXPECT_TRUE(fallback->IsEnabled());
  EXPECT_TRUE(immediate->IsEnabled());
  // The two are registered one directly after the other, so their indexes are neighbours.
  EXPECT_EQ(immediate->GetIndex(), fallback->GetIndex() + 1);
  const uint32_t count = visualizer.GetCategoryCount();
  {
    tbx::debugger::VisualizerCategory extra("test category", false);
    // A new category goes to the end: with indexes counted from 0, its index equals the count from
    // before.
    EXPECT_EQ(extra.GetIndex(), count);
    EXPECT_EQ(visualizer.GetCategoryCount(), count + 1);
  }
  EXPECT_EQ(visualizer.GetCategoryCount(), count);  // a category that ends leaves the list
}

TEST(Profiler, CaptureSwitchesItsCategoriesOnAndRestoresThem) {
  Profiler& profiler = Profiler::GetInstance();
  ProfilerCategory& loading = tbx::debugger::LoadingCategory();
  // The category has to be off at the start; otherwise neither the switching on nor the restoring
  // could be seen.
  ASSERT_FALSE(loading.IsEnabled());
  profiler.StartCapture(tbx::debugger::LoadingCategories(), true);
  EXPECT_TRUE(profiler.IsCapturing());
  EXPECT_TRUE(profiler.IsCaptureFrameByFrame());
  EXPECT_TRUE(loading.IsEnabled());
  // Had this call taken effect, frame-by-frame would now be off. The capture keeps the settings of
  // the first call until it is stopped.
  profiler.StartCapture(nullptr, false);  // already running: nothing changes
  EXPECT_TRUE(profiler.IsCaptureFrameByFrame());
  profiler.StopCapture("capture.xml");  // no complete frame: no report
  EXPECT_FALSE(profiler.IsCapturing());
  // Goes back to the value from before the capture, which was off.
  EXPECT_FALSE(loading.IsEnabled());
  profiler.StopCapture(nullptr);  // not running: nothing happens
}

TEST(Profiler, CategoryRegisteredWhileAllAreOffStartsOff) {
  Profiler& profiler = Profiler::GetInstance();
  // The set-all switch reaches the process's categories: their flags go back
  // when the test ends.
  std::vector<std::pair<ProfilerCategory*, bool>> found;
  // Notes each flag before the first switch, since other tests in this process rely on the start
  // values.
  for (const StartValue& start : kFrameworkCategories) {
    ProfilerCategory* category = profiler.FindCategory(start.name);
    ASSERT_NE(category, nullptr) << start.name;
    found.emplace_back(category, category->IsEnabled());
  }
  // The destructor does the restoring, so it also happens if the test ends early. It holds a
  // reference to `found` and must be declared after it, so that it is destroyed first.
  struct Restore {
    std::vector<std::pair<ProfilerCategory*, bool>>& found;
    ~Restore() {
      for (auto& [category, enabled] : found) category->SetEnabled(enabled);
    }
  } restore{found};
  profiler.SetAllCategoriesEnabled(false);
  EXPECT_FALSE(tbx::debugger::DefaultCategory().IsEnabled());
  // Asks for enabled but is registered while the set-all switch is off, and the switch wins.
  ProfilerCategory late("test/late", true);
  EXPECT_FALSE(late.IsEnabled());
  profiler.SetAllCategoriesEnabled(true);
  // Once the switch is on again, a new category gets the value it asks for.
  ProfilerCategory later("test/later", true);
  EXPECT_TRUE(later.IsEnabled());
}

// A category that ends leaves the registry, so nothing switches or finds it
// afterwards; ids are not handed out again.
TEST(Profiler, ACategoryThatEndsLeavesTheRegistry) {
  Profiler& profiler = Profiler::GetInstance();
  const int count = profiler.GetCategoryCount();
  int endedId = -1;
  {
    ProfilerCategory passing("test/passing", false);
    // Kept as a plain number because the category itself is gone after this block.
    endedId = passing.GetId();
    EXPECT_EQ(profiler.FindCategory("test/passing"), &passing);
    EXPECT_EQ(profiler.GetCategoryCount(), count + 1);
  }
  EXPECT_EQ(profiler.FindCategory("test/passing"), nullptr);
  EXPECT_EQ(profiler.GetCategoryCount(), count);
  ProfilerCategory next("test/next", false);
  // The count has dropped back to its earlier value, yet the id is higher than the ended one, so
  // ids do not follow from the count.
  EXPECT_GT(next.GetId(), endedId);
}
