// Standard output pointed at a pseudo-terminal for one scope, for tests of
// what a program writes when it runs in a terminal.
#pragma once

#include <cstdio>
#include <string>

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace lanthorn::test {

// Points standard output at a pseudo-terminal for one scope and collects
// what reaches it.
class PseudoTerminalStdout {
 public:
  PseudoTerminalStdout() {
    std::fflush(stdout);
    mMaster = posix_openpt(O_RDWR | O_NOCTTY);
    if (mMaster < 0 || grantpt(mMaster) != 0 || unlockpt(mMaster) != 0) return;
    const int slave = open(ptsname(mMaster), O_RDWR | O_NOCTTY);
    if (slave < 0) return;
    // Output as written: the terminal must not turn "\n" into "\r\n".
    termios mode;
    if (tcgetattr(slave, &mode) == 0) {
      mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
      tcsetattr(slave, TCSANOW, &mode);
    }
    mSavedStdout = dup(STDOUT_FILENO);
    dup2(slave, STDOUT_FILENO);
    close(slave);
  }
  ~PseudoTerminalStdout() {
    Restore();
    if (mMaster >= 0) close(mMaster);
  }
  bool Ok() const { return mSavedStdout >= 0; }

  std::string Collected() {
    Restore();
    std::string text;
    fcntl(mMaster, F_SETFL, O_NONBLOCK);
    char buffer[256];
    ssize_t n;
    while ((n = read(mMaster, buffer, sizeof(buffer))) > 0) text.append(buffer, static_cast<size_t>(n));
    return text;
  }

 private:
  void Restore() {
    if (mSavedStdout < 0) return;
    std::fflush(stdout);
    dup2(mSavedStdout, STDOUT_FILENO);
    close(mSavedStdout);
    mSavedStdout = -1;
  }
  int mMaster = -1;
  int mSavedStdout = -1;
};

}  // namespace lanthorn::test
