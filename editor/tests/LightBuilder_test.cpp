// The light builder: its bake settings and their file, the registry of baked
// lightmaps with its light-info file, the bake material data and the
// lightmap display switches, on the null driver.
#include <sys/resource.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/LevelObject.h"
#include "LightBuilder/BakeMaterialData.h"
#include "LightBuilder/BeastException.h"
#include "LightBuilder/LightBuildWindow.h"
#include "LightBuilder/LightBuilder.h"
#include "Orvane/CustomColladaFactory.h"
#include "Orvane/CustomSceneManager.h"
#include "Orvane/MainOrvaneDevice.h"
#include "Solution/Solution.h"
#include "commonExtend/CMaterialParams.h"
#include "levelObjectFixture.h"
#include "bakeModel.h"
#include "bdaeWriter.h"
#include "lightmapShaders.h"
#include "lightmapperScene.h"
#include "materialRendererTestSupport.h"
#include "messageBoxes.h"
#include "scopedExportRun.h"
#include "support/recordingDriver.h"
#include "orvane/collada/CColladaAnimationStreamingManager.h"
#include "orvane/collada/CColladaDatabase.h"
#include "orvane/collada/CColladaResFileManager.h"
#include "orvane/collada/CRootSceneNode.h"
#include "orvane/engineStartCounting.h"
#include "orvane/io/CTbxFileSystem.h"
#include "orvane/scene/CLodMeshSceneNode.h"
#include "orvane/scene/ILodSelector.h"
#include "orvane/video/CMaterialVertexAttributeMap.h"
#include "orvane/video/CVertexStreams.h"
#include "orvane/scene/CSimpleMesh.h"
#include "orvane/video/CGlobalMaterialParameterManager.h"
#include "orvane/video/CNullDriver.h"
#include "orvane/video/CTextureManager.h"
#include "orvane/video/ICodeShaderManager.h"
#include "testSupport.h"
#include "wxGuiTest.h"
#include "buildPaths.h"

namespace lightBuilderTest {

namespace fs = std::filesystem;
using orvane::core::vector4df;
using orvane::video::CMaterialPtr;
using orvane::video::ITexturePtr;

using lanthorn::test::BakeModelDocument;
using lanthorn::test::BakePass;
using lanthorn::test::BakeParameterType;
using lanthorn::test::CLinkingDriver;
using lanthorn::test::SBakeParameterType;
using lanthorn::test::SModelNode;

// Folder of the reference files that the save tests compare byte for byte:
// "defaults_LightBuilder.xml" for the settings and "city_LightInfo.xml" for the registry. A change
// to the written format, even to its spacing or encoding, needs these files changed with it.
const fs::path kData = fs::path(LANTHORN_TEST_DATA_DIR) / "editor" / "lightbuilder";

// UTF-16LE bytes (after the byte-order mark) as narrow text, for searches.
std::string Utf16Text(const std::string& bytes) {
  std::string text;
  // Starts behind the two bytes of the mark and keeps the low byte of each pair, so 3C 00 becomes
  // "<". This holds for characters below U+0100; higher ones lose their upper byte. The bound i +
  // 1 < size drops an odd last byte and lets an empty or two-byte text give an empty result.
  for (size_t i = 2; i + 1 < bytes.size(); i += 2) text += bytes[i];
  return text;
}

// A mesh with the name its model gives it.
class CNamedMesh : public orvane::scene::CSimpleMesh {
 public:
  explicit CNamedMesh(std::string name) : mName(std::move(name)) {}
  // The pointer leads into mName, so it is good for as long as the mesh lives. The registry keys
  // its mesh entries by this name.
  const char* getName() const override { return mName.c_str(); }

 private:
  std::string mName;
};

// Ties the engine's run to the lifetime of a member. The fixture declares one ahead of its device,
// drivers and textures, so the engine starts before they are made and stops after they are gone.
struct SEngineRun {
  SEngineRun() { orvane::startEngine(); }
  ~SEngineRun() { orvane::stopEngine(); }
};

// A null driver of the OpenGL family: a model's effects become renderers.
class CLightBuilderModelDriver : public orvane::video::CNullDriver {
 public:
  CLightBuilderModelDriver() : CNullDriver(nullptr) {}
  orvane::u32 getDriverType() const override { return 32; }
};

// Turns one stage of a written pass into the description the shader manager keys programs by.
// WrittenModel joins the vertex and the fragment description into one key, so both the source name
// and the extra text have to be those of the model's own pass.
orvane::video::ICodeShaderManager::SCodeDescription BakeStageCode(const lanthorn::test::bdae::PassStage& stage) {
  orvane::video::ICodeShaderManager::SCodeDescription code;
  code.SourceFile = stage.source;
  code.Extra = stage.extra;
  return code;
}

// The meshes of a scene's mesh nodes and of every level of its LOD nodes.
std::vector<orvane::scene::IMesh*> MeshesOf(orvane::scene::ISceneNode* root) {
  // The list holds plain pointers without a reference, so it may be used only while the scene
  // under `root` is kept. Meshes of plain mesh nodes come first, followed by those of the LOD
  // nodes from level 0 upward. A mesh node without a mesh, such as a root made only to hold
  // children, adds nothing.
  std::vector<orvane::scene::IMesh*> meshes;
  std::vector<orvane::scene::ISceneNodePtr> nodes;
  root->collectNodesOfType(orvane::scene::ESNT_MESH, nodes);
  for (const orvane::scene::ISceneNodePtr& node : nodes)
    if (orvane::scene::IMesh* mesh = static_cast<orvane::scene::CMeshSceneNode*>(node.get())->getMesh())
      meshes.push_back(mesh);
  // Emptied between the two searches, so that no plain mesh node can be left in the list whose
  // nodes are cast to LOD nodes below.
  nodes.clear();
  root->collectNodesOfType(orvane::scene::ESNT_LOD_MESH, nodes);
  for (const orvane::scene::ISceneNodePtr& node : nodes) {
    // The cast relies on the search above having asked for ESNT_LOD_MESH nodes.
    auto* lod = static_cast<orvane::scene::CLodMeshSceneNode*>(node.get());
    for (orvane::u32 level = 0; level < lod->getSelector()->getLodCount(); ++level)
      for (const orvane::scene::IMeshPtr& mesh : lod->getLodMeshes(level)) meshes.push_back(mesh.get());
  }
  return meshes;
}

// Common ground of the tests: a temporary working folder, a running engine, a device with a null
// driver and a fresh builder for each test. Bare names such as "LightBuilder.xml" land in that
// folder because mCwd makes it the working directory. The order of the members at the end of the
// class is the order of set-up, and its reverse is the order of tear-down.
class LightBuilderTest : public lanthorn::test::LevelObjectFixture {
 protected:
  // The driver goes to the device before the builder is made, because a builder registers its
  // display parameters on the device's driver while it is constructed. Made the other way round it
  // would wait for OnDeviceCreated, as ABuilderMadeBeforeTheDeviceWaitsForIt shows.
  LightBuilderTest() : mDevice(1, mArgv) {
    mDevice.SetVideoDriver(mDriver);
    mLights = std::make_unique<CLightBuilder>();
    // Two templates that differ in the BEAST_OBJECT flag. Objects of the first are bake objects,
    // which take lightmaps and go out of date; those of the second are there to show that they are
    // passed over.
    mBakeTemplate = AddTemplate("Building", "BEAST_OBJECT,ALLOW_CHILDREN", lanthorn::test::PARTS_ID);
    mPlainTemplate = AddTemplate("Prop", "ALLOW_CHILDREN", lanthorn::test::PARTS_ID);
  }
  // Takes things down by hand, because the level and the selection belong to the base class and
  // would outlive this class's members, the engine among them.
  ~LightBuilderTest() override {
    // The level's nodes hold materials of the engine, which stops first.
    mSelection.ClearSelection();
    mLevel.ClearLevel();
    // The builder goes while the device still has its driver, the mirror image of the constructor.
    mLights.reset();
    mDevice.SetVideoDriver(nullptr);
  }

  // Made on the first call and then shared by all materials of the test. Its parameters are the
  // wrapper's own names with the types of the bake effect, so that the wrapper finds each of them.
  // "Lightmapped" is technique 0 and "Unlit" technique 1, and the test of IsTechnique counts on
  // that order.
  orvane::video::CMaterialRendererPtr BakeRenderer() {
    if (!mBakeRenderer) {
      std::vector<orvane::video::test::SParameterSpec> parameters;
      for (const char* name : SBeastClassicMaterialWrapper::kNames) {
        const SBakeParameterType type = BakeParameterType(name);
        parameters.push_back({name, type.type, type.value, 1});
      }
      mBakeRenderer = orvane::video::test::defineRenderer(mDriver.get(), kBeastClassicRenderer, nullptr,
                                                          {{"Lightmapped", 1, 700}, {"Unlit", 1, 701}}, parameters);
    }
    return mBakeRenderer;
  }

  // A bake material with its bake data, optionally holding a lightmap.
  CMaterialPtr BakeMaterial(const char* name, const ITexturePtr& lightmap = nullptr,
                            const vector4df& scaleOffset = vector4df(1, 1, 0, 0)) {
    // Without a lightmap the material still gets its bake data, which makes it a bake material
    // that no bake has reached yet. Tests use that state for materials that must not be recorded.
    CMaterialPtr material = orvane::video::CMaterial::allocate(BakeRenderer(), name);
    auto* data = new vrel::SMaterialUserData(material);
    // The material holds the single reference to the data from here on:
    // BakeDataLivesAsLongAsItsMaterial reads a count of 1 for it. The plain pointer below is good
    // only as long as `material` is.
    material->setUserData(data);
    if (lightmap) data->SetLightmap(lightmap, scaleOffset);
    return material;
  }

  // Kept to the test's end: the texture manager does not hold its textures.
  ITexturePtr Texture(const char* name, orvane::u32 width = 4, orvane::u32 height = 4) {
    // The name matters more than the size here: a record stores it as the lightmap's file name,
    // and an application finds the texture again by it. Sizes other than 4 by 4 are used for the
    // checker, whose texels are counted.
    mTextures.push_back(mDriver->getTextureManager()->addTexture(width, height, name, 13, true));
    return mTextures.back();
  }

  // A mesh named `name` with one buffer per material.
  static orvane::scene::IMeshPtr Mesh(const char* name, const std::vector<CMaterialPtr>& materials) {
    // The mesh buffers are empty and have no attribute map. That is enough for recording and
    // applying lightmaps, which these tests follow through mesh names, material names and bake
    // data; conversion needs real vertex data and uses BufferMesh.
    boost::intrusive_ptr<CNamedMesh> mesh(new CNamedMesh(name));
    for (const CMaterialPtr& material : materials)
      mesh->addMeshBuffer(new orvane::scene::CMeshBuffer(), material, nullptr);
    return mesh;
  }

  // A child scene node named `name` under `parent`.
  static orvane::scene::ISceneNode* Group(orvane::scene::ISceneNode* parent, const char* name) {
    orvane::scene::ISceneNodePtr node(new orvane::scene::CMeshSceneNode(nullptr, parent));
    node->setName(name);
    return node.get();
  }

  // With a null mesh the object stays without a scene node. Callers then either test just that
  // state or hand over a root of their own, as the tests with written models do.
  CLevelObject* BakeObject(CLevelObject* parent, const wxString& name, const orvane::scene::IMeshPtr& mesh) {
    CLevelObject* object = mLevel.CreateObject(parent, mBakeTemplate);
    object->SetObjectName(name, false, false);
    if (mesh) {
      orvane::scene::ISceneNodePtr node(new orvane::scene::CMeshSceneNode(mesh));
      object->SetSceneNode(node.get());
    }
    return object;
  }

  // The registry's key of an object: its GetName() as UTF-8, not its GetObjectName(). Tests that
  // build light-info text by hand use it too, so that the file and the lookup agree on the name.
  static std::string Key(const CLevelObject* object) { return object->GetName().utf8_string(); }

  // Steps through object, mesh and material with find and gives null as soon as one is missing. It
  // must not create anything on the way, since several tests check exactly which entries the
  // builder's own lookups leave behind. The pointer leads into the registry and is good until a
  // load or a new recording changes it.
  const CLightBuilder::SMaterialLightmap* Entry(const std::string& object, const std::string& mesh,
                                              const std::string& material) const {
    const auto& registry = mLights->GetRegistry();
    const auto record = registry.find(object);
    if (record == registry.end()) return nullptr;
    const auto meshes = record->second.meshes.find(mesh);
    if (meshes == record->second.meshes.end()) return nullptr;
    const auto entry = meshes->second.find(material);
    return entry == meshes->second.end() ? nullptr : &entry->second;
  }

  static ITexturePtr Lightmap(const CMaterialPtr& material) {
    // Of gives null for a material without bake data, so this may be called only for materials
    // that carry it.
    return vrel::SMaterialUserData::Of(material.get())->GetLightMapSampler();
  }

  // Writes the settings as plain single-byte text, while SaveSettings writes UTF-16. Between the
  // hand-written files and the saved ones that are read back, the tests cover the reading of both.
  void WriteSettings(const fs::path& path, const std::string& body) {
    lanthorn::test::WriteAll(path, "<?xml version=\"1.0\"?>\n<attributes>\n" + body + "</attributes>\n");
  }

  // The scene of a model written to `name`, built on a driver of the OpenGL
  // family (whose effects become renderers) with the shader of the bake
  // effect's pass; every bake material gets its bake data.
  orvane::scene::ISceneNodePtr WrittenModel(const std::string& name, const std::string& bytes) {
    // The second driver and its file access are set up on the first call and then serve all models
    // of the test.
    if (!mModelDriver) {
      mModelFiles = new orvane::io::CTbxFileSystem();
      mModelResources = new orvane::collada::CResFileManager(mModelFiles);
      mModelStreaming = new orvane::collada::CColladaAnimationStreamingManager;
      mModelDriver = new CLightBuilderModelDriver;
      orvane::video::test::addFallbackShader(mModelDriver.get());
      orvane::video::ICodeShaderManager& shaders = *mModelDriver->getShaderManager();
      const lanthorn::test::bdae::PassDescription pass = BakePass();
      // The shader has to offer the bake parameters under the wrapper's names, because the
      // materials built from the model get their parameters through it. A name left out here would
      // read as ABSENT in the wrapper.
      std::vector<orvane::video::test::SUniform> uniforms = {
          {"WorldViewProjectionMatrix", orvane::video::ESPT_MODEL_VIEW_PROJECTION_MATRIX,
           orvane::video::ESPVT_FLOAT_MATRIX_4}};
      for (const char* parameter : SBeastClassicMaterialWrapper::kNames)
        uniforms.push_back({parameter, BakeParameterType(parameter).type, BakeParameterType(parameter).value});
      // The program key is put together from the model's own pass: both stages and the alpha test.
      // The shader is then registered under it in advance, so that the effect finds a finished
      // program where a null driver could not compile one.
      const std::string key = orvane::video::ICodeShaderManager::makeProgramKey(
          BakeStageCode(pass.vertex), BakeStageCode(pass.fragment), pass.alphaTest != 0, pass.alphaFunc);
      shaders.addShader(orvane::video::test::makeShader(mModelDriver.get(), shaders.getNextShaderId(), key.c_str(),
                                                        uniforms));
    }
    const std::string path = (mDir.path() / name).string();
    EXPECT_TRUE(lanthorn::test::bdae::WriteFile(path, bytes));
    // The database is kept to the end of the test, since the scene built from it may go on using
    // its data.
    mModels.push_back(std::make_unique<orvane::collada::CColladaDatabase>(path.c_str()));
    const orvane::scene::ISceneNodePtr root = mModels.back()->constructScene(mModelDriver.get());
    // A model that gives no scene is returned as null. Callers assert on it and print the log,
    // which says more than a crash further down.
    if (!root) return nullptr;
    for (orvane::scene::IMesh* mesh : MeshesOf(root.get()))
      for (orvane::u32 b = 0; b < mesh->getMeshBufferCount(); ++b) {
        const CMaterialPtr material = mesh->getMaterial(b);
        const char* renderer = material ? material->getMaterialRenderer()->getName() : nullptr;
        // The meshes of a written model share their materials, so the same material comes by once
        // per mesh. The test for existing user data gives each one its bake data once; without it
        // a later mesh would replace the data and any lightmap set on it.
        if (renderer && std::string(renderer) == kBeastClassicRenderer && !material->getUserData())
          material->setUserData(new vrel::SMaterialUserData(material));
      }
    return root;
  }

  // Declared ahead of mCwd, so on destruction the working directory is left first and the folder
  // goes afterwards.
  lanthorn::test::ScopedTempDir mDir{"lanthorn-light-builder"};
  lanthorn::test::ScopedWorkingDirectory mCwd{mDir.path()};
  // Stands before the device, the drivers and the textures, which all need a running engine when
  // they are made and when they are released.
  SEngineRun mEngine;
  // Nine characters: the eight of the name and the closing zero. The array is writable because the
  // device takes its arguments as main does, as char* with a null pointer after the last one; both
  // arrays therefore stand before mDevice.
  char mArg0[9] = "lanthorn";
  char* mArgv[2] = {mArg0, nullptr};
  CMainOrvaneDevice mDevice;
  orvane::video::CNullDriverPtr mDriver{new orvane::video::CNullDriver(nullptr)};
  orvane::video::CMaterialRendererPtr mBakeRenderer;
  // Comes after mDriver, so the textures are released while their driver still exists.
  std::vector<ITexturePtr> mTextures;
  std::unique_ptr<CLightBuilder> mLights;
  CGameObjectTemplate* mBakeTemplate = nullptr;
  CGameObjectTemplate* mPlainTemplate = nullptr;
  // What WrittenModel sets up, from the ground upward: files, resources, streaming, driver,
  // models. Destruction runs the other way, so the databases go first and the file system they
  // read from goes last.
  boost::intrusive_ptr<orvane::io::CTbxFileSystem> mModelFiles;
  boost::intrusive_ptr<orvane::collada::CResFileManager> mModelResources;
  boost::intrusive_ptr<orvane::collada::CColladaAnimationStreamingManager> mModelStreaming;
  orvane::video::CNullDriverPtr mModelDriver;
  std::vector<std::unique_ptr<orvane::collada::CColladaDatabase>> mModels;
};

// ---------------------------------------------------------------------------
// Settings

TEST_F(LightBuilderTest, SettingsStartWithTheDefaultsOfTheTable) {
  struct SRow {
    const char* name;
    const char* type;
    const char* value;
  };
  // The values are given as the handlers format them for the file, not as numbers. A colour is
  // written in hex as alpha, red, green, blue: "ff323232" is SColor(255, 50, 50, 50), which the
  // accessor check further down confirms.
  const SRow rows[] = {
      {"TexelPerWorldUnit", "float", "1"},
      {"LowestLODTexelScale", "float", "1"},
      {"LightmapChecker", "string", "TEX(texture-not-found)"},
      {"LightmapExportDir", "string", "textures"},
      {"LightmapExportPattern", "string", "g%04d_%d%d_lm.tga"},
      {"LightmapDimension", "int", "2048"},
      {"LightmapDownscale", "float", "1"},
      {"AODistance", "float", "100"},
      {"AOAngle", "float", "180"},
      {"AOContrast", "float", "1"},
      {"AOScale", "float", "1"},
      {"AOMinRays", "int", "64"},
      {"AOMaxRays", "int", "300"},
      {"AOAccuracy", "float", "1"},
      {"AOSmooth", "float", "1"},
      {"UseSky", "int", "1"},
      {"SkyColor", "color", "ffffffff"},
      {"SkyIntensity", "float", "1"},
      {"SkyIntensity2", "vector2d", "1,1"},
      {"UseSkyTexture", "int", "0"},
      {"SkyTexture", "string", "TEX(texture-not-found)"},
      {"SkyTextureFilterWidth", "float", "0.05"},
      {"UseAmbient", "int", "0"},
      {"AmbientColor", "color", "ff323232"},
      {"AmbientIntensity", "float", "1"},
      {"AmbientIntensity2", "vector2d", "1,1"},
  };
  const cpputils::CParamSetFile& settings = mLights->GetSettings();
  const cpputils::CParamMap* map = settings.findParams(cpputils::CParamSetFile::UNGROUPED);
  ASSERT_NE(map, nullptr);
  // Equal size together with the search for each row below means that the set holds these settings
  // and no others. A new setting has to be added to the table and to the reference file.
  EXPECT_EQ(map->size(), std::size(rows));
  for (const SRow& row : rows) {
    SCOPED_TRACE(row.name);
    const cpputils::CParamMap::Handle handle = map->find(FixedString(row.name));
    ASSERT_NE(handle, cpputils::CParamMap::INVALID_HANDLE);
    orvane::core::stringc typeName, tag;
    // The type name and the tag together select the handler, the same way a save finds the one
    // that writes the value.
    cpputils::getParamTypeNames(map->getType(handle), typeName, tag);
    EXPECT_EQ(typeName, row.type);
    const cpputils::IParamHandler* handler = settings.findHandler(typeName, tag);
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->format(*map, handle), row.value);
  }
  EXPECT_EQ(mLights->GetLightmapDimension(), 2048.0f);
  EXPECT_TRUE(mLights->GetUseSky());
  EXPECT_EQ(mLights->GetAmbientColor(), orvane::video::SColor(255, 50, 50, 50));
  // No checker texture has been found at this point, so the texel count has its starting value of
  // 1.
  EXPECT_EQ(mLights->GetCheckerTexelCount(), 1.0f);
  EXPECT_EQ(mLights->GetBeastSettings().fileName, "BeastSettings.xml");
}

TEST_F(LightBuilderTest, TheSavedDefaultsEqualTheHandWrittenFile) {
  // A comparison of whole files covers what the table above cannot: the order of the settings, the
  // encoding and the layout.
  ASSERT_TRUE(mLights->SaveSettings("LightBuilder.xml")) << Entries();
  EXPECT_EQ(lanthorn::test::ReadAll("LightBuilder.xml"), lanthorn::test::ReadAll(kData / "defaults_LightBuilder.xml"));
}

// The sample's levels carry their settings as a save writes them back: the
// editor run on the checkout's own sample leaves the files as they are.
TEST_F(LightBuilderTest, TheSampleLevelsSettingsReadWithoutErrorAndSaveBackAsTheyAre) {
  // The samples stand beside the tests in the checkout, two folders above the test data.
  const fs::path levels = fs::path(LANTHORN_TEST_DATA_DIR).parent_path().parent_path() / "samples" / "levels";
  for (const char* level : {"harbour_day", "harbour_night"}) {
    SCOPED_TRACE(level);
    const fs::path sample = levels / (std::string(level) + "_LightBuilder.xml");
    // The sample is copied and the copy is loaded, so that a save which does change something
    // cannot touch the checkout. Both levels use the same name, hence the overwriting.
    fs::copy_file(sample, "level_LightBuilder.xml", fs::copy_options::overwrite_existing);
    mLog.Clear();
    mLights->LoadSettings("level_LightBuilder.xml");
    EXPECT_EQ(ErrorEntries(), "");
    // A save without a path goes to the file of the last load, here the copy.
    ASSERT_TRUE(mLights->SaveSettings()) << Entries();
    EXPECT_EQ(lanthorn::test::ReadAll("level_LightBuilder.xml"), lanthorn::test::ReadAll(sample));
  }
}

TEST_F(LightBuilderTest, TheExportPatternIsFixedWhileTheFileKeepsTheStoredOne) {
  // The getter gives the one fixed pattern and takes no notice of the stored text, not even of the
  // default "g%04d_%d%d_lm.tga". The stored text still has to survive a save, or files would
  // change merely by being opened.
  mLights->SetLightmapExportPattern("x_%d.tga");
  EXPECT_EQ(mLights->GetLightmapExportPattern(), "g%04d_lm.tga");
  ASSERT_TRUE(mLights->SaveSettings("LightBuilder.xml"));
  const std::string text = Utf16Text(lanthorn::test::ReadAll("LightBuilder.xml"));
  EXPECT_NE(text.find("<string name=\"LightmapExportPattern\" value=\"x_%d.tga\" />"), std::string::npos) << text;
}

TEST_F(LightBuilderTest, AccessorsWriteAndReadTheirSettings) {
  // Each argument has a value of its own and none equals its default, so two settings swapped in
  // the setter or in the getter would show.
  mLights->SetAOSettings(5, 90, 2, 3, 8, 16, 0.5f, 0.25f);
  float distance = 0, angle = 0, contrast = 0, scale = 0, accuracy = 0, smooth = 0;
  int minRays = 0, maxRays = 0;
  mLights->GetAOSettings(distance, angle, contrast, scale, minRays, maxRays, accuracy, smooth);
  EXPECT_EQ(std::vector<float>({distance, angle, contrast, scale, accuracy, smooth}),
            std::vector<float>({5, 90, 2, 3, 0.5f, 0.25f}));
  EXPECT_EQ(minRays, 8);
  EXPECT_EQ(maxRays, 16);
  mLights->SetSkyIntensity(2, 3, 4);
  float intensity = 0, direct = 0, indirect = 0;
  mLights->GetSkyIntensity(intensity, direct, indirect);
  EXPECT_EQ(std::vector<float>({intensity, direct, indirect}), std::vector<float>({2, 3, 4}));
  mLights->SetUseAmbient(true);
  EXPECT_TRUE(mLights->GetUseAmbient());
  // The setting is an int while the getter gives a float, so this also covers the conversion
  // between the two.
  mLights->SetLightmapDimension(512);
  EXPECT_EQ(mLights->GetLightmapDimension(), 512.0f);
}

// ---------------------------------------------------------------------------
// The settings file

// No settings file yet is how every first start begins: one plain line, no
// error.
TEST_F(LightBuilderTest, AMissingFileLogsOnePlainLineAndKeepsTheDefaults) {
  mLights->LoadSettings("LightBuilder.xml");
  EXPECT_EQ(Count(SLogEntry::KIND_MESSAGE, "Load LightBuilder.xml: there is no such file yet, using default values."),
            1)
      << Entries();
  // One entry in all, so neither a warning nor an error may come with the plain line.
  EXPECT_EQ(mLog.GetEntries().size(), 1u) << Entries();
  EXPECT_EQ(mLights->GetLightmapDimension(), 2048.0f);
  EXPECT_EQ(mLights->GetTexelPerWorldUnit(), 1.0f);
  // The missing file becomes the current settings path all the same. The next save without a path
  // relies on this to create it.
  EXPECT_EQ(mLights->GetSettingsPath(), "LightBuilder.xml");
}

// A settings file that is there but cannot be read is an error; the values
// in memory stay.
TEST_F(LightBuilderTest, AFileThatCannotBeReadIsAnErrorAndKeepsTheValues) {
  mLights->SetLightmapDimension(512);
  // A folder in the file's place: the path exists, so it is not the harmless first start, yet
  // nothing can be read from it. This works whatever rights the test runs with, unlike a file with
  // its read permission removed.
  fs::create_directories("LightBuilder.xml");
  mLights->LoadSettings("LightBuilder.xml");
  EXPECT_EQ(Count(SLogEntry::KIND_ERROR, "Load LightBuilder.xml failed, using default values."), 1) << Entries();
  EXPECT_EQ(mLog.GetEntries().size(), 1u) << Entries();
  EXPECT_EQ(mLights->GetLightmapDimension(), 512.0f);
  EXPECT_EQ(mLights->GetSettingsPath(), "LightBuilder.xml");
}

TEST_F(LightBuilderTest, AFileChangesOnlyTheSettingsItHolds) {
  // Sets values unlike the defaults first. If a load went back to the defaults before reading, the
  // distance would be 100 again instead of 5 and the ray count 300 instead of 16.
  mLights->SetAOSettings(5, 90, 2, 3, 8, 16, 0.5f, 0.25f);
  WriteSettings("LightBuilder.xml", "\t<float name=\"TexelPerWorldUnit\" value=\"2\" />\n");
  mLights->LoadSettings("LightBuilder.xml");
  EXPECT_EQ(ErrorCount(), 0u) << Entries();
  EXPECT_EQ(mLights->GetTexelPerWorldUnit(), 2.0f);
  float distance = 0, angle = 0, contrast = 0, scale = 0, accuracy = 0, smooth = 0;
  int minRays = 0, maxRays = 0;
  mLights->GetAOSettings(distance, angle, contrast, scale, minRays, maxRays, accuracy, smooth);
  EXPECT_EQ(distance, 5.0f);
  EXPECT_EQ(maxRays, 16);
  EXPECT_EQ(mLights->GetLightmapDimension(), 2048.0f);
}

TEST_F(LightBuilderTest, AMissingLevelFileKeepsThePreviousValuesAndIsCreatedByTheNextSave) {
  WriteSettings("LightBuilder.xml", "\t<int name=\"LightmapDimension\" value=\"1024\" />\n");
  // This load brings in 1024. The missing level file that follows must neither put it back to 2048
  // nor create a file; only the save does that.
  mLights->LoadSettings("LightBuilder.xml");
  mLights->LoadSettings("city_LightBuilder.xml");
  EXPECT_EQ(Count(SLogEntry::KIND_MESSAGE, "Load city_LightBuilder.xml: there is no such file yet, using default values."),
            1)
      << Entries();
  EXPECT_EQ(ErrorCount(), 0u) << Entries();
  EXPECT_EQ(mLights->GetLightmapDimension(), 1024.0f);
  ASSERT_FALSE(fs::exists("city_LightBuilder.xml"));
  EXPECT_TRUE(mLights->SaveSettings());
  EXPECT_TRUE(fs::exists("city_LightBuilder.xml"));
  // The file written reads back.
  mLights->SetLightmapDimension(64);
  // Memory was set to 64 after the save, so the 1024 found afterwards can come only from the file.
  mLights->LoadSettings("city_LightBuilder.xml");
  EXPECT_EQ(mLights->GetLightmapDimension(), 1024.0f);
}

TEST_F(LightBuilderTest, TheCheckerTextureGivesTheTexelCount) {
  ASSERT_TRUE(Texture("checker", 64, 64));
  ASSERT_TRUE(mDriver->getTextureManager()->getTexture("checker.tga", "checker"));
  // The setting names the texture with a folder and an extension, while the texture manager knows
  // it as "checker". The setting has to resolve to that texture nevertheless.
  WriteSettings("LightBuilder.xml", "\t<string name=\"LightmapChecker\" value=\"TEX(textures/checker.tga)\" />\n");
  mLights->LoadSettings("LightBuilder.xml");
  ASSERT_TRUE(mLights->GetLightmapChecker()) << Entries();
  // The count is the texture's width times its height: 64 * 64 = 4096.
  EXPECT_EQ(mLights->GetCheckerTexelCount(), 4096.0f);
  ITexturePtr shown;
  auto* globals = mDriver->getGlobalMaterialParameterManager();
  // The builder also puts the checker into the driver's global parameter, from which shaders read
  // it. Getter and parameter have to name the same texture.
  ASSERT_TRUE(globals->getParameter(globals->getId("EDITOR_CheckerSampler"), 0, shown));
  EXPECT_EQ(shown, mLights->GetLightmapChecker());

  // A checker that does not resolve keeps the count.
  WriteSettings("LightBuilder.xml", "\t<string name=\"LightmapChecker\" value=\"TEX(missing.tga)\" />\n");
  mLights->LoadSettings("LightBuilder.xml");
  // The texture goes to null while its count stays at 4096. Code that uses the count must not take
  // it as a sign that a checker is present.
  EXPECT_FALSE(mLights->GetLightmapChecker());
  EXPECT_EQ(mLights->GetCheckerTexelCount(), 4096.0f);
}

TEST_F(LightBuilderTest, ASettingOfAnotherTypeConvertsOrKeepsItsValueWithOneWarning) {
  struct SCase {
    const char* element;
    float texel;
    float dimension;
    int minRays;
  };
  // The first two rows convert, since int and float hold each other's numbers: 3 becomes 3.0 and
  // 1024.0 becomes 1024. The last two cannot, as "many" is no number and a colour is no float, so
  // the settings keep 1 and 64. All four give one warning and no error.
  const SCase cases[] = {
      {"<int name=\"TexelPerWorldUnit\" value=\"3\" />", 3.0f, 2048.0f, 64},
      {"<float name=\"LightmapDimension\" value=\"1024\" />", 1.0f, 1024.0f, 64},
      {"<string name=\"AOMinRays\" value=\"many\" />", 1.0f, 2048.0f, 64},
      {"<color name=\"TexelPerWorldUnit\" value=\"ff000000\" />", 1.0f, 2048.0f, 64},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.element);
    // A new builder for each case, so that the numbers one case loaded cannot pass for the result
    // of the next. The old one is destroyed first, so that two are not alive at once.
    mLights.reset();
    mLights = std::make_unique<CLightBuilder>();
    mLog.Clear();
    WriteSettings("LightBuilder.xml", std::string("\t") + c.element + "\n");
    mLights->LoadSettings("LightBuilder.xml");
    EXPECT_EQ(lanthorn::test::CountLogEntries(mLog, SLogEntry::KIND_WARNING), 1) << Entries();
    EXPECT_EQ(ErrorCount(), 0u) << Entries();
    EXPECT_EQ(mLights->GetTexelPerWorldUnit(), c.texel);
    EXPECT_EQ(mLights->GetLightmapDimension(), c.dimension);
    float distance = 0, angle = 0, contrast = 0, scale = 0, accuracy = 0, smooth = 0;
    int minRays = 0, maxRays = 0;
    mLights->GetAOSettings(distance, angle, contrast, scale, minRays, maxRays, accuracy, smooth);
    EXPECT_EQ(minRays, c.minRays);
  }
}

TEST_F(LightBuilderTest, AFailedSaveIsLoggedAndLeavesTheOldFile) {
  ASSERT_TRUE(mLights->SaveSettings("LightBuilder.xml"));
  const std::string old = lanthorn::test::ReadAll("LightBuilder.xml");
  // Makes the new text far longer than the limit set below, and different from the old file, so
  // that a partial write would be noticed.
  mLights->SetLightmapExportPattern(std::string(400, 'x'));

  // The file system refuses the bytes past the first 64.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // A write past the limit raises SIGXFSZ, whose default action ends the process. With the signal
  // ignored the write fails with an error instead, which is the case under test.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // Only the soft limit is lowered. The hard limit stays as it was, so an ordinary process may
  // raise the soft one again afterwards.
  small.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  // The result is kept and checked only after the limit and the handler are back. A failed check
  // in between would have its own output cut by the 64-byte limit, and an early return would leave
  // the limit on for the tests that follow.
  const bool written = mLights->SaveSettings("LightBuilder.xml");
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(written);
  EXPECT_EQ(Count(SLogEntry::KIND_ERROR,
                  "Save LightBuilder.xml failed: the light builder settings could not be written."),
            1)
      << Entries();
  // The old file is still whole, so a save may not empty or cut its target before the new text has
  // been written in full.
  EXPECT_EQ(lanthorn::test::ReadAll("LightBuilder.xml"), old);

  // A save does not create a missing folder; it fails with the same message and the path it was
  // given.
  EXPECT_FALSE(mLights->SaveSettings("missing/LightBuilder.xml"));
  EXPECT_EQ(Count(SLogEntry::KIND_ERROR,
                  "Save missing/LightBuilder.xml failed: the light builder settings could not be written."),
            1);
}

// ---------------------------------------------------------------------------
// The registry

// The bake meshes of a written model: "walls" at the top, hidden ones under
// collision and occluder parents, "shed" under a parent whose name only
// contains the prefix.
const std::vector<SModelNode> kBakeModelNodes = {{"walls", "walls"},
                                                 {"collide_x", "hidden_collide_x"},
                                                 {"col", "hidden_col"},
                                                 {"occluder_", "hidden_occluder_"},
                                                 {"collide", "hidden_collide"},
                                                 {"xcollide_", "shed"}};

TEST_F(LightBuilderTest, AWrittenModelsMaterialsCarryTheBakeParameters) {
  const orvane::scene::ISceneNodePtr root = WrittenModel("house.bdae", BakeModelDocument({{"walls", "walls"}}, false));
  ASSERT_TRUE(root) << Entries();
  const std::vector<orvane::scene::IMesh*> meshes = MeshesOf(root.get());
  ASSERT_EQ(meshes.size(), 1u);
  EXPECT_STREQ(meshes[0]->getName(), "walls");
  ASSERT_EQ(meshes[0]->getMeshBufferCount(), 2u);
  // Each mesh of the written model has two buffers, and their materials are named "mb_" and the
  // number of the buffer. The registry uses these names as keys.
  for (orvane::u32 b = 0; b < 2; ++b) {
    const CMaterialPtr material = meshes[0]->getMaterial(b);
    SCOPED_TRACE(b);
    EXPECT_EQ(std::string(material->getName()), "mb_" + std::to_string(b));
    EXPECT_STREQ(material->getMaterialRenderer()->getName(), kBeastClassicRenderer);
    const vrel::SMaterialUserData* data = vrel::SMaterialUserData::Of(material.get());
    ASSERT_NE(data, nullptr);
    const auto& wrapper = *data->GetWrapper();
    // Two checks for each parameter: that the wrapper found it at all, and that the id is the one
    // the material gives for the name. The first alone would miss ids stored in the wrong place.
    for (size_t i = 0; i < wrapper.ids.size(); ++i) {
      EXPECT_NE(wrapper.ids[i], SBeastClassicMaterialWrapper::ABSENT) << SBeastClassicMaterialWrapper::kNames[i];
      EXPECT_EQ(wrapper.ids[i], material->getParameterID(SBeastClassicMaterialWrapper::kNames[i]))
          << SBeastClassicMaterialWrapper::kNames[i];
    }
    EXPECT_TRUE(data->IsTechnique("Lightmapped"));
  }
}

TEST_F(LightBuilderTest, RecordingKeepsEachBakeMaterialsLightmapButCollisionAndOccluderParts) {
  const ITexturePtr first = Texture("g0001_lm");
  const ITexturePtr second = Texture("g0002_lm");
  const orvane::scene::ISceneNodePtr root = WrittenModel("house.bdae", BakeModelDocument(kBakeModelNodes, false));
  ASSERT_TRUE(root) << Entries();
  // Each mesh lies under the node the model names for it.
  std::vector<orvane::scene::ISceneNodePtr> nodes;
  root->collectNodesOfType(orvane::scene::ESNT_MESH, nodes);
  // Holds the model to its table before anything is concluded from it. The parts to be left out
  // are recognised by the parent's name, so a mesh under a wrong parent would make the result
  // below meaningless.
  ASSERT_EQ(nodes.size(), kBakeModelNodes.size());
  for (const orvane::scene::ISceneNodePtr& node : nodes) {
    const std::string mesh = static_cast<orvane::scene::CMeshSceneNode*>(node.get())->getMesh()->getName();
    const auto named = std::find_if(kBakeModelNodes.begin(), kBakeModelNodes.end(),
                                    [&](const SModelNode& entry) { return entry.mesh == mesh; });
    ASSERT_NE(named, kBakeModelNodes.end()) << mesh;
    EXPECT_EQ(node->getParent()->getName(), named->parent);
  }
  // The model's two materials, shared by all its meshes, hold their lightmaps.
  const orvane::scene::IMesh* walls = MeshesOf(root.get()).front();
  ASSERT_STREQ(walls->getName(), "walls");
  // The two materials get different lightmaps and scale-offsets, so that a mix-up of the two in
  // the record would be seen.
  vrel::SMaterialUserData::Of(walls->getMaterial(0).get())->SetLightmap(first, vector4df(0.5f, 0.5f, 0, 0.5f));
  vrel::SMaterialUserData::Of(walls->getMaterial(1).get())->SetLightmap(second, vector4df(1, 1, 0, 0));
  // A bake material the bake gave no lightmap, and a material without bake data.
  new orvane::scene::CMeshSceneNode(
      Mesh("roof", {BakeMaterial("mb_2"), orvane::video::CMaterial::allocate(BakeRenderer(), "plain")}), root.get());
  CLevelObject* object = BakeObject(mLevel.CreateRoot(), "house", nullptr);
  object->SetSceneNode(root.get());

  // The two numbers are the first and last LOD level to record. They make no difference to plain
  // mesh nodes, which this model consists of.
  mLights->RecordBakedObject(object, 0, 0);

  const auto& registry = mLights->GetRegistry();
  ASSERT_EQ(registry.size(), 1u);
  const CLightBuilder::SObjectRecord& record = registry.at(Key(object));
  EXPECT_FALSE(record.outOfDate);
  std::vector<std::string> meshes;
  for (const auto& entry : record.meshes) meshes.push_back(entry.first);
  std::sort(meshes.begin(), meshes.end());
  // Of the model's six meshes the four under "collide_x", "col", "occluder_" and "collide" are
  // missing, while "xcollide_" does not hide its mesh because the prefix is not at its start.
  // "roof" is missing altogether: one of its materials has no lightmap and the other no bake data,
  // so the mesh leaves no empty entry either.
  EXPECT_EQ(meshes, (std::vector<std::string>{"shed", "walls"}));
  for (const char* mesh : {"shed", "walls"}) {
    SCOPED_TRACE(mesh);
    const CLightBuilder::SMaterialLightmap* mb0 = Entry(Key(object), mesh, "mb_0");
    ASSERT_NE(mb0, nullptr);
    EXPECT_EQ(mb0->fileName, "g0001_lm");
    EXPECT_EQ(mb0->scaleOffset, vector4df(0.5f, 0.5f, 0, 0.5f));
    const CLightBuilder::SMaterialLightmap* mb1 = Entry(Key(object), mesh, "mb_1");
    ASSERT_NE(mb1, nullptr);
    EXPECT_EQ(mb1->fileName, "g0002_lm");
    EXPECT_EQ(mb1->scaleOffset, vector4df(1, 1, 0, 0));
  }
}

TEST_F(LightBuilderTest, ALodNodeGivesItsLevelsFirstToLast) {
  const ITexturePtr lightmap = Texture("g0001_lm");
  const orvane::scene::ISceneNodePtr root = WrittenModel("tower.bdae", BakeModelDocument({}, true));
  ASSERT_TRUE(root) << Entries();
  const std::vector<orvane::scene::IMesh*> levels = MeshesOf(root.get());
  ASSERT_EQ(levels.size(), 2u);
  // Both levels get a lightmap, so a level missing from a record below was left out because of the
  // range and not for want of a lightmap.
  for (orvane::scene::IMesh* mesh : levels)
    for (orvane::u32 b = 0; b < mesh->getMeshBufferCount(); ++b)
      vrel::SMaterialUserData::Of(mesh->getMaterial(b).get())->SetLightmap(lightmap, vector4df(1, 1, 0, 0));
  CLevelObject* object = BakeObject(mLevel.CreateRoot(), "tower", nullptr);
  object->SetSceneNode(root.get());

  struct SCase {
    int first, last;
    std::vector<std::string> meshes;
  };
  // The range includes both ends: 0 to 1 records two levels, 1 to 1 the second alone and 0 to 0
  // the first alone.
  const SCase cases[] = {{0, 1, {"tower_lod0", "tower_lod1"}}, {1, 1, {"tower_lod1"}}, {0, 0, {"tower_lod0"}}};
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.first * 10 + c.last);
    mLights->LoadLightInfo("none.xml");  // an unreadable file changes nothing
    // The registry starts empty in each case; otherwise "tower_lod0" from the first case could
    // still stand in the second.
    mLights.reset();
    mLights = std::make_unique<CLightBuilder>();
    mLights->RecordBakedObject(object, c.first, c.last);
    std::vector<std::string> meshes;
    for (const auto& entry : mLights->GetRegistry().at(Key(object)).meshes) meshes.push_back(entry.first);
    EXPECT_EQ(meshes, c.meshes);
  }
}

TEST_F(LightBuilderTest, ApplyingNeedsAValidRecordAndFollowsTheChildren) {
  const ITexturePtr lightmap = Texture("g0001_lm");
  const ITexturePtr other = Texture("g0002_lm");
  CLevelObject* root = mLevel.CreateRoot();
  const CMaterialPtr parentMaterial = BakeMaterial("mb_0", lightmap, vector4df(0.5f, 0.5f, 0.25f, 0));
  const CMaterialPtr childMaterial = BakeMaterial("mb_0", other);
  CLevelObject* parent = BakeObject(root, "parent", Mesh("hull", {parentMaterial}));
  CLevelObject* child = BakeObject(parent, "child", Mesh("hull", {childMaterial}));

  // Out of date (created by the lookup): nothing changes, nothing applied.
  vrel::SMaterialUserData::Of(parentMaterial.get())->SetLightmap(nullptr, vector4df(0, 0, 0, 0));
  bool applied = false;
  // Neither object has been recorded yet, so the walk meets no valid record. It still leaves an
  // out-of-date record for the parent, as the checks below show.
  mLights->ApplyLightmaps(root, &applied);
  EXPECT_FALSE(applied);
  EXPECT_FALSE(Lightmap(parentMaterial));
  ASSERT_EQ(mLights->GetRegistry().count(Key(parent)), 1u);
  EXPECT_TRUE(mLights->GetRegistry().at(Key(parent)).outOfDate);

  // Recording takes the lightmap the material holds at that moment, so the one removed above has
  // to be put back first. The child's was not touched.
  vrel::SMaterialUserData::Of(parentMaterial.get())->SetLightmap(lightmap, vector4df(0.5f, 0.5f, 0.25f, 0));
  mLights->RecordBakedObject(parent, 0, 0);
  mLights->RecordBakedObject(child, 0, 0);
  // Cleared once more after recording, so that the lightmaps seen next were put on by the
  // application and are not left over from the set-up.
  vrel::SMaterialUserData::Of(parentMaterial.get())->SetLightmap(nullptr, vector4df(0, 0, 0, 0));
  vrel::SMaterialUserData::Of(childMaterial.get())->SetLightmap(nullptr, vector4df(0, 0, 0, 0));
  mLights->ApplyLightmaps(root, &applied);
  EXPECT_TRUE(applied);
  EXPECT_EQ(Lightmap(parentMaterial), lightmap);
  EXPECT_EQ(vrel::SMaterialUserData::Of(parentMaterial.get())->GetLightmapScaleOffset(),
            vector4df(0.5f, 0.5f, 0.25f, 0));
  EXPECT_EQ(Lightmap(childMaterial), other);

  // A bake object without a scene node stops its subtree.
  parent->SetSceneNode(nullptr);
  vrel::SMaterialUserData::Of(childMaterial.get())->SetLightmap(nullptr, vector4df(0, 0, 0, 0));
  // Set back by hand, so that false afterwards means that this call applied nothing.
  applied = false;
  // The child still has a node and a valid record, but it is not reached, because the walk ends at
  // the parent without a node. Started at the child itself, as in the last call, the application
  // puts the lightmap on.
  mLights->ApplyLightmaps(root, &applied);
  EXPECT_FALSE(applied);
  EXPECT_FALSE(Lightmap(childMaterial));
  // Null flag: applied all the same.
  mLights->ApplyLightmaps(child, nullptr);
  EXPECT_EQ(Lightmap(childMaterial), other);
}

// A mesh mixing bake materials with plain ones and ones holding the
// extension library's post-process record: only the bake materials take
// their lightmaps, the others are neither written nor recorded, and an
// object with no bake material gets no record from an application.
TEST_F(LightBuilderTest, ApplyingSkipsMaterialsWithoutBakeData) {
  const ITexturePtr first = Texture("g0001_lm");
  const ITexturePtr second = Texture("g0002_lm");
  CLevelObject* root = mLevel.CreateRoot();
  // A material of the bake renderer without bake data: what counts is the data, not the renderer.
  // Its name, and that of the next one, differ from the names of the bake materials, so a mistaken
  // entry could be told apart.
  const CMaterialPtr plain = orvane::video::CMaterial::allocate(BakeRenderer(), "mb_9");
  const CMaterialPtr postProcess = orvane::video::CMaterial::allocate(BakeRenderer(), "mb_5");
  // User data of another class, which a bare check of getUserData() for null would take for bake
  // data. Only vrel::SMaterialUserData::Of tells the two apart.
  auto* postProcessData = new comext::SMaterialUserData();
  postProcess->setUserData(postProcessData);
  const CMaterialPtr bakeA = BakeMaterial("mb_1", first, vector4df(0.5f, 0.25f, 0.125f, 0));
  const CMaterialPtr bakeB = BakeMaterial("mb_0", second);
  // The bake materials stand among the others and "mb_1" comes before "mb_0". An application that
  // pairs buffers with entries by position, or steps through both lists side by side, would put
  // the lightmaps on the wrong materials.
  CLevelObject* mixed = BakeObject(root, "mixed", Mesh("hull", {plain, bakeA, postProcess, bakeB}));
  CLevelObject* bare = BakeObject(root, "bare", Mesh("hull", {orvane::video::CMaterial::allocate(BakeRenderer(), "mb_0")}));
  mLights->RecordBakedObject(mixed, 0, 0);
  EXPECT_EQ(Entry("mixed", "hull", "mb_9"), nullptr);
  EXPECT_EQ(Entry("mixed", "hull", "mb_5"), nullptr);
  for (const CMaterialPtr& material : {bakeA, bakeB})
    vrel::SMaterialUserData::Of(material.get())->SetLightmap(nullptr, vector4df(0, 0, 0, 0));

  bool applied = false;
  mLights->ApplyLightmaps(root, &applied);
  EXPECT_TRUE(applied);
  EXPECT_EQ(Lightmap(bakeA), first);
  EXPECT_EQ(vrel::SMaterialUserData::Of(bakeA.get())->GetLightmapScaleOffset(), vector4df(0.5f, 0.25f, 0.125f, 0));
  EXPECT_EQ(Lightmap(bakeB), second);
  EXPECT_EQ(vrel::SMaterialUserData::Of(bakeB.get())->GetLightmapScaleOffset(), vector4df(1, 1, 0, 0));
  EXPECT_EQ(plain->getUserData(), nullptr);
  // The record of the other class is still the same object: neither replaced nor written to.
  EXPECT_EQ(postProcess->getUserData(), postProcessData);
  EXPECT_EQ(Entry("mixed", "hull", "mb_9"), nullptr);
  EXPECT_EQ(Entry("mixed", "hull", "mb_5"), nullptr);
  // The lookup that creates out-of-date records happens for objects with at least one bake
  // material. "bare" has none, so the registry does not grow by it.
  EXPECT_EQ(mLights->GetRegistry().count(Key(bare)), 0u);
  EXPECT_EQ(mLights->GetRegistry().size(), 1u);
}

// A level's worth of objects, more lightmaps than one application keeps at
// hand, meshes listing their materials against the registry's order: each
// object gets its own record's lightmaps, after recording and after a load
// that replaced the registry, where invalidating one loaded object marks
// that record instead of adding one.
TEST_F(LightBuilderTest, EveryObjectOfALevelGetsItsOwnRecordBeforeAndAfterALoad) {
  constexpr int kObjects = 40;
  constexpr int kLightmaps = 20;
  std::vector<ITexturePtr> lightmaps;
  for (int t = 0; t < kLightmaps; ++t) lightmaps.push_back(Texture(("g" + std::to_string(1000 + t) + "_lm").c_str()));
  CLevelObject* root = mLevel.CreateRoot();
  struct SPlaced {
    CLevelObject* object;
    CMaterialPtr first;   // "mb_1", listed first
    CMaterialPtr second;  // "mb_0"
  };
  std::vector<SPlaced> placed;
  // The 40 objects share 20 lightmaps, the second one offset by 7: object 15 has lightmaps 15 and
  // 22 % 20 = 2. Objects 3 and 23 have the same pair and differ only in their scale-offset, so a
  // mix-up of those two shows there.
  const auto firstLightmap = [&](int o) { return lightmaps[static_cast<size_t>(o % kLightmaps)]; };
  const auto secondLightmap = [&](int o) { return lightmaps[static_cast<size_t>((o + 7) % kLightmaps)]; };
  // Steps of 1/64 were chosen with the file in mind: 1/64 is 0.015625, exactly the six decimals
  // the file holds, so each value comes back from a save and a load unchanged and can be compared
  // with ==.
  const auto scaleOffset = [](int o) { return vector4df(0.5f, 0.25f, static_cast<float>(o) / 64.0f, 0.125f); };
  for (int o = 0; o < kObjects; ++o) {
    const CMaterialPtr first = BakeMaterial("mb_1", firstLightmap(o), scaleOffset(o));
    const CMaterialPtr second = BakeMaterial("mb_0", secondLightmap(o));
    placed.push_back({BakeObject(root, wxString::Format("house_%d", o), Mesh("hull", {first, second})), first, second});
    mLights->RecordBakedObject(placed.back().object, 0, 0);
  }
  ASSERT_EQ(mLights->GetRegistry().size(), static_cast<size_t>(kObjects));
  const auto clear = [&] {
    for (const SPlaced& p : placed)
      for (const CMaterialPtr& material : {p.first, p.second})
        vrel::SMaterialUserData::Of(material.get())->SetLightmap(nullptr, vector4df(0, 0, 0, 0));
  };
  // Checks all objects against the lightmaps they were given. `skipped` is the one that must have
  // stayed empty, with -1 for none.
  const auto check = [&](int skipped) {
    for (int o = 0; o < kObjects; ++o) {
      SCOPED_TRACE(o);
      const SPlaced& p = placed[static_cast<size_t>(o)];
      if (o == skipped) {
        EXPECT_FALSE(Lightmap(p.first));
        EXPECT_FALSE(Lightmap(p.second));
        continue;
      }
      EXPECT_EQ(Lightmap(p.first), firstLightmap(o));
      EXPECT_EQ(vrel::SMaterialUserData::Of(p.first.get())->GetLightmapScaleOffset(), scaleOffset(o));
      EXPECT_EQ(Lightmap(p.second), secondLightmap(o));
    }
  };
  clear();
  bool applied = false;
  mLights->ApplyLightmaps(root, &applied);
  EXPECT_TRUE(applied);
  check(-1);

  // The light-info file goes into the lightmap export folder, "textures" by default, and a save
  // expects that folder to exist.
  fs::create_directories("textures");
  ASSERT_TRUE(mLights->SaveLightInfo("many_LightInfo.xml"));
  mLights->LoadLightInfo("many_LightInfo.xml");
  // Marks a record that came from the file. The lookup has to find it under the object's name; a
  // second record beside it would make 41.
  mLights->InvalidateObject(placed[7].object);
  EXPECT_EQ(mLights->GetRegistry().size(), static_cast<size_t>(kObjects));
  EXPECT_TRUE(mLights->GetRegistry().at(Key(placed[7].object)).outOfDate);
  clear();
  mLights->ApplyLightmaps(root, &applied);
  // Object 7 keeps its cleared materials, since an out-of-date record is not applied, while the
  // other 39 get theirs.
  check(7);
  EXPECT_EQ(mLights->GetRegistry().size(), static_cast<size_t>(kObjects));
}

TEST_F(LightBuilderTest, LookupsLeaveEmptyEntriesAndKeepTheMaterialsLightmap) {
  const ITexturePtr lightmap = Texture("g0001_lm");
  const ITexturePtr own = Texture("own");
  const CMaterialPtr recorded = BakeMaterial("mb_0", lightmap);
  CLevelObject* object = BakeObject(mLevel.CreateRoot(), "house", Mesh("hull", {recorded}));
  mLights->RecordBakedObject(object, 0, 0);
  // A material that came after the bake.
  const CMaterialPtr added = BakeMaterial("mb_1", own);
  // A new node whose mesh has the same name "hull" but one material more, as when a model is
  // changed after its bake. The record stays valid and knows nothing of "mb_1".
  object->SetSceneNode(new orvane::scene::CMeshSceneNode(Mesh("hull", {recorded, added})));
  bool applied = false;
  mLights->ApplyLightmaps(object, &applied);
  EXPECT_TRUE(applied);
  // The entry without a file name must not take the material's own lightmap away.
  EXPECT_EQ(Lightmap(added), own);
  // The lookup has added an entry for "mb_1" with an empty file name and a scale-offset of four
  // zeros. These are the values of an entry just made; an entry read from a file without a
  // scale-offset has (1, 1, 0, 0) instead.
  const CLightBuilder::SMaterialLightmap* empty = Entry(Key(object), "hull", "mb_1");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->fileName, "");
  EXPECT_EQ(empty->scaleOffset, vector4df(0, 0, 0, 0));
}

TEST_F(LightBuilderTest, InvalidatingAnUnknownObjectMakesAnOutOfDateRecord) {
  CLevelObject* object = BakeObject(mLevel.CreateRoot(), "house", nullptr);
  // The object has no scene node and no record. Marking it works by name alone, so the new record
  // holds no meshes.
  mLights->InvalidateObject(object);
  ASSERT_EQ(mLights->GetRegistry().count(Key(object)), 1u);
  EXPECT_TRUE(mLights->GetRegistry().at(Key(object)).outOfDate);
  EXPECT_TRUE(mLights->GetRegistry().at(Key(object)).meshes.empty());
}

TEST_F(LightBuilderTest, ACommittedChangeMarksTheSelectedBakeObjectsOutOfDate) {
  const ITexturePtr lightmap = Texture("g0001_lm");
  CLevelObject* root = mLevel.CreateRoot();
  CLevelObject* baked = BakeObject(root, "house", Mesh("hull", {BakeMaterial("mb_0", lightmap)}));
  CLevelObject* plain = mLevel.CreateObject(root, mPlainTemplate);
  mLights->RecordBakedObject(baked, 0, 0);
  mSelection.Select(baked);
  mSelection.Select(plain);

  // A change without the commit flag, as during a drag, leaves the record valid; only the
  // committed one below marks it. Otherwise a move that is abandoned would cost the object its
  // lightmap.
  mSelection.ApplyToSelection(CSelectionManager::kApplyPosition);
  EXPECT_FALSE(mLights->GetRegistry().at(Key(baked)).outOfDate);
  mSelection.ApplyToSelection(CSelectionManager::kApplyPosition | CSelectionManager::kApplyCommit);
  EXPECT_TRUE(mLights->GetRegistry().at(Key(baked)).outOfDate);
  // The plain object was selected and changed as well, but without the BEAST_OBJECT flag it gets
  // no record.
  EXPECT_EQ(mLights->GetRegistry().count(Key(plain)), 0u);
}

// ---------------------------------------------------------------------------
// The light-info file

TEST_F(LightBuilderTest, TheLightInfoFileIsWrittenInByteOrder) {
  // The same records, objects and materials out of order, in UTF-8.
  fs::create_directories("textures");
  // "a" stands before "B" and "mb_1" before "mb_0", and one material has no scale-offset. The save
  // has to sort by bytes, where "B" (0x42) comes before "a" (0x61), and to write the missing
  // scale-offset out.
  lanthorn::test::WriteAll(
      "textures/in_LightInfo.xml",
      "<?xml version=\"1.0\"?>\n<lightinfo>\n"
      "<object name=\"a\"><mesh name=\"hull\">"
      "<material name=\"mb_0\" fname=\"\" scale_offset=\"(0.000000, 0.000000, 0.000000, 0.000000)\"/>"
      "</mesh></object>\n"
      "<object name=\"B\"><mesh name=\"hull\">"
      "<material name=\"mb_1\" fname=\"g0002_lm\" scale_offset=\"(0.5, 0.25, 0.125, 0.75)\"/>"
      "<material name=\"mb_0\" fname=\"g0001_lm\"/>"
      "</mesh></object>\n</lightinfo>\n");
  // The name is given without its folder; the builder looks for it in the lightmap export folder,
  // where the text was written above.
  mLights->LoadLightInfo("in_LightInfo.xml");
  ASSERT_EQ(mLights->GetRegistry().size(), 2u);
  ASSERT_TRUE(mLights->SaveLightInfo("city_LightInfo.xml")) << Entries();
  EXPECT_EQ(lanthorn::test::ReadAll("textures/city_LightInfo.xml"), lanthorn::test::ReadAll(kData / "city_LightInfo.xml"));
}

TEST_F(LightBuilderTest, BothValidAndOutOfDateRecordsAreWrittenAndReadBackValid) {
  const ITexturePtr lightmap = Texture("g0001_lm");
  CLevelObject* root = mLevel.CreateRoot();
  CLevelObject* baked = BakeObject(root, "house", Mesh("hull", {BakeMaterial("mb_0", lightmap)}));
  CLevelObject* moved = BakeObject(root, "shed", Mesh("hull", {BakeMaterial("mb_0", lightmap)}));
  mLights->RecordBakedObject(baked, 0, 0);
  mLights->RecordBakedObject(moved, 0, 0);
  // Only one of the two is out of date when the file is written. The file carries no mark of it,
  // so after the load both count as valid.
  mLights->InvalidateObject(moved);
  fs::create_directories("textures");
  ASSERT_TRUE(mLights->SaveLightInfo("city_LightInfo.xml"));
  // Marked after the save, so that the valid state found later has to come from the load replacing
  // the record.
  mLights->InvalidateObject(baked);
  mLights->LoadLightInfo("city_LightInfo.xml");
  ASSERT_EQ(mLights->GetRegistry().size(), 2u);
  EXPECT_FALSE(mLights->GetRegistry().at(Key(baked)).outOfDate);
  EXPECT_FALSE(mLights->GetRegistry().at(Key(moved)).outOfDate);
  ASSERT_NE(Entry(Key(moved), "hull", "mb_0"), nullptr);
  EXPECT_EQ(Entry(Key(moved), "hull", "mb_0")->fileName, "g0001_lm");
  EXPECT_EQ(Entry(Key(moved), "hull", "mb_0")->scaleOffset, vector4df(1, 1, 0, 0));
}

TEST_F(LightBuilderTest, NamesOutsideAsciiComeBackAsTheyWere) {
  const ITexturePtr lightmap = Texture("g0001_lm");
  // Object, mesh and material each have characters of two or three bytes in UTF-8 in their names,
  // as all three are keys of the registry and pass through the file separately.
  CLevelObject* object = BakeObject(mLevel.CreateRoot(), wxString::FromUTF8("Caf\xC3\xA9 \xE2\x82\xAC"),
                                    Mesh("h\xC3\xBClle", {BakeMaterial("m\xC3\xA4t", lightmap)}));
  mLights->RecordBakedObject(object, 0, 0);
  fs::create_directories("textures");
  ASSERT_TRUE(mLights->SaveLightInfo("city_LightInfo.xml"));
  // Marks the record in memory, so that finding it valid below shows that the name read from the
  // file led to the same key.
  mLights->InvalidateObject(object);
  mLights->LoadLightInfo("city_LightInfo.xml");
  ASSERT_NE(Entry(Key(object), "h\xC3\xBClle", "m\xC3\xA4t"), nullptr);
  EXPECT_FALSE(mLights->GetRegistry().at(Key(object)).outOfDate);
}

// A control character cannot be written to an XML file (the writer puts
// U+FFFD in its place): it reads as U+FFFD at once, and a save and a load
// give the same registry back.
TEST_F(LightBuilderTest, ANameAFileCannotHoldReadsAsTheReplacementCharacter) {
  fs::create_directories("textures");
  // The first name ends in the control character 0x04. The second is "ae", since \x65 is the
  // letter e, and stands beside it as an ordinary name.
  lanthorn::test::WriteAll("textures/in_LightInfo.xml",
                           "<lightinfo><object name=\"o\"><mesh name=\"m\">"
                           "<material name=\"a\x04\" fname=\"lm\"/><material name=\"a\x65\" fname=\"lm\"/>"
                           "</mesh></object></lightinfo>");
  mLights->LoadLightInfo("in_LightInfo.xml");
  // EF BF BD is U+FFFD in UTF-8. The replacement happens while reading, not first when the file is
  // written, so the registry in memory already agrees with what a save can hold.
  ASSERT_NE(Entry("o", "m", "a\xEF\xBF\xBD"), nullptr);
  const std::string written = mLights->ComposeLightInfo();
  ASSERT_TRUE(mLights->SaveLightInfo("out_LightInfo.xml"));
  mLights->LoadLightInfo("out_LightInfo.xml");
  EXPECT_NE(Entry("o", "m", "a\xEF\xBF\xBD"), nullptr);
  // Compares the composed text before the save with that after the load: writing and reading once
  // more changes nothing.
  EXPECT_EQ(mLights->ComposeLightInfo(), written);
}

TEST_F(LightBuilderTest, ReadingTakesWhatTheScaleOffsetTextGivesAndSkipsStrayMaterials) {
  struct SCase {
    const char* attribute;
    vector4df expected;
  };
  // The numbers are read from the opening bracket on until something does not fit; what was read
  // up to then counts and the rest keeps (1, 1, 0, 0). So "(0.5, 0.25," gives (0.5, 0.25, 0, 0),
  // "2.500000x" still gives its 2.5 and then ends the reading, and without a bracket nothing is
  // read. A missing closing bracket does no harm.
  const SCase cases[] = {
      {"", vector4df(1, 1, 0, 0)},
      {" scale_offset=\"(0.5, 0.25,\"", vector4df(0.5f, 0.25f, 0, 0)},
      {" scale_offset=\"(2.000000, 3.000000, 0.500000, -1.000000)\"", vector4df(2, 3, 0.5f, -1)},
      {" scale_offset=\"0.5, 0.25\"", vector4df(1, 1, 0, 0)},
      {" scale_offset=\"(x)\"", vector4df(1, 1, 0, 0)},
      {" scale_offset=\"(1234.567890, -0.062500, 3e2, 0.1)\"", vector4df(1234.56789f, -0.0625f, 300.0f, 0.1f)},
      {" scale_offset=\"(16777217.5, 0.000000000001, -0.000000, 7)\"",
       vector4df(16777217.5f, 0.000000000001f, -0.0f, 7.0f)},
      {" scale_offset=\"(0.5, 0.25\xc3\xa9, 1, 1)\"", vector4df(0.5f, 0.25f, 0, 0)},
      {" scale_offset=\"(0.000001, -3.000000, 16.777216, 16.777217)\"",
       vector4df(0.000001f, -3.0f, 16.777216f, 16.777217f)},
      {" scale_offset=\"(1.000000e2, 2.500000x, 1, 1)\"", vector4df(100.0f, 2.5f, 0, 0)},
      {" scale_offset=\"(0.1234567, 1.00000, 1.0000000, 1.000000\"", vector4df(0.1234567f, 1.0f, 1.0f, 1.0f)},
  };
  fs::create_directories("textures");
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.attribute);
    // Three stray materials surround the good one: outside any object, in an object before its
    // mesh, and after the mesh has been closed. Each would add an entry if the reader did not keep
    // track of where it is.
    lanthorn::test::WriteAll("textures/c_LightInfo.xml",
                             std::string("<lightinfo>"
                                         "<material name=\"stray\" fname=\"s\"/>"
                                         "<object name=\"o\"><material name=\"nomesh\" fname=\"s\"/>"
                                         "<mesh name=\"m\"><material name=\"mb_0\" fname=\"lm\"") +
                                 c.attribute +
                                 "/></mesh><material name=\"after\" fname=\"s\"/></object></lightinfo>");
    mLights->LoadLightInfo("c_LightInfo.xml");
    ASSERT_EQ(mLights->GetRegistry().size(), 1u);
    const CLightBuilder::SObjectRecord& record = mLights->GetRegistry().at("o");
    ASSERT_EQ(record.meshes.size(), 1u);
    ASSERT_EQ(record.meshes.at("m").size(), 1u);
    EXPECT_EQ(record.meshes.at("m").at("mb_0").fileName, "lm");
    // Compared without a tolerance, so the reader has to round like the compiler does. The text
    // 16777217.5 becomes 16777218, because floats above 2^24 = 16777216 are two apart.
    EXPECT_EQ(record.meshes.at("m").at("mb_0").scaleOffset, c.expected);
  }
  // A missing file leaves the registry, silently.
  mLog.Clear();
  // Unlike the settings, a missing light-info file gives no log line: a level that was never baked
  // has none.
  mLights->LoadLightInfo("missing_LightInfo.xml");
  EXPECT_EQ(mLights->GetRegistry().size(), 1u);
  EXPECT_TRUE(mLog.GetEntries().empty()) << Entries();
}

// What a light-info file gives, record by record: each mesh's materials in
// byte order, a name met again counting as last read, the first attribute of
// each name counting, objects and meshes without materials giving nothing.
TEST_F(LightBuilderTest, ReadingGathersEachMeshsMaterialsInByteOrderWithTheLastReadCounting) {
  // `expected` lists the entries as "object/mesh/material=file@x", where x is the first number of
  // the scale-offset as an integer. An entry without a scale-offset therefore ends in "@1".
  struct SCase {
    const char* body;
    const char* expected;
  };
  // Byte order puts "Ab" before "B" before "a". Of a repeated material the last one counts with
  // its whole entry, also when its mesh or object is opened again later. Of a repeated attribute
  // the first counts, and a material without a name is kept under the empty name. In the last case
  // "q" is opened inside the mesh "m", and its material is filed under that mesh name.
  const SCase cases[] = {
      {"<object name=\"o\"><mesh name=\"m\"><material name=\"a\" fname=\"1\"/>"
       "<material name=\"B\" fname=\"2\"/><material name=\"Ab\" fname=\"3\"/></mesh></object>",
       "o/m/Ab=3@1 o/m/B=2@1 o/m/a=1@1 "},
      {"<object name=\"o\"><mesh name=\"m\"><material name=\"a\" fname=\"1\"/>"
       "<material name=\"b\" fname=\"2\"/><material name=\"a\" fname=\"3\" scale_offset=\"(4, 1, 0, 0)\"/>"
       "</mesh></object>",
       "o/m/a=3@4 o/m/b=2@1 "},
      {"<object name=\"o\"><mesh name=\"m\"><material name=\"b\" fname=\"1\"/></mesh>"
       "<mesh name=\"m\"><material name=\"a\" fname=\"2\"/><material name=\"b\" fname=\"3\"/></mesh></object>"
       "<object name=\"o\"><mesh name=\"m\"><material name=\"c\" fname=\"4\"/></mesh>"
       "<mesh name=\"n\"><material name=\"a\" fname=\"5\"/></mesh></object>",
       "o/m/a=2@1 o/m/b=3@1 o/m/c=4@1 o/n/a=5@1 "},
      {"<object name=\"o\"><mesh name=\"k\"><material name=\"a\" fname=\"1\"/><material name=\"b\" fname=\"2\"/>"
       "<material name=\"c\" fname=\"3\"/></mesh><mesh name=\"l\"><material name=\"d\" fname=\"4\"/></mesh>"
       "<mesh name=\"m\"><material name=\"e\" fname=\"5\"/><material name=\"f\" fname=\"6\"/></mesh>"
       "<mesh name=\"l\"><material name=\"c\" fname=\"7\"/></mesh></object>",
       "o/k/a=1@1 o/k/b=2@1 o/k/c=3@1 o/l/c=7@1 o/l/d=4@1 o/m/e=5@1 o/m/f=6@1 "},
      {"<object name=\"o\"><mesh name=\"m\">"
       "<material fname=\"f1\" scale_offset=\"(2, 1, 0, 0)\" name=\"x\" name=\"y\" fname=\"f2\" "
       "scale_offset=\"(3, 1, 0, 0)\"/><material fname=\"z\"/></mesh></object>",
       "o/m/=z@1 o/m/x=f1@2 "},
      {"<object name=\"e\"><mesh name=\"m\"/></object>"
       "<object name=\"p\"><mesh name=\"empty\"></mesh><mesh name=\"m\"><material name=\"a\" fname=\"1\"/>"
       "<object name=\"q\"><material name=\"b\" fname=\"2\"/></object>",
       "p/m/a=1@1 q/m/b=2@1 "},
  };
  fs::create_directories("textures");
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.body);
    lanthorn::test::WriteAll("textures/t_LightInfo.xml", std::string("<lightinfo>") + c.body + "</lightinfo>");
    mLights->LoadLightInfo("t_LightInfo.xml");
    std::vector<std::string> objects;
    for (const auto& entry : mLights->GetRegistry()) objects.push_back(entry.first);
    // Only the objects are sorted here. Meshes and materials are taken in the order in which the
    // record holds them, so their byte order is part of what the comparison checks.
    std::sort(objects.begin(), objects.end());
    std::string read;
    for (const std::string& object : objects) {
      const CLightBuilder::SObjectRecord& record = mLights->GetRegistry().at(object);
      EXPECT_FALSE(record.outOfDate) << object;
      for (const auto& [mesh, materials] : record.meshes)
        for (const auto& [material, entry] : materials)
          read += object + "/" + mesh + "/" + material + "=" + entry.fileName + "@" +
                  std::to_string(static_cast<int>(entry.scaleOffset.X)) + " ";
    }
    EXPECT_EQ(read, c.expected);
  }
}

// Every number "%f" writes reads back as std::from_chars reads its text,
// whether short (the usual scale-offsets) or long, tiny or negative.
TEST_F(LightBuilderTest, ScaleOffsetsReadAsFromCharsReadsTheirText) {
  std::vector<float> numbers;
  // Four numbers for each of the 400 steps, 1600 in all: sevenths that no decimal text holds
  // exactly, large negative ones, tiny ones such as 1/7/4096, written "0.000035", and values up to
  // about 3.7 million.
  for (int i = 0; i < 400; ++i) {
    const float x = static_cast<float>(i) / 7.0f;
    numbers.push_back(x);
    numbers.push_back(-x * 1000.0f);
    numbers.push_back(x / 4096.0f);
    numbers.push_back(x * 65536.0f + 0.3f);
  }
  std::string text = "<lightinfo><object name=\"o\">";
  std::vector<std::string> written;
  // Four numbers make one scale-offset, and each goes into a mesh of its own, m0 to m399.
  for (size_t m = 0; m < numbers.size() / 4; ++m) {
    char numberText[4][64];
    for (size_t k = 0; k < 4; ++k) {
      std::snprintf(numberText[k], sizeof numberText[k], "%f", static_cast<double>(numbers[m * 4 + k]));
      // The text is kept because it is the measure of the result. "%f" has already rounded the
      // number to six decimals, so the original float could not be expected back.
      written.push_back(numberText[k]);
    }
    text += "<mesh name=\"m" + std::to_string(m) + "\"><material name=\"mb_0\" fname=\"lm\" scale_offset=\"(" +
            numberText[0] + ", " + numberText[1] + ", " + numberText[2] + ", " + numberText[3] + ")\"/></mesh>";
  }
  text += "</object></lightinfo>";
  fs::create_directories("textures");
  lanthorn::test::WriteAll("textures/n_LightInfo.xml", text);
  mLights->LoadLightInfo("n_LightInfo.xml");
  ASSERT_EQ(mLights->GetRegistry().count("o"), 1u);
  const CLightBuilder::SObjectRecord& record = mLights->GetRegistry().at("o");
  ASSERT_EQ(record.meshes.size(), numbers.size() / 4);
  for (size_t m = 0; m < numbers.size() / 4; ++m) {
    const vector4df& read = record.meshes.at("m" + std::to_string(m)).at("mb_0").scaleOffset;
    const float got[4] = {read.X, read.Y, read.Z, read.W};
    for (size_t k = 0; k < 4; ++k) {
      const std::string& number = written[m * 4 + k];
      float expected = 0.0f;
      std::from_chars(number.data(), number.data() + number.size(), expected);
      // Compares the bits instead of the values: the first negative number is -0.0, written
      // "-0.000000", and == would let it pass as 0.0. The assertion stops at the first difference
      // rather than reporting up to 1600.
      ASSERT_EQ(std::memcmp(&got[k], &expected, sizeof expected), 0) << number << " read as " << got[k];
    }
  }
}

TEST_F(LightBuilderTest, WritingStaysInsideTheSolutionFolder) {
  // The folders of a solution: "game" holds the solution file, the textures and, two levels down,
  // the folder of the level.
  fs::create_directories("game/levels/city");
  fs::create_directories("game/textures");
  lanthorn::test::WriteAll("game/game.lvs", "<solution/>");
  SLibraryFiles files;
  // The built-in library is taken from the samples of the checkout, because opening a solution
  // also loads its library files.
  files.builtinFolder =
      wxString::FromUTF8((fs::path(LANTHORN_TEST_DATA_DIR).parent_path().parent_path() / "samples").string());
  mObjects.SetLibraryFiles(files);
  CSolution solution;
  ASSERT_TRUE(solution.Open(wxString::FromUTF8((mDir.path() / "game" / "game.lvs").string()))) << Entries();
  // The export folder of the settings is relative to the level's folder, so that becomes the
  // working directory. The object puts the former one back at the end of the test.
  lanthorn::test::ScopedWorkingDirectory level(mDir.path() / "game" / "levels" / "city");
  struct SCase {
    const char* folder;
    bool written;
  };
  // From "game/levels/city" two steps up lead to "game/textures", inside the solution, written
  // with either kind of slash. Three steps up lead beside "game", and an absolute path leads out
  // altogether; both are refused.
  const SCase cases[] = {
      {"../../textures", true},
      {"..\\..\\textures", true},
      {"../../../outside", false},
      {"/tmp", false},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.folder);
    mLog.Clear();
    WriteSettings("city_LightBuilder.xml",
                  std::string("\t<string name=\"LightmapExportDir\" value=\"") + c.folder + "\" />\n");
    mLights->LoadSettings("city_LightBuilder.xml");
    // The getter gives the folder as the file has it, even one that a save refuses. The check
    // belongs to the writing, not to the loading.
    ASSERT_EQ(mLights->GetLightmapExportDir(), c.folder);
    EXPECT_EQ(mLights->SaveLightInfo("city_LightInfo.xml"), c.written);
    EXPECT_EQ(ErrorCount(), c.written ? 0u : 1u) << Entries();
  }
  EXPECT_TRUE(fs::exists(mDir.path() / "game" / "textures" / "city_LightInfo.xml"));
  // The refused save has not created the folder either.
  EXPECT_FALSE(fs::exists(mDir.path() / "outside"));
}

TEST_F(LightBuilderTest, ALevelLoadReadsItsLightInfoAndSettings) {
  // A load needs a template for the level's root, so one with IS_ROOT is registered before the
  // level is saved.
  mObjects.SetRootTemplate(AddTemplate("World", "IS_ROOT", lanthorn::test::PARTS_NONE));
  // The names of both light files come from the level's own: "city.lv" gives
  // "city_LightBuilder.xml" beside it and "city_LightInfo.xml" in the export folder.
  mLevel.SetLevelPath(wxString::FromUTF8((mDir.path() / "city.lv").string()));
  mLevel.CreateObject(mLevel.CreateRoot(), mBakeTemplate)->SetObjectName("house", false, false);
  // Saving the level also writes the settings beside it. The load below finds that file, so its
  // absence cannot show up as a message there.
  ASSERT_TRUE(mLevel.Save(false)) << Entries();
  fs::create_directories("textures");
  lanthorn::test::WriteAll("textures/city_LightInfo.xml",
                           "<lightinfo><object name=\"house\"><mesh name=\"hull\">"
                           "<material name=\"mb_0\" fname=\"g0001_lm\"/></mesh></object></lightinfo>");
  // A record of the level before: replaced.
  mLights->InvalidateObject(mLevel.GetRoot());
  mLog.Clear();
  ASSERT_TRUE(mLevel.Load(false)) << Entries();
  EXPECT_EQ(mLights->GetSettingsPath(), "city_LightBuilder.xml");
  // One record in all: the one for the root, made above, has gone with the registry that the load
  // replaced.
  ASSERT_EQ(mLights->GetRegistry().size(), 1u);
  EXPECT_FALSE(mLights->GetRegistry().at("house").outOfDate);
  ASSERT_NE(Entry("house", "hull", "mb_0"), nullptr);
  EXPECT_EQ(Entry("house", "hull", "mb_0")->fileName, "g0001_lm");
  // The settings the save wrote beside the level are read back: no error.
  EXPECT_EQ(ErrorCount(), 0u) << Entries();
}

TEST_F(LightBuilderTest, AnExportRunReadsNeitherLightFileOfTheLevel) {
  mObjects.SetRootTemplate(AddTemplate("World", "IS_ROOT", lanthorn::test::PARTS_NONE));
  mLevel.SetLevelPath(wxString::FromUTF8((mDir.path() / "city.lv").string()));
  mLevel.CreateObject(mLevel.CreateRoot(), mBakeTemplate)->SetObjectName("house", false, false);
  ASSERT_TRUE(mLevel.Save(false)) << Entries();
  // Both files beside the level hold what a read would show.
  WriteSettings("city_LightBuilder.xml", "\t<float name=\"TexelPerWorldUnit\" value=\"2\" />\n");
  fs::create_directories("textures");
  lanthorn::test::WriteAll("textures/city_LightInfo.xml",
                           "<lightinfo><object name=\"house\"><mesh name=\"hull\">"
                           "<material name=\"mb_0\" fname=\"g0001_lm\"/></mesh></object></lightinfo>");
  // This file does not exist, so the load changes nothing but the settings path. The path serves
  // as a marker: a read of the level's own settings would replace it.
  mLights->LoadSettings("LightBuilder.xml");
  // Puts a record into the registry, so that a load which emptied it would be noticed as well as
  // one which filled it.
  mLights->InvalidateObject(mLevel.GetRoot());
  const std::string before = mLights->ComposeLightInfo();
  mLog.Clear();
  {
    // The export run lasts to the end of this block. The second load stands outside it and has to
    // read both files, which proves that they were there to be read.
    lanthorn::test::ScopedExportRun run;
    ASSERT_TRUE(mLevel.Load(false)) << Entries();
  }
  EXPECT_EQ(mLights->GetSettingsPath(), "LightBuilder.xml");
  EXPECT_EQ(mLights->GetTexelPerWorldUnit(), 1.0f);
  EXPECT_EQ(mLights->GetRegistry().count("house"), 0u);
  // The composed text covers the whole registry, so nothing was added, removed or changed.
  EXPECT_EQ(mLights->ComposeLightInfo(), before);

  // The same level loaded outside an export run reads both.
  ASSERT_TRUE(mLevel.Load(false)) << Entries();
  EXPECT_EQ(mLights->GetSettingsPath(), "city_LightBuilder.xml");
  EXPECT_EQ(mLights->GetTexelPerWorldUnit(), 2.0f);
  EXPECT_EQ(mLights->GetRegistry().count("house"), 1u);
}

// ---------------------------------------------------------------------------
// Bake material data

TEST(LightBuilderNames, NamePrefixMatchesComparesOverTheShorterName) {
  struct SCase {
    const char* name;
    bool matches;
  };
  // The comparison runs over the length of the shorter text: "col" is held against the first three
  // letters of "collide_" and matches, while "collide_a" is cut to eight. It is case-sensitive and
  // starts at the first letter. An empty name would match over zero letters, so it is ruled out
  // separately.
  const SCase cases[] = {{"collide_a", true}, {"col", true},       {"collide", true},   {"collide_", true},
                         {"", false},         {"xcollide_", false}, {"Collide_", false}, {"occluder_", false}};
  for (const SCase& c : cases) EXPECT_EQ(NamePrefixMatches(c.name, "collide_"), c.matches) << c.name;
  EXPECT_FALSE(NamePrefixMatches("", ""));
}

TEST_F(LightBuilderTest, TheWrapperFindsTheParametersAndReadsAbsentOnesAsNeutral) {
  const CMaterialPtr material = BakeMaterial("mb_0");
  const auto& wrapper = *vrel::SMaterialUserData::Of(material.get())->GetWrapper();
  // The wrapper keeps one id for each name, in the same order as kNames, so the index of a name is
  // the index of its id. The enumerators used below are such indices.
  for (size_t i = 0; i < wrapper.ids.size(); ++i)
    EXPECT_EQ(wrapper.ids[i], material->getParameterID(SBeastClassicMaterialWrapper::kNames[i]))
        << SBeastClassicMaterialWrapper::kNames[i];
  EXPECT_NE(wrapper.ids[SBeastClassicMaterialWrapper::DoNotReceiveShadow], SBeastClassicMaterialWrapper::ABSENT);

  // A renderer that has only the lightmap parameters.
  const auto renderer = orvane::video::test::defineRenderer(
      mDriver.get(), "MTL_BEAST_CLASSIC_LITE", nullptr, {{"main", 1, 720}},
      {{"LightMapSampler", orvane::video::ESPT_TEXTURE, orvane::video::ESPVT_SAMPLER_2D, 1}});
  const CMaterialPtr lite = orvane::video::CMaterial::allocate(renderer, "lite");
  // Wraps a material that has no bake data, directly and without the data class, to show which ids
  // stay ABSENT when the renderer has a single parameter.
  SBeastClassicMaterialWrapper sparse(lite);
  EXPECT_NE(sparse.ids[SBeastClassicMaterialWrapper::LightMapSampler], SBeastClassicMaterialWrapper::ABSENT);
  EXPECT_EQ(sparse.ids[SBeastClassicMaterialWrapper::Shininess], SBeastClassicMaterialWrapper::ABSENT);
  // Absent parameters read as 1, white and false, values that leave a product as it is and a
  // switch off. Callers can therefore read any parameter without asking first whether the effect
  // has it.
  EXPECT_EQ(sparse.getFloat(SBeastClassicMaterialWrapper::ABSENT), 1.0f);
  const orvane::video::SColorf white = sparse.getColor(SBeastClassicMaterialWrapper::ABSENT);
  EXPECT_EQ(std::vector<float>({white.r, white.g, white.b, white.a}), std::vector<float>({1, 1, 1, 1}));
  EXPECT_FALSE(sparse.getBool(SBeastClassicMaterialWrapper::ABSENT));

  // Values through the bake data.
  auto* data = vrel::SMaterialUserData::Of(material.get());
  EXPECT_TRUE(data->ReceivesLightmap());
  // The flag is an integer parameter, hence the s32. The data reads it from the material at each
  // call, so no new bake data is needed after a change.
  material->setParameter(wrapper.ids[SBeastClassicMaterialWrapper::DoNotReceiveShadow], 0, orvane::s32(1));
  EXPECT_FALSE(data->ReceivesLightmap());
  material->setParameter(wrapper.ids[SBeastClassicMaterialWrapper::ReflDistortFactor], 0, 0.5f);
  EXPECT_EQ(data->GetReflDistortFactor(), 0.5f);
  data->SetLightmapResolutionScale(3.0f);
  // The scale was set on the other material. An absent parameter still reads as 1 and does not
  // pick up a value written elsewhere.
  EXPECT_EQ(sparse.getFloat(SBeastClassicMaterialWrapper::ABSENT), 1.0f);
  float scale = 0;
  material->getParameter(wrapper.ids[SBeastClassicMaterialWrapper::LightmapResolutionScale], 0, scale);
  EXPECT_EQ(scale, 3.0f);
}

TEST_F(LightBuilderTest, BakeDataLivesAsLongAsItsMaterial) {
  // A weak pointer sees the wrapper without keeping it, so it can tell after the block whether the
  // material took its bake data along.
  std::weak_ptr<SBeastClassicMaterialWrapper> wrapper;
  {
    const CMaterialPtr material = BakeMaterial("mb_0");
    auto* data = vrel::SMaterialUserData::Of(material.get());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->getReferenceCount(), 1);
    data->grab();
    EXPECT_EQ(data->getReferenceCount(), 2);
    // False means that the object still lives: the reference taken by grab is gone, and the
    // material's own remains.
    EXPECT_FALSE(data->drop());
    wrapper = data->GetWrapper();
    EXPECT_FALSE(wrapper.expired());
  }
  EXPECT_TRUE(wrapper.expired());
}

TEST_F(LightBuilderTest, IsTechniqueNamesTheMaterialsTechnique) {
  const CMaterialPtr material = BakeMaterial("mb_0");
  auto* data = vrel::SMaterialUserData::Of(material.get());
  EXPECT_TRUE(data->IsTechnique("Lightmapped"));
  EXPECT_FALSE(data->IsTechnique("Unlit"));
  // Technique 1 is "Unlit" by its place in the list that BakeRenderer defines. The answer follows
  // the material and is not fixed when the data is made.
  material->setBaseTechnique(1);
  EXPECT_TRUE(data->IsTechnique("Unlit"));
}

TEST_F(LightBuilderTest, AMaterialWithThePostProcessRecordIsNoBakeMaterial) {
  const ITexturePtr lightmap = Texture("g0001_lm");
  const CMaterialPtr material = orvane::video::CMaterial::allocate(BakeRenderer(), "mb_0");
  material->setUserData(new comext::SMaterialUserData());
  // User data of another class counts as none, so callers need to check just the one result for
  // null.
  EXPECT_EQ(vrel::SMaterialUserData::Of(material.get()), nullptr);
  CLevelObject* object = BakeObject(mLevel.CreateRoot(), "house", Mesh("hull", {material}));
  mLights->RecordBakedObject(object, 0, 0);
  // The record exists, otherwise at() would throw, but is empty. Recording makes a record for the
  // object it is given even if nothing in it can be recorded; an application makes none for such
  // an object.
  EXPECT_TRUE(mLights->GetRegistry().at(Key(object)).meshes.empty());
}

// ---------------------------------------------------------------------------
// Display switches

TEST_F(LightBuilderTest, TheDisplayParametersAreRegisteredAndStartOff) {
  auto* globals = mDriver->getGlobalMaterialParameterManager();
  struct SRow {
    int index;
    const char* name;
    int semantic, valueType;
  };
  // The index is the place in the builder's table of names, which has gaps at 9, 11 and 13. Code
  // that runs over the indices has to expect a null name there.
  const SRow rows[] = {
      {0, "EDITOR_ShowDiffuseOnly", 0, 4},        {1, "EDITOR_ShowSpecularOnly", 0, 4},
      {2, "EDITOR_ShowEmissiveOnly", 0, 4},       {3, "EDITOR_ShowOpaqueOnly", 0, 4},
      {4, "EDITOR_ShowShininessOnly", 0, 4},      {5, "EDITOR_ShowReflectionOnly", 0, 4},
      {6, "EDITOR_ShowLightmapOnly", 0, 4},       {7, "EDITOR_ShowNormalOnly", 0, 4},
      {8, "EDITOR_ShowLightmapResolution", 0, 4}, {10, "EDITOR_CheckerSampler", 2, 16},
      {12, "EDITOR_UseLightmap", 0, 4},           {14, "EDITOR_LightMapIntensity", 0, 8},
  };
  for (const SRow& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_STREQ(GetLightmapDisplayParameterName(row.index), row.name);
    const auto* def = globals->getParameterDef(globals->getId(row.name));
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->Semantic, row.semantic);
    EXPECT_EQ(def->ValueType, row.valueType);
    EXPECT_EQ(def->ArraySize, 1);
    EXPECT_EQ(def->UserValue, 255u);
  }
  for (int index : {9, 11, 13}) EXPECT_EQ(GetLightmapDisplayParameterName(index), nullptr);

  orvane::video::IVideoDriver* driver = mDriver.get();
  // Display mode 0 counts as on from the start and the modes 1 to 7 as off.
  EXPECT_TRUE(IsLightmapDisplayModeOn(driver, 0));
  for (int i = 1; i < 8; ++i) EXPECT_FALSE(IsLightmapDisplayModeOn(driver, i)) << i;
  EXPECT_FALSE(IsUseLightmap(driver));
  EXPECT_FALSE(IsShowLightmapResolution(driver));
  EXPECT_EQ(GetLightmapIntensity(driver), 1.0f);

  // A second init (a second builder on the same driver) changes nothing.
  SetLightmapIntensity(driver, 0.5f);
  SetUseLightmap(driver, true);
  // Registering again must not put the values back, or a second builder on the same driver would
  // undo what the user has switched.
  InitLightmapDisplayParameters(driver);
  EXPECT_EQ(GetLightmapIntensity(driver), 0.5f);
  EXPECT_TRUE(IsUseLightmap(driver));
}

TEST_F(LightBuilderTest, TheDisplayModeShowsOneChannel) {
  orvane::video::IVideoDriver* driver = mDriver.get();
  SetLightmapDisplayMode(driver, 6);
  // The modes exclude each other: choosing 6 switches the other seven off, mode 0 included.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(IsLightmapDisplayModeOn(driver, i), i == 6) << i;
  SetShowLightmapResolution(driver, true);
  // 9 lies outside the modes 0 to 7 and so switches all of them off. The resolution display is a
  // switch of its own and stays on.
  SetLightmapDisplayMode(driver, 9);
  for (int i = 0; i < 8; ++i) EXPECT_FALSE(IsLightmapDisplayModeOn(driver, i)) << i;
  EXPECT_TRUE(IsShowLightmapResolution(driver));
}

TEST_F(LightBuilderTest, ABuilderMadeBeforeTheDeviceWaitsForIt) {
  // The first builder goes while its driver is still set. The one made below then finds a device
  // without a driver, as a builder made at program start does.
  mLights.reset();
  mDevice.SetVideoDriver(nullptr);
  const orvane::video::CNullDriverPtr late(new orvane::video::CNullDriver(nullptr));
  const ITexturePtr checker = late->getTextureManager()->addTexture(64, 64, "checker", 13, true);
  WriteSettings("LightBuilder.xml", "\t<string name=\"LightmapChecker\" value=\"TEX(checker.tga)\" />\n");
  mLights = std::make_unique<CLightBuilder>();
  // The settings are read without a driver, but the checker cannot be looked up yet. Only its path
  // is known, and the texel count stays at 1 without an error.
  mLights->LoadSettings("LightBuilder.xml");
  EXPECT_FALSE(mLights->GetLightmapChecker());
  EXPECT_EQ(mLights->GetCheckerTexelCount(), 1.0f);

  mDevice.SetVideoDriver(late);
  auto* globals = late->getGlobalMaterialParameterManager();
  // Giving the device a driver does not register anything by itself; that waits for the call to
  // OnDeviceCreated.
  EXPECT_EQ(globals->getId("EDITOR_UseLightmap"), orvane::video::CGlobalMaterialParameterManager::INVALID_ID);
  // Makes up for what the constructor and the load could not do: the display parameters are
  // registered and the checker from the settings is found, which gives 64 * 64 = 4096 texels.
  mLights->OnDeviceCreated();
  EXPECT_NE(globals->getId("EDITOR_UseLightmap"), orvane::video::CGlobalMaterialParameterManager::INVALID_ID);
  EXPECT_TRUE(mLights->GetLightmapChecker());
  EXPECT_EQ(mLights->GetCheckerTexelCount(), 4096.0f);
  EXPECT_EQ(ErrorCount(), 0u) << Entries();
}

TEST_F(LightBuilderTest, ReadingALightOfThePreviewStoresItsValuesInTheLightSettings) {
  // A light as the live preview left it, set through the lightmapper's calls.
  lanthorn::test::SLightmapperScene preview;
  // The arguments are the colour, the intensity and the direct and indirect scale. All differ, so
  // that a swap would be seen in the values read back.
  ILBLightHandle light = preview.AddChangedLight({1.0f, 0.5f, 0.0f}, 2.5f, 0.5f, 0.75f);
  ASSERT_NE(light, nullptr);

  mLights->ReadLightColorAndIntensity(light);
  const SLightReadBackSettings& settings = mLights->GetLightSettings();
  // The colour is scaled to 255 and cut off, not rounded: 0.5 * 255 = 127.5 gives 127. Alpha is
  // 255.
  EXPECT_EQ(settings.lightColor, orvane::video::SColor(255, 255, 127, 0));
  EXPECT_EQ(settings.intensity, 2.5f);
  EXPECT_EQ(settings.directScale, 0.5f);
  EXPECT_EQ(settings.indirectScale, 0.75f);

  // A null light fails the colour call: the values read before stay.
  EXPECT_THROW(mLights->ReadLightColorAndIntensity(nullptr), bex::Exception);
  EXPECT_EQ(settings.lightColor, orvane::video::SColor(255, 255, 127, 0));
  EXPECT_EQ(settings.intensity, 2.5f);
  EXPECT_EQ(settings.directScale, 0.5f);
  EXPECT_EQ(settings.indirectScale, 0.75f);
}

}  // namespace lightBuilderTest

// ---------------------------------------------------------------------------
// Bake materials: set-up and conversion into the game's lightmap materials

namespace lightBuilderTest {

namespace bdae = lanthorn::test::bdae;
using orvane::core::vector2df;
using orvane::core::vector3df;

// The techniques the shader table names, with a bake renderer of them.
const std::vector<const char*> kTableTechniques = {
    "Default",    "Transparent",     "Specular", "Default-2-Sided", "2-Sided",
    "DoubleSided", "Layered",        "TransparentSingleSided", "Transparent-1-Sided", "LayeredSpecular",
    "WaterFx"};

// Bake materials on the render device's driver, with meshes of real vertex
// data and the game's shader files written into the working folder, where
// the conversion finds them by name.
class BakeMaterialTest : public LightBuilderTest {
 protected:
  // The base class has already made a builder on the first driver. It is replaced here, because a
  // builder registers its parameters on the driver it finds while being constructed, and these
  // tests run on the linking driver.
  BakeMaterialTest() {
    mLights.reset();
    mDevice.SetVideoDriver(mGameDriver);
    mLights = std::make_unique<CLightBuilder>();
    orvane::video::test::addFallbackShader(mGameDriver.get());
  }
  // Level, scene and loaded files are released here, while this class's driver, resources and
  // factory still exist. The base destructor, which repeats some of the steps on what is then
  // empty, runs only after those members are gone.
  ~BakeMaterialTest() override {
    mSelection.ClearSelection();
    mLevel.ClearLevel();
    // The device lets go of the scene manager before the last reference here does, so it is never
    // left with one that has been destroyed.
    mDevice.SetSceneManager(nullptr);
    mScene = nullptr;
    mGameResources->unloadAll();
    mLights.reset();
    mDevice.SetVideoDriver(nullptr);
  }

  // "MTL_BEAST_CLASSIC_TABLE": the bake parameters and every technique of
  // the shader table.
  orvane::video::CMaterialRendererPtr TableRenderer() {
    if (!mTableRenderer) {
      std::vector<orvane::video::test::SParameterSpec> parameters;
      for (const char* name : SBeastClassicMaterialWrapper::kNames)
        parameters.push_back({name, BakeParameterType(name).type, BakeParameterType(name).value, 1});
      std::vector<orvane::video::test::STechniqueSpec> techniques;
      // The techniques are defined in the order of kTableTechniques. TableMaterial counts on this
      // and uses a name's place in the list as the technique's number.
      for (size_t t = 0; t < kTableTechniques.size(); ++t)
        techniques.push_back({kTableTechniques[t], 1, static_cast<orvane::u16>(900 + t)});
      mTableRenderer = orvane::video::test::defineRenderer(mGameDriver.get(), "MTL_BEAST_CLASSIC_TABLE", nullptr,
                                                           techniques, parameters);
    }
    return mTableRenderer;
  }

  // Tests fill this by position, for example {"Transparent", true, false} for an environment map
  // without an alpha map. A new flag therefore has to go at the end, or the existing rows change
  // their meaning.
  struct SBakeFlags {
    const char* technique = "Default";
    bool env = false;
    bool alphaMap = false;
    bool vertexAnim = false;
    bool noShadow = false;
  };
  // A bake material with bake data, of the technique and flags, its
  // diffuse texture "diffuse" and lightmap "g0001_lm".
  CMaterialPtr TableMaterial(const char* name, const SBakeFlags& flags, const vector4df& scaleOffset) {
    CMaterialPtr material = orvane::video::CMaterial::allocate(TableRenderer(), name);
    // Compares the texts, as equal literals need not have equal addresses. The name has to be in
    // the list; an unknown one would give the number one past the last technique.
    const auto technique = std::find_if(kTableTechniques.begin(), kTableTechniques.end(),
                                        [&](const char* t) { return std::string(t) == flags.technique; });
    material->setBaseTechnique(static_cast<orvane::u8>(technique - kTableTechniques.begin()));
    // The type of the value has to be that of the parameter, which is why the flags are passed as
    // s32 and not as bool. A name or type that does not fit fails the test here instead of leaving
    // a default that would choose another shader file.
    const auto set = [&](const char* parameter, auto value) {
      EXPECT_TRUE(material->setParameter(material->getParameterID(parameter), 0, value)) << parameter;
    };
    set("UseEnvMap", orvane::s32(flags.env));
    set("UseAlphaMap", orvane::s32(flags.alphaMap));
    set("UseVertexAnim", orvane::s32(flags.vertexAnim));
    set("DoNotReceiveShadow", orvane::s32(flags.noShadow));
    set("DiffuseMapSampler", GameTexture("diffuse"));
    auto* data = new vrel::SMaterialUserData(material);
    material->setUserData(data);
    data->SetLightmap(GameTexture("g0001_lm"), scaleOffset);
    return material;
  }

  ITexturePtr GameTexture(const char* name) {
    // Gives the texture made earlier under that name, if there is one. Tests compare textures by
    // pointer, so asking twice for "diffuse" has to lead to the same object.
    for (const ITexturePtr& texture : mGameTextures)
      if (std::string(texture->getName()) == name) return texture;
    mGameTextures.push_back(mGameDriver->getTextureManager()->addTexture(4, 4, name, 13, true));
    return mGameTextures.back();
  }

  // A vertex buffer of the floats, keeping its data.
  orvane::video::IBufferPtr VertexBuffer(const std::vector<float>& values) {
    orvane::video::SBufferDescription description;
    description.Kind = orvane::video::EBK_VERTEX_DATA;
    description.Size = static_cast<orvane::u32>(values.size() * sizeof(float));
    // A copy of the floats on the heap, as TakeOwnership hands it to the buffer, which then frees
    // it. It must not be deleted here. Three vertices of seven floats make 84 bytes.
    auto* data = new orvane::u8[description.Size]();
    std::memcpy(data, values.data(), description.Size);
    description.ClientData = data;
    description.TakeOwnership = 1;
    orvane::video::IBufferPtr buffer;
    mGameDriver->createBuffer(buffer, description);
    return buffer;
  }

  // Three vertices of `vertex` floats each in `buffer` from `offset`:
  // positions at 0, then `uvSets` UV pairs.
  static orvane::scene::CMeshBufferPtr Triangle(const orvane::video::IBufferPtr& buffer, orvane::u32 offset,
                                               orvane::u32 vertex, int uvSets) {
    // Each vertex has its position in floats 0 to 2 and UV pairs from float 3 on. With seven
    // floats the stride is 28 bytes and the pairs start at bytes 12 and 20. `uvSets` may be
    // smaller than what the buffer holds; the stride then steps over the rest.
    orvane::u32 mask = 1u << orvane::video::EVA_POSITION;
    for (int s = 0; s < uvSets; ++s) mask |= 1u << (orvane::video::EVA_TEXCOORD0 + s);
    orvane::video::CVertexStreamsPtr streams = orvane::video::CVertexStreams::createFromMask(mask);
    const auto stride = static_cast<orvane::u16>(vertex * sizeof(float));
    // Stream 0 is the position and stream 1 + s the UV set s. The tests that alter a layout
    // address the second UV set as stream 2 because of this.
    streams->setStream(0, orvane::video::SVertexStream{buffer, offset, orvane::video::EVAVT_FLOAT, 3, 0, stride});
    for (int s = 0; s < uvSets; ++s)
      streams->setStream(1 + s, orvane::video::SVertexStream{buffer, offset + static_cast<orvane::u32>(12 + 8 * s),
                                                             orvane::video::EVAVT_FLOAT, 2, 0, stride});
    streams->setVertexCount(3);
    return new orvane::scene::CMeshBuffer(streams, orvane::video::CPrimitiveStream());
  }

  // The vertex's UV pair of set `set`, read from the buffer's own stream.
  static vector2df UV(const orvane::scene::CMeshBuffer& buffer, int set, int vertex) {
    // Finds the pair through the stream's own buffer, offset and stride, as drawing would. It
    // therefore follows a mesh buffer that has been moved to another vertex buffer, which is what
    // the conversion tests look at.
    const orvane::video::SVertexStreamEntry& stream = buffer.getVertexStreams()->getTexCoordStream(set);
    const auto* bytes = static_cast<const orvane::u8*>(stream.Buffer->getData()) + stream.Offset +
                        static_cast<size_t>(vertex) * stream.Stride;
    float uv[2];
    std::memcpy(uv, bytes, sizeof uv);
    return {uv[0], uv[1]};
  }

  static orvane::video::IBuffer* VertexBufferOf(const orvane::scene::CMeshBuffer& buffer) {
    // Answers for the position stream alone. Whether the other streams lie in the same buffer has
    // to be checked stream by stream, as the scale-offset test does.
    return buffer.getVertexStreams()->getPositionStream().Buffer.get();
  }

  // A named mesh of the buffers with their materials (each with a map of
  // its streams).
  static orvane::scene::IMeshPtr BufferMesh(const char* name,
                                           const std::vector<std::pair<orvane::scene::CMeshBufferPtr, CMaterialPtr>>& parts) {
    // The attribute map ties the streams to the inputs of one material renderer, so it is made for
    // each pair of buffer and material. A material set later, with another renderer, needs a new
    // map.
    boost::intrusive_ptr<CNamedMesh> mesh(new CNamedMesh(name));
    for (const auto& [buffer, material] : parts)
      mesh->addMeshBuffer(buffer, material,
                          orvane::video::CMaterialVertexAttributeMap::create(material->getMaterialRenderer(),
                                                                             *buffer->getVertexStreams()));
    return mesh;
  }

  void WriteShaderFiles() {
    // The files go into the test's working folder, where the conversion looks for them by bare
    // name. A failed write ends just this helper and not the calling test, but the test still
    // counts as failed.
    for (const bdae::LightmapShaderFile& file : bdae::LightmapShaderFiles())
      ASSERT_TRUE(bdae::WriteFile((mDir.path() / file.name).string(), file.bytes));
  }

  // The render device's scene, into which level objects load their models.
  void MakeScene() {
    // Needed by the tests that load a level or open the dialog. The others hand their nodes over
    // directly and do without a scene manager.
    mScene = new CCustomSceneManager(mGameDriver, nullptr, new CEditorCuller());
    mDevice.SetSceneManager(mScene);
  }

  orvane::video::CNullDriverPtr mGameDriver{new CLinkingDriver()};
  // Declared before the resource manager and the factory, both of which are constructed from it.
  boost::intrusive_ptr<orvane::io::CTbxFileSystem> mGameFiles{new orvane::io::CTbxFileSystem()};
  boost::intrusive_ptr<orvane::collada::CResFileManager> mGameResources{
      new orvane::collada::CResFileManager(mGameFiles)};
  CCustomColladaFactory mColladaFactory{mGameFiles.get()};
  CCustomSceneManagerPtr mScene;
  orvane::video::CMaterialRendererPtr mTableRenderer;
  std::vector<ITexturePtr> mGameTextures;
};

// The effect name of a converted material's renderer: its shader file's name.
std::string ShaderFileOf(const CMaterialPtr& material) {
  // The shader files are named after their effect, so the renderer's name shows which file the
  // conversion has loaded.
  return std::string(material->getMaterialRenderer()->getName()) + ".bdae";
}

bool IsConvertedName(const std::string& name) {
  // Eight characters: "LM_" and five letters or digits, in no particular pattern. The length is
  // checked first, so that begin() + 3 is inside the text. The cast is needed because isalnum is
  // undefined for negative char values.
  return name.size() == 8 && name.rfind("LM_", 0) == 0 &&
         std::all_of(name.begin() + 3, name.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

TEST_F(BakeMaterialTest, SetupGivesEachBakeBufferACopyOfItsOwnWithBakeData) {
  const orvane::video::IBufferPtr vertices = VertexBuffer(std::vector<float>(3 * 7, 0.0f));
  // An effect that has a diffuse texture but is no bake effect. Set-up has to leave its material
  // alone.
  const auto plainRenderer = orvane::video::test::defineRenderer(
      mGameDriver.get(), "MTL_PLAIN", nullptr, {{"main", 1, 950}},
      {{"DiffuseMapSampler", orvane::video::ESPT_TEXTURE, orvane::video::ESPVT_SAMPLER_2D, 1}});
  const CMaterialPtr walls = orvane::video::CMaterial::allocate(TableRenderer(), "walls");
  const CMaterialPtr roof = orvane::video::CMaterial::allocate(TableRenderer(), "roof");
  const CMaterialPtr glass = orvane::video::CMaterial::allocate(plainRenderer, "glass");
  const CMaterialPtr door = orvane::video::CMaterial::allocate(TableRenderer(), "door");
  // A value and a technique unlike those of a new material, so that the copy can be shown to have
  // taken them over.
  walls->setParameter(walls->getParameterID("Shininess"), 0, 0.25f);
  walls->setBaseTechnique(1);
  const orvane::scene::IMeshPtr mesh = BufferMesh("hull", {{Triangle(vertices, 0, 7, 2), walls},
                                                           {Triangle(vertices, 0, 7, 2), roof},
                                                           {Triangle(vertices, 0, 7, 2), glass},
                                                           {Triangle(vertices, 0, 7, 2), door}});
  // The last buffer draws without a map, as a loaded model's buffers do.
  mesh->setMaterial(3, door, nullptr);
  std::vector<orvane::video::CMaterialVertexAttributeMapPtr> maps;
  // The maps from before the set-up, kept to compare with the new ones. The last buffer has none.
  for (orvane::u32 i = 0; i < 3; ++i) maps.push_back(mesh->getMaterialVertexAttributeMap(i));
  CLevelObject* object = BakeObject(mLevel.CreateRoot(), "house", mesh);

  mLights->SetupObjectMaterials(object);

  const CMaterialPtr originals[] = {walls, roof};
  for (orvane::u32 i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const CMaterialPtr copy = mesh->getMaterial(i);
    ASSERT_NE(copy, originals[i]);
    // The name carries the number of the buffer, counted over all buffers of the mesh: "glass" at
    // place 2 is skipped, and "door" still becomes "mb_3". Records find their materials again by
    // these names, so the counting must not change.
    EXPECT_EQ(std::string(copy->getName()), "mb_" + std::to_string(i));
    EXPECT_EQ(copy->getMaterialRenderer(), originals[i]->getMaterialRenderer());
    EXPECT_EQ(copy->getBaseTechnique(), originals[i]->getBaseTechnique());
    ASSERT_NE(vrel::SMaterialUserData::Of(copy.get()), nullptr);
    // The original has no bake data. Other objects may use the same material, and a lightmap set
    // on it would show on all of them.
    EXPECT_EQ(vrel::SMaterialUserData::Of(originals[i].get()), nullptr);
    // The map belongs to the copy and gives it the buffer's streams as before.
    const orvane::video::CMaterialVertexAttributeMapPtr map = mesh->getMaterialVertexAttributeMap(i);
    ASSERT_TRUE(map);
    EXPECT_NE(map, maps[i]);
    // The copy has a map of its own that still leads to the same streams, so the buffer draws as
    // it did before.
    EXPECT_TRUE(map->hasSameStreams(*maps[i]));
  }
  float shininess = 0.0f;
  mesh->getMaterial(0)->getParameter(mesh->getMaterial(0)->getParameterID("Shininess"), 0, shininess);
  EXPECT_EQ(shininess, 0.25f);
  // The buffer of the other effect keeps its very material and map.
  EXPECT_EQ(mesh->getMaterial(2), glass);
  EXPECT_EQ(mesh->getMaterialVertexAttributeMap(2), maps[2]);
  EXPECT_EQ(glass->getUserData(), nullptr);
  // A buffer without a map: its copy has none either.
  EXPECT_EQ(std::string(mesh->getMaterial(3)->getName()), "mb_3");
  EXPECT_NE(vrel::SMaterialUserData::Of(mesh->getMaterial(3).get()), nullptr);
  EXPECT_FALSE(mesh->getMaterialVertexAttributeMap(3));

  // A second call leaves the bake materials and what they carry alone.
  const CMaterialPtr first = mesh->getMaterial(0);
  // A lightmap is put on between the two calls. If set-up made new copies on each call, the object
  // would lose it.
  vrel::SMaterialUserData::Of(first.get())->SetLightmap(GameTexture("g0002_lm"), vector4df(0.5f, 0.5f, 0, 0));
  mLights->SetupObjectMaterials(object);
  EXPECT_EQ(mesh->getMaterial(0), first);
  EXPECT_EQ(vrel::SMaterialUserData::Of(first.get())->GetLightMapSampler(), GameTexture("g0002_lm"));
  EXPECT_EQ(vrel::SMaterialUserData::Of(first.get())->GetLightmapScaleOffset(), vector4df(0.5f, 0.5f, 0, 0));
  EXPECT_EQ(ErrorCount(), 0u) << Entries();
}

TEST_F(BakeMaterialTest, SetupReachesEveryLevelOfALodNode) {
  const CMaterialPtr near = orvane::video::CMaterial::allocate(TableRenderer(), "near");
  const CMaterialPtr far = orvane::video::CMaterial::allocate(TableRenderer(), "far");
  const orvane::video::IBufferPtr vertices = VertexBuffer(std::vector<float>(3 * 5, 0.0f));
  // Both materials end up as "mb_0", since the counting starts afresh in each mesh. It is the mesh
  // name that keeps the levels apart in a record.
  const orvane::scene::IMeshPtr level0 = BufferMesh("tower_lod0", {{Triangle(vertices, 0, 5, 1), near}});
  const orvane::scene::IMeshPtr level1 = BufferMesh("tower_lod1", {{Triangle(vertices, 0, 5, 1), far}});
  CLevelObject* object = BakeObject(mLevel.CreateRoot(), "tower", nullptr);
  orvane::scene::ISceneNodePtr root(new orvane::scene::CMeshSceneNode(nullptr));
  const orvane::scene::ILodSelectorPtr selector(
      new orvane::scene::CRangeLodSelector(std::vector<float>{1000.0f}, std::vector<float>{100.0f}));
  boost::intrusive_ptr<orvane::scene::CLodMeshSceneNode> lod(new orvane::scene::CLodMeshSceneNode(
      selector, nullptr, -1, vector3df(0, 0, 0), orvane::core::quaternion(), vector3df(1, 1, 1)));
  // getLodMeshes gives the level's own list, so the meshes are added to the node itself. A level
  // without a mesh would have nothing to set up.
  lod->getLodMeshes(0).push_back(level0);
  lod->getLodMeshes(1).push_back(level1);
  root->addChild(lod.get());
  object->SetSceneNode(root.get());
  mLights->SetupObjectMaterials(object);
  for (const orvane::scene::IMeshPtr& mesh : {level0, level1}) {
    SCOPED_TRACE(mesh->getName());
    EXPECT_EQ(std::string(mesh->getMaterial(0)->getName()), "mb_0");
    EXPECT_NE(vrel::SMaterialUserData::Of(mesh->getMaterial(0).get()), nullptr);
  }
}

TEST_F(BakeMaterialTest, ConversionLoadsTheShaderFileOfTheFirstMatchingRow) {
  WriteShaderFiles();
  struct SRow {
    SBakeFlags flags;
    const char* file;
  };
  // The environment map decides before the technique: "Layered" with one gives "lightmap_env.bdae"
  // and not the layered file. The alpha map only matters together with it. Without shadow all of
  // that gives way to the "textured" files, chosen by transparency and vertex animation. A new row
  // for the builder belongs in this table at the place where it is to win.
  const SRow rows[] = {
      {{"Transparent", true, false}, "lightmap_env_transparent.bdae"},
      {{"Transparent", true, true}, "lightmap_env_transparent_alphamap.bdae"},
      {{"Specular", true, false}, "lightmap_env_spec.bdae"},
      {{"Specular", true, true}, "lightmap_env_spec_alphamap.bdae"},
      {{"Layered", true, false}, "lightmap_env.bdae"},
      {{"Default", true, true}, "lightmap_env_alphamap.bdae"},
      {{"Default-2-Sided"}, "lightmap_2-sided.bdae"},
      {{"2-Sided"}, "lightmap_2-sided.bdae"},
      {{"DoubleSided"}, "lightmap_2-sided.bdae"},
      {{"Layered"}, "lightmap_layered.bdae"},
      {{"Transparent", false, false, true}, "lightmap_transparent_vertexanim.bdae"},
      {{"Transparent"}, "lightmap_transparent.bdae"},
      {{"TransparentSingleSided"}, "lightmap_transparent_singlesided.bdae"},
      {{"Transparent-1-Sided"}, "lightmap_transparent_singlesided.bdae"},
      {{"Specular"}, "lightmap_spec.bdae"},
      {{"LayeredSpecular"}, "lightmap_layered_spec.bdae"},
      {{"WaterFx"}, "lightmap_waterfx.bdae"},
      {{"Default"}, "lightmap.bdae"},
      {{"Default", true, true, false, true}, "textured.bdae"},
      {{"Specular", false, false, false, true}, "textured.bdae"},
      {{"Transparent", false, false, true, true}, "textured_vc_vanim.bdae"},
      {{"Transparent", false, false, false, true}, "textured_blend.bdae"},
  };
  const orvane::video::IBufferPtr vertices = VertexBuffer(std::vector<float>(3 * 7, 0.5f));
  for (const SRow& row : rows) {
    SCOPED_TRACE(std::string(row.flags.technique) + " -> " + row.file);
    // A new material and mesh for each row, because a conversion replaces the material in the mesh
    // and writes into the buffer's UVs.
    const CMaterialPtr bake = TableMaterial("mb_0", row.flags, vector4df(1, 1, 0, 0));
    const orvane::scene::IMeshPtr mesh = BufferMesh("hull", {{Triangle(vertices, 0, 7, 2), bake}});
    ASSERT_TRUE(mLights->ConvertBakedMaterial(mesh.get(), 0)) << Entries();
    const CMaterialPtr converted = mesh->getMaterial(0);
    ASSERT_NE(converted, bake);
    EXPECT_EQ(ShaderFileOf(converted), row.file);
    EXPECT_TRUE(IsConvertedName(converted->getName())) << converted->getName();
    // The converted material has no bake data any more. That is what makes a later run pass over
    // it.
    EXPECT_EQ(vrel::SMaterialUserData::Of(converted.get()), nullptr);
    ITexturePtr diffuse;
    converted->getParameter(converted->getParameterID("DiffuseMapSampler"), 0, diffuse);
    EXPECT_EQ(diffuse, GameTexture("diffuse"));
    // The "textured" shaders have no lightmap parameter at all, so for these rows the id has to be
    // ABSENT rather than lead to an empty texture.
    const orvane::u16 lightmapId = converted->getParameterID("LightMapSampler");
    if (row.flags.noShadow) {
      EXPECT_EQ(lightmapId, SBeastClassicMaterialWrapper::ABSENT);
    } else {
      ITexturePtr lightmap;
      converted->getParameter(lightmapId, 0, lightmap);
      EXPECT_EQ(lightmap, GameTexture("g0001_lm"));
    }
    const orvane::video::CMaterialVertexAttributeMapPtr map = mesh->getMaterialVertexAttributeMap(0);
    ASSERT_TRUE(map);
    // The map has to be made for the new renderer; one left over from the bake material would
    // describe the inputs of another shader.
    EXPECT_EQ(map->getMaterialRenderer(), converted->getMaterialRenderer());
  }
  EXPECT_EQ(ErrorCount(), 0u) << Entries();
}

TEST_F(BakeMaterialTest, TheNewMaterialTakesTheTexturesAndValuesItsShaderUses) {
  WriteShaderFiles();
  const orvane::video::IBufferPtr vertices = VertexBuffer(std::vector<float>(3 * 7, 0.5f));
  const auto convert = [&](const CMaterialPtr& bake) {
    // The conversion puts its result into the mesh, so the new material is fetched from the slot
    // in which the bake material stood.
    const orvane::scene::IMeshPtr mesh = BufferMesh("hull", {{Triangle(vertices, 0, 7, 2), bake}});
    EXPECT_TRUE(mLights->ConvertBakedMaterial(mesh.get(), 0)) << Entries();
    return mesh->getMaterial(0);
  };
  const auto texture = [](const CMaterialPtr& material, const char* name) {
    ITexturePtr value;
    material->getParameter(material->getParameterID(name), 0, value);
    return value;
  };
  const auto set = [](const CMaterialPtr& material, const char* name, auto value) {
    EXPECT_TRUE(material->setParameter(material->getParameterID(name), 0, value)) << name;
  };

  // Water: the normal map goes to the water shader's "NormapMapSampler".
  const CMaterialPtr water = TableMaterial("mb_0", {"WaterFx"}, vector4df(1, 1, 0, 0));
  set(water, "EnvMapSampler", GameTexture("sky"));
  set(water, "NormalMapSampler", GameTexture("waves"));
  set(water, "WaterColorGain", vector3df(0.1f, 0.2f, 0.3f));
  set(water, "WaterColorOffset", vector3df(0.4f, 0.5f, 0.6f));
  set(water, "UVTile", vector2df(2.0f, 3.0f));
  set(water, "UVOffset", vector2df(0.25f, 0.75f));
  set(water, "ReflDistortFactor", 0.125f);
  const CMaterialPtr waterFx = convert(water);
  ASSERT_EQ(ShaderFileOf(waterFx), "lightmap_waterfx.bdae");
  EXPECT_EQ(texture(waterFx, "EnvMapSampler"), GameTexture("sky"));
  EXPECT_EQ(texture(waterFx, "NormapMapSampler"), GameTexture("waves"));
  // The water shader does not have the usual name for the normal map. A conversion that only
  // copied parameters of the same name would lose the texture without an error.
  EXPECT_EQ(waterFx->getParameterID("NormalMapSampler"), SBeastClassicMaterialWrapper::ABSENT);
  vector3df gain, offset;
  vector2df tile, uvOffset;
  float distort = 0.0f;
  waterFx->getParameter(waterFx->getParameterID("WaterColorGain"), 0, gain);
  waterFx->getParameter(waterFx->getParameterID("WaterColorOffset"), 0, offset);
  waterFx->getParameter(waterFx->getParameterID("UVTile"), 0, tile);
  waterFx->getParameter(waterFx->getParameterID("UVOffset"), 0, uvOffset);
  waterFx->getParameter(waterFx->getParameterID("ReflDistortFactor"), 0, distort);
  EXPECT_EQ(gain, vector3df(0.1f, 0.2f, 0.3f));
  EXPECT_EQ(offset, vector3df(0.4f, 0.5f, 0.6f));
  EXPECT_EQ(tile, vector2df(2.0f, 3.0f));
  EXPECT_EQ(uvOffset, vector2df(0.25f, 0.75f));
  EXPECT_EQ(distort, 0.125f);

  // Layered: both further diffuse textures.
  const CMaterialPtr layers = TableMaterial("mb_0", {"Layered"}, vector4df(1, 1, 0, 0));
  set(layers, "DiffuseMapSampler1", GameTexture("moss"));
  set(layers, "DiffuseMapSampler2", GameTexture("sand"));
  const CMaterialPtr layered = convert(layers);
  ASSERT_EQ(ShaderFileOf(layered), "lightmap_layered.bdae");
  EXPECT_EQ(texture(layered, "DiffuseMapSampler1"), GameTexture("moss"));
  EXPECT_EQ(texture(layered, "DiffuseMapSampler2"), GameTexture("sand"));

  // An environment map with an alpha map.
  const CMaterialPtr glass = TableMaterial("mb_0", {"Transparent", true, true}, vector4df(1, 1, 0, 0));
  set(glass, "EnvMapSampler", GameTexture("sky"));
  set(glass, "AlphaMapSampler", GameTexture("frost"));
  const CMaterialPtr envGlass = convert(glass);
  ASSERT_EQ(ShaderFileOf(envGlass), "lightmap_env_transparent_alphamap.bdae");
  EXPECT_EQ(texture(envGlass, "EnvMapSampler"), GameTexture("sky"));
  EXPECT_EQ(texture(envGlass, "AlphaMapSampler"), GameTexture("frost"));
  EXPECT_EQ(ErrorCount(), 0u) << Entries();
}

TEST_F(BakeMaterialTest, TheScaleOffsetGoesIntoTheLightmapUVsOfABufferOfItsOwn) {
  WriteShaderFiles();
  // One vertex buffer shared by three mesh buffers: "twoSets" (position and
  // two UV sets), "oneSet" (its first UV set only) and "other" (two UV sets,
  // not a bake material). Every UV is (1, 1).
  std::vector<float> values;
  // Seven floats per vertex: the position (v, 0, 0), then (1, 1) for both UV sets.
  for (int v = 0; v < 3; ++v) values.insert(values.end(), {float(v), 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f});
  const orvane::video::IBufferPtr shared = VertexBuffer(values);
  const orvane::scene::CMeshBufferPtr twoSets = Triangle(shared, 0, 7, 2);
  const orvane::scene::CMeshBufferPtr oneSet = Triangle(shared, 0, 7, 1);
  const orvane::scene::CMeshBufferPtr other = Triangle(shared, 0, 7, 2);
  // Scale (0.5, 0.25) and offset (0.5, 0). The UV (1, 1) becomes (1 * 0.5 + 0.5, 1 * 0.25 + 0) =
  // (1, 0.25), so a left-out offset would show in the first number and a left-out scale in the
  // second.
  const vector4df scaleOffset(0.5f, 0.25f, 0.5f, 0.0f);
  const CMaterialPtr plain = orvane::video::CMaterial::allocate(TableRenderer(), "plain");
  const orvane::scene::IMeshPtr mesh =
      BufferMesh("hull", {{twoSets, TableMaterial("mb_0", {}, scaleOffset)},
                          {oneSet, TableMaterial("mb_1", {}, scaleOffset)},
                          {other, plain}});
  orvane::scene::ISceneNodePtr root(new orvane::scene::CMeshSceneNode(mesh));

  mLights->ConvertSceneMaterials(root.get());

  for (orvane::u32 i = 0; i < 2; ++i) EXPECT_TRUE(IsConvertedName(mesh->getMaterial(i)->getName())) << i;
  // The third buffer's material comes from the same renderer but has no bake data, so it is not
  // converted.
  EXPECT_EQ(mesh->getMaterial(2), plain);
  for (int v = 0; v < 3; ++v) {
    SCOPED_TRACE(v);
    // The lightmap UVs are the second set when there are two, else the first.
    EXPECT_EQ(UV(*twoSets, 1, v), vector2df(1.0f, 0.25f));
    EXPECT_EQ(UV(*twoSets, 0, v), vector2df(1.0f, 1.0f));
    EXPECT_EQ(UV(*oneSet, 0, v), vector2df(1.0f, 0.25f));
    // The buffer that was not converted still reads (1, 1) from the shared data. Scaling in place
    // would have changed its UVs too, and those of "oneSet" and "twoSets" for each other.
    EXPECT_EQ(UV(*other, 0, v), vector2df(1.0f, 1.0f));
    EXPECT_EQ(UV(*other, 1, v), vector2df(1.0f, 1.0f));
  }
  // Each converted buffer has a vertex buffer of its own, whole.
  EXPECT_NE(VertexBufferOf(*twoSets), shared.get());
  EXPECT_NE(VertexBufferOf(*oneSet), shared.get());
  EXPECT_NE(VertexBufferOf(*twoSets), VertexBufferOf(*oneSet));
  EXPECT_EQ(VertexBufferOf(*other), shared.get());
  for (const orvane::scene::CMeshBufferPtr& buffer : {twoSets, oneSet})
    for (const orvane::video::SVertexStreamEntry& stream : *buffer->getVertexStreams())
      EXPECT_EQ(stream.Buffer.get(), VertexBufferOf(*buffer));

  // A second run finds no bake material: nothing changes.
  const CMaterialPtr converted[] = {mesh->getMaterial(0), mesh->getMaterial(1)};
  const orvane::video::IBuffer* own = VertexBufferOf(*twoSets);
  mLights->ConvertSceneMaterials(root.get());
  EXPECT_EQ(mesh->getMaterial(0), converted[0]);
  EXPECT_EQ(mesh->getMaterial(1), converted[1]);
  EXPECT_EQ(VertexBufferOf(*twoSets), own);
  // Applied twice, the scale-offset would give 0.25 * 0.25 = 0.0625 as the second number.
  EXPECT_EQ(UV(*twoSets, 1, 2), vector2df(1.0f, 0.25f));
  EXPECT_EQ(UV(*oneSet, 0, 2), vector2df(1.0f, 0.25f));
  EXPECT_EQ(ErrorCount(), 0u) << Entries();
}

TEST_F(BakeMaterialTest, ABufferTheConversionCannotTakeKeepsItsBakeMaterialAndUVs) {
  struct SCase {
    const char* name;
    // Which shader files the folder holds: all, none, or "lightmap.bdae"
    // without a material.
    enum { ALL, NONE, EMPTY } files;
    // The buffer's layout: UV sets, and what is changed in its streams.
    int uvSets;
    // A plain function pointer, which the lambdas below convert to because they capture nothing.
    // It changes the buffer before its attribute map is made.
    void (*alter)(orvane::scene::CMeshBuffer& buffer, const orvane::video::IBufferPtr& second);
    // What the error says after "The bake material "mb_0" of mesh "hull" is
    // not converted: ".
    const char* error;
  };
  const auto none = [](orvane::scene::CMeshBuffer&, const orvane::video::IBufferPtr&) {};
  // The lightmap UVs in another vertex buffer.
  const auto split = [](orvane::scene::CMeshBuffer& buffer, const orvane::video::IBufferPtr& second) {
    // Set 1 is read, altered and put back as stream 2, behind the position and the first UV set.
    // The second buffer has the same contents, so only the place of the data differs.
    orvane::video::SVertexStream uvs = buffer.getVertexStreams()->getTexCoordStream(1);
    uvs.Buffer = second;
    buffer.getVertexStreams()->setStream(2, uvs);
  };
  // The lightmap UVs stored as pairs of shorts.
  const auto shorts = [](orvane::scene::CMeshBuffer& buffer, const orvane::video::IBufferPtr&) {
    orvane::video::SVertexStream uvs = buffer.getVertexStreams()->getTexCoordStream(1);
    uvs.ValueType = orvane::video::EVAVT_SHORT;
    buffer.getVertexStreams()->setStream(2, uvs);
  };
  // More vertices than the vertex buffer holds.
  const auto past = [](orvane::scene::CMeshBuffer& buffer, const orvane::video::IBufferPtr&) {
    // The buffer holds three vertices, 84 bytes. The second UV pair of a fourth would start at 3 *
    // 28 + 20 = 104.
    buffer.getVertexStreams()->setVertexCount(4);
  };
  const SCase cases[] = {
      {"no shader file", SCase::NONE, 2, none,
       "the shader file \"lightmap.bdae\" cannot be loaded or holds no material."},
      {"a shader file without material", SCase::EMPTY, 2, none,
       "the shader file \"lightmap.bdae\" cannot be loaded or holds no material."},
      {"streams in two vertex buffers", SCase::ALL, 2, split, "its vertex streams lie in more than one vertex buffer."},
      {"no texture coordinates", SCase::ALL, 0, none, "it has no texture coordinates."},
      {"UVs of shorts", SCase::ALL, 2, shorts, "its lightmap texture coordinates are not pairs of floats."},
      {"vertices past the vertex buffer", SCase::ALL, 2, past,
       "its lightmap texture coordinates reach past its vertex buffer."},
  };

  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Forgets the shader files loaded by an earlier case. Otherwise "lightmap.bdae" could still be
    // answered from memory after it has gone from the folder.
    mGameResources->unloadAll();
    fs::remove_all(mDir.path() / "shaders");
    fs::create_directories(mDir.path() / "shaders");
    // Makes "shaders" the working directory, so that only the files put there for this case can be
    // found. It is left again at the end of each round, before the next one removes the folder.
    lanthorn::test::ScopedWorkingDirectory cwd(mDir.path() / "shaders");
    if (c.files == SCase::ALL) {
      for (const bdae::LightmapShaderFile& file : bdae::LightmapShaderFiles())
        ASSERT_TRUE(bdae::WriteFile((mDir.path() / "shaders" / file.name).string(), file.bytes));
    } else if (c.files == SCase::EMPTY) {
      // A well-formed document without any content, so it loads and fails only where its material
      // is asked for.
      bdae::DocumentWriter empty;
      ASSERT_TRUE(bdae::WriteFile((mDir.path() / "shaders" / "lightmap.bdae").string(), empty.finish()));
    }
    std::vector<float> values;
    for (int v = 0; v < 3; ++v) values.insert(values.end(), {float(v), 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f});
    const orvane::video::IBufferPtr vertices = VertexBuffer(values);
    const orvane::video::IBufferPtr second = VertexBuffer(values);
    const orvane::scene::CMeshBufferPtr buffer = Triangle(vertices, 0, 7, c.uvSets);
    c.alter(*buffer, second);
    const CMaterialPtr bake = TableMaterial("mb_0", {}, vector4df(0.5f, 0.25f, 0.5f, 0.0f));
    const orvane::scene::IMeshPtr mesh = BufferMesh("hull", {{buffer, bake}});
    const orvane::video::CMaterialVertexAttributeMapPtr map = mesh->getMaterialVertexAttributeMap(0);
    mLog.Clear();
    // A refused conversion has to leave all as it was: the material, its map, its bake data, the
    // vertex buffer and the UVs. The reasons for refusal must therefore be checked before anything
    // is replaced.
    EXPECT_FALSE(mLights->ConvertBakedMaterial(mesh.get(), 0));
    EXPECT_EQ(mesh->getMaterial(0), bake);
    EXPECT_EQ(mesh->getMaterialVertexAttributeMap(0), map);
    EXPECT_NE(vrel::SMaterialUserData::Of(bake.get()), nullptr);
    EXPECT_EQ(VertexBufferOf(*buffer), vertices.get());
    for (int s = 0; s < c.uvSets; ++s)
      for (int v = 0; v < 3; ++v) EXPECT_EQ(UV(*buffer, s, v), vector2df(1.0f, 1.0f)) << s << " " << v;
    EXPECT_EQ(Count(SLogEntry::KIND_ERROR,
                    wxString("The bake material \"mb_0\" of mesh \"hull\" is not converted: ") + c.error),
              1)
        << Entries();
    // The scene's conversion skips it the same way and runs on.
    orvane::scene::ISceneNodePtr root(new orvane::scene::CMeshSceneNode(mesh));
    mLights->ConvertSceneMaterials(root.get());
    EXPECT_EQ(mesh->getMaterial(0), bake);
  }
}

// The bake materials of the object's mesh "walls" (null when it has none).
std::vector<CMaterialPtr> WallMaterials(CLevelObject* object) {
  std::vector<CMaterialPtr> materials;
  // Callers assert that two materials came back, so a missing object or model ends the test with
  // the log instead of a null access.
  if (object == nullptr || object->GetSceneNode() == nullptr) return materials;
  for (orvane::scene::IMesh* mesh : MeshesOf(object->GetSceneNode()))
    if (std::string(mesh->getName()) == "walls")
      for (orvane::u32 i = 0; i < mesh->getMeshBufferCount(); ++i) materials.push_back(mesh->getMaterial(i));
  return materials;
}

TEST_F(BakeMaterialTest, ALevelLoadSetsUpEveryBakeObjectAndPutsItsRecordedLightmapOn) {
  // Without a scene manager the objects could not load the models that their "Mesh" property
  // names.
  MakeScene();
  ASSERT_TRUE(bdae::WriteFile((mDir.path() / "house.bdae").string(), BakeModelDocument({{"walls", "walls"}}, false)));
  mObjects.SetRootTemplate(AddTemplate("World", "IS_ROOT", lanthorn::test::PARTS_NONE));
  mBakeTemplate->AddProperty(Make("Mesh", "string", "house.bdae", "SYNC_MESHFILE"));
  // The plain template loads the same model with the same bake effect. What sets "shed" apart is
  // only the missing BEAST_OBJECT flag.
  mPlainTemplate->AddProperty(Make("Mesh", "string", "house.bdae", "SYNC_MESHFILE"));
  mLevel.SetLevelPath(wxString::FromUTF8((mDir.path() / "city.lv").string()));
  CLevelObject* root = mLevel.CreateRoot();
  for (const char* name : {"house_a", "house_b"}) mLevel.CreateObject(root, mBakeTemplate)->SetObjectName(name, false, false);
  mLevel.CreateObject(root, mPlainTemplate)->SetObjectName("shed", false, false);
  ASSERT_TRUE(mLevel.Save(false)) << Entries();
  // Searches the level afresh at each use. A load builds new objects, so a pointer from before it
  // must not be kept.
  const auto loaded = [&](const char* name) -> CLevelObject* {
    for (CLevelObject* object : mLevel.GetRoot()->GetChildren())
      if (object->GetObjectName() == name) return object;
    return nullptr;
  };

  // Without a light-info file: bake materials, and the display stays off.
  ASSERT_TRUE(mLevel.Load(false)) << Entries();
  std::vector<CMaterialPtr> seen;
  for (const char* name : {"house_a", "house_b"}) {
    SCOPED_TRACE(name);
    const std::vector<CMaterialPtr> materials = WallMaterials(loaded(name));
    ASSERT_EQ(materials.size(), 2u) << Entries();
    for (size_t i = 0; i < materials.size(); ++i) {
      EXPECT_EQ(std::string(materials[i]->getName()), "mb_" + std::to_string(i));
      const vrel::SMaterialUserData* data = vrel::SMaterialUserData::Of(materials[i].get());
      ASSERT_NE(data, nullptr);
      EXPECT_FALSE(data->GetLightMapSampler());
      // Each object's buffers have bake materials of their own.
      EXPECT_EQ(std::find(seen.begin(), seen.end(), materials[i]), seen.end());
      // Both houses come from the same file. Were their materials shared, a lightmap recorded for
      // one house would appear on the other.
      seen.push_back(materials[i]);
    }
  }
  const std::vector<CMaterialPtr> shed = WallMaterials(loaded("shed"));
  ASSERT_EQ(shed.size(), 2u);
  for (const CMaterialPtr& material : shed) EXPECT_EQ(vrel::SMaterialUserData::Of(material.get()), nullptr);
  EXPECT_FALSE(IsUseLightmap(mGameDriver.get()));

  // With a light-info file that records house_a's first lightmap.
  const ITexturePtr lightmap = GameTexture("g0001_lm");
  fs::create_directories("textures");
  ASSERT_NE(loaded("house_a"), nullptr);
  // The file records one material of one house, so the other material of the same mesh shows what
  // happens to one that was not recorded.
  lanthorn::test::WriteAll("textures/city_LightInfo.xml",
                           "<lightinfo><object name=\"" + Key(loaded("house_a")) + "\"><mesh name=\"walls\">"
                           "<material name=\"mb_0\" fname=\"g0001_lm\" scale_offset=\"(0.5, 0.25, 0.125, 0)\"/>"
                           "</mesh></object></lightinfo>");
  ASSERT_TRUE(mLevel.Load(false)) << Entries();
  const std::vector<CMaterialPtr> house = WallMaterials(loaded("house_a"));
  ASSERT_EQ(house.size(), 2u);
  ASSERT_NE(vrel::SMaterialUserData::Of(house[0].get()), nullptr);
  EXPECT_EQ(vrel::SMaterialUserData::Of(house[0].get())->GetLightMapSampler(), lightmap);
  EXPECT_EQ(vrel::SMaterialUserData::Of(house[0].get())->GetLightmapScaleOffset(), vector4df(0.5f, 0.25f, 0.125f, 0));
  ITexturePtr onMaterial;
  // Looks past the bake data at the material's own parameter, the one the shader draws with.
  house[0]->getParameter(house[0]->getParameterID("LightMapSampler"), 0, onMaterial);
  EXPECT_EQ(onMaterial, lightmap);
  EXPECT_FALSE(vrel::SMaterialUserData::Of(house[1].get())->GetLightMapSampler());
  // The load has switched the lightmap display on because a lightmap was applied; in the first
  // load, without a light-info file, it stayed off.
  EXPECT_TRUE(IsUseLightmap(mGameDriver.get()));
  EXPECT_EQ(ErrorCount(), 0u) << Entries();

  // Another level with objects of the same names and no light-info file of
  // its own shows none of the first one's lightmaps.
  mLevel.SetLevelPath(wxString::FromUTF8((mDir.path() / "town.lv").string()));
  ASSERT_TRUE(mLevel.Save(false)) << Entries();
  ASSERT_TRUE(mLevel.Load(false)) << Entries();
  ASSERT_NE(loaded("house_a"), nullptr);
  const auto record = mLights->GetRegistry().find(Key(loaded("house_a")));
  // Either there is no record or one made by a lookup, which is out of date. What must not be
  // there is a valid record from the level before, as the names of the objects are the same.
  if (record != mLights->GetRegistry().end()) EXPECT_TRUE(record->second.outOfDate);
  const std::vector<CMaterialPtr> other = WallMaterials(loaded("house_a"));
  ASSERT_EQ(other.size(), 2u);
  for (const CMaterialPtr& material : other) {
    ASSERT_NE(vrel::SMaterialUserData::Of(material.get()), nullptr);
    EXPECT_FALSE(vrel::SMaterialUserData::Of(material.get())->GetLightMapSampler());
  }
}

TEST_F(BakeMaterialTest, TheCommittedShaderFilesAreTheGeneratorsOutput) {
  // "orvane_asset_generator lightmap-shaders samples/content/common/shaders"
  // rewrites them.
  const fs::path folder =
      fs::path(LANTHORN_TEST_DATA_DIR).parent_path().parent_path() / "samples" / "content" / "common" / "shaders";
  const std::vector<bdae::LightmapShaderFile> files = bdae::LightmapShaderFiles();
  // Makes sure that the list holds at least these files; with an empty list the loop below would
  // check nothing and pass.
  for (const char* name : {"lightmap.bdae", "textured.bdae"})
    EXPECT_TRUE(std::any_of(files.begin(), files.end(), [&](const auto& file) { return file.name == name; })) << name;
  for (const bdae::LightmapShaderFile& file : files) {
    const std::string committed = bdae::ReadFile((folder / file.name).string());
    // The sizes are compared first because they give a readable message. The contents go through
    // EXPECT_TRUE with ==, since EXPECT_EQ would print both binary files on a difference.
    EXPECT_EQ(committed.size(), file.bytes.size()) << file.name;
    EXPECT_TRUE(committed == file.bytes) << file.name << " differs from the generator's output";
  }
}

// The light build dialog's "Danger!" over the editor's scene of bake
// materials.
class LightBuildDangerGui : public WithToolkit<BakeMaterialTest> {
 protected:
  // Derived from the dialog to reach its button, which is not public.
  class CDangerButton : public CLightBuildWindow {
   public:
    using CLightBuildWindow::CLightBuildWindow;
    void Press() {
      wxCommandEvent click(wxEVT_BUTTON, m_buttonDanger->GetId());
      click.SetEventObject(m_buttonDanger);
      // The event is handled before the call returns, so the test can look at the result right
      // away without running an event loop.
      m_buttonDanger->GetEventHandler()->ProcessEvent(click);
    }
  };

  void SetUp() override {
    // Skipping in SetUp keeps the test body from running, where the dialog would be created.
    if (!CanShowWindows()) GTEST_SKIP() << "no display";
  }

};

TEST_F(LightBuildDangerGui, OnlyYesConvertsEveryBakeMaterialOfTheScene) {
  WriteShaderFiles();
  MakeScene();
  std::vector<float> values;
  for (int v = 0; v < 3; ++v) values.insert(values.end(), {float(v), 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f});
  const orvane::video::IBufferPtr shared = VertexBuffer(values);
  const vector4df scaleOffset(0.5f, 0.25f, 0.5f, 0.0f);
  const CMaterialPtr bake[] = {TableMaterial("mb_0", {}, scaleOffset), TableMaterial("mb_1", {}, scaleOffset)};
  const orvane::scene::IMeshPtr hull =
      BufferMesh("hull", {{Triangle(shared, 0, 7, 2), bake[0]}, {Triangle(shared, 0, 7, 2), bake[1]}});
  // The second mesh lies deeper in the scene.
  auto* group = new orvane::scene::CEmptySceneNode(-1, mScene->getRootSceneNode());
  new orvane::scene::CMeshSceneNode(hull, group);
  // Owned by the toolkit like any window: it is given back with Destroy at the end and not
  // deleted.
  auto* dialog = new CDangerButton(nullptr, wxID_ANY);

  {
    // Answers the message box without showing it and records what was asked. The checks on the
    // request make sure that the question was really put and that both answers were offered.
    lanthorn::test::ScopedMessageBoxes boxes(platform::dialogs::Answer::No);
    dialog->Press();
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_EQ(boxes.Requests()[0].caption, "Warning");
    EXPECT_EQ(boxes.Requests()[0].text, "别说我没警告过!");
    EXPECT_EQ(boxes.Requests()[0].buttons, platform::dialogs::Buttons::YesNo);
  }
  // After "No" both buffers still have their very bake materials. The same dialog is then pressed
  // again, so a refusal must not leave it unusable.
  EXPECT_EQ(hull->getMaterial(0), bake[0]);
  EXPECT_EQ(hull->getMaterial(1), bake[1]);
  {
    lanthorn::test::ScopedMessageBoxes boxes(platform::dialogs::Answer::Yes);
    dialog->Press();
  }
  for (orvane::u32 i = 0; i < 2; ++i) EXPECT_TRUE(IsConvertedName(hull->getMaterial(i)->getName())) << i;
  EXPECT_EQ(ErrorCount(), 0u) << Entries();
  dialog->Destroy();
  // Takes the group and the mesh below it out of the scene before the fixture is taken down.
  group->remove();
}

}  // namespace lightBuilderTest
