// The lightmapper's settings: the defaults of a fresh record, the file written
// from them byte for byte, round trips, the reading of small and broken files,
// the word tables, and the save that reports whether the file was written.
#include "LightBuilder/BeastSettings.h"

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <locale>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "orvane/io/CMemoryReadFile.h"
#include "orvane/io/CMemoryWriteFile.h"
#include "platform/files.h"
#include "testSupport.h"
#include "buildPaths.h"

namespace fs = std::filesystem;
using lanthorn::test::ReadAll;
using lanthorn::test::ScopedCommaLocale;
using lanthorn::test::ScopedTempDir;
using lanthorn::test::WriteAll;

namespace {

// The expected bytes for a save of the defaults. The tests below compare against it, so a change
// of a default or of the layout has to be made in this file too.
const fs::path kBeastGolden = fs::path(LANTHORN_TEST_DATA_DIR) / "editor" / "lightmapper" / "BeastSettings.xml";

// A write file that takes no byte, as a full disk does.
class CFullWriteFile : public orvane::io::IWriteFile {
 public:
  // Reports 0 bytes written whatever it is asked to write, which is how Save can notice the
  // failure. The file name is still given, because Save takes it over into the record.
  orvane::s32 write(const void*, orvane::u32) override { return 0; }
  bool seek(orvane::s32, bool) override { return false; }
  orvane::s32 getPos() const override { return 0; }
  const char* getFileName() const override { return "full/BeastSettings.xml"; }
};

// The bytes Save hands to a file.
std::string Saved(CBeastSettings& settings) {
  // Collects the bytes in memory, so the comparison does not depend on the disk. The record is not
  // const because Save changes its fileName.
  const orvane::io::CMemoryWriteFilePtr file = new orvane::io::CMemoryWriteFile();
  EXPECT_TRUE(settings.Save(file));
  // An empty file gives an empty string without its data pointer being used.
  return file->getSize() == 0 ? std::string() : std::string(reinterpret_cast<const char*>(file->getData()), file->getSize());
}

// Takes the text by value, because the read file gets a writable pointer into it and this copy
// lives until Load has returned. The length is passed along, so a zero byte inside the text does
// not end it.
void LoadText(CBeastSettings& settings, std::string text, const char* name = "BeastSettings.xml") {
  settings.Load(orvane::io::createMemoryReadFile(text.data(), static_cast<orvane::u32>(text.size()), name, false));
}

// Every field of the record, named, for comparing and changing them all.
template <class Settings, class Visit>
void ForEachField(Settings& s, Visit visit) {
  // Calls the visitor with name and reference, in a fixed order that Differences depends on. A
  // field missing here is passed over by every helper below, so a new one must be added and the
  // count of 105 raised. fileName is not visited, as it is not part of the saved settings.
  visit("errorPrint", s.errorPrint), visit("warningPrint", s.warningPrint), visit("benchmarkPrint", s.benchmarkPrint);
  visit("infoPrint", s.infoPrint), visit("verbosePrint", s.verbosePrint), visit("progressPrint", s.progressPrint);
  visit("eventLogPrint", s.eventLogPrint), visit("bias", s.bias);
  visit("tsIntersectionNormalization", s.tsIntersectionNormalization);
  visit("tsIntersectionOrthogonalization", s.tsIntersectionOrthogonalization);
  visit("tsOddUVFlipping", s.tsOddUVFlipping), visit("tsVertexNormalization", s.tsVertexNormalization);
  visit("tsVertexOrthogonalization", s.tsVertexOrthogonalization);
  visit("vertexMergeThreshold", s.vertexMergeThreshold), visit("giTransparencyDepth", s.giTransparencyDepth);
  visit("ignoreLightsLinks", s.ignoreLightsLinks), visit("maxRayDepth", s.maxRayDepth);
  visit("maxShadowRays", s.maxShadowRays), visit("minShadowRays", s.minShadowRays);
  visit("reflectionDepth", s.reflectionDepth), visit("reflectionThreshold", s.reflectionThreshold);
  visit("shadowDepth", s.shadowDepth), visit("shadowIgnoreLightsLinks", s.shadowIgnoreLightsLinks);
  visit("transparencyDepth", s.transparencyDepth), visit("maxSampleRate", s.maxSampleRate);
  visit("minSampleRate", s.minSampleRate), visit("contrast", s.contrast), visit("diagnose", s.diagnose);
  visit("clamp", s.clamp), visit("minValue", s.minValue), visit("maxValue", s.maxValue);
  visit("filter", s.filter), visit("filterSize", s.filterSize), visit("enableGI", s.enableGI);
  visit("primaryIntegrator", s.primaryIntegrator), visit("primaryIntensity", s.primaryIntensity);
  visit("primarySaturation", s.primarySaturation), visit("secondaryIntegrator", s.secondaryIntegrator);
  visit("secondaryIntensity", s.secondaryIntensity), visit("secondarySaturation", s.secondarySaturation);
  visit("clampMaterials", s.clampMaterials), visit("diffuseBoost", s.diffuseBoost);
  visit("emissiveScale", s.emissiveScale), visit("specularScale", s.specularScale);
  visit("enableCaustics", s.enableCaustics), visit("ignoreNonDiffuse", s.ignoreNonDiffuse);
  visit("prepassMaxSampleRate", s.prepassMaxSampleRate), visit("prepassMinSampleRate", s.prepassMinSampleRate);
  visit("fgRays", s.fgRays), visit("fgContrastThreshold", s.fgContrastThreshold), visit("fgDepth", s.fgDepth);
  visit("fgInterpolationPoints", s.fgInterpolationPoints), visit("fgUseCache", s.fgUseCache);
  visit("fgPreview", s.fgPreview), visit("fgEstimatePoints", s.fgEstimatePoints);
  visit("fgNormalThreshold", s.fgNormalThreshold), visit("fgGradientThreshold", s.fgGradientThreshold);
  visit("fgMaxRayLength", s.fgMaxRayLength), visit("fgClampRadiance", s.fgClampRadiance);
  visit("fgCacheDirectLight", s.fgCacheDirectLight), visit("fgCheckVisibility", s.fgCheckVisibility);
  visit("fgCheckVisibilityDepth", s.fgCheckVisibilityDepth), visit("fgLightLeakReduction", s.fgLightLeakReduction);
  visit("fgLightLeakRadius", s.fgLightLeakRadius), visit("fgMaxSearchRadius", s.fgMaxSearchRadius);
  visit("fgAttenuationStart", s.fgAttenuationStart), visit("fgAttenuationStop", s.fgAttenuationStop);
  visit("fgFalloffExponent", s.fgFalloffExponent), visit("fgAOContrast", s.fgAOContrast);
  visit("fgAOInfluence", s.fgAOInfluence), visit("fgAOMaxDistance", s.fgAOMaxDistance);
  visit("fgAOScale", s.fgAOScale), visit("fgAOVisualize", s.fgAOVisualize), visit("fgUseLegacy", s.fgUseLegacy);
  visit("fgAccuracy", s.fgAccuracy), visit("fgSmooth", s.fgSmooth), visit("fgDisableMinRadius", s.fgDisableMinRadius);
  visit("ptAccuracy", s.ptAccuracy), visit("ptPointSize", s.ptPointSize);
  visit("ptNormalThreshold", s.ptNormalThreshold), visit("ptDepth", s.ptDepth);
  visit("ptConservativeEnergyLimit", s.ptConservativeEnergyLimit);
  visit("ptPrecalcIrradiance", s.ptPrecalcIrradiance), visit("ptPreview", s.ptPreview);
  visit("ptCacheDirectLight", s.ptCacheDirectLight), visit("ptCheckVisibility", s.ptCheckVisibility);
  visit("ptDiffuseIllum", s.ptDiffuseIllum), visit("ptSpecularIllum", s.ptSpecularIllum);
  visit("ptTransmissiveIllum", s.ptTransmissiveIllum), visit("ptFilterType", s.ptFilterType);
  visit("ptFilterSize", s.ptFilterSize), visit("ptDefaultColor", s.ptDefaultColor);
  visit("edgeDilation", s.edgeDilation), visit("bilinearFilter", s.bilinearFilter);
  visit("conservativeRasterization", s.conservativeRasterization), visit("Type", s.Type);
  visit("SubDivStepSize", s.SubDivStepSize), visit("MinSamples", s.MinSamples), visit("MaxSamples", s.MaxSamples);
  visit("useSSE", s.useSSE), visit("useInstancing", s.useInstancing);
  visit("instancingThreshold", s.instancingThreshold), visit("gridMaxDepth", s.gridMaxDepth);
  visit("gridThreshold", s.gridThreshold), visit("gridDensity", s.gridDensity);
}

// Counts by visiting, so the number follows the list above. The record exists only to give the
// visitor something to refer to.
int FieldCount() {
  CBeastSettings settings;
  int count = 0;
  ForEachField(settings, [&](const char*, auto&) { ++count; });
  return count;
}

// The names of the fields that differ (colours by red, green and blue).
std::vector<std::string> Differences(CBeastSettings& a, CBeastSettings& b) {
  // Works in two passes. The first notes where each field of b lies, the second walks a and pairs
  // the fields by position, which holds because both walks use the same order.
  std::vector<const void*> addresses;
  ForEachField(b, [&](const char*, auto& field) { addresses.push_back(&field); });
  std::vector<std::string> names;
  size_t i = 0;
  ForEachField(a, [&](const char* name, auto& field) {
    using T = std::remove_reference_t<decltype(field)>;
    // The cast back from an untyped address is valid because the same position has the same type
    // in both records.
    const T& other = *static_cast<const T*>(addresses[i++]);
    bool equal;
    if constexpr (std::is_same_v<T, orvane::video::SColor>) {
      // Alpha is left out, since the file carries only r, g and b for a colour.
      equal = field.getRed() == other.getRed() && field.getGreen() == other.getGreen() &&
              field.getBlue() == other.getBlue();
    } else if constexpr (std::is_same_v<T, orvane::core::vector2d<float>>) {
      equal = field.X == other.X && field.Y == other.Y;
    } else {
      // Floats are compared exactly too, so a save that wrote too few digits shows up as a
      // difference.
      equal = field == other;
    }
    if (!equal) names.emplace_back(name);
  });
  return names;
}

template <class E>
int32_t ValueCount(E) {
  // The number of valid values by enumeration type; the argument's value is not used. Enumerations
  // not named here have two. ChangeEveryField wraps round at this number, so it must grow with the
  // enumeration.
  if constexpr (std::is_same_v<E, CBeastSettings::EIntegrator>) return 4;
  if constexpr (std::is_same_v<E, CBeastSettings::EClampMaterials>) return 3;
  if constexpr (std::is_same_v<E, CBeastSettings::EFGCache>) return 3;
  if constexpr (std::is_same_v<E, CBeastSettings::EPTFilter>) return 4;
  if constexpr (std::is_same_v<E, CBeastSettings::EAAFilter>) return 7;
  return 2;
}

// Every field moved off its default to a value the file carries exactly.
void ChangeEveryField(CBeastSettings& settings) {
  ForEachField(settings, [](const char*, auto& field) {
    using T = std::remove_reference_t<decltype(field)>;
    if constexpr (std::is_same_v<T, bool>) {
      field = !field;
    } else if constexpr (std::is_same_v<T, float>) {
      // For example, prepassMinSampleRate goes from -4 to -3.75.
      field = field + 0.25f;
    } else if constexpr (std::is_same_v<T, uint32_t> || std::is_same_v<T, int32_t>) {
      // The unsigned fields may wrap: maxShadowRays goes from 4294967295 to 6, which the round
      // trip test expects. A signed one such as minSampleRate goes from -2 to 5.
      field = field + 7;
    } else if constexpr (std::is_enum_v<T>) {
      // Takes the next value and wraps from the last to the first, so the result is valid and,
      // with at least two values, differs from the old one. The integrators go from 0 to 1 and
      // from 1 to 2.
      field = static_cast<T>((field + 1) % ValueCount(field));
    } else if constexpr (std::is_same_v<T, orvane::video::SColor>) {
      // Differs from the default red in all three parts that the file carries. Alpha stays 255.
      field = orvane::video::SColor(255, 10, 20, 30);
    } else {
      field = orvane::core::vector2d<float>(2.5f, 0.75f);
    }
  });
}

TEST(BeastSettings, FreshRecordHoldsTheDefaults) {
  const CBeastSettings settings;
  // Guards the helpers: if a field is added to or dropped from the list, this number has to be
  // changed knowingly.
  EXPECT_EQ(FieldCount(), 105);
  EXPECT_EQ(settings.fileName, "BeastSettings.xml");
  // The largest 32-bit value, which a file may also give as -1.
  EXPECT_EQ(settings.maxShadowRays, 4294967295u);
  EXPECT_EQ(settings.minSampleRate, -2);
  EXPECT_EQ(settings.prepassMinSampleRate, -4.0f);
  EXPECT_EQ(settings.filterSize.X, 1.0f);
  EXPECT_EQ(settings.filterSize.Y, 1.0f);
  EXPECT_EQ(settings.ptDefaultColor.getRed(), 255u);
  EXPECT_EQ(settings.ptDefaultColor.getGreen(), 0u);
  EXPECT_EQ(settings.ptDefaultColor.getBlue(), 0u);
  EXPECT_EQ(settings.ptDefaultColor.getAlpha(), 255u);
  EXPECT_EQ(settings.filter, CBeastSettings::EAF_BOX);
  // These are compared as numbers because the values are positions in the word tables; the words
  // stand beside them.
  EXPECT_EQ(settings.primaryIntegrator, 0);    // finalgather
  EXPECT_EQ(settings.secondaryIntegrator, 1);  // pathtracer
  EXPECT_EQ(settings.clampMaterials, 0);       // none
  EXPECT_EQ(settings.fgUseCache, 1);           // irradiance
  EXPECT_EQ(settings.ptFilterType, 1);         // box
  EXPECT_EQ(settings.Type, 0);                 // TriangleSubdiv
  EXPECT_EQ(settings.useInstancing, 0);        // autodetect
}

TEST(BeastSettings, WordTablesNameValuesAndFallBack) {
  using S = CBeastSettings;
  // Holds the table by reference, so each row looks into the record's own table.
  struct Case {
    const S::SWordTable& table;
    int32_t value;
    const char* word;
  };
  // Each table is tried with a value it has and with one it lacks. The word for the latter belongs
  // to the table and need not be its first: an integrator of 7 gives "none", which is value 3,
  // while a filter of 7, one past the last, gives "Box", which is value 0.
  const Case words[] = {
      {S::kIntegratorWords, 2, "montecarlo"}, {S::kIntegratorWords, 7, "none"},
      {S::kClampMaterialsWords, 2, "intensity"}, {S::kClampMaterialsWords, -1, "none"},
      {S::kFGCacheWords, 2, "radiancesh"}, {S::kFGCacheWords, 3, "off"},
      {S::kPTFilterWords, 3, "triangle"}, {S::kPTFilterWords, 4, "none"},
      {S::kAAFilterWords, 5, "Mitchell"}, {S::kAAFilterWords, 7, "Box"},
      {S::kVertexBakeTypeWords, 1, "PerVertex"}, {S::kVertexBakeTypeWords, 2, "TriangleSubdiv"},
      {S::kInstancingWords, 0, "autodetect"}, {S::kInstancingWords, 5, "never"},
  };
  for (const Case& c : words) EXPECT_STREQ(S::GetWord(c.table, c.value), c.word) << c.value;
  // Letter case does not matter. The last argument is the result for an unknown word; where a word
  // is known it differs from the expected value, so a failed search cannot pass for a match.
  // "sinc" is unknown and gives back the 4.
  EXPECT_EQ(S::GetValue(S::kAAFilterWords, "CATMULLROM", 0), 1);
  EXPECT_EQ(S::GetValue(S::kAAFilterWords, "box", 3), 0);
  EXPECT_EQ(S::GetValue(S::kAAFilterWords, "sinc", 4), 4);
  EXPECT_EQ(S::GetValue(S::kPTFilterWords, "Gauss", 0), 2);
}

TEST(BeastSettings, SaveOfTheDefaultsIsTheGoldenFile) {
  CBeastSettings settings;
  const std::string bytes = Saved(settings);
  const std::string golden = ReadAll(kBeastGolden);
  // Stops here if the file cannot be read, with its path in the message, instead of comparing
  // against nothing.
  ASSERT_FALSE(golden.empty()) << kBeastGolden;
  EXPECT_EQ(bytes, golden);
  // What the golden file itself promises.
  EXPECT_EQ(bytes.rfind("<ILConfig>\r\n", 0), 0u);
  EXPECT_TRUE(bytes.ends_with("</ILConfig>\r\n"));
  size_t lines = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    // Every byte must be plain ASCII and every line must end in a carriage return and a line feed,
    // whatever the platform.
    EXPECT_LT(static_cast<unsigned char>(bytes[i]), 0x80u) << i;
    if (bytes[i] == '\n') {
      ++lines;
      EXPECT_EQ(bytes[i - 1], '\r') << i;
    }
  }
  EXPECT_EQ(lines, 132u);
  // Samples of each kind of value, so a failure names the line concerned. A float is written in
  // short form: 0.005 and 0.707, not the longer decimals of the nearest float.
  for (const char* line : {"\t\t\t<errorPrint>true</errorPrint>\r\n", "\t\t<bias>0.005</bias>\r\n",
                           "\t\t<filterSize>\r\n\t\t\t<x>1</x>\r\n\t\t\t<y>1</y>\r\n\t\t</filterSize>\r\n",
                           "\t\t<ptDefaultColor>\r\n\t\t\t<r>255</r>\r\n\t\t\t<g>0</g>\r\n\t\t\t<b>0</b>\r\n"
                           "\t\t</ptDefaultColor>\r\n",
                           "\t\t<maxShadowRays>4294967295</maxShadowRays>\r\n", "\t\t<ptNormalThreshold>0.707</ptNormalThreshold>\r\n"}) {
    EXPECT_NE(bytes.find(line), std::string::npos) << line;
  }
  // The name belongs to the record in memory and must not reach the file.
  EXPECT_EQ(bytes.find("fileName"), std::string::npos);
}

TEST(BeastSettings, SaveWritesTheSameBytesInACommaLocale) {
  const ScopedCommaLocale commaLocale;
  ASSERT_NE(commaLocale.name(), nullptr) << "scripts/install-deps.sh generates de_DE.UTF-8";
  // Sets the C++ global locale, which newly made streams take over. The former one is returned and
  // kept for putting back.
  const std::locale previous = std::locale::global(std::locale(commaLocale.name()));
  CBeastSettings settings;
  const std::string bytes = Saved(settings);
  CBeastSettings loaded;
  // Half is a value that a comma locale would write as "0,5", or read back as 0 by stopping at the
  // point. The whole numbers among the defaults would not show that.
  settings.prepassMinSampleRate = 0.5f;
  LoadText(loaded, Saved(settings));
  // Put back before the comparisons. Nothing between the change and this line leaves the test
  // early, as Saved checks with EXPECT and not ASSERT.
  std::locale::global(previous);
  EXPECT_EQ(bytes, ReadAll(kBeastGolden));
  EXPECT_EQ(loaded.prepassMinSampleRate, 0.5f);
}

TEST(BeastSettings, RoundTripKeepsEveryField) {
  for (const bool changed : {false, true}) {
    CBeastSettings source;
    if (changed) {
      ChangeEveryField(source);
      // Proves that each field did move; one still at its default would pass the round trip even
      // if it were neither saved nor loaded. The unique_ptr provides the changeable object that
      // Differences asks for, alive until the end of the statement.
      EXPECT_EQ(Differences(source, *std::make_unique<CBeastSettings>()).size(), 105u);
    }
    CBeastSettings target;
    LoadText(target, Saved(source));
    EXPECT_EQ(Differences(source, target), std::vector<std::string>()) << "changed " << changed;
    // 4294967295 plus 7 wraps to 6 in 32 bits.
    EXPECT_EQ(target.maxShadowRays, changed ? 6u : 4294967295u);
  }
}

TEST(BeastSettings, LoadAndSaveTakeTheFilesNames) {
  CBeastSettings settings;
  // The document holds no setting at all, and the name is taken over from the read file all the
  // same.
  LoadText(settings, "<ILConfig/>", "cfg/Other.xml");
  EXPECT_EQ(settings.fileName, "cfg/Other.xml");
  const orvane::io::IWriteFilePtr full = new CFullWriteFile();
  // This write fails, yet the name changes. A failed save to a path is different and keeps the
  // former name, as SaveReportsFailedWrites shows.
  settings.Save(full);
  EXPECT_EQ(settings.fileName, "full/BeastSettings.xml");
}

// Which fields a small file changes, and to what.
TEST(BeastSettings, LoadReadsWhatTheFileHolds) {
  // The checks are plain function pointers, which the lambdas convert to because they capture
  // nothing. Rows that start from the defaults simply leave out the last member.
  struct Case {
    const char* what;
    const char* file;
    void (*expect)(CBeastSettings& loaded, CBeastSettings& defaults);
    // What the record held before the load, when not the defaults.
    void (*before)(CBeastSettings& held) = nullptr;
  };
  // Each text is loaded into a record of its own. In the third row only infoPrint changes: a text
  // of 0 does not turn errorPrint off.
  const Case cases[] = {
      {"only maxRayDepth", "<ILConfig><RenderSettings><maxRayDepth>9</maxRayDepth></RenderSettings></ILConfig>",
       [](CBeastSettings& s, CBeastSettings& d) {
         EXPECT_EQ(Differences(s, d), std::vector<std::string>{"maxRayDepth"});
         EXPECT_EQ(s.maxRayDepth, 9u);
       }},
      {"maxRayDepth outside its group", "<ILConfig><maxRayDepth>9</maxRayDepth><GISettings><maxRayDepth>9</maxRayDepth></GISettings></ILConfig>",
       [](CBeastSettings& s, CBeastSettings& d) { EXPECT_EQ(Differences(s, d), std::vector<std::string>()); }},
      {"errorPrint 0, warningPrint 1, infoPrint false",
       "<outputVerbosity><errorPrint>0</errorPrint><warningPrint>1</warningPrint><infoPrint>false</infoPrint>"
       "<verbosePrint>False</verbosePrint></outputVerbosity>",
       [](CBeastSettings& s, CBeastSettings& d) { EXPECT_EQ(Differences(s, d), std::vector<std::string>{"infoPrint"}); }},
      {"names in capitals", "<OUTPUTVERBOSITY><ERRORPRINT>false</ERRORPRINT></OUTPUTVERBOSITY>",
       [](CBeastSettings& s, CBeastSettings&) { EXPECT_FALSE(s.errorPrint); }},
      {"filterSize with x only", "<AASettings><filterSize><x>2</x></filterSize></AASettings>",
       [](CBeastSettings& s, CBeastSettings&) {
         // The pair is built from zero and replaces the old one whole, so the missing y becomes 0
         // and does not keep its default of 1.
         EXPECT_EQ(s.filterSize.X, 2.0f);
         EXPECT_EQ(s.filterSize.Y, 0.0f);
       }},
      {"a file ending inside filterSize", "<AASettings><filterSize><x>7</x><y>8</y>",
       [](CBeastSettings& s, CBeastSettings&) {
         // The closing tag of filterSize is missing, so the 7 and 8 already read are dropped and
         // the size is (1, 1).
         EXPECT_EQ(s.filterSize.X, 1.0f);
         EXPECT_EQ(s.filterSize.Y, 1.0f);
       }},
      // Whatever the record held: the input that ends first gives (1, 1).
      {"a file ending inside filterSize over another size", "<AASettings><filterSize><x>7</x><y>8</y>",
       [](CBeastSettings& s, CBeastSettings&) { EXPECT_EQ(s.filterSize, orvane::core::vector2df(1.0f, 1.0f)); },
       [](CBeastSettings& held) { held.filterSize = orvane::core::vector2df(5.0f, 6.0f); }},
      {"a file ending inside filterSize's x over another size", "<AASettings><filterSize><x>7",
       [](CBeastSettings& s, CBeastSettings&) { EXPECT_EQ(s.filterSize, orvane::core::vector2df(1.0f, 1.0f)); },
       [](CBeastSettings& held) { held.filterSize = orvane::core::vector2df(0.0f, 0.0f); }},
      {"r 300", "<GISettings><ptDefaultColor><r>300</r><g>1</g><b>2</b></ptDefaultColor></GISettings>",
       [](CBeastSettings& s, CBeastSettings&) {
         // A colour part keeps the low eight bits: 300 - 256 = 44.
         EXPECT_EQ(s.ptDefaultColor.getRed(), 44u);
         EXPECT_EQ(s.ptDefaultColor.getGreen(), 1u);
         EXPECT_EQ(s.ptDefaultColor.getBlue(), 2u);
       }},
      {"maxShadowRays -1", "<RenderSettings><maxShadowRays>-1</maxShadowRays><minShadowRays>-1</minShadowRays></RenderSettings>",
       [](CBeastSettings& s, CBeastSettings&) {
         // A negative number wraps to unsigned, so -1 becomes the largest value. minShadowRays
         // shows that this comes from the conversion and not from a default.
         EXPECT_EQ(s.maxShadowRays, 4294967295u);
         EXPECT_EQ(s.minShadowRays, 4294967295u);
       }},
      {"filter CATMULLROM", "<AASettings><filter>CATMULLROM</filter></AASettings>",
       [](CBeastSettings& s, CBeastSettings&) { EXPECT_EQ(s.filter, CBeastSettings::EAF_CATMULLROM); }},
      {"a float abc", "<RenderSettings><bias>abc</bias><reflectionThreshold> 0.25xyz</reflectionThreshold></RenderSettings>",
       [](CBeastSettings& s, CBeastSettings&) {
         // "abc" has no number at its start and gives the default. In " 0.25xyz" the leading space
         // is skipped and the letters after the number are ignored.
         EXPECT_EQ(s.bias, 0.005f);
         EXPECT_EQ(s.reflectionThreshold, 0.25f);
       }},
      {"a group met twice", "<ILConfig><ADSSettings><gridDensity>3</gridDensity><gridMaxDepth>9</gridMaxDepth></ADSSettings>"
                            "<ADSSettings><gridDensity>4</gridDensity></ADSSettings></ILConfig>",
       [](CBeastSettings& s, CBeastSettings&) {
         // The second group only replaces what it names: gridDensity goes from 3 to 4, and
         // gridMaxDepth keeps the 9 of the first.
         EXPECT_EQ(s.gridDensity, 4u);
         EXPECT_EQ(s.gridMaxDepth, 9u);
       }},
      {"groups at any depth", "<a><b><c><VertexBakeSamplingOptions><MaxSamples>12</MaxSamples></VertexBakeSamplingOptions></c></b>"
                              "<TextureBakeSettings><edgeDilation>1</edgeDilation></TextureBakeSettings></a>",
       [](CBeastSettings& s, CBeastSettings&) {
         // Groups are found by name wherever they stand, and the root element need not be
         // ILConfig.
         EXPECT_EQ(s.MaxSamples, 12u);
         EXPECT_EQ(s.edgeDilation, 1u);
       }},
      {"a group inside a group is passed over",
       "<GISettings><RenderSettings><maxRayDepth>9</maxRayDepth></RenderSettings><fgRays>8</fgRays></GISettings>",
       [](CBeastSettings& s, CBeastSettings&) {
         // The inner group is skipped whole, leaving maxRayDepth at its default of 6, and reading
         // goes on in the outer group with fgRays.
         EXPECT_EQ(s.maxRayDepth, 6u);
         EXPECT_EQ(s.fgRays, 8u);
       }},
      {"attributes, comments, stray text", "<ILConfig a=\"1\">stray<!-- c --><AASettings x=\"y\"><!-- c --><contrast q=\"2\">0.5</contrast>"
                                           "text</AASettings></ILConfig>",
       [](CBeastSettings& s, CBeastSettings& d) {
         EXPECT_EQ(s.contrast, 0.5f);
         EXPECT_EQ(Differences(s, d), std::vector<std::string>{"contrast"});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CBeastSettings loaded;
    CBeastSettings defaults;
    // Has to run before the load, as it sets the values that the load must replace. The second
    // record stays untouched for the comparison.
    if (c.before != nullptr) c.before(loaded);
    LoadText(loaded, c.file);
    c.expect(loaded, defaults);
  }
}

// A text that converts to nothing gives the built-in default, not the value
// the field held before.
TEST(BeastSettings, UnconvertibleTextGivesTheDefaultNotThePreviousValue) {
  // All four fields are moved off their defaults first, so the defaults found afterwards can only
  // have come from the load.
  CBeastSettings settings;
  settings.filter = CBeastSettings::EAF_GAUSS;
  settings.bias = 0.5f;
  settings.maxRayDepth = 12;
  settings.errorPrint = false;
  LoadText(settings,
           "<AASettings><filter>sinc</filter></AASettings><RenderSettings><bias>abc</bias><maxRayDepth>x</maxRayDepth>"
           "</RenderSettings><outputVerbosity><errorPrint>yes</errorPrint></outputVerbosity>");
  EXPECT_EQ(settings.filter, CBeastSettings::EAF_BOX);
  EXPECT_EQ(settings.bias, 0.005f);
  EXPECT_EQ(settings.maxRayDepth, 6u);
  // "yes" is not a word the reader knows, so the field returns to true although it held false.
  EXPECT_TRUE(settings.errorPrint);
}

// Saving turns the number into the table's fallback word, and loading turns that word into its own
// value: 7 becomes "none" and then 3, 5 becomes "never" and then 1.
TEST(BeastSettings, OutOfRangeEnumerationsReadBackAsTheirWordsValue) {
  CBeastSettings settings;
  settings.primaryIntegrator = static_cast<CBeastSettings::EIntegrator>(7);
  settings.useInstancing = static_cast<CBeastSettings::EInstancing>(5);
  const std::string bytes = Saved(settings);
  EXPECT_NE(bytes.find("<primaryIntegrator>none</primaryIntegrator>"), std::string::npos);
  EXPECT_NE(bytes.find("<useInstancing>never</useInstancing>"), std::string::npos);
  CBeastSettings loaded;
  LoadText(loaded, bytes);
  EXPECT_EQ(loaded.primaryIntegrator, 3);
  EXPECT_EQ(loaded.useInstancing, 1);
}

// Broken and hostile files are read as far as the reader goes; fields with
// no text keep their values, and empty compound children keep the value built.
TEST(BeastSettings, BrokenFilesAreReadAsFarAsTheyGo) {
  CBeastSettings truncated;
  LoadText(truncated, "<ILConfig><RenderSettings><maxRayDepth>9</maxRayDepth><shadowDepth>4</shad");
  // The finished element counts although its group is never closed. Nothing is expected of
  // shadowDepth, whose closing tag is cut off.
  EXPECT_EQ(truncated.maxRayDepth, 9u);

  CBeastSettings empties;
  empties.maxRayDepth = 11;
  LoadText(empties,
           "<RenderSettings><maxRayDepth/><shadowDepth></shadowDepth></RenderSettings>"
           "<AASettings><filterSize><x>3</x><x/><y></y></filterSize></AASettings>"
           "<GISettings><ptDefaultColor><r/><g>9</g></ptDefaultColor><fgRays>5</fgRays></GISettings>");
  // An empty element leaves a simple field alone, so the 11 set above survives.
  EXPECT_EQ(empties.maxRayDepth, 11u);
  EXPECT_EQ(empties.shadowDepth, 2u);
  // The second, empty x does not wipe out the 3 read before it. y has no text at all and stays at
  // the 0 the pair was built with.
  EXPECT_EQ(empties.filterSize.X, 3.0f);
  EXPECT_EQ(empties.filterSize.Y, 0.0f);
  // Red becomes 0, not the default 255, because the colour too is built from zero and the empty r
  // adds nothing.
  EXPECT_EQ(empties.ptDefaultColor.getRed(), 0u);
  EXPECT_EQ(empties.ptDefaultColor.getGreen(), 9u);
  EXPECT_EQ(empties.fgRays, 5u);

  // A number of 1048576 digits, 10000 groups opened and not closed, a file ending inside a colour,
  // tags that do not match, and a text with a zero byte. That last one needs its length of 20
  // spelled out, or the string would end at the zero.
  const std::string hostile[] = {
      "<ILConfig><RenderSettings><bias>" + std::string(1 << 20, '7') + "</bias></RenderSettings></ILConfig>",
      [] {
        std::string deep;
        for (int i = 0; i < 10000; ++i) deep += "<AASettings>";
        return deep + "<contrast>0.5</contrast>";
      }(),
      "<GISettings><ptDefaultColor><r>",
      "<<<>>></></AASettings><filterSize></x>",
      std::string("\xEF\xBB\xBF<ILConfig>\0<bias>", 20),
  };
  // Only the return from Load and the name taken over are checked. The values are left open, since
  // they depend on how far the reader got.
  for (const std::string& file : hostile) {
    CBeastSettings settings;
    LoadText(settings, file);
    EXPECT_EQ(settings.fileName, "BeastSettings.xml");
  }
}

// A full disk or a refused write is not reported as a saved file, and a path
// save replaces the file whole or leaves the old one.
TEST(BeastSettings, SaveReportsFailedWrites) {
  CBeastSettings settings;
  const orvane::io::IWriteFilePtr full = new CFullWriteFile();
  // Not one byte was accepted, so a result of true would report a file that does not exist.
  EXPECT_FALSE(settings.Save(full));

  const ScopedTempDir dir;
  const fs::path path = dir.path() / "BeastSettings.xml";
  WriteAll(path, "old");
  EXPECT_TRUE(settings.Save(path.string()));
  // Nothing of the former "old" may remain.
  EXPECT_EQ(ReadAll(path), ReadAll(kBeastGolden));
  EXPECT_EQ(settings.fileName, path.string());

  // Moves the record away from the golden bytes. If one of the refused saves below wrote after
  // all, the file would no longer equal the golden one.
  settings.maxRayDepth = 9;
  ASSERT_TRUE(platform::files::SetReadOnly(path.string(), true));
  EXPECT_FALSE(settings.Save(path.string()));
  EXPECT_EQ(ReadAll(path), ReadAll(kBeastGolden));
  // The folder does not exist, so the save has to report failure and not create it silently.
  EXPECT_FALSE(settings.Save((dir.path() / "missing" / "BeastSettings.xml").string()));
  // Neither refused save may change the name; it is still that of the last save that worked.
  EXPECT_EQ(settings.fileName, path.string());
  // Write permission is given back so that the temporary folder can be removed: some platforms
  // refuse to delete a read-only file.
  platform::files::SetReadOnly(path.string(), false);
}

// One record loaded from the default file again and again writes the file's
// bytes back each time: nothing of a load is kept into the next. (How long
// a load and a save take is measured by bench/editor/beastSettings_bench.cpp.)
TEST(BeastSettings, ARecordLoadedAgainAndAgainSavesTheFilesBytesEachTime) {
  const std::string golden = ReadAll(kBeastGolden);
  ASSERT_FALSE(golden.empty()) << kBeastGolden;
  // A single record for all rounds, made outside the loop on purpose: a new one each time would
  // hide anything left over from the load before.
  CBeastSettings settings;
  for (int i = 0; i < 20; ++i) {
    LoadText(settings, golden);
    // Stops at the first round that differs and names it, counted from 1.
    ASSERT_EQ(Saved(settings), golden) << "load " << i + 1;
  }
}

}  // namespace
