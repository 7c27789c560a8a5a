// "id_config.xml": the user's object-id range, read wherever its two
// elements stand, and a clear failure for a missing or unusable file.
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "MainWindow/EditorProperties.h"
#include "testSupport.h"
#include "buildPaths.h"

namespace {

// One row of the parameter table. The bounds are checked whether or not loading succeeds: a
// readable but unusable range still expects the numbers from the file, while an unreadable file
// expects 0 and 0.
struct IdCase {
  const char* name;
  std::optional<std::string> file;  // none: no file at all
  bool loaded;
  int min;
  int max;
};

class IdConfig : public ::testing::TestWithParam<IdCase> {
 protected:
  // The folder must be declared before m_cwd: members are built in this order, so its path exists
  // when m_cwd takes it, and destroyed in reverse, so m_cwd goes first.
  lanthorn::test::ScopedTempDir m_folder{"lanthorn-idconfig"};
  lanthorn::test::ScopedWorkingDirectory m_cwd{m_folder.path()};
};

TEST_P(IdConfig, ReadsTheRangeAndAnswersWhetherItIsUsable) {
  const IdCase& c = GetParam();
  // LoadIdConfig takes no path, so the file is found through the working directory that the
  // fixture has set. It must be written before the load.
  if (c.file) lanthorn::test::WriteAll(m_folder.path() / "id_config.xml", *c.file);
  CEditorProperties settings;
  EXPECT_EQ(settings.LoadIdConfig(), c.loaded);
  EXPECT_EQ(settings.GetConfiguredIdMin(), c.min);
  EXPECT_EQ(settings.GetConfiguredIdMax(), c.max);
  // This second pair of getters must agree with the configured pair in each row, the refused
  // ranges included.
  EXPECT_EQ(settings.GetIdRangeMin(), c.min);
  EXPECT_EQ(settings.GetIdRangeMax(), c.max);
}

// Loading succeeds in exactly the rows where min is less than max. An absent element, an absent
// value or text without a leading number counts as 0, so min -5 with no max gives the usable range
// -5 to 0, but min 5 with no max gives 5 to 0 and fails. The malformed file reports 0 and 0
// although its min_id of 1 stands before the error.
const IdCase kIdCases[] = {
    {"UsualForm",
     "<?xml version=\"1.0\" ?>\n<ids>\n    <min_id value=\"1000\" />\n    <max_id value=\"1999\" "
     "/>\n</ids>\n",
     true, 1000, 1999},
    {"EqualBoundsAreUnusable", "<ids><min_id value=\"5\" /><max_id value=\"5\" /></ids>", false, 5, 5},
    {"ReversedBoundsAreUnusable", "<ids><min_id value=\"9\" /><max_id value=\"3\" /></ids>", false, 9, 3},
    {"MaxWithoutValueIsZero", "<ids><min_id value=\"10\" /><max_id /></ids>", false, 10, 0},
    {"NestedAndInAnyOrder", "<a><b><c><max_id value=\"200\" /></c></b><d><min_id value=\"100\" /></d></a>",
     true, 100, 200},
    {"LastElementOfANameWins",
     "<ids><min_id value=\"1\" /><max_id value=\"50\" /><min_id value=\"7\" /></ids>", true, 7, 50},
    {"NamesAreCaseSensitive", "<ids><MIN_ID value=\"30\" /><max_id value=\"40\" /></ids>", true, 0, 40},
    {"NegativeMinWithoutMaxEndsAtZero", "<ids><min_id value=\"-5\" /></ids>", true, -5, 0},
    {"PositiveMinWithoutMaxIsUnusable", "<ids><min_id value=\"5\" /></ids>", false, 5, 0},
    {"ValuesReadAsTheirLeadingNumber", "<ids><min_id value=\" 12abc\" /><max_id value=\"x9\" /></ids>", false,
     12, 0},
    {"MissingFile", std::nullopt, false, 0, 0},
    {"EmptyFile", "", false, 0, 0},
    {"NotWellFormed", "<ids><min_id value=\"1\" /><max_id value=\"9\"></ids>", false, 0, 0},
    {"OtherContentIgnored",
     "<!-- ranges --><ids owner=\"me\">text<min_id value=\"0\" extra=\"1\" /><note>hi</note>"
     "<max_id value=\"2147483647\" /></ids>",
     true, 0, 2147483647},
};

// The row's name becomes part of the test's name, so GoogleTest needs it to be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, IdConfig, ::testing::ValuesIn(kIdCases),
                         [](const ::testing::TestParamInfo<IdCase>& info) { return info.param.name; });

// The build puts the default range beside the editor; every configure (and
// so every ./run.sh) runs that step again, which must leave a range the user
// set alone.
TEST(IdConfigDefault, IsInstalledOnlyWhereTheUserHasNone) {
  lanthorn::test::ScopedTempDir folder("lanthorn-iddefault");
  const std::filesystem::path source = folder.path() / "default.xml";
  // Nothing in this test creates the "editor" folder before the first run.
  const std::filesystem::path installed = folder.path() / "editor" / "id_config.xml";
  lanthorn::test::WriteAll(source, "<ids><min_id value=\"1000\" /><max_id value=\"999999\" /></ids>");
  const std::filesystem::path script = folder.path() / "install.cmake";
  lanthorn::test::WriteAll(script, std::string("include(\"") + LANTHORN_CMAKE_MODULES +
                                       "/LanthornInstallDefault.cmake\")\n"
                                       "lanthorn_install_default(\"" + source.string() + "\" \"" +
                                       installed.string() + "\")\n");
  const std::string command = std::string("\"") + LANTHORN_CMAKE_COMMAND + "\" -P \"" + script.string() + "\"";

  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(lanthorn::test::ReadAll(installed), lanthorn::test::ReadAll(source));

  // The edited range must differ from the default, or a second run that overwrote it would go
  // unnoticed.
  const std::string edited = "<ids><min_id value=\"5000\" /><max_id value=\"5999\" /></ids>";
  lanthorn::test::WriteAll(installed, edited);
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(lanthorn::test::ReadAll(installed), edited);
}

}  // namespace
