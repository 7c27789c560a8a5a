// The wire and text forms of event records: the serializer interface the
// remote controller uses, the core types' serializer, and the binary and text
// readers and writers that the event macros also use.
#pragma once

#include <cstdint>
#include <iosfwd>

namespace tbx {

struct CoreEvent;
class DynamicByteArray;
class ByteArrayReader;

class EventSerializer {
 public:
  EventSerializer() = default;
  EventSerializer(const EventSerializer&) = delete;
  EventSerializer& operator=(const EventSerializer&) = delete;
  virtual ~EventSerializer() = 0;
  // False when the event has no binary form.
  virtual bool Serialize(DynamicByteArray& writer, const CoreEvent& event) = 0;
  // `buffer` holds CoreEvent::MAX_SIZE bytes; null when nothing was read.
  virtual CoreEvent* Deserialize(void* buffer, ByteArrayReader& reader) = 0;
};

inline EventSerializer::~EventSerializer() = default;

// Serializer of the core orientation, system and input events; the flags it
// writes and reads are the record's own.
class CoreEventSerializer : public EventSerializer {
 public:
  ~CoreEventSerializer() override = default;
  bool Serialize(DynamicByteArray& writer, const CoreEvent& event) override;
  CoreEvent* Deserialize(void* buffer, ByteArrayReader& reader) override;
};

// Devices are written as their index among the input manager's devices of
// their kind, positions as fractions of the current screen size.
// The header (type, flags) is always written; true when the type has a body.
bool WriteEventBinary(DynamicByteArray& writer, const CoreEvent& event, uint16_t flags);
// Null for a type without a binary form, and (with a log line) for a form
// that is short, names no device or holds a position no screen point gives.
CoreEvent* ReadEventBinary(void* buffer, ByteArrayReader& reader, uint16_t* flags);

// One line of whitespace-separated tokens; true when the type has a body.
bool WriteEventText(std::ostream& stream, const CoreEvent& event, uint16_t flags);
// Reads the type name and number, then the body.
CoreEvent* ReadEventText(void* buffer, std::istream& stream, uint16_t* flags);
// Null for a type without a text body (after its flags were read) and, with a
// log line, for fields that name no device or hold a bad position. Callers
// check the stream for fields that failed to read.
CoreEvent* ReadEventTextBody(void* buffer, uint16_t type, std::istream& stream, uint16_t* flags);
// User events carry their flags only.
CoreEvent* ReadUserEventText(void* buffer, uint16_t type, std::istream& stream, uint16_t* flags);

}  // namespace tbx
