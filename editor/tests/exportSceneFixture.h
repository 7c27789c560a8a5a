// A level named Town of an empty solution in a temporary folder with its
// "scene" folder, and collidable level objects whose scene nodes the tests
// build: what the navigation-mesh and dynamic-occlusion exports read.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Solution/Solution.h"
#include "levelObjectFixture.h"
#include "meshNode.h"
#include "testSupport.h"

namespace lanthorn::test {

class ExportSceneFixture : public LevelObjectFixture {
 protected:
  ExportSceneFixture() : mWorkingDirectory(std::filesystem::current_path()) {
    // Every solution's load reads the editor's built-in components last.
    SLibraryFiles files;
    files.builtinFolder =
        wxString::FromUTF8((std::filesystem::path(LANTHORN_TEST_DATA_DIR).parent_path().parent_path() / "samples")
                               .string());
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
