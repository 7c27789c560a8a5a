// A finished profiler capture as packets to the client and as the XML report:
// a capture scripted on a driven clock, its golden packet bodies and its
// golden report file, the escape table and the category list.
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "debuggerClient.h"
#include "packetBody.h"
#include "functionThread.h"
#include "tbx/core/infos.h"
#include "tbx/core/thread.h"
#include "tbx/debugger/profiler.h"
#include "buildPaths.h"

namespace profiler_report_test {

using tbx::debugger::Profiler;
using tbx::debugger::ProfilerCategory;
using tbx::debugger::ProfilerEvent;

// Scripts captures on a clock moved by hand and compares what the profiler emits: packet bodies
// byte for byte, the XML report line by line. ScriptedProfiler installs the clock and the
// properties and plays the events; ConnectedProfiler adds a client and hands back the packets
// meant for it. The tests that need both build the script first, so the client is gone before the
// capture is stopped and the clock is put back. The profiler and the time in Now() are shared by
// the whole process, so two of these tests must not run at once.
constexpr uint32_t kMHz = 2000;
// The CPU time is the same at every query, so each expected CPU figure is 700 * 2000 = 1,400,000.
constexpr uint64_t kCpuNs = 700;

// Hands out a reference, so that a script sets the time by assignment. The value is a plain
// integer: threads that share it need their own ordering, which RecordTwoFrames gets from its step
// mutex.
uint64_t& Now() {
  static uint64_t now = 0;
  return now;
}
uint64_t DrivenNanoseconds() { return Now(); }
bool DrivenCpu(int32_t, uint64_t& ns) {
  ns = kCpuNs;
  return true;
}

Profiler& TheProfiler() { return Profiler::GetInstance(); }

void Begin(const char* label, const char* description = nullptr) {
  ProfilerEvent event;
  event.label = label;
  event.description = description;
  TheProfiler().BeginEvent(event);
}
void End(const char* endText = nullptr) { Profiler::EndEvent(TheProfiler(), nullptr, endText); }

// A body with the profiler's event records.
class Body : public tbx_test::PacketBody<Body> {
 public:
  // Appends one event in wire order: label, begin, end, depth, time-event flag, text. The times
  // are relative to the start of the capture, and returning the body lets records be chained.
  Body& Event(const std::string& label, uint64_t begin, uint64_t end, uint32_t depth, bool time,
              const std::string& text) {
    return Str(label).U64(begin).U64(end).U32(depth).Bool(time).Str(text);
  }
};

// The driven clock, a fixed property store and a category of the test's own
// for the capture; the real clock comes back at the end.
class ScriptedProfiler {
 public:
  ScriptedProfiler() : mCategory("profilerReport/Test", true) {
    tbx::debugger::ProfilerClock clock;
    clock.nanoseconds = DrivenNanoseconds;
    clock.cpuNanoseconds = DrivenCpu;
    clock.frequencyMHz = kMHz;
    Profiler::SetClock(clock);
    // Makes a property store only when the process has none. Otherwise the three values below go
    // into the existing store, next to properties the test doesn't know; OwnsInfos() tells the two
    // cases apart.
    if (tbx::GetInfos() == nullptr) mInfos = std::make_unique<tbx::Infos>();
    tbx::GetInfos()->SetInt32("hw.ncpu", 4, 0);
    tbx::GetInfos()->SetInt32("hw.pageSize", 4096, 0);
    tbx::GetInfos()->SetString("test.path", "a/b", 0);
  }
  ~ScriptedProfiler() {
    // Also ends a capture that a failed ASSERT left running, and does so while the driven clock is
    // still installed.
    TheProfiler().StopCapture(nullptr);
    Profiler::SetClock({});
  }
  ScriptedProfiler(const ScriptedProfiler&) = delete;
  ScriptedProfiler& operator=(const ScriptedProfiler&) = delete;

  bool OwnsInfos() const { return mInfos != nullptr; }
  const ProfilerCategory& Category() const { return mCategory; }

  void Start() {
    // The start time is the zero point of every reported time: an event at 1100 is reported at
    // 100.
    Now() = 1000;
    TheProfiler().Update();  // the calling thread becomes the frame thread
    // The list of categories ends with a null pointer.
    ProfilerCategory* const listed[] = {&mCategory, nullptr};
    TheProfiler().StartCapture(listed, true);
  }

  // Two complete frames: the frame thread's nested events, a time event and
  // an end text; a worker's event in the first frame; the second frame ends
  // past 2^31 ns, where the report's low 32 bits turn negative.
  void RecordTwoFrames() {
    std::mutex mutex;
    std::condition_variable changed;
    int step = 0;
    const auto waitFor = [&](int wanted) {
      std::unique_lock<std::mutex> lock(mutex);
      // The predicate uses >=, so a step signalled before the wait begins isn't missed. The time
      // limit keeps a stuck partner thread from hanging the test run.
      changed.wait_for(lock, std::chrono::seconds(20), [&] { return step >= wanted; });
    };
    const auto signal = [&](int to) {
      std::lock_guard<std::mutex> lock(mutex);
      step = to;
      changed.notify_all();
    };
    // Started before the capture, so its start-up records nothing.
    tbx_test::FunctionThread worker([&] {
      tbx::GetCurrentThread()->SetName("profilerWorker");
      // Step 1 means the worker is named and waiting, 2 that the frame thread has closed its
      // events, 3 that the worker's event is finished. At each step just one side moves the clock.
      signal(1);
      waitFor(2);
      Now() = 1400;
      Begin("job", "w");
      Now() = 1500;
      End();
      signal(3);
    });
    worker.Start(0);
    waitFor(1);
    Start();
    Now() = 1100;
    // The label holds characters that XML must escape, while the packet carries them unchanged.
    // The description "x" and the end text "y" from End() below arrive as one text, "x\ny".
    Begin("a<b/c", "x");
    Now() = 1200;
    Begin("inner");
    Now() = 1250;
    End();
    Now() = 1260;
    ProfilerEvent tick;
    tick.label = "tick";
    // Recorded while "a<b/c" is still open, hence depth 1; its begin and end are both 260.
    TheProfiler().TimeEvent(tick, mCategory);
    Now() = 1300;
    End("y");
    signal(2);
    // The worker has to finish before Update() closes the frame, or its event would not fall into
    // the first one.
    waitFor(3);
    Now() = 2000;
    TheProfiler().Update();
    // The second frame ends 3,000,000,000 ns after the start. Read as a signed 32-bit number that
    // is 3,000,000,000 - 4,294,967,296 = -1,294,967,296.
    Now() = 1000 + 3000000000ull;
    TheProfiler().Update();
  }

 private:
  ProfilerCategory mCategory;
  std::unique_ptr<tbx::Infos> mInfos;
};

// The debugger's listener with a client that completed the handshake; the
// profiler is registered with it for the test's length.
class ConnectedProfiler {
 public:
  ConnectedProfiler() {
    // Registers the profiler only if it has no debugger yet, and remembers that, so the destructor
    // takes back just its own registration.
    if (TheProfiler().GetDebugger() == nullptr) {
      tbx::debugger::Debugger::GetInstance()->RegisterModule(&TheProfiler());
      mRegistered = true;
    }
    mClient = std::make_unique<tbx_test::DebuggerClient>();
    mSockets->CompleteHandshake();
  }
  ~ConnectedProfiler() {
    // The connection closes first and the module is unregistered last, so the profiler is still
    // known to the debugger during the disconnect.
    mSockets->Disconnect();
    mClient.reset();
    if (mRegistered) tbx::debugger::Debugger::GetInstance()->UnregisterModule(&TheProfiler());
  }
  ConnectedProfiler(const ConnectedProfiler&) = delete;
  ConnectedProfiler& operator=(const ConnectedProfiler&) = delete;

  // What the profiler sent since the last call.
  std::vector<tbx_test::Frame> Received(bool withCategories = false) {
    std::vector<tbx_test::Frame> frames;
    // Packets of other modules are dropped. Category lists are dropped too unless asked for, since
    // an Update() after a new connection sends one and would upset the packet counts. A dropped
    // packet is used up and doesn't return in a later call.
    for (tbx_test::Frame& frame : tbx_test::Exchange(*mClient, {}))
      if (frame.module == "PROFILER" && (withCategories || frame.type != Profiler::kPacketCategoryList))
        frames.push_back(frame);
    return frames;
  }
  tbx_test::DebuggerClient& Client() { return *mClient; }

 private:
  tbx_test::DebuggerSockets mSockets;
  std::unique_ptr<tbx_test::DebuggerClient> mClient;
  bool mRegistered = false;
};

std::string ReadFile(const std::filesystem::path& path) {
  // Binary mode keeps the line ends as written. A file that can't be opened gives an empty string.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // A final newline adds no empty line: "a\n" and "a" both give one line.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::filesystem::path ReportPath(const char* name) {
  // Each caller passes a name of its own, so the reports of different tests don't overwrite each
  // other.
  return std::filesystem::temp_directory_path() /
         (std::string("profilerReport_") + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
          "_" + name + ".xml");
}

TEST(ProfilerReport, ACaptureIsSentAsHeaderFramesThreadsAndEnd) {
  ScriptedProfiler script;
  ConnectedProfiler connection;
  script.RecordTwoFrames();
  connection.Received();  // whatever the frames sent meanwhile
  TheProfiler().StopCapture(nullptr);
  const std::vector<tbx_test::Frame> frames = connection.Received();

  // The number of frames, then three values per frame: its end time, the CPU figure and a zero.
  // The CPU clock ignores the thread, so the same block closes both the header and the worker's
  // packet.
  const Body samples = Body().U32(2).U64(1000).U64(kCpuNs * kMHz).U64(0).U64(3000000000ull).U64(kCpuNs * kMHz).U64(0);
  Body header;
  header.U32(0).U32(2).U32(1);
  const tbx::Infos::PropertyMap& properties = tbx::GetInfos()->GetProperties();
  // With a store of its own the test can spell out the whole list, sorted by name;
  // "profiler.precision" is in it although the script doesn't set it. With a borrowed store the
  // expected list is read from that store.
  if (script.OwnsInfos()) {
    header.U32(4).Str("hw.ncpu").Str("4").Str("hw.pageSize").Str("4096").Str("profiler.precision").Str("nano");
    header.Str("test.path").Str("a/b");
  } else {
    header.U32(static_cast<uint32_t>(properties.size()));
    for (const auto& [name, value] : properties) header.Str(name).Str(value.ToString(false));
  }
  header.U64(kMHz);
  std::vector<uint8_t> headerBytes = header.Bytes();
  headerBytes.insert(headerBytes.end(), samples.Bytes().begin(), samples.Bytes().end());

  Body frame0;
  // The profiler adds the two frame markers itself. Events stand in the order they began, so
  // "a<b/c" comes before "inner" although it ends later.
  frame0.U32(5)
      .Event("[tbx] Begin Frame", 0, 0, 0, false, "")
      .Event("a<b/c", 100, 300, 0, false, "x\ny")
      .Event("inner", 200, 250, 1, false, "")
      .Event("tick", 260, 260, 1, true, "")
      .Event("[tbx] End Frame", 1000, 1000, 0, false, "");
  // The second frame begins at 1000, exactly where the first ended.
  Body frame1;
  frame1.U32(2)
      .Event("[tbx] Begin Frame", 1000, 1000, 0, false, "")
      .Event("[tbx] End Frame", 3000000000ull, 3000000000ull, 0, false, "");
  Body thread;
  // The worker's event goes into a packet of its own thread and not into the frame's packet: 1400
  // to 1500 becomes 400 to 500.
  thread.U32(0).Str("profilerWorker").U32(1).Event("job", 400, 500, 0, false, "w");
  std::vector<uint8_t> threadBytes = thread.Bytes();
  threadBytes.insert(threadBytes.end(), samples.Bytes().begin(), samples.Bytes().end());

  // Stops here on a wrong count, because the loop below indexes frames by the expected list.
  ASSERT_EQ(frames.size(), 5u);
  // The packet types are written as numbers, so a changed constant in the profiler fails here.
  const std::vector<std::pair<uint32_t, std::vector<uint8_t>>> expected = {
      {3, headerBytes}, {4, frame0.Bytes()}, {4, frame1.Bytes()}, {5, threadBytes}, {6, {}}};
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(frames[i].type, expected[i].first) << "packet " << i;
    EXPECT_EQ(frames[i].body, expected[i].second) << "packet " << i;
  }
  // Sending the capture also frees its frame records.
  EXPECT_EQ(TheProfiler().GetFrameRecordCount(), 0u);
}

TEST(ProfilerReport, TheClientsStopSendsTheCaptureAtTheNextUpdate) {
  ScriptedProfiler script;
  ConnectedProfiler connection;
  Now() = 1000;
  TheProfiler().Update();
  connection.Client().SendFrame("PROFILER", Profiler::kPacketStartCapture);
  // The client's packet takes effect at some later moment, so the test polls. The clock stays at
  // 1000 until the capture runs, which makes 1000 its zero point.
  ASSERT_TRUE(tbx_test::PollUntil([] { return TheProfiler().IsCapturing(); }));
  Now() = 2000;
  TheProfiler().Update();
  connection.Client().SendFrame("PROFILER", Profiler::kPacketStopCapture);
  ASSERT_TRUE(tbx_test::PollUntil([] { return !TheProfiler().IsCapturing(); }));
  // The stop has ended the capture but sent nothing; the packets wait for the next Update().
  EXPECT_TRUE(connection.Received().empty());
  Now() = 3000;
  TheProfiler().Update();
  const std::vector<tbx_test::Frame> frames = connection.Received();
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0].type, Profiler::kPacketCaptureHeader);
  EXPECT_EQ(frames[1].type, Profiler::kPacketFrame);
  EXPECT_EQ(frames[2].type, Profiler::kPacketCaptureEnd);
  // One frame, no thread with events.
  const std::vector<uint8_t> counts(frames[0].body.begin(), frames[0].body.begin() + 12);
  // Only the first 12 bytes, three 32-bit numbers, are compared, since the properties after them
  // depend on the store. The Update() at 3000 delivers the capture without adding a second frame.
  EXPECT_EQ(counts, Body().U32(0).U32(1).U32(0).Bytes());
  Body frame;
  frame.U32(2).Event("[tbx] Begin Frame", 0, 0, 0, false, "").Event("[tbx] End Frame", 1000, 1000, 0, false, "");
  EXPECT_EQ(frames[1].body, frame.Bytes());
  EXPECT_EQ(TheProfiler().GetFrameRecordCount(), 0u);
}

TEST(ProfilerReport, TheXmlReportMatchesTheGoldenFile) {
  ScriptedProfiler script;
  // A borrowed store may hold properties that the golden file doesn't list.
  if (!script.OwnsInfos()) GTEST_SKIP() << "another property store is alive";
  script.RecordTwoFrames();
  const std::filesystem::path path = ReportPath("golden");
  TheProfiler().StopCapture(path.c_str());
  const std::vector<std::string> written = SplitLines(ReadFile(path));
  const std::vector<std::string> golden =
      SplitLines(ReadFile(std::filesystem::path(TBX_TEST_DATA_DIR) / "profilerReport.xml"));
  // Removed before the checks, so a failing ASSERT leaves no report behind.
  std::filesystem::remove(path);
  // Without this a missing golden file and an unwritten report would compare as equal.
  ASSERT_FALSE(golden.empty());
  ASSERT_EQ(written.size(), golden.size());
  for (size_t i = 0; i < golden.size(); ++i) EXPECT_EQ(written[i], golden[i]) << "line " << i + 1;
}

TEST(ProfilerReport, ACaptureWithoutACompleteFrameSendsNothingAndWritesNoFile) {
  ScriptedProfiler script;
  {
    ConnectedProfiler connection;
    connection.Received();
    // No Update() follows the start, so the frame that was opened never completes.
    script.Start();
    TheProfiler().StopCapture(nullptr);
    EXPECT_TRUE(connection.Received().empty());
  }
  const std::filesystem::path path = ReportPath("oneFrame");
  script.Start();
  TheProfiler().StopCapture(path.c_str());
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(ProfilerReport, AnEscapedTextIsCutBeforeTheBufferEnds) {
  struct Case {
    std::string text;
    std::string escaped;
  };
  // Bytes above 127 must be read as unsigned: 0xA3 gives 163, where a signed char would give -93.
  // In the last case 255 entities take 1,020 bytes, and a 256th would reach 1,024 and leave no
  // room for the terminator.
  const std::vector<Case> cases = {
      {"a<b", "a&lt;b"},
      {"/", "&#47;"},
      {"\xA0", "&nbsp;"},
      {"<>\"&/", "&lt;&gt;&#34;&#38;&#47;"},
      {"\x80\xA3\xA5", "&#128;&#163;&#165;"},
      {"plain text 123", "plain text 123"},
      {"", ""},
      // 1,023 characters fill the buffer; the rest is cut.
      {std::string(1100, 'a'), std::string(1023, 'a')},
      // 255 entities take 1,020 bytes; the 256th no longer fits whole.
      {std::string(300, '<'), [] {
         std::string s;
         for (int i = 0; i < 255; ++i) s += "&lt;";
         return s;
       }()},
  };
  for (const Case& c : cases) {
    // Sixteen marked bytes lie behind the size passed to EscapeXml; the loop below finds any write
    // past the end.
    std::vector<char> buffer(Profiler::kXmlLineSize + 16, '#');
    const size_t length = Profiler::EscapeXml(c.text.c_str(), buffer.data(), Profiler::kXmlLineSize);
    EXPECT_EQ(std::string(buffer.data()), c.escaped) << c.text.substr(0, 20);
    EXPECT_EQ(length, c.escaped.size());
    for (size_t i = Profiler::kXmlLineSize; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], '#');
  }
}

TEST(ProfilerReport, ALongLabelGivesAReportLineOfAtMost1023Characters) {
  ScriptedProfiler script;
  // Each slash becomes five characters, so the escaped label alone would need 15,000.
  const std::string label(3000, '/');
  script.Start();
  Begin(label.c_str());
  End();
  // Completes the frame; without a complete frame no report would be written.
  TheProfiler().Update();
  const std::filesystem::path path = ReportPath("long");
  TheProfiler().StopCapture(path.c_str());
  const std::vector<std::string> lines = SplitLines(ReadFile(path));
  std::filesystem::remove(path);
  bool found = false;
  for (const std::string& line : lines) {
    EXPECT_LE(line.size(), 1023u);
    // Matches only at the start of the line. It shows that the long label was cut and not left
    // out.
    if (line.rfind("      <group name=\"&#47;&#47;", 0) == 0) found = true;
  }
  EXPECT_TRUE(found);
}

// Packet 7: count, then per primary category its name, flag and index.
struct SentCategory {
  std::string name;
  bool enabled;
  uint32_t index;
};
std::vector<SentCategory> ParseCategories(const std::vector<uint8_t>& body) {
  tbx::debugger::PacketReader reader(body.data(), static_cast<uint32_t>(body.size()));
  // The leading count sets how many records are read. Bytes left over at the end fail the check
  // below.
  std::vector<SentCategory> categories(reader.ReadUInt32());
  for (SentCategory& category : categories) {
    category.name = reader.ReadString();
    category.enabled = reader.ReadUInt8() != 0;
    category.index = reader.ReadUInt32();
  }
  EXPECT_EQ(reader.Available(), 0u);
  return categories;
}

TEST(ProfilerReport, TheCategoryListIsSentWhenItChangedAndAfterEachConnection) {
  ProfilerCategory on("profilerReport/On", true);
  ProfilerCategory off("profilerReport/Off", false);
  ProfilerCategory again("profilerReport/On", false);  // a duplicate: not listed
  // Nothing changes between the two rounds, so the list in the second one is due to the new
  // connection alone.
  for (int connection = 0; connection < 2; ++connection) {
    ConnectedProfiler connected;
    // Empties the queue, so the single packet expected below comes from the Update() that follows.
    connected.Received(true);
    TheProfiler().Update();
    const std::vector<tbx_test::Frame> sent = connected.Received(true);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, Profiler::kPacketCategoryList);
    const std::vector<SentCategory> categories = ParseCategories(sent[0].body);
    ASSERT_EQ(categories.size(), static_cast<size_t>(TheProfiler().GetCategoryCount()));
    ASSERT_GE(categories.size(), 2u);
    // Other categories may already exist, but the two new ones stand at the end, in the order they
    // were made. The duplicate adds no entry, and its false flag doesn't switch the first one off.
    const SentCategory& first = categories[categories.size() - 2];
    const SentCategory& second = categories.back();
    EXPECT_EQ(first.name, "profilerReport/On");
    EXPECT_TRUE(first.enabled);
    EXPECT_EQ(second.name, "profilerReport/Off");
    EXPECT_FALSE(second.enabled);
    EXPECT_EQ(second.index, first.index + 1);
    EXPECT_EQ(first.index, static_cast<uint32_t>(on.GetId()));
    // Unchanged: not sent again in this connection.
    TheProfiler().Update();
    EXPECT_TRUE(connected.Received(true).empty());
  }
}

}  // namespace profiler_report_test
