// Bake materials and their textures as they reach the lightmapping library:
// channels, transparency, scales, texture uploads shared by name, texels from
// memory or from the ".tga" file of a ".pvx" texture, and library failures.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LightBuilder/BakeMaterialData.h"
#include "LightBuilder/BeastException.h"
#include "LightBuilder/BeastMaterialExport.h"
#include "LogManager/LogManager.h"
#include "Orvane/EditorFileSystem.h"
#include "lightmapper/lightmapper.h"
#include "lightmapper/lightmapperTesting.h"
#include "lightmapperScene.h"
#include "materialRendererTestSupport.h"
#include "orvane/engineStartCounting.h"
#include "orvane/video/CImage.h"
#include "orvane/video/CNullDriver.h"
#include "orvane/video/CTextureManager.h"
#include "scopedCustomFolders.h"
#include "testSupport.h"
#include "video/texturePixelFormat.h"

namespace beast_material_export_test {

namespace fs = std::filesystem;
using orvane::video::CMaterialPtr;
using orvane::video::ITexturePtr;
using W = SBeastClassicMaterialWrapper;

// Starts the engine when built and stops it when destroyed. As a fixture member it covers what is
// declared after it, because members are destroyed in reverse order.
struct SEngineOn {
  SEngineOn() { orvane::startEngine(); }
  ~SEngineOn() { orvane::stopEngine(); }
};

// The renderer's declaration of a bake parameter, by the kind its name tells.
orvane::video::test::SParameterSpec BakeParameter(const char* name) {
  using namespace orvane::video;
  // The order of the tests below matters, since one name can match several. "UseDiffuseColorOnly"
  // contains "Color" as well, and is an int flag only because the "Use" test comes before the
  // colour test.
  const std::string text = name;
  if (text.find("Sampler") != std::string::npos) return {name, ESPT_TEXTURE, ESPVT_SAMPLER_2D, 1};
  if (text.rfind("Use", 0) == 0 || text == "DoNotReceiveShadow") return {name, ESPT_CONSTANT, ESPVT_INT, 1};
  // A name with both "Color" and "Water" is passed over here, and becomes a three-float vector at
  // the "Water" prefix test if it begins with that word.
  if (text.find("Color") != std::string::npos && text.find("Water") == std::string::npos)
    return {name, ESPT_CONSTANT, ESPVT_COLORF, 1};
  if (text == "LightmapScaleOffset") return {name, ESPT_CONSTANT, ESPVT_FLOAT_VECTOR_4, 1};
  if (text.rfind("Water", 0) == 0) return {name, ESPT_CONSTANT, ESPVT_FLOAT_VECTOR_3, 1};
  if (text == "UVTile" || text == "UVOffset") return {name, ESPT_CONSTANT, ESPVT_FLOAT_VECTOR_2, 1};
  // Whatever no test above took is a single float, such as "DiffuseScale", "Shininess" or
  // "Reflection".
  return {name, ESPT_CONSTANT, ESPVT_FLOAT, 1};
}

// An uncompressed 32-bit TGA of width x height, every pixel (r, g, b, a).
void WriteTga(const fs::path& path, uint16_t width, uint16_t height, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  // Width and height go in low byte first, so a width of 4 becomes the bytes 4 and 0. The header
  // is 18 bytes long.
  std::vector<uint8_t> bytes = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                static_cast<uint8_t>(width), static_cast<uint8_t>(width >> 8),
                                static_cast<uint8_t>(height), static_cast<uint8_t>(height >> 8), 32, 0x28};
  // The format stores blue first, hence the b, g, r, a order. With a width or height of 0 the loop
  // adds nothing and the file is the header alone, which the empty texture test relies on.
  for (int i = 0; i < width * height; ++i) bytes.insert(bytes.end(), {b, g, r, a});
  // The stream is a temporary, so it is flushed and closed at the end of this statement and the
  // file is complete when the function returns.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

// Holds one null driver, one renderer that declares every bake parameter, and one library scene
// per test. The declaration order of the members is part of the setup: the engine comes before the
// driver, and the driver before the renderer, materials and textures made from it.
class BeastMaterialExportTest : public testing::Test {
 protected:
  BeastMaterialExportTest() {
    // Only the console output is switched off; Warned still reads the entries of this log.
    mLog.EnableConsole(false);
    // The process's file system is never released; the driver's reference
    // must not be the one that frees it.
    GetEditorFileSystem()->grab();
    // File and driver must share one file system, because the tests switch its ".tga" and ".pvx"
    // lookup and expect the export to follow. The working directory moves to the temporary folder
    // next, so a plain name such as "rock.tga" is found there.
    mDriver->getTextureManager()->setFileSystem(GetEditorFileSystem());
    GetEditorFileSystem()->changeWorkingDirectoryTo(mDir.path().string().c_str());
    std::vector<orvane::video::test::SParameterSpec> parameters;
    // Walks kNames in order, so this renderer lists the parameters as W::EParam does. The last
    // test compares it with renderers that list them otherwise.
    for (const char* name : W::kNames) parameters.push_back(BakeParameter(name));
    mRenderer = orvane::video::test::defineRenderer(mDriver.get(), kBeastClassicRenderer, nullptr,
                                                    {{"Lightmapped", 1, 700}}, parameters);
  }
  ~BeastMaterialExportTest() override {
    // Materials go before the textures they refer to. Left to the members alone it would be the
    // other way round, since mTextures is declared later and is destroyed first.
    mMaterials.clear();
    mTextures.clear();
  }

  // Returns the wrapper that lives in the material's user data, not a copy. mMaterials holds a
  // reference to the material, so the wrapper stays valid when later calls grow the vector: only
  // the pointers move.
  W& Material() {
    CMaterialPtr material = orvane::video::CMaterial::allocate(mRenderer, "mb");
    material->setUserData(new vrel::SMaterialUserData(material));
    mMaterials.push_back(material);
    return *vrel::SMaterialUserData::Of(material.get())->GetWrapper();
  }
  // Translates the enumerator to the renderer's own id through the wrapper. ASSERT_TRUE leaves
  // this function alone, so after a refused value the calling test is marked as failed but still
  // runs on. The type of the value has to suit the kind that BakeParameter declared.
  template <class T>
  static void Set(W& wrapper, W::EParam parameter, const T& value) {
    ASSERT_TRUE(wrapper.material->setParameter(wrapper.ids[parameter], 0, value)) << W::kNames[parameter];
  }
  // The flag is passed as an s32 because BakeParameter declares the "Use" names as ints.
  static void SetOn(W& wrapper, W::EParam parameter) { Set(wrapper, parameter, orvane::s32(1)); }

  // A texture whose texels stay in memory, in the format given.
  ITexturePtr MemoryTexture(const char* name, orvane::u32 format, orvane::u32 width = 4, orvane::u32 height = 2) {
    // The texels are not filled in, as the tests look at size, format and byte count. The default
    // 4 x 2 gives 8 pixels, hence 32 bytes at four bytes a pixel.
    orvane::video::CImagePtr image(new orvane::video::CImage(format, width, height));
    mTextures.push_back(mDriver->getTextureManager()->addTexture(name, image));
    return mTextures.back();
  }
  // A texture of a compressed format, as ".pvx" files give.
  ITexturePtr CompressedTexture(const char* name) {
    // The 8 x 8 size differs on purpose from the 4 x 2 of "rock.tga", so a test can tell which of
    // the two sizes was uploaded.
    mTextures.push_back(mDriver->getTextureManager()->addTexture(
        8, 8, name, orvane::video::EPF_COMPRESSED_RGBA_PVRTC_4BPP, true));
    return mTextures.back();
  }

  // Exports into the fixture's own scene. A test that needs a scene without earlier content calls
  // createBeastMaterial with its own library instead.
  void Export(W& wrapper) { wrapper.createBeastMaterial(mDriver.get(), mLibrary.manager, mLibrary.scene); }

  // Takes a new snapshot of the scene at each call. It uses EXPECT_EQ because ASSERT_EQ cannot be
  // used in a function that returns a value; on failure the caller gets what was filled in so far.
  platform::lightmapper_testing::SceneInfo Scene() const {
    platform::lightmapper_testing::SceneInfo info;
    EXPECT_EQ(platform::lightmapper_testing::InspectScene(mLibrary.scene, info), ILB_ST_SUCCESS);
    return info;
  }
  // Finds the material by the name its latest export gave the wrapper, so after a second export
  // this is the newer one. The loop's range is a member of a temporary, which keeps the whole
  // snapshot alive until the loop ends.
  platform::lightmapper_testing::MaterialInfo Exported(const W& wrapper) const {
    for (const auto& material : Scene().materials)
      if (material.name == ToBeastString(wrapper.libraryMaterialName)) return material;
    ADD_FAILURE() << "no library material of the wrapper";
    return {};
  }
  // A material made through the library alone: the library's own defaults.
  platform::lightmapper_testing::MaterialInfo LibraryDefaults() {
    // The counter keeps the names apart when one test asks for defaults several times. Each call
    // leaves another material in the fixture's scene, so a test that counts materials must not
    // call this before counting.
    const std::u16string name = u"plain" + ToBeastString(std::to_string(++mPlainMaterials));
    ILBMaterialHandle plain = nullptr;
    EXPECT_EQ(ILBCreateMaterial(mLibrary.scene, name.c_str(), &plain), ILB_ST_SUCCESS);
    for (const auto& material : Scene().materials)
      if (material.name == name) return material;
    return {};
  }

  // Answers for the whole life of the log, not for the last export alone.
  bool Warned() const {
    for (const SLogEntry* entry : mLog.GetEntries())
      if (entry->m_kind == SLogEntry::KIND_WARNING) return true;
    return false;
  }

  // Declared before the working directory guard, so the guard is destroyed first and the folder is
  // no longer the working directory when its turn comes.
  lanthorn::test::ScopedTempDir mDir{"lanthorn-beast-material"};
  // The file system's working directory is the process's too.
  lanthorn::test::ScopedWorkingDirectory mCwd{fs::current_path()};
  lanthorn::test::ScopedCustomFolders mFolders;
  CLogManager mLog;
  // Must stand before mDriver: the engine is then running when the driver is made, and stops after
  // the driver, renderer, materials and textures are gone.
  SEngineOn mEngine;
  orvane::video::CNullDriverPtr mDriver{new orvane::video::CNullDriver(nullptr)};
  orvane::video::CMaterialRendererPtr mRenderer;
  std::vector<CMaterialPtr> mMaterials;
  std::vector<ITexturePtr> mTextures;
  int mPlainMaterials = 0;
  lanthorn::test::SLightmapperScene mLibrary;
};

// Compares exactly, without a tolerance. The tests use halves and quarters, which a float holds
// without rounding, or values read from the library twice.
bool SameColour(const ILBLinearRGBA& a, const ILBLinearRGBA& b) {
  return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

}  // namespace beast_material_export_test

using beast_material_export_test::BeastMaterialExportTest;
using beast_material_export_test::W;
using orvane::video::ITexturePtr;

// The start of the counter is not assumed, since exports of other tests in the same process may
// have moved it. If the first name ends in 5, the second must end in 6 and the repeated export in
// 7.
TEST_F(BeastMaterialExportTest, MaterialsAreNamedFromOneRunningCounter) {
  W& first = Material();
  W& second = Material();
  Export(first);
  Export(second);
  // Checked with ASSERT because the next line cuts off these nine characters, and stoi throws when
  // no digits follow.
  ASSERT_EQ(first.libraryMaterialName.rfind(L"Material_", 0), 0u);
  const int number = std::stoi(first.libraryMaterialName.substr(9));
  EXPECT_EQ(second.libraryMaterialName, L"Material_" + std::to_wstring(number + 1));
  // A second export of the same wrapper takes the next name again.
  Export(first);
  EXPECT_EQ(first.libraryMaterialName, L"Material_" + std::to_wstring(number + 2));
  EXPECT_NE(first.libraryMaterial, nullptr);
  // Three, not two: the repeated export adds a material and the wrapper's earlier one stays in the
  // scene.
  EXPECT_EQ(Scene().materials.size(), 3u);
}

// Runs the same two exports for channels 0, 1 and 2. Every value is set in both, so what is
// missing from the library was left out by the export and not by the test.
TEST_F(BeastMaterialExportTest, ColourOnlyChannelsSendColourAndScaleWhileTexturedOnesSendTextureAndLayer) {
  const struct {
    int channel;
    W::EParam colourOnly, sampler, colour, scale;
  } channels[] = {
      {0, W::UseDiffuseColorOnly, W::DiffuseMapSampler, W::DiffuseColor, W::DiffuseScale},
      {1, W::UseSpecularColorOnly, W::SpecularMapSampler, W::SpecularColor, W::SpecularScale},
      {2, W::UseEmissiveColorOnly, W::EmissiveMapSampler, W::EmissiveColor, W::EmissiveScale},
  };
  const ITexturePtr texture = MemoryTexture("stone", orvane::video::EPF_R8G8B8A8);
  for (const auto& c : channels) {
    SCOPED_TRACE(c.channel);
    // Colour only, though a texture is there.
    W& colourOnly = Material();
    SetOn(colourOnly, c.colourOnly);
    Set(colourOnly, c.sampler, texture);
    Set(colourOnly, c.colour, orvane::video::SColorf(0.25f, 0.5f, 0.75f, 1.0f));
    Set(colourOnly, c.scale, 0.5f);
    // The layer is named here too, to show that it stays behind together with the texture.
    colourOnly.setUVLayerName(c.channel, L"uv0");
    Export(colourOnly);
    const auto coloured = Exported(colourOnly);
    EXPECT_TRUE(beast_material_export_test::SameColour(coloured.colors[c.channel], {0.25f, 0.5f, 0.75f, 1.0f}));
    EXPECT_EQ(coloured.textures[c.channel], u"");
    EXPECT_EQ(coloured.uvLayers[c.channel], u"");
    EXPECT_EQ(coloured.scales[c.channel], 0.5f);

    // Textured: the texture with the channel's layer from the wrapper's map.
    W& textured = Material();
    Set(textured, c.sampler, texture);
    Set(textured, c.colour, orvane::video::SColorf(0.25f, 0.5f, 0.75f, 1.0f));
    Set(textured, c.scale, 2.0f);
    textured.setUVLayerName(c.channel, L"uv3");
    Export(textured);
    const auto mapped = Exported(textured);
    EXPECT_EQ(mapped.textures[c.channel], u"stone");
    EXPECT_EQ(mapped.uvLayers[c.channel], u"uv3");
    EXPECT_EQ(mapped.scales[c.channel], 2.0f);
    // A textured channel does not send its colour, so the library's default must still be there.
    // It is read from a plain material instead of being written here as a number.
    EXPECT_TRUE(beast_material_export_test::SameColour(mapped.colors[c.channel], LibraryDefaults().colors[c.channel]));
  }
}

// Channel 7 has a flag that turns it on, unlike the channels above whose flag turns their texture
// off. Without UseNormalMap the texture stays behind although sampler and layer are set.
TEST_F(BeastMaterialExportTest, TheNormalMapChannelTakesTheNormalTextureAloneAndOnlyWhenUsed) {
  const ITexturePtr normals = MemoryTexture("normals", orvane::video::EPF_R8G8B8A8);
  W& unused = Material();
  Set(unused, W::NormalMapSampler, normals);
  unused.setUVLayerName(7, L"uv0");
  Export(unused);
  EXPECT_EQ(Exported(unused).textures[7], u"");

  W& used = Material();
  SetOn(used, W::UseNormalMap);
  Set(used, W::NormalMapSampler, normals);
  used.setUVLayerName(7, L"uv0");
  Export(used);
  const auto exported = Exported(used);
  const auto defaults = LibraryDefaults();
  EXPECT_EQ(exported.textures[7], u"normals");
  EXPECT_EQ(exported.uvLayers[7], u"uv0");
  // Neither a colour nor a scale is sent for this channel, so both must equal those of an
  // untouched material.
  EXPECT_TRUE(beast_material_export_test::SameColour(exported.colors[7], defaults.colors[7]));
  EXPECT_EQ(exported.scales[7], defaults.scales[7]);
}

// Alpha counts as transparency only in the row where no opaque colour, no opacity texture and no
// environment map is used. With both colour and texture the colour wins, and the environment map
// switches alpha off without putting anything on channel 3.
TEST_F(BeastMaterialExportTest, OpacityDecidesWhetherAlphaIsTransparency) {
  const ITexturePtr opacity = MemoryTexture("opacity", orvane::video::EPF_R8G8B8A8);
  const struct {
    const char* name;
    bool opaqueColourOnly, opacityTexture, envMap;
    bool alphaAsTransparency;
    bool colourOnChannel3, textureOnChannel3;
  } cases[] = {
      {"nothing opaque", false, false, false, true, false, false},
      {"opaque colour only", true, false, false, false, true, false},
      {"opacity texture", false, true, false, false, false, true},
      {"environment map", false, false, true, false, false, false},
      {"opaque colour only with a texture", true, true, false, false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    W& wrapper = Material();
    if (c.opaqueColourOnly) SetOn(wrapper, W::UseOpaqueColorOnly);
    if (c.opacityTexture) Set(wrapper, W::OpaqueMapSampler, opacity);
    if (c.envMap) SetOn(wrapper, W::UseEnvMap);
    // Colour and scale are set in every row, so the rows that expect neither prove that the export
    // ignored them.
    Set(wrapper, W::OpaqueColor, orvane::video::SColorf(0.5f, 0.5f, 0.5f, 0.5f));
    Set(wrapper, W::OpaqueScale, 0.25f);
    Export(wrapper);
    const auto exported = Exported(wrapper);
    const auto defaults = LibraryDefaults();
    EXPECT_EQ(exported.alphaAsTransparency, c.alphaAsTransparency);
    // Compares two truths: in the rows without a colour the channel must not hold these halves,
    // which works because the library's default is another colour.
    EXPECT_EQ(beast_material_export_test::SameColour(exported.colors[3], {0.5f, 0.5f, 0.5f, 0.5f}), c.colourOnChannel3);
    EXPECT_EQ(exported.textures[3], c.textureOnChannel3 ? u"opacity" : u"");
    // The condition groups as (colour or texture) before the question mark, so either one brings
    // the scale of 0.25 along.
    EXPECT_EQ(exported.scales[3], c.colourOnChannel3 || c.textureOnChannel3 ? 0.25f : defaults.scales[3]);
  }
}

TEST_F(BeastMaterialExportTest, ShininessAndReflectionAreTheScalesOfChannelsFourAndFive) {
  W& wrapper = Material();
  Set(wrapper, W::Shininess, 0.3f);
  Set(wrapper, W::Reflection, 0.7f);
  Export(wrapper);
  const auto exported = Exported(wrapper);
  // Exact comparison holds for 0.3 too, since both sides are the same float and nothing is
  // calculated on the way.
  EXPECT_EQ(exported.scales[4], 0.3f);
  EXPECT_EQ(exported.scales[5], 0.7f);
}

TEST_F(BeastMaterialExportTest, TexturesReachTheLibraryOnceInTheirFormat) {
  using namespace orvane::video;
  beast_material_export_test::WriteTga(mDir.path() / "rock.tga", 4, 2, 10, 20, 30, 40);
  // What the ".pvx" lookup would open: no image a loader takes.
  lanthorn::test::WriteAll(mDir.path() / "rock.pvx", "not an image");
  // The byte count is width times height times the size of a pixel. For 4 x 2 that is 24 at three
  // bytes, 32 at four, 96 at three floats and 128 at four floats. The compressed rows leave the
  // format at 0 because it is not used for them.
  const struct {
    const char* name;
    std::vector<const char*> textures;  // one material each, on the diffuse channel
    bool compressed;
    orvane::u32 format;
    bool tgaBefore;
    const char* uploaded;  // null: nothing uploaded
    int32_t width, height, libraryFormat;
    size_t bytes;
  } cases[] = {
      {"two materials share one texture", {"shared", "shared"}, false, EPF_R8G8B8A8, false, "shared", 4, 2, 5, 32},
      {"R8G8B8 in memory", {"rgb"}, false, EPF_R8G8B8, false, "rgb", 4, 2, 4, 24},
      {"R8G8B8A8 in memory", {"rgba"}, false, EPF_R8G8B8A8, false, "rgba", 4, 2, 5, 32},
      {"RGB32F in memory", {"rgb32f"}, false, EPF_RGB32F, false, "rgb32f", 4, 2, 1, 96},
      {"RGBA32F in memory", {"rgba32f"}, false, EPF_RGBA32F, false, "rgba32f", 4, 2, 2, 128},
      // The file image is 4 x 2 while the texture is 8 x 8: the image's size
      // is uploaded.
      {"a .pvx texture from its .tga file", {"rock.pvx"}, true, 0, false, "rock.pvx", 4, 2, 5, 32},
      {"the same with the .tga lookup already on", {"rock.pvx"}, true, 0, true, "rock.pvx", 4, 2, 5, 32},
      {"a texture without a loadable file", {"lost.pvx"}, true, 0, false, nullptr, 0, 0, 0, 0},
      {"the same with the .tga lookup already on", {"lost.pvx"}, true, 0, true, nullptr, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A library of its own for each row, so the count of textures below is not raised by earlier
    // rows. The driver's textures do live on from row to row.
    lanthorn::test::SLightmapperScene library;
    std::vector<W*> wrappers;
    for (const char* name : c.textures) {
      // The second "shared" finds the texture made for the first, so both materials hold the same
      // one. The repeated ".pvx" rows find theirs again in the same way.
      ITexturePtr texture = mDriver->getTextureManager()->getTexture(name);
      if (!texture) texture = c.compressed ? CompressedTexture(name) : MemoryTexture(name, c.format);
      ASSERT_TRUE(texture);
      if (!c.compressed) {
        // Makes sure the row really tests the path from memory: the texels must be there and the
        // driver must not have changed the format.
        ASSERT_NE(texture->getClientData(), nullptr);
        ASSERT_EQ(texture->getPixelFormat(), c.format);
      }
      W& wrapper = Material();
      Set(wrapper, W::DiffuseMapSampler, texture);
      wrappers.push_back(&wrapper);
    }
    // Set in both directions, since the file system is shared by the process and still has the
    // state of the row before.
    if (c.tgaBefore)
      GetEditorFileSystem()->UseTgaTextures();
    else
      GetEditorFileSystem()->UsePvxTextures();
    for (W* wrapper : wrappers) wrapper->createBeastMaterial(mDriver.get(), library.manager, library.scene);
    // The export may switch the lookup to reach the ".tga" file but has to leave it as found, also
    // when no file could be loaded.
    EXPECT_EQ(GetEditorFileSystem()->IsUsingTgaTextures(), c.tgaBefore);

    platform::lightmapper_testing::SceneInfo scene;
    ASSERT_EQ(platform::lightmapper_testing::InspectScene(library.scene, scene), ILB_ST_SUCCESS);
    if (c.uploaded == nullptr) {
      EXPECT_TRUE(scene.textures.empty());
    } else {
      // One upload even for the two materials that share a texture. It bears the texture's own
      // name, so "rock.pvx" stays "rock.pvx" although its texels came from "rock.tga".
      ASSERT_EQ(scene.textures.size(), 1u);
      const auto& texture = scene.textures[0];
      EXPECT_EQ(texture.name, ToBeastString(c.uploaded));
      EXPECT_EQ(texture.width, c.width);
      EXPECT_EQ(texture.height, c.height);
      EXPECT_EQ(texture.format, c.libraryFormat);
      EXPECT_EQ(texture.byteCount, c.bytes);
      EXPECT_TRUE(texture.ended);
    }
    ASSERT_EQ(scene.materials.size(), c.textures.size());
    // A texture that cannot be loaded does not stop the export: the material is still made, with
    // no texture on its diffuse channel.
    for (const auto& material : scene.materials)
      EXPECT_EQ(material.textures[0], c.uploaded == nullptr ? u"" : ToBeastString(c.uploaded));
  }
  // The file system outlives this test, so the lookup is put back for the next one.
  GetEditorFileSystem()->UsePvxTextures();
}

TEST_F(BeastMaterialExportTest, AnEmptyTextureIsLeftOutWithAWarning) {
  // A texture without texels in memory whose file image is 0 x 0.
  beast_material_export_test::WriteTga(mDir.path() / "void.tga", 0, 0, 0, 0, 0, 0);
  const ITexturePtr empty = CompressedTexture("void.pvx");
  ASSERT_TRUE(empty);
  GetEditorFileSystem()->UsePvxTextures();
  // Calls the upload directly to see its result: an empty image gives null and a warning, not an
  // exception as a failing library call does.
  EXPECT_EQ(ExportTextureToBeast(mDriver.get(), mLibrary.manager, empty), nullptr);
  EXPECT_TRUE(Warned());
  EXPECT_TRUE(Scene().textures.empty());
  EXPECT_FALSE(GetEditorFileSystem()->IsUsingTgaTextures());
}

TEST_F(BeastMaterialExportTest, ALibraryFailureThrowsItsStatus) {
  W& wrapper = Material();
  try {
    // The null scene makes the library refuse the material, and the status it returned must arrive
    // unchanged in the exception.
    wrapper.createBeastMaterial(mDriver.get(), mLibrary.manager, nullptr);
    ADD_FAILURE() << "no exception";
  } catch (const bex::Exception& error) {
    EXPECT_EQ(error.GetStatus(), ILB_ST_INVALID_HANDLE);
  }
  // An upload into no manager.
  const ITexturePtr texture = MemoryTexture("stone", orvane::video::EPF_R8G8B8A8);
  // The texture has its texels in memory, so the missing manager is what fails here and not the
  // search for a file.
  try {
    ExportTextureToBeast(mDriver.get(), nullptr, texture);
    ADD_FAILURE() << "no exception";
  } catch (const bex::Exception& error) {
    EXPECT_EQ(error.GetStatus(), ILB_ST_INVALID_HANDLE);
  }
  // A scene that takes no more content.
  ASSERT_EQ(ILBEndScene(mLibrary.scene), ILB_ST_SUCCESS);
  // The same wrapper can be exported again after a failure. The status now differs from the one
  // for a null scene, which shows that it is passed on and not fixed.
  try {
    Export(wrapper);
    ADD_FAILURE() << "no exception";
  } catch (const bex::Exception& error) {
    EXPECT_EQ(error.GetStatus(), ILB_ST_INVALID_STATE);
  }
}

// Materials of renderers that list the bake parameters in other orders, or
// only some of them, made one after another: each wrapper's ids name its own
// renderer's parameters, and a parameter its renderer lacks is absent.
TEST_F(BeastMaterialExportTest, EachWrapperTakesTheIdsOfItsOwnRenderersParameters) {
  std::vector<orvane::video::test::SParameterSpec> reversed, even;
  // The index is unsigned, so it is tested before it is lowered: the loop body sees the last index
  // down to 0 and stops without wrapping round.
  for (size_t i = W::kNames.size(); i-- > 0;)
    reversed.push_back(beast_material_export_test::BakeParameter(W::kNames[i]));
  for (size_t i = 0; i < W::kNames.size(); i += 2)
    even.push_back(beast_material_export_test::BakeParameter(W::kNames[i]));
  // The three renderers live in one driver, so the two extra ones get names of their own.
  const std::string classic = kBeastClassicRenderer;
  const orvane::video::CMaterialRendererPtr reversedRenderer = orvane::video::test::defineRenderer(
      mDriver.get(), (classic + "_REVERSED").c_str(), nullptr, {{"Lightmapped", 1, 700}}, reversed);
  const orvane::video::CMaterialRendererPtr evenRenderer = orvane::video::test::defineRenderer(
      mDriver.get(), (classic + "_EVEN").c_str(), nullptr, {{"Lightmapped", 1, 700}}, even);
  ASSERT_TRUE(reversedRenderer && evenRenderer);
  // The rows go back and forth between renderers, so ids kept from the row before would name wrong
  // parameters in the next.
  const struct {
    const char* what;
    orvane::video::CMaterialRendererPtr renderer;
    bool evenOnly;
  } cases[] = {{"in order", mRenderer, false},
               {"reversed", reversedRenderer, false},
               {"every other", evenRenderer, true},
               {"reversed again", reversedRenderer, false},
               {"in order again", mRenderer, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    orvane::video::CMaterialPtr material = orvane::video::CMaterial::allocate(c.renderer, "mb");
    const W wrapper(material);
    for (size_t p = 0; p < W::kNames.size(); ++p) {
      // The small renderer was given indices 0, 2, 4 and so on; each odd one must be reported as
      // absent and has no definition to look up.
      if (c.evenOnly && p % 2 == 1) {
        EXPECT_EQ(wrapper.ids[p], W::ABSENT) << W::kNames[p];
        continue;
      }
      // Resolves the id back to a name through the renderer, so the test does not depend on how
      // ids are numbered.
      const orvane::video::SShaderParameterDef* def = c.renderer->getParameterDef(wrapper.ids[p]);
      ASSERT_NE(def, nullptr) << W::kNames[p];
      EXPECT_STREQ(def->Name.c_str(), W::kNames[p]);
    }
  }
}
