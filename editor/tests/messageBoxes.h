// Records the message boxes code under test shows, and answers them: the
// presenter is installed, a display named and the dialogs made interactive for
// the scope's life.
#pragma once

#include <vector>

#include "platform/dialogs.h"
#include "testSupport.h"

namespace lanthorn::test {

struct RecordedBoxes {
  static platform::dialogs::Answer Present(const platform::dialogs::MessageBoxRequest& request, void* user) {
    RecordedBoxes* boxes = static_cast<RecordedBoxes*>(user);
    boxes->requests.push_back(request);
    return boxes->answer;
  }
  std::vector<platform::dialogs::MessageBoxRequest> requests;
  platform::dialogs::Answer answer = platform::dialogs::Answer::Ok;
};

class ScopedMessageBoxes {
 public:
  explicit ScopedMessageBoxes(platform::dialogs::Answer answer = platform::dialogs::Answer::Ok)
      : mDisplay("DISPLAY", ":message-boxes") {
    mBoxes.answer = answer;
    platform::dialogs::SetPresenter(&RecordedBoxes::Present, &mBoxes);
    platform::dialogs::SetInteractive(true);
  }
  ~ScopedMessageBoxes() {
    platform::dialogs::SetInteractive(false);
    platform::dialogs::SetPresenter(nullptr, nullptr);
  }
  ScopedMessageBoxes(const ScopedMessageBoxes&) = delete;
  ScopedMessageBoxes& operator=(const ScopedMessageBoxes&) = delete;

  const std::vector<platform::dialogs::MessageBoxRequest>& Requests() const { return mBoxes.requests; }

 private:
  ScopedEnv mDisplay;
  RecordedBoxes mBoxes;
};

}  // namespace lanthorn::test
