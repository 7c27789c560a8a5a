// libFuzzer target for the live link's connections: the input is what a peer
// sends over a real loopback connection, served by the connection's state
// machine round by round as its socket allows, while the peer drains the
// replies. The first byte chooses the situation: bit 0 names the level, bit 1
// gives it objects, bit 2 makes the peer leave after sending. A reply still
// unacknowledged when the input is used up runs out of time. Nothing may
// crash, hang or read past the data.
//   build-fuzz/tests/fuzz/editorLiveLink_fuzz -max_total_time=300 corpus
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include <wx/init.h>

#include "GameObjects/GameObjectsManager.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/Collisions/CollisionManager.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/SelectionManager.h"
#include "LogManager/LogManager.h"
#include "MainWindow/EditorProperties.h"
#include "MainWindow/LiveLink.h"
#include "Solution/Solution.h"
#include "UndoRedo/UndoManager.h"
#include "platform/files.h"
#include "platform/sockets.h"

namespace {

namespace sockets = platform::sockets;

// Larger inputs would only fill the socket buffers with more of the same.
constexpr size_t kMaxInput = 16 * 1024;
constexpr int kWaitMs = 10000;

struct SLinkWorld {
  wxInitializer toolkit;
  CLogManager log;
  CEditorProperties settings;
  CGameObjectsManager objects;
  CUndoManager undo{1u << 12};
  CSelectionManager selection;
  CCollisionManager collisions;
  CSolution solution;
  CLevelManager level;
  CGameObjectTemplate* crate = nullptr;
  sockets::Handle listener = sockets::kNoSocket;
  std::unique_ptr<live_link::CConnection> served;
  sockets::Handle peer = sockets::kNoSocket;

  SLinkWorld() {
    log.EnableConsole(false);
    settings.GetConfiguredIdMin() = 1000;
    settings.GetConfiguredIdMax() = 1999;
    crate = new CGameObjectTemplate("Crate", "");
    objects.AddTemplate(crate);
    listener = sockets::Listen(0, false);
  }
  ~SLinkWorld() {
    Disconnect();
    sockets::Close(listener);
  }

  // A fresh connection when the last one was given up.
  bool Connect() {
    if (served != nullptr) return true;
    const sockets::Status started = sockets::Connect("127.0.0.1", sockets::LocalPort(listener), peer);
    sockets::Handle accepted = sockets::kNoSocket;
    if (started == sockets::Status::kFailed || !sockets::WaitReadable(listener, kWaitMs) ||
        sockets::Accept(listener, accepted) != sockets::Status::kDone)
      return false;
    served = std::make_unique<live_link::CConnection>(accepted, 0);
    return sockets::WaitWritable(peer, kWaitMs) && sockets::FinishConnect(peer) == sockets::Status::kDone;
  }
  void Disconnect() {
    served.reset();
    sockets::Close(peer);
    peer = sockets::kNoSocket;
  }
  bool SendAll(const uint8_t* data, size_t size) const {
    while (size > 0) {
      if (!sockets::WaitWritable(peer, kWaitMs)) return false;
      const sockets::Transfer sent = sockets::Send(peer, data, size);
      if (sent.status != sockets::Status::kDone && sent.status != sockets::Status::kWouldBlock) return false;
      data += sent.bytes;
      size -= sent.bytes;
    }
    return true;
  }
  void Drain() const {
    char buffer[4096];
    while (sockets::Receive(peer, buffer, sizeof buffer).status == sockets::Status::kDone) {
    }
  }
};

SLinkWorld* sWorld = nullptr;

// The world goes before the leak check at exit (which runs after the
// handlers registered later than it): what it holds is no leak.
SLinkWorld& World() {
  if (sWorld == nullptr) {
    sWorld = new SLinkWorld;
    std::atexit([] {
      delete sWorld;
      sWorld = nullptr;
    });
  }
  return *sWorld;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > kMaxInput) return 0;
  // Naming the level makes its folder the working one, as in the editor;
  // libFuzzer reads and writes the corpus by the paths it was given,
  // relative ones from the folder it started in, so every input ends there.
  struct SStartFolder {
    std::string path = platform::files::GetCurrentDirectory();
    ~SStartFolder() { platform::files::SetCurrentDirectory(path); }
  } startFolder;
  SLinkWorld& world = World();
  if (!world.Connect()) {
    world.Disconnect();
    return 0;
  }
  const uint8_t mode = data[0];
  world.level.ClearLevel();
  if (mode & 1)
    world.level.SetLevelPath("/tmp/x.lv");
  else
    world.level.ClearLevelPath();
  if (mode & 2)
    for (int i = 0; i < 3; ++i) world.level.CreateObject(world.level.CreateRoot(), world.crate);

  if (!world.SendAll(data + 1, size - 1)) {
    world.Disconnect();
    return 0;
  }
  const bool leaves = (mode & 4) != 0;
  if (leaves) {
    sockets::Close(world.peer);
    world.peer = sockets::kNoSocket;
  }
  // Every byte sent is read by the connection, as a request, an unknown byte
  // or an acknowledgement, unless it gives the connection up first. Each
  // round reads at least one byte or writes part of a reply; after a round
  // that rested, the connection may still hold bytes it read earlier, so it
  // is served again before the input counts as used up.
  const sockets::Handle socket = world.served->GetSocket();
  bool usable = true;
  bool settled = false;
  for (size_t round = 0; usable && !settled && round < 8 * size + 64; ++round) {
    const live_link::EWait wait = world.served->Service();
    if (!leaves) world.Drain();
    if (wait == live_link::EWait::kGone) {
      usable = false;
    } else if (wait == live_link::EWait::kWrite) {
      if (leaves && !sockets::WaitWritable(socket, kWaitMs)) usable = false;
    } else if (wait == live_link::EWait::kRead && !sockets::WaitReadable(socket, 0)) {
      // The input is used up: a reply still owed its acknowledgement runs
      // out of time.
      if (world.served->HasDeadline()) {
        world.served->Expire();
        usable = false;
      }
      settled = true;
    }
  }
  if (!usable || !settled || leaves) world.Disconnect();
  // Nothing the input made outlives it.
  world.level.ClearLevel();
  world.log.Clear();
  return 0;
}
