/*
 * Builds a private folder tree under the temporary folder, then points the process's environment
 * at it; the scope object's destructor deletes the tree.
 */
#include "runHome.h"

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>

namespace lanthorn::support {

std::filesystem::path MakeRunHome(std::string_view prefix) {
  std::string base = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
  // mkdtemp replaces the six X's inside base itself, so root must be taken from base only after
  // this call.
  if (mkdtemp(base.data()) == nullptr) return {};
  const std::filesystem::path root = base;
  const std::filesystem::path home = root / "home";
  std::error_code failed;
  for (const std::filesystem::path& folder :
       {home / ".config", home / ".cache", home / ".local" / "share", root / "tmp", root / "work"})
    std::filesystem::create_directories(folder, failed);
  if (failed) {
    std::filesystem::remove_all(root, failed);
    return {};
  }
  setenv("LANTHORN_TEST_HOME", home.c_str(), 1);
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
  setenv("XDG_CACHE_HOME", (home / ".cache").c_str(), 1);
  setenv("XDG_DATA_HOME", (home / ".local" / "share").c_str(), 1);
  // From here temp_directory_path() answers root/tmp, so a second run home made now would nest
  // inside this one.
  setenv("TMPDIR", (root / "tmp").c_str(), 1);
  // The framework's log and its previous run's copy stay in the run's working
  // folder wherever the process works meanwhile.
  setenv("TBX_LOG_FOLDER", (root / "work").c_str(), 1);
  return root;
}

ScopedRunHome::~ScopedRunHome() {
  std::error_code ignored;
  // An empty root means nothing was made; the error_code overload reports a failed removal without
  // throwing from the destructor.
  if (!mRoot.empty()) std::filesystem::remove_all(mRoot, ignored);
}

}  // namespace lanthorn::support
