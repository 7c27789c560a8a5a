// The atlas pass's rectangle packer.
#include "orvane/scene/CRectPacker.h"

#include <algorithm>

#include "../video/texturePixelFormat.h"
#include "orvane/video/ITexture.h"

namespace orvane::scene {

namespace {
// Places rectangles in a fixed area by cutting it into a binary tree of free and used regions.
// insert searches the tree from Root through findNode, which splits a free leaf until one piece
// has the requested size; pack feeds it a batch, largest area first. Successive calls work on the
// same tree, and a placed rectangle is not given back.
constexpr u32 CHUNK = 32;
}

CRectPacker::CRectPacker(s32 width, s32 height) {
  Root.Width = width;
  Root.Height = height;
  FreeArea = width * height;
}

SPackNode* CRectPacker::newNode(const SPackNode& from) {
  if (UsedInLastChunk == CHUNK) {
    // Chunks are separate arrays, so growing Pool does not move the nodes that Child0 and Child1
    // point at. An empty Pool relies on UsedInLastChunk having started at CHUNK.
    Pool.emplace_back(new SPackNode[CHUNK]);
    UsedInLastChunk = 0;
  }
  SPackNode* node = &Pool.back()[UsedInLastChunk++];
  node->X = from.X;
  node->Y = from.Y;
  node->Width = from.Width;
  node->Height = from.Height;
  return node;
}

SPackNode* CRectPacker::findNode(SPackNode* node, s32 width, s32 height) {
  // Descends iteratively: a split leaf continues in its first child. A
  // split node is marked used once both its children are, and nothing below
  // a node is larger than the node, so neither kind of subtree is searched.
  while (node) {
    if (node->Used || node->Width < width || node->Height < height) return nullptr;
    if (node->Child0) {
      SPackNode* found = findNode(node->Child0, width, height);
      if (!found) found = findNode(node->Child1, width, height);
      if (node->Child0->Used && node->Child1->Used) node->Used = true;
      return found;
    }
    if (node->Width == width && node->Height == height) {
      node->Used = true;
      return node;
    }
    node->Child0 = newNode(*node);
    node->Child1 = newNode(*node);
    const s32 dw = node->Width - width;
    const s32 dh = node->Height - height;
    // The cut follows the larger leftover. A 30x20 request in a 100x50 leaf leaves 70 and 30:
    // first come a 30x50 and a 70x50 piece, then the 30x50 piece is cut into 30x20, which matches,
    // and 30x30.
    if (dw > dh) {
      node->Child0->Width = width;
      node->Child1->X = node->X + width;
      node->Child1->Width = node->Width - width;
    } else {
      node->Child0->Height = height;
      node->Child1->Y = node->Y + height;
      node->Child1->Height = node->Height - height;
    }
    node = node->Child0;
  }
  return nullptr;
}

std::optional<core::recti> CRectPacker::insert(s32 width, s32 height) {
  // An empty request would split nothing off and match a leaf of any size.
  if (width < 1 || height < 1) return std::nullopt;
  SPackNode* node = findNode(&Root, width, height);
  if (!node) return std::nullopt;
  FreeArea -= width * height;
  return core::recti(node->X, node->Y, node->X + width, node->Y + height);
}

std::optional<core::recti> CRectPacker::insert(const video::ITexture& texture) {
  // The request counts blocks, not pixels: 256x128 with 4x4 blocks asks for 64x32. The max keeps a
  // zero block size from dividing.
  const video::SPixelFormatDesc& desc = video::pixel_format::getDesc(texture.getPixelFormat());
  return insert(texture.getWidth() / std::max<s32>(desc.blockWidth, 1),
                texture.getHeight() / std::max<s32>(desc.blockHeight, 1));
}

SPackResult CRectPacker::pack(std::vector<SPackRequest> requests) {
  // Areas are compared in 64 bits, so large sides do not overflow. The vector is a copy, so
  // sorting leaves the caller's order alone.
  std::sort(requests.begin(), requests.end(), [](const SPackRequest& a, const SPackRequest& b) {
    return s64(a.Width) * a.Height > s64(b.Width) * b.Height;
  });
  SPackResult result;
  for (const SPackRequest& request : requests) {
    if (const std::optional<core::recti> placed = insert(request.Width, request.Height)) {
      result.Placements.push_back(SPackPlacement{request.Width, request.Height, request.Index,
                                                 placed->UpperLeftCorner.X, placed->UpperLeftCorner.Y,
                                                 placed->LowerRightCorner.X, placed->LowerRightCorner.Y});
    } else {
      result.Unplaced.push_back(request);
    }
  }
  return result;
}

}  // namespace orvane::scene
