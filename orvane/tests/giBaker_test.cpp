// The global-illumination baker on the null driver: its set-up over GI data
// made in memory (the checks, the textures, targets and global parameters,
// the normalisation cube, the tile and block tables, the reset), and the
// probe lighting of a box.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "assertCapture.h"
#include "builtinProgramSupport.h"
#include "giBakerEffects.h"
#include "glWindowSupport.h"
#include "logCapture.h"
#include "orvane/collada/CColladaResFileManager.h"
#include "orvane/io/CTbxFileSystem.h"
#include "orvane/scene/CGIBaker.h"
#include "orvane/video/CGlobalMaterialParameterManager.h"
#include "orvane/video/CNullDriver.h"
#include "orvane/video/CTextureManager.h"
#include "support/giDataWriter.h"
#include "testSupport.h"
#include "video/texturePixelFormat.h"

namespace orvane::test {
namespace {

using core::aabbox3df;
using core::vector3df;
using scene::CGIBaker;
using scene::SGIProbe;

// Effects become renderers on drivers of the OpenGL family.
class CGINullDriver : public video::CNullDriver {
 public:
  // The null driver needs no window or device, so the set-up can be tested anywhere; the effects
  // still have to become renderers, which is why the type is overridden below.
  CGINullDriver() : CNullDriver(nullptr, false) {}
  u32 getDriverType() const override { return 32; }
};

// The texture parameters the baker binds. They have to be registered with the driver before the
// set-up; addGlobals gives the last one a cube sampler and the others a 2D one.
constexpr const char* kGlobals[8] = {
    "LightmapGITex",          "LightmapHotSpotColorTex", "LightmapStaticColors", "LightmapDynamicColors",
    "LightmapLightSwitchIds", "AmbientOcclusionTex",     "LightSwitchColors",    "NormalizationCubeTex"};

// GI data made in memory: by default four probes above a 4 x 4 lightmap of
// one flagged tile, the basis (x, y, z, x), no high-resolution map.
struct SGITestData {
  // Each probe is a position, a normal and a further number. The four stand on the corners of a 4
  // x 4 square at height 0 and face up, so a box above them sees all four.
  std::vector<SGIProbe> Probes = {{{0, 0, 0}, {0, 1, 0}, 0},
                                  {{4, 0, 0}, {0, 1, 0}, 0},
                                  {{0, 0, 4}, {0, 1, 0}, 0},
                                  {{4, 0, 4}, {0, 1, 0}, 0}};
  // Three numbers for each of the four coefficients. The fourth repeats the first, so x is counted
  // twice when the weights are normalised.
  std::vector<f32> Basis = {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0};
  s32 CoefficientCount = 4;
  s32 LowResWidth = 4, LowResHeight = 4, TileSize = 4;
  std::vector<u8> TileFlags = {1};
  s32 EntriesPerTexel = 1;
  // Entries for the flagged tiles' texels; every texel used when empty.
  std::vector<u16> TexelEntries;
  s32 HighResWidth = 0, HighResHeight = 0, OcclusionBytes = 0;
  std::vector<u8> BlockLightCounts;
  std::vector<s32> BlockLights;
  std::vector<u8> Stream;
  // For each light, the number of bytes that follow a texel's record in Stream when the texel
  // names that light. Zero means that nothing follows.
  std::vector<s32> SkipTable = std::vector<s32>(256, 0);
  // Lights is the count written to the header and ChunkLights the number of records really stored.
  // They are separate so that a test can let the header promise more than the chunk holds.
  u32 Lights = 12, ChunkLights = 12;
  s32 GridSide = 3;

  // The views built in finish() are given pointers to these bytes. They are members because locals
  // of finish() would be gone by the time the baker reads the data.
  std::vector<u8> LightmapBytes, DatabaseBytes;
  scene::CGIDatabase Database;
  scene::SGILightmapData Data;

  // Turns the fields into two binary chunks and reads them back as the baker's input. The fields
  // have to be set before the call. The database is built first because Data.read() takes a
  // pointer to it.
  const scene::SGILightmapData& finish() {
    CGIChunkWriter db(sizeof(scene::SGIDatabaseHeader));
    scene::SGIDatabaseHeader dbHeader{};
    std::vector<scene::SGILightRecord> lights(ChunkLights);
    // Light i has i in all its values and in its word, so a test can tell from one number which
    // light it is looking at.
    for (u32 i = 0; i < ChunkLights; ++i) {
      for (u32 j = 0; j < 11; ++j) lights[i].Values[j] = f32(i);
      lights[i].Word = s32(i);
    }
    dbHeader.LightsOffset = db.put(lights);
    dbHeader.LightCount = s32(Lights);
    dbHeader.GridSide = GridSide;
    DatabaseBytes = db.finish(dbHeader);
    Database =
        scene::CGIDatabase(scene::SGIChunkView(DatabaseBytes.data(), DatabaseBytes.size()), scene::EDT_DATA);

    CGIChunkWriter writer(sizeof(scene::SGILightmapHeader));
    scene::SGILightmapHeader h{};
    // put() gives back the offset at which the array was stored, and the header keeps offsets, not
    // pointers. The header is therefore handed over last, when all offsets are known.
    h.Probes = writer.put(Probes);
    h.ProbeCount = s32(Probes.size());
    h.Basis = writer.put(Basis);
    h.CoefficientCount = CoefficientCount;
    h.LowResWidth = LowResWidth;
    h.LowResHeight = LowResHeight;
    h.TileSize = TileSize;
    h.TileFlags = writer.put(TileFlags);
    h.TileCount = s32(TileFlags.size());
    h.TexelEntriesPerTexel = EntriesPerTexel;
    // The high byte of 0x0100 is not zero, which marks a texel as used. The default fills the
    // whole map and so suits data in which all tiles are flagged; with an unflagged tile a test
    // writes its own entries.
    if (TexelEntries.empty())
      TexelEntries.assign(size_t(LowResWidth * LowResHeight * EntriesPerTexel), 0x0100);
    h.TexelEntries = writer.put(TexelEntries);
    h.HighResWidth = HighResWidth;
    h.HighResHeight = HighResHeight;
    h.AmbientOcclusionBytes = OcclusionBytes;
    h.HighResBlockLightCounts = writer.put(BlockLightCounts);
    h.HighResBlockCount = s32(BlockLightCounts.size());
    h.HighResBlockLights = writer.put(BlockLights);
    h.LightSkipTable = writer.put(SkipTable);
    h.HighResStream = writer.put(Stream);
    LightmapBytes = writer.finish(h);
    Data.read(scene::SGIChunkView(LightmapBytes.data(), LightmapBytes.size()), &Database);
    return Data;
  }
};

class GIBakerTest : public ::testing::Test {
 protected:
  // The driver is initialised before the programs are registered on it. The effect file is copied
  // into the temporary folder, which is the working directory by then because folder and cwd are
  // declared ahead of driver. A baker made without a file name can thus open it by its bare name.
  GIBakerTest() : driver(new CGINullDriver) {
    video::SDriverCaps caps;
    caps.maxDynamicLights = 2;
    driver->init(caps);
    video::test::addFallbackShader(driver.get());
    video::test::registerBuiltinPrograms(driver.get());
    video::test::registerGIBlendProgram(driver.get());
    std::filesystem::copy_file(LANTHORN_GI_BAKER_EFFECTS, folder.path() / "GIBaker.bdae");
  }

  void addGlobals(const std::vector<const char*>& names) {
    for (const char* name : names) {
      const bool cube = std::string(name) == "NormalizationCubeTex";
      globals().addParameter(name, video::ESPT_TEXTURE,
                             cube ? video::ESPVT_SAMPLER_CUBE : video::ESPVT_SAMPLER_2D, 1);
    }
  }
  void addAllGlobals() { addGlobals(std::vector<const char*>(std::begin(kGlobals), std::end(kGlobals))); }
  video::CGlobalMaterialParameterManager& globals() { return *driver->getGlobalMaterialParameterManager(); }
  video::ITexturePtr texture(const char* name) { return driver->getTextureManager()->getTexture(name); }
  // Gives null both when the parameter is not registered and when nothing is bound to it. Tests
  // that expect null therefore register the parameters first if the difference matters.
  video::ITexture* global(const char* name) {
    video::ITexture* bound = nullptr;
    const u16 id = globals().getId(name);
    if (id != video::CGlobalMaterialParameterManager::INVALID_ID) globals().getParameter(id, 0, bound);
    return bound;
  }
  // Builds the data and replaces the fixture's baker. The pointer returned holds no reference: it
  // ends when `baker` is assigned again or cleared. `entries` is the length of the lighting slot
  // table.
  CGIBaker* makeBaker(SGITestData& data, u32 entries = 2) {
    baker = new CGIBaker(driver.get(), data.finish(), entries);
    return baker.get();
  }
  // The texels of the texture's face, as its client data holds them.
  std::vector<u8> texels(const video::ITexturePtr& t, u32 face = 0) {
    // Whole rows are copied, padding included, so a texel is found at y * pitch + x * bytes per
    // texel and not by the width. If the lock gives null the result is empty, so a test has to
    // check the size before indexing.
    const u8* bytes = static_cast<const u8*>(t->lock(1, face, 0));
    std::vector<u8> out;
    if (bytes) out.assign(bytes, bytes + size_t(t->getPitch(0)) * t->getHeight());
    t->unlock();
    return out;
  }

  // The order of these members matters. The folder and working directory exist before the
  // constructor copies the effect file. On the way out the baker goes first, while the driver
  // whose parameters it unbinds is still there, and the folder goes last.
  lanthorn::test::ScopedTempDir folder{"orvane-gi-baker"};
  lanthorn::test::ScopedWorkingDirectory cwd{folder.path()};
  boost::intrusive_ptr<CGINullDriver> driver;
  boost::intrusive_ptr<collada::CResFileManager> resFiles{
      new collada::CResFileManager(new io::CTbxFileSystem())};
  scene::CGIBakerPtr baker;
};

// The two outputs of getLighting(): one colour for each of four coefficients, and two further
// vectors.
struct SLighting {
  vector3df Coefficients[4];
  vector3df Further[2];
};

// Fills the outputs with a value that a correct result would not hold. Afterwards 0 means "zeroed"
// and the mark itself means "not written", two outcomes the tests keep apart.
SLighting marked(f32 value) {
  SLighting out;
  for (vector3df& c : out.Coefficients) c = vector3df(value);
  for (vector3df& f : out.Further) f = vector3df(value);
  return out;
}

void expectAll(const SLighting& lighting, f32 value, const char* what) {
  for (const vector3df& c : lighting.Coefficients) EXPECT_EQ(c, vector3df(value)) << what;
  for (const vector3df& f : lighting.Further) EXPECT_EQ(f, vector3df(value)) << what;
}

// The centre is (2, 2, 2), equally far from the four default probes and above their planes.
const aabbox3df kBox(1, 1, 1, 3, 3, 3);

TEST_F(GIBakerTest, WithoutProbesOrTilesEveryQueryIsZero) {
  addAllGlobals();
  const struct {
    const char* name;
    bool probes;
    std::vector<u8> flags;
    s32 tileSize;
    const char* message;
  } cases[] = {
      {"no probe", false, {1}, 4, "No probe"},
      {"no tile", true, {}, 4, "No tile"},
      {"a tile size of 0", true, {1}, 0, "No tile"},
  };
  // A data set without probes or tiles, or with tiles of size 0, cannot be set up. The query
  // zeroes the 7s in the output and makes no texture.
  for (const auto& row : cases) {
    AssertCapture asserts;
    SGITestData data;
    if (!row.probes) data.Probes.clear();
    data.TileFlags = row.flags;
    data.TileSize = row.tileSize;
    CGIBaker* b = makeBaker(data);
    // The second query shows that the failure is not remembered: the set-up is tried again and
    // reports again, hence two reports in the count below.
    for (int query = 0; query < 2; ++query) {
      SLighting lighting = marked(7.f);
      b->getLighting(lighting.Coefficients, lighting.Further, kBox);
      expectAll(lighting, 0.f, row.name);
    }
    EXPECT_EQ(asserts.count(row.message), 2) << row.name << ": reported on every query";
    EXPECT_FALSE(b->isReady());
    EXPECT_EQ(texture("lightmap_gi_lowres_0"), nullptr) << row.name;
  }
}

// The asset database keeps what it opened by file name and the driver its
// renderers by effect id: each case names its own file and effect.
TEST_F(GIBakerTest, AMissingParameterOrTechniqueLeavesNothingAndTheNextQueryTriesAgain) {
  SGITestData data;
  // The baker is made while the parameters are still missing. They are looked up by the set-up and
  // not by the constructor, which is why this same object can succeed at the end of the test.
  CGIBaker* b = makeBaker(data);
  {
    AssertCapture asserts;
    EXPECT_FALSE(b->initialize());
    EXPECT_EQ(asserts.count("Not found parameter LightmapGITex"), 1);
    EXPECT_EQ(texture("lightmap_gi_lowres_0"), nullptr);
  }
  addAllGlobals();
  // An effect file that cannot be found gives the same report as one without the blend technique.
  // The blend technique is looked for before the direct one, so Missing.bdae reports that name
  // alone.
  const struct {
    const char* file;
    const char* blend;
    const char* direct;
    const char* message;
  } cases[] = {
      {"NoBlend.bdae", "Other", "BakeDirectLight", "Not found technique BlendIndirectLight"},
      {"NoDirect.bdae", "BlendIndirectLight", "Other", "Not found technique BakeDirectLight"},
      {"Missing.bdae", nullptr, nullptr, "Not found technique BlendIndirectLight"},
  };
  for (const auto& row : cases) {
    // Missing.bdae has no technique name and is not written. The other files hold one wrong
    // technique name each and use the file name as the effect's id.
    if (row.blend) {
      lanthorn::test::bdae::PassDescription pass;
      pass.vertex.source = "DefaultVS.glsl";
      pass.fragment.source = "DefaultFS.glsl";
      ASSERT_TRUE(lanthorn::test::bdae::WriteFile(
          (folder.path() / row.file).string(),
          lanthorn::test::bdae::GIBakerEffects(pass, pass, row.blend, row.direct, row.file)));
    }
    // The data was finished by makeBaker() above and is used again; only the effect file differs
    // from one case to the next.
    scene::CGIBakerPtr other(new CGIBaker(driver.get(), data.Data, 2, row.file));
    AssertCapture asserts;
    SLighting lighting = marked(7.f);
    other->getLighting(lighting.Coefficients, lighting.Further, kBox);
    expectAll(lighting, 0.f, row.message);
    EXPECT_EQ(asserts.count(row.message), 1) << row.message;
    EXPECT_FALSE(other->isReady());
    // A failure at the techniques comes after the parameter check has passed, and still no texture
    // or binding may be left from it.
    for (const char* name : {"lightmap_gi_lowres_0", "lightmap_gi_lowres_rtt", "gi_normalization_cube"})
      EXPECT_EQ(texture(name), nullptr) << row.message << ": " << name;
    EXPECT_EQ(global("LightmapGITex"), nullptr) << row.message;
  }
  // The first baker, whose parameter is there now, sets up on its next query.
  SLighting lighting = marked(7.f);
  b->getLighting(lighting.Coefficients, lighting.Further, kBox);
  EXPECT_TRUE(b->isReady());
  EXPECT_NE(b->getBlendMaterial(), nullptr);
  EXPECT_NE(b->getDirectMaterial(), nullptr);
  // The numbers 0, 1 and 2 pick one of the blend program's three parameters, and 0xFFFF is the id
  // of one that was not found.
  EXPECT_NE(b->getBlendParameterId(0), 0xFFFF) << "TextureA";
  EXPECT_NE(b->getBlendParameterId(1), 0xFFFF) << "TextureB";
  EXPECT_NE(b->getBlendParameterId(2), 0xFFFF) << "InterpolationFactor";
  EXPECT_EQ(global("LightmapGITex"), texture("lightmap_gi_lowres_rtt").get());
}

TEST_F(GIBakerTest, TheTexturesTargetsAndGlobalParametersOfTheSlots) {
  addAllGlobals();
  SGITestData data;
  // A width of 6 with tiles of 4 gives a full tile and one cut to 2, hence two tile flags.
  data.LowResWidth = 6;
  data.LowResHeight = 4;
  data.TileFlags = {1, 1};
  // A power of two: the null driver makes mipmaps only for those.
  data.HighResWidth = 32;
  data.HighResHeight = 32;
  // 32 x 32 texels are four blocks of 16 x 16. None has a light, and with no occlusion bytes
  // either the empty stream is enough.
  data.BlockLightCounts = {0, 0, 0, 0};
  CGIBaker* b = makeBaker(data);
  ASSERT_TRUE(b->initialize());
  const u32 rgba = video::EPF_R8G8B8A8, linear = video::ETFT_LINEAR, nearest = video::ETFT_NEAREST;
  const struct {
    const char* name;
    s32 width, height;
    u32 format, minFilter, magFilter;
  } cases[] = {
      {"lightmap_gi_lowres_0", 12, 8, rgba, linear, linear},
      {"lightmap_gi_lowres_1", 12, 8, rgba, linear, linear},
      {"lightmap_gi_lowres_2", 12, 8, rgba, linear, linear},
      {"lightmap_gi_hotspot_color_0", 6, 4, rgba, linear, linear},
      {"lightmap_gi_hotspot_color_1", 6, 4, rgba, linear, linear},
      {"lightmap_gi_highres_color_0", 32, 64, rgba, linear, linear},
      {"lightmap_gi_highres_color_1", 32, 64, rgba, linear, linear},
      {"lightmap_gi_highres_switch_ids_0", 32, 32, rgba, nearest, nearest},
      {"lightmap_gi_highres_switch_ids_1", 32, 32, rgba, nearest, nearest},
      {"lightmap_gi_switch_colors_0", 16, 1, rgba, nearest, nearest},
      {"lightmap_gi_switch_colors_1", 16, 1, rgba, nearest, nearest},
      {"lightmap_gi_ambient_occlusion", 32, 32, u32(video::EPF_L8), linear, linear},
      {"lightmap_gi_lowres_rtt", 12, 8, rgba, linear, linear},
      {"lightmap_gi_direct_rtt", 32, 32, rgba, u32(video::ETFT_LINEAR_MIPMAP_NEAREST), linear},
      {"gi_normalization_cube", 32, 32, rgba, linear, linear},
  };
  for (const auto& row : cases) {
    const video::ITexturePtr t = texture(row.name);
    ASSERT_NE(t, nullptr) << row.name;
    EXPECT_EQ(t->getWidth(), row.width) << row.name;
    EXPECT_EQ(t->getHeight(), row.height) << row.name;
    EXPECT_EQ(t->getPixelFormat(), row.format) << row.name;
    EXPECT_EQ(u32(t->getMinFilter()), row.minFilter) << row.name;
    EXPECT_EQ(u32(t->getMagFilter()), row.magFilter) << row.name;
  }
  EXPECT_EQ(texture("gi_normalization_cube")->getType(), video::ETT_CUBE_MAP);
  // The low-resolution textures come in threes, the hot-spot ones in twos, so a number 2 must not
  // exist here.
  EXPECT_EQ(texture("lightmap_gi_hotspot_color_2"), nullptr);
  EXPECT_NE(b->getLowResTarget(), nullptr);
  EXPECT_NE(b->getDirectTarget(), nullptr);
  EXPECT_EQ(texels(texture("lightmap_gi_lowres_1")), texels(texture("lightmap_gi_lowres_0")));

  const struct {
    const char* parameter;
    const char* texture;
  } bound[] = {
      {"LightmapGITex", "lightmap_gi_lowres_rtt"},
      {"LightmapStaticColors", "lightmap_gi_direct_rtt"},
      {"LightmapDynamicColors", "lightmap_gi_highres_color_0"},
      {"LightmapLightSwitchIds", "lightmap_gi_highres_switch_ids_0"},
      {"AmbientOcclusionTex", "lightmap_gi_ambient_occlusion"},
      {"LightSwitchColors", "lightmap_gi_switch_colors_0"},
      {"LightmapHotSpotColorTex", "lightmap_gi_hotspot_color_0"},
      {"NormalizationCubeTex", "gi_normalization_cube"},
  };
  for (const auto& row : bound) EXPECT_EQ(global(row.parameter), texture(row.texture).get()) << row.parameter;

  // Every slot-table entry is the one lighting slot, made with the tables.
  ASSERT_EQ(b->getSlotEntryCount(), 2u);
  scene::CGILightingSnapshot* slot = b->getLightingSlot(0);
  ASSERT_NE(slot, nullptr);
  // Both table entries point to the same object, so a change made through one is seen through the
  // other.
  EXPECT_EQ(b->getLightingSlot(1), slot);
  // The database holds 12 lights. Number 11 is the last that comes from it, recognisable by its
  // value 11, and number 12 is already a default.
  EXPECT_EQ(slot->Lights[11][0], 11.f);
  EXPECT_EQ(slot->LightWords[11], 11);
  EXPECT_EQ(slot->Lights[12][6], 1.f) << "past the database's lights: the default light";
  EXPECT_EQ(slot->SwitchColors[0][0], 255.f);
  EXPECT_EQ(slot->Grids[0].view.side, 3u);
  EXPECT_EQ(slot->Grids[0].view.cellCount, 9u);
  EXPECT_EQ(slot->Settings.First, 50);
  EXPECT_EQ(slot->Settings.Third, 4);
  EXPECT_EQ(slot->Settings.Scale, 1.f);
  EXPECT_EQ(slot->Visibility, nullptr);
  // Blend 1 shows the newer of the two complete buffers alone, and 0 is the ring buffer in
  // progress.
  EXPECT_EQ(b->getBlend(), 1.f);
  EXPECT_EQ(b->getCurrent(), 0u);
}

TEST_F(GIBakerTest, WithoutAHighResolutionMapItsTexturesAndParametersAreLeftAlone) {
  addAllGlobals();
  // The default data has a high-resolution map of 0 x 0. The set-up still succeeds, with the
  // low-resolution part alone, and the other parameters stay unbound although they are registered.
  SGITestData data;
  CGIBaker* b = makeBaker(data);
  ASSERT_TRUE(b->initialize());
  for (const char* name : {"lightmap_gi_highres_color_0", "lightmap_gi_highres_switch_ids_0",
                           "lightmap_gi_ambient_occlusion", "lightmap_gi_direct_rtt"})
    EXPECT_EQ(texture(name), nullptr) << name;
  EXPECT_EQ(b->getDirectTarget(), nullptr);
  for (const char* name :
       {"LightmapStaticColors", "LightmapDynamicColors", "LightmapLightSwitchIds", "AmbientOcclusionTex"})
    EXPECT_EQ(global(name), nullptr) << name;
  EXPECT_NE(global("LightmapGITex"), nullptr);
}

// The bake's end: the global parameters it bound name nothing any more and
// its textures leave the texture manager, so that neither the parameters nor
// the manager keep pointing at what the baker made; a parameter bound to
// another texture since keeps that one.
TEST_F(GIBakerTest, WhenTheBakerGoesItsGlobalsAreUnboundAndItsTexturesReleased) {
  addAllGlobals();
  const char* const textures[] = {"lightmap_gi_lowres_0",
                                  "lightmap_gi_lowres_1",
                                  "lightmap_gi_lowres_2",
                                  "lightmap_gi_hotspot_color_0",
                                  "lightmap_gi_hotspot_color_1",
                                  "lightmap_gi_highres_color_0",
                                  "lightmap_gi_highres_color_1",
                                  "lightmap_gi_highres_switch_ids_0",
                                  "lightmap_gi_highres_switch_ids_1",
                                  "lightmap_gi_switch_colors_0",
                                  "lightmap_gi_switch_colors_1",
                                  "lightmap_gi_ambient_occlusion",
                                  "lightmap_gi_lowres_rtt",
                                  "lightmap_gi_direct_rtt",
                                  "gi_normalization_cube"};
  const struct {
    const char* name;
    bool rebound;  // bound to another texture after the set-up
  } cases[] = {{"all the baker's", false}, {"LightSwitchColors rebound", true}};
  for (const auto& row : cases) {
    SGITestData data;
    data.HighResWidth = 32;
    data.HighResHeight = 32;
    data.BlockLightCounts = {0, 0, 0, 0};
    ASSERT_TRUE(makeBaker(data)->initialize()) << row.name;
    for (const char* name : kGlobals) ASSERT_NE(global(name), nullptr) << row.name << ": " << name;
    video::ITexturePtr other;
    // The baker must compare before it unbinds: a parameter that meanwhile holds somebody else's
    // texture is not its own to clear.
    if (row.rebound) {
      other =
          driver->getTextureManager()->addTexture(16, 1, "other_switch_colors", video::EPF_R8G8B8A8, false);
      ASSERT_NE(other, nullptr);
      globals().setParameter(globals().getId("LightSwitchColors"), 0, other);
    }
    // This drops the only reference, so the baker is destroyed here and the checks below see what
    // its destructor left behind.
    baker = nullptr;
    for (const char* name : kGlobals) {
      const bool kept = row.rebound && std::string(name) == "LightSwitchColors";
      EXPECT_EQ(global(name), kept ? other.get() : nullptr) << row.name << ": " << name;
    }
    for (const char* name : textures) EXPECT_EQ(texture(name), nullptr) << row.name << ": " << name;
    // The extra texture is the test's own. It is unbound before its release so that the parameter
    // does not keep it, and the cast gives the null a texture type for the call.
    if (other) {
      globals().setParameter(globals().getId("LightSwitchColors"), 0, static_cast<video::ITexture*>(nullptr));
      driver->getTextureManager()->releaseTexture(other);
    }
  }
}

TEST_F(GIBakerTest, TheNormalisationCubeWeighsEachDirectionByTheBasis) {
  addAllGlobals();
  SGITestData data;
  CGIBaker* b = makeBaker(data);
  ASSERT_TRUE(b->initialize());
  const video::ITexturePtr cube = texture("gi_normalization_cube");
  const std::vector<u8> plusX = texels(cube, 0);
  // The texel in row 16, column 16 of the 32 x 32 face, at 4 bytes a texel, lies just beside the
  // middle of the face.
  const size_t texel = size_t(16) * cube->getPitch(0) + 16 * 4;
  ASSERT_GT(plusX.size(), texel + 3);
  // The direction is about 1 along x and 1/32 along y and z. With the basis (x, y, z, x) the
  // length of the four weights is the root of 2 + 2/1024, about 1.415. So x gives 255 / 1.415 =
  // 180.2 and the others 5.6, cut to 180 and 5.
  EXPECT_EQ((std::vector<u8>(plusX.begin() + texel, plusX.begin() + texel + 4)),
            (std::vector<u8>{180, 5, 5, 180}));
}

// A 10 x 6 lightmap in tiles of 4: three tiles a row, two rows, the edge
// tiles cut to 2 wide and 2 high; tile 2 is not flagged. Two entries a texel;
// the texel entries' high byte is 0 for the first texel of every tile.
TEST_F(GIBakerTest, TileRecordsAndTheBorderedTexelMask) {
  addAllGlobals();
  SGITestData data;
  data.LowResWidth = 10;
  data.LowResHeight = 6;
  data.TileFlags = {1, 2, 0, 1, 3, 1};
  data.EntriesPerTexel = 2;
  // Ten texels in tiles of 4 give widths 4, 4 and 2; six rows give heights 4 and 2.
  const u32 sizes[6][2] = {{4, 4}, {4, 4}, {2, 4}, {4, 2}, {4, 2}, {2, 2}};  // width, height
  data.TexelEntries.clear();
  for (u32 t = 0; t < 6; ++t) {
    // An unflagged tile has no entries at all, so those of the next flagged tile follow directly.
    // Writing some for tile 2 would shift all later tiles.
    if (data.TileFlags[t] == 0) continue;
    for (u32 texel = 0; texel < sizes[t][0] * sizes[t][1]; ++texel) {
      // 0x00FF has a full low byte and an empty high one, so the texel counts as unused only if
      // the high byte alone decides. The second entry is zero throughout and must not change the
      // mask.
      data.TexelEntries.push_back(texel == 0 ? 0x00FF : 0x0100);
      data.TexelEntries.push_back(0);
    }
  }
  CGIBaker* b = makeBaker(data);
  ASSERT_TRUE(b->initialize());
  // The bases are running totals over the flagged tiles. Tiles 0 and 1 have 16 texels each, so
  // tile 3 starts at texel 32 and, with two entries a texel, at entry 64. The flag base adds up
  // the flag values: 0, 1, 1 + 2 = 3, again 3 after the unflagged tile, 4, and 4 + 3 = 7.
  const std::vector<CGIBaker::STile> expected = {
      // flag, x, y, height, width, texel base, entry base, flag base
      {1, 0, 0, 4, 4, 0, 0, 0},   {2, 4, 0, 4, 4, 16, 32, 1}, {0, 8, 0, 4, 2, 0, 0, 3},
      {1, 0, 4, 2, 4, 32, 64, 3}, {3, 4, 4, 2, 4, 40, 80, 4}, {1, 8, 4, 2, 2, 48, 96, 7},
  };
  ASSERT_EQ(b->getTiles().size(), expected.size());
  for (size_t t = 0; t < expected.size(); ++t)
    EXPECT_EQ(std::memcmp(&b->getTiles()[t], &expected[t], sizeof(CGIBaker::STile)), 0) << "tile " << t;
  const std::vector<u8>& mask = b->getTexelMask();
  // The mask has a border of two texels on all four sides: 10 + 4 by 6 + 4. The border stays 0.
  ASSERT_EQ(mask.size(), size_t(14 * 10));
  for (u32 y = 0; y < 10; ++y)
    for (u32 x = 0; x < 14; ++x) {
      const bool inMap = x >= 2 && x < 12 && y >= 2 && y < 8;
      // Unsigned, so these wrap round inside the left and top border. They are used only together
      // with inMap, which is false there.
      const u32 mapX = x - 2, mapY = y - 2;
      const bool unflagged = inMap && mapX >= 8 && mapY < 4;
      const bool firstOfTile = inMap && mapX % 4 == 0 && mapY % 4 == 0;
      EXPECT_EQ(mask[y * 14 + x], inMap && !unflagged && !firstOfTile ? 1 : 0) << x << ", " << y;
    }
}

// A 20 x 20 high-resolution map: four blocks, the edge ones cut to 4. Block
// 0 has two lights, block 3 one; one occlusion byte a texel, and light 7
// skips 2 bytes after it.
TEST_F(GIBakerTest, BlockRecordsAndTheOcclusionTextureOfAHighResolutionMap) {
  addAllGlobals();
  SGITestData data;
  data.HighResWidth = 20;
  data.HighResHeight = 20;
  data.OcclusionBytes = 1;
  // The lists of all blocks lie one after the other in BlockLights: block 0 owns 5 and 7, block 3
  // the last 7. Blocks 1 and 2 own nothing, so the list start stays at 2 from block 1 on.
  data.BlockLightCounts = {2, 0, 0, 1};
  data.BlockLights = {5, 7, 7};
  data.SkipTable[7] = 0x302;  // only the low 8 bits count
  const u32 sizes[4][2] = {{16, 16}, {4, 16}, {16, 4}, {4, 4}};
  std::vector<u32> starts;
  for (u32 block = 0; block < 4; ++block) {
    starts.push_back(u32(data.Stream.size()));
    // With one occlusion byte a texel, blocks without lights have records in the stream too. A
    // record is a place in the block's own light list, or 255 for none, and then the occlusion
    // byte.
    for (u32 texel = 0; texel < sizes[block][0] * sizes[block][1]; ++texel) {
      // The value tells block and texel apart and stays within a byte: at most 180 + 49 = 229.
      const u8 occlusion = u8(block * 60 + texel % 50);
      if (block == 0 && texel == 1) {
        // Place 1 in block 0's list is light 7. Its table entry 0x302 counts as 2, so two filler
        // bytes follow. If they were not skipped, all later texels of the block would be read two
        // bytes off.
        data.Stream.insert(data.Stream.end(), {1, occlusion, 9, 9});  // light 7 and its two bytes
      } else if (block == 3 && texel == 0) {
        // Block 3's list has one light, so place 0 is light 7 here and the same two bytes follow.
        data.Stream.insert(data.Stream.end(), {0, occlusion, 9, 9});
      } else {
        data.Stream.insert(data.Stream.end(), {255, occlusion});
      }
    }
  }
  CGIBaker* b = makeBaker(data);
  ASSERT_TRUE(b->initialize());
  // The records hold offsets from the start of the chunk, so the stream's own offset is added to
  // the starts collected above. Block 1, for example, starts 256 * 2 + 2 = 514 bytes into the
  // stream.
  const u32 streamOffset = u32(data.Data.HighResStream);
  const std::vector<CGIBaker::SBlock> expected = {
      // lights, x, y, height, width, light-list start, stream start
      {2, 0, 0, 16, 16, 0, streamOffset + starts[0]},
      {0, 16, 0, 16, 4, 2, streamOffset + starts[1]},
      {0, 0, 16, 4, 16, 2, streamOffset + starts[2]},
      {1, 16, 16, 4, 4, 2, streamOffset + starts[3]},
  };
  ASSERT_EQ(b->getBlocks().size(), expected.size());
  for (size_t k = 0; k < expected.size(); ++k)
    EXPECT_EQ(std::memcmp(&b->getBlocks()[k], &expected[k], sizeof(CGIBaker::SBlock)), 0) << "block " << k;
  const std::vector<u8> occlusion = texels(texture("lightmap_gi_ambient_occlusion"));
  const u32 pitch = texture("lightmap_gi_ambient_occlusion")->getPitch(0);
  const auto at = [&](u32 x, u32 y) { return occlusion[size_t(y) * pitch + x]; };
  EXPECT_EQ(at(0, 0), 0);
  EXPECT_EQ(at(1, 0), 1);
  EXPECT_EQ(at(15, 15), (15 * 16 + 15) % 50);
  EXPECT_EQ(at(16, 0), 60);
  // Blocks are stored row by row in their cut width: (17, 1) is column 1, row 1 of block 1, which
  // is 4 wide, so texel 1 * 4 + 1 = 5. (19, 19) is texel 15 of block 3.
  EXPECT_EQ(at(17, 1), 60 + 5);
  EXPECT_EQ(at(0, 16), 120);
  EXPECT_EQ(at(19, 19), 180 + 15);
}

TEST_F(GIBakerTest, WithoutOcclusionBytesTheOcclusionIsWhiteAndBlocksWithoutLightsHaveNoTexels) {
  addAllGlobals();
  SGITestData data;
  data.HighResWidth = 20;
  data.HighResHeight = 20;
  data.BlockLightCounts = {0, 1, 0, 0};
  data.BlockLights = {3};
  // One byte a texel now, and for block 1 alone: 4 x 16 texels. Texel 5 names place 0, light 3,
  // which has nothing to skip.
  for (u32 texel = 0; texel < 4 * 16; ++texel) data.Stream.push_back(texel == 5 ? 0 : 255);
  CGIBaker* b = makeBaker(data);
  ASSERT_TRUE(b->initialize());
  // Block 0 comes first and has 256 texels, but with neither lights nor occlusion bytes it takes
  // no room, so block 1 starts at the stream's very beginning.
  EXPECT_EQ(b->getBlocks()[1].StreamStart, u32(data.Data.HighResStream));
  const std::vector<u8> occlusion = texels(texture("lightmap_gi_ambient_occlusion"));
  const u32 pitch = texture("lightmap_gi_ambient_occlusion")->getPitch(0);
  for (u32 y = 0; y < 20; ++y)
    for (u32 x = 0; x < 20; ++x) EXPECT_EQ(occlusion[size_t(y) * pitch + x], 255) << x << ", " << y;
}

// Data sets the walks would read past their chunk with, or whose sizes the
// driver cannot make: each is refused with an error line before anything is
// made, and its queries give zero lighting.
TEST_F(GIBakerTest, ABrokenDataSetIsRefusedBeforeAnythingIsMade) {
  // All parameters are registered, so the data itself must be what the set-up refuses.
  addAllGlobals();
  using Header = scene::SGILightmapHeader;
  // A valid 16 x 16 map when count is 1: one block whose single light is number 3 and whose 256
  // texels name no light. With count 2 the map has one block too many.
  const auto oneBlock = [](SGITestData& d, s32 count) {
    d.HighResWidth = 16;
    d.HighResHeight = 16;
    d.BlockLightCounts = std::vector<u8>(size_t(count), 1);
    d.BlockLights = std::vector<s32>(size_t(count), 3);
    d.Stream.assign(256 * size_t(count), 255);
  };
  const struct {
    const char* name;
    std::function<void(SGITestData&)> breakData;
    std::function<void(Header&)> breakHeader;
    const char* message;
  } cases[] = {
      {"a texel naming a light-list entry past its block's list",
       [&](SGITestData& d) {
         oneBlock(d, 1);
         d.Stream[0] = 1;
       },
       nullptr, "names light-list entry 1 of 1"},
      {"a light past the skip table",
       [&](SGITestData& d) {
         oneBlock(d, 1);
         d.BlockLights = {300};
         d.Stream[0] = 0;
       },
       nullptr, "light 300 lies past the light skip table"},
      {"a texel stream that runs past the chunk", [&](SGITestData& d) { oneBlock(d, 1); },
       [](Header& h) { h.HighResStream = s32(h.Size) - 100; }, "the texel stream runs past the chunk"},
      {"a light list past the chunk", [&](SGITestData& d) { oneBlock(d, 1); },
       [](Header& h) { h.HighResBlockLights = s32(h.Size) - 2; },
       "the block light lists lie outside the chunk"},
      {"more blocks than the map holds", [&](SGITestData& d) { oneBlock(d, 2); }, nullptr,
       "block 1 lies past the high-resolution lightmap"},
      {"more tiles than the map holds",
       [](SGITestData& d) {
         d.TileFlags = {1, 0};
       },
       nullptr, "tile 1 of 2 lies past the lightmap"},
      {"texel entries past the chunk", nullptr, [](Header& h) { h.TexelEntries = s32(h.Size) - 2; },
       "the texel entries lie outside the chunk"},
      {"more probes than the chunk holds", nullptr, [](Header& h) { h.ProbeCount = 1000; },
       "the probes or the basis lie outside the chunk"},
      {"a basis past the chunk", nullptr, [](Header& h) { h.Basis = -4; },
       "the probes or the basis lie outside the chunk"},
      {"a low-resolution map beyond the texture limit", [](SGITestData& d) { d.LowResWidth = 100000; },
       nullptr, "a low-resolution lightmap of 100000 x 4 texels"},
      {"a high-resolution map of negative width",
       [](SGITestData& d) {
         d.HighResWidth = -16;
         d.HighResHeight = 16;
       },
       nullptr, "a high-resolution lightmap of -16 x 16 texels"},
      {"no coefficients", [](SGITestData& d) { d.CoefficientCount = 0; }, nullptr,
       "GI data: 0 coefficients a probe"},
      // 256 x 256 cells do not fit the grids' 16-bit cell count.
      {"a grid side above 255", [](SGITestData& d) { d.GridSide = 256; }, nullptr,
       "GI data: a grid side of 256 cells is above 255"},
  };
  for (const auto& row : cases) {
    SGITestData data;
    if (row.breakData) row.breakData(data);
    data.finish();
    // Offsets and sizes are worked out by finish(), so a wrong header value can only be put in
    // afterwards. The header is copied out of the bytes, changed and copied back, and then the
    // data is read anew.
    if (row.breakHeader) {
      Header header;
      std::memcpy(&header, data.LightmapBytes.data(), sizeof header);
      row.breakHeader(header);
      std::memcpy(data.LightmapBytes.data(), &header, sizeof header);
      data.Data.read(scene::SGIChunkView(data.LightmapBytes.data(), data.LightmapBytes.size()),
                     &data.Database);
    }
    baker = new CGIBaker(driver.get(), data.Data);
    // Made after the baker, so the single report counted below comes from the query and not from
    // the constructor.
    AssertCapture asserts;
    SLighting lighting = marked(7.f);
    baker->getLighting(lighting.Coefficients, lighting.Further, kBox);
    expectAll(lighting, 0.f, row.name);
    EXPECT_EQ(asserts.count(row.message), 1)
        << row.name << (asserts.empty() ? "" : ": " + asserts.reports()[0]);
    EXPECT_FALSE(baker->isReady()) << row.name;
    for (const char* name : {"lightmap_gi_lowres_0", "lightmap_gi_lowres_rtt", "gi_normalization_cube"})
      EXPECT_EQ(texture(name), nullptr) << row.name << ": " << name;
    EXPECT_EQ(global("LightmapGITex"), nullptr) << row.name;
  }
}

// The baker reads lights 0 to 255 only: a database whose table goes on past
// its chunk after light 255 sets up without a report.
TEST_F(GIBakerTest, LightsFrom256OnAreNeverRead) {
  addAllGlobals();
  SGITestData data;
  // The header promises 300 lights while 256 are stored. Reading number 256 would leave the chunk
  // and be reported, so an empty capture proves that the reading stopped in time.
  data.Lights = 300;
  data.ChunkLights = 256;
  CGIBaker* b = makeBaker(data);
  AssertCapture asserts;
  ASSERT_TRUE(b->initialize());
  EXPECT_TRUE(asserts.empty()) << asserts.reports()[0];
  EXPECT_EQ(b->getLightingSlot(0)->Lights[255][0], 255.f);
}

// ---- the lighting grids and the scratch block ----

// A cell array of `cells` cells whose bytes count up from `first`.
std::vector<u8> countingCells(u32 cells, u8 first) {
  std::vector<u8> bytes(size_t(cells) * scene::SGIGrid::CELL_BYTES);
  // The bytes count up and wrap after 255. Nine cells of 12 bytes from 1 give 1 to 108, all
  // different, so a shifted copy cannot pass unnoticed.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = u8(first + i);
  return bytes;
}

TEST(GIGrid, CopyCellsCopiesTheDestinationsCellCountAndReadsOnlyTheSourcesCells) {
  std::vector<u8> source = countingCells(9, 1);
  const std::vector<u8> sourceBefore = source;
  // Room for one cell more than side 3 holds: it must stay as it was.
  std::vector<u8> target(10 * scene::SGIGrid::CELL_BYTES, 0xEE);
  // The source's side and count are not read.
  const scene::SGIGrid from{source.data(), 200, 7};
  const scene::SGIGrid to{target.data(), 3, 9};
  to.copyCells(from);
  EXPECT_TRUE(std::equal(source.begin(), source.end(), target.begin())) << "9 cells, 108 bytes";
  EXPECT_TRUE(std::all_of(target.begin() + 108, target.end(), [](u8 b) { return b == 0xEE; }));
  EXPECT_EQ(source, sourceBefore);

  std::vector<u8> untouched(3 * scene::SGIGrid::CELL_BYTES, 0x55);
  // A destination without cells copies nothing, even though the source has some.
  const scene::SGIGrid empty{untouched.data(), 0, 0};
  empty.copyCells(from);
  EXPECT_TRUE(std::all_of(untouched.begin(), untouched.end(), [](u8 b) { return b == 0x55; }));
}

TEST(GIGrid, AGridOfItsOwnHasSideSquaredZeroCellsAndRefusesASideAbove255) {
  const struct {
    u32 side;
    bool made;
    u32 cells;
  } cases[] = {{0, true, 0},       {1, true, 1},    {3, true, 9},
               {255, true, 65025}, {256, false, 0}, {70000, false, 0}};
  for (const auto& c : cases) {
    scene::SGIGridCells grid;
    EXPECT_EQ(grid.reset(c.side), c.made) << c.side;
    EXPECT_EQ(grid.view.side, c.made ? c.side : 0u) << c.side;
    EXPECT_EQ(grid.view.cellCount, c.cells) << c.side;
    EXPECT_EQ(grid.view.cells == nullptr, c.cells == 0) << c.side;
    const u8* cells = grid.view.cells;
    EXPECT_TRUE(std::all_of(cells, cells + size_t(c.cells) * 12, [](u8 b) { return b == 0; })) << c.side;
  }
}

TEST(GIGrid, ClearScratchZeroesAllOfTheBlockAndNothingElse) {
  scene::CGIBaker::SState state;
  state.GridA.reset(2);
  // Grid and scratch block both get bytes other than zero, so it shows which of them
  // clearScratch() touched: 476 bytes of the block, and none of the grid's 4 * 12 = 48.
  std::memset(state.GridA.view.cells, 7, 4 * 12);
  std::memset(&state.Scratch, 0xA5, sizeof state.Scratch);
  ASSERT_EQ(sizeof state.Scratch, 476u);
  state.clearScratch();
  const u8* block = reinterpret_cast<const u8*>(&state.Scratch);
  EXPECT_TRUE(std::all_of(block, block + 476, [](u8 b) { return b == 0; }));
  const u8* cells = state.GridA.view.cells;
  EXPECT_TRUE(std::all_of(cells, cells + 48, [](u8 b) { return b == 7; })) << "the grids are not the block";
  EXPECT_EQ(state.GridA.view.cellCount, 4u);
}

TEST_F(GIBakerTest, TheSetUpsSnapshotHoldsItsOwnZeroCopiesOfBothGrids) {
  addAllGlobals();
  SGITestData data;
  CGIBaker* b = makeBaker(data);
  ASSERT_TRUE(b->initialize());
  const scene::CGIBaker::SState& state = b->getState();
  const u8* scratch = reinterpret_cast<const u8*>(&state.Scratch);
  EXPECT_TRUE(std::all_of(scratch, scratch + 476, [](u8 v) { return v == 0; })) << "zeroed at set-up";
  const scene::CGILightingSnapshot* snapshot = b->getLightingSlot(0);
  ASSERT_NE(snapshot, nullptr);
  // The grids the baker works on and those in the snapshot must not share memory, or work on the
  // next lighting would change what queries are reading.
  const scene::SGIGrid* bakerGrids[2] = {&state.GridA.view, &state.GridB.view};
  for (u32 g = 0; g < 2; ++g) {
    SCOPED_TRACE(g);
    EXPECT_EQ(bakerGrids[g]->side, 3u) << "the database's side";
    EXPECT_EQ(bakerGrids[g]->cellCount, 9u);
    const scene::SGIGrid& copy = snapshot->Grids[g].view;
    EXPECT_EQ(copy.side, 3u);
    EXPECT_EQ(copy.cellCount, 9u);
    ASSERT_NE(copy.cells, nullptr);
    EXPECT_NE(copy.cells, bakerGrids[g]->cells) << "a copy of its own";
    EXPECT_TRUE(std::all_of(copy.cells, copy.cells + 108, [](u8 v) { return v == 0; }));
  }
}

TEST(GILightingSnapshot, ItsGridsAreCopiesThatLaterChangesToTheSourceDoNotReach) {
  std::vector<u8> a = countingCells(4, 10), b = countingCells(4, 100);
  scene::SGILightTable lights;
  lights.Values[5][2] = 3.5f;
  lights.Words[5] = 9;
  const boost::intrusive_ptr<scene::CGILightingSnapshot> snapshot(new scene::CGILightingSnapshot(
      scene::SGIGrid{a.data(), 2, 4}, scene::SGIGrid{b.data(), 2, 4}, &lights, nullptr));
  EXPECT_EQ(snapshot->getReferenceCount(), 1) << "the pointer's own";
  const std::vector<u8> aBefore = a, bBefore = b;
  // The sources are wiped after the snapshot is made. Had it kept their pointers, its cells would
  // be zero now and the comparisons with the saved copies would fail.
  std::fill(a.begin(), a.end(), 0);
  std::fill(b.begin(), b.end(), 0);
  EXPECT_TRUE(std::equal(aBefore.begin(), aBefore.end(), snapshot->Grids[0].view.cells));
  EXPECT_TRUE(std::equal(bBefore.begin(), bBefore.end(), snapshot->Grids[1].view.cells));
  EXPECT_EQ(snapshot->Lights[5][2], 3.5f);
  EXPECT_EQ(snapshot->LightWords[5], 9);
  EXPECT_EQ(snapshot->SwitchColors[0][0], 0.f) << "no switch-colour table: left zero";
}

TEST_F(GIBakerTest, ResettingWaitsForABusyUpdateAndZeroesTheBuffers) {
  addAllGlobals();
  SGITestData data;
  CGIBaker* b = makeBaker(data);
  ASSERT_TRUE(b->initialize());
  // Each probe has 16 bytes in a lighting buffer, four for each coefficient, and four counters in
  // an accumulation buffer.
  for (u32 buffer = 0; buffer < 3; ++buffer)
    std::fill_n(b->getProbeLighting(buffer), data.Probes.size() * 16, u8(7));
  std::fill_n(b->getAccumulation(1), data.Probes.size() * 4, 9u);
  // Busy is set before the thread starts, so resetLighting() has to wait. The main thread goes on
  // once getBusyWaits() shows that the wait has begun; without that, "not done" could just mean
  // that the thread had not run yet. Clearing the flag must come before join(), which would
  // otherwise never return.
  b->setBusy(true);
  std::atomic<bool> done{false};
  std::thread reset([&] {
    b->resetLighting();
    done = true;
  });
  while (b->getBusyWaits() == 0) std::this_thread::yield();
  EXPECT_FALSE(done.load());
  EXPECT_EQ(b->getProbeLighting(2)[0], 7) << "nothing zeroed while the update is busy";
  b->setBusy(false);
  reset.join();
  for (u32 buffer = 0; buffer < 3; ++buffer)
    EXPECT_TRUE(std::all_of(b->getProbeLighting(buffer),
                            b->getProbeLighting(buffer) + data.Probes.size() * 16,
                            [](u8 v) { return v == 0; }));
  EXPECT_EQ(b->getAccumulation(1)[3], 0u);
}

// ---- lighting ----

// Probe v's coefficient bytes in ring buffer b, all four coefficients alike.
void setProbe(CGIBaker& b, u32 buffer, u32 probe, u8 red, u8 green, u8 blue) {
  u8* bytes = b.getProbeLighting(buffer) + probe * 16;
  // Coefficient c starts at byte c * 4. The fourth byte of each group is left as it was.
  for (u32 c = 0; c < 4; ++c) {
    bytes[c * 4] = red;
    bytes[c * 4 + 1] = green;
    bytes[c * 4 + 2] = blue;
  }
}

class GIBakerLighting : public GIBakerTest {
 protected:
  // Probes at the given positions facing up; the baker set up.
  CGIBaker& bakerWith(const std::vector<vector3df>& positions) {
    addAllGlobals();
    data.Probes.clear();
    // The normals point up, so a probe takes part only for boxes whose centre lies above its
    // plane.
    for (const vector3df& p : positions) data.Probes.push_back({{p.X, p.Y, p.Z}, {0, 1, 0}, 0});
    CGIBaker* b = makeBaker(data);
    // A function that returns a value cannot use ASSERT, so a failed set-up is recorded and the
    // test goes on.
    EXPECT_TRUE(b->initialize());
    return *b;
  }
  SLighting lightingOf(CGIBaker& b, const aabbox3df& box) {
    // Colours made from bytes cannot be negative, so a -1 left in the result means that the query
    // did not write it.
    SLighting out = marked(-1.f);
    b.getLighting(out.Coefficients, out.Further, box);
    return out;
  }
  SGITestData data;
};

// With current 0 the older complete buffer is 1 and the newer 2.
TEST_F(GIBakerLighting, TheBlendMixesTheOlderAndNewerBuffers) {
  CGIBaker& b = bakerWith({{0, 0, 0}});
  // Bytes are divided by 255: 51 is 0.2 and 102 is 0.4. Red is full in the older buffer and green
  // in the newer, so each shows its buffer's share of the mix.
  setProbe(b, 1, 0, 255, 0, 51);
  setProbe(b, 2, 0, 0, 255, 102);
  const aabbox3df box(-1, 1, -1, 1, 3, 1);
  SLighting lighting = lightingOf(b, box);
  for (const vector3df& c : lighting.Coefficients) {
    EXPECT_FLOAT_EQ(c.X, 0.f) << "blend 1: the newer";
    EXPECT_FLOAT_EQ(c.Y, 1.f);
    EXPECT_FLOAT_EQ(c.Z, 0.4f);
  }
  EXPECT_EQ(lighting.Further[0], vector3df(-1.f)) << "not written";
  b.setBlend(0.25f);
  lighting = lightingOf(b, box);
  for (const vector3df& c : lighting.Coefficients) {
    EXPECT_FLOAT_EQ(c.X, 0.75f);
    EXPECT_FLOAT_EQ(c.Y, 0.25f);
    // Blend is the newer buffer's share: 0.75 * 0.2 + 0.25 * 0.4 = 0.25.
    EXPECT_FLOAT_EQ(c.Z, 0.75f * 0.2f + 0.25f * 0.4f);
  }
}

TEST_F(GIBakerLighting, TwoProbesAtDistancesOneAndTwoWeighFourToOne) {
  CGIBaker& b = bakerWith({{0, 1, 0}, {0, 0, 0}});
  setProbe(b, 2, 0, 255, 0, 0);
  setProbe(b, 2, 1, 0, 255, 0);
  const SLighting lighting = lightingOf(b, aabbox3df(-1, 1, -1, 1, 3, 1));  // centre (0, 2, 0)
  // The weights go with one over the distance squared: 1 and 1/4, which normalised are 0.8 and
  // 0.2.
  EXPECT_FLOAT_EQ(lighting.Coefficients[0].X, 0.8f);
  EXPECT_FLOAT_EQ(lighting.Coefficients[0].Y, 0.2f);
}

// What the visibility callback saw, in the order it was asked. Reject is the place in that order
// of the probe to refuse; the default refuses none.
struct SSeen {
  std::vector<vector3df> Probes;
  u32 Reject = ~0u;
};
// Stands in for the game's visibility test. The baker passes VisibilityData back as `user`, and a
// return of false drops the probe. The probe has just been added, so size() - 1 is its place in
// the order.
bool recordProbe(const vector3df& lit, const vector3df&, const aabbox3df&, u32 flag, void* user) {
  SSeen& seen = *static_cast<SSeen*>(user);
  EXPECT_EQ(flag, 1u);
  seen.Probes.push_back(lit);
  return seen.Probes.size() - 1 != seen.Reject;
}

// Nine probes on a circle around the centre: the tree gives 8, the first 4
// the visibility test sees are the ones used, equally weighted.
TEST_F(GIBakerLighting, NineProbesAtOneDistanceGiveEightOfWhichFourAreUsed) {
  std::vector<vector3df> ring;
  for (u32 i = 0; i < 9; ++i)
    ring.push_back({2 * std::cos(f32(i) * 0.698f), 0, 2 * std::sin(f32(i) * 0.698f)});
  CGIBaker& b = bakerWith(ring);
  // Each probe has its own red value, 10 to 90, so the average tells which ones went into it.
  for (u32 i = 0; i < 9; ++i) setProbe(b, 2, i, u8(10 * (i + 1)), 0, 0);
  SSeen seen;
  b.getLightingSlot(0)->Visibility = recordProbe;
  b.getLightingSlot(0)->VisibilityData = &seen;
  const SLighting lighting = lightingOf(b, aabbox3df(-1, 0, -1, 1, 2, 1));  // centre (0, 1, 0)
  ASSERT_EQ(seen.Probes.size(), 8u);
  f32 sum = 0;
  for (u32 k = 0; k < 4; ++k) {
    // With equal distances it is left open which eight the tree gives, so the expected value is
    // built from the probes the callback really saw. They are found again by exact position.
    const u32 index = u32(std::find(ring.begin(), ring.end(), seen.Probes[k]) - ring.begin());
    sum += f32(10 * (index + 1));
  }
  EXPECT_NEAR(lighting.Coefficients[0].X, sum / 4.f / 255.f, 1e-6f);
}

TEST_F(GIBakerLighting, ARejectedProbeIsDroppedAndProbesFacingAwayToo) {
  CGIBaker& b = bakerWith({{0, 0, 0}, {0, 0, 3}});
  setProbe(b, 2, 0, 255, 0, 0);
  setProbe(b, 2, 1, 0, 255, 0);
  SSeen seen;
  // Probe 0 is at distance 1 and is asked first. With it refused, the result is the farther
  // probe's full green and not a fraction: the weights are normalised over what is left.
  seen.Reject = 0;  // the nearest
  b.getLightingSlot(0)->Visibility = recordProbe;
  b.getLightingSlot(0)->VisibilityData = &seen;
  SLighting lighting = lightingOf(b, aabbox3df(-1, 0, -1, 1, 2, 1));
  EXPECT_FLOAT_EQ(lighting.Coefficients[0].X, 0.f);
  EXPECT_FLOAT_EQ(lighting.Coefficients[0].Y, 1.f);
  EXPECT_EQ(seen.Probes.size(), 2u);

  // A box below both probes' planes: nothing is written.
  b.getLightingSlot(0)->Visibility = nullptr;
  // The centre is (0, -2, 0), under probes that face up, so none is left and the outputs keep
  // their -1. That differs from a failed set-up, which zeroes them.
  lighting = lightingOf(b, aabbox3df(-1, -3, -1, 1, -1, 1));
  for (const vector3df& c : lighting.Coefficients) EXPECT_EQ(c, vector3df(-1.f));
}

TEST_F(GIBakerLighting, AProbeAtTheCentreGivesItsOwnCoefficients) {
  CGIBaker& b = bakerWith({{0, 1, 0}, {0, 1, 1}});
  setProbe(b, 1, 0, 255, 0, 0);
  setProbe(b, 2, 0, 0, 255, 0);
  setProbe(b, 2, 1, 0, 0, 255);
  b.setBlend(0.5f);
  // The box's centre is probe 0's own position. At distance 0 an inverse-square weight would
  // divide by zero, so that probe is used alone, and the blue of probe 1 must not show up.
  const SLighting lighting = lightingOf(b, aabbox3df(-1, 0, -1, 1, 2, 1));
  EXPECT_EQ(lighting.Coefficients[0], vector3df(0.5f, 0.5f, 0)) << "probe 0 alone, half older, half newer";
}

TEST_F(GIBakerLighting, ACoefficientCountOtherThanFourIsNotSupported) {
  // The set-up accepts 3, as the check in bakerWith() shows; it is the query that reports the
  // count and leaves the outputs as they were.
  data.CoefficientCount = 3;
  CGIBaker& b = bakerWith({{0, 0, 0}});
  AssertCapture asserts;
  const SLighting lighting = lightingOf(b, kBox);
  expectAll(lighting, -1.f, "untouched");
  EXPECT_EQ(asserts.count("Not supported"), 1);
}

// On the OpenGL driver one set-up makes every texture, render target and
// frame buffer of the slots without a GL error or an error line.
TEST(GIBakerGui, TheSetUpMakesItsTexturesAndTargetsOnTheOpenGLDriver) {
  video::test::runOnGLWindow([](video::COpenGLDriver& driver, LogCapture& log, video::test::CGLWindowWorld&) {
    // The blend program compiles from the shader pak.
    ASSERT_TRUE(driver.getDevice()->getFileSystem()->addZipFileArchive(LANTHORN_SHADER_PAK));
    video::CGlobalMaterialParameterManager& globals = *driver.getGlobalMaterialParameterManager();
    // The window's driver may have some of these parameters already, so only those without an id
    // are added.
    for (const char* name : kGlobals)
      if (globals.getId(name) == video::CGlobalMaterialParameterManager::INVALID_ID)
        globals.addParameter(
            name, video::ESPT_TEXTURE,
            std::string(name) == "NormalizationCubeTex" ? video::ESPVT_SAMPLER_CUBE : video::ESPVT_SAMPLER_2D,
            1);
    SGITestData data;
    data.HighResWidth = 32;
    data.HighResHeight = 32;
    data.BlockLightCounts = {0, 0, 0, 0};
    scene::CGIBakerPtr baker(new CGIBaker(&driver, data.finish(), 2, LANTHORN_GI_BAKER_EFFECTS));
    // glGetError() returns one recorded error at a time. The loop empties what came before, so the
    // check after the set-up counts for the set-up alone.
    while (glGetError() != GL_NO_ERROR) {
    }
    ASSERT_TRUE(baker->initialize());
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_NE(baker->getLowResTarget(), nullptr);
    EXPECT_NE(baker->getDirectTarget(), nullptr);
    EXPECT_NE(baker->getBlendMaterial(), nullptr);
    EXPECT_NE(baker->getBlendParameterId(2), 0xFFFF) << "the blend program's InterpolationFactor";
    // A parameter that the compiled program does not use is also treated as a failure, although it
    // is no error line.
    for (const auto& line : log.lines()) {
      EXPECT_NE(line.level, ELL_ERROR) << line.text;
      EXPECT_EQ(line.text.find("unused parameter"), std::string::npos) << line.text;
    }
    // The baker is released while the window's GL context still exists, so that deleting its
    // textures and targets can be checked for errors too.
    baker = nullptr;
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  });
}

}  // namespace
}  // namespace orvane::test
