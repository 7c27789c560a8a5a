// Shared libraries through dlopen: Windows-style names become shared-object
// names beside them.
#include <dlfcn.h>

#include <cctype>

#include "platform/modules.h"

namespace platform::modules {

namespace {

// The suffix must be given in lower case, because only the characters of the text are lowered
// before the comparison.
bool EndsWithNoCase(const std::string& text, const char* suffix) {
  const std::string tail(suffix);
  if (text.size() < tail.size()) return false;
  for (size_t i = 0; i < tail.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[text.size() - tail.size() + i])) != tail[i]) return false;
  return true;
}

}  // namespace

// The candidates come in the order they are tried: "bin/Game.DLL" gives "bin/libGame.so", then
// "bin/Game.so", with the case of the base name kept. A path without either suffix is its own
// single candidate.
std::vector<std::string> CandidateFiles(const std::string& path) {
  if (!EndsWithNoCase(path, ".dll") && !EndsWithNoCase(path, ".dle")) return {path};
  const size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::string base = file.substr(0, file.size() - 4);
  return {folder + "lib" + base + ".so", folder + base + ".so"};
}

ModuleHandle LoadModule(const std::string& path, std::string* error) {
  // This text survives to the end only when the path is empty, since the loop then skips its one
  // candidate.
  std::string last = "no file name";
  for (const std::string& candidate : CandidateFiles(path)) {
    if (candidate.empty()) continue;
    // A name without a '/' would be searched for along the library path:
    // only the file named is wanted.
    const std::string file = candidate.find('/') == std::string::npos ? "./" + candidate : candidate;
    // RTLD_NOW makes a library with unresolved functions fail here, not at a later call into it.
    if (void* module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL)) return module;
    // dlerror() clears its message when read, so it is called once per failure.
    const char* text = dlerror();
    last = text != nullptr ? text : "cannot be loaded";
  }
  if (error != nullptr) *error = last;
  return nullptr;
}

void* FindSymbol(ModuleHandle module, const std::string& name) {
  if (module == nullptr) return nullptr;
  return dlsym(module, name.c_str());
}

void UnloadModule(ModuleHandle module) {
  if (module != nullptr) dlclose(module);
}

}  // namespace platform::modules
