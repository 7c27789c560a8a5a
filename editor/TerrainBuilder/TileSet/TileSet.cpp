/*
 * Loads a collada file as a list of tiles, which the set owns, and finds tiles in it by name or
 * kind. Load keeps the present set when the same file is asked for again; otherwise it clears
 * everything, loads the scene and gives each top-level collada node to a new CTile, reporting
 * progress as it goes. Lookups scan the tiles in file order, so the first match wins. Tile
 * pointers handed out stay valid until Clear, which a load of another file and the destructor both
 * run.
 */
#include "TerrainBuilder/TileSet/TileSet.h"

#include <memory>
#include <utility>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/progdlg.h>

#include "Application.h"
#include "LogManager/LogManager.h"
#include "MainWindow/MainWindow.h"
#include "Memory/Memory.h"
#include "Orvane/CustomColladaFactory.h"
#include "TerrainBuilder/TileSet/Tile.h"
#include "Utils/Utils.h"
#include "orvane/collada/CRootSceneNode.h"
#include "orvane/scene/ISceneNode.h"

namespace {

// A function-local static, made on first use and common to all tile sets: an observer set once
// hears every later load.
CTileSet::ProgressObserver& TileSetProgressObserver() {
  static CTileSet::ProgressObserver observer;
  return observer;
}

// Absolute, with ".", ".." and "~" resolved against the current directory.
wxFileName NormalisedTileSetName(const std::string& path) {
  // Load compares names in this form, so different spellings of one path, such as one with a
  // detour through "..", count as the same file.
  wxFileName name(wxString::FromUTF8(SystemFilePath(wxString::FromUTF8(path))));
  name.Normalize(wxPATH_NORM_ABSOLUTE | wxPATH_NORM_DOTS | wxPATH_NORM_TILDE);
  return name;
}

// The main window: the application's, else the first one on the screen
// (one made without the application's start-up), else none.
wxWindow* TileSetProgressParent() {
  auto* app = dynamic_cast<CMainApp*>(wxApp::GetInstance());
  if (app != nullptr && app->GetMainWindow() != nullptr) return app->GetMainWindow();
  for (wxWindow* window : wxTopLevelWindows)
    if (auto* main = dynamic_cast<MainWindow*>(window); main != nullptr && !main->IsBeingDeleted()) return main;
  return nullptr;
}

// The progress of one load: a dialog only while the GUI's event loop runs,
// and the observer in any case.
class CTileSetProgress {
 public:
  CTileSetProgress() {
    const wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    if (loop != nullptr && loop->IsRunning())
      m_dialog = new wxProgressDialog("Loading terrain tileset...", "", 100, TileSetProgressParent(),
                                      wxPD_APP_MODAL | wxPD_AUTO_HIDE | wxPD_ELAPSED_TIME | wxPD_ESTIMATED_TIME |
                                          wxPD_SMOOTH | wxPD_REMAINING_TIME);
  }
  ~CTileSetProgress() {
    // wxWidgets top-level windows are ended with Destroy rather than delete, so that events still
    // pending for them can be dealt with first.
    if (m_dialog != nullptr) m_dialog->Destroy();
  }
  CTileSetProgress(const CTileSetProgress&) = delete;
  CTileSetProgress& operator=(const CTileSetProgress&) = delete;

  void Update(int percent, const wxString& message) {
    // An empty observer tests false and is skipped; calling an empty std::function would throw.
    if (const CTileSet::ProgressObserver& observer = TileSetProgressObserver()) observer(percent, message);
    if (m_dialog != nullptr) m_dialog->Update(percent, message);
  }

 private:
  wxProgressDialog* m_dialog = nullptr;
};

// Tiles renamed since earlier tile sets: a terrain naming the former name
// gets the present one.
struct STileFormerName {
  const char* former;
  const char* present;
};
constexpr STileFormerName kTileFormerNames[] = {
    {"Object04", "Ground01"}, {"Object05", "Detail01"}, {"Object06", "Detail02"},
    {"Object07", "Detail03"}, {"Tile04", "Detail04"},   {"Object82", "Cliff01"},
};

}  // namespace

CTileSet::CTileSet() = default;

CTileSet::~CTileSet() { Clear(); }

void CTileSet::SetProgressObserver(ProgressObserver observer) { TileSetProgressObserver() = std::move(observer); }

void CTileSet::Clear() {
  if (m_Scene) {
    m_Scene->remove();
    m_Scene = nullptr;
  }
  for (CTile* tile : m_Tiles) delete tile;
  m_Tiles.clear();
}

bool CTileSet::Load(const std::string& path) {
  // A set emptied by a failed load keeps its former name but holds nothing:
  // that file is read again.
  if (m_Scene && m_FileName.IsOk() && !m_FileName.GetFullPath().empty() &&
      NormalisedTileSetName(path).SameAs(m_FileName))
    return true;
  // From here on the former tiles are gone, even if the new file then fails to load, so callers
  // must drop any CTile pointers they kept.
  Clear();

  const std::string systemPath = SystemFilePath(wxString::FromUTF8(path));
  m_Scene = LoadColladaScene(systemPath.c_str()).get();
  if (!m_Scene) {
    EditorLogError("Loading: Can not load file \"" + wxString::FromUTF8(path) + "\" file");
    return false;
  }

  CTileSetProgress progress;
  // Must be alive around the whole loop for the tiles to share images. When it ends, the tiles
  // keep the images through their own references.
  const CTileImageShare sharedImages;
  auto& children = m_Scene->getChildren();
  const auto childCount = static_cast<int>(children.size());
  int index = 0;
  for (orvane::scene::ISceneNode& child : children) {
    const char* name = child.getName() ? child.getName() : "";
    if (child.getType() != orvane::scene::ESNT_COLLADA_NODE) {
      EditorLogWarning("Load tileset: Top-level node that is not a tile node skipped \"" + wxString::FromUTF8(name) +
                       "\"");
    } else {
      auto* tile = EDITOR_NEW CTile();
      if (tile->Load(&child))
        m_Tiles.push_back(tile);
      else
        delete tile;
    }
    // Reports every fifth child, counting skipped nodes too: with 40 children, index 5 gives 12
    // percent. The division is sound because the loop body runs only when there is at least one
    // child.
    if (index % 5 == 0)
      progress.Update(index * 100 / childCount, "Loading tile " + wxString::FromUTF8(name) + "...");
    ++index;
  }
  progress.Update(100, "Done.");

  m_FileName = NormalisedTileSetName(path);
  return true;
}

CTile* CTileSet::FindTile(const std::string& name) const {
  for (CTile* tile : m_Tiles)
    if (tile->m_Name == name) return tile;
  // Former names are tried only after no tile bears the name itself, so a set that still has an
  // "Object04" returns that tile, and otherwise "Object04" finds "Ground01". Names are compared
  // with regard to case.
  for (const STileFormerName& row : kTileFormerNames) {
    if (name != row.former) continue;
    for (CTile* tile : m_Tiles)
      if (tile->m_Name == row.present) return tile;
  }
  return nullptr;
}

// Layer and cliff are 0 unless the properties say otherwise, so a tile that names neither
// qualifies. The overlay value is not looked at. Null when no tile fits.
CTile* CTileSet::GetDefaultTile() const {
  for (CTile* tile : m_Tiles)
    if (tile->m_Layer == 0 && tile->m_Cliff == 0) return tile;
  return nullptr;
}

// Any value other than 0 marks a cliff tile; the first in file order is returned, or null when the
// set has none.
CTile* CTileSet::GetCliffTile() const {
  for (CTile* tile : m_Tiles)
    if (tile->m_Cliff != 0) return tile;
  return nullptr;
}
