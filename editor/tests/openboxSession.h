// Openbox on a test's display, as users run the editor: started by the test
// process (replacing one left on the display), ended with the test, and the
// toolkit then told frame borders of nothing again for the tests after it.
#pragma once

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "childProcess.h"
#include "testSupport.h"

namespace lanthorn::test {

// The process of the openbox that has taken the display, or 0: openbox
// names its process on the root window once the screen is its own, and
// takes the name away when it ends. (The check window the root names stays
// named after a window manager has ended, so it tells nothing here.) The
// probe writes its output in a folder of its own.
inline long OpenboxOnTheDisplay(const std::filesystem::path& probeFolder) {
  ChildProcess probe("/usr/bin/xprop", {"-root", "_OPENBOX_PID"}, probeFolder, {});
  if (probe.Wait(kGenerousWait) != 0) return 0;
  const std::string text = probe.Stdout();
  const size_t equals = text.find(" = ");
  return equals == std::string::npos ? 0 : std::atol(text.c_str() + equals + 3);
}

// The state letter and the parent of a process, from its stat line (the
// name in parentheses comes before them); false when it is gone.
inline bool OpenboxProcessState(long pid, char& state, long& parent) {
  const std::string stat = ReadAll(std::filesystem::path("/proc") / std::to_string(pid) / "stat");
  const size_t nameEnd = stat.rfind(')');
  return nameEnd != std::string::npos && std::sscanf(stat.c_str() + nameEnd + 1, " %c %ld", &state, &parent) == 2;
}

// Whether an openbox this process started has taken the display.
inline bool OwnOpenboxUp(const std::filesystem::path& probeFolder) {
  const long pid = OpenboxOnTheDisplay(probeFolder);
  char state = 0;
  long parent = 0;
  return pid > 0 && OpenboxProcessState(pid, state, parent) && parent == static_cast<long>(getpid());
}

class COpenboxSession {
 public:
  // Without openbox installed the windows go unmanaged. A window manager
  // still on the display (one still exiting, or one whose test process
  // ended before its tear-down) would make a plain start give up at once:
  // this one replaces it. It ends with this process too, so a test process
  // that dies leaves no window manager on the shared display for the tests
  // after it. The window manager is ready once it runs its start-up
  // command: it has taken the screen and answers what a frame being shown
  // asks of it (the toolkit shows a frame only once the window manager has
  // told it its borders, and a frame shown before that waits for good).
  // `folder` is the session's own working folder.
  void Start(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    if (!fs::exists("/usr/bin/openbox")) return;
    const fs::path ready = folder / "ready";
    fs::create_directories(folder / "probe");
    m_process = std::make_unique<ChildProcess>(
        "/usr/bin/setpriv",
        std::vector<std::string>{"--pdeathsig", "TERM", "/usr/bin/openbox", "--replace", "--sm-disable", "--startup",
                                 "'/usr/bin/touch' '" + ready.string() + "'"},
        folder,
        std::map<std::string, std::optional<std::string>>{{"XDG_CONFIG_HOME", folder.string()},
                                                          {"HOME", folder.string()}});
    ASSERT_TRUE(m_process->Started());
    const auto deadline = std::chrono::steady_clock::now() + kGenerousWait;
    while (!fs::exists(ready) && std::chrono::steady_clock::now() < deadline &&
           !m_process->Wait(std::chrono::milliseconds(0)).has_value())
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(fs::exists(ready)) << "openbox never ran its start-up command\n" << m_process->Stderr();
    ASSERT_TRUE(OwnOpenboxUp(folder / "probe")) << m_process->Stderr();
  }

  // The window manager is gone before the next test starts its own: one
  // that does not end when asked is killed. The toolkit keeps, for the
  // whole process, the frame borders the window manager last told it and
  // gives every later window room for them; the tests after this one in the
  // process have no window manager, so the toolkit is told borders of
  // nothing again, on a frame of each kind (framed and tool windows).
  // `folder` holds the property tool's output; `pumpUntil` runs the
  // toolkit's events until its condition holds.
  void End(const std::filesystem::path& folder,
           const std::function<bool(const std::function<bool()>&)>& pumpUntil) {
    if (!m_process) return;
    m_process->Signal(SIGTERM);
    m_process->Wait(kGenerousWait);
    m_process.reset();
    std::filesystem::create_directories(folder);
    for (const long style : {long(wxDEFAULT_FRAME_STYLE), long(wxDEFAULT_FRAME_STYLE | wxFRAME_TOOL_WINDOW)}) {
      const std::string title = "Lanthorn test borders " + std::to_string(style);
      auto* frame = new wxFrame(nullptr, wxID_ANY, title, wxPoint(0, 0), wxSize(200, 100), style);
      frame->Show();
      EXPECT_TRUE(pumpUntil([frame] { return frame->IsShownOnScreen(); })) << title;
      if (frame->GetSize() != frame->GetClientSize()) {
        ChildProcess set("/usr/bin/xprop",
                         {"-name", title, "-f", "_NET_FRAME_EXTENTS", "32c", "-set", "_NET_FRAME_EXTENTS", "0,0,0,0"},
                         folder, {});
        EXPECT_EQ(set.Wait(kGenerousWait), 0) << set.Stderr();
        EXPECT_TRUE(pumpUntil([frame] { return frame->GetSize() == frame->GetClientSize(); }))
            << title << ": the toolkit still gives the frame borders";
      }
      if (style == long(wxDEFAULT_FRAME_STYLE)) ClickToBringTheUserTimeOn(*frame, pumpUntil);
      frame->Destroy();
      pumpUntil([frame] { return !wxTopLevelWindows.Find(frame); });
    }
  }

  bool Running() const { return m_process != nullptr; }

 private:
  // The toolkit asks the display server for the focus with the time of the
  // last click or key it had. The window manager, ending, moved the focus
  // later than that, and the server ignores a request older than its last
  // focus change: a window shown after this, in this process and without a
  // window manager, never had the keyboard. A click of the display server's
  // own brings the toolkit's time past the window manager's.
  static void ClickToBringTheUserTimeOn(wxFrame& frame,
                                        const std::function<bool(const std::function<bool()>&)>& pumpUntil) {
    bool clicked = false;
    frame.Bind(wxEVT_LEFT_UP, [&](wxMouseEvent& event) {
      clicked = true;
      event.Skip();
    });
    // Over anything a test left on the screen.
    frame.Raise();
    const wxPoint middle = frame.ClientToScreen(wxPoint(frame.GetClientSize().x / 2, frame.GetClientSize().y / 2));
    wxUIActionSimulator mouse;
    mouse.MouseMove(middle);
    EXPECT_TRUE(pumpUntil([&] { return wxGetMousePosition() == middle; }));
    mouse.MouseClick();
    EXPECT_TRUE(pumpUntil([&] { return clicked; })) << "the click that brings the toolkit's time on never came";
  }

  std::unique_ptr<ChildProcess> m_process;
};

}  // namespace lanthorn::test
