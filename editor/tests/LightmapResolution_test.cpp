// The lightmap resolution of bake meshes: the light builder measures each
// bake mesh node of an object (model, world and lightmap UV areas), keeps the
// measurements on the node and turns them into the LightmapResolutionScale
// of the node's bake materials; on the null driver.
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Components/BaseProperty.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/LevelObject.h"
#include "LevelWindow/SnapManager.h"
#include "LightBuilder/BakeMaterialData.h"
#include "LightBuilder/CustomSceneNodeUD.h"
#include "LightBuilder/LightBuilder.h"
#include "LightBuilder/LightmapOptionsWindow.h"
#include "Orvane/MainOrvaneDevice.h"
#include "clientBufferTestSupport.h"
#include "levelObjectFixture.h"
#include "materialRendererTestSupport.h"
#include "messageBoxes.h"
#include "orvane/engineStartCounting.h"
#include "orvane/scene/CLodMeshSceneNode.h"
#include "orvane/scene/CMeshBuffer.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/scene/CSimpleMesh.h"
#include "orvane/scene/ILodSelector.h"
#include "orvane/video/CNullDriver.h"
#include "orvane/video/CTextureManager.h"
#include "orvane/video/CVertexStreams.h"
#include "testSupport.h"
#include "typedSceneNode.h"
#include "wxGuiTest.h"

namespace lightmapResolutionTest {

using orvane::core::vector3df;
using orvane::video::CMaterialPtr;

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Positions, texture-coordinate sets and 16-bit indices of one buffer.
struct SBufferData {
  // The vertex count is this size divided by 3, and each UV set should hold as many pairs.
  std::vector<float> positions;            // x, y, z per vertex
  std::vector<std::vector<float>> uvSets;  // u, v per vertex, per set
  std::vector<uint16_t> indices;
};

// A cube of the side around the origin, four vertices and two triangles a
// face. Its lightmap UVs put face f in cell (f % 3, f / 3) of a grid of 3 x 4
// cells over the unit square, so that the six faces cover half of it.
SBufferData Cube(float side) {
  SBufferData data;
  data.uvSets.resize(1);
  // Side 2 gives corners at -1 and 1, so each face has area 4 and the whole cube 24, the number
  // most tests here start from.
  const float h = side / 2.0f;
  for (int f = 0; f < 6; ++f) {
    // Faces come in pairs along one axis: faces 0 and 1 lie at +h and -h on x, faces 4 and 5 at +h
    // and -h on z.
    const int axis = f / 2;
    const float sign = f % 2 == 0 ? 1.0f : -1.0f;
    // The two remaining axes span the face. Opposite faces use the same corner order, so one of
    // them is wound inwards, which makes no difference to an area.
    const int a = (axis + 1) % 3;
    const int b = (axis + 2) % 3;
    // Face 4 lands in cell (1, 1) and starts at u = 1/3, v = 1/4. Each cell covers 1/12 of the
    // square, and six separate cells add up to 0.5.
    const float u0 = static_cast<float>(f % 3) / 3.0f;
    const float v0 = static_cast<float>(f / 3) / 4.0f;
    // Taken before this face's corners are added: face 2 finds 8 vertices stored and starts at
    // index 8.
    const uint16_t first = static_cast<uint16_t>(data.positions.size() / 3);
    const float corners[4][2] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
    const float cell[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Corners are not shared between faces, because the same cube corner needs other lightmap UVs
    // on each face. That makes 24 vertices.
    for (int c = 0; c < 4; ++c) {
      float p[3];
      p[axis] = sign * h;
      p[a] = corners[c][0];
      p[b] = corners[c][1];
      data.positions.insert(data.positions.end(), {p[0], p[1], p[2]});
      data.uvSets[0].insert(data.uvSets[0].end(), {u0 + cell[c][0] / 3.0f, v0 + cell[c][1] / 4.0f});
    }
    // Both triangles use the diagonal from corner 0 to corner 2. For face 1 the stored indices are
    // 4, 5, 6, 4, 6, 7.
    const uint16_t quad[6] = {0, 1, 2, 0, 2, 3};
    for (uint16_t i : quad) data.indices.push_back(static_cast<uint16_t>(first + i));
  }
  return data;
}

// One triangle over the given positions (three) and lightmap UVs (three).
SBufferData Triangle(const std::vector<float>& positions, const std::vector<float>& uvs) {
  // The sizes are not checked, so a caller may pass more vertices and change the indices
  // afterwards, as the overlap test does with four.
  SBufferData data;
  data.positions = positions;
  data.uvSets.push_back(uvs);
  data.indices = {0, 1, 2};
  return data;
}

// The right triangle of legs 1 in the plane z = 0 (area 0.5) with its UVs
// over half the unit square (area 0.5).
SBufferData HalfSquare() { return Triangle({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 0, 1, 0, 0, 1}); }

class LightmapResolution : public lanthorn::test::LevelObjectFixture {
 protected:
  // The device gets its driver before the light builder is made. The default template has texel
  // resolution 1, which leaves the scales unmultiplied.
  LightmapResolution() : mDevice(1, mArgv) {
    mDevice.SetVideoDriver(mDriver);
    mLights = std::make_unique<CLightBuilder>();
    mBakeTemplate = BakeTemplate("Building", "1");
  }
  ~LightmapResolution() override {
    // The selection is emptied while the objects it may refer to still exist, and the objects go
    // while the light builder is still there.
    mSelection.ClearSelection();
    mLevel.ClearLevel();
    mLights.reset();
    // mDriver is declared after mDevice and therefore destroyed before it, so the device has to
    // let go of the driver here.
    mDevice.SetVideoDriver(nullptr);
  }

  // A light-baking template whose "Beast_Material" "TexelResolution" holds
  // the text; none when null.
  CGameObjectTemplate* BakeTemplate(const char* name, const char* texelResolution) {
    CGameObjectTemplate* tmpl = AddTemplate(name, "BEAST_OBJECT,ALLOW_CHILDREN", lanthorn::test::PARTS_ID);
    if (texelResolution != nullptr) {
      CBaseProperty* property = Make("TexelResolution", "string", texelResolution, "SYNC_BEAST_LIGHTMAP");
      // The property is looked up by its name together with this component name, so without it the
      // template would count as having no texel resolution.
      property->SetComponentName("Beast_Material");
      tmpl->AddProperty(property);
    }
    return tmpl;
  }

  CMaterialPtr BakeMaterial() {
    // The renderer is defined on first use and shared, while each call returns a new material, so
    // every buffer has a scale value of its own to check.
    if (!mBakeRenderer) {
      using namespace orvane::video;
      mBakeRenderer =
          test::defineRenderer(mDriver.get(), kBeastClassicRenderer, nullptr, {{"Lightmapped", 1, 700}},
                               {{"LightmapResolutionScale", ESPT_CONSTANT, ESPVT_FLOAT, 1},
                                {"LightmapScaleOffset", ESPT_CONSTANT, ESPVT_FLOAT_VECTOR_4, 1},
                                {"LightMapSampler", ESPT_TEXTURE, ESPVT_SAMPLER_2D, 1}});
    }
    CMaterialPtr material = orvane::video::CMaterial::allocate(mBakeRenderer, "mb_0");
    // ScaleOf reads the scale through this record, so a material must carry it before it is passed
    // there.
    material->setUserData(new vrel::SMaterialUserData(material));
    return material;
  }
  CMaterialPtr PlainMaterial() {
    if (!mPlainRenderer) {
      using namespace orvane::video;
      // This renderer has a "LightmapResolutionScale" too, so a parameter of that name is not
      // enough to make a buffer count as a bake buffer.
      mPlainRenderer = test::defineRenderer(mDriver.get(), "Plain", nullptr, {{"Solid", 1, 702}},
                                            {{"LightmapResolutionScale", ESPT_CONSTANT, ESPVT_FLOAT, 1}});
    }
    return orvane::video::CMaterial::allocate(mPlainRenderer, "plain");
  }

  // Needs a material made by BakeMaterial, because the value is read through the wrapper in the
  // material's user data.
  static float ScaleOf(const CMaterialPtr& material) {
    const auto& wrapper = vrel::SMaterialUserData::Of(material.get())->GetWrapper();
    return wrapper->getFloat(wrapper->ids[SBeastClassicMaterialWrapper::LightmapResolutionScale]);
  }

  orvane::video::IBufferPtr MakeBuffer(orvane::u16 kind, const void* bytes, size_t size) {
    return lanthorn::test::MakeClientBuffer(mDriver.get(), kind, bytes, size);
  }

  // A triangle-list buffer of the data, each attribute in a buffer of its
  // own; `vertexCount` (the whole positions when 0) is what the streams
  // claim.
  orvane::scene::CMeshBufferPtr Buffer(const SBufferData& data, orvane::u32 vertexCount = 0) {
    using namespace orvane::video;
    // The number of vertices really stored, kept apart from what the streams are told, so that a
    // test can make the two disagree.
    const orvane::u32 held = static_cast<orvane::u32>(data.positions.size() / 3);
    CVertexStreamsPtr streams =
        CVertexStreams::createFromTexCoordCount(static_cast<orvane::u8>(data.uvSets.size()), 0);
    // Stream 0 carries the positions: three floats per vertex and 12 bytes from one vertex to the
    // next.
    streams->setStream(0, SVertexStream{MakeBuffer(EBK_VERTEX_DATA, data.positions.data(),
                                                   data.positions.size() * sizeof(float)),
                                        0, EVAVT_FLOAT, 3, 0, 12});
    // Set 0 goes to stream 1, set 1 to stream 2, and so on, with two floats in 8 bytes per vertex.
    // Without sets the positions stand alone.
    for (size_t s = 0; s < data.uvSets.size(); ++s)
      streams->setStream(static_cast<orvane::u32>(1 + s),
                         SVertexStream{MakeBuffer(EBK_VERTEX_DATA, data.uvSets[s].data(),
                                                  data.uvSets[s].size() * sizeof(float)),
                                       0, EVAVT_FLOAT, 2, 0, 8});
    // Only the streams get the false count. The primitive stream below is still given the number
    // of vertices held.
    streams->setVertexCount(vertexCount != 0 ? vertexCount : held);
    const IBufferPtr indices = MakeBuffer(EBK_INDEX_DATA, data.indices.data(), data.indices.size() * 2);
    // The index count is passed on as it is, also when it is not a multiple of 3, so that the
    // light builder meets the incomplete triangle.
    return new orvane::scene::CMeshBuffer(
        streams, CPrimitiveStream(indices, 0, static_cast<orvane::u32>(data.indices.size()), 0, held,
                                  EIT_16BIT, EPT_TRIANGLES));
  }

  // A mesh of one bake buffer per data, and its materials.
  orvane::scene::IMeshPtr Mesh(const std::vector<orvane::scene::CMeshBufferPtr>& buffers,
                               std::vector<CMaterialPtr>* materials = nullptr) {
    // Every buffer gets a new bake material. Materials are appended in buffer order, so one vector
    // can collect those of several meshes, as the LOD test does.
    boost::intrusive_ptr<orvane::scene::CSimpleMesh> mesh(new orvane::scene::CSimpleMesh(0));
    for (const orvane::scene::CMeshBufferPtr& buffer : buffers) {
      CMaterialPtr material = BakeMaterial();
      mesh->addMeshBuffer(buffer, material, nullptr);
      if (materials != nullptr) materials->push_back(material);
    }
    return mesh;
  }

  // An object of the template whose scene is a root, a group node named
  // `parent` and under it a mesh node named `node` of the mesh.
  CLevelObject* Object(const orvane::scene::IMeshPtr& mesh, const char* parent = "parent",
                       const char* node = "node", CGameObjectTemplate* tmpl = nullptr) {
    // The level's root is made for the first object and reused for later ones, so a test can build
    // as many objects as it likes.
    CLevelObject* object = mLevel.CreateObject(mLevel.GetRoot() ? mLevel.GetRoot() : mLevel.CreateRoot(),
                                               tmpl != nullptr ? tmpl : mBakeTemplate);
    // The local pointer keeps the tree alive while it is put together. Afterwards the object holds
    // it, and the tests reach it through GetSceneNode.
    orvane::scene::ISceneNodePtr root(new orvane::scene::CEmptySceneNode());
    auto* group = new orvane::scene::CEmptySceneNode(-1, root.get());
    group->setName(parent);
    auto* meshNode = new orvane::scene::CMeshSceneNode(mesh, group);
    // Both names matter to the light builder: the parent's name can rule the node out of
    // measuring, and an overlap is reported as "parent.node".
    meshNode->setName(node);
    object->SetSceneNode(root.get());
    return object;
  }

  // Returns the first node of type ESNT_MESH, or null when there is none. The raw pointer stays
  // good because the object's tree holds the node after the local list is gone.
  static orvane::scene::ISceneNode* MeshNode(CLevelObject* object) {
    std::vector<orvane::scene::ISceneNodePtr> nodes;
    object->GetSceneNode()->collectNodesOfType(orvane::scene::ESNT_MESH, nodes);
    return nodes.empty() ? nullptr : nodes.front().get();
  }

  int Warnings(const wxString& text) const { return Count(SLogEntry::KIND_WARNING, text); }
  // Matches part of a text, for warnings that also name a node or a buffer. The comparison gives 0
  // or 1, which is added to the count.
  int WarningsContaining(const std::string& part) const {
    int n = 0;
    for (const SLogEntry* entry : mLog.GetEntries())
      n += entry->m_kind == SLogEntry::KIND_WARNING &&
           entry->m_text.utf8_string().find(part) != std::string::npos;
    return n;
  }

  lanthorn::test::ScopedTempDir mDir{"lanthorn-lightmap-resolution"};
  // The working directory is the temporary one, so a settings file written there can be loaded by
  // its bare name.
  lanthorn::test::ScopedWorkingDirectory mCwd{mDir.path()};
  // Members are constructed in the order they are declared, so the engine runs before the device
  // and the driver are made and stops after they are gone.
  struct SEngine {
    SEngine() { orvane::startEngine(); }
    ~SEngine() { orvane::stopEngine(); }
  } mEngine;
  // Eight letters and the terminating zero. The argument array is declared before mDevice because
  // the device's constructor is given it.
  char mArg0[9] = "lanthorn";
  char* mArgv[2] = {mArg0, nullptr};
  CMainOrvaneDevice mDevice;
  orvane::video::CNullDriverPtr mDriver{new orvane::video::CNullDriver(nullptr)};
  orvane::video::CMaterialRendererPtr mBakeRenderer;
  orvane::video::CMaterialRendererPtr mPlainRenderer;
  std::unique_ptr<CLightBuilder> mLights;
  CGameObjectTemplate* mBakeTemplate = nullptr;
};

// sqrt(world area) x TexelPerWorldUnit / sqrt(checker texels) / (sqrt(UV area) + 0.001) x texel resolution.
float ExpectedScale(float worldArea, float uvArea, float texelPerWorldUnit, float checkerSide,
                    float resolution) {
  // Side 2 over half the square gives sqrt(24) = 4.89898, divided by 0.70711 + 0.001, which is
  // 6.918419. The added 0.001 keeps the quotient finite for a UV area of 0, where it becomes a
  // factor of 1000. The checker argument is the side, so 64 for a texture of 4096 texels.
  return std::sqrt(worldArea) * texelPerWorldUnit / checkerSide / (std::sqrt(uvArea) + 0.001f) * resolution;
}

TEST_F(LightmapResolution, MeasurementsAndScalesFollowSizeUVsAndTexelResolution) {
  SBufferData equalUVs = Cube(2.0f);
  // With all corners at one UV point each triangle has a UV area of 0, while the positions still
  // measure 24.
  for (size_t i = 0; i < equalUVs.uvSets[0].size(); ++i) equalUVs.uvSets[0][i] = 0.25f;
  // A second set: the lightmap UVs are the second (half the square); the
  // first covers all of it.
  SBufferData twoSets = Cube(2.0f);
  // Inserting in front moves the cube's own set to second place. The new set is filled by the loop
  // below.
  twoSets.uvSets.insert(twoSets.uvSets.begin(), std::vector<float>(twoSets.uvSets[0].size(), 0.0f));
  // Corners 1 and 2 of a face get u = 1, corners 2 and 3 get v = 1, so each face spans the whole
  // square. Measuring this set by mistake would give a UV area of 6 instead of 0.5.
  for (size_t v = 0; v < 24; ++v) {
    twoSets.uvSets[0][v * 2] = static_cast<float>(v % 4 == 1 || v % 4 == 2);
    twoSets.uvSets[0][v * 2 + 1] = static_cast<float>(v % 4 >= 2);
  }
  // The triangle of area 0.5 is expected as 1.0 both locally and in the world, while its UV area
  // stays 0.5. Its scale is then 1 / 0.70811, about 1.412.
  const struct {
    const char* what;
    SBufferData data;
    const char* texelResolution;
    float local, world, uv, resolution, scale;
  } cases[] = {
      {"a cube of side 2 over half the UV square", Cube(2.0f), "1", 24.0f, 24.0f, 0.5f, 1.0f, 6.918419f},
      {"a mesh under one square unit counts 1", HalfSquare(), "1", 1.0f, 1.0f, 0.5f, 1.0f,
       ExpectedScale(1.0f, 0.5f, 1.0f, 1.0f, 1.0f)},
      {"all lightmap UVs equal: the factor 1000", equalUVs, "1", 24.0f, 24.0f, 0.0f, 1.0f,
       std::sqrt(24.0f) * 1000.0f},
      {"the second of two UV sets", twoSets, "1", 24.0f, 24.0f, 0.5f, 1.0f, 6.918419f},
      {"texel resolution 2.5", Cube(2.0f), "2.5", 24.0f, 24.0f, 0.5f, 2.5f, 6.918419f * 2.5f},
      {"a texel resolution that does not parse reads 1.0", Cube(2.0f), "abc", 24.0f, 24.0f, 0.5f, 1.0f,
       6.918419f},
  };
  // Numbers the templates, so that each case has one of its own with its own texel resolution.
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<CMaterialPtr> materials;
    CLevelObject* object =
        Object(Mesh({Buffer(c.data)}, &materials), "parent", "node",
               BakeTemplate(("Template" + std::to_string(n++)).c_str(), c.texelResolution));
    mLights->RegisterObject(object);
    const SCustomSceneNodeUD* measured = SCustomSceneNodeUD::Of(MeshNode(object));
    ASSERT_NE(measured, nullptr) << Entries();
    EXPECT_NEAR(measured->GetLocalArea(), c.local, 1e-4f);
    EXPECT_NEAR(measured->GetWorldArea(), c.world, 1e-4f);
    EXPECT_NEAR(measured->GetLightmapUVArea(), c.uv, 1e-5f);
    EXPECT_FLOAT_EQ(measured->GetTexelResolution(), c.resolution);
    // The tolerance grows with the value, because a fixed 1e-5 is finer than a float can hold near
    // 4899. There it allows about 0.05.
    EXPECT_NEAR(ScaleOf(materials[0]), c.scale, 1e-5f * std::max(1.0f, c.scale));
  }
  // The text that does not parse must fall back to 1.0 without an error in the log.
  EXPECT_EQ(ErrorCount(), 0u) << Entries();
}

TEST_F(LightmapResolution, TheWorldAreaFollowsTheNodesTransformation) {
  std::vector<CMaterialPtr> materials;
  CLevelObject* object = Object(Mesh({Buffer(Cube(2.0f))}, &materials));
  // Scaled by 2 in x and 3 in y, the faces of 2 x 2 become 4 x 6 (across
  // z), 6 x 2 (across x) and 4 x 2 (across y); the move changes nothing.
  object->GetSceneNode()->setScale(vector3df(2.0f, 3.0f, 1.0f));
  object->GetSceneNode()->setPosition(vector3df(10.0f, -4.0f, 7.0f));
  mLights->RegisterObject(object);
  const SCustomSceneNodeUD* measured = SCustomSceneNodeUD::Of(MeshNode(object));
  ASSERT_NE(measured, nullptr);
  // The local area is measured before any transformation, so it stays 24 while the world area
  // becomes 48 + 24 + 16 = 88.
  EXPECT_NEAR(measured->GetLocalArea(), 24.0f, 1e-4f);
  EXPECT_NEAR(measured->GetWorldArea(), 2 * 24.0f + 2 * 12.0f + 2 * 8.0f, 1e-3f);
}

TEST_F(LightmapResolution, TheCheckerAndTexelsPerWorldUnitScaleWithoutMeasuringAgain) {
  std::vector<CMaterialPtr> materials;
  CLevelObject* object = Object(Mesh({Buffer(Cube(2.0f))}, &materials));
  mLights->RegisterObject(object);
  ASSERT_NEAR(ScaleOf(materials[0]), 6.918419f, 1e-5f);
  // The mesh changes after the measurement: a rescale keeps the measured
  // areas, only a new RegisterObject sees the change.
  orvane::scene::ISceneNode* node = MeshNode(object);
  // Scaled by 3, the cube would measure 216 in the world. Any rescale that measured again would
  // show it.
  node->setScale(vector3df(3.0f, 3.0f, 3.0f));

  // The texture is put into the manager before the settings are loaded, so that the checker named
  // there is found without an image file on disk.
  const orvane::video::ITexturePtr checker =
      mDriver->getTextureManager()->addTexture(64, 64, "checker", 13, true);
  ASSERT_TRUE(mDriver->getTextureManager()->getTexture("checker.tga", "checker"));
  lanthorn::test::WriteAll(mDir.path() / "LightBuilder.xml",
                           "<?xml version=\"1.0\"?>\n<attributes>\n"
                           "\t<float name=\"TexelPerWorldUnit\" value=\"4.000000\" />\n"
                           "\t<string name=\"LightmapChecker\" value=\"TEX(textures/checker.tga)\" />\n"
                           "</attributes>\n");
  // The editor's scene holds the object's nodes.
  mDevice.SetSceneManager(new orvane::scene::CSceneManager(nullptr, mDriver.get()));
  // A rescale reaches nodes through the scene, so the object's tree has to hang below the scene
  // root before the settings are loaded.
  mDevice.GetSceneManager()->getRootSceneNode()->addChild(object->GetSceneNode());
  // Loading takes over both values and rescales the scene: 6.918419 x 4 / 64 = 0.432401, still
  // from the measured area of 24.
  mLights->LoadSettings("LightBuilder.xml");
  ASSERT_EQ(mLights->GetCheckerTexelCount(), 4096.0f) << Entries();
  ASSERT_EQ(mLights->GetTexelPerWorldUnit(), 4.0f);
  // sqrt(area) x T / 64.
  EXPECT_NEAR(mLights->ComputeAreaScale(24.0f), std::sqrt(24.0f) * 4.0f / 64.0f, 1e-6f);
  EXPECT_NEAR(ScaleOf(materials[0]), ExpectedScale(24.0f, 0.5f, 4.0f, 64.0f, 1.0f), 1e-5f);

  // The setter stores the number and leaves the materials alone, so the scales follow with the
  // separate call after it.
  mLights->SetTexelPerWorldUnit(8.0f);
  mLights->UpdateSceneLightmapScales();
  EXPECT_NEAR(ScaleOf(materials[0]), ExpectedScale(24.0f, 0.5f, 8.0f, 64.0f, 1.0f), 1e-5f);
  EXPECT_NEAR(SCustomSceneNodeUD::Of(node)->GetWorldArea(), 24.0f, 1e-4f);

  // Measured again: the scaled node's world area.
  mLights->RegisterObject(object);
  EXPECT_NEAR(SCustomSceneNodeUD::Of(node)->GetWorldArea(), 24.0f * 9.0f, 1e-3f);
  // The object keeps its tree, which therefore leaves the scene before the device gives up the
  // scene manager.
  object->GetSceneNode()->remove();
  mDevice.SetSceneManager(nullptr);
}

TEST_F(LightmapResolution, InstancesOfOneModelInASharedScopeMeasureAsAlone) {
  // Every object's mesh holds the same buffers, as the objects of one model
  // do after a level load; each object's node has its own transformation.
  const orvane::scene::CMeshBufferPtr cube = Buffer(Cube(2.0f));
  // The first triangle has area 2. The second names vertex 7 where there are three, so it must add
  // nothing to the sums.
  SBufferData pastTheVertices = Triangle({0, 0, 0, 2, 0, 0, 0, 2, 0}, {0, 0, 1, 0, 0, 1});
  pastTheVertices.indices.insert(pastTheVertices.indices.end(), {0, 1, 7});
  const orvane::scene::CMeshBufferPtr bad = Buffer(pastTheVertices);
  const struct {
    const char* what;
    orvane::scene::CMeshBufferPtr buffer;
    float turn;  // radians about z
    vector3df scale;
    float local, world, uv;
  } cases[] = {
      {"the first instance", cube, 0, {1, 1, 1}, 24.0f, 24.0f, 0.5f},
      {"a second one, unmoved", cube, 0, {1, 1, 1}, 24.0f, 24.0f, 0.5f},
      // Twice the side: four times the area, turned or not.
      {"turned and scaled by 2", cube, orvane::core::PI / 3.0f, {2, 2, 2}, 24.0f, 96.0f, 0.5f},
      {"scaled by 2 in x and 3 in y", cube, 0, {2, 3, 1}, 24.0f, 2 * 24.0f + 2 * 12.0f + 2 * 8.0f, 0.5f},
      {"an instance of a buffer naming a missing vertex", bad, 0, {1, 1, 1}, 2.0f, 2.0f, 0.5f},
      {"a second one", bad, 0, {1, 1, 1}, 2.0f, 2.0f, 0.5f},
  };
  // While this object lives, a buffer's sums can serve several objects. It spans the loop, so
  // later instances of the same buffer fall into the same scope.
  const CLightBuilder::CSharedMeasurements shared(mLights.get());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared for each instance, so the warning count below belongs to this one alone. The second
    // bad instance must warn again although its buffer has been measured already.
    mLog.Clear();
    std::vector<CMaterialPtr> materials;
    CLevelObject* object = Object(Mesh({c.buffer}, &materials));
    orvane::core::quaternion turn;
    turn.fromAngleAxis(c.turn, vector3df(0, 0, 1));
    // A turn leaves areas alone, but it mixes the axes in the node's matrix, so a world area
    // worked out from the diagonal alone would fail here.
    object->GetSceneNode()->setRotation(turn);
    object->GetSceneNode()->setScale(c.scale);
    mLights->RegisterObject(object);
    const SCustomSceneNodeUD* measured = SCustomSceneNodeUD::Of(MeshNode(object));
    ASSERT_NE(measured, nullptr) << Entries();
    EXPECT_NEAR(measured->GetLocalArea(), c.local, 1e-4f);
    // Sums shared in local space cannot settle this value: the same buffer gives 24, 96 and 88,
    // depending on the node.
    EXPECT_NEAR(measured->GetWorldArea(), c.world, 1e-3f);
    EXPECT_NEAR(measured->GetLightmapUVArea(), c.uv, 1e-5f);
    EXPECT_NEAR(ScaleOf(materials[0]), ExpectedScale(c.world, c.uv, 1.0f, 1.0f, 1.0f), 1e-4f);
    // Each instance of the bad buffer says what it leaves out.
    EXPECT_EQ(WarningsContaining("1 triangles naming vertices at or past its 3"), c.buffer == bad ? 1 : 0)
        << Entries();
  }
}

TEST_F(LightmapResolution, OutsideASharedScopeAnEditedBufferIsMeasuredAgain) {
  const orvane::scene::CMeshBufferPtr cube = Buffer(Cube(2.0f));
  CLevelObject* first = Object(Mesh({cube}));
  {
    const CLightBuilder::CSharedMeasurements shared(mLights.get());
    // A nested scope shares the outer one's sums and ends nothing.
    { const CLightBuilder::CSharedMeasurements inner(mLights.get()); }
    // Registered after the inner scope has ended and before the outer one does, so the sums of 24
    // are in the outer scope when it closes.
    mLights->RegisterObject(first);
    ASSERT_NEAR(SCustomSceneNodeUD::Of(MeshNode(first))->GetWorldArea(), 24.0f, 1e-4f);
  }
  // The positions double in place: the cube of side 4 has 96.
  orvane::video::IBuffer* positions = cube->getVertexStreams()->getPositionStream().getBuffer().get();
  // The stored floats are changed directly, and the buffer object stays the same. Sums kept by
  // buffer past the end of the scope would still say 24.
  float* data = static_cast<float*>(positions->getData());
  ASSERT_NE(data, nullptr);
  // The size is in bytes, so the division gives 72 floats, three for each of the 24 vertices.
  for (size_t i = 0; i < positions->getSize() / sizeof(float); ++i) data[i] *= 2.0f;
  CLevelObject* second = Object(Mesh({cube}));
  mLights->RegisterObject(second);
  EXPECT_NEAR(SCustomSceneNodeUD::Of(MeshNode(second))->GetWorldArea(), 96.0f, 1e-3f);
  // A new scope starts without sums from the earlier one. The first object, last measured at 24,
  // now gets 96 as well.
  const CLightBuilder::CSharedMeasurements again(mLights.get());
  mLights->RegisterObject(first);
  EXPECT_NEAR(SCustomSceneNodeUD::Of(MeshNode(first))->GetWorldArea(), 96.0f, 1e-3f);
}

TEST_F(LightmapResolution, ASettingsLoadRescalesNodesLeftAtEarlierTexelsEvenWhenItChangesNothing) {
  std::vector<CMaterialPtr> first;
  std::vector<CMaterialPtr> second;
  CLevelObject* a = Object(Mesh({Buffer(Cube(2.0f))}, &first));
  CLevelObject* b = Object(Mesh({Buffer(Cube(2.0f))}, &second));
  mDevice.SetSceneManager(new orvane::scene::CSceneManager(nullptr, mDriver.get()));
  mDevice.GetSceneManager()->getRootSceneNode()->addChild(a->GetSceneNode());
  mDevice.GetSceneManager()->getRootSceneNode()->addChild(b->GetSceneNode());
  lanthorn::test::WriteAll(mDir.path() / "Four.xml",
                           "<?xml version=\"1.0\"?>\n<attributes>\n"
                           "\t<float name=\"TexelPerWorldUnit\" value=\"4.000000\" />\n"
                           "</attributes>\n");
  // Only the first object is measured at this point, so the scene update that follows has no
  // measurements to scale the second one by.
  mLights->RegisterObject(a);
  mLights->UpdateSceneLightmapScales();
  ASSERT_NEAR(ScaleOf(first[0]), 6.918419f, 1e-5f);
  // Four texels a unit from here on, with only b measured again: a keeps
  // the scale of one texel until the settings load.
  mLights->SetTexelPerWorldUnit(4.0f);
  // Measuring the second object uses four texels a unit for it alone. The first one's material
  // must not move along.
  mLights->RegisterObject(b);
  ASSERT_NEAR(ScaleOf(first[0]), 6.918419f, 1e-5f);
  // The file holds the value already set. A load that skipped the rescale for an unchanged number
  // would leave the first material at 6.918 instead of 27.674.
  mLights->LoadSettings("Four.xml");
  ASSERT_EQ(mLights->GetTexelPerWorldUnit(), 4.0f);
  EXPECT_NEAR(ScaleOf(first[0]), 6.918419f * 4.0f, 1e-4f);
  EXPECT_NEAR(ScaleOf(second[0]), 6.918419f * 4.0f, 1e-4f);
  // Loaded again: the same scales.
  mLights->LoadSettings("Four.xml");
  EXPECT_NEAR(ScaleOf(first[0]), 6.918419f * 4.0f, 1e-4f);
  // Both trees leave the scene before its manager is released, as the objects go on holding them.
  a->GetSceneNode()->remove();
  b->GetSceneNode()->remove();
  mDevice.SetSceneManager(nullptr);
}

TEST_F(LightmapResolution, OverlappingLightmapUVsAreReportedInABox) {
  // Two triangles, each half the UV square: 1.0 exactly; a third adds a
  // sliver of 0.0001.
  SBufferData whole = Triangle({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}, {0, 0, 1, 0, 0, 1, 1, 1});
  // The four vertices form the unit square, cut along the diagonal from 1 to 2. The UVs equal the
  // positions, so each half adds 0.5.
  whole.indices = {0, 1, 2, 1, 3, 2};
  SBufferData over = whole;
  over.positions.insert(over.positions.end(), {2, 0, 0, 3, 0, 0, 2, 1, 0});
  // The sliver's UVs are 0.0002 wide and 1 high, which gives 0.0002 / 2 = 0.0001. An area of
  // exactly 1.0 still counts as free of overlap.
  over.uvSets[0].insert(over.uvSets[0].end(), {0, 0, 0.0002f, 0, 0, 1});
  over.indices.insert(over.indices.end(), {4, 5, 6});
  const struct {
    const char* what;
    SBufferData data;
    bool reported;
  } cases[] = {{"UV area 1.0", whole, false}, {"UV area 1.0001", over, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    mLog.Clear();
    // Collects the message boxes of this case, so that their number and text can be checked per
    // case.
    lanthorn::test::ScopedMessageBoxes boxes;
    CLevelObject* object = Object(Mesh({Buffer(c.data)}), "parent", "node");
    mLights->RegisterObject(object);
    const SCustomSceneNodeUD* measured = SCustomSceneNodeUD::Of(MeshNode(object));
    // Stored either way.
    ASSERT_NE(measured, nullptr);
    EXPECT_NEAR(measured->GetLightmapUVArea(), c.reported ? 1.0001f : 1.0f, 1e-6f);
    // The overlap goes to the log as well as into the box, under the names of the parent and the
    // node.
    EXPECT_EQ(Count(SLogEntry::KIND_ERROR, "Has overlapped UV: parent.node"), c.reported ? 1 : 0)
        << Entries();
    ASSERT_EQ(boxes.Requests().size(), c.reported ? 1u : 0u);
    if (c.reported) {
      EXPECT_EQ(boxes.Requests()[0].caption, "Error");
      EXPECT_EQ(boxes.Requests()[0].text, "Has overlapped UV: parent.node");
    }
  }
}

TEST_F(LightmapResolution, CollisionOccluderAndBillboardPartsAreNotMeasured) {
  // The mesh node is an ordinary bake cube named "node" each time, so the name of the group above
  // it is what keeps it from being measured.
  for (const char* parent : {"collide_x", "col", "occluder_roof"}) {
    SCOPED_TRACE(parent);
    CLevelObject* object = Object(Mesh({Buffer(Cube(2.0f))}), parent, "node");
    mLights->RegisterObject(object);
    EXPECT_EQ(SCustomSceneNodeUD::Of(MeshNode(object)), nullptr);
  }
  // Nodes left out because of a name are passed over without the billboard warning.
  EXPECT_EQ(WarningsContaining("ESNT_BILLBOARD"), 0);

  // Two mesh nodes under a billboard, one beside it: one warning a node, and
  // the other node is measured.
  CLevelObject* object = Object(Mesh({Buffer(Cube(2.0f))}), "parent", "measured");
  // Attached to the object's root, beside the group that holds the node "measured", so the
  // billboard is above the two new nodes and not above that one.
  auto* billboard =
      new lanthorn::test::CTypedSceneNode(orvane::scene::ESNT_BILLBOARD, object->GetSceneNode());
  std::vector<orvane::scene::ISceneNode*> under;
  for (int i = 0; i < 2; ++i)
    under.push_back(new orvane::scene::CMeshSceneNode(Mesh({Buffer(Cube(2.0f))}), billboard));
  mLights->RegisterObject(object);
  // Two warnings for one billboard: the message is written per mesh node below it.
  EXPECT_EQ(Warnings("StaticMesh contains ESNT_BILLBOARD"), 2) << Entries();
  for (orvane::scene::ISceneNode* node : under) EXPECT_EQ(SCustomSceneNodeUD::Of(node), nullptr);
  // MeshNode returns the first mesh node collected, which is expected to be the one in the group,
  // since that was attached before the billboard.
  EXPECT_NE(SCustomSceneNodeUD::Of(MeshNode(object)), nullptr);
}

TEST_F(LightmapResolution, ALodNodeIsMeasuredOnItsFirstLevelAndScaledOnAll) {
  // One switching distance makes two levels, which the assertion below confirms before both are
  // filled.
  const orvane::scene::ILodSelectorPtr selector(
      new orvane::scene::CRangeLodSelector(std::vector<float>{50.0f}, std::vector<float>{10.0f}));
  boost::intrusive_ptr<orvane::scene::CLodMeshSceneNode> lod(new orvane::scene::CLodMeshSceneNode(
      selector, nullptr, -1, vector3df(0, 0, 0), orvane::core::quaternion(), vector3df(1, 1, 1)));
  ASSERT_EQ(selector->getLodCount(), 2u);
  std::vector<CMaterialPtr> materials;
  // Both levels append to the same vector, so the loop at the end checks the materials of level 0
  // and of level 1.
  lod->getLodMeshes(0).push_back(Mesh({Buffer(Cube(2.0f))}, &materials));
  // Level 1 is bigger: it would give another area.
  lod->getLodMeshes(1).push_back(Mesh({Buffer(Cube(10.0f))}, &materials));
  CLevelObject* object = mLevel.CreateObject(mLevel.CreateRoot(), mBakeTemplate);
  object->SetSceneNode(lod.get());
  mLights->RegisterObject(object);
  // Read from the LOD node itself, because MeshNode looks for ESNT_MESH nodes and the measurements
  // belong to this node as a whole.
  const SCustomSceneNodeUD* measured = SCustomSceneNodeUD::Of(lod.get());
  ASSERT_NE(measured, nullptr);
  EXPECT_NEAR(measured->GetWorldArea(), 24.0f, 1e-4f);
  // Level 1 takes over the scale of level 0. Its own area of 600 would have given about 34.59.
  for (const CMaterialPtr& material : materials) EXPECT_NEAR(ScaleOf(material), 6.918419f, 1e-5f);
}

TEST_F(LightmapResolution, OnlyBakeBuffersAreMeasuredAndANodeWithoutThemGetsNothing) {
  boost::intrusive_ptr<orvane::scene::CSimpleMesh> mixed(new orvane::scene::CSimpleMesh(0));
  const CMaterialPtr bake = BakeMaterial();
  mixed->addMeshBuffer(Buffer(Cube(2.0f)), bake, nullptr);
  // The plain cube of side 10 has area 600. If its buffer were counted, the node would measure 624
  // instead of 24.
  mixed->addMeshBuffer(Buffer(Cube(10.0f)), PlainMaterial(), nullptr);
  CLevelObject* object = Object(mixed);
  mLights->RegisterObject(object);
  ASSERT_NE(SCustomSceneNodeUD::Of(MeshNode(object)), nullptr);
  EXPECT_NEAR(SCustomSceneNodeUD::Of(MeshNode(object))->GetWorldArea(), 24.0f, 1e-4f);

  boost::intrusive_ptr<orvane::scene::CSimpleMesh> plain(new orvane::scene::CSimpleMesh(0));
  plain->addMeshBuffer(Buffer(Cube(2.0f)), PlainMaterial(), nullptr);
  CLevelObject* unbaked = Object(plain);
  mLights->RegisterObject(unbaked);
  EXPECT_EQ(SCustomSceneNodeUD::Of(MeshNode(unbaked)), nullptr);
  // The slot must stay empty, not hold a record of default values.
  EXPECT_EQ(MeshNode(unbaked)->getUserData(), nullptr);
}

// A record of the test's own in a node's slot.
class COwnUserData : public orvane::IUserData {
 public:
  // The count starts at 0, so the record lives from the first grab to the drop that matches it.
  void grab() override { ++mCount; }
  void drop() override {
    if (--mCount == 0) delete this;
  }

 private:
  int mCount = 0;
};

TEST_F(LightmapResolution, TheUserDataSlotTakesMeasurementsReplacesASnapCacheAndKeepsOtherData) {
  // A node the snap manager cached first is measured.
  std::vector<CMaterialPtr> materials;
  CLevelObject* cached = Object(Mesh({Buffer(Cube(2.0f))}, &materials));
  // The call puts a snap cache into the node's single user data slot, the same slot the
  // measurements need.
  ASSERT_NE(CSnapManager::GetSnapCache(MeshNode(cached)), nullptr);
  mLights->RegisterObject(cached);
  SCustomSceneNodeUD* measured = SCustomSceneNodeUD::Of(MeshNode(cached));
  ASSERT_NE(measured, nullptr);
  EXPECT_NEAR(measured->GetWorldArea(), 24.0f, 1e-4f);
  // The snap manager searches it without a cache from now on.
  EXPECT_EQ(CSnapManager::GetSnapCache(MeshNode(cached)), nullptr);
  // Measuring again keeps the record.
  mLights->RegisterObject(cached);
  // The same pointer shows that a second measurement updates the record in place, so pointers to
  // it stay good.
  EXPECT_EQ(SCustomSceneNodeUD::Of(MeshNode(cached)), measured);

  // A node holding the test's own data keeps it and is not measured.
  CLevelObject* own = Object(Mesh({Buffer(Cube(2.0f))}, &materials), "parent", "owned");
  auto* data = new COwnUserData();
  // The data is neither a snap cache nor a measurement, so the light builder must not replace it
  // and says so in a warning that names the node.
  MeshNode(own)->setUserData(data);
  mLights->RegisterObject(own);
  EXPECT_EQ(MeshNode(own)->getUserData(), data);
  EXPECT_EQ(SCustomSceneNodeUD::Of(MeshNode(own)), nullptr);
  EXPECT_EQ(WarningsContaining("\"owned\""), 1) << Entries();
}

TEST_F(LightmapResolution, BadBuffersAreLoggedAndMeasuredWithinTheirData) {
  // Each bad part beside a good triangle of area 2 in the world (legs 2),
  // UV area 0.5.
  const std::vector<float> good = {0, 0, 0, 2, 0, 0, 0, 2, 0};
  const std::vector<float> goodUVs = {0, 0, 1, 0, 0, 1};
  SBufferData pastTheVertices = Triangle(good, goodUVs);
  // Index 3 is the first one past the three vertices and 65535 the largest of 16 bits. Each of the
  // two triangles also names good vertices, which must not save it.
  pastTheVertices.indices.insert(pastTheVertices.indices.end(), {0, 1, 3, 7, 65535, 2});
  SBufferData notThree = Triangle(good, goodUVs);
  // Five indices make one whole triangle and two left over, which are not measured.
  notThree.indices.insert(notThree.indices.end(), {0, 1});
  SBufferData noUVs = Triangle(good, goodUVs);
  // Without UVs the positions are still measured: the world area stays 2 and the UV area is 0.
  noUVs.uvSets.clear();
  SBufferData nanPosition = Triangle(good, goodUVs);
  // Adds vertices 3 to 5 with the NaN in the x of vertex 3, which is element 9 of the positions.
  // With finite numbers this triangle would add 0.5 to the world area.
  nanPosition.positions.insert(nanPosition.positions.end(), {kNaN, 0, 0, 1, 0, 0, 0, 1, 0});
  nanPosition.uvSets[0].insert(nanPosition.uvSets[0].end(), {0, 0, 1, 0, 0, 1});
  nanPosition.indices.insert(nanPosition.indices.end(), {3, 4, 5});
  // Starts from the NaN case, makes the position finite again and puts the infinity into element 6
  // of the UVs, the u of vertex 3.
  SBufferData infUV = nanPosition;
  infUV.positions[9] = 0.0f;
  infUV.uvSets[0][6] = kInf;
  SBufferData infPosition = nanPosition;
  infPosition.positions[9] = kInf;
  const struct {
    const char* what;
    SBufferData data;
    float uv;
    const char* logged;
  } cases[] = {
      {"indices at and past the vertex count", pastTheVertices, 0.5f,
       "2 triangles naming vertices at or past its 3"},
      {"an index count not a multiple of 3", notThree, 0.5f, "has 5 indices, not a multiple of 3"},
      {"no texture coordinates", noUVs, 0.0f, "has no texture coordinates"},
      {"a NaN position", nanPosition, 0.5f,
       "1 triangles whose positions or texture coordinates are not finite"},
      {"an infinite UV", infUV, 0.5f, "1 triangles whose positions or texture coordinates are not finite"},
      {"an infinite position", infPosition, 0.5f,
       "1 triangles whose positions or texture coordinates are not finite"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    mLog.Clear();
    CLevelObject* object = Object(Mesh({Buffer(c.data)}));
    mLights->RegisterObject(object);
    const SCustomSceneNodeUD* measured = SCustomSceneNodeUD::Of(MeshNode(object));
    ASSERT_NE(measured, nullptr) << Entries();
    // The area is 2 in every case, also where just the UV is infinite: such a triangle is left out
    // of both sums, not of the UV sum alone.
    EXPECT_NEAR(measured->GetWorldArea(), 2.0f, 1e-5f);
    EXPECT_NEAR(measured->GetLightmapUVArea(), c.uv, 1e-6f);
    // One message per buffer is expected, with the number of triangles inside its text.
    EXPECT_EQ(WarningsContaining(c.logged), 1) << Entries();
    EXPECT_EQ(ErrorCount(), 0u) << Entries();
  }
}

TEST_F(LightmapResolution, VertexCountsPastTheStoredPositionsReadOnlyWhatIsThere) {
  // The streams claim 100 vertices, the buffers hold 3: index 50 is left
  // out like any index past the data.
  SBufferData data = Triangle({0, 0, 0, 2, 0, 0, 0, 2, 0}, {0, 0, 1, 0, 0, 1});
  // Index 50 lies below the claimed 100 and past the 3 stored, so a check against the claimed
  // count would let it through and read beyond the data.
  data.indices.insert(data.indices.end(), {0, 1, 50});
  CLevelObject* object = Object(Mesh({Buffer(data, 100)}));
  mLights->RegisterObject(object);
  const SCustomSceneNodeUD* measured = SCustomSceneNodeUD::Of(MeshNode(object));
  ASSERT_NE(measured, nullptr);
  EXPECT_NEAR(measured->GetWorldArea(), 2.0f, 1e-5f);
  EXPECT_EQ(WarningsContaining("1 triangles naming vertices at or past its 3"), 1) << Entries();
}

TEST_F(LightmapResolution, ATemplateWithoutTheTexelResolutionMeasuresWithOneAndAWarning) {
  std::vector<CMaterialPtr> materials;
  // Two buffers in one mesh show that a node's areas are summed, and that the missing property is
  // reported once, not per buffer.
  CLevelObject* object = Object(Mesh({Buffer(Cube(2.0f)), Buffer(Cube(2.0f))}, &materials), "parent", "node",
                                BakeTemplate("Bare", nullptr));
  mLights->RegisterObject(object);
  const SCustomSceneNodeUD* measured = SCustomSceneNodeUD::Of(MeshNode(object));
  ASSERT_NE(measured, nullptr);
  EXPECT_EQ(measured->GetTexelResolution(), 1.0f);
  // Two buffers of 24 and UV area 0.5 each.
  EXPECT_NEAR(measured->GetWorldArea(), 48.0f, 1e-4f);
  // The two UV areas add up to 1.0, so the scale is sqrt(48) / 1.001, about 6.921. Both materials
  // belong to one node and share its measurements.
  EXPECT_NEAR(ScaleOf(materials[0]), ExpectedScale(48.0f, 1.0f, 1.0f, 1.0f, 1.0f), 1e-5f);
  EXPECT_EQ(WarningsContaining("has no \"TexelResolution\" in \"Beast_Material\""), 1) << Entries();
}

TEST_F(LightmapResolution, EditingTheTexelResolutionRescalesTheNodesAndMarksTheRecord) {
  std::vector<CMaterialPtr> materials;
  CLevelObject* object = Object(Mesh({Buffer(Cube(2.0f))}, &materials));
  mLights->RegisterObject(object);
  // Enters the object as baked and up to date, so that the later mark can be put down to the edit.
  mLights->RecordBakedObject(object, 0, 0);
  ASSERT_FALSE(mLights->GetRegistry().at(object->GetName().utf8_string()).outOfDate);
  // The mesh changes after the measurement: the new resolution scales the
  // measured area.
  MeshNode(object)->setScale(vector3df(5.0f, 5.0f, 5.0f));

  // The property belongs to the template. Changing its text alone is not what the test relies on:
  // ApplyProperty passes the change on to this object.
  CBaseProperty* property = object->GetTemplate()->FindProperty("TexelResolution", "Beast_Material");
  ASSERT_NE(property, nullptr);
  ASSERT_TRUE(property->SetValueString("2.5"));
  object->ApplyProperty(property);
  const SCustomSceneNodeUD* measured = SCustomSceneNodeUD::Of(MeshNode(object));
  EXPECT_EQ(measured->GetTexelResolution(), 2.5f);
  // A new measurement after the scaling by 5 would give 600. Staying at 24 shows that the edit
  // changed the resolution and the scale alone, to 17.296.
  EXPECT_NEAR(measured->GetWorldArea(), 24.0f, 1e-4f);
  EXPECT_NEAR(ScaleOf(materials[0]), 6.918419f * 2.5f, 1e-4f);
  EXPECT_TRUE(mLights->GetRegistry().at(object->GetName().utf8_string()).outOfDate);

  ASSERT_TRUE(property->SetValueString("abc"));
  object->ApplyProperty(property);
  // Read through the pointer fetched before the second edit, since the edits change the record in
  // place. Text that does not parse goes back to 1.0.
  EXPECT_EQ(measured->GetTexelResolution(), 1.0f);
  EXPECT_NEAR(ScaleOf(materials[0]), 6.918419f, 1e-5f);
}

TEST_F(LightmapResolution, ACommittedScaleOfASelectedBakeObjectMeasuresItAgain) {
  std::vector<CMaterialPtr> materials;
  CLevelObject* object = Object(Mesh({Buffer(Cube(2.0f))}, &materials));
  mLights->RegisterObject(object);
  ASSERT_NEAR(ScaleOf(materials[0]), 6.918419f, 1e-5f);
  mSelection.Select(object);
  // The object already has its new scale here, so what follows differs just in the flags given to
  // ApplyToSelection.
  object->SetScale(vector3df(2.0f, 2.0f, 2.0f), false, false);

  // A step of the drag and a committed move measure nothing.
  mSelection.ApplyToSelection(CSelectionManager::kApplyScale);
  // This covers each half of the condition: a scale without a commit, then a commit without a
  // scale. Neither is enough.
  mSelection.ApplyToSelection(CSelectionManager::kApplyPosition | CSelectionManager::kApplyCommit);
  EXPECT_NEAR(SCustomSceneNodeUD::Of(MeshNode(object))->GetWorldArea(), 24.0f, 1e-4f);
  EXPECT_NEAR(ScaleOf(materials[0]), 6.918419f, 1e-5f);

  mSelection.ApplyToSelection(CSelectionManager::kApplyScale | CSelectionManager::kApplyCommit);
  // Doubling the side gives four times the area, 96, and twice the square root, so the scale
  // doubles to about 13.837.
  EXPECT_NEAR(SCustomSceneNodeUD::Of(MeshNode(object))->GetWorldArea(), 96.0f, 1e-3f);
  EXPECT_NEAR(ScaleOf(materials[0]), ExpectedScale(96.0f, 0.5f, 1.0f, 1.0f, 1.0f), 1e-4f);
  // The test never calls RecordBakedObject, and at() throws for an unknown name, so the entry must
  // come from the calls above.
  EXPECT_TRUE(mLights->GetRegistry().at(object->GetName().utf8_string()).outOfDate);
}

TEST(LightmapResolutionUserData, DroppingTheLastReferenceDeletesTheRecord) {
  auto* record = new SCustomSceneNodeUD();
  // A new record starts with areas of 1, the same value a node below one square unit is given.
  EXPECT_EQ(record->GetLocalArea(), 1.0f);
  EXPECT_EQ(record->GetWorldArea(), 1.0f);
  EXPECT_EQ(record->GetTexelResolution(), 1.0f);
  EXPECT_EQ(record->GetBakeInstance(), 0);
  EXPECT_EQ(record->GetAOBakeInstance(), 0);
  EXPECT_TRUE(record->GetInstanceName().empty());
  record->grab();
  record->grab();
  record->drop();
  EXPECT_EQ(record->GetReferenceCount(), 1);
  record->drop();  // deleted: the sanitizer run would report a leak otherwise
}

TEST(LightmapResolutionUserDataDeathTest, DroppingBelowZeroIsFatal) {
  // The statement runs in a child process, and the text is matched against its error output. A new
  // record has no references, so the very first drop is one too many.
  EXPECT_DEATH(
      {
        auto* record = new SCustomSceneNodeUD();
        record->drop();
      },
      "dropped more often than grabbed");
}

// The lightmap options window over the same scene: its two texel fields.
class LightmapOptionsTexelsGui : public WithToolkit<LightmapResolution> {
 protected:
  // Makes the two protected text fields public, so the tests can type into them without searching
  // the frame's children.
  class CTexelFields : public CLightmapOptionsWindow {
   public:
    using CLightmapOptionsWindow::CLightmapOptionsWindow;
    using CLightmapOptionsWindow::m_textCtrlLowestLodScale;
    using CLightmapOptionsWindow::m_textCtrlTexelDensity;
  };

  void SetUp() override {
    // A skip here passes over the test body, but TearDown still runs, so it has to cope with a
    // null mFrame and an empty list.
    if (!CanShowWindows()) GTEST_SKIP() << "no display";
    mDevice.SetSceneManager(new orvane::scene::CSceneManager(nullptr, mDriver.get()));
  }
  void TearDown() override {
    // The frame goes first, then the objects' trees leave the scene, and last the device gives up
    // the scene manager.
    if (mFrame != nullptr) mFrame->Destroy();
    for (CLevelObject* object : mInScene) object->GetSceneNode()->remove();
    mDevice.SetSceneManager(nullptr);
  }

  // A measured bake object in the editor's scene, and its material.
  CMaterialPtr ObjectInScene() {
    std::vector<CMaterialPtr> materials;
    CLevelObject* object = Object(Mesh({Buffer(Cube(2.0f))}, &materials));
    // Measuring needs no scene, so it comes first. Being below the scene root is what later lets a
    // typed density reach the node.
    mLights->RegisterObject(object);
    mDevice.GetSceneManager()->getRootSceneNode()->addChild(object->GetSceneNode());
    mInScene.push_back(object);
    return materials[0];
  }

  // Types the text into the field; the number of text events it raised.
  static int Type(wxTextCtrl* field, const char* text) {
    int events = 0;
    auto count = [&events](wxCommandEvent& event) {
      ++events;
      // Passes the event on to the window's own handler. Without it the count would be right but
      // the typed number would never be stored.
      event.Skip();
    };
    field->Bind(wxEVT_TEXT, count);
    field->SetValue(text);
    // Unbind recognises a functor by its address, so the lambda needs a name. The handler must go
    // before the counter it refers to does.
    field->Unbind(wxEVT_TEXT, count);
    return events;
  }

  // Wx windows are freed through Destroy, not delete, so this is a plain pointer that TearDown
  // hands back.
  CTexelFields* mFrame = nullptr;
  std::vector<CLevelObject*> mInScene;
};

TEST_F(LightmapOptionsTexelsGui, TexelsPerWorldUnitRescalesEverySceneNodeAndTheLowestLodScaleNone) {
  const CMaterialPtr first = ObjectInScene();
  const CMaterialPtr second = ObjectInScene();
  ASSERT_NEAR(ScaleOf(first), ExpectedScale(24.0f, 0.5f, 1.0f, 1.0f, 1.0f), 1e-5f);
  // Set before the frame is made, because the fields are filled at that time.
  mLights->SetLowestLODTexelScale(0.5f);
  mFrame = new CTexelFields(nullptr);
  EXPECT_EQ(mFrame->m_textCtrlTexelDensity->GetValue(), "1.000");
  EXPECT_EQ(mFrame->m_textCtrlLowestLodScale->GetValue(), "0.500");

  // One text event: the rewrite with three decimals raises none.
  EXPECT_EQ(Type(mFrame->m_textCtrlTexelDensity, "2"), 1);
  EXPECT_EQ(mFrame->m_textCtrlTexelDensity->GetValue(), "2.000");
  EXPECT_EQ(mLights->GetTexelPerWorldUnit(), 2.0f);
  EXPECT_EQ(mLights->GetLowestLODTexelScale(), 0.5f);
  // Both objects follow from the one text event: twice the texels give twice the scale, about
  // 13.837.
  for (const CMaterialPtr& material : {first, second})
    EXPECT_NEAR(ScaleOf(material), ExpectedScale(24.0f, 0.5f, 2.0f, 1.0f, 1.0f), 1e-5f);

  // A density stored behind the window's back shows whether the next change
  // recomputes: the lowest-LOD field alone does not.
  mLights->SetTexelPerWorldUnit(4.0f);
  EXPECT_EQ(Type(mFrame->m_textCtrlLowestLodScale, "0.25"), 1);
  EXPECT_EQ(mFrame->m_textCtrlLowestLodScale->GetValue(), "0.250");
  EXPECT_EQ(mLights->GetLowestLODTexelScale(), 0.25f);
  // Still the scale for 2, although 4 is stored by now. A recompute set off by the lowest-LOD
  // field would have doubled it.
  for (const CMaterialPtr& material : {first, second})
    EXPECT_NEAR(ScaleOf(material), ExpectedScale(24.0f, 0.5f, 2.0f, 1.0f, 1.0f), 1e-5f);
}

TEST_F(LightmapOptionsTexelsGui, TexelFieldsReadTheNumberTheTextBeginsWith) {
  mFrame = new CTexelFields(nullptr);
  // Reading stops at the first character that does not fit, so "12a3" gives 12. Text without a
  // number, an overflow such as "1e999", and the words for NaN and infinity all give 0. A negative
  // number is stored as typed.
  const struct {
    const char* typed;
    const char* shown;
    float stored;
  } cases[] = {
      {"12a3", "12.000", 12.0f}, {"abc", "0.000", 0.0f},   {"-1.5", "-1.500", -1.5f}, {"+3", "3.000", 3.0f},
      {"", "0.000", 0.0f},       {"NaN", "0.000", 0.0f},   {"1e999", "0.000", 0.0f},  {"inf", "0.000", 0.0f},
      {"5.", "5.000", 5.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // One event is expected even where the stored number does not change, as between "NaN" and
    // "1e999", which both end at 0.
    EXPECT_EQ(Type(mFrame->m_textCtrlTexelDensity, c.typed), 1);
    EXPECT_EQ(mFrame->m_textCtrlTexelDensity->GetValue(), c.shown);
    EXPECT_EQ(mLights->GetTexelPerWorldUnit(), c.stored);
    // The second field gets the same inputs, so both fields must follow the same reading rules.
    EXPECT_EQ(Type(mFrame->m_textCtrlLowestLodScale, c.typed), 1);
    EXPECT_EQ(mFrame->m_textCtrlLowestLodScale->GetValue(), c.shown);
    EXPECT_EQ(mLights->GetLowestLODTexelScale(), c.stored);
  }
}

}  // namespace lightmapResolutionTest
