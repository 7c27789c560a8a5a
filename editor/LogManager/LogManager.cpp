// The editor's log: entries kept for the run, the "Console" pane and the
// process console.
#include "LogManager/LogManager.h"

#include <cstdio>

#include <wx/textctrl.h>

#include "Memory/Memory.h"
#include "platform/console.h"
#include "platform/dialogs.h"
#include "tbx/core/assert.h"

namespace {

CLogManager* sLogManager = nullptr;

// Console attributes by kind: bright red, bright yellow, bright green.
const int kConsoleAttributes[] = {0x0C, 0x0E, 0x0A};

const wxColour& PaneColour(int kind) {
  static const wxColour colours[] = {wxColour(255, 0, 0), wxColour(255, 255, 0), wxColour(0, 0, 0)};
  return colours[kind];
}

// The console's colour before the first write of the process; 0xFFFF until
// that write reads it.
int sConsoleAttribute = 0xFFFF;

}  // namespace

void ConsolePrintf(int attribute, const char* text) {
  if (sConsoleAttribute == 0xFFFF) sConsoleAttribute = platform::console::GetTextAttribute();
  platform::console::SetTextAttribute(attribute);
  // Written as it is: a percent sign in a message is no format directive.
  std::fputs(text ? text : "", stdout);
  platform::console::SetTextAttribute(sConsoleAttribute);
  std::fflush(stdout);
}

CLogManager::CLogManager() : m_pLogWindow(nullptr), m_consoleEcho(true) {
  TBX_ASSERT_MSG(sLogManager == nullptr, "0 == Singleton");
  sLogManager = this;
}

CLogManager::~CLogManager() {
  Clear();
  TBX_ASSERT_MSG(sLogManager != nullptr, "Singleton");
  if (sLogManager == this) sLogManager = nullptr;
}

CLogManager* CLogManager::GetSingleton() { return sLogManager; }

void CLogManager::LogError(const wxString& text) { Log(SLogEntry::KIND_ERROR, text); }

void CLogManager::LogWarning(const wxString& text) { Log(SLogEntry::KIND_WARNING, text); }

void CLogManager::LogMessage(const wxString& text) { Log(SLogEntry::KIND_MESSAGE, text); }

void CLogManager::ShowError(const wxString& text) {
  LogError(text);
  platform::dialogs::MessageBoxRequest request;
  request.caption = "Error";
  request.text = text.utf8_string();
  request.icon = platform::dialogs::Icon::Error;
  platform::dialogs::ShowMessageBox(request);
}

void CLogManager::Clear() {
  for (SLogEntry* entry : m_entries) delete entry;
  m_entries.clear();
}

void CLogManager::SetLogWindow(wxTextCtrl* textCtrl) {
  m_pLogWindow = textCtrl;
  m_paneLines = 0;
  if (m_pLogWindow == nullptr) return;
  for (const wxUniChar c : m_pLogWindow->GetValue()) m_paneLines += c == '\n' ? 1 : 0;
}

void CLogManager::FormatEntry(const SLogEntry& entry, wxString& out) const {
  out.clear();
  if (entry.m_kind == SLogEntry::KIND_ERROR)
    out = "ERROR: ";
  else if (entry.m_kind == SLogEntry::KIND_WARNING)
    out = "WARNING: ";
  out += entry.m_text;
  out += "\n";
}

void CLogManager::EnableConsole(bool on) {
  // The process keeps the console (or pipe) it was started with, so binding
  // and releasing it is only whether entries are echoed there.
  m_consoleEcho = on;
}

CLogManager::CScopedMute::CScopedMute() : m_log(CLogManager::GetSingleton()) {
  if (m_log == nullptr) return;
  ++m_log->m_muteDepth;
  m_before = m_log->m_heldBack;
}

CLogManager::CScopedMute::~CScopedMute() {
  if (m_log != nullptr) --m_log->m_muteDepth;
}

size_t CLogManager::CScopedMute::GetHeldBack() const { return m_log != nullptr ? m_log->m_heldBack - m_before : 0; }

void CLogManager::Log(int kind, const wxString& text) {
  if (m_muteDepth > 0) {
    ++m_heldBack;
    return;
  }
  SLogEntry* entry = EDITOR_NEW SLogEntry{kind, text};
  m_entries.push_back(entry);
  if (!m_pLogWindow && !m_consoleEcho) return;

  wxString display;
  FormatEntry(*entry, display);
  if (m_pLogWindow) {
    m_pLogWindow->SetDefaultStyle(wxTextAttr(PaneColour(kind), m_pLogWindow->GetBackgroundColour()));
    m_pLogWindow->AppendText(display);
    for (const wxUniChar c : display) m_paneLines += c == '\n' ? 1 : 0;
    // Past the bound a quarter of the lines go at once, the oldest first, so
    // that the text is not cut at every entry.
    if (m_paneLines > kPaneLines) {
      const size_t drop = m_paneLines - kPaneLines + kPaneLines / 4;
      const long end = m_pLogWindow->XYToPosition(0, static_cast<long>(drop));
      if (end > 0) {
        m_pLogWindow->Remove(0, end);
        m_paneLines -= drop;
      }
    }
  }
  // Narrow text is UTF-8 whatever the locale, so no message is lost to a
  // locale that cannot encode it.
  if (m_consoleEcho) ConsolePrintf(kConsoleAttributes[kind], display.utf8_str());
}

void EditorLogError(const wxString& text) {
  if (CLogManager* log = CLogManager::GetSingleton()) log->LogError(text);
}

void EditorLogWarning(const wxString& text) {
  if (CLogManager* log = CLogManager::GetSingleton()) log->LogWarning(text);
}

void EditorLogMessage(const wxString& text) {
  if (CLogManager* log = CLogManager::GetSingleton()) log->LogMessage(text);
}
