// Named parameter sets: small programs with named, typed parameters that
// process vertex data four elements at a time, and the process registry that
// makes them by name. Concrete programs register a factory; the engine
// itself registers none.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "orvane/IReferenceCounted.h"
#include "orvane/core/SSharedString.h"
#include "orvane/scene/CFixedBlockPool.h"

namespace orvane::video {
class CVertexStreams;
}

namespace orvane::collada {

// Value types 0..60; their byte sizes, 0 for a type outside the table.
constexpr s32 PARAMETER_SET_VALUE_TYPE_COUNT = 61;
u32 getParameterSetValueTypeSize(s32 type);

struct SParameterSetParameter {
  // Compared by identity of the interned text.
  core::SSharedString Name;
  s32 ValueType = 0;
  // 0 or 2: values replicated into four lanes; anything else: raw bytes.
  s32 Storage = 0;
  // Owned by the concrete set.
  void* Data = nullptr;
};

// A vertex stream the set reads: the stream's address and stride go into
// the set's own slots.
struct SParameterSetBinding {
  u32 Attribute = 0;
  u16 ValueType = 0;
  const void** InputAddress = nullptr;
  u16* InputStride = nullptr;
  u8 ComponentCount = 0;
};

class IParameterSet : public IReferenceCounted {
 public:
  static constexpr u16 NO_PARAMETER = 0xFFFF;
  // Bit 0 of the flags: reset before the next run.
  static constexpr u32 RESET_PENDING = 1;

  virtual u32 getWrittenElementCount(u32 elementCount) = 0;
  virtual void reset() = 0;
  virtual void execute() = 0;
  virtual void executeWithOutputs() = 0;
  virtual void executeOnStreams() = 0;
  virtual void executeLaneMerge(void* destination, u32 destinationLanes, const void* source,
                                u32 sourceLanes) = 0;

  // The index of the parameter with that name, or NO_PARAMETER.
  u16 getParameterId(const char* name) const;
  // Lane storage: 4-byte kinds of 1 to 4 components replicated into four
  // lanes; types 58 to 60 keep the argument itself (58 also asks for a
  // reset); the 8- and 16-component kinds are refused; the other kinds are
  // accepted without storing. Raw storage: types 58 to 60 keep the argument
  // itself, the others copy size(type) bytes from where it points. A wrong
  // index or type is refused and stores nothing.
  bool setParameter(u16 index, const void* value, s32 type);
  // Whole groups of four: (n + 3) / 4.
  bool run(const void* input, u32 elementCount);
  u32 runWithOutputs(const void* input, void* output, u32 elementCount);
  void mergeLanes(void* destination, u32 destinationLanes, const void* source, u32 sourceLanes) {
    executeLaneMerge(destination, destinationLanes, source, sourceLanes);
  }
  // Binds every stream, runs, then unmaps what it mapped. False, without
  // running, when a bound stream is missing or of another value type or
  // component count.
  bool runOnStreams(const video::CVertexStreams& streams, u32 offset, const void* value, u32 elementCount);

  u32 getParameterCount() const { return ParameterCount; }
  const SParameterSetParameter& getParameter(u32 index) const { return Parameters[index]; }
  u32 getFlags() const { return Flags; }
  u32 getGroupCount() const { return GroupCount; }
  u32 getElementCount() const { return ElementCount; }

 protected:
  std::vector<SParameterSetBinding> Bindings;
  const void** InputSlot = nullptr;
  const void** OutputSlots[2] = {nullptr, nullptr};
  const void** RunValueSlot = nullptr;
  u32 GroupCount = 0;
  u32 ElementCount = 0;
  u32 RunCursor = 0;
  u32 GroupStride = 16;
  SParameterSetParameter* Parameters = nullptr;
  u32 ParameterCount = 0;
  u32 Flags = 0;

 private:
  void resetWhenPending();
};

using IParameterSetPtr = boost::intrusive_ptr<IParameterSet>;
using ParameterSetFactory = IParameterSet* (*)();

// One entry of the static registration list: made before the registry's
// init, it is taken into the map by name; it leaves the list when destroyed.
struct SParameterSetRegistration {
  SParameterSetRegistration(const char* name, ParameterSetFactory factory);
  ~SParameterSetRegistration();
  SParameterSetRegistration(const SParameterSetRegistration&) = delete;
  SParameterSetRegistration& operator=(const SParameterSetRegistration&) = delete;

  SParameterSetRegistration* Next = nullptr;
  const char* Name;
  ParameterSetFactory Factory;
};

class CParameterSetRegistry {
 public:
  static CParameterSetRegistry& getInstance();
  static SParameterSetRegistration*& getRegistrationList();

  // A new pool (replacing the old one), then the map rebuilt from the
  // registration list.
  void init(u32 blockSize, u32 blockCount);
  // A new set made by the factory registered under the name; null without one.
  IParameterSetPtr create(const char* name) const;
  const scene::CFixedBlockPoolPtr& getPool() const { return Pool; }

 private:
  CParameterSetRegistry() = default;
  scene::CFixedBlockPoolPtr Pool;
  std::unordered_map<std::string, ParameterSetFactory> Factories;
};

}  // namespace orvane::collada
