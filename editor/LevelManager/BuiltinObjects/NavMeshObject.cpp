// The navigation-mesh built-in: its node and display, the "navmesh_data"
// element of the level file, the binary block of the level export, and the
// regeneration from the mesh file.
#include "LevelManager/BuiltinObjects/NavMeshObject.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include <pugixml.hpp>

#include "Components/BaseProperty.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "IO/MemoryStream.h"
#include "LevelManager/LevelObject.h"
#include "LogManager/LogManager.h"
#include "Orvane/CustomColladaFactory.h"
#include "Utils/Utils.h"
#include "platform/directory.h"
#include "tbx/core/numberFormat.h"
#include "tbx/io/paths.h"

using orvane::core::matrix4;
using orvane::core::triangle3df;
using orvane::core::vector3df;

namespace {

// The editor's COLLADA scene loading. Mesh files cannot be read at all
// before the render device has made the editor's collada factory.
orvane::scene::ISceneNodePtr LoadMeshScene(const wxString& path, bool& available) {
  // Lets the caller tell two kinds of null result apart: no factory yet, or an empty path or a
  // file that did not load while the factory was there.
  available = CCustomColladaFactory::getSingleton() != nullptr;
  if (!available || path.empty()) return nullptr;
  return LoadColladaScene(path.utf8_string().c_str());
}

// One loader serves all navigation meshes. SetSceneLoader exchanges it, and passing null there
// brings this default back.
CNavMeshObject::SceneLoader sSceneLoader = LoadMeshScene;

// "%g" keeps six significant digits, so 123.45678 is stored as 123.457. Positions can therefore
// change slightly when a level is saved and loaded again.
std::string G(double value) { return tbx::FormatC("%g", value); }

// The attribute is appended without looking for one of the same name, so a name should be used
// once per element.
void SetText(pugi::xml_node node, const char* name, const std::string& value) {
  node.append_attribute(name).set_value(value.c_str());
}

// A missing attribute reads as 0; a text that is no number, as 0 too.
long long IntAttribute(const pugi::xml_node& node, const char* name) {
  // Text after the digits is ignored, so "12x" gives 12. The wide type lets callers test the range
  // before they cast to the small fields.
  return std::strtoll(node.attribute(name).value(), nullptr, 10);
}

// Steps over comments and loose text, beginning with the node itself. A null node comes back as
// null, which is what ends the loops over child elements.
pugi::xml_node NextElement(pugi::xml_node node) {
  while (node && node.type() != pugi::node_element) node = node.next_sibling();
  return node;
}

// A null node gives false, so a missing element and one with another name fail the same test.
bool Named(const pugi::xml_node& node, const char* name) { return node && std::strcmp(node.name(), name) == 0; }

// The mesh file's modification time; a file that is not there is never
// newer than the data.
int32_t ModificationTime(const wxString& path) {
  std::string systemPath = path.utf8_string();
  tbx::NormalizeSeparators(systemPath);
  platform::files::EntryInfo info;
  if (!platform::files::GetEntryInfo(systemPath, info)) return INT32_MIN;
  return static_cast<int32_t>(info.lastWriteTime);
}

}  // namespace

void CNavMeshObject::SetSceneLoader(SceneLoader loader) { sSceneLoader = loader != nullptr ? loader : LoadMeshScene; }

CNavMeshObject::CNavMeshObject(int ownerId)
    : IBuiltinObject(ownerId),
      m_pNode(EDITOR_NEW CNavMeshSceneNode(ownerId)),
      m_cellCount(0),
      m_sectionCount(0),
      m_links(20),
      m_generateTime(0),
      m_valid(false) {
  AddToSceneRoot(m_pNode.get());
  // The scene manager is asked for after the node has been put into the scene. Without one, Init
  // is left out, and the object can still hold and write mesh data.
  if (m_pNode->getSceneManager() != nullptr) m_pNode->Init(true);
  m_pNode->SetLineColor(orvane::video::SColor(255, 0, 0, 255));
}

CNavMeshObject::~CNavMeshObject() {
  if (m_pNode) m_pNode->remove();
}

void CNavMeshObject::Clear() {
  m_vertices.clear();
  m_cells.clear();
  m_cellCount = 0;
  // With a time of 0, GenerateFromMeshFile takes a mesh file with a positive modification time for
  // newer and generates again.
  m_generateTime = 0;
}

std::vector<SNavMeshLink> CNavMeshObject::GetLinks() const {
  std::vector<SNavMeshLink> links;
  std::vector<LinkMap::Node*> nodes;
  // The cast is needed because ListInOrder cannot be called on a const map. The links are copied,
  // so the result does not depend on the map afterwards.
  const_cast<LinkMap&>(m_links).ListInOrder(nodes);
  for (const LinkMap::Node* node : nodes) links.push_back(node->value);
  return links;
}

void CNavMeshObject::GetTriangles(std::vector<triangle3df>& triangles) const {
  // Earlier contents are dropped, and the result has one triangle per cell, in cell order. Corner
  // numbers are used unchecked, since Generate and ReadNavMeshData admit only corners that name a
  // vertex.
  triangles.clear();
  for (const SNavMeshCell& cell : m_cells)
    triangles.emplace_back(m_vertices[cell.vertices[0]], m_vertices[cell.vertices[1]], m_vertices[cell.vertices[2]]);
}

// ---------------------------------------------------------------------------
// Set-up and regeneration

void CNavMeshObject::GenerateFromMeshFile(bool onlyWhenNewer) {
  // Without an owner to ask, the part's own template supplies the file name.
  const CGameObjectTemplate* tmpl = GetOwner() != nullptr ? GetOwner()->GetTemplate() : GetTemplate();
  const CBaseProperty* meshFile = tmpl != nullptr ? tmpl->FindProperty("meshFile", "BuiltinNavMesh") : nullptr;
  if (meshFile == nullptr) return;
  wxString path;
  meshFile->GetValueString(path);
  const int32_t modified = ModificationTime(path);
  // Equal times count as up to date: data with time 100 is kept for a file of time 100 and made
  // again for one of 101.
  if (onlyWhenNewer && !(m_generateTime < modified)) return;
  bool available = true;
  orvane::scene::ISceneNodePtr scene = sSceneLoader(path, available);
  // Tested before the scene, so a loader that is not ready leaves the existing mesh alone, where a
  // null scene could lead to an empty one.
  if (!available) {
    EditorLogWarning(wxString::Format("OBJECT(%d): the navigation mesh cannot be generated from \"", GetOwnerId()) +
                     path + "\": mesh files cannot be loaded before the render device is ready.");
    return;
  }
  // After the first generation a file that does not load leaves the mesh as
  // it was.
  if (!onlyWhenNewer && !scene) return;
  // A null scene arrives here only with onlyWhenNewer set, and Generate then leaves the mesh
  // empty. Otherwise the file's own time becomes the generate time, so later comparisons are
  // between file times and do not involve the clock.
  Generate(scene.get(), modified);
}

void CNavMeshObject::Init() {
  GenerateFromMeshFile(true);
  // m_valid is set by ReadNavMeshData for version 1.1. For such data the cell order, neighbours,
  // sections and links are computed again from the corners, in the same order of steps as in
  // Generate, so the links follow the portals the level has now.
  if (!m_valid) return;
  // When this step or ComputeSections fails, it has logged the reason and cleared the mesh, so no
  // later step may run.
  if (!BuildSpaceDivisionTree()) return;
  ComputeNeighbours();
  if (!ComputeSections()) return;
  SetTreeTypes();
  ComputePortalLinks();
  RefreshDisplay();
}

void CNavMeshObject::OnPropertyChanged(CBaseProperty* property) {
  if (property == nullptr || property->GetName() != "meshFile") return;
  if (m_generateTime < 1) return;  // the first generation is Init's
  // The age of the file does not matter here: a newly chosen file may be older than the data and
  // must still replace it.
  GenerateFromMeshFile(false);
}

void CNavMeshObject::RefreshDisplay() {
  std::vector<uint16_t> indices;
  indices.reserve(m_cells.size() * 3);
  for (const SNavMeshCell& cell : m_cells) indices.insert(indices.end(), cell.vertices, cell.vertices + 3);
  // The base geometry is set before the arrows are added to the node. The indices name m_vertices
  // directly, three per cell.
  m_pNode->SetGeometry(m_vertices, indices);
  BuildLinkDisplay();
}

void CNavMeshObject::BuildLinkDisplay() {
  // The arrows are added while the node's line colour is green. The previous colour is put back at
  // the end, so the node does not stay green.
  const orvane::video::SColor previous = m_pNode->GetLineColor();
  m_pNode->SetLineColor(orvane::video::SColor(255, 0, 255, 0));
  std::vector<triangle3df> arrows;
  for (const SNavMeshLink& link : GetLinks()) {
    // Clear empties the cells but not the links, so a link may name a cell that is gone; it is
    // then not drawn.
    if (link.cellIndex < 0 || static_cast<size_t>(link.cellIndex) >= m_cells.size()) continue;
    const SNavMeshCell& cell = m_cells[static_cast<size_t>(link.cellIndex)];
    // The direction runs from the edge's second corner to its first. For corners (0,0), (1,0),
    // (0,1) and edge 0, a is (0,1), b is (1,0), and out becomes about (0.71, 0.71), pointing away
    // from the cell.
    const vector3df& a = m_vertices[cell.vertices[(link.edge + 2) % 3]];
    const vector3df& b = m_vertices[cell.vertices[(link.edge + 1) % 3]];
    const vector3df along = (b - a).normalize();
    const vector3df out = vector3df(0.0f, 0.0f, 1.0f).crossProduct(along).normalize();
    // Raised a little, so that the arrow does not lie in the plane of a level cell.
    const vector3df p0 = link.position + vector3df(0.0f, 0.0f, 0.01f);
    // The tip touches the link position. The base is 0.4 wide and lies 0.6 back from the tip,
    // against the direction of out.
    arrows.emplace_back(p0, p0 - out * 0.6f - along * 0.2f, p0 - out * 0.6f + along * 0.2f);
  }
  if (!arrows.empty()) m_pNode->AddTriangles(arrows);
  m_pNode->SetLineColor(previous);
}

// ---------------------------------------------------------------------------
// Level file

void CNavMeshObject::WriteNavMeshData(pugi::xml_node& objectElement) const {
  // ReadNavMeshData walks from sibling to sibling and checks the names, so vert_pos, cells,
  // portalsLinks and spaceDivTree must be written in this order.
  pugi::xml_node data = objectElement.append_child("navmesh_data");
  SetText(data, "generate_time", std::to_string(m_generateTime));
  // ReadNavMeshData compares with this same text to set m_valid, so the two places must change
  // together.
  SetText(data, "version", "1.1");

  pugi::xml_node vertices = data.append_child("vert_pos");
  SetText(vertices, "count", std::to_string(m_vertices.size()));
  std::string text;
  for (const vector3df& vertex : m_vertices) text += G(vertex.X) + " " + G(vertex.Y) + " " + G(vertex.Z) + " ";
  // Removes the space after the last number; an empty mesh has no text to shorten.
  if (!text.empty()) text.pop_back();
  vertices.text().set(text.c_str());

  pugi::xml_node cells = data.append_child("cells");
  SetText(cells, "count", std::to_string(m_cells.size()));
  // The section count is not taken back from the file; for valid data, Init has ComputeSections
  // determine it again.
  SetText(cells, "sections", std::to_string(m_sectionCount));
  for (const SNavMeshCell& cell : m_cells) {
    pugi::xml_node element = cells.append_child("cell");
    SetText(element, "vxInd", tbx::FormatC("%d %d %d", cell.vertices[0], cell.vertices[1], cell.vertices[2]));
    // A border edge appears as -1.
    SetText(element, "neigh", tbx::FormatC("%d %d %d", cell.neighbours[0], cell.neighbours[1], cell.neighbours[2]));
    SetText(element, "sectId", std::to_string(cell.sectionId));
    SetText(element, "flags", std::to_string(cell.flags));
  }

  // The list is fetched once, so the count and the elements written below agree.
  const std::vector<SNavMeshLink> linkList = GetLinks();
  pugi::xml_node links = data.append_child("portalsLinks");
  SetText(links, "count", std::to_string(linkList.size()));
  for (const SNavMeshLink& link : linkList) {
    pugi::xml_node element = links.append_child("link");
    SetText(element, "cellId", std::to_string(link.cellIndex));
    SetText(element, "edge", std::to_string(link.edge));
    SetText(element, "pos", G(link.position.X) + " " + G(link.position.Y) + " " + G(link.position.Z));
    SetText(element, "portalId", std::to_string(link.portalId));
  }

  // The tree is written only when it orders exactly these cells.
  if (m_tree.GetObjectCount() != m_cells.size()) return;
  const orvane::core::aabbox3df& box = m_tree.GetBox();
  pugi::xml_node tree = data.append_child("spaceDivTree");
  // ReadTree refuses the tree unless exactly this many node elements follow.
  SetText(tree, "nodesCount", std::to_string(m_tree.GetNodes().size()));
  // Absent indices are written as the 16-bit field holds them: 65535.
  SetText(tree, "rootNodeIdx", std::to_string(static_cast<uint16_t>(m_tree.GetRootIndex())));
  // The minimum corner comes first and the maximum second, the order in which ReadTree passes the
  // six numbers to the box.
  SetText(tree, "bbox",
          G(box.MinCorner.X) + " " + G(box.MinCorner.Y) + " " + G(box.MinCorner.Z) + " " + G(box.MaxCorner.X) + " " +
              G(box.MaxCorner.Y) + " " + G(box.MaxCorner.Z));
  for (const SObjSpaceDivNode& node : m_tree.GetNodes()) {
    pugi::xml_node element = tree.append_child("node");
    SetText(element, "vectDivPos", std::to_string(node.vectDivPos));
    SetText(element, "axis", std::to_string(node.axis));
    SetText(element, "leftMaxPos", G(node.leftMaxPos));
    SetText(element, "rightMinPos", G(node.rightMinPos));
    // Written as a signed number, so a mask with just its top bit set appears as -2147483648. The
    // cast in ReadTree restores the same bits.
    SetText(element, "typesMask", std::to_string(static_cast<int32_t>(node.typesMask)));
    // An absent child, -1, becomes 65535 through the cast, and nodeIndex in ReadTree turns it back
    // into -1.
    SetText(element, "leftChild", std::to_string(static_cast<uint16_t>(node.leftChild)));
    SetText(element, "rightChild", std::to_string(static_cast<uint16_t>(node.rightChild)));
  }
}

void CNavMeshObject::LogFormatError() const {
  EditorLogError(wxString::Format("OBJECT(%d): LOAD : 'navmesh_data' format error!!!", GetOwnerId()));
}

bool CNavMeshObject::ReadNavMeshData(const pugi::xml_node& element) {
  // Both are reset before anything is read, so after a failure the data counts as old, and Init
  // generates the mesh again if its file has a positive time.
  m_generateTime = 0;
  m_valid = false;
  // Failures in the vertices or cells clear the mesh, because one is of no use without the other.
  // Once both are complete, a failure in the links or the tree is reported but leaves them in
  // place.
  const auto fail = [&](bool clear) {
    if (clear) Clear();
    LogFormatError();
    return false;
  };

  pugi::xml_node vertices = NextElement(element.first_child());
  if (!Named(vertices, "vert_pos")) return fail(true);
  const long long vertexCount = IntAttribute(vertices, "count");
  // The range is tested before the count is used to size a list.
  if (vertexCount < 0 || vertexCount > static_cast<long long>(kMaxVertices)) return fail(true);
  if (vertexCount > 0) {
    // Four vertices need 12 numbers. They are parsed into a separate list, so m_vertices is
    // replaced only after the whole text has been read.
    std::vector<float> numbers(static_cast<size_t>(vertexCount) * 3);
    if (!ReadListNumbers(vertices.text().get(), numbers.size(), numbers.data())) return fail(true);
    m_vertices.clear();
    for (size_t i = 0; i < numbers.size(); i += 3) m_vertices.emplace_back(numbers[i], numbers[i + 1], numbers[i + 2]);
  }

  pugi::xml_node cells = NextElement(vertices.next_sibling());
  if (!Named(cells, "cells")) return fail(true);
  const long long cellCount = IntAttribute(cells, "count");
  if (cellCount < 0 || cellCount > static_cast<long long>(kMaxCells)) return fail(true);
  // Collected separately and moved into m_cells once the number of cells is right.
  std::vector<SNavMeshCell> readCells;
  if (cellCount > 0) {
    for (pugi::xml_node cellElement = NextElement(cells.first_child()); cellElement;
         cellElement = NextElement(cellElement.next_sibling())) {
      // One element too many is refused before it is parsed; too few are noticed after the loop.
      if (static_cast<long long>(readCells.size()) == cellCount) return fail(true);
      long long corners[3];
      long long neighbours[3];
      if (!ReadListNumbers(cellElement.attribute("vxInd").value(), 3, corners) ||
          !ReadListNumbers(cellElement.attribute("neigh").value(), 3, neighbours))
        return fail(true);
      SNavMeshCell cell;
      for (int k = 0; k < 3; ++k) {
        // Indices must name a vertex and a cell (or -1) of this mesh.
        if (corners[k] < 0 || corners[k] >= static_cast<long long>(m_vertices.size())) return fail(true);
        // The bound is the announced count and not the number of cells read so far, since a
        // neighbour may come later in the file.
        if (neighbours[k] < -1 || neighbours[k] >= cellCount) return fail(true);
        cell.vertices[k] = static_cast<uint16_t>(corners[k]);
        cell.neighbours[k] = static_cast<int16_t>(neighbours[k]);
      }
      cell.sectionId = static_cast<uint8_t>(IntAttribute(cellElement, "sectId"));
      cell.flags = static_cast<uint8_t>(IntAttribute(cellElement, "flags"));
      readCells.push_back(cell);
    }
    if (static_cast<long long>(readCells.size()) != cellCount) return fail(true);
  }
  m_cells = std::move(readCells);
  // ReadTree checks its split positions against this count, so it must be set before the tree is
  // read.
  m_cellCount = static_cast<int32_t>(cellCount);

  pugi::xml_node links = NextElement(cells.next_sibling());
  if (!Named(links, "portalsLinks")) return fail(false);
  m_links.Clear();
  for (pugi::xml_node linkElement = NextElement(links.first_child()); linkElement;
       linkElement = NextElement(linkElement.next_sibling())) {
    const long long cell = IntAttribute(linkElement, "cellId");
    const long long edge = IntAttribute(linkElement, "edge");
    float position[3];
    if (cell < 0 || cell >= cellCount || edge < 0 || edge > 2 ||
        !ReadListNumbers(linkElement.attribute("pos").value(), 3, position)) {
      // One bad link drops the links stored before it too, so no partial set remains.
      m_links.Clear();
      return fail(false);
    }
    StoreLink(static_cast<int>(cell), static_cast<int>(edge), vector3df(position[0], position[1], position[2]),
              static_cast<int32_t>(IntAttribute(linkElement, "portalId")));
  }

  pugi::xml_node tree = NextElement(links.next_sibling());
  // The tree may be absent, as WriteNavMeshData leaves it out when it does not match the cells. A
  // tree that is present has to be readable.
  if (Named(tree, "spaceDivTree") && !ReadTree(tree)) return fail(false);

  // Data of another version is still loaded and displayed, but Init does not compute its derived
  // parts again.
  m_valid = std::strcmp(element.attribute("version").value(), "1.1") == 0;
  // Set after the last point of failure, so the 0 from the start holds for data that was refused.
  m_generateTime = static_cast<int32_t>(IntAttribute(element, "generate_time"));
  if (!m_cells.empty()) RefreshDisplay();
  return true;
}

bool CNavMeshObject::ReadTree(const pugi::xml_node& treeElement) {
  const long long nodeCount = IntAttribute(treeElement, "nodesCount");
  if (nodeCount < 0 || nodeCount > static_cast<long long>(CObjSpaceDivTree::kMaxNodes)) return false;
  // A child or root index is a node of this tree, or 65535 for none.
  const auto nodeIndex = [&](long long value, int16_t& out) {
    if (value == 65535 || value == -1) {
      out = -1;
      return true;
    }
    // The announced count is the bound, because a child may stand later in the list than its
    // parent.
    if (value < 0 || value >= nodeCount) return false;
    out = static_cast<int16_t>(value);
    return true;
  };
  int16_t root = -1;
  if (!nodeIndex(IntAttribute(treeElement, "rootNodeIdx"), root)) return false;
  float corners[6];
  if (!ReadListNumbers(treeElement.attribute("bbox").value(), 6, corners)) return false;
  std::vector<SObjSpaceDivNode> nodes;
  for (pugi::xml_node nodeElement = NextElement(treeElement.first_child()); nodeElement;
       nodeElement = NextElement(nodeElement.next_sibling())) {
    if (static_cast<long long>(nodes.size()) == nodeCount) return false;
    SObjSpaceDivNode node;
    const long long split = IntAttribute(nodeElement, "vectDivPos");
    const long long axis = IntAttribute(nodeElement, "axis");
    // A split position may equal the number of cells but not exceed it; the axis is 0, 1 or 2, for
    // X, Y or Z.
    if (split < 0 || split > m_cellCount || axis < 0 || axis > 2) return false;
    node.vectDivPos = static_cast<uint16_t>(split);
    node.axis = static_cast<int16_t>(axis);
    node.leftMaxPos = tbx::ParseFloat(nodeElement.attribute("leftMaxPos").value());
    node.rightMinPos = tbx::ParseFloat(nodeElement.attribute("rightMinPos").value());
    node.typesMask = static_cast<uint32_t>(IntAttribute(nodeElement, "typesMask"));
    if (!nodeIndex(IntAttribute(nodeElement, "leftChild"), node.leftChild) ||
        !nodeIndex(IntAttribute(nodeElement, "rightChild"), node.rightChild))
      return false;
    nodes.push_back(node);
  }
  if (static_cast<long long>(nodes.size()) != nodeCount) return false;
  // The tree is replaced only here, after the last test, so refused data leaves the earlier tree
  // untouched.
  m_tree.SetData(orvane::core::aabbox3df(corners[0], corners[1], corners[2], corners[3], corners[4], corners[5]),
                 static_cast<uint16_t>(m_cellCount), root, nodes);
  return true;
}

// ---------------------------------------------------------------------------
// Level export

bool CNavMeshObject::ExportNavMesh(CMemoryStream& stream, wxString* tooBig) const {
  const std::vector<SNavMeshLink> links = GetLinks();
  // Tested before the first write, so a mesh that is refused leaves nothing in the stream. The
  // caller may pass null for tooBig when it does not want the reason.
  if (m_vertices.size() > kMaxVertices || m_cells.size() > kMaxCells || links.size() > 65535) {
    if (tooBig != nullptr)
      *tooBig = wxString::Format(
          "its navigation mesh has %u vertices, %u cells and %u links; a level file holds at most 65535 of each",
          static_cast<unsigned>(m_vertices.size()), static_cast<unsigned>(m_cells.size()),
          static_cast<unsigned>(links.size()));
    return false;
  }

  matrix4 transform;
  const CLevelObject* owner = GetOwner();
  if (IsBatchRun() || owner == nullptr) {
    // Batch runs place the mesh as the template says.
    const CGameObjectTemplate* tmpl = owner != nullptr ? owner->GetTemplate() : GetTemplate();
    // These starting values apply when there is no template at all.
    orvane::core::quaternion rotation;
    vector3df scale(1.0f, 1.0f, 1.0f);
    vector3df position(0.0f, 0.0f, 0.0f);
    if (tmpl != nullptr) {
      tmpl->GetSyncRotation(rotation);
      tmpl->GetSyncScale(scale);
      tmpl->GetSyncPosition(position);
    }
    transform = MakePlacement(rotation, scale, position);
  } else {
    transform = MakePlacement(owner->GetRotation(), owner->GetScale(), owner->GetPosition());
  }
  const vector3df translation = transform.getTranslation();

  stream.WriteUShort(static_cast<unsigned short>(m_vertices.size()));
  for (const vector3df& vertex : m_vertices) {
    // Placed on a copy, because m_vertices stays in the mesh's own space, where the links and the
    // tree are computed too.
    vector3df placed = vertex;
    transform.transformVect(placed);
    stream.WriteVector3(placed);
  }
  stream.WriteUChar(m_sectionCount);
  stream.WriteUShort(static_cast<unsigned short>(m_cells.size()));
  for (const SNavMeshCell& cell : m_cells) {
    for (uint16_t corner : cell.vertices) stream.WriteUShort(corner);
    // A border edge, -1, is written as 65535.
    for (int16_t neighbour : cell.neighbours) stream.WriteUShort(static_cast<unsigned short>(neighbour));
    stream.WriteUChar(cell.sectionId);
    stream.WriteUChar(cell.flags);
  }
  stream.WriteUShort(static_cast<unsigned short>(links.size()));
  for (const SNavMeshLink& link : links) {
    stream.WriteUShort(static_cast<unsigned short>(link.cellIndex));
    stream.WriteUChar(link.edge);
    // Link positions are in the same space as the vertices and so take the same transform.
    vector3df placed = link.position;
    transform.transformVect(placed);
    stream.WriteVector3(placed);
    stream.WriteInt(link.portalId);
  }
  const orvane::core::aabbox3df& box = m_tree.GetBox();
  stream.WriteVector3(box.MinCorner + translation);
  stream.WriteVector3(box.MaxCorner + translation);
  // Unlike in the level file, the tree is written without a condition; with no nodes, the node
  // count is 0 and nothing follows it.
  stream.WriteUShort(m_tree.GetObjectCount());
  stream.WriteUShort(static_cast<unsigned short>(m_tree.GetRootIndex()));
  stream.WriteUShort(static_cast<unsigned short>(m_tree.GetNodes().size()));
  for (const SObjSpaceDivNode& node : m_tree.GetNodes()) {
    stream.WriteUShort(node.vectDivPos);
    stream.WriteUShort(static_cast<unsigned short>(node.axis));
    const float shift = translation[static_cast<unsigned>(node.axis) % 3];
    stream.WriteFloat(node.leftMaxPos + shift);
    stream.WriteFloat(node.rightMinPos + shift);
    stream.WriteUInt(node.typesMask);
    // Absent children are written as 65535, as in the level file.
    stream.WriteUShort(static_cast<unsigned short>(node.leftChild));
    stream.WriteUShort(static_cast<unsigned short>(node.rightChild));
  }
  return true;
}
