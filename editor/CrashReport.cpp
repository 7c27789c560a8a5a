// The crash report: built by the toolkit's debug-report classes with one
// file of the editor's own.
#include "CrashReport.h"

#include <wx/datetime.h>
#include <wx/debugrpt.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>

#include "LevelManager/LevelManager.h"
#include "Memory/Memory.h"
#include "platform/dialogs.h"

namespace {

CrashReportPreview s_crashReportPreview = nullptr;

bool StandardPreview(wxDebugReport& report) {
  if (platform::dialogs::IsInteractive() && platform::dialogs::HasDisplay())
    return wxDebugReportPreviewStd().Show(report);
  platform::dialogs::MessageBoxRequest request;
  request.caption = "Debug report";
  request.text = "A debug report has been generated in \"" + report.GetDirectory().utf8_string() + "\".";
  request.icon = platform::dialogs::Icon::Error;
  request.buttons = platform::dialogs::Buttons::YesNo;
  request.defaultAnswer = platform::dialogs::Answer::Yes;
  return platform::dialogs::ShowMessageBox(request) == platform::dialogs::Answer::Yes;
}

// "timestamp.my": the level's export file name on one line, then the local
// time without a line end, in UTF-8 without a byte-order mark. Left out
// silently when it cannot be written.
void WriteTimestamp(const wxString& folder) {
  wxFFile file(wxFileName(folder, "timestamp.my").GetFullPath(), "w");
  if (!file.IsOpened()) return;
  wxString level = "unname.lvc";
  if (const CLevelManager* manager = CLevelManager::GetSingleton()) manager->GetExportFileName(level);
  file.Write(level + "\n", wxConvUTF8);
  file.Write(wxDateTime::Now().Format("%Y-%m-%d %H:%M:%S"), wxConvUTF8);
  file.Close();
}

}  // namespace

void SetCrashReportPreview(CrashReportPreview preview) { s_crashReportPreview = preview; }

void WriteCrashReport() {
  auto* report = EDITOR_NEW wxDebugReportCompress;
  report->AddAll(wxDebugReport::Context_Exception);
  WriteTimestamp(report->GetDirectory());
  report->AddFile("timestamp.my", "timestamp of this report");
  const bool accepted = s_crashReportPreview ? s_crashReportPreview(*report) : StandardPreview(*report);
  if (accepted && report->Process()) {
    wxLogMessage(_("Report generated in \"%s\"."), report->GetCompressedFileName());
    report->Reset();
  }
  delete report;
}
