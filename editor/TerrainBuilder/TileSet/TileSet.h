// A tile set: the palette a terrain is painted from, one ".bdae" scene file
// whose top-level nodes are the tiles. The terrain builder manager loads each
// file once and owns the set; terrains, their tiles and the builder window
// keep plain pointers into it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <wx/filename.h>
#include <wx/string.h>

#include <boost/intrusive_ptr.hpp>

namespace orvane::scene {
class ISceneNode;
}

class CTile;

class CTileSet {
 public:
  CTileSet();
  ~CTileSet();
  CTileSet(const CTileSet&) = delete;
  CTileSet& operator=(const CTileSet&) = delete;

  // True when the set holds the file afterwards; loading the file it already
  // holds does nothing. A file whose scene cannot be built leaves the set
  // empty (with its former file name) and returns false.
  bool Load(const std::string& path);
  // Releases the scene and deletes the tiles; the file name stays.
  void Clear();

  // The tile of that exact name, else the tile that replaced that former
  // name, else null.
  CTile* FindTile(const std::string& name) const;
  // The first ground tile (layer 0, no cliff), or null.
  CTile* GetDefaultTile() const;
  // The first cliff tile, or null.
  CTile* GetCliffTile() const;

  // Sees every step of a load's progress (percent, message), whether or not
  // a progress dialog shows it.
  using ProgressObserver = std::function<void(int percent, const wxString& message)>;
  static void SetProgressObserver(ProgressObserver observer);

  wxFileName m_FileName;  // normalised; empty until a load succeeds
  boost::intrusive_ptr<orvane::scene::ISceneNode> m_Scene;
  std::vector<CTile*> m_Tiles;  // owned, in the order of the root's children
};
