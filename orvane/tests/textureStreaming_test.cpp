// Texture data streaming from files whose levels lie one after another: the
// levels chosen for a texture, what readers that deliver too much or too
// little get, the three ways into a texture (one mapping and one read, a
// staging buffer, each level mapped on its own), mapping on the thread that
// draws, and texture reference strings.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "orvane/CTaskHandler.h"
#include "orvane/io/CTbxFileSystem.h"
#include "orvane/video/CTextureManager.h"
#include "tbx/app/app.h"
#include "tbx/app/globals.h"
#include "tbx/core/thread.h"
#include "tbx/io/fs.h"
#include "tbx/task/taskManager.h"
#include "testSupport.h"
#include "imageFileTestSupport.h"
#include "textureTestSupport.h"
#include "video/imageLevelReader.h"
#include "video/texturePixelConversion.h"
#include "video/texturePixelFormat.h"

namespace orvane::video {
namespace {

using test::CTextureTestDriver;
using test::ScopedLogCapture;

// A read file over bytes in memory that counts its reads and seeks and can
// refuse every seek.
class CCountingReadFile : public io::IReadFile {
 public:
  CCountingReadFile(std::string bytes, const char* name) : mBytes(std::move(bytes)), mName(name) {}
  s32 read(void* buffer, u32 size) override {
    ++Reads;
    const size_t taken = std::min<size_t>(size, mBytes.size() - mPos);
    std::memcpy(buffer, mBytes.data() + mPos, taken);
    mPos += taken;
    return s32(taken);
  }
  bool readAsync(void*, u32, u32, AsyncCallback, void*) override { return false; }
  bool seek(s32 position, bool relative) override {
    ++Seeks;
    const s64 target = relative ? s64(mPos) + position : position;
    if (FailSeeks || target < 0 || target > s64(mBytes.size())) return false;
    mPos = size_t(target);
    return true;
  }
  io::IReadFilePtr clone(bool) override { return nullptr; }
  s32 getSize() const override { return s32(mBytes.size()); }
  s32 getPos() const override { return s32(mPos); }
  const char* getFileName() const override { return mName.c_str(); }
  void setFileName(const char* name) override { mName = name; }
  const char* getFullPath() const override { return mName.c_str(); }

  int Reads = 0;
  int Seeks = 0;
  bool FailSeeks = false;

 private:
  std::string mBytes;
  std::string mName;
  size_t mPos = 0;
};

// The byte every texel byte of a face's level holds in the test files.
u8 mark(u32 face, u32 level) { return u8(0x10 * (face + 1) + level); }

// Faces one after another, each its levels from the largest, every byte of
// a level its mark.
std::string makeChain(u32 format, u32 width, u32 height, u32 faces, u32 levels) {
  std::string out;
  for (u32 f = 0; f < faces; ++f)
    for (u32 l = 0; l < levels; ++l)
      out.append(size_t(pixel_format::computeMipLevelSize64(format, width, height, 1, l, false)), char(mark(f, l)));
  return out;
}

STextureDesc describe(u32 format, u32 size, bool mipmaps, bool cube = false) {
  STextureDesc desc;
  desc.Type = cube ? ETT_CUBE_MAP : ETT_2D;
  desc.PixelFormat = format;
  desc.Width = desc.Height = size;
  desc.HasMipmaps = mipmaps ? 1 : 0;
  return desc;
}

// A texture that records its mappings: the thread of every lock and video
// mapping, and whether the texture manager would load on lock meanwhile.
// With video storage it is bound and keeps its texels in the "driver" (its
// own buffer), so that locks go to the driver.
class CProbeTexture : public ITexture {
 public:
  CProbeTexture(IVideoDriver* driver, const STextureDesc& desc, bool videoStorage)
      : ITexture("probe", driver, desc, desc.PixelFormat, desc.Layout) {
    if (videoStorage) {
      mVideo.assign(getDataSize(), 0);
      setFlags(ETF_BOUND | ETF_VIDEO_LOCK, true);
    }
  }
  void* lock(u32 mode, u32 face, u32 level) override {
    ++Locks;
    if (CTextureManager* manager = getDriver() ? getDriver()->getTextureManager() : nullptr)
      LoadOnLockDuringLock.push_back(loadsOnLock(manager));
    if (DuringLock) DuringLock();
    return ITexture::lock(mode, face, level);
  }
  // Where (face, level) lies in the storage.
  size_t offsetOf(u32 face, u32 level) const {
    const u32* table = state().LevelTable.get();
    return size_t(face) * ((table[getMipmapCount()] + 127u) & ~127u) + table[level];
  }
  const u8* video(u32 face, u32 level) const { return mVideo.data() + offsetOf(face, level); }
  const u8* videoBegin() const { return mVideo.data(); }
  const u8* videoEnd() const { return mVideo.data() + mVideo.size(); }

  int Locks = 0;
  std::vector<bool> LoadOnLockDuringLock;
  // Runs at every lock, on the locking thread.
  std::function<void()> DuringLock;
  std::vector<std::thread::id> MapThreads;
  std::vector<std::thread::id> UnmapThreads;

 protected:
  bool readBackImpl(u32, u32, u32, void*) override { return false; }
  bool bindImpl(u32, u32) override { return true; }
  bool releaseVideoImpl(u32, u32) override { return true; }
  void* lockImpl(u32, u32 face, u32 level) override {
    MapThreads.push_back(std::this_thread::get_id());
    mMapped = true;
    return mVideo.data() + offsetOf(face, level);
  }
  void unlockImpl() override {
    UnmapThreads.push_back(std::this_thread::get_id());
    mMapped = false;
  }
  void* getVideoLockData() const override { return mMapped ? const_cast<u8*>(mVideo.data()) : nullptr; }
  bool generateMipmapsImpl() override { return false; }

 private:
  std::vector<u8> mVideo;
  bool mMapped = false;
};

// Records where the reader was asked to put each level.
class CRecordingWriter : public ILevelWriter {
 public:
  CRecordingWriter(ILevelWriter& inner, std::vector<const u8*>& destinations)
      : mInner(inner), mDestinations(destinations) {}
  u8* getLevelDestination(u32 face, u32 level) override {
    u8* destination = mInner.getLevelDestination(face, level);
    mDestinations.push_back(destination);
    return destination;
  }

 private:
  ILevelWriter& mInner;
  std::vector<const u8*>& mDestinations;
};

class CRecordingReader : public CMipChainLevelReader {
 public:
  using CMipChainLevelReader::CMipChainLevelReader;
  bool readNextLevel(ILevelWriter& writer, u32& face, u32& level) override {
    CRecordingWriter recording(writer, Destinations);
    return CMipChainLevelReader::readNextLevel(recording, face, level);
  }
  std::vector<const u8*> Destinations;
};

// Delivers `count` levels of face 0, one byte pattern each, whatever was
// asked for.
class CScriptedReader : public CImageLevelReader {
 public:
  CScriptedReader(io::IReadFile* file, const STextureDesc& desc, u32 count)
      : CImageLevelReader(file, desc, false, true, SLevelReaderFlags{}), mCount(count) {}
  bool readNextLevel(ILevelWriter& writer, u32& face, u32& level) override {
    if (mDelivered == mCount) return false;
    u8* destination = writer.getLevelDestination(0, mDelivered);
    if (!destination) return false;
    destination[0] = mark(0, mDelivered);
    face = 0;
    level = mDelivered++;
    return true;
  }

 private:
  u32 mCount;
  u32 mDelivered = 0;
};

class TextureStreamingTest : public testing::Test {
 protected:
  void SetUp() override {
    tbx::ThreadMgr::Get()->SetMainThread();
    mDriver = new CTextureTestDriver;
    mManager = mDriver->getTextureManager();
  }
  void TearDown() override { mManager->removeAll(); }

  // A texture of the description; with a client copy (allocated by a first
  // lock) unless it keeps its texels in video storage.
  boost::intrusive_ptr<CProbeTexture> texture(const STextureDesc& desc, bool clientCopy, bool videoStorage = false) {
    boost::intrusive_ptr<CProbeTexture> t = new CProbeTexture(mDriver.get(), desc, videoStorage);
    if (clientCopy) {
      t->lock(1, 0, 0);
      t->unlock();
      t->Locks = 0;
      t->LoadOnLockDuringLock.clear();
    }
    return t;
  }
  static boost::intrusive_ptr<CCountingReadFile> file(const std::string& bytes, const char* name = "levels.dds") {
    return new CCountingReadFile(bytes, name);
  }

  ScopedLogCapture mLog;
  boost::intrusive_ptr<CTextureTestDriver> mDriver;
  CTextureManager* mManager = nullptr;
};

// The level choice, skips and readers' counts, one case a row.
TEST_F(TextureStreamingTest, LevelChoiceSkipsAndReaderCountsFollowTheTexture) {
  enum EReader { CHAIN, DELIVERS_ONE_MORE, DELIVERS_ONE_LESS, DELIVERS_EXACTLY, SEEKS_FAIL };
  struct SCase {
    const char* what;
    EReader reader;
    u32 fileSize, fileLevels, textureSize;
    bool textureMips, cube;
    bool loads;
    const char* logged;
    int seeks;  // -1: not checked
  };
  const SCase cases[] = {
      {"512 with 10 levels into 256 with mips", CHAIN, 512, 10, 256, true, false, true, nullptr, 1},
      {"128 into 256", CHAIN, 128, 1, 256, false, false, false, "loading levels.dds: requested texture size too large",
       0},
      {"cube 8 with 4 levels into cube 4 with mips", CHAIN, 8, 4, 4, true, true, true, nullptr, 6},
      {"one level more than expected", DELIVERS_ONE_MORE, 8, 4, 8, true, false, false,
       "loading levels.dds: corrupt reader", -1},
      {"one level less than expected", DELIVERS_ONE_LESS, 8, 4, 8, true, false, false,
       "loading levels.dds: read error", -1},
      {"exactly the expected levels", DELIVERS_EXACTLY, 8, 4, 8, true, false, true, nullptr, -1},
      {"a seek that fails", SEEKS_FAIL, 16, 5, 8, true, false, false, "loading levels.dds: seek error", 1},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    mLog.clear();
    const u32 faces = c.cube ? 6 : 1;
    STextureDesc fileDesc = describe(EPF_R8G8B8A8, c.fileSize, c.fileLevels > 1, c.cube);
    auto source = file(makeChain(EPF_R8G8B8A8, c.fileSize, c.fileSize, faces, c.fileLevels));
    source->FailSeeks = c.reader == SEEKS_FAIL;
    // A texture of another format: every level goes through readNextLevel.
    auto target = texture(describe(EPF_B8G8R8A8, c.textureSize, c.textureMips, c.cube), true);
    bool loaded;
    if (c.reader == CHAIN || c.reader == SEEKS_FAIL) {
      CMipChainLevelReader reader(source.get(), fileDesc, false, true, false, true);
      loaded = loadTextureLevels(reader, fileDesc, target.get());
    } else {
      const u32 levels = target->getMipmapCount();
      const u32 count = c.reader == DELIVERS_ONE_MORE ? levels + 1 : c.reader == DELIVERS_ONE_LESS ? levels - 1 : levels;
      CScriptedReader reader(source.get(), fileDesc, count);
      loaded = loadTextureLevels(reader, fileDesc, target.get());
    }
    EXPECT_EQ(loaded, c.loads);
    if (c.logged) {
      EXPECT_EQ(mLog.count(c.logged, ELL_ERROR), 1);
    } else {
      EXPECT_TRUE(mLog.lines().empty()) << mLog.lines().front().text;
    }
    if (c.seeks >= 0) {
      EXPECT_EQ(source->Seeks, c.seeks);
    }
    if (c.reader != CHAIN || !c.loads) continue;
    // Texture level l holds file level l + 1 (level 0 skipped), face by face.
    ASSERT_EQ(target->getFaceCount(), faces);
    for (u32 f = 0; f < faces; ++f)
      for (u32 l = 0; l < target->getMipmapCount(); ++l) {
        const u8* texel = static_cast<const u8*>(target->getClientData(f, l));
        // B8G8R8A8 from R8G8B8A8 of equal bytes keeps every byte.
        EXPECT_EQ(texel[0], mark(f, l + 1)) << "face " << f << " level " << l;
      }
  }
}

// Which way the data takes into the texture, shown by the reads of the
// file, the texture's mappings and where the reader was told to write.
TEST_F(TextureStreamingTest, DataTakesOneMappingAStagingBufferOrEachLevelsOwnPlace) {
  struct SCase {
    const char* what;
    u32 fileFormat, textureFormat, size, levels;
    bool cube, clientCopy;
    int reads, locks;          // of the file, of the texture
    bool oneMapping, staged;  // readNextLevel never asked / one aligned buffer
  };
  const SCase cases[] = {
      {"same format, client copy", EPF_R8G8B8A8, EPF_R8G8B8A8, 16, 5, false, true, 1, 1, true, false},
      // 16 x 16 x 4 bytes: faces 128-byte aligned, one read for all six.
      {"cube, faces aligned", EPF_R8G8B8A8, EPF_R8G8B8A8, 16, 1, true, true, 1, 1, true, false},
      // 340 bytes a face: a read for each face.
      {"cube, faces unaligned", EPF_R8G8B8A8, EPF_R8G8B8A8, 8, 4, true, true, 6, 1, true, false},
      {"converted", EPF_R8G8B8, EPF_R8G8B8A8, 16, 5, false, true, 5, 5, false, true},
      {"without client copy", EPF_R8G8B8A8, EPF_R8G8B8A8, 16, 5, false, false, 5, 5, false, false},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    const u32 faces = c.cube ? 6 : 1;
    const STextureDesc fileDesc = describe(c.fileFormat, c.size, c.levels > 1, c.cube);
    const std::string bytes = makeChain(c.fileFormat, c.size, c.size, faces, c.levels);
    auto source = file(bytes);
    auto target = texture(describe(c.textureFormat, c.size, c.levels > 1, c.cube), c.clientCopy, !c.clientCopy);
    CRecordingReader reader(source.get(), fileDesc, false, true, false, true);
    ASSERT_TRUE(loadTextureLevels(reader, fileDesc, target.get()));
    EXPECT_EQ(source->Reads, c.reads);
    EXPECT_EQ(target->Locks, c.locks);
    EXPECT_FALSE(target->isLocked());
    EXPECT_EQ(reader.Destinations.empty(), c.oneMapping);
    if (c.staged) {
      // One buffer, aligned to 4096 bytes, reused for every level.
      ASSERT_EQ(reader.Destinations.size(), size_t(c.levels));
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(reader.Destinations[0]) % 4096, 0u);
      EXPECT_EQ(std::count(reader.Destinations.begin(), reader.Destinations.end(), reader.Destinations[0]),
                std::ptrdiff_t(c.levels));
    } else if (!c.oneMapping) {
      // Each level read straight into its place in the texture's storage.
      for (u32 l = 0; l < c.levels; ++l) EXPECT_EQ(reader.Destinations[l], target->video(0, l));
    }
    for (u32 f = 0; f < faces; ++f)
      for (u32 l = 0; l < c.levels; ++l) {
        const u32 side = std::max(c.size >> l, 1u);
        const u8* place = c.clientCopy ? static_cast<const u8*>(target->getClientData(f, l)) : target->video(f, l);
        std::vector<u8> expected(pixel_format::computePitch(c.textureFormat, side) * side);
        const std::string level(pixel_format::computePitch(c.fileFormat, side) * side, char(mark(f, l)));
        ASSERT_TRUE(pixel_format::convert(c.fileFormat, level.data(), 0, c.textureFormat, expected.data(), 0, side,
                                          side));
        EXPECT_EQ(std::memcmp(place, expected.data(), expected.size()), 0) << "face " << f << " level " << l;
      }
  }
}

// A texture holding fewer levels than the file's chain takes only its own:
// the bytes after its storage stay as they were.
TEST_F(TextureStreamingTest, OneMappingNeverWritesMoreThanTheTextureHolds) {
  struct SCase {
    const char* what;
    bool textureMips, levelZeroOnly;
  };
  const SCase cases[] = {{"texture without mips", false, false}, {"client copy of level 0 only", true, true}};
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    const STextureDesc fileDesc = describe(EPF_R8G8B8A8, 16, true);
    auto source = file(makeChain(EPF_R8G8B8A8, 16, 16, 1, 5));
    auto target = texture(describe(EPF_R8G8B8A8, 16, c.textureMips), false);
    const u32 levelBytes = 16 * 16 * 4;
    // Level 0 and a guard of 256 bytes.
    u8* client = new u8[levelBytes + 256];
    std::memset(client, 0xEE, levelBytes + 256);
    target->setClientData(client, true, c.levelZeroOnly);
    ASSERT_EQ(target->getFaceDataSize(), levelBytes);
    CRecordingReader reader(source.get(), fileDesc, false, true, false, true);
    ASSERT_TRUE(loadTextureLevels(reader, fileDesc, target.get()));
    EXPECT_TRUE(reader.Destinations.empty());
    EXPECT_EQ(target->Locks, 1);
    EXPECT_EQ(client[0], mark(0, 0));
    EXPECT_EQ(client[levelBytes - 1], mark(0, 0));
    EXPECT_TRUE(std::all_of(client + levelBytes, client + levelBytes + 256, [](u8 b) { return b == 0xEE; }));
  }
}

TEST_F(TextureStreamingTest, LoadOnLockIsOffDuringTheLoadAndRestoredAfter) {
  const STextureDesc fileDesc = describe(EPF_R8G8B8, 8, true);
  for (const bool on : {true, false}) {
    SCOPED_TRACE(on ? "on before" : "off before");
    mManager->setFlag(ETMO_LOAD_ON_LOCK, on);
    auto source = file(makeChain(EPF_R8G8B8, 8, 8, 1, 4));
    auto target = texture(describe(EPF_R8G8B8A8, 8, true), true);
    CMipChainLevelReader reader(source.get(), fileDesc, false, true, false, true);
    ASSERT_TRUE(loadTextureLevels(reader, fileDesc, target.get()));
    ASSERT_EQ(target->LoadOnLockDuringLock.size(), 4u);
    EXPECT_EQ(std::count(target->LoadOnLockDuringLock.begin(), target->LoadOnLockDuringLock.end(), true), 0);
    EXPECT_EQ(mManager->getOption(ETMO_LOAD_ON_LOCK), on);
  }
  // Also after a failed load.
  mManager->setFlag(ETMO_LOAD_ON_LOCK, true);
  auto truncated = file(makeChain(EPF_R8G8B8, 8, 8, 1, 4).substr(0, 100));
  auto target = texture(describe(EPF_R8G8B8A8, 8, true), true);
  CMipChainLevelReader reader(truncated.get(), fileDesc, false, true, false, true);
  EXPECT_FALSE(loadTextureLevels(reader, fileDesc, target.get()));
  EXPECT_EQ(mLog.count("loading levels.dds: read error", ELL_ERROR), 1);
  EXPECT_TRUE(mManager->getOption(ETMO_LOAD_ON_LOCK));
}

// A load keeps its loader's locks from loading the file again on its own
// thread only: meanwhile the manager still loads on lock for every other
// thread.
TEST_F(TextureStreamingTest, LoadOnLockStaysOnForOtherThreadsDuringALoad) {
  mManager->setFlag(ETMO_LOAD_ON_LOCK, true);
  const STextureDesc fileDesc = describe(EPF_R8G8B8, 8, true);
  auto source = file(makeChain(EPF_R8G8B8, 8, 8, 1, 4));
  auto target = texture(describe(EPF_R8G8B8A8, 8, true), true);
  std::promise<void> locked;
  std::promise<void> looked;
  std::shared_future<void> lookedDone = looked.get_future().share();
  target->DuringLock = [&, first = true]() mutable {
    if (!first) return;
    first = false;
    locked.set_value();
    lookedDone.wait();
  };
  bool loaded = false;
  std::thread loader([&] {
    CMipChainLevelReader reader(source.get(), fileDesc, false, true, false, true);
    loaded = loadTextureLevels(reader, fileDesc, target.get());
  });
  locked.get_future().wait();
  const bool onForThisThread = mManager->getOption(ETMO_LOAD_ON_LOCK);
  const bool loadsHere = loadsOnLock(mManager);
  looked.set_value();
  loader.join();
  EXPECT_TRUE(loaded);
  EXPECT_TRUE(onForThisThread) << "another thread's load turned it off";
  EXPECT_TRUE(loadsHere);
  ASSERT_FALSE(target->LoadOnLockDuringLock.empty());
  EXPECT_FALSE(target->LoadOnLockDuringLock[0]) << "the loading thread's own locks load nothing";
  EXPECT_TRUE(mManager->getOption(ETMO_LOAD_ON_LOCK));
}

// Levels cut short in the file fail the load on every road; nothing past
// the file's end is handed on as texels.
TEST_F(TextureStreamingTest, TruncatedLevelDataIsAReadError) {
  struct SCase {
    const char* what;
    u32 fileFormat;
    bool clientCopy;
  };
  const SCase cases[] = {{"one mapping", EPF_R8G8B8A8, true},
                         {"staged", EPF_R8G8B8, true},
                         {"each level's place", EPF_R8G8B8A8, false}};
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    mLog.clear();
    const STextureDesc fileDesc = describe(c.fileFormat, 16, true);
    const std::string whole = makeChain(c.fileFormat, 16, 16, 1, 5);
    auto source = file(whole.substr(0, whole.size() - 1));
    auto target = texture(describe(EPF_R8G8B8A8, 16, true), c.clientCopy, !c.clientCopy);
    CMipChainLevelReader reader(source.get(), fileDesc, false, true, false, true);
    EXPECT_FALSE(loadTextureLevels(reader, fileDesc, target.get()));
    EXPECT_EQ(mLog.count("loading levels.dds: read error", ELL_ERROR), 1);
    EXPECT_FALSE(target->isLocked());
  }
}

// Serves the render tasks on this thread until `done` is ready.
template <typename T>
bool serveRenderTasksUntil(std::future<T>& done) {
  CTaskHandler handler(&getRenderTaskManager, 1000);
  handler.bindToCurrentThread();
  return test::waitFor([&] {
    handler.run();
    return done.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  });
}

// A worker loading a texture whose texels live in the driver has it mapped
// and unmapped by tasks the main thread runs while the worker waits; those
// locks, made for the worker's load, load nothing either.
TEST_F(TextureStreamingTest, WorkerLoadsMapThroughTasksTheMainThreadRuns) {
  mManager->setFlag(ETMO_LOAD_ON_LOCK, true);
  const STextureDesc fileDesc = describe(EPF_R8G8B8A8, 8, true);
  auto source = file(makeChain(EPF_R8G8B8A8, 8, 8, 1, 4));
  auto target = texture(describe(EPF_R8G8B8A8, 8, true), false, true);
  std::thread::id worker;
  std::future<bool> loaded = std::async(std::launch::async, [&] {
    worker = std::this_thread::get_id();
    CMipChainLevelReader reader(source.get(), fileDesc, false, true, false, true);
    return loadTextureLevels(reader, fileDesc, target.get());
  });
  // The main thread waits for the worker and serves the queue meanwhile.
  ASSERT_TRUE(serveRenderTasksUntil(loaded));
  EXPECT_TRUE(loaded.get());
  ASSERT_EQ(target->MapThreads.size(), 4u);
  ASSERT_EQ(target->UnmapThreads.size(), 4u);
  for (const std::thread::id id : target->MapThreads) EXPECT_EQ(id, std::this_thread::get_id());
  for (const std::thread::id id : target->UnmapThreads) EXPECT_EQ(id, std::this_thread::get_id());
  EXPECT_EQ(std::count(target->LoadOnLockDuringLock.begin(), target->LoadOnLockDuringLock.end(), true), 0);
  EXPECT_TRUE(loadsOnLock(mManager)) << "the main thread's own locks still load";
  EXPECT_NE(worker, std::this_thread::get_id());
  for (u32 l = 0; l < 4; ++l) EXPECT_EQ(target->video(0, l)[0], mark(0, l));
  EXPECT_EQ(getRenderTaskManager().Size(), 0);
}

TEST_F(TextureStreamingTest, ImmediateTaskManagerMapsOnTheWorkerItself) {
  struct SImmediate {
    SImmediate() { getRenderTaskManager().SetImmediate(true); }
    ~SImmediate() { getRenderTaskManager().SetImmediate(false); }
  } immediate;
  const STextureDesc fileDesc = describe(EPF_R8G8B8A8, 8, true);
  auto source = file(makeChain(EPF_R8G8B8A8, 8, 8, 1, 4));
  auto target = texture(describe(EPF_R8G8B8A8, 8, true), false, true);
  std::thread::id worker;
  bool loaded = false;
  std::thread thread([&] {
    worker = std::this_thread::get_id();
    CMipChainLevelReader reader(source.get(), fileDesc, false, true, false, true);
    loaded = loadTextureLevels(reader, fileDesc, target.get());
  });
  thread.join();
  EXPECT_TRUE(loaded);
  ASSERT_EQ(target->MapThreads.size(), 4u);
  for (const std::thread::id id : target->MapThreads) EXPECT_EQ(id, worker);
  for (const std::thread::id id : target->UnmapThreads) EXPECT_EQ(id, worker);
}

// On the main thread, and for a texture with a client copy on any thread,
// the texture is mapped where the load runs.
TEST_F(TextureStreamingTest, MappingStaysOnTheCallingThreadWhenNoContextIsNeeded) {
  const STextureDesc fileDesc = describe(EPF_R8G8B8A8, 8, true);
  auto onMain = texture(describe(EPF_R8G8B8A8, 8, true), false, true);
  auto source = file(makeChain(EPF_R8G8B8A8, 8, 8, 1, 4));
  CMipChainLevelReader reader(source.get(), fileDesc, false, true, false, true);
  ASSERT_TRUE(loadTextureLevels(reader, fileDesc, onMain.get()));
  ASSERT_EQ(onMain->MapThreads.size(), 4u);
  for (const std::thread::id id : onMain->MapThreads) EXPECT_EQ(id, std::this_thread::get_id());

  auto withCopy = texture(describe(EPF_R8G8B8A8, 8, true), true);
  auto other = file(makeChain(EPF_R8G8B8A8, 8, 8, 1, 4));
  bool loaded = false;
  std::thread thread([&] {
    CMipChainLevelReader workerReader(other.get(), fileDesc, false, true, false, true);
    loaded = loadTextureLevels(workerReader, fileDesc, withCopy.get());
  });
  thread.join();
  EXPECT_TRUE(loaded);
  EXPECT_EQ(withCopy->Locks, 1);
  EXPECT_EQ(getRenderTaskManager().Size(), 0);
}

// An application whose main thread has no current context yet (its window
// is not made) still loads there: the main thread runs the render queue, so
// it maps in place instead of waiting for a task only it could run. The
// application lives in a child process, as it owns process-wide state; an
// alarm ends a child that hangs.
TEST_F(TextureStreamingTest, TheMainThreadOfAnApplicationWithoutAContextMapsInPlace) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        alarm(60);
        lanthorn::test::ScopedTempDir folder("lanthorn-streaming-app");
        lanthorn::test::ScopedWorkingDirectory workingDirectory(folder.path());
        if (tbx::GetGlobals() == nullptr) tbx::SetGlobals(new tbx::Globals());
        auto* app = new tbx::App(0);
        const bool noContext = !app->HasContext();
        const STextureDesc fileDesc = describe(EPF_R8G8B8A8, 8, true);
        auto source = file(makeChain(EPF_R8G8B8A8, 8, 8, 1, 4));
        auto target = texture(describe(EPF_R8G8B8A8, 8, true), false, true);
        CMipChainLevelReader reader(source.get(), fileDesc, false, true, false, true);
        const bool loaded = loadTextureLevels(reader, fileDesc, target.get());
        const bool inPlace = target->MapThreads.size() == 4 &&
                             std::all_of(target->MapThreads.begin(), target->MapThreads.end(),
                                         [](std::thread::id id) { return id == std::this_thread::get_id(); });
        std::_Exit(noContext && loaded && inPlace ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// Reference strings over a texture manager reading TGA files.
class TextureReferenceTest : public TextureStreamingTest {
 protected:
  void SetUp() override {
    TextureStreamingTest::SetUp();
    mManager->setFileSystem(new io::CTbxFileSystem());
  }

  // A TGA of the given side, every texel one grey.
  std::string tga(const std::string& name, u16 side, u8 grey) const {
    const std::vector<u8> texels(size_t(side) * side * 4, grey);
    const std::string path = (mDir.path() / name).string();
    test::writeAll(path, test::makeTGA(side, side, texels));
    return path;
  }

  tbx::Fs mFs;
  lanthorn::test::ScopedTempDir mDir{"lanthorn-texture-references"};
};

TEST_F(TextureReferenceTest, ThePathLoadsAndTheNameCaches) {
  const std::string a = tga("a.tga", 4, 10);
  const std::string b = tga("b.tga", 8, 20);
  const ITexturePtr diffuse = getTextureFromReference((a + ";diffuse").c_str(), mDriver.get());
  ASSERT_TRUE(diffuse);
  EXPECT_EQ(mManager->getTexture("diffuse"), diffuse);
  EXPECT_EQ(diffuse->getWidth(), 4);
  // The name is cached: b.tga is not read.
  EXPECT_EQ(getTextureFromReference((b + ";diffuse").c_str(), mDriver.get()), diffuse);
  EXPECT_EQ(mManager->getTexture(b.c_str()), nullptr);

  // Without ';' the path is also the name.
  const ITexturePtr byPath = getTextureFromReference(a.c_str(), mDriver.get());
  ASSERT_TRUE(byPath);
  EXPECT_EQ(mManager->getTexture(a.c_str()), byPath);

  // Only the first ';' splits.
  const std::string plain = tga("a", 2, 30);
  const ITexturePtr split = getTextureFromReference((plain + ";b;c").c_str(), mDriver.get());
  ASSERT_TRUE(split);
  EXPECT_EQ(mManager->getTexture("b;c"), split);
  EXPECT_EQ(split->getWidth(), 2);
}

TEST_F(TextureReferenceTest, NothingWithoutADriverOrText) {
  const std::string a = tga("a.tga", 4, 10);
  EXPECT_EQ(getTextureFromReference((a + ";x").c_str(), static_cast<IVideoDriver*>(nullptr)), nullptr);
  EXPECT_EQ(getTextureFromReference("", mDriver.get()), nullptr);
  EXPECT_EQ(getTextureFromReference(static_cast<const char*>(nullptr), mDriver.get()), nullptr);
  EXPECT_EQ(mManager->getTexture("x"), nullptr);
  // A missing file: the manager's own line, and nothing.
  EXPECT_EQ(getTextureFromReference("missing.tga;gone", mDriver.get()), nullptr);
  EXPECT_EQ(mLog.count("Could not find texture file", "missing.tga", ELL_ERROR), 1);
}

TEST_F(TextureReferenceTest, FormattingGivesTheStoredPathOrNullAndTheName) {
  const std::string a = tga("a.tga", 4, 10);
  const ITexturePtr loaded = getTextureFromReference((a + ";diffuse").c_str(), mDriver.get());
  ASSERT_TRUE(loaded);
  std::string text = "stale";
  formatTextureReference(text, loaded.get(), mDriver.get());
  EXPECT_EQ(text, a + ";diffuse");
  // The text brings back the same texture.
  EXPECT_EQ(getTextureFromReference(text.c_str(), mDriver.get()), loaded);

  STextureDesc desc = describe(EPF_R8G8B8A8, 4, false);
  const ITexturePtr made = mManager->addTexture("made", desc, false);
  ASSERT_TRUE(made);
  formatTextureReference(text, made.get(), mDriver.get());
  EXPECT_EQ(text, "<null>;made");

  formatTextureReference(text, nullptr, mDriver.get());
  EXPECT_EQ(text, "");
  formatTextureReference(text, loaded.get(), static_cast<IVideoDriver*>(nullptr));
  EXPECT_EQ(text, "");
}

}  // namespace
}  // namespace orvane::video
