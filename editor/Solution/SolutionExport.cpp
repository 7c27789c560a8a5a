// The solution-wide exports: the game-objects library files and the locations
// table, the generated game headers with the copy of the changed ones into the
// headers folder, and the level-by-level exports.
#include <cstring>
#include <string>
#include <vector>

#include <wx/dir.h>
#include <wx/filename.h>

#include "Components/CodeGenerators.h"
#include "DynamicOcclusionBuilder/DynamicOcclusionBuilder.h"
#include "GameObjects/GameObjectsManager.h"
#include "GameObjects/TemplatesLibrary.h"
#include "LevelManager/LevelManager.h"
#include "LogManager/LogManager.h"
#include "NavMeshManager/NavMeshManager.h"
#include "Orvane/EditorFileSystem.h"
#include "Solution/HeadersFolderSink.h"
#include "Solution/Solution.h"
#include "Utils/Utils.h"
#include "platform/files.h"

namespace {

// Clears the exporting flag however the export ends.
class CExportingScope {
 public:
  // Sets the flag at once, so a caller has to test it before making the scope. The destructor
  // clears it whatever it was before, and a nested scope on the same flag would therefore end the
  // outer one early.
  explicit CExportingScope(bool& flag) : m_flag(flag) { m_flag = true; }
  ~CExportingScope() { m_flag = false; }
  CExportingScope(const CExportingScope&) = delete;
  CExportingScope& operator=(const CExportingScope&) = delete;

 private:
  // A reference, so the flag has to outlive the scope.
  bool& m_flag;
};

// The wrappers take no arguments because ExportEachLevel accepts a plain function pointer. They
// look up their manager when called and work on the level that was loaded just before; a missing
// level manager counts as a failed export.
bool ExportLevelOfManager() {
  CLevelManager* levels = CLevelManager::GetSingleton();
  return levels != nullptr && levels->ExportLevel();
}
bool ExportCollisionsOfManager() {
  CLevelManager* levels = CLevelManager::GetSingleton();
  return levels != nullptr && levels->ExportCollisions();
}
bool ExportBatchesOfManager() {
  CLevelManager* levels = CLevelManager::GetSingleton();
  return levels != nullptr && levels->ExportBatchStreaming();
}
bool BuildNavMeshOfLevel() { return CNavMeshManager::GetInstance()->BuildNavMesh(); }
bool ExportDynamicOcclusionOfLevel() { return CDynamicOcclusionBuilder::GetInstance()->ExportDynamicOcclusion(); }

}  // namespace

// ---------------------------------------------------------------------------
// HeadersFolderSink

HeadersFolderSink::HeadersFolderSink(const wxString& destination)
    : m_destination(destination), m_capacity(kInitialCapacity), m_failed(false) {
  // Both buffers are kept for the whole traversal and reused from file to file; Grow enlarges them
  // only for a file longer than any before it.
  m_newFile.resize(m_capacity);
  m_oldFile.resize(m_capacity);
}

// Copies one generated header to the destination, but only when its bytes differ, so an unchanged
// header keeps its modification time. Failures are remembered in m_failed and the walk goes on, so
// one bad file does not hold back the others; the caller asks HasFailed afterwards.
wxDirTraverseResult HeadersFolderSink::OnFile(const wxString& path) {
  using namespace platform::files;
  // Only the file name is kept, so the destination is flat: "tmp/ui/Menu.h" is written to
  // "<destination>/Menu.h".
  const wxString target = m_destination + "/" + wxFileName(path).GetFullName();
  const std::string targetPath = SystemFilePath(target);

  // A source that cannot be read has no length to compare: it is skipped.
  const FileHandle source = OpenFile(SystemFilePath(path), kOpenRead);
  // A source that did not open gets length -1, which sends it down the same error path as a short
  // read.
  const int64_t length = source == kInvalidFile ? -1 : GetFileSize(source);
  bool read = length >= 0;
  if (read) {
    Grow(static_cast<size_t>(length));
    read = ReadFileAt(source, m_newFile.data(), static_cast<size_t>(length), 0) == length;
  }
  if (source != kInvalidFile) CloseFile(source);
  if (!read) {
    EditorLogError("Export: Cannot read file \"" + path + "\"");
    m_failed = true;
    return wxDIR_CONTINUE;
  }

  // Whole bytes are compared: a header holding a zero byte still counts as
  // changed when anything after it differs.
  bool changed = true;
  const FileHandle existing = OpenFile(targetPath, kOpenRead);
  if (existing != kInvalidFile) {
    // Differing lengths settle the matter without reading: 120 new bytes against 118 old ones
    // leave changed true. Equal lengths also mean that m_oldFile, grown together with m_newFile,
    // has room for the old content.
    if (GetFileSize(existing) == length) {
      changed = ReadFileAt(existing, m_oldFile.data(), static_cast<size_t>(length), 0) != length ||
                std::memcmp(m_oldFile.data(), m_newFile.data(), static_cast<size_t>(length)) != 0;
    }
    CloseFile(existing);
  }
  if (!changed) return wxDIR_CONTINUE;
  if (!ReplaceFile(targetPath, m_newFile.data(), static_cast<size_t>(length))) {
    EditorLogError("Export: Cannot write in file \"" + target + "\"");
    m_failed = true;
  }
  return wxDIR_CONTINUE;
}

// Going on here makes the traversal enter subfolders too.
wxDirTraverseResult HeadersFolderSink::OnDir(const wxString&) { return wxDIR_CONTINUE; }

// Keeps the two buffers at one common size and never shrinks them. With a capacity of 1000, a
// length of 900 changes nothing and 1500 resizes both to 1500.
void HeadersFolderSink::Grow(size_t length) {
  if (length <= m_capacity) return;
  m_capacity = length;
  m_newFile.resize(m_capacity);
  m_oldFile.resize(m_capacity);
}

// ---------------------------------------------------------------------------
// Game-objects data and headers

bool CSolution::CheckExportable(const char* what) const {
  if (m_pSolutionFile != nullptr && m_pSolutionFile->IsLoaded()) return true;
  EditorLogError(wxString::Format("Cannot export %s: no solution is open.", what));
  return false;
}

bool CSolution::ExportGameObjectsLibrary() {
  // ExportGameObjectsData makes the same check, but testing here as well keeps the start message
  // out of the log when nothing is open.
  if (!CheckExportable("the game objects library")) return false;
  EditorLogMessage("*** Export Game Objects Library ...");
  return ExportGameObjectsData(false);
}

bool CSolution::ExportGameObjectsData(bool saveLibraries) {
  if (!CheckExportable("the game objects data")) return false;
  // An export started while another is running fails here without a message. The flag covers this
  // method only, so it is down again by the time ExportSolution goes on to the levels.
  if (m_exporting) return false;
  CExportingScope exporting(m_exporting);
  CGameObjectsManager* objects = CGameObjectsManager::GetSingleton();
  if (objects == nullptr) {
    EditorLogError("Cannot export the game objects data: there is no game-objects manager.");
    return false;
  }
  bool succeeded = true;
  objects->LinkTemplates();

  if (saveLibraries) {
    // The save state has to be put back to ESS_NONE by hand after the loop; a return added inside
    // the loop would leave it at ESS_TEMPLATES.
    objects->SetSaveState(ESS_TEMPLATES);
    const int libraryCount = static_cast<int>(m_pSolutionFile->GetGameObjectLibraries().size());
    for (int i = 0; i < libraryCount; ++i) {
      // A library nothing changed since it was read or saved would only be
      // written again in the editor's own form.
      if (AreObjectTemplatesAsRead(*objects, i)) continue;
      UnlockGameObjectsLibrary(i);
      // The call stands before "&& succeeded" here and in the steps below, so an earlier failure
      // does not skip it. Swapping the operands would stop all later saves after the first one
      // that fails.
      succeeded = objects->SaveObjectTemplates(i) && succeeded;
      // The library is locked again whether or not the save worked.
      LockGameObjectsLibrary(i);
    }
    objects->SetSaveState(ESS_NONE);
  }

  const int exportCount = static_cast<int>(m_pSolutionFile->GetExportFiles().size());
  for (int j = 0; j < exportCount; ++j) succeeded = objects->ExportGameObjectsLibrary(j) && succeeded;

  const wxString& locations = m_pSolutionFile->GetLevelsExport();
  // An empty name is tested first because it is only worth a warning and leaves the result alone;
  // a path that leaves the solution folder makes the export fail.
  if (locations.empty()) {
    EditorLogWarning("Export: the solution names no locations file; none is written.");
  } else if (!IsSafeRelativePath(locations)) {
    EditorLogError("Export: the locations file \"" + locations + "\" does not lie inside the solution folder");
    succeeded = false;
  } else {
    succeeded = objects->ExportLocations(m_pSolutionFile->GetFullPathOf(locations)) && succeeded;
  }
  return succeeded;
}

bool CSolution::ExportTemplateHeaders() {
  if (!CheckExportable("the template headers")) return false;
  EditorLogMessage("*** Export Game Objects Template Headers ...");
  CGameObjectsManager* objects = CGameObjectsManager::GetSingleton();
  if (objects == nullptr) {
    EditorLogError("Cannot export the template headers: there is no game-objects manager.");
    return false;
  }
  // An empty folder name would make the solution folder itself the
  // temporary folder or the destination, and every file under it would be
  // compared and copied.
  const wxString& temporaryName = m_pSolutionFile->GetHeadersTmpDirectory();
  const wxString& destinationName = m_pSolutionFile->GetHeadersPath();
  // Both names are checked before any folder or file is created, so a refused name leaves the disk
  // untouched.
  for (const wxString* name : {&temporaryName, &destinationName}) {
    if (!IsSafeRelativePath(*name)) {
      EditorLogError("Export: the headers folder \"" + *name +
                     "\" is empty or does not lie inside the solution folder; no header is exported.");
      return false;
    }
  }
  const wxString temporary = m_pSolutionFile->GetFullPathOf(temporaryName);
  const wxString destination = m_pSolutionFile->GetFullPathOf(destinationName);
  const std::string temporaryPath = SystemFilePath(temporary);
  // The result of the creation is not tested here; if the folder is still absent, the Exists test
  // before the traversal reports it and the export fails.
  if (!platform::files::IsDirectory(temporaryPath)) platform::files::MakeDirectory(temporaryPath);

  using namespace platform::files;
  const std::vector<wxString>& headerFiles = m_pSolutionFile->GetHeaderFiles();
  // Every accepted header is created, or cut to zero length, before the first one is generated, so
  // none still holds text from an earlier export.
  for (const wxString& name : headerFiles) {
    if (!IsSafeRelativePath(name)) continue;  // refused by the header export
    const FileHandle file =
        OpenFile(SystemFilePath(temporary + "/" + name), kOpenWrite | kOpenCreate | kOpenTruncate);
    if (file != kInvalidFile) CloseFile(file);
  }
  bool succeeded = true;
  // The generator is given the index into the header list, so the loop also passes the entries
  // skipped above and keeps the numbering intact.
  for (int j = 0; j < static_cast<int>(headerFiles.size()); ++j)
    succeeded = objects->ExportTemplatesHeader(temporary, j) && succeeded;

  wxDir folder;
  if (wxDir::Exists(wxString::FromUTF8(temporaryPath)) && folder.Open(wxString::FromUTF8(temporaryPath))) {
    HeadersFolderSink sink(wxString::FromUTF8(SystemFilePath(destination)));
    // An empty file pattern matches every file, so whatever lies in the temporary folder is
    // compared and copied, not just the headers listed in the solution.
    folder.Traverse(sink, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
    succeeded = !sink.HasFailed() && succeeded;
  } else {
    EditorLogError("Export: Cannot open the headers folder \"" + temporary + "\"");
    succeeded = false;
  }
  return succeeded;
}

// ---------------------------------------------------------------------------
// Level by level

bool CSolution::ExportEachLevel(const char* message, bool (*exportLevel)()) {
  CLevelManager* levels = CLevelManager::GetSingleton();
  if (levels == nullptr) {
    EditorLogError("Cannot export the levels: there is no level manager.");
    return false;
  }
  // Loading a level may open the solution it names instead of this one: the
  // walk keeps its own copy of the list and of the folder.
  const std::vector<SSolutionLevel> solutionLevels = m_pSolutionFile->GetLevels();
  const std::string folder = SystemFilePath(m_pSolutionFile->GetSolutionFolder());
  bool succeeded = true;
  for (const SSolutionLevel& level : solutionLevels) {
    const wxString path = level.location + "\\" + level.name + ".lv";
    if (message != nullptr) EditorLogMessage(wxString::Format(message, path));
    // The level path is passed on without the solution folder, so a relative one is resolved
    // against the working directory. Setting that before each load keeps a level that moved it
    // from misleading the next.
    GetEditorFileSystem()->changeWorkingDirectoryTo(folder.c_str());
    levels->SetLevelPath(wxString::FromUTF8(SystemFilePath(path)));
    // A level that does not load is not exported: an empty level would
    // replace the game's good files.
    if (!levels->Load(true)) {
      EditorLogError("Export: the level " + path + " could not be loaded; it is not exported.");
      succeeded = false;
      continue;
    }
    succeeded = exportLevel() && succeeded;
  }
  return succeeded;
}

bool CSolution::ExportLevels() {
  // The && matters here and in the methods below: ExportEachLevel reads m_pSolutionFile, so it may
  // run only after the check has passed.
  return CheckExportable("the levels") && ExportEachLevel("*** Export Level %s ...", ExportLevelOfManager);
}

bool CSolution::ExportCollisions() {
  return CheckExportable("the collisions") &&
         ExportEachLevel("*** Export CollisionStatic for Level %s ...", ExportCollisionsOfManager);
}

bool CSolution::ExportNavMeshes() {
  return CheckExportable("the navigation meshes") &&
         ExportEachLevel("*** Export NavMesh for Level %s ...", BuildNavMeshOfLevel);
}

bool CSolution::ExportDynamicOcclusion() {
  return CheckExportable("the dynamic occlusion") &&
         ExportEachLevel("*** Export Dynamic Occlusion for Level %s ...", ExportDynamicOcclusionOfLevel);
}

bool CSolution::ExportBatches() {
  return CheckExportable("the batch streaming data") &&
         ExportEachLevel("*** Export Batch for Level %s ...", ExportBatchesOfManager);
}

bool CSolution::ExportSolution() {
  if (!CheckExportable("the solution")) return false;
  // The result is stored rather than tested, so the levels are exported even when the game-objects
  // data failed; the whole succeeds only when both parts do.
  const bool data = ExportGameObjectsData(true);
  return ExportEachLevel(nullptr, ExportLevelOfManager) && data;
}
