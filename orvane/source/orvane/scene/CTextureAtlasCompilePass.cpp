// The texture atlas pass: texture arrays from the recorded draws, their
// consolidation and layout classes, packing into atlases, and the atlas
// textures with the materials pointed at regions of them.
#include "orvane/scene/CTextureAtlasCompilePass.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <unordered_map>

#include "../video/texturePixelFormat.h"
#include "orvane/core/orvaneString.h"
#include "orvane/os.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/video/CMaterialRenderer.h"
#include "orvane/video/CTextureManager.h"
#include "orvane/video/IVideoDriver.h"
#include "tbx/core/assert.h"

namespace orvane::scene {

namespace {

// Replaces textures used by recorded draws with regions of shared atlas textures and points the
// materials at those regions. The rules list the texture slots of each distinct draw, and slots
// sampled through the same coordinates become one STextureArray, the unit that is merged, placed
// and built as a whole. compile fixes the order of the steps, since each relies on the sorting and
// filtering of the ones before it. An array's Slot changes meaning on the way: assignLayoutSlots
// stores a layout class in it, and packing replaces that with an atlas index, or with -1 for an
// array that does not fit.
constexpr u16 NO_ATLAS_SLOT = 0xFFFF;
// Layer masks are u16 values with one bit per layer, so this cannot grow without widening them.
constexpr u32 MAX_LAYERS = 16;

// Textures are compared by pointer and position, so the same textures in another order count as
// different. Flags and users are left out, which lets dropConflictingArrays find arrays that
// differ in their flags alone.
bool sameTextures(const STextureArray& a, const STextureArray& b) {
  if (a.Textures.size() != b.Textures.size()) return false;
  for (size_t i = 0; i < a.Textures.size(); ++i)
    if (a.Textures[i].Texture != b.Textures[i].Texture) return false;
  return true;
}

bool sameTexturesAndFlags(const STextureArray& a, const STextureArray& b) {
  if (!sameTextures(a, b)) return false;
  for (size_t i = 0; i < a.Textures.size(); ++i)
    if (a.Textures[i].Atlassable != b.Textures[i].Atlassable) return false;
  return true;
}

// Only the first texture speaks for the array; an empty array or a null first texture gives
// EPF_UNKNOWN.
u32 formatOf(const STextureArray& array) {
  return array.Textures.empty() || !array.Textures[0].Texture ? u32(video::EPF_UNKNOWN)
                                                               : array.Textures[0].Texture->getPixelFormat();
}

// Compressed formats share an atlas only with exactly themselves. Two uncompressed formats need
// just the same number of components, whatever their bit depth.
bool compatibleFormats(u32 a, u32 b) {
  if (video::pixel_format::isCompressed(a) || video::pixel_format::isCompressed(b)) return a == b;
  return video::pixel_format::getDesc(a).componentCount == video::pixel_format::getDesc(b).componentCount;
}

// The order packing and building share: layout classes (single textures
// last), more textures first, then by the first texture's format.
void sortForPacking(std::vector<STextureArray>& arrays) {
  std::sort(arrays.begin(), arrays.end(), [](const STextureArray& a, const STextureArray& b) {
    // The cast turns -1 into 65535, which is what puts single textures behind the numbered layout
    // classes.
    if (u16(a.Slot) != u16(b.Slot)) return u16(a.Slot) < u16(b.Slot);
    // This puts the array with the most textures at the front of its class, and packRun takes the
    // atlas layers from that front array.
    if (a.Textures.size() != b.Textures.size()) return a.Textures.size() > b.Textures.size();
    return formatOf(a) < formatOf(b);
  });
}

// The largest block of the array's formats: what its placements count in.
void blockSizeOf(const STextureArray& array, s32& blockWidth, s32& blockHeight) {
  // Starting at 1 keeps the values usable as divisors even when the array has no textures.
  blockWidth = blockHeight = 1;
  for (const SArrayTexture& t : array.Textures) {
    if (!t.Texture) continue;
    const video::SPixelFormatDesc& desc = video::pixel_format::getDesc(t.Texture->getPixelFormat());
    blockWidth = std::max<s32>(blockWidth, desc.blockWidth);
    blockHeight = std::max<s32>(blockHeight, desc.blockHeight);
  }
}

// Every subsequence of the kept arrays' name-sorted textures.
struct SSubsetNode {
  video::ITexture* Texture = nullptr;
  // Index of the array whose insertion made this node. It stays valid because mergeSubsetArrays
  // erases only the array it is looking at, which lies behind all those already inserted.
  size_t Array = 0;
  std::vector<SSubsetNode> Children;
};

// The result points into the vector, so it is good only until the next push_back on the same
// level.
SSubsetNode* findChild(std::vector<SSubsetNode>& level, video::ITexture* texture) {
  for (SSubsetNode& node : level)
    if (node.Texture == texture) return &node;
  return nullptr;
}

// Each texture is either taken, going down into its node, or skipped, staying on this level.
// Textures A, B, C give the paths A, AB, ABC, AC, B, BC and C, so the number of paths about
// doubles with each further texture.
void insertSubsets(std::vector<SSubsetNode>& level, const std::vector<SArrayTexture>& textures, size_t i,
                   size_t array) {
  SSubsetNode* node = findChild(level, textures[i].Texture.get());
  if (!node) {
    // Only a new node records the array; a path that already exists keeps the array that made it
    // first.
    level.push_back(SSubsetNode{textures[i].Texture.get(), array, {}});
    node = &level.back();
  }
  if (i + 1 < textures.size()) {
    insertSubsets(node->Children, textures, i + 1, array);
    // This call may grow level and so invalidate node, which is why the descent into node's
    // children comes first.
    insertSubsets(level, textures, i + 1, array);
  }
}

// Every subsequence of the layouts of arrays with a slot of their own.
struct SLayoutKey {
  // Width of the texture before it in the array divided by this one's width, or 0 for the first
  // texture.
  f32 RatioX = 0.f;
  f32 RatioY = 0.f;
  u32 Format = 0;
  bool operator==(const SLayoutKey& o) const {
    // Exact comparison works because equal ratios divide to equal floats: 1024 / 512 and 512 / 256
    // are both exactly 2.
    return RatioX == o.RatioX && RatioY == o.RatioY && Format == o.Format;
  }
};

struct SLayoutNode {
  SLayoutKey Key;
  s16 Slot = -1;
  // The bits of the layers taken on the path down to this node, this node's own included.
  u16 Mask = 0;
  std::vector<SLayoutNode> Children;
};

// Without a previous texture the ratios stay 0, so first textures match by format alone, whatever
// their size. A 512 x 256 texture after one of 1024 x 1024 gives the ratios 2 and 4. Arrays of
// different sizes but equal proportions thus share a class.
SLayoutKey layoutKey(const video::ITexture* previous, const video::ITexture& texture) {
  SLayoutKey key;
  key.Format = texture.getPixelFormat();
  if (previous) {
    key.RatioX = static_cast<f32>(previous->getWidth()) / static_cast<f32>(texture.getWidth());
    key.RatioY = static_cast<f32>(previous->getHeight()) / static_cast<f32>(texture.getHeight());
  }
  return key;
}

// Takes or skips each texture as insertSubsets does, but stores layouts instead of textures. mask
// collects the positions taken, so the path of textures 0 and 2 ends in a node with mask 5.
void insertLayout(std::vector<SLayoutNode>& level, const std::vector<SArrayTexture>& textures, size_t i, s16 slot,
                  u16 mask, const video::ITexture* previous) {
  const SLayoutKey key = layoutKey(previous, *textures[i].Texture);
  // Positions from 16 on have no bit in the mask.
  const u16 bit = i < MAX_LAYERS ? u16(1u << i) : u16(0);
  SLayoutNode* node = nullptr;
  for (SLayoutNode& n : level)
    if (n.Key == key) node = &n;
  if (!node) {
    level.push_back(SLayoutNode{key, slot, u16(mask | bit), {}});
    node = &level.back();
  }
  if (i + 1 < textures.size()) {
    insertLayout(node->Children, textures, i + 1, slot, u16(mask | bit), textures[i].Texture.get());
    // A skipped texture changes neither mask nor previous: the next ratio is measured from the
    // last texture taken, just as assignLayoutSlots measures it for an array that lacks the
    // skipped one.
    insertLayout(level, textures, i + 1, slot, mask, previous);
  }
}

// Draws of one material and vertex streams; nothing of it is referenced.
struct SAtlasPassDrawKey {
  const video::CMaterial* Material = nullptr;
  const video::CVertexStreams* VertexStreams = nullptr;
  bool operator==(const SAtlasPassDrawKey& o) const {
    return Material == o.Material && VertexStreams == o.VertexStreams;
  }
};

struct SAtlasPassDrawKeyHash {
  size_t operator()(const SAtlasPassDrawKey& key) const {
    const std::hash<const void*> hash;
    // The factor makes the two pointers count differently, so swapping them normally changes the
    // hash.
    return hash(key.Material) * 31 + hash(key.VertexStreams);
  }
};

// Whether the rules see the same of both draws: the material, the vertex
// streams and, not the attribute map itself, the streams it gives each pass
// (the draw compiler makes a map per draw).
bool atlasPassDrawsAlike(const SDrawInfo& a, const SDrawInfo& b) {
  if (a.Material != b.Material || a.VertexStreams != b.VertexStreams) return false;
  const video::CMaterialVertexAttributeMap* x = a.MaterialVertexAttributeMap.get();
  const video::CMaterialVertexAttributeMap* y = b.MaterialVertexAttributeMap.get();
  // Two null maps are alike; a null map and a real one are not.
  return x == y || (x && y && x->hasSameStreams(*y));
}

// Larger arrays first, then by texture (atlassable before not): identical
// arrays end up side by side.
bool atlasPassCollectOrder(const STextureArray& a, const STextureArray& b) {
  if (a.Textures.size() != b.Textures.size()) return a.Textures.size() > b.Textures.size();
  for (size_t i = 0; i < a.Textures.size(); ++i) {
    const video::ITexture* x = a.Textures[i].Texture.get();
    const video::ITexture* y = b.Textures[i].Texture.get();
    // std::less orders pointers to unrelated objects consistently, which the plain operator does
    // not promise and std::sort depends on.
    if (x != y) return std::less<const video::ITexture*>()(x, y);
    if (a.Textures[i].Atlassable != b.Textures[i].Atlassable) return a.Textures[i].Atlassable;
  }
  // Equal arrays must compare false both ways, or the order would not be a valid one for
  // std::sort.
  return false;
}

// Names are lowered on both sides of the exclusion test, when a name is stored and when it is
// looked up.
std::string lowerName(const video::ITexture& texture) {
  std::string name = texture.getName();
  core::makeLower(name);
  return name;
}

}  // namespace

CTextureAtlasCompilePass::CTextureAtlasCompilePass(video::IVideoDriver* driver, IAtlasRules* rules, s32 atlasWidth,
                                                   s32 atlasHeight)
    : Driver(driver), Rules(rules), AtlasWidth(atlasWidth), AtlasHeight(atlasHeight) {
  TBX_ASSERT_MSG(rules != nullptr, "the atlas pass needs rules");
}

void CTextureAtlasCompilePass::compile(CSceneManager* sceneManager, std::vector<SDrawInfo>& drawInfos, u32) {
  std::vector<STextureArray> arrays;
  collectMergedTextureArrays(drawInfos, arrays);
  if (arrays.empty()) return;
  // Must come before the steps below: they use each Texture without a null check. A missing
  // texture is stored as not atlassable, so this call removes its array.
  dropConflictingArrays(arrays);
  mergeSubsetArrays(arrays);
  // Packing groups by the Slot and places by the LayerMask that this step sets.
  assignLayoutSlots(arrays);

  std::vector<SAtlas> atlases;
  packArrays(arrays, atlases);
  // The scene manager's driver builds the atlases when there is one; the pass's own driver is the
  // fallback.
  video::IVideoDriver* driver = sceneManager && sceneManager->getVideoDriver() ? sceneManager->getVideoDriver() : Driver;
  buildAtlases(arrays, atlases, driver);
}

// Sorts the draws into classes of alike draws. keyOfDraw gives the class of each draw and
// firstDraw the index of the draw that stands for each class: draws A, A, B, A give keys 0, 0, 1,
// 0 and first draws 0, 2.
void CTextureAtlasCompilePass::collectDistinctDraws(const std::vector<SDrawInfo>& drawInfos,
                                                    std::vector<u32>& keyOfDraw, std::vector<size_t>& firstDraw) {
  // The rules see only a draw's material, attribute map and vertex streams,
  // so draws alike in all three are asked about once. Recorded draws come
  // sorted by material: most are alike to the draw before them.
  keyOfDraw.resize(drawInfos.size());
  firstDraw.clear();
  // The classes of each material and vertex streams; mostly one.
  std::unordered_map<SAtlasPassDrawKey, std::vector<u32>, SAtlasPassDrawKeyHash> classes;
  u32 previous = 0;
  for (size_t d = 0; d < drawInfos.size(); ++d) {
    const SDrawInfo& draw = drawInfos[d];
    // The test for the first draw must come first, as firstDraw is still empty then.
    if (d == 0 || !atlasPassDrawsAlike(draw, drawInfos[firstDraw[previous]])) {
      // The hash key leaves the attribute map out, because maps are compared by content and not by
      // address. Draws with one key can therefore fall into several classes, which are searched in
      // turn.
      std::vector<u32>& candidates = classes[SAtlasPassDrawKey{draw.Material.get(), draw.VertexStreams.get()}];
      const auto found = std::find_if(candidates.begin(), candidates.end(),
                                      [&](u32 c) { return atlasPassDrawsAlike(draw, drawInfos[firstDraw[c]]); });
      if (found != candidates.end()) {
        previous = *found;
      } else {
        // The new class takes the index that firstDraw is about to fill, so the number is read
        // before the push.
        previous = static_cast<u32>(firstDraw.size());
        candidates.push_back(previous);
        firstDraw.push_back(d);
      }
    }
    keyOfDraw[d] = previous;
  }
}

// Appends the arrays of each distinct draw. Those of draw k lie from firstArray[k] up to
// firstArray[k + 1], with one extra entry at the end so that the last draw has an upper bound too.
// These ranges hold only until the caller sorts the arrays.
void CTextureAtlasCompilePass::collectDistinctArrays(const std::vector<SDrawInfo>& drawInfos,
                                                     const std::vector<size_t>& firstDraw,
                                                     std::vector<STextureArray>& arrays,
                                                     std::vector<size_t>& firstArray) {
  // The slots of every distinct draw, one draw's slots after the other.
  std::vector<SAtlasInfo> slots;
  std::vector<size_t> firstSlot(firstDraw.size() + 1, 0);
  for (size_t k = 0; k < firstDraw.size(); ++k) {
    const SDrawInfo& draw = drawInfos[firstDraw[k]];
    firstSlot[k] = slots.size();
    Rules->collectAtlasInfos(draw.Material, draw.MaterialVertexAttributeMap.get(), draw.VertexStreams, slots);
    // Only the part just added is sorted, so the ranges of earlier draws stay as they are. The
    // runs built further down rely on this order to bring the slots of one material pass together.
    std::sort(slots.begin() + static_cast<std::ptrdiff_t>(firstSlot[k]), slots.end());
  }
  firstSlot[firstDraw.size()] = slots.size();

  // A texture used anywhere in a way that cannot be atlassed is atlassed
  // nowhere; names compare without regard to case.
  std::set<std::string> excluded;
  // The excluded names must be complete before any flag is cleared: a later draw can rule out a
  // texture that an earlier one would allow.
  for (const SAtlasInfo& slot : slots) {
    if (slot.Atlassable) continue;
    video::ITexture* texture = nullptr;
    if (slot.Material) slot.Material->getParameter(slot.TextureParameter, 0, texture);
    if (texture) excluded.insert(lowerName(*texture));
  }
  for (SAtlasInfo& slot : slots) {
    if (!slot.Atlassable) continue;
    video::ITexture* texture = nullptr;
    if (slot.Material) slot.Material->getParameter(slot.TextureParameter, 0, texture);
    // A slot without a texture loses its flag as well, which constructTextureArrays asserts.
    if (!texture || (!excluded.empty() && excluded.count(lowerName(*texture)))) slot.Atlassable = false;
  }

  firstArray.assign(firstDraw.size() + 1, 0);
  for (size_t k = 0; k < firstDraw.size(); ++k) {
    firstArray[k] = arrays.size();
    // Runs of one material pass.
    for (size_t begin = firstSlot[k]; begin < firstSlot[k + 1];) {
      size_t end = begin + 1;
      while (end < firstSlot[k + 1] && slots[end].Material == slots[begin].Material &&
             slots[end].Technique == slots[begin].Technique && slots[end].Pass == slots[begin].Pass)
        ++end;
      constructTextureArrays(slots.data() + begin, slots.data() + end, arrays);
      begin = end;
    }
  }
  firstArray[firstDraw.size()] = arrays.size();
}

// Gives the arrays sorted but unmerged, so equal arrays from different draws stay separate
// entries.
void CTextureAtlasCompilePass::collectTextureArrays(const std::vector<SDrawInfo>& drawInfos,
                                                    std::vector<STextureArray>& arrays) {
  if (!Rules) return;
  // Every draw asked about on its own, each a class of one.
  std::vector<size_t> everyDraw(drawInfos.size());
  for (size_t d = 0; d < everyDraw.size(); ++d) everyDraw[d] = d;
  std::vector<size_t> firstArray;
  collectDistinctArrays(drawInfos, everyDraw, arrays, firstArray);
  std::sort(arrays.begin(), arrays.end(), atlasPassCollectOrder);
}

void CTextureAtlasCompilePass::collectMergedTextureArrays(const std::vector<SDrawInfo>& drawInfos,
                                                          std::vector<STextureArray>& arrays) {
  if (!Rules) return;
  std::vector<u32> keyOfDraw;
  std::vector<size_t> firstDraw;
  collectDistinctDraws(drawInfos, keyOfDraw, firstDraw);
  std::vector<size_t> firstArray;
  collectDistinctArrays(drawInfos, firstDraw, arrays, firstArray);
  // mergeIdenticalArrays compares neighbours only, so equal arrays have to be brought together
  // first.
  std::sort(arrays.begin(), arrays.end(), atlasPassCollectOrder);
  mergeIdenticalArrays(arrays);
}

// Appends one array for each set of coordinates used by the slots of a single material pass. Three
// slots without scale or offset parameters and with coordinate attributes 3, 3 and 5 give two
// arrays, of two textures and one.
void CTextureAtlasCompilePass::constructTextureArrays(const SAtlasInfo* first, const SAtlasInfo* last,
                                                      std::vector<STextureArray>& arrays) {
  // Slots sampled through the same coordinates, by key: the material's scale
  // and offset parameters first, then the coordinate attribute; each list in
  // run order. A slot belongs to one list only, so each list takes an index
  // of its own, in key order.
  using SList = std::pair<s64, std::vector<const SAtlasInfo*>>;
  std::vector<SList> lists;
  for (const SAtlasInfo* slot = first; slot != last; ++slot) {
    const bool byAttribute = slot->ScaleParameter == NO_ATLAS_SLOT && slot->OffsetParameter == NO_ATLAS_SLOT;
    // Adding 2 to the power 40 lifts attribute keys above all 32-bit parameter keys, so the two
    // kinds cannot collide and attributes sort last. Scale 2 with offset 3 gives 0x20003; a slot
    // with only one of the two parameters keeps 0xFFFF in the other half.
    const s64 key = byAttribute ? (s64(1) << 40) + slot->TexCoordAttribute
                                : s64((u32(slot->ScaleParameter) << 16) | slot->OffsetParameter);
    auto at = std::find_if(lists.begin(), lists.end(), [&](const SList& l) { return l.first == key; });
    if (at == lists.end()) at = lists.insert(lists.end(), SList{key, {}});
    at->second.push_back(slot);
  }
  std::sort(lists.begin(), lists.end(), [](const SList& a, const SList& b) { return a.first < b.first; });
  std::vector<u32> indexOf(static_cast<size_t>(last - first), 0);
  u32 next = 0;
  for (const SList& list : lists) {
    for (const SAtlasInfo* slot : list.second) indexOf[static_cast<size_t>(slot - first)] = next;
    ++next;
  }

  // The caller's arrays stay in front; the indices in indexOf count from here.
  const size_t base = arrays.size();
  arrays.resize(base + next);
  video::CTextureManager* textures = Driver ? Driver->getTextureManager() : nullptr;
  for (const SAtlasInfo* pai = first; pai != last; ++pai) {
    STextureArray& array = arrays[base + indexOf[static_cast<size_t>(pai - first)]];
    // One user is added per slot, so a pass with two textures in this array is listed twice.
    array.Users.push_back(SArrayUser{pai->Material, pai->Technique, pai->Pass});
    video::ITexturePtr texture;
    if (pai->Material) pai->Material->getParameter(pai->TextureParameter, 0, texture);
    if (texture) {
      // A texture converted for the device stands for its ".tga" source.
      std::string name = texture->getName();
      // The name is cut at the first ".pvx", so "wall.pvx" looks up "wall.tga". If that is not
      // found, the converted texture itself stays in the array.
      const size_t pvx = name.find(".pvx");
      if (pvx != std::string::npos) {
        name = name.substr(0, pvx) + ".tga";
        video::ITexturePtr source = textures ? textures->getTexture(name.c_str(), nullptr) : nullptr;
        if (source)
          texture = source;
        else
          os::logf(ELL_ERROR, "constructTextureArrays, no source texture found %s", name.c_str());
      }
    } else {
      TBX_ASSERT_MSG(false == pai->Atlassable, "Texture missing should set atlassable == false.");
    }
    // The flag is never set without a texture; the later steps count on this.
    array.Textures.push_back(SArrayTexture{texture, texture && pai->Atlassable});
  }
}

// Folds each array into the one before it when textures and flags agree. The users of both are
// kept, so every material is still redirected when the atlas is built.
void CTextureAtlasCompilePass::mergeIdenticalArrays(std::vector<STextureArray>& arrays) {
  std::vector<STextureArray> merged;
  merged.reserve(arrays.size());
  for (STextureArray& array : arrays) {
    if (!merged.empty() && sameTexturesAndFlags(merged.back(), array)) {
      std::vector<SArrayUser>& users = merged.back().Users;
      users.insert(users.end(), array.Users.begin(), array.Users.end());
    } else {
      merged.push_back(std::move(array));
    }
  }
  arrays = std::move(merged);
}

// Removes arrays that cannot be atlassed as a whole. Neighbours with the same textures but
// different flags contradict each other, so both lose all their flags: [A yes, B yes] beside [A
// yes, B no] leaves neither.
void CTextureAtlasCompilePass::dropConflictingArrays(std::vector<STextureArray>& arrays) {
  size_t reference = 0;
  for (size_t i = 1; i < arrays.size(); ++i) {
    if (!sameTextures(arrays[reference], arrays[i])) {
      reference = i;
      continue;
    }
    if (!sameTexturesAndFlags(arrays[reference], arrays[i])) {
      // Clearing the reference as well makes a later array of the same run that still has a flag
      // set differ from it, and so be cleared too.
      for (SArrayTexture& t : arrays[reference].Textures) t.Atlassable = false;
      for (SArrayTexture& t : arrays[i].Textures) t.Atlassable = false;
    }
  }
  arrays.erase(std::remove_if(arrays.begin(), arrays.end(),
                              [](const STextureArray& array) {
                                // One texture that must stay put keeps the whole array out, since
                                // its textures are sampled through the same coordinates and cannot
                                // move separately.
                                return std::any_of(array.Textures.begin(), array.Textures.end(),
                                                   [](const SArrayTexture& t) { return !t.Atlassable; });
                              }),
               arrays.end());
}

// Folds an array into an earlier one that holds all of its textures. After {A, B, C} is inserted,
// {A, C} follows the path A, C, adds its users to the first array and disappears. The larger
// arrays must come first, as only earlier arrays are searched.
void CTextureAtlasCompilePass::mergeSubsetArrays(std::vector<STextureArray>& arrays) {
  std::vector<SSubsetNode> root;
  for (size_t i = 0; i < arrays.size();) {
    std::vector<SArrayTexture>& textures = arrays[i].Textures;
    // Both the inserted paths and the lookups need one common order of textures; otherwise {A, C}
    // and {C, A} would take different paths.
    std::sort(textures.begin(), textures.end(), [](const SArrayTexture& a, const SArrayTexture& b) {
      return std::strcmp(a.Texture->getName().c_str(), b.Texture->getName().c_str()) < 0;
    });
    std::vector<SSubsetNode>* level = &root;
    size_t owner = 0;
    bool contained = !textures.empty();
    for (const SArrayTexture& t : textures) {
      SSubsetNode* node = findChild(*level, t.Texture.get());
      if (!node) {
        contained = false;
        break;
      }
      // Only the last node's array is sure to hold the whole path; nodes higher up may have been
      // made by other arrays.
      owner = node->Array;
      level = &node->Children;
    }
    if (contained && owner != i) {
      std::vector<SArrayUser>& users = arrays[owner].Users;
      users.insert(users.end(), arrays[i].Users.begin(), arrays[i].Users.end());
      // The next array moves into position i, so the index is not advanced.
      arrays.erase(arrays.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    if (!textures.empty()) insertSubsets(root, textures, 0, i);
    ++i;
  }
}

// Gives arrays with matching layouts one Slot, so that a single placement can serve every layer.
// An array whose layout is a subsequence of an earlier one joins its class, and its LayerMask
// tells which layers it fills.
void CTextureAtlasCompilePass::assignLayoutSlots(std::vector<STextureArray>& arrays) {
  std::vector<SLayoutNode> root;
  s16 counter = 0;
  for (STextureArray& array : arrays) {
    std::vector<SArrayTexture>& textures = array.Textures;
    if (textures.size() == 1) {
      // Single textures have no proportions to keep between layers; packArrays groups them by
      // format instead.
      array.Slot = -1;
      array.LayerMask = 1;
      continue;
    }
    // The largest texture comes first, so the ratios in the layout keys describe layers from large
    // to small. The ID settles equal areas, which keeps the order definite.
    std::sort(textures.begin(), textures.end(), [](const SArrayTexture& a, const SArrayTexture& b) {
      const s64 areaA = s64(a.Texture->getWidth()) * a.Texture->getHeight();
      const s64 areaB = s64(b.Texture->getWidth()) * b.Texture->getHeight();
      if (areaA != areaB) return areaA > areaB;
      return a.Texture->getID() < b.Texture->getID();
    });
    std::vector<SLayoutNode>* level = &root;
    const video::ITexture* previous = nullptr;
    bool found = true;
    for (const SArrayTexture& t : textures) {
      const SLayoutKey key = layoutKey(previous, *t.Texture);
      SLayoutNode* node = nullptr;
      for (SLayoutNode& n : *level)
        if (n.Key == key) node = &n;
      if (!node) {
        found = false;
        break;
      }
      // Overwritten at each step, so a full match keeps the values of its last node; after a
      // failed match they are replaced below.
      array.LayerMask = node->Mask;
      array.Slot = node->Slot;
      level = &node->Children;
      previous = t.Texture.get();
    }
    if (!found) {
      array.Slot = counter;
      // Three textures give the mask 7. From 16 textures on, all the bits are set directly.
      array.LayerMask = textures.size() >= MAX_LAYERS ? u16(0xFFFF) : u16((1u << textures.size()) - 1);
      // If this array is the first, with mask 7, a later one that has only its first and third
      // layouts gets the same Slot and the mask 5.
      insertLayout(root, textures, 0, counter, 0, nullptr);
      ++counter;
    }
  }
}

void CTextureAtlasCompilePass::packArrays(std::vector<STextureArray>& arrays, std::vector<SAtlas>& atlases) {
  sortForPacking(arrays);
  for (size_t begin = 0; begin < arrays.size();) {
    size_t end = begin + 1;
    while (end < arrays.size()) {
      const STextureArray& a = arrays[end - 1];
      const STextureArray& b = arrays[end];
      // Arrays with a layout class stay with that class. Single textures are compared with the one
      // just before them, which works because the sort puts them in format order.
      const bool together = a.Slot != -1 ? a.Slot == b.Slot
                                          : b.Slot == -1 && compatibleFormats(formatOf(a), formatOf(b));
      if (!together) break;
      ++end;
    }
    packRun(arrays.data() + begin, arrays.data() + end, atlases);
    begin = end;
  }
}

// Packs one run into as many atlases as it needs. The first array, which has the most textures,
// defines the layers, and all sizes are counted in blocks of its largest block size.
void CTextureAtlasCompilePass::packRun(STextureArray* first, STextureArray* last, std::vector<SAtlas>& atlases) {
  const STextureArray& g = *first;
  if (g.Textures.empty() || !g.Textures[0].Texture) return;
  const f32 w0 = static_cast<f32>(g.Textures[0].Texture->getWidth());
  const f32 h0 = static_cast<f32>(g.Textures[0].Texture->getHeight());
  s32 blockWidth = 1, blockHeight = 1;
  SAtlas atlas;
  for (const SArrayTexture& t : g.Textures) {
    const u32 format = t.Texture->getPixelFormat();
    if (video::pixel_format::isCompressed(format))
      os::logf(ELL_WARNING, "Found compressed texture %s[%s]", t.Texture->getName().c_str(),
               video::pixel_format::getName(format));
    const video::SPixelFormatDesc& desc = video::pixel_format::getDesc(format);
    blockWidth = std::max<s32>(blockWidth, desc.blockWidth);
    blockHeight = std::max<s32>(blockHeight, desc.blockHeight);
    // The ratio says how much smaller a layer is than the first: widths of 1024 and 512 give 1 and
    // 2.
    atlas.Layers.push_back(SAtlasLayer{nullptr, w0 / static_cast<f32>(t.Texture->getWidth()),
                                       h0 / static_cast<f32>(t.Texture->getHeight())});
  }

  const s32 fullWidth = AtlasWidth / blockWidth;
  const s32 fullHeight = AtlasHeight / blockHeight;
  std::vector<SPackRequest> requests;
  for (STextureArray* a = first; a != last; ++a) {
    // Finds the lowest layer the array fills, which is where its first texture belongs.
    u32 layer = 0;
    while (layer < MAX_LAYERS && !(a->LayerMask & (1u << layer))) ++layer;
    SPackRequest request;
    request.Index = static_cast<s32>(a - first);
    if (layer < atlas.Layers.size() && !a->Textures.empty()) {
      const video::ITexture& t = *a->Textures[0].Texture;
      // Scales the texture up to the size it takes in the first layer. A width of 256 in a layer
      // of ratio 2 asks for 512 pixels, or 128 blocks of width 4.
      request.Width = static_cast<s32>(atlas.Layers[layer].RatioX * static_cast<f32>(t.getWidth())) / blockWidth;
      request.Height = static_cast<s32>(atlas.Layers[layer].RatioY * static_cast<f32>(t.getHeight())) / blockHeight;
    }
    // What an empty atlas of the full size cannot hold is never placed:
    // such an array keeps its textures.
    if (request.Width < 1 || request.Height < 1 || request.Width > fullWidth || request.Height > fullHeight) {
      os::logf(ELL_WARNING, "texture atlas: %s (%d x %d blocks) does not fit an atlas of %d x %d and is not atlassed",
               a->Textures.empty() ? "" : a->Textures[0].Texture->getName().c_str(), request.Width, request.Height,
               fullWidth, fullHeight);
      // The old layout class must go, or buildAtlases would take it for an atlas index.
      a->Slot = -1;
      continue;
    }
    requests.push_back(request);
  }

  // Each turn makes one atlas, and what it could not place goes on to the next.
  while (!requests.empty()) {
    s32 w = AtlasWidth, h = AtlasHeight;
    bool shrunk = false, grown = false;
    SPackResult result;
    // Looks for a smaller size that still holds everything. From 2048, a full fit with room to
    // spare tries 1024; if that is too small, the size doubles back once and the search ends. If
    // the full size already leaves something over, it is kept and the rest waits for the next
    // atlas.
    for (;;) {
      atlas.Packer = std::make_shared<CRectPacker>(w / blockWidth, h / blockHeight);
      result = atlas.Packer->pack(requests);
      // Each try overwrites the offsets of what it placed, so the last one counts. The index
      // passed is the place this atlas will take when it is appended below.
      applyPlacements(first, result.Placements, w / blockWidth, h / blockHeight, static_cast<s32>(atlases.size()));
      if (!result.Unplaced.empty()) {
        if (shrunk && !grown) {
          w *= 2;
          h *= 2;
          grown = true;
          continue;
        }
      } else if (atlas.Packer->getFreeArea() > 0 && !grown) {
        w >>= 1;
        h >>= 1;
        shrunk = true;
        continue;
      }
      break;
    }
    requests = std::move(result.Unplaced);
    // The copy shares the packer, but the next turn creates a new one instead of reusing it, so
    // the stored atlas keeps its own tree.
    atlases.push_back(atlas);
  }
}

void CTextureAtlasCompilePass::applyPlacements(STextureArray* first, const std::vector<SPackPlacement>& placements,
                                               s32 width, s32 height, s32 atlasIndex) {
  // Widths here are the packer's, in blocks, so that the fractions hold for
  // compressed formats too.
  for (const SPackPlacement& placement : placements) {
    STextureArray& array = first[placement.Index];
    array.Slot = static_cast<s16>(atlasIndex);
    // Position 128 in a width of 512 blocks gives 0.25. Being a fraction, the offset applies to
    // every layer, whatever its size.
    array.OffsetU = static_cast<f32>(static_cast<f64>(placement.X0) / width);
    array.OffsetV = static_cast<f32>(static_cast<f64>(placement.Y0) / height);
  }
}

void CTextureAtlasCompilePass::buildAtlases(std::vector<STextureArray>& arrays, std::vector<SAtlas>& atlases,
                                            video::IVideoDriver* driver) {
  // Slot now holds atlas indices, so the old order no longer fits. This has to happen before the
  // groups take pointers to the elements, and it puts the array with the most textures first in
  // each group.
  sortForPacking(arrays);
  // Packed arrays hold their atlas index; arrays left out hold -1.
  std::vector<std::vector<STextureArray*>> groups(atlases.size());
  for (STextureArray& array : arrays)
    if (array.Slot >= 0 && static_cast<size_t>(array.Slot) < atlases.size()) groups[array.Slot].push_back(&array);
  for (size_t k = 0; k < groups.size(); ++k) {
    const std::vector<STextureArray*>& group = groups[k];
    // An atlas for one lone texture would hold nothing else, so that texture stays in use as it
    // is.
    if (group.empty() || (group.size() == 1 && group[0]->Textures.size() == 1)) continue;
    TBX_ASSERT_MSG(TextureMatcher != nullptr, "the atlas pass builds an atlas without a TextureMatcher");
    if (!TextureMatcher || !driver) return;
    buildAtlas(group, atlases[k], driver);
  }
}

// Creates the layer textures of one atlas, then a region for each placed texture, and sets the
// regions in the materials. Positions are kept in blocks and become pixels only when the textures
// and regions are created.
void CTextureAtlasCompilePass::buildAtlas(const std::vector<STextureArray*>& group, SAtlas& atlas,
                                          video::IVideoDriver* driver) {
  if (!atlas.Packer || group.empty()) return;
  video::CTextureManager* textures = driver->getTextureManager();
  if (!textures) return;
  const s32 pw = atlas.Packer->getRoot().Width;
  const s32 ph = atlas.Packer->getRoot().Height;
  s32 blockWidth = 1, blockHeight = 1;
  blockSizeOf(*group[0], blockWidth, blockHeight);

  struct SPlaced {
    STextureArray* Array;
    // Points into the array's own list, so the arrays must not change until the regions are set.
    const video::ITexturePtr* Texture;
    u32 Layer;
    s32 X, Y;
  };
  std::vector<SPlaced> placed;
  std::vector<std::vector<SAtlasBlit>> blits(atlas.Layers.size());
  for (STextureArray* array : group) {
    size_t k = 0;
    // Walks the mask and the textures side by side, with k advancing once per set bit: mask 5 puts
    // the first texture in layer 0 and the second in layer 2.
    for (u32 layer = 0; layer < MAX_LAYERS && k < array->Textures.size(); ++layer) {
      if (!(array->LayerMask & (1u << layer))) continue;
      const video::ITexturePtr& t = array->Textures[k++].Texture;
      if (layer >= atlas.Layers.size() || !t) continue;
      const SAtlasLayer& l = atlas.Layers[layer];
      // An offset of 0.25 in 512 blocks is block 128 in the first layer and block 64 in a layer of
      // ratio 2.
      const s32 x = static_cast<s32>(static_cast<f32>(pw) * array->OffsetU / l.RatioX);
      const s32 y = static_cast<s32>(static_cast<f32>(ph) * array->OffsetV / l.RatioY);
      blits[layer].push_back(SAtlasBlit{t, x, y, x + t->getWidth() / blockWidth, y + t->getHeight() / blockHeight});
      placed.push_back(SPlaced{array, &t, layer, x, y});
    }
  }

  for (size_t e = 0; e < atlas.Layers.size(); ++e) {
    SAtlasLayer& layer = atlas.Layers[e];
    // A layer that no array of this atlas uses gets no texture.
    if (blits[e].empty()) continue;
    // 512 blocks of width 4 make 2048 pixels, or 1024 in a layer of ratio 2.
    const u32 width = static_cast<u32>(static_cast<f32>(pw * blockWidth) / layer.RatioX);
    const u32 height = static_cast<u32>(static_cast<f32>(ph * blockHeight) / layer.RatioY);
    video::ITexturePtr texture = video::createAtlasTexture(blits[e], width, height, "atlas", driver);
    // The writer's result takes the place of the texture. If it is null, the loop below skips the
    // layer and its materials keep what they had.
    if (texture && AtlasWriter) texture = AtlasWriter(driver, blits[e], texture, AtlasWriterUserData);
    layer.Texture = texture;
  }

  for (const SPlaced& p : placed) {
    const video::ITexturePtr& layerTexture = atlas.Layers[p.Layer].Texture;
    if (!layerTexture) continue;
    const video::ITexture& t = **p.Texture;
    const std::string name = t.getName() + "_virtual";
    const video::ITexturePtr region = textures->createVirtualTexture(
        name.c_str(), layerTexture, p.X * blockWidth, p.Y * blockHeight, t.getWidth(), t.getHeight());
    if (!region) continue;
    // After the merging steps this list also holds the users of arrays folded into this one.
    for (const SArrayUser& user : p.Array->Users) {
      if (!user.Material) continue;
      const video::CMaterialRendererPtr& renderer = user.Material->getMaterialRenderer();
      // The technique and pass are checked against the renderer before getPass is asked for them.
      if (!renderer || user.Technique >= renderer->getTechniqueCount() ||
          user.Pass >= renderer->getPassCount(user.Technique))
        continue;
      const video::SRenderPass& pass = renderer->getPass(user.Technique, user.Pass);
      const u16 count = pass.DefinitionList ? pass.getDefinitionCount() : 0;
      for (u16 k = 0; k < count; ++k) {
        const u16 i = pass.DefinitionList[k];
        if (i >= renderer->getParameterCount()) continue;
        const video::SShaderParameterDef* def = renderer->getParameterDef(i);
        if (!def || def->Type != video::ESPT_TEXTURE) continue;
        video::ITexturePtr current;
        user.Material->getParameter(i, 0, current);
        // The matcher decides whether the parameter holds the placed texture. The pointers can
        // differ, because a ".pvx" texture in the material may stand in the array as its ".tga"
        // source. Parameters with other textures are left alone.
        if (current && TextureMatcher(current, *p.Texture)) user.Material->setParameter(i, 0, region);
      }
    }
  }
}

}  // namespace orvane::scene
