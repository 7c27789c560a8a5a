// Base of the editor tests that build real windows: wxWidgets started once
// for the suite, the test skipped without a display, and wx assertions turned
// into test failures instead of dialogs.
#pragma once

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>

#include "platform/dialogs.h"

class WxGuiTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (wxTheApp) return;
    wxApp::SetInstance(new wxApp());
    static int argc = 1;
    static char name[] = "editor_tests";
    static char* argv[] = {name, nullptr};
    sStarted = wxEntryStart(argc, argv);
  }
  static void TearDownTestSuite() {
    if (sStarted) wxEntryCleanup();
    sStarted = false;
  }

  // True when windows can be made; otherwise the test is skipped.
  bool StartWindows() {
    if (!wxTheApp || !wxTheApp->IsGUI() || !platform::dialogs::HasDisplay()) return false;
    wxSetAssertHandler(
        [](const wxString& file, int line, const wxString&, const wxString& cond, const wxString& msg) {
          ADD_FAILURE() << "wx assertion " << cond << " " << msg << " at " << file << ":" << line;
        });
    return true;
  }
  void StopWindows() { wxSetDefaultAssertHandler(); }

 private:
  static inline bool sStarted = false;
};
