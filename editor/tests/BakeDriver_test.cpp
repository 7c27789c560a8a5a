// The level manager's bake driver on the null driver with the real
// lightmapping layer: what a level sends to the lightmapper, the lightmaps
// read back, loaded onto the baked meshes and recorded, the failures that
// leave the level as it was, and the live preview's changes copied back.
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Components/BaseProperty.h"
#include "Components/ScalarProperties.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/LevelObject.h"
#include "LightBuilder/BakeMaterialData.h"
#include "LightBuilder/BeastJob.h"
#include "LightBuilder/BeastLights.h"
#include "LightBuilder/CustomSceneNodeUD.h"
#include "LightBuilder/LightBuildWindow.h"
#include "LightBuilder/LightBuilder.h"
#include "LightBuilder/LightReadBack.h"
#include "LogManager/LogManager.h"
#include "Orvane/EditorFileSystem.h"
#include "Orvane/MainOrvaneDevice.h"
#include "clientBufferTestSupport.h"
#include "levelObjectFixture.h"
#include "lightmapper/lightmapper.h"
#include "lightmapper/lightmapperTesting.h"
#include "materialRendererTestSupport.h"
#include "orvane/engineStartCounting.h"
#include "orvane/scene/CCameraSceneNode.h"
#include "orvane/scene/CLodMeshSceneNode.h"
#include "orvane/scene/CMeshBuffer.h"
#include "orvane/scene/CMeshSceneNode.h"
#include "orvane/scene/CSimpleMesh.h"
#include "orvane/scene/ILodSelector.h"
#include "orvane/video/CNullDriver.h"
#include "orvane/video/CTextureManager.h"
#include "orvane/video/CVertexStreams.h"
#include "testSupport.h"
#include "tgaFile.h"
#include "typedSceneNode.h"
#include "wxGuiTest.h"

namespace bake_driver_test {

namespace fs = std::filesystem;
namespace lt = platform::lightmapper_testing;
using orvane::core::vector3df;
using orvane::video::CMaterialPtr;

// Positions, normals, two texture sets (both over the unit square) and the
// triangles of one buffer.
struct SGeometry {
  // Flat float lists: three per vertex for positions and normals, two for UVs. AddQuad works out
  // the next vertex index as positions.size() / 3, so the lists must grow together, one vertex at
  // a time.
  std::vector<float> positions;
  std::vector<float> normals;
  std::vector<float> uvs;
  std::vector<orvane::u16> indices;
};

// The square [x0, x1] x [y0, y1] at height z facing up.
void AddQuad(SGeometry& g, const std::array<vector3df, 4>& corners, const vector3df& normal) {
  // Taken before the corners are appended, so it is the index of the first new vertex. The second
  // quad of a box gets 4, and its triangles become 4, 5, 6 and 4, 6, 7.
  const auto first = static_cast<orvane::u16>(g.positions.size() / 3);
  // Corner c gets the UV of cell c, so the order in which a caller lists the corners also decides
  // how the lightmap lies on the face.
  const float cell[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int c = 0; c < 4; ++c) {
    g.positions.insert(g.positions.end(), {corners[c].X, corners[c].Y, corners[c].Z});
    g.normals.insert(g.normals.end(), {normal.X, normal.Y, normal.Z});
    g.uvs.insert(g.uvs.end(), {cell[c][0], cell[c][1]});
  }
  // Two triangles share the diagonal from corner 0 to corner 2. Their winding follows the corner
  // order, so callers list the corners counterclockwise as seen from the side the normal points
  // to.
  for (const int i : {0, 1, 2, 0, 2, 3}) g.indices.push_back(static_cast<orvane::u16>(first + i));
}

// A ground square of the side at z = 0 around (cx, cy); its lightmap UVs
// run along x and y.
SGeometry Ground(float side, float cx = 0.0f, float cy = 0.0f) {
  SGeometry g;
  // Half the side, so the square is centred: Ground(8) runs from -4 to 4 on both axes, which the
  // texel lookup of the first test relies on.
  const float h = side / 2.0f;
  AddQuad(g, {vector3df(cx - h, cy - h, 0), vector3df(cx + h, cy - h, 0), vector3df(cx + h, cy + h, 0),
              vector3df(cx - h, cy + h, 0)},
          vector3df(0, 0, 1));
  return g;
}

// A closed box from `low` to `high`, its faces facing out. The lightmap UVs
// of the faces overlap (each face covers the unit square); only its shadow
// matters here.
SGeometry Box(const vector3df& low, const vector3df& high) {
  SGeometry g;
  const float x0 = low.X, y0 = low.Y, z0 = low.Z, x1 = high.X, y1 = high.Y, z1 = high.Z;
  // Each face has four vertices of its own, because neighbouring faces need different normals and
  // UVs at a shared corner. The six calls give 24 vertices and 36 indices. The corners of each
  // face run counterclockwise seen from outside the box.
  AddQuad(g, {vector3df(x0, y0, z1), vector3df(x1, y0, z1), vector3df(x1, y1, z1), vector3df(x0, y1, z1)}, {0, 0, 1});
  AddQuad(g, {vector3df(x0, y1, z0), vector3df(x1, y1, z0), vector3df(x1, y0, z0), vector3df(x0, y0, z0)}, {0, 0, -1});
  AddQuad(g, {vector3df(x1, y0, z0), vector3df(x1, y1, z0), vector3df(x1, y1, z1), vector3df(x1, y0, z1)}, {1, 0, 0});
  AddQuad(g, {vector3df(x0, y1, z0), vector3df(x0, y0, z0), vector3df(x0, y0, z1), vector3df(x0, y1, z1)}, {-1, 0, 0});
  AddQuad(g, {vector3df(x1, y1, z0), vector3df(x0, y1, z0), vector3df(x0, y1, z1), vector3df(x1, y1, z1)}, {0, 1, 0});
  AddQuad(g, {vector3df(x0, y0, z0), vector3df(x1, y0, z0), vector3df(x1, y0, z1), vector3df(x0, y0, z1)}, {0, -1, 0});
  return g;
}

// A mesh with a name, as a loaded one has: the light information keeps the
// lightmaps of a mesh under its name.
class CNamedBakeMesh : public orvane::scene::CSimpleMesh {
 public:
  CNamedBakeMesh() : CSimpleMesh(0) {}
  // The meshes of these tests share this one name, so a lightmap record can't be told apart by
  // mesh name alone, only together with its object.
  const char* getName() const override { return "hull"; }
};

// A property of a template: component, name, kind, value, flags.
struct STemplateProperty {
  const char* component;
  const char* name;
  const char* type;
  const char* value;
  // Only the enum rows fill this in, with the list of their choices; the other rows leave it
  // empty.
  const char* flags = "";
};

// A white point light of intensity 1, falloff (1/d)^2, casting shadows.
std::vector<STemplateProperty> LanternLight() {
  return {
      {"Light", "LightType", "enum", "Point", "ENUM(Point;Spot;Directional;Area;Volume;Sky)"},
      {"Beast_BaseLight", "Color", "color", "255, 255, 255, 255"},
      {"Beast_BaseLight", "Intensity", "float", "1"},
      {"Beast_BaseLight", "CastShadows", "bool", "true"},
      {"Beast_BaseLight", "ShadowSample", "int", "1"},
      {"Beast_BaseLight", "IntensityScale", "vector2d", "1, 1"},
      {"Beast_BaseLight", "FalloffType", "enum", "EXPONENT", "ENUM(NONE;EXPONENT;MAX_RANGE;POLYNOMIAL)"},
      {"Beast_BaseLight", "Falloff_EXP_Cutoff", "float", "0"},
      {"Beast_BaseLight", "Falloff_EXP_Exponent", "float", "2"},
      {"Beast_BaseLight", "Falloff_EXP_ClampToOne", "bool", "false"},
      {"Beast_BaseLight", "Stat_VisibleForEye", "bool", "true"},
      {"Beast_BaseLight", "Stat_VisibleForReflection", "bool", "true"},
      {"Beast_BaseLight", "Stat_VisibleForRefraction", "bool", "true"},
      {"Beast_BaseLight", "Stat_VisibleForGI", "bool", "true"},
      {"Beast_PointLight", "ShadowRadius", "float", "0"},
  };
}

// The library job of the last bake run, and whether the run is to be
// cancelled as it starts.
ILBJobHandle gRunJob = nullptr;
// A global, so it outlives a test. The fixture clears it both when it is set up and when it is
// torn down, or one cancelled test would cancel the runs of the next.
bool gCancelRun = false;
// Installed by the fixture as the run observer. Tests read gRunJob afterwards: while it is still
// null, no run has started since the fixture was built. Cancelling from inside the callback gives
// a cancelled run without a second thread or any timing.
void ObserveBakeRun(ILBJobHandle job) {
  gRunJob = job;
  if (gCancelRun) {
    EXPECT_EQ(lt::CancelJob(job), ILB_ST_SUCCESS);
  }
}

// Holds what one bake needs: a temporary folder as working directory, the running engine, a device
// on the null driver, a renderer for the bake materials and the light builder. A test adds objects
// and lights to mLevel, calls Bake, then looks at the files, the materials, the registry and the
// log.
class BakeDriverTest : public lanthorn::test::LevelObjectFixture {
 protected:
  BakeDriverTest() : mDevice(1, mArgv) {
    mDevice.SetVideoDriver(mDriver);
    // The process's file system is never released; the driver's reference
    // must not be the one that frees it.
    GetEditorFileSystem()->grab();
    mDriver->getTextureManager()->setFileSystem(GetEditorFileSystem());
    using namespace orvane::video;
    // Defined before any mesh is built, since Mesh allocates its material from this renderer. The
    // parameters include the lightmap texture and its scale and offset, which the tests check
    // after a bake.
    mRenderer = test::defineRenderer(mDriver.get(), kBeastClassicRenderer, nullptr, {{"Lightmapped", 1, 700}},
                                     {{"DoNotReceiveShadow", ESPT_CONSTANT, ESPVT_INT, 1},
                                      {"LightmapResolutionScale", ESPT_CONSTANT, ESPVT_FLOAT, 1},
                                      {"LightmapScaleOffset", ESPT_CONSTANT, ESPVT_FLOAT_VECTOR_4, 1},
                                      {"LightMapSampler", ESPT_TEXTURE, ESPVT_SAMPLER_2D, 1}});
    mLights = std::make_unique<CLightBuilder>();
    InitLightmapDisplayParameters(mDriver.get());
    // Only the level's lights shine.
    mLights->SetUseSky(false);
    // With sky and ambient light off, the expected brightness can be worked out from the lantern
    // alone.
    mLights->SetUseAmbient(false);
    // The page size a test gets unless it sets another before it bakes. The 8 unit ground at 16
    // texels a unit takes 128 texels a side, so it fits on one page with room to spare.
    mLights->SetLightmapDimension(512);
    mLights->SetLightmapDownscale(1.0f);
    mLevel.CreateRoot();
    // The level's name and folder decide where the results go: harbour.lv leads to
    // textures/harbour_LightInfo.xml inside the temporary folder.
    mLevel.SetLevelPath(wxString::FromUTF8((mDir.path() / "harbour.lv").string()));
    BeastJob::setRunObserver(&ObserveBakeRun);
    // Left over from an earlier test, this would hide that no job was run.
    gRunJob = nullptr;
    gCancelRun = false;
  }
  // The order matters. The observer goes first, then the workers are stopped before the level is
  // taken apart. The level is cleared while the light builder still exists, and the device lets go
  // of the driver last.
  ~BakeDriverTest() override {
    BeastJob::setRunObserver(nullptr);
    gCancelRun = false;
    // The layer's workers would otherwise outlive the test.
    lt::StopWorkers();
    mLevel.ClearLevel();
    mLevel.ClearLevelPath();
    mLights.reset();
    mDevice.SetVideoDriver(nullptr);
  }

  // Turns the plain lists into a mesh buffer of client memory streams. The same UVs fill both
  // texture sets, so it makes no difference to the layout which of the two the bake reads.
  orvane::scene::CMeshBufferPtr Buffer(const SGeometry& g) {
    using namespace orvane::video;
    CVertexStreamsPtr streams = CVertexStreams::createFromTexCoordCount(2, 1u << EVA_NORMAL);
    // ASSERT_NE leaves only this lambda, not Buffer: a missing attribute fails the test, but the
    // remaining streams are still set.
    const auto set = [&](orvane::u32 attribute, const std::vector<float>& values, orvane::u8 components) {
      SVertexStreamEntry* entry = streams->find(attribute);
      ASSERT_NE(entry, streams->end()) << attribute;
      // Each attribute gets a tightly packed buffer of its own. The size is in bytes, 4 to a
      // float, and the stride is components * 4: 12 for positions and normals, 8 for UVs.
      streams->setStreamAt(entry, SVertexStream{lanthorn::test::MakeClientBuffer(mDriver.get(), EBK_VERTEX_DATA,
                                                                                  values.data(), values.size() * 4),
                                                0, EVAVT_FLOAT, components, 0, static_cast<orvane::u16>(components * 4)});
    };
    set(EVA_POSITION, g.positions, 3);
    set(EVA_NORMAL, g.normals, 3);
    set(EVA_TEXCOORD0, g.uvs, 2);
    set(EVA_TEXCOORD0 + 1, g.uvs, 2);
    // The vertex count, 4 for a ground and 24 for a box. It goes both to the streams and to the
    // primitive's vertex range, which must agree.
    const auto held = static_cast<orvane::u32>(g.positions.size() / 3);
    streams->setVertexCount(held);
    const IBufferPtr indices =
        lanthorn::test::MakeClientBuffer(mDriver.get(), EBK_INDEX_DATA, g.indices.data(), g.indices.size() * 2);
    // The primitive takes the number of indices, not of triangles: 6 for one quad.
    return new orvane::scene::CMeshBuffer(
        streams, CPrimitiveStream(indices, 0, static_cast<orvane::u32>(g.indices.size()), 0, held, EIT_16BIT,
                                  EPT_TRIANGLES));
  }
  // A mesh of one bake buffer of the geometry.
  orvane::scene::IMeshPtr Mesh(const SGeometry& g, CMaterialPtr* material = nullptr) {
    boost::intrusive_ptr<orvane::scene::CSimpleMesh> mesh(new CNamedBakeMesh());
    CMaterialPtr made = orvane::video::CMaterial::allocate(mRenderer, "mb_0");
    // The bake data is attached to the material itself. BakeData fetches it from there later,
    // which is how a test sees the lightmap a bake has assigned.
    made->setUserData(new vrel::SMaterialUserData(made));
    mesh->addMeshBuffer(Buffer(g), made, nullptr);
    // A caller that wants to check the result keeps the material here, since a bake reports its
    // lightmaps through the materials.
    if (material != nullptr) *material = made;
    return mesh;
  }

  // The counter gives each template a name of its own, so a test can build several objects with
  // different resolutions. It is shared with Lantern, so the numbers run on across both kinds.
  CGameObjectTemplate* BakeTemplate(const char* texelResolution = "16") {
    CGameObjectTemplate* tmpl = AddTemplate(("Quay" + std::to_string(++mTemplates)).c_str(),
                                            "BEAST_OBJECT,ALLOW_CHILDREN", lanthorn::test::PARTS_ID);
    // The resolution is kept as text although it is a number; the texel scale test parses the same
    // string to work out what it expects.
    CBaseProperty* property = Make("TexelResolution", "string", texelResolution, "SYNC_BEAST_LIGHTMAP");
    property->SetComponentName("Beast_Material");
    tmpl->AddProperty(property);
    return tmpl;
  }
  // A bake object named `name` under `parent` (the root when null) whose
  // scene is a root, a group node named `group` and under it a mesh node
  // named `node` of the mesh; measured by the light builder.
  CLevelObject* BakeObject(const char* name, const orvane::scene::IMeshPtr& mesh, const char* group = "group",
                           const char* node = "node", CLevelObject* parent = nullptr,
                           const char* texelResolution = "16") {
    // Without a parent the object goes directly under the level's root, which must exist by then;
    // the fixture creates it.
    CLevelObject* object = mLevel.CreateObject(parent ? parent : mLevel.GetRoot(), BakeTemplate(texelResolution));
    object->SetObjectName(name, false, false);
    orvane::scene::ISceneNodePtr root(new orvane::scene::CEmptySceneNode());
    // The new nodes are attached through the parent argument, so only the root needs a smart
    // pointer until the object has taken the tree.
    auto* groupNode = new orvane::scene::CEmptySceneNode(-1, root.get());
    groupNode->setName(group);
    auto* meshNode = new orvane::scene::CMeshSceneNode(mesh, groupNode);
    meshNode->setName(node);
    object->SetSceneNode(root.get());
    // Must come before RegisterObject, which measures the tree: the absolute transforms have to be
    // up to date by then.
    root->refreshAbsoluteTransformation(true, true);
    // Gives the mesh nodes the data a bake needs. An object that skips this step gets a warning
    // and no lightmap, as BadInputFinishesWithWarnings shows.
    mLights->RegisterObject(object);
    return object;
  }
  // The default is the full point light. A caller may pass another property list, for instance one
  // with an unknown light type.
  CLevelObject* Lantern(const vector3df& position, const std::vector<STemplateProperty>& properties = LanternLight()) {
    CGameObjectTemplate* tmpl = AddTemplate(("Lantern" + std::to_string(++mTemplates)).c_str(), "BEAST_LIGHT",
                                            lanthorn::test::PARTS_ID | lanthorn::test::PARTS_TRANSFORM);
    for (const STemplateProperty& p : properties) {
      CBaseProperty* property = Make(p.name, p.type, p.value, p.flags);
      EXPECT_NE(property, nullptr) << p.name;
      // A property that can't be made fails the test through the expectation above; skipping it
      // lets the rest of the light be built without using the null pointer.
      if (property == nullptr) continue;
      // The component is set before the property joins the template, because lookups such as the
      // one in Intensity ask for the name and the component together.
      property->SetComponentName(p.component);
      tmpl->AddProperty(property);
    }
    CLevelObject* object = mLevel.CreateObject(mLevel.GetRoot(), tmpl);
    object->SetPosition(position, false, false);
    return object;
  }
  // Works only on a light built with the LanternLight properties: the lookup result is used
  // without a null check and the cast relies on the property being a float.
  static float Intensity(CLevelObject* light) {
    return static_cast<CFloatProperty*>(light->GetTemplate()->FindProperty("Intensity", "Beast_BaseLight"))
        ->GetValue();
  }

  // Bakes with levels 0 and 1; what the run prints goes to `printed`.
  void Bake(bool noReadBack = false, float factor = 1.0f, std::string* printed = nullptr) {
    // Google Test allows one stdout capture at a time, so a test must not call Bake while it is
    // capturing itself. GetCapturedStdout below ends the capture.
    testing::internal::CaptureStdout();
    mLevel.BakeLightmaps((mDir.path() / "BeastSettings.xml").string(), false, noReadBack, 0, 1, factor);
    const std::string output = testing::internal::GetCapturedStdout();
    if (printed != nullptr) *printed = output;
  }

  static vrel::SMaterialUserData* BakeData(const CMaterialPtr& material) {
    return vrel::SMaterialUserData::Of(material.get());
  }
  fs::path Lightmap(int page) const {
    // Page 2 gives g0002_lm.tga: twelve characters and the terminator, well inside the array.
    char name[32];
    std::snprintf(name, sizeof name, "g%04d_lm.tga", page);
    return mDir.path() / "textures" / name;
  }
  bool Logged(int kind, const std::string& text) const {
    return LevelObjectFixture::Logged(kind, wxString::FromUTF8(text));
  }
  // rfind with position 0 can match only at the very start, so this is a prefix test that doesn't
  // search the whole text. It serves messages whose tail comes from the library and isn't fixed.
  bool LoggedStarting(int kind, const std::string& start) const {
    for (const SLogEntry* entry : mLog.GetEntries())
      if (entry->m_kind == kind && entry->m_text.utf8_string().rfind(start, 0) == 0) return true;
    return false;
  }
  bool LoggedContaining(int kind, const std::string& part) const {
    for (const SLogEntry* entry : mLog.GetEntries())
      if (entry->m_kind == kind && entry->m_text.utf8_string().find(part) != std::string::npos) return true;
    return false;
  }
  // An empty start matches each entry of the kind, so CountStarting(kind, "") counts the whole
  // kind.
  int CountStarting(int kind, const std::string& start) const {
    int n = 0;
    for (const SLogEntry* entry : mLog.GetEntries())
      n += entry->m_kind == kind && entry->m_text.utf8_string().rfind(start, 0) == 0;
    return n;
  }

  // The order of these members is the order of setup, and teardown runs it backwards: the driver
  // goes before the device, the device before the engine stops, and the temporary folder is given
  // up last, after the working directory.
  lanthorn::test::ScopedTempDir mDir{"lanthorn-bake-driver"};
  lanthorn::test::ScopedWorkingDirectory mCwd{mDir.path()};
  // Starting the engine in a member rather than in the constructor's body makes it run before
  // mDevice is built, and stop only after mDevice is destroyed.
  struct SEngine {
    SEngine() { orvane::startEngine(); }
    ~SEngine() { orvane::stopEngine(); }
  } mEngine;
  // Writable and 9 long for eight letters and the terminator, because the device takes a char**
  // like main. Both arrays stand before mDevice, whose construction reads them.
  char mArg0[9] = "lanthorn";
  char* mArgv[2] = {mArg0, nullptr};
  CMainOrvaneDevice mDevice;
  orvane::video::CNullDriverPtr mDriver{new orvane::video::CNullDriver(nullptr)};
  orvane::video::CMaterialRendererPtr mRenderer;
  std::unique_ptr<CLightBuilder> mLights;
  int mTemplates = 0;
};

// Irradiance of a point light of intensity 1 and falloff (1/d)^2 at height
// h over a plane, r off its foot.
double GroundIrradiance(double r, double h) { return h / std::pow(r * r + h * h, 1.5); }

// Follows one bake from end to end: the file on disk, the texture on the material, the brightness
// of two texels, the record in the registry, and finally a reload from the saved light
// information.
TEST_F(BakeDriverTest, TheLevelIsBakedReadBackAssignedAndRecorded) {
  CMaterialPtr ground;
  CMaterialPtr crate;
  CLevelObject* groundObject = BakeObject("Ground", Mesh(Ground(8.0f), &ground));
  // Between the light and the ground beyond x = 2: its shadow falls there.
  BakeObject("Crate", Mesh(Box({1, -0.5f, 0}, {2, 0.5f, 1}), &crate), "group", "node", nullptr, "4");
  // Seen from height 2, the crate's near top edge at x = 1 throws its shadow to x = 2 and the far
  // one at x = 2 to x = 4. The strip from 2 to 4 behind the crate is therefore dark along y = 0.
  Lantern({0, 0, 2});
  Bake();

  ASSERT_TRUE(fs::exists(Lightmap(0))) << Entries();
  const orvane::video::ITexturePtr lightmap = BakeData(ground)->GetLightMapSampler();
  ASSERT_TRUE(lightmap);
  EXPECT_EQ(lightmap->getName(), "g0000_lm.tga");
  EXPECT_TRUE(BakeData(crate)->GetLightMapSampler());
  // X and Y scale the mesh's UV, Z and W shift it: page position = uv * scale + offset. Scale plus
  // offset may not pass 1, or the ground would reach beyond its page.
  const orvane::core::vector4df so = BakeData(ground)->GetLightmapScaleOffset();
  EXPECT_GT(so.X, 0.0f);
  EXPECT_GT(so.Y, 0.0f);
  EXPECT_LE(so.X + so.Z, 1.0f + 1e-5f);
  EXPECT_LE(so.Y + so.W, 1.0f + 1e-5f);

  lanthorn::test::STgaFile image;
  ASSERT_TRUE(image.Read(Lightmap(0)));
  // The ground's UV (u, v) is the point (8u - 4, 8v - 4).
  const auto texel = [&](float x, float y, double* centreX, double* centreY) {
    // For the point (-0.5, 0.3) this gives u = 3.5 / 8 = 0.4375 and v = 4.3 / 8 = 0.5375.
    const float u = (x + 4.0f) / 8.0f, v = (y + 4.0f) / 8.0f;
    // The cast cuts down to the texel that holds the point.
    const int column = static_cast<int>((u * so.X + so.Z) * image.width);
    const int row = static_cast<int>((v * so.Y + so.W) * image.height);
    // Undoes the mapping for the texel's centre, because a texel's brightness is compared with the
    // formula there and not at the point asked for. Half a texel would otherwise eat into the
    // tolerance.
    if (centreX != nullptr) *centreX = (((column + 0.5) / image.width - so.Z) / so.X) * 8.0 - 4.0;
    if (centreY != nullptr) *centreY = (((row + 0.5) / image.height - so.W) / so.Y) * 8.0 - 4.0;
    // One channel is enough, since the light is white.
    return image.At(column, row)[0];
  };
  double x = 0, y = 0;
  const int open = texel(-0.5f, 0.3f, &x, &y);
  // The ray from the lantern to x = 2.6 comes down to height 1 at x = 1.3 and so enters the crate
  // through its top.
  const int shadowed = texel(2.6f, 0.0f, nullptr, nullptr);
  EXPECT_LT(shadowed, open / 2);
  // Near (-0.5, 0.3), r squared is 0.34 and the result is 2 / 4.34^1.5, about 0.221.
  const double expected = GroundIrradiance(std::hypot(x, y), 2.0);
  // The file holds values raised to 1 / 2.2, so they are decoded first. 0.221 is stored as about
  // 128, where one step of the 8 bit value moves the decoded one by about 1.7 percent; the 3
  // percent margin has room for that rounding.
  EXPECT_NEAR(std::pow(open / 255.0, 2.2), expected, 0.03 * expected);

  orvane::video::IVideoDriver* driver = mDriver.get();
  EXPECT_TRUE(IsUseLightmap(driver));
  EXPECT_TRUE(fs::exists(mDir.path() / "textures" / "harbour_LightInfo.xml")) << Entries();
  // The registry's key is the object's display name with its id in it, so the test asks the object
  // for it rather than writing "Ground".
  const auto record = mLights->GetRegistry().find(groundObject->GetName().utf8_string());
  ASSERT_NE(record, mLights->GetRegistry().end());
  EXPECT_FALSE(record->second.outOfDate);
  ASSERT_FALSE(record->second.meshes.empty());
  // The ground has one mesh with one buffer, so the first entry at both levels is the one wanted.
  EXPECT_EQ(record->second.meshes.begin()->second.begin()->second.fileName, "g0000_lm.tga");

  // A load of the level reads the light information back and hands the
  // same lightmaps to the bake materials.
  BakeData(ground)->SetLightmap(nullptr, orvane::core::vector4df(0, 0, 0, 0));
  // The material has just lost its lightmap, and now the record is invalid too. A lightmap found
  // after the next two calls shows that the saved file brought it back.
  mLights->InvalidateObject(groundObject);
  mLights->LoadLightInfo("harbour_LightInfo.xml");
  // Starts as false so that a true can only come from ApplyLightmaps.
  bool applied = false;
  mLights->ApplyLightmaps(mLevel.GetRoot(), &applied);
  EXPECT_TRUE(applied);
  ASSERT_TRUE(BakeData(ground)->GetLightMapSampler()) << Entries();
  EXPECT_EQ(BakeData(ground)->GetLightMapSampler()->getName(), "g0000_lm.tga");
  const orvane::core::vector4df reloaded = BakeData(ground)->GetLightmapScaleOffset();
  // Compared with a small margin, because the numbers have been through the text of an XML file.
  EXPECT_NEAR(reloaded.X, so.X, 1e-5f);
  EXPECT_NEAR(reloaded.Y, so.Y, 1e-5f);
  EXPECT_NEAR(reloaded.Z, so.Z, 1e-5f);
  EXPECT_NEAR(reloaded.W, so.W, 1e-5f);
}

TEST_F(BakeDriverTest, SubmissionFollowsVisibilityTemplatesPartsAndBillboards) {
  // The children of an object that sends nothing itself are still visited:
  // those of a group go; those of a hidden object are hidden with it.
  CLevelObject* group = mLevel.CreateObject(mLevel.GetRoot(), nullptr);
  // An object without a template has nothing to bake, but it is visible, so its child is still
  // reached.
  group->SetObjectName("Group", false, false);
  CLevelObject* hidden = BakeObject("Hidden", Mesh(Ground(2.0f)));
  BakeObject("UnderHidden", Mesh(Ground(2.0f)), "group", "node", hidden);
  hidden->SetVisible(false, true);
  BakeObject("UnderGroup", Mesh(Ground(2.0f)), "group", "node", group);
  // This and the next two keep their mesh under a node named collide_a, occluder_b and col. None
  // of the three is sent.
  BakeObject("CollideParent", Mesh(Ground(2.0f)), "collide_a");
  BakeObject("OccluderParent", Mesh(Ground(2.0f)), "occluder_b");
  BakeObject("ColParent", Mesh(Ground(2.0f)), "col");
  // The reverse case: the mesh node itself is named collide_x but its parent isn't. It is sent, so
  // the parent's name is what counts.
  BakeObject("CollideNode", Mesh(Ground(2.0f)), "parent", "collide_x");
  CLevelObject* billboarded = BakeObject("Billboarded", Mesh(Ground(2.0f)));
  auto* billboard =
      new lanthorn::test::CTypedSceneNode(orvane::scene::ESNT_BILLBOARD, billboarded->GetSceneNode());
  // A mesh below the billboard node. The object is still sent once, for its ordinary mesh, and the
  // billboard leads to a single warning.
  new orvane::scene::CMeshSceneNode(Mesh(Ground(2.0f)), billboard);
  Lantern({0, 0, 2});

  BeastJob job;
  // The submission needs a scene that has been begun, but no job: what was sent can be read from
  // the scene directly.
  job.beginScene(*mLights);
  mLevel.SubmitObjectToBake(job, mLevel.GetRoot(), 0, 1.0f);
  EXPECT_TRUE(mLevel.IsMeshSent());
  lt::SceneInfo scene;
  ASSERT_EQ(lt::InspectScene(job.getScene(), scene), ILB_ST_SUCCESS);
  std::vector<std::string> sent;
  for (const lt::InstanceInfo& instance : scene.instances) {
    // An instance named 12_UnderGroup3 loses its trailing digits, then everything up to the first
    // underscore, and leaves UnderGroup. Object names in this test must therefore not end in a
    // digit. The cast keeps isdigit defined for negative characters.
    std::string name(instance.name.begin(), instance.name.end());
    // "<id>_<name>" and the running number.
    while (!name.empty() && std::isdigit(static_cast<unsigned char>(name.back()))) name.pop_back();
    sent.push_back(name.substr(name.find('_') + 1));
  }
  // The order is part of the check: objects are visited in the order they were created, and
  // UnderGroup comes at its parent's place, ahead of CollideNode.
  EXPECT_EQ(sent, (std::vector<std::string>{"UnderGroup", "CollideNode", "Billboarded"}));
  EXPECT_EQ(scene.lights.size(), 1u);
  EXPECT_EQ(CountStarting(SLogEntry::KIND_WARNING, "Object to bake contains ESNT_BILLBOARD"), 1) << Entries();
}

TEST_F(BakeDriverTest, TexelScaleIsTheFactorTimesResolutionOverTheUVAreasRoot) {
  const struct {
    const char* resolution;
    float factor;
  } cases[] = {{"16", 1.0f}, {"3", 2.5f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.resolution);
    // Drops the object of the previous case, so that exactly one instance is found below.
    mLevel.ClearLevel();
    CLevelObject* object = BakeObject("Ground", Mesh(Ground(4.0f)), "group", "node", nullptr, c.resolution);
    std::vector<orvane::scene::ISceneNodePtr> nodes;
    // The measured UV area hangs on the mesh node, not on the level object, so the node has to be
    // found first.
    object->GetSceneNode()->collectNodesOfType(orvane::scene::ESNT_MESH, nodes);
    ASSERT_EQ(nodes.size(), 1u);
    const SCustomSceneNodeUD* data = SCustomSceneNodeUD::Of(nodes[0].get());
    ASSERT_NE(data, nullptr);
    BeastJob job;
    job.beginScene(*mLights);
    mLevel.SubmitObjectToBake(job, mLevel.GetRoot(), 0, c.factor);
    // The steps build on each other: the scene is closed before the job is made from it, and the
    // targets exist before instances are added to them. The job is never run, since the scales can
    // already be read from the targets.
    job.endScene();
    job.createJob((mDir.path() / "none.xml").string(), false, 1, *mLights);
    job.createTextureTargets(512, 512, true);
    job.addBakeInstances(1.0f);
    std::vector<lt::TargetInfo> targets;
    ASSERT_EQ(lt::InspectTargets(job.getJob(), targets), ILB_ST_SUCCESS);
    ASSERT_EQ(targets.size(), 1u);
    ASSERT_EQ(targets[0].bakeInstances.size(), 1u);
    // The ground's lightmap UVs cover the unit square: area 1.
    const float expected =
        c.factor * std::stof(c.resolution) * (1.0f / (std::sqrt(data->GetLightmapUVArea()) + 0.001f));
    EXPECT_NEAR(data->GetLightmapUVArea(), 1.0f, 1e-6f);
    // For a resolution of 16 and factor 1 this is 16 / 1.001, about 15.98; for 3 and 2.5 it is 7.5
    // / 1.001, about 7.49. The 0.001 in the divisor keeps a UV area of zero from dividing by zero.
    EXPECT_FLOAT_EQ(targets[0].bakeInstances[0].texelScale, expected);
  }
}

TEST_F(BakeDriverTest, ALodNodeSendsItsFirstLevelAndAllItsLevelsGetTheLightmap) {
  for (const int levels : {2, 1}) {
    SCOPED_TRACE(levels);
    mLevel.ClearLevel();
    const orvane::scene::ILodSelectorPtr selector(
        levels == 2 ? new orvane::scene::CRangeLodSelector(std::vector<float>{50.0f}, std::vector<float>{10.0f})
                    : new orvane::scene::CRangeLodSelector(std::vector<float>{}, std::vector<float>{}));
    // One range separates two levels and an empty list leaves a single one; this confirms it
    // before the meshes are filled in.
    ASSERT_EQ(selector->getLodCount(), static_cast<orvane::u32>(levels));
    boost::intrusive_ptr<orvane::scene::CLodMeshSceneNode> lod(new orvane::scene::CLodMeshSceneNode(
        selector, nullptr, -1, vector3df(0, 0, 0), orvane::core::quaternion(), vector3df(1, 1, 1)));
    std::vector<CMaterialPtr> materials(2);
    lod->getLodMeshes(0).push_back(Mesh(Ground(4.0f), &materials[0]));
    // With one level the second material stays null; the loop at the end looks only at as many
    // materials as there are levels.
    if (levels == 2) lod->getLodMeshes(1).push_back(Mesh(Ground(4.0f), &materials[1]));
    CLevelObject* object = mLevel.CreateObject(mLevel.GetRoot(), BakeTemplate());
    object->SetObjectName("Stairs", false, false);
    // Built by hand because BakeObject makes a plain mesh node; registering it afterwards is still
    // needed.
    object->SetSceneNode(lod.get());
    mLights->RegisterObject(object);
    Lantern({0, 0, 2});
    Bake();
    for (int level = 0; level < levels; ++level) {
      SCOPED_TRACE(level);
      EXPECT_TRUE(BakeData(materials[level])->GetLightMapSampler()) << Entries();
    }
    // The empty start counts errors of whatever text, so the bake must not have logged one.
    EXPECT_EQ(CountStarting(SLogEntry::KIND_ERROR, ""), 0) << Entries();
  }
}

TEST_F(BakeDriverTest, AllBakeObjectsHiddenBakesTheLightsAlone) {
  CMaterialPtr ground;
  // Hidden only after BakeObject has registered it, so the missing mesh is due to visibility and
  // not to missing data.
  BakeObject("Ground", Mesh(Ground(8.0f), &ground))->SetVisible(false, true);
  Lantern({0, 0, 2});
  std::string printed;
  Bake(false, 1.0f, &printed);
  EXPECT_TRUE(Logged(SLogEntry::KIND_WARNING, "Do not send mesh data to beast !!!")) << Entries();
  EXPECT_FALSE(mLevel.IsMeshSent());
  // The job ran.
  EXPECT_NE(printed.find("Job is completed."), std::string::npos) << printed;
  EXPECT_FALSE(BakeData(ground)->GetLightMapSampler());
}

TEST_F(BakeDriverTest, WithoutReadBackTheJobRunsAndNothingIsWrittenOrChanged) {
  CMaterialPtr ground;
  BakeObject("Ground", Mesh(Ground(8.0f), &ground));
  Lantern({0, 0, 2});
  std::string printed;
  // The first argument turns the read-back off. The printed line shows the job really ran, so the
  // missing files below aren't the result of a bake that stopped early.
  Bake(true, 1.0f, &printed);
  EXPECT_NE(printed.find("Job is completed."), std::string::npos) << printed;
  EXPECT_FALSE(fs::exists(Lightmap(0)));
  EXPECT_FALSE(BakeData(ground)->GetLightMapSampler());
  EXPECT_FALSE(IsUseLightmap(mDriver.get()));
  EXPECT_FALSE(fs::exists(mDir.path() / "textures" / "harbour_LightInfo.xml"));
}

TEST_F(BakeDriverTest, ThreePagesAreWrittenAndEachBufferPointsIntoItsOwn) {
  // Two squares of 40 texels would need 80 in a row, more than 64, so each has to open a page of
  // its own.
  mLights->SetLightmapDimension(64);
  std::vector<CMaterialPtr> materials(3);
  // Each a square of 40 texels: one to a page of 64.
  for (int i = 0; i < 3; ++i)
    BakeObject(("Crate" + std::to_string(i)).c_str(), Mesh(Ground(4.0f, 5.0f * i, 0.0f), &materials[i]), "group",
               "node", nullptr, "10");
  // Above the middle one of the squares, whose centres lie at x = 0, 5 and 10.
  Lantern({5, 0, 3});
  Bake();
  std::vector<std::string> names;
  for (int page = 0; page < 3; ++page) EXPECT_TRUE(fs::exists(Lightmap(page))) << page << Entries();
  EXPECT_FALSE(fs::exists(Lightmap(3)));
  for (const CMaterialPtr& material : materials) {
    const orvane::video::ITexturePtr texture = BakeData(material)->GetLightMapSampler();
    ASSERT_TRUE(texture);
    names.emplace_back(texture->getName());
    const orvane::core::vector4df so = BakeData(material)->GetLightmapScaleOffset();
    // A side of 4 units at 10 texels a unit is 40 texels, and 40 / 64 = 0.625 of the page.
    EXPECT_NEAR(so.X, 40.0f / 64.0f, 1e-5f);
    EXPECT_NEAR(so.Y, 40.0f / 64.0f, 1e-5f);
    EXPECT_GE(so.Z, 0.0f);
    EXPECT_GE(so.W, 0.0f);
    EXPECT_LE(so.X + so.Z, 1.0f + 1e-5f);
    EXPECT_LE(so.Y + so.W, 1.0f + 1e-5f);
  }
  // Which square lands on which page isn't part of the check, only that the three use three
  // different files.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"g0000_lm.tga", "g0001_lm.tga", "g0002_lm.tga"}));
}

TEST_F(BakeDriverTest, ASecondBakeReloadsTheLoadedLightmapFromTheNewFile) {
  CMaterialPtr ground;
  BakeObject("Ground", Mesh(Ground(8.0f), &ground));
  CLevelObject* lantern = Lantern({0, 0, 2});
  Bake();
  const orvane::video::ITexturePtr first = BakeData(ground)->GetLightMapSampler();
  ASSERT_TRUE(first) << Entries();
  lanthorn::test::STgaFile before;
  ASSERT_TRUE(before.Read(Lightmap(0)));
  // A quarter of the light. After the 1 / 2.2 power, lit texels fall to about 53 percent of their
  // stored value, so the two files are bound to differ.
  static_cast<CFloatProperty*>(lantern->GetTemplate()->FindProperty("Intensity", "Beast_BaseLight"))->SetValue(0.25f);
  Bake();
  lanthorn::test::STgaFile after;
  ASSERT_TRUE(after.Read(Lightmap(0)));
  EXPECT_NE(before.bytes, after.bytes);
  // The very same texture object, not just an equal one: its contents are replaced in place, so
  // whatever already holds it shows the new bake.
  EXPECT_EQ(BakeData(ground)->GetLightMapSampler(), first);
  EXPECT_EQ(mDriver->getTextureManager()->getTexture("g0000_lm.tga"), first);
}

TEST_F(BakeDriverTest, FailuresLeaveTheLevelAsItWas) {
  // Two ways to fail: a page size far over the layer's limit of 16384, and a job cancelled by the
  // observer the moment it starts.
  const struct {
    const char* name;
    int dimension;
    bool cancel;
  } cases[] = {{"a library error", 100000, false}, {"a cancelled job", 512, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mLevel.ClearLevel();
    // Otherwise messages of the previous case could satisfy the checks of this one.
    mLog.Clear();
    mLights->SetLightmapDimension(c.dimension);
    // Must be set before Bake, as the observer reads it when the run begins.
    gCancelRun = c.cancel;
    CMaterialPtr ground;
    BakeObject("Ground", Mesh(Ground(8.0f), &ground));
    Lantern({0, 0, 2});
    std::string printed;
    Bake(false, 1.0f, &printed);
    // The two failures report in different places: the cancellation is printed to stdout, the
    // library error goes to the log as three entries.
    if (c.cancel) {
      EXPECT_NE(printed.find("User canceled rendering"), std::string::npos) << printed;
    } else {
      EXPECT_TRUE(Logged(SLogEntry::KIND_ERROR, "Beast API error ")) << Entries();
      EXPECT_TRUE(LoggedStarting(SLogEntry::KIND_ERROR, "Error: ")) << Entries();
      EXPECT_TRUE(LoggedStarting(SLogEntry::KIND_ERROR, "Info: ")) << Entries();
    }
    EXPECT_FALSE(fs::exists(Lightmap(0)));
    EXPECT_FALSE(BakeData(ground)->GetLightMapSampler());
    EXPECT_FALSE(IsUseLightmap(mDriver.get()));
    EXPECT_TRUE(mLights->GetRegistry().empty() || mLights->GetRegistry().find("Ground")->second.outOfDate);
  }
}

TEST_F(BakeDriverTest, AnExportFolderOutsideTheSolutionStopsTheBakeBeforeAnyWork) {
  CMaterialPtr ground;
  BakeObject("Ground", Mesh(Ground(8.0f), &ground));
  Lantern({0, 0, 2});
  // The relative name lands in the temporary folder, which is the working directory. From there
  // ../outside is a sibling of that folder.
  lanthorn::test::WriteAll("outside_LightBuilder.xml",
                           "<?xml version=\"1.0\"?>\n<attributes>\n\t<string name=\"LightmapExportDir\" "
                           "value=\"../outside\" />\n</attributes>\n");
  mLights->LoadSettings("outside_LightBuilder.xml");
  // Checks the setup: the outside path has to be accepted as a setting first, so that it is the
  // bake that refuses it.
  ASSERT_EQ(mLights->GetLightmapExportDir(), "../outside");
  std::string printed;
  Bake(false, 1.0f, &printed);
  // No job was made, let alone run.
  EXPECT_EQ(gRunJob, nullptr);
  EXPECT_EQ(printed.find("Job is completed."), std::string::npos) << printed;
  EXPECT_TRUE(LoggedStarting(SLogEntry::KIND_ERROR, "The lightmaps were not baked")) << Entries();
  // The folder isn't even created, so the path is checked before anything is made on disk.
  EXPECT_FALSE(fs::exists(mDir.path().parent_path() / "outside"));
  EXPECT_FALSE(BakeData(ground)->GetLightMapSampler());
}

TEST_F(BakeDriverTest, BadInputFinishesWithWarnings) {
  // A bake object without lightmap data, a light of an unknown type, two
  // objects of one name.
  CMaterialPtr first, second, bare;
  CLevelObject* crate = BakeObject("Crate", Mesh(Ground(2.0f, -2.0f, 0.0f), &first));
  CLevelObject* twin = BakeObject("Crate", Mesh(Ground(2.0f, 2.0f, 0.0f), &second));
  // Objects are recorded by their display name, which holds the id.
  twin->SetId(crate->GetId());
  ASSERT_EQ(twin->GetName(), crate->GetName());
  // Deliberately not passed to RegisterObject, so its mesh node has no measured data when the bake
  // reaches it.
  CLevelObject* unmeasured = mLevel.CreateObject(mLevel.GetRoot(), BakeTemplate());
  unmeasured->SetObjectName("Unmeasured", false, false);
  orvane::scene::ISceneNodePtr root(new orvane::scene::CEmptySceneNode());
  new orvane::scene::CMeshSceneNode(Mesh(Ground(2.0f), &bare), root.get());
  unmeasured->SetSceneNode(root.get());
  // A lantern with a type number and none of the other light properties. The proper one below
  // still has to light the scene.
  Lantern({0, 0, 2}, {{"Light", "LightType", "int", "9"}});
  Lantern({0, 0, 2});
  Bake();
  // The two good objects are baked in spite of their shared name and the faulty neighbours.
  EXPECT_TRUE(BakeData(first)->GetLightMapSampler()) << Entries();
  EXPECT_TRUE(BakeData(second)->GetLightMapSampler());
  EXPECT_FALSE(BakeData(bare)->GetLightMapSampler());
  EXPECT_TRUE(LoggedContaining(SLogEntry::KIND_WARNING, "Unmeasured")) << Entries();
  // Looks for one warning that holds the id twice along with the name, which means it names both
  // objects and not just one.
  bool namedBoth = false;
  const std::string id = std::to_string(crate->GetId());
  for (const SLogEntry* entry : mLog.GetEntries()) {
    const std::string text = entry->m_text.utf8_string();
    const size_t at = text.find(id);
    // The second search starts behind the first hit so that the same digits aren't counted twice.
    // The check against npos comes first, because adding to npos would wrap round to the start of
    // the text.
    namedBoth = namedBoth || (entry->m_kind == SLogEntry::KIND_WARNING && at != std::string::npos &&
                              text.find(id, at + id.size()) != std::string::npos &&
                              text.find("Crate") != std::string::npos);
  }
  EXPECT_TRUE(namedBoth) << Entries();
  EXPECT_TRUE(fs::exists(mDir.path() / "textures" / "harbour_LightInfo.xml"));
}

TEST_F(BakeDriverTest, ALightmapFileThatCannotBeLoadedSkipsItsNodeOnly) {
  CMaterialPtr ground;
  BakeObject("Ground", Mesh(Ground(8.0f), &ground));
  // Goes through the steps of a bake by hand so that the read-back can be left out between the run
  // and the assignment.
  BeastJob job;
  job.beginScene(*mLights);
  mLevel.SubmitObjectToBake(job, mLevel.GetRoot(), 0, 1.0f);
  job.endScene();
  job.createJob((mDir.path() / "none.xml").string(), false, 1, *mLights);
  job.createTextureTargets(512, 512, true);
  // Needed in this test, unlike the texel scale one, because the job is really run.
  job.addPassesToTargets();
  job.addBakeInstances(1.0f);
  testing::internal::CaptureStdout();
  ASSERT_TRUE(job.run());
  testing::internal::GetCapturedStdout();
  // Nothing read back: the file the assignment wants is missing.
  mLevel.AssignBakedLightmaps(job, mLevel.GetRoot(), {"g%04d_lm.tga"}, 0, 1);
  EXPECT_FALSE(BakeData(ground)->GetLightMapSampler());
  EXPECT_TRUE(LoggedContaining(SLogEntry::KIND_ERROR, "g0000_lm.tga cannot be loaded")) << Entries();
}

// ---- the live preview ----

class LightPreviewTest : public BakeDriverTest {
 protected:
  // The preview is started from this camera, so its transform and view are computed before any
  // test hands it over.
  LightPreviewTest() {
    mCamera.updateAbsoluteTransformation();
    mCamera.updateViewAndFrustum();
  }
  // A second scene in the preview's manager, for lights and a camera that
  // the preview renderer reports changed.
  ILBSceneHandle Changes(BeastJob& job) {
    // Made once and then reused, since a test may queue several changes. The scene belongs to the
    // manager of the job it was made with, so a test that starts a second job must set mChanges
    // back to null first.
    if (mChanges == nullptr) {
      EXPECT_EQ(ILBBeginScene(job.getManager(), u"Changes", &mChanges), ILB_ST_SUCCESS);
    }
    return mChanges;
  }
  ILBLightHandle ChangedLight(BeastJob& job, const std::u16string& name, float intensity) {
    // Rows of four with the translation in the last column, so the light stands at (4, 5, 6). The
    // lantern is expected to move there.
    const ILBMatrix4x4 at{{1, 0, 0, 4, 0, 1, 0, 5, 0, 0, 1, 6, 0, 0, 0, 1}};
    const ILBLinearRGB colour{0.5f, 0.25f, 1.0f};
    ILBLightHandle light = nullptr;
    EXPECT_EQ(ILBCreatePointLight(Changes(job), name.c_str(), &at, &colour, &light), ILB_ST_SUCCESS);
    EXPECT_EQ(ILBSetLightIntensity(light, intensity), ILB_ST_SUCCESS);
    return light;
  }

  orvane::scene::CCameraSceneNode mCamera{-1, {1.0f, 2.0f, 3.0f}, {0.0f, 0.0f, 0.0f}};
  ILBSceneHandle mChanges = nullptr;
};

TEST_F(LightPreviewTest, LightUpdatesGoToTheirObjectsTheSkyAndTheAmbientSettings) {
  BakeObject("Ground", Mesh(Ground(8.0f)));
  CLevelObject* lantern = Lantern({0, 0, 2});
  // A fixed id, so the update named Beast_PointLight.17 can find this lantern.
  lantern->SetId(17);
  // The ground was created first, so it is the front child. Its id exists but belongs to something
  // that isn't a light.
  CLevelObject* ground = mLevel.GetRoot()->GetChildren().front();
  const std::string groundId = std::to_string(ground->GetId());
  BeastJob* job = mLevel.StartLightPreview(&mCamera);
  ASSERT_NE(job, nullptr) << Entries();
  // The first three updates have a target. The other four must be turned down, and carry 9 so that
  // a value written to the wrong place would show in the checks.
  const struct {
    std::u16string name;
    float intensity;
  } updates[] = {
      {u"Beast_PointLight.17", 3.5f},
      {u"Beast_SkyLight.2147418112", 0.75f},
      {u"Beast_AmbientLight.2147418113", 0.5f},
      {u"Lantern", 9.0f},
      {u"Beast_PointLight.17x", 9.0f},
      {u"Beast_PointLight.99", 9.0f},
      {u"Beast_PointLight." + std::u16string(groundId.begin(), groundId.end()), 9.0f},
  };
  for (const auto& u : updates)
    ASSERT_EQ(lt::QueueLightUpdate(job->getJob(), ChangedLight(*job, u.name, u.intensity)), ILB_ST_SUCCESS);
  mLevel.ApplyLightPreview(job, false, &mCamera);
  delete job;

  // Still 3.5 although four later updates carried 9, the one for 17x among them.
  EXPECT_FLOAT_EQ(Intensity(lantern), 3.5f);
  EXPECT_EQ(lantern->GetPosition(), vector3df(4, 5, 6));
  // The three outputs are used for both calls, so each intensity is checked before the next call
  // overwrites it.
  float intensity = 0, direct = 0, indirect = 0;
  mLights->GetSkyIntensity(intensity, direct, indirect);
  EXPECT_FLOAT_EQ(intensity, 0.75f);
  EXPECT_EQ(mLights->GetSkyColor(), MakeOpaqueColor(0.5f, 0.25f, 1.0f));
  mLights->GetAmbientIntensity(intensity, direct, indirect);
  EXPECT_FLOAT_EQ(intensity, 0.5f);
  EXPECT_EQ(mLights->GetAmbientColor(), MakeOpaqueColor(0.5f, 0.25f, 1.0f));
  // One message for each queued update, including the four that find no target.
  EXPECT_EQ(Count(SLogEntry::KIND_MESSAGE, "Light Modified."), 7) << Entries();
  EXPECT_TRUE(Logged(SLogEntry::KIND_WARNING, "Unknown light source was modified: Lantern")) << Entries();
  EXPECT_TRUE(Logged(SLogEntry::KIND_WARNING, "Unknown light id: 99")) << Entries();
  // The object exists, yet the update is refused with the same warning as a number nobody has.
  EXPECT_TRUE(Logged(SLogEntry::KIND_WARNING, "Unknown light id: " + std::to_string(ground->GetId())))
      << Entries();
  // "17x" is no id.
  EXPECT_TRUE(Logged(SLogEntry::KIND_WARNING, "Unknown light source was modified: Beast_PointLight.17x"))
      << Entries();
}

TEST_F(LightPreviewTest, ACameraUpdateMovesTheViewportCameraOnlyWithTheFlag) {
  BakeObject("Ground", Mesh(Ground(8.0f)));
  for (const bool follow : {false, true}) {
    SCOPED_TRACE(follow);
    // A fresh camera for each pass, so both start at the same place.
    orvane::scene::CCameraSceneNode camera(-1, {1.0f, 2.0f, 3.0f}, {0.0f, 0.0f, 0.0f});
    camera.updateAbsoluteTransformation();
    camera.updateViewAndFrustum();
    BeastJob* job = mLevel.StartLightPreview(&camera);
    ASSERT_NE(job, nullptr) << Entries();
    // The scene of the previous pass belonged to that job's manager, and the new job has its own.
    mChanges = nullptr;
    // At (7, 8, 9), turned 90 degrees about X: its -Z axis is +Y.
    const ILBMatrix4x4 transform{{1, 0, 0, 7, 0, 0, -1, 8, 0, 1, 0, 9, 0, 0, 0, 1}};
    ILBCameraHandle moved = nullptr;
    ASSERT_EQ(ILBCreatePerspectiveCamera(Changes(*job), u"Moved", &transform, &moved), ILB_ST_SUCCESS);
    ASSERT_EQ(lt::QueueCameraUpdate(job->getJob(), moved), ILB_ST_SUCCESS);
    mLevel.ApplyLightPreview(job, follow, &camera);
    // Released either way.
    EXPECT_FALSE(job->hasUpdate());
    delete job;
    if (follow) {
      EXPECT_EQ(camera.getPosition(), vector3df(7, 8, 9));
      // The third column of the matrix is (0, -1, 0), so the view along -Z is +Y. The target is
      // set 100 units ahead of the camera: 8 + 100 = 108.
      EXPECT_EQ(camera.getTarget(), vector3df(7, 108, 9));
    } else {
      EXPECT_EQ(camera.getPosition(), vector3df(1, 2, 3));
      EXPECT_EQ(camera.getTarget(), vector3df(0, 0, 0));
    }
  }
}

TEST_F(LightPreviewTest, DiscardingReleasesTheUpdatesAndLeavesTheLevelUntouched) {
  BakeObject("Ground", Mesh(Ground(8.0f)));
  CLevelObject* lantern = Lantern({0, 0, 2});
  lantern->SetId(17);
  BeastJob* job = mLevel.StartLightPreview(&mCamera);
  ASSERT_NE(job, nullptr) << Entries();
  // Two updates, so that discarding has to go on past the first one.
  for (int i = 0; i < 2; ++i)
    ASSERT_EQ(lt::QueueLightUpdate(job->getJob(), ChangedLight(*job, u"Beast_PointLight.17", 3.5f)), ILB_ST_SUCCESS);
  // The job is handed over for good: the test neither uses nor deletes it afterwards, unlike after
  // ApplyLightPreview.
  mLevel.DiscardLightPreview(job);
  EXPECT_FLOAT_EQ(Intensity(lantern), 1.0f);
  EXPECT_EQ(lantern->GetPosition(), vector3df(0, 0, 2));
  EXPECT_EQ(Count(SLogEntry::KIND_MESSAGE, "Light Modified."), 0);
}

TEST_F(LightPreviewTest, ALibraryErrorReturnsNullAfterItsThreeWarnings) {
  mLights->SetLightmapDimension(100000);
  BakeObject("Ground", Mesh(Ground(8.0f)));
  // The preview also writes the error to stderr; it is captured to check the text there as well as
  // in the log.
  testing::internal::CaptureStderr();
  EXPECT_EQ(mLevel.StartLightPreview(&mCamera), nullptr);
  const std::string debug = testing::internal::GetCapturedStderr();
  EXPECT_NE(debug.find("Beast API error\nError: "), std::string::npos) << debug;
  // The same three texts as for a failed bake, but logged as warnings where the bake logs errors.
  EXPECT_TRUE(Logged(SLogEntry::KIND_WARNING, "Beast API error ")) << Entries();
  EXPECT_TRUE(LoggedStarting(SLogEntry::KIND_WARNING, "Error: ")) << Entries();
  EXPECT_TRUE(LoggedStarting(SLogEntry::KIND_WARNING, "Info: ")) << Entries();
}

// The light build dialog's "Build Lightmap" over the small level: the bake
// it starts is the real one.
class LightBuildBakeGui : public WithToolkit<BakeDriverTest> {
 protected:
  // Derives from the dialog to reach its controls, so the tests drive the real window as a user
  // would.
  class CBakeButton : public CLightBuildWindow {
   public:
    using CLightBuildWindow::CLightBuildWindow;
    // In wxWidgets SetValue sends a text event, which ChangeValue would not. The typed size thus
    // reaches the light builder at once, before the button is pressed.
    void TypeDimension(const char* text) { m_textCtrlMapSize->SetValue(text); }
    // Sends the click straight to the button's handler. ProcessEvent returns when the handling is
    // done, so the bake's results can be checked right after the call.
    void Press() {
      wxCommandEvent click(wxEVT_BUTTON, m_buttonBuildLightmap->GetId());
      click.SetEventObject(m_buttonBuildLightmap);
      m_buttonBuildLightmap->GetEventHandler()->ProcessEvent(click);
    }
  };

  void SetUp() override {
    // Skipping leaves before the dialog is made, so mDialog stays null; TearDown still runs and
    // checks for that.
    if (!CanShowWindows()) GTEST_SKIP() << "no display";
    BakeObject("Ground", Mesh(Ground(8.0f), &mGround));
    BakeObject("Crate", Mesh(Box({1, -0.5f, 0}, {2, 0.5f, 1})), "group", "node", nullptr, "4");
    Lantern({0, 0, 2});
    mDialog = new CBakeButton(nullptr, wxID_ANY);
  }
  void TearDown() override {
    // wxWidgets windows are closed with Destroy rather than delete, so that events still waiting
    // for them can be dealt with.
    if (mDialog != nullptr) mDialog->Destroy();
  }

  CMaterialPtr mGround;
  CBakeButton* mDialog = nullptr;
};

TEST_F(LightBuildBakeGui, BuildLightmapBakesTheLevelAtTheTypedSize) {
  mDialog->TypeDimension("256");
  testing::internal::CaptureStdout();
  mDialog->Press();
  testing::internal::GetCapturedStdout();
  lanthorn::test::STgaFile image;
  ASSERT_TRUE(image.Read(Lightmap(0))) << Entries();
  // The fixture had set 512, so 256 can only have come from the typed text.
  EXPECT_EQ(image.width, 256);
  EXPECT_EQ(image.height, 256);
  EXPECT_TRUE(BakeData(mGround)->GetLightMapSampler());
  EXPECT_TRUE(IsUseLightmap(mDriver.get()));
}

TEST_F(LightBuildBakeGui, ADimensionOverTheLayersLimitFailsTheBakeWithItsError) {
  mDialog->TypeDimension("20000");
  // The dialog passes the size on unchecked; the limit of 16384 is enforced further down, when the
  // bake runs.
  ASSERT_EQ(mLights->GetLightmapDimension(), 20000.0f);
  testing::internal::CaptureStdout();
  mDialog->Press();
  testing::internal::GetCapturedStdout();
  EXPECT_FALSE(fs::exists(Lightmap(0)));
  EXPECT_FALSE(BakeData(mGround)->GetLightMapSampler());
  // The layer's own message comes through to the log with the number and the allowed range in it.
  EXPECT_TRUE(LoggedContaining(SLogEntry::KIND_ERROR, "20000 is not 1 to 16384")) << Entries();
}

}  // namespace bake_driver_test
