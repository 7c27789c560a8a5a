// The solution file reader and the open solution: content folders mounted in
// the editor's engine file system, pre-launch commands, the library load, and
// the locks on the templates library files.
#include "Solution/Solution.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>

#include <pugixml.hpp>
#include <wx/dir.h>

#include "EffectsWindow/EffectsProjectPanel.h"
#include "EffectsWindow/EffectsWindow.h"
#include "GameObjects/EnumDefinition.h"
#include "GameObjects/GameObjectsManager.h"
#include "GameObjects/TemplatesLibrary.h"
#include "IO/MemoryStream.h"
#include "LevelManager/BuiltinObjects/BuiltinObject.h"
#include "LevelManager/LevelManager.h"
#include "LogManager/LogManager.h"
#include "MainWindow/MainWindowServices.h"
#include "Orvane/CustomColladaFactory.h"
#include "Orvane/EditorFileSystem.h"
#include "commonExtend/CDescriptorHandlers.h"
#include "commonExtend/CMaterialParams.h"
#include "commonExtend/CRTMgr.h"
#include "commonExtend/CXMLCompositorSet.h"
#include "Solution/SolutionWindow.h"
#include "Utils/Utils.h"
#include "cpputils/CParamSetFile.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/process.h"
#include "tbx/core/assert.h"

namespace {

// Reads a solution's XML into a CSolutionFile and makes it the editor's one open solution.
// CSolutionFile parses first, then mounts the content folders, sets up post-processing and opens
// the effects project; Unload takes the folders out again. CSolution::Open closes the previous
// solution, builds the new file object, passes its level, location and user names to the
// game-objects manager as enumerations, runs the pre-launch commands, and then loads and locks the
// libraries. The order matters: relative names are resolved against the solution's folder, and
// later steps use what earlier ones mounted or wrote.
CSolution* sSolution = nullptr;

// The effects project a solution names opens in the effects editor when that
// window exists. A project changed there since it was opened or saved is
// offered for saving first; Cancel keeps it and leaves the named one closed.
void OpenEffectsProjectOfSolution(const wxString& path) {
  CEffectsWindow* window = CEffectsWindow::GetSingleton();
  // Without the effects window there is nothing to open the project in, and the solution loads on
  // without it.
  if (window == nullptr || window->GetProjectPanel() == nullptr) return;
  if (window->HasUnsavedChanges()) {
    platform::dialogs::MessageBoxRequest request;
    request.caption = "Warning";
    request.text =
        "Effects file has changed. Do you want to save changes before opening " + path.utf8_string() + "?";
    request.icon = platform::dialogs::Icon::Warning;
    request.buttons = platform::dialogs::Buttons::YesNoCancel;
    request.defaultAnswer = platform::dialogs::Answer::Cancel;
    const platform::dialogs::Answer answer = platform::dialogs::ShowMessageBox(request);
    if (answer == platform::dialogs::Answer::Cancel) {
      EditorLogWarning("The solution's effects project " + path +
                       " was not opened: the open one has changes.");
      return;
    }
    // The answer No skips this block and goes on to the opening below, without saving the changes.
    if (answer == platform::dialogs::Answer::Yes) {
      window->GetProjectPanel()->SaveProject();
      // Save As cancelled, or the file could not be written: the changes stay.
      if (window->HasUnsavedChanges()) return;
    }
  }
  window->GetProjectPanel()->OpenProjectFile(path.utf8_string());
}

// pugixml answers "" for a missing attribute and even for a missing node, so callers can pass the
// result of a failed child() and get an empty text.
wxString Text(const pugi::xml_node& node, const char* attribute) {
  return wxString::FromUTF8(node.attribute(attribute).value());
}

// For settings compared with a fixed word, so that "True" and "TRUE" count as "true".
wxString LowerText(const pugi::xml_node& node, const char* attribute) {
  return Text(node, attribute).Lower();
}

// The leading decimal integer of a text (blanks and a sign allowed before the
// digits); false when it starts with no number. Values past 32 bits are held
// at the nearest bound.
bool ReadLeadingInt(const wxString& text, int32_t& value) {
  const std::string bytes = text.utf8_string();
  const char* start = bytes.c_str();
  char* end = nullptr;
  errno = 0;
  // Parsed in 64 bits so that a value past 32 bits can be seen and held: "3000000000" gives
  // 2147483647, and "12abc" gives 12.
  const long long number = std::strtoll(start, &end, 10);
  // No digits were consumed, as with "" or "abc"; the caller's value is left untouched, which
  // LeadingIntOr relies on.
  if (end == start) return false;
  value = number > INT32_MAX ? INT32_MAX : number < INT32_MIN ? INT32_MIN : static_cast<int32_t>(number);
  return true;
}

int32_t LeadingIntOr(const wxString& text, int32_t fallback) {
  int32_t value = fallback;
  // The result can be ignored: on failure the value still holds the fallback.
  ReadLeadingInt(text, value);
  return value;
}

// Adds or removes each sub-folder of a content folder, at every depth, except
// those whose names begin with ".".
class ContentFolderSink : public wxDirTraverser {
 public:
  explicit ContentFolderSink(bool adding) : m_adding(adding) {}

  // The base class declares OnFile pure, so it must exist even though the walk asks for folders
  // only.
  wxDirTraverseResult OnFile(const wxString&) override { return wxDIR_CONTINUE; }
  wxDirTraverseResult OnDir(const wxString& folder) override {
    if (wxFileName(folder).GetFullName().StartsWith(".")) return wxDIR_CONTINUE;
    CEditorFileSystem* fileSystem = GetEditorFileSystem();
    const std::string path = SystemFilePath(folder);
    if (m_adding)
      fileSystem->AddCustomFolder(path.c_str(), false);
    else
      fileSystem->removeFileArchive(path.c_str());
    return wxDIR_CONTINUE;
  }

 private:
  bool m_adding;
};

// Handles what lies below the folder, not the folder itself, which AddContentDirectory and
// RemoveContentDirectory deal with on their own.
void WalkSubFolders(const wxString& folder, bool adding) {
  const wxString path = wxString::FromUTF8(SystemFilePath(folder));
  // Tested first because constructing a wxDir on a missing folder makes the toolkit log an error.
  if (!wxDir::Exists(path)) return;
  wxDir dir(path);
  if (!dir.IsOpened() || (!dir.HasFiles() && !dir.HasSubDirs())) return;
  ContentFolderSink sink(adding);
  dir.Traverse(sink, wxEmptyString, wxDIR_DIRS);
}

// Engine working directory changes that a missing folder refuses; the empty
// directory of a fresh file system is put back as it was. The process goes
// back to its own working directory either way: with the engine's folder
// gone or never set, it would stay in the last content folder visited.
void RestoreWorkingDirectory(CEditorFileSystem* fileSystem, const std::string& folder,
                             const std::string& processFolder) {
  if (folder.empty())
    fileSystem->orvane::io::CTbxFileSystem::changeWorkingDirectoryTo("");
  else
    fileSystem->changeWorkingDirectoryTo(folder.c_str());
  // An empty text means the process folder was not known, so there is nothing to go back to.
  if (!processFolder.empty()) platform::files::SetCurrentDirectory(processFolder);
}

void NotifySolutionChanged(bool loaded) {
  // The main window services may not exist; the change then goes unannounced.
  if (CMainWindowServices* mainWindow = CMainWindowServices::GetInstance())
    mainWindow->OnSolutionChanged(loaded);
}

}  // namespace

// ---------------------------------------------------------------------------
// CSolutionFile

CSolutionFile::CSolutionFile(const wxString& path)
    : m_loaded(false), m_noCollision(false), m_checkReduplicateFilename(false) {
  // A constructor cannot answer, so the outcome is kept for IsLoaded, which CSolution::Open tests
  // right after creating the object.
  m_loaded = Load(path);
}

CSolutionFile::~CSolutionFile() {
  // The entries are owned through raw pointers. Unload deletes them too but empties the list, so
  // they are not deleted twice here.
  for (SGameObjectsLibraryEntry* entry : m_gameObjectsLibraries) delete entry;
}

// Names in the solution file are relative to its own folder; this makes them full, so they do not
// depend on the current working directory.
wxString CSolutionFile::GetFullPathOf(const wxString& relative) const {
  return wxString::FromUTF8(SystemFilePath(GetSolutionFolder() + "\\" + relative));
}

bool CSolutionFile::Load(const wxString& path) {
  // An empty path fails without a log line of its own.
  if (path.empty()) return false;
  Assign(wxString::FromUTF8(SystemFilePath(path)));
  // Makes the path absolute before the working directory changes below, since GetFullPathOf builds
  // on it. OpenIfDifferent normalizes with the same flags so that the two paths compare equal.
  Normalize(wxPATH_NORM_ENV_VARS | wxPATH_NORM_DOTS | wxPATH_NORM_TILDE | wxPATH_NORM_ABSOLUTE |
            wxPATH_NORM_LONG | wxPATH_NORM_SHORTCUT);

  pugi::xml_document document;
  const pugi::xml_parse_result result =
      document.load_file(GetFullPath().utf8_string().c_str(), pugi::parse_default, pugi::encoding_auto);
  if (!result) {
    EditorLogError("LOAD : CANNOT OPEN FILE " + GetFullPath() + " !!! " +
                   wxString::FromUTF8(result.description()));
    return false;
  }
  // Only fills the members, except for the bullet materials, which are read at once. Mounting
  // follows when the whole file is known.
  LoadXml(document);

  CEditorFileSystem* fileSystem = GetEditorFileSystem();
  // Both directories are noted before the loop moves them, and RestoreWorkingDirectory puts them
  // back after the last use of a relative name.
  const std::string workingDirectory = fileSystem->getWorkingDirectory();
  const std::string processDirectory = platform::files::GetCurrentDirectory();
  for (const SContentDirectory& content : m_contentDirectories) {
    const wxString folder = GetFullPathOf(content.path);
    fileSystem->changeWorkingDirectoryTo(folder.utf8_string().c_str());
    AddContentDirectory(folder, content.includeSubDirs);
  }
  // With either name missing, post-processing is passed over without a warning; a missing sequence
  // or cfcfg is reported by SetUpPostProcess itself.
  if (!m_define.empty() && !m_params.empty()) {
    // The post-process files are named relative to the solution folder.
    fileSystem->changeWorkingDirectoryTo(GetSolutionFolder().utf8_string().c_str());
    SetUpPostProcess();
  }
  RestoreWorkingDirectory(fileSystem, workingDirectory, processDirectory);
  // Opened once the content folders are mounted: its textures come from them.
  if (!m_effectsLibrary.empty()) OpenEffectsProjectOfSolution(GetFullPathOf(m_effectsLibrary));
  return true;
}

// Tests the names, the engine objects and the files before the first init call, so a set-up that
// cannot be completed leaves the engine objects as they were.
void CSolutionFile::SetUpPostProcess() {
  const wxString skipped = "Post-process set-up skipped for " + GetFullPath() + ": ";
  if (m_sequence.empty() || m_cfcfg.empty()) {
    EditorLogWarning(skipped + "the post_process element names no " + (m_sequence.empty() ? "sequence" : "cfcfg") +
                     " file.");
    return;
  }
  CCustomColladaFactory* factory = CCustomColladaFactory::getSingleton();
  comext::CMaterialParams* materialParams = comext::CMaterialParams::getSingleton();
  comext::CRTMgr* renderTargets = comext::CRTMgr::getSingleton();
  comext::CXMLCompositorSet* compositors = comext::CXMLCompositorSet::getSingleton();
  // All four exist only while the engine runs; one missing is enough to skip the set-up with a
  // warning.
  if (!factory || !materialParams || !renderTargets || !compositors) {
    EditorLogWarning(skipped + "the engine is not running.");
    return;
  }
  CEditorFileSystem* fileSystem = GetEditorFileSystem();
  // Logs and answers null on failure, leaving the decision to the caller.
  const auto open = [&](const wxString& name) {
    orvane::io::IReadFilePtr file = fileSystem->createAndOpenFile(SystemFilePath(name).c_str());
    if (!file) EditorLogError(skipped + "\"" + name + "\" cannot be opened.");
    return file;
  };
  const orvane::io::IReadFilePtr settings = open(m_cfcfg);
  const orvane::io::IReadFilePtr params = open(m_params);
  const orvane::io::IReadFilePtr define = open(m_define);
  // Tested after all three were tried, so one load logs every file that cannot be opened.
  if (!settings || !params || !define) return;
  orvane::video::IVideoDriver* driver = renderTargets->getDriver();
  factory->init(settings);
  // The handler arrays are passed without a count and end in a null entry, which has to stay last
  // when a handler is added.
  cpputils::IParamHandlerDelegate* targetHandlers[] = {renderTargets, nullptr};
  comext::IMaterialSetterDelegate* setters[] = {compositors, nullptr};
  materialParams->init(driver, params, nullptr, nullptr, renderTargets, targetHandlers, setters);
  comext::CParamHandler_MTL_Register materials(driver, factory);
  cpputils::IParamHandlerDelegate* passHandlers[] = {renderTargets, &materials, nullptr};
  // The compositors are switched on only when their definition was read successfully.
  if (compositors->init(define, renderTargets, factory, passHandlers)) compositors->enable();
}

// Names are matched with their case and unknown elements are ignored. When an element appears
// twice, the later one wins.
void CSolutionFile::ReadPostProcess(const pugi::xml_node& node) {
  for (pugi::xml_node child : node.children()) {
    const std::string name = child.name();
    const wxString value = Text(child, "name");
    if (name == "define")
      m_define = value;
    else if (name == "sequence")
      m_sequence = value;
    else if (name == "params")
      m_params = value;
    else if (name == "rtcfg")
      m_rtcfg = value;
    else if (name == "cfcfg")
      m_cfcfg = value;
  }
}

void CSolutionFile::LoadXml(const pugi::xml_node& document) {
  const pugi::xml_node solution = document.child("solution");
  if (!solution) {
    EditorLogError("LOAD SOLUTION: <solution> tag not found");
    return;
  }

  if (pugi::xml_node content = solution.child("content")) {
    m_checkReduplicateFilename = LowerText(content, "checkReduplicateFilename") == "true";
    // The two flags have opposite defaults. Sub-folders are included unless the text is "false",
    // so a missing attribute means yes, while checkReduplicateFilename has to say "true".
    for (pugi::xml_node folder : content.children("contentDirectory"))
      m_contentDirectories.push_back({Text(folder, "path"), LowerText(folder, "includeSubDirs") != "false"});
  }

  if (pugi::xml_node levels = solution.child("levels")) {
    m_levelsExport = Text(levels, "export");
    m_levelsParams = Text(levels, "params");
    // Compared as the whole text with its case: "nocol" sets the flag, but "NOCOL" or "nocol fast"
    // does not.
    m_noCollision = m_levelsParams == "nocol";
    m_exportLvcPath = Text(levels, "export_lvc_path");
    for (pugi::xml_node level : levels.children("level"))
      m_levels.push_back(
          {Text(level, "location"), Text(level, "name"), LeadingIntOr(Text(level, "base_id"), 0)});
  }

  if (pugi::xml_node libraries = solution.child("components_lib")) {
    for (pugi::xml_node library : libraries.children("components_library"))
      m_componentsLibraries.push_back({Text(library, "name"), Text(library, "export")});
  }
  // The older element is read in addition to components_lib, so libraries from both end up in the
  // list, in that order.
  if (pugi::xml_node library = solution.child("components_library")) {
    EditorLogWarning("components_library should move to components_lib.");
    m_componentsLibraries.push_back({Text(library, "name"), Text(library, "export")});
  }

  if (pugi::xml_node events = solution.child("pre_launch_events")) {
    // Kept in file order, which is the order RunPreLaunchEvents runs them in.
    for (pugi::xml_node event : events.children("event"))
      m_preLaunchEvents.push_back({Text(event, "command"), Text(event, "params")});
  }

  // A batch run draws nothing: the post-process set-up is not read at all.
  if (pugi::xml_node postProcess = solution.child("post_process");
      postProcess && !IBuiltinObject::IsBatchRun())
    ReadPostProcess(postProcess);

  if (pugi::xml_node libraries = solution.child("game_objects_lib")) {
    m_headersPath = Text(libraries, "headersPath");
    for (pugi::xml_node library : libraries.children("game_objects_library"))
      AddGameObjectsLibrary(Text(library, "name"), Text(library, "export"), Text(library, "header"));
  } else if (pugi::xml_node library = solution.child("game_objects_library")) {
    // Read only when there is no game_objects_lib, unlike the components above, where both forms
    // add up. The headers path stays empty in this form.
    AddGameObjectsLibrary(Text(library, "name"), Text(library, "export"), Text(library, "header"));
  }

  for (pugi::xml_node library : solution.children("scripting_library"))
    m_scriptingLibraries.push_back(Text(library, "name"));
  // Each of these elements is optional; a missing one leaves an empty text, which Load tests for
  // the effects library.
  m_scriptingApi = Text(solution.child("scripting_api"), "name");
  m_effectsLibrary = Text(solution.child("effects_library"), "name");
  m_soundsLibrary = Text(solution.child("sounds_library"), "name");
  m_levelTmpDirectory = Text(solution.child("level_tmp_directory"), "name");
  m_golTmpDirectory = Text(solution.child("gol_tmp_directory"), "name");
  m_headersTmpDirectory = Text(solution.child("headers_tmp_directory"), "name");

  if (pugi::xml_node users = solution.child("users")) {
    // "NONE" takes position 0 and the named users follow from 1. Without a users element the list
    // stays empty, with no "NONE" either.
    m_users.push_back("NONE");
    for (pugi::xml_node user : users.children("user")) m_users.push_back(Text(user, "name"));
  }

  const auto readLaunchers = [&](const char* listName, const char* itemName,
                                 std::vector<SEmulatorInfo>& out) {
    for (pugi::xml_node item : solution.child(listName).children()) {
      // Comments and text are child nodes too, hence the type test. Item names match in any case,
      // while the list's own name must be exact.
      if (item.type() != pugi::node_element || !wxString::FromUTF8(item.name()).IsSameAs(itemName, false))
        continue;
      out.push_back({Text(item, "name"), Text(item, "file"), Text(item, "params")});
    }
  };
  readLaunchers("emulators", "emulator", m_emulators);
  readLaunchers("simulators", "simulator", m_simulators);

  if (pugi::xml_node vrel = solution.child("vrel")) {
    if (pugi::xml_node lod = vrel.child("lod")) {
      // The current value is the fallback, so a missing or unreadable attribute keeps the default.
      m_lodSettings.level = LeadingIntOr(Text(lod, "level"), m_lodSettings.level);
      m_lodSettings.scale = LeadingIntOr(Text(lod, "scale"), m_lodSettings.scale);
      for (pugi::xml_node item : lod.children()) {
        if (item.type() != pugi::node_element ||
            !wxString::FromUTF8(item.name()).IsSameAs("range_hysteresis", false))
          continue;
        // A value that is not a number counts as 0.
        m_lodSettings.ranges.push_back(static_cast<float>(LeadingIntOr(Text(item, "range"), 0)));
        // One value goes to each list for every element, which keeps ranges and hysteresis equally
        // long and paired by position.
        m_lodSettings.hysteresis.push_back(static_cast<float>(LeadingIntOr(Text(item, "hysteresis"), 0)));
      }
    }
    // Runs before the content folders are mounted, so the file is opened by its full path. A
    // missing element gives an empty name, which is turned away at once.
    LoadBulletMaterials(Text(vrel.child("bullet_materials"), "file"));
  }
}

void CSolutionFile::AddGameObjectsLibrary(const wxString& name, const wxString& exportFile,
                                          const wxString& header) {
  // Answers the position of the text, adding it when new, so libraries that share a file share an
  // index. Exports "a", "b", "a" give 0, 1, 0 and leave two names in the list.
  const auto positionOf = [](std::vector<wxString>& list, const wxString& text) {
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i] == text) return static_cast<int>(i);
    list.push_back(text);
    return static_cast<int>(list.size() - 1);
  };
  SGameObjectsLibraryEntry* entry = new SGameObjectsLibraryEntry;
  entry->name = name;
  // Taken before the entry is added, so it equals the entry's position in the list.
  entry->index = static_cast<int>(m_gameObjectsLibraries.size());
  entry->exportIndex = positionOf(m_exportFiles, exportFile);
  entry->headerIndex = positionOf(m_headerFiles, header);
  m_gameObjectsLibraries.push_back(entry);
}

void CSolutionFile::AddContentDirectory(const wxString& folder, bool includeSubDirs) {
  GetEditorFileSystem()->AddCustomFolder(SystemFilePath(folder).c_str(), true);
  if (includeSubDirs) WalkSubFolders(folder, true);
}

void CSolutionFile::RemoveContentDirectory(const wxString& folder, bool includeSubDirs) {
  GetEditorFileSystem()->removeFileArchive(SystemFilePath(folder).c_str());
  if (includeSubDirs) WalkSubFolders(folder, false);
}

namespace {

// One colour component of a bullet material: truncated toward zero, low 8
// bits kept. False for a value no integer can hold.
bool BulletColourByte(float value, uint32_t& byte) {
  // Converting a float that is not finite or lies outside the 32-bit range to an integer is
  // undefined in C++, so such values are refused first. The limit is 2 to the power of 31.
  if (!std::isfinite(value) || std::fabs(value) >= 2147483648.0f) return false;
  // For example, 300.7 becomes 300 and then 44, and -1.5 becomes -1 and then 255.
  byte = static_cast<uint32_t>(static_cast<int32_t>(value)) & 0xFFu;
  return true;
}

// The value of the key when it holds a T; nothing is reported otherwise.
template <class T>
bool BulletMaterialValue(const cpputils::CParamMap& params, const char* key, T& value) {
  const FixedString name(key);
  // The type has to match exactly, so a group whose "RGB" is some other type is refused rather
  // than converted.
  if (params.getType(params.find(name)) != cpputils::ParamTypeId<T>::value) return false;
  value = params.valueOr(name, value);
  return true;
}

}  // namespace

bool CSolutionFile::LoadBulletMaterials(const wxString& file) {
  if (file.empty()) return false;
  const wxString path = GetFullPathOf(file);
  const orvane::io::IReadFilePtr read = GetEditorFileSystem()->createAndOpenFile(path.utf8_string().c_str());
  if (!read) {
    EditorLogError("Cannot open the bullet materials " + path + ".");
    return false;
  }
  cpputils::CParamSetFile set;
  set.read(read);
  for (const auto& [groupName, params] : set.getGroups()) {
    // Values outside a group have no name that could serve as the material's name.
    if (groupName == cpputils::CParamSetFile::UNGROUPED) continue;
    orvane::core::vector3df rgb;
    int32_t real = 0;
    uint32_t red = 0, green = 0, blue = 0;
    // Any failed read or component skips this group alone, and the loop goes on with the next.
    if (!BulletMaterialValue(params, "RGB", rgb) || !BulletMaterialValue(params, "real", real) ||
        !BulletColourByte(rgb.X, red) || !BulletColourByte(rgb.Y, green) || !BulletColourByte(rgb.Z, blue)) {
      EditorLogWarning("Bullet material " + wxString::FromUTF8(groupName) + " in " + path +
                       " is skipped: it needs a vector3d \"RGB\" and an int \"real\".");
      continue;
    }
    // The colour packed into one number is the key, red in the low byte: 255, 128, 0 gives 255 +
    // 256 * 128 = 33023. A later group of the same colour replaces the earlier one.
    m_bulletMaterials[red + 256 * green + 65536 * blue] = {wxString::FromUTF8(groupName), real};
  }
  // True means that the file was opened and read; groups may still have been skipped with a
  // warning.
  return true;
}

// Takes out what Load mounted and empties the lists. The destructor does not unmount, so Close
// calls this before deleting the object.
void CSolutionFile::Unload() {
  // Every sub-folder is walked whatever the folder's own setting says:
  // removing a folder that was never added does nothing.
  for (const SContentDirectory& content : m_contentDirectories)
    RemoveContentDirectory(GetFullPathOf(content.path), true);
  m_contentDirectories.clear();
  // Clears the path itself, so it has to come after the loop, where GetFullPathOf still needs the
  // solution folder.
  Clear();
  for (SGameObjectsLibraryEntry* entry : m_gameObjectsLibraries) delete entry;
  m_gameObjectsLibraries.clear();
  m_exportFiles.clear();
  m_headerFiles.clear();
}

wxString CSolutionFile::GetRelativePath() const {
  if (!IsOk()) return wxString();
  // Works on a copy because MakeRelativeTo changes the object it is called on. Without a level
  // manager the full path is answered.
  wxFileName relative(*this);
  if (CLevelManager* levels = CLevelManager::GetSingleton()) relative.MakeRelativeTo(levels->GetLevelPath());
  return relative.GetFullPath();
}

// ---------------------------------------------------------------------------
// CSolution

CSolution::CSolution()
    : m_levelFileLock(platform::files::kInvalidFile), m_exporting(false), m_pSolutionFile(nullptr) {
  // Only one CSolution may exist at a time; GetSingleton hands out this pointer.
  TBX_ASSERT_MSG(sSolution == nullptr, "0 == Singleton");
  sSolution = this;
}

CSolution::~CSolution() {
  // The content stays mounted: the program is ending. The lock handles are
  // given back all the same.
  for (platform::files::FileHandle& lock : m_libraryLocks)
    if (lock != platform::files::kInvalidFile) platform::files::CloseFile(lock);
  if (m_levelFileLock != platform::files::kInvalidFile) platform::files::CloseFile(m_levelFileLock);
  delete m_pSolutionFile;
  TBX_ASSERT_MSG(sSolution != nullptr, "Singleton");
  // Cleared only by the object that is registered, so destroying another one would not take it
  // away.
  if (sSolution == this) sSolution = nullptr;
}

CSolution* CSolution::GetSingleton() { return sSolution; }

bool CSolution::Open(const wxString& path) {
  // The old solution goes before the new one is read, so a failed opening does not leave the
  // previous one open.
  Close();
  GetEditorFileSystem()->RescanCustomFolders();

  m_pSolutionFile = new CSolutionFile(path);
  // The unread file object is kept until the next Close, so a non-null m_pSolutionFile does not
  // mean a loaded solution; other methods ask IsLoaded as well.
  if (!m_pSolutionFile->IsLoaded()) {
    // The reason is in the log already; an unread solution is no success.
    EditorLogError("Cannot open the solution '" + path + "'.");
    NotifySolutionChanged(false);
    UpdateSolutionWindow();
    return false;
  }
  // Sent once the file is read, before the libraries load: a listener cannot count on templates or
  // components here, and Open can still answer false afterwards.
  NotifySolutionChanged(true);
  UpdateSolutionWindow();

  CGameObjectsManager* objects = CGameObjectsManager::GetSingleton();
  if (!objects) {
    EditorLogError("Cannot load the libraries of the solution '" + path +
                   "': there is no game-objects manager.");
    return false;
  }
  // The folder of the built-in components is the manager's business; the
  // solution only hands over its own files.
  const wxString builtinFolder = objects->GetLibraryFiles().builtinFolder;
  objects->Clear();

  const auto addSolutionEnum = [&](const char* name, const std::vector<wxString>& values) {
    CEnumDefinition* definition = new CEnumDefinition(name);
    // The values come from the solution file and are rebuilt at each opening, so they are neither
    // edited nor saved with the libraries.
    definition->AddFlags(ENUM_CANNOT_EDIT | ENUM_DONT_SAVE);
    for (const wxString& value : values) definition->AddValue(value);
    objects->AddEnum(definition);
  };
  std::vector<wxString> levelNames, locations;
  for (const SSolutionLevel& level : m_pSolutionFile->GetLevels()) {
    levelNames.push_back(level.name);
    bool known = false;
    // Each location is listed once, in the order of first use, while level names get one value per
    // level, repeats included.
    for (const wxString& location : locations) known = known || location == level.location;
    if (!known) locations.push_back(level.location);
  }
  addSolutionEnum("SolutionLevels", levelNames);
  addSolutionEnum("SolutionLocations", locations);
  addSolutionEnum("SolutionUsers", m_pSolutionFile->GetUsers());

  // Runs before any library is read, so files that a command writes are picked up by the loads
  // below. On failure Open answers false, but the solution file stays loaded and its content
  // mounted.
  if (!RunPreLaunchEvents()) return false;

  SLibraryFiles files;
  files.solutionFolder = wxString::FromUTF8(SystemFilePath(m_pSolutionFile->GetSolutionFolder()));
  for (const SComponentsLibrary& library : m_pSolutionFile->GetComponentsLibraries())
    files.componentsFiles.push_back(wxString::FromUTF8(SystemFilePath(library.name)));
  for (const SGameObjectsLibraryEntry* library : m_pSolutionFile->GetGameObjectLibraries()) {
    files.templatesFiles.push_back(wxString::FromUTF8(SystemFilePath(library->name)));
    // Added together with the name above, so the two lists match by position. The index points
    // into exportFiles, which may be shorter because libraries can share a file.
    files.exportIndices.push_back(library->exportIndex);
  }
  files.exportFiles = m_pSolutionFile->GetExportFiles();
  files.headerFiles = m_pSolutionFile->GetHeaderFiles();
  files.builtinFolder = builtinFolder;
  objects->SetLibraryFiles(files);
  if (!objects->LoadComponents()) return false;

  objects->ResetTemplateIds();
  const int libraryCount = static_cast<int>(m_pSolutionFile->GetGameObjectLibraries().size());
  // One slot for each library, all empty, so that lock number i belongs to library i.
  m_libraryLocks.assign(libraryCount, platform::files::kInvalidFile);
  for (int i = 0; i < libraryCount; ++i) {
    objects->LoadObjectTemplates(i);
    // Locked only after its templates are loaded, one library at a time.
    LockGameObjectsLibrary(i);
  }
  // Called once, after the last library, when the templates of every library have been loaded.
  objects->FinishTemplatesLoad();

  std::vector<wxString> scriptingFiles;
  for (const wxString& name : m_pSolutionFile->GetScriptingLibraries())
    scriptingFiles.push_back(wxString::FromUTF8(SystemFilePath(name)));
  objects->LoadScriptingLibrary(files.solutionFolder + "/", scriptingFiles);
  // Exports that save the libraries first leave a library nothing changed
  // as it is (a hand-written file keeps its own form).
  NoteObjectTemplatesAsRead(*objects);

  EditorLogMessage("*** Loading Solution " + path + " Done!");
  return true;
}

// Each command is the solution's program file, given the solution folder and
// its own parameters. No shell is involved: the parameters are split at
// blanks (double quotes group) and reach the program as they are.
bool CSolution::RunPreLaunchEvents() {
  const wxString folder = wxString::FromUTF8(SystemFilePath(m_pSolutionFile->GetSolutionFolder()));
  for (const SPreLaunchEvent& event : m_pSolutionFile->GetPreLaunchEvents()) {
    const wxString program = m_pSolutionFile->GetFullPathOf(event.command);
    // Built for the log message only; the program gets the argument list below, not this text.
    const wxString commandLine = program + " " + folder + " " + event.params;
    // The solution folder is always the first argument. Parameters of -v "my file" then add two
    // more: -v and my file.
    std::vector<std::string> arguments{folder.utf8_string()};
    for (const std::string& argument : platform::process::SplitArguments(event.params.utf8_string()))
      arguments.push_back(argument);
    const platform::process::RunResult result = platform::process::Run(program.utf8_string(), arguments);
    if (result.Succeeded()) continue;
    if (!result.error.empty()) EditorLogError(wxString::FromUTF8(result.error));
    // The first failure ends the run, and the commands after it are not started.
    EditorLogWarning("PreLaunchEvent failed: " + commandLine);
    return false;
  }
  return true;
}

// Answers true for the solution already open without reading it again, so a caller that wants
// changes on disk picked up has to call Open.
bool CSolution::OpenIfDifferent(const wxString& path) {
  if (m_pSolutionFile && m_pSolutionFile->IsLoaded()) {
    // The given path gets the same treatment as in CSolutionFile::Load; otherwise a relative and a
    // full spelling of one file would look different and cause a reload.
    wxFileName other(wxString::FromUTF8(SystemFilePath(path)));
    other.Normalize(wxPATH_NORM_ENV_VARS | wxPATH_NORM_DOTS | wxPATH_NORM_TILDE | wxPATH_NORM_ABSOLUTE |
                    wxPATH_NORM_LONG | wxPATH_NORM_SHORTCUT);
    if (m_pSolutionFile->SameAs(other)) return true;
  }
  return Open(path);
}

void CSolution::Close() {
  if (!m_pSolutionFile) {
    // Listeners are told even when nothing was open, so the window and its tree are brought up to
    // date in either case.
    NotifySolutionChanged(false);
    UpdateSolutionWindow();
    return;
  }
  // Handles are given back before the list is cleared, since clearing drops the numbers without
  // closing anything.
  for (int i = 0; i < static_cast<int>(m_libraryLocks.size()); ++i) UnlockGameObjectsLibrary(i);
  m_libraryLocks.clear();
  if (m_levelFileLock != platform::files::kInvalidFile) {
    platform::files::CloseFile(m_levelFileLock);
    m_levelFileLock = platform::files::kInvalidFile;
  }
  // Has to come before the delete: it needs the content list and the path to find the folders to
  // unmount.
  m_pSolutionFile->Unload();
  delete m_pSolutionFile;
  // Set to null before the notices, so that a listener asking for the solution file does not get
  // the deleted object.
  m_pSolutionFile = nullptr;
  NotifySolutionChanged(false);
  UpdateSolutionWindow();
}

void CSolution::SetSolutionWindow(CSolutionWindow* window) {
  // The window is not owned; passing null detaches it, and UpdateSolutionWindow then does nothing.
  m_pSolutionWindow = window;
  UpdateSolutionWindow();
}

void CSolution::UpdateSolutionWindow() {
  if (m_pSolutionWindow != nullptr) m_pSolutionWindow->UpdateTree();
}

// Linux has no share modes: the open handle marks the file as in use by this
// editor but does not keep other programs from writing it.
void CSolution::LockGameObjectsLibrary(int index) {
  if (!m_pSolutionFile || index < 0) return;
  const std::vector<SGameObjectsLibraryEntry*>& libraries = m_pSolutionFile->GetGameObjectLibraries();
  if (index >= static_cast<int>(libraries.size())) return;
  if (index >= static_cast<int>(m_libraryLocks.size()))
    m_libraryLocks.resize(index + 1, platform::files::kInvalidFile);
  // Closes a handle the slot may still hold; storing the new one over it would leave the old file
  // open.
  UnlockGameObjectsLibrary(index);
  m_libraryLocks[index] = platform::files::OpenFile(
      SystemFilePath(m_pSolutionFile->GetFullPathOf(libraries[index]->name)), platform::files::kOpenRead);
}

void CSolution::UnlockGameObjectsLibrary(int index) {
  if (index < 0 || index >= static_cast<int>(m_libraryLocks.size())) return;
  // Makes a repeated call harmless: an empty slot is left alone, so no handle is closed twice.
  if (m_libraryLocks[index] == platform::files::kInvalidFile) return;
  platform::files::CloseFile(m_libraryLocks[index]);
  m_libraryLocks[index] = platform::files::kInvalidFile;
}

// Tells whether this editor holds an open handle, not whether some other program uses the file.
bool CSolution::IsGameObjectsLibraryLocked(int index) const {
  return index >= 0 && index < static_cast<int>(m_libraryLocks.size()) &&
         m_libraryLocks[index] != platform::files::kInvalidFile;
}

// Writes the solution folder, the number of content folders and then their paths as given in the
// solution file, so a reader has to take them in that order. With no loaded solution nothing is
// written, not even a zero count.
void CSolution::WriteContentPaths(CMemoryStream& stream) const {
  if (!m_pSolutionFile || !m_pSolutionFile->IsLoaded()) return;
  stream.WriteString(m_pSolutionFile->GetSolutionFolder());
  const std::vector<SContentDirectory>& folders = m_pSolutionFile->GetContentDirectories();
  stream.WriteInt(static_cast<int>(folders.size()));
  for (const SContentDirectory& folder : folders) stream.WriteString(folder.path);
}
