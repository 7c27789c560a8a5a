// libFuzzer target for the live link's request handler: the input is what a
// peer sends over a real connection (a wx socket accepted from a loopback
// server, the peer a plain socket), served request by request with no time
// to wait, while the peer drains the replies. The first byte chooses the
// situation: bit 0 names the level, bit 1 gives it objects, bit 2 makes the
// peer close its side after sending. Nothing may crash, hang or read past
// the data.
//   build-fuzz/tests/fuzz/editorLiveLink_fuzz -max_total_time=300 corpus
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <wx/init.h>
#include <wx/socket.h>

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

namespace {

// Larger inputs would only fill the socket buffers with more of the same.
constexpr size_t kMaxInput = 16 * 1024;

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
  wxSocketServer* server = nullptr;
  wxSocketBase* served = nullptr;
  int peer = -1;
  int port = 0;

  SLinkWorld() {
    log.EnableConsole(false);
    settings.GetConfiguredIdMin() = 1000;
    settings.GetConfiguredIdMax() = 1999;
    crate = new CGameObjectTemplate("Crate", "");
    objects.AddTemplate(crate);
    wxIPV4address address;
    address.Hostname("127.0.0.1");
    address.Service(0);
    server = new wxSocketServer(address, wxSOCKET_BLOCK | wxSOCKET_REUSEADDR);
    server->GetLocal(address);
    port = address.Service();
  }

  // A fresh connection when the last one was given up.
  bool Connect() {
    if (served != nullptr) return true;
    peer = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(peer, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) return false;
    served = server->Accept(true);
    if (served == nullptr) return false;
    live_link::PrepareSocket(*served);
    return true;
  }
  void Disconnect() {
    // No event loop runs here to delete it later.
    delete served;
    served = nullptr;
    if (peer >= 0) close(peer);
    peer = -1;
  }
  void Drain() const {
    char buffer[4096];
    while (recv(peer, buffer, sizeof buffer, MSG_DONTWAIT) > 0) {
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
      sWorld->Disconnect();
      delete sWorld->server;
      delete sWorld;
      sWorld = nullptr;
    });
  }
  return *sWorld;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > kMaxInput) return 0;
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

  if (send(world.peer, data + 1, size - 1, MSG_NOSIGNAL) != static_cast<ssize_t>(size - 1)) {
    world.Disconnect();
    return 0;
  }
  if (mode & 4) shutdown(world.peer, SHUT_WR);
  // Every byte sent is read by the handler, as a request or as an
  // acknowledgement, unless it gives the connection up first.
  bool usable = true;
  while (usable && world.served->WaitForRead(0, 0) && world.served->IsConnected()) {
    usable = live_link::ServeRequest(*world.served, 0);
    world.Drain();
  }
  if (!usable || (mode & 4)) world.Disconnect();
  // Nothing the input made outlives it.
  world.level.ClearLevel();
  world.log.Clear();
  return 0;
}
