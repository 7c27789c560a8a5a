// The level-of-detail builder: level children of model nodes become the
// levels of one LOD mesh node, their meshes baked into the model's space.
#include "commonExtend/LODMeshSceneNodeBuilder.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "orvane/os.h"
#include "orvane/scene/CLodMeshSceneNode.h"
#include "orvane/scene/CMeshSceneNode.h"
#include "orvane/scene/CSimpleMesh.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CMaterialVertexAttributeMap.h"
#include "orvane/video/CVertexStreams.h"
#include "tbx/core/assert.h"

namespace comext {

using orvane::f32;
using orvane::s32;
using orvane::u32;
using orvane::u8;
namespace scene = orvane::scene;
namespace video = orvane::video;
namespace core = orvane::core;

namespace {

std::string lowerCase(const char* text) {
  std::string lower = text ? text : "";
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// The decimal value of the digits at the start of the text (at most two), 0
// without any.
s32 levelDigits(const char* text) {
  s32 level = 0;
  for (int i = 0; i < 2 && text[i] >= '0' && text[i] <= '9'; ++i) level = level * 10 + (text[i] - '0');
  return level;
}

// A mesh over copies of the source's buffer descriptions (sharing their vertex
// and index data until it is baked), with the same materials and box.
scene::IMeshPtr copyMesh(const scene::IMesh& source) {
  boost::intrusive_ptr<scene::CSimpleMesh> copy(new scene::CSimpleMesh(source.getKind()));
  for (u32 i = 0; i < source.getMeshBufferCount(); ++i)
    if (const scene::CMeshBuffer* buffer = source.getMeshBuffer(i))
      copy->addMeshBuffer(buffer->clone(), source.getMaterial(i), source.getMaterialVertexAttributeMap(i));
  copy->setBoundingBox(source.getBoundingBox());
  return copy;
}

// Vertices copied and baked at a time: their bytes are still in the cache
// when they are transformed.
constexpr u32 kLodBakeChunkVertices = 1024;

// One vertex buffer the streams read and its copy, whose bytes are copied
// from the source as far as the bake has come.
struct SLodBakeCopy {
  // Held until the bake ends: once a stream reads the copy, the source may
  // have no other owner, and its bytes are still being copied.
  video::IBufferPtr source;
  video::IBufferPtr copy;
  // Open while the bytes are read from a mapping of the source.
  std::unique_ptr<video::SMappedConstBuffer> mapping;
  const u8* from = nullptr;
  u8* to = nullptr;
  u32 size = 0;
  u32 copied = 0;

  void copyUpTo(u64 end) {
    const u32 limit = static_cast<u32>(std::min<u64>(end, size));
    if (limit <= copied) return;
    std::memcpy(to + copied, from + copied, limit - copied);
    copied = limit;
  }
};

// A new buffer like `source` over new bytes of its size, which the caller
// fills from `from`; false (reported when the source cannot be read) when
// the copy cannot be made.
bool makeLodBakeCopy(const video::IBufferPtr& source, SLodBakeCopy& out) {
  static const char* const kUnreadable = "BuildLODMeshSceneNode: a vertex buffer cannot be read; its mesh is not baked";
  out.source = source;
  out.size = source->getSize();
  if (out.size == 0) {
    orvane::os::log(kUnreadable, orvane::ELL_WARNING);
    return false;
  }
  auto* bytes = new u8[out.size];
  out.copy = source->cloneOver(bytes, true);
  if (!out.copy) {
    delete[] bytes;
    return false;
  }
  out.to = bytes;
  if (source->ownsData() && source->getData() != nullptr) {
    out.from = static_cast<const u8*>(source->getData());
    return true;
  }
  out.mapping = std::make_unique<video::SMappedConstBuffer>(source);
  if (out.mapping->getData() == nullptr) {
    orvane::os::log(kUnreadable, orvane::ELL_WARNING);
    return false;
  }
  out.from = static_cast<const u8*>(out.mapping->getData());
  return true;
}

bool isFloatTriple(const video::SVertexStream& stream) {
  return stream.getBuffer() && stream.getValueType() == video::EVAVT_FLOAT && stream.getArraySize() >= 3;
}

// Float triples of one stream in a copy: the first at `at`, `count` of them.
struct SLodBakeCursor {
  u8* at = nullptr;
  u64 offset = 0;
  u32 stride = 0;
  u32 count = 0;
  SLodBakeCopy* copy = nullptr;

  // Copies the source bytes the stream's vertices below `end` lie in.
  void copyFor(u32 end) const {
    const u32 last = std::min(end, count);
    if (last > 0) copy->copyUpTo(offset + u64(last - 1) * stride + 12);
  }
};

// The per-vertex work of a bake: a position through the transformation into
// the box, a normal through the normal matrix, each term in the order
// matrix4::transformVect, rotateVect and aabbox3d::includePoint take them,
// so the results are theirs bit for bit.
struct SLodBakeKernel {
  f32 m[16];
  f32 n[16];
  f32 lowX, lowY, lowZ;
  f32 highX, highY, highZ;

  void point(u8* at) {
    f32 v[3];
    std::memcpy(v, at, 12);
    const f32 out[3] = {v[0] * m[0] + v[1] * m[4] + v[2] * m[8] + m[12],
                        v[0] * m[1] + v[1] * m[5] + v[2] * m[9] + m[13],
                        v[0] * m[2] + v[1] * m[6] + v[2] * m[10] + m[14]};
    // includePoint: per axis the maximum tested first, then the minimum.
    highX = out[0] > highX ? out[0] : highX;
    lowX = out[0] < lowX ? out[0] : lowX;
    highY = out[1] > highY ? out[1] : highY;
    lowY = out[1] < lowY ? out[1] : lowY;
    highZ = out[2] > highZ ? out[2] : highZ;
    lowZ = out[2] < lowZ ? out[2] : lowZ;
    std::memcpy(at, out, 12);
  }
  void normal(u8* at) const {
    f32 v[3];
    std::memcpy(v, at, 12);
    const f32 out[3] = {v[0] * n[0] + v[1] * n[4] + v[2] * n[8], v[0] * n[1] + v[1] * n[5] + v[2] * n[9],
                        v[0] * n[2] + v[1] * n[6] + v[2] * n[10]};
    std::memcpy(at, out, 12);
  }
};

void bakeBuffer(scene::CMeshBuffer& buffer, const core::matrix4& transformation,
                const core::matrix4& normalTransformation, core::aabbox3df& box) {
  const video::CVertexStreamsPtr& streams = buffer.getVertexStreams();
  if (!streams || streams->getStreamCount() == 0) return;
  if (streams->getFlags() & video::EVSF_QUANTIZED_POSITIONS) {
    orvane::os::log("BuildLODMeshSceneNode: quantized positions are not baked", orvane::ELL_WARNING);
    return;
  }
  // One copy of each vertex buffer the streams read, all streams pointed at it.
  std::vector<SLodBakeCopy> copies;
  copies.reserve(streams->getStreamCount());
  for (u32 i = 0; i < streams->getStreamCount(); ++i) {
    video::SVertexStreamEntry& entry = streams->getStream(i);
    if (!entry.getBuffer()) continue;
    auto found = std::find_if(copies.begin(), copies.end(), [&](const SLodBakeCopy& copy) {
      return copy.source == entry.getBuffer();
    });
    if (found == copies.end()) {
      copies.emplace_back();
      if (!makeLodBakeCopy(entry.getBuffer(), copies.back())) {
        // The streams already pointed at copies keep them, unbaked.
        copies.pop_back();
        for (SLodBakeCopy& copy : copies) copy.copyUpTo(copy.size);
        return;
      }
      found = copies.end() - 1;
    }
    video::SVertexStream stream = entry;
    stream.Buffer = found->copy;
    streams->setStream(i, stream);
  }
  // Positions and normals in one pass over the vertices, each chunk copied
  // just before it is transformed in place.
  auto cursorOf = [&](const video::SVertexStreamEntry* stream) {
    SLodBakeCursor cursor;
    if (stream == nullptr || stream == streams->end() || !isFloatTriple(*stream)) return cursor;
    cursor.copy = &*std::find_if(copies.begin(), copies.end(),
                                 [&](const SLodBakeCopy& copy) { return copy.copy == stream->getBuffer(); });
    cursor.offset = stream->getOffset();
    cursor.at = cursor.copy->to + cursor.offset;
    cursor.stride = stream->getStride() != 0 ? stream->getStride() : 12;
    // Never past the copy's bytes, whatever the vertex count says.
    const u64 held = cursor.copy->size < cursor.offset + 12
                         ? 0
                         : (cursor.copy->size - cursor.offset - 12) / cursor.stride + 1;
    cursor.count =
        static_cast<u32>(std::min<u64>({streams->getVertexCount(), stream->getHeldVertexCount(), held}));
    return cursor;
  };
  const SLodBakeCursor positions = cursorOf(&streams->getPositionStream());
  const SLodBakeCursor normals = cursorOf(streams->cfind(video::EVA_NORMAL));
  // Locals the stores into the vertices cannot alias, so that they stay in
  // registers or on the stack across the loop.
  SLodBakeKernel kernel;
  for (u32 k = 0; k < 16; ++k) kernel.m[k] = transformation[k];
  for (u32 k = 0; k < 16; ++k) kernel.n[k] = normalTransformation[k];
  kernel.lowX = box.MinCorner.X, kernel.lowY = box.MinCorner.Y, kernel.lowZ = box.MinCorner.Z;
  kernel.highX = box.MaxCorner.X, kernel.highY = box.MaxCorner.Y, kernel.highZ = box.MaxCorner.Z;
  const u32 count = std::max(positions.count, normals.count);
  const u32 both = std::min(positions.count, normals.count);
  for (u32 first = 0; first < count; first += std::min(kLodBakeChunkVertices, count - first)) {
    const u32 end = first + std::min(kLodBakeChunkVertices, count - first);
    if (positions.copy) positions.copyFor(end);
    if (normals.copy) normals.copyFor(end);
    u8* point = positions.at + size_t(first) * positions.stride;
    u8* normal = normals.at + size_t(first) * normals.stride;
    u32 i = first;
    for (const u32 bothEnd = std::max(first, std::min(end, both)); i < bothEnd; ++i) {
      kernel.point(point);
      kernel.normal(normal);
      point += positions.stride;
      normal += normals.stride;
    }
    for (; i < end; ++i) {
      if (i < positions.count) kernel.point(point);
      if (i < normals.count) kernel.normal(normal);
      point += positions.stride;
      normal += normals.stride;
    }
  }
  box.MinCorner.set(kernel.lowX, kernel.lowY, kernel.lowZ);
  box.MaxCorner.set(kernel.highX, kernel.highY, kernel.highZ);
  for (SLodBakeCopy& copy : copies) copy.copyUpTo(copy.size);
}

scene::ILodSelectorPtr makeSelector(u32 type, const std::vector<f32>& first, const std::vector<f32>& second) {
  if (type == scene::CRangeLodSelector::TYPE) return new scene::CRangeLodSelector(first, second);
  if (type == scene::CProjectedAreaLodSelector::TYPE) return new scene::CProjectedAreaLodSelector(first, second);
  return nullptr;
}

// The meshes baked so far by one build, each with a copy of itself as it was
// (baking replaces the vertex buffers and leaves the old ones as they are): a
// mesh met again is baked from a new copy of that.
std::map<const scene::IMesh*, scene::IMeshPtr>& bakedMeshes() {
  static std::map<const scene::IMesh*, scene::IMeshPtr> baked;
  return baked;
}

}  // namespace

void collectLODChildren(scene::ISceneNode* model, std::vector<SLODChild>& out, const char* prefix,
                        s32 maxLevels) {
  if (model == nullptr) return;
  const std::string lowerPrefix = lowerCase(prefix);
  for (scene::ISceneNode& child : model->getChildren()) {
    const std::string name = lowerCase(child.getName());
    if (name.compare(0, lowerPrefix.size(), lowerPrefix) != 0) {
      std::printf("[EXCEPTION] BuildLODMeshSceneNode: node's name( %s ) not adapt( lod_xx )\n", name.c_str());
      std::fflush(stdout);
      continue;
    }
    out.push_back({levelDigits(name.c_str() + lowerPrefix.size()), scene::ISceneNodePtr(&child)});
  }
  std::stable_sort(out.begin(), out.end(), [](const SLODChild& a, const SLODChild& b) { return a.level < b.level; });
  if (out.size() > static_cast<size_t>(std::max<s32>(maxLevels, 0))) out.resize(std::max<s32>(maxLevels, 0));
}

void bakeMeshToModelSpace(scene::IMesh& mesh, scene::ISceneNode* meshNode, scene::ISceneNode* model) {
  core::matrix4 transform;
  for (scene::ISceneNode* node = meshNode; node != nullptr && node != model; node = node->getParent())
    transform = node->getRelativeTransformation() * transform;
  core::matrix4 inverse;
  if (!transform.getInverse(inverse)) inverse.makeIdentity();
  const core::matrix4 normalMatrix = inverse.getTransposed();
  core::aabbox3df box;
  for (u32 i = 0; i < mesh.getMeshBufferCount(); ++i)
    if (scene::CMeshBuffer* buffer = mesh.getMeshBuffer(i)) bakeBuffer(*buffer, transform, normalMatrix, box);
  if (!box.isEmpty()) mesh.setBoundingBox(box);
}

void bakeMeshToModelSpace(scene::ISceneNode* meshNode, scene::ISceneNode* model) {
  if (scene::IMesh* mesh = scene::getNodeMesh(meshNode)) bakeMeshToModelSpace(*mesh, meshNode, model);
}

scene::ISceneNodePtr createLODMeshSceneNode(scene::ISceneNode* model, std::vector<SLODChild>& entries,
                                            const scene::ILodSelectorPtr& selector) {
  if (!selector || selector->getLodCount() != entries.size()) {
    orvane::os::logf(orvane::ELL_ERROR,
                     "BuildLODMeshSceneNode: %s: the selector has %u levels for %u level children; the model is "
                     "left as it is",
                     model->getName(), selector ? selector->getLodCount() : 0u,
                     static_cast<unsigned>(entries.size()));
    return nullptr;
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const SLODChild& a, const SLODChild& b) { return a.level < b.level; });
  boost::intrusive_ptr<scene::CLodMeshSceneNode> lod(new scene::CLodMeshSceneNode(
      selector, nullptr, -1, core::vector3df(0, 0, 0), core::quaternion(0, 0, 0, 1), core::vector3df(1, 1, 1)));
  lod->setName(model->getName());
  std::map<const scene::IMesh*, scene::IMeshPtr>& baked = bakedMeshes();
  for (u32 k = 0; k < entries.size(); ++k) {
    std::vector<scene::ISceneNodePtr> meshNodes;
    entries[k].node->collectNodesOfType(scene::ESNT_COLLADA_SKIN_MESH, meshNodes);
    entries[k].node->collectNodesOfType(scene::ESNT_COLLADA_MESH, meshNodes);
    for (const scene::ISceneNodePtr& node : meshNodes) {
      scene::IMesh* own = scene::getNodeMesh(node.get());
      if (own == nullptr) continue;
      scene::IMeshPtr mesh(own);
      if (const auto found = baked.find(own); found != baked.end())
        mesh = copyMesh(*found->second);
      else
        baked.emplace(own, copyMesh(*own));
      bakeMeshToModelSpace(*mesh, node.get(), model);
      lod->getLodMeshes(k).push_back(mesh);
    }
  }
  lod->setRelativeTransformation(model->getRelativeTransformation());
  return lod;
}

void BuildLODMeshSceneNode(const std::vector<scene::ISceneNodePtr>& nodes, u32 selectorType,
                           const std::vector<f32>& firstThresholds, const std::vector<f32>& secondThresholds,
                           const char* prefix, s32 maxLevels) {
  if (firstThresholds.size() != secondThresholds.size()) {
    orvane::os::logf(orvane::ELL_ERROR,
                     "BuildLODMeshSceneNode: threshold lists of %u and %u values; no model is changed",
                     static_cast<unsigned>(firstThresholds.size()), static_cast<unsigned>(secondThresholds.size()));
    return;
  }
  if (selectorType != scene::CRangeLodSelector::TYPE && selectorType != scene::CProjectedAreaLodSelector::TYPE) {
    orvane::os::logf(orvane::ELL_ERROR, "BuildLODMeshSceneNode: Type not supported (%08x); no model is changed",
                     selectorType);
    return;
  }
  bakedMeshes().clear();
  std::vector<SLODChild> entries;
  for (const scene::ISceneNodePtr& model : nodes) {
    if (!model) continue;
    entries.clear();
    collectLODChildren(model.get(), entries, prefix, maxLevels);
    if (entries.empty()) continue;
    const size_t boundaries = entries.size() - 1;
    if (firstThresholds.size() < boundaries) {
      orvane::os::logf(orvane::ELL_ERROR,
                       "BuildLODMeshSceneNode: %s: %u levels need %u thresholds, the lists hold %u; the model is "
                       "left as it is",
                       model->getName(), static_cast<unsigned>(entries.size()), static_cast<unsigned>(boundaries),
                       static_cast<unsigned>(firstThresholds.size()));
      continue;
    }
    scene::ISceneNode* parent = model->getParent();
    if (parent == nullptr) {
      orvane::os::logf(orvane::ELL_ERROR,
                       "BuildLODMeshSceneNode: %s has no parent to take its LOD node; the model is left as it is",
                       model->getName());
      continue;
    }
    const std::vector<f32> first(firstThresholds.begin(), firstThresholds.begin() + boundaries);
    const std::vector<f32> second(secondThresholds.begin(), secondThresholds.begin() + boundaries);
    const scene::ISceneNodePtr lod =
        createLODMeshSceneNode(model.get(), entries, makeSelector(selectorType, first, second));
    if (!lod) continue;
    parent->addChild(lod.get());
    model->remove();
    parent->refreshAbsoluteTransformation(true);
  }
  bakedMeshes().clear();
}

void getLODLevelMeshes(scene::ISceneNode* lodNode, std::vector<scene::IMeshPtr>& out, u32 level) {
  auto* lod = dynamic_cast<scene::CLodMeshSceneNode*>(lodNode);
  TBX_ASSERT_MSG(lod != nullptr && lodNode->getType() == scene::ESNT_LOD_MESH, "not an LOD mesh node");
  if (lod == nullptr) return;
  TBX_ASSERT_MSG(level < lod->getSelector()->getLodCount(), "level %u of %u", level,
                 lod->getSelector()->getLodCount());
  if (level >= lod->getSelector()->getLodCount()) return;
  const std::vector<scene::IMeshPtr>& meshes = lod->getLodMeshes(level);
  out.insert(out.end(), meshes.begin(), meshes.end());
}

void getAllLODMeshes(scene::ISceneNode* lodNode, std::vector<scene::IMeshPtr>& out) {
  auto* lod = dynamic_cast<scene::CLodMeshSceneNode*>(lodNode);
  TBX_ASSERT_MSG(lod != nullptr, "not an LOD mesh node");
  if (lod == nullptr) return;
  for (u32 level = 0; level < lod->getSelector()->getLodCount(); ++level) getLODLevelMeshes(lodNode, out, level);
}

void collectMeshes(scene::ISceneNode* root, std::vector<scene::IMeshPtr>& out) {
  if (root == nullptr) return;
  std::vector<scene::ISceneNodePtr> nodes;
  root->collectNodesOfType(scene::ESNT_COLLADA_MESH, nodes);
  const size_t meshNodes = nodes.size();
  root->collectNodesOfType(scene::ESNT_LOD_MESH, nodes);
  for (size_t i = 0; i < nodes.size(); ++i) {
    if (i < meshNodes) {
      if (scene::IMesh* mesh = scene::getNodeMesh(nodes[i].get())) out.push_back(mesh);
    } else {
      getAllLODMeshes(nodes[i].get(), out);
    }
  }
}

}  // namespace comext
