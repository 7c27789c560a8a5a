// Input/output utilities of the engine: fresh temporary file names, the
// engine folders recorded in the current user's registry and directory names
// in the form archives store them.
#pragma once

#include <string>

namespace orvane::io {

// A full path in the temporary folder: the folder, '/', "tmp", 14 random
// letters and digits, then `suffix`. The file is created empty and exclusively
// (a name some file already has is never handed out), so no other process can
// take the name between this call and the caller's first write; the caller
// owns the file. Empty when no file could be created (logged).
std::string getTemporaryFileName(const std::string& suffix);

// The registry values "Path" and "OrvaneConfigPath" of the key
// "Software\Hollenby\Lanthorn": the engine's installation folder and the
// folder of its configuration files. Empty when they cannot be read (logged).
std::string getEnginePath();
std::string getEngineConfigPath();

// Writes the name with exactly one '/' at its end into path: a final '\\'
// becomes '/', otherwise '/' is appended. Answers false, leaving path as it
// is, when the name already ends with '/' or is null or empty.
bool makeDirectoryPath(const char* name, std::string& path);

}  // namespace orvane::io
