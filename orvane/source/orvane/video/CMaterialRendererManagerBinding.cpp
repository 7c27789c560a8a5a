// Material parameters of a renderer under definition and their binding to
// the shader parameters of its passes: declaration, explicit bindings to
// material and global parameters with their type checks, the automatic
// binding of what was left unbound, and the finalisation that deduces types,
// numbers the parameters, lays out their default values, turns the binding
// entries into binding slots and builds the renderer.
#include <map>
#include <new>
#include <string_view>

#include "materialRendererDefinition.h"
#include "orvane/os.h"
#include "orvane/video/CGlobalMaterialParameterManager.h"
#include "orvane/video/IVideoDriver.h"
#include "orvane/video/shaderParameterNames.h"
#include "tbx/core/assert.h"

namespace orvane::video {

namespace {

using SCreationState = CMaterialRendererManager::SCreationState;
using SParameterDesc = CMaterialRendererManager::SMaterialParameterDesc;
using STechniqueBuilder = CMaterialRendererManager::STechniqueBuilder;

// The range check comes first because a type can reach the error messages without having been
// validated; a number past the name table then prints as unknown instead of reading beyond the
// table.
const char* typeName(u8 type) {
  return type < SHADER_PARAMETER_SEMANTIC_COUNT ? getShaderParameterSemanticNames()[type] : "unknown";
}
const char* bindingValueTypeName(u8 type) {
  return type < SHADER_PARAMETER_VALUE_TYPE_COUNT ? getShaderParameterTypeNames()[type] : "unknown";
}

// The same type, or two texture-like types.
bool typesMatch(u8 a, u8 b) { return a == b || (isTextureSemantic(a) && isTextureSemantic(b)); }
// Covers both a whole light (ESPT_LIGHT) and the per-light subtypes, since a shader parameter can
// carry either while a material parameter may only be the whole light.
bool isLightType(u8 type) { return type == ESPT_LIGHT || isPerLightType(type); }
// Lights, fog, frame buffers, texture-coordinate modifiers and clip planes:
// values the driver may feed itself.
bool isDriverFedType(u8 type) { return type >= ESPT_LIGHT && type <= ESPT_CLIP_PLANE; }
// The order is target first, the reverse of the convertibility query it wraps. Values outside the
// table, ESPVT_UNKNOWN among them if it lies past ESPVT_COUNT, are refused before the query sees
// them.
bool accepts(u8 target, u8 source) {
  return target < ESPVT_COUNT && source < ESPVT_COUNT && isShaderParameterValueTypeConvertible(source, target);
}

// What a binding binds: a material parameter, or a global parameter.
struct SBindSource {
  // Exactly one of Material and Global must be set before an accessor is used: each accessor reads
  // Global whenever Material is null, without a further check.
  SParameterDesc* Material = nullptr;
  const SGlobalParameterDef* Global = nullptr;
  u16 GlobalId = 0xFFFF;

  const char* name() const { return Material ? Material->Definition.Name.text() : Global->Name.c_str(); }
  u8 type() const { return Material ? Material->Definition.Type : Global->Semantic; }
  u8 valueType() const { return Material ? Material->Definition.ValueType : Global->ValueType; }
  u16 arraySize() const { return Material ? Material->Definition.ArraySize : Global->ArraySize; }
};

// Null when the renderer is created without a driver. Code that dereferences the result directly
// relies on a caller having already resolved a global id through the same manager.
CGlobalMaterialParameterManager* globalsOf(const SCreationState& state) {
  return state.Driver ? state.Driver->getGlobalMaterialParameterManager() : nullptr;
}

// The techniques one binding reaches: a base technique and, when the factory
// generates them, its variants (they follow it in the technique list).
u32 reachedTechniqueCount(const SCreationState& state) {
  // Each modifier doubles the number of variants, so 3 modifiers reach 1 << 3 = 8 consecutive
  // techniques. With no modifiers, with 8 or more, or without generated techniques, a binding
  // reaches just the technique it names.
  const u8 modifiers = state.Factory->getTechniqueModifierCount();
  return state.usesGeneratedTechniques() && modifiers > 0 && modifiers < 8 ? 1u << modifiers : 1u;
}

// Validates where a binding goes before any technique or pass is indexed. The global flag does not
// change the result, only the messages: a null technique is reported for global parameters and
// refused silently for material ones.
bool checkBindTarget(const SCreationState& state, STechniqueBuilder* technique, u8 pass, u8 stage,
                     bool global) {
  TBX_ASSERT(stage < ESS_COUNT);
  if (stage >= ESS_COUNT) return false;
  if (!technique) {
    if (global) os::logf(ELL_ERROR, "creating renderer %s: invalid technique on bind global parameter", state.Name.c_str());
    return false;
  }
  // Only the base technique's pass count is tested here. The walks over its variants index Passes
  // with the same number, so each variant must have at least as many passes as its base.
  if (pass >= technique->Passes.size()) {
    if (global)
      os::logf(ELL_ERROR, "creating renderer %s: invalid pass (%u) for technique \"%s\" on bind global parameter",
               state.Name.c_str(), pass, technique->Name.text());
    else
      os::logf(ELL_ERROR, "creating renderer %s: invalid pass (%u) in technique \"%s\"", state.Name.c_str(), pass,
               technique->Name.text());
    return false;
  }
  return true;
}

// The stage's parameters (parameter set 0), which a shader keeps as one
// array; null for a stage without any. Read once per walk over a stage.
const SShaderParameterDef* stageParameters(const IShader& shader, u8 stage, u16 count) {
  // The pointer addresses the first definition and is then indexed up to count. Replacing a shader
  // parameter during such a walk means the definition has to be fetched again.
  return count != 0 ? shader.getParameter(0, stage, ESPS_MAIN) : nullptr;
}

}  // namespace

// ---- declaration ----------------------------------------------------------------

SParameterDesc* SCreationState::findParameter(std::string_view name) const {
  const auto found = ParametersByName.find(name);
  return found != ParametersByName.end() ? found->second : nullptr;
}

// Declares a parameter, or returns null with a logged reason when the type, size or count is not
// allowed. ESPT_UNKNOWN, ESPVT_UNKNOWN and an array size of 0xFFFF are accepted as requests to
// take that property from the shader parameters bound later.
SParameterDesc* SCreationState::addParameter(const char* name, u8 type, u8 valueType, u16 arraySize,
                                             bool reportDuplicate) {
  TBX_ASSERT_MSG(name != nullptr, "a material parameter needs a name");
  if (!name) return nullptr;
  // A sampler value type and a texture semantic must come together: either one without the other
  // is refused. An unknown value type skips the test, because finalise fills it in from the
  // shader.
  if (valueType != ESPVT_UNKNOWN && isSamplerValueType(valueType) != isTextureSemantic(type)) {
    os::logf(ELL_ERROR, "creating renderer %s: texture parameter \"%s\"'s type (%s) and value type (%s) mismatch",
             Name.c_str(), name, typeName(type), bindingValueTypeName(valueType));
    return nullptr;
  }
  // A material declares a light as one ESPT_LIGHT parameter; the per-light values of a shader are
  // bound to it through the subtype argument of a binding.
  if (isPerLightType(type)) {
    os::logf(ELL_ERROR,
             "creating renderer %s: adding parameter \"%s\": light parameter subtypes not allowed in materials, only "
             "in shaders.",
             Name.c_str(), name);
    return nullptr;
  }
  if (isEngineSuppliedType(type)) {
    os::logf(ELL_ERROR, "creating renderer %s: can not add automatic parameters to materials.", Name.c_str());
    return nullptr;
  }
  if (isTexturePropertyType(type)) {
    os::logf(ELL_ERROR, "creating renderer %s: can not add automatically bound parameters to materials.",
             Name.c_str());
    return nullptr;
  }
  // With reportDuplicate false the existing parameter is returned unchanged, and the requested
  // type, value type and size are not compared with its own. Automatic binding uses this so that
  // shader parameters of one name in several passes share a single material parameter.
  if (SParameterDesc* existing = findParameter(name)) {
    if (!reportDuplicate) return existing;
    os::logf(ELL_ERROR, "creating renderer %s: duplicate parameter name: \"%s\"", Name.c_str(), name);
    return nullptr;
  }
  // An element count of 0 and more parameters than an index holds have no
  // renderer form.
  if (arraySize == 0) {
    os::logf(ELL_ERROR, "creating renderer %s: parameter \"%s\" has an array size of 0", Name.c_str(), name);
    return nullptr;
  }
  // Keeps the indices that finalise hands out below INVALID_PARAMETER_ID, which therefore cannot
  // be mistaken for a real parameter.
  if (Parameters.size() >= CMaterialRenderer::INVALID_PARAMETER_ID - 1) {
    os::logf(ELL_ERROR, "creating renderer %s: too many parameters, \"%s\" is not added", Name.c_str(), name);
    return nullptr;
  }
  // The address of this element goes into ParametersByName, into binding entries and to the
  // caller, so Parameters must be a container that does not move its elements when it grows.
  SParameterDesc& desc = Parameters.emplace_back();
  desc.Definition = SShaderParameterDef(name, type, valueType, arraySize, -1);
  // The three flags record what was left open at declaration. They are kept apart from the
  // definition because finalise overwrites the unknown values with the first ones found, and later
  // bindings must still be recognised as deductions to compare.
  desc.TypeToDeduce = type == ESPT_UNKNOWN ? 1 : 0;
  desc.ValueTypeToDeduce = valueType == ESPVT_UNKNOWN ? 1 : 0;
  desc.ArraySizeToDeduce = arraySize == 0xFFFF ? 1 : 0;
  // The key is a view into the definition's own name, so that name must not be replaced while the
  // map is in use.
  ParametersByName.emplace(desc.Definition.Name.view(), &desc);
  return &desc;
}

SParameterDesc* CMaterialRendererManager::SCreationContext::addParameter(const char* name, u8 type, u8 valueType,
                                                                          u16 arraySize, bool reportDuplicate) {
  TBX_ASSERT_MSG(mState != nullptr, "invalid material renderer creation context");
  return mState ? mState->addParameter(name, type, valueType, arraySize, reportDuplicate) : nullptr;
}

// A null name or an empty context gives null, the same answer as a name that was not declared.
SParameterDesc* CMaterialRendererManager::SCreationContext::getParameter(const char* name) const {
  TBX_ASSERT_MSG(mState != nullptr, "invalid material renderer creation context");
  return mState && name ? mState->findParameter(name) : nullptr;
}

// ---- explicit bindings -----------------------------------------------------------

bool CMaterialRendererManager::SCreationContext::bindParameter(SMaterialParameterDesc* parameter, u8 subtype,
                                                               STechniqueBuilder* technique, u8 pass,
                                                               const char* shaderParameter, u8 stage) {
  TBX_ASSERT_MSG(mState != nullptr, "invalid material renderer creation context");
  // Null arguments are refused without a message, so a caller may pass on the result of a failed
  // declaration, whose reason has already been logged.
  if (!mState || !parameter || !technique) return false;
  if (!checkBindTarget(*mState, technique, pass, stage, false)) return false;
  return mState->bindVariants(parameter, 0xFFFF, subtype, *technique, pass, shaderParameter, stage);
}

bool CMaterialRendererManager::SCreationContext::bindGlobalParameter(u16 globalId, u8 subtype,
                                                                     STechniqueBuilder* technique, u8 pass,
                                                                     const char* shaderParameter, u8 stage) {
  TBX_ASSERT_MSG(mState != nullptr, "invalid material renderer creation context");
  if (!mState) return false;
  // The id is resolved before binding starts because bindVariants and checkAndBind dereference the
  // manager and the definition without testing them.
  const CGlobalMaterialParameterManager* globals = globalsOf(*mState);
  if (!globals || !globals->getParameterDef(globalId)) {
    os::logf(ELL_ERROR, "creating renderer %s: invalid global parameter: %u", mState->Name.c_str(), globalId);
    return false;
  }
  if (!checkBindTarget(*mState, technique, pass, stage, true)) return false;
  return mState->bindVariants(nullptr, globalId, subtype, *technique, pass, shaderParameter, stage);
}

// Binds by name and, if create is set, declares a global parameter that does not exist yet,
// modelled on the shader parameter it is to feed. Without create, an unknown name is an error.
bool CMaterialRendererManager::SCreationContext::bindGlobalParameter(const char* globalName, u8 subtype,
                                                                     STechniqueBuilder* technique, u8 pass,
                                                                     const char* shaderParameter, u8 stage,
                                                                     bool create) {
  TBX_ASSERT_MSG(mState != nullptr, "invalid material renderer creation context");
  if (!mState) return false;
  SCreationState& state = *mState;
  if (!checkBindTarget(state, technique, pass, stage, true)) return false;
  CGlobalMaterialParameterManager* globals = globalsOf(state);
  u16 id = globals && globalName ? globals->getId(globalName) : CGlobalMaterialParameterManager::INVALID_ID;
  if (id == CGlobalMaterialParameterManager::INVALID_ID) {
    if (!create || !globals || !globalName) {
      os::logf(ELL_ERROR, "creating renderer %s: unknown global parameter (%s) source for binding", state.Name.c_str(),
               globalName ? globalName : "");
      return false;
    }
    const core::SSharedString wanted = core::SSharedString::find(shaderParameter);
    const SShaderParameterDef* found = nullptr;
    const u32 reached = reachedTechniqueCount(state);
    // The first variant whose shader has the parameter supplies the definition; the search goes on
    // past variants without it, since a parameter may be present in only some of them.
    // bindVariants then checks the new global against every variant in reach.
    for (u32 t = technique->Index; t < technique->Index + reached && t < state.Techniques.size() && !found; ++t) {
      const IShaderPtr& shader = state.Techniques[t].Passes[pass].Shader;
      const u16 index = wanted.isNull() || !shader ? IShader::NOT_FOUND : shader->findParameter(wanted, stage);
      if (index != IShader::NOT_FOUND) found = shader->getParameter(index, stage, ESPS_MAIN);
    }
    if (!found) {
      os::logf(ELL_ERROR, "%s/%s: binding global parameter \"%s\": invalid shader parameter (%s)", state.Name.c_str(),
               technique->Name.text(), globalName, shaderParameter ? shaderParameter : "");
      return false;
    }
    // A global light is stored whole. If the shader parameter is one value of a light, the global
    // is still created as ESPT_LIGHT with ESPVT_LIGHT, and the particular value is chosen by the
    // subtype of the binding.
    const bool light = isLightType(found->Type);
    id = globals->addParameter(globalName, light ? u8(ESPT_LIGHT) : found->Type,
                               light ? u8(ESPVT_LIGHT) : found->ValueType, found->ArraySize)
             .Id;
  }
  // The id may come from the lookup or from the creation above; both are confirmed here, also in
  // builds where the assertion does nothing, before bindVariants dereferences the definition.
  const bool exists = id != CGlobalMaterialParameterManager::INVALID_ID && globals->getParameterDef(id);
  TBX_ASSERT_MSG(exists, "global parameter should exist");
  if (!exists) return false;
  return state.bindVariants(nullptr, id, subtype, *technique, pass, shaderParameter, stage);
}

// Applies one binding to the base technique and its variants. Either parameter is set, or it is
// null and globalId names an existing global. The result is true as soon as one variant was bound,
// even if another refused.
bool SCreationState::bindVariants(SParameterDesc* parameter, u16 globalId, u8 subtype, STechniqueBuilder& technique,
                                  u8 pass, const char* shaderParameter, u8 stage) {
  const core::SSharedString wanted = core::SSharedString::find(shaderParameter);
  const char* parameterName = parameter ? parameter->Definition.Name.text()
                                        : globalsOf(*this)->getParameterDef(globalId)->Name.c_str();
  const u32 reached = reachedTechniqueCount(*this);
  bool bound = false;
  bool found = false;
  // Variants are consecutive, so a base at index 8 with 2 modifiers covers techniques 8 to 11. The
  // second condition stops the walk at the end of the list.
  for (u32 t = technique.Index; t < technique.Index + reached && t < Techniques.size(); ++t) {
    STechniqueBuilder& variant = Techniques[t];
    SPassDefinition& definition = variant.Passes[pass];
    TBX_ASSERT_MSG(definition.Shader != nullptr, "NULL pass shader! Pink stuff should ensure a shader exists.");
    if (!definition.Shader || wanted.isNull()) continue;
    const u16 index = definition.Shader->findParameter(wanted, stage);
    // A variant whose shader lacks the parameter is passed over quietly; only when none of them
    // has it is an error logged after the loop.
    if (index == IShader::NOT_FOUND) continue;
    found = true;
    // The call stands to the left of the or: the other way round, the first success would
    // short-circuit it and the remaining variants would stay unbound.
    bound = checkAndBind(parameter, globalId, subtype, variant, definition, index, stage) || bound;
  }
  if (!found)
    os::logf(ELL_ERROR, "%s/%s: binding parameter \"%s\": invalid shader parameter (%s)", Name.c_str(),
             technique.Name.text(), parameterName, shaderParameter ? shaderParameter : "");
  return bound;
}

// Checks one source against one shader parameter in the order type, subtype, bindability, value
// type, array size, then writes the binding entry. Explicit and automatic bindings both end here,
// so the reference counts in BindingCount are kept in one place.
bool SCreationState::checkAndBind(SParameterDesc* parameter, u16 globalId, u8 subtype, STechniqueBuilder& technique,
                                  SPassDefinition& pass, u16 index, u8 stage) {
  SBindSource source;
  source.Material = parameter;
  if (!parameter) {
    source.GlobalId = globalId;
    source.Global = globalsOf(*this)->getParameterDef(globalId);
  }
  IShader& shader = *pass.Shader;
  const char* renderer = Name.c_str();
  const char* techniqueText = technique.Name.text();
  const char* name = source.name();
  if (index >= pass.StageCounts[stage]) {
    os::logf(ELL_ERROR, "%s/%s: binding parameter \"%s\": invalid shader parameter id (%u)", renderer, techniqueText,
             name, index);
    return false;
  }
  const SShaderParameterDef* q = shader.getParameter(index, stage, ESPS_MAIN);
  const u8 c = q->Type;
  const u8 type = source.type();
  u8 s = subtype;
  // Without an explicit subtype, a typed source is taken to mean whatever the shader parameter is.
  // If the source's type is unknown as well, the subtype stays unknown, the type tests let it pass
  // and finalise deduces the type.
  if (s == ESPT_UNKNOWN && type != ESPT_UNKNOWN) s = c;
  if (isTextureSemantic(c) && !isTextureSemantic(type) && type != ESPT_UNKNOWN) {
    os::logf(ELL_ERROR, "%s/%s: binding parameter \"%s\": texture parameter type mismatch with shader parameter \"%s\"",
             renderer, techniqueText, name, q->Name.text());
    return false;
  }
  // Two cases pass: a whole light bound through one of its per-light subtypes, and a subtype equal
  // to the source's type, where any two texture types count as equal.
  if (!((type == ESPT_LIGHT && isPerLightType(s)) || typesMatch(s, type))) {
    os::logf(ELL_ERROR, "%s/%s: binding parameter \"%s\": type '%s' is not a subtype of '%s'", renderer, techniqueText,
             name, typeName(s), typeName(type));
    return false;
  }
  // The leading engine-supplied parameters have no binding position at all.
  const auto fedByDriver = [](u8 t) { return isTexturePropertyType(t) || isEngineSuppliedType(t); };
  // The index test must precede the call to bindingPosition below, because parameters before
  // StageAutomatic have no entry to write to.
  const bool driverOnly = fedByDriver(s) || (type == ESPT_UNKNOWN && fedByDriver(c)) ||
                          index < pass.StageAutomatic[stage];
  if (driverOnly) {
    os::logf(ELL_ERROR, "%s/%s: binding parameter \"%s\": shader parameter \"%s\" is not bindable (type is '%s')",
             renderer, techniqueText, name, q->Name.text(), typeName(c));
    return false;
  }
  if (s != ESPT_UNKNOWN && !typesMatch(s, c)) {
    // A type the shader took from the uniform's name gives way to the
    // definer's subtype; a type it was given otherwise does not.
    const u8 fromName = getShaderParameterTypeFromName(q->Name.view());
    // The name must yield the type the shader parameter has now; otherwise that type was set
    // deliberately and the mismatch is an error.
    if (!typesMatch(fromName, c)) {
      os::logf(ELL_ERROR, "%s/%s: binding parameter \"%s\": subtype '%s' mismatches shader parameter \"%s\"'s type ('%s')",
               renderer, techniqueText, name, typeName(s), q->Name.text(), typeName(c));
      return false;
    }
    // Only the type changes; name, value type, array size, index and unit are carried over. The
    // change is made in the shader object itself, so every pass that holds the same object sees
    // the new type.
    shader.replaceParameter(index, stage, ESPS_MAIN,
                            SShaderParameterDef(q->Name, s, q->ValueType, q->ArraySize, q->Index, q->SubID));
    // Read again so that the remaining checks and the values copied into the material parameter
    // use the replaced definition.
    q = shader.getParameter(index, stage, ESPS_MAIN);
  }
  const u8 v = source.valueType();
  // A known value type passes in three ways: a whole light on a light parameter, a convertible
  // type, or a three-component float vector on a shader vector of three or two components. An
  // unknown one is left to finalise.
  if (v != ESPVT_UNKNOWN && !(isLightType(q->Type) && v == ESPVT_LIGHT) && !accepts(q->ValueType, v) &&
      !(v == ESPVT_FLOAT_VECTOR_3 &&
        (q->ValueType == ESPVT_FLOAT_VECTOR_3 || q->ValueType == ESPVT_FLOAT_VECTOR_2))) {
    os::logf(ELL_ERROR,
             "%s/%s: binding parameter \"%s\": value type '%s' mismatches shader parameter \"%s\"'s value type ('%s')",
             renderer, techniqueText, name, bindingValueTypeName(v), q->Name.text(), bindingValueTypeName(q->ValueType));
    return false;
  }
  const u16 arraySize = source.arraySize();
  // A size still to be deduced skips the comparison. For a material parameter of size 1 bound to
  // an instanciable shader parameter of size 60, the size is reset to 0xFFFF here and finalise
  // later sets it to 60; further bindings then skip this test too. A global has one fixed size for
  // all its users, so it is refused instead.
  if (arraySize != 0xFFFF && arraySize != q->ArraySize) {
    if (!q->isInstanciable()) {
      os::logf(ELL_ERROR, "%s/%s: binding parameter \"%s\": array size %u mismatches shader parameter \"%s\"'s array size (%u)",
               renderer, techniqueText, name, arraySize, q->Name.text(), q->ArraySize);
      return false;
    }
    if (!parameter) {
      os::logf(ELL_ERROR,
               "%s/%s: binding parameter \"%s\": cannot bind the global parameter to a instanciable shader parameter "
               "\"%s\"",
               renderer, techniqueText, name, q->Name.text());
      return false;
    }
    // Per instance: the size comes from the shader parameter.
    parameter->ArraySizeToDeduce = 1;
    parameter->Definition.ArraySize = 0xFFFF;
    parameter->Definition.Flags |= ESPF_INSTANCIABLE;
  }

  const u16 position = pass.bindingPosition(index, stage);
  TBX_ASSERT(position < pass.BindableCount);
  if (position >= pass.BindableCount) return false;
  SBindingEntry& entry = pass.Bindings[position];
  // Rebinding releases the previous material parameter. At a count of 0 it loses its unit and
  // finalise treats it as unused. Rebinding the same parameter is harmless: its count goes from 1
  // to 0 and back to 1, and the unit is set again below.
  if (entry.Parameter && --entry.Parameter->BindingCount == 0)
    entry.Parameter->Definition.SubID = SShaderParameterDef::UNSET;
  if (!parameter) {
    // Global bindings are not counted; the entry holds the id and the flag that tells it from a
    // material binding.
    entry = SBindingEntry{nullptr, globalId, 1};
    return true;
  }
  entry = SBindingEntry{parameter, 0xFFFF, 0};
  ++parameter->BindingCount;
  // Unit and extra data follow the latest binding, so a parameter bound in several places keeps
  // those of the last one.
  parameter->Definition.SubID = q->SubID;
  parameter->Definition.Extra = q->Extra;
  // A value that varies per instance does not keep materials apart in
  // batching.
  if (q->isInstanciable()) parameter->Definition.Flags |= ESPF_INSTANCIABLE;
  return true;
}

// ---- automatic binding -----------------------------------------------------------

bool SCreationState::bindAutomatically(STechniqueBuilder& technique, SPassDefinition& pass, u16 index, u8 stage,
                                       u32& lightCounter, u8 lightLimit) {
  // Tries in turn a material light while the limit allows, a global parameter chosen by the
  // driver, the driver itself, and last a material parameter named after the shader parameter.
  // True means a binding was attempted and the entry should be filled; false means the value is
  // left to the driver.
  IShader& shader = *pass.Shader;
  // A copy, because checkAndBind may replace the definition inside the shader.
  const SShaderParameterDef q = *shader.getParameter(index, stage, ESPS_MAIN);
  TBX_ASSERT(!isEngineSuppliedType(q.Type) && !isTexturePropertyType(q.Type));
  const bool light = isLightType(q.Type);
  // The counter grows only when a light gets a new parameter, so several values of one light,
  // which share the light's name, use up one place. With a limit of 0, as finalise passes, this
  // branch is not taken and lights go to the driver's globals or to the driver.
  if (light && lightCounter < lightLimit) {
    const core::SSharedString lightName = getParameterLightName(q.Name.text());
    const std::string_view name = lightName.isNull() ? q.Name.view() : lightName.view();
    SParameterDesc* parameter = findParameter(name);
    if (!parameter) {
      ++lightCounter;
      parameter = addParameter(lightName.isNull() ? q.Name.text() : lightName.text(), ESPT_LIGHT, ESPVT_LIGHT, 0xFFFF,
                               false);
    }
    TBX_ASSERT(parameter != nullptr);
    const bool bound = parameter && checkAndBind(parameter, 0xFFFF, q.Type, technique, pass, index, stage);
    TBX_ASSERT(bound);
    return true;
  }
  // Without a driver there are no globals to choose from, and 0xFFFF leads to the same path as a
  // driver that finds none.
  const u16 global = Driver ? Driver->getGlobalParameterID(&shader, index, stage, lightLimit) : 0xFFFF;
  if (global == 0xFFFF) {
    if (isDriverFedType(q.Type)) {
      const u32 bit = pass.driverFedBit(index, stage);
      // The bit makes the step repeatable: a shader parameter met a second time is not added to
      // AutomaticCount again.
      if (bit < pass.DriverFed.size() && !pass.DriverFed[bit]) {
        pass.DriverFed[bit] = true;
        ++pass.AutomaticCount;
      }
      return false;
    }
    // An array size of 0xFFFF leaves the size to finalise. If a parameter of this name exists it
    // is reused, which is why the binding below passes that parameter's own type as the subtype
    // and not the shader's.
    SParameterDesc* parameter = addParameter(q.Name.text(), q.Type, q.ValueType, 0xFFFF, false);
    TBX_ASSERT(parameter != nullptr);
    const bool bound =
        parameter && checkAndBind(parameter, 0xFFFF, parameter->Definition.Type, technique, pass, index, stage);
    TBX_ASSERT(bound);
    return true;
  }
  const SGlobalParameterDef* def = globalsOf(*this)->getParameterDef(global);
  TBX_ASSERT(def != nullptr);
  // A light keeps the shader's per-light subtype, so the right value is read from the global
  // light; other parameters are bound with the global's own semantic.
  const bool bound = def && checkAndBind(nullptr, global, light ? q.Type : def->Semantic, technique, pass, index, stage);
  TBX_ASSERT(bound);
  return true;
}

// ---- finalisation ----------------------------------------------------------------

bool SCreationState::finalise(CMaterialRendererPtr& out) {
  // The steps depend on each other: every entry must be bound or marked as driver-fed before
  // BindingCount is final, parameters must be numbered before slots can hold their indices, and
  // texture slots must all be known before texture properties can copy them.
  const CGlobalMaterialParameterManager* globals = globalsOf(*this);

  // Check and deduce.
  for (STechniqueBuilder& technique : Techniques) {
    for (SPassDefinition& pass : technique.Passes) {
      if (!pass.Shader) continue;
      IShader& shader = *pass.Shader;
      // Counted per pass, across all its stages.
      u32 lightCounter = 0;
      for (u8 stage = 0; stage < ESS_COUNT; ++stage) {
        const u16 count = pass.StageCounts[stage];
        const SShaderParameterDef* parameters = stageParameters(shader, stage, count);
        for (u16 i = pass.StageAutomatic[stage]; i < count; ++i) {
          const SShaderParameterDef* q = &parameters[i];
          // Texture properties keep an empty entry here; they are resolved from the texture of
          // their unit once the slots are laid out.
          if (isTexturePropertyType(q->Type)) continue;
          // A reference, not a copy: when bindAutomatically fills the entry, the tests further
          // down see the new binding.
          const SBindingEntry& entry = pass.Bindings[pass.bindingPosition(i, stage)];
          if (!entry.isBound()) {
            if (pass.DriverFed[pass.driverFedBit(i, stage)]) continue;
            // Lights, fog and the like are expected to be unbound, so only a parameter the driver
            // cannot feed gives a warning before it is bound automatically.
            if (!isDriverFedType(q->Type))
              os::logf(ELL_WARNING, "finalizing renderer %s: unbound parameter \"%s\" for shader \"%s\" in technique \"%s\"",
                       Name.c_str(), q->Name.text(), shader.getName(), technique.Name.text());
            const bool bound = bindAutomatically(technique, pass, i, stage, lightCounter, 0);
            TBX_ASSERT(bound || pass.DriverFed[pass.driverFedBit(i, stage)]);
            if (!bound) continue;
            // The binding may have given the shader parameter the subtype.
            q = shader.getParameter(i, stage, ESPS_MAIN);
          }
          if (entry.Global) {
            TBX_ASSERT(globals && globals->getParameterDef(entry.GlobalId));
            continue;
          }
          SShaderParameterDef& d = entry.Parameter->Definition;
          const SShaderParameterDef& bound = *q;
          if (entry.Parameter->TypeToDeduce) {
            TBX_ASSERT(bound.Type != ESPT_UNKNOWN);
            // The first binding in technique, pass, stage and index order decides the type. Later
            // ones that disagree are only reported; the type already chosen stays.
            if (d.Type == ESPT_UNKNOWN)
              d.Type = bound.Type;
            else if (!typesMatch(d.Type, bound.Type))
              os::logf(ELL_WARNING,
                       "finalizing renderer %s: type deduction ambiguous for parameter \"%s\" (was assigned '%s', now want '%s')",
                       Name.c_str(), d.Name.text(), typeName(d.Type), typeName(bound.Type));
          }
          if (d.Type == ESPT_LIGHT) ++lightCounter;
          if (entry.Parameter->ValueTypeToDeduce) {
            // The shader parameter may be a single value of the light, so its value type says
            // nothing about the parameter, which holds a whole light.
            if (d.Type == ESPT_LIGHT) {
              d.ValueType = ESPVT_LIGHT;
            } else {
              TBX_ASSERT(bound.ValueType != ESPVT_UNKNOWN);
              if (d.ValueType == ESPVT_UNKNOWN)
                d.ValueType = bound.ValueType;
              else if (d.ValueType != bound.ValueType)
                os::logf(ELL_WARNING,
                         "finalizing renderer %s: value type deduction ambiguous for parameter \"%s\" (was assigned '%s', "
                         "now want '%s')",
                         Name.c_str(), d.Name.text(), bindingValueTypeName(d.ValueType), bindingValueTypeName(bound.ValueType));
            }
          }
          // The flag stays set, so every later binding is checked against the
          // size the first one gave.
          if (entry.Parameter->ArraySizeToDeduce) {
            TBX_ASSERT(bound.ArraySize != 0xFFFF);
            // If the first binding has 4 elements and a later one 8, the parameter stays at 4 and
            // the second is reported.
            if (d.ArraySize == 0xFFFF)
              d.ArraySize = bound.ArraySize;
            else if (d.ArraySize != bound.ArraySize)
              os::logf(ELL_WARNING,
                       "finalizing renderer %s: parameter %s array size deduction ambiguous (was assigned %u, now want %u)",
                       Name.c_str(), d.Name.text(), d.ArraySize, bound.ArraySize);
          }
        }
      }
    }
  }

  // Number the parameters that are bound, and lay out their default values.
  u16 used = 0;
  // Grows by array size times value type size for each bound parameter, and ends as the size of
  // the whole default value block.
  u32 offset = 0;
  for (SParameterDesc& parameter : Parameters) {
    SShaderParameterDef& d = parameter.Definition;
    // An unbound parameter gets neither an index nor storage. With A bound, B unbound and C bound,
    // A takes index 0 and C index 1.
    if (parameter.BindingCount == 0) {
      os::logf(ELL_WARNING, "finalizing renderer %s: unused parameter: %s", Name.c_str(), d.Name.text());
      continue;
    }
    TBX_ASSERT(!isEngineSuppliedType(d.Type) && !isTexturePropertyType(d.Type));
    TBX_ASSERT(d.ValueType < ESPVT_COUNT);
    TBX_ASSERT(d.ArraySize != 0xFFFF);
    // Fallback for builds without assertions: 0xFFFF left in place would reserve room for 65535
    // elements.
    if (d.ArraySize == 0xFFFF) d.ArraySize = 1;
    parameter.Index = used++;
    // From here on the definition's Index is the offset of its default value, while the
    // descriptor's Index is the parameter's number. Two elements of size 16 at offset 0 put the
    // next parameter at 32.
    d.Index = static_cast<s32>(offset);
    offset += u32(d.ArraySize) * getShaderParameterValueTypeSize(d.ValueType);
  }

  // Binding slots, technique after technique, pass after pass; a texture
  // property takes the slot of its pass's texture of the same unit.
  auto* slots = static_cast<u16*>(Arena.allocate(sizeof(u16) * (BindingSlotCount ? BindingSlotCount : 1), alignof(u16)));
  std::pmr::map<u32, u16> textureSlots(&Arena);
  // Texture properties are held back because their texture may come later in the pass or in
  // another stage, and its slot is then not yet known.
  struct SPropertySlot {
    u32 Key;
    u32 Slot;
    SPassDefinition* Pass;
    const SShaderParameterDef* Parameter;
    const STechniqueBuilder* Technique;
  };
  std::pmr::vector<SPropertySlot> properties(&Arena);
  // Counted beforehand so that all pass sources fit in one array: the technique sources store
  // pointers into it, which a growing container would invalidate.
  u32 passTotal = 0;
  for (const STechniqueBuilder& technique : Techniques) passTotal += static_cast<u32>(technique.Passes.size());
  auto* passSources = static_cast<SMaterialRendererPassSource*>(
      Arena.allocate(sizeof(SMaterialRendererPassSource) * (passTotal ? passTotal : 1), alignof(SMaterialRendererPassSource)));
  auto* techniqueSources = static_cast<SMaterialRendererTechniqueSource*>(Arena.allocate(
      sizeof(SMaterialRendererTechniqueSource) * (Techniques.empty() ? 1 : Techniques.size()),
      alignof(SMaterialRendererTechniqueSource)));

  u32 slot = 0;
  u32 passIndex = 0;
  for (u32 t = 0; t < Techniques.size(); ++t) {
    STechniqueBuilder& technique = Techniques[t];
    // Points at the technique's first pass source before that is written; the loop below fills it,
    // well before the renderer is built from it.
    new (&techniqueSources[t]) SMaterialRendererTechniqueSource{technique.Name, &passSources[passIndex],
                                                                static_cast<u8>(technique.Passes.size())};
    for (u32 p = 0; p < technique.Passes.size(); ++p) {
      SPassDefinition& pass = technique.Passes[p];
      const u32 first = slot;
      const IShader& shader = *pass.Shader;
      for (u8 stage = 0; stage < ESS_COUNT; ++stage) {
        const u16 count = pass.StageCounts[stage];
        const SShaderParameterDef* parameters = stageParameters(shader, stage, count);
        // The slot advances with every parameter after the engine-supplied ones, whether bound or
        // not. This must match the way BindingSlotCount was counted, since the slot array was
        // allocated with that size.
        for (u16 i = pass.StageAutomatic[stage]; i < count; ++i, ++slot) {
          const SShaderParameterDef& q = parameters[i];
          // Slots run on through all passes, entries start at 0 in each. With first at 10, slot 12
          // reads entry 2, so this walk must visit stages and parameters in the order
          // bindingPosition numbers them.
          const SBindingEntry& entry = pass.Bindings[slot - first];
          u16 value = SRenderPass::UNBOUND;
          if (entry.Global) {
            // Material indices and global ids share one 16-bit slot, and the flag tells them
            // apart. An id must therefore leave the flag's bit clear.
            value = static_cast<u16>(entry.GlobalId | SRenderPass::GLOBAL_BINDING);
          } else if (entry.Parameter) {
            TBX_ASSERT(!isEngineSuppliedType(q.Type) && !isTexturePropertyType(q.Type));
            value = entry.Parameter->Index;
          } else {
            TBX_ASSERT(q.Type >= ESPT_LIGHT && q.Type <= ESPT_GI_HOTSPOT_COLOR);
          }
          slots[slot] = value;
          // Technique, pass and unit packed into one number: technique 2, pass 1, unit 3 gives
          // 0x20103. Pass and unit have to stay below 256 for keys to be distinct.
          const u32 key = (t << 16) | (p << 8) | q.SubID;
          // emplace keeps the first value, so if two stages use the same unit, the texture met
          // first is the one that properties follow.
          if (isTextureSemantic(q.Type)) textureSlots.emplace(key, value);
          if (isTexturePropertyType(q.Type)) properties.push_back(SPropertySlot{key, slot, &pass, &q, &technique});
        }
      }
      // A pass without bindable parameters gets a null slot pointer. The count is 0 for now,
      // because unresolved texture properties can still raise it.
      passSources[passIndex++] = SMaterialRendererPassSource{pass.RenderState, pass.Shader.get(),
                                                             pass.BindableCount ? &slots[first] : nullptr, 0};
    }
  }
  TBX_ASSERT(slot == BindingSlotCount);
  for (const SPropertySlot& property : properties) {
    const auto texture = textureSlots.find(property.Key);
    if (texture != textureSlots.end()) {
      // The property reads from whatever feeds the texture: if the texture's slot holds parameter
      // 5, the property's slot holds 5 as well.
      slots[property.Slot] = texture->second;
    } else {
      // No texture of that unit in the pass: the driver gets nothing to read
      // the property from.
      os::logf(ELL_WARNING, "finalizing renderer %s: texture property \"%s\" of shader \"%s\" in technique \"%s\" has "
               "no texture of unit %u in its pass",
               Name.c_str(), property.Parameter->Name.text(), property.Pass->Shader->getName(),
               property.Technique->Name.text(), property.Parameter->SubID);
      slots[property.Slot] = SRenderPass::UNBOUND;
    }
    // Also true when the texture was found but is itself unbound; its properties then count as
    // automatic along with it.
    if (slots[property.Slot] == SRenderPass::UNBOUND) ++property.Pass->AutomaticCount;
  }
  // Must follow the property loop, which changes the counts. The walk visits passes in the same
  // order as the one that filled passSources.
  passIndex = 0;
  for (STechniqueBuilder& technique : Techniques)
    for (SPassDefinition& pass : technique.Passes) passSources[passIndex++].AutomaticCount = pass.AutomaticCount;
  Finalised = 1;

  auto* parameters = static_cast<SShaderParameterDef*>(
      Arena.allocate(sizeof(SShaderParameterDef) * (used ? used : 1), alignof(SShaderParameterDef)));
  // Copies bound parameters in the order they were numbered, so that element i is the parameter
  // whose index the slots store as i.
  u16 next = 0;
  for (SParameterDesc& parameter : Parameters)
    if (parameter.BindingCount != 0) new (&parameters[next++]) SShaderParameterDef(parameter.Definition);

  // The source only borrows: the name, the arrays and the definitions belong to this state or its
  // arena, and part of them is destroyed as soon as allocate returns.
  SMaterialRendererSource source;
  source.Driver = Driver;
  source.Name = Name.c_str();
  source.Factory = Factory;
  source.Techniques = techniqueSources;
  source.TechniqueCount = static_cast<u32>(Techniques.size());
  source.Parameters = parameters;
  source.ParameterCount = used;
  source.DefaultValueSize = offset;
  const bool made = CMaterialRenderer::allocate(out, source);

  // These objects were built by placement new in raw arena memory, so no container destroys them.
  // This runs whether or not the renderer was made, and releases what the names hold.
  for (u16 i = 0; i < used; ++i) parameters[i].~SShaderParameterDef();
  for (u32 t = 0; t < Techniques.size(); ++t) techniqueSources[t].~SMaterialRendererTechniqueSource();
  return made;
}

}  // namespace orvane::video
