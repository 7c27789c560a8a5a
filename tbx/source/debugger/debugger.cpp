// The remote debugger: module registry, message dispatch, the per-frame step
// and the client connection; its networking is not built yet.
#include "tbx/debugger/debugger.h"

#include <algorithm>
#include <cstring>

#include "tbx/app/app.h"
#include "tbx/debug/logger.h"
#include "tbx/debugger/alloc.h"

namespace tbx::debugger {

Debugger* Debugger::GetInstance() {
  static Debugger sInstance;
  return &sInstance;
}

bool Debugger::Init(int32_t graphicsApi) {
  (void)graphicsApi;
  if (!mReportedUnavailable.exchange(true))
    tbx::Log("debugger", 1, "the remote debugger is not available in this build (no networking yet)\n");
  return false;
}

void Debugger::Update() {
  std::vector<Module*> modules;
  {
    std::lock_guard<std::mutex> lock(mModulesMutex);
    modules = mModules;
  }
  for (Module* module : modules) module->Update();
  SetPerfCounter("AllocSize.Debugger", static_cast<int32_t>(AllocSize.load()));
  SetPerfCounter("AllocCount.Debugger", static_cast<int32_t>(AllocCount.load()));
}

bool Debugger::IsConnected() const { return mConnection != nullptr && mConnection->IsConnected(); }

void Debugger::RegisterModule(Module* module) {
  std::lock_guard<std::mutex> lock(mModulesMutex);
  if (std::find(mModules.begin(), mModules.end(), module) != mModules.end()) return;
  module->mDebugger = this;
  mModules.push_back(module);
}

void Debugger::UnregisterModule(Module* module) {
  std::lock_guard<std::mutex> lock(mModulesMutex);
  mModules.erase(std::remove(mModules.begin(), mModules.end(), module), mModules.end());
  module->mDebugger = nullptr;
}

Module* Debugger::FindModule(const char* name) const {
  std::lock_guard<std::mutex> lock(mModulesMutex);
  for (Module* module : mModules)
    if (name && std::strcmp(module->GetName(), name) == 0) return module;
  return nullptr;
}

bool Debugger::DispatchMessage(const char* moduleName, int32_t type, PacketReader& reader) {
  Module* module = FindModule(moduleName);
  if (module == nullptr) return false;
  module->OnMessage(type, reader);
  return true;
}

void Debugger::SetConnection(ClientConnection* connection) {
  std::vector<Module*> modules;
  {
    std::lock_guard<std::mutex> lock(mModulesMutex);
    modules = mModules;
  }
  const bool was = IsConnected();
  mConnection = connection;
  const bool now = IsConnected();
  if (was == now) return;
  for (Module* module : modules) now ? module->OnClientConnected() : module->OnClientDisconnected();
}

void LaunchClient(bool console) {
  tbx::Log("debugger", 1, "the debugger client%s is not available in this build\n",
           console ? " (console)" : "");
}

}  // namespace tbx::debugger
