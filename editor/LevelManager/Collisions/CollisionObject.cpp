// Collision parts of a collision object: collecting them from a collision
// node's subtree and building their triangles, collision and sound types.
#include "LevelManager/Collisions/CollisionObject.h"

#include <algorithm>

#include "Components/BaseProperty.h"
#include "Components/ScalarProperties.h"
#include "GameObjects/EnumDefinition.h"
#include "GameObjects/GameObjectsManager.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/Collisions/CollisionGeometry.h"
#include "LevelManager/Collisions/CollisionManager.h"
#include "LevelManager/LevelObject.h"
#include "Utils/Utils.h"
#include "orvane/scene/CMeshBuffer.h"
#include "orvane/scene/CMeshSceneNode.h"
#include "orvane/scene/IMesh.h"
#include "orvane/scene/ISceneNode.h"
#include "orvane/scene/SIndexedTriangleList.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/SVertexStream.h"
#include "tbx/core/assert.h"

using orvane::core::matrix4;
using orvane::core::triangle3df;
using orvane::core::vector3df;
using orvane::scene::ISceneNode;
using orvane::scene::MakeNodeType;

namespace {

// Node types that AddNodeTriangles asks for ready-made triangles instead of reading mesh buffers.
constexpr uint32_t kBoxNode = MakeNodeType('n', 'v', 'b', 'x');
constexpr uint32_t kCylinderNode = MakeNodeType('n', 'v', 'c', 'y');
constexpr uint32_t kPlaneNode = MakeNodeType('n', 'v', 'p', 'l');

bool IsCollisionPartName(const std::string& name) {
  // The marker counts anywhere in the name, not just at its beginning, and its case matters.
  return name.find(kCollisionPartMarker) != std::string::npos;
}

// The vertex colours of a buffer whose vertices carry four unsigned bytes of
// colour, one for each of the first count vertices; empty when they carry
// none or fewer than count.
std::vector<orvane::video::SColor> ReadCollisionVertexColours(const orvane::scene::CMeshBuffer& buffer,
                                                              orvane::u32 count) {
  std::vector<orvane::video::SColor> colours;
  const orvane::video::SVertexStream* stream =
      buffer.getVertexStreams() ? buffer.getVertexStreams()->cfind(orvane::video::EVA_COLOR0) : nullptr;
  // These conditions guard the raw reads below: four bytes are read for each of count vertices, so
  // the type, the component count and the number of vertices must all fit.
  if (stream == nullptr || !stream->getBuffer() || stream->getValueType() != orvane::video::EVAVT_UBYTE ||
      stream->getArraySize() != 4 || stream->getHeldVertexCount() < count)
    return colours;
  const orvane::video::SMappedConstBuffer mapping(stream->getBuffer());
  const auto* first = static_cast<const uint8_t*>(mapping.getData());
  if (first == nullptr) return colours;
  first += stream->getOffset();
  colours.reserve(count);
  for (orvane::u32 v = 0; v < count; ++v) {
    // The stride leads from one vertex to the next, as colours may be interleaved with other data.
    // With offset 12 and stride 24, vertex 2 is read at byte 60. Bytes 0x10, 0x20, 0x30, 0xFF
    // become the value 0xFF302010.
    const uint8_t* c = first + static_cast<size_t>(v) * stream->getStride();
    // Red, green, blue, alpha: the bytes in the order the colour keeps them.
    colours.emplace_back(static_cast<uint32_t>(c[0]) | static_cast<uint32_t>(c[1]) << 8 |
                         static_cast<uint32_t>(c[2]) << 16 | static_cast<uint32_t>(c[3]) << 24);
  }
  return colours;
}

// Buffer index of a mesh loaded from a file, as collisions read it; false
// for a buffer that is not a list of triangles with 16-bit indices over
// float positions, which holds nothing to collide with.
bool ReadLoadedCollisionBuffer(const orvane::scene::IMesh& mesh, orvane::u32 index, SCollisionMeshBuffer& out) {
  const orvane::scene::CMeshBuffer* buffer = mesh.getMeshBuffer(index);
  const orvane::scene::SIndexedTriangleList list(buffer);
  // Returns before anything is written, so out keeps its earlier content when the buffer is
  // refused.
  if (!list.isValid()) return false;
  const boost::intrusive_ptr<orvane::video::CMaterial> material = mesh.getMaterial(index);
  out.materialName = material ? material->getName() : "";
  // The caller reuses out from buffer to buffer. Resizing and then writing every element leaves
  // nothing of the previous one.
  out.positions.resize(list.getVertexCount());
  for (orvane::u32 v = 0; v < list.getVertexCount(); ++v) out.positions[v] = list.getPosition(v);
  out.indices.resize(list.getIndexCount());
  for (orvane::u32 i = 0; i < list.getIndexCount(); ++i) out.indices[i] = list.getIndex(i);
  // An empty result no longer matches the number of positions, which makes AddBufferTriangles fall
  // back to sound type 0.
  out.colors = ReadCollisionVertexColours(*buffer, list.getVertexCount());
  return true;
}

}  // namespace

ICollisionObject::~ICollisionObject() {
  // The manager may already be gone when the object dies, hence the test.
  if (CCollisionManager* manager = CCollisionManager::GetSingleton()) manager->UnregisterObject(this);
}

const SCollisionPart& ICollisionObject::GetCollision(int index) const {
  TBX_ASSERT(index >= 0 && index < GetCollisionCount());
  return m_parts[static_cast<size_t>(index)];
}

// The three lists run in parallel, one entry per triangle, so they are emptied together.
void ICollisionObject::ClearTriangles() {
  for (SCollisionPart& part : m_parts) {
    part.triangles.clear();
    part.collisionTypes.clear();
    part.soundTypes.clear();
  }
  m_triangleCount = 0;
}

// Leaves m_triangleCount as it is; RefreshCollisionData has already reset it through
// ClearTriangles by the time it calls this.
void ICollisionObject::ClearParts() { m_parts.clear(); }

void ICollisionObject::CollectCollisionParts(ISceneNode* node, ISceneNode* root, bool force) {
  if (node == nullptr) return;
  // Fixed at the first call and handed down, so that every part below looks up its linked node in
  // the same subtree.
  ISceneNode* modelRoot = root != nullptr ? root : node;

  if (force || IsCollisionPartName(node->getName())) {
    SCollisionPart part;
    part.name = node->getName();
    part.collisionNode = node;
    // Links by name: the part follows the node of the same name in the model, and the model root
    // when there is none.
    part.linkedNode = modelRoot->findNodeByName(part.name.c_str());
    if (!part.linkedNode) part.linkedNode = modelRoot;
    m_parts.push_back(std::move(part));
  }

  // Force is not passed on, so below the first node only marked names become parts. Unmarked nodes
  // are still searched, as a marked one may lie deeper.
  for (ISceneNode& child : node->getChildren()) CollectCollisionParts(&child, modelRoot, false);
}

// Appends to the lists and adds each list's full size to the count, so the lists must be empty and
// the count zero beforehand. A second run over a part of 12 triangles would leave 24 in its list
// and 36 in the count.
void ICollisionObject::BuildTriangles() {
  for (SCollisionPart& part : m_parts) {
    AddNodeTriangles(part.collisionNode.get(), true, part.triangles, part.collisionTypes, part.soundTypes,
                     matrix4());
    m_triangleCount += static_cast<int>(part.triangles.size());
  }
}

void ICollisionObject::AddNodeTriangles(ISceneNode* node, bool top, std::vector<triangle3df>& triangles,
                                        std::vector<uint8_t>& types, std::vector<uint8_t>& soundTypes,
                                        const matrix4& transform) {
  if (node == nullptr) return;
  // The top node's own transformation is left to whoever places the part.
  const matrix4 m = top ? transform : transform * node->getRelativeTransformation();

  const uint32_t type = node->getType();
  if (orvane::scene::isColladaMeshType(type)) {
    // A node that supplies its own collision buffers takes precedence over the mesh the engine
    // holds for it.
    if (const auto* mesh = dynamic_cast<const ICollisionMeshNode*>(node)) {
      for (int b = 0; b < mesh->GetCollisionBufferCount(); ++b)
        AddBufferTriangles(mesh->GetCollisionBuffer(b), m, triangles, types, soundTypes);
    } else if (const orvane::scene::IMesh* loaded = orvane::scene::getNodeMesh(node)) {
      // A mesh loaded from a model file: its buffers as the engine holds
      // them.
      SCollisionMeshBuffer buffer;
      for (orvane::u32 b = 0; b < loaded->getMeshBufferCount(); ++b)
        if (ReadLoadedCollisionBuffer(*loaded, b, buffer))
          AddBufferTriangles(buffer, m, triangles, types, soundTypes);
    }
  } else if (type == kBoxNode || type == kCylinderNode || type == kPlaneNode) {
    // Shape nodes give their triangles in their own space; the transformation
    // is not applied to them.
    if (const auto* shape = dynamic_cast<const ICollisionShapeNode*>(node))
      shape->GetCollisionTriangles(triangles, types, soundTypes, false);
  }

  for (ISceneNode& child : node->getChildren()) {
    // Marked children are gathered as separate parts by CollectCollisionParts; following them here
    // would put their triangles into two parts. Skipping one skips its whole subtree. The top node
    // is not tested, or a marked part could never build itself.
    if (!IsCollisionPartName(child.getName()))
      AddNodeTriangles(&child, false, triangles, types, soundTypes, m);
  }
}

void ICollisionObject::AddBufferTriangles(const SCollisionMeshBuffer& buffer, const matrix4& transform,
                                          std::vector<triangle3df>& triangles, std::vector<uint8_t>& types,
                                          std::vector<uint8_t>& soundTypes) {
  // Looked up once, since all triangles of a buffer share its material.
  const uint8_t collisionType = GetCollisionTypeIndex(buffer.materialName);
  if (buffer.positions.empty()) return;
  // Colours are used only when there is exactly one per vertex, so the index of a corner is valid
  // in both lists.
  const bool hasColors = buffer.colors.size() == buffer.positions.size();
  TBX_ASSERT_MSG(buffer.indices.size() % 3 == 0, "Collision mesh buffer is not a triangle list");
  // Writing the bound as i + 2 avoids subtracting from an unsigned size, which would wrap on an
  // empty list. An incomplete triangle at the end is ignored: with 7 indices the loop runs for 0
  // and 3 and stops at 6.
  for (size_t i = 0; i + 2 < buffer.indices.size(); i += 3) {
    const uint16_t ia = buffer.indices[i];
    const uint16_t ib = buffer.indices[i + 1];
    const uint16_t ic = buffer.indices[i + 2];
    // An index past the vertices would read beyond the buffer: the triangle
    // is left out.
    if (ia >= buffer.positions.size() || ib >= buffer.positions.size() || ic >= buffer.positions.size()) {
      TBX_ASSERT_MSG(false, "Collision mesh index beyond its %zu vertices", buffer.positions.size());
      continue;
    }
    triangle3df triangle;
    transform.transformVect(triangle.pointA, buffer.positions[ia]);
    transform.transformVect(triangle.pointB, buffer.positions[ib]);
    transform.transformVect(triangle.pointC, buffer.positions[ic]);
    triangles.push_back(triangle);
    types.push_back(collisionType);
    // The first corner alone decides the sound type of the triangle. All three lists grow in the
    // same pass, which keeps their entries aligned.
    soundTypes.push_back(hasColors ? GetCollisionSoundType(buffer.colors[ia]) : 0);
  }
}

void ICollisionObject::RefreshCollisionData(ISceneNode* collisionNode, ISceneNode* sceneNode,
                                            const vector3df& position,
                                            const orvane::core::quaternion& rotation, const vector3df& scale,
                                            bool rebuild) {
  // Has to come first, because BuildTriangles appends and adds to the count.
  ClearTriangles();
  if (collisionNode == nullptr) {
    // Without a collision node there is nothing to collect parts from.
    if (rebuild) ClearParts();
    if (sceneNode != nullptr) {
      RefreshAbsoluteTransformations(sceneNode);
      // Without rebuild the parts collected earlier are filled again from their own nodes; after a
      // rebuild there are none left and the object ends up with no triangles.
      BuildTriangles();
    }
    return;
  }

  // The node is shown while its transformation is refreshed and again while triangles are built,
  // and is hidden when the method ends. The new placement is set before the refresh so that the
  // absolute transformation includes it.
  collisionNode->setVisible(true);
  collisionNode->setPosition(position);
  collisionNode->setRotation(rotation);
  collisionNode->setScale(scale);
  collisionNode->refreshAbsoluteTransformation(true);
  collisionNode->setVisible(false);
  if (rebuild) {
    ClearParts();
    // Force makes the collision node itself a part even when its name lacks the marker.
    CollectCollisionParts(collisionNode, sceneNode, true);
  }
  collisionNode->setVisible(true);
  BuildTriangles();
  collisionNode->setVisible(false);
}

void ICollisionObject::ShowCollisionParts(bool show) {
  for (SCollisionPart& part : m_parts) {
    if (part.collisionNode) part.collisionNode->setVisible(show);
  }
}

uint8_t ICollisionObject::GetCollisionTypeIndex(const std::string& materialName) const {
  const wxString name = wxString::FromUTF8(materialName.c_str());
  if (name.empty() || name.length() >= 255) return kUnknownCollisionType;
  CGameObjectsManager* manager = CGameObjectsManager::GetSingleton();
  const CEnumDefinition* types = manager != nullptr ? manager->FindEnum("CollisionTypes") : nullptr;
  if (types == nullptr) return kUnknownCollisionType;
  // Indices at or above 0xFF cannot be told from "unknown" in one byte.
  const int count = std::min(types->GetValueCount(), static_cast<int>(kUnknownCollisionType));
  for (int i = 0; i < count; ++i) {
    // The first match wins when two values differ only in case.
    if (types->GetValue(i).IsSameAs(name, false)) return static_cast<uint8_t>(i);
  }
  return kUnknownCollisionType;
}

// Finds the nearest colour by squared distance over red, green and blue; alpha plays no part. For
// (250, 10, 0), a value coloured (255, 0, 0) is at 25 + 100 + 0 = 125 and one coloured (0, 255, 0)
// at 62500 + 60025 + 0 = 122525, so the first is chosen.
uint8_t ICollisionObject::GetCollisionSoundType(const orvane::video::SColor& color) const {
  // The colours live in the template copy of the level object this is.
  const auto* levelObject = dynamic_cast<const CLevelObject*>(this);
  const CGameObjectTemplate* objectTemplate = levelObject != nullptr ? levelObject->GetTemplate() : nullptr;
  if (objectTemplate == nullptr) return 0;
  CGameObjectsManager* manager = CGameObjectsManager::GetSingleton();
  const CEnumDefinition* sounds = manager != nullptr ? manager->FindEnum("CollisionSoundTypes") : nullptr;
  if (sounds == nullptr) return 0;

  int best = 0;
  // The largest distance possible, between black and white. Only a smaller one replaces it, so a
  // value that far away is not picked and index 0 stands.
  int bestDistance = 3 * 255 * 255;
  // The index is returned in one byte, so 255 is the last that can be used.
  const int count = std::min(sounds->GetValueCount(), 256);
  for (int i = 0; i < count; ++i) {
    CBaseProperty* property = objectTemplate->FindProperty(sounds->GetValue(i), "BuiltinColors");
    CColorProperty* colorProperty = property != nullptr ? property->AsColor() : nullptr;
    // A value without a colour property is passed over, but the others keep their index in the
    // enumeration.
    if (colorProperty == nullptr) continue;
    const orvane::video::SColor& c = colorProperty->GetValue();
    const int dr = static_cast<int>(c.getRed()) - static_cast<int>(color.getRed());
    const int dg = static_cast<int>(c.getGreen()) - static_cast<int>(color.getGreen());
    const int db = static_cast<int>(c.getBlue()) - static_cast<int>(color.getBlue());
    const int distance = dr * dr + dg * dg + db * db;
    // On a tie the lower index stays.
    if (distance < bestDistance) {
      bestDistance = distance;
      best = i;
    }
  }
  return static_cast<uint8_t>(best);
}
