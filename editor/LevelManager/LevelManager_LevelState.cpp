// The level state kept in the level information file beside a level (".lvi"),
// which tells whether the editor let go of the level properly, the object
// count read for the load's progress, and the recovery check made before a
// level is opened: recovery from the autosave copy with stamped backups.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include <tinyxml.h>
#include <wx/datetime.h>

#include "LevelManager/LevelManager.h"
#include "LogManager/LogManager.h"
#include "MainWindow/EditorProperties.h"
#include "MainWindow/SettingsXml.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "tbx/io/paths.h"

namespace {

// The default time source, used until SetClock puts another one in place.
wxDateTime LevelStateSystemClock() { return wxDateTime::Now(); }

// Shared by every level manager, since it belongs to the file and not to an object. CheckRecovery
// reads it for the stamp in the backup names. SetClock turns a null clock into the system one, so
// it can be called without a test.
CLevelManager::Clock sLevelStateClock = &LevelStateSystemClock;

}  // namespace

void CLevelManager::SetClock(Clock clock) { sLevelStateClock = clock != nullptr ? clock : &LevelStateSystemClock; }

// Every method here that touches the info file asks this first. The folder is written even when
// the result is false, so callers must go by the result and not by the text.
bool CLevelManager::LevelSideFolder(std::string& folder) const {
  // A level without a file keeps its side files in the working directory.
  folder = m_levelFile.empty() ? platform::files::GetCurrentDirectory() : GetLevelPath().utf8_string();
  tbx::NormalizeSeparators(folder);
  return !folder.empty() && platform::files::IsDirectory(folder);
}

std::string CLevelManager::LevelSidePath(const std::string& folder, const wxString& name) {
  std::string path = folder + "/" + name.utf8_string();
  tbx::NormalizeSeparators(path);
  return path;
}

// A missing element and a missing attribute both become a null text, which ParseInfoInt refuses.
// One false covers both cases, and the value keeps what the caller put in it.
bool CLevelManager::ReadInfoInt(const TiXmlElement* element, const char* name, int& value) {
  return ParseInfoInt(element != nullptr ? element->Attribute(name) : nullptr, value);
}

// Accepts a text only if all of it is one decimal number that fits an int: "12" gives 12, while
// "12a", an empty text and null give false. The value is written only on success, so a caller's
// default survives a bad text.
bool CLevelManager::ParseInfoInt(const char* text, int& value) {
  if (text == nullptr || *text == '\0') return false;
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it on success, so an older ERANGE would make
  // a good number look wrong.
  errno = 0;
  const long number = std::strtol(text, &end, 10);
  // Where long has 64 bits, 3000000000 parses without ERANGE and only the comparison with INT_MAX
  // stops it. Where long has 32 bits, ERANGE does.
  if (end == text || *end != '\0' || errno == ERANGE || number < INT_MIN || number > INT_MAX) return false;
  value = static_cast<int>(number);
  return true;
}

// A level without a name shares the file "unname.lvi". Saving, loading and recovery all take the
// name from here, so they agree on one file.
void CLevelManager::GetLevelInfoFileName(wxString& fileName) const {
  const wxString name = GetLevelName();
  fileName = (name.empty() ? wxString("unname") : name) + ".lvi";
}

// Loads the whole info file, changes one attribute and writes it back, so the other elements, such
// as the object count, are kept. It does not create the info file: without a readable one, nothing
// is saved. The state text is not checked; CheckRecovery acts only on the exact word "opened".
void CLevelManager::SaveLevelState(const wxString& state) {
  std::string folder;
  if (!LevelSideFolder(folder)) return;
  wxString name;
  GetLevelInfoFileName(name);
  const std::string path = LevelSidePath(folder, name);
  TiXmlDocument document;
  if (!settings_xml::LoadDocument(document, path)) return;
  TiXmlElement* level = document.FirstChildElement("level");
  if (level == nullptr) {
    EditorLogError("SAVE LEVEL STATE : CANNOT FIND 'LEVEL' TAG!!!");
    return;
  }
  TiXmlElement* element = level->FirstChildElement("levelstate");
  if (element == nullptr) {
    EditorLogMessage("SAVE LEVEL STATE : ADDING 'LEVELSTATE' TAG!!!");
    // LinkEndChild hands the new element over to the document, which deletes it; it must not be
    // deleted here.
    element = static_cast<TiXmlElement*>(level->LinkEndChild(new TiXmlElement("levelstate")));
  }
  element->SetAttribute("value", state.utf8_string().c_str());
  if (!settings_xml::SaveDocument(document, path)) EditorLogError("SAVE LEVEL STATE : CANNOT CREATE FILE!!!");
}

// Anything that cannot be read, from the folder down to the attribute, counts as "closed". A level
// that never had an info file is therefore not taken for one left open.
wxString CLevelManager::LoadLevelState() const {
  std::string folder;
  if (!LevelSideFolder(folder)) return "closed";
  wxString name;
  GetLevelInfoFileName(name);
  TiXmlDocument document;
  if (!settings_xml::LoadDocument(document, LevelSidePath(folder, name))) return "closed";
  const TiXmlElement* level = document.FirstChildElement("level");
  const TiXmlElement* element = level != nullptr ? level->FirstChildElement("levelstate") : nullptr;
  const char* value = element != nullptr ? element->Attribute("value") : nullptr;
  return value != nullptr ? wxString::FromUTF8(value) : wxString("closed");
}

// The count is reset before anything can fail, so an early return leaves 0 and not the number of
// the level loaded before.
void CLevelManager::LoadObjectCount() {
  m_objectCount = 0;
  std::string folder;
  if (!LevelSideFolder(folder)) return;
  wxString name;
  GetLevelInfoFileName(name);
  TiXmlDocument document;
  if (!settings_xml::LoadDocument(document, LevelSidePath(folder, name))) return;
  const TiXmlElement* level = document.FirstChildElement("level");
  if (level == nullptr) {
    EditorLogError("LOAD OBJCOUNT : CANNOT FIND 'LEVEL' TAG!!!");
    return;
  }
  const TiXmlElement* objects = level->FirstChildElement("objects");
  if (objects == nullptr) {
    EditorLogError("LOAD OBJCOUNT : CANNOT FIND 'OBJECTS' TAG!!!");
    return;
  }
  int count = 0;
  // ReadInfoInt lets "-3" through as a valid int, so the sign is tested apart.
  if (!ReadInfoInt(objects, "count", count) || count < 0) {
    EditorLogError("LOAD OBJCOUNT : WRONG 'COUNT' VALUE - the load shows no object progress!!!");
    return;
  }
  m_objectCount = count;
}

namespace {

// The backups' stamp: year_month_day_hour_minute_second.
wxString RecoveryStamp(const wxDateTime& time) {
  // Colons cannot stand in Windows file names, so 14:05:09 becomes 14_05_09. The fields have a
  // fixed width and run from year to second, so backups of one level sort by time.
  wxString stamp = time.Format("%Y-%m-%d") + "_" + time.Format("%H:%M:%S");
  stamp.Replace(":", "_");
  stamp.Replace("-", "_");
  return stamp;
}

bool IsRegularFile(const std::string& path) {
  return platform::files::Exists(path) && !platform::files::IsDirectory(path);
}

// Copies the file to its backup; false, with the reason in the log, when the
// copy could not be made.
bool CopyToBackup(const std::string& from, const std::string& to, const wxString& fromName,
                  const wxString& toName) {
  if (platform::files::CopyFile(from, to, true)) return true;
  // Taken right after the copy, before building and logging the message can replace the last
  // error.
  const int code = platform::files::GetLastErrorCode();
  EditorLogError("LEVEL RECOVERY ERROR: Cannot copy " + fromName + " to " + toName + " (" +
                 wxString::FromUTF8(platform::files::GetErrorText(code)) + ")!!!");
  return false;
}

}  // namespace

// Tells the caller whether to load the level file, to load it after the autosave took its place,
// or to stop. Only the state "opened" leads to a question; each earlier doubt ends in a plain
// load. The info file is read but not written, so the state stays "opened" for whoever saves it
// next.
int CLevelManager::CheckRecovery() {
  // Without this, LevelSideFolder would fall back to the working directory and the check would
  // read the info file of an unnamed level there.
  if (m_levelFile.empty()) return RECOVERY_LOAD;
  std::string folder;
  if (!LevelSideFolder(folder)) {
    EditorLogWarning("LEVEL RECOVERY : The level's folder " + GetLevelPath() +
                     " cannot be entered; the level is loaded as it is.");
    return RECOVERY_LOAD;
  }
  wxString infoName;
  GetLevelInfoFileName(infoName);
  TiXmlDocument document;
  if (!settings_xml::LoadDocument(document, LevelSidePath(folder, infoName))) return RECOVERY_LOAD;
  const TiXmlElement* level = document.FirstChildElement("level");
  if (level == nullptr) {
    EditorLogError("LEVEL RECOVERY ERROR: Cannot find 'level' tag!!!");
    return RECOVERY_LOAD;
  }
  const TiXmlElement* state = level->FirstChildElement("levelstate");
  const char* value = state != nullptr ? state->Attribute("value") : nullptr;
  if (value == nullptr || std::string(value) != "opened") return RECOVERY_LOAD;

  const wxString levelName = GetLevelName();
  const wxString levelFileName = GetLevelFileName();
  const wxString autosaveName = levelName + ".autosave";
  const std::string levelPath = LevelSidePath(folder, levelFileName);
  const std::string autosavePath = LevelSidePath(folder, autosaveName);

  // Each answer inside this block returns, so the code after it runs only when there is no
  // autosave file.
  if (IsRegularFile(autosavePath)) {
    platform::dialogs::MessageBoxRequest box;
    box.caption = "V.R.E.L 2";
    box.text =
        "The level that you are trying to load was not closed properly or it is open in another editor.\n"
        "Backups will automatically be made to both level and autosave files.\n"
        "Try to recover file from autosave?";
    box.icon = platform::dialogs::Icon::Question;
    box.buttons = platform::dialogs::Buttons::YesNoCancel;
    // Nobody to ask: backups are made and the level loads as it is.
    box.defaultAnswer = platform::dialogs::Answer::No;
    const platform::dialogs::Answer answer = platform::dialogs::ShowMessageBox(box);

    // One stamp serves both backups, so the two files of one attempt can be matched by name. It is
    // taken after the dialog, so it shows when the answer came.
    const wxString stamp = RecoveryStamp(sLevelStateClock());
    const wxString levelBackupName = levelName + "_" + stamp + ".lv.old";
    const wxString autosaveBackupName = levelName + "_" + stamp + ".autosave.old";
    const std::string levelBackup = LevelSidePath(folder, levelBackupName);
    const std::string autosaveBackup = LevelSidePath(folder, autosaveBackupName);
    // A level file that is not there has nothing to keep.
    const bool hasLevelFile = IsRegularFile(levelPath);

    if (answer == platform::dialogs::Answer::Yes) {
      // Both copies first; the autosave copy replaces the level file in one
      // step only once they are made, so a failure loses no file.
      const bool autosaveKept = CopyToBackup(autosavePath, autosaveBackup, autosaveName, autosaveBackupName);
      // With no level file there is nothing to copy and this still counts as kept. If the autosave
      // copy failed, the level copy is not tried.
      const bool levelKept =
          autosaveKept && (!hasLevelFile || CopyToBackup(levelPath, levelBackup, levelFileName, levelBackupName));
      if (autosaveKept && levelKept) {
        EditorLogMessage("Renaming " + autosaveName + " to " + levelFileName);
        // The autosave file is gone under its own name after this; its contents live on as the
        // level file and in the stamped backup.
        if (platform::files::RenameReplace(autosavePath, levelPath)) return RECOVERY_FROM_AUTOSAVE;
        EditorLogError("Rename Error!");
      }
      // The folder as it was: the backups of this attempt go again.
      if (autosaveKept) platform::files::RemoveFile(autosaveBackup);
      // levelKept is also true when nothing was copied, so hasLevelFile is needed to remove only a
      // backup made by this attempt.
      if (levelKept && hasLevelFile) platform::files::RemoveFile(levelBackup);
      EditorLogError("LEVEL RECOVERY ERROR: The level " + levelFileName +
                     " was not recovered from its autosave copy; both files are unchanged and the level is loaded "
                     "as it is!!!");
      return RECOVERY_LOAD;
    }
    if (answer == platform::dialogs::Answer::No) {
      // A failed copy is logged but does not stop the load, as neither original is changed on this
      // path.
      CopyToBackup(autosavePath, autosaveBackup, autosaveName, autosaveBackupName);
      if (hasLevelFile) CopyToBackup(levelPath, levelBackup, levelFileName, levelBackupName);
      return RECOVERY_LOAD;
    }
    // Cancel leaves both files as they are, without backups, and empties the manager so that no
    // half-opened level remains.
    ClearLevel();
    ClearLevelPath();
    return RECOVERY_CANCELLED;
  }

  const wxString corrupted =
      "ERROR: The level that you are trying to load (" + levelFileName + ") may be corrupted and no autosave was found!\n";
  const CEditorProperties* settings = CEditorProperties::GetSingleton();
  // Missing settings count as a refusal: the user is then only informed.
  if (settings != nullptr && settings->IsAllowForceLevelLoad()) {
    platform::dialogs::MessageBoxRequest box;
    box.caption = "V.R.E.L";
    box.text = (corrupted +
                "Choose Force load to load the file or Cancel and check the file by hand and if it is ok, edit the "
                "file\n \"" +
                infoName + "\" and update the levelstatus to \"closed\".")
                   .utf8_string();
    box.icon = platform::dialogs::Icon::Warning;
    box.buttons = platform::dialogs::Buttons::YesNo;
    // The labels rename the Yes and No buttons, so a Yes below means "Force load".
    box.labels[0] = "Force load";
    box.labels[1] = "Cancel";
    // Here No gives the level up, unlike the autosave question, where No loads it.
    box.defaultAnswer = platform::dialogs::Answer::No;
    if (platform::dialogs::ShowMessageBox(box) == platform::dialogs::Answer::Yes) return RECOVERY_LOAD;
  } else {
    platform::dialogs::MessageBoxRequest box;
    box.caption = "V.R.E.L";
    box.text = (corrupted + "Check the file by hand and if it is ok, edit the file \"" + infoName +
                "\" and update the levelstatus to \"closed\".")
                   .utf8_string();
    box.icon = platform::dialogs::Icon::Information;
    box.buttons = platform::dialogs::Buttons::Ok;
    platform::dialogs::ShowMessageBox(box);
  }
  ClearLevel();
  ClearLevelPath();
  return RECOVERY_CANCELLED;
}
