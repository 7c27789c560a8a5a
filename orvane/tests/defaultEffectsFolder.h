// The engine opens its built-in effects as "./DefaultEffects.bdae", beside
// the program: a test that makes built-in renderers works, for as long as
// this lives, in a folder of its own holding a copy of them, whatever folder
// the test program was started in.
#pragma once

#include <filesystem>

#include "buildPaths.h"
#include "testSupport.h"

namespace orvane::test {

struct SDefaultEffectsFolder {
  SDefaultEffectsFolder() {
    std::filesystem::copy_file(LANTHORN_DEFAULT_EFFECTS, folder.path() / "DefaultEffects.bdae");
  }

  lanthorn::test::ScopedTempDir folder{"orvane-default-effects"};
  lanthorn::test::ScopedWorkingDirectory cwd{folder.path()};
};

}  // namespace orvane::test
