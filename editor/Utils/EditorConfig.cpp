// The editor's toolkit configuration file.
#include "Utils/EditorConfig.h"

#include <wx/fileconf.h>

#include "platform/files.h"

std::string GetEditorConfigPath(const std::string& configFolder) {
  return configFolder.empty() ? std::string() : configFolder + "/hollenby/lanthorn.conf";
}

wxConfigBase* CreateEditorConfig(const std::string& configFolder) {
  // The empty test has to come first: an empty folder would otherwise turn into "/hollenby" at the
  // root of the file system.
  if (configFolder.empty() || !platform::files::MakeDirectories(configFolder + "/hollenby")) return nullptr;
  // With no global file named, settings are read from this one file.
  return new wxFileConfig("Lanthorn", "Hollenby", wxString::FromUTF8(GetEditorConfigPath(configFolder)),
                          wxEmptyString, wxCONFIG_USE_LOCAL_FILE);
}
