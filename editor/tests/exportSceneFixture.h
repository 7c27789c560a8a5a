// A level named Town of an empty solution in a temporary folder with its
// "scene" folder, and collidable level objects whose scene nodes the tests
// build: what the navigation-mesh and dynamic-occlusion exports read.
#pragma once

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Solution/Solution.h"
#include "levelObjectFixture.h"
#include "meshNode.h"
#include "orvane/scene/CMeshSceneNode.h"
#include "orvane/scene/CSimpleMesh.h"
#include "orvane/scene/IMesh.h"
#include "orvane/video/CNullDriver.h"
#include "orvane/video/SVertexStream.h"
#include "support/clientBuffer.h"
#include "testSupport.h"
#include "buildPaths.h"

namespace lanthorn::test {

using orvane::test::ClientBuffer;

// A triangle-list mesh buffer of float positions and 16-bit indices.
inline orvane::scene::CMeshBufferPtr TriangleBuffer(const std::vector<orvane::core::vector3df>& positions,
                                                    const std::vector<uint16_t>& indices) {
  using namespace orvane::video;
  CVertexStreamsPtr streams = CVertexStreams::createFromMask(0);
  SVertexStream stream;
  stream.Buffer =
      ClientBuffer(EBK_VERTEX_DATA, positions.data(), positions.size() * sizeof(orvane::core::vector3df));
  stream.ValueType = EVAVT_FLOAT;
  stream.ArraySize = 3;
  stream.Stride = sizeof(orvane::core::vector3df);
  streams->setStream(0, stream);
  streams->setVertexCount(static_cast<orvane::u32>(positions.size()));
  const IBufferPtr indexBuffer = ClientBuffer(EBK_INDEX_DATA, indices.data(), indices.size() * 2);
  return orvane::scene::CMeshBufferPtr(new orvane::scene::CMeshBuffer(
      streams, CPrimitiveStream(indexBuffer, 0, static_cast<orvane::u32>(indices.size()), 0,
                                static_cast<orvane::u32>(positions.size()), EIT_16BIT, EPT_TRIANGLES)));
}

// A mesh scene node of that name and kind whose one buffer holds the
// triangles (three corners each) and whose box is theirs.
inline orvane::scene::ISceneNodePtr TriangleMeshNode(const std::string& name,
                                                     const std::vector<orvane::core::vector3df>& corners,
                                                     uint32_t type = orvane::scene::ESNT_COLLADA_MESH) {
  std::vector<uint16_t> indices;
  for (size_t i = 0; i < corners.size(); ++i) indices.push_back(static_cast<uint16_t>(i));
  boost::intrusive_ptr<orvane::scene::CSimpleMesh> mesh(new orvane::scene::CSimpleMesh());
  mesh->addMeshBuffer(TriangleBuffer(corners, indices));
  orvane::core::aabbox3df box(corners.empty() ? orvane::core::vector3df(0, 0, 0) : corners[0]);
  for (const orvane::core::vector3df& corner : corners) box.addInternalPoint(corner);
  mesh->setBoundingBox(box);
  orvane::scene::ISceneNodePtr node(new orvane::scene::CMeshSceneNode(mesh, nullptr, -1, type));
  node->setName(name.c_str());
  return node;
}

// A flat square at height z from (x0, y0) to (x1, y1), facing up, in two
// triangles.
inline std::vector<orvane::core::vector3df> FloorCorners(float x0, float y0, float x1, float y1,
                                                         float z = 0) {
  using orvane::core::vector3df;
  return {vector3df(x0, y0, z), vector3df(x1, y0, z), vector3df(x1, y1, z),
          vector3df(x0, y0, z), vector3df(x1, y1, z), vector3df(x0, y1, z)};
}

class ExportSceneFixture : public LevelObjectFixture {
 protected:
  ExportSceneFixture() : mWorkingDirectory(std::filesystem::current_path()) {
    // Every solution's load reads the editor's built-in components last.
    SLibraryFiles files;
    files.builtinFolder = wxString::FromUTF8(
        (std::filesystem::path(LANTHORN_TEST_DATA_DIR).parent_path().parent_path() / "samples").string());
    mObjects.SetLibraryFiles(files);
    std::filesystem::create_directories(Scene());
    std::filesystem::create_directories(mDir.path() / "levels");
    WriteAll(mDir.path() / "game.lvs", "<solution/>");
    EXPECT_TRUE(mSolution.Open(wxString::FromUTF8((mDir.path() / "game.lvs").string()))) << Entries();
    NameLevel("Town");
    mCollider = AddTemplate("Collider", "", PARTS_COLLISION);
    mPlain = AddTemplate("Plain", "", PARTS_NONE);
  }
  ~ExportSceneFixture() override { mSolution.Close(); }

  std::filesystem::path Scene() const { return mDir.path() / "scene"; }
  void NameLevel(const char* name) {
    mLevel.SetLevelPath(wxString::FromUTF8((mDir.path() / "levels" / (std::string(name) + ".lv")).string()));
  }

  // A level object of the template under the root with the node as its
  // scene node.
  CLevelObject* AddObject(orvane::scene::ISceneNode* node, bool collides = true) {
    CLevelObject* object = mLevel.CreateObject(mLevel.CreateRoot(), collides ? mCollider : mPlain);
    object->SetSceneNode(node);
    return object;
  }
  // A mesh node of that name and own box, kept alive by the fixture.
  MeshNode* Node(const std::string& name, const orvane::core::aabbox3df& box,
                 uint32_t type = orvane::scene::ESNT_COLLADA_MESH) {
    boost::intrusive_ptr<MeshNode> node(new MeshNode(name, type));
    node->setBoundingBox(box);
    mNodes.push_back(node);
    return node.get();
  }

  ScopedWorkingDirectory mWorkingDirectory;
  ScopedTempDir mDir{"lanthorn-export-scene"};
  CSolution mSolution;
  CGameObjectTemplate* mCollider = nullptr;
  CGameObjectTemplate* mPlain = nullptr;
  std::vector<boost::intrusive_ptr<orvane::scene::ISceneNode>> mNodes;
};

}  // namespace lanthorn::test
