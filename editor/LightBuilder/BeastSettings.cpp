// The lightmapper's settings and their configuration file: one table of the
// fields, in file order, drives both the writing and the reading.
#include "LightBuilder/BeastSettings.h"

#include <array>
#include <cstring>
#include <locale>
#include <sstream>

#include <boost/locale/encoding_utf.hpp>

#include "Orvane/EditorFileSystem.h"
#include "orvane/io/CMemoryWriteFile.h"
#include "orvane/io/CXMLWriter.h"
#include "orvane/io/IXMLReader.h"
#include "platform/files.h"

namespace {

// The position of a word is the value of its enumerator in the header: GetWord indexes these
// arrays by value and GetValue returns the index found, so "pathtracer" at index 1 is
// EI_PATHTRACER. Reordering or inserting a word without changing the enumeration gives existing
// files another meaning.
constexpr std::array<const char*, 4> kIntegrator{"finalgather", "pathtracer", "montecarlo", "none"};
constexpr std::array<const char*, 3> kClampMaterials{"none", "component", "intensity"};
constexpr std::array<const char*, 3> kFGCache{"off", "irradiance", "radiancesh"};
constexpr std::array<const char*, 4> kPTFilter{"none", "box", "gauss", "triangle"};
constexpr std::array<const char*, 7> kAAFilter{"Box", "CatmullRom", "Cubic", "Gauss", "Lanczos", "Mitchell", "Triangle"};
constexpr std::array<const char*, 2> kVertexBakeType{"TriangleSubdiv", "PerVertex"};
constexpr std::array<const char*, 2> kInstancing{"autodetect", "never"};

// Folds only the letters A to Z, so the result does not depend on the locale; any other byte must
// match exactly. Texts of different length are unequal at once, which also keeps the loop's index
// inside both.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Names the C++ type behind the untyped address a table row yields. The compiler cannot compare
// the two, so a row whose kind differs from its member's type would make the reader and writer
// treat the memory as the wrong type.
enum class EKind { Bool, Float, UInt, Int, Enum, Vector2, Colour };

// One row per setting. The name serves both as the element written and as the element recognised
// when reading, so renaming it makes the values in existing files go unread.
struct SField {
  const char* name;
  EKind kind;
  // Takes the settings object as an argument, so the same row reaches the field in the object
  // being loaded or saved and its counterpart in Defaults().
  void* (*at)(CBeastSettings&);
  // Required for EKind::Enum rows, where it is dereferenced without a check; the other kinds leave
  // it null.
  const CBeastSettings::SWordTable* words = nullptr;
};

// Each member pointer gives its own instantiation, a plain function that fits SField::at. The
// member's type is lost here and comes back only through the row's EKind.
template <auto Member>
void* At(CBeastSettings& settings) {
  return &(settings.*Member);
}

using S = CBeastSettings;

// Row order decides only the order of writing; reading looks fields up by name, so a file may hold
// them in another order. The word tables some rows below point to are defined further down, which
// is fine because only their addresses are taken here.
const SField kOutputVerbosity[] = {
    {"errorPrint", EKind::Bool, At<&S::errorPrint>},         {"warningPrint", EKind::Bool, At<&S::warningPrint>},
    {"benchmarkPrint", EKind::Bool, At<&S::benchmarkPrint>}, {"infoPrint", EKind::Bool, At<&S::infoPrint>},
    {"verbosePrint", EKind::Bool, At<&S::verbosePrint>},     {"progressPrint", EKind::Bool, At<&S::progressPrint>},
    {"eventLogPrint", EKind::Bool, At<&S::eventLogPrint>},
};

const SField kRenderSettings[] = {
    {"bias", EKind::Float, At<&S::bias>},
    {"tsIntersectionNormalization", EKind::Bool, At<&S::tsIntersectionNormalization>},
    {"tsIntersectionOrthogonalization", EKind::Bool, At<&S::tsIntersectionOrthogonalization>},
    {"tsOddUVFlipping", EKind::Bool, At<&S::tsOddUVFlipping>},
    {"tsVertexNormalization", EKind::Bool, At<&S::tsVertexNormalization>},
    {"tsVertexOrthogonalization", EKind::Bool, At<&S::tsVertexOrthogonalization>},
    {"vertexMergeThreshold", EKind::Float, At<&S::vertexMergeThreshold>},
    {"giTransparencyDepth", EKind::UInt, At<&S::giTransparencyDepth>},
    {"ignoreLightsLinks", EKind::Bool, At<&S::ignoreLightsLinks>},
    {"maxRayDepth", EKind::UInt, At<&S::maxRayDepth>},
    {"maxShadowRays", EKind::UInt, At<&S::maxShadowRays>},
    {"minShadowRays", EKind::UInt, At<&S::minShadowRays>},
    {"reflectionDepth", EKind::UInt, At<&S::reflectionDepth>},
    {"reflectionThreshold", EKind::Float, At<&S::reflectionThreshold>},
    {"shadowDepth", EKind::UInt, At<&S::shadowDepth>},
    {"shadowIgnoreLightsLinks", EKind::Bool, At<&S::shadowIgnoreLightsLinks>},
    {"transparencyDepth", EKind::UInt, At<&S::transparencyDepth>},
};

// filterSize is the only Vector2 row of all the tables, and ReadVector relies on that for its
// fallback.
const SField kAASettings[] = {
    {"maxSampleRate", EKind::Int, At<&S::maxSampleRate>},
    {"minSampleRate", EKind::Int, At<&S::minSampleRate>},
    {"contrast", EKind::Float, At<&S::contrast>},
    {"diagnose", EKind::Bool, At<&S::diagnose>},
    {"clamp", EKind::Bool, At<&S::clamp>},
    {"minValue", EKind::Float, At<&S::minValue>},
    {"maxValue", EKind::Float, At<&S::maxValue>},
    {"filter", EKind::Enum, At<&S::filter>, &S::kAAFilterWords},
    {"filterSize", EKind::Vector2, At<&S::filterSize>},
};

// ptDefaultColor, the last row, is the only Colour row of all the tables, and ReadColour relies on
// that for its fallback.
const SField kGISettings[] = {
    {"enableGI", EKind::Bool, At<&S::enableGI>},
    {"primaryIntegrator", EKind::Enum, At<&S::primaryIntegrator>, &S::kIntegratorWords},
    {"primaryIntensity", EKind::Float, At<&S::primaryIntensity>},
    {"primarySaturation", EKind::Float, At<&S::primarySaturation>},
    {"secondaryIntegrator", EKind::Enum, At<&S::secondaryIntegrator>, &S::kIntegratorWords},
    {"secondaryIntensity", EKind::Float, At<&S::secondaryIntensity>},
    {"secondarySaturation", EKind::Float, At<&S::secondarySaturation>},
    {"clampMaterials", EKind::Enum, At<&S::clampMaterials>, &S::kClampMaterialsWords},
    {"diffuseBoost", EKind::Float, At<&S::diffuseBoost>},
    {"emissiveScale", EKind::Float, At<&S::emissiveScale>},
    {"specularScale", EKind::Float, At<&S::specularScale>},
    {"enableCaustics", EKind::Bool, At<&S::enableCaustics>},
    {"ignoreNonDiffuse", EKind::Bool, At<&S::ignoreNonDiffuse>},
    {"prepassMaxSampleRate", EKind::Float, At<&S::prepassMaxSampleRate>},
    {"prepassMinSampleRate", EKind::Float, At<&S::prepassMinSampleRate>},
    {"fgRays", EKind::UInt, At<&S::fgRays>},
    {"fgContrastThreshold", EKind::Float, At<&S::fgContrastThreshold>},
    {"fgDepth", EKind::UInt, At<&S::fgDepth>},
    {"fgInterpolationPoints", EKind::UInt, At<&S::fgInterpolationPoints>},
    {"fgUseCache", EKind::Enum, At<&S::fgUseCache>, &S::kFGCacheWords},
    {"fgPreview", EKind::Bool, At<&S::fgPreview>},
    {"fgEstimatePoints", EKind::UInt, At<&S::fgEstimatePoints>},
    {"fgNormalThreshold", EKind::Float, At<&S::fgNormalThreshold>},
    {"fgGradientThreshold", EKind::Float, At<&S::fgGradientThreshold>},
    {"fgMaxRayLength", EKind::Float, At<&S::fgMaxRayLength>},
    {"fgClampRadiance", EKind::Bool, At<&S::fgClampRadiance>},
    {"fgCacheDirectLight", EKind::Bool, At<&S::fgCacheDirectLight>},
    {"fgCheckVisibility", EKind::Bool, At<&S::fgCheckVisibility>},
    {"fgCheckVisibilityDepth", EKind::UInt, At<&S::fgCheckVisibilityDepth>},
    {"fgLightLeakReduction", EKind::Bool, At<&S::fgLightLeakReduction>},
    {"fgLightLeakRadius", EKind::Float, At<&S::fgLightLeakRadius>},
    {"fgMaxSearchRadius", EKind::Float, At<&S::fgMaxSearchRadius>},
    {"fgAttenuationStart", EKind::Float, At<&S::fgAttenuationStart>},
    {"fgAttenuationStop", EKind::Float, At<&S::fgAttenuationStop>},
    {"fgFalloffExponent", EKind::Float, At<&S::fgFalloffExponent>},
    {"fgAOContrast", EKind::Float, At<&S::fgAOContrast>},
    {"fgAOInfluence", EKind::Float, At<&S::fgAOInfluence>},
    {"fgAOMaxDistance", EKind::Float, At<&S::fgAOMaxDistance>},
    {"fgAOScale", EKind::Float, At<&S::fgAOScale>},
    {"fgAOVisualize", EKind::Bool, At<&S::fgAOVisualize>},
    {"fgUseLegacy", EKind::Bool, At<&S::fgUseLegacy>},
    {"fgAccuracy", EKind::UInt, At<&S::fgAccuracy>},
    {"fgSmooth", EKind::Float, At<&S::fgSmooth>},
    {"fgDisableMinRadius", EKind::Bool, At<&S::fgDisableMinRadius>},
    {"ptAccuracy", EKind::Float, At<&S::ptAccuracy>},
    {"ptPointSize", EKind::Float, At<&S::ptPointSize>},
    {"ptNormalThreshold", EKind::Float, At<&S::ptNormalThreshold>},
    {"ptDepth", EKind::UInt, At<&S::ptDepth>},
    {"ptConservativeEnergyLimit", EKind::Float, At<&S::ptConservativeEnergyLimit>},
    {"ptPrecalcIrradiance", EKind::Bool, At<&S::ptPrecalcIrradiance>},
    {"ptPreview", EKind::Bool, At<&S::ptPreview>},
    {"ptCacheDirectLight", EKind::Bool, At<&S::ptCacheDirectLight>},
    {"ptCheckVisibility", EKind::Bool, At<&S::ptCheckVisibility>},
    {"ptDiffuseIllum", EKind::Bool, At<&S::ptDiffuseIllum>},
    {"ptSpecularIllum", EKind::Bool, At<&S::ptSpecularIllum>},
    {"ptTransmissiveIllum", EKind::Bool, At<&S::ptTransmissiveIllum>},
    {"ptFilterType", EKind::Enum, At<&S::ptFilterType>, &S::kPTFilterWords},
    {"ptFilterSize", EKind::Float, At<&S::ptFilterSize>},
    {"ptDefaultColor", EKind::Colour, At<&S::ptDefaultColor>},
};

const SField kTextureBakeSettings[] = {
    {"edgeDilation", EKind::UInt, At<&S::edgeDilation>},
    {"bilinearFilter", EKind::Bool, At<&S::bilinearFilter>},
    {"conservativeRasterization", EKind::Bool, At<&S::conservativeRasterization>},
};

const SField kVertexBakeSamplingOptions[] = {
    {"Type", EKind::Enum, At<&S::Type>, &S::kVertexBakeTypeWords},
    {"SubDivStepSize", EKind::UInt, At<&S::SubDivStepSize>},
    {"MinSamples", EKind::UInt, At<&S::MinSamples>},
    {"MaxSamples", EKind::UInt, At<&S::MaxSamples>},
};

const SField kADSSettings[] = {
    {"useSSE", EKind::Bool, At<&S::useSSE>},
    {"useInstancing", EKind::Enum, At<&S::useInstancing>, &S::kInstancingWords},
    {"instancingThreshold", EKind::UInt, At<&S::instancingThreshold>},
    {"gridMaxDepth", EKind::UInt, At<&S::gridMaxDepth>},
    {"gridThreshold", EKind::UInt, At<&S::gridThreshold>},
    {"gridDensity", EKind::UInt, At<&S::gridDensity>},
};

// A group of fields; `section` is the element the file wraps it in, if any.
struct SGroup {
  // The element that directly holds the fields. Load starts a group at this name and ReadGroup
  // stops at its end element.
  const char* name;
  const char* section;
  std::span<const SField> fields;
};

// The section matters only for writing. Load matches the group name at whatever depth it occurs,
// so outputVerbosity is found inside FrameSettings without FrameSettings being looked for.
const SGroup kGroups[] = {
    {"outputVerbosity", "FrameSettings", kOutputVerbosity},
    {"RenderSettings", nullptr, kRenderSettings},
    {"AASettings", nullptr, kAASettings},
    {"GISettings", nullptr, kGISettings},
    {"TextureBakeSettings", nullptr, kTextureBakeSettings},
    {"VertexBakeSamplingOptions", "VertexBakeSettings", kVertexBakeSamplingOptions},
    {"ADSSettings", nullptr, kADSSettings},
};

// Fallbacks of the reading: the built-in defaults, not the previous values.
const CBeastSettings& Defaults() {
  // Built on the first call and shared afterwards. StoreText casts its const away to use the row
  // accessors, but must never write through the result.
  static const CBeastSettings defaults;
  return defaults;
}

// ---------------------------------------------------------------------------
// Value texts, always in the C locale

template <typename T>
std::string NumberText(T value) {
  std::ostringstream out;
  // Under a global locale with digit grouping or a decimal comma, 4294967295 or 0.005 could
  // otherwise come out with separators that the reading does not accept.
  out.imbue(std::locale::classic());
  out << value;  // floats: six significant digits in the shortest form, as "%g"
  return out.str();
}

// One value extracted with leading white space skipped; false when none.
template <typename T>
bool ParseText(const char* text, T& value) {
  std::istringstream in(text);
  // Matches the locale used by NumberText, so a written number reads back whatever the program's
  // global locale is.
  in.imbue(std::locale::classic());
  // Booleans are accepted only as the words "true" and "false", the form the writer uses; "1"
  // fails and leads to the default.
  if constexpr (std::is_same_v<T, bool>) in >> std::boolalpha;
  // A failed extraction can still write to its target, for example a zero, so the caller's value
  // is touched only after success.
  T parsed{};
  in >> parsed;
  // Only the start of the text has to convert: "2.5" read as an unsigned integer gives 2 and the
  // rest is ignored. A number too large for the type counts as a failure.
  if (in.fail()) return false;
  value = parsed;
  return true;
}

// The address may point to any of the settings' enumerations. All of them are declared with
// int32_t as underlying type, so copying four bytes reads each one without casting the pointer to
// a type the object does not have.
int32_t LoadEnum(const void* address) {
  int32_t value = 0;
  std::memcpy(&value, address, sizeof value);
  return value;
}

void StoreEnum(void* address, int32_t value) { std::memcpy(address, &value, sizeof value); }

// Widens char by char, which is right for ASCII only. The element names, words and numbers passed
// here are all ASCII.
std::wstring Wide(std::string_view text) { return std::wstring(text.begin(), text.end()); }

// Puts each element on its own line. It keeps no stack of open elements, so the caller must pair
// every Open with a Close of the same name in the right nesting.
class CConfigWriter {
 public:
  explicit CConfigWriter(const orvane::io::IWriteFilePtr& file) : mWriter(file, false) {}

  void Open(const char* name) {
    mWriter.writeElement(Wide(name).c_str());
    mWriter.writeLineBreak();
  }
  void Close(const char* name) {
    mWriter.writeClosingTag(Wide(name).c_str());
    mWriter.writeLineBreak();
  }
  // Writes start tag, text and end tag without a break between them, so the text node holds the
  // value alone.
  void Value(const char* name, const std::string& text) {
    const std::wstring wideName = Wide(name);
    mWriter.writeElement(wideName.c_str());
    mWriter.writeText(Wide(text).c_str());
    mWriter.writeClosingTag(wideName.c_str());
    mWriter.writeLineBreak();
  }

  // Only reads the settings; the reference is non-const because the row accessors take one. The
  // casts below are valid only while each row's kind agrees with its member.
  void Field(const SField& field, CBeastSettings& settings) {
    void* address = field.at(settings);
    switch (field.kind) {
      case EKind::Bool: Value(field.name, *static_cast<bool*>(address) ? "true" : "false"); break;
      case EKind::Float: Value(field.name, NumberText(*static_cast<float*>(address))); break;
      case EKind::UInt: Value(field.name, NumberText(*static_cast<uint32_t*>(address))); break;
      case EKind::Int: Value(field.name, NumberText(*static_cast<int32_t*>(address))); break;
      // A value outside its table is written as the table's substitute word: a primaryIntegrator
      // of 7 is saved as "none" and reads back as EI_NONE.
      case EKind::Enum: Value(field.name, CBeastSettings::GetWord(*field.words, LoadEnum(address))); break;
      case EKind::Vector2: {
        const auto& vector = *static_cast<orvane::core::vector2d<float>*>(address);
        Open(field.name);
        Value("x", NumberText(vector.X));
        Value("y", NumberText(vector.Y));
        Close(field.name);
        break;
      }
      // Only the three colour channels get a child element; alpha is not written.
      case EKind::Colour: {
        const auto& colour = *static_cast<orvane::video::SColor*>(address);
        Open(field.name);
        Value("r", NumberText(colour.getRed()));
        Value("g", NumberText(colour.getGreen()));
        Value("b", NumberText(colour.getBlue()));
        Close(field.name);
        break;
      }
    }
  }

 private:
  orvane::io::CXMLWriter mWriter;
};

// ---------------------------------------------------------------------------
// Reading

using Reader = orvane::io::IXMLReaderUTF8;

bool IsStart(const Reader& reader) { return reader.getNodeType() == orvane::io::EXN_ELEMENT; }
bool IsEnd(const Reader& reader, std::string_view name) {
  return reader.getNodeType() == orvane::io::EXN_ELEMENT_END && EqualsNoCase(reader.getNodeName(), name);
}

// Reads a compound field's children up to its end element. The value starts
// at zero; a child without text keeps the value built so far. True when the
// end element arrived (the value is then complete), false at the end of input.
template <typename Store>
bool ReadCompound(Reader& reader, std::string_view fieldName, Store store) {
  while (reader.read()) {
    if (IsEnd(reader, fieldName)) return true;
    if (!IsStart(reader)) continue;
    // Copied because the next read moves the reader to another node, while the name is still
    // needed to tell store which child the text belongs to.
    const std::string child = reader.getNodeName();
    if (!reader.read()) return false;
    if (reader.getNodeType() == orvane::io::EXN_TEXT) {
      store(child, reader.getNodeData());
    } else if (IsEnd(reader, fieldName)) {
      // The field's end element has just been consumed in place of a text. Reading on from here
      // would run into the elements that follow the field.
      return true;
    }
  }
  return false;
}

// Builds the vector aside and assigns it once. With x "2" and y "abc" the result is (2, 1): text
// that does not convert gives 1, whereas a component with no child element stays 0.
void ReadVector(Reader& reader, const SField& field, orvane::core::vector2d<float>& target) {
  orvane::core::vector2d<float> value(0.0f, 0.0f);
  const bool complete = ReadCompound(reader, field.name, [&](const std::string& child, const char* text) {
    float* component = EqualsNoCase(child, "x") ? &value.X : EqualsNoCase(child, "y") ? &value.Y : nullptr;
    if (component != nullptr && !ParseText(text, *component)) *component = 1.0f;
  });
  // If the input ends inside the field, the components read so far are discarded for the default
  // of filterSize.
  target = complete ? value : Defaults().filterSize;
}

// Channels are collected aside as in ReadVector. One whose text does not convert takes the default
// colour's channel, 255 for red and 0 for green and blue, while one without a child element stays
// 0.
void ReadColour(Reader& reader, const SField& field, orvane::video::SColor& target) {
  orvane::video::SColor value(0, 0, 0, 0);
  const bool complete = ReadCompound(reader, field.name, [&](const std::string& child, const char* text) {
    uint32_t number = 0;
    if (EqualsNoCase(child, "r")) {
      value.setRed(ParseText(text, number) ? number : 255);
    } else if (EqualsNoCase(child, "g")) {
      value.setGreen(ParseText(text, number) ? number : 0);
    } else if (EqualsNoCase(child, "b")) {
      value.setBlue(ParseText(text, number) ? number : 0);
    }
  });
  target = complete ? value : Defaults().ptDefaultColor;
}

// A scalar field's text converted and stored; the default when it does not convert.
void StoreText(const SField& field, const char* text, CBeastSettings& settings) {
  void* address = field.at(settings);
  // The same accessor applied to the defaults yields this very field's built-in value, so no
  // separate table of fallbacks is needed.
  const void* fallback = field.at(const_cast<CBeastSettings&>(Defaults()));
  // The pointer type passed in selects the ParseText instantiation and the type of the fallback.
  // For fgRays the text "abc" stores 300, even if the object held 500 before.
  const auto parse = [&](auto* target) {
    if (!ParseText(text, *target)) *target = *static_cast<decltype(target)>(const_cast<void*>(fallback));
  };
  switch (field.kind) {
    case EKind::Bool: parse(static_cast<bool*>(address)); break;
    case EKind::Float: parse(static_cast<float*>(address)); break;
    case EKind::UInt: parse(static_cast<uint32_t*>(address)); break;
    case EKind::Int: parse(static_cast<int32_t*>(address)); break;
    case EKind::Enum: {
      std::string word;
      // The result can be ignored: on failure the word stays empty, matches no table entry, and
      // GetValue returns the fallback.
      ParseText(text, word);
      // An unknown word gives the field's default, not the table's out-of-range value: for
      // primaryIntegrator that is EI_FINALGATHER, not EI_NONE.
      StoreEnum(address, CBeastSettings::GetValue(*field.words, word, LoadEnum(fallback)));
      break;
    }
    // ReadGroup hands these kinds to ReadVector and ReadColour before it gets here.
    case EKind::Vector2:
    case EKind::Colour: break;
  }
}

// Reads one group's fields up to its end element or the end of input.
void ReadGroup(Reader& reader, const SGroup& group, CBeastSettings& settings) {
  while (reader.read()) {
    if (IsEnd(reader, group.name)) return;
    // End elements of single fields and stray text are passed over here, so the loop need not
    // track which field it has just left.
    if (!IsStart(reader)) continue;
    const SField* field = nullptr;
    for (const SField& candidate : group.fields) {
      if (EqualsNoCase(reader.getNodeName(), candidate.name)) field = &candidate;
    }
    // An unknown element is skipped without an error. Its text and end element are then ignored by
    // the loop, but a known field name nested inside it would still be read.
    if (field == nullptr) continue;
    if (field->kind == EKind::Vector2) {
      // The helper consumes everything up to the field's own end element, so the loop goes on with
      // the next sibling.
      ReadVector(reader, *field, *static_cast<orvane::core::vector2d<float>*>(field->at(settings)));
      continue;
    }
    if (field->kind == EKind::Colour) {
      ReadColour(reader, *field, *static_cast<orvane::video::SColor*>(field->at(settings)));
      continue;
    }
    if (!reader.read()) return;
    // Only a text node changes the field. An element without text leaves the present value alone,
    // while text that does not convert resets it to the default.
    if (reader.getNodeType() == orvane::io::EXN_TEXT) {
      StoreText(*field, reader.getNodeData(), settings);
    } else if (IsEnd(reader, group.name)) {
      // A field without text just before the group's end: the group is over.
      return;
    }
  }
}

}  // namespace

// The second member of each table must itself be a valid index, since GetWord uses it without
// another check. It need not be the field's default: useInstancing defaults to EIN_AUTODETECT, but
// its table falls back to EIN_NEVER.
const CBeastSettings::SWordTable CBeastSettings::kIntegratorWords{kIntegrator, EI_NONE};
const CBeastSettings::SWordTable CBeastSettings::kClampMaterialsWords{kClampMaterials, ECM_NONE};
const CBeastSettings::SWordTable CBeastSettings::kFGCacheWords{kFGCache, EFC_OFF};
const CBeastSettings::SWordTable CBeastSettings::kPTFilterWords{kPTFilter, EPF_NONE};
const CBeastSettings::SWordTable CBeastSettings::kAAFilterWords{kAAFilter, EAF_BOX};
const CBeastSettings::SWordTable CBeastSettings::kVertexBakeTypeWords{kVertexBakeType, EVB_TRIANGLESUBDIV};
const CBeastSettings::SWordTable CBeastSettings::kInstancingWords{kInstancing, EIN_NEVER};

const char* CBeastSettings::GetWord(const SWordTable& table, int32_t value) {
  // The sign is tested before the cast, which would turn a negative value into a huge index. With
  // the four integrator words, 7 becomes 3 and yields "none".
  if (value < 0 || static_cast<size_t>(value) >= table.words.size()) value = table.outOfRangeValue;
  return table.words[static_cast<size_t>(value)];
}

// The index found is the value itself, so "PathTracer" gives 1 in the integrator table.
int32_t CBeastSettings::GetValue(const SWordTable& table, std::string_view word, int32_t fallback) {
  for (size_t i = 0; i < table.words.size(); ++i) {
    if (EqualsNoCase(word, table.words[i])) return static_cast<int32_t>(i);
  }
  return fallback;
}

std::string CBeastSettings::Compose() const {
  const orvane::io::CMemoryWriteFilePtr buffer = new orvane::io::CMemoryWriteFile();
  {
    // The inner block ends the writer's life before the buffer's contents are taken.
    CConfigWriter writer(buffer);
    writer.Open("ILConfig");
    for (const SGroup& group : kGroups) {
      // A section is opened and closed around its single group; groups without one sit directly
      // under ILConfig.
      if (group.section != nullptr) writer.Open(group.section);
      writer.Open(group.name);
      // The const_cast only satisfies the accessor's signature, as Field does not modify the
      // settings.
      for (const SField& field : group.fields) writer.Field(field, const_cast<CBeastSettings&>(*this));
      writer.Close(group.name);
      if (group.section != nullptr) writer.Close(group.section);
    }
    writer.Close("ILConfig");
  }
  // The writer's UTF-16 (little-endian units) to UTF-8; ill-formed sequences are skipped.
  std::u16string units(buffer->getSize() / 2, u'\0');
  // Copying bytes avoids reading the buffer through a pointer of another type. The unit count is
  // the size halved, so an odd last byte would be left out.
  if (!units.empty()) std::memcpy(units.data(), buffer->getData(), units.size() * 2);
  return boost::locale::conv::utf_to_utf<char>(units, boost::locale::conv::skip);
}

bool CBeastSettings::Save(const orvane::io::IWriteFilePtr& file) {
  // Set before the write, so the name changes even when the write fails, unlike in the overload
  // that takes a path.
  fileName = file->getFileName();
  const std::string bytes = Compose();
  return file->write(bytes.data(), static_cast<orvane::u32>(bytes.size())) == static_cast<orvane::s32>(bytes.size());
}

bool CBeastSettings::Save(const std::string& path) {
  const std::string bytes = Compose();
  // On failure the function leaves before fileName is assigned, so the settings keep naming the
  // previous file.
  if (!platform::files::ReplaceFile(path, bytes.data(), bytes.size())) return false;
  fileName = path;
  return true;
}

void CBeastSettings::Load(const orvane::io::IReadFilePtr& file) {
  fileName = file->getFileName();
  const boost::intrusive_ptr<Reader> reader = GetEditorFileSystem()->createXMLReaderUTF8(file);
  // Without a reader the fields keep their values, though fileName already names the new file.
  if (!reader) return;
  // Enclosing elements such as ILConfig match no group and are simply stepped over. A group the
  // file lacks keeps the values the object had before the call; the defaults step in only for
  // fields whose text or compound value cannot be read.
  while (reader->read()) {
    if (!IsStart(*reader)) continue;
    for (const SGroup& group : kGroups) {
      if (EqualsNoCase(reader->getNodeName(), group.name)) {
        // Returns with the group's end element consumed, so the outer loop continues with whatever
        // follows the group.
        ReadGroup(*reader, group, *this);
        break;
      }
    }
  }
}
