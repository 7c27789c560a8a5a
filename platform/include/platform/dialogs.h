// Message boxes, file choosers, text questions and the assertion prompt. The GUI installs a presenter that
// shows a real dialog; without one, in batch mode, in tests and whenever there
// is no display nothing ever blocks: the text goes to standard error and the
// request's default answer is taken.
#pragma once

#include <string>
#include <vector>

namespace platform::dialogs {

enum class Icon { Information, Warning, Error, Question };
enum class Buttons { Ok, YesNo, YesNoCancel };
enum class Answer { Ok, Yes, No, Cancel };

struct MessageBoxRequest {
  std::string caption;
  std::string text;
  Icon icon = Icon::Information;
  Buttons buttons = Buttons::Ok;
  Answer defaultAnswer = Answer::Ok;
  // Labels that replace the standard ones, in button order (empty: standard).
  std::string labels[3];
  void* owner = nullptr;  // owner window, when the presenter knows it
};

using Presenter = Answer (*)(const MessageBoxRequest& request, void* user);

// Installs (or, with null, removes) the presenter that shows real dialogs.
void SetPresenter(Presenter presenter, void* user);
// Interactive is the default; batch runs and tests switch it off.
void SetInteractive(bool interactive);
bool IsInteractive();
// True when an X or Wayland display is named in the environment.
bool HasDisplay();

// Shows the request through the presenter when interactive, a presenter is
// installed and a display exists; otherwise writes it to standard error and
// returns its default answer.
Answer ShowMessageBox(const MessageBoxRequest& request);

// A file chooser, open or save style. The filter is in the toolkit's form
// ("Level files (*.lv)|*.lv"); folder and file are the start folder and the
// proposed file name (empty: none).
struct FileDialogRequest {
  std::string title;
  std::string filter;
  std::string folder;
  std::string file;
  bool save = false;
  // Several files may be chosen at once (open style only).
  bool multiple = false;
  void* owner = nullptr;
};

// One line of text asked of the user, with the text the field starts with.
struct TextRequest {
  std::string caption;
  std::string message;
  std::string text;
  void* owner = nullptr;
};

// A presenter answers true with the chosen path (or the typed text) when the
// user accepted, false when the dialog was cancelled.
using FilePresenter = bool (*)(const FileDialogRequest& request, std::string& path, void* user);
using TextPresenter = bool (*)(const TextRequest& request, std::string& text, void* user);
// Answers every file chosen, in the order the user chose them.
using FilesPresenter = bool (*)(const FileDialogRequest& request, std::vector<std::string>& paths, void* user);

// Install (or, with null, remove) the presenters of file choosers and text
// questions.
void SetFilePresenter(FilePresenter presenter, void* user);
void SetTextPresenter(TextPresenter presenter, void* user);
void SetFilesPresenter(FilesPresenter presenter, void* user);

// Shown through the presenter under the same conditions as message boxes;
// otherwise the title goes to standard error and the answer is Cancel
// (false): nothing is chosen or typed without a person.
bool ShowFileDialog(const FileDialogRequest& request, std::string& path);
// A chooser of several files (the request's multiple flag set): the files
// presenter answers them all; without one, the one-file presenter answers one.
bool ShowFileDialog(const FileDialogRequest& request, std::vector<std::string>& paths);
bool AskText(const TextRequest& request, std::string& text);

// Whether a debugger is attached to this process (TracerPid of /proc/self/status).
bool IsDebuggerAttached();
// Raises SIGTRAP when a debugger is attached; does nothing otherwise.
void BreakIntoDebugger();

}  // namespace platform::dialogs
