// The emitter's binary record inside an effect body: written in the newest
// layout, read in the layout of the held data version, every count and
// length checked against the bytes left.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>
#include <utility>

#include "IO/MemoryStream.h"
#include "Orvane/CustomColladaFactory.h"
#include "Orvane/CustomOrvaneFactory.h"
#include "Orvane/EditorFileSystem.h"
#include "ParticlesSystem/EffectAxes.h"
#include "ParticlesSystem/EmitterInstance.h"
#include "Utils/Utils.h"
#include "orvane/collada/CColladaDatabase.h"
#include "orvane/os.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/video/CMaterialRenderer.h"
#include "orvane/video/CMaterialRendererManager.h"
#include "orvane/video/CTextureManager.h"
#include "orvane/video/IVideoDriver.h"
#include "orvane/video/ITexture.h"
#include "orvane/video/SShaderParameterDef.h"

namespace cindel {

namespace {

// Layout versions: the first version whose reader reads the field.
constexpr int32_t kParametersSince = 0x00020009;
// A record older than one of these versions simply lacks the field, so the reader in deserialize
// steps over no bytes for it. Adding a field needs a new version here, a write in serialize and a
// version check at the same place in deserialize.
constexpr int32_t kTextureAnimationSince = 0x0002000A;
constexpr int32_t kUVSetCountSince = 0x0002000C;
constexpr int32_t kAttachedNodeSince = 0x0002000D;
constexpr int32_t kTechniqueIndexSince = 0x0002000F;
constexpr int32_t kSoundsSince = 0x00020010;
constexpr int32_t kInfluencesSince = 0x00020012;
constexpr int32_t kTechniqueNameSince = 0x00020013;
constexpr int32_t kAtlasSince = 0x00020015;

// These three values are stored in the records themselves and compared with the renderer's own
// parameter definitions, so they cannot be renumbered.
constexpr int kTextureParameter = 2;
constexpr int kIntValue = 4;
constexpr int kFloatValue = 8;
// The least bytes of a parameter entry, a sound entry and a field entry.
constexpr int kLeastParameterBytes = 12;
// Three integers and one flag byte make 13 of these bytes, which leaves 4 for the name.
constexpr int kSoundBytes = 17;
constexpr int kLeastFieldBytes = 4;
// Floats in one texture-coordinate set. An animation region has the same count, so a set with its
// region takes 12 floats or 48 bytes.
constexpr int kUVValues = 6;

// Alpha goes in the highest byte and blue in the lowest: alpha 255, red 16, green 32, blue 48
// gives 0xFF102030.
uint32_t PackColor(const orvane::video::SColor& color) {
  return (color.getAlpha() << 24) | (color.getRed() << 16) | (color.getGreen() << 8) | color.getBlue();
}

// The inverse of PackColor; the two must keep the same byte order or stored colours come back with
// swapped channels.
orvane::video::SColor UnpackColor(uint32_t packed) {
  orvane::video::SColor color;
  color.set((packed >> 24) & 0xFF, (packed >> 16) & 0xFF, (packed >> 8) & 0xFF, packed & 0xFF);
  return color;
}

// Stands in for an absent path, so that callers of WriteRecordPath have a string to refer to.
// Being empty, it is written as it is and not made relative to the root.
const std::string kNoRecordPath;

// The path as the record stores it: relative to the root folder when one is
// given, else as it is (written without a copy).
void WriteRecordPath(CMemoryStream& out, const std::string& rootFolder, const std::string& path) {
  // An empty path must skip the conversion, because it means "no file" to the reader. The other
  // branch goes through UTF-8 in both directions, so names outside ASCII keep their characters.
  if (path.empty() || rootFolder.empty())
    out.WriteString(path);
  else
    out.WriteString(MakeRelativePath(wxString::FromUTF8(rootFolder), wxString::FromUTF8(path)).utf8_string());
}

// The next string of a record: in a narrow table the entry itself, else a
// narrowed copy held in `spare`.
const std::string& NextString(CMemoryStream& in, std::string& spare) {
  // The result may refer to `spare`, so it holds only until the next call with the same `spare`; a
  // caller that needs it longer copies it or uses another spare.
  if (in.IsStringTableMode() && !in.IsWide()) return in.ReadString();
  in.ReadString(spare);
  return spare;
}

// Both operands are widened to signed 64 bits first, so a position beyond the size would give a
// negative number and not a huge unsigned one.
int64_t BytesLeft(const CMemoryStream& in) {
  return static_cast<int64_t>(in.GetSize()) - static_cast<int64_t>(in.GetPosition());
}

// A count that must be 0 or more and whose entries of at least `leastBytes`
// each fit in the bytes left.
bool CountFits(const CMemoryStream& in, int32_t count, int leastBytes) {
  // The product is taken in 64 bits, so a large count cannot wrap to a small one. With 17 bytes an
  // entry, 3 entries need 51 bytes and are refused when 50 are left. Entries may still be longer
  // than the minimum, so passing this does not prove that they are complete.
  return count >= 0 && static_cast<int64_t>(count) * leastBytes <= BytesLeft(in);
}

// Fields of fixed size gathered in order and handed to the stream in one
// write, as the stream's own writers would store them.
template <int Capacity>
struct SFieldWriter {
  // Nothing checks the room here: Capacity must be at least the sum of the fields written between
  // construction and WriteTo.
  void Byte(unsigned char value) { bytes[size++] = value; }
  void Bool(bool value) { Byte(value ? 1 : 0); }
  void UInt(uint32_t value) {
    // Lowest byte first, whatever the machine's own order: 0x0002000A becomes 0A 00 02 00.
    // SFixedFields::UInt puts the bytes together in the same order.
    for (int i = 0; i < 4; ++i) bytes[size++] = static_cast<unsigned char>(value >> (8 * i));
  }
  void Int(int32_t value) { UInt(static_cast<uint32_t>(value)); }
  // The bit pattern is stored, not a converted number, so the value comes back exactly.
  void Float(float value) { UInt(std::bit_cast<uint32_t>(value)); }
  void Vector(const orvane::core::vector3df& v) {
    Float(v.X);
    Float(v.Y);
    Float(v.Z);
  }
  void WriteTo(CMemoryStream& out) const {
    // Only the filled part is written; the rest of the array is uninitialised. With no fields, as
    // for zero texture-coordinate sets, the stream is left alone.
    if (size > 0) out.Write(bytes, size);
  }

  unsigned char bytes[Capacity];
  int size = 0;
};

constexpr const char* kEndsEarly = "the record ends early or holds values that are not finite";

// GlobalParticles to InitialRotMax, and the texture-animation fields.
constexpr int kFixedFieldBytes = 112;
// One flag byte, two tile-count bytes and a four-byte length.
constexpr int kTextureAnimationBytes = 7;

// Fields of fixed size from bytes known to be there; a float that is not
// finite reads as 0 and is noted.
struct SFixedFields {
  // The struct keeps no end pointer. The caller must first make sure that the bytes of all fields
  // it will read are there, as deserialize does with Advance.
  explicit SFixedFields(const unsigned char* bytes) : at(bytes) {}

  unsigned char Byte() { return *at++; }
  // A flag is true only when its byte is 1.
  bool Flag() { return Byte() == 1; }
  [[gnu::always_inline]] uint32_t UInt() {
    // Each byte is widened to 32 unsigned bits before its shift, so a top byte of 0x80 or more
    // does not run into the sign bit of an int.
    const uint32_t value = static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) |
                           (static_cast<uint32_t>(at[2]) << 16) | (static_cast<uint32_t>(at[3]) << 24);
    at += 4;
    return value;
  }
  int32_t Int() { return static_cast<int32_t>(UInt()); }
  float Float() {
    float value = 0.0f;
    // The note is gathered with &=, so one bad float stays recorded however many good ones follow,
    // and the caller needs only one test at the end.
    finite &= DecodeFiniteFloats(at, &value, 1);
    at += 4;
    return value;
  }
  orvane::core::vector3df Vector() {
    float xyz[3];
    finite &= DecodeFiniteFloats(at, xyz, 3);
    at += 12;
    return orvane::core::vector3df(xyz[0], xyz[1], xyz[2]);
  }

  const unsigned char* at;
  bool finite = true;
};

// Returns false so that a reader can log the reason and give up in a single return statement.
bool Refuse(const char* what) {
  orvane::os::logf(orvane::ELL_ERROR, "Emitter record: %s", what);
  return false;
}

}  // namespace

// The order of the writes is the format: deserialize reads the same fields in the same order, and
// one field moved or left out shifts everything after it. Absent parts are therefore written as
// empty strings, zero counts or false flags.
void CEmitterInstance::serialize(CMemoryStream& out, const std::string& rootFolder) {
  const SEffectWriteAxes axes = SEffectWriteAxes::Current();
  out.WriteString(std::string(getName()));
  WriteRecordPath(out, rootFolder, m_materialFile);

  // Without a material the renderer is null; the type and technique names are then empty and the
  // parameter count is 0, which keeps the layout intact.
  orvane::video::CMaterialRenderer* renderer = m_material ? m_material->getMaterialRenderer().get() : nullptr;
  out.WriteString(std::string(renderer != nullptr ? renderer->getName() : ""));
  std::string technique;
  // An index beyond the renderer's techniques leaves the name empty. When no technique matches the
  // stored name, the reader falls back to technique 0.
  if (renderer != nullptr && m_materialTechnique < renderer->getTechniqueCount())
    technique = renderer->getTechniqueName(static_cast<uint8_t>(m_materialTechnique));
  out.WriteString(technique);

  const int32_t parameterCount = renderer != nullptr ? renderer->getParameterCount() : 0;
  out.WriteInt(parameterCount);
  out.WriteInt(m_codedRTTParams);
  for (int32_t i = 0; i < parameterCount; ++i) {
    const orvane::video::SShaderParameterDef* def = renderer->getParameterDef(static_cast<uint16_t>(i));
    // The name is the key by which the reader finds the parameter again, so a record survives
    // parameters being reordered in the effect.
    out.WriteString(std::string(def->Name.text() != nullptr ? def->Name.text() : ""));
    out.WriteInt(def->Type);
    out.WriteInt(def->ValueType);
    const auto id = static_cast<uint16_t>(i);
    // The texture test comes first because it decides the shape of the entry: a texture stores a
    // path, anything else stores four bytes.
    if (def->Type == kTextureParameter) {
      orvane::video::ITexture* texture = nullptr;
      m_material->getParameter(id, 0, texture);
      WriteRecordPath(out, rootFolder, texture != nullptr ? texture->getName() : kNoRecordPath);
    } else if (def->ValueType == kIntValue) {
      int32_t value = 0;
      m_material->getParameter(id, 0, value);
      out.WriteInt(value);
    } else if (def->ValueType == kFloatValue) {
      float value = 0.0f;
      m_material->getParameter(id, 0, value);
      out.WriteFloat(value);
    } else {
      // A filler for value types the record does not keep. The reader takes four bytes for these
      // too, so leaving it out would put the next entry out of step.
      out.WriteInt(0);
    }
  }

  // A shapeless emitter is stored with a point.
  const IEmitterShapePtr shape = m_shape ? m_shape : CreateEmitterShape(EST_POINT);
  // The kind goes ahead of the body because the reader has to create the right shape before it can
  // hand over the stream.
  out.WriteInt(shape->getType());
  shape->serialize(out);
  out.WriteString(m_attachedNodeName);
  // The fields of fixed size, GlobalParticles to the set count, then the
  // sets, each gathered and written at once.
  SFieldWriter<kFixedFieldBytes + kTextureAnimationBytes + 4> fields;
  // The fields up to the set count fill the writer exactly: 112 + 7 + 4 = 123 bytes. A field added
  // here needs its size added to the constants as well.
  fields.Bool(m_globalParticles);
  fields.Vector(axes.position(m_direction));
  fields.UInt(m_speedVariation);
  fields.UInt(m_minParticlesPerSecond);
  fields.UInt(m_maxParticlesPerSecond);
  fields.Int(m_sysMinLifeTime);
  fields.Int(m_sysMaxLifeTime);
  fields.Int(m_restartTimeMin);
  fields.Int(m_restartTimeMax);
  fields.Int(m_startDelay);
  // The XY and XZ angles change places with the up axis, while YZ stays in the middle. Reading
  // makes the same choice, so both branches must be changed together.
  if (axes.zUp) {
    fields.Int(m_maxAngleDegXY);
    fields.Int(m_maxAngleDegYZ);
    fields.Int(m_maxAngleDegXZ);
  } else {
    fields.Int(m_maxAngleDegXZ);
    fields.Int(m_maxAngleDegYZ);
    fields.Int(m_maxAngleDegXY);
  }
  fields.Bool(m_generateInterpPos);
  fields.Bool(m_coronasBehaviour);
  // Only the low byte is kept and the reader extends its sign: -1 is stored as 0xFF and comes back
  // as -1. Kinds outside -128..127 would not survive.
  fields.Byte(static_cast<unsigned char>(ParticlesType & 0xFF));
  fields.Int(m_axisAlignment);
  fields.Float(axes.length(m_particleWidth));
  fields.Float(axes.length(m_particleHeight));
  fields.Vector(m_initialRotation);
  fields.Int(m_sizeVariation);
  fields.UInt(PackColor(m_minStartColor));
  fields.UInt(PackColor(m_maxStartColor));
  fields.UInt(m_minLifeTime);
  fields.UInt(m_maxLifeTime);
  fields.Int(m_initialRotMin);
  fields.Int(m_initialRotMax);
  fields.Bool(m_hasTextureAnimation);
  fields.Byte(m_horizontalTiles);
  fields.Byte(m_verticalTiles);
  fields.Int(m_textureAnimationLength);
  const int32_t sets = getTextureCoordinatesSets();
  fields.Int(sets);
  fields.WriteTo(out);

  const float columns = static_cast<float>(std::max<int>(m_horizontalTiles, 1));
  const float rows = static_cast<float>(std::max<int>(m_verticalTiles, 1));
  SFieldWriter<kUVSetCount * 2 * kUVValues * 4> setFields;
  for (int32_t i = 0; i < sets; ++i) {
    // The pointer is to the live sets, not a copy, so with texture animation the lines below
    // change the emitter itself while it is being written.
    float* uv = m_uvSets[i].values;
    if (m_hasTextureAnimation) {
      // The record holds the full texture's first cell beside the regions.
      uv[0] = 0.0f;
      // With 4 columns and 2 rows the first cell is stored as 0, 0.5, 0.25, 0. Rows and columns
      // are at least 1 here, so neither division is by zero.
      uv[1] = 1.0f / rows;
      uv[2] = 1.0f / columns;
      uv[3] = 0.0f;
    }
    for (int k = 0; k < kUVValues; ++k) setFields.Float(uv[k]);
    for (int k = 0; k < kUVValues; ++k) setFields.Float(m_animationRegions[i].values[k]);
  }
  setFields.WriteTo(out);
  // Must follow the loop, which has just replaced the first four values of every written set with
  // the first cell of the texture.
  if (m_hasTextureAnimation && EffectDataVersion() >= kAtlasSince) recomputeAnimationUVs();

  out.WriteBool(m_directionalRotation);
  out.WriteInt(getRenderingLayer());
  // Only particles of kind 6 store their mesh path. Other kinds write an empty string, since the
  // reader expects one in any case.
  WriteRecordPath(out, rootFolder, ParticlesType == 6 ? m_meshFile : kNoRecordPath);
  out.WriteInt(getSoundCount());
  for (const SEmitterSound& sound : m_sounds) {
    out.WriteString(sound.name);
    out.WriteInt(sound.radius);
    out.WriteInt(sound.fadeIn);
    out.WriteInt(sound.fadeOut);
    out.WriteBool(sound.loopable);
  }

  // A flag stands before each optional track, and the reader creates the track only when the flag
  // is set.
  out.WriteBool(m_colorAnim != nullptr);
  if (m_colorAnim) m_colorAnim->serialize(out);
  out.WriteBool(m_sizeAnim != nullptr);
  if (m_sizeAnim) {
    m_sizeAnim->serialize(out);
    // Belongs to the size track: without one the flag is not in the record, and the reader does
    // not look for it.
    out.WriteBool(m_anchorBottomMiddle);
  }
  out.WriteBool(m_dirAnim != nullptr);
  if (m_dirAnim) m_dirAnim->serialize(out);

  out.WriteInt(static_cast<int32_t>(m_forceFields.size()));
  for (const IForceFieldPtr& field : m_forceFields) {
    // As with the shape, the kind comes first so that the reader can create the field before
    // reading its body.
    out.WriteInt(field->getType());
    field->serialize(out);
  }
  if (m_csInfluences) m_csInfluences->serialize(out);
}

// Fields go straight into the members as they are read, so after a false result the emitter holds
// a mixture of new and earlier values. Where an older layout lacks a field, the code gives a
// default or leaves the member as it was.
bool CEmitterInstance::deserialize(CMemoryStream& in, orvane::collada::CColladaFactory* factory) {
  const int32_t version = EffectDataVersion();
  const SEffectReadAxes axes = SEffectReadAxes::Current();
  CEffectBodyReader reader(in);

  std::string spare;
  setName(NextString(in, spare).c_str());
  m_materialFile = NextString(in, spare);
  // The type name has a spare of its own, so reading further strings through `spare` cannot
  // overwrite it.
  std::string spareType;
  const std::string& materialType = NextString(in, spareType);

  orvane::video::IVideoDriver* driver = m_sceneManager != nullptr ? m_sceneManager->getVideoDriver() : nullptr;
  orvane::video::CMaterialRendererManager* renderers =
      driver != nullptr ? driver->getMaterialRendererManager() : nullptr;
  if (!m_materialFile.empty() && driver != nullptr) {
    // The database by the part after the last backslash; the engine keeps
    // effects by id, which is the name the record holds.
    const size_t slash = m_materialFile.find_last_of('\\');
    // A path without a backslash is used whole; "fx\smoke" gives "smoke".
    const std::string file = slash == std::string::npos ? m_materialFile : m_materialFile.substr(slash + 1);
    orvane::collada::CColladaDatabase database(file.c_str(), factory);
    if (database.getCollada() != nullptr) {
      if (const uint8_t* effect = database.findEffect(materialType.c_str())) {
        const orvane::collada::CMaterialRendererHandle made = database.constructEffect(driver, effect, nullptr);
        // The current material is replaced only when the effect was found and built; otherwise the
        // emitter keeps the one it had.
        if (made) m_material = orvane::video::CMaterial::allocate(made, materialType.c_str());
      }
    }
  } else if (renderers != nullptr) {
    // Reached only when the record names no material file: the type is then looked up among the
    // names of the built-in renderers.
    for (uint8_t i = 0; i < orvane::video::CMaterialRendererManager::BUILTIN_EFFECT_COUNT; ++i) {
      const char* builtin = orvane::video::getBuiltinMaterialRendererName(i);
      if (builtin == nullptr || materialType != builtin) continue;
      m_material = renderers->createMaterialInstance(
          driver, static_cast<orvane::video::E_BUILTIN_MATERIAL_RENDERER>(i), 0, nullptr);
      break;
    }
  }
  // Taken from whatever material the emitter holds now, which may be the earlier one when none was
  // made above. The technique and the parameters below are matched against it.
  orvane::video::CMaterialRenderer* renderer = m_material ? m_material->getMaterialRenderer().get() : nullptr;

  int32_t technique = 0;
  if (version >= kTechniqueNameSince) {
    const std::string& name = NextString(in, spare);
    // Marks "no match"; the range check below turns it into technique 0.
    technique = 255;
    if (renderer != nullptr)
      for (uint8_t t = 0; t < renderer->getTechniqueCount(); ++t)
        if (name == renderer->getTechniqueName(t)) {
          technique = t;
          break;
        }
  } else if (version >= kTechniqueIndexSince) {
    technique = in.ReadInt();
  }
  // Without a renderer the count of 1 lets only technique 0 through.
  const int32_t techniqueCount = renderer != nullptr ? renderer->getTechniqueCount() : 1;
  if (technique < 0 || technique >= techniqueCount) technique = 0;
  setMaterialTechnique(static_cast<uint8_t>(technique));

  if (version >= kParametersSince) {
    const int32_t parameterCount = in.ReadInt();
    m_codedRTTParams = in.ReadInt();
    if (!CountFits(in, parameterCount, kLeastParameterBytes)) return Refuse("parameter count past the data");
    for (int32_t i = 0; i < parameterCount; ++i) {
      std::string name;
      in.ReadString(name);
      const int32_t type = in.ReadInt();
      const int32_t valueType = in.ReadInt();
      // 0xFFFF stands for "no such parameter". The entry's value is still read in that case, to
      // stay in step with the data, and then dropped.
      const uint16_t id = m_material ? m_material->getParameterID(name.c_str()) : 0xFFFF;
      if (type == kTextureParameter) {
        std::string path;
        in.ReadString(path);
        // Comes after the path has been read, so skipping the entry leaves the stream at the next
        // one.
        if (id == 0xFFFF || driver == nullptr) continue;
        orvane::video::ITexturePtr texture;
        if (!path.empty() && driver->getTextureManager() != nullptr) {
          const std::string absolute =
              GetEditorFileSystem() != nullptr ? GetEditorFileSystem()->getAbsolutePath(path.c_str()) : path;
          texture = driver->getTextureManager()->getTexture(absolute);
        }
        // An empty path sets a null texture, which also clears a texture left from before.
        m_material->setParameter(id, 0, texture.get());
      } else if (valueType == kFloatValue) {
        const float value = reader.ReadFloat();
        if (id != 0xFFFF) m_material->setParameter(id, 0, value);
      } else {
        const int32_t value = in.ReadInt();
        if (id != 0xFFFF && valueType == kIntValue) m_material->setParameter(id, 0, value);
      }
    }
  } else {
    // The oldest layout has no parameter list, just one texture path, which goes to a texture
    // parameter of the material if there is one.
    std::string texturePath;
    in.ReadString(texturePath);
    const uint16_t id = m_material ? m_material->getMaterialRenderer()->findParameterOfType(kTextureParameter) : 0xFFFF;
    if (id != 0xFFFF && !texturePath.empty())
      m_material->setParameter(id, 0, GetCustomResFactory().GetTexture(texturePath.c_str()).get());
  }

  const int32_t kind = in.ReadInt();
  // Held in a local until the kind is known to be valid, so an unknown kind does not take away the
  // emitter's present shape.
  IEmitterShapePtr shape = CreateEmitterShape(kind);
  if (!shape) return Refuse("shape kind outside 0..4");
  m_shape = std::move(shape);
  if (!m_shape->deserialize(in)) return Refuse("damaged shape");

  // The earlier node and its name go first; a layout without this field then ends up with no
  // attachment, not with a stale one.
  detachNode();
  m_attachedNodeName.clear();
  if (version >= kAttachedNodeSince) in.ReadString(m_attachedNodeName);
  if (!m_attachedNodeName.empty() && m_sceneManager != nullptr) {
    // A separate copy, so the name does not depend on what setAttachedNode does to the member. It
    // is put back below whether or not the scene could be loaded.
    const std::string path = m_attachedNodeName;
    orvane::scene::ISceneNodePtr scene(LoadColladaScene(path.c_str()).get());
    if (scene) setAttachedNode(scene, path);
    m_attachedNodeName = path;
  }

  // From GlobalParticles to the count of texture-coordinate sets the fields
  // have fixed sizes: their bytes are checked once and decoded in place.
  const int fixedBytes = kFixedFieldBytes + (version >= kTextureAnimationSince ? kTextureAnimationBytes : 0) +
                         (version >= kUVSetCountSince ? 4 : 0);
  // 112 bytes in the oldest layout, 119 with texture animation and 123 with the set count as well.
  // The reads below must add up to exactly this for each version.
  const unsigned char* fixed = in.Advance(fixedBytes);
  if (fixed == nullptr) return Refuse(kEndsEarly);
  SFixedFields fields(fixed);
  m_globalParticles = fields.Flag();
  m_direction = axes.position(fields.Vector());
  m_speedVariation = fields.UInt();
  m_minParticlesPerSecond = fields.UInt();
  m_maxParticlesPerSecond = fields.UInt();
  m_sysMinLifeTime = fields.Int();
  m_sysMaxLifeTime = fields.Int();
  m_restartTimeMin = fields.Int();
  m_restartTimeMax = fields.Int();
  m_startDelay = fields.Int();
  if (axes.zUp) {
    m_maxAngleDegXY = fields.Int();
    m_maxAngleDegYZ = fields.Int();
    m_maxAngleDegXZ = fields.Int();
  } else {
    m_maxAngleDegXZ = fields.Int();
    m_maxAngleDegYZ = fields.Int();
    m_maxAngleDegXY = fields.Int();
  }
  m_generateInterpPos = fields.Flag();
  m_coronasBehaviour = fields.Flag();
  ParticlesType = static_cast<int32_t>(static_cast<signed char>(fields.Byte()));
  m_axisAlignment = fields.Int();
  m_particleWidth = axes.length(fields.Float());
  m_particleHeight = axes.length(fields.Float());
  m_initialRotation = fields.Vector();
  m_sizeVariation = fields.Int();
  m_minStartColor = UnpackColor(fields.UInt());
  m_maxStartColor = UnpackColor(fields.UInt());
  m_minLifeTime = fields.UInt();
  m_maxLifeTime = fields.UInt();
  m_initialRotMin = fields.Int();
  m_initialRotMax = fields.Int();
  if (version >= kTextureAnimationSince) {
    // Any byte but 0 counts as true here, unlike Flag, which accepts only 1.
    m_hasTextureAnimation = fields.Byte() != 0;
    m_horizontalTiles = fields.Byte();
    m_verticalTiles = fields.Byte();
    m_textureAnimationLength = fields.Int();
  }
  const int32_t sets = version >= kUVSetCountSince ? fields.Int() : 1;
  // Tested before the sets are read; up to here bad floats have only been replaced by 0 and noted.
  if (!fields.finite) return Refuse(kEndsEarly);

  const int setFloats = (version >= kAtlasSince ? 2 : 1) * kUVValues;
  // The upper bound also protects `decoded` and the member arrays, which have room for kUVSetCount
  // sets. The byte check means that the Advance below asks only for bytes that are there.
  if (sets < 0 || sets > kUVSetCount || !CountFits(in, sets, setFloats * 4))
    return Refuse("texture-coordinate set count outside 0..16 or past the data");
  // A stored count of 0 still leaves the emitter with one set, whose values are then those it
  // already had.
  m_textureCoordinatesSets = std::clamp(sets, 1, kUVSetCount);
  // Tile counts of 0 act as 1.
  const float columns = static_cast<float>(std::max<int>(m_horizontalTiles, 1));
  const float rows = static_cast<float>(std::max<int>(m_verticalTiles, 1));
  // Every set's floats decoded in one pass, then placed.
  float decoded[kUVSetCount * 2 * kUVValues];
  if (const unsigned char* setBytes = in.Advance(sets * setFloats * 4); sets > 0)
    reader.DecodeFloats(setBytes, decoded, sets * setFloats);
  for (int32_t i = 0; i < sets; ++i) {
    const float* stored = decoded + i * setFloats;
    float* uv = m_uvSets[i].values;
    std::copy(stored, stored + kUVValues, uv);
    // Coded RTT parameters override the stored first four values with the full texture. The
    // animation block comes after this one, so its cell wins when both apply.
    if (m_codedRTTParams != 0) {
      uv[0] = 0.0f;
      uv[1] = 1.0f;
      uv[2] = 1.0f;
      uv[3] = 0.0f;
    }
    if (m_hasTextureAnimation) {
      uv[0] = 0.0f;
      uv[1] = 1.0f / rows;
      uv[2] = 1.0f / columns;
      uv[3] = 0.0f;
    }
    if (version >= kAtlasSince) std::copy(stored + kUVValues, stored + 2 * kUVValues, m_animationRegions[i].values);
  }
  if (version >= kAtlasSince && m_hasTextureAnimation) recomputeAnimationUVs();

  m_directionalRotation = reader.ReadFlag();
  setRenderingLayer(in.ReadInt(), false);
  in.ReadString(m_meshFile);

  // Cleared before the version check, so a record from before sounds leaves the emitter with none.
  m_sounds.clear();
  if (version >= kSoundsSince) {
    const int32_t soundCount = in.ReadInt();
    if (!CountFits(in, soundCount, kSoundBytes)) return Refuse("sound count past the data");
    // Reserved only after the count has been checked against the data, so a damaged count cannot
    // ask for a huge block of memory.
    m_sounds.reserve(static_cast<size_t>(soundCount));
    for (int32_t i = 0; i < soundCount; ++i) {
      SEmitterSound& sound = m_sounds.emplace_back();
      sound.name = NextString(in, spare);
      sound.radius = in.ReadInt();
      sound.fadeIn = in.ReadInt();
      sound.fadeOut = in.ReadInt();
      sound.loopable = in.ReadChar() != 0;
    }
  }
  resetTimers();

  // All three tracks go before any flag is read; a false flag then means no track.
  m_colorAnim.reset();
  m_sizeAnim.reset();
  m_dirAnim.reset();
  // The && order matters: the track is created only once its flag has been read as true.
  if (reader.ReadFlag() && !createColorAnim()->deserialize(in)) return Refuse("damaged colour track");
  if (reader.ReadFlag()) {
    if (!createSizeAnim()->deserialize(in)) return Refuse("damaged size track");
    m_anchorBottomMiddle = reader.ReadFlag();
  }
  if (reader.ReadFlag() && !createDirAnim()->deserialize(in)) return Refuse("damaged direction track");

  clearForceFields();
  const int32_t fieldCount = in.ReadInt();
  if (!CountFits(in, fieldCount, kLeastFieldBytes)) return Refuse("force-field count past the data");
  m_forceFields.reserve(static_cast<size_t>(fieldCount));
  for (int32_t i = 0; i < fieldCount; ++i) {
    IForceFieldPtr field = createForceFieldOfKind(in.ReadInt());
    if (!field) return Refuse("force-field kind outside 1..4");
    if (!field->deserialize(in)) return Refuse("damaged force field");
    m_forceFields.push_back(std::move(field));
  }

  if (m_csInfluences)
    m_csInfluences->reset();
  else
    createCSInfluences();
  if (version >= kInfluencesSince) {
    if (!m_csInfluences->deserialize(in)) return Refuse("damaged coordinate-system influences");
  } else {
    // Older records have no influences, so every channel gets one weight from the global flag: 0
    // for global particles, 1 for the others.
    const float weight = m_globalParticles ? 0.0f : 1.0f;
    for (int32_t channel = 0; channel < CPSAnim_CSInfluences::CHANNEL_COUNT; ++channel)
      m_csInfluences->setLocalWeight(channel, 0, weight);
  }
  // Many single reads above are not checked one by one; this catches any that ran past the end,
  // and bad values noted by the reader. The linked copies are brought up to date only after it
  // passes.
  if (in.HasError() || !reader.Ok()) return Refuse(kEndsEarly);
  syncLinkedCopies();
  return true;
}

}  // namespace cindel
