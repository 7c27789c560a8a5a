// The editor's allocation entry points: the global new and delete family, the
// labelled forms of editor code and the hooks of the engine, the framework and
// the sound engine, each forwarding to AllocateMemory or FreeMemory. This file
// is linked into the executables as an object, so its global operator new
// replaces the standard one wherever the editor library comes on the line.
#include "Memory/Memory.h"

#include <new>

#include "platform/alloc.h"
#include "tbx/core/alloc.h"

namespace {

// Blocks over-aligned for the heap's default come from its aligned form; they
// are released through FreeMemory like every other block.
void* AllocateAlignedMemory(size_t size, size_t alignment) {
  return platform::alloc::AllocateAligned(size, alignment);
}

// The standard's contract for a throwing operator new: ask the new-handler
// for memory until the heap gives a block, and throw when there is none.
template <typename Allocate>
void* AllocateOrThrow(Allocate allocate) {
  for (;;) {
    if (void* block = allocate()) return block;
    std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}

void* NewBlock(size_t size, const char* tag, int line) {
  return AllocateOrThrow([&] { return AllocateMemory(size, 0, 0, tag, line); });
}

void* NewAlignedBlock(size_t size, std::align_val_t alignment) {
  return AllocateOrThrow([&] { return AllocateAlignedMemory(size, static_cast<size_t>(alignment)); });
}

}  // namespace

void* AllocateMemory(size_t size, unsigned int hint, unsigned int flags, const char* tag, int line) {
  (void)hint;
  (void)flags;
  (void)tag;
  (void)line;
  return platform::alloc::Allocate(size);
}

void FreeMemory(void* block) { platform::alloc::Free(block); }

void* OrvaneAlloc(size_t size, unsigned int hint) { return AllocateMemory(size, hint, 0, "Orvane", 0); }

void* BrumAlloc(size_t size, int, const char* file, const char*, int line) {
  return AllocateMemory(size, 0, 0, file, line);
}

void BrumFree(void* block) { FreeMemory(block); }

void* TbxAlloc(size_t size) { return AllocateMemory(size, 0, 0, "TBX", 0); }

void* TbxAllocEx(size_t size, int) { return AllocateMemory(size, 0, 0, "TBX", 0); }

void TbxFree(void* block) { FreeMemory(block); }

// Labelled forms of editor code.
void* operator new(size_t size, const char* file, int line) { return NewBlock(size, file, line); }
void* operator new[](size_t size, const char* file, int line) { return NewBlock(size, file, line); }
void operator delete(void* block, const char*, int) noexcept { FreeMemory(block); }
void operator delete[](void* block, const char*, int) noexcept { FreeMemory(block); }

// Every replaceable global form.
void* operator new(size_t size) { return NewBlock(size, "new", 0); }
void* operator new[](size_t size) { return NewBlock(size, "new[]", 0); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  try {
    return NewBlock(size, "new", 0);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
  try {
    return NewBlock(size, "new[]", 0);
  } catch (...) {
    return nullptr;
  }
}
void* operator new(size_t size, std::align_val_t alignment) { return NewAlignedBlock(size, alignment); }
void* operator new[](size_t size, std::align_val_t alignment) { return NewAlignedBlock(size, alignment); }
void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  try {
    return NewAlignedBlock(size, alignment);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  try {
    return NewAlignedBlock(size, alignment);
  } catch (...) {
    return nullptr;
  }
}

void operator delete(void* block) noexcept { FreeMemory(block); }
void operator delete[](void* block) noexcept { FreeMemory(block); }
void operator delete(void* block, size_t) noexcept { FreeMemory(block); }
void operator delete[](void* block, size_t) noexcept { FreeMemory(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { FreeMemory(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { FreeMemory(block); }
void operator delete(void* block, std::align_val_t) noexcept { FreeMemory(block); }
void operator delete[](void* block, std::align_val_t) noexcept { FreeMemory(block); }
void operator delete(void* block, size_t, std::align_val_t) noexcept { FreeMemory(block); }
void operator delete[](void* block, size_t, std::align_val_t) noexcept { FreeMemory(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept { FreeMemory(block); }
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept { FreeMemory(block); }
