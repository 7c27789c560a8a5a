// The built editor's navigation-mesh and dynamic-occlusion switches on a copy
// of the sample solution: each exits 0 and leaves its files in the
// solution's "scene" folder.
#include <algorithm>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "childProcess.h"
#include "testSupport.h"

namespace fs = std::filesystem;

namespace {

const fs::path kSamples = fs::path(LANTHORN_TEST_DATA_DIR).parent_path().parent_path() / "samples";

struct SSwitchCase {
  const char* name;
  const char* flag;
  // Files the export leaves in "scene"; the sample's meshes hold no
  // occluders, so the occlusion export leaves none.
  std::vector<std::string> files;
};

std::ostream& operator<<(std::ostream& out, const SSwitchCase& c) { return out << c.name; }

class SceneExportProgram : public testing::TestWithParam<SSwitchCase> {};

TEST_P(SceneExportProgram, SwitchExitsZeroAndWritesItsFiles) {
  lanthorn::test::ScopedTempDir folder("lanthorn-scene-batch");
  const fs::path copy = folder.path() / "harbour";
  fs::copy(kSamples, copy, fs::copy_options::recursive);
  std::string out, err;
  const std::optional<int> status =
      lanthorn::test::RunEditor({GetParam().flag, (copy / "harbour.lvs").string()}, folder.path(),
                                {{"DISPLAY", std::nullopt},
                                 {"WAYLAND_DISPLAY", std::nullopt},
                                 {"XDG_CONFIG_HOME", folder.path().string()}},
                                &out, &err);
  EXPECT_EQ(status, 0) << out << err;
  std::vector<std::string> written;
  for (const fs::directory_entry& entry : fs::directory_iterator(copy / "scene"))
    if (entry.path().filename() != ".gitignore" && entry.path().filename() != "README.txt")
      written.push_back(entry.path().filename().string());
  std::sort(written.begin(), written.end());
  EXPECT_EQ(written, GetParam().files);
  for (const std::string& file : written) {
    if (!file.ends_with(".xml")) continue;
    EXPECT_NE(lanthorn::test::ReadAll(copy / "scene" / file).find("<nav_mesh_files"), std::string::npos)
        << file;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Switches, SceneExportProgram,
    testing::Values(SSwitchCase{"NavMesh", "-enav", {"harbour_day_NavMesh.xml", "harbour_night_NavMesh.xml"}},
                    SSwitchCase{"DynamicOcclusion", "-edoc", {}}),
    [](const testing::TestParamInfo<SSwitchCase>& info) { return std::string(info.param.name); });

}  // namespace
