// The level information file beside a level (".lvi"): the level state that
// tells whether the editor let go of the level properly, and the recovery
// check made before a level is opened.
#include <string>

#include <tinyxml.h>

#include "LevelManager/LevelManager.h"
#include "LogManager/LogManager.h"
#include "MainWindow/SettingsXml.h"
#include "tbx/io/paths.h"

namespace {

// The information file of the level, as the operating system takes it.
std::string InfoFilePath(const CLevelManager& level) {
  wxString name;
  level.GetLevelInfoFileName(name);
  std::string path = (level.GetLevelPath() + "/" + name).utf8_string();
  tbx::NormalizeSeparators(path);
  return path;
}

}  // namespace

void CLevelManager::GetLevelInfoFileName(wxString& fileName) const {
  const wxString name = GetLevelName();
  fileName = (name.empty() ? wxString("unname") : name) + ".lvi";
}

void CLevelManager::SaveLevelState(const wxString& state) {
  const std::string path = InfoFilePath(*this);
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
    element = static_cast<TiXmlElement*>(level->LinkEndChild(new TiXmlElement("levelstate")));
  }
  element->SetAttribute("value", state.utf8_string().c_str());
  if (!settings_xml::SaveDocument(document, path)) EditorLogError("SAVE LEVEL STATE : CANNOT CREATE FILE!!!");
}

wxString CLevelManager::LoadLevelState() const {
  TiXmlDocument document;
  if (!settings_xml::LoadDocument(document, InfoFilePath(*this))) return "closed";
  const TiXmlElement* level = document.FirstChildElement("level");
  const TiXmlElement* element = level != nullptr ? level->FirstChildElement("levelstate") : nullptr;
  const char* value = element != nullptr ? element->Attribute("value") : nullptr;
  return value != nullptr ? wxString::FromUTF8(value) : wxString("closed");
}

int CLevelManager::CheckRecovery() {
  if (LoadLevelState() == "opened")
    EditorLogWarning("The level " + GetLevelFileName() +
                     " was not closed properly or is open in another editor; recovery from its autosave copy is "
                     "not part of this editor yet, so the level file is loaded as it is.");
  return RECOVERY_LOAD;
}

bool CLevelManager::SaveLevelInfo() {
  wxString name;
  GetLevelInfoFileName(name);
  EditorLogWarning("SAVE : The level information file " + name + " is not written by this editor yet.");
  return false;
}
