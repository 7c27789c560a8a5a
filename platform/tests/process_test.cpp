// Running programs: exit statuses, arguments that no shell interprets, and
// clear errors for programs that are missing or cannot be executed.
#include "platform/process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "testSupport.h"

namespace pp = platform::process;
namespace stdfs = std::filesystem;

namespace {

// Runs small shell scripts, and a few programs found by name, through Run, RunCollectingOutput and
// Start, then checks the RunResult each returns. The fixture writes each script into its own
// temporary folder, and scripts report back through their exit status, their output or a file
// there that the test reads. Run and RunCollectingOutput give the finished program's status,
// whereas Start returns at once, so its tests poll for a result file. SplitArguments works on text
// alone and needs no fixture.
class ProcessTest : public testing::Test {
 protected:
  // A script in the temporary folder, executable unless asked otherwise.
  std::string WriteScript(const std::string& name, const std::string& body, bool executable = true) {
    const stdfs::path path = mDir.path() / name;
    // The stream is a temporary that closes at the end of this statement. The script must be fully
    // written and no longer open for writing before it runs, since Linux refuses to execute a file
    // that is open for writing.
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    // This replaces the whole mode. owner_all keeps the write bit too, so a test can write the
    // same script name again, while owner_read leaves no execute bit.
    stdfs::permissions(path, executable ? stdfs::perms::owner_all : stdfs::perms::owner_read);
    return path.string();
  }

  std::string ReadFile(const std::string& name) {
    std::ifstream in(mDir.path() / name);
    // A file that is missing gives an empty string, so callers see a failed comparison rather than
    // an exception.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  lanthorn::test::ScopedTempDir mDir{"lanthorn-process"};
};

}  // namespace

TEST_F(ProcessTest, ReportsTheProgramsExitStatus) {
  struct Case {
    const char* body;
    // Shells use 127 for a command they cannot find. Here the script itself returns it, so it has
    // to count as started with exit code 127, not as a failed start.
    int exitCode;
  } cases[] = {{"exit 0", 0}, {"exit 3", 3}, {"exit 127", 127}};
  for (const Case& c : cases) {
    const pp::RunResult result = pp::Run(WriteScript("status.sh", c.body), {});
    EXPECT_TRUE(result.started) << c.body << ": " << result.error;
    EXPECT_EQ(result.exitCode, c.exitCode) << c.body;
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.Succeeded(), c.exitCode == 0) << c.body;
  }
}

TEST_F(ProcessTest, ArgumentsReachTheProgramUninterpreted) {
  const std::string out = (mDir.path() / "args.txt").string();
  // The quoted "$@" keeps each argument as one word, and the brackets make the empty argument
  // visible as [].
  const std::string script =
      WriteScript("args.sh", "for a in \"$@\"; do echo \"[$a]\"; done > \"" + out + "\"");
  const std::vector<std::string> args = {"two words", "; rm -rf /", "$HOME", "`id`", "", "a\"b"};
  ASSERT_TRUE(pp::Run(script, args).Succeeded());
  EXPECT_EQ(ReadFile("args.txt"), "[two words]\n[; rm -rf /]\n[$HOME]\n[`id`]\n[]\n[a\"b]\n");
}

TEST_F(ProcessTest, BareNamesAreLookedForInPath) {
  const pp::RunResult ok = pp::Run("true", {});
  EXPECT_TRUE(ok.Succeeded()) << ok.error;
  const pp::RunResult failed = pp::Run("false", {});
  EXPECT_TRUE(failed.started);
  EXPECT_EQ(failed.exitCode, 1);
}

TEST_F(ProcessTest, MissingOrUnrunnableProgramsFailWithAClearError) {
  const std::string notExecutable = WriteScript("plain.sh", "exit 0", false);
  struct Case {
    std::string program;
    const char* expected;
    int errorCode;
  } cases[] = {
      {(mDir.path() / "emulator").string(), "not installed", ENOENT},
      {"lanthorn-no-such-program-anywhere", "not installed", ENOENT},
      {notExecutable, "not an executable program", EACCES},
      {mDir.path().string(), "not an executable program", EACCES},
      {"", "without a name", ENOENT},
  };
  for (const Case& c : cases) {
    const pp::RunResult result = pp::Run(c.program, {"x"});
    // A failed start shows in started and in error with errorCode, not in an exit code.
    EXPECT_FALSE(result.started) << c.program;
    EXPECT_FALSE(result.Succeeded());
    EXPECT_NE(result.error.find(c.expected), std::string::npos) << c.program << ": " << result.error;
    EXPECT_EQ(result.errorCode, c.errorCode) << c.program;
  }
}

TEST_F(ProcessTest, ProgramsReadNoInput) {
  // Reading standard input ends at once instead of waiting for a user.
  const pp::RunResult result = pp::Run(WriteScript("reads.sh", "cat > /dev/null; exit 4"), {});
  EXPECT_TRUE(result.started);
  EXPECT_EQ(result.exitCode, 4);
}

TEST_F(ProcessTest, ReportsTheSignalThatEndedTheProgram) {
  // $$ is the shell's own process id, so the script's shell is what the signal ends.
  const pp::RunResult result = pp::Run(WriteScript("killed.sh", "kill -TERM $$"), {});
  EXPECT_TRUE(result.started);
  EXPECT_EQ(result.signal, SIGTERM);
  EXPECT_FALSE(result.Succeeded());
  EXPECT_NE(result.error.find("signal"), std::string::npos);
}

TEST_F(ProcessTest, CollectsStandardOutputUpToTheLimit) {
  // printf receives \n as two characters and turns it into a line break. The text sent to standard
  // error must stay out of the collected output.
  const std::string script = WriteScript("prints.sh", "printf 'one\\ntwo'; echo err >&2; exit 2");
  std::string output = "stale";
  const pp::RunResult result = pp::RunCollectingOutput(script, {}, output);
  EXPECT_TRUE(result.started) << result.error;
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(output, "one\ntwo");

  // More than the limit: the rest is read and dropped, the program ends.
  const std::string flood = WriteScript("flood.sh", "head -c 300000 /dev/zero; exit 0");
  // 300000 bytes are more than a Linux pipe holds by default, so the script could not finish if
  // reading stopped at the limit of 10.
  ASSERT_TRUE(pp::RunCollectingOutput(flood, {}, output, 10).Succeeded());
  EXPECT_EQ(output.size(), 10u);

  // output still holds the 10 bytes of the previous run, which a failed start has to clear.
  const pp::RunResult missing = pp::RunCollectingOutput((mDir.path() / "absent").string(), {}, output);
  EXPECT_FALSE(missing.started);
  EXPECT_NE(missing.error.find("not installed"), std::string::npos) << missing.error;
  EXPECT_EQ(output, "");
}

TEST_F(ProcessTest, StartReturnsWhileTheProgramRunsOn) {
  // The program waits for a file the test writes after Start returned, then
  // answers with its arguments.
  const std::string go = (mDir.path() / "go").string();
  const std::string out = (mDir.path() / "started.txt").string();
  // The answer is written under another name and then renamed, so once the final name exists its
  // content is complete.
  const std::string script = WriteScript(
      "waits.sh", "while [ ! -e \"" + go + "\" ]; do sleep 0.01; done; echo \"$1|$2\" > \"" + out + ".tmp\"; mv \"" +
                      out + ".tmp\" \"" + out + "\"");
  const pp::RunResult result = pp::Start(script, {"a b", "$X"});
  ASSERT_TRUE(result.started) << result.error;
  // This cannot race with the script, which writes nothing until the go file exists.
  EXPECT_FALSE(stdfs::exists(out));
  std::ofstream(go) << "";
  const auto deadline = std::chrono::steady_clock::now() + lanthorn::test::kGenerousWait;
  // The deadline keeps a script that never answers from hanging the test.
  while (!stdfs::exists(out) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(stdfs::exists(out));
  EXPECT_EQ(ReadFile("started.txt"), "a b|$X\n");

  const pp::RunResult missing = pp::Start((mDir.path() / "absent").string(), {});
  EXPECT_FALSE(missing.started);
  EXPECT_NE(missing.error.find("not installed"), std::string::npos) << missing.error;
}

TEST_F(ProcessTest, StartRunsTheProgramInTheGivenFolder) {
  // The blank in the name shows that the folder is used as one path.
  const stdfs::path folder = mDir.path() / "a folder";
  stdfs::create_directories(folder);
  const std::string out = (mDir.path() / "where.txt").string();
  const std::string script =
      WriteScript("where.sh", "pwd > \"" + out + ".tmp\"; mv \"" + out + ".tmp\" \"" + out + "\"");
  const pp::RunResult result = pp::Start(script, {}, folder.string());
  ASSERT_TRUE(result.started) << result.error;
  const auto deadline = std::chrono::steady_clock::now() + lanthorn::test::kGenerousWait;
  while (!stdfs::exists(out) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(ReadFile("where.txt"), folder.string() + "\n");

  // A folder that is not there: nothing starts, and the error names it.
  const std::string absent = (mDir.path() / "absent").string();
  // The script is the one that just ran, so only the folder can make this start fail.
  const pp::RunResult missing = pp::Start(script, {}, absent);
  EXPECT_FALSE(missing.started);
  EXPECT_NE(missing.error.find(absent), std::string::npos) << missing.error;
}

// Quotes group but are not kept, and may open inside a word: pre"fix suf"fix becomes the single
// argument prefix suffix. An empty pair still yields an argument, while blanks alone yield none.
TEST(ProcessArguments, SplitsAtBlanksAndGroupsQuotes) {
  struct Case {
    const char* text;
    std::vector<std::string> expected;
  } cases[] = {
      {"", {}},
      {"   ", {}},
      {"a b\tc", {"a", "b", "c"}},
      {"  -x   1 ", {"-x", "1"}},
      {"\"two words\" next", {"two words", "next"}},
      {"pre\"fix suf\"fix", {"prefix suffix"}},
      {"\"\" end", {"", "end"}},
      {"a;b $X", {"a;b", "$X"}},
  };
  for (const Case& c : cases) EXPECT_EQ(pp::SplitArguments(c.text), c.expected) << c.text;
}
