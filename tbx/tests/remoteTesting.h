// Test support for the remote controller and its socket: waits on real
// loopback sockets with generous deadlines, a driven clock, windows of a
// chosen size, and a renderer that records every primitive it is handed.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tbx/remote/canvas.h"
#include "tbx/remote/socket.h"
#include "testSupport.h"

namespace tbx_test {

// Repeats `step` until it says done or the generous deadline passes; yields
// between tries, never sleeps a fixed time.
inline bool Eventually(const std::function<bool()>& step) {
  const auto end = std::chrono::steady_clock::now() + lanthorn::test::kGenerousWait;
  while (!step()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::yield();
  }
  return true;
}

// The milliseconds a controller sees; tests move them.
inline uint64_t& RemoteNow() {
  static uint64_t now = 5000;
  return now;
}
inline uint64_t RemoteMilliseconds() { return RemoteNow(); }

// Windows 0 and 1 of chosen sizes (0 x 0: no window), positions normalised
// by window 0, and a clock in microseconds that tests move.
class FakeWindows : public tbx::remote::CanvasHost {
 public:
  bool MakeContextCurrent(int window) override { return window == 0 ? width0 > 0 : width1 > 0; }
  void GetWindowSize(int32_t& width, int32_t& height, int window) override {
    width = window == 0 ? width0 : width1;
    height = window == 0 ? height0 : height1;
  }
  void SwapBuffers(int window) override { swaps.push_back(window); }
  tbx::PointF NormalizePosition(const tbx::Point16& position) override {
    if (width0 <= 0 || height0 <= 0) return tbx::PointF(0.0f, 0.0f);
    return tbx::PointF(static_cast<float>(position.x) / width0, static_cast<float>(position.y) / height0);
  }
  uint64_t GetMicroseconds() override { return microseconds; }

  int32_t width0 = 800, height0 = 400;
  int32_t width1 = 0, height1 = 0;
  uint64_t microseconds = 1000000;
  std::vector<int> swaps;
};

class RecordingRenderer : public tbx::remote::CanvasRenderer {
 public:
  struct Primitive {
    int code;
    std::vector<tbx::remote::CanvasVertex> vertices;
    float colour[4];
    float rotation;
  };

  void Begin(int width, int height) override { begins.push_back({width, height}); }
  void Draw(int primitive, const tbx::remote::CanvasVertex* vertices, int count, const float* colour,
            float rotation) override {
    Primitive drawn{primitive, std::vector<tbx::remote::CanvasVertex>(vertices, vertices + count),
                    {colour[0], colour[1], colour[2], colour[3]}, rotation};
    primitives.push_back(drawn);
  }
  void End() override { ++ends; }

  std::vector<std::pair<int, int>> begins;
  std::vector<Primitive> primitives;
  int ends = 0;
};

// A stream listener on 127.0.0.1 at a port the system chose.
inline int ListenOnLoopback(tbx::Socket& listener, int flags = 0, int backlog = 128) {
  if (!listener.OpenTcp(flags)) return 0;
  tbx::SocketAddress at;
  at.address = 0x7F000001u;
  at.port = 0;
  tbx::SocketAddress local;
  if (!listener.Bind(at) || !listener.Listen(backlog) || !listener.GetLocalPort(&local)) return 0;
  return local.port;
}

}  // namespace tbx_test
