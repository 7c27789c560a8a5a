/*
 * Plays and scrubs the animations of one level object from the controls of the form. SetObject
 * attaches the object and fills the list of clips, and choosing a clip starts it and fits the
 * timeline to it. While playing, Tick advances the object by the elapsed time and moves the
 * timeline along. The panel takes over the events callback of the attached object to list its
 * events, then passes each on to the object. That callback has to be handed back before another
 * object is attached or the panel goes.
 */
#include "GOLWindow/AnimationControllerPanel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include <wx/button.h>
#include <wx/choicdlg.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/slider.h>
#include <wx/textctrl.h>

#include "LevelManager/Animation/IAnimatedObject.h"
#include "LevelManager/LevelObject.h"
#include "orvane/scene/IEventsManager.h"

namespace {

// Slider 100 is speed 1.
constexpr double kSpeedScale = 100.0;

}  // namespace

AnimationControllerPanel::AnimationControllerPanel(wxWindow* parent)
    : Panel(parent, wxID_ANY, wxDefaultPosition, wxSize(763, 139), wxTAB_TRAVERSAL) {
  Reset();
}

// The events manager holds a bare pointer to this panel, so a later event would call a destroyed
// panel if the callback stayed. The attached object must still exist here; SetObject(nullptr)
// detaches it earlier.
AnimationControllerPanel::~AnimationControllerPanel() { GiveEventsBack(); }

void AnimationControllerPanel::GiveEventsBack() {
  IAnimatedObject* animated = m_object ? m_object->GetAnimatedObject() : nullptr;
  if (orvane::scene::IEventsManager* events = animated ? animated->GetEventsManager() : nullptr)
    events->setEventsCallback(&CLevelObject::FireStateSetEvent, m_object);
}

void AnimationControllerPanel::Reset() {
  m_choiceAnimation->Clear();
  // 100 on the slider is shown as "1" in the text. ChangeValue is used because it sends no text
  // event.
  m_sliderSpeed->SetValue(100);
  m_textSpeed->ChangeValue(wxString::Format("%g", m_sliderSpeed->GetValue() / kSpeedScale));
  m_buttonPlay->SetLabel("Play");
  m_sliderTimeline->SetValue(0);
  m_playing = false;
}

// Registers the static callback with this panel as its user pointer, which OnAnimationEvent casts
// back. Without an object, or without an events manager, nothing happens.
void AnimationControllerPanel::TakeEvents() {
  IAnimatedObject* animated = m_object ? m_object->GetAnimatedObject() : nullptr;
  if (orvane::scene::IEventsManager* events = animated ? animated->GetEventsManager() : nullptr)
    events->setEventsCallback(&AnimationControllerPanel::OnAnimationEvent, this);
}

void AnimationControllerPanel::SetObject(CLevelObject* object) {
  // The previous object fires its own events again.
  GiveEventsBack();
  Reset();
  // Assigned only after GiveEventsBack, which works on the old object, and before TakeEvents,
  // which needs the new one.
  m_object = object;
  IAnimatedObject* animated = object ? object->GetAnimatedObject() : nullptr;
  if (animated == nullptr) {
    Disable();
    Layout();
    return;
  }
  TakeEvents();
  m_listEvents->Clear();
  Enable();
  // Names are read and appended in index order, so the position in the unsorted choice is also the
  // animation index that PlayAnimation gets.
  m_animationNames.clear();
  for (int i = 0; i < animated->GetAnimationCount(); ++i) {
    wxString name;
    animated->GetAnimationName(i, name);
    m_animationNames.push_back(name);
  }
  for (const wxString& name : m_animationNames) m_choiceAnimation->Append(name);
  Layout();
}

void AnimationControllerPanel::OnAnimationChoice(wxCommandEvent&) {
  m_listEvents->Clear();
  IAnimatedObject* animated = m_object ? m_object->GetAnimatedObject() : nullptr;
  // Without a selection the index would be -1; the empty string stops it here. A clip with an
  // empty name is passed over too.
  if (animated == nullptr || m_choiceAnimation->GetStringSelection().empty()) return;
  // A slider at 250 plays at 2.5. The play flag is not touched, so Tick goes on or stays idle as
  // before.
  m_object->PlayAnimation(m_choiceAnimation->GetSelection(),
                          static_cast<float>(m_sliderSpeed->GetValue() / kSpeedScale), true);
  // Each clip may come with its own events manager.
  TakeEvents();
  m_object->Update(0);
  // A clip shorter than 2 ms has the one frame 0.
  const int last = animated->GetPlaybackState().length - 1;
  // A length of 2500 gives the range 0 to 2499.
  m_sliderTimeline->SetRange(0, last > 0 ? last : 0);
  m_sliderTimeline->SetValue(0);
}

void AnimationControllerPanel::SetSpeed(float speed) {
  if (IAnimatedObject* animated = m_object ? m_object->GetAnimatedObject() : nullptr)
    animated->GetPlaybackState().speed = speed;
}

void AnimationControllerPanel::OnSpeedScroll(wxScrollEvent&) {
  if (m_object == nullptr) return;
  const double speed = m_sliderSpeed->GetValue() / kSpeedScale;
  m_textSpeed->ChangeValue(wxString::Format("%g", speed));
  SetSpeed(static_cast<float>(speed));
}

// Takes a typed speed into the slider and the playback state. For "1.259x" strtod reads 1.259, and
// truncating 125.9 gives slider 125. The speed is then read back from the slider as 1.25, so those
// two agree while the text stays as typed.
void AnimationControllerPanel::OnSpeedKillFocus(wxFocusEvent& event) {
  // Comes first so that the text control gets its focus event on each way out.
  event.Skip();
  if (m_object == nullptr) return;
  // The number at the beginning of the text; what follows it is ignored.
  const std::string text = m_textSpeed->GetValue().utf8_string();
  char* end = nullptr;
  const double typed = std::strtod(text.c_str(), &end);
  const double slider = std::trunc(typed * kSpeedScale);
  // Nothing readable, or a speed the slider cannot show, keeps the speed.
  if (end == text.c_str() || !std::isfinite(slider) || slider < m_sliderSpeed->GetMin() ||
      slider > m_sliderSpeed->GetMax())
    return;
  // The cast is valid only because the value was checked to be finite and within the slider's
  // range.
  m_sliderSpeed->SetValue(static_cast<int>(slider));
  SetSpeed(static_cast<float>(m_sliderSpeed->GetValue() / kSpeedScale));
}

// Only the flag and the label change here; Tick reads the flag. The label names what the next
// click does.
void AnimationControllerPanel::OnPlay(wxCommandEvent&) {
  m_playing = !m_playing;
  m_buttonPlay->SetLabel(m_playing ? "Pause" : "Play");
}

void AnimationControllerPanel::OnSelect(wxCommandEvent&) {
  wxArrayString names;
  for (const wxString& name : m_animationNames) names.Add(name);
  wxSingleChoiceDialog dialog(this, wxEmptyString, "Add Animation", names);
  if (dialog.ShowModal() != wxID_OK || dialog.GetStringSelection().empty()) return;
  // Selected by its text, so among equal names the first entry is taken.
  m_choiceAnimation->SetStringSelection(dialog.GetStringSelection());
  // Setting a selection from code sends no choice event, so the handler is called directly with
  // one made here.
  wxCommandEvent chosen(wxEVT_COMMAND_CHOICE_SELECTED, m_choiceAnimation->GetId());
  OnAnimationChoice(chosen);
}

void AnimationControllerPanel::OnTimelineScroll(wxScrollEvent&) {
  IAnimatedObject* animated = m_object ? m_object->GetAnimatedObject() : nullptr;
  if (animated == nullptr) return;
  // The slider's value is the clip time itself. The update by 0 ms then applies it without moving
  // on, also while paused.
  animated->GetPlaybackState().time = m_sliderTimeline->GetValue();
  m_object->Update(0);
}

void AnimationControllerPanel::Tick(float elapsedMs) {
  if (!m_playing || m_object == nullptr) return;
  // The fraction is dropped: 16.7 ms advances the object by 16.
  m_object->Update(static_cast<int>(elapsedMs));
  // The time is held within the slider's range. SetValue sends no scroll event, so this does not
  // come back through OnTimelineScroll.
  if (IAnimatedObject* animated = m_object->GetAnimatedObject())
    m_sliderTimeline->SetValue(std::clamp(animated->GetPlaybackState().time, m_sliderTimeline->GetMin(),
                                          m_sliderTimeline->GetMax()));
}

void AnimationControllerPanel::OnAnimationEvent(const orvane::scene::SEvent* event, void* panel) {
  auto* self = static_cast<AnimationControllerPanel*>(panel);
  if (self == nullptr || event == nullptr) return;
  self->m_listEvents->Append(wxString::FromUTF8(event->name ? event->name : ""));
  // The panel has replaced the object's own callback, so it must pass the event on or the object
  // would miss it while attached.
  if (self->m_object != nullptr) self->m_object->OnAnimationEvent(event, false);
}
