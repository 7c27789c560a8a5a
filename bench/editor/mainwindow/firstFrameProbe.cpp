// Preloaded into the editor by the start-up benchmark: the first buffer swap
// (the first frame a canvas presents) writes the monotonic clock's time, in
// nanoseconds, to the file named by LANTHORN_FIRST_FRAME_FILE. Every swap
// goes on to the real one.
#include <dlfcn.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <GL/glx.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

extern "C" void glXSwapBuffers(Display* display, GLXDrawable drawable) {
  using Swap = void (*)(Display*, GLXDrawable);
  static const Swap real = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "glXSwapBuffers"));
  if (real != nullptr) real(display, drawable);
  static std::atomic<bool> recorded{false};
  if (recorded.exchange(true)) return;
  const char* file = std::getenv("LANTHORN_FIRST_FRAME_FILE");
  if (file == nullptr) return;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  char text[32];
  const int length =
      std::snprintf(text, sizeof text, "%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
  // Written whole under another name, then renamed: the reader never sees
  // half a number.
  char partial[4096];
  std::snprintf(partial, sizeof partial, "%s.part", file);
  const int fd = open(partial, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return;
  const bool whole = write(fd, text, static_cast<size_t>(length)) == length;
  close(fd);
  if (whole) std::rename(partial, file);
}
