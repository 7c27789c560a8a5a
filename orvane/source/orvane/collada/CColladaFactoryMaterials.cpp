// The collada factory's effect and material hooks: material renderers built
// from a document's effects (techniques picked through the technique map of
// the chosen modifier, passes with their shaders, new parameters bound to
// the shaders' symbols, defaults from the document), materials with their
// set-params, and the LOD selectors of LOD controllers.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "effectRecords.h"
#include "orvane/collada/CColladaDatabase.h"
#include "orvane/collada/CColladaFactory.h"
#include "orvane/collada/CEffectCreationContext.h"
#include "orvane/collada/CRootSceneNode.h"
#include "orvane/collada/SCollada.h"
#include "orvane/core/matrix4.h"
#include "orvane/core/processBuffer.h"
#include "orvane/os.h"
#include "orvane/scene/ILodSelector.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CMaterialRenderer.h"
#include "orvane/video/CMaterialRendererManager.h"
#include "orvane/video/ICodeShaderManager.h"
#include "orvane/video/ITexture.h"
#include "orvane/video/IVideoDriver.h"
#include "orvane/video/SRenderPassDesc.h"
#include "orvane/video/shaderParameterNames.h"
#include "orvane/video/textureMatrix.h"
#include "packedRenderState.h"
#include "tbx/core/assert.h"

namespace orvane::collada {
namespace {

// Both names double as lookup keys in the renderer manager, so a renderer built once under such a
// name is found again by later calls.
constexpr const char* kPinkWireFrame = "Material PinkWireFrame";
constexpr const char* kNullRenderer = "NULL";
// The modifier name that getTechniqueModifierIndex looks for. The comparison is case-sensitive.
constexpr const char* kLowEnd = "LowEnd";
// Driver-type families: the programmable one builds effects.
constexpr u32 kProgrammableFamily = 0x38;

// Turns a null text into an empty one, so that the result can go to std::string, strcmp or a %s
// format, none of which accept null.
const char* orEmpty(const char* text) { return text ? text : ""; }

// Adds to the map without clearing it. An entry without a name is skipped, one without a value is
// stored as an empty text, and of two entries with the same name the later one wins.
void readDefines(const res::view& view, const u8* field, std::map<std::string, std::string>& out) {
  const res::array defines = view.arrayOf(field, SDefinition::kSize);
  for (u32 d = 0; d < defines.count; ++d) {
    const u8* define = defines.at(d, SDefinition::kSize);
    const char* name = view.text(define + SDefinition::kName);
    if (!name || !*name) continue;
    out[name] = orEmpty(view.text(define + SDefinition::kValue));
  }
}

// The pass description of a pass record (which lies whole in the view).
video::SRenderPassDesc readPass(const res::view& view, const u8* pass) {
  video::SRenderPassDesc desc;
  // A record that does not fit its slot is refused (logged) and the pass keeps
  // the default state.
  decodeRenderState(pass + SPassRecord::kRenderState, SPassRecord::kRenderStateSize, desc.RenderState,
                    desc.ExtraFlag, desc.ExtraValue);
  desc.AlphaTest = pass[SPassRecord::kAlphaTest];
  desc.AlphaFunc = res::read32(pass + SPassRecord::kAlphaFunc);
  // Block 0 is the vertex stage and block 1 the fragment stage. The two blocks lie kStageSize
  // bytes apart in the pass record.
  for (u32 s = 0; s < 2; ++s) {
    const u8* stage = pass + SPassRecord::kStages + s * SPassRecord::kStageSize;
    video::ICodeShaderManager::SCodeDescription& code = s ? desc.FragmentStage : desc.VertexStage;
    code.SourceFile = orEmpty(view.text(stage + SPassStageRecord::kSource));
    code.Extra = orEmpty(view.text(stage + SPassStageRecord::kExtra));
    readDefines(view, stage + SPassStageRecord::kOptions, code.Options);
  }
  return desc;
}

// True when either stage lists a bind symbol or an automatic binding. defineEffect gathers this
// over a technique's passes so that it can leave out the whole binding step when there is nothing
// to bind.
bool passHasBindings(const res::view& view, const u8* pass) {
  for (u32 s = 0; s < 2; ++s) {
    const u8* stage = pass + SPassRecord::kStages + s * SPassRecord::kStageSize;
    if (view.arrayOf(stage + SPassStageRecord::kBindSymbols, SBindSymbol::kSize).count ||
        view.arrayOf(stage + SPassStageRecord::kAutoBindings, SAutoBinding::kSize).count)
      return true;
  }
  return false;
}

// Has the signature of the technique map's ReleaseNames callback, hence the unused second
// argument. It frees the pointer array only, not the texts that the pointers lead to.
void releaseNames(const char** names, void*) { core::releaseProcessBuffer(static_cast<void*>(names)); }

bool isIdentity(const f32 m[16]) {
  for (u32 i = 0; i < 16; ++i) {
    // The diagonal of a 4x4 matrix stored as 16 values sits at indices 0, 5, 10 and 15, which are
    // the multiples of 5.
    const f32 expected = (i % 5 == 0) ? 1.0f : 0.0f;
    if (std::fabs(m[i] - expected) > 0.000001f) return false;
  }
  return true;
}

// Whether the record is an entry of the document's images.
bool isImageEntry(const CColladaDatabase& database, const u8* record) {
  const SCollada* root = database.getCollada();
  if (!root || !record) return false;
  const res::array images =
      database.getView().arrayOf(reinterpret_cast<const u8*>(root) + SCollada::kImages, SImage::kSize);
  // The test against the first record has to come before the subtraction: a record below it would
  // give a negative distance, which turns into a huge size_t.
  if (!images.count || record < images.first) return false;
  const auto offset = static_cast<size_t>(record - images.first);
  // The record must start exactly on an entry. With three images, a distance of two records is
  // accepted, while one and a half records (inside an entry) and three records (past the end) are
  // refused.
  return offset % SImage::kSize == 0 && offset / SImage::kSize < images.count;
}

// The sampler state handed to adjustSamplerState: the image record's three
// words and two fields left at 255 ("as they are").
struct SSamplerState {
  // setValue fills the first three fields from the image record, passes the structure's address to
  // the factory's hook, and then hands it to applySamplerState.
  u32 WrapS;
  u32 WrapT;
  u32 Filter;
  u8 WrapR = 255;
  u8 Anisotropy = 255;
};

void applySamplerState(video::ITexture& texture, const SSamplerState& state) {
  // A value at or above its enum's count leaves that setting of the texture untouched. The 255
  // defaults rely on this, so the counts must not grow past 255.
  if (state.WrapS < video::ETC_COUNT) texture.setWrap(video::ETWA_S, state.WrapS);
  if (state.WrapT < video::ETC_COUNT) texture.setWrap(video::ETWA_T, state.WrapT);
  if (state.WrapR < video::ETC_COUNT) texture.setWrap(video::ETWA_R, state.WrapR);
  if (state.Filter < video::ETFT_COUNT) {
    texture.setMinFilter(state.Filter);
    // Magnification has no mip levels: linear for the linear filters.
    texture.setMagFilter(state.Filter == video::ETFT_NEAREST || state.Filter == video::ETFT_NEAREST_MIPMAP_NEAREST ||
                                 state.Filter == video::ETFT_NEAREST_MIPMAP_LINEAR
                             ? video::ETFT_NEAREST
                             : video::ETFT_LINEAR);
  }
}

// setParameterFromDocument, for a material or (with `defaultsOf`) for the
// material that carries a renderer's defaults.
void setValue(CColladaDatabase& database, video::CMaterial& material, video::CMaterialRenderer* defaultsOf, u16 index,
              const u8* value, u32 documentType, CRootSceneNode* root) {
  // The value is checked in steps before anything is written: the parameter exists, the block
  // header lies in the document, the types fit, and all elements lie in the document. After that,
  // the renderer's declared type decides how the elements are stored, not the document's type.
  const video::CMaterialRendererPtr& renderer = material.getMaterialRenderer();
  const video::SShaderParameterDef* def = renderer ? renderer->getParameterDef(index) : nullptr;
  TBX_ASSERT_MSG(def != nullptr, "renderer parameter %u does not exist", index);
  const res::view view = database.getView();
  // The header must be known to lie in the view before its first word, the element count, is read
  // below.
  if (!def || !value || !view.holds(value, SValueBlock::kSize)) return;
  const char* rendererName = renderer->getName();
  const char* parameterName = def->Name.text();
  const u32 count = res::read32(value);
  // A short array is reported but still used. With an array size of 4 and 3 elements in the
  // document, elements 0 to 2 are set and element 3 is left alone. With 6 elements, the last two
  // are ignored without a message.
  if (count < def->ArraySize)
    os::logf(ELL_ERROR, "Not enough elements in parameter array \"%s/%s\"", rendererName, parameterName);

  if (!acceptsDocumentType(def->ValueType, documentType)) {
    // The declared type is compared with ESPVT_COUNT before it indexes this name table, so an
    // unexpected type is logged as "unknown" instead of reading past the table.
    const char* const* names = video::getShaderParameterTypeNames();
    os::logf(ELL_ERROR, "parameter type mismatch when setting \"%s/%s\": want %s, got %s", rendererName,
             parameterName, def->ValueType < video::ESPVT_COUNT ? names[def->ValueType] : "unknown",
             getDocumentTypeName(documentType));
    return;
  }
  const u32 elementSize = getDocumentElementSize(documentType);
  const u32 n = count < def->ArraySize ? count : def->ArraySize;
  // Leaves before the array view is built, so a zero element size never reaches arrayOf.
  if (n == 0 || elementSize == 0) return;
  // Every element of the block lies in the document, or nothing is read.
  const res::array elements = view.arrayOf(value, elementSize);
  // The count of the array view is compared with the raw count from the header; a difference means
  // that the block does not fit. The test covers the full count, even when only the first n
  // elements would be used.
  if (elements.count != count) {
    os::logf(ELL_ERROR, "%s/%s: the value's %u elements do not lie in the document \"%s\"", rendererName,
             parameterName, count, orEmpty(database.getFileName()));
    return;
  }

  switch (def->ValueType) {
    case video::ESPVT_FLOAT_MATRIX_4:
      // A texture matrix is stored as five floats, not sixteen, and is expanded by
      // buildTextureMatrix. Only array element 0 is set from it.
      if (documentType == EDT_MATRIX_TEXTURE) {
        TBX_ASSERT_MSG(def->ArraySize == 1, "%s/%s: a texture matrix sets one matrix", rendererName, parameterName);
        f32 floats[5];
        // Copying the bytes into a local array puts no alignment demand on the document data.
        std::memcpy(floats, elements.first, sizeof(floats));
        material.setParameter(index, 0, video::buildTextureMatrix(floats));
      } else {
        for (u32 i = 0; i < n; ++i) {
          f32 m[16];
          std::memcpy(m, elements.at(i, elementSize), sizeof(m));
          // An identity matrix is not written, so that element keeps the value the material
          // already has.
          if (!isIdentity(m)) material.setParameter(index, i, core::matrix4(m));
        }
      }
      return;
    case video::ESPVT_SAMPLER_1D:
    case video::ESPVT_SAMPLER_2D:
    case video::ESPVT_SAMPLER_3D:
    case video::ESPVT_SAMPLER_CUBE:
    case video::ESPVT_SAMPLER_RECT:
      for (u32 i = 0; i < n; ++i) {
        const u8* field = elements.at(i, elementSize);
        // A zero word stands for an element without an image. It is skipped without a message,
        // unlike a reference that leads to something other than an image entry.
        if (res::readS32(field) == 0) continue;
        const u8* image = view.reference(field, SImage::kSize);
        // A reference can lie in the document and still point at some other record, so the target
        // must also be an entry of the image table before it is read as an image.
        if (!isImageEntry(database, image)) {
          os::logf(ELL_ERROR, "%s/%s: element %u does not reference an image of the document \"%s\"", rendererName,
                   parameterName, i, orEmpty(database.getFileName()));
          continue;
        }
        const ITextureHandle texture = database.constructImage(renderer->getVideoDriver(), image);
        // The element is set even when no texture could be constructed, in which case it receives
        // null. Only the sampler state, which needs a texture, is skipped then.
        material.setParameter(index, i, texture.get());
        if (!texture) continue;
        SSamplerState state{res::read32(image + SImageSampler::kWrapS), res::read32(image + SImageSampler::kWrapT),
                            res::read32(image + SImageSampler::kFilter)};
        // The factory's hook runs before the state is applied, so that changes it makes to the
        // structure take effect on the texture.
        database.getFactory()->adjustSamplerState(database, texture.get(), &state);
        applySamplerState(*texture, state);
      }
      return;
    case video::ESPVT_LIGHT:
      for (u32 i = 0; i < n; ++i) {
        const char* reference = view.text(elements.at(i, elementSize));
        // The first empty or "#" reference ends the whole loop, not just this element. With the
        // references "a", "#" and "b", only "a" is registered.
        if (!reference || !*reference || std::strcmp(reference, "#") == 0) break;
        if (!root) continue;
        // No light is stored in the material here. The root node gets the reference text together
        // with the parameter index and the array element, filed under the renderer for defaults
        // and under the material otherwise.
        if (defaultsOf)
          root->addRendererLightParameter(defaultsOf, reference, index, i);
        else
          root->addMaterialLightParameter(video::CMaterialPtr(&material), reference, index, i);
      }
      return;
    default: {
      // The remaining types go through one converting call for all n elements, which is told the
      // source type and the element size. A document type without a matching value type sets
      // nothing.
      const u8 sourceType = getDocumentValueType(documentType);
      if (sourceType == video::ESPVT_UNKNOWN) return;
      material.setParameterConverted(index, sourceType, elements.first, 0, n, elementSize);
      return;
    }
  }
}

// The renderer of the null driver: one technique "NULL" of one pass of the
// shader manager's shader "NULL".
CMaterialRendererHandle nullRenderer(video::IVideoDriver* driver, video::CMaterialRendererManager& manager) {
  video::CMaterialRendererManager::SCreationContext creation;
  // There are three outcomes: the manager hands back an existing renderer, it refuses and leaves
  // the creation state invalid, or it opens a creation that endMaterialRenderer has to close.
  if (CMaterialRendererHandle existing = manager.beginMaterialRenderer(driver, kNullRenderer, nullptr, true, creation))
    return existing;
  if (!creation.isValid()) return nullptr;
  if (creation.beginTechnique(kNullRenderer, true)) {
    video::ICodeShaderManager* shaders = driver->getShaderManager();
    // Without a shader manager the pass is still added, with a null shader.
    creation.addRenderPass(shaders ? shaders->getOrCreateShader(kNullRenderer) : nullptr, video::SRenderState(), false);
    creation.endTechnique(false, 0);
  }
  return manager.endMaterialRenderer(creation);
}

// Stands in when a document has no effect record. The lookup by name comes first, so that
// materials without an effect share one renderer.
CMaterialRendererHandle pinkWireFrame(video::IVideoDriver* driver, video::CMaterialRendererManager& manager) {
  if (CMaterialRendererHandle pink = manager.getMaterialRenderer(kPinkWireFrame)) return pink;
  return manager.createPinkWireframeRenderer(driver, kPinkWireFrame);
}

// The technique and parameter tables of one effect. A null Profile means that the effect record is
// missing or does not lie in the document; both arrays are empty then.
struct SEntryTables {
  res::array Techniques;
  res::array NewParams;
  const u8* Profile = nullptr;
};

SEntryTables tablesOf(const SEffectSource& source) {
  SEntryTables tables;
  const res::view view = source.Database.getView();
  if (!source.Effect || !view.holds(source.Effect, SEffect::kSize)) return tables;
  tables.Profile = source.Effect + SEffectProfile::kOffset;
  tables.Techniques = view.arrayOf(tables.Profile + SEffectProfile::kTechniques, STechniqueRecord::kSize);
  tables.NewParams = view.arrayOf(tables.Profile + SEffectProfile::kNewParams, SNewParam::kSize);
  return tables;
}

using SParameterDesc = video::CMaterialRendererManager::SMaterialParameterDesc;
using STechniqueBuilder = video::CMaterialRendererManager::STechniqueBuilder;

// Defines the techniques of one effect of the list on the creation state.
void defineEffect(video::CMaterialRendererManager::SCreationContext& creation, const char* rendererName,
                  SEffectSource& source, const STechniqueMap& map, bool first, SParameterDesc** parameters,
                  STechniqueBuilder** slots, CColladaFactory* factory) {
  // Works in two steps. First every new parameter of the effect gets a description, stored at its
  // own index in `parameters`. Then the techniques are built, and their bind symbols find their
  // parameter through that index. The caller must size `parameters` and `slots` for the largest
  // effect of the list.
  CColladaDatabase& database = source.Database;
  const res::view view = database.getView();
  const SEntryTables tables = tablesOf(source);
  if (!tables.Profile) return;
  const char* effectId = orEmpty(view.text(source.Effect + SEffect::kId));
  const char* fileName = orEmpty(database.getFileName());

  for (u32 k = 0; k < tables.NewParams.count; ++k) {
    const u8* param = tables.NewParams.at(k, SNewParam::kSize);
    const char* name = orEmpty(view.text(param + SNewParam::kName));
    // This only warns; the parameter is declared all the same.
    if (res::read32(param + SNewParam::kDimensions) >= 2)
      os::logf(ELL_WARNING, "%s/%s: multidimensional parameters not supported yet", rendererName, name);
    // Effects after the first reuse a parameter that is already declared under the same name, so
    // the symbols of several effects bind to one parameter.
    SParameterDesc* desc = first ? nullptr : creation.getParameter(name);
    if (!desc) {
      // The semantic is stored in a byte. Values from 255 up become ESPT_UNKNOWN, since a plain
      // cast would turn 300 into 44, a different semantic.
      const u32 semantic = res::read32(param + SNewParam::kSemantic);
      desc = creation.addParameter(name, semantic < 255 ? static_cast<u8>(semantic) : static_cast<u8>(video::ESPT_UNKNOWN),
                                   video::ESPVT_UNKNOWN, 0xFFFF, false);
    }
    parameters[k] = desc;
  }

  // With a map, its entries decide how many techniques are made and what they are called, while
  // the passes come from the profile technique that the row names. For the names "A" and "B" with
  // the row 2, 0, "A" gets the passes of technique 2 and "B" those of technique 0.
  const u32 count = map.Count ? map.Count : tables.Techniques.count;
  // Cleared up front because several paths below skip a technique, and its slot must then be null
  // rather than left over from the previous effect.
  for (u32 t = 0; t < count; ++t) slots[t] = nullptr;
  for (u32 t = 0; t < count; ++t) {
    const u8* technique = nullptr;
    const char* name = nullptr;
    if (map.Count) {
      // A map byte names a profile technique; one past them names nothing.
      const u8 chosen = map.Row[t];
      if (chosen >= tables.Techniques.count) {
        os::logf(ELL_ERROR, "%s/%s: mapped technique \"%s\" names technique %u, the effect has %u", fileName,
                 effectId, orEmpty(map.Names[t]), chosen, tables.Techniques.count);
        continue;
      }
      technique = tables.Techniques.at(chosen, STechniqueRecord::kSize);
      name = orEmpty(map.Names[t]);
    } else {
      technique = tables.Techniques.at(t, STechniqueRecord::kSize);
      name = orEmpty(view.text(technique + STechniqueRecord::kName));
    }
    // An earlier effect of the list wins: a technique name it has defined is not defined again by
    // a later one.
    if (!first && creation.getTechnique(name)) continue;
    if (!creation.beginTechnique(name, true)) continue;

    const res::array passes = view.arrayOf(technique + STechniqueRecord::kPasses, SPassRecord::kSize);
    // Pass indices are handed on as bytes when binding, so passes 0 to 255 are the ones that can
    // be addressed; further passes are dropped.
    const u32 passCount = passes.count < 256 ? passes.count : 256;
    bool bindings = false;
    // Remembers which passes got their shaders, for the binding loop that runs after the technique
    // is closed.
    std::vector<bool> made(passCount, false);
    for (u32 p = 0; p < passCount; ++p) {
      const u8* pass = passes.at(p, SPassRecord::kSize);
      video::SRenderPassDesc desc = readPass(view, pass);
      // The factory can change the description here, before the pass is built from it.
      factory->preparePass(database, source.Effect, technique, pass, &desc);
      made[p] = creation.addRenderPass(desc);
      if (!made[p])
        os::logf(ELL_ERROR, "%s/%s/%s/pass_%i: shader creation failed", fileName, effectId, name, static_cast<int>(p));
      bindings = bindings || passHasBindings(view, pass);
    }
    // The 16-bit field is clamped, not cut, to a byte: 300 becomes 255 instead of 44.
    const u16 value = res::read16(technique + STechniqueRecord::kValue);
    // Binding needs the builder returned here, which is why the passes are walked a second time
    // below instead of being bound as they are added.
    STechniqueBuilder* slot = creation.endTechnique(res::read32(tables.Profile + SEffectProfile::kExtraFlag) != 0,
                                                    static_cast<u8>(value < 255 ? value : 255));
    TBX_ASSERT_MSG(slot != nullptr, "%s/%s: technique \"%s\" was not defined", fileName, effectId, name);
    slots[t] = slot;
    if (!bindings || !slot) continue;

    for (u32 p = 0; p < passCount; ++p) {
      // A pass that fell back to the pink wireframe has none of the symbols.
      if (!made[p]) continue;
      const u8* pass = passes.at(p, SPassRecord::kSize);
      for (u8 s = 0; s < 2; ++s) {
        const u8* stage = pass + SPassRecord::kStages + s * SPassRecord::kStageSize;
        const res::array symbols = view.arrayOf(stage + SPassStageRecord::kBindSymbols, SBindSymbol::kSize);
        for (u32 b = 0; b < symbols.count; ++b) {
          const u8* symbol = symbols.at(b, SBindSymbol::kSize);
          // The id is an index into this effect's own new parameters, and so into `parameters`,
          // which was filled in the same order.
          const u16 id = res::read16(symbol + SBindSymbol::kNewParamId);
          const char* shaderSymbol = orEmpty(view.text(symbol + SBindSymbol::kSymbol));
          TBX_ASSERT_MSG(id < tables.NewParams.count, "corrupt bdae bind symbol data");
          // Repeats the asserted condition as a normal test, so that an id out of range is logged
          // and skipped even where the assertion does not stop the program.
          if (id >= tables.NewParams.count) {
            os::logf(ELL_ERROR, "%s/%s: bind symbol \"%s\" names parameter %u, the effect has %u", fileName, effectId,
                     shaderSymbol, id, tables.NewParams.count);
            continue;
          }
          // The engine's linked programs list every uniform under the vertex
          // stage, whichever stage block names the symbol.
          if (parameters[id])
            creation.bindParameter(parameters[id], 255, slot, static_cast<u8>(p), shaderSymbol, video::ESS_VERTEX);
        }
        // Automatic bindings connect a shader symbol to a named global value and bypass the
        // effect's new parameters. Entries without a value name are ignored.
        const res::array automatic = view.arrayOf(stage + SPassStageRecord::kAutoBindings, SAutoBinding::kSize);
        for (u32 b = 0; b < automatic.count; ++b) {
          const u8* binding = automatic.at(b, SAutoBinding::kSize);
          const char* valueName = view.text(binding + SAutoBinding::kValue);
          if (!valueName || !*valueName) continue;
          creation.bindGlobalParameter(valueName, 255, slot, static_cast<u8>(p),
                                       orEmpty(view.text(binding + SAutoBinding::kSymbol)), video::ESS_VERTEX, true);
        }
      }
    }
  }
}

// The defaults of the renderer's parameters from the new parameters of the
// same names (the first effect of the list that has one).
void setDefaults(SEffectSourceList& list, const CMaterialRendererHandle& renderer, CRootSceneNode* root) {
  // This material is only a carrier: setValue writes the document's values into it, and
  // setDefaultParameters then takes them over into the renderer.
  video::CMaterialPtr carrier = video::CMaterial::allocate(renderer, "", 0);
  if (!carrier) return;
  bool any = false;
  for (u16 r = 0; r < renderer->getParameterCount(); ++r) {
    const video::SShaderParameterDef* def = renderer->getParameterDef(r);
    if (!def) continue;
    for (SEffectSource& source : list) {
      const SEntryTables tables = tablesOf(source);
      const res::view view = source.Database.getView();
      const u8* found = nullptr;
      for (u32 k = 0; k < tables.NewParams.count && !found; ++k) {
        const u8* param = tables.NewParams.at(k, SNewParam::kSize);
        const char* name = view.text(param + SNewParam::kName);
        if (name && std::strcmp(def->Name.text(), name) == 0) found = param;
      }
      // The first effect that declares the name ends the search, even if it gives no default. A
      // default in a later effect is not looked at in that case.
      if (!found) continue;
      const u8* value = view.reference(found + SNewParam::kDefault, SValueBlock::kSize);
      if (value) {
        // Passing the renderer makes light references register as defaults of the renderer and not
        // of the temporary carrier.
        setValue(source.Database, *carrier, renderer.get(), r, value, res::read32(found + SNewParam::kType), root);
        any = true;
      }
      break;
    }
  }
  if (any) renderer->setDefaultParameters(*carrier);
}

// Builds one renderer from all effects of the list. The technique maps are fetched first, because
// they determine how large the shared scratch arrays must be. Then each effect adds its techniques
// to the same creation state, and the defaults follow once the renderer exists.
CMaterialRendererHandle createProgrammableMaterialRenderer(CColladaDatabase& database, video::IVideoDriver* driver,
                                                           const char* name, SEffectSourceList& list,
                                                           CRootSceneNode* root, CColladaFactory* factory) {
  if (list.empty()) return nullptr;
  video::CMaterialRendererManager& manager = *driver->getMaterialRendererManager();
  // The fallback setting is changed for the length of this function and put back at the end. A
  // return added in between would have to restore it and release the scratch buffers too.
  const bool fallback = core::getProcessBufferFallback();
  core::setProcessBufferFallback(true);
  const u32 freeSize = core::getProcessBufferFreeSize();

  const u32 entries = static_cast<u32>(list.size());
  auto* maps = static_cast<STechniqueMap*>(core::allocProcessBuffer(entries * sizeof(STechniqueMap)));
  // Starting at 1 keeps the two pointer arrays below from being requested with a size of zero.
  u32 mostParameters = 1, mostTechniques = 1;
  for (u32 i = 0; i < entries; ++i) {
    // The buffer is raw memory, so each map is constructed before the check that may skip the
    // entry; the cleanup loop calls release on every one of them.
    new (&maps[i]) STechniqueMap();
    const SEntryTables tables = tablesOf(list[i]);
    if (!tables.Profile) continue;
    factory->getTechniqueMap(list[i].Database, list[i].Effect, tables.Profile + SEffectProfile::kModifiers, &maps[i]);
    const u32 techniques = maps[i].Count ? maps[i].Count : tables.Techniques.count;
    if (tables.NewParams.count > mostParameters) mostParameters = tables.NewParams.count;
    if (techniques > mostTechniques) mostTechniques = techniques;
  }
  auto* parameters = static_cast<SParameterDesc**>(core::allocProcessBuffer(mostParameters * sizeof(void*)));
  auto* slots = static_cast<STechniqueBuilder**>(core::allocProcessBuffer(mostTechniques * sizeof(void*)));

  const SEntryTables firstTables = tablesOf(list[0]);
  // The definitions come from the first effect of the list only, even when further effects add
  // techniques.
  CEffectCreationContext context(driver->getShaderManager(), list[0].Database, factory,
                                 firstTables.Profile ? firstTables.Profile + SEffectProfile::kDefinitions : nullptr);
  video::CMaterialRendererManager::SCreationContext creation;
  CMaterialRendererHandle renderer = manager.beginMaterialRenderer(driver, name, &context, true, creation);
  // An invalid creation state means there is nothing to define. Whatever beginMaterialRenderer
  // returned, possibly an existing renderer, is then the result.
  const bool defined = creation.isValid();
  if (defined) {
    for (u32 i = 0; i < entries; ++i) {
      // Cleared for each effect so that no parameter of the previous one remains visible under an
      // index.
      for (u32 k = 0; k < mostParameters; ++k) parameters[k] = nullptr;
      defineEffect(creation, name, list[i], maps[i], i == 0, parameters, slots, factory);
    }
    renderer = manager.endMaterialRenderer(creation);
    if (renderer) setDefaults(list, renderer, root);
  }
  if (!renderer) os::logf(ELL_ERROR, "failed to create material renderer %s", name);

  // The buffers are given back in the reverse order of their allocation. Each map releases its
  // names before the memory that holds the maps goes.
  core::releaseProcessBuffer(slots);
  core::releaseProcessBuffer(parameters);
  for (u32 i = entries; i-- > 0;) maps[i].release();
  core::releaseProcessBuffer(maps);
  // Compares the free space with the amount noted at the start, so a scratch allocation that was
  // not released above shows up here.
  TBX_ASSERT_MSG(core::getProcessBufferFreeSize() == freeSize,
                 "process buffer imbalance after building material renderer %s", name);
  core::setProcessBufferFallback(fallback);
  (void)database;
  return renderer;
}

}  // namespace

void STechniqueMap::release() {
  // A count of zero means that the map owns nothing. As the map is reset afterwards, a second call
  // has no effect.
  if (Count) {
    if (ReleaseNames) ReleaseNames(Names, NamesData);
    // getTechniqueMap below sets no ReleaseRow, because its row points into the document. The
    // callback is there for maps whose row was allocated.
    if (ReleaseRow) ReleaseRow(Row, RowData);
  }
  *this = STechniqueMap();
}

void setParameterFromDocument(CColladaDatabase& database, video::CMaterial& material, u16 index, const u8* value,
                              u32 documentType, CRootSceneNode* root) {
  // The null argument marks this as an ordinary material, so light references are registered for
  // the material itself.
  setValue(database, material, nullptr, index, value, documentType, root);
}

// Gives the position of "LowEnd" in the modifier list, or 0 when it is not listed or there is no
// list. For the list "High", "LowEnd" the result is 1.
s32 CColladaFactory::getTechniqueModifierIndex(CColladaDatabase& database, const u8*, const u8* modifiers) {
  if (!modifiers) return 0;
  const res::view view = database.getView();
  const res::array list = view.arrayOf(modifiers + STechniqueModifierBlock::kModifiers,
                                       STechniqueModifierBlock::kEntrySize);
  for (u32 m = 0; m < list.count; ++m) {
    const char* name = view.text(list.at(m, STechniqueModifierBlock::kEntrySize));
    if (name && std::strcmp(name, kLowEnd) == 0) return static_cast<s32>(m);
  }
  return 0;
}

// `out` must point to a constructed STechniqueMap. Every early return leaves it unchanged, so a
// fresh map keeps a count of 0, and the caller then uses the profile's techniques in document
// order.
void CColladaFactory::getTechniqueMap(CColladaDatabase& database, const u8* effect, const u8* modifiers, void* out) {
  auto& map = *static_cast<STechniqueMap*>(out);
  const res::view view = database.getView();
  if (!modifiers || !view.holds(modifiers, SEffectProfile::kDefinitions - SEffectProfile::kModifiers)) return;
  if (res::read32(modifiers + STechniqueModifierBlock::kMapping) == 0) return;
  // Asks the database's factory and not this object, so the choice of modifier belongs to the
  // factory that the document was set up with.
  const s32 modifier = database.getFactory()->getTechniqueModifierIndex(database, effect, modifiers);
  const res::array mapped = view.arrayOf(modifiers + STechniqueModifierBlock::kMappedTechniques,
                                         STechniqueModifierBlock::kEntrySize);
  if (mapped.count == 0) return;
  // The modifier's row of the byte table, all of it in the document.
  const u8* table = view.reference(modifiers + STechniqueModifierBlock::kTable, 1);
  // The table holds one row per modifier with one byte per mapped technique. With 4 mapped
  // techniques, modifier 1 uses bytes 4 to 7. The product is formed in 64 bits so that it cannot
  // wrap at 32.
  const u8* row = table && modifier >= 0 ? table + static_cast<u64>(modifier) * mapped.count : nullptr;
  // The reference above vouched for one byte of the table only; here the whole row is checked.
  if (!row || !view.holds(row, mapped.count)) {
    os::logf(ELL_ERROR, "%s/%s: the technique map of modifier %d does not lie in the document",
             orEmpty(database.getFileName()), effect ? orEmpty(view.text(effect + SEffect::kId)) : "", modifier);
    return;
  }
  // The array comes from the process buffer and stays allocated until the map's release() calls
  // releaseNames.
  auto** names = static_cast<const char**>(core::allocProcessBuffer(mapped.count * sizeof(const char*)));
  TBX_ASSERT(names != nullptr);
  if (!names) return;
  for (u32 t = 0; t < mapped.count; ++t)
    names[t] = orEmpty(view.text(mapped.at(t, STechniqueModifierBlock::kEntrySize)));
  map.Names = names;
  map.ReleaseNames = &releaseNames;
  map.NamesData = nullptr;
  map.Row = row;
  // A count above zero is what makes release() free the names, so it is set only once the map is
  // complete.
  map.Count = mapped.count;
}

// Tries the cheap answers first: the null driver's renderer, the pink wireframe for a missing
// effect, and a renderer already registered under the same name. Only then is one built from the
// document.
CMaterialRendererHandle CColladaFactory::createMaterialRenderer(CColladaDatabase& database,
                                                                video::IVideoDriver* driver, const u8* effect,
                                                                const char* effectName, const char* effectFile,
                                                                CRootSceneNode* root) {
  if (!driver) return nullptr;
  video::CMaterialRendererManager* manager = driver->getMaterialRendererManager();
  if (!manager) return nullptr;
  const u32 type = driver->getDriverType();
  if (type == 0) return nullRenderer(driver, *manager);
  if (!effect) return pinkWireFrame(driver, *manager);
  CColladaFactory* factory = database.getFactory();
  // The name is the sharing key: two effects for which the factory returns the same name end up
  // with one renderer.
  const core::stringc name = factory->getMaterialRendererName(database, effectName, effectFile);
  if (CMaterialRendererHandle shared = manager->getMaterialRenderer(name.c_str())) return shared;

  SEffectSourceList list;
  // The document's own effect goes in first. The order counts, because the first entry supplies
  // the definitions and wins when techniques or defaults share a name.
  list.push_back({database, effect});
  factory->addEffectSources(database, effect, &list);
  CMaterialRendererHandle renderer;
  // This is a bit test. 0x38 covers the bits 0x08, 0x10 and 0x20, so a driver type of 0x10 builds
  // an effect while 0x04 leaves the renderer null.
  if (type & kProgrammableFamily)
    renderer = createProgrammableMaterialRenderer(database, driver, name.c_str(), list, root, factory);
  return renderer;
}

CMaterialHandle CColladaFactory::createMaterial(CColladaDatabase& database, video::IVideoDriver* driver,
                                                const CMaterialRendererHandle& renderer, const u8* material,
                                                CRootSceneNode* root) {
  TBX_ASSERT_MSG(renderer != nullptr, "a material is created of a renderer");
  if (!renderer || !material) return nullptr;
  const res::view view = database.getView();
  if (!view.holds(material, SMaterial::kSize)) return nullptr;
  // The values set below go on top of this new material. A set-param that fails its checks is
  // skipped and does not stop the material from being created.
  CMaterialHandle built = video::CMaterial::allocate(renderer, orEmpty(view.text(material + SMaterial::kId)), 0);
  if (!built) return nullptr;
  const res::array params = view.arrayOf(material + SMaterial::kParameters, SSetParam::kSize);
  for (u32 i = 0; i < params.count; ++i) {
    const u8* param = params.at(i, SSetParam::kSize);
    const char* name = view.text(param + SSetParam::kName);
    const u32 type = res::read32(param + SSetParam::kType);
    // A set-param without a name cannot match a parameter, but it may still select a technique
    // below.
    const u16 index = name ? renderer->getParameterID(name, 0) : video::CMaterialRenderer::INVALID_PARAMETER_ID;
    if (index != video::CMaterialRenderer::INVALID_PARAMETER_ID) {
      // A matching renderer parameter takes precedence. The technique case is reached only when
      // the renderer has no parameter of that name.
      setValue(database, *built, nullptr, index, param + SSetParam::kValue, type, root);
    } else if (type == EDT_TECHNIQUE) {
      // The technique name is the first entry of an array of 8-byte entries; further entries are
      // ignored.
      const res::array value = view.arrayOf(param + SSetParam::kValue, 8);
      const char* technique = value.count ? view.text(value.first) : nullptr;
      const core::SSharedString wanted = core::SSharedString::find(orEmpty(technique));
      // If the name is not found, either as a shared string or in the renderer, the material keeps
      // its current technique.
      const u8 t = wanted.isNull() ? video::CMaterialRenderer::INVALID_TECHNIQUE : renderer->getTechniqueIndex(wanted);
      if (t != video::CMaterialRenderer::INVALID_TECHNIQUE) built->setTechnique(t);
    }
  }
  const u32 control = res::read32(material + SMaterialControl::kOffset);
  // Only values from 0 to 254 set a group, so the cast loses nothing. Anything from 255 up leaves
  // the group as it was.
  if (control < 255) built->setGroup(static_cast<u8>(control));
  // Comes after the parameters and the technique, so the material is committed in its final state.
  // The driver may be null here, and then the step is left out.
  if (driver) driver->forceCommitShader(built);
  built->setOwner(root);
  return built;
}

// Finds one image to represent a material. The material's own set-params are searched first, then
// the defaults of its effect. The first image found is used, and the search does not go on if
// constructing its texture fails.
ITextureHandle CColladaDatabase::constructMaterialImage(video::IVideoDriver* driver, const u8* material) {
  const res::view view = getView();
  if (!driver || !material || !view.holds(material, SMaterial::kSize)) return nullptr;
  // The first element of a sampler value block that references an image.
  auto imageOf = [&](const u8* value, u32 type) -> const u8* {
    // The range test relies on the sampler types lying next to each other in the enum, from
    // EDT_SAMPLER1D to EDT_SAMPLER_RECT.
    if (type < EDT_SAMPLER1D || type > EDT_SAMPLER_RECT || !value || !view.holds(value, SValueBlock::kSize))
      return nullptr;
    const u32 elementSize = getDocumentElementSize(type);
    const res::array elements = view.arrayOf(value, elementSize);
    // As in setValue, a block whose elements do not all lie in the document is ignored as a whole.
    if (elements.count != res::read32(value)) return nullptr;
    for (u32 i = 0; i < elements.count; ++i) {
      const u8* field = elements.at(i, elementSize);
      if (res::readS32(field) == 0) continue;
      const u8* image = view.reference(field, SImage::kSize);
      // A reference to something other than an image entry is passed over without a message, and
      // the next element is tried.
      if (isImageEntry(*this, image)) return image;
    }
    return nullptr;
  };
  const res::array params = view.arrayOf(material + SMaterial::kParameters, SSetParam::kSize);
  for (u32 i = 0; i < params.count; ++i) {
    const u8* param = params.at(i, SSetParam::kSize);
    if (const u8* image = imageOf(param + SSetParam::kValue, res::read32(param + SSetParam::kType)))
      return constructImage(driver, image);
  }
  const u8* effect = view.reference(material + SMaterial::kEffect, SEffect::kSize);
  if (!effect) return nullptr;
  // The temporary source exists only so that tablesOf can be used for a single effect.
  const SEntryTables tables = tablesOf(SEffectSource{*this, effect});
  for (u32 k = 0; k < tables.NewParams.count; ++k) {
    const u8* param = tables.NewParams.at(k, SNewParam::kSize);
    const u8* value = view.reference(param + SNewParam::kDefault, SValueBlock::kSize);
    if (const u8* image = imageOf(value, res::read32(param + SNewParam::kType))) return constructImage(driver, image);
  }
  return nullptr;
}

CMaterialHandle CColladaFactory::createMaterial(CColladaDatabase& database, video::IVideoDriver* driver,
                                                const u8* material, CRootSceneNode* root) {
  if (!material) return nullptr;
  const res::view view = database.getView();
  if (!view.holds(material, SMaterial::kSize)) return nullptr;
  if (root) {
    // Materials are shared by id within one root node. A hit returns at once, before the effect is
    // resolved or the driver is used.
    if (CMaterialHandle cached = root->findMaterial(view.text(material + SMaterial::kId))) return cached;
  }
  // A missing effect record is not an error here. The null is passed on, and
  // createMaterialRenderer decides what to use instead.
  const u8* effect = view.reference(material + SMaterial::kEffect, SEffect::kSize);
  const char* effectName = idOfUrl(view.text(material + SMaterial::kEffectUrl));
  const char* effectFile = view.text(material + SMaterial::kEffectFile);
  const CMaterialRendererHandle renderer = database.getFactory()->createMaterialRenderer(
      database, driver, effect, orEmpty(effectName), effectFile, root);
  if (!renderer) return nullptr;
  // The qualified name calls this class's own version directly, even if a derived factory
  // overrides it, whereas the renderer above is requested through the database's factory.
  return CColladaFactory::createMaterial(database, driver, renderer, material, root);
}

IReferenceCountedPtr CColladaFactory::createLODSelector(CColladaDatabase& database, const u8* controller,
                                                        CRootSceneNode*) {
  if (!controller) return nullptr;
  const res::view view = database.getView();
  const u8* description = view.reference(controller + SController::kData, SLodSelectorRecord::kSize);
  if (!description) return nullptr;
  const u32 kind = res::read32(description + SLodSelectorRecord::kKind);
  // Only kinds 0 (ranges) and 1 (projected areas) are known; any other value gives no selector.
  if (kind > 1) return nullptr;
  const char* kindName = kind == 0 ? "ranges" : "areas";
  const u8* arrays = view.reference(description + SLodSelectorRecord::kArrays, SLodSelectorRecord::kArraysSize);
  // The block holds two array headers of 8 bytes each, thresholds first and hystereses second,
  // both with 4-byte elements. Without the block both arrays are empty.
  const res::array thresholds = arrays ? view.arrayOf(arrays, 4) : res::array();
  const res::array hystereses = arrays ? view.arrayOf(arrays + 8, 4) : res::array();
  const s32 lodCount = res::readS32(description + SLodSelectorRecord::kLodCount);
  const char* file = orEmpty(database.getFileName());
  TBX_ASSERT_MSG(thresholds.count == hystereses.count,
                 "Invalid LOD selector.\nThe %s count (%i) should be equal to the hystereses count (%i).\nFile : "
                 "\"%s\".",
                 kindName, static_cast<int>(thresholds.count), static_cast<int>(hystereses.count), file);
  // A threshold separates two neighbouring levels, so 4 levels need 3 thresholds. The 64-bit
  // signed arithmetic makes a level count of 0 compare as -1 instead of wrapping to a large
  // unsigned number.
  TBX_ASSERT_MSG(static_cast<s64>(thresholds.count) == static_cast<s64>(lodCount) - 1,
                 "Invalid LOD selector.\nThe %s count (%i) should be equal to the lods count (%i) -1.\nFile : \"%s\".",
                 kindName, static_cast<int>(thresholds.count), static_cast<int>(lodCount), file);
  // The selector takes as many hystereses as there are thresholds; missing
  // ones are 0.
  std::vector<f32> ranges(thresholds.count), margins(thresholds.count, 0.0f);
  // Skipped when empty, since memcpy must not be given null pointers even for zero bytes.
  if (thresholds.count) std::memcpy(ranges.data(), thresholds.first, thresholds.count * 4);
  // The smaller count keeps the copy inside both arrays. With 3 thresholds and 2 hystereses, two
  // are copied and the third stays 0; surplus hystereses are dropped.
  const u32 kept = hystereses.count < thresholds.count ? hystereses.count : thresholds.count;
  if (kept) std::memcpy(margins.data(), hystereses.first, kept * 4);
  if (kind == 0) return new scene::CRangeLodSelector(ranges.data(), margins.data(), thresholds.count);
  return new scene::CProjectedAreaLodSelector(ranges.data(), margins.data(), thresholds.count);
}

}  // namespace orvane::collada
