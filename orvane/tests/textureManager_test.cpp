// The texture manager on the null driver: unique names, default textures,
// ids freed with the last outside reference, loading TGA files (good, missing
// and corrupt), deferred loads on the engine's worker, and reloads in place.
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "orvane/io/CTbxFileSystem.h"
#include "orvane/video/CNullTexture.h"
#include "tbx/io/fs.h"
#include "tbx/task/task.h"
#include "tbx/task/taskDirector_impl.h"
#include "tbx/task/taskManager.h"
#include "testSupport.h"
#include "textureTestSupport.h"
#include "video/texturePixelFormat.h"

namespace orvane::video {
namespace {

namespace stdfs = std::filesystem;
using lanthorn::test::ScopedTempDir;
using test::CTextureTestDriver;
using test::makeTGA;
using test::ScopedLogCapture;

// Replaces an existing file, which the reload tests rely on, and closes it on return, so that the
// manager then reads the complete content.
void writeFile(const stdfs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Top row red, green; bottom row blue, half-transparent white (B, G, R, A).
const std::vector<u8> kManagerTexels = {0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255, 255, 255, 255, 128};

class TextureManagerTest : public testing::Test {
 protected:
  void SetUp() override {
    mDriver = new CTextureTestDriver;
    mManager = mDriver->getTextureManager();
    mManager->setFileSystem(new io::CTbxFileSystem());
  }
  // Empties the table while the driver still exists; the members are destroyed only after this.
  void TearDown() override { mManager->removeAll(); }

  std::string path(const std::string& name) const { return (mDir.path() / name).string(); }
  std::string writeTexture(const std::string& name, const std::string& bytes) const {
    writeFile(mDir.path() / name, bytes);
    return path(name);
  }

  tbx::Fs mFs;
  ScopedTempDir mDir{"lanthorn-textures"};
  boost::intrusive_ptr<CTextureTestDriver> mDriver;
  // Borrowed from the driver, which must outlive each use of it.
  CTextureManager* mManager = nullptr;
};

// Covers face 0, level 0. The result is empty while a deferred texture has no data, so a
// comparison with expected texels fails instead of reading through null.
std::vector<u8> managedTexelsOf(ITexture* texture) {
  const u8* data = static_cast<const u8*>(texture->getClientData(0, 0));
  if (!data) return {};
  return std::vector<u8>(data, data + texture->getLevelDataSize(0));
}

TEST_F(TextureManagerTest, AddingOneNameThreeTimesGivesTexTexATexB) {
  const char* expected[] = {"tex", "texA", "texB"};
  // The textures must be held: one that only the manager refers to leaves the table, and its name
  // would be free again for the next request.
  std::vector<ITexturePtr> held;
  for (const char* name : expected) {
    // Starts with the opposite of the expected answer, so the check passes only if the call writes
    // it.
    bool isNew = false;
    // The name asked for is "tex" each time; the loop variable is the name that must come out.
    held.push_back(mManager->addTexture(4, 4, "tex", 13, false, &isNew));
    ASSERT_TRUE(held.back());
    EXPECT_EQ(held.back()->getName(), name);
    EXPECT_TRUE(isNew);
    EXPECT_EQ(mManager->getTexture(name), held.back());
  }
  EXPECT_EQ(held[0]->getID(), 0u);
  EXPECT_EQ(held[2]->getID(), 2u);
}

TEST_F(TextureManagerTest, UniqueNamesCarryPastZ) {
  struct Case {
    std::vector<std::string> taken;
    const char* next;
  };
  // The list takes tex and texA to texZ, 27 names. The second list adds texAA to texAZ, which
  // makes 53.
  std::vector<std::string> aToZ = {"tex"};
  for (char c = 'A'; c <= 'Z'; ++c) aToZ.push_back(std::string("tex") + c);
  std::vector<std::string> toAZ = aToZ;
  for (char c = 'A'; c <= 'Z'; ++c) toAZ.push_back(std::string("texA") + c);
  // With nothing taken the name comes back unchanged. After texZ the suffix grows to AA, and after
  // texAZ the expected result is texBAA.
  const Case cases[] = {{{}, "tex"}, {{"tex"}, "texA"}, {aToZ, "texAA"}, {toAZ, "texBAA"}};
  for (const Case& c : cases) {
    std::vector<ITexturePtr> held;
    for (const std::string& name : c.taken)
      held.push_back(mManager->addTexture(1, 1, name.c_str(), 13, true));
    EXPECT_EQ(mManager->makeUniqueName("tex"), c.next);
    // Letting the textures go frees their names, so the next case starts from an empty table.
    held.clear();
  }
}

TEST_F(TextureManagerTest, ReturnExistingFlagHandsBackTheTakenName) {
  ScopedLogCapture log;
  ITexturePtr first = mManager->addTexture(4, 4, "tex", 13, false);
  bool isNew = true;
  // The size asked for is 8 x 8, but the holder of the name is handed back with its own 4 x 4.
  ITexturePtr again = mManager->addTexture(8, 8, "tex", 13, true, &isNew);
  EXPECT_EQ(again, first);
  EXPECT_FALSE(isNew);
  EXPECT_EQ(log->count("adding texture tex: name exists already", ELL_INFORMATION), 1);
}

TEST_F(TextureManagerTest, DefaultTexturesHaveTheirNamesAndTexels) {
  struct Case {
    u32 kind, type;
    const char* name;
    u8 texel[4];
  };
  // Kind 0 is the not-found texture and kind 1 the one for a failed bind; the type adds the end of
  // the name. The texel is given as red, green, blue, alpha.
  const Case cases[] = {{0, ETT_2D, "orvane::texture-not-found-2d", {255, 0, 128, 255}},
                        {1, ETT_CUBE_MAP, "orvane::texture-bind-failed-cube-map", {55, 215, 55, 255}},
                        {0, ETT_SHADOW_CUBE, "orvane::texture-not-found-shadow-cube", {255, 0, 128, 255}}};
  for (const Case& c : cases) {
    ITexturePtr texture = mManager->getDefaultTexture(c.kind, c.type);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->getName(), c.name);
    EXPECT_EQ(texture->getPixelFormat(), 15u);
    EXPECT_EQ(texture->getWidth(), 1);
    EXPECT_EQ(texture->getMipmapCount(), 1u);
    EXPECT_EQ(texture->getMinFilter(), ETFT_NEAREST);
    EXPECT_EQ(texture->getMagFilter(), ETFT_NEAREST);
    // A cube map must carry the colour on all its faces, since a lookup can land on any of them.
    for (u32 face = 0; face < texture->getFaceCount(); ++face)
      EXPECT_EQ(std::memcmp(texture->getClientData(face, 0), c.texel, 4), 0) << c.name << " face " << face;
    // The second request must give the same object, which is also registered under its full name.
    EXPECT_EQ(mManager->getDefaultTexture(c.kind, c.type), texture);
    EXPECT_EQ(mManager->getTexture(c.name), texture);
  }
}

TEST_F(TextureManagerTest, ColorKeyClearsKeyedTexelsAndMakesOthersOpaque) {
  ITexturePtr texture = mManager->addTexture(3, 1, "keyed", 13, false);
  // Keying rewrites the texels in place, so they are filled afresh before each way of giving the
  // key.
  auto fill = [&] {
    u32* texels = static_cast<u32*>(texture->lock(1));
    texels[0] = 0x00FF00FFu;  // magenta, alpha 0
    texels[1] = 0x10203040u;
    texels[2] = 0x80FF00FFu;  // magenta, alpha 128
    texture->unlock();
  };
  // The comparison leaves alpha out: magenta is cleared to zero at alpha 0 and at 128 alike. The
  // other colour keeps 0x203040 and has its alpha raised from 0x10 to 0xFF.
  const std::vector<u32> keyed = {0u, 0xFF203040u, 0u};
  auto read = [&] {
    const u32* texels = static_cast<const u32*>(texture->getClientData());
    return std::vector<u32>(texels, texels + 3);
  };
  fill();
  mManager->makeColorKeyTexture(texture.get(), SColor(0, 255, 0, 255));
  EXPECT_EQ(read(), keyed);
  fill();
  // This overload takes the key from a texel of the texture. The one at (2, 0) is magenta with
  // alpha 128, and the texel with alpha 0 must match it too.
  mManager->makeColorKeyTexture(texture.get(), core::position2d<s32>(2, 0));
  EXPECT_EQ(read(), keyed);
  EXPECT_FALSE(texture->isLocked());

  // A format without an alpha channel has nothing to clear.
  ScopedLogCapture log;
  ITexturePtr other = mManager->addTexture(2, 2, "r5g6b5", EPF_R5G6B5, false);
  mManager->makeColorKeyTexture(other.get(), SColor(0, 255, 0, 255));
  EXPECT_EQ(log->count("Error: Unsupported texture color format for making color key channel.", ELL_ERROR),
            1);
}

std::vector<u8> wordBytes(std::initializer_list<u16> words) {
  std::vector<u8> bytes;
  // The low byte goes first, so 0x0F80 becomes 80 0F, matching how a 16-bit texel lies in memory
  // on a little-endian machine.
  for (const u16 word : words) bytes.insert(bytes.end(), {u8(word), u8(word >> 8)});
  return bytes;
}

// Every format with an alpha channel in 16- or 32-bit texels takes a colour
// key: orange (255, 128, 0) cut to the format's bits, keyed at alpha 0 and at
// half alpha, a darker colour beside them that becomes opaque.
TEST_F(TextureManagerTest, ColorKeysReachEveryFormatWithAnAlphaChannel) {
  struct Case {
    const char* name;
    u32 format;
    std::vector<u8> texels;
    std::vector<u8> keyed;
  };
  // In A4R4G4B4 orange becomes F, 8, 0, hence 0x0F80, and 0x8F80 at half alpha; 0x1234 turns
  // opaque as 0xF234. In R5G5B5A1 it is 31 << 11 | 16 << 6 = 0xFC00, with 0xFC01 when the alpha
  // bit is set, and 0x0886 turns opaque as 0x0887.
  const Case cases[] = {
      {"R8G8B8A8, bytes R, G, B, A", EPF_R8G8B8A8,
       {0xFF, 0x80, 0x00, 0x00, 0x20, 0x30, 0x40, 0x10, 0xFF, 0x80, 0x00, 0x80},
       {0, 0, 0, 0, 0x20, 0x30, 0x40, 0xFF, 0, 0, 0, 0}},
      {"B8G8R8A8, bytes B, G, R, A", EPF_B8G8R8A8,
       {0x00, 0x80, 0xFF, 0x00, 0x40, 0x30, 0x20, 0x10, 0x00, 0x80, 0xFF, 0x80},
       {0, 0, 0, 0, 0x40, 0x30, 0x20, 0xFF, 0, 0, 0, 0}},
      {"A4R4G4B4, alpha in the top four bits", EPF_A4R4G4B4, wordBytes({0x0F80, 0x1234, 0x8F80}),
       wordBytes({0, 0xF234, 0})},
      {"R5G5B5A1, alpha in the lowest bit", EPF_R5G5B5A1, wordBytes({0xFC00, 0x0886, 0xFC01}),
       wordBytes({0, 0x0887, 0})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ITexturePtr texture = mManager->addTexture(3, 1, c.name, c.format, false);
    ASSERT_TRUE(texture);
    auto fill = [&] {
      u8* texels = static_cast<u8*>(texture->lock(1));
      ASSERT_NE(texels, nullptr);
      std::memcpy(texels, c.texels.data(), c.texels.size());
      texture->unlock();
    };
    auto read = [&] {
      const u8* texels = static_cast<const u8*>(texture->getClientData());
      return std::vector<u8>(texels, texels + c.keyed.size());
    };
    // The capture covers both ways of keying, so the count of 0 at the end holds for the pair.
    ScopedLogCapture log;
    fill();
    mManager->makeColorKeyTexture(texture.get(), SColor(0, 255, 128, 0));
    EXPECT_EQ(read(), c.keyed) << "by colour";
    fill();
    mManager->makeColorKeyTexture(texture.get(), core::position2d<s32>(2, 0));
    EXPECT_EQ(read(), c.keyed) << "by the texel at (2, 0)";
    EXPECT_FALSE(texture->isLocked());
    EXPECT_EQ(log->count("Error: Unsupported texture color format for making color key channel.", ELL_ERROR), 0);
  }
}

TEST_F(TextureManagerTest, NamesAreFoundExactlyAsRegistered) {
  // The names differ only in case, a trailing space, their length or the direction of a slash, so
  // a lookup that folds or trims names would find the wrong holder.
  const char* names[] = {"wall", "Wall", "wall ", "walls", "w", "textures/wall.tga", "textures\\wall.tga"};
  std::vector<ITexturePtr> held;
  for (const char* name : names) {
    held.push_back(mManager->addTexture(2, 2, name, 13, false));
    ASSERT_TRUE(held.back()) << name;
    EXPECT_EQ(held.back()->getName(), name);
  }
  for (size_t i = 0; i < held.size(); ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(held[i]->getID(), i);
    EXPECT_EQ(mManager->getTextureId(names[i]), i);
    EXPECT_EQ(mManager->getTexture(names[i]), held[i]);
  }
  // Near misses of registered names: another case, a shorter prefix, an added space. None may be
  // matched to its neighbour.
  for (const char* unknown : {"WALL", "wal", "walls ", "", "textures/WALL.tga"}) {
    SCOPED_TRACE(unknown);
    EXPECT_EQ(mManager->getTextureId(unknown), ITexture::INVALID_ID);
    EXPECT_EQ(mManager->getTexture(unknown), nullptr);
  }

  // A taken name gets the next free one; the first holder keeps it.
  ITexturePtr other = mManager->addTexture(2, 2, "walls", 13, false);
  ASSERT_TRUE(other);
  EXPECT_EQ(other->getName(), "wallsA");
  // Index 3 is "walls", the holder from the first loop.
  EXPECT_EQ(mManager->getTexture("walls"), held[3]);

  // A removed name is free again, and the lowest free id goes with it.
  ASSERT_TRUE(mManager->removeTexture(held[3].get()));
  // The name is gone at once, although held[3] still keeps the texture object alive.
  EXPECT_EQ(mManager->getTextureId("walls"), ITexture::INVALID_ID);
  EXPECT_EQ(mManager->getTexture("wall"), held[0]);
  ITexturePtr again = mManager->addTexture(2, 2, "walls", 13, false);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->getName(), "walls");
  // Ids 0 to 6 went to the list and 7 to wallsA, so 3 is the only gap and is filled before the
  // table grows.
  EXPECT_EQ(again->getID(), 3u);
  EXPECT_EQ(mManager->getTextureId("walls"), 3u);
}

TEST_F(TextureManagerTest, DroppingLastOutsideReferenceFreesTextureAndId) {
  // Static because a local class cannot use its function's automatic variables. It keeps its value
  // between runs in one process, hence the reset below.
  static std::atomic<int> destroyed{0};
  struct CCountedTexture : CNullTexture {
    using CNullTexture::CNullTexture;
    ~CCountedTexture() override { ++destroyed; }
  };
  destroyed = 0;
  // Takes id 0, so the counted texture gets an id that is not the first one.
  ITexturePtr keep = mManager->addTexture(2, 2, "keep", 13, false);
  STextureDesc desc;
  ITexturePtr texture = new CCountedTexture("gone", mDriver.get(), desc);
  const u16 id = mManager->registerTexture(texture, "gone.tga", nullptr);
  ASSERT_NE(id, ITexture::INVALID_ID);
  // One reference is the test's and one the table's. The table's own does not count as use: when
  // it is the only one left, the texture goes.
  EXPECT_EQ(texture->getReferenceCount(), 2);
  EXPECT_EQ(mManager->getTextureFileName(id), "gone.tga");

  // A plain pointer lets the test look at the texture without adding a reference, which would
  // change what is being counted.
  ITexture* raw = texture.get();
  ITexturePtr second = texture;
  texture = nullptr;
  EXPECT_EQ(destroyed, 0) << "another outside reference remains";
  EXPECT_EQ(raw->getID(), id);
  second = nullptr;
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(mManager->getTexture("gone"), nullptr);
  EXPECT_EQ(mManager->getTextureId("gone"), ITexture::INVALID_ID);
  ITexturePtr next = mManager->addTexture(2, 2, "next", 13, false);
  // The freed id is given out again, which shows that the slot was released and not just the name.
  EXPECT_EQ(next->getID(), id);
}

// A texture's stored path changes when it is loaded again from another file;
// a thread that asks for the path meanwhile gets one whole path.
TEST_F(TextureManagerTest, FileNameAskedWhileAnotherThreadChangesItIsWhole) {
  // Longer than any short-string buffer, so that each change reallocates.
  const std::string first = "textures/first/rock-diffuse.tga";
  const std::string second = "textures/second/and-longer/rock-diffuse.tga";
  ITexturePtr texture = mManager->addTexture(2, 2, "rock", 13, false);
  ASSERT_TRUE(texture);
  const u16 id = texture->getID();
  mManager->registerTexture(texture, first.c_str(), texture);
  // What the manager hands out stays the path asked for after the entry
  // changed on another thread.
  const auto before = mManager->getTextureFileName(id);
  // Joining at once makes this part free of timing: the change is complete before the earlier
  // answer is looked at, and only its lifetime is tested.
  std::thread([&] { mManager->registerTexture(texture, second.c_str(), texture); }).join();
  EXPECT_EQ(std::string_view(before), first);
  EXPECT_EQ(mManager->getTextureFileName(id), second);

  std::atomic<bool> done{false};
  std::thread loader([&] {
    // Even rounds store the second path and odd rounds the first. Their lengths differ, so a
    // half-made change would show as a path equal to neither.
    for (int i = 0; i < 4000; ++i) mManager->registerTexture(texture, (i % 2 ? first : second).c_str(), texture);
    done = true;
  });
  int mixed = 0;
  int asked = 0;
  // The second condition guarantees one question even if the loader is done before this thread
  // gets going.
  while (!done || asked == 0) {
    const std::string path = mManager->getTextureFileName(id);
    if (path != first && path != second) ++mixed;
    ++asked;
  }
  loader.join();
  EXPECT_EQ(mixed, 0) << "of " << asked;
}

TEST_F(TextureManagerTest, ReleaseHandsTheHoldersReferenceBack) {
  struct Case {
    const char* name;
    bool otherHolder;
    bool registered;
    bool stillInTable;
  };
  const Case cases[] = {
      // The holder was the last user besides the table: the texture leaves it.
      {"last holder", false, true, false},
      // Someone else still holds it: it stays registered.
      {"shared", true, true, true},
      // A texture the manager never registered is only let go.
      {"unregistered", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An unregistered texture is made directly, without the manager, and so is in no table when it
    // is released.
    STextureDesc desc;
    ITexturePtr holder = c.registered ? mManager->addTexture(2, 2, "held", 13, false)
                                      : ITexturePtr(new CNullTexture("held", mDriver.get(), desc));
    ASSERT_TRUE(holder);
    ITexturePtr other = c.otherHolder ? holder : nullptr;
    mManager->releaseTexture(holder);
    // The pointer is passed by reference and comes back empty, so the holder cannot go on using a
    // texture it has given up.
    EXPECT_EQ(holder, nullptr);
    EXPECT_EQ(mManager->getTexture("held") != nullptr, c.stillInTable);
    // The second holder lets go only after the lookup above, which depends on it in the shared
    // case.
    other = nullptr;
    mManager->removeAll();
  }
  // An empty pointer changes nothing.
  ITexturePtr none;
  mManager->releaseTexture(none);
  EXPECT_EQ(none, nullptr);
}

TEST_F(TextureManagerTest, LoadsTgaFilesAndCachesThem) {
  struct Case {
    const char* file;
    u8 bits;
    bool rle;
  };
  const Case cases[] = {{"plain.tga", 32, false}, {"packed.tga", 32, true}, {"rgb.tga", 24, false}};
  for (const Case& c : cases) {
    std::vector<u8> source = kManagerTexels;
    // The last texel has alpha 128, which 24 bits per texel cannot carry.
    if (c.bits == 24) source[15] = 255;  // 24-bit files are opaque
    const std::string file = writeTexture(c.file, makeTGA(2, 2, source, c.bits, c.rle));
    ITexturePtr texture = mManager->getTexture(file.c_str(), nullptr);
    ASSERT_TRUE(texture) << c.file;
    EXPECT_EQ(texture->getName(), file);
    EXPECT_EQ(texture->getWidth(), 2);
    // The texture keeps the file's layout: blue, green, red (and alpha) bytes.
    std::vector<u8> stored = source;
    // Three of each four bytes remain, so the 16 bytes of the source become 12 in the texture.
    if (c.bits == 24) {
      stored.clear();
      for (size_t i = 0; i < source.size(); i += 4) stored.insert(stored.end(), source.begin() + i, source.begin() + i + 3);
    }
    // A 24-bit file gives format 12 and a 32-bit one format 14, packed or not.
    EXPECT_EQ(texture->getPixelFormat(), c.bits == 24 ? 12u : 14u) << c.file;
    EXPECT_EQ(managedTexelsOf(texture.get()), stored) << c.file;
    EXPECT_TRUE(texture->isBound()) << "committed after loading (option 0x002)";
    EXPECT_EQ(mManager->getTextureFileName(texture->getID()), file);
    // The second request is a cache hit: the file is not opened again.
    stdfs::remove(file);
    EXPECT_EQ(mManager->getTexture(file.c_str(), nullptr), texture);
  }
}

TEST_F(TextureManagerTest, TexturesAreNamedByTheirPathUnlessAnOptionOrANameSaysOtherwise) {
  const std::string file = writeTexture("named.tga", makeTGA(2, 2, kManagerTexels, 32, false));
  // Names the same file with a "." folder in the middle, so the path as given and the folded one
  // differ as text.
  const std::string dotted = (mDir.path() / "." / "named.tga").string();
  struct Case {
    const char* what;
    u32 option;
    const char* name;
    std::string expected;
  };
  // With the file name option the result is still the dotted path, as the file was opened under
  // it. Only the resolved path option folds it, and a name given by the caller goes before both.
  const Case cases[] = {
      {"no option: the path as given", 0, nullptr, dotted},
      {"no option, empty name: the path as given", 0, "", dotted},
      {"file name option: the opened file's name", ETMO_NAME_FILE_NAME, nullptr, dotted},
      {"resolved path option: the folded absolute path", ETMO_NAME_RESOLVED_PATH, nullptr, file},
      {"a given name wins over the option", ETMO_NAME_RESOLVED_PATH, "custom", "custom"},
      {"a given name wins", 0, "custom", "custom"},
  };
  const u32 options = mManager->getOptions();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both naming bits are cleared before one is set, so a case does not inherit the option of the
    // one before.
    mManager->setOptions((options & ~(ETMO_NAME_FILE_NAME | ETMO_NAME_RESOLVED_PATH)) | c.option);
    ITexturePtr texture = mManager->getTexture(dotted.c_str(), c.name);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->getName(), c.expected);
    EXPECT_EQ(mManager->getTexture(c.expected.c_str()), texture);
    EXPECT_EQ(managedTexelsOf(texture.get()), kManagerTexels);
    // The same request again finds the texture under that name.
    EXPECT_EQ(mManager->getTexture(dotted.c_str(), c.name), texture);
    // The test's own reference goes first, then the table is emptied, so the next case loads the
    // file anew under its own naming rule.
    texture = nullptr;
    mManager->removeAll();
  }
  mManager->setOptions(options);
}

TEST_F(TextureManagerTest, FlagsAreSetAndClearedOneMaskAtATime) {
  struct Step {
    u32 bits;
    bool on;
    u32 options;  // the word after the step
  };
  // From the fresh word 0x42 (commit on load, mipmaps from files).
  const Step steps[] = {
      {ETMO_NAME_FILE_NAME, true, 0x4A},  {ETMO_NAME_FILE_NAME, true, 0x4A}, {0x2, false, 0x48},
      {0x300, true, 0x348},               {0x108, false, 0x240},            {0, true, 0x240},
  };
  ASSERT_EQ(mManager->getOptions(), 0x42u);
  for (const Step& step : steps) {
    mManager->setFlag(step.bits, step.on);
    EXPECT_EQ(mManager->getOptions(), step.options) << std::hex << step.bits << (step.on ? " on" : " off");
  }
  mManager->setResolveNamesThroughFileSystem(true);
  // The setter switches the same bit 0x8 as the file name option and leaves the others as they
  // are.
  EXPECT_EQ(mManager->getOptions(), 0x248u);
  mManager->setResolveNamesThroughFileSystem(false);
  EXPECT_EQ(mManager->getOptions(), 0x240u);
}

TEST_F(TextureManagerTest, ContentTestWinsOverExtension) {
  // The extension belongs to another image format while the bytes are a TGA, so a choice made by
  // the name alone would go wrong.
  const std::string file = writeTexture("really-a-tga.png", makeTGA(2, 2, kManagerTexels));
  ITexturePtr texture = mManager->getTexture(file.c_str(), "named");
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->getName(), "named");
  EXPECT_EQ(managedTexelsOf(texture.get()), kManagerTexels);
}

TEST_F(TextureManagerTest, MissingOrCorruptFilesGiveNoTextureAndALogLine) {
  std::string truncatedRle = makeTGA(2, 2, kManagerTexels, 32, true, false);
  // Cuts into the last packet. The header does not tell how long packed data is, so this file
  // passes the header step and fails while its data is read.
  truncatedRle.resize(truncatedRle.size() - 3);
  std::string zeroWidth = makeTGA(2, 2, kManagerTexels);
  // In a TGA header byte 2 is the image type, bytes 12 and 13 are the width and 14 and 15 the
  // height, low byte first. Clearing byte 12 turns the width from 2 to 0.
  zeroWidth[12] = 0;
  std::string badType = makeTGA(2, 2, kManagerTexels);
  badType[2] = 7;
  std::string shortData = makeTGA(2, 2, kManagerTexels, 32, false, false);
  // 18 bytes of header leave 12 for four texels of 4 bytes, which need 16. Unpacked data has a
  // known length, so the header step can refuse the file.
  shortData.resize(30);
  // 16384 x 16384 texels claimed by a file of a few bytes.
  std::string huge = makeTGA(2, 2, kManagerTexels, 32, true);
  // The high bytes of 0x40 make both sides 0x4000 = 16384. At 4 bytes a texel that is 1 GiB, which
  // must be refused before it is allocated.
  huge[12] = huge[14] = 0;
  huge[13] = huge[15] = 0x40;
  struct Case {
    const char* file;
    std::string bytes;
    const char* line;  // the first error line, with %s the file's name
  };
  const Case cases[] = {
      {"truncated-rle.tga", truncatedRle, "loading %s: failed to load data"},
      {"zero-width.tga", zeroWidth, "loading %s: corrupt header"},
      {"bad-type.tga", badType, "loading %s: corrupt header"},
      {"short-data.tga", shortData, "loading %s: corrupt header"},  // more texels than the file holds
      {"huge.tga", huge, "loading %s: corrupt header"},
      {"header-only.tga", std::string(10, '\x02'), "loading %s: corrupt header"},
      {"text.bin", "not an image at all", "loading %s: no available loader"},
  };
  for (const Case& c : cases) {
    ScopedLogCapture log;
    const std::string file = writeTexture(c.file, c.bytes);
    EXPECT_EQ(mManager->getTexture(file.c_str(), nullptr), nullptr) << c.file;
    std::string expected = c.line;
    expected.replace(expected.find("%s"), 2, file);
    EXPECT_EQ(log->count(expected, ELL_ERROR), 1) << c.file;
    // The cause is logged first and this general line follows it, so a failed load leaves two
    // errors.
    EXPECT_EQ(log->count("Could not load texture: " + file, ELL_ERROR), 1) << c.file;
    // A failed load must not keep its name in the table, or later requests would be answered with
    // a broken entry.
    EXPECT_EQ(mManager->getTextureId(file.c_str()), ITexture::INVALID_ID);
  }
  ScopedLogCapture log;
  // No file is written under this name, so the request fails before a loader is chosen and logs a
  // different line.
  const std::string missing = path("missing.tga");
  EXPECT_EQ(mManager->getTexture(missing.c_str(), nullptr), nullptr);
  EXPECT_EQ(log->count("Could not find texture file", missing, ELL_ERROR), 1);
  // What a caller draws in place of the missing texture.
  ITexturePtr fallback = mManager->getDefaultTexture(0, ETT_2D);
  ASSERT_TRUE(fallback);
  EXPECT_EQ(fallback->getName(), "orvane::texture-not-found-2d");
}

TEST_F(TextureManagerTest, DeferredTextureLoadsAtFirstCommit) {
  mManager->setOptions(mManager->getOptions() | ETMO_DEFER_DATA);
  const std::string file = writeTexture("deferred.tga", makeTGA(2, 2, kManagerTexels));
  ITexturePtr texture = mManager->getTexture(file.c_str(), nullptr);
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->getClientData(), nullptr);
  // With the option set, getTexture leaves the texels out and marks the texture. The commit below
  // sees the mark, reads the file from the stored source path and clears it.
  EXPECT_TRUE(texture->getDirtyFlags() & ETDF_LOAD_BEFORE_UPLOAD);
  EXPECT_EQ(texture->getSourcePath(), file);
  EXPECT_TRUE(texture->commit(1, 0));
  EXPECT_FALSE(texture->getDirtyFlags() & ETDF_LOAD_BEFORE_UPLOAD);
  EXPECT_EQ(managedTexelsOf(texture.get()), kManagerTexels);
}

// One worker serving a task queue, as the engine device runs it.
class WorkerTextureTest : public TextureManagerTest {
 protected:
  void SetUp() override {
    // The base goes first, as it creates the manager that the worker is to serve.
    TextureManagerTest::SetUp();
    mWorker.serve(mManager);
  }
  void TearDown() override {
    // The worker is destroyed before the base's members, so the manager must give up its queue
    // here, while the queue exists.
    mManager->setTaskQueue(nullptr, 0);
    TextureManagerTest::TearDown();
  }

  test::STestWorker mWorker;
};

TEST_F(WorkerTextureTest, ProxyRequestLoadsDeferredDataOnTheWorker) {
  ScopedLogCapture log;
  mManager->setOptions(mManager->getOptions() | ETMO_DEFER_DATA);
  const std::string file = writeTexture("streamed.tga", makeTGA(2, 2, kManagerTexels));
  ITexturePtr texture = mManager->getTexture(file.c_str(), nullptr);
  ASSERT_TRUE(texture);
  // This texture has no smaller levels to show in the meantime, so the request yields null while
  // the worker loads the data.
  EXPECT_EQ(mManager->getProxyTexture(texture.get()), nullptr) << "nothing resident to draw yet";
  // Waits on the flag and not on the data, which the worker may still be writing.
  ASSERT_TRUE(test::waitFor([&] { return !(texture->getDirtyFlags() & ETDF_LOADING_PENDING); }));
  EXPECT_EQ(managedTexelsOf(texture.get()), kManagerTexels);
  EXPECT_TRUE(texture->getFlags() & ETF_RESIDENT);
  // Once loaded, the texture stands for itself.
  EXPECT_EQ(mManager->getProxyTexture(texture.get()), texture);
  EXPECT_EQ(log->count("- TASK: creating loading task for texture: " + file, ELL_DEBUG), 1);
  EXPECT_EQ(log->count("- TASK: loading texture: " + file, ELL_DEBUG), 1);
}

TEST_F(WorkerTextureTest, WorkerAndRenderThreadShareTexturesWithoutRaces) {
  const std::string file = writeTexture("shared.tga", makeTGA(2, 2, kManagerTexels));
  std::atomic<int> sameObject{0};
  std::atomic<int> finished{0};
  constexpr int kTasks = 16;
  // Held through the whole test, so the texture cannot leave the table between two requests.
  // Without it the file could be loaded again as another object and the comparisons would fail.
  ITexturePtr mine = mManager->getTexture(file.c_str(), nullptr);
  ASSERT_TRUE(mine);
  ITexture* expected = mine.get();
  for (int i = 0; i < kTasks; ++i) {
    // The loop counter is captured by value because it moves on before the task runs. The rest is
    // captured by reference and has to stay alive until the last task has finished.
    auto* task = new tbx::Task(
        [&, i] {
          // Fetch, use and drop on the worker while the render thread does the same.
          ITexturePtr texture = mManager->getTexture(file.c_str(), nullptr);
          sameObject += texture.get() == expected;
          ITexturePtr scratch =
              mManager->addTexture(1, 1, ("scratch" + std::to_string(i)).c_str(), 13, false);
          scratch = nullptr;
          ++finished;
        },
        true);
    mWorker.Queue.Push(task, true);
    ITexturePtr again = mManager->getTexture(file.c_str(), nullptr);
    EXPECT_EQ(again.get(), expected);
    // Dropped at the end of each round, so the name is free again and the table does not fill with
    // localA, localB and so on.
    ITexturePtr local = mManager->addTexture(1, 1, "local", 13, false);
  }
  // A task raises finished after sameObject, so once all 16 have reported, the other count is
  // complete too.
  ASSERT_TRUE(test::waitFor([&] { return finished.load() == kTasks; }));
  EXPECT_EQ(sameObject.load(), kTasks);
  // Every scratch and local texture left the manager with its last reference.
  EXPECT_EQ(mManager->getTextureId("scratch0"), ITexture::INVALID_ID);
  EXPECT_EQ(mManager->getTextureId("local"), ITexture::INVALID_ID);
  EXPECT_EQ(mine->getID(), 0u);
}

TEST_F(TextureManagerTest, ModifiedFileReloadsTextureInPlace) {
  const std::string file = writeTexture("watched.tga", makeTGA(2, 2, kManagerTexels));
  ITexturePtr texture = mManager->getTexture(file.c_str(), nullptr);
  ASSERT_TRUE(texture);
  const tbx::WatchId watch = mManager->getWatchId(texture->getID());
  ASSERT_NE(watch, tbx::WatchInvalid);

  std::vector<u8> changed(kManagerTexels.rbegin(), kManagerTexels.rend());
  writeFile(mDir.path() / "watched.tga", makeTGA(2, 2, changed));
  // The actions are handed to the manager directly, so the test does not depend on when the system
  // reports a changed file.
  mManager->handleFileAction(watch, mDir.path().string(), "watched.tga", tbx::WatchActionDeleted);
  EXPECT_EQ(managedTexelsOf(texture.get()), kManagerTexels) << "a deletion changes nothing";
  mManager->handleFileAction(watch, mDir.path().string(), "watched.tga", tbx::WatchActionModified);
  EXPECT_EQ(managedTexelsOf(texture.get()), changed);
  EXPECT_EQ(mManager->getTexture(file.c_str(), nullptr), texture);

  // 4 x 1 has as many texels as 2 x 2, so only the shape changes and comparing data sizes would
  // not notice it.
  writeFile(mDir.path() / "watched.tga", makeTGA(4, 1, std::vector<u8>(16, 9)));
  // The watch is asked for again instead of using the first id, so this holds even if the reload
  // has replaced it.
  mManager->handleFileAction(mManager->getWatchId(texture->getID()), mDir.path().string(), "watched.tga",
                             tbx::WatchActionModified);
  EXPECT_EQ(texture->getWidth(), 4) << "a new size re-initialises the same object";
  EXPECT_EQ(managedTexelsOf(texture.get()), std::vector<u8>(16, 9));
}

// A reload that fails leaves the texture in place with zero texels, its
// earlier ones gone with the storage the reload started from.
TEST_F(TextureManagerTest, FailedReloadLeavesZeroTexels) {
  const std::string file = writeTexture("reloaded.tga", makeTGA(2, 2, kManagerTexels));
  ITexturePtr texture = mManager->getTexture(file.c_str(), nullptr);
  ASSERT_TRUE(texture);
  // The header still claims 2 x 2 and passes, so the reload has begun by the time the data fails.
  // That is why the width stays 2 while the texels are lost.
  std::string truncatedRle = makeTGA(2, 2, kManagerTexels, 32, true, false);
  truncatedRle.resize(truncatedRle.size() - 3);
  writeFile(mDir.path() / "reloaded.tga", truncatedRle);
  ScopedLogCapture log;
  mManager->handleFileAction(mManager->getWatchId(texture->getID()), mDir.path().string(), "reloaded.tga",
                             tbx::WatchActionModified);
  EXPECT_EQ(log->count("loading " + file + ": failed to load data", ELL_ERROR), 1);
  // The failed reload does not remove the entry: the same object is still found under its name.
  EXPECT_EQ(mManager->getTexture(file.c_str(), nullptr), texture);
  EXPECT_EQ(texture->getWidth(), 2);
  EXPECT_EQ(managedTexelsOf(texture.get()), std::vector<u8>(kManagerTexels.size(), 0));
}

TEST_F(TextureManagerTest, RemovingTextureReleasesItsWatch) {
  const std::string file = writeTexture("w.tga", makeTGA(2, 2, kManagerTexels));
  ITexturePtr texture = mManager->getTexture(file.c_str(), nullptr);
  ASSERT_TRUE(texture);
  // Noted before the texture goes, since the watch can then only be looked up by number.
  const u16 id = texture->getID();
  EXPECT_NE(mManager->getWatchId(id), tbx::WatchInvalid);
  // Drops the last outside reference, which takes the texture out of the table and its watch with
  // it.
  texture = nullptr;
  EXPECT_EQ(mManager->getTexture(file.c_str()), nullptr);
  EXPECT_EQ(mManager->getWatchId(id), tbx::WatchInvalid);
}

}  // namespace
}  // namespace orvane::video
