// The editor's framework application object.
#include "Orvane/DummyTbxApp.h"

#include "tbx/core/event.h"

CDummyTbxApp::~CDummyTbxApp() = default;

bool CDummyTbxApp::OnEvent(const tbx::CoreEvent& event) {
  tbx::EventManager* events = GetEventManager();
  const int logEventType = events ? events->GetUserEventType("orvane::CLogEvent") : -1;
  if (logEventType >= 0 && event.mType == logEventType) {
    // Log events go to the editor's log manager as warnings or errors; the
    // log manager does not exist yet, so they are not handled here.
    return false;
  }
  return true;
}
