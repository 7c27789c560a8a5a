// Binary and text forms of the core event records. Reading trusts nothing:
// forms come from peers and files, so a short form, a device index naming no
// device or a position no screen point gives is refused with a log line.
#include "tbx/core/eventSerializer.h"

#include <cmath>
#include <istream>
#include <limits>
#include <ostream>
#include <string>

#include "tbx/app/app.h"
#include "tbx/core/bytearray.h"
#include "tbx/core/event.h"
#include "tbx/debug/logger.h"
#include "tbx/input/inputDevice.h"
#include "tbx/input/inputManager.h"

namespace tbx {

namespace {

constexpr const char* kSerializerLogChannel = "event";

enum class DeviceKind { Mouse, Keyboard, Gamepad };

DeviceKind KindOf(uint16_t type) {
  if (type >= IET_MOUSE_BTN_DOWN && type <= IET_MOUSE_WHEEL) return DeviceKind::Mouse;
  if (type == IET_KEY_PRESSED || type == IET_KEY_RELEASED) return DeviceKind::Keyboard;
  return DeviceKind::Gamepad;
}

uint32_t DeviceIndexOf(const InputEvent& event) {
  InputManager* input = GetInputManager();
  if (input == nullptr) return 0;
  switch (KindOf(event.mType)) {
    case DeviceKind::Mouse:
      return static_cast<uint32_t>(input->GetMouseIndex(event.mDevice));
    case DeviceKind::Keyboard:
      return static_cast<uint32_t>(input->GetKeyboardIndex(event.mDevice));
    default:
      return static_cast<uint32_t>(input->GetGamepadIndex(event.mDevice));
  }
}

// The device an index names, or null (logged) when it names none.
InputDevice* DeviceAt(uint16_t type, uint32_t index) {
  InputManager* input = GetInputManager();
  InputDevice* device = nullptr;
  if (input != nullptr && index < 4) {
    switch (KindOf(type)) {
      case DeviceKind::Mouse:
        device = input->GetMouse(static_cast<int>(index));
        break;
      case DeviceKind::Keyboard:
        device = input->GetKeyboard(static_cast<int>(index));
        break;
      default:
        device = input->GetGamepad(static_cast<int>(index));
        break;
    }
  }
  if (device == nullptr) Log(kSerializerLogChannel, LOG_WARNING, "event %u names no device at index %u: dropped\n", type, index);
  return device;
}

PointF Normalize(const Point16& position) {
  const App* app = GetApp();
  return app ? app->NormalizePosition(position) : PointF(0.0f, 0.0f);
}

// The screen point two fractions give; false (logged) when they give none
// that a 16-bit position holds.
bool Denormalize(uint16_t type, float fx, float fy, Point16& out) {
  int32_t width = 0, height = 0;
  const App* app = GetApp();
  if (app) app->GetScreenSize(0, width, height);
  const double x = static_cast<double>(fx) * width;
  const double y = static_cast<double>(fy) * height;
  constexpr double kLow = std::numeric_limits<int16_t>::min();
  constexpr double kHigh = std::numeric_limits<int16_t>::max();
  if (!std::isfinite(fx) || !std::isfinite(fy) || !(x >= kLow && x <= kHigh) || !(y >= kLow && y <= kHigh)) {
    Log(kSerializerLogChannel, LOG_WARNING, "event %u holds a position outside the screen's range: dropped\n", type);
    return false;
  }
  out = app ? app->DenormalizePosition(PointF(fx, fy)) : Point16(0, 0);
  return true;
}

void WriteFraction(DynamicByteArray& writer, const Point16& position) {
  const PointF fraction = Normalize(position);
  writer.WriteFloat(fraction.x);
  writer.WriteFloat(fraction.y);
}

// Bytes of the body after the 4-byte header; 0 for types without one.
uint32_t BinaryBodySize(uint16_t type) {
  if (type == AET_ORIENTATION || type == AET_SYSTEM) return 4;
  if (type >= IET_MOUSE_BTN_DOWN && type <= IET_MOUSE_WHEEL) return 20;
  if (type == IET_KEY_PRESSED || type == IET_KEY_RELEASED) return 14;
  if (type >= IET_GAMEPAD_SENSOR_STICK_CHANGED && type <= IET_TOUCHPAD_ENDED) return 20;
  return 0;
}

bool HasTextBody(uint16_t type) { return type == AET_DISPLAY || BinaryBodySize(type) != 0; }

template <class T>
T& Record(void* buffer) {
  return *static_cast<T*>(buffer);
}

// The fields of one input form, as both forms carry them: the device index,
// two integers (button; sensor index; pad and touch id; key code and
// modifiers), the character and three floats (fractions, wheel, sensor values).
struct InputBody {
  uint32_t index = 0;
  int32_t first = 0;
  int32_t second = 0;
  uint16_t character = 0;
  float values[3] = {};
};

// Writes the fields into the record once its device and position are sound.
CoreEvent* FillInput(void* buffer, uint16_t type, const InputBody& body) {
  InputDevice* device = DeviceAt(type, body.index);
  if (device == nullptr) return nullptr;
  if (type >= IET_MOUSE_BTN_DOWN && type <= IET_MOUSE_WHEEL) {
    Point16 position;
    if (!Denormalize(type, body.values[0], body.values[1], position)) return nullptr;
    auto& mouse = Record<MouseEvent>(buffer);
    mouse.mButton = body.first;
    mouse.mPosition = position;
    mouse.mWheelDelta = body.values[2];
  } else if (type == IET_KEY_PRESSED || type == IET_KEY_RELEASED) {
    auto& key = Record<KeyboardEvent>(buffer);
    key.mChar = body.character;
    key.mKeyCode = body.first;
    key.mModifiers = body.second;
  } else if (type <= IET_GAMEPAD_SENSOR_GYROSCOPE_CHANGED) {
    auto& sensor = Record<SensorEvent>(buffer);
    sensor.mSensorIndex = body.first;
    for (int i = 0; i < 3; ++i) sensor.mValues[i] = body.values[i];
  } else {
    Point16 position;
    if (!Denormalize(type, body.values[0], body.values[1], position)) return nullptr;
    auto& touch = Record<TouchEvent>(buffer);
    touch.mPadIndex = body.first;
    touch.mTouchId = body.second;
    touch.mPosition = position;
  }
  Record<InputEvent>(buffer).mDevice = device;
  return &Record<CoreEvent>(buffer);
}

}  // namespace

// ---------------------------------------------------------------------------
// Binary form

bool WriteEventBinary(DynamicByteArray& writer, const CoreEvent& event, uint16_t flags) {
  writer.WriteUInt16(event.mType);
  writer.WriteUInt16(flags);
  const uint16_t type = event.mType;
  if (type == AET_ORIENTATION || type == AET_SYSTEM) {
    // Both records keep their code right after the header.
    writer.WriteUInt32(static_cast<uint32_t>(static_cast<const OrientationEvent&>(event).mOrientation));
  } else if (type >= IET_MOUSE_BTN_DOWN && type <= IET_MOUSE_WHEEL) {
    const auto& mouse = static_cast<const MouseEvent&>(event);
    writer.WriteUInt32(DeviceIndexOf(mouse));
    writer.WriteUInt32(static_cast<uint32_t>(mouse.mButton));
    WriteFraction(writer, mouse.mPosition);
    writer.WriteFloat(mouse.mWheelDelta);
  } else if (type == IET_KEY_PRESSED || type == IET_KEY_RELEASED) {
    const auto& key = static_cast<const KeyboardEvent&>(event);
    writer.WriteUInt32(DeviceIndexOf(key));
    writer.WriteUInt16(key.mChar);
    writer.WriteUInt32(static_cast<uint32_t>(key.mKeyCode));
    writer.WriteUInt32(static_cast<uint32_t>(key.mModifiers));
  } else if (type >= IET_GAMEPAD_SENSOR_STICK_CHANGED && type <= IET_GAMEPAD_SENSOR_GYROSCOPE_CHANGED) {
    const auto& sensor = static_cast<const SensorEvent&>(event);
    writer.WriteUInt32(DeviceIndexOf(sensor));
    writer.WriteUInt32(static_cast<uint32_t>(sensor.mSensorIndex));
    for (float value : sensor.mValues) writer.WriteFloat(value);
  } else if (type >= IET_TOUCHPAD_BEGAN && type <= IET_TOUCHPAD_ENDED) {
    const auto& touch = static_cast<const TouchEvent&>(event);
    writer.WriteUInt32(DeviceIndexOf(touch));
    writer.WriteUInt32(static_cast<uint32_t>(touch.mPadIndex));
    writer.WriteUInt32(static_cast<uint32_t>(touch.mTouchId));
    WriteFraction(writer, touch.mPosition);
  } else {
    return false;
  }
  return true;
}

CoreEvent* ReadEventBinary(void* buffer, ByteArrayReader& reader, uint16_t* flags) {
  if (reader.Available() < 4) {
    Log(kSerializerLogChannel, LOG_WARNING, "event form of %u bytes is shorter than its header: dropped\n", reader.Available());
    return nullptr;
  }
  const uint16_t type = reader.ReadUInt16();
  const uint16_t flagWord = reader.ReadUInt16();
  auto& core = Record<CoreEvent>(buffer);
  core.mType = type;
  if (flags) *flags = flagWord;
  const uint32_t body = BinaryBodySize(type);
  if (body == 0) return nullptr;
  if (reader.Available() < body) {
    Log(kSerializerLogChannel, LOG_WARNING, "event %u: form of %u bytes, %u expected: dropped\n", type, reader.Available() + 4,
        body + 4);
    return nullptr;
  }
  if (type == AET_ORIENTATION || type == AET_SYSTEM) {
    Record<OrientationEvent>(buffer).mOrientation = static_cast<int32_t>(reader.ReadUInt32());
    return &core;
  }
  InputBody fields;
  fields.index = reader.ReadUInt32();
  if (type >= IET_MOUSE_BTN_DOWN && type <= IET_MOUSE_WHEEL) {
    fields.first = static_cast<int32_t>(reader.ReadUInt32());
    for (float& value : fields.values) value = reader.ReadFloat();
  } else if (type == IET_KEY_PRESSED || type == IET_KEY_RELEASED) {
    fields.character = reader.ReadUInt16();
    fields.first = static_cast<int32_t>(reader.ReadUInt32());
    fields.second = static_cast<int32_t>(reader.ReadUInt32());
  } else if (type <= IET_GAMEPAD_SENSOR_GYROSCOPE_CHANGED) {
    fields.first = static_cast<int32_t>(reader.ReadUInt32());
    for (float& value : fields.values) value = reader.ReadFloat();
  } else {
    fields.first = static_cast<int32_t>(reader.ReadUInt32());
    fields.second = static_cast<int32_t>(reader.ReadUInt32());
    fields.values[0] = reader.ReadFloat();
    fields.values[1] = reader.ReadFloat();
  }
  return FillInput(buffer, type, fields);
}

bool CoreEventSerializer::Serialize(DynamicByteArray& writer, const CoreEvent& event) {
  return WriteEventBinary(writer, event, event.mFlags);
}

CoreEvent* CoreEventSerializer::Deserialize(void* buffer, ByteArrayReader& reader) {
  return ReadEventBinary(buffer, reader, &Record<CoreEvent>(buffer).mFlags);
}

// ---------------------------------------------------------------------------
// Text form

bool WriteEventText(std::ostream& stream, const CoreEvent& event, uint16_t flags) {
  const uint16_t type = event.mType;
  stream << GetEventTypeName(type) << ' ' << type << ' ' << GetEventFlagsName(flags) << ' ' << flags;
  if (!HasTextBody(type)) return false;
  if (type == AET_ORIENTATION || type == AET_SYSTEM) {
    stream << ' ' << static_cast<const OrientationEvent&>(event).mOrientation;
  } else if (type == AET_DISPLAY) {
    const auto& display = static_cast<const DisplayEvent&>(event);
    stream << ' ' << static_cast<char>(display.mKind) << ' ' << static_cast<char>(display.mParam0) << ' '
           << static_cast<char>(display.mParam1);
    const int count = display.mSizeCount < DisplayEvent::MAX_SIZES ? display.mSizeCount : DisplayEvent::MAX_SIZES;
    for (int i = 0; i < count; ++i) stream << ' ' << display.mSizes[i].width << ' ' << display.mSizes[i].height;
  } else if (type >= IET_MOUSE_BTN_DOWN && type <= IET_MOUSE_WHEEL) {
    const auto& mouse = static_cast<const MouseEvent&>(event);
    const PointF fraction = Normalize(mouse.mPosition);
    stream << ' ' << DeviceIndexOf(mouse) << ' ' << mouse.mButton << ' ' << fraction.x << ' ' << fraction.y << ' '
           << mouse.mWheelDelta;
  } else if (type == IET_KEY_PRESSED || type == IET_KEY_RELEASED) {
    const auto& key = static_cast<const KeyboardEvent&>(event);
    stream << ' ' << DeviceIndexOf(key) << ' ' << key.mChar << ' ' << key.mKeyCode << ' ' << key.mModifiers;
  } else if (type <= IET_GAMEPAD_SENSOR_GYROSCOPE_CHANGED) {
    const auto& sensor = static_cast<const SensorEvent&>(event);
    stream << ' ' << DeviceIndexOf(sensor) << ' ' << sensor.mSensorIndex << ' ' << sensor.mValues[0] << ' '
           << sensor.mValues[1] << ' ' << sensor.mValues[2];
  } else {
    const auto& touch = static_cast<const TouchEvent&>(event);
    const PointF fraction = Normalize(touch.mPosition);
    stream << ' ' << DeviceIndexOf(touch) << ' ' << touch.mPadIndex << ' ' << touch.mTouchId << ' ' << fraction.x
           << ' ' << fraction.y;
  }
  stream << '\n';
  return true;
}

CoreEvent* ReadEventText(void* buffer, std::istream& stream, uint16_t* flags) {
  std::string name;
  uint16_t type = 0;
  if (!(stream >> name >> type)) return nullptr;
  return ReadEventTextBody(buffer, type, stream, flags);
}

CoreEvent* ReadEventTextBody(void* buffer, uint16_t type, std::istream& stream, uint16_t* flags) {
  auto& core = Record<CoreEvent>(buffer);
  core.mType = type;
  std::string flagName;
  uint16_t flagWord = 0;
  if (!(stream >> flagName >> flagWord)) return nullptr;
  if (flags) *flags = flagWord;
  if (type == AET_DISPLAY) {
    // Its raw characters cannot be read back; the rest of the line is
    // skipped so the next entry is read from its own start.
    stream.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    return nullptr;
  }
  if (!HasTextBody(type)) return nullptr;
  if (type == AET_ORIENTATION || type == AET_SYSTEM) {
    int32_t code = 0;
    if (!(stream >> code)) return nullptr;
    Record<OrientationEvent>(buffer).mOrientation = code;
    return &core;
  }
  InputBody fields;
  bool read = false;
  float* v = fields.values;
  if (type >= IET_MOUSE_BTN_DOWN && type <= IET_MOUSE_WHEEL)
    read = static_cast<bool>(stream >> fields.index >> fields.first >> v[0] >> v[1] >> v[2]);
  else if (type == IET_KEY_PRESSED || type == IET_KEY_RELEASED)
    read = static_cast<bool>(stream >> fields.index >> fields.character >> fields.first >> fields.second);
  else if (type <= IET_GAMEPAD_SENSOR_GYROSCOPE_CHANGED)
    read = static_cast<bool>(stream >> fields.index >> fields.first >> v[0] >> v[1] >> v[2]);
  else
    read = static_cast<bool>(stream >> fields.index >> fields.first >> fields.second >> v[0] >> v[1]);
  return read ? FillInput(buffer, type, fields) : nullptr;
}

CoreEvent* ReadUserEventText(void* buffer, uint16_t type, std::istream& stream, uint16_t* flags) {
  auto& core = Record<CoreEvent>(buffer);
  core.mType = type;
  std::string flagName;
  uint16_t flagWord = 0;
  stream >> flagName >> flagWord;
  if (flags) *flags = flagWord;
  return &core;
}

}  // namespace tbx
