// Text copy and paste. The host program installs a provider that reaches the
// desktop's clipboard (the editor's goes through its GUI toolkit); without
// one the text stays inside this process.
#pragma once

#include <string>

namespace platform::clipboard {

class Provider {
 public:
  virtual ~Provider() = default;
  // False when the clipboard could not be taken.
  virtual bool SetText(const std::string& text) = 0;
  // False when the clipboard could not be read or holds no text.
  virtual bool GetText(std::string& text) = 0;
};

// The provider stays the caller's; null goes back to the process-local text.
void SetProvider(Provider* provider);
Provider* GetProvider();

// UTF-8 text through the installed provider, or the process-local text.
bool SetText(const std::string& text);
bool GetText(std::string& text);

}  // namespace platform::clipboard
