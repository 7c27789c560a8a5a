// A connection to a remote controller that mirrors events between two
// programs. Its networking is not built yet: the application can hold such an
// object, but nothing can connect one.
#pragma once

#include "tbx/core/event.h"

namespace tbx {

class RemoteController : public EventReceiver {
 public:
  RemoteController() = default;
  ~RemoteController() override = default;

  bool OnEvent(const CoreEvent&) override { return false; }
  // Exchanges pending messages; there is no connection to serve yet.
  virtual void Update() {}
};

}  // namespace tbx
