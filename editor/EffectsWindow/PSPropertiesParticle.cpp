// The particle page: fills its controls from the selected emitter, writes
// each edit back into it and opens the keyframe dialogs.
#include "EffectsWindow/PSPropertiesParticle.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/clrpicker.h>
#include <wx/filepicker.h>
#include <wx/listbox.h>
#include <wx/scrolwin.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "EffectsWindow/CSInfluenceDialogImpl.h"
#include "EffectsWindow/ColorAnimDialogImpl.h"
#include "EffectsWindow/PSPropertiesUVMapping.h"
#include "EffectsWindow/PageText.h"
#include "EffectsWindow/SizeAnimDialogImpl.h"
#include "Orvane/EditorFileSystem.h"
#include "tbx/core/assert.h"
#include "tbx/core/numberFormat.h"

namespace {

// Shows one emitter's particle settings and writes each edit straight back, with no separate apply
// step. SetEmitter fills the controls; after that the event handlers pass their control to a few
// shared Apply routines, which do nothing without an emitter or when the text cannot be read.
// Where a value has both a slider and a text field, editing one updates the other. The particle
// type decides which controls are usable, through ApplyTypeRules. Sounds are matched by position
// alone, so the list box, the sound choice and the emitter must keep the same order.
PSPropertiesParticle* sParticlePage = nullptr;

// Compared with the particle type, which is also the selected position in the type choice, so the
// mesh entry has to stay at position 6 there.
constexpr int32_t kMeshType = 6;

// These types offer the alignment choice and lose the minimum and maximum rotation controls.
bool IsAxisAligned(int32_t type) { return type == 2 || type == 5; }
// These types take an initial rotation about X, Y and Z; for the others those three fields are
// disabled.
bool IsFree(int32_t type) { return type == 0 || type == 3; }

wxString ParticleFloatText(float value) { return wxString::FromUTF8(tbx::FormatF(value)); }
// Taking a long long lets signed and unsigned 32-bit values share one helper without a large
// unsigned one turning negative.
wxString ParticleIntText(long long value) { return wxString::Format("%lld", value); }

// The whole text as a base-10 number that fits 32 bits; false for anything
// else, an empty text included.
bool ReadWholeInteger(const wxTextCtrl* field, int32_t& value) {
  const std::string text = field->GetValue().utf8_string();
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const long read = std::strtol(text.c_str(), &end, 10);
  // The end test rejects trailing text, so "12a" fails while "-12" passes. The range test matters
  // where long has 64 bits; where it has 32, strtol reports the overflow through ERANGE.
  if (*end != '\0' || errno == ERANGE || read < INT32_MIN || read > INT32_MAX) return false;
  value = static_cast<int32_t>(read);
  return true;
}

// A choice shows the index only when it is one of its entries.
void SelectIndex(wxChoice* choice, int32_t index) {
  choice->SetSelection(index >= 0 && static_cast<unsigned>(index) < choice->GetCount() ? index : wxNOT_FOUND);
}

void ShowAndEnable(wxWindow* window, bool on) {
  window->Show(on);
  window->Enable(on);
}

}  // namespace

PSPropertiesParticle::PSPropertiesParticle(wxWindow* parent) : Particle(parent) {
  TBX_ASSERT_MSG(sParticlePage == nullptr, "0 == Singleton");
  sParticlePage = this;
}

PSPropertiesParticle::~PSPropertiesParticle() {
  TBX_ASSERT_MSG(sParticlePage != nullptr, "Singleton");
  // Clears the pointer only if it still refers to this page, so destroying one page cannot
  // unregister another.
  if (sParticlePage == this) sParticlePage = nullptr;
}

// Null before a page is constructed and again after it is destroyed, so callers have to test the
// result.
PSPropertiesParticle* PSPropertiesParticle::GetSingleton() { return sParticlePage; }

// Reduces the type to three yes-or-no rules and sets the dependent controls from them. SetEmitter
// calls it for a new emitter and OnTypeChoice for a new type. It changes only the controls, not
// the emitter's values.
void PSPropertiesParticle::ApplyTypeRules(int32_t type) {
  const bool aligned = IsAxisAligned(type);
  const bool free = IsFree(type);
  const bool mesh = type == kMeshType;
  // The controls already follow these rules: nothing to show, hide or lay
  // out again.
  const int rules = (aligned ? 1 : 0) | (free ? 2 : 0) | (mesh ? 4 : 0);
  // Types that share the same rules compare equal: 2 and 5 both give 1, 0 and 3 both give 2, the
  // mesh type gives 4, and 1 gives 0. Going from 2 to 5 therefore skips the layout.
  if (rules == m_typeRulesShown) return;
  m_typeRulesShown = rules;
  for (wxWindow* rotation :
       {static_cast<wxWindow*>(m_staticTextMinRotation), static_cast<wxWindow*>(m_sliderMinRotation),
        static_cast<wxWindow*>(m_textMinRotation), static_cast<wxWindow*>(m_staticTextMaxRotation),
        static_cast<wxWindow*>(m_sliderMaxRotation), static_cast<wxWindow*>(m_textMaxRotation)})
    rotation->Enable(!aligned);
  ShowAndEnable(m_staticTextAlign, aligned);
  ShowAndEnable(m_choiceAlign, aligned);
  m_staticTextInitialRotation->Enable(free);
  m_textInitialRotationX->Enable(free);
  m_textInitialRotationY->Enable(free);
  m_textInitialRotationZ->Enable(free);
  ShowAndEnable(m_staticTextMesh, mesh);
  ShowAndEnable(m_filePickerMesh, mesh);
  m_buttonUVMapping->Enable(!mesh);
  m_buttonColorAnimation->Enable(!mesh);
  // A mesh is sized by a single number, so the width field is relabelled and still writes the
  // particle width, while the height field is hidden.
  m_staticTextWidth->SetLabel(mesh ? "Particle scale:" : "Particle &width:");
  ShowAndEnable(m_staticTextHeight, !mesh);
  ShowAndEnable(m_textHeight, !mesh);
  // Hidden windows take no room in a sizer, so the rows have to be placed again after controls are
  // shown or hidden.
  m_scrolledWindow->Layout();
}

// Copies the emitter's values into the controls without writing any back. An empty emitter is
// stored as well, which turns the edit handlers into no-ops, but the controls keep their last
// contents.
void PSPropertiesParticle::SetEmitter(const cindel::CEmitterInstancePtr& emitter) {
  m_emitter = emitter;
  if (!m_emitter) return;
  cindel::CEmitterInstance& e = *m_emitter;
  SelectIndex(m_choiceType, e.ParticlesType);
  ApplyTypeRules(e.ParticlesType);

  SelectIndex(m_choiceAlign, e.getAxisAlignment());
  // ChangeValue is used for the text fields throughout because, unlike SetValue, it sends no text
  // event; filling the page must not look like an edit.
  m_textWidth->ChangeValue(ParticleFloatText(e.getParticleWidth()));
  m_textHeight->ChangeValue(ParticleFloatText(e.getParticleHeight()));
  m_textInitialRotationX->ChangeValue(ParticleFloatText(e.getInitialRotationX()));
  m_textInitialRotationY->ChangeValue(ParticleFloatText(e.getInitialRotationY()));
  m_textInitialRotationZ->ChangeValue(ParticleFloatText(e.getInitialRotationZ()));
  m_textSizeVariation->ChangeValue(ParticleIntText(e.getSizeVariation()));
  const orvane::video::SColor minColour = e.getMinStartColor();
  const orvane::video::SColor maxColour = e.getMaxStartColor();
  m_colourPickerMin->SetColour(wxColour(minColour.getRed(), minColour.getGreen(), minColour.getBlue()));
  m_sliderMinAlpha->SetValue(static_cast<int>(minColour.getAlpha()));
  m_textMinAlpha->ChangeValue(ParticleIntText(minColour.getAlpha()));
  m_colourPickerMax->SetColour(wxColour(maxColour.getRed(), maxColour.getGreen(), maxColour.getBlue()));
  m_sliderMaxAlpha->SetValue(static_cast<int>(maxColour.getAlpha()));
  m_textMaxAlpha->ChangeValue(ParticleIntText(maxColour.getAlpha()));
  m_textMinLifeTime->ChangeValue(ParticleIntText(e.getMinLifeTime()));
  m_textMaxLifeTime->ChangeValue(ParticleIntText(e.getMaxLifeTime()));
  m_textMinRotation->ChangeValue(ParticleIntText(e.getInitialRotMin()));
  m_sliderMinRotation->SetValue(e.getInitialRotMin());
  m_textMaxRotation->ChangeValue(ParticleIntText(e.getInitialRotMax()));
  m_sliderMaxRotation->SetValue(e.getInitialRotMax());
  m_checkBoxDirectionalRotation->SetValue(e.getDirectionalRotation());
  m_checkBoxTextureAnimation->SetValue(e.getHasTextureAnimation());

  const bool animated = e.getHasTextureAnimation();
  m_textFramesX->Enable(animated);
  m_textFramesY->Enable(animated);
  m_textAnimationLength->Enable(animated);
  if (animated) {
    m_textFramesX->ChangeValue(ParticleIntText(e.getTextureAnimationHorizontalTiles()));
    m_textFramesY->ChangeValue(ParticleIntText(e.getTextureAnimationVerticalTiles()));
    m_textAnimationLength->ChangeValue(ParticleIntText(e.getTextureAnimationLength()));
  } else {
    // Placeholders for an emitter without texture animation. If the box is ticked later,
    // OnTextureAnimation reads these fields, so the animation starts with 1 by 1 tiles and a
    // length of 1 unless they are changed.
    m_textFramesX->ChangeValue("1");
    m_textFramesY->ChangeValue("1");
    m_textAnimationLength->ChangeValue("1");
    m_buttonUVMapping->Enable(e.ParticlesType != kMeshType);
  }

  m_textLayer->ChangeValue(ParticleIntText(e.getRenderingLayer()));
  m_filePickerMesh->SetPath(wxString::FromUTF8(e.getMeshFile()));
  m_sliderSizeVariation->SetValue(e.getSizeVariation());

  // The sound lists are filled again only when the emitter's sounds differ
  // from what they list.
  bool sameSounds = static_cast<int32_t>(m_listBoxSounds->GetCount()) == e.getSoundCount() &&
                    static_cast<int32_t>(m_choiceSound->GetCount()) == e.getSoundCount();
  // Runs only when both counts already match the emitter's, so each index is valid in both lists,
  // and stops at the first name that differs.
  for (int32_t i = 0; sameSounds && i < e.getSoundCount(); ++i) {
    const wxString name = wxString::FromUTF8(e.getSoundName(i));
    sameSounds = m_listBoxSounds->GetString(static_cast<unsigned>(i)) == name &&
                 m_choiceSound->GetString(static_cast<unsigned>(i)) == name;
  }
  if (!sameSounds) {
    m_listBoxSounds->Clear();
    m_choiceSound->Clear();
    for (int32_t i = 0; i < e.getSoundCount(); ++i) {
      const wxString name = wxString::FromUTF8(e.getSoundName(i));
      m_listBoxSounds->Append(name);
      m_choiceSound->Append(name);
    }
  }
  // Selecting from code sends no choice event, so UpdateSoundFields has to be called afterwards to
  // show the first sound's values. Without sounds both lists are empty, nothing is selected and
  // the fields are cleared.
  if (e.getSoundCount() > 0) m_choiceSound->SetSelection(0);
  UpdateSoundFields();
  Refresh();
}

// Shows the radius, fades and loop flag of the sound selected in the choice, whose position is
// used directly as the emitter's sound index. Call it after any change of that selection and only
// once the emitter holds the matching sound.
void PSPropertiesParticle::UpdateSoundFields() {
  const int sound = m_choiceSound->GetSelection();
  const bool chosen = m_emitter && sound != wxNOT_FOUND;
  for (wxWindow* field :
       {static_cast<wxWindow*>(m_textSoundRadius), static_cast<wxWindow*>(m_textSoundFadeIn),
        static_cast<wxWindow*>(m_textSoundFadeOut), static_cast<wxWindow*>(m_checkBoxLoopable)})
    field->Enable(chosen);
  // Clearing the fields keeps the values of a removed or previously shown sound from staying
  // visible.
  if (!chosen) {
    m_textSoundRadius->ChangeValue(wxEmptyString);
    m_textSoundFadeIn->ChangeValue(wxEmptyString);
    m_textSoundFadeOut->ChangeValue(wxEmptyString);
    m_checkBoxLoopable->SetValue(false);
    return;
  }
  m_textSoundRadius->ChangeValue(ParticleIntText(m_emitter->getSoundRadius(sound)));
  m_textSoundFadeIn->ChangeValue(ParticleIntText(m_emitter->getSoundFadeIn(sound)));
  m_textSoundFadeOut->ChangeValue(ParticleIntText(m_emitter->getSoundFadeOut(sound)));
  m_checkBoxLoopable->SetValue(m_emitter->getSoundLoopable(sound));
}

// Shared by the width, height and initial rotation fields, which differ only in the setter passed
// as a member pointer. Text with no readable number leaves the emitter's value as it was.
void PSPropertiesParticle::ApplyFloat(wxTextCtrl* field, FloatSetter set) {
  double number = 0;
  if (m_emitter && effects_pages::ReadLeadingNumber(field, number))
    (m_emitter.get()->*set)(static_cast<float>(number));
}

// The colour keeps one byte of alpha: a number outside 0-255 is held to it.
void PSPropertiesParticle::ApplyAlphaText(wxTextCtrl* field, wxSlider* slider, bool minimum) {
  long number = 0;
  if (!m_emitter || !effects_pages::ReadLeadingInteger(field, number)) return;
  // For example, 300 is stored as 255 and -5 as 0. The slider is then moved to the stored value.
  const long alpha = number < 0 ? 0 : (number > 255 ? 255 : number);
  // The colour is read, changed in one channel and written back whole, so red, green and blue
  // survive an alpha edit.
  orvane::video::SColor colour = minimum ? m_emitter->getMinStartColor() : m_emitter->getMaxStartColor();
  colour.setAlpha(static_cast<uint32_t>(alpha));
  minimum ? m_emitter->setMinStartColor(colour) : m_emitter->setMaxStartColor(colour);
  slider->SetValue(static_cast<int>(alpha));
}

// The counterpart of ApplyAlphaText: here the slider is the source and the text field follows it.
void PSPropertiesParticle::ApplyAlphaSlider(wxSlider* slider, wxTextCtrl* field, bool minimum) {
  if (!m_emitter) return;
  orvane::video::SColor colour = minimum ? m_emitter->getMinStartColor() : m_emitter->getMaxStartColor();
  colour.setAlpha(static_cast<uint32_t>(slider->GetValue()));
  minimum ? m_emitter->setMinStartColor(colour) : m_emitter->setMaxStartColor(colour);
  field->ChangeValue(ParticleIntText(slider->GetValue()));
}

// Replaces red, green and blue only. Alpha has its own slider and field, so the value already in
// the emitter is kept rather than taken from the picked colour.
void PSPropertiesParticle::ApplyColour(const wxColour& picked, bool minimum) {
  if (!m_emitter) return;
  orvane::video::SColor colour = minimum ? m_emitter->getMinStartColor() : m_emitter->getMaxStartColor();
  colour.setRed(picked.Red());
  colour.setGreen(picked.Green());
  colour.setBlue(picked.Blue());
  minimum ? m_emitter->setMinStartColor(colour) : m_emitter->setMaxStartColor(colour);
}

// The minimum flag picks which end of the rotation range is written; the caller has to pass the
// field and slider of that same end.
void PSPropertiesParticle::ApplyRotationText(wxTextCtrl* field, wxSlider* slider, bool minimum) {
  long number = 0;
  if (!m_emitter || !effects_pages::ReadLeadingInteger(field, number)) return;
  const int32_t degrees = static_cast<int32_t>(number);
  minimum ? m_emitter->setInitialRotMin(degrees) : m_emitter->setInitialRotMax(degrees);
  slider->SetValue(degrees);
}

void PSPropertiesParticle::ApplyRotationSlider(wxSlider* slider, wxTextCtrl* field, bool minimum) {
  if (!m_emitter) return;
  minimum ? m_emitter->setInitialRotMin(slider->GetValue()) : m_emitter->setInitialRotMax(slider->GetValue());
  field->ChangeValue(ParticleIntText(slider->GetValue()));
}

// Life times have no slider, so only the emitter is updated. The flag selects the minimum or
// maximum setter.
void PSPropertiesParticle::ApplyLifeTime(wxTextCtrl* field, bool minimum) {
  long number = 0;
  if (!m_emitter || !effects_pages::ReadLeadingInteger(field, number)) return;
  const uint32_t ms = static_cast<uint32_t>(number);
  minimum ? m_emitter->setMinLifeTime(ms) : m_emitter->setMaxLifeTime(ms);
}

// The emitter divides by the tile counts: a count outside 1-255 keeps the
// stored one.
void PSPropertiesParticle::ApplyFrames() {
  if (!m_emitter) return;
  // The setter takes both counts at once, so an edit of either field reads both, starting from the
  // stored counts. With 2 by 2 stored and "4" and "300" typed, the result is 4 by 2.
  long columns = m_emitter->getTextureAnimationHorizontalTiles();
  long rows = m_emitter->getTextureAnimationVerticalTiles();
  long number = 0;
  if (effects_pages::ReadLeadingInteger(m_textFramesX, number) && number >= 1 && number <= 255)
    columns = number;
  if (effects_pages::ReadLeadingInteger(m_textFramesY, number) && number >= 1 && number <= 255) rows = number;
  // An accepted count is at most 255, so it fits the byte it is converted to.
  m_emitter->setTextureAnimationTiles(static_cast<uint8_t>(columns), static_cast<uint8_t>(rows));
}

void PSPropertiesParticle::ApplyAnimationLength() {
  long number = 0;
  if (m_emitter && effects_pages::ReadLeadingInteger(m_textAnimationLength, number))
    m_emitter->setTextureAnimationLength(static_cast<int32_t>(number));
}

// Writes one whole-number property of the selected sound. Unlike the particle fields it needs the
// entire text to be a number, so "120ms" changes nothing. The index is checked against the
// emitter's count because it comes from the choice control.
void PSPropertiesParticle::ApplySoundField(wxTextCtrl* field, SoundSetter set) {
  const int sound = m_choiceSound->GetSelection();
  int32_t number = 0;
  if (m_emitter && sound != wxNOT_FOUND && sound < m_emitter->getSoundCount() &&
      ReadWholeInteger(field, number))
    (m_emitter.get()->*set)(sound, number);
}

void PSPropertiesParticle::OnTypeChoice(wxCommandEvent& event) {
  if (m_emitter) {
    // The position in the choice is the type number itself, so reordering the entries would change
    // what is stored.
    m_emitter->ParticlesType = m_choiceType->GetSelection();
    ApplyTypeRules(m_emitter->ParticlesType);
    Refresh();
  }
  event.Skip();
}

void PSPropertiesParticle::OnAlignChoice(wxCommandEvent& event) {
  // As with the type, the selected position is stored directly as the alignment value, and
  // SetEmitter reads it back the same way.
  if (m_emitter) m_emitter->setAxisAlignment(m_choiceAlign->GetSelection());
  event.Skip();
}

// Text edits are applied when the field loses focus, so half-typed numbers never reach the
// emitter. The event is skipped on because wxWidgets needs focus events for its own handling.
void PSPropertiesParticle::OnWidthKillFocus(wxFocusEvent& event) {
  ApplyFloat(m_textWidth, &cindel::CEmitterInstance::setParticleWidth);
  event.Skip();
}

void PSPropertiesParticle::OnHeightKillFocus(wxFocusEvent& event) {
  ApplyFloat(m_textHeight, &cindel::CEmitterInstance::setParticleHeight);
  event.Skip();
}

void PSPropertiesParticle::OnInitialRotationXKillFocus(wxFocusEvent& event) {
  ApplyFloat(m_textInitialRotationX, &cindel::CEmitterInstance::setInitialRotationX);
  event.Skip();
}

void PSPropertiesParticle::OnInitialRotationYKillFocus(wxFocusEvent& event) {
  ApplyFloat(m_textInitialRotationY, &cindel::CEmitterInstance::setInitialRotationY);
  event.Skip();
}

void PSPropertiesParticle::OnInitialRotationZKillFocus(wxFocusEvent& event) {
  ApplyFloat(m_textInitialRotationZ, &cindel::CEmitterInstance::setInitialRotationZ);
  event.Skip();
}

// Slider moves are applied at once and copied to the text field; OnSizeVariationKillFocus does the
// reverse.
void PSPropertiesParticle::OnSizeVariationChanged(wxScrollEvent& event) {
  if (m_emitter) {
    m_emitter->setSizeVariation(m_sliderSizeVariation->GetValue());
    m_textSizeVariation->ChangeValue(ParticleIntText(m_sliderSizeVariation->GetValue()));
  }
  event.Skip();
}

void PSPropertiesParticle::OnSizeVariationKillFocus(wxFocusEvent& event) {
  long number = 0;
  if (m_emitter && effects_pages::ReadLeadingInteger(m_textSizeVariation, number)) {
    m_emitter->setSizeVariation(static_cast<int32_t>(number));
    m_sliderSizeVariation->SetValue(static_cast<int32_t>(number));
  }
  event.Skip();
}

void PSPropertiesParticle::OnMinColourChanged(wxColourPickerEvent& event) {
  ApplyColour(m_colourPickerMin->GetColour(), true);
  event.Skip();
}

void PSPropertiesParticle::OnMinAlphaChanged(wxScrollEvent& event) {
  ApplyAlphaSlider(m_sliderMinAlpha, m_textMinAlpha, true);
  event.Skip();
}

void PSPropertiesParticle::OnMinAlphaKillFocus(wxFocusEvent& event) {
  ApplyAlphaText(m_textMinAlpha, m_sliderMinAlpha, true);
  event.Skip();
}

void PSPropertiesParticle::OnMaxColourChanged(wxColourPickerEvent& event) {
  ApplyColour(m_colourPickerMax->GetColour(), false);
  event.Skip();
}

void PSPropertiesParticle::OnMaxAlphaChanged(wxScrollEvent& event) {
  ApplyAlphaSlider(m_sliderMaxAlpha, m_textMaxAlpha, false);
  event.Skip();
}

void PSPropertiesParticle::OnMaxAlphaKillFocus(wxFocusEvent& event) {
  ApplyAlphaText(m_textMaxAlpha, m_sliderMaxAlpha, false);
  event.Skip();
}

void PSPropertiesParticle::OnMinLifeTimeKillFocus(wxFocusEvent& event) {
  ApplyLifeTime(m_textMinLifeTime, true);
  event.Skip();
}

void PSPropertiesParticle::OnMaxLifeTimeKillFocus(wxFocusEvent& event) {
  ApplyLifeTime(m_textMaxLifeTime, false);
  event.Skip();
}

void PSPropertiesParticle::OnMinRotationChanged(wxScrollEvent& event) {
  ApplyRotationSlider(m_sliderMinRotation, m_textMinRotation, true);
  event.Skip();
}

void PSPropertiesParticle::OnMinRotationKillFocus(wxFocusEvent& event) {
  ApplyRotationText(m_textMinRotation, m_sliderMinRotation, true);
  event.Skip();
}

void PSPropertiesParticle::OnMaxRotationChanged(wxScrollEvent& event) {
  ApplyRotationSlider(m_sliderMaxRotation, m_textMaxRotation, false);
  event.Skip();
}

void PSPropertiesParticle::OnMaxRotationKillFocus(wxFocusEvent& event) {
  ApplyRotationText(m_textMaxRotation, m_sliderMaxRotation, false);
  event.Skip();
}

void PSPropertiesParticle::OnDirectionalRotation(wxCommandEvent& event) {
  if (m_emitter) m_emitter->setDirectionalRotation(m_checkBoxDirectionalRotation->GetValue());
  event.Skip();
}

// Only the emitter's own node moves to the layer, not its children.
void PSPropertiesParticle::OnLayerKillFocus(wxFocusEvent& event) {
  long number = 0;
  if (m_emitter && effects_pages::ReadLeadingInteger(m_textLayer, number))
    m_emitter->setRenderingLayer(static_cast<int32_t>(number), false);
  event.Skip();
}

void PSPropertiesParticle::OnTextureAnimation(wxCommandEvent& event) {
  const bool animated = m_checkBoxTextureAnimation->GetValue();
  // The flag is stored before the tile counts and length are applied. Switching it off leaves the
  // emitter's counts and length alone and only disables their fields.
  if (m_emitter) m_emitter->setHasTextureAnimation(animated);
  m_textFramesX->Enable(animated);
  m_textFramesY->Enable(animated);
  m_textAnimationLength->Enable(animated);
  if (animated) {
    ApplyFrames();
    ApplyAnimationLength();
  }
  event.Skip();
}

// The frame and length fields apply on Enter as well as on focus loss. Pressing Enter and then
// leaving the field applies the same text twice, with the same result.
void PSPropertiesParticle::OnFramesXTextEnter(wxCommandEvent& event) {
  ApplyFrames();
  event.Skip();
}

void PSPropertiesParticle::OnFramesXKillFocus(wxFocusEvent& event) {
  ApplyFrames();
  event.Skip();
}

void PSPropertiesParticle::OnFramesYTextEnter(wxCommandEvent& event) {
  ApplyFrames();
  event.Skip();
}

void PSPropertiesParticle::OnFramesYKillFocus(wxFocusEvent& event) {
  ApplyFrames();
  event.Skip();
}

void PSPropertiesParticle::OnAnimationLengthTextEnter(wxCommandEvent& event) {
  ApplyAnimationLength();
  event.Skip();
}

void PSPropertiesParticle::OnAnimationLengthKillFocus(wxFocusEvent& event) {
  ApplyAnimationLength();
  event.Skip();
}

void PSPropertiesParticle::OnColorAnimation(wxCommandEvent& event) {
  // The dialog gets its emitter through this page, so it is not opened while there is none.
  // ShowModal returns only after it closes, which lets it live on the stack.
  if (m_emitter) {
    ColorAnimDialogImpl dialog(this);
    dialog.ShowModal();
  }
  event.Skip();
}

void PSPropertiesParticle::OnSizeAnimation(wxCommandEvent& event) {
  if (m_emitter) {
    SizeAnimDialogImpl dialog(this);
    dialog.ShowModal();
  }
  event.Skip();
}

void PSPropertiesParticle::OnUVMapping(wxCommandEvent& event) {
  if (m_emitter) {
    PSPropertiesUVMapping dialog(this);
    // Preparation and the switch to full screen both have to come before ShowModal, which does not
    // return until the dialog is closed.
    dialog.Prepare();
    dialog.ShowFullScreen(true, wxFULLSCREEN_NOMENUBAR | wxFULLSCREEN_NOTOOLBAR | wxFULLSCREEN_NOSTATUSBAR);
    dialog.ShowModal();
  }
  event.Skip();
}

void PSPropertiesParticle::OnCSInfluences(wxCommandEvent& event) {
  if (m_emitter) {
    cindel::CSInfluenceDialogImpl dialog(this);
    dialog.ShowModal();
  }
  event.Skip();
}

void PSPropertiesParticle::OnMeshFileChanged(wxFileDirPickerEvent& event) {
  const wxString picked = m_filePickerMesh->GetPath();
  // An empty path is ignored, so clearing the picker does not remove the emitter's mesh. The path
  // is stored as chosen, whereas sounds are stored by absolute path.
  if (m_emitter && !picked.empty()) m_emitter->setMeshFile(picked.utf8_string());
  event.Skip();
}

void PSPropertiesParticle::OnAddSound(wxCommandEvent& event) {
  const std::string picked = m_filePickerSound->GetPath().utf8_string();
  CEditorFileSystem* files = GetEditorFileSystem();
  // A sound is added only if the file system finds the file; otherwise the lists and the emitter
  // stay unchanged.
  if (m_emitter && !picked.empty() && files && files->existFile(picked.c_str())) {
    const std::string fullName = files->getAbsolutePath(picked.c_str());
    const wxString name = wxString::FromUTF8(fullName);
    m_listBoxSounds->SetSelection(wxNOT_FOUND);
    m_listBoxSounds->Append(name);
    m_listBoxSounds->SetSelection(wxNOT_FOUND);
    cindel::SEmitterSound sound;
    sound.name = fullName;
    // The emitter receives the sound before the choice selects it, because UpdateSoundFields reads
    // the properties back by that position. The new entry has to be last in the emitter and in
    // both lists.
    m_emitter->addSound(sound);
    m_choiceSound->SetSelection(m_choiceSound->Append(name));
    UpdateSoundFields();
  }
  event.Skip();
}

void PSPropertiesParticle::OnRemoveSound(wxCommandEvent& event) {
  wxArrayInt chosen;
  m_listBoxSounds->GetSelections(chosen);
  std::vector<int> selected(chosen.begin(), chosen.end());
  // Ascending order lets the loop below correct the remaining positions after each removal.
  std::sort(selected.begin(), selected.end());
  for (size_t k = 0; k < selected.size(); ++k) {
    const int i = selected[k];
    // Each removal moves the entries after it down by one. With 1 and 3 selected, removing 1 turns
    // 3 into 2, which is where that sound now stands.
    for (size_t later = k + 1; later < selected.size(); ++later)
      if (selected[later] > i) --selected[later];
    // The sound chosen stays chosen; when it is the one removed, the next
    // one is chosen, or the one before it at the end of the list.
    const int shown = m_choiceSound->GetSelection();
    const int last = static_cast<int>(m_choiceSound->GetCount()) - 1;
    // Worked out before anything is deleted. With 3 shown, removing 1 gives 2 and removing 4 keeps
    // 3; removing 3 itself keeps 3 if another sound follows and gives 2 if it was last. Removing
    // the only sound gives -1, meaning no selection.
    int next = shown;
    if (shown != wxNOT_FOUND && i < shown)
      next = shown - 1;
    else if (i == shown)
      next = i < last ? i : i - 1;
    // The same position is deleted from the list box, the emitter and the choice in one pass, so
    // the three match again before the fields are refreshed.
    m_listBoxSounds->Delete(i);
    if (m_emitter) m_emitter->removeSound(i);
    m_choiceSound->Delete(i);
    // Set again after the deletion, because deleting an entry can drop or shift the control's own
    // selection.
    m_choiceSound->SetSelection(next >= 0 ? next : wxNOT_FOUND);
    UpdateSoundFields();
  }
  m_listBoxSounds->SetSelection(wxNOT_FOUND);
  event.Skip();
}

// Only the display changes here; the fields are refilled from the newly selected sound and nothing
// is written to the emitter.
void PSPropertiesParticle::OnSoundChoice(wxCommandEvent& event) {
  UpdateSoundFields();
  event.Skip();
}

// Like the fade fields, the radius is applied on Enter and on focus loss, and goes to whichever
// sound is selected at that moment.
void PSPropertiesParticle::OnSoundRadiusTextEnter(wxCommandEvent& event) {
  ApplySoundField(m_textSoundRadius, &cindel::CEmitterInstance::setSoundRadius);
  event.Skip();
}

void PSPropertiesParticle::OnSoundRadiusKillFocus(wxFocusEvent& event) {
  ApplySoundField(m_textSoundRadius, &cindel::CEmitterInstance::setSoundRadius);
  event.Skip();
}

void PSPropertiesParticle::OnSoundFadeInTextEnter(wxCommandEvent& event) {
  ApplySoundField(m_textSoundFadeIn, &cindel::CEmitterInstance::setSoundFadeIn);
  event.Skip();
}

void PSPropertiesParticle::OnSoundFadeInKillFocus(wxFocusEvent& event) {
  ApplySoundField(m_textSoundFadeIn, &cindel::CEmitterInstance::setSoundFadeIn);
  event.Skip();
}

void PSPropertiesParticle::OnSoundFadeOutTextEnter(wxCommandEvent& event) {
  ApplySoundField(m_textSoundFadeOut, &cindel::CEmitterInstance::setSoundFadeOut);
  event.Skip();
}

void PSPropertiesParticle::OnSoundFadeOutKillFocus(wxFocusEvent& event) {
  ApplySoundField(m_textSoundFadeOut, &cindel::CEmitterInstance::setSoundFadeOut);
  event.Skip();
}

void PSPropertiesParticle::OnLoopable(wxCommandEvent& event) {
  const int sound = m_choiceSound->GetSelection();
  // The flag belongs to the selected sound, not to the emitter as a whole, so without a selection
  // there is nothing to write.
  if (m_emitter && sound != wxNOT_FOUND) m_emitter->setSoundLoopable(sound, m_checkBoxLoopable->GetValue());
  event.Skip();
}
