// The navigation-mesh built-in ("BuiltinNavMesh"): the walkable surface of an
// area as triangles ("cells") over one vertex list, with the neighbour across
// every cell edge, connected sections, a space-division tree over the cells
// and the links from border edges to the portals between areas. It is
// generated from a mesh file, kept in the level file as "navmesh_data",
// written into the level export as a binary block, and shown by its node.
#pragma once

#include <cstdint>
#include <vector>

#include <wx/string.h>

#include "LevelManager/BuiltinObjects/BuiltinObject.h"
#include "Orvane/SceneNodes/NavMeshSceneNode.h"
#include "Utils/IndexedPool.h"
#include "Utils/ObjSpaceDivTree.h"
#include "orvane/core/matrix4.h"
#include "orvane/core/triangle3d.h"
#include "orvane/core/vector3d.h"

class CMemoryStream;

namespace pugi {
class xml_node;
}

// Edge e of a cell runs between corners (e + 1) mod 3 and (e + 2) mod 3.
struct SNavMeshCell {
  uint16_t vertices[3] = {0, 0, 0};
  // The cell across each edge, -1 for a border.
  int16_t neighbours[3] = {0, 0, 0};
  uint8_t sectionId = 0;
  // Bit e: edge e is linked to a portal.
  uint8_t flags = 0;
};

struct SNavMeshLink {
  int16_t cellIndex = 0;
  uint8_t edge = 0;
  orvane::core::vector3df position{0.0f, 0.0f, 0.0f};
  // The level object that forms the portal.
  int32_t portalId = 0;
};

struct SNavMeshPortal {
  int32_t portalId = 0;
  orvane::core::vector3df corners[4];
};

class CNavMeshObject : public IBuiltinObject {
 public:
  // The cell and vertex fields of the cells and of the export are 16-bit.
  static constexpr size_t kMaxVertices = 65535;
  static constexpr size_t kMaxCells = 65535;
  // Section ids are one byte and this one means "not assigned".
  static constexpr uint8_t kNoSection = 255;

  using LinkMap = IndexedTree<int32_t, SNavMeshLink>;
  // Loads a mesh file as an engine scene for the generation: the root of the
  // scene, null when the file does not load. `available` is false when the
  // editor cannot load mesh files at all (then nothing is regenerated). The
  // default loads the file as a COLLADA scene (`LoadColladaScene`), which is
  // possible once the render device has made the editor's collada factory.
  using SceneLoader = orvane::scene::ISceneNodePtr (*)(const wxString& path, bool& available);

  // Creates the node (id = owner id), hangs it below the scene root and
  // makes it blue.
  explicit CNavMeshObject(int ownerId);
  // Removes the node from the scene.
  ~CNavMeshObject() override;

  // Only "meshFile" is handled: after the first generation it regenerates.
  void OnPropertyChanged(CBaseProperty* property) override;
  orvane::scene::ISceneNodePtr GetSceneNode() const override { return m_pNode; }
  // Generates from the mesh file when it is newer than the data; rebuilds
  // the derived data of valid stored data.
  void Init() override;
  // Appends a "navmesh_data" child to the owner's level-file element.
  virtual void WriteNavMeshData(pugi::xml_node& objectElement) const;
  // Reads a "navmesh_data" element. False, with the format error logged,
  // when it is malformed: the mesh is then cleared (or, past the cells,
  // keeps what was read and stays not valid).
  virtual bool ReadNavMeshData(const pugi::xml_node& element);
  // The unit of the link search.
  virtual float GetCellSize() const { return 1.0f; }

  // The binary block of the level export. False, nothing written and
  // nothing logged, when the mesh does not fit the block's 16-bit counts;
  // tooBig then receives the reason, for the caller's report.
  bool ExportNavMesh(CMemoryStream& stream, wxString* tooBig = nullptr) const;
  // One triangle per cell, in cell order.
  void GetTriangles(std::vector<orvane::core::triangle3df>& triangles) const;
  // Empties vertices and cells; the generate time becomes 0.
  void Clear();

  // ---- Generation and portal links ----
  // Cells from every COLLADA mesh below the scene root (null: only a clear),
  // welded, cleaned, ordered by the tree, with neighbours, sections and
  // portal links. False, the mesh cleared and the reason logged, when the
  // mesh is beyond what the data can hold.
  bool Generate(orvane::scene::ISceneNode* sceneRoot, int32_t modificationTime);
  void ComputePortalLinks();

  // The loader of the mesh files; null restores the COLLADA scene loader.
  static void SetSceneLoader(SceneLoader loader);

  int32_t GetCellCount() const { return m_cellCount; }
  uint8_t GetSectionCount() const { return m_sectionCount; }
  const std::vector<orvane::core::vector3df>& GetVertices() const { return m_vertices; }
  const std::vector<SNavMeshCell>& GetCells() const { return m_cells; }
  // The links in ascending key order (cell index x 4 + edge).
  std::vector<SNavMeshLink> GetLinks() const;
  const std::vector<SNavMeshPortal>& GetPortals() const { return m_portals; }
  const CObjSpaceDivTree& GetTree() const { return m_tree; }
  int32_t GetGenerateTime() const { return m_generateTime; }
  bool IsValid() const { return m_valid; }

 private:
  // One cell's corners before they are known to fit 16 bits.
  struct SRawCell {
    uint32_t corners[3];
  };

  void ExtractMeshTriangles(orvane::scene::ISceneNode* node, const orvane::core::matrix4& parent,
                            std::vector<SRawCell>& cells);
  void WeldVertices(std::vector<SRawCell>& cells);
  static void RemoveDegenerateCells(std::vector<SRawCell>& cells);
  bool BuildSpaceDivisionTree();
  void ComputeNeighbours();
  bool ComputeSections();
  void SetTreeTypes();
  void CollectPortals(CLevelObject* object, int areaId, const orvane::core::matrix4& toMesh);
  void LinkPortal(const SNavMeshPortal& portal);
  void StoreLink(int cell, int edge, const orvane::core::vector3df& position, int32_t portalId);
  float DistanceSqToQuad(const orvane::core::vector3df& point, const SNavMeshPortal& portal) const;
  // Loads the mesh file named by the template and generates from it; with
  // onlyWhenNewer, only when the file is newer than the data.
  void GenerateFromMeshFile(bool onlyWhenNewer);
  void RefreshDisplay();
  void BuildLinkDisplay();
  // Logs the format error with the owner's id.
  void LogFormatError() const;
  bool ReadTree(const pugi::xml_node& treeElement);

  CNavMeshSceneNodePtr m_pNode;
  int32_t m_cellCount;
  uint8_t m_sectionCount;
  std::vector<orvane::core::vector3df> m_vertices;
  std::vector<SNavMeshCell> m_cells;
  LinkMap m_links;
  std::vector<SNavMeshPortal> m_portals;
  CObjSpaceDivTree m_tree;
  int32_t m_generateTime;
  bool m_valid;
};
