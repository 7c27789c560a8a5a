// The light build options dialog: its controls filled from the light
// builder's settings, each change stored at once, and the bake, preview,
// configuration and conversion commands.
#include "LightBuilder/LightBuildWindow.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/clrpicker.h>
#include <wx/filename.h>
#include <wx/filepicker.h>
#include <wx/textctrl.h>

#include "LevelManager/LevelManager.h"
#include "LightBuilder/BeastJob.h"
#include "LightBuilder/LeadingNumber.h"
#include "LightBuilder/LightBuilder.h"
#include "MainWindow/MainWindow.h"
#include "Orvane/MainOrvaneDevice.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/video/CTextureManager.h"
#include "orvane/video/IVideoDriver.h"
#include "platform/dialogs.h"

namespace {

// One set of calls shared by every dialog, made on first use with all members empty. The wrappers
// below look at it each time they run, so a replacement also takes effect for a dialog that is
// already open.
CLightBuildWindow::SLevelCalls& LightBuildLevelCalls() {
  static CLightBuildWindow::SLevelCalls calls;
  return calls;
}

// As printf's "%g" prints it, in the C locale.
wxString LightBuildGeneral(double value) {
  // Six significant digits with sign, point and exponent fit easily in 32 characters. They also
  // hide float noise: 0.05f widened to double is about 0.0500000007 and still prints as "0.05".
  char text[32];
  const auto [end, error] = std::to_chars(text, text + sizeof(text), value, std::chars_format::general, 6);
  // to_chars writes no terminating zero, so the length has to be passed.
  return error == std::errc() ? wxString(text, end - text) : wxString("0");
}

// Text after the number is ignored: "12abc" gives 12, and "0,5" gives 0 because only a point
// separates decimals.
float LightBuildFloat(const wxTextCtrl* field) { return lightbuild::LeadingFloat(field->GetValue().utf8_string()); }
// Reading stops at the first non-digit, so "64.9" gives 64; 3000000000 is held to 2147483647.
int LightBuildInt(const wxTextCtrl* field) { return lightbuild::LeadingInt(field->GetValue().utf8_string()); }

wxColour LightBuildColour(orvane::video::SColor colour) {
  return wxColour(colour.getRed(), colour.getGreen(), colour.getBlue());
}

// Alpha is fixed at 255, and LightBuildColour drops it on the way in, so a colour stored through a
// picker is opaque whatever alpha the setting had before.
orvane::video::SColor LightBuildSColor(const wxColour& colour) {
  return orvane::video::SColor(255, colour.Red(), colour.Green(), colour.Blue());
}

// The path relative to the working directory; an empty path stays empty.
wxString LightBuildRelativePath(const wxString& path) {
  if (path.empty()) return path;
  wxFileName name(path);
  // The result is not checked: a path on another volume than the working directory cannot be made
  // relative and is returned absolute.
  name.MakeRelativeTo(wxFileName::GetCwd());
  return name.GetFullPath();
}

// True for Yes alone; every other answer counts as a refusal.
bool LightBuildAskYes(wxWindow* owner, const char* caption, const char* text, platform::dialogs::Icon icon) {
  platform::dialogs::MessageBoxRequest request;
  request.caption = caption;
  request.text = text;
  request.icon = icon;
  request.buttons = platform::dialogs::Buttons::YesNo;
  // Without a person to ask, nothing is changed.
  request.defaultAnswer = platform::dialogs::Answer::No;
  request.owner = owner;
  return platform::dialogs::ShowMessageBox(request) == platform::dialogs::Answer::Yes;
}

// A replacement set through SetLevelCalls takes the whole call; otherwise the level manager bakes,
// and without one nothing happens.
void LightBuildBake(const std::string& configFile, bool ambientOcclusion, bool noReadBack, int firstLod,
                    int lastLod, float texelPerWorldUnit) {
  if (const auto& bake = LightBuildLevelCalls().bake) {
    bake(configFile, ambientOcclusion, noReadBack, firstLod, lastLod, texelPerWorldUnit);
    return;
  }
  if (CLevelManager* level = CLevelManager::GetSingleton())
    level->BakeLightmaps(configFile, ambientOcclusion, noReadBack, firstLod, lastLod, texelPerWorldUnit);
}

// Whoever receives a job that is not null must end it once, either with LightBuildDiscardPreview
// or with LightBuildDeleteJob after applying it.
BeastJob* LightBuildStartPreview() {
  if (const auto& start = LightBuildLevelCalls().startPreview) return start();
  CLevelManager* level = CLevelManager::GetSingleton();
  return level != nullptr ? level->StartLightPreview() : nullptr;
}

void LightBuildApplyPreview(BeastJob* job, bool updateCamera) {
  if (const auto& apply = LightBuildLevelCalls().applyPreview) {
    apply(job, updateCamera);
    return;
  }
  if (CLevelManager* level = CLevelManager::GetSingleton()) level->ApplyLightPreview(job, updateCamera);
}

void LightBuildDiscardPreview(BeastJob* job) {
  if (const auto& discard = LightBuildLevelCalls().discardPreview) {
    discard(job);
    return;
  }
  // The level manager takes over the job together with its deletion. Without one the job is
  // deleted here, so that it does not leak.
  if (CLevelManager* level = CLevelManager::GetSingleton())
    level->DiscardLightPreview(job);
  else
    delete job;
}

// For a job whose changes were applied: applying leaves the job alive, unlike discarding.
void LightBuildDeleteJob(BeastJob* job) {
  if (const auto& remove = LightBuildLevelCalls().deleteJob)
    remove(job);
  else
    delete job;
}

orvane::video::IVideoDriver* LightBuildDriver() {
  const CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton();
  return device != nullptr ? device->GetVideoDriver() : nullptr;
}

}  // namespace

CLightBuildWindow::SLevelCalls CLightBuildWindow::SetLevelCalls(SLevelCalls calls) {
  // The former set is handed back whole, so a caller can restore it with a second call.
  return std::exchange(LightBuildLevelCalls(), std::move(calls));
}

CLightBuildWindow::CLightBuildWindow(wxWindow* parent, wxWindowID id)
    : DlgLightBuildOptions(parent, id, "Light Build Options") {
  // The base class has created the controls by now, which the filling needs.
  FillControls();
}

// Fields are filled with ChangeValue: a text event would store the shown
// value back, the pattern's fixed text over the stored pattern among them.
void CLightBuildWindow::FillControls() {
  const CLightBuilder* lights = CLightBuilder::GetSingleton();
  if (lights == nullptr) return;
  m_dirPickerOutput->SetPath(wxString::FromUTF8(lights->GetLightmapExportDir()));
  m_textCtrlMapSize->ChangeValue(LightBuildGeneral(lights->GetLightmapDimension()));
  m_textCtrlNamePattern->ChangeValue(wxString::FromUTF8(lights->GetLightmapExportPattern()));
  // GetAOSettings writes only the values that the settings hold with the expected type, so these
  // zeros are what a field would show for any other.
  float distance = 0, angle = 0, contrast = 0, scale = 0, accuracy = 0, smooth = 0;
  int minRays = 0, maxRays = 0;
  lights->GetAOSettings(distance, angle, contrast, scale, minRays, maxRays, accuracy, smooth);
  m_textCtrlAOMaxDistance->ChangeValue(LightBuildGeneral(distance));
  m_textCtrlAOContrast->ChangeValue(LightBuildGeneral(contrast));
  m_textCtrlAOMinRays->ChangeValue(LightBuildGeneral(minRays));
  m_textCtrlAOAngle->ChangeValue(LightBuildGeneral(angle));
  m_textCtrlAOScale->ChangeValue(LightBuildGeneral(scale));
  m_textCtrlAOMaxRays->ChangeValue(LightBuildGeneral(maxRays));
  m_textCtrlAOAccuracy->ChangeValue(LightBuildGeneral(accuracy));
  m_textCtrlAOSmooth->ChangeValue(LightBuildGeneral(smooth));
  FillEnvironment();
}

// Kept apart from FillControls because it runs a second time after a preview is applied, when the
// sky and ambient settings may differ from what the controls show.
void CLightBuildWindow::FillEnvironment() {
  const CLightBuilder* lights = CLightBuilder::GetSingleton();
  if (lights == nullptr) return;
  float intensity = 0, direct = 0, indirect = 0;
  m_colourPickerSky->SetColour(LightBuildColour(lights->GetSkyColor()));
  lights->GetSkyIntensity(intensity, direct, indirect);
  m_textCtrlSkyIntensity->ChangeValue(LightBuildGeneral(intensity));
  m_textCtrlSkyDirect->ChangeValue(LightBuildGeneral(direct));
  m_textCtrlSkyIndirect->ChangeValue(LightBuildGeneral(indirect));
  // wxCheckBox::SetValue sends no event, so filling the boxes does not run OnEnvironmentChanged
  // while other fields still hold old text.
  m_checkBoxSkyLight->SetValue(lights->GetUseSky());
  if (const orvane::video::ITexturePtr sky = lights->GetSkyTexture())
    m_filePickerSkyTexture->SetPath(LightBuildRelativePath(wxString::FromUTF8(sky->getName())));
  m_checkBoxSkyTexture->SetValue(lights->GetUseSkyTexture());
  m_textCtrlFilterWidth->ChangeValue(LightBuildGeneral(lights->GetSkyTextureFilterWidth()));
  m_colourPickerAmbient->SetColour(LightBuildColour(lights->GetAmbientColor()));
  lights->GetAmbientIntensity(intensity, direct, indirect);
  m_textCtrlAmbientIntensity->ChangeValue(LightBuildGeneral(intensity));
  m_textCtrlAmbientDirect->ChangeValue(LightBuildGeneral(direct));
  m_textCtrlAmbientIndirect->ChangeValue(LightBuildGeneral(indirect));
  m_checkBoxAmbientLight->SetValue(lights->GetUseAmbient());
}

void CLightBuildWindow::OnClose(wxCloseEvent& event) {
  // Writes to the path the settings were last loaded from. The result is ignored: a failed write
  // is logged by the light builder and does not keep the dialog open.
  if (CLightBuilder* lights = CLightBuilder::GetSingleton()) lights->SaveSettings();
  // Without Skip the event would count as handled here and the default closing would not follow.
  event.Skip();
}

void CLightBuildWindow::OnMapSizeChanged(wxCommandEvent&) {
  CLightBuilder* lights = CLightBuilder::GetSingleton();
  if (lights == nullptr) return;
  const std::string text = m_textCtrlMapSize->GetValue().utf8_string();
  // Read in 64 bits so that too large a number is seen as such: LeadingInt would turn 3000000000
  // into 2147483647, which would then pass the range check below.
  const int64_t value = lightbuild::LeadingInteger64(text);
  const bool valid = !text.empty() && text.back() >= '0' && text.back() <= '9' && text != "0" && value >= 1 &&
                     value <= std::numeric_limits<int32_t>::max();
  // With 2048 stored, "1024" is stored as 1024, while "1024x" fails on its last character and the
  // field goes back to "2048". ChangeValue sends no text event, so restoring the text does not
  // call this handler again.
  if (valid)
    lights->SetLightmapDimension(static_cast<int>(value));
  else
    m_textCtrlMapSize->ChangeValue(LightBuildGeneral(lights->GetLightmapDimension()));
}

// Whichever control changed, all sky and ambient numbers and switches are stored again from what
// is shown. A field without a leading number therefore stores 0, and an untouched one stores its
// six-digit text: 0.1234567 becomes 0.123457.
void CLightBuildWindow::OnEnvironmentChanged(wxCommandEvent&) {
  CLightBuilder* lights = CLightBuilder::GetSingleton();
  if (lights == nullptr) return;
  lights->SetSkyIntensity(LightBuildFloat(m_textCtrlSkyIntensity), LightBuildFloat(m_textCtrlSkyDirect),
                          LightBuildFloat(m_textCtrlSkyIndirect));
  lights->SetUseSky(m_checkBoxSkyLight->GetValue());
  lights->SetUseSkyTexture(m_checkBoxSkyTexture->GetValue());
  lights->SetSkyTextureFilterWidth(LightBuildFloat(m_textCtrlFilterWidth));
  lights->SetAmbientIntensity(LightBuildFloat(m_textCtrlAmbientIntensity), LightBuildFloat(m_textCtrlAmbientDirect),
                              LightBuildFloat(m_textCtrlAmbientIndirect));
  lights->SetUseAmbient(m_checkBoxAmbientLight->GetValue());
}

void CLightBuildWindow::OnLightColourChanged(wxColourPickerEvent&) {
  CLightBuilder* lights = CLightBuilder::GetSingleton();
  if (lights == nullptr) return;
  // Both colours are stored, as the handler does not look at which picker sent the event.
  lights->SetSkyColor(LightBuildSColor(m_colourPickerSky->GetColour()));
  lights->SetAmbientColor(LightBuildSColor(m_colourPickerAmbient->GetColour()));
}

void CLightBuildWindow::OnSkyTextureChanged(wxFileDirPickerEvent&) {
  CLightBuilder* lights = CLightBuilder::GetSingleton();
  if (lights == nullptr) return;
  // Made relative in the same way as the path FillEnvironment shows, so the texture is asked for
  // by its path from the working directory.
  const std::string path = LightBuildRelativePath(m_filePickerSkyTexture->GetPath()).utf8_string();
  orvane::video::ITexturePtr texture;
  // The texture manager logs a file it cannot load.
  if (orvane::video::IVideoDriver* driver = LightBuildDriver(); driver != nullptr && !path.empty())
    texture = driver->getTextureManager()->getTexture(path.c_str(), nullptr);
  // Also reached with a null texture: an empty path, or no video driver yet, clears the stored sky
  // texture. The switch for using it is a separate setting and stays as it is.
  lights->SetSkyTexture(texture);
}

void CLightBuildWindow::OnAmbientOcclusionChanged(wxCommandEvent&) {
  CLightBuilder* lights = CLightBuilder::GetSingleton();
  if (lights == nullptr) return;
  // The order is that of SetAOSettings: distance, angle, contrast, scale, the two ray counts,
  // accuracy, smooth. Most are floats, so the compiler would not notice two of them swapped.
  lights->SetAOSettings(LightBuildFloat(m_textCtrlAOMaxDistance), LightBuildFloat(m_textCtrlAOAngle),
                        LightBuildFloat(m_textCtrlAOContrast), LightBuildFloat(m_textCtrlAOScale),
                        LightBuildInt(m_textCtrlAOMinRays), LightBuildInt(m_textCtrlAOMaxRays),
                        LightBuildFloat(m_textCtrlAOAccuracy), LightBuildFloat(m_textCtrlAOSmooth));
}

void CLightBuildWindow::OnNamePatternChanged(wxCommandEvent&) {
  if (CLightBuilder* lights = CLightBuilder::GetSingleton())
    lights->SetLightmapExportPattern(m_textCtrlNamePattern->GetValue().utf8_string());
}

void CLightBuildWindow::OnQualitySelected(wxCommandEvent&) {
  // Index 3, the fourth entry, is "Custom"; reordering the choice's entries means changing this
  // number. The other entries do nothing here.
  if (m_choiceQuality->GetSelection() != 3) return;
  // The configuration window belongs to the main window, so a dialog with any other parent opens
  // nothing.
  if (auto* main = dynamic_cast<MainWindow*>(GetParent())) main->OpenBeastConfigWindow();
}

void CLightBuildWindow::OnBuildLightmapClick(wxCommandEvent&) {
  CLightBuilder* lights = CLightBuilder::GetSingleton();
  if (lights == nullptr) return;
  // FillControls does not fill this field and no handler here follows its edits, so its text
  // reaches the settings only now, before the bake starts.
  lights->SetLightmapDownscale(LightBuildFloat(m_textCtrlDownscale));
  // Ambient occlusion comes straight from the check box at the click, not from a stored setting.
  // The read-back stays on, and the levels passed are 0 and 1.
  LightBuildBake(lights->GetBeastSettings().fileName, m_checkBoxAO->GetValue(), false, 0, 1,
                 lights->GetTexelPerWorldUnit());
}

// The preview job lives while the questions are open, and the answer decides how it ends. Where
// nobody can be asked, the first answer is No and the preview is discarded.
void CLightBuildWindow::OnStartDrubbleClick(wxCommandEvent&) {
  BeastJob* job = LightBuildStartPreview();
  // A preview that could not start has nothing to apply or discard; the
  // level manager has logged why.
  if (job == nullptr) return;
  if (LightBuildAskYes(this, "Save changes?", "Do you want to save your changes?",
                       platform::dialogs::Icon::Question)) {
    const bool camera = LightBuildAskYes(this, "Save changes?", "Do you want to update the camera's postion?",
                                         platform::dialogs::Icon::Question);
    // The order matters: applying comes first, the controls are then filled from the settings as
    // they stand afterwards, and the job is deleted last because applying uses it.
    LightBuildApplyPreview(job, camera);
    FillEnvironment();
    Refresh();
    LightBuildDeleteJob(job);
  } else {
    // Discarding deletes the job too, so it must not be deleted or used after this.
    LightBuildDiscardPreview(job);
  }
}

// Ends the dialog without passing through OnClose: the settings file is not written, but changes
// already stored in the light builder stay in effect.
void CLightBuildWindow::OnCancelClick(wxCommandEvent&) { EndModal(wxID_CANCEL); }

void CLightBuildWindow::OnDangerClick(wxCommandEvent&) {
  if (!LightBuildAskYes(this, "Warning", "别说我没警告过!", platform::dialogs::Icon::Warning)) return;
  const CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton();
  orvane::scene::CSceneManager* scene = device != nullptr ? device->GetSceneManager() : nullptr;
  CLightBuilder* lights = CLightBuilder::GetSingleton();
  // Starting at the root covers the whole scene. Only buffers whose material carries bake data are
  // converted, and one that cannot be converted keeps its bake material and is logged.
  if (scene != nullptr && lights != nullptr && scene->getRootSceneNode() != nullptr)
    lights->ConvertSceneMaterials(scene->getRootSceneNode());
}
