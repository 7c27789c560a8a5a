// Maps a material renderer's passes to the vertex streams drawn with it: per
// pass of the renderer (in the renderer's pass order) one shared vertex
// attribute map, which tells for each vertex attribute the stream that feeds
// it. The number of entries is fixed when the map is made.
#pragma once

#include <memory>

#include <boost/intrusive_ptr.hpp>

#include "orvane/IReferenceCounted.h"
#include "orvane/core/orvaneTypes.h"
#include "orvane/video/CVertexAttributeMap.h"

namespace orvane::video {

class CMaterialRenderer;
class CVertexStreams;
class CMaterialVertexAttributeMap;
using CMaterialVertexAttributeMapPtr = boost::intrusive_ptr<CMaterialVertexAttributeMap>;

class CMaterialVertexAttributeMap : public virtual IReferenceCounted {
 public:
  static constexpr u8 ATTRIBUTE_COUNT = EVA_COUNT;
  // Stream index of an attribute the pass does not read.
  static constexpr u8 UNUSED = 255;

  // One null entry per pass of the renderer.
  static CMaterialVertexAttributeMapPtr create(const boost::intrusive_ptr<CMaterialRenderer>& renderer);
  // Every pass gets its own map of the streams.
  static CMaterialVertexAttributeMapPtr create(const boost::intrusive_ptr<CMaterialRenderer>& renderer,
                                               const CVertexStreams& streams);
  // A map of passCount null entries for no renderer (a shader drawn on its
  // own, the driver's helper draws).
  explicit CMaterialVertexAttributeMap(u32 passCount = 1);
  ~CMaterialVertexAttributeMap() override;
  CMaterialVertexAttributeMap(const CMaterialVertexAttributeMap&) = delete;
  CMaterialVertexAttributeMap& operator=(const CMaterialVertexAttributeMap&) = delete;

  // The same renderer; with deep every entry is a new copy, else the entries
  // are shared.
  CMaterialVertexAttributeMapPtr clone(bool deep) const;

  const boost::intrusive_ptr<CMaterialRenderer>& getMaterialRenderer() const { return mRenderer; }
  u32 getEntryCount() const { return mEntryCount; }
  u8 getPassCount() const { return static_cast<u8>(mEntryCount < 255 ? mEntryCount : 255); }
  // The entry of the renderer's pass index (CMaterialRenderer::getBatchPassIndex);
  // null past the entries.
  const CVertexAttributeMapPtr& getAttributeMap(u32 passIndex) const;
  // Replaces the entry of the technique's pass. False without a renderer or
  // for a pass the renderer lacks.
  bool setAttributeMap(u8 technique, u8 pass, const CVertexAttributeMapPtr& map);
  // Replaces the entry of the pass index; false past the entries.
  bool setAttributeMap(u32 passIndex, const CVertexAttributeMapPtr& map);

  // The stream index of the attribute for the pass index; UNUSED for a null
  // entry, an attribute without a stream or a pass out of range.
  u8 getStreamIndex(u32 passIndex, u8 attribute) const;
  // Whether the other map is of the same renderer and gives every pass the
  // same streams: entries shared or alike, a null entry alike only to a null
  // one.
  bool hasSameStreams(const CMaterialVertexAttributeMap& other) const;
  // Sets it in the pass's own map: a null entry gets a new map and an entry
  // shared with another map is copied first, so the other keeps its streams.
  bool setStreamIndex(u32 passIndex, u8 attribute, u8 streamIndex);

 private:
  CMaterialVertexAttributeMap(const boost::intrusive_ptr<CMaterialRenderer>& renderer, u32 entryCount);

  boost::intrusive_ptr<CMaterialRenderer> mRenderer;
  std::unique_ptr<CVertexAttributeMapPtr[]> mEntries;
  u32 mEntryCount;
};

}  // namespace orvane::video
