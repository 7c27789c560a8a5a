// The node of an entry of the library at offset 228: built by scene
// construction from a written document, it holds the entry's two strings
// and lets them go with it; an entry whose text lies outside the document
// makes no node.
#include <string>

#include <gtest/gtest.h>

#include "colladaTestSupport.h"
#include "orvane/collada/CColladaDataSceneNode.h"
#include "orvane/collada/CColladaFactory.h"
#include "orvane/collada/CRootSceneNode.h"
#include "orvane/core/CSharedStringHeap.h"
#include "orvane/video/CNullDriver.h"

namespace orvane::test {
namespace {

using collada::CColladaDatabase;
namespace format = bdae::format;
constexpr u32 ENTRY_SIZE = 64;

class ColladaDataNode : public ColladaTest {
 protected:
  // One entry "probe-228" / "Probe Two Two Eight", and a scene whose node
  // holds an instance of kind 16 naming entry 0.
  std::string WriteDocument() {
    bdae::DocumentWriter doc;
    const bdae::Place entries = doc.library(collada::SCollada::kLibrary228, 1, ENTRY_SIZE);
    bdae::ImageWriter& image = doc.image();
    image.text(entries, "probe-228");
    image.text(entries.at(8), "Probe Two Two Eight");
    const bdae::Place scenes = doc.library(format::kRootVisualScenes, 1, format::kVisualSceneSize);
    const bdae::Place node = doc.visualScene(scenes, "scene", 1);
    doc.node(node, "holder", "Holder");
    const bdae::Place record = image.block(8);
    image.put32(record, 0);
    doc.instance(doc.instances(node, 1), collada::EIK_LIBRARY228, record);
    bdae::SceneInstances(doc, {"#scene"});
    return Write("data228.bdae", doc.finish());
  }
};

TEST_F(ColladaDataNode, SceneConstructionBuildsTheNodeHoldingBothStrings) {
  const video::CNullDriverPtr driver = new video::CNullDriver(nullptr);
  CColladaDatabase database(WriteDocument().c_str());
  const u32 before = core::CSharedStringHeap::getCount();
  {
    const collada::CRootSceneNodePtr root = database.constructScene(driver.get());
    ASSERT_TRUE(root);
    const scene::ISceneNodePtr found = root->findNodeByType(collada::ESNT_COLLADA_DATA);
    auto* node = dynamic_cast<collada::CColladaDataSceneNode*>(found.get());
    ASSERT_NE(nullptr, node);
    EXPECT_EQ(0x64636164u, node->getType());
    EXPECT_STREQ("probe-228", node->getFirstString().c_str());
    EXPECT_STREQ("Probe Two Two Eight", node->getSecondString().c_str());
    EXPECT_STREQ("Holder", node->getParent()->getName());
    EXPECT_GE(core::CSharedStringHeap::getCount(), before + 2);
  }
  EXPECT_EQ(before, core::CSharedStringHeap::getCount()) << "the node released both strings";
}

TEST_F(ColladaDataNode, AnEntryWhoseTextLiesOutsideTheDocumentMakesNoNode) {
  const std::string path = WriteDocument();
  CColladaDatabase database(path.c_str());
  const u8* entry = database.findInLibrary(collada::SCollada::kLibrary228, ENTRY_SIZE, 0, "probe-228");
  ASSERT_NE(nullptr, entry);
  const res::span* image = database.getView().spanOf(entry, ENTRY_SIZE);
  ASSERT_NE(nullptr, image);
  mLog.clear();
  // The second text field would lie past the end of the image.
  EXPECT_FALSE(collada::CColladaFactory::getDefault()->createLibrary228Node(database, image->end - 12));
  int errors = 0;
  for (const auto& line : mLog.lines())
    errors += line.level == ELL_ERROR && line.text.find("outside the document") != std::string::npos &&
              line.text.find("data228.bdae") != std::string::npos;
  EXPECT_EQ(1, errors);
}

}  // namespace
}  // namespace orvane::test
