// The modular-mesh node: its categories as enumeration attributes and the
// material warm-up.
#include "orvane/collada/CModularMeshSceneNode.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "orvane/collada/CColladaMeshBase.h"
#include "orvane/collada/CModularMesh.h"
#include "orvane/io/CAttributes.h"
#include "orvane/os.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/scene/INodeRegisterer.h"
#include "orvane/video/CVertexStreams.h"
#include "orvane/video/IVideoDriver.h"
#include "tbx/core/assert.h"

namespace orvane::collada {
namespace {

// Exposes each category of a modular mesh as an enumeration attribute and draws the mesh's
// materials once with zero-filled geometry as a warm-up. Saving and loading build the attribute
// name and literal list through the same two helpers, so what one writes the other can find again.
// An unnamed category falls back to its index, so category 3 becomes "category 3". The warm-up is
// registered with the scene manager under a special argument, and render() later recognises that
// argument and draws the warm-up instead of the skinned mesh.
std::string categoryAttributeName(const CModularMesh& mesh, u32 category) {
  const char* name = mesh.getCategoryName(category);
  if (name && *name) return name;
  return "category " + std::to_string(category);
}

// The category's module names (an unnamed module shows as "") and the
// literal of no module, null-terminated; the texts live in `storage`.
std::vector<const char*> categoryLiterals(const CModularMesh& mesh, u32 category) {
  // The vector holds pointers only, so the names must outlive it. Modules "a" and "b" give {"a",
  // "b", NOT_USED, nullptr}: a literal's position equals its module index, and the last two
  // entries are not modules.
  std::vector<const char*> literals;
  for (u32 m = 0; m < mesh.getModuleCount(category); ++m) {
    const char* name = mesh.getModuleName(category, static_cast<s32>(m));
    literals.push_back(name ? name : "");
  }
  literals.push_back(CModularMeshSceneNode::NOT_USED);
  literals.push_back(nullptr);
  return literals;
}

}  // namespace

CModularMeshSceneNode::CModularMeshSceneNode(const scene::IMeshPtr& mesh, scene::ISceneNode* parent, s32 id)
    : CSkinnedMeshSceneNode(mesh, parent, id, scene::ESNT_COLLADA_MESH_VARIANT) {}

CModularMeshSceneNode::~CModularMeshSceneNode() = default;

// Null when the node's mesh is absent or of another type, which is why callers test the result
// before touching categories.
CModularMesh* CModularMeshSceneNode::getModularMesh() const { return dynamic_cast<CModularMesh*>(getMesh()); }

void CModularMeshSceneNode::serializeAttributes(io::CAttributes* out,
                                                const io::SAttributeExchangeOptions* options) const {
  CSkinnedMeshSceneNode::serializeAttributes(out, options);
  const CModularMesh* mesh = getModularMesh();
  if (!out || !mesh) return;
  for (u32 c = 0; c < mesh->getCategoryCount(); ++c) {
    const std::vector<const char*> literals = categoryLiterals(*mesh, c);
    const s32 module = mesh->getModule(c);
    // The + 2 leaves out NOT_USED and the terminator. With two modules the list has four entries,
    // so indices 0 and 1 pass while 2 fails. A negative or out-of-range module is written as
    // NOT_USED.
    const char* current = module >= 0 && static_cast<size_t>(module) + 2 < literals.size()
                              ? literals[static_cast<size_t>(module)]
                              : NOT_USED;
    out->addEnum(categoryAttributeName(*mesh, c).c_str(), current, literals.data());
  }
}

void CModularMeshSceneNode::deserializeAttributes(io::CAttributes* in,
                                                  const io::SAttributeExchangeOptions* options) {
  CSkinnedMeshSceneNode::deserializeAttributes(in, options);
  CModularMesh* mesh = getModularMesh();
  if (!in || !mesh) return;
  for (u32 c = 0; c < mesh->getCategoryCount(); ++c) {
    const std::string name = categoryAttributeName(*mesh, c);
    const char* literal = in->getAttributeAsEnumeration(name.c_str());
    // A category missing from the input keeps its present module, so a partial attribute set
    // changes only what it names.
    if (!literal) continue;
    const std::vector<const char*> literals = categoryLiterals(*mesh, c);
    s32 module = -1;
    for (size_t m = 0; m + 2 < literals.size(); ++m) {
      // The first match wins. Modules that share a name, including unnamed ones that all show as
      // "", therefore load as the lowest index among them.
      if (std::strcmp(literals[m], literal) == 0) {
        module = static_cast<s32>(m);
        break;
      }
    }
    // A literal the list does not hold selects what the lookup answers for it.
    if (module < 0 && std::strcmp(literal, NOT_USED) != 0) module = mesh->findModule(c, literal);
    // Reached with -1 when the literal is NOT_USED, which clears the category's selection.
    mesh->setModule(c, module, false);
  }
}

void CModularMeshSceneNode::render(void* context) {
  // The context carries the argument given at registration; a match replaces the normal draw
  // altogether.
  if (scene::renderArgumentFromContext(context) == WARM_UP_ARGUMENT) {
    drawMaterialWarmUp(-1);
    return;
  }
  CSkinnedMeshSceneNode::render(context);
}

bool CModularMeshSceneNode::registerMaterialWarmUp() {
  scene::CSceneManager* manager = getSceneManager();
  if (!manager) return false;
  video::CMaterialPtr none;
  // The material passed is null because the warm-up pass sets its own material for each
  // requirement it draws.
  return manager->registerNode(this, nullptr, none, WARM_UP_ARGUMENT, 3, nullptr, 0x7FFFFFFF);
}

u32 CModularMeshSceneNode::drawMaterialWarmUp(s32 buffer) {
  TBX_ASSERT_MSG(buffer == -1, "the material warm-up draws buffer -1, not %d", buffer);
  // Repeats the asserted condition so that a build whose assert does not stop still draws nothing
  // for another buffer.
  if (buffer != -1) return 0;
  CModularMesh* mesh = getModularMesh();
  scene::CSceneManager* manager = getSceneManager();
  video::IVideoDriver* driver = manager ? manager->getVideoDriver() : nullptr;
  if (!mesh || !driver) return 0;
  u32 draws = 0;
  for (u32 c = 0; c < mesh->getCategoryCount(); ++c) {
    std::vector<CModularMesh::SModuleBufferRequirement> requirements;
    mesh->getModuleBufferRequirements(c, requirements);
    for (const CModularMesh::SModuleBufferRequirement& entry : requirements) {
      // Without a renderer there is no technique to take an attribute mask from, so the entry is
      // skipped and not counted.
      if (!entry.Material || !entry.Material->getMaterialRenderer()) continue;
      const u32 mask = getTechniqueAttributeMask(entry.Material.get());
      const video::CVertexStreamsPtr streams = video::CVertexStreams::createFromMask(mask);
      u32 stride = 0;
      // Sums the default size of every attribute in the mask to get the bytes per vertex. Three
      // 4-byte floats plus four single bytes give 12 + 4 = 16, so 24 vertices need 384 bytes.
      for (const video::SVertexStreamEntry& stream : *streams) {
        u16 type = 0;
        u8 width = 0;
        video::getDefaultVertexAttributeFormat(static_cast<u8>(stream.AttributeId), type, width);
        stride += width * video::getVertexAttributeValueTypeSize(type);
      }
      video::SBufferDescription vertices;
      vertices.Kind = video::EBK_VERTEX_DATA;
      vertices.Usage = video::EBU_NONE;
      vertices.Size = stride * entry.VertexCount;
      // The trailing () zero-fills the array, as the draw reads this memory as vertex data. A size
      // of zero allocates nothing and leaves the ownership flag at 0.
      vertices.ClientData = vertices.Size ? new u8[vertices.Size]() : nullptr;
      vertices.TakeOwnership = vertices.ClientData ? 1 : 0;
      video::IBufferPtr vertexBuffer;
      if (!driver->createBuffer(vertexBuffer, vertices) || !vertexBuffer) {
        delete[] static_cast<u8*>(vertices.ClientData);
        continue;
      }
      video::SBufferDescription indices;
      indices.Kind = video::EBK_INDEX_DATA;
      indices.Usage = video::EBU_NONE;
      // Two bytes per index, matching EIT_16BIT below: 36 indices take 72 bytes. All indices are
      // zero, so 16 bits are enough whatever the vertex count.
      indices.Size = 2 * entry.IndexCount;
      indices.ClientData = indices.Size ? new u8[indices.Size]() : nullptr;
      indices.TakeOwnership = indices.ClientData ? 1 : 0;
      video::IBufferPtr indexBuffer;
      if (!driver->createBuffer(indexBuffer, indices) || !indexBuffer) {
        delete[] static_cast<u8*>(indices.ClientData);
        continue;
      }
      streams->setVertexCount(entry.VertexCount);
      streams->setupStreams(vertexBuffer, mask);
      // Every triangle refers to vertex 0 three times, so it has no area and covers no pixels; the
      // draw exists for its material and vertex layout.
      const scene::CMeshBufferPtr zeros = new scene::CMeshBuffer(
          streams,
          video::CPrimitiveStream(indexBuffer, 0, entry.IndexCount, 0, entry.VertexCount, video::EIT_16BIT,
                                  video::EPT_TRIANGLES),
          1);
      // The attribute map ties this renderer's inputs to these streams, so it is built anew for
      // each entry and set before the draw.
      driver->setMaterial(entry.Material, video::CMaterialVertexAttributeMap::create(
                                              entry.Material->getMaterialRenderer(), *streams));
      driver->drawMeshBuffer(zeros);
      ++draws;
      mesh->releaseWarmUpBuffer(zeros);
    }
  }
  // Counts draws issued, so entries skipped for a missing renderer or a failed buffer lower the
  // result.
  return draws;
}

}  // namespace orvane::collada
