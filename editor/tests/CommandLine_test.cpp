// The editor's command line: every switch in its short and long form, the
// flags and accessors they set, the file parameter, the usage text and the
// errors the parser reports, in process and through the built editor.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/cmdline.h>
#include <wx/msgout.h>

#include "Application.h"
#include "childProcess.h"
#include "testSupport.h"

namespace {

// Collects what the parser prints.
class CapturedOutput : public wxMessageOutput {
 public:
  // Appends rather than replaces, so a parse that prints in several pieces still leaves the whole
  // text in mText.
  void Output(const wxString& text) override { mText += text; }
  wxString mText;
};

// Holds copies of what a parse left behind, because the application and the parser are locals of
// Parse and are gone when it returns. The fields from switches to solutionAndHeaders are filled
// after a failed parse too; they then show the application as it stood without OnCmdLineParsed.
struct ParseResult {
  int status = 0;  // 0 parsed, -1 usage asked for, 1 error
  SCommandLineSwitches switches;
  wxArrayString parameters;
  bool batchMode = false;
  bool batchStreaming = false;
  bool server = false;
  bool solutionAndHeaders = false;
  wxString output;
  wxString usage;
};

// Parses a command line the way the application's start-up does.
ParseResult Parse(const std::vector<std::string>& args) {
  // Set installs the capture and returns the output it replaces, which the unique_ptr holds until
  // the end of the function. The capture has to be in place before parsing, since the parser
  // reports errors through the current wxMessageOutput.
  auto* capture = new CapturedOutput;
  std::unique_ptr<wxMessageOutput> previous(wxMessageOutput::Set(capture));
  auto app = std::make_unique<CMainApp>();

  std::vector<std::string> strings{"lanthorn"};
  strings.insert(strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers refer into the strings' own buffers, so the vector must be complete before this
  // loop and stay unchanged until parsing ends; growing it later could leave them dangling.
  for (std::string& s : strings) argv.push_back(s.data());
  // Ends the array with a null as main's argv does. The count passed to SetCmdLine comes from
  // strings and leaves this entry out: {"-l", "level.lv"} gives a count of 3 and four pointers.
  argv.push_back(nullptr);

  wxCmdLineParser parser;
  parser.SetCmdLine(static_cast<int>(strings.size()), argv.data());
  app->OnInitCmdLine(parser);
  ParseResult result;
  // False keeps the usage text from being printed on help or on an error. Error messages are still
  // printed, so output holds just those and the usage is fetched separately below.
  result.status = parser.Parse(false);
  // The switches are handed to the application only after a clean parse; with --help or an error
  // this step is skipped.
  if (result.status == 0) {
    EXPECT_TRUE(app->OnCmdLineParsed(parser));
  }
  result.switches = app->GetSwitches();
  result.parameters = app->GetParameters();
  result.batchMode = app->IsBatchMode();
  result.batchStreaming = app->IsExportBatchStreaming();
  result.server = app->IsServerMode();
  result.solutionAndHeaders = app->IsExportSolutionAndHeaders();
  result.output = capture->mText;
  result.usage = parser.GetUsageString();
  // Puts the earlier output back and deletes the capture that Set returns. The text must have been
  // copied out before this, and release() is needed so that the unique_ptr does not destroy the
  // output just reinstalled.
  delete wxMessageOutput::Set(previous.release());
  return result;
}

// Counts the set flags so that a test can tell that a switch raised its own flag and no other in
// this list. A flag added to SCommandLineSwitches has to be added here as well, or setting it by
// mistake goes unnoticed.
int CountSet(const SCommandLineSwitches& s) {
  const bool flags[] = {s.m_server,           s.m_loadLevel,
                        s.m_loadSolution,     s.m_exportSolution,
                        s.m_exportLibrary,    s.m_exportLevels,
                        s.m_exportCollisions, s.m_exportBatchStreaming,
                        s.m_exportHeaders,    s.m_exportSolutionAndHeaders,
                        s.m_exportNavMeshes,  s.m_exportDynamicOcclusion,
                        s.m_loadNewSolution};
  int count = 0;
  for (bool flag : flags) count += flag ? 1 : 0;
  return count;
}

struct SwitchCase {
  const char* shortForm;
  const char* longForm;  // null: the switch has no long form of its own
  // A pointer to member lets one loop read a different flag for each row, and can itself be
  // compared to find out which row is being run.
  bool SCommandLineSwitches::*flag;
  // What IsBatchMode is expected to return when this switch is given alone.
  bool batchMode;
};

// Export switches expect batch mode except -ebstr, which has its own accessor; -server alone does
// not expect it either. The row for -lns has no long form because --loadsolution selects -ls.
const SwitchCase kSwitchCases[] = {
    {"-l", "--loadlevel", &SCommandLineSwitches::m_loadLevel, false},
    {"-ls", "--loadsolution", &SCommandLineSwitches::m_loadSolution, false},
    {"-lns", nullptr, &SCommandLineSwitches::m_loadNewSolution, false},
    {"-es", "--exportsolution", &SCommandLineSwitches::m_exportSolution, true},
    {"-egol", "--exportgol", &SCommandLineSwitches::m_exportLibrary, true},
    {"-ehed", "--exportheaders", &SCommandLineSwitches::m_exportHeaders, true},
    {"-elvs", "--exportlevels", &SCommandLineSwitches::m_exportLevels, true},
    {"-ebstr", "--exportBatchStreaming", &SCommandLineSwitches::m_exportBatchStreaming, false},
    {"-ecol", "--exportCollisions", &SCommandLineSwitches::m_exportCollisions, true},
    {"-eshed", "--exportsolutionandheaders", &SCommandLineSwitches::m_exportSolutionAndHeaders, true},
    {"-server", "--exportOnServer", &SCommandLineSwitches::m_server, false},
    {"-enav", "--exportNavMesh", &SCommandLineSwitches::m_exportNavMeshes, true},
    {"-edoc", "--exportDynamicOcclusion", &SCommandLineSwitches::m_exportDynamicOcclusion, true},
};

TEST(CommandLine, EverySwitchSetsItsOwnFlagInShortAndLongForm) {
  for (const SwitchCase& c : kSwitchCases) {
    std::vector<const char*> forms{c.shortForm};
    if (c.longForm) forms.push_back(c.longForm);
    for (const char* form : forms) {
      SCOPED_TRACE(form);
      const ParseResult r = Parse({form, "level.lv"});
      ASSERT_EQ(r.status, 0) << r.output;
      EXPECT_TRUE(r.switches.*c.flag);
      EXPECT_EQ(CountSet(r.switches), 1);
      EXPECT_EQ(r.batchMode, c.batchMode);
      // Comparing the member pointers makes the expected value true for a single row. With -ebstr,
      // for example, batchStreaming must be true while server and solutionAndHeaders stay false.
      EXPECT_EQ(r.batchStreaming, c.flag == &SCommandLineSwitches::m_exportBatchStreaming);
      EXPECT_EQ(r.server, c.flag == &SCommandLineSwitches::m_server);
      EXPECT_EQ(r.solutionAndHeaders, c.flag == &SCommandLineSwitches::m_exportSolutionAndHeaders);
      ASSERT_EQ(r.parameters.size(), 1u);
      EXPECT_EQ(r.parameters[0], "level.lv");
    }
  }
}

// The usage text shows --loadsolution beside both -ls and -lns, so this pins which of the two the
// parser picks.
TEST(CommandLine, LongLoadSolutionMeansLoadSolutionNeverTheNewOne) {
  const ParseResult r = Parse({"--loadsolution"});
  ASSERT_EQ(r.status, 0);
  EXPECT_TRUE(r.switches.m_loadSolution);
  EXPECT_FALSE(r.switches.m_loadNewSolution);
}

TEST(CommandLine, SwitchesCombineAndTheFileIsOptional) {
  const ParseResult none = Parse({});
  ASSERT_EQ(none.status, 0);
  EXPECT_EQ(CountSet(none.switches), 0);
  EXPECT_TRUE(none.parameters.empty());
  EXPECT_FALSE(none.batchMode);

  const ParseResult r = Parse({"-egol", "-elvs", "-server", "solution.lvs"});
  ASSERT_EQ(r.status, 0);
  EXPECT_TRUE(r.switches.m_exportLibrary);
  EXPECT_TRUE(r.switches.m_exportLevels);
  EXPECT_TRUE(r.switches.m_server);
  EXPECT_EQ(CountSet(r.switches), 3);
  // The two export switches turn batch mode on, and adding -server, which does not do so by
  // itself, must not turn it off.
  EXPECT_TRUE(r.batchMode);
}

TEST(CommandLine, FileParameterMayUseBackslashes) {
  // The literal's doubled backslashes are single ones in the argument, and the stored parameter is
  // expected with forward slashes.
  const ParseResult r = Parse({"-ls", "games\\demo\\demo.lvs"});
  ASSERT_EQ(r.status, 0);
  ASSERT_EQ(r.parameters.size(), 1u);
  EXPECT_EQ(r.parameters[0], "games/demo/demo.lvs");
}

TEST(CommandLine, RejectsUnknownSwitchesAndSecondFile) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  // Switch names are case-sensitive, so -EGOL is unknown although -egol exists. A leading slash
  // does not mark a switch here: "/egol" is taken as the optional file, which leaves "second.lvs"
  // as one parameter too many.
  const Case cases[] = {
      {{"--bogus"}, "Unknown long option 'bogus'"},
      {{"-x"}, "Unknown option 'x'"},
      {{"-EGOL"}, "Unknown option 'EGOL'"},
      {{"/egol", "second.lvs"}, "Unexpected parameter 'second.lvs'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const ParseResult r = Parse(c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.Find(c.message), wxNOT_FOUND) << r.output;
  }
}

TEST(CommandLine, UsageListsEverySwitchWithItsText) {
  const ParseResult r = Parse({"--help"});
  EXPECT_EQ(r.status, -1);
  const char* lines[] = {
      "-h, --help",
      "show this help message",
      "--verbose",
      "generate verbose log messages",
      "-l, --loadlevel",
      "load a level",
      "-ls, --loadsolution",
      "load a solution",
      "-lns, --loadsolution",
      "load a NEW solution",
      "-es, --exportsolution",
      "export a solution -> game objects library and all levels",
      "-egol, --exportgol",
      "export the game objects library",
      "-ehed, --exportheaders",
      "export the game objects library template headers",
      "-elvs, --exportlevels",
      "export the levels",
      "-ebstr, --exportBatchStreaming",
      "export the batch streaming data for levels",
      "-ecol, --exportCollisions",
      "export the collisions",
      "-eshed, --exportsolutionandheaders",
      // One usage line, too long for one literal here.
      ("export a solution -> game objects library and all levels, and then the game objects library "
       "template headers"),
      "-server, --exportOnServer",
      "export in the Server",
      "-enav, --exportNavMesh",
      "export the navemesh",
      "-edoc, --exportDynamicOcclusion",
      "export the dynamic occlusions",
      "[file]",
  };
  // Each entry is looked up on its own as a substring, so column spacing and line wrapping between
  // a switch and its description do not matter.
  for (const char* line : lines) EXPECT_NE(r.usage.Find(line), wxNOT_FOUND) << line;
}

// The built editor needs no display for its usage text and its errors.
class CommandLineProgram : public ::testing::Test {
 protected:
  std::optional<int> Run(const std::vector<std::string>& args) {
    // Pointing XDG_CONFIG_HOME at the temporary folder keeps the child process away from the
    // user's own configuration.
    return lanthorn::test::RunEditor(args, mFolder.path(),
                                     {{"DISPLAY", std::nullopt},
                                      {"WAYLAND_DISPLAY", std::nullopt},
                                      {"XDG_CONFIG_HOME", mFolder.path().string()}},
                                     &mOut, &mErr);
  }

  // The test framework builds a new fixture object for each test, so the folder and the captured
  // streams are not shared between tests.
  lanthorn::test::ScopedTempDir mFolder{"lanthorn-cmdline"};
  std::string mOut, mErr;
};

TEST_F(CommandLineProgram, HelpPrintsUsageAndSucceeds) {
  // An empty optional never equals 0, so a run that yields no status fails here as well.
  EXPECT_EQ(Run({"--help"}), 0);
  // The streams are joined so that the test does not depend on which one carries the usage text.
  const std::string all = mOut + mErr;
  EXPECT_NE(all.find("Usage: "), std::string::npos) << all;
  EXPECT_NE(all.find("-egol, --exportgol"), std::string::npos) << all;
  EXPECT_NE(all.find("export the dynamic occlusions"), std::string::npos) << all;
}

TEST_F(CommandLineProgram, BadSwitchFailsWithItsName) {
  const std::optional<int> status = Run({"--exportEverything"});
  // Must come before the dereference below, which is undefined on an empty optional.
  ASSERT_TRUE(status.has_value());
  EXPECT_NE(*status, 0);
  EXPECT_NE((mOut + mErr).find("Unknown long option 'exportEverything'"), std::string::npos) << mOut << mErr;
}

}  // namespace
