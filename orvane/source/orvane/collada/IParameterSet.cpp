// Named parameter sets: the typed setter, the run operations and the
// registry of factories.
#include "orvane/collada/IParameterSet.h"

#include <cstring>

#include "orvane/core/processBuffer.h"
#include "orvane/video/CVertexStreams.h"
#include "orvane/video/IBuffer.h"

namespace orvane::collada {

namespace {

// Byte sizes: six component counts (1, 2, 3, 4, 8, 16) per component kind.
constexpr u8 kValueTypeSizes[PARAMETER_SET_VALUE_TYPE_COUNT] = {
    1,                        // 0
    1,  2,  3,  4,  8,  16,   // 1-6
    1,  2,  3,  4,  8,  16,   // 7-12
    2,  4,  6,  8,  16, 32,   // 13-18
    2,  4,  6,  8,  16, 32,   // 19-24
    4,  8,  12, 16, 32, 64,   // 25-30
    4,  8,  12, 16, 32, 64,   // 31-36
    8,  16, 24, 32, 64, 128,  // 37-42
    8,  16, 24, 32, 64, 128,  // 43-48
    4,  8,  12, 16, 32, 64,   // 49-54
    16, 36, 64,               // 55-57
    4,  4,  4,                // 58-60
};

// Types whose value is the argument itself (a handle or texture binding):
// kept in a pointer-sized slot.
bool isArgumentValue(s32 type) { return type >= 58 && type <= 60; }

}  // namespace

// An unknown type has size 0; type 27, for example, gives 12 bytes.
u32 getParameterSetValueTypeSize(s32 type) {
  return type >= 0 && type < PARAMETER_SET_VALUE_TYPE_COUNT ? kValueTypeSizes[type] : 0;
}

u16 IParameterSet::getParameterId(const char* name) const {
  const core::SSharedString interned(name);
  // The second bound keeps a found index from being equal to NO_PARAMETER after the cast to 16
  // bits.
  for (u32 i = 0; i < ParameterCount && i < NO_PARAMETER; ++i)
    if (Parameters[i].Name == interned) return static_cast<u16>(i);
  return NO_PARAMETER;
}

bool IParameterSet::setParameter(u16 index, const void* value, s32 type) {
  if (index >= ParameterCount || Parameters == nullptr) return false;
  SParameterSetParameter& parameter = Parameters[index];
  // No conversion takes place: the caller's type must equal the declared one exactly.
  if (type != parameter.ValueType) return false;
  if (parameter.Storage == 0 || parameter.Storage == 2) {
    // These types hold one to four 4-byte components, and the component count follows from the
    // type: 27 - 24 = 3, 51 - 48 = 3.
    if ((type >= 25 && type <= 28) || (type >= 49 && type <= 52)) {
      const u32 components = static_cast<u32>(type >= 49 ? type - 48 : type - 24);
      const u8* source = static_cast<const u8*>(value);
      u8* data = static_cast<u8*>(parameter.Data);
      if (source == nullptr || data == nullptr) return false;
      // Each component is repeated in four adjacent lanes, and components lie GroupStride bytes
      // apart. For type 26 the second component, at source + 4, goes to data + GroupStride + 0, 4,
      // 8 and 12. One group of four elements thus reads the same value in every lane.
      for (u32 j = 0; j < components; ++j)
        for (u32 lane = 0; lane < 4; ++lane)
          std::memcpy(data + j * GroupStride + lane * 4, source + j * 4, 4);
      return true;
    }
    if (isArgumentValue(type)) {
      if (parameter.Data == nullptr) return false;
      // Setting a type 58 value does not reset at once; the flag makes the next run do it.
      if (type == 58) Flags |= RESET_PENDING;
      *static_cast<const void**>(parameter.Data) = value;
      return true;
    }
    const s32 kind = (type - 1) % 6;  // 4 and 5: the 8- and 16-component kinds
    if (type >= 1 && type <= 54 && kind >= 4) return false;
    return true;
  }
  if (parameter.Data == nullptr) return false;
  // The pointer itself is stored, not what it points to, so null is accepted here but refused for
  // the copied types below.
  if (isArgumentValue(type)) {
    if (type == 58) Flags |= RESET_PENDING;
    *static_cast<const void**>(parameter.Data) = value;
    return true;
  }
  if (value == nullptr) return false;
  std::memcpy(parameter.Data, value, getParameterSetValueTypeSize(type));
  return true;
}

// Several type 58 values set between two runs lead to a single reset, since the flag is cleared
// after it.
void IParameterSet::resetWhenPending() {
  if ((Flags & RESET_PENDING) == 0) return;
  reset();
  Flags &= ~RESET_PENDING;
}

bool IParameterSet::run(const void* input, u32 elementCount) {
  // The input address is stored before the pending reset and the group count before execute, which
  // takes no arguments and depends on this state.
  if (InputSlot != nullptr) *InputSlot = input;
  resetWhenPending();
  // Elements are processed in groups of four, rounded up: 10 elements give 13 / 4 = 3 groups.
  GroupCount = (elementCount + 3) / 4;
  execute();
  return true;
}

u32 IParameterSet::runWithOutputs(const void* input, void* output, u32 elementCount) {
  // Despite the array's name, slot 0 receives the input address and slot 1 the output address.
  if (OutputSlots[0] != nullptr) *OutputSlots[0] = input;
  if (OutputSlots[1] != nullptr) *OutputSlots[1] = output;
  resetWhenPending();
  GroupCount = (elementCount + 3) / 4;
  executeWithOutputs();
  return getWrittenElementCount(elementCount);
}

// Maps the buffer of each binding, executes if they all matched, then unmaps. One missing stream,
// different type or component count, or failed mapping makes it return false without executing.
bool IParameterSet::runOnStreams(const video::CVertexStreams& streams, u32 offset, const void* value,
                                 u32 elementCount) {
  const u32 count = static_cast<u32>(Bindings.size());
  video::IBuffer** mapped =
      count != 0 ? static_cast<video::IBuffer**>(core::allocProcessBuffer(count * sizeof(video::IBuffer*)))
                 : nullptr;
  if (count != 0 && mapped == nullptr) return false;
  // Cleared first, so that the unmapping loop can tell which bindings were reached when binding
  // stops early.
  for (u32 i = 0; i < count; ++i) mapped[i] = nullptr;

  bool bound = true;
  for (u32 i = 0; i < count && bound; ++i) {
    const SParameterSetBinding& binding = Bindings[i];
    const video::SVertexStreamEntry* stream = streams.cfind(binding.Attribute);
    if (stream == nullptr || stream == streams.end() || !stream->getBuffer() ||
        stream->getValueType() != binding.ValueType || stream->getArraySize() != binding.ComponentCount) {
      bound = false;
      break;
    }
    video::IBuffer* buffer = stream->getBuffer().get();
    const u8* address = static_cast<const u8*>(buffer->map(video::EBA_READ, 0u));
    if (address == nullptr) {
      bound = false;
      break;
    }
    // Recorded once per binding, so a buffer shared by two streams is mapped twice and unmapped
    // twice.
    mapped[i] = buffer;
    // The stream's own offset too: interleaved streams share one buffer.
    if (binding.InputAddress != nullptr) *binding.InputAddress = address + stream->getOffset() + offset;
    if (binding.InputStride != nullptr) *binding.InputStride = stream->getStride();
  }

  if (bound) {
    resetWhenPending();
    if (RunValueSlot != nullptr) *RunValueSlot = value;
    ElementCount = elementCount;
    GroupCount = (elementCount + 3) / 4;
    RunCursor = 0;
    executeOnStreams();
  }
  // Runs after success and failure alike; the mapped addresses in the binding slots are meant for
  // executeOnStreams, which has finished by now.
  for (u32 i = 0; i < count; ++i) {
    if (mapped[i] != nullptr) mapped[i]->unmap();
    mapped[i] = nullptr;
  }
  core::releaseProcessBuffer(mapped);
  return bound;
}

SParameterSetRegistration::SParameterSetRegistration(const char* name, ParameterSetFactory factory)
    : Name(name), Factory(factory) {
  // The object links itself in at the head, with no allocation. It must stay at its address while
  // listed, because the list points to it.
  SParameterSetRegistration*& head = CParameterSetRegistry::getRegistrationList();
  Next = head;
  head = this;
}

SParameterSetRegistration::~SParameterSetRegistration() {
  // Walking the links rather than the entries lets the head be removed in the same way as an entry
  // further down.
  for (SParameterSetRegistration** link = &CParameterSetRegistry::getRegistrationList(); *link != nullptr;
       link = &(*link)->Next) {
    if (*link == this) {
      *link = Next;
      break;
    }
  }
}

SParameterSetRegistration*& CParameterSetRegistry::getRegistrationList() {
  // A function-local static, so registrations constructed during static initialisation find the
  // head ready whichever source runs first.
  static SParameterSetRegistration* head = nullptr;
  return head;
}

CParameterSetRegistry& CParameterSetRegistry::getInstance() {
  static CParameterSetRegistry registry;
  return registry;
}

// Copies the list into the lookup table, so a registration constructed later is not found by
// create until init runs again. Entries lacking a name or a factory are skipped.
void CParameterSetRegistry::init(u32 blockSize, u32 blockCount) {
  Pool = new scene::CFixedBlockPool(blockSize, blockCount);
  Factories.clear();
  for (SParameterSetRegistration* entry = getRegistrationList(); entry != nullptr; entry = entry->Next)
    if (entry->Name != nullptr && entry->Factory != nullptr) Factories.emplace(entry->Name, entry->Factory);
}

// A null name and an unregistered one both give a null pointer.
IParameterSetPtr CParameterSetRegistry::create(const char* name) const {
  if (name == nullptr) return nullptr;
  const auto found = Factories.find(name);
  return found != Factories.end() ? IParameterSetPtr(found->second()) : nullptr;
}

}  // namespace orvane::collada
