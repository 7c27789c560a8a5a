// The emitter's attribute set: the whole state as a flat, ordered list of
// named attributes, as the effects project keeps it. Repeated names (the
// parameter groups, the texture-coordinate sets, the sounds, the force
// fields) are read by position after their leading attribute.
#include <algorithm>
#include <cstdint>
#include <string>

#include "Orvane/CustomColladaFactory.h"
#include "Orvane/EditorFileSystem.h"
#include "ParticleSystem_CQE/EffectsManagerCQE.h"
#include "ParticlesSystem/EffectAxes.h"
#include "ParticlesSystem/EmitterInstance.h"
#include "Utils/Utils.h"
#include "orvane/collada/CColladaDatabase.h"
#include "orvane/io/CAttributes.h"
#include "orvane/os.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/video/CMaterialRenderer.h"
#include "orvane/video/CMaterialRendererManager.h"
#include "orvane/video/CTextureManager.h"
#include "orvane/video/ITexture.h"
#include "orvane/video/IVideoDriver.h"
#include "orvane/video/SShaderParameterDef.h"

namespace cindel {

namespace emitter_attributes {

// Each of these versions is the first that deserializeAttributes reads with the newer layout. It
// tests the version in use with >=, so an older effect falls to the branch with the former
// attribute names or to a fixed value. Moving a number would send the effects stored in between
// through the wrong branch.
constexpr int32_t kParametersSince = 0x00020009;
constexpr int32_t kCodedRTTSince = 0x0002000B;
constexpr int32_t kAttachedNodeSince = 0x0002000D;
constexpr int32_t kTechniqueIndexSince = 0x0002000F;
constexpr int32_t kInfluencesSince = 0x00020012;
constexpr int32_t kTechniqueNameSince = 0x00020013;
// From this version on a texture-coordinate set takes twelve values instead of six.
// CEmitterInstance::recomputeAnimationUVs tests the manager's version against the same number
// written out, so the two have to change together.
constexpr int32_t kAtlasSince = 0x00020015;

// Compared with a parameter's Type, while kIntValue and kFloatValue are compared with its
// ValueType. Writing and reading both test for a texture first, so the value type of a texture
// parameter is stored but does not decide how its value is handled.
constexpr int kTextureParameter = 2;
constexpr int kIntValue = 4;
constexpr int kFloatValue = 8;
constexpr int kUVValues = 6;
// The position of the closing null in kShapeLiterals, one past "Cylinder", used as the enum value
// when the emitter has no shape.
constexpr int32_t kNoShape = 5;
// A bit of the exchange options. When it is set, the written list ends its force fields with one
// more entry of kind "None", from which reading creates no field.
constexpr uint32_t kTrailingNoneFlag = 0x2;
// Written as the value of a texture parameter that has no texture bound but whose bit is set in
// m_codedRTTParams.
constexpr const char* kRenderTargetTexture = "Post_RTT_0";

// The position of a name is the enum value handed to addEnum, so the order must follow the values
// that getType returns. The null ends the list.
const char* const kShapeLiterals[] = {"Point", "Box", "Sphere", "Disc", "Cylinder", nullptr};
// Indexed by the force field's getType in the same way. "None" holds position 0, which
// createForceFieldOfKind answers with null.
const char* const kFieldLiterals[] = {"None", "Attraction", "Gravity", "Rotation", "Spin", nullptr};
// The first six names belong to the UV set and the six with the AR ending to the animation region.
// Reading finds "UVLeftX" once and takes the rest by offset, so the order here is part of the
// stored format.
const char* const kUVNames[] = {"UVLeftX",   "UVLeftY",   "UVRightX",   "UVRightY",   "UVV3X",   "UVV3Y",
                                "UVLeftXAR", "UVLeftYAR", "UVRightXAR", "UVRightYAR", "UVV3XAR", "UVV3YAR"};

// The part after the last backslash or slash.
std::string FilePart(const std::string& path) {
  // Both separators count, so fx\fire/smoke.tga gives smoke.tga. A path that ends in a separator
  // gives an empty string.
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string RelativeToEditorFiles(const std::string& path) {
  // An empty path stays empty instead of turning into some relative form of the working directory,
  // and without an editor file system the path is used as given.
  CEditorFileSystem* files = GetEditorFileSystem();
  if (path.empty() || files == nullptr) return path;
  return MakeRelativePath(wxString::FromUTF8(files->getWorkingDirectory()), wxString::FromUTF8(path))
      .utf8_string();
}

// An int attribute, or the fallback when the set has none of the name.
int32_t IntOr(const orvane::io::CAttributes& in, const char* name, int32_t fallback) {
  return in.existsAttribute(name) ? in.getAttributeAsInt(name) : fallback;
}

float FloatOr(const orvane::io::CAttributes& in, const char* name, float fallback) {
  return in.existsAttribute(name) ? in.getAttributeAsFloat(name) : fallback;
}

}  // namespace emitter_attributes

// The order of the calls is the format. Reading finds many values by their distance from a leading
// attribute: four attributes for a shader parameter, twelve for a texture-coordinate set, five for
// a sound, and the three that follow "HasTextureAnimation". An attribute inserted into one of
// these groups shifts whatever is read after it, so deserializeAttributes has to change in the
// same step.
void CEmitterInstance::serializeAttributes(orvane::io::CAttributes* out,
                                           const orvane::io::SAttributeExchangeOptions* options) const {
  namespace ea = emitter_attributes;
  orvane::scene::ISceneNode::serializeAttributes(out, options);
  out->addString("BDAE File", ea::FilePart(m_materialFile).c_str());

  // A renderer is found only through m_material, so wherever renderer is not null below,
  // m_material can be used without another test.
  orvane::video::CMaterialRenderer* renderer = m_material ? m_material->getMaterialRenderer().get() : nullptr;
  out->addString("MaterialType", renderer != nullptr ? renderer->getName() : "");
  std::string technique;
  // A technique index outside the renderer's range is written as an empty name. Unless a technique
  // has an empty name itself, reading matches none and takes the first.
  if (renderer != nullptr && m_materialTechnique >= 0 &&
      m_materialTechnique < renderer->getTechniqueCount()) {
    const char* name = renderer->getTechniqueName(static_cast<uint8_t>(m_materialTechnique));
    technique = name != nullptr ? name : "";
  }
  out->addString("MaterialTechnique", technique.c_str());
  // Without a renderer the count is 0 and no parameter group follows.
  const int32_t parameterCount = renderer != nullptr ? renderer->getParameterCount() : 0;
  out->addInt("ParametersCount", parameterCount);
  out->addInt("CodedRTTParams", m_codedRTTParams);
  for (int32_t i = 0; i < parameterCount; ++i) {
    const orvane::video::SShaderParameterDef* def = renderer->getParameterDef(static_cast<uint16_t>(i));
    const auto id = static_cast<uint16_t>(i);
    out->addString("ParameterName", def->Name.text() != nullptr ? def->Name.text() : "");
    out->addInt("ParameterType", def->Type);
    out->addInt("ParameterValueType", def->ValueType);
    // A bound texture wins over the render-target bit. With m_codedRTTParams at 4, parameter 2 has
    // its bit set (4 >> 2 & 1 is 1) and is written as the render target's name if no texture is
    // bound. The test i < 32 comes before the shift because shifting a 32-bit value by 32 or more
    // is undefined.
    if (def->Type == ea::kTextureParameter) {
      orvane::video::ITexture* texture = nullptr;
      m_material->getParameter(id, 0, texture);
      std::string value;
      if (texture != nullptr)
        value = ea::FilePart(texture->getName());
      else if (i < 32 && (static_cast<uint32_t>(m_codedRTTParams) >> i & 1U) != 0)
        value = ea::kRenderTargetTexture;
      out->addString("Value", value.c_str());
    } else if (def->ValueType == ea::kIntValue) {
      int32_t value = 0;
      m_material->getParameter(id, 0, value);
      out->addInt("Value", value);
    } else if (def->ValueType == ea::kFloatValue) {
      float value = 0.0f;
      m_material->getParameter(id, 0, value);
      out->addFloat("Value", value);
    } else {
      // Other value types still write a placeholder, because each parameter must take exactly four
      // attributes for the reader's stride to hold.
      out->addInt("Value", 0);
    }
  }

  out->addEnum("Emitter", m_shape ? m_shape->getType() : ea::kNoShape, ea::kShapeLiterals);
  // Through the shape's own writer: with a plain pointer the call would pick
  // the exchanging object's overload, which writes nothing.
  if (m_shape) m_shape->serializeAttributes(CAttributesPtr(out));
  out->addString("AttachedNode", m_attachedNodeName.c_str());
  out->addBool("GlobalParticles", m_globalParticles);
  out->addVector3d("Direction", m_direction);
  out->addInt("SpeedVariation", static_cast<int32_t>(m_speedVariation));
  out->addInt("MinParticlesPerSecond", static_cast<int32_t>(m_minParticlesPerSecond));
  out->addInt("MaxParticlesPerSecond", static_cast<int32_t>(m_maxParticlesPerSecond));
  out->addInt("SysMinLifeTime", m_sysMinLifeTime);
  out->addInt("SysMaxLifeTime", m_sysMaxLifeTime);
  out->addInt("RestartTimeMin", m_restartTimeMin);
  out->addInt("RestartTimeMax", m_restartTimeMax);
  out->addInt("StartDelay", m_startDelay);
  out->addInt("MaxAngleDegXY", m_maxAngleDegXY);
  out->addInt("MaxAngleDegYZ", m_maxAngleDegYZ);
  out->addInt("MaxAngleDegXZ", m_maxAngleDegXZ);
  out->addBool("GenerateInterpPos", m_generateInterpPos);
  out->addBool("CoronasBehaviour", m_coronasBehaviour);
  out->addInt("ParticlesType", ParticlesType);
  out->addInt("AxisAlignment", m_axisAlignment);
  out->addFloat("ParticleWidth", m_particleWidth);
  out->addFloat("ParticleHeight", m_particleHeight);
  out->addFloat("InitialRotationX", m_initialRotation.X);
  out->addFloat("InitialRotationY", m_initialRotation.Y);
  out->addFloat("InitialRotationZ", m_initialRotation.Z);
  out->addInt("SizeVariation", m_sizeVariation);
  out->addColor("MinStartColor", m_minStartColor);
  out->addColor("MaxStartColor", m_maxStartColor);
  out->addInt("MinLifeTime", static_cast<int32_t>(m_minLifeTime));
  out->addInt("MaxLifeTime", static_cast<int32_t>(m_maxLifeTime));
  out->addInt("InitialRotMin", m_initialRotMin);
  out->addInt("InitialRotMax", m_initialRotMax);
  out->addBool("HasTextureAnimation", m_hasTextureAnimation);
  out->addInt("TextureAnimationHorizontalTiles", m_horizontalTiles);
  out->addInt("TextureAnimationVerticalTiles", m_verticalTiles);
  out->addInt("TextureAnimationLength", m_textureAnimationLength);

  // The count comes from the getter, which clamps it to 1 .. 16, so the loop below stays inside
  // the arrays even if the member holds something else.
  const int32_t sets = getTextureCoordinatesSets();
  out->addInt("TextureCoordinatesSets", sets);
  // Tile counts of 0 act as 1.
  const float columns = static_cast<float>(std::max<int>(m_horizontalTiles, 1));
  const float rows = static_cast<float>(std::max<int>(m_verticalTiles, 1));
  for (int32_t i = 0; i < sets; ++i) {
    // Twelve floats in the order of kUVNames: the UV set in 0 .. 5, the animation region in 6 ..
    // 11.
    float values[2 * ea::kUVValues];
    std::copy_n(m_uvSets[i].values, ea::kUVValues, values);
    std::copy_n(m_animationRegions[i].values, ea::kUVValues, values + ea::kUVValues);
    // An animated emitter stores the first cell of a grid over the whole texture, whatever its UV
    // set holds at the moment. Four columns and two rows give 0, 0.5, 0.25, 0. The third vertex in
    // slots 4 and 5 and the region are written as they are.
    if (m_hasTextureAnimation) {
      values[0] = 0.0f;
      values[1] = 1.0f / rows;
      values[2] = 1.0f / columns;
      values[3] = 0.0f;
    }
    for (int k = 0; k < 2 * ea::kUVValues; ++k) out->addFloat(ea::kUVNames[k], values[k]);
  }
  out->addBool("DirectionalRotation", m_directionalRotation);
  out->addInt("RenderingLayer", getRenderingLayer());
  std::string mesh;
  // Particle types other than 6 write an empty mesh name even when a mesh file is set. The path is
  // made relative to the manager's base folder; without a manager it is written unchanged.
  if (ParticlesType == 6 && !m_meshFile.empty()) {
    CEffectsManagerCQE* manager = CEffectsManagerCQE::GetSingleton();
    mesh = manager == nullptr
               ? m_meshFile
               : MakeRelativePath(manager->GetBaseFolder(), wxString::FromUTF8(m_meshFile)).utf8_string();
  }
  out->addString("MeshFile", mesh.c_str());
  // The count leads the group and five attributes per sound must follow it directly, since the
  // reader computes the place of each sound from the place of "Sounds".
  out->addInt("Sounds", getSoundCount());
  for (const SEmitterSound& sound : m_sounds) {
    out->addString("Sound", sound.name.c_str());
    out->addInt("Radius", sound.radius);
    out->addInt("FadeIn", sound.fadeIn);
    out->addInt("FadeOut", sound.fadeOut);
    out->addBool("Loopable", sound.loopable);
  }

  // The animations, force fields and influences write into this same list through a counted
  // pointer, so their attributes land between the markers added here.
  const CAttributesPtr set(out);
  out->addBool("Animations", true);
  // The marker is written only if the animation exists, and its presence is what tells the reader
  // to create one. It has to stand before the animation's own attributes, because the animation is
  // read from the marker's position.
  if (m_colorAnim) {
    out->addBool("ParticleColorAnim", true);
    m_colorAnim->serializeAttributes(set);
  }
  if (m_sizeAnim) {
    out->addBool("ParticleSizeAnim", true);
    m_sizeAnim->serializeAttributes(set);
    out->addBool("AnchorBottomMiddle", m_anchorBottomMiddle);
  }
  if (m_dirAnim) {
    out->addBool("EmitterDirAnim", true);
    m_dirAnim->serializeAttributes(set);
  }
  // Reading starts its search for fields at this marker. Each field then opens with a "ForceField"
  // attribute naming its kind, followed by what the field itself writes.
  out->addBool("ForceFields", true);
  for (const IForceFieldPtr& field : m_forceFields) {
    out->addEnum("ForceField", field->getType(), ea::kFieldLiterals);
    field->serializeAttributes(set);
  }
  if (options != nullptr && (options->m_flags & ea::kTrailingNoneFlag) != 0)
    out->addEnum("ForceField", 0, ea::kFieldLiterals);
  if (m_csInfluences) m_csInfluences->serializeAttributes(set);
}

// Material and technique come first, then the shape, the attached scene, the plain settings and
// last the parts that depend on them. The timers are drawn after the life and restart times are
// known, and the default influences after m_globalParticles is. A set without an "Emitter"
// attribute stops after the material part.
void CEmitterInstance::deserializeAttributes(orvane::io::CAttributes* in,
                                             const orvane::io::SAttributeExchangeOptions* options) {
  namespace ea = emitter_attributes;
  // The version comes from outside the attribute set, so it has to be the right one for the effect
  // before this call.
  const int32_t version = EffectDataVersion();
  orvane::scene::ISceneNode::deserializeAttributes(in, options);
  setMaterialFile(in->getAttributeAsString("BDAE File"));
  const std::string materialType = in->getAttributeAsString("MaterialType");

  orvane::video::IVideoDriver* driver =
      m_sceneManager != nullptr ? m_sceneManager->getVideoDriver() : nullptr;
  orvane::video::CMaterialRendererManager* renderers =
      driver != nullptr ? driver->getMaterialRendererManager() : nullptr;
  // With a material file the effect is looked up in it by the name stored as "MaterialType";
  // without one the name is searched among the built-in materials. setMaterial is called only for
  // a match, so a file that fails to load does not fall back to a built-in material.
  if (!m_materialFile.empty() && driver != nullptr) {
    orvane::collada::CColladaDatabase database(m_materialFile.c_str());
    if (database.getCollada() == nullptr) {
      orvane::os::logf(orvane::ELL_WARNING, "Error loading file: %s", m_materialFile.c_str());
    } else if (const uint8_t* effect = database.findEffect(materialType.c_str())) {
      const orvane::collada::CMaterialRendererHandle made = database.constructEffect(driver, effect, nullptr);
      if (made) setMaterial(orvane::video::CMaterial::allocate(made, materialType.c_str()));
    }
  } else if (m_materialFile.empty() && renderers != nullptr) {
    // The built-in materials in turn, by the name of the renderer each is made of.
    for (uint8_t i = 0; i <= orvane::video::CMaterialRendererManager::BUILTIN_EFFECT_COUNT; ++i) {
      const orvane::video::CMaterialPtr builtin = renderers->createMaterialInstance(
          driver, static_cast<orvane::video::E_BUILTIN_MATERIAL_RENDERER>(i), 0, nullptr);
      const char* name = builtin ? builtin->getMaterialRenderer()->getName() : nullptr;
      if (name == nullptr || materialType != name) continue;
      setMaterial(builtin);
      break;
    }
  }
  // Fetched after setMaterial, so that techniques and parameters are looked up in the material
  // just loaded.
  orvane::video::CMaterialRenderer* renderer = m_material ? m_material->getMaterialRenderer().get() : nullptr;

  int32_t technique = 0;
  // The newest format has to be tested first, since 0x00020013 passes the test for the index
  // format too. Versions older than both keep technique 0.
  if (version >= ea::kTechniqueNameSince) {
    const std::string name = in->getAttributeAsString("MaterialTechnique");
    // Stands for "no match" until the range check below: with three techniques and an unknown
    // name, 255 >= 3 turns it into 0.
    technique = 255;
    if (renderer != nullptr)
      for (uint8_t t = 0; t < renderer->getTechniqueCount(); ++t) {
        const char* own = renderer->getTechniqueName(t);
        if (own != nullptr && name == own) {
          technique = t;
          break;
        }
      }
  } else if (version >= ea::kTechniqueIndexSince) {
    technique = in->getAttributeAsInt("MaterialTechnique");
  }
  // A negative index selects the first technique too.
  const int32_t techniqueCount = renderer != nullptr ? renderer->getTechniqueCount() : 1;
  // Without a renderer the count is taken as 1, so the result is 0 and the cast to uint8_t loses
  // nothing.
  if (technique < 0 || technique >= techniqueCount) technique = 0;
  setMaterialTechnique(static_cast<uint8_t>(technique));

  orvane::video::CTextureManager* textures = driver != nullptr ? driver->getTextureManager() : nullptr;
  // The texture size matters only for coordinates stored in pixels, further down. It stays 2048 by
  // 2048 if no texture is found; with several textures the last one found decides.
  int32_t textureWidth = 2048;
  int32_t textureHeight = 2048;
  const auto takeSize = [&](const orvane::video::ITexturePtr& texture) {
    if (!texture) return;
    textureWidth = texture->getWidth();
    textureHeight = texture->getHeight();
  };
  if (version >= ea::kParametersSince) {
    const int32_t parameterCount = in->getAttributeAsInt("ParametersCount");
    m_codedRTTParams = version >= ea::kCodedRTTSince ? in->getAttributeAsInt("CodedRTTParams") : 0;
    // Each parameter takes four attributes: name, type, value type and value. The third parameter
    // therefore has its name at the start plus 8 and its value at the start plus 11. The loop does
    // not run if the set has no "ParameterName", whatever the stored count says.
    int32_t at = in->findAttribute("ParameterName");
    for (int32_t i = 0; i < parameterCount && at >= 0; ++i, at += 4) {
      const std::string name = in->getAttributeAsString(at);
      const int32_t type = in->getAttributeAsInt(at + 1);
      const int32_t valueType = in->getAttributeAsInt(at + 2);
      // Parameters are matched by name, so a material whose parameters have moved still gets its
      // values. 0xFFFF marks a name the material lacks, or no material at all; such a value is
      // skipped, but a texture still counts for the size.
      const uint16_t id = m_material ? m_material->getParameterID(name.c_str()) : 0xFFFF;
      if (type == ea::kTextureParameter) {
        const std::string stored = in->getAttributeAsString(at + 3);
        orvane::video::ITexturePtr texture;
        // The path relative to the editor's files is tried first, then the name exactly as stored.
        if (textures != nullptr && !stored.empty()) {
          texture = textures->getTexture(ea::RelativeToEditorFiles(stored));
          if (!texture) texture = textures->getTexture(stored);
        }
        if (id != 0xFFFF) m_material->setParameter(id, 0, texture.get());
        takeSize(texture);
      } else if (valueType == ea::kIntValue) {
        if (id != 0xFFFF) m_material->setParameter(id, 0, in->getAttributeAsInt(at + 3));
      } else if (valueType == ea::kFloatValue) {
        if (id != 0xFFFF) m_material->setParameter(id, 0, in->getAttributeAsFloat(at + 3));
      }
    }
  } else {
    // Effects from before the parameter list carry one texture, which goes to the first parameter
    // the renderer reports for the texture type. Without a renderer it is bound to nothing but
    // still gives its size.
    const std::string name = in->getAttributeAsString("Texture");
    orvane::video::ITexturePtr texture = textures != nullptr ? textures->getTexture(name) : nullptr;
    if (!texture && !name.empty())
      orvane::os::logf(orvane::ELL_ERROR, "Can't find texture \"%s\"", name.c_str());
    const uint16_t id = renderer != nullptr ? renderer->findParameterOfType(ea::kTextureParameter) : 0xFFFF;
    if (id != 0xFFFF) m_material->setParameter(id, 0, texture.get());
    takeSize(texture);
  }

  // Without a shape attribute the rest is left alone: the emitter keeps its former shape,
  // settings, animations and force fields, while the material above has already been applied.
  if (!in->existsAttribute("Emitter")) return;
  m_shape = CreateEmitterShape(in->getAttributeAsEnumeration("Emitter", ea::kShapeLiterals));
  if (m_shape) m_shape->deserializeAttributes(CAttributesPtr(in));

  // The former scene has to go before the name is set, because detachNode clears
  // m_attachedNodeName when a node is attached.
  detachNode();
  m_attachedNodeName =
      version >= ea::kAttachedNodeSince ? in->getAttributeAsString("AttachedNode") : std::string();
  if (!m_attachedNodeName.empty() && m_sceneManager != nullptr) {
    const std::string path = ea::RelativeToEditorFiles(m_attachedNodeName);
    orvane::scene::ISceneNodePtr scene(LoadColladaScene(path.c_str()).get());
    if (scene) setAttachedNode(scene, path);
    // The path is kept even if the scene could not be loaded, so saving the emitter again does not
    // lose the reference.
    m_attachedNodeName = path;
  }

  m_globalParticles = in->getAttributeAsBool("GlobalParticles");
  m_direction = in->getAttributeAsVector3d("Direction");
  // The unsigned settings are stored as int, so values above the int range come back unchanged
  // through the two casts.
  m_speedVariation = static_cast<uint32_t>(in->getAttributeAsInt("SpeedVariation"));
  m_minParticlesPerSecond = static_cast<uint32_t>(in->getAttributeAsInt("MinParticlesPerSecond"));
  m_maxParticlesPerSecond = static_cast<uint32_t>(in->getAttributeAsInt("MaxParticlesPerSecond"));
  m_sysMinLifeTime = in->getAttributeAsInt("SysMinLifeTime");
  m_sysMaxLifeTime = in->getAttributeAsInt("SysMaxLifeTime");
  m_restartTimeMin = in->getAttributeAsInt("RestartTimeMin");
  m_restartTimeMax = in->getAttributeAsInt("RestartTimeMax");
  m_startDelay = in->getAttributeAsInt("StartDelay");
  m_maxAngleDegXY = in->getAttributeAsInt("MaxAngleDegXY");
  m_maxAngleDegYZ = in->getAttributeAsInt("MaxAngleDegYZ");
  m_maxAngleDegXZ = in->getAttributeAsInt("MaxAngleDegXZ");
  m_generateInterpPos = in->getAttributeAsBool("GenerateInterpPos");
  m_coronasBehaviour = in->getAttributeAsBool("CoronasBehaviour");
  // Sets that lack these attributes get type and alignment 1, and further down no initial
  // rotation.
  ParticlesType = ea::IntOr(*in, "ParticlesType", 1);
  m_axisAlignment = ea::IntOr(*in, "AxisAlignment", 1);
  m_particleWidth = in->getAttributeAsFloat("ParticleWidth");
  m_particleHeight = in->getAttributeAsFloat("ParticleHeight");
  m_initialRotation.set(ea::FloatOr(*in, "InitialRotationX", 0.0f),
                        ea::FloatOr(*in, "InitialRotationY", 0.0f),
                        ea::FloatOr(*in, "InitialRotationZ", 0.0f));
  m_sizeVariation = in->getAttributeAsInt("SizeVariation");
  m_minStartColor = in->getAttributeAsColor("MinStartColor");
  m_maxStartColor = in->getAttributeAsColor("MaxStartColor");
  m_minLifeTime = static_cast<uint32_t>(in->getAttributeAsInt("MinLifeTime"));
  m_maxLifeTime = static_cast<uint32_t>(in->getAttributeAsInt("MaxLifeTime"));
  m_initialRotMin = in->getAttributeAsInt("InitialRotMin");
  m_initialRotMax = in->getAttributeAsInt("InitialRotMax");

  // Tile counts and length are read by position after the flag. The cast keeps the low eight bits:
  // a stored 256 becomes 0, which acts as one tile.
  const int32_t animationAt = in->findAttribute("HasTextureAnimation");
  if (animationAt >= 0) {
    m_hasTextureAnimation = in->getAttributeAsBool(animationAt);
    m_horizontalTiles = static_cast<uint8_t>(in->getAttributeAsInt(animationAt + 1));
    m_verticalTiles = static_cast<uint8_t>(in->getAttributeAsInt(animationAt + 2));
    m_textureAnimationLength = in->getAttributeAsInt(animationAt + 3);
  } else {
    // Without the group the emitter is not animated, and one tile each way means that the
    // divisions below change nothing.
    m_hasTextureAnimation = false;
    m_horizontalTiles = 1;
    m_verticalTiles = 1;
    m_textureAnimationLength = 1;
  }

  // The emitter holds 16 sets: a larger count reads the first 16.
  const int32_t sets =
      std::clamp(ea::IntOr(*in, "TextureCoordinatesSets", 1), 1, static_cast<int32_t>(kUVSetCount));
  m_textureCoordinatesSets = sets;
  const int columns = std::max<int>(m_horizontalTiles, 1);
  const int rows = std::max<int>(m_verticalTiles, 1);
  int32_t at = in->findAttribute("UVLeftX");
  if (at >= 0) {
    // Set 2 starts 24 attributes after the first from kAtlasSince on and 12 after it in older
    // sets. Older sets hold no regions, so m_animationRegions keeps what it had.
    const int stride = version >= ea::kAtlasSince ? 2 * ea::kUVValues : ea::kUVValues;
    for (int32_t i = 0; i < sets; ++i, at += stride) {
      float* uv = m_uvSets[i].values;
      for (int k = 0; k < ea::kUVValues; ++k) uv[k] = in->getAttributeAsFloat(at + k);
      // The stored corners give way to the first cell of the grid, the same values that
      // serializeAttributes writes. Slots 4 and 5 keep what was read.
      if (m_hasTextureAnimation) {
        uv[0] = 0.0f;
        uv[1] = 1.0f / static_cast<float>(rows);
        uv[2] = 1.0f / static_cast<float>(columns);
        uv[3] = 0.0f;
      }
      if (version >= ea::kAtlasSince)
        for (int k = 0; k < ea::kUVValues; ++k)
          m_animationRegions[i].values[k] = in->getAttributeAsFloat(at + ea::kUVValues + k);
    }
  } else if ((at = in->findAttribute("EditorUVLeftX")) >= 0) {
    // Texture pixels, turned into fractions of the texture.
    for (int32_t i = 0; i < sets; ++i, at += ea::kUVValues) {
      float pixels[ea::kUVValues];
      for (int k = 0; k < ea::kUVValues; ++k) pixels[k] = in->getAttributeAsFloat(at + k);
      if (m_hasTextureAnimation) {
        pixels[0] = 0.0f;
        // These are integer divisions, so a cell is a whole number of pixels: 2048 / 3 gives 682,
        // and the fraction below becomes 682 / 2048, about 0.333.
        pixels[1] = static_cast<float>(textureHeight / rows);
        pixels[2] = static_cast<float>(textureWidth / columns);
        pixels[3] = 0.0f;
      }
      float* uv = m_uvSets[i].values;
      // Even slots are X values and are divided by the width, odd slots are Y values and are
      // divided by the height. With a width of 2048, pixel 512 becomes 0.25.
      for (int k = 0; k < ea::kUVValues; ++k)
        uv[k] = pixels[k] / static_cast<float>(k % 2 == 0 ? textureWidth : textureHeight);
    }
  }

  m_directionalRotation = in->getAttributeAsBool("DirectionalRotation");
  setRenderingLayer(in->getAttributeAsInt("RenderingLayer"), false);
  setMeshFile(in->getAttributeAsString("MeshFile"));

  const int32_t soundsAt = in->findAttribute("Sounds");
  if (soundsAt > 0) {
    const int32_t count = in->getAttributeAsInt(soundsAt);
    // The number of attributes behind "Sounds". It bounds the loop when the stored count is too
    // large: with 10 attributes left and a count of 1000, reading stops after two sounds.
    const int32_t left = static_cast<int32_t>(in->getAttributeCount()) - soundsAt - 1;
    for (int32_t i = 0; i < count && i * 5 < left; ++i) {
      const int32_t first = soundsAt + 1 + i * 5;
      SEmitterSound sound;
      sound.name = in->getAttributeAsString(first);
      sound.radius = in->getAttributeAsInt(first + 1);
      sound.fadeIn = in->getAttributeAsInt(first + 2);
      sound.fadeOut = in->getAttributeAsInt(first + 3);
      sound.loopable = in->getAttributeAsBool(first + 4);
      m_sounds.push_back(sound);
    }
  } else {
    m_sounds.clear();
  }
  // Has to follow the reading of the life and restart times, because the new waits are drawn from
  // those ranges.
  resetTimers();

  const CAttributesPtr set(in);
  // The create call starts with a fresh animation, so nothing of an earlier one mixes with what is
  // read. The animation gets the position of its marker and finds its own attributes from there.
  if (const int32_t colorAt = in->findAttribute("ParticleColorAnim"); colorAt > 0)
    createColorAnim()->deserializeAttributes(colorAt, set);
  if (const int32_t sizeAt = in->findAttribute("ParticleSizeAnim"); sizeAt > 0) {
    createSizeAnim()->deserializeAttributes(sizeAt, set);
    setAnchorBottomMiddle(in->getAttributeAsBool("AnchorBottomMiddle"));
  }
  if (const int32_t dirAt = in->findAttribute("EmitterDirAnim"); dirAt > 0)
    createDirAnim()->deserializeAttributes(dirAt, set);

  // The fields read below replace the old ones instead of adding to them.
  clearForceFields();
  const int32_t count = static_cast<int32_t>(in->getAttributeCount());
  // Starts at the "ForceFields" marker, or at the beginning of the set if there is none. The step
  // is left out of the loop header because a field that was read decides itself where the scan
  // goes on.
  for (int32_t i = std::max(in->findAttribute("ForceFields"), 0); i < count;) {
    const char* name = in->getAttributeName(i);
    if (name == nullptr || std::string(name) != "ForceField") {
      ++i;
      continue;
    }
    // "None" and kinds outside the list create nothing.
    const IForceFieldPtr field = createForceFieldOfKind(in->getAttributeAsEnumeration(i, ea::kFieldLiterals));
    if (!field) {
      ++i;
      continue;
    }
    // A field never moves the scan backwards.
    i = std::max(field->deserializeAttributes(i + 1, set), i + 1);
    addForceField(field);
  }

  createCSInfluences();
  // Older effects have no influences stored. Each channel then gets one weight by the rule the
  // constructor uses: 0 for global particles, 1 otherwise.
  if (version >= ea::kInfluencesSince) {
    m_csInfluences->deserializeAttributes(set);
  } else {
    const float weight = m_globalParticles ? 0.0f : 1.0f;
    for (int32_t channel = 0; channel < CPSAnim_CSInfluences::CHANNEL_COUNT; ++channel)
      m_csInfluences->setLocalWeight(channel, 0, weight);
  }
  // The last step, so that the linked copies receive the shape, fields and animations just read.
  syncLinkedCopies();
}

}  // namespace cindel
