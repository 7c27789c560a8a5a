// Batch runs of the built editor on a copy of the sample solution print only
// what the user must know: loading its levels (and their models' materials)
// raises no assertion, so no assertion text reaches standard output or error.
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "childProcess.h"
#include "testSupport.h"

namespace fs = std::filesystem;

namespace {

const fs::path kSamples = fs::path(LANTHORN_TEST_DATA_DIR).parent_path().parent_path() / "samples";

struct SBatchCase {
  const char* name;
  const char* flag;
};

std::ostream& operator<<(std::ostream& out, const SBatchCase& c) { return out << c.name; }

class BatchQuiet : public testing::TestWithParam<SBatchCase> {};

TEST_P(BatchQuiet, ExportOfTheSamplePrintsNoAssertion) {
  // A copy: the exports write beside the solution, never into the repository.
  lanthorn::test::ScopedTempDir folder("lanthorn-batch-quiet");
  const fs::path copy = folder.path() / "harbour";
  fs::copy(kSamples, copy, fs::copy_options::recursive);
  std::string out, err;
  const std::optional<int> status = lanthorn::test::RunEditor(
      {GetParam().flag, (copy / "harbour.lvs").string()}, folder.path(),
      {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"XDG_CONFIG_HOME", folder.path().string()}},
      &out, &err);
  EXPECT_EQ(status, 0) << out << err;
  for (const std::string* text : {&out, &err}) {
    const size_t at = text->find("assert failed");
    EXPECT_EQ(at, std::string::npos) << text->substr(at == std::string::npos ? 0 : at, 300);
    EXPECT_EQ(text->find("Press BREAK to debug"), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(Switches, BatchQuiet,
                         testing::Values(SBatchCase{"Levels", "-elvs"}, SBatchCase{"NavMesh", "-enav"},
                                         SBatchCase{"DynamicOcclusion", "-edoc"}),
                         [](const testing::TestParamInfo<SBatchCase>& info) { return std::string(info.param.name); });

}  // namespace
