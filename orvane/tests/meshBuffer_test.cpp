// Mesh buffers: clones that share the buffers but not the stream set, the
// attachment a driver leaves on a buffer, and drawing a buffer through the
// driver.
#include <gtest/gtest.h>

#include "orvane/scene/CMeshBuffer.h"
#include "videoDriverTestSupport.h"

namespace orvane::scene {
namespace {

using video::CPrimitiveStream;
using video::CVertexStreams;
using video::IBufferPtr;

// Counts its pre-deletion hooks and says when it is deleted.
class CTestAttachment : public IMeshBufferAttachment {
 public:
  // Both pointers are borrowed from the test, so the flags must outlive the attachment: the
  // destructor still writes through mDeleted. Leaving out preDeletes turns the hook count off.
  CTestAttachment(bool* deleted, int* preDeletes = nullptr) : mDeleted(deleted), mPreDeletes(preDeletes) {}
  ~CTestAttachment() override { *mDeleted = true; }
  void onPreDelete() override {
    if (mPreDeletes) ++*mPreDeletes;
  }

 private:
  bool* mDeleted;
  int* mPreDeletes;
};

// A null driver that keeps the source of each draw and, when given one,
// leaves a new attachment in the slot of a mesh buffer's draw.
class CSourceDriver : public video::CNullDriver {
 public:
  CSourceDriver() : CNullDriver(nullptr) {}
  void drawPrimitivesImpl(const video::CVertexStreams* streams, const CPrimitiveStream& primitives, u32 instances,
                          const video::CMaterialVertexAttributeMap* map, IMeshBufferAttachment** attachment,
                          IReferenceCounted* source) override {
    // The source and the slot's content are noted before the slot is overwritten below, so a test
    // sees what the caller passed in and not what this driver left there.
    Sources.push_back(source);
    SlotContents.push_back(attachment ? *attachment : nullptr);
    // NewAttachment is not cleared after use. A test that draws again must reset it, or the same
    // pointer goes into the next slot too.
    if (attachment && NewAttachment) *attachment = NewAttachment;
    CNullDriver::drawPrimitivesImpl(streams, primitives, instances, map, attachment, source);
  }
  std::vector<IReferenceCounted*> Sources;
  std::vector<IMeshBufferAttachment*> SlotContents;
  IMeshBufferAttachment* NewAttachment = nullptr;
};

class MeshBuffer : public ::testing::Test {
 protected:
  // Builds one indexed triangle: nine floats make three positions of 12 bytes each, and three
  // 16-bit indices name them. The flags value 0x5A is arbitrary but not zero, so a clone that
  // dropped the flags would show.
  MeshBuffer() : driver(new CSourceDriver) {
    const f32 positions[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const u16 indices[] = {0, 1, 2};
    vertices = video::test::makeDataBuffer(driver.get(), video::EBK_VERTEX_DATA, positions, sizeof(positions));
    indexBuffer = video::test::makeDataBuffer(driver.get(), video::EBK_INDEX_DATA, indices, sizeof(indices));
    video::CVertexStreamsPtr streams = CVertexStreams::createFromMask(1u << video::EVA_POSITION);
    streams->setStream(0, video::SVertexStream{vertices, 0, video::EVAVT_FLOAT, 3, 0, 12});
    streams->setVertexCount(3);
    buffer = new CMeshBuffer(streams, CPrimitiveStream(indexBuffer, 0, 3, 0, 3, video::EIT_16BIT, video::EPT_TRIANGLES),
                             0x5A);
  }

  // Declared first and so destroyed last: the mesh buffer and the two data buffers let go before
  // the fixture drops its driver.
  boost::intrusive_ptr<CSourceDriver> driver;
  IBufferPtr vertices;
  IBufferPtr indexBuffer;
  CMeshBufferPtr buffer;
};

TEST_F(MeshBuffer, CloneSharesTheBuffersButHasItsOwnStreamSet) {
  bool deleted = false;
  // Set before cloning, so that the clone would have an attachment to take over if cloning copied
  // it.
  buffer->setAttachment(new CTestAttachment(&deleted), true);
  const CMeshBufferPtr clone = buffer->clone();
  ASSERT_NE(nullptr, clone);
  EXPECT_NE(buffer->getVertexStreams(), clone->getVertexStreams());
  EXPECT_EQ(vertices, clone->getVertexStreams()->getStream(0).Buffer);
  EXPECT_EQ(indexBuffer, clone->getPrimitiveStream().getIndexBuffer());
  EXPECT_EQ(3u, clone->getVertexCount());
  EXPECT_EQ(3u, clone->getPrimitiveStream().getIndexCount());
  EXPECT_EQ(0x5A, clone->getFlags());
  EXPECT_EQ(nullptr, clone->getAttachment()) << "the attachment stays with the source";

  // This drops the last reference to the source, which deletes it together with its owned
  // attachment. The checks that follow show that the clone holds its own references to the data
  // buffers.
  buffer = nullptr;
  EXPECT_TRUE(deleted);
  EXPECT_EQ(vertices, clone->getVertexStreams()->getStream(0).Buffer) << "the clone outlives its source";
  EXPECT_EQ(indexBuffer, clone->getPrimitiveStream().getIndexBuffer());
  EXPECT_EQ(3u, clone->getVertexCount());
}

TEST_F(MeshBuffer, CloneOfABufferWithoutStreamsHasNone) {
  // A stream without an index buffer, covering vertices 0 up to 6, so the end is the one number
  // the clone can be checked by.
  const CMeshBufferPtr bare = new CMeshBuffer(CPrimitiveStream(0, 6, video::EPT_TRIANGLES));
  const CMeshBufferPtr clone = bare->clone();
  EXPECT_EQ(nullptr, clone->getVertexStreams());
  EXPECT_EQ(6u, clone->getPrimitiveStream().getVertexEnd());
}

TEST_F(MeshBuffer, OwnedAttachmentIsDeletedWithTheBufferABorrowedOneIsNot) {
  for (const bool owns : {true, false}) {
    bool deleted = false;
    int preDeletes = 0;
    CTestAttachment* attachment = new CTestAttachment(&deleted, &preDeletes);
    // Each round sets its attachment on a fresh clone, which starts without one, so the fixture's
    // buffer stays untouched and dropping the holder is enough to destroy it.
    CMeshBufferPtr holder = buffer->clone();
    holder->setAttachment(attachment, owns);
    EXPECT_EQ(attachment, holder->getAttachment());
    holder = nullptr;
    // The hook runs once in both rounds. Ownership decides only whether deletion follows it.
    EXPECT_EQ(1, preDeletes) << "owns " << owns;
    EXPECT_EQ(owns, deleted) << "owns " << owns;
    // A borrowed attachment is still the test's to free. In the owning round the holder has
    // already deleted it, and a second delete would be undefined behaviour.
    if (!owns) delete attachment;
  }
}

TEST_F(MeshBuffer, ReplacingAnAttachmentDeletesTheOwnedOneOnly) {
  bool first = false, second = false, third = false;
  CTestAttachment* borrowed = new CTestAttachment(&second);
  buffer->setAttachment(new CTestAttachment(&first), true);
  // The same pointer comes back with owns set to false. Treating this as a replacement would
  // delete the object and leave the buffer pointing at it, so neither the object nor the ownership
  // may change.
  buffer->setAttachment(buffer->getAttachment(), false);
  EXPECT_FALSE(first) << "handing the current attachment again changes nothing";
  EXPECT_TRUE(buffer->ownsAttachment());
  buffer->setAttachment(borrowed, false);
  EXPECT_TRUE(first);
  // The borrowed attachment is replaced here and must survive, so that the delete at the end of
  // the test is its only one.
  buffer->setAttachment(new CTestAttachment(&third), true);
  EXPECT_FALSE(second);
  buffer = nullptr;
  EXPECT_TRUE(third);
  delete borrowed;
}

TEST_F(MeshBuffer, DrawMeshBufferHandsTheBufferAsSourceAndKeepsTheDriversAttachment) {
  bool oldDeleted = false, newDeleted = false;
  CTestAttachment* old = new CTestAttachment(&oldDeleted);
  buffer->setAttachment(old, true);
  // The test never deletes this one: the draw hands it to the buffer, which owns it from then on
  // and deletes it when the buffer goes.
  driver->NewAttachment = new CTestAttachment(&newDeleted);

  driver->drawMeshBuffer(buffer);
  ASSERT_EQ(1u, driver->Sources.size());
  EXPECT_EQ(buffer.get(), driver->Sources[0]);
  // The old attachment is already deleted here, as oldDeleted confirms below. Its address is only
  // compared, never followed.
  EXPECT_EQ(old, driver->SlotContents[0]) << "the slot holds the buffer's attachment";
  EXPECT_EQ(driver->NewAttachment, buffer->getAttachment());
  EXPECT_TRUE(buffer->ownsAttachment());
  EXPECT_TRUE(oldDeleted);

  driver->NewAttachment = nullptr;
  driver->drawPrimitives(buffer->getVertexStreams().get(), buffer->getPrimitiveStream());
  EXPECT_EQ(nullptr, driver->Sources[1]) << "a plain draw has no source";
  EXPECT_EQ(nullptr, driver->SlotContents[1]);

  // The count stays at two, so a null buffer never reaches drawPrimitivesImpl.
  driver->drawMeshBuffer(nullptr);
  EXPECT_EQ(2u, driver->Sources.size()) << "a null buffer is ignored";
  buffer = nullptr;
  EXPECT_TRUE(newDeleted);
}

}  // namespace
}  // namespace orvane::scene
