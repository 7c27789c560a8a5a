// The editor's toolkit configuration: the store that wxConfigBase::Get hands
// out (the grid control's column widths go there), a file in the editor's
// configuration folder beside its registry.
#pragma once

#include <string>

class wxConfigBase;

// The file the store is kept in under a configuration folder.
std::string GetEditorConfigPath(const std::string& configFolder);

// A new file store at GetEditorConfigPath(configFolder), its folder made;
// null when the folder is empty or cannot be made. The caller owns it (the
// application makes it the default, which the toolkit deletes at exit).
wxConfigBase* CreateEditorConfig(const std::string& configFolder);
