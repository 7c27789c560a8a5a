// Building and destroying the lightmapper configuration window (its form,
// one read of the configuration file, 105 setting rows through four binders)
// against the same form with the same file read and the same rows appended
// directly to its four bare property grids: no binders, no bindings, no
// label fitting. The aim is at most 1.3 times the plain build:
//   BM_BeastConfigWindowBuild: the window made and destroyed;
//   BM_PlainBeastRowsBuild:    the plain rows made and destroyed;
//   BM_BeastConfigAgainstPlain: both, alternated, with "ratio" as a counter.
// It needs a display, for example:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/editor_bench --benchmark_filter=Beast
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/colour.h>
#include <wx/propgrid/advprops.h>
#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>

#include "Forms/DlgBeastConfig.h"
#include "LightBuilder/BeastConfigWindow.h"
#include "LightBuilder/BeastSettings.h"
#include "LightBuilder/LightBuilder.h"
#include "Orvane/EditorFileSystem.h"
#include "benchSetUp.h"
#include "wxToolkit.h"

namespace {

// One row of the plain build: its kind, label and variable.
enum class EBeastBenchKind { Bool, Float, UInt, Int, Enum, Colour, Pair };
// A row holds the address of a setting, not its value, so the settings object must outlive the
// table and the value is read only when the property is made.
struct SBeastBenchRow {
  EBeastBenchKind kind;
  const char* label;
  // The pointer is untyped, and `kind` alone picks the cast in BeastBenchProperty. The two must
  // agree: Bool with bool, Float with float, UInt with uint32_t, Int and Enum with int32_t, Colour
  // with SColor, Pair with vector2d<float>. The compiler cannot catch a mismatch, which would read
  // the member's memory as another type.
  void* value;
  // An Enum row must set this, because BeastBenchProperty follows the pointer without a check. The
  // other kinds leave it null and never look at it.
  const CBeastSettings::SWordTable* words = nullptr;
};
// One group becomes one parent row in a grid, with its settings as children. Several groups may
// name the same grid and then follow each other in table order.
struct SBeastBenchGroup {
  // An index from 0 to 3 into the `grids` array of CPlainBeastRows: 0 is frame settings, 1 render,
  // 2 GI and 3 miscellaneous. Reordering that array moves the groups to other grids.
  int grid;
  const char* category;
  std::vector<SBeastBenchRow> rows;
};

// The groups hold 7, 15, 29, 15, 7, 10, 9, 3 and 10 rows, 105 together, which has to stay equal to
// the setting rows of the real window for the ratio to mean anything. A setting added there needs
// a row here too.
std::vector<SBeastBenchGroup> BeastBenchGroups(CBeastSettings& s) {
  using K = EBeastBenchKind;
  using W = CBeastSettings;
  // The whole table is built again for each plain form, so its vectors are part of the plain
  // build's measured time.
  return {
      {0,
       "Frame Settings",
       {{K::Bool, "errorPrint", &s.errorPrint},
        {K::Bool, "warningPrint", &s.warningPrint},
        {K::Bool, "benchmarkPrint", &s.benchmarkPrint},
        {K::Bool, "infoPrint", &s.infoPrint},
        {K::Bool, "verbosePrint", &s.verbosePrint},
        {K::Bool, "progressPrint", &s.progressPrint},
        {K::Bool, "eventLogPrint", &s.eventLogPrint}}},
      {2,
       "GI Settings",
       {{K::Bool, "enableGI", &s.enableGI},
        {K::Enum, "primaryIntegrator", &s.primaryIntegrator, &W::kIntegratorWords},
        {K::Float, "primaryIntensity", &s.primaryIntensity},
        {K::Float, "primarySaturation", &s.primarySaturation},
        {K::Enum, "secondaryIntegrator", &s.secondaryIntegrator, &W::kIntegratorWords},
        {K::Float, "secondaryIntensity", &s.secondaryIntensity},
        {K::Float, "secondarySaturation", &s.secondarySaturation},
        {K::Enum, "clampMaterials", &s.clampMaterials, &W::kClampMaterialsWords},
        {K::Float, "diffuseBoost", &s.diffuseBoost},
        {K::Float, "emissiveScale", &s.emissiveScale},
        {K::Float, "specularScale", &s.specularScale},
        {K::Bool, "enableCaustics", &s.enableCaustics},
        {K::Bool, "ignoreNonDiffuse", &s.ignoreNonDiffuse},
        {K::Float, "prepassMaxSampleRate", &s.prepassMaxSampleRate},
        {K::Float, "prepassMinSampleRate", &s.prepassMinSampleRate}}},
      {2,
       "Final Gather Settings",
       {{K::UInt, "fgRays", &s.fgRays},
        {K::Float, "fgContrastThreshold", &s.fgContrastThreshold},
        {K::UInt, "fgDepth", &s.fgDepth},
        {K::UInt, "fgInterpolationPoints", &s.fgInterpolationPoints},
        {K::Enum, "fgUseCache", &s.fgUseCache, &W::kFGCacheWords},
        {K::Bool, "fgPreview", &s.fgPreview},
        {K::UInt, "fgEstimatePoints", &s.fgEstimatePoints},
        {K::Float, "fgNormalThreshold", &s.fgNormalThreshold},
        {K::Float, "fgGradientThreshold", &s.fgGradientThreshold},
        {K::Float, "fgMaxRayLength", &s.fgMaxRayLength},
        {K::Bool, "fgClampRadiance", &s.fgClampRadiance},
        {K::Bool, "fgCacheDirectLight", &s.fgCacheDirectLight},
        {K::Bool, "fgCheckVisibility", &s.fgCheckVisibility},
        {K::UInt, "fgCheckVisibilityDepth", &s.fgCheckVisibilityDepth},
        {K::Bool, "fgLightLeakReduction", &s.fgLightLeakReduction},
        {K::Float, "fgLightLeakRadius", &s.fgLightLeakRadius},
        {K::Float, "fgMaxSearchRadius", &s.fgMaxSearchRadius},
        {K::Float, "fgAttenuationStart", &s.fgAttenuationStart},
        {K::Float, "fgAttenuationStop", &s.fgAttenuationStop},
        {K::Float, "fgFalloffExponent", &s.fgFalloffExponent},
        {K::Float, "fgAOContrast", &s.fgAOContrast},
        {K::Float, "fgAOInfluence", &s.fgAOInfluence},
        {K::Float, "fgAOMaxDistance", &s.fgAOMaxDistance},
        {K::Float, "fgAOScale", &s.fgAOScale},
        {K::Bool, "fgAOVisualize", &s.fgAOVisualize},
        {K::Bool, "fgUseLegacy", &s.fgUseLegacy},
        {K::UInt, "fgAccuracy", &s.fgAccuracy},
        {K::Float, "fgSmooth", &s.fgSmooth},
        {K::Bool, "fgDisableMinRadius", &s.fgDisableMinRadius}}},
      {2,
       "Path Tracer Settings",
       {{K::Float, "ptAccuracy", &s.ptAccuracy},
        {K::Float, "ptPointSize", &s.ptPointSize},
        {K::Float, "ptNormalThreshold", &s.ptNormalThreshold},
        {K::UInt, "ptDepth", &s.ptDepth},
        {K::Float, "ptConservativeEnergyLimit", &s.ptConservativeEnergyLimit},
        {K::Bool, "ptPrecalcIrradiance", &s.ptPrecalcIrradiance},
        {K::Bool, "ptPreview", &s.ptPreview},
        {K::Bool, "ptCacheDirectLight", &s.ptCacheDirectLight},
        {K::Bool, "ptCheckVisibility", &s.ptCheckVisibility},
        {K::Bool, "ptDiffuseIllum", &s.ptDiffuseIllum},
        {K::Bool, "ptSpecularIllum", &s.ptSpecularIllum},
        {K::Bool, "ptTransmissiveIllum", &s.ptTransmissiveIllum},
        {K::Enum, "ptFilterType", &s.ptFilterType, &W::kPTFilterWords},
        {K::Float, "ptFilterSize", &s.ptFilterSize},
        {K::Colour, "ptDefaultColor", &s.ptDefaultColor}}},
      {1,
       "Render Settings",
       {{K::Float, "bias", &s.bias},
        {K::Bool, "tsIntersectionNormalization", &s.tsIntersectionNormalization},
        {K::Bool, "tsIntersectionOrthogonalization", &s.tsIntersectionOrthogonalization},
        {K::Bool, "tsOddUVFlipping", &s.tsOddUVFlipping},
        {K::Bool, "tsVertexNormalization", &s.tsVertexNormalization},
        {K::Bool, "tsVertexOrthogonalization", &s.tsVertexOrthogonalization},
        {K::Float, "vertexMergeThreshold", &s.vertexMergeThreshold}}},
      {1,
       "Classic Material",
       {{K::UInt, "giTransparencyDepth", &s.giTransparencyDepth},
        {K::Bool, "ignoreLightsLinks", &s.ignoreLightsLinks},
        {K::UInt, "maxRayDepth", &s.maxRayDepth},
        {K::UInt, "maxShadowRays", &s.maxShadowRays},
        {K::UInt, "minShadowRays", &s.minShadowRays},
        {K::UInt, "reflectionDepth", &s.reflectionDepth},
        {K::Float, "reflectionThreshold", &s.reflectionThreshold},
        {K::UInt, "shadowDepth", &s.shadowDepth},
        {K::Bool, "shadowIgnoreLightsLinks", &s.shadowIgnoreLightsLinks},
        {K::UInt, "transparencyDepth", &s.transparencyDepth}}},
      {1,
       "Anti-Alising Settings",
       {{K::Int, "maxSampleRate", &s.maxSampleRate},
        {K::Int, "minSampleRate", &s.minSampleRate},
        {K::Float, "contrast", &s.contrast},
        {K::Bool, "diagnose", &s.diagnose},
        {K::Bool, "clamp", &s.clamp},
        {K::Float, "minValue", &s.minValue},
        {K::Float, "maxValue", &s.maxValue},
        {K::Enum, "filter", &s.filter, &W::kAAFilterWords},
        {K::Pair, "filterSize", &s.filterSize}}},
      {3,
       "Texture Bake Settings",
       {{K::UInt, "edgeDilation", &s.edgeDilation},
        {K::Bool, "bilinearFilter", &s.bilinearFilter},
        {K::Bool, "conservativeRasterization", &s.conservativeRasterization}}},
      {3,
       "VertexBakeSettings",
       {{K::Enum, "Type", &s.Type, &W::kVertexBakeTypeWords},
        {K::UInt, "SubDivStepSize", &s.SubDivStepSize},
        {K::UInt, "MinSamples", &s.MinSamples},
        {K::UInt, "MaxSamples", &s.MaxSamples},
        {K::Bool, "useSSE", &s.useSSE},
        {K::Enum, "useInstancing", &s.useInstancing, &W::kInstancingWords},
        {K::UInt, "instancingThreshold", &s.instancingThreshold},
        {K::UInt, "gridMaxDepth", &s.gridMaxDepth},
        {K::UInt, "gridThreshold", &s.gridThreshold},
        {K::UInt, "gridDensity", &s.gridDensity}}},
  };
}

// Makes the property that fits the row's kind, with the setting's present value, and appends it
// under `category`. The grid takes ownership of each property, so nothing is deleted here. The
// value is copied in once: later edits in the grid do not reach the setting, since this build has
// no bindings.
wxPGProperty* BeastBenchProperty(wxPropertyGrid* grid, wxPGProperty* category, const SBeastBenchRow& row) {
  switch (row.kind) {
    case EBeastBenchKind::Bool: {
      // wxPG_LABEL makes the label serve as the property's name as well, here and in the other
      // cases.
      wxPGProperty* property = grid->AppendIn(category, new wxBoolProperty(row.label, wxPG_LABEL,
                                                                           *static_cast<bool*>(row.value)));
      // Without this attribute wxWidgets edits a bool through a drop-down choice instead of a
      // check box.
      property->SetAttribute(wxPG_BOOL_USE_CHECKBOX, 1L);
      return property;
    }
    case EBeastBenchKind::Float:
      return grid->AppendIn(category, new wxFloatProperty(row.label, wxPG_LABEL, *static_cast<float*>(row.value)));
    case EBeastBenchKind::UInt:
      return grid->AppendIn(category, new wxUIntProperty(row.label, wxPG_LABEL, *static_cast<uint32_t*>(row.value)));
    case EBeastBenchKind::Int:
      return grid->AppendIn(category, new wxIntProperty(row.label, wxPG_LABEL, *static_cast<int32_t*>(row.value)));
    // Labels and values are filled in step, so the word at position i stands for the value i. A
    // setting that holds 2 therefore shows the third word of its table.
    case EBeastBenchKind::Enum: {
      wxArrayString labels;
      wxArrayInt values;
      for (size_t i = 0; i < row.words->words.size(); ++i) {
        labels.Add(row.words->words[i]);
        values.Add(static_cast<int>(i));
      }
      // The last argument is matched against `values`, not used as a position in the list; the two
      // coincide here only because the values run 0, 1, 2 and so on.
      return grid->AppendIn(category, new wxEnumProperty(row.label, wxPG_LABEL, labels, values,
                                                         *static_cast<int32_t*>(row.value)));
    }
    case EBeastBenchKind::Colour: {
      const auto* colour = static_cast<orvane::video::SColor*>(row.value);
      // Only red, green and blue are passed on, so the colour's alpha is dropped and wxColour
      // takes its opaque default.
      return grid->AppendIn(
          category, new wxColourProperty(row.label, wxPG_LABEL,
                                         wxColour(colour->getRed(), colour->getGreen(), colour->getBlue())));
    }
    case EBeastBenchKind::Pair: {
      const auto* pair = static_cast<orvane::core::vector2d<float>*>(row.value);
      // A wxStringProperty whose value is "<composed>" shows the joined values of its children as
      // its text. The parent has to be in the grid before x and y can be appended to it. Those two
      // children come on top of the 105 counted rows.
      wxPGProperty* composed = grid->AppendIn(category, new wxStringProperty(row.label, wxPG_LABEL, "<composed>"));
      grid->AppendIn(composed, new wxFloatProperty("x", wxPG_LABEL, pair->X));
      grid->AppendIn(composed, new wxFloatProperty("y", wxPG_LABEL, pair->Y));
      return composed;
    }
  }
  // Every listed kind returns inside the switch, so this is reached only by a value outside the
  // enum.
  return nullptr;
}

// The form with its four grids in reach.
class CPlainBeastRows : public DlgBeastConfig {
 public:
  // The base constructor has to run first, because it makes the four grid members used below. All
  // the work sits in the constructor, so making one object is one complete plain build.
  explicit CPlainBeastRows(CBeastSettings& settings) : DlgBeastConfig(nullptr, 6219) {
    // The read belongs to the measured work, to match the one the real window does. If the file
    // cannot be opened, Load is skipped and the rows show whatever the settings already hold. It
    // has to come before the rows, which copy their values as they are made.
    if (const orvane::io::IReadFilePtr file = GetEditorFileSystem()->createAndOpenFile(settings.fileName.c_str()))
      settings.Load(file);
    // The order is the meaning of SBeastBenchGroup::grid, so it must change together with the
    // numbers in BeastBenchGroups.
    wxPropertyGrid* grids[] = {m_propertyGridFrameSettings, m_propertyGridRenderSettings, m_propertyGridGISettings,
                               m_propertyGridMiscSettings};
    // The loop keeps the returned temporary vector alive until its end, so the references to
    // groups and rows stay valid throughout.
    for (const SBeastBenchGroup& group : BeastBenchGroups(settings)) {
      wxPropertyGrid* grid = grids[group.grid];
      // The heading is a string property and not a wxPropertyCategory. With "<composed>" as its
      // value, its text is put together from the rows below it, which is part of the plain build's
      // cost.
      wxPGProperty* category = grid->Append(new wxStringProperty(group.category, wxPG_LABEL, "<composed>"));
      for (const SBeastBenchRow& row : group.rows) BeastBenchProperty(grid, category, row);
    }
  }
};

// The working folder holds a configuration file written from the defaults.
// Kept between this file's benchmarks; its light builder is the process's
// only one while it lives, so another file's set-up ends first.
struct SBeastBenchWorld : lanthorn::bench::SBenchSetUp {
  // Both members are built before this body, so the light builder is constructed while the process
  // is still in its former working folder. In the body the order matters: the folder must exist
  // before current_path can enter it, and the relative name given to Save lands there only after
  // the switch. A folder left by an earlier run is no error for create_directories.
  SBeastBenchWorld() : folder(std::filesystem::temp_directory_path() / "lanthorn-beast-config-bench") {
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    CBeastSettings().Save(std::string("BeastSettings.xml"));
  }
  std::filesystem::path folder;
  CLightBuilder lights;
};

// Returns null when the toolkit cannot start, which callers report as "no display". The toolkit is
// started before the set-up is made, and later calls get the kept set-up back.
SBeastBenchWorld* BeastBenchWorld() {
  if (!lanthorn::bench::StartToolkitOnce()) return nullptr;
  return &lanthorn::bench::KeptSetUp<SBeastBenchWorld>();
}

// Call it only after BeastBenchWorld has returned a set-up, since the window is given no settings
// and the process's light builder comes from there. Deleting directly puts the destruction inside
// the measured time; wxWidgets' Destroy may put it off until idle time.
double BuildBeastConfigWindow() {
  const auto start = std::chrono::steady_clock::now();
  delete new CBeastConfigWindow(nullptr, 6219);
  return lanthorn::bench::SecondsSince(start);
}

// Every pass loads the file into the same settings object of the kept set-up, so the passes do not
// need a fresh one. Destruction is timed as in BuildBeastConfigWindow.
double BuildPlainBeastRows(SBeastBenchWorld& world) {
  const auto start = std::chrono::steady_clock::now();
  delete new CPlainBeastRows(world.lights.GetBeastSettings());
  return lanthorn::bench::SecondsSince(start);
}

void BM_BeastConfigWindowBuild(benchmark::State& state) {
  // Starting the toolkit and making the set-up happen here, before the loop, and so stay out of
  // the reported time.
  if (BeastBenchWorld() == nullptr) {
    // SkipWithError only marks the run as failed, so the function has to return by itself before
    // it reaches the loop.
    state.SkipWithError("no display");
    return;
  }
  // The benchmark library times the iteration itself; the returned seconds are only kept from
  // being optimised away.
  for (auto _ : state) benchmark::DoNotOptimize(BuildBeastConfigWindow());
}
BENCHMARK(BM_BeastConfigWindowBuild)->Unit(benchmark::kMillisecond);

void BM_PlainBeastRowsBuild(benchmark::State& state) {
  SBeastBenchWorld* world = BeastBenchWorld();
  if (world == nullptr) {
    state.SkipWithError("no display");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(BuildPlainBeastRows(*world));
}
BENCHMARK(BM_PlainBeastRowsBuild)->Unit(benchmark::kMillisecond);

// Alternating the two builds spreads any drift of the machine over both sums. The time reported
// for an iteration covers both builds together, so the separate figures are found in the counters.
void BM_BeastConfigAgainstPlain(benchmark::State& state) {
  SBeastBenchWorld* world = BeastBenchWorld();
  if (world == nullptr) {
    state.SkipWithError("no display");
    return;
  }
  double window = 0.0;
  double plain = 0.0;
  for (auto _ : state) {
    window += BuildBeastConfigWindow();
    plain += BuildPlainBeastRows(*world);
  }
  // Turns the sums into means per pass. With 1.5 s and 1.2 s summed over 30 passes, the counters
  // read 50 ms, 40 ms and a ratio of 1.25, which is within the aim.
  const double n = static_cast<double>(state.iterations());
  state.counters["window_ms"] = window * 1000 / n;
  state.counters["plain_ms"] = plain * 1000 / n;
  // This is the ratio of the two sums, not the mean of the ratios per pass, so one odd pass weighs
  // less. The test avoids a division by zero and then reports 0.
  state.counters["ratio"] = plain > 0.0 ? window / plain : 0.0;
}
// The fixed count gives every run the same number of pairs, whatever the speed of the machine.
BENCHMARK(BM_BeastConfigAgainstPlain)->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace
