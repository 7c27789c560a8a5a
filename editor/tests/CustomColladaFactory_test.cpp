// The editor's collada factory: textures found by their lower-case file name
// whatever folder the document names, Shader_Editor in both stages of every
// pass, buffers neither static nor shared, and the scene loader's culling of
// collada mesh nodes; the render device's extension objects.
#include "Orvane/CustomColladaFactory.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "Orvane/MainOrvaneDevice.h"
#include "bdaeWriter.h"
#include "logCapture.h"
#include "orvane/collada/CColladaAnimationStreamingManager.h"
#include "orvane/collada/CColladaResFileManager.h"
#include "orvane/io/CTbxFileSystem.h"
#include "testSupport.h"
#include "commonExtend/CMaterialParams.h"
#include "commonExtend/CRTMgr.h"
#include "commonExtend/CXMLCompositorSet.h"
#include "orvane/collada/CColladaSceneNode.h"
#include "orvane/scene/CMeshSceneNode.h"
#include "orvane/video/CNullDriver.h"
#include "orvane/video/CTextureManager.h"
#include "orvane/video/IBuffer.h"
#include "orvane/video/SRenderPassDesc.h"
#include "tbx/core/thread.h"
#include "textureTestSupport.h"
#include "typedSceneNode.h"

namespace {

namespace bdae = lanthorn::test::bdae;
namespace format = bdae::format;
using orvane::collada::CColladaDatabase;
using orvane::collada::ISceneNodeHandle;
using orvane::scene::ISceneNode;
using orvane::scene::MakeNodeType;

// The render device (its framework globals first), the engine file system
// with the resource-file and animation-streaming managers over it, a null
// driver standing in for the device's, and a temporary working folder.
class CustomColladaFactoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mRoot = mDir.path().string();
    mFileSystem = new orvane::io::CTbxFileSystem();
    mManager = new orvane::collada::CResFileManager(mFileSystem);
    mStreaming = new orvane::collada::CColladaAnimationStreamingManager;
    mDriver = new orvane::video::CNullDriver(nullptr);
    mDriver->getTextureManager()->setFileSystem(mFileSystem);
    mDevice.SetVideoDriver(mDriver);
    // The test's thread owns the rendering context.
    tbx::ThreadMgr::Get()->SetMainThread();
  }
  void TearDown() override {
    mDevice.SetVideoDriver(nullptr);
    mDriver->getTextureManager()->removeAll();
    mDriver = nullptr;
    mManager = nullptr;
    mStreaming = nullptr;
  }

  std::string Path(const std::string& name) const { return mRoot + "/" + name; }
  std::string Write(const std::string& name, const std::string& bytes) const {
    EXPECT_TRUE(bdae::WriteFile(Path(name), bytes)) << name;
    return Path(name);
  }

  lanthorn::test::ScopedTempDir mDir{"lanthorn-collada-factory"};
  // Texture files and bare paths are found in the test folder.
  lanthorn::test::ScopedWorkingDirectory mWorkingDirectory{mDir.path()};
  std::string mRoot;
  char mArg0[9] = "lanthorn";
  char* mArgv[2] = {mArg0, nullptr};
  CMainOrvaneDevice mDevice{1, mArgv};
  orvane::test::LogCapture mLog;
  boost::intrusive_ptr<orvane::io::CTbxFileSystem> mFileSystem;
  boost::intrusive_ptr<orvane::collada::CResFileManager> mManager;
  boost::intrusive_ptr<orvane::collada::CColladaAnimationStreamingManager> mStreaming;
  orvane::video::CNullDriverPtr mDriver;
};

TEST_F(CustomColladaFactoryTest, ImagesAreTheirLowerCaseFileNamesNamedWithoutExtension) {
  struct Case {
    const char* image;  // the path the document names
    const char* file;   // the one file in the test folder
    const char* name;   // the texture's name
  } cases[] = {
      {"Textures/Wall_01.TGA", "wall_01.tga", "wall_01"},
      {"..\\Art\\Textures\\Floor.Tga", "floor.tga", "floor"},
      {"ROCK", "rock", "rock"},
  };
  bdae::DocumentWriter doc;
  const bdae::Place images = doc.library(format::kRootImages, std::size(cases), format::kImageSize);
  for (size_t i = 0; i < std::size(cases); ++i) {
    doc.imageEntry(images.at(static_cast<uint32_t>(i) * format::kImageSize), "image-" + std::to_string(i),
                   cases[i].image);
    bdae::WriteFile(Path(cases[i].file), orvane::video::test::makeTGA(1, 1, {1, 2, 3, 255}));
  }
  const std::string path = Write("images.bdae", doc.finish());
  CCustomColladaFactory factory(mFileSystem.get());
  CColladaDatabase database(path.c_str(), &factory);
  orvane::video::CTextureManager* textures = mDriver->getTextureManager();
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].image);
    const orvane::collada::ITextureHandle texture =
        database.constructImageByIndex(mDriver.get(), static_cast<orvane::s32>(i));
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->getName(), cases[i].name);
    const std::string file = textures->getTextureFileName(textures->getTextureId(cases[i].name));
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(std::filesystem::path(file).filename(), cases[i].file);
  }
}

TEST_F(CustomColladaFactoryTest, EveryPassHasShaderEditorInBothStagesAndMeshesShareNothing) {
  bdae::DocumentWriter doc;
  doc.effect(doc.library(format::kRootEffects, 1, format::kEffectSize), "effect");
  const std::string path = Write("pass.bdae", doc.finish());
  CCustomColladaFactory factory(mFileSystem.get());
  CColladaDatabase database(path.c_str(), &factory);
  struct Case {
    const char* name;
    const char* contextOptions;  // the caller's options, null: none
    std::map<std::string, std::string> vertexBefore, vertex, fragment;
  } cases[] = {
      {"plain pass", nullptr, {}, {{"Shader_Editor", "1"}}, {{"Shader_Editor", "1"}}},
      {"with the extension's options", "#define Quality 2", {},
       {{"Quality", "2"}, {"Shader_Editor", "1"}}, {{"Quality", "2"}, {"Shader_Editor", "1"}}},
      {"a stage defining it already keeps its value", nullptr, {{"Shader_Editor", "0"}},
       {{"Shader_Editor", "0"}}, {{"Shader_Editor", "1"}}},
  };
  for (const Case& c : cases) {
    cpputils::CParamMap context;
    if (c.contextOptions)
      context.set(FixedString("ShaderCompileOptions"), orvane::core::stringc(c.contextOptions));
    comext::pushCreationContext(context);
    orvane::video::SRenderPassDesc pass;
    pass.VertexStage.Options = c.vertexBefore;
    database.getFactory()->preparePass(database, nullptr, nullptr, nullptr, &pass);
    comext::popCreationContext();
    EXPECT_EQ(pass.VertexStage.Options, c.vertex) << c.name;
    EXPECT_EQ(pass.FragmentStage.Options, c.fragment) << c.name;
  }
  // Mesh buffers: static buffer objects, not bound at creation (at their
  // first draw), one set per mesh.
  for (const orvane::collada::SBufferCreationParams& params :
       {factory.getVertexBufferCreationParams(database, nullptr),
        factory.getIndexBufferCreationParams(database, nullptr)}) {
    EXPECT_EQ(params.Usage, static_cast<orvane::u32>(orvane::video::EBU_STATIC));
    EXPECT_FALSE(params.BindNow);
    EXPECT_EQ(params.BindArgument, 6u);
  }
  EXPECT_FALSE(factory.isSharingProcessBuffer(database, nullptr));
}

// Builds the node kinds a document cannot give this engine yet: a node's
// name chooses its type, and every node starts with culling mode 1 so that
// the loader's changes show.
class CKindsFactory : public CCustomColladaFactory {
 public:
  using CCustomColladaFactory::CCustomColladaFactory;
  ISceneNodeHandle createNodeSceneNode(CColladaDatabase& database, const orvane::u8* node) override {
    const std::string name = database.getView().text(node + orvane::collada::SNode::kName);
    ISceneNodeHandle made;
    if (name == "Skinned")
      made = new lanthorn::test::CTypedSceneNode(MakeNodeType('d', 'a', 'e', 's'));
    else if (name == "Variant")
      made = new lanthorn::test::CTypedSceneNode(MakeNodeType('d', 'a', 'e', 'M'));
    else if (name == "Corona")
      made = new lanthorn::test::CTypedSceneNode(MakeNodeType('c', 'r', 'n', 's'));
    else
      made = CCustomColladaFactory::createNodeSceneNode(database, node);
    if (made) made->setName(name.c_str());
    if (made) made->setAutomaticCulling(1u);
    return made;
  }
  ISceneNodeHandle createMeshSceneNode(CColladaDatabase& database, const orvane::collada::IMeshHandle& mesh,
                                       const orvane::u8* extraData) override {
    ISceneNodeHandle made = CCustomColladaFactory::createMeshSceneNode(database, mesh, extraData);
    if (made) made->setAutomaticCulling(1u);
    return made;
  }
};

// A geometry of three vertices and one triangle.
int TriangleMesh(bdae::DocumentWriter& doc) {
  bdae::MeshDescription mesh;
  mesh.sources.push_back({});
  mesh.vertexChunk = doc.rawChunk(bdae::Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}), false);
  bdae::MeshGroup group;
  group.lastVertex = 2;
  group.indexCount = 3;
  group.indexChunk = doc.rawChunk(bdae::Indices16({0, 1, 2}), false);
  mesh.groups.push_back(group);
  return bdae::DescribedMeshChunk(doc, mesh, false);
}

void Collect(ISceneNode& node, std::map<std::string, std::pair<orvane::u32, orvane::u32>>& out) {
  out[std::string(node.getName()) + ":" + std::to_string(node.getType())] = {node.getType(),
                                                                              node.getAutomaticCulling()};
  for (ISceneNode& child : node.getChildren()) Collect(child, out);
}

TEST_F(CustomColladaFactoryTest, LoadedScenesCullOnlyTheirColladaMeshNodesByTheFrustum) {
  bdae::DocumentWriter doc;
  doc.geometry(doc.library(format::kRootGeometries, 1, format::kGeometrySize), "tri", "Tri", TriangleMesh(doc));
  const bdae::Place scenes = doc.library(format::kRootVisualScenes, 1, format::kVisualSceneSize);
  const bdae::Place top = doc.visualScene(scenes, "scene", 4);
  doc.node(top, "plain", "Plain");
  doc.instance(doc.instances(top, 1), bdae::kGeometry, bdae::GeometryInstance(doc, "#tri", {}, 0, true));
  const bdae::Place inner = doc.children(top, 1);
  doc.node(inner, "skinned", "Skinned");
  doc.node(top.at(format::kNodeSize), "variant", "Variant");
  doc.node(top.at(2 * format::kNodeSize), "corona", "Corona");
  doc.node(top.at(3 * format::kNodeSize), "other", "Other");
  bdae::SceneInstances(doc, {"#scene"});
  const std::string path = Write("Scene.bdae", doc.finish());

  // Without the factory nothing loads.
  EXPECT_FALSE(LoadColladaScene(path.c_str()));

  CKindsFactory factory(mFileSystem.get());
  EXPECT_FALSE(LoadColladaScene(Path("missing.bdae").c_str()));
  const boost::intrusive_ptr<orvane::collada::CRootSceneNode> root = LoadColladaScene(path.c_str());
  ASSERT_TRUE(root);
  std::map<std::string, std::pair<orvane::u32, orvane::u32>> nodes;
  for (ISceneNode& child : root->getChildren()) Collect(child, nodes);
  const orvane::u32 mesh = MakeNodeType('d', 'a', 'e', 'm');
  const orvane::u32 plain = MakeNodeType('d', 'a', 'e', 'n');
  const std::map<std::string, std::pair<orvane::u32, orvane::u32>> expected = {
      {"Plain:" + std::to_string(plain), {plain, 1u}},
      {":" + std::to_string(mesh), {mesh, 2u}},
      {"Skinned:" + std::to_string(MakeNodeType('d', 'a', 'e', 's')), {MakeNodeType('d', 'a', 'e', 's'), 2u}},
      {"Variant:" + std::to_string(MakeNodeType('d', 'a', 'e', 'M')), {MakeNodeType('d', 'a', 'e', 'M'), 2u}},
      {"Corona:" + std::to_string(MakeNodeType('c', 'r', 'n', 's')), {MakeNodeType('c', 'r', 'n', 's'), 1u}},
      {"Other:" + std::to_string(plain), {plain, 1u}},
  };
  EXPECT_EQ(nodes, expected);

  // The database loader: the same factory over the loaded file.
  const std::shared_ptr<CColladaDatabase> database = LoadColladaDatabase(path.c_str());
  ASSERT_TRUE(database);
  EXPECT_EQ(database->getFactory(), &factory);
  EXPECT_EQ(database->getGeometryCount(), 1u);
  EXPECT_FALSE(LoadColladaDatabase(Path("missing.bdae").c_str()));
}

// The editor's factory with the file a material descriptor's file name is
// read from in reach.
struct SMaterialFileFactory : CCustomColladaFactory {
  using CCustomColladaFactory::CCustomColladaFactory;
  using CCustomColladaFactory::materialFilePath;
};

// The compositor asks for its blur by the bare name "gauss_5x5_faked.bdae"
// while the working folder is a level's: the editor's factory reads the one
// in the folder it was made in, where the engine's built-in effects are
// kept. Other material files, and the blur named with a folder, are read
// from the working folder as they are named.
TEST_F(CustomColladaFactoryTest, TheCompositorsBlurComesFromTheFolderOfTheBuiltInEffects) {
  SMaterialFileFactory factory(mFileSystem.get());
  const lanthorn::test::ScopedTempDir levelFolder("lanthorn-level-folder");
  const lanthorn::test::ScopedWorkingDirectory inLevelFolder(levelFolder.path());
  const struct {
    const char* named;
    std::string read;
  } cases[] = {
      {"gauss_5x5_faked.bdae", Path("gauss_5x5_faked.bdae")},
      {"compositor_copy.bdae", "compositor_copy.bdae"},
      {"effects/gauss_5x5_faked.bdae", "effects/gauss_5x5_faked.bdae"},
      {"Gauss_5x5_Faked.bdae", "Gauss_5x5_Faked.bdae"},
  };
  for (const auto& c : cases) EXPECT_EQ(factory.materialFilePath(c.named), c.read) << c.named;
}

}  // namespace
