// The animations of the selected state of an animation-selector library and
// the switches of its preview playback, as the animation panel sees them. The
// library manager implements it.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

class CASL_AnimationsModel {
 public:
  // The names offered for a new animation.
  virtual void GetAnimationNames(wxArrayString& out) = 0;
  virtual int GetAnimationCount() = 0;
  virtual void GetAnimationName(int index, wxString& out) = 0;
  // 1 when the animation has no speed.
  virtual float GetAnimationSpeed(int index) = 0;
  virtual void AddAnimation(const wxString& name) = 0;
  virtual void DeleteAnimation(int index) = 0;
  virtual void SelectAnimation(int index) = 0;
  virtual int GetSelectedAnimation() = 0;
  virtual void SetSelectedAnimationSpeed(float speed) = 0;
  virtual float GetSelectedAnimationSpeed() = 0;
  // Milliseconds; 0 without an animation playing.
  virtual float GetSelectedAnimationLength() = 0;
  virtual void SetPaused(bool paused) = 0;
  virtual bool IsPaused() = 0;
  virtual void SetLooping(bool looping) = 0;
  virtual bool IsLooping() = 0;
  virtual void SetSlowMotion(bool slowMotion) = 0;
  virtual bool IsSlowMotion() = 0;

 protected:
  ~CASL_AnimationsModel() = default;
};
