// The export folder, the colliding objects and the node walk of the level's
// geometry exports.
#include "NavMeshManager/ExportNodeWalk.h"

#include <algorithm>
#include <cstring>

#include <wx/filename.h>

#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/LevelObject.h"
#include "Solution/Solution.h"
#include "Utils/Utils.h"
#include "commonExtend/MeshNodeName.h"
#include "orvane/scene/CMeshBuffer.h"
#include "orvane/scene/ISceneNode.h"
#include "orvane/video/SVertexStream.h"

wxString GetExportSceneFolder() {
  const CSolution* solution = CSolution::GetSingleton();
  // Without a solution or a named file there is no folder to stand beside, and the empty result
  // tells callers so.
  const CSolutionFile* file = solution != nullptr ? solution->GetSolutionFile() : nullptr;
  if (file == nullptr || file->GetFullName().empty()) return wxString();
  return file->GetSolutionFolder() + wxFILE_SEP_PATH + "scene" + wxFILE_SEP_PATH;
}

wxString GetExportFilePath(const wxString& fileName) {
  const wxString folder = GetExportSceneFolder();
  // Without this test the bare file name would come back, a path relative to the working
  // directory.
  return folder.empty() ? wxString() : folder + fileName;
}

// Appends to the list without clearing it, so several roots can be gathered by repeated calls.
// Null is accepted at every level.
void CollectCollidingObjects(CLevelObject* object, std::vector<CLevelObject*>& list) {
  if (object == nullptr) return;
  const CGameObjectTemplate* objectTemplate = object->GetTemplate();
  if (objectTemplate != nullptr && objectTemplate->HasCollision() && object->GetSceneNode() != nullptr)
    list.push_back(object);
  for (CLevelObject* child : object->GetChildren()) CollectCollidingObjects(child, list);
}

bool IsExportMeshNode(const orvane::scene::ISceneNode& node) {
  return orvane::scene::isColladaMeshType(node.getType()) && !IsPointBox(node.getBoundingBox());
}

// "Nav_01" matches "nav_", as does "NAV_". An empty prefix matches every name that is not null,
// and a prefix with a capital letter matches none, since only the name is lowered.
bool NameHasExportPrefix(const char* name, const char* lowerPrefix) {
  if (name == nullptr) return false;
  for (; *lowerPrefix != '\0'; ++name, ++lowerPrefix) {
    char c = *name;
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    // The terminator of a shorter name differs from the remaining prefix character, so the loop
    // stops there and never reads beyond the name.
    if (c != *lowerPrefix) return false;  // also at the name's end
  }
  return true;
}

namespace {

void WalkNode(orvane::scene::ISceneNode& node, const orvane::core::matrix4& parent, const char* lowerPrefix,
              const ExportNodeVisitor& visit) {
  // Computed for every node, even one that is not visited, because its children need it as their
  // parent transform.
  const orvane::core::matrix4 world = parent * node.getRelativeTransformation();
  if (IsExportMeshNode(node) && NameHasExportPrefix(GetExportNodeName(node), lowerPrefix)) visit(node, world);
  for (orvane::scene::ISceneNode& child : node.getChildren()) WalkNode(child, world, lowerPrefix, visit);
}

}  // namespace

void WalkExportNodes(const std::vector<CLevelObject*>& objects, const char* lowerPrefix,
                     const ExportNodeVisitor& visit) {
  // Each object's node starts from the identity, so transforms of nodes above it in the scene do
  // not enter the result.
  const orvane::core::matrix4 identity;
  for (CLevelObject* object : objects)
    if (orvane::scene::ISceneNode* node = object->GetSceneNode())
      WalkNode(*node, identity, lowerPrefix, visit);
}

const char* GetExportNodeName(const orvane::scene::ISceneNode& node) { return comext::GetMeshNodeName(node); }

// Every early return leaves m_indices null and both counts at zero, which is how IsValid reports
// failure. All limits are worked out in 64 bits so that large offsets cannot wrap.
CExportBufferReader::CExportBufferReader(const orvane::scene::CMeshBuffer* buffer)
    : m_indexMapping(nullptr), m_vertexMapping(nullptr) {
  using namespace orvane::video;
  if (buffer == nullptr || !buffer->getVertexStreams()) return;
  const CVertexStreamsPtr& streams = buffer->getVertexStreams();
  const CPrimitiveStream& primitives = buffer->getPrimitiveStream();
  const SVertexStream& positions = streams->getPositionStream();
  if (primitives.getPrimitiveType() != EPT_TRIANGLES || primitives.getIndexType() != EIT_16BIT ||
      !primitives.getIndexBuffer() || !positions.getBuffer() || positions.getValueType() != EVAVT_FLOAT ||
      positions.getArraySize() != 3)
    return;
  const IBufferPtr& vertexBuffer = positions.getBuffer();
  const IBufferPtr& indexBuffer = primitives.getIndexBuffer();
  // A stride of 0 stands for tightly packed positions: three floats, 12 bytes.
  m_stride = positions.getStride() != 0 ? positions.getStride() : 12u;
  const uint64_t start = positions.getOffset() + uint64_t(primitives.getFirstVertex()) * m_stride;
  const uint64_t vertexBytes = vertexBuffer->getSize();
  // The last vertex needs only its 12 position bytes and not a whole stride. With 100 bytes, start
  // 4 and stride 16, (100 - 4 - 12) / 16 + 1 gives 6 vertices, the last at bytes 84 to 95. The
  // comparison first keeps the unsigned subtraction from wrapping.
  const uint64_t inBuffer = vertexBytes < start + 12 ? 0 : (vertexBytes - start - 12) / m_stride + 1;
  const uint64_t firstIndexByte = uint64_t(primitives.getFirstIndex()) * 2;
  const uint64_t indexBytes = indexBuffer->getSize();
  // A triangle takes three 2-byte indices. With 50 bytes and a first index of 4, 42 bytes remain
  // and hold 7 triangles.
  const uint64_t triangleRoom = indexBytes < firstIndexByte ? 0 : (indexBytes - firstIndexByte) / 6;
  m_vertexMapping.reset(vertexBuffer);
  m_indexMapping.reset(indexBuffer);
  if (m_vertexMapping.getData() == nullptr || m_indexMapping.getData() == nullptr) return;
  // The smaller of the declared count and the count that fits wins, so later reads below these
  // counts stay within the mapped buffers.
  m_vertexCount = static_cast<uint32_t>(std::min<uint64_t>(streams->getVertexCount(), inBuffer));
  m_triangleCount = static_cast<uint32_t>(std::min<uint64_t>(primitives.getIndexCount() / 3, triangleRoom));
  // Vertex 0 of the reader is the stream's first vertex, so the index values are taken relative to
  // it and not to the start of the buffer.
  m_positions = static_cast<const uint8_t*>(m_vertexMapping.getData()) + start;
  m_indices = static_cast<const uint8_t*>(m_indexMapping.getData()) + firstIndexByte;
}

orvane::core::vector3df CExportBufferReader::GetPosition(uint32_t index) const {
  // Copied bytewise, since offset and stride need not leave the floats aligned. The index is not
  // checked here.
  float xyz[3];
  std::memcpy(xyz, m_positions + uint64_t(index) * m_stride, sizeof(xyz));
  return orvane::core::vector3df(xyz[0], xyz[1], xyz[2]);
}

uint16_t CExportBufferReader::GetIndex(uint32_t i) const {
  uint16_t index;
  std::memcpy(&index, m_indices + uint64_t(i) * 2, sizeof(index));
  return index;
}

// Call this before passing a triangle's indices to GetPosition, as the index values come from the
// buffer unchecked. Triangle 2 reads indices 6, 7 and 8; t itself must be below
// GetTriangleCount().
bool CExportBufferReader::IsTriangleInside(uint32_t t) const {
  for (uint32_t corner = 0; corner < 3; ++corner)
    if (GetIndex(t * 3 + corner) >= m_vertexCount) return false;
  return true;
}
