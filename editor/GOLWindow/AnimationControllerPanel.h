// The bottom pane of the game-objects library editor: plays the animations
// of the preview object. A choice of its animations, a speed (the slider's
// value / 100), Play and Pause, a timeline in milliseconds of the playing
// animation, and the animation events as they fire.
#pragma once

#include <vector>

#include <wx/string.h>

#include "Forms/wxForms_AnimationController.h"

class CLevelObject;

namespace orvane::scene {
struct SEvent;
}

class AnimationControllerPanel : public Panel {
 public:
  explicit AnimationControllerPanel(wxWindow* parent);
  // The object fires its own events again.
  ~AnimationControllerPanel() override;
  AnimationControllerPanel(const AnimationControllerPanel&) = delete;
  AnimationControllerPanel& operator=(const AnimationControllerPanel&) = delete;

  // Shows the object's animations; null, or an object without an animated
  // part, disables the panel.
  void SetObject(CLevelObject* object);
  // No animation chosen, speed 1, not playing, timeline at 0.
  void Reset();
  // While playing, advances the object by the time.
  void Tick(float elapsedMs);
  // The callback of the object's animation events; the user data is the
  // panel.
  static void OnAnimationEvent(const orvane::scene::SEvent* event, void* panel);

  CLevelObject* GetObject() const { return m_object; }
  bool IsPlaying() const { return m_playing; }
  const std::vector<wxString>& GetAnimationNames() const { return m_animationNames; }

  void OnAnimationChoice(wxCommandEvent& event) override;
  void OnSpeedScroll(wxScrollEvent& event) override;
  void OnSpeedKillFocus(wxFocusEvent& event) override;
  void OnPlay(wxCommandEvent& event) override;
  void OnSelect(wxCommandEvent& event) override;
  void OnTimelineScroll(wxScrollEvent& event) override;

 private:
  // The object's events come to this panel from now on.
  void TakeEvents();
  void GiveEventsBack();
  void SetSpeed(float speed);

  CLevelObject* m_object = nullptr;
  bool m_playing = false;
  std::vector<wxString> m_animationNames;
};
