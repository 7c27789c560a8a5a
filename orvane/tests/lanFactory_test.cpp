// The engine factory registry: a default made on first use and kept, the
// last factory constructed in use, and the default back once it is gone.
#include <gtest/gtest.h>

#include "orvane/CLanFactory.h"
#include "orvane/io/IFileSystem.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/video/IVideoDriver.h"

namespace orvane {
namespace {

TEST(LanFactory, RegistersTheLastFactoryAndFallsBackToOneDefault) {
  CLanFactory* fallback = CLanFactory::getInstance();
  ASSERT_NE(fallback, nullptr);
  EXPECT_EQ(CLanFactory::getInstance(), fallback);
  {
    struct Host : CLanFactory {};
    Host host;
    EXPECT_EQ(CLanFactory::getInstance(), &host);
  }
  EXPECT_EQ(CLanFactory::getInstance(), fallback);

  // The defaults: the engine's file system, and a scene manager with the
  // scene-graph culler.
  boost::intrusive_ptr<io::IFileSystem> fileSystem = fallback->createFileSystem(nullptr);
  ASSERT_TRUE(fileSystem);
  boost::intrusive_ptr<scene::CSceneManager> scene = fallback->createSceneManager(nullptr, fileSystem);
  ASSERT_TRUE(scene);
  EXPECT_EQ(1u, scene->getCullers().size());
}

}  // namespace
}  // namespace orvane
