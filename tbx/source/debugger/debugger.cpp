// The remote debugger: module registry, the client connection and its
// framed packets, discovery, and the per-frame step.
#include "tbx/debugger/debugger.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tbx/app/app.h"
#include "tbx/core/assert.h"
#include "tbx/core/bytearray.h"
#include "tbx/core/thread.h"
#include "tbx/core/time.h"
#include "tbx/debug/console.h"
#include "tbx/debug/logger.h"
#include "tbx/debugger/alloc.h"
#include "tbx/debugger/common.h"
#include "tbx/debugger/dconsole.h"
#include "tbx/debugger/macroModule.h"
#include "tbx/debugger/memoryMonitor.h"
#include "tbx/debugger/netInterface.h"
#include "tbx/debugger/profiler.h"
#include "tbx/debugger/tweakable.h"
#include "tbx/debugger/visualizer.h"
#include "tbx/io/perfCounters.h"

namespace tbx::debugger {
namespace {

constexpr int kFirstPort = 7940;
constexpr int kAutomaticPorts = 10;
constexpr uint32_t kDebuggerHeaderSize = 16;
constexpr uint32_t kNameSize = 8;
constexpr const char* kDiscoveryGroup = "234.5.6.7";
constexpr int kDiscoveryPort = 4567;
constexpr int kMaxDiscoveryQuery = 1000;
constexpr float kWriteTimeout = 1.0f;

}  // namespace

std::recursive_mutex& GetLock() {
  static std::recursive_mutex* sLock = new std::recursive_mutex;
  return *sLock;
}

Module::~Module() {
  if (mDebugger) mDebugger->UnregisterModule(this);
}

PacketWriter& Module::GetPacket() const { return Debugger::GetInstance()->GetPacket(); }

void Module::Send(const PacketWriter& packet) const {
  Debugger* debugger = mDebugger ? mDebugger : Debugger::GetInstance();
  debugger->SendPacket(packet, *this);
}

Debugger* Debugger::GetInstance() {
  static Debugger sInstance;
  return &sInstance;
}

Debugger::~Debugger() { Shutdown(); }

const char* Debugger::GetRendererName(uint32_t rendererKind) {
  switch (rendererKind) {
    case 0: return "Null";
    case 1: return "OpenGL ES 1";
    case 2: return "OpenGL ES 2";
    case 3: return "OpenGL ES";
    case 4: return "OpenGL ES 3";
    case 16: return "OpenGL Fixed";
    case 32: return "OpenGL GLSL";
    case 64: return "OpenGL Cg";
    case 112: return "OpenGL";
    case 128: return "Platform Specific";
    case 256: return "Direct3D 11";
    case 512: return "sceGXM";
    default: return "Unknown";
  }
}

uint64_t Debugger::Now() const { return mSettings.milliseconds ? mSettings.milliseconds() : GetMilliseconds(); }

bool Debugger::OnEvent(const CoreEvent& event) {
  if (event.mType != AET_SYSTEM) return false;
  const int32_t code = static_cast<const SystemEvent&>(event).mCode;
  if (code == 1) OpenSockets();
  if (code == 2) CloseSockets();
  return false;
}

namespace {

// The memory monitor records its stacks through the COMMON module's capture,
// symbols and packet 6.
void InstallMemoryCallStacks() {
  MemoryCallStackSource source;
  source.capture = [](uint32_t* frames, uint32_t max) { return CaptureCallStack(frames, max); };
  source.functionName = [](uint32_t frame, char* name, size_t size) {
    SymbolInfo symbol;
    if (size == 0 || !ResolveSymbol(frame, symbol)) return false;
    std::snprintf(name, size, "%s", symbol.name.c_str());
    return true;
  };
  source.send = [](const char* textA, const char* textB, const uint32_t* frames, uint32_t count) {
    CommonModule::GetInstance()->SendCallStack(textA, textB, count, frames);
  };
  MemoryMonitor::SetCallStackSource(source);
}

}  // namespace

bool Debugger::Init(uint32_t rendererKind) {
  if (IsStarted()) {
    Log("debugger", 3, "the remote debugger is started already\n");
    return false;
  }
  if (!InitNetwork()) return false;
  mRendererKind = rendererKind;
  OpenSockets();
  InstallMemoryCallStacks();
  Module* builtIn[] = {MemoryMonitor::GetInstance(), CommonModule::GetInstance(), DConsole::GetInstance(),
                       MacroModule::GetInstance(),  GetPerfCounters(),          &Profiler::GetInstance(),
                       Tweaker::GetInstance(),      NetworkMonitor::GetInstance(), &Visualizer::GetInstance()};
  for (Module* module : builtIn)
    if (module->mDebugger == nullptr) RegisterModule(module);
  const char* wait = std::getenv("WAIT_CONNECTION");
  if (wait && std::strcmp(wait, "true") == 0) WaitConnection(10);
  return true;
}

void Debugger::Update() {
  for (auto& entry : mModules) entry.second->Update();
  SetPerfCounter("AllocSize.Debugger", static_cast<int32_t>(AllocSize.load()));
  SetPerfCounter("AllocCount.Debugger", static_cast<int32_t>(AllocCount.load()));
  Poll();
}

bool Debugger::WaitConnection(uint32_t seconds) {
  const uint64_t start = Now();
  while (!IsConnected()) {
    if (Now() - start >= static_cast<uint64_t>(seconds) * 1000) return false;
    Poll();
    if (mSettings.sleep)
      mSettings.sleep(5);
    else
      Sleep(5);
  }
  return true;
}

bool Debugger::IsConnected() const { return mClient != nullptr && mHandshakeDone; }

bool Debugger::IsListening() const { return mNet != nullptr && mNet->isOpen(); }

bool Debugger::IsDiscoveryOpen() const { return mDiscovery != nullptr && mDiscovery->isOpen(); }

void Debugger::CompleteHandshake() {
  mHandshakeDone = true;
  for (auto& entry : mModules) entry.second->OnConnect();
  for (auto callback : mCallbacks) callback(true);
}

void Debugger::AddConnectionCallback(void (*callback)(bool)) {
  if (callback) mCallbacks.insert(callback);
}

void Debugger::Disconnect() {
  if (mClient) {
    {
      ScopedLock lock;
      delete mClient;
      mClient = nullptr;
    }
    for (auto& entry : mModules) entry.second->OnDisconnect();
    for (auto callback : mCallbacks) callback(false);
  }
  mReceived.clear();
  mHandshakeDone = false;
}

void Debugger::OpenSockets() {
  if (mDiscovery == nullptr) mDiscovery = new CNetServer;
  if (mNet == nullptr) {
    mNet = new CNetServer;
    Listen();
  }
}

void Debugger::CloseSockets() {
  Disconnect();
  delete mNet;
  mNet = nullptr;
  delete mDiscovery;
  mDiscovery = nullptr;
}

void Debugger::Shutdown() {
  for (auto& entry : mModules) entry.second->OnShutdown();
  CloseSockets();
}

bool Debugger::Listen() {
  const int tries = mSettings.port >= 0 ? 1 : kAutomaticPorts;
  for (int i = 0; i < tries; ++i) {
    const int port = mSettings.port >= 0 ? mSettings.port : kFirstPort + i;
    if (!mNet->listen(port, mSettings.everyAddress)) continue;
    char host[512] = {};
    CNetServer::getHostName(host, 256);
    mPort = mNet->getPort();
    Console::Print("debugger listening: %s:%d\n", host, mPort);
    return true;
  }
  return false;
}

void Debugger::RegisterModule(Module* module) {
  TBX_ASSERT_MSG(module->mName.size() <= 8, "module->mName.size() <= 8");
  TBX_ASSERT_MSG(mModules.find(module->mName) == mModules.end(), "mModules.find(module->mName) == mModules.end()");
  mModules[module->mName] = module;
  module->mDebugger = this;
}

void Debugger::UnregisterModule(Module* module) {
  if (mModules.empty()) return;
  const auto found = mModules.find(module->mName);
  TBX_ASSERT_MSG(found != mModules.end(), "mModules.find(module->mName) != mModules.end()");
  // A module that a later one of the same name replaced leaves that one.
  if (found != mModules.end() && found->second == module) mModules.erase(found);
  module->mDebugger = nullptr;
}

Module* Debugger::FindModule(const char* name) const {
  if (name == nullptr) return nullptr;
  const auto found = mModules.find(std::string_view(name));
  return found == mModules.end() ? nullptr : found->second;
}

std::string Debugger::GetListenAddress() const { return mNet ? mNet->getBoundAddress() : ""; }

std::string Debugger::GetDiscoveryAddress() const { return mDiscovery ? mDiscovery->getBoundAddress() : ""; }

bool Debugger::GetHostAddress(char* buffer, size_t size) const { return CNetServer::getHostAddress(buffer, size); }

bool Debugger::BuildAnnouncement(char* buffer, size_t length) const {
  char host[512] = {};
  CNetServer::getHostName(host, 256);
  const int written =
      std::snprintf(buffer, length, "host=%s:%d\nrenderer=%s\nos=%s\nidentifier=%s\n", host, mPort,
                    GetRendererName(mRendererKind), GetOSName(), "Default Identifier");
  const bool fits = written >= 0 && static_cast<size_t>(written) < length;
  TBX_ASSERT_MSG(fits, "strlen(buffer) < length");
  return fits;
}

void Debugger::SendPacket(const PacketWriter& packet, const Module& module) {
  TBX_ASSERT_MSG(std::strlen(module.GetName()) <= kNameSize, "module->GetName().size() <= 8");
  ScopedLock lock;
  if (mClient == nullptr || !mClient->isConnected()) return;
  uint8_t header[kDebuggerHeaderSize] = {};
  StoreLe32(header, packet.GetSize());
  StoreLe32(header + 4, packet.GetType());
  // A name of 8 characters fills its field without a terminator.
  std::memcpy(header + 8, module.GetName(), strnlen(module.GetName(), kNameSize));
  if (mClient->write(header, 8, kWriteTimeout) != 8) return;
  if (mClient->write(header + 8, kNameSize, kWriteTimeout) != kNameSize) return;
  if (packet.GetSize()) mClient->write(packet.GetData(), packet.GetSize(), kWriteTimeout);
}

void Debugger::Poll() {
  if (mNet == nullptr) return;
  if (mClient == nullptr) {
    AnswerDiscovery();
    CNetSocket* accepted = mNet->accept();
    if (accepted == nullptr) {
      if (!mNet->isOpen()) Listen();
      return;
    }
    {
      ScopedLock lock;
      mClient = accepted;
    }
    mReceived.clear();
    // Discovery stops while a client is connected.
    delete mDiscovery;
    mDiscovery = new CNetServer;
  }
  if (!mClient->isConnected() || !ReceiveFrames()) Disconnect();
}

bool Debugger::WantsMoreBytes() const {
  if (mReceived.size() < mSettings.maxBytesPerPoll) return true;
  // Past the budget only the body of the first, unfinished frame is read.
  return mReceived.size() < kDebuggerHeaderSize + static_cast<size_t>(LoadLe32(mReceived.data()));
}

bool Debugger::ReceiveFrames() {
  uint8_t chunk[64 * 1024];
  size_t taken = 0;
  mPacketsThisPoll = 0;
  while (taken < mSettings.maxBytesPerPoll && WantsMoreBytes()) {
    const size_t want = std::min(sizeof chunk, static_cast<size_t>(mSettings.maxBytesPerPoll - taken));
    const size_t got = mClient->read(chunk, want);
    if (got == 0) break;
    taken += got;
    if (!TakeBytes(chunk, got)) return false;
    if (mClient == nullptr) return true;  // a module disconnected
    if (got < want) break;
  }
  if (!mClient->isConnected()) return false;
  // Frames held back by the packet budget of an earlier Poll.
  if (!TakeBytes(nullptr, 0)) return false;
  // A frame that has begun must be complete within the time-out.
  return mReceived.empty() || Now() - mFrameStart < mSettings.frameTimeoutMs;
}

bool Debugger::TakeBytes(const void* data, size_t size) {
  if (size) {
    if (mReceived.empty()) mFrameStart = Now();
    const auto* bytes = static_cast<const uint8_t*>(data);
    mReceived.insert(mReceived.end(), bytes, bytes + size);
  }
  // A module may disconnect while it handles its packet: the bytes being
  // dispatched are held here, not in the connection's buffer.
  const bool hadClient = mClient != nullptr;
  std::vector<uint8_t> pending;
  pending.swap(mReceived);
  size_t offset = 0;
  while (mPacketsThisPoll < mSettings.maxPacketsPerPoll && pending.size() - offset >= 4) {
    const uint8_t* frame = pending.data() + offset;
    const uint32_t bodySize = LoadLe32(frame);
    // An oversized body is refused before its bytes are kept.
    if (bodySize > mSettings.maxBodySize) return false;
    if (pending.size() - offset < kDebuggerHeaderSize || pending.size() - offset - kDebuggerHeaderSize < bodySize) break;
    const uint32_t type = LoadLe32(frame + 4);
    const std::string_view name(reinterpret_cast<const char*>(frame + 8),
                                strnlen(reinterpret_cast<const char*>(frame + 8), kNameSize));
    offset += kDebuggerHeaderSize + bodySize;
    ++mPacketsThisPoll;
    const auto found = mModules.find(name);
    if (Module* module = found == mModules.end() ? nullptr : found->second) {
      PacketReader reader(frame + kDebuggerHeaderSize, bodySize);
      module->OnPacket(type, reader);
      if (hadClient && mClient == nullptr) return true;
    }
    if (offset < pending.size()) mFrameStart = Now();
  }
  pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(offset));
  pending.swap(mReceived);
  return true;
}

bool Debugger::AnswerDiscovery() {
  if (mDiscovery == nullptr) return false;
  if (!mDiscovery->isOpen() &&
      !mDiscovery->joinMulticast(kDiscoveryGroup, kDiscoveryPort, mSettings.everyAddress ? "" : "127.0.0.1"))
    return false;
  // One byte more than a query may have: a longer datagram is cut to fit and
  // is dropped rather than answered from its first part.
  char query[kMaxDiscoveryQuery + 1];
  const int size = mDiscovery->receiveFrom(query, sizeof query);
  if (size <= 0) return false;
  ++mDiscoveryQueries;
  if (size > kMaxDiscoveryQuery) return false;
  std::string address;
  int port = 0;
  if (!ParseDiscoveryQuery(query, static_cast<size_t>(size), address, port)) return false;
  // On the loopback interface the program's own address is 127.0.0.1; on
  // every interface it is the host name's. When that cannot be found the
  // query is answered whatever it names.
  char own[256] = "127.0.0.1";
  const bool known = !mSettings.everyAddress || GetHostAddress(own, sizeof own);
  if (known && address != own) return false;
  char announcement[1000];
  if (!BuildAnnouncement(announcement, sizeof announcement)) return false;
  return mDiscovery->sendTo(address.c_str(), port, announcement, std::strlen(announcement));
}

bool ParseDiscoveryQuery(const char* text, size_t size, std::string& address, int& port) {
  const char* colon = static_cast<const char*>(std::memchr(text, ':', size));
  if (colon == nullptr) return false;
  const size_t addressSize = static_cast<size_t>(colon - text);
  if (addressSize > 255) return false;
  address.assign(text, addressSize);
  long value = 0;
  const char* digit = colon + 1;
  const char* end = text + size;
  if (digit == end) return false;
  for (; digit < end; ++digit) {
    if (*digit < '0' || *digit > '9') return false;  // nothing may follow the port
    value = value * 10 + (*digit - '0');
    if (value > 65535) return false;
  }
  if (value == 0) return false;
  port = static_cast<int>(value);
  return true;
}

}  // namespace tbx::debugger
