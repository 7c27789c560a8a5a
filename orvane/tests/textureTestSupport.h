// Helpers of the texture tests: a null driver whose features a test sets, a
// log capture that worker threads may write to, and small TGA images.
#pragma once

#include <chrono>
#include <cstdarg>
#include <functional>
#include <thread>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "logCapture.h"
#include "orvane/ILogger.h"
#include "orvane/core/orvaneTypes.h"
#include "orvane/os.h"
#include "orvane/video/CNullDriver.h"
#include "orvane/video/CTextureManager.h"
#include "tbx/core/thread.h"
#include "tbx/task/taskDirector_impl.h"
#include "tbx/task/taskManager.h"

namespace orvane::video::test {

class CTextureTestDriver : public CNullDriver {
 public:
  CTextureTestDriver() : CNullDriver(nullptr) {}
  using IVideoDriver::setFeature;
  void setFeatures(std::initializer_list<u32> bits) {
    for (u32 bit : bits) setFeature(bit, true);
  }
};

// One worker serving a task queue, as the engine device runs it.
struct STestWorker {
  void serve(CTextureManager* manager) {
    // Tasks are queued only from the main thread: the test thread is it,
    // whether or not an earlier test made the thread manager.
    tbx::ThreadMgr::Get()->SetMainThread();
    tbx::TaskWorkerParams params;
    params.context = false;
    Director.SetWorkerCount(1, params, 0);
    manager->setTaskQueue(&Queue, Director.GetWorkerCount());
  }
  tbx::TaskManager Queue;
  tbx::TaskDirector<> Director{Queue};
};

// Polls until done or a generous deadline passes; false on the deadline.
inline bool waitFor(const std::function<bool()>& done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

// Installs a recorder of the engine's log lines for one test.
using ScopedLogCapture = orvane::test::LogCapture;

// A TGA file of width x height texels given top row first as B, G, R, A
// bytes; stored bottom-up as TGA files usually are, with a 2.0 footer.
inline std::string makeTGA(u16 width, u16 height, const std::vector<u8>& bgraTopDown, u8 bits = 32,
                           bool rle = false, bool footer = true) {
  std::string out(18, '\0');
  out[2] = static_cast<char>(rle ? 10 : 2);
  out[12] = static_cast<char>(width & 0xFF);
  out[13] = static_cast<char>(width >> 8);
  out[14] = static_cast<char>(height & 0xFF);
  out[15] = static_cast<char>(height >> 8);
  out[16] = static_cast<char>(bits);
  const u32 bytes = bits / 8u;
  for (u32 row = height; row-- > 0;) {
    for (u32 x = 0; x < width; ++x) {
      const u8* texel = &bgraTopDown[(row * width + x) * 4u];
      if (rle) out.push_back(static_cast<char>(0x80));  // a run of one
      for (u32 i = 0; i < bytes; ++i) out.push_back(static_cast<char>(texel[i]));
    }
  }
  if (footer) {
    out.append(8, '\0');
    out.append("TRUEVISION-XFILE.");
    out.push_back('\0');
  }
  return out;
}

}  // namespace orvane::video::test
