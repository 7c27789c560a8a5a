// The light builder: bake settings and their file, the registry of baked
// lightmaps, and the light-info file that keeps the registry.
#include "LightBuilder/LightBuilder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <vector>

#include "Components/BaseProperty.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/LevelObject.h"
#include "LevelWindow/SnapManager.h"
#include "LightBuilder/BakeMaterialConversion.h"
#include "LightBuilder/BakeMaterialData.h"
#include "LightBuilder/CustomSceneNodeUD.h"
#include "LogManager/LogManager.h"
#include "Orvane/CustomColladaFactory.h"
#include "Orvane/EditorFileSystem.h"
#include "Orvane/MainOrvaneDevice.h"
#include "Solution/Solution.h"
#include "Utils/Utils.h"
#include "commonExtend/LODMeshSceneNodeBuilder.h"
#include "cpputils/CParamHandlers.h"
#include "orvane/core/makeRandomName.h"
#include "orvane/io/CMemoryWriteFile.h"
#include "orvane/io/CXMLWriter.h"
#include "orvane/io/IXMLReader.h"
#include "orvane/scene/CLodMeshSceneNode.h"
#include "orvane/scene/CMeshBuffer.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/scene/IMesh.h"
#include "orvane/video/CMaterialVertexAttributeMap.h"
#include "orvane/video/CTextureManager.h"
#include "orvane/video/CVertexStreams.h"
#include "orvane/video/IVideoDriver.h"
#include "platform/files.h"
#include "tbx/core/assert.h"

using cpputils::CParamMap;

using orvane::core::vector2df;
using orvane::core::vector4df;
using orvane::video::ITexturePtr;
using orvane::video::SColor;

namespace {

CLightBuilder* sLightBuilder = nullptr;

// The setting names, interned once.
struct SSettingKeys {
  FixedString TexelPerWorldUnit{"TexelPerWorldUnit"};
  FixedString LowestLODTexelScale{"LowestLODTexelScale"};
  FixedString LightmapChecker{"LightmapChecker"};
  FixedString LightmapExportDir{"LightmapExportDir"};
  FixedString LightmapExportPattern{"LightmapExportPattern"};
  FixedString LightmapDimension{"LightmapDimension"};
  FixedString LightmapDownscale{"LightmapDownscale"};
  FixedString AODistance{"AODistance"};
  FixedString AOAngle{"AOAngle"};
  FixedString AOContrast{"AOContrast"};
  FixedString AOScale{"AOScale"};
  FixedString AOMinRays{"AOMinRays"};
  FixedString AOMaxRays{"AOMaxRays"};
  FixedString AOAccuracy{"AOAccuracy"};
  FixedString AOSmooth{"AOSmooth"};
  FixedString UseSky{"UseSky"};
  FixedString SkyColor{"SkyColor"};
  FixedString SkyIntensity{"SkyIntensity"};
  FixedString SkyIntensity2{"SkyIntensity2"};
  FixedString UseSkyTexture{"UseSkyTexture"};
  FixedString SkyTexture{"SkyTexture"};
  FixedString SkyTextureFilterWidth{"SkyTextureFilterWidth"};
  FixedString UseAmbient{"UseAmbient"};
  FixedString AmbientColor{"AmbientColor"};
  FixedString AmbientIntensity{"AmbientIntensity"};
  FixedString AmbientIntensity2{"AmbientIntensity2"};
};

const SSettingKeys& Keys() {
  static const SSettingKeys keys;
  return keys;
}

void LogError(const wxString& text) {
  if (CLogManager* log = CLogManager::GetSingleton()) log->LogError(text);
}

void LogMessage(const wxString& text) {
  if (CLogManager* log = CLogManager::GetSingleton()) log->LogMessage(text);
}

void LogWarning(const wxString& text) {
  if (CLogManager* log = CLogManager::GetSingleton()) log->LogWarning(text);
}

// A file's or an object's text as UTF-8, in place of what `narrow` held.
// Characters that an XML file cannot hold (the writer puts U+FFFD in their
// place) and lone surrogates become U+FFFD here already, so that a name
// reads back as it was written.
void NarrowInto(const wchar_t* text, std::string& narrow) {
  // Printable ASCII, the usual name, copied as it is.
  size_t plain = 0;
  while (text[plain] >= 0x20 && text[plain] < 0x7F) ++plain;
  // Written in place: assigning the wide range would build a narrow copy first.
  narrow.resize(plain);
  for (size_t c = 0; c < plain; ++c) narrow[c] = static_cast<char>(text[c]);
  if (text[plain] == 0) return;
  for (const wchar_t* at = text + plain; *at != 0; ++at) {
    auto code = static_cast<uint32_t>(*at);
    const bool forbidden = (code < 0x20 && code != 0x09 && code != 0x0A && code != 0x0D) || code == 0xFFFE ||
                           code == 0xFFFF || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF);
    if (forbidden) code = 0xFFFD;
    if (code < 0x80) {
      narrow += static_cast<char>(code);
    } else if (code < 0x800) {
      narrow += static_cast<char>(0xC0 | (code >> 6));
      narrow += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      narrow += static_cast<char>(0xE0 | (code >> 12));
      narrow += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      narrow += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      narrow += static_cast<char>(0xF0 | (code >> 18));
      narrow += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      narrow += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      narrow += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
}

std::string Narrow(const wchar_t* text) {
  std::string narrow;
  NarrowInto(text, narrow);
  return narrow;
}

// A level object's name as the registry keys it (UTF-8).
std::string ObjectName(const CLevelObject* object) {
  return Narrow(object->GetName().wc_str());
}

}  // namespace

void CollectBakeNodeMeshes(orvane::scene::ISceneNode* node, int first, int last,
                   std::vector<orvane::scene::IMesh*>& meshes) {
  if (node->getType() == orvane::scene::ESNT_LOD_MESH) {
    auto* lod = dynamic_cast<orvane::scene::CLodMeshSceneNode*>(node);
    if (lod == nullptr || !lod->getSelector()) return;
    const int count = static_cast<int>(lod->getSelector()->getLodCount());
    for (int level = first < 0 ? 0 : first; level <= last && level < count; ++level)
      for (const orvane::scene::IMeshPtr& mesh : lod->getLodMeshes(static_cast<orvane::u32>(level)))
        if (mesh) meshes.push_back(mesh.get());
    return;
  }
  if (auto* meshNode = dynamic_cast<orvane::scene::CMeshSceneNode*>(node))
    if (meshNode->getMesh() != nullptr) meshes.push_back(meshNode->getMesh());
}

void CollectBakeMeshNodes(orvane::scene::ISceneNode* root, std::vector<orvane::scene::ISceneNodePtr>& nodes) {
  nodes.clear();
  root->collectNodesOfType(orvane::scene::ESNT_MESH, nodes);
  root->collectNodesOfType(orvane::scene::ESNT_LOD_MESH, nodes);
}

bool IsUnbakedScenePart(const orvane::scene::ISceneNode* node) {
  const orvane::scene::ISceneNode* parent = node->getParent();
  if (parent == nullptr || parent->getName() == nullptr) return false;
  const char* name = parent->getName();
  return NamePrefixMatches(name, "collide_") || NamePrefixMatches(name, "occluder_");
}

namespace {

// Powers of ten a float holds exactly (5^10 < 2^24).
constexpr float kExactPowersOfTen[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};

// A number as "%f" writes it ([-]digits[.digits]) read as std::from_chars
// reads it, when its digits make an integer a float holds exactly and there
// are at most ten decimals: that integer divided by the exact power of ten
// is then the correctly rounded value, one rounding as from_chars's. Null
// for any other text (exponent, longer digits, no digits), which from_chars
// reads instead. The text ends at its terminating zero; a character outside
// ASCII ends a number as any other non-digit does.
const wchar_t* ReadPlainDecimal(const wchar_t* at, float& value) {
  const bool negative = *at == '-';
  const wchar_t* digit = negative ? at + 1 : at;
  constexpr uint32_t kExactLimit = 1u << 24;
  uint32_t whole = 0;
  int decimals = 0;
  const wchar_t* start = digit;
  for (; *digit >= '0' && *digit <= '9'; ++digit) {
    whole = whole * 10 + static_cast<uint32_t>(*digit - '0');
    if (whole > kExactLimit) return nullptr;
  }
  if (digit == start) return nullptr;
  const auto isDigit = [](wchar_t c) { return c >= '0' && c <= '9'; };
  if (*digit == '.' && isDigit(digit[1]) && isDigit(digit[2]) && isDigit(digit[3]) && isDigit(digit[4]) &&
      isDigit(digit[5]) && isDigit(digit[6]) && !isDigit(digit[7])) {
    // Exactly the six decimals "%f" writes, the usual text: the same integer
    // as the loop below makes, summed in two halves side by side. The
    // integer only grows digit by digit, so the whole is within the limit
    // exactly when every step of the loop would have been.
    const auto d = [&](int i) { return static_cast<uint64_t>(digit[i] - '0'); };
    const uint64_t fraction = (d(1) * 100 + d(2) * 10 + d(3)) * 1000 + (d(4) * 100 + d(5) * 10 + d(6));
    const uint64_t all = static_cast<uint64_t>(whole) * 1000000 + fraction;
    if (all > kExactLimit) return nullptr;
    whole = static_cast<uint32_t>(all);
    decimals = 6;
    digit += 7;
  } else if (*digit == '.') {
    for (++digit; *digit >= '0' && *digit <= '9'; ++digit) {
      whole = whole * 10 + static_cast<uint32_t>(*digit - '0');
      if (whole > kExactLimit || ++decimals > 10) return nullptr;
    }
  }
  if (*digit == 'e' || *digit == 'E') return nullptr;
  const float magnitude = static_cast<float>(whole) / kExactPowersOfTen[decimals];
  value = negative ? -magnitude : magnitude;
  return digit;
}

// "(%f, %f, %f, %f)" read as far as it matches, in the C locale, over the
// text up to its first character outside ASCII (which no part of the form
// matches). `text` is scratch space kept between calls, for the numbers
// only std::from_chars reads.
vector4df ParseScaleOffset(const wchar_t* wide, std::string& text) {
  float values[4] = {1.0f, 1.0f, 0.0f, 0.0f};
  if (wide == nullptr) return {values[0], values[1], values[2], values[3]};
  const wchar_t* at = wide;
  const auto skipSpace = [&] {
    while (*at == ' ' || *at == '\t' || *at == '\n' || *at == '\r' || *at == '\f' || *at == '\v') ++at;
  };
  if (*at == '(') {
    ++at;
    for (int i = 0; i < 4; ++i) {
      skipSpace();
      if (*at == '+') ++at;
      float value = 0.0f;
      const wchar_t* next = ReadPlainDecimal(at, value);
      if (next == nullptr) {
        size_t length = 0;
        while (at[length] != 0 && at[length] < 0x80) ++length;
        text.resize(length);
        for (size_t c = 0; c < length; ++c) text[c] = static_cast<char>(at[c]);
        const auto [read, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc()) break;
        next = at + (read - text.data());
      }
      values[i] = value;
      at = next;
      if (i == 3) break;
      if (*at != ',') break;
      ++at;
      skipSpace();
    }
  }
  return {values[0], values[1], values[2], values[3]};
}

// The map's value under the key, made when absent; the key is copied only then.
template <class Map>
typename Map::mapped_type& FindOrAdd(Map& map, std::string_view key) {
  const auto found = map.find(key);
  if (found != map.end()) return found->second;
  return map.emplace(std::string(key), typename Map::mapped_type()).first->second;
}

// The same for a mesh's materials, trying `next` first: names usually come
// in the map's own order (meshes list their materials as the file does), so
// the entry after the previous one is the likely one, and past the last name
// a new one goes at the end without a search.
CLightBuilder::MaterialMap::iterator FindOrAddNext(CLightBuilder::MaterialMap& map,
                                                   CLightBuilder::MaterialMap::iterator next, std::string_view key) {
  if (next != map.end() && next->first == key) return next;
  if (next == map.end() && (map.empty() || std::string_view(std::prev(next)->first) < key)) return map.insert(next, key);
  const auto at = map.lower_bound(key);
  if (at != map.end() && at->first == key) return at;
  return map.insert(at, key);
}

// Whether the reader's text is exactly the name. Inline rather than wcscmp:
// the names are short and compared for every element and attribute.
bool NameIs(const wchar_t* text, const wchar_t* name) {
  while (*name != 0 && *text == *name) {
    ++text;
    ++name;
  }
  return *text == *name;
}

}  // namespace

// What one ApplyLightmaps keeps from object to object: the lightmaps it asked
// the texture manager for, by name (a level's objects share a few atlases),
// and the node and mesh lists it fills for each object.
struct CLightBuilder::SApplyState {
  explicit SApplyState(orvane::video::IVideoDriver* driver)
      : manager(driver != nullptr ? driver->getTextureManager() : nullptr) {}
  // Valid until the next call. The search starts at the last name found:
  // materials side by side mostly share an atlas or take the next one.
  const ITexturePtr& Get(const std::string& name) {
    for (size_t i = 0, at = lastFound; i < recent.size(); ++i, at = at + 1 == recent.size() ? 0 : at + 1)
      if (recent[at].first == name) {
        lastFound = at;
        return recent[at].second;
      }
    ITexturePtr texture = manager != nullptr ? manager->getTexture(name) : ITexturePtr();
    if (recent.size() == kKept) {
      unkept = std::move(texture);
      return unkept;
    }
    // Reserved whole, so that the references handed out stay valid.
    if (recent.empty()) recent.reserve(kKept);
    return recent.emplace_back(name, std::move(texture)).second;
  }
  static constexpr size_t kKept = 16;
  size_t lastFound = 0;
  orvane::video::CTextureManager* manager;
  std::vector<std::pair<std::string, ITexturePtr>> recent;
  ITexturePtr unkept;
  std::vector<orvane::scene::ISceneNodePtr> nodes;
  std::vector<orvane::scene::IMesh*> meshes;
  // One mesh's bake materials with their data.
  std::vector<std::pair<orvane::video::CMaterialPtr, vrel::SMaterialUserData*>> materials;
  // The object's name as the registry keys it.
  std::string name;
};

namespace {

// What a buffer's measured sums depend on besides the node's transformation:
// the index range and the position and lightmap UV streams, each with its
// buffer (by address and size), layout and quantization. All bytes are set,
// so that two keys compare and hash as bytes.
struct SBufferAreaKey {
  struct SStream {
    const orvane::video::IBuffer* buffer;
    orvane::u64 size;
    orvane::u32 offset;
    orvane::u32 stride;
    orvane::u32 valueType;
    orvane::u32 arraySize;
    orvane::u32 quantized;
    float scaleOffset[6];
  };
  const orvane::video::IBuffer* indices;
  orvane::u64 indexBytes;
  orvane::u32 firstIndex;
  orvane::u32 indexCount;
  orvane::u32 vertexCount;
  orvane::u32 uvSet;
  SStream positions;
  SStream uvs;

  std::string_view Bytes() const { return {reinterpret_cast<const char*>(this), sizeof *this}; }
  bool operator==(const SBufferAreaKey& other) const { return Bytes() == other.Bytes(); }
};

struct SBufferAreaKeyHash {
  size_t operator()(const SBufferAreaKey& key) const { return std::hash<std::string_view>()(key.Bytes()); }
};

// A buffer's model-space and lightmap UV area sums, with the buffers they were
// read from held, so that no other buffer takes their address while the sums
// are kept.
struct SSharedAreas {
  double local = 0.0;
  double uv = 0.0;
  std::array<orvane::video::IBufferPtr, 3> held;
};

using CBufferAreaCache = std::unordered_map<SBufferAreaKey, SSharedAreas, SBufferAreaKeyHash>;

}  // namespace

struct CLightBuilder::SMeasurementShare {
  CBufferAreaCache areas;
  // The last bake material SetupObjectMaterials made, held so that its
  // renderer stays the one at its address: the next one of that renderer
  // takes its parameter ids.
  orvane::video::CMaterialPtr lastBakeMaterial;
};

CLightBuilder::CSharedMeasurements::CSharedMeasurements(CLightBuilder* builder)
    : mBuilder(builder != nullptr && !builder->mMeasurementShare ? builder : nullptr) {
  if (mBuilder != nullptr) mBuilder->mMeasurementShare = std::make_unique<SMeasurementShare>();
}

CLightBuilder::CSharedMeasurements::~CSharedMeasurements() {
  if (mBuilder != nullptr) mBuilder->mMeasurementShare.reset();
}

namespace {

std::wstring WideUtf8(const std::string& text) { return wxString::FromUTF8(text).ToStdWstring(); }

}  // namespace

// The "TEX" reader of the settings: until the render device exists textures
// cannot be made and every texture reads as none; then the driver's.
class CLightBuilder::CTextureHandler : public cpputils::IParamHandler {
 public:
  explicit CTextureHandler(orvane::video::IVideoDriver* driver) : mHandler(driver) {}
  void SetDriver(orvane::video::IVideoDriver* driver) { mHandler = cpputils::CParamHandler_TEX(driver); }
  bool canHandle(const std::string& typeName, const std::string& tag) const override {
    return mHandler.canHandle(typeName, tag);
  }
  bool parse(const std::string& text, CParamMap& map, const FixedString& key) override {
    return mHandler.parse(text, map, key);
  }
  std::string format(const CParamMap& map, CParamMap::Handle handle) const override {
    return mHandler.format(map, handle);
  }

 private:
  cpputils::CParamHandler_TEX mHandler;
};

CLightBuilder::CLightBuilder() {
  TBX_ASSERT_MSG(sLightBuilder == nullptr, "0 == Singleton");
  sLightBuilder = this;
  orvane::video::IVideoDriver* driver = Driver();
  mDeviceReady = driver != nullptr;
  if (mDeviceReady) InitLightmapDisplayParameters(driver);
  mTextureHandler = new CTextureHandler(driver);
  mSettings.addHandler(mTextureHandler, true);
  WriteDefaults();
}

CLightBuilder::~CLightBuilder() {
  TBX_ASSERT_MSG(sLightBuilder != nullptr, "Singleton");
  if (sLightBuilder == this) sLightBuilder = nullptr;
}

CLightBuilder* CLightBuilder::GetSingleton() { return sLightBuilder; }

orvane::video::IVideoDriver* CLightBuilder::Driver() const {
  const CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton();
  return device != nullptr ? device->GetVideoDriver() : nullptr;
}

void CLightBuilder::OnDeviceCreated() {
  orvane::video::IVideoDriver* driver = Driver();
  if (mDeviceReady || driver == nullptr) return;
  mDeviceReady = true;
  InitLightmapDisplayParameters(driver);
  mTextureHandler->SetDriver(driver);
  // The file was read before its textures could be made: read it again.
  if (!mSettingsPath.empty() && GetEditorFileSystem()->existFile(SystemFilePath(mSettingsPath).c_str())) {
    if (orvane::io::IReadFilePtr file = GetEditorFileSystem()->createAndOpenFile(SystemFilePath(mSettingsPath).c_str())) {
      cpputils::CParamSetFile read;
      read.addHandler(mTextureHandler, false);
      read.read(file);
      MergeSettings(read);
    }
  }
  TakeCheckerTexture();
}

CParamMap& CLightBuilder::Params() { return mSettings.getParams(cpputils::CParamSetFile::UNGROUPED); }

const CParamMap& CLightBuilder::Params() const {
  return const_cast<CLightBuilder*>(this)->Params();
}

void CLightBuilder::WriteDefaults() {
  const SSettingKeys& k = Keys();
  CParamMap& p = Params();
  p.set(k.TexelPerWorldUnit, 1.0f);
  p.set(k.LowestLODTexelScale, 1.0f);
  p.set(k.LightmapChecker, ITexturePtr());
  p.set(k.LightmapExportDir, orvane::core::stringc("textures"));
  p.set(k.LightmapExportPattern, orvane::core::stringc("g%04d_%d%d_lm.tga"));
  p.set(k.LightmapDimension, orvane::s32(2048));
  p.set(k.LightmapDownscale, 1.0f);
  p.set(k.AODistance, 100.0f);
  p.set(k.AOAngle, 180.0f);
  p.set(k.AOContrast, 1.0f);
  p.set(k.AOScale, 1.0f);
  p.set(k.AOMinRays, orvane::s32(64));
  p.set(k.AOMaxRays, orvane::s32(300));
  p.set(k.AOAccuracy, 1.0f);
  p.set(k.AOSmooth, 1.0f);
  p.set(k.UseSky, orvane::s32(1));
  p.set(k.SkyColor, SColor(255, 255, 255, 255));
  p.set(k.SkyIntensity, 1.0f);
  p.set(k.SkyIntensity2, vector2df(1.0f, 1.0f));
  p.set(k.UseSkyTexture, orvane::s32(0));
  p.set(k.SkyTexture, ITexturePtr());
  p.set(k.SkyTextureFilterWidth, 0.05f);
  p.set(k.UseAmbient, orvane::s32(0));
  p.set(k.AmbientColor, SColor(255, 50, 50, 50));
  p.set(k.AmbientIntensity, 1.0f);
  p.set(k.AmbientIntensity2, vector2df(1.0f, 1.0f));
}

// ---------------------------------------------------------------------------
// Settings accessors

namespace {

float GetFloat(const CParamMap& map, const FixedString& key) { return map.valueOr(key, 0.0f); }
int GetInt(const CParamMap& map, const FixedString& key) { return map.valueOr(key, orvane::s32(0)); }

template <class T>
void ReadIfPresent(const CParamMap& map, const FixedString& key, T& out) {
  if (map.getType(map.find(key)) == cpputils::ParamTypeId<T>::value) map.tryGet(key, out);
}

// An intensity and its (direct, indirect) pair.
void SetIntensity(CParamMap& map, const FixedString& key, const FixedString& pairKey, float intensity, float direct,
                  float indirect) {
  map.set(key, intensity);
  map.set(pairKey, vector2df(direct, indirect));
}

void GetIntensity(const CParamMap& map, const FixedString& key, const FixedString& pairKey, float& intensity,
                  float& direct, float& indirect) {
  ReadIfPresent(map, key, intensity);
  vector2df pair(direct, indirect);
  ReadIfPresent(map, pairKey, pair);
  direct = pair.X;
  indirect = pair.Y;
}

}  // namespace

void CLightBuilder::SetTexelPerWorldUnit(float value) { Params().set(Keys().TexelPerWorldUnit, value); }
float CLightBuilder::GetTexelPerWorldUnit() const { return GetFloat(Params(), Keys().TexelPerWorldUnit); }
void CLightBuilder::SetLowestLODTexelScale(float value) { Params().set(Keys().LowestLODTexelScale, value); }
float CLightBuilder::GetLowestLODTexelScale() const { return GetFloat(Params(), Keys().LowestLODTexelScale); }
void CLightBuilder::SetLightmapDownscale(float value) { Params().set(Keys().LightmapDownscale, value); }
float CLightBuilder::GetLightmapDownscale() const { return GetFloat(Params(), Keys().LightmapDownscale); }
void CLightBuilder::SetLightmapDimension(int value) { Params().set(Keys().LightmapDimension, orvane::s32(value)); }
float CLightBuilder::GetLightmapDimension() const {
  return static_cast<float>(GetInt(Params(), Keys().LightmapDimension));
}
std::string CLightBuilder::GetLightmapExportDir() const {
  return Params().valueOr(Keys().LightmapExportDir, orvane::core::stringc());
}
void CLightBuilder::SetLightmapExportPattern(const std::string& pattern) {
  Params().set(Keys().LightmapExportPattern, orvane::core::stringc(pattern));
}
ITexturePtr CLightBuilder::GetLightmapChecker() const {
  return Params().valueOr(Keys().LightmapChecker, ITexturePtr());
}

void CLightBuilder::SetAOSettings(float distance, float angle, float contrast, float scale, int minRays,
                                  int maxRays, float accuracy, float smooth) {
  const SSettingKeys& k = Keys();
  CParamMap& p = Params();
  p.set(k.AODistance, distance);
  p.set(k.AOAngle, angle);
  p.set(k.AOContrast, contrast);
  p.set(k.AOScale, scale);
  p.set(k.AOMinRays, orvane::s32(minRays));
  p.set(k.AOMaxRays, orvane::s32(maxRays));
  p.set(k.AOAccuracy, accuracy);
  p.set(k.AOSmooth, smooth);
}

void CLightBuilder::GetAOSettings(float& distance, float& angle, float& contrast, float& scale, int& minRays,
                                  int& maxRays, float& accuracy, float& smooth) const {
  const SSettingKeys& k = Keys();
  const CParamMap& p = Params();
  ReadIfPresent(p, k.AODistance, distance);
  ReadIfPresent(p, k.AOAngle, angle);
  ReadIfPresent(p, k.AOContrast, contrast);
  ReadIfPresent(p, k.AOScale, scale);
  ReadIfPresent(p, k.AOMinRays, minRays);
  ReadIfPresent(p, k.AOMaxRays, maxRays);
  ReadIfPresent(p, k.AOAccuracy, accuracy);
  ReadIfPresent(p, k.AOSmooth, smooth);
}

void CLightBuilder::SetUseSky(bool use) { Params().set(Keys().UseSky, orvane::s32(use ? 1 : 0)); }
bool CLightBuilder::GetUseSky() const { return GetInt(Params(), Keys().UseSky) != 0; }
void CLightBuilder::SetSkyColor(SColor colour) { Params().set(Keys().SkyColor, colour); }
SColor CLightBuilder::GetSkyColor() const { return Params().valueOr(Keys().SkyColor, SColor(0)); }
void CLightBuilder::SetSkyIntensity(float intensity, float direct, float indirect) {
  SetIntensity(Params(), Keys().SkyIntensity, Keys().SkyIntensity2, intensity, direct, indirect);
}
void CLightBuilder::GetSkyIntensity(float& intensity, float& direct, float& indirect) const {
  GetIntensity(Params(), Keys().SkyIntensity, Keys().SkyIntensity2, intensity, direct, indirect);
}
void CLightBuilder::SetUseSkyTexture(bool use) { Params().set(Keys().UseSkyTexture, orvane::s32(use ? 1 : 0)); }
bool CLightBuilder::GetUseSkyTexture() const { return GetInt(Params(), Keys().UseSkyTexture) != 0; }
void CLightBuilder::SetSkyTexture(const ITexturePtr& texture) { Params().set(Keys().SkyTexture, texture); }
ITexturePtr CLightBuilder::GetSkyTexture() const { return Params().valueOr(Keys().SkyTexture, ITexturePtr()); }
void CLightBuilder::SetSkyTextureFilterWidth(float width) { Params().set(Keys().SkyTextureFilterWidth, width); }
float CLightBuilder::GetSkyTextureFilterWidth() const { return GetFloat(Params(), Keys().SkyTextureFilterWidth); }

void CLightBuilder::SetUseAmbient(bool use) { Params().set(Keys().UseAmbient, orvane::s32(use ? 1 : 0)); }
bool CLightBuilder::GetUseAmbient() const { return GetInt(Params(), Keys().UseAmbient) != 0; }
void CLightBuilder::SetAmbientColor(SColor colour) { Params().set(Keys().AmbientColor, colour); }
SColor CLightBuilder::GetAmbientColor() const { return Params().valueOr(Keys().AmbientColor, SColor(0)); }
void CLightBuilder::SetAmbientIntensity(float intensity, float direct, float indirect) {
  SetIntensity(Params(), Keys().AmbientIntensity, Keys().AmbientIntensity2, intensity, direct, indirect);
}
void CLightBuilder::GetAmbientIntensity(float& intensity, float& direct, float& indirect) const {
  GetIntensity(Params(), Keys().AmbientIntensity, Keys().AmbientIntensity2, intensity, direct, indirect);
}

// ---------------------------------------------------------------------------
// The settings file

void CLightBuilder::MergeSettings(const cpputils::CParamSetFile& file) {
  for (const auto& [groupName, read] : file.getGroups()) {
    CParamMap& target = mSettings.getParams(groupName);
    for (const auto& [key, handle] : read) {
      const orvane::s32 type = read.getType(handle);
      const orvane::s32 expected = target.getType(target.find(key));
      if (expected < 0 || expected == type) {
        void* slot = target.setSlot(key, type);
        if (slot != nullptr) cpputils::copyParamValue(type, read.getValuePtr(handle), slot);
        continue;
      }
      const wxString name = wxString::FromUTF8(key.GetString());
      if (expected == cpputils::EPT_FLOAT && type == cpputils::EPT_INT) {
        target.set(key, static_cast<float>(*read.getValue<cpputils::EPT_INT>(handle)));
        LogWarning("Light builder setting " + name + " is an int in " + mSettingsPath + ": read as a float.");
      } else if (expected == cpputils::EPT_INT && type == cpputils::EPT_FLOAT) {
        target.set(key, static_cast<orvane::s32>(*read.getValue<cpputils::EPT_FLOAT>(handle)));
        LogWarning("Light builder setting " + name + " is a float in " + mSettingsPath + ": read as an int.");
      } else {
        LogWarning("Light builder setting " + name + " has the wrong type in " + mSettingsPath +
                   ": the current value is kept.");
      }
    }
  }
}

void CLightBuilder::TakeCheckerTexture() {
  const ITexturePtr checker = GetLightmapChecker();
  SetCheckerTexture(Driver(), checker);
  // A texture without texels keeps the previous count: it divides later.
  if (checker && checker->getWidth() > 0 && checker->getHeight() > 0)
    mCheckerTexels = static_cast<float>(checker->getWidth()) * static_cast<float>(checker->getHeight());
}

void CLightBuilder::LoadSettings(const wxString& path) {
  mSettingsPath = path;
  // A file that is not there is not opened, which would log an error. It is
  // looked for as the open below looks for it.
  const bool exists = GetEditorFileSystem()->existFile(SystemFilePath(path).c_str());
  const orvane::io::IReadFilePtr file =
      exists ? GetEditorFileSystem()->createAndOpenFile(SystemFilePath(path).c_str()) : nullptr;
  if (!exists) {
    // The first use of the editor, or of a level: nothing has been saved yet.
    LogMessage("Load " + path + ": there is no such file yet, using default values.");
  } else if (!file) {
    LogError("Load " + path + " failed, using default values.");
  } else {
    cpputils::CParamSetFile read;
    read.addHandler(mTextureHandler, false);
    read.read(file);
    MergeSettings(read);
  }
  TakeCheckerTexture();
  // Every node scaled since the last rescale used these inputs already.
  if (mScalesFrom != AreaScaleInputs()) UpdateSceneLightmapScales();
}

bool CLightBuilder::SaveSettings() { return SaveSettings(mSettingsPath); }

bool CLightBuilder::SaveSettings(const wxString& path) {
  const orvane::io::CMemoryWriteFilePtr buffer = new orvane::io::CMemoryWriteFile();
  mSettings.save(buffer);
  const std::string target = SystemFilePath(path);
  if (target.empty() || !platform::files::ReplaceFile(target, buffer->getData(), buffer->getSize())) {
    LogError("Save " + path + " failed: the light builder settings could not be written.");
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// The registry

CLightBuilder::MaterialMap::iterator CLightBuilder::MaterialMap::lower_bound(std::string_view name) {
  return std::lower_bound(mEntries.begin(), mEntries.end(), name,
                          [](const value_type& entry, std::string_view key) { return entry.first < key; });
}

CLightBuilder::MaterialMap::iterator CLightBuilder::MaterialMap::find(std::string_view name) {
  const iterator at = lower_bound(name);
  return at != end() && at->first == name ? at : end();
}

CLightBuilder::MaterialMap::const_iterator CLightBuilder::MaterialMap::find(std::string_view name) const {
  return const_cast<MaterialMap*>(this)->find(name);
}

const CLightBuilder::SMaterialLightmap& CLightBuilder::MaterialMap::at(std::string_view name) const {
  const const_iterator found = find(name);
  if (found == end()) throw std::out_of_range("no lightmap recorded for material " + std::string(name));
  return found->second;
}

CLightBuilder::MaterialMap::iterator CLightBuilder::MaterialMap::insert(const_iterator at, std::string_view name) {
  return mEntries.emplace(at, std::string(name), SMaterialLightmap());
}

void CLightBuilder::MaterialMap::merge(std::vector<value_type>& entries) {
  const auto notBelow = [](const value_type& a, const value_type& b) { return !(a.first < b.first); };
  if (mEntries.empty() && std::adjacent_find(entries.begin(), entries.end(), notBelow) == entries.end()) {
    // The usual case, a mesh read whole and in order: the entries' array is
    // taken over as it is, and the caller's gets room for as many again
    // (the next mesh has much the same list): one allocation, no moves.
    mEntries.swap(entries);
    entries.reserve(mEntries.size());
  } else {
    mEntries.insert(mEntries.end(), std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end()));
    std::stable_sort(mEntries.begin(), mEntries.end(),
                     [](const value_type& a, const value_type& b) { return a.first < b.first; });
    // Of each run of one name the last, which came last, is kept.
    iterator kept = mEntries.begin();
    for (iterator run = mEntries.begin(); run != mEntries.end();) {
      iterator last = run;
      while (std::next(last) != mEntries.end() && std::next(last)->first == run->first) ++last;
      if (kept != last) *kept = std::move(*last);
      ++kept;
      run = std::next(last);
    }
    mEntries.erase(kept, mEntries.end());
  }
  entries.clear();
}

void CLightBuilder::RecordBakedObject(CLevelObject* object, int firstLevel, int lastLevel) {
  if (object == nullptr || object->GetTemplate() == nullptr || !object->GetTemplate()->IsBeastObject()) return;
  orvane::scene::ISceneNode* root = object->GetSceneNode();
  if (root == nullptr) return;
  SObjectRecord& record = Record(ObjectName(object));
  std::vector<orvane::scene::ISceneNodePtr> nodes;
  CollectBakeMeshNodes(root, nodes);
  std::vector<orvane::scene::IMesh*> meshes;
  for (const orvane::scene::ISceneNodePtr& node : nodes) {
    if (IsUnbakedScenePart(node.get())) continue;
    meshes.clear();
    CollectBakeNodeMeshes(node.get(), firstLevel, lastLevel, meshes);
    for (orvane::scene::IMesh* mesh : meshes) {
      for (orvane::u32 i = 0; i < mesh->getMeshBufferCount(); ++i) {
        const orvane::video::CMaterialPtr material = mesh->getMaterial(i);
        vrel::SMaterialUserData* data = vrel::SMaterialUserData::Of(material.get());
        if (data == nullptr) continue;
        // A bake material the bake gave no lightmap is left out.
        const ITexturePtr lightmap = data->GetLightMapSampler();
        if (!lightmap) continue;
        MaterialMap& materials = FindOrAdd(record.meshes, mesh->getName());
        SMaterialLightmap& entry = FindOrAddNext(materials, materials.end(), material->getName())->second;
        entry.fileName = lightmap->getName();
        entry.scaleOffset = data->GetLightmapScaleOffset();
      }
    }
  }
  record.outOfDate = false;
}

CLightBuilder::SObjectRecord& CLightBuilder::Record(std::string_view name) {
  return Record(name, SNameHash()(name));
}

CLightBuilder::SObjectRecord* CLightBuilder::FindRecord(std::string_view name, size_t hash) {
  if (mRecordSlots.empty() || mIndexedRecords != mRegistry.size()) {
    mRecordSlots.assign(std::max<size_t>(16, std::bit_ceil(mRegistry.size() * 2)), SRecordSlot());
    mIndexedRecords = 0;
    for (Registry::value_type& entry : mRegistry) IndexRecord(SNameHash()(entry.first), &entry);
  }
  const size_t mask = mRecordSlots.size() - 1;
  for (size_t at = hash & mask; mRecordSlots[at].entry != nullptr; at = (at + 1) & mask) {
    const SRecordSlot& slot = mRecordSlots[at];
    if (slot.hash == hash && slot.entry->first == name) return &slot.entry->second;
  }
  return nullptr;
}

CLightBuilder::SObjectRecord& CLightBuilder::Record(std::string_view name, size_t hash) {
  if (SObjectRecord* found = FindRecord(name, hash)) return *found;
  Registry::value_type& entry = *mRegistry.emplace(std::string(name), SObjectRecord()).first;
  // At most half the slots in use, so that a probe ends soon.
  if ((mIndexedRecords + 1) * 2 > mRecordSlots.size()) {
    std::vector<SRecordSlot> slots(mRecordSlots.size() * 2);
    mRecordSlots.swap(slots);
    mIndexedRecords = 0;
    for (const SRecordSlot& slot : slots)
      if (slot.entry != nullptr) IndexRecord(slot.hash, slot.entry);
  }
  IndexRecord(hash, &entry);
  return entry.second;
}

void CLightBuilder::IndexRecord(size_t hash, Registry::value_type* entry) {
  const size_t mask = mRecordSlots.size() - 1;
  size_t at = hash & mask;
  while (mRecordSlots[at].entry != nullptr) at = (at + 1) & mask;
  mRecordSlots[at] = {hash, entry};
  ++mIndexedRecords;
}

void CLightBuilder::InvalidateObject(CLevelObject* object) {
  if (object == nullptr) return;
  Record(ObjectName(object)).outOfDate = true;
}

void CLightBuilder::ApplyLightmaps(CLevelObject* object, bool* applied) {
  SApplyState state(Driver());
  ApplyLightmaps(object, applied, state);
}

void CLightBuilder::ApplyLightmaps(CLevelObject* object, bool* applied, SApplyState& state) {
  if (object == nullptr) return;
  if (object->GetTemplate() != nullptr && object->GetTemplate()->IsBeastObject()) {
    orvane::scene::ISceneNode* root = object->GetSceneNode();
    if (root == nullptr) return;
    NarrowInto(object->GetName().wc_str(), state.name);
    const size_t nameHash = SNameHash()(state.name);
    // Looked up at the object's first bake material, when there is none yet.
    SObjectRecord* record = FindRecord(state.name, nameHash);
    // The lists are done with before the children are visited. An
    // out-of-date record gives nothing: its object's meshes need no walk.
    if (record == nullptr || !record->outOfDate)
      CollectBakeMeshNodes(root, state.nodes);
    else
      state.nodes.clear();
    for (const orvane::scene::ISceneNodePtr& node : state.nodes) {
      state.meshes.clear();
      CollectBakeNodeMeshes(node.get(), 0, 255, state.meshes);
      for (orvane::scene::IMesh* mesh : state.meshes) {
        // The mesh's materials and their bake data first, each one's
        // parameter wrapper fetched ahead, then the lightmaps.
        state.materials.clear();
        for (orvane::u32 i = 0; i < mesh->getMeshBufferCount(); ++i) {
          orvane::video::CMaterialPtr material = mesh->getMaterial(i);
          vrel::SMaterialUserData* data = vrel::SMaterialUserData::Of(material.get());
          if (data == nullptr) continue;
          if (record == nullptr) record = &Record(state.name, nameHash);
          if (record->outOfDate) break;
          __builtin_prefetch(data->GetWrapper().get());
          state.materials.emplace_back(std::move(material), data);
        }
        MaterialMap* materials = nullptr;
        MaterialMap::iterator next;
        for (const auto& [material, data] : state.materials) {
          if (materials == nullptr) {
            materials = &FindOrAdd(record->meshes, mesh->getName());
            next = materials->begin();
          }
          const auto found = FindOrAddNext(*materials, next, material->getName());
          next = std::next(found);
          const SMaterialLightmap& entry = found->second;
          if (entry.fileName.empty()) continue;
          data->SetLightmap(state.Get(entry.fileName), entry.scaleOffset);
          if (applied != nullptr) *applied = true;
        }
      }
    }
    state.materials.clear();
  }
  for (CLevelObject* child : object->GetChildren()) ApplyLightmaps(child, applied, state);
}

// ---------------------------------------------------------------------------
// Lightmap resolution

namespace {

// A node's name for messages.
wxString NodeName(const orvane::scene::ISceneNode* node) {
  return node != nullptr && node->getName() != nullptr ? wxString::FromUTF8(node->getName()) : wxString();
}

// A stream's elements as floats: the stored ones when they are unquantized
// floats, else a decoded copy (scale and offset applied). No data when the
// stream cannot be read.
struct SFloatStream {
  const orvane::u8* data = nullptr;
  orvane::u32 stride = 0;
  orvane::u32 count = 0;
};

class CStreamReader {
 public:
  // `components` floats of each element; `held` the elements to read. A
  // stream in the buffer that `mapped` holds mapped is read through that
  // mapping: a buffer is mapped once.
  SFloatStream Read(const orvane::video::CVertexStreams& streams,
                    const orvane::video::SVertexStreamEntry& stream, orvane::u32 components, orvane::u32 held,
                    const CStreamReader* mapped = nullptr) {
    Release();
    SFloatStream view;
    if (!stream.getBuffer() || held == 0 || stream.getArraySize() == 0) return view;
    const orvane::u8* first = nullptr;
    if (mapped != nullptr && mapped->mBuffer == stream.getBuffer().get() && mapped->mBase != nullptr) {
      first = mapped->mBase + stream.getOffset();
    } else {
      first = mMapping.map(&stream, orvane::video::EBA_READ);
      if (first == nullptr) return view;
      mBuffer = stream.getBuffer().get();
      mBase = first - stream.getOffset();
    }
    const orvane::video::SScaleOffset* quantization = streams.getAttributeScaleOffset(stream.AttributeId);
    if (stream.getValueType() == orvane::video::EVAVT_FLOAT && stream.getArraySize() >= components &&
        quantization == nullptr) {
      view.data = first;
      // A stride of 0 repeats the one element for every vertex.
      view.stride = stream.getStride();
      view.count = held;
      return view;
    }
    mDecoded.assign(static_cast<size_t>(held) * components, 0.0f);
    const orvane::u32 stride = stream.getStride();
    const orvane::u32 read = std::min<orvane::u32>(components, stream.getArraySize());
    for (orvane::u32 v = 0; v < held; ++v) {
      const orvane::u8* element = first + static_cast<size_t>(v) * stride;
      for (orvane::u32 c = 0; c < read; ++c) {
        float value = orvane::video::readVertexComponent(element, stream.getValueType(), c);
        if (quantization != nullptr && c < 3)
          value = value * quantization->Scale[c] + quantization->Offset[c];
        mDecoded[static_cast<size_t>(v) * components + c] = value;
      }
    }
    view.data = reinterpret_cast<const orvane::u8*>(mDecoded.data());
    view.stride = components * sizeof(float);
    view.count = held;
    return view;
  }
  // Ends the mapping.
  void Release() {
    mMapping.unmap();
    mBuffer = nullptr;
    mBase = nullptr;
  }

 private:
  orvane::video::SMappedVertexStream mMapping;
  const orvane::video::IBuffer* mBuffer = nullptr;
  const orvane::u8* mBase = nullptr;
  std::vector<float> mDecoded;
};

// The elements of a stream that lie inside its buffer, at most `vertices`.
orvane::u32 HeldElements(const orvane::video::SVertexStream& stream, orvane::u32 vertices) {
  if (!stream.getBuffer() || stream.getElementSize() == 0) return 0;
  const orvane::u64 size = stream.getBuffer()->getSize();
  const orvane::u64 element = stream.getElementSize();
  if (size < stream.getOffset() + element) return 0;
  // A stride of 0 repeats the one element for every vertex.
  if (stream.getStride() == 0) return vertices;
  const orvane::u64 held = (size - stream.getOffset() - element) / stream.getStride() + 1;
  return static_cast<orvane::u32>(std::min<orvane::u64>(held, vertices));
}

// The cofactor matrix of the transformation's linear part, rows first: it
// takes a model-space cross product of two edges to the world-space cross
// product of the transformed edges, so that a triangle's world area needs no
// transformed corners.
std::array<float, 9> CofactorRows(const orvane::core::matrix4& m) {
  const orvane::core::vector3df c1(m[0], m[1], m[2]);
  const orvane::core::vector3df c2(m[4], m[5], m[6]);
  const orvane::core::vector3df c3(m[8], m[9], m[10]);
  const orvane::core::vector3df k1 = c2.crossProduct(c3);
  const orvane::core::vector3df k2 = c3.crossProduct(c1);
  const orvane::core::vector3df k3 = c1.crossProduct(c2);
  return {k1.X, k2.X, k3.X, k1.Y, k2.Y, k3.Y, k1.Z, k2.Z, k3.Z};
}

struct SAreaSums {
  double local = 0.0;
  double world = 0.0;
  double uv = 0.0;
};

struct STriangleInput {
  const orvane::u8* indices = nullptr;
  orvane::u32 triangles = 0;
  SFloatStream positions;
  // No data: no UV area.
  SFloatStream uvs;
  // Indices at or past this are left out.
  orvane::u32 vertices = 0;
  const float* cofactor = nullptr;
};

struct SSkipped {
  orvane::u32 outOfRange = 0;
  orvane::u32 notFinite = 0;
};

inline void ReadStreamFloats(const SFloatStream& stream, orvane::u32 index, float* out, int count) {
  std::memcpy(out, stream.data + static_cast<size_t>(index) * stream.stride, sizeof(float) * count);
}

// Whether the cofactor rows are orthogonal and of one length: the rows of a
// rotation with a uniform scale s (or a reflection), each of length s^2.
// Then a triangle's world area is its model area times that length.
bool IsSimilarityCofactor(const float* k, float& areaScale) {
  const double r0 = double(k[0]) * k[0] + double(k[1]) * k[1] + double(k[2]) * k[2];
  const double r1 = double(k[3]) * k[3] + double(k[4]) * k[4] + double(k[5]) * k[5];
  const double r2 = double(k[6]) * k[6] + double(k[7]) * k[7] + double(k[8]) * k[8];
  const double d01 = double(k[0]) * k[3] + double(k[1]) * k[4] + double(k[2]) * k[5];
  const double d02 = double(k[0]) * k[6] + double(k[1]) * k[7] + double(k[2]) * k[8];
  const double d12 = double(k[3]) * k[6] + double(k[4]) * k[7] + double(k[5]) * k[8];
  const double tolerance = 1e-6 * r0;
  if (!(r0 > 0.0) || !std::isfinite(r0) || std::fabs(r1 - r0) > tolerance || std::fabs(r2 - r0) > tolerance ||
      std::fabs(d01) > tolerance || std::fabs(d02) > tolerance || std::fabs(d12) > tolerance)
    return false;
  areaScale = static_cast<float>(std::sqrt(r0));
  return true;
}

// Sums the triangles' areas. With `checked` a triangle any of whose areas is
// not a finite number is left out and counted. With `similar` the world
// areas are left to the caller, who scales the model area (the cofactor is
// a similarity's).
template <bool checked, bool similar = false>
SAreaSums SumTriangleAreas(const STriangleInput& in, SSkipped& skipped) {
  SAreaSums sums;
  const float* k = in.cofactor;
  const bool withUVs = in.uvs.data != nullptr;
  for (orvane::u32 t = 0; t < in.triangles; ++t) {
    orvane::u16 index[3];
    std::memcpy(index, in.indices + static_cast<size_t>(t) * 6u, sizeof index);
    if (index[0] >= in.vertices || index[1] >= in.vertices || index[2] >= in.vertices) {
      if (!checked) ++skipped.outOfRange;
      continue;
    }
    float p0[3], p1[3], p2[3];
    ReadStreamFloats(in.positions, index[0], p0, 3);
    ReadStreamFloats(in.positions, index[1], p1, 3);
    ReadStreamFloats(in.positions, index[2], p2, 3);
    const float e1[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
    const float e2[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
    const float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                        e1[0] * e2[1] - e1[1] * e2[0]};
    const float local = 0.5f * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    float world = 0.0f;
    if constexpr (!similar) {
      const float w[3] = {k[0] * n[0] + k[1] * n[1] + k[2] * n[2], k[3] * n[0] + k[4] * n[1] + k[5] * n[2],
                          k[6] * n[0] + k[7] * n[1] + k[8] * n[2]};
      world = 0.5f * std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
    }
    float uv = 0.0f;
    if (withUVs) {
      float t0[2], t1[2], t2[2];
      ReadStreamFloats(in.uvs, index[0], t0, 2);
      ReadStreamFloats(in.uvs, index[1], t1, 2);
      ReadStreamFloats(in.uvs, index[2], t2, 2);
      uv = 0.5f * std::fabs((t1[0] - t0[0]) * (t2[1] - t0[1]) - (t1[1] - t0[1]) * (t2[0] - t0[0]));
    }
    if (checked && !(std::isfinite(local) && std::isfinite(world) && std::isfinite(uv))) {
      ++skipped.notFinite;
      continue;
    }
    sums.local += local;
    sums.world += world;
    sums.uv += uv;
  }
  return sums;
}

// What one RegisterObject keeps from node to node.
struct SMeasureState {
  std::vector<orvane::scene::ISceneNodePtr> nodes;
  std::vector<orvane::scene::IMesh*> meshes;
  CStreamReader positions;
  CStreamReader uvs;
};

// Where a measured buffer is, for its warnings: the text is made only when
// one is logged (most buffers log none).
struct SBufferPlace {
  const orvane::scene::ISceneNode* node;
  orvane::u32 index;
  const orvane::scene::IMesh* mesh;
  wxString Text() const {
    return wxString::Format("Lightmap resolution of \"%s\": buffer %u of the mesh \"%s\"", NodeName(node), index,
                            mesh->getName() != nullptr ? mesh->getName() : "");
  }
};

void FillStreamKey(const orvane::video::CVertexStreams& streams,
                   const orvane::video::SVertexStreamEntry& stream, SBufferAreaKey::SStream& key) {
  key.buffer = stream.getBuffer().get();
  key.size = stream.getBuffer() ? stream.getBuffer()->getSize() : 0;
  key.offset = stream.getOffset();
  key.stride = stream.getStride();
  key.valueType = stream.getValueType();
  key.arraySize = stream.getArraySize();
  if (const orvane::video::SScaleOffset* quantization = streams.getAttributeScaleOffset(stream.AttributeId)) {
    key.quantized = 1;
    const float values[6] = {quantization->Scale.X,  quantization->Scale.Y,  quantization->Scale.Z,
                             quantization->Offset.X, quantization->Offset.Y, quantization->Offset.Z};
    std::memcpy(key.scaleOffset, values, sizeof values);
  }
}

// The key of a buffer of 16-bit indexed triangles with texture coordinates;
// false for any other buffer (whose measurement is not shared).
bool MakeBufferAreaKey(const orvane::video::CVertexStreams& streams,
                       const orvane::video::CPrimitiveStream& primitives, SBufferAreaKey& key) {
  const orvane::u8 sets = streams.getTexCoordStreamCount();
  if (sets == 0) return false;
  std::memset(static_cast<void*>(&key), 0, sizeof key);
  key.indices = primitives.getIndexBuffer().get();
  key.indexBytes = primitives.getIndexBuffer()->getSize();
  key.firstIndex = primitives.getFirstIndex();
  key.indexCount = primitives.getIndexCount();
  key.vertexCount = streams.getVertexCount();
  key.uvSet = sets > 1 ? 1 : 0;
  FillStreamKey(streams, streams.getPositionStream(), key.positions);
  FillStreamKey(streams, streams.getTexCoordStream(key.uvSet), key.uvs);
  return true;
}

// Adds one bake buffer's areas; what it has to leave out is logged once.
// With `shared`, a buffer whose node is a similarity takes the sums measured
// before for the same data, and a buffer measured without any warning keeps
// its sums there.
void MeasureBuffer(const orvane::scene::CMeshBuffer* buffer, const SBufferPlace& where, const float* cofactor,
                   CStreamReader& positionReader, CStreamReader& uvReader, CBufferAreaCache* shared,
                   SAreaSums& sums) {
  struct SRelease {
    CStreamReader& a;
    CStreamReader& b;
    ~SRelease() {
      b.Release();
      a.Release();
    }
  } release{positionReader, uvReader};
  const orvane::video::CVertexStreamsPtr& streams = buffer != nullptr ? buffer->getVertexStreams() : nullptr;
  const orvane::video::CPrimitiveStream* primitives =
      buffer != nullptr ? &buffer->getPrimitiveStream() : nullptr;
  if (!streams || primitives->getPrimitiveType() != orvane::video::EPT_TRIANGLES ||
      primitives->getIndexType() != orvane::video::EIT_16BIT || !primitives->getIndexBuffer()) {
    LogWarning(where.Text() + " is not a list of triangles with 16-bit indices: it adds no area.");
    return;
  }
  float areaScale = 0.0f;
  const bool similar = IsSimilarityCofactor(cofactor, areaScale);
  SBufferAreaKey key;
  const bool shareable = shared != nullptr && similar && MakeBufferAreaKey(*streams, *primitives, key);
  if (shareable)
    if (const auto found = shared->find(key); found != shared->end()) {
      sums.local += found->second.local;
      sums.world += found->second.local * areaScale;
      sums.uv += found->second.uv;
      return;
    }
  // Whether this buffer logged anything: such a buffer's sums are not shared,
  // so that each of its instances logs the same.
  bool warned = false;
  const auto warn = [&warned](const wxString& text) {
    warned = true;
    LogWarning(text);
  };
  const orvane::u32 vertexCount = streams->getVertexCount();
  const orvane::u32 positionsHeld = HeldElements(streams->getPositionStream(), vertexCount);
  STriangleInput input;
  input.cofactor = cofactor;
  input.positions = positionReader.Read(*streams, streams->getPositionStream(), 3, positionsHeld);
  if (input.positions.data == nullptr) {
    warn(where.Text() + " has no readable positions: it adds no area.");
    return;
  }
  input.vertices = positionsHeld;
  // The lightmap UVs: the second set when there are two or more.
  const orvane::u8 sets = streams->getTexCoordStreamCount();
  if (sets == 0) {
    warn(where.Text() + " has no texture coordinates: it adds no lightmap UV area.");
  } else {
    const orvane::video::SVertexStreamEntry& stream = streams->getTexCoordStream(sets > 1 ? 1 : 0);
    const orvane::u32 uvsHeld = HeldElements(stream, vertexCount);
    input.uvs = uvReader.Read(*streams, stream, 2, uvsHeld, &positionReader);
    if (input.uvs.data == nullptr)
      warn(where.Text() + " has no readable texture coordinates: it adds no lightmap UV area.");
    else
      input.vertices = std::min(input.vertices, uvsHeld);
  }
  orvane::u32 indexCount = primitives->getIndexCount();
  const orvane::u64 indexBytes = primitives->getIndexBuffer()->getSize();
  const orvane::u64 firstByte = static_cast<orvane::u64>(primitives->getFirstIndex()) * 2u;
  const orvane::u64 heldIndices = indexBytes > firstByte ? (indexBytes - firstByte) / 2u : 0;
  if (indexCount > heldIndices) {
    warn(where.Text() +
         wxString::Format(" names %u indices of which its index buffer holds %u: the others are left out.",
                          indexCount, static_cast<unsigned>(heldIndices)));
    indexCount = static_cast<orvane::u32>(heldIndices);
  }
  if (indexCount % 3 != 0)
    warn(where.Text() + wxString::Format(" has %u indices, not a multiple of 3: the last %u are left out.",
                                         indexCount, indexCount % 3));
  input.triangles = indexCount / 3;
  if (input.triangles == 0) return;
  const orvane::video::SMappedConstBuffer indexMapping(primitives->getIndexBuffer());
  if (indexMapping.getData() == nullptr) {
    warn(where.Text() + " has no readable indices: it adds no area.");
    return;
  }
  input.indices = static_cast<const orvane::u8*>(indexMapping.getData()) + firstByte;
  SSkipped skipped;
  SAreaSums bufferSums;
  if (similar) {
    bufferSums = SumTriangleAreas<false, true>(input, skipped);
    bufferSums.world = bufferSums.local * areaScale;
  } else {
    bufferSums = SumTriangleAreas<false>(input, skipped);
  }
  if (!std::isfinite(bufferSums.local) || !std::isfinite(bufferSums.world) || !std::isfinite(bufferSums.uv)) {
    // Measured again, leaving out the triangles that are not finite.
    SSkipped ignored;
    bufferSums = SumTriangleAreas<true>(input, ignored);
    skipped.notFinite = ignored.notFinite;
  }
  if (skipped.outOfRange != 0)
    warn(where.Text() +
         wxString::Format(" has %u triangles naming vertices at or past its %u: they are left out.",
                          skipped.outOfRange, input.vertices));
  if (skipped.notFinite != 0)
    warn(where.Text() +
         wxString::Format(" has %u triangles whose positions or texture coordinates are not finite "
                          "numbers: they are left out.",
                          skipped.notFinite));
  sums.local += bufferSums.local;
  sums.world += bufferSums.world;
  sums.uv += bufferSums.uv;
  if (shareable && !warned && skipped.outOfRange == 0 && skipped.notFinite == 0 &&
      std::isfinite(bufferSums.local) && std::isfinite(bufferSums.world) && std::isfinite(bufferSums.uv))
    shared->emplace(key, SSharedAreas{bufferSums.local,
                                      bufferSums.uv,
                                      {primitives->getIndexBuffer(), streams->getPositionStream().getBuffer(),
                                       streams->getTexCoordStream(key.uvSet).getBuffer()}});
}

// The object's "TexelResolution" of "Beast_Material"; 1.0 when it does not
// read as a finite number, and with a warning when the template lacks it.
float TexelResolutionOf(const CLevelObject* object) {
  static const wxString kProperty("TexelResolution");
  static const wxString kComponent("Beast_Material");
  CGameObjectTemplate* tmpl = object->GetTemplate();
  CBaseProperty* property = tmpl != nullptr ? tmpl->FindProperty(kProperty, kComponent) : nullptr;
  if (property == nullptr) {
    LogWarning(
        wxString::Format("The template \"%s\" has no \"TexelResolution\" in \"Beast_Material\": the lightmap "
                         "resolution of \"%s\" is measured with 1.0.",
                         tmpl != nullptr ? tmpl->GetName() : wxString(), object->GetName()));
    return 1.0f;
  }
  wxString text;
  property->GetValueString(text);
  return CLightBuilder::ParseTexelResolution(text);
}

}  // namespace

float CLightBuilder::ParseTexelResolution(const wxString& text) {
  // A number is written in ASCII: the text up to its first other character
  // reads as the whole would (every level load reads one for each bake
  // object, which a conversion of the whole text would make slow).
  char narrow[64];
  size_t length = 0;
  for (const wxUniChar c : text) {
    if (length == sizeof narrow || !c.IsAscii()) break;
    narrow[length++] = static_cast<char>(c.GetValue());
  }
  if (length == sizeof narrow) return ParseTexelResolution(std::string_view(text.utf8_string()));
  return ParseTexelResolution(std::string_view(narrow, length));
}

float CLightBuilder::ParseTexelResolution(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  float value = 0.0f;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end == text.data() || !std::isfinite(value)) return 1.0f;
  return value;
}

void CLightBuilder::RegisterObject(CLevelObject* object) {
  if (object == nullptr) return;
  orvane::scene::ISceneNode* root = object->GetSceneNode();
  if (root == nullptr) return;
  root->refreshAbsoluteTransformation(true);
  SMeasureState state;
  CollectBakeMeshNodes(root, state.nodes);
  bool texelRead = false;
  float texelResolution = 1.0f;
  const std::pair<float, float> scaleInputs = AreaScaleInputs();
  for (const orvane::scene::ISceneNodePtr& nodePtr : state.nodes) {
    orvane::scene::ISceneNode* node = nodePtr.get();
    if (IsUnbakedScenePart(node)) continue;
    const orvane::scene::ISceneNode* parent = node->getParent();
    if (parent != nullptr && parent->getType() == orvane::scene::ESNT_BILLBOARD) {
      LogWarning("StaticMesh contains ESNT_BILLBOARD");
      continue;
    }
    state.meshes.clear();
    CollectBakeNodeMeshes(node, 0, 0, state.meshes);
    bool bake = false;
    for (orvane::scene::IMesh* mesh : state.meshes)
      for (orvane::u32 i = 0; i < mesh->getMeshBufferCount() && !bake; ++i)
        bake = vrel::SMaterialUserData::Of(mesh->getMaterial(i).get()) != nullptr;
    if (!bake) continue;
    // The slot is the node's only one: a snap cache is rebuilt on demand and
    // gives way, data of any other kind stays.
    orvane::IUserData* slot = node->getUserData();
    auto* measurements = dynamic_cast<SCustomSceneNodeUD*>(slot);
    if (slot != nullptr && measurements == nullptr && dynamic_cast<CSnapCacheNode*>(slot) == nullptr) {
      LogWarning("The node \"" + NodeName(node) +
                 "\" holds user data of another kind: its lightmap resolution is not measured.");
      continue;
    }
    const std::array<float, 9> cofactor = CofactorRows(node->getAbsoluteTransformation());
    SAreaSums sums;
    for (orvane::scene::IMesh* mesh : state.meshes)
      for (orvane::u32 i = 0; i < mesh->getMeshBufferCount(); ++i) {
        if (vrel::SMaterialUserData::Of(mesh->getMaterial(i).get()) == nullptr) continue;
        MeasureBuffer(mesh->getMeshBuffer(i), SBufferPlace{node, i, mesh}, cofactor.data(), state.positions,
                      state.uvs, mMeasurementShare ? &mMeasurementShare->areas : nullptr, sums);
      }
    const float uvArea = static_cast<float>(sums.uv);
    if (uvArea > 1.0f) {
      const wxString text = "Has overlapped UV: " + NodeName(parent) + "." + NodeName(node);
      if (CLogManager* log = CLogManager::GetSingleton()) log->ShowError(text);
    }
    if (measurements == nullptr) {
      measurements = new SCustomSceneNodeUD();
      node->setUserData(measurements);
    }
    measurements->SetMeasurements(std::max(1.0f, static_cast<float>(sums.local)),
                                  std::max(1.0f, static_cast<float>(sums.world)), uvArea);
    if (!texelRead) {
      texelResolution = TexelResolutionOf(object);
      texelRead = true;
    }
    measurements->SetTexelResolution(texelResolution);
    UpdateNodeLightmapScale(node, scaleInputs, state.meshes);
  }
}

namespace {

float AreaScale(float area, std::pair<float, float> inputs) {
  return std::sqrt(area * inputs.first * inputs.first / inputs.second);
}

}  // namespace

std::pair<float, float> CLightBuilder::AreaScaleInputs() const {
  return {GetTexelPerWorldUnit(), mCheckerTexels};
}

float CLightBuilder::ComputeAreaScale(float area) const { return AreaScale(area, AreaScaleInputs()); }

void CLightBuilder::UpdateNodeLightmapScale(orvane::scene::ISceneNode* node) {
  std::vector<orvane::scene::IMesh*> meshes;
  UpdateNodeLightmapScale(node, AreaScaleInputs(), meshes);
}

void CLightBuilder::UpdateNodeLightmapScale(orvane::scene::ISceneNode* node, std::pair<float, float> inputs,
                                            std::vector<orvane::scene::IMesh*>& meshes) {
  const SCustomSceneNodeUD* measurements = SCustomSceneNodeUD::Of(node);
  if (measurements == nullptr) return;
  if (mScalesFrom != inputs) mScalesFrom.reset();
  const float scale = AreaScale(measurements->GetWorldArea(), inputs) *
                      (1.0f / (std::sqrt(measurements->GetLightmapUVArea()) + 0.001f)) *
                      measurements->GetTexelResolution();
  meshes.clear();
  CollectBakeNodeMeshes(node, 0, 255, meshes);
  for (orvane::scene::IMesh* mesh : meshes)
    for (orvane::u32 i = 0; i < mesh->getMeshBufferCount(); ++i)
      if (vrel::SMaterialUserData* data = vrel::SMaterialUserData::Of(mesh->getMaterial(i).get()))
        data->SetLightmapResolutionScale(scale);
}

void CLightBuilder::UpdateSceneLightmapScales() {
  const CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton();
  orvane::scene::CSceneManager* scene = device != nullptr ? device->GetSceneManager() : nullptr;
  if (scene == nullptr || scene->getRootSceneNode() == nullptr) return;
  std::vector<orvane::scene::ISceneNodePtr> nodes;
  CollectBakeMeshNodes(scene->getRootSceneNode(), nodes);
  const std::pair<float, float> inputs = AreaScaleInputs();
  std::vector<orvane::scene::IMesh*> meshes;
  for (const orvane::scene::ISceneNodePtr& node : nodes) UpdateNodeLightmapScale(node.get(), inputs, meshes);
  mScalesFrom = inputs;
}

// ---------------------------------------------------------------------------
// The light-info file

std::string CLightBuilder::GetWritableExportDir() const {
  const std::string folder = SystemFilePath(wxString::FromUTF8(GetLightmapExportDir()));
  if (!folder.empty() && folder.front() == '/') {
    LogError("The lightmap folder \"" + wxString::FromUTF8(folder) +
             "\" is an absolute path: lightmap data is only written inside the solution's folder.");
    return std::string();
  }
  std::string base;
  if (const CSolution* solution = CSolution::GetSingleton())
    if (const CSolutionFile* file = solution->GetSolutionFile()) base = SystemFilePath(file->GetSolutionFolder());
  base = platform::files::MakeAbsolutePath(base.empty() ? std::string(".") : base);
  const std::string absolute = platform::files::MakeAbsolutePath(folder.empty() ? std::string(".") : folder);
  const bool inside = absolute == base || (absolute.size() > base.size() && absolute.compare(0, base.size(), base) == 0 &&
                                           (base.back() == '/' || absolute[base.size()] == '/'));
  if (!inside) {
    LogError("The lightmap folder \"" + wxString::FromUTF8(folder) +
             "\" lies outside the solution's folder: lightmap data is not written there.");
    return std::string();
  }
  return folder.empty() ? std::string(".") : folder;
}

std::string CLightBuilder::ComposeLightInfo() const {
  const orvane::io::CMemoryWriteFilePtr buffer = new orvane::io::CMemoryWriteFile();
  {
    orvane::io::CXMLWriter writer(buffer, false);
    writer.writeXMLHeader();
    writer.writeElement(L"lightinfo");
    writer.writeLineBreak();
    char text[256];
    std::vector<const Registry::value_type*> objects;
    objects.reserve(mRegistry.size());
    for (const Registry::value_type& entry : mRegistry) objects.push_back(&entry);
    std::sort(objects.begin(), objects.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
    for (const Registry::value_type* entry : objects) {
      const std::string& objectName = entry->first;
      const SObjectRecord& record = entry->second;
      writer.writeElement(L"object", false, L"name", WideUtf8(objectName).c_str());
      writer.writeLineBreak();
      for (const auto& [meshName, materials] : record.meshes) {
        writer.writeElement(L"mesh", false, L"name", WideUtf8(meshName).c_str());
        writer.writeLineBreak();
        for (const auto& [materialName, entry] : materials) {
          const vector4df& v = entry.scaleOffset;
          std::snprintf(text, sizeof text, "(%f, %f, %f, %f)", v.X, v.Y, v.Z, v.W);
          writer.writeElement(L"material", true, L"name", WideUtf8(materialName).c_str(), L"fname",
                              WideUtf8(entry.fileName).c_str(), L"scale_offset", WideUtf8(text).c_str());
          writer.writeLineBreak();
        }
        writer.writeClosingTag(L"mesh");
        writer.writeLineBreak();
      }
      writer.writeClosingTag(L"object");
      writer.writeLineBreak();
    }
    writer.writeClosingTag(L"lightinfo");
    writer.writeLineBreak();
  }
  return std::string(reinterpret_cast<const char*>(buffer->getData()), buffer->getSize());
}

bool CLightBuilder::SaveLightInfo(const std::string& fileName) {
  const std::string folder = GetWritableExportDir();
  if (folder.empty()) return false;
  const std::string path = SystemFilePath(wxString::FromUTF8(folder + "\\" + fileName));
  const std::string bytes = ComposeLightInfo();
  if (!platform::files::ReplaceFile(path, bytes.data(), bytes.size())) {
    LogError("Save " + wxString::FromUTF8(path) + " failed: the light info could not be written.");
    return false;
  }
  return true;
}

void CLightBuilder::LoadLightInfo(const std::string& fileName) {
  const std::string path = SystemFilePath(wxString::FromUTF8(GetLightmapExportDir() + "\\" + fileName));
  // A level whose lights were never built has none.
  if (!GetEditorFileSystem()->existFile(path.c_str())) return;
  if (const orvane::io::IReadFilePtr file = GetEditorFileSystem()->createAndOpenFile(path.c_str())) ReadLightInfo(file);
}

void CLightBuilder::ReadLightInfo(const orvane::io::IReadFilePtr& file) {
  // The wide reader: the file's UTF-16 names come back whole, as UTF-8.
  const boost::intrusive_ptr<orvane::io::IXMLReader> reader = GetEditorFileSystem()->createXMLReader(file);
  if (!reader) return;
  Registry registry;
  std::string objectName;
  std::string meshName;
  // The materials read since the object or mesh last changed, kept under
  // them at the next change (or the end): a mesh's whole list is then
  // stored at once.
  std::vector<MaterialMap::value_type> pending;
  // The object's record once it has one, until the object changes.
  SObjectRecord* record = nullptr;
  const auto keepPending = [&] {
    if (pending.empty()) return;
    if (record == nullptr) record = &FindOrAdd(registry, objectName);
    FindOrAdd(record->meshes, meshName).merge(pending);
    record->outOfDate = false;
  };
  std::string scratch;
  while (reader->read()) {
    const wchar_t* node = reader->getNodeName();
    if (node == nullptr) continue;
    const orvane::io::EXML_NODE type = reader->getNodeType();
    if (type == orvane::io::EXN_ELEMENT) {
      if (NameIs(node, L"material")) {
        // Only inside an object and a mesh.
        if (objectName.empty() || meshName.empty()) continue;
        // The first attribute of each name, as a look-up by name finds it.
        const wchar_t* name = nullptr;
        const wchar_t* fileName = nullptr;
        const wchar_t* scaleOffset = nullptr;
        const int count = reader->getAttributeCount();
        for (int i = 0; i < count; ++i) {
          const wchar_t* attribute = reader->getAttributeName(i);
          if (name == nullptr && NameIs(attribute, L"name"))
            name = reader->getAttributeValue(i);
          else if (fileName == nullptr && NameIs(attribute, L"fname"))
            fileName = reader->getAttributeValue(i);
          else if (scaleOffset == nullptr && NameIs(attribute, L"scale_offset"))
            scaleOffset = reader->getAttributeValue(i);
        }
        MaterialMap::value_type& entry = pending.emplace_back();
        NarrowInto(name != nullptr ? name : L"", entry.first);
        NarrowInto(fileName != nullptr ? fileName : L"", entry.second.fileName);
        entry.second.scaleOffset = ParseScaleOffset(scaleOffset, scratch);
      } else if (NameIs(node, L"object") || NameIs(node, L"mesh")) {
        keepPending();
        const wchar_t* name = reader->getAttributeValue(L"name");
        if (node[0] == L'o') {
          NarrowInto(name != nullptr ? name : L"", objectName);
          record = nullptr;
        } else {
          NarrowInto(name != nullptr ? name : L"", meshName);
        }
      }
    } else if (type == orvane::io::EXN_ELEMENT_END) {
      if (NameIs(node, L"object")) {
        keepPending();
        objectName.clear();
        record = nullptr;
      } else if (NameIs(node, L"mesh")) {
        keepPending();
        meshName.clear();
      }
    }
  }
  keepPending();
  mRegistry = std::move(registry);
  mRecordSlots.clear();
  mIndexedRecords = 0;
}

void CLightBuilder::ForgetLevel() {
  mRegistry.clear();
  mRecordSlots.clear();
  mIndexedRecords = 0;
}

// ---------------------------------------------------------------------------
// Bake materials

void CLightBuilder::SetupObjectMaterials(CLevelObject* object) {
  if (object == nullptr) return;
  orvane::scene::ISceneNode* root = object->GetSceneNode();
  if (root == nullptr) return;
  std::vector<orvane::scene::ISceneNodePtr> nodes;
  root->collectNodesOfType(orvane::scene::ESNT_LOD_MESH, nodes);
  root->collectNodesOfType(orvane::scene::ESNT_MESH, nodes);
  std::vector<orvane::scene::IMesh*> meshes;
  for (const orvane::scene::ISceneNodePtr& node : nodes)
    CollectBakeNodeMeshes(node.get(), 0, std::numeric_limits<int>::max(), meshes);
  // The bake material made last, whose parameter ids the next one of its
  // renderer takes.
  orvane::video::CMaterialPtr previous = mMeasurementShare ? mMeasurementShare->lastBakeMaterial : nullptr;
  for (orvane::scene::IMesh* mesh : meshes) {
    for (orvane::u32 i = 0; i < mesh->getMeshBufferCount(); ++i) {
      const orvane::video::CMaterialPtr material = mesh->getMaterial(i);
      if (!material || !material->getMaterialRenderer()) continue;
      const char* renderer = material->getMaterialRenderer()->getName();
      if (renderer == nullptr || !NamePrefixMatches(renderer, kBeastClassicRenderer)) continue;
      // A material set up before keeps its bake data: the lightmap and
      // scale the level gave it stay.
      if (vrel::SMaterialUserData::Of(material.get()) != nullptr) continue;
      const orvane::video::CMaterialPtr copy = material->clone(("mb_" + std::to_string(i)).c_str());
      if (!copy) {
        LogError(wxString::Format("The bake material %d of mesh \"%s\" could not be copied.", static_cast<int>(i),
                                  wxString::FromUTF8(mesh->getName())));
        continue;
      }
      // The copy draws the buffer's streams as the material did: with a copy
      // of its map, or, as a loaded model's buffers mostly are, with none.
      const orvane::video::CMaterialVertexAttributeMapPtr map = mesh->getMaterialVertexAttributeMap(i);
      const orvane::video::CMaterialVertexAttributeMapPtr copyMap = map ? map->clone(false) : nullptr;
      mesh->setMaterial(i, copy, copyMap);
      copy->setUserData(new vrel::SMaterialUserData(copy, vrel::SMaterialUserData::Of(previous.get())));
      previous = copy;
    }
  }
  if (mMeasurementShare) mMeasurementShare->lastBakeMaterial = std::move(previous);
}

bool CLightBuilder::ConvertBakedMaterial(orvane::scene::IMesh* mesh, unsigned index) {
  if (mesh == nullptr || index >= mesh->getMeshBufferCount()) return false;
  const orvane::video::CMaterialPtr material = mesh->getMaterial(index);
  const vrel::SMaterialUserData* data = vrel::SMaterialUserData::Of(material.get());
  orvane::scene::CMeshBuffer* buffer = mesh->getMeshBuffer(index);
  if (data == nullptr || buffer == nullptr) return false;
  const wxString where = wxString::Format("material \"%s\" of mesh \"%s\"", wxString::FromUTF8(material->getName()),
                                          wxString::FromUTF8(mesh->getName()));
  const std::string unfit = CheckLightmapUVs(*buffer);
  if (!unfit.empty()) {
    LogError("The bake " + where + " is not converted: " + wxString::FromUTF8(unfit) + ".");
    return false;
  }
  // The new material first: a buffer whose shader file fails keeps its bake
  // material and its UVs.
  const std::string file = ChooseLightmapShaderFile(*data);
  orvane::video::IVideoDriver* driver = Driver();
  const std::shared_ptr<orvane::collada::CColladaDatabase> database = LoadColladaDatabase(file.c_str());
  const orvane::u8* entry = database && database->getMaterialCount() > 0 ? database->getMaterial(0) : nullptr;
  const orvane::video::CMaterialPtr loaded =
      entry != nullptr && driver != nullptr ? database->constructMaterial(driver, entry, nullptr) : nullptr;
  if (!loaded) {
    LogError("The bake " + where + " is not converted: the shader file \"" + wxString::FromUTF8(file) +
             "\" cannot be loaded or holds no material.");
    return false;
  }
  const orvane::video::CMaterialPtr converted =
      loaded->clone(("LM_" + std::string(orvane::core::makeRandomName(5).c_str())).c_str());
  if (!converted || !SetLightmapMaterialParameters(*data, *converted)) {
    LogError("The bake " + where + " is not converted: the material of the shader file \"" +
             wxString::FromUTF8(file) + "\" has no LightMapSampler.");
    return false;
  }
  if (!RewriteLightmapUVs(*buffer, data->GetLightmapScaleOffset())) {
    LogError("The bake " + where + " is not converted: its vertex data could not be copied.");
    return false;
  }
  mesh->setMaterial(index, converted,
                    orvane::video::CMaterialVertexAttributeMap::create(converted->getMaterialRenderer(),
                                                                       *buffer->getVertexStreams()));
  return true;
}

void CLightBuilder::ConvertSceneMaterials(orvane::scene::ISceneNode* node) {
  if (node == nullptr) return;
  std::vector<orvane::scene::IMeshPtr> meshes;
  comext::collectMeshes(node, meshes);
  for (const orvane::scene::IMeshPtr& mesh : meshes) {
    if (!mesh) continue;
    for (orvane::u32 i = 0; i < mesh->getMeshBufferCount(); ++i)
      if (vrel::SMaterialUserData::Of(mesh->getMaterial(i).get()) != nullptr) ConvertBakedMaterial(mesh.get(), i);
  }
}
