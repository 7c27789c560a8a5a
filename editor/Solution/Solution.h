// The solution: the ".lvs" project file of one game (content folders, levels,
// libraries, users, pre-launch commands) and the open solution that mounts
// its content and loads its libraries.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include <wx/filename.h>
#include <wx/string.h>

#include "platform/files.h"

class CMemoryStream;

namespace pugi {
class xml_node;
}

struct SComponentsLibrary {
  wxString name;        // the components library file
  wxString exportFile;  // its "export" attribute
};

// One templates library of the solution. Libraries naming the same export
// file are written into that one file; those naming the same header share it.
struct SGameObjectsLibraryEntry {
  wxString name;
  int index = 0;        // position in the solution's list
  int exportIndex = 0;  // position of its export file in GetExportFiles
  int headerIndex = 0;  // position of its header in GetHeaderFiles
};

struct SPreLaunchEvent {
  wxString command;  // program file, relative to the solution folder
  wxString params;
};

struct SContentDirectory {
  wxString path;
  bool includeSubDirs = true;
};

// A level of the solution: its file is location + "\" + name + ".lv".
struct SSolutionLevel {
  wxString location;
  wxString name;
  int32_t baseId = 0;  // added to both bounds of the user's id range
};

struct SEmulatorInfo {
  wxString name;  // label in the launch menu
  wxString file;
  wxString params;
};

struct SLodSettings {
  int32_t level = 0;
  int32_t scale = 1;
  std::vector<float> ranges;
  std::vector<float> hysteresis;
};

struct SBulletMaterial {
  wxString name;
  int32_t id = 0;
};

// The settings read from a ".lvs" file. The file name is the solution file's,
// made absolute; paths inside are relative to its folder.
class CSolutionFile : public wxFileName {
 public:
  // Every field empty, then Load(path).
  explicit CSolutionFile(const wxString& path);
  ~CSolutionFile();
  CSolutionFile(const CSolutionFile&) = delete;
  CSolutionFile& operator=(const CSolutionFile&) = delete;

  // Reads the file and mounts its content folders. False, with the reason in
  // the log, for an empty path or a file that cannot be read as XML.
  bool Load(const wxString& path);
  // Reads the settings from a parsed document.
  void LoadXml(const pugi::xml_node& document);
  void AddGameObjectsLibrary(const wxString& name, const wxString& exportFile, const wxString& header);
  // Mount and unmount a content folder (and its sub-folders) in the editor's
  // engine file system.
  void AddContentDirectory(const wxString& folder, bool includeSubDirs);
  void RemoveContentDirectory(const wxString& folder, bool includeSubDirs);
  // The collision materials by colour; false when the file cannot be read.
  bool LoadBulletMaterials(const wxString& file);
  // Unmounts the content folders and forgets the file name and the libraries.
  void Unload();

  // The solution folder (no trailing separator) joined with a path of the
  // file, as the operating system takes it.
  wxString GetFullPathOf(const wxString& relative) const;
  // The folder of the ".lvs" file, without a trailing separator.
  wxString GetSolutionFolder() const { return GetPath(wxPATH_GET_VOLUME); }
  // The solution file's path relative to the open level's folder; empty when
  // no file name is set.
  wxString GetRelativePath() const;

  bool IsLoaded() const { return m_loaded; }
  // The solution name: the file's base name.
  wxString GetName() const { return wxFileName::GetName(); }
  bool IsNoCollision() const { return m_noCollision; }
  const std::vector<SComponentsLibrary>& GetComponentsLibraries() const { return m_componentsLibraries; }
  const std::vector<SContentDirectory>& GetContentDirectories() const { return m_contentDirectories; }
  const std::vector<SSolutionLevel>& GetLevels() const { return m_levels; }
  const std::vector<SGameObjectsLibraryEntry*>& GetGameObjectLibraries() const {
    return m_gameObjectsLibraries;
  }
  const std::vector<wxString>& GetExportFiles() const { return m_exportFiles; }
  const std::vector<wxString>& GetHeaderFiles() const { return m_headerFiles; }
  const wxString& GetHeadersPath() const { return m_headersPath; }
  const wxString& GetHeadersTmpDirectory() const { return m_headersTmpDirectory; }
  const std::vector<wxString>& GetScriptingLibraries() const { return m_scriptingLibraries; }
  const wxString& GetScriptingApi() const { return m_scriptingApi; }
  const wxString& GetEffectsLibrary() const { return m_effectsLibrary; }
  const wxString& GetSoundsLibrary() const { return m_soundsLibrary; }
  const std::vector<wxString>& GetUsers() const { return m_users; }
  const wxString& GetLevelTmpDirectory() const { return m_levelTmpDirectory; }
  const wxString& GetGolTmpDirectory() const { return m_golTmpDirectory; }
  const wxString& GetLevelsExport() const { return m_levelsExport; }
  const wxString& GetLevelsParams() const { return m_levelsParams; }
  const wxString& GetExportLvcPath() const { return m_exportLvcPath; }
  const std::vector<SPreLaunchEvent>& GetPreLaunchEvents() const { return m_preLaunchEvents; }
  const std::vector<SEmulatorInfo>& GetEmulators() const { return m_emulators; }
  const std::vector<SEmulatorInfo>& GetSimulators() const { return m_simulators; }
  bool IsCheckReduplicateFilename() const { return m_checkReduplicateFilename; }
  const SLodSettings& GetLodSettings() const { return m_lodSettings; }
  const wxString& GetPostProcessSequence() const { return m_sequence; }
  const wxString& GetPostProcessDefine() const { return m_define; }
  const wxString& GetPostProcessParams() const { return m_params; }
  const wxString& GetRenderTargetConfig() const { return m_rtcfg; }
  const wxString& GetColladaFactoryConfig() const { return m_cfcfg; }
  bool IsRenderTargetConfigEmpty() const { return m_rtcfg.empty(); }
  // Keyed by red + 256 * green + 65536 * blue.
  std::map<uint32_t, SBulletMaterial> GetBulletMaterials() const { return m_bulletMaterials; }

 private:
  void ReadPostProcess(const pugi::xml_node& node);
  // The collada factory, material parameters and compositor set from the
  // cfcfg, params and define files, named relative to the current folder.
  void SetUpPostProcess();

  bool m_loaded;
  bool m_noCollision;
  std::vector<SComponentsLibrary> m_componentsLibraries;
  wxString m_headersPath;
  std::vector<SGameObjectsLibraryEntry*> m_gameObjectsLibraries;
  std::vector<wxString> m_exportFiles;
  std::vector<wxString> m_headerFiles;
  std::vector<wxString> m_scriptingLibraries;
  wxString m_scriptingApi;
  wxString m_effectsLibrary;
  wxString m_soundsLibrary;
  wxString m_levelsExport;
  wxString m_levelsParams;
  wxString m_exportLvcPath;
  wxString m_levelTmpDirectory;
  wxString m_golTmpDirectory;
  wxString m_headersTmpDirectory;
  std::vector<SPreLaunchEvent> m_preLaunchEvents;
  std::vector<SContentDirectory> m_contentDirectories;
  bool m_checkReduplicateFilename;
  std::vector<wxString> m_users;
  std::vector<SSolutionLevel> m_levels;
  std::vector<SEmulatorInfo> m_emulators;
  std::vector<SEmulatorInfo> m_simulators;
  SLodSettings m_lodSettings;
  std::map<uint32_t, SBulletMaterial> m_bulletMaterials;
  wxString m_sequence;
  wxString m_define;
  wxString m_params;
  wxString m_rtcfg;
  wxString m_cfcfg;
};

// The open solution (one instance, made at start-up).
class CSolutionWindow;

class CSolution {
 public:
  // No solution open; publishes the instance.
  CSolution();
  // Deletes the solution file without unloading it.
  ~CSolution();
  CSolution(const CSolution&) = delete;
  CSolution& operator=(const CSolution&) = delete;

  static CSolution* GetSingleton();

  // Closes the open solution, then opens the ".lvs" file: mounts its content
  // folders, runs its pre-launch commands and loads its libraries. False,
  // with the reason in the log, when the file cannot be read, a pre-launch
  // command fails or a components library cannot be read; the solution file
  // stays open then (see GetSolutionFile).
  bool Open(const wxString& path);
  // True at once when a loaded solution is open from the same file.
  bool OpenIfDifferent(const wxString& path);
  // Closes the open solution, if any; the main window hears that none is
  // open (as it hears of every open, read or not).
  void Close();

  // The open solution, null when none.
  CSolutionFile* GetSolutionFile() const { return m_pSolutionFile; }

  // The browser pane told after every open and close (not owned); setting
  // it rebuilds its tree at once. Null withdraws it.
  void SetSolutionWindow(CSolutionWindow* window);
  CSolutionWindow* GetSolutionWindow() const { return m_pSolutionWindow; }
  // The browser pane rebuilds its tree, when there is one.
  void UpdateSolutionWindow();
  bool IsExporting() const { return m_exporting; }
  // A solution file is open and was read.
  bool IsReady() const { return m_pSolutionFile != nullptr && m_pSolutionFile->IsLoaded(); }

  // Library locks: a read handle on each templates library file, by index.
  void LockGameObjectsLibrary(int index);
  void UnlockGameObjectsLibrary(int index);
  bool IsGameObjectsLibraryLocked(int index) const;
  // The read handle with which the level manager marks the open level file;
  // Close releases it.
  void SetLevelFileLock(platform::files::FileHandle handle) { m_levelFileLock = handle; }
  platform::files::FileHandle GetLevelFileLock() const { return m_levelFileLock; }

  // What a device is told about the content: the solution folder and the
  // content folders. Nothing without a loaded solution.
  void WriteContentPaths(CMemoryStream& stream) const;

  // The exports of the open solution. Each answers whether everything it
  // wrote was written: without an open solution, or when a file, a level or
  // an exporter fails (reported in the log), the answer is false; the other
  // items are still exported.
  //
  // The game-objects data with the libraries saved first, then the level
  // export of every level.
  bool ExportSolution();
  // The game-objects data without saving the libraries.
  bool ExportGameObjectsLibrary();
  // Relinks the templates, saves every templates library when asked, then
  // writes every export file and the locations file. A call made while one
  // runs returns false at once.
  bool ExportGameObjectsData(bool saveLibraries);
  // Generates the game headers into the temporary headers folder and copies
  // the changed ones into the headers folder.
  bool ExportTemplateHeaders();
  // One export kind for every level of the solution, each level loaded in
  // turn (the last one stays loaded).
  bool ExportLevels();
  bool ExportCollisions();
  bool ExportNavMeshes();
  bool ExportDynamicOcclusion();
  bool ExportBatches();

 private:
  bool RunPreLaunchEvents();
  // False, with an error naming what, when no loaded solution is open.
  bool CheckExportable(const char* what) const;
  // Loads every level of the solution in turn and runs the export on it;
  // message (with "%s" for the level path) is logged first when given.
  bool ExportEachLevel(const char* message, bool (*exportLevel)());

  platform::files::FileHandle m_levelFileLock;
  bool m_exporting;
  CSolutionFile* m_pSolutionFile;
  CSolutionWindow* m_pSolutionWindow = nullptr;
  std::vector<platform::files::FileHandle> m_libraryLocks;
};
