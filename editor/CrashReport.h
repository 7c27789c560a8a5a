// The report written when the process meets a fatal exception: the
// toolkit's description of the system and the call stack, and "timestamp.my"
// naming the level being worked on and the time, compressed into one ZIP
// archive once the user accepts its preview.
#pragma once

class wxDebugReport;

// Shows the report before it is written; true accepts it.
using CrashReportPreview = bool (*)(wxDebugReport& report);
// Replaces the preview (null: the standard one). With a person at a display
// the standard preview is the toolkit's dialog; without a display or in
// batch mode nothing blocks and the report is accepted.
void SetCrashReportPreview(CrashReportPreview preview);

// Builds, previews and writes the report; logs "Report generated in" with
// the archive's name once written.
void WriteCrashReport();
