// The level-of-detail builder: level children of model nodes become the
// levels of one LOD mesh node, their meshes baked into the model's space.
#include "commonExtend/LODMeshSceneNodeBuilder.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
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

// A new buffer like `source` whose client data is a copy of its own, or null
// (reported) when the data cannot be read. `data` points at the copy.
video::IBufferPtr copyVertexBuffer(const video::IBufferPtr& source, u8*& data) {
  data = nullptr;
  video::IBufferPtr copy = source->clone();
  if (!copy) return nullptr;
  data = static_cast<u8*>(copy->getData());
  if (data != nullptr && data != source->getData()) return copy;  // cloned with its own bytes
  const video::SMappedConstBuffer mapping(source);
  if (mapping.getData() == nullptr || source->getSize() == 0) {
    orvane::os::log("BuildLODMeshSceneNode: a vertex buffer cannot be read; its mesh is not baked",
                    orvane::ELL_WARNING);
    data = nullptr;
    return nullptr;
  }
  data = new u8[source->getSize()];
  std::memcpy(data, mapping.getData(), source->getSize());
  copy->setData(data, true);
  return copy;
}

bool isFloatTriple(const video::SVertexStream& stream) {
  return stream.getBuffer() && stream.getValueType() == video::EVAVT_FLOAT && stream.getArraySize() >= 3;
}

void bakeBuffer(scene::CMeshBuffer& buffer, const core::matrix4& transform, const core::matrix4& normalMatrix,
                core::aabbox3df& box) {
  const video::CVertexStreamsPtr& streams = buffer.getVertexStreams();
  if (!streams || streams->getStreamCount() == 0) return;
  if (streams->getFlags() & video::EVSF_QUANTIZED_POSITIONS) {
    orvane::os::log("BuildLODMeshSceneNode: quantized positions are not baked", orvane::ELL_WARNING);
    return;
  }
  // One copy of each vertex buffer the streams read, all streams pointed at it.
  std::map<video::IBuffer*, std::pair<video::IBufferPtr, u8*>> copies;
  std::map<video::IBuffer*, u8*> copyData;
  for (u32 i = 0; i < streams->getStreamCount(); ++i) {
    video::SVertexStreamEntry& entry = streams->getStream(i);
    if (!entry.getBuffer()) continue;
    auto found = copies.find(entry.getBuffer().get());
    if (found == copies.end()) {
      u8* data = nullptr;
      video::IBufferPtr copy = copyVertexBuffer(entry.getBuffer(), data);
      if (!copy) return;
      found = copies.emplace(entry.getBuffer().get(), std::make_pair(copy, data)).first;
      copyData[copy.get()] = data;
    }
    video::SVertexStream stream = entry;
    stream.Buffer = found->second.first;
    streams->setStream(i, stream);
  }
  // Positions and normals in one pass over the copied vertices.
  struct SCursor {
    u8* at = nullptr;
    u32 stride = 0;
    u32 count = 0;
  };
  auto cursorOf = [&](const video::SVertexStreamEntry* stream) {
    SCursor cursor;
    if (stream == nullptr || stream == streams->end() || !isFloatTriple(*stream)) return cursor;
    cursor.at = copyData[stream->getBuffer().get()] + stream->getOffset();
    cursor.stride = stream->getStride() != 0 ? stream->getStride() : 12;
    cursor.count = std::min(streams->getVertexCount(), stream->getHeldVertexCount());
    return cursor;
  };
  SCursor positions = cursorOf(&streams->getPositionStream());
  SCursor normals = cursorOf(streams->cfind(video::EVA_NORMAL));
  const u32 count = std::max(positions.count, normals.count);
  for (u32 i = 0; i < count; ++i) {
    core::vector3df value;
    if (i < positions.count) {
      std::memcpy(&value.X, positions.at, 12);
      transform.transformVect(value);
      box.addInternalPoint(value);
      std::memcpy(positions.at, &value.X, 12);
      positions.at += positions.stride;
    }
    if (i < normals.count) {
      std::memcpy(&value.X, normals.at, 12);
      normalMatrix.rotateVect(value);
      std::memcpy(normals.at, &value.X, 12);
      normals.at += normals.stride;
    }
  }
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
