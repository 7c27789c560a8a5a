// The editor's framework application object.
#include "Orvane/DummyTbxApp.h"

#include <cstdint>

#include "LogManager/LogManager.h"
#include "tbx/core/event.h"

namespace {

// The engine's log event as it travels through the framework: the event
// header, the message text and its level (1 information, 2 warning, 3 error).
struct LogEventRecord : tbx::CoreEvent {
  const char* mText;
  int32_t mLevel;
};

}  // namespace

CDummyTbxApp::~CDummyTbxApp() = default;

bool CDummyTbxApp::OnEvent(const tbx::CoreEvent& event) {
  tbx::EventManager* events = GetEventManager();
  const int logEventType = events ? events->GetUserEventType("orvane::CLogEvent") : -1;
  if (logEventType < 0 || event.mType != logEventType) return true;

  CLogManager* log = CLogManager::GetSingleton();
  if (!log) return false;
  const auto& record = static_cast<const LogEventRecord&>(event);
  const wxString text = wxString::FromUTF8(record.mText ? record.mText : "");
  if (record.mLevel == 2)
    log->LogWarning(text);
  else if (record.mLevel == 3)
    log->LogError(text);
  return true;
}
