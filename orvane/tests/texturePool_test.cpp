// The resident-texture pool: its budget, the choice of the texture to evict
// (oldest use, then first added, never one used in the last three frames),
// cube maps counted by their six faces, and the unloading of marked textures
// through the texture manager, at once or as a worker task.
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "orvane/io/CTbxFileSystem.h"
#include "orvane/video/CNullTexture.h"
#include "orvane/video/ITexturePolicy.h"
#include "tbx/core/thread.h"
#include "tbx/io/fs.h"
#include "tbx/task/task.h"
#include "testSupport.h"
#include "textureTestSupport.h"

namespace orvane::video {
namespace {

using lanthorn::test::ScopedTempDir;
using test::CTextureTestDriver;

// A 2D A8R8G8B8 texture (4 bytes a texel) or a cube map of that format.
ITexturePtr makePoolTexture(IVideoDriver* driver, const char* name, u32 width, u32 type = ETT_2D) {
  STextureDesc desc;
  desc.Type = type;
  desc.Width = width;
  desc.Height = type == ETT_CUBE_MAP ? width : 1;
  desc.PixelFormat = 13;
  return new CNullTexture(name, driver, desc);
}

void advanceFrames(u32 frames) {
  for (u32 i = 0; i < frames; ++i) os::tick();
}

// Evicted textures in the order the pool gave them up.
void recordEviction(ITexture* texture, bool background, void* context) {
  EXPECT_TRUE(background);
  static_cast<std::vector<ITexture*>*>(context)->push_back(texture);
}

TEST(TexturePool, BudgetAndTheChoiceOfTheTextureToEvict) {
  // A pool of 100 bytes with two textures of 40: "first" added, then
  // framesBetween frames, "second" added, framesAfter more frames, then
  // makeRoom(bytes). The first is added at the higher address, so an order
  // by address would pick the other one on a tie.
  struct SCase {
    const char* what;
    u32 framesBetween, framesAfter, bytes;
    bool answer;
    std::vector<int> evicted;  // 0 = first, 1 = second
  };
  const SCase cases[] = {
      {"the older one used three frames ago goes", 3, 0, 40, true, {0}},
      {"both used in the last two frames: refused", 1, 1, 40, false, {}},
      {"the older one two frames ago stays", 0, 2, 40, false, {}},
      {"same frame: the one added first goes first", 0, 3, 40, true, {0}},
      {"room for both: both go, oldest first", 0, 3, 100, true, {0, 1}},
      {"more than the budget: both go, still refused", 0, 3, 101, false, {0, 1}},
      {"no room needed: nothing goes", 0, 3, 20, true, {}},
      {"nothing asked: nothing goes", 0, 0, 0, true, {}},
  };
  auto driver = boost::intrusive_ptr<CTextureTestDriver>(new CTextureTestDriver);
  for (const SCase& c : cases) {
    ITexturePtr a = makePoolTexture(driver.get(), "a", 10);
    ITexturePtr b = makePoolTexture(driver.get(), "b", 10);
    ITexture* textures[2] = {a.get(), b.get()};
    if (textures[0] < textures[1]) std::swap(textures[0], textures[1]);
    std::vector<ITexture*> evicted;
    CTextureMemoryPool pool(100, &recordEviction, &evicted);
    ASSERT_TRUE(pool.add(textures[0])) << c.what;
    advanceFrames(c.framesBetween);
    ASSERT_TRUE(pool.add(textures[1])) << c.what;
    EXPECT_FALSE(pool.add(textures[1])) << c.what << ": listed once";
    ITexturePtr third = makePoolTexture(driver.get(), "c", 10);
    EXPECT_FALSE(pool.add(third.get())) << c.what << ": 40 more do not fit";
    for (ITexture* t : textures) pool.setNotify(t, true);
    advanceFrames(c.framesAfter);

    EXPECT_EQ(pool.makeRoom(c.bytes), c.answer) << c.what;
    std::vector<ITexture*> expected;
    for (int i : c.evicted) expected.push_back(textures[i]);
    EXPECT_EQ(evicted, expected) << c.what;
    EXPECT_EQ(pool.getUsed(), 80u - 40u * c.evicted.size()) << c.what;
    for (int i : c.evicted) EXPECT_FALSE(pool.remove(textures[i])) << c.what << ": no longer listed";
  }
}

TEST(TexturePool, ACubeMapCountsItsSixFaces) {
  auto driver = boost::intrusive_ptr<CTextureTestDriver>(new CTextureTestDriver);
  ITexturePtr cube = makePoolTexture(driver.get(), "cube", 8, ETT_CUBE_MAP);  // 8 x 8 x 4 x 6 = 1536
  ITexturePtr wide = makePoolTexture(driver.get(), "wide", 20);               // 80
  ITexturePtr fits = makePoolTexture(driver.get(), "fits", 16);               // 64
  CTextureMemoryPool pool(1600, nullptr, nullptr);
  ASSERT_TRUE(pool.add(cube.get()));
  EXPECT_EQ(pool.getUsed(), 1536u);
  EXPECT_FALSE(pool.add(wide.get()));
  EXPECT_TRUE(pool.add(fits.get()));
  EXPECT_EQ(pool.getUsed(), 1600u);
}

const std::vector<u8> kPoolTexels = {0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255, 255, 255, 255, 128};

std::vector<u8> poolTexelsOf(const ITexture* texture) {
  const u8* data = static_cast<const u8*>(texture->getClientData());
  return data ? std::vector<u8>(data, data + texture->getDataSize()) : std::vector<u8>{};
}

// Textures loaded from files by a manager, in a pool the manager made.
class TexturePoolUnloadTest : public testing::Test {
 protected:
  void SetUp() override {
    tbx::ThreadMgr::Get()->SetMainThread();
    mDriver = new CTextureTestDriver;
    mManager = mDriver->getTextureManager();
    mManager->setFileSystem(new io::CTbxFileSystem());
    mPool.reset(mManager->createMemoryPool(1000));
  }
  void TearDown() override {
    if (mManager) {
      mManager->setTaskQueue(nullptr, 0);
      mManager->removeAll();
    }
  }

  ITexturePtr load(const std::string& name) {
    const std::string path = (mDir.path() / (name + ".tga")).string();
    std::ofstream(path, std::ios::binary) << test::makeTGA(2, 2, kPoolTexels);
    ITexturePtr texture = mManager->getTexture(path.c_str(), name.c_str());
    EXPECT_TRUE(texture);
    if (texture) {
      EXPECT_EQ(poolTexelsOf(texture.get()), kPoolTexels);
    }
    return texture;
  }

  tbx::Fs mFs;
  ScopedTempDir mDir{"lanthorn-texture-pool"};
  boost::intrusive_ptr<CTextureTestDriver> mDriver;
  CTextureManager* mManager = nullptr;
  std::unique_ptr<CTextureMemoryPool> mPool;
};

TEST_F(TexturePoolUnloadTest, AnEvictedMarkedTextureLosesItsDataAndReloadsWhenDrawn) {
  ITexturePtr marked = load("marked");
  ITexturePtr kept = load("kept");
  ASSERT_TRUE(marked && kept);
  ASSERT_TRUE(mPool->add(marked.get()));
  ASSERT_TRUE(mPool->add(kept.get()));
  mPool->setNotify(marked.get(), true);
  advanceFrames(3);
  ASSERT_TRUE(mPool->makeRoom(1000));
  EXPECT_EQ(mPool->getUsed(), 0u);

  EXPECT_EQ(marked->getClientData(), nullptr);
  EXPECT_TRUE(marked->getDirtyFlags() & ETDF_LOAD_BEFORE_UPLOAD);
  EXPECT_EQ(poolTexelsOf(kept.get()), kPoolTexels) << "not marked: left the pool with its data";

  marked->commit(1, 0);
  EXPECT_EQ(poolTexelsOf(marked.get()), kPoolTexels);
}

TEST_F(TexturePoolUnloadTest, RemovingAMarkedTextureUnloadsItAtOnceAndItsDestructionIsQuiet) {
  ITexturePtr marked = load("removed");
  ASSERT_TRUE(marked);
  ASSERT_TRUE(mPool->add(marked.get()));
  mPool->setNotify(marked.get(), true);
  ASSERT_TRUE(mPool->remove(marked.get()));
  EXPECT_EQ(marked->getClientData(), nullptr);
  EXPECT_EQ(mPool->getUsed(), 0u);

  // A marked texture still listed when its last holder lets it go leaves the
  // pool from its destructor, where no unloading may reach it.
  ITexturePtr dropped = load("dropped");
  ASSERT_TRUE(dropped);
  dropped->setPolicy(new CDefaultTexturePolicy(mManager->createMemoryPool(1000)));
  CDefaultTexturePolicy* policy = static_cast<CDefaultTexturePolicy*>(dropped->getPolicy().get());
  ASSERT_TRUE(policy->addToMemoryPool(dropped.get()));
  policy->getPool()->setNotify(dropped.get(), true);
  ITexturePolicyPtr holdPolicy = dropped->getPolicy();
  mManager->removeTexture(dropped.get());
  dropped = nullptr;
  EXPECT_EQ(policy->getPool()->getUsed(), 0u);
}

TEST_F(TexturePoolUnloadTest, AnEvictionOffTheMainThreadUnloadsThroughAWorkerTask) {
  ITexturePtr marked = load("background");
  ASSERT_TRUE(marked);
  test::STestWorker worker;
  worker.serve(mManager);

  // The worker waits at a gate, so the unload task stays queued until the
  // test opens it.
  std::mutex mutex;
  std::condition_variable changed;
  bool open = false;
  worker.Queue.Push(new tbx::Task(
                        [&] {
                          std::unique_lock<std::mutex> lock(mutex);
                          changed.wait(lock, [&] { return open; });
                        },
                        true),
                    true);

  const s32 references = marked->getReferenceCount();
  ASSERT_TRUE(mPool->add(marked.get()));
  mPool->setNotify(marked.get(), true);
  advanceFrames(3);
  bool made = false;
  std::thread([&] { made = mPool->makeRoom(1000); }).join();
  EXPECT_TRUE(made);
  EXPECT_EQ(mManager->getTasksInFlight(), 1u);
  EXPECT_EQ(poolTexelsOf(marked.get()), kPoolTexels) << "queued, not yet run";
  EXPECT_EQ(marked->getReferenceCount(), references + 1) << "the task holds the texture";
  {
    std::lock_guard<std::mutex> lock(mutex);
    open = true;
  }
  changed.notify_all();
  ASSERT_TRUE(test::waitFor([&] { return mManager->getTasksInFlight() == 0; }));
  EXPECT_EQ(marked->getClientData(), nullptr);
  EXPECT_EQ(marked->getReferenceCount(), references);
}

}  // namespace
}  // namespace orvane::video
