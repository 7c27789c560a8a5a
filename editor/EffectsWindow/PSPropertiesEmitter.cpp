// The emitter page: fills its controls from the selected emitter and writes
// each edit back into it.
#include "EffectsWindow/PSPropertiesEmitter.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filepicker.h>
#include <wx/slider.h>
#include <wx/textctrl.h>

#include "EffectsWindow/EmtDirectionAnimImpl.h"
#include "EffectsWindow/PSPropertiesParticle.h"
#include "EffectsWindow/PageText.h"
#include "Orvane/CustomColladaFactory.h"
#include "Orvane/EditorFileSystem.h"
#include "Utils/Utils.h"
#include "orvane/collada/CRootSceneNode.h"
#include "tbx/core/numberFormat.h"

namespace {

// The integer part of the number as an unsigned 32-bit count: truncated
// toward zero to 64 bits, of which the low 32 are kept. Not-a-number and
// numbers beyond 64 bits have no integer part.
bool EmitterPageCount(double number, uint32_t& count) {
  // The limit lies just under 2^63, about 9.223e18, so the cast to int64_t stays in range; outside
  // it the cast would be undefined. Not-a-number needs the isfinite test, since its comparison
  // with the limit is false.
  if (!std::isfinite(number) || std::fabs(number) >= 9.2e18) return false;
  // Going through int64_t gives negative numbers a defined result: -1 becomes 4294967295. Larger
  // numbers wrap, so 4294967297.8 becomes 1.
  count = static_cast<uint32_t>(static_cast<int64_t>(number));
  return true;
}

// The value as "%lld" or "%llu" would print it, without going through a
// format string.
wxString EmitterPageText(const char* format, long long value) {
  // The longest 64-bit values take 20 characters, either a sign and 19 digits or 20 digits, so
  // to_chars always has room and its error code is not checked.
  char text[24];
  // Only the exact text "%llu" selects unsigned output; any other format prints the value as
  // signed.
  const bool asUnsigned = std::strcmp(format, "%llu") == 0;
  const std::to_chars_result written =
      asUnsigned ? std::to_chars(text, text + sizeof text, static_cast<unsigned long long>(value))
                 : std::to_chars(text, text + sizeof text, value);
  // to_chars writes no terminating zero, so the length is taken from the end pointer it returns.
  return wxString::FromAscii(text, static_cast<size_t>(written.ptr - text));
}

}  // namespace

PSPropertiesEmitter::PSPropertiesEmitter(wxWindow* parent) : Emitter(parent) {}

// Loads every control from the emitter and keeps it as the target of later edits. A null emitter
// is stored too: the controls keep what they showed, and the edit handlers, which test m_emitter,
// write nothing. Texts are filled with ChangeValue so that loading sends no text events.
void PSPropertiesEmitter::SetEmitter(const cindel::CEmitterInstancePtr& emitter) {
  m_emitter = emitter;
  if (!m_emitter) return;
  const cindel::CEmitterInstance& e = *m_emitter;
  const orvane::core::vector3df& direction = e.getDirection();
  m_textDirectionX->ChangeValue(wxString::FromUTF8(tbx::FormatF(direction.X)));
  m_textDirectionY->ChangeValue(wxString::FromUTF8(tbx::FormatF(direction.Y)));
  m_textDirectionZ->ChangeValue(wxString::FromUTF8(tbx::FormatF(direction.Z)));
  m_sliderSpeedVariation->SetValue(static_cast<int>(e.getSpeedVariation()));
  m_textSpeedVariation->ChangeValue(EmitterPageText("%llu", e.getSpeedVariation()));
  m_textMinParticles->ChangeValue(EmitterPageText("%llu", e.getMinParticlesPerSecond()));
  m_textMaxParticles->ChangeValue(EmitterPageText("%llu", e.getMaxParticlesPerSecond()));
  m_textMinLifeTime->ChangeValue(EmitterPageText("%lld", e.getSysMinLifeTime()));
  m_textMaxLifeTime->ChangeValue(EmitterPageText("%lld", e.getSysMaxLifeTime()));
  m_textMinRestartTime->ChangeValue(EmitterPageText("%lld", e.getRestartTimeMin()));
  m_textMaxRestartTime->ChangeValue(EmitterPageText("%lld", e.getRestartTimeMax()));
  m_textStartDelay->ChangeValue(EmitterPageText("%lld", e.getStartDelay()));
  // Each diffusion axis stands for the angle in the plane of the other two: X shows YZ, Y shows XZ
  // and Z shows XY. The diffusion handlers pass setters in the same pairing, and the two places
  // must agree or an edit would change a different angle from the one shown.
  m_sliderDiffusionX->SetValue(e.getMaxAngleDegYZ());
  m_textDiffusionX->ChangeValue(EmitterPageText("%lld", e.getMaxAngleDegYZ()));
  m_sliderDiffusionY->SetValue(e.getMaxAngleDegXZ());
  m_textDiffusionY->ChangeValue(EmitterPageText("%lld", e.getMaxAngleDegXZ()));
  m_sliderDiffusionZ->SetValue(e.getMaxAngleDegXY());
  m_textDiffusionZ->ChangeValue(EmitterPageText("%lld", e.getMaxAngleDegXY()));
  m_checkBoxInterpolatedPos->SetValue(e.getGenerateInterpPos());
  m_checkBoxCoronas->SetValue(e.getCoronasBehaviour());
  m_filePickerAttachedNode->SetPath(wxString::FromUTF8(e.getAttachedNodeName()));
}

// The component indexes a three-element array without a check, so it must be 0, 1 or 2. A text
// that gives no number leaves the direction as it was.
void PSPropertiesEmitter::ApplyDirection(wxTextCtrl* field, int component) {
  double number = 0;
  if (!m_emitter || !effects_pages::ReadLeadingNumber(field, number)) return;
  orvane::core::vector3df direction = m_emitter->getDirection();
  // These pointers lead into the local copy, so the emitter sees the change only through
  // setDirection, which takes all three components together.
  float* components[] = {&direction.X, &direction.Y, &direction.Z};
  *components[component] = static_cast<float>(number);
  m_emitter->setDirection(direction);
}

// The setter is a pointer to a member function, which lets one routine serve both life times, both
// restart times and the start delay. The ->* operator is applied to the raw pointer from get().
void PSPropertiesEmitter::ApplyTime(wxTextCtrl* field, TimeSetter set) {
  long number = 0;
  if (m_emitter && effects_pages::ReadLeadingInteger(field, number))
    (m_emitter.get()->*set)(static_cast<int32_t>(number));
}

// The text is read as a floating-point number and then cut to a count, so 12.7 is stored as 12.
// The conditions must stay in this order, as each one fills the value that the next uses; a
// failure at any of them leaves the emitter unchanged.
void PSPropertiesEmitter::ApplyRate(wxTextCtrl* field, RateSetter set) {
  double number = 0;
  uint32_t count = 0;
  if (m_emitter && effects_pages::ReadLeadingNumber(field, number) && EmitterPageCount(number, count))
    (m_emitter.get()->*set)(count);
}

// Writes the slider's position to the emitter and then to the text box. ApplyAngleText is the
// opposite direction, and together they let either control be edited while the other follows.
void PSPropertiesEmitter::ApplyAngleSlider(wxSlider* slider, wxTextCtrl* field, AngleSetter set) {
  if (!m_emitter) return;
  (m_emitter.get()->*set)(slider->GetValue());
  field->ChangeValue(EmitterPageText("%lld", slider->GetValue()));
}

// The number comes from the text, not from the slider, which is only moved afterwards to follow
// it. A text without a leading integer changes neither the emitter nor the slider.
void PSPropertiesEmitter::ApplyAngleText(wxTextCtrl* field, wxSlider* slider, AngleSetter set) {
  long number = 0;
  if (!m_emitter || !effects_pages::ReadLeadingInteger(field, number)) return;
  (m_emitter.get()->*set)(static_cast<int32_t>(number));
  slider->SetValue(static_cast<int32_t>(number));
}

void PSPropertiesEmitter::OnDirectionXKillFocus(wxFocusEvent& event) {
  ApplyDirection(m_textDirectionX, 0);
  event.Skip();
}

void PSPropertiesEmitter::OnDirectionYKillFocus(wxFocusEvent& event) {
  ApplyDirection(m_textDirectionY, 1);
  event.Skip();
}

void PSPropertiesEmitter::OnDirectionZKillFocus(wxFocusEvent& event) {
  ApplyDirection(m_textDirectionZ, 2);
  event.Skip();
}

// Speed variation has the same slider and text pair as the diffusion angles, but its handlers do
// the work themselves, converting the value to uint32_t for the setter.
void PSPropertiesEmitter::OnSpeedVariationChanged(wxScrollEvent& event) {
  if (m_emitter) {
    m_emitter->setSpeedVariation(static_cast<uint32_t>(m_sliderSpeedVariation->GetValue()));
    m_textSpeedVariation->ChangeValue(EmitterPageText("%lld", m_sliderSpeedVariation->GetValue()));
  }
  event.Skip();
}

void PSPropertiesEmitter::OnSpeedVariationKillFocus(wxFocusEvent& event) {
  long number = 0;
  if (m_emitter && effects_pages::ReadLeadingInteger(m_textSpeedVariation, number)) {
    m_emitter->setSpeedVariation(static_cast<uint32_t>(number));
    m_sliderSpeedVariation->SetValue(static_cast<int32_t>(number));
  }
  event.Skip();
}

// The particle rates use ApplyRate, which accepts a number with a fraction, while the times below
// use ApplyTime, which reads an integer.
void PSPropertiesEmitter::OnMinParticlesKillFocus(wxFocusEvent& event) {
  ApplyRate(m_textMinParticles, &cindel::CEmitterInstance::setMinParticlesPerSecond);
  event.Skip();
}

void PSPropertiesEmitter::OnMaxParticlesKillFocus(wxFocusEvent& event) {
  ApplyRate(m_textMaxParticles, &cindel::CEmitterInstance::setMaxParticlesPerSecond);
  event.Skip();
}

void PSPropertiesEmitter::OnMinLifeTimeKillFocus(wxFocusEvent& event) {
  ApplyTime(m_textMinLifeTime, &cindel::CEmitterInstance::setSysMinLifeTime);
  event.Skip();
}

void PSPropertiesEmitter::OnMaxLifeTimeKillFocus(wxFocusEvent& event) {
  ApplyTime(m_textMaxLifeTime, &cindel::CEmitterInstance::setSysMaxLifeTime);
  event.Skip();
}

void PSPropertiesEmitter::OnMinRestartTimeKillFocus(wxFocusEvent& event) {
  ApplyTime(m_textMinRestartTime, &cindel::CEmitterInstance::setRestartTimeMin);
  event.Skip();
}

void PSPropertiesEmitter::OnMaxRestartTimeKillFocus(wxFocusEvent& event) {
  ApplyTime(m_textMaxRestartTime, &cindel::CEmitterInstance::setRestartTimeMax);
  event.Skip();
}

void PSPropertiesEmitter::OnStartDelayKillFocus(wxFocusEvent& event) {
  ApplyTime(m_textStartDelay, &cindel::CEmitterInstance::setStartDelay);
  event.Skip();
}

// The slider and text handlers of one axis must pass the same setter, or the two controls would
// edit different angles.
void PSPropertiesEmitter::OnDiffusionXChanged(wxScrollEvent& event) {
  ApplyAngleSlider(m_sliderDiffusionX, m_textDiffusionX, &cindel::CEmitterInstance::setMaxAngleDegYZ);
  event.Skip();
}

void PSPropertiesEmitter::OnDiffusionXKillFocus(wxFocusEvent& event) {
  ApplyAngleText(m_textDiffusionX, m_sliderDiffusionX, &cindel::CEmitterInstance::setMaxAngleDegYZ);
  event.Skip();
}

void PSPropertiesEmitter::OnDiffusionYChanged(wxScrollEvent& event) {
  ApplyAngleSlider(m_sliderDiffusionY, m_textDiffusionY, &cindel::CEmitterInstance::setMaxAngleDegXZ);
  event.Skip();
}

void PSPropertiesEmitter::OnDiffusionYKillFocus(wxFocusEvent& event) {
  ApplyAngleText(m_textDiffusionY, m_sliderDiffusionY, &cindel::CEmitterInstance::setMaxAngleDegXZ);
  event.Skip();
}

void PSPropertiesEmitter::OnDiffusionZChanged(wxScrollEvent& event) {
  ApplyAngleSlider(m_sliderDiffusionZ, m_textDiffusionZ, &cindel::CEmitterInstance::setMaxAngleDegXY);
  event.Skip();
}

void PSPropertiesEmitter::OnDiffusionZKillFocus(wxFocusEvent& event) {
  ApplyAngleText(m_textDiffusionZ, m_sliderDiffusionZ, &cindel::CEmitterInstance::setMaxAngleDegXY);
  event.Skip();
}

void PSPropertiesEmitter::OnInterpolatedPos(wxCommandEvent& event) {
  if (m_emitter) m_emitter->setGenerateInterpPos(m_checkBoxInterpolatedPos->GetValue());
  event.Skip();
}

// What counts here is the emitter of the particle page, reached through its singleton, and not
// this page's m_emitter; without that page or its emitter no dialog opens. ShowModal returns only
// once the dialog is closed, so the dialog can live on the stack.
void PSPropertiesEmitter::OnDirectionAnimation(wxCommandEvent& event) {
  PSPropertiesParticle* particles = PSPropertiesParticle::GetSingleton();
  if (particles && particles->GetEmitter()) {
    EmtDirectionAnimImpl dialog(this);
    dialog.ShowModal();
  }
  event.Skip();
}

void PSPropertiesEmitter::OnAttachedNodeFileChanged(wxFileDirPickerEvent& /*event*/) {
  const wxString chosen = m_filePickerAttachedNode->GetPath();
  // An empty path leaves the attached node alone; detaching is done by OnClearAttachedNode.
  if (!m_emitter || chosen.empty()) return;
  std::string name = chosen.utf8_string();
  // With an editor file system the path is made relative to its working directory; without one it
  // stays as the picker gave it. The same name is used to load the scene and is handed to the
  // emitter.
  if (CEditorFileSystem* files = GetEditorFileSystem())
    name = MakeRelativePath(wxString::FromUTF8(files->getWorkingDirectory()), chosen).utf8_string();
  // The node pointer is built in the same statement as the load, while the object LoadColladaScene
  // returned still exists.
  orvane::scene::ISceneNodePtr node(LoadColladaScene(name.c_str()).get());
  m_emitter->setAttachedNode(node, name);
}

// The picker is emptied even when there is no emitter. Should a change event follow,
// OnAttachedNodeFileChanged would return at its empty path test.
void PSPropertiesEmitter::OnClearAttachedNode(wxCommandEvent& /*event*/) {
  if (m_emitter) m_emitter->detachNode();
  m_filePickerAttachedNode->SetPath(wxEmptyString);
}

// The event is not skipped, unlike in OnInterpolatedPos, so its handling ends here.
void PSPropertiesEmitter::OnCoronas(wxCommandEvent& /*event*/) {
  if (m_emitter) m_emitter->setCoronasBehaviour(m_checkBoxCoronas->GetValue());
}
