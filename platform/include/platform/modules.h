// Shared libraries loaded at run time (level plug-ins): opening, symbol
// look-up and closing, over dlopen.
#pragma once

#include <string>
#include <vector>

namespace platform::modules {

// An open library; null when none.
using ModuleHandle = void*;

// The files tried for a library name, in order. A name ending in ".dll" or
// ".dle" (any letter case) stands for "lib<base>.so", then "<base>.so", in
// the same folder; any other name is tried as it is.
std::vector<std::string> CandidateFiles(const std::string& path);
// Opens the first candidate file that loads (symbols resolved at once, kept
// local to the library). Null when none loads; the loader's text for the
// last failure is then in `error` (when given).
ModuleHandle LoadModule(const std::string& path, std::string* error = nullptr);
// The address of an exported symbol; null when the library has none.
void* FindSymbol(ModuleHandle module, const std::string& name);
// Gives one load back; null is ignored.
void UnloadModule(ModuleHandle module);

}  // namespace platform::modules
