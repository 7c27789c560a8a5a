// Files and folders: the working directory, the program's own location, the
// temporary and application-data folders, and the few file operations the
// log file and the data and home locations need. Paths are UTF-8 with '/'.
#pragma once

#include <string>

namespace platform::files {

// The working directory; empty when it cannot be read.
std::string GetCurrentDirectory();
bool SetCurrentDirectory(const std::string& path);

// The running program's file, and the folder holding it (no trailing '/').
std::string GetExecutablePath();
std::string GetExecutableFolder();

// $TMPDIR, or /tmp when it is not set (no trailing '/').
std::string GetTempFolder();
// $XDG_DATA_HOME, or ~/.local/share when it is not set (no trailing '/').
std::string GetAppDataFolder();

// True when anything (file or folder) exists at the path.
bool Exists(const std::string& path);
bool IsDirectory(const std::string& path);

// Makes one folder; false when it could not be made (also when it exists).
bool MakeDirectory(const std::string& path);
// Makes the folder and every missing parent; true when the folder exists.
bool MakeDirectories(const std::string& path);
// Removes a file (not a folder).
bool RemoveFile(const std::string& path);

}  // namespace platform::files
