/*
 * Text logged on the thread that built the logger goes out at once as an event, while text from
 * other threads waits in a mutex-guarded list. That list is emptied by Flush, or just before the
 * building thread's next accepted line. The hint and format variants only build the text and hand
 * it to log.
 */
#include "Orvane/EngineLogger.h"

#include <cstdio>

#include "orvane/IDevice.h"
#include "tbx/core/event.h"

CEngineLogger::CEngineLogger() : mThread(std::this_thread::get_id()) {}

orvane::s32 CEngineLogger::log(const char* text, orvane::ELOG_LEVEL level) {
  // Information and traces stay out of the editor's log; fatal lines show
  // as errors.
  if (level < mLevel || level == orvane::ELL_NONE) return 0;
  if (level == orvane::ELL_FATAL) level = orvane::ELL_ERROR;
  std::string line = text ? text : "";
  if (std::this_thread::get_id() != mThread) {
    std::lock_guard<std::mutex> lock(mHeldMutex);
    mHeld.emplace_back(std::move(line), level);
    return 1;
  }
  Flush();
  Send(line, level);
  return 1;
}

orvane::s32 CEngineLogger::logWithHint(const char* text, const char* hint, orvane::ELOG_LEVEL level) {
  std::string line = text ? text : "";
  if (hint && *hint) line += std::string(" (") + hint + ")";
  return log(line.c_str(), level);
}

orvane::s32 CEngineLogger::logv(orvane::ELOG_LEVEL level, const char* format, va_list args) {
  if (level < mLevel || level == orvane::ELL_NONE || !format) return 0;
  va_list copy;
  // Measuring uses up the argument list, so it runs on a copy and args stays fresh for the real
  // write.
  va_copy(copy, args);
  const int size = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (size < 0) return 0;
  // One extra byte for the terminator: "abc" measures 3, needs 4, then is cut back to 3.
  std::string line(static_cast<size_t>(size) + 1, '\0');
  std::vsnprintf(line.data(), line.size(), format, args);
  line.resize(static_cast<size_t>(size));
  return log(line.c_str(), level);
}

void CEngineLogger::Flush() {
  if (std::this_thread::get_id() != mThread) return;
  std::vector<std::pair<std::string, orvane::ELOG_LEVEL>> held;
  {
    // Released before sending, since a handler that logs here would lock this mutex again.
    std::lock_guard<std::mutex> lock(mHeldMutex);
    held.swap(mHeld);
  }
  for (const auto& [text, level] : held) Send(text, level);
}

void CEngineLogger::Send(const std::string& text, orvane::ELOG_LEVEL level) {
  tbx::EventManager* events = tbx::GetEventManager();
  // Held lines are dropped here too, as Flush has already emptied the list.
  if (!events || orvane::getLogEventType() < 0) return;
  orvane::CLogEvent event;
  event.message = text.c_str();
  event.level = level;
  events->SendEvent(event);
}
