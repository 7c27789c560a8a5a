// The crash report as a crashing editor writes it: a child process with the
// editor's application object names a level and raises SIGSEGV; the test
// reads the archive the report left in the child's temporary folder.
#include <csignal>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <wx/log.h>
#include <wx/utils.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include "Application.h"
#include "CrashReport.h"
#include "LevelManager/LevelManager.h"
#include "sanitizers.h"
#include "platform/dialogs.h"

namespace crash_report_test {

enum class EPreview { Accept, Decline, Standard };

struct SCrashCase {
  const char* name;
  const char* levelPath;  // "" for a level without a name
  EPreview preview;
  bool interactive;
  bool written;
  const char* firstLine;
};

bool AcceptPreview(wxDebugReport&) { return true; }
bool DeclinePreview(wxDebugReport&) { return false; }

// The archives in the folder and, for each, the text of "timestamp.my" in it.
std::vector<std::pair<std::filesystem::path, std::string>> Archives(const std::filesystem::path& folder) {
  std::vector<std::pair<std::filesystem::path, std::string>> found;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".zip") continue;
    wxFFileInputStream file(entry.path().string());
    wxZipInputStream zip(file);
    std::string text;
    while (std::unique_ptr<wxZipEntry> item{zip.GetNextEntry()}) {
      if (item->GetName() != "timestamp.my") continue;
      char buffer[256];
      while (zip.Read(buffer, sizeof buffer).LastRead() > 0) text.append(buffer, zip.LastRead());
    }
    found.emplace_back(entry.path(), text);
  }
  return found;
}

class CrashReportTest : public ::testing::TestWithParam<SCrashCase> {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child runs the test again: it takes the folder the parent made.
    wxString folder;
    if (wxGetEnv("LANTHORN_CRASH_REPORT_FOLDER", &folder)) {
      m_folder = folder.utf8_string();
      return;
    }
    m_folder = std::filesystem::temp_directory_path() /
               ("lanthorn_crash_report_" + std::string(GetParam().name) + "_" + std::to_string(wxGetProcessId()));
    std::filesystem::remove_all(m_folder);
    std::filesystem::create_directories(m_folder);
    wxSetEnv("LANTHORN_CRASH_REPORT_FOLDER", m_folder.string());
    m_owner = true;
  }
  void TearDown() override {
    if (!m_owner) return;
    wxUnsetEnv("LANTHORN_CRASH_REPORT_FOLDER");
    std::filesystem::remove_all(m_folder);
  }

  // In the child: the editor's application, its level and a crash.
  [[noreturn]] void Crash() {
    const SCrashCase& c = GetParam();
    wxSetEnv("TMPDIR", m_folder.string());
    if (!c.interactive) wxUnsetEnv("DISPLAY");
    platform::dialogs::SetPresenter(nullptr, nullptr);
    platform::dialogs::SetInteractive(c.interactive);
    wxLog::SetActiveTarget(new wxLogStderr);
    SetCrashReportPreview(c.preview == EPreview::Accept    ? &AcceptPreview
                          : c.preview == EPreview::Decline ? &DeclinePreview
                                                           : nullptr);
    auto* level = new CLevelManager;
    if (*c.levelPath != '\0') level->SetLevelPath(c.levelPath);
    wxApp::SetInstance(new CMainApp);
    std::raise(SIGSEGV);
    std::abort();
  }

  std::filesystem::path m_folder;
  bool m_owner = false;
};

TEST_P(CrashReportTest, WritesTheArchiveTheUserAccepts) {
  // The toolkit builds the report inside the fatal signal's handler, where
  // ThreadSanitizer reports every allocation as unsafe in a signal and
  // symbolises each report: the child spends minutes on them.
  if (lanthorn::test::kThreadSanitizer)
    GTEST_SKIP() << "under ThreadSanitizer each allocation of the report inside the signal handler is a report";
  const SCrashCase& c = GetParam();
  if (c.written) {
    EXPECT_DEATH(Crash(), "Report generated in \"" + m_folder.string() + "/.*\\.zip\"\\.");
  } else {
    EXPECT_DEATH(Crash(), ::testing::Not(::testing::HasSubstr("Report generated in")));
  }
  const auto archives = Archives(m_folder);
  if (!c.written) {
    EXPECT_TRUE(archives.empty());
    return;
  }
  ASSERT_EQ(archives.size(), 1u);
  const std::string& text = archives[0].second;
  EXPECT_TRUE(std::regex_match(text, std::regex(std::string(c.firstLine) +
                                                 "\n[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}")))
      << text;
  EXPECT_NE(text.rfind("\xEF\xBB\xBF", 0), 0u) << "no byte-order mark";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CrashReportTest,
    ::testing::Values(
        SCrashCase{"NamedLevel", "/levels/city.lv", EPreview::Accept, true, true, "city\\.lvc"},
        SCrashCase{"LevelWithoutName", "", EPreview::Accept, true, true, "unname\\.lvc"},
        SCrashCase{"DeclinedPreview", "/levels/city.lv", EPreview::Decline, true, false, ""},
        // Nobody to ask: the preview takes its default answer without blocking.
        SCrashCase{"BatchWithoutDisplay", "/levels/city.lv", EPreview::Standard, false, true, "city\\.lvc"}),
    [](const ::testing::TestParamInfo<SCrashCase>& info) { return std::string(info.param.name); });

}  // namespace crash_report_test
