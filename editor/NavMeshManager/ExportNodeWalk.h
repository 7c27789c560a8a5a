// What the geometry exports of a level share (navigation tiles, dynamic
// occlusion, collision areas, the OBJ model): the "scene" folder beside the
// solution, the level objects whose template collides, the walk over their
// scene nodes with world transforms that picks the mesh nodes of one name
// prefix, and the checked read of a mesh buffer's triangles.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <wx/string.h>

#include "orvane/core/matrix4.h"
#include "orvane/core/vector3d.h"
#include "orvane/video/IBuffer.h"

class CLevelObject;
namespace orvane::scene {
class CMeshBuffer;
class ISceneNode;
}  // namespace orvane::scene

// The folder "scene" beside the open solution's file, ending in a separator;
// empty when no solution file is named. The folder is not created.
wxString GetExportSceneFolder();
// The export folder joined with the file name; empty when the folder is.
wxString GetExportFilePath(const wxString& fileName);

// Depth first from object: every object whose template collides and that has
// a scene node, parents before their children (the children of an object
// that is not taken are still visited).
void CollectCollidingObjects(CLevelObject* object, std::vector<CLevelObject*>& list);

// A COLLADA mesh node ("daem", "daes", "daeM") whose own box is not a point.
bool IsExportMeshNode(const orvane::scene::ISceneNode& node);
// True when the name, its ASCII letters lowered, begins with the prefix
// (given in lower case).
bool NameHasExportPrefix(const char* name, const char* lowerPrefix);

using ExportNodeVisitor =
    std::function<void(orvane::scene::ISceneNode& node, const orvane::core::matrix4& world)>;
// Walks the scene node of every object in list order, each node before its
// children, with the world transform built from the identity down through the
// nodes' relative transformations; calls visit for every mesh node whose name
// has the prefix (its children are walked as well). An unnamed mesh node is
// known by the name of the node that holds it, as a model's geometry is.
void WalkExportNodes(const std::vector<CLevelObject*>& objects, const char* lowerPrefix,
                     const ExportNodeVisitor& visit);

// The name a mesh node is known by in the exports: its own, or for an
// unnamed node held by a model node, the model node's.
const char* GetExportNodeName(const orvane::scene::ISceneNode& node);

// The triangles of a mesh buffer drawn as a list of triangles with 16-bit
// indices over float positions. The positions start at the primitive
// stream's first vertex and run as far as both the vertex streams and the
// vertex buffer hold them; the triangles as far as the index buffer holds
// them. The buffers stay mapped while the reader lives.
class CExportBufferReader {
 public:
  explicit CExportBufferReader(const orvane::scene::CMeshBuffer* buffer);

  // False for a null buffer, a buffer of another form, or one that cannot
  // be mapped.
  bool IsValid() const { return m_indices != nullptr; }
  uint32_t GetVertexCount() const { return m_vertexCount; }
  uint32_t GetTriangleCount() const { return m_triangleCount; }
  // index < GetVertexCount().
  orvane::core::vector3df GetPosition(uint32_t index) const;
  // Index i (0 to 3 x triangles - 1) as the buffer holds it, unchecked.
  uint16_t GetIndex(uint32_t i) const;
  // Whether every index of triangle t names a vertex of the buffer.
  bool IsTriangleInside(uint32_t t) const;

 private:
  orvane::video::SMappedConstBuffer m_indexMapping;
  orvane::video::SMappedConstBuffer m_vertexMapping;
  const uint8_t* m_indices = nullptr;
  const uint8_t* m_positions = nullptr;
  uint32_t m_vertexCount = 0;
  uint32_t m_triangleCount = 0;
  uint32_t m_stride = 12;
};
