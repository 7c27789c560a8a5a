// Message boxes, file choosers and text questions that never block without a
// person: the installed presenter shows them when someone can answer,
// otherwise the text goes to standard error and the default answer is taken
// (Cancel for choosers and questions). Also the debugger presence test.
#include "platform/dialogs.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <signal.h>

namespace platform::dialogs {
namespace {

std::atomic<bool> sInteractive{true};

// An installed presenter and its user data. Presenters run without the slot
// lock: a dialog may take its time and may itself raise another message.
template <typename Function>
struct PresenterSlot {
  std::mutex mutex;
  Function presenter = nullptr;
  void* user = nullptr;

  void Set(Function function, void* data) {
    std::lock_guard<std::mutex> lock(mutex);
    presenter = function;
    user = function ? data : nullptr;
  }
  // The presenter when a person can answer, null otherwise.
  Function Take(void*& data) {
    std::lock_guard<std::mutex> lock(mutex);
    data = user;
    return presenter && IsInteractive() && HasDisplay() ? presenter : nullptr;
  }
};

PresenterSlot<Presenter>& MessageSlot() {
  static PresenterSlot<Presenter> slot;
  return slot;
}

PresenterSlot<FilePresenter>& FileSlot() {
  static PresenterSlot<FilePresenter> slot;
  return slot;
}

PresenterSlot<FilesPresenter>& FilesSlot() {
  static PresenterSlot<FilesPresenter> slot;
  return slot;
}

PresenterSlot<TextPresenter>& TextSlot() {
  static PresenterSlot<TextPresenter> slot;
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

void SetPresenter(Presenter presenter, void* user) { MessageSlot().Set(presenter, user); }

void SetInteractive(bool interactive) { sInteractive.store(interactive); }

bool IsInteractive() { return sInteractive.load(); }

bool HasDisplay() { return EnvironmentNames("DISPLAY") || EnvironmentNames("WAYLAND_DISPLAY"); }

Answer ShowMessageBox(const MessageBoxRequest& request) {
  void* user = nullptr;
  if (Presenter presenter = MessageSlot().Take(user)) return presenter(request, user);

  std::fprintf(stderr, "%s: %s [%s]\n", request.caption.c_str(), request.text.c_str(),
               AnswerName(request.defaultAnswer));
  std::fflush(stderr);
  return request.defaultAnswer;
}

void SetFilePresenter(FilePresenter presenter, void* user) { FileSlot().Set(presenter, user); }

void SetTextPresenter(TextPresenter presenter, void* user) { TextSlot().Set(presenter, user); }

void SetFilesPresenter(FilesPresenter presenter, void* user) { FilesSlot().Set(presenter, user); }

bool ShowFileDialog(const FileDialogRequest& request, std::string& path) {
  void* user = nullptr;
  if (FilePresenter presenter = FileSlot().Take(user)) return presenter(request, path, user);
  std::fprintf(stderr, "%s: %s [Cancel]\n", request.title.c_str(), request.filter.c_str());
  std::fflush(stderr);
  return false;
}

bool ShowFileDialog(const FileDialogRequest& request, std::vector<std::string>& paths) {
  FileDialogRequest several = request;
  several.multiple = true;
  void* user = nullptr;
  if (FilesPresenter presenter = FilesSlot().Take(user)) {
    std::vector<std::string> chosen;
    if (!presenter(several, chosen, user) || chosen.empty()) return false;
    paths = std::move(chosen);
    return true;
  }
  std::string path;
  if (!ShowFileDialog(several, path)) return false;
  paths = {path};
  return true;
}

bool AskText(const TextRequest& request, std::string& text) {
  void* user = nullptr;
  if (TextPresenter presenter = TextSlot().Take(user)) return presenter(request, text, user);
  std::fprintf(stderr, "%s: %s [Cancel]\n", request.caption.c_str(), request.message.c_str());
  std::fflush(stderr);
  return false;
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
