// Texture loading on the null driver: split and multi archives with their
// hostile forms, deferred data read from an archive member's offset,
// reloading a texture with its alpha companion, a small mipmapped format
// that shows proxies, worker tasks and dropped levels, and textures made from
// images (borrowed, converted, repacked, layout overrides).
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "orvane/io/CTbxFileSystem.h"
#include "orvane/video/CNullTexture.h"
#include "tbx/core/thread.h"
#include "tbx/io/fs.h"
#include "testSupport.h"
#include "textureTestSupport.h"
#include "zipTestSupport.h"

namespace orvane::video {
namespace {

namespace stdfs = std::filesystem;
using lanthorn::test::ScopedTempDir;
using orvane::test::BuildZip;
using orvane::test::ZipTestEntry;
using test::CTextureTestDriver;
using test::makeTGA;
using test::ScopedLogCapture;

// A tiny mipmapped format: "TMIP", width and height (16-bit), a level count,
// then every level's texels (4 bytes each), level l filled with 0x10 x (l + 1).
std::string makeTMIP(u16 width, u16 height, u8 levels) {
  std::string out = "TMIP";
  // Both sizes go out low byte first, the order in which readHeader puts them together: a width of
  // 300 (0x012C) is written as 2C 01.
  out += char(width & 0xFF);
  out += char(width >> 8);
  out += char(height & 0xFF);
  out += char(height >> 8);
  out += char(levels);
  // This tenth byte completes the header, so texels start at offset 10, where loadTextureData and
  // loadImage look for them. readHeader reads it without checking it.
  out += char(13);
  // Sizes halve per level and stop at 1. For 8 x 8 with four levels the texels take 256 + 64 + 16
  // + 4 = 340 bytes, filled with 0x10, 0x20, 0x30 and 0x40, so one byte tells a test which file
  // level it got.
  for (u32 l = 0; l < levels; ++l)
    out.append(size_t(std::max(1, width >> l)) * std::max(1, height >> l) * 4, char(0x10 * (l + 1)));
  return out;
}

// Serves two ways of loading: a descriptor first and texels into a texture later, or a whole image
// at once. The three loading methods each go through readHeader again, so none depends on the file
// position or on an earlier call.
class CImageLoaderTMIP : public IImageLoader {
 public:
  bool canLoadFileExtension(const char* name) const override {
    // A name needs something in front of ".tmip", as its length must exceed five, and case
    // matters. A null name gives false before a string is made from it.
    return name && std::string(name).size() > 5 && std::string(name).substr(std::string(name).size() - 5) == ".tmip";
  }
  bool canLoadFileFormat(io::IReadFile* file) const override {
    char magic[4];
    return file->seek(0) && file->read(magic, 4) == 4 && std::memcmp(magic, "TMIP", 4) == 0;
  }
  bool loadTextureHeader(io::IReadFile* file, STextureDesc& desc) const override {
    u32 width, height, levels;
    if (!readHeader(file, width, height, levels)) return false;
    desc.Width = width;
    desc.Height = height;
    desc.PixelFormat = 13;
    desc.HasMipmaps = levels > 1;
    return true;
  }
  // The texture may be smaller than the file, as a proxy or after levels were dropped, so this
  // finds the file level to start from, steps over the larger ones and fills the texture level by
  // level. For an 8 x 8 file and a texture 4 wide, first is 1 and reading starts at 10 + 256 =
  // 266.
  bool loadTextureData(io::IReadFile* file, const STextureDesc&, ITexture* texture) const override {
    u32 width, height, levels;
    if (!readHeader(file, width, height, levels)) return false;
    // The file's level whose size is the texture's top level.
    u32 first = 0;
    while (first < levels && std::max(1u, width >> first) != u32(texture->getWidth())) ++first;
    if (first == levels) return false;
    const u32 textureLevels = (texture->getFlags() & ETF_CLIENT_LEVEL0_ONLY) ? 1 : texture->getMipmapCount();
    u32 offset = 10;
    for (u32 l = 0; l < first; ++l) offset += levelBytes(width, height, l);
    // t counts the texture's levels and first + t the file's; the loop ends with whichever runs
    // out first.
    for (u32 t = 0; t < textureLevels && first + t < levels; ++t) {
      const u32 bytes = levelBytes(width, height, first + t);
      u8* target = static_cast<u8*>(texture->lock(1, 0, t));
      const bool read = target && file->seek(s32(offset)) && file->read(target, bytes) == s32(bytes);
      // Unlocking comes before the result is looked at, so that a failed seek or a short read does
      // not leave the level locked.
      if (target) texture->unlock();
      if (!read) return false;
      offset += bytes;
    }
    return true;
  }
  CImagePtr loadImage(io::IReadFile* file) const override {
    u32 width, height, levels;
    if (!readHeader(file, width, height, levels)) return nullptr;
    CImagePtr image = new CImage(13, width, height, levels);
    file->seek(10);
    // One read fills all levels, since the file stores them back to back from the largest down. A
    // short read gives a null image instead of a half-filled one.
    return file->read(image->getData(), image->getDataSize()) == s32(image->getDataSize()) ? image : nullptr;
  }

 private:
  static u32 levelBytes(u32 width, u32 height, u32 level) {
    return std::max(1u, width >> level) * std::max(1u, height >> level) * 4;
  }
  // The outputs are written before the range checks, so they may be used only when this returns
  // true.
  static bool readHeader(io::IReadFile* file, u32& width, u32& height, u32& levels) {
    u8 header[10];
    if (!file->seek(0) || file->read(header, 10) != 10 || std::memcmp(header, "TMIP", 4) != 0) return false;
    width = header[4] | header[5] << 8;
    height = header[6] | header[7] << 8;
    levels = header[8];
    // A side of 4096 has 13 levels down to 1, which is where the two limits meet. They also keep
    // levelBytes within 32 bits: 4096 x 4096 x 4 = 67108864.
    if (!width || !height || width > 4096 || height > 4096 || !levels || levels > 13) return false;
    u64 total = 10;
    for (u32 l = 0; l < levels; ++l) total += levelBytes(width, height, l);
    // A file shorter than its header claims is refused here, before anything is allocated for it;
    // a longer one passes. The 8 x 8 file with four levels needs 350 bytes.
    return total <= u64(file->getSize());
  }
};

// The default policy with chosen answers, and a gate that holds loading tasks.
class CTestPolicy : public CDefaultTexturePolicy {
 public:
  CTestPolicy() : CDefaultTexturePolicy(new CTextureMemoryPool(1u << 30, nullptr, nullptr)) {}
  u32 getMipmapCountToSkip(ITexture*) override { return Skip; }
  bool useOnlyOneMipmap(ITexture*) override { return OneMipmap; }
  // Counts the caller in and wakes waitForTask before blocking; the other way round, the test
  // would wait for a task that waits for the test. With Open true the wait returns at once.
  bool makeRoomInMemoryPool(u32 bytes) override {
    std::unique_lock<std::mutex> lock(Mutex);
    ++Waiting;
    Changed.notify_all();
    Changed.wait(lock, [&] { return Open; });
    return CDefaultTexturePolicy::makeRoomInMemoryPool(bytes);
  }
  void open() {
    std::lock_guard<std::mutex> lock(Mutex);
    Open = true;
    Changed.notify_all();
  }
  bool waitForTask() {
    std::unique_lock<std::mutex> lock(Mutex);
    // The time limit turns a task that does not arrive into a failed assertion instead of a
    // hanging test. Waiting is not counted down, so a call made before this one started also
    // satisfies it.
    return Changed.wait_for(lock, std::chrono::seconds(10), [&] { return Waiting > 0; });
  }

  u32 Skip = 0;
  bool OneMipmap = false;
  std::mutex Mutex;
  std::condition_variable Changed;
  // The gate starts open, so tests that only choose Skip and OneMipmap do not block.
  bool Open = true;
  int Waiting = 0;
};

const std::vector<u8> kTexels = {0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255, 255, 255, 255, 128};

// Copies the texels, so a result taken earlier does not follow later changes to the texture.
// Without client data it is empty; callers that index [0] must know that the data is there.
std::vector<u8> texelsOf(const ITexture* texture, u32 level = 0) {
  const u8* data = static_cast<const u8*>(texture->getClientData(0, level));
  return data ? std::vector<u8>(data, data + texture->getLevelDataSize(level)) : std::vector<u8>{};
}

// The SPLIT member is four bytes with the channel in the first: channel 2 gives 2, 0, 0, 0.
std::string splitOf(u32 channel) {
  std::string index(4, '\0');
  index[0] = char(channel);
  return index;
}

class TextureLoadingTest : public testing::Test {
 protected:
  void SetUp() override {
    tbx::ThreadMgr::Get()->SetMainThread();
    mDriver = new CTextureTestDriver;
    mManager = mDriver->getTextureManager();
    mManager->setFileSystem(new io::CTbxFileSystem());
    mManager->addLoader(new CImageLoaderTMIP);
    mManager->setOptions(mManager->getOptions() | ETMO_ARCHIVES);
  }
  void TearDown() override {
    // The test that destroys the manager itself sets this pointer to null.
    if (mManager) mManager->removeAll();
  }

  // Truncation lets a test write a name again with shorter content. The stream closes on return,
  // so a load that follows sees the whole file.
  std::string write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(mDir.path() / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return (mDir.path() / name).string();
  }
  // The method applies to the two images: 8 deflates them, 0 stores them as they are. SPLIT itself
  // is stored in both cases.
  std::string writeSplit(const std::string& name, const std::vector<u8>& rgb, const std::vector<u8>& alpha,
                         u16 method = 8) {
    return write(name, BuildZip({{"SPLIT", splitOf(2), 0},
                                 {"rgb.tga", makeTGA(2, 2, rgb), method},
                                 {"alpha.tga", makeTGA(2, 2, alpha), method}}));
  }

  tbx::Fs mFs;
  ScopedTempDir mDir{"lanthorn-texture-loading"};
  boost::intrusive_ptr<CTextureTestDriver> mDriver;
  // Not owned: the manager lives as long as the driver, so this pointer dangles once mDriver gives
  // up the last reference.
  CTextureManager* mManager = nullptr;
};

TEST_F(TextureLoadingTest, SplitArchiveLinksItsAlphaTextureOnTheChannel) {
  const std::vector<u8> alphaTexels(16, 77);
  const std::string file = writeSplit("stone.zip", kTexels, alphaTexels);
  ScopedLogCapture log;
  ITexturePtr texture = mManager->getTexture(file.c_str(), "stone");
  ASSERT_TRUE(texture);
  EXPECT_EQ(texelsOf(texture.get()), kTexels);
  const ITexturePtr& alpha = texture->getAlphaTexture();
  ASSERT_TRUE(alpha);
  EXPECT_EQ(alpha->getName(), "stone-alpha");
  EXPECT_EQ(texture->getAlphaChannel(), 2u);
  EXPECT_EQ(texelsOf(alpha.get()), alphaTexels);
  // The companion is also registered under its own name, so it can be found without going through
  // the texture it belongs to.
  EXPECT_EQ(mManager->getTexture("stone-alpha"), alpha);
  EXPECT_EQ(log->count("Loaded texture: " + file + "/rgb.tga", ELL_INFORMATION), 1);
  EXPECT_EQ(log->count("Loaded texture: " + file + "/alpha.tga", ELL_INFORMATION), 1);
  EXPECT_EQ(mManager->getWatchId(alpha->getID()), mManager->getWatchId(texture->getID())) << "one watch shared";
}

TEST_F(TextureLoadingTest, HostileArchivesGiveNoTextureAndTheirLogLine) {
  const std::string tga = makeTGA(2, 2, kTexels);
  struct Case {
    const char* name;
    std::vector<ZipTestEntry> entries;
    const char* line;  // %s, when present: the archive's name
  };
  // The cases go from absent members through a bad SPLIT to a bad image. The corrupt member is cut
  // to 30 bytes: 18 of TGA header and 12 of the 16 that four texels need. Its log line names the
  // member alone and therefore has no %s.
  const Case cases[] = {
      {"no alpha", {{"SPLIT", splitOf(2), 0}, {"rgb.tga", tga, 8}}, "loading %s: incomplete split texture (no alpha)"},
      {"no rgb", {{"SPLIT", splitOf(2), 0}, {"alpha.tga", tga, 8}}, "loading %s: incomplete split texture (no rgb)"},
      {"neither", {{"SPLIT", splitOf(2), 0}}, "loading %s: incomplete split texture (no rgb and no alpha)"},
      {"short SPLIT", {{"SPLIT", "ab", 0}, {"rgb.tga", tga, 8}, {"alpha.tga", tga, 8}}, "loading %s: corrupt SPLIT file"},
      {"channel 7", {{"SPLIT", splitOf(7), 0}, {"rgb.tga", tga, 8}, {"alpha.tga", tga, 8}},
       "loading %s: invalid alpha channel: 7"},
      {"corrupt member", {{"SPLIT", splitOf(1), 0}, {"rgb.tga", tga.substr(0, 30), 0}, {"alpha.tga", tga, 0}},
       "loading rgb.tga: corrupt header"},
  };
  // A new file name per case keeps a result from being answered by an entry of an earlier case.
  int n = 0;
  for (const Case& c : cases) {
    const std::string file = write("hostile" + std::to_string(n++) + ".zip", BuildZip(c.entries));
    ScopedLogCapture log;
    EXPECT_EQ(mManager->getTexture(file.c_str(), nullptr), nullptr) << c.name;
    std::string expected = c.line;
    if (expected.find("%s") != std::string::npos) expected.replace(expected.find("%s"), 2, file);
    EXPECT_EQ(log->count(expected, ELL_ERROR), 1) << c.name;
    EXPECT_TRUE(mManager->getDefaultTexture(0, ETT_2D)) << "what the caller draws instead";
  }
}

TEST_F(TextureLoadingTest, MultiArchiveServesTheMemberNamedLikeTheTexture) {
  // The two members differ in size, so the width alone shows which was served, and the wanted one
  // comes second to rule out that the first is simply taken.
  const std::string file =
      write("set.zip", BuildZip({{"MULTI", "", 0}, {"a.tga", makeTGA(2, 2, kTexels), 8}, {"b.tga", makeTGA(1, 1, {1, 2, 3, 4}), 8}}));
  ITexturePtr texture = mManager->getTexture(file.c_str(), "b.tga");
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->getWidth(), 1);
  EXPECT_EQ(texelsOf(texture.get()), (std::vector<u8>{1, 2, 3, 4}));
  ScopedLogCapture log;
  EXPECT_EQ(mManager->getTexture(file.c_str(), "c.tga"), nullptr);
  EXPECT_EQ(log->count("Could not load texture: " + file + "/c.tga", ELL_ERROR), 1);
}

TEST_F(TextureLoadingTest, DeferredDataIsReadAtFirstCommitFromTheRecordedOffset) {
  mManager->setOptions(mManager->getOptions() | ETMO_DEFER_DATA);
  // Method 0 matters here: a stored member lies in the archive byte for byte, so offset and size
  // are enough to read it later, and the recorded size equals that of the plain TGA.
  const std::string file = writeSplit("deferred.zip", kTexels, std::vector<u8>(16, 5), 0);
  ITexturePtr texture = mManager->getTexture(file.c_str(), "deferred");
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->getClientData(), nullptr);
  EXPECT_EQ(texture->getSourcePath(), file);
  EXPECT_GT(texture->getSourceOffset(), 0) << "the rgb member's data inside the archive";
  EXPECT_EQ(texture->getSourceSize(), s32(makeTGA(2, 2, kTexels).size()));
  EXPECT_TRUE(texture->commit(1, 0));
  EXPECT_EQ(texelsOf(texture.get()), kTexels);
}

TEST_F(TextureLoadingTest, ReloadingTheAlphaCompanionReloadsBothInPlace) {
  const std::string file = writeSplit("pair.zip", kTexels, std::vector<u8>(16, 1));
  ITexturePtr texture = mManager->getTexture(file.c_str(), "pair");
  ASSERT_TRUE(texture);
  ITexturePtr alpha = texture->getAlphaTexture();
  ASSERT_TRUE(alpha);
  // Reversing the bytes gives texels of the same size that differ from the old ones, starting with
  // 128 where 0 stood.
  const std::vector<u8> changed(kTexels.rbegin(), kTexels.rend());
  writeSplit("pair.zip", changed, std::vector<u8>(16, 2));
  // The reload is asked for through the companion, yet the colour texture must change too, as both
  // come from the one archive.
  ASSERT_TRUE(mManager->reloadTexture(alpha.get(), file.c_str()));
  EXPECT_EQ(texelsOf(texture.get()), changed);
  EXPECT_EQ(texelsOf(alpha.get()), std::vector<u8>(16, 2));
  EXPECT_EQ(texture->getAlphaTexture(), alpha) << "the same objects, linked again";
  EXPECT_EQ(mManager->getTexture("pair-alpha"), alpha);
}

TEST_F(TextureLoadingTest, DroppedLevelsFollowThePolicyAndNeverUnderflow) {
  struct Case {
    u32 skip;
    bool oneMipmap;
    s32 width;
    u32 levels;
    u8 texel;  // the file level the top level comes from
  };
  // Skipping one level of 8 x 8 leaves 4 x 4 with three levels, starting at file level 1 (0x20).
  // Skipping ten of four must stop at the last, 1 x 1 with 0x40. The final case drops one level
  // and then keeps only the top of the rest.
  const Case cases[] = {{0, false, 8, 4, 0x10}, {1, false, 4, 3, 0x20}, {10, false, 1, 1, 0x40}, {1, true, 4, 1, 0x20}};
  for (const Case& c : cases) {
    // All cases use the same file name, so a texture left in the table would answer the next
    // request with the earlier case's levels.
    mManager->removeAll();
    boost::intrusive_ptr<CTestPolicy> policy = new CTestPolicy;
    policy->Skip = c.skip;
    policy->OneMipmap = c.oneMipmap;
    mManager->setPolicySelector(new CDefaultTexturePolicySelector(policy));
    const std::string file = write("levels.tmip", makeTMIP(8, 8, 4));
    ITexturePtr texture = mManager->getTexture(file.c_str(), nullptr);
    ASSERT_TRUE(texture) << c.skip;
    EXPECT_EQ(texture->getWidth(), c.width) << c.skip;
    EXPECT_EQ(texture->getMipmapCount(), c.levels) << c.skip;
    EXPECT_EQ(texelsOf(texture.get())[0], c.texel) << c.skip;
  }
}

class WorkerLoadingTest : public TextureLoadingTest {
 protected:
  void SetUp() override {
    TextureLoadingTest::SetUp();
    mWorker.serve(mManager);
  }
  void TearDown() override {
    // mWorker belongs to the derived class and is destroyed before the driver in the base, so the
    // manager has to let go of the queue while it still exists.
    if (mManager) mManager->setTaskQueue(nullptr, 0);
    TextureLoadingTest::TearDown();
  }

  test::STestWorker mWorker;
};

TEST_F(WorkerLoadingTest, AMipmappedFileGetsAProxyWhileTheWorkerLoadsTheData) {
  ScopedLogCapture log;
  const std::string file = write("streamed.tmip", makeTMIP(8, 8, 4));
  ITexturePtr texture = mManager->getTexture(file.c_str(), nullptr);
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->getClientData(), nullptr) << "the full data waits";
  // The proxy holds file levels 2 and 3, of 2 x 2 and 1 x 1 texels, which is why its texels are
  // 0x30 and 0x40. The loader finds level 2 by the proxy's width.
  const ITexturePtr proxy = texture->getLinkedTexture();
  ASSERT_TRUE(proxy);
  EXPECT_EQ(proxy->getWidth(), 2) << "the two smallest levels";
  EXPECT_EQ(proxy->getMipmapCount(), 2u);
  EXPECT_EQ(texelsOf(proxy.get())[0], 0x30);
  EXPECT_EQ(texelsOf(proxy.get(), 1)[0], 0x40);
  EXPECT_TRUE(proxy->isBound());

  EXPECT_EQ(mManager->getProxyTexture(texture.get()), proxy) << "drawn meanwhile";
  ASSERT_TRUE(test::waitFor([&] { return !(texture->getDirtyFlags() & ETDF_LOADING_PENDING); }));
  EXPECT_EQ(texelsOf(texture.get())[0], 0x10);
  EXPECT_EQ(texelsOf(texture.get(), 3)[0], 0x40);
  EXPECT_EQ(mManager->getProxyTexture(texture.get()), texture);
  // The proxy was asked for twice, but one task was enough.
  EXPECT_EQ(log->count("- TASK: creating loading task for texture: " + file, ELL_DEBUG), 1);
  EXPECT_EQ(log->count("- TASK: loading texture: " + file, ELL_DEBUG), 1);
}

TEST_F(WorkerLoadingTest, ReloadWaitsForThePendingLoadAndTheManagerForItsTasks) {
  boost::intrusive_ptr<CTestPolicy> policy = new CTestPolicy;
  mManager->setPolicySelector(new CDefaultTexturePolicySelector(policy));
  const std::string file = write("gated.tmip", makeTMIP(8, 8, 4));
  ITexturePtr texture = mManager->getTexture(file.c_str(), nullptr);
  ASSERT_TRUE(texture);
  // The gate closes only after getTexture has returned, so that call cannot block in it on the
  // test's own thread.
  policy->Open = false;
  mManager->getProxyTexture(texture.get());
  ASSERT_TRUE(policy->waitForTask()) << "the worker holds the texture";
  EXPECT_EQ(mManager->getTasksInFlight(), 1u);

  // Replaces the 256 bytes of the 8 x 8 top level behind the 10-byte header and leaves the smaller
  // levels alone, so 0x55 at the end proves that the new file was read.
  write("gated.tmip", makeTMIP(8, 8, 4).replace(10, 256, 256, char(0x55)));
  std::atomic<bool> reloaded{false};
  // The reload blocks until the held task is through, so it runs on a thread of its own; this one
  // must stay free to open the gate.
  std::thread reload([&] {
    mManager->reloadTexture(texture.get(), file.c_str());
    reloaded = true;
  });
  // Gives the reload time to reach its wait. A thread that starts late also leaves the flag false,
  // so a slow machine cannot fail the check.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(reloaded) << "the reload waits while the worker writes";
  // Must come before the join, which would otherwise wait for a reload that waits for the closed
  // gate.
  policy->open();
  reload.join();
  EXPECT_EQ(mManager->getTasksInFlight(), 0u);
  ASSERT_TRUE(test::waitFor([&] { return !(texture->getDirtyFlags() & ETDF_LOADING_PENDING); }));
  // The reload may leave the data to be loaded on request, so the texture is asked for once more
  // and waited for again.
  mManager->getProxyTexture(texture.get());
  // The flag goes last: the data is there once it is seen clear.
  ASSERT_TRUE(test::waitFor([&] { return !(texture->getDirtyFlags() & ETDF_LOADING_PENDING); }));
  ASSERT_NE(texture->getClientData(), nullptr);
  EXPECT_EQ(texelsOf(texture.get())[0], 0x55);
}

TEST_F(WorkerLoadingTest, TheManagerWaitsForItsTasksBeforeItGoes) {
  boost::intrusive_ptr<CTestPolicy> policy = new CTestPolicy;
  mManager->setPolicySelector(new CDefaultTexturePolicySelector(policy));
  const std::string file = write("last.tmip", makeTMIP(8, 8, 4));
  ITexturePtr texture = mManager->getTexture(file.c_str(), nullptr);
  ASSERT_TRUE(texture);
  policy->Open = false;
  mManager->getProxyTexture(texture.get());
  ASSERT_TRUE(policy->waitForTask());
  // The test gives up its own pointer first, so that it holds no texture of a manager that is
  // being destroyed.
  texture = nullptr;
  std::atomic<bool> gone{false};
  std::thread release([&] {
    mDriver = nullptr;  // the last reference: the driver and its manager go
    gone = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(gone) << "the task still uses the manager";
  policy->open();
  release.join();
  EXPECT_TRUE(gone);
  // Both TearDown methods test this pointer and skip a manager that is gone.
  mManager = nullptr;
}

// ---- images ----

// A null driver that keeps "R8G8B8A8" textures as "A8R8G8B8".
class CFormatDriver : public CTextureTestDriver {
 public:
  ITexturePtr createTexture(const char* name, const STextureDesc& desc) override {
    // The caller's descriptor is const, so the format is changed in a copy. The texture then
    // differs in format from an image of format 15, which forces a conversion.
    STextureDesc own = desc;
    if (own.PixelFormat == 15) own.PixelFormat = 13;
    return CTextureTestDriver::createTexture(name, own);
  }
};

TEST_F(TextureLoadingTest, ATextureBorrowsAnImageOfItsOwnFormatAndKeepsItAlive) {
  CImagePtr image = new CImage(15, 2, 2);
  std::memcpy(image->getData(), kTexels.data(), 16);
  // A plain pointer adds no reference, so the count below is the texture's alone; it stays valid
  // because the texture holds the image.
  CImage* raw = image.get();
  ITexturePtr texture = mManager->createTextureFromImage("borrowed", image, 0, nullptr);
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->getClientData(), raw->getData());
  EXPECT_FALSE(texture->getFlags() & ETF_OWNS_CLIENT_DATA);
  image = nullptr;
  EXPECT_EQ(raw->getReferenceCount(), 1) << "the texture holds the image";
  EXPECT_EQ(texelsOf(texture.get()), kTexels);
  EXPECT_TRUE(texture->isBound());
  EXPECT_TRUE(texture->getFlags() & ETF_RESIDENT);
}

TEST_F(TextureLoadingTest, OtherFormatsAreConvertedAndOtherPitchesRepacked) {
  boost::intrusive_ptr<CFormatDriver> driver = new CFormatDriver;
  CTextureManager* manager = driver->getTextureManager();
  CImagePtr rgba = new CImage(15, 1, 1);
  const u8 texel[4] = {1, 2, 3, 4};  // red, green, blue, alpha
  std::memcpy(rgba->getData(), texel, 4);
  ScopedLogCapture log;
  ITexturePtr converted = manager->createTextureFromImage("converted", rgba, 0, nullptr);
  ASSERT_TRUE(converted);
  EXPECT_EQ(converted->getPixelFormat(), 13u);
  EXPECT_EQ(texelsOf(converted.get()), (std::vector<u8>{4, 1, 2, 3})) << "alpha, red, green, blue";
  EXPECT_EQ(log->count("adding texture converted: slow path pixel format conversion from R8G8B8A8 to A8R8G8B8",
                       ELL_WARNING),
            1);

  // The last argument gives rows of 12 bytes, 8 of texels and 4 of padding. The second row starts
  // at 12 here but at 8 in the packed texels, so the data cannot be borrowed as it lies.
  CImagePtr padded = new CImage(13, 2, 2, 1, 12);
  for (u32 y = 0; y < 2; ++y) std::memcpy(padded->getData() + 12 * y, kTexels.data() + 8 * y, 8);
  ITexturePtr repacked = manager->createTextureFromImage("repacked", padded, 0, nullptr);
  ASSERT_TRUE(repacked);
  EXPECT_EQ(texelsOf(repacked.get()), kTexels);
  EXPECT_TRUE(repacked->getFlags() & ETF_OWNS_CLIENT_DATA);
  EXPECT_EQ(log->count("adding texture repacked: repacking", ELL_WARNING), 1);
}

TEST_F(TextureLoadingTest, LayoutOverridesAreTakenOrRefusedWithTheirMessages) {
  struct Case {
    const char* name;
    u32 format, levels, layoutOverride, layout;
    const char* message;
  };
  // A uniform pitch is taken with one level and falls back to linear with two; a tiled layout
  // falls back as well. Format 30 goes the other way: asked for 0, linear, it becomes swizzled. A
  // null message means that no log line is looked for.
  const Case cases[] = {
      {"uniform pitch", 13, 1, ETL_LINEAR_UNIFORM_PITCH, ETL_LINEAR_UNIFORM_PITCH, nullptr},
      {"uniform pitch with mipmaps", 13, 2, ETL_LINEAR_UNIFORM_PITCH, ETL_LINEAR,
       "adding texture %s: ignoring layout override Linear Uniform Pitch (not supported when creating textures from "
       "images with mipmaps)"},
      {"tiled", 13, 1, ETL_TILED_32, ETL_LINEAR,
       "adding texture %s: ignoring layout override Tiled 32 (not supported when creating textures from images)"},
      {"PVRTC", 30, 1, 0, ETL_SWIZZLED,
       "adding texture %s: ignore layout override Linear (not supported when creating textures from images in some "
       "PVRTC format)"},
  };
  for (const Case& c : cases) {
    CImagePtr image = new CImage(c.format, 4, 4, c.levels);
    ScopedLogCapture log;
    ITexturePtr texture = mManager->createTextureFromImage(c.name, image, c.layoutOverride, nullptr);
    ASSERT_TRUE(texture) << c.name;
    EXPECT_EQ(texture->getLayout(), c.layout) << c.name;
    if (c.message) {
      std::string expected = c.message;
      expected.replace(expected.find("%s"), 2, c.name);
      EXPECT_EQ(log->count(expected, ELL_WARNING), 1) << c.name;
    }
  }
}

TEST_F(TextureLoadingTest, ImagesOfFilesComeFromLoadersThatReadImages) {
  // The levels are 4 x 2, 2 x 1 and 1 x 1; the height reaches 1 first and stays there. Level 2 is
  // filled with 0x30.
  const std::string file = write("image.tmip", makeTMIP(4, 2, 3));
  CImagePtr image = mManager->getTextureFromFile(file.c_str());
  ASSERT_TRUE(image);
  EXPECT_EQ(image->getWidth(), 4u);
  EXPECT_EQ(image->getLevelCount(), 3u);
  EXPECT_EQ(image->getLevelData(2)[0], 0x30);
  CImagePtr tga = mManager->getTextureFromFile(write("plain.tga", makeTGA(2, 2, kTexels)).c_str());
  ASSERT_TRUE(tga);
  EXPECT_EQ(std::vector<u8>(tga->getData(), tga->getData() + 16), kTexels);
  ScopedLogCapture log;
  const std::string missing = (mDir.path() / "missing.tmip").string();
  EXPECT_EQ(mManager->getTextureFromFile(missing.c_str()), nullptr);
  // An image that cannot be opened is logged as a warning, not as an error.
  EXPECT_EQ(log->count("Could not open file of image", missing, ELL_WARNING), 1);
}

}  // namespace
}  // namespace orvane::video
