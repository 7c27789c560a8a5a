// The simple mesh: buffers with their materials and maps, the out-of-range
// answers, the box recomputed from the vertex ranges, copies that share the
// buffers, and a map of another renderer than its material's refused.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "assertCapture.h"
#include "orvane/scene/CSimpleMesh.h"
#include "orvane/scene/primitiveMeshes.h"
#include "support/recordingDriver.h"

namespace orvane::scene {
namespace {

// Every material is stored at the same index as a map made for its own renderer. Equal indices
// therefore give a pair the mesh accepts, and mixed ones give the mismatch that the last test
// needs.
class SimpleMeshTest : public ::testing::Test {
 protected:
  SimpleMeshTest() : driver(new test::CSceneRecordingDriver) {
    for (int i = 0; i < 3; ++i) {
      materials.push_back(
          test::makeTestMaterial(driver.get(), ("simple mesh material " + std::to_string(i)).c_str()));
      maps.push_back(video::CMaterialVertexAttributeMap::create(materials.back()->getMaterialRenderer()));
    }
  }

  // A buffer of positions whose primitive stream covers vertices
  // [0, rangeEnd) only.
  CMeshBufferPtr positionBuffer(const std::vector<core::vector3df>& positions, u32 rangeEnd) {
    CMeshBufferPtr buffer;
    // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that returns
    // void.
    EXPECT_TRUE(makeIndexedMeshBuffer(buffer, 0x1, driver.get(), static_cast<u32>(positions.size()), 3,
                                      video::EBU_STATIC));
    video::SMappedVertexStream view;
    EXPECT_TRUE(mapMeshBufferStreams(*buffer, view, nullptr, nullptr, nullptr, video::EBA_WRITE));
    // Vertices are placed by the stride of the stream and not by the 12 bytes of a position, so
    // the third one starts at 2 * Stride.
    for (size_t i = 0; i < positions.size(); ++i)
      std::memcpy(view.get() + i * view.getStream()->Stride, &positions[i], 12);
    view.unmap();
    const video::CPrimitiveStream& p = buffer->getPrimitiveStream();
    // Keeps the index buffer and the count and replaces only the vertex range. Vertices from
    // rangeEnd on stay in the buffer but outside the range.
    buffer->setPrimitiveStream(video::CPrimitiveStream(p.getIndexBuffer(), 0, p.getCount(), 0, rangeEnd,
                                                       video::EIT_16BIT, video::EPT_TRIANGLES));
    return buffer;
  }
  // Uses the first two pairs of material and map. The third stays free, so a test can tell a
  // replaced entry from an untouched one.
  CSimpleMeshPtr twoEntryMesh() {
    CSimpleMeshPtr mesh(new CSimpleMesh);
    mesh->addMeshBuffer(positionBuffer({{1, 2, 3}}, 1), materials[0], maps[0]);
    mesh->addMeshBuffer(positionBuffer({{4, 5, 6}}, 1), materials[1], maps[1]);
    return mesh;
  }

  test::AssertCapture asserts;
  // Declared before the materials and maps, so it is released after them: members are destroyed in
  // reverse order.
  boost::intrusive_ptr<test::CSceneRecordingDriver> driver;
  std::vector<video::CMaterialPtr> materials;
  std::vector<video::CMaterialVertexAttributeMapPtr> maps;
};

TEST_F(SimpleMeshTest, EdgeCases) {
  struct Case {
    const char* name;
    // Each check is a function returning void, so a failed ASSERT leaves only its own case and the
    // loop goes on with the next.
    std::function<void()> check;
  };
  const std::vector<Case> cases = {
      {"a null buffer is not added",
       [&] {
         CSimpleMeshPtr mesh(new CSimpleMesh);
         mesh->addMeshBuffer(nullptr, materials[0], maps[0]);
         EXPECT_EQ(0u, mesh->getMeshBufferCount());
       }},
      {"past two entries: no material, and setting one changes nothing",
       [&] {
         CSimpleMeshPtr mesh = twoEntryMesh();
         EXPECT_EQ(nullptr, mesh->getMaterial(5));
         EXPECT_EQ(nullptr, mesh->getMaterialVertexAttributeMap(5));
         EXPECT_EQ(nullptr, mesh->getMeshBuffer(5));
         // The pair itself fits together, so the index is the only reason for the call to have no
         // effect.
         mesh->setMaterial(5, materials[2], maps[2]);
         ASSERT_EQ(2u, mesh->getMeshBufferCount());
         EXPECT_EQ(materials[0], mesh->getMaterial(0));
         EXPECT_EQ(materials[1], mesh->getMaterial(1));
         EXPECT_EQ(maps[1], mesh->getMaterialVertexAttributeMap(1));
       }},
      {"a new mesh's box is empty; recomputed without buffers it is the point box at the origin",
       [&] {
         CSimpleMeshPtr mesh(new CSimpleMesh);
         EXPECT_TRUE(mesh->getBoundingBox().isEmpty());
         // Recomputing over no buffers does not bring back the empty box of a new mesh but a box
         // from the origin to the origin.
         mesh->recalculateBoundingBox();
         EXPECT_EQ(core::aabbox3df(0, 0, 0, 0, 0, 0), mesh->getBoundingBox());
       }},
      {"two buffers: the union of the boxes of their vertex ranges",
       [&] {
         CSimpleMeshPtr mesh(new CSimpleMesh);
         mesh->addMeshBuffer(positionBuffer({{1, 2, 3}, {4, 5, 6}}, 2));
         // The third vertex lies outside the range and does not count.
         mesh->addMeshBuffer(positionBuffer({{-1, 0, 10}, {2, 2, 2}, {100, 100, 100}}, 2));
         // The ranges give (1, 2, 3) to (4, 5, 6) and (-1, 0, 2) to (2, 2, 10), together (-1, 0,
         // 2) to (4, 5, 10). With the third vertex counted the upper corner would be at 100.
         mesh->recalculateBoundingBox();
         EXPECT_EQ(core::aabbox3df(-1, 0, 2, 4, 5, 10), mesh->getBoundingBox());
       }},
      {"the transformed box is the box moved by the matrix",
       [&] {
         CSimpleMeshPtr mesh(new CSimpleMesh);
         mesh->setBoundingBox(core::aabbox3df(1, 2, 3, 4, 5, 6));
         core::matrix4 moved;
         moved.setTranslation(core::vector3df(10, 0, -1));
         core::aabbox3df out;
         // A pure translation moves both corners alike: x 1 and 4 become 11 and 14, y stays at 2
         // and 5, z 3 and 6 become 2 and 5.
         mesh->getTransformedBoundingBox(out, moved);
         EXPECT_EQ(core::aabbox3df(11, 2, 2, 14, 5, 5), out);
       }},
      {"a clone shares buffers, materials and maps: a vertex written through one shows in the other",
       [&] {
         CSimpleMeshPtr mesh = twoEntryMesh();
         // Deliberately not the box of the vertices, which would be (1, 2, 3) to (4, 5, 6). Equal
         // boxes later mean that the clone took over the stored one and did not recompute it.
         mesh->setBoundingBox(core::aabbox3df(1, 1, 1, 2, 2, 2));
         CSimpleMeshPtr copy = mesh->clone();
         ASSERT_NE(mesh, copy);
         ASSERT_EQ(2u, copy->getMeshBufferCount());
         EXPECT_EQ(mesh->getBoundingBox(), copy->getBoundingBox());
         for (u32 i = 0; i < 2; ++i) {
           EXPECT_EQ(mesh->getMaterial(i), copy->getMaterial(i));
           EXPECT_EQ(mesh->getMaterialVertexAttributeMap(i), copy->getMaterialVertexAttributeMap(i));
         }
         video::SMappedVertexStream written;
         ASSERT_TRUE(mapMeshBufferStreams(*copy->getMeshBuffer(1), written, nullptr, nullptr, nullptr,
                                          video::EBA_WRITE));
         const core::vector3df moved(7, 8, 9);
         std::memcpy(written.get(), &moved, 12);
         // The write mapping ends before the same buffer is mapped again for reading.
         written.unmap();
         video::SMappedVertexStream read;
         ASSERT_TRUE(
             mapMeshBufferStreams(*mesh->getMeshBuffer(1), read, nullptr, nullptr, nullptr, video::EBA_READ));
         core::vector3df seen;
         std::memcpy(&seen, read.get(), 12);
         // The original mesh was filled with (4, 5, 6) here, so (7, 8, 9) can only have come
         // through the clone.
         EXPECT_EQ(moved, seen);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.check();
  }
  // None of the cases may raise an assertion: null buffers and indices out of range are ignored
  // quietly, unlike a map that does not fit.
  EXPECT_TRUE(asserts.empty());
}

TEST_F(SimpleMeshTest, AMapOfAnotherRendererThanItsMaterialsIsRefused) {
  CSimpleMeshPtr mesh = twoEntryMesh();
  // Neither argument is what entry 0 holds, so the checks below would notice if just one of the
  // two had been stored before the refusal.
  mesh->setMaterial(0, materials[2], maps[1]);
  EXPECT_EQ(1, asserts.count("attribute map is not one of the material's renderer"));
  EXPECT_EQ(materials[0], mesh->getMaterial(0));
  EXPECT_EQ(maps[0], mesh->getMaterialVertexAttributeMap(0));

  // Removing the material while passing a map is a mismatch as well. The assertion count runs on
  // over the test, hence 2.
  mesh->setMaterial(0, nullptr, maps[2]);
  EXPECT_EQ(2, asserts.count("attribute map is not one of the material's renderer"));
  EXPECT_EQ(materials[0], mesh->getMaterial(0));

  // The same material with its own map goes through, so the first refusal was due to the map
  // alone.
  mesh->setMaterial(0, materials[2], maps[2]);
  EXPECT_EQ(materials[2], mesh->getMaterial(0));
  EXPECT_EQ(maps[2], mesh->getMaterialVertexAttributeMap(0));
}

}  // namespace
}  // namespace orvane::scene
