// The application object of an export run ("-egol"), installed as the wx
// application while it lives: code that asks whether it runs in batch mode
// hears yes.
#pragma once

#include <string>

#include <gtest/gtest.h>
#include <wx/cmdline.h>

#include "Application.h"

namespace lanthorn::test {

class ScopedExportRun {
 public:
  ScopedExportRun() : m_previous(wxApp::GetInstance()) {
    std::string args[] = {"lanthorn", "-egol"};
    char* argv[] = {args[0].data(), args[1].data(), nullptr};
    wxCmdLineParser parser;
    parser.SetCmdLine(2, argv);
    m_app.OnInitCmdLine(parser);
    EXPECT_EQ(parser.Parse(false), 0);
    EXPECT_TRUE(m_app.OnCmdLineParsed(parser));
    EXPECT_TRUE(m_app.IsBatchMode());
    wxApp::SetInstance(&m_app);
  }
  ~ScopedExportRun() { wxApp::SetInstance(m_previous); }
  ScopedExportRun(const ScopedExportRun&) = delete;
  ScopedExportRun& operator=(const ScopedExportRun&) = delete;

 private:
  wxAppConsole* m_previous;
  CMainApp m_app;
};

}  // namespace lanthorn::test
