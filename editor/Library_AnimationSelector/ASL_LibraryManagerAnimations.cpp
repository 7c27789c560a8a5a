// The animations and triggers models of the animation-selector library
// manager: the selected state's animations with the preview's play switches,
// and its triggers.
#include <cmath>

#include "Components/ArrayProperties.h"
#include "Components/PropertiesContainer.h"
#include "Components/ScalarProperties.h"
#include "Components/TextProperties.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/Animation/IAnimatedObject.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "Library_AnimationSelector/ASL_LibraryManager.h"

// ---- Animations ----

void CASL_LibraryManager::GetAnimationNames(wxArrayString& out) {
  // Names are appended to out, which is not cleared here, so a caller that refills a list has to
  // empty it first.
  const CGameObjectTemplate* library = m_pLibraryObject ? m_pLibraryObject->GetTemplate() : nullptr;
  const CBaseProperty* animation = library != nullptr ? library->GetSyncAnimationProperty() : nullptr;
  if (animation == nullptr) return;
  const std::vector<wxString>& labels = animation->GetLabels();
  // Two labels of which the first is "anim_labels" are a redirection, not names: the second is the
  // key of an enumeration held by the level. Labels {"anim_labels", "Foo"} add the level's values
  // for "Foo", while {"Walk", "Run"} add those two names as they stand. With no level the marker
  // pair adds nothing.
  if (labels.size() == 2 && labels[0] == "anim_labels") {
    if (CLevelManager* level = CLevelManager::GetSingleton())
      for (const wxString& name : level->GetEnumValues(labels[1])) out.Add(name);
    return;
  }
  for (const wxString& label : labels) out.Add(label);
}

int CASL_LibraryManager::GetAnimationCount() {
  return m_selectedState >= 0 && m_pAnimations != nullptr ? m_pAnimations->GetElementCount() : 0;
}

// out is cleared before the checks, so a reused string cannot keep the name of an earlier
// animation when the lookup fails.
void CASL_LibraryManager::GetAnimationName(int index, wxString& out) {
  out.clear();
  if (m_selectedState < 0 || m_pAnimations == nullptr) return;
  CBaseProperty* name = GetElementProperty("Animation", m_pAnimations, index);
  if (name != nullptr && name->IsString()) out = name->AsString()->GetValue();
}

// The speed may be stored as a float or as an integer; 1.0 stands in when there is no state, no
// property or another kind of property.
float CASL_LibraryManager::GetAnimationSpeed(int index) {
  if (m_selectedState < 0 || m_pAnimations == nullptr) return 1.0f;
  CBaseProperty* speed = GetElementProperty("AnimationSpeed", m_pAnimations, index);
  if (speed == nullptr) return 1.0f;
  if (speed->IsFloat()) return speed->AsFloat()->GetValue();
  if (speed->IsInt()) return static_cast<float>(speed->AsInt()->GetValue());
  return 1.0f;
}

void CASL_LibraryManager::AddAnimation(const wxString& name) {
  if (m_selectedState < 0 || m_pAnimations == nullptr) return;
  // AddElement reports nothing, so the count tells whether it worked. The old count is also the
  // index of the new element: with 3 animations the new one is at 3.
  const int before = m_pAnimations->GetElementCount();
  m_pAnimations->AddElement();
  if (m_pAnimations->GetElementCount() == before) return;
  CBaseProperty* animation = GetElementProperty("Animation", m_pAnimations, before);
  if (animation != nullptr && animation->IsString()) animation->AsString()->SetValue(name);
  CommitEdits();
}

void CASL_LibraryManager::DeleteAnimation(int index) {
  if (m_selectedState < 0 || m_pAnimations == nullptr || m_pAnimations->GetElement(index) == nullptr) return;
  // The track selection would go on reading the element taken out.
  if (index == m_selectedAnimation) SelectAnimation(-1);
  m_pAnimations->RemoveElement(index);
  CommitEdits();
}

CPropertiesContainer* CASL_LibraryManager::SelectedAnimationElement() const {
  return m_selectedState >= 0 && m_pAnimations != nullptr ? m_pAnimations->GetElement(m_selectedAnimation)
                                                          : nullptr;
}

// Makes index the selected animation, or clears the selection when it is negative. SelectState
// passes -1 after it has switched the arrays, so that no track list of the former state stays in
// use.
void CASL_LibraryManager::SelectAnimation(int index) {
  m_selectedAnimation = index;
  if (index < 0) {
    m_pTrackList = nullptr;
    ShowAnimationProperties(nullptr);
    StopAnimation();
  } else {
    // Must come before PlaySelectedAnimation, which plays at this stored speed and does not read
    // the property itself.
    m_selectedAnimationSpeed = GetAnimationSpeed(index);
    // The loop below stops at the first track type that yields a list. Without this reset the
    // former animation's list would end the loop at once and stay selected.
    m_pTrackList = nullptr;
    if (m_pTrackTypes != nullptr)
      for (int type = 0; type < m_pTrackTypes->GetValueCount() && m_pTrackList == nullptr; ++type)
        m_pTrackList = GetTrackList(type, m_pAnimations, index);
    PlaySelectedAnimation();
    ShowAnimationProperties(SelectedAnimationElement());
  }
  SetSelectedTrack(-1, -1, -1, -1);
  RebuildTimelineView();
}

// Finds the clip by the animation's name, since the element's position in the array says nothing
// about the clip's index in the animated object. A name the object lacks stops the preview, so
// that the clip of an earlier selection does not run on.
void CASL_LibraryManager::PlaySelectedAnimation() {
  IAnimatedObject* animated = m_pLibraryObject ? m_pLibraryObject->GetAnimatedObject() : nullptr;
  if (animated == nullptr) return;
  wxString name;
  GetAnimationName(m_selectedAnimation, name);
  const int clip = animated->GetAnimationIndex(name.utf8_str());
  if (clip < 0) {
    StopAnimation();
    return;
  }
  m_pLibraryObject->PlayAnimation(clip, m_selectedAnimationSpeed, m_looping);
}

void CASL_LibraryManager::StopAnimation() {
  if (m_pLibraryObject != nullptr && m_pLibraryObject->GetAnimatedObject() != nullptr)
    m_pLibraryObject->SetAnimation(-1, m_looping);
}

void CASL_LibraryManager::SetSelectedAnimationSpeed(float speed) {
  // The preview takes the exact speed first; the property below may round it. With an integer
  // property, 2.7 plays as 2.7 now but is stored as 2, which is what SelectAnimation reads the
  // next time.
  m_selectedAnimationSpeed = speed;
  if (m_pLibraryObject != nullptr && m_pLibraryObject->GetAnimatedObject() != nullptr)
    PlaySelectedAnimation();
  if (m_selectedState < 0 || m_pAnimations == nullptr) return;
  CBaseProperty* property = GetElementProperty("AnimationSpeed", m_pAnimations, m_selectedAnimation);
  if (property != nullptr && property->IsFloat()) property->AsFloat()->SetValue(speed);
  // A speed kept as a whole number keeps its kind; a value past the range
  // of its integer stops at the range's end.
  if (property != nullptr && property->IsInt()) {
    // The range is compared in double, which holds both ends of a 32-bit integer exactly; as a
    // float 2147483647 would become 2147483648.
    const double truncated = std::trunc(static_cast<double>(speed));
    int32_t value = 0;
    // Converting a value outside the integer's range is undefined behaviour, hence the tests
    // before the cast: 3e9 gives 2147483647, and NaN or infinity leaves 0. The lower end is
    // written as a subtraction because 2147483648 does not fit an int literal.
    if (std::isfinite(truncated))
      value = truncated >= 2147483647.0    ? 2147483647
              : truncated <= -2147483648.0 ? -2147483647 - 1
                                           : static_cast<int32_t>(truncated);
    property->AsInt()->SetValue(value);
  }
  CommitEdits();
}

float CASL_LibraryManager::GetSelectedAnimationLength() {
  const IAnimatedObject* animated = m_pLibraryObject ? m_pLibraryObject->GetAnimatedObject() : nullptr;
  // The length is asked of the animated object, not of the selected element, so the selection is
  // tested separately.
  if (m_selectedAnimation < 0 || animated == nullptr) return 0.0f;
  return static_cast<float>(animated->GetLength());
}

void CASL_LibraryManager::SetPaused(bool paused) {
  IAnimatedObject* animated = m_pLibraryObject ? m_pLibraryObject->GetAnimatedObject() : nullptr;
  // Resuming a clip that has run to its end without looping would show nothing, so it starts over.
  // This applies just to the change from paused to running; repeating the same state rewinds
  // nothing.
  if (m_paused && !paused && animated != nullptr && !animated->IsLooping() && animated->IsFinished())
    animated->Rewind();
  m_paused = paused;
}

void CASL_LibraryManager::SetLooping(bool looping) {
  // Kept even when there is no animated object, because PlaySelectedAnimation and StopAnimation
  // hand the flag on later.
  m_looping = looping;
  if (IAnimatedObject* animated = m_pLibraryObject ? m_pLibraryObject->GetAnimatedObject() : nullptr)
    animated->SetLooping(looping);
}

// ---- Triggers ----

void CASL_LibraryManager::GetTriggerLabels(wxArrayString& out) {
  if (m_pLibraryObject == nullptr || m_pTriggers == nullptr) return;
  for (const wxString& label : m_pTriggers->GetLabels()) out.Add(label);
}

int CASL_LibraryManager::GetTriggerCount() {
  return m_selectedState >= 0 && m_pTriggers != nullptr ? m_pTriggers->GetElementCount() : 0;
}

void CASL_LibraryManager::GetTriggerText(int index, wxString& out) {
  out.clear();
  if (index < 0 || index >= GetTriggerCount()) return;
  CBaseProperty* event = GetElementProperty("TriggerEvent", m_pTriggers, index);
  CBaseProperty* param = GetElementProperty("TriggerParam", m_pTriggers, index);
  CBaseProperty* next = GetElementProperty("TriggerNextState", m_pTriggers, index);
  // All three fields are needed for the full text. If one is missing the row is still given a
  // label by its index, such as "Trigger2".
  if (event == nullptr || param == nullptr || next == nullptr) {
    out = wxString::Format("Trigger%d", index);
    return;
  }
  wxString eventText;
  wxString paramText;
  wxString nextText;
  event->GetValueString(eventText);
  param->GetValueString(paramText);
  next->GetValueString(nextText);
  out = eventText + " " + paramText + " -> " + nextText;
}

int CASL_LibraryManager::InsertTrigger(int after) {
  if (m_selectedState < 0 || m_pTriggers == nullptr || after < -1) return after;
  // InsertElement returns the index of the new trigger, or after itself when nothing was inserted.
  // The array properties are therefore applied just when the two differ, and the caller can make
  // the same comparison.
  const int made = m_pTriggers->InsertElement(after);
  if (made != after)
    if (CLevelObject* object = GetStateSetObject()) object->ApplyArrayProperties();
  CommitEdits();
  return made;
}

// A rejected call hands index back unchanged, as the two move methods do, so the caller can use
// the result as the row to select.
int CASL_LibraryManager::CloneTrigger(int index) {
  if (m_selectedState < 0 || m_pTriggers == nullptr || index < 0) return index;
  CommitEdits();
  return m_pTriggers->CloneElement(index);
}

int CASL_LibraryManager::MoveTriggerUp(int index) {
  if (m_selectedState < 0 || m_pTriggers == nullptr || index < 0) return index;
  CommitEdits();
  return m_pTriggers->MoveElementUp(index);
}

int CASL_LibraryManager::MoveTriggerDown(int index) {
  if (m_selectedState < 0 || m_pTriggers == nullptr || index < 0) return index;
  CommitEdits();
  return m_pTriggers->MoveElementDown(index);
}

void CASL_LibraryManager::DeleteTrigger(int index) {
  if (m_selectedState < 0 || m_pTriggers == nullptr || index < 0) return;
  CommitEdits();
  m_pTriggers->RemoveElement(index);
}

void CASL_LibraryManager::SelectTrigger(int index) {
  // Brings the index into -1 to count - 1. With 4 triggers 9 becomes 3 and -5 becomes -1; with
  // none the result is -1. The count is 0 when m_pTriggers is null, so an index of 0 or more
  // guarantees that the array can be read below.
  const int count = GetTriggerCount();
  if (count == 0)
    index = -1;
  else if (index >= count)
    index = count - 1;
  else if (index < -1)
    index = -1;
  m_selectedTrigger = index;
  ShowTriggerProperties(index < 0 ? nullptr : m_pTriggers->GetElement(index));
}
