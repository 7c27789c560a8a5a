// The collada mesh base of the skinned and morphing meshes: its state-flag
// changes, the transformation a buffer is drawn with, the world
// transformation it hands the driver, and the refresh of a buffer's
// vertex-attribute binding.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "logCapture.h"
#include "materialRendererTestSupport.h"
#include "orvane/collada/CColladaMeshBase.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CMaterialRenderer.h"
#include "orvane/video/CNullDriver.h"
#include "orvane/video/CVertexStreams.h"

namespace orvane::test {
namespace {

using collada::CColladaMeshBase;

// A mesh of the base with buffers and an own transformation; it records the
// calls of its bit-0 setter.
class CBaseTestMesh : public CColladaMeshBase {
 public:
  // The database has neither a resource file nor a second argument, so the answers the base gets
  // come from the members below and not from a loaded document.
  CBaseTestMesh() : CColladaMeshBase(collada::CColladaDatabase(collada::CResFilePtr(), nullptr)) {}

  u32 getKind() const override { return collada::ECMT_SKINNED; }
  u32 getMeshBufferCount() const override { return static_cast<u32>(Buffers.size()); }
  scene::CMeshBuffer* getMeshBuffer(u32 index) const override {
    // An index past the end answers null instead of reading outside the vector. The refusal test
    // passes indices up to 200 to a mesh of three buffers and relies on this.
    return index < Buffers.size() ? Buffers[index].MeshBuffer.get() : nullptr;
  }
  const core::aabbox3df& getBoundingBox() const override { return Box; }
  void setBoundingBox(const core::aabbox3df& box) override { Box = box; }
  collada::IColladaMeshPtr clone() override { return nullptr; }
  video::CMaterialPtr getMaterial(u32 index) const override {
    return index < Buffers.size() ? Buffers[index].Material : nullptr;
  }
  video::CMaterialVertexAttributeMapPtr getMaterialVertexAttributeMap(u32 index) const override {
    return index < Buffers.size() ? Buffers[index].AttributeMap : nullptr;
  }
  void setMaterial(u32 index, const video::CMaterialPtr& material,
                   const video::CMaterialVertexAttributeMapPtr& map) override {
    // The comma operator makes both assignments one statement under the condition. With a
    // semicolon in its place the second one would run unguarded and write past the end of the
    // vector.
    if (index < Buffers.size()) Buffers[index].Material = material, Buffers[index].AttributeMap = map;
  }
  const u8* getMeshRecord() const override { return nullptr; }
  void applyStateBit0(bool value) override {
    Bit0Calls.push_back(value);
    // The call is forwarded after it is recorded, so the flag word still changes as the base wants
    // it. Without this line the checks of the final flags would no longer exercise the base.
    CColladaMeshBase::applyStateBit0(value);
  }

  std::vector<collada::SMeshBufferEntry> Buffers;
  core::aabbox3df Box{-1, -2, -3, 4, 5, 6};
  core::matrix4 Own;
  // Kept in call order: a refresh that sets bit 0 and takes it back leaves {true, false}, which
  // the final flag word alone could not show.
  std::vector<bool> Bit0Calls;

 protected:
  core::matrix4 getOwnTransformation() const override { return Own; }
};

TEST(ColladaMeshBase, StateFlagChanges) {
  // Each row gives the whole flag word before and after, so a bit wrongly left over fails as well
  // as one that is missing. Example: 0x21 is bits 0 and 5, and updateStateFlags(true) has to give
  // 0x17, bits 0, 1, 2 and 4; bit 5 is used up and bit 1 appears. On 0x2 the same call clears bit
  // 1 and sets bits 2 and 4, giving 0x14.
  struct Case {
    const char* label;
    u32 before;
    // A plain function pointer is enough because the lambdas capture nothing; a row that needs a
    // captured value would not convert to it.
    void (*change)(CColladaMeshBase&);
    u32 after;
  } cases[] = {
      {"updateStateFlags(true) on 0x2", 0x2, [](CColladaMeshBase& m) { m.updateStateFlags(true); }, 0x14},
      {"updateStateFlags(true) on 0x8", 0x8, [](CColladaMeshBase& m) { m.updateStateFlags(true); }, 0x0},
      {"updateStateFlags(true) on 0x21", 0x21, [](CColladaMeshBase& m) { m.updateStateFlags(true); }, 0x17},
      {"updateStateFlags(false) on 0x2", 0x2, [](CColladaMeshBase& m) { m.updateStateFlags(false); }, 0x0},
      {"updateStateFlags(true) clears bit 8", 0x100, [](CColladaMeshBase& m) { m.updateStateFlags(true); },
       0x0},
      {"setStateBits2And4(false) with bit 0", 0x1, [](CColladaMeshBase& m) { m.setStateBits2And4(false); },
       0x15},
      {"setStateBits2And4(false) without bit 0", 0x14,
       [](CColladaMeshBase& m) { m.setStateBits2And4(false); }, 0x0},
      {"setStateBits2And4(true)", 0x0, [](CColladaMeshBase& m) { m.setStateBits2And4(true); }, 0x14},
      {"setStateBit2(true) sets bit 3", 0x0, [](CColladaMeshBase& m) { m.setStateBit2(true); }, 0xC},
      {"setStateBit2(false) sets bit 3", 0x4, [](CColladaMeshBase& m) { m.setStateBit2(false); }, 0x8},
      {"setStateBit5", 0x1, [](CColladaMeshBase& m) { m.setStateBit5(); }, 0x21},
      {"setStateBit0(false)", 0x3, [](CColladaMeshBase& m) { m.setStateBit0(false); }, 0x2},
  };
  for (const Case& c : cases) {
    // A fresh mesh per row keeps the flags of one row out of the next.
    const boost::intrusive_ptr<CBaseTestMesh> mesh = new CBaseTestMesh;
    mesh->setStateFlags(c.before);
    c.change(*mesh);
    EXPECT_EQ(mesh->getStateFlags(), c.after) << c.label;
  }
}

TEST(ColladaMeshBase, TheBoxIsCopiedByValue) {
  const boost::intrusive_ptr<CBaseTestMesh> mesh = new CBaseTestMesh;
  const core::aabbox3df copy = mesh->copyBoundingBox();
  mesh->Box = core::aabbox3df(0, 0, 0, 1, 1, 1);
  EXPECT_EQ(copy.MinCorner, core::vector3df(-1, -2, -3));
  EXPECT_EQ(copy.MaxCorner, core::vector3df(4, 5, 6));
}

// The scale stands on the right of the product, the same side the own transformation takes in
// parent * Own. It therefore acts first, and the translation passed in is not scaled.
core::matrix4 Transform(const core::vector3df& rotationDegrees, const core::vector3df& translation,
                        const core::vector3df& scale = {1, 1, 1}) {
  core::matrix4 m;
  m.setRotationDegrees(rotationDegrees);
  m.setTranslation(translation);
  core::matrix4 s;
  s.setScale(scale);
  return m * s;
}

// Compares with a tolerance because products with an inverse carry rounding errors. EXPECT rather
// than ASSERT lets one run report all differing elements, by index.
void ExpectNear(const core::matrix4& actual, const core::matrix4& expected, const std::string& label) {
  for (u32 i = 0; i < 16; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-4f) << label << ", element " << i;
}

TEST(ColladaMeshBase, BufferTransformOfEachState) {
  // Rotation, translation and a scale of 2 together make the order of multiplication matter, and
  // make the inverse differ from a mere transpose of the rotation.
  const core::matrix4 parent = Transform({10, 20, 30}, {1, 2, 3}, {2, 2, 2});
  const boost::intrusive_ptr<CBaseTestMesh> mesh = new CBaseTestMesh;
  mesh->Own = Transform({-40, 5, 60}, {7, -8, 9});
  core::matrix4 out;

  // Bit 0: the identity, whatever the parent.
  mesh->setStateFlags(0x1);
  // Mesh flag 0x1 selects the result relative to a reference further down. It is set here as well
  // to show that state bit 0 takes precedence over it.
  mesh->setMeshFlags(0x1);
  mesh->getBufferTransform(out, parent);
  EXPECT_TRUE(out.isIdentity());

  // The own transformation under the parent's, as the full product.
  mesh->setStateFlags(0);
  mesh->setMeshFlags(0);
  mesh->getBufferTransform(out, parent);
  ExpectNear(out, parent * mesh->Own, "own under parent");
  // Only the own rotation and translation count: its bottom row is dropped.
  mesh->Own[3] = 5.0f;
  mesh->getBufferTransform(out, parent);
  // Put back before the expected product is built, so the expectation lacks the 5. A plain
  // multiplication of all sixteen elements would have carried it into the result.
  mesh->Own[3] = 0.0f;
  ExpectNear(out, parent * mesh->Own, "own bottom row dropped");

  // Relative to the reference: bits 6 and 7 take the parent and invert it,
  // once each.
  mesh->setMeshFlags(0x1);
  // 0xC0 is bits 6 and 7 together. The first call has to use up both, leaving 0; otherwise the
  // next call would take its own parent as a new reference and give the identity again.
  mesh->setStateFlags(0xC0);
  mesh->getBufferTransform(out, parent);
  EXPECT_EQ(mesh->getStateFlags(), 0u);
  ExpectNear(out, core::matrix4(), "at the reference");
  const core::matrix4 moved = Transform({0, 90, 0}, {4, 0, 0});
  // The reference is still the earlier parent, so the result is the movement since then. Own still
  // holds a rotation and a shift but appears in neither expectation: in this mode it does not
  // count.
  mesh->getBufferTransform(out, moved);
  core::matrix4 inverse;
  ASSERT_TRUE(parent.getInverse(inverse));
  ExpectNear(out, moved * inverse, "moved from the reference");

  // A singular reference stays as copied.
  core::matrix4 flat;
  flat.setScale(core::vector3df(0, 0, 0));
  // Setting both bits again asks for a new reference. A scale of zero gives a determinant of 0, so
  // there is no inverse to replace the copied matrix, and the product is taken with the copy
  // itself.
  mesh->setStateFlags(0xC0);
  mesh->getBufferTransform(out, flat);
  ExpectNear(out, flat * flat, "singular reference");
}

TEST(ColladaMeshBase, TheWorldTransformationIsTheBufferTransform) {
  const video::CNullDriverPtr driver = new video::CNullDriver(nullptr);
  const boost::intrusive_ptr<CBaseTestMesh> mesh = new CBaseTestMesh;
  mesh->Own = Transform({0, 0, 90}, {1, 0, 0});
  const core::matrix4 world = Transform({0, 0, 0}, {0, 5, 0});
  // The world matrix plays the part of the parent. Its shift of 5 along y and the own shift of 1
  // along x add up to (1, 5, 0); multiplied the other way round, the own quarter turn would rotate
  // the shift of 5 as well.
  mesh->applyTransformation(driver.get(), world, core::aabbox3df());
  ExpectNear(driver->getTransform(video::ETS_WORLD), world * mesh->Own, "own under world");
  mesh->setStateFlags(0x1);
  // The driver still holds the matrix of the first call, which is not the identity, so the check
  // below fails if this call leaves the world transformation unwritten.
  mesh->applyTransformation(driver.get(), world, core::aabbox3df());
  EXPECT_TRUE(driver->getTransform(video::ETS_WORLD).isIdentity());
}

// Records what a refresh hands on.
class CRecordingPreparer : public CColladaMeshBase::IVertexStreamPreparer {
 public:
  void prepareVertexStreams(u32 first, const video::CVertexStreamsPtr& streams, u32 mask, u32 last) override {
    Calls.push_back({first, streams, mask, last});
  }
  struct SCall {
    u32 first;
    // Held as the pointer that was handed over, so a test can check that it is the very stream
    // object of the buffer and not an equal one.
    video::CVertexStreamsPtr streams;
    u32 mask;
    u32 last;
  };
  std::vector<SCall> Calls;
};

class ColladaMeshBaseRefresh : public video::test::CRendererTest {
 protected:
  // A buffer over position, normal, texture coordinates 0, colour 0, tangent
  // 0 and binormal 0, with a material whose technique reads position, normal,
  // texture coordinates 0, colour 0 and tangents 0 and 1.
  collada::SMeshBufferEntry Buffer() {
    // Buffer and technique differ on purpose: binormal 0 is carried but not read, tangent 1 is
    // read but not carried, and neither may show up in the refresh mask. Of the five attributes
    // they share, the constant 0x3FC8001 lets three through. Its set bits are 0, 15 and 18 to 25,
    // so position and normal at bits 0 and 15 pass, while texture coordinates 0 at bit 1 do not.
    const u32 streams = (1u << video::EVA_POSITION) | (1u << video::EVA_NORMAL) |
                        (1u << video::EVA_TEXCOORD0) | (1u << video::EVA_COLOR0) |
                        (1u << video::EVA_TANGENT0) | (1u << video::EVA_BINORMAL0);
    collada::SMeshBufferEntry entry;
    entry.MeshBuffer = new scene::CMeshBuffer(streams, video::CPrimitiveStream());
    const video::CMaterialRendererPtr renderer =
        video::test::defineRenderer(driver.get(), ("skin" + std::to_string(mNext)).c_str(), nullptr,
                                    {{"T", 1, static_cast<u16>(600 + mNext)}}, {});
    ++mNext;
    renderer->getPass(0, 0).Shader->setVertexAttributes({
        {"position", video::EVA_POSITION, 6, 3, 0},
        {"uv", video::EVA_TEXCOORD0, 6, 2, 1},
        {"colour", video::EVA_COLOR0, 1, 4, 2},
        {"normal", video::EVA_NORMAL, 6, 3, 3},
        {"tangent0", video::EVA_TANGENT0, 6, 3, 4},
        {"tangent1", video::EVA_TANGENT0 + 1, 6, 3, 5},
    });
    entry.Material = video::CMaterial::allocate(renderer, "m", 0);
    return entry;
  }
  // Numbers the renderers, since the buffers of a test share one driver: the first is "skin0" with
  // 600, the second "skin1" with 601. It has to advance on each call to keep names and numbers
  // distinct.
  int mNext = 0;
};

TEST_F(ColladaMeshBaseRefresh, HandsTheTechniquesStreamsToThePreparer) {
  struct Case {
    const char* label;
    u32 stateFlags;
    std::vector<bool> bit0Calls;
  } cases[] = {
      {"bit 2 clear: bit 0 set for the refresh", 0x0, {true, false}},
      {"bit 2 set: bit 0 left alone", 0x4, {}},
  };
  for (const Case& c : cases) {
    const boost::intrusive_ptr<CBaseTestMesh> mesh = new CBaseTestMesh;
    mesh->Buffers = {Buffer(), Buffer()};
    mesh->setStateFlags(c.stateFlags);
    // With both buffers marked the dirty mask is 0x3. Refreshing buffer 1 must clear its own bit
    // and leave buffer 0 waiting, hence the 0x1 expected below.
    ASSERT_TRUE(mesh->markBufferDirty(0));
    ASSERT_TRUE(mesh->markBufferDirty(1));
    CRecordingPreparer preparer;
    ASSERT_TRUE(mesh->refreshBufferBinding(preparer, 1)) << c.label;
    ASSERT_EQ(preparer.Calls.size(), 1u) << c.label;
    const CRecordingPreparer::SCall& call = preparer.Calls[0];
    EXPECT_EQ(call.first, 0u) << c.label;
    EXPECT_EQ(call.last, 0u) << c.label;
    // The two buffers have separate stream objects, so this also catches a refresh that picks
    // buffer 0.
    EXPECT_EQ(call.streams, mesh->Buffers[1].MeshBuffer->getVertexStreams()) << c.label;
    // Read by the technique, carried by the buffer and among 0x3FC8001: not
    // the texture coordinates or the colour.
    EXPECT_EQ(call.mask,
              (1u << video::EVA_POSITION) | (1u << video::EVA_NORMAL) | (1u << video::EVA_TANGENT0))
        << c.label;
    EXPECT_EQ(mesh->getDirtyBuffers(), 0x1u) << c.label;
    EXPECT_EQ(mesh->Bit0Calls, c.bit0Calls) << c.label;
    // The flag word ends as it began in both rows: where bit 0 was raised for the refresh it is
    // lowered again, and where bit 2 was set the setter was not called at all.
    EXPECT_EQ(mesh->getStateFlags(), c.stateFlags) << c.label;
  }
}

TEST_F(ColladaMeshBaseRefresh, BuffersItCannotRefreshAreRefusedWithAnErrorLine) {
  LogCapture log;
  const boost::intrusive_ptr<CBaseTestMesh> mesh = new CBaseTestMesh;
  mesh->Buffers = {Buffer(), Buffer(), Buffer()};
  mesh->Buffers[1].Material = nullptr;
  // Made from a primitive stream alone, without the mask of vertex streams that Buffer() passes.
  mesh->Buffers[2].MeshBuffer = new scene::CMeshBuffer(video::CPrimitiveStream());
  ASSERT_TRUE(mesh->markBufferDirty(0));
  // Buffer 1 has no material and buffer 2 no stream mask; 3 and 31 lie past the mesh's buffers but
  // still have a bit in the 32-bit dirty mask, 32 and 200 have none. Shifting a 32-bit one by 32
  // or more is undefined in C++, so such indices must be turned away before any shift.
  for (u32 buffer : {1u, 2u, 3u, 31u, 32u, 200u}) {
    log.clear();
    CRecordingPreparer preparer;
    EXPECT_FALSE(mesh->refreshBufferBinding(preparer, buffer)) << buffer;
    EXPECT_TRUE(preparer.Calls.empty()) << buffer;
    int errors = 0;
    // The comparison adds 0 or 1. Clearing the log at the top of the loop makes the count that of
    // one buffer.
    for (const auto& line : log.lines()) errors += line.level == ELL_ERROR;
    EXPECT_EQ(errors, 1) << buffer;
  }
  log.clear();
  EXPECT_FALSE(mesh->markBufferDirty(32));
  EXPECT_EQ(log.lines().size(), 1u);
  // Still the mark set on buffer 0 before the loop: neither the refused refreshes nor the refused
  // mark changed the mask.
  EXPECT_EQ(mesh->getDirtyBuffers(), 0x1u);
  // A refusal comes before bit 0 is touched, so there is no temporary flag left to take back.
  EXPECT_TRUE(mesh->Bit0Calls.empty());
  EXPECT_EQ(mesh->getStateFlags(), 0u);
}

}  // namespace
}  // namespace orvane::test
