// The debugger's "COMMON" module: the handshake and the client's requests,
// call stacks as handles of the process-wide address table with their
// symbols, and the launch of the desktop debugger program.
#include "tbx/debugger/common.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>
#include <unordered_map>

#include "platform/console.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/symbols.h"
#include "tbx/core/assert.h"
#include "tbx/core/hash.h"
#include "tbx/debug/logger.h"
#include "tbx/debugger/alloc.h"
#include "tbx/debugger/debuggerAllocator.h"
#include "tbx/io/paths.h"

namespace tbx::debugger {
namespace {

constexpr uint32_t kMaxCapturedFrames = 256;
// Frames dropped at the outer end of every capture: the thread's start-up.
constexpr uint32_t kOuterFrames = 3;
// Frames skipped at the inner end: the capture itself and three callers (the
// allocation hooks that call it).
constexpr int kInnerFrames = 4;
// A call-stack request holds room for this many addresses.
constexpr uint32_t kMaxRequestDepth = 63;

// The table's storage comes from the debugger's own heap (DebuggerAllocator),
// never from the allocators the memory monitor watches: it captures inside
// their hooks.
struct AddressTable {
  std::unordered_map<uintptr_t, uint32_t, std::hash<uintptr_t>, std::equal_to<uintptr_t>,
                     DebuggerAllocator<std::pair<const uintptr_t, uint32_t>>>
      handles;
  // Handle h is the address at h - 1.
  std::vector<uintptr_t, DebuggerAllocator<uintptr_t>> addresses;
};

AddressTable& GetAddressTable() {
  static AddressTable* table = new (DebuggerAlloc(sizeof(AddressTable))) AddressTable;  // lives until the process ends
  return *table;
}

std::string& ToolsPathOverride() {
  static std::string* path = new std::string;
  return *path;
}

}  // namespace

uint32_t GetCallStackHandle(const void* address) {
  if (address == nullptr) return 0;
  ScopedLock lock;
  AddressTable& table = GetAddressTable();
  const uintptr_t key = reinterpret_cast<uintptr_t>(address);
  const auto found = table.handles.find(key);
  if (found != table.handles.end()) return found->second;
  // Return addresses are bounded by the program's code, so the table stays
  // far below the handles a u32 holds.
  table.addresses.push_back(key);
  const uint32_t handle = static_cast<uint32_t>(table.addresses.size());
  table.handles.emplace(key, handle);
  return handle;
}

const void* GetCallStackAddress(uint32_t handle) {
  ScopedLock lock;
  const AddressTable& table = GetAddressTable();
  if (handle == 0 || handle > table.addresses.size()) return nullptr;
  return reinterpret_cast<const void*>(table.addresses[handle - 1]);
}

__attribute__((noinline)) uint32_t CaptureCallStack(uint32_t* handles, uint32_t n, uint32_t* hash) {
  ScopedLock lock;
  if (hash) *hash = 0;
  if (handles == nullptr || n == 0) return 0;
  std::fill(handles, handles + n, 0u);
  CommonModule* common = CommonModule::GetInstance();
  if (common->mCapture == nullptr) return 0;
  const int want = static_cast<int>(std::min(n, kMaxCapturedFrames) + kOuterFrames);
  const int captured = common->mCapture(common->mFrames, kInnerFrames, want);
  const uint32_t used = captured > static_cast<int>(kOuterFrames) ? static_cast<uint32_t>(captured) - kOuterFrames : 0;
  uint32_t combined = 0;
  for (uint32_t i = 0; i < used; ++i) {
    handles[i] = GetCallStackHandle(common->mFrames[i]);
    combined = HashCombine(combined, handles[i]);
  }
  // 0 means "no call stack" to those who key stacks by their hash.
  if (hash) *hash = used && combined == 0 ? 1 : combined;
  return used;
}

bool ResolveSymbol(uint32_t handle, SymbolInfo& symbol) {
  const void* address = GetCallStackAddress(handle);
  std::string name;
  if (address == nullptr || !platform::symbols::FindFunctionName(address, name)) {
    symbol.name = "error";
    return false;
  }
  symbol.name = name;
  platform::symbols::SourceLine line;
  std::string error;
  if (platform::symbols::FindSourceLine(address, line, &error)) {
    symbol.file = line.file;
    symbol.line = line.line;
    return true;
  }
  symbol.file = "error";
  symbol.line = 666;
  // A missing addr2line would fail every address alike: said once.
  static std::atomic<bool> sToolReported{false};
  if (!error.empty() && !sToolReported.exchange(true))
    Log("debugger", LOG_WARNING, "call stacks have no source lines (binutils' addr2line is needed): %s\n",
        error.c_str());
  return true;
}

CommonModule* CommonModule::GetInstance() {
  static CommonModule* instance = new (DebuggerAlloc(sizeof(CommonModule))) CommonModule;  // lives until the process ends
  return instance;
}

CommonModule::CommonModule()
    : Module("COMMON", ""),
      mCapture(platform::symbols::CaptureStackBackTrace),
      mOutput(platform::console::WriteDebuggerOutput) {
  // The first backtrace loads the unwinder; that happens here rather than
  // inside an allocation hook.
  mCapture(mFrames, 0, 1);
}

CommonModule::~CommonModule() = default;

void CommonModule::SetDebugOutput(OutputFunction output) {
  mOutput = output ? output : platform::console::WriteDebuggerOutput;
}

void CommonModule::GetImageSize(bool depth, uint32_t& width, uint32_t& height, const uint8_t*& pixels,
                                size_t& bytes) const {
  width = 0;
  height = 0;
  pixels = nullptr;
  bytes = 0;
  if (mImageSource && mImageSource(depth, width, height, pixels, bytes) && pixels) return;
  width = 0;
  height = 0;
  pixels = nullptr;
  bytes = 0;
}

void CommonModule::OnPacket(uint32_t type, PacketReader& reader) {
  Debugger* debugger = Debugger::GetInstance();
  switch (type) {
    case 0: {
      const std::string a = reader.ReadString();
      const std::string b = reader.ReadString();
      uint32_t count = reader.Available() >= 4 ? reader.ReadUInt32() : 0;
      TBX_ASSERT_MSG(count < kMaxRequestDepth + 1, "depth < 64");
      // Only the addresses the request holds room for and the body carries.
      count = std::min({count, kMaxRequestDepth, reader.Available() / 4});
      uint32_t handles[kMaxRequestDepth];
      for (uint32_t i = 0; i < count; ++i) handles[i] = reader.ReadUInt32();
      SendCallStack(a.c_str(), b.c_str(), count, handles);
      break;
    }
    case 1: {
      char announcement[1000] = {};
      debugger->BuildAnnouncement(announcement, sizeof announcement);
      debugger->Send(*this, 4, [&](PacketWriter& packet) { packet.WriteString(announcement); });
      break;
    }
    case 2:
      debugger->Send(*this, 10, [debugger](PacketWriter& packet) {
        packet.WriteUInt32(static_cast<uint32_t>(debugger->GetModules().size()));
        for (const auto& entry : debugger->GetModules()) {
          packet.WriteString(entry.second->GetName());
          packet.WriteString(entry.second->GetDescription());
        }
      });
      break;
    case 3:
      debugger->CompleteHandshake();
      break;
    default:
      break;
  }
}

void CommonModule::SendCallStack(const char* a, const char* b, uint32_t count, const uint32_t* handles) {
  Debugger::GetInstance()->Send(*this, 6, [&](PacketWriter& packet) {
    packet.WriteString(a);
    packet.WriteString(b);
    packet.WriteUInt32(count);
    mOutput("call stack:\n");
    for (uint32_t i = 0; i < count; ++i) {
      // A failed name look-up leaves the file empty and the line 0.
      SymbolInfo symbol;
      ResolveSymbol(handles[i], symbol);
      const int written = std::snprintf(mText, sizeof mText, "%s(%d): %s\n", symbol.file.c_str(),
                                        static_cast<int>(symbol.line), symbol.name.c_str());
      TBX_ASSERT_MSG(written >= 0 && static_cast<size_t>(written) < sizeof mText, "strlen(tmp) < sizeof(tmp)");
      mOutput(mText);
      packet.WriteString(symbol.name.c_str());
      packet.WriteString(symbol.file.c_str());
      packet.WriteUInt32(symbol.line);
    }
  });
}

void CommonModule::SendValue(uint32_t value) {
  Debugger::GetInstance()->Send(*this, 5, [value](PacketWriter& packet) { packet.WriteUInt32(value); });
}

void CommonModule::SendText(const char* text) {
  Debugger::GetInstance()->Send(*this, 9, [text](PacketWriter& packet) { packet.WriteString(text); });
}

void CommonModule::SendOpenConsole() {
  Debugger::GetInstance()->Send(*this, 11, [](PacketWriter&) {});
}

void CommonModule::SendImage(bool depth) {
  uint32_t width = 0, height = 0;
  const uint8_t* pixels = nullptr;
  size_t available = 0;
  GetImageSize(depth, width, height, pixels, available);
  Debugger::GetInstance()->Send(*this, depth ? 8 : 7, [&](PacketWriter& packet) {
    packet.WriteUInt32(width);
    packet.WriteUInt32(height);
    packet.WriteUInt32(4);
    if (depth) {
      packet.WriteFloat(1000000.0f);
      packet.WriteFloat(-10000000.0f);
    }
    // Never more than the image holds.
    const uint64_t bytes = std::min<uint64_t>(uint64_t{width} * height * 4, available);
    if (bytes) packet.Write(pixels, static_cast<uint32_t>(bytes));
  });
}

void SetToolsPath(const char* path) { ToolsPathOverride() = path ? path : ""; }

const std::string& GetToolsPath() { return ToolsPathOverride(); }

void LaunchDebuggerConsole(bool console) {
  Debugger* debugger = Debugger::GetInstance();
  if (debugger->IsConnected()) {
    CommonModule::GetInstance()->SendOpenConsole();
    return;
  }
  std::string path = GetToolsPath();
  if (path.empty()) platform::registry::GetString("Software\\Hollenby\\TBX", "Path", path);
  if (path.empty()) return;
  NormalizeSeparators(path);
  const int port = debugger->GetPort();
  if (port <= 0 || !debugger->IsListening()) {
    Log("debugger", LOG_WARNING, "the desktop debugger is not started: this program's debugger is not listening\n");
    return;
  }
  // The address the client can reach: the listener's own, unless it listens
  // on every interface.
  std::string host = debugger->GetListenAddress();
  if (host.empty() || host == "0.0.0.0") {
    char address[256] = {};
    host = debugger->GetHostAddress(address, sizeof address) ? address : "127.0.0.1";
  }
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  const std::string program = path + "/tools/debugger/" + (console ? "tbxDebuggerConsole" : "tbxDebugger");
  const platform::process::RunResult started =
      platform::process::Start(program, {"-connect", host, std::to_string(port)});
  if (!started.started)
    Log("debugger", LOG_ERROR, "cannot start the desktop debugger: %s\n", started.error.c_str());
}

}  // namespace tbx::debugger
