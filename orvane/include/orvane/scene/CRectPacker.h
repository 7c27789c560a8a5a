// A binary-tree rectangle packer: each placement splits a free leaf in two,
// cutting along the direction with more room left, so that rectangles lie
// edge to edge from the top-left corner. Sizes are in blocks of the atlas's
// pixel format.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "orvane/core/orvaneTypes.h"
#include "orvane/core/rect.h"

namespace orvane::video {
class ITexture;
}

namespace orvane::scene {

struct SPackNode {
  s32 Width = 0;
  s32 Height = 0;
  s32 X = 0;
  s32 Y = 0;
  SPackNode* Child0 = nullptr;
  SPackNode* Child1 = nullptr;
  // A leaf holds a placement; a split node has no room left below it.
  bool Used = false;
};

// Index: the array's position within its group.
struct SPackRequest {
  s32 Width = 0;
  s32 Height = 0;
  s32 Index = 0;
};

// The request's values and the placed rectangle (right and bottom exclusive).
struct SPackPlacement {
  s32 Width = 0;
  s32 Height = 0;
  s32 Index = 0;
  s32 X0 = 0;
  s32 Y0 = 0;
  s32 X1 = 0;
  s32 Y1 = 0;
};

struct SPackResult {
  // In the order they were placed.
  std::vector<SPackPlacement> Placements;
  // In the order they were tried.
  std::vector<SPackRequest> Unplaced;
};

class CRectPacker {
 public:
  // A root leaf of that size at (0, 0).
  CRectPacker(s32 width, s32 height);
  CRectPacker(const CRectPacker&) = delete;
  CRectPacker& operator=(const CRectPacker&) = delete;

  // Places the requests, larger areas first.
  SPackResult pack(std::vector<SPackRequest> requests);
  // The rectangle placed for a size, or nothing when no free leaf holds it.
  std::optional<core::recti> insert(s32 width, s32 height);
  // The same for the texture's size in blocks of its format.
  std::optional<core::recti> insert(const video::ITexture& texture);
  // The free leaf of exactly that size under the node (split off as needed
  // and marked used), or null.
  SPackNode* findNode(SPackNode* node, s32 width, s32 height);

  const SPackNode& getRoot() const { return Root; }
  // The root's area minus the areas placed so far.
  s32 getFreeArea() const { return FreeArea; }

 private:
  SPackNode* newNode(const SPackNode& from);

  SPackNode Root;
  // Every node but the root, 32 to a chunk; freed with the packer.
  std::vector<std::unique_ptr<SPackNode[]>> Pool;
  u32 UsedInLastChunk = 32;
  s32 FreeArea = 0;
};

}  // namespace orvane::scene
