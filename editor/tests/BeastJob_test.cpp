// The bake job against the real lightmapping layer: the library mesh and
// instance made of a node's bake buffers, the job's passes, targets and bake
// instances, the run and its console progress, the lightmaps read back into
// TGA files with their atlas placement, and the live preview's polling.
#include "LightBuilder/BeastJob.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LightBuilder/BakeMaterialData.h"
#include "LightBuilder/BeastException.h"
#include "LightBuilder/BeastLights.h"
#include "LightBuilder/BeastMaterialExport.h"
#include "LightBuilder/CustomSceneNodeUD.h"
#include "LightBuilder/LightBuilder.h"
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
#include "orvane/scene/CMeshBuffer.h"
#include "orvane/scene/CSimpleMesh.h"
#include "orvane/video/CNullDriver.h"
#include "orvane/video/CTextureManager.h"
#include "orvane/video/CVertexStreams.h"
#include "platform/files.h"
#include "testSupport.h"
#include "tgaFile.h"

namespace beast_job_test {

namespace fs = std::filesystem;
using orvane::video::CMaterialPtr;
namespace lt = platform::lightmapper_testing;

// Starts the engine for as long as the object lives. The fixture declares it as its first own
// member, so the engine is up before the device, driver and materials are made and stops after
// they are destroyed.
struct SEngineRunning {
  SEngineRunning() { orvane::startEngine(); }
  ~SEngineRunning() { orvane::stopEngine(); }
};

// One buffer's vertex data: three floats a position, normal, tangent or
// binormal, two a texture coordinate; empty lists are streams left out.
struct SBufferData {
  // Its length divided by 3 is the vertex count Buffer gives the streams and the index range,
  // unless the caller claims another count.
  std::vector<float> positions;
  std::vector<float> normals;
  // One list per texture set; set s goes to the attribute EVA_TEXCOORD0 + s, and the number of
  // lists decides how many sets the streams have.
  std::vector<std::vector<float>> uvSets;
  // Relative to this buffer's own first vertex; the job shifts them when it joins several buffers
  // into one mesh.
  std::vector<orvane::u16> indices;
  std::vector<float> tangents;
  std::vector<float> binormals;
};

// A grid of `columns` x `rows` vertices at z = 0 spaced by 1 (x along the
// columns), both texture sets its (x, y) over the grid's extent, and two
// triangles per cell.
SBufferData Grid(int columns, int rows) {
  // Needs at least two columns and two rows, because the texture coordinates divide by columns - 1
  // and rows - 1. Grid(10, 5) gives 50 vertices and 9 x 4 = 36 cells, so 72 triangles.
  SBufferData data;
  data.uvSets.resize(2);
  // Vertices go row by row, so vertex (x, y) has the index y * columns + x, which the index loop
  // below relies on.
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < columns; ++x) {
      data.positions.insert(data.positions.end(), {float(x), float(y), 0.0f});
      data.normals.insert(data.normals.end(), {0.0f, 0.0f, 1.0f});
      for (auto& set : data.uvSets)
        set.insert(set.end(), {float(x) / float(columns - 1), float(y) / float(rows - 1)});
    }
  for (int y = 0; y + 1 < rows; ++y)
    for (int x = 0; x + 1 < columns; ++x) {
      // Index of the cell's corner dx, dy. In a grid of 10 columns cell (0, 0) gives 0, 10, 11 and
      // 0, 11, 1; both triangles run clockwise seen from +Z, as Plane's do.
      const auto v = [&](int dx, int dy) { return static_cast<orvane::u16>((y + dy) * columns + x + dx); };
      data.indices.insert(data.indices.end(), {v(0, 0), v(0, 1), v(1, 1), v(0, 0), v(1, 1), v(1, 0)});
    }
  return data;
}

using STga = lanthorn::test::STgaFile;

// Holds what a bake needs without a window or graphics card: a null driver, an editor device, a
// light builder with sky and ambient off, and two renderers, one the bake recognises and one it
// leaves out. Helpers build meshes and node data whose lifetime the fixture owns, and read the
// library's scene back for the checks.
class BeastJobTest : public lanthorn::test::LevelObjectFixture {
 protected:
  BeastJobTest() : mDevice(1, mArgv) {
    mDevice.SetVideoDriver(mDriver);
    // The process's file system is never released; the driver's reference
    // must not be the one that frees it.
    GetEditorFileSystem()->grab();
    mDriver->getTextureManager()->setFileSystem(GetEditorFileSystem());
    mLights = std::make_unique<CLightBuilder>();
    // Only the lights a test adds shine.
    mLights->SetUseSky(false);
    mLights->SetUseAmbient(false);
    using namespace orvane::video;
    // This renderer carries the name the bake looks for, and its one parameter is the flag that
    // BakeMaterial sets to choose whether a buffer receives shadows.
    mRenderer = test::defineRenderer(mDriver.get(), kBeastClassicRenderer, nullptr, {{"Lightmapped", 1, 700}},
                                     {{"DoNotReceiveShadow", ESPT_CONSTANT, ESPVT_INT, 1}});
    // Any other name will do here: buffers with a material of this renderer stay out of the joined
    // mesh.
    mOtherRenderer = test::defineRenderer(mDriver.get(), "MTL_PLAIN", nullptr, {{"Plain", 1, 700}},
                                          {{"DiffuseColor", ESPT_CONSTANT, ESPVT_COLORF, 1}});
  }
  ~BeastJobTest() override {
    // The layer's workers would otherwise outlive the test, and a later
    // framework application's end would wait for them.
    lt::StopWorkers();
    // Gives back the reference NodeData took on each object.
    for (SCustomSceneNodeUD* data : mData) data->drop();
    mMeshes.clear();
    mLights.reset();
    // mDevice is declared before mDriver and so is destroyed after it; taking the driver away here
    // keeps the device's destructor from having one to work with.
    mDevice.SetVideoDriver(nullptr);
  }

  // The size is in bytes, not in elements, so callers multiply by 4 for floats and by 2 for 16-bit
  // indices.
  orvane::video::IBufferPtr MakeBuffer(orvane::u16 kind, const void* bytes, size_t size) {
    return lanthorn::test::MakeClientBuffer(mDriver.get(), kind, bytes, size);
  }

  // A triangle-list buffer of the data, each stream in a buffer of its own;
  // its streams claim `vertexCount` vertices (the positions' when 0).
  orvane::scene::CMeshBufferPtr Buffer(const SBufferData& data, orvane::u32 vertexCount = 0) {
    using namespace orvane::video;
    // Only the optional attributes go into the mask. Texture sets are asked for by count, and the
    // position entry is looked up below without having been asked for.
    orvane::u32 mask = 0;
    if (!data.normals.empty()) mask |= 1u << EVA_NORMAL;
    if (!data.tangents.empty()) mask |= 1u << EVA_TANGENT0;
    if (!data.binormals.empty()) mask |= 1u << EVA_BINORMAL0;
    CVertexStreamsPtr streams =
        CVertexStreams::createFromTexCoordCount(static_cast<orvane::u8>(data.uvSets.size()), mask);
    // Fills one attribute with a tightly packed float buffer: the stride is components * 4, so 12
    // bytes for a position and 8 for a texture coordinate. A failed ASSERT_NE returns from this
    // lambda only, which is why it must return nothing.
    const auto set = [&](orvane::u32 attribute, const std::vector<float>& values, orvane::u8 components) {
      SVertexStreamEntry* entry = streams->find(attribute);
      ASSERT_NE(entry, streams->end()) << attribute;
      streams->setStreamAt(
          entry, SVertexStream{MakeBuffer(EBK_VERTEX_DATA, values.data(), values.size() * 4), 0, EVAVT_FLOAT,
                               components, 0, static_cast<orvane::u16>(components * 4)});
    };
    // Without positions the entry stays in the layout but gets no buffer, which is the state the
    // \"no positions\" case needs.
    if (!data.positions.empty()) set(EVA_POSITION, data.positions, 3);
    if (!data.normals.empty()) set(EVA_NORMAL, data.normals, 3);
    if (!data.tangents.empty()) set(EVA_TANGENT0, data.tangents, 3);
    if (!data.binormals.empty()) set(EVA_BINORMAL0, data.binormals, 3);
    for (size_t s = 0; s < data.uvSets.size(); ++s) set(EVA_TEXCOORD0 + orvane::u32(s), data.uvSets[s], 2);
    // The index range below keeps this true count even when the streams claim more. A 2 x 2 grid
    // with vertexCount 400 has streams that claim 400 vertices over buffers of 4.
    const orvane::u32 held = static_cast<orvane::u32>(data.positions.size() / 3);
    streams->setVertexCount(vertexCount != 0 ? vertexCount : held);
    const IBufferPtr indices = MakeBuffer(EBK_INDEX_DATA, data.indices.data(), data.indices.size() * 2);
    return new orvane::scene::CMeshBuffer(
        streams, CPrimitiveStream(indices, 0, static_cast<orvane::u32>(data.indices.size()), 0, held,
                                  EIT_16BIT, EPT_TRIANGLES));
  }

  // A material the bake accepts. Each call allocates a new one, so two buffers made with separate
  // calls have separate materials.
  CMaterialPtr BakeMaterial(bool receivesShadows = true) {
    CMaterialPtr material = orvane::video::CMaterial::allocate(mRenderer, "mb");
    // The user data must be attached before the next line, which reaches the wrapper and its
    // parameter ids through it.
    material->setUserData(new vrel::SMaterialUserData(material));
    SBeastClassicMaterialWrapper& wrapper = *vrel::SMaterialUserData::Of(material.get())->GetWrapper();
    // The stored flag is the opposite of the argument: 0 lets the buffer receive shadows, 1
    // forbids it. The cast to s32 matches the parameter's declared integer type.
    EXPECT_TRUE(material->setParameter(wrapper.ids[SBeastClassicMaterialWrapper::DoNotReceiveShadow], 0,
                                       orvane::s32(receivesShadows ? 0 : 1)));
    return material;
  }
  // Only for materials made by BakeMaterial, since it follows the user data attached there without
  // a null check.
  static SBeastClassicMaterialWrapper& WrapperOf(const CMaterialPtr& material) {
    return *vrel::SMaterialUserData::Of(material.get())->GetWrapper();
  }

  // A mesh of the buffers, each with its material (a bake material when
  // none is given).
  orvane::scene::IMesh& Mesh(
      const std::vector<std::pair<orvane::scene::CMeshBufferPtr, CMaterialPtr>>& buffers) {
    // The fixture's list keeps a reference, so the returned mesh stays valid until the fixture is
    // destroyed and can be passed on directly.
    boost::intrusive_ptr<orvane::scene::CSimpleMesh> mesh(new orvane::scene::CSimpleMesh(0));
    for (const auto& [buffer, material] : buffers)
      mesh->addMeshBuffer(buffer, material ? material : BakeMaterial(), nullptr);
    mMeshes.push_back(mesh);
    return *mesh;
  }
  // The grab makes the fixture the holder of one reference until its destructor drops it. The data
  // therefore outlives a job declared in a test's body, and a reference count of 1 means that
  // nobody else holds it.
  SCustomSceneNodeUD* NodeData() {
    auto* data = new SCustomSceneNodeUD();
    data->grab();
    mData.push_back(data);
    return data;
  }

  // A snapshot of the library's scene at the time of the call. If the inspection fails, the test
  // is marked failed but goes on with what the library left in the result.
  lt::SceneInfo Scene(const BeastJob& job) const {
    lt::SceneInfo info;
    EXPECT_EQ(lt::InspectScene(job.getScene(), info), ILB_ST_SUCCESS);
    return info;
  }
  // Points into the snapshot passed in, so that must be a named object that outlives the pointer.
  // Null when no mesh has the name.
  static const lt::MeshInfo* FindMesh(const lt::SceneInfo& info, const std::u16string& name) {
    for (const auto& mesh : info.meshes)
      if (mesh.name == name) return &mesh;
    return nullptr;
  }
  static const lt::InstanceInfo* FindInstance(const lt::SceneInfo& info, const std::u16string& name) {
    for (const auto& instance : info.instances)
      if (instance.name == name) return &instance;
    return nullptr;
  }
  // The running number the next mesh gets, read from a probe mesh.
  int NextMeshNumber(BeastJob& job) {
    // The test cannot know where the numbering stands, so it adds a mesh and reads the number off
    // its name: substr(5) cuts \"Probe\", and \"Probe7\" gives 8. The probe stays in the scene, so
    // tests that use this look up meshes by name rather than by position.
    SCustomSceneNodeUD* data = NodeData();
    job.addMeshInstance(mDriver.get(), "Probe", data, Mesh({{Buffer(Grid(2, 2)), nullptr}}), {}, 1.0f);
    return std::stoi(std::wstring(data->GetInstanceName().substr(5))) + 1;
  }

  // Ends the scene and bakes it into one atlased target of that size with
  // the configuration file given; what the run prints goes to `printed`,
  // not to the test's output.
  bool Bake(BeastJob& job, const fs::path& config, int width, int height, bool ambientOcclusion = false,
            std::string* printed = nullptr) {
    // The order matters: the job is made of the ended scene, and the targets must exist before
    // passes and bake instances are added to them. A bake instance without a target makes
    // addBakeInstances throw.
    job.endScene();
    // With a pass count of 1 there is one illumination target, plus one for ambient occlusion when
    // that is asked for.
    job.createJob(config.string(), ambientOcclusion, 1, *mLights);
    job.createTextureTargets(width, height, true);
    job.addPassesToTargets();
    job.addBakeInstances(1.0f);
    // Only the run itself is captured. The capture has to be ended before anything is reported, or
    // the failure text would land in it too.
    testing::internal::CaptureStdout();
    const bool succeeded = job.run();
    const std::string output = testing::internal::GetCapturedStdout();
    if (printed != nullptr) *printed = output;
    return succeeded;
  }
  // A white point light of falloff (1/d)^2 without shadows.
  static std::unique_ptr<BeastJob::PointLight> FalloffLight(BeastJob& job,
                                                            const orvane::core::vector3df& position) {
    // The position is in world units. The squared falloff is what PlaneIrradiance assumes, so the
    // two must change together. The caller holds the light while the job bakes.
    auto light =
        std::make_unique<BeastJob::PointLight>(job, 1, orvane::video::SColor(255, 255, 255, 255), position);
    light->setExponentFalloff(0.0f, 2.0f, false);
    light->setCastShadows(false);
    return light;
  }

  // Members are built from here downwards and destroyed from the bottom up, so this one stands
  // above all that uses the engine.
  SEngineRunning mEngine;
  // Eight letters and the terminator. It is a writable array because argv holds pointers to
  // non-const characters.
  char mArg0[9] = "lanthorn";
  // Ends with a null pointer, as the argument list of main does.
  char* mArgv[2] = {mArg0, nullptr};
  CMainOrvaneDevice mDevice;
  orvane::video::CNullDriverPtr mDriver{new orvane::video::CNullDriver(nullptr)};
  std::unique_ptr<CLightBuilder> mLights;
  orvane::video::CMaterialRendererPtr mRenderer;
  orvane::video::CMaterialRendererPtr mOtherRenderer;
  // Keeps the meshes of a test alive; Mesh hands out plain references to them.
  std::vector<boost::intrusive_ptr<orvane::scene::CSimpleMesh>> mMeshes;
  // Raw pointers, each worth one reference that the destructor drops.
  std::vector<SCustomSceneNodeUD*> mData;
  lanthorn::test::ScopedTempDir mDir{"lanthorn-beast-job"};
};

// The render stats of an instance whose buffers all receive shadows. When one does not, only the
// cast and the occlude-and-bounce bits remain.
constexpr uint32_t kAllStats = ILB_RS_RECEIVE_SHADOWS_1 | ILB_RS_RECEIVE_SHADOWS_2 |
                               ILB_RS_RECEIVE_SHADOWS_3 | ILB_RS_CAST_SHADOWS | ILB_RS_RECEIVE_SHADOWS_4 |
                               ILB_RS_OCCLUDE_AND_BOUNCE;

TEST_F(BeastJobTest, ConstructorMakesAManagerWhoseSceneStandsZUpWithTheGlobalLights) {
  // Turns the sky back on, which the fixture switched off, and leaves ambient off. The single
  // light found below must then be the sky light that beginScene added.
  mLights->SetUseSky(true);
  mLights->SetUseAmbient(false);
  BeastJob job;
  ASSERT_NE(job.getManager(), nullptr);
  job.beginScene(*mLights);
  const lt::SceneInfo info = Scene(job);
  EXPECT_EQ(info.name, u"Scene");
  EXPECT_EQ(info.upVector, ILB_UP_POS_Z);
  ASSERT_EQ(info.lights.size(), 1u);
  EXPECT_EQ(info.lights[0].type, ILB_LT_SKY);
  // A fresh job has no update pending and asks the library for none.
  EXPECT_EQ(job.takeUpdate(), nullptr);
}

// The library is set up in its own order: the string encoding (2) before
// each log routing and before the manager, errors and information routed
// without a file, the manager over "beast/temp/", the library's binaries in
// the application's folder, the cache cleared. A fresh job has no update
// pending: taking one gives none without asking the library.
TEST_F(BeastJobTest, ConstructorSetsTheLibraryUpInItsOrder) {
  // Recording has to start before the job is made, because the calls of interest happen in its
  // constructor.
  lt::RecordCalls(true);
  BeastJob job;
  std::vector<std::string> calls = lt::TakeRecordedCalls();
  // Stops the test here on a wrong count, since calls[6] is read next.
  ASSERT_EQ(calls.size(), 8u) << testing::PrintToString(calls);
  // The binaries' path differs from machine to machine. It is cut off the sixth call after the
  // first and checked apart, and the entry is reduced to the bare call name so the whole list can
  // be compared.
  const std::string path = calls[6].substr(std::string("ILBSetBeastPath ").size());
  calls[6] = "ILBSetBeastPath";
  EXPECT_EQ(calls, (std::vector<std::string>{"ILBSetStringEncodingImp 2", "ILBSetLogTargetImp 0 2 (no file)",
                                             "ILBSetStringEncodingImp 2", "ILBSetLogTargetImp 1 4 (no file)",
                                             "ILBSetStringEncodingImp 2", "ILBCreateManagerImp 5 beast/temp/ 1",
                                             "ILBSetBeastPath", "ILBClearCache"}));
  const fs::path folder(platform::files::GetExecutableFolder());
  EXPECT_EQ(fs::path(path), (folder / "beast" / "bin").lexically_normal());
  // Normalised: no empty, "." or ".." part.
  EXPECT_EQ(path.find("//"), std::string::npos) << path;
  EXPECT_EQ(path.find("/./"), std::string::npos) << path;
  EXPECT_EQ(path.find("/../"), std::string::npos) << path;
  EXPECT_EQ(path.substr(path.size() - std::string("/beast/bin").size()), "/beast/bin") << path;

  EXPECT_EQ(job.takeUpdate(), nullptr);
  // Taking the recorded calls also empties the list, so only a call made by takeUpdate could show
  // up here.
  EXPECT_TRUE(lt::TakeRecordedCalls().empty());
  // The recording belongs to the library layer and not to this job, so it is switched off for the
  // tests that follow.
  lt::RecordCalls(false);
}

TEST_F(BeastJobTest, MeshJoinsItsBakeBuffersUnderTheObjectNameAndRunningNumber) {
  BeastJob job;
  job.beginScene(*mLights);
  // Read before the mesh under test is added, so \"Door\" gets exactly this number and the second
  // \"Door\" the one after it.
  const int number = NextMeshNumber(job);
  SBufferData first = Grid(10, 10);  // 100 vertices
  SBufferData second = Grid(10, 5);  // 50
  const CMaterialPtr firstMaterial = BakeMaterial(), secondMaterial = BakeMaterial();
  const CMaterialPtr other = orvane::video::CMaterial::allocate(mOtherRenderer, "plain");
  orvane::core::matrix4 absolute;
  absolute.setTranslation({5.0f, 6.0f, 7.0f});
  SCustomSceneNodeUD* data = NodeData();
  // The buffer of the other renderer stands between the two bake buffers. Leaving it out must not
  // shift anything: the mesh has 100 + 50 vertices, not 159, and the third buffer's indices start
  // at 100.
  job.addMeshInstance(
      mDriver.get(), "Door", data,
      Mesh({{Buffer(first), firstMaterial}, {Buffer(Grid(3, 3)), other}, {Buffer(second), secondMaterial}}),
      absolute, 2.0f);
  SCustomSceneNodeUD* nextData = NodeData();
  job.addMeshInstance(mDriver.get(), "Door", nextData, Mesh({{Buffer(Grid(2, 2)), nullptr}}), {}, 1.0f);

  const std::u16string name = u"Door" + ToBeastString(std::to_string(number));
  EXPECT_EQ(data->GetInstanceName(), L"Door" + std::to_wstring(number));
  // Both nodes have the same object name; the running number alone keeps their library names
  // apart.
  EXPECT_EQ(nextData->GetInstanceName(), L"Door" + std::to_wstring(number + 1));
  const lt::SceneInfo info = Scene(job);
  const lt::MeshInfo* mesh = FindMesh(info, name);
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->vertexCount, 150);
  // A 10 x 10 grid has 9 x 9 = 81 cells and a 10 x 5 grid has 9 x 4 = 36, with two triangles each:
  // 162 + 72 = 234.
  EXPECT_EQ(mesh->triangleCount, 81 * 2 + 36 * 2);
  EXPECT_EQ(mesh->uvLayers, (std::vector<std::u16string>{u"uv0", u"uv1"}));
  // One group per bake buffer in buffer order, named after the buffer's library material; the
  // plain buffer leaves no group.
  EXPECT_EQ(mesh->materialGroups,
            (std::vector<std::u16string>{ToBeastString(WrapperOf(firstMaterial).libraryMaterialName),
                                         ToBeastString(WrapperOf(secondMaterial).libraryMaterialName)}));
  EXPECT_FALSE(mesh->hasTangents);
  const lt::InstanceInfo* instance = FindInstance(info, name);
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(instance->mesh, name);
  // The translation stands in the fourth column of the library's rows.
  EXPECT_EQ(instance->transform.m[3], 5.0f);
  EXPECT_EQ(instance->transform.m[7], 6.0f);
  EXPECT_EQ(instance->transform.m[11], 7.0f);
  EXPECT_EQ(instance->transform.m[12], 0.0f);
  // The second buffer's first triangle names its vertices 0, 10 and 11,
  // after the first buffer's 100.
  ASSERT_EQ(instance->triangleCount, mesh->triangleCount);
  // Skips the first buffer's 81 * 2 triangles at three indices each, 486 in all.
  const uint32_t* secondFirst = instance->indices + 81 * 2 * 3;
  EXPECT_EQ(secondFirst[0], 100u);
  EXPECT_EQ(secondFirst[1], 110u);
  EXPECT_EQ(secondFirst[2], 111u);
  // Vertex 100 is the second buffer's first, moved by the instance.
  EXPECT_EQ(instance->positions[100 * 3 + 0], 5.0f);
  EXPECT_EQ(instance->positions[100 * 3 + 2], 7.0f);
  // A buffer of another renderer counts against receiving shadows.
  EXPECT_EQ(instance->renderStats, ILB_RS_CAST_SHADOWS | ILB_RS_OCCLUDE_AND_BOUNCE);
}

TEST_F(BeastJobTest, ShadowReceivingFollowsTheBuffersAndAMixedMeshWarnsOnce) {
  // What remains when at least one buffer must not receive shadows: the instance still casts them
  // and still takes part in occlusion and bounces.
  const uint32_t notReceiving = ILB_RS_CAST_SHADOWS | ILB_RS_OCCLUDE_AND_BOUNCE;
  const struct {
    const char* name;
    bool first, second;
    uint32_t stats;
    int warnings;
  } cases[] = {
      {"both receive", true, true, beast_job_test::kAllStats, 0},
      {"neither receives", false, false, notReceiving, 0},
      {"mixed", true, false, notReceiving, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case counts its own warnings, so those of the case before must go.
    mLog.Clear();
    BeastJob job;
    job.beginScene(*mLights);
    SCustomSceneNodeUD* data = NodeData();
    job.addMeshInstance(
        mDriver.get(), "Wall", data,
        Mesh({{Buffer(Grid(2, 2)), BakeMaterial(c.first)}, {Buffer(Grid(2, 2)), BakeMaterial(c.second)}}), {},
        1.0f);
    const std::string instance = wxString(data->GetInstanceName()).utf8_string();
    const lt::SceneInfo info = Scene(job);
    const lt::InstanceInfo* found = FindInstance(info, ToBeastString(data->GetInstanceName()));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->renderStats, c.stats);
    // Looks for the full text with the instance's name, so a warning about another mesh would not
    // count.
    EXPECT_EQ(Count(SLogEntry::KIND_WARNING,
                    wxString::FromUTF8(
                        "[BeastJob::addMeshInstance] " + instance +
                        " DoNotReceiveShadow flag must be the same for all mesh buffers of one mesh")),
              c.warnings);
  }
}

TEST_F(BeastJobTest, UVLayersHoldOnePairPerVertexAndTangentsGoOverOnlyFromEveryBuffer) {
  BeastJob job;
  job.beginScene(*mLights);
  SBufferData one = Grid(2, 2);
  // The joined mesh still gets uv1 for such a buffer, filled from its only set, so both layers
  // cover all vertices.
  one.uvSets.resize(1);  // a single set is its own lightmap UVs
  SBufferData two = Grid(3, 3);
  SBufferData tangents = Grid(2, 2);
  // Three floats for each of the grid's 4 vertices, the same count the binormals get.
  tangents.tangents.assign(4 * 3, 1.0f);
  tangents.binormals.assign(4 * 3, 0.5f);

  SCustomSceneNodeUD* mixed = NodeData();
  // 4 vertices with one texture set, then 9 with two. Both layers need 13 pairs, so the first
  // buffer has to supply uv1 as well.
  job.addMeshInstance(mDriver.get(), "Mixed", mixed, Mesh({{Buffer(one), nullptr}, {Buffer(two), nullptr}}),
                      {}, 1.0f);
  SCustomSceneNodeUD* partial = NodeData();
  // The second buffer has no tangents. As the library takes them for a whole mesh, the first
  // buffer's are left out too.
  job.addMeshInstance(mDriver.get(), "Partial", partial,
                      Mesh({{Buffer(tangents), nullptr}, {Buffer(one), nullptr}}), {}, 1.0f);
  SCustomSceneNodeUD* full = NodeData();
  job.addMeshInstance(mDriver.get(), "Full", full,
                      Mesh({{Buffer(tangents), nullptr}, {Buffer(tangents), nullptr}}), {}, 1.0f);
  SCustomSceneNodeUD* single = NodeData();
  job.addMeshInstance(mDriver.get(), "Single", single, Mesh({{Buffer(one), nullptr}}), {}, 1.0f);

  const lt::SceneInfo info = Scene(job);
  const auto mesh = [&](SCustomSceneNodeUD* data) {
    return FindMesh(info, ToBeastString(data->GetInstanceName()));
  };
  // A missing mesh is a null pointer, and the checks below follow these pointers.
  ASSERT_TRUE(mesh(mixed) && mesh(partial) && mesh(full) && mesh(single));
  // The library took the layers: each is as long as the mesh's vertices.
  EXPECT_EQ(mesh(mixed)->vertexCount, 13);
  EXPECT_EQ(mesh(mixed)->uvLayers, (std::vector<std::u16string>{u"uv0", u"uv1"}));
  EXPECT_EQ(mesh(single)->uvLayers, (std::vector<std::u16string>{u"uv0", u"uv1"}));
  EXPECT_FALSE(mesh(partial)->hasTangents);
  EXPECT_TRUE(mesh(full)->hasTangents);
}

TEST_F(BeastJobTest, BadBuffersFailInTheLibraryWithTheInstanceLogged) {
  SBufferData noUVs = Grid(2, 2);
  noUVs.uvSets.clear();
  SBufferData pastEnd = Grid(2, 2);
  // The grid has vertices 0 to 3, so 9 points past the end.
  pastEnd.indices[2] = 9;
  SBufferData uneven = Grid(2, 2);
  uneven.tangents.assign(4 * 3, 1.0f);
  // Three vertices' worth of binormals against four of tangents.
  uneven.binormals.assign(3 * 3, 1.0f);
  SBufferData noPositions = Grid(2, 2);
  noPositions.positions.clear();
  SBufferData degenerate = Grid(2, 2);
  // Each triangle names one vertex three times and so has no area. This data is kept out of the
  // failing cases and used after them.
  degenerate.indices = {0, 0, 0, 1, 1, 1};
  const struct {
    const char* name;
    SBufferData data;
    orvane::u32 vertexCount;
  } cases[] = {
      {"no positions", noPositions, 0},
      {"no texture coordinates", noUVs, 0},
      {"an index past the vertices", pastEnd, 0},
      {"tangents and binormals of different lengths", uneven, 0},
      {"streams shorter than the vertex count", Grid(2, 2), 400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mLog.Clear();
    // A job and scene of its own for each case, so a mesh that failed halfway cannot influence the
    // next one.
    BeastJob job;
    job.beginScene(*mLights);
    SCustomSceneNodeUD* data = NodeData();
    // Built outside the expectation, so only an exception from addMeshInstance itself can satisfy
    // it.
    orvane::scene::IMesh& mesh = Mesh({{Buffer(c.data, c.vertexCount), nullptr}});
    EXPECT_THROW(job.addMeshInstance(mDriver.get(), "Bad", data, mesh, {}, 1.0f), bex::Exception);
    const auto& entries = mLog.GetEntries();
    // Other entries may come before the four that matter, so the count is a minimum and the checks
    // run from the end. The assert also keeps the subtraction below from wrapping around.
    ASSERT_GE(entries.size(), 4u) << Entries();
    const size_t e = entries.size() - 4;
    for (size_t i = e; i < entries.size(); ++i) EXPECT_EQ(entries[i]->m_kind, SLogEntry::KIND_ERROR);
    EXPECT_EQ(entries[e]->m_text, "Beast API error ");
    EXPECT_TRUE(entries[e + 1]->m_text.StartsWith("Error: ")) << Entries();
    // \"Error: \" is 7 characters long, so there must be a text after it.
    EXPECT_GT(entries[e + 1]->m_text.size(), 7u);
    EXPECT_TRUE(entries[e + 2]->m_text.StartsWith("Info: ILB")) << Entries();
    // Only the beginning is compared, because the running number follows the object name.
    EXPECT_TRUE(entries[e + 3]->m_text.StartsWith("Instance: Bad")) << Entries();
  }
  // Triangles without area give their vertices no direction to sum: the
  // library takes the mesh.
  BeastJob job;
  job.beginScene(*mLights);
  EXPECT_NO_THROW(job.addMeshInstance(mDriver.get(), "Flat", NodeData(),
                                      Mesh({{Buffer(degenerate), nullptr}}), {}, 1.0f));
}

TEST_F(BeastJobTest, JobPassesTargetsAndBakeInstancesFollowTheSettings) {
  mLights->SetAOSettings(3.0f, 45.0f, 1.5f, 0.75f, 16, 64, 1.0f, 1.0f);
  const struct {
    const char* name;
    bool ao, atlased;
  } cases[] = {{"atlased with ambient occlusion", true, true}, {"plain without", false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BeastJob job;
    job.beginScene(*mLights);
    SCustomSceneNodeUD* a = NodeData();
    SCustomSceneNodeUD* b = NodeData();
    // Texel scales 4 and 8 here, multiplied by the 0.5 given to addBakeInstances, make the 2 and 4
    // expected on the target.
    job.addMeshInstance(mDriver.get(), "A", a, Mesh({{Buffer(Grid(2, 2)), nullptr}}), {}, 4.0f);
    job.addMeshInstance(mDriver.get(), "B", b, Mesh({{Buffer(Grid(2, 2)), nullptr}}), {}, 8.0f);
    job.endScene();
    // No test writes a none.xml, and the bakes that name one still succeed; a file that exists but
    // cannot be parsed makes the run fail. The 2 asks for two passes, so targets numbered 0 and 1.
    job.createJob((mDir.path() / "none.xml").string(), c.ao, 2, *mLights);
    job.createTextureTargets(64, 32, c.atlased);
    job.addPassesToTargets();
    job.addBakeInstances(0.5f);

    std::vector<lt::TargetInfo> targets;
    ASSERT_EQ(lt::InspectTargets(job.getJob(), targets), ILB_ST_SUCCESS);
    std::vector<std::u16string> names;
    for (const auto& target : targets) names.push_back(target.name);
    // The order is by pass: the illumination target of a number, then its ambient occlusion
    // target, then the next number.
    if (c.ao)
      EXPECT_EQ(names, (std::vector<std::u16string>{u"AtlasedTextureTarget0", u"AOTextureTarget0",
                                                    u"AtlasedTextureTarget1", u"AOTextureTarget1"}));
    else
      EXPECT_EQ(names, (std::vector<std::u16string>{u"AtlasedTextureTarget0", u"AtlasedTextureTarget1"}));
    for (const auto& target : targets) {
      SCOPED_TRACE(std::string(target.name.begin(), target.name.end()));
      EXPECT_EQ(target.width, 64);
      EXPECT_EQ(target.height, 32);
      EXPECT_EQ(target.atlased, c.atlased);
      EXPECT_EQ(target.spatial, c.atlased);
      // The last character is the pass number, which is enough while there are fewer than ten
      // passes.
      const char index = static_cast<char>(target.name.back());
      const bool aoTarget = target.name.rfind(u"AO", 0) == 0;
      // A target holds just the pass of its own kind and number: \"AOTextureTarget1\" has
      // \"AOPass1\" and \"AtlasedTextureTarget1\" has \"Illumination1\".
      EXPECT_EQ(target.passes, (std::vector<std::u16string>{(aoTarget ? u"AOPass" : u"Illumination") +
                                                            std::u16string(1, index)}));
      // Every instance on target 0 only.
      if (index == '0') {
        ASSERT_EQ(target.bakeInstances.size(), 2u);
        EXPECT_EQ(target.bakeInstances[0].instance, ToBeastString(a->GetInstanceName()));
        EXPECT_EQ(target.bakeInstances[0].texelScale, 2.0f);
        EXPECT_EQ(target.bakeInstances[1].texelScale, 4.0f);
        // The second texture set is the one baked into; the first stays for the material's
        // textures.
        for (const auto& bake : target.bakeInstances) EXPECT_EQ(bake.uvSet, u"uv1");
      } else {
        EXPECT_TRUE(target.bakeInstances.empty());
      }
    }
    // The handles are stored in the node data as integers, where 0 means that there is none. The
    // two nodes must not share one, as each is used later to ask for its own atlas placement.
    EXPECT_NE(a->GetBakeInstance(), 0);
    EXPECT_NE(a->GetBakeInstance(), b->GetBakeInstance());
    if (c.ao) {
      EXPECT_NE(a->GetAOBakeInstance(), 0);
      EXPECT_NE(a->GetAOBakeInstance(), a->GetBakeInstance());
    } else {
      // Without the pass no occlusion instance is made, and the value stays at 0.
      EXPECT_EQ(a->GetAOBakeInstance(), 0);
    }
  }
}

TEST_F(BeastJobTest, PreviewJobHasNoPassesAndPollsOneUpdateAtATime) {
  // Made outside the block below so that it can be checked after the job is gone.
  auto* data = NodeData();
  int managers = 0;
  {
    BeastJob job;
    job.beginScene(*mLights);
    orvane::scene::CCameraSceneNode camera(-1, {1.0f, 2.0f, 3.0f}, {0.0f, 0.0f, 0.0f});
    // No scene manager drives this camera, so the test must bring its matrices up to date itself
    // before addCamera reads them.
    camera.updateAbsoluteTransformation();
    camera.updateViewAndFrustum();
    job.addCamera(camera);
    BeastJob::PointLight light(job, 1, orvane::video::SColor(255, 255, 255, 255), {0.0f, 0.0f, 2.0f});
    job.addMeshInstance(mDriver.get(), "P", data, Mesh({{Buffer(Grid(2, 2)), nullptr}}), {}, 4.0f);
    job.endScene();
    job.createPreviewJob((mDir.path() / "none.xml").string(), 1);
    // The preview still needs a target for its bake instances, although it gets no passes.
    job.createTextureTargets(32, 32, true);
    job.addBakeInstances(1.0f);
    std::vector<lt::TargetInfo> targets;
    ASSERT_EQ(lt::InspectTargets(job.getJob(), targets), ILB_ST_SUCCESS);
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_TRUE(targets[0].passes.empty());

    const lt::SceneInfo info = Scene(job);
    ASSERT_EQ(info.cameras, (std::vector<std::u16string>{u"PerspCamera"}));

    job.startPreview();
    EXPECT_FALSE(job.hasUpdate());
    // Two updates of the same light are queued, so that polling can be seen to take them one at a
    // time.
    ASSERT_EQ(lt::QueueLightUpdate(job.getJob(), light.getHandle()), ILB_ST_SUCCESS);
    ASSERT_EQ(lt::QueueLightUpdate(job.getJob(), light.getHandle()), ILB_ST_SUCCESS);
    // The first poll fetches an update and keeps it in the job until it is taken.
    ASSERT_TRUE(job.hasUpdate());
    // While one is pending the library is not asked again: the second
    // update stays queued.
    ASSERT_TRUE(job.hasUpdate());
    const ILBJobUpdateHandle first = job.takeUpdate();
    ASSERT_NE(first, nullptr);
    // Taken, the next poll asks for the second.
    ASSERT_TRUE(job.hasUpdate());
    EXPECT_EQ(job.getUpdateType(), ILB_UT_LIGHT_MODIFIED);
    EXPECT_NE(job.takeUpdate(), first);
    // Its type read, the next poll asks again and finds none.
    EXPECT_FALSE(job.hasUpdate());
    // The preview bakes once and ends by itself.
    while (!job.isJobFinished()) job.waitForJob();
    // Counted while the job still exists, to be compared with the count after its destructor has
    // run.
    managers = lt::GetManagerCount();
  }
  // Nothing of the library is freed with the job.
  EXPECT_EQ(lt::GetManagerCount(), managers);
  // The job's end leaves the node's data as the bake made it.
  EXPECT_EQ(data->GetReferenceCount(), 1);
  EXPECT_FALSE(data->GetInstanceName().empty());
  EXPECT_NE(data->GetBakeInstance(), 0);
}

TEST_F(BeastJobTest, CameraIsTheViewMatrixInverseInTheLibraryLayout) {
  BeastJob job;
  job.beginScene(*mLights);
  // Standing at (1, 2, 3) and looking at the origin. A view matrix passed on without inverting it
  // would not have this position in its translation.
  orvane::scene::CCameraSceneNode camera(-1, {1.0f, 2.0f, 3.0f}, {0.0f, 0.0f, 0.0f});
  camera.setFOV(0.5f);
  camera.setAspectRatio(1.333f);
  camera.updateAbsoluteTransformation();
  camera.updateViewAndFrustum();
  const ILBCameraHandle handle = job.addCamera(camera);
  ILBMatrix4x4 transform{};
  // The library's matrix is stored by rows, so elements 3, 7 and 11 hold the translation and 12 to
  // 15 the last row.
  ASSERT_EQ(ILBGetCameraTransform(handle, &transform), ILB_ST_SUCCESS);
  // The fourth column of the rows is the camera's place in the world.
  EXPECT_NEAR(transform.m[3], 1.0f, 1e-5f);
  EXPECT_NEAR(transform.m[7], 2.0f, 1e-5f);
  EXPECT_NEAR(transform.m[11], 3.0f, 1e-5f);
  EXPECT_NEAR(transform.m[15], 1.0f, 1e-5f);
  EXPECT_NEAR(transform.m[12], 0.0f, 1e-5f);
  EXPECT_EQ(Scene(job).cameras, (std::vector<std::u16string>{u"PerspCamera"}));
}

// The live preview's camera sees as the viewport's: its transform undoes the
// view matrix, and its horizontal field of view is 2 atan(tan(f) a) for the
// camera's field of view f and aspect a, at pixel aspect 1.
TEST_F(BeastJobTest, CameraFieldOfViewAndTransformAreTheViewportCamerasOwn) {
  BeastJob job;
  job.beginScene(*mLights);
  orvane::scene::CCameraSceneNode camera(-1, {1.0f, 2.0f, 3.0f}, {-4.0f, 0.5f, 1.0f});
  camera.setFOV(0.5f);
  camera.setAspectRatio(1.333f);
  camera.updateAbsoluteTransformation();
  camera.updateViewAndFrustum();
  const ILBCameraHandle handle = job.addCamera(camera);
  float fov = 0.0f, pixelAspect = 0.0f;
  ASSERT_EQ(lt::InspectCamera(handle, fov, pixelAspect), ILB_ST_SUCCESS);
  // With f = 0.5 and a = 1.333: tan(0.5) = 0.5463, times 1.333 = 0.7282, its arctangent is 0.6294,
  // and twice that is 1.2588.
  EXPECT_NEAR(fov, 1.258833f, 1e-5f);
  EXPECT_EQ(pixelAspect, 1.0f);

  // Rows of the library's layout back into the engine's matrix, then times
  // the view matrix: the identity.
  ILBMatrix4x4 transform{};
  ASSERT_EQ(ILBGetCameraTransform(handle, &transform), ILB_ST_SUCCESS);
  orvane::core::matrix4 back;
  // Turns rows into the engine's order: row 0, column 3 of the library, m[3], goes to element 12,
  // where the engine keeps the x translation.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) back[static_cast<orvane::u32>(c * 4 + r)] = transform.m[r * 4 + c];
  const orvane::core::matrix4 product = back * camera.getViewMatrix();
  // The diagonal of a 4 x 4 matrix has the indices 0, 5, 10 and 15, the multiples of 5.
  for (orvane::u32 i = 0; i < 16; ++i) EXPECT_NEAR(product[i], i % 5 == 0 ? 1.0f : 0.0f, 1e-5f) << i;
}

// Needs no fixture, as the bar writes to whatever stream it is given. A tick stands for 5 %.
TEST(BeastProgressBar, DrawsTwentyTicksPerActivityAndClosesUnfinishedBars) {
  const struct {
    const char* name;
    // The arguments of one show call each: whether a new activity starts, its name, and its
    // percentage.
    std::vector<std::tuple<bool, std::string, int>> entries;
    // In the last case 50 % draws 10 ticks. The fall to 20 % draws nothing but is remembered as 4,
    // so 60 %, which is 12 ticks, adds 8 and the line holds 18. No bracket closes it, because no
    // later activity or 100 % arrives.
    std::string printed;
  } cases[] = {
      {"one activity at 0, 50 and 100 %",
       {{true, "Baking", 0}, {false, "Baking", 50}, {false, "Baking", 100}},
       "Baking\n[" + std::string(10, '-') + std::string(10, '-') + "]\n"},
      {"a new activity closes the unfinished bar",
       {{true, "Packing", 30}, {true, "Baking", 100}},
       "Packing\n[" + std::string(6, '-') + std::string(14, '-') + "]\nBaking\n[" + std::string(20, '-') +
           "]\n"},
      {"a full bar is not closed again",
       {{true, "Packing", 100}, {true, "Baking", 5}},
       "Packing\n[" + std::string(20, '-') + "]\nBaking\n[-"},
      {"a count that goes down draws nothing",
       {{true, "Baking", 50}, {false, "Baking", 20}, {false, "Baking", 60}},
       "Baking\n[" + std::string(10, '-') + std::string(8, '-')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::ostringstream out;
    // A new bar for each case, as it remembers the ticks drawn and whether a line is still open.
    // It is still alive when the output is compared, so its destruction plays no part in the
    // expected text.
    BeastProgressBar bar(out);
    for (const auto& [activity, text, percent] : c.entries) bar.show(activity, text, percent);
    EXPECT_EQ(out.str(), c.printed);
  }
}

// A square plane of side 4 about the origin at z = 0 without normals, its
// triangles wound so that the summed face vectors point up (+Z); both
// texture sets map the plane onto the unit square.
SBufferData Plane() {
  SBufferData data;
  // Four corners, counter-clockwise from (-2, -2). A texture coordinate u stands for x = 4u - 2,
  // and v for y likewise; the lightmap test uses this to get back from a texel to the plane.
  data.positions = {-2, -2, 0, 2, -2, 0, 2, 2, 0, -2, 2, 0};
  data.uvSets = {{0, 0, 1, 0, 1, 1, 0, 1}, {0, 0, 1, 0, 1, 1, 0, 1}};
  // Clockwise seen from +Z. As there are no normals, this winding alone decides which side of the
  // plane faces the light.
  data.indices = {0, 3, 2, 0, 2, 1};
  return data;
}

// Irradiance of a point light of intensity 1 and falloff (1/d)^2 at height
// h over a plane, r off its foot.
double PlaneIrradiance(double r, double h) { return h / std::pow(r * r + h * h, 1.5); }

TEST_F(BeastJobTest, RunPrintsEveryActivitysBarAndTheCompletionOnce) {
  BeastJob job;
  job.beginScene(*mLights);
  // 8 texels a unit over a side of 4 make a 32 x 32 lightmap, which fits the 64 x 64 target.
  job.addMeshInstance(mDriver.get(), "Floor", NodeData(), Mesh({{Buffer(beast_job_test::Plane()), nullptr}}),
                      {}, 8.0f);
  std::string printed;
  EXPECT_TRUE(Bake(job, mDir.path() / "none.xml", 64, 64, false, &printed)) << printed;
  const std::string completed =
      "Job is completed. It might still be running if the user has selected ILB_SR_KEEP_OPEN.\n";
  ASSERT_NE(printed.find(completed), std::string::npos) << printed;
  // The first and the last occurrence are at the same place, so the line is there exactly once.
  EXPECT_EQ(printed.find(completed), printed.rfind(completed));
  // Every activity's bar is drawn to its end: a line "[" and 20 ticks "]".
  std::istringstream lines(printed);
  std::string line;
  int activities = 0;
  // The output must alternate between an activity's name and its bar; this tells which of the two
  // the next line has to be.
  bool barNext = false;
  while (std::getline(lines, line)) {
    if (barNext) {
      // A full line shows that the bar was also closed when the library's count stopped short of
      // 100 %.
      EXPECT_EQ(line, "[" + std::string(20, '-') + "]") << printed;
      barNext = false;
    } else if (line + "\n" != completed) {
      // getline strips the newline, so it is put back for the comparison with the completion line,
      // which is no activity.
      ++activities;
      barNext = true;
    }
  }
  // Still set here would mean a name at the end without a bar.
  EXPECT_FALSE(barNext) << printed;
  EXPECT_GE(activities, 2) << printed;
}

TEST_F(BeastJobTest, FailedJobPrintsItsMessageAndReportsFailure) {
  const fs::path config = mDir.path() / "broken.xml";
  // The elements are not closed, so the file does not parse. The temporary stream is destroyed at
  // the end of this statement, so the file is complete on disk before the bake reads it.
  std::ofstream(config) << "<ILConfig><GISettings>";
  BeastJob job;
  job.beginScene(*mLights);
  job.addMeshInstance(mDriver.get(), "Floor", NodeData(), Mesh({{Buffer(beast_job_test::Plane()), nullptr}}),
                      {}, 8.0f);
  std::string printed;
  EXPECT_FALSE(Bake(job, config, 64, 64, false, &printed));
  const std::string message = "Error parsing Beast config files!\n";
  // Checked first, as the subtraction below would wrap around for shorter output.
  ASSERT_GE(printed.size(), message.size());
  EXPECT_EQ(printed.substr(printed.size() - message.size()), message) << printed;
}

// Every result but success fails the run; the library's known failures print
// their message after the completion line, the others nothing.
TEST_F(BeastJobTest, EveryFailedResultReportsFailureWithItsMessage) {
  const std::string completed =
      "Job is completed. It might still be running if the user has selected ILB_SR_KEEP_OPEN.\n";
  const struct {
    // The result the library is made to report for the job. The last two cases have no message of
    // their own and must still count as failures.
    int32_t result;
    const char* message;
  } cases[] = {{1, "User canceled rendering\n"},
               {3, "Error parsing Beast command line!\n"},
               {4, "Error parsing Beast config files!\n"},
               {5, "Error: Beast crashed!\n"},
               {0x10000001, "Other error running Beast.\n"},
               {2, ""},
               {0x7FFF, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.result);
    BeastJob job;
    job.beginScene(*mLights);
    job.addMeshInstance(mDriver.get(), "Floor", NodeData(), Mesh({{Buffer(beast_job_test::Plane()), nullptr}}),
                        {}, 8.0f);
    // The steps of Bake are written out here, because the result must be set after the job is
    // complete and before it runs.
    job.endScene();
    job.createJob((mDir.path() / "none.xml").string(), false, 1, *mLights);
    job.createTextureTargets(64, 64, true);
    job.addPassesToTargets();
    job.addBakeInstances(1.0f);
    // Fixes how the job ends, so the run only has to report it.
    ASSERT_EQ(lt::EndJobWith(job.getJob(), c.result), ILB_ST_SUCCESS);
    testing::internal::CaptureStdout();
    const bool succeeded = job.run();
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(succeeded);
    // The whole output is compared, so a progress bar or a second message would fail the case as
    // well.
    EXPECT_EQ(printed, completed + c.message);
  }
}

TEST_F(BeastJobTest, PagesAreWrittenAsSquareImagesWithTheirAtlasFactors) {
  BeastJob job;
  job.beginScene(*mLights);
  BeastJob::PointLight light(job, 1, orvane::video::SColor(255, 255, 255, 255), {0.0f, 0.0f, 2.0f});
  SCustomSceneNodeUD* first = NodeData();
  SCustomSceneNodeUD* second = NodeData();
  // 64 texels a unit: lightmaps of 256 x 256 texels, one on each page of
  // 512 x 256.
  job.addMeshInstance(mDriver.get(), "Floor", first, Mesh({{Buffer(beast_job_test::Plane()), nullptr}}), {},
                      64.0f);
  job.addMeshInstance(mDriver.get(), "Floor", second, Mesh({{Buffer(beast_job_test::Plane()), nullptr}}), {},
                      64.0f);
  ASSERT_TRUE(Bake(job, mDir.path() / "none.xml", 512, 256));
  // The pattern is filled with the page number: page 0 becomes g0000_lm.tga and page 1
  // g0001_lm.tga.
  ASSERT_TRUE(job.readBackLightmaps(*mDriver->getTextureManager(), mDir.path().string(), {"g%04d_lm.tga"}));

  for (const char* name : {"g0000_lm.tga", "g0001_lm.tga"}) {
    SCOPED_TRACE(name);
    beast_job_test::STga image;
    ASSERT_TRUE(image.Read(mDir.path() / name));
    // The pages are 512 x 256, but the images are made square with the longer side, so the rows
    // from 256 on are filling and must be black.
    EXPECT_EQ(image.width, 512);
    EXPECT_EQ(image.height, 512);
    int lit = 0, beyond = 0;
    // Looks at every row but only each seventh column, which is enough to tell lit rows from empty
    // ones.
    for (int row = 0; row < 512; ++row)
      for (int column = 0; column < 512; column += 7) {
        const auto rgb = image.At(column, row);
        const bool nonBlack = rgb[0] + rgb[1] + rgb[2] != 0;
        (row < 256 ? lit : beyond) += nonBlack ? 1 : 0;
      }
    EXPECT_GT(lit, 0);
    EXPECT_EQ(beyond, 0);
  }
  // Two lightmaps, one a page, so there is no third file.
  EXPECT_FALSE(fs::exists(mDir.path() / "g0002_lm.tga"));
  // The layer's placement, with the page's height factor 256 / 512.
  for (SCustomSceneNodeUD* data : {first, second}) {
    int32_t page = -1;
    ILBVec2 offset{}, scale{};
    // The library is asked directly, with the integer in the node data turned back into its
    // handle, to have the placement before the job's correction.
    ASSERT_EQ(ILBGetAtlasInformation(
                  reinterpret_cast<ILBTargetEntityHandle>(static_cast<intptr_t>(data->GetBakeInstance())),
                  &page, &offset, &scale),
              ILB_ST_SUCCESS);
    ILBVec2 jobOffset{}, jobScale{};
    EXPECT_EQ(job.getAtlasInformation(data->GetBakeInstance(), jobOffset, jobScale), page);
    EXPECT_FLOAT_EQ(jobOffset.x, offset.x);
    // Only the vertical values shrink, since the image kept its width and doubled its height: an
    // offset of 0.5 on the page is 0.25 in the image.
    EXPECT_FLOAT_EQ(jobOffset.y, offset.y * 0.5f);
    EXPECT_FLOAT_EQ(jobScale.x, scale.x);
    EXPECT_FLOAT_EQ(jobScale.y, scale.y * 0.5f);
  }
}

TEST_F(BeastJobTest, WrittenLightmapMatchesAPointLightOverAPlaneAtTheAtlasCorrectedUVs) {
  const struct {
    const char* name;
    // The second case needs two instances: on a page of 140 texels a side there is no room for two
    // lightmaps of 128, so each gets its own page.
    int instances;
    int targetSide;
    int samplePage;
  } cases[] = {
      {"one page cut to its rows", 1, 256, 0},
      {"the second page of two", 2, 140, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Named after the number of instances, which differs between the cases, so they do not
    // overwrite each other's images.
    const fs::path folder = mDir.path() / std::to_string(c.instances);
    fs::create_directories(folder);
    BeastJob job;
    job.beginScene(*mLights);
    // Off the plane's centre, so that a flipped or misplaced lightmap reads
    // other values.
    const auto light = FalloffLight(job, {0.5f, 0.7f, 2.0f});
    std::vector<SCustomSceneNodeUD*> data;
    for (int i = 0; i < c.instances; ++i) {
      data.push_back(NodeData());
      // 32 texels a unit: a lightmap of 128 x 128 texels.
      job.addMeshInstance(mDriver.get(), "Floor", data.back(),
                          Mesh({{Buffer(beast_job_test::Plane()), nullptr}}), {}, 32.0f);
    }
    ASSERT_TRUE(Bake(job, folder / "none.xml", c.targetSide, c.targetSide));
    ASSERT_TRUE(job.readBackLightmaps(*mDriver->getTextureManager(), folder.string(), {"g%04d_lm.tga"}));

    SCustomSceneNodeUD* sampled = nullptr;
    ILBVec2 offset{}, scale{};
    // Which instance lands on which page is up to the library, so the right one is searched for.
    // Leaving the loop at the match also matters for offset and scale, which must still hold that
    // instance's values afterwards.
    for (SCustomSceneNodeUD* d : data)
      if (job.getAtlasInformation(d->GetBakeInstance(), offset, scale) == c.samplePage) {
        sampled = d;
        break;
      }
    ASSERT_NE(sampled, nullptr);
    beast_job_test::STga image;
    char name[32];
    std::snprintf(name, sizeof name, "g%04d_lm.tga", c.samplePage);
    ASSERT_TRUE(image.Read(folder / name));
    // The samples stay well inside the plane, away from the lightmap's border.
    for (const float u : {0.3f, 0.5f, 0.7f})
      for (const float v : {0.35f, 0.5f, 0.65f}) {
        SCOPED_TRACE(testing::Message() << "uv " << u << ", " << v);
        // Scale first, then offset, then the image size: the same way a material would find its
        // texel with the corrected coordinates. The cast rounds down to the texel that contains
        // the point.
        const int column = static_cast<int>((u * scale.x + offset.x) * image.width);
        const int row = static_cast<int>((v * scale.y + offset.y) * image.height);
        // The texel centre back on the plane.
        const double x = (((column + 0.5) / image.width - offset.x) / scale.x) * 4.0 - 2.0;
        // Reverses the atlas placement for the texel's centre and maps 0..1 onto -2..2. Comparing
        // there, and not at the requested uv, keeps the rounding to whole texels out of the error.
        const double y = (((row + 0.5) / image.height - offset.y) / scale.y) * 4.0 - 2.0;
        // The light stands over (0.5, 0.7) at height 2. Right below it the value is 2 / 2^3 =
        // 0.25, and it falls off from there.
        const double expected = beast_job_test::PlaneIrradiance(std::hypot(x - 0.5, y - 0.7), 2.0);
        // The image is gamma encoded with 2.2, so the byte is turned back into linear light first.
        // 0.25 is stored as about 136. One channel is enough, as the light is white.
        const double measured = std::pow(image.At(column, row)[0] / 255.0, 2.2);
        // The tolerance is relative, so the darker samples are held to the same 3 %. Near 136 one
        // step of the byte already changes the linear value by about 1.6 %.
        EXPECT_NEAR(measured, expected, 0.03 * expected);
      }
  }
}

TEST_F(BeastJobTest, BakeInstanceFailureLogsTheInstanceAndRethrows) {
  BeastJob job;
  job.beginScene(*mLights);
  job.addMeshInstance(mDriver.get(), "Lamp", NodeData(), Mesh({{Buffer(Plane()), nullptr}}), {}, 1.0f);
  // The name is given when the instance is added, so it is read after that call; mData.back() is
  // the node data made inside it.
  const std::wstring instance = mData.back()->GetInstanceName();
  job.endScene();
  job.createJob((mDir.path() / "none.xml").string(), false, 1, *mLights);
  // No texture targets: the bake instance has nowhere to go.
  mLog.Clear();
  // The log was emptied just before, so exactly the four entries of this failure are expected
  // below.
  EXPECT_THROW(job.addBakeInstances(1.0f), bex::Exception);
  const auto& entries = mLog.GetEntries();
  ASSERT_EQ(entries.size(), 4u) << Entries();
  EXPECT_EQ(entries[0]->m_text, "Beast API error ");
  EXPECT_TRUE(entries[1]->m_text.StartsWith("Error: "));
  EXPECT_TRUE(entries[2]->m_text.StartsWith("Info: ILBAddBakeInstance")) << Entries();
  // The name is compared in full here, with its running number.
  EXPECT_EQ(entries[3]->m_text, wxString("Instance: ") + wxString(instance));
  for (const SLogEntry* entry : entries) EXPECT_EQ(entry->m_kind, SLogEntry::KIND_ERROR);
}

TEST_F(BeastJobTest, AmbientOcclusionDarkensEveryByteOfTheLightmapByItsShare) {
  // One open plane: every ray escapes, so the occlusion pass reads its
  // scale, 0.5, written as round(0.5^(1/2.2) x 255) = 186.
  mLights->SetAOSettings(0.0f, 180.0f, 1.0f, 0.5f, 4, 4, 1.0f, 1.0f);
  std::vector<STga> images;
  // The plain bake comes first, so images[0] is the reference and images[1] the one with
  // occlusion. Scene and light are the same for both.
  for (const bool ao : {false, true}) {
    const fs::path folder = mDir.path() / (ao ? "ao" : "plain");
    fs::create_directories(folder);
    BeastJob job;
    job.beginScene(*mLights);
    const auto light = FalloffLight(job, {0.5f, 0.7f, 2.0f});
    // 16 texels a unit make a 64 x 64 lightmap, which is the size of the whole target.
    job.addMeshInstance(mDriver.get(), "Floor", NodeData(), Mesh({{Buffer(Plane()), nullptr}}), {}, 16.0f);
    ASSERT_TRUE(Bake(job, folder / "none.xml", 64, 64, ao));
    ASSERT_TRUE(job.readBackLightmaps(*mDriver->getTextureManager(), folder.string(), {"ao%d.tga"}));
    images.emplace_back();
    ASSERT_TRUE(images.back().Read(folder / "ao0.tga"));
  }
  // The loop reads both images with one index, so they must be equally long.
  ASSERT_EQ(images[0].bytes.size(), images[1].bytes.size());
  int lit = 0;
  // Leaves out the first 18 bytes, the length of a TGA header, and the last 26, which are not
  // compared as colour.
  for (size_t i = 18; i + 26 < images[0].bytes.size(); ++i) {
    const unsigned char colour = images[0].bytes[i];
    lit += colour != 0 ? 1 : 0;
    // The product is cut off, not rounded: a byte of 135 gives 186 / 255 * 135 = 98.47 and is
    // stored as 98. An exact match therefore needs the same order of float operations as the code
    // that writes the file.
    ASSERT_EQ(images[1].bytes[i], static_cast<unsigned char>(186.0f / 255.0f * colour)) << "byte " << i;
  }
  // Two black images would pass the comparison above, so some bytes of the plain one must be lit.
  EXPECT_GT(lit, 0);
}

}  // namespace beast_job_test
