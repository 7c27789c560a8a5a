// Texture behaviour on the null driver: mipmap counts and level sizes, wrap
// rules, filters, locking, client data sizes, the upload protocol,
// re-initialisation and the names of the texture enumerations.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "orvane/io/CAttributes.h"
#include "orvane/os.h"
#include "orvane/video/CNullTexture.h"
#include "orvane/video/IRenderTarget.h"
#include "orvane/video/ITexturePolicy.h"
#include "textureTestSupport.h"

namespace orvane::video {
namespace {

using test::CTextureTestDriver;
using test::ScopedLogCapture;

// Builds textures on a null driver and checks what their calls return, which flags they leave set
// and what they log. A test makes a driver with the features it wants, then a descriptor, then a
// texture from both. The features have to be set first, since a texture settles its mipmap count
// and wrap modes while it is constructed. The driver is declared before its textures, so it is
// destroyed after them. Format 13, the default here, is reported as A8R8G8B8 at four bytes a
// texel, which the expected byte counts rest on. The last two tests turn to the default policy and
// the memory pool.
STextureDesc makeDesc(u32 type, u32 width, u32 height, bool mipmaps, u32 format = 13) {
  STextureDesc desc;
  desc.Type = type;
  desc.Width = width;
  desc.Height = height;
  desc.HasMipmaps = mipmaps;
  desc.PixelFormat = format;
  return desc;
}

// Returns a driver with the listed feature bits already on, so a texture made from it sees them at
// construction. Callers must keep the returned pointer, because textures are handed only
// driver.get().
boost::intrusive_ptr<CTextureTestDriver> makeDriver(std::initializer_list<u32> features = {}) {
  boost::intrusive_ptr<CTextureTestDriver> driver(new CTextureTestDriver);
  driver->setFeatures(features);
  return driver;
}

// A full chain halves the larger side down to 1: 256 gives 9 levels, and 100 gives 100, 50, 25,
// 12, 6, 3, 1, so 7. Without the NPOT feature the 100 x 100 texture falls back to one level and
// logs one error.
TEST(Texture, MipmapCountFollowsSizeAndDriverSupport) {
  struct Case {
    u32 width, height;
    bool npotMipmaps;
    u32 levels;
    size_t errors;
  };
  const Case cases[] = {
      {1, 1, false, 1, 0}, {256, 64, false, 9, 0}, {100, 100, false, 1, 1}, {100, 100, true, 7, 0}};
  for (const Case& c : cases) {
    // A new capture for each case, opened before the texture exists, because the error is logged
    // during construction and counts must not carry over between cases.
    ScopedLogCapture log;
    auto driver = c.npotMipmaps ? makeDriver({ETDFB_NPOT_MIPMAPS}) : makeDriver();
    ITexturePtr texture = new CNullTexture("t", driver.get(), makeDesc(ETT_2D, c.width, c.height, true));
    EXPECT_EQ(texture->getMipmapCount(), c.levels) << c.width << "x" << c.height;
    // The maximum LOD is the index of the last level, so a single-level texture reports 0.
    EXPECT_EQ(texture->getMaxLOD(), static_cast<f32>(c.levels - 1));
    EXPECT_EQ(
        log->count("initializing texture t: disabling mipmaps because driver does not support NPOT mipmaps",
                   ELL_ERROR),
        c.errors);
  }
}

TEST(Texture, LevelSizesHalveDownToOnePixel) {
  auto driver = makeDriver();
  ITexturePtr texture = new CNullTexture("t", driver.get(), makeDesc(ETT_2D, 256, 64, true));
  ASSERT_EQ(texture->getMipmapCount(), 9u);
  EXPECT_EQ(getTextureLevelSize(*texture, 0), core::dimension2du(256, 64));
  // Each side is shifted by the level: 256 >> 6 is 4 and 64 >> 6 is 1.
  EXPECT_EQ(getTextureLevelSize(*texture, 6), core::dimension2du(4, 1));
  // 64 >> 8 would be 0, so the shorter side is held at 1 while the longer one finishes halving.
  EXPECT_EQ(getTextureLevelSize(*texture, 8), core::dimension2du(1, 1));
}

// Walks the table until its null entry. The table carries no length, so one without that entry
// would be read past its end.
std::vector<std::string> textureNamesOf(const char* const* table) {
  std::vector<std::string> names;
  for (; *table; ++table) names.push_back(*table);
  return names;
}

TEST(Texture, EnumerationNameListsEndWithNull) {
  using Names = std::vector<std::string>;
  EXPECT_EQ(textureNamesOf(getTextureTypeNames()),
            Names({"1D", "2D", "3D", "Cube Map", "Rectangle", "Shadow 2D", "Shadow Cube", "Projection"}));
  EXPECT_EQ(textureNamesOf(getTextureLayoutNames()),
            Names({"Linear", "Linear Uniform Pitch", "Tiled 32", "Swizzled", "PSP2 Raw"}));
  EXPECT_STREQ(getTextureLayoutNames()[4], "PSP2 Raw");
  // Index 4 holds the last of the five names, so the terminator must sit at index 5.
  EXPECT_EQ(getTextureLayoutNames()[5], nullptr);
  // The positive faces are spelt with "Position".
  EXPECT_EQ(textureNamesOf(getCubeMapFaceNames()),
            Names({"Position X", "Negative X", "Position Y", "Negative Y", "Position Z", "Negative Z"}));
  EXPECT_STREQ(getCubeFaceName(4), getCubeMapFaceNames()[4]);
  EXPECT_EQ(textureNamesOf(getTextureFilterNames()),
            Names({"Nearest", "Linear", "Nearest Mipmap Nearest", "Linear Mipmap Nearest",
                   "Nearest Mipmap Linear", "Linear Mipmap Linear"}));
  EXPECT_EQ(textureNamesOf(getTextureWrapNames()),
            Names({"Repeat", "Clamp", "Clamp to Edge", "Clamp to Border", "Mirror"}));
}

// A refused mode is replaced by clamp to edge and logged, not reported to the caller, so each
// check reads the mode back with getWrap.
TEST(Texture, WrapModesFollowDriverRules) {
  {
    ScopedLogCapture log;
    auto driver = makeDriver();
    ITexturePtr npot = new CNullTexture("npot", driver.get(), makeDesc(ETT_2D, 100, 60, false));
    for (u32 axis = 0; axis < 3; ++axis) EXPECT_EQ(npot->getWrap(axis), ETC_CLAMP_TO_EDGE);
    // Construction asks for Repeat on each of the three axes, and a 100 x 60 texture is refused it
    // every time, hence three lines.
    EXPECT_EQ(log->count("set wrap mode Repeat failed", ELL_INFORMATION), 3);
    // Drops the construction messages so that the next count covers the setWrap call alone.
    log->clear();
    npot->setWrap(ETWA_S, ETC_MIRROR);
    EXPECT_EQ(npot->getWrap(ETWA_S), ETC_CLAMP_TO_EDGE);
    EXPECT_EQ(log->count("set wrap mode Mirror failed", ELL_INFORMATION), 1);
  }
  auto driver = makeDriver();
  ITexturePtr pot = new CNullTexture("pot", driver.get(), makeDesc(ETT_2D, 64, 32, false));
  for (u32 axis = 0; axis < 3; ++axis) EXPECT_EQ(pot->getWrap(axis), ETC_REPEAT);
  EXPECT_TRUE(pot->getDirtyFlags() & ETDF_WRAP_T);
  // The cube map gets clamp to edge although 16 x 16 is a power of two; here the texture type
  // decides, not the size.
  ITexturePtr cube = new CNullTexture("cube", driver.get(), makeDesc(ETT_CUBE_MAP, 16, 16, false));
  for (u32 axis = 0; axis < 3; ++axis) EXPECT_EQ(cube->getWrap(axis), ETC_CLAMP_TO_EDGE);
  // One mode for all three axes.
  pot->setWrap(ETC_CLAMP);
  for (u32 axis = 0; axis < 3; ++axis) EXPECT_EQ(pot->getWrap(axis), ETC_CLAMP) << axis;
}

TEST(Texture, MipmapFilterIgnoredOnSingleLevelTexture) {
  auto driver = makeDriver();
  ITexturePtr texture = new CNullTexture("t", driver.get(), makeDesc(ETT_2D, 8, 8, false));
  // Cleared by hand so that the flag can show whether the next setMinFilter call changed anything.
  texture->setDirtyFlags(ETDF_MIN_FILTER, false);
  // With one level there is nothing to blend between, so the request leaves the filter at Linear
  // and the dirty flag clear. The plain Nearest filter below is accepted and sets the flag.
  texture->setMinFilter(ETFT_LINEAR_MIPMAP_LINEAR);
  EXPECT_EQ(texture->getMinFilter(), ETFT_LINEAR);
  EXPECT_FALSE(texture->getDirtyFlags() & ETDF_MIN_FILTER);
  texture->setMinFilter(ETFT_NEAREST);
  EXPECT_EQ(texture->getMinFilter(), ETFT_NEAREST);
  EXPECT_TRUE(texture->getDirtyFlags() & ETDF_MIN_FILTER);
}

// A lock is tied to one face and level. Asking for the same pair again raises the nesting count
// and returns the same address, while another face is refused until the lock is fully released.
TEST(Texture, NestedLockOfSameFaceAndLevelReturnsSamePointer) {
  auto driver = makeDriver();
  ITexturePtr cube = new CNullTexture("cube", driver.get(), makeDesc(ETT_CUBE_MAP, 8, 8, true));
  void* first = cube->lock(1, 2, 1);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, cube->getClientData(2, 1));
  EXPECT_EQ(cube->lock(1, 2, 1), first);
  EXPECT_EQ(cube->getLockNesting(), 2u);
  // The refused lock must not add to the nesting count: the two unlock calls below are enough to
  // free the texture.
  EXPECT_EQ(cube->lock(1, 3, 1), nullptr);
  EXPECT_TRUE(cube->isFaceLevelDirty(2, 1));
  cube->unlock();
  EXPECT_TRUE(cube->isLocked());
  cube->unlock();
  EXPECT_FALSE(cube->isLocked());
  EXPECT_FALSE(cube->getFlags() & ETF_LEVEL0_LOCKED);
}

// Each face starts on a multiple of 128 bytes, so 1000 bytes take a 1024 byte step. The last face
// is not padded, which makes the total 5 * 1024 + 1000 = 6120.
TEST(Texture, CubeDataSizeAlignsFacesTo128Bytes) {
  auto driver = makeDriver();
  // L8: one byte a texel, so one face of 1000 x 1 is 1000 bytes.
  ITexturePtr cube = new CNullTexture("cube", driver.get(), makeDesc(ETT_CUBE_MAP, 1000, 1, false, 0));
  EXPECT_EQ(cube->getFaceDataSize(), 1000u);
  EXPECT_EQ(cube->getDataSize(), 6120u);
  // Locking face 0 yields the start of the client data, from which the offset of face 1 is
  // measured.
  auto* base = static_cast<u8*>(cube->lock(1, 0, 0));
  cube->unlock();
  EXPECT_EQ(static_cast<u8*>(cube->getClientData(1, 0)) - base, 1024);
}

// The driver does offer mipmap generation, but that does not cover the compressed format. Levels 1
// to 4 could never be filled, so the texture drops from five levels to one and its minifying
// filter becomes Nearest.
TEST(Texture, LevelZeroOnlyCompressedDataWithoutGenerationDropsMipmaps) {
  ScopedLogCapture log;
  auto driver = makeDriver({ETDFB_MIPMAP_GENERATION});
  ITexturePtr texture = new CNullTexture("pvr", driver.get(), makeDesc(ETT_2D, 16, 16, true, 28));
  ASSERT_EQ(texture->getMipmapCount(), 5u);
  // The zeroed buffer is sized for level 0 alone, not for the five-level chain.
  texture->setClientData(new u8[texture->getLevelDataSize(0)](), true, true);
  EXPECT_EQ(texture->getMipmapCount(), 1u);
  EXPECT_EQ(texture->getMinFilter(), ETFT_NEAREST);
  EXPECT_FALSE(texture->getFlags() & ETF_CLIENT_LEVEL0_ONLY);
  EXPECT_EQ(log->count("texture pvr: disabling mipmaps for texture with level 0 only data because compressed "
                       "pixel format mipmap generation is not supported",
                       ELL_ERROR),
            1);
}

// Commit returns true only when it uploads. It needs an unlocked texture that is either unbound or
// changed since the last upload, and skipped calls do not raise the bind count.
TEST(Texture, CommitUploadsOnlyWhatChanged) {
  auto driver = makeDriver();
  boost::intrusive_ptr<CNullTexture> texture =
      new CNullTexture("t", driver.get(), makeDesc(ETT_2D, 4, 4, false));
  // Fills 16 bytes, one row of four texels at four bytes each.
  std::memset(texture->lock(1), 7, 16);
  texture->unlock();
  EXPECT_TRUE(texture->commit(5, 0));
  EXPECT_TRUE(texture->isBound());
  EXPECT_TRUE(texture->getFlags() & ETF_RESIDENT);
  EXPECT_EQ(texture->getLastBindRequest(), 5u);
  EXPECT_FALSE(texture->commit(1, 0)) << "bound and clean: nothing to upload";
  EXPECT_EQ(texture->getBindCount(), 1u);
  // Locking is enough to mark the texture as changed: nothing is written here, yet the commit
  // after the unlock uploads again.
  texture->lock(1);
  EXPECT_FALSE(texture->commit(1, 0)) << "no commit while locked";
  texture->unlock();
  EXPECT_TRUE(texture->commit(1, 0));
  EXPECT_EQ(texture->getBindCount(), 2u);
  texture->releaseVideoData(4, 0);
  EXPECT_FALSE(texture->isBound());
  EXPECT_FALSE(texture->getFlags() & ETF_RESIDENT);
}

// Re-initialising replaces size and levels but keeps anisotropy, wrap modes and id. Mirror
// survives on T because the driver was given the mirror feature. The new 32 x 16 chain has 6
// levels: 32, 16, 8, 4, 2, 1.
TEST(Texture, ReinitializeKeepsSamplingStateTheDriverAllows) {
  auto driver = makeDriver({ETDFB_NPOT_WRAP, ETDFB_MIRROR_WRAP});
  ITexturePtr texture = new CNullTexture("t", driver.get(), makeDesc(ETT_2D, 8, 8, false));
  texture->setAnisotropy(4.f);
  texture->setWrap(ETWA_T, ETC_MIRROR);
  texture->setID(7);
  texture->reinitialize(makeDesc(ETT_2D, 32, 16, true), 13, ETL_LINEAR);
  EXPECT_EQ(texture->getWidth(), 32);
  EXPECT_EQ(texture->getMipmapCount(), 6u);
  EXPECT_EQ(texture->getAnisotropy(), 4.f);
  EXPECT_EQ(texture->getWrap(ETWA_T), ETC_MIRROR);
  EXPECT_EQ(texture->getWrap(ETWA_S), ETC_REPEAT);
  EXPECT_EQ(texture->getID(), 7u);
  // The test picked id 7 itself, so it takes the id back before the texture is destroyed.
  texture->setID(ITexture::INVALID_ID);
}

// The alpha texture must have the same type as its owner, and the channel must lie in 0 to 3. A
// refused call leaves the previous state in place.
TEST(Texture, AlphaTextureNeedsSameTypeAndValidChannel) {
  auto driver = makeDriver();
  ITexturePtr texture = new CNullTexture("t", driver.get(), makeDesc(ETT_2D, 8, 8, false));
  ITexturePtr alpha = new CNullTexture("t-alpha", driver.get(), makeDesc(ETT_2D, 8, 8, false));
  ITexturePtr cube = new CNullTexture("c", driver.get(), makeDesc(ETT_CUBE_MAP, 8, 8, false));
  EXPECT_EQ(texture->getAlphaChannel(), 3u);
  EXPECT_FALSE(texture->setAlphaTexture(cube, 0));
  EXPECT_FALSE(texture->setAlphaTexture(alpha, 4));
  EXPECT_EQ(texture->getAlphaTexture(), nullptr);
  EXPECT_TRUE(texture->setAlphaTexture(alpha, 2));
  EXPECT_EQ(texture->getAlphaChannel(), 2u);
  // Passing null detaches the alpha texture and succeeds. The channel argument is then ignored: it
  // returns to the default 3, not to 1.
  EXPECT_TRUE(texture->setAlphaTexture(nullptr, 1));
  EXPECT_EQ(texture->getAlphaChannel(), 3u);
}

TEST(Texture, WritesItsStateAsAttributes) {
  auto driver = makeDriver();
  ITexturePtr texture = new CNullTexture("shown", driver.get(), makeDesc(ETT_2D, 16, 8, false));
  // Committed first, since the attributes are expected to report the texture as bound.
  texture->commit(1, 0);
  io::CAttributes attributes;
  texture->writeAttributes(attributes);
  EXPECT_EQ(attributes.getAttributeAsString("Name"), "shown");
  EXPECT_STREQ(attributes.getAttributeAsEnumeration("Type"), "2D");
  EXPECT_STREQ(attributes.getAttributeAsEnumeration("Pixel Format"), "A8R8G8B8");
  // Pitch is 16 texels * 4 bytes = 64, and size is 64 * 8 rows = 512.
  EXPECT_EQ(attributes.getAttributeAsInt("Pitch"), 64);
  EXPECT_EQ(attributes.getAttributeAsInt("Size"), 512);
  EXPECT_EQ(attributes.getAttributeAsString("Bind Status"), "bound");
  // The wrap and filter entries lie inside this group, so it has to be opened before they are
  // looked up.
  attributes.beginGroup("Sampling State");
  EXPECT_STREQ(attributes.getAttributeAsEnumeration("Wrap S"), "Repeat");
  EXPECT_STREQ(attributes.getAttributeAsEnumeration("Max Filter"), "Linear");
  attributes.endGroup();
}

// A view keeps no sampling state of its own. Reads and writes go through to the root even from a
// view of a view, while the size stays the view's own.
TEST(Texture, ViewSharesItsRootsState) {
  auto driver = makeDriver();
  ITexturePtr root = new CNullTexture("root", driver.get(), makeDesc(ETT_2D, 16, 16, false));
  root->setAnisotropy(2.f);
  class CSubView : public ITexture {
   public:
    // A 4 x 4 view with stub hooks, because the sharing under test is done by the base class.
    explicit CSubView(const ITexturePtr& parent) : ITexture("sub", parent, 4, 4, 1) {}

   protected:
    bool readBackImpl(u32, u32, u32, void*) override { return false; }
    bool bindImpl(u32, u32) override { return true; }
    bool releaseVideoImpl(u32, u32) override { return false; }
    void* lockImpl(u32, u32, u32) override { return nullptr; }
    void unlockImpl() override {}
    void* getVideoLockData() const override { return nullptr; }
    bool generateMipmapsImpl() override { return false; }
  };
  ITexturePtr sub = new CSubView(root);
  ITexturePtr subOfSub = new CSubView(sub);
  EXPECT_EQ(sub->getAnisotropy(), 2.f);
  EXPECT_EQ(subOfSub->getAnisotropy(), 2.f);
  EXPECT_EQ(sub->getWidth(), 4);
  subOfSub->setAnisotropy(3.f);
  EXPECT_EQ(root->getAnisotropy(), 3.f);
  // Releases the views, the parent view first, to show that the root keeps the value written
  // through them.
  sub = nullptr;
  subOfSub = nullptr;
  EXPECT_EQ(root->getAnisotropy(), 3.f);
}

// The two textures differ in type, size and mipmaps, and level 0 of the cube alone (6 * 64 * 64 *
// 4 = 98304 bytes) exceeds the 1024 byte pool, so equal answers show that none of this matters to
// the policy.
TEST(DefaultTexturePolicy, AnswersTheSameForEveryTexture) {
  auto driver = makeDriver();
  ITexturePtr textures[] = {new CNullTexture("a", driver.get(), makeDesc(ETT_2D, 4, 4, false)),
                            new CNullTexture("b", driver.get(), makeDesc(ETT_CUBE_MAP, 64, 64, true))};
  ITexturePolicyPtr policy = new CDefaultTexturePolicy(new CTextureMemoryPool(1024, nullptr, nullptr));
  for (const ITexturePtr& texture : textures) {
    EXPECT_EQ(policy->getMipmapCountToSkip(texture.get()), 0u);
    EXPECT_FALSE(policy->useOnlyOneMipmap(texture.get()));
    EXPECT_FALSE(policy->useOnlySmallSubstitute(texture.get()));
    EXPECT_FALSE(policy->addToStreamingQueueOnLoad(texture.get()));
    EXPECT_TRUE(policy->useTextureStreaming(texture.get()));
    EXPECT_EQ(policy->getMipmapCountForSubstitute(texture.get()), 2u);
    EXPECT_EQ(policy->getValue(texture.get()), 0u);
    EXPECT_EQ(policy->getCustomSubstitute(texture.get()), nullptr);
  }
}

// The 600 byte pool has room for two textures of 256 bytes; a third would need 768. Adding never
// evicts by itself, so the caller has to use makeRoom first.
TEST(TextureMemoryPool, EvictsLeastRecentlyUsedButNeverTheRecent) {
  auto driver = makeDriver();
  // 8 x 8 A8R8G8B8: 256 bytes each.
  ITexturePtr a = new CNullTexture("a", driver.get(), makeDesc(ETT_2D, 8, 8, false));
  ITexturePtr b = new CNullTexture("b", driver.get(), makeDesc(ETT_2D, 8, 8, false));
  ITexturePtr c = new CNullTexture("c", driver.get(), makeDesc(ETT_2D, 8, 8, false));
  // Declared before the pool, as the textures are, so that it outlives the pool that holds its
  // address as callback context.
  std::vector<ITexture*> notified;
  CTextureMemoryPool pool(
      600,
      [](ITexture* texture, bool, void* context) {
        static_cast<std::vector<ITexture*>*>(context)->push_back(texture);
      },
      &notified);
  ASSERT_TRUE(pool.add(a.get()));
  EXPECT_FALSE(pool.add(a.get())) << "already in the pool";
  // Four ticks put the last use of a outside the 3-tick window that protects recent textures,
  // while b is added at the current tick.
  for (int i = 0; i < 4; ++i) os::tick();
  ASSERT_TRUE(pool.add(b.get()));
  EXPECT_FALSE(pool.add(c.get())) << "no room left";
  pool.setNotify(a.get(), true);
  // 512 of 600 bytes are used, leaving 88. Evicting a brings use down to 256 and frees 344, which
  // is enough, so b stays.
  EXPECT_TRUE(pool.makeRoom(256));
  EXPECT_EQ(notified, std::vector<ITexture*>{a.get()});
  EXPECT_EQ(pool.getUsed(), 256u);
  ASSERT_TRUE(pool.add(c.get()));
  EXPECT_FALSE(pool.makeRoom(256)) << "b and c were used within the last 3 ticks";
  EXPECT_TRUE(pool.remove(b.get()));
  EXPECT_FALSE(pool.remove(b.get()));
}

}  // namespace
}  // namespace orvane::video
