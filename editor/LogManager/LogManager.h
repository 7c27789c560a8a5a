// The editor's one log: every entry of the run, shown in colour in the main
// window's "Console" pane and echoed in colour to the process console.
#pragma once

#include <cstddef>
#include <vector>

#include <wx/string.h>

class wxTextCtrl;

// One logged message.
struct SLogEntry {
  enum { KIND_ERROR = 0, KIND_WARNING = 1, KIND_MESSAGE = 2 };

  int m_kind;
  wxString m_text;
};

// Writes the text to standard output in a console text attribute (the
// Windows console colour numbers: 0x0C bright red, 0x0E bright yellow, 0x0A
// bright green). The colour the console had at the first call of the process
// is put back after every write; colour codes reach a terminal only.
void ConsolePrintf(int attribute, const char* text);

class CLogManager {
 public:
  // The most lines the "Console" pane shows; past it the oldest go.
  static constexpr size_t kPaneLines = 5000;

  // Empty, with no text control and console echo on; publishes the instance.
  CLogManager();
  ~CLogManager();
  CLogManager(const CLogManager&) = delete;
  CLogManager& operator=(const CLogManager&) = delete;

  static CLogManager* GetSingleton();

  void LogError(const wxString& text);
  void LogWarning(const wxString& text);
  void LogMessage(const wxString& text);
  // Logs the text as an error, then shows it in a modal message box
  // captioned "Error" (answered at once in batch runs and tests).
  void ShowError(const wxString& text);

  // Deletes every entry.
  void Clear();
  // The text control of the "Console" pane, or null when the pane goes away.
  void SetLogWindow(wxTextCtrl* textCtrl);
  // "ERROR: " or "WARNING: " by kind, the text and a line end.
  void FormatEntry(const SLogEntry& entry, wxString& out) const;
  // Turns the echo to the process console on or off.
  void EnableConsole(bool on);

  // While one lives, the lines logged through the manager are neither kept
  // nor shown, only counted: a caller repeating work many times reports
  // them itself as a count. Mutes may nest.
  class CScopedMute {
   public:
    CScopedMute();
    ~CScopedMute();
    CScopedMute(const CScopedMute&) = delete;
    CScopedMute& operator=(const CScopedMute&) = delete;
    // The lines held back since this mute began.
    size_t GetHeldBack() const;

   private:
    CLogManager* m_log;
    size_t m_before = 0;
  };

  const std::vector<SLogEntry*>& GetEntries() const { return m_entries; }
  wxTextCtrl* GetLogWindow() const { return m_pLogWindow; }
  bool IsConsoleEnabled() const { return m_consoleEcho; }

 private:
  void Log(int kind, const wxString& text);

  std::vector<SLogEntry*> m_entries;
  wxTextCtrl* m_pLogWindow;
  // The lines the pane's text holds.
  size_t m_paneLines = 0;
  int m_muteDepth = 0;
  size_t m_heldBack = 0;
  bool m_consoleEcho;
};

// The log manager's entries when one exists; nothing otherwise (tests and the
// first steps of start-up run without one).
void EditorLogError(const wxString& text);
void EditorLogWarning(const wxString& text);
void EditorLogMessage(const wxString& text);
