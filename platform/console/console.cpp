// Console colour through ANSI codes on a terminal, and debugger output.
#include "platform/console.h"

#include <atomic>
#include <cstdio>

#include <unistd.h>

#include "platform/dialogs.h"

namespace platform::console {
namespace {

std::atomic<int> sAttribute{kWhite};

}  // namespace

bool IsStdoutTerminal() { return isatty(STDOUT_FILENO) == 1; }

bool SetTextAttribute(int attribute) {
  if (attribute < 0 || attribute > 15) return false;
  sAttribute.store(attribute);
  if (!IsStdoutTerminal()) return true;
  if (attribute == kWhite) {
    // Plain white is how the console shows normal text: reset, so a terminal
    // with a light background keeps its own colour.
    std::fputs("\x1b[0m", stdout);
  } else {
    // The Windows order has blue in bit 0 and red in bit 2; ANSI the reverse.
    const int ansi = ((attribute & 1) << 2) | (attribute & 2) | ((attribute & 4) >> 2);
    std::printf("\x1b[%dm", ((attribute & kIntense) ? 90 : 30) + ansi);
  }
  std::fflush(stdout);
  return true;
}

int GetTextAttribute() { return sAttribute.load(); }

void WriteDebuggerOutput(const char* text) {
  if (!text || !dialogs::IsDebuggerAttached()) return;
  std::fputs(text, stderr);
  std::fflush(stderr);
}

}  // namespace platform::console
