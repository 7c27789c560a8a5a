// A home of the run's own for test and benchmark programs: HOME, the per-user
// data, configuration and cache folders and the temporary folder all lie in
// one temporary folder, so a run never writes into the real home.
#pragma once

#include <filesystem>
#include <string_view>

namespace lanthorn::support {

// Makes <temp>/<prefix>-XXXXXX with home/ (HOME and LANTHORN_TEST_HOME, with
// the XDG folders below it where their defaults would be), tmp/ (TMPDIR) and
// work/ (TBX_LOG_FOLDER, the framework log's folder), and points the
// environment at them. Returns the folder, or an empty
// path (the environment untouched) when it cannot be made.
std::filesystem::path MakeRunHome(std::string_view prefix);

// A run home made for as long as the scope lasts, removed with everything in
// it at the end.
class ScopedRunHome {
 public:
  explicit ScopedRunHome(std::string_view prefix) : mRoot(MakeRunHome(prefix)) {}
  ~ScopedRunHome();
  ScopedRunHome(const ScopedRunHome&) = delete;
  ScopedRunHome& operator=(const ScopedRunHome&) = delete;

 private:
  std::filesystem::path mRoot;
};

}  // namespace lanthorn::support
