// The working records of a renderer under definition: the creation state
// behind a creation context, its technique builders, passes, parameter
// descriptions and binding entries. All of it lives in an arena over the
// calling thread's process buffer and goes away with the state, so a
// definition takes nothing from the general heap but the finished renderer,
// its registry entry and the names it interns.
#pragma once

#include <deque>
#include <map>
#include <memory_resource>
#include <string>
#include <string_view>
#include <vector>

#include "orvane/core/SSharedString.h"
#include "orvane/video/CMaterialRendererManager.h"
#include "orvane/video/IMaterialRendererFactory.h"
#include "orvane/video/SRenderPassDesc.h"

namespace orvane::video {

// Hands the arena its chunks from the calling thread's process buffer, with
// the buffer's fall-back to the general heap switched on for each request.
class CProcessBufferResource : public std::pmr::memory_resource {
 private:
  void* do_allocate(size_t bytes, size_t alignment) override;
  void do_deallocate(void* block, size_t bytes, size_t alignment) override;
  bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }
};

// Where the value of one bindable shader parameter of a pass comes from while
// the renderer is defined: a material parameter, a global parameter, or
// nothing yet.
struct SBindingEntry {
  CMaterialRendererManager::SMaterialParameterDesc* Parameter = nullptr;
  u16 GlobalId = 0xFFFF;
  u8 Global = 0;

  bool isBound() const { return Global != 0 || Parameter != nullptr; }
};

struct SPassDefinition {
  SRenderState RenderState;
  IShaderPtr Shader;
  // One entry per bindable shader parameter, in binding order.
  SBindingEntry* Bindings = nullptr;
  u16 BindableCount = 0;
  // The parameters the driver feeds: the engine-supplied ones, and those the
  // automatic binding leaves to it.
  u16 AutomaticCount = 0;
  // One bit per shader parameter (the vertex stage's, then the fragment
  // stage's): left to the driver by the automatic binding.
  std::pmr::vector<bool> DriverFed;
  // The shader's parameter counts per stage (parameter set 0) and their
  // leading engine-supplied parts, read once when the pass is added.
  u16 StageCounts[ESS_COUNT] = {};
  u16 StageAutomatic[ESS_COUNT] = {};

  // The position of parameter `index` of the stage among the bindable
  // parameters: the earlier stages' bindable ones come first.
  u16 bindingPosition(u16 index, u8 stage) const {
    u32 position = index - StageAutomatic[stage];
    for (u8 s = 0; s < stage; ++s) position += StageCounts[s] - StageAutomatic[s];
    return static_cast<u16>(position);
  }
  // The bit of parameter `index` of the stage in DriverFed.
  u32 driverFedBit(u16 index, u8 stage) const { return stage == ESS_VERTEX ? index : u32(StageCounts[0]) + index; }
};

struct CMaterialRendererManager::STechniqueBuilder {
  explicit STechniqueBuilder(std::pmr::memory_resource* arena) : Passes(arena) {}

  core::SSharedString Name;
  std::pmr::vector<SPassDefinition> Passes;
  // Position in the state's technique list.
  u32 Index = 0;
  u8 ModifierMask = 0;
};

struct CMaterialRendererManager::SMaterialParameterDesc {
  // Name, index (the byte offset of the values once numbered), type, value
  // type, sub id and extra (taken from the bound shader parameter), flags,
  // array size.
  SShaderParameterDef Definition;
  // The final index; 0xFFFF until numbered.
  u16 Index = 0xFFFF;
  // The binding entries that point at it.
  u32 BindingCount = 0;
  u8 TypeToDeduce = 0;
  u8 ValueTypeToDeduce = 0;
  u8 ArraySizeToDeduce = 0;
};

// A binding the fallback pass queues for the end of its technique.
struct SDeferredBinding {
  CMaterialRendererManager::SMaterialParameterDesc* Parameter = nullptr;
  u8 Pass = 0;
  u16 ShaderParameter = 0;
  // The generated variant that holds the pass; null for the technique being
  // ended.
  CMaterialRendererManager::STechniqueBuilder* Technique = nullptr;
};

struct CMaterialRendererManager::SCreationState {
  using SParameterDesc = SMaterialParameterDesc;

  SCreationState(void* initialBuffer, size_t initialSize, CMaterialRendererManager* manager, IVideoDriver* driver,
                 std::string_view name, IMaterialRendererFactory* factory, u8 maxBaseTechniques);

  // Declared first: everything below allocates from it and is destroyed
  // before it.
  CProcessBufferResource Upstream;
  std::pmr::monotonic_buffer_resource Arena;

  CMaterialRendererManager* Manager;
  IVideoDriver* Driver;
  std::pmr::string Name;
  IMaterialRendererFactory* Factory;
  // The open technique's name; the null name when none is open.
  core::SSharedString CurrentTechniqueName;
  std::pmr::deque<STechniqueBuilder> Techniques;
  STechniqueBuilder* LastBaseTechnique = nullptr;
  std::pmr::vector<SPassDefinition> CurrentRenderPasses;
  // Passes kept for the generation of the modifier sets.
  std::pmr::deque<SRenderPassDesc> RenderPassDescs;
  u8 MaxBaseTechniques;
  u8 BaseTechniqueCount = 0;
  u8 CurrentModifierMask = 0;
  u8 Finalised = 0;
  // Set when a technique or a pass past the 8-bit counts was refused: such a
  // definition makes no renderer.
  u8 Overflowed = 0;
  std::pmr::vector<SDeferredBinding> DeferredBindings;
  // Keyed by the name's text, which the description's shared name keeps.
  std::pmr::map<std::string_view, SParameterDesc*> ParametersByName;
  // In the order they were added.
  std::pmr::deque<SParameterDesc> Parameters;
  u32 BindingSlotCount = 0;

  bool isTechniqueOpen() const { return !CurrentTechniqueName.isNull(); }
  const char* techniqueName() const { return CurrentTechniqueName.text(); }
  bool usesGeneratedTechniques() const { return !Factory->isUsingExplicitDefinitions(); }

  // A pass of the open technique with a ready shader; false when the
  // technique holds the most passes a technique can.
  bool addPass(const IShaderPtr& shader, const SRenderState& renderState);
  // The pass that draws whatever failed in pink lines (see addFallbackPass).
  void addFallbackPass();
  // The program of the description from the driver's code shader manager;
  // null (after the failure message) when it cannot be made. A mask other
  // than 0 adds the modifier set to the message.
  IShaderPtr createShader(const SRenderPassDesc& description, u8 modifierMask, bool forceFailure = false);
  // Moves the current passes into a new technique of the name and mask.
  STechniqueBuilder& appendTechnique(core::SSharedString name, u8 modifierMask);
  // The techniques of every modifier set of the open technique's
  // descriptions; the base technique, with its variants after it.
  STechniqueBuilder* generateTechniques();
  SParameterDesc* findParameter(std::string_view name) const;
  SParameterDesc* addParameter(const char* name, u8 type, u8 valueType, u16 arraySize, bool reportDuplicate);

  // The binding machinery (materialRendererBinding.cpp).
  bool bindVariants(SParameterDesc* parameter, u16 globalId, u8 subtype, STechniqueBuilder& technique, u8 pass,
                    const char* shaderParameter, u8 stage);
  bool checkAndBind(SParameterDesc* parameter, u16 globalId, u8 subtype, STechniqueBuilder& technique,
                    SPassDefinition& pass, u16 index, u8 stage);
  // Binds one bindable shader parameter with no binding yet: a light to a
  // material light parameter while lightCounter is below lightLimit, else to
  // the global the driver offers, else (lights, fog, frame buffers ...) left
  // to the driver or to a new material parameter named like it. False when
  // it was left to the driver.
  bool bindAutomatically(STechniqueBuilder& technique, SPassDefinition& pass, u16 index, u8 stage,
                         u32& lightCounter, u8 lightLimit);
  // Checks, deduces, numbers and lays out the parameters, turns the binding
  // entries into slots and builds the renderer.
  bool finalise(CMaterialRendererPtr& out);
};

}  // namespace orvane::video
