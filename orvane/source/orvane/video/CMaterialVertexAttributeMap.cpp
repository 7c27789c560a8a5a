// A renderer's per-pass vertex attribute maps: creation for a renderer (empty
// or from a stream set), shallow and deep clones, and the entry setters.
#include "orvane/video/CMaterialVertexAttributeMap.h"

#include "orvane/video/CMaterialRenderer.h"
#include "orvane/video/CVertexStreams.h"

namespace orvane::video {

namespace {
// A missing renderer and one without techniques both count as zero passes, which leads to a map
// with no entries rather than to a failure.
u32 passCountOf(const CMaterialRendererPtr& renderer) {
  return renderer && renderer->getTechniqueCount() > 0 ? renderer->getPassCount() : 0;
}
}  // namespace

CMaterialVertexAttributeMap::CMaterialVertexAttributeMap(const CMaterialRendererPtr& renderer, u32 entryCount)
    : mRenderer(renderer), mEntries(new CVertexAttributeMapPtr[entryCount]), mEntryCount(entryCount) {}

// Without a renderer, entries can be reached by flat pass index only; the setter that takes a
// technique and a pass refuses.
CMaterialVertexAttributeMap::CMaterialVertexAttributeMap(u32 passCount)
    : mEntries(new CVertexAttributeMapPtr[passCount]), mEntryCount(passCount) {}

// The entries go first: the renderer may be held by nothing else.
CMaterialVertexAttributeMap::~CMaterialVertexAttributeMap() {
  mEntries.reset();
  mRenderer = nullptr;
}

// Makes one empty entry per pass. An entry stays null until a setter fills it.
CMaterialVertexAttributeMapPtr CMaterialVertexAttributeMap::create(const CMaterialRendererPtr& renderer) {
  return new CMaterialVertexAttributeMap(renderer, passCountOf(renderer));
}

CMaterialVertexAttributeMapPtr CMaterialVertexAttributeMap::create(const CMaterialRendererPtr& renderer,
                                                                   const CVertexStreams& streams) {
  CMaterialVertexAttributeMapPtr map = create(renderer);
  // Each pass gets its own map object, so changing one pass later leaves the others alone.
  for (u32 i = 0; i < map->mEntryCount; ++i) map->mEntries[i] = new CVertexAttributeMap(streams);
  return map;
}

// A shallow clone shares the entries' map objects with the original, while a deep one copies each
// of them; null entries stay null in both. Sharing works with setStreamIndex because that method
// copies a shared map before changing it.
CMaterialVertexAttributeMapPtr CMaterialVertexAttributeMap::clone(bool deep) const {
  CMaterialVertexAttributeMapPtr copy = new CMaterialVertexAttributeMap(mRenderer, mEntryCount);
  for (u32 i = 0; i < mEntryCount; ++i) {
    const CVertexAttributeMapPtr& entry = mEntries[i];
    copy->mEntries[i] = deep && entry ? new CVertexAttributeMap(*entry) : entry;
  }
  return copy;
}

const CVertexAttributeMapPtr& CMaterialVertexAttributeMap::getAttributeMap(u32 passIndex) const {
  // The method returns a reference, so the empty result needs an object that outlives the call.
  static const CVertexAttributeMapPtr none;
  return passIndex < mEntryCount ? mEntries[passIndex] : none;
}

// Translates technique and pass into the flat index that the entries use, after checking both
// against the renderer.
bool CMaterialVertexAttributeMap::setAttributeMap(u8 technique, u8 pass, const CVertexAttributeMapPtr& map) {
  if (!mRenderer || technique >= mRenderer->getTechniqueCount() || pass >= mRenderer->getPassCount(technique))
    return false;
  return setAttributeMap(mRenderer->getBatchPassIndex(technique, pass), map);
}

// The map is shared with the caller, not copied, and a null map empties the entry.
bool CMaterialVertexAttributeMap::setAttributeMap(u32 passIndex, const CVertexAttributeMapPtr& map) {
  if (passIndex >= mEntryCount) return false;
  mEntries[passIndex] = map;
  return true;
}

// An index out of range, an empty entry and an attribute without a stream all give UNUSED, so
// callers need not tell them apart.
u8 CMaterialVertexAttributeMap::getStreamIndex(u32 passIndex, u8 attribute) const {
  const CVertexAttributeMapPtr& entry = getAttributeMap(passIndex);
  const s8 stream = entry ? entry->getStreamIndex(attribute) : CVertexAttributeMap::NO_STREAM;
  return stream < 0 ? UNUSED : static_cast<u8>(stream);
}

// Both maps must belong to the same renderer object. Two entries agree if they are the same
// object, both null, or different maps with the same streams; a null entry never equals a filled
// one.
bool CMaterialVertexAttributeMap::hasSameStreams(const CMaterialVertexAttributeMap& other) const {
  if (mRenderer != other.mRenderer || mEntryCount != other.mEntryCount) return false;
  for (u32 i = 0; i < mEntryCount; ++i) {
    const CVertexAttributeMap* a = mEntries[i].get();
    const CVertexAttributeMap* b = other.mEntries[i].get();
    if (a != b && (!a || !b || !a->hasSameStreams(*b))) return false;
  }
  return true;
}

// Copies on write: after a shallow clone the entry's map has at least two holders, so the first
// change here replaces it with a private copy and the other holders keep their streams. Skipping
// that step would change them too.
bool CMaterialVertexAttributeMap::setStreamIndex(u32 passIndex, u8 attribute, u8 streamIndex) {
  if (passIndex >= mEntryCount || attribute >= EVA_COUNT) return false;
  CVertexAttributeMapPtr& entry = mEntries[passIndex];
  if (!entry)
    entry = new CVertexAttributeMap();
  else if (entry->getReferenceCount() > 1)
    entry = new CVertexAttributeMap(*entry);
  // Turns UNUSED back into the map's own marker, the reverse of what getStreamIndex does.
  const s8 stream = streamIndex == UNUSED ? CVertexAttributeMap::NO_STREAM : static_cast<s8>(streamIndex);
  return entry->setStreamIndex(attribute, stream);
}

}  // namespace orvane::video
