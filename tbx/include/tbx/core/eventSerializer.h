// Interface of the objects that turn event records into bytes for remote
// peers, and the serializer the event manager attaches to the core types.
#pragma once

namespace tbx {

class EventSerializer {
 public:
  EventSerializer() = default;
  EventSerializer(const EventSerializer&) = delete;
  EventSerializer& operator=(const EventSerializer&) = delete;
  virtual ~EventSerializer() = 0;
};

inline EventSerializer::~EventSerializer() = default;

// Serializer of the core input, orientation and system events. Its binary
// form comes with the byte arrays; until then it only marks the types that
// have one.
class CoreEventSerializer : public EventSerializer {
 public:
  ~CoreEventSerializer() override = default;
};

}  // namespace tbx
