// The attribute dump of a material: its name, renderer, techniques and
// modifiers, and every parameter with its description and values.
#include <cstring>
#include <string>
#include <vector>

#include "orvane/io/CAttributes.h"
#include "orvane/video/CHandleTable.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CMaterialRendererManager.h"
#include "orvane/video/CMatrixPool.h"
#include "orvane/video/CTextureManager.h"
#include "orvane/video/IVideoDriver.h"
#include "orvane/video/shaderParameterNames.h"
#include "parameterAttributes.h"

namespace orvane::video {
namespace {

// A null-terminated literal list over strings that outlive it.
std::vector<const char*> literalsOf(const std::vector<std::string>& names) {
  std::vector<const char*> literals;
  // One extra place is reserved for the closing null, so an empty input still gives a valid list
  // with a single null entry.
  literals.reserve(names.size() + 1);
  for (const std::string& name : names) literals.push_back(name.c_str());
  literals.push_back(nullptr);
  return literals;
}

}  // namespace

// Writes names first, then the technique enums and the group, and last the nested parameter
// groups; the material itself is only read. A null attributes object makes the call do nothing.
// mRenderer must be set, as it is dereferenced right after that test.
void CMaterial::serializeAttributes(io::CAttributes* attributes, const u32* options) const {
  if (!attributes) return;
  const CMaterialRenderer& renderer = *mRenderer;
  const u8 m = renderer.getTechniqueModifierCount();

  attributes->addString("Name", getName(), true);
  attributes->addString("Material Renderer", renderer.getName(), true);
  // The loaded binary COLLADA archives are not part of this engine build: no
  // archive holds the renderer's effect.
  attributes->addString("BDAE File", "", true);

  // A technique index carries the base technique above its low m modifier bits, so base << m picks
  // the variant with all those bits zero to name the base. With m = 2, base 3 takes the name of
  // technique 12.
  std::vector<const char*> baseNames;
  for (u32 base = 0; base < renderer.getBaseTechniqueCount(); ++base)
    baseNames.push_back(renderer.getTechniqueName(static_cast<u8>(base << m)));
  // addEnum gets no length, so the null entry is what ends the list. The same holds for the other
  // two name lists below.
  baseNames.push_back(nullptr);
  attributes->addEnum("BaseTechnique", getBaseTechnique(), baseNames.data(), false);

  // A renderer without modifiers gets no group at all rather than an empty one.
  if (m > 0) {
    attributes->beginGroup("Technique Modifiers");
    for (u8 modifier = 0; modifier < m; ++modifier)
      attributes->addBool(renderer.getTechniqueModifier(modifier).text(), getTechniqueModifier(modifier),
                          false);
    attributes->endGroup();
  }

  std::vector<const char*> techniqueNames;
  // The counter is a u32 although the index is a u8: with 256 techniques a u8 counter would wrap
  // to 0 and the loop would never end.
  for (u32 t = 0; t < renderer.getTechniqueCount(); ++t)
    techniqueNames.push_back(renderer.getTechniqueName(u8(t)));
  techniqueNames.push_back(nullptr);
  attributes->addEnum("Used Technique", getTechnique(), techniqueNames.data(), true);

  const IVideoDriver* driver = renderer.getVideoDriver();
  const CMaterialRendererManager* manager = driver ? driver->getMaterialRendererManager() : nullptr;
  const std::vector<std::string> noGroups;
  // Without a driver or a manager the enum still gets a list, one that holds just the closing
  // null. The entries point into the source strings, which must stay alive until addEnum has
  // returned.
  const std::vector<const char*> groupNames = literalsOf(manager ? manager->getGroupNames() : noGroups);
  attributes->addEnum("Group", mGroup, groupNames.data(), false);

  attributes->beginGroup("Parameters");
  serializeParameterAttributes(attributes, options);
  attributes->endGroup();
}

namespace detail {

// Writes one group per parameter id: four descriptive entries, then one entry per array element.
// It takes a bare value block instead of a material, so it can dump a block of other origin,
// provided the block is laid out by this renderer's parameter definitions.
void writeParameterAttributes(io::CAttributes* attributes, const CMaterialRenderer& renderer, const u8* block,
                              bool showPlaceholders) {
  const IVideoDriver* driver = renderer.getVideoDriver();
  CTextureManager* textureManager = driver ? driver->getTextureManager() : nullptr;

  for (u16 id = 0; id < renderer.getParameterCount(); ++id) {
    const SShaderParameterDef& def = *renderer.getParameterDef(id);
    attributes->beginGroup(renderer.getParameterName(id));
    attributes->addInt("Id", id, true);
    attributes->addEnum("Type", def.Type, getShaderParameterSemanticNames(), true);
    attributes->addEnum("Value Type", def.ValueType, getShaderParameterTypeNames(), true);
    attributes->addInt("Array Size", def.ArraySize, true);

    // Index is the byte offset of the parameter in the block, and its elements lie packed behind
    // it. For three-float vectors at Index 32, element 2 starts at 32 + 2 * 12 = 56.
    const u8* data = block + def.Index;
    const u32 size = getShaderParameterValueTypeSize(def.ValueType);
    for (u32 i = 0; i < def.ArraySize; ++i) {
      // A single value is named "value"; the elements of an array are named "[0]", "[1]" and so
      // on. An ArraySize of 0 leaves the group with its descriptive entries only.
      const std::string name = def.ArraySize == 1 ? std::string("value") : "[" + std::to_string(i) + "]";
      // Points into name, so it is valid for this pass of the loop only.
      const char* n = name.c_str();
      const u8* element = data + size_t(i) * size;
      switch (def.ValueType) {
        case ESPVT_INT: {
          s32 v;
          // Values are copied out with memcpy in each case, since a byte pointer into the block
          // gives no promise of the alignment or type a direct read would need.
          std::memcpy(&v, element, sizeof(v));
          attributes->addInt(n, v, false);
          break;
        }
        case ESPVT_INT2: {
          core::vector2di v;
          std::memcpy(&v, element, sizeof(v));
          attributes->addVector2di(n, v, false);
          break;
        }
        case ESPVT_INT3: {
          core::vector3di v;
          std::memcpy(&v, element, sizeof(v));
          attributes->addVector3di(n, v, false);
          break;
        }
        case ESPVT_INT4: {
          core::vector4di v;
          std::memcpy(&v, element, sizeof(v));
          attributes->addVector4di(n, v, false);
          break;
        }
        case ESPVT_FLOAT: {
          f32 v;
          std::memcpy(&v, element, sizeof(v));
          attributes->addFloat(n, v, false);
          break;
        }
        case ESPVT_FLOAT_VECTOR_2: {
          core::vector2df v;
          std::memcpy(&v, element, sizeof(v));
          attributes->addVector2d(n, v, false);
          break;
        }
        case ESPVT_FLOAT_VECTOR_3: {
          core::vector3df v;
          std::memcpy(&v, element, sizeof(v));
          attributes->addVector3d(n, v, false);
          break;
        }
        case ESPVT_FLOAT_VECTOR_4: {
          core::vector4df v;
          std::memcpy(&v, element, sizeof(v));
          attributes->addVector4d(n, v, false);
          break;
        }
        case ESPVT_FLOAT_MATRIX_2: {
          core::matrix2 v;
          std::memcpy(v.M, element, sizeof(v.M));
          attributes->addMatrix2(n, v, false);
          break;
        }
        case ESPVT_FLOAT_MATRIX_3: {
          core::matrix3 v;
          std::memcpy(v.M, element, sizeof(v.M));
          attributes->addMatrix3(n, v, false);
          break;
        }
        case ESPVT_FLOAT_MATRIX_4: {
          core::matrix4 v;  // the identity for an unset element
          // The slot holds a four-byte pool handle, not the 64 bytes of the matrix. Copying
          // sizeof(v.M) from the element would run into the neighbouring parameters.
          u32 handle;
          std::memcpy(&handle, element, sizeof(handle));
          // Inside this if, block means the pool's floats and hides the value block of the same
          // name.
          if (const f32* block = getMatrixBlock(handle)) std::memcpy(v.M, block, sizeof(v.M));
          attributes->addMatrix(n, v, false);
          break;
        }
        case ESPVT_COLOR: {
          SColor v;
          std::memcpy(&v.color, element, sizeof(v.color));
          attributes->addColor(n, v, false);
          break;
        }
        case ESPVT_COLORF: {
          SColorf v;
          std::memcpy(&v, element, sizeof(v));
          attributes->addColorf(n, v, false);
          break;
        }
        case ESPVT_LIGHT: {
          u32 handle;
          std::memcpy(&handle, element, sizeof(handle));
          attributes->addLight(n, SLightPtr(getLightHandleTable().get(handle)), false);
          break;
        }
        case ESPVT_SAMPLER_1D:
        case ESPVT_SAMPLER_2D:
        case ESPVT_SAMPLER_3D:
        case ESPVT_SAMPLER_CUBE:
        case ESPVT_SAMPLER_RECT: {
          u32 handle;
          std::memcpy(&handle, element, sizeof(handle));
          ITexturePtr texture = getTextureHandleTable().get(handle);
          if (!texture && showPlaceholders && textureManager)
            texture = textureManager->getDefaultTexture(0, def.ValueType - ESPVT_SAMPLER_1D);
          attributes->addTexture(n, texture, false);
          break;
        }
        default:  // the "ubyte" types have no attribute kind
          break;
      }
    }
    attributes->endGroup();
  }
}

}  // namespace detail

// Can be called by itself, in which case the parameter groups are written without the enclosing
// "Parameters" group. Null options mean that no placeholders are shown.
void CMaterial::serializeParameterAttributes(io::CAttributes* attributes, const u32* options) const {
  if (!attributes) return;
  detail::writeParameterAttributes(attributes, *mRenderer, getParameterBlock(),
                                   options && (*options & SERIALIZE_SHOW_PLACEHOLDERS));
}

}  // namespace orvane::video
