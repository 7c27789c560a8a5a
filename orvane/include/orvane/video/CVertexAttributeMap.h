// Which stream of a vertex-stream set feeds each vertex attribute: one stream
// index per attribute, -1 for an attribute the set does not carry. Shared by
// reference between the passes and the materials that draw the same streams.
#pragma once

#include <array>

#include <boost/intrusive_ptr.hpp>

#include "orvane/IReferenceCounted.h"
#include "orvane/core/orvaneTypes.h"
#include "orvane/video/SVertexStream.h"

namespace orvane::video {

class CVertexStreams;

// One input of a material binding: the attribute the shader reads and the
// semantic (SVertexStreamEntry::AttributeId) of the stream that feeds it.
struct SAttributeStreamPair {
  u8 Attribute;
  u8 Semantic;
};

class CVertexAttributeMap : public virtual IReferenceCounted {
 public:
  static constexpr s8 NO_STREAM = -1;

  // Every attribute without a stream.
  CVertexAttributeMap() { mStreams.fill(NO_STREAM); }
  // The streams of the set.
  explicit CVertexAttributeMap(const CVertexStreams& streams);
  // Every attribute without a stream, then the pairs filled in from the set
  // when there is one.
  CVertexAttributeMap(const CVertexStreams* streams, u32 pairCount, const SAttributeStreamPair* pairs,
                      bool sequential);
  CVertexAttributeMap(const CVertexAttributeMap& other) : IReferenceCounted(), mStreams(other.mStreams) {}
  CVertexAttributeMap& operator=(const CVertexAttributeMap&) = delete;

  // The stream index of the attribute; -1 for none or an attribute out of range.
  s8 getStreamIndex(u32 attribute) const { return attribute < EVA_COUNT ? mStreams[attribute] : NO_STREAM; }
  // Whether every attribute has the same stream in both.
  bool hasSameStreams(const CVertexAttributeMap& other) const { return mStreams == other.mStreams; }
  // False for an attribute out of range.
  bool setStreamIndex(u32 attribute, s8 streamIndex) {
    if (attribute >= EVA_COUNT) return false;
    mStreams[attribute] = streamIndex;
    return true;
  }

  // For each pair in order, the attribute takes the index of the first
  // stream of the pair's semantic; an absent semantic leaves the attribute as
  // it was. Sequential: each search starts at the stream the previous pair
  // found, so the pairs must come in ascending semantic order. The pairs come
  // from documents: without a stream set, without pairs for a non-zero count,
  // or with an attribute or semantic of 30 or more, nothing changes and the
  // error is logged (false).
  bool fill(const CVertexStreams* streams, u32 pairCount, const SAttributeStreamPair* pairs, bool sequential);

 private:
  std::array<s8, EVA_COUNT> mStreams;
};

using CVertexAttributeMapPtr = boost::intrusive_ptr<CVertexAttributeMap>;

}  // namespace orvane::video
