// What every caller sees of a GPU query and a GPU fence, whatever driver made
// them.
#include <gtest/gtest.h>

#include "orvane/video/IQuery.h"

namespace orvane::video {
namespace {

class CTestFence : public IFence {
 public:
  using IFence::IFence;
  bool wait(u64) override { return true; }
};

TEST(GPUQueryAndFence, NewOnesHaveNoReferencesAndTheirKindWhateverByteTheyGot) {
  for (const u8 byte : {u8(0), u8(1), u8(5), u8(255)}) {
    const IQuery query(byte);
    EXPECT_EQ(query.getReferenceCount(), 0) << int(byte);
    EXPECT_EQ(query.getKind(), 0) << int(byte);
    EXPECT_EQ(query.getType(), byte);

    const CTestFence fence(byte);
    EXPECT_EQ(fence.getReferenceCount(), 0) << int(byte);
    EXPECT_EQ(fence.getKind(), 1) << int(byte);
    EXPECT_EQ(fence.getValue(), byte);
  }
}

}  // namespace
}  // namespace orvane::video
