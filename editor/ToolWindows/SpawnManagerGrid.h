// The spawn manager's working copy: the enemy waves of a spawn-manager level
// object as rows of a grid, the object's spawns as groups of four columns.
#pragma once

#include <wx/arrstr.h>
#include <wx/font.h>
#include <wx/grid.h>
#include <wx/string.h>

#include <functional>
#include <vector>

class EzGrid;
class wxMenu;
class wxWindow;

// A direct child of the spawn-manager object, as a spawn refresh sees it.
struct SSPM_SpawnChild {
  int id = -1;
  wxString name;
  bool enemiesGroup = false;  // its template is "EnemiesGroup"
};

// One spawn's cells of a wave, verbatim.
class CSPM_EnemySpawnData {
 public:
  CSPM_EnemySpawnData() = default;
  CSPM_EnemySpawnData(const wxString& templ, const wxString& delay, const wxString& runWaypoint)
      : m_template(templ), m_delay(delay), m_runWaypoint(runWaypoint) {}
  virtual ~CSPM_EnemySpawnData() = default;
  CSPM_EnemySpawnData(const CSPM_EnemySpawnData&) = default;
  CSPM_EnemySpawnData& operator=(const CSPM_EnemySpawnData&) = default;

  wxString m_template;
  wxString m_delay;
  wxString m_runWaypoint;
};

// A wave as texts: entry k for spawn k, the enemies group and the count.
class CSPM_WaveData {
 public:
  virtual ~CSPM_WaveData() = default;

  void Clear();
  bool IsEmpty() const { return m_empty; }
  void AddEnemySpawn(const CSPM_EnemySpawnData& data) { m_spawns.push_back(data); }
  void RemoveEnemySpawn(size_t i);
  void SetEnemiesGroup(const wxString& text) { m_enemiesGroup = text; }
  void SetEnemiesLessThan(const wxString& text) { m_enemiesLessThan = text; }
  void SetFilled() { m_empty = false; }

  const std::vector<CSPM_EnemySpawnData>& GetEnemySpawns() const { return m_spawns; }
  const wxString& GetEnemiesGroup() const { return m_enemiesGroup; }
  const wxString& GetEnemiesLessThan() const { return m_enemiesLessThan; }

 private:
  std::vector<CSPM_EnemySpawnData> m_spawns;
  wxString m_enemiesGroup;
  wxString m_enemiesLessThan;
  bool m_empty = true;
};

class CSPM_WaveGrid {
 public:
  enum { kDeleteWaveId = 7095, kCutWaveId = 7096, kCopyWaveId = 7097, kPasteAboveId = 7098, kPasteBelowId = 7099 };


  // An empty grid (headers only) made as a child of parent, with the given
  // choice lists; each list starts with "[none]" and continues with the
  // given names. The parent owns the grid control.
  CSPM_WaveGrid(wxWindow* parent, const wxArrayString& templates, const wxArrayString& waypoints,
                const wxArrayString& groups);
  CSPM_WaveGrid(const CSPM_WaveGrid&) = delete;
  CSPM_WaveGrid& operator=(const CSPM_WaveGrid&) = delete;

  // The id an object's editor name starts with ("12_Enemy" is 12), -1 for
  // any text that does not start with digits and "_".
  static int GetIdFromText(const wxString& text);

  // The decimal value of a delay or count cell; text that is not a whole
  // number in the int range gives 0.
  static int GetNumberFromText(const wxString& text);

  // Writers of a wave's cells for loading; a cell outside the grid is
  // left alone.
  void SetTemplateCell(int wave, int spawn, const wxString& text);
  void SetDelayCell(int wave, int spawn, int delay);
  void SetRunWaypointCell(int wave, int spawn, const wxString& text);
  void SetGroupCell(int wave, const wxString& text);
  void SetLessThanCell(int wave, int count);

  // The values of a wave's cells as they are written back.
  wxString GetTemplateCell(int wave, int spawn) const;
  int GetDelay(int wave, int spawn) const;
  int GetRunWaypointId(int wave, int spawn) const;
  int GetGroupId(int wave) const;
  int GetLessThan(int wave) const;

  EzGrid* GetGrid() const { return m_grid; }
  int GetSpawnCount() const { return m_spawnCount; }
  int GetWaveCount() const { return m_waveCount; }
  const wxArrayString& GetTemplateList() const { return m_templates; }
  const wxArrayString& GetWaypointList() const { return m_waypoints; }
  const wxArrayString& GetGroupList() const { return m_groups; }
  const CSPM_WaveData& GetClipboard() const { return m_clipboard; }

  void AddSpawnColumns(const wxString& spawnName);
  void RemoveSpawnColumns(int spawn);
  void AppendWave() { InsertWave(m_waveCount, nullptr); }
  void InsertWave(int wave, const CSPM_WaveData* data);
  void DeleteWave(int wave);
  void CopyWave(int wave, CSPM_WaveData& data) const;

  // The commands of the buttons and the wave menu, on the grid cursor's row.
  void RemoveSelectedWave();
  void MoveWaveUp();
  void MoveWaveDown();
  void CutWave();
  void CopySelectedWave();
  void PasteWave(bool below);

  // The menu of a wave row; the paste items are disabled while the
  // clipboard is empty. The caller owns it.
  wxMenu* CreateWaveMenu() const;

  // Drops the spawn columns whose object no longer exists, then adds a
  // column at the right for every child that has none and is not an
  // enemies group.
  void RefreshSpawns(const std::function<bool(int id)>& exists, const std::vector<SSPM_SpawnChild>& children);

  int GetSpawnId(int spawn) const;
  int FindSpawnColumn(int id) const;

 private:
  void SetHeaderCell(int row, int col, const wxString& text);
  void SetShadowCell(int row, int col);
  void SetWaveCell(int row, int col, const wxGridCellAttrPtr& attr, const wxString& text);
  void SelectWaveRow(int row);
  // Writes a cell of the wave's columns for the spawn (field 0 to 2) or,
  // with spawn equal to the spawn count, of the two last columns.
  void SetLoadedCell(int wave, int spawn, int field, const wxString& text);

  wxArrayString m_templates;
  wxArrayString m_waypoints;
  wxArrayString m_groups;
  EzGrid* m_grid = nullptr;
  wxGridCellAttrPtr m_templateAttr;
  wxGridCellAttrPtr m_waypointAttr;
  wxGridCellAttrPtr m_groupAttr;
  wxGridCellAttrPtr m_numberAttr;
  wxGridCellAttrPtr m_separatorAttr;
  wxFont m_headerFont;
  int m_spawnCount = 0;
  int m_waveCount = 0;
  CSPM_WaveData m_clipboard;
  bool m_cut = false;
  CSPM_WaveData m_moveBuffer;
};
