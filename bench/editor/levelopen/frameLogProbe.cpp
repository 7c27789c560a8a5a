// Preloaded into the editor by the level-open benchmark: every buffer swap
// appends a line to the file named by LANTHORN_FRAME_LOG_FILE with the
// monotonic clock's time in nanoseconds, the drawable swapped and the draw
// calls made since the swap before (glDrawArrays and glDrawElements, the
// only draws the engine makes). The calls go on to the real ones.
#include <dlfcn.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <GL/glx.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

std::atomic<long long> sDraws{0};

template <class Function>
Function RealFunction(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" void glDrawArrays(GLenum mode, GLint first, GLsizei count) {
  using Draw = void (*)(GLenum, GLint, GLsizei);
  static const Draw real = RealFunction<Draw>("glDrawArrays");
  ++sDraws;
  if (real != nullptr) real(mode, first, count);
}

extern "C" void glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
  using Draw = void (*)(GLenum, GLsizei, GLenum, const void*);
  static const Draw real = RealFunction<Draw>("glDrawElements");
  ++sDraws;
  if (real != nullptr) real(mode, count, type, indices);
}

extern "C" void glXSwapBuffers(Display* display, GLXDrawable drawable) {
  using Swap = void (*)(Display*, GLXDrawable);
  static const Swap real = RealFunction<Swap>("glXSwapBuffers");
  if (real != nullptr) real(display, drawable);
  static const int file = [] {
    const char* name = std::getenv("LANTHORN_FRAME_LOG_FILE");
    return name != nullptr ? open(name, O_WRONLY | O_CREAT | O_APPEND, 0644) : -1;
  }();
  const long long draws = sDraws.exchange(0);
  if (file < 0) return;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  char line[96];
  const int length = std::snprintf(line, sizeof line, "%lld %lu %lld\n",
                                   static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec,
                                   static_cast<unsigned long>(drawable), draws);
  // One write a line: the reader never sees half of one.
  if (write(file, line, static_cast<size_t>(length)) != length) return;
}
