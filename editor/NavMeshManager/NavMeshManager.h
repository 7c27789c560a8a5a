// The navigation-mesh manager: builds the level's navigation tiles from its
// "collide_" meshes on a fixed grid, writes them beside the solution with
// their list, keeps the level's tiles loaded in a Detour navigation mesh and
// draws them in the level view. One instance, made on first use.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include <boost/intrusive_ptr.hpp>
#include <recastnavigation/DetourNavMesh.h>
#include <wx/string.h>

#include "orvane/core/SColor.h"
#include "orvane/core/matrix4.h"

class CLevelObject;
class InputMesh;
namespace orvane::scene {
class CMeshBuffer;
class ISceneNode;
}  // namespace orvane::scene
namespace orvane::video {
class IVideoDriver;
}

// A tile loaded from its file: its reference in the navigation mesh and the
// meshes that show it (several when it has more vertices than 16-bit indices
// reach; none when it shows nothing).
struct SLoadedNavTile {
  dtTileRef reference = 0;
  std::vector<boost::intrusive_ptr<orvane::scene::CMeshBuffer>> displayMeshes;
};

// A mesh node with its world transform.
struct SNodeWithTransform {
  orvane::scene::ISceneNode* node = nullptr;
  orvane::core::matrix4 transform;
};

// One grid tile of a build and the nodes whose world box meets it.
struct SNavTileCell {
  std::vector<SNodeWithTransform> entries;
  int x = 0;
  int y = 0;
};

class CNavMeshManager : public dtNavMesh {
 public:
  // The grid in editor units (x and y; z is up): 100 x 100 tiles of 20000.
  static constexpr int kGridMin = -1000000;
  static constexpr int kGridMax = 1000000;
  static constexpr int kTileSize = 20000;
  static constexpr int kGridWidth = (kGridMax - kGridMin) / kTileSize;
  static constexpr int kGridHeight = (kGridMax - kGridMin) / kTileSize;

  static CNavMeshManager* GetInstance();

  // Builds, writes and lists the tiles of the loaded level; outside export
  // the written tiles are loaded for display. Tiles of the earlier build
  // and any other tile file of the level that this one did not write are
  // deleted once every tile and the list have taken their names. False, with
  // an error in the log, when a tile or the list cannot be written; the
  // earlier files and the loaded tiles are then kept.
  bool BuildNavMesh();
  // The level load's export flag: outside export the loaded tiles are
  // replaced by the level's tile files ("<level>_NNxNN.nav"). False in
  // export mode and when the export folder is missing.
  bool LoadLevelTiles(bool exportFlag);
  // Loads one tile file into the navigation mesh and records it; false when
  // the file cannot be read, is empty or refused, or shows nothing.
  bool LoadTileData(const wxString& path);
  // Draws the loaded tiles with their polygon edges, on the render device's
  // driver or on the one given.
  void Render();
  void Render(orvane::video::IVideoDriver& driver);
  void SetShowNavMesh(bool show) { m_showNavMesh = show; }
  bool IsShowingNavMesh() const { return m_showNavMesh; }
  bool IsExportMode() const { return m_exportFlag; }

  const std::map<wxString, SLoadedNavTile>& GetLoadedTiles() const { return m_tiles; }
  // Takes every tile out of the navigation mesh and drops their meshes; the
  // render device calls it before its driver goes, whose buffers the meshes
  // hold.
  void UnloadAllTiles();
  // "<folder>/scene/"; empty without a solution file.
  wxString GetSceneFolder() const;
  // "<folder>/scene/<level>_XXxYY.nav"; empty without a folder or a level name.
  wxString GetTileFileName(int x, int y) const;
  // "<folder>/scene/<level>_NavMesh.xml"; empty without a folder or a level name.
  wxString GetTileListFileName() const;
  // True for "<level>_NNxNN.nav" (two digits or more each).
  static bool IsTileFileOfLevel(const wxString& fileName, const wxString& level);

  // The cells of the level's "collide_" mesh nodes, in order of creation.
  std::vector<SNavTileCell> AssignLevelNodes() const;
  // The triangles of the cell's nodes in navigation space (x / 100, z / 100,
  // y / 100, each triangle's last two corners swapped).
  static void AddNodeGeometry(const SNavTileCell& cell, InputMesh& soup);
  static void AddMeshBufferGeometry(const orvane::scene::CMeshBuffer& buffer,
                                    const orvane::core::matrix4& transform, InputMesh& soup);
  // The display meshes of a tile of the navigation mesh (none without a video
  // driver or without triangles to show); false, with a log line, when the
  // tile is missing or a polygon or detail index lies outside its data.
  bool BuildTileDisplay(dtTileRef reference,
                        std::vector<boost::intrusive_ptr<orvane::scene::CMeshBuffer>>& out) const;
  // The colour of a polygon area: (0, 192, 255, 64) for area 0, else the
  // debug utilities' colour of the area with alpha 64.
  static orvane::video::SColor AreaColor(unsigned char area);

 private:
  CNavMeshManager();
  ~CNavMeshManager();
  CNavMeshManager(const CNavMeshManager&) = delete;
  CNavMeshManager& operator=(const CNavMeshManager&) = delete;

  dtTileRef UnloadTileOfFile(const wxString& path);
  // Deletes the level's tile files in the scene folder but those kept.
  void DeleteOtherTileFiles(const std::set<wxString>& kept) const;
  void DrawPolyBoundaries(orvane::video::IVideoDriver& driver, const dtMeshTile& tile,
                          orvane::video::SColor color, bool inner) const;
  // Writes the list beside `path`, under its pending name.
  bool SaveTileList(const std::vector<wxString>& names, const wxString& path) const;

  bool m_showNavMesh;
  std::map<wxString, SLoadedNavTile> m_tiles;
  bool m_exportFlag;
  // False when the navigation mesh could not be set up: nothing is built or
  // loaded then.
  bool m_initialised;
};
