// The editor's part of the export texture atlas: the texture test of its atlas
// rules, the same-file test, and the sink that writes each finished atlas into
// the level's "textures" folder, on the null driver.
#include "LevelManager/ExportAtlas.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LevelManager/LevelManager.h"
#include "LogManager/LogManager.h"
#include "Orvane/EditorFileSystem.h"
#include "atlasTestSupport.h"
#include "orvane/engineStartCounting.h"
#include "orvane/scene/CLodMeshSceneNode.h"
#include "orvane/scene/CMeshBuffer.h"
#include "orvane/scene/CMeshSceneNode.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/scene/CSimpleMesh.h"
#include "orvane/scene/ILodSelector.h"
#include "orvane/video/CImage.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CNullDriver.h"
#include "orvane/video/CTextureManager.h"
#include "orvane/video/IBuffer.h"
#include "orvane/video/textureAtlas.h"
#include "platform/files.h"
#include "scopedCustomFolders.h"
#include "tbx/core/thread.h"
#include "testSupport.h"
#include "video/texturePixelFormat.h"

namespace fs = std::filesystem;

namespace {

// Runs the level manager's atlas steps singly and then as one build, with real files in a
// temporary level folder and a driver that draws nothing. The callback decides which textures may
// be packed, the sink writes a finished atlas and returns the texture to use in its place, and the
// remap step moves mesh coordinates into the atlas region; BuildExportAtlas joins them. The number
// in the atlas file names is static state shared by the tests, so StartAtlasFiles has to run
// before a test counts on number 0. Failures are read from return values, the settings' failed
// flag and the log's error count.
struct SAtlasEngineOn {
  SAtlasEngineOn() { orvane::startEngine(); }
  ~SAtlasEngineOn() { orvane::stopEngine(); }
};

// Holds what the atlas steps need around them: a started engine, a null driver whose texture
// manager reads through the editor's file system, and a level folder made the working directory.
class ExportAtlas : public testing::Test {
 protected:
  ExportAtlas() {
    mLog.EnableConsole(false);
    // The process's file system is never released; the driver's reference
    // must not be the one that frees it.
    GetEditorFileSystem()->grab();
    // Members are built before this body runs, so the driver already exists here, and mCwd was set
    // up before the working directory changes below.
    mDriver->getTextureManager()->setFileSystem(GetEditorFileSystem());
    GetEditorFileSystem()->changeWorkingDirectoryTo(mDir.path().string().c_str());
    // The counter outlives a fixture; an earlier test may have left it past 0.
    CLevelManager::StartAtlasFiles();
  }
  ~ExportAtlas() override {
    // The fixture's own references go first, then the manager's, while driver and engine are still
    // alive.
    mTextures.clear();
    mDriver->getTextureManager()->removeAll();
  }

  // A texture of that size whose texels stay in memory, byte i of level 0
  // holding i modulo 251.
  orvane::video::ITexturePtr Texture(const char* name, unsigned width, unsigned height = 1,
                                     unsigned format = orvane::video::EPF_R8G8B8A8) {
    orvane::video::CImagePtr image(new orvane::video::CImage(format, width, height));
    // The modulus 251 fits a byte and is no power of two, so in larger images rows of a
    // power-of-two length do not repeat the same bytes. An image of up to 251 bytes simply holds
    // 0, 1, 2 and so on.
    for (unsigned i = 0; i < image->getDataSize(); ++i) image->getData()[i] = static_cast<uint8_t>(i % 251);
    // The vector keeps a reference, so a texture made inside an expression lives until the fixture
    // ends.
    mTextures.push_back(mDriver->getTextureManager()->addTexture(name, image));
    return mTextures.back();
  }
  void Touch(const std::string& relative) {
    fs::create_directories((mDir.path() / relative).parent_path());
    // The content is the three letters "tga", not an image. That is enough where a file's presence
    // matters, and it shows later whether the file was overwritten.
    lanthorn::test::WriteAll(mDir.path() / relative, "tga");
  }
  orvane::video::ITexturePtr Sink(const orvane::video::ITexturePtr& atlas) {
    // Passes the fixture's settings, so a test can read mSettings.failed after the call.
    return CLevelManager::WriteAtlasTexture(mDriver.get(), {}, atlas, &mSettings);
  }
  int Errors() const { return lanthorn::test::CountLogEntries(mLog, SLogEntry::KIND_ERROR); }
  // Every file below the level's folder.
  std::vector<std::string> Files() const {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(mDir.path()))
      if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), mDir.path()).generic_string());
    // Directory iteration has no fixed order; sorting makes the list comparable with a literal
    // one.
    std::sort(files.begin(), files.end());
    return files;
  }

  // Declaration order matters, because members are destroyed in reverse: textures before the
  // driver, the driver before the engine stops, and the working directory's guard before the
  // folder it may still stand in.
  lanthorn::test::ScopedTempDir mDir{"lanthorn-export-atlas"};
  lanthorn::test::ScopedWorkingDirectory mCwd{fs::current_path()};
  lanthorn::test::ScopedCustomFolders mFolders;
  CLogManager mLog;
  SAtlasEngineOn mEngine;
  orvane::video::CNullDriverPtr mDriver{new orvane::video::CNullDriver(nullptr)};
  std::vector<orvane::video::ITexturePtr> mTextures;
  SExportAtlasSettings mSettings;
};

TEST_F(ExportAtlas, TextureTestTakesNarrowTexturesWithATgaFileOnly) {
  // The width limit is exclusive: with the default settings 4095 passes and 4096 does not. The
  // missing-texture row has a TGA file as well, so its refusal comes from the name. The "models\\"
  // rows show that the folder in a texture's name is dropped: "models\\rock.png" is accepted
  // through "rock.tga" in the level's folder.
  const struct {
    const char* what;
    const char* name;
    unsigned width;
    const char* tgaFile;  // made in the level's folder, or null
    bool accepted;
  } rows[] = {
      {"4096 wide", "wide", 4096, "wide.tga", false},
      {"4095 wide", "narrow", 4095, "narrow.tga", true},
      {"engine's missing texture", "orvane::texture-not-found", 4, "orvane::texture-not-found.tga", false},
      {"png with its tga beside the level", "models\\rock.png", 4, "rock.tga", true},
      {"png with its tga in a mounted archive", "models\\pebble.png", 4, "archive/pebble.tga", true},
      {"png without a tga", "models\\stone.png", 4, "stone.png", false},
  };
  CAtlasTextureCallback callback(mSettings.maxWidth);
  for (const auto& row : rows) {
    if (row.tgaFile != nullptr) Touch(row.tgaFile);
  }
  // The archive's file is found only through the archive: Info-ZIP packs it
  // without its folder, which then goes.
  const fs::path archive = mDir.path() / "pack.zip";
  // Option -j stores the file as "pebble.tga" without "archive/", the bare name that the look-up
  // asks for.
  ASSERT_EQ(std::system(("zip -q -j '" + archive.string() + "' '" + (mDir.path() / "archive" / "pebble.tga").string() +
                         "'").c_str()),
            0);
  fs::remove_all(mDir.path() / "archive");
  ASSERT_TRUE(GetEditorFileSystem()->addZipFileArchive(archive.string().c_str()));
  // The file system is shared by the whole process, so a mounted archive would reach later tests.
  // A destructor unmounts it even when an ASSERT below leaves the test early.
  struct SUnmount {
    std::string name;
    ~SUnmount() { GetEditorFileSystem()->removeFileArchive(name.c_str()); }
  } unmount{archive.string()};
  for (const auto& row : rows) {
    const orvane::video::ITexturePtr texture = Texture(row.name, row.width);
    ASSERT_TRUE(texture) << row.what;
    EXPECT_EQ(callback.isAtlassable(texture, true), row.accepted) << row.what;
  }
  // A null texture is refused, not dereferenced.
  EXPECT_FALSE(callback.isAtlassable(nullptr, true));
  // The rules ask the callback.
  CAtlasRules rules(&callback);
  EXPECT_EQ(rules.Callback, &callback);
  EXPECT_TRUE(rules.UseMeshTexCoords);
}

TEST_F(ExportAtlas, SameTextureComparesBaseNamesWhateverTheCase) {
  // Folder and extension are dropped, with either slash as separator, and the rest is compared
  // whole without regard to case: "models\\Rock.tga" and "other/ROCK" both come down to "rock",
  // while "rock" and "rocks" differ.
  const struct {
    const char* first;
    const char* second;
    bool same;
  } rows[] = {
      {"Rock.TGA", "rock.png", true},
      {"models\\Rock.tga", "other/ROCK", true},
      {"rock.tga", "stone.tga", false},
      {"rock.tga", "rocks.tga", false},
  };
  for (const auto& row : rows)
    EXPECT_EQ(CLevelManager::IsSameAtlasTexture(Texture(row.first, 2), Texture(row.second, 2)), row.same)
        << row.first << " " << row.second;
  EXPECT_FALSE(CLevelManager::IsSameAtlasTexture(nullptr, Texture("rock", 2)));
  EXPECT_FALSE(CLevelManager::IsSameAtlasTexture(Texture("rock", 2), nullptr));
  // Two null textures do not count as the same file either.
  EXPECT_FALSE(CLevelManager::IsSameAtlasTexture(nullptr, nullptr));
}

TEST_F(ExportAtlas, SinkWritesNumberedTgaFilesTheMaterialsThenUse) {
  // 4 x 2 texels of four bytes give 32 bytes holding 0 to 31, the values expected back from the
  // file below.
  const orvane::video::ITexturePtr atlas = Texture("atlas", 4, 2);
  const orvane::video::ITexturePtr first = Sink(atlas);
  // The same atlas sent again takes the next number and does not overwrite the first file.
  const orvane::video::ITexturePtr second = Sink(atlas);
  EXPECT_EQ(Errors(), 0);
  EXPECT_FALSE(mSettings.failed);
  EXPECT_EQ(Files(), (std::vector<std::string>{"textures/atlas0.tga", "textures/atlas1.tga"}));
  ASSERT_TRUE(first);
  ASSERT_TRUE(second);
  // On success the sink returns another texture, named after the file; on failure, as the next
  // test shows, it returns its argument.
  EXPECT_NE(first, atlas);
  EXPECT_NE(first, second);
  EXPECT_NE(first->getName().find("atlas0"), std::string::npos) << first->getName();

  // ImageMagick and the engine's loader read the texels back.
  std::string size;
  {
    // An outside reader checks the header, so a mistake shared by the engine's writer and loader
    // would still show. The quotes keep the path one shell word.
    FILE* pipe = popen(("identify -format '%w %h' '" + (mDir.path() / "textures" / "atlas0.tga").string() + "'").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[64] = {};
    // If the command prints nothing, fgets returns null and the size stays empty, which fails the
    // comparison below.
    size = fgets(buffer, sizeof buffer, pipe) != nullptr ? buffer : "";
    pclose(pipe);
  }
  EXPECT_EQ(size, "4 2");
  const orvane::video::CImagePtr read =
      mDriver->getTextureManager()->getTextureFromFile((mDir.path() / "textures" / "atlas0.tga").c_str());
  ASSERT_TRUE(read);
  ASSERT_EQ(read->getDataSize(), 32u);
  // TGA keeps colour as blue, green, red, so the loaded image may differ in channel order from the
  // source; converting to R8G8B8A8 makes the bytes comparable one by one.
  const orvane::video::CImagePtr converted(new orvane::video::CImage(orvane::video::EPF_R8G8B8A8, *read));
  for (unsigned i = 0; i < 32; ++i) EXPECT_EQ(converted->getData()[i], i % 251) << i;

  // A new build numbers its files from 0 again.
  CLevelManager::StartAtlasFiles();
  EXPECT_EQ(CLevelManager::MakeAtlasFileName("textures", atlas), "textures\\atlas0.tga");
}

TEST_F(ExportAtlas, AtlasesThatCannotBeWrittenFailWithALineAndNoFileOutsideTheFolder) {
  // What is put in the way before the sink runs: nothing, a write-protected "textures/atlas0.tga",
  // or a plain file named "textures" that keeps the folder from being made.
  enum EBlocker { NOTHING, READ_ONLY_FILE, FOLDER_IS_A_FILE };
  const struct {
    const char* what;
    const char* name;
    unsigned width, height;
    unsigned format;
    EBlocker blocker;
    std::vector<std::string> files;  // below the level's folder afterwards
  } rows[] = {
      {"separator in the name", "../atlas", 4, 2, orvane::video::EPF_R8G8B8A8, NOTHING, {}},
      {"dots in the name", "at..las", 4, 2, orvane::video::EPF_R8G8B8A8, NOTHING, {}},
      {"backslash in the name", "sub\\atlas", 4, 2, orvane::video::EPF_R8G8B8A8, NOTHING, {}},
      {"format the TGA writer does not take", "pvr", 8, 8, orvane::video::EPF_COMPRESSED_RGBA_PVRTC_4BPP, NOTHING,
       {}},
      {"read-only atlas file of an earlier export", "atlas", 4, 2, orvane::video::EPF_R8G8B8A8, READ_ONLY_FILE,
       {"textures/atlas0.tga"}},
      {"a file where the folder goes", "atlas", 4, 2, orvane::video::EPF_R8G8B8A8, FOLDER_IS_A_FILE, {"textures"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // Clears the folder, or the file of that name, left by the row before. Counter, log and failed
    // flag are reset too, so each row is judged on its own result.
    fs::remove_all(mDir.path() / "textures");
    CLevelManager::StartAtlasFiles();
    mLog.Clear();
    mSettings.failed = false;
    if (row.blocker == READ_ONLY_FILE) {
      Touch("textures/atlas0.tga");
      ASSERT_TRUE(platform::files::SetReadOnly((mDir.path() / "textures" / "atlas0.tga").string(), true));
    }
    if (row.blocker == FOLDER_IS_A_FILE) Touch("textures");
    const orvane::video::ITexturePtr atlas = Texture(row.name, row.width, row.height, row.format);
    ASSERT_TRUE(atlas);
    // A failed write hands the same atlas back, sets the flag and logs exactly one error.
    EXPECT_EQ(Sink(atlas), atlas);
    EXPECT_TRUE(mSettings.failed);
    EXPECT_EQ(Errors(), 1);
    // A name such as "../atlas" joined to the folder would give "textures/../atlas0.tga", a file
    // in the level's folder, which this list would show.
    EXPECT_EQ(Files(), row.files);
    if (row.blocker == READ_ONLY_FILE) {
      // The earlier export's file keeps its old content.
      EXPECT_EQ(lanthorn::test::ReadAll(mDir.path() / "textures" / "atlas0.tga"), "tga");
      // The protection is lifted before the next row clears the folder.
      platform::files::SetReadOnly((mDir.path() / "textures" / "atlas0.tga").string(), false);
    }
  }
}

// Materials drawn with "DiffuseMapSampler", meshes of one interleaved vertex
// buffer (position, then texture coordinates 0) and a region of an atlas
// placed with scale (0.25, 0.5) and offset (0.5, 0).
class ExportAtlasRemap : public ExportAtlas {
 protected:
  // An empty object: the remap step moves coordinates for materials that carry user data, and what
  // the data holds plays no part in these tests.
  struct SMaterialTag : orvane::IReferenceCounted {};

  ExportAtlasRemap() {
    mRenderer = orvane::scene::atlas_test::defineAtlasRenderer(
        mDriver.get(), "AtlasRemapDiffuse",
        {{{"DiffuseMapSampler", orvane::video::ESPT_TEXTURE, orvane::video::ESPVT_SAMPLER_2D, 0}}}, 910);
    mAtlas = orvane::scene::atlas_test::makeTexture(mDriver.get(), "atlas", 64, 64);
    // The region starts at x 32, y 0 and is 16 wide and 32 high in a 64 x 64 atlas: scale 16/64
    // and 32/64, offset 32/64 and 0. Coordinates (0.5, 0.5) therefore become (0.5 * 0.25 + 0.5,
    // 0.5 * 0.5 + 0) = (0.625, 0.25), the pair expected throughout.
    mRegion = mDriver->getTextureManager()->createVirtualTexture("rock_virtual", mAtlas, 32, 0, 16, 32);
    mPlain = orvane::scene::atlas_test::makeTexture(mDriver.get(), "stone", 16, 16);
  }
  ~ExportAtlasRemap() override {
    // The region goes before the atlas it was cut from. The base destructor, which empties the
    // texture manager, runs after this one.
    mRegion = nullptr;
    mAtlas = nullptr;
    mPlain = nullptr;
  }

  orvane::video::CMaterialPtr Material(const orvane::video::ITexturePtr& diffuse, bool tagged) {
    const orvane::video::CMaterialPtr material = orvane::video::CMaterial::allocate(mRenderer, "m");
    material->setParameter(material->getParameterID("DiffuseMapSampler"), 0, diffuse);
    if (tagged) material->setUserData(new SMaterialTag);
    return material;
  }
  // A buffer holding one vertex: position (1, 2, 3), coordinates (0.5, 0.5).
  orvane::video::IBufferPtr VertexBuffer() {
    const float vertex[5] = {1, 2, 3, 0.5f, 0.5f};
    // TakeOwnership below passes this array to the buffer, so it is not deleted here. It must come
    // from new[] and not live on the stack.
    auto* bytes = new orvane::u8[sizeof vertex];
    std::memcpy(bytes, vertex, sizeof vertex);
    orvane::video::SBufferDescription description;
    description.Size = sizeof vertex;
    description.ClientData = bytes;
    description.TakeOwnership = 1;
    orvane::video::IBufferPtr buffer;
    mDriver->createBuffer(buffer, description);
    return buffer;
  }
  static orvane::scene::CMeshBufferPtr MeshBuffer(const orvane::video::IBufferPtr& vertices) {
    const orvane::video::CVertexStreamsPtr streams = orvane::video::CVertexStreams::createFromMask(
        (1u << orvane::video::EVA_POSITION) | (1u << orvane::video::EVA_TEXCOORD0));
    streams->setVertexCount(1);
    orvane::video::SVertexStream position;
    position.Buffer = vertices;
    position.ValueType = orvane::video::EVAVT_FLOAT;
    position.ArraySize = 3;
    // One vertex is five floats, 20 bytes: position at byte 0, coordinates at byte 12. Both
    // streams read the same buffer, so a remap that gives the mesh a new buffer has to bring the
    // position along.
    position.Stride = 20;
    streams->setStream(0, position);
    orvane::video::SVertexStream uv = position;
    uv.Offset = 12;
    uv.ArraySize = 2;
    streams->setStream(1, uv);
    return new orvane::scene::CMeshBuffer(streams, orvane::video::CPrimitiveStream(
                                                       nullptr, 0, 3, 0, 1, orvane::video::EIT_16BIT,
                                                       orvane::video::EPT_TRIANGLES));
  }
  orvane::scene::CSimpleMeshPtr Mesh(const orvane::scene::CMeshBufferPtr& buffer,
                                     const orvane::video::CMaterialPtr& material) {
    orvane::scene::CSimpleMeshPtr mesh(new orvane::scene::CSimpleMesh(0));
    mesh->addMeshBuffer(buffer, material, nullptr);
    return mesh;
  }
  static std::pair<float, float> Uv(const orvane::scene::CMeshBuffer& buffer) {
    // Reads the first vertex's pair through the stream's present buffer and offset, so it follows
    // a buffer that the remap has replaced. The buffer must have bytes in memory; tests with an
    // empty one compare buffer pointers instead.
    const orvane::video::SVertexStreamEntry* uv = buffer.getVertexStreams()->cfind(orvane::video::EVA_TEXCOORD0);
    float value[2] = {-1, -1};
    std::memcpy(value, static_cast<const orvane::u8*>(uv->Buffer->getData()) + uv->Offset, sizeof value);
    return {value[0], value[1]};
  }

  orvane::video::CMaterialRendererPtr mRenderer;
  orvane::video::ITexturePtr mAtlas;
  orvane::video::ITexturePtr mRegion;
  orvane::video::ITexturePtr mPlain;
};

TEST_F(ExportAtlasRemap, PackedCoordinatesOfMeshAndLodMeshNodesAreMovedIntoTheRegion) {
  enum ENode { MESH, LOD_LEVEL_0, LOD_LEVEL_1, MESH_BELOW_AN_EMPTY_NODE, SKINNED_MESH };
  // The first four rows place the same packed mesh in different spots of a node tree and expect it
  // moved. The skinned row expects its coordinates left at (0.5, 0.5), with the call still
  // succeeding.
  const struct {
    const char* what;
    ENode node;
    std::pair<float, float> uv;
  } rows[] = {
      {"mesh node", MESH, {0.625f, 0.25f}},
      {"level 0 of a LOD mesh node", LOD_LEVEL_0, {0.625f, 0.25f}},
      {"level 1 of a LOD mesh node", LOD_LEVEL_1, {0.625f, 0.25f}},
      {"mesh node below a listed node", MESH_BELOW_AN_EMPTY_NODE, {0.625f, 0.25f}},
      {"skinned mesh node", SKINNED_MESH, {0.5f, 0.5f}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const orvane::scene::CMeshBufferPtr buffer = MeshBuffer(VertexBuffer());
    // Holding a reference keeps the old buffer alive, so a new buffer cannot get its address and
    // pass for the old one.
    const orvane::video::IBufferPtr before = buffer->getVertexStreams()->getPositionStream().Buffer;
    const orvane::scene::IMeshPtr mesh = Mesh(buffer, Material(mRegion, true));
    orvane::scene::ISceneNodePtr node;
    switch (row.node) {
      case MESH:
        node = new orvane::scene::CMeshSceneNode(mesh);
        break;
      case LOD_LEVEL_0:
      case LOD_LEVEL_1: {
        boost::intrusive_ptr<orvane::scene::CLodMeshSceneNode> lod(new orvane::scene::CLodMeshSceneNode(
            new orvane::scene::CRangeLodSelector(std::vector<float>{10.f}, std::vector<float>{0.f}), nullptr, -1, orvane::core::vector3df(0, 0, 0),
            orvane::core::quaternion(), orvane::core::vector3df(1, 1, 1)));
        // The selector is given one range value and must offer two levels, otherwise level 1 below
        // would not exist.
        ASSERT_GE(lod->getSelector()->getLodCount(), 2u);
        lod->getLodMeshes(row.node == LOD_LEVEL_0 ? 0 : 1).push_back(mesh);
        node = lod;
        break;
      }
      case MESH_BELOW_AN_EMPTY_NODE:
        // The listed node draws with an unpacked texture; the packed mesh hangs below it and is
        // not in the list. The row passes only if the remap walks down to the children.
        node = new orvane::scene::CMeshSceneNode(Mesh(MeshBuffer(VertexBuffer()), Material(mPlain, true)));
        new orvane::scene::CMeshSceneNode(mesh, node.get());
        break;
      case SKINNED_MESH:
        // The class is the same as in the plain mesh row; the node type alone marks it as skinned.
        node = new orvane::scene::CMeshSceneNode(mesh, nullptr, -1, orvane::scene::ESNT_COLLADA_SKIN_MESH);
        break;
    }
    EXPECT_TRUE(CLevelManager::RemapAtlasTexCoords({node}));
    const std::pair<float, float> uv = Uv(*buffer);
    EXPECT_FLOAT_EQ(uv.first, row.uv.first);
    EXPECT_FLOAT_EQ(uv.second, row.uv.second);
    // Remapped buffers read from a copy; the position comes along.
    const orvane::video::SVertexStreamEntry& position = buffer->getVertexStreams()->getPositionStream();
    // A moved mesh reads from a new buffer, a skinned one keeps the buffer it had.
    EXPECT_EQ(position.Buffer != before, row.node != SKINNED_MESH);
    // Position and coordinates still share one buffer after the copy, so the vertex stays
    // interleaved.
    EXPECT_EQ(position.Buffer, buffer->getVertexStreams()->cfind(orvane::video::EVA_TEXCOORD0)->Buffer);
    float x = 0;
    std::memcpy(&x, position.Buffer->getData(), sizeof x);
    EXPECT_EQ(x, 1.f);
    // Remapping again leaves a buffer that was remapped alone within one call
    // only: two nodes of one mesh move its coordinates once.
    if (row.node == MESH) {
      const orvane::scene::ISceneNodePtr twin(new orvane::scene::CMeshSceneNode(mesh));
      const orvane::scene::CMeshBufferPtr other = MeshBuffer(VertexBuffer());
      // Two meshes over one buffer, both listed in a single call. A second move would give 0.625 *
      // 0.25 + 0.5 = 0.65625 instead of 0.625.
      EXPECT_TRUE(CLevelManager::RemapAtlasTexCoords(
          {new orvane::scene::CMeshSceneNode(Mesh(other, Material(mRegion, true))),
           new orvane::scene::CMeshSceneNode(Mesh(other, Material(mRegion, true)))}));
      EXPECT_FLOAT_EQ(Uv(*other).first, 0.625f);
      EXPECT_FLOAT_EQ(Uv(*other).second, 0.25f);
    }
  }
  EXPECT_EQ(Errors(), 0);
}

TEST_F(ExportAtlasRemap, SharedVertexDataAndMaterialsWithoutUserDataKeepTheirCoordinates) {
  // Three mesh buffers read the same vertex bytes, but only the first may see moved coordinates.
  // Writing into the shared bytes would shift all three, so the remap has to give a packed mesh
  // its own copy.
  const orvane::video::IBufferPtr shared = VertexBuffer();
  const orvane::scene::CMeshBufferPtr packed = MeshBuffer(shared);
  const orvane::scene::CMeshBufferPtr untagged = MeshBuffer(shared);
  const orvane::scene::CMeshBufferPtr unpacked = MeshBuffer(shared);
  const orvane::scene::ISceneNodePtr root(new orvane::scene::CMeshSceneNode(Mesh(packed, Material(mRegion, true))));
  new orvane::scene::CMeshSceneNode(Mesh(untagged, Material(mRegion, false)), root.get());
  new orvane::scene::CMeshSceneNode(Mesh(unpacked, Material(mPlain, true)), root.get());

  EXPECT_TRUE(CLevelManager::RemapAtlasTexCoords({root}));
  EXPECT_EQ(Errors(), 0);
  // The tagged mesh with the packed texture is moved as usual, in its own copy.
  EXPECT_FLOAT_EQ(Uv(*packed).first, 0.625f);
  EXPECT_FLOAT_EQ(Uv(*packed).second, 0.25f);
  // A packed texture without user data: its own copy, coordinates unchanged.
  EXPECT_NE(untagged->getVertexStreams()->getPositionStream().Buffer, shared);
  EXPECT_NE(untagged->getVertexStreams()->getPositionStream().Buffer,
            packed->getVertexStreams()->getPositionStream().Buffer);
  EXPECT_EQ(Uv(*untagged), std::make_pair(0.5f, 0.5f));
  // The unpacked mesh still reads the shared buffer, untouched.
  EXPECT_EQ(unpacked->getVertexStreams()->getPositionStream().Buffer, shared);
  EXPECT_EQ(Uv(*unpacked), std::make_pair(0.5f, 0.5f));
}

// Hundreds of mesh buffers, each drawn by two meshes and each mesh by two
// nodes: every buffer moves into the region once, (0.5, 0.5) to
// (0.625, 0.25), never twice.
TEST_F(ExportAtlasRemap, EveryBufferOfManySharedOnesMovesOnce) {
  const orvane::video::CMaterialPtr material = Material(mRegion, true);
  std::vector<orvane::scene::CMeshBufferPtr> buffers;
  orvane::scene::SSceneNodeArray nodes;
  // Each of the 300 buffers is met four times, through two meshes with two nodes each, which makes
  // 1200 nodes in one call.
  for (int i = 0; i < 300; ++i) {
    buffers.push_back(MeshBuffer(VertexBuffer()));
    for (int mesh = 0; mesh < 2; ++mesh) {
      const orvane::scene::IMeshPtr shared = Mesh(buffers.back(), material);
      for (int node = 0; node < 2; ++node) nodes.push_back(new orvane::scene::CMeshSceneNode(shared));
    }
  }
  EXPECT_TRUE(CLevelManager::RemapAtlasTexCoords(nodes));
  EXPECT_EQ(Errors(), 0);
  for (const orvane::scene::CMeshBufferPtr& buffer : buffers) {
    // ASSERT stops at the first wrong buffer, so one fault does not print hundreds of failures.
    ASSERT_FLOAT_EQ(Uv(*buffer).first, 0.625f);
    ASSERT_FLOAT_EQ(Uv(*buffer).second, 0.25f);
  }
}

TEST_F(ExportAtlasRemap, BuffersThatCannotBeCopiedOrReadAreLoggedAndLeftAlone) {
  // No bytes in memory to copy.
  orvane::video::SBufferDescription description;
  // The buffer has a size of 20 bytes but gets no ClientData, so there is nothing to copy from.
  description.Size = 20;
  orvane::video::IBufferPtr empty;
  mDriver->createBuffer(empty, description);
  ASSERT_TRUE(empty);
  const orvane::scene::CMeshBufferPtr noData = MeshBuffer(empty);
  // Coordinates past the end of their buffer.
  const orvane::scene::CMeshBufferPtr tooShort = MeshBuffer(VertexBuffer());
  // With two vertices the second one's coordinates would lie at bytes 32 to 39, while the buffer
  // ends after 20.
  tooShort->getVertexStreams()->setVertexCount(2);
  for (const orvane::scene::CMeshBufferPtr& buffer : {noData, tooShort}) {
    mLog.Clear();
    const orvane::video::IBufferPtr before = buffer->getVertexStreams()->getPositionStream().Buffer;
    EXPECT_FALSE(
        CLevelManager::RemapAtlasTexCoords({new orvane::scene::CMeshSceneNode(Mesh(buffer, Material(mRegion, true)))}));
    // Each bad buffer gives one logged error and a false result, and the mesh keeps reading the
    // buffer it had.
    EXPECT_EQ(Errors(), 1);
    EXPECT_EQ(buffer->getVertexStreams()->getPositionStream().Buffer, before);
  }
}

TEST_F(ExportAtlasRemap, TheBuildPutsTextureOptionsAndLookUpBackAndNumbersFromZero) {
  const orvane::scene::CSceneManagerPtr scene(new orvane::scene::CSceneManager(nullptr, mDriver.get()));
  orvane::video::CTextureManager* textures = mDriver->getTextureManager();
  CLevelManager level;
  // The starting options have bits 0x300 clear. Each row sets this value again and expects exactly
  // it back, whether the build succeeds or not.
  const orvane::u32 options = textures->getOptions() & ~0x300u;
  // A mesh the remap step cannot copy: the build fails after the compile.
  orvane::video::SBufferDescription description;
  description.Size = 20;
  orvane::video::IBufferPtr empty;
  mDriver->createBuffer(empty, description);
  const orvane::scene::ISceneNodePtr failing(
      new orvane::scene::CMeshSceneNode(Mesh(MeshBuffer(empty), Material(mRegion, true))));
  // Its material uses a texture outside the atlas, so the build has nothing to pack and still
  // counts as a success.
  const orvane::scene::ISceneNodePtr plain(
      new orvane::scene::CMeshSceneNode(Mesh(MeshBuffer(VertexBuffer()), Material(mPlain, true))));
  const struct {
    const char* what;
    bool tgaBefore;
    orvane::scene::CSceneManager* scene;
    orvane::scene::SSceneNodeArray nodes;
    bool built;
  } rows[] = {
      {"nothing to pack, pvx look-up", false, scene.get(), {plain}, true},
      {"nothing to pack, tga look-up", true, scene.get(), {plain}, true},
      {"a mesh that cannot be remapped", false, scene.get(), {failing}, false},
      {"no scene manager", true, nullptr, {plain}, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    mLog.Clear();
    // The choice between tga and pvx look-up belongs to the process-wide file system. Rows start
    // from both settings, so a build that always ended on the same one would be noticed.
    if (row.tgaBefore)
      GetEditorFileSystem()->UseTgaTextures();
    else
      GetEditorFileSystem()->UsePvxTextures();
    textures->setOptions(options);
    // The counter is past 0 when the build starts.
    EXPECT_EQ(CLevelManager::MakeAtlasFileName("textures", mAtlas), "textures\\atlas0.tga");
    EXPECT_EQ(level.BuildExportAtlas(row.scene, row.nodes), row.built);
    // Each failing row logs exactly one error, a successful one none.
    EXPECT_EQ(Errors(), row.built ? 0 : 1);
    EXPECT_EQ(textures->getOptions(), options);
    EXPECT_EQ(GetEditorFileSystem()->IsUsingTgaTextures(), row.tgaBefore);
    // Number 0 was taken just before the build, so getting it again shows that the build restarted
    // the count. The row without a scene manager is not held to this.
    if (row.scene != nullptr) {
      EXPECT_EQ(CLevelManager::MakeAtlasFileName("textures", mAtlas), "textures\\atlas0.tga");
    }
    // MakeAtlasFileName uses up a number on each call, and the next row again expects 0 first.
    CLevelManager::StartAtlasFiles();
  }
  // Puts the shared file system back to pvx look-up, since the last row leaves it on tga.
  GetEditorFileSystem()->UsePvxTextures();
}

TEST_F(ExportAtlasRemap, TheBuildDrawsTheLevelsMeshNodesIntoAnAtlasFileTheMaterialsThenUse) {
  // Mesh nodes of the level's scene, drawn through the draw compiler as an
  // export draws them, on the main thread as the editor does; both textures
  // have a TGA file in the level folder. The fixture's own atlas goes: the
  // build's atlas is the texture manager's "atlas".
  tbx::ThreadMgr::Get()->SetMainThread();
  mRegion = nullptr;
  mAtlas = nullptr;
  const orvane::scene::CSceneManagerPtr scene(new orvane::scene::CSceneManager(nullptr, mDriver.get()));
  // The texture test accepts "models\\rock.png" only with a "rock.tga" to be found; without these
  // two files neither texture would be packed.
  Touch("rock.tga");
  Touch("moss.tga");
  const orvane::video::ITexturePtr rock = Texture("models\\rock.png", 16, 16);
  const orvane::video::ITexturePtr moss = Texture("models\\moss.png", 16, 16);
  // The sampler reads the mesh's texture coordinates 0 (attribute 1), which
  // the shader takes from the vertices.
  const orvane::video::CMaterialRendererPtr meshCoords = orvane::scene::atlas_test::defineAtlasRenderer(
      mDriver.get(), "AtlasMeshCoordsDiffuse",
      {{{"DiffuseMapSampler", orvane::video::ESPT_TEXTURE, orvane::video::ESPVT_SAMPLER_2D, 0,
         orvane::video::EVA_TEXCOORD0}}},
      912);
  ASSERT_TRUE(meshCoords);
  const auto material = [&](const orvane::video::ITexturePtr& diffuse) {
    const orvane::video::CMaterialPtr made = orvane::video::CMaterial::allocate(meshCoords, "m");
    made->setParameter(made->getParameterID("DiffuseMapSampler"), 0, diffuse);
    // Without user data the material's texture would be packed, but its mesh would keep the old
    // coordinates.
    made->setUserData(new SMaterialTag);
    return made;
  };
  const orvane::video::CMaterialPtr rockMaterial = material(rock);
  const orvane::video::CMaterialPtr mossMaterial = material(moss);
  const orvane::scene::CMeshBufferPtr rockBuffer = MeshBuffer(VertexBuffer());
  const orvane::scene::CMeshBufferPtr mossBuffer = MeshBuffer(VertexBuffer());
  orvane::scene::ISceneNode* root = scene->getRootSceneNode();
  const orvane::scene::ISceneNodePtr rockNode(
      new orvane::scene::CMeshSceneNode(Mesh(rockBuffer, rockMaterial), root));
  const orvane::scene::ISceneNodePtr mossNode(
      new orvane::scene::CMeshSceneNode(Mesh(mossBuffer, mossMaterial), root));
  // Works out the nodes' world transforms by hand before the build draws them, as the test runs no
  // scene update of its own.
  root->refreshAbsoluteTransformation(true, true);

  CLevelManager level;
  EXPECT_TRUE(level.BuildExportAtlas(scene.get(), {rockNode, mossNode}));
  EXPECT_EQ(Errors(), 0);
  // Two textures go into one file, and the source files stay in place.
  EXPECT_EQ(Files(), (std::vector<std::string>{"moss.tga", "rock.tga", "textures/atlas0.tga"}));

  // Both materials now draw from regions of the one written atlas.
  const orvane::u16 sampler = rockMaterial->getParameterID("DiffuseMapSampler");
  orvane::video::ITexturePtr rockHeld, mossHeld;
  ASSERT_TRUE(rockMaterial->getParameter(sampler, 0, rockHeld));
  ASSERT_TRUE(mossMaterial->getParameter(sampler, 0, mossHeld));
  ASSERT_TRUE(rockHeld && mossHeld);
  EXPECT_NE(rockHeld, rock);
  EXPECT_NE(mossHeld, moss);
  // A region is a virtual texture whose parent is the atlas it lies in; one parent for both means
  // that both were packed into the same atlas.
  ASSERT_TRUE(rockHeld->getParent());
  EXPECT_EQ(rockHeld->getParent(), mossHeld->getParent());
  const orvane::video::ITexturePtr atlas = rockHeld->getParent();

  // The file holds the atlas: a TGA of its size, as ImageMagick reads it.
  const std::string file = (mDir.path() / "textures" / "atlas0.tga").string();
  EXPECT_NE(atlas->getName().find("atlas0"), std::string::npos) << atlas->getName();
  std::string identified;
  {
    FILE* pipe = popen(("identify -format '%m %w %h' '" + file + "'").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[64] = {};
    identified = fgets(buffer, sizeof buffer, pipe) != nullptr ? buffer : "";
    pclose(pipe);
  }
  // The format, width and height that ImageMagick reports must match the atlas the materials now
  // hold, so file and texture agree.
  EXPECT_EQ(identified,
            "TGA " + std::to_string(atlas->getWidth()) + " " + std::to_string(atlas->getHeight()));
  // Their coordinates moved into their regions, each its own.
  EXPECT_NE(Uv(*rockBuffer), std::make_pair(0.5f, 0.5f));
  // Both meshes started at (0.5, 0.5), so different results mean different regions.
  EXPECT_NE(Uv(*rockBuffer), Uv(*mossBuffer));
  // The nodes are taken out of the scene before the locals holding scene, materials and textures
  // go.
  rockNode->remove();
  mossNode->remove();
}

}  // namespace
