// The spawn manager: a modeless dialog that shows the enemy waves of one
// level object with the "SpawnManager" component in a grid, and writes the
// grid back into the object's properties when it closes and whenever the
// level is saved while it is open.
#pragma once

#include <functional>
#include <memory>

#include <wx/dialog.h>

#include "ToolWindows/SpawnManagerGrid.h"

class CArrayProperty;
class CBaseProperty;
class CLevelObject;
class wxButton;
class wxGridEvent;
class wxMenu;

class CSpawnManagerWindow : public wxDialog {
 public:
  // Shows the wave menu at a point of the grid; the default pops it up. Tests
  // put one in that records the menu and chooses from it.
  using MenuPresenter = std::function<void(CSpawnManagerWindow& window, wxMenu& menu, const wxPoint& point)>;
  static void SetMenuPresenter(MenuPresenter presenter);

  // The dialog, without a parent, for the level manager's context object,
  // loaded from its properties; vanished spawns are pruned from them at
  // once. Without an object, or for one without a parent, it stays empty.
  CSpawnManagerWindow();
  // Stores the position and size in the editor settings.
  ~CSpawnManagerWindow() override;

  // Writes the grid into the object's properties, makes the main window
  // forget the dialog and destroys it (deferred).
  void ApplyAndClose();
  // The write-back alone; false, with nothing written, when the grid was
  // never loaded or the object, the level or its arrays are gone.
  bool Apply();
  // The same write-back, the cell being edited committed first, without
  // moving the keyboard focus: a level save takes the waves the open dialog
  // shows, and the user goes on where he was.
  bool Commit();
  // Brings the spawn columns in line with the object's children.
  void RefreshEnemySpawns();
  // What the main window calls when objects are added, moved or deleted.
  void Reload() { RefreshEnemySpawns(); }

  int GetObjectId() const { return m_objectId; }
  // Null for an empty dialog.
  CSPM_WaveGrid* GetWaveGrid() const { return m_waves.get(); }

  // The property of that name in element i of the array; null when the
  // array is null or i is out of range.
  static CBaseProperty* FindElementProperty(const wxString& name, const CArrayProperty* array, int i);
  // The same, null unless that property is an array.
  static CArrayProperty* FindElementArray(const wxString& name, const CArrayProperty* array, int i);
  // The spawn-manager object itself when includeSelf is set and the id is
  // its own, otherwise its direct child of that id; null when there is none.
  CLevelObject* FindSpawnObject(int id, bool includeSelf) const;
  // The index of the "EnemySpawns" element that names the id, or -1.
  int FindEnemySpawnIndex(int id) const;

 private:
  // The object of the id the dialog was opened for; null when it or the
  // level is gone.
  CLevelObject* GetObject() const;
  // The object's "EnemySpawns" and "Waves" arrays of its "SpawnManager"
  // component; false when one of them is missing.
  static bool FindSpawnProperties(const CLevelObject* object, CArrayProperty*& spawns, CArrayProperty*& waves);
  bool WriteGrid(bool moveFocus);
  void LoadFromObject(CLevelObject* object);
  void PruneMissingSpawns(CArrayProperty* spawns, CArrayProperty* waves) const;
  void LoadSpawnColumns(const CLevelObject* object, const CArrayProperty* spawns);
  void LoadWaves(const CArrayProperty* waves);
  void WriteSpawns(CArrayProperty* spawns) const;
  void WriteWaves(CArrayProperty* waves) const;
  void CreateButtons(wxSizer* top);

  void OnClose(wxCloseEvent& event);
  void OnGridRightClick(wxGridEvent& event);
  void OnGridLabelLeftClick(wxGridEvent& event);
  void OnAppendWave(wxCommandEvent& event);
  void OnRemoveWave(wxCommandEvent& event);
  void OnMoveWaveUp(wxCommandEvent& event);
  void OnMoveWaveDown(wxCommandEvent& event);
  void OnCutWave(wxCommandEvent& event);
  void OnCopyWave(wxCommandEvent& event);
  void OnPasteWave(wxCommandEvent& event);
  void OnRefreshEnemySpawns(wxCommandEvent& event);

  // The object by id, not by pointer: it may be deleted, or its level
  // closed, while the dialog is open.
  int m_objectId = -1;
  std::unique_ptr<CSPM_WaveGrid> m_waves;
  // The arrays were found at opening: only then does closing write them.
  bool m_loaded = false;
  wxButton* m_pAppendButton = nullptr;

  wxDECLARE_EVENT_TABLE();
};
