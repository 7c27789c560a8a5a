// Writing engine materials as a COLLADA FX document: effects from renderers
// (parameters, shader sources, techniques and passes), materials with the
// values that differ from their renderer's defaults, and images.
#include "orvane/io/colladaMaterialWriter.h"

#include <cstring>

#include "colladaWriteContext.h"
#include "orvane/IDevice.h"
#include "orvane/core/orvaneString.h"
#include "orvane/io/IFileSystem.h"
#include "orvane/os.h"
#include "orvane/video/CGlobalMaterialParameterManager.h"
#include "orvane/video/CHandleTable.h"
#include "orvane/video/CMatrixPool.h"
#include "orvane/video/IVideoDriver.h"
#include "tbx/core/assert.h"
#include "tbx/core/numberFormat.h"

namespace orvane::io {

using video::CMaterialRenderer;
using video::ITexture;
using video::SShaderParameterDef;

// Builds a COLLADA document from a list of materials and saves it. writeColladaMaterials walks the
// list and, for each renderer name it meets first, has CWriter write an effect; then it writes
// each newly named material as overrides on that effect. The shared write context links the two
// steps: writing the effect records its parameter elements and sids, and writing the material
// looks them up by parameter index. The effect must therefore come before its materials, with
// CurrentEffect pointing at its record. Images met on the way are collected in the context and
// linked into their library at the end.
const char* getShaderProfileName(const video::IVideoDriver* driver) {
  // A missing driver counts as type 0, matches no mask and ends in nullptr, which callers must
  // handle.
  const u32 type = driver ? driver->getDriverType() : 0;
  // Each mask groups several driver-type bits under one profile, and the first match wins: 0x040
  // gives "profile_CG", while 0x100 matches nothing.
  if (type & 0x007) return "profile_GLES";
  if (type & 0x038) return "profile_GLES2";
  if (type & 0x0C0) return "profile_CG";
  if (type & 0x200) return "profile_HLSL";
  return nullptr;
}

// Several numbers share a name, for example 7 and 8, so the name cannot be turned back into the
// exact number. Numbers without a case, such as 11, become "constant".
const char* getColladaSemanticName(u8 semantic) {
  switch (semantic) {
    case 1: return "color";
    case 2: return "texture";
    case 3: return "texturematrix";
    case 4: return "textureenvcolor";
    case 5: return "ambientcolor";
    case 6: return "diffusecolor";
    case 7: case 8: return "specularcolor";
    case 9: return "emissioncolor";
    case 10: return "shininess";
    case 12: return "bonematrices";
    case 13: return "weightmask";
    case 16: return "light";
    case 17: return "lightposition";
    case 19: return "lightdirection";
    case 21: return "lightattenuation";
    case 22: return "lightintensity";
    case 23: return "lightambientcolor";
    case 24: return "lightdiffusecolor";
    case 25: case 26: return "lightspecularcolor";
    case 27: return "lightambientcolormultiplied";
    case 28: return "lightdiffusecolormultiplied";
    case 29: case 30: return "lightspecularcolormultiplied";
    case 32: return "lightspotexponent";
    case 33: return "lightspotcutoff";
    case 34: return "lightconeangles";
    case 35: return "lightviewprojectionmatrix";
    case 36: return "lighttype";
    case 37: return "sceneambientlight";
    case 39: return "fogcolor";
    case 40: return "fogdensity";
    case 41: return "fogstartend";
    case 42: return "framebuffercolor";
    case 43: return "framebufferdepth";
    case 47: return "clipplane";
    case 65: return "alpharef";
    default: return "constant";
  }
}

// The result doubles as the element name for values in writeParameter. Types 0 to 3 and 4 to 7
// give the same integer names, and 20 and 21 are written as float4 like 11.
const char* getColladaParameterTypeName(u8 valueType) {
  switch (valueType) {
    case 0: case 4: return "int";
    case 1: case 5: return "int2";
    case 2: case 6: return "int3";
    case 3: case 7: return "int4";
    case 8: return "float";
    case 9: return "float2";
    case 10: return "float3";
    case 11: case 20: case 21: return "float4";
    case 12: return "float2x2";
    case 13: return "float3x3";
    case 14: return "float4x4";
    case 15: return "sampler1D";
    case 16: return "sampler2D";
    case 17: return "sampler3D";
    case 18: return "samplerCUBE";
    case 19: return "samplerRECT";
    case 22: return "light";
    default: return "int";
  }
}

// The number indexes the table directly, so the order of the names is significant. A value of 6 or
// more falls back to "NEAREST".
const char* getColladaFilterName(u32 filter) {
  static const char* const kNames[] = {"NEAREST", "LINEAR", "NEAREST_MIPMAP_NEAREST", "LINEAR_MIPMAP_NEAREST",
                                       "NEAREST_MIPMAP_LINEAR", "LINEAR_MIPMAP_LINEAR"};
  return filter < 6 ? kNames[filter] : "NEAREST";
}

// Table order matters here too: 4 gives "MIRROR", and 5 or more gives "REPEAT".
const char* getColladaWrapName(u32 wrap) {
  static const char* const kNames[] = {"REPEAT", "CLAMP", "CLAMP_TO_EDGE", "CLAMP_TO_BORDER", "MIRROR"};
  return wrap < 5 ? kNames[wrap] : "REPEAT";
}

namespace {

const char* kColladaNamespace = "http://www.collada.org/2005/11/COLLADASchema";

// Used both as the surface type and as the ending of the sampler element name, so 18 yields "CUBE"
// and "samplerCUBE". Type 16 reaches "2D" through the default.
const char* samplerKind(u8 valueType) {
  switch (valueType) {
    case 15: return "1D";
    case 17: return "3D";
    case 18: return "CUBE";
    case 19: return "RECT";
    default: return "2D";
  }
}

// "%g": six significant digits, the shorter of fixed and exponent notation.
std::string formatFloat(f32 value) { return tbx::FormatG(value); }

// Copying the bytes avoids alignment and aliasing trouble in the raw parameter block. T must be
// trivially copyable, and the caller must keep offset plus sizeof(T) inside the block.
template <class T>
T readAt(const u8* block, u32 offset) {
  T value;
  std::memcpy(&value, block + offset, sizeof(T));
  return value;
}

// writeEffect uses this id to declare an include and writePassShaders to refer to it, so both must
// pass the same path, technique and pass. "fx/a.vert" with technique 0 and pass 1 gives
// "fx/a_vertT0P1".
std::string sourceId(const std::string& path, u32 technique, u32 pass) {
  std::string id = path;
  for (char& c : id)
    if (c == '.') c = '_';
  return id + "T" + std::to_string(technique) + "P" + std::to_string(pass);
}

// NewParam declares a parameter with its default inside an effect; SetParam overrides it inside a
// material.
enum class EForm { NewParam, SetParam };

// Emits effects and materials into elements supplied by the caller. Nearly all state lives in the
// context, whose CurrentEffect must be set before either public method is called.
class CWriter {
 public:
  explicit CWriter(SColladaWriteContext& context) : mContext(context) {}

  void writeEffect(const CMaterialRenderer& renderer, TiXmlElement* libraryEffects);
  void writeMaterial(const video::CMaterialPtr& material, TiXmlElement* libraryMaterials);

 private:
  // The block holds either renderer defaults or material values, both laid out by def.Index. The
  // index argument is the parameter's position in the renderer, not a byte offset.
  void writeParameter(const u8* block, const SShaderParameterDef& def, TiXmlElement* parent, EForm form,
                      u16 index);
  void writeSampler(const SShaderParameterDef& def, const ITexture* texture, u8 valueType, TiXmlElement* container,
                    TiXmlElement* parent, EForm form, u16 index);
  std::string writeImage(const ITexture* texture);
  void writePassShaders(const video::SRenderPass& pass, const CMaterialRenderer& renderer, TiXmlElement* passElement,
                        u32 technique, u32 passIndex);
  void writeMaterialParameters(const video::CMaterial& material, TiXmlElement* instanceEffect);
  void writeMaterialExtras(const video::CMaterial& material, TiXmlElement* instanceEffect,
                           TiXmlElement* materialElement);
  // The "sid" the current effect record holds for a parameter; null past its
  // end (a renderer sharing its name with another may have more parameters).
  const std::string* sidAt(u16 index) const {
    const SColladaEffectRecord* record = mContext.CurrentEffect;
    return record && index < record->Sids.size() ? &record->Sids[index] : nullptr;
  }

  // Held by reference, so the context must outlive the writer.
  SColladaWriteContext& mContext;
  // Profile element of the effect being written; writeEffect replaces it for each effect that has
  // a profile.
  TiXmlElement* mProfile = nullptr;
};

// Writes parameters first, then shader includes, technique modifiers and finally the techniques,
// whose binds refer to the parameters recorded in the first step.
void CWriter::writeEffect(const CMaterialRenderer& renderer, TiXmlElement* libraryEffects) {
  TiXmlElement* effect = mContext.addElement(libraryEffects, "effect");
  effect->SetAttribute("id", renderer.getName());
  effect->SetAttribute("name", renderer.getName());
  const video::IVideoDriver* driver = renderer.getVideoDriver();
  const char* profile = getShaderProfileName(driver);
  // Without a profile the effect keeps just its id and name. No sids are recorded, so sidAt finds
  // none and materials using this effect get no setparam for their parameters.
  if (!profile) {
    TBX_ASSERT_MSG(false, "unsupported driver type: %s", driver ? driver->getName() : "");
    return;
  }
  TiXmlElement* holder = effect;
  // The HLSL profile is nested in an extra element; the other profiles are direct children of the
  // effect.
  if (std::strcmp(profile, "profile_HLSL") == 0) holder = mContext.addElement(effect, "extra");
  mProfile = mContext.addElement(holder, profile);

  const u8* defaults = renderer.getDefaultParameterBlock();
  // Parameters must be written from 0 upward without gaps, because writeParameter appends to the
  // record and later lookups use the parameter index as the position.
  for (u16 i = 0; i < renderer.getParameterCount(); ++i)
    writeParameter(defaults, *renderer.getParameterDef(i), mProfile, EForm::NewParam, i);

  for (u8 t = 0; t < renderer.getTechniqueCount(); ++t) {
    for (u8 p = 0; p < renderer.getPassCount(t); ++p) {
      const video::IShader* shader = renderer.getPass(t, p).Shader.get();
      if (!shader) continue;
      const std::string& vertex = shader->getProgramSource(video::ESS_VERTEX).SourcePath;
      const std::string& fragment = shader->getProgramSource(video::ESS_FRAGMENT).SourcePath;
      for (const std::string* path : {&vertex, &fragment}) {
        // When both stages come from one file, a second include would repeat the same sid.
        if (path == &fragment && fragment == vertex) continue;
        TiXmlElement* include = mContext.addElement(mProfile, "include");
        include->SetAttribute("sid", sourceId(*path, t, p).c_str());
        include->SetAttribute("url", path->c_str());
      }
    }
  }

  const u8 modifiers = renderer.getTechniqueModifierCount();
  if (modifiers > 0) {
    TiXmlElement* technique = mContext.addElement(mContext.addElement(mProfile, "extra"), "technique");
    technique->SetAttribute("profile", "Orvane");
    std::string names;
    // Each name gets a leading space, so modifiers A and B give " A B" with a count of 2.
    for (u8 m = 0; m < modifiers; ++m) names += std::string(" ") + renderer.getTechniqueModifier(m).text();
    TiXmlElement* array =
        mContext.addElement(mContext.addElement(technique, "technique_modifiers"), "Name_array", names);
    array->SetAttribute("count", modifiers);
  }

  for (u8 t = 0; t < renderer.getTechniqueCount(); ++t) {
    TiXmlElement* technique = mContext.addElement(mProfile, "technique");
    technique->SetAttribute("sid", renderer.getTechniqueName(t));
    for (u8 p = 0; p < renderer.getPassCount(t); ++p) {
      TiXmlElement* passElement = mContext.addElement(technique, "pass");
      passElement->SetAttribute("sid", ("p" + std::to_string(p)).c_str());
      const video::SRenderPass& pass = renderer.getPass(t, p);
      writePassShaders(pass, renderer, passElement, t, p);
      // Called for passes without a shader as well; writePassShaders returns early for those.
      writePassRenderStates(nullptr, t, p, pass, passElement, mContext);
    }
  }
}

// Writes one value element per array entry. In the NewParam form it first creates the newparam
// with its semantic; in the SetParam form the parent is already the setparam to fill.
void CWriter::writeParameter(const u8* block, const SShaderParameterDef& def, TiXmlElement* parent, EForm form,
                             u16 index) {
  TiXmlElement* container = parent;
  TiXmlElement* newParam = nullptr;
  if (form == EForm::NewParam) {
    newParam = mContext.addElement(parent, "newparam");
    newParam->SetAttribute("sid", def.Name.text());
    mContext.addElement(newParam, "semantic", getColladaSemanticName(def.Type));
    container = newParam;
  }
  if (def.ArraySize > 1) {
    container = mContext.addElement(container, "array");
    container->SetAttribute("length", def.ArraySize);
  }
  const u32 size = video::getShaderParameterValueTypeSize(def.ValueType);
  const char* typeName = getColladaParameterTypeName(def.ValueType);
  // A type of size 0 writes no values. Entries lie back to back: with Index 32 and a 16-byte type,
  // entry 2 is read at 32 + 2 * 16 = 64.
  for (u32 e = 0; e < def.ArraySize && size != 0; ++e) {
    const u32 at = static_cast<u32>(def.Index) + e * size;
    std::string text;
    switch (def.ValueType) {
      case video::ESPVT_UBYTE: text = std::to_string(block[at]); break;
      case video::ESPVT_INT: text = std::to_string(readAt<s32>(block, at)); break;
      case video::ESPVT_INT2:
      case video::ESPVT_INT3:
      case video::ESPVT_INT4:
        // The component count comes from the distance between enum values, so INT2, INT3 and INT4
        // must stay consecutive: INT4 gives 2 + 2 = 4. The float vectors below depend on the same
        // rule.
        for (u32 c = 0; c < 2u + (def.ValueType - video::ESPVT_INT2); ++c)
          text += std::to_string(readAt<s32>(block, at + 4 * c)) + " ";
        break;
      case video::ESPVT_FLOAT: text = formatFloat(readAt<f32>(block, at)); break;
      case video::ESPVT_FLOAT_VECTOR_2:
      case video::ESPVT_FLOAT_VECTOR_3:
        for (u32 c = 0; c < 2u + (def.ValueType - video::ESPVT_FLOAT_VECTOR_2); ++c)
          text += formatFloat(readAt<f32>(block, at + 4 * c)) + " ";
        break;
      case video::ESPVT_FLOAT_VECTOR_4:
        // The decimal point and trailing zeros stay ("%#g").
        for (u32 c = 0; c < 4; ++c) text += tbx::FormatNumber("%#g", readAt<f32>(block, at + 4 * c)) + " ";
        break;
      case video::ESPVT_FLOAT_MATRIX_4: {
        // The parameter block stores a matrix handle rather than the sixteen floats. A handle
        // without a matrix is written as identity.
        const f32* matrix = video::getMatrixBlock(readAt<u32>(block, at));
        static const f32 kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        for (u32 c = 0; c < 16; ++c) text += formatFloat((matrix ? matrix : kIdentity)[c]) + " ";
        break;
      }
      case video::ESPVT_COLOR: {
        const u8* bytes = block + at;
        // Scales bytes to the range 0 to 1, so 51 becomes 0.2.
        for (u32 c = 0; c < 4; ++c) text += (c ? " " : "") + formatFloat(bytes[c] / 255.0f);
        break;
      }
      case video::ESPVT_COLORF:
        for (u32 c = 0; c < 4; ++c) text += (c ? " " : "") + formatFloat(readAt<f32>(block, at + 4 * c));
        break;
      case video::ESPVT_SAMPLER_1D:
      case video::ESPVT_SAMPLER_2D:
      case video::ESPVT_SAMPLER_3D:
      case video::ESPVT_SAMPLER_CUBE:
      case video::ESPVT_SAMPLER_RECT:
        // The block holds a texture handle. writeSampler creates its own elements, so the loop
        // continues past the plain value element below.
        writeSampler(def, video::getTextureHandleTable().get(readAt<u32>(block, at)), def.ValueType, container,
                     parent, form, index);
        continue;
      default:
        // ubyte2 to ubyte4, float2x2, float3x3 and lights have no value element.
        continue;
    }
    mContext.addElement(container, typeName, text);
  }
  // Recorded even when the type wrote no value, since skipping one would shift the index of each
  // later parameter.
  if (form == EForm::NewParam && mContext.CurrentEffect) {
    mContext.CurrentEffect->NewParams.push_back(newParam);
    mContext.CurrentEffect->Sids.push_back(def.Name.text());
  }
}

// A texture parameter takes two linked parts, a surface naming the image and a sampler naming the
// surface. The NewParam form creates both under a new surface name; the SetParam form finds the
// declared name and overrides both.
void CWriter::writeSampler(const SShaderParameterDef& def, const ITexture* texture, u8 valueType,
                           TiXmlElement* container, TiXmlElement* parent, EForm form, u16 index) {
  const std::string kind = samplerKind(valueType);
  const std::string samplerName = "sampler" + kind;
  TiXmlElement* surface = nullptr;
  TiXmlElement* sampler = nullptr;
  if (form == EForm::NewParam) {
    // The counter belongs to the context and carries on from effect to effect, so surface names
    // such as texture0 and texture1 do not repeat within a document.
    const std::string surfaceName = "texture" + std::to_string(mContext.TextureCounter++);
    // The surface goes into the parent as a newparam of its own, beside the one that holds the
    // sampler.
    TiXmlElement* surfaceParam = mContext.addElement(parent, "newparam");
    surfaceParam->SetAttribute("sid", surfaceName.c_str());
    surface = mContext.addElement(surfaceParam, "surface");
    surface->SetAttribute("type", kind.c_str());
    sampler = mContext.addElement(container, samplerName.c_str());
    mContext.addElement(sampler, "source", surfaceName);
  } else {
    // The surface the effect declared for this parameter.
    const SColladaEffectRecord* record = mContext.CurrentEffect;
    TiXmlElement* newParam = record && index < record->NewParams.size() ? record->NewParams[index] : nullptr;
    // The lookup includes the sampler kind, so a declaration of another kind is not matched.
    TiXmlElement* declared = newParam ? newParam->FirstChildElement(samplerName.c_str()) : nullptr;
    TiXmlElement* source = declared ? declared->FirstChildElement("source") : nullptr;
    const char* surfaceName = source ? source->GetText() : nullptr;
    const std::string* sid = sidAt(index);
    if (!surfaceName || !sid) return;
    // For a single sampler the container is the setparam made by writeMaterialParameters, with ref
    // set to the parameter's sid. It is redirected to the surface here, and a second setparam
    // beside it takes over the sid for the sampler.
    container->SetAttribute("ref", surfaceName);
    surface = mContext.addElement(container, "surface");
    TiXmlElement* samplerParam = mContext.addElement(container->Parent(), "setparam");
    samplerParam->SetAttribute("ref", sid->c_str());
    sampler = mContext.addElement(samplerParam, samplerName.c_str());
    mContext.addElement(sampler, "source", surfaceName);
  }
  (void)def;
  // An empty texture slot still leaves the surface and sampler linked, but without image, wrap or
  // filter settings.
  if (!texture) return;
  // Holds the image id returned by writeImage; the file path is stored in the image element
  // itself.
  mContext.addElement(surface, "init_from", writeImage(texture));
  mContext.addElement(sampler, "wrap_s", getColladaWrapName(texture->getWrap(0)));
  mContext.addElement(sampler, "wrap_t", getColladaWrapName(texture->getWrap(1)));
  // The third wrap direction is written just for the kinds addressed with three coordinates.
  if (kind == "3D" || kind == "CUBE") mContext.addElement(sampler, "wrap_r", getColladaWrapName(texture->getWrap(2)));
  mContext.addElement(sampler, "minfilter", getColladaFilterName(texture->getMinFilter()));
  mContext.addElement(sampler, "magfilter", getColladaFilterName(texture->getMagFilter()));
  mContext.addElement(sampler, "mipmap_maxlevel", formatFloat(texture->getMaxLOD()));
  mContext.addElement(sampler, "mipmap_bias", formatFloat(texture->getLODBias()));
}

// Returns the id of the texture's image element, creating the element on first use. New elements
// have no parent yet; they wait in the context until writeColladaMaterials links them into
// library_images.
std::string CWriter::writeImage(const ITexture* texture) {
  // Keyed by texture pointer, so a texture used by many parameters gets a single image element.
  const auto known = mContext.ImageIds.find(texture);
  if (known != mContext.ImageIds.end()) return known->second;
  const std::string id = texture->getName();
  TiXmlElement* image = new TiXmlElement("image");
  image->SetAttribute("id", id.c_str());
  image->SetAttribute("name", id.c_str());
  // A texture with a parent takes the file path from that parent but keeps its own name as id.
  const ITexture* owner = texture->getParent() ? texture->getParent().get() : texture;
  std::string path = owner->getSourcePath();
  // Textures without a source file fall back to their name as the path.
  if (path.empty()) path = owner->getName();
  TBX_ASSERT(!path.empty());
  std::string text;
  if (mContext.AbsoluteImagePaths) {
    const IDevice* device = mContext.Driver ? mContext.Driver->getDevice() : nullptr;
    // Without a device or file system to resolve it, the path is written as it stands.
    text = device && device->getFileSystem() ? device->getFileSystem()->getAbsolutePath(path.c_str()) : path;
  } else {
    // Both separators count, so "a/b\c.png" becomes "c.png".
    const size_t slash = path.find_last_of("/\\");
    text = slash == std::string::npos ? path : path.substr(slash + 1);
  }
  mContext.addElement(image, "init_from", text);
  mContext.Images.push_back(image);
  mContext.ImageIds[texture] = id;
  return id;
}

// Writes one shader element per stage, with its entry point, compiler options and the bindings
// that connect shader symbols to effect or global parameters. A pass without a shader writes
// nothing.
void CWriter::writePassShaders(const video::SRenderPass& pass, const CMaterialRenderer& renderer,
                               TiXmlElement* passElement, u32 technique, u32 passIndex) {
  const video::IShader* shader = pass.Shader.get();
  if (!shader) return;
  // Pairs before this count bind renderer parameters and the rest bind global ones, so a pair's
  // position decides how its value is read.
  const u16 rendererPairs = static_cast<u16>(pass.OrdinaryPairCount + pass.SpecialPairCount);
  const u16 pairCount = pass.getPairCount();
  const video::CGlobalMaterialParameterManager* globals =
      renderer.getVideoDriver() ? renderer.getVideoDriver()->getGlobalMaterialParameterManager() : nullptr;
  for (u8 stage = 0; stage < video::ESS_COUNT; ++stage) {
    const video::SShaderProgramSource& program = shader->getProgramSource(stage);
    TiXmlElement* element = mContext.addElement(passElement, "shader");
    element->SetAttribute("stage", stage == 0 ? "VERTEXPROGRAM" : "FRAGMENTPROGRAM");
    TiXmlElement* name = mContext.addElement(element, "name", program.EntryPoint);
    name->SetAttribute("source", sourceId(program.SourcePath, technique, passIndex).c_str());
    if (!program.CompilerOptions.empty()) {
      TiXmlElement* options = mContext.addElement(element, "compiler_options");
      // CDATA keeps characters such as < and & in the options unescaped. Linking the node hands
      // its ownership to the options element.
      auto* cdata = new TiXmlText(program.CompilerOptions.c_str());
      cdata->SetCDATA(true);
      options->LinkEndChild(cdata);
    }
    for (u16 i = 0; pass.Pairs && i < pairCount; ++i) {
      // The low half names the shader parameter and its stage, the high half what is bound to it:
      // 0x00054003 has entry 0x4003, so parameter index 3, and value 5.
      const u32 pair = pass.Pairs[i];
      const u16 entry = static_cast<u16>(pair & 0xFFFF);
      // The full pair list is scanned once per stage, and this test keeps a pair from being
      // written under the wrong one.
      if ((entry >> video::SRenderPass::STAGE_SHIFT) != stage) continue;
      const video::SShaderParameterDef* parameter =
          shader->getParameter(static_cast<u16>(entry & 0x3FFF), stage, video::ESPS_MAIN);
      if (!parameter) continue;
      const u16 value = static_cast<u16>(pair >> 16);
      if (i < rendererPairs) {
        // Texture parameters of the renderer get no bind element.
        if (video::isTexturePropertyType(parameter->Type)) continue;
        // Here the value is a renderer parameter index, which is also the position of its sid in
        // the effect record.
        const std::string* sid = sidAt(value);
        if (!sid) continue;
        TiXmlElement* bind = mContext.addElement(element, "bind");
        bind->SetAttribute("symbol", parameter->Name.text());
        mContext.addElement(bind, "param")->SetAttribute("ref", sid->c_str());
      } else {
        // The flag bit must be cleared first, as the manager is asked for the bare parameter
        // number. Without a driver there is no manager and the pair is skipped.
        const video::SGlobalParameterDef* global =
            globals ? globals->getParameterDef(static_cast<u16>(value & ~video::SRenderPass::GLOBAL_BINDING)) : nullptr;
        if (!global) continue;
        TiXmlElement* bind = mContext.addElement(element, "bind");
        bind->SetAttribute("symbol", parameter->Name.text());
        TiXmlElement* param = mContext.addElement(bind, "param");
        param->SetAttribute("ref", global->Name.c_str());
        // Marks the ref as the name of a global parameter, not a sid of this effect.
        param->SetAttribute("type", "Global");
      }
    }
  }
}

// Expects a material with a renderer, and CurrentEffect set to that renderer's record. The url is
// "#" plus the renderer name, which is the id writeEffect gave the effect.
void CWriter::writeMaterial(const video::CMaterialPtr& material, TiXmlElement* libraryMaterials) {
  TiXmlElement* element = mContext.addElement(libraryMaterials, "material");
  element->SetAttribute("id", material->getName());
  element->SetAttribute("name", material->getName());
  TiXmlElement* instanceEffect = mContext.addElement(element, "instance_effect");
  instanceEffect->SetAttribute("url", (std::string("#") + material->getMaterialRenderer()->getName()).c_str());
  writeMaterialParameters(*material, instanceEffect);
  writeMaterialExtras(*material, instanceEffect, element);
}

// Writes the parameters that differ from the renderer's defaults; a reader gets the others from
// the effect.
void CWriter::writeMaterialParameters(const video::CMaterial& material, TiXmlElement* instanceEffect) {
  const CMaterialRenderer& renderer = *material.getMaterialRenderer();
  const u8* values = material.getParameterBlock();
  const u8* defaults = renderer.getDefaultParameterBlock();
  for (u16 i = 0; i < renderer.getParameterCount(); ++i) {
    const SShaderParameterDef& def = *renderer.getParameterDef(i);
    const u32 size = video::getShaderParameterValueTypeSize(def.ValueType);
    // Matrices are compared by the block they name, and only the first one.
    const u32 compared = def.ValueType == video::ESPVT_FLOAT_MATRIX_4 ? size : size * def.ArraySize;
    // The comparison is bytewise, so 0.0 and -0.0 count as different. Both blocks share one
    // layout, which makes the same offset valid for each.
    if (compared == 0 || std::memcmp(values + def.Index, defaults + def.Index, compared) == 0) continue;
    // Looked up before the setparam is created, so a parameter without a sid leaves no element
    // behind.
    const std::string* sid = sidAt(i);
    if (!sid) continue;
    TiXmlElement* setParam = mContext.addElement(instanceEffect, "setparam");
    setParam->SetAttribute("ref", sid->c_str());
    writeParameter(values, def, setParam, EForm::SetParam, i);
  }
}

// Stores engine data in extra elements: the selected technique goes under the effect instance, the
// group number under the material.
void CWriter::writeMaterialExtras(const video::CMaterial& material, TiXmlElement* instanceEffect,
                                  TiXmlElement* materialElement) {
  const CMaterialRenderer& renderer = *material.getMaterialRenderer();
  TiXmlElement* technique = mContext.addElement(mContext.addElement(instanceEffect, "extra"), "technique");
  technique->SetAttribute("profile", "Orvane");
  if (const char* profile = getShaderProfileName(renderer.getVideoDriver())) {
    TiXmlElement* setParam = mContext.addElement(technique, "setparam");
    // A renderer named water on a GLES2 driver gives "water-profile_GLES2/CurrentTechnique".
    setParam->SetAttribute("ref",
                           (std::string(renderer.getName()) + "-" + profile + "/CurrentTechnique").c_str());
    const u8 current = material.getTechniqueByte();
    // A technique number past the renderer's count is written as an empty name instead of being
    // used as an index.
    mContext.addElement(setParam, "string",
                        current < renderer.getTechniqueCount() ? renderer.getTechniqueName(current) : "");
  }
  TiXmlElement* groupTechnique = mContext.addElement(mContext.addElement(materialElement, "extra"), "technique");
  groupTechnique->SetAttribute("profile", "Orvane");
  mContext.addElement(groupTechnique, "group", std::to_string(material.getGroup()));
}

}  // namespace

// Appends to materialIndices the position of each written material within library_materials,
// without clearing earlier entries. The indices are already added when saving fails and the result
// is false.
bool writeColladaMaterials(const std::vector<video::CMaterialPtr>& materials, const std::string& fileName,
                           std::vector<u16>& materialIndices, bool absoluteImagePaths) {
  TBX_ASSERT(!materials.empty());
  // The first material must have a renderer, because its driver supplies the device used to
  // resolve image paths for the whole document.
  if (materials.empty() || !materials.front() || !materials.front()->getMaterialRenderer()) {
    os::logWithHint("no materials to write", fileName.c_str(), ELL_ERROR);
    return false;
  }
  SColladaWriteContext context;
  context.Driver = materials.front()->getMaterialRenderer()->getVideoDriver();
  context.AbsoluteImagePaths = absoluteImagePaths;

  TiXmlDocument document;
  document.LinkEndChild(new TiXmlDeclaration("1.0", "utf-8", ""));
  TiXmlElement* root = context.addElement(&document, "COLLADA");
  root->SetAttribute("xmlns", kColladaNamespace);
  root->SetAttribute("version", "1.4.1");
  TiXmlElement* contributor = context.addElement(context.addElement(root, "asset"), "contributor");
  context.addElement(contributor, "author", "Orvane");
  // Creating the three libraries up front fixes their order in the file, although effects are
  // filled before materials and images come last.
  TiXmlElement* libraryImages = context.addElement(root, "library_images");
  TiXmlElement* libraryMaterials = context.addElement(root, "library_materials");
  TiXmlElement* libraryEffects = context.addElement(root, "library_effects");

  CWriter writer(context);
  for (const video::CMaterialPtr& material : materials) {
    const CMaterialRenderer* renderer = material ? material->getMaterialRenderer().get() : nullptr;
    TBX_ASSERT(renderer != nullptr);
    // A material skipped here adds no entry to materialIndices.
    if (!renderer) continue;
    const std::string rendererName = renderer->getName();
    // Must be tested before the next line, because operator[] inserts the record and the name
    // would then always be found.
    const bool newEffect = context.Effects.find(rendererName) == context.Effects.end();
    // Set anew for each material, as the list may switch between renderers. Renderers with equal
    // names share the effect written for the first of them.
    context.CurrentEffect = &context.Effects[rendererName];
    if (newEffect) writer.writeEffect(*renderer, libraryEffects);
    // Materials are told apart by name, so a list of A, B, A is written as two elements and gives
    // the indices 0, 1, 0.
    const auto known = context.MaterialNames.find(material->getName());
    if (known != context.MaterialNames.end()) {
      materialIndices.push_back(known->second);
      continue;
    }
    // The map size before insertion equals the number of materials written so far, which is the
    // new element's position.
    const u16 position = static_cast<u16>(context.MaterialNames.size());
    context.MaterialNames[material->getName()] = position;
    writer.writeMaterial(material, libraryMaterials);
    materialIndices.push_back(position);
  }
  // Done after the loop, when no more images can be added. Linking passes ownership of the
  // elements to the document tree.
  for (TiXmlElement* image : context.Images) libraryImages->LinkEndChild(image);

  if (!document.SaveFile(fileName.c_str())) {
    os::logWithHint("cannot save the COLLADA material document", fileName.c_str(), ELL_ERROR);
    return false;
  }
  return true;
}

}  // namespace orvane::io
