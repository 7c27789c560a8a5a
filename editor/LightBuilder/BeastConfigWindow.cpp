// The lightmapper configuration window: loading the configuration file,
// binding every settings field to a row of its page, and saving.
#include "LightBuilder/BeastConfigWindow.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include <wx/app.h>
#include <wx/filepicker.h>
#include <wx/propgrid/propgrid.h>

#include "LevelWindow/PropertyGridBinder.h"
#include "LightBuilder/BeastSettings.h"
#include "LightBuilder/LightBuilder.h"
#include "Orvane/EditorFileSystem.h"
#include "platform/dialogs.h"

namespace {

// The configuration windows alive, in the order they were made.
std::vector<CBeastConfigWindow*>& OpenBeastConfigWindows() {
  // Built on the first call, so it is ready whatever the order of static initialisation. The
  // pointers do not own their windows: the constructor adds one and the destructor takes it out
  // again.
  static std::vector<CBeastConfigWindow*> windows;
  return windows;
}

// An enumeration field's choice: the words of its values 0 to n - 1. The
// binder stores the chosen value through the field's 32 bits.
template <typename Enum>
SEnumBinding BeastConfigChoices(Enum* field, const CBeastSettings::SWordTable& table) {
  // The cast below lets the binder write a plain int over the enumeration. A field of another size
  // or underlying type stops the build here instead of having its neighbours overwritten.
  static_assert(sizeof(Enum) == sizeof(int) && std::is_same_v<std::underlying_type_t<Enum>, int32_t>);
  SEnumBinding binding{reinterpret_cast<int*>(field), {}, {}};
  // Word i gets value i, so a table must list its words in the numeric order of the enumeration
  // and without gaps: three words stand for the values 0, 1 and 2.
  for (size_t i = 0; i < table.words.size(); ++i) {
    binding.labels.Add(table.words[i]);
    binding.values.Add(static_cast<int>(i));
  }
  return binding;
}

// Every field's name readable beside its value: once the grid first has a
// width (the splitter cannot stand past it), the splitter moves right of the
// widest label, rows of folded groups included, with their indentation.
// Later the user's splitter stays where it is put.
void BeastConfigFitLabels(wxPropertyGrid* grid) {
  // Shared rather than captured by value, because a lambda's own copies are const in its body. The
  // handler keeps the flag alive as long as it stays bound.
  auto fitted = std::make_shared<bool>(false);
  grid->Bind(wxEVT_SIZE, [grid, fitted](wxSizeEvent& event) {
    // Passes the event on to the grid's own size handling, which this handler would otherwise cut
    // off.
    event.Skip();
    // A size event without a width leaves the flag false, so a later event tries again.
    if (*fitted || event.GetSize().x <= 0) return;
    *fitted = true;
    // Put off until this event has been handled, so that the grid has taken on its new width
    // before the splitter is placed in it.
    grid->CallAfter([grid] {
      int widest = 0;
      for (wxPropertyGridIterator it = grid->GetIterator(wxPG_ITERATE_ALL); !it.AtEnd(); ++it) {
        const wxPGProperty* row = it.GetProperty();
        // The indentation is reckoned as one font height for each level: at depth 2 with a font
        // height of 15, the label counts as starting 30 pixels in.
        const int indent = static_cast<int>(row->GetDepth()) * grid->GetFontHeight();
        widest = std::max(widest, indent + grid->GetTextExtent(row->GetLabel()).x);
      }
      // The margin left of the labels is not part of their measured width, so it is added, with
      // one font height as a gap before the values.
      grid->SetSplitterPosition(widest + grid->GetMarginWidth() + grid->GetFontHeight());
    });
  });
}

}  // namespace

// m_settings is a reference into the light builder, so the record must outlive the window and
// every edit is at once visible to other users of the record. Loading comes before the Fill
// methods, so that the rows are bound to fields already holding the values to show.
CBeastConfigWindow::CBeastConfigWindow(wxWindow* parent, wxWindowID id)
    : DlgBeastConfig(parent, id, "Beast Configation", wxDefaultPosition, wxSize(500, 800), wxDEFAULT_DIALOG_STYLE),
      m_settings(CLightBuilder::GetSingleton()->GetBeastSettings()) {
  // A window shows the file's values; without a readable file, the values in
  // memory. Beside an open window the record holds that window's edits,
  // which the file does not have yet: it is shown as it is.
  if (GetOpen() == nullptr) {
    if (const orvane::io::IReadFilePtr file = GetEditorFileSystem()->createAndOpenFile(m_settings.fileName.c_str()))
      m_settings.Load(file);
  }
  // Registered only after the check above: done earlier, GetOpen would find this very window and
  // the file would not be loaded.
  OpenBeastConfigWindows().push_back(this);
  // Set after the load, from the record's UTF-8 name. OnSaveConfigClick reads the picker back as
  // UTF-8, so names beyond ASCII survive the round trip.
  m_filePickerConfig->SetPath(wxString::FromUTF8(m_settings.fileName));

  // Each binder must exist before its Fill method, which dereferences it without a check.
  m_binderFrame = std::make_unique<CPropertyGridBinder>(m_propertyGridFrameSettings);
  FillFrameSettings();
  m_binderGI = std::make_unique<CPropertyGridBinder>(m_propertyGridGISettings);
  FillGISettings();
  m_binderRender = std::make_unique<CPropertyGridBinder>(m_propertyGridRenderSettings);
  FillRenderSettings();
  m_binderMisc = std::make_unique<CPropertyGridBinder>(m_propertyGridMiscSettings);
  FillMiscSettings();
  // Every grid gets a handler and flag of its own, so a page that receives its width later than
  // the others is still fitted at that moment.
  for (wxPropertyGrid* grid : {m_propertyGridFrameSettings, m_propertyGridRenderSettings, m_propertyGridGISettings,
                               m_propertyGridMiscSettings})
    BeastConfigFitLabels(grid);

  Bind(wxEVT_CLOSE_WINDOW, &CBeastConfigWindow::OnCloseWindow, this);
}

// Removes the pointer by value, so the list does not keep an address of a destroyed window for
// GetOpen to return.
CBeastConfigWindow::~CBeastConfigWindow() { std::erase(OpenBeastConfigWindows(), this); }

CBeastConfigWindow* CBeastConfigWindow::GetOpen() {
  // A window closed by the user can stay listed until its delayed destruction runs. It is passed
  // over, so that it is not brought forward again and a window opened right after the close
  // reloads the file. Without an application object nothing can be scheduled, and the first entry
  // is taken.
  for (CBeastConfigWindow* window : OpenBeastConfigWindows())
    if (wxTheApp == nullptr || !wxTheApp->IsScheduledForDestruction(window)) return window;
  return nullptr;
}

// Each row is bound to the address of a field in the settings record, here and in the other Fill
// methods. The record must therefore stay where it is while the window lives.
void CBeastConfigWindow::FillFrameSettings() {
  CPropertyGridBinder& b = *m_binderFrame;
  CBeastSettings& s = m_settings;
  b.AddGroup("Frame Settings");
  b.AddBool("errorPrint", &s.errorPrint);
  b.AddBool("warningPrint", &s.warningPrint);
  b.AddBool("benchmarkPrint", &s.benchmarkPrint);
  b.AddBool("infoPrint", &s.infoPrint);
  b.AddBool("verbosePrint", &s.verbosePrint);
  b.AddBool("progressPrint", &s.progressPrint);
  b.AddBool("eventLogPrint", &s.eventLogPrint);
}

// The order of the calls is the layout of the page: each AddGroup precedes the rows meant for it,
// so moving a row past one puts it under another heading.
void CBeastConfigWindow::FillRenderSettings() {
  CPropertyGridBinder& b = *m_binderRender;
  CBeastSettings& s = m_settings;
  b.AddGroup("Render Settings");
  b.AddFloat("bias", &s.bias);
  b.AddBool("tsIntersectionNormalization", &s.tsIntersectionNormalization);
  b.AddBool("tsIntersectionOrthogonalization", &s.tsIntersectionOrthogonalization);
  b.AddBool("tsOddUVFlipping", &s.tsOddUVFlipping);
  b.AddBool("tsVertexNormalization", &s.tsVertexNormalization);
  b.AddBool("tsVertexOrthogonalization", &s.tsVertexOrthogonalization);
  b.AddFloat("vertexMergeThreshold", &s.vertexMergeThreshold);
  b.AddGroup("Classic Material");
  b.AddUInt("giTransparencyDepth", &s.giTransparencyDepth);
  b.AddBool("ignoreLightsLinks", &s.ignoreLightsLinks);
  b.AddUInt("maxRayDepth", &s.maxRayDepth);
  b.AddUInt("maxShadowRays", &s.maxShadowRays);
  b.AddUInt("minShadowRays", &s.minShadowRays);
  b.AddUInt("reflectionDepth", &s.reflectionDepth);
  b.AddFloat("reflectionThreshold", &s.reflectionThreshold);
  b.AddUInt("shadowDepth", &s.shadowDepth);
  b.AddBool("shadowIgnoreLightsLinks", &s.shadowIgnoreLightsLinks);
  b.AddUInt("transparencyDepth", &s.transparencyDepth);
  b.AddGroup("Anti-Alising Settings");
  // The two sample rates are bound as signed integers, unlike the ray counts and depths above, so
  // they can go below zero.
  b.AddInt("maxSampleRate", &s.maxSampleRate);
  b.AddInt("minSampleRate", &s.minSampleRate);
  b.AddFloat("contrast", &s.contrast);
  b.AddBool("diagnose", &s.diagnose);
  b.AddBool("clamp", &s.clamp);
  b.AddFloat("minValue", &s.minValue);
  b.AddFloat("maxValue", &s.maxValue);
  // The field and its word table are paired only here. A table belonging to another enumeration
  // would compile just as well and offer the wrong words.
  b.AddEnum("filter", BeastConfigChoices(&s.filter, CBeastSettings::kAAFilterWords));
  b.AddVector2("filterSize", &s.filterSize);
}

void CBeastConfigWindow::FillGISettings() {
  CPropertyGridBinder& b = *m_binderGI;
  CBeastSettings& s = m_settings;
  b.AddGroup("GI Settings");
  b.AddBool("enableGI", &s.enableGI);
  b.AddEnum("primaryIntegrator", BeastConfigChoices(&s.primaryIntegrator, CBeastSettings::kIntegratorWords));
  b.AddFloat("primaryIntensity", &s.primaryIntensity);
  b.AddFloat("primarySaturation", &s.primarySaturation);
  // Both integrators draw on the same word table, so a word added there shows up in both rows.
  b.AddEnum("secondaryIntegrator", BeastConfigChoices(&s.secondaryIntegrator, CBeastSettings::kIntegratorWords));
  b.AddFloat("secondaryIntensity", &s.secondaryIntensity);
  b.AddFloat("secondarySaturation", &s.secondarySaturation);
  b.AddEnum("clampMaterials", BeastConfigChoices(&s.clampMaterials, CBeastSettings::kClampMaterialsWords));
  b.AddFloat("diffuseBoost", &s.diffuseBoost);
  b.AddFloat("emissiveScale", &s.emissiveScale);
  b.AddFloat("specularScale", &s.specularScale);
  b.AddBool("enableCaustics", &s.enableCaustics);
  b.AddBool("ignoreNonDiffuse", &s.ignoreNonDiffuse);
  b.AddFloat("prepassMaxSampleRate", &s.prepassMaxSampleRate);
  b.AddFloat("prepassMinSampleRate", &s.prepassMinSampleRate);
  b.AddGroup("Final Gather Settings");
  b.AddUInt("fgRays", &s.fgRays);
  b.AddFloat("fgContrastThreshold", &s.fgContrastThreshold);
  b.AddUInt("fgDepth", &s.fgDepth);
  b.AddUInt("fgInterpolationPoints", &s.fgInterpolationPoints);
  // A choice among several values in spite of its name, hence AddEnum and not AddBool;
  // useInstancing on the last page is the same.
  b.AddEnum("fgUseCache", BeastConfigChoices(&s.fgUseCache, CBeastSettings::kFGCacheWords));
  b.AddBool("fgPreview", &s.fgPreview);
  b.AddUInt("fgEstimatePoints", &s.fgEstimatePoints);
  b.AddFloat("fgNormalThreshold", &s.fgNormalThreshold);
  b.AddFloat("fgGradientThreshold", &s.fgGradientThreshold);
  b.AddFloat("fgMaxRayLength", &s.fgMaxRayLength);
  b.AddBool("fgClampRadiance", &s.fgClampRadiance);
  b.AddBool("fgCacheDirectLight", &s.fgCacheDirectLight);
  b.AddBool("fgCheckVisibility", &s.fgCheckVisibility);
  b.AddUInt("fgCheckVisibilityDepth", &s.fgCheckVisibilityDepth);
  b.AddBool("fgLightLeakReduction", &s.fgLightLeakReduction);
  b.AddFloat("fgLightLeakRadius", &s.fgLightLeakRadius);
  b.AddFloat("fgMaxSearchRadius", &s.fgMaxSearchRadius);
  b.AddFloat("fgAttenuationStart", &s.fgAttenuationStart);
  b.AddFloat("fgAttenuationStop", &s.fgAttenuationStop);
  b.AddFloat("fgFalloffExponent", &s.fgFalloffExponent);
  b.AddFloat("fgAOContrast", &s.fgAOContrast);
  b.AddFloat("fgAOInfluence", &s.fgAOInfluence);
  b.AddFloat("fgAOMaxDistance", &s.fgAOMaxDistance);
  b.AddFloat("fgAOScale", &s.fgAOScale);
  b.AddBool("fgAOVisualize", &s.fgAOVisualize);
  b.AddBool("fgUseLegacy", &s.fgUseLegacy);
  // Unsigned here, while ptAccuracy below is a float. Each Add method takes a pointer to the
  // field, so it has to follow the field's own type.
  b.AddUInt("fgAccuracy", &s.fgAccuracy);
  b.AddFloat("fgSmooth", &s.fgSmooth);
  b.AddBool("fgDisableMinRadius", &s.fgDisableMinRadius);
  b.AddGroup("Path Tracer Settings");
  b.AddFloat("ptAccuracy", &s.ptAccuracy);
  b.AddFloat("ptPointSize", &s.ptPointSize);
  b.AddFloat("ptNormalThreshold", &s.ptNormalThreshold);
  b.AddUInt("ptDepth", &s.ptDepth);
  b.AddFloat("ptConservativeEnergyLimit", &s.ptConservativeEnergyLimit);
  b.AddBool("ptPrecalcIrradiance", &s.ptPrecalcIrradiance);
  b.AddBool("ptPreview", &s.ptPreview);
  b.AddBool("ptCacheDirectLight", &s.ptCacheDirectLight);
  b.AddBool("ptCheckVisibility", &s.ptCheckVisibility);
  b.AddBool("ptDiffuseIllum", &s.ptDiffuseIllum);
  b.AddBool("ptSpecularIllum", &s.ptSpecularIllum);
  b.AddBool("ptTransmissiveIllum", &s.ptTransmissiveIllum);
  b.AddEnum("ptFilterType", BeastConfigChoices(&s.ptFilterType, CBeastSettings::kPTFilterWords));
  b.AddFloat("ptFilterSize", &s.ptFilterSize);
  b.AddColour("ptDefaultColor", &s.ptDefaultColor);
}

void CBeastConfigWindow::FillMiscSettings() {
  CPropertyGridBinder& b = *m_binderMisc;
  CBeastSettings& s = m_settings;
  b.AddGroup("Texture Bake Settings");
  b.AddUInt("edgeDilation", &s.edgeDilation);
  b.AddBool("bilinearFilter", &s.bilinearFilter);
  b.AddBool("conservativeRasterization", &s.conservativeRasterization);
  b.AddGroup("VertexBakeSettings");
  b.AddEnum("Type", BeastConfigChoices(&s.Type, CBeastSettings::kVertexBakeTypeWords));
  b.AddUInt("SubDivStepSize", &s.SubDivStepSize);
  b.AddUInt("MinSamples", &s.MinSamples);
  b.AddUInt("MaxSamples", &s.MaxSamples);
  // The file's ADSSettings join the category of the same name.
  b.AddGroup("VertexBakeSettings");
  b.AddBool("useSSE", &s.useSSE);
  b.AddEnum("useInstancing", BeastConfigChoices(&s.useInstancing, CBeastSettings::kInstancingWords));
  b.AddUInt("instancingThreshold", &s.instancingThreshold);
  b.AddUInt("gridMaxDepth", &s.gridMaxDepth);
  b.AddUInt("gridThreshold", &s.gridThreshold);
  b.AddUInt("gridDensity", &s.gridDensity);
}

// The four change handlers differ only in their binder. An event must go to the binder made for
// the grid that raised it, since that one was given the fields behind the grid's rows.
void CBeastConfigWindow::OnFrameSettingsChanged(wxPropertyGridEvent& event) {
  m_binderFrame->OnPropertyChanged(event);
}

void CBeastConfigWindow::OnRenderSettingsChanged(wxPropertyGridEvent& event) {
  m_binderRender->OnPropertyChanged(event);
}

void CBeastConfigWindow::OnGISettingsChanged(wxPropertyGridEvent& event) { m_binderGI->OnPropertyChanged(event); }

void CBeastConfigWindow::OnMiscSettingsChanged(wxPropertyGridEvent& event) {
  m_binderMisc->OnPropertyChanged(event);
}

// Nothing is gathered from the grids first, because the record already holds each edit. Success is
// silent; an empty path skips Save and ends in the same error box as a failed one.
void CBeastConfigWindow::OnSaveConfigClick(wxCommandEvent&) {
  const std::string path = m_filePickerConfig->GetPath().utf8_string();
  if (!path.empty() && m_settings.Save(path)) return;
  platform::dialogs::MessageBoxRequest request;
  request.caption = GetTitle().utf8_string();
  request.text = "The lightmapper configuration could not be saved to \"" + path + "\".";
  request.icon = platform::dialogs::Icon::Error;
  // Ties the message to this window rather than to the main one.
  request.owner = this;
  platform::dialogs::ShowMessageBox(request);
}

// Destroy leads to the destructor, which takes the window off the list of open ones. Merely hiding
// it would leave GetOpen returning an invisible window.
void CBeastConfigWindow::OnCloseWindow(wxCloseEvent&) { Destroy(); }
