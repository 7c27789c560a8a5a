// What defining a material renderer takes from the heap: every request of the
// engine allocator and of the global allocation functions, which this
// executable replaces to count them on the calling thread, and the blocks
// that stay alive afterwards, as the program heap (platform/alloc) counts them.
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../materialRendererTestSupport.h"
#include "../support/testEngine.h"
#include "platform/alloc.h"

namespace {
// Sends the replaced operator new and delete forms through the platform heap and counts the
// requests, then defines material renderers on a null driver and compares the counters before and
// after. The fixture builds the driver and four shaders first, so their cost falls outside the
// measured part. The test depends on its order: a warm-up run pays the one-time costs and
// introduces the usual names, the second run reuses them, and the third brings in two new ones.
// The global counter belongs to a thread, so requests made on other threads don't show up in it.
thread_local unsigned long tGlobalRequests = 0;

// An alignment of 0 stands for the plain forms of new. Only alignments above that of max_align_t
// take the aligned path; smaller ones are met by the plain one. The request is counted before the
// outcome is known, so failed ones count too.
void* allocate(size_t size, size_t alignment) {
  ++tGlobalRequests;
  return alignment > alignof(std::max_align_t) ? platform::alloc::AllocateAligned(size, alignment)
                                               : platform::alloc::Allocate(size);
}

void* allocateOrThrow(size_t size, size_t alignment) {
  if (void* block = allocate(size, alignment)) return block;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(size_t size) { return allocateOrThrow(size, 0); }
void* operator new[](size_t size) { return allocateOrThrow(size, 0); }
void* operator new(size_t size, std::align_val_t alignment) {
  return allocateOrThrow(size, static_cast<size_t>(alignment));
}
void* operator new[](size_t size, std::align_val_t alignment) {
  return allocateOrThrow(size, static_cast<size_t>(alignment));
}
// The nothrow forms skip allocateOrThrow: they are noexcept, so an exception here would end the
// program instead of giving the caller a null.
void* operator new(size_t size, const std::nothrow_t&) noexcept { return allocate(size, 0); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return allocate(size, 0); }
void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return allocate(size, static_cast<size_t>(alignment));
}
void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return allocate(size, static_cast<size_t>(alignment));
}
// Every form of delete ends in the same Free, whichever path of allocate gave the block, so size
// and alignment go unused. All forms are replaced together so that a block from the platform heap
// doesn't reach the library's own delete.
void operator delete(void* block) noexcept { platform::alloc::Free(block); }
void operator delete[](void* block) noexcept { platform::alloc::Free(block); }
void operator delete(void* block, size_t) noexcept { platform::alloc::Free(block); }
void operator delete[](void* block, size_t) noexcept { platform::alloc::Free(block); }
void operator delete(void* block, std::align_val_t) noexcept { platform::alloc::Free(block); }
void operator delete[](void* block, std::align_val_t) noexcept { platform::alloc::Free(block); }
void operator delete(void* block, size_t, std::align_val_t) noexcept { platform::alloc::Free(block); }
void operator delete[](void* block, size_t, std::align_val_t) noexcept { platform::alloc::Free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { platform::alloc::Free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { platform::alloc::Free(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept { platform::alloc::Free(block); }
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept {
  platform::alloc::Free(block);
}

namespace orvane::video::test {
namespace {

// What one definition asked of the heap.
struct SHeapUse {
  unsigned long EngineRequests;
  unsigned long GlobalRequests;
  // Signed, because a definition could free more blocks than it leaves behind.
  long BlocksKept;
};

// Two techniques of two passes, each pass's shader with eight uniforms, all
// bound to eight material parameters.
class RendererAllocations : public ::testing::Test {
 public:
  // The names member is already initialised when this body runs, and it is const, so the c_str
  // pointers stored in the uniforms stay valid as long as the fixture.
  RendererAllocations() : driver(new CNullDriver(nullptr)) {
    std::vector<SUniform> uniforms;
    for (int i = 0; i < 8; ++i) uniforms.push_back({names[i].c_str(), ESPT_CONSTANT, ESPVT_FLOAT_VECTOR_4});
    for (int s = 0; s < 4; ++s) shaders.push_back(makeShader(driver.get(), static_cast<u16>(s), "s", uniforms));
  }

  // Builds one renderer through the creation context. Parameter 0 takes the name passed in but is
  // still bound to the uniform "u0", so a new name changes the parameter and not the shaders.
  CMaterialRendererPtr define(const char* name, const char* secondTechnique, const char* firstParameter) {
    CMaterialRendererManager& manager = *driver->getMaterialRendererManager();
    CMaterialRendererManager::SCreationContext context;
    manager.beginMaterialRenderer(driver.get(), name, nullptr, true, context);
    CMaterialRendererManager::SMaterialParameterDesc* parameters[8];
    for (int i = 0; i < 8; ++i)
      parameters[i] = context.addParameter(i == 0 ? firstParameter : names[i].c_str(), ESPT_CONSTANT,
                                           ESPVT_FLOAT_VECTOR_4, 1);
    for (int t = 0; t < 2; ++t) {
      context.beginTechnique(t == 0 ? "first" : secondTechnique);
      // Technique 0 takes shaders 0 and 1, technique 1 takes shaders 2 and 3.
      context.addRenderPass(shaders[2 * t], SRenderState());
      context.addRenderPass(shaders[2 * t + 1], SRenderState());
      CMaterialRendererManager::STechniqueBuilder* technique = context.endTechnique();
      // Binds all eight parameters in both passes, which makes 32 bindings per renderer over the
      // two techniques.
      for (u8 p = 0; p < 2; ++p)
        for (int i = 0; i < 8; ++i)
          context.bindParameter(parameters[i], ESPT_UNKNOWN, technique, p, names[i].c_str(), ESS_VERTEX);
    }
    return manager.endMaterialRenderer(context);
  }

  // Defines the renderer and keeps it in `out`.
  SHeapUse measure(CMaterialRendererPtr& out, const char* name, const char* secondTechnique,
                   const char* firstParameter) {
    // The three counters are read right before the definition and again right after it. Whatever
    // `out` held before would be released in between and counted as well, so the test passes empty
    // pointers.
    const unsigned long engine = orvane::test::engineAllocationRequests();
    const unsigned long global = tGlobalRequests;
    const size_t blocks = platform::alloc::GetStats().liveBlocks;
    out = define(name, secondTechnique, firstParameter);
    return {orvane::test::engineAllocationRequests() - engine, tGlobalRequests - global,
            static_cast<long>(platform::alloc::GetStats().liveBlocks) - static_cast<long>(blocks)};
  }

  const std::vector<std::string> names = {"u0", "u1", "u2", "u3", "u4", "u5", "u6", "u7"};
  CNullDriverPtr driver;
  std::vector<IShaderPtr> shaders;
};

TEST_F(RendererAllocations, DefinitionTakesTheBlockTheEntryAndNewNamesOnly) {
  // The first definition on a thread sets up its process buffer.
  CMaterialRendererPtr warm;
  // This run also uses "second" and "u0" for the first time, so the next one meets no new
  // technique or parameter names.
  measure(warm, "Warm", "second", "u0");
  ASSERT_NE(nullptr, warm);

  CMaterialRendererPtr known;
  const SHeapUse knownNames = measure(known, "Known", "second", "u0");
  ASSERT_NE(nullptr, known);
  EXPECT_EQ(8, known->getParameterCount());
  EXPECT_EQ(4u, known->getPassCount());
  EXPECT_EQ(2u, knownNames.EngineRequests) << "the renderer's block and its registry entry";
  EXPECT_EQ(0u, knownNames.GlobalRequests);
  EXPECT_EQ(2, knownNames.BlocksKept) << "nothing else stays behind";

  CMaterialRendererPtr renamed;
  const SHeapUse newNames = measure(renamed, "Renamed", "another", "fresh");
  ASSERT_NE(nullptr, renamed);
  // Two requests as before, plus one for "another" and one for "fresh".
  EXPECT_EQ(4u, newNames.EngineRequests)
      << "the block, the entry and two new shared names: a technique's and a parameter's";
  // The shared-string table links each new name with a node of its own (and
  // may grow its buckets once, giving the old ones back).
  EXPECT_LE(newNames.GlobalRequests, 4u);
  EXPECT_GE(newNames.BlocksKept, 4);
  // Four engine blocks and two table nodes make six. Growing the buckets swaps one array for
  // another and adds nothing to the blocks kept.
  EXPECT_LE(newNames.BlocksKept, 6);
}

}  // namespace
}  // namespace orvane::video::test
