// Message boxes without a blocking fallback: the installed presenter shows
// them when a person can answer, otherwise the text goes to standard error
// and the default answer is taken. Also the debugger presence test.
#include "platform/dialogs.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>

#include <signal.h>

namespace platform::dialogs {
namespace {

std::atomic<bool> sInteractive{true};

struct PresenterSlot {
  std::mutex mutex;
  Presenter presenter = nullptr;
  void* user = nullptr;
};

PresenterSlot& Slot() {
  static PresenterSlot slot;
  return slot;
}

const char* AnswerName(Answer answer) {
  switch (answer) {
    case Answer::Ok:
      return "OK";
    case Answer::Yes:
      return "Yes";
    case Answer::No:
      return "No";
    case Answer::Cancel:
      return "Cancel";
  }
  return "?";
}

bool EnvironmentNames(const char* variable) {
  const char* value = std::getenv(variable);
  return value && *value;
}

}  // namespace

void SetPresenter(Presenter presenter, void* user) {
  PresenterSlot& slot = Slot();
  std::lock_guard<std::mutex> lock(slot.mutex);
  slot.presenter = presenter;
  slot.user = presenter ? user : nullptr;
}

void SetInteractive(bool interactive) { sInteractive.store(interactive); }

bool IsInteractive() { return sInteractive.load(); }

bool HasDisplay() { return EnvironmentNames("DISPLAY") || EnvironmentNames("WAYLAND_DISPLAY"); }

Answer ShowMessageBox(const MessageBoxRequest& request) {
  Presenter presenter = nullptr;
  void* user = nullptr;
  {
    PresenterSlot& slot = Slot();
    std::lock_guard<std::mutex> lock(slot.mutex);
    presenter = slot.presenter;
    user = slot.user;
  }
  // The presenter runs without the slot lock: a dialog may take its time and
  // may itself raise another message.
  if (presenter && IsInteractive() && HasDisplay()) return presenter(request, user);

  std::fprintf(stderr, "%s: %s [%s]\n", request.caption.c_str(), request.text.c_str(),
               AnswerName(request.defaultAnswer));
  std::fflush(stderr);
  return request.defaultAnswer;
}

bool IsDebuggerAttached() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.compare(0, 10, "TracerPid:") == 0) return std::atol(line.c_str() + 10) != 0;
  }
  return false;
}

void BreakIntoDebugger() {
  if (IsDebuggerAttached()) raise(SIGTRAP);
}

}  // namespace platform::dialogs
