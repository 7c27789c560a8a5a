// Modal dialogs and message boxes answered from a script, so that commands
// that open them can run in a test without a person: each modal dialog gets
// the next scripted action as it opens (one without an action is
// cancelled), each message box the next scripted answer (No once they are
// used up), and both are recorded.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include <wx/dialog.h>
#include <wx/modalhook.h>

#include "platform/dialogs.h"

namespace lanthorn::test {

class CModalScript : public wxModalDialogHook {
 public:
  CModalScript() { Register(); }
  ~CModalScript() override { Unregister(); }
  CModalScript(const CModalScript&) = delete;
  CModalScript& operator=(const CModalScript&) = delete;

  std::deque<std::function<void(wxDialog*)>> actions;
  std::vector<wxString> titles;

 protected:
  int Enter(wxDialog* dialog) override {
    titles.push_back(dialog->GetTitle());
    std::function<void(wxDialog*)> action = [](wxDialog* d) { d->EndModal(wxID_CANCEL); };
    if (!actions.empty()) {
      action = actions.front();
      actions.pop_front();
    }
    dialog->CallAfter([dialog, action] { action(dialog); });
    return wxID_NONE;
  }
  void Exit(wxDialog*) override {}
};

struct SQueuedAnswers {
  SQueuedAnswers() {
    platform::dialogs::SetPresenter(&Box, this);
    platform::dialogs::SetInteractive(true);
  }
  ~SQueuedAnswers() {
    platform::dialogs::SetInteractive(false);
    platform::dialogs::SetPresenter(nullptr, nullptr);
  }
  SQueuedAnswers(const SQueuedAnswers&) = delete;
  SQueuedAnswers& operator=(const SQueuedAnswers&) = delete;

  static platform::dialogs::Answer Box(const platform::dialogs::MessageBoxRequest& request, void* user) {
    auto* self = static_cast<SQueuedAnswers*>(user);
    self->boxes.push_back(request);
    if (self->answers.empty()) return platform::dialogs::Answer::No;
    const platform::dialogs::Answer answer = self->answers.front();
    self->answers.pop_front();
    return answer;
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const auto& box : boxes) texts.push_back(box.text);
    return texts;
  }

  std::deque<platform::dialogs::Answer> answers;
  std::vector<platform::dialogs::MessageBoxRequest> boxes;
};

}  // namespace lanthorn::test
