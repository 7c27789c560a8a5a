// Jobs of the lightmapping library: progress in order, cancelling, a broken
// configuration file, the live preview's updates, the layer's own workers and
// memory that stays flat over many bakes.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "lightmapperTestScene.h"
#include "lightmapper/lightmapper.h"
#include "lightmapper/lightmapperTesting.h"
#include "sanitizers.h"

namespace lightmapper_jobs_test {

namespace scene = lightmapper_test_scene;

// A scene of `count` planes of side `size` under a point light, ended.
scene::Session PlanesUnderALight(int count, float size, std::vector<ILBInstanceHandle>& planes) {
  scene::Session session = scene::BeginSession();
  const ILBMeshHandle mesh = scene::AddMesh(session, scene::PlaneShape(size));
  for (int k = 0; k < count; ++k)
    planes.push_back(scene::AddInstance(session, mesh, scene::Translation(static_cast<float>(k) * size, 0, 0)));
  const ILBMatrix4x4 frame = scene::Translation(0, 0, 3);
  const ILBLinearRGB white{1, 1, 1};
  ILBLightHandle light = nullptr;
  EXPECT_EQ(ILBCreatePointLight(session.scene, u"Beast_PointLight.1", &frame, &white, &light), ILB_ST_SUCCESS);
  EXPECT_EQ(ILBEndScene(session.scene), ILB_ST_SUCCESS);
  return session;
}

// Resident memory in kB, from the kernel's account of this process.
long ResidentKilobytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

// The memory the process holds, in kB: its resident memory, or under a
// sanitizer the heap's blocks in use. A sanitizer's heap keeps freed blocks
// back for a while and puts red zones around each: resident memory grows
// there however much is given back.
long HeldKilobytes() {
#if LANTHORN_ADDRESS_SANITIZER || LANTHORN_THREAD_SANITIZER
  return static_cast<long>(__sanitizer_get_current_allocated_bytes() / 1024);
#else
  return ResidentKilobytes();
#endif
}

}  // namespace lightmapper_jobs_test

TEST(LightmapperJobs, ActivitiesAndPercentagesArriveInOrder) {
  namespace t = lightmapper_jobs_test;
  namespace scene = lightmapper_test_scene;
  std::vector<ILBInstanceHandle> planes;
  scene::Session session = t::PlanesUnderALight(12, 4, planes);
  scene::Bake bake = scene::CreateBake(session, true, 256, 256);
  for (ILBInstanceHandle plane : planes) scene::AddBakeInstance(bake, plane, 16);
  ASSERT_EQ(ILBStartJob(bake.job, 1, 1), ILB_ST_SUCCESS);

  // The bake driver's loop: wait, ask whether it runs, read new progress.
  std::vector<std::pair<std::string, int32_t>> seen;
  int32_t running = 1, completed = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (running != 0 && std::chrono::steady_clock::now() < deadline) {
    ASSERT_EQ(ILBWaitJobDone(bake.job, -1), ILB_ST_SUCCESS);
    ASSERT_EQ(ILBIsJobCompleted(bake.job, &completed), ILB_ST_SUCCESS);
    ASSERT_EQ(ILBIsJobRunning(bake.job, &running), ILB_ST_SUCCESS);
    int32_t newActivity = 0, newProgress = 0;
    ASSERT_EQ(ILBJobHasNewProgress(bake.job, &newActivity, &newProgress), ILB_ST_SUCCESS);
    if (newActivity == 0 && newProgress == 0) continue;
    ILBStringHandle activity = nullptr;
    int32_t percent = -1;
    ASSERT_EQ(ILBGetJobProgress(bake.job, &activity, &percent), ILB_ST_SUCCESS);
    seen.emplace_back(scene::ReadString(activity), percent);
    ASSERT_EQ(ILBReleaseString(activity), ILB_ST_SUCCESS);
  }
  EXPECT_EQ(running, 0);
  EXPECT_EQ(completed, 1);
  int32_t result = -1;
  ASSERT_EQ(ILBGetJobResult(bake.job, &result), ILB_ST_SUCCESS);
  EXPECT_EQ(result, ILB_JS_SUCCESS);

  // The activities come in the job's order, each at most once, percentages
  // never going back within one.
  const std::vector<std::string> order = {"Reading configuration", "Packing lightmaps", "Building the ray scene",
                                          "Direct light, shadows and sky", "Bounce light", "Done"};
  size_t stage = 0;
  int32_t last = -1;
  std::string current;
  std::vector<std::string> started;
  for (const auto& [activity, percent] : seen) {
    SCOPED_TRACE(activity + " " + std::to_string(percent));
    if (activity != current) {
      size_t found = stage;
      while (found < order.size() && activity.rfind(order[found], 0) != 0) ++found;
      ASSERT_LT(found, order.size()) << "out of order";
      stage = found + 1;
      current = activity;
      last = -1;
    }
    EXPECT_GE(percent, last);
    EXPECT_LE(percent, 100);
    last = percent;
    if (started.empty() || started.back() != activity) started.push_back(activity);
  }
  // Every pass of the bake is named (the bounce is on by default).
  for (const std::string& name : order) {
    bool found = false;
    for (const std::string& activity : started) found = found || activity.rfind(name, 0) == 0;
    EXPECT_TRUE(found) << name;
  }
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), (std::pair<std::string, int32_t>("Done", 100)));

  // An ended job never blocks a wait.
  const auto before = std::chrono::steady_clock::now();
  EXPECT_EQ(ILBWaitJobDone(bake.job, -1), ILB_ST_SUCCESS);
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
}

TEST(LightmapperJobs, CancellingARunningJobEndsItWithResultOne) {
  namespace t = lightmapper_jobs_test;
  namespace scene = lightmapper_test_scene;
  std::vector<ILBInstanceHandle> planes;
  scene::Session session = t::PlanesUnderALight(64, 10, planes);
  scene::Bake bake = scene::CreateBake(session, false, 1024, 1024);
  for (ILBInstanceHandle plane : planes) scene::AddBakeInstance(bake, plane, 100);  // 64 maps of 1000 x 1000
  ASSERT_EQ(ILBStartJob(bake.job, 1, 1), ILB_ST_SUCCESS);
  ASSERT_EQ(platform::lightmapper_testing::CancelJob(bake.job), ILB_ST_SUCCESS);
  EXPECT_EQ(scene::RunToEnd(bake.job), ILB_JS_CANCELLED);
}

TEST(LightmapperJobs, AMalformedConfigurationFileEndsTheJobWithResultFourAndTheParsersMessage) {
  namespace t = lightmapper_jobs_test;
  namespace scene = lightmapper_test_scene;
  const std::string path = testing::TempDir() + "lightmapper_jobs_test_broken.xml";
  std::ofstream(path) << "<ILConfig><GISettings><fgRays>3</GISettings>";
  std::vector<ILBInstanceHandle> planes;
  scene::Session session = t::PlanesUnderALight(1, 1, planes);
  scene::Bake bake = scene::CreateBake(session, true, 64, 64, platform::lightmapper::ToUtf16(path).c_str());
  scene::AddBakeInstance(bake, planes[0], 4);
  ASSERT_EQ(ILBStartJob(bake.job, 0, 1), ILB_ST_SUCCESS);  // nobody follows: the job ends at once
  int32_t running = 1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (running != 0 && std::chrono::steady_clock::now() < deadline) {
    ASSERT_EQ(ILBWaitJobDone(bake.job, -1), ILB_ST_SUCCESS);
    ASSERT_EQ(ILBIsJobRunning(bake.job, &running), ILB_ST_SUCCESS);
  }
  int32_t result = -1;
  ASSERT_EQ(ILBGetJobResult(bake.job, &result), ILB_ST_SUCCESS);
  EXPECT_EQ(result, ILB_JS_CONFIG_ERROR);
  // Every activity is kept for a reader that comes late: the last one says why.
  std::string text;
  int32_t newActivity = 0, newProgress = 1;
  while (newProgress != 0) {
    ILBStringHandle activity = nullptr;
    int32_t percent = 0;
    ASSERT_EQ(ILBGetJobProgress(bake.job, &activity, &percent), ILB_ST_SUCCESS);
    text = scene::ReadString(activity);
    ASSERT_EQ(ILBJobHasNewProgress(bake.job, &newActivity, &newProgress), ILB_ST_SUCCESS);
  }
  EXPECT_NE(text.find(path), std::string::npos) << text;
  EXPECT_NE(text.find("offset"), std::string::npos) << text;  // pugixml's description and where
  std::remove(path.c_str());
}

TEST(LightmapperJobs, ALivePreviewBakesEndsByItselfAndHandsOutQueuedUpdates) {
  namespace t = lightmapper_jobs_test;
  namespace scene = lightmapper_test_scene;
  scene::Session session = scene::BeginSession();
  const ILBMatrix4x4 cameraFrame = scene::Translation(1, 2, 3);
  ILBCameraHandle camera = nullptr;
  ASSERT_EQ(ILBCreatePerspectiveCamera(session.scene, u"PerspCamera", &cameraFrame, &camera), ILB_ST_SUCCESS);
  ASSERT_EQ(ILBSetFov(camera, 1.2f, 1.0f), ILB_ST_SUCCESS);
  const ILBInstanceHandle plane =
      scene::AddInstance(session, scene::AddMesh(session, scene::PlaneShape(2)), scene::Identity());
  const ILBMatrix4x4 lightFrame = scene::Translation(0, 0, 2);
  const ILBLinearRGB white{1, 1, 1};
  ILBLightHandle light = nullptr;
  ASSERT_EQ(ILBCreatePointLight(session.scene, u"Beast_PointLight.17", &lightFrame, &white, &light), ILB_ST_SUCCESS);
  ASSERT_EQ(ILBEndScene(session.scene), ILB_ST_SUCCESS);
  ILBJobHandle job = nullptr;
  ASSERT_EQ(ILBCreateLivePreviewJob(session.manager, u"LivePreview", session.scene, u"none.xml", &job),
            ILB_ST_SUCCESS);
  ILBTargetHandle target = nullptr;
  ASSERT_EQ(ILBCreateAtlasedTextureTarget(job, u"AtlasedTextureTarget0", 64, 64, 0, &target), ILB_ST_SUCCESS);
  ILBTargetEntityHandle entity = nullptr;
  ASSERT_EQ(ILBAddBakeInstance(target, plane, &entity), ILB_ST_SUCCESS);
  ASSERT_EQ(ILBStartJob(job, 1, 1), ILB_ST_SUCCESS);
  ASSERT_EQ(platform::lightmapper_testing::QueueLightUpdate(job, light), ILB_ST_SUCCESS);
  ASSERT_EQ(platform::lightmapper_testing::QueueCameraUpdate(job, camera), ILB_ST_SUCCESS);

  // The driver's apply loop: take pending updates until the job stops running.
  std::vector<int32_t> types;
  int32_t running = 1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    int32_t hasUpdate = 0;
    ILBJobUpdateHandle update = nullptr;
    ASSERT_EQ(ILBGetJobUpdate(job, &hasUpdate, &update), ILB_ST_SUCCESS);
    if (hasUpdate != 0) {
      int32_t type = 0;
      ASSERT_EQ(ILBGetJobUpdateType(update, &type), ILB_ST_SUCCESS);
      types.push_back(type);
      if (type == ILB_UT_LIGHT_MODIFIED) {
        ILBLightHandle modified = nullptr;
        ASSERT_EQ(ILBGetUpdateLightSource(update, &modified), ILB_ST_SUCCESS);
        ILBStringHandle name = nullptr;
        ASSERT_EQ(ILBGetLightName(modified, &name), ILB_ST_SUCCESS);
        EXPECT_EQ(scene::ReadString(name), "Beast_PointLight.17");
      } else {
        ILBCameraHandle changed = nullptr;
        ASSERT_EQ(ILBGetUpdateCamera(update, &changed), ILB_ST_SUCCESS);
        ILBMatrix4x4 frame{};
        ASSERT_EQ(ILBGetCameraTransform(changed, &frame), ILB_ST_SUCCESS);
        EXPECT_EQ(frame.m[3], 1.0f);
        EXPECT_EQ(frame.m[11], 3.0f);
      }
      ASSERT_EQ(ILBDestroyUpdate(update), ILB_ST_SUCCESS);
      continue;
    }
    ASSERT_EQ(ILBIsJobRunning(job, &running), ILB_ST_SUCCESS);
    if (running == 0) break;
    ASSERT_EQ(ILBWaitJobDone(job, -1), ILB_ST_SUCCESS);
  }
  EXPECT_EQ(running, 0);
  EXPECT_EQ(types, (std::vector<int32_t>{ILB_UT_LIGHT_MODIFIED, ILB_UT_CAMERA_CHANGED}));
  int32_t result = -1;
  ASSERT_EQ(ILBGetJobResult(job, &result), ILB_ST_SUCCESS);
  EXPECT_EQ(result, ILB_JS_SUCCESS);
  int32_t page = -1;
  ILBVec2 offset{}, scale{};
  EXPECT_EQ(ILBGetAtlasInformation(entity, &page, &offset, &scale), ILB_ST_SUCCESS);
  EXPECT_EQ(page, 0);
}

TEST(LightmapperJobs, JobsRunOnTheLayersOwnWorkersWhoseCountATestSets) {
  namespace t = lightmapper_jobs_test;
  namespace scene = lightmapper_test_scene;
  platform::lightmapper_testing::SetWorkerCount(1);
  EXPECT_EQ(platform::lightmapper_testing::GetWorkerCount(), 1);
  // Two jobs on one worker still both end.
  std::vector<ILBInstanceHandle> planes;
  scene::Session session = t::PlanesUnderALight(2, 1, planes);
  scene::Bake first = scene::CreateBake(session, true, 64, 64);
  scene::AddBakeInstance(first, planes[0], 8);
  scene::Bake second = scene::CreateBake(session, true, 64, 64);
  scene::AddBakeInstance(second, planes[1], 8);
  ASSERT_EQ(ILBStartJob(first.job, 1, 1), ILB_ST_SUCCESS);
  ASSERT_EQ(ILBStartJob(second.job, 1, 1), ILB_ST_SUCCESS);
  EXPECT_EQ(scene::RunToEnd(second.job), ILB_JS_SUCCESS);
  EXPECT_EQ(scene::RunToEnd(first.job), ILB_JS_SUCCESS);
  platform::lightmapper_testing::SetWorkerCount(3);
  EXPECT_EQ(platform::lightmapper_testing::GetWorkerCount(), 3);
}

TEST(LightmapperJobs, AThousandManagerAndJobCyclesKeepMemoryFlat) {
  namespace t = lightmapper_jobs_test;
  namespace scene = lightmapper_test_scene;
  const auto cycle = [] {
    std::vector<ILBInstanceHandle> planes;
    scene::Session session = t::PlanesUnderALight(2, 2, planes);
    scene::Bake bake = scene::CreateBake(session, true, 64, 64);
    for (ILBInstanceHandle plane : planes) scene::AddBakeInstance(bake, plane, 8);
    scene::RunBake(bake);
    const scene::Readback readback = scene::ReadFramebuffer(bake, 0);
    EXPECT_GT(readback.rgb.size(), 0u);
  };
  for (int k = 0; k < 100; ++k) cycle();
  const long before = t::HeldKilobytes();
  const int managersBefore = platform::lightmapper_testing::GetManagerCount();
  for (int k = 0; k < 900; ++k) cycle();
  const long after = t::HeldKilobytes();
  ASSERT_GT(before, 0);
  EXPECT_LT(after - before, 2048) << before << " kB, then " << after << " kB";
  // Each new manager frees the one before, whose job has ended.
  EXPECT_EQ(platform::lightmapper_testing::GetManagerCount(), managersBefore);
}

TEST(LightmapperJobs, ANewManagerCancelsADiscardedPreviewAndFreesItsManager) {
  namespace t = lightmapper_jobs_test;
  namespace scene = lightmapper_test_scene;
  std::vector<ILBInstanceHandle> planes;
  scene::Session session = t::PlanesUnderALight(64, 10, planes);
  ILBJobHandle job = nullptr;
  ASSERT_EQ(ILBCreateLivePreviewJob(session.manager, u"LivePreview", session.scene, u"none.xml", &job),
            ILB_ST_SUCCESS);
  ILBTargetHandle target = nullptr;
  ASSERT_EQ(ILBCreateTextureTarget(job, u"AtlasedTextureTarget0", 1024, 1024, &target), ILB_ST_SUCCESS);
  for (ILBInstanceHandle plane : planes) {
    ILBTargetEntityHandle entity = nullptr;
    ASSERT_EQ(ILBAddBakeInstance(target, plane, &entity), ILB_ST_SUCCESS);
    ASSERT_EQ(ILBSetTexelScale(entity, 100), ILB_ST_SUCCESS);  // long enough to be running still
  }
  ASSERT_EQ(ILBStartJob(job, 1, 1), ILB_ST_SUCCESS);
  // The driver deletes its preview job without a call; the next bake's
  // manager ends it and frees what it held.
  scene::Session next = scene::BeginSession();
  int32_t running = 0;
  EXPECT_EQ(ILBIsJobRunning(job, &running), ILB_ST_INVALID_HANDLE);
  EXPECT_EQ(ILBEndScene(session.scene), ILB_ST_INVALID_HANDLE);
  EXPECT_EQ(ILBEndScene(next.scene), ILB_ST_SUCCESS);
}

// One thread waits for a job of a manager while another, as soon as the job
// has ended, creates the next manager, which frees the first once no wait is
// inside its job. Under the thread sanitizer a job freed under a waking wait
// is a reported race.
TEST(LightmapperJobs, AWaitInsideAnEndedJobIsNeverFreedUnderIt) {
  namespace t = lightmapper_jobs_test;
  namespace scene = lightmapper_test_scene;
  for (int round = 0; round < 20; ++round) {
    std::vector<ILBInstanceHandle> planes;
    scene::Session session = t::PlanesUnderALight(4, 4, planes);
    scene::Bake bake = scene::CreateBake(session, false, 64, 64);
    for (ILBInstanceHandle plane : planes) scene::AddBakeInstance(bake, plane, 8);
    std::atomic<bool> waiting{false};
    ASSERT_EQ(ILBStartJob(bake.job, 0, 1), ILB_ST_SUCCESS);
    std::thread waiter([&] {
      waiting = true;
      const ILBStatus st = ILBWaitJobDone(bake.job, -1);
      EXPECT_TRUE(st == ILB_ST_SUCCESS || st == ILB_ST_INVALID_HANDLE) << st;
    });
    while (!waiting.load()) std::this_thread::yield();
    int32_t running = 1;
    while (running != 0 && ILBIsJobRunning(bake.job, &running) == ILB_ST_SUCCESS) {
    }
    ILBManagerHandle next = nullptr;
    EXPECT_EQ(ILBCreateManagerImp(5, u"beast/temp/", 1, &next), ILB_ST_SUCCESS);
    waiter.join();
  }
}

// A framework application joins every thread of the process at its end: a
// worker left waiting for the next bake would hold the editor's exit. The
// call that sees the job's end joins the workers before it returns. The
// process's thread count alone cannot tell: the ray tracer's own thread pool
// may grow during a bake (it adds threads as demand and the machine's load
// let it) and keeps them.
TEST(LightmapperJobs, WorkersStopOnceAJobsEndIsSeenAndStartAgainForTheNext) {
  namespace t = lightmapper_jobs_test;
  namespace scene = lightmapper_test_scene;
  namespace testing = platform::lightmapper_testing;
  testing::StopWorkers();
  testing::SetWorkerCount(2);
  EXPECT_FALSE(testing::HasWorkers());
  std::vector<ILBInstanceHandle> planes;
  scene::Session session = t::PlanesUnderALight(2, 1, planes);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    scene::Bake bake = scene::CreateBake(session, true, 64, 64);
    scene::AddBakeInstance(bake, planes[round], 8);
    ASSERT_EQ(ILBStartJob(bake.job, 1, 1), ILB_ST_SUCCESS);
    EXPECT_TRUE(testing::HasWorkers()) << "a started job bakes on the layer's workers";
    EXPECT_EQ(scene::RunToEnd(bake.job), ILB_JS_SUCCESS);
    EXPECT_FALSE(testing::HasWorkers()) << "the workers outlived the job's end";
  }
}

// The ray tracer failing inside a job (here: out of memory while it builds
// the ray scene) ends the job with result 5 and the tracer's own text; the
// next manager's device, without the bound, bakes again.
TEST(LightmapperJobs, ARayTracerErrorEndsTheJobWithResultFiveAndItsText) {
  namespace t = lightmapper_jobs_test;
  namespace scene = lightmapper_test_scene;
  for (const bool bounded : {true, false}) {
    SCOPED_TRACE(bounded);
    platform::lightmapper_testing::SetRayMemoryLimit(bounded ? 1024 : 0);
    std::vector<ILBInstanceHandle> planes;
    scene::Session session = t::PlanesUnderALight(4, 1, planes);
    scene::Bake bake = scene::CreateBake(session, true, 64, 64);
    for (ILBInstanceHandle plane : planes) scene::AddBakeInstance(bake, plane, 8);
    ASSERT_EQ(ILBStartJob(bake.job, 1, 1), ILB_ST_SUCCESS);
    std::vector<std::string> activities;
    EXPECT_EQ(scene::RunToEnd(bake.job, 60, &activities), bounded ? ILB_JS_CRASHED : ILB_JS_SUCCESS);
    // Embree's code 4 is RTC_ERROR_OUT_OF_MEMORY.
    bool told = false;
    for (const std::string& activity : activities)
      told = told || activity.rfind("The ray tracer failed: Embree error 4", 0) == 0;
    EXPECT_EQ(told, bounded) << (activities.empty() ? std::string() : activities.back());
  }
  platform::lightmapper_testing::SetRayMemoryLimit(0);
}
