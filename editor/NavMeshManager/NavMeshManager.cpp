// The navigation-mesh manager: the grid walk over the level's collision
// meshes, the tile build and its files, the reload at level load and the
// display of the loaded tiles.
#include "NavMeshManager/NavMeshManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include <pugixml.hpp>
#include <recastnavigation/DebugDraw.h>
#include <wx/dir.h>
#include <wx/filename.h>

#include "LevelManager/LevelManager.h"
#include "LogManager/LogManager.h"
#include "NavMeshManager/ExportNodeWalk.h"
#include "NavMeshTileBuilder/InputGeometry.h"
#include "NavMeshTileBuilder/NavTileData.h"
#include "NavMeshTileBuilder/Sample_TileMesh.h"
#include "Orvane/SceneNodes/EditorNodeGeometry.h"
#include "Utils/Utils.h"
#include "orvane/scene/CMeshBuffer.h"
#include "orvane/scene/CMeshSceneNode.h"
#include "orvane/scene/IMesh.h"
#include "orvane/scene/ISceneNode.h"
#include "orvane/video/CMaterialRenderer.h"
#include "orvane/video/CMaterialRendererManager.h"
#include "orvane/video/IBuffer.h"
#include "orvane/video/IVideoDriver.h"
#include "orvane/video/SVertexStream.h"
#include "platform/files.h"

using orvane::core::vector3df;
using orvane::video::SColor;

namespace {

// Navigation space is editor space divided by 100 with y and z exchanged.
constexpr float kNavUnit = 100.0f;
// The tile boxes reach from -50000 to 500000 editor units in height.
constexpr float kTileFloor = -50000.0f;
constexpr float kTileCeiling = 500000.0f;
// Vertices a display part holds: whole triangles of 16-bit indices.
constexpr size_t kVerticesPerPart = 65535;

// The way back from navigation space to editor space, which AddMeshBufferGeometry enters by
// dividing and exchanging: the navigation point (1, 2, 3) is shown at (100, 300, 200).
vector3df ShownPoint(const float* navPoint) {
  return vector3df(navPoint[0] * kNavUnit, navPoint[2] * kNavUnit, navPoint[1] * kNavUnit);
}

bool IsOffMeshConnection(const dtPoly& poly) { return poly.getType() == DT_POLYTYPE_OFFMESH_CONNECTION; }

// The squared distance of (x, z) of the point from the line through p and q
// (not only the segment) in the x-z plane.
float DistancePtLineSqr2D(const float* point, const float* p, const float* q) {
  const float pqx = q[0] - p[0];
  const float pqz = q[2] - p[2];
  const float dx = point[0] - p[0];
  const float dz = point[2] - p[2];
  const float d = pqx * pqx + pqz * pqz;
  float t = pqx * dx + pqz * dz;
  // When p and q share x and z, d and t are both 0. The division is then left out and the result
  // is the squared distance from p.
  if (d != 0) t /= d;
  const float ex = p[0] + t * pqx - point[0];
  const float ez = p[2] + t * pqz - point[2];
  return ex * ex + ez * ez;
}

// The vertex k of a detail triangle of the polygon: a polygon vertex or a
// detail vertex.
const float* DetailVertex(const dtMeshTile& tile, const dtPoly& poly, const dtPolyDetail& detail,
                          unsigned k) {
  // Detail triangles number the polygon's own vertices first and its extra vertices after them.
  // With vertCount 4, k = 3 is the last polygon vertex and k = 5 is the detail vertex at vertBase
  // + 1.
  if (k < poly.vertCount) return &tile.verts[poly.verts[k] * 3];
  return &tile.detailVerts[(detail.vertBase + k - poly.vertCount) * 3];
}

// False when a polygon or detail index of the tile points outside its data.
bool CheckTileIndices(const dtMeshTile& tile) {
  // The display code indexes the tile arrays without tests of its own, so BuildTileDisplay runs
  // this check before it reads them, and LoadTileData keeps no tile that fails it. The tile must
  // have a header.
  const dtMeshHeader& header = *tile.header;
  for (int i = 0; i < header.polyCount; ++i) {
    const dtPoly& poly = tile.polys[i];
    if (IsOffMeshConnection(poly)) continue;
    if (poly.vertCount > DT_VERTS_PER_POLYGON || i >= header.detailMeshCount) return false;
    for (unsigned k = 0; k < poly.vertCount; ++k)
      if (poly.verts[k] >= header.vertCount) return false;
    const dtPolyDetail& detail = tile.detailMeshes[i];
    // The sum is made in 64 bits, so a huge triBase from a file cannot wrap round to a small
    // number and pass.
    if (static_cast<long long>(detail.triBase) + detail.triCount > header.detailTriCount) return false;
    for (unsigned t = 0; t < detail.triCount; ++t) {
      const unsigned char* triangle = &tile.detailTris[(detail.triBase + t) * 4];
      for (int v = 0; v < 3; ++v) {
        const unsigned k = triangle[v];
        // With vertCount 4 and vertBase 10, k = 6 means detail vertex 12, so the tile needs at
        // least 13 of them. A k below vertCount is covered by the vertex loop above.
        if (k >= poly.vertCount &&
            static_cast<long long>(detail.vertBase) + k - poly.vertCount >= header.detailVertCount)
          return false;
      }
    }
  }
  return true;
}

// A file written beside its final name until the whole build stands.
wxString PendingName(const wxString& path) { return path + ".new"; }

void RemovePending(const std::vector<wxString>& pending) {
  for (const wxString& path : pending) platform::files::RemoveFile(SystemFilePath(path));
}

}  // namespace

CNavMeshManager::CNavMeshManager() : m_showNavMesh(false), m_exportFlag(false), m_initialised(false) {
  // The grid's lower corner in navigation space; one grid tile is 200 units.
  const float origin[3] = {kGridMin / kNavUnit, 0.0f, kGridMin / kNavUnit};
  // The manager is itself the Detour mesh that is set up here. Building and loading both test the
  // stored result first, since tiles can only be added to a mesh that has been set up.
  m_initialised = InitTileNavMesh(*this, origin, kTileSize / kNavUnit);
  if (!m_initialised)
    EditorLogError("Navigation mesh: the navigation mesh cannot be set up; no tile is built or loaded.");
}

CNavMeshManager::~CNavMeshManager() = default;

CNavMeshManager* CNavMeshManager::GetInstance() {
  static CNavMeshManager manager;
  return &manager;
}

// ---------------------------------------------------------------------------
// Files

wxString CNavMeshManager::GetSceneFolder() const { return GetExportSceneFolder(); }

wxString CNavMeshManager::GetTileFileName(int x, int y) const {
  const CLevelManager* levels = CLevelManager::GetSingleton();
  const wxString level = levels != nullptr ? levels->GetLevelName() : wxString();
  if (level.empty()) return wxString();
  // The tile (3, 12) of level "Town" becomes "Town_03x12.nav". The padding gives each number the
  // two digits or more that IsTileFileOfLevel asks for, so the two formats have to change
  // together.
  return GetExportFilePath(wxString::Format("%s_%02dx%02d.nav", level, x, y));
}

wxString CNavMeshManager::GetTileListFileName() const {
  const CLevelManager* levels = CLevelManager::GetSingleton();
  const wxString level = levels != nullptr ? levels->GetLevelName() : wxString();
  if (level.empty()) return wxString();
  return GetExportFilePath(level + "_NavMesh.xml");
}

bool CNavMeshManager::IsTileFileOfLevel(const wxString& fileName, const wxString& level) {
  const wxString start = level + "_";
  if (!fileName.StartsWith(start) || !fileName.EndsWith(".nav")) return false;
  // The length cannot go below zero: the start ends in an underscore, which ".nav" does not
  // contain, so start and ending never overlap. "Town_03x12.nav" leaves "03x12".
  const wxString position = fileName.Mid(start.length(), fileName.length() - start.length() - 4);
  const int cross = position.Find('x');
  if (cross == wxNOT_FOUND) return false;
  const auto digits = [](const wxString& text) {
    if (text.length() < 2) return false;
    for (wxUniChar c : text)
      if (c < '0' || c > '9') return false;
    return true;
  };
  // Both halves must be digits only, which keeps levels with similar names apart. For level "Town"
  // the file "Town_2_03x12.nav" leaves "2_03" on the left, and the underscore refuses it as a tile
  // of level "Town_2".
  return digits(position.Left(cross)) && digits(position.Mid(cross + 1));
}

bool CNavMeshManager::SaveTileList(const std::vector<wxString>& names, const wxString& path) const {
  pugi::xml_document document;
  pugi::xml_node list = document.append_child("nav_mesh_files");
  for (const wxString& name : names)
    list.append_child("nv_file").append_attribute("file_name").set_value(name.utf8_string().c_str());
  std::ostringstream text;
  document.save(text, "\t", pugi::format_indent, pugi::encoding_utf8);
  const std::string bytes = text.str();
  // The list is written under its pending name only. BuildNavMesh gives it the final name together
  // with the tiles, while the message names the final path.
  if (!platform::files::ReplaceFile(SystemFilePath(PendingName(path)), bytes.data(), bytes.size())) {
    EditorLogError("[EXPORT COLLISION] save file failed. \"" + path + "\"");
    return false;
  }
  return true;
}

void CNavMeshManager::DeleteOtherTileFiles(const std::set<wxString>& kept) const {
  const CLevelManager* levels = CLevelManager::GetSingleton();
  const wxString level = levels != nullptr ? levels->GetLevelName() : wxString();
  const wxString folder = GetSceneFolder();
  if (level.empty() || folder.empty() || !wxDirExists(folder)) return;
  // The names are gathered first and deleted after the listing, so the folder does not change
  // while wxDir is reading it.
  std::vector<wxString> stale;
  wxDir dir(folder);
  wxString name;
  for (bool more = dir.IsOpened() && dir.GetFirst(&name, wxEmptyString, wxDIR_FILES); more;
       more = dir.GetNext(&name))
    if (IsTileFileOfLevel(name, level) && kept.count(folder + name) == 0) stale.push_back(folder + name);
  for (const wxString& path : stale)
    if (!platform::files::RemoveFile(SystemFilePath(path)))
      EditorLogWarning("Navigation mesh: the old tile file \"" + path + "\" cannot be deleted.");
}

// ---------------------------------------------------------------------------
// Geometry

std::vector<SNavTileCell> CNavMeshManager::AssignLevelNodes() const {
  // The cells stand in the order in which the walk first touches their tiles, and only touched
  // tiles get one. Without a root the list is empty.
  std::vector<SNavTileCell> cells;
  const CLevelManager* levels = CLevelManager::GetSingleton();
  CLevelObject* root = levels != nullptr ? levels->GetRoot() : nullptr;
  if (root == nullptr) return cells;
  std::vector<CLevelObject*> objects;
  CollectCollidingObjects(root, objects);
  // Cell of tile (x, y) at y * width + x: 0 while the tile has no geometry,
  // else its index in `cells` plus 1.
  std::vector<int> grid(static_cast<size_t>(kGridWidth) * kGridHeight, 0);
  WalkExportNodes(
      objects, "collide_", [&](orvane::scene::ISceneNode& node, const orvane::core::matrix4& world) {
        // The box is a copy and is transformed in place, so the node keeps its local box and the
        // tile range below is taken from the world box.
        orvane::core::aabbox3df box = node.getBoundingBox();
        world.transformBoxEx(box);
        const auto tileOf = [](float coordinate) {
          return std::floor((coordinate - double(kGridMin)) / kTileSize);
        };
        const double range[4] = {tileOf(box.MinCorner.X), tileOf(box.MaxCorner.X), tileOf(box.MinCorner.Y),
                                 tileOf(box.MaxCorner.Y)};
        // This test has to come before the range tests: comparisons with NaN are false, so such a
        // box would pass as inside the grid, and its values could not be converted to tile
        // numbers.
        for (double value : range)
          if (!std::isfinite(value)) {
            EditorLogWarning(wxString::Format(
                "Navigation mesh: the node '%s' has no finite box; it is left out of the navigation tiles.",
                node.getName()));
            return;
          }
        // The tile numbers stay doubles up to here, so a box far outside the grid is refused
        // before a conversion to int could overflow. The return leaves only this node out, and the
        // walk goes on.
        if (range[1] < 0 || range[0] >= kGridWidth || range[3] < 0 || range[2] >= kGridHeight) {
          EditorLogWarning(
              wxString::Format("Navigation mesh: the node '%s' lies outside the navigation grid (-1000000 to "
                               "1000000); it is left out.",
                               node.getName()));
          return;
        }
        const auto clamp = [](double value, int size) {
          return static_cast<int>(std::clamp(value, 0.0, size - 1.0));
        };
        const int x0 = clamp(range[0], kGridWidth), x1 = clamp(range[1], kGridWidth);
        const int y0 = clamp(range[2], kGridHeight), y1 = clamp(range[3], kGridHeight);
        // The range values are already whole numbers, so a difference can only come from clamping.
        // In a grid 100 tiles wide, a range of -2 to 3 becomes 0 to 3 and brings the warning.
        if (x0 != range[0] || x1 != range[1] || y0 != range[2] || y1 != range[3])
          EditorLogWarning(
              wxString::Format("Navigation mesh: the node '%s' reaches beyond the navigation grid (-1000000 "
                               "to 1000000); only its "
                               "tiles inside the grid are built.",
                               node.getName()));
        // A node is entered in each tile its box touches, so one that spans 2 by 3 tiles appears
        // in six cells. AddNodeGeometry later reads its whole mesh for each of them.
        for (int x = x0; x <= x1; ++x)
          for (int y = y0; y <= y1; ++y) {
            int& slot = grid[static_cast<size_t>(y) * kGridWidth + x];
            if (slot == 0) {
              SNavTileCell cell;
              cell.x = x;
              cell.y = y;
              cells.push_back(cell);
              // The size after the push is the new cell's index plus 1, which keeps 0 free for "no
              // cell yet". A slot of 3 therefore means cells[2].
              slot = static_cast<int>(cells.size());
            }
            cells[slot - 1].entries.push_back(SNodeWithTransform{&node, world});
          }
      });
  return cells;
}

void CNavMeshManager::AddNodeGeometry(const SNavTileCell& cell, InputMesh& soup) {
  for (const SNodeWithTransform& entry : cell.entries) {
    // The entries hold plain pointers to scene nodes, so the cells are usable only while the
    // level's nodes live. A node without a mesh adds no geometry.
    const orvane::scene::IMesh* mesh = orvane::scene::getNodeMesh(entry.node);
    if (mesh == nullptr) continue;
    for (orvane::u32 i = 0; i < mesh->getMeshBufferCount(); ++i)
      if (const orvane::scene::CMeshBuffer* buffer = mesh->getMeshBuffer(i))
        AddMeshBufferGeometry(*buffer, entry.transform, soup);
  }
}

void CNavMeshManager::AddMeshBufferGeometry(const orvane::scene::CMeshBuffer& buffer,
                                            const orvane::core::matrix4& transform, InputMesh& soup) {
  using namespace orvane::video;
  const CVertexStreamsPtr& streams = buffer.getVertexStreams();
  const CPrimitiveStream& primitives = buffer.getPrimitiveStream();
  // Only triangle lists of 16-bit indices over float positions are read.
  if (!streams || primitives.getPrimitiveType() != EPT_TRIANGLES || primitives.getIndexType() != EIT_16BIT ||
      !primitives.getIndexBuffer())
    return;
  const SVertexStream& positions = streams->getPositionStream();
  if (!positions.getBuffer() || positions.getValueType() != EVAVT_FLOAT || positions.getArraySize() != 3)
    return;
  const IBufferPtr& vertexBuffer = positions.getBuffer();
  const IBufferPtr& indexBuffer = primitives.getIndexBuffer();
  // The byte pointers taken from these two mappings are read until the end of the method, so the
  // mappings have to stay in scope for both loops.
  SMappedConstBuffer vertexMapping(vertexBuffer);
  SMappedConstBuffer indexMapping(indexBuffer);
  if (vertexMapping.getData() == nullptr || indexMapping.getData() == nullptr) return;

  // The vertices the streams hold, as far as the buffer holds them.
  const uint64_t stride = positions.getStride() != 0 ? positions.getStride() : 12;
  // The start includes the first vertex of the primitive stream, so the indices read below count
  // from that vertex. A stride of 0 is taken as tightly packed positions of three floats, 12 bytes
  // each.
  const uint64_t start = positions.getOffset() + uint64_t(primitives.getFirstVertex()) * stride;
  const uint64_t bytes = vertexBuffer->getSize();
  // The last vertex needs only its 12 position bytes, not a full stride. With 100 bytes, start 0
  // and stride 32 this gives 88 / 32 + 1 = 3 vertices, and a fourth would end at byte 108. The
  // first test keeps the unsigned subtraction from wrapping.
  const uint64_t inBuffer = bytes < start + 12 ? 0 : (bytes - start - 12) / stride + 1;
  const uint64_t vertexCount = std::min<uint64_t>(streams->getVertexCount(), inBuffer);
  // Taken before the vertices are added: the soup gathers many buffers, and each buffer's indices
  // must be moved up by the vertices already there.
  const int base = soup.GetVertexCount();
  const auto* vertexBytes = static_cast<const uint8_t*>(vertexMapping.getData()) + start;
  for (uint64_t k = 0; k < vertexCount; ++k) {
    float xyz[3];
    // The position is copied out by bytes because its offset and stride need not put it on a float
    // boundary. The indices below are read in the same way.
    std::memcpy(xyz, vertexBytes + k * stride, sizeof(xyz));
    vector3df point(xyz[0], xyz[1], xyz[2]);
    transform.transformVect(point);
    soup.AddVertex(point.X / kNavUnit, point.Z / kNavUnit, point.Y / kNavUnit);
  }

  const uint64_t firstIndexByte = uint64_t(primitives.getFirstIndex()) * 2;
  const uint64_t indexBytes = indexBuffer->getSize();
  // A triangle takes three 16-bit indices, 6 bytes. An incomplete one at the end of the buffer is
  // dropped by the division: 20 bytes hold 3 triangles.
  const uint64_t triangleRoom = indexBytes < firstIndexByte ? 0 : (indexBytes - firstIndexByte) / 6;
  const uint64_t triangleCount = std::min<uint64_t>(primitives.getPrimitiveCount(), triangleRoom);
  const auto* indices = static_cast<const uint8_t*>(indexMapping.getData()) + firstIndexByte;
  for (uint64_t t = 0; t < triangleCount; ++t) {
    uint16_t corner[3];
    std::memcpy(corner, indices + t * 6, sizeof(corner));
    // The vertex count may have been cut to what the buffer holds, so an index can lie beyond it.
    // Only that triangle is left out, and the rest of the buffer is still used.
    if (corner[0] >= vertexCount || corner[1] >= vertexCount || corner[2] >= vertexCount) continue;
    // The axis exchange mirrors the geometry: the winding is turned back.
    soup.AddTriangle(base + corner[0], base + corner[2], base + corner[1]);
  }
}

// ---------------------------------------------------------------------------
// Building

bool CNavMeshManager::BuildNavMesh() {
  const CLevelManager* levels = CLevelManager::GetSingleton();
  // Without a level there is nothing to build, which counts as success. No file and no loaded tile
  // is touched.
  if (levels == nullptr || levels->GetRoot() == nullptr) {
    DebugOutput(
        "nothing to do with CNavMeshManager::BuildNavMesh() due to the CLevelManager::GetRoot() return "
        "NULL.");
    return true;
  }
  if (!m_initialised) {
    EditorLogError("Navigation mesh: the navigation mesh is not set up; the tiles are not built.");
    return false;
  }
  const wxString listPath = GetTileListFileName();
  if (listPath.empty()) {
    EditorLogError("Navigation mesh: the tiles cannot be written (no solution or level name).");
    return false;
  }
  // Every tile and the list go to pending files first; only when all of them
  // are written do they take their names, so a failed build leaves the last
  // good set as it was.
  const std::vector<SNavTileCell> cells = AssignLevelNodes();
  Sample_TileMesh builder;
  std::vector<wxString> names;
  std::vector<wxString> pending;
  std::set<wxString> written;
  for (const SNavTileCell& cell : cells) {
    auto soup = std::make_unique<InputMesh>();
    AddNodeGeometry(cell, *soup);
    InputGeometry geometry;
    // The soup now belongs to the geometry. A tile skipped here or for want of data is missing
    // from the written set, so its file from an earlier build is deleted at the end.
    if (!geometry.SetMesh(std::move(soup))) continue;
    builder.HandleMeshChanged(&geometry);
    // The corners follow from the grid cell: cell.x = 2 starts two tile sizes above the grid's
    // lower edge. In the boxes below the height stands in the middle, as navigation space has it.
    const float minX = float(kGridMin) + float(kTileSize) * cell.x;
    const float minY = float(kGridMin) + float(kTileSize) * cell.y;
    const float bmin[3] = {minX / kNavUnit, kTileFloor / kNavUnit, minY / kNavUnit};
    const float bmax[3] = {(minX + kTileSize) / kNavUnit, kTileCeiling / kNavUnit,
                           (minY + kTileSize) / kNavUnit};
    int size = 0;
    const std::unique_ptr<unsigned char[]> data = builder.BuildTileData(cell.x, cell.y, bmin, bmax, size);
    // The builder was given the address of a geometry that ends with this pass of the loop, so it
    // must let go of it before the next pass or an early exit.
    builder.HandleMeshChanged(nullptr);
    if (!data || size <= 0) continue;
    const wxString path = GetTileFileName(cell.x, cell.y);
    // A folder or a read-only file in the tile's place would refuse the
    // rename at the end: it fails the build before anything is replaced.
    const std::string systemPath = SystemFilePath(path);
    if (platform::files::IsDirectory(systemPath) ||
        (platform::files::Exists(systemPath) && !platform::files::IsWritable(systemPath)) ||
        !platform::files::ReplaceFile(SystemFilePath(PendingName(path)), data.get(),
                                      static_cast<size_t>(size))) {
      EditorLogError(wxString::Format("Navigation mesh: the tile (%d, %d) cannot be written to \"%s\".",
                                      cell.x, cell.y, path));
      RemovePending(pending);
      return false;
    }
    pending.push_back(PendingName(path));
    // The list holds bare file names, while the written set holds full paths, because
    // DeleteOtherTileFiles and LoadTileData work with paths.
    names.push_back(wxFileName(path).GetFullName());
    written.insert(path);
  }
  if (!SaveTileList(names, listPath)) {
    RemovePending(pending);
    return false;
  }
  // The list goes in last, so the loop below renames it after the tiles it names.
  pending.push_back(PendingName(listPath));

  bool succeeded = true;
  for (const wxString& from : pending) {
    // The pending name of an empty path is just the suffix, so its length tells how much to cut:
    // "Town_03x12.nav.new" becomes "Town_03x12.nav". The suffix itself is thus written in one
    // place only.
    const wxString to = from.Left(from.length() - PendingName(wxString()).length());
    std::error_code error;
    std::filesystem::rename(SystemFilePath(from), SystemFilePath(to), error);
    if (error) {
      EditorLogError("Navigation mesh: \"" + to +
                     "\" cannot be replaced: " + wxString::FromUTF8(error.message()));
      platform::files::RemoveFile(SystemFilePath(from));
      succeeded = false;
    }
  }
  // After a failed rename the method stops before it deletes old files or unloads tiles, so the
  // tiles in memory stay as they were.
  if (!succeeded) return false;

  // The level's tiles this build did not write go, with those of earlier
  // builds that never loaded.
  DeleteOtherTileFiles(written);
  // Tiles in memory can belong to files just replaced or deleted, so they go before the new files
  // are read. In export mode nothing is loaded again and the mesh stays empty.
  UnloadAllTiles();
  if (!m_exportFlag)
    for (const wxString& path : written) LoadTileData(path);
  EditorLogMessage("Exported navigation mesh to file \"" + wxString::FromUTF8(SystemFilePath(listPath)) +
                   wxString::Format("\": %d tiles", static_cast<int>(names.size())));
  return true;
}

// ---------------------------------------------------------------------------
// Loading

dtTileRef CNavMeshManager::UnloadTileOfFile(const wxString& path) {
  const auto found = m_tiles.find(path);
  if (found == m_tiles.end()) return 0;
  // The reference is copied out first because erasing the entry makes the iterator invalid. The
  // caller gets the removed reference, or 0 when the file had no tile loaded.
  const dtTileRef reference = found->second.reference;
  if (reference != 0) removeTile(reference, nullptr, nullptr);
  m_tiles.erase(found);
  return reference;
}

void CNavMeshManager::UnloadAllTiles() {
  for (const auto& [path, tile] : m_tiles)
    if (tile.reference != 0) removeTile(tile.reference, nullptr, nullptr);
  m_tiles.clear();
}

bool CNavMeshManager::LoadLevelTiles(bool exportFlag) {
  // The flag is kept because BuildNavMesh later asks it whether to load what it has written. In
  // export mode the method ends here and leaves the tiles already loaded alone.
  m_exportFlag = exportFlag;
  if (exportFlag) return false;
  // Unloading comes before the folder and name tests, so a level without tile files does not keep
  // the previous level's tiles.
  UnloadAllTiles();
  const wxString folder = GetSceneFolder();
  if (folder.empty() || !wxDirExists(folder)) {
    DebugOutput("Path:'%s' not found", SystemFilePath(folder).c_str());
    return false;
  }
  const CLevelManager* levels = CLevelManager::GetSingleton();
  const wxString level = levels != nullptr ? levels->GetLevelName() : wxString();
  if (level.empty()) return false;
  wxDir dir(folder);
  std::vector<wxString> files;
  wxString name;
  for (bool more = dir.IsOpened() && dir.GetFirst(&name, wxEmptyString, wxDIR_FILES); more;
       more = dir.GetNext(&name))
    if (IsTileFileOfLevel(name, level)) files.push_back(folder + name);
  // A folder listing has no promised order. Sorting makes the tiles load in the same order each
  // time.
  std::sort(files.begin(), files.end());
  for (const wxString& path : files)
    if (wxFileName::GetSize(path) > 0) LoadTileData(path);
  // True means that the folder and the level name were found, not that a tile was loaded. The
  // results of LoadTileData are not looked at.
  return true;
}

bool CNavMeshManager::LoadTileData(const wxString& path) {
  if (!m_initialised) {
    EditorLogError("Navigation mesh: the navigation mesh is not set up; \"" + path + "\" is not loaded.");
    return false;
  }
  const std::string systemPath = SystemFilePath(path);
  DebugOutput("load %s", systemPath.c_str());
  // Detour refuses a second tile at a place already taken, so the file's old tile must go first.
  // If the load then fails, the file has no tile at all.
  UnloadTileOfFile(path);
  using namespace platform::files;
  const FileHandle file = OpenFile(systemPath, kOpenRead);
  if (file == kInvalidFile) {
    DebugOutput("Error when open : %s", systemPath.c_str());
    return false;
  }
  const int64_t size = GetFileSize(file);
  std::vector<unsigned char> data(size > 0 ? static_cast<size_t>(size) : 0);
  // Detour takes the data size as an int, so larger files are refused, and a read that comes up
  // short counts as a failure. The file is closed before the result is tested, so neither outcome
  // leaves it open.
  const bool read = size > 0 && size <= INT32_MAX && ReadFileAt(file, data.data(), data.size(), 0) == size;
  CloseFile(file);
  if (!read) return false;
  // A reloaded file gets a new reference: Detour counts the removal in it.
  const dtTileRef reference = AddNavTileFromFile(*this, data.data(), static_cast<int>(size), systemPath);
  if (reference == 0) return false;
  SLoadedNavTile tile;
  tile.reference = reference;
  // The tile is already part of the mesh but not yet in m_tiles, so nothing else would unload it.
  // It has to be removed here when its indices are bad.
  if (!BuildTileDisplay(reference, tile.displayMeshes)) {
    removeTile(reference, nullptr, nullptr);
    return false;
  }
  // Read before the tile is moved into the map, which empties it. False can also mean a tile that
  // was loaded but has nothing to draw, for example without a render driver. It stays in the mesh
  // and in m_tiles.
  const bool shown = !tile.displayMeshes.empty();
  m_tiles[path] = std::move(tile);
  return shown;
}

// ---------------------------------------------------------------------------
// Display

SColor CNavMeshManager::AreaColor(unsigned char area) {
  if (area == 0) return SColor(64, 0, 192, 255);
  const unsigned int packed = duIntToCol(area, 64);
  // Detour's debug colours keep red in the lowest byte and alpha in the highest, while SColor
  // takes alpha first, so the bytes are picked apart one by one.
  return SColor(packed >> 24, packed & 255, (packed >> 8) & 255, (packed >> 16) & 255);
}

// The result tells whether the tile's data can be used, not whether something was built: without a
// driver, or with only off-mesh connections, it is true and the list stays empty.
bool CNavMeshManager::BuildTileDisplay(
    dtTileRef reference, std::vector<boost::intrusive_ptr<orvane::scene::CMeshBuffer>>& out) const {
  out.clear();
  const dtMeshTile* tile = getTileByRef(reference);
  if (tile == nullptr || tile->header == nullptr) return false;
  if (!CheckTileIndices(*tile)) {
    EditorLogWarning(
        wxString::Format("Navigation mesh: the tile (%d, %d) names a vertex or detail triangle outside its "
                         "data; it is not loaded.",
                         tile->header->x, tile->header->y));
    return false;
  }
  std::vector<SColoredVertex> vertices;
  for (int i = 0; i < tile->header->polyCount; ++i) {
    const dtPoly& poly = tile->polys[i];
    if (IsOffMeshConnection(poly)) continue;
    const SColor color = AreaColor(poly.getArea());
    const dtPolyDetail& detail = tile->detailMeshes[i];
    for (unsigned t = 0; t < detail.triCount; ++t) {
      const unsigned char* triangle = &tile->detailTris[(detail.triBase + t) * 4];
      // Each corner gets its own vertex, even when triangles share it. The list is therefore
      // always a multiple of three long, and the split into parts below relies on that.
      for (int v = 0; v < 3; ++v)
        vertices.push_back(SColoredVertex{ShownPoint(DetailVertex(*tile, poly, detail, triangle[v])), color});
    }
  }
  orvane::video::IVideoDriver* driver = RenderDriver();
  if (driver == nullptr) return true;
  std::vector<uint16_t> indices;
  // 65535 is 3 times 21845, so no triangle is cut between two parts, and the highest index, 65534,
  // fits in 16 bits. The indices start from 0 again in each part.
  for (size_t first = 0; first < vertices.size(); first += kVerticesPerPart) {
    const size_t count = std::min(kVerticesPerPart, vertices.size() - first);
    indices.clear();
    for (size_t m = 0; m < count / 3; ++m)
      for (size_t corner : {3 * m, 3 * m + 2, 3 * m + 1}) indices.push_back(static_cast<uint16_t>(corner));
    if (auto mesh = CreateColoredMeshBuffer(*driver, &vertices[first], static_cast<orvane::u32>(count),
                                            indices.data(), static_cast<orvane::u32>(indices.size()),
                                            orvane::video::EPT_TRIANGLES))
      out.push_back(mesh);
  }
  return true;
}

void CNavMeshManager::DrawPolyBoundaries(orvane::video::IVideoDriver& driver, const dtMeshTile& tile,
                                         SColor color, bool inner) const {
  // Squared, to be compared with squared distances without a root. The tolerance is 0.01
  // navigation units, which is 1 editor unit.
  constexpr float kOnEdge = 0.01f * 0.01f;
  for (int i = 0; i < tile.header->polyCount; ++i) {
    const dtPoly& poly = tile.polys[i];
    if (IsOffMeshConnection(poly)) continue;
    const dtPolyDetail& detail = tile.detailMeshes[i];
    for (unsigned j = 0; j < poly.vertCount; ++j) {
      SColor edgeColor = color;
      if (inner) {
        // In Detour a neighbour value of 0 marks an edge with nothing beyond it. The inner pass
        // leaves those out and the other pass draws only those, so the two together cover each
        // edge once.
        if (poly.neis[j] == 0) continue;
        if (poly.neis[j] & DT_EXT_LINK) {
          bool linked = false;
          // An edge on the tile's border has a neighbour only if the tile beyond it is loaded and
          // joined. The polygon's links are searched for this edge: white if one is found, black
          // if none is.
          for (unsigned k = poly.firstLink; k != DT_NULL_LINK; k = tile.links[k].next)
            if (tile.links[k].edge == j) {
              linked = true;
              break;
            }
          edgeColor = linked ? SColor(64, 255, 255, 255) : SColor(128, 0, 0, 0);
        } else {
          edgeColor = SColor(32, 0, 48, 64);
        }
      } else if (poly.neis[j] != 0) {
        continue;
      }
      const float* p = &tile.verts[poly.verts[j] * 3];
      // The last edge closes the polygon: with vertCount 4, j = 3 runs from vertex 3 back to
      // vertex 0.
      const float* q = &tile.verts[poly.verts[(j + 1) % poly.vertCount] * 3];
      // The edge is drawn along the detail triangles that lie on it.
      for (unsigned t = 0; t < detail.triCount; ++t) {
        const unsigned char* triangle = &tile.detailTris[(detail.triBase + t) * 4];
        const float* corner[3];
        for (int v = 0; v < 3; ++v) corner[v] = DetailVertex(tile, poly, detail, triangle[v]);
        for (int n = 0, m = 2; n < 3; m = n++) {
          // Edge m -> n: (2, 0), (0, 1), (1, 2), flagged by bits 2m of the
          // triangle's flag byte.
          if (((triangle[3] >> (m * 2)) & 0x3) == 0) continue;
          // Both ends must lie on the line through the polygon edge. The test ignores height, so
          // detail edges that rise or dip along the polygon edge still count and are drawn at
          // their own heights.
          if (DistancePtLineSqr2D(corner[m], p, q) < kOnEdge &&
              DistancePtLineSqr2D(corner[n], p, q) < kOnEdge)
            driver.draw3DLine(ShownPoint(corner[m]), ShownPoint(corner[n]), edgeColor);
        }
      }
    }
  }
}

void CNavMeshManager::Render() {
  if (orvane::video::IVideoDriver* driver = RenderDriver()) Render(*driver);
}

void CNavMeshManager::Render(orvane::video::IVideoDriver& driver) {
  if (!m_showNavMesh || m_tiles.empty()) return;
  const orvane::video::CMaterialPtr material = driver.getMaterialRendererManager()->createMaterialInstance(
      &driver, orvane::video::EBMR_UNLIT_NON_TEXTURED_BLEND, 0, nullptr);
  if (!material) return;
  const orvane::u16 color = material->getMaterialRenderer()->findParameterOfType(orvane::video::ESPT_COLOR);
  // The index 0xFFFF is treated as a material without a colour parameter. The drawing then goes on
  // without setting one.
  if (color != 0xFFFF) material->setParameter(color, 0, SColor(255, 255, 255, 0));
  driver.setMaterial(material);
  orvane::core::matrix4 lift;
  // The display is raised by 10 editor units along z, the height axis here, so that it does not
  // lie in the same plane as the ground it covers.
  lift.setTranslation(vector3df(0.0f, 0.0f, 10.0f));
  driver.setTransform(orvane::video::ETS_WORLD, lift);
  for (const auto& [path, tile] : m_tiles) {
    for (const auto& mesh : tile.displayMeshes) driver.drawMeshBuffer(mesh);
    // The tile is looked up by reference on each drawing and skipped if the mesh no longer has it.
    // The outer edges are drawn after the inner ones and with a higher alpha.
    if (const dtMeshTile* meshTile = getTileByRef(tile.reference)) {
      DrawPolyBoundaries(driver, *meshTile, SColor(32, 0, 48, 64), true);
      DrawPolyBoundaries(driver, *meshTile, SColor(220, 0, 48, 64), false);
    }
  }
}
