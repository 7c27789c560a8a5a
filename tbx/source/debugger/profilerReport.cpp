// A finished profiler capture leaves the program as "PROFILER" packets to the
// connected client or as an XML report file. Times go out relative to the
// first event of the first frame.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "tbx/core/assert.h"
#include "tbx/core/infos.h"
#include "tbx/core/thread.h"
#include "tbx/debugger/profiler.h"
#include "tbx/io/fileStream.h"

namespace tbx::debugger {
namespace {

// The bytes the report replaces by entities.
const char* XmlEntity(unsigned char byte) {
  switch (byte) {
    case '<': return "&lt;";
    case '>': return "&gt;";
    case 160: return "&nbsp;";
    case '"': return "&#34;";
    case '&': return "&#38;";
    case '/': return "&#47;";
    case 128: return "&#128;";
    case 163: return "&#163;";
    case 165: return "&#165;";
    default: return nullptr;
  }
}

// Gives the recording threads time to leave the events they are in.
void SettleRecorders() {
  const NetworkSettings& settings = Debugger::GetInstance()->GetSettings();
  if (settings.sleep)
    settings.sleep(10);
  else
    Sleep(10);
}

// The event's description and, after a line feed, its end text.
std::string EventText(const Profiler::RecordedEvent& event) {
  std::string text = event.description ? event.description : "";
  if (event.endText) {
    text += '\n';
    text += event.endText;
  }
  return text;
}

void WriteSamples(PacketWriter& packet, const std::vector<Profiler::CpuSample>& samples, uint64_t base) {
  packet.WriteUInt32(static_cast<uint32_t>(samples.size()));
  for (const Profiler::CpuSample& sample : samples) {
    packet.WriteUInt64(sample.time - base);
    packet.WriteUInt64(sample.cycles);
    packet.WriteUInt64(sample.reserved);
  }
}

// Lines of the report, each cut to 1024 characters and ended by a line feed.
class XmlReportWriter {
 public:
  explicit XmlReportWriter(FileStream& file) : mFile(file) {}

  void Line(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    char line[Profiler::kXmlLineSize];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (length < 0) return;
    mFile.Write(line, static_cast<uint32_t>(std::min<size_t>(static_cast<size_t>(length), sizeof line - 1)));
    mFile.Write("\n", 1);
  }

  // A buffer holding the escaped text until the next call.
  const char* Escape(const char* text) {
    Profiler::EscapeXml(text, mEscaped, sizeof mEscaped);
    return mEscaped;
  }

  void Events(const Profiler::EventStack& stack, uint64_t base) {
    for (const Profiler::RecordedEvent* event : Profiler::GetEvents(stack)) {
      Line("      <group name=\"%s\">", Escape(event->label));
      Line("        <int name=\"begin\" value=\"%d\"/>", LowWord(event->begin - base));
      Line("        <int name=\"end\" value=\"%d\"/>", LowWord(event->end - base));
      Line("        <int name=\"depth\" value=\"%d\"/>", static_cast<int>(event->depth));
      Line("        <string name=\"desc\" value=\"%s\"/>", Escape(event->description));
      Line("        <int name=\"timeevent\" value=\"%d\"/>", static_cast<int>(event->timeEvent));
      Line("      </group>");
    }
  }

 private:
  // The report's times are the low 32 bits, read as a signed number.
  static int LowWord(uint64_t time) { return static_cast<int32_t>(static_cast<uint32_t>(time)); }

  FileStream& mFile;
  char mEscaped[Profiler::kXmlLineSize];
};

}  // namespace

size_t Profiler::EscapeXml(const char* text, char* out, size_t size) {
  if (size == 0) return 0;
  char* dst = out;
  char* const outEnd = out + size - 1;  // the terminator's place
  for (const char* src = text ? text : ""; *src; ++src) {
    const char* entity = XmlEntity(static_cast<unsigned char>(*src));
    const size_t length = entity ? std::strlen(entity) : 1;
    if (length > static_cast<size_t>(outEnd - dst)) break;
    if (entity)
      std::memcpy(dst, entity, length);
    else
      *dst = *src;
    dst += length;
  }
  TBX_ASSERT_MSG(dst <= outEnd, "dst <= outEnd");
  *dst = '\0';
  return static_cast<size_t>(dst - out);
}

size_t Profiler::CompleteFrames() const {
  if (mFrames.empty()) return 0;
  return mFrameByFrame ? mFrames.size() - 1 : mFrames.size();
}

uint64_t Profiler::BaseTime() const {
  if (mFrames.empty() || mFrames.front()->blocks.empty() || mFrames.front()->blocks.front()->count == 0) return 0;
  return mFrames.front()->blocks.front()->events[0].begin;
}

void Profiler::WriteEvents(PacketWriter& packet, const EventStack& stack, uint64_t base) const {
  const std::vector<const RecordedEvent*> events = GetEvents(stack);
  packet.WriteUInt32(static_cast<uint32_t>(events.size()));
  for (const RecordedEvent* event : events) {
    packet.WriteString(event->label);
    packet.WriteUInt64(event->begin - base);
    packet.WriteUInt64(event->end - base);
    packet.WriteUInt32(event->depth);
    packet.WriteBool(event->timeEvent != 0);
    packet.WriteString(EventText(*event).c_str());
  }
}

void Profiler::SendCapture() {
  SettleRecorders();
  ScopedLock scoped;
  const size_t frames = CompleteFrames();
  if (frames == 0) return;
  Infos* infos = GetInfos();
  if (infos) infos->SetString("profiler.precision", "nano", 0);
  AllRecordsLock records(*this);
  const uint64_t base = BaseTime();
  std::vector<const ThreadRecord*> threads;
  for (const ThreadRecord& record : mThreads)
    if (!record.stack.blocks.empty()) threads.push_back(&record);
  Debugger* debugger = Debugger::GetInstance();
  debugger->Send(*this, kPacketCaptureHeader, [&](PacketWriter& packet) {
    packet.WriteUInt32(0);
    packet.WriteUInt32(static_cast<uint32_t>(frames));
    packet.WriteUInt32(static_cast<uint32_t>(threads.size()));
    packet.WriteUInt32(infos ? static_cast<uint32_t>(infos->GetProperties().size()) : 0);
    if (infos) {
      for (const auto& [name, value] : infos->GetProperties()) {
        packet.WriteString(name.c_str());
        packet.WriteString(value.ToString(false).c_str());
      }
    }
    packet.WriteUInt64(GetFrequencyMHz());
    const int frameThread = mFrameThread.load();
    const bool known = frameThread >= 0 && frameThread < kMaxThreads;
    WriteSamples(packet, known ? mThreads[frameThread].samples : std::vector<CpuSample>(), base);
  });
  for (size_t i = 0; i < frames; ++i)
    debugger->Send(*this, kPacketFrame, [&](PacketWriter& packet) { WriteEvents(packet, *mFrames[i], base); });
  for (const ThreadRecord* record : threads) {
    debugger->Send(*this, kPacketThread, [&](PacketWriter& packet) {
      packet.WriteUInt32(record->reserved);
      packet.WriteString(record->name.c_str());
      WriteEvents(packet, record->stack, base);
      WriteSamples(packet, record->samples, base);
    });
  }
  debugger->Send(*this, kPacketCaptureEnd, [](PacketWriter&) {});
}

void Profiler::WriteXmlReport(const char* fileName) {
  SettleRecorders();
  ScopedLock scoped;
  if (mFrames.size() < 2) return;
  FileStream file(fileName, LocationHome | Create | Truncate | Write);
  if (!file.IsOpened()) return;
  AllRecordsLock records(*this);
  const uint64_t base = BaseTime();
  XmlReportWriter xml(file);
  xml.Line("<?xml version=\"1.0\"?>\n");
  xml.Line("<profiler>");
  xml.Line("  <group name=\"properties\">");
  if (const Infos* infos = GetInfos()) {
    for (const auto& [name, value] : infos->GetProperties())
      xml.Line("    <string name=\"%s\" value=\"%s\"/>", name.c_str(), xml.Escape(value.ToString(false).c_str()));
  }
  xml.Line("  </group>");
  xml.Line("  <group name=\"profilerEvents\">");
  for (size_t i = 0; i + 1 < mFrames.size(); ++i) {
    xml.Line("    <group name=\"frame\">");
    xml.Events(*mFrames[i], base);
    xml.Line("    </group>");
  }
  for (const ThreadRecord& record : mThreads) {
    if (record.stack.blocks.empty()) continue;
    xml.Line("    <group name=\"thread\">");
    xml.Events(record.stack, base);
    xml.Line("    </group>");
  }
  xml.Line("  </group>");
  xml.Line("</profiler>");
  file.Close();
}

}  // namespace tbx::debugger
