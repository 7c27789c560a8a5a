// The definition sequence of a material renderer: beginning it, its
// techniques and passes, the fallback pass, unique renderer and technique
// names, and its end, which finalises and registers the renderer.
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "materialRendererDefinition.h"
#include "orvane/core/processBuffer.h"
#include "orvane/io/CMemoryReadFile.h"
#include "orvane/os.h"
#include "orvane/video/CNullDriver.h"
#include "orvane/video/IVideoDriver.h"
#include "tbx/core/assert.h"
#include "tbx/core/synchronization.h"

namespace orvane::video {

namespace {

using SCreationState = CMaterialRendererManager::SCreationState;
using STechniqueBuilder = CMaterialRendererManager::STechniqueBuilder;

// The first chunk of a state's arena comes with the state's own block.
constexpr size_t INITIAL_ARENA_SIZE = 8192;
// Passes and techniques are both held to this count, so the index of the last pass, at most 254,
// fits the u8 that a deferred binding keeps it in.
constexpr u8 MAX_COUNT = 255;

// Sets the calling thread's process-buffer fall-back flag for a scope and
// puts the previous value back.
class CFallbackScope {
 public:
  // Keeping the old value lets scopes nest: an arena that grows inside beginMaterialRenderer opens
  // a second scope, whose end must leave the flag set for the outer one.
  CFallbackScope() : mPrevious(core::getProcessBufferFallback()) { core::setProcessBufferFallback(true); }
  ~CFallbackScope() { core::setProcessBufferFallback(mPrevious); }
  CFallbackScope(const CFallbackScope&) = delete;
  CFallbackScope& operator=(const CFallbackScope&) = delete;

 private:
  bool mPrevious;
};

// A name made from base that the existence test does not know: base itself,
// then base with the suffixes A ... Z, AA ... AZ, BAA ..., never longer than
// the limit. False when no such name exists.
template <typename Exists>
bool makeUniqueName(std::string_view base, Exists exists, std::pmr::string& out) {
  constexpr u32 limit = CMaterialRendererManager::MAX_GENERATED_NAME_LENGTH;
  out.assign(base);
  // A free base is taken as it stands, before the length limit is looked at; the limit governs the
  // suffixed names.
  if (!exists(out.c_str())) return true;
  const size_t p = base.size();
  if (p >= limit) return false;
  out.push_back('A');
  // The index of the last suffix letter. Only this letter is counted up from A to Z; the letters
  // before it change when it runs out.
  size_t last = p;
  while (exists(out.c_str())) {
    if (out[last] != 'Z') {
      ++out[last];
      continue;
    }
    // Each run of 26 names makes the suffix one letter longer, so the search ends at the limit at
    // the latest. From "Z" the push gives "ZA" and the carry below turns it into "AA"; from "AZ"
    // it gives "AZA", the Z becomes A and the first A becomes B, hence "BAA".
    if (++last == limit) return false;
    out.push_back('A');
    for (size_t i = last; i-- > p;) {
      if (out[i] != 'Z') {
        ++out[i];
        break;
      }
      out[i] = 'A';
    }
  }
  return true;
}

// Whether the name is acceptable as a technique name with explicit modifier
// definitions: a base technique name, or the last base technique's name
// followed by "|" and modifier names in increasing modifier order. Sets the
// state's modifier mask.
bool checkExplicitModifierName(SCreationState& state, const char* name) {
  const IMaterialRendererFactory& factory = *state.Factory;
  const u8 modifierCount = factory.getTechniqueModifierCount();
  // A name without a bar, or no name at all, passes here with the mask left as it was. That is 0
  // between techniques, because endTechnique and the refusals in beginTechnique clear it.
  if (modifierCount == 0 || state.usesGeneratedTechniques() || !name || !std::strchr(name, '|')) return true;
  if (!state.LastBaseTechnique) {
    os::logf(ELL_ERROR,
             "creating renderer \"%s\": bad technique definition order using explicitly defined technique "
             "modifiers; there are no base technique for \"%s\"",
             state.Name.c_str(), name);
    return false;
  }
  const std::string_view text(name);
  size_t end = text.find('|');
  // Modified techniques must directly follow their base in the definition sequence: only the most
  // recent base is compared, so going back to an earlier one is refused.
  if (text.substr(0, end) != state.LastBaseTechnique->Name.view()) {
    os::logf(ELL_ERROR,
             "creating renderer \"%s\": bad technique definition order using explicitly defined technique "
             "modifiers; base technique mismatch for \"%s\" (previous base is \"%s\"",
             state.Name.c_str(), name, state.LastBaseTechnique->Name.text());
    return false;
  }
  u8 mask = 0;
  // Not set back between the parts, which is what enforces the order. With modifiers X, Y, Z,
  // "Base|X|Z" finds 0 and then 2 and gives the mask 0x05; in "Base|Z|X" the search for X starts
  // at 2, runs off the end and fails.
  u8 modifier = 0;
  while (end != std::string_view::npos) {
    const size_t start = end + 1;
    end = text.find('|', start);
    // After the last bar end is npos, and as a length npos takes the rest of the text.
    const std::string_view part = text.substr(start, end == std::string_view::npos ? end : end - start);
    while (modifier < modifierCount) {
      const char* modifierName = factory.getTechniqueModifierName(modifier);
      if (modifierName && part == modifierName) break;
      ++modifier;
    }
    if (modifier >= modifierCount) {
      // A view into the middle of the name has no terminator of its own, so the part is copied
      // before it is printed with %s.
      const std::string partText(part);
      os::logf(ELL_ERROR,
               "creating renderer \"%s\": unknown technique modifier \"%s\" inside modified technique name "
               "\"%s\", or wrong relative order",
               state.Name.c_str(), partText.c_str(), name);
      return false;
    }
    mask = static_cast<u8>(mask | (1u << modifier));
  }
  // Written only once the whole name has been accepted. endTechnique uses the mask up; a caller
  // that refuses the technique after this has to clear it.
  state.CurrentModifierMask = mask;
  return true;
}

}  // namespace

// ---- the arena's chunks ---------------------------------------------------------

// A chunk keeps the distance to its process-buffer block in the word before
// it, so that it can be aligned as the arena asks.
void* CProcessBufferResource::do_allocate(size_t bytes, size_t alignment) {
  // At least four bytes, so that the distance word fits between the block's start and the chunk.
  // The rounding below needs a power of two.
  if (alignment < sizeof(u32)) alignment = sizeof(u32);
  // Room for the distance word and the worst padding. A block at 0x1000 with alignment 16 gives
  // the address 0x1004, rounded up to the chunk 0x1010 with the distance 16.
  const size_t total = bytes + alignment + sizeof(u32);
  if (total > 0xFFFFFFFFu) throw std::bad_alloc();
  // The arena can grow at any point of a definition, long after the scope in beginMaterialRenderer
  // has ended, so each allocation sets the flag for itself.
  CFallbackScope fallback;
  auto* block = static_cast<u8*>(core::allocProcessBuffer(static_cast<u32>(total)));
  // A memory resource reports failure by throwing; the containers on the arena would use a null
  // result as memory.
  if (!block) throw std::bad_alloc();
  const auto address = reinterpret_cast<uintptr_t>(block + sizeof(u32));
  auto* chunk = reinterpret_cast<u8*>((address + alignment - 1) & ~(uintptr_t(alignment) - 1));
  const u32 offset = static_cast<u32>(chunk - block);
  std::memcpy(chunk - sizeof(u32), &offset, sizeof(offset));
  return chunk;
}

// The size and alignment are not needed: the word before the chunk leads back to the start of the
// block, the only address that may be released.
void CProcessBufferResource::do_deallocate(void* chunk, size_t, size_t) {
  u32 offset;
  std::memcpy(&offset, static_cast<u8*>(chunk) - sizeof(u32), sizeof(offset));
  core::releaseProcessBuffer(static_cast<u8*>(chunk) - offset);
}

// ---- the creation state -------------------------------------------------------

CMaterialRendererManager::SCreationState::SCreationState(void* initialBuffer, size_t initialSize,
                                                         CMaterialRendererManager* manager, IVideoDriver* driver,
                                                         std::string_view name, IMaterialRendererFactory* factory,
                                                         u8 maxBaseTechniques)
    : Arena(initialBuffer, initialSize, &Upstream),
      Manager(manager),
      Driver(driver),
      Name(name, &Arena),
      Factory(factory),
      Techniques(&Arena),
      CurrentRenderPasses(&Arena),
      RenderPassDescs(&Arena),
      MaxBaseTechniques(maxBaseTechniques),
      DeferredBindings(&Arena),
      ParametersByName(&Arena),
      Parameters(&Arena) {}

// Appends a pass to the technique being defined and sizes its binding tables from the shader's
// parameter counts. The shader is dereferenced at once and must not be null; callers turn a
// missing one into addFallbackPass instead.
bool SCreationState::addPass(const IShaderPtr& shader, const SRenderState& renderState) {
  if (CurrentRenderPasses.size() >= MAX_COUNT) {
    os::logf(ELL_ERROR, "creating renderer %s: can not add pass to technique %s, maximum number of passes reached (%d)",
             Name.c_str(), techniqueName(), MAX_COUNT);
    // This outlives the technique: endMaterialRenderer refuses the whole renderer once it is set,
    // rather than make one that lacks a pass.
    Overflowed = 1;
    return false;
  }
  SPassDefinition& pass = CurrentRenderPasses.emplace_back(SPassDefinition{{}, {}, nullptr, 0, 0, std::pmr::vector<bool>(&Arena)});
  pass.RenderState = renderState;
  pass.Shader = shader;
  // Sums over the stages. If one stage has 5 parameters, 2 of them automatic, and another has 3
  // with 1 automatic, the pass gets 5 bindable, 3 automatic and a total of 8.
  u16 total = 0;
  for (u8 stage = 0; stage < ESS_COUNT; ++stage) {
    pass.StageCounts[stage] = shader->getParameterCount(stage, ESPS_MAIN);
    pass.StageAutomatic[stage] = shader->getAutomaticParameterCount(stage, ESPS_MAIN);
    pass.BindableCount = static_cast<u16>(pass.BindableCount + pass.StageCounts[stage] - pass.StageAutomatic[stage]);
    pass.AutomaticCount = static_cast<u16>(pass.AutomaticCount + pass.StageAutomatic[stage]);
    total = static_cast<u16>(total + pass.StageCounts[stage]);
  }
  if (pass.BindableCount != 0) {
    // The entries live on the arena and go with the creation state, so nothing frees them singly.
    // A pass with no bindable parameter allocates none.
    void* entries = Arena.allocate(sizeof(SBindingEntry) * pass.BindableCount, alignof(SBindingEntry));
    pass.Bindings = new (entries) SBindingEntry[pass.BindableCount];
  }
  // One flag for each parameter of all stages, automatic ones included, so its length is the total
  // and not the bindable count.
  pass.DriverFed.assign(total, false);
  BindingSlotCount += pass.BindableCount;
  return true;
}

// Adds a wireframe pass with the driver's fallback shader in place of one that could not be made.
// If the driver has no such shader, no pass is added, and a technique left empty by this is
// dropped by endTechnique.
void SCreationState::addFallbackPass() {
  const IShaderPtr shader = CMaterialRendererManager::getFallbackShader(Driver);
  TBX_ASSERT_MSG(shader != nullptr, "no fallback shader for driver type %u", Driver ? Driver->getDriverType() : 0u);
  if (!shader) {
    os::logf(ELL_ERROR, "creating renderer %s: the driver has no fallback shader; technique %s gets no pass",
             Name.c_str(), techniqueName());
    return;
  }
  SRenderState wireframe;
  wireframe.PolygonModeFront = EPM_LINE;
  wireframe.PolygonModeBack = EPM_LINE;
  const bool added = addPass(shader, wireframe);
  TBX_ASSERT(added);
  if (!added) return;
  const u16 colour = shader->findParameterOfType(ESPT_DIFFUSE_COLOR, ESS_VERTEX);
  // A shader whose colour is fixed in its own text has no such parameter and needs no binding.
  if (colour == IShader::NOT_FOUND) return;
  // endMaterialRenderer looks this parameter up by the same name to give it its colour, so the two
  // strings must stay equal.
  SParameterDesc* parameter = addParameter("invalid pink stuff", ESPT_UNKNOWN, ESPVT_UNKNOWN, 1, false);
  if (!parameter) return;
  // The binding has to wait: the pass still sits in CurrentRenderPasses and its technique does not
  // exist yet. The Technique field is left empty, which endTechnique takes to mean the base
  // technique.
  DeferredBindings.push_back(
      SDeferredBinding{parameter, static_cast<u8>(CurrentRenderPasses.size() - 1), colour});
}

namespace {

// One stage as the failure message prints it: the source, "/" and the second
// name when there is one, "," and the options when there are some.
std::string describeStage(const ICodeShaderManager::SCodeDescription& stage) {
  // For example, source "a.glsl", second name "b" and the options FOG without a value and LIGHTS
  // with 4 give "a.glsl/b,FOG LIGHTS=4".
  std::string text = stage.SourceFile;
  if (!stage.Extra.empty()) text += "/" + stage.Extra;
  if (!stage.Options.empty()) {
    text += ",";
    bool first = true;
    for (const auto& [name, value] : stage.Options) {
      if (!first) text += " ";
      first = false;
      text += name;
      if (!value.empty()) text += "=" + value;
    }
  }
  return text;
}

}  // namespace

// Returns null after logging both stages when the shader cannot be had, also when there is no
// driver or shader manager. forceFailure skips the request, so that a set the factory has no
// shader for is reported by the same message. The mask serves only that message.
IShaderPtr SCreationState::createShader(const SRenderPassDesc& description, u8 modifierMask, bool forceFailure) {
  ICodeShaderManager* shaders = Driver ? Driver->getShaderManager() : nullptr;
  IShaderPtr shader;
  if (!forceFailure && shaders)
    shader = shaders->getShader(description.VertexStage, description.FragmentStage, description.AlphaTest != 0,
                                static_cast<u8>(description.AlphaFunc));
  if (shader) return shader;
  const std::string vertex = describeStage(description.VertexStage);
  const std::string fragment = describeStage(description.FragmentStage);
  os::logf(ELL_ERROR, "adding pass to renderer/technique %s/%s: failed to create shader from\n\tVertex - %s\n\tFragment - %s",
           Name.c_str(), techniqueName(), vertex.c_str(), fragment.c_str());
  if (modifierMask != 0) os::logf(ELL_ERROR, "\twhile generating modifier set 0x%02x", modifierMask);
  return nullptr;
}

// Closes the collected passes into a new technique. Callers keep pointers to the returned builder
// while further techniques are appended, in LastBaseTechnique and in the deferred bindings, so
// Techniques must be a container that does not move its elements when it grows.
STechniqueBuilder& SCreationState::appendTechnique(core::SSharedString name, u8 modifierMask) {
  STechniqueBuilder& technique = Techniques.emplace_back(&Arena);
  technique.Name = std::move(name);
  technique.Passes = std::move(CurrentRenderPasses);
  technique.Index = static_cast<u32>(Techniques.size() - 1);
  technique.ModifierMask = modifierMask;
  // A vector that has been moved from has no specified content, so a fresh one on the arena starts
  // the next technique.
  CurrentRenderPasses = std::pmr::vector<SPassDefinition>(&Arena);
  return technique;
}

// Turns the queued pass descriptions into one technique for each combination of modifiers,
// appended in mask order with the unmodified one first. Two modifiers give four techniques with
// the masks 0 to 3. All shaders are made before the first technique is appended.
STechniqueBuilder* SCreationState::generateTechniques() {
  const u8 modifiers = Factory->getTechniqueModifierCount();
  const u32 sets = 1u << modifiers;
  const u32 passCount = static_cast<u32>(RenderPassDescs.size());
  const u8 baseIndex = BaseTechniqueCount;
  TBX_ASSERT_MSG(BaseTechniqueCount + modifiers - 1 < 16, "problem with max base technique compuation");

  // The program and render state of every pass of every set, set-major; the
  // factory is asked pass by pass, every set of a pass in turn.
  std::pmr::vector<IShaderPtr> shaders(size_t(sets) * passCount, &Arena);
  // Set t, pass p is at t * passCount + p: with 3 passes, pass 1 of set 2 is entry 7.
  std::pmr::vector<SRenderState> states(size_t(sets) * passCount, &Arena);
  // Set 0 uses the descriptions as they were queued; the factory is not asked about it.
  for (u32 p = 0; p < passCount; ++p) {
    shaders[p] = createShader(RenderPassDescs[p], 0);
    states[p] = RenderPassDescs[p].RenderState;
  }
  for (u32 p = 0; p < passCount; ++p) {
    for (u32 t = 1; t < sets; ++t) {
      // The factory changes the description in place, so every set starts from a new copy;
      // otherwise the changes for one set would carry over into the next.
      SRenderPassDesc copy = RenderPassDescs[p];
      const bool found = Factory->getShader(baseIndex, static_cast<u8>(p), static_cast<u8>(t), copy);
      shaders[size_t(t) * passCount + p] = createShader(copy, static_cast<u8>(t), !found);
      states[size_t(t) * passCount + p] = copy.RenderState;
    }
  }

  const core::SSharedString baseName = std::move(CurrentTechniqueName);
  STechniqueBuilder* base = nullptr;
  for (u32 t = 0; t < sets; ++t) {
    // The technique's name while its passes are added (the fallback pass
    // names it in its messages).
    std::string name = baseName.text();
    // The names have the form that explicit definitions must use: with modifiers X, Y, Z, mask 5
    // gives "Base|X|Z".
    for (u8 m = 0; m < modifiers; ++m) {
      if (!(t & (1u << m))) continue;
      const char* modifier = Factory->getTechniqueModifierName(m);
      name += "|";
      name += modifier ? modifier : "";
    }
    CurrentTechniqueName = name.c_str();
    // Entries queued from here on come from this set's fallback passes, which lets the loop after
    // appendTechnique find them.
    const size_t queued = DeferredBindings.size();
    for (u32 p = 0; p < passCount; ++p) {
      // A failed shader costs only its own pass: the fallback takes its place, so the passes after
      // it keep their indices.
      const IShaderPtr& shader = shaders[size_t(t) * passCount + p];
      if (shader)
        addPass(shader, states[size_t(t) * passCount + p]);
      else
        addFallbackPass();
    }
    STechniqueBuilder& technique = appendTechnique(std::move(CurrentTechniqueName), static_cast<u8>(t));
    // The base set's entries keep their empty Technique field, which endTechnique resolves to the
    // base. The other sets have to be named here, or their pink parameter would be bound in the
    // base technique.
    if (t == 0) {
      base = &technique;
    } else {
      for (size_t d = queued; d < DeferredBindings.size(); ++d) DeferredBindings[d].Technique = &technique;
    }
  }
  // Counts once for all sets, because MaxBaseTechniques has already been divided by the number of
  // sets.
  ++BaseTechniqueCount;
  LastBaseTechnique = base;
  return base;
}

// ---- creation context ---------------------------------------------------------

CMaterialRendererManager::SCreationContext::~SCreationContext() { reset(); }

// Takes over the given state and destroys the old one. States are made with placement new at the
// start of a process buffer that also holds the arena's first chunk, so the destructor is called
// by hand and must finish before the buffer is released.
void CMaterialRendererManager::SCreationContext::reset(SCreationState* state) {
  SCreationState* old = mState;
  mState = state;
  if (!old) return;
  old->~SCreationState();
  core::releaseProcessBuffer(old);
}

// The text belongs to the state, so the pointer is good only until the context is reset or its
// renderer is ended.
const char* CMaterialRendererManager::SCreationContext::getName() const {
  return mState ? mState->Name.c_str() : "";
}

// Opens a technique; passes follow, then endTechnique. With exactName a name already taken is
// refused, otherwise it gets a suffix. Without a name, exactName has no effect and the names run
// "Technique", "TechniqueA", "TechniqueB".
bool CMaterialRendererManager::SCreationContext::beginTechnique(const char* name, bool exactName) {
  TBX_ASSERT_MSG(mState != nullptr, "invalid material renderer creation context");
  if (!mState) return false;
  SCreationState& state = *mState;
  // Tested before the name check, which could overwrite the modifier mask of the technique still
  // open.
  if (state.isTechniqueOpen()) {
    os::logf(ELL_ERROR, "creating renderer %s: %s", state.Name.c_str(),
             "trying to create a technique while already creating one");
    return false;
  }
  if (!checkExplicitModifierName(state, name)) return false;
  if (state.BaseTechniqueCount >= state.MaxBaseTechniques) {
    os::logf(ELL_FATAL, "creating renderer %s: can not add technique %s, maximum number of base techniques reached (%d)",
             state.Name.c_str(), name ? name : "", static_cast<int>(state.Techniques.size()));
    // The name check may have set the mask already. Each refusal from here on clears it, or the
    // next technique would be recorded as a modified one.
    state.CurrentModifierMask = 0;
    return false;
  }
  if (state.Techniques.size() >= MAX_COUNT) {
    os::logf(ELL_ERROR, "creating renderer %s: can not add technique %s, maximum number of techniques reached (%d)",
             state.Name.c_str(), name ? name : "", MAX_COUNT);
    // Unlike the limit on base techniques above, this one voids the renderer: endMaterialRenderer
    // returns null.
    state.Overflowed = 1;
    state.CurrentModifierMask = 0;
    return false;
  }
  if (name && !*name) {
    os::logf(ELL_ERROR, "creating renderer %s: empty technique name", state.Name.c_str());
    state.CurrentModifierMask = 0;
    return false;
  }
  const auto exists = [&](const char* candidate) {
    // Technique names are shared strings, so a candidate that find does not know cannot be the
    // name of any of them.
    const core::SSharedString shared = core::SSharedString::find(candidate);
    if (shared.isNull()) return false;
    for (const STechniqueBuilder& technique : state.Techniques)
      if (technique.Name == shared) return true;
    return false;
  };
  if (exactName && name) {
    if (exists(name)) {
      os::logf(ELL_ERROR, "creating renderer %s: technique name \"%s\" exists already", state.Name.c_str(), name);
      state.CurrentModifierMask = 0;
      return false;
    }
    state.CurrentTechniqueName = name;
    return true;
  }
  const char* base = name ? name : "Technique";
  std::pmr::string unique(&state.Arena);
  if (!makeUniqueName(base, exists, unique)) {
    os::logf(ELL_ERROR, "creating renderer %s: could not generate a unique technique name based on \"%s\"",
             state.Name.c_str(), base);
    state.CurrentModifierMask = 0;
    return false;
  }
  state.CurrentTechniqueName = unique.c_str();
  return true;
}

// Adds a pass with a finished shader. A false result does not mean that nothing was added: for a
// null shader the fallback pass goes in and the result is still false.
bool CMaterialRendererManager::SCreationContext::addRenderPass(const IShaderPtr& shader,
                                                               const SRenderState& renderState, bool logMissing) {
  TBX_ASSERT_MSG(mState != nullptr, "invalid material renderer creation context");
  if (!mState) return false;
  SCreationState& state = *mState;
  // Generated techniques are derived by letting the factory alter a description; a finished shader
  // gives it nothing to alter.
  if (state.usesGeneratedTechniques()) {
    TBX_ASSERT_MSG(state.Factory->getTechniqueModifierCount() > 0, "material renderer state sanity check failed");
    os::logf(ELL_ERROR,
             "adding pass to renderer/technique %s/%s: can not using direct shader with non explicit technique "
             "modifiers",
             state.Name.c_str(), state.techniqueName());
    return false;
  }
  if (!state.isTechniqueOpen()) {
    os::logf(ELL_ERROR, "creating renderer %s: %s", state.Name.c_str(),
             "adding a renderpass outside of technique definition");
    return false;
  }
  if (!shader) {
    if (logMissing)
      os::logf(ELL_ERROR, "creating renderer %s: Could not find shader, using pink wireframe...", state.Name.c_str());
    state.addFallbackPass();
    return false;
  }
  return state.addPass(shader, renderState);
}

// Adds a pass from a description. For generated techniques it is only queued, so true says nothing
// yet about the shaders, which are made in endTechnique. Otherwise the shader is made at once, and
// a failure adds the fallback pass and returns false.
bool CMaterialRendererManager::SCreationContext::addRenderPass(const SRenderPassDesc& description) {
  TBX_ASSERT_MSG(mState != nullptr, "invalid material renderer creation context");
  if (!mState) return false;
  SCreationState& state = *mState;
  if (!state.isTechniqueOpen()) {
    os::logf(ELL_ERROR, "creating renderer %s: %s", state.Name.c_str(),
             "adding a renderpass outside of technique definition");
    return false;
  }
  if (state.usesGeneratedTechniques()) {
    if (state.RenderPassDescs.size() >= MAX_COUNT) {
      os::logf(ELL_ERROR, "creating renderer %s: can not add pass to technique %s, maximum number of passes reached (%d)",
               state.Name.c_str(), state.techniqueName(), MAX_COUNT);
      state.Overflowed = 1;
      return false;
    }
    state.RenderPassDescs.push_back(description);
    return true;
  }
  const IShaderPtr shader = state.createShader(description, 0);
  if (!shader) {
    state.addFallbackPass();
    return false;
  }
  return state.addPass(shader, description.RenderState);
}

// Closes the open technique, or the whole family generated from it, then binds parameters. Returns
// the base or explicitly modified technique, or null when none is open or it has no passes. The
// pointer is into the creation state and dies with it.
CMaterialRendererManager::STechniqueBuilder* CMaterialRendererManager::SCreationContext::endTechnique(
    bool autoBind, u8 lightLimit) {
  TBX_ASSERT_MSG(mState != nullptr, "invalid material renderer creation context");
  if (!mState) return nullptr;
  SCreationState& state = *mState;
  if (!state.isTechniqueOpen()) {
    os::logf(ELL_ERROR, "creating renderer %s: %s", state.Name.c_str(), "ending a renderpass when none is begun");
    return nullptr;
  }
  if (state.CurrentRenderPasses.empty() && state.RenderPassDescs.empty()) {
    // A technique without passes defines nothing.
    state.CurrentTechniqueName.reset();
    // Nothing was appended, so no base technique is counted.
    state.CurrentModifierMask = 0;
    state.DeferredBindings.clear();
    return nullptr;
  }
  const IMaterialRendererFactory& factory = *state.Factory;
  TBX_ASSERT_MSG((factory.isUsingExplicitDefinitions() && !state.CurrentRenderPasses.empty()) ||
                     (factory.getTechniqueModifierCount() > 0 && !state.RenderPassDescs.empty()),
                 "review your logic, render pass state broken");

  STechniqueBuilder* base = nullptr;
  u32 variants = 1;
  if (!state.RenderPassDescs.empty()) {
    TBX_ASSERT_MSG(state.CurrentRenderPasses.empty() && factory.getTechniqueModifierCount() > 0,
                   "review your logic, render pass state broken");
    base = state.generateTechniques();
    variants = 1u << factory.getTechniqueModifierCount();
  } else {
    TBX_ASSERT_MSG(factory.isUsingExplicitDefinitions(), "material renderer factory sanity check failed");
    base = &state.appendTechnique(std::move(state.CurrentTechniqueName), state.CurrentModifierMask);
    // Only an unmodified technique becomes a base. An explicit "Base|X" does not count towards the
    // limit and leaves LastBaseTechnique alone, so "Base|Y" may still follow.
    if (state.CurrentModifierMask == 0) {
      ++state.BaseTechniqueCount;
      state.LastBaseTechnique = base;
    }
  }
  state.CurrentModifierMask = 0;
  state.CurrentTechniqueName.reset();
  state.RenderPassDescs.clear();

  if (autoBind) {
    // generateTechniques appends its sets one after another, so a family is the range that starts
    // at the base's index, for example 4 to 7 for a base at 4 with two modifiers.
    for (u32 t = base->Index; t < base->Index + variants && t < state.Techniques.size(); ++t) {
      STechniqueBuilder& technique = state.Techniques[t];
      // Starts again at 0 for each technique, and one counter serves all its passes and stages.
      u32 lightCounter = 0;
      for (SPassDefinition& pass : technique.Passes) {
        if (!pass.Shader) continue;
        for (u8 stage = 0; stage < ESS_COUNT; ++stage) {
          const u16 count = pass.StageCounts[stage];
          for (u16 i = 0; i < count; ++i) {
            const u8 type = pass.Shader->getParameter(i, stage, ESPS_MAIN)->Type;
            if (isEngineSuppliedType(type) || isTexturePropertyType(type)) continue;
            state.bindAutomatically(technique, pass, i, stage, lightCounter, lightLimit);
          }
        }
      }
    }
  }

  // The techniques exist by now, so the colour parameters of the fallback passes can be bound.
  // This happens with or without autoBind. The stage is the vertex stage because addFallbackPass
  // looked the parameter up there.
  for (const SDeferredBinding& deferred : state.DeferredBindings) {
    STechniqueBuilder& technique = deferred.Technique ? *deferred.Technique : *base;
    TBX_ASSERT(deferred.Pass < technique.Passes.size());
    if (deferred.Pass >= technique.Passes.size()) continue;
    SMaterialParameterDesc* parameter = deferred.Parameter;
    const bool bound = state.checkAndBind(parameter, 0xFFFF, parameter->Definition.Type, technique,
                                          technique.Passes[deferred.Pass], deferred.ShaderParameter, ESS_VERTEX);
    TBX_ASSERT(bound);
  }
  state.DeferredBindings.clear();
  return base;
}

CMaterialRendererManager::STechniqueBuilder* CMaterialRendererManager::SCreationContext::getTechnique(
    const char* name) const {
  TBX_ASSERT_MSG(mState != nullptr, "invalid material renderer creation context");
  if (!mState || !name) return nullptr;
  const core::SSharedString shared = core::SSharedString::find(name);
  if (shared.isNull()) return nullptr;
  for (STechniqueBuilder& technique : mState->Techniques)
    if (technique.Name == shared) return &technique;
  return nullptr;
}

// ---- the manager's side -------------------------------------------------------

IShaderPtr CMaterialRendererManager::getFallbackShader(IVideoDriver* driver) {
  // Null is an ordinary result here, for no driver, no shader manager or a driver type without a
  // fallback, and callers must test for it.
  if (!driver) return nullptr;
  ICodeShaderManager* shaders = driver->getShaderManager();
  if (!shaders) return nullptr;
  // A bit mask. Type 8 has no low bit and one of 0x38, so it goes on to the GLSL text; 9 is turned
  // away for its lowest bit and 0x40 for having none of 0x38.
  const u32 type = driver->getDriverType();
  // A driver without shader support takes a placeholder of that name.
  if (type == 0) return shaders->getOrCreateShader(FALLBACK_SHADER_NAME);
  // OpenGL ES (bits 1, 2 and 4) and the other drivers have none.
  if ((type & 0x7u) != 0 || (type & 0x38u) == 0) return nullptr;

  static const char VERTEX_TEXT[] =
      "attribute highp   vec4 Vertex;\n"
      "uniform   mediump mat4 WorldViewProjectionMatrix;\n"
      "void main(void)\n"
      "{\n"
      "    gl_Position = WorldViewProjectionMatrix * Vertex;\n"
      "}\n";
  static const char FRAGMENT_TEXT[] =
      "void main(void)\n"
      "{\n"
      "    gl_FragColor = vec4(0.8, 0.3, 0.5, 1.0);\n"
      "}\n";
  // The lengths leave out the terminating zero. Whoever edits either text has to change its number
  // here too.
  static_assert(sizeof(VERTEX_TEXT) - 1 == 155 && sizeof(FRAGMENT_TEXT) - 1 == 65, "the fallback shader's texts");
  const io::IReadFilePtr vertexFile = new io::CMemoryReadFile(const_cast<char*>(VERTEX_TEXT), sizeof(VERTEX_TEXT) - 1,
                                                              "PinkBadShaderVS.glsl", false);
  const io::IReadFilePtr fragmentFile = new io::CMemoryReadFile(
      const_cast<char*>(FRAGMENT_TEXT), sizeof(FRAGMENT_TEXT) - 1, "PinkBadShaderFS.glsl", false);
  ICodeShaderManager::SCodeDescription vertex;
  vertex.SourceFile = "PinkBadShaderVS.glsl";
  ICodeShaderManager::SCodeDescription fragment;
  fragment.SourceFile = "PinkBadShaderFS.glsl";
  return shaders->getShaderByKey(FALLBACK_SHADER_NAME, vertex, fragment, false, ICodeShaderManager::ALPHA_FUNC_ALWAYS,
                                 vertexFile.get(), fragmentFile.get());
}

CMaterialRendererPtr CMaterialRendererManager::beginMaterialRenderer(IVideoDriver* driver, const char* name,
                                                                     IMaterialRendererFactory* factory,
                                                                     bool exactName, SCreationContext& context) {
  // A definition still in progress in this context is thrown away; none of its techniques are
  // kept.
  if (context.isValid()) {
    os::logf(ELL_WARNING, "trying to create renderer %s: context in use, will be invalidated", name ? name : "");
    context.reset();
  }
  // The limit for explicit definitions. For generated ones it is divided by the number of sets:
  // two modifiers leave 16 >> 2 = 4 bases, which with 4 sets each make 16 techniques again. Eight
  // or more modifiers leave 0, so beginTechnique refuses every technique.
  u8 maxBaseTechniques = 16;
  if (factory) {
    const u8 modifiers = factory->getTechniqueModifierCount();
    if (modifiers >= 8)
      os::logf(ELL_ERROR, "creating renderer \"%s\": factory has too many modifiers; a maximum of 7 is supported",
               name ? name : "");
    if (modifiers == 0 && !factory->isUsingExplicitDefinitions()) {
      os::logf(ELL_ERROR,
               "creating renderer \"%s\": factory sanity check failed: if there are no modifiers, "
               "isUsingExplicitDefinitions() should return true",
               name ? name : "");
      return nullptr;
    }
    if (!factory->isUsingExplicitDefinitions()) maxBaseTechniques = modifiers < 8 ? static_cast<u8>(16 >> modifiers) : 0;
  } else {
    // A state therefore has a factory in every case, and the technique code uses it without a
    // test.
    factory = &CNullMaterialRendererFactory::getInstance();
  }

  CFallbackScope fallback;
  std::string_view chosen;
  if (exactName) {
    TBX_ASSERT_MSG(name != nullptr, "an exact renderer name must be given");
    if (!name) return nullptr;
    // The renderer found is returned as it is and the context stays empty, so the caller has
    // nothing to define. In every other case the result is null, and context.isValid() tells a
    // definition that has begun from a failure.
    if (CMaterialRendererPtr existing = getMaterialRenderer(name)) {
      os::logf(ELL_INFORMATION, "creating renderer: name \"%s\" exists already", name);
      return existing;
    }
    chosen = name;
  }

  // One block holds the state and, right behind it, the arena's first chunk, so a small definition
  // may need no other, and releasing the block frees both.
  void* block = core::allocProcessBuffer(static_cast<u32>(sizeof(SCreationState) + INITIAL_ARENA_SIZE));
  if (!block) return nullptr;
  u8* buffer = static_cast<u8*>(block) + sizeof(SCreationState);
  if (exactName) {
    context.reset(new (block) SCreationState(buffer, INITIAL_ARENA_SIZE, this, driver, chosen, factory,
                                             maxBaseTechniques));
    return nullptr;
  }
  // Made with an empty name, because the generated name is built directly in the state's own
  // string.
  SCreationState* state =
      new (block) SCreationState(buffer, INITIAL_ARENA_SIZE, this, driver, {}, factory, maxBaseTechniques);
  const char* base = name ? name : "MaterialRenderer";
  // Knows only the names the manager can look up. Two definitions in progress may choose the same
  // one; endMaterialRenderer settles that.
  const auto exists = [this](const char* candidate) { return getMaterialRendererID(candidate) != INVALID_ID; };
  if (!makeUniqueName(base, exists, state->Name)) {
    os::logf(ELL_ERROR, "CMaterialRendererManager::beginMaterialRenderer: could not generate a unique material name based on \"%s\"",
             base);
    // No context owns the state yet, so it has to be taken down by hand, in the same order as in
    // reset.
    state->~SCreationState();
    core::releaseProcessBuffer(block);
    return nullptr;
  }
  context.reset(state);
  return nullptr;
}

CMaterialRendererPtr CMaterialRendererManager::endMaterialRenderer(SCreationContext& context) {
  if (!context.isValid()) {
    os::logf(ELL_INFORMATION, "CMaterialRendererManager::endMaterialRenderer: invalid context");
    return nullptr;
  }
  SCreationState& state = *context.mState;
  // The context keeps its state here, so the caller can end the technique and call again. Past
  // this point the state is used up whatever the result.
  if (state.isTechniqueOpen()) {
    os::logf(ELL_ERROR, "finalizing renderer %s: pending technique", state.Name.c_str());
    return nullptr;
  }
  // The state goes with the context on every way out.
  SCreationContext owner;
  // The pointer is handed over directly, since reset on the context would destroy the state. The
  // reference state stays good until owner.reset().
  owner.mState = context.mState;
  context.mState = nullptr;
  CFallbackScope fallback;

  // A renderer without techniques gets one with the fallback pass. If the driver has no fallback
  // shader, that technique is dropped too, and the test for a technique count of 0 further down
  // deals with the empty renderer.
  if (state.Techniques.empty() && !state.Overflowed) {
    os::logf(ELL_ERROR, "finalizing renderer %s: empty technique list", state.Name.c_str());
    const bool begun = owner.beginTechnique("**invalid**", true);
    TBX_ASSERT(begun);
    state.addFallbackPass();
    owner.endTechnique(false, 0);
  }
  if (state.Overflowed) {
    os::logf(ELL_ERROR,
             "finalizing renderer %s: a technique or a pass beyond the 255 a renderer can hold was refused; no "
             "renderer is made",
             state.Name.c_str());
    return nullptr;
  }

  CMaterialRendererPtr renderer;
  if (!state.finalise(renderer)) {
    os::logf(ELL_ERROR, "finalizing renderer %s: out of memory", state.Name.c_str());
    return nullptr;
  }

  // Serialises the look-up and registration of concurrent definitions, so a
  // name is registered once and the later definition gets the first renderer.
  static tbx::SpinLock sRegistration;
  CMaterialRendererPtr registered;
  {
    tbx::LockScope<tbx::SpinLock> scope(sRegistration);
    // If another definition has registered the name in the meantime, its renderer is returned and
    // the one just built is dropped.
    registered = getMaterialRenderer(renderer->getName());
    if (!registered) registerMaterialRenderer(renderer);
  }
  // Read before the state goes, because the replacement at the end still needs the driver.
  IVideoDriver* driver = state.Driver;
  owner.reset();
  if (registered) return registered;

  const u16 pink = renderer->getParameterID("invalid pink stuff");
  // The same colour as the constant in the GLSL text: 0.8, 0.3 and 0.5 times 255 are 204, 76.5 and
  // 127.5, cut to 204, 76 and 127.
  if (pink != CMaterialRenderer::INVALID_PARAMETER_ID) renderer->setParameter(pink, 0, SColor(255, 204, 76, 127));
  if (renderer->getTechniqueCount() == 0) {
    os::logf(ELL_ERROR, "MaterialRenderer \"%s\" is not valid, using pink wireframe.", renderer->getName());
    // The name is copied because the renderer that holds it is about to go. It must be removed
    // before the call below, which asks for the same exact name and would otherwise get the empty
    // renderer back.
    const std::string name = renderer->getName();
    const u16 id = renderer->getID();
    renderer = nullptr;
    releaseSharedMaterial(id);
    removeMaterialRenderer(id, false);
    return createPinkWireframeRenderer(driver, name.c_str());
  }
  if (!mRuleSets.empty()) buildTechniqueMapTable(*renderer);
  return renderer;
}

// Runs a whole definition with one technique and one fallback pass. A renderer that already has
// the name is returned instead, whatever it looks like. On the early returns the context's
// destructor frees the state.
CMaterialRendererPtr CMaterialRendererManager::createPinkWireframeRenderer(IVideoDriver* driver, const char* name) {
  SCreationContext context;
  CMaterialRendererPtr renderer = beginMaterialRenderer(driver, name, nullptr, true, context);
  if (renderer) return renderer;
  if (!context.isValid()) return nullptr;
  if (!getFallbackShader(driver)) {
    // Without a fallback shader the technique would stay empty and the
    // renderer would be replaced by this one again, without end.
    TBX_ASSERT_MSG(false, "pink wireframe renderer creation should never fail!");
    os::logf(ELL_ERROR, "creating renderer %s: the driver has no fallback shader", name ? name : "");
    return nullptr;
  }
  const bool begun = context.beginTechnique("invalid", true);
  TBX_ASSERT(begun);
  // Called on the state directly, as addRenderPass with a null shader could log a missing shader
  // and would return false although the pass was added.
  context.mState->addFallbackPass();
  context.endTechnique(false, 0);
  renderer = endMaterialRenderer(context);
  TBX_ASSERT_MSG(renderer != nullptr, "pink wireframe renderer creation should never fail!");
  return renderer;
}

// ---- the null factory -------------------------------------------------------------

CNullMaterialRendererFactory& CNullMaterialRendererFactory::getInstance() {
  // Made on the first call and shared by all definitions begun without a factory; it must
  // therefore keep no data of any one renderer.
  static CNullMaterialRendererFactory instance;
  return instance;
}

const char* CNullMaterialRendererFactory::getTechniqueModifierName(u8) const {
  TBX_ASSERT_MSG(false, "CNullMaterialRendererFactory::getTechniqueModifierName should not be called");
  return nullptr;
}

bool CNullMaterialRendererFactory::getShader(u8, u8, u8 techniqueModifierMask, SRenderPassDesc&) const {
  TBX_ASSERT_MSG(techniqueModifierMask == 0,
                 "CNullMaterialRendererFactory::getShader should not be called with a non zero mask");
  // False tells generateTechniques that there is no shader for the set, which gives that pass the
  // fallback.
  return false;
}

}  // namespace orvane::video
