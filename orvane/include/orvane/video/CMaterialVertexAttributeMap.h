// Maps a material's vertex inputs to the stream indices of the vertex
// streams drawn with it: per pass, a stream index for each vertex attribute.
#pragma once

#include <array>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "orvane/IReferenceCounted.h"
#include "orvane/core/orvaneTypes.h"

namespace orvane::video {

class CMaterialVertexAttributeMap : public virtual IReferenceCounted {
 public:
  static constexpr u8 ATTRIBUTE_COUNT = 30;
  // Stream index of an attribute the pass does not read.
  static constexpr u8 UNUSED = 255;

  explicit CMaterialVertexAttributeMap(u8 passCount = 1) : mPasses(passCount) {
    for (auto& pass : mPasses) pass.fill(UNUSED);
  }

  u8 getPassCount() const { return static_cast<u8>(mPasses.size()); }
  // UNUSED outside the table.
  u8 getStreamIndex(u8 pass, u8 attribute) const {
    return pass < mPasses.size() && attribute < ATTRIBUTE_COUNT ? mPasses[pass][attribute] : UNUSED;
  }
  // False outside the table.
  bool setStreamIndex(u8 pass, u8 attribute, u8 streamIndex) {
    if (pass >= mPasses.size() || attribute >= ATTRIBUTE_COUNT) return false;
    mPasses[pass][attribute] = streamIndex;
    return true;
  }

 private:
  std::vector<std::array<u8, ATTRIBUTE_COUNT>> mPasses;
};

using CMaterialVertexAttributeMapPtr = boost::intrusive_ptr<CMaterialVertexAttributeMap>;

}  // namespace orvane::video
