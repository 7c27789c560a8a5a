// Framework assertions that a test provokes on purpose, kept out of its
// output for one scope: no prompt, no log line.
#pragma once

#include "tbx/core/assert.h"

namespace lanthorn::test {

class QuietAsserts {
 public:
  QuietAsserts() : mBehaviour(tbx::GetAssertBehaviour()) {
    tbx::SetAssertBehaviour(tbx::ASSERT_BEHAVIOUR_NO_DIALOG | tbx::ASSERT_BEHAVIOUR_NO_LOG);
  }
  ~QuietAsserts() { tbx::SetAssertBehaviour(mBehaviour); }
  QuietAsserts(const QuietAsserts&) = delete;
  QuietAsserts& operator=(const QuietAsserts&) = delete;

 private:
  int mBehaviour;
};

}  // namespace lanthorn::test
