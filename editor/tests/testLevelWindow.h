// A level window in a hidden frame for tests that need the active level
// window and its canvas but draw nothing: wxWidgets is started once for the
// process when there is a display, and wx assertions fail the test.
#pragma once

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>

#include "LevelWindow/LevelWindow.h"
#include "MainWindow/EditorProperties.h"
#include "platform/dialogs.h"
#include "wxGuiTest.h"

namespace lanthorn::test {

// True when wxWidgets runs with a display (started here when needed).
inline bool StartWindowToolkit() {
  if (wxTheApp) return wxTheApp->IsGUI() && platform::dialogs::HasDisplay();
  if (!platform::dialogs::HasDisplay()) return false;
  if (!StartToolkit(new wxApp())) return false;
  wxSetAssertHandler(
      [](const wxString& file, int line, const wxString&, const wxString& cond, const wxString& msg) {
        ADD_FAILURE() << "wx assertion " << cond << " " << msg << " at " << file << ":" << line;
      });
  return true;
}

// Without a display there is no window: the test skips itself (IsOk false).
class CTestLevelWindow {
 public:
  explicit CTestLevelWindow(int baseId = CLevelWindow::kFirstBaseId, const SViewSettings& settings = {}) {
    if (!StartWindowToolkit()) return;
    m_frame = new wxFrame(nullptr, wxID_ANY, "level window");
    m_window = new CLevelWindow(m_frame, baseId, settings);
  }
  // Deleting the frame deletes the window at once (no event loop needed).
  ~CTestLevelWindow() { delete m_frame; }
  CTestLevelWindow(const CTestLevelWindow&) = delete;
  CTestLevelWindow& operator=(const CTestLevelWindow&) = delete;

  bool IsOk() const { return m_window != nullptr; }
  CLevelWindow* Get() const { return m_window; }
  CLevelWindow* operator->() const { return m_window; }

 private:
  wxFrame* m_frame = nullptr;
  CLevelWindow* m_window = nullptr;
};

}  // namespace lanthorn::test
